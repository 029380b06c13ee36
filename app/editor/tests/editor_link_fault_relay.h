#pragma once

// A console that goes away at a chosen moment of a connection: a TCP relay on
// 127.0.0.1 between the editor and the stand-in console, passing whole
// frames of the link (a 4-byte channel tag, a 4-byte big-endian length, the
// payload) one by one. Armed with a plan, it ends the next connection it
// takes, at the accept, before (or within) the first frame the plan picks,
// or when told (act), in one of three ways:
// - Close: an orderly close (FIN; what the editor still sends is read and
//   dropped until it closes its end);
// - Vanish: it stops reading and writing and keeps the connection open, as
//   a pulled cable leaves it (the editor hears nothing more);
// - Reset: a close that resets the connection (SO_LINGER 0: RST).
// The relay's connection to the stand-in is closed at once in each way, so
// that the stand-in is free for the next connection.
//
// Each connection's end is recorded, whoever ended it (the plan, the editor,
// the console, a failed write): a test that waits for a step says how the
// connection ended instead when the step never came.
//
// Threads: one relay thread moves the bytes and acts; arm, act, faulted,
// faultUs, the waits, ending and the frame counts may be called from any
// thread. onFault runs on the relay thread, as the fault happens.

#include "editor_loopback_relay.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace EdTest {

class LinkFaultRelay {
public:
    enum class Way { Close, Vanish, Reset };
    enum Direction { kToConsole = 0, kToEditor = 1 };
    // One frame as the relay is about to pass it: its direction, channel
    // tag, payload, and how many frames of that tag went that way before it
    // on this connection.
    struct Frame {
        Direction direction;
        std::string tag;
        const std::uint8_t* payload;
        std::size_t size;
        std::uint32_t earlier;
    };
    struct Plan {
        Way way = Way::Close;
        // The fault falls as the connection is accepted.
        bool atAccept = false;
        // The fault falls before the first frame for which this is true
        // (none: only at the accept or when told)...
        std::function<bool(const Frame&)> before;
        // ...or within it: half of the frame is passed on first.
        bool inside = false;
    };

    explicit LinkFaultRelay(unsigned short consolePort) : m_relay(consolePort, 4)
    {
        m_relay.start([this] { run(); });
    }
    ~LinkFaultRelay() { m_relay.stop(); }
    LinkFaultRelay(const LinkFaultRelay&) = delete;
    LinkFaultRelay& operator=(const LinkFaultRelay&) = delete;

    // 0 when the relay could not be set up.
    unsigned short port() const { return m_relay.port(); }

    // The plan for the next connection taken (a connection under way keeps
    // its own).
    void arm(Plan plan, std::function<void()> onFault = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = std::move(plan);
        m_armedOnFault = std::move(onFault);
        m_faulted = false;
        m_faultUs = 0;
    }
    // The connection under way ends now, in its plan's way.
    void act()
    {
        m_actNow.store(true);
        m_relay.poke();
    }
    // The armed connection has ended (and when, in microseconds of the
    // steady clock).
    bool faulted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_faulted;
    }
    std::uint64_t faultUs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_faultUs;
    }
    // Waits until the armed connection has ended by its plan (bounded).
    bool waitFaulted(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_faulted; });
    }
    // Waits until the connection under way has ended, in whatever way
    // (bounded); true at once when none is under way.
    bool waitEnded(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_serving; });
    }
    // How the last connection taken ended (or that it is under way, or that
    // none came), with the frames it passed each way.
    std::string ending()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::uint32_t passed[2] = {0, 0};
        for (int d = 0; d < 2; ++d) {
            for (const auto& entry : m_counts[d]) {
                passed[d] += entry.second;
            }
        }
        return (m_ending.empty() ? std::string("no connection came to the relay") : m_ending) + " (frames passed: " +
               std::to_string(passed[kToConsole]) + " to the console, " + std::to_string(passed[kToEditor]) +
               " to the editor)";
    }
    // Frames of the connection under way (or the last one) that went in
    // direction d on channel tag.
    std::uint32_t frames(Direction d, const std::string& tag)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::uint32_t n = 0;
        for (const auto& entry : m_counts[d]) {
            if (entry.first == tag) {
                n = entry.second;
            }
        }
        return n;
    }

private:
    struct Side {
        int fd = -1;
        std::vector<std::uint8_t> in;  // received, not yet passed on
    };

    static void closeFd(int& fd) { LoopbackRelay::closeFd(fd); }
    std::uint32_t countFrame(Direction d, const std::string& tag)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& entry : m_counts[d]) {
            if (entry.first == tag) {
                return entry.second++;
            }
        }
        m_counts[d].push_back({tag, 1});
        return 0;
    }
    // Ends the connection in the plan's way; the editor's socket stays with
    // the relay for as long as the way asks (a vanished one until the next
    // connection or the relay's end).
    void fault(Way way, int& editor, int& console)
    {
        // The moment the console goes: taken before, so that nothing the
        // editor does about it can come earlier.
        const auto goneUs = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
        closeFd(console);
        switch (way) {
        case Way::Close:
            (void)::shutdown(editor, SHUT_WR);
            m_closing = editor;
            editor = -1;
            break;
        case Way::Vanish:
            m_vanished.push_back(editor);
            editor = -1;
            break;
        case Way::Reset: {
            const linger reset{1, 0};
            (void)::setsockopt(editor, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            closeFd(editor);
            break;
        }
        }
        std::function<void()> onFault;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_faulted = true;
            m_faultUs = goneUs;
            onFault = m_onFault;
        }
        if (onFault) {
            onFault();
        }
        ended("ended by the plan");
    }
    // Records how the connection under way ended and tells the waits.
    void ended(const std::string& how)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_serving) {
                m_ending = how;
                m_serving = false;
            }
        }
        m_changed.notify_all();
    }
    static std::string failure(const char* what, int error)
    {
        return std::string(what) + " (" + std::strerror(error) + ")";
    }

    // Passes on the whole frames that wait on from, until the plan picks
    // one: false when the connection ended (faulted or gone).
    bool passFrames(Direction d, Side& from, int to, int& editor, int& console)
    {
        std::size_t at = 0;
        bool alive = true;
        while (from.in.size() - at >= 8) {
            const std::uint8_t* h = from.in.data() + at;
            const std::size_t payload = (std::size_t{h[4]} << 24) | (std::size_t{h[5]} << 16) |
                                        (std::size_t{h[6]} << 8) | h[7];
            if (from.in.size() - at < 8 + payload) {
                break;
            }
            const std::string tag(reinterpret_cast<const char*>(h), 4);
            const Frame frame{d, tag, h + 8, payload, countFrame(d, tag)};
            if (m_actNow.exchange(false)) {
                fault(m_plan.way, editor, console);
                alive = false;
                break;
            }
            if (m_plan.before && m_plan.before(frame)) {
                if (m_plan.inside) {
                    (void)LoopbackRelay::sendAll(to, h, 8 + payload / 2);
                }
                fault(m_plan.way, editor, console);
                alive = false;
                break;
            }
            if (!LoopbackRelay::sendAll(to, h, 8 + payload)) {
                ended(failure(d == kToConsole ? "a write to the console failed" : "a write to the editor failed",
                              errno));
                alive = false;
                break;
            }
            at += 8 + payload;
        }
        from.in.erase(from.in.begin(), from.in.begin() + static_cast<std::ptrdiff_t>(at));
        return alive;
    }

    void serve(int editorFd)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_plan = std::move(m_armed);
            m_onFault = std::move(m_armedOnFault);
            m_armed = Plan();
            m_armedOnFault = nullptr;
            m_counts[0].clear();
            m_counts[1].clear();
            m_serving = true;
            m_ending = "under way";
        }
        m_actNow.store(false);
        int editor = editorFd;
        int console = -1;
        if (m_plan.atAccept) {
            fault(m_plan.way, editor, console);
            return;
        }
        console = m_relay.connectConsole();
        if (console < 0) {
            ended(failure("the relay could not connect to the console", errno));
            closeFd(editor);
            return;
        }
        Side sides[2];
        sides[kToConsole].fd = editor;
        sides[kToEditor].fd = console;
        std::vector<std::uint8_t> buffer(1 << 16);
        while (!m_relay.stopping()) {
            if (m_actNow.exchange(false)) {
                fault(m_plan.way, editor, console);
                return;
            }
            pollfd p[3] = {{editor, POLLIN, 0}, {console, POLLIN, 0}, {m_relay.wake(), POLLIN, 0}};
            if (::poll(p, 3, -1) < 0) {
                break;
            }
            if ((p[2].revents & POLLIN) != 0) {
                m_relay.drainWake();
            }
            if (m_actNow.load()) {
                continue;  // acts before passing anything more
            }
            bool alive = true;
            for (int d = 0; d < 2 && alive; ++d) {
                if ((p[d].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                    continue;
                }
                const ssize_t n = ::recv(sides[d].fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    const char* side = d == kToConsole ? "the editor" : "the console";
                    ended(n == 0 ? std::string(side) + " closed the connection"
                                 : failure((std::string(side) + "'s end failed").c_str(), errno));
                    alive = false;
                    break;
                }
                sides[d].in.insert(sides[d].in.end(), buffer.begin(), buffer.begin() + n);
                alive = passFrames(static_cast<Direction>(d), sides[d], sides[1 - d].fd, editor, console);
                sides[kToConsole].fd = editor;
                sides[kToEditor].fd = console;
            }
            if (!alive) {
                break;
            }
        }
        ended("the relay stopped");
        closeFd(console);
        closeFd(editor);
    }

    // Reads and drops what the editor still sends after an orderly close,
    // until it closes its end; false once it has.
    bool drainClosing()
    {
        if (m_closing < 0) {
            return false;
        }
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(m_closing, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return true;
            }
            closeFd(m_closing);
            return false;
        }
    }

    void run()
    {
        while (!m_relay.stopping()) {
            pollfd p[3] = {{m_relay.listener(), POLLIN, 0}, {m_relay.wake(), POLLIN, 0}, {m_closing, POLLIN, 0}};
            if (::poll(p, m_closing >= 0 ? 3 : 2, -1) < 0) {
                break;
            }
            if ((p[1].revents & POLLIN) != 0) {
                m_relay.drainWake();
            }
            if (m_closing >= 0 && (p[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                (void)drainClosing();
            }
            if ((p[0].revents & POLLIN) == 0) {
                continue;
            }
            const int editor = ::accept4(m_relay.listener(), nullptr, nullptr, SOCK_CLOEXEC);
            if (editor < 0) {
                continue;
            }
            // What an earlier connection left open goes now.
            closeFd(m_closing);
            for (int& fd : m_vanished) {
                closeFd(fd);
            }
            m_vanished.clear();
            serve(editor);
        }
        closeFd(m_closing);
        for (int& fd : m_vanished) {
            closeFd(fd);
        }
    }

    std::atomic<bool> m_actNow{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Plan m_armed;                         // under m_mutex
    std::function<void()> m_armedOnFault;  // under m_mutex
    std::function<void()> m_onFault;       // under m_mutex
    bool m_faulted = false;                // under m_mutex
    std::uint64_t m_faultUs = 0;           // under m_mutex
    std::vector<std::pair<std::string, std::uint32_t>> m_counts[2];  // under m_mutex
    bool m_serving = false;                                          // under m_mutex
    std::string m_ending;                                            // under m_mutex
    // Relay thread only.
    Plan m_plan;
    int m_closing = -1;
    std::vector<int> m_vanished;
    LoopbackRelay m_relay;  // last: its thread uses the members above
};

}  // namespace EdTest

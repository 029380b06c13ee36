#pragma once

// What a TCP relay on 127.0.0.1 between the editor and the stand-in console
// is made of: a listener on a port of its own (the editor is told that port
// for the console's), a wake-up pipe that ends its waits, the thread that
// moves the bytes, and the connection to the console made for each editor's
// connection. The relays of the link tests are built on it and decide what
// passes.
//
// Threads: the owner makes it, starts the thread with the relay's body once
// its own members are made, and stops it first in its destructor (the body
// uses them); poke may be called from any thread, the rest from the body.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace EdTest {

class LoopbackRelay {
public:
    // Listens with the given backlog; port() is 0 when that failed.
    LoopbackRelay(unsigned short consolePort, int backlog) : m_consolePort(consolePort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listener, backlog) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
            ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
            return;
        }
        m_port = ntohs(a.sin_port);
    }
    ~LoopbackRelay()
    {
        stop();
        for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    LoopbackRelay(const LoopbackRelay&) = delete;
    LoopbackRelay& operator=(const LoopbackRelay&) = delete;

    // 0 when the relay could not be set up.
    unsigned short port() const { return m_port; }
    // Runs body on the relay's thread (once, and only when set up).
    void start(std::function<void()> body)
    {
        if (m_port != 0 && !m_thread.joinable()) {
            m_thread = std::thread(std::move(body));
        }
    }
    // Asks the body to end, wakes it and waits for its thread.
    void stop()
    {
        if (m_thread.joinable()) {
            m_stopping.store(true);
            poke();
            m_thread.join();
        }
    }
    bool stopping() const { return m_stopping.load(); }
    // Ends the body's current wait (it looks at what changed).
    void poke()
    {
        const char one = 1;
        (void)!::write(m_wake[1], &one, 1);
    }

    // For the body. The listener and the read end of the wake-up pipe, to
    // wait on; drainWake empties the pipe once a wait has ended for it.
    int listener() const { return m_listener; }
    int wake() const { return m_wake[0]; }
    void drainWake()
    {
        char buffer[64];
        while (::read(m_wake[0], buffer, sizeof buffer) > 0) {
        }
    }
    // A connection to the console's port (blocking), or -1.
    int connectConsole() const
    {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_consolePort);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            closeFd(fd);
        }
        return fd;
    }
    static void closeFd(int& fd)
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    // Writes all of data (blocking); false when the connection failed.
    static bool sendAll(int fd, const std::uint8_t* data, std::size_t size)
    {
        for (std::size_t done = 0; done < size;) {
            const ssize_t w = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
            if (w <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(w);
        }
        return true;
    }

private:
    unsigned short m_consolePort;
    unsigned short m_port = 0;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace EdTest

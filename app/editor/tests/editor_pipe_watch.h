#pragma once

// Watches a named pipe from a thread of its own while a test runs: whenever
// a reader holds the pipe open (a reader opens a pipe only when a writer
// comes, or without waiting), the watch opens it for writing and closes it
// at once. A reader that waited for a writer is so let go (it reads the
// end) and counted, so that a test of code which must never open a pipe
// fails with a count instead of hanging. Looks every 10 ms until stopped;
// the count, not the time, is the verdict.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace EdTest {

class PipeWatch {
public:
    explicit PipeWatch(std::string pipe) : m_pipe(std::move(pipe)), m_thread([this] { run(); }) {}
    ~PipeWatch() { stop(); }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    // Ends the watch (waits for its thread): after it, readersSeen is final.
    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // How often a reader was found holding the pipe open.
    int readersSeen()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            // Without a reader a writer's open without waiting fails (ENXIO).
            const int fd = ::open(m_pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++m_seen;
                ::close(fd);
            }
            (void)m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stop; });
        }
    }

    const std::string m_pipe;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    int m_seen = 0;
    std::thread m_thread;
};

}  // namespace EdTest

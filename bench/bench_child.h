// A child process of a benchmark program: the program itself run again
// with arguments, its standard output on a pipe to the parent.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

// The order in which round number round runs its children, one per mode:
// modes turned by one place from each round to the next, so that none runs
// first in every round.
inline std::vector<std::string> benchChildOrder(std::vector<std::string> modes, int round)
{
    if (!modes.empty()) {
        std::rotate(modes.begin(), modes.begin() + static_cast<std::ptrdiff_t>(round % static_cast<int>(modes.size())),
                    modes.end());
    }
    return modes;
}

// A child of this program with the given arguments, its standard output on
// a pipe.
struct BenchChild {
    pid_t pid = -1;
    int out = -1;
    std::string said;

    bool start(const std::vector<std::string>& args)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        pid = ::fork();
        if (pid < 0) {
            return false;
        }
        if (pid == 0) {
            (void)::dup2(fds[1], 1);
            std::vector<char*> argv;
            static char self[] = "/proc/self/exe";
            argv.push_back(self);
            for (const std::string& a : args) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(self, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out = fds[0];
        return true;
    }
    // Waits (bounded) until the child has said word on a line of its own
    // ("ready" by default); false at "not-ready" or when it ends. What it
    // said up to then is kept in said.
    bool waitFor(int limitMs, const std::string& word = "ready")
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (std::chrono::steady_clock::now() < end) {
            if (said.find("not-ready") != std::string::npos) {
                return false;
            }
            if (said.find(word + "\n") != std::string::npos) {
                return true;
            }
            pollfd p{out, POLLIN, 0};
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (::poll(&p, 1, left > 0 ? left : 0) <= 0) {
                continue;
            }
            char buffer[256];
            const ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            said.append(buffer, static_cast<std::size_t>(n));
        }
        return false;
    }
    // Reads what the child says until it closes its output or limitMs
    // passes, then stops it; answers all it said.
    std::string readToEnd(int limitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (out >= 0 && std::chrono::steady_clock::now() < end) {
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) {
                continue;
            }
            char buffer[256];
            const ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            said.append(buffer, static_cast<std::size_t>(n));
        }
        stop();
        return said;
    }
    bool waitReady(int limitMs) { return waitFor(limitMs); }
    bool running() const { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
    void stop()
    {
        if (pid > 0) {
            (void)::kill(pid, SIGKILL);
            (void)::waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (out >= 0) {
            ::close(out);
            out = -1;
        }
    }
    ~BenchChild() { stop(); }
};

// The timed part of a child can be profiled alone: with ZV_PERF_CONTROL and
// ZV_PERF_ACK naming the control and answer fifos of a recording started
// off (perf record -D -1 --control fifo:<control>,<ack>), the child turns
// it on ("enable") just before the timing and off ("disable") after it.
inline void benchPerfControl(const char* command)
{
    const char* control = std::getenv("ZV_PERF_CONTROL");
    const char* ack = std::getenv("ZV_PERF_ACK");
    if (control == nullptr || ack == nullptr) {
        return;
    }
    if (FILE* out = std::fopen(control, "w")) {
        std::fprintf(out, "%s\n", command);
        std::fclose(out);
        if (FILE* in = std::fopen(ack, "r")) {
            char answer[16];
            (void)std::fgets(answer, sizeof answer, in);
            std::fclose(in);
        }
    }
}

// CPU time of the whole process so far, in ms.
inline double benchProcessCpuMs()
{
    timespec t{};
    (void)clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

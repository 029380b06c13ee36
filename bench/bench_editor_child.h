// What the benchmarks that run the whole editor share: the editor started
// with the QZ6 from its start dialog in a home folder of the caller's, a
// child process of the benchmark program (the program itself with an
// argument) that says when it is ready on its standard output, and the CPU
// time and wake-ups of a process and of each of its threads from /proc.
#pragma once

#include "../app/editor/tests/editor_scene_support.h"

#include "bench_proc_threads.h"

#include <QDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Run options for the editor in home: the QZ6 picked in the start dialog,
// no debug console port, the editor's documents, data and settings below
// home.
inline ZORVAN::EditorRunOptions benchEditorOptions(const char* home)
{
    const QString dir = QString::fromLocal8Bit(home);
    (void)QDir(dir).mkpath(QStringLiteral("Documents"));
    static QByteArray instance;
    instance = QFile::encodeName(QDir(dir).filePath(QStringLiteral("ZOVezariMutexName")));
    ZORVAN::EditorRunOptions options;
    options.debugConsolePort = 0;
    options.instanceName = instance.constData();
    options.homeFolder = QDir(dir).filePath(QStringLiteral("Documents"));
    options.dataRoot = QDir(dir).filePath(QStringLiteral("data"));
    options.settingsPath = QDir(dir).filePath(QLatin1String(ZORVAN::ZorvanEditorSetting::kFileName));
    options.runStartDialog = [](ZORVAN::ZorvanEditorSelectMixerTypeDlg& dlg) {
        dlg.modelButton(1)->click();
        dlg.startButtonClicked();
        return true;
    };
    return options;
}

// Says on the standard output that the child is ready (or will not be).
inline void benchSayReady(bool ready)
{
    std::printf("%s\n", ready ? "ready" : "not-ready");
    std::fflush(stdout);
}

// One thread's CPU time (ns, from the scheduler) and voluntary context
// switches (its wake-ups) so far.
struct BenchThreadSample {
    std::string tid;
    std::string name;
    double cpuNs = 0;
    std::uint64_t wakeups = 0;
};

struct BenchProcessSample {
    double cpuSeconds = 0;
    std::uint64_t wakeups = 0;
    std::vector<BenchThreadSample> threads;
    bool ok = false;
};

// CPU time of every thread of pid (the scheduler's nanoseconds from
// /proc/<pid>/task/<tid>/schedstat; /proc/<pid>/stat's clock ticks where
// that is missing) and the wake-ups of every thread (voluntary context
// switches from /proc/<pid>/task/<tid>/status).
inline BenchProcessSample benchProcessSample(pid_t pid)
{
    BenchProcessSample s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name in parentheses: state is field 3,
    // utime 14, stime 15.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return s;
    }
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> f;
    std::string word;
    while (fields >> word) {
        f.push_back(word);
    }
    if (f.size() < 13) {
        return s;
    }
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    s.cpuSeconds = (std::stod(f[11]) + std::stod(f[12])) / tick;
    // The clock ticks above are 10 ms each, a third of an idle goal over
    // 30 s: the scheduler's own count is used where there is one.
    double runNs = 0;
    bool allRun = true;
    for (const BenchProcThread& thread : benchProcThreads(std::to_string(pid))) {
        BenchThreadSample t;
        t.tid = thread.tid;
        t.name = thread.name;
        t.wakeups = thread.wakeups;
        if (thread.scheduled) {
            t.cpuNs = thread.cpuNs;
            runNs += t.cpuNs;
        } else {
            allRun = false;
        }
        s.wakeups += t.wakeups;
        s.threads.push_back(t);
    }
    if (allRun && runNs > 0) {
        s.cpuSeconds = runNs / 1e9;
    }
    s.ok = true;
    return s;
}

// Per thread between two samples of the same process, the busiest first:
// "name(tid) cpu% wakeups/s" for the threads that did anything.
inline std::string benchThreadBreakdown(const BenchProcessSample& a, const BenchProcessSample& b, double seconds)
{
    struct Row {
        std::string text;
        double wakeups;
    };
    std::vector<Row> rows;
    for (const BenchThreadSample& t : b.threads) {
        BenchThreadSample before;
        for (const BenchThreadSample& u : a.threads) {
            if (u.tid == t.tid) {
                before = u;
            }
        }
        const double cpu = 100.0 * (t.cpuNs - before.cpuNs) / 1e9 / seconds;
        const double wakeups = static_cast<double>(t.wakeups - before.wakeups) / seconds;
        if (cpu < 0.0005 && wakeups < 0.05) {
            continue;
        }
        char line[160];
        std::snprintf(line, sizeof line, "%s(%s) %.3f%% %.1f/s", t.name.c_str(), t.tid.c_str(), cpu, wakeups);
        rows.push_back({line, wakeups});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.wakeups > y.wakeups; });
    std::string out;
    for (const Row& r : rows) {
        out += (out.empty() ? "" : "; ") + r.text;
    }
    return out;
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

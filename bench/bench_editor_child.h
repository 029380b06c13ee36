// What the benchmarks that run the whole editor share: the editor started
// with the QZ6 from its start dialog in a home folder of the caller's, a
// child process of the benchmark program (the program itself with an
// argument) that says when it is ready on its standard output, and the CPU
// time and wake-ups of a process and of each of its threads from /proc.
#pragma once

#include "../app/editor/tests/editor_scene_support.h"

#include "bench_child.h"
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


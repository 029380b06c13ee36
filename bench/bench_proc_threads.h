// The threads of a process as the kernel counts them in /proc, for the
// benchmarks that say what a call or an idle program costs thread by thread.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct BenchProcThread {
    std::string tid;
    std::string name;
    // From /proc/<pid>/task/<tid>/schedstat, when it could be read: the time
    // on a CPU and the time runnable but waiting for one.
    bool scheduled = false;
    double cpuNs = 0;
    double waitNs = 0;
    // Voluntary context switches: each is the thread going to sleep to wait
    // for another (a wake-up later).
    std::uint64_t wakeups = 0;
};

// Every thread of the process pid ("self" for this one) so far; empty when
// /proc cannot be read.
inline std::vector<BenchProcThread> benchProcThreads(const std::string& pid)
{
    std::vector<BenchProcThread> threads;
    const std::string root = "/proc/" + pid + "/task/";
    DIR* tasks = ::opendir(root.c_str());
    if (tasks == nullptr) {
        return threads;
    }
    while (const dirent* e = ::readdir(tasks)) {
        if (e->d_name[0] == '.') {
            continue;
        }
        BenchProcThread t;
        t.tid = e->d_name;
        const std::string dir = root + t.tid;
        if (FILE* f = std::fopen((dir + "/comm").c_str(), "r")) {
            char name[64] = {};
            if (std::fgets(name, sizeof name, f) != nullptr) {
                t.name = name;
                if (!t.name.empty() && t.name.back() == '\n') {
                    t.name.pop_back();
                }
            }
            std::fclose(f);
        }
        if (FILE* f = std::fopen((dir + "/schedstat").c_str(), "r")) {
            t.scheduled = std::fscanf(f, "%lf %lf", &t.cpuNs, &t.waitNs) == 2;
            std::fclose(f);
        }
        if (FILE* f = std::fopen((dir + "/status").c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f) != nullptr) {
                unsigned long long n = 0;
                if (std::sscanf(line, "voluntary_ctxt_switches: %llu", &n) == 1) {
                    t.wakeups = n;
                }
            }
            std::fclose(f);
        }
        threads.push_back(t);
    }
    ::closedir(tasks);
    return threads;
}

#pragma once

// Crash sweep: holds one file-changing operation to "the state before it or
// the state after it, and nothing left over" when the process dies at any
// of its file steps and the editor starts again.
//
// The operation runs in a child process (fork), which kills itself
// (SIGKILL) just before its N-th file step below the operation's prefix,
// for every N in turn; then this process restarts as the editor does
// (Operation::restart: the start's one recovery, MMSFUNC::recoverAtStart,
// and whatever else the start opens) and compares every file and folder of
// the operation's roots, byte for byte, with the state before the operation
// and the state a whole run leaves (after the same restart). Records, kept
// files and temporary files left over are differences like any other. The
// memory a restart comes back with is what the backup files in the data
// folders carry: an operation that changes it changes those files.
//
// Unique ids and the clock are fixed while the starting state is built and
// in the child (fsw_setUniqueIdSeed, mmsfSetFixedNow), so two whole runs
// write the same bytes.

#include "fault_sweep.h"

#include "fsw_faultinject.h"
#include "mmsf_Clock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <sys/types.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace crashsweep {

struct Operation {
    std::string name;
    // The folders whose whole trees are compared.
    std::vector<std::string> roots;
    // Only steps below it are numbered (and killed at).
    std::string prefix;
    // A folder that stands for another file system in the child (the fault
    // plan's mount point: renames across its border copy); "" none.
    std::string mountPoint;
    // Builds the starting state afresh (in this process).
    std::function<void()> prepare;
    // The operation (in the child; its answer is not looked at).
    std::function<HResult()> run;
    // What happens between the crash and the start (optional): a drive that
    // goes away and comes back, say.
    std::function<void(std::uint32_t step)> meanwhile;
    // The start, in this process.
    std::function<void()> restart;
    // A state that is neither before nor after but still sound for this
    // operation (optional; say why where it is set): trees of now, before
    // and after.
    std::function<bool(const std::vector<faultsweep::Tree>&, const std::vector<faultsweep::Tree>&,
                       const std::vector<faultsweep::Tree>&)>
        alsoSound;
};

struct Outcome {
    std::uint32_t steps = 0;   // file steps of a whole run
    std::uint32_t killed = 0;  // runs killed at their step
    std::uint32_t before = 0;  // ... that ended, after the restart, as before
    std::uint32_t after = 0;   // ... as after
    std::uint32_t other = 0;   // ... in a state alsoSound accepts
    std::vector<std::string> problems;

    std::string report() const
    {
        std::ostringstream s;
        s << steps << " steps, " << killed << " killed (" << before << " before, " << after << " after, " << other
          << " other)";
        for (const std::string& p : problems) {
            s << "\n  " << p;
        }
        return s.str();
    }
};

namespace detail {

using Trees = std::vector<faultsweep::Tree>;

inline Trees capture(const Operation& op)
{
    Trees trees;
    for (const std::string& root : op.roots) {
        trees.push_back(faultsweep::readTree(root));
    }
    return trees;
}

// Each entry that is not the same before, after and now: whether it is now
// as before, as after or neither ("-" where there is none).
inline std::string describe(const Trees& got, const Trees& before, const Trees& after)
{
    std::ostringstream s;
    for (std::size_t i = 0; i < got.size(); ++i) {
        std::map<std::string, int> keys;
        for (const faultsweep::Tree* tree : {&got[i], &before[i], &after[i]}) {
            for (const auto& entry : *tree) {
                keys[entry.first] = 0;
            }
        }
        const auto at = [](const faultsweep::Tree& tree, const std::string& key) {
            const auto it = tree.find(key);
            return it == tree.end() ? std::string("-") : it->second;
        };
        for (const auto& key : keys) {
            const std::string now = at(got[i], key.first);
            const std::string b = at(before[i], key.first);
            const std::string a = at(after[i], key.first);
            if (now == b && now == a) {
                continue;
            }
            s << " " << key.first << (now == b ? " (as before)" : now == a ? " (as after)" : " (neither)");
            if (now != b && now != a && std::getenv("ZV_CRASH_SWEEP_SHOW") != nullptr) {
                s << "[" << now << "]";
            }
        }
    }
    return s.str();
}

inline std::uint32_t& killStep()
{
    static std::uint32_t step = 0;
    return step;
}

inline void killAt(void*, std::uint32_t step, unsigned, const char*)
{
    if (step == killStep()) {
        (void)::kill(::getpid(), SIGKILL);
    }
}

// Runs the operation in a child killed at step (0: never); answers the
// child's end: 1 killed, 0 ended, -1 failed to run or hung. *steps (when
// step is 0) receives the steps the child counted.
inline int runChild(const Operation& op, std::uint32_t step, std::uint32_t* steps)
{
    int report[2] = {-1, -1};
    if (::pipe(report) != 0) {
        return -1;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return -1;
    }
    if (child == 0) {
        ::close(report[0]);
        (void)fsw_setUniqueIdSeed(0x5EED0002u);
        MMSFUNC::mmsfSetFixedNow(1767225660);
        fsw_faultPlan plan;
        plan.pathPrefix = op.prefix;
        plan.mountPoint = op.mountPoint;
        killStep() = step;
        if (step != 0) {
            plan.onStep = &killAt;
        }
        (void)fsw_installFaultPlan(&plan);
        (void)op.run();
        (void)fsw_installFaultPlan(nullptr);
        const std::uint32_t counted = plan.steps.load();
        (void)!::write(report[1], &counted, sizeof counted);
        ::_exit(0);
    }
    ::close(report[1]);
    // A run takes well under a second; the bound only keeps a child that
    // hangs from holding the test.
    QDeadlineTimer bound(120 * 1000);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && !bound.hasExpired()) {
        QThread::msleep(2);
    }
    if (ended == 0) {
        (void)::kill(child, SIGKILL);
        (void)::waitpid(child, &status, 0);
        ::close(report[0]);
        return -1;
    }
    std::uint32_t counted = 0;
    if (steps != nullptr && ::read(report[0], &counted, sizeof counted) == static_cast<ssize_t>(sizeof counted)) {
        *steps = counted;
    }
    ::close(report[0]);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return 1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

// Builds the starting state with fixed unique ids and clock.
inline void prepare(const Operation& op)
{
    (void)fsw_setUniqueIdSeed(0x5EED0001u);
    MMSFUNC::mmsfSetFixedNow(1767225600);
    op.prepare();
    (void)fsw_setUniqueIdSeed(0);
    MMSFUNC::mmsfSetFixedNow(0);
}

}  // namespace detail

inline Outcome sweep(const Operation& op)
{
    Outcome out;
    detail::prepare(op);
    const detail::Trees before = detail::capture(op);
    if (detail::runChild(op, 0, &out.steps) != 0) {
        out.problems.push_back("the whole run did not end well");
        return out;
    }
    op.restart();
    const detail::Trees after = detail::capture(op);
    if (after == before) {
        out.problems.push_back("the operation changes nothing");
        return out;
    }
    for (std::uint32_t n = 1; n <= out.steps; ++n) {
        detail::prepare(op);
        const int ended = detail::runChild(op, n, nullptr);
        if (ended < 0) {
            out.problems.push_back("step " + std::to_string(n) + ": the child failed or hung");
            continue;
        }
        out.killed += ended == 1 ? 1 : 0;
        if (op.meanwhile) {
            op.meanwhile(n);
        }
        op.restart();
        const detail::Trees now = detail::capture(op);
        if (now == before) {
            ++out.before;
        } else if (now == after) {
            ++out.after;
        } else if (op.alsoSound && op.alsoSound(now, before, after)) {
            ++out.other;
        } else {
            out.problems.push_back("killed at step " + std::to_string(n) + ": neither before nor after:" +
                                   detail::describe(now, before, after));
        }
    }
    return out;
}

}  // namespace crashsweep

#pragma once

// Fault sweep: holds one file-changing operation to "the state before it or
// the state after it, never anything else" under every single failing file
// step.
//
// The operation runs once under a counting plan, which gives the number of
// its file steps and the state after a success. Then, for every step N and
// both with and without failAfter, the starting state is built afresh and
// the operation runs again with step N failing. After each run:
// - the folder tree under the operation's root (every file byte for byte,
//   every folder) and the memory images are exactly the state before or
//   exactly the state after a success;
// - the answer is a failure code whenever the state is the one before;
// - no temporary file is left (or the next open removes it);
// - when the state is the one before, running the operation again on the
//   same objects succeeds and gives the state after.
//
// Unique ids and the clock are fixed during the runs (fsw_setUniqueIdSeed,
// mmsfSetFixedNow), so two successful runs write the same bytes.

#include "fsw.h"
#include "fsw_faultinject.h"
#include "hlib_result.h"
#include "mms_Field.h"
#include "mmsf_Clock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace faultsweep {

// Every file and folder below root: relative path -> contents ("<dir>" for a
// folder, "<link>target" for a symbolic link).
using Tree = std::map<std::string, std::string>;

inline Tree readTree(const std::string& root)
{
    Tree tree;
    const QString base = QString::fromStdString(root);
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const std::string relative = QDir(base).relativeFilePath(path).toStdString();
        if (info.isSymLink()) {
            tree[relative] = "<link>" + info.symLinkTarget().toStdString();
        } else if (info.isDir()) {
            tree[relative] = "<dir>";
        } else {
            // Read straight into the tree's string: the files are whole
            // memory images, and a sweep reads the tree several times a run.
            QFile file(path);
            std::string& bytes = tree[relative];
            if (!file.open(QIODevice::ReadOnly)) {
                bytes = "<unreadable>";
                continue;
            }
            bytes.resize(static_cast<std::size_t>(file.size()));
            const qint64 got = bytes.empty() ? 0 : file.read(&bytes[0], static_cast<qint64>(bytes.size()));
            if (got < 0 || !file.atEnd()) {
                bytes = "<unreadable>";
            } else {
                bytes.resize(static_cast<std::size_t>(got));
            }
        }
    }
    return tree;
}

// The whole image of the default root of each field (empty for a null field).
inline std::vector<std::string> fieldImages(const std::vector<MMS::Field*>& fields)
{
    std::vector<std::string> images;
    for (MMS::Field* field : fields) {
        std::string bytes;
        std::uint32_t size = 0;
        if (field != nullptr && hlib_succeeded(field->getImageSizeByPath(&size, nullptr, nullptr, 0, true)) &&
            size != 0) {
            bytes.resize(size);
            std::uint32_t written = 0;
            if (hlib_failed(field->exportImageByPath(&bytes[0], &written, size, nullptr, nullptr, 0, nullptr, 0, true,
                                                     false, 0, 0, false, nullptr))) {
                bytes = "<export failed>";
            } else {
                bytes.resize(written);
            }
        }
        images.push_back(bytes);
    }
    return images;
}

struct State {
    Tree files;
    std::vector<std::string> memory;
    bool operator==(const State& other) const { return files == other.files && memory == other.memory; }
};

// One file-changing operation and how to build its starting state.
struct Operation {
    std::string name;
    // The folder whose whole tree the user sees; only steps below it count.
    std::string root;
    // Builds the starting state afresh: files below root, memory, objects.
    std::function<void()> prepare;
    // The operation itself.
    std::function<HResult()> run;
    // Memory images (optional).
    std::function<std::vector<std::string>()> memory;
    // True for a relative path that must not stay behind (temporary and
    // staging files). Optional.
    std::function<bool(const std::string&)> isTemporary;
    // Opens the objects again as at start, which removes stale temporary
    // files. Optional.
    std::function<void()> reopen;
    // Drops the objects (optional).
    std::function<void()> finish;
    // The kinds of steps that may fail.
    unsigned kinds = FSW_STEP_ALL;
    // A state that is neither before nor after but still sound for this
    // operation (optional; say why where it is set).
    std::function<bool(const State&)> alsoSound;
};

struct Outcome {
    std::uint32_t steps = 0;      // file steps of one successful run
    std::uint32_t runs = 0;       // runs with a failing step
    std::uint32_t before = 0;     // runs that ended in the state before
    std::uint32_t after = 0;      // runs that ended in the state after
    std::uint32_t other = 0;      // runs that ended in a state alsoSound accepts
    std::vector<std::string> problems;
    std::string stepLog;          // the steps of the successful run

    std::string report() const
    {
        std::ostringstream s;
        s << steps << " steps, " << runs << " faulty runs (" << before << " before, " << after << " after, " << other
          << " other)";
        for (const std::string& p : problems) {
            s << "\n  " << p;
        }
        return s.str();
    }
};

namespace detail {

constexpr std::uint64_t kPrepareSeed = 0x5EED0001u;
constexpr std::uint64_t kRunSeed = 0x5EED0002u;
constexpr std::time_t kFixedNow = 1767225600;  // 2026-01-01 00:00:00 UTC

inline State capture(const Operation& op)
{
    State s;
    s.files = readTree(op.root);
    if (op.memory) {
        s.memory = op.memory();
    }
    return s;
}

inline std::string describeDifference(const State& got, const State& before, const State& after)
{
    std::ostringstream s;
    auto files = [&](const Tree& reference, const char* label) {
        std::ostringstream d;
        for (const auto& entry : got.files) {
            auto it = reference.find(entry.first);
            if (it == reference.end()) {
                d << " +" << entry.first;
            } else if (it->second != entry.second) {
                d << " ~" << entry.first;
            }
        }
        for (const auto& entry : reference) {
            if (got.files.find(entry.first) == got.files.end()) {
                d << " -" << entry.first;
            }
        }
        for (std::size_t i = 0; i < got.memory.size() && i < 64; ++i) {
            const std::string& ref = i < (label[0] == 'b' ? before : after).memory.size()
                                         ? (label[0] == 'b' ? before : after).memory[i]
                                         : std::string();
            if (got.memory[i] != ref) {
                d << " memory[" << i << "]";
            }
        }
        s << " vs " << label << ":" << (d.str().empty() ? " (same files)" : d.str());
    };
    files(before.files, "before");
    files(after.files, "after");
    return s.str();
}

inline void clearRoot(const std::string& root)
{
    QDir(QString::fromStdString(root)).removeRecursively();
}

inline void prepareFresh(Operation& op)
{
    if (op.finish) {
        op.finish();
    }
    clearRoot(op.root);
    QDir().mkpath(QString::fromStdString(op.root));
    (void)fsw_setUniqueIdSeed(kPrepareSeed);
    MMSFUNC::mmsfSetFixedNow(kFixedNow);
    op.prepare();
}

inline HResult runPlanned(Operation& op, fsw_faultPlan* plan)
{
    (void)fsw_setUniqueIdSeed(kRunSeed);
    MMSFUNC::mmsfSetFixedNow(kFixedNow + 60);
    FswFaultScope scope(plan);
    return op.run();
}

inline std::vector<std::string> temporaries(const Operation& op, const Tree& files)
{
    std::vector<std::string> found;
    if (op.isTemporary) {
        for (const auto& entry : files) {
            if (op.isTemporary(entry.first)) {
                found.push_back(entry.first);
            }
        }
    }
    return found;
}

}  // namespace detail

// Runs the sweep. A plan can be given a path prefix; the root is used.
inline Outcome sweep(Operation& op)
{
    Outcome out;
    if (!fsw_faultInjectionAvailable()) {
        out.problems.push_back("fault injection is compiled out");
        return out;
    }
    std::string prefix = op.root;
    // The counting run: number of steps and the state after a success.
    detail::prepareFresh(op);
    const State before = detail::capture(op);
    fsw_faultPlan counting;
    counting.kinds = op.kinds;
    counting.pathPrefix = prefix;
    counting.record = true;
    const HResult first = detail::runPlanned(op, &counting);
    out.steps = counting.steps.load();
    out.stepLog = counting.logText();
    const State after = detail::capture(op);
    if (hlib_failed(first)) {
        out.problems.push_back(op.name + ": the run without a fault fails: " + std::to_string(first));
    }
    if (before == after) {
        out.problems.push_back(op.name + ": the operation changes nothing");
    }
    for (const std::string& t : detail::temporaries(op, after.files)) {
        out.problems.push_back(op.name + ": a successful run leaves " + t);
    }
    if (!out.problems.empty()) {
        detail::prepareFresh(op);
        if (op.finish) {
            op.finish();
        }
        return out;
    }
    for (std::uint32_t n = 1; n <= out.steps; ++n) {
        for (bool failAfter : {false, true}) {
            const std::string label = op.name + " step " + std::to_string(n) + (failAfter ? "+" : "");
            detail::prepareFresh(op);
            const State start = detail::capture(op);
            if (!(start == before)) {
                out.problems.push_back(label + ": the starting state cannot be repeated:" +
                                       detail::describeDifference(start, before, after));
                continue;
            }
            fsw_faultPlan plan;
            plan.kinds = op.kinds;
            plan.pathPrefix = prefix;
            plan.failAt = n;
            plan.failAfter = failAfter;
            const HResult r = detail::runPlanned(op, &plan);
            ++out.runs;
            State got = detail::capture(op);
            std::vector<std::string> left = detail::temporaries(op, got.files);
            if (op.reopen && (!left.empty() || !(got == before || got == after))) {
                op.reopen();
                got = detail::capture(op);
                left = detail::temporaries(op, got.files);
            }
            for (const std::string& t : left) {
                out.problems.push_back(label + ": leaves " + t);
                got.files.erase(t);  // reported once, not again as a different state
            }
            if (got == before) {
                ++out.before;
                if (!hlib_failed(r)) {
                    out.problems.push_back(label + ": nothing changed but the answer is success");
                }
                // The same objects carry on: a second run succeeds.
                const HResult again = detail::runPlanned(op, nullptr);
                const State second = detail::capture(op);
                if (hlib_failed(again) || !(second == after)) {
                    out.problems.push_back(label + ": the second run " +
                                           (hlib_failed(again) ? "fails" : "succeeds") +
                                           (second == after ? "" : " without the state after:" +
                                                                       detail::describeDifference(second, before, after)));
                }
            } else if (got == after) {
                ++out.after;
            } else if (op.alsoSound && op.alsoSound(got)) {
                ++out.other;
            } else {
                out.problems.push_back(label + " (" + std::to_string(r) +
                                       "): neither before nor after:" + detail::describeDifference(got, before, after));
            }
        }
    }
    if (op.finish) {
        op.finish();
    }
    if (std::getenv("ZV_FAULT_SWEEP_VERBOSE") != nullptr) {
        std::fprintf(stderr, "[sweep] %s: %s\n%s", op.name.c_str(), out.report().c_str(), out.stepLog.c_str());
    }
    detail::clearRoot(op.root);
    (void)fsw_setUniqueIdSeed(0);
    MMSFUNC::mmsfSetFixedNow(0);
    return out;
}

}  // namespace faultsweep

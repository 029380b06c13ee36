// File steps failing one at a time: every operation that changes files
// leaves what a user sees exactly as before or exactly as after, answers a
// failure whenever it is as before, leaves no temporary file, and succeeds
// when run again.
#include "fcache_ArchiveFile.h"
#include "fcache_FileAccessor.h"
#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"
#include "fcache_test_util.h"
#include "fsw_faultinject.h"

#include <gtest/gtest.h>

#include <QDir>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>

using namespace FILECACHE;
using namespace fcache_test;

namespace {

using Snapshot = std::map<std::string, std::string>;  // relative path -> content ("<dir>" for folders)

Snapshot snapshotOf(const std::string& folder) {
    Snapshot out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string relative = std::filesystem::relative(it->path(), folder).string();
        out[relative] = it->is_directory() ? std::string("<dir>") : readText(it->path().string());
    }
    return out;
}

std::string describe(const Snapshot& s) {
    std::string out;
    for (const auto& entry : s) {
        out += entry.first + "(" + std::to_string(entry.second.size()) + ") ";
    }
    return out;
}

bool isTemporaryName(const std::string& name) {
    for (const char* suffix : {".saving", ".extracting", ".tmp"}) {
        const std::string text(suffix);
        if (name.size() >= text.size() && name.compare(name.size() - text.size(), text.size(), text) == 0) {
            return true;
        }
    }
    return false;
}

bool hasTemporary(const Snapshot& s) {
    for (const auto& entry : s) {
        if (isTemporaryName(entry.first)) {
            return true;
        }
    }
    return false;
}

// What a user sees: the snapshot without temporary files.
Snapshot userView(const Snapshot& s) {
    Snapshot out;
    for (const auto& entry : s) {
        if (!isTemporaryName(entry.first)) {
            out.insert(entry);
        }
    }
    return out;
}

// Runs op once to count its file steps below prefix, then once per step
// with that step failing (alone, then with every step after it too). Before
// each run reset puts the "before" state in place. After each run what a
// user sees below watched must equal before or after, and a "before" must
// come with a failure. No temporary file may be left when one step fails;
// when every later step fails too, the cleanup itself cannot run, and the
// next run must clear what was left. The run after the fault must succeed
// and give "after".
void sweepFaults(const std::string& prefix, const std::string& watched, const std::function<void()>& reset,
                 const std::function<HResult()>& op) {
    reset();
    const Snapshot before = snapshotOf(watched);
    fsw_faultPlan plan;
    plan.pathPrefix = prefix;
    HResult first = 0;
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        first = op();
    }
    ASSERT_EQ(first, 0u);
    const std::uint32_t steps = plan.steps.load();
    ASSERT_GT(steps, 0u);
    const Snapshot after = snapshotOf(watched);
    ASSERT_NE(before, after);
    ASSERT_FALSE(hasTemporary(after));
    for (const bool failAfter : {false, true}) {
        for (std::uint32_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE(std::string(failAfter ? "step " : "only step ") + std::to_string(n) + " of " +
                         std::to_string(steps) + (failAfter ? " and every later one fail" : " fails"));
            reset();
            ASSERT_EQ(snapshotOf(watched), before);
            plan.reset();
            plan.failAt = n;
            plan.failAfter = failAfter;
            HResult r = 0;
            {
                FswFaultScope scope(&plan);
                r = op();
            }
            EXPECT_GE(plan.failures.load(), 1u);
            const Snapshot now = snapshotOf(watched);
            Snapshot seen = userView(now);
            if (failAfter && seen != after) {
                // The cleanup fails as well: a folder made on the way (one
                // that "after" has) may stay empty.
                for (auto it = seen.begin(); it != seen.end();) {
                    const bool madeFolder =
                        it->second == "<dir>" && before.count(it->first) == 0 && after.count(it->first) != 0;
                    it = madeFolder ? seen.erase(it) : std::next(it);
                }
            }
            EXPECT_TRUE(seen == before || seen == after)
                << "a state that is neither before nor after: " << describe(now) << " (result 0x" << std::hex << r
                << ")";
            if (seen == before) {
                EXPECT_TRUE(hlib_failed(r)) << "left as before but answered success";
            }
            if (!failAfter) {
                EXPECT_FALSE(hasTemporary(now)) << "a temporary file was left: " << describe(now);
            }
            EXPECT_EQ(op(), 0u) << "the run after the fault";
            EXPECT_EQ(snapshotOf(watched), after) << describe(snapshotOf(watched));
        }
    }
}

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fsw_faultInjectionAvailable()) {
            GTEST_SKIP() << "built without file fault injection";
        }
        ASSERT_EQ(MBDFFileBlock::registerFactory(), 0u);
        root = dir.path().toStdString();
    }
    void TearDown() override { (void)fsw_installFaultPlan(nullptr); }
    std::string path(const std::string& name) const { return root + "/" + name; }
    static void makeFolder(const std::string& p) { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(p))); }
    static void clearFolder(const std::string& p) {
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(p)));
    }

    QTemporaryDir dir;
    std::string root;
};

}  // namespace

TEST_F(FaultTest, ContainerSaveOverAnExistingContainer) {
    const std::string folder = path("shows");
    makeFolder(folder);
    const std::string file = folder + "/show.bin";
    Bytes old;
    {
        MBDF a;
        ASSERT_EQ(a.create("FaultTest", "QZ", 1, testId(), 16), 0u);
        MBDFAbstractBlock block;
        block.setKind("#DATA");
        ASSERT_EQ(block.setBody("old content", 11), 0u);
        ASSERT_EQ(a.addBlock<MBDFAbstractBlock>(MBDF::npos, block), 0u);
        ASSERT_EQ(a.save(file.c_str(), nullptr, nullptr), 0u);
        old = readAll(file);
    }
    std::string big(200000, 'n');
    MBDF b;
    ASSERT_EQ(b.create("FaultTest", "QZ", 2, testId(), 16), 0u);
    for (int i = 0; i < 3; ++i) {
        MBDFAbstractBlock block;
        block.setKind("#DATA");
        ASSERT_EQ(block.setBody(big.data(), static_cast<std::uint32_t>(big.size())), 0u);
        ASSERT_EQ(b.addBlock<MBDFAbstractBlock>(MBDF::npos, block), 0u);
    }
    sweepFaults(
        folder, folder, [&] { clearFolder(folder); writeAll(file, old); },
        [&] { return b.save(file.c_str(), nullptr, nullptr); });
}

TEST_F(FaultTest, FileBlockExtractionOverAnExistingFile) {
    const std::string source = path("src");
    makeFolder(source + "/sub");
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    writeText(source + "/sub/data.txt", text);
    MBDFFileBlock folderBlock;
    ASSERT_EQ(folderBlock.setup(nullptr, true, source.c_str(), "sub", false, 6, 0, 0), 0u);
    MBDFFileBlock fileBlock;
    ASSERT_EQ(fileBlock.setup(nullptr, false, source.c_str(), "sub/data.txt", true, 6, 0x3C, 0), 0u);
    {
        MBDF m;
        ASSERT_EQ(m.create("FaultTest", "QZ", 1, testId(), 16), 0u);
        ASSERT_EQ(m.addBlock<MBDFFileBlock>(MBDF::npos, fileBlock), 0u);
        ASSERT_EQ(m.save(path("c.bin").c_str(), nullptr, nullptr), 0u);
    }
    const std::string dest = path("dest");
    const auto reset = [&] {
        clearFolder(dest);
        makeFolder(dest + "/sub");
        writeText(dest + "/sub/data.txt", "precious");
    };
    {
        SCOPED_TRACE("held content");
        sweepFaults(dest, dest, reset, [&] { return fileBlock.writeFile(dest.c_str()); });
    }
    {
        SCOPED_TRACE("streamed out of the container");
        MBDF lean;
        ASSERT_EQ(lean.load(path("c.bin").c_str(), false, nullptr, nullptr), 0u);
        sweepFaults(dest, dest, reset, [&] {
            FileAccessor acc;
            const HResult r = lean.openAt(&acc, lean.begin());
            return hlib_failed(r) ? r : toFileBlock(lean, lean.begin())->extract(dest.c_str(), &acc);
        });
    }
    {
        SCOPED_TRACE("into a folder that does not exist yet");
        sweepFaults(dest, dest, [&] { clearFolder(dest); }, [&] { return fileBlock.writeFile(dest.c_str()); });
    }
}

TEST_F(FaultTest, ArchiveExtractionKeepsEachFileOldOrNew) {
    // Archive extraction goes file by file (files extracted before a failure
    // stay): each file must be its old or its new self, and a failure must
    // be answered whenever any file is still old.
    const std::string source = path("src");
    makeFolder(source + "/sub");
    writeText(source + "/a.txt", std::string(5000, 'a'));
    writeText(source + "/sub/b.txt", std::string(7000, 'b'));
    {
        ArchiveFile a;
        ASSERT_EQ(a.reset(source.c_str()), 0u);
        ASSERT_EQ(a.addAll(), 0u);
        ASSERT_EQ(a.save(root.c_str(), "t.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);
    }
    const std::string dest = path("dest");
    const auto reset = [&] {
        clearFolder(dest);
        makeFolder(dest + "/sub");
        writeText(dest + "/a.txt", "old a");
        writeText(dest + "/sub/b.txt", "old b");
    };
    ArchiveFile archive;
    ASSERT_EQ(archive.load(root.c_str(), "t.arc", "QZ", 0), 0u);
    const auto op = [&] { return archive.extract(dest.c_str(), nullptr, nullptr); };

    reset();
    fsw_faultPlan plan;
    plan.pathPrefix = dest;
    {
        FswFaultScope scope(&plan);
        ASSERT_EQ(op(), 0u);
    }
    const std::uint32_t steps = plan.steps.load();
    ASSERT_GT(steps, 0u);
    for (const bool failAfter : {false, true}) {
        for (std::uint32_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE(std::string(failAfter ? "step " : "only step ") + std::to_string(n) + " fails");
            reset();
            plan.reset();
            plan.failAt = n;
            plan.failAfter = failAfter;
            HResult r = 0;
            {
                FswFaultScope scope(&plan);
                r = op();
            }
            const Snapshot now = snapshotOf(dest);
            EXPECT_GE(plan.failures.load(), 1u);
            const std::string a = now.count("a.txt") != 0 ? now.at("a.txt") : "<missing>";
            const std::string b = now.count("sub/b.txt") != 0 ? now.at("sub/b.txt") : "<missing>";
            EXPECT_TRUE(a == "old a" || a == std::string(5000, 'a')) << a.substr(0, 20);
            EXPECT_TRUE(b == "old b" || b == std::string(7000, 'b')) << b.substr(0, 20);
            if (a == "old a" || b == "old b") {
                EXPECT_EQ(r, 0x80000000u);
            }
            if (!failAfter) {
                EXPECT_FALSE(hasTemporary(now)) << describe(now);
            }
            EXPECT_EQ(userView(now).size(), 3u) << describe(now);  // a.txt, sub, sub/b.txt
            ASSERT_EQ(op(), 0u);
            EXPECT_FALSE(hasTemporary(snapshotOf(dest))) << "the next run clears what a fault left";
            EXPECT_EQ(readText(dest + "/a.txt"), std::string(5000, 'a'));
            EXPECT_EQ(readText(dest + "/sub/b.txt"), std::string(7000, 'b'));
        }
    }
}

TEST_F(FaultTest, ArchiveExtractionIsWholeOrNothing) {
    // A failure at any file step takes back everything the extraction made
    // or replaced: the destination is exactly as before (files, folders and
    // contents), or exactly as after.
    const std::string source = path("src");
    makeFolder(source + "/sub/deeper");
    writeText(source + "/a.txt", std::string(5000, 'a'));
    writeText(source + "/sub/b.txt", std::string(7000, 'b'));
    writeText(source + "/sub/deeper/c.txt", "c");
    writeText(source + "/z.txt", "z");
    {
        ArchiveFile a;
        ASSERT_EQ(a.reset(source.c_str()), 0u);
        ASSERT_EQ(a.addAll(), 0u);
        ASSERT_EQ(a.save(root.c_str(), "w.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);
    }
    const std::string dest = path("dest");
    ArchiveFile archive;
    ASSERT_EQ(archive.load(root.c_str(), "w.arc", "QZ", 0), 0u);
    sweepFaults(
        dest, dest,
        [&] {
            clearFolder(dest);
            makeFolder(dest + "/sub");
            writeText(dest + "/a.txt", "old a");
            writeText(dest + "/sub/b.txt", "old b");
            writeText(dest + "/other.txt", "not in the archive");
        },
        [&] { return archive.extract(dest.c_str(), nullptr, nullptr); });
}

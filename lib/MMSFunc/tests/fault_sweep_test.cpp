#include "fault_sweep.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

HResult writeWhole(const std::string& path, const std::string& text)
{
    fsw_handle h = FSW_NO_FILE;
    HResult r = fsw_open(&h, path.c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS);
    if (hlib_failed(r)) {
        return r;
    }
    std::uint32_t written = 0;
    r = fsw_write(text.data(), &written, static_cast<std::uint32_t>(text.size()), &h);
    const HResult c = fsw_close(&h);
    return hlib_failed(r) ? r : c;
}

class FaultSweepDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!fsw_faultInjectionAvailable()) {
            GTEST_SKIP() << "built without fault injection";
        }
        op.name = "replace";
        op.root = dir.path().toStdString() + "/root";
        op.prepare = [this] { ASSERT_EQ(0u, writeWhole(target(), "old contents")); };
        op.isTemporary = [](const std::string& name) { return name.find(".tmp") != std::string::npos; };
    }
    std::string target() const { return op.root + "/file.dat"; }

    QTemporaryDir dir;
    faultsweep::Operation op;
};

// Deleting the old file before the new one is written is caught.
TEST_F(FaultSweepDriverTest, FindsTheLostFileOfAnUnsafeReplace)
{
    op.run = [this] {
        (void)fsw_deleteFile(target().c_str());
        return writeWhole(target(), "new contents");
    };
    const faultsweep::Outcome out = faultsweep::sweep(op);
    EXPECT_EQ(3u, out.steps) << out.stepLog;
    EXPECT_FALSE(out.problems.empty()) << out.report();
}

// A temporary file that stays behind is caught as well; removing it on the
// failure path makes the replacement sound.
TEST_F(FaultSweepDriverTest, TemporaryFilesAndTheSoundReplace)
{
    bool cleanUp = false;
    op.run = [this, &cleanUp] {
        const std::string temp = target() + ".tmp";
        HResult r = writeWhole(temp, "new contents");
        if (!hlib_failed(r)) {
            r = fsw_move(temp.c_str(), target().c_str());
        }
        if (hlib_failed(r) && cleanUp) {
            (void)fsw_deleteFile(temp.c_str());
        }
        return r;
    };
    faultsweep::Outcome out = faultsweep::sweep(op);
    ASSERT_FALSE(out.problems.empty());
    EXPECT_NE(std::string::npos, out.report().find("leaves file.dat.tmp")) << out.report();
    // Removing it on the failure path is not enough when every later step
    // fails too...
    cleanUp = true;
    out = faultsweep::sweep(op);
    ASSERT_EQ(2u, out.problems.size()) << out.report();
    EXPECT_NE(std::string::npos, out.problems[0].find("step 2+: leaves")) << out.report();
    // ...the next open removes it.
    op.reopen = [this] { (void)fsw_deleteFile((target() + ".tmp").c_str()); };
    out = faultsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report();
    EXPECT_EQ(3u, out.steps);
    EXPECT_EQ(6u, out.runs);
    EXPECT_EQ(6u, out.before);
}

// A failure reported as success, and a second run that cannot recover, are
// both reported.
TEST_F(FaultSweepDriverTest, SuccessWithoutChangeAndAStuckSecondRun)
{
    bool stuck = false;
    op.run = [this, &stuck] {
        if (stuck) {
            return HResult(0x80000000u);
        }
        const HResult r = writeWhole(target() + ".new", "x");
        if (hlib_failed(r)) {
            (void)fsw_deleteFile((target() + ".new").c_str());
            stuck = true;
        }
        return HResult(0);
    };
    const faultsweep::Outcome out = faultsweep::sweep(op);
    const std::string text = out.report();
    EXPECT_NE(std::string::npos, text.find("the answer is success")) << text;
    EXPECT_NE(std::string::npos, text.find("the second run fails")) << text;
}

}  // namespace

// Backup writes and restores over the real QZ6 memory under the fault sweep.

#include "../../tests/fault_sweep.h"
#include "project_config_test_support.h"

#include "mmsf_BackupFile.h"
#include "zv_os_layer.h"
#include "zorvan_BackupFunc.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

constexpr std::int32_t kKind = 1;  // the current memory: mixing, processing, effects, setup, ...
const char* const kName = "CurrentBackupFile.bup";

class BackupSweepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mem.ok);
        ASSERT_TRUE(dir.isValid());
        if (!fsw_faultInjectionAvailable()) {
            GTEST_SKIP() << "built without fault injection";
        }
        // The memory as loaded, kept aside.
        ASSERT_TRUE(mem.capture(kKind, &loaded));
        op.root = dir.path().toStdString() + "/Backup";
        op.isTemporary = [](const std::string& name) {
            return name.find(".tmp") != std::string::npos || name.find(".saving") != std::string::npos ||
                   name.find(".prev") != std::string::npos;
        };
        op.reopen = [this] { openFunc(); };
        op.finish = [this] { func.reset(); };
    }
    void TearDown() override { op.finish = nullptr; }

    void openFunc()
    {
        func = std::make_unique<ZORVAN::ZorvanBackupFunc>();
        ASSERT_EQ(0u, func->init(kKind, &mem, op.root.c_str(), kName));
    }
    // The memory as loaded, then input 1's fader at level.
    void memoryAt(std::int32_t level)
    {
        ASSERT_TRUE(mem.restore(loaded));
        std::uint32_t idx[5] = {1, 0, 0, 0, 0};
        const char* path = "InputChannel/Fader/Level";
        ASSERT_FALSE(hlib_failed(mem.getField(0)->setValueByPath(HVariant(level), nullptr, path,
                                                                 static_cast<std::uint32_t>(std::strlen(path)), idx,
                                                                 5, 1, false, 0, 0, nullptr)));
    }
    std::vector<std::string> images()
    {
        std::vector<MMS::Field*> fields;
        for (std::uint32_t i = 0; i < mem.getCount(); ++i) {
            if (mem.getFieldInfo(i)->backupKind == kKind) {
                fields.push_back(mem.getField(i));
            }
        }
        return faultsweep::fieldImages(fields);
    }
    // Two generations: ".old" at level -1000, the current file at -500; the
    // memory then at -100.
    void twoGenerations()
    {
        openFunc();
        memoryAt(-1000);
        ASSERT_EQ(0u, func->backupMMS());
        memoryAt(-500);
        ASSERT_EQ(0u, func->backupMMS());
        memoryAt(-100);
    }

    ProjectConfigTest::RealMemory mem;
    ProjectConfigTest::RealMemory::Images loaded;
    QTemporaryDir dir;
    faultsweep::Operation op;
    std::unique_ptr<ZORVAN::ZorvanBackupFunc> func;
};

TEST_F(BackupSweepTest, WriteWithRotation)
{
    op.name = "backup write";
    op.memory = [this] { return images(); };
    op.prepare = [this] { twoGenerations(); };
    op.run = [this] { return func->backupMMS(); };
    const faultsweep::Outcome out = faultsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report() << "\n" << out.stepLog;
    EXPECT_GT(out.steps, 3u);
    // A first backup, without files.
    op.name = "first backup write";
    op.prepare = [this] {
        openFunc();
        memoryAt(-100);
    };
    const faultsweep::Outcome first = faultsweep::sweep(op);
    EXPECT_TRUE(first.problems.empty()) << first.report() << "\n" << first.stepLog;
}

// A restore reads the memory and then writes one backup. The memory comes
// from the file in every run; the files are swept, and the answer tells
// whether the rewrite happened (the changed flag stays when it failed).
TEST_F(BackupSweepTest, RestoreFromTheCurrentFile)
{
    std::vector<std::string> expected;
    op.prepare = [this, &expected] {
        openFunc();
        memoryAt(-500);
        expected = images();
        twoGenerations();
    };
    int wrongMemory = 0;
    op.run = [this, &expected, &wrongMemory] {
        func->setChanged(true);
        const HResult r = func->restoreMMS();
        wrongMemory += images() == expected ? 0 : 1;
        return func->isChanged() ? HResult(0x80000000u) : r;
    };
    op.name = "restore";
    const faultsweep::Outcome out = faultsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report() << "\n" << out.stepLog;
    EXPECT_EQ(0, wrongMemory);
}

// A current file cut short: the memory comes from ".old", the damaged file
// goes aside, and both generations are written again. The two writes are two
// steps of their own, so a run that fails between them leaves one new
// generation beside the old one: still sound as long as the damaged file is
// kept and every generation present is readable.
TEST_F(BackupSweepTest, RestoreFromTheOldFile)
{
    std::vector<std::string> expected;
    op.prepare = [this, &expected] {
        openFunc();
        memoryAt(-1000);
        expected = images();
        twoGenerations();
        QFile f(QString::fromStdString(func->getCurrentPath()));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    };
    int wrongMemory = 0;
    op.run = [this, &expected, &wrongMemory] {
        func->setChanged(true);
        const HResult r = func->restoreMMS();
        wrongMemory += images() == expected ? 0 : 1;
        return func->isChanged() ? HResult(0x80000000u) : r;
    };
    op.alsoSound = [this](const faultsweep::State& s) {
        if (s.files.count(std::string(kName) + ".bad") == 0) {
            return false;
        }
        MMSFUNC::BackupFile check;
        if (hlib_failed(check.initialize(kKind, &mem, op.root.c_str()))) {
            return false;
        }
        int readable = 0;
        for (const std::string& name : {std::string(kName), std::string(kName) + ".old"}) {
            if (s.files.count(name) != 0) {
                if (hlib_failed(check.readFile(name.c_str()))) {
                    return false;
                }
                ++readable;
            }
        }
        return readable > 0;
    };
    op.name = "restore from old";
    const faultsweep::Outcome out = faultsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report() << "\n" << out.stepLog;
    EXPECT_EQ(0, wrongMemory);
}

}  // namespace

// Library item store, replace and remove on the console's channel presets
// (real QZ6 definitions) under the fault sweep.

#include "../../tests/crash_sweep.h"
#include "../../tests/fault_sweep.h"
#include "project_config_test_support.h"

#include "ZorvanProductInfo.h"
#include "mmsf_FieldData.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_LibraryList.h"
#include "mmsf_BackupFile.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_StartRecovery.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class LibrarySweepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(memory.ok);
        if (!fsw_faultInjectionAvailable()) {
            GTEST_SKIP() << "built without fault injection";
        }
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        MMSFUNC::FieldFactory::setDescriptorFolder(ProjectConfigTest::descriptorFolder().c_str());
        MMSFUNC::installSceneRulesForQZ();
        MMSFUNC::installLibraryRulesForQZ();
        op.root = dir.path().toStdString() + "/Library";
        op.isTemporary = [](const std::string& name) {
            return name.find(".tmp") != std::string::npos || name.find(".saving") != std::string::npos ||
                   name.find(".fsw-copy-") != std::string::npos;
        };
        op.memory = [this] {
            return faultsweep::fieldImages({memory.getField(0), memory.getField(1), memory.getField(2)});
        };
        op.finish = [this] { list.reset(); };
        op.reopen = [this] { openList(); };
    }
    void TearDown() override
    {
        op.finish = nullptr;
        list.reset();
        MMSFUNC::setLibraryItemImplMaker(nullptr);
        MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
    }
    // The memory as at the start (a store names the channel after the item).
    void resetMemory()
    {
        if (start.empty()) {
            start.resize(memory.getCount());
            for (std::uint32_t i = 0; i < memory.getCount(); ++i) {
                ASSERT_EQ(0u, start[i].captureWhole(memory.getField(i), nullptr));
            }
        }
        for (std::uint32_t i = 0; i < memory.getCount(); ++i) {
            MMSFUNC::FieldData copy(start[i]);
            ASSERT_FALSE(hlib_failed(copy.applyWhole(memory.getField(i), nullptr, nullptr, 0, false, false, true)));
        }
    }
    void openList()
    {
        list = std::make_unique<MMSFUNC::LibraryList>();
        ASSERT_EQ(0u, list->initialize("BankA", &memory, (op.root + "/BankA").c_str(), 1000, nullptr));
    }
    void setLevel(std::int32_t channel, std::int32_t level)
    {
        ASSERT_FALSE(hlib_failed(memory.set(0, "InputChannel/Fader/Level", {channel, 0, 0, 0}, HVariant(level))));
    }
    MMSFUNC::ListItemHandle storeOne(const char* title)
    {
        MMSFUNC::ListItemHandle stored;
        EXPECT_EQ(0u, list->storeChannelItem(&stored, nullptr, "CH", 5, title, nullptr, nullptr, nullptr, 0));
        return stored;
    }
    void expectClean(const char* name)
    {
        op.name = name;
        const faultsweep::Outcome out = faultsweep::sweep(op);
        EXPECT_TRUE(out.problems.empty()) << out.report() << "\n" << out.stepLog;
        EXPECT_GT(out.steps, 0u) << name;
    }

    QTemporaryDir dir;
    ProjectConfigTest::RealMemory memory;
    faultsweep::Operation op;
    std::unique_ptr<MMSFUNC::LibraryList> list;
    std::vector<MMSFUNC::FieldData> start;
};

TEST_F(LibrarySweepTest, StoreReplaceAndRemove)
{
    MMSFUNC::ListItemHandle old;
    op.prepare = [this, &old] {
        resetMemory();
        setLevel(5, -500);
        openList();
        old = storeOne("Old");
        setLevel(5, -100);
    };
    op.run = [this] {
        MMSFUNC::ListItemHandle stored;
        return list->storeChannelItem(&stored, nullptr, "CH", 5, "New", nullptr, nullptr, nullptr, 0);
    };
    expectClean("library store");
    op.run = [this, &old] {
        MMSFUNC::ListItemHandle stored;
        return list->storeChannelItem(&stored, &old, "CH", 5, "New", nullptr, nullptr, nullptr, 0);
    };
    expectClean("library replace");
    op.run = [this, &old] { return list->removeItem(old); };
    expectClean("library remove");
}

// A move between banks is one rename of the item's file: under every failing
// step the item is in its source bank (and the answer a failure) or in the
// target bank, never in both and never in neither.
TEST_F(LibrarySweepTest, MoveBetweenBanks)
{
    std::unique_ptr<MMSFUNC::LibraryList> target;
    MMSFUNC::ListItemHandle moved;
    op.prepare = [this, &target, &moved] {
        resetMemory();
        setLevel(5, -500);
        openList();
        moved = storeOne("Moving");
        target = std::make_unique<MMSFUNC::LibraryList>();
        ASSERT_EQ(0u, target->initialize("BankB", &memory, (op.root + "/BankB").c_str(), 1000, nullptr));
    };
    op.run = [this, &target, &moved] {
        MMSFUNC::ListItemHandle out;
        const HResult r = target->copyItemFrom(list.get(), moved, &out, true);
        // The lists follow the disk: the item is listed where its file is.
        const bool inSource = list->getItemPath(moved) == moved.getName();
        const bool inTarget = out.isValid() && target->getItemPath(out) == out.getName();
        EXPECT_EQ(hlib_failed(r), inSource) << r;
        EXPECT_NE(inSource, inTarget);
        return r;
    };
    op.finish = [this, &target] {
        list.reset();
        target.reset();
    };
    op.reopen = nullptr;
    expectClean("library move between banks");
}

// With the data folders known (as in the editor), a store carries the
// memory's backup: the item's file and "Current" change as one, so under
// every failing step the files and the memory are both as before or both as
// after.
TEST_F(LibrarySweepTest, StoreCarryingTheMemoryBackup)
{
    const std::string top = dir.path().toStdString() + "/root";
    const std::string data = top + "/Data";
    MMSFUNC::ProjectFolders::setUserDataPath(data.c_str());
    struct Forget {
        ~Forget() { MMSFUNC::ProjectFolders::setUserDataPath(nullptr); }
    } forget;
    MMSFUNC::ListItemHandle old;
    op.root = top;
    op.prepare = [this, &old, data] {
        resetMemory();
        setLevel(5, -500);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(data + "/Current")));
        list = std::make_unique<MMSFUNC::LibraryList>();
        ASSERT_EQ(0u, list->initialize("BankA", &memory, (op.root + "/Library/BankA").c_str(), 1000, nullptr));
        old = storeOne("Old");
        setLevel(5, -100);
    };
    op.run = [this, &old] {
        MMSFUNC::ListItemHandle stored;
        return list->storeChannelItem(&stored, &old, "CH", 5, "New", nullptr, nullptr, nullptr, 0);
    };
    op.reopen = [this] {
        (void)MMSFUNC::ProjectFile::recoverAtStart(std::string());
        list = std::make_unique<MMSFUNC::LibraryList>();
        ASSERT_EQ(0u, list->initialize("BankA", &memory, (op.root + "/Library/BankA").c_str(), 1000, nullptr));
    };
    op.isTemporary = [](const std::string& name) {
        return name.find(".tmp") != std::string::npos || name.find(".saving") != std::string::npos ||
               name.find(".staged") != std::string::npos || name.find(".journal") != std::string::npos ||
               name.find(".part") != std::string::npos || name.find(".swap") != std::string::npos;
    };
    // Writes are left out to keep the sweep short: the item and the backup
    // are written in many pieces into staged files, whose failing write takes
    // the path of a failing create.
    op.kinds = FSW_STEP_ALL & ~FSW_STEP_WRITE;
    expectClean("library store carrying the memory");
    // The memory's backup in "Current" is the memory after the store.
    op.prepare();
    ASSERT_EQ(0u, op.run());
    MMSFUNC::BackupFile current;
    ASSERT_EQ(0u, current.initialize(1, &memory, (data + "/Current").c_str()));
    ASSERT_EQ(0u, current.checkFile(MMSFUNC::ProjectFolders::kBackupFileName));
}

// A store carrying the memory over a live item (the editor's library store,
// as the crash driver's "library-store"), killed just before each of its
// file steps; then the editor's start: its one recovery, then the list
// opening again. The bank and the memory's backup (what the start restores
// the memory from) are all old or all new, and nothing of the store is left
// (no kept item, record, lock, part or staging folder). The start of old
// swept the bank before the store's own recovery ran, which deleted the
// kept item: the new item stood with the old memory, the old item gone.
TEST_F(LibrarySweepTest, AStoreKilledAtEveryStepIsAllOldOrAllNewAfterTheStart)
{
    const std::string data = dir.path().toStdString() + "/Data";
    MMSFUNC::ProjectFolders::setUserDataPath(data.c_str());
    struct Forget {
        ~Forget() { MMSFUNC::ProjectFolders::setUserDataPath(nullptr); }
    } forget;
    const std::string bank = data + "/Library/BankA";
    MMSFUNC::ListItemHandle old;
    crashsweep::Operation crash;
    crash.roots = {data};
    crash.prefix = data;
    crash.prepare = [this, &old, data, bank] {
        list.reset();
        QDir(QString::fromStdString(data)).removeRecursively();
        resetMemory();
        setLevel(5, -500);
        for (const char* sub : {"/Current", "/SceneList/BankA", "/SceneList/BankB", "/Library/BankB"}) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(data + sub)));
        }
        list = std::make_unique<MMSFUNC::LibraryList>();
        ASSERT_EQ(0u, list->initialize("BankA", &memory, bank.c_str(), 1000, nullptr));
        old = storeOne("Old");
        setLevel(5, -100);
    };
    crash.run = [this, &old] {
        MMSFUNC::ListItemHandle stored;
        return list->storeChannelItem(&stored, &old, "CH", 5, "New", nullptr, nullptr, nullptr, 0);
    };
    crash.restart = [this, data, bank] {
        list.reset();
        MMSFUNC::StartFolders start;
        start.dataRoot = data;
        for (const char* sub : {"/SceneList/BankA", "/SceneList/BankB", "/Library/BankA", "/Library/BankB"}) {
            start.editorFolders.push_back(data + sub);
        }
        (void)MMSFUNC::recoverAtStart(start);
        list = std::make_unique<MMSFUNC::LibraryList>();
        ASSERT_EQ(0u, list->initialize("BankA", &memory, bank.c_str(), 1000, nullptr));
    };
    const crashsweep::Outcome out = crashsweep::sweep(crash);
    EXPECT_TRUE(out.problems.empty()) << out.report();
    EXPECT_GT(out.steps, 10u);
    EXPECT_GT(out.before, 0u);
    EXPECT_GT(out.after, 0u);
}

TEST_F(LibrarySweepTest, AProtectedItemDoesNotLeaveItsBank)
{
    openList();
    const MMSFUNC::ListItemHandle item = storeOne("Kept");
    MMSFUNC::LibraryList target;
    ASSERT_EQ(0u, target.initialize("BankB", &memory, (op.root + "/BankB").c_str(), 1000, nullptr));
    const std::string file = op.root + "/BankA/" + item.getName();
    ASSERT_EQ(0u, fsw_setAttributes(FSW_ATTR_READONLY, file.c_str()));
    MMSFUNC::ListItemHandle out;
    EXPECT_EQ(0x80000000u, target.copyItemFrom(list.get(), item, &out, true));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(file)));
    EXPECT_EQ(1u, list->getCount());
    EXPECT_EQ(0u, target.getCount());
    EXPECT_TRUE(QDir(QString::fromStdString(op.root + "/BankB")).entryList(QDir::Files).isEmpty());
    (void)fsw_setAttributes(0, file.c_str());
}

}  // namespace

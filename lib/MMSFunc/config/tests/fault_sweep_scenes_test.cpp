// Every file-changing scene-list operation under the fault sweep: each failing
// file step leaves the scene folders, the undo files and the memory exactly as
// before (with a failure answer) or exactly as after a success.

#include "../../tests/fault_sweep.h"
#include "scenes_test_support.h"

#include "mmsf_SceneList.h"

#include <QTemporaryDir>

namespace {

using scenetest::SceneMemory;

class SceneSweepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!fsw_faultInjectionAvailable()) {
            GTEST_SKIP() << "built without fault injection";
        }
        op.root = dir.path().toStdString() + "/SceneList";
        op.memory = [this] {
            std::vector<MMS::Field*> fields;
            for (std::uint32_t row : SceneMemory::kRows) {
                fields.push_back(mem->field(row));
            }
            return faultsweep::fieldImages(fields);
        };
        op.isTemporary = [](const std::string& name) {
            return name.rfind("temp.", 0) == 0 || name.find(".saving") != std::string::npos ||
                   name.find(".fsw-copy-") != std::string::npos;
        };
        op.finish = [this] {
            a.reset();
            b.reset();
        };
        op.reopen = [this] {
            a.reset();
            b.reset();
            openBanks();
        };
    }
    void TearDown() override { op.finish = nullptr; }

    // Fresh memory and both banks, opened on the folders as they are.
    void openBanks()
    {
        a = std::make_unique<MMSFUNC::SceneList>();
        b = std::make_unique<MMSFUNC::SceneList>();
        ASSERT_EQ(0u, a->initialize("BankA", mem.get(), 0, nullptr, (op.root + "/BankA").c_str(), 100, nullptr));
        ASSERT_EQ(0u, b->initialize("BankB", mem.get(), 0, nullptr, (op.root + "/BankB").c_str(), 100, nullptr));
    }
    void fresh()
    {
        mem = std::make_unique<SceneMemory>();
        ASSERT_EQ(0u, mem->loadResult);
        openBanks();
    }
    void fader(std::uint32_t ch, std::int32_t v)
    {
        ASSERT_EQ(0u, mem->set(0, "InputChannel/Fader/Level", HVariant(v), {ch, 0, 0}));
    }
    void store(MMSFUNC::SceneList& list, const char* name, const char* title, std::int32_t level)
    {
        fader(1, level);
        ASSERT_EQ(0u, list.store(name, title, "", "", 0, 0, 0, 0));
    }
    MMSFUNC::ListItemHandle find(MMSFUNC::SceneList& list, const char* name)
    {
        MMSFUNC::ListItemHandle handle;
        (void)list.findItem(&handle, name);
        return handle;
    }
    void expectClean(const char* name)
    {
        op.name = name;
        const faultsweep::Outcome out = faultsweep::sweep(op);
        EXPECT_TRUE(out.problems.empty()) << out.report() << "\n" << out.stepLog;
        if (std::string(name).find("recall") == std::string::npos) {
            EXPECT_GT(out.steps, 0u) << name;
        }
    }

    QTemporaryDir dir;
    faultsweep::Operation op;
    std::unique_ptr<SceneMemory> mem;
    std::unique_ptr<MMSFUNC::SceneList> a;
    std::unique_ptr<MMSFUNC::SceneList> b;
};

TEST_F(SceneSweepTest, StoreNewAndReplacing)
{
    op.prepare = [this] {
        fresh();
        store(*a, "A01", "Old", -500);
        fader(1, -100);
    };
    op.run = [this] { return a->store("A02", "New", "c", "o", 0, 0, 0, 0); };
    expectClean("store new");
    op.run = [this] { return a->store("A01", "New", "c", "o", 0, 0, 0, 0); };
    expectClean("store replacing");
}

TEST_F(SceneSweepTest, RemoveAndCopy)
{
    op.prepare = [this] {
        fresh();
        store(*a, "A01", "Source", -500);
        store(*b, "B05", "Target", -700);
    };
    op.run = [this] { return a->remove(find(*a, "A01")); };
    expectClean("remove");
    op.run = [this] { return b->copyFrom(a.get(), "A01", "B05", false); };
    expectClean("copy replacing");
    op.run = [this] { return b->copyFrom(a.get(), "A01", "B06", false); };
    expectClean("copy new");
    op.run = [this] { return b->copyFrom(a.get(), "A01", "B06", true); };
    expectClean("move");
}

TEST_F(SceneSweepTest, UndoOfStoreRemoveAndCopy)
{
    op.prepare = [this] {
        fresh();
        store(*a, "A01", "Old", -500);
        store(*a, "A01", "New", -100);
    };
    op.run = [this] { return a->undoStore(false, 0); };
    expectClean("undo store");
    op.prepare = [this] {
        fresh();
        store(*a, "A01", "Gone", -500);
        ASSERT_EQ(0u, a->remove(find(*a, "A01")));
    };
    op.run = [this] { return a->undoRemove(false, 0); };
    expectClean("undo remove");
    op.prepare = [this] {
        fresh();
        store(*a, "A01", "Source", -500);
        store(*b, "B05", "Target", -700);
        ASSERT_EQ(0u, b->copyFrom(a.get(), "A01", "B05", false));
    };
    op.run = [this] { return b->undoCopy(false, 0); };
    expectClean("undo copy");
}

TEST_F(SceneSweepTest, RecallAndUndoRecall)
{
    op.prepare = [this] {
        fresh();
        store(*a, "A01", "Scene", -500);
        fader(1, -100);
    };
    op.run = [this] { return a->recall(find(*a, "A01"), 0, 0, 0); };
    expectClean("recall");
    op.prepare = [this] {
        fresh();
        store(*a, "A01", "Scene", -500);
        fader(1, -100);
        ASSERT_EQ(0u, a->recall(find(*a, "A01"), 0, 0, 0));
    };
    op.run = [this] { return a->undoRecall(false, 0); };
    expectClean("undo recall");
}

// Undoing a recall brings back every field the recall wrote, the live scene
// information included; undoing again returns to the recalled state.
TEST_F(SceneSweepTest, UndoRecallRestoresTheSceneInformation)
{
    fresh();
    store(*a, "A01", "Recalled", -500);
    fader(1, -100);
    HVariant live;
    ASSERT_FALSE(hlib_failed(live.setString("Live", 64)));
    ASSERT_EQ(0u, mem->set(12, "Info/Title", live, {0, 0}));
    const std::vector<std::string> beforeRecall = op.memory();
    ASSERT_EQ(0u, a->recall(find(*a, "A01"), 0, 0, 0));
    const std::vector<std::string> recalled = op.memory();
    ASSERT_NE(beforeRecall[6], recalled[6]);  // the scene information changed
    ASSERT_EQ(0u, a->undoRecall(false, 0));
    EXPECT_EQ(beforeRecall, op.memory());
    EXPECT_EQ("Live", mem->text(12, "Info/Title", {0, 0}));
    ASSERT_EQ(0u, a->undoRecall(false, 0));
    EXPECT_EQ(recalled, op.memory());
}

}  // namespace

namespace {

// A process that died after a scene moved to its undo file, but before the
// slots naming the new file were backed up, starts with the old slots: the
// scene comes back under the name its slot still gives instead of being
// dropped with the undo files.
TEST_F(SceneSweepTest, UndoFileOfAnUnfinishedOperationReturnsAtStart)
{
    fresh();
    store(*a, "A01", "Kept", -500);
    const std::string name = find(*a, "A01").getName();
    const std::string path = op.root + "/BankA/" + name;
    const faultsweep::Tree before = faultsweep::readTree(op.root);
    const std::string slotsBefore = op.memory()[4];
    // The replacing store moved the old file away; the slots in memory are
    // lost with the process.
    store(*a, "A01", "Lost", -100);
    ASSERT_FALSE(QFile::exists(QString::fromStdString(path)));
    a.reset();
    const faultsweep::Tree afterStore = faultsweep::readTree(op.root);
    // The new scene's file stays unnamed: it is the one a start removes.
    mem = std::make_unique<SceneMemory>();
    ASSERT_EQ(0u, mem->loadResult);
    ASSERT_EQ(0u, mem->set(10, "Bank/Info/FileName", HVariant(name.c_str(), 64), {0, 1, 0}));
    ASSERT_EQ(slotsBefore, op.memory()[4]);
    openBanks();
    EXPECT_EQ(before, faultsweep::readTree(op.root));
    EXPECT_NE(afterStore, before);
    EXPECT_TRUE(find(*a, "A01").isValid());
}

}  // namespace

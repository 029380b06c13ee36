/*
 * Checks a scene list that guards its work with a recursive mutex owned by the caller. A recorder
 * serves as observer and samples the mutex inside the callback, which shows that a recall notifies
 * after letting go of the lock. The other tests follow the lock through an edit, from opening to
 * end, and through a list given no lock at all. The fixture supplies a loaded memory, a temporary
 * folder and the mutex.
 */
#include "scenes_test_support.h"

#include "mmsf_Exclusive.h"
#include "mmsf_RecursiveMutex.h"

#include <vector>

namespace {

// Records scene notifications and whether the list's lock was held by the
// notifying thread.
class SceneRecorder : public MMSFUNC::ILibraryListObserver {
public:
    explicit SceneRecorder(MMSFUNC::RecursiveMutex& lock) : m_lock(lock) {}
    HResult onSceneAction(MMSFUNC::ISceneList* list, const MMSFUNC::ListItemHandle&, int action, int) override
    {
        lists.push_back(list);
        actions.push_back(action);
        held.push_back(m_lock.isHeldByCaller());
        return 0;
    }
    HResult onLibraryAction(MMSFUNC::ILibraryList*, const MMSFUNC::ListItemHandle&, int, int) override { return 0; }
    HResult onFileAction(MMSFUNC::IFileList*, const MMSFUNC::ListItemHandle&, int, int) override { return 0; }

    std::vector<MMSFUNC::ISceneList*> lists;
    std::vector<int> actions;
    std::vector<bool> held;

private:
    MMSFUNC::RecursiveMutex& m_lock;
};

class ExclusiveSceneListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, mem.loadResult);
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/SceneList/BankA";
    }
    scenetest::SceneMemory mem;
    QTemporaryDir dir;
    std::string folder;
    MMSFUNC::RecursiveMutex lock{"SceneList"};
};

TEST_F(ExclusiveSceneListTest, RecallTellsTheObserverOutsideTheLock)
{
    SceneRecorder recorder(lock);
    MMSFUNC::ExclusiveSceneList list;
    ASSERT_EQ(0u, list.initialize("BankA", &lock, &mem, 0, nullptr, folder.c_str(), 100, &recorder));
    // A list can be set up once; a second call with the same arguments is refused and the first
    // set-up stays in use.
    EXPECT_EQ(0x80000002u, list.initialize("BankA", &lock, &mem, 0, nullptr, folder.c_str(), 100, &recorder));
    ASSERT_EQ(0u, list.store("A01", "First", "", "", 0, 0, 0, 0));
    MMSFUNC::ListItemHandle handle;
    (void)list.findItem(&handle, "A01");
    ASSERT_TRUE(handle.isValid());
    // The observer must be handed the outer list, because a call back through any other list
    // object would go past the lock.
    for (MMSFUNC::ISceneList* reported : recorder.lists) {
        EXPECT_EQ(reported, &list);
    }

    // Storing may already have notified, so the records are emptied to leave just what the recall
    // sends.
    recorder.actions.clear();
    recorder.held.clear();
    ASSERT_EQ(0u, list.recall(handle, 5, 0, 0));
    // One recall sends action 1 and then action 2, so two lock samples are expected as well.
    ASSERT_EQ(recorder.actions, (std::vector<int>{1, 2}));
    EXPECT_EQ(recorder.held, (std::vector<bool>{false, false}));
    EXPECT_FALSE(lock.isHeldByCaller());

    recorder.actions.clear();
    EXPECT_EQ(0x8000000au, list.recall(MMSFUNC::ListItemHandle(9, "none.qzs"), 0, 0, 0));
    EXPECT_TRUE(recorder.actions.empty());
}

TEST_F(ExclusiveSceneListTest, EditKeepsTheLockUntilItEnds)
{
    MMSFUNC::ExclusiveSceneList list;
    ASSERT_EQ(0u, list.initialize("BankA", &lock, &mem, 0, nullptr, folder.c_str(), 100, nullptr));
    ASSERT_EQ(0u, list.store("A02", "Second", "", "", 0, 0, 0, 0));
    MMSFUNC::ListItemHandle handle;
    (void)list.findItem(&handle, "A02");
    ASSERT_TRUE(handle.isValid());
    ASSERT_EQ(0u, list.beginEdit(handle));
    EXPECT_TRUE(lock.isHeldByCaller());
    // This call runs while the same thread holds the lock from beginEdit, which is why the mutex
    // has to be recursive.
    EXPECT_EQ(0u, list.setValueText(handle, "Info/Title", nullptr, 0, "Edited", 0));
    EXPECT_EQ(0u, list.endEdit(handle));
    EXPECT_FALSE(lock.isHeldByCaller());
    // A failed opening never leaves the lock held.
    EXPECT_TRUE(hlib_failed(list.beginEdit(MMSFUNC::ListItemHandle(9, "none.qzs"))));
    EXPECT_FALSE(lock.isHeldByCaller());
}

TEST_F(ExclusiveSceneListTest, WithoutLockEverythingIsRefused)
{
    MMSFUNC::ExclusiveSceneList list;
    // The base list's set-up runs wrapped operations, which refuse without a
    // lock, so a lock-less wrapper never becomes usable.
    EXPECT_TRUE(hlib_failed(list.initialize("BankA", nullptr, &mem, 0, nullptr, folder.c_str(), 100, nullptr)));
    EXPECT_EQ(0x80000002u, list.store("A01", "First", "", "", 0, 0, 0, 0));
    EXPECT_EQ(0x80000002u, list.recall(MMSFUNC::ListItemHandle(0, "x.qzs"), 0, 0, 0));
    EXPECT_EQ(0x80000002u, list.beginEdit(MMSFUNC::ListItemHandle(0, "x.qzs")));
    EXPECT_EQ(0u, list.getSlotCount());
    EXPECT_FALSE(list.isValid(MMSFUNC::ListItemHandle(0, "x.qzs")));
    // The path and the handle below start with real contents, so the checks show that the refused
    // queries overwrite their outputs instead of leaving stale values.
    std::string path = "unchanged";
    list.getPath(path);
    EXPECT_EQ(path, "");
    MMSFUNC::ListItemHandle handle(3, "y.qzs");
    (void)list.getCurrentHandle(&handle);
    EXPECT_FALSE(handle.isValid());
}

}  // namespace

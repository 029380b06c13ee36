/*
 * Drives MMS::Field through its public calls, mostly on a root with a single parameter, and checks
 * both the answer codes and what is left behind afterwards. Structural steps such as defineRoot,
 * adoptRoot and attachRoot are done on a stopped field, values are written and read on a running
 * one. A write that changes a value marks the other registered tasks and raises a notice, and the
 * tests watch both effects separately. Later tests replace the field's lock, first to see refused
 * levels passed on without side effects, then to let readers and a writer run on several threads.
 */
#include "mms_Base.h"
#include "mms_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <shared_mutex>
#include <thread>

namespace {

using MmsTest::u32;

// One parameter directly under the root, so the ids {0} with depth 1 reach it, and the same array
// doubles as the index list. The default 1 differs from the values the tests write first, so those
// writes count as changes.
const char* const kSmallXml =
    "<function name=\"Mixing\"><collections>"
    "<parameter name=\"Level\" type=\"uint8_t\"><default>1</default></parameter>"
    "</collections></function>";

// Walks one field through its states: running at birth, structure changes only after stop, and
// start and stop that may be repeated.
TEST(MmsField, FreshFieldIsRunningWithoutRoots)
{
    MMS::Field field(nullptr, nullptr);
    std::uint8_t state = 0;
    ASSERT_EQ(0u, field.getState(&state));
    EXPECT_EQ(MMS::FIELD_RUNNING, state);
    HVariant v;
    const std::uint32_t ids[1] = {0};
    // Reading with no root present fails with the same code that an unknown root name gets in the
    // tests below.
    EXPECT_EQ(0x80000006u, field.getValue(&v, nullptr, nullptr, ids, ids, 1, false, 0));
    // A running field refuses a new root; the same call succeeds once the field is stopped.
    EXPECT_EQ(0x80000004u, field.defineRoot("R", "Top", 0, 0, 0));
    EXPECT_EQ(0u, field.stop());
    EXPECT_EQ(0u, field.stop());
    EXPECT_EQ(0u, field.defineRoot("R", "Top", 0, 0, 0));
    // The name is already taken by the root defined just before.
    EXPECT_EQ(0x80000009u, field.defineRoot("R", "Top", 0, 0, 0));
    // 24 letters, which with the terminating zero need 25 characters, one more than the 24 of the
    // name buffer used below.
    EXPECT_EQ(0x80000002u, field.defineRoot("abcdefghijklmnopqrstuvwx", "Top", 0, 0, 0));
    std::uint32_t count = 0;
    ASSERT_EQ(0u, field.getRootCount(&count));
    // The refused definitions must not have left a root behind.
    EXPECT_EQ(1u, count);
    char name[24];
    // Roots are counted from 0, so with a single root index 1 is already past the end.
    EXPECT_EQ(0x80000006u, field.getRootName(name, 1));
    EXPECT_EQ(0u, field.start(true));
    EXPECT_EQ(0u, field.start(true));
}

// Follows registration, notices and flags of two tasks, 11 as the writer and 12 as the listener.
TEST(MmsField, TasksAndNotices)
{
    MmsTest::RecordingTrigger trigger;
    HResult r = 1;
    auto field = MmsTest::makeField(kSmallXml, &trigger, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    // 0 cannot be a task's key; the tests pass it as origin for writes that come from no task.
    EXPECT_EQ(0x80000002u, field->addTask(0, 0, 1, false));
    // With the last argument true, registering raises a notice for the new task at once.
    ASSERT_EQ(0u, field->addTask(0, 11, 1, true));
    ASSERT_FALSE(trigger.raises.empty());
    EXPECT_EQ(std::vector<std::uint32_t>{11}, trigger.raises.back().keys);
    EXPECT_EQ(0x80000009u, field->addTask(0, 11, 1, false));
    ASSERT_EQ(0u, field->addTask(0, 12, 1, false));
    // Removing a key that was never registered counts as success.
    EXPECT_EQ(0u, field->removeTask(99));

    const std::uint32_t ids[1] = {0};
    // Drops the notices from registration, so the counts below belong to the writes alone.
    trigger.raises.clear();
    ASSERT_EQ(0x100u, field->setValue(u32(5), nullptr, ids, ids, 1, 1, false, 0, 11, nullptr));
    ASSERT_EQ(1u, trigger.raises.size());
    EXPECT_EQ(11u, trigger.raises[0].originKey);
    EXPECT_FALSE(trigger.raises[0].includeOrigin);
    // The origin is still in the key list; that it need not be woken is told only by includeOrigin
    // being false. A trigger has to look at both.
    EXPECT_EQ((std::vector<std::uint32_t>{11, 12}), trigger.raises[0].keys);
    EXPECT_EQ(0u, field->setValue(u32(5), nullptr, ids, ids, 1, 1, false, 0, 11, nullptr));
    EXPECT_EQ(1u, trigger.raises.size());  // nothing changed: no raise

    // A task registered before a root is added receives that root's changes.
    ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "F", 2, "Later", 6, kSmallXml, 1000, MMS::LOAD_START));
    bool dirty = false;
    ASSERT_EQ(0x100u, field->setValue(u32(7), "Later", ids, ids, 1, 1, false, 0, 11, nullptr));
    // Task 12 was registered before "Later" was loaded and has to be marked there too.
    ASSERT_EQ(0u, field->testDirty(&dirty, "Later", ids, ids, 1, false, 12));
    EXPECT_TRUE(dirty);
}

// An import that holds its notice changes and marks as any other but wakes
// no task; raiseNotice wakes them later, once, with the origin given, and
// answers for a root that is not there as every root operation does.
TEST(MmsField, AnImportsHeldNoticeIsRaisedWhenAsked)
{
    MmsTest::RecordingTrigger trigger;
    HResult r = 1;
    // A second field provides the image, so the import brings a 9 into a field that still holds
    // the default 1.
    auto source = MmsTest::makeField(kSmallXml, nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    auto field = MmsTest::makeField(kSmallXml, &trigger, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    ASSERT_EQ(0u, field->addTask(0, 11, 1, false));
    ASSERT_EQ(0u, field->addTask(0, 12, 1, false));
    const std::uint32_t ids[1] = {0};
    ASSERT_EQ(0x100u, source->setValue(u32(9), nullptr, ids, ids, 1, 1, false, 0, 0, nullptr));
    const std::vector<std::uint8_t> image = MmsTest::exportWholeRoot(*source);
    ASSERT_FALSE(image.empty());

    // From here on a raise can come only from the import or from raiseNotice.
    trigger.raises.clear();
    ASSERT_FALSE(hlib_failed(field->importImage(image.data(), static_cast<std::uint32_t>(image.size()), nullptr, 0,
                                                nullptr, nullptr, nullptr, 0, 3, false, MMS::IMPORT_NO_NOTICE, 11)));
    EXPECT_TRUE(trigger.raises.empty());
    HVariant v;
    ASSERT_EQ(0u, field->getValue(&v, nullptr, nullptr, ids, ids, 1, false, 0));
    EXPECT_EQ(9u, static_cast<std::uint32_t>(v.toInt()));
    bool dirty = false;
    // Holding the notice back must not hold back the marks: task 12 would otherwise find nothing
    // when it is woken later.
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, ids, 1, false, 12));
    EXPECT_TRUE(dirty);

    ASSERT_EQ(0u, field->raiseNotice("Mixing", false, 11));
    ASSERT_EQ(1u, trigger.raises.size());
    EXPECT_FALSE(trigger.raises[0].includeOrigin);
    EXPECT_EQ(11u, trigger.raises[0].originKey);
    EXPECT_EQ((std::vector<std::uint32_t>{11, 12}), trigger.raises[0].keys);
    EXPECT_EQ(0x80000006u, field->raiseNotice("Nope", false, 11));
    // The call for the unknown root must not have woken anyone.
    EXPECT_EQ(1u, trigger.raises.size());
}

// Deleting a root sets a stopped field running again, but only if the name matched a root.
TEST(MmsField, DeleteRootKeepsStoppedStateWhenNothingMatched)
{
    MmsTest::RecordingTrigger trigger;
    HResult r = 1;
    auto field = MmsTest::makeField(kSmallXml, &trigger, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    ASSERT_EQ(0u, field->stop());
    EXPECT_EQ(0x80000006u, field->deleteRoot("Nope"));
    std::uint8_t state = 0;
    ASSERT_EQ(0u, field->getState(&state));
    EXPECT_EQ(MMS::FIELD_STOPPED, state);
    trigger.raises.clear();
    EXPECT_EQ(0u, field->deleteRoot("Mixing"));
    // One notice for the deletion, although no value was written.
    EXPECT_EQ(1u, trigger.raises.size());
    ASSERT_EQ(0u, field->getState(&state));
    EXPECT_EQ(MMS::FIELD_RUNNING, state);
    // Starts at a value other than 0, so the expected 0 must have been stored by the call.
    std::uint32_t count = 9;
    ASSERT_EQ(0u, field->getRootCount(&count));
    EXPECT_EQ(0u, count);
}

// Copies values between two roots of one field and then into another field. At the end it fixes
// the answers of the two unsupported calls, which still depend on the field's state and on the
// root's name.
TEST(MmsField, CopyRootsAndUnsupported)
{
    HResult r = 1;
    auto field = MmsTest::makeField(kSmallXml, nullptr, nullptr, "A", &r);
    ASSERT_EQ(0u, r);
    ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "F", 2, "B", 2, kSmallXml, 1000, MMS::LOAD_START));
    // Source and destination must differ.
    EXPECT_EQ(0x80000002u, field->copyRoot("A", "A", 0, 0));
    const std::uint32_t ids[1] = {0};
    // 42 is not the default, so finding it in B and T proves that the copy took place.
    ASSERT_EQ(0x100u, field->setValue(u32(42), "A", ids, ids, 1, 1, false, 0, 0, nullptr));
    ASSERT_EQ(0u, field->copyRoot("A", "B", 1, 0));
    HVariant v;
    ASSERT_EQ(0u, field->getValue(&v, nullptr, "B", ids, ids, 1, false, 0));
    EXPECT_EQ(42, v.toInt());
    auto target = MmsTest::makeField(kSmallXml, nullptr, nullptr, "T", &r);
    ASSERT_EQ(0u, field->copyRootToField("A", target.get(), "T", 0, 0));
    ASSERT_EQ(0u, target->getValue(&v, nullptr, "T", ids, ids, 1, false, 0));
    EXPECT_EQ(42, v.toInt());
    EXPECT_EQ(0x80000004u, field->unsupportedA("A", nullptr, 0));
    ASSERT_EQ(0u, field->stop());
    // The field's state is looked at first: the same call that was answered 0x80000004 while
    // running now reports the stopped field.
    EXPECT_EQ(0x8000000au, field->unsupportedA("A", nullptr, 0));
    EXPECT_EQ(0x80000006u, field->unsupportedB("Z", nullptr, 0));
}

// Two ways to build a root from another field's memory info. `source` is declared first and so
// destroyed last, which keeps it alive longer than the two fields built from its info.
TEST(MmsField, AdoptedRootSharesTheTree)
{
    HResult r = 1;
    auto source = MmsTest::makeField(kSmallXml, nullptr, nullptr, "Src", &r);
    ASSERT_EQ(0u, r);
    const std::uint32_t ids[1] = {0};
    // Written before the info is taken, so the adopted and the attached root must both show 9 and
    // not the default 1.
    ASSERT_EQ(0x100u, source->setValue(u32(9), nullptr, ids, ids, 1, 1, false, 0, 0, nullptr));
    MMS::RootMemoryInfo info;
    ASSERT_EQ(0u, source->getMemoryInfo(&info, nullptr));
    MMS::Field copy(nullptr, nullptr);
    ASSERT_EQ(0u, copy.stop());
    ASSERT_EQ(0u, copy.adoptRoot("Copy", &info, 0));
    ASSERT_EQ(0u, copy.start(false));
    HVariant v;
    ASSERT_EQ(0u, copy.getValue(&v, nullptr, nullptr, ids, ids, 1, false, 0));
    EXPECT_EQ(9, v.toInt());
    // Writes to the adopted root to find out whether its data is separate from the source's.
    ASSERT_EQ(0x100u, copy.setValue(u32(3), nullptr, ids, ids, 1, 1, false, 0, 0, nullptr));
    ASSERT_EQ(0u, source->getValue(&v, nullptr, nullptr, ids, ids, 1, false, 0));
    EXPECT_EQ(9, v.toInt());  // own data image
    MMS::Field attached(nullptr, nullptr);
    ASSERT_EQ(0u, attached.stop());
    ASSERT_EQ(0u, attached.attachRoot("Att", &info));
    ASSERT_EQ(0u, attached.start(false));
    ASSERT_EQ(0u, attached.getValue(&v, nullptr, nullptr, ids, ids, 1, false, 0));
    EXPECT_EQ(9, v.toInt());
}

// A field lock whose levels can be made to refuse; it counts what is held.
class RefusingMutex : public MMS::IMutex {
public:
    HResult lockShared() override { return take(MMS::LOCK_SHARED, &shared); }
    // The comma operator lowers the count first and then answers 0. Unlocking ignores `refuse`, so
    // a level taken earlier can be given back even while new requests are refused.
    HResult unlockShared() override { return --shared, 0; }
    HResult reservedShared() override { return 0; }
    HResult lockExclusive() override { return take(MMS::LOCK_EXCLUSIVE, &exclusive); }
    HResult unlockExclusive() override { return --exclusive, 0; }
    HResult reservedExclusive() override { return 0; }
    HResult lockControl() override { return take(MMS::LOCK_CONTROL, &control); }
    HResult unlockControl() override { return --control, 0; }
    HResult reservedControl() override { return 0; }
    // A bit mask of LOCK_ values, so several levels can be refused together.
    std::uint32_t refuse = 0;  // levels that answer a failure
    int shared = 0;
    int exclusive = 0;
    int control = 0;

private:
    HResult take(std::uint32_t level, int* count)
    {
        // Refusal comes before counting, so the counts show only levels really granted, and an
        // unlock without a granted lock would make a count negative.
        if ((refuse & level) != 0) {
            return 0x80000000u;
        }
        ++*count;
        return 0;
    }
};

// An operation whose lock level cannot be taken fails with the lock's answer,
// touches nothing, and releases the levels it had already taken.
TEST(MmsField, RefusedLockFailsTheOperation)
{
    // Declared before the field and so destroyed after it, because the field keeps using the lock.
    // Nothing is refused yet while the field is built.
    RefusingMutex lock;
    HResult r = 1;
    auto field = MmsTest::makeField(kSmallXml, nullptr, &lock, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::uint32_t ids[1] = {0};
    struct Row {
        const char* name;
        std::uint32_t refuse;
    };
    // Each level is refused alone and then all together, to tell apart which operation depends on
    // which level.
    const Row rows[] = {
        {"control", MMS::LOCK_CONTROL},
        {"exclusive", MMS::LOCK_EXCLUSIVE},
        {"shared", MMS::LOCK_SHARED},
        {"all", MMS::LOCK_CONTROL | MMS::LOCK_EXCLUSIVE | MMS::LOCK_SHARED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lock.refuse = row.refuse;
        const bool writeRefused = (row.refuse & MMS::LOCK_EXCLUSIVE) != 0;
        const bool readRefused = (row.refuse & MMS::LOCK_SHARED) != 0;
        // Stopping needs control and exclusive, so refusing either one is enough to make it fail.
        const bool structureRefused = (row.refuse & (MMS::LOCK_CONTROL | MMS::LOCK_EXCLUSIVE)) != 0;
        // Value write (X).
        EXPECT_EQ(writeRefused ? 0x80000000u : 0x100u,
                  field->setValue(u32(40), nullptr, ids, ids, 1, 1, false, 0, 0, nullptr));
        // Value read (S).
        HVariant read;
        EXPECT_EQ(readRefused ? 0x80000000u : 0u, field->getValue(&read, nullptr, nullptr, ids, ids, 1, false, 0));
        // Structure change (C+X): stop leaves the field running when refused.
        EXPECT_EQ(structureRefused ? 0x80000000u : 0u, field->stop());
        std::uint8_t state = 0;
        // Has to succeed even in the row that refuses all levels, since the state is how the test
        // sees whether stop took effect.
        ASSERT_EQ(0u, field->getState(&state));
        EXPECT_EQ(structureRefused ? MMS::FIELD_RUNNING : MMS::FIELD_STOPPED, state);
        // Lifts the refusal so that the field can be restarted and its value checked. Start also
        // answers 0 on a field that was never stopped.
        lock.refuse = 0;
        ASSERT_EQ(0u, field->start(false));
        // All counts must be back at 0. If an operation got one level and was refused the next,
        // the level it held would remain counted here.
        EXPECT_EQ(0, lock.shared);
        EXPECT_EQ(0, lock.exclusive);
        EXPECT_EQ(0, lock.control);
        // A refused write stored nothing.
        HVariant v;
        ASSERT_EQ(0u, field->getValue(&v, nullptr, nullptr, ids, ids, 1, false, 0));
        // 1 is the value the row started with, 40 the one it tried to write.
        EXPECT_EQ(writeRefused ? 1 : 40, v.toInt());
        // Restores 1 for the next row. The answer is 0 if the value is already 1 and 0x100 if it
        // was 40, so only a failure is ruled out.
        ASSERT_FALSE(hlib_failed(field->setValue(u32(1), nullptr, ids, ids, 1, 1, false, 0, 0, nullptr)));
    }
}

// The field lock as the editor's is: shared readers together, writers
// alone; control is taken with exclusive here.
class ReadersWriterMutex : public MMS::IMutex {
public:
    // The standard lock functions return nothing, so the comma operator supplies the 0 for
    // success.
    HResult lockShared() override { return m_mutex.lock_shared(), 0; }
    HResult unlockShared() override { return m_mutex.unlock_shared(), 0; }
    HResult reservedShared() override { return 0; }
    HResult lockExclusive() override { return m_mutex.lock(), 0; }
    HResult unlockExclusive() override { return m_mutex.unlock(), 0; }
    HResult reservedExclusive() override { return 0; }
    // Does nothing on purpose: an operation that holds control and exclusive together would
    // otherwise lock the same mutex twice on one thread, which std::shared_mutex does not allow.
    // Exclusive alone keeps others out.
    HResult lockControl() override { return 0; }
    HResult unlockControl() override { return 0; }
    HResult reservedControl() override { return 0; }

private:
    std::shared_mutex m_mutex;
};

// Two tasks read and clear their flags together at the shared level while a
// third writes: every value written last is seen dirty by both readers in
// the end, however the reads fell between the writes.
TEST(MmsField, ReadersOfTwoTasksTogetherMissNoWrite)
{
    ReadersWriterMutex lock;
    HResult r = 1;
    auto field = MmsTest::makeField(kSmallXml, nullptr, &lock, "Mixing", &r);
    ASSERT_EQ(0u, r);
    // Task 1 is the origin of the writes and is therefore not marked; tasks 2 and 3 belong to the
    // two reader threads.
    for (std::uint32_t key : {1u, 2u, 3u}) {
        ASSERT_EQ(0u, field->addTask(0, key, 1, false));
    }
    const std::uint32_t ids[1] = {0};
    std::atomic<bool> done{false};
    // Reads and clears the flags of its own task until told to stop. Shared state is captured by
    // reference, so the threads must be joined before the test's locals go away.
    const auto reader = [&](std::uint32_t key) {
        while (!done.load()) {
            HVariant v;
            (void)field->getValue(&v, nullptr, nullptr, ids, ids, 1, true, key);
        }
    };
    std::thread first(reader, 2u);
    std::thread second(reader, 3u);
    // Neighbouring values always differ, also at the wrap from 199 to 0, and the first 0 replaces
    // the default 1, so each round is a real change that has to mark both readers.
    for (std::uint32_t n = 0; n < 3000; ++n) {
        (void)field->setValue(u32(n % 200), nullptr, ids, ids, 1, 1, false, 0, 1, nullptr);
    }
    // Both readers must have ended before the last write, or one of them could clear the very flag
    // that is tested below.
    done.store(true);
    first.join();
    second.join();
    // 250 lies outside the 0 to 199 of the loop, so this write is certain to change the value and
    // answer 0x100.
    ASSERT_EQ(0x100u, field->setValue(u32(250), nullptr, ids, ids, 1, 1, false, 0, 1, nullptr));
    for (std::uint32_t key : {2u, 3u}) {
        bool dirty = false;
        ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, ids, 1, false, key));
        EXPECT_TRUE(dirty) << "task " << key;
    }
}

}  // namespace

#include "mms_path.h"
#include "mms_TaskItemList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class TaskItemListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, list.initList(&wrapper));
        ASSERT_EQ(0u, list.setBitmapSize(4));
        ASSERT_EQ(0u, list.setImportBitmapSize(2));
    }
    void TearDown() override { (void)list.releaseList(&wrapper); }
    MMS::SharedMemWrapper wrapper;
    MMS::TaskItemList list;
};

TEST_F(TaskItemListTest, ChangeByTaskMarksEveryOtherTask)
{
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 7, 1));
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 8, 1));
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 9, 1));
    (void)list.setDirtyFlag(0, 9, 7, false, false);
    EXPECT_FALSE(MMS::testFlagBit(list.getTaskDirtyMem(7), 9));
    EXPECT_TRUE(MMS::testFlagBit(list.getTaskDirtyMem(8), 9));
    EXPECT_EQ(0x40, list.getTaskDirtyMem(9)[1]);
    (void)list.setDirtyFlag(0, 10, 7, true, false);
    EXPECT_TRUE(MMS::testFlagBit(list.getTaskDirtyMem(7), 10));
}

TEST_F(TaskItemListTest, MaskRefusesChangeClasses)
{
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 2, 1, 1));  // refuses imports
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 1, 2, 1));  // refuses link-pass changes
    for (std::uint32_t changeClass = 0; changeClass < 4; ++changeClass) {
        SCOPED_TRACE(changeClass);
        (void)list.clearTaskDirty(1);
        (void)list.clearTaskDirty(2);
        (void)list.setDirtyFlag(changeClass, 3, 99, false, false);
        EXPECT_EQ((changeClass & 2) == 0, MMS::testFlagBit(list.getTaskDirtyMem(1), 3));
        EXPECT_EQ((changeClass & 1) == 0, MMS::testFlagBit(list.getTaskDirtyMem(2), 3));
    }
}

TEST_F(TaskItemListTest, RegistrationsAreCountedAndNoticeListsKeys)
{
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 5, 2));
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 5, 2));
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 6, 2));
    ASSERT_EQ(0u, list.removeTaskItem(&wrapper, 5));
    EXPECT_NE(nullptr, list.getTaskDirtyMem(5));
    ASSERT_EQ(0u, list.removeTaskItem(&wrapper, 5));
    EXPECT_EQ(nullptr, list.getTaskDirtyMem(5));
    EXPECT_EQ(0u, list.removeTaskItem(&wrapper, 42));
    MMS::NotifyInfo notice{list.head(), list.getFirstKeyRecord()};
    const MMS::TaskKeyRecord* rec = MMS::nextTaskKey(&notice);
    ASSERT_NE(nullptr, rec);
    EXPECT_EQ(6u, rec->key);
    EXPECT_EQ(nullptr, MMS::nextTaskKey(&notice));
}

TEST_F(TaskItemListTest, RingAdvancesAndWraps)
{
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 1, 1));
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 2, 2));
    std::uint8_t* single = list.getTaskDirtyMem(1);
    ASSERT_EQ(0u, list.advanceReadBitmap(1));
    EXPECT_EQ(single, list.getTaskDirtyMem(1));
    std::uint8_t* first = list.getTaskDirtyMem(2);
    ASSERT_EQ(0u, list.advanceWriteBitmap(2));
    (void)list.setDirtyFlag(0, 0, 0, true, false);
    EXPECT_FALSE(MMS::testFlagBit(first, 0));  // new changes go to the second bitmap
    ASSERT_EQ(0u, list.advanceReadBitmap(2));
    EXPECT_TRUE(MMS::testFlagBit(list.getTaskDirtyMem(2), 0));
    ASSERT_EQ(0u, list.advanceReadBitmap(2));
    EXPECT_EQ(first, list.getTaskDirtyMem(2));
}

// Marking several flags at once keeps the bitmaps it marks between calls:
// every change of the list (a ring advanced, a task added or removed, also
// through another list attached to the same memory) must show at once.
TEST_F(TaskItemListTest, MarkingSeveralFlagsFollowsEveryChangeOfTheList)
{
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 1, 2));
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 1, 2, 1));  // refuses link-pass changes
    const std::uint64_t first[2] = {3, 17};
    (void)list.setDirtyFlags(0, first, 2, 0, true, false);
    std::uint8_t* ring1 = list.getTaskWriteMem(1);
    EXPECT_TRUE(MMS::testFlagBit(ring1, 3) && MMS::testFlagBit(ring1, 17));
    EXPECT_TRUE(MMS::testFlagBit(list.getTaskWriteMem(2), 17));

    // Another change class and an origin left out pick other bitmaps.
    const std::uint64_t linked[1] = {4};
    (void)list.setDirtyFlags(1, linked, 1, 0, true, false);
    (void)list.setDirtyFlags(0, linked + 0, 1, 1, false, false);
    EXPECT_TRUE(MMS::testFlagBit(ring1, 4));
    EXPECT_TRUE(MMS::testFlagBit(list.getTaskWriteMem(2), 4));  // from the write of origin 1
    const std::uint64_t onlyLinked[1] = {5};
    (void)list.setDirtyFlags(1, onlyLinked, 1, 0, true, false);
    EXPECT_FALSE(MMS::testFlagBit(list.getTaskWriteMem(2), 5));

    // The ring moves on: new flags go to the next bitmap.
    ASSERT_EQ(0u, list.advanceWriteBitmap(1));
    std::uint8_t* ring2 = list.getTaskWriteMem(1);
    ASSERT_NE(ring1, ring2);
    const std::uint64_t afterAdvance[1] = {6};
    (void)list.setDirtyFlags(0, afterAdvance, 1, 0, true, false);
    EXPECT_FALSE(MMS::testFlagBit(ring1, 6));
    EXPECT_TRUE(MMS::testFlagBit(ring2, 6));

    // A task added hears the next change; one removed is left alone (its
    // bitmaps are gone: a mark there would write freed memory).
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 3, 1));
    ASSERT_EQ(0u, list.removeTaskItem(&wrapper, 2));
    const std::uint64_t afterAdd[1] = {7};
    (void)list.setDirtyFlags(0, afterAdd, 1, 0, true, false);
    EXPECT_TRUE(MMS::testFlagBit(list.getTaskWriteMem(3), 7));
    EXPECT_EQ(nullptr, list.getTaskWriteMem(2));

    // A list attached to the same memory (a root sharing this one's tasks)
    // sees the owner's ring move on.
    MMS::TaskItemList shared;
    ASSERT_EQ(0u, shared.attachList(list.head()));
    ASSERT_EQ(0u, shared.setBitmapSize(4));
    const std::uint64_t viaShared[1] = {8};
    (void)shared.setDirtyFlags(0, viaShared, 1, 0, true, false);
    EXPECT_TRUE(MMS::testFlagBit(ring2, 8));
    ASSERT_EQ(0u, list.advanceWriteBitmap(1));
    const std::uint64_t afterOwnerAdvance[1] = {9};
    (void)shared.setDirtyFlags(0, afterOwnerAdvance, 1, 0, true, false);
    EXPECT_FALSE(MMS::testFlagBit(ring2, 9));
    EXPECT_TRUE(MMS::testFlagBit(ring1, 9));  // a ring of two wraps
    (void)shared.releaseList(&wrapper);
}

TEST_F(TaskItemListTest, GlobalBitmapWithoutTasks)
{
    (void)list.setDirtyFlag(0, 1, 0, false, true);
    EXPECT_TRUE(MMS::testFlagBit(list.globalBitmap(), 1));
    EXPECT_EQ(0x80000002u, list.setBitmapSize(8));
}

TEST_F(TaskItemListTest, ImportFlags)
{
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 3, 1));
    bool flag = true;
    ASSERT_EQ(0u, list.hasImportFlags(&flag, 3));
    EXPECT_FALSE(flag);
    (void)list.setImportSearcherFlag(2, 0, 0, true);
    ASSERT_EQ(0u, list.hasImportFlags(&flag, 3));
    EXPECT_TRUE(flag);
    EXPECT_EQ(0x80000002u, list.hasImportFlags(&flag, 77));
}

// Import flags set for several collection elements at once reach exactly
// the bits that setting them one by one reaches: both bitmaps of every task
// the change class and origin take, positions at either end of a byte, on
// both sides of a byte edge and given twice.
TEST_F(TaskItemListTest, ImportFlagsOfSeveralElementsAreSetAsOneByOne)
{
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 7, 1));
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 2, 8, 1));  // refuses imports
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 9, 1));
    const std::uint32_t keys[] = {7, 8, 9};
    const auto snapshot = [this, &keys]() {
        std::vector<std::uint8_t> bytes;
        for (const std::uint32_t key : keys) {
            for (const std::uint8_t* bitmap : {list.getImportFlagMem(key), list.getImportSearcherMem(key)}) {
                bytes.insert(bytes.end(), bitmap, bitmap + 2);
            }
        }
        return bytes;
    };
    const auto clearAll = [this, &keys]() {
        for (const std::uint32_t key : keys) {
            std::memset(list.getImportFlagMem(key), 0, 2);
            std::memset(list.getImportSearcherMem(key), 0, 2);
        }
    };
    const std::vector<std::vector<std::uint64_t>> sets = {
        {0}, {7, 8}, {15, 0, 9, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {8, 7, 6}, {}};
    for (const std::vector<std::uint64_t>& positions : sets) {
        for (const std::uint32_t changeClass : {0u, 2u}) {
            for (const bool includeOrigin : {false, true}) {
                SCOPED_TRACE(testing::Message() << positions.size() << " positions from "
                                                << (positions.empty() ? 0 : positions[0]) << ", class "
                                                << changeClass << ", origin included " << includeOrigin);
                clearAll();
                for (const std::uint64_t p : positions) {
                    (void)list.setImportFlag(changeClass, p, 7, includeOrigin);
                    (void)list.setImportSearcherFlag(changeClass, p, 7, includeOrigin);
                }
                const std::vector<std::uint8_t> oneByOne = snapshot();
                clearAll();
                (void)list.setImportFlags(changeClass, positions.data(), static_cast<std::uint32_t>(positions.size()),
                                          7, includeOrigin);
                EXPECT_EQ(oneByOne, snapshot());
                for (const std::uint64_t p : positions) {
                    EXPECT_TRUE(MMS::testFlagBit(list.getImportFlagMem(9), p)) << p;
                    EXPECT_TRUE(MMS::testFlagBit(list.getImportSearcherMem(9), p)) << p;
                }
            }
        }
    }
}

// A run of positions is marked in every bitmap exactly as the positions
// one by one would be: the change class, the origin and the runs that start
// or end inside a byte.
TEST_F(TaskItemListTest, ARunIsMarkedAsItsPositionsOneByOne)
{
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 7, 1));
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 2, 8, 1));  // refuses imports
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 9, 1));
    const std::uint32_t keys[] = {7, 8, 9};
    const auto snapshot = [this, &keys]() {
        std::vector<std::uint8_t> bytes;
        for (const std::uint32_t key : keys) {
            const std::uint8_t* bitmap = list.getTaskDirtyMem(key);
            bytes.insert(bytes.end(), bitmap, bitmap + 4);
        }
        return bytes;
    };
    const auto clearAll = [this, &keys]() {
        for (const std::uint32_t key : keys) {
            (void)list.clearTaskDirty(key);
        }
    };
    const struct {
        std::uint64_t first;
        std::uint64_t count;
    } runs[] = {{0, 32}, {3, 1}, {5, 11}, {8, 8}, {7, 10}, {30, 2}, {12, 0}};
    for (const auto& run : runs) {
        for (const std::uint32_t changeClass : {0u, 2u}) {
            for (const bool includeOrigin : {false, true}) {
                SCOPED_TRACE(testing::Message() << "run " << run.first << "+" << run.count << ", class "
                                                << changeClass << ", origin included " << includeOrigin);
                clearAll();
                (void)list.setDirtyFlagRange(changeClass, run.first, run.count, 7, includeOrigin, false);
                const std::vector<std::uint8_t> byRange = snapshot();
                clearAll();
                for (std::uint64_t p = run.first; p < run.first + run.count; ++p) {
                    (void)list.setDirtyFlags(changeClass, &p, 1, 7, includeOrigin, false);
                }
                EXPECT_EQ(snapshot(), byRange);
                std::uint32_t marked = 0;
                for (std::uint64_t p = 0; p < 32; ++p) {
                    marked += MMS::testFlagBit(list.getTaskDirtyMem(9), p) ? 1 : 0;
                }
                EXPECT_EQ(run.count, marked);
            }
        }
    }
}

// The same positions marked again reach every task whose bitmap went to a
// reader since, whichever tasks and in whichever order, and never the
// origin's own.
TEST_F(TaskItemListTest, MarkingAgainReachesEveryTaskThatHandedOutItsBitmap)
{
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 7, 1));
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 8, 1));
    ASSERT_EQ(0u, list.addTaskItem(&wrapper, 0, 9, 1));
    const std::uint64_t positions[3] = {2, 9, 30};
    const auto markAll = [&]() { (void)list.setDirtyFlags(0, positions, 3, 7, false, false); };
    // Looked at through bitmaps fetched once, so that looking hands nothing
    // out.
    const std::uint8_t* const bitmaps[3] = {list.getTaskDirtyMem(7), list.getTaskDirtyMem(8),
                                            list.getTaskDirtyMem(9)};
    const auto marked = [&](std::uint32_t key) {
        std::uint32_t n = 0;
        for (const std::uint64_t p : positions) {
            n += MMS::testFlagBit(bitmaps[key - 7], p) ? 1 : 0;
        }
        return n;
    };
    const auto clearByReader = [&](std::uint32_t key) {
        for (const std::uint64_t p : positions) {
            (void)MMS::setFlagBit(list.getTaskDirtyMem(key), p, false);
        }
    };
    const struct {
        const char* name;
        std::vector<std::uint32_t> readers;
        bool wholeClear;
    } rounds[] = {
        {"one task", {8}, false},
        {"the other task", {9}, false},
        {"both tasks", {9, 8}, false},
        {"one task cleared whole", {9}, true},
        {"the origin's own task", {7}, false},
        {"nobody", {}, false},
    };
    markAll();
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.name);
        for (const std::uint32_t key : round.readers) {
            if (round.wholeClear) {
                ASSERT_EQ(0u, list.clearTaskDirty(key));
            } else {
                clearByReader(key);
            }
        }
        markAll();
        markAll();
        EXPECT_EQ(3u, marked(8));
        EXPECT_EQ(3u, marked(9));
        EXPECT_EQ(0u, marked(7));
    }
}

}  // namespace

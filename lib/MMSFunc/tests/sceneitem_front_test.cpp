/*
 * Pins the answers of a default-built SceneItem and the rules of the free functions that build and
 * check scene file names. The name tests pass plain strings, and whether a name is taken is
 * decided by a callback, here a lookup in a std::set, so they need no scene files.
 */
#include "scenes_test_support.h"

#include "mmsf_SceneItem.h"
#include "mmsf_SceneList.h"

#include "fcache_FileAccessor.h"
#include "hlib_variant.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Calls that return a result must fail with 0x80000000, and the queries must answer false, empty
// or null.
TEST(SceneItemFrontTest, NeutralAnswersWithoutImplementation)
{
    MMSFUNC::SceneItem item;
    MMSFUNC::FieldData data;
    HVariant value;
    FILECACHE::DateTime stamp;
    EXPECT_EQ(0x80000000u, item.store("a.qzs", "A00", "t", "", "", 0));
    EXPECT_EQ(0x80000000u, item.recall(nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(0x80000000u, item.open("A00", "a.qzs", false));
    EXPECT_EQ(0x80000000u, item.getValue("Info/Title", nullptr, 0, value, 0));
    EXPECT_EQ(0x80000000u, item.getTimeStamp(stamp, false));
    EXPECT_EQ(0x80000000u, item.getFieldData(0, data));
    EXPECT_EQ(0x80000000u, item.moveToUndo(4));
    EXPECT_FALSE(item.isValid());
    EXPECT_FALSE(item.hasData());
    EXPECT_FALSE(item.isProtected());
    EXPECT_TRUE(item.getName().empty());
    EXPECT_TRUE(item.getFileName().empty());
    EXPECT_EQ(nullptr, item.getFileId());
}

TEST(SceneItemFrontTest, UndoNamesStayBesideTheirBank)
{
    // The number picks the prefix and the last path part the suffix. Read from
    // /data/SceneList/BankA, this name lands at /data/SceneList/storeUndo.BankA, outside the bank.
    EXPECT_EQ("../storeUndo.BankA", MMSFUNC::sceneUndoFileName(1, "/data/SceneList/BankA"));
    EXPECT_EQ("../removeUndo.BankB", MMSFUNC::sceneUndoFileName(2, "/data/SceneList/BankB/"));
    EXPECT_EQ("../copyUndo.BankB", MMSFUNC::sceneUndoFileName(3, "BankB"));
    EXPECT_EQ("../temp.BankA", MMSFUNC::sceneUndoFileName(0, "x/BankA"));
    EXPECT_EQ("", MMSFUNC::sceneUndoFileName(4, "x/BankA"));
    // Both banks share that parent folder, so without the suffix their undo files would collide.
    EXPECT_NE(MMSFUNC::sceneUndoFileName(1, "x/BankA"), MMSFUNC::sceneUndoFileName(1, "x/BankB"));
}

TEST(SceneItemFrontTest, PlainFileNamesOnly)
{
    EXPECT_TRUE(MMSFUNC::isPlainSceneFileName("0123456789ABCDEF0123456789ABCDEF.qzs"));
    for (const char* bad : {"", ".", "..", "../x.qzs", "a/b.qzs", "a\\b", "a*b", "a:b", "a?b", "a|b", "a<b", "a\"b",
                            "a\tb"}) {
        EXPECT_FALSE(MMSFUNC::isPlainSceneFileName(bad)) << bad;
    }
}

TEST(SceneItemFrontTest, UniqueNamesCountOn)
{
    std::set<std::string> taken = {"B.qzs", "B (2).qzs", "C (9).qzs", "D"};
    auto isTaken = [&taken](const std::string& n) { return taken.count(n) != 0; };
    std::string name = "B.qzs";
    ASSERT_EQ(0u, MMSFUNC::sceneMakeUniqueName(name, isTaken));
    EXPECT_EQ("B (3).qzs", name);
    // A number already in the name is counted up, 9 to 10, instead of gaining a second one.
    name = "C (9).qzs";
    ASSERT_EQ(0u, MMSFUNC::sceneMakeUniqueName(name, isTaken));
    EXPECT_EQ("C (10).qzs", name);
    name = "D";
    ASSERT_EQ(0u, MMSFUNC::sceneMakeUniqueName(name, isTaken));
    EXPECT_EQ("D (2)", name);
    name = "free.qzs";
    ASSERT_EQ(0u, MMSFUNC::sceneMakeUniqueName(name, isTaken));
    EXPECT_EQ("free.qzs", name);
    // An empty base part is refused instead of numbering for ever.
    name = ".qzs";
    // This callback calls every name taken, so only the refusal can end the call.
    EXPECT_EQ(0x80000000u, MMSFUNC::sceneMakeUniqueName(name, [](const std::string&) { return true; }));
    EXPECT_EQ(".qzs", name);

    const std::string generated = MMSFUNC::sceneMakeFileName();
    // 32 generated characters plus the 4 of ".qzs".
    EXPECT_EQ(36u, generated.size());
    EXPECT_EQ(".qzs", generated.substr(32));
    EXPECT_TRUE(MMSFUNC::isPlainSceneFileName(generated));
}

}  // namespace

/*
 * Checks how the copy buffer carries scenes, library items, files and user accounts between lists.
 * The fixture registers functions that hand out fake lists as link services and then creates the
 * buffer, which reaches the lists through them. Copy and cut calls gather items, the canPaste
 * calls give a reason through their result, and a paste passes the items to the target list, where
 * the fake records them for the test to inspect. Copied items stay in the buffer after a paste,
 * while cut ones are gone from it and from their source.
 */
#include "ZorvanCopyBuffer.h"
#include "ZorvanLinkServices.h"

#include "link_fake_lists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using linktest::FakeFileList;
using linktest::FakeLibraryList;
using linktest::FakeSceneList;
using ZORVAN::ZorvanCopyBuffer;

class ZorvanCopyBufferListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bank A holds A01 to A09 at the start, padded to two digits by the format, and bank B is
    // empty.
    for (int i = 1; i <= 9; ++i) {
      char name[8];
      std::snprintf(name, sizeof(name), "A%02d", i);
      bankA.add(name, i - 1);
    }
    ZORVAN::ZorvanLinkServices services;
    // The functions capture the fixture and return pointers to its members, so they are valid only
    // while the fixture lives. Indexes other than 0 and 1 get a null list.
    services.sceneList = [this](std::int32_t bank) -> MMSFUNC::ISceneList* {
      return bank == 0 ? &bankA : (bank == 1 ? &bankB : nullptr);
    };
    services.libraryList = [this](std::int32_t index) -> MMSFUNC::ILibraryList* {
      return index == 0 ? &presets : (index == 1 ? &user : nullptr);
    };
    services.fileList = [this]() -> MMSFUNC::IFileList* { return &files; };
    ZORVAN::setLinkServices(services);
    ASSERT_EQ(ZorvanCopyBuffer::create(), 0u);
  }
  void TearDown() override {
    (void)ZorvanCopyBuffer::destroy();
    // Replaces the functions that point into this fixture before it is destroyed, so that no later
    // call can reach its lists.
    ZORVAN::setLinkServices({});
  }
  // Returns the target names in the order in which the list received the copies, so comparisons
  // check the order as well as the names.
  static std::vector<std::string> targets(const FakeSceneList& list) {
    std::vector<std::string> out;
    for (const auto& c : list.copies) {
      out.push_back(c.targetItem);
    }
    return out;
  }
  FakeSceneList bankA{"A"};
  FakeSceneList bankB{"B"};
  FakeLibraryList presets{"presets"};
  FakeLibraryList user{"user"};
  FakeFileList files;
};

TEST_F(ZorvanCopyBufferListsTest, ScenesCollectWithAppendAndStartAfreshOtherwise) {
  // The last argument asks to append. These three share a bank and are all copies, so they end up
  // together in the buffer.
  ASSERT_EQ(ZorvanCopyBuffer::copyScene(0, "A01", true), 0u);
  ASSERT_EQ(ZorvanCopyBuffer::copyScene(0, "A02", true), 0u);
  ASSERT_EQ(ZorvanCopyBuffer::copyScene(0, "A03", true), 0u);
  const ZORVAN::ZorvanCopyBufferModulePart* module = nullptr;
  EXPECT_EQ(ZorvanCopyBuffer::getContent(nullptr, &module), 18);
  EXPECT_EQ(module, nullptr);
  // Only the first target is named; the three scenes take B05 and the two numbers after it.
  ASSERT_EQ(ZorvanCopyBuffer::pasteScenes(1, "B05"), 0u);
  EXPECT_EQ(targets(bankB), (std::vector<std::string>{"B05", "B06", "B07"}));
  EXPECT_FALSE(bankB.copies[0].move);

  // From another bank, or cut instead of copy: the buffer starts afresh.
  ASSERT_EQ(ZorvanCopyBuffer::copyScene(1, "B05", true), 0u);
  bankA.copies.clear();
  // A single target shows that A01 to A03 were dropped although append was asked for.
  ASSERT_EQ(ZorvanCopyBuffer::pasteScenes(0, "A20"), 0u);
  EXPECT_EQ(targets(bankA), std::vector<std::string>{"A20"});
  ASSERT_EQ(ZorvanCopyBuffer::cutScene(1, "B06", true), 0u);
  bankA.copies.clear();
  // The bank letter is taken over as typed, so the target stays in lower case.
  ASSERT_EQ(ZorvanCopyBuffer::pasteScenes(0, "a30"), 0u);
  EXPECT_EQ(targets(bankA), std::vector<std::string>{"a30"});
  EXPECT_TRUE(bankA.copies[0].move);
  EXPECT_EQ(ZorvanCopyBuffer::getContent(), 0);  // a cut is pasted once

  EXPECT_EQ(ZorvanCopyBuffer::copyScene(0, nullptr, false), 0x80000000u);
  EXPECT_EQ(ZorvanCopyBuffer::copyScene(0, "", false), 0x80000000u);
}

TEST_F(ZorvanCopyBufferListsTest, SceneNumbersCountUpAndNeverPassTheBank) {
  // Each row below pastes these same three scenes, which works because copied scenes stay in the
  // buffer after a paste.
  for (const char* name : {"A01", "A02", "A03"}) {
    ASSERT_EQ(ZorvanCopyBuffer::copyScene(0, name, true), 0u);
  }
  struct Row {
    const char* start;
    HResult result;
    std::vector<std::string> written;
  };
  // The number is read from the start name and padded to two digits, so B9 gives B09, B10 and B11.
  // Three scenes from B97 end at 97 + 2 = 99, the last number allowed. Names without a readable
  // number are refused.
  const std::vector<Row> rows = {
      {"A05", 0, {"A05", "A06", "A07"}},
      {"B9", 0, {"B09", "B10", "B11"}},
      {"B97", 0, {"B97", "B98", "B99"}},
      {"B98", 0x80000000u, {}},  // B100 does not exist: nothing is written
      {"B", 0x80000000u, {}},
      {"Bx1", 0x80000000u, {}},
      {"", 0x80000000u, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start);
    // The first character picks the bank. The empty name has only its terminating zero there and
    // so goes to bank B.
    FakeSceneList& target = row.start[0] == 'A' ? bankA : bankB;
    target.copies.clear();
    EXPECT_EQ(ZorvanCopyBuffer::pasteScenes(row.start[0] == 'A' ? 0 : 1, row.start), row.result);
    EXPECT_EQ(targets(target), row.written);
  }
  EXPECT_EQ(ZorvanCopyBuffer::pasteScenes(1, nullptr), 0x80000000u);
  // A failing item fails the paste; the others are still written.
  bankB.copies.clear();
  // B41 still shows up among the targets, because the fake records the attempt even when it fails
  // it.
  bankB.failTarget = "B41";
  EXPECT_EQ(ZorvanCopyBuffer::pasteScenes(1, "B40"), 0x80000000u);
  EXPECT_EQ(targets(bankB), (std::vector<std::string>{"B40", "B41", "B42"}));
}

TEST_F(ZorvanCopyBufferListsTest, ScenesCannotBePastedOntoThemselves) {
  // Starts at 1, which none of the checks below expects, so a call that leaves it unset is
  // noticed.
  HResult result = 1;
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteScenes(0, "A05", &result));
  EXPECT_EQ(result, 0x80000002u);  // nothing copied

  ASSERT_EQ(ZorvanCopyBuffer::copyScene(0, "A04", true), 0u);
  ASSERT_EQ(ZorvanCopyBuffer::copyScene(0, "A05", true), 0u);
  // Two scenes from A05 would land on A05 and A06, and A05 is itself a source. From A06 they land
  // on A06 and A07, which touches neither source.
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteScenes(0, "A05", &result));
  EXPECT_EQ(result, 4u);
  EXPECT_TRUE(ZorvanCopyBuffer::canPasteScenes(0, "A06", &result));
  EXPECT_EQ(result, 0u);
  // The same number in the other bank is another scene, so there is no clash.
  EXPECT_TRUE(ZorvanCopyBuffer::canPasteScenes(1, "A05", &result));

  // Changing from copy to cut starts the buffer afresh, and a clash is then reported as 5 instead
  // of 4.
  ASSERT_EQ(ZorvanCopyBuffer::cutScene(0, "A04", true), 0u);
  ASSERT_EQ(ZorvanCopyBuffer::cutScene(0, "A05", true), 0u);
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteScenes(0, "A04", &result));
  EXPECT_EQ(result, 5u);
  // A cut into the other bank moves the scenes and empties the buffer.
  ASSERT_TRUE(ZorvanCopyBuffer::canPasteScenes(1, "B01", &result));
  ASSERT_EQ(ZorvanCopyBuffer::pasteScenes(1, "B01"), 0u);
  EXPECT_EQ(bankA.items.count("A04"), 0u);
  EXPECT_EQ(bankB.items.count("B02"), 1u);
  EXPECT_EQ(ZorvanCopyBuffer::getContent(), 0);

  // A copied scene that is gone can no longer be pasted.
  ASSERT_EQ(ZorvanCopyBuffer::copyScene(0, "A07", false), 0u);
  // Erased after the copy, so the refusal shows that the check looks at the source list as it is
  // now.
  bankA.items.erase("A07");
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteScenes(1, "B50", &result));
  EXPECT_EQ(result, 0x80000002u);
}

TEST_F(ZorvanCopyBufferListsTest, LibraryItems) {
  const MMSFUNC::ListItemHandle eq = user.add(3, "eq.qzl");
  const MMSFUNC::ListItemHandle comp = user.add(4, "comp.qzl");
  EXPECT_EQ(ZorvanCopyBuffer::copyItemFromLibrary(1, MMSFUNC::ListItemHandle(), false), 0x80000000u);
  ASSERT_EQ(ZorvanCopyBuffer::copyItemFromLibrary(1, eq, true), 0u);
  ASSERT_EQ(ZorvanCopyBuffer::copyItemFromLibrary(1, comp, true), 0u);
  HResult result = 1;
  // Copied library items may go back into their own library, whereas the cut further down is
  // refused there with 5.
  EXPECT_TRUE(ZorvanCopyBuffer::canPasteLibraryItems(1, &result));
  EXPECT_EQ(result, 0u);
  ASSERT_EQ(ZorvanCopyBuffer::pasteLibraryItems(0), 0u);
  EXPECT_EQ(presets.items.size(), 2u);
  EXPECT_EQ(user.items.size(), 2u);
  EXPECT_EQ(ZorvanCopyBuffer::getContent(), 19);

  ASSERT_EQ(ZorvanCopyBuffer::cutItemFromLibrary(1, eq, true), 0u);
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteLibraryItems(1, &result));
  EXPECT_EQ(result, 5u);
  EXPECT_TRUE(ZorvanCopyBuffer::canPasteLibraryItems(0, &result));
  ASSERT_EQ(ZorvanCopyBuffer::pasteLibraryItems(0), 0u);
  // The cut item has left its source once pasted, while comp was not part of the cut and can still
  // be copied below.
  EXPECT_EQ(user.items.count(3), 0u);
  EXPECT_EQ(ZorvanCopyBuffer::getContent(), 0);

  ASSERT_EQ(ZorvanCopyBuffer::copyItemFromLibrary(1, comp, false), 0u);
  user.items.erase(4);
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteLibraryItems(0, &result));
  EXPECT_EQ(result, 0x80000002u);
  EXPECT_EQ(ZorvanCopyBuffer::pasteLibraryItems(0), 0x80000000u);
}

TEST_F(ZorvanCopyBufferListsTest, FilesMustStillExist) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString();
  // Real files are needed, since nothing tells the fake list about them and the check still has to
  // find them. Opening for writing creates each one, and QFile closes it at the end of its scope.
  for (const char* name : {"one.qzp", "two.qzp"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  HResult result = 1;
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteFiles(&result));
  EXPECT_EQ(result, 0x80000002u);
  ASSERT_EQ(ZorvanCopyBuffer::copyFile(folder.c_str(), "one.qzp", true), 0u);
  ASSERT_EQ(ZorvanCopyBuffer::copyFile(folder.c_str(), "two.qzp", true), 0u);
  EXPECT_TRUE(ZorvanCopyBuffer::canPasteFiles(&result));
  EXPECT_EQ(result, 0u);
  ASSERT_EQ(ZorvanCopyBuffer::pasteFiles(), 0u);
  ASSERT_EQ(files.copies.size(), 2u);
  EXPECT_EQ(files.copies[1].from, folder);
  EXPECT_EQ(files.copies[1].sourceItem, "two.qzp");
  EXPECT_EQ(ZorvanCopyBuffer::getContent(), 20);  // the buffer keeps its files

  // One missing file out of two is enough to refuse the whole buffer.
  ASSERT_TRUE(QFile::remove(dir.filePath("two.qzp")));
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteFiles(&result));
  EXPECT_EQ(result, 0x80000002u);
  files.failAll = true;
  EXPECT_EQ(ZorvanCopyBuffer::pasteFiles(), 0x80000000u);
}

TEST_F(ZorvanCopyBufferListsTest, UserAccountsNeedTheUserLevelData) {
  EXPECT_EQ(ZorvanCopyBuffer::copyUserAccount(5), 0x80000000u);
  EXPECT_EQ(ZorvanCopyBuffer::copyUserAccount(-1), 0x80000000u);
  EXPECT_EQ(ZorvanCopyBuffer::copyUserAccount(0), 0x80000000u);  // no user-level module running
  HResult result = 1;
  // With nothing copied, the check gives the same result as the other empty buffers above, while
  // the paste itself reports the general failure.
  EXPECT_FALSE(ZorvanCopyBuffer::canPasteUserAccount(0, &result));
  EXPECT_EQ(result, 0x80000002u);
  EXPECT_EQ(ZorvanCopyBuffer::pasteUserAccount(0), 0x80000000u);
  EXPECT_EQ(ZORVAN::applyUserLevelTemplate(3, 0), 0x80000000u);
  EXPECT_EQ(ZORVAN::applyUserLevelTemplate(1, 5), 0x80000000u);
  EXPECT_EQ(ZORVAN::applyUserLevelTemplate(1, 0), 0x80000000u);
}

}  // namespace

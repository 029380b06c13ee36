#include "ZorvanChStripCollection.h"

#include "ZorvanHUIFaderBank.h"
#include "zorvancore_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using zctest::CoreMemory;
using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanChStripCollection;
using ZORVAN::ZorvanProductInfo;

// A bank of a given strip count that counts the calls it gets.
class CountingBank : public FaderBank::AbstractChStripCollection {
 public:
  // The destructor increments the counter behind deleted, so that counter has to outlive the bank.
  // The tests declare it before the collection, which is therefore destroyed first.
  CountingBank(std::uint32_t count, int* deleted) : m_count(count), m_deleted(deleted) {}
  ~CountingBank() override { ++*m_deleted; }
  // A strip at or past the count gives the none channel and still returns 0, so a caller has to
  // look at the channel to notice it.
  HResult getChannel(ZorvanChInfo* out, std::uint32_t strip) override {
    *out = strip < m_count ? ZorvanChInfo(ZorvanChInfo::kMix, static_cast<std::int32_t>(strip)) : getNoneChannel();
    return 0;
  }
  std::uint32_t getCount() override { return m_count; }
  HResult setModelDataCollection(ModelFramework::IModelDataCollection*) override {
    ++bound;
    return 0;
  }
  HResult reloadChannels() override {
    ++reloads;
    return 0;
  }
  int bound = 0;
  int reloads = 0;

 private:
  std::uint32_t m_count;
  int* m_deleted;
};

class ZorvanChStripCollectionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(memory.result, 0u); }
  // Reads the element straight from the memory, so a test can compare the stored value with what
  // getSelectedBank reports.
  std::int64_t storedBank() { return memory.num(15, "FaderBank/SelectedBank", {0, 0}); }
  CoreMemory memory{"QZ6", ZorvanProductInfo::kModelQZ6};
};

TEST_F(ZorvanChStripCollectionTest, SelectedBankLivesInTheMemory) {
  int deleted = 0;
  ZorvanChStripCollection collection;
  auto* input1 = new CountingBank(17, &deleted);
  auto* output = new CountingBank(7, &deleted);
  ASSERT_EQ(collection.addBank(0, input1), 0u);
  ASSERT_EQ(collection.addBank(2, output), 0u);

  struct Row {
    std::int32_t asked;
    std::int64_t stored;
  };
  // Ids 7 and -1 are stored as 0 although the call returns 0, while 3 and 1 are accepted without a
  // bank behind them. Row 3 comes before row 7 so that the 0 read afterwards must have been
  // written.
  for (const Row& row : {Row{3, 3}, Row{7, 0}, Row{-1, 0}, Row{2, 2}, Row{1, 1}}) {
    SCOPED_TRACE(row.asked);
    EXPECT_EQ(collection.selectBank(row.asked), 0u);
    EXPECT_EQ(storedBank(), row.stored);
    EXPECT_EQ(collection.getSelectedBank(), row.stored);
  }
  // Only the selected bank is reloaded; a selected bank without bank reloads
  // nothing.
  ASSERT_EQ(collection.selectBank(2), 0u);
  EXPECT_EQ(collection.reloadChannels(), 0u);
  EXPECT_EQ(output->reloads, 1);
  EXPECT_EQ(input1->reloads, 0);
  ASSERT_EQ(collection.selectBank(4), 0u);
  EXPECT_EQ(collection.reloadChannels(), 0u);
  // The sum is still 1 from the reload of bank 2, as nothing was added under id 4.
  EXPECT_EQ(output->reloads + input1->reloads, 1);

  // Binding reaches both banks even though the selected id is 4, so unlike a reload it does not
  // depend on the selection.
  EXPECT_EQ(collection.setModelDataCollection(nullptr), 0u);
  EXPECT_EQ(input1->bound, 1);
  EXPECT_EQ(output->bound, 1);

  // A bank replaced under its id is deleted; the rest go with the collection.
  ASSERT_EQ(collection.addBank(2, new CountingBank(9, &deleted)), 0u);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(collection.getStripCount(2), 9u);
}

TEST_F(ZorvanChStripCollectionTest, StripCodes) {
  int deleted = 0;
  ZorvanChStripCollection collection;
  ASSERT_EQ(collection.addBank(0, new CountingBank(17, &deleted)), 0u);
  ASSERT_EQ(collection.addBank(2, new CountingBank(7, &deleted)), 0u);
  ASSERT_EQ(collection.addBank(3, new CountingBank(8, &deleted)), 0u);
  struct Row {
    std::int32_t bank;
    std::uint8_t code;
    std::int32_t strip;
  };
  // Code 149 is the last strip: 17 - 1 = 16, 8 - 1 = 7, 33 - 1 = 32. Code 145 is the eighth from
  // the end: 17 - 8 = 9, 8 - 8 = 0. The bank with 7 strips gives -1 for both, and so do the codes
  // just outside, 144 and 150.
  const std::vector<Row> rows = {
      {0, 149, 16}, {0, 145, 9}, {0, 146, 10}, {0, 147, 11}, {0, 148, 12}, {0, 150, -1}, {0, 144, -1},
      {2, 149, -1}, {2, 145, -1}, {3, 145, 0},  {3, 149, 7},  {9, 149, 32},  // no bank: 33 strips
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.bank) + "/" + std::to_string(row.code));
    EXPECT_EQ(collection.stripFromSelector(row.bank, row.code), row.strip);
  }
  EXPECT_EQ(collection.getStripCount(9), 33u);
  // Starts as a real input channel so that the none values below prove the call overwrote it.
  ZorvanChInfo channel(ZorvanChInfo::kInput, 3);
  ASSERT_EQ(collection.getBankChannel(&channel, 9, 0), 0u);
  EXPECT_EQ(channel.getKind(), 0);
  EXPECT_EQ(channel.getIndex(), -1);
  ASSERT_EQ(collection.getBankChannel(&channel, 0, 4), 0u);
  EXPECT_EQ(channel, ZorvanChInfo(ZorvanChInfo::kMix, 4));

  EXPECT_EQ(ZORVAN::indexToLetter(0), 'a');
  // Letters run on from 'a', which is 97, so index 47 is 97 + 47 = 144, one below the first
  // selector code 145. Index 48 has no letter and gives 0.
  EXPECT_EQ(ZORVAN::indexToLetter(47), 144);
  EXPECT_EQ(ZORVAN::indexToLetter(48), 0);
  EXPECT_EQ(ZORVAN::letterToIndex('a'), 0);
  EXPECT_EQ(ZORVAN::letterToIndex(144), 47);
  EXPECT_EQ(ZORVAN::letterToIndex(145), -1);
  EXPECT_EQ(ZORVAN::letterToIndex('&'), -1);

  // The collection itself is no bank.
  EXPECT_EQ(collection.getCount(), 0u);
  std::vector<ZorvanChInfo> members{ZorvanChInfo(ZorvanChInfo::kInput, 1)};
  EXPECT_EQ(collection.getDCAMembers(ZorvanChInfo(), &members), 0u);
  EXPECT_TRUE(members.empty());
}

TEST_F(ZorvanChStripCollectionTest, FactoryBuildsTheFiveSurfaceBanks) {
  ZORVAN::ZorvanChStripCollectionFactory factory;
  std::unique_ptr<ZorvanChStripCollection> collection(factory.create());
  ASSERT_NE(collection, nullptr);
  std::vector<std::vector<std::uint32_t>> strips;
  for (std::int32_t bank = 0; bank < 5; ++bank) {
    SCOPED_TRACE(bank);
    const std::unique_ptr<FaderBank::AbstractFaderBank> alone = ZORVAN::createHUIFaderBank(bank);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(collection->getStripCount(bank), alone->getCount());
    std::vector<std::uint32_t> fromCollection;
    std::vector<std::uint32_t> fromBank;
    for (std::uint32_t strip = 0; strip < alone->getCount(); ++strip) {
      ZorvanChInfo a;
      ZorvanChInfo b;
      ASSERT_EQ(collection->getBankChannel(&a, bank, strip), 0u);
      ASSERT_EQ(alone->getChannel(&b, strip), 0u);
      fromCollection.push_back(a.encode());
      fromBank.push_back(b.encode());
    }
    EXPECT_EQ(fromCollection, fromBank);
    strips.push_back(fromBank);
  }
  // The loop would also pass if each id built the same bank, so the contents are compared across
  // ids too.
  EXPECT_NE(strips[0], strips[1]);
  EXPECT_NE(strips[0], strips[2]);
  ZorvanChInfo first;
  ASSERT_EQ(collection->getBankChannel(&first, 0, 0), 0u);
  EXPECT_EQ(first, ZorvanChInfo(ZorvanChInfo::kInput, 0));
  ZorvanChInfo none;
  ASSERT_EQ(collection->getBankChannel(&none, 5, 0), 0u);
  EXPECT_EQ(none.getKind(), 0);
}

}  // namespace

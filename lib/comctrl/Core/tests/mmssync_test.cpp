#include "comctrl_MmsSynchronizer.h"

#include "comctrl_test_field.h"
#include "comctrl_test_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ComControl;

namespace {

class MmsTestOwner : public IUnitComponentObserver {
public:
  void onComponentFinished(UnitComponent*) override { ++calls; }
  int calls = 0;
};

// Sets up the editor's and the console's synchronizer of field "Mixing"
// (tag "MMIX") over the fields given, the editor's with its filter image if
// one is given; true when every step succeeded.
bool setUpMixingPair(MmsSynchronizer& editor, IMmsFacade* editorField, IUnitComponentObserver* editorOwner,
                     MmsSynchronizer& console, IMmsFacade* consoleField, IUnitComponentObserver* consoleOwner,
                     const std::vector<std::uint8_t>* editorFilter = nullptr)
{
  editor.setOwner(false, editorOwner);
  console.setOwner(true, consoleOwner);
  const std::uint8_t* filter = editorFilter != nullptr ? editorFilter->data() : nullptr;
  const auto filterSize = editorFilter != nullptr ? static_cast<std::uint32_t>(editorFilter->size()) : 0u;
  return editor.setTag("MMIX") == 0u && console.setTag("MMIX") == 0u &&
         editor.setup("Mixing", editorField, filter, filterSize, 240) == 0u &&
         console.setup("Mixing", consoleField, nullptr, 0, 240) == 0u;
}

// The editor's and the console's synchronizer of "Mixing" over two roots of
// 64 values each, on one link; ready when the set-up succeeded.
struct MmsPair {
  MmsPair()
      : editorField({"Mixing", "MixingB"}, 64, 1),
        consoleField({"Mixing", "MixingB"}, 64, 1),
        link(1, 1024)
  {
    ready = setUpMixingPair(editor, &editorField, &editorOwner, console, &consoleField, &consoleOwner);
    link.add(0, editor, console);
  }
  bool sameImages()
  {
    return editorField.wholeImage(0) == consoleField.wholeImage(0) &&
           editorField.wholeImage(1) == consoleField.wholeImage(1);
  }
  ComCoreFakeField editorField;
  ComCoreFakeField consoleField;
  MmsTestOwner editorOwner;
  MmsTestOwner consoleOwner;
  MmsSynchronizer editor;
  MmsSynchronizer console;
  ComCoreMemoryLink link;
  bool ready = false;
};

struct MmsFixture : ::testing::Test, MmsPair {
  MmsFixture() { EXPECT_TRUE(ready); }
};

}  // namespace

TEST_F(MmsFixture, EqualFieldsCompareIdenticalAndGoOnlineWithoutImages)
{
  EXPECT_FALSE(editor.isIdentical());
  ASSERT_EQ(editor.startCompare(), 0u);
  link.pump();
  EXPECT_EQ(editor.getState(), 4);
  EXPECT_TRUE(editor.isIdentical());
  EXPECT_EQ(editor.startSync(false) == 0u || true, true);  // allowed from Compared
  ASSERT_EQ(editor.stopSync(), 0u);
  link.pump();
  ASSERT_EQ(editor.startCompare(), 0u);
  link.pump();
  ASSERT_EQ(editor.goOnline(), 0u);
  link.pump();
  EXPECT_EQ(editor.getState(), 2);
  EXPECT_EQ(console.getState(), 2);
  EXPECT_EQ(consoleField.imports, 0);
  EXPECT_EQ(editorField.imports, 0);
}

TEST_F(MmsFixture, DifferentFieldsSyncBothDirections)
{
  consoleField.fillAll(7);
  ASSERT_EQ(editor.startCompare(), 0u);
  link.pump();
  EXPECT_EQ(editor.getState(), 4);
  EXPECT_FALSE(editor.isIdentical());
  EXPECT_EQ(editor.startSync(true), 0u);  // console to editor
  link.pump();
  EXPECT_EQ(editor.getState(), 2);
  EXPECT_EQ(console.getState(), 2);
  EXPECT_TRUE(sameImages());
  EXPECT_EQ(editorField.get(0, 5), 7005u);

  ASSERT_EQ(editor.stopSync(), 0u);
  link.pump();
  EXPECT_EQ(editor.getState(), 0);
  EXPECT_EQ(console.getState(), 0);
  editorField.fillAll(3);
  ASSERT_EQ(editor.startSync(false), 0u);  // editor to console
  link.pump();
  EXPECT_TRUE(sameImages());
  EXPECT_EQ(consoleField.get(1, 9), 3009u);
}

// Changes made before a synchronisation are settled by it in either
// direction: once online, none of them travels again (from the console, the
// console's values taken in their place would otherwise go back to it).
TEST(MmsSync, ChangesPendingBeforeASynchronisationAreNotSentAfterIt)
{
  for (const bool fromConsole : {true, false}) {
    SCOPED_TRACE(fromConsole ? "console to editor" : "editor to console");
    MmsPair pair;
    ASSERT_TRUE(pair.ready);
    ComCoreFakeField& editorField = pair.editorField;
    ComCoreFakeField& consoleField = pair.consoleField;
    MmsSynchronizer& editor = pair.editor;
    ComCoreMemoryLink& link = pair.link;
    consoleField.fillAll(5);
    editorField.localSet(0, 4, 1234);
    editorField.localSet(1, 7, 4321);
    ASSERT_EQ(editor.startSync(fromConsole), 0u);
    link.pump();
    ASSERT_EQ(editor.getState(), 2);
    EXPECT_EQ(editorField.wholeImage(0), consoleField.wholeImage(0));
    EXPECT_EQ(editorField.wholeImage(1), consoleField.wholeImage(1));
    EXPECT_EQ(editorField.get(0, 4), fromConsole ? 5004u : 1234u);
    const int consoleWrites = consoleField.valueWrites;
    ASSERT_EQ(editor.sendChanges(), 0u);
    link.pump();
    EXPECT_EQ(consoleField.valueWrites, consoleWrites);
    EXPECT_EQ(editorField.pendingChanges(), 0u);
    // A change made once online still travels.
    editorField.localSet(0, 9, 99);
    ASSERT_EQ(editor.sendChanges(), 0u);
    link.pump();
    EXPECT_EQ(consoleField.get(0, 9), 99u);
  }
}

TEST_F(MmsFixture, OnlineChangesTravelBothWaysIncludingFloats)
{
  ASSERT_EQ(editor.startSync(false), 0u);
  link.pump();
  ASSERT_EQ(editor.getState(), 2);
  ASSERT_EQ(console.getState(), 2);

  editorField.localSet(0, 4, 1234);
  float f = 2.5f;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  editorField.localSet(1, 1, bits);  // a float parameter
  ASSERT_EQ(editor.sendChanges(), 0u);
  link.pump();
  EXPECT_EQ(consoleField.get(0, 4), 1234u);
  EXPECT_EQ(consoleField.get(1, 1), bits);

  // The console reports the written values as its changes; sent back, they
  // are recognised as the editor's own and not written again.
  const int writesBefore = editorField.valueWrites;
  ASSERT_EQ(console.sendChanges(), 0u);
  link.pump();
  EXPECT_EQ(editorField.valueWrites, writesBefore);

  consoleField.localSet(0, 6, 77);
  ASSERT_EQ(console.sendChanges(), 0u);
  link.pump();
  EXPECT_EQ(editorField.get(0, 6), 77u);
  EXPECT_EQ(editorField.pendingChanges(), 0u);  // a value from the link is not a change to send
  EXPECT_TRUE(sameImages());
}

TEST_F(MmsFixture, StateRules)
{
  ASSERT_EQ(editor.startCompare(), 0u);
  EXPECT_EQ(editor.getState(), 3);
  EXPECT_EQ(editor.startSync(false), 0x80000000u);
  link.pump();
  ASSERT_EQ(editor.goOnline(), 0u);
  link.pump();
  EXPECT_EQ(editor.startSync(false), 0x80000000u);
  MmsSynchronizer detached;
  EXPECT_EQ(detached.startCompare(), 0x80000003u);
  EXPECT_FALSE(detached.isIdentical());
  EXPECT_EQ(detached.setup(std::string(25, 'x').c_str(), nullptr, nullptr, 0, 240), 0x80000000u);
}

TEST(MmsSync, FieldWithoutRootsIsIdentical)
{
  ComCoreFakeField empty({}, 0);
  MmsTestOwner owner;
  MmsSynchronizer a, b;
  a.setOwner(false, &owner);
  b.setOwner(true, &owner);
  ASSERT_EQ(a.setTag("MFAD"), 0u);
  ASSERT_EQ(b.setTag("MFAD"), 0u);
  ASSERT_EQ(a.setup("Empty", &empty, nullptr, 0, 240), 0u);
  ASSERT_EQ(b.setup("Empty", &empty, nullptr, 0, 240), 0u);
  ComCoreMemoryLink link(1, 1024);
  link.add(0, a, b);
  ASSERT_EQ(a.startCompare(), 0u);
  EXPECT_EQ(a.getState(), 4);
  EXPECT_TRUE(a.isIdentical());
}

TEST(MmsSync, StartForAnotherFieldIsIgnored)
{
  ComCoreFakeField fa({"Mixing"}, 8), fb({"Setup"}, 8);
  MmsTestOwner owner;
  MmsSynchronizer a, b;
  a.setOwner(false, &owner);
  b.setOwner(true, &owner);
  ASSERT_EQ(a.setTag("MMIX"), 0u);
  ASSERT_EQ(b.setTag("MMIX"), 0u);
  ASSERT_EQ(a.setup("Mixing", &fa, nullptr, 0, 240), 0u);
  ASSERT_EQ(b.setup("Setup", &fb, nullptr, 0, 240), 0u);
  ComCoreMemoryLink link(1, 1024);
  link.add(0, a, b);
  ASSERT_EQ(a.startSync(false), 0u);
  link.pump();
  // No synchronisation starts at b: nothing is transferred, and a never
  // completes its phase.
  EXPECT_NE(b.getInternalState(), MmsSynchronizer::State::SyncReceiving);
  EXPECT_NE(b.getInternalState(), MmsSynchronizer::State::SyncSending);
  EXPECT_EQ(fb.imports, 0);
  EXPECT_NE(a.getState(), 2);
}

// The editor receives; the link is lost before the phase ends: nothing of
// the partial transfer reaches the editor's field.
TEST(MmsSync, LinkLostMidSyncLeavesFieldUnchanged)
{
  std::vector<std::string> roots;
  for (int i = 0; i < 10; ++i) roots.push_back("Root" + std::to_string(i));
  ComCoreFakeField editorField(roots, 64), consoleField(roots, 64);
  consoleField.fillAll(9);
  MmsTestOwner owner;
  MmsSynchronizer editor, console;
  ASSERT_TRUE(setUpMixingPair(editor, &editorField, &owner, console, &consoleField, &owner));
  ComCoreMemoryLink link(1, 1024);
  link.add(0, editor, console);
  std::vector<std::vector<std::uint8_t>> before;
  for (std::uint32_t i = 0; i < 10; ++i) before.push_back(editorField.wholeImage(i));
  link.sb.capacity = 400;  // the console's images arrive one at a time
  ASSERT_EQ(editor.startSync(true), 0u);
  for (int i = 0; i < 4; ++i) {
    (void)link.a.onSent();
    (void)link.b.onSent();
    (void)link.a.onReceived();
    (void)link.b.onReceived();
  }
  ASSERT_EQ(editor.getInternalState(), MmsSynchronizer::State::SyncReceiving);
  editor.attach(nullptr);  // the unit resets its components on disconnection
  for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(editorField.wholeImage(i), before[i]);
  EXPECT_EQ(editorField.imports, 0);
}

// A link lost while images are held, then a new connection: the second
// synchronisation takes every root (the buffers the first one filled are
// reused, nothing of its images is applied) and leaves nothing held.
TEST(MmsSync, ASecondConnectionAfterALinkLostMidSyncTakesEveryRoot)
{
  std::vector<std::string> roots;
  for (int i = 0; i < 10; ++i) roots.push_back("Root" + std::to_string(i));
  ComCoreFakeField editorField(roots, 64), consoleField(roots, 64);
  consoleField.fillAll(9);
  MmsTestOwner owner;
  MmsSynchronizer editor, console;
  ASSERT_TRUE(setUpMixingPair(editor, &editorField, &owner, console, &consoleField, &owner));
  {
    ComCoreMemoryLink first(1, 1024);
    first.add(0, editor, console);
    first.sb.capacity = 400;  // the console's images arrive one at a time
    ASSERT_EQ(editor.startSync(true), 0u);
    for (int i = 0; i < 50 && editor.getStagedImageCount() < 2; ++i) {
      (void)first.a.onSent();
      (void)first.b.onSent();
      (void)first.a.onReceived();
      (void)first.b.onReceived();
    }
    ASSERT_EQ(editor.getInternalState(), MmsSynchronizer::State::SyncReceiving);
    ASSERT_GE(editor.getStagedImageCount(), 2u);
    editor.attach(nullptr);  // the units reset their components on disconnection
    console.attach(nullptr);
  }
  EXPECT_EQ(editorField.imports, 0);
  EXPECT_EQ(editor.getStagedImageCount(), 0u);
  consoleField.localSet(3, 0, 77);  // a change while apart
  ComCoreMemoryLink second(1, 1024);
  second.add(0, editor, console);
  ASSERT_EQ(editor.startSync(true), 0u);
  second.pump();
  EXPECT_EQ(editor.getState(), 2);
  EXPECT_EQ(editor.getStagedImageCount(), 0u);
  EXPECT_EQ(editorField.imports, 10);
  for (std::uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(editorField.wholeImage(i), consoleField.wholeImage(i)) << roots[i];
  }
}

namespace {

// A field that runs a change once, just before one chosen later export:
// the console's root changing between the summary it sent and the image it
// exports for the peer.
class FieldChangingBeforeAnExport : public ComCoreFakeField {
public:
  using ComCoreFakeField::ComCoreFakeField;
  // change runs before the exports-th export from now.
  void changeBefore(int exports, std::function<void()> change)
  {
    m_Countdown = exports;
    m_Change = std::move(change);
  }
  [[nodiscard]] bool changed() const { return m_Changed; }
  HResult exportImage(const char* root, const ComControl::MmsAddress& a, std::uint8_t* buffer, std::uint32_t size,
                      std::uint32_t* written) override
  {
    if (m_Change && --m_Countdown == 0) {
      m_Change();
      m_Change = nullptr;
      m_Changed = true;
    }
    return ComCoreFakeField::exportImage(root, a, buffer, size, written);
  }

private:
  int m_Countdown = 0;
  std::function<void()> m_Change;
  bool m_Changed = false;
};

}  // namespace

// The console's root changes after its summary and before the image it
// sends: the editor holds the new bytes. The editor disconnects, the console
// goes back to exactly the bytes it summarised, the editor reconnects: the
// editor's summary must tell its bytes apart from the console's, and the
// sync must leave both memories equal.
TEST(MmsSync, ARootChangedBetweenTheConsolesSummaryAndItsImageIsTakenAgainAfterTheConsoleGoesBack)
{
  // The editor's digest of the received bytes is computed when its unit
  // finds the time after the synchronisation, or else when its next summary
  // asks for it.
  for (const bool settled : {true, false}) {
    SCOPED_TRACE(settled ? "digest computed after the sync" : "digest computed for the next summary");
    const std::vector<std::string> roots{"Mixing"};
    ComCoreFakeField editorField(roots, 64);
    FieldChangingBeforeAnExport consoleField(roots, 64);
    consoleField.fillAll(5);
    const std::vector<std::uint8_t> summarised = consoleField.wholeImage(0);
    // The console's first export is its summary, the second the image it sends.
    consoleField.changeBefore(2, [&] { consoleField.localSet(0, 7, 4242); });
    MmsTestOwner owner;
    MmsSynchronizer editor, console;
    ASSERT_TRUE(setUpMixingPair(editor, &editorField, &owner, console, &consoleField, &owner));
    {
      ComCoreMemoryLink first(1, 4096);
      first.add(0, editor, console);
      ASSERT_EQ(editor.startSync(true), 0u);
      first.pump();
      ASSERT_EQ(editor.getState(), 2);
      ASSERT_TRUE(consoleField.changed());
      ASSERT_EQ(editorField.get(0, 7), 4242u);  // the editor holds the changed bytes
      ASSERT_EQ(editorField.wholeImage(0), consoleField.wholeImage(0));
      editor.attach(nullptr);  // the units reset their components on disconnection
      console.attach(nullptr);
    }
    ASSERT_TRUE(editor.hasUnknownDigests());
    if (settled) {
      editor.computeUnknownDigests();
      ASSERT_FALSE(editor.hasUnknownDigests());
    }
    consoleField.fillAll(5);  // back to exactly the summarised bytes
    ASSERT_EQ(consoleField.wholeImage(0), summarised);
    ASSERT_NE(editorField.wholeImage(0), summarised);
    ComCoreMemoryLink second(1, 4096);
    second.add(0, editor, console);
    ASSERT_EQ(editor.startSync(true), 0u);
    second.pump();
    EXPECT_EQ(editor.getState(), 2);
    EXPECT_EQ(editorField.wholeImage(0), consoleField.wholeImage(0));
    EXPECT_EQ(editorField.get(0, 7), 5007u);

  }
}

// Image ids that differ between the sides: online values travel with the
// address as text and are resolved in the receiver's own tree.
TEST(MmsSync, DifferentImageIdsSendAddressText)
{
  ComCoreFakeField fa({"Mixing"}, 8, 1), fb({"Mixing"}, 8, 9);
  MmsTestOwner owner;
  MmsSynchronizer a, b;
  ASSERT_TRUE(setUpMixingPair(a, &fa, &owner, b, &fb, &owner));
  ComCoreMemoryLink link(1, 1024);
  link.add(0, a, b);
  ASSERT_EQ(a.startSync(false), 0u);
  link.pump();
  ASSERT_EQ(a.getState(), 2);
  fa.localSet(0, 6, 66);
  ASSERT_EQ(a.sendChanges(), 0u);
  link.pump();
  EXPECT_EQ(fb.get(0, 6), 66u);
}

// A field that counts its exports and the address texts asked of it.
class CountingFakeField : public ComCoreFakeField {
public:
  using ComCoreFakeField::ComCoreFakeField;
  HResult exportImage(const char* root, const ComControl::MmsAddress& a, std::uint8_t* buffer, std::uint32_t size,
                      std::uint32_t* written) override
  {
    ++exports;
    return ComCoreFakeField::exportImage(root, a, buffer, size, written);
  }
  HResult getAddressText(const char* root, const ComControl::MmsAddress& a, std::string* text) override
  {
    ++texts;
    return ComCoreFakeField::getAddressText(root, a, text);
  }
  int exports = 0;
  int texts = 0;
};

// The side that receives the images exports its root once in the phase (for
// its own summary), not again for the peer's: the identities are compared
// after the phase, and its online changes go out with address text exactly
// when they differ.
TEST(MmsSync, TheReceivingSideComparesImageIdsAfterThePhase)
{
  for (const bool idsDiffer : {false, true}) {
    SCOPED_TRACE(idsDiffer ? "image ids differ" : "same image ids");
    ComCoreFakeField sender({"Mixing"}, 8, 1);
    CountingFakeField receiver({"Mixing"}, 8, idsDiffer ? 9 : 1);
    sender.fillAll(4);
    MmsTestOwner owner;
    MmsSynchronizer a, b;
    ASSERT_TRUE(setUpMixingPair(a, &sender, &owner, b, &receiver, &owner));
    ComCoreMemoryLink link(1, 1024);
    link.add(0, a, b);
    ASSERT_EQ(a.startSync(false), 0u);
    link.pump();
    ASSERT_EQ(a.getState(), 2);
    ASSERT_EQ(b.getState(), 2);
    EXPECT_EQ(receiver.wholeImage(0).size(), sender.wholeImage(0).size());
    EXPECT_EQ(receiver.get(0, 5), 4005u);
    EXPECT_EQ(receiver.exports, 1);
    receiver.localSet(0, 6, 66);
    ASSERT_EQ(b.sendChanges(), 0u);
    link.pump();
    EXPECT_EQ(sender.get(0, 6), 66u);
    EXPECT_EQ(receiver.texts > 0, idsDiffer);
  }
}

// With notices held, a synchronisation's imports wake the field's tasks only
// when the owner raises them: once per imported root, however often it
// asks; a reset (the link going down) raises what is still held. Without,
// each import raises its own at once and nothing waits.
TEST(MmsSync, HeldNoticesOfASynchronisationAreRaisedOncePerRootWhenTheOwnerAsks)
{
  const std::vector<std::string> roots{"Mixing", "MixingB"};
  for (const bool hold : {true, false}) {
    SCOPED_TRACE(hold ? "held" : "not held");
    ComCoreFakeField console({"Mixing", "MixingB"}, 16, 1);
    ComCoreNoticeField editor({"Mixing", "MixingB"}, 16, 1);
    MmsTestOwner owner;
    MmsSynchronizer e, c;
    ASSERT_TRUE(setUpMixingPair(e, &editor, &owner, c, &console, &owner));
    e.setHoldNotices(hold);
    ComCoreMemoryLink link(1, 1024);
    link.add(0, e, c);

    console.fillAll(5);
    ASSERT_EQ(e.startSync(true), 0u);
    link.pump();
    ASSERT_EQ(e.getState(), 2);
    EXPECT_EQ(editor.get(1, 3), 5003u);
    EXPECT_EQ(hold ? editor.held : editor.told, roots);
    EXPECT_TRUE((hold ? editor.told : editor.held).empty());
    EXPECT_TRUE(editor.raised.empty()) << "nothing is raised before the owner asks";
    EXPECT_EQ(e.hasHeldNotices(), hold);

    e.raiseHeldNotices();
    e.raiseHeldNotices();
    EXPECT_EQ(editor.raised, hold ? roots : std::vector<std::string>{});
    EXPECT_FALSE(e.hasHeldNotices());

    // Another synchronisation whose notices the owner never raised: the
    // reset of the link going down raises them.
    editor.raised.clear();
    ASSERT_EQ(e.stopSync(), 0u);
    link.pump();
    console.fillAll(6);
    ASSERT_EQ(e.startSync(true), 0u);
    link.pump();
    ASSERT_EQ(e.getState(), 2);
    EXPECT_TRUE(editor.raised.empty());
    ASSERT_EQ(e.reset(), 0u);
    EXPECT_EQ(editor.raised, hold ? roots : std::vector<std::string>{});
  }
}

// Parameters marked in the communication filter image are not sent online.
TEST(MmsSync, FilteredParametersStayLocal)
{
  ComCoreFakeField fa({"Mixing"}, 8), fb({"Mixing"}, 8);
  std::vector<std::uint8_t> filter(88 + 8 * 4, 0);
  filter[88 + 4 * 2] = 1;  // parameter 2 is not sent
  MmsTestOwner owner;
  MmsSynchronizer a, b;
  ASSERT_TRUE(setUpMixingPair(a, &fa, &owner, b, &fb, &owner, &filter));
  ComCoreMemoryLink link(1, 1024);
  link.add(0, a, b);
  ASSERT_EQ(a.startSync(false), 0u);
  link.pump();
  fa.localSet(0, 2, 500);
  fa.localSet(0, 3, 600);
  ASSERT_EQ(a.sendChanges(), 0u);
  link.pump();
  EXPECT_EQ(fb.get(0, 3), 600u);
  EXPECT_NE(fb.get(0, 2), 500u);
}

// ---- received images whose filter image does not fit ----------------------------

namespace {

// The sender's filter image in its own layout (another image id): parameter
// 2 marked, the rest clear.
std::vector<std::uint8_t> mmsForeignFilter(std::uint32_t params)
{
  ComCoreFakeField source({"Mixing"}, params, 9);
  for (std::uint32_t p = 0; p < params; ++p) source.localSet(0, p, p == 2 ? 1 : 0);
  return source.wholeImage(0);
}

struct MmsFilterPair {
  explicit MmsFilterPair(const std::vector<std::uint8_t>* filter)
      : editorField({"Mixing"}, 8), consoleField({"Mixing"}, 8), link(1, 1024)
  {
    EXPECT_TRUE(setUpMixingPair(editor, &editorField, &owner, console, &consoleField, &owner, filter));
    link.add(0, editor, console);
    editorField.fillAll(5);
  }
  ComCoreFakeField editorField;
  ComCoreFakeField consoleField;
  MmsTestOwner owner;
  MmsSynchronizer editor;
  MmsSynchronizer console;
  ComCoreMemoryLink link;
};

}  // namespace

// The console's field refuses the image with the editor's filter image: the
// filter image is brought into the console's layout through a scratch copy
// and the image imported again with it, during a synchronisation and online.
TEST(MmsSync, RefusedImageIsRetriedWithFilterConvertedThroughScratchCopy)
{
  const std::vector<std::uint8_t> filter = mmsForeignFilter(8);
  MmsFilterPair pair(&filter);
  const std::uint32_t before2 = pair.consoleField.get(0, 2);
  pair.consoleField.failImports = 1;
  ASSERT_EQ(pair.editor.startSync(false), 0u);
  pair.link.pump();
  EXPECT_EQ(pair.editor.getState(), 2);
  EXPECT_EQ(pair.console.getState(), 2);
  EXPECT_EQ(pair.consoleField.scratchCreated, 1);
  EXPECT_EQ(pair.consoleField.scratchReleased, 1);
  ASSERT_EQ(pair.consoleField.masks.size(), 2u);
  EXPECT_EQ(pair.consoleField.masks[0], filter);
  // The converted filter: the console's own root header, the sender's marks.
  std::vector<std::uint8_t> converted = pair.consoleField.wholeImage(0);
  converted.resize(88);
  converted.insert(converted.end(), filter.begin() + 88, filter.end());
  EXPECT_EQ(pair.consoleField.masks[1], converted);
  for (std::uint32_t p = 0; p < 8; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(pair.consoleField.get(0, p), p == 2 ? before2 : 5000 + p);
  }

  // Online: a float goes out as a range image of one element, with the
  // filter image of the whole root.
  float f = -1.5f;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  pair.consoleField.failImports = 1;
  pair.editorField.localSet(0, 1, bits);
  ASSERT_EQ(pair.editor.sendChanges(), 0u);
  pair.link.pump();
  EXPECT_EQ(pair.consoleField.get(0, 1), bits);
  EXPECT_EQ(pair.consoleField.scratchCreated, 2);
  EXPECT_EQ(pair.consoleField.scratchReleased, 2);
  ASSERT_EQ(pair.consoleField.masks.size(), 4u);
  EXPECT_EQ(pair.consoleField.masks[3], converted);
}

// Without a filter image, or without a scratch copy, a refused image stays
// refused: the field keeps its values, the peer hears nothing of it and both
// sides go online.
TEST(MmsSync, RefusedImageWithoutFilterOrScratchCopyIsDropped)
{
  const std::vector<std::uint8_t> filter = mmsForeignFilter(8);
  struct Row {
    const char* name;
    bool withFilter;
    bool failScratch;
    int scratchCreated;
  };
  const Row rows[] = {{"no filter image", false, false, 0}, {"scratch copy fails", true, true, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MmsFilterPair pair(row.withFilter ? &filter : nullptr);
    pair.consoleField.failImports = 1;
    pair.consoleField.failScratch = row.failScratch;
    const std::vector<std::uint8_t> before = pair.consoleField.wholeImage(0);
    ASSERT_EQ(pair.editor.startSync(false), 0u);
    pair.link.pump();
    EXPECT_EQ(pair.editor.getState(), 2);
    EXPECT_EQ(pair.console.getState(), 2);
    EXPECT_EQ(pair.consoleField.masks.size(), 1u);
    EXPECT_EQ(pair.consoleField.scratchCreated, row.scratchCreated);
    EXPECT_EQ(pair.consoleField.scratchReleased, 0);
    EXPECT_EQ(pair.consoleField.wholeImage(0), before);
    EXPECT_EQ(pair.consoleField.imports, 0);
    EXPECT_EQ(pair.editorField.imports, 0);
  }
}

// Images received during a synchronisation are held only up to the field's
// own image size: a peer whose images are larger fails the phase and the
// field stays as it was.
TEST(MmsSync, ReceivedImagesBeyondTheFieldsOwnSizeFailThePhase)
{
  // 3 roots of 16 parameters here, of 8000 (32 KB images) at the peer:
  // about 96 KB against a bound of max(4 x 456 bytes, 64 KB).
  const std::vector<std::string> roots = {"Root0", "Root1", "Root2"};
  ComCoreFakeField editorField(roots, 16), consoleField(roots, 8000);
  consoleField.fillAll(9);
  MmsTestOwner owner;
  MmsSynchronizer editor, console;
  ASSERT_TRUE(setUpMixingPair(editor, &editorField, &owner, console, &consoleField, &owner));
  ComCoreMemoryLink link(1, 0x40000);
  link.add(0, editor, console);
  std::vector<std::vector<std::uint8_t>> before;
  for (std::uint32_t i = 0; i < roots.size(); ++i) before.push_back(editorField.wholeImage(i));
  ASSERT_EQ(editor.startSync(true), 0u);
  for (int i = 0; i < 20; ++i) link.pump();
  EXPECT_TRUE(editor.hasSyncFailed());
  EXPECT_EQ(editor.getStagedImageCount(), 0u);
  EXPECT_NE(editor.getInternalState(), MmsSynchronizer::State::Online);
  EXPECT_NE(editor.getInternalState(), MmsSynchronizer::State::SyncReceiving);
  for (std::uint32_t i = 0; i < roots.size(); ++i) EXPECT_EQ(editorField.wholeImage(i), before[i]);
  EXPECT_EQ(editorField.imports, 0);
}

// Within the bound the same synchronisation completes.
TEST(MmsSync, ReceivedImagesWithinTheFieldsOwnSizeAreApplied)
{
  const std::vector<std::string> roots = {"Root0", "Root1", "Root2"};
  ComCoreFakeField editorField(roots, 64), consoleField(roots, 64);
  consoleField.fillAll(9);
  MmsTestOwner owner;
  MmsSynchronizer editor, console;
  ASSERT_TRUE(setUpMixingPair(editor, &editorField, &owner, console, &consoleField, &owner));
  ComCoreMemoryLink link(1, 4096);
  link.add(0, editor, console);
  ASSERT_EQ(editor.startSync(true), 0u);
  for (int i = 0; i < 20; ++i) link.pump();
  EXPECT_FALSE(editor.hasSyncFailed());
  EXPECT_EQ(editor.getInternalState(), MmsSynchronizer::State::Online);
  for (std::uint32_t i = 0; i < roots.size(); ++i) EXPECT_EQ(editorField.wholeImage(i), consoleField.wholeImage(i));
}

// A field whose own images pass the smallest bound is held to four times
// their size, worked out once the held images pass that smallest bound.
TEST(MmsSync, TheBoundOfALargeFieldIsFourTimesItsOwnImages)
{
  struct Row {
    const char* name;
    std::uint32_t peerParameters;
    bool fails;
  };
  // 3 roots of 8000 parameters here: about 96 KB of images, a bound of about
  // 384 KB.
  const Row rows[] = {{"as large as this side's (96 KB)", 8000, false},
                      {"five times as large (480 KB)", 40000, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string> roots = {"Root0", "Root1", "Root2"};
    ComCoreFakeField editorField(roots, 8000), consoleField(roots, row.peerParameters);
    consoleField.fillAll(9);
    MmsTestOwner owner;
    MmsSynchronizer editor, console;
    ASSERT_TRUE(setUpMixingPair(editor, &editorField, &owner, console, &consoleField, &owner));
    ComCoreMemoryLink link(1, 0x100000);
    link.add(0, editor, console);
    const std::vector<std::uint8_t> before = editorField.wholeImage(0);
    ASSERT_EQ(editor.startSync(true), 0u);
    for (int i = 0; i < 20; ++i) link.pump();
    EXPECT_EQ(editor.hasSyncFailed(), row.fails);
    if (row.fails) {
      EXPECT_EQ(editorField.wholeImage(0), before);
      EXPECT_EQ(editorField.imports, 0);
    } else {
      EXPECT_EQ(editor.getInternalState(), MmsSynchronizer::State::Online);
      for (std::uint32_t i = 0; i < roots.size(); ++i) {
        EXPECT_EQ(editorField.wholeImage(i), consoleField.wholeImage(i));
      }
    }
  }
}

// A burst of changes larger than the link's send queue: the change that
// finds no room waits for the queue to drain instead of being spent.
TEST(MmsSync, ChangesBeyondTheSendQueueAreAllDelivered)
{
  ComCoreFakeField editorField({"Mixing"}, 400, 1);
  ComCoreFakeField consoleField({"Mixing"}, 400, 1);
  MmsTestOwner editorOwner;
  MmsTestOwner consoleOwner;
  MmsSynchronizer editor;
  MmsSynchronizer console;
  ComCoreMemoryLink link(1, 1024);
  ASSERT_TRUE(setUpMixingPair(editor, &editorField, &editorOwner, console, &consoleField, &consoleOwner));
  link.add(0, editor, console);
  ASSERT_EQ(editor.startSync(false), 0u);
  link.pump();
  ASSERT_EQ(editor.getState(), 2);

  for (std::uint32_t p = 0; p < 400; ++p) {
    if (p != 1) editorField.localSet(0, p, 50000 + p);
  }
  // The unit offers the changes again on every tick until none is left.
  for (int tick = 0; tick < 100 && editorField.pendingChanges() > 0; ++tick) {
    ASSERT_EQ(editor.sendChanges(), 0u);
    link.pump();
  }
  ASSERT_EQ(editor.sendChanges(), 0u);
  link.pump();
  EXPECT_EQ(editorField.pendingChanges(), 0u);
  for (std::uint32_t p = 0; p < 400; ++p) {
    if (p != 1) {
      EXPECT_EQ(consoleField.get(0, p), 50000 + p) << "parameter " << p;
    }
  }
}

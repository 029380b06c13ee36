// The memory synchronizer over real memory fields: the field facade on its
// own, then end to end on 127.0.0.1 between the editor's unit and the
// stand-in console, both holding the QZ6 memory built from its definitions.
#include "comctrl_ConsolePeer.h"
#include "comctrl_MmsFieldFacade.h"
#include "comctrl_ServerUnit.h"

#include "comctrl_test_link.h"
#include "comctrl_test_loop.h"
#include "comctrl_test_mms.h"
#include "comctrl_test_util.h"
#include "vsock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using ComControl::ConsolePeer;
using ComControl::ConsolePeerConfig;
using ComControl::ConsoleUnit;
using ComControl::IMmsFacade;
using ComControl::MmsAddress;
using ComControl::MmsFieldFacade;
using ComControl::MmsSynchronizer;
using ComControl::MmsWriteOrigin;

namespace {

// A small field with real-number parameters (the model definitions have
// none): one at the top of the root, one in each element of an array.
const char* const kFieldLinkTuningXml =
    "<function name=\"Tuning\" stringsize=\"64\" version=\"01.00.00\"><collections>"
    "<parameter name=\"Master\" type=\"float\"><minimum>-100</minimum><maximum>100</maximum><default>0</default>"
    "</parameter>"
    "<collection name=\"Band\" arraysize=\"4\">"
    "<parameter name=\"Gain\" type=\"float\"><minimum>-18</minimum><maximum>18</maximum><default>0</default>"
    "</parameter>"
    "<parameter name=\"Q\" type=\"uint8_t\"><minimum>0</minimum><maximum>10</maximum><default>1</default>"
    "</parameter>"
    "</collection>"
    "</collections></function>";

// The synchronised fields of the QZ6 memory (all but Fading), Property
// first, and the real-number test field last.
const char* const kFieldLinkNames[] = {"Property",   "Mixing",       "Processing",  "FX",          "Setup",
                                       "StaticSetup", "Security",    "Volatile",    "Status",      "Calibration",
                                       "SceneList",  "SceneStatus",  "SceneInfo",   "PresetInfo",  "ProjectInfo",
                                       "ConsoleSetup", "Diagnostics", "ConsoleStatus", "Tuning"};
const char* const kFieldLinkShort[] = {"PRP", "MIX", "PRC", "FX",  "SET", "SST", "SEC", "VOL", "STA", "CAL",
                                       "SCL", "SCS", "SCI", "PRI", "PJI", "CSU", "DIA", "CST", "TUN"};
constexpr std::uint32_t kFieldLinkCount = sizeof kFieldLinkNames / sizeof kFieldLinkNames[0];
constexpr std::uint32_t kFieldLinkMixing = 1;
constexpr std::uint32_t kFieldLinkTuning = kFieldLinkCount - 1;

const char* const kFieldLinkPassword = "s3cret";

// One side's memory: every field with its link facade.
struct FieldLinkSide {
  explicit FieldLinkSide(std::uint32_t taskKey)
  {
    for (std::uint32_t i = 0; i < kFieldLinkCount; ++i) {
      HResult r = 0x80000000u;
      const std::string name = kFieldLinkNames[i];
      fields.push_back(i == kFieldLinkTuning ? comCoreTextField(&trigger, &lock, name, kFieldLinkTuningXml, &r)
                                             : comCoreModelField(&trigger, &lock, "QZ6", name, &r));
      EXPECT_EQ(r, 0u) << name;
      facades.push_back(std::make_unique<MmsFieldFacade>(fields.back().get(), taskKey));
      EXPECT_EQ(facades.back()->attach(), 0u) << name;
    }
  }
  ComCoreFieldLock lock;
  ComCoreFieldTrigger trigger;
  std::vector<std::unique_ptr<MMS::Field>> fields;
  std::vector<std::unique_ptr<MmsFieldFacade>> facades;
};

bool fieldLinkTextEquals(const HVariant& v, const char* text)
{
  return v.getType() == HVariant::String && v.toString() != nullptr && std::strcmp(v.toString(), text) == 0;
}

HVariant fieldLinkFloat(float f)
{
  HVariant v;
  (void)v.setFloat(f);
  return v;
}

HVariant fieldLinkText(const char* text)
{
  HVariant v;
  (void)v.setString(text, 64);
  return v;
}

}  // namespace

// ---- the facade on its own --------------------------------------------------------

TEST(MmsFieldFacade, ChangesValuesAndAddressesOfARealField)
{
  ComCoreFieldLock lock;
  ComCoreFieldTrigger trigger;
  HResult r = 1;
  std::unique_ptr<MMS::Field> a = comCoreModelField(&trigger, &lock, "QZ6", "Mixing", &r);
  ASSERT_EQ(r, 0u);
  MmsFieldFacade facade(a.get(), 0x51);
  ASSERT_EQ(facade.attach(), 0u);
  MmsFieldFacade second(a.get(), 0x51);
  EXPECT_EQ(second.attach(), 0x80000009u);  // the key is taken

  char root[ComControl::MMS_ROOT_NAME_SIZE] = {};
  ASSERT_EQ(facade.getDefaultRootName(root), 0u);
  EXPECT_STREQ(root, "Mixing");

  // Address text and node handles both ways.
  MmsAddress level;
  ASSERT_TRUE(comCoreAddress(facade, root, "InputChannel/Fader/Level", {5, 0, 0}, &level));
  std::string text;
  ASSERT_EQ(facade.getAddressText(root, level, &text), 0u);
  EXPECT_EQ(text, "InputChannel/Fader/Level");
  MmsAddress bad;
  EXPECT_TRUE(hlib_failed(facade.resolveAddressText(root, "InputChannel/NoSuch", &bad)));

  // A change by another writer is pending once, with its writer as origin.
  MmsAddress none;
  EXPECT_TRUE(hlib_failed(facade.getNextChange(root, &none)));
  ASSERT_FALSE(hlib_failed(comCoreSet(*a, root, "InputChannel/Fader/Level", {5, 0, 0}, HVariant(std::int32_t{-1200}), 9)));
  MmsAddress changed;
  ASSERT_EQ(facade.getNextChange(root, &changed), 0u);
  ASSERT_EQ(changed.depth, 3u);
  EXPECT_EQ(0, std::memcmp(changed.nodes, level.nodes, sizeof level.nodes));
  EXPECT_EQ(changed.indices[0], 5u);
  HVariant value;
  std::uint8_t origin = 0;
  ASSERT_EQ(facade.getValue(root, changed, &value, &origin), 0u);
  EXPECT_EQ(value.toInt(), -1200);
  EXPECT_EQ(origin, 9);
  EXPECT_TRUE(hlib_failed(facade.getNextChange(root, &none)));

  // What the link writes is not pending for the link.
  level.indices[0] = 6;
  ASSERT_EQ(facade.setValue(root, level, HVariant(std::int32_t{-500}), MmsWriteOrigin{1, 0xF0, 0, 0}), 0u);
  EXPECT_EQ(comCoreGet(*a, root, "InputChannel/Fader/Level", {6, 0, 0}).toInt(), -500);
  EXPECT_TRUE(hlib_failed(facade.getNextChange(root, &none)));
  // With the notification flag the write is pending for the link too.
  level.indices[0] = 7;
  ASSERT_EQ(facade.setValue(root, level, HVariant(std::int32_t{-400}), MmsWriteOrigin{1, 0xF0, 0, 1}), 0u);
  ASSERT_EQ(facade.getNextChange(root, &changed), 0u);
  EXPECT_EQ(changed.indices[0], 7u);

  // A whole-root image carries the memory to another field byte for byte.
  std::unique_ptr<MMS::Field> b = comCoreModelField(&trigger, &lock, "QZ6", "Mixing", &r);
  ASSERT_EQ(r, 0u);
  MmsFieldFacade other(b.get(), 0x52);
  ASSERT_EQ(other.attach(), 0u);
  EXPECT_GT(comCoreScramble(*a, root, 3, 17, 4), 10u);
  std::uint32_t size = 0;
  ASSERT_EQ(facade.getExportSize(root, MmsAddress{}, &size), 0u);
  std::vector<std::uint8_t> image(size);
  std::uint32_t written = 0;
  ASSERT_EQ(facade.exportImage(root, MmsAddress{}, image.data(), size, &written), 0u);
  ASSERT_EQ(written, size);
  EXPECT_NE(comCoreFieldImage(*a), comCoreFieldImage(*b));
  ASSERT_EQ(other.importImage(root, MmsAddress{}, image.data(), size, nullptr, 0, MmsWriteOrigin{}), 0u);
  EXPECT_EQ(comCoreFieldImage(*a), comCoreFieldImage(*b));
  EXPECT_TRUE(hlib_failed(other.getNextChange(root, &none)));  // the link's own import

  // An image imported by someone else is a pending range; sending it spends
  // the single changes inside it.
  ASSERT_EQ(facade.clearChanges(), 0u);
  ASSERT_FALSE(hlib_failed(comCoreSet(*b, root, "InputChannel/Fader/Level", {3, 0, 0}, HVariant(std::int32_t{-100}), 2)));
  MmsAddress channel3;
  ASSERT_TRUE(comCoreAddress(other, root, "InputChannel", {3}, &channel3));
  ASSERT_EQ(other.getExportSize(root, channel3, &size), 0u);
  image.assign(size, 0);
  ASSERT_EQ(other.exportImage(root, channel3, image.data(), size, &written), 0u);
  ASSERT_FALSE(hlib_failed(a->importImage(image.data(), written, nullptr, 0, root, channel3.nodes, channel3.indices,
                                          1, 2, false, 0, 0)));
  bool range = false;
  ASSERT_EQ(facade.isRangeChange(root, &range), 0u);
  EXPECT_TRUE(range);
  MmsAddress changedRange;
  ASSERT_EQ(facade.getNextChangedRange(root, &changedRange), 0u);
  // The field flags the enclosing elements as well: the range found first
  // covers channel 3.
  EXPECT_TRUE(changedRange.depth == 0 || (changedRange.depth == 1 && changedRange.indices[0] == 3u));
  ASSERT_EQ(facade.isRangeChange(root, &range), 0u);
  EXPECT_FALSE(range);
  EXPECT_TRUE(hlib_failed(facade.getNextChange(root, &none)));

  // A parameter address exports nothing: the field exports collections.
  EXPECT_TRUE(hlib_failed(facade.getExportSize(root, level, &size)));
}

// Held bytes compared with a QZ6 root where it lies answer as the root's
// export compared with them (the facade's general way): its own export,
// the same bytes after the root changed, another memory's export, one data
// byte changed, and the export cut short.
TEST(MmsFieldFacade, ComparingARootWithHeldBytesAnswersAsItsExportCompared)
{
  ComCoreFieldLock lock;
  ComCoreFieldTrigger trigger;
  HResult r = 1;
  std::unique_ptr<MMS::Field> a = comCoreModelField(&trigger, &lock, "QZ6", "Mixing", &r);
  ASSERT_EQ(r, 0u);
  std::unique_ptr<MMS::Field> b = comCoreModelField(&trigger, &lock, "QZ6", "Mixing", &r);
  ASSERT_EQ(r, 0u);
  MmsFieldFacade facade(a.get(), 0x51);
  MmsFieldFacade other(b.get(), 0x52);
  const char* root = "Mixing";
  const auto exportOf = [root](IMmsFacade& f) {
    std::uint32_t size = 0;
    EXPECT_EQ(f.getExportSize(root, MmsAddress{}, &size), 0u);
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    EXPECT_EQ(f.exportImage(root, MmsAddress{}, image.data(), size, &written), 0u);
    image.resize(written);
    return image;
  };
  const auto check = [&](const char* what, const std::vector<std::uint8_t>& held, bool expected) {
    SCOPED_TRACE(what);
    bool inPlace = !expected;
    bool exported = !expected;
    const auto size = static_cast<std::uint32_t>(held.size());
    ASSERT_EQ(facade.compareWholeImage(root, held.data(), size, &inPlace), 0u);
    ASSERT_EQ(facade.IMmsFacade::compareWholeImage(root, held.data(), size, &exported), 0u);
    EXPECT_EQ(exported, inPlace);
    EXPECT_EQ(expected, inPlace);
  };
  EXPECT_GT(comCoreScramble(*b, root, 1, 5, 4), 10u);
  std::vector<std::uint8_t> held = exportOf(facade);
  check("its own export", held, true);
  std::vector<std::uint8_t> oneByte = held;
  oneByte[oneByte.size() / 2] ^= 1;
  check("one data byte changed", oneByte, false);
  check("cut short", std::vector<std::uint8_t>(held.begin(), held.end() - 4), false);
  check("another memory's export", exportOf(other), false);
  EXPECT_GT(comCoreScramble(*a, root, 2, 97, 4), 10u);
  check("its export before the root changed", held, false);
  check("its export after the root changed", exportOf(facade), true);
}

TEST(MmsFieldFacade, FilterImageLookupThroughScratchField)
{
  ComCoreFieldLock lock;
  ComCoreFieldTrigger trigger;
  HResult r = 1;
  std::unique_ptr<MMS::Field> field = comCoreModelField(&trigger, &lock, "QZ6", "Mixing", &r);
  ASSERT_EQ(r, 0u);
  std::unique_ptr<MMS::Field> scratch = comCoreModelField(&trigger, &lock, "QZ6", "Mixing", &r);
  ASSERT_EQ(r, 0u);
  std::unique_ptr<MMS::Field> filterSource = comCoreModelField(&trigger, &lock, "QZ6", "Mixing", &r);
  ASSERT_EQ(r, 0u);
  ASSERT_FALSE(
      hlib_failed(comCoreSet(*filterSource, "Mixing", "InputChannel/Fader/Level", {2, 0, 0}, HVariant(std::int32_t{1}), 1)));
  std::vector<std::uint8_t> filter(200000);
  std::uint32_t written = 0;
  ASSERT_FALSE(hlib_failed(filterSource->exportImage(filter.data(), &written, static_cast<std::uint32_t>(filter.size()),
                                                     "Mixing", nullptr, nullptr, 0, true, false,
                                                     MMS::BYTE_ORDER_LITTLE, 0, false, nullptr)));
  filter.resize(written);

  MmsFieldFacade without(field.get(), 0x53);
  MmsFieldFacade facade(field.get(), 0x54, scratch.get());
  MmsAddress level;
  ASSERT_TRUE(comCoreAddress(facade, "Mixing", "InputChannel/Fader/Level", {2, 0, 0}, &level));
  HVariant mark;
  EXPECT_TRUE(hlib_failed(without.getImageValue(filter.data(), written, "Mixing", level, &mark)));
  ASSERT_EQ(facade.getImageValue(filter.data(), written, "Mixing", level, &mark), 0u);
  EXPECT_EQ(mark.toInt(), 1);
  level.indices[0] = 4;
  ASSERT_EQ(facade.getImageValue(filter.data(), written, "Mixing", level, &mark), 0u);
  EXPECT_EQ(mark.toInt(), -32768);  // the default
  // A damaged image is refused.
  std::vector<std::uint8_t> damaged(filter.begin(), filter.begin() + 100);
  EXPECT_TRUE(hlib_failed(facade.getImageValue(damaged.data(), 100, "Mixing", level, &mark)));
}

// A scratch copy holds every root of the field with its present contents;
// what is written into it stays there; released (or left to the facade), it
// is freed.
TEST(MmsFieldFacade, ScratchCopyHoldsTheSameRootsAndContents)
{
  ComCoreFieldLock lock;
  ComCoreFieldTrigger trigger;
  HResult r = 1;
  std::unique_ptr<MMS::Field> field = comCoreMakeField(
      &trigger, &lock,
      [](MMS::Field& f) {
        HResult l = comCoreLoadRoot(f, "QZ6", "Mixing", "Mixing");
        if (hlib_failed(l)) return l;
        const std::string xml = kFieldLinkTuningXml;
        return MMS::loadDefinitionText(&f, "Tuning", 7, "Tuning", 7, xml.c_str(),
                                       static_cast<std::uint32_t>(xml.size()), MMS::LOAD_CALLER_MANAGES);
      },
      &r);
  ASSERT_EQ(r, 0u);
  ASSERT_GT(comCoreScramble(*field, "Mixing", 3, 7, 9), 0u);
  ASSERT_FALSE(hlib_failed(comCoreSet(*field, "Tuning", "Master", {0}, fieldLinkFloat(12.5f), 9)));
  MmsFieldFacade facade(field.get(), 0x55);
  ASSERT_EQ(facade.attach(), 0u);

  EXPECT_EQ(facade.createScratchField(nullptr), 0x80000002u);
  IMmsFacade* scratch = nullptr;
  ASSERT_EQ(facade.createScratchField(&scratch), 0u);
  ASSERT_NE(scratch, nullptr);
  EXPECT_EQ(facade.getScratchFieldCount(), 1u);

  std::uint32_t count = 0;
  std::uint32_t scratchCount = 0;
  ASSERT_EQ(facade.getRootCount(&count), 0u);
  ASSERT_EQ(scratch->getRootCount(&scratchCount), 0u);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(scratchCount, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    char name[ComControl::MMS_ROOT_NAME_SIZE] = {};
    char scratchName[ComControl::MMS_ROOT_NAME_SIZE] = {};
    ASSERT_EQ(facade.getRootName(i, name), 0u);
    ASSERT_EQ(scratch->getRootName(i, scratchName), 0u);
    SCOPED_TRACE(name);
    EXPECT_STREQ(scratchName, name);
    std::uint32_t size = 0;
    std::uint32_t scratchSize = 0;
    ASSERT_EQ(facade.getExportSize(name, MmsAddress{}, &size), 0u);
    ASSERT_EQ(scratch->getExportSize(name, MmsAddress{}, &scratchSize), 0u);
    ASSERT_EQ(scratchSize, size);
    std::vector<std::uint8_t> image(size);
    std::vector<std::uint8_t> scratchImage(size);
    std::uint32_t written = 0;
    std::uint32_t scratchWritten = 0;
    ASSERT_EQ(facade.exportImage(name, MmsAddress{}, image.data(), size, &written), 0u);
    ASSERT_EQ(scratch->exportImage(name, MmsAddress{}, scratchImage.data(), size, &scratchWritten), 0u);
    ASSERT_EQ(scratchWritten, written);
    EXPECT_TRUE(image == scratchImage);
  }

  // A write into the copy neither changes the field nor becomes its change.
  MmsAddress master;
  ASSERT_TRUE(comCoreAddress(*scratch, "Tuning", "Master", {0}, &master));
  ASSERT_FALSE(hlib_failed(scratch->setValue("Tuning", master, fieldLinkFloat(-3.0f), MmsWriteOrigin{1, 0xF0, 0, 1})));
  HVariant value;
  ASSERT_EQ(scratch->getValue("Tuning", master, &value, nullptr), 0u);
  EXPECT_EQ(value.toFloat(), -3.0f);
  EXPECT_EQ(comCoreGet(*field, "Tuning", "Master", {0}).toFloat(), 12.5f);
  MmsAddress change;
  EXPECT_TRUE(hlib_failed(facade.getNextChange("Tuning", &change)));

  facade.releaseScratchField(nullptr);  // not one of its copies: ignored
  EXPECT_EQ(facade.getScratchFieldCount(), 1u);
  facade.releaseScratchField(scratch);
  EXPECT_EQ(facade.getScratchFieldCount(), 0u);
  // One left for the facade to delete (the sanitizer build reports a leak).
  ASSERT_EQ(facade.createScratchField(&scratch), 0u);
  EXPECT_EQ(facade.getScratchFieldCount(), 1u);
}

TEST(MmsFieldFacade, ScratchCopyNeedsAMemoryField)
{
  MMS::Base engine(nullptr);
  MmsFieldFacade facade(&engine, 0x56);
  IMmsFacade* scratch = reinterpret_cast<IMmsFacade*>(&engine);
  EXPECT_EQ(facade.createScratchField(&scratch), 0x80000003u);
  EXPECT_EQ(scratch, nullptr);
  MmsFieldFacade none(nullptr, 0x57);
  EXPECT_EQ(none.createScratchField(&scratch), 0x80000003u);
}

namespace {

// The sender's definition of Tuning has one parameter more: the receiver's
// field refuses its filter image as it is.
const char* const kFieldLinkTuningWiderXml =
    "<function name=\"Tuning\" stringsize=\"64\" version=\"01.00.01\"><collections>"
    "<parameter name=\"Master\" type=\"float\"><minimum>-100</minimum><maximum>100</maximum><default>0</default>"
    "</parameter>"
    "<parameter name=\"Trim\" type=\"uint8_t\"><minimum>0</minimum><maximum>10</maximum><default>0</default>"
    "</parameter>"
    "<collection name=\"Band\" arraysize=\"4\">"
    "<parameter name=\"Gain\" type=\"float\"><minimum>-18</minimum><maximum>18</maximum><default>0</default>"
    "</parameter>"
    "<parameter name=\"Q\" type=\"uint8_t\"><minimum>0</minimum><maximum>10</maximum><default>1</default>"
    "</parameter>"
    "</collection>"
    "</collections></function>";

std::vector<std::uint8_t> fieldLinkRootImage(MMS::IField& field, const char* root)
{
  std::uint32_t size = 0;
  if (hlib_failed(field.getImageSize(&size, root, nullptr, 0, true)) || size == 0) return {};
  std::vector<std::uint8_t> image(size);
  std::uint32_t written = 0;
  if (hlib_failed(field.exportImage(image.data(), &written, size, root, nullptr, nullptr, 0, true, false,
                                    MMS::BYTE_ORDER_LITTLE, 0, false, nullptr))) {
    return {};
  }
  image.resize(written);
  return image;
}

}  // namespace

// Real fields whose Tuning roots are defined differently: the image sent in
// the synchronisation carries the sender's filter image, which the receiver
// takes only once converted through its scratch copy; the filtered
// parameter keeps the receiver's value.
TEST(MmsFieldFacade, ForeignFilterImageIsConvertedThroughScratchCopy)
{
  ComCoreFieldLock lock;
  ComCoreFieldTrigger trigger;
  HResult r = 1;
  std::unique_ptr<MMS::Field> sender = comCoreTextField(&trigger, &lock, "Tuning", kFieldLinkTuningWiderXml, &r);
  ASSERT_EQ(r, 0u);
  std::unique_ptr<MMS::Field> receiver = comCoreTextField(&trigger, &lock, "Tuning", kFieldLinkTuningXml, &r);
  ASSERT_EQ(r, 0u);
  std::unique_ptr<MMS::Field> filterSource = comCoreTextField(&trigger, &lock, "Tuning", kFieldLinkTuningWiderXml, &r);
  ASSERT_EQ(r, 0u);
  // The filter: Master marked, everything else clear.
  ASSERT_FALSE(hlib_failed(comCoreSet(*filterSource, "Tuning", "Master", {0}, fieldLinkFloat(1.0f), 1)));
  for (std::uint32_t band = 0; band < 4; ++band) {
    ASSERT_FALSE(hlib_failed(comCoreSet(*filterSource, "Tuning", "Band/Q", {band, 0}, HVariant(std::int32_t{0}), 1)));
  }
  const std::vector<std::uint8_t> filter = fieldLinkRootImage(*filterSource, "Tuning");
  ASSERT_FALSE(filter.empty());

  ASSERT_FALSE(hlib_failed(comCoreSet(*sender, "Tuning", "Master", {0}, fieldLinkFloat(40.0f), 1)));
  ASSERT_FALSE(hlib_failed(comCoreSet(*sender, "Tuning", "Band/Gain", {2, 0}, fieldLinkFloat(6.0f), 1)));
  ASSERT_FALSE(hlib_failed(comCoreSet(*receiver, "Tuning", "Master", {0}, fieldLinkFloat(-7.0f), 1)));

  MmsFieldFacade senderFacade(sender.get(), 0x58);
  MmsFieldFacade receiverFacade(receiver.get(), 0x59);
  ASSERT_EQ(senderFacade.attach(), 0u);
  ASSERT_EQ(receiverFacade.attach(), 0u);
  // As it is, the sender's filter image does not fit the receiver's root.
  const std::vector<std::uint8_t> image = fieldLinkRootImage(*sender, "Tuning");
  EXPECT_TRUE(hlib_failed(receiverFacade.importImage("Tuning", MmsAddress{}, image.data(),
                                                     static_cast<std::uint32_t>(image.size()), filter.data(),
                                                     static_cast<std::uint32_t>(filter.size()), MmsWriteOrigin{})));

  struct Owner : ComControl::IUnitComponentObserver {
    void onComponentFinished(ComControl::UnitComponent*) override {}
  } owner;
  MmsSynchronizer a, b;
  a.setOwner(false, &owner);
  b.setOwner(true, &owner);
  ASSERT_EQ(a.setTag("MTUN"), 0u);
  ASSERT_EQ(b.setTag("MTUN"), 0u);
  ASSERT_EQ(a.setup("Tuning", &senderFacade, filter.data(), static_cast<std::uint32_t>(filter.size()), 240), 0u);
  ASSERT_EQ(b.setup("Tuning", &receiverFacade, nullptr, 0, 240), 0u);
  ComCoreMemoryLink link(1, 4096);
  link.add(0, a, b);
  ASSERT_EQ(a.startSync(false), 0u);
  link.pump();
  EXPECT_EQ(a.getState(), 2);
  EXPECT_EQ(b.getState(), 2);
  EXPECT_EQ(comCoreGet(*receiver, "Tuning", "Band/Gain", {2, 0}).toFloat(), 6.0f);
  EXPECT_EQ(comCoreGet(*receiver, "Tuning", "Master", {0}).toFloat(), -7.0f);
  EXPECT_EQ(receiverFacade.getScratchFieldCount(), 0u);
}

// ---- end to end on loopback --------------------------------------------------------

namespace {

// Reports tiny export sizes until armed, so that the unit sizes the peer's
// buffers for small images only: a large image then cannot be sent and the
// synchronisation stops halfway, as with a peer that vanishes.
class FieldLinkSizeGate : public IMmsFacade {
public:
  explicit FieldLinkSizeGate(IMmsFacade* inner) : m_pInner(inner) {}
  std::atomic<bool> armed{false};

  HResult getRootCount(std::uint32_t* count) override { return m_pInner->getRootCount(count); }
  HResult getRootName(std::uint32_t index, char* out) override { return m_pInner->getRootName(index, out); }
  HResult getDefaultRootName(char* out) override { return m_pInner->getDefaultRootName(out); }
  HResult getExportSize(const char* root, const MmsAddress& a, std::uint32_t* size) override
  {
    const HResult r = m_pInner->getExportSize(root, a, size);
    if (!armed.load() && !hlib_failed(r)) *size = 1000;
    return r;
  }
  HResult exportImage(const char* root, const MmsAddress& a, std::uint8_t* buffer, std::uint32_t size,
                      std::uint32_t* written) override
  {
    return m_pInner->exportImage(root, a, buffer, size, written);
  }
  HResult importImage(const char* root, const MmsAddress& a, const std::uint8_t* image, std::uint32_t size,
                      const std::uint8_t* mask, std::uint32_t maskSize, const MmsWriteOrigin& origin) override
  {
    return m_pInner->importImage(root, a, image, size, mask, maskSize, origin);
  }
  HResult isRangeChange(const char* root, bool* range) override { return m_pInner->isRangeChange(root, range); }
  HResult getNextChange(const char* root, MmsAddress* a) override { return m_pInner->getNextChange(root, a); }
  HResult getNextChangedRange(const char* root, MmsAddress* a) override
  {
    return m_pInner->getNextChangedRange(root, a);
  }
  HResult getValue(const char* root, const MmsAddress& a, HVariant* v, std::uint8_t* origin) override
  {
    return m_pInner->getValue(root, a, v, origin);
  }
  HResult setValue(const char* root, const MmsAddress& a, const HVariant& v, const MmsWriteOrigin& origin) override
  {
    return m_pInner->setValue(root, a, v, origin);
  }
  HResult getAddressText(const char* root, const MmsAddress& a, std::string* text) override
  {
    return m_pInner->getAddressText(root, a, text);
  }
  HResult resolveAddressText(const char* root, const char* text, MmsAddress* a) override
  {
    return m_pInner->resolveAddressText(root, text, a);
  }
  HResult getImageValue(const std::uint8_t* image, std::uint32_t size, const char* root, const MmsAddress& a,
                        HVariant* v) override
  {
    return m_pInner->getImageValue(image, size, root, a, v);
  }
  HResult createScratchField(IMmsFacade** scratch) override { return m_pInner->createScratchField(scratch); }
  void releaseScratchField(IMmsFacade* scratch) override { m_pInner->releaseScratchField(scratch); }

private:
  IMmsFacade* m_pInner;
};

struct FieldLinkFixture : ::testing::Test {
  // The OS layer and the socket service for the suite's tests.
  static void SetUpTestSuite()
  {
    ASSERT_EQ(os_init(), OS_OK);
    ASSERT_EQ(vsock_startService(), VSOCK_OK);
  }
  static void TearDownTestSuite()
  {
    vsock_stopService();
    (void)os_exit();
  }

  FieldLinkFixture() : editorSide(0x70), consoleSide(0x60) {}

  // Starts the peer with the given fields (index into the sides) and
  // connects the editor's unit with the same fields.
  void connect(const std::vector<std::uint32_t>& which, std::uint32_t peerBufferSize = 0x100000,
               IMmsFacade* peerOverride = nullptr)
  {
    ConsolePeerConfig config;
    for (std::uint32_t i : which) {
      IMmsFacade* facade = consoleSide.facades[i].get();
      if (peerOverride != nullptr && i == which.back()) facade = peerOverride;
      config.fields.push_back({kFieldLinkNames[i], kFieldLinkShort[i], facade});
    }
    config.password = kFieldLinkPassword;
    config.originId = 240;
    config.bufferSize = peerBufferSize;
    ASSERT_EQ(peer.start(config), 0u);

    editor.runner.start(&editor);
    const HResult r = editor.call([&]() -> HResult {
      ComControl::ServerUnit& u = editor.unit;
      VCOM::VComSocketAddress local;
      HResult x = u.initialize(0, 1, static_cast<std::uint32_t>(which.size()), 0, 0, local, &editor.runner, &editor,
                               0x100000);
      if (!x) x = u.setEventChannelName(0, "EVT");
      if (!x) x = u.setupEventMessenger(0, "EVT", &editor.filter, 240);
      for (std::uint32_t k = 0; k < which.size() && !x; ++k) {
        const std::uint32_t i = which[k];
        x = u.setMmsChannelName(k, kFieldLinkShort[i]);
        if (!x) x = u.setupMmsSynchronizer(k, kFieldLinkNames[i], editorSide.facades[i].get(), nullptr, 0, 240);
      }
      VCOM::VComSocketAddress console;
      if (!x) x = console.setAddress(4, "127.0.0.1");
      if (!x) x = u.connect(console, peer.getPort());
      return x;
    });
    ASSERT_EQ(r, 0u);
    ASSERT_TRUE(loopWaitFor([&] { return editor.connected.load() && peer.isConnected(); }));
  }

  bool mmsState(std::uint32_t channel, int wanted)
  {
    int state = -1;
    (void)editor.call([&]() { return editor.unit.getMmsState(channel, &state); });
    int peerState = -1;
    (void)peer.invoke([&](ConsoleUnit& u) { (void)u.getMmsState(channel, &peerState); });
    return state == wanted && peerState == wanted;
  }

  MMS::Field& editorField(std::uint32_t i) { return *editorSide.fields[i]; }
  MMS::Field& consoleField(std::uint32_t i) { return *consoleSide.fields[i]; }

  // Declared before the units so that the units go first.
  FieldLinkSide editorSide;
  FieldLinkSide consoleSide;
  ComCoreLogCapture log;
  ConsolePeer peer;
  LoopEditor editor;
};

}  // namespace

TEST_F(FieldLinkFixture, WholeMemorySyncBothWaysThenValuesBothWays)
{
  std::vector<std::uint32_t> all;
  for (std::uint32_t i = 0; i < kFieldLinkCount; ++i) all.push_back(i);
  // Both memories differ from the defaults and from each other (the
  // console's Property field keeps what the peer put there).
  for (std::uint32_t i = 1; i < kFieldLinkCount; ++i) {
    (void)comCoreScramble(editorField(i), kFieldLinkNames[i], 1, 11, 3);
    (void)comCoreScramble(consoleField(i), kFieldLinkNames[i], 2, 7, 7);
  }
  ASSERT_NO_FATAL_FAILURE(connect(all));

  // The Property field first, from the console: the editor can check the
  // protocol version and the password.
  ASSERT_EQ(editor.call([&]() { return editor.unit.startMmsSync(0, 2); }), 0u);
  ASSERT_TRUE(loopWaitFor([&] { return mmsState(0, 2); }));
  EXPECT_EQ(comCoreFieldImage(editorField(0)), comCoreFieldImage(consoleField(0)));
  EXPECT_TRUE(fieldLinkTextEquals(comCoreGet(editorField(0), "Property", ConsolePeer::kProtocolVersionPath, {0, 0, 0}),
                                  "1.0"));
  const HVariant password = comCoreGet(editorField(0), "Property", ConsolePeer::kPasswordPath, {0, 0, 0});
  EXPECT_TRUE(fieldLinkTextEquals(password, ComControl::consolePasswordDigest(kFieldLinkPassword).c_str()));
  EXPECT_FALSE(fieldLinkTextEquals(password, kFieldLinkPassword));
  EXPECT_TRUE(fieldLinkTextEquals(comCoreGet(editorField(0), "Property", ConsolePeer::kClientTypePath, {0, 0, 1}), ""));

  // The editor announces itself; the console lists it.
  EXPECT_TRUE(loopWaitFor([&] {
    return editor.call([&]() { return editor.unit.sendEvent(0, 0, "SetClientType", "TYPE:Editor"); }) == 0u;
  }));
  EXPECT_TRUE(loopWaitFor([&] {
    return fieldLinkTextEquals(comCoreGet(editorField(0), "Property", ConsolePeer::kClientTypePath, {0, 0, 0}),
                               "Editor");
  }));

  // Every other field at once, half of them each way.
  for (std::uint32_t i = 1; i < kFieldLinkCount; ++i) {
    EXPECT_NE(comCoreFieldImage(editorField(i)), comCoreFieldImage(consoleField(i))) << kFieldLinkNames[i];
    ASSERT_EQ(editor.call([&]() { return editor.unit.startMmsSync(i, i % 2 == 1 ? 1 : 2); }), 0u);
  }
  for (std::uint32_t i = 1; i < kFieldLinkCount; ++i) {
    SCOPED_TRACE(kFieldLinkNames[i]);
    ASSERT_TRUE(loopWaitFor([&] { return mmsState(i, 2); }));
    const std::vector<std::uint8_t> image = comCoreFieldImage(editorField(i));
    EXPECT_FALSE(image.empty());
    EXPECT_TRUE(image == comCoreFieldImage(consoleField(i)));
  }

  // Values written afterwards arrive on the other side: a number, a text
  // and real numbers (inside an array and at the top of the root).
  MMS::Field& eMix = editorField(kFieldLinkMixing);
  MMS::Field& cMix = consoleField(kFieldLinkMixing);
  MMS::Field& eTun = editorField(kFieldLinkTuning);
  MMS::Field& cTun = consoleField(kFieldLinkTuning);
  ASSERT_FALSE(hlib_failed(comCoreSet(eMix, "Mixing", "InputChannel/Fader/Level", {4, 0, 0}, HVariant(std::int32_t{-250}), 3)));
  ASSERT_FALSE(hlib_failed(comCoreSet(eMix, "Mixing", "InputChannel/Label/Name", {4, 0, 0}, fieldLinkText("Vox"), 3)));
  ASSERT_FALSE(hlib_failed(comCoreSet(eTun, "Tuning", "Band/Gain", {2, 0}, fieldLinkFloat(3.5f), 3)));
  ASSERT_FALSE(hlib_failed(comCoreSet(eTun, "Tuning", "Master", {0}, fieldLinkFloat(-7.25f), 3)));
  EXPECT_TRUE(loopWaitFor([&] {
    return comCoreGet(cMix, "Mixing", "InputChannel/Fader/Level", {4, 0, 0}).toInt() == -250 &&
           fieldLinkTextEquals(comCoreGet(cMix, "Mixing", "InputChannel/Label/Name", {4, 0, 0}), "Vox") &&
           comCoreGet(cTun, "Tuning", "Band/Gain", {2, 0}).toFloat() == 3.5f &&
           comCoreGet(cTun, "Tuning", "Master", {0}).toFloat() == -7.25f;
  }));

  ASSERT_FALSE(hlib_failed(comCoreSet(cMix, "Mixing", "InputChannel/Label/Color", {6, 0, 0}, fieldLinkText("Red"), 7)));
  ASSERT_FALSE(hlib_failed(comCoreSet(cMix, "Mixing", "InputChannel/Fader/Level", {7, 0, 0}, HVariant(std::int32_t{-900}), 7)));
  ASSERT_FALSE(hlib_failed(comCoreSet(cTun, "Tuning", "Band/Gain", {1, 0}, fieldLinkFloat(-2.5f), 7)));
  EXPECT_TRUE(loopWaitFor([&] {
    return fieldLinkTextEquals(comCoreGet(eMix, "Mixing", "InputChannel/Label/Color", {6, 0, 0}), "Red") &&
           comCoreGet(eMix, "Mixing", "InputChannel/Fader/Level", {7, 0, 0}).toInt() == -900 &&
           comCoreGet(eTun, "Tuning", "Band/Gain", {1, 0}).toFloat() == -2.5f;
  }));
  // Nothing travels back and forth for ever: both memories settle equal.
  EXPECT_TRUE(loopWaitFor([&] {
    return comCoreFieldImage(eMix) == comCoreFieldImage(cMix) && comCoreFieldImage(eTun) == comCoreFieldImage(cTun);
  }));

  // Neither the password nor its digest was ever logged.
  EXPECT_FALSE(log.contains(kFieldLinkPassword));
  EXPECT_FALSE(log.contains(ComControl::consolePasswordDigest(kFieldLinkPassword)));
}

TEST_F(FieldLinkFixture, PeerVanishingMidSyncLeavesEditorMemory)
{
  // One field with two roots: a small one, whose image arrives, and the
  // Mixing root, whose image cannot be sent; then the console goes.
  editorSide.facades[kFieldLinkMixing].reset();  // before its field goes
  consoleSide.facades[kFieldLinkMixing].reset();
  HResult r = 1;
  auto twoRoots = [](MMS::Field& f) {
    HResult x = comCoreLoadRoot(f, "QZ6", "Property", "Property");
    if (!hlib_failed(x)) x = comCoreLoadRoot(f, "QZ6", "Mixing", "Mixing");
    return x;
  };
  editorSide.fields[kFieldLinkMixing] = comCoreMakeField(&editorSide.trigger, &editorSide.lock, twoRoots, &r);
  ASSERT_EQ(r, 0u);
  consoleSide.fields[kFieldLinkMixing] = comCoreMakeField(&consoleSide.trigger, &consoleSide.lock, twoRoots, &r);
  ASSERT_EQ(r, 0u);
  editorSide.facades[kFieldLinkMixing] = std::make_unique<MmsFieldFacade>(&editorField(kFieldLinkMixing), 0x70);
  consoleSide.facades[kFieldLinkMixing] = std::make_unique<MmsFieldFacade>(&consoleField(kFieldLinkMixing), 0x60);
  ASSERT_EQ(editorSide.facades[kFieldLinkMixing]->attach(), 0u);
  ASSERT_EQ(consoleSide.facades[kFieldLinkMixing]->attach(), 0u);
  EXPECT_GT(comCoreScramble(consoleField(kFieldLinkMixing), "Property", 0, 1, 7), 0u);
  EXPECT_GT(comCoreScramble(consoleField(kFieldLinkMixing), "Mixing", 0, 5, 7), 0u);
  const std::vector<std::uint8_t> before = comCoreFieldImage(editorField(kFieldLinkMixing));
  ASSERT_FALSE(before.empty());

  FieldLinkSizeGate gate(consoleSide.facades[kFieldLinkMixing].get());
  ASSERT_NO_FATAL_FAILURE(connect({0, kFieldLinkMixing}, 0x4000, &gate));
  gate.armed = true;

  ASSERT_EQ(editor.call([&]() { return editor.unit.startMmsSync(1, 2); }), 0u);
  // The first root's image is held back by the editor until the end.
  EXPECT_TRUE(loopWaitFor([&] {
    std::size_t staged = 0;
    MmsSynchronizer::State s = MmsSynchronizer::State::Idle;
    (void)editor.call([&]() {
      MmsSynchronizer* m = editor.unit.getMmsSynchronizer(1);
      staged = m->getStagedImageCount();
      s = m->getInternalState();
      return 0u;
    });
    return staged == 1 && s == MmsSynchronizer::State::SyncReceiving;
  }));
  EXPECT_EQ(comCoreFieldImage(editorField(kFieldLinkMixing)), before);

  ASSERT_TRUE(peer.invoke([](ConsoleUnit& u) { (void)u.disconnect(); }));
  EXPECT_TRUE(loopWaitFor([&] { return !editor.connected.load(); }));
  int state = -1;
  (void)editor.call([&]() { return editor.unit.getMmsState(1, &state); });
  EXPECT_EQ(state, 0);
  EXPECT_TRUE(comCoreFieldImage(editorField(kFieldLinkMixing)) == before);
}

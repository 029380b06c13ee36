// The SCP parameter adaptors and table over the QZ6 memory.
#include "comctrl_MmsFieldFacade.h"
#include "comctrl_ScpParameterAdaptors.h"

#include "comctrl_test_mms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using ComControl::MmsFieldFacade;
using SCPMMS::ScpMemoryTarget;
using namespace ZORVAN;

namespace {

struct ScpParameterFixture : ::testing::Test {
  ScpParameterFixture()
  {
    // Starts as a failure, so the check below also fails if the call leaves the result untouched.
    HResult r = 1;
    mixing = comCoreModelField(&trigger, &lock, "QZ6", "Mixing", &r);
    EXPECT_EQ(r, 0u);
    facade = std::make_unique<MmsFieldFacade>(mixing.get(), 0x31);
  }

  // The target of a memory path with one element index per level.
  ScpMemoryTarget target(const char* path, const std::vector<std::uint32_t>& indices)
  {
    ScpMemoryTarget t;
    // Borrowed: the target may be used only while the fixture's facade lives.
    t.facade = facade.get();
    t.root = "Mixing";
    // EXPECT and not ASSERT, because a fatal assertion returns without a value, which a function
    // with a result cannot do. A path that does not resolve is recorded as a failure, and the
    // target still goes back to the caller.
    EXPECT_TRUE(comCoreAddress(*facade, "Mixing", path, indices, &t.address)) << path;
    return t;
  }

  std::string text(const char* path, const std::vector<std::uint32_t>& indices)
  {
    const HVariant v = comCoreGet(*mixing, "Mixing", path, indices);
    // Null is replaced before it reaches std::string, which must not be built from it. The marker
    // also keeps such a value apart from an empty text, which is a valid stored colour.
    return v.toString() != nullptr ? v.toString() : "<not a text>";
  }

  // Members are destroyed from the last to the first: the facade before the field it points to,
  // and the field before the trigger and lock it was made with.
  ComCoreFieldLock lock;
  ComCoreFieldTrigger trigger;
  std::unique_ptr<MMS::Field> mixing;
  std::unique_ptr<MmsFieldFacade> facade;
};

HVariant scpTestText(const char* t)
{
  HVariant v;
  (void)v.setString(t, 64);
  return v;
}

}  // namespace

TEST_F(ScpParameterFixture, TableRowsResolveInTheModelMemory)
{
  std::uint32_t count = 0;
  const ScpParameterRow* rows = scpParameterTable(&count);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(count, 120u);
  // The first row must name an address, since an empty one continues the row above it.
  EXPECT_STRNE(rows[0].scpAddress, "");

  HResult r = 1;
  std::unique_ptr<MMS::Field> property = comCoreModelField(&trigger, &lock, "QZ6", "Property", &r);
  ASSERT_EQ(r, 0u);
  std::unique_ptr<MMS::Field> setup = comCoreModelField(&trigger, &lock, "QZ6", "Setup", &r);
  ASSERT_EQ(r, 0u);
  std::uint32_t continued = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const ScpParameterRow& row = rows[i];
    SCOPED_TRACE(std::string(row.scpAddress) + " " + row.memoryPath);
    MMS::Field* field = mixing.get();
    const char* root = "Mixing";
    // Paths are relative to a root, so field and root name have to change together. These two
    // addresses are looked up in Property and Setup, the remaining rows in Mixing.
    if (std::strcmp(row.scpAddress, "MIXER:Setup/Pellin/Password") == 0) {
      field = property.get();
      root = "Property";
    } else if (std::strcmp(row.scpAddress, "MIXER:Current/MuteMaster/On") == 0) {
      field = setup.get();
      root = "Setup";
    }
    std::uint32_t kind = 0;
    // Fatal, because kind means nothing when the path does not resolve; the trace above names the
    // row.
    ASSERT_FALSE(hlib_failed(field->getNodeKindByPath(&kind, root, row.memoryPath,
                                                      static_cast<std::uint32_t>(std::strlen(row.memoryPath)))));
    EXPECT_NE(kind, 0u);  // a parameter, not a collection
    if (row.scpAddress[0] == '\0') {
      ++continued;
      // A continuation row is the stereo array of a parameter that spans two.
      EXPECT_NE(row.converter, nullptr);
    }
    // Sends carry (0, 1, 0).
    const bool send = std::strstr(row.memoryPath, "/ToFX/") != nullptr || std::strstr(row.memoryPath, "/ToMix/") ||
                      std::strstr(row.memoryPath, "/ToStMix/") || std::strstr(row.memoryPath, "/ToMono/") ||
                      std::strstr(row.memoryPath, "/ToMatrix/");
    // The slashes on both sides of each searched name keep the sends apart:
    // InputChannel/ToStMix/Level contains /ToStMix/ but not /ToMix/.
    if (send) {
      EXPECT_EQ(row.values[1], 1u);
    }
  }
  // Of the 120 rows, 97 therefore carry an address of their own.
  EXPECT_EQ(continued, 23u);

  // The rows the console's documentation singles out.
  struct Telling {
    const char* scp;
    const char* path;
    const char* next;  // the continuation row's path, or null
  } telling[] = {
      {"MIXER:Current/InCh/Fader/Level", "InputChannel/Fader/Level", nullptr},
      {"MIXER:Current/InCh/Label/Color", "InputChannel/Label/Color", nullptr},
      {"MIXER:Current/InCh/Role", "InputChannel/Signal/Relation", nullptr},
      {"MIXER:Current/InCh/ToMix/Level", "InputChannel/ToMix/Level", "InputChannel/ToStMix/Level"},
      {"MIXER:Current/InCh/ToFx/PrePost", "InputChannel/ToFX/Pre", nullptr},
      {"MIXER:Current/Mix/Fader/Level", "Mix/Fader/Level", "StMix/Fader/Level"},
      {"MIXER:Current/Mix/ToMtrx/Level", "Mix/ToMatrix/Level", "StMix/ToMatrix/Level"},
      {"MIXER:Current/Mix/Role", "Mix/Signal/Relation", "StMix/Signal/PanLink"},
      {"MIXER:Current/Mtrx/Role", "Matrix/Signal/Relation", nullptr},
  };
  for (const Telling& t : telling) {
    SCOPED_TRACE(t.scp);
    // The search takes the first row with the address and ends at count when there is none, so the
    // range check must come before the row is read.
    std::uint32_t i = 0;
    while (i < count && std::strcmp(rows[i].scpAddress, t.scp) != 0) ++i;
    ASSERT_LT(i, count);
    EXPECT_STREQ(rows[i].memoryPath, t.path);
    // A null next asserts nothing about the row that follows.
    if (t.next != nullptr) {
      ASSERT_LT(i + 1, count);
      EXPECT_STREQ(rows[i + 1].scpAddress, "");
      EXPECT_STREQ(rows[i + 1].memoryPath, t.next);
    }
  }
}

TEST_F(ScpParameterFixture, LabelColourOffIsAnEmptyText)
{
  ZorvanSCPParameterAdaptor_LabelColor colour;
  const ScpMemoryTarget t = target("InputChannel/Label/Color", {2, 0, 0});
  // A colour is stored first, so that the empty text read below must come from the adaptor's write
  // and not from the field's initial state.
  ASSERT_FALSE(hlib_failed(comCoreSet(*mixing, "Mixing", "InputChannel/Label/Color", {2, 0, 0}, scpTestText("Blue"), 1)));
  // The SCP text "Off" is stored as an empty text, and getText turns the empty text back into
  // "Off".
  EXPECT_EQ(colour.set(t, 5, nullptr, 0, scpTestText("Off")), 0u);
  EXPECT_EQ(text("InputChannel/Label/Color", {2, 0, 0}), "");
  SCP::ScpUnicodeString out(16);
  ASSERT_EQ(colour.getText(&out, t, nullptr), 0u);
  EXPECT_EQ(out.toBytes(), "Off");
  // Small letters are no match: the generic write stores them as they are.
  SCP::ScpUnicodeString lower(16);
  ASSERT_EQ(lower.assign("off"), 0u);
  EXPECT_EQ(colour.setText(t, 5, nullptr, 0, lower), 0u);
  EXPECT_EQ(text("InputChannel/Label/Color", {2, 0, 0}), "off");
  // A colour has no normalized form to write: the call answers 1 and the text stored before stays.
  EXPECT_EQ(colour.setNormalized(t, 5, nullptr, 0, 1), 1u);
  EXPECT_EQ(text("InputChannel/Label/Color", {2, 0, 0}), "off");
  // A get text cut at the caller's capacity still answers 0.
  SCP::ScpUnicodeString tiny(2);
  EXPECT_EQ(colour.getText(&tiny, t, nullptr), 0u);
  // The memory still holds "off". A capacity of 2 counts letters without a terminator, so "of"
  // remains.
  EXPECT_EQ(tiny.toBytes(), "of");
}

TEST_F(ScpParameterFixture, RolesOfMixesAndMatrices)
{
  ZorvanSCPSubAddressConverter_MixChannel byX(0);
  ZorvanSCPParameterAdaptor_RoleMixChannel mixRole;
  ZorvanSCPParameterAdaptor_RoleStMixChannel stMixRole;
  ZorvanSCPParameterAdaptor_RoleMatrixChannel matrixRole;
  SCP::ScpUnicodeString out(16);

  // SCP mixes 8 and 9: the two channels of the first stereo mix.
  for (std::int32_t scpMix : {8, 9}) {
    ASSERT_TRUE(byX.accepts(scpMix, 0, 1));
    // Both start outside the valid indices, so a conversion that sets nothing cannot pass for
    // index 0.
    std::int32_t x = -1;
    std::int32_t y = -1;
    // The converter turns the SCP mix number into the x index used in the StMix memory. Which side
    // the mix is on does not come from x but from the PanLink value stored there.
    ASSERT_EQ(byX.toMMS(&x, &y, scpMix, 0, 1), 0u);
    ASSERT_EQ(stMixRole.getText(&out, target("StMix/Signal/PanLink", {static_cast<std::uint32_t>(x), 0, 0}), nullptr),
              0u);
    EXPECT_EQ(out.toBytes(), scpMix == 8 ? "StereoL" : "StereoR");
  }
  // A mono mix reads its relation value.
  ASSERT_FALSE(hlib_failed(comCoreSet(*mixing, "Mixing", "Mix/Signal/Relation", {3, 0, 0}, HVariant(std::uint32_t{128}), 1)));
  ASSERT_EQ(mixRole.getText(&out, target("Mix/Signal/Relation", {3, 0, 0}), nullptr), 0u);
  EXPECT_EQ(out.toBytes(), "StereoL");
  std::int32_t normalized = -1;
  // The normalized read succeeds for a role but carries no information: it gives 0 although the
  // relation holds 128.
  EXPECT_EQ(mixRole.getNormalized(&normalized, target("Mix/Signal/Relation", {3, 0, 0}), nullptr), 0u);
  EXPECT_EQ(normalized, 0);
  // Roles are read-only here. The write of 0 answers 1, and the read after it shows that 128 is
  // still stored.
  EXPECT_EQ(mixRole.set(target("Mix/Signal/Relation", {3, 0, 0}), 5, nullptr, 0, HVariant(std::int32_t{0})), 1u);
  EXPECT_EQ(comCoreGet(*mixing, "Mixing", "Mix/Signal/Relation", {3, 0, 0}).toInt(), 128);

  // Matrix number 4 is beyond the four matrices.
  ScpMemoryTarget beyond = target("Matrix/Signal/Relation", {3, 0, 0});
  // Changed by hand after a valid path was resolved, so the refusal below comes from the adaptor's
  // read and not from the address lookup. Indices start at 0, which makes 3 the last matrix.
  beyond.address.indices[0] = 4;
  EXPECT_EQ(matrixRole.getText(&out, beyond, nullptr), 0x80000004u);
  ASSERT_EQ(matrixRole.getText(&out, target("Matrix/Signal/Relation", {3, 0, 0}), nullptr), 0u);
  EXPECT_EQ(out.toBytes(), "Mono");

  SCP::ScpParameterInfo info;
  // Values that differ from the expected 20 and 0, to show that adjustInfo overwrites both.
  info.x = 1;
  info.y = 7;
  ASSERT_EQ(mixRole.adjustInfo(&info), 0u);
  EXPECT_EQ(info.x, 20);
  EXPECT_EQ(info.y, 0);
  EXPECT_EQ(info.maximum, 255);
  EXPECT_STREQ(SCP::scpEnumText(SCP::ScpEnum::ValueType, info.valueType), "binary");
  // The same info is adjusted again and again; each check covers what the latest adaptor has set.
  ASSERT_EQ(matrixRole.adjustInfo(&info), 0u);
  EXPECT_EQ(info.x, 4);
  ZorvanSCPParameterAdaptor_ToMixAttribute toMix;
  ASSERT_EQ(toMix.adjustInfo(&info), 0u);
  // For a send the mixes are counted on the y axis: the same 20 that the mix role reports as x.
  EXPECT_EQ(info.y, 20);
}

TEST_F(ScpParameterFixture, GenericWritesAndRefusals)
{
  SCPMMS::ParameterAdaptor generic;
  const ScpMemoryTarget level = target("InputChannel/Fader/Level", {1, 0, 0});
  EXPECT_EQ(generic.set(level, 5, nullptr, 0, HVariant(std::int32_t{-300})), 0u);
  EXPECT_EQ(comCoreGet(*mixing, "Mixing", "InputChannel/Fader/Level", {1, 0, 0}).toInt(), -300);
  // A relative write adds to the stored value: -300 + 50 = -250, which is also the text read
  // below.
  EXPECT_EQ(generic.setRelative(level, 5, nullptr, 0, 50), 0u);
  EXPECT_EQ(comCoreGet(*mixing, "Mixing", "InputChannel/Fader/Level", {1, 0, 0}).toInt(), -250);
  SCP::ScpUnicodeString out(16);
  ASSERT_EQ(generic.getText(&out, level, nullptr), 0u);
  EXPECT_EQ(out.toBytes(), "-250");

  // Unlike the generic adaptor above, this one refuses both kinds of write with 1. The level must
  // stay at -250, neither 0 from the set nor -249 from the step.
  ZorvanSCPParameterAdaptor plain;
  EXPECT_EQ(plain.set(level, 5, nullptr, 0, HVariant(std::int32_t{0})), 1u);
  EXPECT_EQ(plain.setRelative(level, 5, nullptr, 0, 1), 1u);
  EXPECT_EQ(comCoreGet(*mixing, "Mixing", "InputChannel/Fader/Level", {1, 0, 0}).toInt(), -250);

  ZorvanSCPParameterAdaptor_LabelIcon icon;
  const ScpMemoryTarget iconTarget = target("InputChannel/Label/Icon", {1, 0, 0});
  EXPECT_EQ(icon.set(iconTarget, 5, nullptr, 0, scpTestText("Effect")), 0u);
  ASSERT_EQ(icon.getText(&out, iconTarget, nullptr), 0u);
  EXPECT_EQ(out.toBytes(), "Effect");
  // An icon is written as text only; a normalized write is refused with 1.
  EXPECT_EQ(icon.setNormalized(iconTarget, 5, nullptr, 0, 0), 1u);
}

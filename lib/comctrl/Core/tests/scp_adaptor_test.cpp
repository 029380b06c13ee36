/*
 * Tests for the SCP adaptors: address conversion, role texts, fixed values and channel names.
 * Adaptors are called directly and judged by their status codes, where 0 is success and the tested
 * refusals set the top bit. The name test puts an in-memory store behind its adaptor, so a write
 * through the adaptor can be checked in the map and a seeded map entry can be read back.
 */
#include "comctrl_ScpAdaptors.h"

#include <gtest/gtest.h>

#include <map>

using namespace ZORVAN;

namespace {

class ScpTestStore : public IScpTextStore {
public:
  // Indexing the map creates an empty entry for an unknown element, so this store answers 0 with
  // empty text and never reports a missing name.
  HResult getText(std::int32_t e, std::string* t) override
  {
    *t = names[e];
    return 0;
  }
  HResult setText(std::int32_t e, const std::string& t) override
  {
    names[e] = t;
    return 0;
  }
  std::map<std::int32_t, std::string> names;
};

}  // namespace

TEST(ScpAdaptors, MixChannelConverter)
{
  ZorvanSCPSubAddressConverter_MixChannel byY(1);
  EXPECT_TRUE(byY.accepts(3, 12, 1));
  EXPECT_FALSE(byY.accepts(3, 12, 0));
  std::int32_t x = -1, y = -1;
  ASSERT_EQ(byY.toMMS(&x, &y, 3, 12, 1), 0u);
  EXPECT_EQ(y, 4);  // SCP mix 12 is stereo-mix element 4
  ASSERT_EQ(byY.toSCP(&x, &y, 3, 4, 1), 0u);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 12);
  // The third address part must match the 1 given to the constructor; 2 is refused.
  EXPECT_EQ(byY.toMMS(&x, &y, 3, 12, 2), 0x80000000u);
  ZorvanSCPSubAddressConverter_MixToMatrix toMatrix;
  EXPECT_TRUE(toMatrix.accepts(9, 3, 1));
  EXPECT_FALSE(toMatrix.accepts(9, 4, 1));
}

TEST(ScpAdaptors, RolesAndFixedValues)
{
  EXPECT_STREQ(scpRoleRelationText(128), "StereoL");
  EXPECT_STREQ(scpRoleRelationText(1), "StereoR");
  EXPECT_STREQ(scpRoleRelationText(0), "Mono");
  EXPECT_STREQ(scpRoleRelationText(7), "");
  ZorvanSCPParameterAdaptorException_RoleStereoChannel role(4);
  SCP::ScpUnicodeString text(64);
  ASSERT_EQ(role.getText(&text, 1, 0), 0u);
  EXPECT_EQ(text.toBytes(), "StereoR");
  EXPECT_EQ(role.getText(&text, 1, 1), 0x80000004u);
  EXPECT_EQ(role.getText(&text, 4, 0), 0x80000004u);
  EXPECT_EQ(role.set(0, 0, HVariant(std::int32_t{1})), 1u);
  // A capacity of 3 cannot hold even "Mono", the shortest role text, so the call must fail.
  SCP::ScpUnicodeString tiny(3);
  EXPECT_EQ(role.getText(&tiny, 0, 0), 0x80000000u);
  SCP::ScpParameterInfo info;
  ASSERT_EQ(role.getInfo(&info, "MIXER:Current/St/Role"), 0u);
  EXPECT_EQ(info.x, 4);
  EXPECT_EQ(info.maximum, 7);
  EXPECT_STREQ(SCP::scpEnumText(SCP::ScpEnum::ValueType, info.valueType), "binary");
  EXPECT_EQ(role.getInfo(&info, nullptr), 0x80000000u);
  ZorvanSCPParameterAdaptorException_PanModeInputChannel small(true);
  ASSERT_EQ(small.getInfo(&info, "x"), 0u);
  EXPECT_EQ(info.x, 32);
  std::uint32_t count = 0;
  EXPECT_NE(scpFixedValueTable(&count), nullptr);
  EXPECT_EQ(count, 11u);
}

TEST(ScpAdaptors, MuteMasterName)
{
  ScpTestStore store;
  store.names[2] = "DRUMS";
  ZorvanSCPParameterAdaptorException_MuteMasterName names(&store);
  HVariant v;
  ASSERT_EQ(names.getValue(&v, 0, 0), 0u);
  EXPECT_STREQ(v.toString(), "INPUT");
  EXPECT_EQ(names.set(0, 0, v), 0x80000002u);
  EXPECT_EQ(names.setNormalized(1, 0, 0), 0x80000002u);
  EXPECT_EQ(names.setNormalized(3, 0, 0), 0x80000004u);
  SCP::ScpUnicodeString text(64);
  ASSERT_EQ(text.assign("VOCALS_AND_MORE"), 0u);
  ASSERT_EQ(names.setText(3, 0, text), 0u);
  // The text buffer holds all 15 characters, so the cut to eight happens on the way to the store.
  EXPECT_EQ(store.names[3], "VOCALS_A");
  ASSERT_EQ(names.getText(&text, 2, 0), 0u);
  EXPECT_EQ(text.toBytes(), "DRUMS");
}

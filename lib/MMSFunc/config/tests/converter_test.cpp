/*
 * Checks the conversion of the Target values in a Setup field, where a set 0x40 bit gives way to
 * 0x300 and the other bits stay. Each test builds a small Setup tree from generated definition
 * text, writes Targets by path, runs the converter on the field in place and reads the Targets
 * back. The last test also goes through the DataConverter front, whose implementation maker is
 * shared state, so the order of setting and clearing it matters.
 */
#include "mmsf_DataConverterImplForQZ.h"

#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_DataConverter.h"
#include "mmsf_FieldData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A Setup root with every conversion row, or without the Matrix row.
std::string converterSetupDefinition(bool withMatrix)
{
    std::string rows;
    const struct {
        const char* name;
        int count;
    } kinds[] = {{"InputChannel", 40}, {"StInChannel", 4}, {"FxRtnChannel", 4}, {"Group", 16}, {"Mix", 8},
                 {"StMix", 12},        {"Matrix", 4},      {"Stereo", 2},       {"Mono", 1},   {"DCA", 8}};
    for (const auto& k : kinds) {
        if (!withMatrix && std::strcmp(k.name, "Matrix") == 0) {
            continue;
        }
        // The default of 0 is what an element reads back when no test wrote it, as input channel 7
        // does in the first test.
        rows += std::string("<collection name=\"") + k.name + "\" arraysize=\"" + std::to_string(k.count) +
                "\"><parameter name=\"Target\" type=\"uint32_t\"><default>0</default></parameter></collection>";
    }
    return "<function name=\"Setup\" collections=\"16\" parameters=\"16\" stringsize=\"64\"><collections>"
           "<collection name=\"RecallSafe\"><collection name=\"QZ\">" +
           rows + "</collection></collection></collections></function>";
}

std::unique_ptr<MMS::Field> makeSetup(bool withMatrix)
{
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
    const std::string xml = converterSetupDefinition(withMatrix);
    // The length 6 counts the terminating null of "Setup", while the length of the text leaves its
    // null out. EXPECT stands here because ASSERT cannot be used in a function that returns a
    // value, so after a failed load the test still goes on.
    EXPECT_EQ(0u, MMS::loadDefinitionText(field.get(), "Setup", 6, "Setup", 6, xml.c_str(),
                                          static_cast<std::uint32_t>(xml.size()), MMS::LOAD_START));
    return field;
}

std::uint32_t target(MMS::Field* field, const char* kind, std::uint32_t channel)
{
    const std::string path = std::string("RecallSafe/QZ/") + kind + "/Target";
    // One index for each part of the path; only the third picks an array element, so DCA channel 7
    // is {0, 0, 7, 0}.
    const std::uint32_t idx[4] = {0, 0, channel, 0};
    HVariant v;
    EXPECT_EQ(0u, field->getValueByPath(&v, nullptr, "Setup", path.c_str(),
                                        static_cast<std::uint32_t>(path.size() + 1), idx, 4, false, 0));
    return static_cast<std::uint32_t>(v.toInt());
}

void setTarget(MMS::Field* field, const char* kind, std::uint32_t channel, std::uint32_t value)
{
    const std::string path = std::string("RecallSafe/QZ/") + kind + "/Target";
    const std::uint32_t idx[4] = {0, 0, channel, 0};
    // Only the top bit counts as a failure, so another non-zero code passes. A failed ASSERT
    // leaves this helper, not the calling test.
    ASSERT_EQ(0u, field->setValueByPath(HVariant(value), "Setup", path.c_str(),
                                        static_cast<std::uint32_t>(path.size() + 1), idx, 4, 0, true, 0, 0, nullptr)
                      & 0x80000000u);
}

TEST(DataConverterTest, OldTargetBitBecomesTheTwoNewBits)
{
    auto field = makeSetup(true);
    setTarget(field.get(), "InputChannel", 5, 0x041);
    // Already in the new form: without 0x40 it must come through unchanged.
    setTarget(field.get(), "InputChannel", 6, 0x300);
    setTarget(field.get(), "DCA", 7, 0x040);
    MMSFUNC::DataConverterImplForQZ converter;
    MMSFUNC::DataContainer container(18, nullptr, 0);
    EXPECT_EQ(1u, converter.convertField(0x100000, 3, field.get(), 0, 0, &container));
    EXPECT_EQ(0x301u, target(field.get(), "InputChannel", 5));
    EXPECT_EQ(0x300u, target(field.get(), "InputChannel", 6));
    EXPECT_EQ(0u, target(field.get(), "InputChannel", 7));
    EXPECT_EQ(0x300u, target(field.get(), "DCA", 7));
    // Nothing left to convert: no array is written again.
    EXPECT_EQ(0u, MMSFUNC::DataConverterImplForQZ::convertSetup(field.get()));
}

TEST(DataConverterTest, WrongFlagsIndexOrOldVersionLeaveTheFieldAlone)
{
    auto field = makeSetup(true);
    setTarget(field.get(), "Mix", 2, 0x041);
    MMSFUNC::DataConverterImplForQZ converter;
    // Each row changes one argument of a call that would convert (0x100000, 3, version 0), so a
    // refusal can be laid to that argument alone.
    const struct {
        const char* name;
        std::uint32_t flags;
        std::uint32_t index;
        std::uint32_t version;
    } rows[] = {{"no flag", 0x10000, 3, 0}, {"other field", 0x100000, 1, 0}, {"old version", 0x100000, 3, 0x55000000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(0u, converter.convertField(row.flags, row.index, field.get(), row.version, 0, nullptr));
        EXPECT_EQ(0x041u, target(field.get(), "Mix", 2));
    }
    EXPECT_EQ(0x80000000u, MMSFUNC::DataConverterImplForQZ::convertSetup(nullptr));
    EXPECT_EQ(0u, converter.convertFields(0x100000, nullptr, 0, 0, nullptr));
    // Has to follow the refused rows, which need Mix 2 still at 0x041. Now 0x041 loses 0x40,
    // leaving 0x001, and gains 0x300.
    EXPECT_EQ(1u, converter.convertField(0x100000, 3, field.get(), 0x56040000, 0, nullptr));
    EXPECT_EQ(0x301u, target(field.get(), "Mix", 2));
}

TEST(DataConverterTest, MissingRowStillConvertsTheOthersAndAnswersZero)
{
    auto field = makeSetup(false);
    // 15 is the last of the 16 Group elements. Of 0x7F the low bits 0x3F stay, and with 0x300 they
    // make 0x33F.
    setTarget(field.get(), "Group", 15, 0x7F);
    MMSFUNC::DataConverterImplForQZ converter;
    EXPECT_EQ(0u, converter.convertField(0x100000, 3, field.get(), 0, 0, nullptr));
    EXPECT_EQ(0x33Fu, target(field.get(), "Group", 15));

    // The front without implementation answers 0x80000002; with the maker installed it forwards.
    MMSFUNC::setDataConverterImplMaker(nullptr);
    EXPECT_EQ(0x80000002u, MMSFUNC::DataConverter().convert(0x100000, 3, field.get(), 0, 0, nullptr));
    MMSFUNC::installDataConverterForQZ();
    MMSFUNC::DataConverter front;
    EXPECT_TRUE(front.hasImplementation());
    setTarget(field.get(), "Group", 1, 0x40);
    // The 0 is the converter's own answer for the missing Matrix row, passed on by the front; the
    // Target below shows that the work was done.
    EXPECT_EQ(0u, front.convert(0x100000, 3, field.get(), 0, 0, nullptr));
    EXPECT_EQ(0x300u, target(field.get(), "Group", 1));
    // Leaves no maker installed for whichever test runs next in this process.
    MMSFUNC::setDataConverterImplMaker(nullptr);
}

}  // namespace

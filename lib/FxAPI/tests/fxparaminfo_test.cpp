/*
 * Checks the effect parameter tables behind FXAPI from three sides. One pass walks all types and
 * rows and tests rules that hold for each row, such as ordered limits and a kind that resolves to
 * an expression able to show the default. Others compare the type names with the effect type
 * expression and probe lookups with bad names and numbers. A parameterized suite then pins the
 * exact attributes of selected rows, so an edit to one of those rows must be made in the table and
 * here. The tests share no state and can run in any order.
 */
#include "fxapi_FxParamInfo.h"

#include "fxapi_FxExpression.h"

#include "expr_TextTableKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using FXAPI::FxParamInfo;

TEST(FxParamInfo, EveryTableIsConsistent)
{
    // The round trip through findFxEffectType also proves that type names are unique: if types 3
    // and 8 shared a name, the lookup could return only one of the two numbers and the other pass
    // would fail.
    for (int t = 0; t < FXAPI::FX_TYPE_COUNT; ++t) {
        const FXAPI::FxEffectType* type = FXAPI::getFxEffectType(t);
        // ASSERT leaves the whole test, not just this pass, because the lines below dereference
        // the pointer.
        ASSERT_NE(type, nullptr);
        SCOPED_TRACE(type->name);
        EXPECT_EQ(FXAPI::findFxEffectType(type->name), t);
        ASSERT_GT(type->rowCount, 0);
        ASSERT_LE(type->rowCount, FXAPI::FX_VALUE_COUNT);
        std::set<std::string> names;
        for (int i = 0; i < type->rowCount; ++i) {
            const FxParamInfo& row = type->rows[i];
            SCOPED_TRACE(row.name);
            // Row numbers run from 0 without gaps, so a row's number is also its index in the
            // table.
            EXPECT_EQ(row.number, i);
            // insert reports false in second when the name is already in the set, which catches a
            // duplicate within one type. The set is new for each type, so different effects may
            // reuse a name.
            EXPECT_TRUE(names.insert(row.name).second);
            // strlen leaves out the terminating null, so the strict bound means that name and
            // terminator fit together in FX_NAME_LENGTH bytes.
            EXPECT_LT(std::strlen(row.name), FXAPI::FX_NAME_LENGTH);
            EXPECT_LE(row.minimum, row.defaultValue);
            EXPECT_LE(row.defaultValue, row.maximum);
            EXPECT_GE(row.step, 1);
            EXPECT_GE(row.scaling, 1);
            // Zero is the code for an unknown type, as the MemoryTypeCodes test shows.
            EXPECT_NE(FXAPI::fxMemoryTypeCode(row.type), 0u);
            ASSERT_NE(FXAPI::getFxExpression(static_cast<std::uint32_t>(row.kind)), nullptr);
            // The nominal value counts only when hasNominal is set; it must then lie within the
            // limits.
            if (row.hasNominal != 0) {
                EXPECT_LE(row.minimum, row.nominal);
                EXPECT_LE(row.nominal, row.maximum);
            }
            // Every default shows as a text of its expression.
            FXAPI::FxValueInfo info{};
            EXPECT_EQ(FXAPI::getFxExpression(static_cast<std::uint32_t>(row.kind))->getValueInfo()->getValueInfo(
                          info, row.defaultValue),
                      0u);
        }
    }
    // These are the numbers just outside the valid range 0 to 19. The literal 20 has to move when
    // a type is added, as does the entry count in the next test.
    EXPECT_EQ(FXAPI::getFxEffectType(-1), nullptr);
    EXPECT_EQ(FXAPI::getFxEffectType(20), nullptr);
}

TEST(FxParamInfo, TypeNamesAreThePluginNamesOfTheEffectTypeExpression)
{
    Expression::EffectTypeExpression expression;
    unsigned entries = 0;
    ASSERT_EQ(expression.getTableSize(&entries, nullptr, Expression::EXPR_STYLE_NAME), 0u);
    ASSERT_EQ(entries, 20u);
    std::set<std::string> plugins;
    for (unsigned e = 0; e < entries; ++e) {
        char text[64];
        unsigned length = 0;
        ASSERT_EQ(expression.getTableText(text, &length, sizeof(text), e, Expression::EXPR_STYLE_NAME), 0u);
        plugins.insert(text);
    }
    std::set<std::string> types;
    for (int t = 0; t < FXAPI::FX_TYPE_COUNT; ++t) {
        types.insert(FXAPI::getFxEffectType(t)->name);
    }
    // Comparing sets ignores order, so the expression may list its entries in another order than
    // the type numbers.
    EXPECT_EQ(types, plugins);
}

TEST(FxParamInfo, LookupByPluginName)
{
    const FxParamInfo* row = FXAPI::getFxParamInfo("ReverbHall", 0);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "ReverbTime");
    EXPECT_EQ(row->defaultValue, 31);
    EXPECT_STREQ(row->unit, "s");
    EXPECT_EQ(row->kind, 5);

    EXPECT_EQ(FXAPI::getFxParamInfo("ReverbHall", 7), nullptr);
    EXPECT_EQ(FXAPI::getFxParamInfo("ReverbHall", -1), nullptr);
    // A name must match in case and in full: neither a lower-case spelling nor a name one letter
    // short finds the effect.
    EXPECT_EQ(FXAPI::getFxParamInfo("reverbhall", 0), nullptr);
    EXPECT_EQ(FXAPI::getFxParamInfo("ReverbHal", 0), nullptr);
    EXPECT_EQ(FXAPI::getFxParamInfo("", 0), nullptr);
    EXPECT_EQ(FXAPI::getFxParamInfo(nullptr, 0), nullptr);
    // Only the first 32 characters count: a longer text with a known name
    // in front is still another name.
    EXPECT_EQ(FXAPI::getFxParamInfo("MonoDelayX", 0), nullptr);
    // Pins the type number itself, so reordering the types breaks this line even if all names
    // stay.
    EXPECT_EQ(FXAPI::findFxEffectType("Delay->Reverb"), 4);
}

// Expected attributes of one table row. The effect and name fields select the row, the others are
// compared with it.
struct RowCase {
    const char* effect;
    const char* name;
    int type;
    int minimum;
    int maximum;
    int defaultValue;
    int step;
    int scaling;
    const char* unit;
    int kind;
    int nominal;  // -999: none
};

class FxParamRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(FxParamRows, Attributes)
{
    const RowCase& c = GetParam();
    const FXAPI::FxEffectType* type = FXAPI::getFxEffectType(FXAPI::findFxEffectType(c.effect));
    ASSERT_NE(type, nullptr);
    const FxParamInfo* row = nullptr;
    // Finds the row by name, not number. The loop needs no break because names are unique within a
    // type.
    for (int i = 0; i < type->rowCount; ++i) {
        if (std::strcmp(type->rows[i].name, c.name) == 0) {
            row = &type->rows[i];
        }
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->type, c.type);
    EXPECT_EQ(row->minimum, c.minimum);
    EXPECT_EQ(row->maximum, c.maximum);
    EXPECT_EQ(row->defaultValue, c.defaultValue);
    EXPECT_EQ(row->step, c.step);
    EXPECT_EQ(row->scaling, c.scaling);
    // A null unit means that the row has no unit, and an empty string would not pass for it.
    if (c.unit == nullptr) {
        EXPECT_EQ(row->unit, nullptr);
    } else {
        ASSERT_NE(row->unit, nullptr);
        EXPECT_STREQ(row->unit, c.unit);
    }
    EXPECT_EQ(row->kind, c.kind);
    // Zero is a real nominal value, as in MidGain, so absence needs a marker of its own: -999
    // expects hasNominal to be clear and skips the value check.
    EXPECT_EQ(row->hasNominal != 0, c.nominal != -999);
    if (c.nominal != -999) {
        EXPECT_EQ(row->nominal, c.nominal);
    }
}

constexpr int U8 = FXAPI::FX_TYPE_UINT8;
constexpr int U16 = FXAPI::FX_TYPE_UINT16;
constexpr int U32 = FXAPI::FX_TYPE_UINT32;
constexpr int S8 = FXAPI::FX_TYPE_INT8;
constexpr int S32 = FXAPI::FX_TYPE_INT32;
// Must stay equal to the -999 that the Attributes test compares with.
constexpr int NoNominal = -999;

// The same name can carry different limits in different effects: HighRatio is 0 to 16 with default
// 6 in MultiBandComp, but 1 to 10 with default 10 in ReverbRoom. Nominal and default are also
// independent, as Pan2 with default 126 and nominal 63 shows.
INSTANTIATE_TEST_SUITE_P(
    Rows, FxParamRows,
    ::testing::Values(RowCase{"MonoDelay", "Delay", U16, 10, 27000, 2700, 1, 1, "ms", 15, NoNominal},
                      RowCase{"PingPongDelay", "Delay", U16, 10, 13500, 5000, 1, 1, "ms", 15, NoNominal},
                      RowCase{"DualPitch", "Delay2", U16, 10, 10000, 200, 1, 1, "ms", 15, NoNominal},
                      RowCase{"Echo", "DelayFeedbackR", U16, 10, 13500, 1760, 1, 1, "ms", 15, NoNominal},
                      RowCase{"SingleDelay", "DelayR", U32, 1000, 1000000, 1000, 20, 1000, "ms", 16, NoNominal},
                      RowCase{"SingleDelay", "LRDiff", S32, -1000000, 1000000, 0, 20, 1000, nullptr, 0, NoNominal},
                      RowCase{"MultiBandComp", "HighRatio", U8, 0, 16, 6, 1, 1, nullptr, 10, NoNominal},
                      RowCase{"ReverbRoom", "HighRatio", U8, 1, 10, 10, 1, 1, nullptr, 1, NoNominal},
                      RowCase{"MultiBandComp", "MidGain", S8, -120, 120, 0, 1, 1, "dB", 1, 0},
                      RowCase{"MultiBandComp", "HighThresholdBackup", S8, -54, 0, 0, 1, 1, "dB", 0, NoNominal},
                      RowCase{"MultiBandComp", "LowRelease", U8, 0, 168, 34, 1, 1, nullptr, 11, NoNominal},
                      RowCase{"DualPitch", "Pan2", S8, 0, 126, 126, 1, 1, nullptr, 14, 63},
                      RowCase{"Echo", "FeedbackGainR", S8, -99, 99, -50, 1, 1, "%", 0, 0},
                      RowCase{"Chorus", "Note", U8, 2, 14, 9, 1, 1, nullptr, 9, NoNominal},
                      RowCase{"StereoDelay", "NoteR", U8, 0, 14, 8, 1, 1, nullptr, 9, NoNominal},
                      RowCase{"Phaser", "Frequency", U16, 0, 199, 10, 1, 1, "Hz", 3, NoNominal},
                      RowCase{"Phaser", "Stage", U8, 0, 7, 2, 1, 1, nullptr, 13, NoNominal},
                      RowCase{"EarlyRef", "Type", U8, 0, 5, 0, 1, 1, nullptr, 7, NoNominal},
                      RowCase{"ReverseGate", "Type", U8, 0, 1, 0, 1, 1, nullptr, 8, NoNominal},
                      RowCase{"ReverbPlate", "LPF", U8, 16, 117, 110, 1, 1, "Hz", 6, NoNominal},
                      RowCase{"ReverbStage", "InitialDelay", U16, 10, 5000, 460, 1, 1, "ms", 15, NoNominal},
                      RowCase{"Delay->Reverb", "Tempo", U16, 100, 2000, 500, 1, 1, "ms", 0, NoNominal},
                      RowCase{"MultiBandComp", "TotalGain", S8, -72, 12, 0, 1, 1, "dB", 0, 0}));

// The low byte of a code is the size in bytes and 0x100 marks an unsigned type: UINT16 gives 0x100
// + 2 = 0x102, while INT16 gives 0x002. The number 6 belongs to no type and gives 0.
TEST(FxParamInfo, MemoryTypeCodes)
{
    EXPECT_EQ(FXAPI::fxMemoryTypeCode(FXAPI::FX_TYPE_UINT8), 0x101u);
    EXPECT_EQ(FXAPI::fxMemoryTypeCode(FXAPI::FX_TYPE_UINT16), 0x102u);
    EXPECT_EQ(FXAPI::fxMemoryTypeCode(FXAPI::FX_TYPE_UINT32), 0x104u);
    EXPECT_EQ(FXAPI::fxMemoryTypeCode(FXAPI::FX_TYPE_INT8), 0x001u);
    EXPECT_EQ(FXAPI::fxMemoryTypeCode(FXAPI::FX_TYPE_INT16), 0x002u);
    EXPECT_EQ(FXAPI::fxMemoryTypeCode(FXAPI::FX_TYPE_INT32), 0x004u);
    EXPECT_EQ(FXAPI::fxMemoryTypeCode(6), 0u);
}

}  // namespace

// The short-name and fade tables: lookups both ways, their agreement with
// the shared channel-type names of the configuration and the library items,
// and every element of the fade table resolving in the memory of each
// model at the levels the table names.

#include "Main/ZorvanShortNameTables.h"

#include "ZorvanAddressSupport.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_MMSAddress.h"
#include "zorvancore_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShortNameTables, CategoryAndModuleNamesBothWays)
{
    struct Name {
        const char* text;
        std::int32_t value;
    };
    // The value 13 stands for an unknown name. Matching is exact: lower case ("mx"), a trailing
    // space ("CH ") and the empty text all miss.
    const Name names[] = {{"CH", 0},   {"STIN", 1},  {"FXRN", 8}, {"GRP", 3},  {"MX", 4},   {"MXst", 5},
                          {"ST", 6},   {"MONO", 7},  {"DCA", 2},  {"FX", 9},   {"InFX", 10}, {"MTX", 11},
                          {"mx", 13},  {"mtx", 13},  {"", 13},    {"CH ", 13}, {"OUTP", 13}, {"SLTI", 13}};
    for (const Name& n : names) {
        SCOPED_TRACE(n.text);
        EXPECT_EQ(ZORVAN::channelCategoryValue(n.text), n.value);
    }
    // A null name is accepted as input and gives the same kind of answer as an unknown one.
    EXPECT_EQ(ZORVAN::channelCategoryValue(nullptr), ZORVAN::kNoChannelCategory);
    EXPECT_STREQ(ZORVAN::channelCategoryName(2), "DCA");
    EXPECT_STREQ(ZORVAN::channelCategoryName(8), "FXRN");
    // There are 12 categories, 0 to 11, so 12 is the first value past the end. Values out of range
    // on either side give an empty text and not null, so callers can use the result as a string
    // directly.
    EXPECT_STREQ(ZORVAN::channelCategoryName(12), "");
    EXPECT_STREQ(ZORVAN::channelCategoryName(-1), "");
    const char* const modules[9] = {"ALL", "EQ", "GATE", "COMP", "LEVELER", "DUCKER", "GEQ", "FX", "DELAY"};
    for (std::int32_t v = 0; v < 9; ++v) {
        EXPECT_STREQ(ZORVAN::moduleShortName(v), modules[v]);
    }
    EXPECT_STREQ(ZORVAN::moduleShortName(9), "");
    EXPECT_STREQ(ZORVAN::moduleShortName(-1), "");
    std::uint32_t count = 0;
    ASSERT_NE(ZORVAN::channelCategoryShortNames(&count), nullptr);
    EXPECT_EQ(count, 12u);
    ASSERT_NE(ZORVAN::moduleShortNames(&count), nullptr);
    EXPECT_EQ(count, 9u);
}

// Ties three separately kept name lists together. A category renamed in one of them alone fails
// here.
TEST(ShortNameTables, CategoriesNameChannelKindsAsTheConfigurationAndTheLibraryDo)
{
    std::uint32_t count = 0;
    const ZORVAN::ShortNameRow* rows = ZORVAN::channelCategoryShortNames(&count);
    for (std::uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].name);
        // The same text as one of the shared channel-type names...
        bool shared = false;
        for (std::uint32_t type = 1; type <= 14; ++type) {
            const char* name = MMSFUNC::ZorvanAddressSupport::ChannelId::typeName(type);
            // The null check has to come first, because building a std::string from a null pointer
            // is undefined.
            shared = shared || (name != nullptr && std::string(name) == rows[i].name);
        }
        EXPECT_TRUE(shared);
        // ... and as a channel kind of the library items.
        EXPECT_NE(MMSFUNC::findLibraryChannelKind(rows[i].name), nullptr);
    }
    // The library items name every kind of theirs as the channel ids name
    // its type code.
    for (const MMSFUNC::LibraryChannelKind* kind = MMSFUNC::kLibraryChannelKinds; kind->shortName != nullptr; ++kind) {
        SCOPED_TRACE(kind->shortName);
        EXPECT_STREQ(kind->shortName,
                     MMSFUNC::ZorvanAddressSupport::ChannelId::typeName(static_cast<std::uint32_t>(kind->kindId)));
    }
}

// The parameter is the model name, from which the test derives the product code and the memory it
// builds.
class SceneFadeTableOnModel : public ::testing::TestWithParam<const char*> {};

TEST_P(SceneFadeTableOnModel, EveryElementResolvesAtItsLevels)
{
    const std::string model = GetParam();
    const std::uint32_t code = model == "QZ2" ? ZORVAN::ZorvanProductInfo::kModelQZ2 : ZORVAN::ZorvanProductInfo::kModelQZ6;
    zctest::CoreMemory memory(model.c_str(), code);
    ASSERT_EQ(memory.result, 0u);
    MMSFUNC::FieldCollectionForQZ fields;
    const ZORVAN::SceneFadeRow* rows = ZORVAN::sceneFadeTable();
    ASSERT_NE(rows, nullptr);
    // The expected row sizes are the same for both models, so a single list serves each run.
    const std::int32_t counts[ZORVAN::kSceneFadeRowCount] = {1, 1, 40, 4, 4, 16, 8, 12, 4, 4, 2, 1, 8};
    for (std::uint32_t r = 0; r < ZORVAN::kSceneFadeRowCount; ++r) {
        SCOPED_TRACE(rows[r].scenePath);
        EXPECT_EQ(rows[r].count, counts[r]);
        EXPECT_EQ(rows[r].indexLevel, 1);
        EXPECT_EQ(rows[r].scale, r == 0 ? 100 : 1);
        EXPECT_STREQ(rows[r].itemPath, rows[r].scenePath);
        // The GUI path is the scene path with two more elements in front, which is why index
        // levels on the working side are two higher.
        EXPECT_EQ(std::string("GUI/View_ServiceScene/") + rows[r].scenePath, rows[r].guiPath);
        MMSFUNC::MMSAddress scene(&fields, 12, "SceneInfo", rows[r].scenePath);
        MMSFUNC::MMSAddress working(&fields, 17, "ConsoleStatus", rows[r].guiPath);
        ASSERT_TRUE(scene.isBound());
        ASSERT_TRUE(working.isBound());
        const auto level = static_cast<std::uint32_t>(rows[r].indexLevel);
        // Exactly count elements at the index level of each side.
        EXPECT_EQ(scene.getMaxIndex(level) + 1, rows[r].count);
        // With an index level of 1 on the scene side, the same element is indexed at level 3 here,
        // after "GUI" and "View_ServiceScene".
        EXPECT_EQ(working.getMaxIndex(level + 2) + 1, rows[r].count);
        for (std::int32_t j = 0; j < rows[r].count; ++j) {
            // Zero means the index was accepted. Trying each one on both sides shows that scene
            // and working memory can be stepped through together.
            EXPECT_EQ(scene.setIndex(level, j), 0u) << j;
            EXPECT_EQ(working.setIndex(level + 2, j), 0u) << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SceneFadeTableOnModel, ::testing::Values("QZ6", "QZ2"));

}  // namespace

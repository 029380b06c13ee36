/*
 * Keeps constant name and fade tables and searches the names row by row. The category names come
 * from ChannelId::typeName when a category function first needs them and then stay in a local
 * static; the module and fade tables are plain constants. Both category lookups read the same
 * rows, and the accessors return pointers to static storage that the caller must not free.
 */
#include "ZorvanShortNameTables.h"

#include "ZorvanAddressSupport.h"

#include <cstring>

namespace ZORVAN {

namespace {

using MMSFUNC::ZorvanAddressSupport::ChannelId;

// The log's categories by the shared channel-type names (type codes of
// ChannelId: 1 CH ... 14 MTX).
struct SntCategory {
    // value is the number used in the log, type the code given to ChannelId::typeName. The two are
    // independent: {8, 3} gives the name of type 3 the number 8.
    std::int32_t value;
    std::uint32_t type;
};
// Sorted by type, with 12 and 13 left out, and not by value. A value is therefore no row index:
// value 2 stands at index 8 and value 8 at index 2.
constexpr SntCategory kSntCategories[12] = {{0, 1}, {1, 2}, {8, 3},  {3, 4},  {4, 5},   {5, 6},
                                            {6, 7}, {7, 8}, {2, 9}, {9, 10}, {10, 11}, {11, 14}};

const ShortNameRow kSntModules[9] = {{0, "ALL"},     {1, "EQ"},     {2, "GATE"}, {3, "COMP"}, {4, "LEVELER"},
                                     {5, "DUCKER"},  {6, "GEQ"},    {7, "FX"},   {8, "DELAY"}};

// Only the fade time is scaled: 25 in the scene is 2500 on the screen. Input channel 5 has its
// index at level 1 of the scene path and level 3 of the GUI path. Removing a row without lowering
// kSceneFadeRowCount would leave a last row of null paths.
const SceneFadeRow kSntFade[kSceneFadeRowCount] = {
    {"Fading/FadeTime", "GUI/View_ServiceScene/Fading/FadeTime", "Fading/FadeTime", 1, 100, 1},
    {"Fading/On", "GUI/View_ServiceScene/Fading/On", "Fading/On", 1, 1, 1},
    {"Fading/InputChannel/On", "GUI/View_ServiceScene/Fading/InputChannel/On", "Fading/InputChannel/On", 1, 1, 40},
    {"Fading/StInChannel/On", "GUI/View_ServiceScene/Fading/StInChannel/On", "Fading/StInChannel/On", 1, 1, 4},
    {"Fading/FxRtnChannel/On", "GUI/View_ServiceScene/Fading/FxRtnChannel/On", "Fading/FxRtnChannel/On", 1, 1, 4},
    {"Fading/Group/On", "GUI/View_ServiceScene/Fading/Group/On", "Fading/Group/On", 1, 1, 16},
    {"Fading/Mix/On", "GUI/View_ServiceScene/Fading/Mix/On", "Fading/Mix/On", 1, 1, 8},
    {"Fading/StMix/On", "GUI/View_ServiceScene/Fading/StMix/On", "Fading/StMix/On", 1, 1, 12},
    {"Fading/Matrix/On", "GUI/View_ServiceScene/Fading/Matrix/On", "Fading/Matrix/On", 1, 1, 4},
    {"Fading/FxBus/On", "GUI/View_ServiceScene/Fading/FxBus/On", "Fading/FxBus/On", 1, 1, 4},
    {"Fading/Stereo/On", "GUI/View_ServiceScene/Fading/Stereo/On", "Fading/Stereo/On", 1, 1, 2},
    {"Fading/Mono/On", "GUI/View_ServiceScene/Fading/Mono/On", "Fading/Mono/On", 1, 1, 1},
    {"Fading/DCA/On", "GUI/View_ServiceScene/Fading/DCA/On", "Fading/DCA/On", 1, 1, 8},
};

const ShortNameRow* sntCategoryRows()
{
    // The constructor runs once, on the first call, and the language makes other threads wait for
    // it to finish.
    static const struct Rows {
        ShortNameRow rows[12];
        Rows()
        {
            for (int i = 0; i < 12; ++i) {
                const char* name = ChannelId::typeName(kSntCategories[i].type);
                // The pointer is stored, not the text. A null name becomes "" so that strcmp in
                // channelCategoryValue is not given a null.
                rows[i] = ShortNameRow{kSntCategories[i].value, name != nullptr ? name : ""};
            }
        }
    } table;
    return table.rows;
}

}  // namespace

const ShortNameRow* channelCategoryShortNames(std::uint32_t* count)
{
    if (count != nullptr) {
        *count = 12;
    }
    return sntCategoryRows();
}

const ShortNameRow* moduleShortNames(std::uint32_t* count)
{
    if (count != nullptr) {
        *count = 9;
    }
    return kSntModules;
}

const char* channelCategoryName(std::int32_t value)
{
    const ShortNameRow* rows = sntCategoryRows();
    for (int i = 0; i < 12; ++i) {
        if (rows[i].value == value) {
            return rows[i].name;
        }
    }
    return "";
}

std::int32_t channelCategoryValue(const char* text)
{
    if (text == nullptr) {
        return kNoChannelCategory;
    }
    const ShortNameRow* rows = sntCategoryRows();
    for (int i = 0; i < 12; ++i) {
        if (std::strcmp(rows[i].name, text) == 0) {
            return rows[i].value;
        }
    }
    // The categories use 0 to 11, so 13 cannot be mistaken for one of them.
    return kNoChannelCategory;
}

const char* moduleShortName(std::int32_t value)
{
    for (const ShortNameRow& row : kSntModules) {
        if (row.value == value) {
            return row.name;
        }
    }
    return "";
}

const SceneFadeRow* sceneFadeTable() { return kSntFade; }

}  // namespace ZORVAN

#pragma once

#include "ZorvanWidgetDescriptor.h"

#include <cstdint>

// The widget tables and looks of the user account screen (with its account
// button and account row), the user level screen (its tabs, list areas,
// column headers, rows and permission tables) and the firmware update
// screen. The permission tables fix which parameter bit stands for which
// permission: on the channel pages 0x1 Name, 0x2 HA, 0x4 Input select, 0x8
// FX (GEQ on Mix and Stereo rows), 0x10 Processing, 0x20 Send to, 0x40
// Fader, 0x80 Gain/phase, 0x100 Other (DCA assign on DCA rows), 0x4000 the
// with-send column and 0x8000 a column that does not apply to the row.
// Static: filled before the Qt application starts, never written
// afterwards; the editor builds none of these screens.
namespace ZORVAN {

struct UserAccountLevelLooks {
    static constexpr std::int32_t kNoColumn = 0x8000;
    static constexpr std::int32_t kWithSend = 0x4000;
    static constexpr int kChannelPageCount = 6;
    static constexpr int kGeneralPage = 6;
    static constexpr const char* kGeneralPrefix = "/Security/UserAccount:0/QZ:0/UserLevel:%0/";

    // One row of a channel page. Kinds: 0 input, 1 stereo input, 2 effect
    // return, 3 group, 4 Mix, 5 StMix, 6 Matrix, 7 Stereo, 8 Mono, 9 DCA.
    struct ChannelRow {
        std::int32_t kind;
        std::int32_t index;
        const std::int32_t* masks;
        std::int32_t maskCount;
        std::int32_t pair;  // 1: a stereo pair starting at index
    };
    // One general permission: category (empty: the one above), item, the
    // parameter's address with "%0" for the user-level index, its masks.
    struct GeneralPermission {
        const char* category;
        const char* item;
        const char* address;
        const std::int32_t* masks;
        std::int32_t maskCount;
    };

    static const ZorvanWidgetDescriptor* userAccountTable();
    static const ZorvanWidgetDescriptor* userAccountButtonTable();
    static const ZorvanWidgetDescriptor* userAccountListCellTable();
    // The user icon, user name and the six page tabs.
    static const ZorvanWidgetDescriptor* userLevelTopTable();
    // The list area of the channel pages, or of the general page.
    static const ZorvanWidgetDescriptor* userLevelListAreaTable(bool general);
    // The column header of a page (0 to 5, or 6 the general page); null for
    // another page.
    static const ZorvanWidgetDescriptor* userLevelHeaderTable(int page);
    // The rows of a channel page (0 to 5); null and 0 for another page.
    static const ChannelRow* userLevelPage(int page, int* rowCount);
    static const GeneralPermission* generalPermissions(int* count);
    static const ZorvanWidgetDescriptor* userLevelCellBaseTable(bool general);
    static const ZorvanWidgetDescriptor* userLevelChannelRowTable();
    static const ZorvanWidgetDescriptor* userLevelGeneralRowTable();
    // One panel "Base" holding the firmware update screen.
    static const ZorvanWidgetDescriptor* firmwareUpdateTable();
};

}  // namespace ZORVAN

#pragma once

#include "ZorvanWidgetDescriptor.h"

#include <cstdint>

// The widget tables and looks of the setting screens that deal with the
// storage and the expansion slot: the save/load screen and its file row,
// the slot information dialog, the slot set-up screen with its status lamp
// pair and its loudspeaker row, and the channel lists of the three I/O
// racks. Static: filled before the Qt application starts, never written
// afterwards; the editor builds none of these screens.
namespace ZORVAN {

struct SaveLoadSlotLooks {
    // One I/O rack's channels: rows of eight, and (kind, index) pairs.
    struct RackChannelList {
        std::int32_t rows;
        const std::int32_t (*channels)[2];
        std::int32_t count;
    };
    static constexpr int kRackChannelListCount = 6;

    static const ZorvanWidgetDescriptor* saveLoadTable();
    static const ZorvanWidgetDescriptor* fileListCellTable();
    // One panel "Base" holding the dialog's widgets.
    static const ZorvanWidgetDescriptor* slotInformationTable();
    // With the info pane inside "BasePEXInfoPane" and the loudspeaker list
    // inside "BaseListArea".
    static const ZorvanWidgetDescriptor* slotSetupTable();
    static const ZorvanWidgetDescriptor* ledIndicatorTable();
    static const ZorvanWidgetDescriptor* klmListCellTable();
    // Inputs and outputs of racks 1 to 3, in that order.
    static const RackChannelList* rackChannelLists();
};

}  // namespace ZORVAN

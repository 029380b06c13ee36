#pragma once

#include "ZorvanWidgetDescriptor.h"

#include <QString>

#include <cstdint>

// The static data of the recall-safe screen ("View_SettingRecallSafe"):
// the category tabs, the page container and list area, the header of each
// page, the rows each page lists with the parameter bits each column
// switches, and the widget tables of one list row
// ("Widget_RecallSafeCell"). Filled before the Qt application starts and
// never written afterwards; read from the Qt main thread.
namespace ZORVAN {

// One list row: which channel, which column masks, whether the row stands
// for a stereo pair (its index the pair's first channel).
struct RecallSafeRow {
    std::int32_t kind;  // RecallSafeLooks::Kind
    std::int32_t index;
    const std::int32_t* masks;
    std::int32_t maskCount;
    std::int32_t pair;
};

// One page: its tab text (null for the page no tab selects), header table,
// whether the list shows its scroll bar, and its rows.
struct RecallSafePage {
    const char* tabText;
    const ZorvanWidgetDescriptor* header;
    bool scrollBar;
    const RecallSafeRow* rows;
    std::int32_t rowCount;
};

struct RecallSafeLooks {
    // Channel kinds of the rows and the address element each names.
    enum Kind : std::int32_t {
        kInputChannel = 0,
        kStInChannel = 1,
        kFxRtnChannel = 2,
        kGroup = 3,
        kMix = 4,
        kStMix = 5,
        kMatrix = 6,
        kStereo = 7,
        kMono = 8,
        kDCA = 9,
    };
    // Column masks: no button in this column; the column switches bit 1 of
    // "WithSend:0"; any other value the bits of "Target:0" (0: All).
    static constexpr std::int32_t kNoButton = 0x8000;
    static constexpr std::int32_t kWithSend = 0x4000;
    static constexpr int kPageCount = 6;  // pages 0-5; page 6 (OMNI OUT) has no row table
    static constexpr int kOmniOutPage = 6;
    static constexpr int kRowHeight = 49;

    // The six category tabs and the text base panel, bound to
    // "/ConsoleStatus/GUI:0/View_SettingRecallSafe:0/Tab:0/Page:0".
    static const ZorvanWidgetDescriptor* screenTable();
    // "ContentsBase", into which a page is built.
    static const ZorvanWidgetDescriptor* containerTable();
    // "OnOffContentsBase" and "ScrollBarVertical", built into the container.
    static const ZorvanWidgetDescriptor* listAreaTable();
    // Page 0-5, or null.
    static const RecallSafePage* page(int page);
    // The rows a page lists on a model with inputCount input channels
    // (page 0 stops at that count); 0 for pages without rows.
    static int rowCount(int page, int inputCount);
    // The text of a page's tab: the CH tab names the model's input count
    // ("CH1-%0"); empty for a page without a tab.
    static QString tabText(int page, int inputCount);
    // "InputChannel", ... for a kind; null for an unknown kind.
    static const char* kindElement(std::int32_t kind);
    // "/Setup/RecallSafe:0/QZ:0/<element>:<index>/<leaf>", leaf being
    // "SafeOn:0", "Target:0" or "WithSend:0"; empty for an unknown kind.
    static QString rowAddress(const RecallSafeRow& row, const char* leaf);
    // The OMNI OUT page's safe switch of an output port.
    static QString omniOutAddress(int port);
    // One list row: "CellBase", built into the cell.
    static const ZorvanWidgetDescriptor* cellTable();
    // The row's widgets, built into "CellBase": "ChID" (tag 1), the safe
    // switch place (tag 2) and nine column places (tag 3), one per column of
    // the widest page.
    static const ZorvanWidgetDescriptor* cellContentTable();
};

}  // namespace ZORVAN

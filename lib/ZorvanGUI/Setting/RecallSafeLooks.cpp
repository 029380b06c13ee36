/*
 * Ties each page number of the recall-safe screen to its tab, header, rows and parameter
 * addresses. A page record points to a header table and to its rows, and each row points to a mask
 * array whose entries run left to right in step with the header columns. A row's kind and index
 * then give the console address for that row. Headers, masks and cell places share one column
 * grid, so a column moved or added in one has to be changed in the others as well. The functions
 * at the end only look up these records or build strings from them.
 */
#include "RecallSafeLooks.h"

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;

// Every state value goes through this one conversion, so each HVariant here is built from a 32-bit
// integer and not from whatever type a literal happens to have.
HVariant rslInt(std::int32_t v) { return HVariant(v); }

// A category tab: on at press, lit while the page parameter holds its page.
ButtonStateProperty rslTab(const char* text, std::int32_t page, const char* off, const char* offHandled,
                           const char* on, const char* onHandled)
{
    // The first state carries -1, a value no page has, and the second the tab's own page number.
    // For DCA the pair is -1 and 4, so page 4 matches the lit state, whose text is dark against
    // the lit picture. The 2 before the braces is the number of states filled in.
    return {3, true, text, 0x84, 2,
            {{rslInt(-1), 13, "#dadada", nullptr, nullptr, 3, off, offHandled},
             {rslInt(page), 13, "#181818", nullptr, nullptr, 3, on, onHandled}},
            0};
}

// The tab pictures come in three shapes: the first tab takes bt_tab_l, the last bt_tab_r and those
// between bt_tab_c. A tab added at either end has to change shapes with its neighbour.
const ButtonStateProperty kRslTabCH = rslTab("CH1-40", 0, ":/Common/Button/bt_tab_l_off",
                                             ":/Common/Button/bt_tab_l_off_handled", ":/Common/Button/bt_tab_l_on",
                                             ":/Common/Button/bt_tab_l_on_handled");
const ButtonStateProperty kRslTabSTIN = rslTab("ST IN", 1, ":/Common/Button/bt_tab_c_off",
                                               ":/Common/Button/bt_tab_c_off_handled", ":/Common/Button/bt_tab_c_on",
                                               ":/Common/Button/bt_tab_c_on_handled");
const ButtonStateProperty kRslTabFXRTN = rslTab("FX RTN", 2, ":/Common/Button/bt_tab_c_off",
                                                ":/Common/Button/bt_tab_c_off_handled", ":/Common/Button/bt_tab_c_on",
                                                ":/Common/Button/bt_tab_c_on_handled");
// The page number goes from 2 to 4 because page 3, the group page, has no tab. These numbers are
// indices into kRslPages, not tab positions.
const ButtonStateProperty kRslTabDCA = rslTab("DCA", 4, ":/Common/Button/bt_tab_c_off",
                                              ":/Common/Button/bt_tab_c_off_handled", ":/Common/Button/bt_tab_c_on",
                                              ":/Common/Button/bt_tab_c_on_handled");
const ButtonStateProperty kRslTabOutput = rslTab("OUTPUT", 5, ":/Common/Button/bt_tab_c_off",
                                                 ":/Common/Button/bt_tab_c_off_handled",
                                                 ":/Common/Button/bt_tab_c_on", ":/Common/Button/bt_tab_c_on_handled");
// Page 6 lies past the end of kRslPages, so page() returns null for it; its switches get their
// addresses from omniOutAddress instead of from rows.
const ButtonStateProperty kRslTabOmniOut = rslTab("OMNI OUT", 6, ":/Common/Button/bt_tab_r_off",
                                                  ":/Common/Button/bt_tab_r_off_handled",
                                                  ":/Common/Button/bt_tab_r_on", ":/Common/Button/bt_tab_r_on_handled");
// In the face and label looks of this table set, background kind 2 goes with a picture name, 1
// with a colour and 0 with neither.
const FaceProperty kRslTextBase = {rslInt(0), 2, ":/Setting/RecallSafe/rcs_bg_textbase"};

#define RSL_NONE nullptr, nullptr, nullptr
// Fills the same three descriptor fields as RSL_NONE, so either macro can stand in an entry. All
// tabs share this one address and differ only in the page value held by their looks.
#define RSL_PAGE "/ConsoleStatus/GUI:0/View_SettingRecallSafe:0/Tab:0/Page:0", nullptr, nullptr
// The tables carry no length, so a reader has to stop at kZwEnd. A table without this entry would
// be read past its end.
#define RSL_END {kZwEnd, nullptr, 0, 0, 0, 0, 0, RSL_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr}
// The address of the look is stored, so look must name an object that lives as long as the table;
// the result of a call cannot be written in its place.
#define RSL_TAB(name, x, look)                                                                                   \
    {kZwButton, name, 0, x, 63, 104, 42, RSL_PAGE, true, false, false, nullptr, nullptr, &look, nullptr}

// Each tab starts where the one before ends: 88 + 104 = 192, and so on up to 608 + 104 = 712. The
// 88 pixels then left of the 800 equal the left margin, which keeps the row of tabs centred.
const ZorvanWidgetDescriptor kRslScreen[] = {
    RSL_TAB("ButtonCategoryCH", 88, kRslTabCH),
    RSL_TAB("ButtonCategorySTIN", 192, kRslTabSTIN),
    RSL_TAB("ButtonCategoryFXRTN", 296, kRslTabFXRTN),
    RSL_TAB("ButtonCategoryDCA", 400, kRslTabDCA),
    RSL_TAB("ButtonCategoryOutput", 504, kRslTabOutput),
    RSL_TAB("ButtonCategoryOmniOut", 608, kRslTabOmniOut),
    {kZwBase, "BaseBGText", 0, 0, 118, 800, 50, RSL_NONE, false, false, false, nullptr, nullptr, &kRslTextBase,
     nullptr},
    RSL_END,
};

const FaceProperty kRslPlain = {rslInt(0), 0, nullptr};
const FaceProperty kRslBlack = {rslInt(0), 1, "#000000"};

// Starts at the same point as BaseBGText, whose height of 50 is also that of the header labels, so
// a header built at y 0 of this container lies over that panel.
const ZorvanWidgetDescriptor kRslContainer[] = {
    {kZwBase, "ContentsBase", 0, 0, 118, 800, 316, RSL_NONE, false, false, false, nullptr, nullptr, &kRslPlain,
     nullptr},
    RSL_END,
};

// The knob names no picture (the console's tables write the name "NULL" for
// none), so the bar draws the plain scroll bar knob as the other setting
// lists do.
const ScrollBarProperty kRslScrollBar = {nullptr,    2,    {rslInt(0), 0, nullptr}, {rslInt(0), 0, nullptr}, -1, 0,
                                         true,       1.0f, {rslInt(0), 0, nullptr, nullptr, nullptr, 2, nullptr, nullptr},
                                         0};

// The list begins at y 50, just below the header labels, and its 245 pixels hold exactly five rows
// of kRowHeight (5 * 49). It ends at x 40 + 713 = 753, where the scroll bar starts. A new row
// height needs a new list height to keep whole rows in view.
const ZorvanWidgetDescriptor kRslListArea[] = {
    {kZwBase, "OnOffContentsBase", 0, 40, 50, 713, 245, RSL_NONE, true, false, true, nullptr, nullptr, &kRslBlack,
     nullptr},
    {kZwScrollBar, "ScrollBarVertical", 0, 753, 50, 36, 245, RSL_NONE, true, false, false, nullptr, nullptr,
     &kRslScrollBar, nullptr},
    RSL_END,
};

// Header labels: the channel column without background, then one picture
// per column.
LabelProperty rslHeader(std::int32_t backgroundType, const char* picture)
{
    // Text and text colour stay null, so what a column heading shows comes from its picture alone.
    return {false, 0, nullptr, 0x84, nullptr, rslInt(0), backgroundType, picture};
}

const LabelProperty kRslHeadChannel = rslHeader(0, nullptr);
const LabelProperty kRslHeadAll = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_all");
const LabelProperty kRslHeadHA = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_ha");
const LabelProperty kRslHeadInputSelect = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_inputselect");
const LabelProperty kRslHeadProcessing = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_processing");
const LabelProperty kRslHeadSendTo = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_sendto");
const LabelProperty kRslHeadFader = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_fader_on");
const LabelProperty kRslHeadOn = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_on");
const LabelProperty kRslHeadName = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_name");
const LabelProperty kRslHeadWithSend = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_withsend");
const LabelProperty kRslHeadFX = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_fx");
const LabelProperty kRslHeadGEQ = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_geq");
const LabelProperty kRslHeadGainPhase = rslHeader(2, ":/Setting/RecallSafe/rcs_bg_gain_phi");

// The heading labels have no names; tag 1 sets this one apart from the columns with tag 2. Its x
// of 140 is the list's 40 plus the 100 at which the safe switch place stands in a cell, and both
// are 68 wide.
#define RSL_HEAD_CH                                                                                              \
    {kZwLabel, nullptr, 1, 140, 0, 68, 50, RSL_NONE, false, false, false, nullptr, nullptr, &kRslHeadChannel, nullptr}
// Columns are 60 wide and stand 60 apart from x 209 on. That start is the list's 40 plus the 169
// of the first column place in a cell, so headings and buttons line up only while these numbers
// agree.
#define RSL_HEAD(x, look)                                                                                        \
    {kZwLabel, nullptr, 2, x, 0, 60, 50, RSL_NONE, false, false, false, nullptr, nullptr, &look, nullptr}

// Serves both CH1-40 and ST IN, whose rows also share kRslMasksInput: eight columns, eight masks.
const ZorvanWidgetDescriptor kRslHeaderInput[] = {
    RSL_HEAD_CH,
    RSL_HEAD(209, kRslHeadAll),
    RSL_HEAD(269, kRslHeadHA),
    RSL_HEAD(329, kRslHeadInputSelect),
    RSL_HEAD(389, kRslHeadProcessing),
    RSL_HEAD(449, kRslHeadSendTo),
    RSL_HEAD(509, kRslHeadFader),
    RSL_HEAD(569, kRslHeadOn),
    RSL_HEAD(629, kRslHeadName),
    RSL_END,
};

// With Send stands before All here, so the 0 for All is the second entry of kRslMasksFxRtn and not
// the first as on the input pages.
const ZorvanWidgetDescriptor kRslHeaderFxRtn[] = {
    RSL_HEAD_CH,
    RSL_HEAD(209, kRslHeadWithSend),
    RSL_HEAD(269, kRslHeadAll),
    RSL_HEAD(329, kRslHeadFX),
    RSL_HEAD(389, kRslHeadProcessing),
    RSL_HEAD(449, kRslHeadSendTo),
    RSL_HEAD(509, kRslHeadFader),
    RSL_HEAD(569, kRslHeadOn),
    RSL_HEAD(629, kRslHeadName),
    RSL_END,
};

// The group page lists Name before On, On standing left of Name.
const ZorvanWidgetDescriptor kRslHeaderGroup[] = {
    RSL_HEAD_CH,
    RSL_HEAD(209, kRslHeadAll),
    RSL_HEAD(269, kRslHeadFX),
    RSL_HEAD(329, kRslHeadProcessing),
    RSL_HEAD(389, kRslHeadSendTo),
    RSL_HEAD(449, kRslHeadFader),
    RSL_HEAD(569, kRslHeadName),
    RSL_HEAD(509, kRslHeadOn),
    RSL_END,
};

// A DCA row fills only four columns, so five of the nine places in its cell have no mask.
const ZorvanWidgetDescriptor kRslHeaderDCA[] = {
    RSL_HEAD_CH,
    RSL_HEAD(209, kRslHeadAll),
    RSL_HEAD(269, kRslHeadFader),
    RSL_HEAD(329, kRslHeadOn),
    RSL_HEAD(389, kRslHeadName),
    RSL_END,
};

// The widest header, with nine columns. The last stands at 689, which is 40 + 649, the last column
// place in kRslCellContent.
const ZorvanWidgetDescriptor kRslHeaderOutput[] = {
    RSL_HEAD_CH,
    RSL_HEAD(209, kRslHeadWithSend),
    RSL_HEAD(269, kRslHeadAll),
    RSL_HEAD(329, kRslHeadFX),
    RSL_HEAD(389, kRslHeadGEQ),
    RSL_HEAD(449, kRslHeadProcessing),
    RSL_HEAD(509, kRslHeadFader),
    RSL_HEAD(569, kRslHeadOn),
    RSL_HEAD(629, kRslHeadGainPhase),
    RSL_HEAD(689, kRslHeadName),
    RSL_END,
};

// Mask n belongs to the column at x 209 + 60 * n. For example, 0x10 at n = 3 falls at 389, the
// Processing column of kRslHeaderInput.
const std::int32_t kRslMasksInput[] = {0, 0x2, 0x4, 0x10, 0x20, 0x100, 0x200, 0x1};
const std::int32_t kRslMasksFxRtn[] = {0x4000, 0, 0x8, 0x10, 0x20, 0x100, 0x200, 0x1};
// Follows the columns by position on the screen, not by their order in kRslHeaderGroup: 0x200 at n
// = 5 is On at 509, and 0x1 at n = 6 is Name at 569.
const std::int32_t kRslMasksGroup[] = {0, 0x8, 0x10, 0x20, 0x100, 0x200, 0x1};
const std::int32_t kRslMasksDCA[] = {0, 0x100, 0x200, 0x1};
// In the output masks the third and fourth entries stand under FX and GEQ. Both columns use the
// bit 0x8, so a Mix row has no button under FX and 0x8 under GEQ.
const std::int32_t kRslMasksMix[] = {0x4000, 0, 0x8000, 0x8, 0x10, 0x100, 0x200, 0x80, 0x1};
// The reverse of a Mix row: 0x8 under FX and no button under GEQ. Exchanging the two arrays would
// keep the bit but put its button in the wrong column.
const std::int32_t kRslMasksStMix[] = {0x4000, 0, 0x8, 0x8000, 0x10, 0x100, 0x200, 0x80, 0x1};
// Stereo has no With Send button. The 0x8000 still has to hold the first place, or every later
// mask would slip one column to the left.
const std::int32_t kRslMasksStereo[] = {0x8000, 0, 0x8000, 0x8, 0x10, 0x100, 0x200, 0x80, 0x1};
const std::int32_t kRslMasksMonoMatrix[] = {0x4000, 0, 0x8000, 0x8000, 0x10, 0x100, 0x200, 0x80, 0x1};

// The mask count comes from the array itself, so masks must name an array; a pointer would compile
// and give a wrong count.
#define RSL_ROW(kind, index, masks, pair)                                                                        \
    {RecallSafeLooks::kind, index, masks, static_cast<std::int32_t>(sizeof(masks) / sizeof(masks[0])), pair}

// Row n is channel n, so when rowCount stops at the model's input count, only the highest channels
// drop out.
const RecallSafeRow kRslRowsCH[] = {
    RSL_ROW(kInputChannel, 0, kRslMasksInput, 0),  RSL_ROW(kInputChannel, 1, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 2, kRslMasksInput, 0),  RSL_ROW(kInputChannel, 3, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 4, kRslMasksInput, 0),  RSL_ROW(kInputChannel, 5, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 6, kRslMasksInput, 0),  RSL_ROW(kInputChannel, 7, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 8, kRslMasksInput, 0),  RSL_ROW(kInputChannel, 9, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 10, kRslMasksInput, 0), RSL_ROW(kInputChannel, 11, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 12, kRslMasksInput, 0), RSL_ROW(kInputChannel, 13, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 14, kRslMasksInput, 0), RSL_ROW(kInputChannel, 15, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 16, kRslMasksInput, 0), RSL_ROW(kInputChannel, 17, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 18, kRslMasksInput, 0), RSL_ROW(kInputChannel, 19, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 20, kRslMasksInput, 0), RSL_ROW(kInputChannel, 21, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 22, kRslMasksInput, 0), RSL_ROW(kInputChannel, 23, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 24, kRslMasksInput, 0), RSL_ROW(kInputChannel, 25, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 26, kRslMasksInput, 0), RSL_ROW(kInputChannel, 27, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 28, kRslMasksInput, 0), RSL_ROW(kInputChannel, 29, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 30, kRslMasksInput, 0), RSL_ROW(kInputChannel, 31, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 32, kRslMasksInput, 0), RSL_ROW(kInputChannel, 33, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 34, kRslMasksInput, 0), RSL_ROW(kInputChannel, 35, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 36, kRslMasksInput, 0), RSL_ROW(kInputChannel, 37, kRslMasksInput, 0),
    RSL_ROW(kInputChannel, 38, kRslMasksInput, 0), RSL_ROW(kInputChannel, 39, kRslMasksInput, 0),
};
// A pair is listed once, by its first channel, so the indices go up by 2: the second row has index
// 2 and stands for channels 2 and 3.
const RecallSafeRow kRslRowsSTIN[] = {
    RSL_ROW(kStInChannel, 0, kRslMasksInput, 1),
    RSL_ROW(kStInChannel, 2, kRslMasksInput, 1),
};
const RecallSafeRow kRslRowsFXRTN[] = {
    RSL_ROW(kFxRtnChannel, 0, kRslMasksFxRtn, 1),
    RSL_ROW(kFxRtnChannel, 2, kRslMasksFxRtn, 1),
};
const RecallSafeRow kRslRowsGroup[] = {
    RSL_ROW(kGroup, 0, kRslMasksGroup, 1),  RSL_ROW(kGroup, 2, kRslMasksGroup, 1),
    RSL_ROW(kGroup, 4, kRslMasksGroup, 1),  RSL_ROW(kGroup, 6, kRslMasksGroup, 1),
    RSL_ROW(kGroup, 8, kRslMasksGroup, 1),  RSL_ROW(kGroup, 10, kRslMasksGroup, 1),
    RSL_ROW(kGroup, 12, kRslMasksGroup, 1), RSL_ROW(kGroup, 14, kRslMasksGroup, 1),
};
const RecallSafeRow kRslRowsDCA[] = {
    RSL_ROW(kDCA, 0, kRslMasksDCA, 0), RSL_ROW(kDCA, 1, kRslMasksDCA, 0), RSL_ROW(kDCA, 2, kRslMasksDCA, 0),
    RSL_ROW(kDCA, 3, kRslMasksDCA, 0), RSL_ROW(kDCA, 4, kRslMasksDCA, 0), RSL_ROW(kDCA, 5, kRslMasksDCA, 0),
    RSL_ROW(kDCA, 6, kRslMasksDCA, 0), RSL_ROW(kDCA, 7, kRslMasksDCA, 0),
};
// Twenty rows of five kinds under one header, so the mask array of each kind needs nine entries
// even where a column has no button.
const RecallSafeRow kRslRowsOutput[] = {
    RSL_ROW(kMix, 0, kRslMasksMix, 0),           RSL_ROW(kMix, 1, kRslMasksMix, 0),
    RSL_ROW(kMix, 2, kRslMasksMix, 0),           RSL_ROW(kMix, 3, kRslMasksMix, 0),
    RSL_ROW(kMix, 4, kRslMasksMix, 0),           RSL_ROW(kMix, 5, kRslMasksMix, 0),
    RSL_ROW(kMix, 6, kRslMasksMix, 0),           RSL_ROW(kMix, 7, kRslMasksMix, 0),
    RSL_ROW(kStMix, 0, kRslMasksStMix, 1),       RSL_ROW(kStMix, 2, kRslMasksStMix, 1),
    RSL_ROW(kStMix, 4, kRslMasksStMix, 1),       RSL_ROW(kStMix, 6, kRslMasksStMix, 1),
    RSL_ROW(kStMix, 8, kRslMasksStMix, 1),       RSL_ROW(kStMix, 10, kRslMasksStMix, 1),
    RSL_ROW(kStereo, 0, kRslMasksStereo, 1),     RSL_ROW(kMono, 0, kRslMasksMonoMatrix, 0),
    RSL_ROW(kMatrix, 0, kRslMasksMonoMatrix, 0), RSL_ROW(kMatrix, 1, kRslMasksMonoMatrix, 0),
    RSL_ROW(kMatrix, 2, kRslMasksMonoMatrix, 0), RSL_ROW(kMatrix, 3, kRslMasksMonoMatrix, 0),
};

#define RSL_COUNT(rows) static_cast<std::int32_t>(sizeof(rows) / sizeof(rows[0]))

// Indexed by page number, so the order must stay as it is. ST IN and FX RTN have two rows, 98 of
// the 245 pixels, and go without a scroll bar; the other pages list eight rows or more, while only
// five fit.
const RecallSafePage kRslPages[RecallSafeLooks::kPageCount] = {
    {"CH1-40", kRslHeaderInput, true, kRslRowsCH, RSL_COUNT(kRslRowsCH)},
    {"ST IN", kRslHeaderInput, false, kRslRowsSTIN, RSL_COUNT(kRslRowsSTIN)},
    {"FX RTN", kRslHeaderFxRtn, false, kRslRowsFXRTN, RSL_COUNT(kRslRowsFXRTN)},
    {nullptr, kRslHeaderGroup, true, kRslRowsGroup, RSL_COUNT(kRslRowsGroup)},
    {"DCA", kRslHeaderDCA, true, kRslRowsDCA, RSL_COUNT(kRslRowsDCA)},
    {"OUTPUT", kRslHeaderOutput, true, kRslRowsOutput, RSL_COUNT(kRslRowsOutput)},
};

// Indexed by RecallSafeLooks::Kind. A new kind needs its name at the matching position, and the
// upper bound in kindElement has to move with it.
const char* const kRslElements[] = {"InputChannel", "StInChannel", "FxRtnChannel", "Group", "Mix",
                                    "StMix",        "Matrix",      "Stereo",       "Mono",  "DCA"};

const FaceProperty kRslCellBase = {rslInt(0), 1, "darkGreen"};
const LabelProperty kRslChID = {false, 0, "#dfdfdf", 0x81, nullptr, rslInt(0), 0, nullptr};

const ZorvanWidgetDescriptor kRslCell[] = {
    {kZwBase, "CellBase", 0, 0, 0, 713, 49, RSL_NONE, true, false, true, nullptr, nullptr, &kRslCellBase, nullptr},
    RSL_END,
};

#define RSL_PLACE(tag, x, w)                                                                                     \
    {kZwBase, nullptr, tag, x, 0, w, 48, RSL_NONE, false, false, false, nullptr, nullptr, &kRslPlain, nullptr}

// The switch place ends at 168 and the columns run from 169 in steps of 60 up to 709, inside the
// cell's 713. The nine column places share tag 3 and have no names, so their order is what ties
// them to the masks; keep them left to right.
const ZorvanWidgetDescriptor kRslCellContent[] = {
    {kZwLabel, "ChID", 1, 0, 0, 100, 48, RSL_NONE, false, false, false, nullptr, nullptr, &kRslChID, nullptr},
    RSL_PLACE(2, 100, 68),
    RSL_PLACE(3, 169, 60),
    RSL_PLACE(3, 229, 60),
    RSL_PLACE(3, 289, 60),
    RSL_PLACE(3, 349, 60),
    RSL_PLACE(3, 409, 60),
    RSL_PLACE(3, 469, 60),
    RSL_PLACE(3, 529, 60),
    RSL_PLACE(3, 589, 60),
    RSL_PLACE(3, 649, 60),
    RSL_END,
};

#undef RSL_PLACE
#undef RSL_COUNT
#undef RSL_ROW
#undef RSL_HEAD
#undef RSL_HEAD_CH
#undef RSL_TAB
#undef RSL_END
#undef RSL_PAGE
#undef RSL_NONE

}  // namespace

const ZorvanWidgetDescriptor* RecallSafeLooks::screenTable() { return kRslScreen; }

const ZorvanWidgetDescriptor* RecallSafeLooks::containerTable() { return kRslContainer; }

const ZorvanWidgetDescriptor* RecallSafeLooks::listAreaTable() { return kRslListArea; }

// Callers can pass any number: a negative page, page 6 or anything above gives null, which they
// have to check before use.
const RecallSafePage* RecallSafeLooks::page(int page)
{
    return page >= 0 && page < kPageCount ? &kRslPages[page] : nullptr;
}

// Only page 0 depends on the model. An inputCount of 32 gives 32 rows, 48 gives the table's 40,
// and a negative count gives 0.
int RecallSafeLooks::rowCount(int page, int inputCount)
{
    // The parameter hides the method of the same name, so the call has to be qualified.
    const RecallSafePage* p = RecallSafeLooks::page(page);
    if (p == nullptr) {
        return 0;
    }
    if (page == 0) {
        return inputCount < 0 ? 0 : (inputCount < p->rowCount ? inputCount : p->rowCount);
    }
    return p->rowCount;
}

// Page 0 returns before the table is read, so its "CH1-40" there is not what the tab shows: with
// 32 inputs the text is "CH1-32".
QString RecallSafeLooks::tabText(int page, int inputCount)
{
    if (page == 0) {
        return QStringLiteral("CH1-%0").arg(inputCount);
    }
    // Tested before the lookup, because page() returns null for this page and the text would come
    // out empty.
    if (page == kOmniOutPage) {
        return QStringLiteral("OMNI OUT");
    }
    // Null can come from two sides here: no record for the page number, or a record without a tab
    // text, as for page 3. Both end in an empty string.
    const RecallSafePage* p = RecallSafeLooks::page(page);
    return p != nullptr && p->tabText != nullptr ? QString::fromLatin1(p->tabText) : QString();
}

// The range check guards the array access, since kind is a plain integer in RecallSafeRow and may
// hold a value outside the enum.
const char* RecallSafeLooks::kindElement(std::int32_t kind)
{
    return kind >= kInputChannel && kind <= kDCA ? kRslElements[kind] : nullptr;
}

// Kind kDCA with index 3 and leaf "SafeOn:0" gives "/Setup/RecallSafe:0/QZ:0/DCA:3/SafeOn:0". A
// null leaf gives an empty string too, and for a pair row the address names the first channel
// only.
QString RecallSafeLooks::rowAddress(const RecallSafeRow& row, const char* leaf)
{
    const char* element = kindElement(row.kind);
    if (element == nullptr || leaf == nullptr) {
        return QString();
    }
    // Each arg() call fills the lowest marker still open, so element, index and leaf must be given
    // in this order.
    return QStringLiteral("/Setup/RecallSafe:0/QZ:0/%1:%2/%3")
        .arg(QLatin1String(element))
        .arg(row.index)
        .arg(QLatin1String(leaf));
}

// The port goes into the address as given, without a range check, so the caller has to pass a port
// that exists.
QString RecallSafeLooks::omniOutAddress(int port)
{
    return QStringLiteral("/Setup/RecallSafe:0/QZ:0/OutputPort:%1/Patch:0/SafeOn:0").arg(port);
}

const ZorvanWidgetDescriptor* RecallSafeLooks::cellTable() { return kRslCell; }

const ZorvanWidgetDescriptor* RecallSafeLooks::cellContentTable() { return kRslCellContent; }

}  // namespace ZORVAN

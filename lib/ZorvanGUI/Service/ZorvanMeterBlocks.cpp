/*
 * Lays out, builds and paints the blocks of level meters for three page sizes (x1, x3 and x9).
 * mbSpecs lists a block's meters, mbPlace turns them into pixel positions, and mbLayouts keeps the
 * result in a table built once and indexed by page and block. buildMeterBlocks makes the buttons
 * with their titles and scale, while MeterBlockPainter draws the moving parts from that table. It
 * reads levels from the ZorvanMeterPool banks at paint time, and colours, names and fader
 * positions from the MeterChannelRecords given to its constructor. MeterImages has to be loaded
 * before painting for the pictures to appear.
 */
#include "ZorvanMeterBlocks.h"

#include "Widget_Meter.h"
#include "ZorvanGUIResources.h"
#include "ZorvanImageWidget.h"
#include "ZorvanMeterPool.h"

#include "IModelData.h"
#include "expr_IExpression.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAWidget.h"
#include "gui_Painting.h"
#include "gui_ValueMapper.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <new>

namespace ZORVAN {

namespace {

constexpr const char* kMbTitleAux = ":/Service/Meter/meter_title_aux";

// The row order is a contract: the code below uses the block number as the index here and tests
// for fixed numbers, such as 5 for meters_StIn_FX, 8 for meters_AUX9_20 and 10 for meters_Matrix.
// Moving a row without those tests would give a block another block's meters, widths and titles.
// The three titles serve x1 and x3, the two after them x9.
const MeterBlockInfo kMbBlocks[kMeterBlockCount] = {
    {116, "meters_Input1_8", true, 8, {":/Service/Meter/meter_title_input1_8", nullptr, nullptr},
     {":/Service/Meter/meter_title_input1_8", nullptr}, MeterBackground::InputAux},
    {117, "meters_Input9_16", true, 8, {":/Service/Meter/meter_title_input9_16", nullptr, nullptr},
     {":/Service/Meter/meter_title_input9_16", nullptr}, MeterBackground::InputAux},
    {118, "meters_Input17_24", true, 8, {":/Service/Meter/meter_title_input17_24", nullptr, nullptr},
     {":/Service/Meter/meter_title_input17_24", nullptr}, MeterBackground::InputAux},
    {119, "meters_Input25_32", true, 8, {":/Service/Meter/meter_title_input25_32", nullptr, nullptr},
     {":/Service/Meter/meter_title_input25_32", nullptr}, MeterBackground::InputAux},
    {120, "meters_Input33_40", true, 8, {":/Service/Meter/meter_title_input33_40", nullptr, nullptr},
     {":/Service/Meter/meter_title_input33_40", nullptr}, MeterBackground::InputAux},
    {121, "meters_StIn_FX", true, 8, {":/Service/Meter/meter_title_stin", ":/Service/Meter/meter_title_fx", nullptr},
     {":/Service/Meter/meter_title_stin", ":/Service/Meter/meter_title_fx"}, MeterBackground::StInFx},
    {122, "meters_Group", false, 8, {nullptr, nullptr, nullptr}, {nullptr, nullptr}, MeterBackground::InputAux},
    {123, "meters_AUX1_8", false, 8, {kMbTitleAux, nullptr, nullptr}, {kMbTitleAux, nullptr},
     MeterBackground::InputAux},
    {124, "meters_AUX9_20", false, 12, {":/Service/Meter/meter_title_auxExt", nullptr, nullptr},
     {":/Service/Meter/meter_title_auxExt", nullptr}, MeterBackground::AuxExt},
    {125, "meters_ST_SUB_MON", false, 5,
     {":/Service/Meter/meter_title_st", ":/Service/Meter/meter_title_sub", ":/Service/Meter/meter_title_mon"},
     {":/Service/Meter/meter_title_stsubmon", nullptr}, MeterBackground::StSubMon},
    {126, "meters_Matrix", false, 4, {":/Service/Meter/meter_title_matrix1_4", nullptr, nullptr},
     {":/Service/Meter/meter_title_mtrx1_4", nullptr}, MeterBackground::Matrix},
};

// The first index is the page and the second the integer value of MeterBackground, so the five
// columns must stay in the order of that enum.
const char* const kMbBackgrounds[kMeterPageCount][5] = {
    {":/Service/Meter/meter_x1_input_aux_bg", ":/Service/Meter/meter_x1_stinfx_bg",
     ":/Service/Meter/meter_x1_auxext_bg", ":/Service/Meter/meter_x1_stsubmon_bg",
     ":/Service/Meter/meter_x1_input_mtrx_bg"},
    {":/Service/Meter/meter_x3_input_aux_bg", ":/Service/Meter/meter_x3_stinfx_bg",
     ":/Service/Meter/meter_x3_auxext_bg", ":/Service/Meter/meter_x3_stsubmon_bg",
     ":/Service/Meter/meter_x3_input_mtrx_bg"},
    {":/Service/Meter/meter_x9_input_aux_bg", ":/Service/Meter/meter_x9_stinfx_bg",
     ":/Service/Meter/meter_x9_auxext_bg", ":/Service/Meter/meter_x9_stsubmon_bg", ":/Service/Meter/meter_x9_mtrx_bg"},
};

// Level, over and signal pictures by page, mono then stereo.
const char* const kMbLevel[kMeterPageCount][2] = {
    {":/Service/Meter/meter_x1_lvlmtr_mono_value", ":/Service/Meter/meter_x1_lvlmtr_st_value"},
    {":/Service/Meter/meter_x3_lvlmtr_mono_value", ":/Service/Meter/meter_x3_lvlmtr_st_value"},
    {":/Service/Meter/meter_x9_lvlmtr_mono_value", ":/Service/Meter/meter_x9_lvlmtr_st_value"},
};
const char* const kMbOver[kMeterPageCount][2] = {
    {":/Service/Meter/meter_x1_over_on", ":/Service/Meter/meter_x1_over_on"},
    {":/Service/Meter/meter_x3_over_mono_on", ":/Service/Meter/meter_x3_over_st_on"},
    {":/Service/Meter/meter_x9_over_on", ":/Service/Meter/meter_x9_over_on"},
};
const char* const kMbSignal[kMeterPageCount][2] = {
    {":/Service/Meter/meter_x1_sigma_on", ":/Service/Meter/meter_x1_sigma_on"},
    {":/Service/Meter/meter_x3_sigma_mono_on", ":/Service/Meter/meter_x3_sigma_st_on"},
    {":/Service/Meter/meter_x9_sigma_on", ":/Service/Meter/meter_x9_sigma_on"},
};

// Held-level colours 66..126; below 66 all are the first.
const QRgb kMbHeldColours[61] = {
    0x51820E, 0x53850D, 0x54850D, 0x55850D, 0x55860D, 0x55840E, 0x57870D, 0x57870D, 0x59880D, 0x59880D,
    0x5A880D, 0x5B890D, 0x5C8A0D, 0x5E8B0D, 0x5E8B0D, 0x608C0D, 0x618C0D, 0x628D0D, 0x638E0D, 0x648E0D,
    0x668F0D, 0x67900D, 0x67900D, 0x69910D, 0x6A910D, 0x6C920D, 0x6D930D, 0x6D930D, 0x6F940D, 0x70950D,
    0x72960D, 0x75980D, 0x77990D, 0x799A0D, 0x7B9B0D, 0x7D9C0D, 0x7E9D0D, 0x809E0D, 0x819F0D, 0x829F0D,
    0xD29A0D, 0xD29B0D, 0xD29C0D, 0xD29D0D, 0xD39F0D, 0xD3A10D, 0xD3A30D, 0xD4A60D, 0xD4A90D, 0xD4AB0D,
    0xD5AE0D, 0xD5B10D, 0xD5B30D, 0xD5B60D, 0xD6B80D, 0xD6BA0D, 0xD6BB0D, 0xD9570D, 0xD55E0E, 0xD7640D,
    0xD4690D,
};
constexpr QRgb kMbHeldLowColour = 0x578622;

// Channel kinds (ZorvanChInfo) of the meter types.
int mbLabelKind(int type, int offset)
{
    // Type 0 splits at offset 32, but the index keeps counting: input 33 is kind 4 with index 32,
    // not index 0. mbRecordArray later folds kinds 3 and 4 into one array. A type without a case
    // gives 0, a kind for which recordCount provides no records.
    switch (type) {
    case 0: return offset >= 32 ? 4 : 3;
    case 1: return 5;
    case 2: return 6;
    case 4: return 8;
    case 5: return 9;
    case 6: return 10;
    case 7: return 13;
    case 8: return 12;
    case 9: return 11;
    case 10: return 14;
    default: return 0;
    }
}

// A meter before placement: mbSpecs fills it with what depends on the block, and mbPlace adds what
// depends on the page size. The offset counts from 0 within the type and serves both as the
// position in the meter bank and as the record index.
struct MbMeterSpec {
    int type;
    int offset;
    bool mono;
    int barX;      // left bar of a pair
    int barWidth;  // 0: the page's width for mono or stereo
    QString text;
};

// The box a meter's text is drawn in: its place from the table, widened
// about the same centre for a text that needs more (x3's 25-pixel boxes
// hold a number, not "MON"), with two pixels clear at either side.
QRect mbTextBox(const MeterLayout& meter)
{
    QRect box = meter.textRect;
    if (box.isEmpty() || meter.labelText.isEmpty()) {
        return box;
    }
    // The font has to be the one paintBlock draws the text with, number 2, or the measured width
    // would not fit. The wider of advance and bounding box is taken because glyphs can reach
    // beyond their advance.
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(2));
    const int needs =
        std::max(metrics.horizontalAdvance(meter.labelText), metrics.boundingRect(meter.labelText).width()) + 4;
    if (needs > box.width()) {
        // An odd surplus puts its extra pixel on the right: a 25-pixel box that needs 30 gives
        // more = 5, so the left edge moves out by 2 and the right edge by 3.
        const int more = needs - box.width();
        box.adjust(-(more / 2), 0, more - more / 2, 0);
    }
    return box;
}

// One meter's record from the page's placement rules.
MeterLayout mbPlace(int page, const MbMeterSpec& s, bool rightSide)
{
    MeterLayout m;
    m.type = s.type;
    m.offset = s.offset;
    m.mono = s.mono;
    m.labelKind = mbLabelKind(s.type, s.offset);
    m.labelIndex = s.offset;
    m.labelText = s.text;
    const int x = s.barX;
    switch (page) {
    case kMeterPageX1:
        // On x1 a mono bar is 16 pixels wide, while a pair is two 8-pixel bars starting 12 apart,
        // 20 in all. Text and colour boxes are centred on that width: a mono bar at 92 has its
        // middle at 100, so its 36-pixel text box starts at 82. hasLabel is false for the right
        // side so that a pair's text and colour are painted once.
        m.scale = s.mono ? 13 : 14;
        m.barWidth = s.mono ? 16 : 8;
        m.barX = rightSide ? x + 12 : x;
        m.signal = s.mono ? QPoint(x + 4, 41) : QPoint(m.barX, 41);
        m.over = s.mono ? QPoint(x + 4, 62) : QPoint(m.barX, 62);
        m.hasLabel = !rightSide;
        m.textRect = s.mono ? QRect(x - 10, 232, 36, 14) : QRect(x - 8, 232, 36, 14);
        m.colourRect = s.mono ? QRect(x - 8, 247, 32, 6) : QRect(x - 6, 247, 32, 6);
        break;
    case kMeterPageX3:
        m.scale = s.mono ? 15 : 16;
        m.barWidth = s.mono ? 8 : 3;
        m.barX = rightSide ? x + 5 : x;
        m.signal = s.mono ? QPoint(x, 41) : QPoint(m.barX, 44);
        m.over = s.mono ? QPoint(x, 62) : QPoint(m.barX, 65);
        m.hasLabel = !rightSide;
        m.textRect = s.mono ? QRect(x - 8, 232, 25, 14) : QRect(x - 7, 232, 25, 14);
        m.colourRect = s.mono ? QRect(x - 6, 247, 21, 4) : QRect(x - 7, 247, 21, 4);
        break;
    default: {
        m.scale = s.mono ? 17 : 18;
        m.barWidth = s.mono ? 3 : 2;
        m.barX = rightSide ? x + 3 : x;
        // The colour square is 3 pixels wide but a stereo bar only 2, so the left side's square
        // and marks start one pixel further out. For a pair at 8 the left square covers 7 to 9 and
        // the right one 11 to 13, which keeps them apart.
        const int markX = s.mono || rightSide ? m.barX : m.barX - 1;
        m.signal = QPoint(markX, 44);
        m.over = QPoint(markX, 65);
        m.hasLabel = true;
        m.colourRect = QRect(markX, 232, 3, 3);
        break;
    }
    }
    if (s.barWidth > 0) {
        m.barWidth = s.barWidth;
    }
    return m;
}

// The meters of a block on a page as specs: mono meters one by one, stereo
// pairs by their left bar.
std::vector<MbMeterSpec> mbSpecs(int page, int block)
{
    std::vector<MbMeterSpec> out;
    const auto num = [](int n) { return QString::number(n); };
    // Mono bars of k = 0..7 and stereo pair slots on the page.
    const auto monoX = [page](int k) {
        return page == kMeterPageX1 ? 92 + 76 * k : (page == kMeterPageX3 ? 15 + 26 * k : 5 + 9 * k);
    };
    const auto pairX1 = [](int slot) { return 90 + 76 * slot; };
    if (block <= 4 || block == 6 || block == 7) {
        const int type = block <= 4 ? 0 : (block == 6 ? 4 : 5);
        for (int k = 0; k < 8; ++k) {
            // For the input blocks the offset runs on across blocks: block 2 with k = 3 gives 19
            // and the text "20". Blocks 6 and 7 start at 0 within their own type.
            const int offset = block <= 4 ? 8 * block + k : k;
            out.push_back({type, offset, true, monoX(k), 0, num(offset + 1)});
        }
        return out;
    }
    if (block == 5) {
        static const int kX1Slots[4] = {1, 2, 5, 6};
        static const int kX3[4] = {41, 67, 145, 171};
        static const int kX9[4] = {8, 17, 38, 47};
        for (int pair = 0; pair < 4; ++pair) {
            const int type = pair < 2 ? 1 : 2;
            // Types 1 and 2 have two pairs each, and a pair takes two offsets, left first. Pair 3
            // is thus type 2 with offset 2 and the text "2", and its right side gets offset 3 in
            // mbLayouts.
            const int offset = (pair % 2) * 2;
            const int x =
                page == kMeterPageX1 ? pairX1(kX1Slots[pair]) : (page == kMeterPageX3 ? kX3[pair] : kX9[pair]);
            out.push_back({type, offset, false, x, 0, num(offset / 2 + 1)});
        }
        return out;
    }
    if (block == 8) {
        static const char* const kX1Texts[6] = {"9/10", "11/12", "13/14", "15/16", "17/18", "19/20"};
        static const int kX3[6] = {41, 67, 93, 119, 145, 171};
        static const int kX9[6] = {12, 21, 30, 39, 48, 57};
        for (int pair = 0; pair < 6; ++pair) {
            const int x = page == kMeterPageX1 ? pairX1(pair + 1) : (page == kMeterPageX3 ? kX3[pair] : kX9[pair]);
            out.push_back({6, 2 * pair, false, x, 0,
                           page == kMeterPageX1 ? QString::fromLatin1(kX1Texts[pair]) : QString()});
        }
        return out;
    }
    if (block == 9) {
        const int st = page == kMeterPageX1 ? pairX1(2) : (page == kMeterPageX3 ? 41 : 9);
        const int sub = page == kMeterPageX1 ? 358 : (page == kMeterPageX3 ? 106 : 22);
        const int mon = page == kMeterPageX1 ? pairX1(5) : (page == kMeterPageX3 ? 171 : 33);
        out.push_back({7, 0, false, st, 0, QStringLiteral("ST")});
        out.push_back({8, 0, true, sub, 0, QStringLiteral("SUB")});
        out.push_back({9, 0, false, mon, 0, QStringLiteral("MON")});
        return out;
    }
    if (block == 10) {
        static const int kX3[4] = {67, 93, 119, 145};
        static const int kX9[4] = {6, 15, 24, 33};
        for (int k = 0; k < 4; ++k) {
            const int x = page == kMeterPageX1 ? monoX(k + 2) : (page == kMeterPageX3 ? kX3[k] : kX9[k]);
            out.push_back({10, k, true, x, 0, num(k + 1)});
        }
    }
    return out;
}

using MbPageLayouts = std::array<std::vector<MeterLayout>, kMeterBlockCount>;

const std::array<MbPageLayouts, kMeterPageCount>& mbLayouts()
{
    // The tables are built on the first call and then shared, so references into them stay valid
    // until static objects are destroyed at exit. C++ initialises such a local static once, even
    // if two threads arrive together.
    static const std::array<MbPageLayouts, kMeterPageCount> tables = [] {
        std::array<MbPageLayouts, kMeterPageCount> all;
        for (int page = 0; page < kMeterPageCount; ++page) {
            for (int block = 0; block < kMeterBlockCount; ++block) {
                std::vector<MeterLayout>& meters = all[static_cast<std::size_t>(page)][static_cast<std::size_t>(block)];
                for (const MbMeterSpec& s : mbSpecs(page, block)) {
                    meters.push_back(mbPlace(page, s, false));
                    if (!s.mono) {
                        MbMeterSpec right = s;
                        // The right side keeps the pair's barX, since mbPlace adds the distance
                        // between the bars itself. It takes the next offset, which also becomes
                        // its label index, so its fader marker comes from a record of its own.
                        right.offset = s.offset + 1;
                        MeterLayout m = mbPlace(page, right, true);
                        // Both sides of a pair show the pair's text; only
                        // x9 draws a colour square for the right side.
                        m.labelText = s.text;
                        meters.push_back(m);
                    }
                }
            }
        }
        return all;
    }();
    return tables;
}

const std::vector<MeterLayout>& mbNoMeters()
{
    static const std::vector<MeterLayout> none;
    return none;
}

// Index of a kind's record array: input channels of both blocks share one.
int mbRecordArray(int kind) { return kind == 4 ? 3 : kind; }

const METERPOOL::MeterBank* mbBank(int type, int point)
{
    const int id = ZorvanMeterPool::getMeterId(type, point);
    const ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    if (id < 0 || static_cast<std::uint32_t>(id) >= pool.getBankCount()) {
        return nullptr;
    }
    return pool.getBank(static_cast<std::uint32_t>(id));
}

}  // namespace

const MeterBlockInfo& meterBlockInfo(int block)
{
    return kMbBlocks[std::clamp(block, 0, kMeterBlockCount - 1)];
}

const char* meterBlockBackground(int page, MeterBackground kind)
{
    const int p = std::clamp(page, 0, kMeterPageCount - 1);
    return kMbBackgrounds[p][std::clamp(static_cast<int>(kind), 0, 4)];
}

int meterBlockAreaWidth(int page, int block)
{
    // The widths leave out the 32-pixel scale column, which buildMeterBlocks adds on x1 and x3. A
    // page that is neither of these is taken as x9, where the width depends on the block: the last
    // pair of block 8 starts at 57 and ends within 74.
    if (page == kMeterPageX1) {
        return 732;
    }
    if (page == kMeterPageX3) {
        return 220;
    }
    switch (block) {
    case 5: return 60;
    case 8: return 74;
    case 9: return 46;
    case 10: return 42;
    default: return 76;
    }
}

const std::vector<MeterLayout>& meterLayouts(int page, int block)
{
    if (page < 0 || page >= kMeterPageCount || block < 0 || block >= kMeterBlockCount) {
        return mbNoMeters();
    }
    return mbLayouts()[static_cast<std::size_t>(page)][static_cast<std::size_t>(block)];
}

QRgb meterHeldColour(int held)
{
    // The table starts at 66, so held 66 reads entry 0, 106 reads entry 40, where the greens turn
    // to amber, and 126 or more reads the last entry, 60.
    if (held < 66) {
        return kMbHeldLowColour;
    }
    return kMbHeldColours[std::min(held, 126) - 66];
}

int meterScaleHeight(int scale, int level)
{
    const MeterStyle& style = Widget_Meter::getMeterScale(scale);
    // Without a scale table, or at level 0 and below, nothing is lit. Higher levels are cut to the
    // last position, so with 128 positions a level of 200 reads position 127.
    if (style.positions == nullptr || style.positionCount == 0 || level <= 0) {
        return 0;
    }
    const auto i = std::min(static_cast<std::uint32_t>(level), style.positionCount - 1);
    return style.positions[i];
}

int meterPointFor(int type, int selectedPoint)
{
    // Type 9 ignores the selection and reads point 23. Type 2 swaps a selected 23 for 6 and passes
    // other points through. The remaining types take the selection as it is, so (2, 23) gives 6
    // while (1, 23) gives 23.
    if (type == 9) {
        return 23;
    }
    return type == 2 && selectedPoint == 23 ? 6 : selectedPoint;
}

// ---------------------------------------------------------------------------

MeterChannelRecords::MeterChannelRecords()
{
    for (int kind = 0; kind < static_cast<int>(m_byKind.size()); ++kind) {
        m_byKind[static_cast<std::size_t>(kind)].resize(static_cast<std::size_t>(recordCount(kind)));
    }
}

int MeterChannelRecords::recordCount(int kind)
{
    // The counts must cover the highest label index that mbLayouts hands out: type 6 uses offsets
    // 0 to 11, hence 12 for kind 10. Kind 4 has no case because find sends it to the array of kind
    // 3, whose 40 entries hold both input ranges.
    switch (kind) {
    case 3: return 40;
    case 5: return 4;
    case 6: return 4;
    case 9: return 8;
    case 10: return 12;
    case 11: return 2;
    case 12: return 1;
    case 13: return 2;
    case 14: return 4;
    default: return 0;
    }
}

MeterChannelRecord* MeterChannelRecords::find(int kind, int index)
{
    // A kind or index out of range gives null, not a substitute record, and the setters and the
    // painter test for it. Kind 4 with index 32 ends up as entry 32 of array 3.
    const int array = mbRecordArray(kind);
    if (array < 0 || array >= static_cast<int>(m_byKind.size()) || index < 0) {
        return nullptr;
    }
    std::vector<MeterChannelRecord>& records = m_byKind[static_cast<std::size_t>(array)];
    return static_cast<std::size_t>(index) < records.size() ? &records[static_cast<std::size_t>(index)] : nullptr;
}

const MeterChannelRecord* MeterChannelRecords::find(int kind, int index) const
{
    return const_cast<MeterChannelRecords*>(this)->find(kind, index);
}

void MeterChannelRecords::setColour(int kind, int index, const QString& colourName)
{
    if (MeterChannelRecord* r = find(kind, index)) {
        r->colour = Qt::black;
        (void)getChannelColor(r->colour, colourName, 0);
    }
}

void MeterChannelRecords::setName(int kind, int index, const QString& name)
{
    if (MeterChannelRecord* r = find(kind, index)) {
        r->name = name;
    }
}

void MeterChannelRecords::updateFaderData(int kind, int index, ModelFramework::IModelData* level,
                                          const Expression::IExpression* expression)
{
    MeterChannelRecord* r = find(kind, index);
    if (r == nullptr || level == nullptr) {
        return;
    }
    const UIWidgets::ValueMapper mapper;
    r->faderPosition = std::clamp(mapper.index(level, expression, kMeterFaderPositions), 0, kMeterFaderPositions - 1);
    HResult valueResult = 0;
    HResult nominalResult = 0;
    const HVariant value = level->getValue(false, nullptr, &valueResult);
    const HVariant nominal = level->getNominal(&nominalResult);
    // If either read fails, or the parameter has no valid nominal value, the channel counts as not
    // at nominal and its marker keeps the small grey form. The comparison is exact, on the numbers
    // ValueMapper makes of both values.
    r->atNominal = !hlib_failed(valueResult) && !hlib_failed(nominalResult) && nominal.isValid() &&
                   UIWidgets::ValueMapper::number(value) == UIWidgets::ValueMapper::number(nominal);
}

// ---------------------------------------------------------------------------

bool MeterImages::load()
{
    bool all = true;
    for (int page = 0; page < kMeterPageCount; ++page) {
        // loadPage stands before all in the test, so a page with a missing picture does not stop
        // the later pages from loading.
        all = loadPage(page) && all;
    }
    loaded = true;
    return all;
}

bool MeterImages::loadPage(int page)
{
    if (page < 0 || page >= kMeterPageCount) {
        return false;
    }
    bool all = true;
    const auto take = [&all](QPixmap& out, const char* path) {
        QPixmap scratch;
        out = UIWidgets::GUIResourceCache::instance().pixmap(scratch, QString::fromLatin1(path));
        all = all && !out.isNull();
    };
    Page& p = pages[static_cast<std::size_t>(page)];
    for (int s = 0; s < 2; ++s) {
        take(p.level[s], kMbLevel[page][s]);
        take(p.over[s], kMbOver[page][s]);
        take(p.signal[s], kMbSignal[page][s]);
    }
    for (int kind = 0; kind < 5; ++kind) {
        QPixmap& background = backgrounds[static_cast<std::size_t>(page)][static_cast<std::size_t>(kind)];
        take(background, kMbBackgrounds[page][kind]);
    }
    pageLoaded[static_cast<std::size_t>(page)] = true;
    return all;
}

// ---------------------------------------------------------------------------

MeterBlockPainter::MeterBlockPainter(const MeterChannelRecords& records, const MeterImages& images)
    : m_records(records), m_images(images)
{
}

void MeterBlockPainter::paintBlock(QPainter& painter, int page, int block, const QRect& area, const QRect& dirty) const
{
    if (page < 0 || page >= kMeterPageCount || block < 0 || block >= kMeterBlockCount) {
        return;
    }
    const MeterBlockInfo& info = kMbBlocks[block];
    const QPixmap& background =
        m_images.backgrounds[static_cast<std::size_t>(page)][static_cast<std::size_t>(info.background)];
    if (!background.isNull()) {
        // The picture is stretched to area, but the meters are drawn at their table positions
        // without adding area's corner, so the painter's origin must already suit those positions.
        painter.drawPixmap(area, background);
    }
    for (const MeterLayout& meter : meterLayouts(page, block)) {
        // A null dirty rectangle paints all meters. Otherwise a meter is skipped when its extent
        // lies wholly outside, so meterExtent must cover whatever is painted for a meter below, or
        // old pixels could remain.
        if (!dirty.isNull() && !dirty.intersects(meterExtent(meter))) {
            continue;
        }
        drawMeter(painter, page, meter, info.usesInputPoint);
        if (!meter.hasLabel) {
            continue;
        }
        const MeterChannelRecord* record = m_records.find(meter.labelKind, meter.labelIndex);
        painter.fillRect(meter.colourRect, record != nullptr ? record->colour : QColor());
        if (page == kMeterPageX9) {
            continue;
        }
        (void)UIWidgets::drawText(painter, mbTextBox(meter), meter.labelText, 2, Qt::white, 132);
        if (page == kMeterPageX1 && record != nullptr && !record->name.isEmpty()) {
            painter.save();
            // After the turn by -90 degrees the text runs upwards: its 154-pixel length goes from
            // row 225 up to about row 71, and its 16-pixel height fills the columns from barX - 17
            // to just left of the bar. save and restore keep the turn from reaching the next
            // meter.
            painter.translate(meter.barX - 17, 225);
            painter.rotate(-90);
            (void)UIWidgets::drawText(painter, QRect(0, 0, 154, 16), record->name, 2, Qt::white, 1);
            painter.restore();
        }
    }
}

void MeterBlockPainter::drawMeter(QPainter& painter, int page, const MeterLayout& meter, bool usesInputPoint) const
{
    if (page < 0 || page >= kMeterPageCount) {
        return;
    }
    const MeterImages::Page& images = m_images.pages[static_cast<std::size_t>(page)];
    const int form = meter.mono ? 0 : 1;
    const int point = meterPointFor(meter.type, usesInputPoint ? inputPoint : outputPoint);
    const METERPOOL::MeterBank* bank = mbBank(meter.type, point);
    const auto offset = static_cast<std::uint32_t>(meter.offset);
    // Without a bank, or with an offset beyond its count, the level is 0 and no held line is
    // drawn, but the fader marker still is. The test has to come before levelAt and peakAt, which
    // both take this offset.
    const bool inBank = bank != nullptr && bank->levels() != nullptr && offset < bank->count();
    const int level = inBank ? bank->levelAt(offset) : 0;

    const int lit = meterScaleHeight(meter.scale, level);
    if (lit > 0) {
        const QPixmap& image = images.level[form];
        // The bar shows the lowest lit rows of a picture taken as 155 rows high, so its colours
        // stay at their height while the level moves. For lit = 40, source rows 115 to 154 go to
        // the 40 rows that end at kMeterBarBottom.
        painter.drawPixmap(QRect(meter.barX, kMeterBarBottom + 1 - lit, meter.barWidth, lit), image,
                           QRect(0, 155 - lit, meter.barWidth, lit));
    }
    if (meter.type <= 10 &&
        ZorvanMeterPool::getInstance().isPeakOverloaded(meter.type, static_cast<std::uint32_t>(meter.offset))) {
        painter.drawPixmap(meter.signal, images.signal[form]);
    }
    if (level >= 127) {
        painter.drawPixmap(meter.over, images.over[form]);
    }
    if (inBank && bank->keepsPeaks()) {
        // A held level above 126 shows the over picture instead of a line, so the mark stays while
        // the peak is held, even after the level has fallen. From 1 to 126 a two-row line marks
        // the held height, and 0 draws nothing.
        const int held = bank->peakAt(offset);
        if (held > 126) {
            painter.drawPixmap(meter.over, images.over[form]);
        } else if (held > 0) {
            const int y = 228 - meterScaleHeight(meter.scale, held);
            painter.fillRect(QRect(meter.barX, y, meter.barWidth, 2), QColor::fromRgb(meterHeldColour(held)));
        }
    }
    // The marker is painted last so that it lies over the bar, one pixel wider at either side. At
    // the nominal level it is white and 10 rows high, otherwise grey and 6. Kinds without records,
    // such as 8 for meters_Group, get no marker.
    if (const MeterChannelRecord* record = m_records.find(meter.labelKind, meter.labelIndex)) {
        const int centre = meterFaderMarkerCentre(record->faderPosition);
        const int height = record->atNominal ? 10 : 6;
        painter.fillRect(QRect(meter.barX - 1, centre - height / 2, meter.barWidth + 2, height),
                         record->atNominal ? QColor(Qt::white) : QColor(0xcc, 0xcc, 0xcc));
    }
}

QRect MeterBlockPainter::meterRegion(const MeterLayout& meter)
{
    // The bounds allow one pixel beside the bar for the fader marker and 8 pixels for the marks.
    // For an x1 mono bar at 92 they are 91 and 108, and QRect counts both corner points as inside.
    const int left = std::min({meter.barX - 1, meter.signal.x(), meter.over.x()});
    const int right = std::max({meter.barX + meter.barWidth, meter.signal.x() + 8, meter.over.x() + 8});
    const int top = std::min(meter.signal.y(), meter.over.y());
    // The fader marker at position 0 reaches row 229 (or 232 at nominal).
    return QRect(QPoint(left, top), QPoint(right, 232));
}

QRect MeterBlockPainter::meterExtent(const MeterLayout& meter)
{
    // The text box is measured again here because a widened one reaches beyond its place in the
    // table.
    QRect r = meterRegion(meter) | meter.colourRect | mbTextBox(meter);
    // The name, drawn upwards from row 225 left of the bar.
    return r | QRect(meter.barX - 17, 71, 17, 155);
}

// ---------------------------------------------------------------------------

std::vector<UIWidgets::PAButton*> buildMeterBlocks(QWidget* pageWidget, int page, const bool present[kMeterBlockCount],
                                                   int firstX, int gap)
{
    std::vector<UIWidgets::PAButton*> buttons;
    if (pageWidget == nullptr || page < 0 || page >= kMeterPageCount) {
        return buttons;
    }
    int x = firstX;
    for (int block = 0; block < kMeterBlockCount; ++block) {
        if (!present[block]) {
            continue;
        }
        const MeterBlockInfo& info = kMbBlocks[block];
        auto* button = new (std::nothrow) UIWidgets::PAButton(nullptr, 0, QString(), 0);
        if (button == nullptr) {
            break;
        }
        // One face without picture: the children cover the button.
        (void)button->addState(HVariant(0), 0, "white", nullptr, nullptr, 0, nullptr, nullptr);
        const int areaX = page == kMeterPageX9 ? 0 : 32;
        const int areaWidth = meterBlockAreaWidth(page, block);
        auto* area = new (std::nothrow) UIWidgets::PAWidget(button);
        if (area != nullptr) {
            area->setObjectName(QStringLiteral("Block BG"));
            area->setGeometry(areaX, 0, areaWidth, 256);
            area->setTag(static_cast<std::uint32_t>(info.tag));
            // The area covers the button's face, so presses have to pass through it to reach the
            // button.
            area->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // Titles: x1 and x3 at fixed places, x9 over the whole area.
        struct Title {
            int x;
            int width;
        };
        std::vector<std::pair<const char*, Title>> titles;
        if (page == kMeterPageX9) {
            if (block == 5) {
                titles = {{info.titlesX9[0], {0, 32}}, {info.titlesX9[1], {33, 24}}};
            } else {
                titles = {{info.titlesX9[0], {0, areaWidth}}};
            }
        } else {
            const bool x1 = page == kMeterPageX1;
            if (block == 5) {
                titles = {{info.titles[0], {x1 ? 230 : 74, 32}}, {info.titles[1], {x1 ? 538 : 181, 32}}};
            } else if (block == 9) {
                titles = {{info.titles[0], {x1 ? 273 : 67, 20}},
                          {info.titles[1], {x1 ? 383 : 127, 32}},
                          {info.titles[2], {x1 ? 493 : 189, 34}}};
            } else if (block == 8 || block == 10) {
                titles = {{info.titles[0], {x1 ? 361 : 105, 74}}};
            } else {
                titles = {{info.titles[0], {x1 ? 360 : 104, 76}}};
            }
        }
        // Title positions count from the area's left edge, so the scale's width is added on x1 and
        // x3. A title that cannot be created is left out and the block is finished without it.
        for (const auto& t : titles) {
            UIWidgets::PABase* title = nullptr;
            const QString path = t.first != nullptr ? QString::fromLatin1(t.first) : QString();
            if (createImageWidget(button, QRect(t.second.x + areaX, 0, t.second.width, 40), path, &title) == 0 &&
                title != nullptr) {
                title->setObjectName(QStringLiteral("Block Name"));
                title->setTag(kMeterTagBlockName);
            }
        }
        if (page != kMeterPageX9) {
            UIWidgets::PABase* scale = nullptr;
            const QString scalePicture = QStringLiteral(":/Service/Meter/meter_scale");
            if (createImageWidget(button, QRect(0, 0, 32, 256), scalePicture, &scale) == 0 && scale != nullptr) {
                scale->setObjectName(QStringLiteral("MeterScale"));
                scale->setTag(kMeterTagScale);
            }
        }
        button->resize(areaX + areaWidth, 256);
        (void)button->setHoldTime(300);
        // Qt hides a widget when its parent is set and puts it at the parent's corner, so move and
        // show have to come afterwards. From here on the page owns the button, and the returned
        // vector only points at it.
        button->setParent(pageWidget);
        button->move(x, 0);
        button->setTag(static_cast<std::uint32_t>(info.tag));
        button->setObjectName(QString::fromLatin1(info.name));
        button->show();
        buttons.push_back(button);
        x += areaWidth + gap;
    }
    // x already includes a gap after the last block: with firstX 0 and gap 10, two x1 blocks of
    // 764 pixels give 1548. On x9 the width is cut to 768.
    const int width = page == kMeterPageX9 ? std::min(x, 768) : x;
    pageWidget->resize(width, 256);
    return buttons;
}

}  // namespace ZORVAN

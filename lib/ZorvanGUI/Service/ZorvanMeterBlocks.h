#pragma once

#include "hlib_result.h"

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QPainter;
class QWidget;

namespace ModelFramework {
class IModelData;
}  // namespace ModelFramework
namespace Expression {
class IExpression;
}  // namespace Expression
namespace UIWidgets {
class PAButton;
}  // namespace UIWidgets

// The content of the meter screen: the eleven meter blocks (inputs 1-8 ...
// matrices), the constant place of every meter on the x1, x3 and x9 pages,
// the channel records (colour, name, fader position) the meters are
// labelled and marked with, the meter pictures, and the painting of one
// block from the console's meter pool. The tables are built once and never
// written afterwards; the records, pictures and painter belong to one
// screen. Qt main thread; the pool is read one byte at a time without a
// lock (its writer is the meter-data receiver).
namespace ZORVAN {

enum MeterPage : int { kMeterPageX1 = 0, kMeterPageX3 = 1, kMeterPageX9 = 2, kMeterPageCount = 3 };

constexpr int kMeterBlockCount = 11;
constexpr int kMeterBlockFirstTag = 116;  // block n has the tag 116 + n
constexpr int kMeterBlockGroup = 6;       // never shown
constexpr int kMeterBlockInput33To40 = 4; // not on QZ2 and QZ-RACK
constexpr int kMeterTagBlockArea = 113;   // "Block BG" in the tables, then the block's tag
constexpr int kMeterTagBlockName = 114;
constexpr int kMeterTagScale = 112;
// Bottom row of every level bar; the fader marker's travel ends 2 above it.
constexpr int kMeterBarBottom = 229;
constexpr int kMeterFaderPositions = 155;  // fader positions 0..154

enum class MeterBackground : int { InputAux = 0, StInFx = 1, AuxExt = 2, StSubMon = 3, Matrix = 4 };

struct MeterBlockInfo {
    int tag;
    const char* name;
    bool usesInputPoint;
    int meterCount;
    // Title pictures of the x1 and x3 pages (up to three) and of the x9
    // page (up to two); null where there are fewer.
    const char* titles[3];
    const char* titlesX9[2];
    MeterBackground background;
};
const MeterBlockInfo& meterBlockInfo(int block);
// The block's background picture on a page.
const char* meterBlockBackground(int page, MeterBackground kind);
// Width of the block's drawing area ("Block BG") on a page.
int meterBlockAreaWidth(int page, int block);

// Where one meter stands in its block's drawing area, and what it shows.
struct MeterLayout {
    int type;    // meter channel type of the bank lookup (0 input ... 10 matrix)
    int offset;  // the channel's place in its bank
    bool mono;   // mono images; false for each side of a stereo pair
    int scale;   // console meter scale (Widget_Meter::getMeterScale) 13-18
    int barX;
    int barWidth;
    QPoint signal;  // top-left of the signal picture
    QPoint over;    // top-left of the over picture
    bool hasLabel;  // colour bar (and on x1 and x3 the text and name)
    int labelKind;  // ZorvanChInfo kind of the channel the label shows
    int labelIndex;
    QString labelText;
    QRect textRect;
    QRect colourRect;
};
// The meters of a block on a page, in drawing order; empty for a page or
// block outside the tables.
const std::vector<MeterLayout>& meterLayouts(int page, int block);

// The colour of a held level of 0..126 (green through yellow to orange);
// levels outside take the nearest end.
QRgb meterHeldColour(int held);
// Rows of level lit by a page scale (the last value for levels beyond it).
int meterScaleHeight(int scale, int level);
// Centre row of the fader marker of a position 0..154.
constexpr int meterFaderMarkerCentre(int position) { return 227 - position * 149 / kMeterFaderPositions; }
// The metering point a meter reads: the monitor always 23, an FX return
// the point 6 for 23 (its "pre fader"), any other the selected one.
int meterPointFor(int type, int selectedPoint);

// One channel of a label kind: what its meter is labelled and marked with.
struct MeterChannelRecord {
    QColor colour = Qt::black;
    QString name;
    int faderPosition = 0;  // 0..154
    bool atNominal = false;
};

// The records of every channel that a meter can be labelled with: input
// channels (kinds 3 and 4, one array of 40), stereo inputs 4, FX returns 4,
// mixes 8, stereo mixes 12, stereo 2, mono 1, matrices 4, monitor 2.
class MeterChannelRecords {
public:
    MeterChannelRecords();
    // The record, or null for a kind without records or an index beyond.
    MeterChannelRecord* find(int kind, int index);
    const MeterChannelRecord* find(int kind, int index) const;
    // Black, then the console's channel colour of that name (shade 0).
    void setColour(int kind, int index, const QString& colourName);
    void setName(int kind, int index, const QString& name);
    // The fader position (the value mapped to 155 positions through the
    // level expression) and whether it stands at its nominal value.
    void updateFaderData(int kind, int index, ModelFramework::IModelData* level,
                         const Expression::IExpression* expression);
    // Records of a kind (the monitor's two included); 0 for others.
    static int recordCount(int kind);

private:
    std::array<std::vector<MeterChannelRecord>, 15> m_byKind;
};

// The level, over and signal pictures of the three pages, mono and stereo.
struct MeterImages {
    struct Page {
        QPixmap level[2];  // [0] mono, [1] stereo
        QPixmap over[2];
        QPixmap signal[2];
    };
    std::array<Page, kMeterPageCount> pages;
    std::array<std::array<QPixmap, 5>, kMeterPageCount> backgrounds;
    bool loaded = false;
    std::array<bool, kMeterPageCount> pageLoaded{};
    // Loads every picture of the tables; false when one is missing.
    bool load();
    // Loads the pictures of one page; false when one is missing.
    bool loadPage(int page);
};

// Paints blocks from the pool, the records and the pictures of one screen.
class MeterBlockPainter {
public:
    MeterBlockPainter(const MeterChannelRecords& records, const MeterImages& images);

    // The point numbers (2, 4, 23, 25) the input and output blocks read.
    int inputPoint = 0;
    int outputPoint = 0;

    // The block: background over area, then every meter with its colour
    // bar, on x1 and x3 its text and on x1 its channel's name; only the
    // meters that reach into dirty when it is given.
    void paintBlock(QPainter& painter, int page, int block, const QRect& area, const QRect& dirty = QRect()) const;
    // One meter: level bar, signal and over pictures, held level and fader
    // marker.
    void drawMeter(QPainter& painter, int page, const MeterLayout& meter, bool usesInputPoint) const;
    // The rows and columns that drawMeter may change for a meter.
    static QRect meterRegion(const MeterLayout& meter);
    // Everything paintBlock draws for a meter: its region, colour bar, text
    // and name.
    static QRect meterExtent(const MeterLayout& meter);

private:
    const MeterChannelRecords& m_records;
    const MeterImages& m_images;
};

// The block buttons of a page: for each present block (11 flags) a button
// with its drawing area, titles and (x1, x3) scale, placed from firstX with
// gap pixels between them; the page widget is resized to the width they
// take (at most 768 on x9) by 256. Answers the buttons in block order.
std::vector<UIWidgets::PAButton*> buildMeterBlocks(QWidget* pageWidget, int page, const bool present[kMeterBlockCount],
                                                   int firstX, int gap);

}  // namespace ZORVAN

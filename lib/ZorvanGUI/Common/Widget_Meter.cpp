/*
 * Feeds the framework meter from one element of the meter pool and gives it one of a fixed set of
 * styles. The accessor resolves type and point to a bank once, then looks the bank up in the pool
 * at each read. Lit lengths are built from short specifications on first use and shared by the
 * meters as plain pointers. setStyle ties this together: it sizes the widget, derives the over
 * pictures from the remembered level face and hands the length table to the base class.
 */
#include "Widget_Meter.h"

#include "ZorvanMeterPool.h"
#include "gui_Painting.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace ZORVAN {

namespace {

// Lit lengths. The meter pictures (resources/pictures.csv, family "meter")
// are drawn in segments of 2 pixels with a 1-pixel gap, counted from the
// bar's far end (the top of a vertical bar). One rule makes every table:
//  - steps below the table's first lit step light nothing;
//  - the curve runs through the shape of the console's scale as fractions
//    of the full length: step 96 0.29, 111 0.575, 121 0.88, 126 1.0, from
//    one segment at the first lit step 66 (linear between the knots); the
//    tables that start at step 111 (D and M) run linearly from their first
//    length (5 and 7 pixels) to the full length at 126;
//  - each length is moved to the nearest segment edge (full length less a
//    multiple of 3, so the lit part starts at the top of a segment), never
//    below one segment and never decreasing; step 126 is the full length.
struct ZmTableSpec {
    int length;
    int firstStep;
    int firstLength;  // 0: one segment
};

// One row per MeterTable value in the same order, because meterLitLengths uses the enum value as
// the index. A new table needs a row here, an enum value and larger array sizes.
const ZmTableSpec kZmSpecs[14] = {
    {32, 66, 0},  {44, 66, 0},  {68, 66, 0},  {69, 111, 5}, {58, 66, 0},  {198, 66, 0}, {215, 66, 0},
    {228, 66, 0}, {206, 66, 0}, {155, 66, 0}, {46, 66, 0},  {132, 66, 0}, {111, 111, 7}, {145, 66, 0},
};

// Rounds to a whole number of 3-pixel segments left dark. For length 32 and wanted 18.4, 13.6 / 3
// rounds to 5, so the result is 32 - 15 = 17.
int zmSnap(int length, double wanted)
{
    const int k = static_cast<int>(std::lround((length - wanted) / 3.0));
    int snapped = length - 3 * std::max(0, k);
    // The remainder at the near end, from 1 to 3 pixels: length 32 gives 2, length 69 gives 3.
    const int oneSegment = ((length - 1) % 3) + 1;
    return std::max(snapped, oneSegment);
}

// Interpolates between the knots, then snaps. For length 32, step 81 lies halfway between 2 at
// step 66 and 9.28 at step 96; the wanted 5.64 snaps to 5.
std::array<std::uint16_t, 127> zmBuild(const ZmTableSpec& spec)
{
    std::array<std::uint16_t, 127> t{};
    const double L = spec.length;
    const double first = spec.firstLength > 0 ? spec.firstLength : ((spec.length - 1) % 3) + 1;
    struct Knot {
        int step;
        double length;
    };
    std::array<Knot, 5> knots{};
    int count = 0;
    knots[count++] = {spec.firstStep, first};
    // Knots must ascend by step. A table that starts at 111 would otherwise get an earlier knot
    // and one at its own step, which means a division by zero below.
    if (spec.firstStep < 96) {
        knots[count++] = {96, 0.29 * L};
        knots[count++] = {111, 0.575 * L};
        knots[count++] = {121, 0.88 * L};
    }
    knots[count++] = {126, L};
    int previous = 0;
    for (int step = 0; step <= 126; ++step) {
        int value = 0;
        if (step >= spec.firstStep) {
            double wanted = L;
            for (int k = 0; k + 1 < count; ++k) {
                // Takes the first section that ends at or after the step; the check against the
                // first step keeps the fraction from going negative.
                if (step <= knots[k + 1].step) {
                    const double f = static_cast<double>(step - knots[k].step) / (knots[k + 1].step - knots[k].step);
                    wanted = knots[k].length + f * (knots[k + 1].length - knots[k].length);
                    break;
                }
            }
            // The maximum with the previous value keeps the bar from shrinking as the level rises,
            // and the last step skips snapping to reach the exact full length.
            value = step == 126 ? spec.length : std::max(previous, zmSnap(spec.length, wanted));
        }
        t[static_cast<std::size_t>(step)] = static_cast<std::uint16_t>(value);
        previous = value;
    }
    return t;
}

const std::array<std::array<std::uint16_t, 127>, 14>& zmTables()
{
    // Built once on the first call and kept until the program ends, so the pointers stored in the
    // styles stay valid.
    static const std::array<std::array<std::uint16_t, 127>, 14> tables = [] {
        std::array<std::array<std::uint16_t, 127>, 14> all{};
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = zmBuild(kZmSpecs[i]);
        }
        return all;
    }();
    return tables;
}

const MeterStyle kZmEmpty = {nullptr, 0, false, false, 0, 0, 0, 0};

// Indexes without a case, which are 0, 6 and 19 within the range, get the empty style: no table
// and no fixed size.
MeterStyle zmStyle(int index)
{
    auto t = [](MeterTable m) { return meterLitLengths(m); };
    switch (index) {
    case 1: return {t(MeterTable::A), 127, true, false, 5, 32, 0, -13};
    case 2: return {t(MeterTable::A), 127, true, false, 4, 32, 0, -13};
    case 3: return {t(MeterTable::B), 127, true, false, 5, 44, 0, -8};
    case 4:
    case 5: return {t(MeterTable::C), 127, false, false, 69, 8, 0, 0};
    case 7: return {t(MeterTable::D), 127, false, false, 12, 69, 0, 0};
    case 8: return {t(MeterTable::E), 127, true, false, 7, 58, 0, -11};
    case 9: return {t(MeterTable::F), 127, true, false, 8, 198, 0, -14};
    case 10: return {t(MeterTable::G), 127, true, false, 8, 215, 0, -13};
    case 11: return {t(MeterTable::H), 127, false, false, 8, 228, 0, 0};
    case 12: return {t(MeterTable::I), 127, true, false, 8, 206, 0, -14};
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    // The zero size makes setStyle use the caller's width and height.
    case 18: return {t(MeterTable::J), 127, true, true, 0, 0, 0, 0};
    case 20: return {t(MeterTable::K), 127, false, false, 5, 46, 0, 0};
    case 21: return {t(MeterTable::L), 127, true, false, 6, 132, 0, -11};
    case 22: return {t(MeterTable::M), 127, false, false, 14, 111, 0, 0};
    case 23: return {t(MeterTable::N), 127, false, false, 6, 145, 0, 0};
    default: return kZmEmpty;
    }
}

}  // namespace

const std::uint16_t* meterLitLengths(MeterTable table)
{
    return zmTables()[static_cast<std::size_t>(table)].data();
}

// ---------------------------------------------------------------------------

Widget_Meter::ZorvanMeterAccessor::ZorvanMeterAccessor(std::int32_t type, std::int32_t point, std::int32_t index)
    : meterType(type), meterPoint(point), element(static_cast<std::uint32_t>(index))
{
    // An unknown pair is stored as METER_ID_NONE instead of a negative id. A negative index wraps
    // to a huge element number, which the count check in read() refuses.
    const int id = ZorvanMeterPool::getMeterId(type, point);
    bank = id < 0 ? static_cast<std::uint32_t>(METER_ID_NONE) : static_cast<std::uint32_t>(id);
}

// On failure the outputs are left untouched, so callers preset them to 0. Either pointer may be
// null when that value is not wanted, and a bank without peaks reports 0.
bool Widget_Meter::ZorvanMeterAccessor::read(std::uint8_t* level, std::uint8_t* peak) const
{
    const ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    if (bank >= pool.getBankCount()) {
        return false;
    }
    const METERPOOL::MeterBank* b = pool.getBank(bank);
    if (b == nullptr || element >= b->count() || b->levels() == nullptr) {
        return false;
    }
    if (level != nullptr) {
        *level = b->levelAt(element);
    }
    if (peak != nullptr) {
        *peak = b->keepsPeaks() ? b->peakAt(element) : 0;
    }
    return true;
}

std::int32_t Widget_Meter::ZorvanMeterAccessor::level() const
{
    std::uint8_t v = 0;
    if (!read(&v, nullptr)) {
        return -126;
    }
    // Raw 0 gives -126, raw 100 gives -26, and 126 and above give 0. A failed read looks the same
    // as raw 0.
    return v >= 127 ? 0 : static_cast<std::int32_t>(v) - 126;
}

// The negative level travels as its unsigned bit pattern, so -26 arrives as 4294967270 and must be
// cast back to signed.
std::uint32_t Widget_Meter::ZorvanMeterAccessor::getLevel() { return static_cast<std::uint32_t>(level()); }

std::uint32_t Widget_Meter::ZorvanMeterAccessor::getRawLevel()
{
    std::uint8_t v = 0;
    return read(&v, nullptr) ? v : 0u;
}

std::uint32_t Widget_Meter::ZorvanMeterAccessor::getPeakLevel()
{
    std::uint8_t v = 0;
    std::uint8_t p = 0;
    return read(&v, &p) ? p : 0u;
}

// ---------------------------------------------------------------------------

Widget_Meter::Widget_Meter(QWidget* parent, std::int32_t meterType, std::int32_t meterPoint, std::int32_t element)
    : UIWidgets::PAMeter(parent), m_accessor(meterType, meterPoint, element)
{
    setAccessor(&m_accessor);
}

Widget_Meter::~Widget_Meter()
{
    // The accessor member is destroyed before the base class destructor runs, so the base must let
    // go of its pointer first.
    setAccessor(nullptr);
}

// Copies the fields into the widget's own accessor and registers that one, so the argument need
// not outlive the call.
HResult Widget_Meter::setMeterAccessor(const ZorvanMeterAccessor& other)
{
    m_accessor.meterType = other.meterType;
    m_accessor.meterPoint = other.meterPoint;
    m_accessor.bank = other.bank;
    m_accessor.element = other.element;
    setAccessor(&m_accessor);
    return 0;
}

HResult Widget_Meter::setLevelFace(std::int32_t type, const char* face)
{
    // Only a face of type 2 is remembered; another type clears the name, and setStyle then derives
    // no over pictures.
    m_levelFace = type == 2 && face != nullptr ? QString::fromUtf8(face) : QString();
    return UIWidgets::PAMeter::setLevelFace(type, face);
}

const MeterStyle& Widget_Meter::getMeterScale(int index)
{
    static const std::array<MeterStyle, kMeterStyleCount> styles = [] {
        std::array<MeterStyle, kMeterStyleCount> all{};
        for (int i = 0; i < kMeterStyleCount; ++i) {
            all[static_cast<std::size_t>(i)] = zmStyle(i);
        }
        return all;
    }();
    return index >= 0 && index < kMeterStyleCount ? styles[static_cast<std::size_t>(index)] : kZmEmpty;
}

HResult Widget_Meter::setStyle(int index, int x, int y, int width, int height)
{
    // Checked before anything changes, so a bad index leaves the present style and geometry
    // intact.
    if (index < 0 || index >= kMeterStyleCount) {
        return 0x80000000u;
    }
    const MeterStyle& s = getMeterScale(index);
    m_styleIndex = index;
    // Position and size are set afresh before the strip is added, so repeated calls do not make
    // the widget grow further.
    move(x, y);
    if (s.positions != nullptr && s.positionCount != 0 && s.width != 0 && s.height != 0) {
        resize(s.width, s.height);
    } else {
        resize(width, height);
    }
    setShowPeak(s.peak);
    setShowOver(s.over);
    m_overOn.clear();
    m_overOff.clear();
    m_barOffset = QPoint();
    if (s.over && !m_levelFace.isEmpty()) {
        // A face "meter_fg" yields "meter_over_fg" and "meter_over_bg". Without "_fg" in the name
        // there are no over pictures and no strip.
        const int at = m_levelFace.lastIndexOf(QLatin1String("_fg"));
        if (at >= 0) {
            const QString base = m_levelFace.left(at);
            m_overOn = base + QStringLiteral("_over_fg");
            m_overOff = base + QStringLiteral("_over_bg");
            // Drawn on every meter refresh: loaded once into the cache.
            (void)UIWidgets::GUIResourceCache::instance().addPixmap(m_overOn, true);
            (void)UIWidgets::GUIResourceCache::instance().addPixmap(m_overOff, true);
            m_barOffset = QPoint(-s.dx, -s.dy);
            const QRect g = geometry();
            // The offsets are zero or negative, so the widget grows while the bar stays in place.
            // Style 1 at y 100 with height 32 becomes y 87 with height 45, and the bar offset of
            // 13 leads back to y 100.
            setGeometry(g.x() + s.dx, g.y() + s.dy, g.width() - s.dx, g.height() - s.dy);
        }
    }
    setLevelTable(s.positions, s.positionCount);
    update();
    return 0;
}

// Takes the strip off again: of the 45 pixels of style 1, the lower 32 remain for the bar.
QRect Widget_Meter::meterRect(const QRect& rect) const
{
    return rect.adjusted(m_barOffset.x(), m_barOffset.y(), 0, 0);
}

void Widget_Meter::paintOver(QPainter& painter, const QRect& rect, bool over)
{
    const QString& image = over ? m_overOn : m_overOff;
    if (image.isEmpty()) {
        return;
    }
    // The over pictures may be longer than the strip: they stay inside it
    // and never cover the bar.
    painter.save();
    // Without a strip above the bar the whole height is the limit. The clip is undone by the
    // restore below, so it does not cut later drawing.
    const int strip = m_barOffset.y() > 0 ? m_barOffset.y() : rect.height();
    painter.setClipRect(QRect(rect.left(), rect.top(), rect.width(), strip));
    (void)UIWidgets::drawPixmap(painter, rect.topLeft(), image);
    painter.restore();
}

}  // namespace ZORVAN

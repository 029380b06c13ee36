/*
 * Draws a channel's sends to the mixes and stereo mixes as small level bars. The constructor lays
 * out the bars and notes which entries each one reads; setChInfo binds those entries to the
 * channel's collection. On painting, each bar is computed afresh from the bound entries and drawn
 * at once. The bars share one set of entries, whose addresses keep the last indices set, so reads
 * go through readEntry, which sets the indices first.
 */
#include "Widget_ModuleThumbAUX.h"

#include "SelChModule/Widget_ModuleThumbDynamics.h"
#include "SelChModule/ZorvanModuleThumbs.h"
#include "ZorvanGUIResources.h"

#include "expr_ExpressionCollection.h"
#include "gui_Painting.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace ZORVAN {

namespace {

// Entry texts; "#SEL_CH" is the channel's collection without indices.
const char* const kThbAuxEntryTexts[Widget_ModuleThumbAUX::kEntryCount] = {
    "#SEL_CH/ToMix/Level",    "#SEL_CH/ToStMix/Level",     "#SEL_CH/ToMix/Pre",         "#SEL_CH/ToStMix/Pre",
    "/Mixing/DCA/Fader/Level", "#SEL_CH/Fader/Level",      "/Mixing/Mix/Label/Color",   "/Mixing/StMix/Label/Color",
    "#SEL_CH/ToMix/On",       "#SEL_CH/ToStMix/On",        "#SEL_CH/DCAGroup/Assign",
};

// The values are positions in kThbAuxEntryTexts and in m_entries, so both lists must keep the same
// order: kThbAuxDcaFader is 4 and stands for "/Mixing/DCA/Fader/Level".
enum ThbAuxEntry : int {
    kThbAuxMixLevel = 0,
    kThbAuxStMixLevel = 1,
    kThbAuxMixPre = 2,
    kThbAuxStMixPre = 3,
    kThbAuxDcaFader = 4,
    kThbAuxFader = 5,
    kThbAuxMixColour = 6,
    kThbAuxStMixColour = 7,
    kThbAuxMixOn = 8,
    kThbAuxStMixOn = 9,
    kThbAuxDcaAssign = 10,
};

std::int32_t thbAuxInt(const HVariant& v) { return v.toInt(); }

}  // namespace

Widget_ModuleThumbAUX::Widget_ModuleThumbAUX(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0)
{
    setObjectName(QStringLiteral("AUX"));
    resize(97, 126);
    (void)UIWidgets::GUIResourceCache::instance().addPixmap(QStringLiteral(":/ModuleThumb/ToAux/aux_bg_base"), true);
    const std::int32_t mixes = ZorvanChInfo::getMixCount();
    const std::int32_t pairs = ZorvanChInfo::getStMixCount(true);
    // One bar a send: the mixes from the top, the stereo mixes (one a pair)
    // below them.
    auto addSendBar = [this](int y, std::int32_t busKind, std::int32_t busIndex, int levelEntry, int preEntry,
                             int colourEntry, int onEntry) {
        // A bar knows its entries by number only. The fader and the two DCA entries are the same
        // for all bars; level, pre, colour and on differ between mixes and stereo mixes.
        SendBar b;
        b.indicator = QRect(24, y + 1, 3, 3);
        b.bar = QRect(30, y, kBarWidth, 4);
        b.busKind = busKind;
        b.busIndex = busIndex;
        b.levelEntry = levelEntry;
        b.faderEntry = kThbAuxFader;
        b.preEntry = preEntry;
        b.dcaFaderEntry = kThbAuxDcaFader;
        b.colourEntry = colourEntry;
        b.onEntry = onEntry;
        b.dcaAssignEntry = kThbAuxDcaAssign;
        m_bars.push_back(b);
    };
    // Rows are 8 pixels apart and 4 high. The ninth would cover y 70 to 73, so up to nine mixes
    // stay clear of the stereo rows that start at 74.
    for (std::int32_t n = 0; n < mixes; ++n) {
        addSendBar(6 + 8 * n, ZorvanChInfo::kMix, n, kThbAuxMixLevel, kThbAuxMixPre, kThbAuxMixColour, kThbAuxMixOn);
    }
    for (std::int32_t n = 0; n < pairs; ++n) {
        // Pair n is read at bus index 2n: the second pair uses index 2 and is drawn at y 82.
        addSendBar(74 + 8 * n, ZorvanChInfo::kStMix, 2 * n, kThbAuxStMixLevel, kThbAuxStMixPre, kThbAuxStMixColour,
                   kThbAuxStMixOn);
    }
    (void)setBackgroundCached(true);
    setViewName(QStringLiteral("View_SelChToAUX"));
}

Widget_ModuleThumbAUX::~Widget_ModuleThumbAUX() = default;

// The base class comes first because bindEntries works from m_chInfo. The result is 0 even if
// nothing could be bound.
HResult Widget_ModuleThumbAUX::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    // The entries are bound once per collection: later channels of the same
    // kind only change the indices of the reads.
    (void)bindEntries();
    return 0;
}

// Drops the cached background on each show, before the base class handles the event.
void Widget_ModuleThumbAUX::showEvent(QShowEvent* event)
{
    (void)invalidateBackground();
    Widget_AbstractModuleThumb::showEvent(event);
}

// Turns the entry texts into addresses for the current channel's collection and caches their
// ranges and expressions. Without a channel it fails and leaves the earlier binding as it was.
HResult Widget_ModuleThumbAUX::bindEntries()
{
    if (!moduleThumbHasChannel(m_chInfo)) {
        return 0x80000000u;
    }
    // Strips the indices from the address, so "Ch:12" becomes "Ch" and all channels of one kind
    // give the same collection text.
    static const QRegularExpression kIndices(QStringLiteral(":\\d+"));
    QString collection = QString::fromStdString(m_chInfo.getText(ZorvanChInfo::kStyleAddress));
    collection.remove(kIndices);
    if (m_bound && collection == m_boundCollection) {
        return 0;
    }
    Expression::IExpressionCollection* expressions = expressionCollection();
    for (int e = 0; e < kEntryCount; ++e) {
        QString text = QLatin1String(kThbAuxEntryTexts[e]);
        // Texts starting with "/Mixing" hold no placeholder and pass through unchanged.
        text.replace(QStringLiteral("#SEL_CH"), collection);
        (void)setParameterName(text, kFirstEntrySlot + static_cast<std::uint32_t>(e), false);
        Entry& entry = m_entries[static_cast<std::size_t>(e)];
        const QByteArray path = text.toUtf8();
        (void)entry.address.setAddress(&m_fields, 0, nullptr, path.constData());
        // Reset first, so that an entry which does not bind in the new collection keeps no range
        // or expression from the old one.
        entry.attrs = Expression::ParameterAttributes();
        entry.expression = nullptr;
        if (entry.address.isBound()) {
            entry.attrs.minimum = entry.address.getMinimum();
            entry.attrs.maximum = entry.address.getMaximum();
            entry.attrs.nominal = entry.address.getNominal();
            entry.attrs.defaultValue = entry.address.getDefault();
            entry.attrs.step = entry.address.getStep();
            const std::int32_t scaling = entry.address.getScaling();
            // A scaling of zero or less is replaced by 1.
            entry.attrs.scaling = scaling > 0 ? static_cast<std::uint32_t>(scaling) : 1u;
            const std::int32_t kind = entry.address.getKind();
            // Without an expression the entry can still be read, but positionOf puts its value at
            // 0.
            if (expressions != nullptr && kind > 0) {
                entry.expression = expressions->findExpression(static_cast<std::uint32_t>(kind));
            }
        }
    }
    // Noted even if single entries did not bind; readEntry tests each address itself.
    m_boundCollection = collection;
    m_bound = true;
    (void)invalidateBackground();
    return 0;
}

std::int32_t Widget_ModuleThumbAUX::channelMemoryIndex() const
{
    std::string name;
    std::int32_t index = 0;
    // -1 marks a channel without a memory index; computeSendBar stops on it.
    return hlib_failed(m_chInfo.getCollection(&name, &index)) ? -1 : index;
}

// Sets the indices, then reads. A negative level1 means the entry has one index only, as with the
// faders and label colours. On false the caller must not count on out.
bool Widget_ModuleThumbAUX::readEntry(int e, std::int32_t level0, std::int32_t level1, HVariant& out)
{
    Entry& entry = m_entries[static_cast<std::size_t>(e)];
    // Counts attempts, including those that fail below.
    ++m_reads;
    if (!entry.address.isBound() || hlib_failed(entry.address.setIndex(0, level0))) {
        return false;
    }
    if (level1 >= 0 && hlib_failed(entry.address.setIndex(1, level1))) {
        return false;
    }
    return !hlib_failed(entry.address.getValue(&out));
}

// Maps a value to one of count positions along the bar with the entry's own expression and range.
// Whatever cannot be mapped lands at 0, the left end.
int Widget_ModuleThumbAUX::positionOf(int e, const HVariant& value, int count) const
{
    const Entry& entry = m_entries[static_cast<std::size_t>(e)];
    if (entry.expression == nullptr || count < 2) {
        return 0;
    }
    unsigned index = 0;
    if (hlib_failed(entry.expression->valueToIndex(&index, static_cast<unsigned>(count), value, entry.attrs))) {
        return 0;
    }
    return static_cast<int>(index);
}

// Appends to terms without clearing it, one level for each DCA the channel is assigned to. A DCA
// whose assignment or fader cannot be read adds nothing.
void Widget_ModuleThumbAUX::assignedDcaLevels(std::vector<std::int32_t>& terms)
{
    const std::int32_t channel = channelMemoryIndex();
    const std::int32_t dcas = ZorvanChInfo::getDCACount();
    for (std::int32_t i = 0; i < dcas; ++i) {
        HVariant assign;
        if (!readEntry(kThbAuxDcaAssign, channel, i, assign) || thbAuxInt(assign) != 1) {
            continue;
        }
        HVariant level;
        if (readEntry(kThbAuxDcaFader, i, -1, level)) {
            terms.push_back(thbAuxInt(level));
        }
    }
}

// Works out one bar from current values. The marker shows the send level alone; the width shows
// the same level for a pre send, and the sum with fader and DCA levels for a post send.
HResult Widget_ModuleThumbAUX::computeSendBar(SendBar& bar)
{
    // Cleared before the first return, so a bar that cannot be computed does not keep its previous
    // picture.
    bar.width = 0;
    bar.marker = 0;
    bar.on = false;
    bar.pre = true;
    bar.nominal = false;
    const std::int32_t channel = channelMemoryIndex();
    if (!m_bound || channel < 0) {
        return 0x80000000u;
    }
    HVariant level;
    (void)readEntry(bar.levelEntry, channel, bar.busIndex, level);
    const std::int32_t x = thbAuxInt(level);
    bar.marker = positionOf(bar.levelEntry, level, kBarWidth);
    const Entry& levelEntry = m_entries[static_cast<std::size_t>(bar.levelEntry)];
    // Both values must be valid; otherwise a level that could not be read might pass for a nominal
    // one.
    bar.nominal = level.isValid() && levelEntry.attrs.nominal.isValid() && x == thbAuxInt(levelEntry.attrs.nominal);
    HVariant pre;
    // If the pre switch cannot be read, the send is treated as post.
    if (readEntry(bar.preEntry, channel, bar.busIndex, pre) && thbAuxInt(pre) != 0) {
        bar.width = bar.marker;
    } else {
        bar.pre = false;
        HVariant fader;
        (void)readEntry(bar.faderEntry, channel, -1, fader);
        // m_terms is a member reused from bar to bar, so it has to be emptied here.
        m_terms.clear();
        m_terms.push_back(thbAuxInt(fader));
        m_terms.push_back(x);
        assignedDcaLevels(m_terms);
        const Entry& faderEntry = m_entries[static_cast<std::size_t>(bar.faderEntry)];
        const std::int32_t minimum =
            faderEntry.attrs.minimum.isValid() ? thbAuxInt(faderEntry.attrs.minimum) : kLevelMinusInfinity;
        // Minus infinity in any term silences the send whatever the others.
        std::int64_t total = sumLevels(m_terms.data(), m_terms.size());
        // Limits the sum to the range from the fader's minimum to 1000, so a total of 1200 counts
        // as 1000. This also makes the narrowing to 32 bits below lossless.
        total = std::max<std::int64_t>(total, minimum);
        total = std::min<std::int64_t>(total, 1000);
        // Placed with the fader's entry rather than the send's, because the total is limited by
        // the fader's minimum.
        bar.width = positionOf(bar.faderEntry, HVariant(static_cast<std::int32_t>(total)), kBarWidth);
    }
    bar.width = std::min(bar.width, kBarWidth);
    bar.marker = std::min(bar.marker, kBarWidth);
    HVariant on;
    // An on switch that cannot be read counts as off.
    bar.on = readEntry(bar.onEntry, channel, bar.busIndex, on) && thbAuxInt(on) != 0;
    return 0;
}

void Widget_ModuleThumbAUX::paintSendBar(QPainter& painter, const SendBar& bar)
{
    const int y = bar.bar.y();
    if (bar.pre) {
        // Saved and restored so that antialiasing, pen and brush do not carry over to the
        // rectangles drawn next.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QColor green(QStringLiteral("#92D800"));
        painter.setPen(QPen(green, 1));
        painter.setBrush(green);
        painter.drawEllipse(bar.indicator);
        painter.restore();
    }
    if (!bar.on) {
        // A QRect made from two points includes both corners, so this covers x 30 to 82, 53
        // pixels.
        painter.fillRect(QRect(QPoint(30, y + 1), QPoint(82, y + 3)), QColor(QStringLiteral("#1e1e1e")));
    }
    QColor colour(QStringLiteral("#5a5a5a"));
    if (bar.on) {
        // The bus's label colour: the colour collection is indexed by bus.
        HVariant text;
        QString name;
        if (readEntry(bar.colourEntry, bar.busIndex, -1, text)) {
            const char* s = text.toString();
            name = s != nullptr ? QString::fromUtf8(s) : QString();
        }
        // Also reached when the colour could not be read, since name is then still empty.
        if (name.isEmpty()) {
            colour = QColor(QStringLiteral("#6e6e6e"));
        } else {
            (void)getChannelColor(colour, name, 0);
        }
    }
    if (bar.width > 0) {
        // The right edge is 29 + width because the corner is included: width 10 fills x 30 to 39.
        painter.fillRect(QRect(QPoint(30, y + 1), QPoint(29 + bar.width, y + 3)), colour);
    }
    // Drawn last to lie on top of the bar, and for sends that are off as well. It is two pixels
    // wide: marker 10 covers x 40 and 41.
    painter.fillRect(QRect(QPoint(30 + bar.marker, y), QPoint(31 + bar.marker, y + 3)),
                     bar.nominal ? QColor(Qt::yellow) : QColor(Qt::white));
}

HResult Widget_ModuleThumbAUX::paintContents(QPainter& painter)
{
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/ModuleThumb/ToAux/aux_bg_base"));
    // Until a first binding succeeds, only the base picture is shown.
    if (!m_bound) {
        return 0;
    }
    // Taken by reference, as computeSendBar writes its results into the bar that paintSendBar then
    // reads.
    for (SendBar& bar : m_bars) {
        (void)computeSendBar(bar);
        paintSendBar(painter, bar);
    }
    return 0;
}

}  // namespace ZORVAN

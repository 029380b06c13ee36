/*
 * Draws one row of the log table and tells a tap or a hold from a drag. setItem copies the record
 * into the cell, and the labels made by the widget factory hand their painting back through
 * delegatePaintEvent, so the text is worked out from that copy at each paint. The message is split
 * at its name marks, shortened by logRowFitted and drawn with the font and inset it was measured
 * with. The mouse and timer handlers share m_pressState and m_holdTimer: a press starts the wait,
 * and the timer, a move or the release ends it.
 */
#include "Widget_LogListCell.h"

#include "PreferenceTimeLogRowLooks.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "hlib_debug.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <vector>

namespace ZORVAN {

namespace {

// Pixels left free before both texts. shownMessage takes the same amount off the width it fits to,
// so the fitted text matches the rectangle it is drawn in.
constexpr int kLlcInset = 12;
// Both measures and draws the message; with two different fonts the fitted text could overrun its
// column.
constexpr int kLlcFont = 8;
// Characters a shortened name keeps at least (two on each side of "...");
// a name that would keep fewer goes.
constexpr int kLlcNameKeep = 4;

// A piece of a row's message: plain text, or a name the row may shorten.
struct LlcPart {
    QString text;
    bool name = false;
    int keep = -1;  // characters kept of a shortened name; -1 whole
    bool dropped = false;
};

// Cuts the message at its marks, which go into no part. An end mark outside a name is dropped, and
// a begin mark inside a name closes that name and opens the next. Empty pieces are not stored, so
// a name at the very start of a message is parts[0].
std::vector<LlcPart> llcParts(const QString& message)
{
    const QChar begin = QLatin1Char(HLIB_ROW_NAME_BEGIN);
    const QChar end = QLatin1Char(HLIB_ROW_NAME_END);
    std::vector<LlcPart> parts;
    LlcPart current;
    for (const QChar c : message) {
        if (c == begin || (c == end && current.name)) {
            if (!current.text.isEmpty()) {
                parts.push_back(current);
            }
            current = LlcPart();
            current.name = c == begin;
        } else if (c != end) {
            current.text += c;
        }
    }
    // A name the log cut (a text longer than a record keeps) runs to the end.
    if (!current.text.isEmpty()) {
        parts.push_back(current);
    }
    return parts;
}

// Splits keep between the two ends, the odd character going to the front: keep 7 of the 12
// characters of "Festival.qzf" gives head 4 and tail 3, hence "Fest...qzf". The three dots are not
// counted in keep.
QString llcShortened(const QString& name, int keep)
{
    if (keep < 0 || keep >= name.size()) {
        return name;
    }
    int head = (keep + 1) / 2;
    int tail = keep - head;
    // A character outside the basic plane stays whole on either side.
    if (head > 0 && name.at(head - 1).isHighSurrogate()) {
        --head;
    }
    if (tail > 0 && name.at(name.size() - tail).isLowSurrogate()) {
        --tail;
    }
    return name.left(head) + QStringLiteral("...") + name.right(tail);
}

// The parts joined; a dropped name leaves out its quotes and the blank
// before them.
QString llcJoined(const std::vector<LlcPart>& parts)
{
    QString out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const LlcPart& part = parts[i];
        if (!part.dropped) {
            QString text = part.name ? llcShortened(part.text, part.keep) : part.text;
            // The chop below took the opening quote along with the dropped name; the closing quote
            // begins the next part and goes here. Cannot save "A": Full thus joins as Cannot save:
            // Full.
            if (i > 0 && parts[i - 1].dropped && text.startsWith(QLatin1Char('"'))) {
                text.remove(0, 1);
            }
            out += text;
            continue;
        }
        if (out.endsWith(QStringLiteral(" \""))) {
            out.chop(2);
        }
    }
    return out;
}

// Whether parts[i] is a name in quotes with a blank before them.
bool llcQuoted(const std::vector<LlcPart>& parts, std::size_t i)
{
    // A name that is the first or last part has no pair of quotes around it and so is never
    // dropped; that includes a name the log cut short.
    return parts[i].name && i > 0 && i + 1 < parts.size() && !parts[i - 1].name &&
           parts[i - 1].text.endsWith(QStringLiteral(" \"")) && parts[i + 1].text.startsWith(QLatin1Char('"'));
}

}  // namespace

QString logMessageText(const LogItemCache& row)
{
    // hlib_userTextShown is applied here but not in shownMessage, because logRowFitted still needs
    // the name marks to know what it may shorten.
    return logMessageText(hlib_userTextShown(row.shownMessage()));
}

QString logRowFitted(const QString& message, std::int32_t fontId, int width)
{
    std::vector<LlcPart> parts = llcParts(message);
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(fontId));
    QString text = llcJoined(parts);
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    // The names give up their middles, the longest shown first, a character
    // at a time.
    for (;;) {
        // Points into parts, which is not resized here, so it stays valid through the pass. On a
        // tie the earlier name is taken, since a later one has to be strictly longer.
        LlcPart* longest = nullptr;
        int longestShown = 0;
        // Names of up to 7 characters are left whole, since 4 kept characters and the dots take 7
        // as well.
        for (LlcPart& part : parts) {
            const int kept = part.keep < 0 ? part.text.size() : part.keep;
            // The length as shown, dots included: a 12-character name counts 12 while whole, 11
            // after its first step (keep 8) and 10 at keep 7.
            const int shown = part.keep < 0 ? part.text.size() : part.keep + 3;
            // "..." and a character on each side is as short as a name goes.
            if (part.name && kept > kLlcNameKeep && part.text.size() > kLlcNameKeep + 3 && shown > longestShown) {
                longest = &part;
                longestShown = shown;
            }
        }
        // Each pass lowers one keep and none goes below kLlcNameKeep, so the loop ends here if no
        // shortening was enough.
        if (longest == nullptr) {
            break;
        }
        // The first step makes the name one character shorter than whole.
        longest->keep = longest->keep < 0 ? std::max(kLlcNameKeep, longest->text.size() - 4) : longest->keep - 1;
        text = llcJoined(parts);
        if (metrics.horizontalAdvance(text) <= width) {
            return text;
        }
    }
    // Drops add up: a name removed in one pass stays out in the next, and the names that remain
    // keep their shortened form.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!llcQuoted(parts, i)) {
            continue;
        }
        parts[i].dropped = true;
        text = llcJoined(parts);
        if (metrics.horizontalAdvance(text) <= width) {
            return text;
        }
    }
    // By now the quoted names are gone, so the cut falls on plain text and on names without
    // quotes.
    return UIWidgets::elideText(text, fontId, width, QStringLiteral(".."));
}

LogDateTime logDateTimeOf(const LogItemCache& row)
{
    LogDateTime t;
    t.year = row.year;
    t.month = row.month;
    t.day = row.day;
    t.hour = row.hour;
    t.minute = row.minute;
    t.second = row.second;
    return t;
}

QString logTimestampText(const LogItemCache& row, const QString& datePattern, std::int32_t timeFormat)
{
    return logTimestampText(logDateTimeOf(row), datePattern, timeFormat);
}

QColor logLevelColour(std::int32_t level, std::int32_t kind)
{
    // Kind 0 gets the brighter shade at levels 1 to 3. Levels 4 and 5 are the same red for every
    // kind, and a level outside 1 to 5 is grey.
    const bool operation = kind == 0;
    switch (level) {
    case 1: return QColor(operation ? "#808080" : "#404040");
    case 2: return QColor(operation ? "#FFFF60" : "#AAAA40");
    case 3: return QColor(operation ? "#FF6060" : "#AA4040");
    case 4:
    case 5: return QColor("#FF6060");
    default: return QColor("#808080");
    }
}

Widget_LogListCell::Widget_LogListCell(QWidget* parent, int row, const LogItemCache* item)
    : ZorvanTableCell(parent)
{
    (void)ZorvanTableCell::setRow(row);
    setFixedSize(kWidth, kHeight);
    // Transparent over the list's background picture.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    (void)setParameterName(QLatin1String(kDateFormatAddress), 0, true);
    (void)setParameterName(QLatin1String(kTimeFormatAddress), 1, true);
    (void)setItem(const_cast<LogItemCache*>(item));
    setObjectName(QStringLiteral("Widget_LogListCell"));
    // The factory makes the labels from the row table, and they are then found by object name; a
    // label that is not found just gets no text. setItem ran before they existed, so at that point
    // it had no label to update.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, PreferenceTimeLogRowLooks::logRowTable());
    if (auto* stamp = findChild<UIWidgets::PALabel*>(QStringLiteral("Timestamp"), Qt::FindDirectChildrenOnly)) {
        (void)connect(stamp, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_LogListCell::paintTimestamp);
        // Touches belong to the row.
        stamp->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (auto* comment = findChild<UIWidgets::PALabel*>(QStringLiteral("Comment"), Qt::FindDirectChildrenOnly)) {
        (void)connect(comment, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_LogListCell::paintComment);
        comment->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

Widget_LogListCell::~Widget_LogListCell() { stopHoldTimer(); }

HResult Widget_LogListCell::setRowAndItem(int row, ItemCache* item)
{
    (void)setRow(row);
    (void)setItem(item);
    return 0;
}

HResult Widget_LogListCell::setRow(int row)
{
    (void)ZorvanTableCell::setRow(row);
    update();
    return 0;
}

HResult Widget_LogListCell::setItem(ItemCache* item)
{
    // A null pointer and a row of another class both come out of the cast as null, and the cell
    // then holds a default LogItemCache.
    const auto* row = dynamic_cast<const LogItemCache*>(item);
    // The list's rows are rebuilt at every reload: the cell keeps its own
    // copy and never the list's pointer.
    (void)ZorvanTableCell::setItem(nullptr);
    m_hasItem = row != nullptr;
    m_item = row != nullptr ? *row : LogItemCache();
    update();
    // The labels draw this cell's text in paint events of their own, so each is asked to repaint
    // too.
    for (QWidget* label : findChildren<UIWidgets::PALabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        label->update();
    }
    return 0;
}

QString Widget_LogListCell::timestampText() const
{
    if (!m_hasItem) {
        return QString();
    }
    // The constructor bound slot 0 to the date format and slot 1 to the time format; intValue is
    // asked only when the slot has model data.
    const std::int32_t dateFormat = modelData(0) != nullptr ? intValue(0) : 0;
    const std::int32_t timeFormat = modelData(1) != nullptr ? intValue(1) : 0;
    return logTimestampText(m_item, logDatePattern(dateFormat), timeFormat);
}

QString Widget_LogListCell::messageText() const { return m_hasItem ? logMessageText(m_item) : QString(); }

void Widget_LogListCell::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Setting/Log/log_list_area_bg"));
}

void Widget_LogListCell::paintTimestamp(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*returnConsumed*/)
{
    // Paints on the label and not on the cell, so the rectangle and its inset are in the label's
    // coordinates.
    QPainter painter(&widget);
    painter.setPen(QPen(textColour(), 1));
    const QRect r = widget.rect().adjusted(kLlcInset, 0, 0, 0);
    (void)UIWidgets::drawText(painter, r, timestampText(), kLlcFont, textColour(), 129);
}

void Widget_LogListCell::paintComment(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*returnConsumed*/)
{
    QPainter painter(&widget);
    painter.setPen(QPen(textColour(), 1));
    const QRect r = widget.rect().adjusted(kLlcInset, 0, 0, 0);
    (void)UIWidgets::drawText(painter, r, shownMessage(), kLlcFont, textColour(), 129);
}

QString Widget_LogListCell::shownMessage() const
{
    if (!m_hasItem) {
        return QString();
    }
    const auto* comment = findChild<UIWidgets::PALabel*>(QStringLiteral("Comment"), Qt::FindDirectChildrenOnly);
    // Without the label the whole row is assumed: 718 - 12 = 706 pixels. The fit is worked out at
    // each call and so follows the label's present width.
    const int width = (comment != nullptr ? comment->width() : kWidth) - kLlcInset;
    return logRowFitted(ZORVAN::logMessageText(m_item.shownMessage()), kLlcFont, width);
}

void Widget_LogListCell::stopHoldTimer()
{
    // 0 stands for no timer, which is also what startTimer returns on failure. Clearing the id
    // makes a second call harmless.
    if (m_holdTimer != 0) {
        killTimer(m_holdTimer);
        m_holdTimer = 0;
    }
}

void Widget_LogListCell::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->pos();
    // A second press with no release in between would otherwise leave the first timer running with
    // its id lost.
    stopHoldTimer();
    m_holdTimer = startTimer(kHoldMs, Qt::CoarseTimer);
    if (m_holdTimer != 0) {
        m_pressState = kWaiting;
    } else {
        H_LOG("<< PAButton::mousePressEvent - couldn't start timer\n");
        // The touch is given up: in kIdle the move and release handlers do nothing.
        m_pressState = kIdle;
    }
    // The list behind the row sees the press as well.
    event->ignore();
}

void Widget_LogListCell::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_holdTimer) {
        ZorvanTableCell::timerEvent(event);
        return;
    }
    // Qt timers repeat, so this one is stopped at its first tick. The state is set before the
    // signal, so a slot that asks pressState sees kPressed. The cell is still used after the
    // signal, so a slot must not delete it directly.
    stopHoldTimer();
    m_pressState = kPressed;
    Q_EMIT pressed(this, rowIndex());
    update();
}

void Widget_LogListCell::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressState == kWaiting) {
        // A short move stays accepted, so the list is not offered it. A move of 6 across and 4
        // down counts 10 and keeps the touch; 6 and 5 count 11 and give it up.
        if ((event->pos() - m_pressPoint).manhattanLength() < kMoveLimit) {
            return;
        }
        stopHoldTimer();
        // Final for this touch: moving back to the start does not press the row, and the release
        // sends no signal.
        m_pressState = kMovedAway;
        event->ignore();
    } else if (m_pressState == kMovedAway) {
        event->ignore();
    }
}

void Widget_LogListCell::mouseReleaseEvent(QMouseEvent* event)
{
    switch (m_pressState) {
    // Let go before the hold ended: both signals go out now, pressed first, so a listener gets the
    // same pair as after a hold.
    case kWaiting:
        stopHoldTimer();
        Q_EMIT pressed(this, rowIndex());
        update();
        Q_EMIT released(this, rowIndex());
        update();
        break;
    // The timer has already sent pressed, so only its counterpart is due.
    case kPressed:
        Q_EMIT released(this, rowIndex());
        update();
        break;
    case kMovedAway:
        break;
    default:
        return;
    }
    // Reset only after the signals, so a slot still reads kWaiting or kPressed from pressState.
    m_pressState = kIdle;
    event->ignore();
}

}  // namespace ZORVAN

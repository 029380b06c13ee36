#pragma once

#include "LogItemCacheList.h"
#include "LogLineText.h"

#include "ZorvanTable.h"

#include <QColor>
#include <QString>

#include <cstdint>

// One row of the operation-log table (718 x 24 pixels): the record's time
// stamp by the console's date and time formats and its message, fitted to
// the column (the names a failure's line marks shortened first, then the
// end cut with ".."), in the colour of the record's level and kind. The cell
// keeps its own copy of the row, so a reload of the list never leaves it
// pointing at a row that is gone. A touch counts as a press only after
// 300 ms or at its release, and one that moves away first is left to the
// list, so that a drag scrolls the list. A cell of the log screen's
// recycling table (ZorvanTable). Qt main thread.
namespace ZORVAN {

// logMessageText, logDatePattern and logTimestampText (LogLineText.h) for a
// row; the message is the one the row shows (LogItemCache::shownMessage:
// a failure line in the user's terms, leading with what failed, the file's
// name and the reason, where the record has one), without the marks of the
// names it may shorten (hlib_rowName).
QString logMessageText(const LogItemCache& row);
// A row's message (with the marks of hlib_rowName, line feeds removed)
// fitted into width pixels of the console font fontId, without its marks:
// where the whole text is wider, the marked names give up their middles
// ("Fest...qzf"), the longest first, down to two characters on each side; then
// a name in quotes goes with its quotes and the blank before them, the
// first first ("Cannot save: Read-only file system"); only then is the end
// cut, ending in "..". What failed and why thus stay whole wherever they
// fit the width alone.
QString logRowFitted(const QString& message, std::int32_t fontId, int width);
LogDateTime logDateTimeOf(const LogItemCache& row);
QString logTimestampText(const LogItemCache& row, const QString& datePattern, std::int32_t timeFormat);
// The text colour of a level (1 information, 2 warning, 3 error, 4 and 5
// worse) for an operation-log entry (kind 0) or any other entry.
QColor logLevelColour(std::int32_t level, std::int32_t kind);

class Widget_LogListCell : public ZorvanTableCell {
    Q_OBJECT
public:
    static constexpr int kWidth = 718;
    static constexpr int kHeight = 24;
    static constexpr const char* kDateFormatAddress = "/StaticSetup/DateTime:0/DateFormat:0";
    static constexpr const char* kTimeFormatAddress = "/StaticSetup/DateTime:0/TimeFormat:0";
    static constexpr int kHoldMs = 300;
    // A move shorter than this (Manhattan length) keeps the touch.
    static constexpr int kMoveLimit = 11;
    // Touch states: idle, waiting for the hold, moved away, pressed.
    enum PressState : int { kIdle = 0, kWaiting = 1, kMovedAway = 2, kPressed = 3 };

    // item null: an empty row.
    Widget_LogListCell(QWidget* parent, int row, const LogItemCache* item);
    ~Widget_LogListCell() override;

    HResult setRow(int row) override;
    // The list reuses the cell for another row. 0.
    HResult setRowAndItem(int row, ItemCache* item);
    // A copy of the row (null or another row class: an empty row).
    HResult setItem(ItemCache* item) override;
    bool hasItem() const { return m_hasItem; }
    // The cell's own copy of its row; null for an empty row.
    ItemCache* item() const override { return m_hasItem ? const_cast<LogItemCache*>(&m_item) : nullptr; }
    const LogItemCache& shownRow() const { return m_item; }

    // What the cell shows now (formats read from the memory, 0 when an
    // address does not resolve).
    QString timestampText() const;
    QString messageText() const;
    // The message as the "Comment" column shows it: fitted to the column
    // (logRowFitted), its names shortened first, cut with ".." only where
    // the rest does not fit.
    QString shownMessage() const;
    QColor textColour() const { return m_hasItem ? logLevelColour(m_item.level, m_item.kind) : QColor("#808080"); }
    int pressState() const { return m_pressState; }

Q_SIGNALS:
    void pressed(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void released(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);

public Q_SLOTS:
    // The two labels paint nothing of their own: the cell draws their text.
    void paintTimestamp(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintComment(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void stopHoldTimer();
    UIWidgets::hsize32_t rowIndex() const { return static_cast<UIWidgets::hsize32_t>(row() < 0 ? 0 : row()); }

    int m_pressState = kIdle;
    int m_holdTimer = 0;
    QPoint m_pressPoint;
    bool m_hasItem = false;
    LogItemCache m_item;
};

}  // namespace ZORVAN

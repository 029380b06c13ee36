#pragma once

#include "LogItemCacheList.h"
#include "LogLineText.h"

#include "ZorvanTable.h"

#include <QColor>
#include <QString>

#include <cstdint>

// One row of the operation-log table (718 x 24 pixels): the record's time
// stamp by the console's date and time formats and its message, cut to the
// column with "..", in the colour of the record's level and kind. The cell
// keeps its own copy of the row, so a reload of the list never leaves it
// pointing at a row that is gone. A cell of the log screen's recycling
// table (ZorvanTable). Qt main thread.
namespace ZORVAN {

// logMessageText, logDatePattern and logTimestampText (LogLineText.h) for a
// row.
QString logMessageText(const LogItemCache& row);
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

    // item null: an empty row.
    Widget_LogListCell(QWidget* parent, int row, const LogItemCache* item);
    ~Widget_LogListCell() override;

    HResult setRow(int row) override;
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
    QColor textColour() const { return logLevelColour(m_item.level, m_item.kind); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hasItem = false;
    LogItemCache m_item;
};

}  // namespace ZORVAN

#pragma once

#include "Service/RecorderItemCacheList.h"

#include "ZorvanTable.h"
#include "ZorvanWidgetDescriptor.h"

#include "gui_PAWidget.h"

#include <QString>

#include <cstdint>

class QPaintEvent;

namespace UIWidgets {
class PAButton;
class PAWidget;
}

// One row of the recorder screen's title list: a 40-pixel cell with the
// playing-state mark, the file-kind icon, the play-list check box, the file
// name, the artist and the play time of one recorder row. The cell reads
// its item as a copy: a recorder row, or the null row (kind 0, nothing
// drawn) for any other item. Folder rows are lit only while the shared
// recorder list can operate. Qt main thread only.
namespace ZORVAN {

class Widget_RecorderListCell : public ZorvanTableCell {
    Q_OBJECT
public:
    // Builds the widget table and connects the buttons and the paint
    // delegates to the slots below.
    explicit Widget_RecorderListCell(QWidget* parent = nullptr);
    ~Widget_RecorderListCell() override;

    // The cell's widget table (ids 0 to 5, ended by a type-0 record).
    static const ZorvanWidgetDescriptor* widgetTable();

    // What the paint slots draw, for a row as the cell shows it (null: no
    // picture). canOperate is the shared list's answer.
    static const char* playingStateImage(const RecorderItemCache& row, bool pressed);
    static const char* fileTypeImage(const RecorderItemCache& row, bool pressed, bool cellSelected, bool canOperate);
    static const char* markingImage(const RecorderItemCache& row, bool pressed);
    static bool isLit(const RecorderItemCache& row, bool canOperate);
    // "hh:mm:ss", each part at least two digits; negative times read 0.
    static QString playTimeText(std::int32_t seconds);

    // The row shown: a copy of the item when it is a recorder row, else of
    // the null row.
    RecorderItemCache shownRow() const;

    // Gates releasedFileKind and releasedPlayingMark.
    bool markButtonsActive = false;

Q_SIGNALS:
    void pressed(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void released(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void toggledMarking(UIWidgets::hsize32_t index);
    void releasedFileKind(UIWidgets::hsize32_t index);
    void releasedPlayingMark(UIWidgets::hsize32_t index);

public Q_SLOTS:
    void releasedMarking(UIWidgets::PAButton* pButton);
    void releasedFileKind(UIWidgets::PAButton* pButton);
    void releasedPlayingMark(UIWidgets::PAButton* pButton);
    void paintPlayingState(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintFileType(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintMarking(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintFileName(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintPlayTime(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    UIWidgets::hsize32_t rowIndex() const { return static_cast<UIWidgets::hsize32_t>(row() < 0 ? 0 : row()); }
};

}  // namespace ZORVAN

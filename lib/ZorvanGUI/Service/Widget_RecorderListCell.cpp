/*
 * Shows one row of the recorder's file list with widgets that are found by tag, not by name. The
 * constructor ties their paint events and button releases to slots of the cell. A paint slot
 * fetches the current row through shownRow and lets a static function pick the picture or text
 * from the row's state, so that choice can be made without a widget. Releases leave the cell as
 * signals with the row index; what they do to the row is up to the receiver.
 */
#include "Service/Widget_RecorderListCell.h"

#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QPaintEvent>
#include <QPainter>

namespace ZORVAN {

namespace {

// The order is the index built in playingStateImage: add 1 for paused, 2 for a pressed button, 4
// for recording. Entries can't be moved without changing that sum.
constexpr const char* kRlcPlayingImages[] = {
    ":/Service/Recorder/rec_icon_speaker",
    ":/Service/Recorder/rec_icon_speaker_pause",
    ":/Service/Recorder/rec_icon_speaker_handled",
    ":/Service/Recorder/rec_icon_speaker_pause_handled",
    ":/Service/Recorder/rec_icon_recording",
    ":/Service/Recorder/rec_icon_recording_pause",
    ":/Service/Recorder/rec_icon_recording_handleed",
    ":/Service/Recorder/rec_icon_recording_pause_handleed",
};

// Indexed by markingImage: add 1 for marked, 2 for the current row, 4 for a pressed button.
constexpr const char* kRlcCheckImages[] = {
    ":/Common/Button/bt_checkbox_off",
    ":/Common/Button/bt_checkbox_on",
    ":/Common/Button/bt_checkbox_selected_off",
    ":/Common/Button/bt_checkbox_selected_on",
    ":/Common/Button/bt_checkbox_off_handled",
    ":/Common/Button/bt_checkbox_on_handled",
    ":/Common/Button/bt_checkbox_selected_off_handled",
    ":/Common/Button/bt_checkbox_selected_on_handled",
};

// The three image buttons: push, not linked, no text, one face without
// background.
const UIWidgets::ButtonStateProperty kRlcImageButton = {
    2, false, "", 132, 1,
    {UIWidgets::StateProperty{HVariant(std::int32_t(0)), 12, "#808080", nullptr, nullptr, 0, nullptr, nullptr},
     UIWidgets::StateProperty{HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
    0};

const UIWidgets::LabelProperty kRlcText = {false, 12, "#808080", 129, "", HVariant(std::int32_t(0)), 0, nullptr};

// Fills the fields this cell does not use with null or false. The values go in by position, so
// they must keep the order of the descriptor's fields.
ZorvanWidgetDescriptor rlcRecord(std::uint32_t type, const char* name, std::int32_t tag, int x, int y, int w, int h,
                                 bool clickable, const void* properties)
{
    return ZorvanWidgetDescriptor{type,    name,      tag,   x,       y,       w,          h,      nullptr, nullptr,
                                  nullptr, clickable, false, false, nullptr, nullptr, properties, nullptr};
}

// The tags 0 to 5 are what the constructor connects by. Only the marking button (tag 2) is made
// clickable here. The kZwEnd record closes the table.
const ZorvanWidgetDescriptor kRlcTable[] = {
    rlcRecord(kZwButton, nullptr, 0, 11, 1, 40, 40, false, &kRlcImageButton),
    rlcRecord(kZwButton, nullptr, 1, 51, 1, 40, 40, false, &kRlcImageButton),
    rlcRecord(kZwButton, nullptr, 2, 92, 1, 45, 40, true, &kRlcImageButton),
    rlcRecord(kZwConsoleLabel, "filename", 3, 150, 1, 279, 40, false, &kRlcText),
    rlcRecord(kZwConsoleLabel, "artist", 4, 453, 1, 153, 40, false, &kRlcText),
    rlcRecord(kZwLabel, "playtime", 5, 619, 1, 100, 40, false, &kRlcText),
    rlcRecord(kZwEnd, nullptr, 0, 0, 0, 0, 0, false, nullptr),
};

// A widget that is not a button counts as not pressed.
bool rlcPressed(UIWidgets::PAWidget& widget)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    return button != nullptr && button->isPressed();
}

}  // namespace

Widget_RecorderListCell::Widget_RecorderListCell(QWidget* parent) : ZorvanTableCell(parent)
{
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kRlcTable);
    // A tag without a widget is skipped, so the remaining connections are still made. The artist
    // label (tag 4) gets no paint slot.
    const auto connectPaint = [this](std::uint32_t tag,
                                     void (Widget_RecorderListCell::*slot)(UIWidgets::PAWidget&, QPaintEvent&,
                                                                           bool&)) {
        if (UIWidgets::PAWidget* w = findChildByTag(tag, 0xFFFFFFFFu)) {
            connect(w, &UIWidgets::PAWidget::delegatePaintEvent, this, slot);
        }
    };
    connectPaint(0, &Widget_RecorderListCell::paintPlayingState);
    connectPaint(1, &Widget_RecorderListCell::paintFileType);
    connectPaint(2, &Widget_RecorderListCell::paintMarking);
    connectPaint(3, &Widget_RecorderListCell::paintFileName);
    connectPaint(5, &Widget_RecorderListCell::paintPlayTime);
    const auto connectRelease = [this](std::uint32_t tag, void (Widget_RecorderListCell::*slot)(UIWidgets::PAButton*)) {
        if (auto* b = qobject_cast<UIWidgets::PAButton*>(findChildByTag(tag, 0xFFFFFFFFu))) {
            connect(b, &UIWidgets::PAButton::released, this, slot);
        }
    };
    // The first two slots share their names with signals that take a row index, so qOverload has
    // to pick the version taking a button. releasedMarking has no such twin.
    connectRelease(0, qOverload<UIWidgets::PAButton*>(&Widget_RecorderListCell::releasedPlayingMark));
    connectRelease(1, qOverload<UIWidgets::PAButton*>(&Widget_RecorderListCell::releasedFileKind));
    connectRelease(2, &Widget_RecorderListCell::releasedMarking);
}

Widget_RecorderListCell::~Widget_RecorderListCell() = default;

const ZorvanWidgetDescriptor* Widget_RecorderListCell::widgetTable() { return kRlcTable; }

// Null means that nothing is drawn: for a folder, an empty row or a file whose transport state is
// 0.
const char* Widget_RecorderListCell::playingStateImage(const RecorderItemCache& row, bool pressed)
{
    const std::uint32_t state = row.transportState();
    if (!row.isAudioFile() || state == 0) {
        return nullptr;
    }
    // Bit 2 of the state selects the recording pictures and bit 4 the paused ones. State 6 with
    // the button pressed gives 4 + 1 + 2 = 7, the last entry; state 1 unpressed gives 0, the plain
    // speaker.
    const std::size_t index = ((state & 2u) != 0 ? 4u : 0u) + ((state & 4u) != 0 ? 1u : 0u) + (pressed ? 2u : 0u);
    return kRlcPlayingImages[index];
}

const char* Widget_RecorderListCell::fileTypeImage(const RecorderItemCache& row, bool pressed, bool cellSelected,
                                                   bool canOperate)
{
    // For a folder the pressed picture wins over the selected one, and the selected one also needs
    // canOperate. An audio file follows the selection alone and has no pressed picture.
    if (row.isFolder()) {
        if (pressed) {
            return ":/Setting/SaveLoad/svld_icon_folder_handled";
        }
        return cellSelected && canOperate ? ":/Setting/SaveLoad/svld_icon_folder_selected"
                                          : ":/Setting/SaveLoad/svld_icon_folder";
    }
    if (row.isAudioFile()) {
        return cellSelected ? ":/Service/Recorder/rec_icon_quaver_selected" : ":/Service/Recorder/rec_icon_quaver";
    }
    return nullptr;
}

const char* Widget_RecorderListCell::markingImage(const RecorderItemCache& row, bool pressed)
{
    if (!row.isAudioFile()) {
        return nullptr;
    }
    // A row that is current and marked gives 2 + 1 = 3, the selected "on" box; pressing an
    // unmarked row that is not current gives 4, the handled "off" box.
    const std::size_t index = (row.isCurrent() ? 2u : 0u) + (row.isMarked() ? 1u : 0u) + (pressed ? 4u : 0u);
    return kRlcCheckImages[index];
}

// The current row is lit, except that a folder must also be open to operation; for a file
// canOperate has no effect.
bool Widget_RecorderListCell::isLit(const RecorderItemCache& row, bool canOperate)
{
    if (!row.isCurrent()) {
        return false;
    }
    return !row.isFolder() || canOperate;
}

QString Widget_RecorderListCell::playTimeText(std::int32_t seconds)
{
    // Negative times show as 00:00:00. 3725 seconds give 01:02:05. Two digits are a minimum, so
    // 360000 seconds show as 100:00:00.
    const std::int64_t s = seconds < 0 ? 0 : seconds;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Returns a copy, never null: a cell without item, or with one of another class, yields the null
// row. The paint slots can therefore query it without a check.
RecorderItemCache Widget_RecorderListCell::shownRow() const
{
    if (const auto* r = dynamic_cast<const RecorderItemCache*>(item())) {
        return *r;
    }
    return NullRecorderItemCache();
}

void Widget_RecorderListCell::releasedMarking(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr) {
        Q_EMIT toggledMarking(rowIndex());
    }
}

void Widget_RecorderListCell::releasedFileKind(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr && markButtonsActive) {
        // The argument type selects the signal of the same name, so this does not call the slot
        // again.
        Q_EMIT releasedFileKind(rowIndex());
    }
}

void Widget_RecorderListCell::releasedPlayingMark(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr && markButtonsActive) {
        Q_EMIT releasedPlayingMark(rowIndex());
    }
}

void Widget_RecorderListCell::paintPlayingState(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                bool& /*returnConsumed*/)
{
    if (const char* image = playingStateImage(shownRow(), rlcPressed(widget))) {
        QPainter painter(&widget);
        (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QLatin1String(image));
    }
}

void Widget_RecorderListCell::paintFileType(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                            bool& /*returnConsumed*/)
{
    const RecorderItemCache row = shownRow();
    // The list is asked only for a folder; for other rows the value stays false, and fileTypeImage
    // does not use it there.
    const bool canOperate = row.isFolder() && RecorderItemCacheList::instance().canOperate();
    if (const char* image = fileTypeImage(row, rlcPressed(widget), isSelected(), canOperate)) {
        QPainter painter(&widget);
        (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QLatin1String(image));
    }
}

void Widget_RecorderListCell::paintMarking(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                           bool& /*returnConsumed*/)
{
    if (const char* image = markingImage(shownRow(), rlcPressed(widget))) {
        QPainter painter(&widget);
        (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QLatin1String(image));
    }
}

void Widget_RecorderListCell::paintFileName(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                            bool& returnConsumed)
{
    const RecorderItemCache row = shownRow();
    // Here a file counts as operable, so again only a folder has to ask the list.
    const bool canOperate = !row.isFolder() || RecorderItemCacheList::instance().canOperate();
    // Unlike the other paint slots this one draws nothing itself: it just sets the label's text
    // colour, which depends on the row being current and not on the cell's selection.
    if (auto* label = qobject_cast<UIWidgets::PALabel*>(&widget)) {
        (void)label->setTextColor(QColor(isLit(row, canOperate) ? "#FFFFFF" : "#9A9A9A"));
    }
    returnConsumed = false;
}

void Widget_RecorderListCell::paintPlayTime(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                            bool& /*returnConsumed*/)
{
    const RecorderItemCache row = shownRow();
    // Folders and empty rows leave the time column blank instead of showing 00:00:00.
    if (!row.isAudioFile()) {
        return;
    }
    const bool selected = isSelected();
    QPainter painter(&widget);
    const QRect area = widget.rect().adjusted(6, 0, 0, 0);
    (void)UIWidgets::drawText(painter, area, playTimeText(row.playTime()), selected ? 13 : 12,
                              QColor(selected ? "#FFFFFF" : "#9A9A9A"), 129);
}

}  // namespace ZORVAN

// The recorder list cell: the pictures and colours a row is drawn with, the
// play time text, and the signals its buttons give with the cell's row.
#include "Service/Widget_RecorderListCell.h"

#include "zorvangui_app.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using ZORVAN::RecorderItemCache;
using ZORVAN::Widget_RecorderListCell;

// Sets the two fields the pictures depend on and leaves the rest at their defaults. The play state
// sits in the low bits of the flags, next to the mark and current bits.
RecorderItemCache rlcRow(std::int32_t kind, std::uint32_t flags)
{
    RecorderItemCache row;
    row.kind = kind;
    row.flags = flags;
    return row;
}

std::string rlcImage(const char* image) { return image != nullptr ? image : "<none>"; }

constexpr std::uint32_t kRlcMark = RecorderItemCache::kMarkBit;
constexpr std::uint32_t kRlcCurrent = RecorderItemCache::kCurrentBit;

TEST(RecorderCell, ThePlayingStateMarkShowsPlayingRecordingAndPause)
{
    struct Case {
        const char* name;
        std::int32_t kind;
        std::uint32_t state;
        bool pressed;
        const char* image;
    };
    // Bit 1 is playing, 2 recording and 4 pause, which is added to one of the others: 2 | 4 gives
    // the paused recording picture. Kinds 4 and 5 are files; a folder (2) or kind 0 gets no
    // picture even with the playing bit set.
    const Case cases[] = {
        {"stopped", 4, 0, false, nullptr},
        {"playing", 4, 1, false, ":/Service/Recorder/rec_icon_speaker"},
        {"playing pressed", 5, 1, true, ":/Service/Recorder/rec_icon_speaker_handled"},
        {"paused", 4, 1 | 4, false, ":/Service/Recorder/rec_icon_speaker_pause"},
        {"recording", 4, 2, false, ":/Service/Recorder/rec_icon_recording"},
        {"recording paused", 4, 2 | 4, false, ":/Service/Recorder/rec_icon_recording_pause"},
        {"recording paused pressed", 4, 2 | 4, true, ":/Service/Recorder/rec_icon_recording_pause_handleed"},
        {"a folder never", 2, 1, false, nullptr},
        {"no recorder row", 0, 1, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rlcImage(Widget_RecorderListCell::playingStateImage(rlcRow(c.kind, c.state), c.pressed)),
                  rlcImage(c.image));
    }
}

TEST(RecorderCell, TheCheckBoxShowsMarkAndCurrentEntryAndFoldersHaveNone)
{
    struct Case {
        const char* name;
        std::int32_t kind;
        std::uint32_t flags;
        bool pressed;
        const char* image;
    };
    // Mark and current are independent, which makes four pictures for a file, and pressed picks
    // the "_handled" one. For a folder both bits are ignored.
    const Case cases[] = {
        {"unmarked", 4, 0, false, ":/Common/Button/bt_checkbox_off"},
        {"marked", 4, kRlcMark, false, ":/Common/Button/bt_checkbox_on"},
        {"current", 5, kRlcCurrent, false, ":/Common/Button/bt_checkbox_selected_off"},
        {"current marked", 4, kRlcCurrent | kRlcMark, false, ":/Common/Button/bt_checkbox_selected_on"},
        {"current marked pressed", 4, kRlcCurrent | kRlcMark, true,
         ":/Common/Button/bt_checkbox_selected_on_handled"},
        {"folder", 2, kRlcCurrent | kRlcMark, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rlcImage(Widget_RecorderListCell::markingImage(rlcRow(c.kind, c.flags), c.pressed)),
                  rlcImage(c.image));
    }
}

TEST(RecorderCell, TheKindIconAndTheLitNameOfFoldersFollowTheListsReadiness)
{
    struct Case {
        const char* name;
        std::int32_t kind;
        std::uint32_t flags;
        bool pressed, selected, canOperate;
        const char* image;
        bool lit;
    };
    // A folder looks selected only while the list can operate, and pressed wins over selected. A
    // file keeps its selected look even when the list is busy. Kind 7 has no icon, yet its name is
    // still lit as the current entry.
    const Case cases[] = {
        {"folder", 2, 0, false, false, true, ":/Setting/SaveLoad/svld_icon_folder", false},
        {"folder selected", 2, kRlcCurrent, false, true, true, ":/Setting/SaveLoad/svld_icon_folder_selected", true},
        {"folder selected busy", 2, kRlcCurrent, false, true, false, ":/Setting/SaveLoad/svld_icon_folder", false},
        {"folder pressed", 2, 0, true, true, true, ":/Setting/SaveLoad/svld_icon_folder_handled", false},
        {"file", 4, 0, false, false, false, ":/Service/Recorder/rec_icon_quaver", false},
        {"file selected current", 5, kRlcCurrent, false, true, false,
         ":/Service/Recorder/rec_icon_quaver_selected", true},
        {"other kind", 7, kRlcCurrent, false, true, true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecorderItemCache row = rlcRow(c.kind, c.flags);
        EXPECT_EQ(rlcImage(Widget_RecorderListCell::fileTypeImage(row, c.pressed, c.selected, c.canOperate)),
                  rlcImage(c.image));
        // Lit goes by the current bit, not by the selected argument: "folder pressed" is selected
        // but has no flags, so its name stays unlit.
        EXPECT_EQ(Widget_RecorderListCell::isLit(row, c.canOperate), c.lit);
    }
}

TEST(RecorderCell, PlayTimesReadAsHoursMinutesAndSeconds)
{
    // 3725 is 1 * 3600 + 2 * 60 + 5, so 01:02:05. Hours are not cut at two digits: 2147483647 is
    // 596523 hours with 847 seconds left, which is 14:07. A negative time reads as zero.
    const std::pair<std::int32_t, const char*> cases[] = {
        {59, "00:00:59"}, {3725, "01:02:05"}, {36061, "10:01:01"}, {0, "00:00:00"}, {-5, "00:00:00"},
        {0x7fffffff, "596523:14:07"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(Widget_RecorderListCell::playTimeText(c.first), QString::fromLatin1(c.second));
    }
}

TEST(RecorderCell, ACellShowsItsRowAsACopyAndItsButtonsTellTheRow)
{
    (void)ZgTest::consoleApp();
    Widget_RecorderListCell cell;
    cell.resize(760, 40);
    // The row number given here is the one the button signals must carry later.
    ASSERT_EQ(cell.setRow(7), 0u);
    // No item, or an item of another list: the null row.
    EXPECT_FALSE(cell.shownRow().isValid());
    ZORVAN::ItemCache foreign;
    // An item that is no recorder row is taken without an error, but the cell goes on showing the
    // null row with kind 0.
    ASSERT_EQ(cell.setItem(&foreign), 0u);
    EXPECT_EQ(cell.shownRow().kind, 0);
    // Marked and playing, so both the check box and the playing mark have something to show.
    RecorderItemCache row = rlcRow(4, kRlcMark | 1);
    row.fileName = "Song.wav";
    ASSERT_EQ(cell.setItem(&row), 0u);
    EXPECT_EQ(cell.shownRow().fileName, "Song.wav");

    // The buttons are found by tag, 2 for the check box and 0 for the playing mark. The cast gives
    // null if a tag belongs to another sort of widget.
    auto* check = qobject_cast<UIWidgets::PAButton*>(cell.findChildByTag(2, 0xFFFFFFFFu));
    auto* playing = qobject_cast<UIWidgets::PAButton*>(cell.findChildByTag(0, 0xFFFFFFFFu));
    ASSERT_NE(check, nullptr);
    ASSERT_NE(playing, nullptr);
    ASSERT_NE(cell.findChild<UIWidgets::PALabel*>(QStringLiteral("filename")), nullptr);
    cell.show();
    std::vector<UIWidgets::hsize32_t> toggled;
    QObject::connect(&cell, &Widget_RecorderListCell::toggledMarking,
                     [&toggled](UIWidgets::hsize32_t index) { toggled.push_back(index); });
    // The name is shared by the signal with the row number and the handler that takes a button, so
    // qOverload has to pick the signal.
    QSignalSpy playingMark(&cell, qOverload<UIWidgets::hsize32_t>(&Widget_RecorderListCell::releasedPlayingMark));
    // A real click is sent here, which also proves that the button is wired to the cell. The
    // playing mark's handler is called directly further down.
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_EQ(toggled.size(), 1u);
    EXPECT_EQ(toggled[0], 7u);
    // The playing mark only speaks once the owner lets it.
    cell.releasedPlayingMark(playing);
    EXPECT_EQ(playingMark.count(), 0);
    // The same call as before now gives its signal, so the flag alone held it back.
    cell.markButtonsActive = true;
    cell.releasedPlayingMark(playing);
    EXPECT_EQ(playingMark.count(), 1);
    // A null button gives no signal, even with the flag set.
    cell.releasedPlayingMark(nullptr);
    EXPECT_EQ(playingMark.count(), 1);
    (void)ZORVAN::RecorderItemCacheList::instance();
    // The file name is grey until the row is the current entry.
    auto* name = cell.findChild<UIWidgets::PALabel*>(QStringLiteral("filename"));
    QPaintEvent paint(QRect(0, 0, 10, 10));
    // Starts as true so that the check below proves the handler clears it, which leaves the label
    // to draw its own text in the colour just set.
    bool consumed = true;
    cell.paintFileName(*name, paint, consumed);
    EXPECT_FALSE(consumed);
    EXPECT_EQ(name->textColor(), QColor("#9A9A9A"));
    // The flag is set on the test's own row and setItem() is not called again, yet the next paint
    // turns white. The cell therefore looks at the item while painting, and the item must outlive
    // its use there; the test detaches it at the end.
    row.flags |= kRlcCurrent;
    cell.paintFileName(*name, paint, consumed);
    EXPECT_EQ(name->textColor(), QColor("#FFFFFF"));
    (void)cell.setItem(nullptr);
}

}  // namespace

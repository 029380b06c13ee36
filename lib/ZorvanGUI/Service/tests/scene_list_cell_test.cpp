// The scene list cell: which touches report a press, a lock toggle and a
// release, and in which order; what it draws for a row's state, fade and
// selection (told apart by rendering the same child in two row states);
// the title's look and scroll following the selection, also on a recycled
// cell.

#include "Service/SceneItemCacheList.h"
#include "Service/Widget_SceneListCell.h"
#include "Widget_Label.h"

#include "zorvangui_app.h"

#include "ZorvanResources.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZORVAN::SceneItemCache;
using ZORVAN::Widget_SceneListCell;

HVariant slctText(const char* text)
{
    return HVariant(text, static_cast<int>(std::strlen(text)) + 1);
}

SceneItemCache slcRow(const char* label, const char* title, std::int32_t state, bool fadeOn, bool selected)
{
    SceneItemCache r;
    r.numberLabel = slctText(label);
    r.title = slctText(title);
    r.fadeTimeText = slctText("2.5s");
    r.fadeTimeMs = 2500;
    r.fadeOn = fadeOn;
    r.dateText = slctText("12/31/2024\n23:59:58");
    r.state = state;
    r.isSelected = selected;
    return r;
}

// The signals of a cell in the order they came.
struct SlcRecorder {
    explicit SlcRecorder(Widget_SceneListCell* cell)
    {
        QObject::connect(cell, &Widget_SceneListCell::pressed,
                         [this](UIWidgets::PAWidget*, UIWidgets::hsize32_t i) { add("pressed", i); });
        QObject::connect(cell, &Widget_SceneListCell::toggledLock,
                         [this](UIWidgets::PAButton&, UIWidgets::hsize32_t i) { add("toggledLock", i); });
        QObject::connect(cell, &Widget_SceneListCell::released,
                         [this](UIWidgets::PAWidget*, UIWidgets::hsize32_t i) { add("released", i); });
    }
    void add(const char* what, UIWidgets::hsize32_t index)
    {
        seen.push_back(what);
        indices.push_back(index);
    }
    std::vector<std::string> seen;
    std::vector<UIWidgets::hsize32_t> indices;
};

// Sends a mouse event to the cell; answers whether the cell accepted it.
bool slcSend(Widget_SceneListCell* cell, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, cell->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    e.setAccepted(true);
    (void)QCoreApplication::sendEvent(cell, &e);
    return e.isAccepted();
}

class SceneListCell : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        // The lock, fade and pointer pictures come from the resource tree.
        ASSERT_EQ(ZORVAN::registerResources(), 0u);
        (void)qRegisterMetaType<UIWidgets::hsize32_t>("UIWidgets::hsize32_t");
    }
    QImage render(const char* child, const SceneItemCache& row)
    {
        rowStore = row;
        Widget_SceneListCell cell(nullptr, 4, &rowStore);
        auto* w = cell.findChild<QWidget*>(QLatin1String(child));
        EXPECT_NE(w, nullptr) << child;
        return w != nullptr ? w->grab().toImage() : QImage();
    }
    SceneItemCache rowStore;
};

TEST_F(SceneListCell, TouchesReportPressLockAndReleaseInOrder)
{
    const QPoint title(200, 20);
    const QPoint lock(440, 20);
    struct Row {
        const char* what;
        QPoint press;
        std::vector<QPoint> moves;
        QPoint release;
        std::vector<std::string> seen;
    };
    const Row rows[] = {
        {"a quick tap on the title", title, {}, title, {"pressed", "released"}},
        {"a quick tap on the lock column", lock, {}, lock, {"pressed", "toggledLock", "released"}},
        {"from the lock column to the title", lock, {}, title, {"pressed", "released"}},
        {"from the title to the lock column", title, {}, lock, {"pressed", "toggledLock", "released"}},
        {"a move of (3, 7) keeps the press", title, {title + QPoint(3, 7)}, title, {"pressed", "released"}},
        {"a move of 10 back and forth", title, {title + QPoint(10, 0), title - QPoint(0, 10)}, title,
         {"pressed", "released"}},
        {"a move of (0, 11) gives the press to the list", title, {title + QPoint(0, 11)}, title, {}},
        {"a move of (-6, 5) too", title, {title + QPoint(-6, 5), title}, title, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SceneItemCache row = slcRow("A07", "Verse", 1, false, false);
        Widget_SceneListCell cell(nullptr, 7, &row);
        SlcRecorder rec(&cell);
        // The press goes on to the list as well.
        EXPECT_FALSE(slcSend(&cell, QEvent::MouseButtonPress, r.press));
        EXPECT_EQ(cell.pressState(), Widget_SceneListCell::kPending);
        for (const QPoint& m : r.moves) {
            (void)slcSend(&cell, QEvent::MouseMove, m);
        }
        (void)slcSend(&cell, QEvent::MouseButtonRelease, r.release);
        EXPECT_EQ(rec.seen, r.seen);
        for (UIWidgets::hsize32_t i : rec.indices) {
            EXPECT_EQ(i, 7u);
        }
        EXPECT_EQ(cell.pressState(), Widget_SceneListCell::kIdle);
    }
}

TEST_F(SceneListCell, AHeldPressIsReportedByItsTimerAndTheLockFollowsWhereItEnds)
{
    SceneItemCache row = slcRow("A07", "Verse", 1, false, false);
    Widget_SceneListCell cell(nullptr, 7, &row);
    SlcRecorder rec(&cell);
    QSignalSpy pressed(&cell, &Widget_SceneListCell::pressed);
    (void)slcSend(&cell, QEvent::MouseButtonPress, QPoint(200, 20));
    ASSERT_TRUE(pressed.wait(20000));
    EXPECT_EQ(cell.pressState(), Widget_SceneListCell::kReported);
    // Once reported, moving does not take the press back.
    (void)slcSend(&cell, QEvent::MouseMove, QPoint(440, 25));
    (void)slcSend(&cell, QEvent::MouseButtonRelease, QPoint(440, 25));
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"pressed", "toggledLock", "released"}));

    // A cell without a row still reports its touches.
    Widget_SceneListCell bare(nullptr, 3, nullptr);
    SlcRecorder bareRec(&bare);
    (void)slcSend(&bare, QEvent::MouseButtonPress, QPoint(10, 10));
    (void)slcSend(&bare, QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_EQ(bareRec.seen, (std::vector<std::string>{"pressed", "released"}));
    // A release without a press reports nothing.
    (void)slcSend(&bare, QEvent::MouseButtonRelease, QPoint(440, 10));
    EXPECT_EQ(bareRec.seen.size(), 2u);
}

TEST_F(SceneListCell, WhatARowsStateFadeAndSelectionDraw)
{
    struct Row {
        const char* what;
        const char* child;
        SceneItemCache a;
        SceneItemCache b;
        bool same;
    };
    const Row rows[] = {
        {"a protected scene draws the lock, a stored one none", "Lock", slcRow("A01", "t", 2, false, false),
         slcRow("A01", "t", 1, false, false), false},
        {"a stored scene draws no more lock than an empty number", "Lock", slcRow("A01", "t", 1, false, true),
         slcRow("A01", "", 0, false, false), true},
        {"fade text turns white on a selected row with fading on", "LabelFadeTime",
         slcRow("A01", "t", 1, true, true), slcRow("A01", "t", 1, false, true), false},
        {"fade text stays grey on an unselected row with fading on", "LabelFadeTime",
         slcRow("A01", "t", 1, true, false), slcRow("A01", "t", 1, false, false), true},
        {"the fade mark shows for fading on", "BaseFadeOn", slcRow("A01", "t", 1, true, false),
         slcRow("A01", "t", 1, false, false), false},
        {"the number is drawn larger and white when selected", "No.", slcRow("A01", "t", 1, false, true),
         slcRow("A01", "t", 1, false, false), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QImage a = render(r.child, r.a);
        const QImage b = render(r.child, r.b);
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(a == b, r.same);
    }
    // The current scene's pointer.
    SceneItemCache current = slcRow("A01", "t", 1, false, false);
    current.isCurrent = true;
    EXPECT_NE(render("LastScene", current), render("LastScene", slcRow("A01", "t", 1, false, false)));
}

// The date column ends on the list's visible edge (the cell's column 471
// to 576 of the 576 pixels that show): its date and time stand whole with
// room before that edge, a four-digit year and a 12-hour time, selected
// (bold) or not, alike.
TEST_F(SceneListCell, TheDateAndTimeStandClearOfTheListsEdge)
{
    const struct {
        const char* what;
        const char* date;
        bool selected;
    } rows[] = {
        {"24-hour time", "12/31/2024\n23:59:58", false},
        {"24-hour time, selected", "12/31/2024\n23:59:58", true},
        {"12-hour time", "12/15/2026\n12:05:09 AM", false},
        {"12-hour time, selected", "12/15/2026\n12:05:09 PM", true},
        {"a wide date over a short time", "12/16/2026\n0:51:21", false},
        {"a wide date over a short time, selected", "12/16/2026\n0:51:21", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        SceneItemCache row = slcRow("A01", "t", 1, false, r.selected);
        row.dateText = slctText(r.date);
        const QImage drawn = render("Timestamp", row);
        row.dateText = slctText("");
        const QImage blank = render("Timestamp", row);
        ASSERT_FALSE(drawn.isNull());
        ASSERT_EQ(drawn.size(), blank.size());
        // The letters: where the column differs from the same row without a
        // date.
        int right = -1;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (drawn.pixel(x, y) != blank.pixel(x, y)) {
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_GE(right, 0) << "nothing drawn";
        EXPECT_LE(right, drawn.width() - 1 - Widget_SceneListCell::kTimestampMargin) << right;
    }
}

TEST_F(SceneListCell, TheTitleScrollsWhileItsRowIsSelected)
{
    const char* longTitle = "A scene title far too wide for its column";
    SceneItemCache wide = slcRow("A02", longTitle, 1, false, false);
    SceneItemCache narrow = slcRow("A03", "Short", 1, false, false);
    Widget_SceneListCell cell(nullptr, 2, &wide);
    ZORVAN::Widget_Label* title = cell.titleLabel();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QString::fromUtf8(longTitle));
    EXPECT_EQ(title->fontId(), 12);
    EXPECT_EQ(title->textColor(), QColor(QStringLiteral("#808080")));
    EXPECT_FALSE(title->isScrolling());

    ASSERT_EQ(cell.setSelected(true), 0u);
    EXPECT_TRUE(wide.isSelected);
    EXPECT_TRUE(cell.isSelected());
    EXPECT_TRUE(title->isScrolling());
    EXPECT_EQ(title->fontId(), 13);
    EXPECT_EQ(title->textColor(), QColor(QStringLiteral("#FFFFFF")));
    ASSERT_EQ(cell.setScrollProgress(0.5), 0u);
    EXPECT_NEAR(cell.scrollProgress(), 0.5, 0.05);

    ASSERT_EQ(cell.setSelected(false), 0u);
    EXPECT_FALSE(wide.isSelected);
    EXPECT_FALSE(title->isScrolling());
    EXPECT_EQ(cell.scrollProgress(), 0.0);
    EXPECT_EQ(title->fontId(), 12);

    // The list marks its row before the live cell: the title follows all
    // the same.
    wide.isSelected = true;
    ASSERT_EQ(cell.setSelected(true), 0u);
    EXPECT_TRUE(title->isScrolling());

    // Recycled onto an unselected row and back onto a selected one.
    ASSERT_EQ(cell.setRowItem(3, &narrow), 0u);
    EXPECT_EQ(cell.row(), 3);
    EXPECT_EQ(title->text(), QStringLiteral("Short"));
    EXPECT_FALSE(title->isScrolling());
    EXPECT_FALSE(cell.isSelected());
    ASSERT_EQ(cell.setRowItem(2, &wide), 0u);
    EXPECT_TRUE(title->isScrolling());
    EXPECT_EQ(title->fontId(), 13);
    // A short title never scrolls.
    narrow.isSelected = true;
    ASSERT_EQ(cell.setRowItem(3, &narrow), 0u);
    EXPECT_FALSE(title->isScrolling());

    // Without a row: the cell's own flag, an empty title.
    ASSERT_EQ(cell.setRowItem(9, nullptr), 0u);
    EXPECT_TRUE(title->text().isEmpty());
    ASSERT_EQ(cell.setSelected(true), 0u);
    EXPECT_TRUE(cell.isSelected());
    EXPECT_FALSE(cell.grab().isNull());
}

// A number whose file cannot be read says so in the manager's red, selected
// or not as the manager's rows do (white on the selection), and a recycled
// cell takes the look of its new row.
TEST_F(SceneListCell, ADamagedNumbersTitleIsRedAsInTheManager)
{
    SceneItemCache damaged = slcRow("A05", "DAMAGED FILE", SceneItemCache::kDamaged, false, false);
    SceneItemCache stored = slcRow("A06", "Encore", SceneItemCache::kStored, false, false);
    Widget_SceneListCell cell(nullptr, 5, &damaged);
    ZORVAN::Widget_Label* title = cell.titleLabel();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textColor(), QColor(QStringLiteral("#C00000")));
    ASSERT_EQ(cell.setSelected(true), 0u);
    EXPECT_EQ(title->textColor(), QColor(QStringLiteral("#FFFFFF")));
    ASSERT_EQ(cell.setSelected(false), 0u);
    EXPECT_EQ(title->textColor(), QColor(QStringLiteral("#C00000")));
    ASSERT_EQ(cell.setRowItem(6, &stored), 0u);
    EXPECT_EQ(title->textColor(), QColor(QStringLiteral("#808080")));
    ASSERT_EQ(cell.setRowItem(5, &damaged), 0u);
    EXPECT_EQ(title->textColor(), QColor(QStringLiteral("#C00000")));
}

}  // namespace

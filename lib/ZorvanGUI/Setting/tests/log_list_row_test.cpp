// One row of the operation-log list: touches answered with pressed and
// released after the 300 ms hold or at the release, a touch that moves
// away left to the list, the colour of each level and kind, a message cut
// to its column, a failure's row fitted to it name first, and a row without
// record.

#include "Setting/Widget_LogListCell.h"

#include "zorvangui_app.h"

#include "gui_Painting.h"
#include "hlib_debug.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

namespace {

using ZORVAN::LogItemCache;
using ZORVAN::Widget_LogListCell;

class LogListRow : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        row.level = 2;
        row.kind = 0;
        row.message = "Scene A01 recalled";
        row.year = 2031;
        row.month = 11;
        row.day = 9;
        cell = new Widget_LogListCell(&window, 7, &row);
        window.resize(Widget_LogListCell::kWidth, 3 * Widget_LogListCell::kHeight);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void move(const QPoint& to)
    {
        QMouseEvent ev(QEvent::MouseMove, QPointF(to), cell->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
        (void)QCoreApplication::sendEvent(cell, &ev);
    }

    // The application first: the window below is made with the fixture.
    bool appReady = &ZgTest::consoleApp() != nullptr;
    LogItemCache row;
    QWidget window;
    Widget_LogListCell* cell = nullptr;
};

TEST_F(LogListRow, AShortTouchPressesAndReleasesAtTheRelease)
{
    QSignalSpy pressed(cell, &Widget_LogListCell::pressed);
    QSignalSpy released(cell, &Widget_LogListCell::released);
    std::vector<std::pair<UIWidgets::PAWidget*, std::uint32_t>> rows;
    (void)QObject::connect(cell, &Widget_LogListCell::pressed,
                           [&rows](UIWidgets::PAWidget* w, UIWidgets::hsize32_t index) { rows.emplace_back(w, index); });
    (void)QObject::connect(cell, &Widget_LogListCell::released,
                           [&rows](UIWidgets::PAWidget* w, UIWidgets::hsize32_t index) { rows.emplace_back(w, index); });
    QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    EXPECT_EQ(cell->pressState(), Widget_LogListCell::kWaiting);
    EXPECT_EQ(pressed.count(), 0);
    move(QPoint(305, 14));  // 9 pixels: still the same touch
    QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, QPoint(305, 14));
    ASSERT_EQ(pressed.count(), 1);
    ASSERT_EQ(released.count(), 1);
    const std::vector<std::pair<UIWidgets::PAWidget*, std::uint32_t>> expected{{cell, 7u}, {cell, 7u}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(cell->pressState(), Widget_LogListCell::kIdle);
}

TEST_F(LogListRow, AHeldTouchPressesAfterTheHold)
{
    QSignalSpy pressed(cell, &Widget_LogListCell::pressed);
    QSignalSpy released(cell, &Widget_LogListCell::released);
    QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    ASSERT_TRUE(pressed.wait(10000));
    EXPECT_EQ(released.count(), 0);
    EXPECT_EQ(cell->pressState(), Widget_LogListCell::kPressed);
    QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
}

TEST_F(LogListRow, ATouchThatMovesAwayIsLeftToTheList)
{
    QSignalSpy pressed(cell, &Widget_LogListCell::pressed);
    QSignalSpy released(cell, &Widget_LogListCell::released);
    QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    move(QPoint(300, 22));  // 12 pixels
    EXPECT_EQ(cell->pressState(), Widget_LogListCell::kMovedAway);
    QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, QPoint(300, 22));
    // Neither now nor after the hold would have ended.
    QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    ASSERT_TRUE(pressed.wait(10000));
    EXPECT_EQ(pressed.count(), 1) << "only the second touch";
    EXPECT_EQ(released.count(), 0);
    QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
}

TEST_F(LogListRow, ColoursByLevelAndKind)
{
    const struct {
        std::int32_t level;
        std::int32_t kind;
        const char* colour;
    } cases[] = {
        {3, 0, "#FF6060"}, {1, 1, "#404040"}, {5, 1, "#FF6060"}, {0, 0, "#808080"},
        {2, 0, "#FFFF60"}, {2, 1, "#AAAA40"}, {3, 1, "#AA4040"}, {1, 0, "#808080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        LogItemCache r = row;
        r.level = c.level;
        r.kind = c.kind;
        ASSERT_EQ(cell->setRowAndItem(3, &r), 0u);
        EXPECT_EQ(cell->row(), 3);
        EXPECT_EQ(cell->textColour(), QColor(QLatin1String(c.colour)));
    }
}

TEST_F(LogListRow, ALongMessageEndsInTwoDotsAndNoRowShowsNothing)
{
    LogItemCache r = row;
    r.message = std::string(40, 'W') + "\nnext line " + std::string(60, 'M');
    ASSERT_EQ(cell->setRowAndItem(1, &r), 0u);
    const QString shown = cell->shownMessage();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".."))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
    EXPECT_LT(shown.size(), cell->messageText().size());

    ASSERT_EQ(cell->setRowAndItem(2, nullptr), 0u);
    EXPECT_FALSE(cell->hasItem());
    EXPECT_TRUE(cell->shownMessage().isEmpty());
    EXPECT_TRUE(cell->timestampText().isEmpty());
    EXPECT_EQ(cell->textColour(), QColor("#808080"));
    // Another row class is no log row either.
    ZORVAN::ItemCache other;
    ASSERT_EQ(cell->setRowAndItem(2, &other), 0u);
    EXPECT_FALSE(cell->hasItem());
}

// A failure's row in its column, in the console's font: a row that fits is
// shown as it is; one that does not gives up the middles of its names (the
// longest first, each down to two characters on each side), then a name in
// quotes with its quotes, and only then its end, cut with "..": what failed
// and why stay whole while they fit alone. Names of wide characters too.
TEST_F(LogListRow, AFailureRowShortensItsNamesBeforeItsReasonAndCutsItsEndLast)
{
    if (!ZgTest::consoleFontsLoaded()) {
        GTEST_SKIP() << "the console fonts were not built";
    }
    const auto name = [](const std::string& n) { return hlib_rowName(n); };
    const std::string longName = "Soundcheck Rack Festival Main Stage Friday Evening.qzf";
    const std::string wide = "\xe3\x83\x95\xe3\x82\xa7\xe3\x82\xb9\xe3\x83\x86\xe3\x82\xa3\xe3\x83\x90\xe3\x83\xab"
                             "\xe3\x83\xa1\xe3\x82\xa4\xe3\x83\xb3\xe3\x82\xb9\xe3\x83\x86\xe3\x83\xbc\xe3\x82\xb8";
    const struct {
        const char* name;
        std::string message;
        std::string shown;   // the row exactly; empty: checked by its parts
        std::string begins;  // the row begins with
        std::string ends;    // and ends with
    } rows[] = {
        {"a row that fits", "Cannot save \"" + name("Show.qzf") + "\": Permission denied",
         "Cannot save \"Show.qzf\": Permission denied", "", ""},
        {"a long file name", "Cannot load \"" + name(longName) + "\": Permission denied", "", "Cannot load \"Sound",
         ".qzf\": Permission denied"},
        {"a title of wide characters", "Cannot store SCENE #A03 \"" + name(wide + wide) + "\": No space left on device",
         "", "Cannot store SCENE #A03 \"", "\": No space left on device"},
        {"two names, the longer shortened first",
         "Cannot save \"" + name("Show.qzf") + "\": " + name(std::string(70, 'b') + ".bak") + ": Permission denied", "",
         "Cannot save \"Show.qzf\": bbbbbbbbbb", "b.bak: Permission denied"},
        {"a name that cannot keep two characters a side goes with its quotes",
         "Cannot store a library item in \"" + name("InputChannelLibrary") + "\": " +
             std::string("Transport endpoint is not connected, and more words than the row can ever hold"),
         "", "Cannot store a library item in: Transport", ".."},
        {"no marks: the end is cut", std::string(40, 'W') + " and more", "", std::string(20, 'W'), ".."},
    };
    const int width = 528 - 12;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        LogItemCache failure = row;
        failure.level = 3;
        failure.message = "[E] the whole line\n";
        failure.userMessage = r.message;
        ASSERT_EQ(cell->setRowAndItem(1, &failure), 0u);
        const QString shown = cell->shownMessage();
        EXPECT_EQ(shown, ZORVAN::logRowFitted(ZORVAN::logMessageText(r.message), 8, width));
        EXPECT_TRUE(UIWidgets::textFits(shown, 8, width)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1Char(HLIB_ROW_NAME_BEGIN)) || shown.contains(QLatin1Char(HLIB_ROW_NAME_END)));
        EXPECT_EQ(cell->messageText().toStdString(), hlib_userTextShown(r.message));
        if (!r.shown.empty()) {
            EXPECT_EQ(shown.toStdString(), r.shown);
            continue;
        }
        EXPECT_LT(shown.size(), cell->messageText().size());
        EXPECT_TRUE(shown.startsWith(QString::fromStdString(r.begins))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QString::fromStdString(r.ends))) << shown.toStdString();
    }
}

}  // namespace

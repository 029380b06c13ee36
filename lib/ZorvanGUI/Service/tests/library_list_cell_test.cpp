// The library list cell: a tap, a hold and a move that the table takes, the
// lock and rating columns, the drag request of the editor, what the cell
// shows of its row and the title marquee of a selected row.
#include "zorvangui_app.h"

#include "Service/Widget_LibraryListCell.h"
#include "ZorvanIcons.h"
#include "ZorvanResources.h"

#include "LibraryItemCacheList.h"
#include "Widget_Label.h"
#include "ZorvanProductInfo.h"

#include "gui_PAButton.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZORVAN::LibraryItemCache;
using ZORVAN::Widget_LibraryListCell;

// The product runs as the editor or as the console while it stands.
class LlcApplicationType {
public:
    // Makes a temporary folder current, writes a SystemSetting.ini there and loads it. An early
    // return leaves ok false, so a test has to check ok before it relies on the type.
    explicit LlcApplicationType(bool editor)
    {
        // Read before setCurrent changes it, since the destructor goes back to this path.
        m_previous = QDir::currentPath();
        if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path())) {
            return;
        }
        write(editor ? "[ProductInfo]\nApplicationType=EDITOR\n" : "[ProductInfo]\nApplicationType=\n");
        // The product info is one shared instance, so the loaded type holds for the whole process
        // until the destructor loads again.
        ok = !hlib_failed(ZORVAN::ZorvanProductInfo::getInstance().load());
    }
    // Loads an empty type while the temporary folder is still current and only then goes back to
    // the old folder. The shared product info would otherwise stay the editor for later tests.
    ~LlcApplicationType()
    {
        write("[ProductInfo]\nApplicationType=\n");
        (void)ZORVAN::ZorvanProductInfo::getInstance().load();
        (void)QDir::setCurrent(m_previous);
    }
    // Two copies would both write the settings and restore the folder when they end.
    LlcApplicationType(const LlcApplicationType&) = delete;
    LlcApplicationType& operator=(const LlcApplicationType&) = delete;
    bool ok = false;

private:
    // Truncates first, so the destructor's text replaces the constructor's instead of following
    // it.
    void write(const char* text)
    {
        QFile f(m_dir.filePath(QStringLiteral("SystemSetting.ini")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            (void)f.write(text);
        }
    }
    // Removes its folder when it is destroyed, which comes after the destructor body has left that
    // folder.
    QTemporaryDir m_dir;
    QString m_previous;
};

// The length counts the closing zero: "Kick" is passed as 5. The text must not be null, because
// strlen reads it.
HVariant llcText(const char* t) { return HVariant(t, static_cast<int>(std::strlen(t)) + 1); }

// Each test gets a fresh cell for row 4 that shows the fixture's own item. Mouse events go
// straight to the cell, and watch() turns its signals into short texts that can be compared in
// order.
class LibraryListCell : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        row.title = llcText("Lead Vocal");
        row.dateText = llcText("12/31/2024\n1:05:09 PM");
        // Category 1 is the one the cell shows as "Vocal".
        row.category = 1;
        row.rating = 2;
        row.handle = MMSFUNC::ListItemHandle(0, "A.qzp");
        // The index 4 comes back in each signal, hence the "pressed 4" and "released 4" expected
        // below.
        cell = std::make_unique<Widget_LibraryListCell>(nullptr, 4, &row);
    }
    void send(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
    {
        // sendEvent delivers at once, so signals emitted straight from the handler are in events
        // when this returns. Those that wait for a timer need the event loop to run.
        QMouseEvent ev(type, at, cell->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        (void)QCoreApplication::sendEvent(cell.get(), &ev);
    }
    void press(const QPoint& at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void move(const QPoint& at) { send(QEvent::MouseMove, at, Qt::LeftButton); }
    // No button is left down at a release, so the button set is empty although the event still
    // names the left button.
    void release(const QPoint& at) { send(QEvent::MouseButtonRelease, at, Qt::NoButton); }

    // The cell's signals in the order they came.
    std::vector<std::string> watch()
    {
        // Only the list is cleared, not the connections. A loop that calls watch() again must
        // disconnect the cell first, or one signal would be recorded twice.
        events.clear();
        QObject::connect(cell.get(), &Widget_LibraryListCell::pressed, [this](UIWidgets::PAWidget*, UIWidgets::hsize32_t i) {
            events.push_back("pressed " + std::to_string(i));
        });
        QObject::connect(cell.get(), &Widget_LibraryListCell::released, [this](UIWidgets::PAWidget*, UIWidgets::hsize32_t i) {
            events.push_back("released " + std::to_string(i));
        });
        QObject::connect(cell.get(), &Widget_LibraryListCell::toggledLock, [this](UIWidgets::PAButton&, UIWidgets::hsize32_t i) {
            events.push_back("lock " + std::to_string(i));
        });
        QObject::connect(cell.get(), &Widget_LibraryListCell::toggledRating, [this](UIWidgets::PAButton&, UIWidgets::hsize32_t i) {
            events.push_back("rating " + std::to_string(i));
        });
        QObject::connect(cell.get(), &Widget_LibraryListCell::startDrag, [this](UIWidgets::PAWidget*, UIWidgets::hsize32_t i) {
            events.push_back("drag " + std::to_string(i));
        });
        // This is a copy and still empty here; the tests read the events member, which the lambdas
        // fill.
        return events;
    }

    // Declared before the cell, so it is destroyed after it. The cell works on this very object:
    // selecting the cell sets row.isSelected.
    LibraryItemCache row;
    std::unique_ptr<Widget_LibraryListCell> cell;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// An item without an icon of its own shows its kind's default icon: the
// default of every kind that has one is a name the icon table knows, and the
// cell paints it (only "Blank" is a picture without pixels).
TEST_F(LibraryListCell, TheDefaultIconOfEveryKindIsPainted)
{
    // The icons are read from the resources, so nothing below can be painted unless this succeeds.
    ASSERT_EQ(ZORVAN::registerResources(), 0u);
    QWidget host;
    host.resize(100, 44);
    for (std::int32_t kind = 0; kind < 12; ++kind) {
        const HVariant name = ZORVAN::LibraryItemCacheList::defaultIconName(kind);
        // A variant without text becomes an empty string, which QString and the check below can
        // take.
        const QString icon = QString::fromUtf8(name.toString() != nullptr ? name.toString() : "");
        SCOPED_TRACE(testing::Message() << ZORVAN::LibraryItemCacheList::channelTypeName(kind) << " "
                                        << icon.toStdString());
        if (icon.isEmpty()) {
            continue;  // FX and InFX items have no default icon
        }
        EXPECT_TRUE(ZORVAN::channelIconNames().contains(icon));
        Widget_LibraryListCell::WidgetChID chId(&host, QString(), icon, QString());
        QImage painted(chId.size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent, a pixel with alpha above 0 must have been painted by the
        // render call.
        painted.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, which could otherwise fill the area
        // and count as icon pixels.
        chId.render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
        int lit = 0;
        for (int y = 0; y < 24; ++y) {
            // The area is 36 by 24 pixels, 864 in all, and the width check keeps x inside a
            // narrower image.
            for (int x = 20; x < 56 && x < painted.width(); ++x) {
                lit += qAlpha(painted.pixel(x, y)) > 0 ? 1 : 0;
            }
        }
        if (icon == QLatin1String("Blank")) {
            EXPECT_EQ(lit, 0);
        } else {
            // More than 20 of the 864 pixels must be lit, so a few stray ones do not pass for an
            // icon.
            EXPECT_GT(lit, 20);
        }
    }
}

// A tap shorter than the hold time must still reach the table as a full pair, so the release sends
// the held-back press first.
TEST_F(LibraryListCell, EarlyReleaseGivesPressAndReleaseTogether)
{
    (void)watch();
    press(QPoint(100, 20));
    EXPECT_TRUE(events.empty()) << "the press waits for the hold time";
    // State 1 is a press still waiting, 3 one that was reported after the hold, and 0 no press at
    // all.
    EXPECT_EQ(cell->pressState(), 1);
    release(QPoint(100, 20));
    EXPECT_EQ(events, (Events{"pressed 4", "released 4"}));
    EXPECT_EQ(cell->pressState(), 0);
}

// The distance is the sum of both axes, not the straight line: 6 right and 5 down is 11 and loses
// the press, while 10 right keeps it.
TEST_F(LibraryListCell, SmallMovesKeepThePressAndLargerOnesGiveItToTheTable)
{
    struct Row {
        const char* name;
        QPoint delta;
        Events expected;
    };
    // The sums are 10, 10, 11, 11 and 12, so the limit lies between 10 and 11. The last row shows
    // that moves left and up count by their size.
    const Row rows[] = {
        {"3 right 7 down", {3, 7}, {"pressed 4", "released 4"}},
        {"10 right", {10, 0}, {"pressed 4", "released 4"}},
        {"11 down", {0, 11}, {}},
        {"6 right 5 down", {6, 5}, {}},
        {"8 left 4 up", {-8, -4}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        (void)watch();
        // The start is left of the lock column, so no lock event can mix into the expected lists.
        const QPoint start(120, 20);
        press(start);
        move(start + r.delta);
        release(start + r.delta);
        // An empty list means that a press given to the table reports neither a press nor a
        // release.
        EXPECT_EQ(events, r.expected);
        // Both outcomes must end at 0, since the next row starts on the same cell.
        EXPECT_EQ(cell->pressState(), 0);
        (void)QObject::disconnect(cell.get(), nullptr, nullptr, nullptr);
    }
}

// The column's own signal comes between the press and the release, so a receiver knows about the
// tap before the row is released.
TEST_F(LibraryListCell, ReleaseInsideTheLockOrRatingColumnReportsTheTapFirst)
{
    struct Row {
        int x;
        Events expected;
    };
    // The x values probe the column edges: 253 is still lock and 307 no longer, 403 and 462 are
    // rating and 463 is not.
    const Row rows[] = {{300, {"pressed 4", "lock 4", "released 4"}},
                        {253, {"pressed 4", "lock 4", "released 4"}},
                        {307, {"pressed 4", "released 4"}},
                        {403, {"pressed 4", "rating 4", "released 4"}},
                        {462, {"pressed 4", "rating 4", "released 4"}},
                        {463, {"pressed 4", "released 4"}},
                        {100, {"pressed 4", "released 4"}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x);
        (void)watch();
        press(QPoint(r.x, 20));
        release(QPoint(r.x, 20));
        EXPECT_EQ(events, r.expected);
        (void)QObject::disconnect(cell.get(), nullptr, nullptr, nullptr);
    }
}

TEST_F(LibraryListCell, HeldPressCountsWhileDownAndItsReleaseMayLandInTheRatingColumn)
{
    (void)watch();
    QSignalSpy pressed(cell.get(), &Widget_LibraryListCell::pressed);
    press(QPoint(100, 20));
    // wait() runs the event loop so that the hold timer can fire. It returns at the first signal,
    // and the 20 seconds only bound a failure.
    ASSERT_TRUE(pressed.wait(20000));
    EXPECT_EQ(events, (Events{"pressed 4"}));
    EXPECT_EQ(cell->pressState(), 3);
    // Once pressed, the row keeps the press however far the finger goes.
    move(QPoint(300, 30));
    // The press began at x 100, outside both columns. Where the release lands decides the column,
    // so 460 gives a rating tap.
    release(QPoint(460, 20));
    EXPECT_EQ(events, (Events{"pressed 4", "rating 4", "released 4"}));
}

TEST_F(LibraryListCell, DragRequestsComeOnlyInTheEditorAndOnlyAfterTheStartDragTime)
{
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "console");
        // Lives for one pass of the loop, so the console type is loaded again before the next
        // pass.
        LlcApplicationType type(editor);
        ASSERT_TRUE(type.ok);
        (void)watch();
        QSignalSpy pressed(cell.get(), &Widget_LibraryListCell::pressed);
        QSignalSpy drags(cell.get(), &Widget_LibraryListCell::startDrag);
        press(QPoint(100, 20));
        ASSERT_TRUE(pressed.wait(20000));
        // By the time the press is reported the drag timer runs in the editor, and in the console
        // it was not started.
        EXPECT_EQ(cell->dragTimerRunning(), editor);
        // Before the start-drag time a move asks for nothing.
        move(QPoint(150, 20));
        EXPECT_EQ(drags.count(), 0);
        if (editor) {
            // Each move once the time has passed asks again.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    // The request comes from a move and not from the timer alone, so the condition
                    // sends a move each time it is polled.
                    move(QPoint(160, 20));
                    return drags.count() > 0;
                },
                20000));
            move(QPoint(170, 20));
            // One request came from the polling at least and one more from this move, which shows
            // that a request does not end the drag state.
            EXPECT_GE(drags.count(), 2);
            EXPECT_EQ(events.back(), "drag 4");
        }
        release(QPoint(170, 20));
        // The release stops the timer, so a later press starts its waiting time anew.
        EXPECT_FALSE(cell->dragTimerRunning());
        (void)QObject::disconnect(cell.get(), nullptr, nullptr, nullptr);
    }
}

// Ratings outside 0 to 3, such as 9 and -1, get the picture of rating 0.
TEST_F(LibraryListCell, RatingPictures)
{
    const std::pair<int, const char*> rows[] = {{0, "lib_rate_none"}, {1, "lib_rate_low"}, {2, "lib_rate_mid"},
                                                {3, "lib_rate_high"}, {9, "lib_rate_none"}, {-1, "lib_rate_none"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.first);
        EXPECT_EQ(Widget_LibraryListCell::ratingPicture(r.first),
                  QStringLiteral(":/Service/Library/") + QLatin1String(r.second));
    }
}

TEST_F(LibraryListCell, ShowsTheRowAndARowlessCellShowsNothing)
{
    ASSERT_NE(cell->titleLabel(), nullptr);
    ASSERT_NE(cell->chId(), nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("Lead Vocal"));
    EXPECT_EQ(cell->chId()->categoryText, QStringLiteral("Vocal"));
    EXPECT_EQ(cell->size(), QSize(770, 46));
    EXPECT_EQ(cell->row(), 4);

    LibraryItemCache other;
    other.title = HVariant("Caf\xC3\xA9", 8);
    other.category = 15;
    other.icon = llcText("Guitar");
    // The same cell object takes a new index and a new item, so texts, icon and row number must
    // all change together.
    ASSERT_EQ(cell->setRowItem(7, &other), 0u);
    EXPECT_EQ(cell->titleLabel()->text(), QString::fromUtf8("Caf\xC3\xA9"));
    EXPECT_EQ(cell->chId()->categoryText, QStringLiteral("FXRTN"));
    EXPECT_EQ(cell->chId()->iconName, QStringLiteral("Guitar"));
    EXPECT_EQ(cell->row(), 7);

    // A null item is allowed and succeeds: the title is emptied, the category becomes dashes and
    // the old item is let go.
    ASSERT_EQ(cell->setRowItem(2, nullptr), 0u);
    EXPECT_EQ(cell->titleLabel()->text(), QString());
    EXPECT_EQ(cell->chId()->categoryText, QStringLiteral("----"));
    EXPECT_EQ(cell->libraryItem(), nullptr);
    // Without a row the cell keeps its own selection.
    EXPECT_FALSE(cell->isSelected());
    ASSERT_EQ(cell->setSelected(true), 0u);
    EXPECT_TRUE(cell->isSelected());
}

TEST_F(LibraryListCell, SelectionMarksTheRowAndScrollsALongTitle)
{
    row.title = llcText("A very long library title that never fits");
    // The row is handed over again after its title changed, so that the cell takes up the new
    // text.
    ASSERT_EQ(cell->setRowItem(4, &row), 0u);
    ZORVAN::Widget_Label* title = cell->titleLabel();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(cell->setSelected(true), 0u);
    // The selection is written through to the item as well, so it belongs to the row and not just
    // to the cell.
    EXPECT_TRUE(row.isSelected);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_TRUE(cell->chId()->selected);
    EXPECT_TRUE(title->isScrolling());
    // Font 13 marks the selected title, and deselecting goes back to 12.
    EXPECT_EQ(title->fontId(), 13);
    ASSERT_EQ(cell->setScrollProgress(0.5), 0u);
    EXPECT_NEAR(cell->scrollProgress(), 0.5, 0.01);

    ASSERT_EQ(cell->setSelected(false), 0u);
    EXPECT_FALSE(row.isSelected);
    EXPECT_FALSE(title->isScrolling());
    // Deselecting sets the progress back from about 0.5 to exactly 0, so the title is shown from
    // its start again.
    EXPECT_EQ(cell->scrollProgress(), 0.0);
    EXPECT_EQ(title->fontId(), 12);

    // A short title does not scroll when selected.
    row.title = llcText("Kick");
    ASSERT_EQ(cell->setRowItem(4, &row), 0u);
    ASSERT_EQ(cell->setSelected(true), 0u);
    EXPECT_FALSE(title->isScrolling());
}

// A damaged item's row says so in the manager's red, selected or not as
// the manager's rows do (white on the selection), with no category beside
// it, and a recycled cell takes the look of its new row.
TEST_F(LibraryListCell, ADamagedItemsTitleIsRedAsInTheManager)
{
    LibraryItemCache damaged;
    damaged.title = llcText(LibraryItemCache::kDamagedTitle);
    damaged.damaged = true;
    // This category gives an empty text, unlike the "----" of a cell without a row.
    damaged.category = LibraryItemCache::kCategoryNone;
    damaged.handle = MMSFUNC::ListItemHandle(1, "B.qzp");
    ZORVAN::Widget_Label* title = cell->titleLabel();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(cell->setRowItem(5, &damaged), 0u);
    EXPECT_EQ(title->textColor(), QColor(QStringLiteral("#C00000")));
    EXPECT_TRUE(cell->chId()->categoryText.isEmpty());
    // White wins over red while selected, and the damaged state must survive so that red returns
    // on deselecting.
    ASSERT_EQ(cell->setSelected(true), 0u);
    EXPECT_EQ(title->textColor(), QColor(QStringLiteral("#FFFFFF")));
    ASSERT_EQ(cell->setSelected(false), 0u);
    EXPECT_EQ(title->textColor(), QColor(QStringLiteral("#C00000")));
    // Back to the sound item on the same cell: grey and "Vocal" prove that nothing of the damaged
    // row stays behind.
    ASSERT_EQ(cell->setRowItem(4, &row), 0u);
    EXPECT_EQ(title->textColor(), QColor(QStringLiteral("#808080")));
    EXPECT_EQ(cell->chId()->categoryText, QStringLiteral("Vocal"));
}

TEST_F(LibraryListCell, UnknownIconsColoursAndRatingsPaintWithoutThem)
{
    struct Row {
        const char* icon;
        const char* colour;
        int rating;
    };
    // Each row mixes values the cell may not know, such as rating 9 or -4 and the colour "#zz",
    // with some that it does.
    const Row rows[] = {{"NoSuchIcon", "mauve", 9}, {"", "", -4}, {"DynamicMic", "red", 3}, {"../../x", "#zz", 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.icon);
        row.icon = llcText(r.icon);
        row.color = llcText(r.colour);
        row.rating = r.rating;
        ASSERT_EQ(cell->setRowItem(4, &row), 0u);
        QImage image(cell->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        cell->render(&image);
        // The name is kept as stored even when there is no such icon. Beyond this, the test asks
        // that painting gets through.
        EXPECT_EQ(cell->chId()->iconName, QLatin1String(r.icon));
    }
}

}  // namespace

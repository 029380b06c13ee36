// Where the editor's windows open: a window's place fitted into the
// available area of a screen (the frame included), and the screen whose
// area a window is given.

#include "ZorvanEditorWindowPlacement.h"

#include "editor_test_support.h"

#include <QMargins>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

using ZORVAN::ZorvanEditorWindowPlacement;

// Text for the failure messages, position first and then size, so a wrong fit reads as numbers
// that can be checked against the table.
std::string ewpText(const QRect& r)
{
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + " x " +
           std::to_string(r.height()) + ")";
}

TEST(WindowPlacement, AWindowKeepsItsPlaceWhereItFitsAndMovesOrShrinksTheLeastWhereNot)
{
    const QMargins frame(4, 32, 4, 4);
    const QRect screen(0, 0, 1600, 1000);
    // The frame takes 8 of the width and 36 of the height, which leaves 1016 x 537 for the window
    // itself, starting at x 4 and y 27 + 32 = 59.
    const QRect panel(0, 27, 1024, 573);  // a small screen under a panel
    // wanted and fitted leave the frame out, while area has to hold the frame too. For the foot
    // below the edge, x can be at most 1600 - 945 - 4 = 651 and y at most 1000 - 693 - 4 = 303.
    const struct {
        const char* what;
        QRect wanted;
        QMargins frame;
        // The size a window is not shrunk below even where the area is smaller: 1280 x 725 stays
        // whole on the panel screen and runs over its right and lower edges. QSize() sets no such
        // limit.
        QSize least;
        QRect area;
        QRect fitted;
    } cases[] = {
        {"fits already", QRect(100, 100, 945, 693), frame, QSize(), screen, QRect(100, 100, 945, 693)},
        {"its foot below the screen's edge", QRect(655, 322, 945, 693), frame, QSize(), screen,
         QRect(651, 303, 945, 693)},
        {"its title bar above the screen", QRect(200, 10, 800, 600), frame, QSize(), screen,
         QRect(200, 32, 800, 600)},
        {"right of the screen", QRect(1400, 100, 800, 600), frame, QSize(), screen, QRect(796, 100, 800, 600)},
        {"left of the screen", QRect(-300, 100, 800, 600), frame, QSize(), screen, QRect(4, 100, 800, 600)},
        {"taller than the screen", QRect(100, 50, 945, 693), frame, QSize(512, 400), panel,
         QRect(75, 59, 945, 537)},
        {"wider and taller than the screen", QRect(100, 50, 1200, 693), frame, QSize(512, 400), panel,
         QRect(4, 59, 1016, 537)},
        {"no frame", QRect(100, 50, 945, 693), QMargins(), QSize(), panel, QRect(79, 27, 945, 573)},
        {"its least size larger than the screen", QRect(300, 300, 1280, 725), frame, QSize(1280, 725), panel,
         QRect(4, 59, 1280, 725)},
        {"on a second screen", QRect(1500, 100, 800, 600), frame, QSize(), QRect(1600, 0, 1920, 1080),
         QRect(1604, 100, 800, 600)},
        {"no area known", QRect(100, 100, 300, 200), frame, QSize(), QRect(), QRect(100, 100, 300, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect fitted = ZorvanEditorWindowPlacement::fit(c.wanted, c.frame, c.least, c.area);
        EXPECT_EQ(fitted, c.fitted) << ewpText(fitted) << " instead of " << ewpText(c.fitted);
        // The framed window must lie inside the area, except where there is no area or the least
        // size alone exceeds it. QSize() is -1 x -1, so rows without a least size pass both
        // comparisons and are checked.
        if (c.area.isValid() && c.least.width() <= c.area.width() && c.least.height() <= c.area.height()) {
            EXPECT_TRUE(c.area.contains(fitted.marginsAdded(c.frame))) << ewpText(fitted);
        }
    }
}

TEST(WindowPlacement, AWindowIsGivenTheAreaOfTheScreenThatHoldsIt)
{
    const QRect left(0, 0, 1600, 1000);
    const QRect right(1600, 0, 1280, 1024);
    // The override outlasts the test, so it is emptied at the end. The order of the list matters:
    // a window that touches no area is given the first one.
    ZorvanEditorWindowPlacement::setAreasOverride({left, right});
    // The third row has its centre at (2649, 1049), below the second area's last row 1023, yet its
    // upper 124 rows overlap that area, so the overlap decides.
    const struct {
        const char* what;
        QRect wanted;
        QRect area;
    } cases[] = {
        {"its centre on the first", QRect(1000, 100, 800, 600), left},
        {"its centre on the second", QRect(1300, 100, 800, 600), right},
        {"its centre on none, most of it on the second", QRect(2500, 900, 300, 300), right},
        {"nowhere near a screen", QRect(9000, 9000, 300, 300), left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZorvanEditorWindowPlacement::availableArea(c.wanted), c.area);
    }
    ZorvanEditorWindowPlacement::setAreasOverride({});
}

// A window laid out by a layout is never fitted below the layout's least
// size, whatever minimum size it was given.
TEST(WindowPlacement, AWindowIsPlacedWithinItsAreaNoSmallerThanItsLayoutAllows)
{
    (void)EdTest::app();
    ZorvanEditorWindowPlacement::setAreasOverride({QRect(0, 0, 640, 480)});
    // Never shown, so it has no frame and its geometry can fill the area exactly: 900 x 700
    // shrinks to 640 x 480 at the corner.
    QWidget window;
    window.setMinimumSize(100, 100);
    ZorvanEditorWindowPlacement::place(&window, QRect(500, 400, 900, 700));
    EXPECT_EQ(window.geometry(), QRect(0, 0, 640, 480));
    // The least width 700 wins over the area's 640, while the height, whose least is 300, still
    // shrinks to 480.
    ZorvanEditorWindowPlacement::place(&window, QRect(500, 400, 900, 700), QSize(700, 300));
    EXPECT_EQ(window.geometry(), QRect(0, 0, 700, 480));
    ZorvanEditorWindowPlacement::place(&window, QRect(30, 40, 200, 150));
    EXPECT_EQ(window.geometry(), QRect(30, 40, 200, 150));
    ZorvanEditorWindowPlacement::setAreasOverride({});
}

}  // namespace

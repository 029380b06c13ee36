#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QVector>

class QWidget;

namespace ZORVAN {

// Where the editor's top-level windows open: the main window, the library
// and scene manager, the input list and the modal dialogs all lie, frame
// included, within the available area of one screen (the desktop less its
// panels). A window keeps the place it asks for (a saved one, one next to
// its opener) where that place fits; otherwise it moves the least that
// brings it inside, and shrinks to the area where it is larger (never below
// its minimum size: such a window then starts at the area's top-left
// corner). Qt main thread only.
class ZorvanEditorWindowPlacement {
public:
    // wanted (a window's geometry, its frame not included) fitted into area
    // with frame the margins of its frame around it; minimum is the least
    // size the window takes.
    static QRect fit(const QRect& wanted, const QMargins& frame, const QSize& minimum, const QRect& area);

    // The available area of the screen that holds wanted's centre, or else
    // the most of it, or else the primary screen's (a null rectangle
    // without screens).
    static QRect availableArea(const QRect& wanted);

    // The margins of window's frame: the window system's once the window has
    // been shown with one; before that what a window manager's frame may
    // take (none on the offscreen and minimal platforms, which have no
    // window manager).
    static QMargins frameMargins(const QWidget* window);

    // Gives window the geometry wanted, fitted into the available area of
    // the screen it falls on; least (when valid) is the least size the
    // window's contents take, if more than its minimum size.
    static void place(QWidget* window, const QRect& wanted, const QSize& least = QSize());
    // Fits window's present geometry (maximised and full-screen windows are
    // left alone).
    static void keepOnScreen(QWidget* window, const QSize& least = QSize());
    // wanted centred over over's frame (or over the screen when over is
    // null), then fitted.
    static void centreOver(QWidget* window, const QWidget* over, const QSize& wanted);
    // A window whose minimum size the available area of its screen cannot
    // hold (frame included) gets the area's room as its minimum instead.
    static void yieldLeastSize(QWidget* window);

    // Test seam: these areas stand for the screens' available areas (the
    // first the primary); empty gives the screens back.
    static void setAreasOverride(const QVector<QRect>& areas);
};

}  // namespace ZORVAN

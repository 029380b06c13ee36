#pragma once

// What the developer test screens, the check screens and the maintenance
// pages share: the application's "GUISystem" object, closing a layer
// through it, and the dots the touch screens leave where a finger moved.
// Qt main thread only.

#include "hlib_result.h"

#include <QColor>
#include <QPoint>
#include <QString>

#include <cstdint>

class QPixmap;
class QTouchEvent;
class QWidget;

namespace UIWidgets {
class IGUISystem;
class PAWidget;
}  // namespace UIWidgets

namespace ZORVAN {

// The object named "GUISystem" among the application's descendants, when it
// is a GUI system; null otherwise.
UIWidgets::IGUISystem* diagGuiSystem();

// Closes the layer (every view on it, posted); 0x80000000 without a GUI
// system.
HResult diagCloseLayer(UIWidgets::IGUISystem* gui, const char* layer);

// The dot colour of a touch point id: 1 green, 2 magenta, 3 black, 4 cyan,
// 5 red, 6 yellow, any other blue.
QColor diagTouchColour(int id);

// The box in which the touch screens show the last position drawn.
QRect diagTouchBox();

// Draws a dot of radius 5 on the pixmap for every touch point of the event
// that is not stationary, repaints its square on the target, and writes the
// point's position "(x,y)" in the box. The position of the last point drawn
// goes to lastText (untouched when nothing is drawn). Returns how many
// points were drawn.
int diagDrawTouchPoints(QPixmap& pixmap, const QTouchEvent& event, bool antialias, QWidget* target,
                        QString& lastText);

// Reads a parameter of the widget's model by address: its value, default
// or minimum as an integer. 0x80000000 for an empty address, a widget
// without a model or an address that does not resolve (out untouched).
enum class DiagReadKind { kValue, kDefault, kMinimum };
HResult diagReadParameter(UIWidgets::PAWidget* widget, DiagReadKind kind, std::int32_t* out, const QString& address);
// Writes the value as an unsigned 32-bit variant; 0x80000000 as above, else
// 0 whatever the write itself reports.
HResult diagWriteParameter(UIWidgets::PAWidget* widget, std::uint32_t value, const QString& address);

}  // namespace ZORVAN

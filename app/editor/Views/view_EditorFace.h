#pragma once

#include "ZorvanWidgetDescriptor.h"

#include "gui_Painting.h"
#include "hlib_result.h"

#include <QRect>
#include <QString>

#include <cstdint>

class QObject;
class QPainter;
class QWidget;

namespace UIWidgets {
class View;
}

// What the editor's own panels share besides their bases: the static face
// record that their tables and delegated painting use, and the steps with
// which every editor view builds itself (its layer's rectangle, its widget
// table, the editor GUI system found by name).
namespace ZORVAN {

class ZorvanClientGUI;

// One face of a key or plate: font id of the resource cache, text colour
// ("#dfdfdf" or a Qt colour name), icon and pressed icon (resource paths or
// null), background type (0 none, 1 colour, 2 picture, 3 nine-patch), the
// background and the pressed background. Static records: the strings are
// kept, not copied.
struct EditorFaceProperty {
    std::int32_t fontId;
    const char* textColor;
    const char* icon;
    const char* iconHandled;
    std::int32_t backgroundType;
    const char* background;
    const char* backgroundHandled;
};

// The painting style of a face record.
UIWidgets::FaceStyle editorFaceStyle(const EditorFaceProperty& face);
// Paints the face (background, icon, text) over rect; handled picks the
// pressed pictures.
HResult drawEditorFace(QPainter& painter, const QRect& rect, int textFlags, const QString& text,
                       const EditorFaceProperty& face, bool handled);

namespace EditorViewSupport {

// The rectangle of the layer named by the view's information; an empty
// rectangle when the view has no information or the layer is unknown.
QRect layerRect(const UIWidgets::View& view);
// Builds the table into parent with a console widget factory made for the
// call. 0, or the factory's failure.
HResult buildTable(QWidget* parent, const ZorvanWidgetDescriptor* table);
// The object named "GUISystem" among the application's children when it is
// the editor's GUI system; null otherwise.
ZorvanClientGUI* clientGUI();
// The same object when it is any console GUI system.
QObject* guiSystemObject();

}  // namespace EditorViewSupport

}  // namespace ZORVAN

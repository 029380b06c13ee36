/*
 * Helpers shared by the editor's views: one group turns a face description into a style and draws
 * it, the other finds a view's layer rectangle, builds widgets from a table and locates the GUI
 * object. They keep no state, so each call looks things up anew.
 */
#include "Views/view_EditorFace.h"

#include "ZorvanClientGUI.h"
#include "ZorvanWidgetFactory.h"

#include "gui_View.h"

#include <QCoreApplication>
#include <QPainter>

namespace ZORVAN {

UIWidgets::FaceStyle editorFaceStyle(const EditorFaceProperty& face)
{
    UIWidgets::FaceStyle style;
    style.fontId = face.fontId;
    // Without a colour name the style keeps its own default text colour.
    if (face.textColor != nullptr) {
        style.textColor = QColor(QLatin1String(face.textColor));
    }
    style.icon = face.icon;
    style.iconHandled = face.iconHandled;
    style.backgroundType = face.backgroundType;
    style.background = face.background;
    style.backgroundHandled = face.backgroundHandled;
    return style;
}

HResult drawEditorFace(QPainter& painter, const QRect& rect, int textFlags, const QString& text,
                       const EditorFaceProperty& face, bool handled)
{
    return UIWidgets::drawFace(painter, rect, textFlags, text, editorFaceStyle(face), handled);
}

namespace EditorViewSupport {

QRect layerRect(const UIWidgets::View& view)
{
    UIWidgets::ViewInfo* info = view.viewInfo();
    UIWidgets::IGUISystem* gui = view.guiSystem();
    if (info == nullptr || gui == nullptr) {
        // An empty rectangle means the layer isn't known; the view constructors test for it and
        // then leave their geometry alone.
        return QRect();
    }
    UIWidgets::ViewLayer* layer = gui->layer(info->layerName());
    if (layer == nullptr || layer->isNull()) {
        return QRect();
    }
    return layer->rect();
}

HResult buildTable(QWidget* parent, const ZorvanWidgetDescriptor* table)
{
    ZorvanWidgetFactory factory;
    return factory.create(parent, table);
}

QObject* guiSystemObject()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr ? app->findChild<QObject*>(QStringLiteral("GUISystem")) : nullptr;
}

// qobject_cast passes null through, so a single null check by the caller covers a missing
// application, a missing object and one of another type.
ZorvanClientGUI* clientGUI() { return qobject_cast<ZorvanClientGUI*>(guiSystemObject()); }

}  // namespace EditorViewSupport

}  // namespace ZORVAN

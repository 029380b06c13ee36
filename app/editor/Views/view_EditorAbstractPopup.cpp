/*
 * Gives a pop-up its modal behaviour. A successful open turns the client GUI's input off and a
 * successful close turns it on again, while painting darkens the view's area and presses on it end
 * here.
 */
#include "Views/view_EditorAbstractPopup.h"

#include "Views/view_EditorFace.h"
#include "ZorvanClientGUI.h"

#include <QMouseEvent>
#include <QPainter>

namespace ZORVAN {

View_EditorAbstractPopup::View_EditorAbstractPopup(UIWidgets::ViewInfo* info, QWidget* parent)
    : UIWidgets::View(info, parent)
{
    const QRect r = EditorViewSupport::layerRect(*this);
    if (!r.isEmpty()) {
        setGeometry(r);
    }
    (void)setOpaque(false);
}

View_EditorAbstractPopup::~View_EditorAbstractPopup() = default;

HResult View_EditorAbstractPopup::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = UIWidgets::View::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    // Reached only after the base has opened, so a failed open leaves the input state alone.
    if (ZorvanClientGUI* gui = EditorViewSupport::clientGUI()) {
        (void)gui->setInputEnabled(false, false);
    }
    return r;
}

HResult View_EditorAbstractPopup::onRefresh() { return UIWidgets::View::onRefresh(); }

HResult View_EditorAbstractPopup::onClose()
{
    const HResult r = UIWidgets::View::onClose();
    if (hlib_failed(r)) {
        return r;
    }
    // Looked up afresh instead of kept from onOpen, so no pointer to the GUI has to outlive the
    // time between the two.
    if (ZorvanClientGUI* gui = EditorViewSupport::clientGUI()) {
        (void)gui->setInputEnabled(true, false);
    }
    return r;
}

void View_EditorAbstractPopup::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_dim) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 192));
}

void View_EditorAbstractPopup::mousePressEvent(QMouseEvent* event)
{
    // The dimmed area swallows presses.
    event->accept();
}

// Nothing to lay out here: paintEvent reads rect() each time, so the dimming follows a new size.
void View_EditorAbstractPopup::resizeEvent(QResizeEvent* /*event*/) {}

}  // namespace ZORVAN

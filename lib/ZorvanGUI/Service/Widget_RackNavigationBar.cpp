/*
 * Keeps a scroll area of module thumbnails and, when one is pressed, moves the blinking to it and
 * reports it to the owner.
 */
#include "Service/Widget_RackNavigationBar.h"

#include "Widget_AbstractModuleThumb.h"

#include "gui_PAScrollArea.h"

#include <QPainter>

namespace ZORVAN {

Widget_RackNavigationBar::Widget_RackNavigationBar(QWidget* parent) : UIWidgets::PAWidget(parent)
{
    setObjectName(QStringLiteral("Widget_RackNavigationBar"));
    m_thumbArea = new UIWidgets::PAScrollArea(this);
    m_thumbArea->setObjectName(QStringLiteral("ThumbArea"));
    (void)m_thumbArea->setContent(new QWidget(m_thumbArea));
}

Widget_RackNavigationBar::~Widget_RackNavigationBar() = default;

void Widget_RackNavigationBar::setOffsetValue(int32_t value)
{
    if (m_thumbArea != nullptr) {
        m_thumbArea->setOffsetValue(value);
    }
}

void Widget_RackNavigationBar::paintBase(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                         bool& /*returnConsumed*/)
{
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), QColor(QStringLiteral("#317E98")));
}

void Widget_RackNavigationBar::pressedThumb(UIWidgets::PAButton* pButton)
{
    // A button that is not a module thumbnail is dropped here: the blinking stays as it was and no
    // signal goes out.
    auto* pressed = qobject_cast<Widget_AbstractModuleThumb*>(pButton);
    QWidget* content = m_thumbArea != nullptr ? m_thumbArea->content() : nullptr;
    if (pressed == nullptr || content == nullptr) {
        return;
    }
    // The search is recursive, so thumbnails nested deeper in the content are reached too. Each
    // one is set, on or off, before the signal, so a listener finds just the pressed one told to
    // blink.
    for (Widget_AbstractModuleThumb* thumb : content->findChildren<Widget_AbstractModuleThumb*>()) {
        (void)thumb->setBlink(thumb == pressed);
    }
    Q_EMIT selectedThumb(pressed);
}

}  // namespace ZORVAN

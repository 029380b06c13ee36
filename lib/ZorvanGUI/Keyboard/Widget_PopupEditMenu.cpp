/*
 * Builds and runs the floating edit panel that acts on one line edit. openFor turns a release
 * point inside a text box into view coordinates, replaces the pop-up opened before and shows the
 * new one over the whole view. The constructor has the factory build the widgets from static
 * tables, then places the panel and picks the button that carries the nozzle. From there the
 * buttons drive it: their mouse events set the handled flag on the base, menuPaintEvent picks the
 * pictures from it, and a release runs the clipboard action and hides the pop-up.
 */
#include "Widget_PopupEditMenu.h"

#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PALineEdit.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPainter>

namespace ZORVAN {

namespace {

// Tells the labels apart by their first two letters: CO is COPY, another C is CUT, the rest is
// PASTE. The records are static because the descriptors store their addresses.
const UIWidgets::ButtonStateProperty& zpemButtonRecord(const char* text)
{
    static const UIWidgets::ButtonStateProperty copy = {
        2, false, "COPY", 132, 1, {{HVariant(static_cast<std::int32_t>(0)), 10, "white", nullptr, nullptr, 0, nullptr, nullptr}, {}}, 0};
    static const UIWidgets::ButtonStateProperty cut = {
        2, false, "CUT", 132, 1, {{HVariant(static_cast<std::int32_t>(0)), 10, "white", nullptr, nullptr, 0, nullptr, nullptr}, {}}, 0};
    static const UIWidgets::ButtonStateProperty paste = {
        2, false, "PASTE", 132, 1, {{HVariant(static_cast<std::int32_t>(0)), 10, "white", nullptr, nullptr, 0, nullptr, nullptr}, {}}, 0};
    if (text[0] == 'C' && text[1] == 'O') {
        return copy;
    }
    return text[0] == 'C' ? cut : paste;
}

const ZorvanWidgetDescriptor* zpemTable()
{
    static const UIWidgets::FaceProperty panel = {HVariant(static_cast<std::int32_t>(0)), 0, nullptr};
    // Starting at 80 with width 70, the middle button is centred on the 228 wide panel. The
    // numbers 1 to 3 are the tags that button(), releaseButton and the paint code go by.
    static const ZorvanWidgetDescriptor buttons[] = {
        {kZwButton, "COPY", 1, 10, 0, 70, 62, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
         &zpemButtonRecord("COPY"), nullptr},
        {kZwButton, "CUT", 2, 80, 0, 70, 62, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
         &zpemButtonRecord("CUT"), nullptr},
        {kZwButton, "PASTE", 3, 150, 0, 70, 62, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
         &zpemButtonRecord("PASTE"), nullptr},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    static const ZorvanWidgetDescriptor table[] = {
        {kZwBase, "BASE", 0, 0, 0, 228, 62, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr, &panel,
         buttons},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    return table;
}

// Indexed by tag - 1, so the order must follow the button tags.
const char* const kZpemHeldPanels[3] = {":/Common/Keyboard/pop_menu_handled_left",
                                        ":/Common/Keyboard/pop_menu_handled_center",
                                        ":/Common/Keyboard/pop_menu_handled_right"};

}  // namespace

Widget_PopupEditMenu::Widget_PopupEditMenu(UIWidgets::View* view, int x, int y, UIWidgets::PALineEdit* lineEdit,
                                           bool hold)
    : UIWidgets::LocalPopup(view, false), m_lineEdit(lineEdit)
{
    setObjectName(QStringLiteral("Widget_PopupEditMenu"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, zpemTable());
    m_base = findChild<UIWidgets::PABase*>(QStringLiteral("BASE"));
    if (m_base == nullptr) {
        return;
    }
    const int viewWidth = view != nullptr ? view->width() : width();
    // Centres the panel on the touch point, then shifts it at an edge and moves the nozzle to the
    // outer button. In a view 800 wide, x = 300 gives left 186 and button 2; x = 50 gives -64, so
    // left 0 and button 1; x = 750 would end at 863, so left becomes 571 with button 3.
    int left = x - 114;
    m_pointerButton = 2;
    if (left < 0) {
        left = 0;
        m_pointerButton = 1;
    }
    if (left + 227 > viewWidth - 1) {
        left = viewWidth - 1 - 228;
        m_pointerButton = 3;
    }
    m_base->setGeometry(QRect(QPoint(left, y - 54), QPoint(left + 227, y + 7)));
    (void)connect(m_base, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_PopupEditMenu::menuPaintEvent);
    if (QApplication::clipboard() != nullptr) {
        const bool pasteable = !QApplication::clipboard()->text().isEmpty();
        for (int tag = 1; tag <= 3; ++tag) {
            UIWidgets::PAButton* b = button(tag);
            if (b == nullptr) {
                continue;
            }
            b->setEnabled(tag == 3 ? pasteable : !hold);
            (void)connect(b, &UIWidgets::PAButton::released, this, &Widget_PopupEditMenu::releaseButton);
            (void)connect(b, &UIWidgets::PAWidget::delegateMouseEvent, this, &Widget_PopupEditMenu::menuMouseEvent);
        }
    }
}

Widget_PopupEditMenu::~Widget_PopupEditMenu() = default;

UIWidgets::PAButton* Widget_PopupEditMenu::button(int tag) const
{
    if (m_base == nullptr) {
        return nullptr;
    }
    for (UIWidgets::PAButton* b : m_base->findChildren<UIWidgets::PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (static_cast<int>(b->tag()) == tag) {
            return b;
        }
    }
    return nullptr;
}

HResult Widget_PopupEditMenu::openFor(QWidget* box, UIWidgets::PALineEdit* lineEdit, int x, int /*y*/, bool hold,
                                      QPointer<Widget_PopupEditMenu>* kept)
{
    if (box == nullptr || lineEdit == nullptr || kept == nullptr) {
        return 0x80000000u;
    }
    if (qobject_cast<UIWidgets::PAWidget*>(box->parentWidget()) == nullptr) {
        return 0x80000000u;
    }
    auto* view = qobject_cast<UIWidgets::View*>(box->parentWidget());
    if (view == nullptr) {
        return 0;
    }
    // After a drag the release point may lie outside the line edit, so x is clamped to its width:
    // with the box at 200, the edit at 60 inside it and x = -5, px is 260. Vertically the top of
    // the box counts, not the touch point.
    const QPoint inBox = lineEdit->mapTo(box, QPoint(0, 0));
    const int px = box->x() + inBox.x() + qBound(0, x, lineEdit->width());
    const int py = box->y();
    // Deleted at once, not through the event loop, so openFor must not be called from a handler of
    // the old pop-up.
    delete kept->data();
    auto* popup = new Widget_PopupEditMenu(view, px, py, lineEdit, hold);
    *kept = popup;
    UIWidgets::PABase* panel = popup->base();
    if (panel != nullptr) {
        // Matters for a view narrower than the panel: at width 200 the constructor gives left -29.
        // The left edge is corrected last, so it wins and the overflow goes to the right.
        QRect r = panel->geometry();
        if (r.right() > view->width() - 1) {
            r.moveRight(view->width() - 1);
        }
        if (r.left() < 0) {
            r.moveLeft(0);
        }
        panel->setGeometry(r);
    }
    popup->setGeometry(view->rect());
    popup->show();
    popup->raise();
    return 0;
}

void Widget_PopupEditMenu::releaseButton(UIWidgets::PAButton* b)
{
    // The QPointer turns null if the line edit is destroyed while the pop-up is open.
    if (b == nullptr || !b->isEnabled() || m_lineEdit == nullptr) {
        return;
    }
    QLineEdit* edit = m_lineEdit->editor();
    switch (b->tag()) {
    case 1:
        edit->copy();
        break;
    case 2:
        edit->cut();
        break;
    case 3:
        edit->paste();
        break;
    default:
        break;
    }
    hide();
}

void Widget_PopupEditMenu::menuMouseEvent(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& returnConsumed)
{
    // The held look is part of the panel picture, not of the button, so the press is noted on the
    // base and the whole panel is repainted.
    if (m_base != nullptr) {
        if (event.type() == QEvent::MouseButtonPress) {
            m_base->setHandled(true);
        } else if (event.type() == QEvent::MouseButtonRelease) {
            m_base->setHandled(false);
        }
        m_base->update();
    }
    returnConsumed = !widget.isEnabled();
}

void Widget_PopupEditMenu::menuPaintEvent(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    QPainter p(&widget);
    UIWidgets::PAButton* held = nullptr;
    for (int tag = 1; tag <= 3; ++tag) {
        UIWidgets::PAButton* b = button(tag);
        if (b != nullptr && b->isPressed()) {
            held = b;
        }
    }
    QString panel = QStringLiteral(":/Common/Keyboard/pop_menu");
    if (widget.isHandled() && held != nullptr) {
        panel = QLatin1String(kZpemHeldPanels[held->tag() - 1]);
    }
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), panel);
    UIWidgets::PAButton* under = button(m_pointerButton);
    if (under == nullptr) {
        return;
    }
    const QString nozzle = QLatin1String(held == under ? ":/Common/Keyboard/pop_menu_nozzle_handled"
                                                       : ":/Common/Keyboard/pop_menu_nozzle");
    const QSize s = UIWidgets::pixmapSize(nozzle);
    // Centres the nozzle on the chosen button: for button 2, left 80 and right 149 give 114, so a
    // nozzle 20 wide starts at 104.
    const QRect g = under->geometry();
    (void)UIWidgets::drawPixmap(p, QPoint((g.left() + g.right()) / 2 - s.width() / 2, g.bottom() - s.height()), nozzle);
}

}  // namespace ZORVAN

/*
 * Shows a context menu model as a grid of buttons on one base panel that a descriptor table
 * describes. Opening finds the console view named in the arguments and hands its menu to
 * setMenu(), which rebuilds the buttons. Each button carries its entry's index as a tag, and the
 * press and paint slots use that tag to get back to the model. Icons and flags are therefore read
 * from the model at that moment, while the label is the text given to the button when it was
 * built.
 */
#include "View_ContextMenu.h"

#include "ZorvanGUISystem.h"
#include "ZorvanView.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QPainter>

namespace ZORVAN {

namespace {

const UIWidgets::FaceProperty kMenuFace = {HVariant(std::int32_t(0)), 2, ":/Common/ContextMenu/ctxt_bg"};

// The constructor looks the panel up by the name "MenuBase", so both places must change together.
// Without a match m_base stays null and no buttons are built.
const ZorvanWidgetDescriptor kMenuTable[] = {
    {kZwBase, "MenuBase", 0, 678, 3, 122, 396, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kMenuFace, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

}  // namespace

View_ContextMenu::View_ContextMenu(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_ContextMenu"));
    resize(800, 480);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kMenuTable);
    m_base = findChild<UIWidgets::PABase*>(QStringLiteral("MenuBase"));
    if (m_base != nullptr) {
        (void)connect(m_base, &UIWidgets::PAWidget::delegateMouseEvent, this, &View_ContextMenu::mouseBase);
    }
}

View_ContextMenu::~View_ContextMenu() = default;

HResult View_ContextMenu::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = UIWidgets::View::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    // A GUI system of another type yields no owner. The view still opens and returns 0, but its
    // panel stays empty.
    auto* gui = dynamic_cast<ZorvanGUISystem*>(guiSystem());
    ZorvanView* owner = gui != nullptr ? gui->consoleView(args.value(QStringLiteral("_CurrentView")).toString())
                                       : nullptr;
    m_owner = owner;
    setMenu(owner != nullptr ? owner->contextMenu() : nullptr);
    return 0;
}

HResult View_ContextMenu::onRefresh()
{
    // The owner may have gone since the menu opened.
    if (m_owner.isNull() && m_menu != nullptr) {
        // m_menu is a plain pointer that does not notice its owner's end, while the QPointer turns
        // null by itself. This also drops a menu that was passed to setMenu() while no owner is
        // held.
        setMenu(nullptr);
    }
    for (UIWidgets::PAButton* b : m_buttons) {
        b->update();
    }
    return UIWidgets::View::onRefresh();
}

void View_ContextMenu::setMenu(ZorvanContextMenu* menu)
{
    m_menu = menu;
    buildButtons();
}

UIWidgets::PAButton* View_ContextMenu::itemButton(int index) const
{
    // The search goes by tag because gaps have no button, so a position in m_buttons can differ
    // from the entry index. A gap or an unknown index gives null.
    for (UIWidgets::PAButton* b : m_buttons) {
        if (static_cast<int>(b->tag()) == index) {
            return b;
        }
    }
    return nullptr;
}

void View_ContextMenu::buildButtons()
{
    // The old buttons go before the null check, so that setting a null menu empties the panel.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    if (m_menu == nullptr || m_base == nullptr) {
        return;
    }
    // Integer division drops the remainder: a panel of 122 by 396 gives cells of 61 by 79 and
    // leaves one pixel row free at the bottom.
    const int w = m_base->width() / kColumns;
    const int h = m_base->height() / kRows;
    for (int i = 0; i < m_menu->count() && i < kColumns * kRows; ++i) {
        ZorvanContextMenuItem* item = m_menu->item(i);
        if (item == nullptr) {
            // The index still advances over a gap, which keeps the gap's cell empty and later
            // entries in their places.
            continue;
        }
        auto* b = new UIWidgets::PAButton(m_base, 2, item->text, 0);
        b->setObjectName(QStringLiteral("MenuItem%1").arg(i));
        b->setTag(static_cast<std::uint32_t>(i));
        // Cells fill row by row. With cells of 61 by 79, index 5 falls in column 1 of row 2, at
        // (61, 158).
        b->setGeometry((i % kColumns) * w, (i / kColumns) * h, w, h);
        b->setClickable(true);
        b->setEnabled(item->enabled);
        (void)connect(b, &UIWidgets::PAButton::pressed, this, &View_ContextMenu::pressedButton);
        (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ContextMenu::paintButton);
        b->show();
        m_buttons.append(b);
    }
}

HResult View_ContextMenu::closeMenu()
{
    return guiSystem()->closeView(QStringLiteral("LayerContextMenu"), QString(), true);
}

// Leaves the consumed flag as the caller set it.
void View_ContextMenu::mouseBase(UIWidgets::PAWidget&, QMouseEvent&, bool&) {}

void View_ContextMenu::pressedButton(UIWidgets::PAButton* pButton)
{
    if (m_menu == nullptr || pButton == nullptr) {
        return;
    }
    const int i = static_cast<int>(pButton->tag());
    ZorvanContextMenuItem* item = m_menu->item(i);
    // The model's flag decides here, since the button's own enabled state is set only when the
    // buttons are built.
    if (item == nullptr || !item->enabled) {
        return;
    }
    // Read before the action runs, because clearing the menu in the action would delete the item.
    const bool close = item->closeOnPress;
    // The chosen action runs first; it may change the menu.
    Q_EMIT item->invoke();
    if (close) {
        (void)closeMenu();
    }
}

void View_ContextMenu::paintButton(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr || m_menu == nullptr) {
        return;
    }
    const int i = static_cast<int>(button->tag());
    ZorvanContextMenuItem* item = m_menu->item(i);
    if (item == nullptr) {
        return;
    }
    // Set only once an entry is found; the returns above leave the flag untouched.
    returnConsumed = true;
    QPainter painter(button);
    if (!item->enabled) {
        painter.setOpacity(0.3);
    }
    // An icon needs a second picture, named with "_handled" at the end, for the time the button
    // reports isHandled().
    const QString path = item->icon + (button->isHandled() ? QLatin1String("_handled") : QLatin1String(""));
    const QSize image = UIWidgets::pixmapSize(path);
    if (!item->icon.isEmpty()) {
        (void)UIWidgets::drawPixmap(painter, QPoint((button->width() - image.width()) / 2, 7), path);
    }
    QRect textRect = button->rect();
    // setTop() keeps the bottom edge, so the text box shrinks: an image 40 high leaves the box
    // from 42 down.
    textRect.setTop(image.height() + 2);
    // Empty lines vanish, so "A\n\nB" gives two lines. A third line or later is not drawn.
    const QStringList lines = button->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) {
        return;
    }
    const int spacing = item->compactText ? 15 : 16;
    const QColor colour(QStringLiteral("#b4b4b4"));
    (void)UIWidgets::drawText(painter, textRect, lines.at(0), item->compactText ? 8 : 10, colour, 36, spacing);
    // The second line starts 18 pixels lower for compact text and 19 otherwise.
    if (lines.size() > 1) {
        (void)UIWidgets::drawText(painter, textRect.adjusted(0, spacing + 3, 0, 0), lines.at(1), 4, colour, 36,
                                  spacing);
    }
}

}  // namespace ZORVAN

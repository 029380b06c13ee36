/*
 * Gives console screens their shared behaviour on top of UIWidgets::View. Opening, closing and
 * notification run the base class first and then tidy up the context menu layer or the pop-up
 * menus. Questions about the current view, menu and focus go through the console GUI system, which
 * is found by a cast on each call. When that cast fails, these methods answer with an error, false
 * or null.
 */
#include "ZorvanView.h"

#include "ZorvanGUIResources.h"
#include "ZorvanGUISystem.h"

#include "gui_PASlider2.h"

namespace ZORVAN {

namespace {

// Gives null when the view belongs to a GUI system of another kind, so callers must check the
// result.
ZorvanGUISystem* consoleGUI(const UIWidgets::View& view)
{
    return dynamic_cast<ZorvanGUISystem*>(view.guiSystem());
}

const QString kContextMenuLayer = QStringLiteral("LayerContextMenu");
constexpr const char* kEditPopupClass = "ZORVAN::Widget_PopupEditMenu";

}  // namespace

ZorvanView::ZorvanView(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    (void)m_contextMenu.clear();
    // The bookmark title is the object name: the view's name unless a
    // derived view names itself otherwise.
    if (info != nullptr) {
        setObjectName(info->viewName());
    }
}

ZorvanView::~ZorvanView() { (void)m_contextMenu.clear(); }

// The context menu layer is closed only after the base class has opened the view; a failed open
// returns early and leaves the menu alone. onClose follows the same order.
HResult ZorvanView::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = UIWidgets::View::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    (void)guiSystem()->closeView(kContextMenuLayer, QString(), true);
    return 0;
}

HResult ZorvanView::onRefresh()
{
    const HResult r = UIWidgets::View::onRefresh();
    return hlib_failed(r) ? r : 0;
}

HResult ZorvanView::onClose()
{
    const HResult r = UIWidgets::View::onClose();
    if (hlib_failed(r)) {
        return r;
    }
    (void)guiSystem()->closeView(kContextMenuLayer, QString(), true);
    return 0;
}

int hideZorvanPopupMenus(QWidget& root)
{
    int shown = 0;
    // findChildren searches the whole tree below root, so pop-ups nested inside containers are
    // found too.
    for (UIWidgets::LocalPopup* popup : root.findChildren<UIWidgets::LocalPopup*>()) {
        // The text boxes' edit pop-up lives in the keyboard folder, above
        // the spine: it is known by its class name.
        if (dynamic_cast<IZorvanPopupMenu*>(popup) == nullptr && !popup->inherits(kEditPopupClass)) {
            continue;
        }
        // Visibility has to be read before hide() changes it. With three matching pop-ups of which
        // one is visible, all three are hidden and the answer is 1.
        if (popup->isVisible()) {
            ++shown;
        }
        // Hiding also applies to pop-ups that are not visible now: one whose parent is hidden
        // would otherwise appear again with that parent.
        popup->hide();
    }
    return shown;
}

int ZorvanView::hidePopupMenus()
{
    return hideZorvanPopupMenus(*this);
}

// Pop-ups are hidden on a recall or project change even if the base class reports a failure; its
// result is returned either way.
HResult ZorvanView::onNotify(QVariantMap& args)
{
    const HResult r = UIWidgets::View::onNotify(args);
    const QString type = args.value(QStringLiteral("_NotificationType")).toString();
    if (type == QLatin1String("_Recalled") || type == QLatin1String("_ProjectChanged")) {
        (void)hidePopupMenus();
    }
    return r;
}

HResult ZorvanView::refreshMenu()
{
    ZorvanGUISystem* gui = consoleGUI(*this);
    return gui != nullptr ? gui->refreshMenu() : 0x80000000u;
}

HResult ZorvanView::title(QString& out) const
{
    out = objectName();
    return 0;
}

HResult ZorvanView::saveState(QVariantMap&) const { return 0; }

bool ZorvanView::isCurrentView() const
{
    ZorvanGUISystem* gui = consoleGUI(*this);
    if (gui == nullptr) {
        return false;
    }
    ZorvanView* current = gui->currentView();
    if (current == nullptr || current->viewInfo() == nullptr || viewInfo() == nullptr) {
        return false;
    }
    // Views are compared by name, not by pointer, so another instance with the same view name also
    // counts as current.
    return current->viewInfo()->viewName() == viewInfo()->viewName();
}

HResult ZorvanView::focusFirstWidget()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    UIWidgets::PASlider2* candidate = nullptr;
    QPoint best;
    for (UIWidgets::PASlider2* s : findChildren<UIWidgets::PASlider2*>()) {
        if (!s->isVisible() || !s->isEnabled()) {
            continue;
        }
        // Sliders may sit in nested containers, so their corners are mapped to this view's
        // coordinates; their own positions would not be comparable.
        const QPoint p = s->mapTo(this, QPoint(0, 0));
        if (candidate == nullptr || (p.x() < best.x() && p.y() < best.y())) {
            candidate = s;
            best = p;
        }
    }
    if (candidate == nullptr) {
        return 0x80000000u;
    }
    candidate->setFocus(Qt::OtherFocusReason);
    return 0;
}

// Refusing when this view is not current keeps a background view from taking the keyboard focus.
HResult ZorvanView::setFocusTo(QWidget* widget)
{
    if (!isCurrentView() || widget == nullptr) {
        return 0x80000000u;
    }
    widget->setFocus(Qt::OtherFocusReason);
    return 0;
}

// The lookup gets an empty argument map, so the answer rests on the view name alone.
std::int32_t ZorvanView::moduleId() const
{
    return viewInfo() != nullptr ? moduleIdFromViewName(viewInfo()->viewName(), QVariantMap()) : kNoModuleId;
}

QWidget* ZorvanView::currentFocusWidget() const
{
    ZorvanGUISystem* gui = consoleGUI(*this);
    return gui != nullptr ? gui->focusWidget() : nullptr;
}

}  // namespace ZORVAN

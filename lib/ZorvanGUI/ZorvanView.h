#pragma once

#include "ZorvanContextMenu.h"

#include "gui_View.h"

namespace UIWidgets {
class PAWidget;
}

// The base of every console screen: the context menu model, the close of
// an open context menu whenever the view opens or closes, the hiding of
// pop-up menus on a recall or project change, and the questions the console
// GUI system asks a view (bookmark, module, focus). Qt main thread only.
namespace ZORVAN {

// What the view base and the console GUI system know of the console's
// pull-down lists (Widget_PopupMenu implements it): a shown one is hidden
// when the screen under it changes. A pull-down list is a
// UIWidgets::LocalPopup child of its view.
class IZorvanPopupMenu {
public:
    virtual ~IZorvanPopupMenu() = default;
};

// Hides every pull-down list and every text box's edit pop-up
// (ZORVAN::Widget_PopupEditMenu) below root; answers how many were shown.
int hideZorvanPopupMenus(QWidget& root);

class ZorvanView : public UIWidgets::View {
    Q_OBJECT
public:
    ZorvanView(UIWidgets::ViewInfo* info, QWidget* parent);
    ~ZorvanView() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;

    virtual bool isChannelView() const { return false; }
    virtual ZorvanContextMenu* contextMenu() { return &m_contextMenu; }
    virtual HResult refreshMenu();
    virtual bool isBookmarkable() const { return true; }
    virtual HResult title(QString& out) const;
    virtual HResult saveState(QVariantMap& args) const;
    virtual bool canClose() const { return true; }
    virtual bool isCurrentView() const;
    virtual HResult focusFirstWidget();
    virtual HResult setFocusTo(QWidget* widget);
    virtual std::int32_t moduleId() const;

    // The application's focus widget through the console GUI system; null
    // when the view's GUI system is not one.
    QWidget* currentFocusWidget() const;
    // Hides every pop-up menu below this view; answers how many were shown.
    int hidePopupMenus();

private:
    ZorvanContextMenu m_contextMenu;
};

}  // namespace ZORVAN

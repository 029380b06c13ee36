#pragma once

#include "ZorvanContextMenu.h"

#include "gui_View.h"

#include <QPointer>

namespace UIWidgets {
class PAButton;
class PABase;
}

// The context menu of the current console view, shown in "LayerContextMenu"
// at the right edge of the screen: one button per item of the view's menu
// model (gaps stay empty). A press runs the item's action and closes the
// menu when the item asks so. Qt main thread only.
namespace ZORVAN {

class ZorvanView;

class View_ContextMenu : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr int kColumns = 2;
    static constexpr int kRows = 5;

    View_ContextMenu(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ContextMenu() override;

    // "_CurrentView" names the console view whose menu is shown.
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult closeMenu();

    // The menu shown (null without a console view).
    ZorvanContextMenu* menu() const { return m_menu; }
    void setMenu(ZorvanContextMenu* menu);
    UIWidgets::PAButton* itemButton(int index) const;

public Q_SLOTS:
    void mouseBase(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& consumed);
    void pressedButton(UIWidgets::PAButton* pButton);
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    void buildButtons();

    ZorvanContextMenu* m_menu = nullptr;
    QPointer<ZorvanView> m_owner;
    UIWidgets::PABase* m_base = nullptr;
    QList<UIWidgets::PAButton*> m_buttons;
};

class ViewHolder_ContextMenu : public UIWidgets::ViewHolder {
    Q_OBJECT
public:
    ViewHolder_ContextMenu(QObject* parent, bool persistent)
        : UIWidgets::ViewHolder(parent, "LayerContextMenu", "View_ContextMenu", persistent)
    {
    }
    UIWidgets::View* createInstance(QWidget* parent) override { return new View_ContextMenu(&info(), parent); }
};

}  // namespace ZORVAN

// The editor's menu panel and the console views whose context menus it
// shows: a view that goes takes its menu with it, and the panel drops it.

#include "frame_test_support.h"

#include "Views/view_EditorPanels.h"

#include "ZorvanContextMenu.h"
#include "ZorvanView.h"

#include "gui_PAButton.h"
#include "gui_View.h"

#include <QSignalSpy>

namespace {

// A console view with a menu of three entries.
class MpMenuView : public ZORVAN::ZorvanView {
public:
    MpMenuView(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::ZorvanView(info, parent)
    {
        static const ZORVAN::ZorvanContextMenuEntry entries[] = {
            {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", nullptr},
            {1, "Paste", 1, 1, ":/Common/ContextMenu/icon_paste", nullptr},
            {1, "Clear", 1, 1, nullptr, nullptr},
            {3, nullptr, 0, 0, nullptr, nullptr},
        };
        (void)contextMenu()->setItems(nullptr, entries);
    }
};

class MenuPanel : public FrameTest::EditorFixture {
protected:
    void SetUp() override
    {
        FrameTest::EditorFixture::SetUp();
        (void)gui->openRunModeViews(1);
        deliver();
    }
    ZORVAN::View_EditorMenu* menuPanel()
    {
        UIWidgets::ViewHolder* h = gui->viewHolder(QStringLiteral("View_EditorMenu"));
        return h != nullptr ? dynamic_cast<ZORVAN::View_EditorMenu*>(h->view()) : nullptr;
    }
};

TEST_F(MenuPanel, AConsoleViewThatGoesTakesItsMenuOffThePanel)
{
    auto* holder = new UIWidgets::DefaultViewHolder<MpMenuView>(gui.get(), "LayerMain", "View_MenuPanelTest", false);
    ASSERT_EQ(gui->addViewHolder(holder), 0u);
    ASSERT_EQ(holder->instantiate(), 0u);
    ZORVAN::View_EditorMenu* panel = menuPanel();
    ASSERT_NE(panel, nullptr);
    panel->show();
    QVariantMap args{{QStringLiteral("_CurrentView"), QStringLiteral("View_MenuPanelTest")}};
    ASSERT_EQ(panel->onNotify(args), 0u);
    ASSERT_NE(panel->menu(), nullptr);
    EXPECT_EQ(panel->buttons().at(2)->text(), QStringLiteral("Clear"));
    EXPECT_FALSE(panel->buttons().at(0)->isHidden());

    // The console view goes (as a view that is not kept does when it
    // closes); the panel keeps running: refreshed, painted, pressed.
    delete holder->view();
    ASSERT_EQ(holder->view(), nullptr);
    EXPECT_EQ(panel->menu(), nullptr);
    EXPECT_EQ(panel->refreshButtons(), 8u);
    for (UIWidgets::PAButton* b : panel->buttons()) {
        EXPECT_TRUE(b->isHidden());
    }
    panel->resize(190, 344);
    (void)panel->grab();
    QTest::mouseClick(panel->buttons().at(0), Qt::LeftButton);
    EXPECT_EQ(panel->onNotify(args), 0u);  // no view of that name now: nothing bound
    EXPECT_EQ(panel->menu(), nullptr);

    // A new instance binds again.
    ASSERT_EQ(holder->instantiate(), 0u);
    ASSERT_EQ(panel->onNotify(args), 0u);
    ASSERT_NE(panel->menu(), nullptr);
    QSignalSpy invoked(panel->menu()->item(1), &ZORVAN::ZorvanContextMenuItem::invoke);
    QTest::mouseClick(panel->buttons().at(1), Qt::LeftButton);
    EXPECT_EQ(invoked.count(), 1);
}

}  // namespace

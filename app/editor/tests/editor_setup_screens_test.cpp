// The setup screens in the editor's own console GUI: the setup menu the
// tool bar's System tab opens, with its eight editor-disabled tiles, the "User
// Defined Controls" tile opens the controls screen, and touching a key,
// knob or foot switch there opens its function picker for that control.
#include "ZorvanClientGUI.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include "Setting/SettingMenuLooks.h"
#include "Setting/View_SettingMenu.h"
#include "Setting/View_SettingUserDefined.h"
#include "Setting/View_SettingUserDefinedCore.h"
#include "ZorvanProductInfo.h"
#include "gui_PAButton.h"

#include <gtest/gtest.h>

namespace {

class EditorSetupScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.result, 0u);
        ASSERT_EQ(setup.loadResult, 0u);
        ASSERT_EQ(ZORVAN::ZorvanProductInfo::getInstance().getApplicationType(),
                  ZORVAN::ZorvanProductInfo::kAppEditor);
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
    }
    void TearDown() override { gui.reset(); }
    UIWidgets::View* current(const char* layer)
    {
        return gui->currentViewOfLayer(QLatin1String(layer));
    }
    // Runs the posted opens until the layer shows the view.
    bool shows(const char* layer, const char* view)
    {
        return EdTest::waitFor([&] {
            UIWidgets::View* v = current(layer);
            return v != nullptr && v->objectName() == QLatin1String(view);
        });
    }

    EdTest::Session session;
    dctest::ProductSetup setup{true};
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
};

TEST_F(EditorSetupScreens, FromTheSetupMenuToTheFunctionPickers)
{
    // What the tool bar's System tab opens.
    ASSERT_EQ(gui->openView(QStringLiteral("View_SettingMenu"), QVariantMap(), true), 0u);
    ASSERT_TRUE(shows("LayerService", "View_SettingMenu"));
    auto* menu = qobject_cast<ZORVAN::View_SettingMenu*>(current("LayerService"));
    ASSERT_NE(menu, nullptr);
    int disabled = 0;
    for (int i = 0; i < ZORVAN::SettingMenuLooks::kTileCount; ++i) {
        UIWidgets::PAButton* tile = menu->tile(ZORVAN::SettingMenuLooks::menuTiles()[i].tag);
        ASSERT_NE(tile, nullptr);
        disabled += tile->isEnabled() ? 0 : 1;
    }
    EXPECT_EQ(disabled, 8);

    menu->pressButton(menu->tile(ZORVAN::SettingMenuLooks::tileNamed("UserDefined")->tag));
    ASSERT_TRUE(shows("LayerService", "View_SettingUserDefined"));
    auto* controls = qobject_cast<ZORVAN::View_SettingUserDefined*>(current("LayerService"));
    ASSERT_NE(controls, nullptr);
    struct Row {
        std::uint32_t button;
        const char* picker;
        int index;
    };
    for (const Row& row : {Row{10, "View_SettingUserDefinedKey", 2}, Row{67, "View_SettingUserDefinedKnob", 3},
                           Row{73, "View_SettingUserDefinedFootSwitch", 0}}) {
        SCOPED_TRACE(row.picker);
        controls->releaseButtonSetup(qobject_cast<UIWidgets::PAButton*>(controls->widgetByTag(row.button)));
        ASSERT_TRUE(shows("LayerIncoming", row.picker));
        auto* picker = qobject_cast<ZORVAN::View_SettingUserDefinedCore*>(current("LayerIncoming"));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->controlIndex(), row.index);
        ASSERT_EQ(gui->closeView(QStringLiteral("LayerIncoming"), QString(), false), 0u);
        ASSERT_TRUE(EdTest::waitFor([&] { return current("LayerIncoming") == nullptr; }));
    }
}

}  // namespace

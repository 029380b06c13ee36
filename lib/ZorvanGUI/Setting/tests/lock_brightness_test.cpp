// The lock screen's unlock handler and the brightness screen's power-saving
// pull-down: what opens and closes on unlock, which choice is stored and
// which index is refused, and the pull-down opened on the current choice.
#include "View_Lock.h"
#include "View_SettingBrightness.h"

#include "Main/tests/model_pages_test_support.h"
#include "Widget_PopupMenu.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"

#include <gtest/gtest.h>

namespace {

using ZORVAN::View_Lock;
using ZORVAN::View_SettingBrightness;

// Password text of account 1, bound to slot 2 of the lock screen. Whether it is empty decides if
// unlocking asks for it.
constexpr const char* kLbtPassword = "/Security/UserAccount:0/QZ:0/Account:1/Password:0";
// An integer parameter used as plain storage: the lock test binds it as the account number, the
// brightness tests as the stored power-saving value.
constexpr const char* kLbtNumber = "/ConsoleStatus/GUI:0/View_Diag:0/CurrentCommand:0";

// The brightness screen with its button and choices filled in by hand. A choice goes from its
// index to a text and from the text to a value, so the texts set the order and the valid range.
class BrightnessView : public View_SettingBrightness {
public:
    BrightnessView(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingBrightness(info, parent)
    {
        ZORVAN::ZorvanWidgetFactory factory;
        (void)factory.create(this, standardTable());
        powerSavingButton = findChild<UIWidgets::PAButton*>(QStringLiteral("PopupmenuPowerSaving"));
        powerSavingTexts = QStringList{QStringLiteral("Off"), QStringLiteral("10 min"), QStringLiteral("Wrapped")};
        powerSavingValues.insert(QStringLiteral("Off"), 0xFFFFu);
        powerSavingValues.insert(QStringLiteral("10 min"), 600u);
        // The low 16 bits of this value are zero, which the "low bits zero" case below relies on.
        powerSavingValues.insert(QStringLiteral("Wrapped"), 0x10000u);
        // One value more than there are texts.
        powerSavingValues.insert(QStringLiteral("60 min"), 3600u);
    }
};

class LockBrightnessTest : public ModelPagesTest::ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_Lock>("LayerLogin", "View_Lock", false);
        screen->add<BrightnessView>("LayerService", "View_SettingBrightness");
        screen->record("LayerIncoming", "View_KeyboardAuthorization", false);
    }
};

TEST_F(LockBrightnessTest, UnlockAsksForThePasswordOnlyWhenThereIsOneAndAlwaysClosesTheLoginLayer)
{
    // The account column is compared only when the keyboard opens, so the 0 in the "no password"
    // row is not checked. With no account bound the index passed on is -1.
    struct Case {
        const char* name;
        const char* password;
        bool bindAccount;
        bool asks;
        std::int32_t account;
    };
    const Case cases[] = {{"a password", "secret", true, true, 2},
                          {"no password", "", true, false, 0},
                          {"no account bound", "secret", false, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the logged openings, so the count below belongs to this case alone.
        ZgTest::resetLogs();
        writeText(QLatin1String(kLbtPassword), c.password);
        writeInt(QLatin1String(kLbtNumber), 2);
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_Lock"), QVariantMap(), false)));
        settle();
        auto* lock = screen->view<View_Lock>("View_Lock");
        ASSERT_NE(lock, nullptr);
        ASSERT_EQ(layerView("LayerLogin"), QStringLiteral("View_Lock"));
        // Slot 2 takes the password and slot 3 the account number. The third case leaves slot 3
        // unbound on purpose.
        ASSERT_FALSE(hlib_failed(lock->setParameterName(QLatin1String(kLbtPassword), 2, true)));
        if (c.bindAccount) {
            ASSERT_FALSE(hlib_failed(lock->setParameterName(QLatin1String(kLbtNumber), 3, true)));
        }
        // The handler is called directly, without going through a widget.
        lock->unlocked();
        settle();
        EXPECT_TRUE(layerView("LayerLogin").isEmpty());
        const ZgTest::ViewLog& keyboard = log("View_KeyboardAuthorization");
        ASSERT_EQ(keyboard.opened.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(keyboard.opened.back().value(QStringLiteral("_UserAccountIndex")).toInt(), c.account);
            EXPECT_EQ(keyboard.opened.back().value(QStringLiteral("_Mode")).toInt(), 3);
        }
        (void)gui->closeView(QStringLiteral("LayerIncoming"), QString(), false);
        // The keyboard layer is emptied so that the next case starts without it.
        settle();
    }
}

// The choice's index was checked against the values but read from the
// texts: with more values than texts an index past the texts was read.
TEST_F(LockBrightnessTest, APowerSavingChoiceIsStoredAndAnIndexOutsideTheTextsWritesNothing)
{
    ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingBrightness"), QVariantMap(), false)));
    settle();
    auto* view = screen->view<BrightnessView>("View_SettingBrightness");
    ASSERT_NE(view, nullptr);
    // Slot 2 of this screen is where the chosen value is stored.
    ASSERT_FALSE(hlib_failed(view->setParameterName(QLatin1String(kLbtNumber), 2, true)));
    struct Case {
        const char* name;
        std::int32_t index;
        std::int32_t stored;
    };
    // Index 1 is "10 min" and stores 600. Index 2 has the value 0x10000, whose low 16 bits are 0,
    // and 0xFFFF is stored in its place. Index 3 is below the four values but past the three
    // texts, so nothing is written.
    const Case cases[] = {{"10 min", 1, 600},        {"off", 0, 0xFFFF},  {"low bits zero", 2, 0xFFFF},
                          {"before the texts", -1, 1234}, {"past the texts", 3, 1234}, {"far past", 40, 1234}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No choice has the value 1234, so finding it afterwards proves that nothing was written.
        writeInt(QLatin1String(kLbtNumber), 1234);
        view->selectPowerSavingTimePopup(c.index);
        deliver();
        EXPECT_EQ(read(QLatin1String(kLbtNumber)), c.stored);
    }
}

TEST_F(LockBrightnessTest, ThePullDownOpensBelowItsButtonOnTheCurrentChoice)
{
    ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingBrightness"), QVariantMap(), false)));
    settle();
    auto* view = screen->view<BrightnessView>("View_SettingBrightness");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->powerSavingButton, nullptr);
    ASSERT_FALSE(hlib_failed(view->setParameterName(QLatin1String(kLbtNumber), 2, true)));
    // The stored value is traced back to a text and its position: 600 belongs to "10 min", which
    // is index 1. 77 belongs to no choice, so it ends at "Off", index 0.
    struct Case {
        std::int32_t stored;
        int current;
    };
    // A value no choice has falls back to the choice of 65535 ("Off").
    const Case cases[] = {{600, 1}, {0xFFFF, 0}, {77, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        writeInt(QLatin1String(kLbtNumber), c.stored);
        view->releasePowerSavingTimeButton(qobject_cast<UIWidgets::PAButton*>(view->powerSavingButton));
        ZORVAN::Widget_PopupMenu* popup = view->powerSavingPopup;
        ASSERT_NE(popup, nullptr);
        // The list comes from the texts alone, so "60 min", which has a value but no text, is not
        // offered.
        EXPECT_EQ(popup->items(), view->powerSavingTexts);
        EXPECT_EQ(popup->table()->selectedIndex(), c.current);
        EXPECT_EQ(popup->nozzleSide(), 1);
        // The button may sit inside other widgets, so its corner is mapped to the view before it
        // is compared with the panel.
        const QRect button(view->powerSavingButton->mapTo(view, QPoint(0, 0)), view->powerSavingButton->size());
        // The panel reaches 10 pixels past the button on both sides: a button at 100 with width 80
        // gives a panel at 90 with width 100.
        EXPECT_EQ(popup->panelRect().left(), button.left() - 10);
        EXPECT_EQ(popup->panelRect().width(), button.width() + 20);
        // QRect::bottom() is the last row inside the rectangle, so one more is the first row below
        // the button.
        EXPECT_EQ(popup->panelRect().top(), button.bottom() + 1);
    }
    // A call without a button has to be harmless and leave the pull-down pointer set by the cases
    // above.
    view->releasePowerSavingTimeButton(nullptr);
    EXPECT_NE(view->powerSavingPopup, nullptr);
}

}  // namespace

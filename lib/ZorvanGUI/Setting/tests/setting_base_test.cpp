// The setting screen base over QZ6 memory: the back button following the
// view argument "_LeftButton" to a view of the same layer, of another layer
// or of no holder, the tool bar's service tab and the nozzle under the
// "System" tab, the title label, and a user-setting screen behaving alike.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/View_AbstractSetting.h"

#include "gui_PALabel.h"

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_AbstractSetting;

// Reads 6 while one of the setting screens below is open and 0 once the layer has closed, so the
// tests use it to see the tool bar follow the screen.
constexpr const char* kSbsServices = "/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0";

// The smallest concrete setting screen: it adds nothing to the base but a count of its closings,
// so what the tests see is the base's own behaviour.
class SbsSetting : public View_AbstractSetting {
public:
    SbsSetting(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSetting(info, parent)
    {
        setObjectName(QStringLiteral("View_SettingTestScreen"));
    }
    HResult onClose() override
    {
        // Counted before the base runs, so a close is recorded whatever result the base returns.
        ++closes;
        return View_AbstractSetting::onClose();
    }
    int closes = 0;
};

class SbsUserSetting : public ZORVAN::View_AbstractUserSetting {
public:
    SbsUserSetting(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::View_AbstractUserSetting(info, parent) {}
};

class SettingBase : public ModelPages {
protected:
    // The base set-up has to run first, because screen comes from it. The two test screens are
    // real views, while the menu and the channel view are only recorded, which lets a test look at
    // the arguments they were opened with. Registration is finished before show().
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<SbsSetting>("LayerService", "View_SettingTestScreen");
        screen->add<SbsUserSetting>("LayerService", "View_SettingTestUser");
        screen->record("LayerService", "View_SettingMenu");
        screen->record("LayerMain", "View_SelChView");
        show();
    }
    View_AbstractSetting* openSetting(const char* view, const QVariantMap& args)
    {
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. A failed opening therefore goes on to the lookup, and the callers check the
        // pointer for null themselves.
        EXPECT_FALSE(hlib_failed(gui->openView(QLatin1String(view), args, false)));
        settle();
        return screen->view<View_AbstractSetting>(view);
    }
    static QVariantMap backTo(const char* target)
    {
        return {{QStringLiteral("_LeftButton"), QString::fromLatin1(target)}};
    }
};

TEST_F(SettingBase, BackToAViewOfTheSameLayerOpensItPosted)
{
    View_AbstractSetting* view = openSetting("View_SettingTestScreen", backTo("View_SettingMenu"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(read(QString::fromLatin1(kSbsServices)), 6);
    // The nozzle position is derived from the service number alone: number 6 gives x 605.
    EXPECT_EQ(View_AbstractSetting::nozzlePosition(view->serviceNumber()), QPoint(605, 0));
    ASSERT_TRUE(view->leftButton()->isVisible());
    EXPECT_EQ(view->leftButton()->geometry(), QRect(11, 11, 50, 54));
    // Sent through QTest with no settle() after it, so that the next two checks see the state
    // before the posted opening runs. The point (20, 20) lies inside the 50 x 54 button.
    QTest::mouseClick(view->leftButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // Posted: nothing has happened yet.
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingTestScreen"));
    EXPECT_TRUE(log("View_SettingMenu").opened.empty());
    settle();
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingMenu"));
    ASSERT_EQ(log("View_SettingMenu").opened.size(), 1u);
    // The menu gets no "_LeftButton" of its own.
    EXPECT_FALSE(log("View_SettingMenu").opened.front().contains(QStringLiteral("_LeftButton")));
    // The target is used up by going back; a view that has returned holds none.
    EXPECT_TRUE(view->backTarget().isEmpty());
}

TEST_F(SettingBase, BackToAViewOfAnotherLayerClosesThisLayerFirst)
{
    View_AbstractSetting* view = openSetting("View_SettingTestScreen", backTo("View_SelChView"));
    ASSERT_NE(view, nullptr);
    click(view->leftButton());
    settle();
    EXPECT_TRUE(layerView("LayerService").isEmpty());
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChView"));
    // Going back to another layer leaves no service screen open, so the tab's number falls from 6
    // to 0.
    EXPECT_EQ(read(QString::fromLatin1(kSbsServices)), 0);
}

TEST_F(SettingBase, BackToAnUnknownViewClosesAndOpensNothing)
{
    View_AbstractSetting* view = openSetting("View_SettingTestScreen", backTo("View_NoSuchScreen"));
    ASSERT_NE(view, nullptr);
    // Remembered before the click, so the comparison holds whichever view the main layer happens
    // to show.
    const QString main = layerView("LayerMain");
    click(view->leftButton());
    settle();
    EXPECT_TRUE(layerView("LayerService").isEmpty());
    EXPECT_EQ(layerView("LayerMain"), main);
}

TEST_F(SettingBase, WithoutATargetTheBackButtonIsHidden)
{
    // Two ways of having no target: the argument missing altogether, and the argument present but
    // empty. Both must hide the button.
    for (const QVariantMap& args : {QVariantMap(), backTo("")}) {
        View_AbstractSetting* view = openSetting("View_SettingTestScreen", args);
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->leftButton()->isVisible());
        EXPECT_TRUE(view->backTarget().isEmpty());
        // Closed at the end of each pass, so that the second set of arguments meets a closed layer
        // and not the screen of the first pass.
        ASSERT_FALSE(hlib_failed(gui->closeView(QStringLiteral("LayerService"), QString(), false)));
        settle();
    }
}

TEST_F(SettingBase, ReopeningWithAnotherTargetReturnsToThatOneOnly)
{
    View_AbstractSetting* view = openSetting("View_SettingTestScreen", backTo("View_SelChView"));
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(hlib_failed(gui->closeView(QStringLiteral("LayerService"), QString(), false)));
    settle();
    // The view is read after its layer was closed, so this relies on the instance outliving the
    // close. The cast holds because SetUp registered this name with SbsSetting.
    EXPECT_EQ(static_cast<SbsSetting*>(view)->closes, 1);
    view = openSetting("View_SettingTestScreen", backTo("View_SettingMenu"));
    ASSERT_NE(view, nullptr);
    // The main view may have been opened before this point, so the test compares with this count
    // and not with zero. An increase would mean that the target of the first opening had survived.
    const std::size_t mainOpenings = log("View_SelChView").opened.size();
    click(view->leftButton());
    settle();
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingMenu"));
    EXPECT_EQ(log("View_SettingMenu").opened.size(), 1u);
    EXPECT_EQ(log("View_SelChView").opened.size(), mainOpenings);
}

TEST_F(SettingBase, TitleTextPictureAndHiding)
{
    View_AbstractSetting* view = openSetting("View_SettingTestScreen", QVariantMap());
    ASSERT_NE(view, nullptr);
    UIWidgets::PALabel* title = view->titleLabel();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(title->geometry(), QRect(0, 12, 800, 38));
    EXPECT_TRUE(title->isVisible());
    // A title that is a resource path is taken as a picture: text() still answers the path, but
    // displayText() is empty, so the path itself is not drawn as words.
    EXPECT_EQ(view->setTitle(QStringLiteral(":/Setting/Background/stt_ttl_about")), 0u);
    EXPECT_EQ(title->text(), QStringLiteral(":/Setting/Background/stt_ttl_about"));
    EXPECT_TRUE(title->displayText().isEmpty());
    // An empty title hides the label. The title set after it changes the text but does not show
    // the label again, so hiding lasts beyond the next setTitle().
    EXPECT_EQ(view->setTitle(QString()), 0u);
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(view->setTitle(QStringLiteral("LOG")), 0u);
    EXPECT_EQ(title->text(), QStringLiteral("LOG"));
    EXPECT_FALSE(title->isVisible());
}

TEST_F(SettingBase, UserSettingScreenBehavesAlike)
{
    View_AbstractSetting* view = openSetting("View_SettingTestUser", backTo("View_SelChView"));
    ASSERT_NE(view, nullptr);
    // The cast proves that the opened view is of the user-setting class, so the checks after it
    // exercise that branch and not the plain screen.
    EXPECT_NE(qobject_cast<ZORVAN::View_AbstractUserSetting*>(view), nullptr);
    EXPECT_EQ(view->serviceNumber(), 6);
    EXPECT_EQ(read(QString::fromLatin1(kSbsServices)), 6);
    ASSERT_TRUE(view->leftButton()->isVisible());
    click(view->leftButton());
    settle();
    EXPECT_TRUE(layerView("LayerService").isEmpty());
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChView"));
}

}  // namespace

// The network and login screens' handlers over QZ6 memory, their widget
// tables built by the factory into test views: the network screen's
// function buttons (keyboards with their arguments, DHCP through a stand-in
// for the network settings, the one-second button lock, the permission
// check), the DHCP and fixed-address confirmations, the PIN box's mask; the
// login screen's user switch, console lock and account buttons. Neither
// screen's password nor PIN reaches a log line or a view argument.
#include "View_SettingLogin.h"
#include "View_SettingNetwork.h"

#include "LoginLooks.h"
#include "Main/tests/model_pages_test_support.h"
#include "MuteGroupOmniOutNetworkLooks.h"

#include "ZorvanUserLevel.h"
#include "ZorvanWidgetFactory.h"
#include "dbgc_DataLogger.h"
#include "gui_PAButton.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using ZORVAN::View_SettingLogin;
using ZORVAN::View_SettingNetwork;

constexpr const char* kNlsCurrent = "/StaticSetup/UserAccount:0/CurrentUserIndex:0";
constexpr const char* kNlsUnitName = "/StaticSetup/Network:0/DeviceName:0";
// The PIN has no parameter of its own in the memory: a text stands in.
constexpr const char* kNlsPin = "/Security/UserAccount:0/QZ:0/Account:4/Password:0";
// The leak tests search all collected texts for this and for kNlsPinText, so both should stay
// strings that no ordinary log line would contain by chance.
constexpr const char* kNlsSecret = "s3cr3tPassw0rd";
constexpr const char* kNlsPinText = "4711";

// The login tests use accounts 0 to 3. Account 4 is the address that kNlsPin borrows, so a fifth
// user here would share its text with the PIN.
QString nlsPassword(int account)
{
    return QStringLiteral("/Security/UserAccount:0/QZ:0/Account:%1/Password:0").arg(account);
}

// Plays the device's network settings. The tests set the public flags directly and the screen sees
// them at its next read; nothing here tells the screen about a change, so a test that needs the
// display updated calls refresh().
class StandInNetworkSettings : public ZORVAN::INetworkSettingsAccess {
public:
    HResult readSettings(bool& dhcp, QString& address, QString& mask, QString& gateway) override
    {
        dhcp = isDHCP;
        address = QStringLiteral("10.0.0.5");
        mask = QStringLiteral("255.0.0.0");
        gateway = QStringLiteral("10.0.0.1");
        return readable ? 0 : 0x80000000u;
    }
    // The mode switches at once, so the next readSettings already reports DHCP. The busy flag is
    // not touched: a test that wants the switch to look unfinished sets busy before the request.
    HResult setDHCP() override
    {
        ++dhcpRequests;
        isDHCP = true;
        return 0;
    }
    bool isBusy() override { return busy; }

    bool isDHCP = false;
    bool readable = true;
    bool busy = false;
    int dhcpRequests = 0;
};

// The network screen with its widget table built and its signals connected in the constructor. The
// loop over the buttons has to follow factory.create, because it finds by tag the widgets the
// factory has just made, and it fills the button pointers that the screen works with.
class NetworkView : public View_SettingNetwork {
public:
    NetworkView(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingNetwork(info, parent)
    {
        ZORVAN::ZorvanWidgetFactory factory;
        (void)factory.create(this, ZORVAN::MuteGroupOmniOutNetworkLooks::networkTable());
        // A plain child of the view, which owns it through the Qt parent. The tests only look at
        // whether the screen hides or shows it.
        dhcpOnlyWidget = new QWidget(this);
        for (UIWidgets::PAButton* b : findChildren<UIWidgets::PAButton*>()) {
            if (b->tag() == 0x8000) {
                fixedAddressButton = b;
            } else if (b->tag() == 0x8001) {
                dhcpButton = b;
            }
            (void)connect(b, &UIWidgets::PAButton::released, this, &View_SettingNetwork::releaseButton);
            (void)connect(b, &UIWidgets::PAButton::confirmStateChange, this, &View_SettingNetwork::confirmStateChange);
            // Tags 0x8002 to 0x8004 are the three address boxes and get the address painter;
            // 0x8005 and 0x8006, the unit name and the PIN, get the text painter. Without these
            // connections a render() would never enter the screen's paint handlers.
            if (b->tag() >= 0x8002 && b->tag() <= 0x8004) {
                (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this,
                              &View_SettingNetwork::paintButtonIPAddress);
            } else if (b->tag() == 0x8005 || b->tag() == 0x8006) {
                (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this,
                              &View_SettingNetwork::paintButtonText);
            }
        }
    }
    // Searches the children anew on each call and returns the first match, or nullptr when no
    // button has the tag. releaseButton accepts nullptr quietly, so a mistyped tag shows up only
    // where the test checks an effect.
    UIWidgets::PAButton* tagged(std::uint32_t tag) const
    {
        for (UIWidgets::PAButton* b : findChildren<UIWidgets::PAButton*>()) {
            if (b->tag() == tag) {
                return b;
            }
        }
        return nullptr;
    }
};

// The login screen with its table plus four user buttons made by hand. Only the user buttons are
// connected here; the tests call pressButton and close themselves.
class LoginView : public View_SettingLogin {
public:
    LoginView(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingLogin(info, parent)
    {
        ZORVAN::ZorvanWidgetFactory factory;
        (void)factory.create(this, ZORVAN::LoginLooks::table());
        for (int account = 0; account < 4; ++account) {
            auto* b = new UIWidgets::PAButton(this);
            // The account number is coded in the tag as an offset from kTagFirstUser, and the
            // screen's handler has to work it out from there. The buttons sit 110 apart and are
            // 100 wide, so account 3 starts at x = 350 and none overlap.
            b->setTag(kTagFirstUser + static_cast<std::uint32_t>(account));
            b->setGeometry(20 + account * 110, 100, 100, 60);
            (void)b->setParameterName(nlsPassword(account), 0, false);
            (void)connect(b, &UIWidgets::PAButton::released, this, &View_SettingLogin::onReleasedUserButton);
            users.push_back(b);
        }
    }
    // The position in this vector is the account number, so users[2] is the button of account 2.
    // The view owns the buttons; the vector only points to them.
    std::vector<UIWidgets::PAButton*> users;
};

// Puts the two real screens on LayerService and recording views in place of everything they can
// open. A test presses a button, lets the events run with settle(), and then reads from
// log(name).opened which view came up and with which arguments.
class NetworkLoginScreens : public ModelPagesTest::ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        // The logger is started before any view exists, so lines written while the screens are
        // being built can also be found by loggedAndPassedTexts().
        ASSERT_FALSE(hlib_failed(DBGC::DataLogger::instance().initialize(0, 300, 1000)));
        screen->add<NetworkView>("LayerService", "View_SettingNetwork");
        screen->add<LoginView>("LayerService", "View_SettingLogin");
        for (const char* v : {"View_KeyboardNetwork", "View_KeyboardPIN", "View_KeyboardUnitname",
                              "View_KeyboardAuthorization", "View_ConfirmNetwork"}) {
            screen->record("LayerIncoming", v, false);
        }
        screen->record("LayerLogin", "View_Lock", false);
        screen->record("LayerService", "View_SettingUserAccount");
    }
    void TearDown() override
    {
        // Only denyNetwork() starts the user levels, so they are finalized only after it has run.
        // The logger and the base fixture follow, in the reverse order of the set-up.
        if (m_userLevel) {
            (void)ZORVAN::ZorvanUserLevel::finalize();
        }
        (void)DBGC::DataLogger::instance().finalize();
        ModelPages::TearDown();
    }
    NetworkView* openNetwork()
    {
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingNetwork"), QVariantMap(), false)));
        settle();
        auto* v = screen->view<NetworkView>("View_SettingNetwork");
        if (v != nullptr) {
            v->setNetworkSettings(&network);
            EXPECT_FALSE(hlib_failed(v->setParameterName(QLatin1String(kNlsUnitName), 1, true)));
            EXPECT_FALSE(hlib_failed(v->setParameterName(QLatin1String(kNlsPin), 2, true)));
        }
        return v;
    }
    // The current index is written before the screen opens. Model 0 is then bound to that index
    // and model 1 to the password of the account that is current at this moment, which is why
    // tests write the passwords first.
    LoginView* openLogin(std::int32_t current, bool startUp = false)
    {
        writeInt(QLatin1String(kNlsCurrent), current);
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingLogin"), QVariantMap(), false)));
        settle();
        auto* v = screen->view<LoginView>("View_SettingLogin");
        if (v != nullptr) {
            v->startUpLogin = startUp;
            EXPECT_FALSE(hlib_failed(v->setParameterName(QLatin1String(kNlsCurrent), 0, true)));
            EXPECT_FALSE(hlib_failed(v->setParameterName(nlsPassword(current), 1, true)));
        }
        return v;
    }
    // Takes the network right away by writing level 0 and then starting the user levels afresh,
    // with finalize() before initialize(). A failed assertion in here leaves only this function,
    // so the calling test would carry on with its rights unchanged; its later checks are what
    // catch that.
    void denyNetwork()
    {
        MMSFUNC::installUserLevelImplsForQZ();
        ASSERT_EQ(memory->set(5, "UserAccount/QZ/UserLevel/General/Network", HVariant(std::uint32_t(0)),
                              {0, 0, 0, 0, 0}),
                  0u);
        (void)ZORVAN::ZorvanUserLevel::finalize();
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
        m_userLevel = true;
    }
    // Every text of both log rings and of every recorded view argument.
    QStringList loggedAndPassedTexts()
    {
        // Gathers what the leak tests search. The two log rings come first, skipping records that
        // cannot be read, followed by every argument of every recorded opening. Views that the
        // fixture does not record, such as the two screens themselves, add nothing through their
        // arguments.
        QStringList out;
        DBGC::DataLogger& logger = DBGC::DataLogger::instance();
        for (std::uint32_t ring = 0; ring < 2; ++ring) {
            for (std::uint32_t i = 0; i < logger.getCount(ring); ++i) {
                DBGC::LogRecord r;
                if (!hlib_failed(logger.getRecord(ring, i, r))) {
                    out << QString::fromStdString(r.text);
                }
            }
        }
        for (const auto& entry : ZgTest::viewLogs()) {
            for (const QVariantMap& args : entry.second.opened) {
                for (auto it = args.cbegin(); it != args.cend(); ++it) {
                    out << it.value().toString();
                }
            }
        }
        return out;
    }

    // Handed to the view as a pointer. As a member of the fixture it is destroyed only after
    // TearDown, so the pointer stays valid for as long as the test uses the view.
    StandInNetworkSettings network;

private:
    bool m_userLevel = false;
};

TEST_F(NetworkLoginScreens, NetworkFunctionButtonsOpenTheirKeyboardsAndLockEveryTaggedButtonForASecond)
{
    show();
    NetworkView* view = openNetwork();
    ASSERT_NE(view, nullptr);
    struct Case {
        std::uint32_t tag;
        const char* opens;
        int parameterIndex;
    };
    // For the address boxes the parameter index is the tag less 0x8002, so 0x8004 gives 2, the
    // gateway. The value -1 marks the keyboards that must not receive any address argument.
    const Case cases[] = {{0x8002, "View_KeyboardNetwork", 0}, {0x8003, "View_KeyboardNetwork", 1},
                          {0x8004, "View_KeyboardNetwork", 2}, {0x8005, "View_KeyboardUnitname", -1},
                          {0x8006, "View_KeyboardPIN", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        UIWidgets::PAButton* b = view->tagged(c.tag);
        ASSERT_NE(b, nullptr);
        // The 10000 is a limit in milliseconds and not a delay: qWaitFor returns as soon as the
        // condition holds. A click made while a lock is running would be lost.
        EXPECT_TRUE(QTest::qWaitFor([&] { return b->clickable(); }, 10000));
        // The three address boxes open the same keyboard and the logs keep growing over the cases,
        // so each case compares with the count taken just before its click.
        const std::size_t before = log(c.opens).opened.size();
        click(b);
        settle();
        ASSERT_EQ(log(c.opens).opened.size(), before + 1);
        const QVariantMap& args = log(c.opens).opened.back();
        if (c.parameterIndex >= 0) {
            EXPECT_EQ(args.value(QStringLiteral("_ParameterIndex")).toInt(), c.parameterIndex);
            EXPECT_EQ(args.value(QStringLiteral("_ViewName")).toString(), QStringLiteral("View_SettingNetwork"));
            EXPECT_EQ(args.value(QStringLiteral("_IPAddress")).toString(), QStringLiteral("10.0.0.5"));
            EXPECT_EQ(args.value(QStringLiteral("_SubnetMask")).toString(), QStringLiteral("255.0.0.0"));
            EXPECT_EQ(args.value(QStringLiteral("_GatewayAddress")).toString(), QStringLiteral("10.0.0.1"));
        } else {
            EXPECT_FALSE(args.contains(QStringLiteral("_ParameterIndex")));
            EXPECT_FALSE(args.contains(QStringLiteral("_IPAddress")));
        }
        // Every tagged button is locked, and a press on one does nothing.
        for (UIWidgets::PAButton* other : view->findChildren<UIWidgets::PAButton*>()) {
            // Bit 0x8000 marks the screen's function buttons, from 0x8000 to 0x8007. This takes in
            // the two mode buttons and not just the one that was pressed.
            if ((other->tag() & 0x8000u) != 0) {
                EXPECT_FALSE(other->clickable()) << other->tag();
            }
        }
        // This has to come while the lock is still running. A wait added before it would let the
        // second click through and open the keyboard again.
        click(b);
        settle();
        EXPECT_EQ(log(c.opens).opened.size(), before + 1);
        // The lock ends by itself.
        EXPECT_TRUE(QTest::qWaitFor([&] { return b->clickable(); }, 10000));
        for (UIWidgets::PAButton* other : view->findChildren<UIWidgets::PAButton*>()) {
            EXPECT_TRUE(other->clickable()) << other->tag();
        }
    }
}

TEST_F(NetworkLoginScreens, DHCPKeepsTheAddressBoxesStaticAndUnclickableAfterTheLock)
{
    NetworkView* view = openNetwork();
    ASSERT_NE(view, nullptr);
    network.readable = false;
    // Settings that cannot be read give the default addresses.
    view->releaseButton(view->tagged(0x8003));
    settle();
    ASSERT_EQ(log("View_KeyboardNetwork").opened.size(), 1u);
    EXPECT_EQ(log("View_KeyboardNetwork").opened.back().value(QStringLiteral("_IPAddress")).toString(),
              QStringLiteral("192.168.0.2"));
    network.readable = true;
    // Set before the request, so that the screen finds the switch in progress when it reads again.
    // That is what leaves both mode buttons disabled below, although DHCP is already shown as on.
    network.busy = true;
    // The handler is called directly and not through a click, so a lock left over from the release
    // of 0x8003 does not swallow the request.
    view->releaseButton(view->tagged(0x8007));
    EXPECT_EQ(network.dhcpRequests, 1);
    EXPECT_TRUE(view->isDHCP());
    EXPECT_TRUE(view->dhcpButton->isOn());
    EXPECT_FALSE(view->fixedAddressButton->isOn());
    EXPECT_FALSE(view->dhcpButton->isEnabled());
    EXPECT_FALSE(view->fixedAddressButton->isEnabled());
    EXPECT_FALSE(view->dhcpOnlyWidget->isHidden());
    // The unit name box does not depend on the address mode, so its return marks the end of the
    // lock. Only after that does an unclickable address box prove that DHCP is holding it back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->tagged(0x8005)->clickable(); }, 10000));
    for (std::uint32_t tag : {0x8002u, 0x8003u, 0x8004u}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(view->tagged(tag)->clickable());
    }
    EXPECT_TRUE(view->tagged(0x8007)->clickable());
    // Back on a fixed address the boxes are clickable again.
    network.isDHCP = false;
    network.busy = false;
    // No lock is running any more, so the refresh alone has to enable the boxes and mode buttons
    // and hide the DHCP-only widget.
    view->refresh();
    EXPECT_TRUE(view->tagged(0x8002)->clickable());
    EXPECT_TRUE(view->dhcpButton->isEnabled());
    EXPECT_TRUE(view->dhcpOnlyWidget->isHidden());
}

TEST_F(NetworkLoginScreens, SwitchingTheAddressModeAsksFirstAndLeavesTheButtonsAsTheyWere)
{
    show();
    // Set before the screen opens, so that it starts with the DHCP button on; the assertion below
    // confirms this starting point.
    network.isDHCP = true;
    NetworkView* view = openNetwork();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->dhcpButton->isOn());
    // To a fixed address: the keyboard with the default addresses.
    click(view->fixedAddressButton);
    settle();
    ASSERT_EQ(log("View_KeyboardNetwork").opened.size(), 1u);
    const QVariantMap& keyboard = log("View_KeyboardNetwork").opened.back();
    EXPECT_EQ(keyboard.value(QStringLiteral("_ParameterIndex")).toInt(), 0);
    EXPECT_EQ(keyboard.value(QStringLiteral("_IPAddress")).toString(), QStringLiteral("192.168.0.2"));
    EXPECT_EQ(keyboard.value(QStringLiteral("_SubnetMask")).toString(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(keyboard.value(QStringLiteral("_GatewayAddress")).toString(), QStringLiteral("192.168.0.1"));
    // Opening the keyboard does not change the mode yet. The buttons keep showing DHCP until an
    // address has really been set.
    EXPECT_FALSE(view->fixedAddressButton->isOn());
    EXPECT_TRUE(view->dhcpButton->isOn());
    // To DHCP: the confirmation.
    network.isDHCP = false;
    view->refresh();
    bool accept = true;
    // The handler answers through accept: it sets false to refuse the change of state for now and
    // opens the confirmation instead. Starting from true makes that refusal visible.
    view->confirmStateChange(view->dhcpButton, accept);
    settle();
    EXPECT_FALSE(accept);
    ASSERT_EQ(log("View_ConfirmNetwork").opened.size(), 1u);
    EXPECT_EQ(log("View_ConfirmNetwork").opened.back().value(QStringLiteral("_ConfirmMode")).toString(),
              QStringLiteral("ChangeDHCP"));
    EXPECT_EQ(log("View_ConfirmNetwork").opened.back().value(QStringLiteral("_ViewName")).toString(),
              QStringLiteral("View_SettingNetwork"));
    // A button that is on already, no button and another button pass.
    for (UIWidgets::PAButton* b : {static_cast<UIWidgets::PAButton*>(view->fixedAddressButton),
                                   static_cast<UIWidgets::PAButton*>(nullptr), view->tagged(0x8005)}) {
        accept = true;
        view->confirmStateChange(b, accept);
        EXPECT_TRUE(accept);
    }
    EXPECT_EQ(log("View_ConfirmNetwork").opened.size(), 1u);
    EXPECT_EQ(log("View_KeyboardNetwork").opened.size(), 1u);
}

TEST_F(NetworkLoginScreens, WithoutTheNetworkRightOnlyThePermissionWarningComes)
{
    NetworkView* view = openNetwork();
    ASSERT_NE(view, nullptr);
    // The right is taken away after the screen has opened, so the test shows that it is checked at
    // each press and not just on opening.
    denyNetwork();
    for (std::uint32_t tag : {0x8002u, 0x8005u, 0x8006u, 0x8007u}) {
        view->releaseButton(view->tagged(tag));
    }
    bool accept = true;
    view->confirmStateChange(view->dhcpButton, accept);
    EXPECT_FALSE(accept);
    settle();
    // Four releases and one attempt to change the mode give five warnings, one for each refused
    // action.
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 5);
    EXPECT_EQ(network.dhcpRequests, 0);
    for (const char* v : {"View_KeyboardNetwork", "View_KeyboardPIN", "View_KeyboardUnitname", "View_ConfirmNetwork"}) {
        EXPECT_TRUE(log(v).opened.empty()) << v;
    }
    // A refused press must not start the one-second lock either, so every button is still
    // clickable straight away.
    for (UIWidgets::PAButton* b : view->findChildren<UIWidgets::PAButton*>()) {
        EXPECT_TRUE(b->clickable()) << b->tag();
    }
}

TEST_F(NetworkLoginScreens, TagsOutsideTheNetworkTableDoNothing)
{
    NetworkView* view = openNetwork();
    ASSERT_NE(view, nullptr);
    // Lives on the stack with the view as its parent. It is destroyed at the end of the test,
    // before the view, and then removes itself from the view's children, so it is not deleted
    // twice.
    UIWidgets::PAButton stray(view);
    // 0x7FFF and 0x8008 lie just outside the range 0x8000 to 0x8007. 0x8100 and 0xFFFFFFFF do have
    // bit 0x8000 set, so a handler that tested only that bit would react to them.
    for (std::uint32_t tag : {0u, 5u, 0x7FFFu, 0x8008u, 0x8100u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(tag);
        stray.setTag(tag);
        view->releaseButton(&stray);
    }
    view->releaseButton(nullptr);
    settle();
    EXPECT_EQ(network.dhcpRequests, 0);
    for (UIWidgets::PAButton* b : view->findChildren<UIWidgets::PAButton*>()) {
        if (b != &stray) {
            EXPECT_TRUE(b->clickable()) << b->tag();
        }
    }
    for (const char* v : {"View_KeyboardNetwork", "View_KeyboardPIN", "View_KeyboardUnitname"}) {
        EXPECT_TRUE(log(v).opened.empty()) << v;
    }
}

TEST_F(NetworkLoginScreens, ThePINBoxShowsFourMaskCharactersWhateverThePINsLength)
{
    NetworkView* view = openNetwork();
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* pin;
        bool set;
    };
    // Only the empty text counts as no PIN; the lengths 2, 9 and 4 all count as set. The last case
    // leaves a PIN containing the digit 1 in memory, which the mask check after the loop needs.
    const Case cases[] = {{"", false}, {"12", true}, {"123456789", true}, {"4711", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        writeText(QLatin1String(kNlsPin), c.pin);
        EXPECT_EQ(view->pinIsSet(), c.set);
    }
    EXPECT_EQ(view->pinMask().size(), 4);
    EXPECT_FALSE(view->pinMask().contains(QLatin1Char('1')));
    // The boxes paint through the screen's handlers.
    QPixmap sink(view->size());
    // Rendering sends paint events to the children, which lead to paintButtonIPAddress and
    // paintButtonText through the connections made in NetworkView. The picture is not compared.
    view->render(&sink);
}

TEST_F(NetworkLoginScreens, ReleasingAUserButtonSwitchesOrAsksForThePassword)
{
    // One press on a user button. passwordOfPressed belongs to the pressed account, and all others
    // are left without one. closesService says whether the login screen goes away, which happens
    // exactly in the cases where no password is asked for.
    struct Case {
        const char* name;
        std::int32_t current;
        bool startUp;
        int pressed;
        const char* passwordOfPressed;
        std::int32_t currentAfter;
        bool closesService;
        int authorizationMode;  // -1: not opened
    };
    // The keyboard's mode is 1 for an ordinary switch and 0 at start-up. With account 1 current
    // and 3 protected, a press on 3 leaves the index at 1 and the screen open, and asks for
    // account 3. The own protected button needs no password normally, but does at start-up, since
    // nobody has logged in yet.
    const Case cases[] = {
        {"own button", 1, false, 1, "", 1, true, -1},
        {"own protected button", 1, false, 1, kNlsSecret, 1, true, -1},
        {"unprotected other", 1, false, 2, "", 2, true, -1},
        {"protected other", 1, false, 3, kNlsSecret, 1, false, 1},
        {"protected other at start-up", 1, true, 3, kNlsSecret, 1, false, 0},
        {"own protected button at start-up", 1, true, 1, kNlsSecret, 1, false, 0},
        {"unprotected other at start-up", 0, true, 2, "", 2, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four passwords are written, the empty ones too, so that nothing is left over from
        // the case before. This comes before openLogin, which binds to the password of the current
        // account.
        for (int a = 0; a < 4; ++a) {
            writeText(nlsPassword(a), a == c.pressed ? c.passwordOfPressed : "");
        }
        LoginView* view = openLogin(c.current, c.startUp);
        ASSERT_NE(view, nullptr);
        // Without the login screen on its layer at the start, the later check for an empty layer
        // would prove nothing.
        ASSERT_EQ(layerView("LayerService"), QStringLiteral("View_SettingLogin"));
        const std::size_t asked = log("View_KeyboardAuthorization").opened.size();
        view->onReleasedUserButton(view->users[static_cast<std::size_t>(c.pressed)]);
        settle();
        EXPECT_EQ(read(QLatin1String(kNlsCurrent)), c.currentAfter);
        EXPECT_EQ(layerView("LayerService").isEmpty(), c.closesService);
        const ZgTest::ViewLog& keyboard = log("View_KeyboardAuthorization");
        ASSERT_EQ(keyboard.opened.size(), asked + (c.authorizationMode >= 0 ? 1 : 0));
        if (c.authorizationMode >= 0) {
            EXPECT_EQ(keyboard.opened.back().value(QStringLiteral("_UserAccountIndex")).toInt(), c.pressed);
            EXPECT_EQ(keyboard.opened.back().value(QStringLiteral("_Mode")).toInt(), c.authorizationMode);
        }
        (void)gui->closeView(QStringLiteral("LayerService"), QString(), false);
        (void)gui->closeView(QStringLiteral("LayerIncoming"), QString(), false);
        // The closing has to be finished before the next case opens the same screen, or the two
        // would mix on the layer.
        settle();
    }
    EXPECT_FALSE(loggedAndPassedTexts().join(QLatin1Char('\n')).contains(QLatin1String(kNlsSecret)));
}

TEST_F(NetworkLoginScreens, UserButtonsNamingNoAccountDoNothing)
{
    LoginView* view = openLogin(1);
    ASSERT_NE(view, nullptr);
    UIWidgets::PAButton stray(view);
    // None of these tags belongs to one of the four users. Whatever offset the handler works out
    // from them, the index must stay at 1 and the screen must stay open.
    for (std::uint32_t tag : {0u, 3u, 4u + 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(tag);
        stray.setTag(tag);
        view->onReleasedUserButton(&stray);
        settle();
        EXPECT_EQ(read(QLatin1String(kNlsCurrent)), 1);
        EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingLogin"));
    }
    view->onReleasedUserButton(nullptr);
    // With the current index unbound a user switch does nothing.
    (void)view->setParameterName(QStringLiteral(""), 0, true);
    // Makes sure that the binding is really gone; otherwise the press below would test an ordinary
    // user switch.
    ASSERT_EQ(view->modelData(0), nullptr);
    // With no model the function returns the lowest 32-bit integer. Returning 0 would be wrong,
    // since 0 is a real account.
    EXPECT_EQ(view->currentAccount(), static_cast<std::int32_t>(0x80000000u));
    view->onReleasedUserButton(view->users[2]);
    settle();
    EXPECT_EQ(read(QLatin1String(kNlsCurrent)), 1);
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingLogin"));
}

TEST_F(NetworkLoginScreens, ConsoleLockAndAccountButtons)
{
    struct Case {
        const char* name;
        const char* password;
        std::uint32_t tag;
        const char* opens;
        int mode;  // of the authorization keyboard; -1 for another view
    };
    // Mode 2 tells the authorization keyboard that it is asked for the console lock, next to 0 for
    // start-up and 1 for a user switch. Without a password there is nothing to ask, so View_Lock
    // opens directly.
    const Case cases[] = {
        {"lock without password", "", 1, "View_Lock", -1},
        {"lock with password", kNlsSecret, 1, "View_KeyboardAuthorization", 2},
        {"user account", kNlsSecret, 2, "View_SettingUserAccount", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before openLogin(2), so that the password model is bound to a text that is
        // already in place when the button is pressed.
        writeText(nlsPassword(2), c.password);
        LoginView* view = openLogin(2);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->currentUserHasPassword(), c.password[0] != '\0');
        const std::size_t before = log(c.opens).opened.size();
        UIWidgets::PAButton* b = nullptr;
        for (UIWidgets::PAButton* w : view->findChildren<UIWidgets::PAButton*>()) {
            if (w->tag() == c.tag) {
                b = w;
            }
        }
        ASSERT_NE(b, nullptr);
        view->pressButton(b);
        settle();
        ASSERT_EQ(log(c.opens).opened.size(), before + 1);
        const QVariantMap& args = log(c.opens).opened.back();
        // Only the lock without a password passes no account. The authorization keyboard and the
        // account screen both need to know that account 2 is meant.
        if (c.tag == 1 && c.mode < 0) {
            EXPECT_FALSE(args.contains(QStringLiteral("_UserAccountIndex")));
        } else {
            EXPECT_EQ(args.value(QStringLiteral("_UserAccountIndex")).toInt(), 2);
        }
        if (c.mode >= 0) {
            EXPECT_EQ(args.value(QStringLiteral("_Mode")).toInt(), c.mode);
        }
        (void)gui->closeView(QStringLiteral("LayerIncoming"), QString(), false);
        (void)gui->closeView(QStringLiteral("LayerLogin"), QString(), false);
        settle();
    }
    // Other tags and no button open nothing.
    LoginView* view = openLogin(2);
    ASSERT_NE(view, nullptr);
    // The two counts are added together because both views come from the lock button; an opening
    // of either would raise the sum.
    const std::size_t before = log("View_KeyboardAuthorization").opened.size() + log("View_Lock").opened.size();
    view->pressButton(nullptr);
    // The user buttons have a handler of their own, onReleasedUserButton, so pressButton has to
    // ignore their tags.
    view->pressButton(view->users[0]);
    settle();
    EXPECT_EQ(log("View_KeyboardAuthorization").opened.size() + log("View_Lock").opened.size(), before);
    EXPECT_FALSE(loggedAndPassedTexts().join(QLatin1Char('\n')).contains(QLatin1String(kNlsSecret)));
}

TEST_F(NetworkLoginScreens, CloseLeavesTheScreenOrAsksForTheStartUpLogin)
{
    LoginView* view = openLogin(3);
    ASSERT_NE(view, nullptr);
    view->close(nullptr);
    settle();
    EXPECT_TRUE(layerView("LayerService").isEmpty());
    // The first close took the screen off its layer, so it is opened again and the pointer fetched
    // anew. At start-up the same call must leave the screen open and ask for the password of the
    // current account, here 3 with mode 0.
    view = openLogin(3, true);
    ASSERT_NE(view, nullptr);
    view->close(nullptr);
    settle();
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingLogin"));
    ASSERT_EQ(log("View_KeyboardAuthorization").opened.size(), 1u);
    EXPECT_EQ(log("View_KeyboardAuthorization").opened.back().value(QStringLiteral("_Mode")).toInt(), 0);
    EXPECT_EQ(log("View_KeyboardAuthorization").opened.back().value(QStringLiteral("_UserAccountIndex")).toInt(), 3);
}

TEST_F(NetworkLoginScreens, NeitherThePINNorAPasswordReachesALogOrAViewArgument)
{
    writeText(QLatin1String(kNlsPin), kNlsPinText);
    writeText(nlsPassword(1), kNlsSecret);
    NetworkView* network = openNetwork();
    ASSERT_NE(network, nullptr);
    // Goes through an address box, the unit name, the PIN and the DHCP request while the PIN is in
    // memory. These are handler calls and not clicks, so they do not depend on the buttons being
    // clickable.
    for (std::uint32_t tag : {0x8002u, 0x8005u, 0x8006u, 0x8007u}) {
        network->releaseButton(network->tagged(tag));
    }
    QPixmap sink(network->size());
    // The paint handlers also read the PIN, so they run once before the logs are searched.
    network->render(&sink);
    (void)gui->closeView(QStringLiteral("LayerService"), QString(), false);
    settle();
    LoginView* login = openLogin(1);
    ASSERT_NE(login, nullptr);
    // The lookup goes by this exact object name. If the name changes in the table, it has to
    // change here too: findChild would return nullptr, and pressButton does nothing with that.
    login->pressButton(login->findChild<UIWidgets::PAButton*>(QStringLiteral("ConsloeLock")));
    // Account 1 is the current one and has the password, so the lock and user buttons run here
    // with a protected account as the current one.
    login->onReleasedUserButton(login->users[1]);
    login->onReleasedUserButton(login->users[2]);
    settle();
    // The texts are joined with line breaks, so the end of one and the start of the next cannot
    // together form a match.
    const QString all = loggedAndPassedTexts().join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QLatin1String(kNlsSecret)));
    EXPECT_FALSE(all.contains(QLatin1String(kNlsPinText)));
}

}  // namespace

// The connect pop-up against stand-in consoles on loopback: found by the
// editor's discovery listener, linked by the real "Sync" thread to the
// stand-in console, which checks the password digest as a console does.

#include "connect_popup_support.h"
#include "connect_standin.h"
#include "zv_qt_wait.h"

#include "Connect/View_EditorConnect.h"
#include "Connect/View_EditorPopupConnect.h"
#include "Connect/ZorvanEditorConnectLink.h"
#include "Keyboard/Widget_LineEditIPAddress.h"
#include "ZorvanEditorSetting.h"
#include "Keyboard/Widget_LineEdit.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSyncThread.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanEditorSeams.h"

#include "devctrl_test_support.h"
#include "editor_link_fault_relay.h"
#include "editor_link_fixture.h"

#include "ZorvanHSDPListener.h"
#include "hsdp_manage.h"
#include "comctrl_ConsolePeer.h"
#include "comctrl_MmsFieldFacade.h"
#include "gui_PAButton.h"
#include "mms_Field.h"
#include "mms_loader.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<ZORVAN::ZorvanClientSyncThread::Adapter> clAdapters()
{
    return {{"lo", hsdptest::text(ConnectTest::editorAddress())}};
}

std::vector<std::string> g_clWarnings;
void clRecordWarning(const QString&, const QString& text) { g_clWarnings.push_back(text.toStdString()); }

// The connect pop-up opened from the connection panel and switched to
// Direct IP, with 127.0.0.1 (the last direct address) in its box; null, and
// a failure, when it does not open so.
ZORVAN::View_EditorPopupConnect* clOpenDirectIPPopup(ZORVAN::ZorvanClientGUI& gui)
{
    ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("127.0.0.1");
    if (gui.openView(QStringLiteral("View_EditorConnect"), QVariantMap(), false) != 0u ||
        gui.openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), false) != 0u) {
        ADD_FAILURE() << "the connect pop-up does not open";
        return nullptr;
    }
    auto* popup = qobject_cast<ZORVAN::View_EditorPopupConnect*>(gui.currentViewOfLayer("LayerEditorPopup"));
    if (popup == nullptr) {
        ADD_FAILURE() << "no connect pop-up";
        return nullptr;
    }
    if (ConnectTest::switchToDirectIP(popup) == nullptr) {
        return nullptr;
    }
    if (popup->ipEntry()->text() != QStringLiteral("127.0.0.1")) {
        ADD_FAILURE() << "the box holds " << popup->ipEntry()->text().toStdString();
        return nullptr;
    }
    return popup;
}

class ConnectLink : public EdTest::LinkFixture {
protected:
    void SetUp() override
    {
        g_clWarnings.clear();
        ZORVAN::View_EditorPopupConnect::setWarningBox(&clRecordWarning);
        ASSERT_NO_FATAL_FAILURE(startEditor(&clAdapters));
    }
    void TearDown() override
    {
        ZORVAN::EditorConnectLink::setSender(nullptr);
        EdTest::LinkFixture::TearDown();
        ZORVAN::View_EditorPopupConnect::setWarningBox(nullptr);
        ZORVAN::EditorConnectLink::setAnswerTimeoutMs(0);
        ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("0.0.0.0");
    }
    HResult sendToSync(const char* command, const char* key = nullptr, const char* value = nullptr)
    {
        TMS::AbstractMessage m;
        HResult r = m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
        r |= m.setString("CommandName", command);
        if (key != nullptr) {
            r |= m.setString(key, value);
        }
        return r | m.sendWithWaiting("Sync");
    }
    static std::size_t consolesFound()
    {
        std::vector<ZORVAN::ZorvanHSDPDeviceInfo> found;
        (void)ZORVAN::ZorvanHSDPListener::getInstance().getServiceList(&found, "_hpax-qz");
        return found.size();
    }

};

TEST_F(ConnectLink, PopupListsTheStandInsAndConnectsWithTheDigest)
{
    ComControl::ConsolePeerConfig config;
    config.fields = {{"Property", "PRO", property.facade.get()}};
    config.password = "pw";
    config.originId = 240;
    ASSERT_EQ(peer.start(config), 0u);
    ZORVAN::ZorvanClientSyncThread::setConsolePort(peer.getPort());
    ASSERT_EQ(sendToSync("SetInterface", "Interface", "lo"), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().hasUnit(); }));

    // Two consoles answer: the stand-in (QZ6) and one of another model.
    const std::vector<ConnectTest::StandInConsole> consoles = {
        {"Stand-in FOH", "QZ6", {127, 0, 0, 1}, 0x01},
        {"Stand-in MON", "QZ4", {127, 0, 0, 2}, 0x02},
    };
    int tries = 0;
    ASSERT_TRUE(EdTest::waitFor([&] {
        if (tries++ % 20 == 0) {
            (void)ConnectTest::announce(consoles);
        }
        return consolesFound() == 2;
    }));

    ASSERT_EQ(gui->openView(QStringLiteral("View_EditorConnect"), QVariantMap(), false), 0u);
    ASSERT_EQ(gui->openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), false), 0u);
    auto* popup = qobject_cast<ZORVAN::View_EditorPopupConnect*>(gui->currentViewOfLayer("LayerEditorPopup"));
    auto* panel = qobject_cast<ZORVAN::View_EditorConnect*>(gui->currentViewOfLayer("LayerEditorConnect"));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(popup->entries().size(), 2);
    EXPECT_EQ(popup->entries().at(0).name, QStringLiteral("Stand-in FOH"));
    EXPECT_TRUE(popup->entries().at(0).sameModel);
    EXPECT_FALSE(popup->entries().at(1).sameModel);
    EXPECT_EQ(popup->consoleList()->selectedIndex(), 0);
    EXPECT_EQ(popup->interfaceNameText().isEmpty(), false);

    // A wrong password: refused with its reason, the pop-up stays.
    (void)popup->passwordEntry()->setText(QStringLiteral("wrong123"));
    popup->releaseButton(popup->connectButton());
    ASSERT_TRUE(EdTest::waitFor([&] { return !g_clWarnings.empty() && gui->editorState() == 0; }, 20000));
    QTest::qWait(50);
    // One message, with the address and the cause.
    EXPECT_EQ(g_clWarnings, std::vector<std::string>{"Connection Failed!<br>127.0.0.1: Wrong Password!"});
    EXPECT_FALSE(popup->isConnecting());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(gui->editorState(), 0);

    // The right one: the console takes the digest and the link comes up. The
    // stand-ins announce themselves again, as a console does every few
    // seconds: on a loaded machine the first attempt may have outlasted
    // their first announcement, and the list drops a console not heard from.
    g_clWarnings.clear();
    (void)popup->passwordEntry()->setText(QStringLiteral("pw"));
    tries = 0;
    ASSERT_TRUE(EdTest::waitFor([&] {
        if (tries++ % 20 == 0) {
            (void)ConnectTest::announce(consoles);
        }
        return popup->connectButton()->isEnabled();
    }));
    popup->releaseButton(popup->connectButton());
    EXPECT_TRUE(popup->isConnecting());
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() >= 5; }, 20000));
    EXPECT_TRUE(peer.isConnected());
    EXPECT_EQ(gui->deviceName(), QStringLiteral("Stand-in FOH"));
    EXPECT_TRUE(g_clWarnings.empty());

    // Cancel while connecting ends the link; the pop-up does not come back.
    UIWidgets::PAButton* cancel = popup->findChild<UIWidgets::PAButton*>(QStringLiteral("Cancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(popup->isConnecting());
    EXPECT_TRUE(popup->isVisible());
    popup->releaseButton(cancel);
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->editorState() == 0; }, 20000));
    ASSERT_TRUE(zvWaitPastTimers(50));
    EXPECT_FALSE(popup->isVisible());
    // The panel hears the state in an event posted to it: on a busy machine
    // it may come after the timers above.
    EXPECT_TRUE(EdTest::waitFor([&] { return panel->lastState() == 0u; })) << panel->lastState();
    EXPECT_TRUE(gui->inputEnabled());
}

// The stand-in console keeps a Cyrillic password; the pop-up's digest of
// the same text is the one the console compares, and the link comes up.
TEST_F(ConnectLink, ANonLatinPasswordOpensTheLink)
{
    const char* const password = "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C";  // 6 characters
    ComControl::ConsolePeerConfig config;
    config.fields = {{"Property", "PRO", property.facade.get()}};
    config.password = password;
    config.originId = 240;
    ASSERT_EQ(peer.start(config), 0u);
    ZORVAN::ZorvanClientSyncThread::setConsolePort(peer.getPort());
    ASSERT_EQ(sendToSync("SetInterface", "Interface", "lo"), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().hasUnit(); }));
    const std::vector<ConnectTest::StandInConsole> consoles = {{"Stand-in FOH", "QZ6", {127, 0, 0, 1}, 0x01}};
    int tries = 0;
    ASSERT_TRUE(EdTest::waitFor([&] {
        if (tries++ % 20 == 0) {
            (void)ConnectTest::announce(consoles);
        }
        return consolesFound() == 1;
    }));

    ASSERT_EQ(gui->openView(QStringLiteral("View_EditorConnect"), QVariantMap(), false), 0u);
    ASSERT_EQ(gui->openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), false), 0u);
    auto* popup = qobject_cast<ZORVAN::View_EditorPopupConnect*>(gui->currentViewOfLayer("LayerEditorPopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->consoleList()->selectedIndex(), 0);
    (void)popup->passwordEntry()->setText(QString::fromUtf8(password));
    popup->releaseButton(popup->connectButton());
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() >= 5 || !g_clWarnings.empty(); }, 20000));
    EXPECT_TRUE(g_clWarnings.empty()) << (g_clWarnings.empty() ? std::string() : g_clWarnings.front());
    EXPECT_TRUE(peer.isConnected());
    UIWidgets::PAButton* cancel = popup->findChild<UIWidgets::PAButton*>(QStringLiteral("Cancel"));
    ASSERT_NE(cancel, nullptr);
    popup->releaseButton(cancel);
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->editorState() == 0; }, 20000));
}

// An address where nothing takes connections (a loopback port whose
// listener has gone): the attempt ends at once, not after the link's
// time-out, with one message that names the address and the refusal.
TEST_F(ConnectLink, ARefusedAddressEndsAtOnceWithItsCause)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(local);
    const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0 &&
                       ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    ::close(probe);  // the port is free again: connects to it are refused
    ASSERT_TRUE(bound);
    ZORVAN::ZorvanClientSyncThread::setConsolePort(ntohs(local.sin_port));
    ASSERT_EQ(sendToSync("SetInterface", "Interface", "lo"), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().hasUnit(); }));

    ZORVAN::View_EditorPopupConnect* popup = clOpenDirectIPPopup(*gui);
    ASSERT_NE(popup, nullptr);

    // Long enough that only the refusal can end the wait.
    ZORVAN::EditorConnectLink::setAnswerTimeoutMs(120000);
    QSignalSpy failed(popup, &ZORVAN::View_EditorPopupConnect::connectFailed);
    popup->releaseButton(popup->connectButton());
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_FALSE(popup->isConnecting());
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->editorState() == 0; }, 20000));
    QTest::qWait(50);
    EXPECT_EQ(failed.count(), 1);
    ASSERT_EQ(g_clWarnings.size(), 1u);
    EXPECT_EQ(g_clWarnings.front().rfind("Connection Failed!<br>127.0.0.1: Connection Refused.", 0), 0u)
        << g_clWarnings.front();
    EXPECT_TRUE(popup->isVisible());
}

// A console that goes away in the middle of the handshake: the stand-in
// console behind a relay that takes the editor's first frames to it and,
// before the console's first answer reaches the editor, closes the
// connection (an orderly close, then a reset). The attempt ends at once
// (not after the link's time-out), with one message that names the address
// and says that the console ended the connection before the link was up;
// the pop-up stays for the next try.
TEST_F(ConnectLink, AConsoleThatEndsTheConnectionMidHandshakeIsToldWhy)
{
    ComControl::ConsolePeerConfig config;
    config.fields = {{"Property", "PRO", property.facade.get()}};
    config.originId = 240;
    ASSERT_EQ(peer.start(config), 0u);
    // The editor's frames that reached the console (counted on the relay's
    // thread, which goes before this count).
    std::atomic<int> heard{0};
    EdTest::LinkFaultRelay relay(peer.getPort());
    ASSERT_NE(relay.port(), 0);
    ZORVAN::ZorvanClientSyncThread::setConsolePort(relay.port());
    ASSERT_EQ(sendToSync("SetInterface", "Interface", "lo"), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().hasUnit(); }));

    ZORVAN::View_EditorPopupConnect* popup = clOpenDirectIPPopup(*gui);
    ASSERT_NE(popup, nullptr);
    // Long enough that only the console's going can end the wait.
    ZORVAN::EditorConnectLink::setAnswerTimeoutMs(120000);

    using Way = EdTest::LinkFaultRelay::Way;
    for (const Way way : {Way::Close, Way::Reset}) {
        SCOPED_TRACE(way == Way::Close ? "close" : "reset");
        g_clWarnings.clear();
        // The stand-in is free again before the next attempt.
        ASSERT_TRUE(EdTest::waitFor([&] { return !peer.isConnected(); }, 20000));
        EdTest::LinkFaultRelay::Plan plan;
        plan.way = way;
        heard.store(0);
        plan.before = [&heard](const EdTest::LinkFaultRelay::Frame& frame) {
            if (frame.direction == EdTest::LinkFaultRelay::kToConsole) {
                ++heard;
                return false;
            }
            return true;
        };
        relay.arm(plan);
        QSignalSpy failed(popup, &ZORVAN::View_EditorPopupConnect::connectFailed);
        popup->releaseButton(popup->connectButton());
        ASSERT_TRUE(failed.count() == 1 || failed.wait(20000));
        EXPECT_TRUE(relay.faulted());
        // The console heard the editor before it went.
        EXPECT_GT(heard.load(), 0);
        EXPECT_FALSE(popup->isConnecting());
        ASSERT_TRUE(EdTest::waitFor([&] { return gui->editorState() == 0; }, 20000));
        QCoreApplication::processEvents();
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(system->sync().lastConnectFailure(), ZORVAN::ZorvanClientSyncThread::ConnectFailure::Lost);
        EXPECT_EQ(g_clWarnings, std::vector<std::string>{"Connection Failed!<br>127.0.0.1: Connection Lost. The "
                                                         "console ended the connection before the link was up."});
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(popup->connectButton()->isEnabled());
    }
}

// Where the editor has no network interface to reach consoles through,
// "Sync" cannot start an attempt: Connect says so at once, naming the
// address and why (none chosen; the one chosen not up), instead of waiting
// out the link's time-out for an answer that cannot come.
class ConnectWithoutInterface : public EdTest::LinkFixture {
protected:
    static std::vector<ZORVAN::ZorvanClientSyncThread::Adapter> noAdapters() { return {}; }
    void SetUp() override
    {
        g_clWarnings.clear();
        ZORVAN::View_EditorPopupConnect::setWarningBox(&clRecordWarning);
        ASSERT_NO_FATAL_FAILURE(startEditor(&noAdapters));
    }
    void TearDown() override
    {
        EdTest::LinkFixture::TearDown();
        ZORVAN::View_EditorPopupConnect::setWarningBox(nullptr);
        ZORVAN::EditorConnectLink::setAnswerTimeoutMs(0);
        ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("0.0.0.0");
    }
};

TEST_F(ConnectWithoutInterface, ConnectIsRefusedAtOnceWithTheAddressAndTheReason)
{
    using Failure = ZORVAN::ZorvanClientSyncThread::ConnectFailure;
    const struct {
        const char* name;
        const char* chosen;  // the interface chosen, none when null
        const char* told;
        Failure failure;
    } rows[] = {
        {"none chosen", nullptr,
         "Connection Failed!<br>127.0.0.1: No Network Interface in Use. Choose one under Setup > Network Interface.",
         Failure::NoInterface},
        {"eth0 chosen, not up", "eth0",
         "Connection Failed!<br>127.0.0.1: Network Interface eth0 is not up or has no IPv4 address. Connect its "
         "cable, or choose another one under Setup > Network Interface.",
         Failure::InterfaceDown},
    };
    ZORVAN::View_EditorPopupConnect* popup = clOpenDirectIPPopup(*gui);
    ASSERT_NE(popup, nullptr);
    // Long enough that only the refusal can end the wait.
    ZORVAN::EditorConnectLink::setAnswerTimeoutMs(120000);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        g_clWarnings.clear();
        if (row.chosen != nullptr) {
            TMS::AbstractMessage m;
            ASSERT_EQ(m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0), 0u);
            ASSERT_EQ(m.setString("CommandName", "SetInterface"), 0u);
            ASSERT_EQ(m.setString("Interface", row.chosen), 0u);
            ASSERT_EQ(m.sendWithWaiting("Sync"), 0u);
        }
        EXPECT_FALSE(system->sync().hasUnit());
        QSignalSpy failed(popup, &ZORVAN::View_EditorPopupConnect::connectFailed);
        popup->releaseButton(popup->connectButton());
        ASSERT_TRUE(failed.count() == 1 || failed.wait(20000));
        EXPECT_FALSE(popup->isConnecting());
        EXPECT_EQ(g_clWarnings, std::vector<std::string>{row.told});
        EXPECT_EQ(system->sync().lastConnectFailure(), row.failure);
        EXPECT_EQ(gui->editorState(), 0);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(popup->connectButton()->isEnabled());
    }
}

// The pop-up's messages to "Sync", with the network interface taken away
// just before a "Connect" reaches it (the adapter gone and the interface
// set again, so that "Sync" has no unit when the attempt arrives).
HResult clSendAfterTheInterfaceWent(const ZORVAN::EditorConnectLink::Fields& fields)
{
    TMS::AbstractMessage message;
    HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    bool connect = false;
    for (const QPair<const char*, QByteArray>& f : fields) {
        r |= message.setString(f.first, f.second.constData());
        connect = connect || (std::strcmp(f.first, "CommandName") == 0 && f.second == "Connect");
    }
    if (connect) {
        ZORVAN::ZorvanClientSyncThread::setAdapterLister(
            [] { return std::vector<ZORVAN::ZorvanClientSyncThread::Adapter>(); });
        TMS::AbstractMessage again;
        r |= again.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
        r |= again.setString("CommandName", "SetInterface");
        r |= again.setString("Interface", "lo");
        r |= again.sendWithWaiting("Sync");
    }
    return hlib_failed(r) ? r : message.sendWithWaiting("Sync");
}

// The interface goes between the press and the attempt: "Sync" itself
// answers that the interface is not up, and the waiting pop-up tells the
// address, the interface and that reason as soon as the answer is
// delivered, not when the link's time-out (two minutes here) ends the wait.
TEST_F(ConnectLink, AnAttemptThatFindsItsInterfaceGoneIsToldAtOnceWithItsReason)
{
    ASSERT_EQ(sendToSync("SetInterface", "Interface", "lo"), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().hasUnit(); }));
    ZORVAN::View_EditorPopupConnect* popup = clOpenDirectIPPopup(*gui);
    ASSERT_NE(popup, nullptr);

    ZORVAN::EditorConnectLink::setAnswerTimeoutMs(120000);
    ZORVAN::EditorConnectLink::setSender(&clSendAfterTheInterfaceWent);
    QSignalSpy failed(popup, &ZORVAN::View_EditorPopupConnect::connectFailed);
    popup->releaseButton(popup->connectButton());
    ASSERT_TRUE(failed.count() == 1 || failed.wait(20000));
    EXPECT_FALSE(popup->isConnecting());
    EXPECT_EQ(g_clWarnings, std::vector<std::string>{"Connection Failed!<br>127.0.0.1: Network Interface lo is not "
                                                     "up or has no IPv4 address. Connect its cable, or choose "
                                                     "another one under Setup > Network Interface."});
    EXPECT_FALSE(system->sync().hasUnit());
    EXPECT_EQ(system->sync().editorState(), 0);
    EXPECT_EQ(system->sync().lastConnectFailure(), ZORVAN::ZorvanClientSyncThread::ConnectFailure::InterfaceDown);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->connectButton()->isEnabled());
}

// Another program holds the discovery's UDP port on the interface's
// address (as another editor on the machine does): the link's unit is made
// all the same, the empty console list says why no console can be found,
// naming the port and the interface, and a console is reached by Direct IP.
TEST_F(ConnectLink, AHeldDiscoveryPortIsToldAndDirectIPStillConnects)
{
    // The discovery's port of this test, held by a socket of the test.
    const hsdptest::UdpPeer holder(ConnectTest::editorAddress(), 0);
    ASSERT_TRUE(holder.ok());
    hsdp_setDiscoveryPort(holder.port());
    ComControl::ConsolePeerConfig config;
    config.fields = {{"Property", "PRO", property.facade.get()}};
    config.originId = 240;
    ASSERT_EQ(peer.start(config), 0u);
    ZORVAN::ZorvanClientSyncThread::setConsolePort(peer.getPort());
    ASSERT_EQ(sendToSync("SetInterface", "Interface", "lo"), 0u);
    using Discovery = ZORVAN::ZorvanClientSyncThread::Discovery;
    ASSERT_TRUE(EdTest::waitFor([&] {
        return system->sync().hasUnit() && system->sync().discoveryState().state == Discovery::PortHeld;
    })) << static_cast<int>(system->sync().discoveryState().state);
    EXPECT_EQ(system->sync().discoveryState().port, holder.port());

    ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("127.0.0.1");
    ASSERT_EQ(gui->openView(QStringLiteral("View_EditorConnect"), QVariantMap(), false), 0u);
    ASSERT_EQ(gui->openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), false), 0u);
    auto* popup = qobject_cast<ZORVAN::View_EditorPopupConnect*>(gui->currentViewOfLayer("LayerEditorPopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->rebuildConsoleList(), 0u);
    EXPECT_TRUE(popup->entries().isEmpty());
    EXPECT_EQ(popup->discoveryNote().toStdString(),
              "No console can be found: another program uses UDP port " + std::to_string(holder.port()) +
                  " on Network Interface lo.\nConnect by Direct IP.");
    EXPECT_FALSE(popup->consoleList()->grab().isNull());

    UIWidgets::PAButton* direct = popup->directIPButton();
    ASSERT_EQ(direct->setState(1, true), 0u);
    popup->releasedDirectIPButton(direct);
    ASSERT_EQ(popup->ipEntry()->text(), QStringLiteral("127.0.0.1"));
    popup->releaseButton(popup->connectButton());
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() >= 5; }, 20000));
    EXPECT_TRUE(peer.isConnected());
    EXPECT_TRUE(g_clWarnings.empty());
}

// The system's reasons for a connect it refused, as the user is told them.
TEST(ConnectFailureCauses, EachSystemReasonHasItsCause)
{
    using Failure = ZORVAN::ZorvanClientSyncThread::ConnectFailure;
    const struct {
        int osError;
        Failure cause;
        const char* name;
    } rows[] = {
        {ECONNREFUSED, Failure::Refused, "Refused"},   {EHOSTUNREACH, Failure::NoRoute, "NoRoute"},
        {ENETUNREACH, Failure::NoRoute, "NoRoute"},    {ENETDOWN, Failure::NoRoute, "NoRoute"},
        {ETIMEDOUT, Failure::NoAnswer, "NoAnswer"},    {EACCES, Failure::Failed, "Failed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.osError);
        EXPECT_EQ(ZORVAN::ZorvanClientSyncThread::connectFailureOf(row.osError), row.cause);
        EXPECT_STREQ(ZORVAN::ZorvanClientSyncThread::connectFailureName(row.cause), row.name);
    }
}

// A listener on loopback that takes the connection and never says a word:
// the real "Sync" thread links, waits for the console's property memory,
// and the pop-up ends the attempt after the link's time-out (set short
// here) with one "Connection Failed!".
TEST_F(ConnectLink, AnAddressWhereNoConsoleAnswersEndsWithTheFailureMessage)
{
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = 0;
    socklen_t length = sizeof(local);
    const bool listening = ::bind(silent, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0 &&
                           ::listen(silent, 4) == 0 &&
                           ::getsockname(silent, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    if (!listening) {
        ::close(silent);
        FAIL() << "no loopback listener";
    }
    ZORVAN::ZorvanClientSyncThread::setConsolePort(ntohs(local.sin_port));
    ASSERT_EQ(sendToSync("SetInterface", "Interface", "lo"), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().hasUnit(); }));

    ZORVAN::View_EditorPopupConnect* popup = clOpenDirectIPPopup(*gui);
    ASSERT_NE(popup, nullptr);

    ZORVAN::EditorConnectLink::setAnswerTimeoutMs(1500);
    QSignalSpy failed(popup, &ZORVAN::View_EditorPopupConnect::connectFailed);
    popup->releaseButton(popup->connectButton());
    EXPECT_TRUE(popup->isConnecting());
    const bool ended = failed.wait(20000);
    ZORVAN::EditorConnectLink::setAnswerTimeoutMs(0);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(popup->isConnecting());
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->editorState() == 0; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(g_clWarnings, std::vector<std::string>{"Connection Failed!<br>127.0.0.1: No Answer within 2 Seconds."});
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(popup->isVisible());
    ::close(silent);
    ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("0.0.0.0");
}

}  // namespace

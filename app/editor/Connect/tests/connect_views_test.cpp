// The connection panel and its pop-ups on the editor GUI system, offscreen:
// editor states and reasons as the GUI system delivers them, the console
// list as the discovery listener answers, and the messages to "Sync"
// recorded instead of sent.

#include "connect_popup_support.h"
#include "frame_test_support.h"

#include "Connect/View_EditorConnect.h"
#include "Connect/View_EditorPopupConnect.h"
#include "Connect/View_EditorPopupDisconnect.h"
#include "Connect/ZorvanEditorConnectLink.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_ZorvanLineEdit.h"
#include "ZorvanEditorSetting.h"
#include "Keyboard/Widget_LineEditIPAddress.h"
#include "Views/widget_EditorProgressIndicator.h"

#include "ZorvanHSDPAbstract.h"
#include "comctrl_ConsolePeer.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PALineEdit.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using ZORVAN::EditorConnectLink::Fields;

std::vector<std::map<std::string, std::string>> g_sent;
HResult ctRecordSend(const Fields& fields)
{
    std::map<std::string, std::string> m;
    for (const auto& f : fields) {
        m[f.first] = f.second.toStdString();
    }
    g_sent.push_back(m);
    return 0;
}
HResult ctFailSend(const Fields&) { return 0x80000000u; }

// Types text key by key, as a user types, into whatever has the focus at
// each key (the address box moves it from part to part).
void ctTypeIntoFocus(const QString& text)
{
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, c.toLatin1());
    }
}

std::vector<std::string> g_warnings;
void ctRecordWarning(const QString&, const QString& text) { g_warnings.push_back(text.toStdString()); }

int ctCount(const char* command)
{
    int n = 0;
    for (const auto& m : g_sent) {
        auto it = m.find("CommandName");
        n += it != m.end() && it->second == command ? 1 : 0;
    }
    return n;
}

ZORVAN::ZorvanHSDPDeviceInfo ctDevice(const char* name, const char* address, const char* model, std::uint8_t macLast,
                                      std::uint8_t flags = 0)
{
    ZORVAN::ZorvanHSDPDeviceInfo d;
    d.serviceName = "_hpax-qz";
    d.address = address;
    const std::uint8_t mac[6] = {0x02, 0x00, 0x5E, 0x10, 0x00, macLast};
    std::copy(mac, mac + 6, d.mac);
    d.manufacturer = "Halvex Corporation";
    d.model = model;
    d.deviceName = name;
    d.flags = flags;
    return d;
}

class ConnectViews : public FrameTest::EditorFixture {
protected:
    void SetUp() override
    {
        FrameTest::EditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The window shown and active: no activation arrives later.
        gui->mainWindow()->show();
        gui->mainWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(gui->mainWindow()));
        g_sent.clear();
        g_warnings.clear();
        ZORVAN::EditorConnectLink::setSender(&ctRecordSend);
        ZORVAN::View_EditorPopupConnect::setWarningBox(&ctRecordWarning);
        ASSERT_EQ(gui->openView(QStringLiteral("View_EditorConnect"), QVariantMap(), false), 0u);
        connectView = qobject_cast<ZORVAN::View_EditorConnect*>(gui->currentViewOfLayer("LayerEditorConnect"));
        ASSERT_NE(connectView, nullptr);
    }
    void TearDown() override
    {
        ZORVAN::EditorConnectLink::setSender(nullptr);
        ZORVAN::EditorConnectLink::setAnswerTimeoutMs(0);
        ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("0.0.0.0");
        ZORVAN::View_EditorPopupConnect::setWarningBox(nullptr);
        ZORVAN::View_EditorConnect::setAnimationMsForTests(0);
        FrameTest::EditorFixture::TearDown();
    }
    void state(std::uint32_t s)
    {
        setInfo({{"EditorState", s}});
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void notifyConnectView(const QVariantMap& args)
    {
        ASSERT_EQ(gui->notifyView(args, QStringLiteral("LayerEditorConnect"), QStringLiteral("View_EditorConnect"),
                                  false),
                  0u);
        QCoreApplication::processEvents();
    }
    QString popupName()
    {
        UIWidgets::View* v = gui->currentViewOfLayer(QStringLiteral("LayerEditorPopup"));
        return v != nullptr && v->isVisible() ? v->objectName() : QString();
    }
    ZORVAN::View_EditorPopupConnect* openConnectPopup()
    {
        EXPECT_EQ(gui->openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), false), 0u);
        QCoreApplication::processEvents();
        return qobject_cast<ZORVAN::View_EditorPopupConnect*>(gui->currentViewOfLayer("LayerEditorPopup"));
    }
    // The popup switched to Direct IP, as a press of its button does; null
    // (and a failure) when it cannot be.
    ZORVAN::View_EditorPopupConnect* openDirectIPPopup()
    {
        ZORVAN::View_EditorPopupConnect* popup = openConnectPopup();
        return popup != nullptr ? ConnectTest::switchToDirectIP(popup) : nullptr;
    }
    UIWidgets::PAButton* button(QWidget* in, const char* name)
    {
        return in->findChild<UIWidgets::PAButton*>(QLatin1String(name));
    }
    void closePopups()
    {
        (void)gui->closeView(QStringLiteral("LayerEditorPopup"), QString(), false);
        QCoreApplication::processEvents();
    }

    ZORVAN::View_EditorConnect* connectView = nullptr;
};

TEST_F(ConnectViews, PanelReopensTheConnectPopupOnlyWhenTheLinkDropsByItself)
{
    EXPECT_EQ(connectView->geometry(), QRect(4, 160, 114, 310));
    // The first state 0 after start changes nothing.
    state(0);
    EXPECT_EQ(popupName(), QString());
    // 0, 2, 0 without reason.
    state(2);
    EXPECT_EQ(popupName(), QString());
    state(0);
    EXPECT_EQ(popupName(), QStringLiteral("View_EditorPopupConnect"));
    closePopups();
    // A reason first, then 0: no pop-up; a later drop opens it again.
    state(3);
    notifyConnectView({{QStringLiteral("_DisconnectedReason"), QStringLiteral("WrongPassword")}});
    state(0);
    EXPECT_EQ(popupName(), QString());
    EXPECT_FALSE(connectView->disconnectExpected());
    state(5);
    state(0);
    EXPECT_EQ(popupName(), QStringLiteral("View_EditorPopupConnect"));
    closePopups();
    // The user's own Disconnect.
    state(6);
    notifyConnectView({{QStringLiteral("_Disconnect"), QStringLiteral("Disconnect")}});
    state(0);
    EXPECT_EQ(popupName(), QString());
}

TEST_F(ConnectViews, PanelShowsSyncDotsAndTheFilesStillToGo)
{
    ASSERT_EQ(gui->setDeviceName(QStringLiteral("FOH")), 0u);
    EXPECT_EQ(connectView->deviceNameText(), QStringLiteral("----"));
    state(6);
    EXPECT_FALSE(connectView->isAnimating()) << "nothing is mirrored: the dots have nothing to show";
    EXPECT_EQ(connectView->deviceNameText(), QStringLiteral("FOH"));
    EXPECT_EQ(connectView->statusText(), QString());
    EXPECT_EQ(connectView->countText(), QString());
    write("/ConsoleStatus/CommSession:0/DirSyncTo:0/LibraryList:1/RequestedNum:0", HVariant(std::uint32_t(3)));
    EXPECT_EQ(connectView->countText(), QStringLiteral("3"));
    EXPECT_TRUE(connectView->isAnimating());
    auto* status = connectView->findChild<UIWidgets::PALabel*>(QStringLiteral("LabelStatusName"));
    ASSERT_NE(status, nullptr);
    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        seen << connectView->statusText();
        (void)status->grab();  // one paint moves the dots on
    }
    EXPECT_EQ(seen.join(QLatin1Char(',')), QStringLiteral("Sync,Sync.,Sync..,Sync...,Sync"));
    write("/ConsoleStatus/CommSession:0/DirSyncFrom:0/SceneList:0/InitSyncNum:0", HVariant(std::uint32_t(2)));
    EXPECT_EQ(connectView->countText(), QStringLiteral("5"));
    // Any state but 6: nothing shown, no animation.
    state(3);
    EXPECT_FALSE(connectView->isAnimating());
    EXPECT_EQ(connectView->statusText(), QString());
    EXPECT_EQ(connectView->countText(), QString());
    EXPECT_EQ(connectView->deviceNameText(), QStringLiteral("----"));
}

// The panel looks the same at every step of a connection short of the link
// (states 1 to 5): those steps repaint nothing of it, while the link coming
// up and going down repaint its button. A repaint that had been asked for
// would come with the device label's, asked for after the steps.
TEST_F(ConnectViews, OnlyTheLinkComingUpOrDownRepaintsThePanel)
{
    int buttonPaints = 0;
    int labelPaints = 0;
    auto* button = connectView->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonConnect"));
    auto* label = connectView->findChild<UIWidgets::PALabel*>(QStringLiteral("LabelDeviceName"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(label, nullptr);
    (void)QObject::connect(button, &UIWidgets::PAWidget::delegatePaintEvent, connectView,
                           [&buttonPaints](UIWidgets::PAWidget&, QPaintEvent&, bool&) { ++buttonPaints; });
    (void)QObject::connect(label, &UIWidgets::PAWidget::delegatePaintEvent, connectView,
                           [&labelPaints](UIWidgets::PAWidget&, QPaintEvent&, bool&) { ++labelPaints; });
    auto labelRepainted = [&] {
        const int before = labelPaints;
        label->update();
        return EdTest::waitFor([&] { return labelPaints > before; });
    };
    // What the panel's opening still has to paint (on a busy machine it can
    // come after a first repaint of the label) is painted before the steps:
    // a round of the label without the button shows the panel at rest.
    bool atRest = false;
    for (int round = 0; round < 20 && !atRest; ++round) {
        buttonPaints = 0;
        ASSERT_TRUE(labelRepainted());
        atRest = buttonPaints == 0;
    }
    ASSERT_TRUE(atRest) << "the panel kept repainting its button without a step";
    for (std::uint32_t s = 1; s <= 5; ++s) {
        state(s);
    }
    ASSERT_TRUE(labelRepainted());
    EXPECT_EQ(buttonPaints, 0) << "a step short of the link repainted the panel";
    state(6);
    EXPECT_TRUE(EdTest::waitFor([&] { return buttonPaints > 0; })) << "the link came up unseen";
    ASSERT_TRUE(labelRepainted());
    buttonPaints = 0;
    state(0);
    EXPECT_TRUE(EdTest::waitFor([&] { return buttonPaints > 0; })) << "the link went down unseen";
    closePopups();
}

// Linked with nothing mirrored, the panel has no timer running and its
// labels are not repainted; a counter written by the link starts the dots,
// each step repaints the labels while files are mirrored, and once the last
// count clears the labels are painted empty once more and the timer stops.
TEST_F(ConnectViews, AnimationRunsOnlyWhileFilesAreMirrored)
{
    // Steps are counted, never timed: a short period shows the same.
    ZORVAN::View_EditorConnect::setAnimationMsForTests(60);
    int paints = 0;
    for (const char* name : {"LabelStatusName", "LabelSynchronizing"}) {
        auto* label = connectView->findChild<UIWidgets::PALabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr);
        (void)QObject::connect(label, &UIWidgets::PAWidget::delegatePaintEvent, connectView,
                               [&paints](UIWidgets::PAWidget&, QPaintEvent&, bool&) { ++paints; });
    }
    auto stepsLater = [&](int n) {
        const int target = connectView->animationSteps() + n;
        EXPECT_TRUE(EdTest::waitFor([&] { return connectView->animationSteps() >= target; }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    const char* const scenesToSend = "/ConsoleStatus/CommSession:0/DirSyncTo:0/SceneList:0/RequestedNum:0";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        state(6);
        EXPECT_FALSE(connectView->isAnimating());
        // At rest: a counter of another session starts nothing.
        write("/ConsoleStatus/CommSession:0/DirSyncTo:1/SceneList:0/RequestedNum:0", HVariant(std::uint32_t(1)));
        QCoreApplication::processEvents();
        EXPECT_FALSE(connectView->isAnimating());
        write(scenesToSend, HVariant(std::uint32_t(4)));
        ASSERT_TRUE(connectView->isAnimating());
        EXPECT_TRUE(EdTest::waitFor([&] { return connectView->countText() == QStringLiteral("4") && paints > 0; }));
        int before = paints;
        stepsLater(2);
        EXPECT_GE(paints, before + 2) << "the dots did not run while files were mirrored";
        write(scenesToSend, HVariant(std::uint32_t(0)));
        EXPECT_TRUE(EdTest::waitFor([&] { return !connectView->isAnimating(); }))
            << "the timer went on after the last count cleared";
        EXPECT_EQ(connectView->statusText(), QString());
        EXPECT_EQ(connectView->countText(), QString());
        // The labels' last (empty) paint was asked for with the timer's stop:
        // it lands before the count of the quiet periods begins, as after
        // each step.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        before = paints;
        const int steps = connectView->animationSteps();
        // Two periods without a step or a paint: waited on a timer of the
        // test's own, which the panel's would have beaten.
        QTimer quiet;
        quiet.setSingleShot(true);
        QSignalSpy done(&quiet, &QTimer::timeout);
        quiet.start(2 * ZORVAN::View_EditorConnect::animationMs() + 50);
        ASSERT_TRUE(done.wait(10000));
        EXPECT_EQ(connectView->animationSteps(), steps);
        EXPECT_EQ(paints, before) << "the cleared labels went on being repainted";
        // Offline and linked again: the panel starts at rest.
        state(0);
        closePopups();
    }
}

TEST_F(ConnectViews, KeyOpensConnectOfflineAndDisconnectWithTheName)
{
    UIWidgets::PAButton* key = button(connectView, "ButtonConnect");
    ASSERT_NE(key, nullptr);
    connectView->releaseButtonConnect(key);
    QCoreApplication::processEvents();
    EXPECT_EQ(popupName(), QStringLiteral("View_EditorPopupConnect"));
    closePopups();
    struct Row {
        std::uint32_t state;
        const char* message;
    };
    ASSERT_EQ(gui->setDeviceName(QStringLiteral("Main Hall")), 0u);
    const Row rows[] = {{3, "Disconnect ----?"}, {6, "Disconnect Main Hall?"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        state(r.state);
        connectView->releaseButtonConnect(key);
        QCoreApplication::processEvents();
        auto* popup = qobject_cast<ZORVAN::View_EditorPopupDisconnect*>(gui->currentViewOfLayer("LayerEditorPopup"));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popupName(), QStringLiteral("View_EditorPopupDisconnect"));
        EXPECT_EQ(popup->messageLabel()->text(), QLatin1String(r.message));
        EXPECT_FALSE(gui->inputEnabled());
        popup->releaseButton(button(popup, "Cancel"));
        QCoreApplication::processEvents();
        EXPECT_EQ(popupName(), QString());
        EXPECT_TRUE(gui->inputEnabled());
    }
    EXPECT_TRUE(g_sent.empty());
    // Without "_MixerName" the message is empty; the panel centres on the window.
    ASSERT_EQ(gui->openView(QStringLiteral("View_EditorPopupDisconnect"), QVariantMap(), false), 0u);
    auto* popup = qobject_cast<ZORVAN::View_EditorPopupDisconnect*>(gui->currentViewOfLayer("LayerEditorPopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->messageLabel()->text(), QString());
    int w = 0;
    int h = 0;
    ASSERT_EQ(gui->getWindowSize(&w, &h), 0u);
    EXPECT_EQ(popup->geometry(), QRect(0, 0, w, h));
    EXPECT_EQ(popup->base()->geometry(), QRect(w / 2 - 216, h / 2 - 105, 432, 211));
}

TEST_F(ConnectViews, DisconnectSendsOneMessageAndTheConnectPopupStaysAway)
{
    state(6);
    connectView->releaseButtonConnect(button(connectView, "ButtonConnect"));
    QCoreApplication::processEvents();
    auto* popup = qobject_cast<ZORVAN::View_EditorPopupDisconnect*>(gui->currentViewOfLayer("LayerEditorPopup"));
    ASSERT_NE(popup, nullptr);
    popup->releaseButton(button(popup, "DisonnectButton"));
    QCoreApplication::processEvents();
    EXPECT_EQ(popupName(), QString());
    EXPECT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(ctCount("Disconnect"), 1);
    state(0);
    EXPECT_EQ(popupName(), QString());
    EXPECT_EQ(ctCount("Disconnect"), 1);
}

TEST_F(ConnectViews, ConsoleListOrdersSelectsAndRefusesOtherModels)
{
    ASSERT_STREQ(ZORVAN::ZorvanProductInfo::getInstance().getModelName(0), "QZ6");
    ZORVAN::View_EditorPopupConnect* popup = openConnectPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isRefreshing());
    EXPECT_FALSE(gui->inputEnabled());
    int w = 0;
    int h = 0;
    ASSERT_EQ(gui->getWindowSize(&w, &h), 0u);
    EXPECT_EQ(popup->popupBase()->geometry(), QRect(w / 2 - 293, h / 2 - 275, 586, 550));
    // The console last connected to lands in row 2.
    write(ZORVAN::View_EditorPopupConnect::kLastMacAddress, HVariant("02:00:5E:10:00:22", 18));
    const std::vector<ZORVAN::ZorvanHSDPDeviceInfo> found = {
        ctDevice("FOH", "192.168.0.9", "QZ6", 0x11),   ctDevice("FOH", "192.168.0.10", "QZ6", 0x22),
        ctDevice("MON", "192.168.0.20", "QZ6", 0x33),  ctDevice("Aux", "192.168.0.30", "QZ", 0x44),
        ctDevice("Blank", "192.168.0.31", "", 0x55),   ctDevice("Zone", "192.168.0.40", "QZ6", 0x66),
        ctDevice("Stage", "192.168.0.41", "QZ4", 0x77),
    };
    ASSERT_EQ(popup->rebuildConsoleList(found), 0u);
    QStringList order;
    for (const ZORVAN::EditorConsoleEntry& e : popup->entries()) {
        order << e.name + "@" + e.ipAddress + (e.sameModel ? "+" : "-");
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              QStringLiteral("Aux@192.168.0.30- Blank@192.168.0.31- FOH@192.168.0.10+ FOH@192.168.0.9+ "
                             "MON@192.168.0.20+ Stage@192.168.0.41- Zone@192.168.0.40+"));
    // Selected and scrolled to 2 x 39.
    EXPECT_EQ(popup->consoleList()->selectedIndex(), 2);
    EXPECT_EQ(popup->consoleList()->offsetValue(), 78);
    EXPECT_TRUE(popup->connectButton()->isEnabled());
    // Rows of other models cannot be chosen; a same-model row can.
    popup->cellPressed(0);
    popup->cellPressed(1);
    popup->cellPressed(5);
    EXPECT_EQ(popup->consoleList()->selectedIndex(), 2);
    EXPECT_FALSE(popup->consoleList()->cell(0)->isEnabled());
    popup->cellPressed(4);
    EXPECT_EQ(popup->consoleList()->selectedIndex(), 4);
    // A refresh keeps the selection by MAC even when the rows move.
    std::vector<ZORVAN::ZorvanHSDPDeviceInfo> fewer(found.begin() + 1, found.end());
    ASSERT_EQ(popup->rebuildConsoleList(fewer), 0u);
    EXPECT_EQ(popup->entries().at(popup->consoleList()->selectedIndex()).name, QStringLiteral("MON"));
    // Only other models: nothing selected, Connect off.
    ASSERT_EQ(popup->rebuildConsoleList({ctDevice("Aux", "10.0.0.1", "QZ", 1), ctDevice("B", "10.0.0.2", "", 2)}), 0u);
    EXPECT_EQ(popup->consoleList()->selectedIndex(), -1);
    EXPECT_FALSE(popup->connectButton()->isEnabled());
    popup->releaseButton(popup->connectButton());
    EXPECT_TRUE(g_sent.empty());
}

// Two consoles that answer with the same name and MAC from different
// addresses are two rows the user can tell apart: each row's cell shows the
// address its answer came from, and choosing one row connects to its
// address.
TEST_F(ConnectViews, TwinConsolesShowTheirAddressInTheirRows)
{
    ZORVAN::View_EditorPopupConnect* popup = openConnectPopup();
    ASSERT_NE(popup, nullptr);
    const std::vector<ZORVAN::ZorvanHSDPDeviceInfo> found = {
        ctDevice("FOH", "192.168.0.10", "QZ6", 0x22),
        ctDevice("FOH", "192.168.0.66", "QZ6", 0x22),
    };
    ASSERT_EQ(popup->rebuildConsoleList(found), 0u);
    ASSERT_EQ(popup->entries().size(), 2u);
    QStringList shown;
    for (int row = 0; row < 2; ++row) {
        UIWidgets::PATableCell* cell = popup->consoleList()->cell(row);
        ASSERT_NE(cell, nullptr);
        auto* name = cell->findChild<UIWidgets::PALabel*>(QStringLiteral("Label_MixerName"));
        auto* address = cell->findChild<UIWidgets::PALabel*>(QStringLiteral("Label_IPAddress"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(address, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("FOH"));
        EXPECT_TRUE(address->isVisibleTo(cell));
        EXPECT_TRUE(cell->rect().contains(address->geometry()));
        shown << address->text();
    }
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("192.168.0.10"), QStringLiteral("192.168.0.66")}));
}

// A second console announcing the last console's MAC (a twin whose name
// sorts first) does not take the pre-selection: the MAC and the name of the
// console last connected to decide, and a MAC that nothing else tells apart
// selects nothing.
TEST_F(ConnectViews, PreselectionMatchesTheLastConsolesMacAndName)
{
    ZORVAN::View_EditorPopupConnect* popup = openConnectPopup();
    ASSERT_NE(popup, nullptr);
    write(ZORVAN::View_EditorPopupConnect::kLastMacAddress, HVariant("02:00:5E:10:00:22", 18));
    ASSERT_EQ(gui->setDeviceName(QStringLiteral("FOH")), 0u);
    const std::vector<ZORVAN::ZorvanHSDPDeviceInfo> found = {
        ctDevice("AAA", "192.168.0.66", "QZ6", 0x22),
        ctDevice("FOH", "192.168.0.10", "QZ6", 0x22),
        ctDevice("MON", "192.168.0.20", "QZ6", 0x33),
    };
    ASSERT_EQ(popup->rebuildConsoleList(found), 0u);
    int row = popup->consoleList()->selectedIndex();
    ASSERT_GE(row, 0);
    EXPECT_EQ(popup->entries().at(row).name, QStringLiteral("FOH"));
    EXPECT_EQ(popup->entries().at(row).ipAddress, QStringLiteral("192.168.0.10"));

    // A refresh keeps it, though the twin still sorts first.
    ASSERT_EQ(popup->rebuildConsoleList(found), 0u);
    row = popup->consoleList()->selectedIndex();
    ASSERT_GE(row, 0);
    EXPECT_EQ(popup->entries().at(row).ipAddress, QStringLiteral("192.168.0.10"));

    // The name unknown (no connection in this session) and the MAC on two
    // rows: the user chooses.
    ASSERT_EQ(gui->setDeviceName(QStringLiteral("---")), 0u);
    ASSERT_EQ(popup->consoleList()->deselectAll(), 0u);
    ASSERT_EQ(popup->rebuildConsoleList(found), 0u);
    EXPECT_EQ(popup->consoleList()->selectedIndex(), -1);
    EXPECT_FALSE(popup->connectButton()->isEnabled());
    // On one row only, the MAC is enough.
    ASSERT_EQ(popup->rebuildConsoleList({found[1], found[2]}), 0u);
    row = popup->consoleList()->selectedIndex();
    ASSERT_GE(row, 0);
    EXPECT_EQ(popup->entries().at(row).name, QStringLiteral("FOH"));
}

TEST_F(ConnectViews, ConnectSendsTheDigestAndCancelWhileConnectingDisconnects)
{
    write(ZORVAN::View_EditorPopupConnect::kDirectionAddress, HVariant(std::int32_t(1)));
    ZORVAN::View_EditorPopupConnect* popup = openConnectPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->rebuildConsoleList({ctDevice("FOH", "127.0.0.1", "QZ6", 0xA1),
                                         ctDevice("Full", "127.0.0.2", "QZ6", 0xA2, 0x01)}),
              0u);
    ASSERT_EQ(popup->consoleList()->selectedIndex(), 0);
    ZORVAN::Widget_LineEdit* password = popup->passwordEntry();
    EXPECT_EQ(password->lineEdit()->editor()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->lineEdit()->editor()->maxLength(), 8);
    EXPECT_FALSE(password->editMenuEnabled());
    (void)password->setText(QStringLiteral("Secret12"));

    // A full console: the refusal, nothing sent.
    popup->cellPressed(1);
    popup->releaseButton(popup->connectButton());
    EXPECT_TRUE(g_sent.empty());
    EXPECT_EQ(g_warnings, std::vector<std::string>{"Connection Refused.<br>The selected mixer has already reached the "
                                                   "maximum number of connected devices."});
    popup->cellPressed(0);
    popup->releaseButton(popup->connectButton());
    ASSERT_EQ(g_sent.size(), 1u);
    const std::string digest = ComControl::consolePasswordDigest("Secret12");
    EXPECT_EQ(g_sent[0]["CommandName"], "Connect");
    EXPECT_EQ(g_sent[0]["TargetIP"], "127.0.0.1");
    EXPECT_EQ(g_sent[0]["Direction"], "ClientToServer");
    EXPECT_EQ(g_sent[0]["Password"], digest);
    EXPECT_NE(g_sent[0]["Password"], "Secret12");
    EXPECT_EQ(gui->deviceName(), QStringLiteral("FOH"));
    HVariant mac;
    ASSERT_EQ(popup->valueOf(mac, QLatin1String(ZORVAN::View_EditorPopupConnect::kLastMacAddress)), 0u);
    EXPECT_STREQ(mac.toString(), "02:00:5E:10:00:A1");
    // Connecting: controls off, no refresh, the indicator after a second.
    EXPECT_TRUE(popup->isConnecting());
    EXPECT_FALSE(popup->connectButton()->isEnabled());
    EXPECT_FALSE(popup->consoleList()->isEnabled());
    EXPECT_FALSE(password->isEnabled());
    EXPECT_TRUE(EdTest::waitFor([&] { return popup->progressIndicator()->isRunning(); }, 20000));
    // Cancel: "Disconnect", the panel warned, and state 0 reopens nothing.
    state(2);
    popup->releaseButton(button(popup, "Cancel"));
    QCoreApplication::processEvents();
    EXPECT_EQ(ctCount("Disconnect"), 1);
    EXPECT_EQ(popupName(), QString());
    EXPECT_FALSE(popup->progressIndicator()->isRunning());
    state(0);
    EXPECT_EQ(popupName(), QString());
    EXPECT_TRUE(gui->inputEnabled());
}

// The digest is made from the password's UTF-8 bytes, as the console makes
// its own; a password that UTF-8 cannot carry is refused with a message and
// nothing is sent or stored.
TEST_F(ConnectViews, PasswordsAreHashedAsUtf8AndUnencodableOnesRefused)
{
    ZORVAN::View_EditorPopupConnect* popup = openConnectPopup();
    ASSERT_NE(popup, nullptr);
    write(ZORVAN::View_EditorPopupConnect::kLastMacAddress, HVariant("02:00:5E:10:00:01", 18));
    ASSERT_EQ(popup->rebuildConsoleList({ctDevice("FOH", "127.0.0.1", "QZ6", 0xA1)}), 0u);
    ASSERT_EQ(popup->consoleList()->selectedIndex(), 0);

    struct Row {
        const char* name;
        QString password;
    };
    const Row refused[] = {
        {"lone high surrogate", QString(QChar(0xD800)) + QStringLiteral("abc")},
        {"lone low surrogate", QStringLiteral("ab") + QString(QChar(0xDC00))},
        {"reversed pair", QString(QChar(0xDC00)) + QString(QChar(0xD800))},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        g_warnings.clear();
        (void)popup->passwordEntry()->setText(row.password);
        popup->releaseButton(popup->connectButton());
        EXPECT_TRUE(g_sent.empty());
        EXPECT_EQ(g_warnings, std::vector<std::string>{"The password holds a character that cannot be sent."});
        EXPECT_FALSE(popup->isConnecting());
        HVariant mac;
        ASSERT_EQ(popup->valueOf(mac, QLatin1String(ZORVAN::View_EditorPopupConnect::kLastMacAddress)), 0u);
        EXPECT_STREQ(mac.toString(), "02:00:5E:10:00:01");
    }

    // Cyrillic, CJK and a character beyond the first plane: the console's
    // digest of the same text in UTF-8.
    const char* const accepted[] = {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C",
                                    "\xE5\xAF\x86\xE7\xA0\x81" "ab", "\xF0\x9F\x8E\x9B" "mix"};
    for (const char* utf8 : accepted) {
        SCOPED_TRACE(utf8);
        QByteArray digest;
        ASSERT_EQ(ZORVAN::EditorConnectLink::passwordDigest(QString::fromUtf8(utf8), &digest), 0u);
        EXPECT_EQ(digest.toStdString(), ComControl::consolePasswordDigest(utf8));
    }
    // Two CJK passwords never hash alike.
    QByteArray first;
    QByteArray second;
    ASSERT_EQ(ZORVAN::EditorConnectLink::passwordDigest(QString::fromUtf8("\xE5\xAF\x86\xE7\xA0\x81"), &first), 0u);
    ASSERT_EQ(ZORVAN::EditorConnectLink::passwordDigest(QString::fromUtf8("\xE9\x8D\xB5\xE5\x8C\x99"), &second), 0u);
    EXPECT_NE(first, second);

    g_warnings.clear();
    (void)popup->passwordEntry()->setText(QString::fromUtf8(accepted[1]));
    popup->releaseButton(popup->connectButton());
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0]["Password"], ComControl::consolePasswordDigest(accepted[1]));
    EXPECT_TRUE(g_warnings.empty());
    EXPECT_TRUE(popup->isConnecting());
    // The link fails: the wait ends.
    state(3);
    state(0);
    EXPECT_FALSE(popup->isConnecting());
}

TEST_F(ConnectViews, StatesAndReasonsEndTheWaitWithTheirMessages)
{
    ZORVAN::View_EditorPopupConnect* popup = openConnectPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->rebuildConsoleList({ctDevice("FOH", "127.0.0.1", "QZ6", 1)}), 0u);
    popup->releaseButton(popup->connectButton());
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0]["Password"], "");  // no digest of an empty text
    EXPECT_EQ(g_sent[0]["Direction"], "ServerToClient");
    state(3);
    notifyConnectView({});  // unrelated
    ASSERT_EQ(gui->notifyView({{QStringLiteral("_DisconnectedReason"), QStringLiteral("WrongPassword")}},
                              QStringLiteral("LayerEditorPopup"), QStringLiteral("View_EditorPopupConnect"), false),
              0u);
    state(0);
    EXPECT_FALSE(popup->isConnecting());
    // One message for the attempt, with its address and cause.
    EXPECT_EQ(g_warnings, (std::vector<std::string>{"Connection Failed!<br>127.0.0.1: Wrong Password!"}));
    EXPECT_EQ(popupName(), QStringLiteral("View_EditorPopupConnect"));
    // The panel left the waiting pop-up alone at state 0.
    EXPECT_EQ(popup->entries().size(), 1);
    EXPECT_TRUE(popup->connectButton()->isEnabled());
    // A "Sync" that takes no message: the wait ends at once.
    g_warnings.clear();
    ZORVAN::EditorConnectLink::setSender(&ctFailSend);
    popup->releaseButton(popup->connectButton());
    EXPECT_FALSE(popup->isConnecting());
    EXPECT_EQ(g_warnings, std::vector<std::string>{"Connection Failed!<br>127.0.0.1"});
    ZORVAN::EditorConnectLink::setSender(&ctRecordSend);
    // The link's causes, as the state 0 of a started attempt or as the
    // refusal of one that never started: each told once, with the address.
    const struct {
        const char* cause;
        bool started;
        const char* told;
    } causes[] = {
        {"Refused", true,
         "Connection Failed!<br>127.0.0.1: Connection Refused. No console takes connections at this address."},
        {"NoRoute", false,
         "Connection Failed!<br>127.0.0.1: No Route to this Address. Check the network and the address."},
        {"NoAnswer", true, "Connection Failed!<br>127.0.0.1: No Answer within 10 Seconds."},
        {"Lost", true,
         "Connection Failed!<br>127.0.0.1: Connection Lost. The console ended the connection before the link was "
         "up."},
    };
    for (const auto& row : causes) {
        SCOPED_TRACE(row.cause);
        g_warnings.clear();
        popup->releaseButton(popup->connectButton());
        ASSERT_TRUE(popup->isConnecting());
        QVariantMap args{{QStringLiteral("_ConnectFailure"), QString::fromLatin1(row.cause)}};
        if (row.started) {
            state(2);
            args.insert(QStringLiteral("_EditorState"), 0);
        }
        ASSERT_EQ(gui->notifyView(args, QStringLiteral("LayerEditorPopup"), QStringLiteral("View_EditorPopupConnect"),
                                  false),
                  0u);
        EXPECT_FALSE(popup->isConnecting());
        EXPECT_EQ(g_warnings, std::vector<std::string>{row.told});
        // The same news again (the state 0 as the panel hears it too): no
        // second message.
        ASSERT_EQ(gui->notifyView(args, QStringLiteral("LayerEditorPopup"), QStringLiteral("View_EditorPopupConnect"),
                                  false),
                  0u);
        EXPECT_EQ(g_warnings.size(), 1u);
    }
    // Synchronised: the pop-up closes.
    popup->releaseButton(popup->connectButton());
    state(4);
    state(6);
    EXPECT_EQ(popupName(), QString());
    EXPECT_TRUE(gui->inputEnabled());
}

TEST_F(ConnectViews, DirectAddressModeNeedsFourOctetsAndTabsToThePassword)
{
    ZORVAN::View_EditorPopupConnect* popup = openDirectIPPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isDirectIP());
    EXPECT_FALSE(popup->isRefreshing());
    EXPECT_FALSE(popup->consoleList()->isVisible());
    ZORVAN::Widget_LineEditIPAddress* ip = popup->ipEntry();
    EXPECT_TRUE(ip->isVisible());
    EXPECT_EQ(ip->geometry(), QRect(250, 170, 250, 48));
    ip->releaseButtonClear(nullptr);
    EXPECT_FALSE(popup->connectButton()->isEnabled());
    (void)ip->setText(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(popup->connectButton()->isEnabled());
    (void)ip->octet(2)->setText(QString());
    EXPECT_FALSE(popup->connectButton()->isEnabled());
    (void)ip->octet(2)->setText(QStringLiteral("0"));
    // Tab: address -> password -> address.
    (void)ip->octet(0)->focusEditor();
    ASSERT_TRUE(ZORVAN::hasFocusWithin(ip));
    QTest::keyClick(ip->octet(0)->editor(), Qt::Key_Tab);
    EXPECT_TRUE(ZORVAN::hasFocusWithin(popup->passwordEntry()));
    QTest::keyClick(popup->passwordEntry()->lineEdit()->editor(), Qt::Key_Tab);
    EXPECT_TRUE(ZORVAN::hasFocusWithin(ip));
    popup->releaseButton(popup->connectButton());
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0]["TargetIP"], "127.0.0.1");
    EXPECT_EQ(gui->deviceName(), QStringLiteral("127.0.0.1"));
    state(6);
    EXPECT_EQ(popupName(), QString());
    EXPECT_EQ(ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress, QStringLiteral("127.0.0.1"));
    // Back to the list on the next opening when Direct IP is switched off.
    ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("0.0.0.0");
}

// A click anywhere in a cleared box, here in the middle of its second and
// third parts, starts the typing in its first part: the address typed is
// the address entered, and Connect takes it.
TEST_F(ConnectViews, TypingIntoAClearedBoxStartsAtItsFirstPartWhereverTheClickLands)
{
    ZORVAN::View_EditorPopupConnect* popup = openDirectIPPopup();
    ASSERT_NE(popup, nullptr);
    ZORVAN::Widget_LineEditIPAddress* ip = popup->ipEntry();
    ASSERT_TRUE(ip->isVisible());
    for (const int clicked : {1, 2, 3}) {
        SCOPED_TRACE(clicked);
        // CLEAR pressed, then the focus taken elsewhere, as a user may.
        ASSERT_NE(ip->clearButton(), nullptr);
        QTest::mouseClick(ip->clearButton(), Qt::LeftButton, Qt::NoModifier, ip->clearButton()->rect().center());
        ASSERT_EQ(ip->text(), QStringLiteral("0.0.0.0"));
        ASSERT_FALSE(ip->isComplete());
        EXPECT_FALSE(popup->connectButton()->isEnabled());
        if (clicked == 3) {
            popup->passwordEntry()->lineEdit()->focusEditor();
            ASSERT_FALSE(ZORVAN::hasFocusWithin(ip));
        }
        QLineEdit* middle = ip->octet(clicked)->editor();
        QTest::mouseClick(middle, Qt::LeftButton, Qt::NoModifier, middle->rect().center());
        ASSERT_TRUE(ip->octet(0)->editor()->hasFocus());
        ASSERT_NO_FATAL_FAILURE(ctTypeIntoFocus(QStringLiteral("192.0.2.99")));
        EXPECT_EQ(ip->text(), QStringLiteral("192.0.2.99"));
        EXPECT_TRUE(popup->connectButton()->isEnabled());
    }
    // A box that holds an address keeps the click where it lands.
    QLineEdit* third = ip->octet(2)->editor();
    QTest::mouseClick(third, Qt::LeftButton, Qt::NoModifier, third->rect().center());
    EXPECT_TRUE(third->hasFocus());
    ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("0.0.0.0");
}

// The pre-filled address is typed over as a whole; a connect that nobody
// answers ends after the link's time-out with one failure message, drops
// the attempt, and the state 0 that follows adds no second message.
TEST_F(ConnectViews, TypedAddressReplacesThePrefilledOneAndAnUnansweredConnectEnds)
{
    ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("0.0.0.0");
    ZORVAN::View_EditorPopupConnect* popup = openDirectIPPopup();
    ASSERT_NE(popup, nullptr);
    ZORVAN::Widget_LineEditIPAddress* ip = popup->ipEntry();
    ASSERT_EQ(ip->text(), QStringLiteral("0.0.0.0"));
    QTest::mouseClick(ip->octet(0)->editor(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 12));
    ASSERT_TRUE(ip->octet(0)->editor()->hasFocus());
    ASSERT_NO_FATAL_FAILURE(ctTypeIntoFocus(QStringLiteral("192.168.0.10")));
    EXPECT_EQ(ip->text(), QStringLiteral("192.168.0.10"));
    ASSERT_TRUE(popup->connectButton()->isEnabled());

    // The spinner shows after the connect delay (a coarse second) and goes
    // with the failure: the answer's time-out leaves it a second to be seen
    // in, on a loaded machine too (its text still says two seconds).
    ZORVAN::EditorConnectLink::setAnswerTimeoutMs(2000);
    QSignalSpy failed(popup, &ZORVAN::View_EditorPopupConnect::connectFailed);
    popup->releaseButton(popup->connectButton());
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0]["TargetIP"], "192.168.0.10");
    EXPECT_TRUE(popup->isConnecting());
    // The spinner turns while the pop-up waits, over a ground that is
    // painted again under each frame: its frames are not opaque.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup->progressIndicator()->isVisible(); }, 20000));
    EXPECT_FALSE(popup->progressIndicator()->testAttribute(Qt::WA_OpaquePaintEvent));
    // The failure itself, whether it came before this wait began or after
    // (a spy's wait sees only what comes while it waits).
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 10000));
    ZORVAN::EditorConnectLink::setAnswerTimeoutMs(0);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(popup->isConnecting());
    EXPECT_FALSE(popup->progressIndicator()->isVisible());
    const std::vector<std::string> told{"Connection Failed!<br>192.168.0.10: No Answer within 2 Seconds."};
    EXPECT_EQ(g_warnings, told);
    EXPECT_EQ(ctCount("Disconnect"), 1);
    state(2);
    state(0);
    EXPECT_EQ(g_warnings, told);
    EXPECT_EQ(popupName(), QStringLiteral("View_EditorPopupConnect"));
    EXPECT_TRUE(popup->connectButton()->isEnabled());
    ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("0.0.0.0");
}

}  // namespace

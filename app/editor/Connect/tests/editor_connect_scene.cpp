// Screenshot scene "editor-connect": the editor (QZ6, 100 %) with the connect
// pop-up listing the stand-in consoles that answer the discovery on
// loopback, then the About and Legal dialogs. The output PNG path is the
// last argument; the dialogs are saved beside it as editor-connect-about.png
// and editor-connect-legal.png. With "twins" first (scene
// "editor-connect-twins") the list holds two consoles that answer with the
// same name and MAC from different addresses, told apart by the address in
// each row, and no dialog is saved. With "full-selected" first (scene
// "editor-connect-full-selected") the console that takes no more
// connections is the selected row, its mark the selected row's picture, and
// no dialog is saved. With "direct-ip" first (scene
// "editor-connect-direct-ip") the pop-up in Direct IP, its box cleared with
// CLEAR, clicked in its middle and 192.0.2.99 typed as a user types it: the
// address stands whole in the box and Connect is lit. With "refused" first (scene
// "editor-connect-refused") the pop-up connects by Direct IP to 127.0.0.1,
// where nothing takes the connection, and the picture is the message the
// user gets, over the pop-up. With "refused-panel" first (scene
// "editor-connect-refused-panel") the same refused attempt, the message
// answered with OK: the picture is the pop-up and the connection panel as
// they stand a moment later, with no "Disconnected." strip (nothing was
// connected). With "lost" first (scene "editor-connect-lost") the pop-up
// connects by Direct IP to 127.0.0.1, where a listener takes the connection
// and closes it at once, before the link is up: the picture is the message
// the user gets, over the pop-up. With "portheld" first (scene
// "editor-connect-port-held") another program holds the discovery's UDP port
// on the adapter's address: the pop-up's list is empty and says why.

#include "connect_standin.h"

#include "../../tests/editor_link_fault_relay.h"
#include "../../tests/editor_scene_support.h"

#include "Dialogs/ZorvanEditorModalDlg.h"
#include "ZorvanApplication.h"
#include "ZorvanClientSyncThread.h"
#include "ZorvanEditorWindow.h"

#include "ThreadMessage.h"
#include "ZorvanHSDPListener.h"

#include "Connect/View_EditorPopupConnect.h"
#include "Keyboard/Widget_LineEditIPAddress.h"
#include "ZorvanEditorSetting.h"
#include "gui_PAButton.h"
#include "gui_PALineEdit.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::vector<ZORVAN::ZorvanClientSyncThread::Adapter> ecsAdapters()
{
    return {{"lo", hsdptest::text(ConnectTest::editorAddress())}};
}

bool g_ecsTwins = false;
bool g_ecsFullSelected = false;
bool g_ecsRefused = false;
bool g_ecsRefusedPanel = false;
bool g_ecsLost = false;
bool g_ecsPortHeld = false;
bool g_ecsDirectIP = false;

// The message a refused connection shows, as the user sees it: the box
// (the pop-up's own warning box, shown without waiting) drawn over the
// canvas, saved into the output.
QString g_ecsOutput;
QWidget* g_ecsCanvas = nullptr;
int g_ecsResult = 1;
QString g_ecsMessage;

void ecsShowWarning(const QString& title, const QString& text)
{
    if (g_ecsRefusedPanel) {
        // Answered with OK at once.
        g_ecsMessage = text;
        return;
    }
    g_ecsMessage = text;
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, g_ecsCanvas);
    box.show();
    QApplication::processEvents();
    QPixmap shot = g_ecsCanvas != nullptr ? g_ecsCanvas->grab() : QPixmap();
    const QPixmap message = box.grab();
    if (!shot.isNull() && !message.isNull()) {
        QPainter painter(&shot);
        painter.drawPixmap((shot.width() - message.width()) / 2, (shot.height() - message.height()) / 2, message);
    }
    g_ecsResult = !shot.isNull() && shot.save(g_ecsOutput) ? 0 : 1;
    box.close();
}

// A loopback port where nothing listens: bound, noted and closed again.
// A click as the application gives it to a widget that takes the focus on
// a click: the focus first, then the press and the release.
void ecsUserClick(QWidget* w, const QPoint& at)
{
    if ((w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
        w->setFocus(Qt::MouseFocusReason);
    }
    EditorScene::click(w, at);
}

// The address typed key by key into the widget of window that has the
// focus, as a user types it.
void ecsType(QWidget* window, const QString& text)
{
    for (const QChar c : text) {
        QWidget* focus = window->focusWidget();
        if (focus == nullptr) {
            return;
        }
        const int key = c == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_0 + c.digitValue();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focus, &release);
    }
}

unsigned short ecsClosedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0) {
        return 0;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(local);
    const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0 &&
                       ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    ::close(probe);
    return bound ? ntohs(local.sin_port) : 0;
}

const std::vector<ConnectTest::StandInConsole>& ecsConsoles()
{
    static const std::vector<ConnectTest::StandInConsole> consoles = {
        {"FOH Main", "QZ6", {127, 0, 0, 1}, 0x01},
        {"Monitor World", "QZ6", {127, 0, 0, 2}, 0x02, true},
        {"Studio B", "QZ4", {127, 0, 0, 3}, 0x03},
    };
    static const std::vector<ConnectTest::StandInConsole> twins = {
        {"FOH Main", "QZ6", {127, 0, 0, 1}, 0x01},
        {"FOH Main", "QZ6", {127, 0, 0, 4}, 0x01},
        {"Monitor World", "QZ6", {127, 0, 0, 2}, 0x02},
    };
    return g_ecsTwins ? twins : consoles;
}

std::size_t ecsFound()
{
    std::vector<ZORVAN::ZorvanHSDPDeviceInfo> found;
    (void)ZORVAN::ZorvanHSDPListener::getInstance().getServiceList(&found, "_hpax-qz");
    return found.size();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    const QString output = EditorScene::outputPath(argc, argv);
    g_ecsTwins = argc > 2 && std::strcmp(argv[1], "twins") == 0;
    g_ecsFullSelected = argc > 2 && std::strcmp(argv[1], "full-selected") == 0;
    g_ecsRefusedPanel = argc > 2 && std::strcmp(argv[1], "refused-panel") == 0;
    g_ecsLost = argc > 2 && std::strcmp(argv[1], "lost") == 0;
    g_ecsRefused = (argc > 2 && std::strcmp(argv[1], "refused") == 0) || g_ecsRefusedPanel || g_ecsLost;
    g_ecsPortHeld = argc > 2 && std::strcmp(argv[1], "portheld") == 0;
    g_ecsDirectIP = argc > 2 && std::strcmp(argv[1], "direct-ip") == 0;
    g_ecsOutput = output;
    const QString about = QFileInfo(output).dir().filePath(QStringLiteral("editor-connect-about.png"));
    const QString legal = QFileInfo(output).dir().filePath(QStringLiteral("editor-connect-legal.png"));
    char* args[] = {argv[0], nullptr};
    int count = 1;
    int result = 1;
    // "lost": a listener on loopback that closes each connection it takes
    // at once (no console behind it).
    std::unique_ptr<EdTest::LinkFaultRelay> closer;
    if (g_ecsLost) {
        closer = std::make_unique<EdTest::LinkFaultRelay>(0);
        EdTest::LinkFaultRelay::Plan plan;
        plan.atAccept = true;
        plan.way = EdTest::LinkFaultRelay::Way::Close;
        closer->arm(plan);
    }
    ZORVAN::ZorvanClientSyncThread::setAdapterLister(&ecsAdapters);
    const EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(0);
        auto* poll = new QTimer(&gui);
        int waited = 0;
        int phase = 0;
        QObject::connect(poll, &QTimer::timeout, [&, poll, waited, phase]() mutable {
            waited += 100;
            if (phase == 0) {
                // Started: the discovery runs on the loopback adapter.
                if (!EditorScene::isStarted(gui, system)) {
                    if (waited < 60000) {
                        return;
                    }
                }
                if (g_ecsPortHeld) {
                    // Another program holds the discovery's port on the
                    // adapter's address, for the rest of the run.
                    static const hsdptest::UdpPeer holder(ConnectTest::editorAddress(), HSDP::HSDP_PORT);
                    (void)holder;
                }
                TMS::AbstractMessage m;
                (void)m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
                (void)m.setString("CommandName", "SetInterface");
                (void)m.setString("Interface", "lo");
                (void)m.sendWithWaiting("Sync");
                phase = 1;
                return;
            }
            if (phase == 1 && g_ecsRefused) {
                // Direct IP to a loopback port that refuses (or whose
                // listener closes the connection); the message the user
                // gets is the picture.
                ZORVAN::ZorvanClientSyncThread::setConsolePort(closer != nullptr ? closer->port() : ecsClosedPort());
                ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("127.0.0.1");
                (void)gui.openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), true);
                phase = 3;
                return;
            }
            if (phase == 3) {
                auto* popup =
                    qobject_cast<ZORVAN::View_EditorPopupConnect*>(gui.currentViewOfLayer("LayerEditorPopup"));
                if (popup == nullptr) {
                    if (waited < 60000) {
                        return;
                    }
                    poll->stop();
                    (void)gui.mainWindow()->close();
                    return;
                }
                poll->stop();
                g_ecsCanvas = gui.mainWindow()->canvas();
                gui.mainWindow()->move(0, 0);
                ZORVAN::View_EditorPopupConnect::setWarningBox(&ecsShowWarning);
                UIWidgets::PAButton* direct = popup->directIPButton();
                (void)direct->setState(1, true);
                popup->releasedDirectIPButton(direct);
                QObject::connect(popup, &ZORVAN::View_EditorPopupConnect::connectFailed, gui.mainWindow(), [&] {
                    std::fprintf(stderr, "editor-connect-%s: %s\n", g_ecsLost ? "lost" : "refused",
                                 qPrintable(g_ecsMessage));
                    if (g_ecsRefusedPanel) {
                        // A moment later: the warnings are polled and a
                        // strip would have slid in by now.
                        QTimer::singleShot(1500, gui.mainWindow(), [&] {
                            const bool refused = g_ecsMessage.contains(QStringLiteral("Connection Refused"));
                            result = EditorScene::grab(gui.mainWindow()->canvas(), g_ecsOutput) && refused ? 0 : 1;
                            (void)gui.mainWindow()->close();
                        });
                        return;
                    }
                    const QString expected =
                        g_ecsLost ? QStringLiteral("Connection Lost") : QStringLiteral("Connection Refused");
                    result = g_ecsResult == 0 && g_ecsMessage.contains(expected) ? 0 : 1;
                    QTimer::singleShot(0, gui.mainWindow(), [&] { (void)gui.mainWindow()->close(); });
                });
                popup->releaseButton(popup->connectButton());
                return;
            }
            if (phase == 1 && g_ecsDirectIP) {
                (void)gui.openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), true);
                phase = 4;
                return;
            }
            if (phase == 4) {
                auto* popup =
                    qobject_cast<ZORVAN::View_EditorPopupConnect*>(gui.currentViewOfLayer("LayerEditorPopup"));
                if (popup == nullptr && waited < 60000) {
                    return;
                }
                poll->stop();
                ZORVAN::ZorvanClientWindow* w = gui.mainWindow();
                w->move(0, 0);
                ZORVAN::Widget_LineEditIPAddress* box = popup != nullptr ? popup->ipEntry() : nullptr;
                if (box != nullptr) {
                    UIWidgets::PAButton* direct = popup->directIPButton();
                    (void)direct->setState(1, true);
                    popup->releasedDirectIPButton(direct);
                    EditorScene::settle(200);
                    ecsUserClick(box->clearButton(), box->clearButton()->rect().center());
                    // The middle of the box: its second part's right end.
                    QWidget* middle = box->octet(1)->editor();
                    ecsUserClick(middle, QPoint(middle->width() - 4, middle->height() / 2));
                    ecsType(box->window(), QStringLiteral("192.0.2.99"));
                    EditorScene::settle(300);
                }
                const bool typed = box != nullptr && box->text() == QLatin1String("192.0.2.99") &&
                                   popup->connectButton()->isEnabled();
                std::fprintf(stderr, "editor-connect-direct-ip: the box reads %s, Connect %s\n",
                             box != nullptr ? qPrintable(box->text()) : "(none)",
                             popup != nullptr && popup->connectButton()->isEnabled() ? "lit" : "grey");
                result = EditorScene::grab(w->canvas(), output) && typed ? 0 : 1;
                (void)gui.closeView(QStringLiteral("LayerEditorPopup"), QString(), false);
                (void)w->close();
                return;
            }
            if (phase == 1 && g_ecsPortHeld) {
                // No console can answer: the list says why.
                (void)gui.openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), true);
                phase = 2;
                return;
            }
            if (phase == 1) {
                // The stand-ins answer until all are listed.
                if (waited % 500 == 0) {
                    (void)ConnectTest::announce(ecsConsoles());
                }
                if (ecsFound() < ecsConsoles().size() && waited < 60000) {
                    return;
                }
                (void)gui.openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), true);
                phase = 2;
                return;
            }
            poll->stop();
            ZORVAN::ZorvanClientWindow* w = gui.mainWindow();
            QTimer::singleShot(900, w, [&, w] {
                w->move(0, 0);
                // Counted while the pop-up shows them: closing it ends the
                // discovery and empties the list.
                const std::size_t shown = ecsFound();
                auto* popup =
                    qobject_cast<ZORVAN::View_EditorPopupConnect*>(gui.currentViewOfLayer("LayerEditorPopup"));
                const bool listed = g_ecsPortHeld ? shown == 0 && popup != nullptr && !popup->discoveryNote().isEmpty()
                                                  : shown == ecsConsoles().size();
                if (g_ecsFullSelected && popup != nullptr) {
                    // "Monitor World" (the full one) sorts second.
                    popup->cellPressed(1);
                    QApplication::processEvents();
                }
                // The canvas itself: the window's graphics view drops the
                // pop-up's dimming when it is grabbed.
                bool ok = EditorScene::grab(w->canvas(), output) && listed;
                (void)gui.closeView(QStringLiteral("LayerEditorPopup"), QString(), false);
                if (!g_ecsTwins && !g_ecsPortHeld && !g_ecsFullSelected) {
                    ZORVAN::ZorvanEditorAboutDlg dialog(w);
                    dialog.show();
                    QApplication::processEvents();
                    ok = EditorScene::grab(&dialog, about) && ok;
                }
                if (!g_ecsTwins && !g_ecsPortHeld && !g_ecsFullSelected) {
                    ZORVAN::ZorvanEditorLegalDlg dialog(w);
                    dialog.resize(640, 700);
                    dialog.show();
                    QApplication::processEvents();
                    ok = EditorScene::grab(&dialog, legal) && ok;
                }
                std::fprintf(stderr, "editor-connect: %zu consoles listed, canvas %dx%d\n", shown,
                             w->canvas()->width(), w->canvas()->height());
                result = ok ? 0 : 1;
                (void)w->close();
            });
        });
        poll->start(100);
    };
    (void)ZORVAN::runEditor(count, args, options);
    ZORVAN::ZorvanClientSyncThread::setAdapterLister(nullptr);
    ZORVAN::ZorvanClientSyncThread::setConsolePort(0);
    ZORVAN::View_EditorPopupConnect::setWarningBox(nullptr);
    closer.reset();
    return result;
}

// Screenshot scene "editor-connect": the editor (QZ6, 100 %) with the connect
// pop-up listing the stand-in consoles that answer the discovery on
// loopback, then the About and Legal dialogs. The output PNG path is the
// last argument; the dialogs are saved beside it as editor-connect-about.png
// and editor-connect-legal.png. With "twins" first (scene
// "editor-connect-twins") the list holds two consoles that answer with the
// same name and MAC from different addresses, told apart by the address in
// each row, and no dialog is saved.

#include "connect_standin.h"

#include "../../tests/editor_scene_support.h"

#include "Dialogs/ZorvanEditorModalDlg.h"
#include "ZorvanApplication.h"
#include "ZorvanClientSyncThread.h"
#include "ZorvanEditorWindow.h"

#include "ThreadMessage.h"
#include "ZorvanHSDPListener.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::vector<ZORVAN::ZorvanClientSyncThread::Adapter> ecsAdapters()
{
    return {{"lo", hsdptest::text(ConnectTest::editorAddress())}};
}

bool g_ecsTwins = false;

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
    const QString about = QFileInfo(output).dir().filePath(QStringLiteral("editor-connect-about.png"));
    const QString legal = QFileInfo(output).dir().filePath(QStringLiteral("editor-connect-legal.png"));
    char* args[] = {argv[0], nullptr};
    int count = 1;
    int result = 1;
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
                TMS::AbstractMessage m;
                (void)m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
                (void)m.setString("CommandName", "SetInterface");
                (void)m.setString("Interface", "lo");
                (void)m.sendWithWaiting("Sync");
                phase = 1;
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
                const bool listed = shown == ecsConsoles().size();
                // The canvas itself: the window's graphics view drops the
                // pop-up's dimming when it is grabbed.
                bool ok = EditorScene::grab(w->canvas(), output) && listed;
                (void)gui.closeView(QStringLiteral("LayerEditorPopup"), QString(), false);
                if (!g_ecsTwins) {
                    ZORVAN::ZorvanEditorAboutDlg dialog(w);
                    dialog.show();
                    QApplication::processEvents();
                    ok = EditorScene::grab(&dialog, about) && ok;
                }
                if (!g_ecsTwins) {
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
    return result;
}

// Screenshot scene "editor-start": the editor after start with QZ6, offline,
// at 150 %, grabbed once the working screens are open. The output PNG path
// is the last argument.

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSelectMixerTypeDlg.h"
#include "ZorvanEditorSetting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    char* args[] = {argv[0], nullptr};
    int count = 1;
    int result = 1;
    ZORVAN::EditorRunOptions options;
    options.debugConsolePort = 0;
    options.instanceName = "/tmp/zv_editor_scene_instance";
    options.runStartDialog = [](ZORVAN::ZorvanEditorSelectMixerTypeDlg& dlg) {
        dlg.modelButton(1)->click();
        dlg.startButtonClicked();
        return true;
    };
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        // Offline: no adapter is offered, so nothing is announced.
        ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
            return QVector<ZORVAN::EditorNetworkInterface>();
        };
        ZORVAN::ZorvanEditorSeams::instance().question = [](QWidget*, const QString&, const QString&,
                                                           const QStringList&, int) { return 1; };
        ZORVAN::ZorvanEditorSetting::instance().scaleIndex = 1;
        ZORVAN::ZorvanEditorSetting::instance().maximize = false;
        auto* poll = new QTimer(&gui);
        int waited = 0;
        QObject::connect(poll, &QTimer::timeout, [&, poll, waited]() mutable {
            waited += 100;
            const bool ready = system.info("ProductState") == 1 && gui.currentViewOfLayer("LayerLogin") == nullptr;
            if (!ready && waited < 60000) {
                return;
            }
            poll->stop();
            ZORVAN::ZorvanClientWindow* w = gui.mainWindow();
            QTimer::singleShot(800, w, [&, w, ready] {
                w->move(0, 0);
                const QPixmap shot = w->grab();
                result = shot.save(output) && ready ? 0 : 1;
                std::fprintf(stderr, "editor-start: ProductState %d, window %dx%d\n", system.info("ProductState"),
                             w->width(), w->height());
                (void)w->close();
            });
        });
        poll->start(100);
    };
    (void)ZORVAN::runEditor(count, args, options);
    return result;
}

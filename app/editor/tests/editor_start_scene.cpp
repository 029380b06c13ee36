// Screenshot scene "editor-start": the editor after start with QZ6, offline,
// at 150 %, grabbed once the working screens are open and the working
// screen's opening has ended (the overview fades in from black over its
// first 800 ms: a grab during the fade shows it half dark). The output PNG
// path is the last argument.

#include "editor_scene_support.h"

#include "ZorvanApplication.h"

#include "gui_View.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// The main layer's screen has ended its opening: it stands open and no
// curtain of its opening ("FloatingWidget", the black the overview fades
// away) is left in front of it.
bool mainScreenOpened(ZORVAN::ZorvanClientGUI& gui)
{
    const UIWidgets::View* view = gui.currentViewOfLayer(QStringLiteral("LayerMain"));
    if (view == nullptr || view->isHidden()) {
        return false;
    }
    const QList<QWidget*> curtains = view->findChildren<QWidget*>(QStringLiteral("FloatingWidget"));
    return std::all_of(curtains.begin(), curtains.end(), [](const QWidget* w) { return w->isHidden(); });
}

// Looks every 20 ms until the main layer's screen has ended its opening,
// for 10 s at the most, then calls then(opened) once.
void whenMainScreenOpened(ZORVAN::ZorvanClientGUI& gui, std::function<void(bool)> then)
{
    auto* poll = new QTimer(&gui);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, [&gui, poll, waited, then = std::move(then)] {
        const bool opened = mainScreenOpened(gui);
        if (!opened && waited.elapsed() < 10000) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        if (!opened) {
            std::fprintf(stderr, "editor-start: the main screen's opening did not end\n");
        }
        then(opened);
    });
    poll->start(20);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    const QString output = EditorScene::outputPath(argc, argv);
    char* args[] = {argv[0], nullptr};
    int count = 1;
    int result = 1;
    const EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            whenMainScreenOpened(gui, [&, ready](bool opened) {
                EditorScene::grabMainWindowLater(gui, system, 300, "editor-start", output, ready && opened, result);
            });
        });
    };
    (void)ZORVAN::runEditor(count, args, options);
    return result;
}

// Screenshot scene "editor-settings-file-pipe": the editor started on the
// QZ6, offline, with a named pipe at its settings file's name (never opened:
// the start goes on with the defaults). Grabbed once the start's warning
// stands on the working screen: the settings cannot be saved because the
// settings file is not a regular file. The output PNG path is the last
// argument.

#include "editor_scene_support.h"

#include "ZorvanApplication.h"

#include "Confirmation/View_ConfirmWarning.h"

#include <QFile>
#include <QPropertyAnimation>

#include <cstdio>

#include <sys/stat.h>

namespace {

bool sfSay(const char* step, bool ok)
{
    std::fprintf(stderr, "editor-settings-file-pipe: %s %s\n", step, ok ? "ok" : "FAILED");
    return ok;
}

// The console screen's alert (the confirmation layer's warning box) stands,
// its panel at the end of its slide.
bool sfAlertShown(ZORVAN::ZorvanClientGUI& gui)
{
    auto* alert =
        qobject_cast<ZORVAN::View_ConfirmWarning*>(gui.currentViewOfLayer(QStringLiteral("LayerConfirmation")));
    const QAbstractAnimation* slide = alert != nullptr ? alert->slideAnimation() : nullptr;
    return alert != nullptr && alert->isVisible() && slide != nullptr &&
           slide->state() == QAbstractAnimation::Stopped && slide->currentTime() >= slide->duration();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    const QString output = EditorScene::outputPath(argc, argv);
    int result = 1;
    const EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    if (!sfSay("pipe at the settings file", ::mkfifo(QFile::encodeName(options.settingsPath).constData(), 0600) == 0)) {
        return 1;
    }
    // The message the end gives once the window has gone is kept off the
    // screen: the run never waits for a user.
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(1);
        ZORVAN::ZorvanEditorSeams::instance().message = [](QWidget*, const QString&, const QString& text) {
            std::fprintf(stderr, "editor-settings-file-pipe: at the end: %s\n", text.toUtf8().constData());
        };
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            gui.mainWindow()->move(0, 0);
            // The start's warning: a box of its own over the working screen.
            const bool shown = sfSay("start", ready) &&
                               sfSay("warning", EditorScene::settleUntil([&gui] { return sfAlertShown(gui); }, 20000));
            // The canvas shows the panel at its next paint after the slide.
            EditorScene::settle(1000);
            result = shown && sfSay("grab", EditorScene::grab(gui.mainWindow(), output)) ? 0 : 1;
            EditorScene::closeAndQuit(gui);
        });
    };
    (void)EditorScene::runAs("editor_settings_file_scene", options);
    return result;
}

// Screenshot scene "editor-start": the editor after start with QZ6, offline,
// at 150 %, grabbed once the working screens are open. The output PNG path
// is the last argument.

#include "editor_scene_support.h"

#include "ZorvanApplication.h"

#include <cstdio>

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
            EditorScene::grabMainWindowLater(gui, system, 800, "editor-start", output, ready, result);
        });
    };
    (void)ZORVAN::runEditor(count, args, options);
    return result;
}

// Screenshot scenes "editor-frame", "editor-frame-group",
// "editor-frame-output" and "editor-frame-paged": the editor with QZ6,
// offline, at 100 %, its strip row, master section and panels open. With
// "--group" the group bank is selected with DCA 1 (two members) as the
// selected channel, so the member strips and the fixed DCA unit show; with
// "--output" the output bank with named mixes; with "--pages N" the INPUT
// key is pressed N more times, paging the row by eight strips each; with
// "--drag" the third strip's fader is dragged up and let go; with
// "--maximized" the window is maximised through the Window menu's Maximize,
// as a user does. The output PNG path is the last argument.

#include "../../tests/editor_scene_support.h"

#include "ZorvanApplication.h"

#include "ZorvanChInfo.h"
#include "faderbank_DCAChList.h"


#include "gui_View.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void frameSceneWrite(ZORVAN::ZorvanClientGUI& gui, const char* address, const HVariant& value)
{
    (void)gui.writeParameter(address, value);
    (void)gui.onMemoryChangedEvent();
}

// Names and colours that make the strips readable in the picture.
void frameSceneLabels(ZORVAN::ZorvanClientGUI& gui)
{
    static const char* const names[] = {"Kick", "Snare", "HiHat", "Tom 1", "Tom 2", "OH L", "OH R", "Bass",
                                        "Gtr 1", "Gtr 2", "Keys L", "Keys R", "Vox 1", "Vox 2", "Vox 3", "Sax"};
    static const char* const colours[] = {"Red", "Red", "Yellow", "Yellow", "Yellow", "Orange", "Orange", "Blue",
                                          "Green", "Green", "Purple", "Purple", "SkyBlue", "SkyBlue", "SkyBlue",
                                          "Pink"};
    static const char* const icons[] = {"Kick", "Snare", "Hi-Hat", "TomTom", "FloorTom", "Cymbal", "Cymbal",
                                        "E.Bass", "E.Guitar", "A.Guitar", "Keyboard", "Keyboard", "Male",
                                        "Female", "Choir", "Saxophone"};
    for (int i = 0; i < 16; ++i) {
        const std::string base = "/Mixing/InputChannel:" + std::to_string(i) + "/Label:0/";
        frameSceneWrite(gui, (base + "Name:0").c_str(), HVariant(names[i], 16));
        frameSceneWrite(gui, (base + "Color:0").c_str(), HVariant(colours[i], 16));
        frameSceneWrite(gui, (base + "Icon:0").c_str(), HVariant(icons[i], 16));
        const std::string level = "/Mixing/InputChannel:" + std::to_string(i) + "/Fader:0/Level:0";
        frameSceneWrite(gui, level.c_str(), HVariant(static_cast<std::int32_t>(-400 * (i % 6))));
    }
}

// Output names as an engineer types them, some too long for a strip.
void frameSceneOutputLabels(ZORVAN::ZorvanClientGUI& gui)
{
    static const char* const names[] = {"Wedge 1", "Wedge 2", "Drum Fill", "Side L", "Side R", "Keys IEM",
                                        "Vox IEM", "Broadcast Feed"};
    for (int i = 0; i < 8; ++i) {
        const std::string base = "/Mixing/Mix:" + std::to_string(i) + "/Label:0/Name:0";
        frameSceneWrite(gui, base.c_str(), HVariant(names[i], 16));
    }
}

// Presses and releases the fader-bank view's INPUT key as a click does.
void frameScenePressInput(ZORVAN::ZorvanClientGUI& gui)
{
    UIWidgets::ViewHolder* holder = gui.viewHolder(QStringLiteral("View_EditorFaderBank"));
    QWidget* keys = holder != nullptr ? holder->view() : nullptr;
    auto* input = keys != nullptr ? keys->findChild<QWidget*>(QStringLiteral("Button_Input")) : nullptr;
    if (input == nullptr) {
        std::fprintf(stderr, "no INPUT key\n");
        return;
    }
    const QPointF at(20, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(input, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(input, &release);
    (void)gui.onMemoryChangedEvent();
    (void)FaderBank::DCAChList::getInstance().update();
}

// Drags the fader of the row's third strip up and lets go, as a user does.
void frameSceneDragFader(ZORVAN::ZorvanClientGUI& gui)
{
    UIWidgets::ViewHolder* holder = gui.viewHolder(QStringLiteral("View_EditorChStrip"));
    QWidget* row = holder != nullptr ? holder->view() : nullptr;
    QList<QWidget*> faders;
    if (row != nullptr) {
        faders = row->findChildren<QWidget*>(QStringLiteral("ChStripFader"));
    }
    QWidget* fader = nullptr;
    for (QWidget* f : faders) {
        if (f->isVisible() && f->mapTo(row, QPoint(0, 0)).x() / 52 == 2) {
            fader = f;
        }
    }
    if (fader == nullptr) {
        std::fprintf(stderr, "no fader to drag\n");
        return;
    }
    // The window active, as under the user's pointer, so the fader can
    // take the focus.
    gui.mainWindow()->activateWindow();
    const QPoint from(20, fader->height() - 12);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fader, &press);
    for (int dy = 4; dy <= 28; dy += 4) {
        QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(0, dy)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(fader, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(from - QPoint(0, 28)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(fader, &release);
}

// Checks the Window menu's Maximize, as a user does. Without a window
// manager (a bare X server) nobody gives the maximised window the screen,
// so the scene then gives it the screen's free area, as one would.
void frameSceneMaximize(ZORVAN::ZorvanClientGUI& gui)
{
    QWidget* window = gui.mainWindow();
    bool checked = false;
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("&Maximize") && action->isEnabled()) {
            // Checked again when a late sizing undid it.
            if (action->isChecked()) {
                action->setChecked(false);
            }
            action->setChecked(true);
            checked = true;
        }
    }
    if (!checked) {
        std::fprintf(stderr, "no Maximize action enabled\n");
        return;
    }
    QTimer::singleShot(200, window, [window] {
        const QRect free = window->screen() != nullptr ? window->screen()->availableGeometry() : QRect();
        if (!free.isEmpty() && window->frameGeometry() != free) {
            window->setGeometry(free);
        }
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--group] <output.png>\n", argv[0]);
        return 2;
    }
    bool group = false;
    bool outputBank = false;
    int pages = 0;
    bool drag = false;
    bool maximized = false;
    for (int i = 1; i < argc - 1; ++i) {
        group = group || std::strcmp(argv[i], "--group") == 0;
        outputBank = outputBank || std::strcmp(argv[i], "--output") == 0;
        drag = drag || std::strcmp(argv[i], "--drag") == 0;
        maximized = maximized || std::strcmp(argv[i], "--maximized") == 0;
        if (std::strcmp(argv[i], "--pages") == 0 && i + 2 < argc) {
            pages = std::atoi(argv[i + 1]);
        }
    }
    const QString output = EditorScene::outputPath(argc, argv);
    char* args[] = {argv[0], nullptr};
    int count = 1;
    int result = 1;
    // A fresh user data folder: no backup of an earlier run is restored.
    const EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(0);
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            frameSceneLabels(gui);
            frameSceneWrite(gui, "/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(std::uint8_t{0}));
            if (group) {
                using ZORVAN::ZorvanChInfo;
                frameSceneWrite(gui, "/Mixing/InputChannel:12/DCAGroup:0/Assign:0", HVariant(std::uint32_t{1}));
                frameSceneWrite(gui, "/Mixing/InputChannel:13/DCAGroup:0/Assign:0", HVariant(std::uint32_t{1}));
                frameSceneWrite(gui, "/ConsoleSetup/FaderBank:0/SelectedBank:0", HVariant(std::uint8_t{3}));
                frameSceneWrite(gui, "/ConsoleSetup/Common:0/SelectedCH:0",
                                HVariant(ZorvanChInfo(ZorvanChInfo::kDCA, 0).encode()));
            } else if (outputBank) {
                frameSceneOutputLabels(gui);
                frameSceneWrite(gui, "/ConsoleSetup/FaderBank:0/SelectedBank:0", HVariant(std::uint8_t{2}));
                frameSceneWrite(gui, "/ConsoleSetup/Common:0/SelectedCH:0",
                                HVariant(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMix, 0).encode()));
            } else {
                frameSceneWrite(gui, "/ConsoleSetup/FaderBank:0/SelectedBank:0", HVariant(std::uint8_t{0}));
                frameSceneWrite(gui, "/ConsoleSetup/Common:0/SelectedCH:0",
                                HVariant(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kInput, 1).encode()));
            }
            (void)FaderBank::DCAChList::getInstance().setDirty();
            if (drag) {
                QTimer::singleShot(400, &gui, [&gui] { frameSceneDragFader(gui); });
            }
            if (maximized) {
                QTimer::singleShot(200, &gui, [&gui] { frameSceneMaximize(gui); });
            }
            if (pages > 0) {
                // The row shows the input bank first, then each press pages.
                QTimer::singleShot(400, &gui, [&gui, pages] {
                    for (int p = 0; p < pages; ++p) {
                        frameScenePressInput(gui);
                    }
                });
            }
            if (!maximized) {
                EditorScene::grabMainWindowLater(gui, system, 1200, "editor-frame", output, ready, result);
                return;
            }
            // A maximised window is grabbed once it has the screen's free
            // area, however late a busy machine gives it (the editor's own
            // first sizing may still come after the Maximize and shrink it
            // again, so the Maximize is repeated until it holds).
            auto* poll = new QTimer(&gui);
            poll->setInterval(250);
            QObject::connect(poll, &QTimer::timeout, &gui, [&gui, &system, &output, ready, &result, poll] {
                static int rounds = 0;
                ++rounds;
                QWidget* window = gui.mainWindow();
                const QRect free = window->screen() != nullptr ? window->screen()->availableGeometry() : QRect();
                const bool wide = !free.isEmpty() && window->width() == std::min(free.width(), window->maximumWidth());
                if (wide && rounds >= 8) {
                    poll->stop();
                    EditorScene::grabMainWindowLater(gui, system, 800, "editor-frame", output, ready, result);
                } else if (rounds >= 120) {
                    poll->stop();
                    std::fprintf(stderr, "the window never took the screen\n");
                    EditorScene::grabMainWindowLater(gui, system, 0, "editor-frame", output, false, result);
                } else if (!wide && rounds % 4 == 0) {
                    frameSceneMaximize(gui);
                }
            });
            poll->start();
        });
    };
    (void)ZORVAN::runEditor(count, args, options);
    return result;
}

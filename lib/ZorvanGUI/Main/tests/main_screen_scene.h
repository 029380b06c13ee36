#pragma once

// The editor's console screen of a screenshot scene: the memory of the
// scene's model (QZ6 unless the scene's name picks another), the
// console GUI system with its test banks and the editor's layers at their
// rectangles. The scene registers its views on `screen`, then calls show();
// the helpers write and select as a user's edits would arrive.

#include "main_screens_test_support.h"
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "ZorvanMeterPool.h"

#include <QAbstractAnimation>

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>

namespace MainTest {

struct SceneScreen {
    SceneScreen()
    {
        if (hlib_failed(memory.result)) {
            return;
        }
        ZgScene::attach(gui);
        screen = std::make_unique<EditorScreen>(&gui);
    }
    SceneScreen(const SceneScreen&) = delete;
    SceneScreen& operator=(const SceneScreen&) = delete;
    ~SceneScreen()
    {
        screen.reset();
        gui.onCloseLastWindow();
    }

    // Shows the window with the views registered; false (said on stderr)
    // when the memory or the GUI system's channel strips could not be built.
    bool show()
    {
        if (!ZgScene::memoryBuilt(memory) || screen == nullptr || gui.getChStripCollection() == nullptr) {
            std::fprintf(stderr, "cannot build the console screen\n");
            return false;
        }
        screen->window.show();
        QApplication::setActiveWindow(&screen->window);
        (void)QTest::qWaitForWindowActive(&screen->window);
        return true;
    }

    void write(const char* address, const HVariant& value)
    {
        (void)gui.writeParameter(address, value);
        (void)gui.onMemoryChangedEvent();
    }
    void write(const char* address, std::int32_t value) { write(address, HVariant(value)); }
    void writeText(const char* address, const char* text)
    {
        write(address, HVariant(text, static_cast<int>(std::strlen(text)) + 1));
    }
    void select(const ZORVAN::ZorvanChInfo& channel)
    {
        write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(channel.encode()));
    }
    void open(const char* view) { (void)gui.openView(QLatin1String(view), QVariantMap(), false); }
    // Scene A05 current and shown by the tool bar.
    void showSceneA05()
    {
        writeText("/Setup/Scene:0/LastScene:0", "A05");
        writeText("/ConsoleSetup/Scene:0/SelectedScene:0", "A05");
        open("View_ToolBar");
    }
    // Levels in every meter bank: top at the first position, falling by step
    // a position (and by bankStep a bank) over a span of levels.
    static void feedMeters(int top, int step, int bankStep, int span)
    {
        ZORVAN::ZorvanMeterPool& pool = ZORVAN::ZorvanMeterPool::getInstance();
        for (std::uint32_t b = 0; b < pool.getBankCount(); ++b) {
            const METERPOOL::MeterBank* bank = pool.getBank(b);
            for (std::uint32_t i = 0; bank != nullptr && i < bank->count(); ++i) {
                const auto fall = static_cast<int>((i * static_cast<std::uint32_t>(step) +
                                                    b * static_cast<std::uint32_t>(bankStep)) %
                                                   static_cast<std::uint32_t>(span));
                (void)pool.setLevelValue(b, i, static_cast<std::uint8_t>(top - fall), false);
            }
        }
    }
    // The screen after waitMs of running timers (slides, blinks, tuners)
    // and the events they left, and once every slide under way has ended (a
    // loaded machine runs behind the slides' clock; at most 5 s more).
    QPixmap shot(int waitMs = 0)
    {
        if (waitMs > 0) {
            QTest::qWait(waitMs);
        }
        QWidget* root = screen->window.rootWidget();
        (void)QTest::qWaitFor(
            [root] {
                for (const QAbstractAnimation* a : root->findChildren<QAbstractAnimation*>()) {
                    if (a->state() == QAbstractAnimation::Running && a->loopCount() > 0) {
                        return false;
                    }
                }
                return true;
            },
            5000);
        ZgScene::settle(8);
        return root->grab();
    }

    zctest::CoreMemory memory{ZgScenes::sceneModel().name, ZgScenes::sceneModel().code, true};
    MainGUI gui;
    std::unique_ptr<EditorScreen> screen;
};

}  // namespace MainTest

// The screenshot scene "zorvan-selch-delay-keyboard-feet"
// (scripts/scenes/<scene>.sh): the delay page of stereo input 3 at 40 ms
// with its pair's delay link on, and the delay-time keyboard opened from
// the feet display over it, showing 45.1 feet.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screens_test_support.h"

#include "Keyboard/View_KeyboardDelayTime.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Main/View_SelChDelay.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_ToolBar.h"
#include "Main/ZorvanDelayUnits.h"
#include "Widget_FocusableLabel.h"

#include <QPainter>
#include <QTest>

#include <cstdio>
#include <memory>

// Builds console memory, GUI and screen in that order, writes the channel's delay parameters,
// opens the delay page and clicks its feet display to bring up the keyboard. The root widget is
// then grabbed, framed with a caption and saved to the path in the last argument. The answer is an
// exit code: 0 when the picture was saved, otherwise not 0, with a message on stderr when the page
// or the keyboard is missing.
int ZgScenes::drawSelChDelayKeyboardFeet(int argc, char** argv)
{
    using namespace ZORVAN;
    // A non-zero answer from start ends the scene and is passed on as the exit code.
    if (const int failed = ZgScene::start(argc, "zorvan-selch-delay-keyboard-feet")) {
        return failed;
    }
    zctest::CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    if (!ZgScene::memoryBuilt(memory)) {
        return 1;
    }
    // Declared after the memory, so it is destroyed before it.
    MainTest::MainGUI gui;
    ZgScene::attach(gui);
    auto screen = std::make_unique<MainTest::EditorScreen>(&gui);
    screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
    screen->add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
    screen->add<View_SelChDelay>("LayerMain", "View_SelChDelay");
    screen->add<View_KeyboardDelayTime>("LayerIncoming", "View_KeyboardDelayTime");
    screen->window.show();
    QApplication::setActiveWindow(&screen->window);
    (void)QTest::qWaitForWindowActive(&screen->window);

    // The 2 here is the same zero-based index as in the StInChannel:2 paths below. If the two
    // differed, the page would show a channel without the 40 ms. The time is written in
    // thousandths of a millisecond, so 40000 is 40 ms.
    const ZorvanChInfo channel(ZorvanChInfo::kStIn, 2);
    (void)gui.writeParameter("/Mixing/StInChannel:2/Delay:0/Time:0", HVariant(std::int32_t(40000)));
    (void)gui.writeParameter("/Mixing/StInChannel:2/Delay:0/On:0", HVariant(std::int32_t(1)));
    (void)gui.writeParameter("/Mixing/StInChannel:2/Delay:0/LRLink:0", HVariant(std::int32_t(1)));
    (void)gui.writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(channel.encode()));
    (void)gui.onMemoryChangedEvent();
    (void)gui.openView(QStringLiteral("View_ToolBar"), QVariantMap(), false);
    (void)gui.openView(QStringLiteral("View_SelChDelay"), QVariantMap(), false);
    // The page and its feet display are looked up only after the parameter changes and the two
    // openings have had time to take effect.
    ZgScene::settle(6);
    auto* page = screen->view<View_SelChDelay>("View_SelChDelay");
    Widget_FocusableLabel* feet = page != nullptr ? page->display(DelayUnits::kFeet) : nullptr;
    // Covers both cases, a missing page and a page without a feet display, since feet stays null
    // when page is null.
    if (feet == nullptr) {
        std::fprintf(stderr, "no delay page\n");
        return 1;
    }
    QTest::mouseClick(feet, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseClick(feet, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The clicks only start the opening, so the scene waits before it looks for the keyboard.
    QTest::qWait(800);
    ZgScene::settle(8);
    auto* kb = screen->view<View_KeyboardDelayTime>("View_KeyboardDelayTime");
    // A view object may exist without being shown, so the pointer alone does not prove that the
    // clicks opened it.
    if (kb == nullptr || !kb->isVisible()) {
        std::fprintf(stderr, "no delay keyboard\n");
        return 1;
    }
    const QPixmap shot = screen->window.rootWidget()->grab();
    // The margins are 8 pixels left, right and below, and 32 above for the caption. A shot of 800
    // x 480 gives a sheet of 816 x 520 with the shot drawn at (8, 32).
    QImage sheet(shot.width() + 16, shot.height() + 40, QImage::Format_RGB32);
    sheet.fill(QColor(QStringLiteral("#15191f")));
    {
        // The inner block ends the painter before the sheet is converted and saved.
        QPainter painter(&sheet);
        painter.setPen(QColor(QStringLiteral("#c8ced6")));
        painter.drawText(QRect(8, 4, shot.width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Delay keyboard of ST IN 2L opened from the feet display: 40 ms = 45.1 feet"));
        painter.drawPixmap(8, 32, shot);
    }
    const int result = ZgScene::save(QPixmap::fromImage(sheet), argv[argc - 1]) ? 0 : 1;
    // The screen was built on gui, so its widgets go first, before the GUI is told that its last
    // window closed.
    screen.reset();
    gui.onCloseLastWindow();
    return result;
}

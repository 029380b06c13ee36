// The screenshot scenes of the keyboard views (scripts/scenes/<scene>.sh),
// each the editor's console screen of 800 x 480 over the QZ6 memory:
//   "zorvan-keyboard-scene"       the scene keyboard over the overview in
//                                 store mode, Shift on, a title typed;
//   "zorvan-keyboard-input-gain"  the digital-gain keyboard of CH5 over its
//                                 input page, -3 typed.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"

#include "Keyboard/View_KeyboardGain.h"
#include "Keyboard/View_KeyboardScene.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "Keyboard/Widget_ZorvanLineEdit.h"
#include "Main/View_Overview.h"
#include "Main/View_SelChInput.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_ToolBar.h"

#include "gui_PAButton.h"

#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

using namespace ZORVAN;

// The screen both scenes run on. The constructor registers the views and shows the window, home
// sets the scene number and the selected channel, the scene then opens its keyboard and taps keys
// on it, and shot takes the picture. A scene must check ready before it uses anything else.
struct KbsScreen : MainTest::SceneScreen {
    KbsScreen()
    {
        // Returning here leaves ready false, and the scene then ends with exit code 1.
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->addHolder(new View_Overview::ViewHolder_Overview(&gui, "LayerMain", "View_Overview", true));
        screen->add<View_SelChInput>("LayerMain", "View_SelChInput");
        screen->add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        screen->add<View_KeyboardScene>("LayerIncoming", "View_KeyboardScene");
        screen->add<View_KeyboardInputGain>("LayerIncoming", "View_KeyboardInputGain");
        ready = show();
    }
    void home(const ZorvanChInfo& selected)
    {
        // Both scene addresses get A05, so the A06 handed to the scene keyboard is a number other
        // than the current one.
        writeText("/Setup/Scene:0/LastScene:0", "A05");
        writeText("/ConsoleSetup/Scene:0/SelectedScene:0", "A05");
        select(selected);
        // Opened last, when the scene number and the selection are already written.
        open("View_ToolBar");
    }
    // A null keyboard or a key without a button is passed over silently. A missing key therefore
    // shows as a missing character in the picture, not as a failed scene.
    static void tap(Widget_SoftKeyboard* keyboard, std::int32_t key)
    {
        if (UIWidgets::PAButton* b = keyboard != nullptr ? keyboard->keyButton(key) : nullptr) {
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        }
    }
    QPixmap shot() { return SceneScreen::shot(500); }

    bool ready = false;
};

}  // namespace

// Writes the fade values, opens the keyboard over the overview with its arguments, types the title
// by taps and saves the captioned shot. A keyboard that cannot be found gives exit code 1.
int ZgScenes::drawKeyboardScene(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-keyboard-scene")) {
        return failed;
    }
    KbsScreen s;
    if (!s.ready) {
        return 1;
    }
    s.home(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    (void)s.gui.openView(QStringLiteral("View_Overview"), QVariantMap(), false);
    QTest::qWait(900);
    // The fade time is in milliseconds, so 2500 is the 2.5 s of the caption. Both fade values are
    // written before the keyboard opens.
    s.write(View_KeyboardScene::kFadeTimeAddress, HVariant(std::uint32_t(2500)));
    s.write(View_KeyboardScene::kFadeOnAddress, HVariant(std::uint32_t(1)));
    (void)s.gui.openView(QStringLiteral("View_KeyboardScene"),
                         {{QStringLiteral("_Mode"), true},
                          {QStringLiteral("_Bank"), 0},
                          {QStringLiteral("_Number"), QStringLiteral("A06")},
                          {QStringLiteral("_Title"), QString()},
                          {QStringLiteral("_Comment"), QStringLiteral("full band, no vocals")}},
                         false);
    QTest::qWait(400);
    auto* kb = s.screen->view<View_KeyboardScene>("View_KeyboardScene");
    if (kb == nullptr) {
        std::fprintf(stderr, "no scene keyboard\n");
        return 1;
    }
    // Taps name a key but no field, so the title's inner editor must have the focus before the
    // first one.
    kb->titleEdit()->lineEdit()->editor()->setFocus();
    for (QChar c : QStringLiteral("VERSE")) {
        // Capital letters have the same value in Latin-1 and as Qt keys: V is 0x56 in both. A
        // lower-case letter would not match its Qt key.
        KbsScreen::tap(kb->keyboard(), c.toLatin1());
    }
    // Tapped after VERSE, so it affects the 2 that follows and not the letters before it.
    KbsScreen::tap(kb->keyboard(), Qt::Key_Shift);
    for (QChar c : QStringLiteral("2")) {
        KbsScreen::tap(kb->keyboard(), c.toLatin1());
    }
    return ZgScene::saveCaptioned(
        s.shot(),
        QStringLiteral("Scene keyboard over the overview: storing A06, Shift on, fade time 2.5 s"),
        argv[argc - 1]);
}

// Sets the gain of CH5 to -6 dB, opens its input page and the gain keyboard over it, then types a
// new value. No Enter is tapped, so the picture shows -3 in the edit before it is confirmed.
int ZgScenes::drawKeyboardInputGain(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-keyboard-input-gain")) {
        return failed;
    }
    KbsScreen s;
    if (!s.ready) {
        return 1;
    }
    // Channel indices count from 0, so 4 is CH5. The gain path below uses the same 4, and the
    // keyboard gets the channel through its _ChInfo argument.
    const ZorvanChInfo ch5(ZorvanChInfo::kInput, 4);
    // The gain is in hundredths of a decibel: -600 is -6 dB. It is written before the page and the
    // keyboard open.
    s.write("/Mixing/InputChannel:4/Input:0/Gain:0", HVariant(std::int32_t(-600)));
    s.home(ch5);
    (void)s.gui.openView(QStringLiteral("View_SelChInput"), QVariantMap(), false);
    (void)s.gui.openView(QStringLiteral("View_KeyboardInputGain"), {{QStringLiteral("_ChInfo"), ch5.encode()}},
                         false);
    QTest::qWait(400);
    auto* kb = s.screen->view<View_KeyboardInputGain>("View_KeyboardInputGain");
    if (kb == nullptr) {
        std::fprintf(stderr, "no gain keyboard\n");
        return 1;
    }
    kb->lineEdit()->lineEdit()->editor()->setFocus();
    // The selection lets the minus sign replace the old value instead of being added to it.
    kb->lineEdit()->lineEdit()->editor()->selectAll();
    // 0x2D is the minus sign, both as a character and as Qt::Key_Minus.
    KbsScreen::tap(kb->keyboard(), 0x2D);
    KbsScreen::tap(kb->keyboard(), '3');
    return ZgScene::saveCaptioned(
        s.shot(),
        QStringLiteral("Digital-gain keyboard of CH5 over its input page: -3 typed over -6 dB"),
        argv[argc - 1]);
}

// The screenshot scenes of the name and password keyboards
// (scripts/scenes/<scene>.sh), each the editor's console screen of 800 x
// 480 over the QZ6 memory:
//   "zorvan-keyboard-chattribute-drums"  the channel attribute keyboard of
//                                        CH2 in icon mode, category Drums,
//                                        the snare icon chosen;
//   "zorvan-keyboard-mutegroup-name"     the mute group name keyboard on
//                                        group 4, a name typed;
//   "zorvan-keyboard-authorization"      the authorization keyboard of
//                                        account 4 unlocking, the password
//                                        masked;
//   "zorvan-keyboard-library"            the library keyboard storing CH1
//                                        as a new item.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"

#include "Keyboard/View_KeyboardAuthorization.h"
#include "Keyboard/View_KeyboardChAttribute.h"
#include "Keyboard/View_KeyboardLibrary.h"
#include "Keyboard/View_KeyboardMuteGroupName.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "Keyboard/Widget_ZorvanLineEdit.h"
#include "LibraryItemCacheList.h"
#include "Main/View_ToolBar.h"

#include "gui_PAButton.h"

#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace ZORVAN;

// The screen shared by the name, password and library scenes. The constructor registers the views
// and shows the window, and a scene checks ready, writes its parameters, calls home, opens one
// keyboard, types through its keys and takes the shot. Parameters are written before the opening,
// so that the view finds them when it opens.
struct NkbScreen : MainTest::SceneScreen {
    NkbScreen()
    {
        // Without a screen ready stays false, and every scene turns that into exit code 1.
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->add<View_KeyboardChAttribute>("LayerIncoming", "View_KeyboardChAttribute");
        screen->add<View_KeyboardMuteGroupName>("LayerIncoming", "View_KeyboardMuteGroupName");
        screen->add<View_KeyboardAuthorization>("LayerIncoming", "View_KeyboardAuthorization");
        screen->add<View_KeyboardLibrary>("LayerLibrarySub", "View_KeyboardLibrary");
        ready = show();
    }
    void home(const ZorvanChInfo& selected)
    {
        // The channel is selected before the tool bar opens. The channel attribute scene depends
        // on this selection, because it opens its keyboard without arguments.
        select(selected);
        open("View_ToolBar");
    }
    // Types text by clicking one key button per character into whichever field has the focus, so
    // the caller sets the focus first. The case of the text is lost on the way, and characters
    // without a button are skipped.
    static void type(Widget_SoftKeyboard* keyboard, const QString& text)
    {
        for (QChar c : text) {
            const char l = c.toLatin1();
            // Qt names letter keys by their capitals, so h (0x68) becomes H (0x48), which is
            // Qt::Key_H. Other characters keep their code, and the unsigned cast keeps codes from
            // 0x80 up positive: 0xE9 gives 233, not -23.
            const std::int32_t key = l >= 'a' && l <= 'z' ? l - 'a' + 'A' : static_cast<unsigned char>(l);
            if (UIWidgets::PAButton* b = keyboard != nullptr ? keyboard->keyButton(key) : nullptr) {
                QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            }
        }
    }
    QPixmap shot() { return SceneScreen::shot(500); }

    bool ready = false;
};

}  // namespace

// Fills in the four label values of CH2, selects that channel, opens the keyboard and refreshes
// its category button before the shot. Nothing is typed, so what the picture shows comes from the
// written label.
int ZgScenes::drawKeyboardChAttributeDrums(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-keyboard-chattribute-drums")) {
        return failed;
    }
    NkbScreen s;
    if (!s.ready) {
        return 1;
    }
    // Index 1 is CH2, counted from 0. The selection below must use the same index, as it is what
    // links the keyboard to this label.
    s.writeText("/Mixing/InputChannel:1/Label:0/Name:0", "Snare");
    s.writeText("/Mixing/InputChannel:1/Label:0/Icon:0", "Snare");
    s.writeText("/Mixing/InputChannel:1/Label:0/Color:0", "Yellow");
    s.writeText("/Mixing/InputChannel:1/Label:0/Category:0", "Drums");
    s.home(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    (void)s.gui.openView(QStringLiteral("View_KeyboardChAttribute"), QVariantMap(), false);
    QTest::qWait(400);
    auto* kb = s.screen->view<View_KeyboardChAttribute>("View_KeyboardChAttribute");
    if (kb == nullptr) {
        std::fprintf(stderr, "no attribute keyboard\n");
        return 1;
    }
    (void)kb->refreshCategoryButton(true);
    return ZgScene::saveCaptioned(
        s.shot(),
        QStringLiteral("Channel attribute keyboard of CH2: icon mode, category Drums, Snare chosen"),
        argv[argc - 1]);
}

// Chooses the group by writing its index, empties its name, opens the keyboard and types a new
// name by taps. No Enter is needed for the picture.
int ZgScenes::drawKeyboardMuteGroupName(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-keyboard-mutegroup-name")) {
        return failed;
    }
    NkbScreen s;
    if (!s.ready) {
        return 1;
    }
    // Group 4 has index 3, and the MuteMaster:3 path of the name must agree with it.
    s.write(View_KeyboardMuteGroupName::kGroupAddress, HVariant(std::int32_t(3)));
    // Emptied first, so that the field holds only the typed letters and nothing left from the
    // memory's own name.
    s.writeText("/Setup/MuteMaster:3/Name:0", "");
    s.home(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    (void)s.gui.openView(QStringLiteral("View_KeyboardMuteGroupName"), QVariantMap(), false);
    QTest::qWait(400);
    auto* kb = s.screen->view<View_KeyboardMuteGroupName>("View_KeyboardMuteGroupName");
    if (kb == nullptr) {
        std::fprintf(stderr, "no mute group keyboard\n");
        return 1;
    }
    kb->nameEdit()->lineEdit()->editor()->setFocus();
    NkbScreen::type(kb->keyboard(), QStringLiteral("horns"));
    return ZgScene::saveCaptioned(
        s.shot(),
        QStringLiteral("Mute group name keyboard on group 4: \"horns\" typed, written at every letter"),
        argv[argc - 1]);
}

// Prepares account 4 and makes it the current user, opens the keyboard with the account and the
// mode as arguments, and types into the password field. The shot is taken before anything is
// confirmed.
int ZgScenes::drawKeyboardAuthorization(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-keyboard-authorization")) {
        return failed;
    }
    NkbScreen s;
    if (!s.ready) {
        return 1;
    }
    // The index 4 must be the same in both account paths, in CurrentUserIndex and in the
    // _UserAccountIndex argument, or the keyboard would open for an account other than the one
    // prepared here.
    s.writeText("/Security/UserAccount:0/QZ:0/Account:4/UserName:0", "Stage Tech");
    s.writeText("/Security/UserAccount:0/QZ:0/Account:4/Password:0", "PwBx84iOuxkaWBtG7u48kv==");
    s.write("/StaticSetup/UserAccount:0/CurrentUserIndex:0", HVariant(std::int32_t(4)));
    s.home(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    (void)s.gui.openView(QStringLiteral("View_KeyboardAuthorization"),
                         {{QStringLiteral("_UserAccountIndex"), 4u}, {QStringLiteral("_Mode"), 3u}}, false);
    QTest::qWait(400);
    auto* kb = s.screen->view<View_KeyboardAuthorization>("View_KeyboardAuthorization");
    if (kb == nullptr) {
        std::fprintf(stderr, "no authorization keyboard\n");
        return 1;
    }
    // The focus goes to the password's inner editor, since the taps that follow go to the focused
    // field.
    kb->passwordEdit()->lineEdit()->editor()->setFocus();
    NkbScreen::type(kb->keyboard(), QStringLiteral("user4"));
    return ZgScene::saveCaptioned(
        s.shot(),
        QStringLiteral("Authorization keyboard unlocking account 4: password masked, administrator hint"),
        argv[argc - 1]);
}

namespace {

// The library keyboard over CH1's home screen, for an item of bank A in the
// category Vocal, opened in mode with the further arguments; null (said on
// the error output) where it did not open.
View_KeyboardLibrary* nkbOpenLibraryKeyboard(NkbScreen& s, const QString& mode, QVariantMap args = {})
{
    // Selects CH1, the same channel that _ChType 0 (CH) and _Channel 0 name in the arguments
    // below.
    s.home(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    // insert replaces a value already present, so the five keys set here win over the same keys in
    // args. Callers can only add others, such as _Title and _Comment.
    args.insert(QStringLiteral("_Mode"), mode);
    // Passed as a Bank value, not as a plain number, so the variant carries the enumeration's own
    // type.
    args.insert(QStringLiteral("_Bank"), QVariant::fromValue(LibraryItemCacheList::BankA));
    args.insert(QStringLiteral("_ChType"), 0);
    args.insert(QStringLiteral("_Channel"), 0u);
    // Key 1 is Vocal in the input table. Key 0 would be the filter for all inputs, not a category
    // of one item.
    args.insert(QStringLiteral("_Category"), 1);
    (void)s.gui.openView(QStringLiteral("View_KeyboardLibrary"), args, false);
    QTest::qWait(400);
    auto* kb = s.screen->view<View_KeyboardLibrary>("View_KeyboardLibrary");
    if (kb == nullptr) {
        std::fprintf(stderr, "no library keyboard\n");
    }
    return kb;
}

}  // namespace

// Opens the library keyboard in the mode storeAs, types the title by taps and sets the comment
// directly. No OK follows, so the scene ends with the form filled in.
int ZgScenes::drawKeyboardLibrary(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-keyboard-library")) {
        return failed;
    }
    NkbScreen s;
    if (!s.ready) {
        return 1;
    }
    // The helper has already written its message when it answers null, so only the exit code is
    // left to give.
    auto* kb = nkbOpenLibraryKeyboard(s, QStringLiteral("storeAs"));
    if (kb == nullptr) {
        return 1;
    }
    kb->titleEdit()->lineEdit()->editor()->setFocus();
    // Only the title goes through the keys. The comment is set as text instead, because type would
    // lose the capitals of SM58.
    NkbScreen::type(kb->keyboard(), QStringLiteral("lead vox"));
    (void)kb->commentEdit()->setText(QStringLiteral("SM58, warm, de-essed"));
    return ZgScene::saveCaptioned(
        s.shot(),
        QStringLiteral("Library keyboard storing CH1 as a new item: title, comment, category Vocal"),
        argv[argc - 1]);
}

// Opens the same keyboard in the mode edit, with title and comment handed over as arguments, and
// gives the comment box the focus. No key is tapped, so the picture shows the texts as they were
// passed in.
int ZgScenes::drawKeyboardLibraryEditComment(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-keyboard-library-edit-comment")) {
        return failed;
    }
    NkbScreen s;
    if (!s.ready) {
        return 1;
    }
    // Both texts travel in args, which the helper completes with mode, bank, channel and category.
    auto* kb = nkbOpenLibraryKeyboard(
        s, QStringLiteral("edit"),
        {{QStringLiteral("_Title"), QStringLiteral("Lead Vocal")},
         {QStringLiteral("_Comment"), QStringLiteral("MD441 & SM7B, HPF 80 Hz, 4 dB up")}});
    if (kb == nullptr) {
        return 1;
    }
    // The comment's box taken for typing, as a tap on it takes it.
    kb->commentEdit()->lineEdit()->editor()->setFocus();
    // Gives the focus change time to be drawn before the shot.
    QTest::qWait(100);
    return ZgScene::saveCaptioned(
        s.shot(), QStringLiteral("Library keyboard editing Lead Vocal: its whole comment in the comment box"),
        argv[argc - 1]);
}

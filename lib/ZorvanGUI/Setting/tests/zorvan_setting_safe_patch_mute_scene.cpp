// The screenshot scenes of the recall-safe, OMNI OUT patch and mute-group
// assign screens (scripts/scenes/<scene>.sh), each the editor's console
// screen of 800 x 480 with the tool bar over QZ6 memory:
//   "zorvan-setting-recall-safe-ch"      the CH page, a few channels safe,
//                                        the HA column partial;
//   "zorvan-setting-recall-safe-output"  the OUTPUT page scrolled to the
//                                        stereo mixes, named buses;
//   "zorvan-setting-omni-out"            OMNI 12 selected on the second page
//                                        of ports, several ports patched;
//   "zorvan-setting-mute-group"          mute group 1 (entry 2) with six
//                                        channels assigned.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"

#include "Main/View_ToolBar.h"
#include "Setting/View_SettingMuteGroupAssign.h"
#include "Setting/View_SettingOmniOut.h"
#include "Setting/View_SettingRecallSafe.h"

#include <cstdio>

namespace {

using namespace ZORVAN;

// Holds the three setting screens and the tool bar, each view added under the name that
// openScreen() later opens. A scene builds it, stops unless ready is true, writes its memory
// values, opens one screen and takes the shot.
struct SpmScreen : MainTest::SceneScreen {
    SpmScreen()
    {
        // Without a screen there is nothing to add the views to; returning here leaves ready
        // false, which the scenes test before they write anything.
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->add<View_SettingRecallSafe>("LayerService", "View_SettingRecallSafe");
        screen->add<View_SettingOmniOut>("LayerService", "View_SettingOmniOut");
        screen->add<View_SettingMuteGroupAssign>("LayerService", "View_SettingMuteGroupAssign");
        ready = show();
    }
    // Opens the tool bar, then the named view with its arguments, and gives false with a message
    // on stderr when the view refuses. The name must be one the constructor added.
    bool openScreen(const char* view, const QVariantMap& args = QVariantMap())
    {
        open("View_ToolBar");
        if (hlib_failed(gui.openView(QLatin1String(view), args, false))) {
            std::fprintf(stderr, "%s did not open\n", view);
            return false;
        }
        // Settling on both sides of the memory event lets the event meet a view that is already
        // open, and lets its effects finish before the caller takes the shot.
        ZgScene::settle(8);
        (void)gui.onMemoryChangedEvent();
        ZgScene::settle(8);
        return true;
    }
    void writeAt(const QString& address, std::int32_t value)
    {
        // Keeps the Latin-1 bytes alive while write() uses the pointer into them.
        const QByteArray a = address.toLatin1();
        write(a.constData(), value);
    }
    // For channel codes, which go in as an unsigned 32-bit variant, where writeAt() passes a
    // signed number.
    void writeCode(const QString& address, std::uint32_t code)
    {
        const QByteArray a = address.toLatin1();
        write(a.constData(), HVariant(code));
    }
    void name(const char* element, int index, const char* text)
    {
        // The index is zero-based: name("InputChannel", 0, "Kick") writes
        // "/Mixing/InputChannel:0/Label:0/Name:0", the name of CH1.
        const QByteArray a = QStringLiteral("/Mixing/%1:%2/Label:0/Name:0").arg(QLatin1String(element)).arg(index).toLatin1();
        writeText(a.constData(), text);
    }
    bool ready = false;
};

// Builds a recall-safe address. The leaf brings its own index, so ("InputChannel", 1, "SafeOn:0")
// gives "/Setup/RecallSafe:0/QZ:0/InputChannel:1/SafeOn:0".
QString spmRecallSafe(const char* element, int index, const char* leaf)
{
    return QStringLiteral("/Setup/RecallSafe:0/QZ:0/%1:%2/%3").arg(QLatin1String(element)).arg(index).arg(QLatin1String(leaf));
}

}  // namespace

// Fills the names and safe settings first and opens the screen last, so the page starts from the
// finished memory.
int ZgScenes::drawSettingRecallSafeCH(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-setting-recall-safe-ch")) {
        return failed;
    }
    SpmScreen s;
    if (!s.ready) {
        return 1;
    }
    const char* names[] = {"Kick", "Snare", "Hi-Hat", "Tom 1", "Bass"};
    for (int i = 0; i < 5; ++i) {
        s.name("InputChannel", i, names[i]);
    }
    // Every channel protects all groups but the first three, whose HA is
    // also safe (the HA header partial); CH2 and CH4 are safe.
    for (int i = 0; i < 40; ++i) {
        s.writeAt(spmRecallSafe("InputChannel", i, "Target:0"), i < 3 ? 0x2 : 0);
    }
    // Indexes 1 and 3 are CH2 and CH4, the two that the caption names.
    s.writeAt(spmRecallSafe("InputChannel", 1, "SafeOn:0"), 1);
    s.writeAt(spmRecallSafe("InputChannel", 3, "SafeOn:0"), 1);
    // Must follow the loop, which has just set this channel's target to 0. The two bits together
    // store 0x300.
    s.writeAt(spmRecallSafe("InputChannel", 4, "Target:0"), 0x200 | 0x100);
    if (!s.openScreen("View_SettingRecallSafe", {{QStringLiteral("_Category"), 0}})) {
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(100),
                                  QStringLiteral("Recall safe, CH page: CH2 and CH4 safe, the HA column partial"),
                                  argv[argc - 1]);
}

// Opens the page on a given channel instead of a category, which brings the stereo mixes into the
// picture.
int ZgScenes::drawSettingRecallSafeOutput(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-setting-recall-safe-output")) {
        return failed;
    }
    SpmScreen s;
    if (!s.ready) {
        return 1;
    }
    s.name("StMix", 0, "Mon L/R");
    s.name("StMix", 2, "IEM 1");
    s.name("Stereo", 0, "Main");
    s.name("Matrix", 0, "Delay");
    for (int i = 0; i < 8; ++i) {
        // The eight mono mixes, indexes 0 to 7, get the same single target bit.
        s.writeAt(spmRecallSafe("Mix", i, "Target:0"), 0x10);
    }
    s.writeAt(spmRecallSafe("StMix", 0, "SafeOn:0"), 1);
    s.writeAt(spmRecallSafe("StMix", 0, "WithSend:0"), 1);
    // Two target bits in one value: 0x8 and 0x80 store 0x88.
    s.writeAt(spmRecallSafe("Stereo", 0, "Target:0"), 0x8 | 0x80);
    // The channel travels as a ZorvanChInfo inside the variant, not as its encoded number. Stereo
    // mix 0 is the AUX9/10 of the caption.
    if (!s.openScreen("View_SettingRecallSafe",
                      {{QStringLiteral("_ChInfo"), QVariant::fromValue(ZorvanChInfo(ZorvanChInfo::kStMix, 0))}})) {
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(100),
                                  QStringLiteral("Recall safe, OUTPUT page opened on AUX9/10: stereo mixes, ST, SUB"),
                                  argv[argc - 1]);
}

// Patches five ports by writing channel codes to the addresses that the view itself supplies, so
// scene and screen agree on where a port's source is kept.
int ZgScenes::drawSettingOmniOut(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-setting-omni-out")) {
        return failed;
    }
    SpmScreen s;
    if (!s.ready) {
        return 1;
    }
    s.name("Mix", 1, "Wedge 2");
    // Port numbers start at 0, so 8 is OMNI 9 and 11 is OMNI 12. Mix 1, named just above, goes to
    // port 9, which is OMNI 10.
    s.writeCode(View_SettingOmniOut::sourceAddress(8), ZorvanChInfo(ZorvanChInfo::kMix, 0).encode());
    s.writeCode(View_SettingOmniOut::sourceAddress(9), ZorvanChInfo(ZorvanChInfo::kMix, 1).encode());
    s.writeCode(View_SettingOmniOut::sourceAddress(11), ZorvanChInfo(ZorvanChInfo::kStereo, 0).encode());
    s.writeCode(View_SettingOmniOut::sourceAddress(12), ZorvanChInfo(ZorvanChInfo::kStereo, 1).encode());
    s.writeCode(View_SettingOmniOut::sourceAddress(14), ZorvanChInfo(ZorvanChInfo::kMatrix, 2).encode());
    // Selects port 11, or OMNI 12, the one patched to stereo side 0 above. It is written before
    // the screen opens, so the screen comes up with that selection.
    s.write("/ConsoleStatus/GUI:0/View_SettingOmniOut:0/SelectedOmniOut:0", 11);
    if (!s.openScreen("View_SettingOmniOut")) {
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(400), QStringLiteral("OMNI OUT: OMNI 12 selected on the second page, patched to ST L"),
                                  argv[argc - 1]);
}

// The name, the assignments and the current group are all in memory before the screen opens.
int ZgScenes::drawSettingMuteGroup(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-setting-mute-group")) {
        return failed;
    }
    SpmScreen s;
    if (!s.ready) {
        return 1;
    }
    // Entry 2 here and the 2 written to CurrentGroupID below must stay the same, or the screen
    // would open on a group other than the one named "Drums".
    s.writeText("/Setup/MuteMaster:2/Name:0", "Drums");
    // Zero-based channels: 0 to 3, 9 and 12 are CH1 to CH4, CH10 and CH13, six in all as the
    // caption says.
    for (int ch : {0, 1, 2, 3, 9, 12}) {
        s.writeAt(QStringLiteral("/Mixing/InputChannel:%1/MuteGroup:0/Assign:0").arg(ch), 1);
    }
    s.name("InputChannel", 0, "Kick");
    s.write("/ConsoleStatus/GUI:0/View_SettingMuteGroup:0/CurrentGroupID:0", 2);
    if (!s.openScreen("View_SettingMuteGroupAssign")) {
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(100), QStringLiteral("Mute group assign on QZ6: group 3 \"Drums\", six channels"),
                                  argv[argc - 1]);
}

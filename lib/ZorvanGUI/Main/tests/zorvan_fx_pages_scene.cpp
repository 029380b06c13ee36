// The screenshot scenes of the selected channel's effect and graphic-EQ
// pages (scripts/scenes/<scene>.sh), each the editor's console screen of
// 800 x 480 over the QZ6 memory:
//   "zorvan-selch-fx-input"   FX1 seen from CH1: the send, the hall reverb's
//                             editor, bypass, cue and the output meters;
//   "zorvan-selch-fx-delay-header"  FX2 from its return: a stereo delay,
//                             bypassed, the header with its tempo keys;
//   "zorvan-selch-fx-insert"  the insert effect of StMix 7 (INS FX4), a
//                             chorus, without send widgets;
//   "zorvan-selch-geq-mix"    the graphic-EQ page of MIX 3 with bands
//                             raised and lowered.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"

#include "FX/ZorvanEffectType.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChFx.h"
#include "Main/View_SelChGEQ.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_ToolBar.h"

#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace ZORVAN;

// The console screen shared by the effect and graphic-EQ scenes. Construction registers the views
// and shows the screen. A scene then checks ready, writes its values into the memory, calls home()
// for the selection and the tool bar, opens its own page, and takes shot().
struct FxpScreen : MainTest::SceneScreen {
    FxpScreen()
    {
        // Without a screen there is nothing to add views to; ready stays false and the scene ends
        // with exit code 1.
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        // The three pages share LayerMain; each scene opens only one of them itself.
        screen->add<View_SelChFx>("LayerMain", "View_SelChFx");
        screen->add<View_SelChGEQ>("LayerMain", "View_SelChGEQ");
        screen->add<View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        screen->add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        ready = show();
    }
    // Selects the channel before the tool bar opens. The page is left to the caller, because the
    // effect scenes must pass their own _FxKind.
    void home(const ZorvanChInfo& selected)
    {
        select(selected);
        open("View_ToolBar");
    }
    // This hides the base method of the same name, so the call inside has to be qualified: a plain
    // shot(500) would find only this version, which takes no argument.
    QPixmap shot() { return SceneScreen::shot(500); }

    bool ready = false;
};

// Puts an effect into a slot by writing the plug-in name that belongs to the type number; address
// is the slot's PluginName entry, not the slot itself.
void fxpLoad(FxpScreen& s, const char* address, int type)
{
    // The byte array is held in a local so that constData() stays valid during the write.
    const QByteArray name = EffectType::pluginName(static_cast<unsigned>(type)).toLatin1();
    s.writeText(address, name.constData());
}

}  // namespace

int ZgScenes::drawSelChFxInput(int argc, char** argv)
{
    // A nonzero result from start() ends the scene at once and becomes its exit code.
    if (const int failed = ZgScene::start(argc, "zorvan-selch-fx-input")) {
        return failed;
    }
    FxpScreen s;
    if (!s.ready) {
        return 1;
    }
    fxpLoad(s, "/FX/FX:0/Param:0/PluginName:0", EffectType::kReverbHall);
    s.writeText("/FX/FX:0/Param:0/LibraryName:0", "Big Hall");
    s.write("/Mixing/InputChannel:0/ToFX:0/On:0", HVariant(std::int32_t(1)));
    // Levels are in hundredths of a dB: -1000 is the -10 dB of the caption.
    s.write("/Mixing/InputChannel:0/ToFX:0/Level:0", HVariant(std::int32_t(-1000)));
    // Channel and effect indices count from 0, so kInput 0 is CH1 and FX:0 is FX1. This send view
    // opens with _FxKind 0.
    s.home(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    (void)s.gui.openView(QStringLiteral("View_SelChFx"), {{QStringLiteral("_FxKind"), 0}}, false);
    return ZgScene::saveCaptioned(
        s.shot(),
        QStringLiteral("Effect page of FX1 from CH1: send on at -10 dB, REVERB HALL \"Big Hall\""),
        argv[argc - 1]);
}

int ZgScenes::drawSelChFxDelayHeader(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-fx-delay-header")) {
        return failed;
    }
    FxpScreen s;
    if (!s.ready) {
        return 1;
    }
    fxpLoad(s, "/FX/FX:1/Param:0/PluginName:0", EffectType::kStereoDelay);
    s.writeText("/FX/FX:1/Param:0/LibraryName:0", "Slap Back Long Name");
    s.write("/FX/FX:1/Bypass:0", HVariant(std::int32_t(1)));
    // The return index is not the effect index: return 2 is paired with FX:1, which is FX2. The
    // page opens from a return with _FxKind 3.
    s.home(ZorvanChInfo(ZorvanChInfo::kFxRtn, 2));
    (void)s.gui.openView(QStringLiteral("View_SelChFx"), {{QStringLiteral("_FxKind"), 3}}, false);
    return ZgScene::saveCaptioned(
        s.shot(),
        QStringLiteral("Effect page of FX2 from its return: STEREO DELAY bypassed, the header with the tempo keys"),
        argv[argc - 1]);
}

int ZgScenes::drawSelChFxInsert(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-fx-insert")) {
        return failed;
    }
    FxpScreen s;
    if (!s.ready) {
        return 1;
    }
    fxpLoad(s, "/FX/InsFX:3/Param:0/PluginName:0", EffectType::kChorus);
    s.writeText("/FX/InsFX:3/Param:0/LibraryName:0", "Wide Chorus");
    // StMix index 6 is StMix 7, and InsFX:3 above is INS FX4. The insert page opens with _FxKind
    // 2.
    s.home(ZorvanChInfo(ZorvanChInfo::kStMix, 6));
    (void)s.gui.openView(QStringLiteral("View_SelChFx"), {{QStringLiteral("_FxKind"), 2}}, false);
    return ZgScene::saveCaptioned(s.shot(),
                                  QStringLiteral("Insert effect page of StMix 7 (INS FX4): CHORUS, no send"),
                                  argv[argc - 1]);
}

int ZgScenes::drawSelChGEQMix(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-geq-mix")) {
        return failed;
    }
    FxpScreen s;
    if (!s.ready) {
        return 1;
    }
    s.write("/Mixing/Mix:2/GEQ:0/On:0", HVariant(std::int32_t(1)));
    const std::int32_t gains[8] = {300, 600, 200, -400, -900, -300, 150, 450};
    for (int band = 0; band < 8; ++band) {
        // The offset of 4 places the eight gains on Band:4 to Band:11, which are bands 5 to 12
        // counted from 1; for example gains[4], -900, goes to Band:8, the ninth band.
        const QByteArray a = QStringLiteral("/Mixing/Mix:2/GEQ:0/Band:%1/Gain:0").arg(band + 4).toLatin1();
        s.write(a.constData(), HVariant(gains[band]));
    }
    s.home(ZorvanChInfo(ZorvanChInfo::kMix, 2));
    (void)s.gui.openView(QStringLiteral("View_SelChGEQ"), QVariantMap(), false);
    return ZgScene::saveCaptioned(s.shot(),
                                  QStringLiteral("Graphic-EQ page of MIX 3: GEQ on, bands 5 to 12 raised and lowered"),
                                  argv[argc - 1]);
}

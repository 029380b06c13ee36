// The screenshot scenes of the monitor, automixer and fade-time screens
// (scripts/scenes/<scene>.sh), each the editor's console screen of 800 x
// 480 over the QZ6 memory:
//   "zorvan-service-monitor-cue"        the CUE/MONITOR page: Last CUE in
//                                       AFL, STEREO monitored in mono, a
//                                       20 ms delay in four units, meters;
//   "zorvan-service-monitor-oscillator" the OSCILLATOR page in burst noise
//                                       (2.5 s width) sent to mixes 1 and 2,
//                                       stereo mix 3 and stereo L/R;
//   "zorvan-service-automixer"          the automixer: inputs 1 and 2 on in
//                                       group a with its bypass on (input 1
//                                       blinking), input 5 on in group b
//                                       (green), varied weights and levels;
//   "zorvan-service-fadetime"           the fade-time grid while a scene is
//                                       stored, named channels, inputs 1/2
//                                       and mix 3/4 paired, some flags on.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"

#include "Main/View_ToolBar.h"
#include "Service/View_ServiceAutoMixer.h"
#include "Service/View_ServiceFadeTime.h"
#include "Service/View_ServiceMonitor.h"

#include <QTest>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace ZORVAN;

// Shared setup of the four scenes below. The constructor registers the tool bar and the three
// service views and shows the screen; a scene must test ready before it writes memory or opens a
// view.
struct MafScreen : MainTest::SceneScreen {
    MafScreen()
    {
        // With no screen there is nothing to add views to; ready keeps its initial false, so the
        // scene returns 1.
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->add<View_ServiceMonitor>("LayerService", "View_ServiceMonitor");
        // The automixer and the fade-time grid share one layer; each scene opens just one of them.
        screen->add<View_ServiceAutoMixer>("LayerLibrary", "View_ServiceAutoMixer");
        screen->add<View_ServiceFadeTime>("LayerLibrary", "View_ServiceFadeTime");
        ready = show();
        // Scene A05 is put up only on a screen that did show.
        if (ready) {
            showSceneA05();
        }
    }
    // args tells the view how to open: _TabPage 0 is CUE/MONITOR and 1 is OSCILLATOR, while the
    // automixer gets an empty map.
    void openWith(const char* view, const QVariantMap& args)
    {
        (void)gui.openView(QLatin1String(view), args, false);
    }
    // Writes a channel's name and colour through its own address, so inputs and mixes go the same
    // way. Channel indices count from 0: kInput with 4 is input 5.
    void name(const ZorvanChInfo& channel, const char* text, const char* colour)
    {
        const std::string label = channel.getText(ZorvanChInfo::kStyleAddress) + "/Label:0/";
        writeText((label + "Name:0").c_str(), text);
        writeText((label + "Color:0").c_str(), colour);
    }
    bool ready = false;
};

// Last step of each scene: takes the shot with waitMs, saves it with its caption under path and
// hands back the result as the scene's exit code.
int mafFinish(MafScreen& s, int waitMs, const char* caption, const char* path)
{
    return ZgScene::saveCaptioned(s.shot(waitMs), QLatin1String(caption), path);
}

}  // namespace

// Memory and meters are filled first and the view is opened last, so it opens on the finished
// state. The other scenes keep this order.
int ZgScenes::drawServiceMonitorCue(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-service-monitor-cue")) {
        return failed;
    }
    MafScreen s;
    if (!s.ready) {
        return 1;
    }
    // Mode 1 together with cue point 1 on the next line gives the caption's Last CUE in AFL.
    s.write("/Setup/Cue:0/Mode:0", 1);
    s.write(View_ServiceMonitor::kCuePointAddress, 1);
    s.write("/Setup/Cue:0/Output:0/Trim:0", -600);
    s.write("/Setup/Monitor:0/Source:0/Select:0", 1);
    s.write("/Setup/Monitor:0/Mode:0/Mono:0", 1);
    s.write("/Setup/Monitor:0/Delay:0/On:0", 1);
    // The delay is held in microseconds: 20000 is the 20 ms of the caption. It is written as an
    // unsigned value, unlike the plain ints around it.
    s.write("/Setup/Monitor:0/Delay:0/Time:0", HVariant(std::uint32_t(20000)));
    s.write("/Setup/Monitor:0/Level:0/Level:0", -1000);
    MainTest::SceneScreen::feedMeters(112, 3, 7, 40);
    s.openWith("View_ServiceMonitor", {{QStringLiteral("_TabPage"), 0}});
    return mafFinish(s, 300, "Monitor, CUE/MONITOR: Last CUE in AFL, STEREO in mono, 20 ms delay", argv[argc - 1]);
}

int ZgScenes::drawServiceMonitorOscillator(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-service-monitor-oscillator")) {
        return failed;
    }
    MafScreen s;
    if (!s.ready) {
        return 1;
    }
    s.writeText(View_ServiceMonitor::kOscModeAddress, "BURST");
    // The width is in milliseconds, so 2500 gives the 2.5 s of the caption.
    s.write("/Setup/Oscillator:0/BurstNoise:0/Width:0", HVariant(std::uint32_t(2500)));
    s.write("/Setup/Oscillator:0/BurstNoise:0/Interval:0", HVariant(std::uint32_t(4000)));
    // Stereo mixes are addressed by their left side, two indices apart: StMix:4 is ST MIX 3 (4 / 2
    // + 1). Stereo:0 and Stereo:1 are the L and R sides.
    for (const char* send : {"Mix:0", "Mix:1", "StMix:4", "Stereo:0", "Stereo:1"}) {
        s.write((std::string("/Setup/Oscillator:0/SendAssign:0/") + send).c_str(), 1);
    }
    s.write("/Volatile/Oscillator:0/On:0", 1);
    s.write("/Setup/Oscillator:0/Level:0", -1200);
    s.name(ZorvanChInfo(ZorvanChInfo::kMix, 0), "Wedge 1", "Orange");
    s.name(ZorvanChInfo(ZorvanChInfo::kMix, 1), "Wedge 2", "Orange");
    MainTest::SceneScreen::feedMeters(100, 2, 5, 30);
    s.openWith("View_ServiceMonitor", {{QStringLiteral("_TabPage"), 1}});
    return mafFinish(s, 300, "Monitor, OSCILLATOR: burst noise of 2.5 s to mixes 1-2, ST MIX 3 and stereo",
                     argv[argc - 1]);
}

int ZgScenes::drawServiceAutoMixer(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-service-automixer")) {
        return failed;
    }
    MafScreen s;
    if (!s.ready) {
        return 1;
    }
    const std::int32_t weights[8] = {0, -600, 1500, -3000, 300, -1200, -10000, 900};
    // Runs over the first eight inputs, one weight for each; the bound must match the size of
    // weights.
    for (int i = 0; i < 8; ++i) {
        const std::string ch = "/Mixing/InputChannel:" + std::to_string(i) + "/AutoMixer:0/";
        s.write((ch + "Weight:0").c_str(), weights[i]);
        // Counting from 0, indices 0, 1 and 4 switch on inputs 1, 2 and 5; the other five are
        // written off explicitly.
        s.write((ch + "On:0").c_str(), i == 0 || i == 1 || i == 4 ? 1 : 0);
        // Group 0 is a and 1 is b. Only input 5 goes to b; the inputs that are off stay in a.
        s.write((ch + "Group:0").c_str(), i == 4 ? 1 : 0);
    }
    s.name(ZorvanChInfo(ZorvanChInfo::kInput, 0), "Host", "Blue");
    s.name(ZorvanChInfo(ZorvanChInfo::kInput, 4), "Guest", "Green");
    // Master:0 belongs to group a, so the bypass touches inputs 1 and 2 but not input 5 in group
    // b.
    s.write("/Setup/Automixer:0/Master:0/Bypass:0", 1);
    MainTest::SceneScreen::feedMeters(126, 9, 3, 60);
    s.select(ZorvanChInfo(ZorvanChInfo::kInput, 4));
    s.openWith("View_ServiceAutoMixer", QVariantMap());
    return mafFinish(s, 300, "Automixer: inputs 1-2 on with group a bypassed (blinking), input 5 in group b",
                     argv[argc - 1]);
}

int ZgScenes::drawServiceFadeTime(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-service-fadetime")) {
        return failed;
    }
    MafScreen s;
    if (!s.ready) {
        return 1;
    }
    const char* const colours[] = {"Blue", "Green", "Orange", "Pink", "Purple", "Red", "SkyBlue", "Yellow"};
    // Sixteen names over eight colours: i % 8 starts the colours again at Mic 9, which is Blue
    // like Mic 1.
    for (int i = 0; i < 16; ++i) {
        s.name(ZorvanChInfo(ZorvanChInfo::kInput, i), ("Mic " + std::to_string(i + 1)).c_str(), colours[i % 8]);
    }
    // A pair is written on both partners, 128 on the first and 1 on the second: here inputs 1/2,
    // then mixes 3/4 at indices 2 and 3.
    s.write("/Mixing/InputChannel:0/Signal:0/Relation:0", 128);
    s.write("/Mixing/InputChannel:1/Signal:0/Relation:0", 1);
    s.write("/Mixing/Mix:2/Signal:0/Relation:0", 128);
    s.write("/Mixing/Mix:3/Signal:0/Relation:0", 1);
    // Each of the 40 input flags is written, zeros included, so the grid does not depend on what
    // memory held before. Indices 0, 1, 5 and 9 turn on inputs 1, 2, 6 and 10.
    for (int i = 0; i < 40; ++i) {
        const ZorvanChInfo ch(ZorvanChInfo::kInput, i);
        // constData() points into a temporary byte array that lives only until the end of this
        // statement; keeping the pointer in a variable would leave it dangling.
        s.write(View_ServiceFadeTime::flagAddress(ch).toUtf8().constData(), (i < 2 || i == 5 || i == 9) ? 1 : 0);
    }
    // _StoreMode opens the grid in the state it has while a scene is being stored.
    s.openWith("View_ServiceFadeTime", {{QStringLiteral("_StoreMode"), true}, {QStringLiteral("_Bank"), 0}});
    return mafFinish(s, 300, "Fade time while storing: inputs 1/2 paired and fading, inputs 6 and 10 fading",
                     argv[argc - 1]);
}

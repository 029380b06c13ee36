// The screenshot scenes of the selected-channel pages (scripts/scenes/
// <scene>.sh), each the editor's console screen of 800 x 480 over the QZ6
// memory with the tool bar, the navigation strip and the meters fed:
//   "zorvan-selch-eq-input"     the EQ page of input channel 3: HPF on, the
//                               four bands changed, the low-mid band focused
//                               with the knob on its gain;
//   "zorvan-selch-eq-low-over-hpf"  the EQ page of input channel 3 with
//                               band L focused (knob on F) over the HPF;
//   "zorvan-selch-eq-mono"      the EQ page of the mono bus with its LPF on
//                               and focused;
//   "zorvan-selch-eq-oneknob"   the EQ page of Mix 2 in one-knob mode
//                               "Loudness" at depth 70;
//   "zorvan-selch-comp-pair"    the compressor page of input channel 6,
//                               paired with 5: knee Med, threshold -24 dB;
//   "zorvan-selch-gate-pair"    the gate page of the same pair: threshold
//                               -40 dB, range -30 dB;
//   "zorvan-selchview-input"    the selected-channel overview of input
//                               channel 1, its EQ the current module;
//   "zorvan-selchview-mix"      the selected-channel overview of Mix 3.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "main_screen_scene.h"

#include "Main/View_Overview.h"
#include "Main/View_SelChComp.h"
#include "Main/View_SelChEQ.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChGate.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_SelChView.h"
#include "Main/View_ToolBar.h"

#include "ZorvanMMSLinkControl.h"
#include "gui_PAButton.h"

#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace ZORVAN;

// The console screen of a scene with the selected-channel pages.
struct SspScreen : MainTest::SceneScreen {
    SspScreen()
    {
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->addHolder(new View_Overview::ViewHolder_Overview(&gui, "LayerMain", "View_Overview", true));
        screen->addHolder(new View_SelChView::ViewHolder_SelChView(&gui, "LayerMain", "View_SelChView", true));
        screen->add<View_SelChEQ>("LayerMain", "View_SelChEQ");
        screen->add<View_SelChComp>("LayerMain", "View_SelChComp");
        screen->add<View_SelChGate>("LayerMain", "View_SelChGate");
        screen->add<View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        screen->add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        ready = show();
    }
    // Writes below a channel's address ("/PEQ:0/On:0" ...).
    void writeAt(const ZorvanChInfo& channel, const char* rest, std::int32_t value)
    {
        write((channel.getText(ZorvanChInfo::kStyleAddress) + rest).c_str(), value);
    }
    QPixmap shot()
    {
        // Levels in every meter bank; the navigation strip slides in.
        feedMeters(120, 5, 3, 30);
        return SceneScreen::shot(600);
    }
    bool pair(const ZorvanChInfo& a, const ZorvanChInfo& b)
    {
        MMSFUNC::FieldCollectionForQZ fields;
        ZorvanMMSLinkControl link;
        const bool done = !hlib_failed(link.init(&fields)) && !hlib_failed(link.pair(a, b)) &&
                          !hlib_failed(link.pair(b, a));
        (void)gui.onMemoryChangedEvent();
        return done;
    }
    bool ready = false;
};

// Runs a scene: the screen, the scene's own set-up, the shot.
int sspRun(int argc, char** argv, const char* name, const QString& caption, void (*setUp)(SspScreen&))
{
    if (const int failed = ZgScene::start(argc, name)) {
        return failed;
    }
    SspScreen s;
    if (!s.ready) {
        return 1;
    }
    s.showSceneA05();
    setUp(s);
    return ZgScene::saveCaptioned(s.shot(), caption, argv[argc - 1]);
}

void sspEqInput(SspScreen& s)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 2);
    s.writeAt(in, "/PEQ:0/On:0", 1);
    s.writeAt(in, "/PEQ:0/Bank:0/HPF:0/On:0", 1);
    s.writeAt(in, "/PEQ:0/Bank:0/HPF:0/Frequency:0", 1000);
    s.writeAt(in, "/PEQ:0/Bank:0/BandL:0/Type:0", 1);
    s.writeAt(in, "/PEQ:0/Bank:0/BandL:0/Gain:0", 450);
    s.writeAt(in, "/PEQ:0/Bank:0/Band:0/Frequency:0", 4000);
    s.writeAt(in, "/PEQ:0/Bank:0/Band:0/Gain:0", -900);
    s.writeAt(in, "/PEQ:0/Bank:0/Band:0/Q:0", 2000);
    s.writeAt(in, "/PEQ:0/Bank:0/Band:1/Frequency:0", 25000);
    s.writeAt(in, "/PEQ:0/Bank:0/Band:1/Gain:0", 600);
    s.writeAt(in, "/PEQ:0/Bank:0/BandH:0/Type:0", 1);
    s.writeAt(in, "/PEQ:0/Bank:0/BandH:0/Gain:0", -300);
    s.write("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:3", 3);
    s.select(in);
    s.open("View_SelChEQ");
}

// Band L just above the HPF's corner and focused (the knob on its
// frequency): the focused handle stands over the HPF handle.
void sspEqLowOverHpf(SspScreen& s)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 2);
    s.writeAt(in, "/PEQ:0/On:0", 1);
    s.writeAt(in, "/PEQ:0/Bank:0/HPF:0/On:0", 1);
    s.writeAt(in, "/PEQ:0/Bank:0/HPF:0/Frequency:0", 1000);
    s.writeAt(in, "/PEQ:0/Bank:0/BandL:0/Type:0", 0);
    s.writeAt(in, "/PEQ:0/Bank:0/BandL:0/Frequency:0", 1300);
    s.writeAt(in, "/PEQ:0/Bank:0/BandL:0/Gain:0", 400);
    s.writeAt(in, "/PEQ:0/Bank:0/Band:0/Frequency:0", 4000);
    s.writeAt(in, "/PEQ:0/Bank:0/Band:1/Frequency:0", 25000);
    s.write("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:3", 2);
    s.select(in);
    s.open("View_SelChEQ");
    s.write("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0", 1);
}

void sspEqMono(SspScreen& s)
{
    const ZorvanChInfo mono(ZorvanChInfo::kMono, 0);
    s.writeAt(mono, "/PEQ:0/On:0", 1);
    s.writeAt(mono, "/PEQ:0/Bank:0/LPF:0/On:0", 1);
    s.writeAt(mono, "/PEQ:0/Bank:0/LPF:0/Frequency:0", 1200);
    s.writeAt(mono, "/PEQ:0/Bank:0/BandL:0/Gain:0", 400);
    s.writeAt(mono, "/PEQ:0/Bank:0/BandL:0/Frequency:0", 600);
    s.write("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:12", 1);
    s.select(mono);
    s.open("View_SelChEQ");
}

void sspEqOneKnob(SspScreen& s)
{
    const ZorvanChInfo mix(ZorvanChInfo::kMix, 1);
    s.writeAt(mix, "/PEQ:0/On:0", 1);
    s.writeText("/Mixing/Mix:1/PEQ:0/Bank:0/OneKnob:0/Mode:0", "Loudness");
    s.writeAt(mix, "/PEQ:0/Bank:0/OneKnob:0/On:0", 1);
    s.writeAt(mix, "/PEQ:0/Bank:0/OneKnob:0/Depth:0", 70);
    s.writeAt(mix, "/PEQ:0/Bank:0/BandL:0/Type:0", 1);
    s.writeAt(mix, "/PEQ:0/Bank:0/BandL:0/Gain:0", 800);
    s.writeAt(mix, "/PEQ:0/Bank:0/BandH:0/Type:0", 1);
    s.writeAt(mix, "/PEQ:0/Bank:0/BandH:0/Gain:0", 500);
    s.select(mix);
    s.open("View_SelChEQ");
}

void sspCompPair(SspScreen& s)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 5);
    (void)s.pair(in, ZorvanChInfo(ZorvanChInfo::kInput, 4));
    s.writeAt(in, "/Comp:0/On:0", 1);
    s.writeAt(in, "/Comp:0/Bank:0/Compressor:0/Threshold:0", -2400);
    s.writeAt(in, "/Comp:0/Bank:0/Compressor:0/Ratio:0", 40);
    s.writeAt(in, "/Comp:0/Bank:0/Compressor:0/Gain:0", 400);
    s.writeText("/Mixing/InputChannel:5/Comp:0/Bank:0/Compressor:0/Knee:0", "SOFT-2");
    s.select(in);
    s.open("View_SelChComp");
}

void sspGatePair(SspScreen& s)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 5);
    (void)s.pair(in, ZorvanChInfo(ZorvanChInfo::kInput, 4));
    s.writeAt(in, "/Gate:0/On:0", 1);
    s.writeAt(in, "/Gate:0/Bank:0/Gate:0/Threshold:0", -4000);
    s.writeAt(in, "/Gate:0/Bank:0/Gate:0/Range:0", -3000);
    s.select(in);
    s.open("View_SelChGate");
}

void sspSelChViewInput(SspScreen& s)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 0);
    s.write(View_SelChView::kHomeKeyModeAddress, 3);
    s.writeAt(in, "/PEQ:0/On:0", 1);
    s.writeAt(in, "/PEQ:0/Bank:0/Band:0/Frequency:0", 4000);
    s.writeAt(in, "/PEQ:0/Bank:0/Band:0/Gain:0", 600);
    s.writeAt(in, "/PEQ:0/Bank:0/Band:1/Frequency:0", 25000);
    s.writeAt(in, "/PEQ:0/Bank:0/Band:1/Gain:0", -500);
    s.writeAt(in, "/Gate:0/On:0", 1);
    s.writeAt(in, "/Comp:0/On:0", 1);
    s.write("/ConsoleStatus/GUI:0/Module:0", 3);
    s.select(in);
    s.open("View_SelChView");
}

void sspSelChViewMix(SspScreen& s)
{
    const ZorvanChInfo mix(ZorvanChInfo::kMix, 2);
    s.write(View_SelChView::kHomeKeyModeAddress, 3);
    s.writeAt(mix, "/PEQ:0/On:0", 1);
    s.writeAt(mix, "/GEQ:0/On:0", 1);
    for (int band = 8; band < 20; ++band) {
        s.write(("/Mixing/Mix:2/GEQ:0/Band:" + std::to_string(band) + "/Gain:0").c_str(), (band % 5 - 2) * 200);
    }
    s.writeAt(mix, "/Comp:0/On:0", 1);
    s.write("/ConsoleStatus/GUI:0/Module:0", 7);
    s.select(mix);
    s.open("View_SelChView");
}

}  // namespace

int ZgScenes::drawSelChEQInput(int argc, char** argv)
{
    return sspRun(argc, argv, "zorvan-selch-eq-input",
                  QStringLiteral("EQ page of CH3: HPF on, bands changed, LM focused with the knob on gain"),
                  &sspEqInput);
}

int ZgScenes::drawSelChEQLowOverHpf(int argc, char** argv)
{
    return sspRun(argc, argv, "zorvan-selch-eq-low-over-hpf",
                  QStringLiteral("EQ page of CH3: band L focused (knob on F) just over the HPF handle"),
                  &sspEqLowOverHpf);
}

int ZgScenes::drawSelChEQMono(int argc, char** argv)
{
    return sspRun(argc, argv, "zorvan-selch-eq-mono",
                  QStringLiteral("EQ page of the mono bus: LPF on and focused, low band raised"), &sspEqMono);
}

int ZgScenes::drawSelChEQOneKnob(int argc, char** argv)
{
    return sspRun(argc, argv, "zorvan-selch-eq-oneknob",
                  QStringLiteral("EQ page of AUX2 in one-knob mode Loudness, depth 70"), &sspEqOneKnob);
}

int ZgScenes::drawSelChCompPair(int argc, char** argv)
{
    return sspRun(argc, argv, "zorvan-selch-comp-pair",
                  QStringLiteral("Compressor page of CH6 paired with CH5: knee Med, threshold -24 dB, ratio 4:1"),
                  &sspCompPair);
}

int ZgScenes::drawSelChGatePair(int argc, char** argv)
{
    return sspRun(argc, argv, "zorvan-selch-gate-pair",
                  QStringLiteral("Gate page of CH6 paired with CH5: threshold -40 dB, range -30 dB"), &sspGatePair);
}

int ZgScenes::drawSelChViewInput(int argc, char** argv)
{
    return sspRun(argc, argv, "zorvan-selchview-input",
                  QStringLiteral("Selected-channel overview of CH1: input, EQ (current), gate and compressor"),
                  &sspSelChViewInput);
}

int ZgScenes::drawSelChViewMix(int argc, char** argv)
{
    return sspRun(argc, argv, "zorvan-selchview-mix",
                  QStringLiteral("Selected-channel overview of AUX3: EQ, graphic EQ and compressor (current)"),
                  &sspSelChViewMix);
}

// The screenshot scene "zorvan-thumbs-input-eq-fx" (scripts/scenes/zorvan-thumbs-input-eq-fx.sh):
// overview channel bars of every channel kind of a QZ6 with the real module
// thumbnails over the QZ6 memory, several modules on and others off, and
// meters fed the way the console's meter data feed them (meter blocks
// written into the meter pool), saved as a PNG.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"
#include "zorvangui_test_support.h"

#include "Widget_ChBar.h"
#include "ZorvanMeterPool.h"

#include "gui_PALabel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace ZORVAN;

// A failed write is only reported on stderr and the scene goes on, so a mistyped address shows up
// as a message and a setting absent from the picture, not as a failing exit code.
void thumbsSceneWrite(ZgTest::TestConsoleGUI& gui, const QString& address, std::int32_t value)
{
    if (hlib_failed(gui.writeParameter(address.toLatin1().constData(), HVariant(value)))) {
        std::fprintf(stderr, "cannot write %s\n", address.toLatin1().constData());
    }
}

// Fills every level bank of the pool as one meter-data block per bank,
// a falling slope of levels from the first channel on.
void thumbsSceneMeters()
{
    // The pool is a process-wide instance, so the levels written here need no link to the window
    // or to its bars.
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    std::uint32_t rows = 0;
    const ZorvanMeterPool::BankRow* table = ZorvanMeterPool::bankTable(&rows);
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint32_t bank = table[r].id;
        const std::uint32_t count = table[r].channels;
        // A bank without channels has nothing to send. The id limit also keeps the bank number
        // within the single header byte it is cast to below.
        if (count == 0 || bank >= 80) {
            continue;
        }
        std::vector<std::uint8_t> values(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // The remainder keeps each value between 57 and 126. Bank 0 starts 126, 119, 112 and
            // is back at 126 on channel index 10, since 10 * 7 % 70 is 0; bank 1 starts at 123, so
            // neighbouring banks differ.
            values[i] = static_cast<std::uint8_t>(126 - ((i * 7 + bank * 3) % 70));
        }
        const std::uint8_t type = pool.isKind3Block(bank) ? 2 : 0;
        // The channel count goes into the last two bytes, high byte first: 300 channels would give
        // 1 and 44.
        const std::uint8_t header[8] = {type, static_cast<std::uint8_t>(bank), 0, 0, 0, 0,
                                        static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
        (void)pool.writeMeterBlock(header, values.data(), count);
    }
}

}  // namespace

// Works in a fixed order: memory and console GUI, parameter writes, change event, meter blocks,
// bars, then the grab. The last command-line argument is the path of the PNG. Returns 0 once the
// picture is saved, 1 if the memory cannot be built or the save fails, and otherwise the non-zero
// code from the scene start.
int ZgScenes::drawThumbsInputEQFx(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-thumbs-input-eq-fx")) {
        return failed;
    }
    // Declared before the GUI and the window because locals are destroyed in reverse order, so the
    // memory outlives both of them.
    zctest::CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    if (!ZgScene::memoryBuilt(memory)) {
        return 1;
    }
    ZgTest::TestConsoleGUI gui;
    // Sizes both the table of bar kinds and the window, whose width comes to (12 + 1) * 98 + 8 =
    // 1282 pixels.
    constexpr int kBars = 12;
    // One more bar: input 1 again, scrolled to the end of its modules.
    UIWidgets::Window window((kBars + 1) * 98 + 8, 500, &gui);
    ZgScene::attach(gui);

    const QString in0 = QStringLiteral("/Mixing/InputChannel:0");
    // Input 1: PEQ on with a low cut and a presence lift, gate and
    // automixer on, send to FX1 post-fader, phantom power on.
    thumbsSceneWrite(gui, in0 + QStringLiteral("/Fader:0/On:0"), 1);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/Fader:0/Level:0"), -500);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/PEQ:0/On:0"), 1);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/PEQ:0/Bank:0/HPF:0/On:0"), 1);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/PEQ:0/Bank:0/HPF:0/Frequency:0"), 1000);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/PEQ:0/Bank:0/Band:1/Gain:0"), 900);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/PEQ:0/Bank:0/Band:1/Frequency:0"), 30000);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/PEQ:0/Bank:0/Band:0/Gain:0"), -600);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/PEQ:0/Bank:0/Band:0/Frequency:0"), 4000);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/Gate:0/On:0"), 1);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/Gate:0/Bank:0/Gate:0/Range:0"), -4000);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/AutoMixer:0/On:0"), 1);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/AutoMixer:0/Group:0"), 1);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/AutoMixer:0/Weight:0"), 600);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/ToFX:0/On:0"), 1);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/ToFX:0/Level:0"), -1000);
    // The second send is set to pre and level 0, in contrast to the first one at -1000 with no pre
    // setting written, so that one bar shows two different sends.
    thumbsSceneWrite(gui, in0 + QStringLiteral("/ToFX:1/On:0"), 1);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/ToFX:1/Pre:0"), 1);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/ToFX:1/Level:0"), 0);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/ToStereo:0/Assign:0"), 1);
    // Groups 0 and 2 are assigned and 1 is not written, which puts a gap between the assigned
    // ones. The two DCA faders set further down belong to these same groups.
    thumbsSceneWrite(gui, in0 + QStringLiteral("/DCAGroup:0/Assign:0"), 1);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/DCAGroup:2/Assign:0"), 1);
    thumbsSceneWrite(gui, in0 + QStringLiteral("/MuteGroup:1/Assign:0"), 1);
    thumbsSceneWrite(gui, QStringLiteral("/Processing/BuiltIn:0/InputPort:0/HeadAmp:0/Gain:0"), 3600);
    thumbsSceneWrite(gui, QStringLiteral("/Processing/BuiltIn:0/InputPort:0/HeadAmp:0/48V:0"), 1);
    thumbsSceneWrite(gui, QStringLiteral("/Mixing/DCA:0/Fader:0/Level:0"), 0);
    thumbsSceneWrite(gui, QStringLiteral("/Mixing/DCA:2/Fader:0/Level:0"), -300);
    // Input 33: PEQ off with the high-pass on (drawn on, bands off), the
    // slot as source with a virtual port.
    const QString in32 = QStringLiteral("/Mixing/InputChannel:32");
    thumbsSceneWrite(gui, in32 + QStringLiteral("/Patch:0/Select:0"), 2);
    thumbsSceneWrite(gui, QStringLiteral("/Status/Slot:0/InputPort:32/Virtual:0"), 1);
    thumbsSceneWrite(gui, in32 + QStringLiteral("/PEQ:0/On:0"), 0);
    thumbsSceneWrite(gui, in32 + QStringLiteral("/PEQ:0/Bank:0/HPF:0/On:0"), 1);
    thumbsSceneWrite(gui, in32 + QStringLiteral("/PEQ:0/Bank:0/HPF:0/Frequency:0"), 2000);
    // This gain is written although the EQ is off: only with a band away from flat can the picture
    // show that the bands are left out while the high-pass is drawn.
    thumbsSceneWrite(gui, in32 + QStringLiteral("/PEQ:0/Bank:0/BandH:0/Gain:0"), 800);
    // Stereo input 1: USB, one-knob EQ.
    const QString st0 = QStringLiteral("/Mixing/StInChannel:0");
    thumbsSceneWrite(gui, st0 + QStringLiteral("/Patch:0/Select:0"), 1);
    thumbsSceneWrite(gui, st0 + QStringLiteral("/Input:0/Gain:0"), 600);
    thumbsSceneWrite(gui, st0 + QStringLiteral("/PEQ:0/On:0"), 1);
    thumbsSceneWrite(gui, st0 + QStringLiteral("/PEQ:0/Bank:0/OneKnob:0/On:0"), 1);
    thumbsSceneWrite(gui, st0 + QStringLiteral("/PEQ:0/Bank:0/OneKnob:0/Depth:0"), 64);
    thumbsSceneWrite(gui, st0 + QStringLiteral("/PEQ:0/Bank:0/BandL:0/Gain:0"), 500);
    // Mix 1: graphic EQ on with a smile curve; FX 1 bypassed.
    const QString mix0 = QStringLiteral("/Mixing/Mix:0");
    thumbsSceneWrite(gui, mix0 + QStringLiteral("/GEQ:0/On:0"), 1);
    for (int b = 0; b < 31; ++b) {
        // Distance from the middle band, -15 to 15. Squared and scaled it gives 1200 - 600 = 600
        // at both ends and -600 at band 15; band 10 gives 25 * 1200 / 225 = 133, less 600, so
        // -467.
        const int d = b - 15;
        thumbsSceneWrite(gui, mix0 + QStringLiteral("/GEQ:0/Band:%1/Gain:0").arg(b), (d * d * 1200) / 225 - 600);
    }
    thumbsSceneWrite(gui, QStringLiteral("/FX/FX:0/Bypass:0"), 1);
    thumbsSceneWrite(gui, QStringLiteral("/FX/FX:1/MixBalance:0"), 70);
    (void)gui.onMemoryChangedEvent();
    // The levels are put into the pool before any bar exists; the meter update of each bar near
    // the end brings them into the thumbnails.
    thumbsSceneMeters();

    UIWidgets::PAWidget* root = window.rootWidget();
    (void)ZgScene::ground(root, QRect(0, 0, window.width(), 500));
    (void)ZgScene::caption(root, QRect(6, 8, 1100, 24),
                           QStringLiteral("QZ6 overview bars: input 1, input 33, ST IN 1, FX return 1, DCA 1, group 1, "
                                          "mix 1, stereo mix 1, monitor, mono, stereo, matrix 1, input 1 scrolled to "
                                          "its sends"))
        ->setOpaque(false);

    struct BarSpec {
        std::int32_t kind;
        std::int32_t index;
    };
    // Kinds 3 to 14, each with its first channel. The order must match the caption above, which
    // names the bars from left to right; kind 4 index 0 is the bar captioned input 33.
    const BarSpec specs[kBars] = {{3, 0}, {4, 0}, {5, 0},  {6, 0},  {7, 0},  {8, 0},
                                  {9, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}};
    // Selects input 1 as the console's channel. This and the module choice are written and
    // announced before the bars are made, so the bars are built with the selection already in
    // place.
    const std::uint32_t selected = ZorvanChInfo(3, 0).encode();
    (void)gui.writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(selected));
    (void)gui.writeParameter("/ConsoleStatus/GUI:0/Module:0", HVariant(std::uint32_t(kModuleEQ)));
    (void)gui.onMemoryChangedEvent();
    QList<Widget_ChBar*> bars;
    int x = 4;
    for (int i = 0; i < kBars; ++i) {
        auto* bar = ZgScene::channelBar(root, ZorvanChInfo(specs[i].kind, specs[i].index), static_cast<char>('a' + i), x,
                                        40);
        // Each bar starts one pixel after the previous one, using its real width rather than the
        // 98 pixels assumed for the window.
        x += bar->width() + 1;
        bars.append(bar);
    }
    (void)bars.first()->setSelected(true);
    auto* rest = ZgScene::channelBar(root, ZorvanChInfo(3, 0), 'a', x, 40);
    // Stops short of the full overflow by the fader section and 60 pixels more. The lower bound of
    // 0 keeps the offset from going negative when the overflow is smaller than that.
    rest->setOffsetValue(std::max(0, rest->contentOverflow() - Widget_ChBar::kFaderSection - 60));
    // Appended to the same list so that the loop below updates its meters too.
    bars.append(rest);

    window.show();
    ZgScene::settle();
    // Done after the window is shown and settled, so the meters are refreshed on bars that already
    // have their final layout.
    for (Widget_ChBar* bar : bars) {
        (void)bar->updateThumbMeters();
    }
    // Handles the events still queued after the meter updates before the picture is taken.
    QCoreApplication::processEvents();
    // Only the top 462 of the 500 rows are saved; the strip below the bars is cut off.
    const bool saved = ZgScene::save(root->grab(QRect(0, 0, window.width(), 462)), argv[argc - 1]);
    gui.onCloseLastWindow();
    // This list is a shared instance that outlives the function, so it is reset while the GUI and
    // memory it may have been filled from still exist.
    FaderBank::DCAChList::getInstance().resetForTest();
    return saved ? 0 : 1;
}

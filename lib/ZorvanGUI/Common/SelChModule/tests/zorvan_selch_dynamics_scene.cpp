// The screenshot scene "zorvan-selch-dynamics" (scripts/scenes/zorvan-selch-dynamics.sh): the
// gate and compressor panels of input channel 1 with changed curves (gate
// threshold -35 dB, range -40 dB; compressor threshold -24 dB at 4:1 with
// +4 dB gain), live input and gain-reduction meters and the focused gate
// threshold handle, beside the compressor panel of AUX 2 in one-knob mode,
// over the QZ6 memory, saved as a PNG.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"
#include "zorvangui_test_support.h"

#include "SelChModule/Widget_SelChModuleComp.h"
#include "SelChModule/Widget_SelChModuleGate.h"

#include "ZorvanMeterPool.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <cstdio>

namespace {

using namespace ZORVAN;

// Puts a fixed mixer state into a console memory, shows three dynamics panels over it and saves a
// grab of the root widget to the path in the last argument. The parameters are written and
// announced before the panels exist, and each panel then picks its channel through setChInfo.
// Focus and meter values come only after the window is shown, followed by more event passes so
// that they reach the picture. The meter bytes go through the pool singleton, not through the
// console memory. Any failure ends the scene with a non-zero result.
void scenePanelsWrite(ZgTest::TestConsoleGUI& gui, const char* address, std::int32_t value)
{
    (void)gui.writeParameter(address, HVariant(value));
}

void scenePanelsCaption(QWidget* parent, int x, int y, int w, const QString& text)
{
    auto* caption = new UIWidgets::PALabel(parent);
    caption->setGeometry(x, y, w, 20);
    (void)caption->setText(text);
    (void)caption->setFontId(4);
    (void)caption->setTextColor(QColor(QStringLiteral("#c8ced6")));
    (void)caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    (void)caption->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
}

// Level and gain-reduction bytes of a panel's channel in the meter pool.
void scenePanelsMeters(Widget_SelChModuleGateComp* panel, int level, int reduction)
{
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    // Meter bytes carry an offset of 126: a level of -20 is stored as 106 and -50 as 76. The
    // argument must stay within -126 to 129, or the cast to one byte wraps. A panel without a
    // level source skips this write.
    if (Widget_Meter::ZorvanMeterAccessor* source = panel->levelSource()) {
        (void)pool.setLevelValue(source->bank, source->element, static_cast<std::uint8_t>(126 + level), false);
    }
    // The reduction goes to the bank and element that the panel's own meter reads, with the same
    // offset, so -18 becomes 108.
    if (Widget_Meter* meter = panel->meter()) {
        const Widget_Meter::ZorvanMeterAccessor& gr = meter->accessor();
        (void)pool.setLevelValue(gr.bank, gr.element, static_cast<std::uint8_t>(126 + reduction), false);
    }
    (void)panel->updateMeters();
}

}  // namespace

int ZgScenes::drawSelChDynamics(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-dynamics")) {
        return failed;
    }
    // Locals are destroyed in reverse order, so the memory declared first outlives the GUI and the
    // screen that work on it.
    zctest::CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    if (hlib_failed(memory.result)) {
        std::fprintf(stderr, "cannot build the memory\n");
        return 1;
    }
    ZgTest::TestConsoleGUI gui;
    ZgTest::Screen screen(&gui, QStringList{});
    (void)gui.attachModel(nullptr, nullptr);
    (void)gui.onMMSStateChanged(1);

    // Path indices count from zero: InputChannel:0 is CH 1, and Mix:1 further down is AUX 2.
    scenePanelsWrite(gui, "/Mixing/InputChannel:0/Gate:0/On:0", 1);
    // Decibel values are written in hundredths, so -3500 is the -35 dB of the caption.
    scenePanelsWrite(gui, "/Mixing/InputChannel:0/Gate:0/Bank:0/Gate:0/Threshold:0", -3500);
    scenePanelsWrite(gui, "/Mixing/InputChannel:0/Gate:0/Bank:0/Gate:0/Range:0", -4000);
    scenePanelsWrite(gui, "/Mixing/InputChannel:0/Comp:0/On:0", 1);
    scenePanelsWrite(gui, "/Mixing/InputChannel:0/Comp:0/Bank:0/Compressor:0/Threshold:0", -2400);
    // The ratio is written in tenths: 40 stands for 4:1.
    scenePanelsWrite(gui, "/Mixing/InputChannel:0/Comp:0/Bank:0/Compressor:0/Ratio:0", 40);
    scenePanelsWrite(gui, "/Mixing/InputChannel:0/Comp:0/Bank:0/Compressor:0/Gain:0", 400);
    scenePanelsWrite(gui, "/Mixing/Mix:1/Comp:0/On:0", 1);
    scenePanelsWrite(gui, "/Mixing/Mix:1/Comp:0/Bank:0/OneKnob:0/On:0", 1);
    scenePanelsWrite(gui, "/Mixing/Mix:1/Comp:0/Bank:0/OneKnob:0/Depth:0", 12);
    scenePanelsWrite(gui, "/ConsoleStatus/GUI:0/Module:0", 6);
    (void)gui.onMemoryChangedEvent();

    UIWidgets::PAWidget* root = screen.window.rootWidget();
    // The host is the parent of the captions and all three panels, so deleting it later removes
    // them together.
    auto* host = new UIWidgets::PABase(root);
    host->setGeometry(0, 0, 800, 480);
    (void)host->setBackground(HVariant(std::int32_t(0)), 1, "#15191f");
    scenePanelsCaption(host, 8, 440, 780, QStringLiteral(
        "CH 1 gate (thresh -35 dB, range -40 dB, handle focused) and comp (-24 dB, 4:1, +4 dB); AUX 2 comp in 1-knob"));
    scenePanelsCaption(host, 300, 4, 240, QStringLiteral("AUX 2 compressor, 1-knob on"));
    scenePanelsCaption(host, 560, 4, 240, QStringLiteral("CH 1 gate and compressor"));

    const ZorvanChInfo input(ZorvanChInfo::kInput, 0);
    auto* gate = new Widget_SelChModuleGate(host);
    gate->setGeometry(Widget_SelChModuleAbstract::panelRect(6).translated(0, 24));
    auto* comp = new Widget_SelChModuleComp(host);
    comp->setGeometry(Widget_SelChModuleAbstract::panelRect(7).translated(0, 10));
    auto* mixComp = new Widget_SelChModuleComp(host);
    // Both compressor panels start from panelRect(7). With these offsets the AUX 2 one lands 260
    // pixels left of and 200 above the CH 1 one, which keeps them apart.
    mixComp->setGeometry(Widget_SelChModuleAbstract::panelRect(7).translated(-260, -190));
    (void)gate->setChInfo(input);
    (void)comp->setChInfo(input);
    (void)mixComp->setChInfo(ZorvanChInfo(ZorvanChInfo::kMix, 1));

    screen.window.show();
    // Several passes are made because handling one event can post others, such as layout or paint
    // requests.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    // Focus is requested after the window is shown; if the panel has no such handle, the picture
    // is simply taken without it.
    if (UIWidgets::PAButton* handle = gate->thresholdHandle()) {
        handle->setFocus(Qt::OtherFocusReason);
    }
    scenePanelsMeters(gate, -20, -18);
    scenePanelsMeters(comp, -12, -30);
    scenePanelsMeters(mixComp, -8, -50);
    (void)gui.onMemoryChangedEvent();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    const QPixmap shot = root->grab();
    // With no format given, Qt picks the image type from the file name's suffix.
    const bool saved = shot.save(QString::fromLocal8Bit(argv[argc - 1]));
    // The panels go while the GUI and the memory are still alive, and before the GUI is told that
    // its last window closed.
    delete host;
    gui.onCloseLastWindow();
    // The save result is tested only after the teardown, so success and failure clean up the same
    // way.
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}

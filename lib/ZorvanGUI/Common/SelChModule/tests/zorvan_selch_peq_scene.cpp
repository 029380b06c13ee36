// The screenshot scene "zorvan-selch-peq" (scripts/scenes/zorvan-selch-peq.sh):
// the PEQ panel of input channel 3 (HPF on, four bands boosted and cut, the
// low-mid band focused) and of Mix 1 (EQ on, low band in HPF mode, one-knob
// on in "Intensity"), over the QZ6 memory, side by side, saved as a PNG.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"
#include "zorvangui_test_support.h"

#include "SelChModule/Widget_SelChModuleEQ.h"
#include "ZorvanResources.h"

#include "gui_GUISystem.h"
#include "gui_PALabel.h"

#include <QPainter>

#include <cstdio>

namespace {

using namespace ZORVAN;

void writeAll(ZgTest::TestConsoleGUI& gui, const char* channel,
              std::initializer_list<std::pair<const char*, std::int32_t>> values)
{
    for (const auto& v : values) {
        const QString a = QLatin1String(channel) + QLatin1String(v.first);
        (void)gui.writeParameter(a.toUtf8().constData(), HVariant(v.second));
    }
}

}  // namespace

int ZgScenes::drawSelChPEQ(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-peq")) {
        return failed;
    }
    zctest::CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    if (hlib_failed(memory.result)) {
        std::fprintf(stderr, "cannot build the memory\n");
        return 1;
    }
    ZgTest::TestConsoleGUI gui;
    ZgTest::Screen screen(&gui, QStringList{});
    (void)gui.attachModel(nullptr, nullptr);
    (void)gui.onMMSStateChanged(1);

    writeAll(gui, "/Mixing/InputChannel:2/PEQ:0",
             {{"/On:0", 1}, {"/Bank:0/HPF:0/On:0", 1}, {"/Bank:0/HPF:0/Frequency:0", 1000},
              {"/Bank:0/BandL:0/Type:0", 1}, {"/Bank:0/BandL:0/Gain:0", 450},
              {"/Bank:0/Band:0/Frequency:0", 4000}, {"/Bank:0/Band:0/Gain:0", -900},
              {"/Bank:0/Band:1/Frequency:0", 25000}, {"/Bank:0/Band:1/Gain:0", 600},
              {"/Bank:0/BandH:0/Type:0", 1}, {"/Bank:0/BandH:0/Gain:0", -300}});
    writeAll(gui, "/Mixing/Mix:0/PEQ:0",
             {{"/On:0", 1}, {"/Bank:0/BandL:0/Type:0", 2}, {"/Bank:0/BandL:0/HPFOn:0", 1},
              {"/Bank:0/BandL:0/Frequency:0", 1200}, {"/Bank:0/Band:0/Gain:0", 500},
              {"/Bank:0/Band:1/Gain:0", -400}, {"/Bank:0/Band:1/Frequency:0", 30000},
              {"/Bank:0/BandH:0/Gain:0", 700}});
    (void)gui.writeParameter("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:3", HVariant(std::int32_t(3)));
    (void)gui.writeParameter("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0", HVariant(std::int32_t(2)));
    (void)gui.onMemoryChangedEvent();

    UIWidgets::PAWidget* root = screen.window.rootWidget();
    auto* input = new Widget_SelChModuleEQ(root);
    input->setGeometry(0, 0, Widget_SelChModuleEQ::kWidth, Widget_SelChModuleEQ::kHeight);
    // The mix's panel stands in a window of its own: laid over the input's
    // in one window, the two panels would cover each other there.
    UIWidgets::Window mixWindow(Widget_SelChModuleEQ::kWidth, Widget_SelChModuleEQ::kHeight, &gui);
    auto* mix = new Widget_SelChModuleEQ(mixWindow.rootWidget());
    mix->setGeometry(0, 0, Widget_SelChModuleEQ::kWidth, Widget_SelChModuleEQ::kHeight);
    screen.window.show();
    mixWindow.show();
    (void)input->setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    (void)mix->setChInfo(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    writeAll(gui, "/Mixing/Mix:0/PEQ:0", {{"/Bank:0/OneKnob:0/On:0", 1}, {"/Bank:0/OneKnob:0/Depth:0", 60}});
    (void)gui.writeParameter("/Mixing/Mix:0/PEQ:0/Bank:0/OneKnob:0/Mode:0", HVariant("Intensity", 9));
    (void)gui.onMemoryChangedEvent();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    // The low-mid band of the input channel gets the focus.
    if (UIWidgets::PAButton* lm = input->handleNamed(QStringLiteral("LM"))) {
        lm->setFocus(Qt::OtherFocusReason);
    }
    // The knob is shared GUI state: the mix's one-knob took it; give it
    // back to the gain of the focused band.
    (void)gui.writeParameter("/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0", HVariant(std::int32_t(2)));
    (void)gui.onMemoryChangedEvent();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    (void)input->renderGraphCache();
    QImage shot(2 * Widget_SelChModuleEQ::kWidth + 30, Widget_SelChModuleEQ::kHeight + 40, QImage::Format_RGB32);
    shot.fill(QColor(QStringLiteral("#15191f")));
    {
        QPainter p(&shot);
        p.drawPixmap(QPoint(10, 10), input->grab());
        p.drawPixmap(QPoint(20 + Widget_SelChModuleEQ::kWidth, 10), mix->grab());
        p.setPen(QColor(QStringLiteral("#c8ced6")));
        p.drawText(QRect(10, Widget_SelChModuleEQ::kHeight + 14, 2 * Widget_SelChModuleEQ::kWidth, 22),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("PEQ of CH3 (HPF on, LM focused, knob on gain) and of AUX1 (low band HPF, "
                                  "one-knob Intensity)"));
    }
    const bool saved = shot.save(QString::fromLocal8Bit(argv[argc - 1]));
    delete input;
    delete mix;
    gui.onCloseLastWindow();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}

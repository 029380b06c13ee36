// The screenshot scene "zorvan-widgets" (scripts/scenes/zorvan-widgets.sh):
// console sliders in styles 0 to 7, meters in styles 9, 10 and 21, a
// scrolling label and the system message strip showing a warning, built by
// the console widget factory over the QZ6 memory, saved as a PNG.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"
#include "zorvangui_test_support.h"

#include "View_SystemMessage.h"
#include "Widget_Label.h"
#include "Widget_Meter.h"
#include "Widget_Slider.h"
#include "ZorvanGUIResources.h"
#include "ZorvanResources.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanMeterPool.h"
#include "gui_PALabel.h"

#include <QSignalSpy>

#include <cstdio>

namespace {

using namespace ZORVAN;
using UIWidgets::FaceProperty;
using UIWidgets::SliderStateProperty;
using UIWidgets::StateProperty;

// In these face records the middle number goes with the last field: 0 has no picture and a null
// pointer, 2 has a resource path.
const FaceProperty kNoFace = {HVariant(std::int32_t(0)), 0, nullptr};
const FaceProperty kGroove = {HVariant(std::int32_t(0)), 2, ":/Common/Slider/sld_bar_v_bg"};
const FaceProperty kBar = {HVariant(std::int32_t(0)), 2, ":/Common/Slider/sld_bar_v_fg"};
const FaceProperty kFaderGroove = {HVariant(std::int32_t(0)), 2, ":/Common/Slider/fader_bar_v_bg"};
const FaceProperty kPanGroove = {HVariant(std::int32_t(0)), 2, ":/Common/Pan/pan_bg"};
// The two pictures are the knob at rest and the knob while it is handled.
const StateProperty kKnob = {HVariant(std::int32_t(0)), 0, "#ffffff", nullptr, nullptr,
                             2, ":/Common/Slider/sld_knob_v", ":/Common/Slider/sld_knob_v_handled"};
const StateProperty kFaderKnob = {HVariant(std::int32_t(0)), 0, "#ffffff", nullptr, nullptr,
                                  2, ":/Common/Slider/fader_knob", ":/Common/Slider/fader_knob_handled"};
const StateProperty kNoKnob = {HVariant(std::int32_t(0)), 0, "#ffffff", nullptr, nullptr, 0, nullptr, nullptr};

// The last number before the closing flag is the style, 0 to 7, and matches the digit in the
// record's name. The rest of the record supplies the pictures and sizes that suit that style.
const SliderStateProperty kStyle0 = {2, kBar, kGroove, 44, 36, 0, true, 1.0f, kKnob, true, "", 132, true, 1, 0, false};
const SliderStateProperty kStyle1 = {2, kBar, kGroove, 44, 36, 0, true, 1.0f, kKnob, true, "", 132, true, 1, 1, true};
const SliderStateProperty kStyle2 = {2, kBar, kGroove, 44, 36, 0, true, 1.0f, kKnob, true, "1k", 132, true, 1, 2, true};
// Styles 3 and 4 are the pan controls: they have the pan groove but neither bar nor knob picture,
// and their first value is 1 where the fader styles have 2.
const SliderStateProperty kStyle3 = {1, kNoFace, kPanGroove, 40, 30, 0, true, 1.0f, kNoKnob, true, "", 132, true, 2, 3, false};
const SliderStateProperty kStyle4 = {1, kNoFace, kPanGroove, 40, 30, 0, true, 1.0f, kNoKnob, true, "", 132, true, 2, 4, false};
const SliderStateProperty kStyle5 = {2, kBar, kFaderGroove, 44, 36, 0, true, 1.0f, kFaderKnob, true, "", 132, true, 1, 5, true};
// Styles 6 and 7 keep the fader knob and groove of style 5 but have no bar picture.
const SliderStateProperty kStyle6 = {2, kNoFace, kFaderGroove, 44, 36, 0, true, 1.0f, kFaderKnob, true, "", 132, true, 2, 6, false};
const SliderStateProperty kStyle7 = {2, kNoFace, kFaderGroove, 44, 36, 0, true, 1.0f, kFaderKnob, true, "", 132, true, 2, 7, true};

// The three meter records differ only in their pictures and in the style number at the end.
const MeterProperty kMeter9 = {2, false, 30, 0, 25, 25, 0, 2, ":/Common/Meter/meter_standard_fg", 2,
                               ":/Common/Meter/meter_standard_bg", 9};
const MeterProperty kMeter10 = {2, false, 30, 0, 25, 25, 0, 2, ":/Common/Meter/meter_selch_standard_fg", 2,
                                ":/Common/Meter/meter_selch_standard_bg", 10};
const MeterProperty kMeter21 = {2, false, 30, 0, 25, 25, 0, 2, ":/Common/Meter/meter_fader_fg", 2,
                                ":/Common/Meter/meter_fader_bg", 21};

const UIWidgets::PanelRecord kGround = {HVariant(std::int32_t(0)), 1, "#1c2129"};
// This record is not used in the widget table; caption() takes its font and colour from it.
const UIWidgets::LabelRecord kCaption = {false, 2, "#c8ced6", 132, "", HVariant(std::int32_t(0)), 0, nullptr};
// The text is far longer than the 260 pixel label it is shown in, which gives the label something
// to scroll.
const UIWidgets::LabelRecord kMarquee = {false, 4, "#ffffff", 129,
                                         "Scene 012 - Sunday service with choir, band and two wireless microphones",
                                         HVariant(std::int32_t(0)), 1, "#2b313b"};

// Fills the descriptor fields that are the same in every visible row, leaving type, name,
// geometry, one parameter path and the property record. The record must be of the kind that the
// row's type expects.
#define ZS_ROW(type, name, x, y, w, h, a0, props)                                                             \
    {                                                                                                         \
        type, name, 0, x, y, w, h, a0, nullptr, nullptr, true, true, false, nullptr, nullptr, props, nullptr \
    }

// create() is given no row count, so the kZwEnd row has to stay last. The ground comes first so
// that the widgets after it lie on top. Style n is bound to input channel n, and the names are
// used again below to find the meters, the marquee and the focused slider.
const ZorvanWidgetDescriptor kScene[] = {
    ZS_ROW(kZwBase, "Ground", 0, 0, 800, 417, nullptr, &kGround),
    ZS_ROW(kZwSlider, "Style0", 10, 30, 44, 230, "/Mixing/InputChannel:0/Fader:0/Level:0", &kStyle0),
    ZS_ROW(kZwSlider, "Style1", 70, 30, 44, 230, "/Mixing/InputChannel:1/Fader:0/Level:0", &kStyle1),
    ZS_ROW(kZwSlider, "Style2", 130, 30, 44, 230, "/Mixing/InputChannel:2/Fader:0/Level:0", &kStyle2),
    ZS_ROW(kZwSlider, "Style3", 190, 60, 78, 30, "/Mixing/InputChannel:3/ToMix:0/Pan:0", &kStyle3),
    ZS_ROW(kZwSlider, "Style4", 190, 160, 78, 30, "/Mixing/InputChannel:4/ToMix:0/Pan:0", &kStyle4),
    ZS_ROW(kZwSlider, "Style5", 290, 30, 44, 210, "/Mixing/InputChannel:5/Fader:0/Level:0", &kStyle5),
    ZS_ROW(kZwSlider, "Style6", 350, 30, 64, 210, "/Mixing/InputChannel:6/Fader:0/Level:0", &kStyle6),
    ZS_ROW(kZwSlider, "Style7", 430, 30, 44, 210, "/Mixing/InputChannel:7/Fader:0/Level:0", &kStyle7),
    ZS_ROW(kZwMeter, "Meter9", 520, 60, 8, 198, nullptr, &kMeter9),
    ZS_ROW(kZwMeter, "Meter10", 560, 45, 8, 215, nullptr, &kMeter10),
    ZS_ROW(kZwMeter, "Meter21", 600, 128, 6, 132, nullptr, &kMeter21),
    ZS_ROW(kZwConsoleLabel, "Marquee", 520, 300, 260, 30, nullptr, &kMarquee),
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

void caption(QWidget* parent, const QString& text, int x, int y, int w)
{
    auto* l = new UIWidgets::PALabel(parent);
    (void)l->setFontId(kCaption.fontId);
    (void)l->setTextColor(QColor(QLatin1String(kCaption.textColor)));
    (void)l->setText(text);
    // Captions are placed by hand and are not part of the table, so they do not count in the
    // factory's result.
    l->setGeometry(x, y, w, 20);
    l->setDebuggable(false);
    (void)l->setBackground(HVariant(), 0, nullptr);
}

}  // namespace

int ZgScenes::drawWidgets(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-widgets")) {
        return failed;
    }
    // The memory is declared ahead of the gui and the screen and therefore outlives them when the
    // function ends.
    zctest::CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    if (!ZgScene::memoryBuilt(memory)) {
        return 1;
    }
    ZgTest::TestConsoleGUI gui;
    ZgTest::Screen screen(&gui, QStringList{});
    screen.addStrip(&gui);
    ZgScene::attach(gui);
    // Indexed by channel, which is also the style number. Channels 3 and 4 get a level too, but
    // their sliders show the pan; only channel 3 has its pan set below, to -30.
    const std::int32_t levels[8] = {-1200, -500, 0, 0, 0, -2000, -800, 600};
    for (std::uint32_t ch = 0; ch < 8; ++ch) {
        (void)memory.set(0, "InputChannel/Fader/Level", HVariant(levels[ch]), {ch, 0, 0});
    }
    (void)memory.set(0, "InputChannel/ToMix/Pan", HVariant(std::int32_t(-30)), {3, 0, 0});
    (void)gui.onMemoryChangedEvent();

    UIWidgets::PAWidget* root = screen.window.rootWidget();
    ZorvanWidgetFactory factory;
    // A skipped row counts as a failure as well, since the picture would otherwise be saved with a
    // widget missing.
    if (factory.create(root, kScene) != 0u || factory.skippedCount() != 0) {
        std::fprintf(stderr, "cannot build the scene\n");
        return 1;
    }
    // The captions follow three groups. Styles 0 to 2 stand at x 2, 62 and 122, styles 3 and 4 at
    // 190, and styles 5 to 7 at 280, 355 and 430. The pan captions sit 5 pixels under their own
    // sliders, at y 95 and 195; the others share y 265, below the tall sliders.
    for (int i = 0; i < 8; ++i) {
        caption(root, QStringLiteral("style %1").arg(i), i < 3 ? 2 + i * 60 : i < 5 ? 190 : 280 + (i - 5) * 75,
                i == 3 ? 95 : i == 4 ? 195 : 265, i >= 3 && i <= 4 ? 78 : 60);
    }
    caption(root, QStringLiteral("meters 9 / 10 / 21"), 500, 265, 140);
    caption(root, QStringLiteral("scrolling label"), 520, 335, 260);

    // Meter values: 9 in the yellow, 10 over, 21 in the green.
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    // Without a meter id there is nothing to write to, so the whole block is skipped and the scene
    // is still drawn.
    const int bank = ZorvanMeterPool::getMeterId(0, 0);
    if (bank != METER_ID_NONE) {
        (void)pool.setLevelValue(static_cast<std::uint32_t>(bank), 0, 112, false);
        (void)pool.setLevelValue(static_cast<std::uint32_t>(bank), 1, 127, false);
        (void)pool.setLevelValue(static_cast<std::uint32_t>(bank), 2, 96, false);
        // The position in this list is the channel number within the bank, so the names must keep
        // the order of the three values written above.
        const char* names[3] = {"Meter9", "Meter10", "Meter21"};
        for (std::uint32_t i = 0; i < 3; ++i) {
            if (auto* m = root->findChild<Widget_Meter*>(QLatin1String(names[i]))) {
                // The accessor uses the same 0, 0 as getMeterId, so meter i reads the value just
                // stored at i: 112 for Meter9, 127 for Meter10 and 96 for Meter21.
                Widget_Meter::ZorvanMeterAccessor a(0, 0, static_cast<std::int32_t>(i));
                (void)m->setMeterAccessor(a);
            }
        }
    }
    // The scroll position is set outright after the start, so the picture does not depend on how
    // much time has passed.
    auto* marquee = root->findChild<Widget_Label*>(QStringLiteral("Marquee"));
    if (marquee != nullptr) {
        (void)marquee->startScroll(1);
        (void)marquee->setScrollProgress(0.12);
    }
    // The window is not shown yet; Qt remembers the focus widget and gives it the focus once the
    // window becomes active.
    if (auto* focused = root->findChild<Widget_Slider*>(QStringLiteral("Style1"))) {
        focused->setFocus(Qt::OtherFocusReason);
    }

    screen.window.show();
    (void)gui.openView(QStringLiteral("View_SystemMessage"), QVariantMap(), false);
    (void)WMSG::showWarning("WMID_FILE_BUSY");
    // The strip is looked up only after openView, which puts it into the window. If it is not
    // found, the picture is taken without waiting for it.
    auto* strip = root->findChild<View_SystemMessage*>(QStringLiteral("View_SystemMessage"));
    if (strip != nullptr) {
        // The spy is connected before pollWarnings, so that it is listening before the warning
        // sets the strip's animation going. The wait ends after two seconds at most and its result
        // is ignored, so a missing signal delays the scene but does not stop it.
        QSignalSpy finished(&strip->animation(), &QAbstractAnimation::finished);
        (void)gui.pollWarnings();
        (void)finished.wait(2000);
    }
    // This comes after the animation wait, so the strip has reached its final place before the
    // window is grabbed.
    ZgScene::settle();
    const bool saved = ZgScene::save(root->grab(), argv[argc - 1]);
    gui.onCloseLastWindow();
    FaderBank::DCAChList::getInstance().resetForTest();
    // The exit code reflects only the saving; by this point the window is closed and the shared
    // DCA list has been reset in either case.
    return saved ? 0 : 1;
}

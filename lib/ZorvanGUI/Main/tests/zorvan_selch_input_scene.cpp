// The screenshot scenes of the input page (scripts/scenes/<scene>.sh), each
// the editor's console screen of 800 x 480 over the QZ6 memory with the
// meters of the pool fed:
//   "zorvan-selch-input-mono"         input 5 on its built-in port: A.Gain,
//                                     +48V on, the digital gain, a tuner;
//   "zorvan-selch-input-pair-unlink"  inputs 7 and 8 linked, "Gain Unlink"
//                                     held, two tuners;
//   "zorvan-selch-input-usb"          input 3 patched to USB: D.Gain only;
//   "zorvan-confirm-patch"            the patch confirmation over the page
//                                     of input 5 (INPUT 5 -> SLOT 5).
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "main_screen_scene.h"

#include "Confirmation/View_ConfirmChangePatchSelect.h"
#include "Main/View_SelChInput.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_ToolBar.h"

#include "ZorvanMMSLinkControl.h"
#include "gui_PAButton.h"

#include <QTest>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace ZORVAN;

// The console screen shared by the input-page scenes. A scene checks ready, writes the channel's
// values and notes its tuner levels, then calls openPage() and finally shot(), which feeds the
// meters again and lays the noted tuner levels over them.
struct SisScreen : MainTest::SceneScreen {
    SisScreen()
    {
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->add<View_SelChInput>("LayerMain", "View_SelChInput");
        screen->add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        screen->add<View_ConfirmChangePatchSelect>("LayerConfirmation", "View_ConfirmChangePatchSelect", false);
        ready = show();
    }
    // Levels in every meter bank, falling across the positions.
    static void feedMeters() { SceneScreen::feedMeters(106, 5, 1, 30); }
    // Brings up the page for the channel and returns the view, or null when the screen has none,
    // which callers must test. The channel is selected before the page opens.
    View_SelChInput* openPage(const ZorvanChInfo& channel)
    {
        showSceneA05();
        select(channel);
        open("View_SelChInput");
        feedMeters();
        return screen->view<View_SelChInput>("View_SelChInput");
    }
    // The tuner level (dB) of an input channel's head amp, kept over the
    // fed meters.
    void tunerLevel(std::uint32_t element, int db) { tuners.emplace_back(element, db); }
    // Order matters here: the feed writes every meter bank, so the tuner levels must follow it or
    // they would be overwritten. Scenes that noted no tuner level get the plain feed.
    QPixmap shot()
    {
        feedMeters();
        const int bank = ZorvanMeterPool::getMeterId(0, 1);
        for (const auto& t : tuners) {
            (void)ZorvanMeterPool::getInstance().setLevelValue(static_cast<std::uint32_t>(bank), t.first,
                                                               static_cast<std::uint8_t>(t.second + 126), false);
        }
        return SceneScreen::shot(400);
    }

    bool ready = false;
    // Pairs of input index, counted from 0, and level in dB.
    std::vector<std::pair<std::uint32_t, int>> tuners;
};

// Input 5 on its own port, used by both the mono and the patch confirmation scene. Gains are in
// hundredths of a dB: 3200 is +32 dB on the head amp and -300 is -3 dB on the digital gain.
void sisMonoInput(SisScreen& s)
{
    s.write("/Mixing/InputChannel:4/Patch:0/Select:0", HVariant(std::int32_t(0)));
    s.write("/Processing/BuiltIn:0/InputPort:4/HeadAmp:0/Gain:0", HVariant(std::int32_t(3200)));
    s.write("/Processing/BuiltIn:0/InputPort:4/HeadAmp:0/48V:0", HVariant(std::int32_t(1)));
    s.write("/Mixing/InputChannel:4/Input:0/Gain:0", HVariant(std::int32_t(-300)));
}

}  // namespace

int ZgScenes::drawSelChInputMono(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-input-mono")) {
        return failed;
    }
    SisScreen s;
    if (!s.ready) {
        return 1;
    }
    sisMonoInput(s);
    s.tunerLevel(4, -18);
    if (s.openPage(ZorvanChInfo(ZorvanChInfo::kInput, 4)) == nullptr) {
        return 1;
    }
    return ZgScene::saveCaptioned(
        s.shot(),
        QStringLiteral("Input page of CH5 on its built-in port: A.Gain +32, +48V, D.Gain -3, tuner green"),
        argv[argc - 1]);
}

int ZgScenes::drawSelChInputPairUnlink(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-input-pair-unlink")) {
        return failed;
    }
    SisScreen s;
    if (!s.ready) {
        return 1;
    }
    // Declared before link, which is given its address, so that it is destroyed after link.
    MMSFUNC::FieldCollectionForQZ fields;
    ZorvanMMSLinkControl link;
    const ZorvanChInfo l(ZorvanChInfo::kInput, 6);
    const ZorvanChInfo r(ZorvanChInfo::kInput, 7);
    // The pair is made in both directions, left to right and right to left; any failing step ends
    // the scene before a page is drawn.
    if (hlib_failed(link.init(&fields)) || hlib_failed(link.pair(l, r)) || hlib_failed(link.pair(r, l))) {
        std::fprintf(stderr, "cannot pair the inputs\n");
        return 1;
    }
    // The two head amps get different gains, +20 dB and +44 dB, so the sides can be told apart in
    // the picture.
    s.write("/Processing/BuiltIn:0/InputPort:6/HeadAmp:0/Gain:0", HVariant(std::int32_t(2000)));
    s.write("/Processing/BuiltIn:0/InputPort:7/HeadAmp:0/Gain:0", HVariant(std::int32_t(4400)));
    s.tunerLevel(6, -25);
    s.tunerLevel(7, -5);
    View_SelChInput* page = s.openPage(l);
    if (page == nullptr) {
        return 1;
    }
    // The cast gives null both for a missing widget and for one of another class, so the test
    // below covers both cases.
    auto* unlink = qobject_cast<UIWidgets::PAButton*>(page->widgetByTag(View_SelChInput::kTagGainUnlink));
    if (unlink == nullptr || !unlink->isVisible()) {
        std::fprintf(stderr, "no Gain Unlink\n");
        return 1;
    }
    QTest::mousePress(unlink, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The picture has to be taken between press and release, since it shows the button held. It is
    // kept in a local because the caption is added only after the release.
    const QPixmap shot = s.shot();
    QTest::mouseRelease(unlink, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    return ZgScene::saveCaptioned(
        shot,
        QStringLiteral("Input page of CH7 & 8 linked, Gain Unlink held; tuners low (L) and hot (R)"),
        argv[argc - 1]);
}

int ZgScenes::drawSelChInputUSB(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-input-usb")) {
        return failed;
    }
    SisScreen s;
    if (!s.ready) {
        return 1;
    }
    // Patch value 1 selects USB here, where the mono scene writes 0 for the built-in port. The
    // gain of 600 is +6 dB.
    s.write("/Mixing/InputChannel:2/Patch:0/Select:0", HVariant(std::int32_t(1)));
    s.write("/Mixing/InputChannel:2/Input:0/Gain:0", HVariant(std::int32_t(600)));
    s.write("/Mixing/InputChannel:2/Input:0/Phase:0", HVariant(std::int32_t(1)));
    if (s.openPage(ZorvanChInfo(ZorvanChInfo::kInput, 2)) == nullptr) {
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(),
                                  QStringLiteral("Input page of CH3 patched to USB: the digital gain only, phase on"),
                                  argv[argc - 1]);
}

int ZgScenes::drawConfirmPatch(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-confirm-patch")) {
        return failed;
    }
    SisScreen s;
    if (!s.ready) {
        return 1;
    }
    sisMonoInput(s);
    // The preference is switched on before the click, so that choosing the slot leads to the
    // confirmation.
    s.write("/ConsoleSetup/Preference:0/Confirmation:0/Patch:0", HVariant(std::int32_t(1)));
    View_SelChInput* page = s.openPage(ZorvanChInfo(ZorvanChInfo::kInput, 4));
    // A missing page also gives a null slot, so one test covers both failures.
    auto* slot = page != nullptr ? page->widgetByTag(View_SelChInput::kTagSlotButton) : nullptr;
    if (slot == nullptr) {
        return 1;
    }
    QTest::mouseClick(slot, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // qWait keeps the event loop running, which gives the confirmation time to appear over the
    // page before the picture is taken.
    QTest::qWait(800);
    return ZgScene::saveCaptioned(s.shot(),
                                  QStringLiteral("Patch confirmation over the input page: INPUT 5 -> SLOT 5"),
                                  argv[argc - 1]);
}

// The screenshot scenes of the main screens (scripts/scenes/<scene>.sh), each
// the editor's console screen of 800 x 480 over the QZ6 memory with the
// meters of the pool fed:
//   "zorvan-overview-modules"   tool bar and the overview of input bank 1 in
//                               module mode, input 3 selected, its EQ the
//                               current module;
//   "zorvan-overview-modules-scrolled" the same scrolled to the foot of the
//                               bars, where the last thumbnails (the sends)
//                               end (also on the other models' memory);
//   "zorvan-overview-faders"    the same bank in fader mode;
//   "zorvan-overview-group-bank" the GROUP bank with no DCA chosen yet;
//   "zorvan-toolbar"            the tool bar twice its size: a scene other
//                               than the last one selected (its number
//                               dimmed by the blink), the meter bridge with
//                               an over mark, the account, then the CUE
//                               message;
//   "zorvan-chview-input"       the channel view of input channel 3;
//   "zorvan-chview-mix-pair"    the channel view of Mix 3 paired with Mix 4;
//   "zorvan-confirm-input"      the input-source confirmation over the
//                               overview;
//   "zorvan-selch-empty"        the empty page beside the navigation strip of
//                               the monitor.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "main_screen_scene.h"

#include "Confirmation/View_ConfirmInput.h"
#include "Main/View_ChView.h"
#include "Main/View_Overview.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_ToolBar.h"

#include "ZorvanMMSLinkControl.h"

#include <QTest>

#include <cstdio>
#include <memory>

namespace {

using namespace ZORVAN;

// The console screen of a scene with the views the main-screen scenes show.
struct ZmsScreen : MainTest::SceneScreen {
    ZmsScreen()
    {
        if (screen == nullptr) {
            return;
        }
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->addHolder(new View_Overview::ViewHolder_Overview(&gui, "LayerMain", "View_Overview", true));
        screen->add<View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        screen->add<View_ChView>("LayerChView", "View_ChView");
        screen->add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        screen->add<View_ConfirmInput>("LayerConfirmation", "View_ConfirmInput", false);
        ready = show();
    }
    // Levels in every meter bank: a falling shape across the positions, one
    // over in the first bank positions of the output buses.
    static void feedMeters() { SceneScreen::feedMeters(126, 7, 3, 40); }

    bool ready = false;
};

// The home screen: tool bar and overview, input 3 selected.
void zmsHome(ZmsScreen& s)
{
    s.writeText("/Setup/Scene:0/LastScene:0", "A05");
    s.writeText("/ConsoleSetup/Scene:0/SelectedScene:0", "A05");
    s.write("/ConsoleStatus/GUI:0/Module:0", HVariant(std::int32_t(kModuleEQ)));
    s.write("/Mixing/InputChannel:2/PEQ:0/On:0", HVariant(std::int32_t(1)));
    s.write("/Mixing/InputChannel:2/Comp:0/On:0", HVariant(std::int32_t(1)));
    s.write("/Mixing/InputChannel:0/Gate:0/On:0", HVariant(std::int32_t(1)));
    for (int i = 0; i < 8; ++i) {
        const QByteArray a = QStringLiteral("/Mixing/InputChannel:%1/Fader:0/Level:0").arg(i).toLatin1();
        s.write(a.constData(), HVariant(std::int32_t(-400 * i)));
    }
    s.select(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    (void)s.gui.openView(QStringLiteral("View_ToolBar"), QVariantMap(), false);
    (void)s.gui.openView(QStringLiteral("View_Overview"), QVariantMap(), false);
    ZmsScreen::feedMeters();
    // Past the opening fade.
    QTest::qWait(900);
}

}  // namespace

int ZgScenes::drawOverviewModules(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-overview-modules")) {
        return failed;
    }
    ZmsScreen s;
    if (!s.ready) {
        return 1;
    }
    zmsHome(s);
    return ZgScene::saveCaptioned(s.shot(),
                                  QStringLiteral("Overview, module mode: input bank 1, CH3 selected, its EQ current"),
                                  argv[argc - 1]);
}

int ZgScenes::drawOverviewModulesScrolled(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-overview-modules-scrolled")) {
        return failed;
    }
    ZmsScreen s;
    if (!s.ready) {
        return 1;
    }
    zmsHome(s);
    auto* overview = s.screen->view<View_Overview>("View_Overview");
    // As far down as the bars go: the offset is kept inside their range.
    if (overview == nullptr || hlib_failed(overview->scrollBars(100000, false, false, 0))) {
        std::fprintf(stderr, "cannot scroll the bars\n");
        return 1;
    }
    QTest::qWait(300);
    ZmsScreen::feedMeters();
    return ZgScene::saveCaptioned(
        s.shot(),
        QStringLiteral("Overview, module mode, scrolled to the last thumbnails (%1): input bank 1, CH3 selected")
            .arg(QLatin1String(ZgScenes::sceneModel().name)),
        argv[argc - 1]);
}

int ZgScenes::drawOverviewFaders(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-overview-faders")) {
        return failed;
    }
    ZmsScreen s;
    if (!s.ready) {
        return 1;
    }
    zmsHome(s);
    auto* overview = s.screen->view<View_Overview>("View_Overview");
    if (overview == nullptr || hlib_failed(overview->toggleOverviewMode())) {
        std::fprintf(stderr, "no fader mode\n");
        return 1;
    }
    QTest::qWait(500);
    ZmsScreen::feedMeters();
    return ZgScene::saveCaptioned(s.shot(),
                                  QStringLiteral("Overview, fader mode: the faders of input bank 1 with their meters"),
                                  argv[argc - 1]);
}

int ZgScenes::drawOverviewGroupBank(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-overview-group-bank")) {
        return failed;
    }
    ZmsScreen s;
    if (!s.ready) {
        return 1;
    }
    zmsHome(s);
    // The GROUP bank as the console lays it out before a DCA is chosen: the
    // eight member strips unused, then DCA 1 to 8 and the stereo master.
    std::vector<ZorvanChInfo>& group = MainTest::banks().bank[3]->channels;
    group.assign(8, ZorvanChInfo(ZorvanChInfo::kNone, -1));
    for (int i = 0; i < 8; ++i) {
        group.emplace_back(ZorvanChInfo::kDCA, i);
    }
    group.emplace_back(ZorvanChInfo::kStereo, 0);
    auto* overview = s.screen->view<View_Overview>("View_Overview");
    if (overview == nullptr || hlib_failed(overview->onFaderBankChanged(3))) {
        std::fprintf(stderr, "no group bank\n");
        return 1;
    }
    QTest::qWait(300);
    ZmsScreen::feedMeters();
    return ZgScene::saveCaptioned(
        s.shot(), QStringLiteral("Overview of the GROUP bank with no DCA chosen: member strips unused, DCA 1-8"),
        argv[argc - 1]);
}

int ZgScenes::drawToolBar(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-toolbar")) {
        return failed;
    }
    ZmsScreen s;
    if (!s.ready) {
        return 1;
    }
    s.writeText("/Setup/Scene:0/LastScene:0", "A05");
    s.writeText("/ConsoleSetup/Scene:0/SelectedScene:0", "B12");
    (void)s.gui.openView(QStringLiteral("View_ToolBar"), QVariantMap(), false);
    auto* bar = s.screen->view<View_ToolBar>("View_ToolBar");
    if (bar == nullptr) {
        std::fprintf(stderr, "no tool bar\n");
        return 1;
    }
    ZmsScreen::feedMeters();
    // One Mix over full scale.
    const int mixBank = bar->meterId(View_ToolBar::kGroupMix);
    if (mixBank >= 0) {
        (void)ZorvanMeterPool::getInstance().setLevelValue(static_cast<std::uint32_t>(mixBank), 1, 127, false);
    }
    // Half-way through the blink: the selected scene's number is dimmed.
    QTest::qWait(1000);
    const QPixmap first = bar->grab();
    s.write("/Volatile/Cue:0/ActiveCategory:0", HVariant(std::int32_t(1)));
    s.write("/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0", HVariant(std::int32_t(2)));
    s.writeText("/ConsoleSetup/Scene:0/SelectedScene:0", "A05");
    ZgScene::settle(8);
    const QPixmap second = bar->grab();

    const int w = first.width() * 2;
    const int h = first.height() * 2;
    QImage sheet(w + 16, 2 * h + 90, QImage::Format_RGB32);
    sheet.fill(QColor(QStringLiteral("#15191f")));
    {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setPen(QColor(QStringLiteral("#c8ced6")));
        painter.drawText(QRect(8, 4, w, 24), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Tool bar (x2): B12 selected while A05 is the last scene (blinking, here dimmed), "
                                        "meter bridge with an over mark, the account"));
        painter.drawPixmap(QRect(8, 32, w, h), first);
        painter.drawText(QRect(8, 40 + h, w, 24), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("The scene recalled: A05 stands; the meter tab selected; a cue raises the "
                                        "CUE message"));
        painter.drawPixmap(QRect(8, 68 + h, w, h), second);
    }
    return ZgScene::save(QPixmap::fromImage(sheet), argv[argc - 1]) ? 0 : 1;
}

int ZgScenes::drawChViewInput(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-chview-input")) {
        return failed;
    }
    ZmsScreen s;
    if (!s.ready) {
        return 1;
    }
    zmsHome(s);
    s.write("/Mixing/InputChannel:2/DirectOut:0/Point:0", HVariant(std::int32_t(100)));
    s.write("/Mixing/InputChannel:2/DirectOut:0/On:0", HVariant(std::int32_t(1)));
    s.write("/Mixing/InputChannel:2/Fader:0/On:0", HVariant(std::int32_t(1)));
    s.write("/Setup/RecallSafe:0/QZ:0/InputChannel:2/SafeOn:0", HVariant(std::int32_t(1)));
    s.write("/Mixing/InputChannel:2/ToStereo:0/Pan:0", HVariant(std::int32_t(-20)));
    (void)s.gui.openView(QStringLiteral("View_ChView"), QVariantMap(), false);
    ZmsScreen::feedMeters();
    return ZgScene::saveCaptioned(s.shot(),
                                  QStringLiteral("Channel view of CH3: direct out Pre Fader, recall safe, pan left"),
                                  argv[argc - 1]);
}

int ZgScenes::drawChViewMixPair(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-chview-mix-pair")) {
        return failed;
    }
    ZmsScreen s;
    if (!s.ready) {
        return 1;
    }
    zmsHome(s);
    MMSFUNC::FieldCollectionForQZ fields;
    ZorvanMMSLinkControl link;
    if (hlib_failed(link.init(&fields)) ||
        hlib_failed(link.pair(ZorvanChInfo(ZorvanChInfo::kMix, 2), ZorvanChInfo(ZorvanChInfo::kMix, 3)))) {
        std::fprintf(stderr, "cannot pair the mixes\n");
        return 1;
    }
    s.write("/ConsoleStatus/GUI:0/Module:0", HVariant(std::int32_t(kModuleComp)));
    s.write("/Mixing/Mix:2/Output:0/Balance:0", HVariant(std::int32_t(25)));
    s.write("/Mixing/Mix:2/Fader:0/On:0", HVariant(std::int32_t(1)));
    s.select(ZorvanChInfo(ZorvanChInfo::kMix, 2));
    (void)s.gui.openView(QStringLiteral("View_ChView"), QVariantMap(), false);
    ZmsScreen::feedMeters();
    return ZgScene::saveCaptioned(s.shot(),
                                  QStringLiteral("Channel view of Mix 3 paired with Mix 4: balance and two meters"),
                                  argv[argc - 1]);
}

int ZgScenes::drawConfirmInput(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-confirm-input")) {
        return failed;
    }
    ZmsScreen s;
    if (!s.ready) {
        return 1;
    }
    zmsHome(s);
    (void)s.gui.openView(QStringLiteral("View_ConfirmInput"),
                         QVariantMap{{QStringLiteral("_StartCh"), 8}, {QStringLiteral("_ChNumber"), 8},
                                     {QStringLiteral("_Select"), 2}},
                         false);
    QTest::qWait(1000);
    return ZgScene::saveCaptioned(s.shot(),
                                  QStringLiteral("Input-source confirmation over the overview: CH9-16 to SLOT"),
                                  argv[argc - 1]);
}

int ZgScenes::drawSelChEmpty(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-empty")) {
        return failed;
    }
    ZmsScreen s;
    if (!s.ready) {
        return 1;
    }
    s.writeText("/Setup/Scene:0/LastScene:0", "A05");
    s.writeText("/ConsoleSetup/Scene:0/SelectedScene:0", "A05");
    (void)s.gui.openView(QStringLiteral("View_ToolBar"), QVariantMap(), false);
    s.select(ZorvanChInfo(ZorvanChInfo::kMonitor, 0));
    (void)s.gui.openView(QStringLiteral("View_SelChEmpty"), QVariantMap(), false);
    ZmsScreen::feedMeters();
    QTest::qWait(600);
    return ZgScene::saveCaptioned(s.shot(),
                                  QStringLiteral("The empty page beside the navigation strip of the monitor"),
                                  argv[argc - 1]);
}

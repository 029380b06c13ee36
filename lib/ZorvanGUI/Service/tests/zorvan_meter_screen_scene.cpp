// The screenshot scenes of the meter screen (scripts/scenes/<scene>.sh), the
// editor's console screen of 800 x 480 with the tool bar over QZ6 memory,
// the meters fed with varied levels, a few overs and held levels, named
// and coloured channels and faders at several positions:
//   "zorvan-meter-x1"  page x1 on the first input block;
//   "zorvan-meter-x3"  page x3 with the stereo, sub and monitor block in the
//                      middle;
//   "zorvan-meter-x9"  page x9: every block, colour squares only.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screen_scene.h"

#include "Main/View_ToolBar.h"
#include "Service/View_ServiceMeter.h"

#include "ZorvanMeterPool.h"

#include <QTest>

#include <cstdio>

namespace {

using namespace ZORVAN;

// Names and colours of some channels, faders at nominal, below and at the
// bottom, levels from every bank with overs, and held levels above them.
void zmsPrepare(MainTest::SceneScreen& s)
{
    static const char* const kNames[8] = {"Kick", "Snare", "Hi-Hat", "Tom 1", "Tom 2", "OH L", "OH R", "Bass"};
    static const char* const kColours[8] = {"Red", "Red", "Orange", "Yellow", "Yellow", "SkyBlue", "SkyBlue", "Green"};
    for (int i = 0; i < 8; ++i) {
        char address[64];
        std::snprintf(address, sizeof(address), "/Mixing/InputChannel:%d/Label:0/Name:0", i);
        s.writeText(address, kNames[i]);
        std::snprintf(address, sizeof(address), "/Mixing/InputChannel:%d/Label:0/Color:0", i);
        s.writeText(address, kColours[i]);
        std::snprintf(address, sizeof(address), "/Mixing/InputChannel:%d/Fader:0/Level:0", i);
        s.write(address, i % 3 == 0 ? 0 : (i % 3 == 1 ? -1000 : -3000));
    }
    s.writeText("/Mixing/Mix:0/Label:0/Color:0", "Purple");
    s.writeText("/Mixing/Mix:1/Label:0/Color:0", "Blue");
    s.writeText("/Mixing/StMix:0/Label:0/Color:0", "Pink");
    s.writeText("/Mixing/Stereo:0/Label:0/Color:0", "Red");
    s.writeText("/Mixing/Stereo:1/Label:0/Color:0", "Red");
    s.write("/Mixing/Stereo:0/Fader:0/Level:0", 0);
    s.write("/Mixing/Stereo:1/Fader:0/Level:0", 0);
    s.write("/Setup/Monitor:0/Level:0/Level:0", -1500);

    MainTest::SceneScreen::feedMeters(118, 7, 3, 70);
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    const auto bank = [](int type, int point) {
        return static_cast<std::uint32_t>(ZorvanMeterPool::getMeterId(type, point));
    };
    // Input 2 over at its point; input 5 over earlier at another point
    // (its signal mark); held levels above inputs 3, 4 and 7.
    (void)pool.setLevelValue(bank(0, 2), 1, 127, false);
    (void)pool.setLevelValue(bank(0, 0), 4, 127, true);
    (void)pool.setLevelValue(bank(0, 2), 2, 124, true);
    (void)pool.setLevelValue(bank(0, 2), 3, 112, true);
    (void)pool.setLevelValue(bank(0, 2), 6, 122, true);
    // The stereo bus over on its left side, mix 2 held near the top.
    (void)pool.setLevelValue(bank(7, 4), 0, 127, false);
    (void)pool.setLevelValue(bank(5, 4), 1, 125, true);
}

int zmsDraw(int argc, char** argv, const char* scene, const QVariantMap& args, const QString& caption)
{
    if (const int failed = ZgScene::start(argc, scene)) {
        return failed;
    }
    MainTest::SceneScreen s;
    s.screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
    s.screen->add<View_ServiceMeter>("LayerService", "View_ServiceMeter");
    if (!s.show()) {
        return 1;
    }
    zmsPrepare(s);
    s.open("View_ToolBar");
    (void)s.gui.openView(QStringLiteral("View_ServiceMeter"), args, false);
    ZgScene::settle(8);
    if (s.screen->view<View_ServiceMeter>("View_ServiceMeter") == nullptr) {
        std::fprintf(stderr, "no meter screen\n");
        return 1;
    }
    return ZgScene::saveCaptioned(s.shot(200), caption, argv[argc - 1]);
}

}  // namespace

int ZgScenes::drawMeterX1(int argc, char** argv)
{
    return zmsDraw(argc, argv, "zorvan-meter-x1", {{QStringLiteral("_TabPage"), 0}, {QStringLiteral("_Block"), 116}},
                   QStringLiteral("Meter x1, inputs 1-8: names, colours, over on 2, held levels, fader marks"));
}

int ZgScenes::drawMeterX3(int argc, char** argv)
{
    return zmsDraw(argc, argv, "zorvan-meter-x3", {{QStringLiteral("_TabPage"), 1}, {QStringLiteral("_Block"), 125}},
                   QStringLiteral("Meter x3 with ST / SUB / MON in the middle third"));
}

int ZgScenes::drawMeterX9(int argc, char** argv)
{
    return zmsDraw(argc, argv, "zorvan-meter-x9", {{QStringLiteral("_TabPage"), 2}},
                   QStringLiteral("Meter x9: every block of the QZ6"));
}

// The screenshot scenes of the selected channel's effect and graphic-EQ
// pages (scripts/scenes/<scene>.sh), each the editor's console screen of
// 800 x 480 over the QZ6 memory:
//   "zorvan-selch-fx-input"   FX1 seen from CH1: the send, the hall reverb's
//                             editor, bypass, cue and the output meters;
//   "zorvan-selch-fx-insert"  the insert effect of StMix 7 (INS FX4), a
//                             chorus, without send widgets;
//   "zorvan-selch-geq-mix"    the graphic-EQ page of MIX 3 with bands
//                             raised and lowered.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "Main/tests/main_screens_test_support.h"

#include "FX/ZorvanEffectType.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChFx.h"
#include "Main/View_SelChGEQ.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_ToolBar.h"

#include <QPainter>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace ZORVAN;

struct FxpScreen {
    FxpScreen()
    {
        if (hlib_failed(memory.result)) {
            return;
        }
        ZgScene::attach(gui);
        screen = std::make_unique<MainTest::EditorScreen>(&gui);
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->add<View_SelChFx>("LayerMain", "View_SelChFx");
        screen->add<View_SelChGEQ>("LayerMain", "View_SelChGEQ");
        screen->add<View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        screen->add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        screen->window.show();
        QApplication::setActiveWindow(&screen->window);
        (void)QTest::qWaitForWindowActive(&screen->window);
        ready = gui.getChStripCollection() != nullptr;
    }
    ~FxpScreen()
    {
        screen.reset();
        gui.onCloseLastWindow();
    }
    void write(const char* address, const HVariant& value)
    {
        (void)gui.writeParameter(address, value);
        (void)gui.onMemoryChangedEvent();
    }
    void writeText(const char* address, const char* text)
    {
        write(address, HVariant(text, static_cast<int>(std::strlen(text)) + 1));
    }
    void home(const ZorvanChInfo& selected)
    {
        write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(selected.encode()));
        (void)gui.openView(QStringLiteral("View_ToolBar"), QVariantMap(), false);
    }
    QPixmap shot()
    {
        QTest::qWait(500);
        ZgScene::settle(8);
        return screen->window.rootWidget()->grab();
    }

    zctest::CoreMemory memory{"QZ6", ZorvanProductInfo::kModelQZ6, true};
    MainTest::MainGUI gui;
    std::unique_ptr<MainTest::EditorScreen> screen;
    bool ready = false;
};

int fxpSave(const QPixmap& screenShot, const QString& caption, const char* path)
{
    QImage sheet(screenShot.width() + 16, screenShot.height() + 40, QImage::Format_RGB32);
    sheet.fill(QColor(QStringLiteral("#15191f")));
    {
        QPainter painter(&sheet);
        painter.setPen(QColor(QStringLiteral("#c8ced6")));
        painter.drawText(QRect(8, 4, screenShot.width(), 24), Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter.drawPixmap(8, 32, screenShot);
    }
    return ZgScene::save(QPixmap::fromImage(sheet), path) ? 0 : 1;
}

bool fxpReady(FxpScreen& s)
{
    if (!ZgScene::memoryBuilt(s.memory) || !s.ready) {
        std::fprintf(stderr, "cannot build the console screen\n");
        return false;
    }
    return true;
}

void fxpLoad(FxpScreen& s, const char* address, int type)
{
    const QByteArray name = EffectType::pluginName(static_cast<unsigned>(type)).toLatin1();
    s.writeText(address, name.constData());
}

}  // namespace

int ZgScenes::drawSelChFxInput(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-fx-input")) {
        return failed;
    }
    FxpScreen s;
    if (!fxpReady(s)) {
        return 1;
    }
    fxpLoad(s, "/FX/FX:0/Param:0/PluginName:0", EffectType::kReverbHall);
    s.writeText("/FX/FX:0/Param:0/LibraryName:0", "Big Hall");
    s.write("/Mixing/InputChannel:0/ToFX:0/On:0", HVariant(std::int32_t(1)));
    s.write("/Mixing/InputChannel:0/ToFX:0/Level:0", HVariant(std::int32_t(-1000)));
    s.home(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    (void)s.gui.openView(QStringLiteral("View_SelChFx"), {{QStringLiteral("_FxKind"), 0}}, false);
    return fxpSave(s.shot(), QStringLiteral("Effect page of FX1 from CH1: send on at -10 dB, REVERB HALL \"Big Hall\""),
                   argv[argc - 1]);
}

int ZgScenes::drawSelChFxInsert(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-fx-insert")) {
        return failed;
    }
    FxpScreen s;
    if (!fxpReady(s)) {
        return 1;
    }
    fxpLoad(s, "/FX/InsFX:3/Param:0/PluginName:0", EffectType::kChorus);
    s.writeText("/FX/InsFX:3/Param:0/LibraryName:0", "Wide Chorus");
    s.home(ZorvanChInfo(ZorvanChInfo::kStMix, 6));
    (void)s.gui.openView(QStringLiteral("View_SelChFx"), {{QStringLiteral("_FxKind"), 2}}, false);
    return fxpSave(s.shot(), QStringLiteral("Insert effect page of StMix 7 (INS FX4): CHORUS, no send"),
                   argv[argc - 1]);
}

int ZgScenes::drawSelChGEQMix(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-geq-mix")) {
        return failed;
    }
    FxpScreen s;
    if (!fxpReady(s)) {
        return 1;
    }
    s.write("/Mixing/Mix:2/GEQ:0/On:0", HVariant(std::int32_t(1)));
    const std::int32_t gains[8] = {300, 600, 200, -400, -900, -300, 150, 450};
    for (int band = 0; band < 8; ++band) {
        const QByteArray a = QStringLiteral("/Mixing/Mix:2/GEQ:0/Band:%1/Gain:0").arg(band + 4).toLatin1();
        s.write(a.constData(), HVariant(gains[band]));
    }
    s.home(ZorvanChInfo(ZorvanChInfo::kMix, 2));
    (void)s.gui.openView(QStringLiteral("View_SelChGEQ"), QVariantMap(), false);
    return fxpSave(s.shot(), QStringLiteral("Graphic-EQ page of MIX 3: GEQ on, bands 5 to 12 raised and lowered"),
                   argv[argc - 1]);
}

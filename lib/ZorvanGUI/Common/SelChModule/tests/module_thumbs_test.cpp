// Module thumbnails inside real channel bars over the QZ6 memory: the bars
// make the registered thumbnails, a first press selects and a second opens
// the module's page, a parameter change redraws only the thumbnail that
// shows it, meter ticks repaint only the meters, and channel codes of no
// channel give finite drawings.
#include "thumb_test_support.h"

#include "SelChModule/Widget_ModuleThumbAUX.h"
#include "SelChModule/Widget_ModuleThumbDynamics.h"
#include "SelChModule/Widget_ModuleThumbFader.h"
#include "SelChModule/Widget_ModuleThumbMember.h"
#include "Widget_ChBar.h"
#include "Widget_Meter.h"
#include "Widget_Slider.h"
#include "ZorvanGUIResources.h"

#include "ZorvanChInfo.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanMeterPool.h"
#include "gui_PALabel.h"
#include "gui_PanelEvents.h"

#include <QPainter>
#include <QSignalSpy>

namespace {

using namespace ZORVAN;
using ZgTest::viewLogs;

using ModuleThumbBars = ThumbsTest::BarThumbTest;

TEST_F(ModuleThumbBars, BarsMakeTheRealThumbnailsOfEveryRegisteredModule)
{
    auto input = bar(ZorvanChInfo::kInput, 0);
    EXPECT_NE(thumb<Widget_ModuleThumbComp>(*input, kModuleComp), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbAUX>(*input, kModuleToAux), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbFader>(*input, kModuleFader), nullptr);
    auto stIn = bar(ZorvanChInfo::kStIn, 0);
    EXPECT_NE(thumb<Widget_ModuleThumbDelay>(*stIn, kModuleDelay), nullptr);
    auto dca = bar(ZorvanChInfo::kDCA, 2);
    EXPECT_NE(thumb<Widget_ModuleThumbMember>(*dca, kModuleMember), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbMemberList>(*dca, kModuleMemberList), nullptr);
    auto mix = bar(ZorvanChInfo::kMix, 0);
    EXPECT_NE(thumb<Widget_ModuleThumbSendFrom>(*mix, kModuleSendFrom), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbOutput>(*mix, kModuleOutput), nullptr);

    // The compressor's meter faces follow its place in the bar.
    auto group = bar(ZorvanChInfo::kGroup, 0);
    for (Widget_ChBar* b : {group.get(), input.get(), mix.get()}) {
        auto* comp = thumb<Widget_ModuleThumbComp>(*b, kModuleComp);
        ASSERT_NE(comp, nullptr);
        // Measured from 15 pixels below the bar's top.
        const int y = comp->y() - 15;
        EXPECT_EQ(comp->imageVariant(), y >= 233 ? 2 : (y >= 186 ? 1 : 0)) << y;
    }
}

TEST_F(ModuleThumbBars, FirstPressSelectsAndBlinksSecondOpensThePageByNameAndTheKnobEditsTheFocusedOne)
{
    show();
    open("View_Overview");
    auto b = bar(ZorvanChInfo::kInput, 3);
    b->setFactor('a' + 3);
    b->show();
    auto* comp = thumb<Widget_ModuleThumbComp>(*b, kModuleComp);
    ASSERT_NE(comp, nullptr);
    set("InputChannel/Comp/On", 1, {3, 0, 0});
    set("InputChannel/Comp/Bank/Compressor/Threshold", -2000, {3, 0, 0, 0});
    ASSERT_TRUE(comp->isModuleOn());

    QTest::mouseClick(comp, Qt::LeftButton);
    EXPECT_EQ(static_cast<std::uint32_t>(read(kThbSelected)), ZorvanChInfo(ZorvanChInfo::kInput, 3).encode());
    EXPECT_EQ(read(kThbModule), kModuleComp);
    ASSERT_EQ(b->setSelected(true), 0u);
    EXPECT_TRUE(comp->isBlinking());

    // Selected and on but not focused: the press selects again, no page.
    QTest::mouseClick(comp, Qt::LeftButton);
    settle();
    EXPECT_NE(layerView("LayerMain"), QStringLiteral("View_SelChComp"));

    // The overview hands the focus to the blinking one: the knob moves the
    // threshold in memory, and the next press opens the page.
    ASSERT_EQ(b->focusBlinkingThumb(-1), 0u);
    ASSERT_TRUE(comp->hasFocus());
    EXPECT_TRUE(turn(comp, 2));
    EXPECT_GT(memory.num(0, "InputChannel/Comp/Bank/Compressor/Threshold", {3, 0, 0, 0}), -2000);
    QTest::mouseClick(comp, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChComp"));

    // The fader at the foot takes the focus on its fader; the knob moves the
    // level (the slider's own stepping).
    auto* fader = thumb<Widget_ModuleThumbFader>(*b, kModuleFader);
    ASSERT_NE(fader, nullptr);
    EXPECT_TRUE(fader->isFocusable());
    ASSERT_EQ(fader->takeFocus(), 0u);
    EXPECT_TRUE(fader->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), fader->slider());
}

TEST_F(ModuleThumbBars, AnOffDelayOpensItsPageOnTheSecondPressAndTheKnobStepsTheTime)
{
    show();
    open("View_Overview");
    auto b = bar(ZorvanChInfo::kStIn, 1);
    b->show();
    auto* delay = thumb<Widget_ModuleThumbDelay>(*b, kModuleDelay);
    ASSERT_NE(delay, nullptr);
    QTest::mouseClick(delay, Qt::LeftButton);
    EXPECT_EQ(read(kThbModule), kModuleDelay);
    ASSERT_EQ(b->setSelected(true), 0u);
    ASSERT_TRUE(delay->isBlinking());
    QTest::mouseClick(delay, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChDelay"));

    set("StInChannel/Delay/Time", 10000, {1, 0});
    EXPECT_TRUE(turn(delay, 1));
    EXPECT_GT(memory.num(0, "StInChannel/Delay/Time", {1, 0}), 10000);
    // Only the panel knob steps it.
    const std::int64_t before = memory.num(0, "StInChannel/Delay/Time", {1, 0});
    EXPECT_FALSE(turn(delay, 1, 0x20070000u));
    EXPECT_EQ(memory.num(0, "StInChannel/Delay/Time", {1, 0}), before);
}

TEST_F(ModuleThumbBars, SendsToAuxAndOutputOpenTheirPagesOnceSelectedAndHandedTheFocus)
{
    show();
    open("View_Overview");
    auto b = bar(ZorvanChInfo::kMix, 2);
    b->setFactor('a');
    b->show();
    for (ModuleType module : {kModuleOutput, kModuleSendFrom}) {
        Widget_AbstractModuleThumb* t = b->thumbOfModule(module);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->isFocusable());
        QTest::mouseClick(t, Qt::LeftButton);
        EXPECT_EQ(read(kThbModule), module);
        ASSERT_EQ(b->setSelected(true), 0u);
        ASSERT_TRUE(t->isBlinking());
        (void)b->focusBlinkingThumb(-1);
        QTest::mouseClick(t, Qt::LeftButton);
        settle();
        EXPECT_EQ(layerView("LayerMain"), t->viewName());
        open("View_Overview");
        ASSERT_EQ(b->setSelected(false), 0u);
    }
    auto input = bar(ZorvanChInfo::kInput, 5);
    input->show();
    auto* aux = thumb<Widget_ModuleThumbAUX>(*input, kModuleToAux);
    ASSERT_NE(aux, nullptr);
    QTest::mouseClick(aux, Qt::LeftButton);
    EXPECT_EQ(read(kThbModule), kModuleToAux);
    ASSERT_EQ(input->setSelected(true), 0u);
    (void)input->focusBlinkingThumb(-1);
    QTest::mouseClick(aux, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChToAUX"));
}

TEST_F(ModuleThumbBars, AParameterChangeRedrawsOnlyTheCacheOfTheThumbnailThatShowsIt)
{
    show();
    auto b = bar(ZorvanChInfo::kStIn, 0);
    b->show();
    auto* delay = thumb<Widget_ModuleThumbDelay>(*b, kModuleDelay);
    auto* aux = thumb<Widget_ModuleThumbAUX>(*b, kModuleToAux);
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(aux, nullptr);
    (void)delay->grab();
    (void)aux->grab();
    ASSERT_FALSE(delay->isBackgroundDirty());
    ASSERT_FALSE(aux->isBackgroundDirty());

    set("StInChannel/ToMix/Level", -600, {0, 2, 0});
    EXPECT_TRUE(aux->isBackgroundDirty());
    EXPECT_FALSE(delay->isBackgroundDirty());
    (void)aux->grab();

    set("StInChannel/Delay/On", 1, {0, 0});
    EXPECT_TRUE(delay->isBackgroundDirty());
    EXPECT_FALSE(aux->isBackgroundDirty());
}

TEST_F(ModuleThumbBars, AMeterTickRepaintsOnlyTheMetersAlsoWhenTheViewportCutsThem)
{
    Widget_ModuleThumbFader fader(screen->window.rootWidget());
    ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kStIn, 0)), 0u);
    const QRegion meters = fader.meterRegion();
    ASSERT_FALSE(meters.isEmpty());
    EXPECT_TRUE(fader.paintCustom(meters));
    EXPECT_TRUE(fader.paintCustom(meters & QRegion(0, 0, 97, 150)));
    EXPECT_FALSE(fader.paintCustom(meters + QRegion(40, 0, 10, 10)));
    EXPECT_FALSE(fader.paintCustom(QRegion()));
    EXPECT_FALSE(fader.paintCustom(QRegion(0, 0, 97, 403)));

    Widget_ModuleThumbComp comp(screen->window.rootWidget(), 1, 0);
    ASSERT_EQ(comp.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 0)), 0u);
    EXPECT_TRUE(comp.paintCustom(comp.meterRegion()));
    EXPECT_FALSE(comp.paintCustom(QRegion(0, 0, 97, 62)));
}

TEST_F(ModuleThumbBars, ChannelCodesOfNoChannelGiveTheFallbacksAndAFiniteDrawing)
{
    const ZorvanChInfo bad(static_cast<std::uint32_t>(15u << 26));
    const ZorvanChInfo none;
    QWidget* root = screen->window.rootWidget();
    std::vector<std::unique_ptr<Widget_AbstractModuleThumb>> thumbs;
    thumbs.emplace_back(new Widget_ModuleThumbComp(root, 0, 2));
    thumbs.emplace_back(new Widget_ModuleThumbDelay(root, 0));
    thumbs.emplace_back(new Widget_ModuleThumbDucker(root));
    thumbs.emplace_back(new Widget_ModuleThumbFader(root));
    thumbs.emplace_back(new Widget_ModuleThumbAUX(root));
    thumbs.emplace_back(new Widget_ModuleThumbMember(root, true));
    thumbs.emplace_back(new Widget_ModuleThumbMemberList(root));
    thumbs.emplace_back(new Widget_ModuleThumbOutput(root, true));
    thumbs.emplace_back(new Widget_ModuleThumbSendFrom(root));
    thumbs.emplace_back(new Widget_ModuleThumbLeveler(root));
    for (const ZorvanChInfo& c : {bad, none}) {
        for (auto& t : thumbs) {
            SCOPED_TRACE(t->objectName().toStdString());
            (void)t->setChInfo(c);
            EXPECT_EQ(t->updateContents(), 0u);
            EXPECT_EQ(t->updateMeters(), 0u);
            EXPECT_FALSE(t->grab().isNull());
        }
    }
    auto* aux = static_cast<Widget_ModuleThumbAUX*>(thumbs[4].get());
    EXPECT_FALSE(aux->entriesBound());
    auto* fader = static_cast<Widget_ModuleThumbFader*>(thumbs[3].get());
    EXPECT_TRUE(fader->faderAddress().isEmpty());
    EXPECT_TRUE(fader->meterRegion().isEmpty());
    auto* out = static_cast<Widget_ModuleThumbOutput*>(thumbs[7].get());
    EXPECT_EQ(out->patchText(), QStringLiteral("OMNI "));
}

}  // namespace

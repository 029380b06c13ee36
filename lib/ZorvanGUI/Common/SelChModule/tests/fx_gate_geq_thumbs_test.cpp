// The effect, gate and graphic-EQ thumbnails, and the press road of real
// thumbnails inside real channel bars.
#include "views_test_support.h"

#include "thumb_test_support.h"

#include "SelChModule/Widget_ModuleThumbFxGateGEQ.h"
#include "SelChModule/ZorvanModuleThumbs.h"

#include "Widget_ChBar.h"
#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"

#include <QImage>

namespace {

using namespace ZORVAN;
using ZgTest::viewLogs;
using ThumbsTest::encoderTurn;
using ZvTest::ConsoleTest;

// These hold the selected channel's code and the selected module's number. A first press on a
// thumbnail writes both, which is how the press test below follows it.
constexpr const char* kSelected = "/ConsoleSetup/Common:0/SelectedCH:0";
constexpr const char* kModule = "/ConsoleStatus/GUI:0/Module:0";


TEST(ThumbsGate, MeterStatesAndGeqDotRows)
{
    using Gr = Widget_ModuleThumbGate::GateGrMeter;
    // The arguments are whether the meter runs, the reduction and the range. A reduction of -40 is
    // "mid" when the range is -327 but "high" when it is -30, as it has gone past the range. With
    // the wide range, "high" starts at -126, since -125 is still "mid".
    EXPECT_STREQ(Gr::stateFor(false, 0, -327), "off");
    EXPECT_STREQ(Gr::stateFor(true, -126, -327), "high");
    EXPECT_STREQ(Gr::stateFor(true, 0, -327), "low");
    EXPECT_STREQ(Gr::stateFor(true, -40, -327), "mid");
    EXPECT_STREQ(Gr::stateFor(true, -125, -327), "mid");
    EXPECT_STREQ(Gr::stateFor(true, -40, -30), "high");
    EXPECT_EQ(Widget_ModuleThumbGate::meterTypeForKind(4), 0);
    EXPECT_EQ(Widget_ModuleThumbGate::meterTypeForKind(13), 7);
    EXPECT_EQ(Widget_ModuleThumbGate::meterTypeForKind(15), 25);

    // The lowest gain is at y = 49 and the highest at 11, so 38 rows cover the range. For -750 in
    // -1500 to 1500 that is 49 - 38 * 750 / 3000 = 39.5, shown as 39.
    EXPECT_EQ(Widget_ModuleThumbGEQ::dotY(-1500, -1500, 1500), 49);
    EXPECT_EQ(Widget_ModuleThumbGEQ::dotY(1500, -1500, 1500), 11);
    EXPECT_EQ(Widget_ModuleThumbGEQ::dotY(0, -1500, 1500), 30);
    EXPECT_EQ(Widget_ModuleThumbGEQ::dotY(-750, -1500, 1500), 39);
    // Damaged ranges stay on the scale.
    EXPECT_EQ(Widget_ModuleThumbGEQ::dotY(-1500, 0, 0), 30);
    // Equal limits leave a range of zero that cannot be divided by, yet the dot must land between
    // rows 11 and 49. A value above the maximum, such as 9000, stays on the top row.
    EXPECT_EQ(Widget_ModuleThumbGEQ::dotY(-1500, 10, 10), 11);
    EXPECT_EQ(Widget_ModuleThumbGEQ::dotY(9000, -1, 1), 11);

    EXPECT_EQ(Widget_ModuleThumbFX::sendLevelImageFor(QStringLiteral("SkyBlue")),
              QStringLiteral(":/ModuleThumb/FX/FX_acutual_sdlvl_cyan"));
    // A colour name without a picture of its own gets the unlit picture instead of an invalid
    // path.
    EXPECT_EQ(Widget_ModuleThumbFX::sendLevelImageFor(QStringLiteral("Teal")),
              QStringLiteral(":/ModuleThumb/FX/FX_acutual_sdlvl_off"));
}

// Registers the overview and the module pages as views of the main layer, so that a press on a
// thumbnail has a page to open.
class FxThumbTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        screen->add("LayerMain", "View_Overview");
        for (const char* v : {"View_SelChFx", "View_SelChGate", "View_SelChGEQ", "View_SelChEQ"}) {
            screen->add("LayerMain", v);
        }
    }
};

TEST_F(FxThumbTest, InsertEffectIsTitledByTheChannelAndAddressesItsEffect)
{
    Widget_ChBar group(screen->window.rootWidget(), ZorvanChInfo(ZorvanChInfo::kGroup, 5), 2);
    auto* ins = qobject_cast<Widget_ModuleThumbFX*>(group.thumbOfModule(kModuleInsFx));
    ASSERT_NE(ins, nullptr);
    // The title counts from one and the index from zero: effect index 2 is shown as InsFX3.
    EXPECT_EQ(ins->name(), QStringLiteral("InsFX3"));
    EXPECT_EQ(ins->fxIndex(), 2);
    // Its slots read the insert effect InsFX:2.
    EXPECT_EQ(ins->textOpacity(), 1.0);
    write("/FX/InsFX:2/Bypass:0", HVariant(std::int32_t(1)));
    EXPECT_TRUE(ins->boolValue(4));
    EXPECT_EQ(ins->textOpacity(), 0.3);  // a bypassed effect dims its texts
    // The neighbouring effects are switched the other way. If slot 4 were bound to one of them,
    // the bypass would now read false.
    write("/FX/InsFX:1/Bypass:0", HVariant(std::int32_t(0)));
    write("/FX/InsFX:3/Bypass:0", HVariant(std::int32_t(0)));
    EXPECT_TRUE(ins->boolValue(4));
    EXPECT_NE(ins->modelData(2), nullptr);
    EXPECT_FALSE(ins->isSend());
    EXPECT_EQ(ins->viewArgs().value(QStringLiteral("_FxKind")).toInt(), 2);

    // The mix balance takes encoder turns unless the type has no dry/wet.
    const std::int32_t before = read("/FX/InsFX:2/MixBalance:0");
    UIWidgets::HUIEncoderEvent turn = encoderTurn(-2);
    EXPECT_TRUE(ins->panelEncoderEvent(&turn));
    EXPECT_NE(read("/FX/InsFX:2/MixBalance:0"), before);

    Widget_ModuleThumbFX odd(screen->window.rootWidget(), 7, QStringLiteral("FX?"), 0, 0);
    (void)odd.setChInfo(ZorvanChInfo(3, 0));
    QString address = QStringLiteral("/FX/#SEL_FX/Bypass:0");
    // Effect index 7 has no address, so the placeholder is left in the text and the call returns
    // true; the successful expansions in the send test return false. Without model data the
    // thumbnail must still draw.
    EXPECT_TRUE(odd.expandAddress(nullptr, address));
    EXPECT_EQ(address, QStringLiteral("/FX/#SEL_FX/Bypass:0"));
    EXPECT_EQ(odd.modelData(2), nullptr);
    EXPECT_FALSE(odd.grab().isNull());
}

// The dry/wet bar of an effect's thumbnail lights from its dry end up to the
// balance: all along it at full wet, nowhere at full dry.
TEST_F(FxThumbTest, DryWetBarLightsUpToTheBalance)
{
    // The result is judged by counting pixels, so the picture resources are registered before
    // anything is painted.
    ASSERT_FALSE(hlib_failed(ZORVAN::registerResources()));
    show();
    Widget_ChBar group(screen->window.rootWidget(), ZorvanChInfo(ZorvanChInfo::kGroup, 5), 2);
    group.show();
    auto* ins = qobject_cast<Widget_ModuleThumbFX*>(group.thumbOfModule(kModuleInsFx));
    ASSERT_NE(ins, nullptr);
    write("/FX/InsFX:2/Bypass:0", HVariant(std::int32_t(0)));
    ModelFramework::IModelData* balance = ins->modelData(5);
    ASSERT_NE(balance, nullptr);
    HResult err = 0;
    // Full dry and full wet are taken from the parameter's own limits, so the test keeps working
    // if the range changes.
    const std::int32_t dry = balance->getMinimum(&err).toInt();
    const std::int32_t wet = balance->getMaximum(&err).toInt();
    const QRect bar = thumbRect(20, 41, 72, 50);
    int litAt[2] = {0, 0};
    int k = 0;
    // The order matters: litAt[0] is the count at full dry and litAt[1] at full wet.
    for (const std::int32_t value : {dry, wet}) {
        write("/FX/InsFX:2/MixBalance:0", HVariant(value));
        (void)ins->invalidateBackground();
        settle();
        const QImage image = ins->grab().toImage();
        for (int y = bar.top(); y <= bar.bottom(); ++y) {
            for (int x = bar.left(); x <= bar.right(); ++x) {
                const QColor c = QColor::fromRgb(image.pixel(x, y));
                // Strong red and green with little blue counts as lit. The conditional is
                // evaluated before the addition, so each pixel adds 1 or 0.
                litAt[k] += c.red() > 180 && c.green() > 120 && c.blue() < 110 ? 1 : 0;
            }
        }
        ++k;
    }
    EXPECT_EQ(litAt[0], 0) << "full dry lights the bar";
    // A floor and not an exact count, so small changes in the drawing do not fail the test.
    EXPECT_GE(litAt[1], 40) << "full wet leaves the bar dark";
}

// After the fader, the send's level combines with the channel fader and the faders of the assigned
// DCAs. Levels are in hundredths of a dB, and -32768 stands for minus infinity: a single such term
// must give position 0 whatever the others add.
TEST_F(FxThumbTest, PostFaderSendIsSilentWhenAnyTermIsMinusInfinityAndCountsAssignedDcas)
{
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 0), 2);
    auto* fx1 = qobject_cast<Widget_ModuleThumbFX*>(bar.thumbOfModule(kModuleFx1));
    ASSERT_NE(fx1, nullptr);
    QString colour = QStringLiteral("#FX_CH/Label:0/Color:0");
    EXPECT_FALSE(fx1->expandAddress(nullptr, colour));
    EXPECT_EQ(colour, QStringLiteral("/Mixing/FxRtnChannel:0/Label:0/Color:0"));
    QString level = QStringLiteral("#SEL_CH/#SEL_TOFX/Level:0");
    // Both placeholders are replaced in one call, first the channel path and then the send within
    // it.
    EXPECT_FALSE(fx1->expandAddress(nullptr, level));
    EXPECT_EQ(level, QStringLiteral("/Mixing/InputChannel:0/ToFX:0/Level:0"));
    write("/Mixing/InputChannel:0/ToFX:0/Pre:0", HVariant(std::int32_t(0)));
    write("/Mixing/InputChannel:0/ToFX:0/On:0", HVariant(std::int32_t(1)));
    write("/Mixing/InputChannel:0/ToFX:0/Level:0", HVariant(std::int32_t(1000)));
    write("/Mixing/InputChannel:0/Fader:0/Level:0", HVariant(std::int32_t(-32768)));
    EXPECT_EQ(fx1->actualSendPosition(), 0);  // silence, not +10 dB

    write("/Mixing/InputChannel:0/Fader:0/Level:0", HVariant(std::int32_t(0)));
    const int full = fx1->actualSendPosition();
    // Kept as bounds, since the later checks need just a bar long enough to be seen getting
    // shorter.
    EXPECT_GT(full, 50);
    EXPECT_LE(full, 62);
    // An assigned DCA pulled down shortens the bar; an unassigned one does not count.
    write("/Mixing/DCA:3/Fader:0/Level:0", HVariant(std::int32_t(-4000)));
    // DCA 3 is at -40 dB but not assigned yet, so the position must equal the earlier one exactly.
    // The assignment that follows is what makes the same fader count.
    EXPECT_EQ(fx1->actualSendPosition(), full);
    write("/Mixing/InputChannel:0/DCAGroup:3/Assign:0", HVariant(std::int32_t(1)));
    EXPECT_LT(fx1->actualSendPosition(), full);
    write("/Mixing/DCA:3/Fader:0/Level:0", HVariant(std::int32_t(-32768)));
    EXPECT_EQ(fx1->actualSendPosition(), 0);
    // A pre-fader send shows the send level's own position.
    write("/Mixing/InputChannel:0/ToFX:0/Pre:0", HVariant(std::int32_t(1)));
    // The assigned DCA is still at minus infinity, so a position of 61 shows that a pre-fader send
    // ignores the faders altogether.
    EXPECT_EQ(fx1->actualSendPosition(), 61);

    UIWidgets::HUIEncoderEvent turn = encoderTurn(-5);
    EXPECT_TRUE(fx1->panelEncoderEvent(&turn));
    EXPECT_LT(read("/Mixing/InputChannel:0/ToFX:0/Level:0"), 1000);
    write("/Mixing/InputChannel:0/ToFX:0/On:0", HVariant(std::int32_t(0)));
    EXPECT_EQ(fx1->sendLevelImage(), QStringLiteral(":/ModuleThumb/FX/FX_acutual_sdlvl_sendoff"));
    EXPECT_FALSE(fx1->grab().isNull());
}

TEST_F(FxThumbTest, GateRangeThresholdStepsAndSecondBlockMeters)
{
    show();
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(3, 1), 2);
    bar.show();
    auto* gate = qobject_cast<Widget_ModuleThumbGate*>(bar.thumbOfModule(kModuleGate));
    ASSERT_NE(gate, nullptr);
    write("/Mixing/InputChannel:1/Gate:0/On:0", HVariant(std::int32_t(1)));
    write("/Mixing/InputChannel:1/Gate:0/Bank:0/Gate:0/Range:0", HVariant(std::int32_t(-32768)));
    // The range is stored in hundredths and the meter uses whole units: -32768 / 100 = -327.68,
    // cut to -327.
    EXPECT_EQ(gate->grMeter()->range, -327);
    EXPECT_TRUE(gate->grMeter()->running());
    EXPECT_TRUE(gate->thresholdLabel()->isEnabled());
    const std::int32_t before = read("/Mixing/InputChannel:1/Gate:0/Bank:0/Gate:0/Threshold:0");
    UIWidgets::HUIEncoderEvent turn = encoderTurn(3);
    EXPECT_TRUE(gate->panelEncoderEvent(&turn));
    // Each encoder step moves the threshold by 10, so 3 steps add 30 to whatever value the memory
    // started with.
    EXPECT_EQ(read("/Mixing/InputChannel:1/Gate:0/Bank:0/Gate:0/Threshold:0"), before + 30);
    write("/Mixing/InputChannel:1/Gate:0/On:0", HVariant(std::int32_t(0)));
    // The gate's on switch controls both the meter and the threshold text, so switching it off
    // must stop one and disable the other.
    EXPECT_FALSE(gate->grMeter()->running());
    EXPECT_FALSE(gate->thresholdLabel()->isEnabled());

    // Second-block meters read index + the first block's count.
    Widget_ModuleThumbGate g2(screen->window.rootWidget(), 0);
    (void)g2.setChInfo(ZorvanChInfo(4, 3));
    // The first block has 32 channels here, so index 3 of the second block is element 32 + 3 = 35.
    EXPECT_EQ(g2.grMeter()->accessor().element, 35u);
    EXPECT_EQ(g2.grMeter()->accessor().meterPoint, 15);
    (void)g2.setChInfo(ZorvanChInfo(0x40000000u));
    // The channel kind sits above bit 26, so 0x40000000 is kind 16, which is no channel. The meter
    // is disabled and the thumbnail still draws.
    EXPECT_FALSE(g2.grMeter()->isEnabled());
    EXPECT_FALSE(g2.grab().isNull());
}

// A press on an unselected module only records the channel and the module. Once the bar is
// selected and the thumbnail blinks, a second press opens the module's page. Both a thumbnail that
// cannot take the focus and one that can go through this path.
TEST_F(FxThumbTest, FirstPressSelectsAndBlinksTheSecondOpensThePageByName)
{
    show();
    open("View_Overview");
    // The selection starts on another channel and module 0, so both values read after the click
    // can only come from the click.
    write(kSelected, HVariant(ZorvanChInfo(ZorvanChInfo::kInput, 0).encode()));
    write(kModule, HVariant(std::uint32_t(0)));
    write("/Mixing/Mix:2/GEQ:0/On:0", HVariant(std::int32_t(1)));
    Widget_ChBar bar(screen->window.rootWidget(), ZorvanChInfo(ZorvanChInfo::kMix, 2), 2);
    bar.setFactor('a' + 2);
    bar.show();
    auto* geq = qobject_cast<Widget_ModuleThumbGEQ*>(bar.thumbOfModule(kModuleGEQ));
    ASSERT_NE(geq, nullptr);
    EXPECT_FALSE(geq->grab().isNull());

    QTest::mouseClick(geq, Qt::LeftButton);
    EXPECT_EQ(static_cast<std::uint32_t>(read(kSelected)), ZorvanChInfo(ZorvanChInfo::kMix, 2).encode());
    EXPECT_EQ(read(kModule), kModuleGEQ);
    ASSERT_EQ(bar.setSelected(true), 0u);  // what the overview does on the notice
    (void)bar.focusBlinkingThumb(2);
    EXPECT_TRUE(geq->isBlinking());
    EXPECT_FALSE(geq->hasFocus());  // not focusable
    // The page must still be closed at this point, otherwise the second click would prove nothing.
    EXPECT_NE(layerView("LayerMain"), QStringLiteral("View_SelChGEQ"));

    QTest::mouseClick(geq, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChGEQ"));

    // A focusable thumbnail takes the focus on selection and then opens.
    open("View_Overview");
    Widget_ChBar in(screen->window.rootWidget(), ZorvanChInfo(3, 6), 2);
    in.setFactor('a' + 6);
    in.move(100, 0);
    in.show();
    auto* gate = qobject_cast<Widget_ModuleThumbGate*>(in.thumbOfModule(kModuleGate));
    ASSERT_NE(gate, nullptr);
    QTest::mouseClick(gate, Qt::LeftButton);
    EXPECT_EQ(read(kModule), kModuleGate);
    ASSERT_EQ(in.setSelected(true), 0u);
    (void)in.focusBlinkingThumb(6);
    EXPECT_TRUE(gate->isBlinking());
    // Unlike the graphic EQ above, the gate takes the keyboard focus while it blinks, and the
    // second press must still open its page.
    EXPECT_TRUE(gate->hasFocus());
    QTest::mouseClick(gate, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChGate"));
}

}  // namespace

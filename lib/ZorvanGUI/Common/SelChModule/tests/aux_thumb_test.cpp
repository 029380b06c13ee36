// The sends-to-AUX thumbnail over the QZ6 memory: pre-fader, post-fader
// and off sends and the parameter reads per redraw.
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

// Adds a helper that evaluates a single send bar, so the tests can change memory and look at one
// bar again.
class AuxSendBars : public ThumbsTest::BarThumbTest {
protected:
    // Works on a copy of bar n and computes it from the present memory, so a bar fetched earlier
    // keeps its old width for comparison. It uses EXPECT because the ASSERT macros need a function
    // that returns void.
    Widget_ModuleThumbAUX::SendBar barOf(Widget_ModuleThumbAUX& aux, std::size_t n)
    {
        Widget_ModuleThumbAUX::SendBar b = aux.sendBars().at(n);
        EXPECT_EQ(aux.computeSendBar(b), 0u);
        return b;
    }
};

TEST_F(AuxSendBars, PreFaderSendsShowTheSendLevelWithTheGreenIndicator)
{
    Widget_ModuleThumbAUX aux(screen->window.rootWidget());
    ASSERT_EQ(aux.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 2)), 0u);
    ASSERT_TRUE(aux.entriesBound());
    // The bars are the mixes first and then one for each stereo-mix pair, which is the order the
    // indexes below rely on.
    ASSERT_EQ(aux.sendBars().size(),
              static_cast<std::size_t>(ZorvanChInfo::getMixCount() + ZorvanChInfo::getStMixCount(true)));
    set("InputChannel/ToMix/Level", 0, {2, 1, 0});
    set("InputChannel/ToMix/Pre", 1, {2, 1, 0});
    set("InputChannel/Fader/Level", -32768, {2, 0});
    // The channel fader sits at -32768, minus infinity, yet the bar has a width: a pre-fader send
    // leaves the fader out.
    const auto b = barOf(aux, 1);
    EXPECT_TRUE(b.pre);
    EXPECT_GT(b.marker, 0);
    // A send level of 0 is nominal, so the bar ends exactly on the marker.
    EXPECT_EQ(b.width, b.marker);
    EXPECT_TRUE(b.nominal);
    // The stereo-mix pairs read the left bus of the pair.
    set("InputChannel/ToStMix/Level", 1000, {2, 2, 0});
    set("InputChannel/ToStMix/Pre", 1, {2, 2, 0});
    // This is the second stereo pair; with two buses to a pair its left bus is 2.
    const auto st = barOf(aux, static_cast<std::size_t>(ZorvanChInfo::getMixCount()) + 1);
    EXPECT_EQ(st.busIndex, 2);
    EXPECT_EQ(st.width, Widget_ModuleThumbAUX::kBarWidth - 1);
    EXPECT_FALSE(st.nominal);
}

TEST_F(AuxSendBars, PostFaderSumsFaderSendAndAssignedDcasWithinTheFaderRange)
{
    Widget_ModuleThumbAUX aux(screen->window.rootWidget());
    ASSERT_EQ(aux.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 0)), 0u);
    set("InputChannel/ToMix/Pre", 0, {0, 0, 0});
    set("InputChannel/ToMix/Level", 0, {0, 0, 0});
    set("InputChannel/Fader/Level", 0, {0, 0});
    set("InputChannel/DCAGroup/Assign", 1, {0, 3, 0});
    set("DCA/Fader/Level", 0, {3, 0, 0});
    // Fader, send and the assigned DCA are at 0, so their sum is 0 and the bar ends on the marker.
    const auto nominal = barOf(aux, 0);
    EXPECT_FALSE(nominal.pre);
    EXPECT_EQ(nominal.width, nominal.marker);

    // Pulling the assigned DCA down shortens the bar; an unassigned one
    // changes nothing.
    set("DCA/Fader/Level", -2000, {3, 0, 0});
    // The sum is now 0 + 0 - 2000. DCA 3 counts because it is assigned; DCA 4, lowered next, is
    // not.
    EXPECT_LT(barOf(aux, 0).width, nominal.width);
    set("DCA/Fader/Level", 0, {3, 0, 0});
    set("DCA/Fader/Level", -6000, {4, 0, 0});
    EXPECT_EQ(barOf(aux, 0).width, nominal.width);

    // Never past the position of 1000, never below the fader's minimum.
    set("InputChannel/Fader/Level", 1000, {0, 0});
    set("InputChannel/ToMix/Level", 1000, {0, 0, 0});
    set("DCA/Fader/Level", 1000, {3, 0, 0});
    // Three terms of 1000 sum to 3000, which is held at the position of 1000, the last pixel of
    // the bar.
    EXPECT_EQ(barOf(aux, 0).width, Widget_ModuleThumbAUX::kBarWidth - 1);
    set("InputChannel/Fader/Level", -30000, {0, 0});
    set("InputChannel/ToMix/Level", -30000, {0, 0, 0});
    // The sum is -30000 - 30000 + 1000 = -59000, held at the bottom of the range.
    EXPECT_EQ(barOf(aux, 0).width, 0);

    // Minus infinity in any term is silence, whatever the send adds.
    set("DCA/Fader/Level", 0, {3, 0, 0});
    set("InputChannel/Fader/Level", -32768, {0, 0});
    set("InputChannel/ToMix/Level", 1000, {0, 0, 0});
    // Plain addition would give -32768 + 1000 = -31768; the minus infinity has to be recognised in
    // the term itself, before summing.
    EXPECT_EQ(barOf(aux, 0).width, 0);
    set("InputChannel/Fader/Level", 0, {0, 0});
    set("DCA/Fader/Level", -32768, {3, 0, 0});
    EXPECT_EQ(barOf(aux, 0).width, 0);
}

TEST_F(AuxSendBars, OffSendsShowTheDarkTrackAndTheSecondBlockReadsAcrossBothBlocks)
{
    Widget_ModuleThumbAUX aux(screen->window.rootWidget());
    ASSERT_EQ(aux.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput2, 1)), 0u);
    // Memory numbers the inputs through both blocks, so the second block's index 1 comes after the
    // whole first block.
    const std::uint32_t memoryIndex = static_cast<std::uint32_t>(ZorvanChInfo::getInputChannelCount() + 1);
    set("InputChannel/ToMix/On", 0, {memoryIndex, 4, 0});
    set("InputChannel/ToMix/Pre", 1, {memoryIndex, 4, 0});
    set("InputChannel/ToMix/Level", -1000, {memoryIndex, 4, 0});
    const auto off = barOf(aux, 4);
    EXPECT_FALSE(off.on);
    // An off send keeps the width of its level; being off changes the colours.
    EXPECT_GT(off.width, 0);
    set("InputChannel/ToMix/On", 1, {memoryIndex, 4, 0});
    EXPECT_TRUE(barOf(aux, 4).on);
    setText("Mix/Label/Color", "Red", {4, 0});

    // The drawn picture: the off track is dark grey, the on bar has the
    // bus colour.
    show();
    aux.show();
    set("InputChannel/ToMix/On", 0, {memoryIndex, 4, 0});
    QImage image = aux.grab().toImage();
    // Bars are 8 pixels apart from y 6, so bar 4 starts at 38 and is sampled at 40; x 31 lies on
    // the bar and x 81 on the track beyond its end.
    const int y = 6 + 8 * 4;
    EXPECT_EQ(image.pixelColor(31, y + 2), QColor(QStringLiteral("#5a5a5a")));
    EXPECT_EQ(image.pixelColor(81, y + 2), QColor(QStringLiteral("#1e1e1e")));
    set("InputChannel/ToMix/On", 1, {memoryIndex, 4, 0});
    // The earlier image is a snapshot, so the changed send needs a new grab.
    image = aux.grab().toImage();
    QColor red;
    // The expected colour comes from the lookup by name, so this check does not depend on a fixed
    // shade.
    ASSERT_EQ(getChannelColor(red, QStringLiteral("Red"), 0), 0u);
    EXPECT_EQ(image.pixelColor(31, y + 2), red);

    // The reads per picture stay within the bars' fixed count.
    aux.clearReadCount();
    (void)aux.invalidateBackground();
    (void)aux.grab();
    // The allowance is 6 reads plus 2 for each DCA, so 8 DCAs would allow 22 per bar. The counter
    // was cleared just before, which keeps the earlier grabs out of the total.
    const std::uint64_t perBar = 5 + 2 * static_cast<std::uint64_t>(ZorvanChInfo::getDCACount()) + 1;
    EXPECT_LE(aux.readCount(), perBar * aux.sendBars().size());
}

}  // namespace

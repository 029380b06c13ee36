// The selected-channel input panel in the panels' test host, on real memory:
// the two head-amplifier blocks follow the channel's pairing, the source
// label names the ports that feed the channel.
#include "selch_panel_test_support.h"

#include "SelChModule/Widget_ModuleThumbInput.h"
#include "SelChModule/Widget_SelChModuleInput.h"
#include "SelChModule/ZorvanPortMapping.h"

#include "ZorvanChInfo.h"
#include "ZorvanMMSLinkControl.h"
#include "ZorvanProductInfo.h"
#include "mmsf_FieldCollection.h"

namespace {

using namespace ZORVAN;

// Holds what the input-panel tests share. The panel belongs to the overview, so the pointer here
// is borrowed and has to be fetched again after each rebuild of the host.
class SelChInputPanel : public PanelsTest::PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsTest::PanelsFixture::SetUp();
        show();
    }
    // The product model lives in a singleton that outlasts the fixture. Without setting QZ6 again,
    // the QZRack row of the stereo test would decide port numbers and labels in tests that run
    // later.
    void TearDown() override
    {
        panel = nullptr;
        PanelsTest::PanelsFixture::TearDown();
        (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6);
    }
    // Every test calls this before it touches the panel. It returns void because the ASSERT macros
    // need that, and so hands the panel over through the member.
    void make()
    {
        // The overview from SetUp was built for the model of that moment; the rebuilt one takes
        // the model set since then.
        recreateHost();
        panel = panelOf<Widget_SelChModuleInput>(Widget_SelChModuleAbstract::kModuleInput);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(linkControl.init(&fields), 0u);
    }
    void select(std::int32_t kind, std::int32_t index)
    {
        setChannel(ZorvanChInfo(kind, index));
        settle();
    }
    // The address of the channel's source selector. Writing 0, 1 or 2 there picks the built-in,
    // USB or SLOT ports of an input channel.
    QString source(const ZorvanChInfo& ch) const
    {
        return QString::fromStdString(ch.getText(ZorvanChInfo::kStyleAddress)) + QStringLiteral("/Patch:0/Select:0");
    }

    Widget_SelChModuleInput* panel = nullptr;
    // Declared before linkControl, which is given its address: members are destroyed in reverse
    // order, so the fields outlive the link control.
    MMSFUNC::FieldCollectionForQZ fields;
    ZorvanMMSLinkControl linkControl;
};

TEST_F(SelChInputPanel, PairedInputShowsBothBlocksAndSelectsTheChannelsBlock)
{
    make();
    // QRect built from two points includes both corners, so this panel is 246 wide (353 - 108 + 1)
    // and 89 high.
    EXPECT_EQ(panel->geometry(), QRect(QPoint(108, 0), QPoint(353, 88)));
    const ZorvanChInfo in4(ZorvanChInfo::kInput, 4);
    const ZorvanChInfo in5(ZorvanChInfo::kInput, 5);
    // The link control names the partner in the relation of the channel it
    // is given; each side gets its own.
    ASSERT_FALSE(hlib_failed(linkControl.pair(in4, in5)));
    ASSERT_FALSE(hlib_failed(linkControl.pair(in5, in4)));
    // The link control's changes do not pass through put(), which delivers by itself, so the
    // observers are told here.
    deliver();
    put(source(in4), 0);
    put(source(in5), 0);
    select(ZorvanChInfo::kInput, 4);
    // Pins the zero-based ports that the label check below rests on: 4 and 5 are shown counted
    // from one, as "5&6".
    ASSERT_EQ(builtInInputPortOfChannel(3, 4), 4);
    ASSERT_EQ(builtInInputPortOfChannel(3, 5), 5);
    EXPECT_EQ(panel->side(0).getIndex(), 4);
    EXPECT_EQ(panel->side(1).getIndex(), 5);
    EXPECT_TRUE(panel->inputBase(0)->isVisible());
    EXPECT_TRUE(panel->inputBase(1)->isVisible());
    EXPECT_EQ(panel->inputBase(1)->chInfo().getIndex(), 5);
    EXPECT_EQ(panel->sourceText(), QStringLiteral("INPUT\n5&6"));
    EXPECT_TRUE(panel->inputBase(0)->isSelected());
    EXPECT_FALSE(panel->inputBase(1)->isSelected());
    EXPECT_TRUE(panel->showsDirectOut());

    // The blocks stand in pair order and do not start with the selected channel: choosing 5 moves
    // the mark to the second block.
    select(ZorvanChInfo::kInput, 5);
    EXPECT_FALSE(panel->inputBase(0)->isSelected());
    EXPECT_TRUE(panel->inputBase(1)->isSelected());

    // Unpaired on the console: the second block goes at once.
    ASSERT_FALSE(hlib_failed(linkControl.unpair(in4)));
    deliver();
    select(ZorvanChInfo::kInput, 4);
    // isHidden() tells that the block itself was hidden, whereas a false isVisible() could also
    // come from a parent that is off screen.
    EXPECT_TRUE(panel->inputBase(1)->isHidden());
    EXPECT_FALSE(panel->side(1).isValid());
    EXPECT_EQ(panel->sourceText(), QStringLiteral("INPUT\n5"));
    EXPECT_TRUE(panel->inputBase(0)->isSelected());
    EXPECT_EQ(panel->clearChildFocus(), 0u);
    EXPECT_FALSE(panel->inputBase(0)->isSelected());
}

// No pair() call is needed here: a stereo input's partner follows from its index. Index 3 gives
// sides 2 and 3, and the label counts such pairs from one, hence "STIN" with 2.
TEST_F(SelChInputPanel, StereoInputsFollowTheirPairAndTheModel)
{
    struct Row {
        std::uint32_t model;
        std::int32_t index;
        std::int32_t source;
        const char* text;
    } rows[] = {
        {ZorvanProductInfo::kModelQZ6, 3, 0, "STIN\n2"},
        {ZorvanProductInfo::kModelQZRack, 3, 0, "STIN"},
        {ZorvanProductInfo::kModelQZ6, 0, 1, "Playback"},
        {ZorvanProductInfo::kModelQZ6, 2, 1, "USB\n33&34"},
        {ZorvanProductInfo::kModelQZ6, 2, 2, "SLOT\n63&64"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // The model must be set before make(), since the panel is created there.
        ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(r.model), 0u);
        make();
        const ZorvanChInfo ch(ZorvanChInfo::kStIn, r.index);
        put(source(ch), r.source);
        select(ZorvanChInfo::kStIn, r.index);
        // Clearing the lowest bit gives the even channel of the pair: 3 becomes 2, while 0 and 2
        // stay.
        EXPECT_EQ(panel->side(0).getIndex(), r.index & ~1);
        EXPECT_EQ(panel->side(1).getIndex(), (r.index & ~1) + 1);
        EXPECT_FALSE(panel->showsDirectOut());
        EXPECT_EQ(panel->sourceText().toStdString(), std::string(r.text));
        // The next make() deletes the overview that owns this panel, so the pointer is dropped
        // before it dangles.
        panel = nullptr;
    }
}

TEST(SelChInputPanelText, SourceValuesOutsideTheThreeSourcesLeaveTheLabelEmpty)
{
    // One past the last source, one below the first and one far out; the channel arguments stay
    // the same so that the source alone decides.
    for (std::int32_t source : {3, -1, 1000}) {
        for (std::int32_t kind : {ZorvanChInfo::kInput, ZorvanChInfo::kInput2, ZorvanChInfo::kStIn}) {
            EXPECT_TRUE(Widget_SelChModuleInput::sourceTextFor(source, kind, 4, 5, ZorvanProductInfo::kModelQZ6)
                            .isEmpty())
                << source << " " << kind;
        }
    }
    // A partner index of -1 stands for an unpaired channel: one port number and no "&".
    EXPECT_EQ(Widget_SelChModuleInput::sourceTextFor(0, ZorvanChInfo::kInput, 4, -1, ZorvanProductInfo::kModelQZ6),
              QStringLiteral("INPUT\n%1").arg(builtInInputPortOfChannelFor(ZorvanProductInfo::kModelQZ6, 3, 4) + 1));
    EXPECT_EQ(Widget_SelChModuleInput::sourceTextFor(0, ZorvanChInfo::kStIn, 0, 1, ZorvanProductInfo::kModelQZRack),
              QStringLiteral("STIN"));
}

TEST_F(SelChInputPanel, UsbAndSlotPortsOfAPairAndAChannelWithoutInputStage)
{
    make();
    const ZorvanChInfo in4(ZorvanChInfo::kInput, 4);
    // One direction of the link is enough, as channel 5 is never selected here.
    ASSERT_FALSE(hlib_failed(linkControl.pair(in4, ZorvanChInfo(ZorvanChInfo::kInput, 5))));
    put(source(in4), 1);
    select(ZorvanChInfo::kInput, 4);
    EXPECT_EQ(panel->sourceText(), QStringLiteral("USB\n%1&%2")
                                       .arg(usbInputPortOfChannel(3, 4) + 1)
                                       .arg(usbInputPortOfChannel(3, 5) + 1));
    // No new selection follows: the label has to change through the panel's own observation of the
    // source address.
    put(source(in4), 2);
    EXPECT_EQ(panel->sourceText(), QStringLiteral("SLOT\n%1&%2")
                                       .arg(slotInputPortOfChannel(3, 4) + 1)
                                       .arg(slotInputPortOfChannel(3, 5) + 1));
    // The second input block has no direct-out indicator.
    select(ZorvanChInfo::kInput2, 0);
    EXPECT_EQ(panel->side(0).getKind(), ZorvanChInfo::kInput2);
    EXPECT_FALSE(panel->showsDirectOut());
    // Brings back a channel with known sides, 4 and 5, so that the refused update below has
    // something to keep.
    select(ZorvanChInfo::kInput, 4);
    // A Mix channel has no input stage: the sides stay as they were.
    (void)panel->setChInfo(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    // The failure code comes back before the sides are replaced, yet the direct-out indicator, on
    // for input 4, still goes off.
    EXPECT_EQ(panel->updatePair(), 0x80000000u);
    EXPECT_EQ(panel->side(0).getIndex(), 4);
    EXPECT_EQ(panel->side(1).getIndex(), 5);
    EXPECT_FALSE(panel->showsDirectOut());
}

} // namespace

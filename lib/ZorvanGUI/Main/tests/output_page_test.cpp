// The output page over real QZ6 memory: the sides shown for each bus kind,
// the OMNI OUT port lists from the output patch, the gain keyboard behind a
// focused label, phase, the stereo and SUB keys of a stereo Mix, the
// recall-safe switch, and patch sources that are no channel.

#include "model_pages_test_support.h"

#include "Main/View_SelChOutput.h"
#include "Widget_FocusableLabel.h"

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SelChOutput;
using ZORVAN::ZorvanChInfo;

// Fixture of the output page tests. SetUp() puts the page on the screen and clears the output
// patch; a test then calls open() for a channel, and that call stores the page pointer which
// portList() and the checks use.
class OutputPage : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SelChOutput>("LayerMain", "View_SelChOutput");
        recordTheRest();
        show();
        // The tests compare whole port lists, so ports 0 to 15 start without a channel; a port
        // still patched to the tested bus would show up in the text.
        for (int port = 0; port < 16; ++port) {
            patch(port, ZorvanChInfo::kInvalidCode);
        }
    }
    View_SelChOutput* open(const ZorvanChInfo& channel)
    {
        page = openPage<View_SelChOutput>("View_SelChOutput", channel);
        return page;
    }
    // Writes the source of one output port, counted from 0. The cast keeps the bits of the code,
    // so 0xFFFFFFFF is stored as -1.
    void patch(int port, std::uint32_t code)
    {
        writeInt(QStringLiteral("/Processing/BuiltIn:0/OutputPort:%1/Patch:0/Source:0").arg(port),
                 static_cast<std::int32_t>(code));
    }
    // Needs a page from open(). A "?" stands for a side without a list label, so that case can't
    // pass for an empty list.
    QString portList(int side)
    {
        auto* list = qobject_cast<UIWidgets::PALabel*>(page->sideWidget(side, View_SelChOutput::kTagOmniList));
        if (list == nullptr) {
            return QStringLiteral("?");
        }
        // Paints at once, so that the text is read after a paint and not while one is still
        // queued.
        list->repaint();
        return list->text();
    }
    View_SelChOutput* page = nullptr;
};

TEST(OutputPortList, FirstTwoPortsThenAPlus)
{
    struct Row {
        std::vector<int> ports;
        const char* text;
    };
    // Ports count from 0 and print from 1: 9, 12 and 13 give "10.13", and the third port turns
    // into the plus sign.
    const Row rows[] = {{{}, ""}, {{7}, "8"}, {{4, 11}, "5.12"}, {{9, 12, 13}, "10.13 +"}, {{0, 1, 4}, "1.2 +"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(View_SelChOutput::portListText(r.ports), QLatin1String(r.text));
    }
}

TEST_F(OutputPage, PortListsFollowTheOutputPatch)
{
    const ZorvanChInfo mix(ZorvanChInfo::kMix, 1);
    ASSERT_NE(open(mix), nullptr);
    EXPECT_EQ(portList(0), QString());
    patch(4, mix.encode());
    patch(11, mix.encode());
    EXPECT_EQ(portList(0), QStringLiteral("5.12"));
    patch(9, mix.encode());
    // Port 9 was patched last but prints second: the list goes by port number, not by the order of
    // patching, and port 11 falls behind the plus.
    EXPECT_EQ(portList(0), QStringLiteral("5.10 +"));
    patch(4, ZorvanChInfo::kInvalidCode);
    patch(11, ZorvanChInfo::kInvalidCode);
    patch(9, ZorvanChInfo::kInvalidCode);
    patch(7, mix.encode());
    EXPECT_EQ(portList(0), QStringLiteral("8"));
    // Sources that are no channel code are no port of this channel.
    patch(2, 0xFFFFFFFFu);
    patch(3, 0u);
    EXPECT_EQ(portList(0), QStringLiteral("8"));
    // Port 2 holds this same value, yet the match doesn't count, because the value names no
    // channel.
    EXPECT_EQ(page->omniOutText(ZorvanChInfo(0xFFFFFFFFu)), QString());
}

TEST_F(OutputPage, AStereoMixShowsBothSidesAndTheSubArea)
{
    // StMix 7 is the second channel of the pair 6 and 7. Opening the page with it still puts 6 on
    // side 0, while the focus, the SUB area and the recall-safe switch go to 7.
    const ZorvanChInfo right(ZorvanChInfo::kStMix, 7);
    ASSERT_NE(open(right), nullptr);
    EXPECT_TRUE(page->sideArea(0)->isVisibleTo(page));
    EXPECT_TRUE(page->sideArea(1)->isVisibleTo(page));
    EXPECT_TRUE(page->subArea()->isVisibleTo(page));
    EXPECT_EQ(page->sideArea(0)->tag(), ZorvanChInfo(ZorvanChInfo::kStMix, 6).encode());
    EXPECT_EQ(page->sideArea(1)->tag(), right.encode());
    EXPECT_EQ(bound(page->gainLabel(0)), QStringLiteral("/Mixing/StMix:6/Output:0/Gain:0"));
    EXPECT_EQ(bound(page->gainLabel(1)), QStringLiteral("/Mixing/StMix:7/Output:0/Gain:0"));
    EXPECT_TRUE(page->gainLabel(1)->hasFocus());
    // The SUB area is the selected channel's.
    auto* sub = page->subArea()->findChild<UIWidgets::PAWidget*>(QStringLiteral("slider_sub_level"));
    EXPECT_EQ(bound(sub), QStringLiteral("/Mixing/StMix:7/ToMono:0/Level:0"));
    writeInt(QStringLiteral("/Mixing/StMix:7/ToMono:0/Level:0"), -3000);
    drag(sub, 50);
    EXPECT_GT(read(QStringLiteral("/Mixing/StMix:7/ToMono:0/Level:0")), -3000);
    // Phase of the left side.
    writeInt(QStringLiteral("/Mixing/StMix:6/Output:0/Phase:0"), 0);
    click(page->sideWidget(0, View_SelChOutput::kTagPhase));
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Mixing/StMix:6/Output:0/Phase:0")), 1);
    auto* safe = page->findChild<UIWidgets::PAButton*>(QStringLiteral("assign_recallsafe_button"));
    EXPECT_EQ(bound(safe), QStringLiteral("/Setup/RecallSafe:0/QZ:0/StMix:7/SafeOn:0"));
}

TEST_F(OutputPage, MatrixShowsOneSideEvenWhenPairedAndStereoHasNoSub)
{
    const ZorvanChInfo matrix(ZorvanChInfo::kMatrix, 2);
    // Pairing is what could bring up a second side here; a Matrix keeps its single side even so.
    pair(matrix, ZorvanChInfo(ZorvanChInfo::kMatrix, 3));
    ASSERT_NE(open(matrix), nullptr);
    EXPECT_TRUE(page->sideArea(0)->isVisibleTo(page));
    EXPECT_FALSE(page->sideArea(1)->isVisibleTo(page));
    EXPECT_EQ(page->sideArea(0)->x(), 234);
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kStereo, 0)), nullptr);
    EXPECT_TRUE(page->sideArea(1)->isVisibleTo(page));
    EXPECT_FALSE(page->subArea()->isVisibleTo(page));
    // The page stays open while a channel without an output layout is selected: layout() gives the
    // error code and the side disappears.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    EXPECT_EQ(page->layout(), 0x80000000u);
    EXPECT_FALSE(page->sideArea(0)->isVisibleTo(page));
}

TEST_F(OutputPage, TheFirstPressFocusesTheGainTheSecondOpensTheKeyboard)
{
    const ZorvanChInfo mix(ZorvanChInfo::kMix, 5);
    ASSERT_NE(open(mix), nullptr);
    ZORVAN::Widget_FocusableLabel* gain = page->gainLabel(0);
    // The page can give the gain label the focus when it opens, and then the first click would
    // already count as the second press.
    gain->clearFocus();
    settle();
    click(gain);
    settle();
    EXPECT_TRUE(gain->hasFocus());
    EXPECT_TRUE(log("View_KeyboardOutGain").opened.empty());
    click(gain);
    settle();
    ASSERT_EQ(log("View_KeyboardOutGain").opened.size(), 1u);
    EXPECT_EQ(log("View_KeyboardOutGain").opened[0].value(QStringLiteral("_ChInfo")).toUInt(), mix.encode());
}

TEST_F(OutputPage, PressingTheOmniOutAreaJumpsToTheOutputPatch)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kMix, 0)), nullptr);
    // The click lands inside the area, away from its corner; the patch view that opens is told
    // which page it came from.
    click(page->sideWidget(0, View_SelChOutput::kTagOmniArea), QPoint(30, 30));
    settle();
    ASSERT_EQ(log("View_SettingOmniOut").opened.size(), 1u);
    EXPECT_EQ(log("View_SettingOmniOut").opened[0].value(QStringLiteral("_LeftButton")).toString(),
              QStringLiteral("View_SelChOutput"));
}

}  // namespace

// The bus setup screen over real QZ6 memory (without the console's links,
// whose copies to the partner channel their own tests show): send points
// written as 50 or 100, pairs made and split through the link control, the lit button pressed again, a refused
// change, notifications of the odd channel, pan links and the level link.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/View_SettingBus.h"

#include "ZorvanMMSLinkControl.h"
#include "gui_PAScrollArea.h"

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SettingBus;
using ZORVAN::ZorvanChInfo;

// Refuses every bus setup and stereo link change.
class BusRefusingPermissions : public ZORVAN::IZorvanLinkPermissions {
public:
    // Answers no whatever function is asked about, so a change is refused by either question the
    // link control may put.
    bool isFunctionPermitted(std::uint32_t, std::uint32_t) override { return false; }
    bool isChannelOperationPermitted(const ZorvanChInfo&, std::uint32_t) override { return false; }
    // Counts the refusals reported, which lets a test tell a refused press from one that never
    // reached the link control.
    void notifyPermissionDenied() override { ++denied; }
    int denied = 0;
};

// Opens the screen afresh for each test. Tests reach the buttons by tag through rowButton() or by
// bound address through sendPoint(), and compare them with values read from memory.
class BusSetupScreen : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SettingBus>("LayerService", "View_SettingBus");
        // The menu named as the left button's target is only recorded, so no real menu screen is
        // needed here.
        screen->record("LayerService", "View_SettingMenu");
        show();
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingBus"),
                                               {{QStringLiteral("_LeftButton"), QStringLiteral("View_SettingMenu")}},
                                               false)));
        settle();
        deliver();
        settle();
        bus = screen->view<View_SettingBus>("View_SettingBus");
        ASSERT_NE(bus, nullptr);
    }
    void TearDown() override
    {
        // The refusing test installs a pointer to an object on its own stack. It is taken back
        // here, before the base class closes down, so that neither the teardown nor the next test
        // uses it.
        ZORVAN::ZorvanMMSLinkControl::setPermissions(nullptr);
        ModelPages::TearDown();
    }
    // The send-point button of a row by its text.
    UIWidgets::PAButton* sendPoint(const QString& address, const char* text)
    {
        for (UIWidgets::PAButton* b : bus->scrollContent()->findChildren<UIWidgets::PAButton*>()) {
            // The two buttons of a row share one address, so the address finds the row and the
            // text picks the button. The caller gets null when no button matches both.
            if (b->text() == QLatin1String(text) && b->parameterName(0) == address) {
                return b;
            }
        }
        return nullptr;
    }
    // A null button ends only this helper, not the calling test, because a fatal assertion returns
    // from the function it stands in.
    void press(UIWidgets::PAButton* b)
    {
        ASSERT_NE(b, nullptr);
        click(b);
        deliver();
        settle();
    }
    // Indexes count from zero: "Matrix" with 2 reads the relation of MTRX 3. A split pair reads 0,
    // and one made by the "Stereo" button reads 128.
    std::int32_t relation(const char* kind, int index)
    {
        return read(QStringLiteral("/Mixing/%1:%2/Signal/Relation:0").arg(QLatin1String(kind)).arg(index));
    }
    View_SettingBus* bus = nullptr;
};

TEST_F(BusSetupScreen, SendPointsWriteFiftyOrHundred)
{
    struct Case {
        const char* address;
        const char* button;
        std::int32_t before;
        std::int32_t after;
    };
    // "Pre Fader" stores 100 and "Pre EQ" stores 50. Each row starts from the opposite value, so
    // the pressed button is dark beforehand and the press has something to change.
    const Case cases[] = {
        {"/Mixing/Mix:4/SendPoint:0/Pre:0", "Pre Fader", 50, 100},
        {"/Mixing/StMix:6/SendPoint:0/Pre:0", "Pre EQ", 100, 50},
        {"/Mixing/Mix:0/SendPoint:0/Pre:0", "Pre EQ", 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QLatin1String(c.address);
        // Written while the screen is open, so the dark button expected below also shows that the
        // screen follows memory.
        writeInt(address, c.before);
        UIWidgets::PAButton* b = sendPoint(address, c.button);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->isOn());
        press(b);
        EXPECT_EQ(read(address), c.after);
        EXPECT_TRUE(b->isOn());
        // The other button of the row goes dark.
        UIWidgets::PAButton* other =
            sendPoint(address, std::strcmp(c.button, "Pre EQ") == 0 ? "Pre Fader" : "Pre EQ");
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(other->isOn());
    }
}

TEST_F(BusSetupScreen, StereoAndMonoPairAndSplitThroughTheLinkControl)
{
    // The matrix pair must start split, otherwise the press below would prove nothing.
    ASSERT_EQ(relation("Matrix", 2), 0);
    press(bus->rowButton(11));  // "Stereo" on MTRX 3/4
    EXPECT_EQ(relation("Matrix", 2), 128);
    EXPECT_TRUE(bus->rowButton(11)->isOn());
    EXPECT_FALSE(bus->rowButton(13)->isOn());
    // AUX 3/4 stereo first, then "Mono x2".
    pair(ZorvanChInfo(ZorvanChInfo::kMix, 2), ZorvanChInfo(ZorvanChInfo::kMix, 3));
    // This pair is made by the fixture's helper and not by the button, so the test asks only that
    // some relation exists before it splits it.
    ASSERT_NE(relation("Mix", 2), 0);
    EXPECT_TRUE(bus->rowButton(3)->isOn());
    // Button 15 belongs to the same AUX 3/4 pair. It can be used while the pair exists and is
    // disabled again once "Mono x2" has split it.
    EXPECT_TRUE(bus->rowButton(15)->isEnabled());
    press(bus->rowButton(7));
    EXPECT_EQ(relation("Mix", 2), 0);
    EXPECT_TRUE(bus->rowButton(7)->isOn());
    EXPECT_FALSE(bus->rowButton(3)->isOn());
    EXPECT_FALSE(bus->rowButton(15)->isEnabled());
}

TEST_F(BusSetupScreen, PressingTheLitButtonChangesNothing)
{
    press(bus->rowButton(4));  // AUX 5/6 stereo
    ASSERT_EQ(relation("Mix", 4), 128);
    // "Stereo" and "Mono x2" act as a choice of two, not as a toggle: a second press must leave
    // 128 in place instead of splitting the pair.
    press(bus->rowButton(4));
    EXPECT_EQ(relation("Mix", 4), 128);
    EXPECT_TRUE(bus->rowButton(4)->isOn());
    EXPECT_FALSE(bus->rowButton(8)->isOn());
    press(bus->rowButton(8));  // back to mono
    ASSERT_EQ(relation("Mix", 4), 0);
    press(bus->rowButton(8));
    EXPECT_EQ(relation("Mix", 4), 0);
    EXPECT_TRUE(bus->rowButton(8)->isOn());
}

TEST_F(BusSetupScreen, ARefusedChangeLeavesTheButtonsShowingMemory)
{
    BusRefusingPermissions refusing;
    ZORVAN::ZorvanMMSLinkControl::setPermissions(&refusing);
    press(bus->rowButton(2));  // AUX 1/2 stereo, refused
    // Both the memory and the lit button must stay at mono. A button that lit on the press itself
    // would pass the memory check and fail the next ones.
    EXPECT_EQ(relation("Mix", 0), 0);
    EXPECT_FALSE(bus->rowButton(2)->isOn());
    EXPECT_TRUE(bus->rowButton(6)->isOn());
    // A stereo mix's pan link, refused.
    const std::int32_t before = read(QStringLiteral("/Mixing/StMix:0/Signal/PanLink:0"));
    press(bus->rowButton(18));
    EXPECT_EQ(read(QStringLiteral("/Mixing/StMix:0/Signal/PanLink:0")), before);
    // The starting value is not assumed: the button has to match whatever memory held before the
    // refused press.
    EXPECT_EQ(bus->rowButton(18)->isOn(), before != 0);
    // Two presses were refused, but the test asks for at least one report, so it does not depend
    // on how often a single change notifies.
    EXPECT_GE(refusing.denied, 1);
}

TEST_F(BusSetupScreen, NotificationsOfTheOddChannelAreIgnored)
{
    // Mix 5 alone (odd) changes no button; Mix 4 moves the AUX 5/6 row.
    writeInt(QStringLiteral("/Mixing/Mix:5/Signal/Relation:0"), 1);
    EXPECT_FALSE(bus->rowButton(4)->isOn());
    EXPECT_TRUE(bus->rowButton(8)->isOn());
    // Written straight to memory without the link control, so the row can only have changed
    // through the notification of the pair's even channel.
    writeInt(QStringLiteral("/Mixing/Mix:4/Signal/Relation:0"), 128);
    EXPECT_TRUE(bus->rowButton(4)->isOn());
    EXPECT_FALSE(bus->rowButton(8)->isOn());
    EXPECT_TRUE(bus->rowButton(16)->isEnabled());
    // The pan link follows the same rule as the relation: the odd half of AUX 5/6 must not light
    // the button of the row.
    writeInt(QStringLiteral("/Mixing/Mix:5/Signal/PanLink:0"), 1);
    EXPECT_FALSE(bus->rowButton(16)->isOn());
    // Stereo mixes have even indexes and one button each from tag 18 on, so StMix 2 is tag 18 + 2
    // / 2 = 19.
    writeInt(QStringLiteral("/Mixing/StMix:2/Signal/PanLink:0"), 1);
    EXPECT_TRUE(bus->rowButton(19)->isOn());
}

TEST_F(BusSetupScreen, PanLinksAndTheLevelLink)
{
    // Stereo mixes' pan links are always enabled.
    for (std::int32_t tag = 18; tag <= 23; ++tag) {
        EXPECT_TRUE(bus->rowButton(tag)->isEnabled()) << tag;
        EXPECT_TRUE(bus->rowButton(tag)->isVisible()) << tag;
    }
    // Tag 20 stands for StMix (20 - 18) * 2 = 4. Unlike the stereo and mono buttons this one
    // toggles, so the expected value is the opposite of the one read here.
    const std::int32_t before = read(QStringLiteral("/Mixing/StMix:4/Signal/PanLink:0"));
    press(bus->rowButton(20));
    EXPECT_EQ(read(QStringLiteral("/Mixing/StMix:4/Signal/PanLink:0")), before != 0 ? 0 : 1);
    EXPECT_EQ(bus->rowButton(20)->isOn(), before == 0);
    // Tag 24 lies outside the tags that channelOfTag() maps to a channel, so the level link is
    // looked up by its tag among the children.
    auto* levelLink = qobject_cast<UIWidgets::PAButton*>(bus->findChildByTag(24, 0xFFFFFFFFu));
    ASSERT_NE(levelLink, nullptr);
    const QString address = QStringLiteral("/Mixing/Mono:0/Fader:0/LevelLinkWithSt:0");
    // The first press has to store 1 and the second 0, which shows both directions of the toggle.
    for (std::int32_t expected : {1, 0}) {
        press(levelLink);
        EXPECT_EQ(read(address), expected);
    }
    QString title;
    EXPECT_EQ(bus->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("BUS SETUP"));
    EXPECT_EQ(bus->scrollContent()->size(), QSize(655, 645));
}

TEST(BusSetupTags, ChannelOfEachRowButton)
{
    struct Case {
        std::int32_t tag;
        std::int32_t kind;
        std::int32_t index;
        bool stereo;
    };
    // Within a group the index grows by two per tag. Tag 5 in the stereo group starting at 2 gives
    // mix (5 - 2) * 2 = 6, and tag 23 in the stereo mix group starting at 18 gives (23 - 18) * 2 =
    // 10.
    const Case cases[] = {
        {2, ZorvanChInfo::kMix, 0, true},    {5, ZorvanChInfo::kMix, 6, true},   {6, ZorvanChInfo::kMix, 0, false},
        {11, ZorvanChInfo::kMatrix, 2, true}, {13, ZorvanChInfo::kMatrix, 2, false}, {17, ZorvanChInfo::kMix, 6, false},
        {23, ZorvanChInfo::kStMix, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Starts as the opposite of the expected flag, so a call that left it unwritten would
        // fail.
        bool stereo = !c.stereo;
        const ZorvanChInfo ch = View_SettingBus::channelOfTag(c.tag, &stereo);
        EXPECT_EQ(ch.getKind(), c.kind);
        EXPECT_EQ(ch.getIndex(), c.index);
        EXPECT_EQ(stereo, c.stereo);
    }
    // Tags 1 and 24 lie just outside the range 2 to 23 and must give the same value as a
    // default-constructed channel.
    EXPECT_EQ(View_SettingBus::channelOfTag(1), ZorvanChInfo());
    EXPECT_EQ(View_SettingBus::channelOfTag(24), ZorvanChInfo());
}

}  // namespace

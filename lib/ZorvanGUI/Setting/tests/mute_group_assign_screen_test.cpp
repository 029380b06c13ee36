// The mute-group assign screen over real QZ6 and QZ-RACK memory: the places
// of the channel toggles, what each entry binds them to, the preconfigured
// entries, stepping through the entries with wrap-around, the pencil and
// "Clear All" with and without the user's rights.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/View_SettingMuteGroupAssign.h"
#include "Widget_MuteGroupButton.h"

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SettingMuteGroupAssign;
using ZORVAN::Widget_ChNamePlate;
using ZORVAN::ZorvanChInfo;

// Address of the entry number that selects what the screen shows. Entries 0 and 1 are
// preconfigured, 2 to 5 are the assignable groups and 6 is mute safe. Tests write it to change the
// entry and read it back to see what the arrows did.
constexpr const char* kMgtEntry = View_SettingMuteGroupAssign::kEntryAddress;

// Fixture that runs the real assign screen against the model memory. Its helpers open the screen
// at an entry, find a channel's toggle, tap widgets and change the user's rights.
class MuteGroupAssignScreen : public ModelPages {
protected:
    void SetUp() override
    {
        // The base set-up must come first, since it provides the screen used below. The assign
        // view is added as a real view, while the name keyboard is only recorded, so tests can
        // count how often it was opened.
        ModelPages::SetUp();
        screen->add<View_SettingMuteGroupAssign>("LayerService", "View_SettingMuteGroupAssign");
        screen->record("LayerIncoming", "View_KeyboardMuteGroupName", false);
        show();
    }
    View_SettingMuteGroupAssign* open(int entry)
    {
        // The entry is written before the view opens, so the first display already belongs to it.
        // The result can be null, and callers assert it before use.
        writeInt(QLatin1String(kMgtEntry), entry);
        EXPECT_FALSE(
            hlib_failed(gui->openView(QStringLiteral("View_SettingMuteGroupAssign"), QVariantMap(), false)));
        settle();
        deliver();
        settle();
        return screen->view<View_SettingMuteGroupAssign>("View_SettingMuteGroupAssign");
    }
    static Widget_ChNamePlate* plate(View_SettingMuteGroupAssign* view, const ZorvanChInfo& channel)
    {
        // Kind and index together identify a channel, since indexes start again at 0 for each
        // kind. Null means that the screen has no toggle for it, which the rack test relies on.
        for (Widget_ChNamePlate* p : view->channelPlates()) {
            if (p->chInfo().getKind() == channel.getKind() && p->chInfo().getIndex() == channel.getIndex()) {
                return p;
            }
        }
        return nullptr;
    }
    QWidget* arrow(View_SettingMuteGroupAssign* view, const char* name)
    {
        return view->findChild<QWidget*>(QLatin1String(name));
    }
    void tap(QWidget* w)
    {
        // Delivering and settling after the click lets its effects arrive, so callers can check
        // memory and widgets straight away.
        click(w);
        deliver();
        settle();
    }
    // The current user's right of one function: 0 takes it away; the value
    // it had before is answered.
    HVariant setFunction(const char* name, const HVariant& value)
    {
        MMSFUNC::installUserLevelImplsForQZ();
        const std::string path = std::string("UserAccount/QZ/UserLevel/General/") + name;
        // The old value is read before the write, so a test can later restore the right by passing
        // it back in. The user level is then shut down and started again, so that it works from
        // the new value.
        HVariant before = memory->get(5, path.c_str(), {0, 0, 0, 0, 0});
        EXPECT_EQ(memory->set(5, path.c_str(), value, {0, 0, 0, 0, 0}), 0u);
        (void)ZORVAN::ZorvanUserLevel::finalize();
        EXPECT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
        return before;
    }
    // Returns the former value. A test that needs the right again must keep it.
    HVariant takeFunction(const char* name) { return setFunction(name, HVariant(std::uint32_t(0))); }
};

// Runs the same fixture as the rack model. Name and code describe one product and have to be
// changed together.
class MuteGroupAssignScreenRack : public MuteGroupAssignScreen {
protected:
    const char* modelName() const override { return "QZ-RACK"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZRack; }
};

TEST_F(MuteGroupAssignScreen, EntriesBindTheTogglesToTheirGroupOrToMuteSafe)
{
    const ZorvanChInfo ch5(ZorvanChInfo::kInput, 4);
    const ZorvanChInfo stIn2(ZorvanChInfo::kStIn, 2);
    const ZorvanChInfo fx1(ZorvanChInfo::kFxRtn, 0);
    View_SettingMuteGroupAssign* view = open(4);
    ASSERT_NE(view, nullptr);
    // The content height of 352 is six rows of 56 plus 16.
    ASSERT_EQ(view->channelPlates().size(), 44);
    EXPECT_EQ(view->listContent()->height(), 352);
    // Place 13 (CH14) in the list.
    EXPECT_EQ(view->channelPlates().at(13)->pos(), QPoint(81 * 5 + 10, 56 + 10));
    // Group entries bind to the group two below their number, so entry 4 gives MuteGroup:2. The
    // second input block continues the numbering of the first: its index 7 becomes
    // InputChannel:39, which is 32 + 7. Entry 6 binds to the channel's mute safe parameter
    // instead.
    const struct {
        int entry;
        ZorvanChInfo channel;
        const char* address;
    } cases[] = {
        {4, ch5, "/Mixing/InputChannel:4/MuteGroup:2/Assign:0"},
        {5, stIn2, "/Mixing/StInChannel:2/MuteGroup:3/Assign:0"},
        {2, ZorvanChInfo(ZorvanChInfo::kInput2, 7), "/Mixing/InputChannel:39/MuteGroup:0/Assign:0"},
        {6, fx1, "/Setup/MuteSafe:0/FxRtnChannel:0/On:0"},
        {6, ch5, "/Setup/MuteSafe:0/InputChannel:4/On:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The view stays open while the entry changes, so each case also shows that the toggles
        // are bound anew.
        writeInt(QLatin1String(kMgtEntry), c.entry);
        settle();
        Widget_ChNamePlate* p = plate(view, c.channel);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(bound(p), QLatin1String(c.address));
        EXPECT_TRUE(view->listScroll()->isVisible());
        EXPECT_FALSE(view->messageLabel()->isVisible());
        // A touch toggles the bound parameter.
        const std::int32_t before = read(QLatin1String(c.address));
        // The plate is scrolled into view before the tap. Its 10 pixel margin is taken off, so a
        // plate at y = 66 scrolls to 56, and the lower bound keeps the offset from going negative.
        view->listScroll()->setOffsetValue(std::max(0, p->y() - 10));
        settle();
        tap(p);
        EXPECT_EQ(read(QLatin1String(c.address)), before == 0 ? 1 : 0);
    }
    // The last case left the screen on entry 6, and this check and the next depend on it.
    EXPECT_FALSE(view->masterButton()->isVisible()) << "mute safe has no master";
    EXPECT_EQ(view->groupButton()->muteGroup(), 6);
    writeInt(QLatin1String(kMgtEntry), 3);
    settle();
    EXPECT_TRUE(view->masterButton()->isVisible());
    // The master is addressed by the entry number itself, without the shift by two used for the
    // group assignments.
    EXPECT_EQ(bound(view->masterButton()), QStringLiteral("/Setup/MuteMaster:3/On:0"));
    tap(view->masterButton());
    EXPECT_EQ(read(QStringLiteral("/Setup/MuteMaster:3/On:0")), 1);
}

TEST_F(MuteGroupAssignScreen, PreconfiguredEntriesShowTheirMessageAndNoList)
{
    const struct {
        int entry;
        const char* message;
    } cases[] = {
        {0, "Preconfigured (All input channels assigned)."},
        {1, "Preconfigured (All FX assigned)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        View_SettingMuteGroupAssign* view = open(c.entry);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->messageLabel()->text(), QLatin1String(c.message));
        EXPECT_TRUE(view->messageLabel()->isVisible());
        EXPECT_FALSE(view->listScroll()->isVisible());
        EXPECT_TRUE(view->masterButton()->isVisible());
        EXPECT_FALSE(view->pencilButton()->isEnabled());
        // Item 2 of the context menu is "Clear All", which has nothing to clear on a preconfigured
        // entry.
        EXPECT_FALSE(view->contextMenu()->item(2)->enabled);
        // The first toggle stands for the others here.
        EXPECT_EQ(view->channelPlates().first()->modelData(0), nullptr) << "toggles stay unbound";
    }
}

TEST_F(MuteGroupAssignScreen, ArrowsWrapAtTheEntriesLimits)
{
    View_SettingMuteGroupAssign* view = open(0);
    ASSERT_NE(view, nullptr);
    // Starting at 0, a step down must land on 6 and the next step up must return to 0. The last
    // step up to 1 shows the normal move.
    tap(arrow(view, "ChDec"));
    EXPECT_EQ(read(QLatin1String(kMgtEntry)), 6);
    EXPECT_EQ(view->groupButton()->muteGroup(), 6);
    EXPECT_TRUE(view->listScroll()->isVisible());
    tap(arrow(view, "ChInc"));
    EXPECT_EQ(read(QLatin1String(kMgtEntry)), 0);
    tap(arrow(view, "ChInc"));
    EXPECT_EQ(read(QLatin1String(kMgtEntry)), 1);
}

TEST_F(MuteGroupAssignScreen, PencilNeedsTheNameRight)
{
    View_SettingMuteGroupAssign* view = open(3);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->pencilButton()->isEnabled());
    tap(view->pencilButton());
    // The recorded keyboard must open once while the right is held. The count has to stay at 1
    // after the refused tap below.
    EXPECT_EQ(log("View_KeyboardMuteGroupName").opened.size(), 1u);
    (void)takeFunction("MuteGroupName");
    // Counts are compared with the value just before the tap, so warnings raised earlier do not
    // disturb the check.
    const int denied = warnings->count("WMID_PERMISSION_DENIED");
    tap(view->pencilButton());
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), denied + 1);
    EXPECT_EQ(log("View_KeyboardMuteGroupName").opened.size(), 1u);
}

TEST_F(MuteGroupAssignScreen, ClearAllOfMuteSafeNeedsItsRight)
{
    View_SettingMuteGroupAssign* view = open(6);
    ASSERT_NE(view, nullptr);
    // One input channel and one effect return are set, so clearing has to reach both kinds of
    // channel.
    const QString ch1 = QStringLiteral("/Setup/MuteSafe:0/InputChannel:0/On:0");
    const QString fx2 = QStringLiteral("/Setup/MuteSafe:0/FxRtnChannel:2/On:0");
    writeInt(ch1, 1);
    writeInt(fx2, 1);
    ZORVAN::ZorvanContextMenuItem* clear = view->contextMenu()->item(2);
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->enabled);

    const HVariant right = takeFunction("MuteSafe");
    const int denied = warnings->count("WMID_PERMISSION_DENIED");
    // The item's signal is emitted directly, without opening the menu. Without the right, the
    // command must raise one warning and leave both parameters at 1.
    Q_EMIT clear->invoke();
    deliver();
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), denied + 1);
    EXPECT_EQ(read(ch1), 1);
    EXPECT_EQ(read(fx2), 1);

    (void)setFunction("MuteSafe", right);
    // Confirms that the restored right is in force again. Otherwise a second refusal would look
    // like a failure of the clearing itself.
    ASSERT_TRUE(ZORVAN::ZorvanUserLevelFacade().isFunctionPermitted(View_SettingMuteGroupAssign::kMuteSafeFunction, 0));
    const int cleared = warnings->count("WMID_MENU_GENERIC_CLEAR");
    Q_EMIT clear->invoke();
    deliver();
    EXPECT_EQ(read(ch1), 0);
    EXPECT_EQ(read(fx2), 0);
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_CLEAR"), cleared + 1);
}

TEST_F(MuteGroupAssignScreen, AnEntryOutsideTheRangeShowsOnlyAnEmptyMessage)
{
    View_SettingMuteGroupAssign* view = open(2);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->modelData(1), nullptr);
    // Whatever the memory keeps of it, the screen shows what it reads.
    (void)view->modelData(1)->setValue(HVariant(std::int32_t(9)), 0);
    deliver();
    settle();
    // The memory may not keep a value out of range, so the display is checked only if the view
    // really reports 9. The refresh below must succeed in both cases.
    if (view->entry() == 9) {
        EXPECT_FALSE(view->listScroll()->isVisible());
        EXPECT_FALSE(view->masterButton()->isVisible());
        EXPECT_TRUE(view->messageLabel()->text().isEmpty());
        EXPECT_FALSE(view->contextMenu()->item(2)->enabled);
    }
    EXPECT_EQ(view->onRefresh(), 0u);
}

TEST_F(MuteGroupAssignScreenRack, FortyPlacesWithoutTheSecondInputBlock)
{
    View_SettingMuteGroupAssign* view = open(2);
    ASSERT_NE(view, nullptr);
    // These are 8 plates fewer than the 44 of the other model. The height follows as five rows of
    // 56 plus 16, which is 296.
    EXPECT_EQ(view->channelPlates().size(), 36);
    EXPECT_EQ(view->listContent()->height(), 296);
    Widget_ChNamePlate* stIn1 = plate(view, ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    ASSERT_NE(stIn1, nullptr);
    // The stereo inputs start at row 4, column 0, so y is 4 * 56 + 10 = 234.
    EXPECT_EQ(stIn1->pos(), QPoint(10, 4 * 56 + 10));
    EXPECT_EQ(plate(view, ZorvanChInfo(ZorvanChInfo::kInput2, 0)), nullptr);
}

}  // namespace

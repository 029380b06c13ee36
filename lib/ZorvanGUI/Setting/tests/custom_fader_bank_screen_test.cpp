// The custom fader bank screen over real QZ6, QZ4, QZ2 and QZ-RACK memory:
// the strips and the grid of each model, the scrolling to the selected
// strip and to its source, choosing a source, ROLL OUT filling the empty
// strips below up to the previous ROLL OUT strip (or asking first), the
// "Clear All" confirmation and its permission, and a selection beyond the
// bank.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/View_SettingFaderBank.h"

#include "ZorvanUserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SettingFaderBank;
using ZORVAN::Widget_ChNamePlate;
using ZORVAN::ZorvanChInfo;

// Holds the selected strip as an index from zero: the value 20 means stripButtons().at(20).
constexpr const char* kSfbtSelected = "/ConsoleStatus/GUI:0/View_SettingFaderBank:0/Bank:0/SelectedFader:0";

// Runs on the base model unless a derived fixture overrides modelName() and modelCode(). Tests
// write strips and the selection first and then call open(), because the opening screen takes its
// scroll positions from them.
class CustomFaderBankScreen : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SettingFaderBank>("LayerService", "View_SettingFaderBank");
        // The confirmation is recorded instead of shown, so tests read from log() whether it was
        // opened and with which arguments.
        screen->record("LayerConfirmation", "View_ConfirmCustomFaderBank", false);
        show();
    }
    // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. The
    // result may therefore be null, and callers check it before use.
    View_SettingFaderBank* open()
    {
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingFaderBank"), QVariantMap(), false)));
        settle();
        deliver();
        settle();
        return screen->view<View_SettingFaderBank>("View_SettingFaderBank");
    }
    // The address depends on the model, so the same index leads to the bank of whichever model the
    // fixture runs.
    QString strip(int i) const { return View_SettingFaderBank::stripAddress(modelCode(), i); }
    void setStrip(int i, std::uint32_t code) { write(strip(i), HVariant(code)); }
    std::uint32_t stripCode(int i) { return static_cast<std::uint32_t>(read(strip(i))); }
    // Compares the encoded channel with the plate's tag. Null means that the grid has no such
    // plate, which the tests of the smaller models use to show that a block is missing.
    Widget_ChNamePlate* channelButton(View_SettingFaderBank* view, const ZorvanChInfo& channel)
    {
        for (Widget_ChNamePlate* p : view->channelButtons()) {
            if (p->tag() == channel.encode()) {
                return p;
            }
        }
        return nullptr;
    }
    static std::uint32_t code(std::int32_t kind, std::int32_t index) { return ZorvanChInfo(kind, index).encode(); }
};

// The name and the code have to describe the same model, since strip() builds its addresses from
// the code.
class CustomFaderBankQZ4 : public CustomFaderBankScreen {
protected:
    const char* modelName() const override { return "QZ4"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ4; }
};
class CustomFaderBankQZ2 : public CustomFaderBankScreen {
protected:
    const char* modelName() const override { return "QZ2"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ2; }
};
class CustomFaderBankRack : public CustomFaderBankScreen {
protected:
    const char* modelName() const override { return "QZ-RACK"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZRack; }
};

TEST_F(CustomFaderBankScreen, ThirtyTwoStripsAndTheFullGrid)
{
    View_SettingFaderBank* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->stripButtons().size(), 32);
    // 40 inputs, 2 + 2 stereo inputs and returns, ROLL OUT, 8 DCAs, 8 mixes,
    // 6 stereo mixes, stereo, mono, 4 matrices, monitor, the empty entry.
    EXPECT_EQ(view->channelButtons().size(), 40 + 4 + 1 + 8 + 8 + 8 + 4 + 1 + 1);
    // ROLL OUT is an entry of its own kind with index -1, not a channel with a number. The same
    // pair must be used wherever its code is written or compared.
    Widget_ChNamePlate* rollOut = channelButton(view, ZorvanChInfo(ZorvanChInfo::kRollOut, -1));
    ASSERT_NE(rollOut, nullptr);
    // Plates stand 81 pixels apart across and 56 down, after a margin of 10. Column 7 and row 5,
    // counted from zero, give x = 577 and y = 290.
    EXPECT_EQ(rollOut->pos(), QPoint(10 + 81 * 7, 10 + 56 * 5));
    QString title;
    EXPECT_EQ(view->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("CUSTOM FADER BANK"));
}

TEST_F(CustomFaderBankQZ4, TwentyFourStrips) { ASSERT_EQ(open()->stripButtons().size(), 24); }

TEST_F(CustomFaderBankQZ2, SixteenStripsAndTheGridClosesUp)
{
    View_SettingFaderBank* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->stripButtons().size(), 16);
    // The second input block is left out on this model, so the lookup has to find no plate for its
    // first channel.
    EXPECT_EQ(channelButton(view, ZorvanChInfo(ZorvanChInfo::kInput2, 0)), nullptr);
    // The stereo inputs follow CH25-32 directly.
    EXPECT_EQ(channelButton(view, ZorvanChInfo(ZorvanChInfo::kStIn, 0))->pos(), QPoint(10, 10 + 56 * 4));
}

// The number of strips and the channels on offer are separate: this model has as many strips as
// the full one but lacks the second input block.
TEST_F(CustomFaderBankRack, ThirtyTwoStripsWithoutTheSecondBlock)
{
    View_SettingFaderBank* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->stripButtons().size(), 32);
    EXPECT_EQ(channelButton(view, ZorvanChInfo(ZorvanChInfo::kInput2, 3)), nullptr);
}

TEST_F(CustomFaderBankScreen, OpensScrolledToTheSelectedStripAndItsSource)
{
    // Both values are written before the screen opens, as the test is about where the two lists
    // stand at that moment.
    writeInt(QLatin1String(kSfbtSelected), 20);
    setStrip(20, code(ZorvanChInfo::kInput, 16));  // CH17
    View_SettingFaderBank* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->stripScroll()->offsetValue(), 1472);
    // CH17's row on top with its margin: the shade along the list's top
    // (10 pixels) lies over the margin, not over the row's plates.
    EXPECT_EQ(view->pickerScroll()->offsetValue(), 112);
    Widget_ChNamePlate* ch17 = channelButton(view, ZorvanChInfo(ZorvanChInfo::kInput, 16));
    ASSERT_NE(ch17, nullptr);
    // Sixteen channels fill two rows of eight, so CH17 lies at y = 10 + 56 * 2 = 122. Less the
    // offset of 112 that leaves 10, just clear of the shade.
    EXPECT_GE(ch17->y() - view->pickerScroll()->offsetValue(), 10);
    EXPECT_TRUE(ch17->isOn());
    // The grid's plates are bound to the source of the selected strip, so a plate is lit when that
    // strip holds the plate's own channel.
    EXPECT_EQ(bound(ch17), strip(20));
    EXPECT_TRUE(view->stripButtons().at(20)->isOn());
}

// The screen opens on the selected strip's source with that source's row
// whole in the list: below the shade along the list's top edge (10 pixels)
// and above its bottom, whichever row the source is in.
TEST_F(CustomFaderBankScreen, OpensWithTheSourcesRowWholeBelowTheTopShade)
{
    // The rows cover a source at the top of the list, one in the middle, and one so far down that
    // the list reaches its end before the row reaches the top.
    const struct {
        const char* name;
        std::uint32_t source;
    } rows[] = {
        {"CH1, the first row", code(ZorvanChInfo::kInput, 0)},
        {"CH17, the third row", code(ZorvanChInfo::kInput, 16)},
        {"DCA1, a row the list cannot bring to its top", code(ZorvanChInfo::kDCA, 0)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        writeInt(QLatin1String(kSfbtSelected), 0);
        setStrip(0, r.source);
        View_SettingFaderBank* view = open();
        ASSERT_NE(view, nullptr);
        Widget_ChNamePlate* plate = channelButton(view, ZorvanChInfo(r.source));
        ASSERT_NE(plate, nullptr);
        const int top = plate->y() - view->pickerScroll()->offsetValue();
        EXPECT_GE(top, 10);
        // The lower limit matters for DCA1, whose row stays further down in the list and could be
        // cut off at the bottom edge.
        EXPECT_LE(top + plate->height(), view->pickerScroll()->height());
        // Closed after each source, so that the next pass opens the screen again and positions the
        // list anew.
        ASSERT_FALSE(hlib_failed(gui->closeView(QStringLiteral("LayerService"), QString(), false)));
        settle();
    }
}

TEST_F(CustomFaderBankScreen, PressingAChannelMakesItTheSelectedStripsSource)
{
    writeInt(QLatin1String(kSfbtSelected), 2);
    View_SettingFaderBank* view = open();
    ASSERT_NE(view, nullptr);
    Widget_ChNamePlate* mix3 = channelButton(view, ZorvanChInfo(ZorvanChInfo::kMix, 2));
    ASSERT_NE(mix3, nullptr);
    // The plate has to be within the visible part of the list for the click to reach it. The
    // offset puts it 3 pixels below the top edge.
    view->pickerScroll()->setOffsetValue(mix3->y() - 3);
    settle();
    click(mix3);
    deliver();
    EXPECT_EQ(stripCode(2), code(ZorvanChInfo::kMix, 2));
    EXPECT_EQ(view->stripButtons().at(2)->chInfo(), ZorvanChInfo(ZorvanChInfo::kMix, 2));
    // Another strip: the grid follows it.
    click(view->stripButtons().at(1));
    deliver();
    settle();
    EXPECT_EQ(read(QLatin1String(kSfbtSelected)), 1);
    // Selecting another strip binds the same plate to that strip's address. It goes dark because
    // strip 1 does not hold this mix.
    EXPECT_EQ(bound(mix3), strip(1));
    EXPECT_FALSE(mix3->isOn());
    // Pressing the lit strip keeps it selected.
    click(view->stripButtons().at(1));
    deliver();
    EXPECT_EQ(read(QLatin1String(kSfbtSelected)), 1);
}

// The strip at 10 already holds ROLL OUT and 13 is selected. With 11 and 12 empty, one press fills
// 11, 12 and 13 and nothing is asked.
TEST_F(CustomFaderBankQZ4, RollOutFillsTheEmptyStripsBelow)
{
    const std::uint32_t rollOut = code(ZorvanChInfo::kRollOut, -1);
    setStrip(10, rollOut);
    // Emptied explicitly, since a channel left on either strip would lead to the confirmation
    // instead.
    setStrip(11, 0);
    setStrip(12, 0);
    writeInt(QLatin1String(kSfbtSelected), 13);
    View_SettingFaderBank* view = open();
    ASSERT_NE(view, nullptr);
    Widget_ChNamePlate* button = channelButton(view, ZorvanChInfo(ZorvanChInfo::kRollOut, -1));
    ASSERT_NE(button, nullptr);
    view->pickerScroll()->setOffsetValue(button->y() - 3);
    settle();
    click(button);
    deliver();
    settle();
    for (int i : {11, 12, 13}) {
        EXPECT_EQ(stripCode(i), rollOut) << i;
    }
    EXPECT_TRUE(log("View_ConfirmCustomFaderBank").opened.empty());
}

// Same layout as the test before, except that strip 12 holds CH5. Filling would overwrite it, so
// the screen opens the confirmation and leaves the strips in between as they are.
TEST_F(CustomFaderBankQZ4, RollOutOverAChannelAsksFirst)
{
    const std::uint32_t rollOut = code(ZorvanChInfo::kRollOut, -1);
    const std::uint32_t ch5 = code(ZorvanChInfo::kInput, 4);
    setStrip(10, rollOut);
    setStrip(11, 0);
    setStrip(12, ch5);
    writeInt(QLatin1String(kSfbtSelected), 13);
    View_SettingFaderBank* view = open();
    ASSERT_NE(view, nullptr);
    Widget_ChNamePlate* button = channelButton(view, ZorvanChInfo(ZorvanChInfo::kRollOut, -1));
    view->pickerScroll()->setOffsetValue(button->y() - 3);
    settle();
    click(button);
    deliver();
    settle();
    // Fatal on purpose: front() on the next line must not be called on an empty list.
    ASSERT_EQ(log("View_ConfirmCustomFaderBank").opened.size(), 1u);
    const QVariantMap& args = log("View_ConfirmCustomFaderBank").opened.front();
    EXPECT_EQ(args.value(QStringLiteral("_ConfirmMode")).toInt(), 1);
    // The range runs from the strip after the earlier ROLL OUT, 10 + 1 = 11, to the one before the
    // selected strip, 13 - 1 = 12.
    EXPECT_EQ(args.value(QStringLiteral("_FaderTop")).toInt(), 11);
    EXPECT_EQ(args.value(QStringLiteral("_FaderEnd")).toInt(), 12);
    // Nothing in between may change while the question is open, not even the strip that was empty
    // anyway.
    EXPECT_EQ(stripCode(11), 0u);
    EXPECT_EQ(stripCode(12), ch5);
}

TEST_F(CustomFaderBankScreen, RollOutWithoutARollOutStripBelowChangesOnlyTheSelected)
{
    for (int i = 0; i < 4; ++i) {
        setStrip(i, 0);
    }
    // The order matters. The first pass leaves ROLL OUT on strip 4, so the second, with strip 1
    // selected, also shows that a ROLL OUT strip above the selection does not start a fill.
    for (int selected : {4, 1}) {
        SCOPED_TRACE(selected);
        writeInt(QLatin1String(kSfbtSelected), selected);
        View_SettingFaderBank* view = open();
        ASSERT_NE(view, nullptr);
        Widget_ChNamePlate* button = channelButton(view, ZorvanChInfo(ZorvanChInfo::kRollOut, -1));
        view->pickerScroll()->setOffsetValue(button->y() - 3);
        settle();
        click(button);
        deliver();
        settle();
        EXPECT_EQ(stripCode(selected), code(ZorvanChInfo::kRollOut, -1));
        // The strips below were emptied at the start and must still be empty, even though they
        // could have been filled without asking.
        for (int i = 0; i < selected; ++i) {
            EXPECT_EQ(stripCode(i), 0u) << i;
        }
        EXPECT_TRUE(log("View_ConfirmCustomFaderBank").opened.empty());
        ASSERT_FALSE(hlib_failed(gui->closeView(QStringLiteral("LayerService"), QString(), false)));
        settle();
    }
}

TEST_F(CustomFaderBankScreen, ClearAllAsksAndFollowsThePermission)
{
    View_SettingFaderBank* view = open();
    ASSERT_NE(view, nullptr);
    ZORVAN::ZorvanContextMenuItem* clear = view->contextMenu()->item(2);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text, QStringLiteral("Clear All"));
    EXPECT_TRUE(clear->enabled);
    // Invokes the entry directly, without opening the menu on the screen.
    Q_EMIT clear->invoke();
    settle();
    ASSERT_EQ(log("View_ConfirmCustomFaderBank").opened.size(), 1u);
    // Mode 2 is the "Clear All" question, while filling with ROLL OUT opens the same view with
    // mode 1.
    EXPECT_EQ(log("View_ConfirmCustomFaderBank").opened.front().value(QStringLiteral("_ConfirmMode")).toInt(), 2);
    // From here on the right is taken away. The value is set in memory first, and the user level
    // is then shut down and started again so that it works from the new value.
    MMSFUNC::installUserLevelImplsForQZ();
    ASSERT_EQ(memory->set(5, "UserAccount/QZ/UserLevel/General/CustomFaderBank", HVariant(std::uint32_t(0)),
                          {0, 0, 0, 0, 0}),
              0u);
    (void)ZORVAN::ZorvanUserLevel::finalize();
    ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    // The menu entry takes up the changed right on a refresh, so this call has to come before the
    // check of its enabled state.
    EXPECT_EQ(view->onRefresh(), 0u);
    EXPECT_FALSE(view->contextMenu()->item(2)->enabled);
}

// Index 31 is valid on a bank of 32 strips, but this model has 16, numbered 0 to 15. The grid must
// stay unbound instead of writing to a strip that the screen does not show.
TEST_F(CustomFaderBankQZ2, ASelectionBeyondTheBankBindsNothing)
{
    writeInt(QLatin1String(kSfbtSelected), 31);
    View_SettingFaderBank* view = open();
    ASSERT_NE(view, nullptr);
    const std::uint32_t before = stripCode(31);
    Widget_ChNamePlate* ch1 = channelButton(view, ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_NE(ch1, nullptr);
    // No model data means that the plate is bound to nothing, so the click that follows has no
    // address to write to.
    EXPECT_EQ(ch1->modelData(0), nullptr);
    click(ch1);
    deliver();
    EXPECT_EQ(stripCode(31), before);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FALSE(view->stripButtons().at(i)->isOn()) << i;
    }
}

TEST_F(CustomFaderBankScreen, SourcesThatAreNoChannelShowNone)
{
    setStrip(3, 0xFC000000u);  // above the range: the memory keeps "no channel"
    setStrip(4, 15u << 26);    // kind 15
    View_SettingFaderBank* view = open();
    ASSERT_NE(view, nullptr);
    // Strip 3 reads back as exactly the "no channel" value. Strip 4 keeps a code of its own, so
    // for that one only isValid() is asked.
    EXPECT_EQ(view->stripButtons().at(3)->chInfo(), ZorvanChInfo());
    EXPECT_FALSE(view->stripButtons().at(4)->chInfo().isValid());
    // Neither counts as a channel for ROLL OUT: strips 3 and 4 are filled.
    setStrip(2, code(ZorvanChInfo::kRollOut, -1));
    // The selection moves to strip 5 while the screen is open, and the press below has to use it.
    // With ROLL OUT on strip 2, strips 3 and 4 lie in between.
    writeInt(QLatin1String(kSfbtSelected), 5);
    Widget_ChNamePlate* button = channelButton(view, ZorvanChInfo(ZorvanChInfo::kRollOut, -1));
    view->pickerScroll()->setOffsetValue(button->y() - 3);
    settle();
    click(button);
    deliver();
    settle();
    // An invalid source is treated like an empty strip, so there is nothing to ask about before
    // overwriting it.
    EXPECT_TRUE(log("View_ConfirmCustomFaderBank").opened.empty());
    EXPECT_EQ(stripCode(3), code(ZorvanChInfo::kRollOut, -1));
}

}  // namespace

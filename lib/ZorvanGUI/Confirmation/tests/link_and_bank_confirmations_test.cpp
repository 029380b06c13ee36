// The GEQ link and custom fader bank confirmations on the QZ6 memory: the
// direction each link message names, the channel OK links whatever is
// selected meanwhile, the pair split under the dialog, and the strips OK
// assigns or clears on each model's bank.
#include "Main/tests/main_screens_test_support.h"

#include "Confirmation/View_ConfirmCustomFaderBank.h"
#include "Confirmation/View_ConfirmGEQLinkOn.h"

#include "ZorvanMMSLinkControl.h"
#include "ZorvanProductInfo.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "mmsf_FieldCollection.h"

namespace {

using ZORVAN::ZorvanChInfo;

// Fixture with both dialogs registered on LayerConfirmation and a link control of its own. The
// tests use that control to set up pairs and links and to read back what OK did, so the result is
// not taken from the dialog under test.
class LinkAndBankConfirmations : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the registrations below go through its screen.
        MainScreenTest::SetUp();
        screen->add<ZORVAN::View_ConfirmGEQLinkOn>("LayerConfirmation", "View_ConfirmGEQLinkOn", false);
        screen->add<ZORVAN::View_ConfirmCustomFaderBank>("LayerConfirmation", "View_ConfirmCustomFaderBank", false);
        ASSERT_EQ(link.init(&fields), 0u);
        show();
    }
    // The product info is a single instance shared by the whole process. A test that switches to
    // the QZ4 would leave that model to the tests after it, so QZ6 is put back here, even when a
    // test stops at a failed ASSERT.
    void TearDown() override
    {
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        MainScreenTest::TearDown();
    }
    // Returns null when the open is refused, so callers check the pointer before using it. The
    // view is looked up by the same name it was registered under, once the screen has settled.
    template <class T>
    T* openDialog(const char* name, const QVariantMap& args)
    {
        if (hlib_failed(open(name, args))) {
            return nullptr;
        }
        settle();
        return screen->view<T>(name);
    }
    // Clicks a button and waits until the confirmation layer is empty, then delivers pending
    // changes so that the caller reads the memory as OK or Cancel left it. A failed ASSERT in here
    // ends only this helper, and the test body carries on.
    void pressAndWait(UIWidgets::PAButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
        deliver();
        settle();
    }
    // The order of the arguments matters to the caller: the relation is written for one channel of
    // the pair, yet both channels must then count as paired.
    void pairUp(const ZorvanChInfo& a, const ZorvanChInfo& b)
    {
        ASSERT_FALSE(hlib_failed(link.pair(a, b)));
        deliver();
    }
    // Reads one strip's channel code from the bank of the given model. The address comes from the
    // dialog's own template, with "%0" replaced by the zero-based index, so the test follows the
    // dialog if the template changes.
    std::uint32_t strip(std::uint32_t model, int index)
    {
        const QByteArray a = QString::fromLatin1(ZORVAN::View_ConfirmCustomFaderBank::stripAddress(model))
                                 .replace(QStringLiteral("%0"), QString::number(index))
                                 .toLatin1();
        return readCode(a.constData());
    }
    // Writes a strip directly, without the dialog, to give it a known code before the action under
    // test.
    void setStrip(std::uint32_t model, int index, std::uint32_t code)
    {
        const QByteArray a = QString::fromLatin1(ZORVAN::View_ConfirmCustomFaderBank::stripAddress(model))
                                 .replace(QStringLiteral("%0"), QString::number(index))
                                 .toLatin1();
        write(a.constData(), HVariant(code));
    }

    // Declared before the link control, which is initialised with its address: members are
    // destroyed in reverse order, so the collection outlives the control.
    MMSFUNC::FieldCollectionForQZ fields;
    ZORVAN::ZorvanMMSLinkControl link;
};

// The arrow points away from the channel the dialog was opened for, while the names keep the order
// of the pair. Index 4 gives "AUX5  ->  AUX6" and its partner, index 5, gives "AUX5  <-  AUX6".
TEST_F(LinkAndBankConfirmations, LinkMessagesNameTheDirectionOfTheCopy)
{
    struct Row {
        std::int32_t kind;
        std::int32_t index;
        const char* ending;
    };
    // Mix indexes count from zero and the names from one, so an even index is the first channel of
    // its pair and an odd one the second. Stereo follows the same rule with L as 0 and R as 1.
    const Row rows[] = {{ZorvanChInfo::kMix, 0, "AUX1  ->  AUX2"}, {ZorvanChInfo::kMix, 2, "AUX3  ->  AUX4"},
                        {ZorvanChInfo::kMix, 4, "AUX5  ->  AUX6"}, {ZorvanChInfo::kMix, 5, "AUX5  <-  AUX6"},
                        {ZorvanChInfo::kStereo, 0, "L  ->  R"},     {ZorvanChInfo::kStereo, 1, "L  <-  R"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ending);
        auto* d = openDialog<ZORVAN::View_ConfirmGEQLinkOn>(
            "View_ConfirmGEQLinkOn", {{QStringLiteral("_ChInfoData"), ZorvanChInfo(r.kind, r.index).encode()}});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->message(), QStringLiteral("Link GEQ Parameters?\nParameters are copied ") + QLatin1String(r.ending));
        EXPECT_EQ(d->buttonMode(), 1);
        // A Mix message takes the panel's inner width and stays inside it.
        const QRect label = d->messageLabel()->geometry();
        EXPECT_TRUE(d->panel()->rect().contains(label)) << label.x() << " " << label.width();
        // For a Mix channel the label is 432 - 24 = 408 wide, and for Stereo it keeps 320.
        EXPECT_EQ(label.width(), r.kind == ZorvanChInfo::kMix ? 432 - 24 : 320);
        // Cancel empties the layer, so the next row opens its dialog afresh.
        pressAndWait(d->cancelButton());
    }
}

// The dialog must act on the channel passed in its arguments and not on the current selection. The
// test moves the selection away while the dialog is open and then presses OK.
TEST_F(LinkAndBankConfirmations, LinkOkLinksTheChannelItOpenedForEvenAfterAnotherIsSelected)
{
    const ZorvanChInfo mix5(ZorvanChInfo::kMix, 5);
    // The memory's relation is written for the first channel of the pair.
    pairUp(mix5, ZorvanChInfo(ZorvanChInfo::kMix, 4));
    // The pair was made with Mix 5 named first, and the link has to find the relation from that
    // side too.
    ASSERT_TRUE(link.isPaired(mix5));
    (void)link.setLinkOff(mix5, 4);
    deliver();
    // The link must be off at this point, or the check after OK would pass without the dialog
    // doing anything.
    ASSERT_FALSE(link.isLinkOn(mix5, 4));
    select(ZorvanChInfo(ZorvanChInfo::kMix, 5));
    auto* d = openDialog<ZORVAN::View_ConfirmGEQLinkOn>("View_ConfirmGEQLinkOn",
                                                         {{QStringLiteral("_ChInfoData"), mix5.encode()}});
    ASSERT_NE(d, nullptr);
    // The link slot is bound to Mix 5 itself, the second channel of the pair, and not to Mix 4.
    EXPECT_EQ(d->modelData(ZORVAN::View_ConfirmGEQLinkOn::kSlotLink)->getAddress(),
              std::string("/Mixing/Mix:5/GEQ:0/LRLink:0"));
    // An Input channel has no link of this kind, so a dialog that followed the selection would
    // lose its target here.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    settle();
    ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmGEQLinkOn"));
    pressAndWait(d->okButton());
    EXPECT_TRUE(link.isLinkOn(mix5, 4));
}

// The question makes sense only while the two channels are a pair. When the pair is split under
// the open dialog, it has to close by itself and leave the link off.
TEST_F(LinkAndBankConfirmations, LinkDialogClosesWithoutActingWhenThePairSplits)
{
    const ZorvanChInfo mix2(ZorvanChInfo::kMix, 2);
    pairUp(mix2, ZorvanChInfo(ZorvanChInfo::kMix, 3));
    (void)link.setLinkOff(mix2, 4);
    deliver();
    auto* d = openDialog<ZORVAN::View_ConfirmGEQLinkOn>("View_ConfirmGEQLinkOn",
                                                         {{QStringLiteral("_ChInfoData"), mix2.encode()}});
    ASSERT_NE(d, nullptr);
    // Split through the link control, as a change from elsewhere would arrive. No button is
    // pressed in this test.
    ASSERT_FALSE(hlib_failed(link.unpair(mix2)));
    deliver();
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
    // The layer would also empty after an OK, so the link is read to tell closing from acting.
    EXPECT_FALSE(link.isLinkOn(mix2, 4));
}

// Refusal happens at opening: the open call itself fails and the layer stays empty. The cases are
// kinds without such a link, the invalid code, a text in place of a code, and no argument.
TEST_F(LinkAndBankConfirmations, LinkDialogRefusesChannelsWithoutAGraphicEqLink)
{
    // The last entry is an invalid QVariant, which the loop takes as a sign to leave the argument
    // out altogether.
    const QVariant codes[] = {ZorvanChInfo(ZorvanChInfo::kInput, 3).encode(), ZorvanChInfo(ZorvanChInfo::kStMix, 0).encode(),
                              ZorvanChInfo::kInvalidCode, QStringLiteral("Mix5"), QVariant()};
    for (const QVariant& code : codes) {
        SCOPED_TRACE(code.toString().toStdString());
        QVariantMap args;
        if (code.isValid()) {
            args.insert(QStringLiteral("_ChInfoData"), code);
        }
        EXPECT_TRUE(hlib_failed(open("View_ConfirmGEQLinkOn", args)));
        settle();
        EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    }
    // The text helper gives an empty string for a kind it has no direction for.
    EXPECT_TRUE(ZORVAN::View_ConfirmGEQLinkOn::directionText(ZorvanChInfo(ZorvanChInfo::kGroup, 0)).isEmpty());
}

// The range is zero-based and includes both ends, while the message counts from one: top 2 and end
// 5 read "Fader 3 ~ Fader 6" and cover four strips. Only the bank of the current model may change.
TEST_F(LinkAndBankConfirmations, RolloutAssignmentWritesTheRangeOnTheModelsBank)
{
    // Rollout is coded with index -1, so all strips in the range get the same code.
    const std::uint32_t rollout = ZorvanChInfo(ZorvanChInfo::kRollOut, -1).encode();
    const std::uint32_t other = ZorvanChInfo(ZorvanChInfo::kInput, 0).encode();
    ASSERT_EQ(ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ4), 0u);
    const std::uint32_t qz4 = ZORVAN::ZorvanProductInfo::kModelQZ4;
    // Both models' banks get the same known code, so a write outside the range or to the wrong
    // bank shows up.
    for (int i = 0; i < 8; ++i) {
        setStrip(qz4, i, other);
        setStrip(ZORVAN::ZorvanProductInfo::kModelQZ6, i, other);
    }
    auto* d = openDialog<ZORVAN::View_ConfirmCustomFaderBank>(
        "View_ConfirmCustomFaderBank",
        {{QStringLiteral("_ConfirmMode"), 1u}, {QStringLiteral("_FaderTop"), 2u}, {QStringLiteral("_FaderEnd"), 5u}});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Change Assignment to Rollout?\nFader 3 ~ Fader 6"));
    // Selecting another channel leaves it open.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 7));
    settle();
    ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmCustomFaderBank"));
    pressAndWait(d->okButton());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(strip(qz4, i), i >= 2 && i <= 5 ? rollout : other) << i;
        // The current model is the QZ4, so the QZ6 bank keeps its code on all eight strips.
        EXPECT_EQ(strip(ZORVAN::ZorvanProductInfo::kModelQZ6, i), other) << i;
    }
    // One notice for the whole range, not one for each of the four strips.
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_DONE"), 1);

    // One strip: one line without a range.
    d = openDialog<ZORVAN::View_ConfirmCustomFaderBank>(
        "View_ConfirmCustomFaderBank",
        {{QStringLiteral("_ConfirmMode"), 1u}, {QStringLiteral("_FaderTop"), 4u}, {QStringLiteral("_FaderEnd"), 4u}});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Change Assignment to Rollout?\nFader 5"));
    pressAndWait(d->cancelButton());
}

// Mode 2 takes no range and covers as many strips as the dialog reports.
TEST_F(LinkAndBankConfirmations, ClearingWritesNoChannelToEveryStrip)
{
    const std::uint32_t qz6 = ZORVAN::ZorvanProductInfo::kModelQZ6;
    const std::uint32_t other = ZorvanChInfo(ZorvanChInfo::kMix, 1).encode();
    auto* d = openDialog<ZORVAN::View_ConfirmCustomFaderBank>("View_ConfirmCustomFaderBank",
                                                              {{QStringLiteral("_ConfirmMode"), 2u}});
    ASSERT_NE(d, nullptr);
    const int count = static_cast<int>(d->stripCount());
    ASSERT_GT(count, 0);
    // The strips are filled with the dialog already open, because the count comes from it.
    for (int i = 0; i < count; ++i) {
        setStrip(qz6, i, other);
    }
    EXPECT_EQ(d->message(), QStringLiteral("Clear Custom Fader Bank?"));
    pressAndWait(d->okButton());
    // No channel is itself a code, kind kNone with index -1, and that code is what a cleared strip
    // holds.
    const std::uint32_t none = ZorvanChInfo(ZorvanChInfo::kNone, -1).encode();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(strip(qz6, i), none) << i;
    }
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_CLEAR"), 1);
}

// A missing or unreadable mode, or a range that is incomplete, not numeric or reversed, makes the
// open fail. A readable mode outside the known ones is treated differently: the dialog opens but
// does nothing.
TEST_F(LinkAndBankConfirmations, BankArgumentsThatDoNotReadKeepTheDialogShut)
{
    struct Row {
        const char* name;
        QVariantMap args;
    };
    const Row rows[] = {
        {"reversed", {{QStringLiteral("_ConfirmMode"), 1u}, {QStringLiteral("_FaderTop"), 5u}, {QStringLiteral("_FaderEnd"), 2u}}},
        {"no end", {{QStringLiteral("_ConfirmMode"), 1u}, {QStringLiteral("_FaderTop"), 5u}}},
        {"text top", {{QStringLiteral("_ConfirmMode"), 1u}, {QStringLiteral("_FaderTop"), QStringLiteral("x")},
                      {QStringLiteral("_FaderEnd"), 2u}}},
        {"no mode", {}},
        {"text mode", {{QStringLiteral("_ConfirmMode"), QStringLiteral("clear")}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(hlib_failed(open("View_ConfirmCustomFaderBank", r.args)));
        settle();
        EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    }
    // Any other mode opens with no message and OK writes nothing.
    const std::uint32_t qz6 = ZORVAN::ZorvanProductInfo::kModelQZ6;
    // A known code in the first strip shows whether OK wrote to the bank.
    setStrip(qz6, 0, ZorvanChInfo(ZorvanChInfo::kInput, 3).encode());
    auto* d = openDialog<ZORVAN::View_ConfirmCustomFaderBank>("View_ConfirmCustomFaderBank",
                                                              {{QStringLiteral("_ConfirmMode"), 7u}});
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->message().isEmpty());
    pressAndWait(d->okButton());
    EXPECT_EQ(strip(qz6, 0), ZorvanChInfo(ZorvanChInfo::kInput, 3).encode());
    // Counts cannot be negative, so a sum of zero means neither notice was sent.
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_DONE") + warnings->count("WMID_MENU_GENERIC_CLEAR"), 0);
}

}  // namespace

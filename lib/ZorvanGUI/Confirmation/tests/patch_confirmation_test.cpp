// The change-patch confirmation on the console screen over real QZ6 memory:
// its message per mode, what OK and Cancel write, and the arguments it
// refuses to open with.

#include "Main/tests/main_screens_test_support.h"

#include "Confirmation/View_ConfirmChangePatchSelect.h"

#include "gui_PAButton.h"

namespace {

using ZORVAN::View_ConfirmChangePatchSelect;
using ZORVAN::ZorvanChInfo;

// Indexes in addresses count from zero, so this is the third input channel, the one named 3 in the
// test's message.
constexpr const char* kPcfPatch3 = "/Mixing/InputChannel:2/Patch:0/Select:0";
constexpr const char* kPcfOmni0 = "/Processing/BuiltIn:0/OutputPort:0/Patch:0/Source:0";
constexpr const char* kPcfOmni1 = "/Processing/BuiltIn:0/OutputPort:1/Patch:0/Source:0";

// Fixture for the one patch dialog. Its arguments carry the address and the value, so each test
// can compare the memory before and after the answer.
class PatchConfirmation : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        screen->add<View_ConfirmChangePatchSelect>("LayerConfirmation", "View_ConfirmChangePatchSelect", false);
        screen->record("LayerMain", "View_Overview");
        show();
    }
    View_ConfirmChangePatchSelect* openDialog(const QVariantMap& args)
    {
        if (hlib_failed(open("View_ConfirmChangePatchSelect", args))) {
            return nullptr;
        }
        return screen->view<View_ConfirmChangePatchSelect>("View_ConfirmChangePatchSelect");
    }
    // Builds a complete and valid set of arguments. The refusal test takes this set and removes or
    // replaces one entry at a time, so each failure has a single cause.
    static QVariantMap inputSelect(const QVariant& value)
    {
        return {{QStringLiteral("_ConfirmMode"), QStringLiteral("ChangeInputSelect")},
                {QStringLiteral("_MMSAddress"), QLatin1String(kPcfPatch3)},
                {QStringLiteral("_SetValue"), value},
                {QStringLiteral("_Message"), QStringLiteral("USB 3 -> SLOT 3")}};
    }
};

// The write must wait for OK. The values are chosen to differ at each step: the patch starts at 1,
// OK makes it 2, and the cancelled dialog offers 0, so an early or unwanted write would show.
TEST_F(PatchConfirmation, AnInputSourceChangeAsksAndOkWritesTheOneAddress)
{
    write(kPcfPatch3, HVariant(std::int32_t(1)));
    View_ConfirmChangePatchSelect* d = openDialog(inputSelect(2u));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Change Input Source?\nUSB 3 -> SLOT 3"));
    EXPECT_EQ(d->buttonMode(), 1);
    EXPECT_EQ(d->mode(), View_ConfirmChangePatchSelect::kModeInputSelect);
    EXPECT_EQ(read(kPcfPatch3), 1);  // nothing before OK
    pressAndWait(d->okButton());
    EXPECT_EQ(read(kPcfPatch3), 2);

    // Cancel writes nothing.
    d = openDialog(inputSelect(0u));
    ASSERT_NE(d, nullptr);
    pressAndWait(d->cancelButton());
    EXPECT_EQ(read(kPcfPatch3), 2);

    // An output patch: its own question, the value written as it is.
    const std::uint32_t mix2 = ZorvanChInfo(ZorvanChInfo::kMix, 1).encode();
    d = openDialog({{QStringLiteral("_ConfirmMode"), QStringLiteral("ChangeOutputPatch")},
                    {QStringLiteral("_MMSAddress"), QLatin1String(kPcfOmni0)},
                    {QStringLiteral("_SetValue"), mix2},
                    {QStringLiteral("_Message"), QStringLiteral("MIX1 -> MIX2")}});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Change Output Patch?\nMIX1 -> MIX2"));
    pressAndWait(d->okButton());
    EXPECT_EQ(readCode(kPcfOmni0), mix2);
}

// Clearing takes a list of addresses. The middle one does not resolve and must be passed over
// without stopping the rest, and the notice is sent once for the whole list.
TEST_F(PatchConfirmation, ClearingOmniOutWritesNoChannelToEveryAddressAndReportsOnce)
{
    const std::uint32_t mix1 = ZorvanChInfo(ZorvanChInfo::kMix, 0).encode();
    write(kPcfOmni0, HVariant(mix1));
    write(kPcfOmni1, HVariant(mix1));
    View_ConfirmChangePatchSelect* d =
        openDialog({{QStringLiteral("_ConfirmMode"), QStringLiteral("ClearOmniOutSetting")},
                    {QStringLiteral("_MMSAddress"),
                     QStringList{QLatin1String(kPcfOmni0), QStringLiteral("/Processing/Nowhere:0/Source:0"),
                                 QLatin1String(kPcfOmni1)}}});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->message(), QStringLiteral("Clear OMNI OUT Setting?"));
    pressAndWait(d->okButton());
    // No channel is stored as the code for kind 0 and index -1, not as a plain zero.
    const std::uint32_t none = ZorvanChInfo(0, -1).encode();
    EXPECT_EQ(readCode(kPcfOmni0), none);
    EXPECT_EQ(readCode(kPcfOmni1), none);
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_CLEAR"), 1);
}

// Arguments that cannot be read are refused at opening, but an address that is only unknown, or a
// value out of range, is dealt with after OK. In neither case may a wrong value reach the patch.
TEST_F(PatchConfirmation, ArgumentsItCannotUseKeepItClosedAndWriteNothing)
{
    write(kPcfPatch3, HVariant(std::int32_t(1)));
    struct Row {
        const char* what;
        QVariantMap args;
    };
    QVariantMap noMode = inputSelect(2u);
    noMode.remove(QStringLiteral("_ConfirmMode"));
    QVariantMap noAddress = inputSelect(2u);
    noAddress.remove(QStringLiteral("_MMSAddress"));
    QVariantMap otherMode = inputSelect(2u);
    // Mode names are compared with regard to case, so the lower-case spelling counts as unknown.
    otherMode.insert(QStringLiteral("_ConfirmMode"), QStringLiteral("changeinputselect"));
    QVariantMap noValue = inputSelect(2u);
    noValue.remove(QStringLiteral("_SetValue"));
    const Row rows[] = {
        {"no mode", noMode},
        {"no address", noAddress},
        {"a mode it does not know", otherMode},
        {"no value", noValue},
        {"a value that is no number", inputSelect(QStringLiteral("SLOT"))},
        {"a negative value", inputSelect(-1)},
        {"an empty address", {{QStringLiteral("_ConfirmMode"), QStringLiteral("ChangeInputSelect")},
                              {QStringLiteral("_MMSAddress"), QString()},
                              {QStringLiteral("_SetValue"), 2u}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(hlib_failed(open("View_ConfirmChangePatchSelect", r.args)));
        settle();
        EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
        // Read after each row, so a refused open that had already written would be caught at the
        // row that caused it.
        EXPECT_EQ(read(kPcfPatch3), 1);
    }

    // An address that does not resolve: OK closes, nothing written.
    QVariantMap nowhere = inputSelect(2u);
    // The text is a well-formed address of a channel that does not exist, so the dialog opens and
    // the failure comes only when OK looks it up.
    nowhere.insert(QStringLiteral("_MMSAddress"), QStringLiteral("/Mixing/InputChannel:99/Patch:0/Select:0"));
    View_ConfirmChangePatchSelect* d = openDialog(nowhere);
    ASSERT_NE(d, nullptr);
    pressAndWait(d->okButton());
    EXPECT_EQ(read(kPcfPatch3), 1);

    // A source the patch does not have never lands outside its range.
    d = openDialog(inputSelect(3u));
    ASSERT_NE(d, nullptr);
    pressAndWait(d->okButton());
    // The valid sources are 0 to 2 and the dialog offers 3. The test accepts any result inside the
    // range, without fixing which one.
    EXPECT_GE(read(kPcfPatch3), 0);
    EXPECT_LE(read(kPcfPatch3), 2);
}

// Unlike an answer, a change of selection closes the dialog with nothing written. The patch
// belongs to Input index 2, which is selected first, and moving to index 3 leaves the question
// without its channel.
TEST_F(PatchConfirmation, AnotherSelectedChannelClosesItUnanswered)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    write(kPcfPatch3, HVariant(std::int32_t(0)));
    View_ConfirmChangePatchSelect* d = openDialog(inputSelect(1u));
    ASSERT_NE(d, nullptr);
    select(ZorvanChInfo(ZorvanChInfo::kInput, 3));
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
    // Still 0 and not the offered 1, so the dialog closed without acting as if OK had been
    // pressed.
    EXPECT_EQ(read(kPcfPatch3), 0);
}

}  // namespace

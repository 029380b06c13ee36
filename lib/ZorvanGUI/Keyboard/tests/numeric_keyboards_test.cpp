// The numeric entry keyboards on the console screen over real QZ6 memory:
// what they show, what OK, the keypad's Enter and Return write (once), and
// what Cancel, unreadable text, out-of-range text and a change of the
// selected channel do.

#include "Keyboard/tests/keyboard_views_test_support.h"

#include "gui_PALabel.h"

#include <QKeyEvent>

namespace {

using KeyboardTest::KeyboardViewTest;
using ZORVAN::View_KeyboardInputGain;
using ZORVAN::ZorvanChInfo;

// Opens number keyboards for a channel or an address, enters text by tapping or by setting it, and
// compares the memory value behind the address afterwards. The gains hold hundredths of the number
// shown, so "-6" stands for -600, while the RTA offset holds the number itself. Closing is part of
// the contract: OK, Cancel and a new channel selection each end with an empty layer, and a case
// waits for that before it opens the view again. View objects are reused between openings, so what
// one opening bound can carry over to the next.
constexpr const char* kNkbGain5 = "/Mixing/InputChannel:4/Input:0/Gain:0";

class NumericKeyboards : public KeyboardViewTest {
protected:
    // The channel is selected before any keyboard opens, because a change of selection closes an
    // open one. The gain of -600 is the baseline that the cases compare against when nothing may
    // be written.
    void SetUp() override
    {
        KeyboardViewTest::SetUp();
        show();
        select(channel5);
        write(kNkbGain5, HVariant(std::int32_t(-600)));
    }
    // The channel travels as its encoded number, the form in which the keyboard reads "_ChInfo".
    View_KeyboardInputGain* openGain(const ZorvanChInfo& channel)
    {
        return openKeyboard<View_KeyboardInputGain>("View_KeyboardInputGain",
                                                    {{QStringLiteral("_ChInfo"), channel.encode()}});
    }
    // The index counts from 0: 4 is the fifth input, the one kNkbGain5 addresses.
    const ZorvanChInfo channel5{ZorvanChInfo::kInput, 4};
};

TEST_F(NumericKeyboards, InputGainShowsTheChannelsGainAndTheKeypadsEnterWritesOnce)
{
    View_KeyboardInputGain* kb = openGain(channel5);
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->channel().encode(), channel5.encode());
    EXPECT_EQ(kb->lineEdit()->text(), QStringLiteral("-6"));
    // The title label's text is a resource path, not words, so the comparison is with the path.
    EXPECT_EQ(kb->titleLabel()->text(), QStringLiteral(":/Input/inp_key_ttl_dgain"));
    EXPECT_EQ(kb->keyboard()->layout(), ZORVAN::Widget_SoftKeyboard::kNumericKeypad);
    EXPECT_EQ(kb->keyboard()->geometry(), QRect(0, 178, 800, 256));
    EXPECT_EQ(kb->lineEdit()->geometry(), QRect(250, 80, 300, 50));
    EXPECT_EQ(kb->buttonMode(), 0);
    ASSERT_TRUE(kb->lineEdit()->isFocused());

    // Selecting the old text makes the first tapped key replace it; otherwise the keys would add
    // to "-6".
    kb->lineEdit()->lineEdit()->editor()->selectAll();
    type(kb->keyboard(), QStringLiteral("-3"));
    EXPECT_EQ(kb->lineEdit()->text(), QStringLiteral("-3"));
    // The count is compared before and after, as one Enter could reach both the box and the
    // keyboard and be taken twice. It is checked again after closing, so the slide out may not
    // write either.
    const std::uint32_t before = kb->writeCount();
    tap(kb->keyboard(), Qt::Key_Enter);
    EXPECT_EQ(kb->writeCount(), before + 1);  // one Enter is one OK
    EXPECT_EQ(read(kNkbGain5), -300);
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(kb->writeCount(), before + 1);
}

TEST_F(NumericKeyboards, TypedTextIsWrittenLimitedOrNotAtAll)
{
    struct Row {
        const char* what;
        const char* text;
        std::int32_t gain;
        bool written;
    };
    // The gain's table expression brings a value past either end to that end
    // without saying so; the limit is written all the same.
    const Row rows[] = {
        {"a whole number", "5", 500, true},
        {"a negative decimal", "-12.0", -1200, true},
        {"past the top", "99", 2400, true},
        {"past the bottom", "-200", -9600, true},
        {"no number", "abc", -600, false},
        {"empty", "", -600, false},
        {"a lone minus", "-", -600, false},
        {"two dots", "1.2.3", -600, false},
        {"a very long number", "100000000000000000000000000000000000", 2400, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        write(kNkbGain5, HVariant(std::int32_t(-600)));
        View_KeyboardInputGain* kb = openGain(channel5);
        ASSERT_NE(kb, nullptr);
        (void)kb->lineEdit()->setText(QLatin1String(r.text));
        // Calls the write directly to see its answer, which a click on OK would hide. Both 0 and
        // 0x80000005, the answer for a limited value, count as written.
        const HResult written = kb->writeText(QLatin1String(r.text));
        EXPECT_EQ(written == 0 || written == 0x80000005u, r.written) << std::hex << written;
        EXPECT_EQ(read(kNkbGain5), r.gain);
        // Puts the baseline back, so the value read after OK comes from OK and not from the direct
        // write above.
        write(kNkbGain5, HVariant(std::int32_t(-600)));
        // OK writes the same and closes whatever it wrote.
        QTest::mouseClick(kb->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_EQ(read(kNkbGain5), r.gain);
        // Even text that cannot be read, such as "abc", does not hold the keyboard open.
        ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    }

    // An expression that reports its limit: the range end is written and
    // the limit answered.
    const char* offset = "/ConsoleSetup/Preference:0/RTA:0/Offset:0";
    // The offset runs from 0 to 30 without scaling: 99 ends at 30 and -4 at 0, both answered as
    // limited, while 7 lies inside and is answered with 0.
    auto* rta = openKeyboard<ZORVAN::View_AbstractKeyboardNumeric>(
        "View_KeyboardRTAOffset", {{QStringLiteral("_MMSAddress"), QLatin1String(offset)}});
    ASSERT_NE(rta, nullptr);
    EXPECT_EQ(rta->writeText(QStringLiteral("99")), 0x80000005u);
    EXPECT_EQ(read(offset), 30);
    EXPECT_EQ(rta->writeText(QStringLiteral("-4")), 0x80000005u);
    EXPECT_EQ(read(offset), 0);
    EXPECT_EQ(rta->writeText(QStringLiteral("7")), 0u);
    EXPECT_EQ(read(offset), 7);
}

TEST_F(NumericKeyboards, OkLocksTheButtonsForASecondAndReturnActsAsEnter)
{
    // The lock as the console runs it.
    ZORVAN::View_AbstractIncoming::setTimesForTests(kTestSlideMs, 0);
    View_KeyboardInputGain* kb = openGain(channel5);
    ASSERT_NE(kb, nullptr);
    (void)kb->lineEdit()->setText(QStringLiteral("2"));
    QTest::mouseClick(kb->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(read(kNkbGain5), 200);
    // Checked straight after the click, with no wait between. The lock covers Cancel and Close
    // too, so a second tap while the keyboard slides out has no effect.
    for (UIWidgets::PAButton* b : {kb->okButton(), kb->cancelButton(), kb->closeButton()}) {
        EXPECT_FALSE(b->clickable());
    }
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    // The slide and the lock end separately, so the layer being empty does not yet mean that the
    // buttons work; the next opening waits for both.
    ASSERT_TRUE(QTest::qWaitFor([kb] { return kb->okButton()->clickable(); }, 20000));
    EXPECT_TRUE(kb->cancelButton()->clickable());
    EXPECT_TRUE(kb->closeButton()->clickable());

    // Return typed in the box: the same OK, once.
    kb = openGain(channel5);
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->lineEdit()->text(), QStringLiteral("2"));
    (void)kb->lineEdit()->setText(QStringLiteral("-1"));
    const std::uint32_t before = kb->writeCount();
    // The key goes to the inner QLineEdit, where a hardware keyboard's Return would arrive, and
    // not to the on-screen keypad.
    QTest::keyClick(kb->lineEdit()->lineEdit()->editor(), Qt::Key_Return);
    EXPECT_EQ(kb->writeCount(), before + 1);
    EXPECT_EQ(read(kNkbGain5), -100);
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
}

TEST_F(NumericKeyboards, CancelAndAnotherSelectedChannelWriteNothing)
{
    View_KeyboardInputGain* kb = openGain(channel5);
    ASSERT_NE(kb, nullptr);
    type(kb->keyboard(), QStringLiteral("7"));
    QTest::mouseClick(kb->cancelButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(read(kNkbGain5), -600);

    kb = openGain(channel5);
    ASSERT_NE(kb, nullptr);
    (void)kb->lineEdit()->setText(QStringLiteral("7"));
    // The keyboard was opened for index 4, and selecting index 5 closes it. The pending "7" must
    // reach neither channel, which is why both gains are read.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 5));
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(read(kNkbGain5), -600);
    EXPECT_EQ(read("/Mixing/InputChannel:5/Input:0/Gain:0"), 0);

    // softKeyCancel closes it by its own name.
    select(channel5);
    kb = openGain(channel5);
    ASSERT_NE(kb, nullptr);
    kb->softKeyCancel();
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(read(kNkbGain5), -600);
}

TEST_F(NumericKeyboards, AnOpeningWithoutAUsableChannelKeepsThePreviousOne)
{
    // Before any valid channel the gain is unbound: nothing shown, OK writes
    // nothing.
    View_KeyboardInputGain* kb = openKeyboard<View_KeyboardInputGain>("View_KeyboardInputGain");
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->lineEdit()->text(), QString());
    EXPECT_TRUE(hlib_failed(kb->writeText(QStringLiteral("3"))));
    close("LayerIncoming");
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));

    // Gives the view a valid channel, which the openings in the loop below must fall back to.
    kb = openGain(channel5);
    ASSERT_NE(kb, nullptr);
    close("LayerIncoming");
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    // The invalid QVariant stands for a missing argument and is left out of the map below. The
    // others are passed but name no channel the keyboard accepts, down to a text that is no
    // number.
    const QVariant codes[] = {QVariant(), QVariant(0x40000000u), QVariant(0xffffffffu),
                              QVariant(ZorvanChInfo(ZorvanChInfo::kInput2, 9).encode()),
                              QVariant(ZorvanChInfo(0, -1).encode()), QVariant(QStringLiteral("x"))};
    for (const QVariant& code : codes) {
        SCOPED_TRACE(code.toString().toStdString());
        QVariantMap args;
        if (code.isValid()) {
            args.insert(QStringLiteral("_ChInfo"), code);
        }
        kb = openKeyboard<View_KeyboardInputGain>("View_KeyboardInputGain", args);
        ASSERT_NE(kb, nullptr);
        // Both are checked: the channel it reports and the "-6" it shows, so the gain has to be
        // bound again and not just remembered.
        EXPECT_EQ(kb->channel().encode(), channel5.encode());
        EXPECT_EQ(kb->lineEdit()->text(), QStringLiteral("-6"));
        close("LayerIncoming");
        ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    }
    // A channel without a digital gain (a DCA) is taken, but there is
    // nothing to show or write.
    kb = openGain(ZorvanChInfo(ZorvanChInfo::kDCA, 0));
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->lineEdit()->text(), QString());
    EXPECT_TRUE(hlib_failed(kb->writeText(QStringLiteral("3"))));
}

TEST_F(NumericKeyboards, EveryKeyboardEditsTheParameterItIsOpenedFor)
{
    struct Row {
        const char* view;
        const char* layer;
        const char* address;
        QVariantMap args;
        const char* text;
        std::int32_t value;
        const char* title;
    };
    // The mix is selected before the output gain keyboard opens for it, so that the selection and
    // the opened channel agree.
    const ZorvanChInfo mix3(ZorvanChInfo::kMix, 2);
    select(mix3);
    // The texts are signed and scaled per parameter: "-4" becomes -400 and "-10" becomes -1000,
    // but the RTA offset keeps "12" as 12. The layer is part of the row because the weight
    // keyboard stands on LayerLibrarySub and the others on LayerIncoming.
    const Row rows[] = {
        {"View_KeyboardOutGain", "LayerIncoming", "/Mixing/Mix:2/Output:0/Gain:0",
         {{QStringLiteral("_ChInfo"), mix3.encode()}}, "-4", -400, ":/Output/opy_key_ttl_outgain"},
        {"View_KeyboardPFLTrim", "LayerIncoming", "/Setup/Cue:0/Input:0/Trim:0",
         {{QStringLiteral("_MMSAddress"), QStringLiteral("/Setup/Cue:0/Input:0/Trim:0")}}, "-10", -1000,
         ":/Service/Monitor/mon_key_ttl_pfltrim"},
        {"View_KeyboardAutoMixerWeight", "LayerLibrarySub", "/Mixing/InputChannel:3/AutoMixer:0/Weight:0",
         {{QStringLiteral("_MMSAddress"), QStringLiteral("/Mixing/InputChannel:3/AutoMixer:0/Weight:0")}}, "-6",
         -600, ":/Service/AutoMixer/automixer_ttl_weight_keyboard"},
        {"View_KeyboardRTAOffset", "LayerIncoming", "/ConsoleSetup/Preference:0/RTA:0/Offset:0",
         {{QStringLiteral("_MMSAddress"), QStringLiteral("/ConsoleSetup/Preference:0/RTA:0/Offset:0")}}, "12", 12,
         ":/Setting/Preference/preference_ttl_rta_offset_keyboard"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.view);
        // Fetched through the common base class, so one loop can drive the four different views.
        auto* kb = openKeyboard<ZORVAN::View_AbstractKeyboardNumeric>(r.view, r.args);
        ASSERT_NE(kb, nullptr);
        EXPECT_EQ(layerView(r.layer), QLatin1String(r.view));
        EXPECT_EQ(kb->titleLabel()->text(), QLatin1String(r.title));
        ASSERT_TRUE(kb->lineEdit()->isFocused());
        kb->lineEdit()->lineEdit()->editor()->selectAll();
        type(kb->keyboard(), QLatin1String(r.text));
        tap(kb->keyboard(), Qt::Key_Enter);
        EXPECT_EQ(read(r.address), r.value);
        ASSERT_TRUE(waitClosed(kb, r.layer));
    }
    // Without "_MMSAddress" the PFL-trim keyboard edits its previous
    // parameter again.
    auto* trim = openKeyboard<ZORVAN::View_AbstractKeyboardNumeric>("View_KeyboardPFLTrim");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->lineEdit()->text(), QStringLiteral("-10.00"));
    // One that does not resolve: nothing shown, nothing written.
    close("LayerIncoming");
    ASSERT_TRUE(waitClosed(trim, "LayerIncoming"));
    // An address that does not resolve is not treated like a missing one: the previous parameter
    // is let go, and the trim still reads -1000 after the failed write.
    trim = openKeyboard<ZORVAN::View_AbstractKeyboardNumeric>(
        "View_KeyboardPFLTrim", {{QStringLiteral("_MMSAddress"), QStringLiteral("/Setup/Nowhere:0/Trim:0")}});
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->lineEdit()->text(), QString());
    EXPECT_TRUE(hlib_failed(trim->writeText(QStringLiteral("1"))));
    EXPECT_EQ(read("/Setup/Cue:0/Input:0/Trim:0"), -1000);
}

}  // namespace

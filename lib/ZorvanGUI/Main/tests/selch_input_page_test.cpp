// The selected channel's input page on the console screen over real QZ6 and
// QZ2 memory: which port each control edits for each patch and model, the
// patch buttons with and without the confirmation, the stereo link, "Gain
// Unlink", the tuners, the select-all menu and the digital-gain keyboard.

#include "model_pages_test_support.h"

#include "Confirmation/View_ConfirmChangePatchSelect.h"
#include "Main/View_SelChInput.h"
#include "SelChModule/ZorvanPortMapping.h"
#include "Widget_FocusableLabel.h"
#include "Widget_Slider.h"

#include "ZorvanMMSLinkControl.h"
#include "ZorvanMeterPool.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTouchDevice>
#include <QTouchEvent>

namespace {

using ZORVAN::View_SelChInput;
using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanProductInfo;

// Preference that decides how a patch button acts. At 0 a press writes the new patch value at
// once; at 1 it opens View_ConfirmChangePatchSelect first and writes only after OK. Tests write it
// while the page is open, so the page has to honour the current value at each press.
constexpr const char* kSipConfirmPatch = "/ConsoleSetup/Preference:0/Confirmation:0/Patch:0";

// The main-screen fixture on the memory of one model, with the input page
// registered and the views it opens recorded.
class InputPage : public ModelPagesTest::ModelPages {
protected:
    // The input page and the patch confirmation are added as real views, because the tests press
    // their buttons. The other views are only recorded: opening one leaves its arguments in the
    // view log, where a test can count the openings and read what was passed.
    void SetUp() override
    {
        ModelPages::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failure in the base
        // SetUp would otherwise run on into the use of screen. The same check follows show() for
        // the same reason.
        if (HasFatalFailure()) {
            return;
        }
        screen->add<View_SelChInput>("LayerMain", "View_SelChInput");
        screen->add<ZORVAN::View_ConfirmChangePatchSelect>("LayerConfirmation", "View_ConfirmChangePatchSelect",
                                                           false);
        screen->record("LayerNavigation", "View_SelChNavigation");
        for (const char* v : {"View_SelChEmpty", "View_SelChView", "View_SelChMember", "View_SelChSendFrom",
                              "View_SelChEQ"}) {
            screen->record("LayerMain", v);
        }
        screen->record("LayerIncoming", "View_KeyboardInputGain");
        screen->record("LayerConfirmation", "View_ConfirmInput", false);
        show();
        if (HasFatalFailure()) {
            return;
        }
        write(kSipConfirmPatch, HVariant(std::int32_t(0)));
    }
    // Changes the selected channel the way the console does, through the parameter in memory. An
    // open page is not called directly: it has to notice the change itself, which is why settle()
    // runs before control returns to the test.
    void select(const ZorvanChInfo& channel)
    {
        write(QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0"), HVariant(channel.encode()));
        settle();
    }
    // Selects the channel before opening, so the page finds the right channel when it starts. A
    // failed open is recorded without ending the test, and the returned pointer can then be null,
    // so callers assert on it before they use the page.
    View_SelChInput* openPage(const ZorvanChInfo& channel, const QVariantMap& args = QVariantMap())
    {
        select(channel);
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SelChInput"), args, false)));
        settle();
        return screen->view<View_SelChInput>("View_SelChInput");
    }
    // Drags a horizontal slider's knob from its left part to its right end.
    void dragRight(QWidget* slider)
    {
        // Ends this helper only. The calling test goes on after a null slider, with the failure
        // already recorded.
        ASSERT_NE(slider, nullptr);
        const int y = slider->height() / 2;
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(20, y));
        // Moves in steps of 20 pixels and stops 4 pixels before the right edge. For a slider 200
        // pixels wide the moves go to 30, 50 and so on up to 190, and the release lands on 196.
        for (int x = 30; x <= slider->width() - 4; x += 20) {
            // In a Qt move event the button that caused the event is none, while the held left
            // button belongs in the buttons state. Without that second value the slider would see
            // a plain hover and not a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), slider->mapToGlobal(QPoint(x, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            (void)QCoreApplication::sendEvent(slider, &move);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 4, y));
        deliver();
    }
    void pair(const ZorvanChInfo& a, const ZorvanChInfo& b)
    {
        // Declared before the link control that is given its address, so that it is destroyed
        // after it and the pointer stays valid for the control's whole life.
        MMSFUNC::FieldCollectionForQZ fields;
        ZORVAN::ZorvanMMSLinkControl link;
        ASSERT_EQ(link.init(&fields), 0u);
        // Both sides: this memory has no link that mirrors the relation.
        ASSERT_FALSE(hlib_failed(link.pair(a, b)));
        ASSERT_FALSE(hlib_failed(link.pair(b, a)));
        deliver();
        settle();
    }
    // Shared by the tests of both models; the model comes from the fixture it runs on. It contains
    // fatal assertions, so a missing page or control ends the loop and the remaining channels are
    // not tried.
    void checkPortControls(const std::vector<ZorvanChInfo>& channels);
    // Takes the index in the InputChannel memory, not the index within a channel kind: the first
    // kInput2 channel would be 32 here, not 0. The level is written before
    // ZorvanUserLevel::initialize() runs, and nothing here gives the right back, so a test calls
    // this after the steps that need it.
    void denyChannel(std::uint32_t memoryIndex)
    {
        MMSFUNC::installUserLevelImplsForQZ();
        ASSERT_EQ(memory->set(5, "UserAccount/QZ/UserLevel/InputChannel/Target", HVariant(std::uint32_t(0)),
                              {0, 0, 0, memoryIndex, 0}),
                  0u);
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    }
};

// Runs the same SetUp and helpers on another model by replacing only the two model hooks. Name and
// code have to denote the same model.
class InputPageQZ2 : public InputPage {
protected:
    const char* modelName() const override { return "QZ2"; }
    std::uint32_t modelCode() const override { return ZorvanProductInfo::kModelQZ2; }
};

// The controls of a mono input channel on its built-in port, then on its
// slot port, on the model of the fixture: pressed and dragged, asserted on
// the port's parameters in memory.
void InputPage::checkPortControls(const std::vector<ZorvanChInfo>& channels)
{
    for (const ZorvanChInfo& ch : channels) {
        SCOPED_TRACE(ch.getText(5));
        const QString chAddress = InputPage::address(ch);
        // The patch values used throughout are 0 for the built-in input, 1 for USB and 2 for the
        // slot. The channel is put on 0 before the page opens, so the first half of the checks
        // does not depend on what memory held.
        write(chAddress + QStringLiteral("/Patch:0/Select:0"), HVariant(std::int32_t(0)));
        View_SelChInput* page = openPage(ch);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->widgetByTag(View_SelChInput::kTagMono)->isHidden());
        EXPECT_TRUE(page->widgetByTag(View_SelChInput::kTagStereo)->isHidden());
        // The port is looked up rather than taken from the channel index, since the two can
        // differ: on the QZ2, channel index 16 is fed by port 0. A negative result would make a
        // meaningless address, hence the check that follows.
        const int port = ZORVAN::builtInInputPortOfChannel(ch.getKind(), ch.getIndex());
        ASSERT_GE(port, 0);
        const QString builtIn = QStringLiteral("/Processing/BuiltIn:0/InputPort:%1/HeadAmp:0").arg(port);
        auto* label = qobject_cast<UIWidgets::PALabel*>(page->columnWidget(View_SelChInput::kTagLabelGain, 0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("A.Gain"));
        // This pointer is kept for the slot checks further down. The same widget has to be bound
        // to another address when the patch changes, without the page being opened again.
        UIWidgets::PAWidget* slider = page->columnWidget(View_SelChInput::kTagSlider, 0);
        EXPECT_EQ(InputPage::bound(slider), builtIn + QStringLiteral("/Gain:0"));
        // Starting from 0 lets the check after the drag ask only for a value above 0. The exact
        // gain depends on the slider's width, so it is not asserted.
        write(builtIn + QStringLiteral("/Gain:0"), HVariant(std::int32_t(0)));
        dragRight(slider);
        EXPECT_GT(read(builtIn + QStringLiteral("/Gain:0")), 0);
        write(builtIn + QStringLiteral("/48V:0"), HVariant(std::int32_t(0)));
        InputPage::click(page->columnWidget(View_SelChInput::kTag48V, 0));
        deliver();
        EXPECT_EQ(read(builtIn + QStringLiteral("/48V:0")), 1);
        // Phase belongs to the channel, not to the port, so its address is built from the channel
        // and stays the same whichever source is patched.
        write(chAddress + QStringLiteral("/Input:0/Phase:0"), HVariant(std::int32_t(0)));
        InputPage::click(page->columnWidget(View_SelChInput::kTagPhase, 0));
        deliver();
        EXPECT_EQ(read(chAddress + QStringLiteral("/Input:0/Phase:0")), 1);
        // With a head amp on the port there are two gains on the page: the slider edits the port's
        // analogue gain and this box the channel's digital gain. Without a head amp the slider
        // takes over the digital gain.
        UIWidgets::PAWidget* dgain = page->columnWidget(View_SelChInput::kTagDGain, 0);
        EXPECT_TRUE(dgain->isVisible());
        EXPECT_EQ(InputPage::bound(dgain), chAddress + QStringLiteral("/Input:0/Gain:0"));

        // Patched to the slot, with a head amp there: the slot por
        const int slotPort = ZORVAN::slotInputPortOfChannel(ch.getKind(), ch.getIndex());
        // The slot port must report a head amp before its gain can be edited. With Enable at 0 the
        // slider would be bound to the channel's Input:0/Gain:0 and the slot checks below would
        // fail.
        write(QStringLiteral("/Status/Slot:0/InputPort:%1/HeadAmp:0/Enable:0").arg(slotPort),
                HVariant(std::int32_t(1)));
        write(chAddress + QStringLiteral("/Patch:0/Select:0"), HVariant(std::int32_t(2)));
        const QString slot = QStringLiteral("/Processing/Slot:0/InputPort:%1/HeadAmp:0").arg(slotPort);
        EXPECT_EQ(InputPage::bound(slider), slot + QStringLiteral("/Gain:0"));
        EXPECT_EQ(InputPage::bound(page->columnWidget(View_SelChInput::kTag48V, 0)), slot + QStringLiteral("/48V:0"));
        // Set to 0 again on the slot's own address: the earlier drag changed only the built-in
        // port, so a value above 0 afterwards must come from the drag that follows.
        write(slot + QStringLiteral("/Gain:0"), HVariant(std::int32_t(0)));
        dragRight(slider);
        EXPECT_GT(read(slot + QStringLiteral("/Gain:0")), 0);
        write(chAddress + QStringLiteral("/Patch:0/Select:0"), HVariant(std::int32_t(0)));
    }
}

TEST_F(InputPage, EachControlEditsThePortThatFeedsTheChannelOnTheQZ6)
{
    // Index 4 and index 16 are from the first block of 32 channels; kInput2 index 0 is the first
    // channel of the next block, shown as CH33.
    checkPortControls({ZorvanChInfo(ZorvanChInfo::kInput, 4), ZorvanChInfo(ZorvanChInfo::kInput, 16),
                              ZorvanChInfo(ZorvanChInfo::kInput2, 0)});
}

TEST_F(InputPageQZ2, EachControlEditsThePortThatFeedsTheChannelOnTheQZ2)
{
    checkPortControls({ZorvanChInfo(ZorvanChInfo::kInput, 4), ZorvanChInfo(ZorvanChInfo::kInput, 16),
                              ZorvanChInfo(ZorvanChInfo::kInput, 31)});
    // Channel index 16 is CH17, yet its built-in port is 0. This pins the case where using the
    // channel index as the port number would edit the wrong head amp.
    EXPECT_EQ(ZORVAN::builtInInputPortOfChannel(ZorvanChInfo::kInput, 16), 0);
}

TEST_F(InputPage, AUsbPatchedChannelEditsItsDigitalGain)
{
    const ZorvanChInfo ch(ZorvanChInfo::kInput, 6);
    write(QStringLiteral("/Mixing/InputChannel:6/Patch:0/Select:0"), HVariant(std::int32_t(1)));
    View_SelChInput* page = openPage(ch);
    ASSERT_NE(page, nullptr);
    // USB brings no head amp, and the checks below follow from that: the label reads D.Gain, +48V
    // disappears, and the separate digital-gain box and its caption go too, because the slider
    // itself now edits that gain.
    EXPECT_FALSE(page->hasHeadAmp());
    auto* label = qobject_cast<UIWidgets::PALabel*>(page->columnWidget(View_SelChInput::kTagLabelGain, 0));
    EXPECT_EQ(label->text(), QStringLiteral("D.Gain"));
    EXPECT_FALSE(page->columnWidget(View_SelChInput::kTag48V, 0)->isVisible());
    EXPECT_FALSE(page->columnWidget(View_SelChInput::kTagDGain, 0)->isVisible());
    EXPECT_FALSE(page->columnWidget(View_SelChInput::kTagDGainCaption, 0)->isVisible());
    UIWidgets::PAWidget* slider = page->columnWidget(View_SelChInput::kTagSlider, 0);
    EXPECT_EQ(bound(slider), QStringLiteral("/Mixing/InputChannel:6/Input:0/Gain:0"));
    // Starts well below zero so that a drag to the right has room to raise the value, whatever
    // gain the channel had before.
    write(QStringLiteral("/Mixing/InputChannel:6/Input:0/Gain:0"), HVariant(std::int32_t(-2000)));
    dragRight(slider);
    EXPECT_GT(read(QStringLiteral("/Mixing/InputChannel:6/Input:0/Gain:0")), -2000);
    // The patch buttons: USB on, the others off.
    EXPECT_TRUE(qobject_cast<UIWidgets::PAButton*>(page->widgetByTag(View_SelChInput::kTagUSBButton))->isOn());
    EXPECT_FALSE(qobject_cast<UIWidgets::PAButton*>(page->widgetByTag(View_SelChInput::kTagSlotButton))->isOn());
}

TEST_F(InputPage, ASlotWithoutHeadAmpOrWithoutHeadAmpControl)
{
    const ZorvanChInfo ch(ZorvanChInfo::kInput, 9);
    // With the patch on the slot but no head amp reported there, the page must behave as it does
    // for USB: the slider falls back to the channel's digital gain and +48V is hidden.
    write(QStringLiteral("/Status/Slot:0/InputPort:9/HeadAmp:0/Enable:0"), HVariant(std::int32_t(0)));
    write(QStringLiteral("/Mixing/InputChannel:9/Patch:0/Select:0"), HVariant(std::int32_t(2)));
    View_SelChInput* page = openPage(ch);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->hasHeadAmp());
    EXPECT_EQ(bound(page->columnWidget(View_SelChInput::kTagSlider, 0)),
              QStringLiteral("/Mixing/InputChannel:9/Input:0/Gain:0"));
    EXPECT_FALSE(page->columnWidget(View_SelChInput::kTag48V, 0)->isVisible());

    // A head amp the console may not control: slider and +48V disabled, the
    // knob hidden, the digital gain takes the first focus.
    write(QStringLiteral("/Setup/HAControl:0/On:0"), HVariant(std::int32_t(0)));
    // The page stays open while this flag changes, so it has to follow the slot's status by
    // itself. Having a head amp and being allowed to control it are two separate answers, and here
    // the first is true and the second false.
    write(QStringLiteral("/Status/Slot:0/InputPort:9/HeadAmp:0/Enable:0"), HVariant(std::int32_t(1)));
    EXPECT_TRUE(page->hasHeadAmp());
    EXPECT_FALSE(page->isHeadAmpControllable());
    // Cast to the concrete slider type to reach knobVisible, which tells a slider without a knob
    // from one that is merely disabled.
    auto* slider = qobject_cast<ZORVAN::Widget_Slider*>(page->columnWidget(View_SelChInput::kTagSlider, 0));
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(slider->knobVisible);
    EXPECT_FALSE(page->columnWidget(View_SelChInput::kTag48V, 0)->isEnabled());
    // The slider would normally be the first to take the focus. As it is disabled here, along with
    // +48V, the search has to pass over both and stop at the digital-gain box.
    ASSERT_EQ(page->focusFirstWidget(), 0u);
    EXPECT_EQ(QApplication::focusWidget(), page->columnWidget(View_SelChInput::kTagDGain, 0));
    // The virtual port mark follows the slot's flag.
    write(QStringLiteral("/Status/Slot:0/InputPort:9/Virtual:0"), HVariant(std::int32_t(1)));
    EXPECT_TRUE(page->columnWidget(View_SelChInput::kTagVirtual, 0)->isVisible());
    // Giving control back must undo both effects, the disabled state and the hidden knob, again
    // without opening the page anew.
    write(QStringLiteral("/Setup/HAControl:0/On:0"), HVariant(std::int32_t(1)));
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_TRUE(slider->knobVisible);
}

TEST_F(InputPage, PatchButtonsWriteAtOnceOrAskFirstAndARefusalChangesNothing)
{
    const ZorvanChInfo ch5(ZorvanChInfo::kInput, 4);
    const QString select = QStringLiteral("/Mixing/InputChannel:4/Patch:0/Select:0");
    write(select, HVariant(std::int32_t(0)));
    View_SelChInput* page = openPage(ch5);
    ASSERT_NE(page, nullptr);
    auto* slot = qobject_cast<UIWidgets::PAButton*>(page->widgetByTag(View_SelChInput::kTagSlotButton));
    auto* input = qobject_cast<UIWidgets::PAButton*>(page->widgetByTag(View_SelChInput::kTagInputButton));
    ASSERT_NE(slot, nullptr);
    click(slot);
    deliver();
    // SetUp left the confirmation preference at 0, so the press alone changes the patch from 0 to
    // 2 and no dialog may appear.
    EXPECT_EQ(read(select), 2);
    EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());

    // Asked first: the confirmation opens with the change, the button stays
    // off until OK.
    write(kSipConfirmPatch, HVariant(std::int32_t(1)));
    // The patch is 2 at this point, so the INPUT button asks for a change from 2 to 0. Until OK is
    // pressed both memory and the button's lamp must keep showing the old source.
    click(input);
    settle();
    EXPECT_EQ(read(select), 2);
    EXPECT_FALSE(input->isOn());
    ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmChangePatchSelect"));
    auto* confirm = screen->view<ZORVAN::View_ConfirmChangePatchSelect>("View_ConfirmChangePatchSelect");
    ASSERT_NE(confirm, nullptr);
    // The text names the current source first and the requested one second, each with the number
    // shown to the user: channel index 4 gives 5.
    EXPECT_EQ(confirm->message(), QStringLiteral("Change Input Source?\nSLOT 5 -> INPUT 5"));
    click(confirm->okButton(), QPoint(20, 20));
    // The dialog need not be gone as soon as the click returns. The wait ends once the layer is
    // empty, and 20 seconds is only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
    deliver();
    EXPECT_EQ(read(select), 0);
    EXPECT_TRUE(input->isOn());
    // The button already on opens nothing.
    click(input);
    settle();
    EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    click(slot);
    settle();
    // Fetched again for the second opening, instead of relying on the pointer from the first one.
    confirm = screen->view<ZORVAN::View_ConfirmChangePatchSelect>("View_ConfirmChangePatchSelect");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->message(), QStringLiteral("Change Input Source?\nINPUT 5 -> SLOT 5"));
    click(confirm->cancelButton(), QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
    // Cancel leaves the patch at 0, where the earlier OK had put it; the slot's value 2 must not
    // have been written.
    EXPECT_EQ(read(select), 0);

    // Without the right to patch the channel: refused, nothing written,
    // nothing asked, whatever the preference.
    denyChannel(4);
    // Both preference values are tried because the right has to be checked before the preference
    // is looked at. Otherwise the value 1 would open a dialog for a change that cannot be made.
    for (std::int32_t confirmation : {0, 1}) {
        SCOPED_TRACE(confirmation);
        write(kSipConfirmPatch, HVariant(confirmation));
        // The warning count runs on through both passes, so each pass compares with its own
        // starting value and expects exactly one more.
        const int before = warnings->count("WMID_PERMISSION_DENIED");
        click(slot);
        settle();
        // Lets delayed work finish before the checks, so that a late write or a late dialog would
        // still be noticed.
        deliver();
        EXPECT_EQ(read(select), 0);
        EXPECT_FALSE(slot->isOn());
        EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
        EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), before + 1);
    }
}

TEST_F(InputPage, PatchButtonTextsByChannelKindAndPair)
{
    struct Row {
        ZorvanChInfo channel;
        std::uint32_t tag;
        const char* text;
        const char* shortText;
    };
    // Numbers are worked out per source. For kInput2 index 1 the INPUT button says 2, counting
    // within that kind, while the slot says 34, from 32 + 1 + 1. Stereo inputs go in twos: indexes
    // 0 and 1 belong to STIN 1, 2 and 3 to STIN 2. The Playback button has a short text of one
    // space, not an empty one.
    const Row rows[] = {
        {ZorvanChInfo(ZorvanChInfo::kInput, 4), View_SelChInput::kTagInputButton, "INPUT 5", "5"},
        {ZorvanChInfo(ZorvanChInfo::kInput, 4), View_SelChInput::kTagUSBButton, "USB 5", "5"},
        {ZorvanChInfo(ZorvanChInfo::kInput2, 1), View_SelChInput::kTagInputButton, "INPUT 2", "2"},
        {ZorvanChInfo(ZorvanChInfo::kInput2, 1), View_SelChInput::kTagSlotButton, "SLOT 34", "34"},
        {ZorvanChInfo(ZorvanChInfo::kStIn, 0), View_SelChInput::kTagStereoInputButton, "STIN 1", "1"},
        {ZorvanChInfo(ZorvanChInfo::kStIn, 1), View_SelChInput::kTagStereoUSBButton, "Playback", " "},
        {ZorvanChInfo(ZorvanChInfo::kStIn, 2), View_SelChInput::kTagInputButton, "STIN 2", "2"},
        {ZorvanChInfo(ZorvanChInfo::kStIn, 3), View_SelChInput::kTagUSBButton, "USB 33&34", "33&34"},
        {ZorvanChInfo(ZorvanChInfo::kStIn, 3), View_SelChInput::kTagSlotButton, "SLOT 63&64", "63&64"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        View_SelChInput* page = openPage(r.channel);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->patchText(r.tag, false), QLatin1String(r.text));
        EXPECT_EQ(page->patchText(r.tag, true), QLatin1String(r.shortText));
    }
    // After pairing, the page is opened on the right-hand channel, index 5. The text must still
    // start with the left one, so 5&6 shows that the pair is put in order and not read from the
    // selected channel.
    pair(ZorvanChInfo(ZorvanChInfo::kInput, 4), ZorvanChInfo(ZorvanChInfo::kInput, 5));
    View_SelChInput* page = openPage(ZorvanChInfo(ZorvanChInfo::kInput, 5));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->patchText(View_SelChInput::kTagInputButton, false), QStringLiteral("INPUT 5&6"));
    EXPECT_EQ(page->patchText(View_SelChInput::kTagSlotButton, false), QStringLiteral("SLOT 5&6"));
    // The rack numbers no stereo input.
    ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZRack), 0u);
    // The model is held in a single shared product object, so it is set back to QZ6 after this
    // check. The rack's text keeps the space after STIN although no number follows.
    page = openPage(ZorvanChInfo(ZorvanChInfo::kStIn, 2));
    EXPECT_EQ(page->patchText(View_SelChInput::kTagInputButton, false), QStringLiteral("STIN "));
    ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6), 0u);
}

TEST_F(InputPage, WhatIsShownForEachKindOfChannel)
{
    struct Row {
        ZorvanChInfo channel;
        bool chInput;
        bool chStereo;
        bool stLink;
        bool stereo;
    };
    // Stereo inputs are always shown in two columns and get no stereo link button, since there is
    // nothing to choose. Index 0 has its own button group, while index 3 uses the same INPUT, USB
    // and SLOT group as the mono channels.
    const Row rows[] = {
        {ZorvanChInfo(ZorvanChInfo::kInput, 0), true, false, true, false},
        {ZorvanChInfo(ZorvanChInfo::kInput2, 7), true, false, true, false},
        {ZorvanChInfo(ZorvanChInfo::kStIn, 0), false, true, false, true},
        {ZorvanChInfo(ZorvanChInfo::kStIn, 3), true, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.channel.getText(5));
        View_SelChInput* page = openPage(r.channel);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->widgetByTag(View_SelChInput::kTagChInput)->isVisible(), r.chInput);
        EXPECT_EQ(page->widgetByTag(View_SelChInput::kTagChStereo)->isVisible(), r.chStereo);
        EXPECT_EQ(page->widgetByTag(View_SelChInput::kTagStLink)->isVisible(), r.stLink);
        EXPECT_EQ(page->widgetByTag(View_SelChInput::kTagStereo)->isVisible(), r.stereo);
        // Exactly one of the mono and stereo areas may be visible, and Gain Unlink goes with the
        // stereo one, as it has a meaning only where two gains are linked.
        EXPECT_EQ(page->widgetByTag(View_SelChInput::kTagMono)->isVisible(), !r.stereo);
        EXPECT_EQ(page->widgetByTag(View_SelChInput::kTagGainUnlink)->isVisible(), r.stereo);
        EXPECT_TRUE(page->isChannelView());
    }
    // A stereo input on INPUT: line level, digital gain only.
    View_SelChInput* page = openPage(ZorvanChInfo(ZorvanChInfo::kStIn, 2));
    EXPECT_FALSE(page->hasHeadAmp());
    // The selected side and its partner are both resolved by the page: index 2 is the left of the
    // pair and index 3 the right.
    EXPECT_EQ(page->channelEntry(View_SelChInput::kLeft).getIndex(), 2);
    EXPECT_EQ(page->channelEntry(View_SelChInput::kRight).getIndex(), 3);
    // Another kind hides everything and gives way to its own page.
    select(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    settle();
    EXPECT_FALSE(page->widgetByTag(View_SelChInput::kTagCommon)->isVisible());
    EXPECT_FALSE(page->widgetByTag(View_SelChInput::kTagMono)->isVisible());
    EXPECT_FALSE(page->widgetByTag(View_SelChInput::kTagGainUnlink)->isVisible());
    // The page object still exists and was examined just above, but its layer must by now show a
    // different view.
    EXPECT_NE(layerView("LayerMain"), QStringLiteral("View_SelChInput"));
    // A patch value the page does not know counts as the built-in input.
    write(QStringLiteral("/Mixing/InputChannel:3/Patch:0/Select:0"), HVariant(std::int32_t(0)));
    page = openPage(ZorvanChInfo(ZorvanChInfo::kInput, 3));
    (void)gui->writeParameter("/Mixing/InputChannel:3/Patch:0/Select:0", HVariant(std::int32_t(3)));
    deliver();
    // The write of the value 3 may be turned down or accepted, so its result is ignored. What is
    // checked is that the page reports a patch from 0 to 2.
    EXPECT_GE(page->patch(), 0);
    EXPECT_LE(page->patch(), 2);
}

TEST_F(InputPage, EachColumnNamesItsChannelAsTheConsoleDoesAndTheNameFits)
{
    struct Row {
        ZorvanChInfo channel;
        // Means that two columns are expected. Only kInput rows are actually linked by pair(); a
        // stereo input has its left and right columns without it.
        bool paired;
        const char* left;  // mono, or the L column
        const char* right;
    };
    // Numbers below ten are padded to two places, giving "CH 3" beside "CH33". The stereo input
    // names its sides with L and R instead of giving two numbers.
    const Row rows[] = {
        {ZorvanChInfo(ZorvanChInfo::kInput, 2), false, "CH 3", nullptr},
        {ZorvanChInfo(ZorvanChInfo::kInput, 6), true, "CH 7", "CH 8"},
        {ZorvanChInfo(ZorvanChInfo::kInput2, 0), false, "CH33", nullptr},
        {ZorvanChInfo(ZorvanChInfo::kStIn, 0), true, "STIN1L", "STIN1R"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.channel.getText(5));
        if (r.paired && r.channel.getKind() == ZorvanChInfo::kInput) {
            pair(r.channel, ZorvanChInfo(ZorvanChInfo::kInput, r.channel.getIndex() + 1));
        }
        // USB: the page shows the tuner and the name without a head amp.
        write(QString::fromStdString(r.channel.getText(0)) + QStringLiteral("/Patch:0/Select:0"),
              HVariant(std::int32_t(1)));
        View_SelChInput* page = openPage(r.channel);
        ASSERT_NE(page, nullptr);
        // A mono page is asked for column 0 and a stereo page for its left and right columns, so
        // one loop can check both layouts.
        const std::vector<std::pair<std::uint32_t, const char*>> columns =
            r.paired ? std::vector<std::pair<std::uint32_t, const char*>>{{View_SelChInput::kLeft, r.left},
                                                                          {View_SelChInput::kRight, r.right}}
                     : std::vector<std::pair<std::uint32_t, const char*>>{{0, r.left}};
        for (const auto& column : columns) {
            auto* name = qobject_cast<UIWidgets::PALabel*>(page->columnWidget(View_SelChInput::kTagChNumber, column.first));
            ASSERT_NE(name, nullptr);
            EXPECT_TRUE(name->isVisible());
            EXPECT_EQ(name->text(), QLatin1String(column.second));
            // Measured with the very font the label uses, found by its id, so the comparison with
            // the label's width in pixels shows whether the name would be cut off.
            const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(name->fontId()));
            EXPECT_LE(metrics.horizontalAdvance(name->text()), name->width()) << name->text().toStdString();
        }
    }
}

TEST_F(InputPage, StereoLinkOffersTheNeighboursOfTheBlockAndPairs)
{
    struct Row {
        ZorvanChInfo channel;
        QStringList items;
    };
    // A channel is offered its neighbour on either side, but never one across the block's edge.
    // Index 1 gets both CH1 & 2 and CH2 & 3. Index 31 is last in its block and gets only CH31 &
    // 32, and kInput2 index 0 gets only CH33 & 34, so CH32 and CH33 cannot be joined.
    const Row rows[] = {
        {ZorvanChInfo(ZorvanChInfo::kInput, 0), {QStringLiteral("OFF"), QStringLiteral("CH1 & 2")}},
        {ZorvanChInfo(ZorvanChInfo::kInput, 31), {QStringLiteral("OFF"), QStringLiteral("CH31 & 32")}},
        {ZorvanChInfo(ZorvanChInfo::kInput2, 0), {QStringLiteral("OFF"), QStringLiteral("CH33 & 34")}},
        {ZorvanChInfo(ZorvanChInfo::kInput, 1),
         {QStringLiteral("OFF"), QStringLiteral("CH1 & 2"), QStringLiteral("CH2 & 3")}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.channel.getText(5));
        View_SelChInput* page = openPage(r.channel);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->stereoLinkItems(), r.items);
    }
    View_SelChInput* page = openPage(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    auto* link = qobject_cast<UIWidgets::PAButton*>(page->widgetByTag(View_SelChInput::kTagStLink));
    EXPECT_EQ(link->text(), QStringLiteral("OFF"));
    click(link);
    ASSERT_NE(page->stereoLinkPopup(), nullptr);
    EXPECT_TRUE(page->stereoLinkPopup()->isVisible());
    // The argument is the position in stereoLinkItems(). For the first channel the list is OFF and
    // CH1 & 2, so 1 makes the pair and 0 dissolves it.
    page->selectedStLink(1);
    deliver();
    settle();
    EXPECT_TRUE(page->widgetByTag(View_SelChInput::kTagStereo)->isVisible());
    EXPECT_TRUE(page->widgetByTag(View_SelChInput::kTagGainUnlink)->isVisible());
    EXPECT_EQ(page->channelEntry(View_SelChInput::kLeft).getIndex(), 0);
    EXPECT_EQ(page->channelEntry(View_SelChInput::kRight).getIndex(), 1);
    EXPECT_EQ(link->text(), QStringLiteral("CH1 & 2"));
    // The list has two entries, so position 5 must be ignored. The valid choice that follows shows
    // that the page still works after it.
    page->selectedStLink(5);  // beyond the list: nothing
    page->selectedStLink(0);
    deliver();
    settle();
    EXPECT_TRUE(page->widgetByTag(View_SelChInput::kTagMono)->isVisible());
}

TEST_F(InputPage, GainUnlinkHoldsTheFlagOnlyWhileHeld)
{
    const ZorvanChInfo ch37(ZorvanChInfo::kInput2, 4);
    const ZorvanChInfo ch38(ZorvanChInfo::kInput2, 5);
    pair(ch37, ch38);
    // The flag is numbered by memory index, one below the channel's displayed number. The variable
    // ch38 is kInput2 index 5, so its index is 32 + 5 = 37, and ch37 uses 36.
    const QString flag37 = QStringLiteral("/Volatile/InputChannel:37/GainUnlink:0");
    const QString flag36 = QStringLiteral("/Volatile/InputChannel:36/GainUnlink:0");
    View_SelChInput* page = openPage(ch38);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(View_SelChInput::gainUnlinkAddress(ch38), flag37);
    auto* unlink = qobject_cast<UIWidgets::PAButton*>(page->widgetByTag(View_SelChInput::kTagGainUnlink));
    ASSERT_NE(unlink, nullptr);
    ASSERT_TRUE(unlink->isVisible());
    // Press and release are sent separately because the flag follows the held state, not a
    // completed click. It is read straight after each event, so the page has to write it while
    // handling that event.
    QTest::mousePress(unlink, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(read(flag37), 1);
    EXPECT_TRUE(page->isGainUnlinkHeld());
    QTest::mouseRelease(unlink, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(read(flag37), 0);
    EXPECT_FALSE(page->isGainUnlinkHeld());

    // Closing the page while it is held lets it go.
    QTest::mousePress(unlink, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(read(flag37), 1);
    // No release event arrives in this case, so closing the page must clear the flag itself. Left
    // at 1 in memory, it would keep the gains unlinked with no button held.
    ASSERT_EQ(gui->closeView(QStringLiteral("LayerMain"), QString(), false), 0u);
    EXPECT_EQ(read(flag37), 0);
    EXPECT_FALSE(page->isGainUnlinkHeld());

    // A keyboard opened over the page lets it go too.
    page = openPage(ch38);
    // The button found at the first opening is used again after the page was closed and reopened,
    // so the view must keep its widgets across a close.
    QTest::mousePress(unlink, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(read(flag37), 1);
    // Built by hand and given straight to the page: it says that a view was opened on the incoming
    // layer, without a keyboard having to open.
    QVariantMap opened{{QStringLiteral("_NotificationType"), QStringLiteral("_PageChanged")},
                       {QStringLiteral("_LayerName"), QStringLiteral("LayerIncoming")},
                       {QStringLiteral("_OpenClose"), QStringLiteral("_Opened")}};
    (void)page->onNotify(opened);
    EXPECT_EQ(read(flag37), 0);
    // The button's own pressed state has to be dropped together with the flag, since the mouse
    // release has not come.
    EXPECT_FALSE(unlink->isPressed());

    // Held while another paired channel is selected: the flag moves there.
    QTest::mousePress(unlink, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The button remains held while the selection moves from index 37 to 36. The old flag must be
    // cleared as well as the new one set, or the first channel would stay unlinked.
    select(ch37);
    EXPECT_EQ(read(flag37), 0);
    EXPECT_EQ(read(flag36), 1);
    EXPECT_EQ(page->unlinkChannel().encode(), ch37.encode());
    // ... and goes when an unpaired channel is selected.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    // There is no linked partner to separate here, so the flag is not carried on to the new
    // channel and the hold ends altogether.
    EXPECT_EQ(read(flag36), 0);
    EXPECT_FALSE(page->isGainUnlinkHeld());
    EXPECT_FALSE(unlink->isPressed());
    EXPECT_EQ(View_SelChInput::gainUnlinkAddress(ZorvanChInfo(ZorvanChInfo::kStIn, 3)),
              QStringLiteral("/Volatile/StInChannel:3/GainUnlink:0"));
    // A mix channel has no such flag and gives an empty address, which the page has to treat as
    // nothing to write.
    EXPECT_EQ(View_SelChInput::gainUnlinkAddress(ZorvanChInfo(ZorvanChInfo::kMix, 3)), QString());
}

TEST_F(InputPage, TunerSegmentsByLevelBand)
{
    struct Row {
        int level;
        const char* image;
        int x;
    };
    // The colours run outwards from green in the middle: orange on both sides of it and red at the
    // top. At -61 nothing is drawn and at -60 the first segment appears. The x value is the
    // segment's left offset, so the long orange image is used twice, at 24 and at 86.
    const Row rows[] = {
        {-70, "", 0},
        {-61, "", 0},
        {-60, ":/Input/ipt_meter_orange_short", 0},
        {-45, ":/Input/ipt_meter_orange_short", 0},
        {-30, ":/Input/ipt_meter_orange_long", 24},
        {-25, ":/Input/ipt_meter_orange_long", 24},
        {-21, ":/Input/ipt_meter_green", 48},
        {-15, ":/Input/ipt_meter_orange_long", 86},
        {-12, ":/Input/ipt_meter_orange_long", 86},
        {-9, ":/Input/ipt_meter_red_short", 110},
        {-3, ":/Input/ipt_meter_red_short", 110},
        {0, ":/Input/ipt_meter_red_short", 110},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        // Starts at -1, which no row expects. The rows with an offset of 0 therefore prove that
        // segmentFor() sets it even when it returns no image.
        int x = -1;
        EXPECT_EQ(View_SelChInput::InputTuner::segmentFor(r.level, &x), QLatin1String(r.image));
        EXPECT_EQ(x, r.x);
    }
    // A running tuner reads the channel's level from the pool.
    const ZorvanChInfo ch(ZorvanChInfo::kInput, 2);
    write(QStringLiteral("/Mixing/InputChannel:2/Patch:0/Select:0"), HVariant(std::int32_t(0)));
    View_SelChInput* page = openPage(ch);
    View_SelChInput::InputTuner* tuner = page->tuner(View_SelChInput::kMono);
    ASSERT_NE(tuner, nullptr);
    EXPECT_EQ(tuner->interval(), 100);
    EXPECT_EQ(tuner->size(), QSize(134, 138));
    // On the built-in input the tuner listens at metering point 1, and on USB at point 3, as
    // checked below. The element is the channel's index.
    EXPECT_EQ(tuner->accessor().bank, static_cast<std::uint32_t>(ZORVAN::ZorvanMeterPool::getMeterId(0, 1)));
    EXPECT_EQ(tuner->accessor().element, 2u);
    // Rising levels: the pool lets a falling one down slowly.
    for (int level : {-70, -45, -25, -12, -3}) {
        (void)ZORVAN::ZorvanMeterPool::getInstance().setLevelValue(tuner->accessor().bank, 2,
                                                                   static_cast<std::uint8_t>(level + 126), false);
        // repaint() paints before it returns, whereas update() would only schedule it, so the
        // painted level can be compared on the next line.
        tuner->repaint();
        EXPECT_EQ(tuner->paintedLevel(), level);
    }
    // USB: the tuner reads the channel's own metering point.
    write(QStringLiteral("/Mixing/InputChannel:2/Patch:0/Select:0"), HVariant(std::int32_t(1)));
    EXPECT_EQ(tuner->accessor().bank, static_cast<std::uint32_t>(ZORVAN::ZorvanMeterPool::getMeterId(0, 3)));
    ASSERT_EQ(gui->closeView(QStringLiteral("LayerMain"), QString(), false), 0u);
    // Closing the page removes its tuners, so the tuner pointer taken earlier must not be used
    // from here on. The page itself still answers.
    EXPECT_EQ(page->tuner(View_SelChInput::kMono), nullptr);
}

TEST_F(InputPageQZ2, SelectAllOpensTheConfirmationForTheChannelsBlock)
{
    // Index 19 is CH20. On the QZ2 its block is the second one, channels 17 to 32, which sets both
    // the icon and the arguments expected below.
    View_SelChInput* page = openPage(ZorvanChInfo(ZorvanChInfo::kInput, 19));
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->contextMenu()->count(), 5);
    for (int i : {0, 2, 4}) {
        ASSERT_NE(page->contextMenu()->item(i), nullptr);
        EXPECT_TRUE(page->contextMenu()->item(i)->enabled);
    }
    EXPECT_EQ(page->contextMenu()->item(4)->icon, QStringLiteral(":/Common/ContextMenu/icon_allslot_17-32"));
    // Emits the item's own signal, so the connection between menu item and page is tested along
    // with the handler.
    Q_EMIT page->contextMenu()->item(4)->invoke();
    settle();
    ASSERT_EQ(ZgTest::viewLogs()[QStringLiteral("View_ConfirmInput")].opened.size(), 1u);
    const QVariantMap args = ZgTest::viewLogs()[QStringLiteral("View_ConfirmInput")].opened.back();
    // The start channel is zero-based: 16 stands for CH17, and the 16 channels counted from there
    // end at CH32. The selection 2 is the patch value of the slot.
    EXPECT_EQ(args.value(QStringLiteral("_StartCh")).toInt(), 16);
    EXPECT_EQ(args.value(QStringLiteral("_ChNumber")).toInt(), 16);
    EXPECT_EQ(args.value(QStringLiteral("_Select")).toInt(), 2);
    // A stereo input has no block: disabled, and nothing opens.
    page = openPage(ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    EXPECT_FALSE(page->contextMenu()->item(0)->enabled);
    EXPECT_EQ(page->contextMenu()->item(0)->icon, QStringLiteral(":/Common/ContextMenu/icon_allinput"));
    // Calls the handler directly, past the disabled menu item, to show that the handler itself
    // refuses a channel without a block. The number of openings therefore stays at 1.
    page->menuSelectSlot();
    settle();
    EXPECT_EQ(ZgTest::viewLogs()[QStringLiteral("View_ConfirmInput")].opened.size(), 1u);
    // The groups of every model.
    EXPECT_EQ(View_SelChInput::inputPortGroup(ZorvanChInfo(ZorvanChInfo::kInput, 23), ZorvanProductInfo::kModelQZ4), 2);
    EXPECT_EQ(View_SelChInput::inputPortGroup(ZorvanChInfo(ZorvanChInfo::kInput, 24), ZorvanProductInfo::kModelQZ4), 3);
    EXPECT_EQ(View_SelChInput::inputPortGroup(ZorvanChInfo(ZorvanChInfo::kInput2, 0), ZorvanProductInfo::kModelQZ4), 4);
    EXPECT_EQ(View_SelChInput::inputPortGroup(ZorvanChInfo(ZorvanChInfo::kInput2, 0), ZorvanProductInfo::kModelQZ6), 1);
    EXPECT_EQ(View_SelChInput::inputPortGroup(ZorvanChInfo(ZorvanChInfo::kMix, 0), ZorvanProductInfo::kModelQZ6), 9);
}

TEST_F(InputPage, TheDigitalGainBoxOpensTheKeyboardForItsSide)
{
    const ZorvanChInfo l(ZorvanChInfo::kInput, 10);
    const ZorvanChInfo r(ZorvanChInfo::kInput, 11);
    pair(l, r);
    write(QStringLiteral("/Mixing/InputChannel:10/Patch:0/Select:0"), HVariant(std::int32_t(0)));
    write(QStringLiteral("/Mixing/InputChannel:11/Patch:0/Select:0"), HVariant(std::int32_t(0)));
    // The _SelChLR argument asks for the right column although the selected channel is the left
    // one.
    View_SelChInput* page = openPage(l, {{QStringLiteral("_SelChLR"), 1}});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->sideRequest(), 1);
    ASSERT_EQ(page->focusFirstWidget(), 0u);
    EXPECT_EQ(QApplication::focusWidget(), page->columnWidget(View_SelChInput::kTagSlider, View_SelChInput::kRight));
    // The request is good for one use. The first focusFirstWidget() goes to the right slider and
    // resets it to -1, so the next call falls back to the left.
    EXPECT_EQ(page->sideRequest(), -1);
    ASSERT_EQ(page->focusFirstWidget(), 0u);
    EXPECT_EQ(QApplication::focusWidget(), page->columnWidget(View_SelChInput::kTagSlider, View_SelChInput::kLeft));

    UIWidgets::PAWidget* box = page->columnWidget(View_SelChInput::kTagDGain, View_SelChInput::kRight);
    ASSERT_NE(box, nullptr);
    click(box);  // takes the focus
    click(box);  // released on the focus: the keyboard
    settle();
    ASSERT_EQ(ZgTest::viewLogs()[QStringLiteral("View_KeyboardInputGain")].opened.size(), 1u);
    // The keyboard must be given the channel of the column that was pressed, index 11, and not the
    // selected channel, index 10.
    EXPECT_EQ(ZgTest::viewLogs()[QStringLiteral("View_KeyboardInputGain")].opened.back().value(
                  QStringLiteral("_ChInfo")).toUInt(),
              r.encode());
    // Without the right to the channel's gain: refused.
    ASSERT_EQ(gui->closeView(QStringLiteral("LayerIncoming"), QString(), false), 0u);
    denyChannel(10);
    // The box is given the focus first so that a single click would be enough to open the
    // keyboard. The count staying at 1 is then due to the refusal and not to a click that merely
    // took the focus.
    box->setFocus();
    click(box);
    settle();
    EXPECT_EQ(ZgTest::viewLogs()[QStringLiteral("View_KeyboardInputGain")].opened.size(), 1u);
    EXPECT_GE(warnings->count("WMID_PERMISSION_DENIED"), 1);
}

// In the editor a second finger on one side's gain slider moves that side
// alone while the first holds "Gain Unlink".
TEST_F(InputPage, ASecondFingerMovesOneSidesGainWhileGainUnlinkIsHeld)
{
    // The product set up as the editor from a scratch working folder, put
    // back however the test ends.
    struct EditorProduct {
        // As a member, the folder is removed only after the destructor's body has run. By then the
        // working directory has been set back, so the folder is no longer in use when it is
        // deleted.
        QTemporaryDir dir;
        // Read when the object is created, before the test changes the working directory, so it
        // holds the folder to return to.
        QString previous = QDir::currentPath();
        void settings(const char* text)
        {
            // Replaces the whole file each time. The file object closes at the end of this
            // function, so the text is on disk before a following load() reads it.
            QFile f(dir.filePath(QStringLiteral("SystemSetting.ini")));
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                f.write(text);
            }
        }
        // Runs even when an assertion ends the test early. The order matters: the empty
        // application type is written and loaded while the scratch folder is still current, and
        // only then is the old folder restored. The product object is shared, so without this
        // later tests would still run as the editor.
        ~EditorProduct()
        {
            settings("[ProductInfo]\nApplicationType=\n");
            (void)ZorvanProductInfo::getInstance().load();
            (void)QDir::setCurrent(previous);
            (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6);
        }
    } product;
    ASSERT_TRUE(product.dir.isValid());
    // load() takes no path, so the test makes the scratch folder current before writing the
    // settings and loading them.
    ASSERT_TRUE(QDir::setCurrent(product.dir.path()));
    product.settings("[ProductInfo]\nApplicationType=EDITOR\n");
    ASSERT_EQ(ZorvanProductInfo::getInstance().load(), 0u);
    ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6), 0u);

    pair(ZorvanChInfo(ZorvanChInfo::kInput, 10), ZorvanChInfo(ZorvanChInfo::kInput, 11));
    const QString left = QStringLiteral("/Processing/BuiltIn:0/InputPort:10/HeadAmp:0/Gain:0");
    const QString right = QStringLiteral("/Processing/BuiltIn:0/InputPort:11/HeadAmp:0/Gain:0");
    // Both sides start at 0, so the later checks can show that the right gain rose and that the
    // left one did not follow.
    write(left, HVariant(std::int32_t(0)));
    write(right, HVariant(std::int32_t(0)));
    View_SelChInput* page = openPage(ZorvanChInfo(ZorvanChInfo::kInput, 10));
    ASSERT_NE(page, nullptr);
    UIWidgets::PAWidget* slider = page->columnWidget(View_SelChInput::kTagSlider, View_SelChInput::kRight);
    ASSERT_EQ(bound(slider), right);
    QTouchDevice* device = QTest::createTouchDevice();
    const int y = slider->height() / 2;
    // Sends one touch event with two points. The finger under test has id 1 and takes its state
    // from the event type; the point with id 0 stays still, far outside the slider, as the finger
    // holding the button would.
    const auto touch = [&](QEvent::Type type, int x) {
        QTouchEvent::TouchPoint finger(1);
        finger.setPos(QPointF(x, y));
        finger.setState(type == QEvent::TouchBegin ? Qt::TouchPointPressed
                        : type == QEvent::TouchEnd ? Qt::TouchPointReleased
                                                   : Qt::TouchPointMoved);
        QTouchEvent::TouchPoint holder(0);
        holder.setPos(QPointF(-300, -300));
        holder.setState(Qt::TouchPointStationary);
        QTouchEvent e(type, device, Qt::NoModifier, finger.state(), {holder, finger});
        (void)QCoreApplication::sendEvent(slider, &e);
        deliver();
    };
    auto drag = [&] {
        touch(QEvent::TouchBegin, 20);
        // Updates come every 30 pixels, and the touch ends 4 pixels before the right edge, like
        // the mouse drag of the fixture.
        for (int x = 40; x <= slider->width() - 4; x += 30) {
            touch(QEvent::TouchUpdate, x);
        }
        touch(QEvent::TouchEnd, slider->width() - 4);
    };
    // The same gesture is made first without the button, as a control: the gain has to stay at 0,
    // so the later rise can be put down to Gain Unlink being held.
    drag();  // without Gain Unlink held the touch is the slider's own
    EXPECT_EQ(read(right), 0);
    auto* unlink = qobject_cast<UIWidgets::PAButton*>(page->widgetByTag(View_SelChInput::kTagGainUnlink));
    ASSERT_NE(unlink, nullptr);
    // Held with the mouse through the whole second drag and released only after both gains are
    // read, since letting go earlier would end the unlinked state.
    QTest::mousePress(unlink, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    drag();
    EXPECT_GT(read(right), 0);
    EXPECT_EQ(read(left), 0);
    QTest::mouseRelease(unlink, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

}  // namespace

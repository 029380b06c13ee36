// The selected channel's EQ page on the QZ6 memory with the editor's layers:
// what each channel kind shows, the remembered band, the band-type and
// one-knob pull-downs with the one-knob confirmation, the knob assignment
// from the panel knob and Shift, "Gain Flat", copy, paste and compare, the
// output meters, and what a closing leaves.
#include "selch_pages_test_support.h"

#include "Main/View_SelChEQ.h"
#include "SelChModule/ZorvanEQPageOps.h"
#include "Widget_Meter.h"
#include "Widget_PopupMenu.h"

#include "ZorvanCopyBuffer.h"
#include "gui_PAButton.h"

#include <QPropertyAnimation>

namespace {

using namespace ZORVAN;
using SelChPagesTest::mouseAt;
using SelChPagesTest::panelButton;

constexpr const char* kEqKnobAssign = "/ConsoleStatus/GUI:0/View_SelChEQ:0/KnobAssign:0";
constexpr const char* kEqShiftLamp = "/ConsoleStatus/PanelLEDState:0/Shift:0";

class EqPage : public SelChPagesTest::PagesFixture {
protected:
    void SetUp() override
    {
        SelChPagesTest::PagesFixture::SetUp();
        screen->add<View_SelChEQ>("LayerMain", "View_SelChEQ");
        recordPagesBut({"View_SelChEQ"});
        show();
    }
    // The page opened on a channel, its handles placed and focused. The two
    // middle bands are set apart first (both start at 1 kHz).
    View_SelChEQ* openOn(const ZorvanChInfo& channel)
    {
        writeAt(channel, "/PEQ:0/Bank:0/Band:0/Frequency:0", 4000);
        writeAt(channel, "/PEQ:0/Bank:0/Band:1/Frequency:0", 25000);
        select(channel);
        EXPECT_FALSE(hlib_failed(open("View_SelChEQ")));
        settle();
        page = screen->view<View_SelChEQ>("View_SelChEQ");
        return page;
    }
    UIWidgets::PAButton* handle(const char* name) { return page->body().handleNamed(QLatin1String(name)); }
    UIWidgets::PAButton* button(const char* name)
    {
        return page->findChild<UIWidgets::PAButton*>(QLatin1String(name));
    }
    bool shown(const char* name)
    {
        if (UIWidgets::PAButton* h = handle(name)) {
            return h->isVisibleTo(page);
        }
        return shownIn(page, name);
    }
    // A tap on a handle: press and release on its centre.
    void tap(const char* name)
    {
        const QPoint c = handle(name)->geometry().center();
        mouseAt(page->body().graph(), QEvent::MouseButtonPress, c);
        mouseAt(page->body().graph(), QEvent::MouseButtonRelease, c);
        deliver();
    }

    View_SelChEQ* page = nullptr;
};

// ---------------------------------------------------------------------------
// What each kind shows

struct KindCase {
    const char* name;
    std::int32_t kind;
    std::int32_t index;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
};

TEST_F(EqPage, EachKindShowsItsFiltersBandsAndOneKnobSwitch)
{
    const KindCase cases[] = {
        {"input, first block", ZorvanChInfo::kInput, 0, {"HPFOn", "OneKnobOn", "HP", "L", "LM", "HM", "H"},
         {"LPFOn", "LP"}},
        {"input, second block", ZorvanChInfo::kInput2, 1, {"HPFOn", "OneKnobOn", "HP", "L", "H"},
         {"LPFOn", "LP", "LM", "HM"}},
        {"stereo input", ZorvanChInfo::kStIn, 0, {"OneKnobOn", "L", "H"}, {"HPFOn", "LPFOn", "HP", "LP", "LM", "HM"}},
        {"group", ZorvanChInfo::kGroup, 2, {"OneKnobOn", "L", "LM", "HM", "H"}, {"HPFOn", "LPFOn", "HP", "LP"}},
        {"mono", ZorvanChInfo::kMono, 0, {"LPFOn", "LP", "L", "H"}, {"HPFOn", "OneKnobOn", "HP", "LM", "HM"}},
        {"matrix", ZorvanChInfo::kMatrix, 1, {"OneKnobOn", "L", "LM", "HM", "H"}, {"HPFOn", "LPFOn", "HP", "LP"}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(openOn(ZorvanChInfo(c.kind, c.index)), nullptr);
        ASSERT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChEQ"));
        for (const char* name : c.shown) {
            EXPECT_TRUE(shown(name)) << name;
        }
        for (const char* name : c.hidden) {
            EXPECT_FALSE(shown(name)) << name;
        }
    }
}

TEST_F(EqPage, ARememberedBandHiddenForTheKindGivesTheFocusToL)
{
    // An input opens on its remembered "HM". Another channel keeps the
    // focused band while the new kind shows it ...
    write("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:3", HVariant(std::uint32_t(4)));
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 3)), nullptr);
    EXPECT_EQ(page->body().focusedHandle(), handle("HM"));
    EXPECT_TRUE(handle("HM")->hasFocus());
    select(ZorvanChInfo(ZorvanChInfo::kGroup, 0));
    EXPECT_EQ(page->body().focusedHandle(), handle("HM"));
    EXPECT_EQ(read("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:8"), 4);
    // ... else takes the band remembered for the new kind, and "L" when
    // that one is hidden too (a second-block input has no "LP").
    write("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:4", HVariant(std::uint32_t(1)));
    select(ZorvanChInfo(ZorvanChInfo::kInput2, 0));
    EXPECT_EQ(page->body().focusedHandle(), handle("L"));
    EXPECT_TRUE(handle("L")->hasFocus());

    // Opening again on a stereo input that remembers "HP", which it does
    // not have: "L".
    write("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:5", HVariant(std::uint32_t(0)));
    ASSERT_EQ(close("LayerMain"), 0u);
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kStIn, 0)), nullptr);
    EXPECT_EQ(page->body().focusedHandle(), handle("L"));
    EXPECT_EQ(read("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:5"), 2);
}

TEST_F(EqPage, BandLOfAStereoInputOffersBellShelfAndHpf)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kStIn, 2)), nullptr);
    tap("L");
    ASSERT_EQ(page->body().focusedHandle(), handle("L"));
    UIWidgets::PAButton* popup = button("PopupManual");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isEnabled());
    EXPECT_EQ(popup->text(), QStringLiteral(":/EQ/EQ_icon_bell_selected"));
    QTest::mouseClick(popup, Qt::LeftButton);
    ASSERT_NE(page->popupMenu(), nullptr);
    EXPECT_EQ(page->popupMenu()->items(),
              (QStringList{QStringLiteral("Bell"), QStringLiteral("Shelf"), QStringLiteral("HPF")}));
    // "HPF": the band becomes a filter, its handle drops to the 0 dB line
    // and its own switch replaces the gain and Q labels.
    writeAt(ZorvanChInfo(ZorvanChInfo::kStIn, 2), "/PEQ:0/Bank:0/BandL:0/Gain:0", 900);
    Q_EMIT page->popupMenu()->selected(2);
    deliver();
    EXPECT_EQ(readAt(ZorvanChInfo(ZorvanChInfo::kStIn, 2), "/PEQ:0/Bank:0/BandL:0/Type:0"), 2);
    EXPECT_EQ(popup->text(), QStringLiteral(":/EQ/EQ_icon_HPF_selected"));
    EXPECT_EQ(handle("L")->geometry().center().y(), 42 + 138 - 1);  // QRect's centre of 88 rows
    EXPECT_TRUE(shown("BandL_HPFOn"));
    EXPECT_TRUE(shown("LabelF"));
    EXPECT_FALSE(shown("LabelG"));
    EXPECT_FALSE(shown("LabelQ"));

    // The middle bands of a group offer one type: no pull-down.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kGroup, 0)), nullptr);
    tap("LM");
    EXPECT_FALSE(button("PopupManual")->isEnabled());
    EXPECT_TRUE(shown("PopupManual"));

    // A filter has no type to choose: the pull-down goes away while it is
    // focused and comes back with a band.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kMono, 0)), nullptr);
    tap("LP");
    ASSERT_EQ(page->body().focusedHandle(), handle("LP"));
    EXPECT_FALSE(shown("PopupManual"));
    tap("L");
    EXPECT_TRUE(shown("PopupManual"));
}

// ---------------------------------------------------------------------------
// One-knob

TEST_F(EqPage, LoudnessOfAMixAsksFirstAndWritesOnlyOnOk)
{
    const ZorvanChInfo mix(ZorvanChInfo::kMix, 1);
    writeTextAt(mix, "/PEQ:0/Bank:0/OneKnob:0/Mode:0", "Intensity");
    writeAt(mix, "/PEQ:0/Bank:0/OneKnob:0/On:0", 1);
    ASSERT_NE(openOn(mix), nullptr);
    EXPECT_TRUE(shown("OneKnobBase"));
    EXPECT_FALSE(shown("ManualBase"));
    UIWidgets::PAButton* popup = button("PopupOneKnob");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->text(), QStringLiteral("Intensity"));
    ASSERT_TRUE(popup->isEnabled());
    QTest::mouseClick(popup, Qt::LeftButton);
    ASSERT_NE(page->popupMenu(), nullptr);
    EXPECT_EQ(page->popupMenu()->items(), (QStringList{QStringLiteral("Intensity"), QStringLiteral("Loudness")}));
    EXPECT_EQ(page->popupMenu()->table() != nullptr, true);

    // The mode already set: nothing.
    Q_EMIT page->popupMenu()->selected(0);
    settle();
    EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());

    QTest::mouseClick(popup, Qt::LeftButton);
    Q_EMIT page->popupMenu()->selected(1);
    settle();
    ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmEQOneKnob"));
    auto* confirm = screen->view<View_ConfirmEQOneKnob>("View_ConfirmEQOneKnob");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->modeName(), QStringLiteral("Loudness"));
    EXPECT_EQ(confirm->message(), QStringLiteral("Set to 1-knob Loudness Mode?"));
    EXPECT_EQ(confirm->targetAddress(), QStringLiteral("/Mixing/Mix:1/PEQ:0/Bank:0/OneKnob:0/Mode:0"));
    EXPECT_EQ(readTextAt(mix, "/PEQ:0/Bank:0/OneKnob:0/Mode:0"), QStringLiteral("Intensity"));
    ASSERT_EQ(confirm->onDone(), 0u);
    deliver();
    EXPECT_EQ(readTextAt(mix, "/PEQ:0/Bank:0/OneKnob:0/Mode:0"), QStringLiteral("Loudness"));
    EXPECT_EQ(popup->text(), QStringLiteral("Loudness"));

    // Back to "Intensity" writes at once; an index without a mode is ignored.
    (void)close("LayerConfirmation");
    settle();
    page->selectedOneKnobPopup(0);
    deliver();
    EXPECT_EQ(readTextAt(mix, "/PEQ:0/Bank:0/OneKnob:0/Mode:0"), QStringLiteral("Intensity"));
    for (int bad : {-1, 3, 1000}) {
        page->selectedOneKnobPopup(bad);
    }
    page->selectedOneKnobPopup(2);  // a Mix has two modes
    deliver();
    settle();
    EXPECT_EQ(readTextAt(mix, "/PEQ:0/Bank:0/OneKnob:0/Mode:0"), QStringLiteral("Intensity"));
}

TEST_F(EqPage, OneKnobModeNeedsTheProcessingRight)
{
    denyProcessing("Mix", 2);
    const ZorvanChInfo mix(ZorvanChInfo::kMix, 2);
    writeTextAt(mix, "/PEQ:0/Bank:0/OneKnob:0/Mode:0", "Intensity");
    ASSERT_NE(openOn(mix), nullptr);
    page->selectedOneKnobPopup(1);
    settle();
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    // Neither Gain Flat nor Default for this user.
    EXPECT_FALSE(page->contextMenu()->item(View_SelChEQ::kMenuGainFlat)->enabled);
    EXPECT_FALSE(page->contextMenu()->item(View_SelChEQ::kMenuDefault)->enabled);
    writeAt(mix, "/PEQ:0/Bank:0/Band:0/Gain:0", 500);
    page->menuFlat();
    EXPECT_EQ(readAt(mix, "/PEQ:0/Bank:0/Band:0/Gain:0"), 500);
}

TEST_F(EqPage, OneKnobOnShowsItsFaceAndKeepsOnlyHpInIntensity)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 6);
    writeTextAt(in, "/PEQ:0/Bank:0/OneKnob:0/Mode:0", "Intensity");
    ASSERT_NE(openOn(in), nullptr);
    tap("LM");
    ASSERT_EQ(page->body().focusedHandle(), handle("LM"));
    UIWidgets::PAButton* oneKnob = button("OneKnobOn");
    QTest::mouseClick(oneKnob, Qt::LeftButton);
    deliver();
    ASSERT_EQ(readAt(in, "/PEQ:0/Bank:0/OneKnob:0/On:0"), 1);
    EXPECT_TRUE(shown("OneKnobBase"));
    EXPECT_FALSE(shown("ManualBase"));
    EXPECT_EQ(read(kEqKnobAssign), EQPageOps::kKnobOneKnobDepth);
    EXPECT_EQ(page->body().focusedHandle(), nullptr);
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("OneKnobSlider"))->hasFocus());
    EXPECT_TRUE(handle("HP")->isEnabled());
    for (const char* name : {"L", "LM", "HM", "H"}) {
        EXPECT_FALSE(handle(name)->isEnabled()) << name;
    }
    // A handle one-knob keeps shakes the switch and tells why.
    const QPoint c = handle("HM")->geometry().center();
    mouseAt(page->body().graph(), QEvent::MouseButtonPress, c);
    mouseAt(page->body().graph(), QEvent::MouseButtonRelease, c);
    EXPECT_EQ(page->shakeAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(page->shakeAnimation()->duration(), 400);
    EXPECT_EQ(warnings->count("WMID_ONEKNOB_ENABLED"), 1);
    EXPECT_EQ(warnings->texts["WMID_ONEKNOB_ENABLED"], "Turn Off 1-knob Mode to Adjust.");

    // "Vocal" disables the HPF switch too; an unknown mode text disables
    // the handles and leaves the switch alone.
    writeTextAt(in, "/PEQ:0/Bank:0/OneKnob:0/Mode:0", "Vocal");
    EXPECT_FALSE(handle("HP")->isEnabled());
    EXPECT_FALSE(button("HPFOn")->isEnabled());
    writeTextAt(in, "/PEQ:0/Bank:0/OneKnob:0/Mode:0", "Bogus");
    EXPECT_FALSE(handle("HP")->isEnabled());
    EXPECT_TRUE(button("HPFOn")->isEnabled());
}

// ---------------------------------------------------------------------------
// Menu

TEST_F(EqPage, GainFlatResetsTheVisibleBandGainsOrOnlyTheDepthInOneKnob)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 8);
    writeAt(in, "/PEQ:0/Bank:0/BandL:0/Gain:0", 300);
    writeAt(in, "/PEQ:0/Bank:0/Band:0/Gain:0", -600);
    writeAt(in, "/PEQ:0/Bank:0/Band:1/Gain:0", 1200);
    writeAt(in, "/PEQ:0/Bank:0/BandH:0/Gain:0", -150);
    writeAt(in, "/PEQ:0/Bank:0/OneKnob:0/On:0", 1);
    writeAt(in, "/PEQ:0/Bank:0/OneKnob:0/Depth:0", 55);
    ASSERT_NE(openOn(in), nullptr);
    page->menuFlat();
    deliver();
    EXPECT_EQ(readAt(in, "/PEQ:0/Bank:0/OneKnob:0/Depth:0"), 0);
    EXPECT_EQ(readAt(in, "/PEQ:0/Bank:0/Band:0/Gain:0"), -600);
    EXPECT_EQ(readAt(in, "/PEQ:0/Bank:0/Band:1/Gain:0"), 1200);

    writeAt(in, "/PEQ:0/Bank:0/OneKnob:0/On:0", 0);
    writeAt(in, "/PEQ:0/Bank:0/OneKnob:0/Depth:0", 40);
    page->menuFlat();
    deliver();
    for (const char* gain : {"/PEQ:0/Bank:0/BandL:0/Gain:0", "/PEQ:0/Bank:0/Band:0/Gain:0",
                             "/PEQ:0/Bank:0/Band:1/Gain:0", "/PEQ:0/Bank:0/BandH:0/Gain:0"}) {
        EXPECT_EQ(readAt(in, gain), 0) << gain;
    }
    EXPECT_EQ(readAt(in, "/PEQ:0/Bank:0/OneKnob:0/Depth:0"), 40);

    // A second-block input has no middle bands: their hidden gains stay.
    const ZorvanChInfo second(ZorvanChInfo::kInput2, 2);
    writeAt(second, "/PEQ:0/Bank:0/Band:0/Gain:0", 450);
    writeAt(second, "/PEQ:0/Bank:0/BandH:0/Gain:0", 450);
    ASSERT_NE(openOn(second), nullptr);
    page->menuFlat();
    deliver();
    EXPECT_EQ(readAt(second, "/PEQ:0/Bank:0/Band:0/Gain:0"), 450);
    EXPECT_EQ(readAt(second, "/PEQ:0/Bank:0/BandH:0/Gain:0"), 0);
}

TEST_F(EqPage, CopyPasteAndCompareThroughTheCopyBuffer)
{
    const ZorvanChInfo from(ZorvanChInfo::kMix, 0);
    const ZorvanChInfo same(ZorvanChInfo::kMix, 3);
    const ZorvanChInfo other(ZorvanChInfo::kMatrix, 1);
    writeAt(from, "/PEQ:0/Bank:0/Band:0/Gain:0", 700);
    ASSERT_NE(openOn(from), nullptr);
    EXPECT_TRUE(page->contextMenu()->item(View_SelChEQ::kMenuCopy)->enabled);
    EXPECT_FALSE(page->contextMenu()->item(View_SelChEQ::kMenuPaste)->enabled);
    page->menuCopy();
    EXPECT_EQ(warnings->texts["WMID_MENU_COPY"], "EQ Parameters Copied");
    EXPECT_TRUE(page->contextMenu()->item(View_SelChEQ::kMenuPaste)->enabled);
    EXPECT_TRUE(page->contextMenu()->item(View_SelChEQ::kMenuCompare)->enabled);

    // Into a channel of the same kind: pasted in full.
    ASSERT_NE(openOn(same), nullptr);
    page->menuPaste();
    deliver();
    EXPECT_EQ(readAt(same, "/PEQ:0/Bank:0/Band:0/Gain:0"), 700);
    EXPECT_EQ(warnings->texts["WMID_MENU_PASTE"], "EQ Parameters Pasted");

    // Into another kind: the partial paste is said, the page shows the new
    // values at once.
    ASSERT_NE(openOn(other), nullptr);
    const int yBefore = handle("LM")->geometry().center().y();
    page->menuPaste();
    EXPECT_EQ(warnings->count("WMID_MENU_CH_PASTE_PARTIALLY"), 1);
    EXPECT_EQ(warnings->texts["WMID_MENU_CH_PASTE_PARTIALLY"],
              "CH Type is Different. Some Parameters are not Pasted.");
    EXPECT_EQ(readAt(other, "/PEQ:0/Bank:0/Band:0/Gain:0"), 700);
    EXPECT_LT(handle("LM")->geometry().center().y(), yBefore);

    // Compare swaps the channel's EQ with the buffer.
    writeAt(other, "/PEQ:0/Bank:0/Band:0/Gain:0", -300);
    page->menuCompare();
    deliver();
    EXPECT_EQ(readAt(other, "/PEQ:0/Bank:0/Band:0/Gain:0"), 700);
    EXPECT_EQ(warnings->texts["WMID_MENU_COMPARE"], "EQ Parameters Swapped with Copy Buffer.");
    page->menuCompare();
    deliver();
    EXPECT_EQ(readAt(other, "/PEQ:0/Bank:0/Band:0/Gain:0"), -300);

    // A gate copy fits no EQ: Paste and Compare stay off and do nothing.
    ASSERT_FALSE(hlib_failed(ZorvanCopyBuffer::copy(6, ZorvanChInfo(ZorvanChInfo::kInput, 0))));
    (void)page->updateMenuState();
    EXPECT_FALSE(page->contextMenu()->item(View_SelChEQ::kMenuPaste)->enabled);
    const int pasted = warnings->count("WMID_MENU_PASTE") + warnings->count("WMID_MENU_CH_PASTE_PARTIALLY");
    page->menuPaste();
    page->menuCompare();
    EXPECT_EQ(warnings->count("WMID_MENU_PASTE") + warnings->count("WMID_MENU_CH_PASTE_PARTIALLY"), pasted);
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 0);

    // Default asks first, for the EQ of this channel.
    page->menuDefault();
    settle();
    const auto& asked = ZgTest::viewLogs()[QStringLiteral("View_ConfirmReturnDefaultChSetting")].opened;
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value(QStringLiteral("_ViewName")).toString(), QStringLiteral("View_SelChEQ"));
    EXPECT_EQ(asked[0].value(QStringLiteral("_ChInfoData")).toUInt(), other.encode());
    EXPECT_EQ(asked[0].value(QStringLiteral("_CopyType")).toInt(), 5);

    // The editor's menu command copies too.
    QVariantMap command{{QStringLiteral("_NotificationType"), QStringLiteral("_MenuCommand")},
                        {QStringLiteral("_CommandType"), QStringLiteral("_Copy")}};
    EXPECT_EQ(page->onNotify(command), 0u);
    EXPECT_EQ(ZorvanCopyBuffer::getContent(), 5);
}

// ---------------------------------------------------------------------------
// Knob assignment, panel knob and Shift

TEST_F(EqPage, OpeningPutsTheKnobOnGainAndTheLabelsFollowTheBand)
{
    write(kEqKnobAssign, HVariant(std::uint32_t(3)));
    write("/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:3", HVariant(std::uint32_t(3)));
    const ZorvanChInfo in(ZorvanChInfo::kInput, 1);
    writeAt(in, "/PEQ:0/Bank:0/BandH:0/Type:0", 2);  // LPF
    ASSERT_NE(openOn(in), nullptr);
    EXPECT_EQ(read(kEqKnobAssign), 2);
    tap("H");
    ASSERT_EQ(page->body().focusedHandle(), handle("H"));
    EXPECT_TRUE(shown("LabelF"));
    EXPECT_TRUE(shown("BandH_LPFOn"));
    EXPECT_FALSE(shown("LabelG"));
    EXPECT_FALSE(shown("LabelQ"));
    EXPECT_EQ(read(kEqKnobAssign), 1);  // gain falls back to frequency
    EXPECT_TRUE(button("LabelF")->text().startsWith(QStringLiteral("F\n")));

    // Pressing "LabelQ" of a bell band assigns Q.
    tap("LM");
    QTest::mousePress(button("LabelQ"), Qt::LeftButton);
    QTest::mouseRelease(button("LabelQ"), Qt::LeftButton);
    deliver();
    EXPECT_EQ(read(kEqKnobAssign), 3);
}

TEST_F(EqPage, PanelKnobPushAndTurnEditsQThenReturnsToFrequency)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 5);
    ASSERT_NE(openOn(in), nullptr);
    tap("LM");
    UIWidgets::PAButton* lm = handle("LM");
    write(kEqKnobAssign, HVariant(std::uint32_t(1)));
    const std::int32_t f0 = readAt(in, "/PEQ:0/Bank:0/Band:0/Frequency:0");
    auto turn = SelChPagesTest::encoderTurn(2);
    (void)QCoreApplication::sendEvent(lm, &turn);
    deliver();
    EXPECT_GT(readAt(in, "/PEQ:0/Bank:0/Band:0/Frequency:0"), f0);

    const std::int32_t q0 = readAt(in, "/PEQ:0/Bank:0/Band:0/Q:0");
    auto push = panelButton(8, true);
    auto up = panelButton(8, false);
    (void)QCoreApplication::sendEvent(lm, &push);
    (void)QCoreApplication::sendEvent(lm, &turn);
    deliver();
    EXPECT_NE(readAt(in, "/PEQ:0/Bank:0/Band:0/Q:0"), q0);
    EXPECT_EQ(read(kEqKnobAssign), 3);
    (void)QCoreApplication::sendEvent(lm, &up);
    deliver();
    EXPECT_EQ(read(kEqKnobAssign), 1);
    // A push without a turn toggles F and G.
    (void)QCoreApplication::sendEvent(lm, &push);
    (void)QCoreApplication::sendEvent(lm, &up);
    deliver();
    EXPECT_EQ(read(kEqKnobAssign), 2);
    // Other encoders are not the screen's.
    UIWidgets::PanelId other;
    (void)other.set(0, 0, 5, 0, 0);
    UIWidgets::HUIEncoderEvent foreign(other, 3, 1, false);
    const std::int32_t g0 = readAt(in, "/PEQ:0/Bank:0/Band:0/Gain:0");
    (void)QCoreApplication::sendEvent(lm, &foreign);
    deliver();
    EXPECT_EQ(readAt(in, "/PEQ:0/Bank:0/Band:0/Gain:0"), g0);
}

TEST_F(EqPage, ShiftHeldResetsTheGainAndAShortShiftToggles)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 3);
    writeAt(in, "/PEQ:0/Bank:0/Band:1/Gain:0", 600);
    ASSERT_NE(openOn(in), nullptr);
    tap("HM");
    ASSERT_EQ(page->body().focusedHandle(), handle("HM"));
    write(kEqKnobAssign, HVariant(std::uint32_t(1)));
    EXPECT_EQ(read(kEqShiftLamp), 1);  // the gain is off its default

    auto press = panelButton(7, true);
    auto release = panelButton(7, false);
    EXPECT_TRUE(QCoreApplication::sendEvent(page, &press));
    EXPECT_TRUE(QCoreApplication::sendEvent(page, &release));
    deliver();
    EXPECT_EQ(read(kEqKnobAssign), 2);
    EXPECT_EQ(readAt(in, "/PEQ:0/Bank:0/Band:1/Gain:0"), 600);

    (void)QCoreApplication::sendEvent(page, &press);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->body().shiftState() == 2; }, 20000));
    deliver();
    EXPECT_EQ(readAt(in, "/PEQ:0/Bank:0/Band:1/Gain:0"), 0);
    (void)QCoreApplication::sendEvent(page, &release);
    deliver();
    EXPECT_EQ(read(kEqKnobAssign), 2);  // held: no toggle
    EXPECT_EQ(read(kEqShiftLamp), 0);
    EXPECT_FALSE(page->body().isShiftTimerActive());

    // Closing forgets the keys and puts the lamp out.
    writeAt(in, "/PEQ:0/Bank:0/Band:1/Gain:0", 300);
    EXPECT_EQ(read(kEqShiftLamp), 1);
    (void)QCoreApplication::sendEvent(page, &press);
    ASSERT_EQ(page->onClose(), 0u);
    deliver();
    EXPECT_EQ(read(kEqShiftLamp), 0);
    EXPECT_EQ(page->body().shiftState(), 0);
    EXPECT_FALSE(page->body().isCurveTimerActive());
}

// ---------------------------------------------------------------------------
// Meters

TEST_F(EqPage, MetersFollowTheKindThePairAndTheRelation)
{
    const ZorvanChInfo mix(ZorvanChInfo::kMix, 3);
    ASSERT_NE(openOn(mix), nullptr);
    Widget_Meter* mono = page->meter("MeterMono");
    Widget_Meter* left = page->meter("MeterStL");
    Widget_Meter* right = page->meter("MeterStR");
    ASSERT_TRUE(mono != nullptr && left != nullptr && right != nullptr);
    EXPECT_TRUE(mono->isVisibleTo(page));
    EXPECT_FALSE(left->isVisibleTo(page));
    EXPECT_EQ(mono->accessor().meterType, 5);
    EXPECT_EQ(mono->accessor().element, 3u);
    // A stereo relation shows the even/odd pair.
    pair(mix, ZorvanChInfo(ZorvanChInfo::kMix, 2));
    EXPECT_FALSE(mono->isVisibleTo(page));
    EXPECT_TRUE(left->isVisibleTo(page));
    EXPECT_EQ(left->accessor().element, 2u);
    EXPECT_EQ(right->accessor().element, 3u);

    // A paired input: the lower and the higher index.
    pair(ZorvanChInfo(ZorvanChInfo::kInput, 11), ZorvanChInfo(ZorvanChInfo::kInput, 10));
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 11)), nullptr);
    EXPECT_TRUE(page->isPaired());
    EXPECT_EQ(left->accessor().element, 10u);
    EXPECT_EQ(right->accessor().element, 11u);
    EXPECT_EQ(left->accessor().meterType, 0);
    EXPECT_EQ(left->accessor().meterPoint, 6);

    // A group after it: no source at all, nothing shown.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kGroup, 1)), nullptr);
    for (Widget_Meter* m : {mono, left, right}) {
        EXPECT_FALSE(m->isVisibleTo(page));
        EXPECT_EQ(m->accessor().bank, static_cast<std::uint32_t>(METER_ID_NONE));
    }
    // A second-block input counts on after the first block.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput2, 3)), nullptr);
    EXPECT_EQ(mono->accessor().element, static_cast<std::uint32_t>(ZorvanChInfo::getInputChannelCount() + 3));
    EXPECT_TRUE(mono->isVisibleTo(page));
}

TEST_F(EqPage, ThePageRecordsItsModuleAndFollowsTheAnalyserTarget)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 4);
    ASSERT_NE(openOn(in), nullptr);
    QString title;
    ASSERT_EQ(page->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("EQ"));
    EXPECT_EQ(page->moduleId(), 3);
    EXPECT_EQ(page->geometry(), QRect(104, 46, 696, 434));
    EXPECT_EQ(readCode("/Volatile/Meter:0/RTA:0/Target:0"), in.encode());
    EXPECT_TRUE(page->body().isCurveTimerActive());
    // A channel without an EQ gives way to the page remembered for it.
    select(ZorvanChInfo(ZorvanChInfo::kDCA, 0));
    settle();
    EXPECT_NE(layerView("LayerMain"), QStringLiteral("View_SelChEQ"));
}

}  // namespace

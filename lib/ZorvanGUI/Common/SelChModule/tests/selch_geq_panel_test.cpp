// The selected-channel graphic-EQ panel in the panels' test host, on real
// memory: asserted on the GEQ parameters, KnobAssign, BandSelect, the start
// bands and the Shift lamp in memory.
#include "selch_panel_test_support.h"

#include "SelChModule/Widget_SelChModuleGEQ.h"

#include "Widget_Slider.h"
#include "ZorvanChInfo.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanProductInfo.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "gui_PAScrollArea.h"
#include "zorvangui_app.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace ZORVAN;
using PanelsTest::buttonEvent;
using PanelsTest::encoderTurn;
using PanelsTest::panelKey;

// 0 puts the panel knob on the gain of the focused band, 1 on the band selection.
constexpr const char* kSelChGEQKnobAssign = "/ConsoleStatus/GUI:0/GEQ:0/KnobAssign:0";
// Holds the selected band, 0 to 30. It works both ways: focusing a band writes it, and writing it
// moves the focus.
constexpr const char* kSelChGEQBandSelect = "/ConsoleStatus/GUI:0/GEQ:0/BandSelect:0";
constexpr const char* kSelChGEQShiftLamp = "/ConsoleStatus/PanelLEDState:0/Shift:0";

// Each test calls make() to get its panel, after setting the product model if it needs another
// one. Writes go through put() or, with a fader strip's tag, through writeTagged(); focusedBand()
// and the memory show the outcome.
class SelChGEQPanel : public PanelsTest::PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsTest::PanelsFixture::SetUp();
        show();
    }
    // The product info is one shared instance, so a test that chose another model must not pass it
    // on to the next. The model goes back to QZ6 once the host has been torn down.
    void TearDown() override
    {
        panel = nullptr;
        PanelsTest::PanelsFixture::TearDown();
        (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6);
    }
    void make(std::int32_t kind = ZorvanChInfo::kMix, std::int32_t index = 0)
    {
        // Starting from a new host lets a test change the model and build the panel again.
        // Pointers to an earlier panel or its children must not be used after this.
        recreateHost();
        panel = panelOf<Widget_SelChModuleGEQ>(Widget_SelChModuleAbstract::kModuleGEQ);
        ASSERT_NE(panel, nullptr);
        setChannel(ZorvanChInfo(kind, index));
        settle();
    }
    // Uses the panel's current channel, so it needs a panel and follows a channel change. For Mix
    // 3 and band 5 it gives /Mixing/Mix:3/GEQ:0/Band:5/Gain:0.
    QString gain(int band) const
    {
        return QString::fromStdString(panel->chInfo().getText(ZorvanChInfo::kStyleAddress)) +
               QStringLiteral("/GEQ:0/Band:%1/Gain:0").arg(band);
    }
    // A band change written by a fader strip (tag 'a' + strip) and delivered.
    void writeTagged(int band, std::int32_t value, unsigned char tag)
    {
        Widget_Slider* s = panel->bandSlider(band);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->modelData(0), nullptr);
        // Writes through the slider's own model data because that call takes a change tag, which
        // put() has no argument for. Tag 'c', for example, stands for strip 2.
        ASSERT_FALSE(hlib_failed(s->modelData(0)->setValue(HVariant(value), tag)));
        deliver();
    }
    int focusedBand() const
    {
        auto* s = qobject_cast<Widget_Slider*>(QApplication::focusWidget());
        // The slider's tag is its band number. The result is -1 when the focus is on something
        // other than a slider, or on a slider outside this panel.
        return s != nullptr && panel->isAncestorOf(s) ? static_cast<int>(s->tag()) : -1;
    }
    void focusBand(int band)
    {
        panel->bandSlider(band)->setFocus(Qt::OtherFocusReason);
        settle();
    }
    // Returns whether the panel handled the event. The time between two calls decides the outcome:
    // an immediate release is a short press, while waiting in the event loop in between makes it a
    // long one.
    bool sendShift(bool press)
    {
        UIWidgets::HUIButtonEvent ev = buttonEvent(panelKey(7), press);
        return QCoreApplication::sendEvent(panel, &ev);
    }

    Widget_SelChModuleGEQ* panel = nullptr;
};

TEST_F(SelChGEQPanel, BindsTheChannelsGeqAndExpandsOnlyForMixAndStereo)
{
    make(ZorvanChInfo::kMix, 3);
    // Both corners belong to the rectangle, so the panel is 796 - 553 + 1 = 244 wide and 212 high.
    EXPECT_EQ(panel->geometry(), QRect(QPoint(553, 0), QPoint(796, 211)));
    for (std::uint32_t slot : {2u, 4u, 5u, 6u, 8u, 9u})
        ASSERT_NE(panel->modelData(slot), nullptr) << slot;
    // Mix 2 gets the opposite value right after, so a slot bound to the wrong channel would read 0
    // here.
    put(QStringLiteral("/Mixing/Mix:3/GEQ:0/On:0"), 1);
    put(QStringLiteral("/Mixing/Mix:2/GEQ:0/On:0"), 0);
    EXPECT_EQ(panel->intValue(2), 1);
    put(QStringLiteral("/ConsoleSetup/Common:0/GEQOnFader:0/Mix:3/StartBand:0"), 7);
    EXPECT_EQ(panel->intValue(6), 7);
    for (int band = 0; band < 31; ++band) {
        ASSERT_NE(panel->bandSlider(band), nullptr) << band;
        ASSERT_NE(panel->bandSlider(band)->modelData(0), nullptr) << band;
        ASSERT_NE(panel->bandLabel(band), nullptr) << band;
    }
    // The strip has 43 pixels per band. Band 8 begins at 8 * 43 = 344 with its slider 5 to the
    // left, and band 19 at 817 with its label 1 to the left.
    EXPECT_EQ(panel->bandSlider(8)->x(), 339);
    EXPECT_EQ(panel->bandLabel(19)->x(), 816);

    QString address = QStringLiteral("#SEL_CH/GEQ:0/On:0");
    (void)panel->setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    // An input channel has no GEQ to put in place of the marker, so the expansion reports failure.
    EXPECT_FALSE(panel->expandAddress(nullptr, address));
    (void)panel->setChInfo(ZorvanChInfo(ZorvanChInfo::kStereo, 1));
    address = QStringLiteral("/X/#GEQ/StartBand:0");
    EXPECT_TRUE(panel->expandAddress(nullptr, address));
    // The address is changed in place, and the marker #GEQ becomes the channel's own node, here
    // Stereo:1.
    EXPECT_EQ(address, QStringLiteral("/X/Stereo:1/StartBand:0"));
}

TEST_F(SelChGEQPanel, TheFreeBandCountIsCaptionedAndHasRoomForTwoDigits)
{
    // Measured in the console's fonts, as the panel paints on the console.
    if (!ZgTest::consoleFontsLoaded()) {
        // Text widths in a substitute font would say nothing about the console, so the test counts
        // as skipped and not as passed.
        GTEST_SKIP() << "console fonts not built (fonts-mplus missing)";
    }
    make();
    auto* count = panel->findChild<UIWidgets::PALabel*>(QStringLiteral("AvailableBands"));
    auto* caption = panel->findChild<UIWidgets::PALabel*>(QStringLiteral("AvailableBandsCaption"));
    ASSERT_NE(count, nullptr);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("12"));
    EXPECT_EQ(caption->text(), QStringLiteral("Free Bands"));
    EXPECT_TRUE(caption->isVisible());
    // The keys and pictures of the row: none lies on the count or its caption.
    QList<QWidget*> row;
    for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Buttons are taken wherever they lie; other direct children only when they start above y
        // 40, in the same row as the count.
        if (w != count && w != caption && (qobject_cast<UIWidgets::PAButton*>(w) != nullptr || w->y() < 40)) {
            row.append(w);
        }
    }
    for (UIWidgets::PALabel* label : {count, caption}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // Each label is measured in its own font, looked up by its font id, so a change of font in
        // the panel is checked without a change here.
        const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(label->fontId()));
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
        EXPECT_LE(metrics.height(), label->height());
        for (QWidget* other : row) {
            // The touch areas paint nothing.
            if (other->objectName().endsWith(QLatin1String("Wrapper")) ||
                other->objectName() == QLatin1String("OpenTouchArea")) {
                continue;
            }
            // Rectangles that merely touch do not intersect, so a neighbour may begin right at a
            // label's edge.
            EXPECT_FALSE(other->geometry().intersects(label->geometry()))
                << other->metaObject()->className() << " '" << other->objectName().toStdString() << "'";
        }
    }
}

TEST_F(SelChGEQPanel, TwelveBandsInUseDisableTheFlatOnes)
{
    make();
    // All gains go to 0 first, so the count of free bands starts from a known state, with all
    // twelve available.
    for (int band = 0; band < 31; ++band)
        put(gain(band), 0);
    auto* available = panel->findChild<UIWidgets::PALabel*>(QStringLiteral("AvailableBands"));
    ASSERT_NE(available, nullptr);
    EXPECT_EQ(available->text(), QStringLiteral("12"));
    // Any gain off 0 uses up a band: twelve at 300 leave 12 - 12 = 0 free.
    for (int band = 0; band < 12; ++band)
        put(gain(band), 300);
    EXPECT_EQ(available->text(), QStringLiteral("0"));
    for (int band = 0; band < 31; ++band) {
        SCOPED_TRACE(band);
        // Bands in use must stay enabled, or none could be brought back to 0 to free it; only the
        // flat bands 12 to 30 are locked.
        EXPECT_EQ(panel->bandSlider(band)->isEnabled(), band < 12);
        EXPECT_EQ(panel->bandLabel(band)->isEnabled(), band < 12);
    }
    // One band back at 0 makes 12 - 11 = 1 free, and that is enough to enable all 31 again, since
    // any flat band could be the next one used.
    put(gain(5), 0);
    EXPECT_EQ(available->text(), QStringLiteral("1"));
    for (int band = 0; band < 31; ++band)
        EXPECT_TRUE(panel->bandSlider(band)->isEnabled()) << band;
}

TEST_F(SelChGEQPanel, ShiftHeldResetsShortPressAndKnobPushToggle)
{
    make();
    // Set before the band gets the focus, so the lamp already has a gain off nominal to report
    // when the focus arrives.
    put(gain(3), 600);
    put(kSelChGEQKnobAssign, 0);
    focusBand(3);
    // Focusing a slider has three effects checked here: the band is selected, the GEQ becomes the
    // current module and the Shift lamp follows the band's gain.
    EXPECT_EQ(get(kSelChGEQBandSelect), 3);
    EXPECT_EQ(selectedModule(), Widget_SelChModuleAbstract::kModuleGEQ);
    EXPECT_EQ(get(kSelChGEQShiftLamp), 1); // the focused band is away from nominal

    // A short Shift press toggles the knob assignment.
    EXPECT_TRUE(sendShift(true));
    // Released at once, so the hold time cannot run out: the knob goes from 0 to 1 and the gain
    // keeps its 600.
    EXPECT_TRUE(sendShift(false));
    deliver();
    EXPECT_EQ(get(kSelChGEQKnobAssign), 1);
    EXPECT_EQ(get(gain(3)), 600);

    // Held for 500 ms: the nominal gain, and the release toggles nothing.
    EXPECT_TRUE(sendShift(true));
    // The wait runs the event loop so that the hold timer can fire. The limit of 3 seconds is far
    // above the 500 ms to allow for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return get(gain(3)) == 0; }, 3000));
    EXPECT_TRUE(sendShift(false));
    deliver();
    EXPECT_EQ(get(kSelChGEQKnobAssign), 1);

    // A push of the panel knob without turning toggles; with turning not.
    Widget_Slider* fader = panel->bandSlider(3);
    // Filled in by the panel's handlers, which are called directly here and not through
    // sendEvent(). The test doesn't look at it.
    bool consumed = false;
    UIWidgets::HUIButtonEvent press = buttonEvent(panelKey(8), true);
    UIWidgets::HUIButtonEvent release = buttonEvent(panelKey(8), false);
    panel->panelButtonEventSlider(*fader, press, consumed);
    panel->panelButtonEventSlider(*fader, release, consumed);
    deliver();
    // The long press left the assignment at 1, so this push brings it back to 0, the gain, which
    // the turn below relies on.
    EXPECT_EQ(get(kSelChGEQKnobAssign), 0);
    panel->panelButtonEventSlider(*fader, press, consumed);
    UIWidgets::HUIEncoderEvent turn = encoderTurn(2);
    panel->encoderEventSlider(*fader, turn, consumed);
    // 2 means that the knob was turned while pushed. This is what keeps the release from toggling,
    // and the release then puts the state back to 0.
    EXPECT_EQ(panel->encoderPushState(), 2);
    panel->panelButtonEventSlider(*fader, release, consumed);
    deliver();
    EXPECT_EQ(get(kSelChGEQKnobAssign), 0);
    EXPECT_EQ(panel->encoderPushState(), 0);
    EXPECT_GT(get(gain(3)), 0); // the turn changed the gain (knob on gain)
}

TEST_F(SelChGEQPanel, KnobInBandSelectionWalksToTheNextEnabledBand)
{
    make();
    for (int band = 0; band < 31; ++band)
        put(gain(band), band < 12 ? 300 : 0); // twelve in use: the flat bands are disabled
    put(kSelChGEQKnobAssign, 1);
    focusBand(10);
    bool consumed = false;
    // One step up; the same event is used again on band 11 to show that the walk stops there.
    UIWidgets::HUIEncoderEvent up = encoderTurn(1);
    panel->encoderEventSlider(*panel->bandSlider(10), up, consumed);
    settle();
    EXPECT_EQ(focusedBand(), 11);
    panel->encoderEventSlider(*panel->bandSlider(11), up, consumed); // 12..30 disabled: nothing
    settle();
    EXPECT_EQ(focusedBand(), 11);
    // Far more steps than there are bands below: 11 - 40 would be -29, so the walk has to end at
    // band 0.
    UIWidgets::HUIEncoderEvent down = encoderTurn(-40);
    panel->encoderEventSlider(*panel->bandSlider(11), down, consumed);
    settle();
    EXPECT_EQ(focusedBand(), 0);
    EXPECT_EQ(get(gain(0)), 300); // the gains stay
}

TEST_F(SelChGEQPanel, ChangeTagsOfTheFaderStripsFocusTheChangedBand)
{
    // One case: the model sets how many fader strips exist, and the tag names the strip that made
    // the change. Strip 16 ('q') is the first one beyond the QZ2's 16. On the QZ6 strip 31 gives
    // 97 + 31 = 128, which is why the tag is an unsigned char, and 'Z' lies below 'a'.
    struct Row {
        std::uint32_t model;
        unsigned char tag;
        bool focuses;
    } rows[] = {
        {ZorvanProductInfo::kModelQZ2, 'c', true},
        {ZorvanProductInfo::kModelQZ2, 'q', false}, // beyond the 16 faders
        {ZorvanProductInfo::kModelQZ6, indexToLetter(31), true}, // strip 31: a code from 128
        {ZorvanProductInfo::kModelQZ6, indexToLetter(32), false},
        {ZorvanProductInfo::kModelQZ6, 'Z', false},
    };
    for (const Row& r : rows) {
        // Converted to int so that a failure prints the code as a number; codes from 128 are no
        // readable characters.
        SCOPED_TRACE(static_cast<int>(r.tag));
        SCOPED_TRACE(r.model);
        ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(r.model), 0u);
        // Another module current: the panel opens without a focused band.
        put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 3);
        make();
        ASSERT_EQ(focusedBand(), -1);
        // Starts from 0, so that the tagged write of 300 is a real change that gets reported.
        put(gain(20), 0);
        writeTagged(20, 300, r.tag);
        settle();
        EXPECT_EQ(focusedBand(), r.focuses ? 20 : -1);
        if (r.focuses) {
            EXPECT_EQ(get(kSelChGEQBandSelect), 20);
        }
        // The next round builds a new panel under another model, so the old pointer is dropped.
        panel = nullptr;
    }
}

TEST_F(SelChGEQPanel, BandSelectFocusesItsBandAndIgnoresOutOfRange)
{
    make();
    put(kSelChGEQBandSelect, 7);
    settle();
    EXPECT_EQ(focusedBand(), 7);
    // The memory holds the selection to 0..30; whatever it keeps, the focus
    // follows a band that exists.
    for (std::int32_t bad : {31, 32, 1000, -1}) {
        SCOPED_TRACE(bad);
        put(kSelChGEQBandSelect, bad);
        settle();
        // The test reads back what the memory kept and compares the focus with that, so it doesn't
        // depend on how a bad value is corrected.
        const std::int32_t kept = get(kSelChGEQBandSelect);
        ASSERT_GE(kept, 0);
        ASSERT_LE(kept, 30);
        EXPECT_EQ(focusedBand(), kept);
    }
}

TEST_F(SelChGEQPanel, OverviewAndStripMoveTogether)
{
    make();
    UIWidgets::PAScrollArea* scroll = panel->faderScroll();
    UIWidgets::PABase* graph = panel->graphOverview();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->size(), QSize(229, 25));
    // The highlight marks the visible part of the strip. It is 42 of 229 pixels wide, so its left
    // edge can move from 0 to 187.
    EXPECT_EQ(panel->overview().highlight(), QRect(0, 0, 42, 25));

    // Labels at offset 0: only "20" is white.
    auto labelColour = [&](const char* text) {
        // The parent's name is compared as well, so a label with the same text elsewhere in the
        // panel is not picked. If nothing matches, the invalid colour returned equals neither
        // white nor dark grey, and the check fails.
        for (auto* l : panel->findChildren<UIWidgets::PALabel*>())
            if (l->text() == QLatin1String(text) && l->parentWidget()->objectName() == QLatin1String("OverviewBase"))
                return l->textColor();
        return QColor();
    };
    EXPECT_EQ(labelColour("20"), QColor(Qt::white));
    EXPECT_EQ(labelColour("80"), QColor(Qt::darkGray));

    scroll->setOffsetValue(688);
    // 688 is 16 bands of 43 pixels. The offset runs to 1118 while the highlight runs to 187, so
    // 688 * 187 / 1118 = 115.08 gives 115.
    EXPECT_EQ(panel->overview().highlight().left(), 115);
    EXPECT_DOUBLE_EQ(panel->visibleFirst(), 16.0);
    EXPECT_EQ(labelColour("1.25k"), QColor(Qt::white)); // bands 16..21: 800 Hz to 2.5 kHz
    EXPECT_EQ(labelColour("315"), QColor(Qt::darkGray));

    QTest::mousePress(graph, Qt::LeftButton, Qt::NoModifier, QPoint(220, 10));
    QTest::mouseRelease(graph, Qt::LeftButton, Qt::NoModifier, QPoint(220, 10));
    // A press close to the right edge takes the highlight to its last position, 229 - 42 = 187,
    // and the strip to the matching end, 1118.
    EXPECT_EQ(panel->overview().highlight().left(), 187);
    EXPECT_EQ(scroll->offsetValue(), 1118);
    EXPECT_EQ(labelColour("20k"), QColor(Qt::white));
    // A repaint after the moves renders the curve once.
    const int before = panel->overview().renderCount();
    graph->repaint();
    // repaint() paints before it returns, so the count can be read at once. The second repaint
    // must reuse the drawn curve, as nothing has changed since.
    EXPECT_EQ(panel->overview().renderCount(), before + 1);
    graph->repaint();
    EXPECT_EQ(panel->overview().renderCount(), before + 1);
}

TEST_F(SelChGEQPanel, FaderPagesOnQZ2AndTheHiddenKeyOnQZRack)
{
    // The model has to be chosen before make(), as the panel is built for the model in force at
    // that time.
    ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ2), 0u);
    make();
    EXPECT_FALSE(panel->faderAssignButton()->isHidden());
    panel->faderScroll()->setOffsetValue(43 * 13); // bands 13..18: past 16.5
    EXPECT_EQ(panel->currentPage(), 1u);
    deliver();
    // The panel shows Mix 0, yet the new start band must also reach Mix 7 and Stereo 1: the page
    // applies to the other GEQs too.
    EXPECT_EQ(get(QStringLiteral("/ConsoleSetup/Common:0/GEQOnFader:0/Mix:7/StartBand:0")), 8);
    EXPECT_EQ(get(QStringLiteral("/ConsoleSetup/Common:0/GEQOnFader:0/Stereo:1/StartBand:0")), 8);
    panel->faderScroll()->setOffsetValue(43 * 7); // 7.0 below 7.5
    EXPECT_EQ(panel->currentPage(), 0u);
    deliver();
    EXPECT_EQ(get(QStringLiteral("/ConsoleSetup/Common:0/GEQOnFader:0/Mix:0/StartBand:0")), 0);

    // GEQ on fader names this Mix's GEQ; hiding the panel releases it.
    put(QStringLiteral("/ConsoleSetup/Common:0/GEQOnFader:0/On:0"), 1);
    // Mix 0 is target 1, which leaves 0 to mean that no GEQ is on the faders.
    EXPECT_EQ(get(QStringLiteral("/ConsoleStatus/Common:0/GEQOnFader:0/TargetGEQ:0")), 1);
    // An input channel has no GEQ, so this hides the panel, which must then clear both the switch
    // and the target.
    setChannel(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    deliver();
    EXPECT_EQ(get(QStringLiteral("/ConsoleSetup/Common:0/GEQOnFader:0/On:0")), 0);
    EXPECT_EQ(get(QStringLiteral("/ConsoleStatus/Common:0/GEQOnFader:0/TargetGEQ:0")), 0);
    // Cleared before the model changes, because make() below replaces this panel with one for the
    // QZRack.
    panel = nullptr;

    ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZRack), 0u);
    make();
    EXPECT_TRUE(panel->faderAssignButton()->isHidden());
}

TEST_F(SelChGEQPanel, OpenButtonOpensTheGeqPageWithTheBandRange)
{
    make();
    // Makes band 4 the first visible one, and band 6, focused next, already lies in the visible
    // range 4 to 9.
    panel->faderScroll()->setOffsetValue(43 * 4);
    focusBand(6);
    ASSERT_NE(panel->openButton(), nullptr);
    QTest::mouseClick(panel->openButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(selectedModule(), Widget_SelChModuleAbstract::kModuleGEQ);
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChGEQ"));
    const QVariantMap& args = panel->viewArgs();
    EXPECT_EQ(args.value(QStringLiteral("_StartBand")).toInt(), 4);
    // The last of six visible bands: 4 + 5 = 9.
    EXPECT_EQ(args.value(QStringLiteral("_EndBand")).toInt(), 9);
    EXPECT_EQ(args.value(QStringLiteral("_FocusBand")).toInt(), 6);
    // Either key is accepted, as the test doesn't fix which of the two the panel passes.
    EXPECT_TRUE(args.contains(QStringLiteral("_ScrollVertical")) || args.contains(QStringLiteral("_GEQOnFader")));
}

} // namespace

namespace {

// Runs with the editor's application type, read from a settings file in a
// scratch working directory; the console type comes back after.
class SelChGEQPanelEditor : public SelChGEQPanel {
protected:
    // The editor type must be in force before the base class builds its host, so it comes first.
    // If it can't be set up, the fatal failure keeps the test body from running.
    void SetUp() override
    {
        editor = std::make_unique<ZgTest::EditorApplication>(ZORVAN::ZorvanProductInfo::kModelQZ2);
        ASSERT_TRUE(editor->ok);
        SelChGEQPanel::SetUp();
    }
    // Reverse order of SetUp(): the panel and host go first, while the editor type is still in
    // force, and the console type returns after that.
    void TearDown() override
    {
        SelChGEQPanel::TearDown();
        editor.reset();
    }
    // Held by pointer so that its lifetime runs from SetUp() to TearDown() and not over the whole
    // life of the test object.
    std::unique_ptr<ZgTest::EditorApplication> editor;
};

TEST_F(SelChGEQPanelEditor, TheGeqOnFaderKeyIsHiddenAndNothingIsWritten)
{
    // A known start value, written before the panel exists, so that the check after scrolling
    // proves that the panel wrote nothing.
    put(QStringLiteral("/ConsoleSetup/Common:0/GEQOnFader:0/Mix:0/StartBand:0"), 0);
    make();
    EXPECT_TRUE(panel->isEditor());
    EXPECT_TRUE(panel->faderAssignButton()->isHidden());
    // The same scroll turns to page 1 on the QZ2 console and stores start band 8; here the 0 has
    // to stay.
    panel->faderScroll()->setOffsetValue(43 * 13); // would be page 1 on the console
    deliver();
    EXPECT_EQ(get(QStringLiteral("/ConsoleSetup/Common:0/GEQOnFader:0/Mix:0/StartBand:0")), 0);
    // On the console this write makes the panel of Mix 0 set the target to 1, which is the value
    // ruled out below.
    put(QStringLiteral("/ConsoleSetup/Common:0/GEQOnFader:0/On:0"), 1);
    // The console's target is never named by the editor's panel.
    EXPECT_NE(get(QStringLiteral("/ConsoleStatus/Common:0/GEQOnFader:0/TargetGEQ:0")), 1);
}

} // namespace

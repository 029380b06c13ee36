// The graphic EQ panel on the QZ6 memory, hosted in a test view that expands
// "#SEL_CH"; asserted on the parameters it writes.
#include "views_test_support.h"

#include "GEQ/Widget_GEQ.h"
#include "Widget_Meter.h"
#include "Widget_Slider.h"

#include "ZorvanChInfo.h"
#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"
#include "ZorvanProductInfo.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "gui_ParameterAddressCache.h"
#include "gui_PAScrollArea.h"
#include "gui_PanelEvents.h"
#include "zorvangui_app.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using namespace ZORVAN;
using ZvTest::ConsoleTest;

// With this flag at 1 an encoder turn moves the focus between the faders; with 0 it changes the
// gain of the fader that receives the turn. Tests set it explicitly before turning, so they don't
// depend on what an earlier step left.
constexpr const char* kKnobAssign = "/ConsoleStatus/GUI:0/GEQ:0/KnobAssign:0";
// The lamp lives outside the panel, like the flag above, so a destroyed panel has to put both back
// to 0.
constexpr const char* kShiftLed = "/ConsoleStatus/PanelLEDState:0/Shift:0";

// The hosting page's part: "#SEL_CH" names the panel's channel.
class GeqHost : public UIWidgets::PAWidget {
public:
    GeqHost(QWidget* parent, const ZorvanChInfo& ch) : UIWidgets::PAWidget(parent), channel(ch)
    {
        setGeometry(0, 0, 800, 480);
    }
    // Only addresses holding the token are claimed. For others it returns false and leaves the
    // string untouched.
    bool expandAddress(QObject* /*origin*/, QString& address) override
    {
        if (!address.contains(QLatin1String("#SEL_CH")))
            return false;
        // The token is replaced inside the address, so a tail such as "/GEQ:0/On:0" survives
        // behind the channel's own address.
        address.replace(QLatin1String("#SEL_CH"), QString::fromStdString(channel.getText(ZorvanChInfo::kStyleAddress)));
        return true;
    }
    ZorvanChInfo channel;
};

// Fixture for one panel in one host. Tests call make() first, because the gain helpers read the
// channel from the host and dereference it without a check.
class GeqPanelTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        show();
    }
    void TearDown() override
    {
        // The panel is a Qt child of the host. Were the host destroyed first, it would delete the
        // panel too, and the unique_ptr would then delete it a second time.
        panel.reset();
        host.reset();
        ConsoleTest::TearDown();
    }
    // May be called repeatedly within a test: the old panel goes before the old host is replaced,
    // for the same ownership reason as in TearDown(). Host and panel get the same channel, so
    // "#SEL_CH" addresses and the panel's own ones agree.
    void make(std::int32_t kind, std::int32_t index)
    {
        panel.reset();
        host = std::make_unique<GeqHost>(screen->window.rootWidget(), ZorvanChInfo(kind, index));
        host->show();
        panel = std::make_unique<Widget_GEQ>(host.get(), ZorvanChInfo(kind, index), nullptr);
        panel->setGeometry(0, 0, 700, 440);
        panel->show();
        settle();
    }
    // Builds the address from the host's channel, so it follows the latest make(). For band 3 it
    // ends in "/GEQ:0/Band:3/Gain:0"; bands count from 0.
    QString gainAddress(int band) const
    {
        return QString::fromStdString(host->channel.getText(ZorvanChInfo::kStyleAddress)) +
               QStringLiteral("/GEQ:0/Band:%1/Gain:0").arg(band);
    }
    // Gains are stored in hundredths of the unit the curve uses: a stored 900 gives a curve peak
    // near 9.0.
    std::int32_t gain(int band) { return read(gainAddress(band).toUtf8().constData()); }
    void setGain(int band, std::int32_t value) { write(gainAddress(band).toUtf8().constData(), HVariant(value)); }
    // Only the type differs between the controls these tests imitate; the other parts of the id
    // stay fixed.
    static UIWidgets::PanelId control(std::uint32_t type)
    {
        UIWidgets::PanelId id;
        (void)id.set(1, 0, type, 0, 0);
        return id;
    }
    // Sends the turn synchronously and then has the GUI process the memory changes, so a caller
    // can read the resulting parameters on its next line. The id has type 8, the same one the push
    // tests hand to button().
    void encoder(QWidget* target, int delta)
    {
        UIWidgets::HUIEncoderEvent ev(control(8), delta, 1, false);
        (void)QCoreApplication::sendEvent(target, &ev);
        (void)gui->onMemoryChangedEvent();
    }
    // Press and release share one event class and differ in the event type alone, which comes from
    // the PanelEventTypes table at run time.
    void button(QWidget* target, std::uint32_t type, bool press)
    {
        const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
        UIWidgets::HUIButtonEvent ev(control(type), press ? t.buttonPress : t.buttonRelease);
        (void)QCoreApplication::sendEvent(target, &ev);
        (void)gui->onMemoryChangedEvent();
    }
    // Mouse events with the left button held, sent straight to the widget.
    static void mouse(QWidget* w, QEvent::Type type, const QPoint& pos)
    {
        // Qt reports in buttons() what is still down after the event, so a release must carry no
        // held button while a press and a move carry the left one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        // A move is caused by no button, so button() is empty for it even though the left button
        // is held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent ev(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
        (void)QCoreApplication::sendEvent(w, &ev);
    }
    // Gives -1 when the focus is on nothing or on a widget that isn't a slider. Otherwise the
    // slider's tag is the band index.
    int focusedBand() const
    {
        auto* s = qobject_cast<Widget_Slider*>(QApplication::focusWidget());
        return s != nullptr ? static_cast<int>(s->tag()) : -1;
    }

    std::unique_ptr<GeqHost> host;
    std::unique_ptr<Widget_GEQ> panel;
};

// Checks the geometry, the bindings of the slots and the panel's own address tokens, first on a
// Stereo channel and then on an Input channel, for which the tokens have no expansion.
TEST_F(GeqPanelTest, LayoutBindsEveryBandAndTheMacrosExpandOnlyForMixAndStereo)
{
    make(ZorvanChInfo::kStereo, 1);
    for (int b = 0; b < 31; ++b) {
        SCOPED_TRACE(b);
        Widget_Slider* s = panel->bandSlider(b);
        ASSERT_NE(s, nullptr);
        // Object names count from 1 with two digits: band 0 is "SliderFader01" and band 30 is
        // "SliderFader31".
        EXPECT_EQ(s->objectName(), QStringLiteral("SliderFader%1").arg(b + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(s->x(), 16 + 63 * b);
        ASSERT_NE(s->modelData(0), nullptr);
        ASSERT_NE(panel->bandLabel(b), nullptr);
    }
    // Band 30 starts at 16 + 63 * 30 = 1906, so a right edge of 1999 means a width of 93. Faders
    // are wider than their spacing of 63 and neighbours overlap by 30 pixels.
    EXPECT_EQ(panel->bandSlider(30)->geometry().right() + 1, 1999);
    EXPECT_EQ(panel->graphOverview()->size(), QSize(575, 57));
    // A QRect built from two points includes both corners, so this window is 161 pixels wide and
    // 57 high. That is the visible share of the faders: 575 * 567 / 2016, rounded down.
    EXPECT_EQ(panel->overviewWindow(), QRect(QPoint(0, 0), QPoint(160, 56)));
    // Every slot binds; the band gains as one node, the relation not on a
    // Stereo channel (it has none).
    for (std::uint32_t slot = 0; slot < 12; ++slot) {
        if (slot == Widget_GEQ::kSlotRelation)
            continue;
        // The band gain slot binds a whole node rather than one parameter, so it's checked through
        // isNodeBinding() instead of modelData().
        if (slot == Widget_GEQ::kSlotBandGain)
            EXPECT_TRUE(panel->slot(slot)->isNodeBinding());
        else
            EXPECT_NE(panel->modelData(slot), nullptr) << slot << " " << panel->parameterName(slot).toStdString();
    }

    QString a = QStringLiteral("/Setup/RecallSafe:0/QZ:0/#SEL_RSAFE_FXTYPE/Target:0");
    EXPECT_TRUE(panel->expandAddress(nullptr, a));
    EXPECT_EQ(a, QStringLiteral("/Setup/RecallSafe:0/QZ:0/Stereo:1/Target:0"));
    QString g = QStringLiteral("#GAIN_BAND_SEL_CH/GEQ/Band/Gain");
    EXPECT_TRUE(panel->expandAddress(nullptr, g));
    EXPECT_EQ(g, QStringLiteral("/Mixing/Stereo/GEQ/Band/Gain"));
    QString sel = QStringLiteral("#SEL_CH/GEQ:0/On:0");
    // The panel leaves "#SEL_CH" to its host, so expanding it here must report false.
    EXPECT_FALSE(panel->expandAddress(nullptr, sel));

    // With an Input channel the expansion is refused, the address must stay exactly as it was, and
    // the meter update returns an error result.
    Widget_GEQ other(nullptr, ZorvanChInfo(ZorvanChInfo::kInput, 0), nullptr);
    QString b = QStringLiteral("/Setup/RecallSafe:0/QZ:0/#SEL_RSAFE_FXTYPE/Target:0");
    EXPECT_FALSE(other.expandAddress(nullptr, b));
    EXPECT_EQ(b, QStringLiteral("/Setup/RecallSafe:0/QZ:0/#SEL_RSAFE_FXTYPE/Target:0"));
    EXPECT_EQ(other.updateMeters(), 0x80000000u);
}

// The highlight needs SafeOn together with a fitting Target. With SafeOn at 1, targets 9 and 0
// give the highlight colour and 4 the plain one.
TEST_F(GeqPanelTest, RecallSafeColourFollowsOnAndTarget)
{
    make(ZorvanChInfo::kStereo, 1);
    auto* label = panel->findChild<UIWidgets::PALabel*>(QStringLiteral("LabelRecallSafe"));
    ASSERT_NE(label, nullptr);
    write("/Setup/RecallSafe:0/QZ:0/Stereo:1/SafeOn:0", HVariant(std::int32_t(1)));
    write("/Setup/RecallSafe:0/QZ:0/Stereo:1/Target:0", HVariant(std::int32_t(9)));
    EXPECT_EQ(label->textColor(), QColor(QStringLiteral("#82C212")));
    write("/Setup/RecallSafe:0/QZ:0/Stereo:1/Target:0", HVariant(std::int32_t(4)));
    EXPECT_EQ(label->textColor(), QColor(QStringLiteral("#DADADA")));
    write("/Setup/RecallSafe:0/QZ:0/Stereo:1/Target:0", HVariant(std::int32_t(0)));
    EXPECT_EQ(label->textColor(), QColor(QStringLiteral("#82C212")));
    // Target is still 0 from the step before, which gave the highlight, so the plain colour can
    // only come from switching SafeOn off.
    write("/Setup/RecallSafe:0/QZ:0/Stereo:1/SafeOn:0", HVariant(std::int32_t(0)));
    EXPECT_EQ(label->textColor(), QColor(QStringLiteral("#DADADA")));
}

// Mix index 5 is the right half of the pair 4 and 5, shown as AUX5 and AUX6. The right tab is
// therefore the active one, and the stereo meters read elements 4 and 5 whichever half the panel
// belongs to.
TEST_F(GeqPanelTest, PairedMixShowsAuxTabsMetersOnThePairAndLinkLWritesNothingOnEven)
{
    // Both halves are marked before the panel is made, so its first state is already the paired
    // one. The unpairing further down then covers a change while the panel is open.
    write("/Mixing/Mix:5/Signal:0/Relation:0", HVariant(std::int32_t(1)));
    write("/Mixing/Mix:4/Signal:0/Relation:0", HVariant(std::int32_t(1)));
    make(ZorvanChInfo::kMix, 5);
    auto* l = panel->findChild<UIWidgets::PAButton*>(QStringLiteral("LinkL"));
    auto* r = panel->findChild<UIWidgets::PAButton*>(QStringLiteral("LinkR"));
    auto* stL = panel->findChild<Widget_Meter*>(QStringLiteral("MeterStL"));
    auto* stR = panel->findChild<Widget_Meter*>(QStringLiteral("MeterStR"));
    auto* mono = panel->findChild<Widget_Meter*>(QStringLiteral("MeterMono"));
    ASSERT_TRUE(l && r && stL && stR && mono);
    EXPECT_FALSE(l->isHidden());
    EXPECT_EQ(l->text(), QStringLiteral("AUX5"));
    EXPECT_EQ(r->text(), QStringLiteral("AUX6"));
    EXPECT_EQ(r->state(), 1);
    EXPECT_EQ(l->state(), 0);
    EXPECT_TRUE(mono->isHidden());
    EXPECT_EQ(stL->accessor().element, 4u);
    EXPECT_EQ(stR->accessor().element, 5u);
    EXPECT_EQ(stL->accessor().bank, static_cast<std::uint32_t>(ZorvanMeterPool::getMeterId(5, 18)));

    // LinkL on the odd channel selects its partner; LinkR does nothing.
    write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(std::uint32_t(0)));
    // The tab of the panel's own channel is clicked first, while the selection still holds 0.
    // Clicked after the other tab, it would find the partner's code there.
    QTest::mouseClick(r, Qt::LeftButton);
    (void)gui->onMemoryChangedEvent();
    EXPECT_EQ(static_cast<std::uint32_t>(read("/ConsoleSetup/Common:0/SelectedCH:0")), 0u);
    QTest::mouseClick(l, Qt::LeftButton);
    (void)gui->onMemoryChangedEvent();
    EXPECT_EQ(static_cast<std::uint32_t>(read("/ConsoleSetup/Common:0/SelectedCH:0")),
              ZorvanChInfo(ZorvanChInfo::kMix, 4).encode());

    // Unpaired: only the mono meter, no tabs.
    write("/Mixing/Mix:5/Signal:0/Relation:0", HVariant(std::int32_t(0)));
    // Only Mix 5's own relation was cleared and Mix 4 still holds 1, so the panel's channel alone
    // decides between pair and mono.
    EXPECT_TRUE(l->isHidden());
    EXPECT_FALSE(mono->isHidden());
    EXPECT_EQ(mono->accessor().element, 5u);
}

// Both parameters are set to 1 beforehand, so the zeros read at the end can only come from the
// panel's destruction.
TEST_F(GeqPanelTest, DestroyingThePanelClearsKnobAssignAndTheShiftLamp)
{
    make(ZorvanChInfo::kMix, 0);
    write(kKnobAssign, HVariant(std::int32_t(1)));
    write(kShiftLed, HVariant(std::int32_t(1)));
    panel.reset();
    (void)gui->onMemoryChangedEvent();
    EXPECT_EQ(read(kKnobAssign), 0);
    EXPECT_EQ(read(kShiftLed), 0);
}

// Covers the two ways to change a gain, by drag and by encoder, and checks that neighbouring bands
// stay at 0.
TEST_F(GeqPanelTest, DragsAndEncoderStepsOnBandFadersWriteThatBandsGain)
{
    make(ZorvanChInfo::kMix, 2);
    Widget_Slider* s = panel->bandSlider(3);
    ASSERT_NE(s, nullptr);
    const std::int32_t before = gain(3);
    // The press must land on the knob, so its centre is taken from the slider instead of a fixed
    // point.
    const QPoint knob = s->consoleKnobRect().center();
    mouse(s, QEvent::MouseButtonPress, knob);
    // The pointer climbs 120 pixels in 30 moves of 4. Only the direction is asserted, since the
    // exact gain depends on the fader's scale.
    for (int dy = 4; dy <= 120; dy += 4)
        mouse(s, QEvent::MouseMove, knob - QPoint(0, dy));
    mouse(s, QEvent::MouseButtonRelease, knob - QPoint(0, 120));
    (void)gui->onMemoryChangedEvent();
    EXPECT_GT(gain(3), before);
    for (int b : {2, 4})
        EXPECT_EQ(gain(b), 0) << b;

    // Encoder with knob assign off changes the gain of the fader it reaches.
    write(kKnobAssign, HVariant(std::int32_t(0)));
    Widget_Slider* t = panel->bandSlider(10);
    t->setFocus(Qt::OtherFocusReason);
    const std::int32_t g10 = gain(10);
    encoder(t, -3);
    EXPECT_LT(gain(10), g10);
    EXPECT_EQ(gain(9), 0);
    // The selected band is mirrored into the console status, so BandSelect follows to band 10.
    EXPECT_EQ(read("/ConsoleStatus/GUI:0/GEQ:0/BandSelect:0"), 10);
}

// With knob assign on, a turn walks the focus and leaves gains alone. A push toggles the flag on
// release, unless the encoder was turned while it was down.
TEST_F(GeqPanelTest, KnobAssignMovesTheFocusAndPushToggleOnlyWithoutTurning)
{
    make(ZorvanChInfo::kMix, 0);
    write(kKnobAssign, HVariant(std::int32_t(1)));
    Widget_Slider* s28 = panel->bandSlider(28);
    s28->setFocus(Qt::OtherFocusReason);
    encoder(s28, 2);
    // Two steps from band 28 reach band 30, the last one.
    EXPECT_EQ(focusedBand(), 30);
    EXPECT_EQ(gain(28), 0);

    s28->setFocus(Qt::OtherFocusReason);
    // With band 30 disabled, the same two steps have no valid target. The focus must stay on 28
    // and not settle on 29 halfway.
    panel->bandSlider(30)->setEnabled(false);
    encoder(s28, 2);
    EXPECT_EQ(focusedBand(), 28);
    encoder(s28, 0);
    EXPECT_EQ(focusedBand(), 28);
    panel->bandSlider(30)->setEnabled(true);

    // Push, turn, release: no toggle. Push, release: toggle.
    button(s28, 8, true);
    encoder(s28, 1);
    // The turn in between uses up the push: the release leaves the flag at 1 and returns the push
    // state to 0, so the next push starts fresh.
    button(s28, 8, false);
    EXPECT_EQ(read(kKnobAssign), 1);
    EXPECT_EQ(panel->knobPushState(), 0);
    // The turn may have moved the focus off band 28, so the next push goes to whichever slider
    // holds it now.
    Widget_Slider* f = qobject_cast<Widget_Slider*>(QApplication::focusWidget());
    ASSERT_NE(f, nullptr);
    button(f, 8, true);
    button(f, 8, false);
    EXPECT_EQ(read(kKnobAssign), 0);
}

// One key has two meanings, told apart by how long it is held: a short press toggles knob assign,
// a long one sets the focused band's gain to 0.
TEST_F(GeqPanelTest, ShiftHeldResetsTheFocusedBandAndAShortShiftTogglesKnobAssign)
{
    make(ZorvanChInfo::kMix, 1);
    setGain(5, 600);
    panel->bandSlider(5)->setFocus(Qt::OtherFocusReason);
    write(kKnobAssign, HVariant(std::int32_t(0)));

    // These events go to the panel itself, not to a fader; the band affected is the one that has
    // the focus.
    button(panel.get(), 7, true);
    button(panel.get(), 7, false);
    EXPECT_EQ(read(kKnobAssign), 1);
    EXPECT_EQ(gain(5), 600);

    button(panel.get(), 7, true);
    // The reset comes while the key is still down, after a delay. qWaitFor runs the event loop so
    // time can pass, and the lambda processes memory changes before each read. It gives up after
    // 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        (void)gui->onMemoryChangedEvent();
        return gain(5) == 0;
    }, 20000));
    // Releasing after the long press must not count as a short one as well, so the flag keeps the
    // 1 from the first press.
    button(panel.get(), 7, false);
    EXPECT_EQ(read(kKnobAssign), 1);
}

// A band counts as used while its gain isn't 0, and at most 12 may be used at once. At the limit
// the unused faders and their labels are disabled, so no thirteenth band can be started.
TEST_F(GeqPanelTest, TwelveBandsInUseLeaveOnlyThoseFadersEditable)
{
    make(ZorvanChInfo::kMix, 3);
    auto* label = panel->findChild<UIWidgets::PALabel*>(QStringLiteral("AvailableBands"));
    ASSERT_NE(label, nullptr);
    for (int b = 0; b < 12; ++b)
        setGain(b * 2, 300);
    EXPECT_EQ(label->text(), QStringLiteral("0"));
    for (int b = 0; b < 31; ++b) {
        // The loop above used bands 0, 2, 4 up to 22, hence the even ones below 24.
        const bool inUse = b % 2 == 0 && b < 24;
        EXPECT_EQ(panel->bandSlider(b)->isEnabled(), inUse) << b;
        EXPECT_EQ(panel->bandLabel(b)->isEnabled(), inUse) << b;
    }
    // Returning one band to 0 frees one place, and with it all 31 faders become editable again.
    setGain(0, 0);
    EXPECT_EQ(label->text(), QStringLiteral("1"));
    for (int b = 0; b < 31; ++b)
        EXPECT_TRUE(panel->bandSlider(b)->isEnabled()) << b;
    // Valid bands are 0 to 30, so 31 is the first index to be refused.
    EXPECT_EQ(panel->selectBandFromStatus(31), 0x80000000u);
}

TEST_F(GeqPanelTest, TheFreeBandCountIsCaptionedAndHasRoomForTwoDigits)
{
    // Measured in the console's fonts, as the panel paints on the console.
    if (!ZgTest::consoleFontsLoaded()) {
        GTEST_SKIP() << "console fonts not built (fonts-mplus missing)";
    }
    make(ZorvanChInfo::kMix, 3);
    auto* count = panel->findChild<UIWidgets::PALabel*>(QStringLiteral("AvailableBands"));
    auto* caption = panel->findChild<UIWidgets::PALabel*>(QStringLiteral("AvailableBandsCaption"));
    ASSERT_NE(count, nullptr);
    ASSERT_NE(caption, nullptr);
    // With no band in use all 12 are free, which is also the widest text the count has to hold.
    EXPECT_EQ(count->text(), QStringLiteral("12"));
    EXPECT_EQ(caption->text(), QStringLiteral("Free Bands"));
    EXPECT_TRUE(caption->isVisible());
    for (UIWidgets::PALabel* label : {count, caption}) {
        SCOPED_TRACE(label->objectName().toStdString());
        const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(label->fontId()));
        // The font is looked up by the label's own font id, so the check follows a change of font
        // or of label size.
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
        EXPECT_LE(metrics.height(), label->height());
        // Nothing else of the panel lies on the count or its caption.
        for (QWidget* other : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Hidden siblings may share the space, so only visible direct children of the panel
            // are compared.
            if (other != label && other->isVisible()) {
                EXPECT_FALSE(other->geometry().intersects(label->geometry()))
                    << other->metaObject()->className() << " '" << other->objectName().toStdString() << "'";
            }
        }
    }
    // The on button's pictures carry its word: it writes none over them.
    auto* on = panel->findChild<UIWidgets::PAButton*>(QStringLiteral("GEQOn"));
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(on->text().isEmpty());
}

// The graph strip stands for the whole fader range: its window and the scroll area's offset move
// together, in either case limited to their own travel.
TEST_F(GeqPanelTest, OverviewWindowDragsStopsAtTheEdgeAndAPressOutsideCentresIt)
{
    make(ZorvanChInfo::kMix, 0);
    QWidget* graph = panel->graphOverview();
    UIWidgets::PAScrollArea* scroll = panel->faderScroll();
    // Flat curve along the middle line.
    (void)graph->grab();
    // The first and last points close the polygon and don't belong to the curve, so the loop skips
    // them.
    ASSERT_GT(panel->curvePolygon().size(), 2);
    for (int i = 1; i < panel->curvePolygon().size() - 1; ++i)
        ASSERT_EQ(panel->curvePolygon()[i].y(), 29.0);

    const int width = panel->overviewWindow().width();
    // The press at x 50 lies inside the window, which begins as 0 to 160, so it starts a drag. The
    // moves run on to 700, well past the 575 pixel graph, to force the stop at the edge.
    mouse(graph, QEvent::MouseButtonPress, QPoint(50, 20));
    for (int x = 60; x <= 700; x += 20)
        mouse(graph, QEvent::MouseMove, QPoint(x, 20));
    EXPECT_TRUE(panel->isDraggingWindow());
    mouse(graph, QEvent::MouseButtonRelease, QPoint(700, 20));
    EXPECT_FALSE(panel->isDraggingWindow());
    EXPECT_EQ(panel->overviewWindow().left(), 575 - width);
    EXPECT_EQ(panel->overviewWindow().width(), width);
    // The content is 2016 wide and 567 of it is visible, so the largest offset is 1449.
    EXPECT_EQ(scroll->offsetValue(), 2016 - 567);
    int first = 0, last = 0;
    ASSERT_EQ(panel->visibleBands(&first, &last, false), 0u);
    // At offset 1449 band 23 starts at 16 + 63 * 23 = 1465 and is in view. Band 22 starts at 1402,
    // is cut off on the left and isn't counted.
    EXPECT_EQ(first, 23);
    EXPECT_EQ(last, 30);

    // A press outside the window centres it there and scrolls at once.
    mouse(graph, QEvent::MouseButtonPress, QPoint(200, 20));
    mouse(graph, QEvent::MouseButtonRelease, QPoint(200, 20));
    EXPECT_EQ(panel->overviewWindow().left(), 200 - width / 2);
    const int graphExtent = 575 - width;
    // Worked through: the window is 161 wide, so its left edge is 200 - 80 = 120 and its travel
    // 575 - 161 = 414. The offset is 1449 * 120 / 414 = 420.
    EXPECT_EQ(scroll->offsetValue(), (2016 - 567) * (200 - width / 2) / graphExtent);
    EXPECT_FALSE(scroll->isAnimating());
}

// Moving the window repaints the graph but must reuse the curve; one changed gain costs exactly
// one new computation at the next paint.
TEST_F(GeqPanelTest, CurveCacheRecomputesOnlyWhenTheGainsChange)
{
    make(ZorvanChInfo::kMix, 0);
    QWidget* graph = panel->graphOverview();
    (void)graph->grab();
    // The count is taken after a first paint, so the initial computation isn't charged to the
    // presses that follow.
    const int computed = panel->curveComputations();
    for (int x = 100; x < 400; x += 50) {
        mouse(graph, QEvent::MouseButtonPress, QPoint(x, 20));
        mouse(graph, QEvent::MouseButtonRelease, QPoint(x, 20));
        (void)graph->grab();
    }
    EXPECT_EQ(panel->curveComputations(), computed);
    setGain(17, 900);
    (void)graph->grab();
    EXPECT_EQ(panel->curveComputations(), computed + 1);
    double peak = -1e9;
    for (double v : panel->curveData().total)
        peak = std::max(peak, v);
    EXPECT_NEAR(peak, 9.0, 0.3);
}

// The target reads 10 for Stereo index 1 and 1 for Mix index 0. Releasing clears it to 0 and
// switches GEQ on fader off as well.
TEST_F(GeqPanelTest, TargetGEQNamesTheChannelOnlyWhileGEQOnFaderIsOn)
{
    make(ZorvanChInfo::kStereo, 1);
    const char* target = "/ConsoleStatus/Common:0/GEQOnFader:0/TargetGEQ:0";
    write("/ConsoleSetup/Common:0/GEQOnFader:0/On:0", HVariant(std::int32_t(1)));
    EXPECT_EQ(read(target), 10);
    make(ZorvanChInfo::kMix, 0);
    EXPECT_EQ(panel->updateTargetGEQ(), 0u);
    (void)gui->onMemoryChangedEvent();
    EXPECT_EQ(read(target), 1);
    EXPECT_FALSE(hlib_failed(panel->releaseGEQOnFader()));
    (void)gui->onMemoryChangedEvent();
    EXPECT_EQ(read(target), 0);
    EXPECT_EQ(read("/ConsoleSetup/Common:0/GEQOnFader:0/On:0"), 0);
}

// The model is set before each make(), so that the panel is built for it. The QZ2 has three fader
// pages and shows the assign button; the rack model hides it.
TEST_F(GeqPanelTest, FaderPagesFollowTheStripOnQZ2AndShowFaderPageScrolls)
{
    ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ2), 0u);
    make(ZorvanChInfo::kMix, 0);
    ASSERT_EQ(panel->faderPageTable()->pageCount, 3u);
    EXPECT_FALSE(panel->findChild<UIWidgets::PAButton*>(QStringLiteral("FaderAssign"))->isHidden());
    // This is offset 515, 11 pixels past band 8's stop at 504, so a position slightly off a stop
    // still counts as the page starting at band 8.
    panel->faderScroll()->setOffsetValue(8 * 63 + 31 - 20);
    EXPECT_EQ(panel->faderPageIndex(), 1u);
    (void)gui->onMemoryChangedEvent();
    // The start band is written for other channels too: the panel shows Mix 0, yet Mix 3 and
    // Stereo 1 get the 8.
    EXPECT_EQ(read("/ConsoleSetup/Common:0/GEQOnFader:0/Mix:3/StartBand:0"), 8);
    EXPECT_EQ(read("/ConsoleSetup/Common:0/GEQOnFader:0/Stereo:1/StartBand:0"), 8);
    ASSERT_EQ(panel->showFaderPage(0, 0, 30, -1), 0u);
    EXPECT_EQ(panel->faderScroll()->offsetValue(), 22 * 63);

    ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZRack), 0u);
    make(ZorvanChInfo::kMix, 0);
    EXPECT_TRUE(panel->findChild<UIWidgets::PAButton*>(QStringLiteral("FaderAssign"))->isHidden());
    // The product info is a singleton, so the model is set back to QZ6 for the tests that run
    // later.
    ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6), 0u);
}

// A panel of a Mix whose host expands nothing: its "#SEL_CH" addresses
// stay unbound, and the band points of the overview graph are read through
// requests of their own of addresses that nobody observes, nested inside
// the request of the first band. The graph paints them (under the
// sanitizers: no handle is used after it ended) and keeps following the
// gains.
TEST_F(GeqPanelTest, AMixPanelWithoutAHostPaintsItsBandPointsAndFollowsTheGains)
{
    ASSERT_EQ(registerResources(), 0u);
    UIWidgets::PAWidget plain(screen->window.rootWidget());
    plain.setGeometry(0, 0, 800, 480);
    plain.show();
    const char* const first = "/Mixing/Mix:2/GEQ:0/Band:0/Gain:0";
    const char* const fifth = "/Mixing/Mix:2/GEQ:0/Band:4/Gain:0";
    write(first, HVariant(std::int32_t(-600)));
    write(fifth, HVariant(std::int32_t(450)));
    auto geq = std::make_unique<Widget_GEQ>(&plain, ZorvanChInfo(ZorvanChInfo::kMix, 2), nullptr);
    geq->setGeometry(0, 0, 700, 440);
    geq->show();
    settle();
    ASSERT_NE(geq->graphOverview(), nullptr);
    // Round 0 sees the gains written before the panel existed; round 1 sees those written at the
    // end of round 0, which proves that the panel follows changes.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QImage painted = geq->graphOverview()->grab().toImage();
        EXPECT_FALSE(painted.isNull());
        HVariant a;
        HVariant b;
        EXPECT_EQ(geq->bandGain(0, a), 0u);
        EXPECT_EQ(geq->bandGain(4, b), 0u);
        EXPECT_EQ(a.toInt(), round == 0 ? -600 : 300);
        EXPECT_EQ(b.toInt(), round == 0 ? 450 : -150);
        write(first, HVariant(std::int32_t(300)));
        write(fifth, HVariant(std::int32_t(-150)));
        settle();
    }
    (void)geq->grab();
    geq.reset();
    EXPECT_EQ(read(first), 300);
}

class GeqRtaOffset : public Widget_GEQ::ICallBack {
public:
    int rtaOffset() override { return 258; }  // the low 8 bits count: +2
};

// The panel is built by hand because make() passes no callback. paintRTA() then draws into a
// separate image, where single pixels can be checked.
TEST_F(GeqPanelTest, AnalyserBarsFollowTheLevelCodesPlusTheOffsetInEightBits)
{
    ASSERT_EQ(registerResources(), 0u);
    GeqRtaOffset offset;
    host = std::make_unique<GeqHost>(screen->window.rootWidget(), ZorvanChInfo(ZorvanChInfo::kMix, 0));
    panel = std::make_unique<Widget_GEQ>(host.get(), ZorvanChInfo(ZorvanChInfo::kMix, 0), &offset);
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    std::uint8_t codes[31] = {};
    codes[0] = 66;   // 68: one pixel, below two: nothing
    codes[1] = 67;   // 69: a bar one pixel high
    codes[2] = 125;  // 127 counts as 126: 44 pixels
    codes[3] = 254;  // 256 wraps to 0: nothing
    ASSERT_FALSE(hlib_failed(pool.setLevelValues(61, 0, codes, 31, false)));
    const METERPOOL::MeterBank* bank = pool.getBank(61);
    ASSERT_NE(bank, nullptr);
    // Makes sure the pool holds the codes unaltered, so that a wrong bar points at the painting
    // and not at the meter data.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(bank->levels()[i].load(), codes[i]) << i;
    QImage image(575, 57, QImage::Format_ARGB32);
    // Starting fully transparent makes a painted pixel recognisable by its alpha.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        ASSERT_EQ(panel->paintRTA(*panel->graphOverview(), painter), 0u);
    }
    // Bands 1 (one pixel at y 55) and 2 (44 pixels from y 12) are copies of
    // the analyser picture; everything else stays untouched.
    const QImage rta = QImage(QStringLiteral(":/GEQ/GEQ_bg_graph_RTA")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(rta.size(), QSize(575, 57));
    // Bars are 15 wide and 18 apart, at x = 10 + 18 * band: 28 for band 1 and 46 for band 2. Both
    // end on row 55, so the taller one starts at 55 - 44 + 1 = 12.
    const QRect bars[2] = {QRect(28, 55, 15, 1), QRect(46, 12, 15, 44)};
    for (const QRect& r : bars) {
        EXPECT_EQ(image.copy(r), rta.copy(r)) << r.x();
        // Guards against an empty comparison: if the picture were transparent here, an image with
        // no bar at all would match it.
        bool visible = false;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                visible = visible || qAlpha(rta.pixel(x, y)) != 0;
        EXPECT_TRUE(visible) << r.x();
    }
    int outside = 0;
    for (int y = 0; y < 57; ++y)
        for (int x = 0; x < 575; ++x)
            if (!bars[0].contains(x, y) && !bars[1].contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                ++outside;
    EXPECT_EQ(outside, 0);
    // The meter pool is shared by the whole process, so the bank is zeroed again.
    std::uint8_t zeros[31] = {};
    (void)pool.setLevelValues(61, 0, zeros, 31, false);
}

// Runs with the editor's application type, read from a settings file in a
// scratch working directory; the console type comes back after.
class GeqEditorTest : public GeqPanelTest {
protected:
    // The editor type has to be in place before the base fixture builds the GUI, and TearDown()
    // undoes it in the reverse order.
    void SetUp() override
    {
        editor = std::make_unique<ZgTest::EditorApplication>(ZORVAN::ZorvanProductInfo::kModelQZ2);
        ASSERT_TRUE(editor->ok);
        GeqPanelTest::SetUp();
    }
    void TearDown() override
    {
        GeqPanelTest::TearDown();
        editor.reset();
    }
    std::unique_ptr<ZgTest::EditorApplication> editor;
};

// 5 is a marker value: scrolling to the end, setting the channel and asking for GEQ on fader must
// all leave it as it is. setGEQOnFader() still reports success although nothing is switched on.
TEST_F(GeqEditorTest, TheEditorHidesFaderAssignAndNeverWritesAStartBand)
{
    const char* start = "/ConsoleSetup/Common:0/GEQOnFader:0/Mix:0/StartBand:0";
    write(start, HVariant(std::int32_t(5)));
    make(ZorvanChInfo::kMix, 0);
    EXPECT_TRUE(panel->findChild<UIWidgets::PAButton*>(QStringLiteral("FaderAssign"))->isHidden());
    panel->faderScroll()->setOffsetValue(1449);
    EXPECT_EQ(panel->setChannel(ZorvanChInfo(ZorvanChInfo::kMix, 0)), 0u);
    EXPECT_EQ(panel->setGEQOnFader(true), 0u);
    (void)gui->onMemoryChangedEvent();
    EXPECT_EQ(read(start), 5);
    EXPECT_EQ(read("/ConsoleSetup/Common:0/GEQOnFader:0/On:0"), 0);
    EXPECT_EQ(panel->faderPageIndex(), 0u);
}

// Checks the two static helpers with plain numbers; no panel or memory is needed.
TEST(GeqOverview, RtaHeightsAndGradientStops)
{
    EXPECT_EQ(Widget_GEQ::rtaBarHeight(66), 0);
    EXPECT_EQ(Widget_GEQ::rtaBarHeight(68), 1);
    EXPECT_EQ(Widget_GEQ::rtaBarHeight(69), 2);
    // 45 is the ceiling, reached at 122 at the latest. From 68 to 122 the height grows by 44 over
    // 54 codes, so it's less than one pixel per code.
    EXPECT_EQ(Widget_GEQ::rtaBarHeight(122), 45);
    EXPECT_EQ(Widget_GEQ::rtaBarHeight(130), 45);
    EXPECT_EQ(Widget_GEQ::rtaBarHeight(-4), 0);
    QLinearGradient left;
    // The range begins at 0.0, but its first inner stop is held at 0.02, which keeps it apart from
    // the gradient's own start.
    Widget_GEQ::setCurveGradientStops(left, 0.0, 0.3, Qt::white, Qt::green);
    EXPECT_EQ(left.stops().size(), 6);
    EXPECT_EQ(left.stops()[1], QGradientStop(0.02, QColor(Qt::green)));
    QLinearGradient right;
    // The mirror case: the end at 0.99 is pulled back to 0.98.
    Widget_GEQ::setCurveGradientStops(right, 0.5, 0.99, Qt::white, Qt::green);
    EXPECT_EQ(right.stops().size(), 6);
    EXPECT_EQ(right.stops()[4], QGradientStop(0.98, QColor(Qt::green)));
}

}  // namespace

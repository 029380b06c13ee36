// The parameter label and the module panel base: binding by the panel's
// channel, the selected module and the focus moving between panels, and the
// open button with its touch area.
#include "selch_panel_test_support.h"

#include "SelChModule/Widget_SelChModuleComp.h"
#include "SelChModule/Widget_SelChModuleGate.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QTest>

namespace {

using namespace ZORVAN;
using PanelsTest::PanelsFixture;
using ZgTest::viewLogs;

// "#SEL_CH" is a placeholder that expandAddress() replaces with the address of a channel, so one
// name serves whichever channel is selected.
constexpr const char* kPanelsFader = "#SEL_CH/Fader:0/Level:0";

// Follows one label through its three states: named but unbound, bound by setChInfo(), and bound
// but disabled. The first and the last draw at opacity 0.3, the middle one at 1.0.
TEST_F(PanelsFixture, LabelWithoutChannelStaysUnboundAndDrawsDimmed)
{
    Widget_ParameterLabel label(host);
    EXPECT_EQ(label.objectName(), QStringLiteral("Widget_ParameterLabel"));
    EXPECT_FALSE(label.valueDisplay());
    for (std::uint32_t slot = 0; slot < label.slotCount(); ++slot) {
        EXPECT_EQ(label.modelData(slot), nullptr) << slot;  // nothing taken over from the host
        EXPECT_TRUE(label.parameterName(slot).isEmpty()) << slot;
    }
    (void)label.setParameterName(QLatin1String(kPanelsFader), 0, true);
    (void)label.setText(QStringLiteral("LEVEL"));
    // The name is kept but cannot be resolved yet. The binding is made later by setChInfo(),
    // without naming the parameter again.
    EXPECT_EQ(label.modelData(0), nullptr);
    EXPECT_DOUBLE_EQ(label.contentOpacity(), 0.3);
    EXPECT_TRUE(label.valueText().isEmpty());
    QString address = QLatin1String(kPanelsFader);
    // The string is changed in place. With no channel anywhere the call still returns true and
    // leaves the placeholder, so the result does not tell whether anything was replaced.
    EXPECT_TRUE(label.expandAddress(nullptr, address));
    EXPECT_EQ(address, QLatin1String(kPanelsFader));
    EXPECT_FALSE(label.grab().isNull());

    // Written before the label is bound, so the value must be picked up by the binding itself and
    // not by a later change.
    put(QStringLiteral("/Mixing/InputChannel:2/Fader:0/Level:0"), -1000);
    EXPECT_EQ(label.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 2)), 0u);
    ASSERT_NE(label.modelData(0), nullptr);
    EXPECT_EQ(label.intValue(0), -1000);
    EXPECT_DOUBLE_EQ(label.contentOpacity(), 1.0);
    EXPECT_FALSE(label.valueText().isEmpty());
    EXPECT_EQ(label.text(), QStringLiteral("LEVEL"));  // the caption, not the value
    address = QLatin1String(kPanelsFader);
    EXPECT_TRUE(label.expandAddress(nullptr, address));  // the label's own channel ends the walk
    EXPECT_EQ(address, QStringLiteral("/Mixing/InputChannel:2/Fader:0/Level:0"));

    // The channel and the binding stay; disabling alone is enough to dim the label.
    label.setEnabled(false);
    EXPECT_DOUBLE_EQ(label.contentOpacity(), 0.3);
    EXPECT_FALSE(label.grab().isNull());
}

// Walks the compressor panel through a stereo input, a Mix and a DCA. The overview decides by the
// channel's modules whether a panel is shown and given the channel, so a hidden panel may hold an
// older one.
TEST_F(PanelsFixture, PanelsTakeTheChannelOnlyWhileItHasTheirModule)
{
    auto* comp = panelOf<Widget_SelChModuleComp>(Widget_SelChModuleAbstract::kModuleComp);
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->geometry(), QRect(QPoint(553, 214), QPoint(796, 425)));
    EXPECT_NE(comp->modelData(0), nullptr);  // the selected module is bound at once
    // This address has no channel placeholder, which is why slot 0 can be bound before a channel
    // is chosen.
    EXPECT_EQ(comp->parameterName(0), QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress));

    // A stereo input has no compressor: the panel is hidden and keeps what
    // it had.
    setChannel(ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    // isVisibleTo() asks about the panel relative to the overview, whether or not the window
    // itself is on screen.
    EXPECT_FALSE(comp->isVisibleTo(host));
    EXPECT_FALSE(comp->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kStIn, 0)));

    put(QStringLiteral("/Mixing/Mix:4/Comp:0/On:0"), 1);
    put(QStringLiteral("/Mixing/Mix:4/Comp:0/Bank:0/Compressor:0/Threshold:0"), -600);
    setChannel(ZorvanChInfo(ZorvanChInfo::kMix, 4));
    EXPECT_TRUE(comp->isVisibleTo(host));
    EXPECT_TRUE(comp->chInfo().isSameChannel(ZorvanChInfo(ZorvanChInfo::kMix, 4)));
    EXPECT_EQ(comp->intValue(Widget_SelChModuleComp::kSlotOn), 1);
    QString address = QLatin1String(kPanelsFader);
    // The panel fills in its channel but returns false, where a label with its own channel returns
    // true: a caller must look at the address and not take false for "unchanged".
    EXPECT_FALSE(comp->expandAddress(nullptr, address));
    EXPECT_EQ(address, QStringLiteral("/Mixing/Mix:4/Fader:0/Level:0"));
    // The value labels were handed the channel by their panel.
    ASSERT_FALSE(comp->labels().isEmpty());
    EXPECT_EQ(comp->labels().at(0)->intValue(0), -600);

    // A channel without the module hides the panel again.
    setChannel(ZorvanChInfo(ZorvanChInfo::kDCA, 0));
    EXPECT_FALSE(comp->isVisibleTo(host));
}

// A panel of the base alone: what the base does without a subclass's work.
class PanelsBaseOnly : public Widget_SelChModuleAbstract {
public:
    // Sets the protected members that a real panel's constructor would fill, as the base reads its
    // module number and page name from them.
    PanelsBaseOnly(QWidget* parent, std::int32_t kind, const char* view) : Widget_SelChModuleAbstract(parent)
    {
        setObjectName(QStringLiteral("TestPanel%1").arg(kind));
        m_moduleKind = kind;
        m_viewName = QLatin1String(view);
    }
};

// Focus and the selected-module address drive each other: focusing a label writes its panel's
// number (6 for the gate, 7 for the compressor), and writing a number gives that panel's
// remembered label the focus.
TEST_F(PanelsFixture, FocusFollowsTheSelectedModuleBetweenPanels)
{
    show();
    ASSERT_TRUE(host->isCurrentView());
    auto* gate = panelOf<Widget_SelChModuleGate>(Widget_SelChModuleAbstract::kModuleGate);
    auto* comp = panelOf<Widget_SelChModuleComp>(Widget_SelChModuleAbstract::kModuleComp);
    setChannel(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_TRUE(gate->isVisible());
    ASSERT_TRUE(comp->isVisible());
    // Starts from a number that belongs to neither panel, so that 6 can come from nothing but the
    // focus change below.
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 0);

    Widget_ParameterLabel* gateRange = gate->labels().at(1);
    const QString shiftLamp = QStringLiteral("/ConsoleStatus/PanelLEDState:0/Shift:0");
    put(shiftLamp, 1);
    gateRange->setFocus(Qt::OtherFocusReason);
    // setFocus() acts at once, but the panels learn of the new module number when the memory
    // change is delivered.
    deliver();
    EXPECT_EQ(selectedModule(), 6);
    EXPECT_EQ(get(shiftLamp), 0);  // a panel that becomes the selected module puts the Shift lamp out
    EXPECT_TRUE(gate->isSelectedModule());
    // The panel remembers its label by object name, and this name is what the restore further down
    // relies on.
    EXPECT_EQ(gate->lastFocusName(), QStringLiteral("Widget_SelChModuleGate_RANGE"));
    EXPECT_EQ(host->currentPanel(), gate);

    comp->labels().at(0)->setFocus(Qt::OtherFocusReason);
    deliver();
    EXPECT_EQ(selectedModule(), 7);
    // The gate loses the focus but keeps the remembered name.
    EXPECT_FALSE(gateRange->hasFocus());
    EXPECT_TRUE(comp->labels().at(0)->hasFocus());
    EXPECT_EQ(host->currentPanel(), comp);

    // Back at 6 (from the gate page, say): the gate label has the focus again.
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 6);
    // No label was focused by hand this time; the address change alone moved the focus.
    EXPECT_TRUE(gateRange->hasFocus());
    EXPECT_FALSE(comp->labels().at(0)->hasFocus());
    EXPECT_EQ(comp->lastFocusName(), QStringLiteral("Widget_SelChModuleComp_THRESH"));

    // A panel with nothing remembered gets no focus back.
    PanelsBaseOnly fresh(host, 5, "");
    EXPECT_EQ(fresh.restoreChildFocus(), 0x80000000u);

    // Hiding the panel for a channel without its module takes the focus away.
    setChannel(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    EXPECT_FALSE(gate->isVisible());
    EXPECT_FALSE(gateRange->hasFocus());
}

// The touch area widens the open button: a press on it shows the button pressed, and the release
// selects the module and opens its page. The scroll position goes along, stored as "_ChBarScroll"
// in the overview and received as "_ScrollVertical".
TEST_F(PanelsFixture, PressBesideTheOpenButtonOpensThePageWithTheOverviewScroll)
{
    show();
    UIWidgets::ViewHolder* overview = gui->viewHolder(QStringLiteral("View_Overview"));
    ASSERT_NE(overview, nullptr);
    ASSERT_EQ(overview->info().setProperty(QStringLiteral("_ChBarScroll"), 37), 0u);
    auto* gate = panelOf<Widget_SelChModuleGate>(Widget_SelChModuleAbstract::kModuleGate);
    setChannel(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    // Any module but the gate's 6 will do, so that the check after the release proves the click
    // wrote it.
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 3);
    ASSERT_NE(gate->openButton(), nullptr);
    ASSERT_NE(gate->openTouchArea(), nullptr);
    EXPECT_EQ(gate->openButton()->buttonType(), 2u);
    EXPECT_FALSE(gate->openButton()->grab().isNull());

    // (130, 40) lies in the touch area, left of the button.
    const QPoint beside(130, 40);
    // Both checks guard the test itself: if the layout moved, the point might hit the button
    // directly and the touch area would go untested.
    ASSERT_FALSE(gate->openButton()->geometry().contains(beside));
    ASSERT_EQ(gate->childAt(beside), gate->openTouchArea());
    // QTest expects coordinates of the widget it is given, so the point is converted from the
    // panel to the touch area.
    QTest::mousePress(gate->openTouchArea(), Qt::LeftButton, Qt::NoModifier,
                      gate->openTouchArea()->mapFrom(gate, beside));
    EXPECT_TRUE(gate->openButton()->isPressed());
    QTest::mouseRelease(gate->openTouchArea(), Qt::LeftButton, Qt::NoModifier,
                        gate->openTouchArea()->mapFrom(gate, beside));
    deliver();
    EXPECT_EQ(selectedModule(), 6);
    settle();
    // Exactly one opening: press and release together must not open the page twice.
    ASSERT_EQ(viewLogs()[QStringLiteral("View_SelChGate")].opened.size(), 1u);
    EXPECT_EQ(viewLogs()[QStringLiteral("View_SelChGate")].opened.back().value(QStringLiteral("_ScrollVertical")),
              QVariant(37));

    PanelsBaseOnly nameless(host, 5, "");
    EXPECT_EQ(nameless.openModuleView(), 0x80000000u);
    EXPECT_EQ(nameless.objectName(), QStringLiteral("TestPanel5"));
    // Two kinds may share one rectangle, and a kind with no place on the overview yields a null
    // one.
    EXPECT_EQ(Widget_SelChModuleAbstract::panelRect(4), Widget_SelChModuleAbstract::panelRect(6));
    EXPECT_TRUE(Widget_SelChModuleAbstract::panelRect(5).isNull());
}

// The panel keys a panel receives.
class PanelsKeyRecorder : public QObject {
public:
    // Returns false so that the panel still handles the event; the recorder just listens. The cast
    // depends on the type check before it, as other events of the panel pass through here too.
    bool eventFilter(QObject* /*watched*/, QEvent* e) override
    {
        const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
        if (e->type() == t.buttonPress) {
            presses.push_back(static_cast<UIWidgets::HUIButtonEvent*>(e)->id.controlType());
        } else if (e->type() == t.buttonRelease) {
            releases.push_back(static_cast<UIWidgets::HUIButtonEvent*>(e)->id.controlType());
        }
        return false;
    }
    std::vector<std::uint32_t> presses;
    std::vector<std::uint32_t> releases;
};

// Checks both conditions for forwarding, that the panel is the selected module and that it is
// visible, and the one exception by control type.
TEST_F(PanelsFixture, TheOverviewForwardsPanelKeysToTheVisibleCurrentPanelOnly)
{
    show();
    auto* gate = panelOf<Widget_SelChModuleGate>(Widget_SelChModuleAbstract::kModuleGate);
    auto* comp = panelOf<Widget_SelChModuleComp>(Widget_SelChModuleAbstract::kModuleComp);
    // Local recorders need no removal: Qt drops an event filter when its object is destroyed.
    PanelsKeyRecorder gateKeys;
    PanelsKeyRecorder compKeys;
    gate->installEventFilter(&gateKeys);
    comp->installEventFilter(&compKeys);
    setChannel(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 7);
    // For each type the press is sent before its release. Type 4 sits in the middle to show that
    // holding back its press affects neither its own release nor the keys after it.
    for (std::uint32_t type : {8u, 4u, 2u}) {
        UIWidgets::HUIButtonEvent press = PanelsTest::buttonEvent(PanelsTest::panelKey(type), true);
        UIWidgets::HUIButtonEvent release = PanelsTest::buttonEvent(PanelsTest::panelKey(type), false);
        (void)QCoreApplication::sendEvent(host, &press);
        (void)QCoreApplication::sendEvent(host, &release);
    }
    EXPECT_EQ(compKeys.presses, (std::vector<std::uint32_t>{8u, 2u}));  // control type 4 presses stay
    EXPECT_EQ(compKeys.releases, (std::vector<std::uint32_t>{8u, 4u, 2u}));
    EXPECT_TRUE(gateKeys.presses.empty());
    // A hidden panel gets nothing even while selected.
    setChannel(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    // Selects the gate while Mix 0 keeps it hidden, so the number matches and visibility alone
    // stops the key.
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 6);
    UIWidgets::HUIButtonEvent press = PanelsTest::buttonEvent(PanelsTest::panelKey(8), true);
    (void)QCoreApplication::sendEvent(host, &press);
    EXPECT_TRUE(gateKeys.presses.empty());
    // The current panel is null although the address says 6: it has to be visible as well as
    // selected.
    EXPECT_EQ(host->currentPanel(), nullptr);
}

}  // namespace

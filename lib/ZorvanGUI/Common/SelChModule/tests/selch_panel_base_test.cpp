// The parameter label and the module panel base: binding by the panel's
// channel, the selected module and the focus moving between panels, and the
// open button with its touch area.
#include "selch_panel_test_support.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QTest>

namespace {

using namespace ZORVAN;
using PanelsTest::PanelsFixture;
using ZgTest::viewLogs;

constexpr const char* kPanelsFader = "#SEL_CH/Fader:0/Level:0";
constexpr const char* kPanelsFaderOn = "#SEL_CH/Fader:0/On:0";

// A panel of a given module kind with two value labels and one panel slot,
// as the real panels build theirs.
class PanelsBaseTestPanel : public Widget_SelChModuleAbstract {
public:
    PanelsBaseTestPanel(QWidget* parent, std::int32_t kind, const char* view) : Widget_SelChModuleAbstract(parent)
    {
        setObjectName(QStringLiteral("TestPanel%1").arg(kind));
        m_moduleKind = kind;
        m_viewName = QLatin1String(view);
        (void)createOpenButton(QRect(QPoint(137, 13), QPoint(176, 52)), QRect(QPoint(128, 0), QPoint(185, 50)));
        int y = 8;
        for (const char* text : {"LEVEL", "ON"}) {
            auto* label = new Widget_ParameterLabel(this);
            label->setGeometry(190, y, 54, 39);
            (void)label->setParameterName(QLatin1String(text[0] == 'L' ? kPanelsFader : kPanelsFaderOn), 0, true);
            (void)label->setText(QLatin1String(text));
            label->setObjectName(objectName() + QLatin1Char('_') + QLatin1String(text));
            (void)connect(label, &UIWidgets::PAWidget::delegateFocusEvent, this,
                          &Widget_SelChModuleAbstract::focusEventChildren);
            y += 41;
        }
        (void)setParameterName(QLatin1String(kPanelsFader), 1, false);
    }
    HResult refreshContents() override
    {
        ++refreshed;
        return 0;
    }
    Widget_ParameterLabel* label(int i) const { return valueLabels().value(i); }
    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override
    {
        presses.push_back(event->id.controlType());
        return true;
    }
    bool panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event) override
    {
        releases.push_back(event->id.controlType());
        return true;
    }
    int refreshed = 0;
    std::vector<std::uint32_t> presses;
    std::vector<std::uint32_t> releases;
};

TEST_F(PanelsFixture, LabelWithoutChannelStaysUnboundAndDrawsDimmed)
{
    Widget_ParameterLabel label(host);
    EXPECT_EQ(label.objectName(), QStringLiteral("Widget_ParameterLabel"));
    EXPECT_FALSE(label.valueDisplay());
    EXPECT_EQ(label.slotCount(), 0u);  // nothing taken over from the host
    (void)label.setParameterName(QLatin1String(kPanelsFader), 0, true);
    (void)label.setText(QStringLiteral("LEVEL"));
    EXPECT_EQ(label.modelData(0), nullptr);
    EXPECT_DOUBLE_EQ(label.contentOpacity(), 0.3);
    EXPECT_TRUE(label.valueText().isEmpty());
    QString address = QLatin1String(kPanelsFader);
    EXPECT_TRUE(label.expandAddress(nullptr, address));
    EXPECT_EQ(address, QLatin1String(kPanelsFader));
    EXPECT_FALSE(label.grab().isNull());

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

    label.setEnabled(false);
    EXPECT_DOUBLE_EQ(label.contentOpacity(), 0.3);
    EXPECT_FALSE(label.grab().isNull());
}

TEST_F(PanelsFixture, PanelBindsItsChannelAddressesOnlyOnceTheChannelIsValid)
{
    auto* panel = host->add(new PanelsBaseTestPanel(host, Widget_SelChModuleAbstract::kModuleComp, "View_SelChComp"));
    EXPECT_EQ(panel->geometry(), QRect(QPoint(553, 214), QPoint(796, 425)));
    EXPECT_NE(panel->modelData(0), nullptr);  // the selected module is bound at once
    EXPECT_EQ(panel->parameterName(0), QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress));
    EXPECT_EQ(panel->modelData(1), nullptr);
    ASSERT_EQ(panel->valueLabels().size(), 2);
    for (Widget_ParameterLabel* l : panel->valueLabels()) {
        EXPECT_EQ(l->modelData(0), nullptr) << l->objectName().toStdString();
    }
    QString address = QLatin1String(kPanelsFader);
    EXPECT_TRUE(panel->expandAddress(nullptr, address));
    EXPECT_EQ(address, QLatin1String(kPanelsFader));

    put(QStringLiteral("/Mixing/Mix:4/Fader:0/Level:0"), -600);
    put(QStringLiteral("/Mixing/Mix:4/Fader:0/On:0"), 0);
    // The label's channel is the panel's business: the host gives it through
    // the panel, which hands it on (here by hand, as the gate and compressor
    // panels do on every change).
    ASSERT_EQ(panel->setChInfo(ZorvanChInfo(ZorvanChInfo::kMix, 4)), 0u);
    EXPECT_EQ(panel->refreshed, 1);
    EXPECT_EQ(panel->intValue(1), -600);
    address = QLatin1String(kPanelsFader);
    EXPECT_FALSE(panel->expandAddress(nullptr, address));
    EXPECT_EQ(address, QStringLiteral("/Mixing/Mix:4/Fader:0/Level:0"));
    for (Widget_ParameterLabel* l : panel->valueLabels()) {
        (void)l->setChInfo(panel->chInfo());
    }
    EXPECT_EQ(panel->label(0)->intValue(0), -600);
    EXPECT_EQ(panel->label(1)->intValue(0), 0);

    // A channel without the module hides the panel.
    host->setChannel(ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    EXPECT_FALSE(panel->isVisibleTo(host));
}

TEST_F(PanelsFixture, FocusFollowsTheSelectedModuleBetweenPanels)
{
    show();
    ASSERT_TRUE(host->isCurrentView());
    auto* gate = host->add(new PanelsBaseTestPanel(host, Widget_SelChModuleAbstract::kModuleGate, "View_SelChGate"));
    auto* comp = host->add(new PanelsBaseTestPanel(host, Widget_SelChModuleAbstract::kModuleComp, "View_SelChComp"));
    host->setChannel(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_TRUE(gate->isVisible());
    ASSERT_TRUE(comp->isVisible());
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 0);

    Widget_ParameterLabel* gateOn = gate->label(1);
    const QString shiftLamp = QStringLiteral("/ConsoleStatus/PanelLEDState:0/Shift:0");
    put(shiftLamp, 1);
    gateOn->setFocus(Qt::OtherFocusReason);
    deliver();
    EXPECT_EQ(selectedModule(), 6);
    EXPECT_EQ(get(shiftLamp), 0);  // a panel that becomes the selected module puts the Shift lamp out
    EXPECT_TRUE(gate->isSelectedModule());
    EXPECT_EQ(gate->lastFocusName(), QStringLiteral("TestPanel6_ON"));

    comp->label(0)->setFocus(Qt::OtherFocusReason);
    deliver();
    EXPECT_EQ(selectedModule(), 7);
    EXPECT_FALSE(gateOn->hasFocus());
    EXPECT_TRUE(comp->label(0)->hasFocus());
    EXPECT_EQ(gate->lastFocusName(), QStringLiteral("TestPanel6_ON"));
    EXPECT_EQ(host->selectedPanel(), comp);

    // Back at 6 (from the gate page, say): the gate label has the focus again.
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 6);
    EXPECT_TRUE(gateOn->hasFocus());
    EXPECT_FALSE(comp->label(0)->hasFocus());
    EXPECT_EQ(comp->lastFocusName(), QStringLiteral("TestPanel7_LEVEL"));

    // A remembered label that is disabled gets no focus; nothing remembered fails.
    comp->label(0)->setEnabled(false);
    EXPECT_EQ(comp->restoreChildFocus(), 0x80000000u);
    EXPECT_TRUE(gateOn->hasFocus());
    comp->label(0)->setEnabled(true);
    PanelsBaseTestPanel fresh(host, 4, "");
    EXPECT_EQ(fresh.restoreChildFocus(), 0x80000000u);

    // Hiding the panel for a channel without its module takes the focus away.
    ASSERT_TRUE(gateOn->hasFocus());
    host->setChannel(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    EXPECT_FALSE(gate->isVisible());
    EXPECT_FALSE(gateOn->hasFocus());
}

TEST_F(PanelsFixture, PressBesideTheOpenButtonOpensThePageWithTheOverviewScroll)
{
    show();
    UIWidgets::ViewHolder* overview = gui->viewHolder(QStringLiteral("View_Overview"));
    ASSERT_NE(overview, nullptr);
    ASSERT_EQ(overview->info().setProperty(QStringLiteral("_ChBarScroll"), 37), 0u);
    auto* gate = host->add(new PanelsBaseTestPanel(host, Widget_SelChModuleAbstract::kModuleGate, "View_SelChGate"));
    host->setChannel(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 3);
    ASSERT_NE(gate->openButton(), nullptr);
    ASSERT_NE(gate->openTouchArea(), nullptr);
    EXPECT_EQ(gate->openButton()->buttonType(), 2u);
    EXPECT_FALSE(gate->openButton()->grab().isNull());

    // (130, 40) lies in the touch area, left of the button.
    const QPoint beside(130, 40);
    ASSERT_FALSE(gate->openButton()->geometry().contains(beside));
    ASSERT_EQ(gate->childAt(beside), gate->openTouchArea());
    QTest::mousePress(gate->openTouchArea(), Qt::LeftButton, Qt::NoModifier,
                      gate->openTouchArea()->mapFrom(gate, beside));
    EXPECT_TRUE(gate->openButton()->isPressed());
    QTest::mouseRelease(gate->openTouchArea(), Qt::LeftButton, Qt::NoModifier,
                        gate->openTouchArea()->mapFrom(gate, beside));
    deliver();
    EXPECT_EQ(selectedModule(), 6);
    settle();
    ASSERT_EQ(viewLogs()[QStringLiteral("View_SelChGate")].opened.size(), 1u);
    EXPECT_EQ(viewLogs()[QStringLiteral("View_SelChGate")].opened.back().value(QStringLiteral("_ScrollVertical")),
              QVariant(37));

    PanelsBaseTestPanel nameless(host, 5, "");
    EXPECT_EQ(nameless.openModuleView(), 0x80000000u);
    EXPECT_EQ(nameless.objectName(), QStringLiteral("TestPanel5"));
    EXPECT_EQ(Widget_SelChModuleAbstract::panelRect(4), Widget_SelChModuleAbstract::panelRect(6));
    EXPECT_TRUE(Widget_SelChModuleAbstract::panelRect(5).isNull());
}

TEST_F(PanelsFixture, HostForwardsPanelKeysToTheVisibleSelectedPanelOnly)
{
    show();
    auto* gate = host->add(new PanelsBaseTestPanel(host, Widget_SelChModuleAbstract::kModuleGate, "View_SelChGate"));
    auto* comp = host->add(new PanelsBaseTestPanel(host, Widget_SelChModuleAbstract::kModuleComp, "View_SelChComp"));
    host->setChannel(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 7);
    for (std::uint32_t type : {8u, 4u, 2u}) {
        UIWidgets::HUIButtonEvent press = PanelsTest::buttonEvent(PanelsTest::panelKey(type), true);
        UIWidgets::HUIButtonEvent release = PanelsTest::buttonEvent(PanelsTest::panelKey(type), false);
        (void)QCoreApplication::sendEvent(host, &press);
        (void)QCoreApplication::sendEvent(host, &release);
    }
    EXPECT_EQ(comp->presses, (std::vector<std::uint32_t>{8u, 2u}));  // control type 4 presses stay
    EXPECT_EQ(comp->releases, (std::vector<std::uint32_t>{8u, 4u, 2u}));
    EXPECT_TRUE(gate->presses.empty());
    // A hidden panel gets nothing even while selected.
    host->setChannel(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    put(QLatin1String(Widget_SelChModuleAbstract::kSelectedModuleAddress), 6);
    UIWidgets::HUIButtonEvent press = PanelsTest::buttonEvent(PanelsTest::panelKey(8), true);
    (void)QCoreApplication::sendEvent(host, &press);
    EXPECT_TRUE(gate->presses.empty());
    EXPECT_EQ(host->selectedPanel(), nullptr);
}

}  // namespace

// One notch of the mouse wheel over a control of the selected-channel pages
// (QZ6 memory) moves what the control shows by exactly one shown step: the
// faders and value boxes of the gate and compressor pages, and the EQ page's
// F, G and Q readouts, which step the focused band's value they show.
#include "selch_pages_test_support.h"

#include "Main/View_SelChComp.h"
#include "Main/View_SelChEQ.h"
#include "Main/View_SelChGate.h"
#include "Main/View_SelChView.h"
#include "SelChModule/ZorvanEQPageOps.h"

#include "gui_PAButton.h"
#include "gui_ValueMapper.h"

#include <QWheelEvent>

#include <string>
#include <vector>

namespace {

using namespace ZORVAN;

// The text a slot shows for its present value.
QString wheelShown(UIWidgets::PAWidget* w, std::uint32_t slot)
{
    UIWidgets::ValueMapper mapper;
    QString out;
    (void)mapper.text(w->modelData(slot), w->expression(slot), out, 0);
    return out;
}

// The value and text one shown step away from the present value: the
// encoder's steps (normal mode) repeated until the text changes, written to
// the parameter on the way; the present value is written back after.
struct ShownStep {
    HVariant value;
    QString text;
};
ShownStep wheelExpectedStep(UIWidgets::PAWidget* w, std::uint32_t slot, int direction)
{
    ModelFramework::IModelData* data = w->modelData(slot);
    const HVariant start = data->getValue();
    const QString startText = wheelShown(w, slot);
    UIWidgets::ValueMapper mapper;
    ShownStep s{start, startText};
    for (int i = 0; i < 10000; ++i) {
        const HVariant before = data->getValue();
        (void)mapper.step(data, w->expression(slot), direction, 1, 2, 0);
        s.value = data->getValue();
        s.text = wheelShown(w, slot);
        if (s.text != startText || s.value.toInt() == before.toInt()) {
            break;
        }
    }
    (void)data->setValue(start, 0);
    return s;
}

class WheelShownStep : public SelChPagesTest::PagesFixture {
protected:
    void SetUp() override
    {
        SelChPagesTest::PagesFixture::SetUp();
        screen->add<View_SelChGate>("LayerMain", "View_SelChGate");
        screen->add<View_SelChComp>("LayerMain", "View_SelChComp");
        screen->add<View_SelChEQ>("LayerMain", "View_SelChEQ");
        screen->addHolder(
            new View_SelChView::ViewHolder_SelChView(gui.get(), "LayerMain", "View_SelChView", true));
        screen->record("LayerMain", "View_Overview");
        recordPagesBut({"View_SelChGate", "View_SelChComp", "View_SelChEQ"});
        show();
    }
    QWidget* openPage(const char* view)
    {
        select(channel);
        EXPECT_FALSE(hlib_failed(open(view)));
        settle();
        UIWidgets::ViewHolder* h = gui->viewHolder(QLatin1String(view));
        return h != nullptr ? h->view() : nullptr;
    }
    // One notch over w, as the wheel reaches a control the pointer is on:
    // the control has taken the focus.
    void notch(QWidget* w, int direction) { turnWheel(w, QPoint(0, 120 * direction)); }
    // A wheel event of the angle delta over w, focused.
    void turnWheel(QWidget* w, const QPoint& angle)
    {
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
        QWheelEvent wheel(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        (void)QApplication::sendEvent(w, &wheel);
        deliver();
        settle();
    }

    ZorvanChInfo channel{ZorvanChInfo::kInput, 2};
};

// The thresholds are kept in 0.1 dB and shown in whole dB: one notch is one
// shown dB, up and down (the encoder's single step is a tenth of that).
TEST_F(WheelShownStep, ThresholdFadersMoveOneShownDecibelPerNotch)
{
    struct Row {
        const char* view;
        const char* slider;
        const char* rest;
    };
    const Row rows[] = {
        {"View_SelChGate", "Gate_SliderThreshold", "/Gate:0/Bank:0/Gate:0/Threshold:0"},
        {"View_SelChComp", "SliderThreshold", "/Comp:0/Bank:0/Compressor:0/Threshold:0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        QWidget* page = openPage(row.view);
        ASSERT_NE(page, nullptr);
        auto* slider = page->findChild<UIWidgets::PAWidget*>(QLatin1String(row.slider));
        ASSERT_NE(slider, nullptr);
        writeAt(channel, row.rest, -6950);
        EXPECT_EQ(wheelShown(slider, 0), QStringLiteral("-69"));
        notch(slider, 1);
        EXPECT_EQ(wheelShown(slider, 0), QStringLiteral("-68"));
        EXPECT_EQ(readAt(channel, row.rest), -6890);
        writeAt(channel, row.rest, -6950);
        notch(slider, -1);
        EXPECT_EQ(wheelShown(slider, 0), QStringLiteral("-70"));
        EXPECT_EQ(readAt(channel, row.rest), -7000);
    }
}

// Every focusable control bound to a value on the gate and compressor pages
// (faders and value boxes): one notch each way gives exactly the value and
// text one shown step away, and nothing further.
TEST_F(WheelShownStep, EveryDynamicsControlMovesOneShownStepPerNotch)
{
    int controls = 0;
    for (const char* view : {"View_SelChGate", "View_SelChComp"}) {
        SCOPED_TRACE(view);
        QWidget* page = openPage(view);
        ASSERT_NE(page, nullptr);
        writeAt(channel, "/Gate:0/Bank:0/Gate:0/Threshold:0", -4550);
        writeAt(channel, "/Comp:0/Bank:0/Compressor:0/Threshold:0", -2050);
        for (UIWidgets::PAWidget* w : page->findChildren<UIWidgets::PAWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || (w->focusPolicy() & Qt::ClickFocus) == 0 ||
                w->slotCount() == 0 || w->modelData(0) == nullptr || w->expression(0) == nullptr ||
                qobject_cast<UIWidgets::PAButton*>(w) != nullptr) {
                continue;
            }
            SCOPED_TRACE(w->objectName().toStdString());
            ++controls;
            for (int direction : {1, -1}) {
                SCOPED_TRACE(direction);
                const HVariant start = w->modelData(0)->getValue();
                const ShownStep expected = wheelExpectedStep(w, 0, direction);
                deliver();
                notch(w, direction);
                EXPECT_EQ(w->modelData(0)->getValue().toInt(), expected.value.toInt());
                EXPECT_EQ(wheelShown(w, 0), expected.text);
                (void)w->modelData(0)->setValue(start, 0);
                deliver();
            }
        }
    }
    EXPECT_GE(controls, 8);
}

// The EQ page's F, G and Q readouts take the wheel: each steps the focused
// band's frequency, gain or Q by one shown step, the band stays focused and
// the knob follows the readout.
TEST_F(WheelShownStep, EqReadoutsStepTheFocusedBandsValueTheyShow)
{
    auto* page = static_cast<View_SelChEQ*>(openPage("View_SelChEQ"));
    ASSERT_NE(page, nullptr);
    writeAt(channel, "/PEQ:0/Bank:0/Band:0/Type:0", 0);
    writeAt(channel, "/PEQ:0/Bank:0/Band:0/Gain:0", -905);
    UIWidgets::PAButton* lm = page->body().handleNamed(QStringLiteral("LM"));
    ASSERT_NE(lm, nullptr);
    ASSERT_FALSE(hlib_failed(page->body().takeHandleFocus(lm)));
    settle();
    ASSERT_EQ(page->body().focusedHandle(), lm);
    struct Row {
        const char* label;
        std::uint32_t slot;  // the page's slot of band LM
        int assign;
    };
    const Row rows[] = {{"LabelF", 17, EQPageOps::kKnobFrequency},
                        {"LabelG", 18, EQPageOps::kKnobGain},
                        {"LabelQ", 19, EQPageOps::kKnobQ}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto* label = page->findChild<UIWidgets::PAWidget*>(QLatin1String(row.label));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->isVisible());
        for (int direction : {1, -1}) {
            SCOPED_TRACE(direction);
            const ShownStep expected = wheelExpectedStep(page, row.slot, direction);
            deliver();
            notch(label, direction);
            EXPECT_EQ(page->modelData(row.slot)->getValue().toInt(), expected.value.toInt());
            EXPECT_EQ(wheelShown(page, row.slot), expected.text);
            EXPECT_EQ(page->body().focusedHandle(), lm);
            EXPECT_EQ(EQPageOps::getKnobAssign(*page), row.assign);
            EXPECT_TRUE(label->isVisible());
        }
    }
}

// Counts the encoder turns a widget receives.
class WheelTurnCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == UIWidgets::PanelEventTypes::get().encoder) {
            ++turns;
        }
        return QObject::eventFilter(watched, event);
    }
    int turns = 0;
};

// A control the wheel steps on a page, and the widget and slot that show
// the value it steps.
struct WheelControl {
    UIWidgets::PAWidget* control = nullptr;
    UIWidgets::PAWidget* shows = nullptr;
    std::uint32_t slot = 0;
};

class WheelOnControls : public WheelShownStep {
protected:
    // The gate's and the compressor's threshold faders (they do not say
    // what they step: their own turn shows it), the EQ page's G readout
    // with band LM focused and the compressor's threshold box of the
    // selected-channel overview, each at a value between two shown ones.
    WheelControl open(const std::string& which)
    {
        WheelControl c;
        if (which == "gate fader" || which == "compressor fader") {
            const bool gate = which == "gate fader";
            QWidget* page = openPage(gate ? "View_SelChGate" : "View_SelChComp");
            writeAt(channel, gate ? "/Gate:0/Bank:0/Gate:0/Threshold:0" : "/Comp:0/Bank:0/Compressor:0/Threshold:0",
                    gate ? -6950 : -2050);
            c.control = page != nullptr ? page->findChild<UIWidgets::PAWidget*>(
                                              QLatin1String(gate ? "Gate_SliderThreshold" : "SliderThreshold"))
                                        : nullptr;
            c.shows = c.control;
        } else if (which == "EQ gain readout") {
            auto* page = static_cast<View_SelChEQ*>(openPage("View_SelChEQ"));
            if (page == nullptr) {
                return c;
            }
            writeAt(channel, "/PEQ:0/Bank:0/Band:0/Type:0", 0);
            writeAt(channel, "/PEQ:0/Bank:0/Band:0/Gain:0", -905);
            (void)page->body().takeHandleFocus(page->body().handleNamed(QStringLiteral("LM")));
            settle();
            c.control = page->findChild<UIWidgets::PAWidget*>(QStringLiteral("LabelG"));
            c.shows = page;
            c.slot = 18;
        } else if (which == "overview threshold box") {
            write(View_SelChView::kHomeKeyModeAddress, HVariant(std::uint32_t(3)));
            select(channel);
            EXPECT_FALSE(hlib_failed(PagesFixture::open("View_SelChView")));
            settle();
            auto* view = screen->view<View_SelChView>("View_SelChView");
            writeAt(channel, "/Comp:0/Bank:0/Compressor:0/Threshold:0", -2050);
            c.control = view != nullptr ? view->findChild<UIWidgets::PAWidget*>(
                                              QStringLiteral("Widget_SelChModuleComp_THRESH"))
                                        : nullptr;
            c.shows = c.control;
        }
        return c;
    }
    // The value k shown steps away (the encoder's plain steps); the
    // parameter is left as it was.
    std::int32_t shownStepsAway(const WheelControl& c, int k)
    {
        ModelFramework::IModelData* data = c.shows->modelData(c.slot);
        const HVariant start = data->getValue();
        for (int i = 0; i < std::abs(k); ++i) {
            (void)data->setValue(wheelExpectedStep(c.shows, c.slot, k > 0 ? 1 : -1).value, 0);
        }
        const std::int32_t reached = data->getValue().toInt();
        (void)data->setValue(start, 0);
        return reached;
    }
    std::int32_t valueOf(const WheelControl& c) { return c.shows->modelData(c.slot)->getValue().toInt(); }
};

// The controls, and the encoder turns a notch may send them: one where the
// control does not say what it steps.
const std::pair<const char*, int> kWheelControls[] = {
    {"gate fader", 1}, {"compressor fader", 1}, {"EQ gain readout", 0}, {"overview threshold box", 0}};

// A notch is one shown step, written with at most the one encoder turn a
// control that does not say what it steps takes (the turns are memory
// writes through the change feed): never the encoder's steps repeated until
// the text changes.
TEST_F(WheelOnControls, ANotchIsOneShownStepWithAtMostOneEncoderTurn)
{
    for (const auto& row : kWheelControls) {
        SCOPED_TRACE(row.first);
        const WheelControl c = open(row.first);
        ASSERT_NE(c.control, nullptr);
        ASSERT_TRUE(c.control->isVisible());
        WheelTurnCounter counter;
        c.control->installEventFilter(&counter);
        const int most = row.second;
        for (int direction : {1, -1, -1, 1}) {
            SCOPED_TRACE(direction);
            const ShownStep expected = wheelExpectedStep(c.shows, c.slot, direction);
            ASSERT_NE(expected.value.toInt(), valueOf(c));
            deliver();
            counter.turns = 0;
            notch(c.control, direction);
            EXPECT_EQ(valueOf(c), expected.value.toInt());
            EXPECT_EQ(wheelShown(c.shows, c.slot), expected.text);
            EXPECT_LE(counter.turns, most);
        }
        c.control->removeEventFilter(&counter);
    }
}

// A sideways tilt of the wheel (a y delta of 0) moves nothing, either way.
TEST_F(WheelOnControls, ASidewaysWheelMovesNothing)
{
    for (const auto& row : kWheelControls) {
        SCOPED_TRACE(row.first);
        const WheelControl c = open(row.first);
        ASSERT_NE(c.control, nullptr);
        WheelTurnCounter counter;
        c.control->installEventFilter(&counter);
        const std::int32_t before = valueOf(c);
        for (int x : {120, -120, 360}) {
            SCOPED_TRACE(x);
            turnWheel(c.control, QPoint(x, 0));
            EXPECT_EQ(valueOf(c), before);
            EXPECT_EQ(counter.turns, 0);
        }
        c.control->removeEventFilter(&counter);
    }
}

// A high-resolution wheel's parts of a notch add up to one shown step; a
// part is dropped when the wheel turns back; a fast wheel's two notches in
// one event are two shown steps.
TEST_F(WheelOnControls, PartsOfANotchAddUpToOneShownStep)
{
    struct Part {
        int delta;
        int shownSteps;  // from the row's start, after this part
    };
    struct Row {
        const char* name;
        std::vector<Part> parts;
    };
    const Row rows[] = {
        {"quarters up", {{30, 0}, {30, 0}, {30, 0}, {30, 1}}},
        {"thirds down", {{-40, 0}, {-40, 0}, {-40, -1}}},
        {"a half, then back", {{60, 0}, {-60, 0}, {-60, -1}}},
        {"two notches at once", {{240, 2}}},
    };
    for (const char* which : {"gate fader", "EQ gain readout"}) {
        SCOPED_TRACE(which);
        const WheelControl c = open(which);
        ASSERT_NE(c.control, nullptr);
        const std::int32_t start = valueOf(c);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            (void)c.shows->modelData(c.slot)->setValue(HVariant(start), 0);
            deliver();
            std::vector<std::int32_t> expected;
            for (const Part& part : row.parts) {
                expected.push_back(shownStepsAway(c, part.shownSteps));
            }
            deliver();
            for (std::size_t p = 0; p < row.parts.size(); ++p) {
                SCOPED_TRACE(p);
                turnWheel(c.control, QPoint(0, row.parts[p].delta));
                EXPECT_EQ(valueOf(c), expected[p]);
            }
        }
    }
}

}  // namespace

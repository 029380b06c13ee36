// One notch of the mouse wheel over a control of the selected-channel pages
// (QZ6 memory) moves what the control shows by exactly one shown step: the
// faders and value boxes of the gate and compressor pages, and the EQ page's
// F, G and Q readouts, which step the focused band's value they show.
#include "selch_pages_test_support.h"

#include "Main/View_SelChComp.h"
#include "Main/View_SelChEQ.h"
#include "Main/View_SelChGate.h"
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
    void notch(QWidget* w, int direction)
    {
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
        QWheelEvent wheel(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(),
                          QPoint(0, 120 * direction), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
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

}  // namespace

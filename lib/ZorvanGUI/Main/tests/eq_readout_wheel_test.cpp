// The mouse wheel over the EQ page's F, G and Q readouts, with the console
// screen shown as the editor shows it: inside a graphics view, where the
// application's focus widget is the view and the readout's focus lives in
// the embedded window. Every readout of every band, on every channel kind
// whose page differs, on a model with the second input block (QZ6) and one
// without (QZ2): one notch moves the focused band's value by one shown step,
// the band keeps the focus and the readouts stay. Asking what a notch steps
// changes nothing, and a gain off the whole-dB grid steps as the encoder
// turns.
#include "model_pages_test_support.h"

#include "Main/View_SelChEQ.h"
#include "SelChModule/ZorvanEQPageOps.h"

#include "gui_PAButton.h"
#include "gui_ValueMapper.h"
#include "gui_WheelStep.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZORVAN;

struct EqWheelModel {
    const char* name;
    std::uint32_t code;
};

// The text a slot of the page shows for its present value.
QString eqWheelText(UIWidgets::PAWidget* page, std::uint32_t slot)
{
    UIWidgets::ValueMapper mapper;
    QString out;
    (void)mapper.text(page->modelData(slot), page->expression(slot), out, 1);
    return out;
}

// The value one shown step away, found with the encoder's steps (normal
// mode) on the parameter itself, which is written back after.
std::int32_t eqWheelExpected(UIWidgets::PAWidget* page, std::uint32_t slot, int direction)
{
    ModelFramework::IModelData* data = page->modelData(slot);
    const HVariant start = data->getValue();
    const QString startText = eqWheelText(page, slot);
    UIWidgets::ValueMapper mapper;
    std::int32_t reached = start.toInt();
    for (int i = 0; i < 100000; ++i) {
        (void)mapper.step(data, page->expression(slot), direction, 1, 2, 0);
        const std::int32_t now = data->getValue().toInt();
        if (now == reached) {
            break;
        }
        reached = now;
        if (eqWheelText(page, slot) != startText) {
            break;
        }
    }
    (void)data->setValue(start, 0);
    return reached;
}

class EqReadoutWheel : public ModelPagesTest::ModelPages, public ::testing::WithParamInterface<EqWheelModel> {
protected:
    const char* modelName() const override { return GetParam().name; }
    std::uint32_t modelCode() const override { return GetParam().code; }

    void SetUp() override
    {
        ModelPages::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        screen->add<View_SelChEQ>("LayerMain", "View_SelChEQ");
        recordTheRest();
        // The console screen in a graphics view, as the editor's main
        // window holds it.
        scene = std::make_unique<QGraphicsScene>();
        proxy = scene->addWidget(&screen->window);
        ASSERT_NE(proxy, nullptr);
        view = std::make_unique<QGraphicsView>(scene.get());
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->resize(screen->window.size() + QSize(4, 4));
        view->show();
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    void TearDown() override
    {
        // The window belongs to the fixture, not to the proxy.
        if (proxy != nullptr) {
            proxy->setWidget(nullptr);
        }
        view.reset();
        scene.reset();
        ModelPages::TearDown();
    }
    // One notch over a widget of the page: the editor focuses the control
    // under the pointer, then the wheel event reaches the view's viewport.
    void notchOver(QWidget* w, int notch)
    {
        w->setFocus(Qt::MouseFocusReason);
        const QPoint inWindow = w->mapTo(&screen->window, w->rect().center());
        const QPoint at = view->mapFromScene(proxy->mapToScene(QPointF(inWindow)));
        QWheelEvent wheel(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notch),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        (void)QApplication::sendEvent(view->viewport(), &wheel);
        deliver();
        settle();
    }
    // The page opened on channel with band LM focused (null when it does not
    // open or the band takes no focus).
    View_SelChEQ* openWithLMFocused(const ZorvanChInfo& channel)
    {
        auto* page = openPage<View_SelChEQ>("View_SelChEQ", channel);
        UIWidgets::PAButton* lm = page != nullptr ? page->body().handle(3) : nullptr;
        if (lm == nullptr) {
            return nullptr;
        }
        (void)page->body().takeHandleFocus(lm);
        settle();
        return page->body().focusedHandle() == lm ? page : nullptr;
    }

    std::unique_ptr<QGraphicsScene> scene;
    std::unique_ptr<QGraphicsView> view;
    QGraphicsProxyWidget* proxy = nullptr;
};

// The page's type, frequency, gain and Q slots of each filter (0 HPF, 1 LPF,
// 2-5 bands L, LM, HM, H); 0 where the filter has none.
struct EqWheelFilter {
    std::uint32_t type, frequency, gain, q;
};
const EqWheelFilter kEqWheelFilters[6] = {{0, 3, 0, 0},      {0, 6, 0, 0},      {11, 12, 13, 14},
                                          {16, 17, 18, 19},  {20, 21, 22, 23},  {24, 25, 26, 27}};

TEST_P(EqReadoutWheel, EveryReadoutStepsItsBandByOneShownStepAndStays)
{
    std::vector<ZorvanChInfo> channels{ZorvanChInfo(ZorvanChInfo::kInput, 0)};
    if (ZorvanChInfo::getInputChannel2Count() > 0) {
        channels.emplace_back(ZorvanChInfo::kInput2, 0);
    }
    channels.emplace_back(ZorvanChInfo::kStIn, 0);
    channels.emplace_back(ZorvanChInfo::kMix, 0);
    channels.emplace_back(ZorvanChInfo::kMono, 0);
    int readouts = 0;
    for (const ZorvanChInfo& channel : channels) {
        SCOPED_TRACE(channel.getText(0));
        auto* page = openPage<View_SelChEQ>("View_SelChEQ", channel);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
        for (int filter = 0; filter < 6; ++filter) {
            UIWidgets::PAButton* handle = page->body().handle(filter);
            if (handle == nullptr || !handle->isVisibleTo(page)) {
                continue;
            }
            const EqWheelFilter& f = kEqWheelFilters[filter];
            const QStringList types = f.type != 0 ? EQPageOps::bandTypeNames(channel.getKind(), filter) : QStringList();
            for (int type = 0; type < std::max(1, static_cast<int>(types.size())); ++type) {
                SCOPED_TRACE(EQPageOps::handleName(filter) + std::string(" ") + types.value(type).toStdString());
                if (f.type != 0) {
                    (void)page->modelData(f.type)->setValue(HVariant(static_cast<std::int32_t>(type)), 0);
                    deliver();
                }
                (void)page->body().takeHandleFocus(handle);
                settle();
                ASSERT_EQ(page->body().focusedHandle(), handle);
                const struct {
                    const char* name;
                    std::uint32_t slot;
                    int assign;
                } rows[] = {{"LabelF", f.frequency, EQPageOps::kKnobFrequency},
                            {"LabelG", f.gain, EQPageOps::kKnobGain},
                            {"LabelQ", f.q, EQPageOps::kKnobQ}};
                for (const auto& row : rows) {
                    auto* label = page->findChild<UIWidgets::PAWidget*>(QLatin1String(row.name));
                    ASSERT_NE(label, nullptr);
                    if (!label->isVisible()) {
                        continue;
                    }
                    SCOPED_TRACE(row.name);
                    ASSERT_NE(row.slot, 0u);
                    ++readouts;
                    int moved = 0;
                    for (int direction : {1, -1}) {
                        SCOPED_TRACE(direction);
                        const std::int32_t expected = eqWheelExpected(page, row.slot, direction);
                        deliver();
                        const std::int32_t before = page->modelData(row.slot)->getValue().toInt();
                        moved += expected != before ? 1 : 0;
                        notchOver(label, direction);
                        EXPECT_EQ(page->modelData(row.slot)->getValue().toInt(), expected);
                        EXPECT_EQ(page->body().focusedHandle(), handle);
                        EXPECT_TRUE(label->isVisible());
                        EXPECT_EQ(EQPageOps::getKnobAssign(*page), row.assign);
                    }
                    EXPECT_GT(moved, 0) << "the value stands at both ends of its range";
                }
            }
        }
    }
    EXPECT_GE(readouts, 20);
}

// Asking what a notch over a readout steps changes nothing: the knob keeps
// its assignment until the notch is carried out (step.prepare), which then
// takes the readout's, as the readout's encoder turn does. A question on a
// band handle steps what the knob is assigned to, and prepares nothing.
TEST_P(EqReadoutWheel, AskingWhatANotchStepsChangesNothing)
{
    auto* page = openWithLMFocused(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    ASSERT_NE(page, nullptr);
    UIWidgets::PAButton* lm = page->body().focusedHandle();
    const EqWheelFilter& f = kEqWheelFilters[3];
    const struct {
        const char* name;
        std::uint32_t slot;
        int assign;
        int before;  // the knob's assignment when asked
    } rows[] = {{"LabelF", f.frequency, EQPageOps::kKnobFrequency, EQPageOps::kKnobQ},
                {"LabelG", f.gain, EQPageOps::kKnobGain, EQPageOps::kKnobFrequency},
                {"LabelQ", f.q, EQPageOps::kKnobQ, EQPageOps::kKnobGain}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* label = page->findChild<UIWidgets::PAWidget*>(QLatin1String(row.name));
        ASSERT_NE(label, nullptr);
        ASSERT_FALSE(hlib_failed(page->body().setKnobAssign(row.before)));
        const HVariant value = page->modelData(row.slot)->getValue();
        UIWidgets::WheelStep step;
        ASSERT_TRUE(page->body().wheelStepFor(label, false, step));
        EXPECT_EQ(EQPageOps::getKnobAssign(*page), row.before);
        EXPECT_EQ(step.data, page->modelData(row.slot));
        EXPECT_EQ(page->modelData(row.slot)->getValue().toInt(), value.toInt());
        ASSERT_TRUE(static_cast<bool>(step.prepare));
        step.prepare();
        EXPECT_EQ(EQPageOps::getKnobAssign(*page), row.assign);

        ASSERT_FALSE(hlib_failed(page->body().setKnobAssign(row.before)));
        UIWidgets::WheelStep onHandle;
        ASSERT_TRUE(page->body().wheelStepFor(lm, false, onHandle));
        EXPECT_EQ(EQPageOps::getKnobAssign(*page), row.before);
        EXPECT_FALSE(static_cast<bool>(onHandle.prepare));
        const std::uint32_t assigned = row.before == EQPageOps::kKnobFrequency ? f.frequency
                                       : row.before == EQPageOps::kKnobGain   ? f.gain
                                                                               : f.q;
        EXPECT_EQ(onHandle.data, page->modelData(assigned));
    }
}

// The gain of a band off the whole-dB grid (-9.1 dB, as a fine turn leaves
// it): a notch up shows the next whole dB (-9.0), and a notch down from
// there the whole dB below it (-10.0), as the encoder's normal turns step
// (by whole dB, from the value's own whole dB). A notch up and one down
// therefore do not come back to -9.1, yet each moves the value one shown
// step: a run of notches, up and down, lands turn for turn where the
// encoder's steps land.
TEST_P(EqReadoutWheel, NotchesOffTheWholeDbGridStepAsTheEncoderTurns)
{
    auto* page = openWithLMFocused(ZorvanChInfo(ZorvanChInfo::kInput, 2));
    ASSERT_NE(page, nullptr);
    auto* label = page->findChild<UIWidgets::PAWidget*>(QStringLiteral("LabelG"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->isVisible());
    const std::uint32_t gain = kEqWheelFilters[3].gain;
    ModelFramework::IModelData* data = page->modelData(gain);
    ASSERT_FALSE(hlib_failed(data->setValue(HVariant(std::int32_t{-910}), 0)));
    deliver();
    ASSERT_EQ(eqWheelText(page, gain), QStringLiteral("-9.1"));

    notchOver(label, 1);
    EXPECT_EQ(data->getValue().toInt(), -900);
    EXPECT_EQ(eqWheelText(page, gain), QStringLiteral("-9.0"));
    notchOver(label, -1);
    EXPECT_EQ(data->getValue().toInt(), -1000);
    EXPECT_EQ(eqWheelText(page, gain), QStringLiteral("-10.0"));

    // Runs of notches as a user rolls the wheel (three up, three down, ...),
    // each against the encoder's steps from where the last one left it.
    ASSERT_FALSE(hlib_failed(data->setValue(HVariant(std::int32_t{-910}), 0)));
    deliver();
    for (int notch = 0; notch < 12; ++notch) {
        const int direction = (notch / 3) % 2 == 0 ? 1 : -1;
        SCOPED_TRACE(notch);
        const std::int32_t expected = eqWheelExpected(page, gain, direction);
        deliver();
        notchOver(label, direction);
        EXPECT_EQ(data->getValue().toInt(), expected);
    }
    EXPECT_EQ(data->getValue().toInt(), -1000);
}

INSTANTIATE_TEST_SUITE_P(Models, EqReadoutWheel,
                         ::testing::Values(EqWheelModel{"QZ6", ZorvanProductInfo::kModelQZ6},
                                           EqWheelModel{"QZ2", ZorvanProductInfo::kModelQZ2}),
                         [](const ::testing::TestParamInfo<EqWheelModel>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

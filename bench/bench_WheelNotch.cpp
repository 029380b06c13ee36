// One notch of the mouse wheel over a value of a console screen, as a user
// meets it: a wheel event sent to the focused control through the
// application (the console GUI system's event filter takes it), the change
// delivered as the 30 ms tick does, and the screen painted. Over QZ6 memory
// on the editor's console layers:
//   - the G readout of the EQ page (band LM's gain);
//   - the compressor's threshold box on the selected-channel overview, the
//     screen that binds the most values (kept in 0.1 dB, shown in whole dB);
//   - the gate page's threshold fader (a control that does not say what it
//     steps: its own encoder turn shows it).
// Each first checks that a notch up and a notch down move the value by
// exactly one shown step (found with the encoder's plain steps), then times
// runs of notches up and down, as a user rolls the wheel, and checks that
// they land where the encoder's shown steps, turn for turn, land. Floor: the same
// value change written plainly once (one memory write) and the control
// repainted. The product's parts are printed beside it: the wheel event
// (wheel_ms), the delivery tick to every widget that shows the value
// (delivery_ms) and the paint (paint_ms); and how many values the screen
// binds (bound_values).

#include "bench_main_layers.h"

#include "Main/View_SelChEQ.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChGate.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_SelChView.h"
#include "SelChModule/ZorvanEQBody.h"

#include "gui_PAButton.h"
#include "gui_View.h"
#include "gui_ValueMapper.h"

#include <QWheelEvent>

#include <string>

namespace {

using namespace ZORVAN;

class WheelNotchBench : public MainLayersBench<> {
public:
    WheelNotchBench()
    {
        add<View_SelChEQ>("LayerMain", "View_SelChEQ");
        add<View_SelChGate>("LayerMain", "View_SelChGate");
        add<View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        addHolder<View_SelChView::ViewHolder_SelChView>("LayerMain", "View_SelChView");
        show();
    }
    template <class T>
    T* openOn(const char* name, const ZorvanChInfo& channel)
    {
        select(channel);
        if (hlib_failed(open(name))) {
            return nullptr;
        }
        QCoreApplication::processEvents();
        (void)gui->onMemoryChangedEvent();
        QCoreApplication::processEvents();
        return view<T>(name);
    }
    // One notch over the focused control, then the delivery tick and the
    // paint; the time of each part is added to its sum (ms).
    void notch(QWidget* control, int direction)
    {
        const QPoint at = control->rect().center();
        QWheelEvent wheel(QPointF(at), QPointF(control->mapToGlobal(at)), QPoint(), QPoint(0, 120 * direction),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        const auto t0 = BenchClock::now();
        (void)QApplication::sendEvent(control, &wheel);
        const auto t1 = BenchClock::now();
        (void)gui->onMemoryChangedEvent();
        const auto t2 = BenchClock::now();
        QCoreApplication::processEvents();
        const auto t3 = BenchClock::now();
        wheelMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        deliveryMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        paintMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    double wheelMs = 0;
    double deliveryMs = 0;
    double paintMs = 0;
};

// The value a parameter shows, with the format flags of the control.
QString benchShown(ModelFramework::IModelData* data, Expression::IExpression* expression, int flags)
{
    UIWidgets::ValueMapper mapper;
    QString out;
    (void)mapper.text(data, expression, out, flags);
    return out;
}

// The value one shown step away: the encoder's plain steps written until the
// text changes, then the start value written back.
std::int32_t benchShownStep(ModelFramework::IModelData* data, Expression::IExpression* expression, int direction,
                            int flags)
{
    const HVariant start = data->getValue();
    const QString text = benchShown(data, expression, flags);
    UIWidgets::ValueMapper mapper;
    std::int32_t reached = start.toInt();
    for (int i = 0; i < 100000; ++i) {
        (void)mapper.step(data, expression, direction, 1, 2, 0);
        const std::int32_t now = data->getValue().toInt();
        if (now == reached) {
            break;
        }
        reached = now;
        if (benchShown(data, expression, flags) != text) {
            break;
        }
    }
    (void)data->setValue(start, 0);
    return reached;
}

// The parameter a notch on control steps, as a widget of the screen shows
// it.
struct NotchTarget {
    QWidget* control = nullptr;
    UIWidgets::PAWidget* shows = nullptr;
    std::uint32_t slot = 0;
    int formatFlags = 0;
};

// Notches in one direction before the wheel turns back: a user rolls the
// wheel through a run of shown values, each notch from a value just past a
// shown one to the next (a threshold from -68.9 dB to -67.9 dB, ten of the
// encoder's 0.1 dB steps).
constexpr int kNotchRun = 8;

// The direction of the notch-th notch (from 0) of the runs up and down.
int notchDirection(int notch)
{
    return (notch / kNotchRun) % 2 == 0 ? 1 : -1;
}

// Times runs of notches up and down on the target (starting at start),
// after checking that a notch each way moves the value by exactly one shown
// step; afterwards the value stands where the encoder's own shown steps,
// taken turn for turn in the notches' directions from the start, land. (A
// notch is not undone by one the other way where the start stands off the
// encoder's grid: an EQ gain of -9.1 dB steps up to -9.0 dB and back down to
// -10.0 dB, as the encoder's normal turns step by whole dB.)
void runNotches(benchmark::State& state, WheelNotchBench& b, const NotchTarget& t, std::int32_t start)
{
    ModelFramework::IModelData* data = t.shows->modelData(t.slot);
    Expression::IExpression* expression = t.shows->expression(t.slot);
    if (data == nullptr || expression == nullptr) {
        state.SkipWithError("the control shows no value");
        return;
    }
    (void)data->setValue(HVariant(start), 0);
    (void)b.gui->onMemoryChangedEvent();
    t.control->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    if (!t.control->hasFocus()) {
        state.SkipWithError("the control takes no focus");
        return;
    }
    const std::int32_t up = benchShownStep(data, expression, 1, t.formatFlags);
    (void)b.gui->onMemoryChangedEvent();
    b.notch(t.control, 1);
    const std::int32_t afterUp = data->getValue().toInt();
    const std::int32_t down = benchShownStep(data, expression, -1, t.formatFlags);
    (void)b.gui->onMemoryChangedEvent();
    b.notch(t.control, -1);
    const std::int32_t afterDown = data->getValue().toInt();
    if (up == start || afterUp != up || afterDown != down || down == up || !t.control->hasFocus()) {
        const std::string why = "a notch is not one shown step: " + std::to_string(start) + " up to " +
                                std::to_string(afterUp) + " (" + std::to_string(up) + "), down to " +
                                std::to_string(afterDown) + " (" + std::to_string(down) + ")";
        state.SkipWithError(why.c_str());
        return;
    }
    // Floor: the value change written once and the control repainted.
    int floorTurn = 0;
    const HVariant values[2] = {HVariant(up), HVariant(down)};
    const double floorMs = benchFloorMs(
        [&] {
            (void)data->setValue(values[++floorTurn % 2], 0);
            t.control->repaint();
        },
        40);
    (void)data->setValue(HVariant(start), 0);
    (void)b.gui->onMemoryChangedEvent();
    QCoreApplication::processEvents();
    int turn = 0;
    b.wheelMs = b.deliveryMs = b.paintMs = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        b.notch(t.control, notchDirection(turn++));
    }
    benchReport(state, t0, floorMs);
    // The parts of the product: the wheel event itself (finding and writing
    // the value), the delivery tick to every widget bound to it, the paint.
    const double n = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["wheel_ms"] = b.wheelMs / n;
    state.counters["delivery_ms"] = b.deliveryMs / n;
    state.counters["paint_ms"] = b.paintMs / n;
    QWidget* screen = t.control;
    while (screen != nullptr && qobject_cast<UIWidgets::View*>(screen) == nullptr) {
        screen = screen->parentWidget();
    }
    QList<UIWidgets::PAWidget*> widgets;
    if (screen != nullptr) {
        widgets = screen->findChildren<UIWidgets::PAWidget*>();
        if (auto* own = qobject_cast<UIWidgets::PAWidget*>(screen)) {
            widgets.append(own);
        }
    }
    int bound = 0;
    for (UIWidgets::PAWidget* w : widgets) {
        for (std::uint32_t i = 0; i < w->slotCount(); ++i) {
            bound += w->modelData(i) != nullptr ? 1 : 0;
        }
    }
    state.counters["bound_values"] = bound;
    // Where the encoder's shown steps land, turn for turn from the start.
    const std::int32_t reached = data->getValue().toInt();
    (void)data->setValue(HVariant(start), 0);
    for (int i = 0; i < turn; ++i) {
        (void)data->setValue(HVariant(benchShownStep(data, expression, notchDirection(i), t.formatFlags)), 0);
    }
    const std::int32_t expected = data->getValue().toInt();
    (void)data->setValue(HVariant(reached), 0);
    if (reached != expected) {
        const std::string why = "the notches did not move one shown step each: " + std::to_string(turn) +
                                " notches reached " + std::to_string(reached) + ", the encoder's steps " +
                                std::to_string(expected);
        state.SkipWithError(why.c_str());
    }
}

// The EQ page's G readout with band LM focused: its gain.
void BM_WheelNotchOnEQReadout(benchmark::State& state)
{
    WheelNotchBench b;
    auto* page = b.ready() ? b.openOn<View_SelChEQ>("View_SelChEQ", ZorvanChInfo(ZorvanChInfo::kInput, 2)) : nullptr;
    UIWidgets::PAButton* lm = page != nullptr ? page->body().handleNamed(QStringLiteral("LM")) : nullptr;
    if (lm == nullptr) {
        state.SkipWithError("EQ page not opened");
        return;
    }
    (void)page->body().takeHandleFocus(lm);
    QCoreApplication::processEvents();
    NotchTarget t;
    t.control = page->findChild<UIWidgets::PAWidget*>(QStringLiteral("LabelG"));
    t.shows = page;
    t.slot = 18;  // band LM's gain
    t.formatFlags = 1;
    if (t.control == nullptr || !t.control->isVisible() || page->body().focusedHandle() != lm) {
        state.SkipWithError("no G readout");
        return;
    }
    runNotches(state, b, t, -905);
}
BENCHMARK(BM_WheelNotchOnEQReadout)->Unit(benchmark::kMillisecond);

// Runs the notches on the control named name on screen, which shows its own
// value (its slot 0) with formatFlags; says missing when it is not shown.
void runNotchesOnOwnValue(benchmark::State& state, WheelNotchBench& b, QWidget* screen, const char* name,
                          int formatFlags, std::int32_t start, const char* missing)
{
    auto* control = screen != nullptr ? screen->findChild<UIWidgets::PAWidget*>(QLatin1String(name)) : nullptr;
    if (control == nullptr || !control->isVisible()) {
        state.SkipWithError(missing);
        return;
    }
    NotchTarget t;
    t.control = control;
    t.shows = control;
    t.slot = 0;
    t.formatFlags = formatFlags;
    runNotches(state, b, t, start);
}

// The compressor's threshold box on the selected-channel overview of input
// channel 1.
void BM_WheelNotchOnChannelViewThreshold(benchmark::State& state)
{
    WheelNotchBench b;
    if (!b.ready()) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    b.write(View_SelChView::kHomeKeyModeAddress, 3);
    auto* view = b.openOn<View_SelChView>("View_SelChView", ZorvanChInfo(ZorvanChInfo::kInput, 0));
    runNotchesOnOwnValue(state, b, view, "Widget_SelChModuleComp_THRESH", 1, -2050, "no threshold box");
}
BENCHMARK(BM_WheelNotchOnChannelViewThreshold)->Unit(benchmark::kMillisecond);

// The gate page's threshold fader of input channel 3.
void BM_WheelNotchOnGateThresholdFader(benchmark::State& state)
{
    WheelNotchBench b;
    auto* page =
        b.ready() ? b.openOn<View_SelChGate>("View_SelChGate", ZorvanChInfo(ZorvanChInfo::kInput, 2)) : nullptr;
    runNotchesOnOwnValue(state, b, page, "Gate_SliderThreshold", 0, -4550, "no threshold fader");
}
BENCHMARK(BM_WheelNotchOnGateThresholdFader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

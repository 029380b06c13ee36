// Benchmarks of the recall-safe screen over the QZ6 memory on the editor's
// console layers:
//   - switching to the CH page, which rebuilds the page: 40 rows of a safe
//     switch and eight column buttons each, and the nine header buttons that
//     each stand for one column of all 40 rows, every one of them bound (the
//     round trip through the OMNI OUT page, whose single button is the
//     cheapest page there is, so that the CH page is torn down and built
//     again each time), against building, binding and deleting as many plain
//     PAButtons with the same addresses in the same slots;
//   - one delivery pass after the Target of all 40 input channels changed
//     with the CH page open (every row button and header button bound to a
//     Target hears of it), against reading those 40 values directly.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "bench_main_layers.h"

#include "Setting/View_SettingRecallSafe.h"
#include "Setting/WidgetButtonForMultiBits.h"
#include "Setting/Widget_RecallSafeCell.h"

#include "gui_PAButton.h"
#include "gui_PAWidget.h"

#include <QString>

#include <utility>
#include <vector>

namespace {

using namespace ZORVAN;

constexpr const char* kBrsPage = "/ConsoleStatus/GUI:0/View_SettingRecallSafe:0/Tab:0/Page:0";
constexpr int kBrsInputs = 40;

class RecallSafeBench : public MainLayersBench<> {
public:
    RecallSafeBench()
    {
        add<View_SettingRecallSafe>("LayerService", "View_SettingRecallSafe");
        show();
    }
    // Opens the screen on the CH page; null when it does not show 40 rows.
    View_SettingRecallSafe* openOnChPage()
    {
        write(kBrsPage, 0);
        if (!ready() || hlib_failed(open("View_SettingRecallSafe"))) {
            return nullptr;
        }
        QCoreApplication::processEvents();
        auto* v = view<View_SettingRecallSafe>("View_SettingRecallSafe");
        return v != nullptr && chPageBuilt(v) ? v : nullptr;
    }
    // The CH page with its 40 rows, each with its safe switch bound.
    static bool chPageBuilt(View_SettingRecallSafe* v)
    {
        if (v->shownCategory() != 0 || v->table() == nullptr || v->table()->cellCount() != kBrsInputs ||
            v->headerButtons().size() != 9) {
            return false;
        }
        Widget_RecallSafeCell* last = v->cell(kBrsInputs - 1);
        const auto buttons = last != nullptr ? last->findChildren<WidgetButtonForMultiBits*>()
                                             : QList<WidgetButtonForMultiBits*>();
        return !buttons.isEmpty() && buttons.front()->modelData(0) != nullptr;
    }
};

// Every binding (slot, address) of every multi-bit button of the page.
std::vector<std::vector<std::pair<std::uint32_t, QString>>> brsBindings(View_SettingRecallSafe* v)
{
    std::vector<std::vector<std::pair<std::uint32_t, QString>>> out;
    for (WidgetButtonForMultiBits* b : v->findChildren<WidgetButtonForMultiBits*>()) {
        std::vector<std::pair<std::uint32_t, QString>> slots;
        for (std::uint32_t slot = 0; slot < 40; ++slot) {
            if (ModelFramework::IModelData* data = b->modelData(slot)) {
                slots.emplace_back(slot, QString::fromUtf8(data->getAddress()));
            }
        }
        out.push_back(std::move(slots));
    }
    return out;
}

void BM_RecallSafeSwitchToTheChPage(benchmark::State& state)
{
    RecallSafeBench b;
    View_SettingRecallSafe* view = b.openOnChPage();
    if (view == nullptr) {
        state.SkipWithError("the recall-safe screen did not show the CH page");
        return;
    }
    const auto bindings = brsBindings(view);
    std::size_t bound = 0;
    for (const auto& slots : bindings) {
        bound += slots.size();
    }
    b.write(kBrsPage, 6);
    b.write(kBrsPage, 0);
    if (!RecallSafeBench::chPageBuilt(view) || brsBindings(view).size() != bindings.size()) {
        state.SkipWithError("switching back to the CH page did not rebuild it");
        return;
    }
    state.counters["buttons"] = static_cast<double>(bindings.size());
    state.counters["bindings"] = static_cast<double>(bound);
    const double floorMs = benchFloorMs(
        [&] {
            auto* parent = new UIWidgets::PAWidget(view);
            for (const auto& slots : bindings) {
                auto* button = new UIWidgets::PAButton(parent);
                for (const auto& s : slots) {
                    (void)button->setParameterName(s.second, s.first, true);
                }
            }
            delete parent;
        },
        5);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        b.write(kBrsPage, 6);
        b.write(kBrsPage, 0);
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_RecallSafeSwitchToTheChPage)->Unit(benchmark::kMillisecond);

void BM_RecallSafeDeliveryAfterFortyTargetsChanged(benchmark::State& state)
{
    RecallSafeBench b;
    View_SettingRecallSafe* view = b.openOnChPage();
    if (view == nullptr) {
        state.SkipWithError("the recall-safe screen did not show the CH page");
        return;
    }
    std::vector<QByteArray> targets;
    for (int i = 0; i < kBrsInputs; ++i) {
        targets.push_back(QStringLiteral("/Setup/RecallSafe:0/QZ:0/InputChannel:%1/Target:0").arg(i).toLatin1());
    }
    // The fader column (bit 0x100) of the first row follows its Target.
    WidgetButtonForMultiBits* fader = nullptr;
    for (WidgetButtonForMultiBits* button : view->cell(0)->findChildren<WidgetButtonForMultiBits*>()) {
        ModelFramework::IModelData* data = button->modelData(0);
        if (data != nullptr && QByteArray(data->getAddress()) == targets.front() && button->bits().count(0) != 0 && button->bits().at(0) == 0x100) {
            fader = button;
        }
    }
    auto writeAll = [&](std::int32_t value) {
        for (const QByteArray& t : targets) {
            (void)b.gui->writeParameter(t.constData(), HVariant(value));
        }
    };
    writeAll(0x100);
    (void)b.gui->onMemoryChangedEvent();
    const int on = fader != nullptr ? fader->state() : -1;
    writeAll(0);
    (void)b.gui->onMemoryChangedEvent();
    if (fader == nullptr || on != 1 || fader->state() != 0 ||
        b.gui->readParameter(targets.back().constData()).toInt() != 0) {
        state.SkipWithError("the rows do not follow their Target");
        return;
    }
    std::int32_t sum = 0;
    const double floorNs = benchFloorNs(
        [&] {
            for (const QByteArray& t : targets) {
                sum += b.gui->readParameter(t.constData()).toInt();
            }
        },
        200);
    benchmark::DoNotOptimize(sum);
    // Only the delivery pass is timed; the 40 writes before it are not.
    double deliveryNs = 0;
    std::int32_t turn = 0;
    for (auto _ : state) {
        writeAll((++turn % 2) != 0 ? 0x3FF : 0);
        const auto t0 = BenchClock::now();
        (void)b.gui->onMemoryChangedEvent();
        deliveryNs += std::chrono::duration<double, std::nano>(BenchClock::now() - t0).count();
    }
    const double ns = deliveryNs / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ns"] = ns;
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio"] = ns / floorNs;
}
BENCHMARK(BM_RecallSafeDeliveryAfterFortyTargetsChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

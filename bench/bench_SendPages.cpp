// Benchmarks of the send-from and delay pages over the QZ6 memory on the
// editor's console layers:
//   - the send-from page on a bus change (Mix 1 and Matrix 1 by turns: the
//     page rebinds its 71 strips of seven widgets and lays them out again),
//     against moving and showing the same number of plain widgets;
//   - building the send-from page with its 71 strips (time and the bytes it
//     allocates), against building the same number of plain widgets;
//   - the delay page's four conversions of one delay time per change (frames,
//     metres, feet, milliseconds), against one conversion.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "bench_main_layers.h"

#include "Main/View_SelChDelay.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_SelChSendFrom.h"
#include "Main/ZorvanDelayUnits.h"
#include "Main/ZorvanSendStrip.h"
#include "Widget_FocusableLabel.h"
#include "ZorvanChInfo.h"
#include "ZorvanMeterPool.h"

#include "gui_ValueMapper.h"

#include <QWidget>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes it holds for the program.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace ZORVAN;

// Bytes the allocator holds for the program now.
std::size_t bspAllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class SendPagesBench : public MainLayersBench<> {
public:
    SendPagesBench()
    {
        add<View_SelChSendFrom>("LayerMain", "View_SelChSendFrom");
        add<View_SelChDelay>("LayerMain", "View_SelChDelay");
        add<View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        show();
    }

    template <class T>
    T* open(const char* name, const ZorvanChInfo& channel)
    {
        select(channel);
        if (hlib_failed(MainLayersBench::open(name))) {
            return nullptr;
        }
        QCoreApplication::processEvents();
        return view<T>(name);
    }
};

int bspVisibleStrips(const View_SelChSendFrom& page)
{
    int n = 0;
    for (sendfromNativePABase* s : page.strips()) {
        n += s->isVisibleTo(&page) ? 1 : 0;
    }
    return n;
}

// 71 plain widgets of seven plain children each, under a parent.
std::unique_ptr<QWidget> bspPlainStrips(int strips)
{
    auto parent = std::make_unique<QWidget>();
    for (int i = 0; i < strips; ++i) {
        auto* strip = new QWidget(parent.get());
        strip->setGeometry(0, 0, SendStrip::kWidth, SendStrip::kHeight);
        for (int c = 0; c < 7; ++c) {
            (new QWidget(strip))->setGeometry(0, c * 50, 60, 30);
        }
    }
    return parent;
}

// A bus change with the send-from page in front: Mix 1 (48 strips) and
// Matrix 1 (23 strips) by turns. Against moving and showing or hiding the
// same 71 plain widgets of seven children to their places, and against the
// 30 ms delivery period in which the change reaches the page.
void BM_SendFromPageOnABusChange(benchmark::State& state)
{
    SendPagesBench b;
    const ZorvanChInfo buses[2] = {ZorvanChInfo(ZorvanChInfo::kMatrix, 0), ZorvanChInfo(ZorvanChInfo::kMix, 0)};
    auto* page = b.ready() ? b.open<View_SelChSendFrom>("View_SelChSendFrom", buses[1]) : nullptr;
    if (page == nullptr || page->strips().size() != 71 || bspVisibleStrips(*page) != 48) {
        state.SkipWithError("send-from page not laid out for Mix 1");
        return;
    }
    b.select(buses[0]);
    if (bspVisibleStrips(*page) != 23 || page->content()->width() != 2000) {
        state.SkipWithError("the page did not follow the bus");
        return;
    }
    // Shown, as the page is, so that showing and hiding cost what they do
    // on screen.
    std::unique_ptr<QWidget> plain = bspPlainStrips(71);
    plain->resize(SendStrip::kViewWidth, SendStrip::kHeight);
    plain->show();
    QCoreApplication::processEvents();
    int plainTurn = 0;
    const double plainMs = benchFloorMs(
        [&] {
            ++plainTurn;
            int x = 30;
            int i = 0;
            for (QObject* o : plain->children()) {
                auto* w = static_cast<QWidget*>(o);
                const bool shown = (i + plainTurn) % 3 != 0;
                w->setVisible(shown);
                if (shown) {
                    w->move(x, 0);
                    x += 80;
                }
                ++i;
            }
        },
        20);
    int turn = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        b.select(buses[++turn % 2]);
    }
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = plainMs;
    state.counters["ratio"] = ms / plainMs;
    // And against the console GUI system's 30 ms delivery period.
    state.counters["floor_tick_ms"] = 30;
    state.counters["ratio_tick"] = ms / 30.0;
}
BENCHMARK(BM_SendFromPageOnABusChange)->Unit(benchmark::kMillisecond);

// Building the send-from page with its strips (the page alone, outside the
// GUI system), with the bytes it holds once built. Against the same count
// of plain widgets.
void BM_SendFromPageBuildsItsStrips(benchmark::State& state)
{
    SendPagesBench b;
    if (!b.ready()) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    UIWidgets::ViewInfo info(QStringLiteral("LayerMain"), QStringLiteral("View_SelChSendFrom"));
    std::size_t pageBytes = 0;
    {
        const std::size_t before = bspAllocatedBytes();
        View_SelChSendFrom page(&info, nullptr);
        pageBytes = bspAllocatedBytes() - before;
        if (page.strips().size() != 71 || page.findChildren<UIWidgets::PAWidget*>().size() < 71 * 8) {
            state.SkipWithError("the page built no strips");
            return;
        }
    }
    std::size_t plainBytes = 0;
    {
        const std::size_t before = bspAllocatedBytes();
        std::unique_ptr<QWidget> plain = bspPlainStrips(71);
        plainBytes = bspAllocatedBytes() - before;
    }
    const double plainMs = benchFloorMs([] { benchmark::DoNotOptimize(bspPlainStrips(71).get()); }, 5);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        View_SelChSendFrom page(&info, nullptr);
        benchmark::DoNotOptimize(page.strips().data());
    }
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = plainMs;
    state.counters["ratio"] = ms / plainMs;
    state.counters["product_kb"] = static_cast<double>(pageBytes) / 1024.0;
    state.counters["floor_kb"] = static_cast<double>(plainBytes) / 1024.0;
    state.counters["ratio_bytes"] = plainBytes != 0 ? static_cast<double>(pageBytes) / plainBytes : 0.0;
}
BENCHMARK(BM_SendFromPageBuildsItsStrips)->Unit(benchmark::kMillisecond);

// One change of the delay time on the delay page: the value reaches the four
// displays, each converting it in its unit. Against the one conversion in
// milliseconds a single display would make.
void BM_DelayDisplaysConvertEachChange(benchmark::State& state)
{
    SendPagesBench b;
    auto* page = b.ready() ? b.open<View_SelChDelay>("View_SelChDelay", ZorvanChInfo(ZorvanChInfo::kStIn, 0)) : nullptr;
    if (page == nullptr) {
        state.SkipWithError("delay page not opened");
        return;
    }
    b.write("/Mixing/StInChannel:0/Delay:0/Time:0", 40000);
    Widget_FocusableLabel* displays[DelayUnits::kUnitCount] = {};
    for (int unit = 0; unit < DelayUnits::kUnitCount; ++unit) {
        displays[unit] = page->display(unit);
    }
    if (displays[DelayUnits::kFeet] == nullptr || displays[DelayUnits::kFeet]->text() != QLatin1String("45.1") ||
        displays[DelayUnits::kMs]->text() != QLatin1String("40.00")) {
        state.SkipWithError("the displays do not show the delay");
        return;
    }
    ModelFramework::IModelData* data = displays[DelayUnits::kMs]->modelData(0);
    std::int32_t value = 0;
    auto convert = [&](int units) {
        value = (value + 10010) % 1000000;
        (void)data->setValue(HVariant(value), 0);
        for (int unit = 0; unit < units; ++unit) {
            QString text;
            UIWidgets::ValueMapper mapper;
            (void)mapper.text(data, DelayUnits::expression(unit == 0 ? DelayUnits::kMs : unit - 1), text, 0);
            benchmark::DoNotOptimize(text.data());
        }
    };
    const double oneMs = benchFloorMs([&] { convert(1); }, 2000);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        convert(DelayUnits::kUnitCount);
    }
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = oneMs;
    state.counters["ratio"] = ms / oneMs;
}
BENCHMARK(BM_DelayDisplaysConvertEachChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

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

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "bench_broker_memory.h"

#include "Main/View_SelChDelay.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_SelChSendFrom.h"
#include "Main/ZorvanDelayUnits.h"
#include "Main/ZorvanSendStrip.h"
#include "Widget_FocusableLabel.h"
#include "ZorvanChInfo.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanGUISystem.h"
#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"

#include "devctrl_Broker.h"
#include "faderbank_DCAChList.h"
#include "gui_ValueMapper.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes it holds for the program.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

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

class SendPagesBench {
public:
    SendPagesBench() : m_appReady(&GuiTest::app() != nullptr)
    {
        result |= m_memory.result;
        if (hlib_failed(result)) {
            return;
        }
        (void)registerResources();
        registerConsoleGUI();
        gui = std::make_unique<ZorvanGUISystem>();
        if (hlib_failed(gui->attachModel(nullptr, nullptr)) || hlib_failed(gui->onMMSStateChanged(1))) {
            result |= 0x80000000u;
            return;
        }
        window = std::make_unique<UIWidgets::Window>(800, 480, gui.get());
        (void)course.init(QStringLiteral("MainCourse"), window->rootWidget());
        struct Row {
            const char* name;
            int x, y, w, h;
        };
        const Row rows[] = {{"LayerMain", 0, 46, 800, 434},     {"LayerNavigation", 0, 46, 104, 434},
                            {"LayerToolBar", 0, 0, 800, 46},    {"LayerChView", 0, 46, 800, 434},
                            {"LayerIncoming", 0, 46, 800, 434}, {"LayerConfirmation", 0, 0, 800, 480}};
        for (const Row& r : rows) {
            auto layer = std::make_unique<UIWidgets::ViewLayer>();
            (void)layer->init(QLatin1String(r.name), QString(), r.x, r.y, r.w, r.h);
            (void)course.addLayer(layer.get());
            layers.push_back(std::move(layer));
        }
        (void)gui->addCourse(&course);
        add<View_SelChSendFrom>("LayerMain", "View_SelChSendFrom");
        add<View_SelChDelay>("LayerMain", "View_SelChDelay");
        add<View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
    }
    SendPagesBench(const SendPagesBench&) = delete;
    SendPagesBench& operator=(const SendPagesBench&) = delete;
    ~SendPagesBench()
    {
        window.reset();
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        (void)ZorvanMeterPool::getInstance().reset();
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        DeviceControl::Broker::getInstance().reset();
    }

    bool ready() const { return !hlib_failed(result); }
    template <class T>
    T* open(const char* name, const ZorvanChInfo& channel)
    {
        select(channel);
        if (hlib_failed(gui->openView(QLatin1String(name), QVariantMap(), false))) {
            return nullptr;
        }
        QCoreApplication::processEvents();
        UIWidgets::ViewHolder* h = gui->viewHolder(QLatin1String(name));
        return h != nullptr ? dynamic_cast<T*>(h->view()) : nullptr;
    }
    void write(const char* address, std::int32_t value)
    {
        (void)gui->writeParameter(address, HVariant(value));
        (void)gui->onMemoryChangedEvent();
    }
    void select(const ZorvanChInfo& channel)
    {
        (void)gui->writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(channel.encode()));
        (void)gui->onMemoryChangedEvent();
    }

    HResult result = 0;
    std::unique_ptr<ZorvanGUISystem> gui;
    std::unique_ptr<UIWidgets::Window> window;
    UIWidgets::ViewCourse course;
    std::vector<std::unique_ptr<UIWidgets::ViewLayer>> layers;

private:
    template <class T>
    void add(const char* layer, const char* view)
    {
        m_names.emplace_back(layer);
        const char* l = m_names.back().constData();
        m_names.emplace_back(view);
        const char* v = m_names.back().constData();
        (void)gui->addViewHolder(new UIWidgets::DefaultViewHolder<T>(gui.get(), l, v, true));
    }

    bool m_appReady;
    BrokerQZ6Memory m_memory;
    std::list<QByteArray> m_names;
};

using BspClock = std::chrono::steady_clock;

// The fastest of five rounds of count calls, in ms per call.
double bspFloorMs(const std::function<void()>& call, int count)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = BspClock::now();
        for (int i = 0; i < count; ++i) {
            call();
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(BspClock::now() - t0).count() / count);
    }
    return best;
}

double bspMsPerIteration(benchmark::State& state, BspClock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(BspClock::now() - t0).count() /
           static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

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
    const double plainMs = bspFloorMs(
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
    const auto t0 = BspClock::now();
    for (auto _ : state) {
        b.select(buses[++turn % 2]);
    }
    const double ms = bspMsPerIteration(state, t0);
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
    const double plainMs = bspFloorMs([] { benchmark::DoNotOptimize(bspPlainStrips(71).get()); }, 5);
    const auto t0 = BspClock::now();
    for (auto _ : state) {
        View_SelChSendFrom page(&info, nullptr);
        benchmark::DoNotOptimize(page.strips().data());
    }
    const double ms = bspMsPerIteration(state, t0);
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
    const double oneMs = bspFloorMs([&] { convert(1); }, 2000);
    const auto t0 = BspClock::now();
    for (auto _ : state) {
        convert(DelayUnits::kUnitCount);
    }
    const double ms = bspMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = oneMs;
    state.counters["ratio"] = ms / oneMs;
}
BENCHMARK(BM_DelayDisplaysConvertEachChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

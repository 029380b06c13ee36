// Benchmarks of the channel attribute keyboard and the selected-channel
// effect page over the QZ6 memory on the editor's console layers:
//   - building the channel attribute keyboard (its 56 icons, each in four
//     recoloured pictures: large gray and white for the list, normal dark
//     and light for the mode button), against loading the same icon
//     pictures once;
//   - the effect page rebuilding its editor when the loaded type changes
//     (FX1 seen from CH1, REVERB HALL and CHORUS by turns: the plug-in name
//     written and delivered, the effect model rebound, the editor rebuilt),
//     against building the same editors fresh in the page.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "bench_broker_memory.h"

#include "FX/Widget_Fx.h"
#include "FX/ZorvanEffectType.h"
#include "Keyboard/View_KeyboardChAttribute.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChFx.h"
#include "Main/View_SelChNavigation.h"
#include "ZorvanChInfo.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanGUISystem.h"
#include "ZorvanIcons.h"
#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"

#include "devctrl_Broker.h"
#include "faderbank_DCAChList.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace ZORVAN;

using AkeClock = std::chrono::steady_clock;

// The QZ6 memory, the console GUI system and the editor's console layers,
// with the effect page and the attribute keyboard registered.
class AkeBench {
public:
    AkeBench() : m_appReady(&GuiTest::app() != nullptr)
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
        add<View_SelChFx>("LayerMain", "View_SelChFx");
        add<View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
    }
    AkeBench(const AkeBench&) = delete;
    AkeBench& operator=(const AkeBench&) = delete;
    ~AkeBench()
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
    T* view(const char* name)
    {
        UIWidgets::ViewHolder* h = gui->viewHolder(QLatin1String(name));
        return h != nullptr ? dynamic_cast<T*>(h->view()) : nullptr;
    }
    void writeText(const char* address, const QByteArray& text)
    {
        (void)gui->writeParameter(address, HVariant(text.constData(), text.size() + 1));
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

// The fastest of five rounds of count calls, in ms per call.
double akeFloorMs(const std::function<void()>& call, int count)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = AkeClock::now();
        for (int i = 0; i < count; ++i) {
            call();
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(AkeClock::now() - t0).count() / count);
    }
    return best;
}

double akeMsPerIteration(benchmark::State& state, AkeClock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(AkeClock::now() - t0).count() /
           static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

// Building the attribute keyboard: every icon drawn four times. Against
// loading the 56 large and the 56 normal icon pictures once.
void BM_ChAttributeKeyboardBuild(benchmark::State& state)
{
    AkeBench b;
    if (!b.ready()) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    UIWidgets::ViewInfo info(QStringLiteral("LayerIncoming"), QStringLiteral("View_KeyboardChAttribute"));
    (void)info.setSize(QSize(800, 434));
    {
        View_KeyboardChAttribute first(&info, b.window->rootWidget());
        if (first.iconCount() != 56) {
            state.SkipWithError("the keyboard did not build its 56 icons");
            return;
        }
    }
    int count = 0;
    const ChAttributeIcon* icons = chAttributeIcons(&count);
    const double floorMs = akeFloorMs(
        [&] {
            for (int i = 0; i < count; ++i) {
                for (int size : {1, 2}) {
                    QImage image;
                    (void)loadChannelIconImage(image, QLatin1String(icons[i].name), size);
                    benchmark::DoNotOptimize(image.width());
                }
            }
        },
        5);
    const auto t0 = AkeClock::now();
    for (auto _ : state) {
        View_KeyboardChAttribute keyboard(&info, b.window->rootWidget());
        benchmark::DoNotOptimize(keyboard.iconCount());
    }
    const double ms = akeMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}
BENCHMARK(BM_ChAttributeKeyboardBuild)->Unit(benchmark::kMillisecond);

// The effect page of FX1 from CH1 following a type change: the plug-in name
// written and delivered, REVERB HALL and CHORUS by turns. Against building
// the same two editors fresh in the page.
void BM_EffectPageRebuildOnTypeChange(benchmark::State& state)
{
    AkeBench b;
    if (!b.ready()) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    const char* plugin = "/FX/FX:0/Param:0/PluginName:0";
    const QByteArray names[2] = {EffectType::pluginName(EffectType::kReverbHall).toLatin1(),
                                 EffectType::pluginName(EffectType::kChorus).toLatin1()};
    const int types[2] = {EffectType::kReverbHall, EffectType::kChorus};
    b.writeText(plugin, names[0]);
    b.select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    if (hlib_failed(b.gui->openView(QStringLiteral("View_SelChFx"), {{QStringLiteral("_FxKind"), 0}}, false))) {
        state.SkipWithError("effect page not opened");
        return;
    }
    QCoreApplication::processEvents();
    View_SelChFx* page = b.view<View_SelChFx>("View_SelChFx");
    if (page == nullptr || page->editor() == nullptr) {
        state.SkipWithError("the page has no editor");
        return;
    }
    b.writeText(plugin, names[1]);
    if (page->typeShown() != types[1] || page->editor()->effectType() != types[1]) {
        state.SkipWithError("the page did not follow the type change");
        return;
    }
    int turn = 1;
    const double floorMs = akeFloorMs(
        [&] {
            for (int t : types) {
                auto editor = std::make_unique<Widget_Fx>(page, t, 100, 10, 528, 420, EffectType::kRackFx1, 0u,
                                                          page->fxChannel());
                benchmark::DoNotOptimize(editor->pageCount());
            }
        },
        5) / 2.0;
    const auto t0 = AkeClock::now();
    for (auto _ : state) {
        b.writeText(plugin, names[++turn % 2]);
    }
    const double ms = akeMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}
BENCHMARK(BM_EffectPageRebuildOnTypeChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

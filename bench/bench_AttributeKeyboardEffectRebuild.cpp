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

#include "bench_main_layers.h"

#include "FX/Widget_Fx.h"
#include "FX/ZorvanEffectType.h"
#include "Keyboard/View_KeyboardChAttribute.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChFx.h"
#include "Main/View_SelChNavigation.h"
#include "ZorvanChInfo.h"
#include "ZorvanIcons.h"
#include "ZorvanMeterPool.h"

#include <QImage>

#include <cstring>

namespace {

using namespace ZORVAN;

// The QZ6 memory, the console GUI system and the editor's console layers,
// with the effect page and the attribute keyboard registered.
class AkeBench : public MainLayersBench<> {
public:
    AkeBench()
    {
        add<View_SelChFx>("LayerMain", "View_SelChFx");
        add<View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        show();
    }

    void writeText(const char* address, const QByteArray& text)
    {
        (void)gui->writeParameter(address, HVariant(text.constData(), text.size() + 1));
        (void)gui->onMemoryChangedEvent();
    }
};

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
    const double floorMs = benchFloorMs(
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
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        View_KeyboardChAttribute keyboard(&info, b.window->rootWidget());
        benchmark::DoNotOptimize(keyboard.iconCount());
    }
    const double ms = benchMsPerIteration(state, t0);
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
    const double floorMs = benchFloorMs(
        [&] {
            for (int t : types) {
                auto editor = std::make_unique<Widget_Fx>(page, t, 100, 10, 528, 420, EffectType::kRackFx1, 0u,
                                                          page->fxChannel());
                benchmark::DoNotOptimize(editor->pageCount());
            }
        },
        5) / 2.0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        b.writeText(plugin, names[++turn % 2]);
    }
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}
BENCHMARK(BM_EffectPageRebuildOnTypeChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Benchmarks of the scene list model and the scene screen over the QZ6
// memory with a full bank of 100 scenes stored in a temporary folder:
//   - the model's update and sort of the 100 rows (seven reads each: the
//     number, title, comment, date, protection, fade time and fade on), which
//     every scene-list refresh runs, against reading the same keys of the
//     same scenes directly from the list;
//   - the scene screen's reloadList (the rows re-read, re-sorted, the list's
//     cells rebound and the selection put back in place) against the
//     model's update alone.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "bench_main_layers.h"

#include "../lib/ZorvanGUI/Service/tests/scene_lists_test_support.h"

#include "Service/SceneItemCacheList.h"
#include "Service/View_ServiceScene.h"
#include "ZorvanTable.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace ZORVAN;

// The console layers with the scene screen registered, and bank A full.
class SceneListBench : public MainLayersBench<> {
public:
    SceneListBench()
    {
        if (!ready()) {
            return;
        }
        lists = std::make_unique<SceneTest::SceneLists>();
        if (!lists->ready) {
            result |= 0x80000000u;
            return;
        }
        for (int i = 0; i < 100 && ready(); ++i) {
            char number[16];
            char title[32];
            (void)std::snprintf(number, sizeof number, "A%02d", i);
            (void)std::snprintf(title, sizeof title, "Scene %d", i);
            write("/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/FadeTime:0", (i * 700) % 60000);
            if (hlib_failed(SceneItemCacheList::store(0, number, title, "comment"))) {
                result |= 0x80000000u;
            }
        }
        add<View_ServiceScene>("LayerService", "View_ServiceScene");
        show();
    }
    ~SceneListBench() override { lists.reset(); }

    std::unique_ptr<SceneTest::SceneLists> lists;
};

// Every row of bank A stored.
bool sceneRowsFilled(const SceneItemCacheList& model)
{
    if (model.rows.size() != 100) {
        return false;
    }
    for (const SceneItemCache& r : model.rows) {
        if (r.state != SceneItemCache::kStored) {
            return false;
        }
    }
    return true;
}

// The same seven reads per scene, straight from the list.
int readSceneKeysDirectly(MMSFUNC::ISceneList& list)
{
    const std::uint32_t fade[2] = {0, 0};
    int read = 0;
    for (std::uint32_t i = 0; i < list.getSlotCount(); ++i) {
        MMSFUNC::ListItemHandle h;
        if (hlib_failed(list.getHandleByIndex(&h, static_cast<std::int32_t>(i))) || !h.isValid()) {
            continue;
        }
        std::string number;
        list.getItemName(number, h);
        HVariant title;
        HVariant comment;
        HVariant protect;
        HVariant time;
        HVariant on;
        FILECACHE::DateTime date;
        const bool all = !hlib_failed(list.getValue(h, "Info/Title", nullptr, 0, title, 0)) &&
                         !hlib_failed(list.getValue(h, "Info/Comment", nullptr, 0, comment, 0)) &&
                         !hlib_failed(list.getTimeStamp(h, date, true)) &&
                         !hlib_failed(list.getValue(h, "Info/Protect", nullptr, 0, protect, 0)) &&
                         !hlib_failed(list.getValue(h, "Fading/FadeTime", fade, 2, time, 0)) &&
                         !hlib_failed(list.getValue(h, "Fading/On", fade, 2, on, 0));
        read += all && !number.empty() ? 1 : 0;
    }
    return read;
}

void BM_SceneListUpdateAndSort(benchmark::State& state)
{
    SceneListBench b;
    MMSFUNC::ISceneList* list = b.ready() ? b.lists->list(0) : nullptr;
    if (list == nullptr) {
        state.SkipWithError("scene bank not ready");
        return;
    }
    SceneItemCacheList model;
    (void)model.pushSortKey(2, true);
    if (hlib_failed(model.update(nullptr, nullptr)) || hlib_failed(model.sort()) || !sceneRowsFilled(model)) {
        state.SkipWithError("update did not fill the rows");
        return;
    }
    if (readSceneKeysDirectly(*list) != 100) {
        state.SkipWithError("the direct reads failed");
        return;
    }
    const double floorMs = benchFloorMs([list] { (void)readSceneKeysDirectly(*list); }, 20);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        (void)model.update(nullptr, nullptr);
        (void)model.sort();
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_SceneListUpdateAndSort)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SceneScreenReloadList(benchmark::State& state)
{
    SceneListBench b;
    if (!b.ready()) {
        state.SkipWithError("scene bank not ready");
        return;
    }
    (void)b.gui->writeParameter("/ConsoleSetup/Scene:0/SelectedScene:0", HVariant("A42", 4));
    (void)b.gui->onMemoryChangedEvent();
    (void)b.open("View_ServiceScene");
    QCoreApplication::processEvents();
    auto* view = b.view<View_ServiceScene>("View_ServiceScene");
    if (view == nullptr || view->table() == nullptr) {
        state.SkipWithError("no scene screen");
        return;
    }
    const int place = 42 * View_ServiceScene::kRowPitch - view->table()->offsetValue();
    if (hlib_failed(view->reloadList()) || !sceneRowsFilled(view->listModel()) ||
        42 * View_ServiceScene::kRowPitch - view->table()->offsetValue() != place) {
        state.SkipWithError("reloadList did not keep the selection in place");
        return;
    }
    SceneItemCacheList model;
    if (hlib_failed(model.update(nullptr, nullptr)) || !sceneRowsFilled(model)) {
        state.SkipWithError("update did not fill the rows");
        return;
    }
    const double floorMs = benchFloorMs([&model] { (void)model.update(nullptr, nullptr); }, 20);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        (void)view->reloadList();
    }
    benchReport(state, t0, floorMs);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_SceneScreenReloadList)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

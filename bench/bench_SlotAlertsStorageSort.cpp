// Benchmarks of two setting screens' handlers over the QZ6 memory on the
// editor's console layers:
//   - the slot set-up screen's rack pane reading the alerts of its three
//     racks, each looked up in the warning table by its id every time,
//     against the same three texts from a map of the ids prepared once;
//   - the save and load screen's storage folder of 1000 entries re-sorted
//     after a header press ("Comment", ascending then descending), with the
//     selected entry located again and the table refreshed around it,
//     against the list's own sort by the same key.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "bench_main_layers.h"

#include "Service/FileItemCache.h"
#include "Setting/SaveLoadSlotLooks.h"
#include "Setting/View_SettingSaveLoad.h"
#include "Setting/View_SettingSlotSetup.h"
#include "ZorvanWidgetFactory.h"

#include "CSlotSetupUiInfo_QB48K.h"
#include "gui_PAButton.h"

#include <QString>

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

using namespace ZORVAN;

// A slot set-up record answering from a table of (device, item) values.
class BsaRecord : public ISlotSetupUiInfo_QB48K {
public:
    std::map<std::pair<int, int>, HVariant> items;
    void set(int device, int item, std::uint32_t value) { items[{device, item}] = HVariant(value); }
    HResult getItem(std::int32_t position, std::int32_t item, HVariant* value) override
    {
        const auto it = items.find({position, item});
        if (it == items.end()) {
            return 0x80000004u;
        }
        *value = it->second;
        return 0;
    }
    HResult requestUnit(std::int32_t, const HVariant&) override { return 0; }
    HResult requestSpeaker(std::int32_t, const HVariant&) override { return 0; }
    HResult rebuildSpeakerList() override { return 0; }
    HResult setListener(ISlotSetupListener*) override { return 0; }
    HResult clearListener(ISlotSetupListener*) override { return 0; }
};

class SettingBench : public MainLayersBench<> {
public:
    SettingBench()
    {
        add<View_SettingSlotSetup>("LayerService", "View_SettingSlotSetup");
        add<StorageHost>("LayerService", "View_SettingSaveLoad");
        show();
    }
    // The save and load screen with its widget table and its own list.
    class StorageHost : public View_SettingSaveLoad {
    public:
        StorageHost(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingSaveLoad(info, parent)
        {
            resize(800, 434);
            ZorvanWidgetFactory factory;
            (void)factory.create(this, SaveLoadSlotLooks::saveLoadTable());
            files = &list;
            bindWidgets();
        }
        SaveLoadFileList list;
    };
};

void BM_RackPaneAlertsFromTheWarningTable(benchmark::State& state)
{
    SettingBench b;
    if (!b.ready() || hlib_failed(b.open("View_SettingSlotSetup"))) {
        state.SkipWithError("the slot set-up screen did not open");
        return;
    }
    auto* view = b.view<View_SettingSlotSetup>("View_SettingSlotSetup");
    if (view == nullptr) {
        state.SkipWithError("no slot set-up screen");
        return;
    }
    // Rack 0: the DIP switch (300) over a sync alert; rack 1: 10/100 Mbps
    // (200); rack 2: the patch modified (100), the last group walked.
    BsaRecord record;
    for (int rack = 0; rack < 3; ++rack) {
        record.set(rack, 6, 2);
    }
    record.set(0, 12, 8);
    record.set(0, 13, 2);
    record.set(1, 13, 6);
    record.set(2, 7, 1);
    view->record = &record;
    const QString expected[3] = {QStringLiteral("Illegal DIP Switch Setting"),
                                 QStringLiteral("Linked at 10/100Mbps. Check Cables or Switches."),
                                 QStringLiteral("Dante Patch or Setting Modified")};
    for (int rack = 0; rack < 3; ++rack) {
        if (view->alertText(rack) != expected[rack]) {
            state.SkipWithError("a rack does not show its alert");
            view->record = nullptr;
            return;
        }
    }
    // The floor: the three ids' texts from a map made once.
    const std::unordered_map<std::string, QString> texts = {
        {"WMID_DANTE_SYS_DIP_SWITCH", View_SettingSlotSetup::warningText("WMID_DANTE_SYS_DIP_SWITCH")},
        {"WMID_DANTE_SYNC_DONOT_GIGA", View_SettingSlotSetup::warningText("WMID_DANTE_SYNC_DONOT_GIGA")},
        {"WMID_DANTE_PATCH_MODIFIED", View_SettingSlotSetup::warningText("WMID_DANTE_PATCH_MODIFIED")}};
    const std::string ids[3] = {"WMID_DANTE_SYS_DIP_SWITCH", "WMID_DANTE_SYNC_DONOT_GIGA", "WMID_DANTE_PATCH_MODIFIED"};
    const double floorNs = benchFloorNs(
        [&] {
            for (const std::string& id : ids) {
                QString t = texts.at(id);
                benchmark::DoNotOptimize(t);
            }
        },
        20000);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        for (int rack = 0; rack < 3; ++rack) {
            QString t = view->alertText(rack);
            benchmark::DoNotOptimize(t);
        }
    }
    benchReportNs(state, t0, floorNs);
    view->record = nullptr;
}
BENCHMARK(BM_RackPaneAlertsFromTheWarningTable);

constexpr int kBsaEntries = 1000;

// A row of the storage folder: every fifth a folder, the rest project
// files, comments and dates spread over the rows.
FileItemCache bsaRow(ItemCacheListBase* owner, int i)
{
    FileItemCache row(owner);
    const bool folder = i % 5 == 0;
    const std::string name = (folder ? "Folder " : "Show ") + std::to_string((i * 7919) % kBsaEntries);
    const std::string entry = folder ? name : name + ".qzf";
    const std::string comment = "Comment " + std::to_string((i * 104729) % 997);
    row.setDisplayValue(HVariant(entry.c_str(), static_cast<int>(entry.size()) + 1));
    row.displayName = HVariant(name.c_str(), static_cast<int>(name.size()) + 1);
    row.fileName = HVariant(entry.c_str(), static_cast<int>(entry.size()) + 1);
    row.comment = HVariant(comment.c_str(), static_cast<int>(comment.size()) + 1);
    row.kind = folder ? FileItemCache::kFolder : FileItemCache::kFile;
    row.timestamp.year = static_cast<std::uint16_t>(2000 + i % 25);
    row.timestamp.month = static_cast<std::uint8_t>(1 + i % 12);
    row.timestamp.day = static_cast<std::uint8_t>(1 + i % 28);
    return row;
}

std::string bsaSelectedName(SaveLoadFileList& list, int* index)
{
    FileItemCache& row = list.selected(index);
    const char* t = row.displayValue().toString();
    return *index >= 0 && t != nullptr ? t : std::string();
}

void BM_StorageFolderOf1000ResortedAfterAHeaderPress(benchmark::State& state)
{
    SettingBench b;
    if (!b.ready() || hlib_failed(b.open("View_SettingSaveLoad"))) {
        state.SkipWithError("the save and load screen did not open");
        return;
    }
    auto* view = b.view<SettingBench::StorageHost>("View_SettingSaveLoad");
    auto* comment = view != nullptr ? view->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonHeaderComment"))
                                    : nullptr;
    if (comment == nullptr || view->attachTable() == nullptr) {
        state.SkipWithError("no save and load screen with its table and headers");
        return;
    }
    SaveLoadFileList& list = view->list;
    list.storageReady = true;
    for (int i = 0; i < kBsaEntries; ++i) {
        list.rows.push_back(bsaRow(&list, i));
    }
    // A row in the middle selected, the list sorted by name.
    view->reloadList(false);
    (void)view->table->setSelected(kBsaEntries / 2, false);
    int at = -1;
    const std::string selected = bsaSelectedName(list, &at);
    view->releaseListHeaderButton(comment);
    int after = -1;
    if (selected.empty() || list.sortColumn() != 3 || list.sortDirection() ||
        bsaSelectedName(list, &after) != selected || view->table->selectedIndex() != after ||
        list.rows.size() != static_cast<std::size_t>(kBsaEntries)) {
        state.SkipWithError("a press on \"Comment\" did not sort by comment keeping the selection");
        return;
    }
    // The floor: the list's own sort by the same keys, one direction and
    // then the other.
    SaveLoadFileList plain;
    for (int i = 0; i < kBsaEntries; ++i) {
        plain.rows.push_back(bsaRow(&plain, i));
    }
    bool descending = false;
    const double floorMs = benchFloorMs(
        [&] {
            descending = !descending;
            (void)plain.pushSortKey(3, descending);
            (void)plain.sort();
        },
        20);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        view->releaseListHeaderButton(comment);
    }
    benchReport(state, t0, floorMs);
    if (bsaSelectedName(list, &after) != selected) {
        state.SkipWithError("the selection was lost while timing");
    }
}
BENCHMARK(BM_StorageFolderOf1000ResortedAfterAHeaderPress)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

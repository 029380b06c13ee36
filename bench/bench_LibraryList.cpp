// Benchmarks of the library screen's list:
//   - the list model's update, sort and locate over a bank of 1,000 items
//     (a stand-in list answering every info value from memory; a tenth of
//     the items are CH items of the first block in the category "Vocal"),
//     against reading the same ten info values of those items directly;
//   - scrolling a recycling table of 1,000 library rows through its whole
//     length by half rows, each step re-binding the library cells that come
//     in and painting the view, against the same scroll re-binding a plain
//     label's text;
//   - the library screen's list at a first opening over the console's real
//     bank of 500 items written seconds before (as a user's are): the
//     screen's update and title sort, with the headers the screen read
//     into the header store when the editor built it ahead, against a copy
//     and title sort of the same rows already at hand.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"
#include "../lib/ZorvanGUI/Service/tests/library_stand_in_list.h"

#include "LibraryItemCacheList.h"
#include "Service/Widget_LibraryListCell.h"
#include "Widget_Label.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanResources.h"
#include "ZorvanTable.h"

#include "ZorvanLibraryListFacade.h"
#include "gui_PALabel.h"
#include "bench_floor.h"
#include "bench_qz_memory.h"

#include <QCoreApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr int kBllItems = 1000;
constexpr int kBllPitch = 46;
constexpr int kBllView = 230;

// 1,000 items: every tenth a CH item of channel 3 in "Vocal", the others MX
// items in "Output".
void bllFill(LibraryTest::StandInLibraryList& list)
{
    for (int i = 0; i < kBllItems; ++i) {
        const std::string name = "Item" + std::to_string(i) + ".qzp";
        const std::string title = "Title " + std::to_string((i * 7919) % kBllItems);
        const bool ch = i % 10 == 0;
        LibraryTest::StandInLibraryList::Item item = LibraryTest::StandInLibraryList::item(
            name, HVariant(std::uint8_t(ch ? 0 : 4)), 3, title.c_str(), ch ? "Vocal" : "Output");
        item.date.second = static_cast<std::uint8_t>(i % 60);
        (void)list.add(item);
    }
}

const char* const kBllPaths[9] = {"Info/ChType", "Info/Ch",    "Info/Title",  "Info/Comment", "Info/Category",
                                  "Info/Icon",   "Info/Color", "Info/Rating", "Info/Protect"};

void BM_LibraryBankUpdateSortLocate(benchmark::State& state)
{
    LibraryTest::StandInLibraryList list;
    bllFill(list);
    ZORVAN::LibraryItemCacheList model;
    model.categoryFilter = ZORVAN::LibraryItemCache::kCategoryAllInputs;
    ZORVAN::LibraryItemCacheList::TypeFilter filter{};
    filter[ZORVAN::LibraryItemCache::kChTypeCH] = true;
    (void)model.pushSortKey(ZORVAN::LibraryItemCacheList::kColumnTitle, false);
    const std::string wanted = "Item500.qzp";
    auto run = [&]() -> int {
        MMSFUNC::ListItemHandle fresh;
        (void)model.update(fresh, &filter, false, list);
        (void)model.sort();
        for (std::size_t i = 0; i < model.rows.size(); ++i) {
            const char* key = model.rows[i].displayValue().toString();
            if (key != nullptr && wanted == key) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    if (run() < 0 || model.rows.size() != 100u || model.itemCount != kBllItems || model.typeMatchCount != 100) {
        state.SkipWithError("the model did not list the bank's 100 CH items");
        return;
    }
    const double floorMs = benchFloorMs(
        [&] {
            for (std::uint32_t i = 0; i < list.getSlotCount(); ++i) {
                const MMSFUNC::ListItemHandle h = list.getHandleByIndex(static_cast<std::int32_t>(i));
                for (const char* path : kBllPaths) {
                    HVariant v;
                    benchmark::DoNotOptimize(list.getItemValue(h, path, nullptr, 0, &v, 0));
                }
                fsw_dateTime date{};
                benchmark::DoNotOptimize(list.getItemTimeStamp(h, &date, true));
            }
        },
        5);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(run());
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_LibraryBankUpdateSortLocate)->Unit(benchmark::kMillisecond);

// The rows of a library list and their cells, or plain label cells.
class BllOwner : public UIWidgets::PATable::ICallBack {
public:
    explicit BllOwner(bool libraryCells) : library(libraryCells)
    {
        for (int i = 0; i < kBllItems; ++i) {
            ZORVAN::LibraryItemCache row;
            const std::string title = "Library item " + std::to_string(i);
            row.title = HVariant(title.c_str(), static_cast<int>(title.size()) + 1);
            row.dateText = HVariant("12/31/2024\n1:05:09 PM", 32);
            row.rating = i % 4;
            row.locked = i % 7 == 0;
            row.category = 1 + i % 8;
            row.handle = MMSFUNC::ListItemHandle(i, "Item.qzp");
            rows.push_back(row);
        }
    }
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override
    {
        if (index < 0 || index >= kBllItems) {
            return nullptr;
        }
        ZORVAN::ZorvanTableCell* cell = nullptr;
        if (library) {
            ++binds;
            cell = new ZORVAN::Widget_LibraryListCell(parent, static_cast<UIWidgets::hsize32_t>(index),
                                                      &rows[static_cast<std::size_t>(index)]);
        } else {
            cell = new ZORVAN::ZorvanTableCell(parent);
            cell->resize(770, kBllPitch);
            auto* label = new UIWidgets::PALabel(cell);
            label->setObjectName(QStringLiteral("Title"));
            label->setGeometry(76, 0, 163, 45);
            (void)updateCell(table, index, cell);
        }
        return cell;
    }
    HResult updateCell(UIWidgets::PATable* /*table*/, int index, UIWidgets::PATableCell* cell) override
    {
        ZORVAN::LibraryItemCache* row = &rows[static_cast<std::size_t>(index)];
        if (auto* c = qobject_cast<ZORVAN::Widget_LibraryListCell*>(cell)) {
            ++binds;
            return c->setRowItem(index, row);
        }
        auto* c = static_cast<ZORVAN::ZorvanTableCell*>(cell);
        (void)c->setRow(index);
        (void)c->setItem(row);
        if (auto* label = c->findChild<UIWidgets::PALabel*>(QStringLiteral("Title"))) {
            (void)label->setText(QString::fromUtf8(row->title.toString()));
        }
        return 0;
    }
    int cellExtent(UIWidgets::PATable* /*table*/, int /*index*/) override { return kBllPitch; }
    bool library;
    // Rows bound to a cell, new or re-used.
    int binds = 0;
    std::vector<ZORVAN::LibraryItemCache> rows;
};

struct BllTable {
    explicit BllTable(bool libraryCells) : owner(libraryCells)
    {
        host.resize(485, kBllView);
        table = std::make_unique<ZORVAN::ZorvanTable>(&host, 2, kBllItems, &owner);
        table->setGeometry(0, 0, 485, kBllView);
        (void)table->createCells();
        host.show();
    }
    // Scrolls from the top to the end by half rows, painting each step.
    void scrollThrough()
    {
        const int end = kBllItems * kBllPitch - kBllView;
        for (int offset = 0; offset <= end; offset += kBllPitch / 2) {
            table->setOffsetValue(offset);
            QCoreApplication::sendPostedEvents(table.get(), QEvent::MetaCall);
            table->render(&image);
        }
        table->setOffsetValue(0);
        QCoreApplication::sendPostedEvents(table.get(), QEvent::MetaCall);
    }
    QWidget host;
    BllOwner owner;
    std::unique_ptr<ZORVAN::ZorvanTable> table;
    QImage image{485, kBllView, QImage::Format_ARGB32_Premultiplied};
};

void BM_LibraryCellRebindWhileScrolling(benchmark::State& state)
{
    (void)GuiTest::app();
    ZORVAN::registerConsoleGUI();
    if (hlib_failed(ZORVAN::registerResources())) {
        state.SkipWithError("pictures not registered");
        return;
    }
    BllTable plain(false);
    BllTable cells(true);
    cells.table->setOffsetValue(500 * kBllPitch);
    QCoreApplication::sendPostedEvents(cells.table.get(), QEvent::MetaCall);
    auto* shown = qobject_cast<ZORVAN::Widget_LibraryListCell*>(cells.table->cell(500));
    if (shown == nullptr || shown->titleLabel() == nullptr ||
        shown->titleLabel()->text() != QStringLiteral("Library item 500")) {
        state.SkipWithError("the library cells do not show the rows in view");
        return;
    }
    cells.table->setOffsetValue(0);
    QCoreApplication::sendPostedEvents(cells.table.get(), QEvent::MetaCall);
    const double floorMs = benchFloorMs([&] { plain.scrollThrough(); }, 1);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        cells.scrollThrough();
    }
    benchReport(state, t0, floorMs);
    state.counters["binds"] = cells.owner.binds;
}
BENCHMARK(BM_LibraryCellRebindWhileScrolling)->Unit(benchmark::kMillisecond);

// The QZ6 memory published as the console's field list with the library
// rules, and the console's library banks opened on a temporary folder whose
// bank A holds 500 CH items (channels of the first input block, category
// "Vocal") written two seconds and more before; ok when all of it worked.
// Everything is undone when it goes.
struct BllConsoleBank : QZ6LibraryBenchWorld {
    static constexpr int kItems = 500;

    BllConsoleBank() : QZ6LibraryBenchWorld("bench-librarylist-")
    {
        if (!ok) {
            return;
        }
        ok = false;
        const std::string bankA = root + "/library/BankA";
        (void)fsw_makeDirTree(bankA.c_str());
        for (int i = 0; i < kItems; ++i) {
            MMSFUNC::LibraryItemImplForQZ item;
            const std::string file = "Item" + std::to_string(i) + ".qzp";
            const std::string title = "Title " + std::to_string((i * 7919) % kItems);
            if (hlib_failed(item.init(memory.get(), bankA.c_str())) ||
                hlib_failed(item.store("CH", static_cast<std::uint32_t>(i % 32), file.c_str(), title.c_str(), "",
                                       "Vocal", nullptr, 0))) {
                return;
            }
        }
        // A user's items were written long before the screen opens: the
        // header store keeps no header of a file younger than two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        ok = !hlib_failed(ZORVAN::openLibraryLists((root + "/library").c_str(), nullptr));
    }
    ~BllConsoleBank()
    {
        (void)ZORVAN::closeLibraryLists();
        ZORVAN::LibraryItemCacheList::clearHeaderStore();
    }
    BllConsoleBank(const BllConsoleBank&) = delete;
    BllConsoleBank& operator=(const BllConsoleBank&) = delete;
};

// The update and title sort of the screen's list at its opening (bank A,
// all input categories, CH items of the first block): the rows, sorted.
bool bllOpenScreenList(ZORVAN::LibraryItemCacheList& model)
{
    ZORVAN::LibraryItemCacheList::TypeFilter filter{};
    filter[ZORVAN::LibraryItemCache::kChTypeCH] = true;
    MMSFUNC::ListItemHandle fresh;
    model.rows.clear();
    return !hlib_failed(model.update(fresh, &filter, false)) && !hlib_failed(model.sort());
}

void BM_LibraryScreenListAtFirstOpening(benchmark::State& state)
{
    BllConsoleBank bank;
    if (!bank.ok) {
        state.SkipWithError("no console library bank");
        return;
    }
    ZORVAN::LibraryItemCacheList model;
    model.bank = ZORVAN::LibraryItemCacheList::BankA;
    model.categoryFilter = ZORVAN::LibraryItemCache::kCategoryAllInputs;
    (void)model.pushSortKey(ZORVAN::LibraryItemCacheList::kColumnTitle, false);

    // The screen built ahead reads the banks' headers into the store.
    auto t0 = BenchClock::now();
    const std::int32_t read = ZORVAN::LibraryItemCacheList::storeBankHeaders(ZORVAN::LibraryItemCacheList::BankA) +
                              ZORVAN::LibraryItemCacheList::storeBankHeaders(ZORVAN::LibraryItemCacheList::BankB);
    const double aheadMs = std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
    if (read != BllConsoleBank::kItems || !bllOpenScreenList(model) ||
        model.rows.size() != static_cast<std::size_t>(BllConsoleBank::kItems) ||
        std::strcmp(model.rows.front().title.toString(), "Title 0") != 0) {
        state.SkipWithError("the screen's list did not show the bank's 500 items");
        return;
    }
    const std::uint64_t readsBefore = ZORVAN::LibraryItemCacheList::headerReadsFromLists();

    // The floor: the rows at hand copied and sorted by title.
    const std::vector<ZORVAN::LibraryItemCache> kept = model.rows;
    const double floorMs = benchFloorMs(
        [&] {
            std::vector<ZORVAN::LibraryItemCache> rows;
            rows.reserve(kept.size());
            for (const ZORVAN::LibraryItemCache& row : kept) {
                rows.push_back(row);
            }
            std::sort(rows.begin(), rows.end(), [](const ZORVAN::LibraryItemCache& a, const ZORVAN::LibraryItemCache& b) {
                return std::strcmp(a.title.toString(), b.title.toString()) < 0;
            });
            benchmark::DoNotOptimize(rows.data());
        },
        5);

    t0 = BenchClock::now();
    bool ok = true;
    for (auto _ : state) {
        ok = bllOpenScreenList(model) && ok;
    }
    benchReport(state, t0, floorMs);
    if (!ok || ZORVAN::LibraryItemCacheList::headerReadsFromLists() != readsBefore) {
        state.SkipWithError("an opening read headers from the list again");
        return;
    }
    // The same opening without headers read ahead: every header from the
    // list.
    std::vector<double> cold;
    for (int i = 0; i < 5; ++i) {
        ZORVAN::LibraryItemCacheList::clearHeaderStore();
        const auto c0 = BenchClock::now();
        (void)bllOpenScreenList(model);
        cold.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - c0).count());
    }
    std::sort(cold.begin(), cold.end());
    state.counters["ahead_ms"] = aheadMs;
    state.counters["cold_ms"] = cold[cold.size() / 2];
}
BENCHMARK(BM_LibraryScreenListAtFirstOpening)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Benchmarks of the parameter-memory explorer over the QZ6 memory built from
// the source tree's definitions, one model core per field as the console
// GUI system makes them:
// - the model tree of the 18 fields (every collection and parameter an
//   item), against walking the same definitions through the explorer's
//   model wrappers without widgets;
// - one delivery pass with 2,000 monitored rows all changed (the cores'
//   change processing, which updates every row's cells), against setting
//   the same texts on 2,000 plain tree items.
// Each first checks that the timed call works, then prints product, floor
// and ratio.

#include "bench_floor.h"

#include "../app/editor/InputList/tests/inputlist_scratch_memory.h"

#include "ModelCore.h"
#include "mmsx_ExplorerModelData.h"
#include "mmsx_MMSExplorer.h"
#include "mmsx_MonitoringParameterList.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this hook by its name, hence the C linkage. Each line of the returned
    // text is one suppression, matched against the frames of a leak's stack.
    return "leak:libfontconfig.so\n";
}

namespace {

// The same key registers the task on each field and is handed to that field's core, so the two
// uses must stay equal.
constexpr std::uint32_t kBmxGuiKey = 0x80000000u;
constexpr int kBmxRows = 2000;

// The setup both benchmarks share: application, memory and one core per field. The cores hold
// pointers to fields of the memory, so they must go before it, and app is declared first so that
// it is destroyed last, after everything that may use Qt.
struct ExplorerBench {
    ExplorerBench()
    {
        // Has to happen before QApplication is constructed, which reads the variable. A platform
        // already chosen in the environment is kept; without one the run needs no display.
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // QApplication keeps a reference to argc and the argv pointer for its whole life, so they
        // are static rather than locals of the constructor.
        static int argc = 1;
        static char name[] = "bench_MMSExplorer";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        memory = std::make_unique<InputListScratch::Memory>("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
        ok = memory->result == 0 && folder.isValid();
        // Stops after the first field whose task cannot be added. The cores behind it stay null,
        // which is why core() tests for null and the benchmarks look at ok before they use the
        // array.
        for (std::uint32_t i = 0; ok && i < 18; ++i) {
            ok = memory->field(i)->addTask(0, kBmxGuiKey, 1, false) == 0;
            cores[i] = std::make_unique<ModelFramework::ModelCore>(memory->field(i), true, nullptr, kBmxGuiKey);
        }
    }
    ~ExplorerBench()
    {
        for (auto& c : cores) {
            c.reset();
        }
        memory.reset();
    }
    ExplorerBench(const ExplorerBench&) = delete;
    ExplorerBench& operator=(const ExplorerBench&) = delete;

    ModelFramework::ModelCore* core(const char* name)
    {
        for (auto& c : cores) {
            if (c != nullptr && std::string(c->getName()) == name) {
                return c.get();
            }
        }
        return nullptr;
    }

    std::unique_ptr<QApplication> app;
    std::unique_ptr<InputListScratch::Memory> memory;
    std::array<std::unique_ptr<ModelFramework::ModelCore>, 18> cores;
    QTemporaryDir folder;
    bool ok = false;
};

ExplorerBench& bench()
{
    // Made on the first call and held by pointer, so no static destructor runs for it. main
    // deletes it, and nothing may call bench() after that.
    static auto* b = new ExplorerBench();
    return *b;
}

// Counts the item itself and everything below it.
int bmxItems(QTreeWidgetItem* item)
{
    int n = 1;
    for (int i = 0; i < item->childCount(); ++i) {
        n += bmxItems(item->child(i));
    }
    return n;
}

// Counts the entries below path without path itself, so a caller adds 1 for the root. Paths grow
// with a trailing slash: the root is "", its child A is walked as "A/" and A's child B as "A/B/".
// A negative error or a name that cannot be read leaves that branch out of the count, which then
// differs from the tree's.
int bmxWalk(UI::IExplorerModelDataCollection& wrapper, const QString& path)
{
    int error = 0;
    const int count = wrapper.getChildCount(path, &error);
    int n = 0;
    for (int i = 0; error >= 0 && i < count; ++i) {
        QString name;
        if (wrapper.getChildName(path, i, &name) >= 0) {
            n += 1 + bmxWalk(wrapper, path + name + QLatin1Char('/'));
        }
    }
    return n;
}

void BM_ExplorerModelTreeOf18Fields(benchmark::State& state)
{
    ExplorerBench& b = bench();
    if (!b.ok) {
        state.SkipWithError("the QZ6 memory could not be built");
        return;
    }
    UI::MMSExplorer explorer(nullptr, b.folder.path());
    // Releases the models of the call before, so each call adds all of them anew; the timed figure
    // includes that release. The results are OR-ed, so 0 means that every addModel returned 0.
    const auto build = [&] {
        explorer.releaseModels();
        int result = 0;
        for (auto& c : b.cores) {
            result |= explorer.addModel(c.get());
        }
        return result;
    };
    // Made once, outside walk, so that the floor holds only the walking.
    std::vector<std::unique_ptr<UI::ExplorerModelDataCollection>> wrappers;
    for (auto& c : b.cores) {
        wrappers.push_back(std::make_unique<UI::ExplorerModelDataCollection>(c.get()));
    }
    const auto walk = [&] {
        int n = 0;
        for (auto& w : wrappers) {
            n += 1 + bmxWalk(*w, QString());
        }
        return n;
    };
    int items = 0;
    UI::ModelParameterList* tree = explorer.modelTree();
    if (build() == 0) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            items += bmxItems(tree->topLevelItem(i));
        }
    }
    const int walked = walk();
    // items stays 0 when build fails. The last test rejects fields without any entries, where tree
    // and walk would agree at 18 and nothing would be measured.
    if (tree->topLevelItemCount() != 18 || items != walked || items <= 18) {
        state.SkipWithError("the tree does not hold every entry of the 18 fields");
        return;
    }
    const double floor = benchFloorMs([&] { benchmark::DoNotOptimize(walk()); }, 3);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(build());
    }
    benchReport(state, t0, floor);
    state.counters["items"] = items;
}
BENCHMARK(BM_ExplorerModelTreeOf18Fields)->Unit(benchmark::kMillisecond);

// 2,000 integer parameters of the Mixing field's input channels: sends to
// the mixes and stereo mixes, effect sends, fader, mono send and
// subgroup assignments.
std::vector<QString> bmxAddresses()
{
    // Each channel gives 16 + 24 + 2 + 3 + 5 = 50 addresses, and 40 channels give 2,000. The
    // resize therefore changes nothing now; with a larger kBmxRows it would append empty
    // addresses.
    std::vector<QString> out;
    for (int ch = 0; ch < 40; ++ch) {
        const QString c = QStringLiteral("InputChannel:%1/").arg(ch);
        for (int m = 0; m < 8; ++m) {
            out.push_back(c + QStringLiteral("ToMix:%1/Level:0").arg(m));
            out.push_back(c + QStringLiteral("ToMix:%1/Pan:0").arg(m));
        }
        for (int m = 0; m < 12; ++m) {
            out.push_back(c + QStringLiteral("ToStMix:%1/Level:0").arg(m));
            out.push_back(c + QStringLiteral("ToStMix:%1/Pan:0").arg(m));
        }
        for (int m = 0; m < 2; ++m) {
            out.push_back(c + QStringLiteral("ToFX:%1/Level:0").arg(m));
        }
        out.push_back(c + QStringLiteral("Fader:0/Level:0"));
        out.push_back(c + QStringLiteral("ToMono:0/Level:0"));
        out.push_back(c + QStringLiteral("ToMono:0/Pan:0"));
        for (int g = 0; g < 5; ++g) {
            out.push_back(c + QStringLiteral("SubGroup:%1/Assign:0").arg(g));
        }
    }
    out.resize(kBmxRows);
    return out;
}

void BM_ExplorerDeliveryOf2000ChangedRows(benchmark::State& state)
{
    ExplorerBench& b = bench();
    ModelFramework::ModelCore* mixing = b.core("Mixing");
    if (!b.ok || mixing == nullptr) {
        state.SkipWithError("the QZ6 memory could not be built");
        return;
    }
    UI::MMSExplorer explorer(nullptr, b.folder.path());
    for (auto& c : b.cores) {
        (void)explorer.addModel(c.get());
    }
    UI::MonitoringParameterList* list = explorer.monitoringList();
    const std::vector<QString> addresses = bmxAddresses();
    std::vector<ModelFramework::IModelData*> data;
    for (const QString& a : addresses) {
        (void)list->addItem(QStringLiteral("Mixing"), a);
        // The list takes field and address apart, the core one path with the field in front. The
        // length passed includes the terminating zero: 39 for
        // "/Mixing/InputChannel:0/Fader:0/Level:0".
        const QByteArray path = (QStringLiteral("/Mixing/") + a).toUtf8();
        ModelFramework::IModelData* d = nullptr;
        if (hlib_failed(mixing->getModelDataByPath(&d, path.constData(), static_cast<unsigned>(path.size() + 1)))) {
            d = nullptr;
        }
        // Failures are stored as null too, so that data[i], addresses[i] and row i stay the same
        // parameter.
        data.push_back(d);
    }
    // Every row's value changes between two values within its range.
    int round = 0;
    // Odd rounds write Level -200, Pan 2 and Assign 1, even rounds -100, 1 and 0. It dereferences
    // every entry of data, so it may run only once all are known to be non-null.
    const auto change = [&] {
        ++round;
        for (std::size_t i = 0; i < data.size(); ++i) {
            const QString& a = addresses[i];
            std::int32_t v = round % 2;
            if (a.endsWith(QLatin1String("Level:0"))) {
                v = -100 * (1 + round % 2);
            } else if (a.endsWith(QLatin1String("Pan:0"))) {
                v = 1 + round % 2;
            }
            (void)data[i]->setValue(HVariant(v), 0);
        }
    };
    const auto deliver = [&] {
        for (auto& c : b.cores) {
            c->processChanges();
        }
    };
    // The results of addItem are ignored above; a row that was not added shows here as a short
    // count.
    bool ready = list->topLevelItemCount() == kBmxRows;
    for (ModelFramework::IModelData* d : data) {
        ready = ready && d != nullptr;
    }
    if (ready) {
        change();
        deliver();
        // Compares each cell with the text of the value read back, which proves that the delivery
        // reached the row.
        for (int i = 0; ready && i < kBmxRows; ++i) {
            const HVariant value = data[static_cast<std::size_t>(i)]->getValue(false, nullptr, nullptr);
            ready = list->topLevelItem(i)->text(UI::kColCurrent) == UI::valueToText(value);
        }
    }
    if (!ready) {
        for (ModelFramework::IModelData* d : data) {
            if (d != nullptr) {
                (void)d->release();
            }
        }
        state.SkipWithError("the 2,000 rows could not be monitored or do not follow their values");
        return;
    }
    // Floor: the same texts set on 2,000 plain tree items.
    QTreeWidget plain;
    plain.setColumnCount(7);
    std::vector<QTreeWidgetItem*> items;
    std::vector<QString> texts[2];
    for (int i = 0; i < kBmxRows; ++i) {
        // The plain tree owns its items; the vector only borrows them.
        items.push_back(new QTreeWidgetItem(&plain, {addresses[static_cast<std::size_t>(i)]}));
        texts[0].push_back(list->topLevelItem(i)->text(UI::kColCurrent));
    }
    // A second round gives the other text of each row, so the floor alternates between the very
    // texts the explorer shows.
    change();
    deliver();
    for (int i = 0; i < kBmxRows; ++i) {
        texts[1].push_back(list->topLevelItem(i)->text(UI::kColCurrent));
    }
    int flip = 0;
    const double floor = benchFloorMs(
        [&] {
            // Flips first: the first pass sets texts[1], the next texts[0], so successive passes
            // write different rounds' texts.
            flip ^= 1;
            for (int i = 0; i < kBmxRows; ++i) {
                const auto n = static_cast<std::size_t>(i);
                items[n]->setText(UI::kColCurrent, texts[flip][n]);
            }
        },
        10);
    double ms = 0;
    for (auto _ : state) {
        change();
        const auto t0 = BenchClock::now();
        deliver();
        const double pass = std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
        ms += pass;
        // Manual time is given in seconds, pass is in milliseconds.
        state.SetIterationTime(pass / 1000.0);
    }
    // Averages the summed deliveries, because a single start time before the loop would count
    // change() as well.
    ms /= static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = ms / floor;
    state.counters["rows"] = kBmxRows;
    // No null test is needed here, as ready has shown every entry to be set.
    for (ModelFramework::IModelData* d : data) {
        (void)d->release();
    }
}
// The memory writes between the passes are not timed.
BENCHMARK(BM_ExplorerDeliveryOf2000ChangedRows)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The setup is built before any benchmark runs, so its cost falls into no timing, and it is
// deleted before main returns, while Qt's own statics still exist.
int main(int argc, char** argv)
{
    (void)bench();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &bench();
    return 0;
}

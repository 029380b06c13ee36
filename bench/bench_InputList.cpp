// Benchmarks of the input list's data road on QZ6 memory built from the
// source tree's definitions, with the input, output and DCA table models
// registered with the started parameter facade:
// - one change-feed pass: 10,000 changed parameters of the 18 memory fields
//   (one in fifty of them in the facade's table) offered to the facade,
//   against a bare ordered-map lookup of the same keys;
// - the whole-table refresh after a scene recall: every cell of the three
//   tables read under DisplayRole, against reading each parameter the
//   tables show once through its address.
// Each first checks that the timed call works, then prints product, floor
// and ratio.

#include "bench_floor.h"

#include "../app/editor/InputList/tests/inputlist_scratch_memory.h"

#include "InputList/PeelParameterFacade.h"
#include "InputList/ZorvanEditorInputListDCAModel.h"
#include "InputList/ZorvanEditorInputListInputModel.h"
#include "InputList/ZorvanEditorInputListOutputModel.h"

#include "mmsf_MMSAddress.h"

#include <QApplication>
#include <QFile>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by its C name and ignores leaks whose stack passes
    // through a matching library. In a build without the sanitizer nothing calls it.
    return "leak:libfontconfig.so\n";
}

namespace {

// One changed parameter as the client GUI offers it.
struct BilChange {
    // Position of the field in the field collection, from 0 to kFieldCount - 1.
    std::uint32_t field;
    // Only the first depth entries of ids and indices count; the rest stay 0.
    std::array<std::uint32_t, 5> ids;
    std::array<std::uint32_t, 5> indices;
    std::uint32_t depth;
};

// A parameter of a definition file: its path and the array size of each
// level.
struct BilParameter {
    // Names from the outermost collection down to the parameter, joined by slashes, as in
    // "InputChannel/Label/Name".
    std::string path;
    std::vector<std::uint32_t> sizes;
};

// Walks the XML with two stacks, one of names and one of array sizes, which hold the currently
// open elements. A parameter C in a collection B, itself in a collection A with arraysize 72,
// gives the path "A/B/C" and the sizes 72, 1, 1. A file that cannot be opened gives an empty list.
std::vector<BilParameter> bilParameters(const std::string& file)
{
    std::vector<BilParameter> out;
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) {
        return out;
    }
    QXmlStreamReader xml(&f);
    std::vector<std::string> names;
    std::vector<std::uint32_t> sizes;
    // The reader also reports its end after a parse error, so a malformed file gives the
    // parameters read up to that point.
    while (!xml.atEnd()) {
        xml.readNext();
        const bool collection = xml.name() == QLatin1String("collection");
        const bool parameter = xml.name() == QLatin1String("parameter");
        if (xml.isStartElement() && (collection || parameter)) {
            // Pushed before the path is joined, so that the path ends with the parameter's own
            // name.
            names.push_back(xml.attributes().value(QLatin1String("name")).toString().toStdString());
            const QStringRef size = xml.attributes().value(QLatin1String("arraysize"));
            sizes.push_back(size.isEmpty() ? 1u : size.toUInt());
            if (parameter) {
                std::string path;
                for (const std::string& n : names) {
                    path += (path.empty() ? "" : "/") + n;
                }
                out.push_back({path, sizes});
            }
        } else if (xml.isEndElement() && (collection || parameter) && !names.empty()) {
            // Parameters are popped like collections. An element closed in its own tag still
            // reports an end, so the stacks stay level.
            names.pop_back();
            sizes.pop_back();
        }
    }
    return out;
}

// Holds what both benchmarks share: the application, the scratch memory, the started facade and
// the three models. Set-up and teardown follow a fixed order, and ok tells whether memory and
// facade came up; a benchmark must test it before using the models.
struct InputListBench {
    InputListBench()
    {
        // Has to be set before the QApplication exists, which picks its platform when constructed.
        // A platform chosen by the caller is kept.
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // QApplication keeps references to argc and argv, so they must live as long as it does;
        // hence static.
        static int argc = 1;
        static char name[] = "bench_InputList";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        memory = std::make_unique<InputListScratch::Memory>("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
        // The facade starts only if the memory was built. The models come after it, since they
        // register with the started facade.
        ok = memory->result == 0 && !hlib_failed(PEEL::PeelParameterFacade::instance().start());
        input = std::make_unique<ZORVAN::ZorvanEditorInputListInputModel>();
        output = std::make_unique<ZORVAN::ZorvanEditorInputListOutputModel>();
        dca = std::make_unique<ZORVAN::ZorvanEditorInputListDCAModel>();
    }
    // Takes down in reverse: the models while the facade still runs, then the facade, then the
    // memory it works on. The application is the first member and so is destroyed last, after all
    // Qt objects here.
    ~InputListBench()
    {
        input.reset();
        output.reset();
        dca.reset();
        PEEL::PeelParameterFacade::instance().stop();
        memory.reset();
    }
    InputListBench(const InputListBench&) = delete;
    InputListBench& operator=(const InputListBench&) = delete;

    std::unique_ptr<QApplication> app;
    std::unique_ptr<InputListScratch::Memory> memory;
    std::unique_ptr<ZORVAN::ZorvanEditorInputListInputModel> input;
    std::unique_ptr<ZORVAN::ZorvanEditorInputListOutputModel> output;
    std::unique_ptr<ZORVAN::ZorvanEditorInputListDCAModel> dca;
    bool ok = false;
};

// Built on the first call and kept on the heap, so that main decides when it is destroyed. After
// that delete the pointer is stale and this must not be called again.
InputListBench& bench()
{
    static auto* b = new InputListBench();
    return *b;
}

// 10,000 changes: the parameters of the 18 fields in turn, each at a
// changing element; every fiftieth a name of an input channel.
std::vector<BilChange> bilChanges()
{
    const std::string dir = zvDescriptorDir("QZ6");
    std::vector<std::pair<MMSFUNC::MMSAddress, std::vector<std::uint32_t>>> pool;
    MMSFUNC::FieldCollectionForQZ fields;
    // Collects the addresses of all fields, from the first definition file of each. Paths that the
    // field does not resolve are left out.
    for (std::uint32_t f = 0; f < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++f) {
        const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(f);
        for (const BilParameter& p : bilParameters(dir + "/" + row->items[0].definitionFile)) {
            MMSFUNC::MMSAddress address;
            if (!hlib_failed(address.setAddress(&fields, f, nullptr, p.path.c_str()))) {
                pool.emplace_back(address, p.sizes);
            }
        }
    }
    // An address in field 0, which is why the entries made from it below keep field 0 without a
    // search.
    MMSFUNC::MMSAddress name;
    (void)name.setAddress(&fields, 0, nullptr, "InputChannel/Label/Name");
    std::vector<BilChange> out;
    // Positions 0, 50, 100 and so on take the name, which makes 200 of the 10,000. With an empty
    // pool the loop does not start, which also avoids a remainder by zero; the caller then sees
    // the wrong size and stops.
    for (std::size_t i = 0; out.size() < 10000 && !pool.empty(); ++i) {
        const bool table = i % 50 == 0;
        const MMSFUNC::MMSAddress& a = table ? name : pool[i % pool.size()].first;
        BilChange c{};
        c.field = 0;
        // An address knows its field only as a pointer, so the index comes from comparing it with
        // each field of the collection.
        for (std::uint32_t f = 0; !table && f < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++f) {
            if (fields.getField(f) == a.getField()) {
                c.field = f;
            }
        }
        c.depth = a.depth();
        for (std::uint32_t l = 0; l < c.depth && l < 5; ++l) {
            c.ids[l] = a.getIds()[l];
            const std::int32_t top = a.getMaxIndex(l);
            // The top index is itself valid, hence the + 1. The element moves on every 7 changes:
            // at i = 350 with a top index of 47, 350 / 7 = 50 and 50 % 48 gives element 2. A level
            // without further elements stays at 0.
            c.indices[l] = top > 0 ? static_cast<std::uint32_t>(i / 7 % static_cast<std::size_t>(top + 1)) : 0;
        }
        out.push_back(c);
    }
    return out;
}

void BM_ChangeFeedPassOf10000(benchmark::State& state)
{
    InputListBench& b = bench();
    if (!b.ok) {
        state.SkipWithError("the QZ6 memory or the facade could not be built");
        return;
    }
    PEEL::PeelParameterFacade& facade = PEEL::PeelParameterFacade::instance();
    const std::vector<BilChange> changes = bilChanges();
    int refreshed = 0;
    // The lambda refers to a local counter while the model outlives this function, so the
    // connection must be cut on every way out from here.
    const auto connection = QObject::connect(b.input.get(), &QAbstractItemModel::dataChanged, [&] { ++refreshed; });
    std::size_t answered = 0;
    // An untimed pass that counts the changes the facade accepts with 0. The check after it also
    // wants at least one signal from the input model, which shows that changes travel through to a
    // model.
    for (const BilChange& c : changes) {
        answered += facade.notifyChange(c.field, "Mixing", c.ids.data(), c.indices.data(), c.depth) == 0 ? 1 : 0;
    }
    if (changes.size() != 10000 || answered == 0 || refreshed == 0) {
        QObject::disconnect(connection);
        state.SkipWithError("the change feed reached no model");
        return;
    }
    // Floor: the same keys looked up in a bare ordered map of the table's
    // 46 parameters.
    using Key = std::array<std::uint32_t, 7>;
    // Key layout: the field index, the depth, then up to five ids, with unused places 0. Element
    // indices are left out, so all channels of a parameter share one entry.
    std::map<Key, int> table;
    MMSFUNC::FieldCollectionForQZ fields;
    // The facade is asked for every pair in this range, and an accessor is fetched only for pairs
    // it has.
    for (std::int32_t k = 0; k <= 9; ++k) {
        for (std::int32_t v = 1; v <= 69; ++v) {
            if (facade.hasKey(k, v)) {
                const PEEL::ParameterAccessor accessor = facade.getAccessor(k, v);
                const MMSFUNC::MMSAddress& a = accessor.address();
                Key key{};
                for (std::uint32_t f = 0; f < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++f) {
                    key[0] = fields.getField(f) == a.getField() ? f : key[0];
                }
                // The depth keeps padded keys apart: the ids 3 and 3, 0 would otherwise both be
                // stored as 3, 0, 0, 0, 0.
                key[1] = a.depth();
                for (std::uint32_t l = 0; l < a.depth(); ++l) {
                    key[2 + l] = a.getIds()[l];
                }
                // The value is different for each pair, since v stays below 100. If two pairs lead
                // to the same key, the first stays.
                table.emplace(key, k * 100 + v);
            }
        }
    }
    std::size_t found = 0;
    const double floor = benchFloorMs(
        [&] {
            for (const BilChange& c : changes) {
                Key key{};
                key[0] = c.field;
                key[1] = c.depth;
                for (std::uint32_t l = 0; l < c.depth; ++l) {
                    key[2 + l] = c.ids[l];
                }
                found += table.count(key);
            }
        },
        5);
    // Uses the sum, so that the compiler cannot drop the lookups as having no effect.
    benchmark::DoNotOptimize(found);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        // The connection is still in place, so the time includes the models' own reaction and the
        // counting lambda.
        for (const BilChange& c : changes) {
            benchmark::DoNotOptimize(facade.notifyChange(c.field, "Mixing", c.ids.data(), c.indices.data(), c.depth));
        }
    }
    benchReport(state, t0, floor);
    // Taken from the untimed pass, so it is a count for one pass however many iterations ran.
    state.counters["in_table"] = static_cast<double>(answered);
    QObject::disconnect(connection);
}
BENCHMARK(BM_ChangeFeedPassOf10000)->Unit(benchmark::kMillisecond);

void BM_SceneRecallTableRefresh(benchmark::State& state)
{
    InputListBench& b = bench();
    if (!b.ok) {
        state.SkipWithError("the QZ6 memory or the facade could not be built");
        return;
    }
    const ZORVAN::ZorvanEditorInputListModel* models[] = {b.input.get(), b.output.get(), b.dca.get()};
    // Reads every cell through the model interface, as a view does on a full repaint, and counts
    // those with a valid value. The check and the timed loop share it, so what was checked is what
    // is timed.
    const auto readAll = [&] {
        std::size_t filled = 0;
        for (const ZORVAN::ZorvanEditorInputListModel* m : models) {
            for (int r = 0; r < m->rowCount(); ++r) {
                for (int c = 0; c < m->columnCount(); ++c) {
                    filled += m->data(m->index(r, c), Qt::DisplayRole).isValid() ? 1 : 0;
                }
            }
        }
        return filled;
    };
    const std::size_t cells = readAll();
    // At least 48 * 25 = 1200 cells must hold a value; reading mostly empty tables would time very
    // little work.
    if (cells < static_cast<std::size_t>(48 * 25)) {
        state.SkipWithError("the tables show too few cells");
        return;
    }
    // Floor: every parameter the tables show, read once through its address.
    std::vector<PEEL::ParameterAccessor> parameters;
    for (const ZORVAN::ZorvanEditorInputListModel* m : models) {
        for (int r = 0; r < m->rowCount(); ++r) {
            const ZORVAN::ZorvanEditorInputListModel::ChannelRow* row = m->rowAt(r);
            // The list holds pointers, so accessors are copied only when kept. A row without one
            // of these parameters has an empty accessor, which is skipped.
            for (const PEEL::ParameterAccessor* a : {&row->name, &row->icon, &row->color, &row->patch,
                                                     &row->builtInPhantom, &row->slotPhantom, &row->hpf}) {
                if (!a->isEmpty()) {
                    parameters.push_back(*a);
                }
            }
            for (const PEEL::ParameterAccessor& a : row->dcaAssign) {
                parameters.push_back(a);
            }
        }
    }
    // These sources are not members of a row and are added here, one for each port from 0 to 15. A
    // fresh accessor is fetched each time, and one that refuses its index is left out.
    for (int port = 0; port < 16; ++port) {
        PEEL::ParameterAccessor source = PEEL::PeelParameterFacade::instance().getAccessor(0, 66);
        if (!hlib_failed(source.setIndex(port, 0))) {
            parameters.push_back(source);
        }
    }
    std::size_t read = 0;
    const double floor = benchFloorMs(
        [&] {
            // Reads the stored values directly, without model index, role or display text, so the
            // ratio shows what the models add.
            for (const PEEL::ParameterAccessor& a : parameters) {
                HResult r = 0;
                read += a.address().getValue(&r).isValid() ? 1 : 0;
            }
        },
        5);
    benchmark::DoNotOptimize(read);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readAll());
    }
    benchReport(state, t0, floor);
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["parameters"] = static_cast<double>(parameters.size());
}
BENCHMARK(BM_SceneRecallTableRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the shared set-up is built before any benchmark
// runs and not within the first one.
int main(int argc, char** argv)
{
    (void)bench();
    // Removes the options it knows from argv. The QApplication has its own argument list and is
    // not touched by this.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroyed here, while main still runs, so that Qt objects do not last into the destruction
    // of statics.
    delete &bench();
    return 0;
}

// Benchmarks of the parameter memory: definition loading against a bare Expat
// parse of the same bytes (a made-up file, the nineteen QZ6 files, and one
// collection of growing size), value writes against a bare locked store, the
// dirty-flag walk and root image export/import. Benchmarks with a floor
// print product_ns, floor_ns and ratio (product / floor) beside their time.
#include "mms_ElementHandle.h"
#include "mms_Field.h"
#include "mms_TaskItemList.h"
#include "mms_loader.h"
#include "mms_path.h"
#include "zv_source_dir.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// 100 collections of 100 parameters: 10,000 parameters.
const std::string& largeDefinition()
{
    static const std::string xml = [] {
        std::string s = "<function name=\"Big\" collections=\"101\" parameters=\"10000\" stringsize=\"0\" "
                        "version=\"01.00.00\"><collections>";
        for (int c = 0; c < 100; ++c) {
            s += "<collection name=\"C" + std::to_string(c) + "\" arraysize=\"2\">";
            for (int p = 0; p < 100; ++p) {
                s += "<parameter name=\"P" + std::to_string(p) +
                     "\" type=\"int16_t\"><minimum>-100</minimum><maximum>100</maximum><default>0</default>"
                     "<step>1</step></parameter>";
            }
            s += "</collection>";
        }
        s += "</collections></function>";
        return s;
    }();
    return xml;
}

void XMLCALL benchStart(void* ud, const XML_Char*, const XML_Char**)
{
    ++*static_cast<int*>(ud);
}
void XMLCALL benchEnd(void*, const XML_Char*) {}
void XMLCALL benchText(void*, const XML_Char*, int) {}

// Elements in the text (0 on a parse failure): the floor of a definition load.
int benchExpatParse(const std::string& xml)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    int elements = 0;
    XML_SetUserData(parser, &elements);
    XML_SetElementHandler(parser, benchStart, benchEnd);
    XML_SetCharacterDataHandler(parser, benchText);
    const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok ? elements : 0;
}

// Nanoseconds per call of fn, the fastest of a few rounds of n calls.
template <typename Fn>
double benchFloorNs(std::int64_t n, Fn fn)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (std::int64_t i = 0; i < n; ++i) {
            fn();
        }
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, ns / static_cast<double>(n));
    }
    return best;
}

// Product time per iteration and its ratio to the floor as counters.
void benchRatio(benchmark::State& state, std::chrono::steady_clock::time_point t0, double floorNs)
{
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ns"] = ns;
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio"] = ns / floorNs;
}

struct BenchDefinition {
    std::string name;
    std::string xml;
};

bool benchLoadAll(const std::vector<BenchDefinition>& defs, std::uint32_t* parameters)
{
    std::uint32_t total = 0;
    for (const BenchDefinition& d : defs) {
        MMS::Field field(nullptr, nullptr);
        const auto n = static_cast<std::uint32_t>(d.name.size() + 1);
        if (MMS::loadDefinitionText(&field, d.name.c_str(), n, d.name.c_str(), n, d.xml.c_str(),
                                    static_cast<std::uint32_t>(d.xml.size()), MMS::LOAD_START) != 0) {
            return false;
        }
        std::uint32_t count = 0;
        if (hlib_failed(field.getParameterTagCount(&count, d.name.c_str())) || count == 0) {
            return false;
        }
        total += count;
    }
    if (parameters != nullptr) *parameters = total;
    return true;
}

// Loads every definition of defs per iteration, against Expat alone on the
// same bytes. Checked first: every load succeeds and defines parameters.
void benchLoadDefinitions(benchmark::State& state, const std::vector<BenchDefinition>& defs)
{
    std::uint32_t parameters = 0;
    std::int64_t bytes = 0;
    for (const BenchDefinition& d : defs) {
        bytes += static_cast<std::int64_t>(d.xml.size());
        if (benchExpatParse(d.xml) == 0) {
            state.SkipWithError(("Expat cannot parse " + d.name).c_str());
            return;
        }
    }
    if (defs.empty() || !benchLoadAll(defs, &parameters)) {
        state.SkipWithError("a definition does not load");
        return;
    }
    const double floorNs = benchFloorNs(5, [&] {
        for (const BenchDefinition& d : defs) {
            benchmark::DoNotOptimize(benchExpatParse(d.xml));
        }
    });
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(benchLoadAll(defs, nullptr));
    }
    benchRatio(state, t0, floorNs);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["parameters"] = parameters;
}

void BM_LoadDefinition10000(benchmark::State& state)
{
    benchLoadDefinitions(state, {{"Big", largeDefinition()}});
}
BENCHMARK(BM_LoadDefinition10000)->Unit(benchmark::kMillisecond);

// The nineteen definition files of the QZ6.
void BM_LoadDefinitionsQZ6(benchmark::State& state)
{
    const std::string dir = zvDescriptorDir("QZ6");
    std::vector<BenchDefinition> defs;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("mms_", 0) != 0 || entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        defs.push_back({file.substr(4, file.size() - 8), text.str()});
    }
    if (defs.size() != 19) {
        state.SkipWithError("the nineteen QZ6 definition files are not there (set ZV_SOURCE_DIR)");
        return;
    }
    benchLoadDefinitions(state, defs);
}
BENCHMARK(BM_LoadDefinitionsQZ6)->Unit(benchmark::kMillisecond);

// One collection of range(0) parameters: the cost per parameter stays flat
// when the load grows linearly.
void BM_LoadOneCollection(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    std::string xml = "<function name=\"Wide\" collections=\"2\" parameters=\"" + std::to_string(count) +
                      "\" stringsize=\"0\" version=\"01.00.00\"><collections><collection name=\"C\" arraysize=\"1\">";
    for (int p = 0; p < count; ++p) {
        xml += "<parameter name=\"Parameter" + std::to_string(p) +
               "\" type=\"int16_t\"><minimum>-100</minimum><maximum>100</maximum><default>0</default></parameter>";
    }
    xml += "</collection></collections></function>";
    benchLoadDefinitions(state, {{"Wide", xml}});
    state.counters["ns_per_parameter"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadOneCollection)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_BareExpatParse(benchmark::State& state)
{
    const std::string& xml = largeDefinition();
    for (auto _ : state) {
        benchmark::DoNotOptimize(benchExpatParse(xml));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(xml.size()));
}
BENCHMARK(BM_BareExpatParse)->Unit(benchmark::kMillisecond);

// A plug-in on the written collection that lets every change pass and
// counts its calls.
class PassPlugin : public MMS::BasedPlugin {
public:
    HResult getLinkTable(MMS::LinkTableEntry** table, std::uint32_t* count) override
    {
        *table = &m_entry;
        *count = 1;
        return 0;
    }
    HResult onChangeLinkedValue(const HVariant&, const HVariant&, std::uint32_t, const std::uint32_t*,
                                const std::uint32_t*, std::uint32_t, MMS::ILinkReason*,
                                MMS::MMS_PLUGIN_STRUCT*) override
    {
        ++calls;
        return 0;
    }
    std::uint64_t calls = 0;

private:
    MMS::LinkTableEntry m_entry{"P7", {}, 0, false};
};

class NullTrigger : public MMS::IEventFlagTrigger {
public:
    HResult raise(bool, std::uint32_t, const MMS::NotifyInfo&) override { return 0; }
};

class StdMutexLock : public MMS::IMutex {
public:
    HResult lockShared() override { m_mutex.lock(); return 0; }
    HResult unlockShared() override { m_mutex.unlock(); return 0; }
    HResult reservedShared() override { return 0; }
    HResult lockExclusive() override { m_mutex.lock(); return 0; }
    HResult unlockExclusive() override { m_mutex.unlock(); return 0; }
    HResult reservedExclusive() override { return 0; }
    HResult lockControl() override { return 0; }
    HResult unlockControl() override { return 0; }
    HResult reservedControl() override { return 0; }

private:
    std::mutex m_mutex;
};

// The floor of a parameter write: one value stored under a mutex.
double benchBareStoreNs()
{
    std::mutex mutex;
    std::int16_t slot = 0;
    std::int32_t v = 0;
    return benchFloorNs(1000000, [&] {
        v = (v + 1) % 100;
        std::lock_guard<std::mutex> guard(mutex);
        slot = static_cast<std::int16_t>(v);
        benchmark::DoNotOptimize(slot);
    });
}

// A write of C5[1]/P7 with five tasks and a link plug-in on C5, under the
// field lock, by node ids or through the element located once. With
// `spread`, the writes go in turn to P0..P63 through their located
// elements, so that no element is written again while its flags are still
// known to be set: every write marks the five tasks. Checked first: the write succeeds
// and changes the value, the value reads back and the plug-in is called.
void benchSetValueFiveTasksWithLink(benchmark::State& state, bool throughHandle, bool spread = false)
{
    NullTrigger trigger;
    StdMutexLock lock;
    PassPlugin plugin;
    MMS::Field field(&trigger, &lock);
    const std::string& xml = largeDefinition();
    std::uint32_t ids[MMS::MAX_LEVELS] = {};
    std::uint32_t depth = 0;
    bool ok = MMS::loadDefinitionText(&field, "Big", 4, "Big", 4, xml.c_str(),
                                      static_cast<std::uint32_t>(xml.size()), MMS::LOAD_FINISH) == 0;
    ok = ok && !hlib_failed(field.registerLinkByPath(&plugin, nullptr, "C5", 2));
    ok = ok && !hlib_failed(field.start(false));
    for (std::uint32_t key = 1; key <= 5; ++key) {
        ok = ok && !hlib_failed(field.addTask(0, key, 1, false));
    }
    ok = ok && !hlib_failed(field.resolvePath(ids, &depth, MMS::MAX_LEVELS, nullptr, "C5/P7", 5)) && depth == 2;
    const std::uint32_t idx[2] = {1, 0};
    MMS::ElementHandle handle;
    ok = ok && !hlib_failed(field.resolveElement(&handle, nullptr, ids, idx, 2));
    constexpr std::uint32_t kSpread = 64;
    MMS::ElementHandle spreadHandles[kSpread];
    for (std::uint32_t p = 0; p < kSpread && spread; ++p) {
        std::uint32_t pIds[MMS::MAX_LEVELS] = {};
        std::uint32_t pDepth = 0;
        const std::string path = "C5/P" + std::to_string(p);
        ok = ok &&
             !hlib_failed(field.resolvePath(pIds, &pDepth, MMS::MAX_LEVELS, nullptr, path.c_str(),
                                            static_cast<std::uint32_t>(path.size()))) &&
             !hlib_failed(field.resolveElement(&spreadHandles[p], nullptr, pIds, idx, 2));
    }
    std::uint32_t next = 0;
    const auto write = [&](std::int32_t v) {
        if (spread) {
            next = (next + 1) % kSpread;
            return field.setValueAt(&spreadHandles[next], HVariant(v), 1, false, 0, 1, nullptr);
        }
        return throughHandle ? field.setValueAt(&handle, HVariant(v), 1, false, 0, 1, nullptr)
                             : field.setValue(HVariant(v), nullptr, ids, idx, 2, 1, false, 0, 1, nullptr);
    };
    if (ok) {
        const HResult r = spread ? field.setValueAt(&handle, HVariant(42), 1, false, 0, 1, nullptr) : write(42);
        HVariant back;
        ok = !hlib_failed(r) && (r & 0x100u) != 0 &&
             !hlib_failed(field.getValue(&back, nullptr, nullptr, ids, idx, 2, false, 0)) && back.toInt() == 42 &&
             plugin.calls > 0;
    }
    for (std::uint32_t p = 0; p < kSpread && spread && ok; ++p) {
        bool dirty = false;
        const HResult r = field.setValueAt(&spreadHandles[p], HVariant(-1), 1, false, 0, 1, nullptr);
        ok = !hlib_failed(r) && (r & 0x100u) != 0 &&
             !hlib_failed(field.testDirty(&dirty, nullptr, spreadHandles[p].ids(), idx, 2, true, 2)) && dirty;
    }
    if (!ok) {
        state.SkipWithError("the write fails, does not change the value or does not reach the plug-in");
        return;
    }
    const double floorNs = benchBareStoreNs();
    std::int32_t v = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        v = (v + 1) % 100;
        benchmark::DoNotOptimize(write(v));
    }
    benchRatio(state, t0, floorNs);
}

void BM_SetValueFiveTasksWithLink(benchmark::State& state)
{
    benchSetValueFiveTasksWithLink(state, false);
}
BENCHMARK(BM_SetValueFiveTasksWithLink);

void BM_SetValueFiveTasksWithLinkThroughHandle(benchmark::State& state)
{
    benchSetValueFiveTasksWithLink(state, true);
}
BENCHMARK(BM_SetValueFiveTasksWithLinkThroughHandle);

void BM_SetValueFiveTasksWithLinkEveryWriteMarked(benchmark::State& state)
{
    benchSetValueFiveTasksWithLink(state, true, true);
}
BENCHMARK(BM_SetValueFiveTasksWithLinkEveryWriteMarked);

// A run of 4,096 elements marked for five tasks (an import's changed
// range), starting inside a byte. The floor is the same bytes set in five
// plain bitmaps. Checked first: exactly the run is set in every bitmap.
void BM_MarkDirtyRunFiveTasks(benchmark::State& state)
{
    constexpr std::uint32_t kBitmapBytes = 2048;
    constexpr std::uint64_t kFirst = 3;
    constexpr std::uint64_t kCount = 4096;
    MMS::SharedMemWrapper wrapper;
    MMS::TaskItemList list;
    bool ok = !hlib_failed(list.initList(&wrapper)) && !hlib_failed(list.setBitmapSize(kBitmapBytes));
    for (std::uint32_t key = 1; key <= 5; ++key) {
        ok = ok && !hlib_failed(list.addTaskItem(&wrapper, 0, key, 1));
    }
    if (ok) {
        (void)list.setDirtyFlagRange(0, kFirst, kCount, 0, true, false);
        for (std::uint32_t key = 1; key <= 5 && ok; ++key) {
            const std::uint8_t* bitmap = list.getTaskDirtyMem(key);
            for (std::uint64_t p = 0; p < kBitmapBytes * 8ull && ok; ++p) {
                ok = MMS::testFlagBit(bitmap, p) == (p >= kFirst && p < kFirst + kCount);
            }
        }
    }
    if (!ok) {
        (void)list.releaseList(&wrapper);
        state.SkipWithError("the run is not marked exactly in every task's bitmap");
        return;
    }
    std::vector<std::uint8_t> plain(5 * kBitmapBytes);
    const double floorNs = benchFloorNs(100000, [&] {
        for (std::uint32_t t = 0; t < 5; ++t) {
            std::uint8_t* bitmap = plain.data() + t * kBitmapBytes;
            bitmap[0] |= 0x1F;
            std::memset(bitmap + 1, 0xFF, kCount / 8 - 1);
            bitmap[kCount / 8] |= 0xE0;
        }
        benchmark::DoNotOptimize(plain.data());
    });
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.setDirtyFlagRange(0, kFirst, kCount, 0, true, false));
    }
    benchRatio(state, t0, floorNs);
    (void)list.releaseList(&wrapper);
}
BENCHMARK(BM_MarkDirtyRunFiveTasks);

void BM_BareLockedStore(benchmark::State& state)
{
    std::mutex mutex;
    std::int16_t slot = 0;
    std::int32_t v = 0;
    for (auto _ : state) {
        v = (v + 1) % 100;
        std::lock_guard<std::mutex> guard(mutex);
        slot = static_cast<std::int16_t>(v);
        benchmark::DoNotOptimize(slot);
    }
}
BENCHMARK(BM_BareLockedStore);

void BM_FindNextDirtyAllSet(benchmark::State& state)
{
    MMS::Field field(nullptr, nullptr);
    const std::string& xml = largeDefinition();
    (void)MMS::loadDefinitionText(&field, "Big", 4, "Big", 4, xml.c_str(), static_cast<std::uint32_t>(xml.size()),
                                  MMS::LOAD_START);
    (void)field.addTask(0, 1, 1, false);
    std::int64_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)field.markAllDirty(nullptr, 1);
        state.ResumeTiming();
        std::uint32_t ids[5];
        std::uint32_t idx[5];
        std::uint32_t count = 0;
        // Each search starts behind the element found before.
        std::uint32_t startIds[5];
        std::uint32_t startIdx[5];
        std::uint32_t startCount = 0;
        while (field.findNextDirty(ids, idx, &count, 5, nullptr, startIds, startIdx, startCount, true, 1) ==
               0x8000u) {
            std::memcpy(startIds, ids, sizeof(ids));
            std::memcpy(startIdx, idx, sizeof(idx));
            startCount = count;
            ++found;
        }
    }
    state.SetItemsProcessed(found);
}
BENCHMARK(BM_FindNextDirtyAllSet)->Unit(benchmark::kMillisecond);

// A root of exactly 1 MiB: 256 channels of 1024 uint32 values.
std::unique_ptr<MMS::Field> megabyteField()
{
    const char* xml =
        "<function name=\"Mega\" collections=\"2\" parameters=\"1\"><collections>"
        "<collection name=\"Ch\" arraysize=\"256\"><parameter name=\"V\" type=\"uint32_t\" arraysize=\"1024\">"
        "<default>0</default></parameter></collection></collections></function>";
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
    (void)MMS::loadDefinitionText(field.get(), "Mega", 5, "Mega", 5, xml, 1000, MMS::LOAD_START);
    return field;
}

// The export of a 1 MiB root in either byte order, against a copy of the
// same bytes into the same buffer. Checked first: the export writes the
// whole image.
void BM_ExportImage1MiB(benchmark::State& state)
{
    auto field = megabyteField();
    std::uint32_t size = 0;
    (void)field->getImageSize(&size, nullptr, nullptr, 0, true);
    std::vector<std::uint8_t> buffer(size);
    const auto order = static_cast<std::uint32_t>(state.range(0));
    std::uint32_t written = 0;
    if (size == 0 || hlib_failed(field->exportImage(buffer.data(), &written, size, nullptr, nullptr, nullptr, 0, true,
                                                    false, order, 0, false, nullptr)) ||
        written != size) {
        state.SkipWithError("the root does not export whole");
        return;
    }
    const std::vector<std::uint8_t> same = buffer;
    const double floorNs = benchFloorNs(20, [&] {
        std::memcpy(buffer.data(), same.data(), size);
        benchmark::DoNotOptimize(buffer.data());
    });
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const HResult r = field->exportImage(buffer.data(), &written, size, nullptr, nullptr, nullptr, 0, true, false,
                                             order, 0, false, nullptr);
        benchmark::DoNotOptimize(r);
    }
    benchRatio(state, t0, floorNs);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ExportImage1MiB)->Arg(MMS::BYTE_ORDER_NATIVE)->Arg(MMS::BYTE_ORDER_BIG)->Unit(benchmark::kMillisecond);

// Two images of a 1 MiB root that differ in every value, imported in turn,
// against what any import of them must do: compare the image with a held
// copy and copy it into place. Checked first: after an import the root
// exports exactly the image taken.
void BM_ImportImage1MiB(benchmark::State& state)
{
    auto field = megabyteField();
    std::uint32_t size = 0;
    (void)field->getImageSize(&size, nullptr, nullptr, 0, true);
    // Two images that differ in every value, taken in turn.
    std::vector<std::uint8_t> a(size);
    std::vector<std::uint8_t> b(size);
    std::uint32_t written = 0;
    (void)field->exportImage(a.data(), &written, size, nullptr, nullptr, nullptr, 0, true, false, 0, 0, false, nullptr);
    b = a;
    const std::uint32_t dataStart = size - 1024u * 1024u;
    for (std::uint32_t i = dataStart; i < size; i += 4) {
        b[i] = 1;
    }
    std::vector<std::uint8_t> check(size);
    if (size == 0 || hlib_failed(field->importImage(b.data(), size, nullptr, 0, nullptr, nullptr, nullptr, 0, 2, false,
                                                    0, 0)) ||
        hlib_failed(field->exportImage(check.data(), &written, size, nullptr, nullptr, nullptr, 0, true, false, 0, 0,
                                       false, nullptr)) ||
        check != b) {
        state.SkipWithError("the imported root does not export the image taken");
        return;
    }
    std::vector<std::uint8_t> held = b;
    bool floorUseA = true;
    const double floorNs = benchFloorNs(20, [&] {
        const std::vector<std::uint8_t>& image = floorUseA ? a : b;
        floorUseA = !floorUseA;
        benchmark::DoNotOptimize(std::memcmp(held.data() + dataStart, image.data() + dataStart, size - dataStart));
        std::memcpy(held.data() + dataStart, image.data() + dataStart, size - dataStart);
        benchmark::DoNotOptimize(held.data());
    });
    bool useA = true;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<std::uint8_t>& image = useA ? a : b;
        useA = !useA;
        const HResult r = field->importImage(image.data(), size, nullptr, 0, nullptr, nullptr, nullptr, 0, 2, false, 0,
                                             0);
        benchmark::DoNotOptimize(r);
    }
    benchRatio(state, t0, floorNs);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ImportImage1MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

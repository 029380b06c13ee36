// Benchmarks of the model framework on the QZ6 console's own memory fields
// (data/QZ6/Descriptor):
// - ModelCore::processChanges after a full-memory change of the Mixing field
//   (every dirty flag of the GUI task set), with 0 or 2,000 observed handles,
//   against the bare dirty-flag walk of the field it rests on;
// - address resolution through ModelCoreCollection of 1,000 / 10,000
//   distinct colon-and-index address texts (the lines of data/addresses.txt
//   expanded over their element indices): text to index address only, a
//   handle made and ended per address, and handles kept alive;
// - a fader level of the Mixing field written through a model handle, as a
//   GUI control writes it (user-level gate, field lock, GUI task and five
//   more tasks), and read back through it as a control does on a change
//   notice, against one value stored (or loaded) under a bare mutex
//   (product_ns, floor_ns and ratio printed beside the time).
//
// The data folder is $ZV_SOURCE_DIR/data, else the data folder of the source
// tree this benchmark was built from.
#include "bench_field_lock.h"
#include "ModelCore.h"
#include "ModelCoreCollection.h"
#include "ModelFrameworkResult.h"

#include "mms_Field.h"
#include "mms_loader.h"

#include "hlib_result.h"
#include "hlib_variant.h"
#include "zv_source_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kMfBenchGuiKey = 0x80000000u;

const char* const kMfBenchFieldNames[] = {
    "Mixing",      "Processing",  "FX",           "Setup",         "StaticSetup", "Security",  "Volatile",
    "Status",      "Calibration", "Property",     "SceneList",     "SceneStatus", "SceneInfo", "PresetInfo",
    "ProjectInfo", "ConsoleSetup", "Diagnostics", "ConsoleStatus", "Fading",
};

class MfBenchTrigger : public MMS::IEventFlagTrigger {
public:
    HResult raise(bool, std::uint32_t, const MMS::NotifyInfo&) override { return 0; }
};

class MfBenchObserver : public ModelFramework::IModelDataObserver {
public:
    HResult onChangeModelData(ModelFramework::IModelData*, unsigned) override
    {
        ++calls;
        return 0;
    }
    std::int64_t calls = 0;
};

std::string mfBenchDataDir()
{
    return zvSourceDir() + "/data";
}

std::uint32_t mfBenchSize(const std::string& text) { return static_cast<std::uint32_t>(text.size() + 1); }

// The nineteen fields of the QZ6 console, each built as the device-control
// thread does (caller-managed load, defaults written, started) with the GUI
// task registered, and one model core per field under "/<field>".
struct MfBenchConsole {
    MfBenchTrigger trigger;
    std::vector<std::unique_ptr<MMS::Field>> fields;
    std::vector<std::unique_ptr<ModelFramework::ModelCore>> cores;
    ModelFramework::ModelCoreCollection models;
    std::string error;

    MMS::Field* field(const char* name)
    {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (std::strcmp(kMfBenchFieldNames[i], name) == 0) {
                return fields[i].get();
            }
        }
        return nullptr;
    }
    ModelFramework::ModelCore* core(const char* name)
    {
        for (std::size_t i = 0; i < cores.size(); ++i) {
            if (std::strcmp(kMfBenchFieldNames[i], name) == 0) {
                return cores[i].get();
            }
        }
        return nullptr;
    }

    bool build()
    {
        const std::string dir = mfBenchDataDir() + "/QZ6/Descriptor";
        for (const char* name : kMfBenchFieldNames) {
            const std::string fieldName = name;
            const std::string file = "mms_" + fieldName + ".xml";
            std::unique_ptr<MMS::Field> f(new MMS::Field(&trigger, nullptr));
            if (hlib_failed(f->stop())) {
                error = "stop failed: " + fieldName;
                return false;
            }
            const HResult loaded = MMS::loadDefinitionFile(
                f.get(), name, mfBenchSize(fieldName), name, mfBenchSize(fieldName), dir.c_str(), mfBenchSize(dir),
                file.c_str(), mfBenchSize(file), MMS::LOAD_CALLER_MANAGES);
            if (hlib_failed(loaded) || hlib_failed(f->finishDefinition(true)) || hlib_failed(f->start(false)) ||
                hlib_failed(f->addTask(0, kMfBenchGuiKey, 1, false))) {
                error = "cannot build " + dir + "/" + file;
                return false;
            }
            fields.push_back(std::move(f));
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string path = std::string("/") + kMfBenchFieldNames[i];
            cores.push_back(std::make_unique<ModelFramework::ModelCore>(fields[i].get(), true, nullptr,
                                                                        kMfBenchGuiKey));
            if (hlib_failed(models.addPath(path.c_str())) || hlib_failed(models.addCore(cores.back().get(),
                                                                                         path.c_str()))) {
                error = "cannot add core " + path;
                return false;
            }
        }
        return true;
    }

    MfBenchConsole() { (void)build(); }
    MfBenchConsole(const MfBenchConsole&) = delete;
    MfBenchConsole& operator=(const MfBenchConsole&) = delete;
    ~MfBenchConsole()
    {
        for (auto& c : cores) {
            (void)models.removeCore(c.get());
        }
        cores.clear();  // before the fields they rest on
    }
};

// Built on first use, taken down at exit (cores before their fields). Built
// inside the constructor so that the heap singletons the fields use are made
// first and therefore outlive it.
MfBenchConsole& mfBenchConsole()
{
    static MfBenchConsole console;
    return console;
}

// One line of addresses.txt: the name of each level and its array size.
struct MfBenchPattern {
    std::vector<std::string> names;  // names[0] is the field
    std::vector<std::uint32_t> sizes;  // sizes[k]: array size of names[k + 1]
    std::uint64_t combinations = 1;
};

bool mfBenchPattern(ModelFramework::ModelCoreCollection& models, const std::string& line, MfBenchPattern* out)
{
    if (line.size() < 2 || line[0] != '/') {
        return false;
    }
    std::string base;
    std::size_t pos = 1;
    while (pos <= line.size()) {
        std::size_t slash = line.find('/', pos);
        if (slash == std::string::npos) {
            slash = line.size();
        }
        if (slash > pos) {
            const std::string part = line.substr(pos, slash - pos);
            const std::string name = part.substr(0, part.find(':'));
            out->names.push_back(name);
            base += "/" + name;
            if (out->names.size() > 1) {
                base += ":0";
            }
        }
        pos = slash + 1;
    }
    std::uint32_t words[16] = {};
    const std::uint32_t length = models.getAddressLength(nullptr);
    if (out->names.size() < 2 || length > 16 ||
        hlib_failed(models.parseAddress(words, length, base.c_str(), mfBenchSize(base)))) {
        return false;
    }
    for (std::uint32_t level = 1; level < out->names.size(); ++level) {
        HResult err = 0;
        const std::uint32_t size = models.getIndexCount(words, length, level, &err);
        if (hlib_failed(err) || size == 0) {
            return false;
        }
        out->sizes.push_back(size);
        out->combinations *= size;
    }
    return true;
}

// The address text of combination k of a pattern; the outermost level
// varies fastest so that consecutive texts spread over the field.
std::string mfBenchText(const MfBenchPattern& p, std::uint64_t k)
{
    std::string text = "/" + p.names[0];
    for (std::size_t level = 0; level < p.sizes.size(); ++level) {
        const std::uint64_t index = k % p.sizes[level];
        k /= p.sizes[level];
        text += "/" + p.names[level + 1] + ":" + std::to_string(index);
    }
    return text;
}

// Up to count distinct address texts: the lines of data/addresses.txt whose
// field starts with fieldPrefix (empty: all), expanded over their element
// indices in turn (first index combination of every line, then the second,
// ...).
std::vector<std::string> mfBenchAddresses(MfBenchConsole& console, const std::string& fieldPrefix,
                                          std::size_t count)
{
    std::ifstream in(mfBenchDataDir() + "/addresses.txt");
    std::vector<MfBenchPattern> patterns;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.compare(0, fieldPrefix.size() + 1, "/" + fieldPrefix) != 0) {
            continue;
        }
        MfBenchPattern p;
        if (mfBenchPattern(console.models, line, &p)) {
            patterns.push_back(std::move(p));
        }
    }
    std::vector<std::string> texts;
    std::set<std::string> seen;
    for (std::uint64_t k = 0; texts.size() < count; ++k) {
        bool any = false;
        for (const MfBenchPattern& p : patterns) {
            if (k >= p.combinations || texts.size() >= count) {
                continue;
            }
            any = true;
            std::string text = mfBenchText(p, k);
            if (seen.insert(text).second) {
                texts.push_back(std::move(text));
            }
        }
        if (!any) {
            break;
        }
    }
    return texts;
}

bool mfBenchReady(benchmark::State& state, MfBenchConsole& console)
{
    if (!console.error.empty()) {
        state.SkipWithError(console.error.c_str());
        return false;
    }
    return true;
}

// 2,000 (or count) distinct parameter elements of the Mixing field, each
// with an observer.
std::vector<ModelFramework::IModelData*> mfBenchBindMixing(MfBenchConsole& console, std::size_t count,
                                                           MfBenchObserver* observer)
{
    std::vector<ModelFramework::IModelData*> bound;
    if (count == 0) {
        return bound;
    }
    const std::vector<std::string> texts = mfBenchAddresses(console, "Mixing/", 4 * count);
    for (const std::string& text : texts) {
        if (bound.size() >= count) {
            break;
        }
        ModelFramework::IModelData* data = nullptr;
        if (hlib_failed(console.models.getModelDataByPath(&data, text.c_str(), mfBenchSize(text))) ||
            data == nullptr) {
            continue;
        }
        if (data->getStatus() != ModelFramework::MF_STATUS_PARAMETER || data->addObserver(observer) != 0) {
            // A node, or an element bound already under another spelling.
            (void)data->release();
            continue;
        }
        bound.push_back(data);
    }
    return bound;
}

void mfBenchUnbind(const std::vector<ModelFramework::IModelData*>& bound, MfBenchObserver* observer)
{
    for (ModelFramework::IModelData* data : bound) {
        (void)data->removeObserver(observer);
        (void)data->release();
    }
}

void BM_ProcessChangesFullMemory(benchmark::State& state)
{
    MfBenchConsole& console = mfBenchConsole();
    if (!mfBenchReady(state, console)) {
        return;
    }
    MMS::Field* field = console.field("Mixing");
    ModelFramework::ModelCore* core = console.core("Mixing");
    MfBenchObserver observer;
    const std::vector<ModelFramework::IModelData*> bound =
        mfBenchBindMixing(console, static_cast<std::size_t>(state.range(0)), &observer);
    if (bound.size() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("not enough distinct Mixing parameter elements");
        mfBenchUnbind(bound, &observer);
        return;
    }
    core->processChanges();  // start clean
    for (auto _ : state) {
        state.PauseTiming();
        (void)field->markAllDirty(nullptr, kMfBenchGuiKey);
        state.ResumeTiming();
        core->processChanges();
    }
    state.counters["notifications/iter"] =
        benchmark::Counter(static_cast<double>(observer.calls) / static_cast<double>(state.iterations()));
    mfBenchUnbind(bound, &observer);
}
BENCHMARK(BM_ProcessChangesFullMemory)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

// The dirty-flag walk processChanges makes, without the framework: the floor
// of BM_ProcessChangesFullMemory.
void BM_BareDirtyWalkFullMemory(benchmark::State& state)
{
    MfBenchConsole& console = mfBenchConsole();
    if (!mfBenchReady(state, console)) {
        return;
    }
    MMS::Field* field = console.field("Mixing");
    std::uint32_t depth = 0;
    (void)field->getDepth(&depth, nullptr);
    std::vector<std::uint32_t> ids(depth), idx(depth), startIds(depth), startIdx(depth);
    std::int64_t elements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)field->markAllDirty(nullptr, kMfBenchGuiKey);
        state.ResumeTiming();
        std::uint32_t startCount = 0;
        for (;;) {
            std::uint32_t count = 0;
            const HResult r = field->findNextDirty(ids.data(), idx.data(), &count, depth, nullptr,
                                                   startCount > 0 ? startIds.data() : nullptr,
                                                   startCount > 0 ? startIdx.data() : nullptr, startCount, true,
                                                   kMfBenchGuiKey);
            if (hlib_failed(r) || count == 0 || count > depth) {
                break;
            }
            startIds = ids;
            startIdx = idx;
            startCount = count;
            ++elements;
        }
    }
    state.counters["elements/iter"] =
        benchmark::Counter(static_cast<double>(elements) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BareDirtyWalkFullMemory)->Unit(benchmark::kMillisecond);

// processChanges over a generated field of range(0) channels of 64 int16
// parameters, one in 8 observed: time per element should not grow with the
// field (a walk that restarted from the top each time would).
void BM_ProcessChangesGeneratedScaling(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    std::string xml = "<function name=\"Gen\" stringsize=\"0\"><collections><collection name=\"Ch\" arraysize=\"" +
                      std::to_string(channels) + "\">";
    for (int p = 0; p < 64; ++p) {
        xml += "<parameter name=\"P" + std::to_string(p) +
               "\" type=\"int16_t\"><minimum>-100</minimum><maximum>100</maximum><default>0</default></parameter>";
    }
    xml += "</collection></collections></function>";
    MMS::Field field(nullptr, nullptr);
    if (hlib_failed(MMS::loadDefinitionText(&field, "Gen", 4, "Gen", 4, xml.c_str(), mfBenchSize(xml),
                                            MMS::LOAD_START)) ||
        hlib_failed(field.addTask(0, kMfBenchGuiKey, 1, false))) {
        state.SkipWithError("generated definition refused");
        return;
    }
    MfBenchObserver observer;
    std::vector<ModelFramework::IModelData*> bound;
    {
        ModelFramework::ModelCore core(&field, true, nullptr, kMfBenchGuiKey);
        for (int c = 0; c < channels; ++c) {
            for (int p = 0; p < 64; p += 8) {
                const std::string text = "Ch:" + std::to_string(c) + "/P" + std::to_string(p) + ":0";
                ModelFramework::IModelData* data = nullptr;
                if (hlib_succeeded(core.getModelDataByPath(&data, text.c_str(), mfBenchSize(text))) &&
                    data != nullptr && data->addObserver(&observer) == 0) {
                    bound.push_back(data);
                }
            }
        }
        for (auto _ : state) {
            state.PauseTiming();
            (void)field.markAllDirty(nullptr, kMfBenchGuiKey);
            state.ResumeTiming();
            core.processChanges();
        }
        mfBenchUnbind(bound, &observer);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * channels * 64);
    state.counters["notifications/iter"] =
        benchmark::Counter(static_cast<double>(observer.calls) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ProcessChangesGeneratedScaling)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

const std::vector<std::string>& mfBenchAllAddresses()
{
    static const std::vector<std::string> texts = mfBenchAddresses(mfBenchConsole(), "", 10000);
    return texts;
}

bool mfBenchAddressesReady(benchmark::State& state)
{
    if (!mfBenchReady(state, mfBenchConsole())) {
        return false;
    }
    if (mfBenchAllAddresses().size() < static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("not enough distinct addresses");
        return false;
    }
    return true;
}

// Address text to index address only.
void BM_CollectionParseAddress(benchmark::State& state)
{
    if (!mfBenchAddressesReady(state)) {
        return;
    }
    ModelFramework::ModelCoreCollection& models = mfBenchConsole().models;
    const std::vector<std::string>& texts = mfBenchAllAddresses();
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const std::uint32_t length = models.getAddressLength(nullptr);
    std::vector<std::uint32_t> words(length);
    std::int64_t failures = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            const HResult r = models.parseAddress(words.data(), length, texts[i].c_str(),
                                                  static_cast<unsigned>(texts[i].size()));
            failures += hlib_failed(r) ? 1 : 0;
            benchmark::DoNotOptimize(words.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
    if (failures != 0) {
        state.SkipWithError("an address did not resolve");
    }
}
BENCHMARK(BM_CollectionParseAddress)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A widget's transient look-up: the handle is made and ended at once.
void BM_CollectionResolveAndRelease(benchmark::State& state)
{
    if (!mfBenchAddressesReady(state)) {
        return;
    }
    ModelFramework::ModelCoreCollection& models = mfBenchConsole().models;
    const std::vector<std::string>& texts = mfBenchAllAddresses();
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::int64_t failures = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            ModelFramework::IModelData* data = nullptr;
            const HResult r =
                models.getModelDataByPath(&data, texts[i].c_str(), static_cast<unsigned>(texts[i].size()));
            if (hlib_failed(r) || data == nullptr) {
                ++failures;
                continue;
            }
            (void)data->release();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
    if (failures != 0) {
        state.SkipWithError("an address did not resolve");
    }
}
BENCHMARK(BM_CollectionResolveAndRelease)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A view binding n widgets: every handle is made and kept (the cores hold n
// live handles at the end); released untimed.
void BM_CollectionResolveAndKeep(benchmark::State& state)
{
    if (!mfBenchAddressesReady(state)) {
        return;
    }
    ModelFramework::ModelCoreCollection& models = mfBenchConsole().models;
    const std::vector<std::string>& texts = mfBenchAllAddresses();
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<ModelFramework::IModelData*> held(n, nullptr);
    std::int64_t failures = 0;
    std::int64_t parameters = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            const HResult r =
                models.getModelDataByPath(&held[i], texts[i].c_str(), static_cast<unsigned>(texts[i].size()));
            failures += (hlib_failed(r) || held[i] == nullptr) ? 1 : 0;
        }
        state.PauseTiming();
        for (ModelFramework::IModelData*& data : held) {
            if (data != nullptr) {
                parameters += data->getStatus() == ModelFramework::MF_STATUS_PARAMETER ? 1 : 0;
                (void)data->release();
                data = nullptr;
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
    // How many of the n addresses name parameter elements (the rest nodes).
    state.counters["parameters"] =
        benchmark::Counter(static_cast<double>(parameters) / static_cast<double>(state.iterations()));
    if (failures != 0) {
        state.SkipWithError("an address did not resolve");
    }
}
BENCHMARK(BM_CollectionResolveAndKeep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Resolving addresses whose handles are alive already (a second view on the
// same parameters): parse and a look-up among n live handles.
void BM_CollectionResolveHeld(benchmark::State& state)
{
    if (!mfBenchAddressesReady(state)) {
        return;
    }
    ModelFramework::ModelCoreCollection& models = mfBenchConsole().models;
    const std::vector<std::string>& texts = mfBenchAllAddresses();
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<ModelFramework::IModelData*> held(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        (void)models.getModelDataByPath(&held[i], texts[i].c_str(), static_cast<unsigned>(texts[i].size()));
    }
    std::int64_t mismatches = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            ModelFramework::IModelData* data = nullptr;
            (void)models.getModelDataByPath(&data, texts[i].c_str(), static_cast<unsigned>(texts[i].size()));
            mismatches += (data != held[i] || data == nullptr) ? 1 : 0;
        }
    }
    for (ModelFramework::IModelData* data : held) {
        if (data != nullptr) {
            (void)data->release();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
    if (mismatches != 0) {
        state.SkipWithError("a held address resolved to another handle");
    }
}
BENCHMARK(BM_CollectionResolveHeld)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The QZ6 "Mixing" field under its lock with the GUI task and five more,
// its model core, and the model handle of channel 10's fader level.
struct MfBenchFaderModel {
    MfBenchTrigger trigger;
    BenchRecursiveFieldLock lock;
    std::unique_ptr<MMS::Field> field;
    std::unique_ptr<ModelFramework::ModelCore> core;
    ModelFramework::IModelData* fader = nullptr;
    bool ok = false;

    MfBenchFaderModel()
    {
        const std::string dir = mfBenchDataDir() + "/QZ6/Descriptor";
        const std::string name = "Mixing";
        const std::string file = "mms_Mixing.xml";
        field = std::make_unique<MMS::Field>(&trigger, &lock);
        ok = !hlib_failed(MMS::loadDefinitionFile(field.get(), name.c_str(), mfBenchSize(name), name.c_str(),
                                                  mfBenchSize(name), dir.c_str(), mfBenchSize(dir), file.c_str(),
                                                  mfBenchSize(file), MMS::LOAD_FINISH)) &&
             !hlib_failed(field->start(true)) && !hlib_failed(field->addTask(0, kMfBenchGuiKey, 1, false));
        for (std::uint32_t key = 1; ok && key <= 5; ++key) {
            ok = !hlib_failed(field->addTask(0, key, 1, false));
        }
        if (!ok) {
            return;
        }
        core = std::make_unique<ModelFramework::ModelCore>(field.get(), true, "Mixing", kMfBenchGuiKey);
        const char* text = "InputChannel:10/Fader:0/Level:0";
        ok = !hlib_failed(core->getModelDataByPath(&fader, text, static_cast<unsigned>(std::strlen(text) + 1))) &&
             fader != nullptr && fader->getStatus() == ModelFramework::MF_STATUS_PARAMETER;
    }
    ~MfBenchFaderModel()
    {
        if (fader != nullptr) {
            (void)fader->release();
        }
        core.reset();
    }
    MfBenchFaderModel(const MfBenchFaderModel&) = delete;
    MfBenchFaderModel& operator=(const MfBenchFaderModel&) = delete;

    std::int32_t level()
    {
        HResult err = 0;
        const HVariant v = fader->getValue(false, nullptr, &err);
        return hlib_failed(err) ? -99999 : v.toInt();
    }
};

// Checked first: a write through the handle succeeds and the memory holds
// the value, read back through the field by ids.
void BM_GuiFaderWriteThroughHandle(benchmark::State& state)
{
    MfBenchFaderModel model;
    if (!model.ok) {
        state.SkipWithError("the Mixing field or the fader handle cannot be made (set ZV_SOURCE_DIR)");
        return;
    }
    std::uint32_t ids[MMS::MAX_LEVELS] = {};
    std::uint32_t depth = 0;
    const std::uint32_t indices[3] = {10, 0, 0};
    HVariant stored;
    const HResult first = model.fader->setValue(HVariant(std::int32_t(-1234)), 1);
    if (hlib_failed(first) ||
        hlib_failed(model.field->resolvePath(ids, &depth, MMS::MAX_LEVELS, "Mixing", "InputChannel/Fader/Level", 24)) ||
        depth != 3 || hlib_failed(model.field->getValue(&stored, nullptr, "Mixing", ids, indices, 3, false, 0)) ||
        stored.toInt() != -1234 || model.level() != -1234) {
        state.SkipWithError("the fader write through the model handle fails or does not reach the memory");
        return;
    }
    const double floorNs = benchLockedStoreNs();
    std::int32_t level = -1000;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        level = level == -1000 ? -1100 : -1000;  // always a change
        benchmark::DoNotOptimize(model.fader->setValue(HVariant(level), 1));
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ns"] = ns;
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio"] = ns / floorNs;
}
BENCHMARK(BM_GuiFaderWriteThroughHandle);

// The floor of a read: one value loaded under a bare mutex (fastest of five
// rounds).
double mfBenchLockedLoadNs()
{
    std::mutex mutex;
    volatile std::int16_t slot = 7;
    std::int32_t sum = 0;
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000000; ++i) {
            std::lock_guard<std::mutex> guard(mutex);
            sum += slot;
            benchmark::DoNotOptimize(sum);
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                                  1e6);
    }
    return best;
}

// Checked first: the handle reads what was written, with its writer.
void BM_GuiFaderReadThroughHandle(benchmark::State& state)
{
    MfBenchFaderModel model;
    if (!model.ok || hlib_failed(model.fader->setValue(HVariant(std::int32_t(-2345)), 9))) {
        state.SkipWithError("the Mixing field or the fader handle cannot be made (set ZV_SOURCE_DIR)");
        return;
    }
    unsigned char writer = 0;
    HResult err = 1;
    if (model.fader->getValue(false, &writer, &err).toInt() != -2345 || hlib_failed(err) || writer != 9) {
        state.SkipWithError("the fader read through the model handle does not give what was written");
        return;
    }
    const double floorNs = mfBenchLockedLoadNs();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.fader->getValue(false, &writer, &err).toInt());
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ns"] = ns;
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio"] = ns / floorNs;
}
BENCHMARK(BM_GuiFaderReadThroughHandle);

}  // namespace

BENCHMARK_MAIN();

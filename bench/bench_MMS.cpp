// Benchmarks of the parameter memory: definition loading against a bare Expat
// parse, value writes against a bare locked store, the dirty-flag walk and
// root image export/import.
#include "mms_Field.h"
#include "mms_loader.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstring>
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

void BM_LoadDefinition10000(benchmark::State& state)
{
    const std::string& xml = largeDefinition();
    for (auto _ : state) {
        MMS::Field field(nullptr, nullptr);
        const HResult r = MMS::loadDefinitionText(&field, "Big", 4, "Big", 4, xml.c_str(),
                                                  static_cast<std::uint32_t>(xml.size()), MMS::LOAD_START);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(xml.size()));
}
BENCHMARK(BM_LoadDefinition10000)->Unit(benchmark::kMillisecond);

void XMLCALL benchStart(void* ud, const XML_Char*, const XML_Char**)
{
    ++*static_cast<int*>(ud);
}
void XMLCALL benchEnd(void*, const XML_Char*) {}
void XMLCALL benchText(void*, const XML_Char*, int) {}

void BM_BareExpatParse(benchmark::State& state)
{
    const std::string& xml = largeDefinition();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        int elements = 0;
        XML_SetUserData(parser, &elements);
        XML_SetElementHandler(parser, benchStart, benchEnd);
        XML_SetCharacterDataHandler(parser, benchText);
        for (std::size_t pos = 0; pos < xml.size(); pos += 256) {
            const std::size_t n = std::min<std::size_t>(256, xml.size() - pos);
            XML_Parse(parser, xml.data() + pos, static_cast<int>(n), pos + n >= xml.size());
        }
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(xml.size()));
}
BENCHMARK(BM_BareExpatParse)->Unit(benchmark::kMillisecond);

// A plug-in on the written collection that lets every change pass.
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
        return 0;
    }

private:
    MMS::LinkTableEntry m_entry{"", {}, 0, false};
};

class NullTrigger : public MMS::IEventFlagTrigger {
public:
    HResult raise(bool, std::uint32_t, const MMS::NotifyInfo&) override { return 0; }
};

class StdMutexLock : public MMS::IMutex {
public:
    HResult lockShared() override { return 0; }
    HResult unlockShared() override { return 0; }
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

void BM_SetValueFiveTasksWithLink(benchmark::State& state)
{
    NullTrigger trigger;
    StdMutexLock lock;
    PassPlugin plugin;
    MMS::Field field(&trigger, &lock);
    const std::string& xml = largeDefinition();
    (void)MMS::loadDefinitionText(&field, "Big", 4, "Big", 4, xml.c_str(), static_cast<std::uint32_t>(xml.size()),
                                  MMS::LOAD_FINISH);
    (void)field.registerLinkByPath(&plugin, nullptr, "C5", 2);
    (void)field.start(false);
    for (std::uint32_t key = 1; key <= 5; ++key) {
        (void)field.addTask(0, key, 1, false);
    }
    const std::uint32_t ids[2] = {105, 7};  // C5 / P7
    const std::uint32_t idx[2] = {1, 0};
    std::int32_t v = 0;
    for (auto _ : state) {
        v = (v + 1) % 100;
        const HResult r = field.setValue(HVariant(v), nullptr, ids, idx, 2, 1, false, 0, 1, nullptr);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_SetValueFiveTasksWithLink);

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

void BM_ExportImage1MiB(benchmark::State& state)
{
    auto field = megabyteField();
    std::uint32_t size = 0;
    (void)field->getImageSize(&size, nullptr, nullptr, 0, true);
    std::vector<std::uint8_t> buffer(size);
    for (auto _ : state) {
        std::uint32_t written = 0;
        const HResult r = field->exportImage(buffer.data(), &written, size, nullptr, nullptr, nullptr, 0, true, false,
                                             static_cast<std::uint32_t>(state.range(0)), 0, false, nullptr);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ExportImage1MiB)->Arg(MMS::BYTE_ORDER_NATIVE)->Arg(MMS::BYTE_ORDER_BIG)->Unit(benchmark::kMillisecond);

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
    bool useA = false;
    for (auto _ : state) {
        std::vector<std::uint8_t>& image = useA ? a : b;
        useA = !useA;
        const HResult r = field->importImage(image.data(), size, nullptr, 0, nullptr, nullptr, nullptr, 0, 2, false, 0,
                                             0);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ImportImage1MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

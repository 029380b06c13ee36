// Benchmarks of the recorder list model over a recorder stand-in and the
// QZ6 memory:
//   - publishing a play list of 150 rows into the Status field against the
//     same five song-array writes made directly from ready buffers;
//   - a fresh listing of a 150-entry folder against reading its 150 entries
//     from the stand-in alone.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.
#include "../lib/ZorvanGUI/Service/tests/recorder_stand_in.h"
#include "bench_qz_memory.h"

#include "Service/RecorderItemCacheList.h"
#include "Service/RecorderStatusManager.h"

#include "ZorvanKeyServices.h"

#include "hlib_variant.h"
#include "bench_floor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The QZ6 memory registered as the console's fields, the stand-in with 150
// audio files published as the keys' recorder, and a publishing list.
class RecorderBench {
public:
    // The order of the steps matters: the fields and the recorder are published before the list is
    // made, and the destructor takes them back in reverse. Nothing here reports a failure, so each
    // benchmark tests memory.ok and the row count before it times anything.
    RecorderBench() : memory(zvSourceDir() + "/data/QZ6/Descriptor")
    {
        (void)os_init();
        MMS::Field* table[MMSFUNC::FieldCollectionForQZ::kFieldCount] = {};
        for (std::uint32_t i = 0; i < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++i) {
            table[i] = memory.getField(i);
        }
        // The registration is made through a static call and so outlives this object unless the
        // destructor clears it with a null table and a count of 0.
        MMSFUNC::FieldCollectionForQZ::registerFields(table, MMSFUNC::FieldCollectionForQZ::kFieldCount);
        for (int i = 0; i < 150; ++i) {
            // Names differ in each entry, play times run from 60 to 209, and the artist cycles
            // through seven names: entry 149 is "Take 149 of the evening set.wav", 209, "The House
            // Band 2".
            recorder.addEntry(4, "Take " + std::to_string(i) + " of the evening set.wav", 60 + i,
                              "The House Band " + std::to_string(i % 7));
        }
        // Kept whole for the destructor; the changed copy below replaces the recorder alone and
        // leaves the other services as they were.
        saved = ZORVAN::getKeyServices();
        ZORVAN::KeyServices services = saved;
        services.recorder = &recorder;
        ZORVAN::setKeyServices(services);
        // Made last, once the recorder is published: the publishing benchmark expects the 150 rows
        // right after construction, without a refresh of its own.
        list = std::make_unique<ZORVAN::RecorderItemCacheList>(true, 0, 0, 0);
    }
    ~RecorderBench()
    {
        // Members are destroyed only after this body, so without the reset the list would still
        // exist while the services and fields it was made over are taken away.
        list.reset();
        ZORVAN::setKeyServices(saved);
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    }
    // Reads the song count back from field 7, the same field the floor writes to. The read's
    // result is dropped; the caller's comparison with 150 serves as the check.
    std::uint32_t totalSongs()
    {
        HVariant v;
        const char* path = "Recorder/PlayList/TotalSongs";
        const std::uint32_t idx[5] = {};
        (void)memory.getField(7)->getValueByPath(&v, nullptr, "Status", path,
                                                 static_cast<std::uint32_t>(std::strlen(path)), idx, 5, false, 0);
        return static_cast<std::uint32_t>(v.toInt());
    }

    QZBenchMemory memory;
    RecorderTest::RecorderStandIn recorder;
    ZORVAN::KeyServices saved;
    std::unique_ptr<ZORVAN::RecorderItemCacheList> list;
};

void BM_RecorderPublishPlayList(benchmark::State& state)
{
    RecorderBench b;
    if (!b.memory.ok || b.list->rows.size() != 150 || b.list->statusManager() == nullptr) {
        state.SkipWithError("the list over the stand-in has not its 150 rows");
        return;
    }
    ZORVAN::RecorderStatusManager& manager = *b.list->statusManager();
    // Success needs both a zero result and the count read back from the field, so a publish that
    // returns 0 without writing the count is caught.
    if (manager.publishPlayList(*b.list) != 0 || b.totalSongs() != 150) {
        state.SkipWithError("the play list was not published");
        return;
    }
    // The floor: the five song arrays written from buffers made beforehand.
    const std::uint32_t n = 150;
    std::vector<char> names(n * 64, '\0');
    std::vector<char> artists(n * 64, '\0');
    std::vector<std::uint32_t> times(n);
    std::vector<std::uint8_t> marks(n, 1);
    std::vector<std::uint8_t> attributes(n, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        const ZORVAN::RecorderItemCache& r = b.list->rows[i];
        // Each text has a 64-byte cell, row i starting at i * 64. At most 63 bytes are copied into
        // the zero-filled buffer, so a longer name is cut and its cell still ends in a zero byte.
        std::memcpy(&names[i * 64], r.fileName.data(), std::min<std::size_t>(63, r.fileName.size()));
        std::memcpy(&artists[i * 64], r.artistName.data(), std::min<std::size_t>(63, r.artistName.size()));
        times[i] = static_cast<std::uint32_t>(r.playTime());
    }
    const HVariantArray a0(names.data(), HVariant::String, 64, n);
    const HVariantArray a1(artists.data(), HVariant::String, 64, n);
    const HVariantArray a2(times.data(), HVariant::UInt32, 4, n);
    // The width of 1 matches the std::uint8_t buffer, although the type given is UInt32; the play
    // times above use 4.
    const HVariantArray a3(marks.data(), HVariant::UInt32, 1, n);
    const HVariantArray a4(attributes.data(), HVariant::UInt32, 1, n);
    const std::pair<const char*, const HVariantArray*> columns[] = {{"Recorder/PlayList/Song/FileName", &a0},
                                                                    {"Recorder/PlayList/Song/ArtistName", &a1},
                                                                    {"Recorder/PlayList/Song/PlayTime", &a2},
                                                                    {"Recorder/PlayList/Song/CheckMark", &a3},
                                                                    {"Recorder/PlayList/Song/Attribute", &a4}};
    const std::uint32_t lower[4] = {0, 0, 0, 0};
    // The upper bounds are inclusive: with n = 150 the third index runs from 0 to 149, and the
    // others stay at 0.
    const std::uint32_t upper[4] = {0, 0, n - 1, 0};
    MMS::Field* status = b.memory.getField(7);
    HResult floorResult = 0;
    const double floorMs = benchFloorMs(
        [&] {
            for (const auto& c : columns) {
                // Results are ORed together, so a failure in one column is not hidden by a later
                // success; the test waits until the timing is over.
                floorResult |= status->setValuesByPath(*c.second, "Status", c.first,
                                                       static_cast<std::uint32_t>(std::strlen(c.first)), lower,
                                                       upper, 4, 0, false, true, 0, 0, nullptr);
            }
        },
        20);
    if (hlib_failed(floorResult)) {
        state.SkipWithError("the direct array writes failed");
        return;
    }
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.publishPlayList(*b.list));
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_RecorderPublishPlayList)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RecorderFolderRefresh(benchmark::State& state)
{
    RecorderBench b;
    if (!b.memory.ok || b.list->refreshDirectory(QStringLiteral("/A")) != 0 || b.list->rows.size() != 150) {
        state.SkipWithError("a fresh listing does not give the 150 entries");
        return;
    }
    std::size_t read = 0;
    const double floorMs = benchFloorMs(
        [&] {
            // Reset in each pass, so the count checked afterwards is that of the last pass, 150,
            // and not a sum over the passes.
            read = 0;
            for (std::int32_t i = 0; i < b.recorder.getEntryCount(); ++i) {
                ZORVAN::RecorderEntry e;
                read += b.recorder.getEntry(i, &e) == 0 ? 1 : 0;
            }
        },
        20);
    if (read != 150) {
        state.SkipWithError("the stand-in's entries were not read");
        return;
    }
    // Each turn names another folder, so that every entry is listed again.
    int turn = 0;
    const QString folders[2] = {QStringLiteral("/A"), QStringLiteral("/B")};
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        // The check above left the list on /A, so the first turn must name the other folder: turn
        // becomes 1 and picks /B, then 2 picks /A, and so on. Starting with /A would repeat the
        // current folder.
        benchmark::DoNotOptimize(b.list->refreshDirectory(folders[++turn % 2]));
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_RecorderFolderRefresh)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

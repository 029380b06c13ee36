// Benchmarks of the meter screen and the operation log:
//   - one refresh of the meter screen's x9 page (about 80 meters, each with
//     its level, held level, fader marker and an over check at the 26
//     metering points of its channel), painted through the window as the
//     50 ms timer has it, against blitting the same level rectangles;
//   - reloading the full debug ring (1,000 records) into the log list and
//     sorting it as the log screen does, against copying the records out of
//     the logger;
//   - exporting the full ring (rows, lines, a temporary file flushed and
//     renamed over the target), against one write and flush of the same
//     bytes.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "bench_main_layers.h"

#include "Service/LogItemCacheList.h"
#include "Service/View_ServiceMeter.h"
#include "Service/ZorvanMeterBlocks.h"
#include "Setting/LogExportFile.h"

#include "ThreadRepository.h"
#include "dbgc_DataLogger.h"
#include "fsw.h"
#include "zv_temp_dir.h"

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ZORVAN;

// The debug ring full: 1,000 records of varied texts and levels.
bool bmlFillLogger()
{
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    if (hlib_failed(logger.initialize(0, 300, 1000))) {
        return false;
    }
    for (int i = 0; i < 1000; ++i) {
        (void)logger.log(i % 3 == 0 ? 0 : 1, 1 + i % 3, "bench.cpp", i, "Scene %c%02d stored, fader %d moved to %d dB",
                         i % 2 == 0 ? 'A' : 'B', i % 100, i % 40, -(i % 90));
    }
    return logger.getCount(1) == 1000;
}

void BM_MeterScreenX9Refresh(benchmark::State& state)
{
    MainLayersBench<> b;
    b.add<View_ServiceMeter>("LayerService", "View_ServiceMeter");
    b.show();
    if (!b.ready() || hlib_failed(b.gui->openView(QStringLiteral("View_ServiceMeter"),
                                                  QVariantMap{{QStringLiteral("_TabPage"), 2}}, false))) {
        state.SkipWithError("meter screen not opened");
        return;
    }
    QCoreApplication::processEvents();
    auto* view = b.view<View_ServiceMeter>("View_ServiceMeter");
    if (view == nullptr || view->currentPage() != kMeterPageX9 || !view->pageWidget(kMeterPageX9)->isVisible()) {
        state.SkipWithError("x9 page not shown");
        return;
    }
    MainLayersBench<>::feedMeters(120, 5, 3, 80);
    // The meters of the page and their level rectangles (the floor).
    struct Bar {
        QRect target;
        int rows;
    };
    std::vector<Bar> bars;
    for (int block = 0; block < kMeterBlockCount; ++block) {
        if (!view->isBlockPresent(block)) {
            continue;
        }
        for (const MeterLayout& m : meterLayouts(kMeterPageX9, block)) {
            bars.push_back({QRect(m.barX, 75, m.barWidth, 155), 155});
        }
    }
    if (bars.size() < 75) {
        state.SkipWithError("fewer meters than the page holds");
        return;
    }
    const QPixmap level(QStringLiteral(":/Service/Meter/meter_x9_lvlmtr_mono_value"));
    QImage blit(768, 256, QImage::Format_ARGB32_Premultiplied);
    const double floorMs = benchFloorMs(
        [&] {
            QPainter p(&blit);
            for (const Bar& bar : bars) {
                p.drawPixmap(bar.target, level, QRect(0, 0, bar.target.width(), bar.rows));
            }
        },
        200);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        view->updateMeters();
        QCoreApplication::processEvents();
    }
    benchReport(state, t0, floorMs);
    state.counters["meters"] = static_cast<double>(bars.size());
}
BENCHMARK(BM_MeterScreenX9Refresh)->Unit(benchmark::kMillisecond);

void BM_LogListReloadAndSortFullRing(benchmark::State& state)
{
    TMS::TMSInitializer os;
    if (hlib_failed(os.result()) || !bmlFillLogger()) {
        state.SkipWithError("logger not filled");
        return;
    }
    LogItemCacheList list(0, 0, 0);
    (void)list.pushSortKey(LogItemCacheList::ColumnMessage, false);
    (void)list.pushSortKey(LogItemCacheList::ColumnTime, true);
    (void)list.update(1);
    (void)list.sort();
    if (list.rows.size() != 1000 || list.rows.front().timeKey < list.rows.back().timeKey) {
        state.SkipWithError("the ring was not loaded newest first");
        (void)DBGC::DataLogger::instance().finalize();
        return;
    }
    std::vector<DBGC::LogRecord> copies(1000);
    const double floorMs = benchFloorMs(
        [&] {
            for (std::uint32_t i = 0; i < 1000; ++i) {
                (void)DBGC::DataLogger::instance().getRecord(1, i, copies[i]);
            }
        },
        20);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        (void)list.update(1);
        (void)list.sort();
        benchmark::DoNotOptimize(list.rows.data());
    }
    benchReport(state, t0, floorMs);
    (void)DBGC::DataLogger::instance().finalize();
}
BENCHMARK(BM_LogListReloadAndSortFullRing)->Unit(benchmark::kMillisecond);

void BM_LogExportFullRing(benchmark::State& state)
{
    TMS::TMSInitializer os;
    const std::string dir = zvMakeTempDir("bench_log_export_");
    if (hlib_failed(os.result()) || dir.empty() || !bmlFillLogger()) {
        state.SkipWithError("logger or folder not ready");
        return;
    }
    const QString target = QString::fromStdString(dir + "/QZ_20261213_093000.log");
    const auto exportRing = [&] {
        LogItemCacheList rows(0, 0, 0);
        (void)rows.update(1);
        return writeLogExportFile(target, logExportText(rows.rows, 0, 0));
    };
    LogItemCacheList rows(0, 0, 0);
    (void)rows.update(1);
    const QByteArray bytes = logExportText(rows.rows, 0, 0);
    std::uint32_t size = 0;
    if (hlib_failed(exportRing()) || hlib_failed(fsw_getFileSize(&size, target.toUtf8().constData())) ||
        size != static_cast<std::uint32_t>(bytes.size()) || bytes.count('\n') != 1000) {
        state.SkipWithError("the export did not write the ring");
        (void)DBGC::DataLogger::instance().finalize();
        return;
    }
    const std::string plain = dir + "/plain.log";
    const double floorMs = benchFloorMs(
        [&] {
            fsw_handle f = FSW_NO_FILE;
            std::uint32_t written = 0;
            if (!hlib_failed(fsw_open(&f, plain.c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS))) {
                (void)fsw_write(bytes.constData(), &written, static_cast<std::uint32_t>(bytes.size()), &f);
                (void)fsw_flush(&f);
                (void)fsw_close(&f);
            }
        },
        10);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(exportRing());
    }
    benchReport(state, t0, floorMs);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    (void)DBGC::DataLogger::instance().finalize();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_LogExportFullRing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

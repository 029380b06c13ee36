// The overview after a full scene recall: the QZ6 memory changes under the
// overview (every input's EQ, fader and on switch), the recall's two events
// (memory changed, recalled) are raised as the device-control side raises
// them, and the time is taken until every thumbnail shown on the overview's
// page has been painted again. The floor is what a recall cannot avoid: one
// delivery period of the console GUI (30 ms, the events wait for the next
// tick) and one paint of each thumbnail shown. Checked first: after a recall
// every shown thumbnail paints and every shown EQ thumbnail computes its
// curve from the new values.
//
// Counters: product_ms, floor_ms, ratio; work_ms (CPU time of the GUI thread
// in the product: the product without its sleep until the tick) against the
// paints alone (work_ratio); shown (thumbnails painted), hidden (thumbnails
// of the bars the page does not show). Goal: product within two delivery
// periods (60 ms).
#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "bench_broker_memory.h"

#include "Main/View_Overview.h"
#include "SelChModule/Widget_ModuleThumbEQ.h"
#include "Widget_ChBar.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanGUISystem.h"
#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"

#include "devctrl_Broker.h"
#include "faderbank_AbstractFaderBank.h"
#include "faderbank_DCAChList.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace ZORVAN;

// The fader bank the overview shows: the first 40 input channels (five
// pages of eight).
class RecallBank : public FaderBank::AbstractChStripCollection {
public:
    RecallBank()
    {
        ZorvanChInfo c(ZorvanChInfo::kInput, 0);
        for (int i = 0; i < 40 && c.isValid(); ++i) {
            channels.push_back(c);
            (void)c.moveNext();
        }
    }
    HResult getChannel(ZorvanChInfo* out, std::uint32_t strip) override
    {
        if (out == nullptr) {
            return 0x80000000u;
        }
        *out = strip < channels.size() ? channels[strip] : ZorvanChInfo();
        return 0;
    }
    std::uint32_t getCount() override { return static_cast<std::uint32_t>(channels.size()); }
    HResult reloadChannels() override { return 0; }

    std::vector<ZorvanChInfo> channels;
};

class RecallGUI : public ZorvanGUISystem {
public:
    FaderBank::IChStripCollection* createChStripCollection() override
    {
        auto* collection = new ZorvanChStripCollection();
        (void)collection->addBank(0, new RecallBank());
        return collection;
    }
};

// Counts the paints of the widgets it watches.
class RecallPaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++painted[watched];
        }
        return false;
    }
    std::map<QObject*, int> painted;
};

// The QZ6 memory, the console GUI system and the editor's main layers, the
// overview open on its first page.
class RecallBench {
public:
    RecallBench() : m_appReady(&GuiTest::app() != nullptr)
    {
        if (hlib_failed(m_memory.result)) {
            return;
        }
        (void)registerResources();
        registerConsoleGUI();
        gui = std::make_unique<RecallGUI>();
        if (hlib_failed(gui->attachModel(nullptr, nullptr)) || hlib_failed(gui->onMMSStateChanged(1)) ||
            gui->getChStripCollection() == nullptr) {
            return;
        }
        (void)gui->getChStripCollection()->selectBank(0);
        window = std::make_unique<UIWidgets::Window>(800, 480, gui.get());
        (void)m_course.init(QStringLiteral("MainCourse"), window->rootWidget());
        struct Row {
            const char* name;
            int x, y, w, h;
        };
        const Row rows[] = {{"LayerMain", 0, 46, 800, 434},       {"LayerNavigation", 0, 46, 104, 434},
                            {"LayerChView", 0, 46, 800, 434},     {"LayerIncoming", 0, 46, 800, 434},
                            {"LayerSysMessage", 0, 417, 800, 63}, {"LayerConfirmation", 0, 0, 800, 480}};
        for (const Row& r : rows) {
            auto layer = std::make_unique<UIWidgets::ViewLayer>();
            (void)layer->init(QLatin1String(r.name), QString(), r.x, r.y, r.w, r.h);
            (void)m_course.addLayer(layer.get());
            m_layers.push_back(std::move(layer));
        }
        (void)gui->addCourse(&m_course);
        (void)gui->addViewHolder(new View_Overview::ViewHolder_Overview(gui.get(), "LayerMain", "View_Overview", true));
        window->show();
        QApplication::setActiveWindow(window.get());
        const HResult opened = gui->openView(QStringLiteral("View_Overview"), QVariantMap(), false);
        if (hlib_failed(opened)) {
            std::fprintf(stderr, "View_Overview: 0x%08x\n", static_cast<unsigned>(opened));
            return;
        }
        UIWidgets::ViewHolder* h = gui->viewHolder(QStringLiteral("View_Overview"));
        overview = h != nullptr ? dynamic_cast<View_Overview*>(h->view()) : nullptr;
        settle(500);
        ready = overview != nullptr && !overview->bars().isEmpty();
        if (!ready) {
            std::fprintf(stderr, "View_Overview: %s\n", overview == nullptr ? "no view" : "no bars");
        }
    }
    RecallBench(const RecallBench&) = delete;
    RecallBench& operator=(const RecallBench&) = delete;
    ~RecallBench()
    {
        window.reset();
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        (void)ZorvanMeterPool::getInstance().reset();
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        DeviceControl::Broker::getInstance().reset();
    }

    // Runs the event loop for ms (animations of the opening end).
    static void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // The thumbnails of every bar, split by whether the screen shows them.
    void thumbs(std::vector<Widget_AbstractModuleThumb*>* shown, std::vector<Widget_AbstractModuleThumb*>* hidden) const
    {
        for (Widget_ChBar* bar : overview->bars()) {
            for (Widget_AbstractModuleThumb* t : bar->findChildren<Widget_AbstractModuleThumb*>()) {
                (t->isVisible() && !t->visibleRegion().isEmpty() ? shown : hidden)->push_back(t);
            }
        }
    }

    // The memory a recall leaves: every input's EQ band gains, on switch
    // and fader level moved by step.
    void changeMemory(int step)
    {
        for (int ch = 0; ch < ZorvanChInfo::getInputChannelCount(); ++ch) {
            const QString base = QStringLiteral("/Mixing/InputChannel:%1").arg(ch);
            const auto write = [this](const QString& address, std::int32_t v) {
                (void)gui->writeParameter(address.toLatin1().constData(), HVariant(v));
            };
            write(base + QStringLiteral("/PEQ:0/On:0"), (step + ch) % 2);
            for (int band = 0; band < 4; ++band) {
                write(base + QStringLiteral("/PEQ:0/Bank:0/Band:%1/Gain:0").arg(band),
                      -900 + ((step * 37 + ch * 11 + band * 5) % 1800));
            }
            write(base + QStringLiteral("/Fader:0/Level:0"), -3000 + ((step * 97 + ch * 13) % 3000));
        }
    }

    // A recall's events as the device-control side raises them; then the
    // event loop runs until every widget of shown has painted (limit 2 s).
    // True when all did.
    bool recallAndWait(const std::vector<Widget_AbstractModuleThumb*>& shown, RecallPaintCounter& counter)
    {
        // Only paints after the pass that delivered both events count.
        quint32 delivered = 0;
        const QMetaObject::Connection pass =
            QObject::connect(gui.get(), &ZorvanGUISystem::eventsDelivered, [&counter, &delivered](quint32 mask) {
                delivered |= mask;
                counter.painted.clear();
            });
        counter.painted.clear();
        // The loop below sleeps until the next event; this guard bounds the
        // sleep when none comes.
        QTimer guard;
        guard.start(100);
        (void)gui->markEventPending(0);
        (void)gui->markEventPending(1);
        QElapsedTimer t;
        t.start();
        for (;;) {
            bool all = (delivered & 3u) == 3u;
            for (Widget_AbstractModuleThumb* w : shown) {
                if (!all || counter.painted[w] == 0) {
                    all = false;
                    break;
                }
            }
            if (all) {
                QObject::disconnect(pass);
                return true;
            }
            if (t.elapsed() > 2000) {
                QObject::disconnect(pass);
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }

    bool ready = false;
    std::unique_ptr<ZorvanGUISystem> gui;
    std::unique_ptr<UIWidgets::Window> window;
    View_Overview* overview = nullptr;

private:
    bool m_appReady;
    BrokerQZ6Memory m_memory;
    UIWidgets::ViewCourse m_course;
    std::vector<std::unique_ptr<UIWidgets::ViewLayer>> m_layers;
};

// CPU time of the calling (GUI) thread, in ms.
double recallThreadCpuMs()
{
    timespec t{};
    (void)clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_OverviewRepaintAfterRecall(benchmark::State& state)
{
    RecallBench b;
    if (!b.ready) {
        state.SkipWithError("the overview did not open");
        return;
    }
    std::vector<Widget_AbstractModuleThumb*> shown;
    std::vector<Widget_AbstractModuleThumb*> hidden;
    b.thumbs(&shown, &hidden);
    RecallPaintCounter counter;
    std::vector<Widget_ModuleThumbEQ*> eqs;
    for (Widget_AbstractModuleThumb* t : shown) {
        t->installEventFilter(&counter);
        if (auto* eq = qobject_cast<Widget_ModuleThumbEQ*>(t)) {
            eqs.push_back(eq);
        }
    }
    std::vector<std::uint32_t> computed;
    for (Widget_ModuleThumbEQ* eq : eqs) {
        computed.push_back(eq->computeCount());
    }
    int step = 1;
    b.changeMemory(step++);
    bool ok = !shown.empty() && !eqs.empty() && b.recallAndWait(shown, counter);
    for (std::size_t i = 0; ok && i < eqs.size(); ++i) {
        ok = eqs[i]->computeCount() > computed[i];
    }
    if (!ok) {
        state.SkipWithError("a shown thumbnail was not repainted with the recalled values");
        return;
    }
    // The floor: one delivery period and one paint of each shown thumbnail.
    double paintMs = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (Widget_AbstractModuleThumb* t : shown) {
            t->repaint();
        }
        paintMs = std::min(paintMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double floorMs = ZorvanGUISystem::kEventPeriodMs + paintMs;
    double product = 0;
    double work = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.changeMemory(step++);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = recallThreadCpuMs();
        ok = b.recallAndWait(shown, counter) && ok;
        work += recallThreadCpuMs() - cpu0;
        product += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    if (!ok) {
        state.SkipWithError("a recall was not repainted");
        return;
    }
    const double n = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ms"] = product / n;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = product / n / floorMs;
    state.counters["work_ms"] = work / n;
    state.counters["work_ratio"] = work / n / paintMs;
    state.counters["shown"] = static_cast<double>(shown.size());
    state.counters["hidden"] = static_cast<double>(hidden.size());
}
BENCHMARK(BM_OverviewRepaintAfterRecall)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();

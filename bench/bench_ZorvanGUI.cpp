// Benchmarks of the console GUI: one delivery pass after 10,000 changed
// addresses with 2,000 bound widgets (against the 30 ms period), the idle
// tick of the event timer, the application-wide event filter per event and
// console slider paints. Each first checks that the timed call works, then
// prints the product's time, a plain floor's measured in the same run and
// their ratio.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "Widget_Slider.h"
#include "bench_broker_memory.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanGUISystem.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanResources.h"

#include "ThreadRepository.h"
#include "ZorvanProductInfo.h"
#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"
#include "faderbank_DCAChList.h"
#include "gui_PALabel.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace ZORVAN;

using BenchMemory = BrokerQZ6Memory;

using GuiClock = std::chrono::steady_clock;

// The fastest of five rounds of count calls, in ns per call.
double guiFloorNs(const std::function<void()>& call, int count)
{
    // Starts above any real timing, so the first round replaces it. Keeping the minimum drops
    // rounds slowed by other work on the machine.
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = GuiClock::now();
        for (int i = 0; i < count; ++i) {
            call();
        }
        // The round's time is divided by count before the comparison, so the result is per call;
        // count must be above zero.
        best = std::min(best, std::chrono::duration<double, std::nano>(GuiClock::now() - t0).count() / count);
    }
    return best;
}

// Prints the product's ns per iteration (timed ns in all), the floor's and
// their ratio.
void guiReport(benchmark::State& state, double timedNs, double floorNs)
{
    // The lower bound of 1 keeps the division defined when the loop ran no iteration.
    const double ns = timedNs / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ns"] = ns;
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio"] = ns / floorNs;
}

// Nanoseconds since t0, as a double. The steady clock does not step when the wall clock is set.
double guiSince(GuiClock::time_point t0)
{
    return std::chrono::duration<double, std::nano>(GuiClock::now() - t0).count();
}

// One numeric element of the Mixing field: its relative path, indices,
// address text and the two values the benchmark alternates.
struct Element {
    // Collection names and the parameter name joined by "/", without indices: Level inside Fader
    // inside InputChannel gives "InputChannel/Fader/Level".
    std::string path;
    // One index per enclosing collection, outermost first, then a 0 for the parameter itself.
    std::vector<std::uint32_t> indices;
    std::string address;
    // The declared minimum; high is one above it. Only parameters whose minimum is below their
    // maximum are kept, so both lie within the declared range.
    std::int32_t low;
    std::int32_t high;
};

// Every numeric element, read from the definition file.
std::vector<Element> mixingElements()
{
    QFile file(QString::fromStdString(zvDescriptorDir("QZ6") + "/mms_Mixing.xml"));
    std::vector<Element> out;
    if (!file.open(QIODevice::ReadOnly)) {
        return out;
    }
    // One open collection element; count is the number of its instances, at least 1.
    struct Level {
        std::string name;
        int count;
    };
    // Mirrors the open collections: pushed at a start tag, popped at its end tag. When a parameter
    // ends, it holds that parameter's enclosing collections, outermost first.
    std::vector<Level> stack;
    QXmlStreamReader xml(&file);
    Element current;
    bool inParameter = false;
    QString text;
    QString minimum;
    QString maximum;
    QString type;
    // A parse error also makes atEnd() true, so a malformed file ends the loop and the elements
    // gathered so far are returned.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("collection")) {
            // A missing or non-numeric arraysize converts to 0 and counts as a single instance.
            const int n = xml.attributes().value(QLatin1String("arraysize")).toInt();
            stack.push_back({xml.attributes().value(QLatin1String("name")).toString().toStdString(), n > 0 ? n : 1});
        } else if (xml.isEndElement() && xml.name() == QLatin1String("collection")) {
            stack.pop_back();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("parameter")) {
            inParameter = true;
            current = Element();
            current.path = xml.attributes().value(QLatin1String("name")).toString().toStdString();
            type = xml.attributes().value(QLatin1String("type")).toString();
            // Cleared for each parameter, so one without limits does not inherit those of the
            // parameter before it.
            minimum.clear();
            maximum.clear();
        } else if (inParameter && xml.isStartElement()) {
            // Reads up to the child's own end tag, where name() still gives the child's name; that
            // is why the name can be tested after the text is taken.
            text = xml.readElementText();
            if (xml.name() == QLatin1String("minimum")) {
                minimum = text;
            } else if (xml.name() == QLatin1String("maximum")) {
                maximum = text;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("parameter")) {
            inParameter = false;
            // Only a parameter with two distinct values to alternate is useful, and it needs a
            // collection around it. Limits that are not integers convert to 0, so a pair of them
            // fails the comparison and is skipped too.
            if (type == QLatin1String("string") || minimum.isEmpty() || maximum.isEmpty() ||
                minimum.toLongLong() >= maximum.toLongLong() || stack.empty()) {
                continue;
            }
            // Expand every index combination of the enclosing collections.
            std::vector<int> idx(stack.size(), 0);
            // Each pass emits the element for the current idx, then advances idx like an odometer
            // with the innermost collection turning fastest.
            for (;;) {
                Element e;
                std::string rel;
                std::string address = "/Mixing";
                for (std::size_t k = 0; k < stack.size(); ++k) {
                    rel += stack[k].name + "/";
                    address += "/" + stack[k].name + ":" + std::to_string(idx[k]);
                    e.indices.push_back(static_cast<std::uint32_t>(idx[k]));
                }
                e.path = rel + current.path;
                e.indices.push_back(0);
                e.address = address + "/" + current.path + ":0";
                e.low = static_cast<std::int32_t>(minimum.toLongLong());
                e.high = e.low + 1;
                out.push_back(e);
                std::size_t k = stack.size();
                // Increments the last index and carries outwards on each wrap. With counts 2 and
                // 3, idx runs 0,0 then 0,1 then 0,2; the next step wraps the inner index to 0 and
                // carries, giving 1,0.
                while (k > 0 && ++idx[k - 1] == stack[k - 1].count) {
                    idx[k - 1] = 0;
                    --k;
                }
                // The carry passed the outermost collection, so every combination has been
                // emitted.
                if (k == 0) {
                    break;
                }
            }
        }
    }
    return out;
}

// Memory, GUI system, window and labels shared by the benchmarks below. Any failed step in the
// constructor returns early and leaves ready false, so each benchmark must test ready before it
// uses the other members.
struct DeliveryBench {
    DeliveryBench() : appReady(&GuiTest::app() != nullptr)
    {
        if (hlib_failed(memory.result)) {
            return;
        }
        registerConsoleGUI();
        gui = std::make_unique<ZorvanGUISystem>();
        if (hlib_failed(gui->attachModel(nullptr, nullptr)) || hlib_failed(gui->onMMSStateChanged(1))) {
            return;
        }
        // Hands root the addresses of models reached through gui, so labels bound under root have
        // to go before gui does.
        root.setModels(&gui->models(), &gui->expressions());
        root.resize(800, 480);
        root.show();  // hidden widgets are not told of changes
        elements = mixingElements();
        // writeAll and the binding step index the first 10,000 elements without a bounds check and
        // rely on this minimum.
        ready = gui->core(0) != nullptr && elements.size() >= 10000;
    }
    ~DeliveryBench()
    {
        // Labels go first, while the models they are bound to still exist; then gui, then the
        // process-wide singletons. The memory member is destroyed only after this body has run.
        widgets.clear();
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        DeviceControl::Broker::getInstance().reset();
    }
    // Writes 10,000 elements straight into the field; answers how many
    // writes the field took.
    std::size_t writeAll(bool high)
    {
        std::size_t ok = 0;
        for (std::size_t i = 0; i < 10000; ++i) {
            const Element& e = elements[i];
            // The field is given a fixed array of eight indices: unused places stay 0, and indices
            // beyond the eighth are dropped.
            std::uint32_t idx[8] = {};
            for (std::size_t k = 0; k < e.indices.size() && k < 8; ++k) {
                idx[k] = e.indices[k];
            }
            // Goes to the field directly instead of through gui, so that delivery to the widgets
            // is left to the later onMemoryChangedEvent call.
            const HResult r = memory.mixing()->setValueByPath(
                HVariant(high ? e.high : e.low), "Mixing", e.path.c_str(), static_cast<std::uint32_t>(e.path.size()),
                idx, 8, 1, false, 0, 0, nullptr);
            ok += hlib_failed(r) ? 0 : 1;
        }
        return ok;
    }

    // Must stay the first member: its initializer calls GuiTest::app() before root is constructed,
    // and Qt needs an application object before any QWidget.
    bool appReady;
    BenchMemory memory;
    std::unique_ptr<ZorvanGUISystem> gui;
    UIWidgets::PAWidget root;
    std::vector<std::unique_ptr<UIWidgets::PALabel>> widgets;
    std::vector<Element> elements;
    bool ready = false;
};

DeliveryBench& bench()
{
    // Built on the first call and kept until the process exits. The benchmark library may call a
    // benchmark function several times to settle its iteration count, and the memory and bound
    // labels are reused across those calls.
    static DeliveryBench b;
    return b;
}

// Counts the values that reach the bound widgets.
class CountingLabel : public UIWidgets::PALabel {
public:
    using UIWidgets::PALabel::PALabel;
    // Counts, then forwards to the base class, so the label's ordinary update remains part of the
    // timed delivery.
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override
    {
        ++changes;
        return UIWidgets::PALabel::modelValueChangedEvent(slot, data);
    }
    // One counter for all labels. It is zeroed just before the checked pass and simply runs on
    // during the timed loop.
    static inline std::uint64_t changes = 0;
};

// Binds the labels once, proves that one pass reaches all of them, measures the floor, then times
// delivery alone while the memory alternates between low and high values.
void BM_DeliveryPass10000Changes2000Widgets(benchmark::State& state)
{
    DeliveryBench& b = bench();
    if (!b.ready) {
        state.SkipWithError("memory or GUI model not built");
        return;
    }
    if (b.widgets.empty()) {
        // Bind to elements whose two values really differ in the memory
        // (some are kept in step by links or refuse one of the values).
        std::vector<std::size_t> toggling;
        (void)b.writeAll(false);
        // The values read back after the low write, not the values written, since the memory may
        // hold something else.
        std::vector<std::int32_t> lows;
        for (std::size_t i = 0; i < 10000; ++i) {
            lows.push_back(b.gui->readParameter(b.elements[i].address.c_str()).toInt());
        }
        (void)b.writeAll(true);
        // Every third element is tried, which spreads the labels over more of the field. That
        // gives at most 3,334 candidates for the 2,000 needed.
        for (std::size_t i = 0; i < 10000 && toggling.size() < 2000; i += 3) {
            if (b.gui->readParameter(b.elements[i].address.c_str()).toInt() != lows[i]) {
                toggling.push_back(i);
            }
        }
        if (toggling.size() < 2000) {
            state.SkipWithError("fewer than 2000 elements change");
            return;
        }
        for (std::size_t i = 0; i < 2000; ++i) {
            auto label = std::make_unique<CountingLabel>(&b.root);
            (void)label->setValueDisplay(1);
            // A grid of 40 columns and 50 rows, 800 x 450 pixels, which fits the 800 x 480 root.
            // Label 41 sits at x 20, y 9.
            label->setGeometry(static_cast<int>(i % 40) * 20, static_cast<int>(i / 40) * 9, 20, 9);
            label->show();
            if (hlib_failed(label->setParameterName(QString::fromStdString(b.elements[toggling[i]].address), 0, true)) ||
                label->modelData(0) == nullptr) {
                state.SkipWithError("an address does not bind");
                return;
            }
            b.widgets.push_back(std::move(label));
        }
    }
    // The call works: every write taken and every bound widget told (the
    // low values first, so that the high ones are a change everywhere).
    bool high = true;
    if (b.writeAll(false) != 10000) {
        state.SkipWithError("a write was refused");
        return;
    }
    (void)b.gui->onMemoryChangedEvent();
    (void)b.writeAll(true);
    // Zeroed after the low values were delivered, so only the change to the high values is
    // counted.
    CountingLabel::changes = 0;
    (void)b.gui->onMemoryChangedEvent();
    // Exactly one notification per label is expected; a missed label or a repeated notification
    // both stop the benchmark.
    if (CountingLabel::changes != 2000) {
        state.SkipWithError(("bound widgets told: " + std::to_string(CountingLabel::changes)).c_str());
        return;
    }
    // Floor: 2,000 plain shown labels of the same size in the same window
    // each given its new value's text.
    std::vector<std::unique_ptr<QLabel>> plain;
    for (int i = 0; i < 2000; ++i) {
        plain.push_back(std::make_unique<QLabel>(&b.root));
        plain.back()->setGeometry((i % 40) * 20, (i / 40) * 9, 20, 9);
        plain.back()->show();
    }
    int plainValue = 0;
    const double floorNs = guiFloorNs(
        [&] {
            // Alternates "1" and "0", so each call really changes the text; QLabel returns early
            // when given the text it already shows.
            const QString text = QString::number(++plainValue % 2);
            for (auto& label : plain) {
                label->setText(text);
            }
        },
        5);
    // Removes the floor's labels from root, so they are not there during the timed passes.
    plain.clear();
    double timedNs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // The check left the high values in the memory, so the first iteration writes the low ones
        // and each later one flips again; without the flip there would be nothing to deliver.
        high = !high;
        (void)b.writeAll(high);
        state.ResumeTiming();
        const auto t0 = GuiClock::now();
        (void)b.gui->onMemoryChangedEvent();
        // Sums only the delivery calls, which keeps the writes and the cost of pausing and
        // resuming out of product_ns.
        timedNs += guiSince(t0);
    }
    guiReport(state, timedNs, floorNs);
    state.counters["period_ms"] = ZorvanGUISystem::kEventPeriodMs;
}
BENCHMARK(BM_DeliveryPass10000Changes2000Widgets)->Unit(benchmark::kMillisecond);

// Sends the timer event by hand instead of waiting for the timer. Nothing here writes to the
// memory between ticks, so the loop times ticks without new changes.
void BM_IdleEventTick(benchmark::State& state)
{
    DeliveryBench& b = bench();
    if (!b.ready || b.gui->eventTimerId() == 0) {
        state.SkipWithError("no event timer");
        return;
    }
    QTimerEvent tick(b.gui->eventTimerId());
    if (!QCoreApplication::sendEvent(b.gui.get(), &tick)) {
        state.SkipWithError("the tick was not taken");
        return;
    }
    // Floor: the same timer event sent to a plain object, which ignores it.
    QObject idle;
    const double floorNs = guiFloorNs(
        [&] {
            QTimerEvent e(b.gui->eventTimerId());
            benchmark::DoNotOptimize(QCoreApplication::sendEvent(&idle, &e));
        },
        100000);
    const auto t0 = GuiClock::now();
    for (auto _ : state) {
        // A new event for each send, as in the floor, so both sides carry the same construction
        // cost.
        QTimerEvent e(b.gui->eventTimerId());
        (void)QCoreApplication::sendEvent(b.gui.get(), &e);
    }
    guiReport(state, guiSince(t0), floorNs);
}
BENCHMARK(BM_IdleEventTick);

// sendEvent passes through the application's event filters before it reaches the target, so the
// product's time includes the filter, the dispatch and the widget's own handler.
void BM_EventFilterPerEvent(benchmark::State& state)
{
    DeliveryBench& b = bench();
    if (!b.ready) {
        state.SkipWithError("GUI system not built");
        return;
    }
    QWidget target;
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    if (!QCoreApplication::sendEvent(&target, &move)) {
        state.SkipWithError("the event was not handled");
        return;
    }
    // Floor: the same event handed to the widget's own handler, without the
    // application's dispatch and its filters.
    QObject* handler = &target;
    const double floorNs = guiFloorNs(
        [&] {
            QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            // Called through a QObject pointer because event() is public in QObject but protected
            // in QWidget.
            benchmark::DoNotOptimize(handler->event(&e));
        },
        100000);
    const auto t0 = GuiClock::now();
    for (auto _ : state) {
        QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        benchmark::DoNotOptimize(QCoreApplication::sendEvent(&target, &e));
    }
    guiReport(state, guiSince(t0), floorNs);
}
BENCHMARK(BM_EventFilterPerEvent);

// Paints a bound slider into a pixmap, without a screen. Style 3 is a wide 78 x 30 pan control,
// the other style run here a tall 44 x 230 fader.
void BM_SliderPaint(benchmark::State& state)
{
    DeliveryBench& b = bench();
    if (!b.ready || hlib_failed(registerResources())) {
        state.SkipWithError("no GUI model or pictures");
        return;
    }
    const int style = static_cast<int>(state.range(0));
    // A local child of the shared root: it is destroyed on return and takes itself out of root's
    // children, so later runs start without it.
    Widget_Slider slider(&b.root, 0, style);
    slider.setGeometry(0, 0, style == 3 ? 78 : 44, style == 3 ? 30 : 230);
    (void)slider.setOrientation(style == 3 ? 1 : 2);
    (void)slider.setKnobSize(style == 3 ? 40 : 44, style == 3 ? 30 : 36);
    (void)slider.setBackgroundFace(2, style == 3 ? ":/Common/Pan/pan_bg" : ":/Common/Slider/sld_bar_v_bg");
    (void)slider.setBarFace(2, ":/Common/Slider/sld_bar_v_fg");
    (void)slider.setKnobStyle(0, "#ffffff", nullptr, nullptr, 2, ":/Common/Slider/sld_knob_v",
                              ":/Common/Slider/sld_knob_v_handled");
    slider.nominalMark = true;
    const char* address = style == 3 ? "/Mixing/InputChannel:0/ToMix:0/Pan:0" : "/Mixing/InputChannel:0/Fader:0/Level:0";
    if (hlib_failed(slider.setParameterName(QString::fromLatin1(address), 0, true)) || slider.modelData(0) == nullptr) {
        state.SkipWithError("slider not bound");
        return;
    }
    QPixmap target(slider.size());
    // Painted once before timing, so work done only on a first paint stays out of the measurement.
    slider.render(&target);
    if (target.isNull()) {
        state.SkipWithError("nothing painted");
        return;
    }
    // Floor: a plain QPainter fill of the slider's area in the same pixmap.
    const double floorNs = guiFloorNs(
        [&] {
            QPainter p(&target);
            p.fillRect(QRect(QPoint(0, 0), slider.size()), QColor(0x30, 0x30, 0x30));
        },
        1000);
    const auto t0 = GuiClock::now();
    for (auto _ : state) {
        slider.render(&target);
    }
    guiReport(state, guiSince(t0), floorNs);
}
BENCHMARK(BM_SliderPaint)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

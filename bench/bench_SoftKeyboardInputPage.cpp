// Benchmarks of the on-screen keyboard and the input page over the QZ6
// memory on the editor's console layers:
//   - one key of the on-screen keyboard (a press and release of its button)
//     to its character in a text box, against sending the same Qt key press
//     and release to the box directly;
//   - one selected-channel change with the input page open, its tuners and
//     meters running, against the console GUI system's 30 ms delivery period.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "bench_broker_memory.h"

#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "Keyboard/Widget_ZorvanLineEdit.h"
#include "Main/View_SelChInput.h"
#include "Main/View_SelChNavigation.h"
#include "ZorvanChInfo.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanGUISystem.h"
#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"

#include "devctrl_Broker.h"
#include "faderbank_DCAChList.h"
#include "gui_PAButton.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace ZORVAN;

// The QZ6 memory, the console GUI system and the editor's console layers,
// with the input page and the navigation strip registered (kept), shown.
class SkipBench {
public:
    SkipBench() : m_appReady(&GuiTest::app() != nullptr)
    {
        result |= m_memory.result;
        if (hlib_failed(result)) {
            return;
        }
        (void)registerResources();
        registerConsoleGUI();
        gui = std::make_unique<ZorvanGUISystem>();
        if (hlib_failed(gui->attachModel(nullptr, nullptr)) || hlib_failed(gui->onMMSStateChanged(1))) {
            result |= 0x80000000u;
            return;
        }
        window = std::make_unique<UIWidgets::Window>(800, 480, gui.get());
        (void)course.init(QStringLiteral("MainCourse"), window->rootWidget());
        struct Row {
            const char* name;
            int x, y, w, h;
        };
        const Row rows[] = {{"LayerMain", 0, 46, 800, 434},       {"LayerNavigation", 0, 46, 104, 434},
                            {"LayerIncoming", 0, 46, 800, 434},   {"LayerConfirmation", 0, 0, 800, 480}};
        for (const Row& r : rows) {
            auto layer = std::make_unique<UIWidgets::ViewLayer>();
            (void)layer->init(QLatin1String(r.name), QString(), r.x, r.y, r.w, r.h);
            (void)course.addLayer(layer.get());
            layers.push_back(std::move(layer));
        }
        (void)gui->addCourse(&course);
        add<View_SelChInput>("LayerMain", "View_SelChInput");
        add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
    }
    SkipBench(const SkipBench&) = delete;
    SkipBench& operator=(const SkipBench&) = delete;
    ~SkipBench()
    {
        window.reset();
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        (void)ZorvanMeterPool::getInstance().reset();
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        DeviceControl::Broker::getInstance().reset();
    }

    bool ready() const { return !hlib_failed(result); }
    void select(const ZorvanChInfo& channel)
    {
        (void)gui->writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(channel.encode()));
        (void)gui->onMemoryChangedEvent();
    }
    static void feedMeters()
    {
        ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
        for (std::uint32_t b = 0; b < pool.getBankCount(); ++b) {
            const METERPOOL::MeterBank* bank = pool.getBank(b);
            if (bank == nullptr) {
                continue;
            }
            for (std::uint32_t i = 0; i < bank->count(); ++i) {
                (void)pool.setLevelValue(b, i, static_cast<std::uint8_t>(110 - (i * 3 + b) % 40), false);
            }
        }
    }

    HResult result = 0;
    std::unique_ptr<ZorvanGUISystem> gui;
    std::unique_ptr<UIWidgets::Window> window;
    UIWidgets::ViewCourse course;
    std::vector<std::unique_ptr<UIWidgets::ViewLayer>> layers;

private:
    template <class T>
    void add(const char* layer, const char* view)
    {
        m_names.emplace_back(layer);
        const char* l = m_names.back().constData();
        m_names.emplace_back(view);
        const char* v = m_names.back().constData();
        (void)gui->addViewHolder(new UIWidgets::DefaultViewHolder<T>(gui.get(), l, v, true));
    }

    bool m_appReady;
    BrokerQZ6Memory m_memory;
    std::list<QByteArray> m_names;
};

using SkipClock = std::chrono::steady_clock;

// The fastest of five rounds of count calls, in ms per call.
double skipFloorMs(const std::function<void()>& call, int count)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = SkipClock::now();
        for (int i = 0; i < count; ++i) {
            call();
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(SkipClock::now() - t0).count() / count);
    }
    return best;
}

void skipReport(benchmark::State& state, SkipClock::time_point t0, double floorMs)
{
    const double ms = std::chrono::duration<double, std::milli>(SkipClock::now() - t0).count() /
                      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}

// A press and release of the "K" key button, as a finger gives them.
void skipTap(UIWidgets::PAButton* key)
{
    const QPoint at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, key->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, key->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    (void)QCoreApplication::sendEvent(key, &press);
    (void)QCoreApplication::sendEvent(key, &release);
}

void BM_SoftKeyToCharacter(benchmark::State& state)
{
    SkipBench b;
    if (!b.ready()) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    auto* box = new Widget_LineEdit(b.window->rootWidget(), QRect(10, 60, 350, 48), 13, true);
    auto* keyboard = new Widget_SoftKeyboard(b.window->rootWidget(), Widget_SoftKeyboard::kFullKeyboard);
    keyboard->move(0, 224);
    box->show();
    keyboard->show();
    QLineEdit* edit = box->lineEdit()->editor();
    edit->setMaxLength(4096);
    edit->setFocus();
    QCoreApplication::processEvents();
    UIWidgets::PAButton* key = keyboard->keyButton('K');
    if (key == nullptr) {
        state.SkipWithError("no K key");
        return;
    }
    skipTap(key);
    if (edit->text() != QStringLiteral("k") || keyboard->isRepeating()) {
        state.SkipWithError("the key did not type its character");
        return;
    }
    auto direct = [edit] {
        QKeyEvent press(QEvent::KeyPress, 0x4B, Qt::NoModifier, QStringLiteral("k"));
        QKeyEvent release(QEvent::KeyRelease, 0x4B, Qt::NoModifier, QStringLiteral("k"));
        (void)QCoreApplication::sendEvent(edit, &press);
        (void)QCoreApplication::sendEvent(edit, &release);
        if (edit->text().size() > 2000) {
            edit->clear();
        }
    };
    edit->clear();
    direct();
    if (edit->text() != QStringLiteral("k")) {
        state.SkipWithError("the direct key did not type its character");
        return;
    }
    const double floorMs = skipFloorMs(direct, 2000);
    edit->clear();
    const auto t0 = SkipClock::now();
    for (auto _ : state) {
        skipTap(key);
        if (edit->text().size() > 2000) {
            edit->clear();
        }
    }
    skipReport(state, t0, floorMs);
}
BENCHMARK(BM_SoftKeyToCharacter)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_InputPageChannelChange(benchmark::State& state)
{
    SkipBench b;
    if (!b.ready()) {
        state.SkipWithError("console GUI not ready");
        return;
    }
    const std::vector<ZorvanChInfo> channels = {ZorvanChInfo(ZorvanChInfo::kInput, 4),
                                                ZorvanChInfo(ZorvanChInfo::kInput, 17),
                                                ZorvanChInfo(ZorvanChInfo::kInput2, 3),
                                                ZorvanChInfo(ZorvanChInfo::kStIn, 2)};
    b.select(channels[0]);
    if (hlib_failed(b.gui->openView(QStringLiteral("View_SelChInput"), QVariantMap(), false))) {
        state.SkipWithError("the input page did not open");
        return;
    }
    QCoreApplication::processEvents();
    UIWidgets::ViewHolder* holder = b.gui->viewHolder(QStringLiteral("View_SelChInput"));
    auto* page = holder != nullptr ? dynamic_cast<View_SelChInput*>(holder->view()) : nullptr;
    SkipBench::feedMeters();
    std::size_t next = 1;
    auto step = [&] {
        b.select(channels[next]);
        QCoreApplication::processEvents();
        next = (next + 1) % channels.size();
    };
    step();
    if (page == nullptr || page->tuner(View_SelChInput::kMono) == nullptr ||
        !page->tuner(View_SelChInput::kMono)->isTimerRunning() ||
        !page->channelEntry(View_SelChInput::kMono).isSameChannel(channels[1])) {
        state.SkipWithError("the input page did not follow the selected channel with its tuners running");
        return;
    }
    const double floorMs = ZorvanGUISystem::kEventPeriodMs;
    const auto t0 = SkipClock::now();
    for (auto _ : state) {
        step();
    }
    skipReport(state, t0, floorMs);
}
BENCHMARK(BM_InputPageChannelChange)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

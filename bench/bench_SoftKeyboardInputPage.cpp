// Benchmarks of the on-screen keyboard and the input page over the QZ6
// memory on the editor's console layers:
//   - one key of the on-screen keyboard (a press and release of its button)
//     to its character in a text box, against inserting the same character
//     into the box's editor directly;
//   - one selected-channel change with the input page open, its tuners and
//     meters running, against as many plain labels as the page has widgets
//     each given a new text (the 30 ms delivery period printed beside).
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "bench_main_layers.h"

#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "Keyboard/Widget_ZorvanLineEdit.h"
#include "Main/View_SelChInput.h"
#include "Main/View_SelChNavigation.h"
#include "ZorvanChInfo.h"
#include "ZorvanMeterPool.h"

#include "gui_PAButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace ZORVAN;

// The QZ6 memory, the console GUI system and the editor's console layers,
// with the input page and the navigation strip registered (kept), shown.
class SkipBench : public MainLayersBench<> {
public:
    SkipBench()
    {
        add<View_SelChInput>("LayerMain", "View_SelChInput");
        add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        show();
    }

    static void feedMeters() { MainLayersBench::feedMeters(110, 3, 1, 40); }
};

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
    edit->clear();
    edit->insert(QStringLiteral("k"));
    if (edit->text() != QStringLiteral("k")) {
        state.SkipWithError("the direct insert did not type its character");
        return;
    }
    edit->clear();
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        skipTap(key);
        if (edit->text().size() > 2000) {
            edit->clear();
        }
    }
    const double ms = benchMsPerIteration(state, t0);
    // Floor: the character inserted into the editor plainly, as the least a
    // typed key must do, over the same text lengths as the taps (each round
    // from an empty box, as many characters as the taps gave, at most 2000).
    const int count = static_cast<int>(std::min<std::int64_t>(2000, std::max<std::int64_t>(1, state.iterations())));
    int made = 0;
    const double floorMs = benchFloorMs(
        [edit, count, &made] {
            if (made++ % count == 0) {
                edit->clear();
            }
            edit->insert(QStringLiteral("k"));
        },
        count);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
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
    // Floor: as many plain shown labels as the page has widgets, each given
    // the new channel's text, and the events run once.
    std::vector<std::unique_ptr<QLabel>> plain;
    const int widgets = page->findChildren<QWidget*>().size();
    for (int i = 0; i < widgets; ++i) {
        plain.push_back(std::make_unique<QLabel>(b.window->rootWidget()));
        plain.back()->setGeometry((i % 20) * 40, (i / 20) * 20 % 480, 40, 20);
        plain.back()->show();
    }
    QCoreApplication::processEvents();
    int plainChannel = 0;
    const double floorMs = benchFloorMs(
        [&] {
            const QString text = QStringLiteral("CH%1").arg(++plainChannel % 4);
            for (auto& label : plain) {
                label->setText(text);
            }
            QCoreApplication::processEvents();
        },
        20);
    plain.clear();
    QCoreApplication::processEvents();
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        step();
    }
    benchReport(state, t0, floorMs);
    state.counters["period_ms"] = ZorvanGUISystem::kEventPeriodMs;
    state.counters["page_widgets"] = widgets;
}
BENCHMARK(BM_InputPageChannelChange)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

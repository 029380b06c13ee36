// Benchmarks of the on-screen keyboard and the input page over the QZ6
// memory on the editor's console layers:
//   - one key of the on-screen keyboard (a press and release of its button)
//     to its character in a text box, against sending the same Qt key press
//     and release to the box directly;
//   - one selected-channel change with the input page open, its tuners and
//     meters running, against the console GUI system's 30 ms delivery period.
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

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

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
    const double floorMs = benchFloorMs(direct, 2000);
    edit->clear();
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        skipTap(key);
        if (edit->text().size() > 2000) {
            edit->clear();
        }
    }
    benchReport(state, t0, floorMs);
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
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        step();
    }
    benchReport(state, t0, floorMs);
}
BENCHMARK(BM_InputPageChannelChange)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

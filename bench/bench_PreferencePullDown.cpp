// Benchmark of the preference screen's pull-down lists over the QZ6 memory
// on the editor's console layers: the frame-rate list opened from its
// button (placed left of it, its current rate marked) and a rate chosen,
// which writes the rate and retitles the button, against showing a plain
// widget of the same size with the same six labels. It first checks that
// a choice is written, then prints the product's time, the floor's and
// their ratio.

#include "bench_main_layers.h"

#include "Setting/View_SettingPreference.h"
#include "Setting/Widget_SettingPreference.h"

#include "Widget_PopupMenu.h"
#include "gui_PAButton.h"

#include <QLabel>
#include <QWidget>

#include <memory>

namespace {

using namespace ZORVAN;

constexpr const char* kBppFrame = "/ConsoleSetup/Preference:0/Delay:0/Frame:0";

class PreferenceBench : public MainLayersBench<> {
public:
    PreferenceBench()
    {
        add<View_SettingPreference>("LayerService", "View_SettingPreference");
        show();
    }
};

// Opens the list and chooses the row; true when the list opened.
bool bppChoose(Widget_SettingPreference* page, UIWidgets::PAButton* button, int row)
{
    page->showPopup(button);
    Widget_PopupMenu* popup = page->popup();
    if (popup == nullptr) {
        return false;
    }
    QCoreApplication::processEvents();
    (void)popup->table()->setSelected(row, false);
    popup->cellReleased(static_cast<uint32_t>(row));
    return true;
}

void BM_FrameRateListOpenedAndARateChosen(benchmark::State& state)
{
    PreferenceBench b;
    if (!b.ready() || hlib_failed(b.open("View_SettingPreference"))) {
        state.SkipWithError("the preference screen did not open");
        return;
    }
    auto* view = b.view<View_SettingPreference>("View_SettingPreference");
    if (view == nullptr) {
        state.SkipWithError("no preference screen");
        return;
    }
    view->selectedCell(4);
    Widget_SettingPreference* page = view->pageWidget();
    auto* frame = page != nullptr ? page->findChild<UIWidgets::PAButton*>(QStringLiteral("PopupmenuDelayFrame"))
                                  : nullptr;
    const bool chosen = frame != nullptr && bppChoose(page, frame, 4);
    (void)b.gui->onMemoryChangedEvent();
    if (!chosen || b.gui->readParameter(kBppFrame).toInt() != 4 || frame->text() != QStringLiteral("25")) {
        state.SkipWithError("choosing 25 from the frame-rate list wrote nothing");
        return;
    }
    const QStringList rates{"30", "30D", "29.97", "29.97D", "25", "24"};
    const double floorMs = benchFloorMs(
        [&] {
            auto plain = std::make_unique<QWidget>(view);
            plain->setGeometry(105, 117, 135, 292);
            for (int i = 0; i < rates.size(); ++i) {
                auto* label = new QLabel(rates.at(i), plain.get());
                label->setGeometry(13, 26 + 40 * i, 109, 40);
            }
            plain->show();
            QCoreApplication::processEvents();
        },
        20);
    int turn = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bppChoose(page, frame, ++turn % 6));
        (void)b.gui->onMemoryChangedEvent();
    }
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}
BENCHMARK(BM_FrameRateListOpenedAndARateChosen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

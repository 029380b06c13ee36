// Benchmarks of the setting screens over the QZ6 memory on the editor's
// console layers:
//   - the licence page painted at the end of its content, as during a flick
//     (the layout walks every line from the top and draws those in view),
//     against drawing only the visible lines of the same text;
//   - one DCA change on the DCA assign screen (its 44 channel buttons
//     rebound to the new DCA), against binding the same 44 addresses
//     directly on plain widgets;
//   - the six key panels of the user-defined controls screen repainted
//     (each reads its key's four texts from the memory and looks up what
//     they show), against the six assignment-text lookups alone.
// Each first checks that the call it times works, then prints the product's
// time, the floor's and their ratio.

#include "bench_main_layers.h"

#include "Setting/View_SettingAbout.h"
#include "Setting/View_SettingDCA.h"
#include "Setting/View_SettingUserDefined.h"

#include "UserDefined/ZorvanUserDefinedTexts.h"
#include "ZorvanLicences.h"
#include "gui_PALabel.h"
#include "gui_PAWidget.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

using namespace ZORVAN;

constexpr int kBssVisible = 290;
constexpr int kBssWidth = 710;

// The content top of the licence page scrolled to its end (or to the end of
// the texts, when they are shorter than the content).
int bssEndOffset(const QList<QByteArray>& texts)
{
    const std::vector<View_SettingAbout::LicenceLine> all =
        View_SettingAbout::paintLicence(nullptr, texts, 0, View_SettingAbout::kLicenceContentHeight, kBssWidth);
    const int bottom = all.empty() ? 0 : all.back().top + all.back().height;
    const int end = std::min(bottom, View_SettingAbout::kLicenceContentHeight);
    return -std::max(0, end - kBssVisible);
}

void BM_LicencePageAtTheEndOfAFlick(benchmark::State& state)
{
    (void)GuiTest::app();
    const QList<QByteArray> texts = consoleLicenceTexts();
    const int t = bssEndOffset(texts);
    QImage image(kBssWidth, kBssVisible, QImage::Format_RGB32);
    const std::vector<View_SettingAbout::LicenceLine> visible =
        View_SettingAbout::paintLicence(nullptr, texts, t, kBssVisible, kBssWidth);
    if (texts.size() != 7 || visible.empty() || t >= 0) {
        state.SkipWithError("the licence texts do not reach past one screen");
        return;
    }
    const QFont heading = UIWidgets::GUIResourceCache::instance().font(13);
    const QFont text = UIWidgets::GUIResourceCache::instance().font(2);
    const double floorMs = benchFloorMs(
        [&] {
            QPainter painter(&image);
            painter.translate(0, t);
            for (const View_SettingAbout::LicenceLine& line : visible) {
                if (line.kind == View_SettingAbout::kSeparator) {
                    painter.drawLine(50, line.top + 13, kBssWidth - 101, line.top + 13);
                } else {
                    painter.setFont(line.kind == View_SettingAbout::kHeading ? heading : text);
                    painter.drawText(QRect(50, line.top, kBssWidth - 50, line.height), Qt::AlignLeft | Qt::AlignVCenter,
                                     QString::fromLatin1(line.text));
                }
            }
        },
        20);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.translate(0, t);
        benchmark::DoNotOptimize(View_SettingAbout::paintLicence(&painter, texts, t, kBssVisible, kBssWidth));
    }
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}
BENCHMARK(BM_LicencePageAtTheEndOfAFlick)->Unit(benchmark::kMicrosecond);

class SettingScreensBench : public MainLayersBench<> {
public:
    SettingScreensBench()
    {
        add<View_SettingDCA>("LayerService", "View_SettingDCA");
        add<View_SettingUserDefined>("LayerService", "View_SettingUserDefined");
        show();
    }
};

void BM_DCAChangeRebindsTheChannelButtons(benchmark::State& state)
{
    SettingScreensBench b;
    if (!b.ready() || hlib_failed(b.open("View_SettingDCA"))) {
        state.SkipWithError("DCA assign screen did not open");
        return;
    }
    QCoreApplication::processEvents();
    auto* view = b.view<View_SettingDCA>("View_SettingDCA");
    const char* selected = "/ConsoleStatus/GUI:0/View_SettingDCA:0/SelectedDCA:0";
    b.write(selected, 3);
    if (view == nullptr || view->channelButtons().size() != 44 || view->channelButtons().front()->modelData(0) == nullptr ||
        QString::fromUtf8(view->channelButtons().front()->modelData(0)->getAddress()) !=
            QStringLiteral("/Mixing/InputChannel:0/DCAGroup:3/Assign:0")) {
        state.SkipWithError("the channel buttons did not follow the DCA");
        return;
    }
    // The same 44 addresses bound directly on plain widgets of the model.
    std::vector<std::unique_ptr<UIWidgets::PAWidget>> plain;
    for (int i = 0; i < 44; ++i) {
        plain.push_back(std::make_unique<UIWidgets::PAWidget>(view));
    }
    auto addresses = [](int dca) {
        QStringList out;
        for (int k = 0; k < 40; ++k) {
            out << QStringLiteral("/Mixing/InputChannel:%1/DCAGroup:%2/Assign:0").arg(k).arg(dca);
        }
        for (int j = 0; j < 4; ++j) {
            out << QStringLiteral("/Mixing/FxRtnChannel:%1/DCAGroup:%2/Assign:0").arg(2 * j).arg(dca);
        }
        return out;
    };
    const QStringList byDca[2] = {addresses(3), addresses(4)};
    int plainTurn = 0;
    const double floorMs = benchFloorMs(
        [&] {
            const QStringList& list = byDca[++plainTurn % 2];
            for (int i = 0; i < 44; ++i) {
                (void)plain[static_cast<std::size_t>(i)]->setParameterName(list.at(i), 0, false);
            }
        },
        20);
    plain.clear();
    int turn = 0;
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        b.write(selected, 3 + (++turn % 2));
    }
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}
BENCHMARK(BM_DCAChangeRebindsTheChannelButtons)->Unit(benchmark::kMicrosecond);


void BM_KeyPageRepaintsItsSixPanels(benchmark::State& state)
{
    SettingScreensBench b;
    if (!b.ready()) {
        state.SkipWithError("no console screen");
        return;
    }
    const char* const keys[6][3] = {{"SCENE", "D RECALL STORE", "B07"}, {"MONITOR", "SOURCE SELECT", "USB 33/34"},
                                    {"EFFECT", "BYPASS", "FX 1"},        {"RECORDER", "TRANSPORT", "Rec & Start"},
                                    {"MUTE MASTER", "GROUP 5", ""},      {"EQ", "BAND SELECT", "High-Mid"}};
    const char* const names[3] = {"Function", "Parameter1", "Parameter2"};
    for (int k = 0; k < 6; ++k) {
        for (int i = 0; i < 3; ++i) {
            const QByteArray address =
                QStringLiteral("/ConsoleSetup/UserDefinedKeys:0/Bank:0/Key:%1/%2:0").arg(k).arg(QLatin1String(names[i]))
                    .toLatin1();
            (void)b.gui->writeParameter(address.constData(),
                                        HVariant(keys[k][i], static_cast<int>(std::strlen(keys[k][i])) + 1));
        }
    }
    b.write("/ConsoleStatus/GUI:0/View_SettingUserDefined:0/Tab:0/Page:0", 0);
    if (hlib_failed(b.open("View_SettingUserDefined"))) {
        state.SkipWithError("the user-defined controls screen did not open");
        return;
    }
    auto* view = b.view<View_SettingUserDefined>("View_SettingUserDefined");
    std::vector<QWidget*> panels;
    for (std::uint32_t tag = 20; view != nullptr && tag < 26; ++tag) {
        panels.push_back(view->widgetByTag(tag));
    }
    auto repaint = [&] {
        for (QWidget* panel : panels) {
            panel->repaint();
        }
    };
    if (view == nullptr || view->page() != 0 || std::count(panels.begin(), panels.end(), nullptr) != 0) {
        state.SkipWithError("the key page is not shown");
        return;
    }
    repaint();
    if (view->lineByTag(26)->text() != QStringLiteral("Scene") ||
        view->lineByTag(43)->text() != QStringLiteral("High-Mid")) {
        state.SkipWithError("the key panels do not show their assignments");
        return;
    }
    // The floor: what the six panels look up, from texts already read.
    std::vector<QString> texts;
    for (const auto& key : keys) {
        for (const char* t : key) {
            texts.push_back(QLatin1String(t));
        }
    }
    const double floorMs = benchFloorMs(
        [&] {
            for (int k = 0; k < 6; ++k) {
                QString f;
                QString p1;
                QString p2;
                benchmark::DoNotOptimize(keyAssignmentTexts(texts[3 * k], texts[3 * k + 1], texts[3 * k + 2],
                                                            QString(), f, p1, p2));
            }
        },
        20);
    const auto t0 = BenchClock::now();
    for (auto _ : state) {
        repaint();
    }
    const double ms = benchMsPerIteration(state, t0);
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}
BENCHMARK(BM_KeyPageRepaintsItsSixPanels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

#pragma once
// The console GUI over the QZ6 memory registered with the broker, on a screen
// of a given width, or overview-sized for channel bars side by side: what the
// overview, view, thumbnail and panel benchmarks time their calls on. Also
// the floor and report helpers those benchmarks share.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "Widget_ChBar.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanGUISystem.h"
#include "ZorvanResources.h"
#include "bench_broker_memory.h"

#include "ZorvanChInfo.h"
#include "devctrl_Broker.h"
#include "faderbank_DCAChList.h"
#include "bench_floor.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// A plain widget of the given size that paints its background, as a floor
// of the console's widgets: what painting the same area costs in Qt alone.
inline std::unique_ptr<QWidget> plainWidget(QWidget* parent, const QSize& size)
{
    auto w = std::make_unique<QWidget>(parent);
    w->setAutoFillBackground(true);
    w->resize(size);
    return w;
}

// The least arithmetic of an EQ response: sections fixed biquads evaluated
// at points log-spaced frequencies (their sines and cosines known), the
// squared magnitudes multiplied and the total taken to dB once per point.
class PlainBiquadResponses {
public:
    explicit PlainBiquadResponses(int points)
        : total(static_cast<std::size_t>(points)), m_trig(static_cast<std::size_t>(points) * 4)
    {
        const double pi = 3.14159265358979323846;
        for (int p = 0; p < points; ++p) {
            const double w = pi * 20.0 / 24000.0 * std::pow(1000.0, static_cast<double>(p) / points);
            const auto i = static_cast<std::size_t>(p) * 4;
            m_trig[i] = std::cos(w);
            m_trig[i + 1] = std::sin(w);
            m_trig[i + 2] = std::cos(2 * w);
            m_trig[i + 3] = std::sin(2 * w);
        }
    }
    void run(int sections)
    {
        for (std::size_t p = 0; p < total.size(); ++p) {
            const double* t = &m_trig[p * 4];
            double squared = 1.0;
            for (int s = 0; s < sections; ++s) {
                const double b0 = 1.0 + 0.01 * s;
                const double b1 = -1.8 + 0.02 * s;
                const double b2 = 0.82;
                const double a1 = -1.79 + 0.02 * s;
                const double a2 = 0.81;
                const double nr = b0 + b1 * t[0] + b2 * t[2];
                const double ni = b1 * t[1] + b2 * t[3];
                const double dr = 1.0 + a1 * t[0] + a2 * t[2];
                const double di = a1 * t[1] + a2 * t[3];
                squared *= (nr * nr + ni * ni) / (dr * dr + di * di + 1e-30);
            }
            total[p] = 10.0 * std::log10(squared + 1e-30);
        }
        benchmark::DoNotOptimize(total.data());
    }

    std::vector<double> total;  // dB per point after run()

private:
    std::vector<double> m_trig;  // cos w, sin w, cos 2w, sin 2w per point
};

// The console GUI system over the QZ6 memory on a screen width pixels wide
// and 480 high; prepare (when given) runs after the pictures are registered
// and before the GUI system is made.
class ConsoleGUIBench {
public:
    explicit ConsoleGUIBench(int width, void (*prepare)() = nullptr) : m_appReady(&GuiTest::app() != nullptr)
    {
        result |= m_memory.result;
        if (hlib_failed(result)) {
            return;
        }
        (void)ZORVAN::registerResources();
        ZORVAN::registerConsoleGUI();
        if (prepare != nullptr) {
            prepare();
        }
        gui = std::make_unique<ZORVAN::ZorvanGUISystem>();
        if (hlib_failed(gui->attachModel(nullptr, nullptr)) || hlib_failed(gui->onMMSStateChanged(1))) {
            return;
        }
        window = std::make_unique<UIWidgets::Window>(width, 480, gui.get());
        window->show();
        ready = gui->core(0) != nullptr;
    }
    ConsoleGUIBench(const ConsoleGUIBench&) = delete;
    ConsoleGUIBench& operator=(const ConsoleGUIBench&) = delete;
    virtual ~ConsoleGUIBench()
    {
        window.reset();
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        DeviceControl::Broker::getInstance().reset();
    }

    HResult result = 0;
    bool ready = false;
    std::unique_ptr<ZORVAN::ZorvanGUISystem> gui;
    std::unique_ptr<UIWidgets::Window> window;

private:
    bool m_appReady;
    BrokerQZ6Memory m_memory;
};

class OverviewBench : public ConsoleGUIBench {
public:
    // A screen wide enough for barCount bars.
    explicit OverviewBench(int barCount, void (*prepare)() = nullptr) : ConsoleGUIBench(barCount * 98, prepare) {}
    ~OverviewBench() override { releaseScreen(); }

    // The next bar of the overview at x (advanced past it), shown.
    ZORVAN::Widget_ChBar* addBar(const ZORVAN::ZorvanChInfo& channel, int& x)
    {
        auto bar = std::make_unique<ZORVAN::Widget_ChBar>(window->rootWidget(), channel, 2);
        bar->setFactor(static_cast<std::uint8_t>('a' + (bars.size() % 48)));
        (void)bar->placeFaderThumb();
        bar->move(x, 0);
        bar->show();
        x += bar->width() + 1;
        bars.push_back(std::move(bar));
        return bars.back().get();
    }

    std::vector<std::unique_ptr<ZORVAN::Widget_ChBar>> bars;

protected:
    // The bars, the screen and the GUI system, in that order.
    void releaseScreen()
    {
        bars.clear();
        window.reset();
        gui.reset();
    }
};

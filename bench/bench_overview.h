#pragma once
// The console GUI over the QZ6 memory registered with the broker, with an
// overview-sized screen for channel bars side by side: what the overview,
// view and thumbnail benchmarks time their calls on.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "Widget_ChBar.h"
#include "ZorvanGUISystem.h"
#include "ZorvanResources.h"
#include "bench_broker_memory.h"

#include "ZorvanChInfo.h"
#include "devctrl_Broker.h"
#include "faderbank_DCAChList.h"

#include <memory>
#include <vector>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

class OverviewBench {
public:
    // A screen wide enough for barCount bars; prepare (when given) runs after
    // the pictures are registered and before the GUI system is made.
    explicit OverviewBench(int barCount, void (*prepare)() = nullptr) : m_appReady(&GuiTest::app() != nullptr)
    {
        result |= m_memory.result;
        if (hlib_failed(result)) {
            return;
        }
        (void)ZORVAN::registerResources();
        if (prepare != nullptr) {
            prepare();
        }
        gui = std::make_unique<ZORVAN::ZorvanGUISystem>();
        if (hlib_failed(gui->attachModel(nullptr, nullptr)) || hlib_failed(gui->onMMSStateChanged(1))) {
            return;
        }
        window = std::make_unique<UIWidgets::Window>(barCount * 98, 480, gui.get());
        window->show();
        ready = gui->core(0) != nullptr;
    }
    OverviewBench(const OverviewBench&) = delete;
    OverviewBench& operator=(const OverviewBench&) = delete;
    virtual ~OverviewBench()
    {
        releaseScreen();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        DeviceControl::Broker::getInstance().reset();
    }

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

    HResult result = 0;
    bool ready = false;
    std::unique_ptr<ZORVAN::ZorvanGUISystem> gui;
    std::unique_ptr<UIWidgets::Window> window;
    std::vector<std::unique_ptr<ZORVAN::Widget_ChBar>> bars;

protected:
    // The bars, the screen and the GUI system, in that order.
    void releaseScreen()
    {
        bars.clear();
        window.reset();
        gui.reset();
    }

private:
    bool m_appReady;
    BrokerQZ6Memory m_memory;
};

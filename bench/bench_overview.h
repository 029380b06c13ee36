#pragma once
// The console GUI over the QZ6 memory registered with the broker, on a screen
// of a given width, or overview-sized for channel bars side by side: what the
// overview, view, thumbnail and panel benchmarks time their calls on.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "Widget_ChBar.h"
#include "ZorvanConsoleGUI.h"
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

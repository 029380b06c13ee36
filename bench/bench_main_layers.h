#pragma once
// The console GUI over the QZ6 memory registered with the broker, on the
// editor's console layers at their rectangles in "MainCourse": what the
// benchmarks of the main screens, the selected-channel pages and the
// keyboards open their views on. Also the floor and report helpers those
// benchmarks share.

#include "../lib/UI/GUISystem/tests/gui_test_support.h"

#include "bench_broker_memory.h"

#include "ZorvanChInfo.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanGUISystem.h"
#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"

#include "devctrl_Broker.h"
#include "faderbank_DCAChList.h"
#include "wmsg_WarningManager.h"
#include "bench_floor.h"

#include <QApplication>
#include <QCoreApplication>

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

// The QZ6 memory, a console GUI system of type GUI and the editor's console
// layers. The benchmark adds its views, then calls show().
template <class GUI = ZORVAN::ZorvanGUISystem>
class MainLayersBench {
public:
    MainLayersBench() : m_appReady(&GuiTest::app() != nullptr)
    {
        result |= m_memory.result;
        if (hlib_failed(result)) {
            return;
        }
        (void)ZORVAN::registerResources();
        ZORVAN::registerConsoleGUI();
        gui = std::make_unique<GUI>();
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
                            {"LayerToolBar", 0, 0, 800, 46},      {"LayerChView", 0, 46, 800, 434},
                            {"LayerService", 0, 46, 800, 434},    {"LayerIncoming", 0, 46, 800, 434},
                            {"LayerSysMessage", 0, 417, 800, 63}, {"LayerConfirmation", 0, 0, 800, 480}};
        for (const Row& r : rows) {
            auto layer = std::make_unique<UIWidgets::ViewLayer>();
            (void)layer->init(QLatin1String(r.name), QString(), r.x, r.y, r.w, r.h);
            (void)course.addLayer(layer.get());
            layers.push_back(std::move(layer));
        }
        (void)gui->addCourse(&course);
    }
    MainLayersBench(const MainLayersBench&) = delete;
    MainLayersBench& operator=(const MainLayersBench&) = delete;
    virtual ~MainLayersBench()
    {
        window.reset();
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        (void)ZORVAN::ZorvanMeterPool::getInstance().reset();
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        DeviceControl::Broker::getInstance().reset();
    }

    bool ready() const { return !hlib_failed(result); }

    // Registers view T (kept) under its view name in the layer.
    template <class T>
    void add(const char* layer, const char* view)
    {
        if (ready()) {
            (void)gui->addViewHolder(new UIWidgets::DefaultViewHolder<T>(gui.get(), name(layer), name(view), true));
        }
    }
    // Registers a view through its own holder type H (kept).
    template <class H>
    void addHolder(const char* layer, const char* view)
    {
        if (ready()) {
            (void)gui->addViewHolder(new H(gui.get(), name(layer), name(view), true));
        }
    }
    void show()
    {
        if (ready()) {
            window->show();
            QApplication::setActiveWindow(window.get());
            QCoreApplication::processEvents();
        }
    }

    HResult open(const char* view) { return gui->openView(QLatin1String(view), QVariantMap(), false); }
    template <class T>
    T* view(const char* name)
    {
        UIWidgets::ViewHolder* h = gui->viewHolder(QLatin1String(name));
        return h != nullptr ? dynamic_cast<T*>(h->view()) : nullptr;
    }
    void write(const char* address, std::int32_t value)
    {
        (void)gui->writeParameter(address, HVariant(value));
        (void)gui->onMemoryChangedEvent();
    }
    void select(const ZORVAN::ZorvanChInfo& channel)
    {
        (void)gui->writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(channel.encode()));
        (void)gui->onMemoryChangedEvent();
    }
    std::uint32_t selected()
    {
        return static_cast<std::uint32_t>(gui->readParameter("/ConsoleSetup/Common:0/SelectedCH:0").toInt());
    }

    // Levels in every meter bank: top at the first position, falling by step
    // a position (and by bankStep a bank) over a span of levels.
    static void feedMeters(int top, int step, int bankStep, int span)
    {
        ZORVAN::ZorvanMeterPool& pool = ZORVAN::ZorvanMeterPool::getInstance();
        for (std::uint32_t b = 0; b < pool.getBankCount(); ++b) {
            const METERPOOL::MeterBank* bank = pool.getBank(b);
            for (std::uint32_t i = 0; bank != nullptr && i < bank->count(); ++i) {
                const auto fall = static_cast<int>((i * static_cast<std::uint32_t>(step) +
                                                    b * static_cast<std::uint32_t>(bankStep)) %
                                                   static_cast<std::uint32_t>(span));
                (void)pool.setLevelValue(b, i, static_cast<std::uint8_t>(top - fall), false);
            }
        }
    }

    HResult result = 0;
    std::unique_ptr<GUI> gui;
    std::unique_ptr<UIWidgets::Window> window;
    UIWidgets::ViewCourse course;
    std::vector<std::unique_ptr<UIWidgets::ViewLayer>> layers;

private:
    // Layer and view names live as long as the GUI system that keeps them.
    const char* name(const char* text)
    {
        m_names.emplace_back(text);
        return m_names.back().constData();
    }

    bool m_appReady;
    BrokerQZ6Memory m_memory;
    std::list<QByteArray> m_names;
};


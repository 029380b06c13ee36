#pragma once

// Set-up of the console-view tests: the QZ6 memory, a console GUI system
// whose model is built, every console layer in one course of an 800 x 480
// window, and console test views that record what they were asked.

#include "zorvangui_test_support.h"
#include "zorvangui_app.h"

#include "Widget_Slider.h"
#include "ZorvanGUIBridgeThread.h"
#include "ZorvanView.h"

#include "SystemInfo.h"
#include "gui_PanelEvents.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace ZvTest {

// A console view with two sliders ("First" left and high, "Second" right
// and lower) and a recorder of its panel events.
class ConsoleView : public ZORVAN::ZorvanView {
public:
    ConsoleView(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::ZorvanView(info, parent)
    {
        resize(800, 434);
        first = new ZORVAN::Widget_Slider(this, 0, 1);
        first->setObjectName(QStringLiteral("First"));
        first->setGeometry(10, 10, 40, 200);
        second = new ZORVAN::Widget_Slider(this, 0, 1);
        second->setObjectName(QStringLiteral("Second"));
        second->setGeometry(100, 50, 40, 200);
    }
    HResult onOpen(const QRect& rect, QVariantMap& args) override
    {
        ZgTest::viewLogs()[viewInfo()->viewName()].opened.push_back(args);
        return ZORVAN::ZorvanView::onOpen(rect, args);
    }
    HResult onNotify(QVariantMap& args) override
    {
        ZgTest::ViewLog& log = ZgTest::viewLogs()[viewInfo()->viewName()];
        if (args.value(QStringLiteral("_NotificationType")).toString() == QLatin1String("_PageChanged")) {
            log.pageChanges.push_back(args);
        } else {
            log.notified.push_back(args);
        }
        return ZORVAN::ZorvanView::onNotify(args);
    }
    HResult onRefresh() override
    {
        ++ZgTest::viewLogs()[viewInfo()->viewName()].refreshed;
        return ZORVAN::ZorvanView::onRefresh();
    }
    bool isChannelView() const override { return channelView; }
    std::int32_t moduleId() const override { return module >= 0 ? module : ZORVAN::ZorvanView::moduleId(); }
    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override
    {
        panelPresses.push_back(event->id.value());
        return true;
    }

    ZORVAN::Widget_Slider* first;
    ZORVAN::Widget_Slider* second;
    bool channelView = false;
    std::int32_t module = -1;
    std::vector<std::uint32_t> panelPresses;
};

// The console GUI system with the panel events that reach it recorded.
class ConsoleGUI : public ZgTest::TestConsoleGUI {
public:
    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override
    {
        presses.push_back(event->id.value());
        return ZgTest::TestConsoleGUI::panelButtonPressEvent(event);
    }
    bool panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event) override
    {
        releases.push_back(event->id.value());
        return ZgTest::TestConsoleGUI::panelButtonReleaseEvent(event);
    }
    HResult onLibraryAvailable(bool available) override
    {
        libraryStates.push_back(available);
        return 0;
    }
    HResult onFxViewShown(int index, bool shown) override
    {
        fxViewsShown.emplace_back(index, shown);
        return 0;
    }
    std::vector<std::uint32_t> presses;
    std::vector<std::uint32_t> releases;
    std::vector<bool> libraryStates;
    // (index, shown) of every FX view state passed on.
    std::vector<std::pair<int, bool>> fxViewsShown;
};

// Every console layer, bottom first, in the course "MainCourse".
class ConsoleScreen {
public:
    explicit ConsoleScreen(UIWidgets::GUISystem* gui) : window(800, 480, gui), m_gui(gui)
    {
        (void)course.init(QStringLiteral("MainCourse"), window.rootWidget());
        for (const char* name : {"LayerMain", "LayerChView", "LayerService", "LayerIncoming", "LayerLibrary",
                                 "LayerLibrarySub", "LayerHelp", "LayerContextMenu", "LayerConfirmation",
                                 "LayerLogin", "LayerKnobTip", "LayerDiag", "LayerDiagUpper"}) {
            auto layer = std::make_unique<UIWidgets::ViewLayer>();
            (void)layer->init(QLatin1String(name), QString(), 0, 0, 800, 480);
            (void)course.addLayer(layer.get());
            layers.push_back(std::move(layer));
        }
        (void)gui->addCourse(&course);
    }
    void add(const char* layer, const char* view, bool persistent = true)
    {
        auto* h = new UIWidgets::DefaultViewHolder<ConsoleView>(m_gui, layer, view, persistent);
        (void)m_gui->addViewHolder(h);
    }
    ConsoleView* view(const char* name)
    {
        UIWidgets::ViewHolder* h = m_gui->viewHolder(QLatin1String(name));
        return h != nullptr ? dynamic_cast<ConsoleView*>(h->view()) : nullptr;
    }

    UIWidgets::Window window;
    UIWidgets::ViewCourse course;
    std::vector<std::unique_ptr<UIWidgets::ViewLayer>> layers;

private:
    UIWidgets::GUISystem* m_gui;
};

inline const TMS::SystemInfoDefinition* testInfo()
{
    static const TMS::SystemInfoDefinition info[] = {
        {"ProductState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
        {"RunMode", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
        {"DebugState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
        {"MMSState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
    };
    return info;
}

// A GUI bridge thread carrying the test's system information, as the device
// control hands the GUI system its own; "MMSState" reads as changed once.
// It returns once the bridge's task is through its start-up, which logs into
// ring 1 from that task: a test that empties or counts the log afterwards
// sees none of those lines arrive late. 0, or the result of the step that
// failed.
inline HResult startGuiBridge(std::unique_ptr<ZORVAN::ZorvanGUIBridgeThread>& bridge)
{
    bridge = std::make_unique<ZORVAN::ZorvanGUIBridgeThread>();
    HResult r = bridge->initialize("GUIBridge", 0, 3, 20000, 20000, 100, 100,
                                   TMS::AbstractMessage::getEmptyParameterMap());
    if (r == 0) r = bridge->waitStatus(TMS::STATUS_STOP);
    TMS::TMSMutex mutex("TestInfo");
    TMS::SystemInfo info;
    if (r == 0) r = info.attach(&mutex);
    if (r == 0) r = info.define(testInfo(), 4);
    if (r == 0) r = bridge->copySystemInfo(info);
    if (r == 0) (void)bridge->isSystemInfoChanged("MMSState", 0, true);
    return r;
}

// The fixture: memory, GUI system with its model, the console screen.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        ASSERT_EQ(memory.result, 0u);
        ZgTest::resetLogs();
        gui = std::make_unique<ConsoleGUI>();
        screen = std::make_unique<ConsoleScreen>(gui.get());
        ASSERT_EQ(startGuiBridge(bridge), 0u);
        ASSERT_EQ(gui->attachModel(nullptr, bridge.get()), 0u);
        setInfo({{"MMSState", 1}});
        ASSERT_NE(gui->core(0), nullptr);
    }
    void TearDown() override
    {
        screen.reset();
        gui.reset();
        bridge.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        (void)ZORVAN::ZorvanMeterPool::getInstance().reset();
    }
    void setInfo(std::initializer_list<std::pair<const char*, std::uint32_t>> values)
    {
        std::vector<TMS::SystemInfoChange> changes;
        for (const auto& v : values) {
            changes.push_back({v.first, 0, HVariant(v.second)});
        }
        ASSERT_EQ(bridge->updateSystemInfo(changes), 0u);
        (void)gui->onChangeSystemInfo();
    }
    void show()
    {
        screen->window.show();
        QApplication::setActiveWindow(&screen->window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen->window));
    }
    void open(const char* view, const QVariantMap& args = QVariantMap())
    {
        ASSERT_EQ(gui->openView(QLatin1String(view), args, false), 0u) << view;
    }
    void close(const char* layer) { ASSERT_EQ(gui->closeView(QLatin1String(layer), QString(), false), 0u) << layer; }
    void write(const char* address, const HVariant& value)
    {
        ASSERT_FALSE(hlib_failed(gui->writeParameter(address, value))) << address;
        (void)gui->onMemoryChangedEvent();
    }
    std::int32_t read(const char* address) { return gui->readParameter(address).toInt(); }
    bool sendPanel(std::uint32_t id, bool press = true)
    {
        const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
        UIWidgets::HUIButtonEvent ev(UIWidgets::PanelId(id), press ? t.buttonPress : t.buttonRelease);
        return QCoreApplication::sendEvent(gui.get(), &ev);
    }
    QString layerView(const char* layer) { return gui->layer(QLatin1String(layer))->currentView(); }
    // Runs the event loop until the posted requests of this turn are done.
    void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, true};
    std::unique_ptr<ConsoleGUI> gui;
    std::unique_ptr<ConsoleScreen> screen;
    std::unique_ptr<ZORVAN::ZorvanGUIBridgeThread> bridge;
};

}  // namespace ZvTest

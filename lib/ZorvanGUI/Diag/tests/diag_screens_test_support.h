#pragma once

// Set-up of the service-mode screen tests over the memory of a chosen model
// (QZ6 unless a fixture says otherwise): the console GUI system with its
// model, every console layer on screen, a log of the open, close and notify
// requests the screens make, and helpers to open a screen, press its
// buttons, turn the encoder on a widget and send touch points.

#include "views_test_support.h"

#include "gui_PAButton.h"
#include "gui_PanelEvents.h"

#include <QTest>
#include <QTouchDevice>
#include <QTouchEvent>

#include <memory>
#include <string>
#include <vector>

namespace DiagTest {

// The console GUI system with its view requests logged, in order.
class DiagGUI : public ZvTest::ConsoleGUI {
public:
    HResult openView(const QString& viewName, const QVariantMap& args, bool post) override
    {
        calls.push_back(QStringLiteral("open ") + viewName);
        return ZvTest::ConsoleGUI::openView(viewName, args, post);
    }
    HResult closeView(const QString& layerName, const QString& viewName, bool post) override
    {
        calls.push_back(QStringLiteral("close ") + layerName);
        return ZvTest::ConsoleGUI::closeView(layerName, viewName, post);
    }
    HResult notifyView(const QVariantMap& args, const QString& layerName, const QString& viewName,
                       bool post) override
    {
        calls.push_back(QStringLiteral("notify ") + viewName);
        return ZvTest::ConsoleGUI::notifyView(args, layerName, viewName, post);
    }
    std::vector<QString> calls;
};

class DiagScreensTest : public ::testing::Test {
protected:
    virtual const char* modelName() const { return "QZ6"; }
    virtual std::uint32_t modelCode() const { return ZORVAN::ZorvanProductInfo::kModelQZ6; }

    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        memory = std::make_unique<zctest::CoreMemory>(modelName(), modelCode(), true);
        ASSERT_EQ(memory->result, 0u);
        ZgTest::resetLogs();
        gui = std::make_unique<DiagGUI>();
        screen = std::make_unique<ZvTest::ConsoleScreen>(gui.get());
        ASSERT_EQ(ZvTest::startGuiBridge(bridge), 0u);
        ASSERT_EQ(gui->attachModel(nullptr, bridge.get()), 0u);
        std::vector<TMS::SystemInfoChange> changes{{"MMSState", 0, HVariant(std::uint32_t(1))}};
        ASSERT_EQ(bridge->updateSystemInfo(changes), 0u);
        (void)gui->onChangeSystemInfo();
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
        memory.reset();
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    }
    template <class T>
    void add(const char* layer, const char* view)
    {
        (void)gui->addViewHolder(new UIWidgets::DefaultViewHolder<T>(gui.get(), layer, view, true));
    }
    // A recording view under the name, on the layer.
    void record(const char* layer, const char* view)
    {
        (void)gui->addViewHolder(new UIWidgets::DefaultViewHolder<ZgTest::RecordingView>(gui.get(), layer, view, false));
    }
    void show()
    {
        screen->window.show();
        QApplication::setActiveWindow(&screen->window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen->window));
    }
    template <class T>
    T* open(const char* name, const QVariantMap& args = QVariantMap())
    {
        EXPECT_EQ(gui->openView(QLatin1String(name), args, false), 0u) << name;
        settle();
        UIWidgets::ViewHolder* h = gui->viewHolder(QLatin1String(name));
        return h != nullptr ? dynamic_cast<T*>(h->view()) : nullptr;
    }
    QString layerView(const char* layer) { return gui->layer(QLatin1String(layer))->currentView(); }
    void write(const QString& address, const HVariant& value)
    {
        ASSERT_FALSE(hlib_failed(gui->writeParameter(address.toLatin1().constData(), value))) << address.toStdString();
        deliver();
    }
    std::int32_t read(const QString& address) { return gui->readParameter(address.toLatin1().constData()).toInt(); }
    void deliver() { (void)gui->onMemoryChangedEvent(); }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
        }
    }
    void press(QWidget* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        deliver();
        settle();
    }
    static void turn(QWidget* w, int delta, int speed = 1, bool shift = false)
    {
        ASSERT_NE(w, nullptr);
        UIWidgets::PanelId id;
        (void)id.set(0, 0, 8, 0, 0);
        UIWidgets::HUIEncoderEvent ev(id, delta, speed, shift);
        (void)QCoreApplication::sendEvent(w, &ev);
    }
    // Touch points (id, position, state) sent to the widget as one event.
    struct Finger {
        int id;
        QPointF at;
        Qt::TouchPointState state;
    };
    static void touch(QWidget* w, std::initializer_list<Finger> fingers)
    {
        static QTouchDevice device;
        device.setType(QTouchDevice::TouchScreen);
        QList<QTouchEvent::TouchPoint> points;
        Qt::TouchPointStates states;
        for (const Finger& f : fingers) {
            QTouchEvent::TouchPoint p(f.id);
            // The application maps the points from their screen positions.
            p.setPos(f.at);
            p.setScreenPos(QPointF(w->mapToGlobal(QPoint(0, 0))) + f.at);
            p.setState(f.state);
            points.append(p);
            states |= f.state;
        }
        // Each event begins a touch: the widget only hears the updates of a
        // touch whose beginning it took.
        QTouchEvent ev(QEvent::TouchBegin, &device, Qt::NoModifier, states, points);
        ev.setTarget(w);
        (void)QCoreApplication::sendEvent(w, &ev);
    }
    std::size_t countCalls(const QString& call) const
    {
        std::size_t n = 0;
        for (const QString& c : gui->calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }
    const ZgTest::ViewLog& log(const char* view) { return ZgTest::viewLogs()[QLatin1String(view)]; }

    std::unique_ptr<zctest::CoreMemory> memory;
    std::unique_ptr<DiagGUI> gui;
    std::unique_ptr<ZvTest::ConsoleScreen> screen;
    std::unique_ptr<ZORVAN::ZorvanGUIBridgeThread> bridge;
};

}  // namespace DiagTest

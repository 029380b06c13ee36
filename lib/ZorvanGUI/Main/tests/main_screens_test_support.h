#pragma once

// Set-up of the main-screen tests: the QZ6 memory, a console GUI system
// whose model is built and whose fader banks are test banks the test fills,
// the editor's console layers at their real rectangles in "MainCourse", and
// helpers to register views, write, read and deliver parameter changes.

#include "views_test_support.h"

#include "Main/View_AbstractSelCh.h"
#include "ZorvanChStripCollection.h"
#include "faderbank_AbstractFaderBank.h"
#include "gui_PAButton.h"
#include "gui_PanelEvents.h"
#include "wmsg_WarningManager.h"
#include "zv_raised_warnings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MainTest {

// A fader bank whose strips the test sets.
class TestBank : public FaderBank::AbstractChStripCollection {
public:
    HResult getChannel(ZORVAN::ZorvanChInfo* out, std::uint32_t strip) override
    {
        if (out == nullptr) {
            return 0x80000000u;
        }
        *out = strip < channels.size() ? channels[strip] : ZORVAN::ZorvanChInfo();
        return 0;
    }
    std::uint32_t getCount() override { return static_cast<std::uint32_t>(channels.size()); }
    HResult reloadChannels() override { return 0; }

    std::vector<ZORVAN::ZorvanChInfo> channels;
};

// The banks of the test GUI, refilled by every fixture: bank 0 the 40 input
// channels of the QZ6, bank 1 stereo inputs and FX returns, bank 2 the
// output channels.
struct Banks {
    TestBank* bank[5] = {};
};
inline Banks& banks()
{
    static Banks b;
    return b;
}

inline void fillDefaultBanks()
{
    using ZORVAN::ZorvanChInfo;
    Banks& b = banks();
    b.bank[0]->channels.clear();
    for (int i = 0; i < ZorvanChInfo::getInputChannelCount(); ++i) {
        b.bank[0]->channels.emplace_back(ZorvanChInfo::kInput, i);
    }
    for (int i = 0; i < ZorvanChInfo::getInputChannel2Count(); ++i) {
        b.bank[0]->channels.emplace_back(ZorvanChInfo::kInput2, i);
    }
    b.bank[1]->channels = {ZorvanChInfo(ZorvanChInfo::kStIn, 0), ZorvanChInfo(ZorvanChInfo::kStIn, 2),
                           ZorvanChInfo(ZorvanChInfo::kFxRtn, 0), ZorvanChInfo(ZorvanChInfo::kFxRtn, 2)};
    b.bank[2]->channels.clear();
    for (int i = 0; i < ZorvanChInfo::getMixCount(); ++i) {
        b.bank[2]->channels.emplace_back(ZorvanChInfo::kMix, i);
    }
    for (int i = 0; i < ZorvanChInfo::getStMixCount(); i += 2) {
        b.bank[2]->channels.emplace_back(ZorvanChInfo::kStMix, i);
    }
    b.bank[2]->channels.emplace_back(ZorvanChInfo::kStereo, 0);
    b.bank[2]->channels.emplace_back(ZorvanChInfo::kMono, 0);
    for (int i = 0; i < ZorvanChInfo::getMatrixCount(); ++i) {
        b.bank[2]->channels.emplace_back(ZorvanChInfo::kMatrix, i);
    }
    b.bank[3]->channels = {ZorvanChInfo(ZorvanChInfo::kDCA, 0), ZorvanChInfo(ZorvanChInfo::kDCA, 1)};
    b.bank[4]->channels.clear();
}

// A selected-channel page that binds its fader level and counts what the
// base let through.
class TestPage : public ZORVAN::View_AbstractSelCh {
public:
    TestPage(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::View_AbstractSelCh(info, parent)
    {
        setObjectName(info->viewName());
        (void)setParameterName(QStringLiteral("#SEL_CH/Fader:0/Level:0"), 1, true);
    }
    HResult onOpen(const QRect& rect, QVariantMap& args) override
    {
        opened.push_back(args);
        return ZORVAN::View_AbstractSelCh::onOpen(rect, args);
    }
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override
    {
        if (hlib_failed(ZORVAN::View_AbstractSelCh::modelValueChangedEvent(slot, data))) {
            ++skipped;
            return 0x80000000u;
        }
        ++followed;
        return 0;
    }
    QString boundAddress(std::uint32_t slot) const
    {
        ModelFramework::IModelData* d = modelData(slot);
        return d != nullptr ? QLatin1String(d->getAddress()) : QString();
    }
    std::vector<QVariantMap> opened;
    int followed = 0;
    int skipped = 0;
};

// The console GUI system with the test banks as its channel-strip
// collection.
class MainGUI : public ZvTest::ConsoleGUI {
public:
    FaderBank::IChStripCollection* createChStripCollection() override
    {
        auto* collection = new ZORVAN::ZorvanChStripCollection();
        for (int id = 0; id < 5; ++id) {
            auto* bank = new TestBank();
            banks().bank[id] = bank;
            (void)collection->addBank(id, bank);
        }
        fillDefaultBanks();
        return collection;
    }
};

// The editor's console layers, bottom first.
class EditorScreen {
public:
    explicit EditorScreen(UIWidgets::GUISystem* gui) : window(800, 480, gui), m_gui(gui)
    {
        (void)course.init(QStringLiteral("MainCourse"), window.rootWidget());
        struct L {
            const char* name;
            int x, y, w, h;
        };
        const L rows[] = {{"LayerMain", 0, 46, 800, 434},        {"LayerNavigation", 0, 46, 104, 434},
                          {"LayerToolBar", 0, 0, 800, 46},       {"LayerChView", 0, 46, 800, 434},
                          {"LayerService", 0, 46, 800, 434},     {"LayerIncoming", 0, 46, 800, 434},
                          {"LayerLibrary", 0, 46, 800, 434},     {"LayerLibrarySub", 0, 46, 800, 434},
                          {"LayerSysMessage", 0, 417, 800, 63},  {"LayerConfirmation", 0, 0, 800, 480},
                          {"LayerLogin", 0, 0, 800, 480}};
        for (const L& r : rows) {
            auto layer = std::make_unique<UIWidgets::ViewLayer>();
            (void)layer->init(QLatin1String(r.name), QString(), r.x, r.y, r.w, r.h);
            (void)course.addLayer(layer.get());
            layers.push_back(std::move(layer));
        }
        (void)gui->addCourse(&course);
    }
    // A holder of the class under the name; persistent unless told.
    template <class T>
    void add(const char* layer, const char* view, bool persistent = true)
    {
        names.push_back(QByteArray(layer));
        const char* l = names.back().constData();
        names.push_back(QByteArray(view));
        const char* v = names.back().constData();
        (void)m_gui->addViewHolder(new UIWidgets::DefaultViewHolder<T>(m_gui, l, v, persistent));
    }
    void addHolder(UIWidgets::ViewHolder* holder) { (void)m_gui->addViewHolder(holder); }
    void record(const char* layer, const char* view, bool persistent = true)
    {
        add<ZgTest::RecordingView>(layer, view, persistent);
    }
    template <class T>
    T* view(const char* name)
    {
        UIWidgets::ViewHolder* h = m_gui->viewHolder(QLatin1String(name));
        return h != nullptr ? dynamic_cast<T*>(h->view()) : nullptr;
    }

    UIWidgets::Window window;
    UIWidgets::ViewCourse course;
    std::vector<std::unique_ptr<UIWidgets::ViewLayer>> layers;
    std::list<QByteArray> names;

private:
    UIWidgets::GUISystem* m_gui;
};

using Warnings = ZvTest::RaisedWarnings;

// The fixture: memory, the GUI system with its model and banks, the
// editor's layers. Tests register the views they need, then show().
class MainScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        ASSERT_EQ(memory.result, 0u);
        ZgTest::resetLogs();
        start(std::make_unique<MainGUI>());
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NE(gui->core(0), nullptr);
        ASSERT_NE(gui->getChStripCollection(), nullptr);
    }
    // The same set-up once more with a GUI system of type G (one that
    // records what it is asked, say), made only once the first one has gone
    // (a GUI system is the process's one while it lives); a test's SetUp
    // calls it after this SetUp and checks HasFatalFailure() after it.
    template <typename G>
    G* restartWith()
    {
        warnings.reset();
        screen.reset();
        gui.reset();
        bridge.reset();
        auto system = std::make_unique<G>();
        G* made = system.get();
        start(std::move(system));
        return made;
    }
    void start(std::unique_ptr<MainGUI> system)
    {
        gui = std::move(system);
        screen = std::make_unique<EditorScreen>(gui.get());
        ASSERT_EQ(ZvTest::startGuiBridge(bridge), 0u);
        ASSERT_EQ(gui->attachModel(nullptr, bridge.get()), 0u);
        std::vector<TMS::SystemInfoChange> changes{{"MMSState", 0, HVariant(std::uint32_t(1))}};
        ASSERT_EQ(bridge->updateSystemInfo(changes), 0u);
        (void)gui->onChangeSystemInfo();
        warnings = std::make_unique<Warnings>();
    }
    void TearDown() override
    {
        warnings.reset();
        screen.reset();
        gui.reset();
        bridge.reset();
        for (TestBank*& b : banks().bank) {
            b = nullptr;
        }
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        (void)ZORVAN::ZorvanMeterPool::getInstance().reset();
    }
    void show()
    {
        screen->window.show();
        QApplication::setActiveWindow(&screen->window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen->window));
    }
    HResult open(const char* view, const QVariantMap& args = QVariantMap())
    {
        return gui->openView(QLatin1String(view), args, false);
    }
    HResult close(const char* layer) { return gui->closeView(QLatin1String(layer), QString(), false); }
    // Writes (with the source tag) and delivers the change at once.
    void write(const char* address, const HVariant& value, unsigned tag = 0)
    {
        ModelFramework::IModelData* data = nullptr;
        ASSERT_FALSE(hlib_failed(gui->models().getModelDataByPath(&data, address,
                                                                  static_cast<unsigned>(std::strlen(address)))))
            << address;
        ASSERT_NE(data, nullptr) << address;
        const HResult r = data->setValue(value, tag);
        (void)data->release();
        ASSERT_FALSE(hlib_failed(r)) << address;
        deliver();
    }
    void writeText(const char* address, const char* text)
    {
        write(address, HVariant(text, static_cast<int>(std::strlen(text)) + 1));
    }
    std::int32_t read(const char* address) { return gui->readParameter(address).toInt(); }
    std::uint32_t readCode(const char* address) { return static_cast<std::uint32_t>(read(address)); }
    QString readText(const char* address)
    {
        const HVariant v = gui->readParameter(address);
        return v.toString() != nullptr ? QString::fromUtf8(v.toString()) : QString();
    }
    void deliver() { (void)gui->onMemoryChangedEvent(); }
    void select(const ZORVAN::ZorvanChInfo& channel, unsigned tag = 0)
    {
        write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(channel.encode()), tag);
    }
    QString layerView(const char* layer) { return gui->layer(QLatin1String(layer))->currentView(); }
    // Presses a confirmation's button and waits until the confirmation has
    // gone, then delivers what it wrote.
    void pressAndWait(UIWidgets::PAButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
        deliver();
        settle();
    }
    // Runs the posted requests of this turn (and those they post).
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
        }
    }
    UIWidgets::ViewInfo* infoOf(const char* view)
    {
        UIWidgets::ViewHolder* h = gui->viewHolder(QLatin1String(view));
        return h != nullptr ? &h->info() : nullptr;
    }
    bool sendPanel(QObject* target, std::uint32_t controlType, bool press = true)
    {
        UIWidgets::PanelId id;
        (void)id.set(0, 0, controlType, 0, 0);
        const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
        UIWidgets::HUIButtonEvent ev(id, press ? t.buttonPress : t.buttonRelease);
        return QCoreApplication::sendEvent(target, &ev);
    }

    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, true};
    std::unique_ptr<MainGUI> gui;
    std::unique_ptr<EditorScreen> screen;
    std::unique_ptr<ZORVAN::ZorvanGUIBridgeThread> bridge;
    std::unique_ptr<Warnings> warnings;
};

}  // namespace MainTest

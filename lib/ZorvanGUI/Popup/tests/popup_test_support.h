#pragma once

// The console GUI system over a QZ6 memory registered with the broker, with
// the layers "LayerMain" and "LayerIncoming" (0, 46, 800, 434) of the
// editor, the FX type chooser registered in "LayerIncoming", a recording
// stand-in for the delay-time keyboard, and an effect page hosted as the
// selected-channel effect view hosts it. Shared by the tests, the scene
// and the benchmark; Memory is the test or benchmark memory class.

#include "../../FX/tests/fx_test_support.h"

#include "FX/View_FxSelectType.h"
#include "Popup/View_AbstractIncoming.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanGUISystem.h"

#include "SimpleModelCore.h"
#include "faderbank_DCAChList.h"
#include "fxapi_FxExpression.h"
#include "fxapi_FxModelAccess.h"
#include "wmsg_WarningManager.h"

#include <QApplication>

#include <memory>
#include <vector>

namespace PopupTest {

// What the stand-in keyboard was opened with.
inline std::vector<QVariantMap>& keyboardOpens()
{
    static std::vector<QVariantMap> opens;
    return opens;
}

// "View_KeyboardDelayTime" until the real keyboard joins: an incoming view
// that records its arguments.
class KeyboardDelayTime : public ZORVAN::View_AbstractIncoming {
public:
    KeyboardDelayTime(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::View_AbstractIncoming(info, parent) {}
    HResult onOpen(const QRect& rect, QVariantMap& args) override
    {
        keyboardOpens().push_back(args);
        return ZORVAN::View_AbstractIncoming::onOpen(rect, args);
    }
};

// A pop-up with the frame's defaults that counts its Cancel and OK.
class CountingIncoming : public ZORVAN::View_AbstractIncoming {
public:
    CountingIncoming(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::View_AbstractIncoming(info, parent) {}
    HResult onCancel() override
    {
        ++cancels;
        return ZORVAN::View_AbstractIncoming::onCancel();
    }
    HResult onDone() override
    {
        ++dones;
        return ZORVAN::View_AbstractIncoming::onDone();
    }
    int cancels = 0;
    int dones = 0;
};

template <class Memory>
class Console {
public:
    explicit Console(Memory& memory) : m_appReady(&GuiTest::app() != nullptr)
    {
        result |= memory.result;
        keyboardOpens().clear();
        ZORVAN::registerConsoleGUI();
        gui = std::make_unique<ZORVAN::ZorvanGUISystem>();
        if (hlib_failed(result) || hlib_failed(gui->attachModel(nullptr, nullptr)) ||
            hlib_failed(gui->onMMSStateChanged(1)) || gui->core(0) == nullptr) {
            result |= 0x80000000u;
            return;
        }
        window = std::make_unique<UIWidgets::Window>(800, 480, gui.get());
        (void)course.init(QStringLiteral("MainCourse"), window->rootWidget());
        (void)main.init(QStringLiteral("LayerMain"), QString(), 0, 46, 800, 434);
        (void)incoming.init(QStringLiteral("LayerIncoming"), QString(), 0, 46, 800, 434);
        (void)course.addLayer(&main);
        (void)course.addLayer(&incoming);
        (void)gui->addCourse(&course);
        (void)gui->addViewHolder(new UIWidgets::DefaultViewHolder<ZORVAN::View_FxSelectType>(
            gui.get(), "LayerIncoming", "View_FxSelectType", true));
        (void)gui->addViewHolder(new UIWidgets::DefaultViewHolder<KeyboardDelayTime>(
            gui.get(), "LayerIncoming", "View_KeyboardDelayTime", true));
        (void)gui->addViewHolder(new UIWidgets::DefaultViewHolder<CountingIncoming>(
            gui.get(), "LayerIncoming", "View_TestIncoming", true));
        host = std::make_unique<FxTest::HostView>();
        host->setParent(window->rootWidget());
        host->setGeometry(0, 46, 800, 434);
        (void)host->setModels(gui->modelCollection(), gui->expressionCollection());
        access.setModelDataCollection(gui->modelCollection());
        window->show();
    }
    ~Console()
    {
        page.reset();
        (void)simple.detach();
        // The effect's handles go back before the models that made them.
        ownedAccess.reset();
        host.reset();
        window.reset();
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    HResult write(const char* address, const HVariant& value)
    {
        const HResult r = gui->writeParameter(address, value);
        (void)gui->onMemoryChangedEvent();
        return hlib_failed(r) ? r : 0;  // bit 8 only says that the value changed
    }
    HVariant read(const char* address) { return gui->readParameter(address); }
    std::string readText(const char* address)
    {
        const HVariant v = read(address);
        const char* s = v.toString();
        return s != nullptr ? std::string(s) : std::string();
    }

    // Makes rack effect 0 ("FX:0") an effect of the type with its defaults
    // and builds its page for the channel. 0 or the failing step's result.
    HResult buildPage(int type, const ZORVAN::ZorvanChInfo& channel = ZORVAN::ZorvanChInfo())
    {
        page.reset();
        (void)host->setSecondaryModel(nullptr, nullptr);
        (void)simple.detach();
        const QByteArray name = ZORVAN::EffectType::pluginName(static_cast<unsigned>(type)).toLatin1();
        HResult r = write("/FX/FX:0/Param:0/PluginName:0", HVariant(name.constData(), name.size() + 1));
        if (hlib_failed(r)) {
            return r;
        }
        r = access.open(FXAPI::FxModelAccess::EffectSlot::Rack, 0, FXAPI::FxModelAccess::OpenMode::WriteDefaults);
        if (hlib_failed(r)) {
            return r;
        }
        r = simple.attach(&access);
        if (hlib_failed(r)) {
            return r;
        }
        (void)host->setSecondaryModel(&simple, &FXAPI::getFxExpressionCollection());
        page = std::make_unique<ZORVAN::Widget_Fx>(host.get(), type, 100, 10, 528, 420, ZORVAN::EffectType::kRackFx1,
                                                    0u, channel);
        page->show();
        return 0;
    }

    // The chooser while it is open (null otherwise).
    ZORVAN::View_FxSelectType* chooser()
    {
        UIWidgets::ViewHolder* h = gui->viewHolder(QStringLiteral("View_FxSelectType"));
        return h != nullptr ? dynamic_cast<ZORVAN::View_FxSelectType*>(h->view()) : nullptr;
    }
    QString incomingView() const { return gui->layer(QStringLiteral("LayerIncoming"))->currentView(); }

    HResult result = 0;
    std::unique_ptr<ZORVAN::ZorvanGUISystem> gui;
    std::unique_ptr<UIWidgets::Window> window;
    UIWidgets::ViewCourse course;
    UIWidgets::ViewLayer main;
    UIWidgets::ViewLayer incoming;
    std::unique_ptr<FxTest::HostView> host;
    // Owned apart so that the destructor can end it before the models.
    std::unique_ptr<FXAPI::FxModelAccess> ownedAccess = std::make_unique<FXAPI::FxModelAccess>();
    FXAPI::FxModelAccess& access = *ownedAccess;
    ModelFramework::SimpleModelCore simple;
    std::unique_ptr<ZORVAN::Widget_Fx> page;

private:
    bool m_appReady;
};

}  // namespace PopupTest

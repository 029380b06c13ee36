#pragma once

#include "ZorvanFacadeCollection.h"
#include "ZorvanProgressReceiver.h"

#include "ModelCore.h"
#include "ModelCoreCollection.h"
#include "ThreadMessage.h"
#include "expr_ExpressionCollection.h"
#include "gui_GUISystem.h"
#include "mmsf_LoadPreCheck.h"
#include "wmsg_WarningManager.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace FaderBank {
class IChStripCollection;
}
namespace TMS {
class AbstractThread;
}

Q_DECLARE_METATYPE(MMSFUNC::LoadPreCheckResult)

namespace ZORVAN {

class ZorvanDebugConsoleWindow;
class ZorvanGUIBridgeThread;
class ZorvanKeyGUIServices;
class ZorvanUDKeyManager;
class ZorvanView;

// The user-defined key manager's life (ZorvanGUISystem_Keys.cpp).
ZorvanUDKeyManager* zgsCreateKeyManager(ModelFramework::IModelDataCollection* models);
void zgsDeleteKeyManager(ZorvanUDKeyManager* manager);
HResult zgsRebuildKeys(ZorvanUDKeyManager* manager);

// The root of the console GUI, the object named "GUISystem" among the
// application object's children: the framework's GUI system extended with
// the GUI's model of the memory fields (18 field facades of the GUI's
// subscriber 0x80000000 and one model core per field), the value
// expressions, the warning table and the timers by which worker-thread
// events reach the views.
//
// Threads: everything runs in the Qt main thread except markEventPending
// (the "GUIBridge" task) and the progress receiver's two calls (any thread;
// they are posted into the Qt thread). The editor's GUI system derives from
// this class and overrides the hooks.
class ZorvanGUISystem : public UIWidgets::GUISystem,
                        public ModelFramework::IModelDataObserver,
                        public WMSG::IWarningMessageCallback,
                        public IProgressReceiver {
    Q_OBJECT
public:
    static constexpr std::uint32_t kGuiSubscriberId = 0x80000000u;
    static constexpr std::uint32_t kFieldCount = 18;
    static constexpr std::uint32_t kEventCount = 8;
    static constexpr int kEventPeriodMs = 30;
    static constexpr int kWarningPeriodMs = 100;
    static constexpr int kDcaPeriodMs = 200;
    static constexpr int kViewStateDelayMs = 500;

    ZorvanGUISystem();
    ~ZorvanGUISystem() override;

    // --- Thread events (any thread) -------------------------------------
    // Marks event id 0-7 pending; 0x80000000 for other ids. The flag is
    // cleared by the next pass of the event timer before its handler runs.
    HResult markEventPending(std::uint32_t id);
    bool isEventPending(std::uint32_t id) const;

    // --- Start, model, shutdown ----------------------------------------
    virtual HResult attachModel(TMS::AbstractThread* systemThread, TMS::AbstractThread* owner);
    virtual ZorvanView* currentView() { return m_currentConsoleView; }
    virtual QWidget* focusWidget();
    virtual HResult requestLibraryDrag(const QString& path, const QString& title);
    virtual QString selectLogFileName(const QString& suggested);
    virtual HResult setLogFileFolder(const QString& folder);
    // IProgressReceiver: posted into the Qt thread when called elsewhere.
    std::int32_t onSaveLoadProgress(SaveLoadProgress progress) override;
    std::int32_t onLoadPreCheck(MMSFUNC::LoadPreCheckResult result) override;
    virtual HResult refreshMenu();
    virtual HResult onOtherEvent(std::uint32_t id);
    virtual HResult onMMSStateChanged(std::int32_t state);
    virtual HResult onMemoryChangedEvent();
    virtual HResult onRecalledEvent();
    virtual HResult onSceneListEvent();
    virtual HResult onLibraryEvent();
    virtual HResult onSaveLoadEvent();
    virtual HResult onProjectChangedEvent();
    virtual HResult onSpareEvent();
    virtual HResult onNetworkEvent();
    virtual HResult registerViews();
    virtual HResult onRunModeChanged(std::int32_t mode);
    virtual HResult buildGUIModel();
    virtual HResult releaseViews();
    virtual bool classifyInputEvent(QObject* watched, QEvent* event);
    virtual bool handleKeyCommand(QKeyEvent* event);
    virtual bool handleMouseEvent(QMouseEvent* event);
    virtual bool handleWheel(QWheelEvent* event);
    virtual HResult onSpareHook();
    virtual HResult onLibraryAvailable(bool available);
    virtual HResult onModelReady(bool ready);
    virtual HResult onChannelViewShown(bool shown);
    virtual HResult onFxViewShown(int index, bool shown);
    virtual FaderBank::IChStripCollection* createChStripCollection();

    // --- Delivery -------------------------------------------------------
    HResult onReceiveEvent(std::uint32_t id);
    HResult refreshViews();
    HResult applyDelayFrameRate();
    // View states (current console view, timers); bodies come with the view
    // navigation.
    HResult updateViewStates();
    HResult updateCurrentView();

    // --- Warnings -------------------------------------------------------
    HResult pollWarnings();
    HResult onWarning(const char* identifier, int level, int displayTime, const char* text) override;
    WMSG::WarningMessageTableStatic* warningTable() const { return m_warningTable; }

    // Parameters by address in the GUI model: empty when not bound.
    HVariant readParameter(const char* address);
    HResult writeParameter(const char* address, const HVariant& value);

    // IModelDataObserver
    HResult onChangeModelData(ModelFramework::IModelData* sender, unsigned reason) override;

    // --- Accessors ------------------------------------------------------
    FaderBank::IChStripCollection* getChStripCollection() const { return m_chStripCollection; }
    Q_INVOKABLE QObject* getDebugConsoleWindow() const;
    std::int32_t getLastModule(std::int32_t kind) const;
    HResult setLastModule(std::int32_t kind, std::int32_t moduleId);
    ModelFramework::ModelCoreCollection& models() { return m_models; }
    Expression::ExpressionCollection& expressions() { return m_expressions; }
    ModelFramework::ModelCore* core(std::uint32_t index) const
    {
        return index < kFieldCount ? m_cores[index] : nullptr;
    }
    std::int32_t runMode() const { return m_runMode; }
    std::int32_t productState() const { return m_productState; }
    std::int32_t mmsState() const { return m_mmsState; }
    bool captureEnabled() const { return m_captureEnabled; }
    ZorvanUDKeyManager* udKeyManager() const { return m_udKeyManager; }
    // The four timers; 0 while stopped.
    int eventTimerId() const { return m_eventTimer; }
    int dcaTimerId() const { return m_dcaTimer; }
    int warningTimerId() const { return m_warningTimer; }
    int viewStateTimerId() const { return m_viewStateTimer; }
    bool isShutDown() const { return m_shutDown; }

    // The bridge registers itself when it is built (and leaves at its end):
    // system information is read from it when no thread "GUIBridge" is
    // registered by name.
    void setBridgeThread(ZorvanGUIBridgeThread* bridge) { m_bridge = bridge; }

Q_SIGNALS:
    void notifyWarningMessage();
    void emptiedWarningMessage();
    // After each pass of the event timer that handled at least one event;
    // lets tests and tools wait for a delivery.
    void eventsDelivered(quint32 handledMask);

public Q_SLOTS:
    // Reached from the bridge (queued) and the application; overridable.
    virtual void onReceiveMessage(TMS::AbstractMessage message);
    virtual HResult onChangeSystemInfo();
    virtual void onCloseLastWindow();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    HResult pendingEventPass();
    HResult notifyAllViews(const QVariantMap& args);
    HResult handleSaveLoadProgress(const SaveLoadProgress& progress);
    HResult handleLoadPreCheck(const MMSFUNC::LoadPreCheckResult& result);
    TMS::AbstractThread* bridgeThread() const;
    void releaseObservedParameter(ModelFramework::IModelData*& data);
    ModelFramework::IModelData* observeParameter(const char* address);
    void killTimer(int& id);
    void detachWarnings();

    std::int32_t m_productState = 0;
    std::int32_t m_runMode = 0;
    std::int32_t m_mmsState = 0;
    std::array<std::int32_t, 15> m_lastModule{};
    QString m_currentMainView;
    TMS::AbstractThread* m_systemThread = nullptr;
    std::array<std::atomic<bool>, kEventCount> m_pendingEvents{};
    int m_eventTimer = 0;
    ZorvanFacadeCollection m_facades;
    ModelFramework::ModelCoreCollection m_models;
    std::array<ModelFramework::ModelCore*, kFieldCount> m_cores{};
    Expression::ExpressionCollection m_expressions;
    ModelFramework::IModelData* m_selectedChannel = nullptr;
    ModelFramework::IModelData* m_delayFrameRate = nullptr;
    ZorvanUDKeyManager* m_udKeyManager = nullptr;
    int m_viewStateTimer = 0;
    int m_dcaTimer = 0;
    FaderBank::IChStripCollection* m_chStripCollection = nullptr;
    WMSG::WarningMessageTableStatic* m_warningTable = nullptr;
    int m_warningTimer = 0;
    ZorvanView* m_currentConsoleView = nullptr;
    QString m_bookmark;
    QPointer<ZorvanDebugConsoleWindow> m_debugConsoleWindow;
    QWidget* m_mmsExplorer = nullptr;
    bool m_captureEnabled = false;
    QString m_lastHomeView;
    ZorvanGUIBridgeThread* m_bridge = nullptr;
    std::unique_ptr<ZorvanKeyGUIServices> m_keyServices;
    bool m_shutDown = false;
    bool m_expressionsRegistered = false;
};

}  // namespace ZORVAN

#pragma once

#include "ZorvanFacadeCollection.h"
#include "ZorvanProgressReceiver.h"
#include "ZorvanView.h"

#include "ModelCore.h"
#include "ModelCoreCollection.h"
#include "ThreadMessage.h"
#include "expr_ExpressionCollection.h"
#include "gui_GUISystem.h"
#include "mmsf_LoadPreCheck.h"
#include "wmsg_WarningManager.h"

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <variant>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace UIWidgets {
class HUIButtonEvent;
class HUIEncoderEvent;
class HUIEvent;
}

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

// The root of the console GUI, the object named "GUISystem" among the
// application object's children: the framework's GUI system extended with
// the GUI's model of the memory fields (18 field facades of the GUI's
// subscriber 0x80000000 and one model core per field), the value
// expressions, the warning table and the timers by which worker-thread
// events reach the views.
//
// Threads: everything runs in the Qt main thread except markEventPending
// (the "GUIBridge" task), onWarning (the raising thread) and the progress
// receiver's two calls (any thread; they are made again in the Qt thread).
// What another thread hands over travels through this object's own locked
// queue, never inside a queued Qt call: the calls posted into the Qt thread
// are by name and carry nothing. The editor's GUI system derives from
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
    static constexpr int kViewStateDelayMs = 500;

    ZorvanGUISystem();
    ~ZorvanGUISystem() override;

    // --- Thread events (any thread) -------------------------------------
    // Marks event id 0-7 pending; 0x80000000 for other ids. The flag is
    // cleared by the next pass of the event timer before its handler runs.
    // The event timer runs only while events are pending: the first mark
    // after an idle time starts it (posted into the Qt thread when marked
    // elsewhere), so that mark is handled one period later; a pass after
    // which nothing is pending stops it.
    HResult markEventPending(std::uint32_t id);
    bool isEventPending(std::uint32_t id) const;

    // --- Start, model, shutdown ----------------------------------------
    virtual HResult attachModel(TMS::AbstractThread* systemThread, TMS::AbstractThread* owner);
    virtual ZorvanView* currentView() { return m_currentConsoleView.data(); }
    virtual QWidget* focusWidget();
    virtual HResult requestLibraryDrag(const QString& path, const QString& title);
    virtual QString selectLogFileName(const QString& suggested);
    virtual HResult setLogFileFolder(const QString& folder);
    // IProgressReceiver. Called in another thread, the report is queued
    // (oldest first) and the same call is made again in the Qt thread with
    // it, where overrides then do their work; answers 0 there.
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
    // Deletes the views, then releases the GUI model (the order in which no
    // handle outlives its model core), and refreshes.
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
    // View states: the hooks follow the topmost views (library, channel
    // view, FX pages); the current console view owns the keyboard focus.
    HResult updateViewStates();
    HResult updateCurrentView();

    // --- View navigation (ZorvanGUISystem_Navigation.cpp) ---------------
    // The layer search orders, top first.
    static const QStringList& fullLayers();
    static const QStringList& fullLayersWithContextMenu();
    static const QStringList& mainLayers();
    HResult onViewOpened(const QString& layerName, const QString& viewName) override;
    HResult onViewClosed(const QString& layerName, const QString& viewName) override;
    // The first layer of the list that shows a view ends the search: the
    // name when that view exists and is a console view (any view for the
    // second form), else empty. True when the name is not empty.
    bool findTopmostView(const QStringList& layers, QString& out);
    bool findTopmostAnyView(const QStringList& layers, QString& out);
    bool getTopmostViewName(QString& out);
    QString lastHomeViewName() const { return m_lastHomeView; }
    const QString& currentMainViewName() const { return m_currentMainView; }
    // The console view of a holder; null when missing or not a console view.
    ZorvanView* consoleView(const QString& viewName);
    HResult updateMainViewVisibility();
    HResult hidePopupMenus(const QString& layerName);
    HResult notifyPageChanged(const QString& openClose, const QString& layerName, const QString& viewName);
    HResult notifyMenuCommand(const QString& commandType);
    HResult closeTopmostPopup();
    HResult closeIfAllowed(const QString& viewName);
    HResult closeIfHolderAllows(const QString& viewName);
    HResult saveBookmark(QString& out, const QString& viewName, const QVariantMap& args);
    HResult parseBookmark(const QString& text, QString& viewName, QVariantMap& args);
    // 1 while the FX page of FX return 1 or 2 is on top, 2 for FX return 3
    // or 4, else 0.
    int getFxViewState();
    bool isChannelViewOnTop();
    bool prepareLibraryArgs(QVariantMap& args);
    HResult fillFxReturnChannel(QVariantMap& args);
    const QString& bookmark() const { return m_bookmark; }
    void setBookmark(const QString& text) { m_bookmark = text; }
    // How many times the view states were updated (for tools and tests).
    int viewStateUpdateCount() const { return m_viewStateUpdates; }

    // --- Panel, keyboard and mouse input (ZorvanGUISystem_Input.cpp) -----
    static constexpr std::uint32_t kHomeKeyId = 0x40000u;
    static constexpr std::uint32_t kLibraryKeyId = 0x50000u;
    static constexpr std::uint32_t kEncoderId = 0x20080000u;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;
    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override;
    bool panelButtonHoldEvent(UIWidgets::HUIButtonEvent* event) override;
    bool panelButtonRepeatEvent(UIWidgets::HUIButtonEvent* event) override;
    bool panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event) override;
    HResult sendEncoderTurn(std::int32_t delta, std::int32_t speed, bool stepMode);
    HResult selectAdjacentChannel(bool next);
    HResult captureScreen();
    // The HOME key's target view for the main view, whether a pop-up was
    // closed, the home-key mode and the overview mode; empty for none.
    static QString homeTarget(const QString& mainView, bool closed, std::int32_t mode, std::int32_t overviewMode,
                              const QString& lastHome);
    // The last screen capture's file; empty before the first.
    const QString& lastCaptureFile() const { return m_lastCaptureFile; }
    // The storage folder of captures; empty takes the product's.
    void setCaptureFolder(const QString& folder) { m_captureFolder = folder; }

    // --- Warnings -------------------------------------------------------
    HResult pollWarnings();
    // The warning poll runs while warnings stand (they expire, an alert is
    // acknowledged); a warning raised in any thread starts it again.
    Q_INVOKABLE void followWarnings();
    HResult onWarning(const char* identifier, int level, int displayTime, const char* text) override;
    WMSG::WarningMessageTableStatic* warningTable() const { return m_warningTable; }

    // --- Screens built ahead (ZorvanGUISystem_Ahead.cpp) ----------------
    // The persistent screens built, hidden, once the memory is ready, in the
    // order given. When the memory becomes ready before the console screen
    // shows (the product is not running yet: the editor's start), they are
    // all built at once, and the console fonts resolved, before it shows: no
    // press can come meanwhile, and a press at once after it shows opens a
    // screen built already. Otherwise (the memory made ready again while the
    // console screen shows) one screen a step, a step every kAheadStepMs
    // while no user input came for kAheadQuietMs (a user's action is never
    // kept waiting for more than one screen's build), and the console fonts
    // then resolved a few a step.
    // The first opening of such a screen only fills in its current values,
    // lays it out and paints it. Empty (the default): nothing is built
    // ahead. A list set while the memory is ready starts at once; the
    // memory's release stops the building (and deletes what was built with
    // the other views).
    static constexpr int kAheadStepMs = 15;
    static constexpr int kAheadQuietMs = 300;
    void setViewsToBuildAhead(const QStringList& views);
    const QStringList& viewsToBuildAhead() const { return m_aheadViews; }
    // The resource folders whose pictures are decoded ahead, on a thread of
    // their own, when the building starts (the pictures those screens show
    // first): the screens are built ahead once these are decoded too.
    void setPicturesToDecodeAhead(const QStringList& folders) { m_aheadPictures = folders; }
    // True from the memory's readiness until every listed screen is built.
    bool isBuildingAhead() const { return m_aheadTimer != 0; }
    // How long the build of view took ahead, in ms; -1 when it was not.
    double builtAheadMs(const QString& view) const { return m_aheadMs.value(view, -1.0); }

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
    // The timers; 0 while stopped (the event timer while nothing is
    // pending, the warning poll while no warning stands).
    int eventTimerId() const { return m_eventTimer; }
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
    // When the GUI model is about to go (shutdown, the memory closed, the
    // GUI system's end), after the views went and before any model core
    // does: whoever holds a handle of the model outside the views releases
    // it here.
    void releasingModels();
    // Once every screen listed to be built ahead is built (or cannot be).
    void viewsBuiltAhead();

public Q_SLOTS:
    // Reached from the bridge (queued) and the application; overridable.
    virtual void onReceiveMessage(TMS::AbstractMessage message);
    virtual HResult onChangeSystemInfo();
    virtual void onCloseLastWindow();
    // Asks the device-control thread to flush the storage (after a file was
    // written there): posted, never waited for; a full queue is tried again
    // from the event loop, attemptsLeft times. 0x80000000 without that
    // thread or after shutdown.
    HResult postFlushStorage(int attemptsLeft = 100);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool dispatchPanelButton(UIWidgets::HUIButtonEvent* event);
    bool routeByControl(UIWidgets::HUIButtonEvent* event);
    bool onFxKey(UIWidgets::HUIButtonEvent* event);
    bool onHomeKey(UIWidgets::HUIButtonEvent* event);
    bool onLibraryKey(UIWidgets::HUIButtonEvent* event);
    bool onContextMenuKey(UIWidgets::HUIButtonEvent* event);
    bool forwardToTopmostView(QEvent* event);
    bool onUserDefinedKey(UIWidgets::HUIButtonEvent* event);
    bool onUserDefinedKnob(UIWidgets::HUIEvent* event);
    bool forwardToMaintenanceView(QEvent* event);
    bool forwardToDiagView(QEvent* event);
    bool sendKeyButton(std::uint32_t panelId, bool press);
    HResult pendingEventPass();
    void startBuildingAhead();
    void stopBuildingAhead();
    // Stops the building and the decoding ahead (waits for its thread) and
    // forgets the pictures decoded that no screen took: the memory is
    // released, or the GUI shuts down.
    void endBuildingAhead();
    void buildAheadStep();
    // Qt thread: the decoding thread has nothing left; the building ends
    // at once rather than at its next step. Posted by name.
    Q_INVOKABLE void onPicturesDecodedAhead();
    // Builds the next screen of the list that is not built; false when none
    // is left.
    bool buildNextViewAhead();
    void noteUserInput();
    // Qt thread: starts the event timer unless it runs or the GUI is shut
    // down.
    Q_INVOKABLE void startEventTimer();
    // Qt thread: makes the call of the oldest queued progress report.
    Q_INVOKABLE void deliverProgressReport();
    HResult notifyAllViews(const QVariantMap& args);
    HResult handleSaveLoadProgress(const SaveLoadProgress& progress);
    HResult handleLoadPreCheck(const MMSFUNC::LoadPreCheckResult& result);
    TMS::AbstractThread* bridgeThread() const;
    void releaseObservedParameter(ModelFramework::IModelData*& data);
    void releaseModelBindings();
    // Deletes the instance of every view whose holder is a child of this
    // object (persistent views included).
    void deleteViewInstances();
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
    // True from the first mark after an idle time until a pass finds nothing
    // pending: while it is set, a mark needs no start of the timer.
    std::atomic<bool> m_eventTimerArmed{false};
    // Progress reports of other threads waiting for the Qt thread, oldest
    // first (one posted delivery each), under their own leaf lock.
    std::mutex m_progressLock;
    std::deque<std::variant<SaveLoadProgress, MMSFUNC::LoadPreCheckResult>> m_progressReports;
    ZorvanFacadeCollection m_facades;
    ModelFramework::ModelCoreCollection m_models;
    std::array<ModelFramework::ModelCore*, kFieldCount> m_cores{};
    Expression::ExpressionCollection m_expressions;
    ModelFramework::IModelData* m_selectedChannel = nullptr;
    ModelFramework::IModelData* m_delayFrameRate = nullptr;
    ZorvanUDKeyManager* m_udKeyManager = nullptr;
    int m_viewStateTimer = 0;
    FaderBank::IChStripCollection* m_chStripCollection = nullptr;
    WMSG::WarningMessageTableStatic* m_warningTable = nullptr;
    int m_warningTimer = 0;
    // The alert the warning view shows; empty while it is closed.
    QString m_alertOnScreen;
    QPointer<ZorvanView> m_currentConsoleView;
    QString m_bookmark;
    QPointer<ZorvanDebugConsoleWindow> m_debugConsoleWindow;
    QWidget* m_mmsExplorer = nullptr;
    bool m_captureEnabled = false;
    QString m_lastHomeView;
    ZorvanGUIBridgeThread* m_bridge = nullptr;
    std::unique_ptr<ZorvanKeyGUIServices> m_keyServices;
    bool m_shutDown = false;
    bool m_expressionsRegistered = false;
    int m_viewStateUpdates = 0;
    bool m_ownsCopyBuffer = false;
    QString m_lastCaptureFile;
    QString m_captureFolder;
    // Building screens ahead: the list, the next entry, the step timer, the
    // last user input (a monotonic ms count) and the build times.
    QStringList m_aheadViews;
    QStringList m_aheadPictures;
    int m_aheadNext = 0;
    int m_aheadTimer = 0;
    bool m_aheadDecoding = false;  // this GUI system started the decoding ahead
    qint64 m_lastInputMs = -1;
    QHash<QString, double> m_aheadMs;
};

}  // namespace ZORVAN

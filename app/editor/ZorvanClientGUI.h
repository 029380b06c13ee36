#pragma once

#include "ZorvanEditorSeams.h"

#include "ZorvanFacadeCollection.h"
#include "ZorvanGUISystem.h"
#include "gui_ViewCourse.h"

#include <QSize>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <memory>

namespace UIWidgets {
class View;
}

namespace ZORVAN {

class ZorvanCanvasProxy;
class ZorvanClientWindow;

// Where the editor hands the memory's parameter changes for the input list:
// started once the memory is ready, stopped when it goes away and at
// shutdown, and told of every changed parameter of the editor's facades
// (field index 0-17, root, node ids, element indices, depth 1-5) before the
// views take their own changes. Qt main thread only.
class IInputListChangeSink {
public:
    virtual ~IInputListChangeSink() = default;
    virtual HResult start() = 0;
    virtual void stop() = 0;
    virtual HResult notifyChange(std::uint32_t fieldIndex, const char* root, const std::uint32_t* nodeIds,
                                 const std::uint32_t* indices, std::uint32_t depth) = 0;
};

// The editor's GUI system: the console GUI system extended for the PC. It
// owns the main window, lays out the console's "MainCourse" (800 x 480, in
// the window's console area) and the editor's "EditorCourse" (1280 x 700)
// with their layers, registers the views of the registry, keeps the editor
// views in place when the window is resized, reacts to the editor's system
// information ("EditorState") and messages ("Disconnected",
// "ReceivedFilesRefused": files the console sent that the banks refused,
// shown in a message box), chooses the
// network adapter for the console link and turns Ctrl+1..4 into fader-bank
// changes. Qt main thread only.
class ZorvanClientGUI : public ZorvanGUISystem {
    Q_OBJECT
public:
    static constexpr int kPollPeriodMs = 1000;

    ZorvanClientGUI();
    ~ZorvanClientGUI() override;

    ZorvanClientWindow* mainWindow() const { return m_window; }
    HResult setDeviceName(const QString& name);
    QString deviceName() const { return m_deviceName; }

    // ZorvanGUISystem
    HResult attachModel(TMS::AbstractThread* systemThread, TMS::AbstractThread* owner) override;
    QWidget* focusWidget() override;
    HResult requestLibraryDrag(const QString& path, const QString& title) override;
    QString selectLogFileName(const QString& suggested) override;
    HResult setLogFileFolder(const QString& folder) override;
    std::int32_t onSaveLoadProgress(SaveLoadProgress progress) override;
    HResult refreshMenu() override;
    // State 1 builds the GUI model (the base) and then the editor's facades
    // and input-list sink; when the base cannot build the model the editor
    // says so (log line, "WMID_OPERATION_FAILED" and a message box) and
    // answers 0x80000000 without building the rest.
    HResult onMMSStateChanged(std::int32_t state) override;
    HResult onMemoryChangedEvent() override;
    HResult onRecalledEvent() override;
    HResult onSceneListEvent() override;
    HResult onLibraryEvent() override;
    HResult onProjectChangedEvent() override;
    // The library button of the editor lights while the library screen can
    // be opened for the current view.
    HResult onLibraryAvailable(bool available) override;
    HResult registerViews() override;
    FaderBank::IChStripCollection* createChStripCollection() override;
    HResult onRunModeChanged(std::int32_t viewSet) override;
    bool handleKeyCommand(QKeyEvent* event) override;
    bool handleWheel(QWheelEvent* event) override;
    // The widget of the console canvas that a wheel step at this event's
    // pointer goes to: the knob, slider or value box under it (a strip's
    // level box steps its fader), focused on the way; null over a place that
    // takes no steps. `watched` is the object the event was delivered to.
    QWidget* wheelTarget(QObject* watched, const QWheelEvent* event);
    // The topmost child of parent at point (parent's coordinates) that lets
    // the mouse through yet takes the focus on a press, found at any depth;
    // parent when none.
    static QWidget* hitTestedChildAt(QWidget* parent, const QPoint& point);
    // True when the event's pointer is over the console canvas of the main
    // window (delivered to the canvas's view, its window or a widget of the
    // canvas).
    bool overCanvas(QObject* watched, const QWheelEvent* event) const;
    // The current views of the course's layers that wait outside the canvas
    // are put back into its container first (see ZorvanCanvasProxy).
    HResult raiseCourseViews(UIWidgets::ViewCourse* course) override;

    HResult openRunModeViews(std::int32_t viewSet);
    UIWidgets::View* currentViewOfLayer(const QString& layerName);
    HResult getWindowSize(int* width, int* height) const;
    HResult setInputEnabled(bool enabled, bool keepMenus);
    bool inputEnabled() const { return m_inputEnabled; }
    std::int32_t editorState() const { return m_editorState; }

    // The network adapter of the console link.
    HResult changeNetworkInterface(const QString& name);
    QString networkInterfaceName() const { return m_interfaceName; }
    QString interfaceDisplayName(const QString& name) const;
    HResult pollNetworkInterfaces();
    int pollTimerId() const { return m_pollTimer; }
    // The editor's facade collection ("GUIEDITOR").
    ZorvanFacadeCollection& editorFacades() { return m_editorFacades; }

    // The input list's change sink (not owned; null: none). Set before the
    // memory becomes ready; a GUI system takes the sink set at that time.
    static void setInputListSink(IInputListChangeSink* sink);
    static IInputListChangeSink* inputListSink();
    // Every changed parameter of the editor's facades to the sink; the count
    // handed over.
    std::uint32_t deliverInputListChanges();

Q_SIGNALS:
    void startLibraryDrag(const QString& path, const QString& title);
    void notifySaveLoadFinished(uint32_t type, QString fileName, uint32_t result);
    void changedNetworkInterfaces();
    void projectChanged();
    void sceneRecalled();

public Q_SLOTS:
    void resizedEditorWindow(QSize oldSize, QSize newSize);
    void onReceiveMessage(TMS::AbstractMessage message) override;
    HResult onChangeSystemInfo() override;
    void onCloseLastWindow() override;
    void onLibraryDrag(const QString& path, const QString& title);
    void onChangedNetworkInterfaces();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    HResult onViewOpened(const QString& layerName, const QString& viewName) override;
    HResult onViewClosed(const QString& layerName, const QString& viewName) override;

private:
    HResult notifyCurrentView();
    ZorvanCanvasProxy* canvasProxy() const;
    // Every persistent view that is built and hidden and is not the current
    // view of its layer (built ahead, or closed) waits outside the canvas's
    // widget tree, so that a repaint of the canvas reaches only what shows.
    void parkHiddenViews();
    // A parkHiddenViews is queued (a view hid).
    bool m_parkQueued = false;
    HResult markSlotPortsVirtual();
    HResult reportFailedModelBuild(HResult result);
    void stopPollTimer();
    void startInputListSink();
    void stopInputListSink();

    ZorvanClientWindow* m_window = nullptr;
    UIWidgets::ViewCourse m_mainCourse;
    std::array<UIWidgets::ViewLayer, 11> m_mainLayers;
    UIWidgets::ViewCourse m_editorCourse;
    std::array<UIWidgets::ViewLayer, 9> m_editorLayers;
    ZorvanFacadeCollection m_editorFacades;
    QString m_deviceName = QStringLiteral("---");
    std::int32_t m_editorState = 0;
    bool m_inputEnabled = true;
    std::int32_t m_lastMMSState = 0;
    int m_pollTimer = 0;
    QVector<EditorNetworkInterface> m_interfaces;
    QString m_interfaceName;
    bool m_facadesBuilt = false;
    IInputListChangeSink* m_inputListSink = nullptr;
    bool m_closed = false;
};

}  // namespace ZORVAN

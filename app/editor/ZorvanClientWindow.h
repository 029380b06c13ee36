#pragma once

#include "IModelData.h"
#include "hlib_result.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>

class QAction;
class QActionGroup;
class QGraphicsProxyWidget;
class QGraphicsScene;
class QMenu;

namespace ZORVAN {

class ZorvanClientGUI;
class ZorvanEditorWindow;
class ZorvanGraphicsView;

// The editor's one top-level window: menus over a graphics view that shows
// the 1280 x 700 editor canvas scaled by 100, 150 or 200 %. It keeps its
// size rules against the screen, its title ("<project> - <model> - QZ
// Editor"), asks before closing whether to save, loads and saves project
// files through "DeviceControl" and opens a file handed over by a later
// start. Qt main thread only.
class ZorvanClientWindow : public QMainWindow, public ModelFramework::IModelDataObserver {
    Q_OBJECT
public:
    // The windows of the library/scene manager and of the input list come
    // with their own parts of the editor; until a hook is set, its menu
    // item is disabled. Each makes the window (parent given or none).
    struct WindowHooks {
        QWidget* (*makeManager)(QWidget* parent) = nullptr;
        QWidget* (*makeInputList)() = nullptr;
    };
    static WindowHooks& hooks();
    static constexpr int kBoundCount = 9;

    enum FollowUp : std::int32_t {
        kFollowNone = 0,
        kFollowClose = 1,
        kFollowOpenDialog = 2,
        kFollowLoadPending = 3,
        kFollowInitCurrent = 4,
        kFollowInitAll = 5,
    };

    explicit ZorvanClientWindow(ZorvanClientGUI* gui);
    ~ZorvanClientWindow() override;

    QWidget* editorArea() const;
    QWidget* consoleArea() const;
    ZorvanEditorWindow* canvas() const { return m_canvas; }
    ZorvanGraphicsView* view() const { return m_view; }
    QPoint contentSize() const;
    HResult applyInitialGeometry();
    HResult updateTitle();
    HResult setSynchronized(bool synchronized);
    bool isSynchronized() const { return m_synchronized; }
    // File, Setup and Help with their items. Disabling them (a question, a
    // modal dialog, an editor pop-up, a load under way) is undone when the
    // window is activated again, when a load or save ends, and as soon as
    // the event loop finds no modal dialog and no editor pop-up left.
    HResult setMenusEnabled(bool enabled);
    HResult bindParameters();
    // Lets go of the menus' parameters (their handles of the GUI model);
    // called when the GUI system releases its models, so none outlives
    // them. A later bindParameters binds them again.
    void releaseParameters();

    // Scale index 0, 1, 2 (100, 150, 200 %); 0x80000000 without a view, for
    // another index or the current factor.
    HResult setScale(int index);
    float scaleFactor() const { return m_scale; }
    // Resizes the window to the scale; with adjustMaximize the maximise
    // button follows whether the window fits its screen.
    HResult resizeWindow(bool adjustMaximize);
    // The window fits the available geometry given (or of its screen).
    bool fitsScreen(const QRect& available) const;
    bool fitsScreen() const;
    // The zoom choices: an index fits when the window at that scale (with
    // the menu bar) fits the available geometry; the largest index up to
    // wanted that fits (0 when none does).
    bool scaleFits(int index) const;
    int largestFittingScale(int wanted) const;
    // Why the zoom index is not offered, for its menu entry's tool tip and
    // status tip: the room it needs against the room the screen gives; empty
    // when it fits.
    QString scaleRefusal(int index) const;
    // Test seam: the available geometry used instead of the screen's.
    void setScreenGeometryOverride(const QRect& geometry) { m_screenOverride = geometry; }

    // Project files. A load refuses (with a message, before anything is
    // opened) a path holding a NUL or not ending in ".qzf", and a missing
    // file ("File not found"); a save writes the name with ".qzf" added when
    // it has none. The project becomes current only when its operation ends
    // with result 0 (onSaveLoadFinished).
    static bool isProjectPath(const QString& path);
    static QString projectSavePath(const QString& path);
    HResult loadProjectFile(const QString& path);
    HResult saveProjectFile(const QString& path, const QString& oldFileName);
    bool openProjectDialog();
    bool saveProjectDialog();
    HResult runFollowUpAction(std::int32_t action);
    std::int32_t followUpAction() const { return m_followUp; }
    QFileInfo currentProject() const { return m_currentProject; }
    QFileInfo pendingProject() const { return m_pendingProject; }

    QAction* action(const QString& objectName) const;
    // Showing keeps the window within its screen's available area.
    void setVisible(bool visible) override;

    // What the user is told when the memory of this session came from the
    // last session of another model (lastModel, the settings' model code of
    // the last session; model, the one running; fromOtherLayout, a backup of
    // another memory layout was read by parameter name, that is fitted): the
    // models share the editor's memory. It says what was fitted and what was
    // taken as it stood, and that a scene stored on another model is fitted
    // when it is recalled. Empty when the models are the same or either is
    // unknown.
    static QString memoryOriginNotice(std::int32_t lastModel, std::int32_t model, bool fromOtherLayout);
    // Once per window, when the memory is ready and was read from the last
    // session's backup: tells the user memoryOriginNotice in an information
    // box of its own (the notice seam), posted to the event loop.
    void tellMemoryOrigin();
    // Posts text (when not empty) to the event loop, to be shown in the
    // information box (the notice seam) with keepModelNamesWhole.
    void showMemoryOrigin(const QString& text);
    // text with the hyphens inside the models' names ("QZ-RACK") made
    // non-breaking, so that a wrapped line never splits a name.
    static QString keepModelNamesWhole(const QString& text);

    // Bound parameter i: write (0x80000000 for an empty entry or another
    // index) and read (0 for an empty entry).
    HResult writeBound(int index, const HVariant& value);
    std::int32_t readBound(int index) const;
    bool isBound(int index) const;
    HResult onChangeModelData(ModelFramework::IModelData* sender, unsigned reason) override;

Q_SIGNALS:
    void resized(QSize oldSize, QSize newSize);
    void eventData(QString filename);
    void libraryListChanged();
    void sceneListChanged();

public Q_SLOTS:
    void onSaveLoadFinished(uint32_t type, QString fileName, uint32_t result);
    void onMenuFileLoad();
    void onMenuFileSave();
    void onMenuFileSaveAs();
    void onMenuInitAllMemory();
    void onMenuInitCurrentMemory();
    void onMenuExit();
    void onMenuFileShow();
    void onMenuChSelLink(bool checked);
    void onMenuShowSetup();
    void onMenuNetworkIF(QAction* action);
    void onMenuNetworkIFShow();
    void onMenuShowConfirmation();
    void onMenuConfirmInSelOutPatch(bool checked);
    void onMenuConfirmRecall(bool checked);
    void onMenuConfirmStore(bool checked);
    void onMenuShowHomeKeyMode();
    void onMenuAbout();
    void onMenuHelp();
    void onMenuLegal();
    void onMenuGetNewPresets();
    void onMenuSceneLibManager();
    void onLibSceneManagerClosed();
    void onMenuDelayScale(QAction* action);
    void onMenuShowDalayScale();
    void onMenuFrameRate(QAction* action);
    void onMenuShowFrameRate();
    void onMenuInputList();
    void onMenuHomeKeyMode(QAction* action);
    void onMenuWindowSize(QAction* action);
    void onMenuWindowSizeMax(bool checked);
    void onMenuWindowShow();
    void restoreMenusAfterFileOperation(uint32_t type, QString fileName, uint32_t result);
    void restoreMenusWhenIdle();
    void onFileOpenEvent(QString path);
    void onScreenChanged(int screen);
    void resizeWindowDelay();
    void showWindowMaximizedDelay();
    HResult emitLibraryListChanged();
    HResult emitSceneListChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    HResult buildView();
    void buildMenus();
    // The save-first question: true when the request is to go on now
    // ("Don't Save"); "Save" remembers the follow-up once a save was sent.
    bool askSaveFirst(const QString& phrase, std::int32_t followUp);
    QRect availableGeometry() const;
    int menuHeight() const;
    void setMaximizeHint(bool on);
    // Opens url in the desktop's browser; when none takes it, a message
    // says so and gives the address.
    void openWebPage(const QString& url);

    ZorvanClientGUI* m_gui;
    ZorvanEditorWindow* m_canvas = nullptr;
    ZorvanGraphicsView* m_view = nullptr;
    QGraphicsScene* m_scene = nullptr;
    QGraphicsProxyWidget* m_proxy = nullptr;
    float m_scale = 1.0f;
    float m_previousScale = 1.0f;
    bool m_synchronized = false;
    QFileInfo m_currentProject;
    QFileInfo m_pendingProject;
    // The operation sent for m_pendingProject.
    enum PendingType : std::int32_t { kPendingNone = 0, kPendingLoad = 1, kPendingSave = 2 };
    std::int32_t m_pendingType = kPendingNone;
    // The model that the project of the pending load was made for, when it
    // is another model than the one running (empty otherwise).
    QString m_pendingMadeFor;
    bool m_closeConfirmed = false;
    bool m_saveSent = false;
    std::int32_t m_followUp = kFollowNone;
    QString m_pendingOpenPath;
    QSize m_contentSize{-1, -1};
    QRect m_savedNormalGeometry;
    QRect m_screenGeometry;
    int m_screenNumber = -1;
    QRect m_screenOverride;
    QMenu* m_menuFile = nullptr;
    QMenu* m_menuSetup = nullptr;
    QMenu* m_menuWindow = nullptr;
    QMenu* m_menuHelp = nullptr;
    QActionGroup* m_zoomGroup = nullptr;
    QActionGroup* m_delayGroup = nullptr;
    QActionGroup* m_frameGroup = nullptr;
    QActionGroup* m_homeGroup = nullptr;
    QActionGroup* m_networkGroup = nullptr;
    QMenu* m_menuNetwork = nullptr;
    QAction* m_actionChSelLink = nullptr;
    QAction* m_actionStore = nullptr;
    QAction* m_actionRecall = nullptr;
    QAction* m_actionPatch = nullptr;
    QAction* m_actionManager = nullptr;
    QAction* m_actionInputList = nullptr;
    QWidget* m_managerWindow = nullptr;
    QWidget* m_inputListWindow = nullptr;
    std::array<ModelFramework::IModelData*, kBoundCount> m_bound{};
    bool m_boundOnce = false;
    QAction* m_actionMaximize = nullptr;
    QAction* m_actionInitAll = nullptr;
    QAction* m_actionInitCurrent = nullptr;
    bool m_memoryOriginTold = false;
};

}  // namespace ZORVAN

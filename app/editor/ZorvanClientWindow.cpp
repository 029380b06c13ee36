/*
 * Runs the editor's main window, from menus and zoom to project files and closing. The canvas is
 * embedded in a graphics scene and shown through a view whose scale is the zoom, so sizes exist in
 * two units: window pixels, and canvas units, which are pixels less the menu bar divided by
 * m_scale. Zoom and screen changes go through resizeWindow, which sets limits at once and resizes
 * a moment later. Setup menus read bound model parameters when they open and write them when used.
 * Loading and saving are only requested here; onSaveLoadFinished learns the result and then runs a
 * waiting follow-up, such as closing.
 */
#include "ZorvanClientWindow.h"

#include "Dialogs/ZorvanEditorModalDlg.h"
#include "DragDrop/ZorvanEditorDragDrop.h"

#include "ZorvanApplication.h"
#include "ZorvanCanvasProxy.h"
#include "ZorvanClientGUI.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSetting.h"
#include "ZorvanEditorWindow.h"
#include "ZorvanEditorWindowPlacement.h"

#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "ZorvanDeviceControlSenders.h"
#include "ZorvanDeviceControlThread.h"
#include "ZorvanFileListFacade.h"
#include "ZorvanProductInfo.h"
#include "gui_View.h"
#include "hlib_debug.h"
#include "mmsf_LoadItemSelectorForQZ.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "wmsg_WarningManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QSignalBlocker>
#include <QKeySequence>
#include <QDragEnterEvent>
#include <QDropEvent>

#include <algorithm>
#include <cstring>

namespace ZORVAN {

namespace {

// Zoom factors by index; the same index is the data of the zoom entries and the value kept in
// settings.scaleIndex. The range checks below count on exactly three entries. The factors are
// exact in binary floating point and setScale copies them into m_scale, so the == comparisons in
// setScale and onMenuWindowShow work.
const float kZcwScales[3] = {1.0f, 1.5f, 2.0f};

}  // namespace

// Builds the canvas and view before the menus and makes the outside connections last. The result
// of buildView is not passed on, so later methods test m_canvas, m_view and m_scene for null
// themselves. A null gui is accepted: the connections to it are left out, and methods that need it
// return early.
ZorvanClientWindow::ZorvanClientWindow(ZorvanClientGUI* gui) : QMainWindow(nullptr), m_gui(gui)
{
    setAcceptDrops(true);
    resize(1280, 700);
    (void)buildView();
    // A normal frame: the title bar and the maximise button are part of
    // how the window is used (and how it is found and raised).
    Qt::WindowFlags flags = windowFlags() & ~Qt::WindowFullscreenButtonHint;
    // CustomizeWindowHint switches off the default title-bar hints, so each button has to be named
    // here; leaving one out would remove it from the frame.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
             Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    buildMenus();
    // Sizes computed before the window is first shown already include menuHeight(), so the bar
    // takes its size now, after its menus exist.
    menuBar()->adjustSize();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The lambda keeps the screen's position in the list, because onScreenChanged compares it with
    // m_screenNumber to see whether the window's own screen changed.
    for (int i = 0; i < screens.size(); ++i) {
        (void)connect(screens.at(i), &QScreen::geometryChanged, this, [this, i] { onScreenChanged(i); });
    }
    (void)connect(this, &ZorvanClientWindow::eventData, this, &ZorvanClientWindow::onFileOpenEvent);
    // The bound parameters come from the models, so their pointers have to be dropped when the GUI
    // announces that it is releasing them.
    if (m_gui != nullptr) {
        (void)connect(m_gui, &ZorvanGUISystem::releasingModels, this, &ZorvanClientWindow::releaseParameters);
    }
    // The cast gives null when the program runs under another application class, and the two
    // connections are then left out. A file handed over is relayed through the window's own
    // eventData signal and so ends in onFileOpenEvent.
    if (auto* app = qobject_cast<ZorvanApplication*>(QCoreApplication::instance())) {
        (void)connect(app, &ZorvanApplication::fileHandedOver, this, &ZorvanClientWindow::eventData);
        (void)connect(app, &ZorvanApplication::activationRequested, this, [this] {
            // Raising and activating do not bring back a minimised window, so it is restored
            // first.
            if (isMinimized()) {
                showNormal();
            }
            raise();
            activateWindow();
        });
    }
}

ZorvanClientWindow::~ZorvanClientWindow()
{
    // The observer registrations go first, so that no parameter calls back into a window that is
    // being destroyed. The input list window is made without this window as its parent, so it has
    // to be deleted here. After an accepted close both pointers are already null and the deletes
    // do nothing.
    releaseParameters();
    delete m_managerWindow;
    delete m_inputListWindow;
}

// Hangs the canvas into a proxy, the proxy into a scene and the scene into a view. Ownership
// follows Qt: the proxy takes over the canvas, the scene the proxy, and the window the scene and
// the view, so the destructor deletes none of them. A failed allocation returns an error code at
// once and leaves the members that come later not yet assigned.
HResult ZorvanClientWindow::buildView()
{
    m_canvas = new (std::nothrow) ZorvanEditorWindow(ZorvanEditorWindow::kWidth, ZorvanEditorWindow::kHeight, m_gui);
    if (m_canvas == nullptr) {
        (void)H_DBGBRK();
        return 0x80000000u;
    }
    m_canvas->setMinimumSize(ZorvanEditorWindow::kWidth, ZorvanEditorWindow::kHeight);
    m_scene = new (std::nothrow) QGraphicsScene(this);
    if (m_scene == nullptr) {
        (void)H_DBGBRK();
        return 0x80000000u;
    }
    m_scene->setBackgroundBrush(Qt::black);
    // The canvas's proxy shows the marked thumbnail's blink from pictures.
    auto* proxy = new (std::nothrow) ZorvanCanvasProxy();
    if (proxy == nullptr) {
        (void)H_DBGBRK();
        return 0x80000000u;
    }
    proxy->setWidget(m_canvas);
    m_scene->addItem(proxy);
    m_proxy = proxy;
    m_view = new (std::nothrow) ZorvanGraphicsView(m_scene, this);
    if (m_view == nullptr) {
        (void)H_DBGBRK();
        return 0x80000000u;
    }
    m_view->setBackgroundBrush(Qt::black);
    // The view fills all it paints with its background before the canvas:
    // its viewport needs no fill of its own (every repaint of an area of the
    // view would fill it twice).
    m_view->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // QGraphicsView accepts drops by itself; with that turned off, a drag over the view reaches
    // the window's own drag and drop handlers.
    m_view->setAcceptDrops(false);
    // Touch input in a scroll area arrives at its viewport, so the attribute is set there as well
    // as on the view.
    m_view->setAttribute(Qt::WA_AcceptTouchEvents, true);
    m_view->viewport()->setAttribute(Qt::WA_AcceptTouchEvents, true);
    m_view->setRenderHint(QPainter::Antialiasing);
    // With the default centring, a scene smaller than the view would float in the middle; top left
    // keeps canvas position 0,0 in the view's corner.
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setTarget(m_proxy);
    setCentralWidget(m_view);
    return 0;
}

void ZorvanClientWindow::buildMenus()
{
    // Connects to triggered, which a click or shortcut emits but setChecked does not. The object
    // name is what action() looks entries up by.
    auto add = [this](QMenu* menu, const QString& text, const char* name, auto slot) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        (void)connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Builds one exclusive set of check entries. The number in a row is the value the choice
    // stands for, not the entry's position: for {"frame", 3} the entry is first in its menu, is
    // named actionDelay3 and carries 3 as its data. The group is handed back through the
    // reference, and the caller connects its triggered signal once instead of connecting each
    // entry.
    auto choices = [this](QMenu* menu, QActionGroup*& group, const char* prefix,
                          std::initializer_list<std::pair<const char*, int>> rows) {
        group = new QActionGroup(this);
        group->setExclusive(true);
        for (const auto& row : rows) {
            QAction* a = menu->addAction(tr(row.first));
            a->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(row.second));
            a->setCheckable(true);
            a->setData(row.second);
            group->addAction(a);
        }
    };
    ZorvanEditorSetting& settings = ZorvanEditorSetting::instance();

    if (m_gui != nullptr) {
        (void)connect(m_gui, &ZorvanClientGUI::notifySaveLoadFinished, this,
                      &ZorvanClientWindow::restoreMenusAfterFileOperation, Qt::UniqueConnection);
    }
    m_menuFile = menuBar()->addMenu(tr("&File"));
    (void)connect(m_menuFile, &QMenu::aboutToShow, this, &ZorvanClientWindow::onMenuFileShow);
    add(m_menuFile, tr("&Load"), "actionFileLoad", &ZorvanClientWindow::onMenuFileLoad)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    add(m_menuFile, tr("&Save"), "actionFileSave", &ZorvanClientWindow::onMenuFileSave)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    // Every item of a menu has its own accelerator letter.
    (void)add(m_menuFile, tr("Save &As"), "actionFileSaveAs", &ZorvanClientWindow::onMenuFileSaveAs);
    (void)m_menuFile->addSeparator();
    m_actionManager =
        add(m_menuFile, tr("&Manage Library/Scene"), "actionManager", &ZorvanClientWindow::onMenuSceneLibManager);
    m_actionInputList = add(m_menuFile, tr("In&put List"), "actionInputList", &ZorvanClientWindow::onMenuInputList);
    (void)add(m_menuFile, tr("&Get New Kestro Presets"), "actionPresets", &ZorvanClientWindow::onMenuGetNewPresets);
    (void)m_menuFile->addSeparator();
    QMenu* init = m_menuFile->addMenu(tr("&Initialize Memory"));
    m_actionInitCurrent =
        add(init, tr("&Current Memory"), "actionInitCurrent", &ZorvanClientWindow::onMenuInitCurrentMemory);
    m_actionInitAll = add(init, tr("&All Memory"), "actionInitAll", &ZorvanClientWindow::onMenuInitAllMemory);
    (void)m_menuFile->addSeparator();
    add(m_menuFile, tr("&Exit"), "actionExit", &ZorvanClientWindow::onMenuExit)
        ->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));

    m_menuSetup = menuBar()->addMenu(tr("&Setup"));
    (void)connect(m_menuSetup, &QMenu::aboutToShow, this, &ZorvanClientWindow::onMenuShowSetup);
    m_actionChSelLink = m_menuSetup->addAction(tr("&Channel Select Link"));
    m_actionChSelLink->setObjectName(QStringLiteral("actionChSelLink"));
    // This entry reports through toggled, which setChecked emits too. Code that only refreshes the
    // check mark must therefore block the signals, as onMenuShowSetup does, or it would write the
    // parameter back.
    m_actionChSelLink->setCheckable(true);
    (void)connect(m_actionChSelLink, &QAction::toggled, this, &ZorvanClientWindow::onMenuChSelLink);
    (void)m_menuSetup->addSeparator();
    m_menuNetwork = m_menuSetup->addMenu(tr("&Network Interface"));
    m_networkGroup = new QActionGroup(this);
    m_networkGroup->setExclusive(true);
    (void)connect(m_menuNetwork, &QMenu::aboutToShow, this, &ZorvanClientWindow::onMenuNetworkIFShow);
    (void)connect(m_networkGroup, &QActionGroup::triggered, this, &ZorvanClientWindow::onMenuNetworkIF);
    (void)m_menuSetup->addSeparator();
    QMenu* confirm = m_menuSetup->addMenu(tr("C&onfirmation "));
    (void)connect(confirm, &QMenu::aboutToShow, this, &ZorvanClientWindow::onMenuShowConfirmation);
    // The confirmation entries also use toggled, so onMenuShowConfirmation blocks them while it
    // refreshes.
    auto check = [&](const QString& text, const char* name, void (ZorvanClientWindow::*slot)(bool)) {
        QAction* a = confirm->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        (void)connect(a, &QAction::toggled, this, slot);
        return a;
    };
    m_actionStore = check(tr("&Store"), "actionConfirmStore", &ZorvanClientWindow::onMenuConfirmStore);
    m_actionRecall = check(tr("&Recall"), "actionConfirmRecall", &ZorvanClientWindow::onMenuConfirmRecall);
    m_actionPatch = check(tr("&Input Select/Output Patch"), "actionConfirmPatch",
                          &ZorvanClientWindow::onMenuConfirmInSelOutPatch);
    QMenu* delay = m_menuSetup->addMenu(tr("&Display Delay Scale"));
    choices(delay, m_delayGroup, "actionDelay", {{"frame", 3}, {"meter", 0}, {"feet", 1}, {"ms", 2}});
    (void)connect(delay, &QMenu::aboutToShow, this, &ZorvanClientWindow::onMenuShowDalayScale);
    (void)connect(m_delayGroup, &QActionGroup::triggered, this, &ZorvanClientWindow::onMenuDelayScale);
    QMenu* frame = m_menuSetup->addMenu(tr("&Frame Rate"));
    choices(frame, m_frameGroup, "actionFrame",
            {{"30", 0}, {"30D", 1}, {"29.97", 2}, {"29.97D", 3}, {"25", 4}, {"24", 5}});
    (void)connect(frame, &QMenu::aboutToShow, this, &ZorvanClientWindow::onMenuShowFrameRate);
    (void)connect(m_frameGroup, &QActionGroup::triggered, this, &ZorvanClientWindow::onMenuFrameRate);
    (void)m_menuSetup->addSeparator();
    QMenu* home = m_menuSetup->addMenu(tr("&Home Button Function"));
    choices(home, m_homeGroup, "actionHome",
            {{"CH Strip", 0}, {"Selected Channel", 3}, {"CH Strip && Selected Channel", 4}});
    (void)connect(home, &QMenu::aboutToShow, this, &ZorvanClientWindow::onMenuShowHomeKeyMode);
    (void)connect(m_homeGroup, &QActionGroup::triggered, this, &ZorvanClientWindow::onMenuHomeKeyMode);

    m_menuWindow = menuBar()->addMenu(tr("&Window"));
    (void)connect(m_menuWindow, &QMenu::aboutToShow, this, &ZorvanClientWindow::onMenuWindowShow);
    QMenu* zoom = m_menuWindow->addMenu(tr("&Zoom"));
    zoom->setObjectName(QStringLiteral("menuZoom"));
    // A zoom that is not offered tells why in its tool tip.
    zoom->setToolTipsVisible(true);
    choices(zoom, m_zoomGroup, "actionZoom", {{"&100%", 0}, {"1&50%", 1}, {"&200%", 2}});
    const char* keys[3] = {"Ctrl+Alt+1", "Ctrl+Alt+2", "Ctrl+Alt+3"};
    for (QAction* a : m_zoomGroup->actions()) {
        // The entry's data picks the key, so the order of the list returned by actions() does not
        // matter. The check mark follows the saved zoom for now; applyInitialGeometry corrects it
        // if that zoom does not fit the screen.
        a->setShortcut(QKeySequence(QLatin1String(keys[a->data().toInt()])));
        a->setChecked(static_cast<std::uint32_t>(a->data().toInt()) == settings.scaleIndex);
    }
    (void)connect(m_zoomGroup, &QActionGroup::triggered, this, &ZorvanClientWindow::onMenuWindowSize);
    (void)m_menuWindow->addSeparator();
    m_actionMaximize = m_menuWindow->addAction(tr("&Maximize"));
    m_actionMaximize->setObjectName(QStringLiteral("actionMaximize"));
    m_actionMaximize->setCheckable(true);
    // Checked before the signal is connected: showing the saved state in the menu must not yet
    // change the window, which happens later through resizeWindowDelay.
    m_actionMaximize->setChecked(settings.maximize);
    (void)connect(m_actionMaximize, &QAction::toggled, this, &ZorvanClientWindow::onMenuWindowSizeMax);

    m_menuHelp = menuBar()->addMenu(tr("&Help"));
    (void)add(m_menuHelp, tr("&Help"), "actionHelp", &ZorvanClientWindow::onMenuHelp);
    (void)add(m_menuHelp, tr("&About"), "actionAbout", &ZorvanClientWindow::onMenuAbout);
    (void)add(m_menuHelp, tr("&Legal"), "actionLegal", &ZorvanClientWindow::onMenuLegal);
    // Gives the manager and input list entries their right state before the menu is opened for the
    // first time.
    onMenuFileShow();
}

// One set of factory functions shared by the whole program, created on first use. An empty hook
// means that its window cannot be made; onMenuFileShow then greys out the entry.
ZorvanClientWindow::WindowHooks& ZorvanClientWindow::hooks()
{
    static WindowHooks h;
    return h;
}

// Searches the window's whole object tree by the names given in buildMenus, for example
// "actionZoom1", and returns null for an unknown name.
QAction* ZorvanClientWindow::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

QWidget* ZorvanClientWindow::editorArea() const { return m_canvas != nullptr ? m_canvas->editorArea() : nullptr; }
QWidget* ZorvanClientWindow::consoleArea() const { return m_canvas != nullptr ? m_canvas->consoleArea() : nullptr; }

int ZorvanClientWindow::menuHeight() const { return menuBar() != nullptr ? menuBar()->height() : 0; }

// The area below the menu bar in canvas units, width as x and height as y. With zoom 1.5, a menu
// bar of 22 pixels and a window of 1920 x 1072 it is 1280 x 700. Fractions are cut off.
QPoint ZorvanClientWindow::contentSize() const
{
    return QPoint(static_cast<int>(static_cast<float>(width()) / m_scale),
                  static_cast<int>(static_cast<float>(height() - menuHeight()) / m_scale));
}

// completeBaseName removes only the last suffix, so "tour.day1.qzf" shows as "tour.day1". The
// three texts are filled in by one arg call, so a project name that contains "%2" is not expanded
// again.
HResult ZorvanClientWindow::updateTitle()
{
    const QString project = m_currentProject.exists() && m_currentProject.isFile()
                                ? m_currentProject.completeBaseName()
                                : QStringLiteral("Untitled");
    const QString model = QLatin1String(ZorvanProductInfo::getInstance().getModelName(0));
    setWindowTitle(QStringLiteral("%1 - %2 - %3").arg(project, model, QApplication::applicationName()));
    return 0;
}

// Remembers the state even when the actions do not exist yet, because onMenuFileShow and
// setMenusEnabled use it later. Initialising the memory is offered only while the editor is not
// synchronized.
HResult ZorvanClientWindow::setSynchronized(bool synchronized)
{
    m_synchronized = synchronized;
    if (m_actionInitAll != nullptr) {
        m_actionInitAll->setEnabled(!synchronized);
    }
    if (m_actionInitCurrent != nullptr) {
        m_actionInitCurrent->setEnabled(!synchronized);
    }
    return 0;
}

// Switches the File, Setup and Help menus and their direct entries; the Window menu is left out
// and stays usable. Submenus and separators are passed over in the inner loop, so entries inside
// submenus keep their own state.
HResult ZorvanClientWindow::setMenusEnabled(bool enabled)
{
    for (QMenu* m : {m_menuFile, m_menuSetup, m_menuHelp}) {
        if (m == nullptr) {
            continue;
        }
        m->setEnabled(enabled);
        for (QAction* a : m->actions()) {
            if (a->menu() == nullptr && !a->isSeparator()) {
                a->setEnabled(enabled);
            }
        }
    }
    if (enabled) {
        // The loop has just enabled the direct entries, so those with conditions of their own are
        // set again: the manager, the input list and the two initialise entries.
        onMenuFileShow();
        (void)setSynchronized(m_synchronized);
    } else {
        // Runs once the current event is done, when a dialog or pop-up opened by the same action
        // is already up. If none is up, restoreMenusWhenIdle gives input back.
        QTimer::singleShot(0, this, &ZorvanClientWindow::restoreMenusWhenIdle);
    }
    return 0;
}

namespace {

// The position in this table is the index used by readBound, writeBound and m_bound, so entries
// must keep their place: 0 and 1 are the two directions of the channel select link, 2 to 4 the
// confirmations, 5 the network adapter, 6 and 7 the delay scale and frame rate, 8 the home key
// mode. A new path goes at the end, with kBoundCount raised.
const char* const kZcwBound[ZorvanClientWindow::kBoundCount] = {
    "/StaticSetup/Editor:0/Synchronize:0/SyncSelectedCH:0/ConsoleToEditor:0",
    "/StaticSetup/Editor:0/Synchronize:0/SyncSelectedCH:0/EditorToConsole:0",
    "/ConsoleSetup/Preference:0/Confirmation:0/Store:0",
    "/ConsoleSetup/Preference:0/Confirmation:0/Recall:0",
    "/ConsoleSetup/Preference:0/Confirmation:0/Patch:0",
    "/StaticSetup/Editor:0/Synchronize:0/EthernetAdapter:0",
    "/ConsoleSetup/Preference:0/Delay:0/Scale:0",
    "/ConsoleSetup/Preference:0/Delay:0/Frame:0",
    "/StaticSetup/Preference:0/HomeKey:0/Mode:0",
};

// The web pages of the Help menu.
const char* const kZcwManualUrl = "https://www.halvex.example/support/qz/manuals";
const char* const kZcwPresetUrl = "https://www.halvex.example/support/qz/presets";

}  // namespace

// Looks up each path and registers the window as its observer. Without a model collection it fails
// and leaves m_boundOnce unset, so a later call can try again. A path that is not found leaves its
// slot empty but does not fail the whole: reading that index then gives 0 and writing it returns
// an error. A second call without releaseParameters in between does nothing, which keeps the
// observer from being added twice.
HResult ZorvanClientWindow::bindParameters()
{
    ModelFramework::IModelDataCollection* models = m_gui != nullptr ? m_gui->modelCollection() : nullptr;
    if (models == nullptr) {
        return 0x80000000u;
    }
    if (m_boundOnce) {
        return 0;
    }
    for (int i = 0; i < kBoundCount; ++i) {
        ModelFramework::IModelData* data = nullptr;
        const auto length = static_cast<unsigned>(std::strlen(kZcwBound[i]));
        if (!hlib_failed(models->getModelDataByPath(&data, kZcwBound[i], length)) && data != nullptr) {
            (void)data->addObserver(this);
            m_bound[static_cast<std::size_t>(i)] = data;
        }
    }
    m_boundOnce = true;
    return 0;
}

// Undoes bindParameters. In each filled slot the observer is removed before the reference is
// released, since the object may be gone afterwards. With the slots and the flag cleared, a second
// call finds nothing to do and a later bindParameters starts afresh.
void ZorvanClientWindow::releaseParameters()
{
    for (auto& data : m_bound) {
        if (data != nullptr) {
            (void)data->removeObserver(this);
            (void)data->release();
            data = nullptr;
        }
    }
    m_boundOnce = false;
}

bool ZorvanClientWindow::isBound(int index) const
{
    return index >= 0 && index < kBoundCount && m_bound[static_cast<std::size_t>(index)] != nullptr;
}

HResult ZorvanClientWindow::writeBound(int index, const HVariant& value)
{
    if (!isBound(index)) {
        return 0x80000000u;
    }
    return m_bound[static_cast<std::size_t>(index)]->setValue(value, 0);
}

// An unbound index reads as 0, which a caller cannot tell from a stored 0.
std::int32_t ZorvanClientWindow::readBound(int index) const
{
    if (!isBound(index)) {
        return 0;
    }
    return m_bound[static_cast<std::size_t>(index)]->getValue().toInt();
}

// Only the network adapter (index 5) acts on a change; the other parameters are read when their
// menus open. The null test on the sender is needed because an unbound slot is null as well and
// would compare equal. The value is kept in a local variable so that its text stays alive while it
// is read, and an empty name is ignored rather than passed on as an interface.
HResult ZorvanClientWindow::onChangeModelData(ModelFramework::IModelData* sender, unsigned)
{
    if (sender != nullptr && sender == m_bound[5] && m_gui != nullptr) {
        const HVariant v = sender->getValue();
        const char* text = v.toString();
        if (text != nullptr && text[0] != '\0') {
            (void)m_gui->changeNetworkInterface(QString::fromUtf8(text));
        }
    }
    return 0;
}

// Runs when the File menu opens, at the end of buildMenus and when setMenusEnabled turns the menus
// on. The manager needs both its hook and an unsynchronized editor, the input list only its hook.
void ZorvanClientWindow::onMenuFileShow()
{
    if (m_actionManager != nullptr) {
        m_actionManager->setEnabled(!m_synchronized && hooks().makeManager != nullptr);
    }
    if (m_actionInputList != nullptr) {
        m_actionInputList->setEnabled(hooks().makeInputList != nullptr);
    }
}

void ZorvanClientWindow::onMenuShowSetup()
{
    // Blocks the toggled signal until the method returns, so refreshing the check mark writes
    // nothing. Reading index 0 is enough, since onMenuChSelLink writes the same value to both
    // directions.
    const QSignalBlocker block(m_actionChSelLink);
    m_actionChSelLink->setChecked(readBound(0) != 0);
}

void ZorvanClientWindow::onMenuChSelLink(bool checked)
{
    const HVariant v(static_cast<std::int32_t>(checked ? 1 : 0));
    (void)writeBound(0, v);
    (void)writeBound(1, v);
}

void ZorvanClientWindow::onMenuShowConfirmation()
{
    // The blockers last until the end of the method and so cover the three setChecked calls;
    // without them each refresh could write its parameter.
    const QSignalBlocker a(m_actionStore);
    const QSignalBlocker b(m_actionRecall);
    const QSignalBlocker c(m_actionPatch);
    m_actionStore->setChecked(readBound(2) != 0);
    m_actionRecall->setChecked(readBound(3) != 0);
    m_actionPatch->setChecked(readBound(4) != 0);
}

void ZorvanClientWindow::onMenuConfirmStore(bool checked)
{
    (void)writeBound(2, HVariant(static_cast<std::int32_t>(checked ? 1 : 0)));
}

void ZorvanClientWindow::onMenuConfirmRecall(bool checked)
{
    (void)writeBound(3, HVariant(static_cast<std::int32_t>(checked ? 1 : 0)));
}

void ZorvanClientWindow::onMenuConfirmInSelOutPatch(bool checked)
{
    (void)writeBound(4, HVariant(static_cast<std::int32_t>(checked ? 1 : 0)));
}

namespace {

// The group is exclusive, so checking the match unchecks the previous entry. setChecked does not
// emit the group's triggered signal, so nothing is written back and no blocker is needed. If no
// entry carries the value, the marks stay as they are.
void zcwCheckValue(QActionGroup* group, std::int32_t value)
{
    for (QAction* a : group->actions()) {
        if (a->data().toInt() == value) {
            a->setChecked(true);
            return;
        }
    }
}

}  // namespace

void ZorvanClientWindow::onMenuShowDalayScale() { zcwCheckValue(m_delayGroup, readBound(6)); }
void ZorvanClientWindow::onMenuShowFrameRate() { zcwCheckValue(m_frameGroup, readBound(7)); }
void ZorvanClientWindow::onMenuShowHomeKeyMode() { zcwCheckValue(m_homeGroup, readBound(8)); }

// The limit 3 is the largest value offered in buildMenus; a new choice with a higher number would
// be dropped here until the limit is raised. onMenuFrameRate works the same way with 5.
void ZorvanClientWindow::onMenuDelayScale(QAction* action)
{
    if (action != nullptr && action->isChecked() && action->data().toUInt() <= 3u) {
        (void)writeBound(6, HVariant(static_cast<std::uint32_t>(action->data().toUInt())));
    }
}

void ZorvanClientWindow::onMenuFrameRate(QAction* action)
{
    if (action != nullptr && action->isChecked() && action->data().toUInt() <= 5u) {
        (void)writeBound(7, HVariant(static_cast<std::uint32_t>(action->data().toUInt())));
    }
}

void ZorvanClientWindow::onMenuHomeKeyMode(QAction* action)
{
    if (action != nullptr && action->isChecked()) {
        (void)writeBound(8, HVariant(static_cast<std::uint32_t>(action->data().toUInt())));
    }
}

void ZorvanClientWindow::onMenuNetworkIFShow()
{
    if (m_gui == nullptr) {
        return;
    }
    // The entries are rebuilt each time the menu opens, so the menu shows the interfaces of that
    // moment. actions() returns a copy of the list, so removing from the group inside the loop is
    // allowed, and deleting an action also takes it out of the menu.
    for (QAction* a : m_networkGroup->actions()) {
        m_networkGroup->removeAction(a);
        delete a;
    }
    const QVector<EditorNetworkInterface> list = ZorvanEditorSeams::instance().networkInterfaces();
    for (int i = 0; i < list.size(); ++i) {
        const QString shown = m_gui->interfaceDisplayName(list.at(i).name);
        if (shown.isEmpty()) {
            continue;
        }
        QAction* a = m_menuNetwork->addAction(QStringLiteral("&%1").arg(shown));
        a->setCheckable(true);
        // Holds the index in the full interface list, not the menu position, because interfaces
        // without a display name were passed over. With three interfaces of which the second has
        // none, the two entries carry 0 and 2.
        a->setData(i);
        a->setChecked(list.at(i).name == m_gui->networkInterfaceName());
        m_networkGroup->addAction(a);
    }
}

void ZorvanClientWindow::onMenuNetworkIF(QAction* action)
{
    if (action == nullptr || m_gui == nullptr) {
        return;
    }
    // The list is read afresh and may be shorter than when the menu was built, so the index is
    // checked against the new length.
    const int i = action->data().toInt();
    const QVector<EditorNetworkInterface> list = ZorvanEditorSeams::instance().networkInterfaces();
    if (i < 0 || i >= list.size()) {
        return;
    }
    const QString name = list.at(i).name;
    if (name == m_gui->networkInterfaceName()) {
        return;
    }
    // The parameter is written only after the interface has changed, so a failed change leaves the
    // stored name as it was.
    if (m_gui->changeNetworkInterface(name) == 0) {
        // The length counts the closing zero byte, which QByteArray keeps behind its text: "eth0"
        // is passed with 5 bytes. onChangeModelData reads the value as a C string.
        const QByteArray bytes = name.toUtf8();
        (void)writeBound(5, HVariant(bytes.constData(), bytes.size() + 1));
    }
}

void ZorvanClientWindow::onMenuSceneLibManager()
{
    // Checked again here, because setSynchronized does not touch this entry and it may have been
    // enabled before synchronization began.
    if (m_synchronized || hooks().makeManager == nullptr) {
        return;
    }
    // The window is made on first use, then kept and shown again. The connections go by SIGNAL and
    // SLOT text, which Qt matches at run time: after a slot is renamed this still compiles and
    // only fails to connect.
    if (m_managerWindow == nullptr) {
        m_managerWindow = hooks().makeManager(this);
        if (m_managerWindow == nullptr) {
            return;
        }
        (void)connect(this, SIGNAL(libraryListChanged()), m_managerWindow, SLOT(onLibraryListChanged()));
        (void)connect(this, SIGNAL(sceneListChanged()), m_managerWindow, SLOT(onSceneListChanged()));
        (void)connect(m_managerWindow, SIGNAL(windowClosed()), this, SLOT(onLibSceneManagerClosed()));
    }
    if (m_gui != nullptr) {
        (void)m_gui->setInputEnabled(false, false);
    }
    // While the manager is open the main window takes no dropped files; onLibSceneManagerClosed
    // allows them again.
    setAcceptDrops(false);
    m_managerWindow->show();
}

void ZorvanClientWindow::onLibSceneManagerClosed()
{
    // Activating the window also turns input back on, through the WindowActivate branch of
    // event().
    setAcceptDrops(true);
    activateWindow();
}

void ZorvanClientWindow::onMenuInputList()
{
    // The conditions apply only when the window has to be made; mmsState() must be 1 then. An
    // existing window is shown again without them.
    if (m_inputListWindow == nullptr) {
        if (hooks().makeInputList == nullptr || m_gui == nullptr || m_gui->mmsState() != 1) {
            return;
        }
        m_inputListWindow = hooks().makeInputList();
        if (m_inputListWindow == nullptr) {
            return;
        }
        // A starting place relative to the main window: at 100,100 with 1280 x 720 it gives
        // 185,172 and 1120 x 630. Multiplying before dividing loses less to integer rounding. The
        // restore call that follows may replace it.
        m_inputListWindow->setGeometry(x() + width() / 15, y() + height() / 10, width() * 7 / 8, height() * 7 / 8);
        // The window's saved place, screen and confirmation switch.
        (void)QMetaObject::invokeMethod(m_inputListWindow, "restoreWindowSettings", Qt::DirectConnection);
        (void)connect(m_gui, SIGNAL(sceneRecalled()), m_inputListWindow, SLOT(updateView()));
        (void)connect(m_gui, SIGNAL(projectChanged()), m_inputListWindow, SLOT(updateView()));
        // Lets eventFilter see when the input list is activated.
        m_inputListWindow->installEventFilter(this);
    }
    m_inputListWindow->show();
    if (m_inputListWindow->isMinimized()) {
        m_inputListWindow->showNormal();
    }
    m_inputListWindow->raise();
}

void ZorvanClientWindow::onMenuHelp() { openWebPage(QLatin1String(kZcwManualUrl)); }

void ZorvanClientWindow::onMenuGetNewPresets() { openWebPage(QLatin1String(kZcwPresetUrl)); }

void ZorvanClientWindow::openWebPage(const QString& url)
{
    ZorvanEditorSeams& seams = ZorvanEditorSeams::instance();
    if (!seams.openUrl(url)) {
        // No browser took it (none installed, none on this display): the
        // user gets the address to open by other means.
        seams.message(this, QApplication::applicationName(),
                      tr("The page could not be opened in a web browser.\nIts address: %1").arg(url));
    }
}

void ZorvanClientWindow::onMenuAbout()
{
    ZorvanEditorAboutDlg dialog(this);
    (void)dialog.exec();
}

void ZorvanClientWindow::onMenuLegal()
{
    ZorvanEditorLegalDlg dialog(this);
    (void)dialog.exec();
}

bool ZorvanClientWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Activating the input list calls setInputEnabled(false, true), while activating the main
    // window calls it with (true, false). The event is only observed here: the base class decides
    // the result.
    if (watched == m_inputListWindow && event->type() == QEvent::WindowActivate && m_gui != nullptr) {
        (void)m_gui->setInputEnabled(false, true);
    }
    return QMainWindow::eventFilter(watched, event);
}

void ZorvanClientWindow::restoreMenusAfterFileOperation(uint32_t, QString, uint32_t) { restoreMenusWhenIdle(); }

void ZorvanClientWindow::restoreMenusWhenIdle()
{
    // Gives input back only where nothing else is going to. It stops when input is already on,
    // when a modal dialog or an open menu is up, or, below, when the editor's pop-up layer shows a
    // view.
    if (m_gui == nullptr || m_gui->inputEnabled() || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr) {
        return;  // a modal dialog ends with the window's activation
    }
    const UIWidgets::View* popup = m_gui->currentViewOfLayer(QStringLiteral("LayerEditorPopup"));
    if (popup != nullptr && !popup->isHidden()) {
        return;  // the pop-up gives input back when it closes
    }
    (void)m_gui->setInputEnabled(true, false);
}

// ---------------------------------------------------------------------------
// Size and scale

QRect ZorvanClientWindow::availableGeometry() const
{
    // A valid override replaces the real screen in the size calculations. Otherwise the window's
    // own screen counts; before the native window exists there is no handle and the primary screen
    // is used, and with no screen at all a fixed 1920 x 1080.
    if (m_screenOverride.isValid()) {
        return m_screenOverride;
    }
    QScreen* screen = windowHandle() != nullptr ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

bool ZorvanClientWindow::fitsScreen(const QRect& available) const
{
    // Compares with the minimum size, which resizeWindow sets from the zoom and the menu height,
    // so the answer concerns the current zoom and has a meaning only after that call.
    return available.width() >= minimumWidth() && available.height() >= minimumHeight();
}

bool ZorvanClientWindow::fitsScreen() const { return fitsScreen(availableGeometry()); }

bool ZorvanClientWindow::scaleFits(int index) const
{
    if (index < 0 || index > 2) {
        return false;
    }
    // Works out the smallest window for a zoom: 1280 x 700 canvas units scaled, plus the menu bar,
    // which is not scaled. With a bar of 22 pixels, index 1 needs 1920 x 1072, so an available
    // area of 1920 x 1040 is refused although the width is enough.
    const QRect available = availableGeometry();
    const float f = kZcwScales[index];
    const int w = static_cast<int>(1280.0f * f);
    const int h = static_cast<int>(static_cast<float>(menuHeight()) + 700.0f * f);
    return available.width() >= w && available.height() >= h;
}

QString ZorvanClientWindow::memoryOriginNotice(std::int32_t lastModel, std::int32_t model, bool fromOtherLayout)
{
    const QString last = ZorvanEditorSetting::modelTextFromCode(lastModel);
    const QString now = ZorvanEditorSetting::modelTextFromCode(model);
    // An empty result means there is nothing to tell: one of the codes has no known name, or the
    // model has not changed.
    if (last.isEmpty() || now.isEmpty() || lastModel == model) {
        return QString();
    }
    // The scenes stay in their files as they were stored: each is fitted
    // when it is recalled, never at the start.
    if (fromOtherLayout) {
        return tr("The memory was taken from the last session, which ran a %1: the models share the editor's "
                  "memory, so its names and settings were fitted to the %2 by parameter name. A scene stored on "
                  "another model is fitted in the same way when it is recalled.")
            .arg(last, now);
    }
    return tr("The memory was taken from the last session, which ran a %1: the models share the editor's "
              "memory, and the %2 lays it out as the %1 does, so its names and settings were taken as they "
              "were. A scene stored on another model is fitted by parameter name when it is recalled.")
        .arg(last, now);
}

void ZorvanClientWindow::tellMemoryOrigin()
{
    if (m_memoryOriginTold) {
        return;
    }
    // Set before the findings are read, so only the first call counts, even if it tells nothing. A
    // call before the memory is ready would use up that one chance.
    m_memoryOriginTold = true;
    // The device-control thread's start-up read the backups (its findings
    // are final once the memory is ready); the settings still hold the
    // model of the last session until they are saved.
    const auto* control = dynamic_cast<const ZorvanDeviceControlThread*>(TMS::findThread("DeviceControl"));
    // Without the thread there are no findings, which then reads as a memory that was not
    // restored.
    const std::uint32_t findings = control != nullptr ? control->getStartupFindings() : 0;
    // A memory that did not come from the last session's backup (none, or
    // one that was refused and told) has no origin to tell.
    if ((findings & ZorvanDeviceControlThread::kFoundMemoryRestored) == 0) {
        return;
    }
    const bool converted = (findings & ZorvanDeviceControlThread::kFoundLayoutConverted) != 0;
    const QString text =
        memoryOriginNotice(ZorvanEditorSetting::instance().modelCode,
                           static_cast<std::int32_t>(ZorvanProductInfo::getInstance().getModel(0)), converted);
    showMemoryOrigin(text);
}

void ZorvanClientWindow::showMemoryOrigin(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    // News, not a failure: the information box, the models' names kept
    // whole on their lines.
    const QString shown = keepModelNamesWhole(text);
    // Shown from the event loop, so the caller finishes first and is not held up by the box. The
    // text is captured by value because the local is gone by then, and with the window as context
    // the call is dropped if the window is destroyed before.
    QTimer::singleShot(0, this, [this, shown]() {
        ZorvanEditorSeams::instance().notice(this, QApplication::applicationName(), shown);
    });
}

QString ZorvanClientWindow::keepModelNamesWhole(const QString& text)
{
    // A line may break after a hyphen ("QZ-" / "RACK"); the non-breaking
    // hyphen (U+2011) looks the same and never ends a line.
    QString out = text;
    // Tries the model codes 0 to 15. A name without a hyphen, or an empty one, is passed over, so
    // gaps in the codes do not matter. The replacement has the same length, so the rest of the
    // text is unchanged.
    for (std::int32_t code = 0; code < 16; ++code) {
        const QString name = ZorvanEditorSetting::modelTextFromCode(code);
        if (name.contains(QLatin1Char('-'))) {
            QString whole = name;
            whole.replace(QLatin1Char('-'), QChar(0x2011));
            out.replace(name, whole);
        }
    }
    return out;
}

QString ZorvanClientWindow::scaleRefusal(int index) const
{
    // Empty means no refusal, and onMenuWindowShow uses it that way; an index out of range also
    // gives an empty text. With a 22-pixel menu bar and an area of 1920 x 1040, index 1 yields
    // "Zoom 150% needs a screen area of 1920 x 1072 pixels; this screen gives 1920 x 1040."
    if (index < 0 || index > 2 || scaleFits(index)) {
        return QString();
    }
    const QRect available = availableGeometry();
    const float f = kZcwScales[index];
    const int w = static_cast<int>(1280.0f * f);
    const int h = static_cast<int>(static_cast<float>(menuHeight()) + 700.0f * f);
    return tr("Zoom %1% needs a screen area of %2 x %3 pixels; this screen gives %4 x %5.")
        .arg(static_cast<int>(f * 100.0f))
        .arg(w)
        .arg(h)
        .arg(available.width())
        .arg(available.height());
}

int ZorvanClientWindow::largestFittingScale(int wanted) const
{
    // Clamps the wish to 0..2 and goes down until a zoom fits. Index 0 is returned without a test,
    // because there is nothing smaller to offer. In an area of 1920 x 1200 a wish of 2 needs a
    // width of 2560 and fails, and 1 is returned.
    for (int i = std::min(std::max(wanted, 0), 2); i > 0; --i) {
        if (scaleFits(i)) {
            return i;
        }
    }
    return 0;
}

HResult ZorvanClientWindow::setScale(int index)
{
    // Asking for the zoom already in force also counts as a failure, so onMenuWindowSize does no
    // needless resize. Only the view changes here; the window's size and limits follow through
    // resizeWindow.
    if (m_view == nullptr || index < 0 || index > 2 || kZcwScales[index] == m_scale) {
        return 0x80000000u;
    }
    // scale() multiplies the present transform, so it is reset first: going from 1.5 to 2.0
    // without the reset would end at 3.0.
    m_view->resetTransform();
    m_view->centerOn(0, 0);
    m_view->scale(static_cast<qreal>(kZcwScales[index]), static_cast<qreal>(kZcwScales[index]));
    m_scale = kZcwScales[index];
    return 0;
}

void ZorvanClientWindow::setMaximizeHint(bool on)
{
    const Qt::WindowFlags before = windowFlags();
    const Qt::WindowFlags after = on ? before | Qt::WindowMaximizeButtonHint : before & ~Qt::WindowMaximizeButtonHint;
    // Changing window flags hides a visible window, so it is shown again afterwards; equal flags
    // are left alone to spare the window that.
    if (after != before) {
        const bool visible = isVisible();
        setWindowFlags(after);
        if (visible) {
            show();
        }
    }
}

// First of two steps: notes the present sizes and the screen, then sets the limits for the current
// zoom. The new size itself is applied by resizeWindowDelay from the event loop, after this method
// has returned.
HResult ZorvanClientWindow::resizeWindow(bool adjustMaximize)
{
    if (m_canvas == nullptr) {
        return 0x80000000u;
    }
    // Taken before the new limits, which can resize the window and its canvas. resizeWindowDelay
    // multiplies this size, in canvas units, by the new zoom.
    m_contentSize = m_canvas->size();
    m_savedNormalGeometry = normalGeometry();
    if (isMaximized()) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
    }
    const QDesktopWidget* desktop = QApplication::desktop();
    m_screenNumber = desktop != nullptr ? desktop->screenNumber(this) : 0;
    m_screenGeometry = availableGeometry();
    const float f = m_scale;
    const int m = menuHeight();
    const int minW = static_cast<int>(1280.0f * f);
    const int minH = static_cast<int>(static_cast<float>(m) + 700.0f * f);
    // The canvas may grow to 850 units in height, the window to the width of the screen. With zoom
    // 1, a menu bar of 22 and a screen of 1920 x 1040, the limits run from 1280 x 722 to 1920 x
    // 872.
    int maxH = static_cast<int>(static_cast<float>(m) + 850.0f * f);
    int maxW = m_screenGeometry.width();
    // On a screen too narrow for the zoom the maximum is set to the minimum, so it cannot fall
    // below it and the window has one fixed size. Zoom 1.5 on a width of 1600 gives a fixed width
    // of 1920.
    if (m_screenGeometry.width() < minW) {
        maxW = minW;
        maxH = minH;
    }
    setMinimumSize(minW, minH);
    setMaximumSize(maxW, maxH);
    const QSize canvasMax = m_screenGeometry.width() >= 1280 ? QSize(m_screenGeometry.width(), 850) : QSize(1280, 700);
    m_canvas->setMaximumSize(canvasMax);
    m_canvas->rootWidget()->setMaximumSize(canvasMax);
    QTimer::singleShot(10, this, &ZorvanClientWindow::resizeWindowDelay);
    // moveEvent passes false, because changing the hint can hide the window and show it again
    // while it is being dragged.
    if (adjustMaximize) {
        setMaximizeHint(m_screenGeometry.width() >= minW && m_screenGeometry.height() >= minH);
    }
    return 0;
}

void ZorvanClientWindow::resizeWindowDelay()
{
    const QRect available = availableGeometry();
    const bool fits = fitsScreen(available);
    if (m_actionMaximize != nullptr) {
        m_actionMaximize->setEnabled(fits);
    }
    const float f = m_scale;
    ZorvanEditorSetting& settings = ZorvanEditorSetting::instance();
    // With the maximize setting on, the normal geometry is scaled by the ratio of new to previous
    // zoom: from 1.0 to 1.5 a width of 1280 becomes 1920.
    if (settings.maximize) {
        const float ratio = f / m_previousScale;
        const QRect g(m_savedNormalGeometry.topLeft(),
                      QSize(static_cast<int>(static_cast<float>(m_savedNormalGeometry.width()) * ratio),
                            static_cast<int>(static_cast<float>(m_savedNormalGeometry.height()) * ratio)));
        setGeometry(g);
        if (!fits) {
            move(available.topLeft());
        }
    } else {
        // Content size times zoom, plus the unscaled menu bar; the top left corner stays. A
        // content of 1400 x 800 at zoom 1.5 with a bar of 22 gives 2100 x 1222.
        const QRect g(geometry().topLeft(),
                      QSize(static_cast<int>(static_cast<float>(m_contentSize.width()) * f),
                            static_cast<int>(static_cast<float>(menuHeight()) +
                                             static_cast<float>(m_contentSize.height()) * f)));
        setGeometry(g);
        if (!g.intersects(available)) {
            move(available.topLeft());
        }
        // The window grown by a zoom stays on its screen where the screen
        // holds it.
        ZorvanEditorWindowPlacement::keepOnScreen(this, minimumSize());
    }
    // Updated only now, after the ratio above has used the old value.
    m_previousScale = f;
    // Maximizing waits for another turn of the event loop, because the normal geometry set above
    // is the one the window returns to later.
    if (settings.maximize && fits) {
        QTimer::singleShot(10, this, &ZorvanClientWindow::showWindowMaximizedDelay);
    }
}

void ZorvanClientWindow::showWindowMaximizedDelay() { showMaximized(); }

HResult ZorvanClientWindow::applyInitialGeometry()
{
    ZorvanEditorSetting& settings = ZorvanEditorSetting::instance();
    if (!settings.maximize) {
        setGeometry(QRect(geometry().topLeft(), settings.windowSize));
    }
    // A zoom that no longer fits the screen comes back at the largest that
    // does.
    const int index = largestFittingScale(settings.scaleIndex <= 2 ? static_cast<int>(settings.scaleIndex) : 0);
    (void)setScale(index);
    // The zoom entries were added in the order 0, 1, 2, so the index is also the position.
    // setChecked does not emit the group's triggered signal, so no second resize starts.
    if (m_zoomGroup != nullptr && index < m_zoomGroup->actions().size()) {
        m_zoomGroup->actions().at(index)->setChecked(true);
    }
    return resizeWindow(true);
}

void ZorvanClientWindow::resizeEvent(QResizeEvent* event)
{
    const int m = menuHeight();
    // A size below the minimum is not carried on to the scene and canvas. The height is compared
    // without the menu bar, so a window short by no more than the bar still passes.
    if (event->size().width() < minimumWidth() || event->size().height() < minimumHeight() - m) {
        event->ignore();
        return;
    }
    QMainWindow::resizeEvent(event);
    // Scene and canvas are laid out in canvas units, so their layout does not depend on the zoom:
    // 2560 x 1422 at zoom 2 with a bar of 22 gives 1280 x 700.
    const QSize content(static_cast<int>(static_cast<float>(event->size().width()) / m_scale),
                        static_cast<int>(static_cast<float>(event->size().height() - m) / m_scale));
    if (m_scene != nullptr) {
        m_scene->setSceneRect(0, 0, content.width(), content.height());
    }
    if (m_canvas != nullptr) {
        m_canvas->resize(content);
        if (QWidget* background = m_canvas->editorArea()) {
            background->resize(content);
        }
        if (QWidget* console = m_canvas->consoleArea()) {
            // Centres a strip 1280 units wide and sets the console 122 units into it: x is 122 at
            // a content width of 1280 and 222 at 1480.
            console->move((content.width() - 1280) / 2 + 122, 0);
        }
    }
    Q_EMIT resized(QSize(event->oldSize().width(), event->oldSize().height() - m), content);
}

void ZorvanClientWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (m_screenNumber < 0) {
        return;
    }
    const QDesktopWidget* desktop = QApplication::desktop();
    const int number = desktop != nullptr ? desktop->screenNumber(this) : 0;
    // Another screen, or a different available area on the same one, calls for new limits. The
    // maximise hint is left for event() to set when the mouse button is released.
    if (number != m_screenNumber || availableGeometry() != m_screenGeometry) {
        (void)resizeWindow(false);
    }
}

void ZorvanClientWindow::onScreenChanged(int screen)
{
    if (screen == m_screenNumber) {
        (void)resizeWindow(true);
    }
}

void ZorvanClientWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // The setting follows the window's real state, whether the menu, the title bar or the
        // system changed it.
        ZorvanEditorSetting::instance().maximize = isMaximized();
    }
}

bool ZorvanClientWindow::event(QEvent* event)
{
    // Input taken away for a dialog, the manager or the input list comes back here when the main
    // window is active again.
    if (event->type() == QEvent::WindowActivate && m_gui != nullptr) {
        (void)m_gui->setInputEnabled(true, false);
    }
    // A mouse release on the frame ends a move, during which moveEvent left the hint as it was.
    if (event->type() == QEvent::NonClientAreaMouseButtonRelease) {
        setMaximizeHint(fitsScreen());
    }
    return QMainWindow::event(event);
}

// Library files in and out (the window refuses what it dragged itself).
void ZorvanClientWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this) {
        event->ignore();
        return;
    }
    (void)ZorvanEditorDragDrop::instance().dragEnter(event);
}

void ZorvanClientWindow::dragLeaveEvent(QDragLeaveEvent* event) { (void)ZorvanEditorDragDrop::instance().dragLeave(event); }

void ZorvanClientWindow::dropEvent(QDropEvent* event)
{
    if (event->source() == this) {
        event->ignore();
        return;
    }
    activateWindow();
    raise();
    (void)ZorvanEditorDragDrop::instance().drop(event);
}

void ZorvanClientWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void ZorvanClientWindow::onMenuWindowSize(QAction* action)
{
    // A missing action becomes -1, which scaleFits refuses. The setting is saved only after
    // setScale has succeeded, so a refused or unchanged zoom leaves it untouched.
    const int index = action != nullptr ? action->data().toInt() : -1;
    if (!scaleFits(index)) {
        onMenuWindowShow();  // the check mark stays on the current zoom
        return;
    }
    if (!hlib_failed(setScale(index))) {
        ZorvanEditorSetting::instance().scaleIndex = static_cast<std::uint32_t>(index);
        (void)resizeWindow(true);
    }
}

void ZorvanClientWindow::onMenuWindowSizeMax(bool checked)
{
    // Unchecking is acted on only if the window's minimum size fits the screen; checking is
    // skipped if the window is already maximized.
    if (checked) {
        if (!isMaximized()) {
            setWindowState(windowState() | Qt::WindowMaximized);
        }
    } else if (fitsScreen()) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
    }
    activateWindow();
}

void ZorvanClientWindow::onMenuWindowShow()
{
    if (m_actionMaximize != nullptr) {
        // Without the blocker this refresh would run onMenuWindowSizeMax and change the window.
        const QSignalBlocker block(m_actionMaximize);
        m_actionMaximize->setEnabled(!isFullScreen() && fitsScreen());
        m_actionMaximize->setChecked(isMaximized());
    }
    if (QMenu* zoom = findChild<QMenu*>(QStringLiteral("menuZoom"))) {
        zoom->setEnabled(!isFullScreen());
    }
    if (m_zoomGroup != nullptr) {
        for (QAction* a : m_zoomGroup->actions()) {
            a->setChecked(kZcwScales[a->data().toInt()] == m_scale);
            // A zoom larger than the screen is not offered; its entry says
            // why (tool tip and status tip).
            const QString refusal = a->isChecked() ? QString() : scaleRefusal(a->data().toInt());
            // The current zoom gets no refusal text and so stays enabled, even if the screen has
            // become too small for it.
            a->setEnabled(refusal.isEmpty());
            a->setToolTip(refusal.isEmpty() ? a->text().remove(QLatin1Char('&')) : refusal);
            a->setStatusTip(refusal);
        }
    }
}

// ---------------------------------------------------------------------------
// Close

void ZorvanClientWindow::onMenuExit() { (void)close(); }

// show(), showNormal() and showMaximized() end in this virtual function, so the placement is
// corrected whichever of them is used. Hiding the window, or showing one that is already visible,
// moves nothing.
void ZorvanClientWindow::setVisible(bool visible)
{
    // The saved place is kept where the screen holds the window: a place
    // saved on a screen that is gone or smaller now would leave it partly
    // or wholly off the screen.
    const bool showing = visible && !isVisible();
    // Never smaller than the canvas at its scale, with the menu bar.
    const QSize least(static_cast<int>(1280.0f * m_scale),
                      static_cast<int>(static_cast<float>(menuHeight()) + 700.0f * m_scale));
    if (showing) {
        ZorvanEditorWindowPlacement::keepOnScreen(this, least);
    }
    QMainWindow::setVisible(visible);
    if (showing) {
        // Again with the frame the window got, where it is known now.
        ZorvanEditorWindowPlacement::keepOnScreen(this, least);
    }
}

void ZorvanClientWindow::closeEvent(QCloseEvent* event)
{
    // A close may come round twice. The first one asks; after "Save" it is refused, and
    // runFollowUpAction closes again with m_closeConfirmed set once the save has succeeded. "Don't
    // Save" goes on at once, while "Cancel" or a missing gui keeps the window open.
    if (!m_closeConfirmed) {
        if (m_gui == nullptr) {
            event->ignore();
            return;
        }
        if (!askSaveFirst(QStringLiteral("before Exiting QZ Editor"), kFollowClose)) {
            event->ignore();
            return;
        }
    }
    // The pointers are cleared so that the destructor does not delete the windows again. The
    // "Disconnect" command then goes to the "Sync" thread before the close is accepted.
    delete m_managerWindow;
    m_managerWindow = nullptr;
    delete m_inputListWindow;
    m_inputListWindow = nullptr;
    TMS::AbstractMessage m;
    (void)m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    (void)m.setString("CommandName", "Disconnect");
    (void)m.sendWithWaiting("Sync");
    event->accept();
}

// ---------------------------------------------------------------------------
// Project files

bool ZorvanClientWindow::askSaveFirst(const QString& phrase, std::int32_t followUp)
{
    // A true result means go on now, and only "Don't Save" gives it. After "Save" the result is
    // false because the action has to wait: it is kept in m_followUp and run by
    // onSaveLoadFinished. "Cancel" and a missing gui also give false, but register no follow-up.
    if (m_gui == nullptr) {
        return false;
    }
    (void)m_gui->setInputEnabled(false, false);
    const QString text = QStringLiteral("Save to a File %1 ?").arg(phrase);
    const int answer = ZorvanEditorSeams::instance().question(
        this, QApplication::applicationName(), text,
        QStringList{QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")}, 2);
    if (answer == 0) {
        m_followUp = kFollowNone;
        // The follow-up waits for a save that was really requested.
        if (saveProjectDialog() && m_saveSent) {
            m_followUp = followUp;
        }
        return false;
    }
    return answer == 1;
}

bool ZorvanClientWindow::isProjectPath(const QString& path)
{
    // A NUL inside the text would end the name where the file functions
    // read it, so that another file than the one shown would be opened.
    return !path.contains(QChar(0)) && path.endsWith(QLatin1String(".qzf"), Qt::CaseInsensitive) &&
           path.size() > 4 && !path.endsWith(QLatin1String("/.qzf"), Qt::CaseInsensitive);
}

// Checks a project file and requests its load. A return of 0 says only that the request was
// accepted; the outcome arrives in onSaveLoadFinished. The name, the file's existence and the
// stored model are checked in turn, and a refusal leaves the pending members alone, so an
// operation still under way keeps its record.
HResult ZorvanClientWindow::loadProjectFile(const QString& path)
{
    if (!isProjectPath(path)) {
        ZorvanEditorSeams::instance().message(this, QApplication::applicationName(), tr("Unsupported File!"));
        return 0x80000000u;
    }
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile()) {
        ZorvanEditorSeams::instance().message(this, QApplication::applicationName(), tr("File not found"));
        return 0x80000000u;
    }
    // The model the project was made for, read from the file before
    // anything is sent: one that names no model this editor knows is refused
    // here, as the load itself would refuse it, and nothing changes; one of
    // another model is loaded (its settings taken over by parameter name)
    // and the user is told so at its end. A file whose information cannot be
    // read goes on to the load, which says what is wrong with it.
    const std::string running = MMSFUNC::ProjectFolders::getProductModelName();
    std::string madeFor;
    QString otherModel;
    if (hlib_succeeded(MMSFUNC::ProjectFile::readStoredModel(QFile::encodeName(file.absoluteFilePath()).constData(),
                                                               &madeFor))) {
        switch (MMSFUNC::ProjectFile::fitOfModel(madeFor, running)) {
        case MMSFUNC::ProjectFile::ModelFit::kNoModel: {
            const QString named = madeFor.empty() ? tr("names no console model")
                                                  : tr("names \"%1\", which is no console model this editor knows")
                                                        .arg(QString::fromUtf8(madeFor.c_str()));
            ZorvanEditorSeams::instance().message(
                this, QApplication::applicationName(),
                tr("%1 was not loaded into this %2: the project %3, so its settings cannot be taken over.\n"
                   "Nothing was changed.")
                    .arg(file.fileName(), QString::fromStdString(running), named));
            return 0x80000009u;
        }
        case MMSFUNC::ProjectFile::ModelFit::kOtherModel: otherModel = QString::fromStdString(madeFor); break;
        case MMSFUNC::ProjectFile::ModelFit::kSameModel: break;
        }
    }
    MMSFUNC::LoadItemSelectorForQZ selector;
    (void)selector.setAll(false);
    (void)selector.setOverrides(1);
    (void)selector.setItem(MMSFUNC::LoadItemSelectorForQZ::kWholeProject, 1);
    // Named variables, because the pointers from constData() are valid only as long as these
    // arrays live.
    const QByteArray folder = file.absolutePath().toUtf8();
    const QByteArray name = file.fileName().toUtf8();
    ZorvanFileListFacade facade;
    const HResult r = facade.loadProject(folder.constData(), name.constData(), &selector);
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return r;
    }
    // Only a load that was really sent waits for its end.
    m_pendingProject = file;
    m_pendingType = kPendingLoad;
    m_pendingMadeFor = otherModel;
    if (m_gui != nullptr) {
        (void)m_gui->openView(QStringLiteral("View_ConfirmProgressBarSaveLoad"),
                              QVariantMap{{QStringLiteral("_Message"), QStringLiteral("Loading...")}}, true);
    }
    return 0;
}

// Both "show" and "show.qzf" become "show.qzf", "show.QZF" gets its suffix in small letters, and
// "show.v2" becomes "show.v2.qzf", since v2 counts as part of the name. The result is absolute,
// and passing it in again changes nothing.
QString ZorvanClientWindow::projectSavePath(const QString& path)
{
    // The device control writes the base name with ".qzf"; a name typed
    // without it (the file dialog adds none) gets it here, so that the file
    // written is the file the window waits for.
    const QFileInfo file(path);
    const QString name = file.suffix().compare(QLatin1String("qzf"), Qt::CaseInsensitive) == 0
                             ? file.completeBaseName()
                             : file.fileName();
    return QDir(file.absolutePath()).filePath(name + QLatin1String(".qzf"));
}

HResult ZorvanClientWindow::saveProjectFile(const QString& path, const QString& oldFileName)
{
    // Reset first, so that an early return leaves it false; askSaveFirst relies on it to know
    // whether the end of a save will arrive.
    m_saveSent = false;
    if (path.contains(QChar(0))) {
        ZorvanEditorSeams::instance().message(this, QApplication::applicationName(), tr("Unsupported File!"));
        return 0x80000000u;
    }
    const QFileInfo file(projectSavePath(path));
    const QByteArray folder = file.absolutePath().toUtf8();
    // Passed without the suffix; inner dots stay, so "show.v2.qzf" is sent as "show.v2".
    const QByteArray base = file.completeBaseName().toUtf8();
    const QByteArray old = oldFileName.toUtf8();
    ZorvanFileListFacade facade;
    const HResult r = facade.saveProject(folder.constData(), base.constData(), nullptr,
                                         oldFileName.isEmpty() ? nullptr : old.constData());
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return r;
    }
    m_pendingProject = file;
    m_pendingType = kPendingSave;
    m_pendingMadeFor.clear();
    m_saveSent = true;
    if (m_gui != nullptr) {
        (void)m_gui->openView(QStringLiteral("View_ConfirmProgressBarSaveLoad"),
                              QVariantMap{{QStringLiteral("_Message"), QStringLiteral("Saving...")}}, true);
    }
    return 0;
}

bool ZorvanClientWindow::openProjectDialog()
{
    ZorvanEditorSetting& setting = ZorvanEditorSetting::instance();
    const QString path = ZorvanEditorSeams::instance().openFile(
        this, tr("Open QZF File"), setting.dialogStartFolder(setting.projectFolder), tr("QZF (*.qzf)"));
    // False only when the user cancelled. True does not say that the file was loaded.
    if (path.isEmpty()) {
        return false;
    }
    // The next dialog starts where this one ended, whatever the load does.
    (void)setting.setProjectFolder(QFileInfo(path).absolutePath());
    (void)loadProjectFile(path);
    return true;
}

// True means that a name was chosen and a save tried, not that it was sent; askSaveFirst therefore
// also looks at m_saveSent. That flag is reset here as well, because a cancelled dialog does not
// reach saveProjectFile.
bool ZorvanClientWindow::saveProjectDialog()
{
    m_saveSent = false;
    ZorvanEditorSetting& setting = ZorvanEditorSetting::instance();
    const QString chosen = ZorvanEditorSeams::instance().saveFile(
        this, tr("Save QZF File"), setting.dialogStartFolder(setting.projectFolder), tr("QZF (*.qzf)"));
    if (chosen.isEmpty()) {
        return false;
    }
    (void)setting.setProjectFolder(QFileInfo(chosen).absolutePath());
    const QString path = projectSavePath(chosen);
    const QFileInfo file(path);
    // Typing "show" where "show.qzf" exists gives a path that differs from the typed one, so the
    // question is asked here. Any answer but "Yes" stops before something is written.
    if (path != QFileInfo(chosen).absoluteFilePath() && file.exists()) {
        // The dialog asked about the name typed, not about the file the
        // suffix makes of it.
        const int answer = ZorvanEditorSeams::instance().question(
            this, QApplication::applicationName(),
            tr("%1 already exists.\nDo you want to replace it?").arg(file.fileName()),
            QStringList{QStringLiteral("Yes"), QStringLiteral("No")}, 1);
        if (answer != 0) {
            return false;
        }
    }
    (void)saveProjectFile(path, file.exists() ? file.fileName() : QString());
    return true;
}

HResult ZorvanClientWindow::runFollowUpAction(std::int32_t action)
{
    switch (action) {
    case kFollowClose:
        // Set before close(), which runs closeEvent at once and would otherwise ask about saving
        // again.
        m_closeConfirmed = true;
        (void)close();
        break;
    case kFollowOpenDialog: (void)openProjectDialog(); break;
    // The path was stored by onFileOpenEvent before it asked about saving.
    case kFollowLoadPending: (void)loadProjectFile(m_pendingOpenPath); break;
    case kFollowInitCurrent: (void)sendInitializeCurrent(); break;
    case kFollowInitAll: (void)sendInitializeAll(); break;
    default: break;
    }
    return 0;
}

void ZorvanClientWindow::onSaveLoadFinished(uint32_t type, QString fileName, uint32_t result)
{
    // Only the end of the operation this window sent, and only a real
    // success (result 0), changes the current project: "Aborted." and every
    // failure answer a failure and leave project, title and window as they
    // were.
    const std::int32_t expected = type == 1 ? kPendingSave : kPendingLoad;
    // Type 1 is a save, other types count as loads. Type and absolute path must both match the
    // last request.
    const bool ours = m_pendingType == expected && !fileName.isEmpty() &&
                      QFileInfo(fileName).absoluteFilePath() == m_pendingProject.absoluteFilePath();
    const bool good = ours && result == 0;
    const QString madeFor = ours ? m_pendingMadeFor : QString();
    if (ours) {
        // Cleared before a follow-up runs, because a follow-up load fills these members anew.
        m_pendingType = kPendingNone;
        m_pendingMadeFor.clear();
    }
    if (good) {
        m_currentProject = m_pendingProject;
        // QFileInfo remembers what it read earlier; for a first save that may be that no file
        // exists, and updateTitle would then show "Untitled".
        m_currentProject.refresh();
        (void)ZorvanEditorSetting::instance().setProjectFolder(m_currentProject.absolutePath());
        (void)updateTitle();
    }
    if (good && type != 1 && !madeFor.isEmpty()) {
        // A project of another model: what the load did with it.
        const QString running = QString::fromStdString(MMSFUNC::ProjectFolders::getProductModelName());
        ZorvanEditorSeams::instance().notice(
            this, QApplication::applicationName(),
            tr("%1 was made for a %2. It was loaded into this %3: its settings were taken over by parameter "
               "name, and those the %3 does not have were left out.")
                .arg(m_currentProject.fileName(), madeFor, running));
    }
    if (type != 1) {
        return;
    }
    // A follow-up (close, load, initialise) runs only after a good save.
    const std::int32_t action = m_followUp;
    // Taken out before the test, so a failed save drops the waiting action, and an action that
    // leads to another save does not run twice.
    m_followUp = kFollowNone;
    if (good && action != kFollowNone) {
        (void)runFollowUpAction(action);
    }
}

void ZorvanClientWindow::onMenuFileLoad()
{
    // With "Don't Save" the dialog opens now; with "Save" it opens through kFollowOpenDialog after
    // the save has succeeded.
    if (askSaveFirst(QStringLiteral("before Loading QZF File"), kFollowOpenDialog)) {
        (void)openProjectDialog();
    }
}

void ZorvanClientWindow::onMenuFileSave()
{
    // A plain save must not set off an action left waiting from an earlier question.
    m_followUp = kFollowNone;
    if (m_currentProject.exists() && m_currentProject.isFile()) {
        (void)saveProjectFile(m_currentProject.absoluteFilePath(), m_currentProject.fileName());
    } else {
        (void)saveProjectDialog();
    }
}

void ZorvanClientWindow::onMenuFileSaveAs()
{
    m_followUp = kFollowNone;
    (void)saveProjectDialog();
}

void ZorvanClientWindow::onMenuInitAllMemory()
{
    // The request is sent here only after "Don't Save"; after "Save" runFollowUpAction sends it.
    // onMenuInitCurrentMemory follows the same pattern.
    if (askSaveFirst(QStringLiteral("before Initializing All Memories"), kFollowInitAll)) {
        (void)sendInitializeAll();
    }
}

void ZorvanClientWindow::onMenuInitCurrentMemory()
{
    if (askSaveFirst(QStringLiteral("before Initializing Current Memories"), kFollowInitCurrent)) {
        (void)sendInitializeCurrent();
    }
}

void ZorvanClientWindow::onFileOpenEvent(QString path)
{
    // While input is off, for example during a dialog, a file handed over is ignored without a
    // message.
    if (m_gui != nullptr && !m_gui->inputEnabled()) {
        return;
    }
    // A handed-over path is checked before anything is asked or opened.
    if (!isProjectPath(path)) {
        ZorvanEditorSeams::instance().message(this, QApplication::applicationName(), tr("Unsupported File!"));
        return;
    }
    // Kept in a member because after "Save" the load starts only when the save has ended, long
    // after this call has returned.
    m_pendingOpenPath = path;
    if (askSaveFirst(QStringLiteral("before Loading QZF File"), kFollowLoadPending)) {
        (void)loadProjectFile(path);
    }
}

HResult ZorvanClientWindow::emitLibraryListChanged()
{
    // Reaches the manager window once onMenuSceneLibManager has made and connected it; before
    // that, the signal has no receiver there.
    Q_EMIT libraryListChanged();
    return 0;
}

HResult ZorvanClientWindow::emitSceneListChanged()
{
    Q_EMIT sceneListChanged();
    return 0;
}

}  // namespace ZORVAN

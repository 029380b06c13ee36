#include "ZorvanClientWindow.h"

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSetting.h"
#include "ZorvanEditorWindow.h"

#include "ThreadMessage.h"
#include "ZorvanDeviceControlSenders.h"
#include "ZorvanFileListFacade.h"
#include "ZorvanProductInfo.h"
#include "hlib_debug.h"
#include "mmsf_LoadItemSelectorForQZ.h"
#include "wmsg_WarningManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace ZORVAN {

namespace {

const float kZcwScales[3] = {1.0f, 1.5f, 2.0f};

}  // namespace

ZorvanClientWindow::ZorvanClientWindow(ZorvanClientGUI* gui) : QMainWindow(nullptr), m_gui(gui)
{
    setAcceptDrops(true);
    resize(1280, 700);
    (void)buildView();
    // A normal frame: the title bar and the maximise button are part of
    // how the window is used (and how it is found and raised).
    Qt::WindowFlags flags = windowFlags() & ~Qt::WindowFullscreenButtonHint;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
             Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    buildMenus();
    menuBar()->adjustSize();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        (void)connect(screens.at(i), &QScreen::geometryChanged, this, [this, i] { onScreenChanged(i); });
    }
    (void)connect(this, &ZorvanClientWindow::eventData, this, &ZorvanClientWindow::onFileOpenEvent);
    if (auto* app = qobject_cast<ZorvanApplication*>(QCoreApplication::instance())) {
        (void)connect(app, &ZorvanApplication::fileHandedOver, this, &ZorvanClientWindow::eventData);
        (void)connect(app, &ZorvanApplication::activationRequested, this, [this] {
            if (isMinimized()) {
                showNormal();
            }
            raise();
            activateWindow();
        });
    }
}

ZorvanClientWindow::~ZorvanClientWindow() = default;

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
    m_proxy = m_scene->addWidget(m_canvas);
    if (m_proxy == nullptr) {
        (void)H_DBGBRK();
        return 0x80000000u;
    }
    m_view = new (std::nothrow) ZorvanGraphicsView(m_scene, this);
    if (m_view == nullptr) {
        (void)H_DBGBRK();
        return 0x80000000u;
    }
    m_view->setBackgroundBrush(Qt::black);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setAcceptDrops(false);
    m_view->setAttribute(Qt::WA_AcceptTouchEvents, true);
    m_view->viewport()->setAttribute(Qt::WA_AcceptTouchEvents, true);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setTarget(m_proxy);
    setCentralWidget(m_view);
    return 0;
}

void ZorvanClientWindow::buildMenus()
{
    auto add = [this](QMenu* menu, const QString& text, const char* name, auto slot) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        (void)connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_menuFile = menuBar()->addMenu(tr("&File"));
    (void)add(m_menuFile, tr("&Open..."), "actionFileLoad", &ZorvanClientWindow::onMenuFileLoad);
    (void)add(m_menuFile, tr("&Save"), "actionFileSave", &ZorvanClientWindow::onMenuFileSave);
    (void)add(m_menuFile, tr("Save &As..."), "actionFileSaveAs", &ZorvanClientWindow::onMenuFileSaveAs);
    (void)m_menuFile->addSeparator();
    m_actionInitAll =
        add(m_menuFile, tr("Initialize All Memory"), "actionInitAll", &ZorvanClientWindow::onMenuInitAllMemory);
    m_actionInitCurrent = add(m_menuFile, tr("Initialize Current Memory"), "actionInitCurrent",
                              &ZorvanClientWindow::onMenuInitCurrentMemory);
    (void)m_menuFile->addSeparator();
    (void)add(m_menuFile, tr("E&xit"), "actionExit", &ZorvanClientWindow::onMenuExit);

    m_menuSetup = menuBar()->addMenu(tr("&Setup"));

    m_menuWindow = menuBar()->addMenu(tr("&Window"));
    (void)connect(m_menuWindow, &QMenu::aboutToShow, this, &ZorvanClientWindow::onMenuWindowShow);
    QMenu* zoom = m_menuWindow->addMenu(tr("&Zoom"));
    m_zoomGroup = new QActionGroup(this);
    const char* names[3] = {"actionZoom100", "actionZoom150", "actionZoom200"};
    const QString texts[3] = {tr("100%"), tr("150%"), tr("200%")};
    for (int i = 0; i < 3; ++i) {
        QAction* a = zoom->addAction(texts[i]);
        a->setObjectName(QLatin1String(names[i]));
        a->setCheckable(true);
        a->setData(i);
        m_zoomGroup->addAction(a);
    }
    (void)connect(m_zoomGroup, &QActionGroup::triggered, this, &ZorvanClientWindow::onMenuWindowSize);
    m_actionMaximize = m_menuWindow->addAction(tr("Maximize"));
    m_actionMaximize->setObjectName(QStringLiteral("actionMaximize"));
    m_actionMaximize->setCheckable(true);
    (void)connect(m_actionMaximize, &QAction::triggered, this, &ZorvanClientWindow::onMenuWindowSizeMax);

    m_menuHelp = menuBar()->addMenu(tr("&Help"));
}

QAction* ZorvanClientWindow::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

QWidget* ZorvanClientWindow::editorArea() const { return m_canvas != nullptr ? m_canvas->editorArea() : nullptr; }
QWidget* ZorvanClientWindow::consoleArea() const { return m_canvas != nullptr ? m_canvas->consoleArea() : nullptr; }

int ZorvanClientWindow::menuHeight() const { return menuBar() != nullptr ? menuBar()->height() : 0; }

QPoint ZorvanClientWindow::contentSize() const
{
    return QPoint(static_cast<int>(static_cast<float>(width()) / m_scale),
                  static_cast<int>(static_cast<float>(height() - menuHeight()) / m_scale));
}

HResult ZorvanClientWindow::updateTitle()
{
    const QString project = m_currentProject.exists() && m_currentProject.isFile()
                                ? m_currentProject.completeBaseName()
                                : QStringLiteral("Untitled");
    const QString model = QLatin1String(ZorvanProductInfo::getInstance().getModelName(0));
    setWindowTitle(QStringLiteral("%1 - %2 - %3").arg(project, model, QApplication::applicationName()));
    return 0;
}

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

HResult ZorvanClientWindow::setMenusEnabled(bool enabled)
{
    for (QMenu* m : {m_menuFile, m_menuSetup, m_menuWindow, m_menuHelp}) {
        if (m != nullptr) {
            m->setEnabled(enabled);
        }
    }
    return 0;
}

HResult ZorvanClientWindow::bindParameters() { return 0; }

// ---------------------------------------------------------------------------
// Size and scale

QRect ZorvanClientWindow::availableGeometry() const
{
    if (m_screenOverride.isValid()) {
        return m_screenOverride;
    }
    QScreen* screen = windowHandle() != nullptr ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

bool ZorvanClientWindow::fitsScreen(const QRect& available) const
{
    return available.width() >= minimumWidth() && available.height() >= minimumHeight();
}

bool ZorvanClientWindow::fitsScreen() const { return fitsScreen(availableGeometry()); }

HResult ZorvanClientWindow::setScale(int index)
{
    if (m_view == nullptr || index < 0 || index > 2 || kZcwScales[index] == m_scale) {
        return 0x80000000u;
    }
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
    if (after != before) {
        const bool visible = isVisible();
        setWindowFlags(after);
        if (visible) {
            show();
        }
    }
}

HResult ZorvanClientWindow::resizeWindow(bool adjustMaximize)
{
    if (m_canvas == nullptr) {
        return 0x80000000u;
    }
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
    int maxH = static_cast<int>(static_cast<float>(m) + 850.0f * f);
    int maxW = m_screenGeometry.width();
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
        const QRect g(geometry().topLeft(),
                      QSize(static_cast<int>(static_cast<float>(m_contentSize.width()) * f),
                            static_cast<int>(static_cast<float>(menuHeight()) +
                                             static_cast<float>(m_contentSize.height()) * f)));
        setGeometry(g);
        if (!g.intersects(available)) {
            move(available.topLeft());
        }
    }
    m_previousScale = f;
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
    const int index = settings.scaleIndex <= 2 ? static_cast<int>(settings.scaleIndex) : 0;
    (void)setScale(index);
    if (m_zoomGroup != nullptr && index < m_zoomGroup->actions().size()) {
        m_zoomGroup->actions().at(index)->setChecked(true);
    }
    return resizeWindow(true);
}

void ZorvanClientWindow::resizeEvent(QResizeEvent* event)
{
    const int m = menuHeight();
    if (event->size().width() < minimumWidth() || event->size().height() < minimumHeight() - m) {
        event->ignore();
        return;
    }
    QMainWindow::resizeEvent(event);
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
        ZorvanEditorSetting::instance().maximize = isMaximized();
    }
}

bool ZorvanClientWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && m_gui != nullptr) {
        (void)m_gui->setInputEnabled(true, false);
    }
    if (event->type() == QEvent::NonClientAreaMouseButtonRelease) {
        setMaximizeHint(fitsScreen());
    }
    return QMainWindow::event(event);
}

void ZorvanClientWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void ZorvanClientWindow::onMenuWindowSize(QAction* action)
{
    const int index = action != nullptr ? action->data().toInt() : -1;
    if (!hlib_failed(setScale(index))) {
        ZorvanEditorSetting::instance().scaleIndex = static_cast<std::uint32_t>(index);
        (void)resizeWindow(true);
    }
}

void ZorvanClientWindow::onMenuWindowSizeMax(bool checked)
{
    if (checked && fitsScreen()) {
        showMaximized();
    } else {
        showNormal();
    }
}

void ZorvanClientWindow::onMenuWindowShow()
{
    if (m_actionMaximize != nullptr) {
        m_actionMaximize->setEnabled(fitsScreen());
        m_actionMaximize->setChecked(isMaximized());
    }
    if (m_zoomGroup != nullptr) {
        for (QAction* a : m_zoomGroup->actions()) {
            a->setChecked(kZcwScales[a->data().toInt()] == m_scale);
        }
    }
}

// ---------------------------------------------------------------------------
// Close

void ZorvanClientWindow::onMenuExit() { (void)close(); }

void ZorvanClientWindow::closeEvent(QCloseEvent* event)
{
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

HResult ZorvanClientWindow::loadProjectFile(const QString& path)
{
    const QFileInfo file(path);
    if (file.suffix().toLower() != QLatin1String("qzf")) {
        ZorvanEditorSeams::instance().message(this, QApplication::applicationName(), tr("Unsupported File!"));
        return 0x80000000u;
    }
    m_pendingProject = file;
    MMSFUNC::LoadItemSelectorForQZ selector;
    (void)selector.setAll(false);
    (void)selector.setOverrides(1);
    (void)selector.setItem(MMSFUNC::LoadItemSelectorForQZ::kWholeProject, 1);
    const QByteArray folder = file.absolutePath().toUtf8();
    const QByteArray name = file.fileName().toUtf8();
    ZorvanFileListFacade facade;
    const HResult r = facade.loadProject(folder.constData(), name.constData(), &selector);
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return r;
    }
    if (m_gui != nullptr) {
        (void)m_gui->openView(QStringLiteral("View_ConfirmProgressBarSaveLoad"),
                              QVariantMap{{QStringLiteral("_Message"), QStringLiteral("Loading...")}}, true);
    }
    return 0;
}

HResult ZorvanClientWindow::saveProjectFile(const QString& path, const QString& oldFileName)
{
    const QFileInfo file(path);
    m_pendingProject = file;
    m_saveSent = false;
    const QByteArray folder = file.absolutePath().toUtf8();
    const QByteArray base = file.completeBaseName().toUtf8();
    const QByteArray old = oldFileName.toUtf8();
    ZorvanFileListFacade facade;
    const HResult r = facade.saveProject(folder.constData(), base.constData(), nullptr,
                                         oldFileName.isEmpty() ? nullptr : old.constData());
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return r;
    }
    m_saveSent = true;
    if (m_gui != nullptr) {
        (void)m_gui->openView(QStringLiteral("View_ConfirmProgressBarSaveLoad"),
                              QVariantMap{{QStringLiteral("_Message"), QStringLiteral("Saving...")}}, true);
    }
    return 0;
}

bool ZorvanClientWindow::openProjectDialog()
{
    const QString path = ZorvanEditorSeams::instance().openFile(
        this, tr("Open QZF File"), ZorvanEditorSetting::instance().projectFolder, tr("QZF (*.qzf)"));
    if (path.isEmpty()) {
        return false;
    }
    (void)loadProjectFile(path);
    return true;
}

bool ZorvanClientWindow::saveProjectDialog()
{
    m_saveSent = false;
    const QString path = ZorvanEditorSeams::instance().saveFile(
        this, tr("Save QZF File"), ZorvanEditorSetting::instance().projectFolder, tr("QZF (*.qzf)"));
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo file(path);
    (void)saveProjectFile(path, file.exists() ? file.fileName() : QString());
    return true;
}

HResult ZorvanClientWindow::runFollowUpAction(std::int32_t action)
{
    switch (action) {
    case kFollowClose:
        m_closeConfirmed = true;
        (void)close();
        break;
    case kFollowOpenDialog: (void)openProjectDialog(); break;
    case kFollowLoadPending: (void)loadProjectFile(m_pendingOpenPath); break;
    case kFollowInitCurrent: (void)sendInitializeCurrent(); break;
    case kFollowInitAll: (void)sendInitializeAll(); break;
    default: break;
    }
    return 0;
}

void ZorvanClientWindow::onSaveLoadFinished(uint32_t type, QString fileName, uint32_t result)
{
    if (result == 0) {
        if (fileName == m_pendingProject.absoluteFilePath()) {
            m_currentProject = m_pendingProject;
            (void)ZorvanEditorSetting::instance().setProjectFolder(m_currentProject.absolutePath());
            (void)updateTitle();
        }
        if (type == 1 && m_followUp != kFollowNone) {
            const std::int32_t action = m_followUp;
            m_followUp = kFollowNone;
            (void)runFollowUpAction(action);
        }
    }
    if (type == 1) {
        m_followUp = kFollowNone;
    }
}

void ZorvanClientWindow::onMenuFileLoad()
{
    if (askSaveFirst(QStringLiteral("before Loading QZF File"), kFollowOpenDialog)) {
        (void)openProjectDialog();
    }
}

void ZorvanClientWindow::onMenuFileSave()
{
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
    if (m_gui != nullptr && !m_gui->inputEnabled()) {
        return;
    }
    m_pendingOpenPath = path;
    if (askSaveFirst(QStringLiteral("before Loading QZF File"), kFollowLoadPending)) {
        (void)loadProjectFile(path);
    }
}

HResult ZorvanClientWindow::emitLibraryListChanged()
{
    Q_EMIT libraryListChanged();
    return 0;
}

HResult ZorvanClientWindow::emitSceneListChanged()
{
    Q_EMIT sceneListChanged();
    return 0;
}

}  // namespace ZORVAN

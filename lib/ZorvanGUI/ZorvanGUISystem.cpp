#include "ZorvanGUISystem.h"

#include "ZorvanUserDefinedKeyManager.h"

#include "ZorvanDebugConsoleWindow.h"
#include "ZorvanGUIBridgeThread.h"
#include "ZorvanGUIResources.h"
#include "ZorvanKeyGUIServices.h"
#include "ZorvanSceneFacade.h"

#include "mmsx_MMSExplorer.h"

#include "ThreadRepository.h"
#include "ZorvanCopyBuffer.h"
#include "ZorvanProductInfo.h"
#include "expr_StandardSet.h"
#include "faderbank_AbstractFaderBank.h"
#include "faderbank_DCAChList.h"
#include "hlib_debug.h"
#include "mmsf_FieldCollection.h"
#include "mms_Field.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>

#include <cstring>
#include <string>

namespace ZORVAN {

namespace {

// Last selected-channel module per channel kind 0-14.
const std::int32_t kZgsLastModuleDefaults[15] = {
    kNoModuleId, kNoModuleId, kNoModuleId, 0, 0, 0, 8, 1, kNoModuleId, 2, 2, kNoModuleId, 2, 3, 2,
};

}  // namespace

ZorvanGUISystem::ZorvanGUISystem() : UIWidgets::GUISystem(&m_models, &m_expressions)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
        (void)connect(gui, &QGuiApplication::lastWindowClosed, this, &ZorvanGUISystem::onCloseLastWindow);
    }
    if (app != nullptr) {
        app->installEventFilter(this);
    }
    (void)loadConsoleFonts();

    if (ZorvanProductInfo::getInstance().isDebugConsoleEnabled()) {
        auto* window = new ZorvanDebugConsoleWindow(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose, true);
        window->show();
        m_debugConsoleWindow = window;
    }

    // The warning table: the system rows under the language tag "JPN".
    m_warningTable = new (std::nothrow) WMSG::WarningMessageTableStatic;
    if (m_warningTable != nullptr) {
        std::uint32_t count = 0;
        const WMSG::WarningMessageEntry* rows = WMSG::warningMessageTable(&count);
        (void)m_warningTable->init("JPN", rows, count);
        WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
        (void)manager.setTable(m_warningTable);
        (void)manager.addCallback(this);
    }
    // The process-wide copy buffer lives as long as the GUI system that made
    // it (a second GUI system, as in tools and tests, leaves it alone).
    m_ownsCopyBuffer = !hlib_failed(ZorvanCopyBuffer::create());

    for (std::size_t i = 0; i < m_lastModule.size(); ++i) {
        m_lastModule[i] = kZgsLastModuleDefaults[i];
    }
    for (auto& flag : m_pendingEvents) {
        flag.store(false);
    }

    (void)qRegisterMetaType<MMSFUNC::LoadPreCheckResult>("MMSFUNC::LoadPreCheckResult");
    (void)qRegisterMetaType<TMS::AbstractMessage>("TMS::AbstractMessage");
    setProgressReceiver(this);
    m_keyServices = std::make_unique<ZorvanKeyGUIServices>(this);
    KeyServices services = getKeyServices();
    services.gui = m_keyServices.get();
    setKeyServices(services);
}

ZorvanGUISystem::~ZorvanGUISystem()
{
    // The decoding thread holds a call back into this object in the
    // process-wide resource cache: it ends, and the call goes, first.
    endBuildingAhead();
    m_eventTimerArmed.store(true);  // no mark posts a start any more
    if (progressReceiver() == this) {
        setProgressReceiver(nullptr);
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
    detachWarnings();
    // The explorer lets go of its parameters before the models go.
    delete m_mmsExplorer;
    m_mmsExplorer = nullptr;
    // The user-defined keys end with the bindings, while the key services
    // are still published: a scene key unregisters its listener from the
    // process-wide scene facade through them.
    releaseModelBindings();
    if (getKeyServices().gui == m_keyServices.get()) {
        KeyServices services = getKeyServices();
        services.gui = nullptr;
        setKeyServices(services);
    }
    delete m_debugConsoleWindow.data();
    if (m_bridge != nullptr && m_bridge->guiSystem() == this) {
        m_bridge = nullptr;
    }
    if (m_ownsCopyBuffer) {
        (void)ZorvanCopyBuffer::destroy();
        m_ownsCopyBuffer = false;
    }
}

void ZorvanGUISystem::detachWarnings()
{
    // The manager must not reach the table or this callback once they are
    // gone: unregister first, drop the manager's table, then delete it.
    WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
    (void)manager.removeCallback(this);
    if (m_warningTable != nullptr) {
        (void)manager.release();
        delete m_warningTable;
        m_warningTable = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Attachment and the GUI model

HResult ZorvanGUISystem::attachModel(TMS::AbstractThread* systemThread, TMS::AbstractThread* owner)
{
    if (m_systemThread != nullptr || m_expressionsRegistered) {
        return 0x80000000u;
    }
    (void)m_facades.init("GUI", owner);
    m_systemThread = systemThread;
    if (m_systemThread != nullptr) {
        (void)m_systemThread->start(TMS::AbstractMessage::getEmptyParameterMap());
    }
    unsigned count = 0;
    const Expression::StandardExpression* rows = Expression::getStandardExpressions(&count);
    for (unsigned i = 0; i < count; ++i) {
        if (rows[i].expression != nullptr) {
            (void)m_expressions.addExpression(rows[i].id, rows[i].expression);
        }
    }
    m_expressionsRegistered = true;
    // The memory explorer, a developer's window, when the settings ask for
    // it: filled at each memory start, emptied before the models go.
    if (m_mmsExplorer == nullptr && ZorvanProductInfo::getInstance().isMMSExplorerEnabled()) {
        auto* explorer = new UI::MMSExplorer();
        connect(this, &ZorvanGUISystem::releasingModels, explorer, &UI::MMSExplorer::releaseModels);
        m_mmsExplorer = explorer;
    }
    return 0;
}

HResult ZorvanGUISystem::buildGUIModel()
{
    HResult r = m_facades.buildFacade(true, 2, kGuiSubscriberId, false);
    if (hlib_failed(r)) {
        return r;
    }
    r = 0;
    MMSFUNC::FieldCollectionForQZ fields;
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        MMS::Field* field = fields.getField(i);
        const MMSFUNC::FieldInfo* info = fields.getFieldInfo(i);
        if (field == nullptr || info == nullptr || info->name == nullptr) {
            continue;
        }
        auto* core = new (std::nothrow) ModelFramework::ModelCore(field, true, nullptr, kGuiSubscriberId);
        if (core == nullptr) {
            r = 0x80000000u;
            continue;
        }
        m_cores[i] = core;
        const std::string path = std::string("/") + info->name;
        (void)m_models.addPath(path.c_str());
        (void)m_models.addCore(core, path.c_str());
    }
    (void)refreshView(QString(), true);
    return r;
}

// Bindings into the model cores end before the cores do: the strips' fader
// banks, the views (every widget of a view holds the handles of its
// parameters), whatever follows releasingModels, the observed parameters,
// the scene watchers and the key manager, then the cores and the facades
// under them.
void ZorvanGUISystem::releaseModelBindings()
{
    delete m_chStripCollection;
    m_chStripCollection = nullptr;
    endBuildingAhead();  // a memory ready again builds the list again
    deleteViewInstances();
    Q_EMIT releasingModels();
    releaseObservedParameter(m_selectedChannel);
    releaseObservedParameter(m_delayFrameRate);
    (void)ZorvanSceneFacade::instance().release();
    delete m_udKeyManager;
    m_udKeyManager = nullptr;
    for (auto& core : m_cores) {
        if (core != nullptr) {
            (void)m_models.removeCore(core);
            delete core;
            core = nullptr;
        }
    }
    (void)m_facades.releaseFacade();
}

void ZorvanGUISystem::deleteViewInstances()
{
    // A persistent view is kept by its holder between openings: it goes too.
    // Deleting one view may delete others (its children): each is looked up
    // again through its holder, which forgets a view as it is destroyed.
    for (UIWidgets::ViewHolder* holder : findChildren<UIWidgets::ViewHolder*>()) {
        delete holder->view();
    }
}

HResult ZorvanGUISystem::releaseViews()
{
    // Bindings into the cores end before the cores do: the views go first.
    // Their layers still name them; a holder without its instance answers
    // every later request as failed. (The courses are not walked here: their
    // owner may have gone before the last window's close.)
    releaseModelBindings();
    (void)refreshView(QString(), true);
    return 0;
}

ModelFramework::IModelData* ZorvanGUISystem::observeParameter(const char* address)
{
    ModelFramework::IModelData* data = nullptr;
    if (hlib_failed(m_models.getModelDataByPath(&data, address, static_cast<unsigned>(std::strlen(address)))) ||
        data == nullptr) {
        return nullptr;
    }
    if (hlib_failed(data->addObserver(this))) {
        (void)data->release();
        return nullptr;
    }
    return data;
}

void ZorvanGUISystem::releaseObservedParameter(ModelFramework::IModelData*& data)
{
    if (data != nullptr) {
        (void)data->removeObserver(this);
        (void)data->release();
        data = nullptr;
    }
}

HResult ZorvanGUISystem::onMMSStateChanged(std::int32_t state)
{
    if (state == 1) {
        for (ModelFramework::ModelCore* core : m_cores) {
            if (core != nullptr) {
                return 0;  // the model is built once per run
            }
        }
        if (hlib_failed(buildGUIModel())) {
            return 0x80000000u;
        }
        (void)onModelReady(true);
        if (auto* explorer = qobject_cast<UI::MMSExplorer*>(m_mmsExplorer)) {
            for (ModelFramework::ModelCore* core : m_cores) {
                if (core != nullptr) {
                    (void)explorer->addModel(core);
                }
            }
        }
        if (m_mmsExplorer != nullptr) {
            m_mmsExplorer->show();
        }
        m_chStripCollection = createChStripCollection();
        if (m_chStripCollection != nullptr) {
            (void)m_chStripCollection->setModelDataCollection(&m_models);
        }
        (void)FaderBank::DCAChList::getInstance().setModelDataCollection(&m_models);
        // The DCA members follow the memory: rebuilt after each delivery
        // pass that changed it (ZorvanGUISystem_Delivery.cpp).
        (void)FaderBank::DCAChList::getInstance().update();
        (void)openView(QStringLiteral("View_SystemMessage"), QVariantMap(), true);
        if (m_warningTimer == 0) {
            m_warningTimer = startTimer(kWarningPeriodMs, Qt::CoarseTimer);
        }
        m_udKeyManager = new (std::nothrow) ZorvanUDKeyManager(&m_models);
        (void)ZorvanSceneFacade::instance().initialize(&m_models);
        m_selectedChannel = observeParameter("/ConsoleSetup/Common:0/SelectedCH:0");
        m_delayFrameRate = observeParameter("/ConsoleSetup/Preference:0/Delay:0/Frame:0");
        (void)applyDelayFrameRate();
        return 0;
    }
    if (state == 2) {
        if (m_mmsExplorer != nullptr) {
            m_mmsExplorer->close();
        }
        return releaseViews();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// System information

TMS::AbstractThread* ZorvanGUISystem::bridgeThread() const
{
    TMS::AbstractThread* t = TMS::findThread("GUIBridge");
    if (t != nullptr && !t->isNull()) {
        return t;
    }
    return m_bridge;
}

HResult ZorvanGUISystem::onChangeSystemInfo()
{
    TMS::AbstractThread* t = bridgeThread();
    if (t == nullptr || t->isNull()) {
        return 0;
    }
    if (t->isSystemInfoChanged("MMSState", 0, true)) {
        HVariant v;
        (void)t->getSystemInfo(&v, "MMSState", 0);
        const std::int32_t state = v.toInt();
        if (state != m_mmsState) {
            m_mmsState = state;
            (void)onMMSStateChanged(state);
            if (state == 1) {
                startBuildingAhead();
            }
        }
    }
    const bool productChanged = t->isSystemInfoChanged("ProductState", 0, true);
    const bool runChanged = t->isSystemInfoChanged("RunMode", 0, true);
    if (productChanged || runChanged) {
        HVariant p;
        HVariant m;
        (void)t->getSystemInfo(&p, "ProductState", 0);
        (void)t->getSystemInfo(&m, "RunMode", 0);
        const std::int32_t product = p.toInt();
        const std::int32_t run = m.toInt();
        if (product != m_productState || run != m_runMode) {
            m_productState = product;
            m_runMode = run;
            if (product == 1 && run >= 0 && run <= 3) {
                (void)onRunModeChanged(run + 1);
            }
        }
    }
    if (t->isSystemInfoChanged("DebugState", 0, true)) {
        HVariant v;
        (void)t->getSystemInfo(&v, "DebugState", 0);
        const bool capture = v.toInt() != 0;
        if (capture != m_captureEnabled) {
            m_captureEnabled = capture;
            (void)WMSG::showWarning(capture ? "WMID_CAPTURE_ENABLED" : "WMID_CAPTURE_DISABLED");
        }
        (void)refreshView(QString(), true);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Shutdown

void ZorvanGUISystem::killTimer(int& id)
{
    if (id != 0) {
        QObject::killTimer(id);
        id = 0;
    }
}

void ZorvanGUISystem::onCloseLastWindow()
{
    if (m_shutDown) {
        return;
    }
    m_shutDown = true;
    (void)setShuttingDown();
    // Every timer of this object stops here: none may fire into the parts
    // released below.
    killTimer(m_eventTimer);
    m_eventTimerArmed.store(true);  // marks from now on post nothing into the Qt thread
    killTimer(m_warningTimer);
    killTimer(m_viewStateTimer);
    endBuildingAhead();  // the decoding thread ends before the views and the pictures go
    if (progressReceiver() == this) {
        setProgressReceiver(nullptr);
    }
    delete m_mmsExplorer;
    m_mmsExplorer = nullptr;
    (void)releaseViews();
    if (m_systemThread != nullptr) {
        (void)m_systemThread->release();
    }
    detachWarnings();
    delete m_udKeyManager;
    m_udKeyManager = nullptr;
    releaseObservedParameter(m_selectedChannel);
    releaseObservedParameter(m_delayFrameRate);
    (void)ZorvanSceneFacade::instance().release();
    if (m_debugConsoleWindow != nullptr) {
        m_debugConsoleWindow->close();
        delete m_debugConsoleWindow.data();
    }
}

// ---------------------------------------------------------------------------
// Hooks and accessors

QWidget* ZorvanGUISystem::focusWidget() { return QApplication::focusWidget(); }
HResult ZorvanGUISystem::requestLibraryDrag(const QString&, const QString&) { return 0; }
QString ZorvanGUISystem::selectLogFileName(const QString&) { return QString(); }
HResult ZorvanGUISystem::setLogFileFolder(const QString&) { return 0; }
HResult ZorvanGUISystem::refreshMenu() { return 0; }
HResult ZorvanGUISystem::onOtherEvent(std::uint32_t) { return 0; }
HResult ZorvanGUISystem::registerViews() { return 0; }
HResult ZorvanGUISystem::onRunModeChanged(std::int32_t) { return 0; }
HResult ZorvanGUISystem::onSpareHook() { return 0; }
HResult ZorvanGUISystem::onLibraryAvailable(bool) { return 0; }
HResult ZorvanGUISystem::onModelReady(bool) { return 0; }
HResult ZorvanGUISystem::onChannelViewShown(bool) { return 0; }
HResult ZorvanGUISystem::onFxViewShown(int, bool) { return 0; }
FaderBank::IChStripCollection* ZorvanGUISystem::createChStripCollection() { return nullptr; }

QObject* ZorvanGUISystem::getDebugConsoleWindow() const { return m_debugConsoleWindow.data(); }

std::int32_t ZorvanGUISystem::getLastModule(std::int32_t kind) const
{
    return kind >= 0 && kind < static_cast<std::int32_t>(m_lastModule.size())
               ? m_lastModule[static_cast<std::size_t>(kind)]
               : kNoModuleId;
}

HResult ZorvanGUISystem::setLastModule(std::int32_t kind, std::int32_t moduleId)
{
    if (kind < 0 || kind >= static_cast<std::int32_t>(m_lastModule.size())) {
        return 0x80000000u;
    }
    if ((moduleId >= 0 && moduleId < 22) || moduleId == kNoModuleId) {
        m_lastModule[static_cast<std::size_t>(kind)] = moduleId;
    }
    return 0;
}

}  // namespace ZORVAN

// The delivery of worker-thread events into the Qt thread: pending event
// flags handled by the 30 ms timer (which runs only while events are
// pending), the timers' dispatch, the observed parameters and the
// device-control replies for the diagnostic screens.
#include "ZorvanGUISystem.h"
#include "ZorvanUserDefinedKeyManager.h"

#include "ZorvanSceneFacade.h"

#include "expr_NumericKinds.h"
#include "faderbank_DCAChList.h"
#include "hlib_debug.h"
#include "mmsx_MMSExplorer.h"
#include "wmsg_WarningManager.h"

#include <QMetaObject>
#include <QThread>
#include <QTimerEvent>

#include <cstring>

namespace ZORVAN {

HResult ZorvanGUISystem::markEventPending(std::uint32_t id)
{
    if (id >= kEventCount) {
        return 0x80000000u;
    }
    // Flag first, then the timer: a pass that finds nothing pending clears
    // the armed state and looks at the flags once more (both sequentially
    // consistent), so a mark is never left without a running timer.
    m_pendingEvents[id].store(true);
    if (!m_eventTimerArmed.exchange(true)) {
        if (QThread::currentThread() == thread()) {
            startEventTimer();
        } else {
            // By name, carrying nothing; dropped with the GUI system when it
            // goes first.
            (void)QMetaObject::invokeMethod(this, "startEventTimer", Qt::QueuedConnection);
        }
    }
    return 0;
}

void ZorvanGUISystem::startEventTimer()
{
    if (m_eventTimer == 0 && !m_shutDown) {
        m_eventTimer = startTimer(kEventPeriodMs, Qt::CoarseTimer);
    }
}

bool ZorvanGUISystem::isEventPending(std::uint32_t id) const
{
    return id < kEventCount && m_pendingEvents[id].load(std::memory_order_acquire);
}

void ZorvanGUISystem::timerEvent(QTimerEvent* e)
{
    const int id = e->timerId();
    if (id == 0) {
        return;
    }
    if (id == m_eventTimer) {
        (void)pendingEventPass();
    } else if (id == m_viewStateTimer) {
        (void)updateViewStates();
    } else if (id == m_aheadTimer) {
        buildAheadStep();
    } else if (id == m_warningTimer) {
        (void)pollWarnings();
        // Nothing stands that could expire or be acknowledged: the poll
        // sleeps until the next warning is raised (followWarnings).
        if (!WMSG::WarningManager::getInstance().hasActiveWarnings()) {
            killTimer(m_warningTimer);
        }
    }
}

HResult ZorvanGUISystem::pendingEventPass()
{
    quint32 handled = 0;
    for (std::uint32_t id = 0; id < kEventCount; ++id) {
        // Cleared before the handler runs: a raise during the handler is
        // handled in the next pass, any number of raises between two passes
        // once.
        if (m_pendingEvents[id].exchange(false, std::memory_order_acq_rel)) {
            (void)onReceiveEvent(id);
            handled |= 1u << id;
        }
    }
    // Nothing left for the next pass: the timer sleeps until the next mark.
    bool pending = false;
    for (const auto& flag : m_pendingEvents) {
        pending = pending || flag.load();
    }
    if (!pending) {
        killTimer(m_eventTimer);
        m_eventTimerArmed.store(false);
        for (const auto& flag : m_pendingEvents) {
            pending = pending || flag.load();
        }
        if (pending && !m_eventTimerArmed.exchange(true)) {
            startEventTimer();  // marked while the timer was being stopped
        }
    }
    if (handled != 0) {
        // A pass that delivered changes may have changed DCA assignments:
        // the member lists are rebuilt now when they were marked (nothing
        // polls them while nothing changes).
        if (core(0) != nullptr) {
            (void)FaderBank::DCAChList::getInstance().update();
        }
        Q_EMIT eventsDelivered(handled);
    }
    return 0;
}

HResult ZorvanGUISystem::onReceiveEvent(std::uint32_t id)
{
    switch (id) {
    case 0: (void)onMemoryChangedEvent(); break;
    case 1: (void)onRecalledEvent(); break;
    case 2: (void)onSceneListEvent(); break;
    case 3: (void)onLibraryEvent(); break;
    case 4: (void)onSaveLoadEvent(); break;
    case 5: (void)onProjectChangedEvent(); break;
    case 6: (void)onSpareEvent(); break;
    case 7: (void)onNetworkEvent(); break;
    default:
        if (id < 16) {
            H_LOG("[E] ZorvanGUISystem::onReceiveEvent - unknown event ID = %d\n", static_cast<int>(id));
        } else {
            (void)onOtherEvent(id);
        }
        break;
    }
    return 0;
}

HResult ZorvanGUISystem::notifyAllViews(const QVariantMap& args)
{
    return notifyView(args, QString(), QString(), true);
}

HResult ZorvanGUISystem::onMemoryChangedEvent()
{
    for (ModelFramework::ModelCore* core : m_cores) {
        if (core != nullptr) {
            core->processChanges();
        }
    }
    return 0;
}

HResult ZorvanGUISystem::onRecalledEvent()
{
    (void)refreshViews();
    (void)notifyAllViews(QVariantMap{{QStringLiteral("_NotificationType"), QStringLiteral("_Recalled")}});
    return 0;
}

HResult ZorvanGUISystem::onSceneListEvent()
{
    (void)ZorvanSceneFacade::instance().notifyCallbacks();
    (void)refreshView(QStringLiteral("View_ServiceScene"), false);
    return 0;
}

HResult ZorvanGUISystem::onLibraryEvent()
{
    (void)refreshView(QStringLiteral("View_ServiceLibrary"), false);
    return 0;
}

HResult ZorvanGUISystem::onSaveLoadEvent()
{
    (void)refreshView(QStringLiteral("View_SettingSaveLoad"), false);
    return 0;
}

HResult ZorvanGUISystem::onProjectChangedEvent()
{
    if (m_runMode == 0) {
        const std::int32_t mode = readParameter("/StaticSetup/Preference:0/HomeKey:0/Mode:0").toInt();
        (void)openView(mode == 3 ? QStringLiteral("View_SelChView") : QStringLiteral("View_Overview"),
                       QVariantMap(), true);
    }
    (void)refreshViews();
    (void)notifyAllViews(QVariantMap{{QStringLiteral("_NotificationType"), QStringLiteral("_ProjectChanged")}});
    return 0;
}

HResult ZorvanGUISystem::onSpareEvent() { return 0; }

HResult ZorvanGUISystem::onNetworkEvent()
{
    (void)refreshView(QStringLiteral("View_SettingNetwork"), false);
    return 0;
}

HResult ZorvanGUISystem::refreshViews()
{
    H_LOG("*** ZorvanGUISystem::refreshViews\n");
    FaderBank::DCAChList& dca = FaderBank::DCAChList::getInstance();
    (void)dca.setDirty();
    (void)dca.update();
    if (m_udKeyManager != nullptr) {
        (void)m_udKeyManager->rebuildAllKeys();
    }
    (void)refreshView(QString(), false);
    (void)updateCurrentView();
    if (auto* explorer = qobject_cast<UI::MMSExplorer*>(m_mmsExplorer)) {
        (void)explorer->refresh();
    }
    return 0;
}

HResult ZorvanGUISystem::onChangeModelData(ModelFramework::IModelData* sender, unsigned /*reason*/)
{
    if (sender == nullptr) {
        return 0;
    }
    if (sender == m_selectedChannel) {
        // The states again after the update: the FX page's state follows the
        // newly selected channel (an FX return picks page 1 or 2).
        (void)updateViewStates();
        const int fxState = getFxViewState();
        (void)onFxViewShown(0, fxState == 1);
        (void)onFxViewShown(1, fxState == 2);
    } else if (sender == m_delayFrameRate) {
        (void)applyDelayFrameRate();
    }
    return 0;
}

HResult ZorvanGUISystem::applyDelayFrameRate()
{
    if (m_delayFrameRate == nullptr) {
        return 0x80000000u;
    }
    // Values outside 0-5 are refused there and leave the rate unchanged.
    (void)Expression::DelayTimeFrameExpression::setFrameRate(m_delayFrameRate->getValue());
    return 0;
}

HVariant ZorvanGUISystem::readParameter(const char* address)
{
    HVariant v;
    ModelFramework::IModelData* data = nullptr;
    if (address != nullptr &&
        !hlib_failed(m_models.getModelDataByPath(&data, address, static_cast<unsigned>(std::strlen(address)))) &&
        data != nullptr) {
        v = data->getValue();
        (void)data->release();
    }
    return v;
}

HResult ZorvanGUISystem::writeParameter(const char* address, const HVariant& value)
{
    ModelFramework::IModelData* data = nullptr;
    if (address == nullptr ||
        hlib_failed(m_models.getModelDataByPath(&data, address, static_cast<unsigned>(std::strlen(address)))) ||
        data == nullptr) {
        return 0x80000000u;
    }
    const HResult r = data->setValue(value, 0);
    (void)data->release();
    return r;
}

void ZorvanGUISystem::onReceiveMessage(TMS::AbstractMessage message)
{
    if (message.getCommandId() != 0) {
        return;
    }
    const char* nameText = message.getParameter("CommandName").toString();
    const char* targetText = message.getParameter("Target").toString();
    const char* reasonText = message.getParameter("Reason").toString();
    const QString name = QString::fromUtf8(nameText != nullptr ? nameText : "");
    const QString target = QString::fromUtf8(targetText != nullptr ? targetText : "");
    const QString reason = QString::fromUtf8(reasonText != nullptr ? reasonText : "");
    auto args = [](const char* event) {
        return QVariantMap{{QStringLiteral("_View_Event"), QLatin1String(event)}};
    };
    const QString confirm = QStringLiteral("View_ConfirmInitializeMemory");
    const QString upper = QStringLiteral("LayerDiagUpper");
    const QString diagLayer = QStringLiteral("LayerDiag");
    if (name == QLatin1String("Re:Initialize")) {
        if (target == QLatin1String("All")) {
            (void)notifyView(args("InitializeAllMemories"), upper, confirm, true);
            (void)notifyView(args("InitializeAllMemories"), diagLayer, QStringLiteral("View_Diag"), true);
        } else if (target == QLatin1String("Current")) {
            (void)notifyView(args("InitializeCurrentMemories"), upper, confirm, true);
        } else if (target == QLatin1String("QB48-K")) {
            (void)notifyView(args("InitializeSlot"), upper, confirm, true);
        }
    } else if (name == QLatin1String("Re:Backup")) {
        if (target == QLatin1String("System") && reason == QLatin1String("FaderCalib")) {
            (void)notifyView(args("BackupFaderCalib"), diagLayer, QStringLiteral("View_Maintenance"), true);
            (void)notifyView(args("BackupFaderCalib"), diagLayer, QStringLiteral("View_Diag"), true);
        }
    }
}

}  // namespace ZORVAN

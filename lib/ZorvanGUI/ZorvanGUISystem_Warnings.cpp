// Save/load progress notifications and the display of warnings: the strip
// for levels below 10, "View_ConfirmWarning" for confirmations (each told
// of its own class, whatever the other shows), forwarding of marked
// warnings to the console.
#include "ZorvanGUISystem.h"

#include "ThreadMessage.h"
#include "ZorvanProductInfo.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <mutex>
#include <utility>
#include <variant>

namespace ZORVAN {

std::int32_t ZorvanGUISystem::onSaveLoadProgress(SaveLoadProgress progress)
{
    if (QThread::currentThread() != thread()) {
        // Reports come from the device-control thread: on to the Qt thread.
        {
            std::lock_guard<std::mutex> guard(m_progressLock);
            m_progressReports.emplace_back(std::move(progress));
        }
        (void)QMetaObject::invokeMethod(this, "deliverProgressReport", Qt::QueuedConnection);
        return 0;
    }
    return static_cast<std::int32_t>(handleSaveLoadProgress(progress));
}

std::int32_t ZorvanGUISystem::onLoadPreCheck(MMSFUNC::LoadPreCheckResult result)
{
    if (QThread::currentThread() != thread()) {
        {
            std::lock_guard<std::mutex> guard(m_progressLock);
            m_progressReports.emplace_back(result);
        }
        (void)QMetaObject::invokeMethod(this, "deliverProgressReport", Qt::QueuedConnection);
        return 0;
    }
    return static_cast<std::int32_t>(handleLoadPreCheck(result));
}

void ZorvanGUISystem::deliverProgressReport()
{
    std::variant<SaveLoadProgress, MMSFUNC::LoadPreCheckResult> report;
    {
        std::lock_guard<std::mutex> guard(m_progressLock);
        if (m_progressReports.empty()) {
            return;
        }
        report = std::move(m_progressReports.front());
        m_progressReports.pop_front();
    }
    // The virtual calls: an override sees each report once more, now here.
    if (auto* progress = std::get_if<SaveLoadProgress>(&report)) {
        (void)onSaveLoadProgress(std::move(*progress));
    } else {
        (void)onLoadPreCheck(std::get<MMSFUNC::LoadPreCheckResult>(report));
    }
}

HResult ZorvanGUISystem::handleSaveLoadProgress(const SaveLoadProgress& progress)
{
    QVariantMap args;
    args.insert(QStringLiteral("_NotificationType"), QStringLiteral("_ProgressSaveLoad"));
    args.insert(QStringLiteral("_Type"), static_cast<uint>(progress.type));
    args.insert(QStringLiteral("_FileName"), progress.fileName);
    args.insert(QStringLiteral("_IsStopped"), progress.stopped);
    args.insert(QStringLiteral("_Result"), static_cast<uint>(progress.result));
    if (progress.result < 0) {
        return notifyView(args, QString(), QString(), true);
    }
    args.insert(QStringLiteral("_Current"), static_cast<uint>(progress.current));
    args.insert(QStringLiteral("_Max"), static_cast<uint>(progress.max));
    args.insert(QStringLiteral("_Message"), progress.message);
    return notifyView(args, QStringLiteral("LayerConfirmation"), QStringLiteral("View_ConfirmProgressBarSaveLoad"),
                      true);
}

HResult ZorvanGUISystem::handleLoadPreCheck(const MMSFUNC::LoadPreCheckResult& result)
{
    QVariantMap args;
    args.insert(QStringLiteral("_NotificationType"), QStringLiteral("_NotifyLoadPreCheck"));
    args.insert(QStringLiteral("_EstimatedLoadResult"), QVariant::fromValue(result));
    return notifyView(args, QStringLiteral("LayerConfirmation"), QStringLiteral("View_ConfirmProgressBarSaveLoad"),
                      true);
}

HResult ZorvanGUISystem::onWarning(const char* identifier, int /*level*/, int /*displayTime*/, const char* text)
{
    // Runs in the raising thread, inside the warning manager's lock.
    // The poll shows it: started on the Qt thread (posted by name, carrying
    // nothing; nothing here calls the manager).
    (void)QMetaObject::invokeMethod(this, "followWarnings", Qt::QueuedConnection);
    if (ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor) {
        return 0;
    }
    const WMSG::WarningMessageTableStatic* table = m_warningTable;
    const WMSG::WarningMessageEntry* row = table != nullptr ? table->find(identifier) : nullptr;
    if (row == nullptr || row->forward == 0) {
        return 0;
    }
    TMS::AbstractMessage message;
    if (hlib_failed(message.setCommand(2, 0))) {
        return 0;
    }
    (void)message.setString("CommandName", "SendWarningMessage");
    (void)message.setString("Id", identifier);
    (void)message.setString("Message", text != nullptr ? text : "");
    (void)message.sendWithWaiting("Sync");
    return 0;
}

void ZorvanGUISystem::followWarnings()
{
    if (!m_shutDown && m_warningTimer == 0 && core(0) != nullptr) {
        m_warningTimer = startTimer(kWarningPeriodMs, Qt::CoarseTimer);
    }
}

HResult ZorvanGUISystem::pollWarnings()
{
    WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
    if (!manager.update()) {
        return 0;
    }
    if (!manager.hasActiveWarnings()) {
        Q_EMIT emptiedWarningMessage();
        return 0;
    }
    // The strip and the alert dialog are told apart: a strip message raised
    // (or gone) while an alert stands until acknowledged still reaches the
    // strip.
    char id[40] = {};
    if (!hlib_failed(manager.getCurrentMessageId(id, sizeof id))) {
        Q_EMIT notifyWarningMessage();
    } else {
        Q_EMIT emptiedWarningMessage();
    }
    if (hlib_failed(manager.getCurrentAlertId(id, sizeof id))) {
        return 0;
    }
    int level = 0;
    int displayTime = 0;
    char text[128] = {};
    if (hlib_failed(manager.getActiveWarning(&level, &displayTime, text, sizeof text, id))) {
        return 0;
    }
    if (level >= 10) {
        // Opened here and now, never posted: an open still queued when the
        // user acknowledges the alert would bring the acknowledged alert
        // back. The alert that stands already is not opened again.
        const QString message = QString::fromUtf8(text);
        if (message == m_alertOnScreen) {
            return 0;
        }
        QVariantMap args;
        args.insert(QStringLiteral("_Message"), message);
        args.insert(QStringLiteral("_Level"), WMSG::WarningManager::getSeverity(level));
        if (hlib_succeeded(openView(QStringLiteral("View_ConfirmWarning"), args, false))) {
            m_alertOnScreen = message;
        }
    }
    return 0;
}

}  // namespace ZORVAN

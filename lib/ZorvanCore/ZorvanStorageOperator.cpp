/*
 * Answers label and size requests for a storage folder through the interface of a script runner. A
 * request passes through runScript, which reads the values at once into m_output and queues a call
 * of finished; that slot parses the text into the public result members and emits onFinished.
 * m_running spans the time between the two, so one operator handles one request at a time. The
 * mount checker is separate and holds a single fixed entry.
 */
#include "ZorvanStorageOperator.h"

#include "ZorvanProductInfo.h"

#include "hlib_debug.h"

#include <QDir>
#include <QMetaObject>
#include <QStorageInfo>

namespace ZORVAN {

namespace {

// Passed by errorOccurred to finished, which picks the "cannot run" log line by it. It is
// negative, so the sign change for "format.bat" leaves it alone.
constexpr int kZsoCannotRun = -100;

// Trimming removes the newline after the second number. Text that is no number, or a value above
// 4294967295, becomes 0, so 0 can also mean unreadable.
std::uint32_t zsoNumber(const QByteArray& part)
{
    bool ok = false;
    const qulonglong value = part.trimmed().toULongLong(&ok);
    return ok && value <= 0xFFFFFFFFull ? static_cast<std::uint32_t>(value) : 0;
}

}  // namespace

ZorvanStorageMountChecker& ZorvanStorageMountChecker::getInstance()
{
    static ZorvanStorageMountChecker instance;
    return instance;
}

// Runs once, at the first getInstance, so the entry keeps the storage path that was configured
// then.
ZorvanStorageMountChecker::ZorvanStorageMountChecker()
{
    StorageEntry entry;
    entry.deviceName = "/dev/pc";
    entry.mountPoint = ZorvanProductInfo::getInstance().getStoragePath();
    entry.present = true;
    if (!entry.deviceName.empty()) {
        m_storages.push_back(entry);
    }
}

HResult ZorvanStorageMountChecker::registerCallback(IZorvanStorageMountCallback* /*callback*/) { return 0; }

HResult ZorvanStorageMountChecker::unregisterCallback(IZorvanStorageMountCallback* /*callback*/) { return 0; }

ZorvanStorageOperator::ZorvanStorageOperator(QObject* parent, const QString& storagePath)
    : QObject(parent),
      m_storagePath(storagePath.isEmpty()
                        ? QString::fromStdString(ZorvanProductInfo::getInstance().getStoragePath())
                        : storagePath)
{
}

// The name only selects a branch; no process is started. Each accepted request sets m_running and
// queues exactly one completion, without which the operator would refuse everything afterwards.
HResult ZorvanStorageOperator::runScript(const QString& scriptName, const QStringList& arguments)
{
    if (scriptName.isEmpty() || m_running) {
        return 0x80000000u;
    }
    if (scriptName != QLatin1String("diskinfo.bat") && scriptName != QLatin1String("getLabel.bat") &&
        scriptName != QLatin1String("format.bat")) {
        return 0x80000000u;
    }
    m_scriptName = scriptName;
    m_arguments = arguments;
    m_running = true;
    m_output.clear();
    if (scriptName == QLatin1String("format.bat")) {
        // Formatting the PC's folder is never done.
        QMetaObject::invokeMethod(
            this, [this] { errorOccurred(QProcess::FailedToStart); }, Qt::QueuedConnection);
        return 0;
    }
    // The reading is finished before this method returns; only its delivery waits for the event
    // loop, so the caller sees the 0 before onFinished. With this object as context, Qt drops the
    // queued call if the operator is destroyed first.
    const int code = readStorage(&m_output);
    QMetaObject::invokeMethod(
        this, [this, code] { finished(code, QProcess::NormalExit); }, Qt::QueuedConnection);
    return 0;
}

// Returns 0 with the text in output, or 1 with output untouched, which runScript has already
// emptied. Only "diskinfo.bat" takes its path from the arguments; the label always comes from
// m_storagePath.
int ZorvanStorageOperator::readStorage(QByteArray* output)
{
    const QString path = m_scriptName == QLatin1String("diskinfo.bat") && !m_arguments.isEmpty()
                             ? m_arguments.first()
                             : m_storagePath;
    const QStorageInfo info(path);
    if (!QDir(path).exists() || !info.isValid() || !info.isReady()) {
        return 1;
    }
    if (m_scriptName == QLatin1String("getLabel.bat")) {
        *output = info.name().toUtf8();
        return 0;
    }
    const qint64 mib = 1024 * 1024;
    // Whole MiB, rounded down: 10737418240 bytes in total with 3758096384 available give
    // "10240,3584" and a newline.
    const qint64 total = info.bytesTotal();
    const qint64 free = info.bytesAvailable();
    if (total < 0 || free < 0) {
        return 1;
    }
    *output = QByteArray::number(total / mib) + "," + QByteArray::number(free / mib) + "\n";
    return 0;
}

HResult ZorvanStorageOperator::requestLabel() { return runScript(QStringLiteral("getLabel.bat"), QStringList()); }

HResult ZorvanStorageOperator::requestDiskInfo(const StorageEntry& entry)
{
    const QString mountPoint = QString::fromStdString(entry.mountPoint);
    // Testing m_running first refuses a request during another one without touching the disk.
    if (m_running || mountPoint.isEmpty() || !QDir(mountPoint).isReadable() || !QDir(mountPoint).exists()) {
        return 0x80000000u;
    }
    return runScript(QStringLiteral("diskinfo.bat"), QStringList{mountPoint});
}

// A start failure is passed on as a normal exit with its own code, so that finished logs it as not
// runnable; any other error counts as a crash.
void ZorvanStorageOperator::errorOccurred(QProcess::ProcessError err)
{
    if (err == QProcess::FailedToStart) {
        finished(kZsoCannotRun, QProcess::NormalExit);
    } else {
        finished(-1, QProcess::CrashExit);
    }
}

void ZorvanStorageOperator::finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // The running flag is cleared and the output copied before any signal goes out, so a slot may
    // start the next request from within onFinished. The copied name keeps the log lines below on
    // the request that ended.
    m_running = false;
    const QByteArray output = m_output;
    m_output.clear();
    int code = exitCode;
    const std::string name = m_scriptName.toStdString();
    if (m_scriptName == QLatin1String("diskinfo.bat")) {
        // Reset first, so a failed request does not leave the sizes of an earlier one behind.
        diskInfoValid = false;
        diskInfoFirst = 0;
        diskInfoSecond = 0;
        if (exitStatus == QProcess::NormalExit && exitCode == 0) {
            const QList<QByteArray> parts = output.split(',');
            if (parts.size() >= 2) {
                diskInfoValid = true;
                diskInfoFirst = zsoNumber(parts[0]);
                diskInfoSecond = zsoNumber(parts[1]);
            }
        }
        Q_EMIT onFinished(kIdDiskInfo, exitCode, exitStatus);
    } else if (m_scriptName == QLatin1String("format.bat")) {
        // A positive exit code is reported negative: 3 becomes -3, while 0 and -100 stay as they
        // are.
        if (exitStatus == QProcess::NormalExit && code > 0) {
            code = -code;
        }
        Q_EMIT onFinished(kIdFormat, code, exitStatus);
    } else if (m_scriptName == QLatin1String("getLabel.bat")) {
        labelValid = false;
        label.clear();
        if (exitStatus == QProcess::NormalExit && exitCode == 0) {
            // An empty label still counts as valid; only labelValid tells it from a failed read.
            labelValid = true;
            label = QString::fromUtf8(output);
        }
        Q_EMIT onFinished(kIdLabel, exitCode, exitStatus);
    } else {
        (void)H_DBGBRK();
    }
    if (exitStatus == QProcess::CrashExit) {
        H_LOG("[E] StorageInfo::runScript - [%s] crashed!\n", name.c_str());
    } else if (code == kZsoCannotRun) {
        H_LOG("[E] StorageInfo::runScript - cannot run [%s]!\n", name.c_str());
    } else if (code != 0) {
        H_LOG("[E] StorageInfo::runScript - [%s] error occurred [code=%d]!\n", name.c_str(), code);
    }
}

}  // namespace ZORVAN

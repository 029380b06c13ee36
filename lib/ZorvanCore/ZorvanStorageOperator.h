#pragma once

#include "hlib_result.h"

#include <QObject>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The storage of this program is a folder on the PC: the mount checker holds
// one fixed entry for the configured storage path, and the storage operator
// tells the save-and-load screen the storage's label and size.
//
// The label and sizes are read in-process (QStorageInfo); no script or shell
// is started. The results still arrive through onFinished with the ids,
// codes and log lines of the scripts they replace: id 1 "diskinfo.bat" (two
// numbers: total and free space in MiB), 2 "format.bat" (never started here:
// refused as not startable), 3 "getLabel.bat".
//
// Threads: the operator lives in the Qt main thread; results are delivered
// queued, after the request has returned. The mount checker is used by the
// device-control thread.
namespace ZORVAN {

struct StorageEntry {
    std::string deviceName;
    std::string mountPoint;
    std::string label;
    bool present = false;
    bool flagA = false;
    bool flagB = false;
};

class IZorvanStorageMountCallback {
public:
    virtual HResult onStorageMountChanged(std::int32_t state) = 0;
    virtual ~IZorvanStorageMountCallback() = default;
};

class ZorvanStorageMountChecker {
public:
    static ZorvanStorageMountChecker& getInstance();
    ZorvanStorageMountChecker(const ZorvanStorageMountChecker&) = delete;
    ZorvanStorageMountChecker& operator=(const ZorvanStorageMountChecker&) = delete;

    // Nothing is ever reported in this program: both answer 0.
    HResult registerCallback(IZorvanStorageMountCallback* callback);
    HResult unregisterCallback(IZorvanStorageMountCallback* callback);
    // The fixed entry "/dev/pc" on the storage path.
    [[nodiscard]] const std::vector<StorageEntry>& getStorages() const { return m_storages; }

private:
    ZorvanStorageMountChecker();
    ~ZorvanStorageMountChecker() = default;
    std::vector<StorageEntry> m_storages;
};

class ZorvanStorageOperator : public QObject {
    Q_OBJECT
public:
    static constexpr int kIdDiskInfo = 1;
    static constexpr int kIdFormat = 2;
    static constexpr int kIdLabel = 3;

    // storagePath empty: the product information's storage path.
    explicit ZorvanStorageOperator(QObject* parent = nullptr, const QString& storagePath = QString());
    ~ZorvanStorageOperator() override = default;

    // 0x80000000 for an empty or unknown name or while a request runs;
    // otherwise 0 and the result arrives through onFinished.
    [[nodiscard]] HResult runScript(const QString& scriptName, const QStringList& arguments);
    // The label of the storage path.
    [[nodiscard]] HResult requestLabel();
    // The sizes of the entry's mount point; 0x80000000 without starting
    // anything when that folder cannot be opened.
    [[nodiscard]] HResult requestDiskInfo(const StorageEntry& entry);
    [[nodiscard]] bool isRunning() const { return m_running; }

    bool labelValid = false;
    QString label;
    bool diskInfoValid = false;
    std::uint32_t diskInfoFirst = 0;
    std::uint32_t diskInfoSecond = 0;

Q_SIGNALS:
    void onFinished(int id, int exitCode, QProcess::ExitStatus exitStatus);

public Q_SLOTS:
    void errorOccurred(QProcess::ProcessError err);
    void finished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    // Reads in-process what the script would have printed; its exit code.
    int readStorage(QByteArray* output);

    QString m_storagePath;
    QString m_scriptName;
    QStringList m_arguments;
    bool m_running = false;
    QByteArray m_output;
};

}  // namespace ZORVAN

#include "ZorvanEditorSetting.h"

#include "ZorvanProductInfo.h"
#include "fsw.h"
#include "fsw_failure.h"
#include "hlib_variant.h"
#include "wmsg_WarningManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cstring>
#include <memory>
#include <utility>

namespace ZORVAN {

namespace {

struct ZesModelRow {
    std::int32_t code;
    const char* text;
};

const ZesModelRow kZesModels[] = {{0, ""}, {1, "QZ6"}, {2, "QZ4"}, {3, "QZ2"}, {4, "QZ-RACK"}};

QString zesExistingFolder(const QString& path)
{
    if (path.isEmpty()) {
        return QString();
    }
    const QFileInfo info(path);
    return info.exists() && info.isDir() ? info.absoluteFilePath() : QString();
}

// An empty text counts as an existing folder (the current one).
bool zesNamesFolder(const QString& path) { return path.isEmpty() || QFileInfo(path).isDir(); }

std::unique_ptr<ZorvanEditorSetting>& zesInstance()
{
    static std::unique_ptr<ZorvanEditorSetting> settings;
    return settings;
}

}  // namespace

ZorvanEditorSetting& ZorvanEditorSetting::instance()
{
    std::unique_ptr<ZorvanEditorSetting>& settings = zesInstance();
    if (settings == nullptr) {
        settings = std::make_unique<ZorvanEditorSetting>(defaultPath());
    }
    return *settings;
}

ZorvanEditorSetting& ZorvanEditorSetting::open(const QString& path, const QString& documents)
{
    std::unique_ptr<ZorvanEditorSetting>& settings = zesInstance();
    settings.reset();
    settings = std::make_unique<ZorvanEditorSetting>(path, documents);
    return *settings;
}

void ZorvanEditorSetting::close()
{
    zesInstance().reset();
}

QString ZorvanEditorSetting::defaultPath()
{
    const std::string root = ZorvanProductInfo::getInstance().getDataDirectory(ZorvanProductInfo::kDirRoot, false);
    const QString folder = QString::fromStdString(root);
    if (folder.isEmpty()) {
        return QString::fromLatin1(kFileName);
    }
    (void)QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

ZorvanEditorSetting::ZorvanEditorSetting(const QString& path, const QString& documents)
    : QSettings(path, QSettings::IniFormat), m_documents(documents)
{
    setIniCodec(QTextCodec::codecForLocale());
    (void)load();
}

ZorvanEditorSetting::~ZorvanEditorSetting() = default;

std::int32_t ZorvanEditorSetting::modelCodeFromText(const QString& text)
{
    for (const ZesModelRow& row : kZesModels) {
        if (text.compare(QLatin1String(row.text), Qt::CaseInsensitive) == 0) {
            return row.code;
        }
    }
    return 0;
}

QString ZorvanEditorSetting::modelTextFromCode(std::int32_t code)
{
    for (const ZesModelRow& row : kZesModels) {
        if (row.code == code) {
            return QLatin1String(row.text);
        }
    }
    return QString();
}

QString ZorvanEditorSetting::storageFolder()
{
    return zesExistingFolder(QString::fromStdString(ZorvanProductInfo::getInstance().getStoragePath()));
}

QString ZorvanEditorSetting::documentsFolder() const
{
    return zesExistingFolder(m_documents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                                   : m_documents);
}

HResult ZorvanEditorSetting::load()
{
    const QString storage = storageFolder();
    const QString documents = documentsFolder();

    beginGroup(QStringLiteral("MixerType"));
    const QVariant type = value(QStringLiteral("type"), QString());
    // A value the file holds as a list or another non-text form counts as
    // no model.
    modelCode = type.type() == QVariant::String ? modelCodeFromText(type.toString()) : 0;
    endGroup();

    beginGroup(QStringLiteral("MainWindow"));
    maximize = value(QStringLiteral("maximize"), false).toBool();
    bool ok = false;
    const uint scale = value(QStringLiteral("scale"), 0u).toUInt(&ok);
    scaleIndex = ok && scale <= 2 ? scale : 0u;
    windowSize = value(QStringLiteral("size"), QSize(0, 0)).toSize();
    windowPos = value(QStringLiteral("pos"), QPoint(0, 0)).toPoint();
    endGroup();

    beginGroup(QStringLiteral("Path"));
    projectFolder = value(QStringLiteral("project"), storage).toString();
    if (!zesNamesFolder(projectFolder)) {
        projectFolder = storage;
    }
    logFolder = value(QStringLiteral("log"), storage).toString();
    if (!zesNamesFolder(logFolder)) {
        logFolder = storage;
    }
    managerLibraryFolder = value(QStringLiteral("ManagerLibrary"), documents).toString();
    if (!zesNamesFolder(managerLibraryFolder)) {
        managerLibraryFolder = documents;
    }
    managerSceneFolder = value(QStringLiteral("ManagerScene"), documents).toString();
    if (!zesNamesFolder(managerSceneFolder)) {
        managerSceneFolder = documents;
    }
    endGroup();

    beginGroup(QStringLiteral("InputList"));
    inputListGeometry = value(QStringLiteral("geometry"), QByteArray()).toByteArray();
    inputListScreenNum = value(QStringLiteral("screenNum"), 0).toInt();
    inputListScreenCount = value(QStringLiteral("screenCount"), 0).toInt();
    inputListConfirmActState = value(QStringLiteral("confirmActState"), false).toBool();
    endGroup();

    beginGroup(QStringLiteral("Network"));
    lastDirectIPAddress = value(QStringLiteral("LastDirectIPAddress"), QStringLiteral("0.0.0.0")).toString();
    endGroup();
    return 0;
}

void ZorvanEditorSetting::writeValues(QSettings& out) const
{
    const std::int32_t model = static_cast<std::int32_t>(ZorvanProductInfo::getInstance().getModel(0));
    const std::pair<const char*, QVariant> values[] = {
        {"MixerType/type", modelTextFromCode(model)},
        {"MainWindow/maximize", maximize},
        {"MainWindow/scale", scaleIndex},
        {"MainWindow/size", windowSize},
        {"MainWindow/pos", windowPos},
        {"Path/project", projectFolder},
        {"Path/log", logFolder},
        {"Path/ManagerLibrary", managerLibraryFolder},
        {"Path/ManagerScene", managerSceneFolder},
        {"InputList/geometry", inputListGeometry},
        {"InputList/screenCount", inputListScreenCount},
        {"InputList/screenNum", inputListScreenNum},
        {"InputList/confirmActState", inputListConfirmActState},
        {"Network/LastDirectIPAddress", lastDirectIPAddress},
    };
    for (const auto& value : values) {
        out.setValue(QLatin1String(value.first), value.second);
    }
}

HResult ZorvanEditorSetting::writeFile() const
{
    // The text exactly as the settings' format writes it: a settings object
    // over a scratch file of a private scratch folder.
    QByteArray text;
    {
        const QTemporaryDir scratch;
        if (!scratch.isValid()) {
            return 0x80000000u;
        }
        const QString path = scratch.filePath(QString::fromLatin1(kFileName));
        {
            QSettings out(path, QSettings::IniFormat);
            out.setIniCodec(iniCodec());
            // What the file holds beyond the values kept here stays in it.
            for (const QString& key : allKeys()) {
                out.setValue(key, value(key));
            }
            writeValues(out);
            out.sync();
            if (out.status() != QSettings::NoError) {
                return 0x80000000u;
            }
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return 0x80000000u;
        }
        text = file.readAll();
    }
    // Put in place through the file API: a temporary file beside the
    // settings file, flushed and renamed over it (the file whole or as it
    // was, with the mode of the file it replaces; a file system that keeps
    // no modes is no failure).
    const QByteArray target = QFile::encodeName(QFileInfo(fileName()).absoluteFilePath());
    return fsw_saveFile(target.constData(), text.constData(), static_cast<std::uint32_t>(text.size()));
}

HResult ZorvanEditorSetting::save()
{
    fsw_clearLastFailure();
    if (hlib_failed(writeFile())) {
        m_lastSaveResult = 0x80000000u;
        FSW_LOG_FAILURE("ZorvanEditorSetting::save", "cannot save", QFile::encodeName(fileName()).constData(),
                        m_lastSaveResult);
        (void)reportWriteFailure();
        return m_lastSaveResult;
    }
    m_lastSaveResult = 0;
    return 0;
}

QString ZorvanEditorSetting::failureReason() const
{
    return status() == QSettings::FormatError ? QStringLiteral("Format Error") : QStringLiteral("Access Denied");
}

HResult ZorvanEditorSetting::reportWriteFailure() const
{
    const QByteArray reason = failureReason().toUtf8();
    const HVariant argument(reason.constData(), 32);
    return WMSG::showWarningWithArg("WMID_SETTINGS_WRITE_ERROR", &argument);
}

HResult ZorvanEditorSetting::checkWritable()
{
    if (isWritable()) {
        return 0;
    }
    (void)reportWriteFailure();
    return 0x80000000u;
}

QString ZorvanEditorSetting::failureMessage() const
{
    std::uint32_t count = 0;
    const WMSG::WarningMessageEntry* rows = WMSG::warningMessageTable(&count);
    for (std::uint32_t i = 0; rows != nullptr && i < count; ++i) {
        if (rows[i].identifier != nullptr && rows[i].messageTemplate != nullptr &&
            std::strcmp(rows[i].identifier, "WMID_SETTINGS_WRITE_ERROR") == 0) {
            return QString::fromUtf8(rows[i].messageTemplate).replace(QLatin1String("%1"), failureReason());
        }
    }
    return failureReason();
}

HResult ZorvanEditorSetting::setLogFolder(const QString& folder)
{
    logFolder = folder;
    return 0;
}

HResult ZorvanEditorSetting::setProjectFolder(const QString& folder)
{
    projectFolder = folder;
    return 0;
}

QString ZorvanEditorSetting::dialogStartFolder(const QString& remembered) const
{
    for (const QString& folder : {zesExistingFolder(remembered), storageFolder(), documentsFolder()}) {
        if (!folder.isEmpty()) {
            return folder;
        }
    }
    return QDir::homePath();
}

}  // namespace ZORVAN

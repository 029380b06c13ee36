#pragma once

#include "hlib_result.h"

#include <QByteArray>
#include <QPoint>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace ZORVAN {

// The editor's settings file "ZOVezari.ini" in the product's data root: the
// model last chosen, the main window's geometry and zoom, the last folders,
// the input-list window's placement and the last direct console address.
// Loaded once when made; every value lives in a member until save writes
// them all back. Qt main thread only.
class ZorvanEditorSetting : public QSettings {
public:
    static constexpr const char* kFileName = "ZOVezari.ini";

    // The process-wide object: the one open() made, else made and loaded on
    // the first call over defaultPath().
    static ZorvanEditorSetting& instance();
    // Makes the process-wide object over the file at path, loaded at once;
    // one made before is dropped unsaved. The editor's start-up opens the
    // file its caller names; documents as for the constructor.
    static ZorvanEditorSetting& open(const QString& path, const QString& documents = QString());
    // Drops the process-wide object unsaved (no reference to it may be kept);
    // the next instance() makes it afresh. For the editor's end and tests.
    static void close();
    // kFileName in the product's data root (the folder is made when missing),
    // or in the working folder when the product names no data root.
    static QString defaultPath();

    // A settings object over the file at path, loaded at once. documents:
    // the folder the library and scene managers start in when the file names
    // none (empty: the platform's documents folder).
    explicit ZorvanEditorSetting(const QString& path, const QString& documents = QString());
    ~ZorvanEditorSetting() override;

    HResult load();
    // Writes every value back: the file's text as the INI format writes it
    // (rendered in memory: no scratch file, whatever the temporary folder),
    // put in place through the file API (a temporary file beside it, flushed
    // and renamed over it: the file is whole or as it was, and keeps the
    // mode of the file it replaces; a file kept as a link stays one, the
    // file it names is written). 0, or 0x80000000 when the file could
    // not be written; then an error line names the file and the system's
    // reason (Log screen and terminal), the warning
    // "WMID_SETTINGS_WRITE_ERROR" is raised with the reason, and
    // lastSaveResult() keeps the failure for a caller that shows it after
    // the window has gone.
    HResult save();
    HResult lastSaveResult() const { return m_lastSaveResult; }
    // 0 when the file can be written; else the same warning is raised (at
    // start, so that the user knows before changing anything) and
    // 0x80000000 answers.
    HResult checkWritable();
    // The warning's text for a failed write, for a message box.
    QString failureMessage() const;
    HResult setLogFolder(const QString& folder);
    HResult setProjectFolder(const QString& folder);
    // The folder a file dialog starts in, as an absolute path: remembered
    // (the folder last used, projectFolder say) when it names an existing
    // folder, else the storage folder, else the documents folder, else the
    // user's home folder. Never empty: an empty start would be the working
    // folder, which is the program's own.
    QString dialogStartFolder(const QString& remembered) const;

    // "QZ6" 1, "QZ4" 2, "QZ2" 3, "QZ-RACK" 4 (any letter case); 0 otherwise.
    static std::int32_t modelCodeFromText(const QString& text);
    static QString modelTextFromCode(std::int32_t code);

    bool maximize = false;
    std::uint32_t scaleIndex = 0;
    QSize windowSize{0, 0};
    QPoint windowPos{0, 0};
    QString projectFolder;
    QString logFolder;
    std::int32_t modelCode = 0;
    QString managerLibraryFolder;
    QString managerSceneFolder;
    QByteArray inputListGeometry;
    std::int32_t inputListScreenCount = 0;
    std::int32_t inputListScreenNum = 0;
    bool inputListConfirmActState = false;
    QString lastDirectIPAddress = QStringLiteral("0.0.0.0");

private:
    static QString storageFolder();
    QString documentsFolder() const;

    QString failureReason() const;
    HResult reportWriteFailure() const;
    // Every value into out ("Group/key"), in the groups of the file.
    void writeValues(QVariantMap& out) const;
    // The file written as save describes; 0 or the failing step's code.
    HResult writeFile() const;

    QString m_documents;
    HResult m_lastSaveResult = 0;
};

}  // namespace ZORVAN

#pragma once

#include "fsw.h"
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
//
// The file is the user's own and may be kept as a link (dotfiles kept
// elsewhere): its load and its save follow the user's own links
// (FswSaveLinks::OwnLinks: never one that the kernel's rule for sticky
// folders would refuse) to a regular file. Anything else at the end (a
// pipe, a device, a socket, a folder) is refused, never opened: the load
// reads nothing and logs why ("cannot load": "Not a regular file", "Is a
// directory"), the start's checkWritable warns with the reason "Not a
// Regular File", and a save fails leaving it as it is. The load opens the file without
// waiting and checks it is a regular file before the INI reader, which takes
// a name, reads it through that very descriptor (fsw_reopenPath), kept open
// for the object's life: a pipe put at the name meanwhile is never read.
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

    // The settings file's path as the object was made over. (It hides the
    // INI reader's own fileName(), which names the descriptor the file was
    // read through, or nothing when there was none to read.)
    QString fileName() const { return m_path; }

    HResult load();
    // Writes every value back: the file's text as the INI format writes it
    // (rendered in memory: no scratch file, whatever the temporary folder),
    // put in place through the file API (a temporary file beside it, flushed
    // and renamed over it: the file is whole or as it was, and keeps the
    // mode of the file it replaces; a file kept as a link stays one, the
    // file it names is written; only a regular file is replaced, see the
    // class). 0, or 0x80000000 when the file could
    // not be written; then an error line names the file and the system's
    // reason (Log screen and terminal), the warning
    // "WMID_SETTINGS_WRITE_ERROR" is raised with the reason, and
    // lastSaveResult() keeps the failure for a caller that shows it after
    // the window has gone.
    HResult save();
    HResult lastSaveResult() const { return m_lastSaveResult; }
    // 0 when a save can write the file (nothing there it refuses; the file,
    // or for a new one its folder, writable: a missing folder of the
    // settings file itself is made); else the same warning is raised (at
    // start, so that the user knows before changing anything) and
    // 0x80000000 answers.
    HResult checkWritable();
    // The warning's text for a failed write, for a message box. Its reason:
    // "Format Error" for a file the settings could not read, "Not a Regular
    // File" where something else stands at the name (a pipe, a device, a
    // socket, a folder; also where the user's link leads), else "Access
    // Denied".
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
    // The settings file opened for the load (see the class): made before
    // the INI reader, which reads readPath (the opened file's descriptor;
    // empty: nothing to read). Defined in the .cpp.
    struct Source;
    ZorvanEditorSetting(Source&& source, const QString& documents);

    static QString storageFolder();
    QString documentsFolder() const;

    QString failureReason() const;
    HResult reportWriteFailure() const;
    // Every value into out ("Group/key"), in the groups of the file.
    void writeValues(QVariantMap& out) const;
    // The file written as save describes; 0 or the failing step's code.
    HResult writeFile() const;

    QString m_path;
    // The settings file as the load opened it (FSW_NO_FILE: none), held for
    // the object's life: the INI reader keeps what it read under the
    // descriptor's name, which no other object may take meanwhile.
    fsw_handle m_readHandle = FSW_NO_FILE;
    QString m_documents;
    HResult m_lastSaveResult = 0;
    // The refusal of the last save or checkWritable (0: none), for the
    // warning's reason.
    HResult m_refusal = 0;
};

}  // namespace ZORVAN

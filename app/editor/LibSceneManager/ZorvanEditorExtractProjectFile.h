#pragma once

#include "fcache_MBDF.h"
#include "hlib_result.h"
#include "mmsf_ProjectFile.h"

#include <QDialog>
#include <QString>

#include <map>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace MMSFUNC {

// The editor's reader of project files (".qzf") that turns the scene and
// library bank files a project holds back into ordinary scene (".qzs") and
// library (".qzp") files, each named after the title stored inside it:
// "#FILE" blocks of the keys "Scene:A", "Scene:B", "Library:A" and
// "Library:B" land in "Scene/BankA", "Scene/BankB", "Library/BankA" and
// "Library/BankB" below the destination.
//
// What the project holds is outside input. Every file is written into a
// fresh private folder of the run first (mode 0700, beside the destination
// on its file system where possible, else in the system's temporary folder;
// removed at the end of every run) by the container's own block writer,
// which refuses stored paths that leave the folder or meet a link; only
// plain stored names of the bank's kind (".qzs" in a scene bank, ".qzp" in a
// library bank) are taken. A title becomes a plain file name (separators,
// control characters and the characters a file name may not hold replaced
// by "_", length bounded) made unique among the project's files of its bank.
//
// Only a run in which every block was written and named touches the
// destination, and the destination folder itself is never moved, copied or
// replaced (a destination that is a mount point or a link stays one): its
// inode, mode and owner and every entry the project does not bring stay as
// they are. Each file is flushed, then renamed into its bank folder (copied
// where the private folder lies on another file system); a file of equal
// name is replaced, a read-only one too, a folder of equal name fails the
// run, and a link where a bank folder belongs is never followed (the run
// fails). When any step fails, the files already put in place are taken
// back and the replaced ones put back, so the destination is as before.
//
// A crash or a power cut cannot leave the destination half done either:
// each run keeps a record in the record folder (a private folder of the
// editor's data root) that names the destination (without links) and the
// private folder before the private folder is made, and the whole plan
// (every folder it makes, every rename, where each replaced file waits)
// before the first change below the destination; it marks the record
// complete once every file is in place and removes it at the end. The next
// start (recoverInterruptedExtractions) or the next run into the same
// folder (recoverExtractionsInto) takes an incomplete run back and finishes
// a complete one. A record is acted on only where every path it names is
// where a run puts it (see recoverInterruptedExtractions).
//
// Results of extractFiles: 0 success or abort (nothing copied); 0x80000000 a
// failed block or a failed copy; 0x80000001 bad arguments or no setup;
// 0x80000004 the private folder cannot be made; 0x80000005 invalid
// container; 0x80000009 not a project of this family; 0x8000000b the file
// cannot be loaded or opened, or vanished during the run.
//
// One thread at a time (the dialog runs it in the Qt main thread).
class ZorvanEditorProjectFile : public ProjectFile {
public:
    ZorvanEditorProjectFile();
    ~ZorvanEditorProjectFile() override;

    // The base's initialize, keeping the folder project file names are
    // relative to.
    [[nodiscard]] HResult setup(const FieldCollection* fields, const char* folder);
    // 0x80000000 for an empty key; an existing key keeps its folder; 0.
    [[nodiscard]] HResult addFolderMapping(const std::string& key, const std::string& folder);
    [[nodiscard]] HResult extractFiles(const char* fileName, const char* destinationFolder,
                                       const FILECACHE::AbortFlag* abortFlag, FILECACHE::IMBDFObserver* observer);

    // The folder where every run keeps its record while it runs (one small
    // file per run); empty (the default): none, and a crash during a run
    // is not taken up.
    static void setRecordFolder(const QString& folder);
    [[nodiscard]] static QString recordFolder();
    // Takes up the runs into destination (through a link the folder it
    // names) whose records are in the record folder: as
    // recoverInterruptedExtractions for those records alone. True when
    // nothing of such a run is left; false (logged) when something could
    // not be made whole: it stays for the next try, and an extraction into
    // that folder is refused meanwhile.
    [[nodiscard]] static bool recoverExtractionsInto(const QString& destination);
    // The editor's start, before anything else opens: makes recordFolder the
    // record folder and takes up the run of every record found there. A run
    // stopped before its plan was written changed nothing below its
    // destination; one stopped while it put the files in place is taken
    // back (every file it put in place goes, every entry it replaced comes
    // back, every folder it made goes while empty); a complete one is
    // finished (the replaced entries go). Its private folder and the record
    // then go, and each is logged.
    //
    // A record is refused (logged, and nothing is done for it; it stays)
    // unless it is a whole record in a regular file of this user and every
    // path it names lies where a run puts it: the destination a clean
    // absolute path without links; the private folder a folder of the run's
    // name beside the destination or in the system's temporary folder, of
    // this user and mode 0700 when it exists; every folder and file below
    // the destination reached through plain names and real folders only
    // (never a link), and every kept entry in the private folder or beside
    // its file under a "*.replaced" name. Only the entries the record names
    // are touched, and a file only when it is the one the run put there
    // (its inode, or across file systems its bytes) or the one it replaced.
    // False when any record stays.
    [[nodiscard]] static bool recoverInterruptedExtractions(const QString& recordFolder);

    // Moves the extracted file source (of the block's key) into folder under
    // its title's name; newPath receives where it went. A failed title read
    // answers 0x80000000 and the file goes under its stored name; a key of
    // no item kind answers 0 and moves nothing.
    [[nodiscard]] HResult renameToItemTitle(const std::string& key, const QString& source, const QString& folder,
                                            QString& newPath);
    // The stored title of an extracted item file; 0 or 0x80000000.
    [[nodiscard]] static HResult readLibraryTitle(const QString& path, QString& title);
    [[nodiscard]] static HResult readSceneTitle(const QString& path, QString& title);

    const std::map<std::string, std::string>& getFolderMapping() const { return m_folderMap; }

private:
    std::map<std::string, std::string> m_folderMap;
    std::string m_baseFolder;
    bool m_setUp = false;
};

}  // namespace MMSFUNC

namespace ZORVAN {

// folder + "/" + name; the name alone for an empty folder; empty for a null
// name.
[[nodiscard]] QString makeFilePath(const QString& folder, const QString& name);
// The file name a title gives with suffix (no dot): the characters
// \ / : * ? " < > | and control characters become "_", the title is cut to
// at most 200 bytes of UTF-8, then "." and the suffix. Always a plain name.
[[nodiscard]] QString extractNameForTitle(const QString& title, const QString& suffix);
// Makes name free in folder: kept when nothing of that name exists, else
// the part before its first dot, " (n)" from 2 upwards, "." and the part
// after its last dot. False only when the counter runs out.
[[nodiscard]] bool makeUniqueExtractName(const QString& folder, QString& name);
// Copies source (a file or a folder tree) onto target, merging into an
// existing folder (files of equal names replaced, read-only ones too, others
// kept); the safe copy of the manager's file utilities.
[[nodiscard]] bool copyRecursively(const QString& source, const QString& target);

// The dialog that extracts a project file's scenes and library items into a
// chosen folder. The caller runs it with exec(). Questions, warnings and the
// folder chooser go through ZorvanEditorSeams. Qt main thread only.
class ZorvanEditorExtractProjectFileDlg : public QDialog, public FILECACHE::IMBDFObserver {
    Q_OBJECT
public:
    ZorvanEditorExtractProjectFileDlg(QWidget* parent, const QString& projectFilePath);
    ~ZorvanEditorExtractProjectFileDlg() override;

    void onProgress(int direction, std::uint32_t current, std::uint32_t total, const char* path, const char* text,
                    bool finished) override;
    void onError(int direction, const char* path, HResult result) override;

    // The result of the last extraction (0x80000000 before one ran).
    HResult lastResult() const { return m_lastResult; }

Q_SIGNALS:
    void setProgressText(const QString& text);

public Q_SLOTS:
    void onSelectDir();
    void onExecExtract();
    void onSetProgressText(const QString& text);

private:
    QString m_projectFilePath;
    HResult m_lastResult = 0x80000000u;
    QLabel* m_label = nullptr;
    QLabel* m_labelProgress = nullptr;
    QLineEdit* m_lineEditExportDirectory = nullptr;
    QPushButton* m_buttonSelectExportDir = nullptr;
    QPushButton* m_buttonExtract = nullptr;
    QPushButton* m_buttonCancel = nullptr;
};

}  // namespace ZORVAN

#pragma once

#include "fcache_MBDF.h"
#include "hlib_result.h"
#include "mmsf_ProjectFile.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>

namespace MMSFUNC {

// The editor's reader of project files (".qzf") that turns the scene and
// library bank files a project holds back into ordinary scene (".qzs") and
// library (".qzp") files, each named after the title stored inside it:
// "#FILE" blocks of the keys "Scene:A", "Scene:B", "Library:A" and
// "Library:B" land in "Scene/BankA", "Scene/BankB", "Library/BankA" and
// "Library/BankB" below the destination.
//
// Where each concern lives:
// - this file: the reader, which writes the blocks into the run's private
//   folder, names them after their titles and hands them to the install;
// - mmsf_ExtractionRecord (lib/MMSFunc): the run's record and the rules of
//   where a run's paths lie;
// - ZorvanEditorExtractionInstall: the private folder, the run's mark, and
//   the plan and install of the files into the destination through the
//   journal of put-aside files (FILECACHE::AsideJournal);
// - mmsf_ExtractionRecovery (lib/MMSFunc): the runs a crash cut short,
//   taken up by the one recovery of the editor's start
//   (mmsf_StartRecovery.h), or before the next run into the same folder;
// - ZorvanEditorExtractProjectFileDlg: the dialog.
//
// What the project holds is outside input. Every file is written into a
// fresh private folder of the run first (mode 0700 from its creation,
// beside the destination on its file system where possible, else in the
// system's temporary folder; removed at the end of every run) by the
// container's own block writer, which refuses stored paths that leave the
// folder or meet a link; only plain stored names of the bank's kind (".qzs"
// in a scene bank, ".qzp" in a library bank) are taken. A title becomes a
// plain file name (separators, control characters and the characters a
// file name may not hold replaced by "_", length bounded) made unique among
// the project's files of its bank.
//
// Only a run in which every block was written and named touches the
// destination, and the destination folder itself is never moved, copied or
// replaced (a destination that is a mount point or a link stays one): its
// inode, mode and owner and every entry the project does not bring stay as
// they are. Each file takes the mode and group of the file it replaces (a
// new file: 0666 less the umask, the group of a set-group folder), is
// flushed, then renamed into its bank folder (copied where the private
// folder lies on another file system); a file of equal name is replaced, a
// read-only one too, a folder of equal name fails the run, and a link where
// a bank folder belongs is never followed (the run fails). When any step
// fails, the files already put in place are taken back and the replaced
// ones put back, so the destination is as before.
//
// A crash or a power cut cannot leave the destination half done either:
// each run holds a lock on its record in the record folder (a private
// folder of the editor's data root) while it runs. The record names the
// destination (without links), the private folder and the run's mark
// before the private folder is made; the mark (a hidden empty file) is put
// into the folder that stood before the run began, and then the whole plan
// (every folder it makes, every file it puts in place with its size and
// digest, the aside name each replaced file waits under) is recorded, before
// the first change below the destination; the record is marked complete
// once every file is in place, and goes with the mark at the end. The
// editor's next start (the one recovery, mmsf_StartRecovery.h) or the next
// run into the same folder (recoverExtractionsInto) takes an incomplete run
// back and finishes a complete one, in the folder its mark is found in; a
// run whose folder is away (a drive or a share that is not there, or
// another folder standing at its path) waits for it, record and all; a run
// that still goes is never taken up. A private folder that goes during the
// run fails the run; it is never made again.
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

    // What a look at the records came to (see
    // mmsf_ExtractionRecovery.h): whether nothing is left; the
    // destinations of runs that could not be taken up although their folder
    // is there (an empty name for a record that names none it could read);
    // those whose folder is away, of which newlyAway the ones no start told
    // of before; every folder a run that stays still holds.
    struct Recovery {
        bool whole = true;
        QStringList failed;
        QStringList away;
        QStringList newlyAway;
        QStringList held;
    };
    // The extractions' part of the start's recovery (the editor calls
    // MMSFUNC::recoverAtStart, which runs the same): makes recordFolder the
    // record folder and takes up the run of every record found there whose
    // lock is not held. A run stopped before its plan was written changed
    // nothing below its destination but its mark; one stopped while it put
    // the files in place is taken back; a complete one is finished. Its
    // private folder, its mark and the record then go, and each is logged.
    // A run whose folder is away stays as it is until the folder is there
    // again.
    [[nodiscard]] static Recovery takeUpInterruptedExtractions(const QString& recordFolder);
    // takeUpInterruptedExtractions; true when no record stays.
    [[nodiscard]] static bool recoverInterruptedExtractions(const QString& recordFolder);
    // Takes up the runs into destination (through a link the folder it
    // names) whose records are in the record folder. True when nothing of
    // such a run is left but what waits for its folder elsewhere (away);
    // false (logged) when something could not be made whole, or a run into
    // it still goes: it stays, and an extraction into that folder is refused
    // meanwhile.
    [[nodiscard]] static bool recoverExtractionsInto(const QString& destination);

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
    // Writes the blocks of the project fileName into rootPath's "blocks"
    // and names them after their titles in its "files" (*folders receives
    // the bank folders that got files, relative). 0 (also after an abort,
    // reported to obs), or extractFiles' failure code.
    [[nodiscard]] HResult extractBlocks(const char* fileName, const QString& rootPath,
                                        const FILECACHE::AbortFlag* abortFlag, FILECACHE::IMBDFObserver* obs,
                                        QStringList* folders);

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

}  // namespace ZORVAN

// The dialog (declared in a file of its own; included here for its users).
#include "ZorvanEditorExtractProjectFileDlg.h"

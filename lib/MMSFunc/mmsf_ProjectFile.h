#pragma once

#include "fcache_MBDF.h"
#include "fsw.h"
#include "hlib_result.h"
#include "mmsf_BackupFile.h"
#include "mmsf_FieldData.h"
#include "mmsf_ProjectFolders.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HVariant;

namespace MMS {
class Field;
}

namespace FILECACHE {
class RecordKind;
}

// One project file (".qzf"): a container of type "ProjectFile", family "QZ",
// holding the project information (a "#MMS FIELD" block "Project" with the
// image of the object's own ProjectInfo field) and one "#FILE" block per file
// of the six data folders "Current", "Library:A", "Library:B", "Scene:A",
// "Scene:B" and "SceneList" (sub-name = folder key, stored path = the plain
// file name). A save stores exactly the entries a load can put back as the
// folder's own (canHoldEntry): subfolders, links, other non-files, names
// that are not plain and files of another kind in a bank stay where they
// are and are named in getLeftOutEntries; a load replaces only entries a
// project can hold (and those the project itself puts in place), so
// folders and foreign files stay.
//
// Loading either reads the project information only (open) or extracts the
// stored files into the data folders. A full extract is staged: every file
// goes into a staging folder beside the data folders first, and only when
// all of them were written are the previous folder contents replaced (and
// put back when a replacement fails). A damaged, foreign or aborted project
// changes nothing on disk. Saving goes through the container's
// temporary-file-then-rename, so a failed or aborted save leaves the
// previous file intact.
//
// The list of project files additionally carries the memory through the
// project (saveWithMemory, loadWithMemory, flushToFile): the memory's
// backup file "CurrentBackupFile.bup" (backup kind 1) is stored as the
// "Current" folder's backup (written to a temporary folder, so a save never
// changes the live folders), checked before a load with memory swaps any
// folder, and restored into the memory after a successful extract, together
// with the scene list's slots from "CurrentListBackupFile.bup" when the
// project has it. The project information's layout travels in a
// "#MMS LAYOUT" block behind every other block (mmsf_MemoryLayout.h).
//
// One thread at a time (the project file list builds one object per
// operation, under its lock).
namespace MMSFUNC {

class FieldCollection;
class LoadItemSelector;
class RecordHold;

class ProjectFile {
public:
    ProjectFile();
    virtual ~ProjectFile();
    ProjectFile(const ProjectFile&) = delete;
    ProjectFile& operator=(const ProjectFile&) = delete;

    // 0x80000001 when a field list is set already (or a null one is given).
    [[nodiscard]] HResult initialize(const FieldCollection* fields, const char* folder);
    [[nodiscard]] bool isInitialized() const { return m_fields != nullptr; }
    // Stores the name and reads the project information only; 0 or 0x80000000.
    [[nodiscard]] HResult open(const char* fileName);
    // Stores the name and extracts the project (a non-null selector with a
    // registered selective loader loads the selected items only).
    // 0x80000001 without field list or name; otherwise 0 or 0x80000000.
    [[nodiscard]] HResult load(const char* fileName, const FILECACHE::AbortFlag* abortFlag,
                               FILECACHE::IMBDFObserver* observer, const LoadItemSelector* selector,
                               std::uint32_t importTask);
    // The full load of the device control: like load without selector, but
    // the memory backup in the project's "Current" folder is checked
    // completely before any folder changes (a project whose memory cannot be
    // restored changes nothing); the caller restores the memory from the
    // live folder afterwards.
    [[nodiscard]] HResult loadCheckingMemory(const char* fileName, const FILECACHE::AbortFlag* abortFlag,
                                             FILECACHE::IMBDFObserver* observer, std::uint32_t importTask);
    // After a successful loadCheckingMemory: the backup of that kind (1 the
    // memory's, 2 the scene list's slots) which it checked in the project,
    // holding the images it checked, for the caller to apply
    // (BackupFile::applyChecked) instead of reading the file the swap put in
    // place. Null for another kind, once taken, or when the project had none.
    [[nodiscard]] std::unique_ptr<BackupFile> takeCheckedBackup(std::int32_t kind);
    // Writes the project under fileName: a new file beside it renamed over
    // it only when complete, so a failed save leaves the previous file as it
    // was. 0 (entries a project cannot hold left out and named in
    // getLeftOutEntries), 0x80000001 (not initialised, no name), 0x80000000
    // (the file was not written), 0x8000000b (a source file vanished).
    [[nodiscard]] HResult save(const char* fileName, const char* comment, const char* owner,
                               const FILECACHE::AbortFlag* abortFlag, FILECACHE::IMBDFObserver* observer,
                               std::uint32_t writeTask, std::uint32_t reloadTask);
    // Rewrites the current file with the current project information, the
    // stored files copied from it. With a new name that differs, the project
    // ends up under the new name only (the object keeps the old name).
    // 0x80000000 on failure (the current file unchanged, its attributes as
    // before), 0x80000009 no project information block loaded.
    [[nodiscard]] HResult flush(const char* newName);
    // Deletes the current file; clears name and modified flag.
    [[nodiscard]] HResult remove();
    // Deletes a file (or folder with its contents) of the folder.
    [[nodiscard]] HResult deleteFile(const char* fileName);

    // Project information parameters ("Info/Comment", ...).
    [[nodiscard]] HResult getValue(const char* path, const std::int32_t* indices, std::uint32_t count, HVariant* out,
                                   std::uint32_t readTask);
    [[nodiscard]] HResult setValue(const char* path, const std::int32_t* indices, std::uint32_t count,
                                   const HVariant& value, std::uint32_t writeTask);
    // The stored time stamp (UTC, or local with toLocal), clamped to sane
    // values. 0x80000008 without project information field.
    [[nodiscard]] HResult getTimeStamp(fsw_dateTime* out, bool toLocal);
    [[nodiscard]] bool isModified(bool clear);
    [[nodiscard]] const std::string& getPath() const { return m_name; }

    // The project file list's operations: the memory travels through the
    // backup file in "Current" (see above).
    [[nodiscard]] HResult saveWithMemory(const char* fileName);
    [[nodiscard]] HResult loadWithMemory(const char* fileName);
    // The memory and the folders written again under the current name, or
    // under newName; comment and owner kept.
    [[nodiscard]] HResult flushToFile(const char* newName);
    // Short forms used by the list.
    [[nodiscard]] HResult save(const char* fileName) { return saveWithMemory(fileName); }
    [[nodiscard]] HResult load(const char* fileName) { return loadWithMemory(fileName); }

    [[nodiscard]] const ProjectFolderMap& getFolderMap() const { return m_folders; }

    // Whether a project can hold the entry name of the data folder folderKey
    // ("Scene:A", ...; its path folderPath): a plain name (no separator or
    // backslash, no drive prefix, no character a file name may not hold,
    // valid UTF-8) of a regular file (not a folder, link or other), and in a
    // bank a file of the bank's kind (".qzs" in a scene bank, ".qzp" in a
    // library bank, ASCII case ignored). *reason (may be null) receives why
    // not.
    [[nodiscard]] static bool canHoldEntry(const std::string& folderKey, const std::string& folderPath,
                                           const std::string& name, std::string* reason);
    // The entries the last save left out, each once, as
    // "<folder key>/<name> (<reason>)".
    [[nodiscard]] const std::vector<std::string>& getLeftOutEntries() const { return m_leftOut; }
    // The bank files the last save carried as they stand although their
    // lists cannot read them (a scene or library file cut short or damaged:
    // no container of its kind whose blocks lie within the file), each once,
    // as "<folder key>/<name> (<what it is>: <reason>)", e.g. "Scene:A/
    // 19B4.qzs (SCENE #A05: it is cut short or damaged)". A save that
    // carries any says so in one warning line on the operation log (the Log
    // screen's row "\"<project>\" saved with 2 damaged files: SCENE #A05,
    // LIBRARY BankA"), and does not fail for it; its caller shows the count
    // beside its "Saving Finished".
    [[nodiscard]] const std::vector<std::string>& getDamagedEntries() const { return m_damaged; }
    // Whether a load that puts replacement (its staged copy of the project's
    // file) in place of the damaged bank file at target must set target
    // aside first: something stands at target that is not a regular file
    // holding exactly replacement's bytes. A project that carried the
    // damaged file as it stood puts back the same bytes: that file stays
    // where it is (the load need not replace it), and nothing goes to the
    // recovery folder again. Nothing at target: false. Compares the sizes,
    // then the bytes; a file that cannot be read counts as different. Any
    // thread.
    [[nodiscard]] static bool needsSettingAside(const std::string& target, const std::string& replacement);

    // The console model a project was made for ("Info/ProductSubName")
    // against the model that runs. A project of another model of the family
    // is loaded: every memory image it carries is read by parameter name
    // (its layout travels with it), so what the running model lacks is left
    // out. One that names no model this program knows - the name missing,
    // empty or damaged - is refused by every load before anything changes:
    // nothing tells what its settings were laid out for.
    enum class ModelFit : std::uint32_t {
        kSameModel = 0,   // made for the running model, or no model runs yet
        kOtherModel = 1,  // made for another known model: converted by name
        kNoModel = 2,     // names no known model: refused
    };
    [[nodiscard]] static ModelFit fitOfModel(const std::string& stored, const std::string& running);
    // "QZ6", "QZ4", "QZ2", "QZ-RACK".
    [[nodiscard]] static bool isKnownModelName(const std::string& name);
    // The model name that the last open or load read from the project
    // (empty before one was read).
    [[nodiscard]] const std::string& getStoredModel() const { return m_storedModel; }
    // Reads only the model name that the project file at path names, into a
    // scratch field of its own: callable from any thread, beside a load
    // running elsewhere. 0; 0x8000000b the file cannot be read or its
    // information not imported; 0x80000009 not a project of this family or
    // no information block; 0x80000005 a damaged container.
    [[nodiscard]] static HResult readStoredModel(const char* path, std::string* model);

    // Makes an empty file in folder under a hidden name nobody can foresee
    // (".<name>.<random>.tmp", fsw_createTemporary) and answers that name in
    // *tempName: a save under it renames its complete container over the
    // file. The start's recovery removes such files a save left. 0 or the fsw code.
    [[nodiscard]] static HResult makeTemporaryName(const std::string& folder, const std::string& name,
                                                   std::string* tempName);

    // What recoverAtStart found and did.
    enum Recovered : std::uint32_t {
        kRecoveredNothing = 0,
        kLoadUndone = 0x01,         // a load's folder swap stopped half-way: the old folders are back
        kLoadFinished = 0x02,       // a load's swap was complete: its leftovers went
        kSelectiveUndone = 0x04,    // the same for the file swap of a selective load
        kSelectiveFinished = 0x08,
        kSaveDiscarded = 0x10,      // a save never finished: its temporary files went
        kRecoveryIncomplete = 0x20, // a step failed: the record stays for the next start
        kSaveFinished = 0x40,       // a save under another name was in place: the old name went
    };
    // Takes up, as the start does (MMSFUNC::recoverAtStart, mmsf_StartRecovery.h),
    // the interrupted operations of the data folder (the user data path) and
    // the temporary files of unfinished saves in projectFolder (may be
    // empty); the bank and library folders are swept. The editor calls the
    // start's recovery itself, once, before anything opens; this call serves
    // the tests of the operations. Answers what it found (Recovered bits).
    static std::uint32_t recoverAtStart(const std::string& projectFolder);
    // What the start's take-up of a load's record came to.
    struct LoadTakeUp {
        std::uint32_t found = kRecoveredNothing;  // kLoadUndone or kLoadFinished when settled
        bool live = false;        // the load still runs (its lock is held): left alone
        bool stays = false;       // it could not be undone completely: it stays
        bool unreadable = false;  // ... and it cannot be read (it may hold any staging folder)
        std::vector<std::string> staging;  // the staging folders of a record that stays
    };
    // The start's parts of the project's own records: the folder swap of a
    // load that was interrupted (from its intent record in dataRoot) undone,
    // or its leftovers removed when it was complete. A load whose lock is
    // held (it runs, in this process or another) is left alone.
    static LoadTakeUp takeUpLoadRecord(const std::string& dataRoot);
    // Removes stale staging folders of loads in dataRoot (none while a load
    // holds its lock), the temporary files of unfinished saves in
    // projectFolder (kSaveDiscarded when there were some) and of copies cut
    // short there, and those of container saves and file copies in the data
    // folders (only those whose writer is gone). Only once no record that
    // stays names those folders; never what keep names (what a set-aside
    // could not move). The staging folders go under the load's lock: hold's
    // when it has it (the start's), else one taken here for the removal.
    static std::uint32_t removeStaleFiles(const std::string& dataRoot, const std::string& projectFolder,
                                          const std::vector<std::string>& keep = std::vector<std::string>(),
                                          const RecordHold* hold = nullptr);
    // The intent record of a load's folder swap, in the data folder. A load
    // holds the lock beside it (loadLockPath) from before its staging
    // folder is made until its record is gone.
    static constexpr const char* kLoadRecordName = "ProjectLoad.journal";
    [[nodiscard]] static std::string loadLockPath(const std::string& dataRoot);
    // The kind of that record (FILECACHE::RecordKind), known by its name: it
    // keeps every path a move of it names and the staging folders they lie
    // in; a record takeUpLoadRecord would not act on cannot be read. Its
    // lock is loadLockPath, its settle takeUpLoadRecord's. Registered by
    // MMSFUNC::registerRecordKinds; lives as long as the process.
    [[nodiscard]] static FILECACHE::RecordKind& loadRecordKind();
    // The intent record of a selective load's file swap, in the data folder.
    static constexpr const char* kSelectiveRecordName = "SelectiveLoad.journal";
    // The intent record of a save that replaces a project of another name
    // (the new file in place, the old one gone, as one), in the data folder.
    static constexpr const char* kSaveRecordName = "ProjectSave.journal";

private:
    struct ProjectMove {
        std::string from;
        std::string to;
    };
    [[nodiscard]] static std::string loadRecordText(bool done, const std::vector<ProjectMove>& moves);
    [[nodiscard]] static HResult writeLoadRecord(const std::string& record, bool done,
                                                 const std::vector<ProjectMove>& moves);
    [[nodiscard]] std::string pathOf(const std::string& name) const;
    [[nodiscard]] HResult runLoad(bool extract, const FILECACHE::AbortFlag* abortFlag,
                                  FILECACHE::IMBDFObserver* observer, const LoadItemSelector* selector,
                                  std::uint32_t importTask);
    [[nodiscard]] HResult extractAll(const std::string& path, const FILECACHE::AbortFlag* abortFlag,
                                     FILECACHE::IMBDFObserver* observer);
    [[nodiscard]] HResult writeProjectFile(const std::string& name, const FILECACHE::AbortFlag* abortFlag,
                                           FILECACHE::IMBDFObserver* observer);
    [[nodiscard]] HResult resetInfoField();
    [[nodiscard]] HResult saveCarryingMemory(const std::string& fileName, const std::string& comment,
                                             const std::string& owner);
    // Tells the damaged bank files the save of fileName carried (see
    // getDamagedEntries), in one line; nothing when it carried none.
    void tellDamagedCarried(const std::string& fileName) const;
    // Restores the memory from the backups the load put in place: the ones
    // the load checked (each backup is read once), else read from the
    // folders.
    [[nodiscard]] HResult restoreBackup();

    const FieldCollection* m_fields = nullptr;
    std::string m_folder;
    std::string m_name;
    MMS::Field* m_info = nullptr;
    DataHash m_hash;
    bool m_modified = false;
    bool m_checkBackup = false;
    // The backups a load with memory checked before the folders changed,
    // with the images they hold, until restoreBackup applies them.
    std::unique_ptr<BackupFile> m_checkedMemory;
    std::unique_ptr<BackupFile> m_checkedList;
    std::string m_memoryFolder;  // set while a save carries the memory
    std::string m_storedModel;
    std::vector<std::string> m_leftOut;
    std::vector<std::string> m_damaged;
    // The user's names of the damaged files carried (SCENE #A05, LIBRARY
    // BankA), for the save's warning line.
    std::vector<std::string> m_damagedShown;
    std::vector<std::string> m_damagedNames;
    FILECACHE::MBDF m_container;
    ProjectFolderMap m_folders;
};

}  // namespace MMSFUNC

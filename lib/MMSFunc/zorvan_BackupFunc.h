#pragma once

#include "hlib_result.h"
#include "mmsf_BackupFile.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace MMSFUNC {
class FieldCollection;
}

// Keeps one backup file of the memory fields of one backup kind, with the
// previous generation beside it under the same name with ".old" appended.
// A new backup is first written completely under a temporary name (the
// file's name, unforeseeable characters and ".tmp", made by
// fsw_createTemporary);
// only then does the current file become the ".old" file and the new one the
// current file, so neither a failed write nor a power-off during it leaves the
// user without a readable backup. During the rotation the previous ".old"
// file waits under ".old.prev" until the new file is in place; `init` and
// `restoreMMS` finish or undo a rotation that stopped half-way and remove
// stale temporary files. A file that cannot be read is moved aside (".bad")
// before a restore writes new generations.
//
// Used only by the device-control thread.
namespace ZORVAN {

class ZorvanBackupFunc {
public:
    ZorvanBackupFunc() = default;
    virtual ~ZorvanBackupFunc() = default;
    ZorvanBackupFunc(const ZorvanBackupFunc&) = delete;
    ZorvanBackupFunc& operator=(const ZorvanBackupFunc&) = delete;

    // A missing file name gives 0x80000000 and changes nothing. Creates the directory.
    [[nodiscard]] HResult init(std::int32_t kind, const MMSFUNC::FieldCollection* fields, const char* directory,
                               const char* fileName);
    // 0 or 0x80000000; a success clears the changed flag. A failure leaves
    // both generations as they were. The memory's and the scene list's
    // backups of the data folders (kinds 1 and 2) are never written while
    // a change that puts them in place runs (a library store, a selective
    // load: its record's lock is held, in this process or another): the
    // write waits up to wait for it, then answers kDeferred and writes
    // nothing (the changed flag stays; nothing failed). The wait holds no
    // lock (the backup files' lock is taken only to look at the records and
    // to write), and ends when the change lets go of its record; a caller
    // that holds the backup files' lock itself passes no wait.
    [[nodiscard]] HResult backupMMS(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // The answer of a write that waits for a change that replaces the file.
    static constexpr HResult kDeferred = 0x80000002u;
    // Two generations of the present memory. 0 (0x80000000 without collection).
    [[nodiscard]] HResult backupTwice();
    // From the current file (then one backup: it becomes the ".old" file),
    // else from the ".old" file; unreadable files go aside to ".bad" and both
    // generations are written from the memory. 0 (0x80000000 without
    // collection); lastRestore says what happened.
    [[nodiscard]] HResult restoreMMS();

    // What the last restoreMMS did with the memory.
    enum class Restored {
        kNotTried,     // no restore yet, or the memory could not take the fields
        kFromCurrent,  // read from the current file
        kFromOld,      // the current file was unreadable or missing: read from ".old"
        kUnreadable,   // a file was there but none could be read: the memory was not restored
        kNoFile,       // neither generation exists (a first start, or the folder is gone)
    };
    [[nodiscard]] Restored lastRestore() const { return m_restored; }
    // What the last restoreMMS found about the layouts written in the files:
    // a generation refused for an unreadable layout, a generation of another
    // layout read by parameter name (and how many values it fitted).
    [[nodiscard]] const MMSFUNC::BackupFile::LayoutReport& lastLayout() const { return m_layout; }
    // 0 after a successful write of this backup, else the failure of the last
    // write (0x80000000, or kDeferred); 0 before the first write.
    [[nodiscard]] HResult lastWriteResult() const { return m_lastWrite; }

    [[nodiscard]] bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

    [[nodiscard]] std::string getCurrentPath() const;
    [[nodiscard]] std::string getOldPath() const;

private:
    [[nodiscard]] HResult writeGenerations();
    // The data root whose records may replace this backup ("" when none
    // may: another kind, or a folder outside the user data path).
    [[nodiscard]] std::string replacedBy() const;
    // Makes the new generation's temporary file (empty; the container save
    // renames its own complete file over it) and answers its name in the
    // folder, or "" when it cannot be made.
    std::string makeTemporary() const;
    // Deletes the temporary files of writes that never finished: the new
    // generations' and those of the container saves of either.
    void removeStaleTemporaries() const;
    std::string previousOldPath() const;
    void recoverRotation();
    bool moveAside(const std::string& path);
    bool memoryComplete() const;

    const MMSFUNC::FieldCollection* m_fields = nullptr;
    MMSFUNC::BackupFile m_file;
    std::string m_directory;
    std::string m_fileName;
    bool m_changed = false;
    Restored m_restored = Restored::kNotTried;
    MMSFUNC::BackupFile::LayoutReport m_layout;
    HResult m_lastWrite = 0;
};

}  // namespace ZORVAN

#pragma once

#include "fcache_RunRecord.h"

#include <string>
#include <vector>

// What every kind of record of a change of several files answers, whoever
// owns its format: which paths it keeps or names, and how it settles. A
// record's owner registers its kind once; the start's recovery and the
// sweeps that must leave a record's files alone ask the kind that owns a
// record (recordKindOf, keptPathsOf) and never read its format themselves.
//
// A record is known by its file: each kind knows its own records by their
// folder and name (a suffix in the run record folder, a fixed name in the
// data root, a plan's name in a set-aside folder).
//
// Registration is explicit, never a registrar object's constructor at static
// initialisation (whose order across static libraries is not fixed, and
// whose object the linker drops where nothing refers to it): the kinds the
// file layer and MMSFunc own are registered by MMSFUNC::registerRecordKinds,
// which the start's recovery and every hold of a data root's records
// (MMSFUNC::RecordHold) call first; a kind of a higher layer (the library and
// scene manager's) is registered by its owner's own entry points.
namespace FILECACHE {

// What a record keeps or names.
struct RecordPaths {
    // false: the record cannot be read (cut short, damaged, of an unknown
    // kind): it may name any path, and a sweep takes nothing.
    bool readable = false;
    // Absolute paths: every file and folder the record's change made under
    // names of its own, kept aside, or may still act on (a folder stands for
    // everything below it).
    std::vector<std::string> paths;
};

class RecordKind {
public:
    virtual ~RecordKind() = default;
    // What the records are of, for the log ("library and scene manager change").
    [[nodiscard]] virtual const char* name() const = 0;
    // Whether the file at recordPath is a record of this kind (by its folder
    // and name; the file is not read).
    [[nodiscard]] virtual bool owns(const std::string& recordPath) const = 0;
    // The paths the record at recordPath keeps or names. Reads the record
    // alone: takes no lock and changes nothing.
    [[nodiscard]] virtual RecordPaths keptPaths(const std::string& recordPath) const = 0;
    // The lock file a change of the record at recordPath holds from before
    // its first file until its record is gone (fsw_lockFile): a hold of the
    // record takes it, and a record whose lock another has is live. Empty
    // for records that no running change holds (only the start's thread
    // acts on them).
    [[nodiscard]] virtual std::string lockPath(const std::string& recordPath) const = 0;
    // Settles the record at recordPath as the start does: a run whose lock is
    // held is left alone, one whose folder is away waits, and otherwise its
    // change is finished or taken back and the record goes. Logs what came
    // of it.
    [[nodiscard]] virtual RunTaken settle(const std::string& recordPath) = 0;
};

// The kinds are process-wide (any thread): a kind must outlive its
// registration (each owner keeps its kind for the life of the process).
// Registering a kind twice keeps one.
void registerRecordKind(RecordKind* kind);
void unregisterRecordKind(RecordKind* kind);
// The registered kind that owns the record at recordPath; nullptr when none
// does.
[[nodiscard]] RecordKind* recordKindOf(const std::string& recordPath);
// What the owner of the record at recordPath says it keeps; a record that
// no registered kind owns is not readable.
[[nodiscard]] RecordPaths keptPathsOf(const std::string& recordPath);

}  // namespace FILECACHE

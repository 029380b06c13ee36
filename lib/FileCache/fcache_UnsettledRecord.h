#pragma once

#include <ctime>
#include <string>
#include <vector>

// A record of a change of a user's files that the start's recovery could
// neither finish nor take back (a step that fails every time, a kept file
// gone, a file of the change edited meanwhile, a record that cannot be
// read), and how the start sets it aside, so that the user finds what it
// kept and the operation works again: the record and every file it kept
// move into a folder of their own,
//
//   <recovery folder>/<YYYY-MM-DD hh.mm.ss> <operation>/
//       Read me.txt        what happened, where each file came from, and
//                          where each that could not be moved stays
//       kept/<path>        the files as they were before the change, under
//                          their path below the change's folder (their
//                          original names, not their aside names)
//       new/<path>         new files of the change not yet in place
//       <folder>           folders of the change's own (a staging folder)
//       <record>           the change's record itself
//
// (the time is the record's, in local time). Nothing is deleted but the
// change's own empty marks; a file on another file system is copied (its
// data and its new name on the disk first), then its name there goes. The
// set-aside is itself crash-safe: its plan is written (".pending" in its
// folder) before the first move, the record moves last, and
// finishPendingSetAsides, which the start calls before it looks at any
// record, runs a plan that a crash cut short again.
//
// A file the set-aside cannot move (a rename refused, a full disk where the
// recovery folder lies, a drive taken away) stays where it was, and is
// never deleted there: the outcome names it (the start holds it from every
// sweep and tells where it is), the note names it, and the plan stays, so
// that every start tries again until it is moved. A plan also stays once
// everything is moved, until the start has told the user of the set-aside
// (closeSetAside): a start that dies before it tells, tells at the next.
//
// Paths are UTF-8 with "/", as in fsw.h; every step goes through the file
// API (and its fault injection). The start's thread only.
namespace FILECACHE {

class RecordKind;

struct UnsettledRecord {
    // What the user did, in the user's words ("library store", "project
    // load", "project extraction", "archive unpack"): names its folder.
    std::string operation;
    // The record file.
    std::string record;
    // The folder the change worked below: kept and new files go under their
    // path below it ("": below the folder that holds the recovery folder; a
    // file outside it: under its name alone).
    std::string root;
    // The record cannot be read: it may have kept files anywhere.
    bool unreadable = false;
    // ... and where it worked outside the folders looked in cannot be read
    // either (an extraction or an unpack into a user's folder): a file it
    // kept there stays, which the note says.
    bool placeUnknown = false;
    // Folders where it may have kept files that could not be looked in (the
    // folder it worked in, on a drive that is away): named in the note.
    std::vector<std::string> notLookedIn;
    // Files as they were before the change (under aside names, or in a
    // place of an earlier version's).
    std::vector<std::string> kept;
    // New files of the change not yet in place.
    std::vector<std::string> unplaced;
    // Folders of the change's own (moved whole where they lie on the
    // recovery folder's file system, else left where they are).
    std::vector<std::string> folders;
    // Empty files of the change's own that only mark where it worked: they
    // go.
    std::vector<std::string> marks;
    // For the start's findings while it stays: the name it is known by (a
    // destination, a record's path; "" for one that cannot be read) and the
    // folders it may act in.
    std::string shown;
    std::vector<std::string> held;
};

// What came of one set-aside (setRecordAside, finishPendingSetAsides).
struct SetAsideOutcome {
    // Its folder in the recovery folder ("" when none could be made).
    std::string folder;
    // What the user did (the folder's name without its time).
    std::string operation;
    // The record left its place: the operation works again.
    bool recordMoved = false;
    // Files and folders of the change that could not be moved and stay
    // where they were (also one on a drive that is away now): never to be
    // deleted there, nor swept, until a later start moves them.
    std::vector<std::string> stays;
    // Folders of the change's own on another file system than the recovery
    // folder, left where they are (by design: named in the note).
    std::vector<std::string> leftAcross;
    // The folder's "Read me.txt" says where each file of it is now (false:
    // it could not be written, a full disk say; it may still say only what
    // the set-aside was to do, and every start writes it again until it
    // is written).
    bool noteWritten = true;
};

// Sets record aside into a new folder in recoveryFolder (made when missing)
// as above; *outcome (may be null) receives what came of it. True once the
// record has left its place (what could not be moved stays where it was,
// named in the outcome and the note); false when nothing could be set aside
// (the record stays).
[[nodiscard]] bool setRecordAside(const std::string& recoveryFolder, const UnsettledRecord& record,
                                  SetAsideOutcome* outcome);

// Runs every set-aside plan in recoveryFolder again (one a crash cut short,
// one with files that could not be moved before, one whose start died
// before it told); *done receives the outcome of each whose record has left
// its place. Nothing to do when the folder is missing.
void finishPendingSetAsides(const std::string& recoveryFolder, std::vector<SetAsideOutcome>* done = nullptr);

// The set-aside in folder was told to the user: its plan goes when every
// file of it is moved and its note says so (else it stays, and the next
// start tries again).
void closeSetAside(const SetAsideOutcome& outcome);

// The kind of the set-aside plans (RecordKind): a plan (".pending") in a
// folder named as a set-aside names its folders ("<YYYY-MM-DD hh.mm.ss>
// <operation>"). It keeps its set-aside folder and every file of the change
// that stands where it was (one that could not be moved yet, a record not
// yet moved); a plan that is not whole cannot be read. No running change
// holds a plan (no lock: the start's thread alone acts on it). Its settle
// runs the plan again as finishPendingSetAsides does: Settled once every
// file is moved and the note says so, Failed while a file stays; the plan
// itself stays until the start has told the user of it (closeSetAside).
// Registered by MMSFUNC::registerRecordKinds; lives as long as the process.
[[nodiscard]] RecordKind& setAsidePlanKind();

// The set-aside of files of the user's that cannot be read (a damaged scene
// or library file of a bank) that a change replaces or removes. The change
// keeps each aside under an aside name beside its place as it keeps any
// file it replaces, and its record names the set-aside folder,
//
//   <recovery folder>/<YYYY-MM-DD hh.mm.ss> <operation>/
//       Read me.txt     why (the text why) and where each came from
//       kept/<path>     each file, under its original's path below root
//
// (the time is the change's, in local time). Only once its record says the
// change is complete does finishDamagedSetAside move the kept files there
// and write the note; the record goes after that, so a start that finds it
// repeats what is missing. Refused, failed or taken back, the change puts
// each file back in its place and the recovery folder is not touched.

// The folder a set-aside begun at when would take in recoveryFolder: the
// first of "<stamp> <operation>", "<stamp> <operation> (2)", ... that
// nothing stands at. Empty for an empty recovery folder or operation.
[[nodiscard]] std::string damagedSetAsideFolder(const std::string& recoveryFolder, const std::string& operation,
                                                std::time_t when);

// Whether recoveryFolder can take a set-aside: a folder (never a link), or
// missing where its parent is a folder.
[[nodiscard]] bool canSetAsideInto(const std::string& recoveryFolder);

// One damaged file of a change: where the change keeps it (its aside name)
// and where it was.
struct DamagedFile {
    std::string kept;
    std::string original;
};

// Moves each damaged file the change kept (under kept/<its original's path
// below root>; a file on another file system is copied, on the disk, before
// its name goes) into folder, made as far as it is missing (each new
// folder's name flushed), then writes the note. Idempotent: a file moved
// already is taken as moved, a copy cut short is removed, a note written
// already is not written again. A file that is in neither place (the
// change's recovery put it back) is left out. *outcome (may be null):
// folder (empty when nothing is there: a folder made for it is removed
// again), stays (the originals of files that could not be moved: they stay
// under their aside names) and noteWritten. True when every file is there
// or left out and the note is written.
[[nodiscard]] bool finishDamagedSetAside(const std::string& folder, const std::string& operation,
                                         const std::string& root, const std::vector<DamagedFile>& files,
                                         const std::string& why, SetAsideOutcome* outcome);

// The path the first "<key> <path>" line of a record names whose path
// reads (percent-encoded, as AsideJournal writes paths), for a record that
// cannot be read whole: where it worked. "" when no line does.
[[nodiscard]] std::string pathNamedInRecord(const std::string& recordPath, const std::string& key);

// Aside names of regular files of this user's in folder (not below it): a
// kept file of a change whose record cannot be read may be any of them.
[[nodiscard]] std::vector<std::string> asideNamesIn(const std::string& folder);
// The same in folder and every folder below it reached without a link (at
// most depth levels down).
[[nodiscard]] std::vector<std::string> asideNamesBelow(const std::string& folder, int depth = 16);

}  // namespace FILECACHE

#pragma once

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
//       Read me.txt        what happened, and where each file came from
//       kept/<path>        the files as they were before the change, under
//                          their path below the change's folder (their
//                          original names, not their aside names)
//       new/<path>         new files of the change not yet in place
//       <folder>           folders of the change's own (a staging folder)
//       <record>           the change's record itself
//
// (the time is the record's, in local time). Nothing is deleted but the
// change's own empty marks; a file on another file system is copied, then
// its name there goes. The set-aside is itself crash-safe: its plan is
// written (".pending" in its folder) before the first move, the record
// moves last, and finishPendingSetAsides, which the start calls before it
// looks at any record, completes a plan that a crash cut short.
//
// Paths are UTF-8 with "/", as in fsw.h; every step goes through the file
// API (and its fault injection). The start's thread only.
namespace FILECACHE {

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

// Sets record aside into a new folder in recoveryFolder (made when missing)
// as above; *where receives that folder. True once the record has left its
// place (a file that could not be moved stays where it was, and the note
// says so); false when nothing could be set aside (the record stays).
[[nodiscard]] bool setRecordAside(const std::string& recoveryFolder, const UnsettledRecord& record,
                                  std::string* where);

// Completes every set-aside in recoveryFolder that a crash cut short (its
// ".pending" plan); *done receives their folders. Nothing to do when the
// folder is missing.
void finishPendingSetAsides(const std::string& recoveryFolder, std::vector<std::string>* done = nullptr);

// Aside names of regular files of this user's in folder (not below it): a
// kept file of a change whose record cannot be read may be any of them.
[[nodiscard]] std::vector<std::string> asideNamesIn(const std::string& folder);

}  // namespace FILECACHE

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace FILECACHE {
class RecordKind;
}

namespace ZORVAN {

// The records of the library and scene manager's changes of a user's files,
// and their settle after a crash or a power cut.
//
// A copy of a file or a folder tree, a move of one to another file system,
// the removal of a folder tree, a PC file's move onto a console bank and a
// console item's move to the PC take several steps; a crash or a power cut
// between them must leave the user's files all as before or all as after.
// Each such change keeps a record while it runs, in the record folder of
// runs into a user's folders (FILECACHE::runRecordFolder: the data root's
// ".extractions"; without one a change keeps no record), written whole (a
// temporary, flushed, renamed, its folder flushed) before its first step and
// removed after its last, under the run's lock (FILECACHE::RunLock):
// "<id>.manager", whose text is
//
//   zorvan-manager-change 1
//   change copy-file|copy-tree|move-file|move-tree|remove-tree|move-console-item
//   source <path>
//   destination <path, or - for a removal>
//   staging <path, or - for a file>
//   end
//
// (absolute paths, by FILECACHE::encodeRecordPath; the text is read and
// written in ZorvanEditorChangeRecordFormat). The settle acts only on names
// a change made itself, or on a source whose every entry its whole copy
// holds; its rules, one row for each kind of change and what the settle
// finds, are the table kZecrSettleRules (ZorvanEditorChangeSettleRules).
// It acts only on real folders: a move's destination that is a link, or is
// the source itself (the same device and inode, or one inside the other),
// is left alone with its record, and told.
//
// The manager's records stay a kind of their own beside the file layer's
// (the journal of put-aside files, mmsf_FileSwap): a move across drives or
// a folder tree's removal keeps no file aside under a content id, and the
// set-aside of a record the start cannot settle would move a user's whole
// tree into the recovery folder. They share the record folder, the run
// locks and the take-up (FILECACHE::takeUpRun) with the extractions and
// unpacks, and answer the questions every record answers through
// FILECACHE::RecordKind (recordKind()).
//
// A settle may compare a large tree byte by byte: on the Qt main thread of
// a QApplication it runs on a thread of its own while the window goes on
// repainting, and a dialog says what it waits for once it takes longer than
// half a second (its "Later" stops the settle at the next file; the records
// stay for the next change or start). Elsewhere it runs on the caller's
// thread.
class ZorvanEditorChangeRecords {
public:
    enum class Change { CopyFile, CopyTree, MoveFile, MoveTree, RemoveTree, MoveConsoleItem };

    // One record's content.
    struct Record {
        Change change = Change::CopyFile;
        QString source;
        QString destination;  // empty for a removal
        QString staging;      // a tree's hidden name beside its destination (a removal's: beside its source)

        [[nodiscard]] QByteArray toText() const;
        // A whole record of the form above, every path a clean absolute one
        // where its change puts it; false for anything else.
        [[nodiscard]] bool fromText(const QByteArray& text);
        // "<change> of [<source>]( to [<destination>])", for the log.
        [[nodiscard]] QByteArray describe() const;
    };

    // The record of one change while it runs. Qt main thread (any one
    // thread at a time would do).
    class Run {
    public:
        Run();
        // A record still there (its change did not settle) stays for the next
        // start or change; its lock goes.
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        // The record folder (made when missing), the run's id and lock, and
        // the record on the disk. false (nothing of it left) when a record
        // folder is set and the record cannot be written; a record folder
        // that cannot be made, or is no private folder of this user's, is
        // told, and the change runs without a record (true).
        [[nodiscard]] bool begin(const Record& record);
        [[nodiscard]] const Record& record() const;
        // The record again with another staging name (the one chosen first
        // was taken meanwhile).
        [[nodiscard]] bool setStaging(const QString& staging);
        // The change is settled: its record goes, then its lock. Where a
        // move's source and its copy both stand (the move became a copy, and
        // the record, were it to come back, would take one of them), the
        // record's going is flushed before this answers: the copy is then
        // final. false when the record stays (told), or its going could not
        // be flushed.
        bool end();

    private:
        struct State;
        std::unique_ptr<State> m;
    };

    // The record of a PC file's move into a folder where the program itself
    // puts it in place (a PC scene moved onto a console bank: stored there,
    // then its source removed), kept while the move runs as the moves above
    // keep theirs ("move-file"): a destination that stands is a whole copy,
    // so the settle removes the source when it holds the same bytes; else
    // fsw's copy temporaries beside the destination go and the source stays.
    // Except a destination in a console bank folder: the lists' slots that
    // name it reach the disk only with their backup, which a start restores
    // before it sweeps the files no slot names, so a record that stands with
    // its source there keeps the source and removes the copy (all old); a
    // copy whose source is gone stays. The mover writes the record before
    // the copy takes the destination's name and ends it once the source is
    // gone, or once what it made is gone again, or once it told the user that
    // the move became a copy (end() then puts the record's going on the disk
    // before it answers). One that is not ended stays for the next start.
    // Qt main thread.
    class FileMove {
    public:
        FileMove();
        // (a record not ended stays, its lock released)
        ~FileMove();
        FileMove(const FileMove&) = delete;
        FileMove& operator=(const FileMove&) = delete;
        // Writes the record of the move of the file source to destination
        // (absolute paths; destination's name chosen, nothing there yet): on
        // the disk when this answers true. False when it cannot be written
        // (nothing of it left): the move must not begin. Without a record
        // folder the move runs without a record (true).
        [[nodiscard]] bool begin(const QString& source, const QString& destination);
        // The move is settled: the record goes (see Run::end).
        bool end();

    private:
        std::unique_ptr<Run> m_run;
        bool m_begun = false;
    };

    // What a settle left.
    struct Outcome {
        // No record stays.
        bool whole = true;
        // The changes that stay (as describe() gives them): cut short and
        // neither finished nor taken back (a step failed, the record cannot be
        // read, or it was left alone).
        QStringList stays;
        // The changes whose folders are away: they wait.
        QStringList waiting;
        // The user stopped the settle ("Later"): the records not yet settled
        // stay for the next change or start.
        bool putOff = false;
    };

    // Where a settle runs: InWindow as the class comment says, Here on the
    // caller's thread.
    enum class Wait { InWindow, Here };

    // Settles every record of a change that a crash or a power cut stopped
    // unless its run still goes (its lock is held, by this process or
    // another): all old or all new, nothing of it left. A record whose
    // folders are not there (a drive away) waits; one that cannot be read or
    // settled stays. Each is told once in a session on the log. Run by the
    // editor's start after its one recovery (MMSFUNC::recoverAtStartForQZ,
    // which sets the record folder).
    static Outcome settleAll(Wait wait = Wait::InWindow);
    // What a change of the manager settles before it begins: the records
    // that no look of this session has seen yet (a run of this process that
    // left its record, one of another process), those whose run went on
    // (its lock held) when last looked at, and those whose folder was away
    // and is back. A record that stayed when looked at (it cannot be read or
    // settled) waits for the next start. Answers nothing more (true) while a
    // settle runs. True when no record stays.
    static bool settleBeforeChange(Wait wait = Wait::InWindow);

    // How a console item whose move to the PC was cut short leaves its bank
    // once its copy stands whole: through its list (which removes its entry
    // with it) while the manager runs; unset (at the start, before the lists
    // open) its file is removed and its list finds the place empty when it
    // opens. The remover runs on the Qt main thread. Qt main thread.
    static void setConsoleItemRemover(std::function<bool(const QString&)> remover);

    // The kind of the manager's records: "<id>.manager" in the record
    // folder; it keeps the source, the destination and the staging tree its
    // record names, its lock is the run's, its settle the one above (on the
    // caller's thread). Registered with FILECACHE at its first use (for the
    // life of the process), by this call itself: every entry point of the
    // records (Run::begin, settleAll, which the editor's start calls right
    // after its recovery, and settleBeforeChange) makes it first. The
    // start's recovery cannot (the core sits below the editor), and needs
    // none: it holds and sweeps around the data root's records only. Any
    // thread.
    [[nodiscard]] static FILECACHE::RecordKind& recordKind();
};

}  // namespace ZORVAN

#pragma once

#include "ZorvanEditorChangeRecords.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

// The settle of one of the manager's change records (ZorvanEditorChangeRecords)
// by its rules: a table of what a change of each kind leaves when a crash or
// a power cut stops it, what the settle finds of that, and what it then does
// to leave all old or all new. Any thread (a console item leaves its bank on
// the Qt main thread).
namespace ZORVAN {
namespace EditorChangeSettle {

// What a settle looks at while it runs: whether it is to stop, and what it
// does (for the dialog that tells it). Set up by the thread that waits;
// asked on the thread that settles.
class Watch {
public:
    [[nodiscard]] bool stopped() const { return stop.load(); }
    void doing(const QString& what) const
    {
        if (onDoing) {
            onDoing(what);
        }
    }

    std::atomic<bool> stop{false};
    std::function<void(const QString&)> onDoing;
};

// One record's settle as it goes.
struct Look {
    const ZorvanEditorChangeRecords::Record& record;
    const Watch& watch;
    bool stopped = false;  // the watch stopped a comparison: nothing was done
    QByteArray leftAlone;  // why the record was left alone
};

// Settles the record look.record by the rules: true when nothing of its
// change stays (the record may go). A comparison the watch stopped leaves
// everything as it is (look.stopped); a row that leaves the record alone
// says why (look.leftAlone).
[[nodiscard]] bool settle(Look& look);
// Whether the folders a record acts in are there (a drive away: it waits).
[[nodiscard]] bool foldersThere(const ZorvanEditorChangeRecords::Record& r);

}  // namespace EditorChangeSettle
}  // namespace ZORVAN

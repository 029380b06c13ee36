#pragma once
// The receiver of save/load progress: the device-control thread reports the
// progress of project, scene and library file operations here; the console
// GUI system implements it and turns each report into view notifications.
// Calls come from the reporting thread: an implementation living in the Qt
// thread posts them on (queued) and returns at once.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>

#include "mmsf_LoadPreCheck.h"

namespace ZORVAN {

struct SaveLoadProgress {
    uint32_t type = 0;      // kind of operation
    uint32_t current = 0;   // progress so far
    uint32_t max = 0;       // progress at completion
    QString fileName;       // file being saved or loaded
    QString message;        // text to show
    bool stopped = false;   // the operation was stopped
    int32_t result = 0;     // 0 while in progress, negative code on failure
    // At the end of a project save: the entries of the data folders that a
    // project cannot hold, left where they are ("<folder key>/<name>
    // (<reason>)"), for the user to be told once.
    QStringList leftOut;
    // At the end of a project save: the bank files it carried as they stand
    // although their lists cannot read them ("<folder key>/<name> (<what it
    // is>: <reason>)", ProjectFile::getDamagedEntries), for the user to be
    // told once beside its "Saving Finished".
    QStringList damaged;
};

class IProgressReceiver {
public:
    virtual ~IProgressReceiver() = default;
    virtual int32_t onSaveLoadProgress(SaveLoadProgress progress) = 0;
    virtual int32_t onLoadPreCheck(MMSFUNC::LoadPreCheckResult result) = 0;
};

// The one process-wide receiver (none until the GUI system installs itself).
// Installing none detaches the current one.
inline std::atomic<IProgressReceiver*>& progressReceiverSlot()
{
    static std::atomic<IProgressReceiver*> slot{nullptr};
    return slot;
}
inline void setProgressReceiver(IProgressReceiver* receiver) { progressReceiverSlot().store(receiver); }
inline IProgressReceiver* progressReceiver() { return progressReceiverSlot().load(); }

} // namespace ZORVAN

/*
 * Keeps the process's single project file list and posts project commands to the DeviceControl
 * thread. Opening builds the field collection, the lock and the list, and raises the opened flag
 * last; closing lowers the flag first and destroys the objects in reverse order. Loading, saving
 * and changing the directory do not touch the list: they fill a message and post it. All facades
 * share one abort flag, which is independent of the list being open.
 */
#include "ZorvanFileListFacade.h"

#include "ZorvanDeviceControlSenders.h"
#include "ZorvanUserLevel.h"

#include "ThreadMessage.h"
#include "TMSDefs.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_LoadItemSelector.h"
#include "mmsf_RecursiveMutex.h"

#include <atomic>
#include <memory>

namespace ZORVAN {

namespace {

constexpr std::uint32_t kZflMaxItems = 500;

// The list is given plain pointers to the lock and the fields, so both must outlive it.
struct ZflState {
    std::atomic<bool> opened{false};
    std::unique_ptr<MMSFUNC::ExclusiveFileList> list;
    std::unique_ptr<MMSFUNC::RecursiveMutex> lock;
    std::unique_ptr<MMSFUNC::FieldCollectionForQZ> fields;
    FILECACHE::AbortFlag abortFlag{0};
};

ZflState& zflState()
{
    static ZflState state;
    return state;
}

}  // namespace

HResult openProjectFileList(const char* folder, MMSFUNC::ILibraryListObserver* observer)
{
    ZflState& state = zflState();
    // A second open fails and leaves the existing list untouched; it must be closed first. The
    // flag is no lock, so open and close must not run at the same time.
    if (state.opened.load()) {
        return 0x80000000u;
    }
    state.fields = std::make_unique<MMSFUNC::FieldCollectionForQZ>();
    state.lock = std::make_unique<MMSFUNC::RecursiveMutex>("FileList");
    state.list = std::make_unique<MMSFUNC::ExclusiveFileList>();
    // A null folder means the current directory. On failure the close call removes the objects
    // made so far, so a later open starts afresh.
    if (hlib_failed(state.list->initialize("FileList", state.lock.get(), state.fields.get(),
                                           folder != nullptr ? folder : ".", kZflMaxItems, false, observer))) {
        (void)closeProjectFileList();
        return 0x80000000u;
    }
    state.opened.store(true);
    return 0;
}

HResult closeProjectFileList()
{
    ZflState& state = zflState();
    state.opened.store(false);
    state.list.reset();
    state.lock.reset();
    state.fields.reset();
    return 0;
}

HResult checkProjectFileList()
{
    ZflState& state = zflState();
    if (!state.opened.load()) {
        return 0x80000000u;
    }
    (void)state.list->checkModification();
    // Returns 0 whatever the check itself answered; the result tells only that the list was open.
    return 0;
}

MMSFUNC::ExclusiveFileList* ZorvanFileListFacade::getFileList()
{
    ZflState& state = zflState();
    // The pointer stays owned by the shared state and dies with closeProjectFileList, so callers
    // must not keep it beyond that.
    return state.opened.load() ? state.list.get() : nullptr;
}

FILECACHE::AbortFlag* ZorvanFileListFacade::getAbortFlag() { return &zflState().abortFlag; }

HResult ZorvanFileListFacade::abort()
{
    // The flag stays at 1 until the next permitted loadProject or the next saveProject clears it.
    zflState().abortFlag.store(1);
    return 0;
}

HResult ZorvanFileListFacade::changeDirectory(const char* path)
{
    TMS::AbstractMessage message;
    HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= message.setString("CommandName", "ChangeDir");
    r |= message.setString("Path", path != nullptr ? path : "");
    return hlib_failed(r) ? r : postCommand(message, "DeviceControl");
}

HResult ZorvanFileListFacade::loadProject(const char* path, const char* fileName,
                                          const MMSFUNC::LoadItemSelector* filler)
{
    ZorvanUserLevelFacade userLevel;
    // Checked before the flag is cleared, so a refused load does not cancel an abort already
    // requested.
    if (!userLevel.isFunctionPermitted(21, 0)) {
        (void)userLevel.notifyPermissionDenied();
        return 0x80000000u;
    }
    // Cleared before posting; clearing it afterwards could wipe out an abort meant for this very
    // load.
    zflState().abortFlag.store(0);
    TMS::AbstractMessage message;
    HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= message.setString("CommandName", "LoadProject");
    r |= message.setString("FileName", fileName != nullptr ? fileName : "");
    // A null path is left out of the message, whereas changeDirectory sends it as an empty text.
    if (path != nullptr) {
        r |= message.setString("Path", path);
    }
    if (filler != nullptr) {
        r |= filler->writeToMessage(message);
    }
    return hlib_failed(r) ? r : postCommand(message, "DeviceControl");
}

HResult ZorvanFileListFacade::saveProject(const char* path, const char* baseName, const char* comment,
                                          const char* oldFileName)
{
    // Cleared ahead of the post for the same reason as in loadProject.
    zflState().abortFlag.store(0);
    TMS::AbstractMessage message;
    HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= message.setString("CommandName", "SaveProject");
    r |= message.setString("FileNameWithoutExtention", baseName != nullptr ? baseName : "");
    r |= message.setString("Comment", comment != nullptr ? comment : "");
    if (path != nullptr) {
        r |= message.setString("Path", path);
    }
    // Present only when the caller names an old file; an empty name is still sent.
    if (oldFileName != nullptr) {
        r |= message.setString("OldFileName", oldFileName);
    }
    return hlib_failed(r) ? r : postCommand(message, "DeviceControl");
}

}  // namespace ZORVAN

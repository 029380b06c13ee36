/*
 * Opens the two scene banks over one shared lock and field collection, and decides for a store,
 * recall or recall-undo whether it runs in the calling thread or travels as a message to
 * "DeviceControl" or "Sync". Recall and undo ask getEditorSyncState first and then compare the
 * current thread with the device-control thread; store skips the synchronisation question. The
 * work itself is done by the base class ExclusiveSceneList. One ZslState holds the lists, what
 * they share and two atomic flags. openSceneLists must succeed before the facade hands out a list,
 * and closeSceneLists ends the life of those lists.
 */
#include "ZorvanSceneListFacade.h"

#include "ZorvanDirSyncStrategy.h"
#include "ZorvanProductInfo.h"

#include "AbstractThread.h"
#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "dbgc_DataLogger.h"
#include "fsw.h"
#include "fsw_failure.h"
#include "hlib_debug.h"
#include "hlib_refusal.h"
#include "hlib_string.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_RecursiveMutex.h"
#include "wmsg_WarningManager.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZORVAN {

namespace {

// The name serves both as the list's name and as its folder below the scene directory; the scene
// count is handed to the list's initialize.
struct ZslBank {
    const char* name;
    std::uint32_t scenes;
};
// The index is the bank number a ZorvanSceneList keeps and sends as "Category". openSceneLists
// loops up to a literal 2, so a further bank needs that loop changed along with this array.
const ZslBank kZslBanks[2] = {{"BankA", 100}, {"BankB", 100}};

// The module state; written only by open and close (device-control thread).
struct ZslState {
    // Set after both banks are in the vector and cleared before they are destroyed; the facade and
    // checkSceneLists test it before they touch the vector.
    std::atomic<bool> opened{false};
    std::vector<std::unique_ptr<ZorvanSceneList>> lists;
    // Both banks get this mutex and the field collection below as raw pointers, so the two objects
    // must outlive the lists.
    std::unique_ptr<MMSFUNC::RecursiveMutex> lock;
    std::unique_ptr<MMSFUNC::FieldCollectionForQZ> fields;
    // True only while the base class recall runs in the device-control thread, but tested by
    // recall in whichever thread it is called, hence atomic.
    std::atomic<bool> recallRunning{false};
};

// The state is built on the first call, and the language makes that construction thread-safe;
// later calls return the same object.
ZslState& zslState()
{
    static ZslState state;
    return state;
}

bool zslIsEditor()
{
    return ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor;
}

// Looked up anew at each use. The callers test the result with isNull(), not against nullptr.
TMS::AbstractThread* zslDeviceControl() { return TMS::findThread("DeviceControl"); }

// Turns any failure of the post into the single code 0x80000000, after raising the busy warning. A
// success code speaks for the post alone, not for how the store or recall ends.
HResult zslPost(TMS::AbstractThread* thread, const TMS::AbstractMessage& message)
{
    const HResult r = thread->sendMessage(message);
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_BUSY");
        return 0x80000000u;
    }
    return r;
}

}  // namespace

// The out value is cleared before the first return, so it becomes true only for state 6. State 3,
// for example, leaves it false and returns 0x80000000, which recall and recallUndo turn into the
// busy warning. State 0 returns 0 with false, and they go on without "Sync". A null pointer is
// accepted when only the result matters.
HResult getEditorSyncState(bool* synchronised)
{
    if (synchronised != nullptr) {
        *synchronised = false;
    }
    if (!zslIsEditor()) {
        return 0;
    }
    HVariant state;
    (void)TMS::findThread("Sync")->getSystemInfo(&state, "EditorState", 0);
    const std::int32_t value = state.toInt();
    if (value == 0) {
        return 0;
    }
    if (value == 6) {
        if (synchronised != nullptr) {
            *synchronised = true;
        }
        return 0;
    }
    return 0x80000000u;
}

bool ZorvanSceneList::isReady()
{
    // The second direction is asked only when the first is idle, so a refusal raises one warning
    // even if both are pending.
    if (isSceneSyncIdle(false) && isSceneSyncIdle(true)) {
        return true;
    }
    (void)WMSG::showWarning("WMID_SCENEOPE_REFUSED");
    return false;
}

HResult ZorvanSceneList::store(const char* itemName, const char* title, const char* comment, const char* owner,
                               std::int32_t storeSource, std::int32_t source, std::int32_t option1,
                               std::int32_t option2)
{
    if (!zslIsEditor()) {
        TMS::AbstractThread* dc = zslDeviceControl();
        if (dc->isNull()) {
            return 0x80000000u;
        }
        // A call already in the device-control thread must fall through to the base class store;
        // posting it again would send the request round without ever storing.
        if (TMS::getCurrentThread() != dc) {
            TMS::AbstractMessage message;
            // Or-ing the results keeps the failure bit of any single step, so one test after the
            // last field is enough.
            HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
            r |= message.setString("CommandName", "Scene");
            r |= message.setString("Operation", "Store");
            r |= message.setString("Status", "Do");
            r |= message.setString("Number", itemName != nullptr ? itemName : "");
            r |= message.setString("Title", title != nullptr ? title : "");
            r |= message.setString("Comment", comment != nullptr ? comment : "");
            r |= message.setString("Owner", owner != nullptr ? owner : "");
            // The cast wraps a negative number instead of losing it: -1 travels as 4294967295 and
            // a cast back to 32 signed bits restores it.
            r |= message.setUInt32("SubscribedID", static_cast<std::uint32_t>(storeSource));
            r |= message.setUInt32("Factor", static_cast<std::uint32_t>(source));
            r |= message.setUInt32("Category", m_bank);
            if (hlib_failed(r)) {
                return 0x80000000u;
            }
            return zslPost(dc, message);
        }
    }
    // Reached in the editor from any thread, and elsewhere only in the device-control thread.
    if (!isReady()) {
        return 0x80000000u;
    }
    // Must come before the store, so that a failure recorded afterwards belongs to this store and
    // not to an earlier file operation.
    fsw_clearLastFailure();
    const HResult stored =
        ExclusiveSceneList::store(itemName, title, comment, owner, storeSource, source, option1, option2);
    if (hlib_failed(stored)) {
        // The whole line names the scene file the store wrote (its
        // temporary, a name beside it, counts as that file), or the bank
        // folder when the store failed before it chose a name; the Log
        // screen's row names the scene as the user knows it, by its number
        // and title.
        std::string folder;
        getPath(folder);
        const std::string& file = getLastStoreFileName();
        const std::string number = itemName != nullptr ? itemName : "";
        const std::string what = "cannot store SCENE #" + number + " as";
        const std::string userWhat = "Cannot store SCENE #" + number;
        // For item "12" in folder "D/BankA" with file "F", the line reads "cannot store SCENE #12
        // as" with the place "D/BankA/F". With no file name chosen it reads "cannot store a scene
        // in" with "D/BankA".
        FSW_LOG_FAILURE_AS("ZorvanSceneList::store", file.empty() ? "cannot store a scene in" : what.c_str(),
                           (file.empty() ? folder : folder + "/" + file).c_str(), userWhat.c_str(),
                           title != nullptr ? title : "", stored);
    }
    return stored;
}

HResult ZorvanSceneList::recall(const MMSFUNC::ListItemHandle& handle, std::int32_t source, std::int32_t option1,
                                std::int32_t option2)
{
    bool synchronised = false;
    if (hlib_failed(getEditorSyncState(&synchronised))) {
        (void)WMSG::showWarning("WMID_OPERATION_BUSY");
        return 0x80000000u;
    }
    if (synchronised) {
        TMS::AbstractThread* sync = TMS::findThread("Sync");
        if (sync->isNull()) {
            return 0x80000000u;
        }
        // "Sync" gets the scene by its number text, while the message for the local thread further
        // down names it by list index and file name.
        std::string number;
        getItemName(number, handle);
        TMS::AbstractMessage message;
        HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
        r |= message.setString("CommandName", "Scene");
        r |= message.setString("Operation", "Recall");
        r |= message.setString("Status", "Start");
        r |= message.setString("NumberString", number.c_str());
        if (hlib_failed(r)) {
            return 0x80000000u;
        }
        return zslPost(sync, message);
    }
    TMS::AbstractThread* dc = zslDeviceControl();
    ZslState& state = zslState();
    // While a recall runs, a new one is refused here for callers in other threads too, so it is
    // not posted to wait behind the first.
    if (dc->isNull() || state.recallRunning.load()) {
        return 0x80000000u;
    }
    if (TMS::getCurrentThread() == dc) {
        if (!isReady()) {
            return 0x80000000u;
        }
        // The flag must be cleared on every way out of the base class call: a return added between
        // the two stores would leave all later recalls refused.
        state.recallRunning.store(true);
        const HResult r = ExclusiveSceneList::recall(handle, source, option1, option2);
        state.recallRunning.store(false);
        // A scene the recall refused (or that failed part-way): every caller
        // (the scene screen's RECALL, a user-defined key, the debug console)
        // raises "Cannot Recall!"; the reason is told here, once.
        if (hlib_failed(r) && hlib_failed(getLastRecallResult())) {
            std::string number;
            getItemName(number, handle);
            // The operation log gets the scene and why; the debug console's
            // error line, which the editor's terminal shows, names the place
            // as a failed save does.
            HlibRefusal refusal;
            refusal.place = "ZorvanSceneList::recall";
            refusal.verb = "recall";
            // A scene without a number is named by its handle, so the log entry still identifies
            // it.
            refusal.subject = "SCENE #" + (number.empty() ? handle.getName() : number);
            HVariant title;
            // The title is optional here: if it cannot be read, the refusal goes out without a
            // name rather than not at all.
            if (hlib_succeeded(getValue(handle, "Info/Title", nullptr, 0, title, 0)) && title.toString() != nullptr) {
                refusal.name = title.toString();
            }
            std::string folder;
            getPath(folder);
            refusal.source = folder + "/" + handle.getName();
            refusal.reason = getLastRecallFailure();
            if (refusal.reason.empty()) {
                refusal.reason = "the scene cannot be read";
            }
            (void)hlib_logRefusal("ZorvanSceneListFacade.cpp", __LINE__, DBGC::DBGC_RING_OPERATION, refusal);
        }
        return r;
    }
    TMS::AbstractMessage message;
    HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= message.setString("CommandName", "Scene");
    r |= message.setString("Operation", "Recall");
    r |= message.setString("Status", "Do");
    r |= message.setUInt32("Factor", static_cast<std::uint32_t>(source));
    r |= message.setUInt32("Category", m_bank);
    r |= message.setInt32("ListIndex", handle.getIndex());
    r |= message.setString("FileName", handle.getName().c_str());
    if (hlib_failed(r)) {
        return 0x80000000u;
    }
    return zslPost(dc, message);
}

// Takes the same three routes as recall, but no message names a scene, and recallRunning is not
// consulted.
HResult ZorvanSceneList::recallUndo(bool queryOnly, std::int32_t source, std::int32_t subscribeId)
{
    bool synchronised = false;
    if (hlib_failed(getEditorSyncState(&synchronised))) {
        (void)WMSG::showWarning("WMID_OPERATION_BUSY");
        return 0x80000000u;
    }
    if (synchronised) {
        TMS::AbstractThread* sync = TMS::findThread("Sync");
        if (sync->isNull()) {
            return 0x80000000u;
        }
        TMS::AbstractMessage message;
        HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
        r |= message.setString("CommandName", "Scene");
        r |= message.setString("Operation", "RecallUndo");
        r |= message.setString("Status", "Start");
        if (hlib_failed(r)) {
            return 0x80000000u;
        }
        return zslPost(sync, message);
    }
    TMS::AbstractThread* dc = zslDeviceControl();
    if (dc->isNull()) {
        return 0x80000000u;
    }
    if (TMS::getCurrentThread() == dc) {
        if (!isReady()) {
            return 0x80000000u;
        }
        // The explicit base class name is essential: the override of undoRecall in this class
        // calls recallUndo, so an unqualified call would recurse without end.
        return ExclusiveSceneList::undoRecall(queryOnly, source);
    }
    TMS::AbstractMessage message;
    HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= message.setString("CommandName", "Scene");
    r |= message.setString("Operation", "RecallUndo");
    r |= message.setString("Status", "Do");
    r |= message.setUInt32("Factor", static_cast<std::uint32_t>(source));
    r |= message.setUInt32("SubscribeId", static_cast<std::uint32_t>(subscribeId));
    r |= message.setUInt32("Category", m_bank);
    if (hlib_failed(r)) {
        return 0x80000000u;
    }
    return zslPost(dc, message);
}

// Builds the shared objects first, because each list receives pointers to them in initialize, and
// then both banks. With directory null the folders are "./BankA" and "./BankB".
HResult openSceneLists(const char* directory, MMSFUNC::ILibraryListObserver* observer)
{
    ZslState& state = zslState();
    if (state.opened.load()) {
        return 0x80000000u;
    }
    state.fields = std::make_unique<MMSFUNC::FieldCollectionForQZ>();
    state.lock = std::make_unique<MMSFUNC::RecursiveMutex>("SceneList");
    const std::string folder = directory != nullptr ? directory : ".";
    (void)fsw_makeDirTree(folder.c_str());
    for (std::uint32_t bank = 0; bank < 2; ++bank) {
        auto list = std::make_unique<ZorvanSceneList>(bank);
        const std::string path = folder + "/" + kZslBanks[bank].name;
        if (hlib_failed(list->initialize(kZslBanks[bank].name, state.lock.get(), state.fields.get(), 0, nullptr,
                                         path.c_str(), kZslBanks[bank].scenes, observer))) {
            // The failed list is not yet in the vector, so closeSceneLists would not destroy it.
            // It has to go first, while the lock and fields it was given still exist.
            list.reset();
            (void)closeSceneLists();
            return 0x80000000u;
        }
        state.lists.push_back(std::move(list));
    }
    // Published last, so getSceneList answers null until both banks are complete.
    state.opened.store(true);
    return 0;
}

// The order matters: first the flag, so no new caller gets a list, then the lists, and only then
// the lock and fields they point to. It also works on a half-opened state, which openSceneLists
// relies on.
HResult closeSceneLists()
{
    ZslState& state = zslState();
    state.opened.store(false);
    state.lists.clear();
    state.lock.reset();
    state.fields.reset();
    return 0;
}

HResult checkSceneLists()
{
    ZslState& state = zslState();
    if (!state.opened.load()) {
        return 0x80000000u;
    }
    // A list's own result is dropped, so one bank's failure neither stops the check of the other
    // nor shows in the return value.
    for (auto& list : state.lists) {
        (void)list->checkModification();
    }
    return 0;
}

bool isSceneListsOpen() { return zslState().opened.load(); }

// The pointer is borrowed: the module state owns the list, and closeSceneLists destroys it. With
// both banks open, index 1 gives "BankB" and index 2 gives null.
ZorvanSceneList* ZorvanSceneListFacade::getSceneList(std::uint32_t index)
{
    ZslState& state = zslState();
    if (!state.opened.load() || index >= state.lists.size()) {
        return nullptr;
    }
    return state.lists[index].get();
}

}  // namespace ZORVAN

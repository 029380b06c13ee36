// The device-control thread's change tracking, events and list
// notifications.
#include "ZorvanDeviceControlThread.h"

#include "ZorvanFileListFacade.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanProgressReceiver.h"
#include "ZorvanSceneFade.h"
#include "ZorvanSceneListFacade.h"
#include "ZorvanUserLevel.h"

#include "ZorvanProductInfo.h"
#include "ThreadRepository.h"
#include "devctrl_Facade.h"
#include "fsw.h"
#include "fsw_failure.h"
#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mmsf_Exclusive.h"
#include "wmsg_WarningManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ZORVAN {

namespace {

// The threads that raiseEvent and onNetworkSettingsChanged pass their events on to, in this order.
const char* const kZdeEventThreads[6] = {"DSP", "SlotControl", "HUI", "GUIBridge", "Sync", "SCPServer"};

// Size of the zero index array that takeRootChanges hands over for a watched address, one entry
// for each level of the path.
constexpr std::uint32_t kZdeMaxLevels = 5;
// The thread's own event that arms the housekeeping from another thread.
constexpr std::uint32_t kZdeHousekeepingEvent = 17;

// A changed parameter matches a watched address when its node path begins
// with the address's node path.
bool zdeMatches(const MMSFUNC::MMSAddress& address, const std::uint32_t* ids, std::uint32_t count)
{
    // A depth of 0 must be refused, since comparing no bytes would match every change. A watched
    // address deeper than the change is refused too, and this keeps memcmp inside ids. A watched
    // path 3,1 matches 3,1 and 3,1,7 but neither 3 nor 3,2.
    const std::uint32_t depth = address.depth();
    if (depth == 0 || depth > count) {
        return false;
    }
    return std::memcmp(address.getIds(), ids, depth * sizeof(std::uint32_t)) == 0;
}

// Sends the message to the thread when that thread is at least stopped.
HResult zdeSendIfRunning(const char* name, const TMS::AbstractMessage& message)
{
    // A thread that does not exist or has not come far enough is no error: the message is dropped
    // and 0 returned.
    TMS::AbstractThread* thread = TMS::findThread(name);
    if (thread->isNull() || thread->getStatus() < TMS::STATUS_STOP) {
        return 0;
    }
    return message.sendWithWaitingTo(thread);
}

}  // namespace

bool ZorvanDeviceControlThread::isEditor() const
{
    return ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor;
}

bool ZorvanDeviceControlThread::isEditorSynchronized() const
{
    if (!isEditor()) {
        return false;
    }
    HVariant state;
    (void)TMS::findThread("Sync")->getSystemInfo(&state, "EditorState", 0);
    return state.toInt() == 6;
}

// The event is handled by this thread and then passed to the other six. On its own task the
// handler has run before the others are told; from another task it is only queued, so they may act
// first. An unknown number triggers the debug break but is still passed on. The result is 0 in
// each case.
HResult ZorvanDeviceControlThread::raiseEvent(std::uint32_t event)
{
    switch (event) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
        if (onOwnTask()) {
            (void)onUserEvent(event);
        } else {
            // Handlers touch this thread's own state: run them on its task.
            (void)setUserEvent(event);
        }
        break;
    // Queued even on the thread's own task, so that the edit flag is cleared behind the work
    // already waiting there.
    case 6:
        (void)setUserEvent(6);
        break;
    default:
        (void)hlib_dbgbrk("lib/ZorvanCore/ZorvanDeviceControlThread", 2093);
        break;
    }
    for (const char* name : kZdeEventThreads) {
        (void)TMS::findThread(name)->setUserEvent(event);
    }
    return 0;
}

// The writer is kept with the value, and readLastScene can hand it back later as the origin of the
// last recall or store.
HResult ZorvanDeviceControlThread::writeWatched(Watched which, const HVariant& value, std::uint8_t writer)
{
    return m_watched[which].setValue(value, writer);
}

// An unreadable value and a null text both give an empty string, so callers need no check of their
// own. They may pass null for the writer when only the name matters.
std::string ZorvanDeviceControlThread::readLastScene(std::uint8_t* writer) const
{
    HVariant value;
    if (hlib_failed(m_watched[kWatchLastScene].getValue(&value, writer)) || value.toString() == nullptr) {
        return std::string();
    }
    return value.toString();
}

// Changes are collected first and acted on afterwards. The walk over the fields only sets marks,
// through checkChangedParameter, so a hundred changed parameters still cause one filter update or
// one backup. A changed user account, for example, sets two marks and leads to both event 8 and a
// backup write.
HResult ZorvanDeviceControlThread::onEvent0()
{
    m_markRecallSafe = m_markLibrary = m_markLastScene = false;
    m_markUserAccount = m_markPermission = m_markPassword = false;
    for (std::uint32_t f = 0; f < kMMSLinkedFieldCount; ++f) {
        DeviceControl::IFacade* facade = getFacades().getFacade(f);
        if (facade == nullptr) {
            continue;
        }
        const std::uint32_t key = facade->getClientId();
        // Starts at 0 so that the loop below is skipped when no count is delivered.
        std::uint32_t roots = 0;
        (void)facade->getRootCount(&roots);
        for (std::uint32_t r = 0; r < roots; ++r) {
            char root[24] = {};
            // Taking the changes also uses them up. A field with several changed roots is marked
            // several times, which does no harm as marking only sets flags.
            if (!hlib_failed(facade->getRootName(root, r)) && takeRootChanges(f, *facade, root, key)) {
                markFieldChanged(f);
            }
        }
    }
    if (m_markRecallSafe) {
        (void)updateSceneListFilters();
    }
    if (m_markLibrary) {
        ZorvanLibraryListFacade libraries;
        for (std::uint32_t b = 0; b < 2; ++b) {
            if (ZorvanLibraryList* list = libraries.getLibraryList(b)) {
                (void)list->resetFilter();
            }
        }
    }
    // This is how SCPServer learns of a recall or store that names another scene. A recall of the
    // same scene is reported by onSceneAction itself.
    if (m_markLastScene && !isEditor()) {
        (void)sendSceneRecallEndReport("SCPServer");
    }
    if (m_markPermission) {
        (void)raiseEvent(8);
    }
    if (m_markUserAccount) {
        (void)writeBackup(kBackupUnloadable);
    }
    if (m_markPassword) {
        // When the write fails the backup is marked as changed again, so the need for it is not
        // lost.
        if (hlib_failed(writeBackup(kBackupCurrent))) {
            m_backupChanged[kBackupCurrent].store(true);
        }
    }
    return 0;
}

// Names the fields whose cases in checkChangedParameter read the indices. The editor test here
// mirrors the one in cases 9 and 11: a case that starts to read indices has to be added here too,
// or it would be given zeros and act on the wrong item.
bool ZorvanDeviceControlThread::walksEachChange(std::uint32_t field) const
{
    return field == 10 || ((field == 9 || field == 11) && !isEditor());
}

// Returns whether anything changed below the root. Fields named by walksEachChange get one call of
// checkChangedParameter for each change; the others are drained in one pass, with at most one call
// for each watched address that was hit.
bool ZorvanDeviceControlThread::takeRootChanges(std::uint32_t field, DeviceControl::IFacade& facade, const char* root,
                                                std::uint32_t key)
{
    if (!walksEachChange(field)) {
        // One pass: whether anything changed, and whether it lay below one
        // of the field's watched addresses.
        const std::uint32_t* paths[kWatchCount] = {};
        std::uint32_t depths[kWatchCount] = {};
        Watched which[kWatchCount] = {};
        bool hits[kWatchCount] = {};
        MMS::DirtyDrain drain;
        for (std::uint32_t w = 0; w < kWatchCount; ++w) {
            // Addresses without a path are left out. The arrays are filled without gaps, so
            // hits[i] belongs to paths[i], and which[i] leads back to the watched address.
            if (watchedField(static_cast<Watched>(w)) == field && m_watched[w].depth() > 0) {
                paths[drain.pathCount] = m_watched[w].getIds();
                depths[drain.pathCount] = m_watched[w].depth();
                which[drain.pathCount++] = static_cast<Watched>(w);
            }
        }
        drain.paths = paths;
        drain.depths = depths;
        drain.hits = hits;
        // A failed drain counts as no change, so the field is then not marked for this root.
        if (hlib_failed(facade.drainDirty(&drain, root, key)) || !drain.any) {
            return false;
        }
        const std::uint32_t noIndices[kZdeMaxLevels] = {};
        for (std::uint32_t i = 0; i < drain.pathCount; ++i) {
            if (hits[i]) {
                // The watched address is passed as if it were the changed parameter itself, so it
                // matches its own entry and the same cases serve both ways of looking.
                checkChangedParameter(field, m_watched[which[i]].getIds(), noIndices, m_watched[which[i]].depth());
            }
        }
        return true;
    }
    return MMS::forEachDirtyParameter(facade, root, key,
                                      [&](const std::uint32_t* ids, const std::uint32_t* indices,
                                          std::uint32_t count) { checkChangedParameter(field, ids, indices, count); }) >
           0;
}

// Acts on one changed parameter (or, for a field taken in one pass, on a
// watched address with a change below it: indices are then zero). A case
// that reads the indices must be one walksEachChange names.
void ZorvanDeviceControlThread::checkChangedParameter(std::uint32_t field, const std::uint32_t* ids,
                                                      const std::uint32_t* indices, std::uint32_t count)
{
    const auto matches = [&](Watched which) { return zdeMatches(m_watched[which], ids, count); };
    switch (field) {
    // A new input patch affects what users may do: the mark leads to event 8, whose handler
    // updates the user level filter.
    case 0:
        if (matches(kWatchInputPatch) || matches(kWatchStInPatch)) {
            m_markPermission = true;
        }
        break;
    case 3:
        // kWatchHAControl stands in both tests, as a change there calls for new filters on the
        // scene lists and on the library lists.
        if (matches(kWatchRecallSafe) || matches(kWatchHAControl)) {
            m_markRecallSafe = true;
        }
        if (matches(kWatchLibrary) || matches(kWatchHAControl)) {
            m_markLibrary = true;
        }
        if (matches(kWatchLastScene)) {
            m_markLastScene = true;
        }
        break;
    case 4:
        if (matches(kWatchStaticUserAccount)) {
            m_markUserAccount = true;
            m_markPermission = true;
        }
        break;
    case 5:
        if (matches(kWatchUserLevel)) {
            m_markPermission = true;
        }
        if (matches(kWatchPassword)) {
            m_markPassword = true;
        }
        break;
    case 9:
        // A client type that is back at its default means the client has gone, and its bit is
        // cleared. With index 3 the mask is ~8, so 0x0A becomes 0x02. Once no bit is left,
        // markFieldChanged may set the edit flag again.
        if (matches(kWatchClientType) && !isEditor() && count >= 2) {
            // A copy, so that setting the indices does not move the shared watched address.
            MMSFUNC::MMSAddress address = m_watched[kWatchClientType];
            for (std::uint32_t level = 0; level < address.depth() && level < count; ++level) {
                (void)address.setIndex(level, static_cast<std::int32_t>(indices[level]));
            }
            HVariant value;
            HVariant initial;
            // The value is read again now, not taken from the change, and an index of 32 or more
            // is refused because the shift would be undefined.
            if (!hlib_failed(address.getValue(&value)) && !hlib_failed(address.getDefault(&initial)) &&
                value == initial && indices[1] < 32) {
                m_connectedClients.fetch_and(~(1u << indices[1]));
            }
        }
        break;
    case 10:
        // The first index is the bank and the second the scene in it. Only the two banks 0 and 1
        // exist, so a larger bank index is ignored.
        if (matches(kWatchSceneListInfo) && count >= 3 && indices[0] <= 1) {
            ZorvanSceneListFacade scenes;
            if (ZorvanSceneList* list = scenes.getSceneList(indices[0])) {
                (void)list->syncItemName(indices[1]);
            }
        }
        break;
    case 11:
        // A new title or comment matters only when it belongs to the scene named as the last one.
        // Indices 1 and 5 give "B05", the form in which scene numbers are compared here.
        if ((matches(kWatchSceneTitle) || matches(kWatchSceneComment)) && !isEditor() && count >= 2 &&
            indices[0] <= 1) {
            char text[16];
            std::snprintf(text, sizeof(text), "%c%02u", static_cast<char>('A' + indices[0]),
                          static_cast<unsigned>(indices[1]));
            if (readLastScene(nullptr) == text) {
                // Not reported at once: housekeeping moves stage 1 to stage 2 on one pass and
                // sends the "Edit" report on the next.
                m_editEndStage1.store(true);
                armHousekeeping();
            }
        }
        break;
    default:
        break;
    }
}

void ZorvanDeviceControlThread::markFieldChanged(std::uint32_t field)
{
    const MMSFUNC::FieldInfo* info = m_fieldCollection.getFieldInfo(field);
    // Kinds 1 to 3 map to the flags 0 to 2. Any other kind has no backup to mark.
    if (info->backupKind >= 1 && info->backupKind <= 3) {
        m_backupChanged[info->backupKind - 1].store(true);
    }
    // A change in a field that belongs to the scene counts as an edit only while no client is
    // connected. The flag is written only if it is not 1 yet, or cannot be read.
    if (info->inScene != 0 && m_connectedClients.load() == 0) {
        HVariant flag;
        if (hlib_failed(m_watched[kWatchEditFlag].getValue(&flag)) || flag.toInt() != 1) {
            (void)writeWatched(kWatchEditFlag, HVariant(std::int32_t{1}));
        }
    }
}

HResult ZorvanDeviceControlThread::onEvent1()
{
    m_backupChanged[kBackupCurrent].store(true);
    return m_linkManager->refreshLinks();
}

HResult ZorvanDeviceControlThread::onEvent2()
{
    m_backupChanged[kBackupList].store(true);
    return 0;
}

// The value kept from a load is used once, as the exchange leaves -1 behind. With 1 kept, the
// first call writes 1 and the next writes 0; without a kept value the flag is simply cleared.
HResult ZorvanDeviceControlThread::onEvent6()
{
    const std::int32_t kept = m_editFlagAfterLoad.exchange(-1);
    return writeWatched(kWatchEditFlag, HVariant(std::int32_t{kept > 0 ? 1 : 0}));
}

HResult ZorvanDeviceControlThread::onEvent8()
{
    if (MMSFUNC::ExclusiveUserLevelFilter* filter = ZorvanUserLevel::getUserLevelFilter()) {
        (void)filter->update();
    }
    return 0;
}

// Event 17 is the way armHousekeeping gets the timer started on this thread when it was called
// from another.
HResult ZorvanDeviceControlThread::onOtherEvent(std::uint32_t eventId)
{
    if (eventId == kZdeHousekeepingEvent) {
        startHousekeeping();
    }
    if (eventId == 16) {
        ZorvanFileListFacade files;
        if (MMSFUNC::ExclusiveFileList* list = files.getFileList()) {
            (void)list->rescan();
        }
    }
    return 0;
}

// The own handler has finished before the other threads hear of event 7. They get the same event
// whichever interface changed.
HResult ZorvanDeviceControlThread::onNetworkSettingsChanged(const char* /*interfaceName*/)
{
    (void)onEvent7();
    for (const char* name : kZdeEventThreads) {
        (void)TMS::findThread(name)->setUserEvent(7);
    }
    return 0;
}

HResult ZorvanDeviceControlThread::updateSceneListFilters()
{
    ZorvanSceneListFacade scenes;
    for (std::uint32_t b = 0; b < 2; ++b) {
        if (ZorvanSceneList* list = scenes.getSceneList(b)) {
            (void)list->resetFilters(0);
        }
    }
    return 0;
}

// The results of all setters are combined, and one failure keeps the whole message from being
// sent. The factor goes out unsigned when it comes straight from a list action, and signed when it
// is the writer read back with the last scene.
HResult ZorvanDeviceControlThread::sendSceneReport(const char* thread, const char* operation, const char* status,
                                                   std::int32_t factor, const std::string& number,
                                                   bool unsignedFactor)
{
    TMS::AbstractMessage message;
    HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    r |= message.setString("CommandName", "Scene");
    r |= message.setString("Operation", operation);
    r |= message.setString("Status", status);
    if (unsignedFactor) {
        r |= message.setUInt32("Factor", static_cast<std::uint32_t>(factor));
    } else {
        r |= message.setInt32("Factor", factor);
    }
    r |= message.setString("NumberString", number.c_str());
    return hlib_failed(r) ? r : zdeSendIfRunning(thread, message);
}

// The factor of the report is the writer stored with the last scene, which onSceneAction set to
// the factor of the recall or store.
HResult ZorvanDeviceControlThread::sendSceneRecallEndReport(const char* thread)
{
    std::uint8_t writer = 0;
    const std::string number = readLastScene(&writer);
    return sendSceneReport(thread, "Recall", "End", writer, number, false);
}

// First half of the scene fading: the state is prepared before the recall changes the fields, and
// onRecallFinished applies it afterwards. Both halves skip the editor, so the two tests must stay
// alike.
void ZorvanDeviceControlThread::onRecallStarted()
{
    if (isEditor()) {
        return;
    }
    (void)prepareSceneFading(getField(0), getField(17), getField(18));
}

// The editor skips only the fading. The recall count and status 2 are written for it as well.
void ZorvanDeviceControlThread::onRecallFinished(std::int32_t factor)
{
    if (!isEditor()) {
        (void)applySceneFading(getField(0), getField(17), getField(18), getField(12));
    }
    (void)incrementRecallCount(factor);
    (void)setRecallStatus(2);
}

HResult ZorvanDeviceControlThread::incrementRecallCount(std::int32_t factor)
{
    HVariant count;
    (void)m_watched[kWatchRecallCount].getValue(&count);
    // The writer holds one byte, so only the low 8 bits of the factor are kept.
    return writeWatched(kWatchRecallCount, HVariant(count.toInt() + 1), static_cast<std::uint8_t>(factor));
}

HResult ZorvanDeviceControlThread::setRecallStatus(std::int32_t status)
{
    return writeWatched(kWatchRecallStatus, HVariant(status));
}

// Follows what a scene list reports: 1 and 2 are the start and end of a recall, 3 and 4 those of a
// store, and 0, 5 and 6 changes of the list. Recalls and stores are told to the other threads at
// once, while list changes only set bank flags that housekeeping works off later. Unknown actions
// return 0, but a null list is an error.
HResult ZorvanDeviceControlThread::onSceneAction(MMSFUNC::ISceneList* list, const MMSFUNC::ListItemHandle& handle,
                                                 int action, int factor)
{
    if (list == nullptr) {
        return 0x80000000u;
    }
    if (action < 0 || action > 6) {
        return 0;
    }
    ZorvanSceneListFacade scenes;
    // Any list that is not the one of bank 0 is taken for bank 1.
    const std::uint32_t bank = list == scenes.getSceneList(0) ? 0 : 1;
    std::string number;
    if (action >= 1 && action <= 4) {
        list->getItemName(number, handle);
    }
    switch (action) {
    case 0:
    case 5:
        // Bit 1 asks housekeeping for event 2 only; bit 2, set by action 6, asks for a rescan
        // before it. The flag is set before arming, so the pass that follows finds it.
        m_sceneBankFlags[bank].fetch_or(1);
        armHousekeeping();
        break;
    case 1:
        onRecallStarted();
        if (!isEditor()) {
            (void)sendSceneReport("Sync", "Recall", "Start", factor, number, true);
            (void)sendSceneReport("SCPServer", "Recall", "Start", factor, number, true);
        }
        break;
    case 2: {
        // The end of a recall that failed (the list put the memory back):
        // its scene is not named, nor told as recalled.
        const ZorvanSceneList* ended = scenes.getSceneList(bank);
        // Status 0 closes the recall here, in place of the 2 that onRecallFinished writes. Leaving
        // early also keeps the recall count, the last scene and the edit flag as they were.
        if (ended != nullptr && hlib_failed(ended->getLastRecallResult())) {
            (void)setRecallStatus(0);
            break;
        }
        onRecallFinished(factor);
        // Read before the new name is written, as the comparison below needs the old one.
        const std::string previous = readLastScene(nullptr);
        // A synchronized editor neither writes the last scene nor shows the message.
        if (!isEditorSynchronized()) {
            (void)writeWatched(kWatchLastScene, HVariant(number.c_str(), static_cast<int>(number.size() + 1)),
                               static_cast<std::uint8_t>(factor));
            // The length counts the closing zero: "A05" is passed with 4.
            const HVariant argument(number.c_str(), static_cast<int>(number.size() + 1));
            (void)WMSG::showWarningWithArg("WMID_RECALLED_SCENE", &argument);
        }
        if (!isEditor()) {
            (void)sendSceneReport("Sync", "Recall", "End", factor, number, true);
            // Recalling the same scene again leaves the last scene's text as it was, so the change
            // tracking cannot be relied on to report it. For a different scene the write above
            // marks a change, and onEvent0 sends this report.
            if (number == previous) {
                (void)sendSceneReport("SCPServer", "Recall", "End", factor, number, true);
            }
        }
        (void)onEvent6();
        // The recall's own changes are tracked after this: the edit flag is
        // cleared once more behind them.
        (void)setUserEvent(6);
        (void)raiseEvent(1);
        break;
    }
    case 3:
        if (!isEditor()) {
            (void)sendSceneReport("Sync", "Store", "Start", factor, number, true);
        }
        break;
    // A stored scene becomes the last scene, and the edit flag is written anew because memory and
    // scene now agree. The list has changed as well, so event 2 follows through housekeeping.
    case 4:
        if (!isEditor()) {
            (void)sendSceneReport("Sync", "Store", "End", factor, number, true);
        }
        (void)writeWatched(kWatchLastScene, HVariant(number.c_str(), static_cast<int>(number.size() + 1)),
                           static_cast<std::uint8_t>(factor));
        (void)onEvent6();
        m_sceneBankFlags[bank].fetch_or(1);
        armHousekeeping();
        break;
    case 6:
        m_sceneBankFlags[bank].fetch_or(2);
        armHousekeeping();
        break;
    default:
        break;
    }
    return 0;
}

// Works like onSceneAction with flags of its own. The file name is recorded after a recall (2) and
// a store (4); the recall raises event 1 at once, whereas the store leaves event 3 to
// housekeeping. Actions 1 and 3 need nothing here.
HResult ZorvanDeviceControlThread::onLibraryAction(MMSFUNC::ILibraryList* list,
                                                   const MMSFUNC::ListItemHandle& handle, int action, int /*flag*/)
{
    if (list == nullptr) {
        return 0x80000000u;
    }
    ZorvanLibraryListFacade libraries;
    const std::uint32_t bank = list == libraries.getLibraryList(0) ? 0 : 1;
    MMSFUNC::MMSAddress lastFile(&m_fieldCollection, 15, nullptr, "Library/LastFileName");
    (void)lastFile.setUnrestricted();
    switch (action) {
    case 0:
    case 5:
        m_libraryBankFlags[bank].fetch_or(1);
        armHousekeeping();
        break;
    case 2:
        (void)lastFile.setValueText(handle.getName().c_str());
        (void)raiseEvent(1);
        break;
    case 4:
        (void)lastFile.setValueText(handle.getName().c_str());
        m_libraryBankFlags[bank].fetch_or(1);
        armHousekeeping();
        break;
    case 6:
        m_libraryBankFlags[bank].fetch_or(2);
        armHousekeeping();
        break;
    default:
        break;
    }
    return 0;
}

// Actions 0, 4 and 5 only announce a change of the list, and action 6 also asks for a rescan. Both
// end in event 4, raised by housekeeping.
HResult ZorvanDeviceControlThread::onFileAction(MMSFUNC::IFileList* list, const MMSFUNC::ListItemHandle& /*handle*/,
                                                int action, int /*flag*/)
{
    if (list == nullptr) {
        return 0x80000000u;
    }
    if (action == 0 || action == 4 || action == 5) {
        m_fileListFlags.fetch_or(1);
        armHousekeeping();
    } else if (action == 6) {
        m_fileListFlags.fetch_or(2);
        armHousekeeping();
    }
    return 0;
}

// The states 0 to 4 become the USB status values 1, 2, 0, 3 and 2. The first three also announce a
// changed file list; states 3 and 4 touch the status alone.
HResult ZorvanDeviceControlThread::onStorageMountChanged(std::int32_t state)
{
    switch (state) {
    case 0:
        (void)writeWatched(kWatchUsbStatus, HVariant(std::int32_t{1}));
        m_fileListFlags.fetch_or(1);
        armHousekeeping();
        break;
    case 1: {
        // The list is rescanned before status 2 is written, so whoever reacts to the status finds
        // the new files.
        ZorvanFileListFacade files;
        if (MMSFUNC::ExclusiveFileList* list = files.getFileList()) {
            (void)list->rescan();
        }
        (void)writeWatched(kWatchUsbStatus, HVariant(std::int32_t{2}));
        m_fileListFlags.fetch_or(1);
        armHousekeeping();
        break;
    }
    case 2:
        (void)writeWatched(kWatchUsbStatus, HVariant(std::int32_t{0}));
        m_fileListFlags.fetch_or(1);
        armHousekeeping();
        break;
    case 3:
        (void)writeWatched(kWatchUsbStatus, HVariant(std::int32_t{3}));
        break;
    case 4:
        (void)writeWatched(kWatchUsbStatus, HVariant(std::int32_t{2}));
        break;
    default:
        break;
    }
    return 0;
}

// One pass over the work that other methods have only flagged: folders, scene banks, a finished
// edit, library banks and the file list. Several flags set between two passes end in a single
// event for each bank. The timer is stopped once nothing is left to do.
void ZorvanDeviceControlThread::housekeeping()
{
    // The folders are watched before they are looked at: a change after the
    // look rings again.
    m_foldersWatched = watchListFolders();
    m_foldersChanged.store(false);
    (void)checkSceneLists();
    (void)checkLibraryLists();
    (void)checkProjectFileList();
    ZorvanSceneListFacade scenes;
    for (std::uint32_t b = 0; b < 2; ++b) {
        // Taken and cleared in one step. A flag that another thread sets during the pass stays for
        // the next one instead of being lost.
        const std::uint8_t flags = m_sceneBankFlags[b].exchange(0);
        if (flags == 0) {
            continue;
        }
        // The rescan comes before the event, so its receivers see the new list. Flags of 3 give
        // one rescan and one event, flags of 1 only the event.
        if ((flags & 2) != 0) {
            if (ZorvanSceneList* list = scenes.getSceneList(b)) {
                (void)list->rescan();
                m_sceneRebuilds[b].fetch_add(1);
            }
        }
        (void)raiseEvent(2);
    }
    // Stage 2 is asked first, so an edit moved on from stage 1 has to wait for the next pass. An
    // edit made while stage 2 waits sets stage 1 again and gets a report of its own two passes
    // later.
    if (m_editEndStage2.exchange(false)) {
        std::uint8_t writer = 0;
        const std::string number = readLastScene(&writer);
        (void)sendSceneReport("SCPServer", "Edit", "End", writer, number, false);
    } else if (m_editEndStage1.exchange(false)) {
        m_editEndStage2.store(true);
    }
    ZorvanLibraryListFacade libraries;
    for (std::uint32_t b = 0; b < 2; ++b) {
        const std::uint8_t flags = m_libraryBankFlags[b].exchange(0);
        if (flags == 0) {
            continue;
        }
        if ((flags & 2) != 0) {
            if (ZorvanLibraryList* list = libraries.getLibraryList(b)) {
                (void)list->rescan();
            }
        }
        (void)raiseEvent(3);
    }
    const std::uint8_t fileFlags = m_fileListFlags.exchange(0);
    if (fileFlags != 0) {
        ZorvanFileListFacade files;
        if ((fileFlags & 2) != 0) {
            if (MMSFUNC::ExclusiveFileList* list = files.getFileList()) {
                (void)list->rescan();
            }
        }
        (void)raiseEvent(4);
    }
    if (!isHousekeepingDue()) {
        // Disarmed first, then asked again: a flag set meanwhile by another
        // thread either is seen here or finds the housekeeping disarmed and
        // arms it.
        m_housekeepingArmed.store(false);
        if (isHousekeepingDue()) {
            // The timer has not been stopped yet, so setting the flag again is enough to go on.
            m_housekeepingArmed.store(true);
        } else {
            (void)getTimers().getTimer(1).stop();
        }
    }
}

bool ZorvanDeviceControlThread::isHousekeepingDue() const
{
    // As long as the folders cannot be watched the work stays due, and they are looked at on every
    // tick instead.
    bool due = !m_foldersWatched || m_foldersChanged.load() || m_editEndStage1.load() || m_editEndStage2.load() ||
               m_fileListFlags.load() != 0;
    for (std::uint32_t b = 0; b < 2; ++b) {
        due = due || m_sceneBankFlags[b].load() != 0 || m_libraryBankFlags[b].load() != 0;
    }
    // A bank file another program changed is judged at the first look that
    // finds it as the look before did: while one waits, the lists are
    // looked at each tick, with or without another change.
    ZorvanSceneListFacade scenes;
    ZorvanLibraryListFacade libraries;
    for (std::uint32_t b = 0; b < 2 && !due; ++b) {
        const ZorvanSceneList* sceneList = scenes.getSceneList(b);
        const ZorvanLibraryList* libraryList = libraries.getLibraryList(b);
        due = (sceneList != nullptr && sceneList->hasUnsettledFiles()) ||
              (libraryList != nullptr && libraryList->hasUnsettledFiles());
    }
    return due;
}

// Can be called from any thread, but the timer itself is started on this one: callers elsewhere
// send event 17. Set the flag that describes the work first and call this afterwards, since
// housekeeping looks at the flags once more after disarming.
void ZorvanDeviceControlThread::armHousekeeping()
{
    if (m_housekeepingArmed.load()) {
        return;
    }
    if (onOwnTask()) {
        startHousekeeping();
    } else if (hlib_failed(setUserEvent(kZdeHousekeepingEvent))) {
        (void)log("[E] ZorvanDeviceControlThread::armHousekeeping - cannot wake the housekeeping!\n");
    }
}

void ZorvanDeviceControlThread::startHousekeeping()
{
    // Set before the timer is looked at, so that further calls of armHousekeeping return early.
    m_housekeepingArmed.store(true);
    TMS::IObjectTimer& timer = getTimers().getTimer(1);
    if (!timer.isRunning()) {
        (void)timer.start();
    }
}

// Gathers up to five folders, from two scene lists, two library lists and the file list, and skips
// lists that do not exist. If the watch fails, false keeps isHousekeepingDue true and the next
// pass tries again.
bool ZorvanDeviceControlThread::watchListFolders()
{
    std::vector<std::string> folders;
    ZorvanSceneListFacade scenes;
    ZorvanLibraryListFacade libraries;
    for (std::uint32_t b = 0; b < 2; ++b) {
        if (ZorvanSceneList* list = scenes.getSceneList(b)) {
            std::string path;
            list->getPath(path);
            folders.push_back(path);
        }
        if (ZorvanLibraryList* list = libraries.getLibraryList(b)) {
            folders.push_back(list->getFolder());
        }
    }
    ZorvanFileListFacade files;
    if (MMSFUNC::ExclusiveFileList* list = files.getFileList()) {
        folders.push_back(list->getFolder());
    }
    return !hlib_failed(m_folderWatch.watch(folders));
}

namespace {

// A finishing progress that is not a success: the container says "Aborted."
// (the selective loader "Aborted"), or stops before its total.
bool zdeProgressAborted(std::uint32_t current, std::uint32_t total, const char* text)
{
    // Comparing 7 characters covers the text with and without the full stop. Progress ending at 40
    // of 100 is aborted whatever its text; 100 of 100 is aborted only if the text says so.
    return (text != nullptr && std::strncmp(text, "Aborted", 7) == 0) || current != total;
}

constexpr HResult kZdeAborted = 0x80000007u;  // FCACHE_E_ABORTED

// The project reader answers "access" for a container it cannot parse as
// well as for a file it cannot open: a load whose file opens for reading
// failed on what the file holds, and the user is told so.
HResult zdeLoadFailure(const std::string& path, HResult result)
{
    // The low 16 bits hold the reason, and only 4, access, is looked into. A file that opens turns
    // 0x80000004 into 0x80000003, for which zdeRaiseFileError shows the format warning. If it does
    // not open, the result stays as it was.
    if ((result & 0xFFFFu) != 4u || path.empty()) {
        return result;
    }
    fsw_handle handle;
    if (hlib_failed(fsw_open(&handle, path.c_str(), FSW_OPEN_READ))) {
        return result;
    }
    (void)fsw_close(&handle);
    return 0x80000003u;  // a damaged or foreign file
}

void zdeRaiseFileError(HResult result)
{
    switch (result & 0xFFFFu) {
    case 3: (void)WMSG::showWarning("WMID_FILE_FORMAT_ERROR"); break;
    case 4: (void)WMSG::showWarning("WMID_FILE_ACCESS_ERROR"); break;
    default: (void)WMSG::showWarning("WMID_FILE_OTHER_ERROR"); break;
    }
}

}  // namespace

// Passes progress on to the receiver. With no command running it also reports the end and shows
// the closing warning. While one runs it only notes the total and an abort, because
// finishProjectOperation does the rest.
void ZorvanDeviceControlThread::onProgress(int direction, std::uint32_t current, std::uint32_t total,
                                           const char* path, const char* text, bool finished)
{
    const int operation = m_projectOperation.load();
    // A running command decides between save (1) and load. The direction counts only when there is
    // none.
    const bool save = operation != 0 ? operation == 1 : direction == 1;
    const bool aborted = finished && zdeProgressAborted(current, total, text);
    if (operation != 0) {
        // A command runs: its end is reported once, with its real outcome,
        // when the command is over (finishProjectOperation).
        m_projectTotal.store(total);
        if (aborted) {
            m_projectAborted.store(true);
        }
        // Makes the receiver see an ordinary step and ends the method before the warnings, which
        // would otherwise appear twice.
        finished = false;
    }
    if (IProgressReceiver* receiver = progressReceiver()) {
        SaveLoadProgress progress;
        progress.type = save ? 1u : 0u;
        progress.current = current;
        progress.max = total;
        progress.fileName = QString::fromUtf8(path != nullptr ? path : "");
        progress.message = QString::fromUtf8(text != nullptr ? text : "");
        progress.stopped = finished;
        progress.result = finished && aborted ? static_cast<std::int32_t>(kZdeAborted) : 0;
        (void)receiver->onSaveLoadProgress(progress);
    }
    if (!finished) {
        return;
    }
    if (save) {
        if (!aborted) {
            (void)WMSG::showWarning("WMID_FILE_SAVE_FINISH");
        } else {
            (void)log("[E] ZorvanDeviceControlThread::onMBDFProgressChanged - save project file failed!\n");
            (void)WMSG::showWarning("WMID_FILE_SAVE_ABORT");
        }
    } else if (!aborted) {
        (void)WMSG::showWarning("WMID_FILE_LOAD_FINISH");
    } else {
        (void)log("[E] ZorvanDeviceControlThread::onMBDFProgressChanged - load project file failed!\n");
        (void)WMSG::showWarning("WMID_FILE_LOAD_ABORT");
    }
}

// While a command runs the error is stored for its end; otherwise it is shown at once, as a
// stopped progress and a warning. Results that are not failures are ignored.
void ZorvanDeviceControlThread::onError(int direction, const char* path, HResult result)
{
    if (!hlib_failed(result)) {
        return;
    }
    const int operation = m_projectOperation.load();
    if (operation != 0) {
        // The exchange works only while the stored error is still 0, so the first error stays:
        // after 0x80000004, a later 0x80000003 changes nothing.
        HResult none = 0;
        (void)m_projectError.compare_exchange_strong(none, result);
        return;  // told with the command's end
    }
    const bool save = direction == 1;
    if (IProgressReceiver* receiver = progressReceiver()) {
        SaveLoadProgress progress;
        progress.type = save ? 1u : 0u;
        progress.fileName = QString::fromUtf8(path != nullptr ? path : "");
        progress.stopped = true;
        progress.result = static_cast<std::int32_t>(result);
        (void)receiver->onSaveLoadProgress(progress);
    }
    zdeRaiseFileError(result);
}

// Must come before the file work, with finishProjectOperation after it. In between, onProgress and
// onError collect what happens instead of showing it.
void ZorvanDeviceControlThread::beginProjectOperation(int operation)
{
    // The operation's file steps run on this thread: a failure it reports
    // at its end names the step of its own that failed.
    fsw_clearLastFailure();
    m_projectError.store(0);
    m_projectAborted.store(false);
    m_projectTotal.store(0);
    // Stored last, so a callback that sees the operation running finds the three values already
    // reset.
    m_projectOperation.store(operation);
}

// Settles the one outcome of a command and tells it to the receiver, the user and the caller. An
// abort comes first, then a failed result, then an error noted by onError although the result was
// good: result 0 with a stored 0x80000004 ends as 0x80000004.
HResult ZorvanDeviceControlThread::finishProjectOperation(const std::string& path, HResult result,
                                                          const std::vector<std::string>& leftOut,
                                                          const std::vector<std::string>& damaged)
{
    // Read before the operation is set back to 0, which would make a save look like a load.
    const bool save = m_projectOperation.load() == 1;
    // From here on onProgress and onError report directly again.
    m_projectOperation.store(0);
    const bool aborted = m_projectAborted.load() || result == kZdeAborted;
    HResult outcome = result;
    if (aborted) {
        outcome = kZdeAborted;
    } else if (!hlib_failed(outcome) && hlib_failed(m_projectError.load())) {
        outcome = m_projectError.load();  // an error the operation carried on after
    }
    const std::uint32_t total = m_projectTotal.load();
    if (IProgressReceiver* receiver = progressReceiver()) {
        SaveLoadProgress progress;
        progress.type = save ? 1u : 0u;
        // A failure is shown as 0 of the total, so the receiver does not take a full count for
        // success.
        progress.current = hlib_failed(outcome) ? 0u : total;
        progress.max = total;
        progress.fileName = QString::fromUtf8(path.c_str());
        progress.message = QString::fromUtf8(aborted ? "Aborted." : hlib_failed(outcome) ? "Failed." : "Finished.");
        progress.stopped = true;
        progress.result = static_cast<std::int32_t>(outcome);
        // Both lists are passed on whatever the outcome, so a load that succeeded can still name
        // the entries it skipped or found damaged.
        for (const std::string& entry : leftOut) {
            progress.leftOut << QString::fromStdString(entry);
        }
        for (const std::string& entry : damaged) {
            progress.damaged << QString::fromStdString(entry);
        }
        (void)receiver->onSaveLoadProgress(progress);
    }
    if (!hlib_failed(outcome)) {
        (void)WMSG::showWarning(save ? "WMID_FILE_SAVE_FINISH" : "WMID_FILE_LOAD_FINISH");
    } else if (aborted) {
        (void)WMSG::showWarning(save ? "WMID_FILE_SAVE_ABORT" : "WMID_FILE_LOAD_ABORT");
    } else {
        (void)log(save ? "[E] ZorvanDeviceControlThread::onMBDFProgressChanged - save project file failed!\n"
                       : "[E] ZorvanDeviceControlThread::onMBDFProgressChanged - load project file failed!\n");
        // The first error noted on the way says more than the final result. With a result of
        // 0x80000000 and a stored 0x80000004, the log and the warning speak of access, while the
        // caller still gets 0x80000000.
        const HResult error = hlib_failed(m_projectError.load()) ? m_projectError.load() : outcome;
        // Which file and why, in the system's words (the Log screen and the
        // terminal show it).
        FSW_LOG_FAILURE("ZorvanDeviceControlThread::finishProjectOperation", save ? "cannot save" : "cannot load",
                        path.c_str(), error);
        // Only a load is checked further. For a save, whether the file opens for reading says
        // nothing about why writing failed.
        zdeRaiseFileError(save ? error : zdeLoadFailure(path, error));
    }
    return outcome;
}

}  // namespace ZORVAN

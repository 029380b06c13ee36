/*
 * Sets up four folder channels on the link's unit, two for scenes and two for libraries, and
 * follows them while they run. setupDirectoryChannels must succeed before m_dirChannelsReady is
 * set, and the counters, the folder watch and the working checks depend on that flag.
 * updateDirSyncStatus publishes counts that changed and passes on refused files, which
 * tellRefusedFiles gathers into one message. foldersWorking and foldersStepping tell whether the
 * folders still need the link to step.
 */
#include "ZorvanClientSyncThread.h"

#include "ZorvanEventText.h"
#include "ZorvanProductInfo.h"

#include "ThreadMessage.h"
#include "comctrl_FileAccessor.h"
#include "hlib_debug.h"
#include "os_support.h"

// The scene and library folders mirrored with the console: their channels,
// their watch, their counters and the files of the console they refused.

namespace ZORVAN {

namespace {

// The scene and library folders mirrored with the console, under the user
// data folder.
struct ZstDirRow {
    const char* tag;
    const char* name;
    const char* folder;
    const char* extension;
    std::uint32_t entries;
};
// The order is a rule: rows 0 and 1 are scenes, 2 and 3 libraries, and even rows are bank A.
// setupDirectoryChannels and tellRefusedFiles work out kind and bank from the index alone, so row
// 3 reads as library bank B.
const ZstDirRow kZstDirRows[ZorvanClientSyncThread::kDirCount] = {
    {"S_A", "SceneA", "SceneList/BankA", "qzs", 101},
    {"S_B", "SceneB", "SceneList/BankB", "qzs", 101},
    {"L_A", "LibraryA", "Library/BankA", "qzp", 1000},
    {"L_B", "LibraryB", "Library/BankB", "qzp", 1000},
};

}  // namespace

HResult ZorvanClientSyncThread::setupDirectoryChannels()
{
    const std::string user = ZorvanProductInfo::getInstance().getDataDirectory(ZorvanProductInfo::kDirRoot, false);
    if (m_unit == nullptr || user.empty()) {
        return 0x80000000u;
    }
    HResult r = 0;
    for (std::uint32_t i = 0; i < kDirCount; ++i) {
        const ZstDirRow& row = kZstDirRows[i];
        const std::string path = user + "/" + row.folder;
        m_dirAccessors[i] = std::make_unique<ComControl::FileAccessor>();
        HResult x = m_dirAccessors[i]->initialize(1, path.c_str(), 256, '/');
        if (hlib_failed(x)) {
            (void)log("[E] ZorvanClientSyncThread::startClient - cannot initialize m_pDirSyncObjects!\n");
        }
        x |= m_dirStrategies[i].init(nullptr, row.extension);
        x |= m_unit->setDirSyncChannelName(i, row.tag);
        m_dirIntakes[i].setFolder(i < 2 ? MMSFUNC::BankFileKind::Scene : MMSFUNC::BankFileKind::Library, path);
        ComControl::DirSyncOptions options;
        // The options and the channel get plain pointers to members of this object. stopClient
        // therefore destroys the unit before it resets the accessors.
        options.exclusion = &m_dirStrategies[i];
        options.intake = &m_dirIntakes[i];
        if (!hlib_failed(x)) {
            x = m_unit->setupDirSync(i, row.name, path.c_str(), row.entries, m_dirAccessors[i].get(), kSourceId,
                                     options);
        }
        // One failed folder fails the whole set, though the rest are still set up; startClient
        // then leaves m_dirChannelsReady false and runs the link with the memories only.
        r |= x;
    }
    return hlib_failed(r) ? 0x80000000u : 0;
}

void ZorvanClientSyncThread::resetDirSyncCounters()
{
    // Back to zero together with the published status, so that the next connection's first counts
    // other than zero are seen as a change.
    m_lastDirCounters = ZorvanSyncCounters{};
    const ZorvanSyncStatus zero;
    (void)writeSyncStatus(zero, 0, true);
    (void)writeSyncStatus(zero, 0, false);
}

HResult ZorvanClientSyncThread::updateDirSyncStatus()
{
    if (m_unit == nullptr) {
        return 0x80000000u;
    }
    if (!m_dirChannelsReady) {
        return 0;
    }
    tellRefusedFiles(false);
    ZorvanSyncCounters counters{};
    for (std::uint32_t i = 0; i < kDirCount; ++i) {
        std::uint32_t initial = 0;
        std::uint32_t requested = 0;
        if (hlib_failed(m_unit->getDirSyncCounts(&initial, &requested, i))) {
            // Counts that cannot be read are shown as zero and do not stop the other folders.
            initial = 0;
            requested = 0;
        }
        // Each folder takes two neighbouring places, initial then requested: folder 2 fills
        // counters 4 and 5.
        counters[2 * i] = static_cast<std::int32_t>(initial);
        counters[2 * i + 1] = static_cast<std::int32_t>(requested);
    }
    // Equal counts end here, so a tick without progress writes no status and sends no event.
    if (counters == m_lastDirCounters) {
        return 0;
    }
    m_lastDirCounters = counters;
    ZorvanSyncStatus status;
    for (std::size_t i = 0; i < counters.size(); ++i) {
        status.counters[i] = counters[i];
    }
    HResult r = writeSyncStatus(status, 0, false);
    std::string name;
    std::string data;
    if (!hlib_failed(makeNotifySyncStatusEvent(&name, &data, counters)) && m_unit->isConnected()) {
        r |= sendEvent(name.c_str(), data.c_str());
    }
    return r;
}

void ZorvanClientSyncThread::tellRefusedFiles(bool now)
{
    std::uint32_t tick = 0;
    (void)os_getTickCount(&tick);
    bool active = false;
    // Without a unit nothing new is collected, but lines gathered earlier still go out below.
    // stopClient needs this, as its unit is gone before onDisconnected calls here with now set.
    for (std::uint32_t i = 0; m_unit != nullptr && i < kDirCount; ++i) {
        ComControl::DirectorySynchronizer* folder = m_unit->getDirSync(i);
        if (folder == nullptr) {
            continue;
        }
        std::string name;
        bool receiving = false;
        active = active || (!hlib_failed(folder->getProgress(&name, &receiving, nullptr, nullptr)) && !name.empty());
        const bool scenes = i < 2;
        const char* bank = i % 2 == 0 ? "A" : "B";
        for (const ComControl::ReceivedFileRefusal& refusal : folder->takeRefusals()) {
            active = true;
            // A file is told once per connection, under its folder tag and name, such as "S_A/"
            // and the file name. A repeated refusal still counts as activity; onDisconnected
            // empties the set.
            if (!m_refusedTold.insert(std::string(kZstDirRows[i].tag) + "/" + refusal.fileName).second) {
                continue;
            }
            const char* why = refusal.reason == ComControl::ReceiveRefusal::TooLarge ? "is larger than 10 MiB"
                              : refusal.reason == ComControl::ReceiveRefusal::Overrun
                                  ? "was longer than the console announced"
                              : scenes ? "is not a scene file of this console"
                                       : "is not a library file of this console";
            m_refusedLines.push_back(std::string(scenes ? "Scene " : "Library ") + bank + ": " + refusal.fileName +
                                     " " + why);
        }
    }
    if (active) {
        // Restarts the quiet time whenever a file is under way or a refusal came in, so a running
        // transfer keeps the message back.
        m_refusedQuietSince = tick;
    }
    // Lines wait until the folders have been quiet for kRefusalQuietMs; now skips both the
    // activity check and the wait, because at the end of a connection no later tick would send
    // them.
    if (m_refusedLines.empty() || (!now && (active || tick - m_refusedQuietSince < kRefusalQuietMs))) {
        return;
    }
    // One message for what came together; a long list names the first files
    // and counts the rest.
    constexpr std::size_t kNamed = 20;
    std::string text;
    for (std::size_t i = 0; i < m_refusedLines.size() && i < kNamed; ++i) {
        text += (i == 0 ? "" : "\n") + m_refusedLines[i];
    }
    // With 23 refused files, 20 are named and the last line says "... and 3 more files".
    if (m_refusedLines.size() > kNamed) {
        text += "\n... and " + std::to_string(m_refusedLines.size() - kNamed) + " more files";
    }
    (void)log("[W] ZorvanClientSyncThread - %u files from the console refused\n",
              static_cast<unsigned>(m_refusedLines.size()));
    m_refusedLines.clear();
    (void)sendTo("GUIBridge", "ReceivedFilesRefused", {{"Files", text}});
}

bool ZorvanClientSyncThread::foldersWorking()
{
    if (m_unit == nullptr || !m_dirChannelsReady) {
        return false;
    }
    // A folder channel waiting for the console's answer needs no tick; one
    // with files still to send or under way, or a start held back, does.
    for (std::uint32_t i = 0; i < kDirCount; ++i) {
        std::uint32_t initial = 0;
        std::uint32_t requested = 0;
        ComControl::FileProgress progress;
        // Counts that cannot be read are taken as work, so a failing channel keeps its ticks
        // rather than stalling unseen.
        if (m_dirStartPending[i] || hlib_failed(m_unit->getDirSyncCounts(&initial, &requested, i)) || initial != 0 ||
            requested != 0 || (!hlib_failed(m_unit->getDirSyncProgress(&progress, i)) && !progress.fileName.empty())) {
            return true;
        }
    }
    return false;
}

bool ZorvanClientSyncThread::foldersStepping()
{
    // Before state 6 the memories are still being synchronised or no link is up, and the answer is
    // true without a look at the folders.
    if (m_editorState.load() != 6) {
        return true;
    }
    if (foldersWorking()) {
        return true;
    }
    for (std::uint32_t i = 0; m_unit != nullptr && m_dirChannelsReady && i < kDirCount; ++i) {
        // A state that cannot be read counts as stepping, like state 3.
        int state = 0;
        // Scanning shows in the counts above; one preparing waits for the
        // console's answer, which a step does not bring.
        if (hlib_failed(m_unit->getDirSyncState(&state, i)) || state == 3) {
            return true;
        }
    }
    return false;
}


void ZorvanClientSyncThread::watchFolders()
{
    // A watch already running is left alone, so a second call adds nothing. The callback only sets
    // a user event and leaves the folder work to whoever handles that event.
    if (m_dirChannelsReady && !m_folderWatch.isRunning() &&
        !hlib_failed(m_folderWatch.start([this] { (void)setUserEvent(kUserFolders); }))) {
        const std::string user =
            ZorvanProductInfo::getInstance().getDataDirectory(ZorvanProductInfo::kDirRoot, false);
        std::vector<std::string> folders;
        for (const ZstDirRow& row : kZstDirRows) {
            folders.push_back(user + "/" + row.folder);
        }
        // A folder that cannot be watched is still looked at on each tick.
        (void)m_folderWatch.watch(folders);
    }
}

}  // namespace ZORVAN

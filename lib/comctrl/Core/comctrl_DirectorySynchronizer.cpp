/*
 * Runs a start, prepare and end handshake with the peer, then hands file names to a pool of
 * transferers that send or delete them there. Calls and received packets move m_State and fill a
 * single slot for the outgoing message, which is emptied by the reply area or the next send poll.
 * The periodic process step collects folder notices, releases due retries, and works through the
 * scan list before the pending queue. Transfer results return through one shared monitor and
 * update the received-items record, the retry counts and the list of failures. Both init and setup
 * must have succeeded, and the unit must be attached, before start is accepted.
 */
#include "comctrl_DirectorySynchronizer.h"

#include "hlib_debug.h"
#include "os_support.h"

#include <algorithm>
#include <cstring>

namespace ComControl {

// ---- received-items strategies ----------------------------------------------

void ReceivedListStrategy::add(const char* fileName)
{
  if (fileName != nullptr && !contains(fileName)) {
    m_Names.emplace_back(fileName);
  }
}

bool ReceivedListStrategy::contains(const char* fileName)
{
  return fileName != nullptr && std::find(m_Names.begin(), m_Names.end(), fileName) != m_Names.end();
}

// Falls back to a marker in year 0, which sorts before any real file time. A name added while its
// file's time cannot be read therefore counts as received until a readable time appears.
fsw_dateTime ReceivedMapStrategy::timeOf(const char* fileName) const
{
  fsw_dateTime marker{0, 1, 1, 0, 0, 0};
  if (m_pFolder == nullptr) {
    return marker;
  }
  const std::string path = m_pFolder->getPath() + "/" + fileName;
  fsw_dateTime utc{};
  if (hlib_failed(fsw_getFileTimes(nullptr, nullptr, &utc, path.c_str()))) {
    return marker;
  }
  fsw_dateTime local{};
  if (hlib_failed(fsw_utcToLocalTime(&local, &utc))) {
    return marker;
  }
  return local;
}

void ReceivedMapStrategy::add(const char* fileName)
{
  if (fileName != nullptr) {
    // The time is read from disk at this moment, so the file must already be in place. Adding a
    // name again replaces its stored time.
    m_Times[fileName] = timeOf(fileName);
  }
}

// Compares from year down to second and stops at the first difference: 10:00:05 against 10:00:04
// on the same day gives 1. Two writes within one second compare equal.
static int dirsyncCompareTime(const fsw_dateTime& a, const fsw_dateTime& b)
{
  const int fa[6] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int fb[6] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  for (int i = 0; i < 6; ++i) {
    if (fa[i] != fb[i]) return fa[i] < fb[i] ? -1 : 1;
  }
  return 0;
}

// Not a pure query: when the file is newer than its stored time the entry is dropped, so the name
// stays unknown until the next add. Stored 10:00:04 and now 10:00:04 gives true; now 10:00:09
// erases the entry and gives false.
bool ReceivedMapStrategy::contains(const char* fileName)
{
  if (fileName == nullptr) return false;
  auto it = m_Times.find(fileName);
  if (it == m_Times.end()) return false;
  const fsw_dateTime now = timeOf(fileName);
  if (dirsyncCompareTime(now, it->second) <= 0) {
    return true;
  }
  m_Times.erase(it);
  return false;
}

// ---- synchronizer --------------------------------------------------------------

DirectorySynchronizer::DirectorySynchronizer() : m_Monitor(this), m_Folder(false) {}

// The folder holds this object as its callback, so watching has to stop before the members are
// destroyed.
DirectorySynchronizer::~DirectorySynchronizer()
{
  (void)m_Folder.stopWatching();
}

HResult DirectorySynchronizer::init(bool serverSide, IUnitComponentObserver* unit, int unitId,
                                    std::uint32_t transfererCount)
{
  if (transfererCount == 0) return 0x80000001u;
  // A filled pool marks init as done; reset leaves the pool alone, so init succeeds once per
  // object.
  if (!m_Transferers.empty()) return 0x80000005u;
  m_ServerSide = serverSide;
  m_pUnit = unit;
  for (std::uint32_t i = 0; i < transfererCount; ++i) {
    auto t = std::make_unique<FileTransferer>();
    t->init(serverSide, unit, unitId);
    // All transferers report to the same monitor, which forwards to onFileDone, onFileFailed and
    // onFileRefused by file name, not by transferer.
    t->setObserver(&m_Monitor);
    m_Transferers.push_back(std::move(t));
  }
  return 0;
}

HResult DirectorySynchronizer::setup(const char* folderName, const char* path, std::uint32_t maxEntries,
                                     std::uint32_t originId, bool useMap, IDirSyncStrategy* exclusion)
{
  if (folderName == nullptr || path == nullptr || maxEntries == 0 || originId == 0) return 0x80000001u;
  if (m_FolderSet || !m_Folder.getName().empty()) return 0x80000005u;
  if (hlib_failed(m_Folder.setName(folderName)) || hlib_failed(m_Folder.setRoot(path, maxEntries))) {
    return 0x80000002u;
  }
  m_FolderSet = true;
  m_OriginId = originId;
  // Kept as a plain pointer and asked during later steps, so the owner must keep the strategy
  // alive as long as this object is in use.
  m_pExclusion = exclusion;
  if (useMap) {
    // The strategy points into m_Folder. m_pReceived is declared after m_Folder and so is
    // destroyed before it; keep that order.
    m_pReceived = std::make_unique<ReceivedMapStrategy>(&m_Folder);
  } else {
    m_pReceived = std::make_unique<ReceivedListStrategy>();
  }
  return 0;
}

void DirectorySynchronizer::startWatching()
{
  // Called at several points of the handshake, so a folder that is already watched is refreshed
  // instead of being watched twice.
  if (!m_Folder.isWatching()) {
    (void)m_Folder.startWatching(this, true);
  } else {
    (void)m_Folder.refresh();
  }
}

HResult DirectorySynchronizer::start(bool receive)
{
  if (m_Transferers.empty() || !m_FolderSet || !isAttached()) return 0x80000005u;
  // A message still waiting in the slot blocks a new start even in Idle, since install would
  // overwrite it.
  if (m_State != Idle || m_Sender != Sender::None) return 0x80000006u;
  startWatching();
  m_State = Preparing;
  m_EndFlag = false;
  m_Retries.clear();
  m_Delayed.clear();
  // With receive false, StartReq goes out and the peer's StartRes makes this side scan and push.
  // With receive true, PrepareReq goes out, the peer answers with its own StartReq, and this side
  // replies StartRes and enters Syncing without a scan.
  install(receive ? Sender::PrepareReq : Sender::StartReq, m_OriginId, 0);
  (void)requestSend();
  return 0;
}

HResult DirectorySynchronizer::end()
{
  if (m_Transferers.empty() || !m_FolderSet || !isAttached()) return 0x80000005u;
  // Ending twice, or without a running synchronisation, is a success that sends nothing.
  if (m_State == Idle || m_State == Ending) return 0;
  m_State = Ending;
  (void)m_Folder.stopWatching();
  m_Pending.clear();
  m_Delayed.clear();
  m_ScanList.clear();
  m_ScanPos = 0;
  // Replaces whatever message was still waiting, so an unsent start request or reply is dropped in
  // favour of the end request.
  install(Sender::EndReq, m_OriginId, 0);
  (void)requestSend();
  // Transfers are not cancelled here; the flag makes the next process step do it.
  m_EndFlag = true;
  return 0;
}

int DirectorySynchronizer::getState() const
{
  switch (m_State) {
    case Idle: return 0;
    case Preparing: return 1;
    case Syncing: return m_ScanPos < m_ScanList.size() ? 1 : 2;
    case Ending: return 3;
  }
  return 4;
}

void DirectorySynchronizer::getCounts(std::uint32_t* remaining, std::uint32_t* pending) const
{
  // The count can include names that process will pass over because they are temporary, not plain
  // or excluded.
  if (remaining != nullptr) {
    *remaining = static_cast<std::uint32_t>(m_ScanPos < m_ScanList.size() ? m_ScanList.size() - m_ScanPos : 0);
  }
  if (pending != nullptr) {
    *pending = static_cast<std::uint32_t>(m_Pending.size() + m_Delayed.size());
  }
}

HResult DirectorySynchronizer::getProgress(std::string* fileName, bool* receiving, std::uint32_t* bytesDone,
                                           std::uint32_t* size) const
{
  if (m_Transferers.empty() || !m_FolderSet) return 0x80000005u;
  // Reports the first busy transferer in pool order; others working at the same time are not
  // shown. With none busy the outputs are cleared and the result is still 0.
  for (const auto& t : m_Transferers) {
    if (t->getState() != FileTransferer::Idle) {
      if (fileName != nullptr) *fileName = t->getFileName();
      (void)t->getProgress(receiving, bytesDone, size);
      return 0;
    }
  }
  if (fileName != nullptr) fileName->clear();
  if (receiving != nullptr) *receiving = false;
  if (bytesDone != nullptr) *bytesDone = 0;
  if (size != nullptr) *size = 0;
  return 0;
}

// A linear walk over the folder's entries. A directory of the same name does not count.
bool DirectorySynchronizer::folderHolds(const std::string& name) const
{
  for (auto it = m_Folder.begin(); it != m_Folder.end(); ++it) {
    if ((*it)->getKind() == FILECACHE::VDirTreeItem::kFile && (*it)->getName() == name) {
      return true;
    }
  }
  return false;
}

bool DirectorySynchronizer::isSyncable(const std::string& name)
{
  // The cheap name tests come first, so the owner's strategy is asked about plain, non-temporary
  // names alone.
  if (FileTransferer::isTemporaryName(name.c_str()) || !faIsPlainName(name.c_str())) {
    return false;
  }
  return m_pExclusion == nullptr || !m_pExclusion->isExcluded(name.c_str());
}

// Returns 0 when the name was put in or moved within the queue and 0x4001 when nothing changed. A
// name is held at most once, and a retry goes to the front: with a, b, c pending, a retry of b
// gives b, a, c.
HResult DirectorySynchronizer::queue(const char* fileName, bool retry)
{
  const std::string name = fileName;
  if (!isSyncable(name) || (m_pReceived && m_pReceived->contains(fileName))) {
    return 0x4001;
  }
  if (!retry && isDelayed(name)) {
    return 0x4001;  // goes out when its back-off ends
  }
  auto it = std::find(m_Pending.begin(), m_Pending.end(), name);
  if (it != m_Pending.end()) {
    if (!retry) return 0x4001;
    m_Pending.erase(it);
    m_Pending.push_front(name);
    return 0;
  }
  if (retry) {
    m_Pending.push_front(name);
  } else {
    m_Pending.push_back(name);
  }
  return 0;
}

void DirectorySynchronizer::onTreeChanged(int kind, const char* name)
{
  // Notices before Syncing are dropped; on the side that pushes first, the scan picks up the files
  // present by then.
  if (name == nullptr || m_State != Syncing || FileTransferer::isTemporaryName(name)) {
    return;
  }
  if (kind == 1 || kind == 3) {
    // Keeps directories out, and files that have already gone again.
    if (folderHolds(name)) {
      (void)queue(name, false);
    }
  } else if (kind == 2) {
    (void)queue(name, false);
    std::uint32_t tick = 0;
    (void)os_getTickCount(&tick);
    H_LOG("[i] ------ %s deleted [%d]ms\n", name, static_cast<int>(tick));
  }
}

FileTransferer* DirectorySynchronizer::freeTransferer() const
{
  for (const auto& t : m_Transferers) {
    if (!t->hasFileInHand()) return t.get();
  }
  return nullptr;
}

// Whether to send or delete is decided now, not when the name was queued. A file removed while it
// waited goes out as a deletion, and one created again goes out as a file.
HResult DirectorySynchronizer::pushName(FileTransferer* t, const std::string& name)
{
  if (folderHolds(name)) {
    return t->sendFile(false, name.c_str());
  }
  return t->deleteRemote(name.c_str());
}

bool DirectorySynchronizer::isDelayed(const std::string& name) const
{
  return std::any_of(m_Delayed.begin(), m_Delayed.end(),
                     [&name](const std::pair<std::string, std::uint64_t>& d) { return d.first == name; });
}

// Counts one failure. With 200 ms and 3 retries, the client side waits 200, 400 and 600 ms and the
// server side 300, 500 and 700 ms; the fourth failure gives the name up.
void DirectorySynchronizer::retryLater(const std::string& name, HResult result)
{
  std::uint32_t& tries = m_Retries[name];
  if (++tries <= DIRSYNC_MAX_RETRIES) {
    const std::uint64_t wait =
        std::uint64_t{DIRSYNC_RETRY_BACKOFF_MS} * tries + (m_ServerSide ? DIRSYNC_RETRY_BACKOFF_MS / 2 : 0);
    auto pending = std::find(m_Pending.begin(), m_Pending.end(), name);
    // Taken out of the queue so that it does not go out before its back-off ends.
    if (pending != m_Pending.end()) m_Pending.erase(pending);
    if (!isDelayed(name)) m_Delayed.emplace_back(name, m_Clock + wait);
    return;
  }
  // Forgetting the count gives a later change of the same file a full set of retries.
  m_Retries.erase(name);
  m_Failed.push_back(name);
  H_LOG("[E] DirectorySynchronizer - %s not sent (0x%x); given up.\n", name.c_str(), result);
}

void DirectorySynchronizer::releaseDueRetries()
{
  for (auto it = m_Delayed.begin(); it != m_Delayed.end();) {
    if (it->second <= m_Clock) {
      // Copied because the erase destroys the entry. queue does not touch m_Delayed, so the
      // iterator stays valid. Each due name goes to the front, so a then b leaves b ahead of a.
      const std::string name = it->first;
      it = m_Delayed.erase(it);
      (void)queue(name.c_str(), true);
    } else {
      ++it;
    }
  }
}

void DirectorySynchronizer::startScan()
{
  // A copy of the names lets the push stretch over many steps while the folder's tree changes
  // underneath.
  m_ScanList.clear();
  m_ScanPos = 0;
  (void)m_Folder.refresh();
  for (const std::string& name : m_Folder.getSkippedNames()) {
    // Each unreadable name is recorded once, though it is logged at every scan.
    if (std::find(m_Skipped.begin(), m_Skipped.end(), name) == m_Skipped.end()) {
      m_Skipped.push_back(name);
    }
    H_LOG("[E] DirectorySynchronizer - %s cannot be read; not mirrored.\n", name.c_str());
  }
  for (auto it = m_Folder.findFirst(FILECACHE::VDirTreeItem::kFile, "*"); it != m_Folder.end();
       it = m_Folder.findNext(FILECACHE::VDirTreeItem::kFile, "*", it)) {
    m_ScanList.push_back((*it)->getName());
  }
}

HResult DirectorySynchronizer::process(std::uint32_t elapsedMs)
{
  if (m_Transferers.empty() || !m_FolderSet) return 0x80000005u;
  for (auto& t : m_Transferers) {
    t->checkTimeout(elapsedMs);
  }
  // Notices arrive through onTreeChanged inside this call, so a change found here can be sent in
  // the same step.
  if (m_Folder.isWatching()) {
    (void)m_Folder.checkModification();
  }
  // Advances in every state; the due times in m_Delayed are measured against this sum.
  m_Clock += elapsedMs;
  if (m_State == Syncing && isAttached()) {
    releaseDueRetries();
    // A push refused because no transferer can take it now waits; any
    // other refusal is the file's own (it cannot be opened, say) and counts
    // as a failed try of that file alone.
    const auto waits = [](HResult r) { return r == 0x80000005u || r == 0x80000006u; };
    while (m_ScanPos < m_ScanList.size()) {
      const std::string name = m_ScanList[m_ScanPos];
      if (!isSyncable(name)) {
        ++m_ScanPos;
        continue;
      }
      FileTransferer* t = freeTransferer();
      if (t == nullptr) break;
      const HResult r = pushName(t, name);
      // Leaves before the position moves on, so the same name is offered again at the next step.
      if (hlib_failed(r) && waits(r)) break;
      ++m_ScanPos;
      if (hlib_failed(r)) retryLater(name, r);
    }
    // Queued changes wait until the whole scan has been handed out.
    if (m_ScanPos >= m_ScanList.size()) {
      while (!m_Pending.empty()) {
        FileTransferer* t = freeTransferer();
        if (t == nullptr) break;
        // A copy, since retryLater still needs the name after pop_front has destroyed the entry.
        const std::string name = m_Pending.front();
        const HResult r = pushName(t, name);
        if (hlib_failed(r) && waits(r)) break;
        m_Pending.pop_front();
        if (hlib_failed(r)) retryLater(name, r);
      }
    }
  }
  if (m_State == Ending) {
    // Cancels once per end. The state then stays Ending over as many steps as the transferers need
    // to come to rest.
    if (m_EndFlag) {
      for (auto& t : m_Transferers) (void)t->cancel();
      m_EndFlag = false;
    }
    if (freeTransferer() != nullptr &&
        std::all_of(m_Transferers.begin(), m_Transferers.end(),
                    [](const std::unique_ptr<FileTransferer>& t) { return t->getState() == 0; })) {
      m_State = Idle;
    }
  }
  // Must follow checkModification: names received since the last step have to be present when
  // their notices are matched, and are forgotten afterwards.
  if (m_pReceived && m_pReceived->clearsEachStep()) {
    m_pReceived->clear();
  }
  // Asks again at each step until the waiting message has been built.
  if (m_Sender != Sender::None && isAttached()) {
    (void)requestSend();
  }
  return 0;
}

void DirectorySynchronizer::onFileDone(const char* fileName, int kind)
{
  if (m_State != Syncing || fileName == nullptr) return;
  // The peer's version wins: a queued local push of the name is dropped, and the name is recorded
  // so that its own change notice is not sent back.
  if (kind == 2 || kind == 3) {
    auto it = std::find(m_Pending.begin(), m_Pending.end(), std::string(fileName));
    if (it != m_Pending.end()) m_Pending.erase(it);
    if (m_pReceived) m_pReceived->add(fileName);
  }
  if (kind == 1) {
    // A successful send clears the failure count, so the retry limit applies to failures in a row.
    m_Retries.erase(fileName);
  }
  if (m_pUnit != nullptr) m_pUnit->onComponentFinished(this);
}

void DirectorySynchronizer::onFileFailed(const char* fileName, int kind, HResult result)
{
  if (m_State != Syncing || fileName == nullptr || !hlib_failed(result)) return;
  // Strips the top bit, so 0x80000005 becomes 5. For a send, the server side retries that code,
  // while the other side neither retries nor records it and just notifies the unit.
  const std::uint32_t low = result & 0x7FFFFFFFu;
  if (kind == 1 && (low == 2 || low == 4 || low == 0x2001 || (low == 5 && m_ServerSide))) {
    // Retries are bounded: a file that keeps failing is given up and
    // reported instead of being offered forever.
    retryLater(fileName, result);
  } else if (kind == 1 && low != 5) {
    // Refused for good (a file error at the peer, say): given up at once.
    // Both sides sending the same file is settled by the server side's push.
    m_Retries.erase(fileName);
    m_Failed.emplace_back(fileName);
    H_LOG("[E] DirectorySynchronizer - %s not sent (0x%x); given up.\n", fileName, result);
  } else if (kind == 2) {
    // A received file that could not be put in place: the previous file
    // stays; the loss is reported.
    m_Failed.emplace_back(fileName);
    H_LOG("[E] DirectorySynchronizer - %s not received (0x%x)\n", fileName, result);
  }
  if (m_pUnit != nullptr) m_pUnit->onComponentFinished(this);
}

void DirectorySynchronizer::onFileRefused(const char* fileName, ReceiveRefusal reason)
{
  if (fileName == nullptr) return;
  // Kept in any state, unlike the done and failed reports, which count during Syncing alone.
  m_Refused.push_back({fileName, reason});
  if (m_pUnit != nullptr) m_pUnit->onComponentFinished(this);
}

std::vector<ReceivedFileRefusal> DirectorySynchronizer::takeRefusals()
{
  std::vector<ReceivedFileRefusal> taken;
  taken.swap(m_Refused);
  return taken;
}

// Returns to Idle but keeps the transferers, the folder setup, the clock and the failed, skipped
// and refused lists, so no new init or setup is needed before start.
HResult DirectorySynchronizer::reset()
{
  m_State = Idle;
  m_EndFlag = false;
  m_Sender = Sender::None;
  m_Pending.clear();
  m_Delayed.clear();
  if (m_pReceived) m_pReceived->clear();
  m_ScanList.clear();
  m_ScanPos = 0;
  m_Retries.clear();
  return 0;
}

// There is one slot and no queue. start and onReceive check that it is free before a new request
// or reply goes in; end overwrites it on purpose.
void DirectorySynchronizer::install(Sender s, std::uint32_t value, HResult result)
{
  m_Sender = s;
  m_SendValue = value;
  m_SendResult = result;
}

HResult DirectorySynchronizer::build(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length)
{
  std::uint32_t command = 0;
  switch (m_Sender) {
    case Sender::None: return 0;
    case Sender::StartReq: command = CNP_SYNC_START_REQ; break;
    case Sender::PrepareReq: command = CNP_SYNC_PREPARE_REQ; break;
    case Sender::EndReq: command = CNP_SYNC_END_REQ; break;
    case Sender::StartRes: command = CNP_SYNC_START_RES; break;
    case Sender::PrepareRes: command = CNP_SYNC_PREPARE_RES; break;
    case Sender::EndRes: command = CNP_SYNC_END_RES; break;
  }
  cnpDirSyncMsg msg;
  msg.result = m_SendResult;
  msg.value = m_SendValue;
  // Points into the folder's own name, which has to stay unchanged until the message is built.
  msg.folder = m_Folder.getName().c_str();
  const HResult r = cnpBuildDirSyncMsg(area, capacity, length, command, msg);
  if (!hlib_failed(r)) {
    // The slot is freed after a successful build alone; on failure the message stays for the next
    // poll.
    m_Sender = Sender::None;
  } else {
    *length = 0;
  }
  return r;
}

HResult DirectorySynchronizer::onSendPoll(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                          bool* more)
{
  if (length == nullptr) return 0x80000001u;
  *length = 0;
  if (more != nullptr) *more = false;
  if (m_Sender == Sender::None) return 0;
  const HResult r = build(area, capacity, length);
  if (!hlib_failed(r)) return 0;
  // Reduces the builder's error to three codes by its low 16 bits: 2 and 3 keep their number,
  // anything else becomes 0x80000005.
  switch (r & 0xFFFFu) {
    case 2: return 0x80000002u;
    case 3: return 0x80000003u;
    default: return 0x80000005u;
  }
}

HResult DirectorySynchronizer::respond(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, Sender s,
                                       std::uint32_t value, HResult result)
{
  install(s, value, result);
  // A missing area is treated like one that is too small: the reply stays in the slot and the
  // caller gets 0.
  const HResult r = area != nullptr ? build(area, capacity, length) : 0x80000003u;
  // When it does not fit it stays installed and goes out at the next poll.
  return hlib_failed(r) && (r & 0xFFFFu) != 3 ? r : 0;
}

HResult DirectorySynchronizer::onReceive(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                         const std::uint8_t* input, std::uint32_t inputLength, std::uint8_t* flags)
{
  if (length == nullptr || flags == nullptr) return 0x80000001u;
  *length = 0;
  std::uint32_t command = 0;
  if (hlib_failed(cnpGetCommand(input, inputLength, CNP_VERSION, &command, nullptr))) return 0;
  // The upper half of the command selects this component's messages; others are ignored with a
  // result of 0 and no output.
  if ((command >> 16) != 0x04) return 0;
  cnpDirSyncMsg msg;
  const HResult parsed = cnpParseDirSyncMsg(input, inputLength, command, &msg);
  // A malformed request is dropped without a reply. A malformed response goes on, because the
  // cases below treat it as a refusal by the peer.
  if (hlib_failed(parsed) && (command == CNP_SYNC_START_REQ || command == CNP_SYNC_PREPARE_REQ ||
                              command == CNP_SYNC_END_REQ)) {
    return 0;
  }
  const bool request = (command & 0xFF) == 0x01;
  // Only requests need the slot for their reply; responses are handled even while a message waits.
  if (request && m_Sender != Sender::None) {
    return 0x80000003u;  // one packet already waits: hold this one
  }
  switch (command) {
    case CNP_SYNC_START_REQ:
      // Preparing is accepted as well as Idle, because a side that sent PrepareReq is in Preparing
      // when the peer's StartReq comes.
      if (m_State == Syncing || m_State == Ending) {
        return respond(area, capacity, length, Sender::StartRes, msg.value, 0x80000003u);
      }
      m_State = Syncing;
      m_EndFlag = false;
      m_Retries.clear();
      m_Delayed.clear();
      startWatching();
      return respond(area, capacity, length, Sender::StartRes, msg.value, 0);
    case CNP_SYNC_START_RES:
      // A response that comes late, after an end or a reset, has no effect.
      if (m_State != Preparing) return 0;
      if (hlib_failed(parsed) || hlib_failed(msg.result)) {
        m_State = Idle;
        return 0;
      }
      m_State = Syncing;
      startWatching();
      // Scanning after the watch is running leaves no gap: a change made in between is seen by the
      // scan or by the watcher.
      startScan();
      return 0;
    case CNP_SYNC_PREPARE_REQ:
      if (m_State == Idle || m_State == Preparing) {
        m_State = Preparing;
        // The peer wants to receive: this side pushes after the peer's
        // SyncStart response.
        return respond(area, capacity, length, Sender::StartReq, msg.value, 0);
      }
      // PrepareRes is sent here just to refuse; the failure code puts the asking side back to
      // Idle.
      return respond(area, capacity, length, Sender::PrepareRes, msg.value, 0x80000002u);
    case CNP_SYNC_PREPARE_RES:
      if (m_State != Preparing) return 0;
      m_State = (hlib_failed(parsed) || hlib_failed(msg.result)) ? Idle : Syncing;
      return 0;
    case CNP_SYNC_END_REQ: {
      HResult result = 0;
      if (m_State == Syncing || m_State == Ending) {
        m_State = Ending;
        m_Pending.clear();
        m_Delayed.clear();
        m_ScanList.clear();
        m_ScanPos = 0;
        // Leaves the cancelling to the next process step, as end does.
        m_EndFlag = true;
      } else {
        // Nothing has to be wound down, so a handshake still in Preparing is called off at once
        // and the reply reports success.
        m_State = Idle;
      }
      return respond(area, capacity, length, Sender::EndRes, msg.value, result);
    }
    // The peer's EndRes lands here too: leaving Ending depends on the transferers in process, not
    // on that reply.
    default:
      return 0;
  }
}

}  // namespace ComControl

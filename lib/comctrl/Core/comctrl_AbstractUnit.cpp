/*
 * Runs the event, memory, file and directory channels of one communication unit over a single ESP
 * object. initializeUnit creates the components, the naming and setup calls prepare them, and
 * connectChannels gives each one its channel number. From then on socket events come in through
 * onDataReceived and onDataSent, while process drives timeouts and postponed work. Calls that take
 * a channel index are checked against the component lists, and component results are translated
 * into the unit's own codes. The socket adapter at the top turns the signed counts of a VCOM
 * socket into unsigned ones.
 */
#include "comctrl_AbstractUnit.h"

#include "dbgc_console.h"
#include "hlib_string.h"
#include "os_support.h"

#include <cstring>
#include <new>

namespace ComControl {

// ---- socket adapter ----------------------------------------------------------------

HResult EspVComSocket::read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got)
{
  *got = 0;
  if (m_pSocket == nullptr) return 0x80000000u;
  // The socket takes a signed size, so a larger request is cut: 0x80000000 becomes 0x7FFFFFFF. The
  // caller learns the real amount from *got.
  const int size = count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(count);
  int n = 0;
  const HResult r = m_pSocket->receive(reinterpret_cast<char*>(buffer), size, &n);
  if (hlib_failed(r)) return r;
  *got = n > 0 ? static_cast<std::uint32_t>(n) : 0;
  return 0;
}

// An incomplete send counts as success. If the socket takes 600 of 1000 bytes, the result is 0 and
// *written is 600, so the caller must compare the counts and keep the remainder.
HResult EspVComSocket::write(const std::uint8_t* data, std::uint32_t count, std::uint32_t* written)
{
  *written = 0;
  if (m_pSocket == nullptr) return 0x80000000u;
  int n = 0;
  const HResult r = m_pSocket->send(reinterpret_cast<const char*>(data), static_cast<int>(count), &n);
  *written = n > 0 ? static_cast<std::uint32_t>(n) : 0;
  return hlib_failed(r) && r != VCOM::VCOM_E_SEND_INCOMPLETE ? r : 0;
}

HResult EspVComSocket::writeTwo(const std::uint8_t* first, std::uint32_t firstCount, const std::uint8_t* second,
                                std::uint32_t secondCount, std::uint32_t* written)
{
  *written = 0;
  if (m_pSocket == nullptr) return 0x80000000u;
  // The sum of both parts must fit a signed int. Subtracting instead of adding keeps the test
  // itself from wrapping: with firstCount 0x7FFFFFFF, a secondCount of 1 is already refused.
  if (firstCount > 0x7FFFFFFFu || secondCount > 0x7FFFFFFFu - firstCount) return 0x80000000u;
  int n = 0;
  const HResult r = m_pSocket->sendTwo(reinterpret_cast<const char*>(first), static_cast<int>(firstCount),
                                       reinterpret_cast<const char*>(second), static_cast<int>(secondCount), &n);
  *written = n > 0 ? static_cast<std::uint32_t>(n) : 0;
  return hlib_failed(r) && r != VCOM::VCOM_E_SEND_INCOMPLETE ? r : 0;
}

// A missing socket and a negative answer from the socket both read as no room.
std::uint32_t EspVComSocket::getSendSpace()
{
  if (m_pSocket == nullptr) return 0;
  const int n = m_pSocket->getSendSpace();
  return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

bool EspVComSocket::requestSendEvent()
{
  return m_pSocket != nullptr && m_pSocket->requestSendReady() == 0;
}

void EspVComSocket::close()
{
  if (m_pSocket != nullptr) (void)m_pSocket->disconnect();
}

// ---- unit -------------------------------------------------------------------------

AbstractUnit::~AbstractUnit() = default;

// Strips the failure bit and translates the remaining code, so 0x80000003 becomes 0x80000008.
// Codes without an entry, 4 among them, end up as 0x8000000F, and every result that is not a
// failure collapses to 0.
HResult AbstractUnit::mapComponentResult(HResult r)
{
  if (!hlib_failed(r)) return 0;
  switch (r & 0x7FFFFFFFu) {
    case 1: return 0x80000002u;
    case 2: return 0x80000005u;
    case 3: return 0x80000008u;
    case 5: return 0x80000007u;
    case 6: return 0x80000009u;
    default: return 0x8000000Fu;
  }
}

// Works like mapComponentResult but with another table: code 5 gives 0x80000006 here and
// 0x80000007 there. A result therefore has to go to the mapper of the layer it came from.
HResult AbstractUnit::mapSocketResult(HResult r)
{
  if (!hlib_failed(r)) return 0;
  switch (r & 0x7FFFFFFFu) {
    case 3: case 4: return 0x80000008u;
    case 5: return 0x80000006u;
    case 0x80: return 0x80000002u;
    case 0x81: return 0x80000007u;
    case 0x82: return 0x80000004u;
    case 0x83: return 0x80000005u;
    default: return 0x8000000Fu;
  }
}

std::uint32_t AbstractUnit::currentTick() const
{
  std::uint32_t now = 0;
  (void)os_getTickCount(&now);
  return now;
}

// The loop only finds a field name for the log; a component that is no memory synchronizer prints
// nothing. The observer is told first, and held notices follow unless the owner has taken over
// raising them.
void AbstractUnit::onComponentFinished(UnitComponent* component)
{
  for (const auto& m : m_Mms) {
    if (m.get() == component) {
      (void)dbgc_printf("--------------------------------%s\n", m->getFieldName());
      break;
    }
  }
  if (m_pObserver != nullptr) m_pObserver->onSyncFinished(m_UnitId);
  if (!m_OwnerRaisesNotices) raiseHeldNotices();
}

bool AbstractUnit::anyMmsInPhase() const
{
  for (const auto& m : m_Mms) {
    if (m->isInPhase()) return true;
  }
  return false;
}

// One synchronizer in a phase holds back the notices of all of them. Nothing is lost by returning
// early, since the call is repeated when a component finishes and on periodic ticks.
void AbstractUnit::raiseHeldNotices()
{
  if (anyMmsInPhase()) return;
  for (auto& m : m_Mms) {
    if (m->hasHeldNotices()) m->raiseHeldNotices();
  }
}

HResult AbstractUnit::initializeUnit(int unitId, std::uint32_t nEvent, std::uint32_t nMms, std::uint32_t nFile,
                                 std::uint32_t nDirSync, IUnitConnectObserver* observer, std::uint32_t bufferSize)
{
  // A repeated call changes nothing and returns 1, which is not a failure code.
  if (m_Initialised) return 1;
  if (unitId < 0) return 0x80000002u;
  // Added up in 64 bits so that large counts cannot wrap past the limit below. A directory
  // synchronizer takes two channels, itself and its transferer: 1 event, 2 memory, 1 file and 1
  // directory make 6.
  const std::uint64_t channels = std::uint64_t{nEvent} + nMms + nFile + 2ull * nDirSync;
  if (channels > 0x10000u || nDirSync > 256) return 0x80000002u;
  m_UnitId = unitId;
  m_ChannelCount = static_cast<std::uint32_t>(channels);
  m_pEsp.reset(new (std::nothrow) ESP(m_ChannelCount, bufferSize));
  // A buffer smaller than requested is treated like a failed allocation.
  if (!m_pEsp || m_pEsp->getBufferSize() < bufferSize) return 0x80000005u;
  const bool serverSide = !isServerUnit();
  for (std::uint32_t i = 0; i < nEvent; ++i) {
    m_Events.push_back(std::make_unique<EventMessenger>());
    m_Events.back()->init(serverSide, this);
  }
  for (std::uint32_t i = 0; i < nMms; ++i) {
    m_Mms.push_back(std::make_unique<MmsSynchronizer>());
    m_Mms.back()->setOwner(serverSide, this);
    m_Mms.back()->setHoldNotices(true);  // raised once no channel is in a phase (raiseHeldNotices)
  }
  for (std::uint32_t i = 0; i < nFile; ++i) {
    m_Files.push_back(std::make_unique<FileTransferer>());
    m_Files.back()->init(serverSide, this, unitId);
  }
  for (std::uint32_t i = 0; i < nDirSync; ++i) {
    m_DirSyncs.push_back(std::make_unique<DirectorySynchronizer>());
    if (hlib_failed(m_DirSyncs.back()->init(serverSide, this, unitId, 1))) return 0x80000005u;
  }
  m_pObserver = observer;
  // Set last, so the calls that check it refuse to work until every component exists.
  m_Initialised = true;
  return 0;
}

// Channel numbers run through events, memory, files and then directory pairs; each step subtracts
// the size of the list just passed. With 2 events, 1 memory, 1 file and 1 directory, channel 4 is
// reduced to 0 and gives the directory synchronizer, channel 5 is reduced to 1 and gives its
// transferer, and channel 6 gives null. Changing this order renumbers the channels.
UnitComponent* AbstractUnit::getChannelComponent(std::uint32_t index) const
{
  if (index < m_Events.size()) return m_Events[index].get();
  index -= static_cast<std::uint32_t>(m_Events.size());
  if (index < m_Mms.size()) return m_Mms[index].get();
  index -= static_cast<std::uint32_t>(m_Mms.size());
  if (index < m_Files.size()) return m_Files[index].get();
  index -= static_cast<std::uint32_t>(m_Files.size());
  if (index / 2 < m_DirSyncs.size()) {
    DirectorySynchronizer* d = m_DirSyncs[index / 2].get();
    return (index % 2 == 0) ? static_cast<UnitComponent*>(d) : d->getTransferer(0);
  }
  return nullptr;
}

HResult AbstractUnit::connectChannels(IEspSocket* socket)
{
  (void)m_pEsp->attach(socket);
  for (std::uint32_t i = 0; i < m_ChannelCount; ++i) {
    UnitComponent* c = getChannelComponent(i);
    if (c == nullptr) return 0x80000006u;
    (void)c->attach(m_pEsp.get());
    // The tag is read from the component at this point, so channel names have to be set before
    // connecting.
    if (hlib_failed(m_pEsp->setChannel(i, c->getTag(), c)) || hlib_failed(m_pEsp->enableChannel(i))) {
      return 0x80000006u;
    }
  }
  // Times from an earlier connection must not count for the new one, so both directions start as
  // not seen.
  m_ReceiveSeen = false;
  m_LastReceive = 0;
  m_SendSeen = false;
  m_LastSend = 0;
  return 0;
}

HResult AbstractUnit::disconnectChannels()
{
  HResult result = 0;
  // Each channel is disabled and cleared in ESP before its component lets go of ESP. The first
  // failure ends the loop and leaves the seen flags and times as they were, but the socket is
  // detached and the digests are settled all the same.
  for (std::uint32_t i = 0; i < m_ChannelCount; ++i) {
    UnitComponent* c = getChannelComponent(i);
    if (c == nullptr || hlib_failed(m_pEsp->disableChannel(i)) ||
        hlib_failed(m_pEsp->setChannel(i, c->getTag(), nullptr))) {
      result = 0x80000006u;
      break;
    }
    (void)c->attach(nullptr);
  }
  (void)m_pEsp->attach(nullptr);
  settleDigests();
  if (result == 0) {
    m_ReceiveSeen = false;
    m_LastReceive = 0;
    m_SendSeen = false;
    m_LastSend = 0;
  }
  return result;
}

void AbstractUnit::onDataReceived()
{
  // This first stamp is visible only to code that runs inside onReceived; the stamp after that
  // call replaces it.
  m_ReceiveSeen = true;
  m_LastReceive = currentTick();
  const std::uint64_t written = m_pEsp->getBytesWritten();
  (void)m_pEsp->onReceived();
  // Taking in what came (a whole memory image, say) may take long on a busy
  // machine: the peer was heard until then, not only when it began. A
  // silence measured from the beginning would count this side's own work
  // against the peer.
  m_LastReceive = currentTick();
  // Answers written while taking it in (an event's answer, say) are sends
  // as of now: the socket reports them in a later pass, and an owner that
  // plans its keep-alive in this one counts them already.
  if (m_pEsp->getBytesWritten() != written) {
    m_SendSeen = true;
    m_LastSend = m_LastReceive;
  }
}

// Computes missing digests only while no synchronizer is in a phase. If one is, the work waits for
// a later call, from a periodic tick or a disconnect.
void AbstractUnit::settleDigests()
{
  if (anyMmsInPhase()) return;
  for (auto& m : m_Mms) {
    if (m->hasUnknownDigests()) m->computeUnknownDigests();
  }
}

void AbstractUnit::onDataSent()
{
  m_SendSeen = true;
  m_LastSend = currentTick();
  (void)m_pEsp->onSent();
  // Components whose output found no room earlier offer it again.
  for (std::uint32_t i = 0; i < m_ChannelCount; ++i) {
    UnitComponent* c = getChannelComponent(i);
    if (c == nullptr || !c->isAttached()) continue;
    // The result can be ignored: a component that still has output pending is asked again at the
    // next send event.
    if (c->hasPendingOutput()) (void)c->requestSend();
  }
}

HResult AbstractUnit::sendMmsChanges()
{
  if (!m_Initialised) return 0x80000003u;
  // The changes of every channel leave in one write, now: the frames do not
  // wait for a send event from the socket's thread.
  openBurst();
  // A failing channel does not keep the others from sending, and its result is dropped: once
  // initialised, the function returns 0. The burst opened above has to be closed on every path.
  for (auto& m : m_Mms) (void)m->sendChanges();
  (void)closeBurst();
  return 0;
}

void AbstractUnit::openBurst()
{
  if (m_pEsp != nullptr) m_pEsp->openBurst();
}

// Before initializeUnit has created the ESP object there is nothing to send, which counts as
// success; closeBurst treats that case the same way.
HResult AbstractUnit::sendQueued()
{
  return m_pEsp != nullptr ? m_pEsp->sendQueued() : 0;
}

HResult AbstractUnit::closeBurst()
{
  return m_pEsp != nullptr ? m_pEsp->closeBurst() : 0;
}

HResult AbstractUnit::process(std::uint32_t elapsedMs)
{
  if (!m_Initialised) return 0x80000003u;
  // An elapsed time of 0 marks a pass after socket events. Files and directories are still served
  // then, but the digest and notice work below is left out.
  for (auto& f : m_Files) f->checkTimeout(elapsedMs);
  for (auto& d : m_DirSyncs) (void)d->process(elapsedMs);
  if (elapsedMs > 0) {
    // A periodic tick, not a pass after socket events.
    settleDigests();
    raiseHeldNotices();
  }
  return 0;
}

// Accepts 1 to 3 characters. strnlen looks at no more than 4, so "ABC" gives 3 and passes, while
// "ABCD" and anything longer give 4 and are refused.
static HResult unitCheckName(const char* name)
{
  if (name == nullptr) return 0x80000002u;
  const std::size_t n = ::strnlen(name, 4);
  return (n == 0 || n > 3) ? 0x80000002u : 0;
}

// Builds the tag from a type letter and the name: 'M' and "AB" give "MAB". The copy covers at most
// three characters after the letter, so the fifth byte stays zero and ends the string. The name
// must have passed unitCheckName.
static HResult unitSetTag(UnitComponent* c, char letter, const char* name)
{
  char tag[5] = {letter, 0, 0, 0, 0};
  std::strncpy(tag + 1, name, 3);
  return hlib_failed(c->setTag(tag)) ? 0x80000002u : 0;
}

// Returns from the function that uses it, so it fits only functions with an HResult. The order
// matters to callers: before initialisation they get 0x80000003 whatever the index is.
#define UNIT_CHECK(array, i)                             \
  do {                                                   \
    if (!m_Initialised) return 0x80000003u;              \
    if ((i) >= (array).size()) return 0x80000002u;       \
  } while (0)

HResult AbstractUnit::setEventChannelName(std::uint32_t i, const char* name)
{
  UNIT_CHECK(m_Events, i);
  if (unitCheckName(name) != 0) return 0x80000002u;
  return unitSetTag(m_Events[i].get(), 'E', name);
}

HResult AbstractUnit::setupEventMessenger(std::uint32_t i, const char* name, IEventExecutor* executor,
                                          std::uint32_t executorId)
{
  UNIT_CHECK(m_Events, i);
  return mapComponentResult(m_Events[i]->setup(name, executor, executorId));
}

IEventExecutor* AbstractUnit::getEventExecutor(std::uint32_t i) const
{
  if (!m_Initialised || i >= m_Events.size()) return nullptr;
  return m_Events[i]->getExecutor();
}

// The unnamed int is accepted but has no effect on the event.
HResult AbstractUnit::sendEvent(std::uint32_t i, int, const char* name, const char* args)
{
  UNIT_CHECK(m_Events, i);
  return mapComponentResult(m_Events[i]->sendEvent(name, args));
}

HResult AbstractUnit::setMmsChannelName(std::uint32_t i, const char* name)
{
  UNIT_CHECK(m_Mms, i);
  if (unitCheckName(name) != 0) return 0x80000002u;
  return unitSetTag(m_Mms[i].get(), 'M', name);
}

HResult AbstractUnit::setupMmsSynchronizer(std::uint32_t i, const char* fieldName, IMmsFacade* facade,
                                           const std::uint8_t* filterImage, std::uint32_t filterImageSize,
                                           std::uint8_t originId)
{
  UNIT_CHECK(m_Mms, i);
  return mapComponentResult(m_Mms[i]->setup(fieldName, facade, filterImage, filterImageSize, originId));
}

IMmsFacade* AbstractUnit::getMmsFacade(std::uint32_t i) const
{
  if (!m_Initialised || i >= m_Mms.size()) return nullptr;
  return m_Mms[i]->getFacade();
}

HResult AbstractUnit::startMmsSync(std::uint32_t i, int direction)
{
  UNIT_CHECK(m_Mms, i);
  // Only 1 and 2 are directions. directionReceives turns the value into whether this side is the
  // receiving one, which is what the components work with.
  if (direction != 1 && direction != 2) return 0x80000002u;
  return mapComponentResult(m_Mms[i]->startSync(directionReceives(direction)));
}

HResult AbstractUnit::goMmsOnline(std::uint32_t i)
{
  UNIT_CHECK(m_Mms, i);
  return mapComponentResult(m_Mms[i]->goOnline());
}

HResult AbstractUnit::stopMmsSync(std::uint32_t i)
{
  UNIT_CHECK(m_Mms, i);
  return mapComponentResult(m_Mms[i]->stopSync());
}

HResult AbstractUnit::startMmsCompare(std::uint32_t i)
{
  UNIT_CHECK(m_Mms, i);
  return mapComponentResult(m_Mms[i]->startCompare());
}

HResult AbstractUnit::pushMmsAll(std::uint32_t i)
{
  UNIT_CHECK(m_Mms, i);
  return mapComponentResult(m_Mms[i]->pushAll());
}

// False also covers an index out of range and a unit that is not initialised; getMmsState tells
// these cases apart by its result.
bool AbstractUnit::isMmsOnline(std::uint32_t i) const
{
  return m_Initialised && i < m_Mms.size() && m_Mms[i]->getState() == 2;
}

HResult AbstractUnit::getMmsState(std::uint32_t i, int* state) const
{
  UNIT_CHECK(m_Mms, i);
  if (state == nullptr) return 0x80000002u;
  *state = m_Mms[i]->getState();
  return 0;
}

bool AbstractUnit::isMmsIdentical(std::uint32_t i) const
{
  return m_Initialised && i < m_Mms.size() && m_Mms[i]->isIdentical();
}

HResult AbstractUnit::setFileChannelName(std::uint32_t i, const char* name)
{
  UNIT_CHECK(m_Files, i);
  if (unitCheckName(name) != 0) return 0x80000002u;
  return unitSetTag(m_Files[i].get(), 'F', name);
}

HResult AbstractUnit::setupFileTransferer(std::uint32_t i, const char* name, IFileAccessor* accessor,
                                          std::uint32_t originId)
{
  UNIT_CHECK(m_Files, i);
  return mapComponentResult(m_Files[i]->setup(name, accessor, originId));
}

IFileAccessor* AbstractUnit::getFileAccessor(std::uint32_t i) const
{
  if (!m_Initialised || i >= m_Files.size()) return nullptr;
  return m_Files[i]->getAccessor();
}

HResult AbstractUnit::setFileObserver(std::uint32_t i, IProgressMonitor* observer)
{
  UNIT_CHECK(m_Files, i);
  m_Files[i]->setObserver(observer);
  return 0;
}

// Starts a transfer either way: depending on the direction, this side receives the named file
// instead of sending it.
HResult AbstractUnit::sendFile(std::uint32_t i, const char* fileName, int direction)
{
  UNIT_CHECK(m_Files, i);
  if (direction != 1 && direction != 2) return 0x80000002u;
  return mapComponentResult(m_Files[i]->sendFile(directionReceives(direction), fileName));
}

HResult AbstractUnit::getFileState(int* state, std::uint32_t i) const
{
  UNIT_CHECK(m_Files, i);
  if (state == nullptr) return 0x80000002u;
  *state = m_Files[i]->getActivity();
  return 0;
}

static void unitFillProgress(FileProgress* progress, const FileTransferer& t, bool serverUnit)
{
  bool receiving = false;
  progress->fileName = t.getFileName();
  (void)t.getProgress(&receiving, &progress->bytesDone, &progress->size);
  // 2 while data flows from server to client.
  progress->direction = (receiving == serverUnit) ? 2 : 1;
}

HResult AbstractUnit::getFileProgress(FileProgress* progress, std::uint32_t i) const
{
  UNIT_CHECK(m_Files, i);
  if (progress == nullptr) return 0x80000002u;
  unitFillProgress(progress, *m_Files[i], isServerUnit());
  return 0;
}

HResult AbstractUnit::cancelFile(std::uint32_t i)
{
  UNIT_CHECK(m_Files, i);
  return mapComponentResult(m_Files[i]->cancel());
}

HResult AbstractUnit::setDirSyncChannelName(std::uint32_t i, const char* name)
{
  UNIT_CHECK(m_DirSyncs, i);
  // The limit of 256 keeps the index within the two hex digits of the transferer's tag below.
  if (unitCheckName(name) != 0 || i >= 256) return 0x80000002u;
  HResult r = unitSetTag(m_DirSyncs[i].get(), 'D', name);
  if (r != 0) return r;
  // The transferer has a channel of its own and so needs its own tag, made from the index and not
  // from the name: index 10 gives "d0A0". The small letter sets it apart from the synchronizer's
  // 'D' tag.
  char tag[8];
  (void)hlib_snprintf(tag, sizeof tag, nullptr, "d%02X%01X", i, 0u);
  FileTransferer* t = m_DirSyncs[i]->getTransferer(0);
  return (t == nullptr || hlib_failed(t->setTag(tag))) ? 0x80000002u : 0;
}

HResult AbstractUnit::setupDirSync(std::uint32_t i, const char* folderName, const char* path, std::uint32_t maxEntries,
                                   IFileAccessor* accessor, std::uint32_t originId, const DirSyncOptions& options)
{
  UNIT_CHECK(m_DirSyncs, i);
  HResult r = m_DirSyncs[i]->setup(folderName, path, maxEntries, originId, options.useReceivedMap, options.exclusion);
  if (hlib_failed(r)) return mapComponentResult(r);
  // The transferers share the folder name, accessor and origin of their synchronizer. The first
  // failure returns at once, so the setup has to succeed as a whole before the channel is used.
  for (std::uint32_t t = 0; t < m_DirSyncs[i]->getTransfererCount(); ++t) {
    r = m_DirSyncs[i]->getTransferer(t)->setup(folderName, accessor, originId);
    if (hlib_failed(r)) return mapComponentResult(r);
    m_DirSyncs[i]->getTransferer(t)->setReceivedFileCheck(options.intake);
  }
  return 0;
}

HResult AbstractUnit::startDirSync(std::uint32_t i, int direction)
{
  UNIT_CHECK(m_DirSyncs, i);
  if (direction != 1 && direction != 2) return 0x80000002u;
  return mapComponentResult(m_DirSyncs[i]->start(directionReceives(direction)));
}

HResult AbstractUnit::getDirSyncState(int* state, std::uint32_t i) const
{
  UNIT_CHECK(m_DirSyncs, i);
  if (state == nullptr) return 0x80000002u;
  *state = m_DirSyncs[i]->getState();
  return 0;
}

HResult AbstractUnit::getDirSyncCounts(std::uint32_t* remaining, std::uint32_t* pending, std::uint32_t i) const
{
  UNIT_CHECK(m_DirSyncs, i);
  m_DirSyncs[i]->getCounts(remaining, pending);
  return 0;
}

HResult AbstractUnit::getDirSyncProgress(FileProgress* progress, std::uint32_t i) const
{
  UNIT_CHECK(m_DirSyncs, i);
  if (progress == nullptr) return 0x80000002u;
  // Reports the first transferer that is not idle. If all are idle, the caller gets an emptied
  // structure and still a result of 0, so success does not mean that a file is under way.
  for (std::uint32_t t = 0; t < m_DirSyncs[i]->getTransfererCount(); ++t) {
    const FileTransferer* ft = m_DirSyncs[i]->getTransferer(t);
    if (ft->getState() != FileTransferer::Idle) {
      unitFillProgress(progress, *ft, isServerUnit());
      return 0;
    }
  }
  *progress = FileProgress{};
  return 0;
}

HResult AbstractUnit::endDirSync(std::uint32_t i)
{
  UNIT_CHECK(m_DirSyncs, i);
  return mapComponentResult(m_DirSyncs[i]->end());
}

// Needs no check for initialisation, because the list is empty until then and any index gives
// null. The unit keeps ownership of the object, so callers must not delete it or use it after the
// unit is gone.
DirectorySynchronizer* AbstractUnit::getDirSync(std::uint32_t i) const
{
  return i < m_DirSyncs.size() ? m_DirSyncs[i].get() : nullptr;
}

MmsSynchronizer* AbstractUnit::getMmsSynchronizer(std::uint32_t i) const
{
  return i < m_Mms.size() ? m_Mms[i].get() : nullptr;
}

}  // namespace ComControl

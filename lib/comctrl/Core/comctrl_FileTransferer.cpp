/*
 * Moves one file at a time between two peers by request and response packets, and requests or
 * carries out single deletions. Local calls and incoming frames change m_State and place one
 * packet in the m_Send fields through install; build writes it, at once into a reply area or at a
 * later onSendPoll. Received data goes to a temporary in accessor slot 0, which commitReceived
 * renames or parks in m_Incomplete until checkTimeout can move it. finish ends a transfer, closing
 * the slot and clearing the state. setup has to supply the name and accessor before a transfer
 * starts.
 */
#include "comctrl_FileTransferer.h"

#include "hlib_debug.h"
#include "hlib_string.h"

#include <algorithm>
#include <cstring>

namespace ComControl {

void FileTransferer::init(bool serverSide, IUnitComponentObserver* unit, int unitId)
{
  m_ServerSide = serverSide;
  m_pUnit = unit;
  m_UnitId = unitId;
}

HResult FileTransferer::setup(const char* name, IFileAccessor* accessor, std::uint32_t originId)
{
  // Looks at no more than 24 characters, so an unterminated name is refused rather than read on;
  // 23 characters is the longest name accepted.
  if (name == nullptr || ::strnlen(name, 24) >= 24) {
    return 0x80000001u;
  }
  (void)setBufferSize(FT_BUFFER_SIZE);
  std::memset(m_Name, 0, sizeof m_Name);
  std::strncpy(m_Name, name, FT_MAX_NAME);
  // Kept as a pointer, so the accessor must outlive its use here. Null is accepted at this point,
  // and sendFile then answers 0x80000005.
  m_pAccessor = accessor;
  m_OriginId = originId;
  return 0;
}

// Accepts TMP, three digits and up to four more characters before an underscore or the end.
// "TMP007" and "TMP007ABCD_x" pass; "TMP007.txt" fails at the dot and "TMP007ABCDE" fails because
// no end is found by index 10. A short name stops at its terminator, which is not a digit.
bool FileTransferer::isTemporaryName(const char* name)
{
  if (name == nullptr || std::strncmp(name, "TMP", 3) != 0) {
    return false;
  }
  for (int i = 3; i < 6; ++i) {
    if (name[i] < '0' || name[i] > '9') {
      return false;
    }
  }
  for (int i = 6; i < 11; ++i) {
    if (name[i] == '\0' || name[i] == '_') {
      return true;
    }
    if (name[i] == '.') {
      return false;
    }
  }
  return false;
}

// Brings accessor codes into the 0x2000 range used on the wire and leaves codes already in it
// alone, so applying it twice does no harm. Low words 4 to 13 map in order: 0x80000004 becomes
// 0x80002001, the code that makes a received file wait for its target, and 0x8000000D becomes
// 0x8000200A.
HResult FileTransferer::toFileError(HResult r)
{
  if ((r & 0xF000u) == 0x2000u) {
    return r;
  }
  const std::uint32_t low = r & 0xFFFFu;
  if (low >= 4 && low <= 13) {
    return 0x80002001u + (low - 4);
  }
  return FT_E_FILE;
}

bool FileTransferer::nameMatches(const char* name) const
{
  return name != nullptr && std::strncmp(name, m_Name, FT_MAX_NAME) == 0;
}

// Applied to names from local callers and from the peer alike. The length is measured with a bound
// of one past the limit, so a name of exactly FT_MAX_FILE_NAME characters still passes.
bool FileTransferer::isUsableFileName(const char* file) const
{
  return file != nullptr && ::strnlen(file, FT_MAX_FILE_NAME + 1) <= FT_MAX_FILE_NAME && faIsPlainName(file);
}

HResult FileTransferer::makeTemporaryName()
{
  if (m_UnitId < 0) {
    return 0x80000005u;
  }
  // The modulo keeps the number to three digits: units 7 and 1007 both get TMP007, and only m_Tag
  // can then tell their names apart.
  char text[16];
  (void)hlib_snprintf(text, sizeof text, nullptr, "TMP%03d%s", m_UnitId % 1000, m_Tag);
  m_TempName = text;
  return 0;
}

int FileTransferer::getActivity() const
{
  switch (m_State) {
    case Idle: return 0;
    case SendRequested: case Sending: return 1;
    case ReceiveRequested: case Receiving: return 2;
    case Deleting: return 3;
    default: return 4;
  }
}

bool FileTransferer::getProgress(bool* receiving, std::uint32_t* bytesDone, std::uint32_t* size) const
{
  // Compares by enumerator order, so the two sending and two receiving states must stay together
  // between SendRequested and Receiving. Outside them the outputs are false and 0.
  const bool active = m_State >= SendRequested && m_State <= Receiving;
  if (receiving != nullptr) *receiving = active && (m_State == ReceiveRequested || m_State == Receiving);
  if (bytesDone != nullptr) *bytesDone = active ? m_BytesDone : 0;
  if (size != nullptr) *size = active ? m_FileSize : 0;
  return active;
}

// Fills the one packet slot, overwriting what was there, so callers check m_Sender first or save
// it as respond does. The names are copied into strings because those of a response come from the
// received message. A null name or file takes m_Name or m_FileName, so m_FileName must be set
// before a call that relies on it.
void FileTransferer::install(Sender s, HResult result, std::uint32_t origin, const char* name, const char* file,
                             std::uint32_t offset, std::uint32_t written)
{
  m_Sender = s;
  m_SendResult = result;
  m_SendOrigin = origin;
  m_SendName = name != nullptr ? name : m_Name;
  m_SendFile = file != nullptr ? file : m_FileName;
  m_SendOffset = offset;
  m_SendWritten = written;
}

// On success slot 0 stays open for buildBlock, and m_FileSize holds the size that build announces.
// On failure slot and path are clean again, and the code returned is already a file error.
HResult FileTransferer::openForSending(const char* file)
{
  m_CurrentPath = file;
  HResult r = m_pAccessor->open(0, file, 0x211);
  if (hlib_failed(r)) {
    m_CurrentPath.clear();
    return toFileError(r);
  }
  std::uint32_t size = 0;
  r = m_pAccessor->getFileSize(0, file, &size);
  if (hlib_failed(r)) {
    (void)m_pAccessor->close(0);
    m_CurrentPath.clear();
    return toFileError(r);
  }
  m_FileSize = size;
  m_BytesDone = 0;
  return 0;
}

HResult FileTransferer::sendFile(bool receive, const char* fileName)
{
  if (!isAttached() || m_pAccessor == nullptr) {
    return 0x80000005u;
  }
  // Idle alone is not enough: a response kept from an earlier exchange may still wait in the
  // packet slot, and install would overwrite it.
  if (m_State != Idle || m_Sender != Sender::None) {
    return 0x80000006u;
  }
  if (!isUsableFileName(fileName)) {
    return 0x80000001u;
  }
  if (!receive) {
    const HResult r = openForSending(fileName);
    if (hlib_failed(r)) {
      return r;
    }
    m_FileName = fileName;
    if (m_pObserver != nullptr) m_pObserver->onStart(fileName, 1, m_FileSize);
    m_State = SendRequested;
    m_IdleTime = 0;
    install(Sender::SendFileReq, 0, m_OriginId);
    (void)requestSend();
    return 0;
  }
  // For a file to receive, only the request goes out now. The temporary is created, and the
  // observer's onStart called, when the peer announces the file and onSendFileRequest runs.
  if (hlib_failed(makeTemporaryName())) {
    return 0x80000005u;
  }
  m_FileName = fileName;
  m_CurrentPath = m_TempName;
  m_FileSize = 0;
  m_BytesDone = 0;
  m_State = ReceiveRequested;
  m_IdleTime = 0;
  install(Sender::RequestFileReq, 0, m_OriginId);
  (void)requestSend();
  return 0;
}

HResult FileTransferer::deleteRemote(const char* fileName)
{
  if (!isAttached()) {
    return 0x80000005u;
  }
  if (m_State != Idle || m_Sender != Sender::None) {
    return 0x80000006u;
  }
  if (!isUsableFileName(fileName)) {
    return 0x80000001u;
  }
  m_FileName = fileName;
  // Lasts only until the request has been built, because build then returns the object to Idle
  // without waiting for an answer.
  m_State = Deleting;
  install(Sender::DeleteReq, 0, m_OriginId);
  (void)requestSend();
  return 0;
}

HResult FileTransferer::cancel()
{
  if (!isAttached()) {
    return 0x80000005u;
  }
  if (m_State == Idle) {
    return 0;
  }
  if (m_State == Deleting) {
    return 0x80000006u;
  }
  // Copied because finish clears m_FileName, while the cancel packet installed after it must still
  // name the file.
  const std::string file = m_FileName;
  // Drops the transfer (temporary file deleted) without notification, then
  // tells the peer.
  finish(Finish::Reset, Info{}, false);
  install(Sender::CancelReq, 0, m_OriginId, m_Name, file.c_str());
  (void)requestSend();
  return 0;
}

HResult FileTransferer::reset()
{
  finish(Finish::Reset, Info{});
  m_Sender = Sender::None;
  return 0;
}

// The order matters. The slot is closed before the temporary is removed, and both the removal and
// the choice of kind need the old m_State, so they come before it is set to Idle. A temporary is
// removed only for an aborted or reset reception that really made one, never merely because a name
// was prepared. The observer is called last, when the object is already idle.
void FileTransferer::finish(Finish type, const Info& info, bool notify)
{
  if (m_pAccessor != nullptr && m_pAccessor->isOpen(0) == 1) {
    (void)m_pAccessor->close(0);
  }
  const bool temporary = m_TemporaryMade;
  bool notifyNow = notify;
  if (type == Finish::Received && m_Parked) {
    notifyNow = false;  // reported when a later tick moves it into place
  }
  m_Parked = false;
  if ((type == Finish::Abort || type == Finish::Reset) && (m_State == ReceiveRequested || m_State == Receiving) &&
      temporary && m_pAccessor != nullptr) {
    (void)m_pAccessor->remove(0, m_CurrentPath.c_str());
  }
  // Parked files are complete: a reset (connection loss) keeps them, and
  // the next ticks still move them into place.
  int kind = 0;
  switch (m_State) {
    case SendRequested: case Sending: kind = 1; break;
    case ReceiveRequested: case Receiving: kind = 2; break;
    case Deleting: kind = 3; break;
    default: kind = 0; break;
  }
  // A response still waiting to be written survives a finished transfer.
  if (type == Finish::Reset || !isResponse(m_Sender)) {
    m_Sender = Sender::None;
  }
  m_State = Idle;
  m_FileSize = 0;
  m_BytesDone = 0;
  m_IdleTime = 0;
  // Taken before the clearing below, so the observer still gets the name. An empty name means no
  // transfer was running and suppresses the call.
  const std::string file = m_FileName;
  m_CurrentPath.clear();
  m_TemporaryMade = false;
  m_FileName.clear();
  if (notifyNow && m_pObserver != nullptr && !file.empty() && kind != 0) {
    if (type == Finish::Sent || type == Finish::Received) {
      m_pObserver->onProgress(file.c_str(), kind, info.bytes, info.last);
    } else {
      m_pObserver->onFinished(file.c_str(), kind, info.result);
    }
  }
}

void FileTransferer::checkTimeout(std::uint32_t elapsedMs)
{
  if (m_pAccessor != nullptr) {
    // The index moves on only when an entry is kept, since erase shifts the next one into its
    // place.
    for (std::size_t i = 0; i < m_Incomplete.size();) {
      const std::string parked = m_Incomplete[i];
      bool drop = true;
      if (parked.size() >= 12) {
        // The cut is fixed at 11 characters and so relies on a temporary name of 10 plus the
        // underscore: TMP007ABCD_a.txt gives a.txt. Shorter entries hold no target name and are
        // dropped.
        const std::string target = parked.substr(11);
        bool directory = true;
        // The flag starts as true, so an entry is moved only when the query succeeds and finds no
        // directory. One that has vanished leaves the list without a report.
        if (!hlib_failed(m_pAccessor->isDirectory(0, parked.c_str(), &directory)) && !directory) {
          const HResult r = m_pAccessor->move(0, parked.c_str(), target.c_str());
          if (!hlib_failed(r)) {
            if (m_pObserver != nullptr) m_pObserver->onProgress(target.c_str(), 2, 0, true);
          } else if (toFileError(r) == 0x80002001u) {
            drop = false;
          } else {
            // Given up: no parked file is left behind, and the loss is reported.
            (void)m_pAccessor->remove(0, parked.c_str());
            if (m_pObserver != nullptr) m_pObserver->onFinished(target.c_str(), 2, toFileError(r));
          }
        }
      }
      if (drop) {
        m_Incomplete.erase(m_Incomplete.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  if (m_State != Idle) {
    // Tested before the tick is added, so the abort comes one tick after the sum has passed the
    // limit. Received frames and written packets set the sum back to 0.
    if (m_IdleTime > FT_TIMEOUT_MS) {
      finish(Finish::Abort, Info{});
      m_IdleTime = 0;
    } else {
      m_IdleTime += elapsedMs;
    }
  }
  // Asks again on each tick while a packet waits, so one that found no room earlier is not
  // forgotten.
  if (m_Sender != Sender::None && isAttached()) {
    (void)requestSend();
  }
}

HResult FileTransferer::buildBlock(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length)
{
  std::uint32_t position = 0;
  HResult r = m_pAccessor->tell(0, &position);
  if (hlib_failed(r)) return toFileError(r);
  // The position differs when an earlier block was read but did not fit the area, or when the peer
  // stored only part of one. Seeking back reads the same bytes again. The accessor takes a signed
  // offset, hence the limit of 0x7FFFFFFF.
  if (position != m_SendOffset) {
    if (m_SendOffset > 0x7FFFFFFFu) return FT_E_FILE;
    r = m_pAccessor->seek(0, static_cast<std::int32_t>(m_SendOffset), 0);
    if (hlib_failed(r)) return toFileError(r);
  }
  std::uint32_t n = 0;
  r = m_pAccessor->read(0, m_Block, &n, FT_BLOCK_SIZE);
  if (hlib_failed(r)) return toFileError(r);
  // The last mark goes out on a block of its own with no data. A 10-byte file, with blocks larger
  // than that, is sent as 10 bytes at offset 0 and then 0 bytes at offset 10 with last set.
  const bool last = r == 1;
  if (last) n = 0;
  cnpFileMsg msg;
  msg.origin = m_OriginId;
  msg.name = m_Name;
  msg.file = m_FileName.c_str();
  msg.offset = m_SendOffset;
  msg.block = m_Block;
  msg.blockSize = n;
  msg.last = last ? 1 : 0;
  r = cnpBuildFileMsg(area, capacity, length, CNP_FILE_DATA_REQ, msg);
  if (hlib_failed(r)) return r;
  // State changes only once the packet is built. If building failed, the block stays installed and
  // the next poll repeats it from the same offset.
  m_Sender = Sender::None;
  // Remembered so that onReceive can match the acknowledgement to this block.
  m_SentBlock = n;
  m_BytesDone += n;
  if (last) {
    Info info;
    info.bytes = n;
    info.last = true;
    finish(Finish::Sent, info);
  } else if (m_pObserver != nullptr) {
    m_pObserver->onProgress(m_FileName.c_str(), 1, n, false);
  }
  return 0;
}

HResult FileTransferer::build(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length)
{
  // Borrows pointers into the m_Send strings, so these must not change before cnpBuildFileMsg has
  // run.
  cnpFileMsg msg;
  msg.result = m_SendResult;
  msg.origin = m_SendOrigin;
  msg.name = m_SendName.c_str();
  msg.file = m_SendFile.c_str();
  msg.offset = m_SendOffset;
  msg.written = m_SendWritten;
  std::uint32_t command = 0;
  switch (m_Sender) {
    case Sender::None: return 0;
    case Sender::FileDataReq: return buildBlock(area, capacity, length);
    case Sender::SendFileReq: command = CNP_SEND_FILE_REQ; msg.size = m_FileSize; break;
    case Sender::RequestFileReq: command = CNP_REQUEST_FILE_REQ; break;
    case Sender::CancelReq: command = CNP_CANCEL_FILE_REQ; break;
    case Sender::DeleteReq: command = CNP_DELETE_FILE_REQ; break;
    case Sender::SendFileRes: command = CNP_SEND_FILE_RES; break;
    case Sender::RequestFileRes: command = CNP_REQUEST_FILE_RES; break;
    case Sender::FileDataRes: command = CNP_FILE_DATA_RES; break;
    case Sender::CancelRes: command = CNP_CANCEL_FILE_RES; break;
    case Sender::DeleteRes: command = CNP_DELETE_FILE_RES; break;
  }
  const HResult r = cnpBuildFileMsg(area, capacity, length, command, msg);
  if (hlib_failed(r)) return r;
  const Sender built = m_Sender;
  // Released only after success; a packet that did not fit remains for a later attempt.
  m_Sender = Sender::None;
  if (built == Sender::DeleteReq) {
    // The response is not awaited.
    finish(Finish::Abort, Info{}, false);
  }
  return 0;
}

// Writes the installed packet if there is one. The length is set to 0 again on failure, so a
// caller never sends a partly built packet. The packet itself stays installed when there is no
// area or no room.
HResult FileTransferer::flushInto(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length)
{
  *length = 0;
  if (m_Sender == Sender::None) return 0;
  if (area == nullptr) return 0x80000003u;
  const HResult r = build(area, capacity, length);
  if (hlib_failed(r)) {
    *length = 0;
  }
  return r;
}

HResult FileTransferer::onSendPoll(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, bool* more)
{
  if (length == nullptr) return 0x80000001u;
  if (more != nullptr) *more = false;
  *length = 0;
  if (m_Sender == Sender::None) return 0;
  const HResult r = flushInto(area, capacity, length);
  if (!hlib_failed(r)) {
    m_IdleTime = 0;
    return 0;
  }
  // Low word 3 means no room: the packet waits for a larger area. File errors from 0x80002001 to
  // 0x8000200A have other low words, so they cannot be mistaken for it and reach the abort below.
  if ((r & 0xFFFFu) == 3) return 0x80000003u;
  if (m_Sender == Sender::FileDataReq) {
    // The file cannot be read any more: abort and report.
    Info info;
    info.result = r;
    finish(Finish::Abort, info);
  }
  return 0;
}

// Tries to write a response at once without losing a packet that already waits. The waiting one is
// saved, the response takes its place, and after a successful write the saved one returns. If the
// response does not fit, it stays installed only when matched is true and nothing waited before;
// otherwise it is dropped and the old packet restored. Origin, name, file and offset are echoed
// from the request. The result is 0 in each case, so callers carry on with their own state change.
HResult FileTransferer::respond(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, Sender s,
                                HResult result, const cnpFileMsg& in, bool matched, std::uint32_t written)
{
  const Sender previous = m_Sender;
  const HResult pResult = m_SendResult;
  const std::uint32_t pOrigin = m_SendOrigin, pOffset = m_SendOffset, pWritten = m_SendWritten;
  const std::string pName = m_SendName, pFile = m_SendFile;
  install(s, result, in.origin, in.name, in.file, in.offset, written);
  HResult r = flushInto(area, capacity, length);
  if (!hlib_failed(r)) {
    // Another installed sender (say a block to send) stays installed.
    if (previous != Sender::None && m_Sender == Sender::None) {
      m_Sender = previous;
      m_SendResult = pResult;
      m_SendOrigin = pOrigin;
      m_SendOffset = pOffset;
      m_SendWritten = pWritten;
      m_SendName = pName;
      m_SendFile = pFile;
    }
    return 0;
  }
  if (!matched || previous != Sender::None) {
    // Not ours to keep (or a packet already waits): dropped.
    m_Sender = previous;
    m_SendResult = pResult;
    m_SendOrigin = pOrigin;
    m_SendOffset = pOffset;
    m_SendWritten = pWritten;
    m_SendName = pName;
    m_SendFile = pFile;
    return 0;
  }
  return 0;  // stays installed; goes out at the next poll
}

HResult FileTransferer::onSendFileRequest(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                          const cnpFileMsg& in)
{
  if (!nameMatches(in.name)) {
    return respond(area, capacity, length, Sender::SendFileRes, FT_E_MISMATCH, in, false);
  }
  if (m_State == ReceiveRequested && m_FileName == in.file) {
    // The file this side asked for.
  } else if (m_State != Idle) {
    // Tells apart two sides that offer each other the same file at once from a side that is merely
    // busy with something else.
    const bool same = (m_State == SendRequested || m_State == Sending) && m_FileName == in.file;
    return respond(area, capacity, length, Sender::SendFileRes, same ? FT_E_BOTH_SENDING : FT_E_BUSY, in, false);
  } else {
    // A packet still waits although no transfer runs. Passing false for matched keeps the refusal
    // from being stored in its place.
    if (m_Sender != Sender::None) {
      return respond(area, capacity, length, Sender::SendFileRes, FT_E_BUSY, in, false);
    }
    if (!isUsableFileName(in.file) || hlib_failed(makeTemporaryName())) {
      return respond(area, capacity, length, Sender::SendFileRes, FT_E_FILE, in, true);
    }
  }
  if (std::uint64_t{in.size} > FT_MAX_RECEIVED_BYTES) {
    // Refused before a byte is stored.
    const bool asked = m_State == ReceiveRequested;
    (void)respond(area, capacity, length, Sender::SendFileRes, FT_E_FILE, in, true);
    reportRefusal(in.file, ReceiveRefusal::TooLarge);
    // Only a reception this side asked for has a state to end here. For an unrequested file
    // m_State is still Idle.
    if (asked) {
      Info info;
      info.result = FT_E_FILE;
      finish(Finish::Abort, info);
    }
    return 0;
  }
  m_FileName = in.file;
  // Runs before the state becomes Receiving, so a file that cannot be created is refused in the
  // response and onStart is never called for it.
  const HResult r = openForReceiving();
  if (hlib_failed(r)) {
    const HResult error = toFileError(r);
    (void)respond(area, capacity, length, Sender::SendFileRes, error, in, true);
    finish(Finish::Abort, Info{}, false);
    return 0;
  }
  m_FileSize = in.size;
  m_BytesDone = 0;
  m_State = Receiving;
  m_IdleTime = 0;
  if (m_pObserver != nullptr) m_pObserver->onStart(m_FileName.c_str(), 2, m_FileSize);
  return respond(area, capacity, length, Sender::SendFileRes, 0, in, true);
}

HResult FileTransferer::onRequestFileRequest(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                             const cnpFileMsg& in)
{
  if (!nameMatches(in.name)) {
    return respond(area, capacity, length, Sender::RequestFileRes, FT_E_MISMATCH, in, false);
  }
  // Both sides want the same transfer: the announcement is installed again and itself answers the
  // request. A result for no room goes back to onReceive, which leaves the packet pending.
  if (m_State == SendRequested && m_FileName == in.file) {
    install(Sender::SendFileReq, 0, m_OriginId);
    return flushInto(area, capacity, length);
  }
  if (m_State != Idle || m_Sender != Sender::None) {
    return respond(area, capacity, length, Sender::RequestFileRes, FT_E_BUSY, in, false);
  }
  if (!isUsableFileName(in.file) || m_pAccessor == nullptr) {
    return respond(area, capacity, length, Sender::RequestFileRes, FT_E_FILE, in, true);
  }
  const HResult r = openForSending(in.file);
  if (hlib_failed(r)) {
    // r needs no conversion, since openForSending returns file errors.
    return respond(area, capacity, length, Sender::RequestFileRes, r, in, true);
  }
  // Set before the install below, which copies the announced name from it.
  m_FileName = in.file;
  m_State = SendRequested;
  m_IdleTime = 0;
  if (m_pObserver != nullptr) m_pObserver->onStart(m_FileName.c_str(), 1, m_FileSize);
  // The answer is the announcement of the file.
  install(Sender::SendFileReq, 0, m_OriginId);
  // When it does not fit now it stays installed for the next poll.
  (void)flushInto(area, capacity, length);
  return 0;
}

HResult FileTransferer::openForReceiving()
{
  if (m_pAccessor == nullptr || m_TempName.empty()) {
    return FT_E_FILE;
  }
  // What a transfer of an earlier run left when the program died there:
  // looked for once, at the first file received (a parked file keeps its
  // place in the incomplete list and stays).
  FileAccessor* files = m_StaleSwept ? nullptr : dynamic_cast<FileAccessor*>(m_pAccessor);
  m_StaleSwept = true;
  if (files != nullptr) {
    const std::string stem = m_TempName + "_";
    // Names are gathered first and removed after the folder is closed, so the listing is not
    // changed while it is read.
    std::vector<std::string> stale;
    fsw_dir* dir = nullptr;
    // A folder that cannot be listed only skips the clean-up; the reception goes on.
    if (!hlib_failed(fsw_openDir(&dir, files->getRoot().c_str()))) {
      char name[FT_MAX_FILE_NAME + 1];
      while (fsw_readDir(dir, name, sizeof name) != FSW_E_NOT_FOUND) {
        if (fsw_isTemporaryName(name, stem.c_str(), "") &&
            std::find(m_Incomplete.begin(), m_Incomplete.end(), std::string(name)) == m_Incomplete.end()) {
          stale.emplace_back(name);
        }
      }
      (void)fsw_closeDir(dir);
    }
    for (const std::string& name : stale) {
      (void)m_pAccessor->remove(0, name.c_str());
    }
  }
  // Created after the clean-up, which would otherwise match the new file by its stem.
  std::string made;
  const HResult r = m_pAccessor->createTemporary(0, (m_TempName + "_").c_str(), &made);
  if (hlib_failed(r)) {
    m_CurrentPath.clear();
    return r;
  }
  m_CurrentPath = made;
  // From here on finish removes the file if the reception is aborted or reset.
  m_TemporaryMade = true;
  return 0;
}

void FileTransferer::reportRefusal(const char* file, ReceiveRefusal reason)
{
  const char* why = reason == ReceiveRefusal::TooLarge   ? "too large"
                    : reason == ReceiveRefusal::Overrun ? "longer than announced"
                                                        : "not a file of its kind";
  // A null name is logged as an empty text and not passed to the observer.
  H_LOG("[W] FileTransferer - %s refused: %s\n", file != nullptr ? file : "", why);
  if (m_pObserver != nullptr && file != nullptr) {
    m_pObserver->onRefused(file, reason);
  }
}

// Turns the finished temporary into the named file in a fixed order: flush, close, content check,
// rename. A result of 0 means the file is either in place or parked, and m_Parked tells finish
// which, so that a parked file is not reported too early. In the other outcomes the temporary is
// removed.
HResult FileTransferer::commitReceived()
{
  m_Parked = false;
  if (m_pAccessor == nullptr || !m_TemporaryMade || m_CurrentPath.empty()) {
    return FT_E_FILE;
  }
  // The complete content reaches the disk before the name points at it; the
  // file of that name stays as it was until the rename replaces it.
  HResult r = m_pAccessor->flush(0);
  const HResult closed = m_pAccessor->close(0);
  // The first failure counts: an error from close does not hide one from flush.
  if (!hlib_failed(r) && hlib_failed(closed)) r = closed;
  // Asked after the close, when the file is complete, and before the target is touched. Without an
  // intake object the content is not checked.
  if (!hlib_failed(r) && m_pIntake != nullptr && !m_pIntake->accepts(m_CurrentPath.c_str(), m_FileName.c_str())) {
    // Not what its name claims: it never replaces or joins anything.
    (void)m_pAccessor->remove(0, m_CurrentPath.c_str());
    reportRefusal(m_FileName.c_str(), ReceiveRefusal::NotItsKind);
    return FT_E_FILE;
  }
  if (!hlib_failed(r)) {
    r = m_pAccessor->move(0, m_CurrentPath.c_str(), m_FileName.c_str());
    if (!hlib_failed(r)) return 0;
    if (toFileError(r) == 0x80002001u) {
      // The target is busy: park the complete file for a later tick.
      const std::string parkedName = m_TempName + "_" + m_FileName;
      // The parked name, such as TMP007ABCD_a.txt, still begins with the temporary's stem, so
      // FileAccessor leaves its mode private until the final move. If parking fails too, the busy
      // error is returned.
      if (!hlib_failed(m_pAccessor->move(0, m_CurrentPath.c_str(), parkedName.c_str()))) {
        m_Incomplete.push_back(parkedName);
        m_Parked = true;
        return 0;
      }
    }
  }
  (void)m_pAccessor->remove(0, m_CurrentPath.c_str());
  return toFileError(r);
}

HResult FileTransferer::onFileDataRequest(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                          const cnpFileMsg& in)
{
  if (!nameMatches(in.name)) {
    return respond(area, capacity, length, Sender::FileDataRes, FT_E_MISMATCH, in, false);
  }
  if (m_State != Receiving) {
    return respond(area, capacity, length, Sender::FileDataRes, FT_E_BUSY, in, false);
  }
  if (m_FileName != in.file) {
    return respond(area, capacity, length, Sender::FileDataRes, FT_E_MISMATCH, in, false);
  }
  // Blocks come in order and never run past the announced size; the final
  // block completes exactly the announced size.
  const std::uint64_t end = std::uint64_t{in.offset} + in.blockSize;
  HResult result = 0;
  std::uint32_t written = 0;
  // end is formed in 64 bits so that a huge offset cannot wrap: 0xFFFFFFF0 + 0x20 gives
  // 0x100000010, not 0x10. For an announced size of 10, a block of 10 bytes at offset 0 passes,
  // and so does an empty last block at offset 10; a last block ending at 9 fails.
  if (in.offset != m_BytesDone || end > m_FileSize || in.blockSize > FT_BLOCK_SIZE ||
      (in.last != 0 && end != m_FileSize)) {
    result = FT_E_FILE;
    if (end > m_FileSize) {
      // More than announced: cut here, nothing of it kept.
      reportRefusal(m_FileName.c_str(), ReceiveRefusal::Overrun);
    }
  } else if (in.blockSize > 0) {
    std::uint32_t position = 0;
    HResult r = m_pAccessor->tell(0, &position);
    // Seeks only when the file is not already at the block's offset, so blocks in sequence cost no
    // extra call.
    if (!hlib_failed(r) && position != in.offset) {
      r = m_pAccessor->seek(0, static_cast<std::int32_t>(in.offset), 0);
    }
    if (!hlib_failed(r)) {
      r = m_pAccessor->write(0, in.block, in.blockSize, &written);
    }
    if (hlib_failed(r)) {
      result = toFileError(r);
    } else if (written < in.blockSize) {
      result = FT_E_SHORT_WRITE;
    }
  }
  if (!hlib_failed(result) && in.last != 0) {
    // The file is put in place before the last block is acknowledged, so
    // a failure reaches the sender.
    result = commitReceived();
  }
  (void)respond(area, capacity, length, Sender::FileDataRes, result, in, true, written);
  if (hlib_failed(result)) {
    Info info;
    info.result = result;
    finish(Finish::Reset, info);
    return 0;
  }
  // Advanced after the response was written or stored; the next block must start at exactly this
  // offset.
  m_BytesDone += in.blockSize;
  m_IdleTime = 0;
  if (in.last != 0) {
    Info info;
    info.bytes = in.blockSize;
    info.last = true;
    finish(Finish::Received, info);
  } else if (m_pObserver != nullptr) {
    m_pObserver->onProgress(m_FileName.c_str(), 2, in.blockSize, false);
  }
  return 0;
}

HResult FileTransferer::onCancelRequest(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                        const cnpFileMsg& in)
{
  if (m_State == Deleting) {
    return respond(area, capacity, length, Sender::CancelRes, FT_E_BUSY, in, false);
  }
  // With no transfer running, a cancel for the right name is answered with 0 whatever file it
  // names. During one, the file must match, so a late cancel of an earlier file does not stop the
  // current one.
  if (!nameMatches(in.name) || (m_State != Idle && m_FileName != in.file)) {
    return respond(area, capacity, length, Sender::CancelRes, FT_E_MISMATCH, in, false);
  }
  (void)respond(area, capacity, length, Sender::CancelRes, 0, in, true);
  // Follows the response because an abort keeps a stored response, so one that found no room still
  // goes out at a later poll.
  finish(Finish::Abort, Info{});
  return 0;
}

HResult FileTransferer::onDeleteRequest(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                        const cnpFileMsg& in)
{
  if (!nameMatches(in.name)) {
    return respond(area, capacity, length, Sender::DeleteRes, FT_E_MISMATCH, in, false);
  }
  if (m_State != Idle || m_Sender != Sender::None) {
    return respond(area, capacity, length, Sender::DeleteRes, FT_E_BUSY, in, false);
  }
  if (!isUsableFileName(in.file) || m_pAccessor == nullptr) {
    return respond(area, capacity, length, Sender::DeleteRes, FT_E_FILE, in, true);
  }
  m_FileName = in.file;
  // Set while the observer and the accessor are called, so a callback that tries to start a
  // transfer gets 0x80000006.
  m_State = Deleting;
  if (m_pObserver != nullptr) m_pObserver->onStart(in.file, 3, 0);
  const HResult r = m_pAccessor->remove(0, in.file);
  // The observer hears the outcome directly below: onFinished for an error, onProgress with 0
  // bytes and the last mark for success.
  const HResult result = hlib_failed(r) ? toFileError(r) : 0;
  if (m_pObserver != nullptr) {
    if (hlib_failed(result)) {
      m_pObserver->onFinished(in.file, 3, result);
    } else {
      m_pObserver->onProgress(in.file, 3, 0, true);
    }
  }
  (void)respond(area, capacity, length, Sender::DeleteRes, result, in, true);
  // Called without notification because the outcome was already reported above. The state is
  // Deleting, so no file is touched.
  finish(Finish::Abort, Info{}, false);
  return 0;
}

HResult FileTransferer::onReceive(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                  const std::uint8_t* input, std::uint32_t inputLength, std::uint8_t* flags)
{
  if (length == nullptr || flags == nullptr) return 0x80000001u;
  *length = 0;
  std::uint32_t command = 0;
  // A frame that cannot be read, carries another command or does not parse is consumed with result
  // 0 and leaves the transfer as it is.
  if (hlib_failed(cnpGetCommand(input, inputLength, CNP_VERSION, &command, nullptr))) {
    return 0;
  }
  cnpFileMsg in;
  switch (command) {
    case CNP_SEND_FILE_REQ: case CNP_SEND_FILE_RES: case CNP_REQUEST_FILE_REQ: case CNP_REQUEST_FILE_RES:
    case CNP_FILE_DATA_REQ: case CNP_FILE_DATA_RES: case CNP_CANCEL_FILE_REQ: case CNP_CANCEL_FILE_RES:
    case CNP_DELETE_FILE_REQ: case CNP_DELETE_FILE_RES:
      break;
    default:
      return 0;
  }
  if (hlib_failed(cnpParseFileMsg(input, inputLength, command, &in))) {
    return 0;
  }
  // A request is answered only when its answer can be written now or kept:
  // without any reply area the frame is held.
  const bool request = (command & 0xFF) == 0x01;
  // Returns before anything has changed, so the same frame can be handed in again once there is an
  // area.
  if (request && area == nullptr) {
    return 0x80000003u;
  }
  m_IdleTime = 0;
  HResult r = 0;
  switch (command) {
    case CNP_SEND_FILE_REQ:
      r = onSendFileRequest(area, capacity, length, in);
      break;
    case CNP_REQUEST_FILE_REQ:
      r = onRequestFileRequest(area, capacity, length, in);
      break;
    case CNP_FILE_DATA_REQ:
      r = onFileDataRequest(area, capacity, length, in);
      break;
    case CNP_CANCEL_FILE_REQ:
      r = onCancelRequest(area, capacity, length, in);
      break;
    case CNP_DELETE_FILE_REQ:
      r = onDeleteRequest(area, capacity, length, in);
      break;
    case CNP_SEND_FILE_RES:
      if (m_State == SendRequested && nameMatches(in.name)) {
        // The peer accepted the announced file, so the first block at offset 0 is written into the
        // same reply area if it fits. Acceptance of a different file aborts with FT_E_MISMATCH.
        if (in.result == 0 && m_FileName == in.file) {
          m_State = Sending;
          m_IdleTime = 0;
          install(Sender::FileDataReq, 0, m_OriginId, nullptr, nullptr, 0);
          r = flushInto(area, capacity, length);
          if (hlib_failed(r) && (r & 0xFFFFu) == 3) {
            *flags |= ESP_FLAG_MORE;
            r = 0;
          }
        } else {
          Info info;
          info.result = in.result != 0 ? in.result : FT_E_MISMATCH;
          finish(Finish::Abort, info);
        }
      }
      break;
    case CNP_REQUEST_FILE_RES:
      if (m_State == ReceiveRequested && nameMatches(in.name) && m_FileName == in.file) {
        if (in.result == 0) {
          m_State = Receiving;
        } else {
          Info info;
          info.result = in.result;
          finish(Finish::Abort, info);
        }
      }
      break;
    case CNP_FILE_DATA_RES:
      if (m_State == Sending && nameMatches(in.name) && m_FileName == in.file) {
        // The acknowledgement must answer the block in flight.
        if (in.result == 0 && in.offset == m_BytesDone - m_SentBlock && in.written <= m_SentBlock) {
          install(Sender::FileDataReq, 0, m_OriginId, nullptr, nullptr, in.offset + in.written);
          // Set before flushInto, because buildBlock adds the next block's size to it.
          m_BytesDone = in.offset + in.written;
          r = flushInto(area, capacity, length);
          if (hlib_failed(r) && (r & 0xFFFFu) == 3) {
            *flags |= ESP_FLAG_MORE;
            r = 0;
          }
        } else {
          Info info;
          info.result = in.result != 0 ? in.result : FT_E_FILE;
          finish(Finish::Abort, info);
        }
      }
      break;
    default:
      break;  // CancelFile and DeleteFile responses: parsed and ignored
  }
  // No room is not a failure: the packet remains installed for onSendPoll, and the frame counts as
  // handled.
  if (hlib_failed(r) && (r & 0xFFFFu) == 3) {
    return 0;  // kept pending
  }
  // Reached when the next block could not be read from the file; the transfer ends with that
  // error.
  if (hlib_failed(r) && m_State == Sending) {
    Info info;
    info.result = r;
    finish(Finish::Abort, info);
  }
  return 0;
}

}  // namespace ComControl

/*
 * Keeps the memory fields at both ends of a link equal. Roots are first compared by tag id and MD5
 * digest, whole images then replace the roots that differ, and once online single changes travel
 * as they happen. m_Sender selects the packet the next send poll builds, while m_State decides how
 * a received packet is taken; both meet in setState, which tells the owner about important
 * changes. Images received during a synchronisation are staged and applied together when both
 * lists have ended. m_Roots records which roots each side has, and m_Digests keeps image bytes to
 * spare exports and hashing.
 */
#include "comctrl_MmsSynchronizer.h"

#include "comctrl_ConsoleNetworkProtocol.h"

#include "dbgc_console.h"
#include "hlib_debug.h"
#include "hlib_hex.h"
#include "hlib_md5.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ComControl {

namespace {

// Marks carried by value and image packets. The unit side sends 0xA0 when this link's writer id
// changed the element last and 0xA1 when another writer did; the other side marks its changes
// 0xA0. 0xF0 marks range images and is also the writer id for what the other side takes from the
// link.
constexpr std::uint32_t kMmsOriginSync = 0xF0;
constexpr std::uint32_t kMmsOriginOwn = 0xA0;
constexpr std::uint32_t kMmsOriginOther = 0xA1;

// Compares at most 24 characters, the longest name a root buffer of 25 bytes can hold, so a longer
// name from a packet matches on its first 24.
bool mmsSameName(const char* a, const char* b) { return std::strncmp(a, b, 24) == 0; }

// The MD5 digest of a held image.
void mmsDigestOf(const std::vector<std::uint8_t>& image, std::uint8_t digest[16])
{
  HMD5Context ctx;
  hlib_md5Init(&ctx);
  hlib_md5Update(&ctx, image.data(), image.size());
  hlib_md5Final(digest, &ctx);
}

// The 16-byte tag id an image carries as 32 hexadecimal digits at `text`; a
// character that is no digit counts as 0, so a damaged tag reads as another
// id (and the root travels whole) rather than failing the comparison.
void mmsIdFromText(const std::uint8_t* text, std::uint8_t* id)
{
  // The digits "4f" give 4 << 4 | 15 = 0x4F, and "g1" gives 0x01. The caller must provide 32
  // readable bytes; an image of at least 88 bytes does, since the text ends at 44 + 32 = 76.
  for (int i = 0; i < 16; ++i) {
    const int high = std::max(0, hlib_hexDigitValue(static_cast<char>(text[2 * i])));
    const int low = std::max(0, hlib_hexDigitValue(static_cast<char>(text[2 * i + 1])));
    id[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
}

// A root summary: the root's name (points into the packet), its tag id and
// its digest.
struct MmsSyncRootSummary {
  const char* root = nullptr;
  std::uint8_t id[16] = {};
  std::uint8_t digest[16] = {};
};

HResult mmsSyncParseRootSummary(const std::uint8_t* input, std::uint32_t inputLength, std::uint32_t command,
                                MmsSyncRootSummary* out)
{
  // Reads the parameters in the order buildSummary writes them: a zero byte, the name, 16 id bytes
  // and 16 digest bytes. Both functions have to change together.
  cnpParseState st;
  std::uint8_t zero = 0;
  HResult r;
  if (hlib_failed(r = cnpOpen(input, inputLength, command, &st))) return r;
  if (hlib_failed(r = cnpGetDataValue(input, &st, CNP_U8, &zero, 1))) return r;
  if (hlib_failed(r = cnpGetString(input, &st, &out->root))) return r;
  if (hlib_failed(r = cnpGetDataValue(input, &st, CNP_U8, out->id, 16))) return r;
  return cnpGetDataValue(input, &st, CNP_U8, out->digest, 16);
}

}  // namespace

// A parsed parameter value or range image packet; pointers into the packet.
struct MmsSynchronizer::ValuePacket {
  const char* fieldName = "";
  const char* root = "";
  std::uint16_t depth = 0;
  const char* addressText = nullptr;  // null: node handles
  std::uint32_t nodes[MMS_MAX_DEPTH] = {};
  std::uint32_t indices[MMS_MAX_DEPTH] = {};
  std::uint32_t mark = 0;
  // After parseAddressed this stands behind the mark, so the caller goes on reading the value, or
  // the image and its filter, from here.
  cnpParseState state;
  const std::uint8_t* image = nullptr;
  std::uint32_t imageSize = 0;
  // The sender's filter image, used as the mask of the import; elements marked in it keep their
  // present value.
  const std::uint8_t* filter = nullptr;
  std::uint32_t filterSize = 0;
};

void MmsSynchronizer::setOwner(bool unitSide, IUnitComponentObserver* owner)
{
  // The side decides which writer id and notification received data is written with, and how
  // outgoing changes are marked.
  m_UnitSide = unitSide;
  m_pOwner = owner;
}

HResult MmsSynchronizer::setup(const char* fieldName, IMmsFacade* facade, const std::uint8_t* filterImage,
                               std::uint32_t filterImageSize, std::uint8_t originId)
{
  raiseHeldNotices();  // to the field they were held for
  // Accepted in Idle only, since a running exchange depends on the facade and the field name. A
  // name of 25 characters or more is refused.
  if (m_State != State::Idle || fieldName == nullptr || ::strnlen(fieldName, 25) > 24) {
    return 0x80000000u;
  }
  // Room for two whole-root images (a reply and a queued image) and headers.
  std::uint32_t largest = 0;
  // Stays true only if every root gives its name and its size. One failure makes the total
  // unknown, and a size of 0 is asked for instead.
  bool sizeKnown = facade != nullptr;
  std::uint32_t count = 0;
  if (facade != nullptr && !hlib_failed(facade->getRootCount(&count))) {
    for (std::uint32_t i = 0; i < count; ++i) {
      char name[MMS_ROOT_NAME_SIZE] = {};
      std::uint32_t size = 0;
      if (hlib_failed(facade->getRootName(i, name)) || hlib_failed(facade->getExportSize(name, MmsAddress{}, &size))) {
        sizeKnown = false;
        break;
      }
      if (size > largest) largest = size;
    }
  } else {
    sizeKnown = false;
  }
  // A largest root of 1000 bytes asks for 2255. The sum is made in 64 bits so that a root of
  // 0x80000000 bytes gives 0x1000000FF and is refused, rather than wrapping round to 255.
  const std::uint64_t wanted = sizeKnown ? std::uint64_t{largest} * 2 + 255 : 0;
  if (wanted > 0xFFFFFFFFu || hlib_failed(setBufferSize(static_cast<std::uint32_t>(wanted)))) {
    return 0x80000002u;
  }
  // From here on nothing can fail, so a refused setup leaves the earlier name, facade and filter
  // in place.
  std::memset(m_FieldName, 0, sizeof m_FieldName);
  std::strncpy(m_FieldName, fieldName, 23);
  m_pFacade = facade;
  // The pointer is kept and the bytes are not copied: the filter image must stay alive and in
  // place while this object may send.
  m_pFilterImage = filterImage;
  m_FilterImageSize = filterImage != nullptr ? filterImageSize : 0;
  m_OriginId = originId;
  return 0;
}

// Every state change except the one in reset goes through here. The cursor and the list-end mark
// are cleared even if the state stays the same, while m_Sender is left to the caller. Set
// m_Identical before the call, because the owner may read it from its callback.
void MmsSynchronizer::setState(State s)
{
  const State old = m_State;
  m_State = s;
  if (s != State::Online && s != old) {
    // Going Online is left out here: endPhaseBit has applied the staged images before it asks for
    // that state.
    dropStaged();  // a synchronisation that did not complete changes nothing
    m_StageLimit = 0;
  }
  if (s == State::SyncReceiving && s != old) {
    m_SyncFailed = false;
  }
  m_Cursor = 0;
  m_ListEndSent = false;
  // The owner hears of entering or leaving Online and of reaching Compared. A step such as Idle to
  // SyncReceiving passes silently.
  if (old != s && (old == State::Online || s == State::Online || s == State::Compared) && m_pOwner != nullptr) {
    m_pOwner->onComponentFinished(this);
  }
}

int MmsSynchronizer::getState() const
{
  switch (m_State) {
    // Idle with a sender waiting counts as busy, so between startSync and the first poll the owner
    // already sees 1 and not 0.
    case State::Idle: return m_Sender == Sender::None ? 0 : 1;
    case State::Online: return 2;
    case State::Comparing: return 3;
    case State::Compared: return 4;
    default: return 1;
  }
}

bool MmsSynchronizer::isIdentical() const
{
  // m_Identical can still hold the result of an earlier run while a new one is under way, so it
  // counts in these two states only.
  return (m_State == State::Compared || m_State == State::Online) && m_Identical;
}

// Wakes the field's tasks for the roots whose imports applyStaged made without notice. The list is
// emptied afterwards, so each held notice is raised once; a failure is not repeated.
void MmsSynchronizer::raiseHeldNotices()
{
  if (m_pFacade != nullptr) {
    for (const std::string& root : m_NoticeRoots) {
      (void)m_pFacade->raiseHeldNotice(root.c_str());
    }
  }
  m_NoticeRoots.clear();
}

HResult MmsSynchronizer::reset()
{
  // The held imports are already in the field. Without this, the tasks waiting for them would not
  // be told.
  raiseHeldNotices();
  // Set directly and not through setState, so the owner gets no callback for a reset. The images
  // in m_Digests are kept, because rootInfo compares them with the field before it uses them.
  m_State = State::Idle;
  m_Sender = Sender::None;
  m_SavedSender = Sender::None;
  dropStaged();
  m_StageLimit = 0;
  m_Cursor = 0;
  m_ListEndSent = false;
  m_Identical = false;
  m_CompareRoot = 0;
  // This change was already taken out of the field, so dropping it here loses it for good.
  m_HeldChange.valid = false;
  return 0;
}

void MmsSynchronizer::rebuildRootTable()
{
  std::uint32_t count = 0;
  if (m_pFacade == nullptr || hlib_failed(m_pFacade->getRootCount(&count))) count = 0;
  // Three local roots give five entries: the two free ones, with flags 0, are for roots that only
  // the peer has. The assignment also forgets which roots were announced and what was known of the
  // peer's ids.
  m_Roots.assign(count + 2, RootEntry{});
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!hlib_failed(m_pFacade->getRootName(i, m_Roots[i].name))) {
      m_Roots[i].flags = kLocal;
    }
  }
}

MmsSynchronizer::RootEntry* MmsSynchronizer::findEntry(const char* name)
{
  // The pointer returned goes into m_Roots and is no longer valid once the table grows, so look
  // the entry up again after recordSummary.
  for (RootEntry& e : m_Roots) {
    if (e.flags != 0 && mmsSameName(e.name, name)) return &e;
  }
  return nullptr;
}

HResult MmsSynchronizer::rootInfo(const char* root, std::uint8_t id[16], std::uint8_t digest[16],
                                  const std::vector<std::uint8_t>** image)
{
  // Finds the id and digest of a local root by the cheapest way that works: held bytes that still
  // equal the root, or else a fresh export. The pointer given out through image belongs to
  // m_Digests; use it before another call that may change the held images.
  RootDigest* held = nullptr;
  for (RootDigest& d : m_Digests) {
    if (mmsSameName(d.root, root)) {
      held = &d;
      break;
    }
  }
  // The bytes held of the root are compared with the root where it lies:
  // while they are byte for byte its export, their identity and digest are
  // the root's (comparing costs a fraction of exporting and hashing again).
  if (held != nullptr && held->image.size() >= MMS_IMAGE_HEADER_SIZE) {
    bool same = false;
    if (!hlib_failed(m_pFacade->compareWholeImage(root, held->image.data(),
                                                  static_cast<std::uint32_t>(held->image.size()), &same)) &&
        same) {
      if (!held->digestKnown) {
        // The held bytes came from the peer: their digest is computed once,
        // here, from the bytes themselves.
        mmsDigestOf(held->image, held->digest);
        held->digestKnown = true;
      }
      std::memcpy(id, held->id, 16);
      std::memcpy(digest, held->digest, 16);
      if (image != nullptr) *image = &held->image;
      return 0;
    }
  }
  // Otherwise the root is exported into the held copy itself (its buffer
  // kept from one export to the next) and hashed.
  std::uint32_t size = 0;
  HResult r = m_pFacade->getExportSize(root, MmsAddress{}, &size);
  if (hlib_failed(r) || size < MMS_IMAGE_HEADER_SIZE) return 0x80000000u;
  if (held == nullptr) {
    m_Digests.emplace_back();
    held = &m_Digests.back();
    std::strncpy(held->root, root, sizeof held->root - 1);
  }
  held->image.resize(size);
  std::uint32_t written = 0;
  r = m_pFacade->exportImage(root, MmsAddress{}, held->image.data(), size, &written);
  if (hlib_failed(r) || written < MMS_IMAGE_HEADER_SIZE || written > size) {
    // The emptied image fails the size test at the next call, which exports the root again.
    // Setting digestKnown keeps computeUnknownDigests from hashing the empty buffer.
    held->image.clear();  // nothing is known of the root
    held->digestKnown = true;
    return 0x80000000u;
  }
  // The export may write less than the size announced. The digest must cover exactly the bytes
  // written, or the two ends would disagree about equal roots.
  held->image.resize(written);
  const std::uint8_t* bytes = held->image.data();
  mmsIdFromText(bytes + MMS_IMAGE_ID_OFFSET, held->id);
  mmsDigestOf(held->image, held->digest);
  held->digestKnown = true;
  std::memcpy(id, held->id, 16);
  std::memcpy(digest, held->digest, 16);
  if (image != nullptr) *image = &held->image;
  return 0;
}

void MmsSynchronizer::holdReceivedImage(const char* root, std::vector<std::uint8_t>& received)
{
  const std::uint8_t* image = received.data();
  const auto size = static_cast<std::uint32_t>(received.size());
  const RootEntry* e = findEntry(root);
  // An image is kept only for a root this side has, and only if it is long enough to hold the id
  // text.
  if (e == nullptr || (e->flags & kLocal) == 0 || size < MMS_IMAGE_HEADER_SIZE) return;
  // Nothing is exported to check the import here: the held image serves only
  // an export that is byte for byte the same (rootInfo compares every time),
  // so a root that took the image otherwise (another layout or version, a
  // value refused) is exported and hashed when next needed. The digest the
  // peer announced is not taken: the peer exports the image after its
  // summary, and a root changed in between would leave these bytes held
  // under the digest of others. Their own digest is computed when first
  // asked for.
  RootDigest* held = nullptr;
  for (RootDigest& d : m_Digests) {
    if (mmsSameName(d.root, root)) {
      held = &d;
      break;
    }
  }
  if (held == nullptr) {
    m_Digests.emplace_back();
    held = &m_Digests.back();
    std::strncpy(held->root, root, sizeof held->root - 1);
  }
  mmsIdFromText(image + MMS_IMAGE_ID_OFFSET, held->id);
  held->digestKnown = false;
  // Records that at least one held image still lacks its digest; computeUnknownDigests clears it.
  m_UnknownDigests = true;
  // The caller's vector gets the bytes held before in exchange, so it must not read its image from
  // there afterwards.
  held->image.swap(received);  // the received bytes are held as they are: no copy
}

void MmsSynchronizer::computeUnknownDigests()
{
  // Hashes the received images ahead of need, so that the next rootInfo finds the digest ready.
  // Whether an image still matches the field is left to rootInfo.
  for (RootDigest& d : m_Digests) {
    if (d.digestKnown) continue;
    mmsDigestOf(d.image, d.digest);
    d.digestKnown = true;
  }
  m_UnknownDigests = false;
}

bool MmsSynchronizer::growWork(std::uint32_t size)
{
  // Grows without clearing: every use writes what it reads.
  if (size <= m_WorkCapacity) return true;
  // If the memory cannot be had, the old buffer stays as it was. If it can, the old contents are
  // gone, so pointers into m_Work must not be kept across this call.
  std::unique_ptr<std::uint8_t[]> fresh(new (std::nothrow) std::uint8_t[size]);
  if (!fresh) return false;
  m_Work = std::move(fresh);
  m_WorkCapacity = size;
  return true;
}

void MmsSynchronizer::recordSummary(const char* root, const std::uint8_t* id, const std::uint8_t* localId,
                                    bool deferLocalId)
{
  // Notes that the peer has this root, which opens a local root for sendChange, and whether its
  // tag id differs from ours. A root unknown here gets an entry without kLocal, so nothing is ever
  // sent for it.
  RootEntry* e = findEntry(root);
  if (e != nullptr && (e->flags & kLocal) != 0) {
    e->flags |= kAnnounced;
    e->flags &= static_cast<std::uint8_t>(~kIdPending);
    // In the deferred case the peer's id is just stored. idDiffers makes the comparison when a
    // packet first needs it, which spares an export for each summary.
    if (deferLocalId && localId == nullptr && id != nullptr) {
      std::memcpy(e->peerId, id, 16);
      e->flags = static_cast<std::uint8_t>((e->flags & ~kIdDiffers) | kIdPending);
      return;
    }
    std::uint8_t ownId[16];
    std::uint8_t ownDigest[16];
    if (localId == nullptr && !hlib_failed(rootInfo(root, ownId, ownDigest))) localId = ownId;
    // If either id is missing, the ids count as equal and packets go on using node handles.
    if (id != nullptr && localId != nullptr && std::memcmp(localId, id, 16) != 0) {
      e->flags |= kIdDiffers;
    } else {
      e->flags &= static_cast<std::uint8_t>(~kIdDiffers);
    }
    return;
  }
  if (e != nullptr) return;
  for (RootEntry& free : m_Roots) {
    if (free.flags == 0) {
      free.flags = kAnnounced;
      std::strncpy(free.name, root, 24);
      return;
    }
  }
  RootEntry added;
  added.flags = kAnnounced;
  std::strncpy(added.name, root, 24);
  // With the table full, the new root is appended together with two more free entries: four
  // entries become seven.
  m_Roots.push_back(added);
  m_Roots.resize(m_Roots.size() + 2);
}

// Exports the whole root into m_Work merely to read its id, without hashing. It overwrites m_Work,
// so it has to run before an image is placed there.
bool MmsSynchronizer::localRootId(const char* root, std::uint8_t id[16])
{
  std::uint32_t size = 0;
  if (hlib_failed(m_pFacade->getExportSize(root, MmsAddress{}, &size)) || size < MMS_IMAGE_HEADER_SIZE ||
      !growWork(size)) {
    return false;
  }
  std::uint32_t written = 0;
  if (hlib_failed(m_pFacade->exportImage(root, MmsAddress{}, m_Work.get(), size, &written)) ||
      written < MMS_IMAGE_HEADER_SIZE || written > size) {
    return false;
  }
  mmsIdFromText(m_Work.get() + MMS_IMAGE_ID_OFFSET, id);
  return true;
}

bool MmsSynchronizer::idDiffers(RootEntry& e)
{
  if ((e.flags & kIdPending) != 0) {
    // Both bits go before the export is tried. A root that cannot be exported therefore counts as
    // having the same id, and is not exported again for the next change.
    e.flags &= static_cast<std::uint8_t>(~(kIdPending | kIdDiffers));
    std::uint8_t own[16];
    if (localRootId(e.name, own) && std::memcmp(own, e.peerId, 16) != 0) {
      e.flags |= kIdDiffers;
    }
  }
  return (e.flags & kIdDiffers) != 0;
}

HResult MmsSynchronizer::buildSummary(std::uint32_t index, std::uint8_t* area, std::uint32_t capacity,
                                      std::uint32_t* length)
{
  char name[MMS_ROOT_NAME_SIZE] = {};
  if (hlib_failed(m_pFacade->getRootName(index, name))) return 0x80000000u;
  std::uint8_t id[16];
  std::uint8_t digest[16];
  // A root that cannot be read gives 0x80000000, while a packet that does not fit gives
  // 0x80000003. sendListEntry skips the first and tries the second again.
  if (hlib_failed(rootInfo(name, id, digest))) return 0x80000000u;
  const std::uint8_t zero = 0;
  HResult r = cnpMakeHeader(area, capacity, length, CNP_MMS_ROOT_SUMMARY, 4);
  if (!hlib_failed(r)) r = cnpAddData(area, capacity, length, CNP_U8, &zero, 1);
  if (!hlib_failed(r)) r = cnpAddString(area, capacity, length, name);
  if (!hlib_failed(r)) r = cnpAddData(area, capacity, length, CNP_U8, id, 16);
  if (!hlib_failed(r)) r = cnpAddData(area, capacity, length, CNP_U8, digest, 16);
  if (!hlib_failed(r)) r = cnpSetSize(area, length);
  return hlib_failed(r) ? 0x80000003u : 0;
}

// Writes the seven address parameters shared by value and image packets.
static HResult mmsAddAddress(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, const char* fieldName,
                             const char* root, const MmsAddress& address, const std::string* text,
                             std::uint32_t mark)
{
  const std::uint8_t zero = 0;
  const std::uint16_t depth = static_cast<std::uint16_t>(address.depth);
  HResult r = cnpAddData(area, capacity, length, CNP_U8, &zero, 1);
  if (!hlib_failed(r)) r = cnpAddString(area, capacity, length, fieldName);
  if (!hlib_failed(r)) {
    // An empty root name is sent as an empty string, which the receiver replaces by its default
    // root.
    r = (root == nullptr || root[0] == '\0')
            ? cnpAddData(area, capacity, length, CNP_STRING, nullptr, 0)
            : cnpAddString(area, capacity, length, root);
  }
  if (!hlib_failed(r)) r = cnpAddData(area, capacity, length, CNP_U16, &depth, 1);
  if (!hlib_failed(r)) {
    // This place holds either the address text or one handle per level. The receiver tells them
    // apart by the type byte of the parameter, and at depth 0 the list of handles is empty.
    r = text != nullptr ? cnpAddString(area, capacity, length, text->c_str())
                        : cnpAddData(area, capacity, length, CNP_U32, address.nodes, address.depth);
  }
  if (!hlib_failed(r)) r = cnpAddData(area, capacity, length, CNP_U32, address.indices, address.depth);
  if (!hlib_failed(r)) r = cnpAddU32(area, capacity, length, mark);
  return r;
}

HResult MmsSynchronizer::buildImage(const char* root, const MmsAddress& address, bool useText, std::uint32_t mark,
                                    std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length)
{
  std::uint32_t size = 0;
  if (hlib_failed(m_pFacade->getExportSize(root, address, &size))) return 0x80000000u;
  // The exported bytes pass through m_Work, so whatever was there before is lost with this call.
  if (!growWork(size)) return 0x80000000u;
  std::uint32_t written = 0;
  if (hlib_failed(m_pFacade->exportImage(root, address, m_Work.get(), size, &written)) || written > size) {
    return 0x80000000u;
  }
  return buildImagePacket(root, address, useText, mark, m_Work.get(), written, area, capacity, length);
}

HResult MmsSynchronizer::buildImagePacket(const char* root, const MmsAddress& address, bool useText,
                                          std::uint32_t mark, const std::uint8_t* bytes, std::uint32_t written,
                                          std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length)
{
  std::string text;
  // Depth 0 has no nodes to translate, so a whole root goes out without address text even if the
  // ids differ.
  if (useText && address.depth > 0 && hlib_failed(m_pFacade->getAddressText(root, address, &text))) {
    return 0x80000000u;
  }
  // Nine parameters: the seven of the address, the image and the filter image. The filter is added
  // even when empty, because receiveImage expects it.
  HResult r = cnpMakeHeader(area, capacity, length, CNP_MMS_RANGE_IMAGE, 9);
  if (!hlib_failed(r)) {
    r = mmsAddAddress(area, capacity, length, m_FieldName, root, address,
                      useText && address.depth > 0 ? &text : nullptr, mark);
  }
  if (!hlib_failed(r)) r = cnpAddData(area, capacity, length, CNP_U8, bytes, written);
  if (!hlib_failed(r)) r = cnpAddData(area, capacity, length, CNP_U8, m_pFilterImage, m_FilterImageSize);
  if (!hlib_failed(r)) r = cnpSetSize(area, length);
  // Whatever goes wrong in building the packet is reported as lack of room; callers test the low
  // 16 bits for 3.
  return hlib_failed(r) ? 0x80000003u : 0;
}

// ---- owner operations ------------------------------------------------------------

HResult MmsSynchronizer::startCompare()
{
  // Asks for a comparison and leaves the state alone until the first summary has been built. A
  // result of 0 also covers the case that something else is running and nothing was started.
  if (!isAttached()) return 0x80000003u;
  if (m_Sender != Sender::None || m_State != State::Idle) return 0;
  m_Sender = Sender::Compare;
  (void)requestSend();
  return 0;
}

HResult MmsSynchronizer::startSync(bool receive)
{
  if (!isAttached()) return 0x80000003u;
  if (m_pFacade == nullptr) return 0x80000000u;
  if (m_Sender != Sender::None) return 0;
  if (m_State != State::Idle && m_State != State::Compared) return 0x80000000u;
  // The synchronisation settles the whole field: changes pending from
  // before it (made while no link was up, or between links) are in what it
  // carries or are replaced by what it brings. Left pending, they would go
  // out once the field is online, as the values the synchronisation had just
  // made equal.
  (void)m_pFacade->clearChanges();
  // Leaves Compared and resets the cursor. The sender is set afterwards, and runSender picks the
  // direction from m_StartReceive.
  setState(State::Idle);
  m_StartReceive = receive;
  m_SyncFailed = false;
  m_Sender = Sender::Start;
  (void)requestSend();
  return 0;
}

HResult MmsSynchronizer::goOnline()
{
  if (!isAttached()) return 0x80000003u;
  if (m_Sender != Sender::None) return 0;
  if (m_State != State::Compared) return 0x80000000u;
  // Goes online straight from a finished comparison, without exchanging images: a lone list end is
  // sent, the idle peer acknowledges it and goes online, and this side follows when the
  // acknowledgement arrives.
  setState(State::Idle);
  m_Sender = Sender::ListEnd;
  (void)requestSend();
  return 0;
}

HResult MmsSynchronizer::stopSync()
{
  if (m_State == State::Idle && m_Sender == Sender::None) return 0;
  if (!isAttached()) return 0x80000003u;
  // Takes the place of whatever was being sent. The state becomes Stopping once the packet is
  // built, and Idle when the peer has acknowledged it.
  m_Sender = Sender::Stop;
  (void)requestSend();
  return 0;
}

HResult MmsSynchronizer::sendChanges()
{
  if (m_pFacade == nullptr || m_State != State::Online) return 0x80000000u;
  // Another sender keeps its turn and 0 is returned; the changes stay pending in the field until a
  // later call.
  if (m_Sender != Sender::None && m_Sender != Sender::Change) return 0;
  m_Sender = Sender::Change;
  if (isAttached()) (void)requestSend();
  return 0;
}

HResult MmsSynchronizer::pushAll()
{
  if (m_pFacade == nullptr || m_State != State::Online) return 0x80000000u;
  if (!isAttached()) return 0x80000003u;
  if (m_Sender != Sender::None && m_Sender != Sender::Change) return 0;
  // A run of changes that is interrupted here is remembered, and sendFull takes it up again after
  // the last root.
  m_SavedSender = m_Sender;
  m_Sender = Sender::Full;
  m_FullRoot = 0;
  (void)requestSend();
  return 0;
}

// ---- senders ---------------------------------------------------------------------

HResult MmsSynchronizer::onSendPoll(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, bool* more)
{
  // Having nothing to send is reported as a failure, not as an empty packet. An empty result with
  // *more set means that a step was used up and the next poll should follow.
  if (m_Sender == Sender::None) return 0x80000000u;
  if (area == nullptr) return 0x80000003u;
  if (length == nullptr || more == nullptr) return 0x80000001u;
  *length = 0;
  *more = false;
  return runSender(area, capacity, length, more);
}

HResult MmsSynchronizer::runSender(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, bool* more)
{
  // In these cases the sender and the state move on after the packet has been built. A poll that
  // fails for lack of room therefore leaves the step in place for the next one.
  switch (m_Sender) {
    case Sender::None:
      return 0;
    // Sends the first summary; the later ones follow from the peer's answers in onReceive. Without
    // a facade the comparison ends in Idle, and with no roots at all it ends as identical.
    case Sender::Compare: {
      m_CompareRoot = 0;
      if (m_pFacade == nullptr) {
        m_Sender = Sender::None;
        m_Identical = false;
        setState(State::Idle);
        return 0;
      }
      std::uint32_t count = 0;
      if (hlib_failed(m_pFacade->getRootCount(&count)) || count == 0) {
        m_Sender = Sender::None;
        m_Identical = true;
        setState(State::Compared);
        return 0;
      }
      const HResult r = buildSummary(0, area, capacity, length);
      if (hlib_failed(r)) return r;
      // Starts with no root announced; each root the peer confirms as equal is marked in
      // onReceive.
      rebuildRootTable();
      m_Sender = Sender::None;
      setState(State::Comparing);
      return 0;
    }
    // Used when onReceive had no room to put the next summary straight into its answer.
    case Sender::CompareNext: {
      const HResult r = buildSummary(m_CompareRoot, area, capacity, length);
      if (!hlib_failed(r)) m_Sender = Sender::None;
      return r;
    }
    case Sender::Start: {
      // The mode is written from the starter's view: 0x80 means that the starter receives and the
      // peer has to send, 0 the reverse.
      const std::uint8_t mode = m_StartReceive ? 0x80 : 0;
      HResult r = cnpMakeHeader(area, capacity, length, CNP_MMS_SYNC_START, 2);
      if (!hlib_failed(r)) r = cnpAddString(area, capacity, length, m_FieldName);
      if (!hlib_failed(r)) r = cnpAddData(area, capacity, length, CNP_U8, &mode, 1);
      if (!hlib_failed(r)) r = cnpSetSize(area, length);
      if (hlib_failed(r)) return 0x80000003u;
      rebuildRootTable();
      // setState clears the cursor, so the list that follows starts at root 0.
      setState(m_StartReceive ? State::SyncReceiving : State::SyncSending);
      m_Sender = Sender::List;
      *more = true;
      return 0;
    }
    case Sender::List:
      return sendListEntry(area, capacity, length, more);
    case Sender::ListEnd:
      if (hlib_failed(cnpMakeCommand(area, capacity, length, CNP_MMS_LIST_END))) return 0x80000003u;
      m_Sender = Sender::None;
      setState(State::WaitingForListAck);
      return 0;
    case Sender::Stop:
      if (hlib_failed(cnpMakeCommand(area, capacity, length, CNP_MMS_SYNC_STOP))) return 0x80000003u;
      m_Sender = Sender::None;
      setState(State::Stopping);
      return 0;
    case Sender::Change:
      return sendChange(area, capacity, length, more);
    case Sender::Full:
      return sendFull(area, capacity, length, more);
  }
  return 0;
}

HResult MmsSynchronizer::sendListEntry(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, bool* more)
{
  // Nothing is left to list once our list end has gone out or has been acknowledged.
  if ((m_Cursor & kOurListEndAcked) != 0 || m_ListEndSent) {
    m_Sender = Sender::None;
    return 0;
  }
  std::uint32_t count = 0;
  if (m_pFacade == nullptr || hlib_failed(m_pFacade->getRootCount(&count))) count = 0;
  // The low 24 bits of the cursor count the roots listed so far, and the bits above them hold the
  // list-end marks. Both updates below therefore keep the upper part.
  const std::uint32_t index = m_Cursor & 0xFFFFFF;
  if (index < count) {
    const HResult r = buildSummary(index, area, capacity, length);
    // Lack of room keeps the index, so this root is tried again; other failures fall through and
    // skip it.
    if ((r & 0xFFFFu) == 3 && hlib_failed(r)) return r;
    m_Cursor = (m_Cursor & ~0xFFFFFFu) | (index + 1);
    *more = true;
    return 0;  // a root that cannot be summarised is skipped
  }
  if (hlib_failed(cnpMakeCommand(area, capacity, length, CNP_MMS_LIST_END))) return 0x80000003u;
  // Set so that a further poll of this phase sends no second list end; setState clears it for the
  // next phase.
  m_ListEndSent = true;
  m_Sender = Sender::None;
  return 0;
}

HResult MmsSynchronizer::sendChange(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, bool* more)
{
  // Reading a change from the field spends it: one that found no room in the
  // area goes first on the next poll, when the queue has drained. One that
  // does not fit even then can never go out and is spent.
  if (m_HeldChange.valid) {
    // The entry is looked up by name, because the table may have been rebuilt since the change was
    // held.
    RootEntry* e = findEntry(m_HeldChange.root);
    if (e != nullptr && (e->flags & kLocal) != 0 && (e->flags & kAnnounced) != 0) {
      const ChangeOutcome outcome = emitChange(*e, m_HeldChange.range, m_HeldChange.address, area, capacity, length);
      // Another try is granted only when this area was larger than the last. A change that failed
      // at 300 bytes and again at 1000 is kept once more; when it fails at 1000 a second time, it
      // is dropped.
      if (outcome == ChangeOutcome::NoRoom && capacity > m_HeldChange.capacity) {
        m_HeldChange.capacity = capacity;
        return 0x80000003u;
      }
      if (outcome == ChangeOutcome::NoRoom) {
        (void)dbgc_printf("MmsSynchronizer: a change of %s does not fit a packet; not sent\n", e->name);
      }
      m_HeldChange.valid = false;
      if (outcome == ChangeOutcome::Sent) {
        *more = true;
        return 0;
      }
      *length = 0;
    } else {
      m_HeldChange.valid = false;
    }
  }
  // One packet leaves per poll, from the first root in table order that has something to send.
  // Roots the peer has not announced are passed over and their changes stay in the field.
  for (RootEntry& e : m_Roots) {
    if ((e.flags & kLocal) == 0 || (e.flags & kAnnounced) == 0) continue;
    bool range = false;
    // Ranges go before single changes, since the image of a range carries the single changes
    // inside it as well.
    if (hlib_failed(m_pFacade->isRangeChange(e.name, &range))) continue;
    MmsAddress address;
    const HResult next = range ? m_pFacade->getNextChangedRange(e.name, &address)
                               : m_pFacade->getNextChange(e.name, &address);
    if (hlib_failed(next)) continue;
    const ChangeOutcome outcome = emitChange(e, range, address, area, capacity, length);
    // The change has been read and cannot be sent, so the search moves on to the next root; this
    // root's other changes wait for a later poll.
    if (outcome == ChangeOutcome::Skipped) {
      *length = 0;
      continue;
    }
    if (outcome == ChangeOutcome::NoRoom) {
      m_HeldChange.valid = true;
      // Keeps the root by name along with the address, so the change can be rebuilt later with the
      // value the element has by then.
      std::memcpy(m_HeldChange.root, e.name, sizeof m_HeldChange.root);
      m_HeldChange.range = range;
      m_HeldChange.address = address;
      m_HeldChange.capacity = capacity;
      *length = 0;
      return 0x80000003u;
    }
    *more = true;
    return 0;
  }
  // No root has a change left, so sending stops here until sendChanges is called again.
  m_Sender = Sender::None;
  return 0;
}

MmsSynchronizer::ChangeOutcome MmsSynchronizer::emitChange(RootEntry& e, bool range, const MmsAddress& address,
                                                           std::uint8_t* area, std::uint32_t capacity,
                                                           std::uint32_t* length)
{
  // Node handles belong to one definition tree. When the tag ids differ, the peer could read them
  // as other nodes, so the address goes as text instead. This must come first, because it may
  // overwrite m_Work.
  const bool useText = idDiffers(e);
  if (range) {
    const HResult r = buildImage(e.name, address, useText, kMmsOriginSync, area, capacity, length);
    if (!hlib_failed(r)) return ChangeOutcome::Sent;
    return (r & 0xFFFFu) == 3 ? ChangeOutcome::NoRoom : ChangeOutcome::Skipped;
  }
  // Parameters marked in the communication filter are not sent.
  if (m_pFilterImage != nullptr) {
    HVariant mark;
    // If the filter cannot be read at this address, the change is held back as though it were
    // filtered.
    if (hlib_failed(m_pFacade->getImageValue(m_pFilterImage, m_FilterImageSize, e.name, address, &mark))) {
      *length = 0;
      return ChangeOutcome::Spent;
    }
    bool filtered = false;
    // An element is filtered when its mark is not empty: a number other than 0, a text with at
    // least one character, or binary data whose first byte is not 0. Marks of other types let the
    // change through.
    switch (mark.getType()) {
      case HVariant::Int32: case HVariant::UInt32: filtered = mark.toInt() != 0; break;
      case HVariant::Float: filtered = mark.toFloat() != 0.0f; break;
      case HVariant::String: filtered = mark.toString() != nullptr && mark.toString()[0] != '\0'; break;
      case HVariant::Binary: filtered = mark.getBinarySize() > 0 && mark.toBinary()[0] != 0; break;
      default: break;
    }
    if (filtered) {
      *length = 0;
      return ChangeOutcome::Spent;
    }
  }
  HVariant value;
  std::uint8_t origin = 0;
  if (hlib_failed(m_pFacade->getValue(e.name, address, &value, &origin))) return ChangeOutcome::Skipped;
  // On the unit side, a value last written by this link's own id is marked 0xA0 and reads at the
  // other end as an acknowledgement; a value from any other writer is marked 0xA1.
  const std::uint32_t mark = !m_UnitSide ? kMmsOriginOwn : (origin == m_OriginId ? kMmsOriginOwn : kMmsOriginOther);
  if (value.getType() == HVariant::Float || value.getType() == HVariant::Binary) {
    // A value packet carries integers and texts only: the element goes out
    // as a range image of itself, or, where the field exports collections
    // only, of the nearest enclosing collection element (the whole root at
    // the top).
    MmsAddress carrier = address;
    for (;;) {
      const HResult r = buildImage(e.name, carrier, useText, mark, area, capacity, length);
      if (!hlib_failed(r)) return ChangeOutcome::Sent;
      // Ends the climb at once. sendChange then holds the original address, not the carrier, and
      // starts again from there.
      if ((r & 0xFFFFu) == 3) return ChangeOutcome::NoRoom;
      if (carrier.depth == 0) {
        *length = 0;
        return ChangeOutcome::Spent;  // nothing can carry it
      }
      // One level up, with the level left behind set to zero. An address of depth 3 is tried as 3,
      // 2, 1 and then 0, so the loop ends at the whole root at the latest.
      --carrier.depth;
      carrier.nodes[carrier.depth] = 0;
      carrier.indices[carrier.depth] = 0;
    }
  }
  if (value.getType() != HVariant::Int32 && value.getType() != HVariant::UInt32 &&
      value.getType() != HVariant::String) {
    return ChangeOutcome::Skipped;  // nothing to send for this root
  }
  std::string text;
  if (useText && hlib_failed(m_pFacade->getAddressText(e.name, address, &text))) return ChangeOutcome::Skipped;
  HResult r = cnpMakeHeader(area, capacity, length, CNP_MMS_PARAMETER_VALUE, 8);
  if (!hlib_failed(r)) r = mmsAddAddress(area, capacity, length, m_FieldName, e.name, address,
                                         useText ? &text : nullptr, mark);
  if (!hlib_failed(r)) {
    if (value.getType() == HVariant::Int32) {
      // The bits are sent unchanged under the signed type: -1 travels as 0xFFFFFFFF.
      const std::uint32_t v = static_cast<std::uint32_t>(value.toInt());
      r = cnpAddData(area, capacity, length, CNP_S32, &v, 1);
    } else if (value.getType() == HVariant::UInt32) {
      const std::uint32_t v = static_cast<std::uint32_t>(value.toInt());
      r = cnpAddData(area, capacity, length, CNP_U32, &v, 1);
    } else {
      r = cnpAddString(area, capacity, length, value.toString());
    }
  }
  if (!hlib_failed(r)) r = cnpSetSize(area, length);
  // A packet that could not be completed counts as lack of room, which makes sendChange hold the
  // change rather than lose it.
  return hlib_failed(r) ? ChangeOutcome::NoRoom : ChangeOutcome::Sent;
}

HResult MmsSynchronizer::sendFull(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, bool* more)
{
  std::uint32_t count = 0;
  if (hlib_failed(m_pFacade->getRootCount(&count))) count = 0;
  // After the last root the sender interrupted by pushAll returns, and *more asks for another poll
  // if there was one.
  if (m_FullRoot >= count) {
    m_Sender = m_SavedSender;
    m_SavedSender = Sender::None;
    *more = m_Sender != Sender::None;
    return 0;
  }
  char name[MMS_ROOT_NAME_SIZE] = {};
  if (hlib_failed(m_pFacade->getRootName(m_FullRoot, name))) return 0x80000000u;
  RootEntry* e = findEntry(name);
  const bool useText = e != nullptr && idDiffers(*e);
  const HResult r = buildImage(name, MmsAddress{}, useText, kMmsOriginSync, area, capacity, length);
  if (hlib_failed(r)) return r;
  // Counted after the image is in the area, so a root that found no room is the next one tried.
  ++m_FullRoot;
  *more = true;
  return 0;
}

// ---- receiving -------------------------------------------------------------------

HResult MmsSynchronizer::importReceived(const char* root, const MmsAddress& address, const std::uint8_t* image,
                                       std::uint32_t imageSize, const std::uint8_t* filter, std::uint32_t filterSize,
                                       const MmsWriteOrigin& origin)
{
  // Tries the import with the filter as it came. A failure is looked into further only when there
  // is a filter, since its layout may be the cause.
  HResult r = m_pFacade->importImage(root, address, image, imageSize, filter, filterSize, origin);
  if (!hlib_failed(r) || filter == nullptr || filterSize == 0) return r;
  // The sender's filter image does not fit this side's field (its roots are
  // defined differently): it is brought into this side's layout by importing
  // it into a scratch copy of the field and exporting the root again.
  IMmsFacade* scratch = nullptr;
  if (hlib_failed(m_pFacade->createScratchField(&scratch)) || scratch == nullptr) return r;
  const MmsAddress wholeRoot;
  const MmsWriteOrigin quiet{1, static_cast<std::uint8_t>(kMmsOriginSync), 0, 0};
  std::uint32_t size = 0;
  std::uint32_t written = 0;
  std::vector<std::uint8_t> converted;
  // The filter is imported into the scratch copy as if it were ordinary data and exported again,
  // which gives the same marks in this field's layout. The field itself is not touched by this.
  if (!hlib_failed(scratch->importImage(root, wholeRoot, filter, filterSize, nullptr, 0, quiet)) &&
      !hlib_failed(scratch->getExportSize(root, wholeRoot, &size)) && size > 0) {
    converted.resize(size);
    if (hlib_failed(scratch->exportImage(root, wholeRoot, converted.data(), size, &written)) || written > size) {
      written = 0;
    }
  }
  m_pFacade->releaseScratchField(scratch);
  // If the conversion did not work, the error of the first import stands.
  if (written == 0) return r;
  // The second attempt sends the whole image again, so elements the first one may have written
  // simply get the same values.
  return m_pFacade->importImage(root, address, image, imageSize, converted.data(), written, origin);
}

std::uint64_t MmsSynchronizer::fieldImageSize()
{
  std::uint64_t total = 0;
  std::uint32_t count = 0;
  if (m_pFacade == nullptr || hlib_failed(m_pFacade->getRootCount(&count))) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    char name[MMS_ROOT_NAME_SIZE] = {};
    std::uint32_t size = 0;
    // A root that gives no name or no size adds nothing to the total.
    if (!hlib_failed(m_pFacade->getRootName(i, name)) &&
        !hlib_failed(m_pFacade->getExportSize(name, MmsAddress{}, &size))) {
      total += size;
    }
  }
  return total;
}

std::uint64_t MmsSynchronizer::stageLimit()
{
  // The image and the filter image of every root from a peer whose field is
  // up to twice as wide as this one (another version of the definitions),
  // and never less than kStageFloor.
  const std::uint64_t limit = 4 * fieldImageSize();
  // The factor 4 is 2 for image plus filter times 2 for the wider field: roots of 1000000 bytes
  // together allow 4000000, unless the floor is higher.
  return limit < kStageFloor ? kStageFloor : limit;
}

bool MmsSynchronizer::withinStageLimit(std::uint64_t bytes)
{
  // No limit is below kStageFloor: up to there the field's size (a walk of
  // its roots) need not be known.
  if (bytes <= kStageFloor) return true;
  // Worked out once per phase, with 0 standing for not yet known. setState and reset put it back
  // to 0, so a field that has changed its roots is measured again.
  if (m_StageLimit == 0) m_StageLimit = stageLimit();
  return bytes <= m_StageLimit;
}

void MmsSynchronizer::failSyncPhase()
{
  H_LOG("[E] MmsSynchronizer - %s: received images exceed the field's own size; synchronisation stopped.\n",
        m_FieldName);
  // While the stop is on its way the state is still SyncReceiving, and this flag makes
  // receiveImage discard the images that keep coming.
  m_SyncFailed = true;
  // clear deletes the slots with their buffers, whereas dropStaged on its own keeps them for the
  // next phase.
  m_Staged.clear();  // what such a peer made us hold is given back
  dropStaged();
  m_Identical = false;
  if (isAttached()) {
    m_Sender = Sender::Stop;
    (void)requestSend();
  } else {
    setState(State::Idle);
  }
}

void MmsSynchronizer::dropStaged()
{
  // Only the counters go back to 0. Slots from m_StagedCount on hold old data and must not be
  // read, but their buffers are used again.
  m_StagedCount = 0;
  m_StagedBytes = 0;
}

bool MmsSynchronizer::stageImage(const char* root, const MmsAddress& address, const std::uint8_t* image,
                                 std::uint32_t imageSize, const std::uint8_t* filter, std::uint32_t filterSize,
                                 const MmsWriteOrigin& origin)
{
  // Without this, a size given with a null filter would count towards the limit and be read from a
  // null pointer.
  if (filter == nullptr) filterSize = 0;
  std::uint64_t replaced = 0;
  // Stands for a new slot behind the last one in use unless the search finds the same range.
  std::size_t at = m_StagedCount;
  for (std::size_t i = 0; i < m_StagedCount; ++i) {
    const StagedImage& held = m_Staged[i];
    // The address is compared as raw bytes, which works because it consists of 32-bit numbers
    // without padding. Levels beyond the depth must match too, and receiveImage starts from zeroed
    // addresses.
    if (held.root == root && std::memcmp(&held.address, &address, sizeof address) == 0) {
      at = i;  // a later image of the same range replaces the earlier one
      replaced = held.image.size() + held.filter.size();
      break;
    }
  }
  const std::uint64_t added = std::uint64_t{imageSize} + filterSize;
  // With 500 bytes staged, replacing a slot of 200 by an image of 300 tests 600. The check comes
  // before any change, so a refused image leaves the staged ones as they were.
  if (!withinStageLimit(m_StagedBytes - replaced + added)) {
    return false;
  }
  if (at == m_Staged.size()) m_Staged.emplace_back();
  StagedImage& slot = m_Staged[at];
  // assign keeps the capacity a buffer had from an earlier phase.
  slot.root.assign(root);
  slot.address = address;
  // The image and filter point into the received packet, so their bytes are copied to last until
  // the end of the phase.
  slot.image.assign(image, image + imageSize);
  slot.filter.assign(filter, filter + filterSize);
  slot.origin = origin;
  if (at == m_StagedCount) ++m_StagedCount;
  m_StagedBytes = m_StagedBytes - replaced + added;
  return true;
}

void MmsSynchronizer::applyStaged()
{
  // Applied in slot order; an image that replaced an earlier one takes the earlier one's turn.
  for (std::size_t i = 0; i < m_StagedCount; ++i) {
    StagedImage& s = m_Staged[i];
    const auto imageSize = static_cast<std::uint32_t>(s.image.size());
    // A copy, so that asking for a held notice does not alter the origin stored in the slot.
    MmsWriteOrigin origin = s.origin;
    if (m_HoldNotices) {
      origin.holdNotice = 1;
      // Also after a failed import: one that stopped midway may have taken
      // part of the image.
      if (std::find(m_NoticeRoots.begin(), m_NoticeRoots.end(), s.root) == m_NoticeRoots.end()) {
        m_NoticeRoots.push_back(s.root);
      }
    }
    // Import failures are not reported to the peer.
    const HResult r = importReceived(s.root.c_str(), s.address, s.image.data(), imageSize,
                                     s.filter.empty() ? nullptr : s.filter.data(),
                                     static_cast<std::uint32_t>(s.filter.size()), origin);
    // Only a whole root imported without a filter can equal the received bytes afterwards; a
    // filter leaves some elements at their old value. The call takes the bytes out of the slot, so
    // it must come after the import.
    if (!hlib_failed(r) && s.address.depth == 0 && s.filter.empty()) {
      holdReceivedImage(s.root.c_str(), s.image);
    }
  }
  dropStaged();
}

void MmsSynchronizer::endPhaseBit(std::uint32_t bit, std::uint32_t other)
{
  // A phase ends when the peer's list end has come and our own has been acknowledged, in either
  // order. The first of the two sets its bit; the second finds it and completes the phase. On the
  // sending side nothing is staged, so applying does nothing there.
  if ((m_Cursor & other) != 0) {
    // Done before going Online, so the owner's callback finds the new contents in the field.
    applyStaged();
    m_Sender = Sender::None;
    m_Identical = true;
    setState(State::Online);
  } else {
    m_Cursor |= bit;
  }
}

HResult MmsSynchronizer::parseAddressed(const std::uint8_t* packet, std::uint32_t size, std::uint32_t command,
                                        ValuePacket* out)
{
  HResult r = cnpOpen(packet, size, command, &out->state);
  if (hlib_failed(r)) return r;
  cnpParseState& st = out->state;
  std::uint8_t zero = 0;
  if (hlib_failed(r = cnpGetDataValue(packet, &st, CNP_U8, &zero, 1))) return r;
  if (hlib_failed(r = cnpGetString(packet, &st, &out->fieldName))) return r;
  if (hlib_failed(r = cnpGetString(packet, &st, &out->root))) return r;
  std::uint16_t depth = 0;
  if (hlib_failed(r = cnpGetDataValue(packet, &st, CNP_U16, &depth, 1))) return r;
  // Checked before anything is read into the arrays of five entries; a depth of 6 makes the packet
  // malformed.
  if (depth > MMS_MAX_DEPTH) return CNP_E_MALFORMED;
  out->depth = depth;
  // The type byte is looked at without consuming the parameter: a string is address text, anything
  // else is read as node handles.
  if (st.index < st.count && st.position < st.size && packet[st.position] == CNP_STRING) {
    if (hlib_failed(r = cnpGetString(packet, &st, &out->addressText))) return r;
  } else {
    // A copy of the parse state, so the count can be checked before the values are read from the
    // original. A list of 2 handles with depth 3 is refused.
    cnpParseState probe = st;
    std::uint32_t n = 0;
    const std::uint8_t* p = nullptr;
    if (hlib_failed(r = cnpGetDataPtr(packet, &probe, false, &p, &n))) return r;
    if (n != depth) return CNP_E_MALFORMED;
    if (hlib_failed(r = cnpGetDataValue(packet, &st, CNP_U32, out->nodes, MMS_MAX_DEPTH))) return r;
  }
  {
    cnpParseState probe = st;
    std::uint32_t n = 0;
    const std::uint8_t* p = nullptr;
    if (hlib_failed(r = cnpGetDataPtr(packet, &probe, false, &p, &n))) return r;
    // Same rule for the indices: exactly one per level, whichever form the nodes came in.
    if (n != depth) return CNP_E_MALFORMED;
  }
  if (hlib_failed(r = cnpGetDataValue(packet, &st, CNP_U32, out->indices, MMS_MAX_DEPTH))) return r;
  if (hlib_failed(r = cnpGetU32(packet, &st, &out->mark))) return r;
  // A packet for another field is refused here, after parsing, before anything has been written.
  if (!mmsSameName(out->fieldName, m_FieldName)) return CNP_E_MALFORMED;
  return 0;
}

HResult MmsSynchronizer::receiveValue(const std::uint8_t* packet, std::uint32_t size)
{
  // The unit side writes the value as a change under this link's id, which marks the link's own
  // task as well, so the value goes back as an acknowledgement. The other side writes it quietly.
  ValuePacket in;
  HResult r = parseAddressed(packet, size, CNP_MMS_PARAMETER_VALUE, &in);
  if (hlib_failed(r)) return r;
  HVariant value;
  if (hlib_failed(r = cnpGetDataValueForSetPrm(packet, &in.state, &value))) return r;
  char defaultRoot[MMS_ROOT_NAME_SIZE] = {};
  const char* root = in.root;
  if (root[0] == '\0') {
    if (hlib_failed(m_pFacade->getDefaultRootName(defaultRoot))) return 0x80000004u;
    root = defaultRoot;
  }
  MmsAddress address;
  address.depth = in.depth;
  std::memcpy(address.indices, in.indices, sizeof address.indices);
  if (in.addressText != nullptr) {
    MmsAddress resolved;
    // The text gives the nodes and the packet gives the indices, so both must have the same depth
    // to be paired level by level.
    if (hlib_failed(m_pFacade->resolveAddressText(root, in.addressText, &resolved)) || resolved.depth != in.depth) {
      return 0x80000004u;
    }
    std::memcpy(address.nodes, resolved.nodes, sizeof address.nodes);
  } else {
    std::memcpy(address.nodes, in.nodes, sizeof address.nodes);
  }
  // Failures are not reported to the peer.
  if (m_UnitSide) {
    (void)m_pFacade->setValue(root, address, value, MmsWriteOrigin{1, m_OriginId, 0, 1});
    return 0;
  }
  // No notification: the write leaves this link's own task unmarked, so the value is not sent back
  // as a new change.
  const MmsWriteOrigin origin{1, 0xF0, 0, 0};
  if (in.mark == kMmsOriginOwn) {
    // Our own change coming back: the console acknowledges every value of
    // ours it takes by sending back what it then holds. Where this side
    // has changed the element since, its newer value is on the way to the
    // console and the acknowledgement is stale: the element is left. Where
    // the link wrote the element last, a value of the console's own
    // crossed ours on the way; the console took ours after it, and the
    // acknowledgement is what it holds now: written, both sides end equal.
    (void)m_pFacade->setValueIfLastWriter(root, address, value, origin);
    return 0;
  }
  (void)m_pFacade->setValue(root, address, value, origin);
  return 0;
}

HResult MmsSynchronizer::receiveImage(const std::uint8_t* packet, std::uint32_t size, bool duringSync)
{
  ValuePacket in;
  HResult r = parseAddressed(packet, size, CNP_MMS_RANGE_IMAGE, &in);
  if (hlib_failed(r)) return r;
  const std::uint8_t* p = nullptr;
  std::uint32_t n = 0;
  if (hlib_failed(r = cnpGetDataPtr(packet, &in.state, false, &p, &n))) return r;
  in.image = p;
  in.imageSize = n;
  p = nullptr;
  n = 0;
  if (hlib_failed(r = cnpGetDataPtr(packet, &in.state, false, &p, &n))) return r;
  in.filter = p;
  in.filterSize = n;
  char defaultRoot[MMS_ROOT_NAME_SIZE] = {};
  const char* root = in.root;
  if (root[0] == '\0') {
    if (hlib_failed(m_pFacade->getDefaultRootName(defaultRoot))) return 0x80000004u;
    root = defaultRoot;
  }
  MmsAddress address;
  address.depth = in.depth;
  std::memcpy(address.indices, in.indices, sizeof address.indices);
  // At depth 0 there is nothing to resolve, so any text is ignored and the zeroed nodes stand for
  // the whole root.
  if (in.addressText != nullptr && in.depth > 0) {
    MmsAddress resolved;
    if (hlib_failed(m_pFacade->resolveAddressText(root, in.addressText, &resolved)) || resolved.depth != in.depth) {
      return 0x80000004u;
    }
    std::memcpy(address.nodes, resolved.nodes, sizeof address.nodes);
  } else {
    std::memcpy(address.nodes, in.nodes, sizeof address.nodes);
  }
  MmsWriteOrigin origin;
  if (!m_UnitSide) {
    // The mark says that this side wrote the range last, so the image is only an acknowledgement
    // and is dropped without an import.
    if (in.mark == kMmsOriginOwn) return 0;
    origin = MmsWriteOrigin{1, 0xF0, 0, 0};
  } else {
    origin = MmsWriteOrigin{1, m_OriginId, 0, 1};
  }
  // What a synchronisation brings already matches the peer, so it must not be queued for sending
  // on this link again.
  if (duringSync) origin.notify = 0;
  if (in.image == nullptr) return 0;
  if (duringSync) {
    if (m_SyncFailed) return 0;  // the phase is being stopped
    // What is held until the phase ends is bounded by the field's own
    // image size; a peer sending more fails the phase.
    if (!withinStageLimit(std::uint64_t{in.imageSize} + (in.filter != nullptr ? in.filterSize : 0))) {
      failSyncPhase();
      return 0;
    }
    // The check above looked at this image alone; stageImage checks the sum with what is already
    // staged.
    if (!stageImage(root, address, in.image, in.imageSize, in.filter, in.filterSize, origin)) failSyncPhase();
    return 0;
  }
  (void)importReceived(root, address, in.image, in.imageSize, in.filter, in.filterSize, origin);  // not reported
  return 0;
}

HResult MmsSynchronizer::onReceive(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                   const std::uint8_t* input, std::uint32_t inputLength, std::uint8_t* flags)
{
  if (length == nullptr || flags == nullptr) return 0x80000001u;
  *length = 0;
  std::uint32_t command = 0;
  HResult r = cnpGetCommand(input, inputLength, CNP_VERSION, &command, nullptr);
  // A packet whose command cannot be read is passed over without an error, and so is every packet
  // while there is no facade.
  if (hlib_failed(r)) return 0;
  if (m_pFacade == nullptr) return 0;

  // A sync stop is answered in every state but Stopping.
  if (command == CNP_MMS_SYNC_STOP && m_State != State::Stopping) {
    // The answer is built first. If it finds no room, neither state nor sender has changed, and
    // the same packet can be handled again; the other replies below follow this order too.
    if (area == nullptr || hlib_failed(cnpMakeCommand(area, capacity, length, CNP_MMS_SYNC_STOP_ACK))) {
      *length = 0;
      *flags |= ESP_FLAG_HOLD;
      return 0x80000003u;
    }
    // Whatever was being sent is given up along with the phase, and setState discards the staged
    // images.
    m_Sender = Sender::None;
    m_Identical = false;
    setState(State::Idle);
    return 0;
  }

  switch (m_State) {
    case State::Idle:
      if (command == CNP_MMS_SYNC_START) {
        cnpParseState st;
        const char* name = nullptr;
        std::uint8_t mode = 0;
        if (hlib_failed(r = cnpOpen(input, inputLength, command, &st))) return r;
        if (hlib_failed(r = cnpGetString(input, &st, &name))) return r;
        if (hlib_failed(r = cnpGetDataValue(input, &st, CNP_U8, &mode, 1))) return r;
        // A start for another field or with an unknown mode is ignored without an answer.
        if (!mmsSameName(name, m_FieldName) || (mode != 0 && mode != 0x80)) return 0;
        rebuildRootTable();
        // The mode is seen from the starter, so it is turned round here: 0x80 makes this side
        // send. Both sides then list their roots.
        setState(mode == 0x80 ? State::SyncSending : State::SyncReceiving);
        m_Sender = Sender::List;
        *flags |= ESP_FLAG_MORE;
        return 0;
      }
      // A list end in Idle comes from a peer that goes online after a comparison, without a
      // synchronisation.
      if (command == CNP_MMS_LIST_END) {
        if (area == nullptr || hlib_failed(cnpMakeCommand(area, capacity, length, CNP_MMS_LIST_END_ACK))) {
          *length = 0;
          *flags |= ESP_FLAG_HOLD;
          return 0x80000003u;
        }
        rebuildRootTable();
        // No summaries were recorded on this side, so the local roots are all opened for sending
        // changes.
        for (RootEntry& e : m_Roots) {
          if ((e.flags & kLocal) != 0) e.flags |= kAnnounced;
        }
        m_Identical = true;
        setState(State::Online);
        return 0;
      }
      if (command == CNP_MMS_LIST_END_ACK) {
        setState(State::Online);
        return 0;
      }
      if (command == CNP_MMS_ROOT_SUMMARY) {
        MmsSyncRootSummary summary;
        if (hlib_failed(r = mmsSyncParseRootSummary(input, inputLength, command, &summary))) return r;
        const char* root = summary.root;
        const std::uint8_t* id = summary.id;
        const std::uint8_t* digest = summary.digest;
        std::uint8_t localId[16];
        std::uint8_t localDigest[16];
        // Both answers start as different, so a root that is missing or cannot be read here is
        // reported as different.
        std::uint8_t idDiff = 1;
        std::uint8_t digestDiff = 1;
        if (!hlib_failed(rootInfo(root, localId, localDigest))) {
          idDiff = std::memcmp(id, localId, 16) != 0 ? 1 : 0;
          digestDiff = std::memcmp(digest, localDigest, 16) != 0 ? 1 : 0;
        }
        const std::uint32_t zero32 = 0;
        // The answer needs no state of its own: this side stays Idle while the peer compares root
        // by root.
        HResult b = area != nullptr ? cnpMakeHeader(area, capacity, length, CNP_MMS_ROOT_SUMMARY_RESULT, 4) : 0x80000003u;
        if (!hlib_failed(b)) b = cnpAddU32(area, capacity, length, zero32);
        if (!hlib_failed(b)) b = cnpAddString(area, capacity, length, root);
        if (!hlib_failed(b)) b = cnpAddData(area, capacity, length, CNP_U8, &idDiff, 1);
        if (!hlib_failed(b)) b = cnpAddData(area, capacity, length, CNP_U8, &digestDiff, 1);
        if (!hlib_failed(b)) b = cnpSetSize(area, length);
        if (hlib_failed(b)) {
          *length = 0;
          *flags |= ESP_FLAG_HOLD;
          return 0x80000003u;
        }
        return 0;
      }
      return 0;

    case State::Comparing: {
      if (command != CNP_MMS_ROOT_SUMMARY_RESULT) return 0;
      cnpParseState st;
      std::uint32_t result = 0;
      const char* root = nullptr;
      std::uint8_t idDiff = 1;
      std::uint8_t digestDiff = 1;
      if (hlib_failed(r = cnpOpen(input, inputLength, command, &st))) return r;
      if (hlib_failed(r = cnpGetU32(input, &st, &result))) return r;
      if (hlib_failed(r = cnpGetString(input, &st, &root))) return r;
      if (hlib_failed(r = cnpGetDataValue(input, &st, CNP_U8, &idDiff, 1))) return r;
      if (hlib_failed(r = cnpGetDataValue(input, &st, CNP_U8, &digestDiff, 1))) return r;
      char expected[MMS_ROOT_NAME_SIZE] = {};
      // The peer has to answer about the root asked for last, so the expected name is read again
      // by its index.
      if (hlib_failed(m_pFacade->getRootName(m_CompareRoot, expected))) {
        m_Identical = false;
        setState(State::Compared);
        return 0;
      }
      // The first difference ends the comparison; the remaining roots are not asked about.
      if (hlib_failed(result) || !mmsSameName(root, expected) || idDiff != 0 || digestDiff != 0) {
        m_Identical = false;
        setState(State::Compared);
        return 0;
      }
      RootEntry* e = findEntry(expected);
      // Roots found equal are opened for changes, since goOnline exchanges no summaries that could
      // do it.
      if (e != nullptr) e->flags |= kAnnounced;
      ++m_CompareRoot;
      std::uint32_t count = 0;
      if (hlib_failed(m_pFacade->getRootCount(&count))) count = 0;
      if (m_CompareRoot >= count) {
        m_Identical = true;
        setState(State::Compared);
        return 0;
      }
      // Set before the attempt: if the summary does not fit into this answer, the sender stays and
      // the next poll builds it.
      m_Sender = Sender::CompareNext;
      const HResult b = area != nullptr ? buildSummary(m_CompareRoot, area, capacity, length) : 0x80000003u;
      if (!hlib_failed(b)) {
        m_Sender = Sender::None;
      } else {
        *length = 0;
        *flags |= ESP_FLAG_MORE;
      }
      return 0;
    }

    case State::SyncSending:
    case State::SyncReceiving:
      if (command == CNP_MMS_ROOT_SUMMARY) {
        MmsSyncRootSummary summary;
        if (hlib_failed(r = mmsSyncParseRootSummary(input, inputLength, command, &summary))) return r;
        const char* root = summary.root;
        const std::uint8_t* id = summary.id;
        const std::uint8_t* digest = summary.digest;
        if (m_State != State::SyncSending) {
          // Receiving: nothing of this side's root is needed until the phase
          // is over.
          recordSummary(root, id, nullptr, true);
          return 0;
        }
        // What is known of the local root (its held bytes, compared with it
        // in place, or a fresh export into them) serves the identity check,
        // the digest check and the image sent.
        RootEntry* e = findEntry(root);
        std::uint8_t localId[16];
        std::uint8_t localDigest[16];
        const std::vector<std::uint8_t>* localImage = nullptr;
        const bool local = e != nullptr && (e->flags & kLocal) != 0;
        // localImage points into m_Digests. It stays valid through recordSummary, which does not
        // call rootInfo when it is given an id.
        const bool known = local && !hlib_failed(rootInfo(root, localId, localDigest, &localImage));
        recordSummary(root, id, known ? localId : nullptr);
        // Looked up again, because recordSummary may have added the root and enlarged the table.
        e = findEntry(root);
        if (e == nullptr || (e->flags & kLocal) == 0) return 0;  // a root only the peer has
        // Equal digests need no image. A local root that cannot be read is left out as well, since
        // there is nothing to send for it.
        if (!known || std::memcmp(localDigest, digest, 16) == 0) {
          return 0;
        }
        HResult b = 0x80000003u;
        if (area != nullptr) {
          b = buildImagePacket(e->name, MmsAddress{}, (e->flags & kIdDiffers) != 0, kMmsOriginSync,
                               localImage->data(), static_cast<std::uint32_t>(localImage->size()), area, capacity,
                               length);
        }
        // Nothing is lost if the same summary comes again: recording it twice gives the same
        // entry.
        if (hlib_failed(b)) {
          *length = 0;
          *flags |= ESP_FLAG_HOLD;
          return 0x80000003u;
        }
        // The peer applies the images of a synchronisation once this side
        // has acknowledged its list end, which follows the summaries.
        *flags |= ESP_FLAG_OPENS_EXCHANGE;
        return 0;
      }
      // Images count on the receiving side only; a side that is sending ignores them.
      if (command == CNP_MMS_RANGE_IMAGE && m_State == State::SyncReceiving) {
        return receiveImage(input, inputLength, true);
      }
      if (command == CNP_MMS_LIST_END) {
        if (area == nullptr || hlib_failed(cnpMakeCommand(area, capacity, length, CNP_MMS_LIST_END_ACK))) {
          *length = 0;
          *flags |= ESP_FLAG_HOLD;
          return 0x80000003u;
        }
        // Reached only with the acknowledgement in the area, so a reply held back for lack of room
        // cannot end the phase early.
        endPhaseBit(kPeerListEndSeen, kOurListEndAcked);
        return 0;
      }
      if (command == CNP_MMS_LIST_END_ACK) {
        endPhaseBit(kOurListEndAcked, kPeerListEndSeen);
        return 0;
      }
      return 0;

    case State::Online:
      if (command == CNP_MMS_PARAMETER_VALUE) return receiveValue(input, inputLength);
      if (command == CNP_MMS_RANGE_IMAGE) return receiveImage(input, inputLength, false);
      return 0;

    // The wait begun by goOnline: until the acknowledgement comes, values and images are ignored.
    case State::WaitingForListAck:
      if (command == CNP_MMS_LIST_END_ACK) {
        setState(State::Online);
      }
      return 0;

    case State::Stopping:
      if (command == CNP_MMS_SYNC_STOP_ACK) {
        // The result of an earlier comparison no longer holds after a stopped synchronisation.
        m_Identical = false;
        setState(State::Idle);
      }
      return 0;

    // Waits for the owner to choose between goOnline and startSync; a sync stop has already been
    // dealt with above.
    case State::Compared:
      return 0;
  }
  return 0;
}

}  // namespace ComControl

#pragma once

// Keeps one memory field of this side and the same field of the peer in
// step over one channel (tag 'M' + the field's short name):
//   compare  - root by root (16-byte image id and MD5 of the exported image);
//   sync     - in one chosen direction the sending side transfers the whole
//              image of every root that differs; both sides then go online;
//   online   - every change is sent as a single value or a range image, and
//              values received from the peer are written with an origin mark
//              that keeps them from being sent back. The console sends back
//              what it holds after taking a value of the editor's (marked as
//              the editor's own change); the editor writes that only where
//              the link wrote the element last (a console value crossed its
//              own on the way), so that both sides end with the value the
//              console took last, and leaves it where a newer change of its
//              own is on the way.
// Float and byte-block changes go out as a range image of that one element
// (a value packet cannot carry them). Images received during a
// synchronisation are applied only when the phase completes; what is held
// until then is bounded by the field's own image size: images and filter
// images together at most four times the field's whole image (room for a
// peer whose field is up to twice as wide), at least kStageFloor, a later
// image of the same range replacing the earlier one. A peer sending more
// fails the phase:
// the held images are dropped, the field stays as it was, a sync stop goes
// to the peer and hasSyncFailed answers true until the next synchronisation.
//
// Threads: no lock; the port's calls and the owner operations all come from
// the "Sync" thread; the field's own lock protects every facade call.

#include "comctrl_MmsFacade.h"
#include "comctrl_UnitComponent.h"

#include "hlib_result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ComControl {

class MmsSynchronizer : public UnitComponent {
public:
  enum class State { Idle, Comparing, Compared, SyncSending, SyncReceiving, Online, WaitingForListAck, Stopping };

  // Root-table flags.
  static constexpr std::uint8_t kLocal = 0x40;
  static constexpr std::uint8_t kAnnounced = 0x20;
  static constexpr std::uint8_t kIdDiffers = 0x01;
  // The peer's identity of the root is held and not yet compared with this
  // side's (kIdDiffers is then worked out when first read).
  static constexpr std::uint8_t kIdPending = 0x02;

  static constexpr std::uint32_t kOurListEndAcked = 0x4000000;
  // Smallest bound of the images held during a synchronisation (bytes).
  static constexpr std::uint64_t kStageFloor = 0x10000;
  static constexpr std::uint32_t kPeerListEndSeen = 0x8000000;

  void setOwner(bool unitSide, IUnitComponentObserver* owner);
  [[nodiscard]] HResult setup(const char* fieldName, IMmsFacade* facade, const std::uint8_t* filterImage,
                              std::uint32_t filterImageSize, std::uint8_t originId);
  [[nodiscard]] HResult startCompare();
  [[nodiscard]] bool isIdentical() const;
  [[nodiscard]] HResult startSync(bool receive);
  [[nodiscard]] HResult goOnline();
  [[nodiscard]] HResult stopSync();
  [[nodiscard]] HResult sendChanges();
  [[nodiscard]] HResult pushAll();
  // 0 idle, 1 busy, 2 online, 3 comparing, 4 compared.
  [[nodiscard]] int getState() const;
  [[nodiscard]] State getInternalState() const { return m_State; }
  [[nodiscard]] IMmsFacade* getFacade() const { return m_pFacade; }
  [[nodiscard]] const char* getFieldName() const { return m_FieldName; }
  // Images received in the current synchronisation, not yet applied.
  [[nodiscard]] std::size_t getStagedImageCount() const { return m_StagedCount; }
  // The last synchronisation received more than the field can hold.
  [[nodiscard]] bool hasSyncFailed() const { return m_SyncFailed; }
  [[nodiscard]] bool hasPendingOutput() const override { return m_Sender != Sender::None && m_Sender != Sender::Change; }
  // A compare or synchronisation phase is running.
  [[nodiscard]] bool isInPhase() const
  {
    return m_State == State::Comparing || m_State == State::SyncSending || m_State == State::SyncReceiving ||
           m_State == State::WaitingForListAck || m_State == State::Stopping;
  }
  // Roots held with their digest still unknown (received whole).
  [[nodiscard]] bool hasUnknownDigests() const { return m_UnknownDigests; }
  // Computes the digests still unknown from the held bytes, so that the next
  // summary does not wait for them. The owner calls it when no phase runs.
  void computeUnknownDigests();
  // With hold set, the images a synchronisation applies wake the field's
  // tasks only when raiseHeldNotices is called: the owner raises them once
  // every field of a synchronisation is in, so that the tasks take the
  // whole change in one pass instead of one per field while the next still
  // arrives. Without it (the default) each import wakes them at once. A
  // reset raises what is held.
  void setHoldNotices(bool hold) { m_HoldNotices = hold; }
  [[nodiscard]] bool hasHeldNotices() const { return !m_NoticeRoots.empty(); }
  void raiseHeldNotices();

  HResult reset() override;
  [[nodiscard]] HResult onSendPoll(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                   bool* more) override;
  [[nodiscard]] HResult onReceive(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length,
                                  const std::uint8_t* input, std::uint32_t inputLength,
                                  std::uint8_t* flags) override;

private:
  enum class Sender { None, Compare, CompareNext, Start, List, ListEnd, Stop, Change, Full };
  struct RootEntry {
    std::uint8_t flags = 0;
    char name[MMS_ROOT_NAME_SIZE] = {};
    std::uint8_t peerId[16] = {};  // with kIdPending: the identity the peer announced
  };
  struct ValuePacket;

  void setState(State s);
  void rebuildRootTable();
  RootEntry* findEntry(const char* name);
  // localId: this side's identity of the root when already known. A side
  // receiving the images (deferLocalId) only holds the peer's identity: its
  // own is read when kIdDiffers is first needed (idDiffers), after the
  // phase, so that the synchronisation neither exports nor hashes the root
  // for it.
  void recordSummary(const char* root, const std::uint8_t* id, const std::uint8_t* localId = nullptr,
                     bool deferLocalId = false);
  // The root's identities differ (addresses go as text); works out a
  // pending comparison first.
  [[nodiscard]] bool idDiffers(RootEntry& e);
  // This side's identity of the root, from the header of its export (no
  // compare, no digest).
  [[nodiscard]] bool localRootId(const char* root, std::uint8_t id[16]);
  // After a whole root arrived and was imported: the bytes received are held
  // with their digest unknown, computed from them later (computeUnknownDigests
  // when the owner finds the time, or else when the digest is first asked
  // for and an export is byte for byte these bytes; one that differs, for
  // instance where this side refused a value, is hashed as any other). The
  // received image's
  // buffer becomes the held copy; the image is left with the buffer of the
  // copy held before (for the next phase to fill).
  void holdReceivedImage(const char* root, std::vector<std::uint8_t>& image);
  [[nodiscard]] bool growWork(std::uint32_t size);
  // The identity and digest of the root's whole image. The bytes of the
  // image are then held in m_Digests (image: where, valid until the next
  // root is first held).
  [[nodiscard]] HResult rootInfo(const char* root, std::uint8_t id[16], std::uint8_t digest[16],
                                 const std::vector<std::uint8_t>** image = nullptr);
  [[nodiscard]] HResult buildSummary(std::uint32_t index, std::uint8_t* area, std::uint32_t capacity,
                                     std::uint32_t* length);
  [[nodiscard]] HResult buildImage(const char* root, const MmsAddress& address, bool useText, std::uint32_t mark,
                                   std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length);
  // The image packet of the written bytes at bytes.
  [[nodiscard]] HResult buildImagePacket(const char* root, const MmsAddress& address, bool useText,
                                         std::uint32_t mark, const std::uint8_t* bytes, std::uint32_t written,
                                         std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length);
  [[nodiscard]] HResult runSender(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, bool* more);
  [[nodiscard]] HResult sendListEntry(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, bool* more);
  [[nodiscard]] HResult sendChange(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, bool* more);
  // What became of one change read from the field: sent into the area,
  // spent without a packet (filtered, or nothing can carry it), skipped (the
  // root has nothing to send for it), or no room for it in the area.
  enum class ChangeOutcome { Sent, Spent, Skipped, NoRoom };
  [[nodiscard]] ChangeOutcome emitChange(RootEntry& e, bool range, const MmsAddress& address, std::uint8_t* area,
                                         std::uint32_t capacity, std::uint32_t* length);
  [[nodiscard]] HResult sendFull(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, bool* more);
  void endPhaseBit(std::uint32_t bit, std::uint32_t other);
  [[nodiscard]] HResult receiveValue(const std::uint8_t* packet, std::uint32_t size);
  [[nodiscard]] HResult receiveImage(const std::uint8_t* packet, std::uint32_t size, bool duringSync);
  // Imports a received image with the sender's filter image; when that
  // fails and a filter image came, retries with the filter image converted
  // through a scratch copy of the field. The last import's result.
  [[nodiscard]] HResult importReceived(const char* root, const MmsAddress& address, const std::uint8_t* image,
                                       std::uint32_t imageSize, const std::uint8_t* filter,
                                       std::uint32_t filterSize, const MmsWriteOrigin& origin);
  [[nodiscard]] HResult parseAddressed(const std::uint8_t* packet, std::uint32_t size, std::uint32_t command,
                                       ValuePacket* out);

  IUnitComponentObserver* m_pOwner = nullptr;
  IMmsFacade* m_pFacade = nullptr;
  char m_FieldName[MMS_ROOT_NAME_SIZE] = {};
  const std::uint8_t* m_pFilterImage = nullptr;
  std::uint32_t m_FilterImageSize = 0;
  std::uint8_t m_OriginId = 0;
  bool m_UnitSide = false;
  std::vector<RootEntry> m_Roots;
  State m_State = State::Idle;
  Sender m_Sender = Sender::None;
  Sender m_SavedSender = Sender::None;
  bool m_StartReceive = false;
  bool m_ListEndSent = false;
  std::uint32_t m_Cursor = 0;
  std::uint32_t m_CompareRoot = 0;
  std::uint32_t m_FullRoot = 0;
  bool m_Identical = false;
  // A change read from the field that found no room in the send area: it
  // goes first on the next poll.
  struct HeldChange {
    bool valid = false;
    bool range = false;
    char root[MMS_ROOT_NAME_SIZE] = {};
    MmsAddress address;
    std::uint32_t capacity = 0;  // the room it did not fit in
  };
  HeldChange m_HeldChange;
  // Export buffer of range images and identities: grows, never shrinks,
  // reused by every export.
  std::unique_ptr<std::uint8_t[]> m_Work;
  std::uint32_t m_WorkCapacity = 0;
  // The bytes last held of each root (its last export, or the image last
  // received whole) with their identity and digest.
  struct RootDigest {
    char root[MMS_ROOT_NAME_SIZE] = {};
    std::vector<std::uint8_t> image;
    std::uint8_t id[16] = {};
    std::uint8_t digest[16] = {};
    // false: the image came from the peer and its digest is not yet computed.
    bool digestKnown = false;
  };
  std::vector<RootDigest> m_Digests;
  bool m_HoldNotices = false;
  std::vector<std::string> m_NoticeRoots;  // roots imported with their notice held
  bool m_UnknownDigests = false;  // some entry of m_Digests has digestKnown false
  // Images received during a synchronisation are applied together when the
  // phase ends, so that a link lost midway leaves the field as it was. The
  // first m_StagedCount entries are held; the others keep their buffers for
  // the next phase, so that a synchronisation like the last allocates
  // nothing.
  struct StagedImage {
    std::string root;
    MmsAddress address;
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> filter;
    MmsWriteOrigin origin;
  };
  std::vector<StagedImage> m_Staged;
  std::size_t m_StagedCount = 0;
  void dropStaged();
  std::uint64_t m_StagedBytes = 0;  // images and filter images held
  std::uint64_t m_StageLimit = 0;   // 0: not yet known in this phase (nor needed so far)
  bool m_SyncFailed = false;
  void applyStaged();
  // The sum of the whole-root export sizes.
  [[nodiscard]] std::uint64_t fieldImageSize();
  // What the images held in one phase may add up to.
  [[nodiscard]] std::uint64_t stageLimit();
  // bytes (held in this phase) stay within what it may hold; works the
  // bound out when first needed.
  [[nodiscard]] bool withinStageLimit(std::uint64_t bytes);
  // Holds a copy of an image unless the bound is passed (false: nothing
  // held).
  [[nodiscard]] bool stageImage(const char* root, const MmsAddress& address, const std::uint8_t* image,
                                std::uint32_t imageSize, const std::uint8_t* filter, std::uint32_t filterSize,
                                const MmsWriteOrigin& origin);
  void failSyncPhase();
};

}  // namespace ComControl

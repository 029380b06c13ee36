#pragma once

// The memory synchronizer's access to one memory field. The device-control
// broker's facade implements it over MMS::IField (taking the memory lock
// around each call); tests implement it over a small in-memory field.
//
// An address is a root name plus up to five levels, each a node handle of
// the field's definition tree and an element index. Depth 0 covers the
// whole root. Every call comes from the "Sync" thread.

#include "hlib_result.h"
#include "hlib_variant.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ComControl {

constexpr std::uint32_t MMS_MAX_DEPTH = 5;
constexpr std::uint32_t MMS_ROOT_NAME_SIZE = 25;  // 24 characters + NUL
constexpr std::uint32_t MMS_IMAGE_HEADER_SIZE = 88;
constexpr std::uint32_t MMS_IMAGE_ID_OFFSET = 44;  // 32 lower-case hex characters

struct MmsAddress {
  std::uint32_t depth = 0;
  std::uint32_t nodes[MMS_MAX_DEPTH] = {};
  std::uint32_t indices[MMS_MAX_DEPTH] = {};
};

// The origin record of a write received from the link.
struct MmsWriteOrigin {
  std::uint8_t apply = 1;
  std::uint8_t sourceId = 0xF0;
  std::uint32_t zero = 0;
  std::uint8_t notify = 0;  // 1: the write is a change the field reports
  // 1: the field's tasks are not woken by this import; raiseHeldNotice
  // wakes them later (a facade that cannot hold the notice wakes them now).
  std::uint8_t holdNotice = 0;
};

class IMmsFacade {
public:
  virtual ~IMmsFacade() = default;
  [[nodiscard]] virtual HResult getRootCount(std::uint32_t* count) = 0;
  // out: 25 bytes.
  [[nodiscard]] virtual HResult getRootName(std::uint32_t index, char* out) = 0;
  [[nodiscard]] virtual HResult getDefaultRootName(char* out) = 0;
  [[nodiscard]] virtual HResult getExportSize(const char* root, const MmsAddress& address, std::uint32_t* size) = 0;
  [[nodiscard]] virtual HResult exportImage(const char* root, const MmsAddress& address, std::uint8_t* buffer,
                                            std::uint32_t size, std::uint32_t* written) = 0;
  // Writes the image's values into the covered elements, leaving those whose
  // mask mark is set unchanged (mask may be null).
  [[nodiscard]] virtual HResult importImage(const char* root, const MmsAddress& address, const std::uint8_t* image,
                                            std::uint32_t size, const std::uint8_t* mask, std::uint32_t maskSize,
                                            const MmsWriteOrigin& origin) = 0;
  // Wakes the field's tasks for the root after imports that held their
  // notice. A facade that never holds one has nothing to raise.
  [[nodiscard]] virtual HResult raiseHeldNotice(const char* root)
  {
    (void)root;
    return 0;
  }
  [[nodiscard]] virtual HResult isRangeChange(const char* root, bool* range) = 0;
  // One pending change of the root, cleared; low 16 bits 7 when none.
  [[nodiscard]] virtual HResult getNextChange(const char* root, MmsAddress* address) = 0;
  [[nodiscard]] virtual HResult getNextChangedRange(const char* root, MmsAddress* address) = 0;
  // Forgets every pending change of every root (a field that keeps none for
  // the link has nothing to forget).
  [[nodiscard]] virtual HResult clearChanges() { return 0; }
  // The value and the origin id of its last change.
  [[nodiscard]] virtual HResult getValue(const char* root, const MmsAddress& address, HVariant* value,
                                         std::uint8_t* originId) = 0;
  [[nodiscard]] virtual HResult setValue(const char* root, const MmsAddress& address, const HVariant& value,
                                         const MmsWriteOrigin& origin) = 0;
  // As setValue, but only while the element's last change came from the
  // writer origin.sourceId (what that writer last wrote is still there): an
  // element another writer changed since is left as it is, with 0. A field
  // that can checks and writes under one hold of its lock; by default the
  // check is a read before the write.
  [[nodiscard]] virtual HResult setValueIfLastWriter(const char* root, const MmsAddress& address,
                                                     const HVariant& value, const MmsWriteOrigin& origin)
  {
    HVariant current;
    std::uint8_t writer = 0;
    const HResult r = getValue(root, address, &current, &writer);
    if (hlib_failed(r)) return r;
    return writer == origin.sourceId ? setValue(root, address, value, origin) : 0;
  }
  // The address text of the nodes ("InputChannel/Fader/Level"), and back.
  [[nodiscard]] virtual HResult getAddressText(const char* root, const MmsAddress& address, std::string* text) = 0;
  [[nodiscard]] virtual HResult resolveAddressText(const char* root, const char* text, MmsAddress* address) = 0;
  // The value of a filter image (same layout as the field) at an address.
  [[nodiscard]] virtual HResult getImageValue(const std::uint8_t* image, std::uint32_t size, const char* root,
                                              const MmsAddress& address, HVariant* value) = 0;

  // *same: the whole-root image exportImage would write for root is byte for
  // byte image[0..size) (the bytes a side holds of the root since its last
  // export or receipt). By default the root is exported and compared; a
  // field that can compares its root where it lies.
  [[nodiscard]] virtual HResult compareWholeImage(const char* root, const std::uint8_t* image, std::uint32_t size,
                                                  bool* same)
  {
    if (same == nullptr || (image == nullptr && size > 0)) return 0x80000002u;
    *same = false;
    std::uint32_t exportSize = 0;
    HResult r = getExportSize(root, MmsAddress{}, &exportSize);
    if (hlib_failed(r)) return r;
    if (exportSize < size) return 0;
    std::vector<std::uint8_t> exported(exportSize);
    std::uint32_t written = 0;
    r = exportImage(root, MmsAddress{}, exported.data(), exportSize, &written);
    if (hlib_failed(r)) return r;
    *same = written == size && (size == 0 || std::equal(image, image + size, exported.data()));
    return 0;
  }

  // A scratch copy of the field: the same roots with the same contents, on
  // the same lock, reached through a facade of its own (owned by this one;
  // give it back with releaseScratchField). Changes to it never reach the
  // field or its clients. 0x80000002 without an output, 0x80000003 when it
  // cannot be made, 0x80000000 when the contents cannot be copied.
  [[nodiscard]] virtual HResult createScratchField(IMmsFacade** scratch)
  {
    if (scratch == nullptr) return 0x80000002u;
    *scratch = nullptr;
    return 0x80000003u;
  }
  // Deletes a scratch copy made by createScratchField (null is ignored).
  virtual void releaseScratchField(IMmsFacade* scratch) { (void)scratch; }
};

}  // namespace ComControl

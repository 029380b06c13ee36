#pragma once

// The memory synchronizer's access to a real memory field (MMS::IField).
//
// Changes: the facade registers its own task on the field (key given by the
// owner) and reads that task's dirty flags: the next changed parameter is the
// next dirty parameter element, the next changed range the next collection
// element whose import flag is set (an image was imported into it; the field
// flags every enclosing element too, so this is in practice the whole root).
// Values and images written through the facade carry the task key as their
// origin: without the origin's notification flag they leave the task's own
// flags alone, so nothing received is sent back; with it (the console's own
// writes, and what a console forwards to its other clients) the task is
// marked as well.
//
// Images go out in little-endian byte order, so that both ends of the link
// compute the same digest of equal memories.
//
// Filter images: the value of a filter image at an address is read from a
// scratch field with the same roots (built by the owner from the same
// definitions); the filter image is imported into it when it changes.
//
// Scratch copies (createScratchField): a new MMS::Field on the same lock and
// without a change notice, holding every root of the field (the definition
// tree is shared with the field's root, tags, strings and data are the
// copy's own) with the field's present contents. A copy must be released
// before its field's roots are deleted; the facade deletes those still held
// when it goes.
//
// Threads: every call comes from the one thread that drives the link; the
// field locks itself for each operation. The scratch field is this facade's
// alone.

#include "comctrl_MmsFacade.h"

#include "mms_IField.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MMS {
class Field;
}

namespace ComControl {

class MmsFieldFacade : public IMmsFacade {
public:
  // field: not owned, must outlive the facade. taskKey: the key of this
  // link's task on the field (not 0). scratch: optional, not owned; a field
  // with the same roots used for filter-image lookups.
  MmsFieldFacade(MMS::IField* field, std::uint32_t taskKey, MMS::IField* scratch = nullptr);
  ~MmsFieldFacade() override;
  MmsFieldFacade(const MmsFieldFacade&) = delete;
  MmsFieldFacade& operator=(const MmsFieldFacade&) = delete;

  // Registers the task on the field (changes from now on are pending);
  // 0x80000009 when the key is taken. detach removes it.
  [[nodiscard]] HResult attach();
  void detach();
  // Forgets every pending change of the task (all roots).
  [[nodiscard]] HResult clearChanges() override;
  [[nodiscard]] MMS::IField* getField() const { return m_pField; }
  [[nodiscard]] std::uint32_t getTaskKey() const { return m_TaskKey; }

  [[nodiscard]] HResult getRootCount(std::uint32_t* count) override;
  [[nodiscard]] HResult getRootName(std::uint32_t index, char* out) override;
  [[nodiscard]] HResult getDefaultRootName(char* out) override;
  [[nodiscard]] HResult getExportSize(const char* root, const MmsAddress& address, std::uint32_t* size) override;
  [[nodiscard]] HResult exportImage(const char* root, const MmsAddress& address, std::uint8_t* buffer,
                                    std::uint32_t size, std::uint32_t* written) override;
  [[nodiscard]] HResult importImage(const char* root, const MmsAddress& address, const std::uint8_t* image,
                                    std::uint32_t size, const std::uint8_t* mask, std::uint32_t maskSize,
                                    const MmsWriteOrigin& origin) override;
  [[nodiscard]] HResult raiseHeldNotice(const char* root) override;
  [[nodiscard]] HResult isRangeChange(const char* root, bool* range) override;
  [[nodiscard]] HResult getNextChange(const char* root, MmsAddress* address) override;
  [[nodiscard]] HResult getNextChangedRange(const char* root, MmsAddress* address) override;
  [[nodiscard]] HResult getValue(const char* root, const MmsAddress& address, HVariant* value,
                                 std::uint8_t* originId) override;
  [[nodiscard]] HResult setValue(const char* root, const MmsAddress& address, const HVariant& value,
                                 const MmsWriteOrigin& origin) override;
  // The element's last writer is checked by the field under the lock of the
  // write.
  [[nodiscard]] HResult setValueIfLastWriter(const char* root, const MmsAddress& address, const HVariant& value,
                                             const MmsWriteOrigin& origin) override;
  [[nodiscard]] HResult getAddressText(const char* root, const MmsAddress& address, std::string* text) override;
  [[nodiscard]] HResult resolveAddressText(const char* root, const char* text, MmsAddress* address) override;
  [[nodiscard]] HResult getImageValue(const std::uint8_t* image, std::uint32_t size, const char* root,
                                      const MmsAddress& address, HVariant* value) override;
  // Needs the field to be an MMS::Field (its root descriptors are copied);
  // 0x80000003 otherwise.
  [[nodiscard]] HResult compareWholeImage(const char* root, const std::uint8_t* image, std::uint32_t size,
                                          bool* same) override;
  [[nodiscard]] HResult createScratchField(IMmsFacade** scratch) override;
  void releaseScratchField(IMmsFacade* scratch) override;
  // Scratch copies made and not yet released.
  [[nodiscard]] std::size_t getScratchFieldCount() const { return m_Scratches.size(); }

private:
  [[nodiscard]] HResult copyRootDefinitions(MMS::Field* source, MMS::Field* copy);
  [[nodiscard]] HResult copyRootContents(MMS::Field* source, MMS::Field* copy);

  MMS::IField* m_pField;
  // Set for a scratch copy: the field this facade was made over.
  std::unique_ptr<MMS::Field> m_pOwnedField;
  std::vector<std::unique_ptr<MmsFieldFacade>> m_Scratches;
  MMS::IField* m_pScratch;
  std::uint32_t m_TaskKey;
  bool m_Attached = false;
  // The filter image last imported into the scratch field, per root.
  struct ScratchImage {
    std::string root;
    std::vector<std::uint8_t> image;
  };
  std::vector<ScratchImage> m_ScratchImages;
};

}  // namespace ComControl

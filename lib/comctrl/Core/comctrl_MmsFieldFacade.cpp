/*
 * Carries the synchronizer's calls over to one MMS field under a single task key, so the dirty and
 * import flags read here are this link's own. Arguments are checked first, then the field does the
 * work, and its success codes mostly come back as 0. attach has to succeed before changes become
 * pending for this key, and detach ends that. Filter lookups run on a second field, whose last
 * imported images are remembered per root. Scratch copies are facades of the same class that own
 * their field and stay in a list here until released.
 */
#include "comctrl_MmsFieldFacade.h"

#include "mms_Field.h"
#include "mms_types.h"

#include <cstring>

namespace ComControl {

namespace {

// Room for the address text of five levels of 23-character names.
constexpr std::uint32_t kFieldFacadeTextSize = MMS_MAX_DEPTH * 24 + 8;

// Changes beyond this many per root are not cleared one by one (a bound for
// fields that are not MMS::Field, which clears in one call).
constexpr std::uint32_t kFieldFacadeClearBound = 1u << 20;

// Folds success codes other than 0 into 0 and passes a failure through unchanged, so callers still
// see the field's own error code.
HResult fieldFacadeResult(HResult r) { return hlib_failed(r) ? r : 0; }

// Leaves an element whose last change came from another writer than the one
// writing now.
class FieldFacadeLastWriterCheck final : public MMS::ISetChecker {
public:
  // True makes the field leave the element: last writer 0x05 against writer 0xF0 gives true, 0xF0
  // against 0xF0 gives false and the write goes through.
  bool check(std::uint8_t lastWriter, std::uint8_t writerId) override { return lastWriter != writerId; }
};

}  // namespace

// Stores the pointers and the key without touching the field; the task is registered by attach,
// which can report a failure.
MmsFieldFacade::MmsFieldFacade(MMS::IField* field, std::uint32_t taskKey, MMS::IField* scratch)
    : m_pField(field), m_pScratch(scratch), m_TaskKey(taskKey)
{
}

// detach runs before the members are destroyed, so a scratch copy's own field still exists when
// its task is removed. The members then go in reverse order of declaration: copies in m_Scratches
// are deleted before m_pOwnedField, whose definitions they may borrow.
MmsFieldFacade::~MmsFieldFacade() { detach(); }

HResult MmsFieldFacade::attach()
{
  // Key 0 is refused here, although the constructor accepts it, so such a facade can be built but
  // not attached.
  if (m_pField == nullptr || m_TaskKey == 0) return 0x80000002u;
  if (m_Attached) return 0;
  // Mask 0: every change class counts; one dirty bitmap; nothing pending yet.
  const HResult r = m_pField->addTask(0, m_TaskKey, 1, false);
  // m_Attached stays false on failure. Otherwise detach would later remove a task that somebody
  // else holds under the same key.
  if (hlib_failed(r)) return r;
  m_Attached = true;
  return 0;
}

void MmsFieldFacade::detach()
{
  // Makes a second detach harmless: the owner may call it and the destructor calls it again.
  if (!m_Attached) return;
  (void)m_pField->removeTask(m_TaskKey);
  m_Attached = false;
}

// Drains two kinds of flags for each root, the dirty flags of single elements and the import flags
// of ranges. It stops with the field's error at the first root whose name cannot be read; roots
// after that one keep their pending changes.
HResult MmsFieldFacade::clearChanges()
{
  if (m_pField == nullptr) return 0x80000002u;
  std::uint32_t count = 0;
  HResult r = m_pField->getRootCount(&count);
  if (hlib_failed(r)) return r;
  for (std::uint32_t i = 0; i < count; ++i) {
    char root[MMS_ROOT_NAME_SIZE] = {};
    if (hlib_failed(r = m_pField->getRootName(root, i))) return r;
    if (auto* concrete = dynamic_cast<MMS::Field*>(m_pField)) {
      (void)concrete->clearAllDirty(root, m_TaskKey);
    } else {
      std::uint32_t ids[MMS_MAX_DEPTH];
      std::uint32_t indices[MMS_MAX_DEPTH];
      std::uint32_t levels = 0;
      // Each successful search also clears the flag it found, so the loop eats the changes one at
      // a time. A failing search is the normal end, and the bound of 1048576 rounds ends the loop
      // for a field that keeps finding something.
      for (std::uint32_t n = 0; n < kFieldFacadeClearBound; ++n) {
        if (hlib_failed(m_pField->findNextDirty(ids, indices, &levels, MMS_MAX_DEPTH, root, nullptr, nullptr, 0,
                                                true, m_TaskKey))) {
          break;
        }
      }
    }
    std::uint32_t ids[MMS_MAX_DEPTH];
    std::uint32_t indices[MMS_MAX_DEPTH];
    std::uint32_t levels = 0;
    // Import flags are drained for both kinds of field. Any left set would make isRangeChange
    // report a range for a root whose changes were meant to be forgotten.
    for (std::uint32_t n = 0; n < kFieldFacadeClearBound; ++n) {
      if (hlib_failed(m_pField->findNextImport(ids, indices, &levels, MMS_MAX_DEPTH, root, nullptr, nullptr, 0, true,
                                               m_TaskKey))) {
        break;
      }
    }
  }
  return 0;
}

HResult MmsFieldFacade::getRootCount(std::uint32_t* count)
{
  if (m_pField == nullptr || count == nullptr) return 0x80000002u;
  return fieldFacadeResult(m_pField->getRootCount(count));
}

HResult MmsFieldFacade::getRootName(std::uint32_t index, char* out)
{
  if (m_pField == nullptr || out == nullptr) return 0x80000002u;
  // The caller's buffer must have room for all 25 bytes, since the whole of it is cleared before
  // the field writes the name.
  std::memset(out, 0, MMS_ROOT_NAME_SIZE);
  return fieldFacadeResult(m_pField->getRootName(out, index));
}

// The default root is the one at index 0; the synchronizer uses it for packets that arrive with an
// empty root name.
HResult MmsFieldFacade::getDefaultRootName(char* out) { return getRootName(0, out); }

HResult MmsFieldFacade::getExportSize(const char* root, const MmsAddress& address, std::uint32_t* size)
{
  // The indices are not passed on: the size depends on the nodes alone, so all elements of one
  // collection have the same export size.
  if (m_pField == nullptr || size == nullptr || address.depth > MMS_MAX_DEPTH) return 0x80000002u;
  // A whole root, or one element of the addressed collection.
  return fieldFacadeResult(
      m_pField->getImageSize(size, root, address.depth > 0 ? address.nodes : nullptr, address.depth,
                             address.depth == 0));
}

HResult MmsFieldFacade::exportImage(const char* root, const MmsAddress& address, std::uint8_t* buffer,
                                    std::uint32_t size, std::uint32_t* written)
{
  if (m_pField == nullptr || buffer == nullptr || written == nullptr || address.depth > MMS_MAX_DEPTH) {
    return 0x80000002u;
  }
  // Depth 0 means the whole root: the field then gets null for nodes and indices together with the
  // whole flag, instead of arrays of zeros.
  const bool whole = address.depth == 0;
  return fieldFacadeResult(m_pField->exportImage(buffer, written, size, root, whole ? nullptr : address.nodes,
                                                 whole ? nullptr : address.indices, address.depth, whole, false,
                                                 MMS::BYTE_ORDER_LITTLE, m_TaskKey, false, nullptr));
}

HResult MmsFieldFacade::compareWholeImage(const char* root, const std::uint8_t* image, std::uint32_t size,
                                          bool* same)
{
  auto* concrete = dynamic_cast<MMS::Field*>(m_pField);
  // Other fields take the slower way of exporting and comparing. A null field pointer also lands
  // here, because dynamic_cast yields null for it, and then getExportSize reports 0x80000002.
  if (concrete == nullptr) return IMmsFacade::compareWholeImage(root, image, size, same);
  if (same == nullptr) return 0x80000002u;
  return fieldFacadeResult(concrete->compareWholeImage(same, root, image, size, MMS::BYTE_ORDER_LITTLE));
}

HResult MmsFieldFacade::importImage(const char* root, const MmsAddress& address, const std::uint8_t* image,
                                    std::uint32_t size, const std::uint8_t* mask, std::uint32_t maskSize,
                                    const MmsWriteOrigin& origin)
{
  if (m_pField == nullptr || image == nullptr || address.depth > MMS_MAX_DEPTH) return 0x80000002u;
  const bool whole = address.depth == 0;
  // The task key as origin: without the notification flag the link's own
  // task is not marked by what arrived over it. Other tasks are, and the
  // field raises its notice for them (with the import, or, when the import
  // holds it, in raiseHeldNotice, which only the field itself offers: any
  // other field raises it with the import).
  const bool hold = origin.holdNotice != 0 && dynamic_cast<MMS::Field*>(m_pField) != nullptr;
  // A mask of size 0 goes to the field as null, so it protects no element. origin.sourceId becomes
  // the last writer of what is written, which getValue later returns and setValueIfLastWriter
  // checks.
  return fieldFacadeResult(m_pField->importImage(image, size, (mask != nullptr && maskSize > 0) ? mask : nullptr,
                                                 maskSize, root, whole ? nullptr : address.nodes,
                                                 whole ? nullptr : address.indices, address.depth, origin.sourceId,
                                                 origin.notify != 0, hold ? MMS::IMPORT_NO_NOTICE : 0u, m_TaskKey));
}

HResult MmsFieldFacade::raiseHeldNotice(const char* root)
{
  auto* concrete = dynamic_cast<MMS::Field*>(m_pField);
  // Answers 0 for a field that raised its notice with the import, and also when there is no field
  // at all.
  if (concrete == nullptr) return 0;
  return fieldFacadeResult(concrete->raiseNotice(root, false, m_TaskKey));
}

HResult MmsFieldFacade::isRangeChange(const char* root, bool* range)
{
  if (m_pField == nullptr || range == nullptr) return 0x80000002u;
  *range = false;
  // The answer decides which search the synchronizer runs next: getNextChangedRange when import
  // flags are set, getNextChange otherwise.
  return fieldFacadeResult(m_pField->hasImportFlags(range, root, m_TaskKey));
}

HResult MmsFieldFacade::getNextChange(const char* root, MmsAddress* address)
{
  if (m_pField == nullptr || address == nullptr) return 0x80000002u;
  MmsAddress found;
  // The search clears the flag it finds, so a change is handed out once. A caller that cannot send
  // it has to keep the address itself, as sendChange does with its held change.
  const HResult r = m_pField->findNextDirty(found.nodes, found.indices, &found.depth, MMS_MAX_DEPTH, root, nullptr,
                                            nullptr, 0, true, m_TaskKey);
  // That nothing is pending also arrives as a failing code. It is passed on unchanged, and the
  // caller's address is left as it was.
  if (hlib_failed(r)) return r;
  *address = found;
  return 0;
}

HResult MmsFieldFacade::getNextChangedRange(const char* root, MmsAddress* address)
{
  if (m_pField == nullptr || address == nullptr) return 0x80000002u;
  MmsAddress found;
  // Works like getNextChange, but on import flags; the range found may be a whole root, which
  // comes back with depth 0.
  const HResult r = m_pField->findNextImport(found.nodes, found.indices, &found.depth, MMS_MAX_DEPTH, root, nullptr,
                                             nullptr, 0, true, m_TaskKey);
  if (hlib_failed(r)) return r;
  // The range goes out as one image: its single changes are sent with it.
  bool was = false;
  (void)m_pField->testDirty(&was, root, found.depth > 0 ? found.nodes : nullptr,
                            found.depth > 0 ? found.indices : nullptr, found.depth, true, m_TaskKey);
  *address = found;
  return 0;
}

HResult MmsFieldFacade::getValue(const char* root, const MmsAddress& address, HVariant* value,
                                 std::uint8_t* originId)
{
  // Depth 0 is refused because a root as a whole has no single value; setValue has the same rule.
  if (m_pField == nullptr || value == nullptr || address.depth == 0 || address.depth > MMS_MAX_DEPTH) {
    return 0x80000002u;
  }
  std::uint8_t writer = 0;
  const HResult r =
      m_pField->getValue(value, &writer, root, address.nodes, address.indices, address.depth, false, m_TaskKey);
  if (hlib_failed(r)) return r;
  // The writer id is optional for the caller and is stored only after a successful read.
  if (originId != nullptr) *originId = writer;
  return 0;
}

HResult MmsFieldFacade::setValue(const char* root, const MmsAddress& address, const HVariant& value,
                                 const MmsWriteOrigin& origin)
{
  if (m_pField == nullptr || address.depth == 0 || address.depth > MMS_MAX_DEPTH) return 0x80000002u;
  // The null checker makes this write unconditional, whoever changed the element last.
  return fieldFacadeResult(m_pField->setValue(value, root, address.nodes, address.indices, address.depth,
                                              origin.sourceId, origin.notify != 0, 0, m_TaskKey, nullptr));
}

HResult MmsFieldFacade::setValueIfLastWriter(const char* root, const MmsAddress& address, const HVariant& value,
                                             const MmsWriteOrigin& origin)
{
  if (m_pField == nullptr || address.depth == 0 || address.depth > MMS_MAX_DEPTH) return 0x80000002u;
  // The checker lives on this stack frame, so the field may use it during the call but must not
  // keep it.
  FieldFacadeLastWriterCheck check;
  return fieldFacadeResult(m_pField->setValue(value, root, address.nodes, address.indices, address.depth,
                                              origin.sourceId, origin.notify != 0, 0, m_TaskKey, &check));
}

HResult MmsFieldFacade::getAddressText(const char* root, const MmsAddress& address, std::string* text)
{
  if (m_pField == nullptr || text == nullptr || address.depth > MMS_MAX_DEPTH) return 0x80000002u;
  // The buffer holds 5 * 24 + 8 = 128 bytes: 23 characters and a separator for each of five
  // levels, with some room to spare.
  char buffer[kFieldFacadeTextSize] = {};
  const HResult r = m_pField->buildPathText(buffer, sizeof buffer, root, address.nodes, address.depth, false);
  if (hlib_failed(r)) return r;
  // Forces an end within the buffer before it is read as a C string.
  buffer[sizeof buffer - 1] = '\0';
  *text = buffer;
  return 0;
}

HResult MmsFieldFacade::resolveAddressText(const char* root, const char* text, MmsAddress* address)
{
  if (m_pField == nullptr || text == nullptr || address == nullptr) return 0x80000002u;
  // At most 128 bytes are looked at, even when the text has no terminator. The longest text
  // accepted has 127 characters.
  const std::size_t length = ::strnlen(text, kFieldFacadeTextSize);
  if (length >= kFieldFacadeTextSize) return 0x80000002u;
  // The text names nodes but no elements, so the indices of the result stay 0 and the caller fills
  // them in from elsewhere.
  MmsAddress resolved;
  const HResult r = m_pField->resolvePath(resolved.nodes, &resolved.depth, MMS_MAX_DEPTH, root, text,
                                          static_cast<std::uint32_t>(length));
  if (hlib_failed(r)) return r;
  *address = resolved;
  return 0;
}

HResult MmsFieldFacade::getImageValue(const std::uint8_t* image, std::uint32_t size, const char* root,
                                      const MmsAddress& address, HVariant* value)
{
  // Needs the filter field given to the constructor. A facade made without one, such as a scratch
  // copy, answers 0x80000002.
  if (m_pScratch == nullptr || image == nullptr || value == nullptr || address.depth == 0 ||
      address.depth > MMS_MAX_DEPTH) {
    return 0x80000002u;
  }
  const std::string rootName = root != nullptr ? root : "";
  ScratchImage* held = nullptr;
  for (ScratchImage& s : m_ScratchImages) {
    if (s.root == rootName) held = &s;
  }
  // The sizes are compared before the bytes, which keeps memcmp inside the held buffer. Comparing
  // contents rather than pointers also notices a filter image that was changed in place.
  const bool same = held != nullptr && held->image.size() == size && std::memcmp(held->image.data(), image, size) == 0;
  if (!same) {
    HResult r = m_pScratch->importImage(image, size, nullptr, 0, root, nullptr, nullptr, 0, 0, false,
                                        MMS::IMPORT_NO_NOTICE, 0);
    if (hlib_failed(r)) {
      // A failed import may have written part of the image, so the record of what the scratch
      // field holds is emptied and the next lookup imports again.
      if (held != nullptr) held->image.clear();
      return r;
    }
    if (held == nullptr) {
      m_ScratchImages.push_back(ScratchImage{rootName, {}});
      // Taken again after push_back, which can move the entries of the vector.
      held = &m_ScratchImages.back();
    }
    held->image.assign(image, image + size);
  }
  return fieldFacadeResult(
      m_pScratch->getValue(value, nullptr, root, address.nodes, address.indices, address.depth, false, 0));
}

// ---- scratch copies ----------------------------------------------------------------

HResult MmsFieldFacade::copyRootDefinitions(MMS::Field* source, MMS::Field* copy)
{
  // The control level keeps every root of the field defined while its
  // descriptor is read and attached (the copy borrows the definition tree).
  MMS::MutexLock guard(source->getMutex(), MMS::LOCK_CONTROL);
  std::uint32_t count = 0;
  if (hlib_failed(source->getRootCount(&count))) return 0x80000003u;
  for (std::uint32_t i = 0; i < count; ++i) {
    // One root that cannot be read or attached gives up the whole copy; createScratchField then
    // deletes what was built so far.
    char root[MMS_ROOT_NAME_SIZE] = {};
    if (hlib_failed(source->getRootName(root, i))) return 0x80000003u;
    MMS::RootMemoryInfo info;
    if (hlib_failed(source->getMemoryInfo(&info, root))) return 0x80000003u;
    if (hlib_failed(copy->attachRoot(root, &info))) return 0x80000003u;
  }
  return 0;
}

HResult MmsFieldFacade::copyRootContents(MMS::Field* source, MMS::Field* copy)
{
  // Data and last writers; the copy takes the exclusive level of the shared
  // lock for it, so no write of the field lands halfway.
  MMS::MutexLock guard(source->getMutex(), MMS::LOCK_CONTROL);
  // Goes through the roots by name once more, after copyRootDefinitions has attached the same
  // names to the copy; copyMemoryFrom relies on those roots being there.
  std::uint32_t count = 0;
  if (hlib_failed(source->getRootCount(&count))) return 0x80000000u;
  for (std::uint32_t i = 0; i < count; ++i) {
    char root[MMS_ROOT_NAME_SIZE] = {};
    if (hlib_failed(source->getRootName(root, i))) return 0x80000000u;
    MMS::RootMemoryInfo info;
    if (hlib_failed(source->getMemoryInfo(&info, root))) return 0x80000000u;
    if (hlib_failed(copy->copyMemoryFrom(root, &info, 0x2, 0))) return 0x80000000u;
  }
  return 0;
}

HResult MmsFieldFacade::createScratchField(IMmsFacade** scratch)
{
  if (scratch == nullptr) return 0x80000002u;
  *scratch = nullptr;
  auto* source = dynamic_cast<MMS::Field*>(m_pField);
  if (source == nullptr) return 0x80000003u;
  // No change notice: what is done to the copy concerns nobody else.
  std::unique_ptr<MMS::Field> copy(new MMS::Field(nullptr, source->getMutex()));
  if (copy == nullptr) return 0x80000003u;
  // The order matters: the copy is stopped while its roots are attached, started again, and then
  // filled with contents.
  if (hlib_failed(copy->stop())) return 0x80000003u;
  HResult r = copyRootDefinitions(source, copy.get());
  if (hlib_failed(r)) return r;
  if (hlib_failed(copy->start(false))) return 0x80000003u;
  if (hlib_failed(r = copyRootContents(source, copy.get()))) return r;
  // The copy gets no filter field. The same task key does not clash, because this task is
  // registered on the copy and not on the source.
  std::unique_ptr<MmsFieldFacade> facade(new MmsFieldFacade(copy.get(), m_TaskKey));
  facade->m_pOwnedField = std::move(copy);
  if (hlib_failed(facade->attach())) return 0x80000003u;
  // The list owns the facade, and the caller gets a plain pointer that is valid until
  // releaseScratchField or the end of this facade.
  m_Scratches.push_back(std::move(facade));
  *scratch = m_Scratches.back().get();
  return 0;
}

void MmsFieldFacade::releaseScratchField(IMmsFacade* scratch)
{
  for (auto it = m_Scratches.begin(); it != m_Scratches.end(); ++it) {
    // Erasing the entry runs the copy's destructor, which removes its task and then deletes its
    // field. A null or unknown pointer matches no entry and changes nothing.
    if (it->get() == scratch) {
      m_Scratches.erase(it);
      return;
    }
  }
}

}  // namespace ComControl

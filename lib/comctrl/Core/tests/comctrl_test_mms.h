#pragma once

// Real memory fields for the link tests: built from the model definitions
// (data/<model>/Descriptor/mms_<Field>.xml) or from definition text, each
// side with its own lock, and a few helpers to change and compare them.

#include "comctrl_MmsFacade.h"

#include "mms_Field.h"
#include "mms_loader.h"
#include "mms_types.h"
#include "zv_source_dir.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One recursive lock for all three levels: enough for tests, where the
// link's thread and the test thread share a field.
class ComCoreFieldLock : public MMS::IMutex {
public:
  HResult lockShared() override { return lock(); }
  HResult unlockShared() override { return unlock(); }
  HResult reservedShared() override { return 0; }
  HResult lockExclusive() override { return lock(); }
  HResult unlockExclusive() override { return unlock(); }
  HResult reservedExclusive() override { return 0; }
  HResult lockControl() override { return lock(); }
  HResult unlockControl() override { return unlock(); }
  HResult reservedControl() override { return 0; }

private:
  HResult lock()
  {
    m_Mutex.lock();
    return 0;
  }
  HResult unlock()
  {
    m_Mutex.unlock();
    return 0;
  }
  std::recursive_mutex m_Mutex;
};

// Change notices go nowhere: the link's thread polls on its tick.
class ComCoreFieldTrigger : public MMS::IEventFlagTrigger {
public:
  HResult raise(bool, std::uint32_t, const MMS::NotifyInfo&) override { return 0; }
};

inline std::string comCoreDataDir()
{
  return zvSourceDir() + "/data";
}

inline std::uint32_t comCoreTextSize(const std::string& s) { return static_cast<std::uint32_t>(s.size() + 1); }

// Loads root rootName of the field from model's definition of fieldName
// (the field must be stopped).
inline HResult comCoreLoadRoot(MMS::Field& field, const std::string& model, const std::string& fieldName,
                               const std::string& rootName)
{
  const std::string dir = comCoreDataDir() + "/" + model + "/Descriptor";
  const std::string file = "mms_" + fieldName + ".xml";
  return MMS::loadDefinitionFile(&field, fieldName.c_str(), comCoreTextSize(fieldName), rootName.c_str(),
                                 comCoreTextSize(rootName), dir.c_str(), comCoreTextSize(dir), file.c_str(),
                                 comCoreTextSize(file), MMS::LOAD_CALLER_MANAGES);
}

// A started field with the default values: the roots are loaded by load.
template <typename Load>
std::unique_ptr<MMS::Field> comCoreMakeField(MMS::IEventFlagTrigger* trigger, MMS::IMutex* lock, Load load,
                                             HResult* result)
{
  std::unique_ptr<MMS::Field> field(new MMS::Field(trigger, lock));
  HResult r = field->stop();
  if (!hlib_failed(r)) r = load(*field);
  if (!hlib_failed(r)) r = field->finishDefinition(true);
  if (!hlib_failed(r)) r = field->start(false);
  *result = hlib_failed(r) ? r : 0;
  return field;
}

inline std::unique_ptr<MMS::Field> comCoreModelField(MMS::IEventFlagTrigger* trigger, MMS::IMutex* lock,
                                                     const std::string& model, const std::string& name,
                                                     HResult* result)
{
  return comCoreMakeField(
      trigger, lock, [&](MMS::Field& f) { return comCoreLoadRoot(f, model, name, name); }, result);
}

inline std::unique_ptr<MMS::Field> comCoreTextField(MMS::IEventFlagTrigger* trigger, MMS::IMutex* lock,
                                                    const std::string& name, const std::string& xml,
                                                    HResult* result)
{
  return comCoreMakeField(
      trigger, lock,
      [&](MMS::Field& f) {
        return MMS::loadDefinitionText(&f, name.c_str(), comCoreTextSize(name), name.c_str(), comCoreTextSize(name),
                                       xml.c_str(), static_cast<std::uint32_t>(xml.size()),
                                       MMS::LOAD_CALLER_MANAGES);
      },
      result);
}

inline std::vector<std::uint8_t> comCoreFieldImage(MMS::IField& field)
{
  std::uint32_t size = 0;
  if (hlib_failed(field.getFieldImageSize(&size)) || size == 0) return {};
  std::vector<std::uint8_t> image(size);
  std::uint32_t written = 0;
  if (hlib_failed(field.exportFieldImage(image.data(), size, &written, MMS::BYTE_ORDER_LITTLE)) || written > size) {
    return {};
  }
  image.resize(written);
  return image;
}

// Writes other values than the present ones into every step-th parameter
// element of the root (by ordinal, from first), as writer. Returns how many
// elements changed.
inline std::uint32_t comCoreScramble(MMS::IField& field, const char* root, std::uint32_t first, std::uint32_t step,
                                     std::uint8_t writer)
{
  std::uint32_t changed = 0;
  for (std::uint32_t ordinal = first;; ordinal += step) {
    std::uint32_t ids[MMS::MAX_LEVELS];
    std::uint32_t indices[MMS::MAX_LEVELS];
    std::uint32_t count = 0;
    if (hlib_failed(field.findByOrdinal(ids, indices, &count, MMS::MAX_LEVELS, root, ordinal))) break;
    std::uint32_t type = 0;
    if (hlib_failed(field.getType(&type, root, ids, count))) continue;
    HVariant current;
    if (hlib_failed(field.getValue(&current, nullptr, root, ids, indices, count, false, 0))) continue;
    HVariant other;
    if (type == MMS::TYPE_STRING) {
      const std::string text = "z" + std::to_string(ordinal % 100);
      if (hlib_failed(other.setString(text.c_str(), 64))) continue;
    } else {
      if (hlib_failed(field.getMaximum(&other, root, ids, count))) continue;
      if (other.isEqual(current) && hlib_failed(field.getMinimum(&other, root, ids, count))) continue;
    }
    if (other.isEqual(current)) continue;
    const HResult r = field.setValue(other, root, ids, indices, count, writer, false, 0, 0, nullptr);
    if (!hlib_failed(r) && (r & 0x100u) != 0) ++changed;
  }
  return changed;
}

// Address of a parameter element by path text and one index per level.
inline bool comCoreAddress(ComControl::IMmsFacade& facade, const char* root, const char* path,
                           const std::vector<std::uint32_t>& indices, ComControl::MmsAddress* out)
{
  if (hlib_failed(facade.resolveAddressText(root, path, out)) || out->depth != indices.size()) return false;
  for (std::uint32_t i = 0; i < out->depth; ++i) out->indices[i] = indices[i];
  return true;
}

inline HVariant comCoreGet(MMS::IField& field, const char* root, const char* path,
                           const std::vector<std::uint32_t>& indices)
{
  HVariant v;
  (void)field.getValueByPath(&v, nullptr, root, path, static_cast<std::uint32_t>(std::strlen(path)), indices.data(),
                             static_cast<std::uint32_t>(indices.size()), false, 0);
  return v;
}

inline HResult comCoreSet(MMS::IField& field, const char* root, const char* path,
                          const std::vector<std::uint32_t>& indices, const HVariant& value, std::uint8_t writer)
{
  return field.setValueByPath(value, root, path, static_cast<std::uint32_t>(std::strlen(path)), indices.data(),
                              static_cast<std::uint32_t>(indices.size()), writer, false, 0, 0, nullptr);
}

/*
 * Keeps a block of named arrays of variant values, with a dirty flag per element, behind a mutex
 * that the block only borrows. attach comes first, since the methods that look up items refuse to
 * work without a usable mutex; define or a successful merge then sets m_Valid, which get,
 * isChanged, dump and the source side of merge require. Single changes are gathered in a
 * SystemInfoLocalData list, without locking, and enter a block through update, while merge carries
 * over a whole block. Both mark an element dirty when its value really differs, and the mark stays
 * until isChanged clears it or the items are dropped.
 */
#include "SystemInfo.h"

#include "AbstractThread.h"
#include "TMSDefs.h"
#include "TMSHeapArray.h"
#include "TMSMutex.h"
#include "ThreadRepository.h"
#include "hlib_string.h"

#include <cstring>

namespace TMS {

// Owns two parallel arrays, each count elements long, and frees them in the destructor. Copying is
// deleted because two copies would free the same arrays.
struct SystemInfo::Item {
  const char* name = nullptr;
  std::uint32_t count = 0;
  std::uint32_t attribute = 0;
  std::uint32_t type = 0;
  HVariant minimum;
  HVariant maximum;
  HVariant defaultValue;
  HVariant* values = nullptr;       // heap array "SystemInfoItem"
  std::uint8_t* dirty = nullptr;    // heap array "SystemInfoDirty", 1: changed

  Item() = default;
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  ~Item() {
    if (values != nullptr) (void)tmsDeleteArray(values);
    if (dirty != nullptr) (void)tmsDeleteArray(dirty);
  }

  // Both arrays, the values starting as copies of the default.
  bool allocate() {
    // When only one array can be had, the destructor frees it, so a caller just drops the item
    // after a false return.
    values = tmsNewArrayOf<HVariant>(0, count, "SystemInfoItem", defaultValue);
    dirty = tmsNewArrayOf<std::uint8_t>(0, count, "SystemInfoDirty", 0);
    return values != nullptr && dirty != nullptr;
  }
};

namespace {

// A copy of one item of a source block, taken under the source's mutex.
struct SysInfoSnapshotItem {
  const char* name;
  std::uint32_t count;
  std::uint32_t attribute;
  std::uint32_t type;
  HVariant minimum;
  HVariant maximum;
  HVariant defaultValue;
  std::vector<HVariant> values;
};

// A null text counts as "0". Every type other than int32 is read as unsigned, so define handles
// strings before it gets here.
bool sysInfoParseNumber(HVariant* out, std::uint32_t type, const char* text) {
  if (type == SYSINFO_TYPE_INT32) {
    std::int32_t v = 0;
    (void)hlib_strtol(&v, text != nullptr ? text : "0", nullptr, 0, 64);
    return !hlib_failed(out->setInt32(v));
  }
  std::uint32_t v = 0;
  (void)hlib_strtoul(&v, text != nullptr ? text : "0", nullptr, 0, 64);
  return !hlib_failed(out->setUInt32(v));
}

// Appends text to a line buffer of 128 bytes, cutting what does not fit.
void sysInfoAppend(char* line, std::size_t* used, const char* text) {
  const std::size_t cap = 128;
  // The + 1 keeps room for the terminator. With *used at 126 and the text " 5", the blank goes to
  // 126, *used becomes 127, the 5 is cut and the terminator lands on 127, the last byte.
  for (const char* p = text; *p != '\0' && *used + 1 < cap; ++p) line[(*used)++] = *p;
  line[*used] = '\0';
}

} // namespace

HResult SystemInfoLocalData::set(const char* name, std::uint32_t index, const HVariant& value) {
  if (name == nullptr) return TMS_E_ARGUMENT;
  for (SystemInfoChange& c : m_Changes) {
    // Names are compared by text, so equal literals at different addresses share one entry.
    // Setting element 0 of a name to 1 and then to 2 leaves one entry holding 2, at its first
    // position in the list.
    if (c.index == index && std::strcmp(c.name, name) == 0) {
      c.value = value;
      return TMS_OK;
    }
  }
  m_Changes.push_back(SystemInfoChange{name, index, value});
  return TMS_OK;
}

// Constructor and destructor are defined here because the header only declares Item, and the map's
// unique_ptr needs the complete type to delete it.
SystemInfo::SystemInfo() = default;

SystemInfo::~SystemInfo() { m_Items.clear(); }

bool SystemInfo::mutexUsable() const { return m_Mutex != nullptr && m_Mutex->isValid(); }

void SystemInfo::clearItems() {
  // Takes no lock itself: callers hold the mutex, except where attach and clear find it unusable
  // and no lock can be had.
  m_Valid = 0;
  m_Items.clear();
}

bool SystemInfo::isValid() const {
  if (!mutexUsable()) return false;
  // Takes the mutex, which is why methods already holding it read m_Valid directly instead of
  // calling this.
  TMSMutexLocker lock(m_Mutex);
  return m_Valid == 1;
}

HResult SystemInfo::attach(TMSMutex* mutex) {
  // Written before any lock can be taken, so attach has to run before other threads use the block.
  // The mutex is not owned and must outlive that use.
  m_Mutex = mutex;
  if (!mutexUsable()) {
    clearItems();
    return TMS_E_MUTEX;
  }
  TMSMutexLocker lock(m_Mutex);
  clearItems();
  return TMS_OK;
}

HResult SystemInfo::define(const SystemInfoDefinition* definitions, std::uint32_t count) {
  if (definitions == nullptr || count == 0) return TMS_E_ARGUMENT;
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  for (std::uint32_t i = 0; i < count; ++i) {
    const SystemInfoDefinition& d = definitions[i];
    if (d.type != SYSINFO_TYPE_INT32 && d.type != SYSINFO_TYPE_UINT32 && d.type != SYSINFO_TYPE_STRING) {
      return TMS_E_ARGUMENT;
    }
    if (d.name == nullptr || d.count == 0) return TMS_E_ARGUMENT;
    // A name already present keeps its values and first definition, so define can be called
    // repeatedly to add items. The new definition is not compared with the old one.
    if (m_Items.count(d.name) != 0) continue;
    auto item = std::make_unique<Item>();
    item->name = d.name;
    item->count = d.count;
    item->attribute = d.attribute;
    item->type = d.type;
    bool ok = true;
    if (d.type == SYSINFO_TYPE_STRING) {
      // For a string, maximum is a length and minimum is fixed at 0. setString takes the length as
      // an int, so a maxLength of 0x80000000 is passed as 0x7FFFFFFF instead of turning negative.
      std::uint32_t maxLength = 0;
      (void)hlib_strtoul(&maxLength, d.maximum != nullptr ? d.maximum : "0", nullptr, 0, 64);
      ok = !hlib_failed(item->minimum.setInt32(0)) && !hlib_failed(item->maximum.setUInt32(maxLength));
      (void)item->defaultValue.setString(d.defaultValue,
                                         maxLength > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(maxLength));
    } else {
      ok = sysInfoParseNumber(&item->minimum, d.type, d.minimum) &&
           sysInfoParseNumber(&item->maximum, d.type, d.maximum) &&
           sysInfoParseNumber(&item->defaultValue, d.type, d.defaultValue);
    }
    if (!ok || !item->allocate()) {
      clearItems();
      return TMS_E_MUTEX;
    }
    // The key is the item's own name pointer, not a copy of the text. Moving the unique_ptr leaves
    // the Item where it is, so reading item->name in the same call is fine.
    m_Items.emplace(item->name, std::move(item));
  }
  m_Valid = 1;
  return TMS_OK;
}

HResult SystemInfo::get(HVariant* value, const char* name, std::uint32_t index) const {
  if (value == nullptr) return TMS_E_ARGUMENT;
  (void)value->clear();
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  // Tested before the name, so a null name on a block that is not valid gives TMS_E_FAIL. The
  // value was cleared earlier and stays so on every failure.
  if (m_Valid != 1) return TMS_E_FAIL;
  if (name == nullptr) return TMS_E_ARGUMENT;
  auto it = m_Items.find(name);
  if (it == m_Items.end() || index >= it->second->count) return TMS_E_NO_TIMER;
  *value = it->second->values[index];
  return TMS_OK;
}

bool SystemInfo::isChanged(const char* name, std::uint32_t index, bool clear) {
  if (name == nullptr || !mutexUsable()) return false;
  TMSMutexLocker lock(m_Mutex);
  if (m_Valid != 1) return false;
  auto it = m_Items.find(name);
  if (it == m_Items.end() || index >= it->second->count) return true;
  const bool changed = it->second->dirty[index] != 0;
  if (clear) it->second->dirty[index] = 0;
  return changed;
}

HResult SystemInfo::clear() {
  if (!mutexUsable()) {
    clearItems();
    return TMS_E_MUTEX;
  }
  TMSMutexLocker lock(m_Mutex);
  clearItems();
  return TMS_OK;
}

HResult SystemInfo::update(const std::vector<SystemInfoChange>& changes) {
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  HResult result = TMS_OK;
  for (const SystemInfoChange& c : changes) {
    auto it = c.name != nullptr ? m_Items.find(c.name) : m_Items.end();
    if (it == m_Items.end() || c.index >= it->second->count) {
      // A bad entry is skipped, not fatal: the entries after it are still applied, and the error
      // is returned at the end.
      result = TMS_E_ARGUMENT;
      continue;
    }
    Item& item = *it->second;
    // Writing an equal value leaves the dirty flag as it was, so repeated commits of the same
    // state do not show up as changes.
    if (item.values[c.index] != c.value) {
      item.values[c.index] = c.value;
      item.dirty[c.index] = 1;
    }
  }
  return result;
}

HResult SystemInfo::merge(const SystemInfo& source) {
  if (&source == this) return TMS_E_ARGUMENT;
  if (!mutexUsable() || !source.mutexUsable()) return TMS_E_MUTEX;

  std::vector<SysInfoSnapshotItem> snapshot;
  {
    TMSMutexLocker lock(source.m_Mutex);
    if (source.m_Valid != 1) return TMS_E_TIMEOUT;
    // The snapshot holds name pointers, not texts, and uses them after the source's lock is gone,
    // so the names must outlive the source's items.
    snapshot.reserve(source.m_Items.size());
    for (const auto& entry : source.m_Items) {
      const Item& s = *entry.second;
      SysInfoSnapshotItem copy{s.name, s.count, s.attribute, s.type, s.minimum, s.maximum, s.defaultValue, {}};
      copy.values.assign(s.values, s.values + s.count);
      snapshot.push_back(std::move(copy));
    }
  }

  TMSMutexLocker lock(m_Mutex);
  // Stays 0 on each early or failing exit below, so get refuses a block that was merged only in
  // part.
  m_Valid = 0;
  HResult result = TMS_OK;
  for (SysInfoSnapshotItem& s : snapshot) {
    auto it = m_Items.find(s.name);
    if (it != m_Items.end()) {
      Item& d = *it->second;
      // The whole definition must agree. Equal counts also make the element loop below stay within
      // both arrays.
      const bool same = std::strcmp(d.name, s.name) == 0 && d.count == s.count && d.attribute == s.attribute &&
                        d.type == s.type && d.minimum == s.minimum && d.maximum == s.maximum &&
                        d.defaultValue == s.defaultValue;
      if (!same) {
        result = TMS_E_ARGUMENT;
        continue;
      }
      for (std::uint32_t i = 0; i < d.count; ++i) {
        // With {0, 0} here and {0, 5} in the source, only element 1 is written and marked. The
        // source's own dirty flags play no part, and marks already set here are kept.
        if (d.values[i] != s.values[i]) {
          d.values[i] = s.values[i];
          d.dirty[i] = 1;
        }
      }
      continue;
    }
    auto item = std::make_unique<Item>();
    item->name = s.name;
    item->count = s.count;
    item->attribute = s.attribute;
    item->type = s.type;
    item->minimum = s.minimum;
    item->maximum = s.maximum;
    item->defaultValue = s.defaultValue;
    if (!item->allocate()) {
      clearItems();
      return TMS_E_MUTEX;
    }
    for (std::uint32_t i = 0; i < item->count; ++i) {
      item->values[i] = s.values[i];
      // An item new to this block is marked dirty throughout, even where its values equal the
      // default, so isChanged and dump(true) report it.
      item->dirty[i] = 1;
    }
    m_Items.emplace(item->name, std::move(item));
  }
  if (result == TMS_OK) m_Valid = 1;
  return result;
}

HResult SystemInfo::dump(bool onlyChanged) const {
  if (!mutexUsable()) return TMS_E_MUTEX;
  TMSMutexLocker lock(m_Mutex);
  if (m_Valid != 1) return TMS_E_FAIL;
  AbstractThread* out = getCurrentThread();
  for (const auto& entry : m_Items) {
    const Item& item = *entry.second;
    if (onlyChanged) {
      bool any = false;
      // One dirty element is enough to print the whole item; the changed elements are told apart
      // by the "*" appended below.
      for (std::uint32_t i = 0; i < item.count && !any; ++i) any = item.dirty[i] != 0;
      if (!any) continue;
    }
    char line[128];
    (void)hlib_snprintf(line, sizeof(line), nullptr, "    [%s] =", item.name);
    std::size_t indent = std::strlen(line);
    // Continuation lines are indented to the width of the header, 11 for a name of three letters.
    // The cap of 64 leaves 64 bytes of the line, so a long name cannot push each continuation line
    // straight over the flush limit.
    if (indent > 64) indent = 64;
    std::size_t used = std::strlen(line);
    bool pending = false;
    for (std::uint32_t i = 0; i < item.count; ++i) {
      char value[128];
      const HVariant& v = item.values[i];
      if (item.type == SYSINFO_TYPE_INT32) {
        (void)hlib_snprintf(value, sizeof(value), nullptr, " %d", v.toInt());
      } else if (item.type == SYSINFO_TYPE_UINT32) {
        (void)hlib_snprintf(value, sizeof(value), nullptr, " %u", static_cast<std::uint32_t>(v.toInt()));
      } else {
        const char* text = v.toString();
        (void)hlib_snprintf(value, sizeof(value), nullptr, " \"%s\"", text != nullptr ? text : "");
      }
      sysInfoAppend(line, &used, value);
      if (item.dirty[i] != 0) sysInfoAppend(line, &used, "*");
      pending = true;
      // Flushes once used reaches 89, as 128 - 89 = 39, which keeps room for a further number, its
      // mark and the newline.
      if (sizeof(line) - used < 40) {
        sysInfoAppend(line, &used, "\n");
        (void)out->log("%s", line);
        used = 0;
        line[0] = '\0';
        for (std::size_t k = 0; k < indent; ++k) sysInfoAppend(line, &used, " ");
        // Only the indent is in the buffer now. If this was the last element, pending keeps the
        // blank line from being logged.
        pending = false;
      }
    }
    if (pending) {
      sysInfoAppend(line, &used, "\n");
      (void)out->log("%s", line);
    }
  }
  return TMS_OK;
}

} // namespace TMS

#pragma once

#include "ThreadMessage.h"
#include "hlib_result.h"
#include "hlib_variant.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// System information: the small set of process-wide state values every
// thread must know (product, memory ready, run mode, ...). Each item is a
// named array of HVariant values of one type with a dirty flag per element.
//
// Every thread holds a current and a pending block and a private list of
// changes. A thread commits its changes into its parent's pending block; the
// root system thread publishes its pending block into its current block and
// tells its children, which pull the root's current block into their own.
//
// A block is guarded by its owning thread's "TMSThread" mutex. A merge never
// holds two blocks' mutexes at once: it copies the source under the source's
// mutex, then applies the copy under the destination's, so the direction of a
// merge in the thread tree cannot deadlock.
namespace TMS {

class TMSMutex;

struct SystemInfoDefinition {
  const char* name;         // not copied: a literal
  std::uint32_t count;      // elements of the item's array
  std::uint32_t attribute;  // 0 in every definition
  std::uint32_t type;       // 1 int32, 2 uint32, 3 string
  const char* minimum;      // types 1, 2: a number literal
  const char* maximum;      // types 1, 2: a number; type 3: maximum length
  const char* defaultValue; // types 1, 2: a number; type 3: the initial text
};

constexpr std::uint32_t SYSINFO_TYPE_INT32 = 1;
constexpr std::uint32_t SYSINFO_TYPE_UINT32 = 2;
constexpr std::uint32_t SYSINFO_TYPE_STRING = 3;

// One change of a thread's private list.
struct SystemInfoChange {
  const char* name;
  std::uint32_t index;
  HVariant value;
};

class SystemInfoLocalData {
public:
  SystemInfoLocalData() = default;
  virtual ~SystemInfoLocalData() = default;

  // An entry with the same name text and index gets the new value, else a
  // new entry is appended. 0x80000002 for a null name.
  HResult set(const char* name, std::uint32_t index, const HVariant& value);
  void clear() { m_Changes.clear(); }
  const std::vector<SystemInfoChange>& changes() const { return m_Changes; }

private:
  std::vector<SystemInfoChange> m_Changes;
};

class SystemInfo {
public:
  struct Item;

  SystemInfo();
  virtual ~SystemInfo();

  SystemInfo(const SystemInfo&) = delete;
  SystemInfo& operator=(const SystemInfo&) = delete;

  // Stores the mutex and clears the block.
  HResult attach(TMSMutex* mutex);
  // 0x80000002 for null/0 or a definition of another type (items before it
  // stay); 0x80000004 when an array cannot be had (block cleared).
  HResult define(const SystemInfoDefinition* definitions, std::uint32_t count);
  // 0; 0x80000000 while not valid; 0x80000002 null name; 0x80000009 absent
  // name or index (value Empty).
  HResult get(HVariant* value, const char* name, std::uint32_t index) const;
  // The element's dirty flag (cleared when clear is true); true for an
  // absent name or index; false while not valid or for a null name.
  bool isChanged(const char* name, std::uint32_t index, bool clear);
  HResult clear();
  HResult dump(bool onlyChanged) const;
  // Applies a change list (the valid flag is not looked at): 0, or
  // 0x80000002 when an entry named an absent item or a bad index.
  HResult update(const std::vector<SystemInfoChange>& changes);
  // Merges the source into this block: 0x80000002 for the same block or when
  // an item's definition differs (the block is then not valid), 0x80000003
  // when the source is not valid, 0x80000004 for an invalid mutex or no
  // memory.
  HResult merge(const SystemInfo& source);

  bool isValid() const;

private:
  [[nodiscard]] bool mutexUsable() const;
  void clearItems();

  std::uint32_t m_Valid = 0;
  std::map<const char*, std::unique_ptr<Item>, MessageNameLess> m_Items;
  TMSMutex* m_Mutex = nullptr;
};

} // namespace TMS

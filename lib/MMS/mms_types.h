#pragma once

#include "mms_result.h"
#include "hlib_variant.h"

#include <cstddef>
#include <cstdint>

// Types and small interfaces shared by every part of the parameter memory.
namespace MMS {

// Parameter type codes: the low byte is the element size, the high byte the class.
constexpr std::uint32_t TYPE_NONE = 0x000;
constexpr std::uint32_t TYPE_INT8 = 0x001;
constexpr std::uint32_t TYPE_INT16 = 0x002;
constexpr std::uint32_t TYPE_INT32 = 0x004;
constexpr std::uint32_t TYPE_BIT = 0x100;
constexpr std::uint32_t TYPE_UINT8 = 0x101;
constexpr std::uint32_t TYPE_UINT16 = 0x102;
constexpr std::uint32_t TYPE_UINT32 = 0x104;
constexpr std::uint32_t TYPE_STRING = 0x201;
constexpr std::uint32_t TYPE_REAL = 0x304;

constexpr std::uint32_t NAME_SIZE = 24;     // names: 1..23 bytes and a NUL
constexpr std::uint32_t VERSION_SIZE = 12;  // version text and a NUL
constexpr std::uint32_t HASH_SIZE = 36;     // 32 hex digits, zero-filled
constexpr std::uint32_t MAX_LEVELS = 5;     // levels of a handle below the root collection
constexpr std::uint32_t MAX_ARRAY = 65535;

// Change classes (the bits of a task's mask that refuse them).
constexpr std::uint32_t CHANGE_WRITE = 0;   // an ordinary write
constexpr std::uint32_t CHANGE_LINK = 1;    // made in the link pass of a write
constexpr std::uint32_t CHANGE_IMPORT = 2;  // made by an image import
constexpr std::uint32_t CHANGE_IMPORT_LINK = 3;

// Adjust flags of a write.
constexpr std::uint32_t ADJUST_REFUSE_ABOVE_MAX = 0x1;
constexpr std::uint32_t ADJUST_REFUSE_BELOW_MIN = 0x2;
constexpr std::uint32_t ADJUST_REFUSE_OFF_STEP = 0x4;

// Import flags of importImage and its siblings.
constexpr std::uint32_t IMPORT_AS_IMPORT_CLASS = 0x01;  // mark with change class 2
constexpr std::uint32_t IMPORT_NO_NOTICE = 0x02;        // the field raises no notice
constexpr std::uint32_t IMPORT_LINK_PASS = 0x10;        // run the link pass afterwards

// Byte-order modes of the binary images.
constexpr std::uint32_t BYTE_ORDER_NATIVE = 0;
constexpr std::uint32_t BYTE_ORDER_LITTLE = 1;
constexpr std::uint32_t BYTE_ORDER_BIG = 2;

// Library heap (heap 0, tag "MMS Wrap").
[[nodiscard]] void* mmsAlloc(std::size_t size);
void mmsFree(void* block);

// One record of a change notice: the offset of the next record from the notice
// base (0 ends) and the task key.
struct TaskKeyRecord {
    std::int64_t next;
    std::uint32_t key;
};

// A change notice: the base address of a task item list and the offset of the
// first key record from that base. Walked with nextTaskKey.
struct NotifyInfo {
    const void* base = nullptr;
    std::int64_t offset = 0;
};

// Returns the record at base + offset and moves the offset to the record's
// next one; null at offset 0 or for a null base.
[[nodiscard]] const TaskKeyRecord* nextTaskKey(NotifyInfo* notice);

// What one pass over a task's dirty flags found (Root::drainDirty). paths
// are node paths (ids only); a path matches a changed parameter whose ids
// begin with it, whatever its array indices. hits[i] is set, never cleared,
// when a changed parameter lies below paths[i].
struct DirtyDrain {
    const std::uint32_t* const* paths = nullptr;
    const std::uint32_t* depths = nullptr;
    std::uint32_t pathCount = 0;
    bool* hits = nullptr;
    bool any = false;  // a changed parameter was found
};

// The three-level lock of a memory field. Implemented by the device-control
// layer; each level is recursive for its owning thread there.
class IMutex {
public:
    virtual ~IMutex() = default;
    virtual HResult lockShared() = 0;
    virtual HResult unlockShared() = 0;
    virtual HResult reservedShared() = 0;
    virtual HResult lockExclusive() = 0;
    virtual HResult unlockExclusive() = 0;
    virtual HResult reservedExclusive() = 0;
    virtual HResult lockControl() = 0;
    virtual HResult unlockControl() = 0;
    virtual HResult reservedControl() = 0;
};

// Wakes the tasks listed in a change notice. Called inside the field lock.
class IEventFlagTrigger {
public:
    virtual ~IEventFlagTrigger() = default;
    virtual HResult raise(bool includeOrigin, std::uint32_t originKey, const NotifyInfo& notice) = 0;
};

// Asked before a value is stored: true leaves the element unchanged.
class ISetChecker {
public:
    virtual ~ISetChecker() = default;
    virtual bool check(std::uint8_t lastWriter, std::uint8_t writerId) = 0;
};

// Target of a root's order notifier: told the element ordinal of every change.
class ISetOrderNotify {
public:
    virtual ~ISetOrderNotify() = default;
    virtual void release() = 0;
    virtual HResult notify(std::uint32_t ordinal) = 0;
};

// Allocator behind a memory wrapper (the library heap when none is given).
class IAllocator {
public:
    virtual ~IAllocator() = default;
    virtual void* allocate(std::size_t size) = 0;
    virtual void free(void* block) = 0;
};

// Describes the storage of a root so that another root can attach to it or
// adopt it (getMemoryInfo, attach, adopt, copyMemoryFrom).
struct RootMemoryInfo {
    std::uint32_t descriptorSize = sizeof(RootMemoryInfo);
    void* rootNode = nullptr;
    std::uint32_t poolSize = 0;
    void* stringArea = nullptr;
    std::uint32_t stringAreaSize = 0;
    void* tagArea = nullptr;
    std::uint32_t tagAreaSize = 0;
    void* dataImage = nullptr;
    std::uint32_t dataImageSize = 0;
    void* taskList = nullptr;
    std::uint32_t taskListSize = 0;
    void* writerBytes = nullptr;
    std::uint32_t writerByteCount = 0;
    void* linkTable = nullptr;
    char fieldName[NAME_SIZE] = {};
    char version[VERSION_SIZE] = {};
    std::uint32_t taskCount = 0;
    std::uint32_t depth = 0;
    std::uint32_t linkSlotCount = 0;
};

// Attributes of one parameter (getParameterInfo).
struct ParameterInfo {
    std::uint32_t type = 0;
    HVariant minimum;
    HVariant maximum;
    HVariant defaultValue;
    HVariant step;
    HVariant nominal;
    std::uint32_t unitSize = 0;
    char unit[4] = {};
    std::uint32_t scaling = 1;
    std::uint32_t kind = 0;
};

}  // namespace MMS

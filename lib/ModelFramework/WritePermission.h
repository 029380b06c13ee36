#pragma once

#include "hlib_result.h"

#include <cstdint>

class HVariant;

// The user-level gate of every write of the model framework.
//
// The framework knows nothing of user levels: the application's user-level
// module installs a permission object at start-up (setWritePermission) and
// removes it before it goes away. Without one every write is permitted.
//
// Every write path of the framework (a handle's setValue, a core's setValue
// by index address, the collection's setValue, the simple core's setValue)
// passes checkWrite before anything is written, so no path can bypass the
// user level.
//
// Threads: the GUI thread (like the cores). Install and remove the object
// while no write runs.
namespace ModelFramework {

class IWritePermission {
public:
    virtual ~IWritePermission() = default;
    // Whether the writer may write the element: accessName is the memory
    // root's name, ids the node identifiers and indices the element indices
    // of count levels.
    virtual bool isPermitted(const char* accessName, const std::uint32_t* ids, const std::uint32_t* indices,
                             std::uint32_t count, std::uint32_t writer) = 0;
    // Told once per refused write that would have changed the value (the
    // console raises "WMID_PERMISSION_DENIED").
    virtual void notifyPermissionDenied() = 0;
};

void setWritePermission(IWritePermission* permission);
[[nodiscard]] IWritePermission* getWritePermission();

// True for an empty or missing access name and when no permission object is
// installed; otherwise the object's answer.
[[nodiscard]] bool isWritePermitted(const char* accessName, const std::uint32_t* ids,
                                    const std::uint32_t* indices, std::uint32_t count, std::uint32_t writer);

// Reads the element's current value for checkWrite.
class ICurrentValueReader {
public:
    virtual ~ICurrentValueReader() = default;
    virtual HVariant readCurrentValue() = 0;
};

// 0 when the write may go ahead. Otherwise 0x8000000b, after telling the
// permission object when newValue differs from the current value (read
// through reader only then).
[[nodiscard]] HResult checkWrite(const char* accessName, const std::uint32_t* ids, const std::uint32_t* indices,
                                 std::uint32_t count, std::uint32_t writer, const HVariant& newValue,
                                 ICurrentValueReader& reader);

}  // namespace ModelFramework

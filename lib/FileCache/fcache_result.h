#pragma once

#include "hlib_result.h"

// Result codes of the file layers (containers, file blocks, archives, INI
// files, virtual directories, file accessors). The low 16 bits of a failed
// container load or save are mapped by the callers to messages: 3 format
// error, 4 access error, anything else another error.
namespace FILECACHE {

constexpr HResult FCACHE_OK = 0;
// General failure: null path, invalid container, and the only failure code
// of the archive, INI and virtual-directory operations.
constexpr HResult FCACHE_E_FAIL = 0x80000000u;
// Bad argument (null accessor, bad level, bad id size, ...).
constexpr HResult FCACHE_E_ARGUMENT = 0x80000001u;
// Operation not allowed in the block's state (kind missing, writing a block
// that is not valid).
constexpr HResult FCACHE_E_STATE = 0x80000002u;
// Format error: short read, size over the limit or beyond the file, block
// not valid, end block missing, unsafe stored path, no block at an iterator.
constexpr HResult FCACHE_E_FORMAT = 0x80000003u;
// FileAccessor in the wrong state (a file open already, or none open); shares
// its value with FCACHE_E_FORMAT.
constexpr HResult FCACHE_E_ACCESSOR_STATE = 0x80000003u;
// File access: open, seek, read or write failed; no stored path.
constexpr HResult FCACHE_E_ACCESS = 0x80000004u;
// Memory exhausted, or no block object could be created for a kind.
constexpr HResult FCACHE_E_MEMORY = 0x80000005u;
// writeFile on a file block whose content is not held in memory, or saving a
// block whose body is neither held nor obtainable from its source.
constexpr HResult FCACHE_E_NO_CONTENT = 0x80000006u;
// A load or save stopped by its abort byte; the previous file and the
// container's previous contents are left as they were.
constexpr HResult FCACHE_E_ABORTED = 0x80000007u;
// Bad argument at the file-system layer (null path, bad mode or origin).
constexpr HResult FCACHE_E_BAD_ARGUMENT = 0x8000f000u;

}  // namespace FILECACHE

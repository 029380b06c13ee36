#pragma once

#include "hlib_result.h"

// Result codes of the parameter memory (namespace MMS).
// Failures have bit 31 set; successful results may carry information bits.
namespace MMS {

constexpr HResult MMS_OK = 0;
constexpr HResult MMS_E_FAIL = 0x80000000u;         // generic failure (lock objects)
constexpr HResult MMS_E_INTERNAL = 0x80000001u;     // no such type / internal failure / no list
constexpr HResult MMS_E_ARGUMENT = 0x80000002u;     // bad argument, malformed image
constexpr HResult MMS_E_NOMEMORY = 0x80000003u;     // out of memory
constexpr HResult MMS_E_STATE = 0x80000004u;        // wrong state
constexpr HResult MMS_E_NOTSET = 0x80000005u;       // attribute not set / some defaults not written
constexpr HResult MMS_E_NOTFOUND = 0x80000006u;     // bad path, id, index, no such root
constexpr HResult MMS_E_NOTHING = 0x80000007u;      // nothing found
constexpr HResult MMS_E_RANGE = 0x80000008u;        // out of range, too deep
constexpr HResult MMS_E_EXISTS = 0x80000009u;       // already exists / already registered
constexpr HResult MMS_E_UNSUPPORTED = 0x8000000au;  // not supported

// Information bits of non-negative results.
constexpr HResult MMS_R_CHANGED = 0x100;   // a value changed (reads: a flag was cleared)
constexpr HResult MMS_R_ADJUSTED = 0x200;  // the value was clamped or snapped
constexpr HResult MMS_R_LINKED = 0x800;    // a link plug-in took the change over
constexpr HResult MMS_R_FOUND = 0x8000;    // found, or already running
constexpr HResult MMS_R_WALKED = 8;        // nextIndexInRange: the box has been walked completely

// Definition loader results.
constexpr HResult MMS_E_LOAD_ARGUMENT = 0x80010000u;
constexpr HResult MMS_E_LOAD_PARSE = 0x80010010u;
constexpr HResult MMS_E_LOAD_FINISH = 0x80010011u;
constexpr HResult MMS_E_LOAD_OPEN = 0x80010020u;
constexpr HResult MMS_E_LOAD_MEMORY = 0x80010080u;

}  // namespace MMS

#pragma once

#include "hlib_result.h"

// Result codes of the model framework (bit 31 set = failure).
namespace ModelFramework {

constexpr HResult MF_OK = 0;
constexpr HResult MF_E_REFUSED_BY_FIELD = 0x80000002u;  // field refused; bad address; level out of range
constexpr HResult MF_E_WRONG_KIND = 0x80000004u;        // value or attribute of a collection node
constexpr HResult MF_E_BUFFER = 0x80000005u;            // buffer too small; length 0
constexpr HResult MF_E_NO_MEMORY = 0x8000000au;         // a handle could not be made
constexpr HResult MF_E_DENIED = 0x8000000bu;            // missing argument; write refused
constexpr HResult MF_E_NO_SOURCE = 0x8000000cu;         // no field, detached handle, short index address
constexpr HResult MF_E_RANGE = 0x8000000du;             // unknown node, index beyond the array
constexpr HResult MF_E_FILE = 0x800000ffu;              // file cannot be opened

// Handle status values.
constexpr int MF_STATUS_DETACHED = -1;
constexpr int MF_STATUS_READ_ONLY = 1;
constexpr int MF_STATUS_PARAMETER = 3;
constexpr int MF_STATUS_NODE = 19;

// Notification reasons.
constexpr unsigned MF_REASON_VALUE = 1;
constexpr unsigned MF_REASON_DETACHED = 16;

// Model type values (getType).
constexpr int MF_TYPE_NODE = 0x100;
constexpr int MF_TYPE_INT8 = 0x1;
constexpr int MF_TYPE_INT16 = 0x2;
constexpr int MF_TYPE_INT32 = 0x4;
constexpr int MF_TYPE_UINT8 = 0x8;
constexpr int MF_TYPE_UINT16 = 0x10;
constexpr int MF_TYPE_UINT32 = 0x20;
constexpr int MF_TYPE_STRING = 0x40;
constexpr int MF_TYPE_FLOAT = 0x80;

}  // namespace ModelFramework

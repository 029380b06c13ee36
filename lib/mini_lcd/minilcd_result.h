#pragma once

#include "hlib_result.h"

// Result codes of the mini-LCD library (0 success, bit 31 failure).
namespace MINILCD {

constexpr HResult MINILCD_OK = 0;
constexpr HResult MINILCD_E_FAIL = 0x80000000u;            // a heap refused a release
constexpr HResult MINILCD_E_ARGUMENT = 0x80000001u;        // bad argument
constexpr HResult MINILCD_E_UNSUPPORTED = 0x80000002u;     // not supported by this class or format
constexpr HResult MINILCD_E_MEMORY = 0x80000003u;          // out of memory, payload too short, unsupported format
constexpr HResult MINILCD_E_NOT_FOUND = 0x80000004u;       // not found, or a step failed
constexpr HResult MINILCD_E_NOT_CREATED = 0x80000005u;     // not created (or not attached); malformed data
constexpr HResult MINILCD_E_ALREADY_CREATED = 0x80000006u; // already created
constexpr HResult MINILCD_E_BASE_LAYER = 0x80000007u;      // the base layer was not created
constexpr HResult MINILCD_E_SOME_TARGETS = 0x80000008u;    // at least one of several targets failed

}  // namespace MINILCD

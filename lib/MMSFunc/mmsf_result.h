#pragma once

#include "hlib_result.h"

// Result codes of the file functions (namespace MMSFUNC). Operations answer
// 0 for success; the failure codes carry the meaning their operation gives.
namespace MMSFUNC {

constexpr HResult MMSF_OK = 0;
constexpr HResult MMSF_E_FAIL = 0x80000000u;          // generic failure, no entry, bad argument
constexpr HResult MMSF_E_NOTALLOWED = 0x80000001u;    // not allowed now / list full / block step failed
constexpr HResult MMSF_E_NOTINIT = 0x80000002u;       // wrapper not initialised / initialised twice
constexpr HResult MMSF_E_NOMEMORY = 0x80000003u;      // object cannot be made
constexpr HResult MMSF_E_INVALID = 0x80000005u;       // container not valid / buffer cannot be had
constexpr HResult MMSF_E_PROTECTED = 0x80000007u;     // item protected
constexpr HResult MMSF_E_NOTREAD = 0x80000008u;       // information not read / inner list set-up failed
constexpr HResult MMSF_E_WRONGTYPE = 0x80000009u;     // container of another type or family
constexpr HResult MMSF_E_NOITEM = 0x8000000au;        // scene item gone
constexpr HResult MMSF_E_PERMISSION = 0x8000000eu;    // user level forbids the write

// The refusals of a swap of several files as one (FileSwap::commit): each
// changes nothing and is logged with its reason.
constexpr HResult MMSF_E_SWAP_BUSY = 0x80000020u;      // another commit of the same record runs (its lock is held)
constexpr HResult MMSF_E_SWAP_UNSETTLED = 0x80000021u; // a record of an earlier commit stands (not yet settled)
constexpr HResult MMSF_E_SWAP_SOURCE = 0x80000022u;    // a source cannot be read whole (what it holds is unknown)
constexpr HResult MMSF_E_SWAP_LOCK = 0x80000023u;      // the record's lock cannot be taken (its folder refuses it)
constexpr HResult MMSF_E_SWAP_TARGET = 0x80000024u;    // a target cannot be replaced (a folder stands there)

}  // namespace MMSFUNC

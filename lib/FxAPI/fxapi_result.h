#pragma once

#include "hlib_result.h"

// Result codes of the effect parameter access (bit 31 set = failure).
namespace FXAPI {

constexpr HResult FXAPI_OK = 0;
// Every refusal of the effect access: no model collection, no plug-in name,
// no effect type, a slot beyond the effect's rows, an unknown parameter
// name, a value that is not a number, an unbound or refused handle.
constexpr HResult FXAPI_E_FAIL = 0x80000000u;

}  // namespace FXAPI

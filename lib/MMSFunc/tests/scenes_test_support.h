#pragma once

#include "mmsf_test_support.h"

// Shared bits of the scene tests of the generic library.
namespace scenestest {

inline const char* kSelectorsKey = "selectors";

}  // namespace scenestest

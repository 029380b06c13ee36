#pragma once

#include "hlib_result.h"

// The compiled-in resource tree of the program: the pictures of the console
// screens and the editor (":/Common/...", ":/Editor/...", drawn at build time
// from resources/pictures.csv) and the licence texts (":/Licence/...").
namespace ZORVAN {

// Registers the resource tree. Called once by the program at start, before
// any picture is loaded; further calls do nothing and answer 0. Answers
// 0x80000000 when the picture tree cannot be registered. Main thread only.
[[nodiscard]] HResult registerResources();

// Removes the picture tree again (at exit). Pictures loaded before stay valid.
void unregisterResources();

// Number of bytes of the compiled-in picture tree (for diagnostics).
[[nodiscard]] unsigned long pictureTreeSize();

}  // namespace ZORVAN

#pragma once

#include "hlib_result.h"

#include <array>
#include <cstdint>
#include <functional>

namespace MMSFUNC {
class ISceneList;
class ILibraryList;
class IFileList;
}  // namespace MMSFUNC

// What the console-event appliers and the copy buffer need of the lists and
// of the sync-status counters, reached through one table of functions that
// the device-control side installs once its lists are open (and clears before
// it closes them). Until then every entry answers none, and the operations
// that need it fail with their "not available" code.
//
// Threads: install before the users run; the entries are read from the sync
// thread and the Qt GUI thread (each read takes a copy under a lock).
namespace ZORVAN {

// The eight sync-status counters in record order: scene bank 0 initial and
// requested, scene bank 1 initial and requested, then the same for the
// library lists.
using ZorvanSyncCounters = std::array<std::int32_t, 8>;

struct ZorvanLinkServices {
  // Scene list of bank 0 (A) or 1 (B); null when there is none.
  std::function<MMSFUNC::ISceneList*(std::int32_t bank)> sceneList;
  // Library list 0 or 1; null when there is none.
  std::function<MMSFUNC::ILibraryList*(std::int32_t index)> libraryList;
  // The project file list; null when there is none.
  std::function<MMSFUNC::IFileList*()> fileList;
  // Writes the counters received from unit 0..14 into its "DirSyncFrom"
  // counters.
  std::function<HResult(std::uint32_t unitIndex, const ZorvanSyncCounters& counters)> writeSyncStatus;
};

void setLinkServices(const ZorvanLinkServices& services);
// A copy of the installed table.
[[nodiscard]] ZorvanLinkServices getLinkServices();

// Conveniences over the installed table (null or 0x80000000 without entry).
[[nodiscard]] MMSFUNC::ISceneList* linkSceneList(std::int32_t bank);
[[nodiscard]] MMSFUNC::ILibraryList* linkLibraryList(std::int32_t index);
[[nodiscard]] MMSFUNC::IFileList* linkFileList();

}  // namespace ZORVAN

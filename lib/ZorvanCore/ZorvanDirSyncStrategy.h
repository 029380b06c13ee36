#pragma once

#include "comctrl_DirectorySynchronizer.h"
#include "hlib_result.h"

#include <cstdint>
#include <string>

// Which files of a scene or library folder take part in the directory
// synchronisation with a console (those with the folder's own extension), and
// the memory counters of that synchronisation's progress: per unit, per bank
// and per direction, in the "ConsoleStatus" field.
//
// Threads: the strategy holds only constant data after init and may be used
// by any thread. The counter functions read and write through the memory
// addresses, each access under the field's own lock.
namespace ZORVAN {

class ZorvanDirSyncStrategy : public ComControl::IDirSyncStrategy {
public:
    ZorvanDirSyncStrategy() = default;
    ~ZorvanDirSyncStrategy() override = default;

    // context: kept for the owner, never read here; extension without the
    // dot (null: empty, every file takes part). 0.
    HResult init(void* context, const char* extension);
    // True for a null name, a name without a dot, or a name whose text after
    // the last dot differs from the extension (ASCII case ignored).
    [[nodiscard]] bool isExcluded(const char* fileName) override;

    [[nodiscard]] void* getContext() const { return m_context; }
    [[nodiscard]] const std::string& getExtension() const { return m_extension; }

private:
    void* m_context = nullptr;
    std::string m_extension;
};

// One unit's eight counters: scene bank 0 initial/requested, scene bank 1
// initial/requested, library bank 0 initial/requested, library bank 1
// initial/requested.
struct ZorvanSyncStatus {
    std::int32_t counters[8] = {};
    bool operator==(const ZorvanSyncStatus& other) const;
    bool operator!=(const ZorvanSyncStatus& other) const { return !(*this == other); }
};

// Writes the record into the "DirSyncFrom" (from) or "DirSyncTo" counters of
// the unit. 0, or 0x80000000 (nothing written) when an address cannot be
// bound or the unit index is out of range.
[[nodiscard]] HResult writeSyncStatus(const ZorvanSyncStatus& status, std::int32_t unit, bool from);
// True when no initial synchronisation of that kind is under way in that
// direction: every "InitSyncNum" counter of every unit and bank is 0, or the
// counters cannot be read. Any counter other than 0 (a negative one from a
// peer as well) means busy.
[[nodiscard]] bool isSceneSyncIdle(bool from);
[[nodiscard]] bool isLibrarySyncIdle(bool from);

}  // namespace ZORVAN

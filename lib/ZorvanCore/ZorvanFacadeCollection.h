#pragma once

#include "ZorvanMMSFieldDescriptor.h"

#include "hlib_result.h"

#include <cstdint>
#include <memory>

namespace DeviceControl {
class IFacade;
}
namespace MMSFUNC {
class AbstractFilter;
}
namespace TMS {
class AbstractThread;
}

// One thread's facades on the eighteen memory fields 0 to 17 (every field of
// the descriptor table but "Fading"), opened through the memory broker, and
// for the console link one communication filter per field that lists filter
// paths (only "ConsoleSetup").
//
// Threads: used by its owner's thread only; the broker serialises its own
// operations. Log lines go to the owner's log (dropped without an owner).
namespace ZORVAN {

class ZorvanFacadeCollection {
public:
    ZorvanFacadeCollection();
    // Releases everything, logging nothing: the owner may be gone already.
    virtual ~ZorvanFacadeCollection();
    ZorvanFacadeCollection(const ZorvanFacadeCollection&) = delete;
    ZorvanFacadeCollection& operator=(const ZorvanFacadeCollection&) = delete;

    // Stores the name (not copied: the caller keeps it alive) and the log
    // owner (not owned; used by init, buildFacade and releaseFacade only); 0.
    HResult init(const char* name, TMS::AbstractThread* owner);
    // Releases, then opens every field's facade (subscription id 0: the
    // calling thread's task id) and, with filters, the communication filters.
    // 0x80000000 without a name or when any field failed (logged; the others
    // stay open).
    HResult buildFacade(bool subscribe, std::int32_t notificationKind, std::uint32_t subscriptionId, bool withFilters);
    // 0x80000000 without a name or when any release failed.
    HResult releaseFacade();
    // Null when not open or the index is above 17.
    [[nodiscard]] DeviceControl::IFacade* getFacade(std::uint32_t index) const;
    // The field name of rows 0 to 17, null otherwise.
    static const char* getFieldName(std::uint32_t index);
    // The filter bitmap and its size; null / 0 without a filter.
    [[nodiscard]] const std::uint8_t* getFilterData(std::uint32_t index) const;
    [[nodiscard]] std::uint32_t getFilterSize(std::uint32_t index) const;
    // Clears every open facade's change marks of its subscription; 0.
    HResult clearChangeMarks();

private:
    void log(const char* format, const char* a, const char* b = nullptr, std::uint32_t n = 0);
    HResult makeFilter(std::uint32_t index, const MMSFieldDescriptor& row);

    const char* m_name = nullptr;
    TMS::AbstractThread* m_owner = nullptr;
    DeviceControl::IFacade* m_facades[kMMSLinkedFieldCount] = {};
    std::unique_ptr<MMSFUNC::AbstractFilter> m_filters[kMMSLinkedFieldCount];
};

}  // namespace ZORVAN

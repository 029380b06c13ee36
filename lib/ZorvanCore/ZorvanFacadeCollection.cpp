/*
 * Opens, hands out and releases one facade per linked memory field through the broker, with a
 * communication filter for fields that need one. init must come first, since buildFacade and
 * releaseFacade refuse to work without a name. Both walk the descriptor table and go on after a
 * failing row, reporting the failure at the end. The facade and filter arrays share the table's
 * index, so a row is used only when its own index equals its position.
 */
#include "ZorvanFacadeCollection.h"

#include "AbstractThread.h"
#include "devctrl_Broker.h"
#include "devctrl_Facade.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_Filter.h"
#include "mmsf_MMSAddress.h"

namespace ZORVAN {

ZorvanFacadeCollection::ZorvanFacadeCollection() = default;

// If init never ran, releaseFacade returns at once for want of a name; nothing can have been
// opened then.
ZorvanFacadeCollection::~ZorvanFacadeCollection()
{
    // The owner is not owned and may be gone first (a thread object ended
    // before the object holding this collection): the last release logs
    // nothing through it.
    m_owner = nullptr;
    (void)releaseFacade();
}

HResult ZorvanFacadeCollection::init(const char* name, TMS::AbstractThread* owner)
{
    m_name = name;
    m_owner = owner;
    return 0;
}

// Serves two shapes of format: two strings when b is given, otherwise a string and a number. A
// format with a single placeholder takes the second form and leaves the number unused.
void ZorvanFacadeCollection::log(const char* format, const char* a, const char* b, std::uint32_t n)
{
    if (m_owner == nullptr) {
        return;
    }
    if (b != nullptr) {
        (void)m_owner->log(format, a, b);
    } else {
        (void)m_owner->log(format, a, n);
    }
}

HResult ZorvanFacadeCollection::makeFilter(std::uint32_t index, const MMSFieldDescriptor& row)
{
    auto filter = std::make_unique<MMSFUNC::AbstractFilter>();
    MMSFUNC::FieldCollectionForQZ fields;
    HResult result = 0;
    // Kind 1 selects the listed paths; kind 2 creates the filter with the flag set and deselects
    // them.
    if (row.filterKind == 1 || row.filterKind == 2) {
        result = filter->create(&fields, index, row.filterKind == 2);
        for (std::uint32_t p = 0; p < row.filterCount && !hlib_failed(result); ++p) {
            MMSFUNC::MMSAddress address(&fields, index, nullptr, row.filterPaths[p]);
            // An unbound path fails the whole filter, as a filter that lacks one of its paths
            // would not match the table.
            if (!address.isBound()) {
                result = 0x80000000u;
                break;
            }
            (void)address.setAllElementsAllLevels();
            result = row.filterKind == 1 ? filter->select(address) : filter->deselect(address);
        }
    }
    if (hlib_failed(result)) {
        return result;
    }
    // Stored only after every path succeeded, so after a failure the getters report null and size
    // 0, not a half-made filter.
    m_filters[index] = std::move(filter);
    return 0;
}

HResult ZorvanFacadeCollection::buildFacade(bool subscribe, std::int32_t notificationKind,
                                            std::uint32_t subscriptionId, bool withFilters)
{
    if (m_name == nullptr) {
        return 0x80000000u;
    }
    (void)releaseFacade();
    // Failures are collected so that one bad field does not keep the remaining ones from being
    // opened and logged.
    bool failed = false;
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    for (std::uint32_t i = 0; i < kMMSLinkedFieldCount; ++i) {
        const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
        if (row == nullptr) {
            continue;
        }
        if (row->index != i) {
            log("[E] ZorvanFacadeCollection[%s]::buildFacade - MMS configuration is wrong!.\n", m_name);
            failed = true;
            continue;
        }
        // After the release above, a facade is still here only if the broker failed to release it.
        // It is then kept as it was opened, and the new subscription arguments do not reach it.
        if (m_facades[i] == nullptr) {
            DeviceControl::IFacade* facade = nullptr;
            const HResult r = broker.openFacade(&facade, row->name, nullptr,
                                                static_cast<std::uint32_t>(notificationKind), subscribe,
                                                subscriptionId);
            if (hlib_failed(r) || facade == nullptr) {
                log("[E] ZorvanFacadeCollection[%s]::buildFacade - Cannot get 'MMS Facade[%s]'!\n", m_name,
                    row->name);
                failed = true;
                continue;
            }
            m_facades[i] = facade;
        }
        // Rows without filter paths get no filter. If making one fails, the facade of that field
        // stays open all the same.
        if (withFilters && m_filters[i] == nullptr && row->filterCount > 0) {
            if (hlib_failed(makeFilter(i, *row))) {
                log("[E] ZorvanFacadeCollection[%s]::buildFacade - Cannot make 'MMS Comm Filter[%s]'!\n", m_name,
                    row->name);
                failed = true;
            }
        }
    }
    if (failed) {
        return 0x80000000u;
    }
    // The null second string makes log pass the subscription id as the number.
    log("[i] ZorvanFacadeCollection[%s]::buildFacade - got all MMS Facade [subscribeID = %08X].\n", m_name, nullptr,
        subscriptionId);
    return 0;
}

HResult ZorvanFacadeCollection::releaseFacade()
{
    if (m_name == nullptr) {
        return 0x80000000u;
    }
    bool failed = false;
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    for (std::uint32_t i = 0; i < kMMSLinkedFieldCount; ++i) {
        const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
        if (row == nullptr) {
            continue;
        }
        if (row->index != i) {
            log("[E] ZorvanFacadeCollection[%s]::releaseFacade - MMS configuration is wrong!.\n", m_name);
            failed = true;
        } else if (m_facades[i] != nullptr) {
            DeviceControl::IFacade* facade = m_facades[i];
            // The pointer is cleared only on success, so a later call can try a failed release
            // again.
            if (hlib_failed(broker.releaseFacade(facade, row->name))) {
                log("[E] ZorvanFacadeCollection[%s]::releaseFacade - Cannot release 'MMS Facade[%s]'!\n", m_name,
                    row->name);
                failed = true;
            } else {
                log("[i] ZorvanFacadeCollection[%s]::releaseFacade - 'MMS Facade[%s]' was released.\n", m_name,
                    row->name);
                m_facades[i] = nullptr;
            }
        }
        // The filter goes even when its facade could not be released; buildFacade makes a new one
        // when asked for filters.
        m_filters[i].reset();
    }
    return failed ? 0x80000000u : 0;
}

DeviceControl::IFacade* ZorvanFacadeCollection::getFacade(std::uint32_t index) const
{
    // The collection keeps ownership, so the pointer must not be used after the next buildFacade
    // or releaseFacade.
    return index < kMMSLinkedFieldCount ? m_facades[index] : nullptr;
}

const char* ZorvanFacadeCollection::getFieldName(std::uint32_t index)
{
    if (index >= kMMSLinkedFieldCount) {
        return nullptr;
    }
    const MMSFieldDescriptor* row = getMMSFieldDescriptor(index);
    return row != nullptr ? row->name : nullptr;
}

const std::uint8_t* ZorvanFacadeCollection::getFilterData(std::uint32_t index) const
{
    // The bitmap belongs to the filter and must not be used once buildFacade or releaseFacade has
    // dropped it.
    return index < kMMSLinkedFieldCount && m_filters[index] != nullptr ? m_filters[index]->getData() : nullptr;
}

std::uint32_t ZorvanFacadeCollection::getFilterSize(std::uint32_t index) const
{
    return index < kMMSLinkedFieldCount && m_filters[index] != nullptr ? m_filters[index]->getSize() : 0;
}

HResult ZorvanFacadeCollection::clearChangeMarks()
{
    // Each facade is advanced under its own client id. Results are ignored, so one failure does
    // not stop the others.
    for (DeviceControl::IFacade* facade : m_facades) {
        if (facade != nullptr) {
            (void)facade->advanceDirtyRead(facade->getClientId());
        }
    }
    return 0;
}

}  // namespace ZORVAN

#include "ZorvanUserLevel.h"

#include "WritePermission.h"
#include "mms_types.h"
#include "mmsf_Exclusive.h"
#include "wmsg_WarningManager.h"

#include <atomic>

namespace ZORVAN {

namespace {

class ZorvanWritePermission : public ModelFramework::IWritePermission {
public:
    bool isPermitted(const char* accessName, const std::uint32_t* ids, const std::uint32_t* indices,
                     std::uint32_t count, std::uint32_t writer) override
    {
        MMSFUNC::ExclusiveUserLevelFilter* filter = ZorvanUserLevel::getUserLevelFilter();
        if (filter == nullptr) {
            return true;
        }
        if (ids == nullptr || indices == nullptr || count == 0) {
            return filter->isPermitted(accessName, nullptr, nullptr, 0, writer);
        }
        // The framework's element indices are unsigned (0xFFFFFFFF for every
        // element); the filter's are signed with -1 for every element. No
        // restriction reaches deeper than the memory's levels.
        const std::uint32_t depth = count < MMS::MAX_LEVELS ? count : MMS::MAX_LEVELS;
        std::int32_t signedIndices[MMS::MAX_LEVELS] = {};
        for (std::uint32_t level = 0; level < depth; ++level) {
            signedIndices[level] = static_cast<std::int32_t>(indices[level]);
        }
        return filter->isPermitted(accessName, ids, signedIndices, depth, writer);
    }
    void notifyPermissionDenied() override
    {
        ZorvanUserLevelFacade facade;
        (void)facade.notifyPermissionDenied();
    }
};

std::atomic<MMSFUNC::ExclusiveUserLevelFilter*> g_zorvanUserLevelFilter{nullptr};

ZorvanWritePermission& zorvanWritePermission()
{
    static ZorvanWritePermission permission;
    return permission;
}

}  // namespace

void ZorvanUserLevel::setUserLevelFilter(MMSFUNC::ExclusiveUserLevelFilter* filter)
{
    g_zorvanUserLevelFilter.store(filter);
}

MMSFUNC::ExclusiveUserLevelFilter* ZorvanUserLevel::getUserLevelFilter()
{
    return g_zorvanUserLevelFilter.load();
}

void ZorvanUserLevel::installWriteCheck()
{
    ModelFramework::setWritePermission(&zorvanWritePermission());
}

void ZorvanUserLevel::removeWriteCheck()
{
    if (ModelFramework::getWritePermission() == &zorvanWritePermission()) {
        ModelFramework::setWritePermission(nullptr);
    }
}

HResult ZorvanUserLevelFacade::notifyPermissionDenied()
{
    (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
    return 0;
}

}  // namespace ZORVAN

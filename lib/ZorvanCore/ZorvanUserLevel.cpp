#include "ZorvanUserLevel.h"

#include "WritePermission.h"
#include "wmsg_WarningManager.h"

namespace ZORVAN {

namespace {

class ZorvanWritePermission : public ModelFramework::IWritePermission {
public:
    bool isPermitted(const char* /*accessName*/, const std::uint32_t* /*ids*/, const std::uint32_t* /*indices*/,
                     std::uint32_t /*count*/, std::uint32_t /*writer*/) override
    {
        // Without active user-level data every write is permitted. The
        // filter's path question joins here when the user-level data exist.
        return ZorvanUserLevel::getUserLevelFilter() == nullptr;
    }
    void notifyPermissionDenied() override
    {
        ZorvanUserLevelFacade facade;
        (void)facade.notifyPermissionDenied();
    }
};

ZorvanWritePermission& zorvanWritePermission()
{
    static ZorvanWritePermission permission;
    return permission;
}

}  // namespace

MMSFUNC::ExclusiveUserLevelFilter* ZorvanUserLevel::getUserLevelFilter()
{
    return nullptr;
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

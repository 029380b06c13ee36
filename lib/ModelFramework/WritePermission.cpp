/*
 * Holds the process-wide permission object and decides with it whether a write may go ahead.
 * checkWrite asks isWritePermitted first and reads the current value only after a refusal, to
 * decide on the warning.
 */
#include "WritePermission.h"

#include "ModelFrameworkResult.h"

#include "hlib_variant.h"

#include <atomic>

namespace ModelFramework {

namespace {

// Atomic, so the pointer itself is loaded and stored whole; the object's lifetime stays with
// whoever installs it.
std::atomic<IWritePermission*> g_mfWritePermission{nullptr};

}  // namespace

void setWritePermission(IWritePermission* permission)
{
    g_mfWritePermission.store(permission);
}

IWritePermission* getWritePermission()
{
    return g_mfWritePermission.load();
}

bool isWritePermitted(const char* accessName, const std::uint32_t* ids, const std::uint32_t* indices,
                      std::uint32_t count, std::uint32_t writer)
{
    if (accessName == nullptr || accessName[0] == '\0') {
        return true;
    }
    IWritePermission* permission = getWritePermission();
    if (permission == nullptr) {
        return true;
    }
    return permission->isPermitted(accessName, ids, indices, count, writer);
}

HResult checkWrite(const char* accessName, const std::uint32_t* ids, const std::uint32_t* indices,
                   std::uint32_t count, std::uint32_t writer, const HVariant& newValue, ICurrentValueReader& reader)
{
    if (isWritePermitted(accessName, ids, indices, count, writer)) {
        return MF_OK;
    }
    const HVariant current = reader.readCurrentValue();
    // Writing 5 over 5 is refused silently; writing 6 over 5 is refused and also notifies.
    if (!newValue.isEqual(current)) {
        IWritePermission* permission = getWritePermission();
        if (permission != nullptr) {
            permission->notifyPermissionDenied();
        }
    }
    return MF_E_DENIED;
}

}  // namespace ModelFramework

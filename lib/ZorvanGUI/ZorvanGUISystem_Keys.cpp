// The user-defined key manager's life, kept in its own translation unit
// (outside the unity build): the key library declares its own panel-id type
// under the framework's name, which must not meet the framework's headers.
#include "ZorvanUserDefinedKeyManager.h"

namespace ZORVAN {

ZorvanUDKeyManager* zgsCreateKeyManager(ModelFramework::IModelDataCollection* models)
{
    return new (std::nothrow) ZorvanUDKeyManager(models);
}

void zgsDeleteKeyManager(ZorvanUDKeyManager* manager) { delete manager; }

HResult zgsRebuildKeys(ZorvanUDKeyManager* manager)
{
    return manager != nullptr ? manager->rebuildAllKeys() : 0;
}

}  // namespace ZORVAN

// The user-defined key manager's life: made when the memory is ready, rebuilt
// when its assignments change, deleted when the memory goes.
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

/*
 * Watches three scene values in the GUI model and tells registered listeners when one of them
 * changes. Each Cache binds to one model path, keeps the latest value and passes a change to
 * notifyCallbacks on the shared facade. Listeners are held as plain pointers that the facade does
 * not own, so each must be removed before it is destroyed. Scene lookups are separate from the
 * watchers: they go to the scene banks published through the key services.
 */
#include "ZorvanSceneFacade.h"

#include <algorithm>
#include <cstring>

namespace ZORVAN {

ZorvanSceneFacade::Cache::Cache(ZorvanSceneFacade* facade, ModelFramework::IModelDataCollection* model,
                                const char* address)
    : m_facade(facade)
{
    if (model == nullptr) {
        return;
    }
    // Any failure leaves m_data null, so the cache exists but is unbound and the destructor has
    // nothing to undo. If only addObserver fails, the reference obtained by the lookup is given
    // back first.
    ModelFramework::IModelData* data = nullptr;
    if (hlib_failed(model->getModelDataByPath(&data, address, static_cast<unsigned>(std::strlen(address)))) ||
        data == nullptr) {
        return;
    }
    if (hlib_failed(data->addObserver(this))) {
        (void)data->release();
        return;
    }
    m_data = data;
    m_value = m_data->getValue();
}

ZorvanSceneFacade::Cache::~Cache()
{
    // The observer is removed before the reference is released, while the data object is still
    // sure to be there.
    if (m_data != nullptr) {
        (void)m_data->removeObserver(this);
        (void)m_data->release();
        m_data = nullptr;
    }
}

HResult ZorvanSceneFacade::Cache::onChangeModelData(ModelFramework::IModelData* data, unsigned /*reason*/)
{
    // The value is stored before listeners are told, so one that reads the cache during the
    // callback sees the new value.
    if (data != nullptr) {
        m_value = data->getValue();
    }
    return m_facade->notifyCallbacks();
}

ZorvanSceneFacade& ZorvanSceneFacade::instance()
{
    static ZorvanSceneFacade facade;
    return facade;
}

// Old watchers go first, so repeated calls do not leave two sets observing. Registered listeners
// are kept. With a null model the three caches are still created, but unbound.
HResult ZorvanSceneFacade::initialize(ModelFramework::IModelDataCollection* model)
{
    (void)release();
    m_editFlag = std::make_unique<Cache>(this, model, "/Setup/Scene:0/EditFlag:0");
    m_lastScene = std::make_unique<Cache>(this, model, "/Setup/Scene:0/LastScene:0");
    m_selectedScene = std::make_unique<Cache>(this, model, "/ConsoleSetup/Scene:0/SelectedScene:0");
    m_model = model;
    return 0;
}

HResult ZorvanSceneFacade::release()
{
    m_editFlag.reset();
    m_lastScene.reset();
    m_selectedScene.reset();
    return 0;
}

HResult ZorvanSceneFacade::notifyCallbacks()
{
    // A listener may unregister itself while being told: walk a copy.
    const std::vector<ICallback*> listeners = m_callbacks;
    for (ICallback* c : listeners) {
        // The second search skips listeners removed during this walk: if the first of three
        // removes the second, the second is still in the copy but is not called.
        if (c != nullptr && std::find(m_callbacks.begin(), m_callbacks.end(), c) != m_callbacks.end()) {
            c->onSceneListChanged();
        }
    }
    return 0;
}

HResult ZorvanSceneFacade::addCallback(ICallback* callback)
{
    // Refusing duplicates means a listener is told once per change and one removal is enough.
    if (callback == nullptr || std::find(m_callbacks.begin(), m_callbacks.end(), callback) != m_callbacks.end()) {
        return 0x80000000u;
    }
    m_callbacks.push_back(callback);
    return 0;
}

HResult ZorvanSceneFacade::removeCallback(ICallback* callback)
{
    m_callbacks.erase(std::remove(m_callbacks.begin(), m_callbacks.end(), callback), m_callbacks.end());
    return 0;
}

// The first letter alone picks the bank: "a12" gives list 0, "B3" gives list 1 and "C1" gives
// null.
IKeySceneList* ZorvanSceneFacade::sceneListOfName(const char* sceneName)
{
    if (sceneName == nullptr || sceneName[0] == '\0') {
        return nullptr;
    }
    IKeySceneBanks* banks = getKeyServices().scenes;
    if (banks == nullptr) {
        return nullptr;
    }
    switch (sceneName[0]) {
    case 'A':
    case 'a':
        return banks->getSceneList(0);
    case 'B':
    case 'b':
        return banks->getSceneList(1);
    default:
        return nullptr;
    }
}

bool ZorvanSceneFacade::hasScene(const char* sceneName)
{
    IKeySceneList* list = sceneListOfName(sceneName);
    // The full name, bank letter included, is what the list is searched for.
    return list != nullptr && list->findItem(sceneName).isValid();
}

}  // namespace ZORVAN

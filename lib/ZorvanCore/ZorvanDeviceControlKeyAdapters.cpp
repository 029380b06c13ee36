/*
 * Connects the user-defined keys to the scene lists and to recorder events. A scene call looks up
 * its bank's list through the facade, checks its arguments and forwards the request, translating
 * between the keys' handle and the list's own. Recorder events fan out to registered callbacks
 * under a mutex. Both services are function-local statics, and the install step publishes their
 * addresses.
 */
#include "ZorvanDeviceControlKeyAdapters.h"

#include "ZorvanSceneListFacade.h"

#include "hlib_variant.h"
#include "mmsf_ListItemHandle.h"

#include <algorithm>

namespace ZORVAN {

namespace {

ZorvanSceneList* zkaList(std::uint32_t bank)
{
    ZorvanSceneListFacade scenes;
    return scenes.getSceneList(bank);
}

}  // namespace

KeySceneHandle ZorvanKeySceneList::findItem(const char* sceneText)
{
    KeySceneHandle result;
    // Looked up anew on each call, so a list that has gone away shows up as null here.
    ZorvanSceneList* list = zkaList(m_bank);
    if (list == nullptr || sceneText == nullptr) {
        return result;
    }
    MMSFUNC::ListItemHandle handle;
    if (hlib_failed(list->findItem(&handle, sceneText)) || !handle.isValid()) {
        return result;
    }
    // Index and name are what recall and getValue need to rebuild the list's handle.
    result.index = handle.getIndex();
    result.name = handle.getName();
    return result;
}

HResult ZorvanKeySceneList::recall(const KeySceneHandle& handle)
{
    ZorvanSceneList* list = zkaList(m_bank);
    if (list == nullptr || !handle.isValid()) {
        return 0x80000000u;
    }
    return list->recall(MMSFUNC::ListItemHandle(handle.index, handle.name), 0, 0, 0);
}

HResult ZorvanKeySceneList::store(const char* sceneText, const QString& title, const QString& comment)
{
    ZorvanSceneList* list = zkaList(m_bank);
    if (list == nullptr || sceneText == nullptr) {
        return 0x80000000u;
    }
    // These locals own the UTF-8 bytes and must outlive the store call, which gets bare pointers
    // into them.
    const QByteArray t = title.toUtf8();
    const QByteArray c = comment.toUtf8();
    return list->store(sceneText, t.constData(), c.constData(), "", 0, 0, 0, 0);
}

HResult ZorvanKeySceneList::getValue(const KeySceneHandle& handle, const char* path, HVariant* out)
{
    ZorvanSceneList* list = zkaList(m_bank);
    if (list == nullptr || out == nullptr || path == nullptr || !handle.isValid()) {
        return 0x80000000u;
    }
    return list->getValue(MMSFUNC::ListItemHandle(handle.index, handle.name), path, nullptr, 0, *out, 0);
}

IKeySceneList* ZorvanKeySceneBanks::getSceneList(std::int32_t bank)
{
    // The range test comes before the cast: -1 would turn into 4294967295. It also keeps the index
    // within m_banks.
    if (bank < 0 || bank > 1 || zkaList(static_cast<std::uint32_t>(bank)) == nullptr) {
        return nullptr;
    }
    return &m_banks[bank];
}

void ZorvanKeyRecorder::addCallback(IKeyRecorderCallback* callback)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Registering the same pointer twice keeps one entry, so one removal suffices.
    if (callback != nullptr && std::find(m_callbacks.begin(), m_callbacks.end(), callback) == m_callbacks.end()) {
        m_callbacks.push_back(callback);
    }
}

void ZorvanKeyRecorder::removeCallback(IKeyRecorderCallback* callback)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_callbacks.erase(std::remove(m_callbacks.begin(), m_callbacks.end(), callback), m_callbacks.end());
}

HResult ZorvanKeyRecorder::notify(std::int32_t event)
{
    std::vector<IKeyRecorderCallback*> callbacks;
    {
        // Copy under the lock, call without it: a callback may then add or remove callbacks
        // without deadlocking on this non-recursive mutex. One added meanwhile first hears the
        // next event.
        std::lock_guard<std::mutex> guard(m_lock);
        callbacks = m_callbacks;
    }
    for (IKeyRecorderCallback* callback : callbacks) {
        (void)callback->onRecPlayEvent(event);
    }
    return 0;
}

ZorvanKeySceneBanks& getKeySceneBanks()
{
    static ZorvanKeySceneBanks banks;
    return banks;
}

ZorvanKeyRecorder& getKeyRecorder()
{
    static ZorvanKeyRecorder recorder;
    return recorder;
}

void installDeviceControlKeyServices()
{
    // Start from the current set, since setting a fresh one would drop the other services.
    KeyServices services = getKeyServices();
    services.scenes = &getKeySceneBanks();
    services.recorder = &getKeyRecorder();
    setKeyServices(services);
}

}  // namespace ZORVAN

/*
 * Holds, for each DCA, the list of channels assigned to it, and delivers redraw callbacks to the
 * threads that registered them. Model notices just set a dirty flag; the work happens in update(),
 * which rebuilds the lists, tells the data callbacks and then runs the pending bank callbacks of
 * the calling thread. Each thread with bank callbacks therefore has to call update() itself to
 * receive them. One recursive lock guards the lists and callback tables, and it stays held during
 * callbacks, so they can call back into this singleton.
 */
#include "faderbank_DCAChList.h"

#include "ZorvanProductInfo.h"

#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_RecursiveMutex.h"
#include "os_support.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace FaderBank {

namespace {

constexpr std::uint32_t kFbdMixing = 0;
constexpr std::uint32_t kFbdConsoleSetup = 15;

// A failure at any step counts as not assigned. The address is changed in place, but the channel
// and DCA indices are set anew on each call, so a loop can reuse one address.
bool fbdAssigned(MMSFUNC::MMSAddress& address, std::int32_t channel, std::int32_t dca)
{
    if (!address.isBound() || hlib_failed(address.setIndex(0, channel)) || hlib_failed(address.setIndex(1, dca))) {
        return false;
    }
    if (address.depth() > 2) {
        (void)address.setIndex(2, 0);
    }
    HVariant value;
    if (hlib_failed(address.getValue(&value))) {
        return false;
    }
    return value.toInt() != 0;
}

}  // namespace

// Scope guard for the list's lock. The pointer is null once finalize() has run, and the guard then
// does nothing.
class DCAChList::Locker {
public:
    explicit Locker(DCAChList& list) : m_lock(list.m_lock.get())
    {
        // Forgetting the mutex after a failed lock keeps the destructor from unlocking what was
        // not acquired.
        if (m_lock != nullptr && hlib_failed(m_lock->lock())) {
            m_lock = nullptr;
        }
    }
    ~Locker()
    {
        if (m_lock != nullptr) {
            (void)m_lock->unlock();
        }
    }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

private:
    MMSFUNC::RecursiveMutex* m_lock;
};

DCAChList& DCAChList::getInstance()
{
    static DCAChList list;
    return list;
}

DCAChList::DCAChList() : m_lock(std::make_unique<MMSFUNC::RecursiveMutex>("DCAChList"))
{
    m_members.resize(static_cast<std::size_t>(ZORVAN::ZorvanChInfo::getDCACount()));
}

DCAChList::~DCAChList() = default;

bool DCAChList::currentTaskId(std::uint16_t* out)
{
    std::uint16_t id = 0;
    if (hlib_failed(os_getCurrentTaskId(&id))) {
        return false;
    }
    *out = id;
    return true;
}

// Rebuilds nothing itself: the lists stay as they were until some thread calls update().
HResult DCAChList::onChangeModelNode(ModelFramework::IModelDataCollection* /*sender*/,
                                     const std::uint32_t* /*indexAddress*/, std::uint32_t /*wordCount*/,
                                     unsigned /*reason*/)
{
    m_dirty = true;
    return 0;
}

// One collection at a time: a second bind is refused until releaseModelDataCollection is called.
// The collection serves for change notices, while rebuild reads the assignments through its own
// addresses.
HResult DCAChList::setModelDataCollection(ModelFramework::IModelDataCollection* collection)
{
    if (collection == nullptr || m_collection != nullptr) {
        return 0x80000000u;
    }
    m_collection = collection;
    const std::uint32_t model = ZORVAN::ZorvanProductInfo::getInstance().getModel(0);
    // Models outside 1 to 4 use the QZ6 path, giving
    // "/ConsoleSetup/FaderBank/CustomBankQZ6/ChStrip/Source".
    const char* modelName = model >= 1 && model <= 4 ? ZORVAN::ZorvanProductInfo::modelName(model) : "QZ6";
    const std::string custom = std::string("/ConsoleSetup/FaderBank/CustomBank") + modelName + "/ChStrip/Source";
    const std::string paths[] = {custom, "/Mixing/InputChannel/DCAGroup/Assign",
                                 "/Mixing/FxRtnChannel/DCAGroup/Assign", "/Mixing/StInChannel/DCAGroup/Assign"};
    for (const std::string& path : paths) {
        std::array<std::uint32_t, 16> indices = {};
        const HResult parsed =
            collection->parseAddress(indices.data(), 16, path.c_str(), static_cast<unsigned>(path.size()));
        // Just the successful registrations are kept, so the release removes exactly those.
        if (!hlib_failed(parsed) && !hlib_failed(collection->addNodeObserver(this, indices.data(), 16))) {
            m_observed.push_back(indices);
        }
    }
    m_dirty = true;
    (void)update();
    return 0;
}

// The collection must be the one that was bound. Registered callbacks stay, and the dirty flag
// makes the next update() rebuild the lists.
HResult DCAChList::releaseModelDataCollection(ModelFramework::IModelDataCollection* collection)
{
    if (collection == nullptr || collection != m_collection) {
        return 0x80000000u;
    }
    for (const std::array<std::uint32_t, 16>& indices : m_observed) {
        (void)collection->removeNodeObserver(this, indices.data(), 16);
    }
    Locker locker(*this);
    m_observed.clear();
    m_collection = nullptr;
    m_dirty = true;
    return 0;
}

// Hands out a copy made under the lock, so a later rebuild does not alter the caller's list. A DCA
// number out of range gives an empty list.
void DCAChList::getMembers(std::vector<ZORVAN::ZorvanChInfo>* out, std::uint32_t dca)
{
    if (out == nullptr) {
        return;
    }
    Locker locker(*this);
    if (dca >= m_members.size()) {
        out->clear();
        return;
    }
    *out = m_members[dca];
}

// The pointer is stored as it is, so the callback must be removed before its object is destroyed.
// Null and duplicates are refused.
HResult DCAChList::addDataChangeCallback(IDataChangeCallback* callback)
{
    Locker locker(*this);
    if (callback == nullptr ||
        std::find(m_dataCallbacks.begin(), m_dataCallbacks.end(), callback) != m_dataCallbacks.end()) {
        return 0x80000000u;
    }
    m_dataCallbacks.push_back(callback);
    return 0;
}

HResult DCAChList::removeDataChangeCallback(IDataChangeCallback* callback)
{
    Locker locker(*this);
    const auto it = std::find(m_dataCallbacks.begin(), m_dataCallbacks.end(), callback);
    if (callback == nullptr || it == m_dataCallbacks.end()) {
        return 0x80000000u;
    }
    m_dataCallbacks.erase(it);
    return 0;
}

// Must be called on the thread that is to receive the callback, since its task id becomes the key.
// A callback can be registered once across all threads, and it starts out not pending.
HResult DCAChList::addFaderBankChangedCallback(IFaderBankChangedCallback* callback)
{
    std::uint16_t task = 0;
    if (callback == nullptr || !currentTaskId(&task)) {
        return 0x80000000u;
    }
    Locker locker(*this);
    for (const auto& entry : m_bankCallbacks) {
        if (entry.second.callback == callback) {
            return 0x80000000u;
        }
    }
    m_bankCallbacks.emplace(task, BankEntry{false, callback});
    return 0;
}

HResult DCAChList::removeFaderBankChangedCallback(IFaderBankChangedCallback* callback)
{
    Locker locker(*this);
    for (auto it = m_bankCallbacks.begin(); it != m_bankCallbacks.end(); ++it) {
        if (callback != nullptr && it->second.callback == callback) {
            m_bankCallbacks.erase(it);
            return 0;
        }
    }
    return 0x80000000u;
}

HResult DCAChList::markFaderBankChanged(std::uint16_t taskId)
{
    Locker locker(*this);
    const auto range = m_bankCallbacks.equal_range(taskId);
    for (auto it = range.first; it != range.second; ++it) {
        it->second.pending = true;
    }
    return 0;
}

HResult DCAChList::markAllFaderBankChanged()
{
    Locker locker(*this);
    for (auto& entry : m_bankCallbacks) {
        entry.second.pending = true;
    }
    return 0;
}

HResult DCAChList::setDirty()
{
    m_dirty = true;
    return 0;
}

// Takes no lock itself; update() calls it with the lock held. Members come out in a fixed order:
// inputs, second inputs, stereo inputs, effect returns.
HResult DCAChList::rebuild(std::uint32_t dca)
{
    if (dca >= m_members.size()) {
        return 0x80000000u;
    }
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress input(&fields, kFbdMixing, nullptr, "InputChannel/DCAGroup/Assign");
    MMSFUNC::MMSAddress stereoInput(&fields, kFbdMixing, nullptr, "StInChannel/DCAGroup/Assign");
    MMSFUNC::MMSAddress fxReturn(&fields, kFbdMixing, nullptr, "FxRtnChannel/DCAGroup/Assign");
    std::vector<ZORVAN::ZorvanChInfo>& members = m_members[dca];
    members.clear();
    const auto d = static_cast<std::int32_t>(dca);
    const std::int32_t first = ZORVAN::ZorvanChInfo::getInputChannelCount();
    for (std::int32_t i = 0; i < first; ++i) {
        if (fbdAssigned(input, i, d)) {
            members.emplace_back(ZORVAN::ZorvanChInfo::kInput, i);
        }
    }
    const std::int32_t second = ZORVAN::ZorvanChInfo::getInputChannel2Count();
    for (std::int32_t i = 0; i < second; ++i) {
        // Both input kinds share one assignment array, the second following the first. If the
        // first had 40 channels, second input 3 would be read at index 43 but listed as number 3.
        if (fbdAssigned(input, first + i, d)) {
            members.emplace_back(ZORVAN::ZorvanChInfo::kInput2, i);
        }
    }
    for (std::int32_t p = 0; p < ZORVAN::ZorvanChInfo::getStInChannelCount() / 2; ++p) {
        // Stereo pairs are read and listed by their even channel: pair 3 is index 6.
        if (fbdAssigned(stereoInput, 2 * p, d)) {
            members.emplace_back(ZORVAN::ZorvanChInfo::kStIn, 2 * p);
        }
    }
    for (std::int32_t p = 0; p < ZORVAN::ZorvanChInfo::getFxRtnChannelCount() / 2; ++p) {
        if (fbdAssigned(fxReturn, 2 * p, d)) {
            members.emplace_back(ZORVAN::ZorvanChInfo::kFxRtn, 2 * p);
        }
    }
    return 0;
}

std::int32_t DCAChList::readSelectedBank()
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress selected(&fields, kFbdConsoleSetup, nullptr, "FaderBank/SelectedBank");
    HVariant value;
    if (!selected.isBound() || hlib_failed(selected.getValue(&value))) {
        return 0;
    }
    const std::int32_t bank = value.toInt();
    return bank >= 1 && bank <= 5 ? bank : 0;
}

HResult DCAChList::update()
{
    {
        Locker locker(*this);
        if (m_dirty) {
            // Cleared before the rebuild, so a change that arrives meanwhile sets the flag again
            // for the next update().
            m_dirty = false;
            for (std::uint32_t dca = 0; dca < m_members.size(); ++dca) {
                (void)rebuild(dca);
            }
            // A copy: a callback may unregister itself.
            const std::vector<IDataChangeCallback*> callbacks = m_dataCallbacks;
            for (IDataChangeCallback* callback : callbacks) {
                (void)callback->onDCAMembersChanged();
            }
            // Marked after the data callbacks, so the banks have reloaded their strips before a
            // view is told to redraw. Entries of other threads stay pending until those threads
            // call update().
            for (auto& entry : m_bankCallbacks) {
                entry.second.pending = true;
            }
        }
    }
    std::uint16_t task = 0;
    if (!currentTaskId(&task)) {
        return 0x80000000u;
    }
    const std::int32_t bank = readSelectedBank();
    Locker locker(*this);
    // The due callbacks are collected first, so one that adds or removes registrations does not
    // disturb the walk over the map. With pending cleared before the call, a mark set during a
    // callback is kept for the next update().
    std::vector<IFaderBankChangedCallback*> due;
    const auto range = m_bankCallbacks.equal_range(task);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.pending) {
            it->second.pending = false;
            due.push_back(it->second.callback);
        }
    }
    for (IFaderBankChangedCallback* callback : due) {
        (void)callback->onFaderBankChanged(bank);
    }
    return 0;
}

// Later Locker objects find no mutex and skip locking. No Locker may be alive at this point,
// because its destructor would unlock a destroyed mutex.
void DCAChList::finalize()
{
    m_lock.reset();
}

// Clearing the collection lets setModelDataCollection accept a new one. The old member lists
// remain until the next update() rebuilds them.
void DCAChList::resetForTest()
{
    Locker locker(*this);
    m_collection = nullptr;
    m_observed.clear();
    m_dataCallbacks.clear();
    m_bankCallbacks.clear();
    m_dirty = true;
}

}  // namespace FaderBank

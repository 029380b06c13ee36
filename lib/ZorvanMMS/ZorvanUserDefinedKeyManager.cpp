/*
 * Keeps at most one key object per slot, the user-defined keys first and the foot switch at
 * kFootSwitchSlot, and sends button events to it. Initialization observes the Function, Parameter1
 * and Parameter2 settings of each slot in bank 0 and builds the first keys. When a setting
 * changes, onChangeModelData finds the slot from the address indices and replaces its key, or only
 * refreshes the lamp if the key wrote the setting itself.
 */
#include "ZorvanUserDefinedKeyManager.h"

#include "hlib_string.h"

#include <cstring>

namespace ZORVAN {

namespace {

constexpr std::uint8_t kZvKeyOwnTag = ZorvanUDKey::kOwnSettingTag;

// The order Function, Parameter1, Parameter2 must match the lists array in initialize, and the
// foot switch formats must keep it too, because one index selects from all three. The two numbers
// are bank and element.
const char* const kZvKeyFormats[3] = {
    "/ConsoleSetup/UserDefinedKeys:0/Bank:%d/Key:%d/Function:0",
    "/ConsoleSetup/UserDefinedKeys:0/Bank:%d/Key:%d/Parameter1:0",
    "/ConsoleSetup/UserDefinedKeys:0/Bank:%d/Key:%d/Parameter2:0",
};
const char* const kZvFootFormats[3] = {
    "/ConsoleSetup/FootSwitch:0/Bank:%d/Port:%d/Function:0",
    "/ConsoleSetup/FootSwitch:0/Bank:%d/Port:%d/Parameter1:0",
    "/ConsoleSetup/FootSwitch:0/Bank:%d/Port:%d/Parameter2:0",
};

// The reverse of the mapping in dispatch; the foot switch slot stands for port 0.
ZORVAN::KeyPanelId zvKeySlotId(std::uint32_t slot)
{
    if (slot < ZorvanUDKeyManager::kFootSwitchSlot) {
        return ZORVAN::KeyPanelId::make(ZORVAN::KeyPanelId::kTypeUserDefinedKey, slot);
    }
    return ZORVAN::KeyPanelId::make(ZORVAN::KeyPanelId::kTypeFootSwitch, 0);
}

}  // namespace

// The vectors get their full size before initialize runs, since it stores by index. With a null
// collection the object stays usable, with every slot empty.
ZorvanUDKeyManager::ZorvanUDKeyManager(ModelFramework::IModelDataCollection* collection)
    : m_function(kSlotCount, nullptr),
      m_parameter1(kSlotCount, nullptr),
      m_parameter2(kSlotCount, nullptr),
      m_keys(kSlotCount)
{
    (void)initialize(collection);
}

ZorvanUDKeyManager::~ZorvanUDKeyManager()
{
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot) {
        m_keys[slot].reset();  // the key turns its lamp off
        for (auto* list : {&m_function, &m_parameter1, &m_parameter2}) {
            ModelFramework::IModelData*& handle = (*list)[slot];
            if (handle != nullptr) {
                (void)handle->removeObserver(this);
                (void)handle->release();
                handle = nullptr;
            }
        }
    }
}

HResult ZorvanUDKeyManager::initialize(ModelFramework::IModelDataCollection* collection)
{
    if (collection == nullptr) {
        return 0x80000000u;
    }
    m_collection = collection;
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot) {
        const bool foot = slot == kFootSwitchSlot;
        const int element = foot ? 0 : static_cast<int>(slot);
        std::vector<ModelFramework::IModelData*>* lists[3] = {&m_function, &m_parameter1, &m_parameter2};
        for (int i = 0; i < 3; ++i) {
            // With one-digit numbers the longest address has 57 characters, so it fits with its
            // terminating zero. Slot 2 gives
            // "/ConsoleSetup/UserDefinedKeys:0/Bank:0/Key:2/Function:0" first.
            char address[70] = {};
            int written = 0;
            (void)hlib_snprintf(address, sizeof(address), &written, foot ? kZvFootFormats[i] : kZvKeyFormats[i], 0,
                                element);
            ModelFramework::IModelData* handle = nullptr;
            // A setting that cannot be found leaves a null entry and does not stop the loop.
            // Without Function or Parameter1 the slot gets no key; without Parameter2 it still
            // gets one, but changes of that text go unnoticed.
            if (hlib_failed(collection->getModelDataByPath(&handle, address,
                                                           static_cast<unsigned>(std::strlen(address) + 1)))) {
                handle = nullptr;
            }
            if (handle != nullptr) {
                (void)handle->addObserver(this);
            }
            (*lists[i])[slot] = handle;
        }
        (void)rebuildKey(slot);
    }
    return 0;
}

// Requires non-null Function and Parameter1 handles, which rebuildKey checks. The slot ends up
// empty when createUDKey returns null.
void ZorvanUDKeyManager::buildSlot(std::uint32_t slot)
{
    const HVariant function = m_function[slot]->getValue(false, nullptr, nullptr);
    const HVariant parameter1 = m_parameter1[slot]->getValue(false, nullptr, nullptr);
    m_keys[slot] = createUDKey(m_collection, zvKeySlotId(slot), function, parameter1);
}

HResult ZorvanUDKeyManager::rebuildKey(std::uint32_t slot)
{
    if (slot >= kSlotCount) {
        return 0x80000000u;
    }
    // The old key must go before the new one is made: its destructor switches the lamp off, and
    // with a plain assignment that would happen after the new key had been set up.
    m_keys[slot].reset();
    if (m_function[slot] == nullptr || m_parameter1[slot] == nullptr) {
        return 0x80000000u;
    }
    buildSlot(slot);
    return 0;
}

HResult ZorvanUDKeyManager::rebuildAllKeys()
{
    HResult result = 0;
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot) {
        // One failing slot does not stop the others; rebuildKey returns either 0 or 0x80000000, so
        // the combined value is one of these as well.
        result |= rebuildKey(slot);
    }
    return result;
}

HResult ZorvanUDKeyManager::onChangeModelData(ModelFramework::IModelData* changed, unsigned /*reason*/)
{
    if (changed == nullptr) {
        return 0;
    }
    // Key 0 and Port 0 have the same third index, so the handle itself must tell whether the foot
    // switch offset applies.
    bool foot = false;
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot) {
        if (m_function[slot] == changed || m_parameter1[slot] == changed || m_parameter2[slot] == changed) {
            foot = slot == kFootSwitchSlot;
            break;
        }
    }
    std::vector<unsigned> indices;
    if (hlib_failed(changed->getIndices(indices)) || indices.size() < 3) {
        return 0;
    }
    // The third index is the Key (Port) element of the address.
    const std::uint64_t target = static_cast<std::uint64_t>(indices[2]) + (foot ? kFootSwitchSlot : 0);
    // The sum is formed in 64 bits so that a huge index cannot wrap round into the valid range.
    if (target >= kSlotCount) {
        return 0;
    }
    const auto slot = static_cast<std::uint32_t>(target);
    unsigned char tag = 0;
    (void)changed->getValue(false, &tag, nullptr);
    // Rebuilding here would destroy a key that may still be running the method that wrote its
    // setting.
    if (tag == kZvKeyOwnTag) {
        if (m_keys[slot]) {
            (void)m_keys[slot]->updateLamp();
        }
        return 0;
    }
    (void)rebuildKey(slot);
    return 0;
}

HResult ZorvanUDKeyManager::dispatch(const ZORVAN::KeyPanelId& id, ButtonEvent event)
{
    // kSlotCount serves as "no slot", so unknown controls and empty slots are both ignored with
    // result 0.
    std::uint32_t slot = kSlotCount;
    if (id.controlType() == ZORVAN::KeyPanelId::kTypeUserDefinedKey && id.controlIndex() < 6) {
        slot = id.controlIndex();
    } else if (id.controlType() == ZORVAN::KeyPanelId::kTypeFootSwitch && id.controlIndex() < 1) {
        slot = kFootSwitchSlot + id.controlIndex();
    }
    if (slot >= kSlotCount || !m_keys[slot]) {
        return 0;
    }
    // Valid only until the slot is rebuilt. Results of the key's methods are dropped.
    ZorvanUDKey* key = m_keys[slot].get();
    switch (event) {
    case ButtonEvent::Press: (void)key->press(); break;
    case ButtonEvent::Hold: (void)key->hold(); break;
    case ButtonEvent::Repeat: (void)key->repeat(); break;
    case ButtonEvent::Release: (void)key->release(); break;
    }
    return 0;
}

HResult ZorvanUDKeyManager::onButtonPress(const ZORVAN::KeyPanelId& id) { return dispatch(id, ButtonEvent::Press); }
HResult ZorvanUDKeyManager::onButtonHold(const ZORVAN::KeyPanelId& id) { return dispatch(id, ButtonEvent::Hold); }
HResult ZorvanUDKeyManager::onButtonRepeat(const ZORVAN::KeyPanelId& id) { return dispatch(id, ButtonEvent::Repeat); }
HResult ZorvanUDKeyManager::onButtonRelease(const ZORVAN::KeyPanelId& id)
{
    return dispatch(id, ButtonEvent::Release);
}

// The manager keeps ownership; the pointer dangles once the slot is rebuilt, so fetch it anew
// instead of storing it.
ZorvanUDKey* ZorvanUDKeyManager::getKey(std::uint32_t slot) const
{
    return slot < kSlotCount ? m_keys[slot].get() : nullptr;
}

}  // namespace ZORVAN

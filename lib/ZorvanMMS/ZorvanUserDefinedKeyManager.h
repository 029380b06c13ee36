#pragma once

#include "ZorvanKeyPanelId.h"
#include "ZorvanUserDefinedKey.h"

#include "IModelData.h"
#include "hlib_result.h"

#include <cstdint>
#include <memory>
#include <vector>

// Keeps one key-function object per user-defined key (slots 0-5) and for the
// foot-switch port (slot 6), built from the slot's Function and Parameter1
// settings of bank 0, rebuilt when a setting changes, and hands the panel's
// button events to it.
//
// Threads: the Qt main thread only (the console GUI system's event handling
// and its delivery of memory changes). No locks.
namespace ZORVAN {

class ZorvanUDKeyManager : public ModelFramework::IModelDataObserver {
public:
    static constexpr std::uint32_t kSlotCount = 7;
    static constexpr std::uint32_t kFootSwitchSlot = 6;

    // Calls initialize; its result is not reported.
    explicit ZorvanUDKeyManager(ModelFramework::IModelDataCollection* collection);
    ~ZorvanUDKeyManager() override;
    ZorvanUDKeyManager(const ZorvanUDKeyManager&) = delete;
    ZorvanUDKeyManager& operator=(const ZorvanUDKeyManager&) = delete;

    // 0x80000000 for a null collection (the manager stays empty).
    HResult initialize(ModelFramework::IModelDataCollection* collection);
    // 0, or 0x80000000 for a slot of 7 or more or a slot without Function or
    // Parameter1 handle (its old key is deleted then too).
    HResult rebuildKey(std::uint32_t slot);
    // OR of the slots' results.
    HResult rebuildAllKeys();

    HResult onChangeModelData(ModelFramework::IModelData* changed, unsigned reason) override;

    HResult onButtonPress(const ZORVAN::KeyPanelId& id);
    HResult onButtonHold(const ZORVAN::KeyPanelId& id);
    HResult onButtonRepeat(const ZORVAN::KeyPanelId& id);
    HResult onButtonRelease(const ZORVAN::KeyPanelId& id);

    // The slot's current key; null when empty or out of range.
    [[nodiscard]] ZorvanUDKey* getKey(std::uint32_t slot) const;

private:
    enum class ButtonEvent { Press, Hold, Repeat, Release };
    HResult dispatch(const ZORVAN::KeyPanelId& id, ButtonEvent event);
    void buildSlot(std::uint32_t slot);

    ModelFramework::IModelDataCollection* m_collection = nullptr;
    std::vector<ModelFramework::IModelData*> m_function;
    std::vector<ModelFramework::IModelData*> m_parameter1;
    std::vector<ModelFramework::IModelData*> m_parameter2;
    std::vector<std::unique_ptr<ZorvanUDKey>> m_keys;
};

}  // namespace ZORVAN

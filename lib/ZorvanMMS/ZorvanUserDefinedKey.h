#pragma once

#include "ZorvanChInfo.h"
#include "ZorvanKeyPanelId.h"

#include "IModelData.h"
#include "hlib_result.h"
#include "hlib_variant.h"
#include "mmsf_MMSAddress.h"

#include <cstdint>
#include <memory>
#include <string>

// The base of every user-defined key function and the factory that makes
// one from a control's Function and Parameter1 texts.
//
// Threads: created, called and destroyed in the Qt main thread only; the
// model collection calls onChangeModelData in that thread. No locks.
namespace ZORVAN {

class ZorvanUDKey : public ModelFramework::IModelDataObserver {
public:
    // Lamp states 0 off, 1 lit, 2 second lit state (recorder), 3 unused,
    // 4 one-shot action.
    static constexpr std::int32_t kLampOff = 0;
    static constexpr std::int32_t kLampOn = 1;
    static constexpr std::int32_t kLampSecond = 2;
    static constexpr std::int32_t kLampAction = 4;
    // Change tag of writes a key makes to its own settings: the manager then
    // only refreshes the lamp instead of replacing the key.
    static constexpr std::uint8_t kOwnSettingTag = 33;

    // Binds the Parameter2 and Option addresses of the control (bank 0)
    // in the ConsoleSetup field; other control types leave them unbound.
    ZorvanUDKey(const ZORVAN::KeyPanelId& id, std::int32_t variant);
    ~ZorvanUDKey() override;
    ZorvanUDKey(const ZorvanUDKey&) = delete;
    ZorvanUDKey& operator=(const ZorvanUDKey&) = delete;

    HResult onChangeModelData(ModelFramework::IModelData* changed, unsigned reason) override;
    // Called once by the factory after creation.
    virtual HResult attach();
    virtual HResult press();
    virtual HResult hold();
    virtual HResult repeat();
    virtual HResult release();
    virtual HResult updateLamp();
    virtual bool isUsable();
    // 0, or 0x80000000 for a key without lamp (foot switch) or a state
    // outside 0-4.
    virtual HResult setLamp(std::int32_t state);

    HResult setModelCollection(ModelFramework::IModelDataCollection* collection);
    // Binds (and observes) the parameter of an absolute address text. 0 also
    // when the text names nothing; 0x80000000 without model collection.
    HResult bindParameter(const char* addressText);
    // The channel of the decimal channel code in Parameter2; code 0 (no
    // channel) for a missing, empty, non-numeric or out-of-range text.
    [[nodiscard]] ZorvanChInfo getChannelParameter() const;

    [[nodiscard]] std::int32_t getVariant() const { return m_variant; }
    [[nodiscard]] const ZORVAN::KeyPanelId& getPanelId() const { return m_panelId; }
    [[nodiscard]] ModelFramework::IModelData* getBoundParameter() const { return m_bound; }
    [[nodiscard]] ModelFramework::IModelDataCollection* getModelCollection() const { return m_collection; }

protected:
    // The bound parameter as a 32-bit integer; 0 without one or when empty.
    [[nodiscard]] std::int32_t readBound() const;
    // Skipped without a bound parameter.
    void writeBound(const HVariant& value);
    [[nodiscard]] std::string readParameter2() const;
    [[nodiscard]] std::string readOption() const;
    [[nodiscard]] const MMSFUNC::MMSAddress& parameter2Address() const { return m_parameter2; }
    [[nodiscard]] const MMSFUNC::MMSAddress& optionAddress() const { return m_option; }
    // Takes and observes a handle of an absolute address text; null when the
    // collection lacks it or is not set.
    ModelFramework::IModelData* acquireHandle(const char* addressText);
    // Stops observing and releases the handle; clears the pointer.
    void releaseHandle(ModelFramework::IModelData*& handle);

private:
    std::int32_t m_variant;
    ZORVAN::KeyPanelId m_panelId;
    MMSFUNC::MMSAddress m_parameter2;
    MMSFUNC::MMSAddress m_option;
    ModelFramework::IModelDataCollection* m_collection = nullptr;
    ModelFramework::IModelData* m_bound = nullptr;
};

// Maps (Function, Parameter1) through the function table to a key object;
// null when no row matches (both values must be texts) or the key is not
// usable. The key gets the collection and is attached.
std::unique_ptr<ZorvanUDKey> createUDKey(ModelFramework::IModelDataCollection* collection,
                                         const ZORVAN::KeyPanelId& id, const HVariant& functionValue,
                                         const HVariant& parameter1Value);

// One row of the function table, for tests and views that list functions.
struct UDKeyFunctionRow {
    const char* function;
    const char* parameter1;
    std::int32_t keyClass;  // position of the class in the factory's list
    std::int32_t variant;
};
[[nodiscard]] const UDKeyFunctionRow* getUDKeyFunctionTable(std::uint32_t* count);

}  // namespace ZORVAN

#pragma once

#include "ZorvanUserDefinedKey.h"

#include "mmsf_MMSAddress.h"

#include <QMap>
#include <QString>

#include <cstdint>

// The key functions that switch a parameter or pick a selection: automixer,
// brightness bank, channel on, channel select, clear cue, cue, effect bypass,
// EQ band, meter peak hold, monitor, mute master, oscillator.
//
// Every write goes through the bound parameter's setValue (links and user-
// level rules apply there). On/off values are signed 32-bit 1 or 0; channel
// codes, bands and sources unsigned. Without a bound parameter reads count
// as 0 and writes are skipped. Qt main thread only.
namespace ZORVAN {

// The latched switch: a press of an off parameter switches it on at the
// press; a press of an on parameter switches it off at the release; holding
// changes nothing.
class ZorvanUDKeyLatched : public ZorvanUDKey {
public:
    using ZorvanUDKey::ZorvanUDKey;
    HResult onChangeModelData(ModelFramework::IModelData* changed, unsigned reason) override;
    HResult press() override;
    HResult release() override;
    HResult updateLamp() override;

protected:
    [[nodiscard]] virtual bool isOn();
    virtual void switchTo(bool on);

private:
    bool m_switchedOnByPress = false;
};

class ZorvanUDKeyAutomixer : public ZorvanUDKey {
public:
    using ZorvanUDKey::ZorvanUDKey;
    HResult onChangeModelData(ModelFramework::IModelData* changed, unsigned reason) override;
    HResult attach() override;
    HResult press() override;
    HResult updateLamp() override;
};

class ZorvanUDKeyBrightness : public ZorvanUDKey {
public:
    using ZorvanUDKey::ZorvanUDKey;
    HResult attach() override;
    HResult release() override;
};

class ZorvanUDKeyChOn : public ZorvanUDKeyLatched {
public:
    using ZorvanUDKeyLatched::ZorvanUDKeyLatched;
    HResult attach() override;
    bool isUsable() override;
};

class ZorvanUDKeyChSelect : public ZorvanUDKey {
public:
    using ZorvanUDKey::ZorvanUDKey;
    HResult onChangeModelData(ModelFramework::IModelData* changed, unsigned reason) override;
    HResult attach() override;
    HResult press() override;
    HResult repeat() override;
    HResult release() override;
    HResult updateLamp() override;
    bool isUsable() override;

private:
    void step();
};

class ZorvanUDKeyClearCue : public ZorvanUDKey {
public:
    using ZorvanUDKey::ZorvanUDKey;
    HResult attach() override;
    HResult press() override;
};

class ZorvanUDKeyCue : public ZorvanUDKeyLatched {
public:
    using ZorvanUDKeyLatched::ZorvanUDKeyLatched;
    HResult attach() override;
    bool isUsable() override;

protected:
    void switchTo(bool on) override;

private:
    MMSFUNC::MMSAddress m_selectedChannel;
    MMSFUNC::MMSAddress m_autoSelect;
};

class ZorvanUDKeyEffect : public ZorvanUDKeyLatched {
public:
    ZorvanUDKeyEffect(const ZORVAN::KeyPanelId& id, std::int32_t variant);
    HResult attach() override;

private:
    QMap<QString, QString> m_bypassAddresses;
};

class ZorvanUDKeyEQ : public ZorvanUDKey {
public:
    using ZorvanUDKey::ZorvanUDKey;
    ~ZorvanUDKeyEQ() override;
    HResult onChangeModelData(ModelFramework::IModelData* changed, unsigned reason) override;
    HResult attach() override;
    HResult press() override;
    HResult updateLamp() override;

    [[nodiscard]] std::int32_t getBand() const { return m_band; }
    [[nodiscard]] std::int32_t getCurrentKind() const { return m_kind; }

private:
    void rebind();
    [[nodiscard]] bool oneKnobAllows() const;
    [[nodiscard]] bool bandAllowed() const;

    std::int32_t m_band = -1;
    ModelFramework::IModelData* m_selectedChannel = nullptr;
    ModelFramework::IModelData* m_oneKnobOn = nullptr;
    ModelFramework::IModelData* m_oneKnobMode = nullptr;
    std::int32_t m_kind = -1;
    ZorvanChInfo m_channel;
};

class ZorvanUDKeyMeter : public ZorvanUDKeyLatched {
public:
    using ZorvanUDKeyLatched::ZorvanUDKeyLatched;
    HResult attach() override;
};

class ZorvanUDKeyMonitor : public ZorvanUDKeyLatched {
public:
    using ZorvanUDKeyLatched::ZorvanUDKeyLatched;
    HResult attach() override;
    HResult press() override;
    HResult release() override;
    HResult updateLamp() override;
    bool isUsable() override;

    // The source value of the Parameter2 text on the current model; -1 when
    // the text is not in the model's source table.
    [[nodiscard]] std::int32_t getSourceValue() const;
};

class ZorvanUDKeyMuteMaster : public ZorvanUDKeyLatched {
public:
    using ZorvanUDKeyLatched::ZorvanUDKeyLatched;
    ~ZorvanUDKeyMuteMaster() override;
    HResult onChangeModelData(ModelFramework::IModelData* changed, unsigned reason) override;
    HResult attach() override;

protected:
    bool isOn() override;
    void switchTo(bool on) override;

private:
    static constexpr std::int32_t kAllMute = 6;
    ModelFramework::IModelData* m_masters[6] = {};
};

class ZorvanUDKeyOscillator : public ZorvanUDKeyLatched {
public:
    using ZorvanUDKeyLatched::ZorvanUDKeyLatched;
    HResult attach() override;
};

}  // namespace ZORVAN

/*
 * Gives panel keys their functions. attach() turns a key's variant and parameters into text
 * addresses of the model and binds them, so it has to run before press, repeat and release, which
 * read and write through those bindings. The lamp mostly isn't set by the press itself: a change
 * notice leads to updateLamp(), which reads the model again, so the lamp also follows changes made
 * elsewhere. On/off keys share the latched switch, which splits a toggle between press and
 * release. Channels are stored in the model as encoded numbers and unpacked into ZorvanChInfo.
 */
#include "ZorvanKeyFunctions.h"

#include "ZorvanKeyServices.h"
#include "ZorvanProductInfo.h"

#include "hlib_string.h"
#include "wmsg_WarningManager.h"

#include <cstring>
#include <string>

namespace ZORVAN {

namespace {

constexpr std::uint32_t kZvFnConsoleSetupField = 15;
constexpr const char* kZvFnSelectedChannel = "/ConsoleSetup/Common:0/SelectedCH:0";

// A channel of the current model. Codes of kind 0 to 2 name no channel, even
// though their record counts as valid.
bool zvFnIsChannelAvailable(const ZorvanChInfo& channel)
{
    return channel.getKind() >= ZorvanChInfo::kInput && channel.isAvailable();
}

// On/off values are written as the signed integers 1 and 0, not as a bool.
HVariant zvFnOnOff(bool on) { return HVariant(static_cast<std::int32_t>(on ? 1 : 0)); }

// EQ band names in lookup order; the position is the band.
const char* const kZvFnBandNames[6] = {"HPF", "LPF", "Low", "Low-Mid", "High-Mid", "High"};

// Bands a key may select, by channel kind 0-14.
const std::uint8_t kZvFnBandAllowed[15][6] = {
    {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},  // 0-2 no channel
    {1, 0, 1, 1, 1, 1},                                          // 3 input, first block
    {1, 0, 1, 0, 0, 1},                                          // 4 input, second block
    {0, 0, 1, 0, 0, 1},                                          // 5 stereo input
    {0, 0, 1, 0, 0, 1},                                          // 6 effect return
    {0, 0, 0, 0, 0, 0},                                          // 7 DCA
    {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1},  // 8 group, 9 mix, 10 stereo mix
    {0, 0, 0, 0, 0, 0},                                          // 11 monitor
    {0, 1, 1, 0, 0, 1},                                          // 12 mono
    {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1},                      // 13 stereo, 14 matrix
};

// One monitor source a key can name, with the number written to the source parameter. Two names
// may share a number, as "ST IN 1" and "ST IN" do with 3.
struct ZvFnSourceRow {
    const char* name;
    std::int32_t value;
    // False for a source that the rack model doesn't offer; getSourceValue() then answers -1
    // there.
    bool onRack;
};
const ZvFnSourceRow kZvFnSources[] = {
    {"", 0, true},          {"STEREO", 1, true},    {"SUB", 2, true},       {"ST IN 1", 3, true},
    {"ST IN", 3, true},     {"ST IN 2", 4, false},  {"USB 33/34", 5, true}, {"Playback", 6, true},
};

// The next (previous) channel across the kinds that have channels on the
// current model. At the last (first) channel the channel stays; a record
// without channel steps to the first (last) channel.
ZorvanChInfo zvFnStepChannel(const ZorvanChInfo& from, bool up)
{
    std::int32_t kind = from.getKind();
    std::int32_t index = from.getIndex();
    // Starts one kind outside the range, so that the loop below, which moves on before it looks,
    // begins with the first kind going up or the last going down. The index plays no part in this
    // case.
    if (!from.isValid() || kind < ZorvanChInfo::kInput) {
        kind = up ? ZorvanChInfo::kInput - 1 : ZorvanChInfo::kMatrix + 1;
        index = 0;
    } else {
        const std::int32_t next = index + (up ? 1 : -1);
        // Still inside the same kind: with 16 channels, index 14 going up gives 15, while 15 going
        // up falls through to the next kind.
        if (next >= 0 && next < ZorvanChInfo(kind, 0).getChannelCount()) {
            return ZorvanChInfo(kind, next);
        }
    }
    for (std::int32_t k = kind + (up ? 1 : -1); k >= ZorvanChInfo::kInput && k <= ZorvanChInfo::kMatrix;
         k += up ? 1 : -1) {
        // Kinds without channels on this model are passed over. Going down enters a kind at its
        // last channel, so that down undoes up across the border between two kinds.
        const std::int32_t count = ZorvanChInfo(k, 0).getChannelCount();
        if (count > 0) {
            return ZorvanChInfo(k, up ? 0 : count - 1);
        }
    }
    return from;
}

}  // namespace

// ---- latched switch ----

HResult ZorvanUDKeyLatched::onChangeModelData(ModelFramework::IModelData* changed, unsigned /*reason*/)
{
    // A null notice or one for other data leaves the lamp alone.
    if (changed != nullptr && changed == getBoundParameter()) {
        (void)updateLamp();
    }
    return 0;
}

bool ZorvanUDKeyLatched::isOn() { return readBound() != 0; }

void ZorvanUDKeyLatched::switchTo(bool on) { writeBound(zvFnOnOff(on)); }

// Switches on at once, but leaves a switch that is already on for release() to turn off. From off:
// the first press writes 1 and sets the flag, and its release only clears the flag; the second
// press does nothing, and its release writes 0.
HResult ZorvanUDKeyLatched::press()
{
    if (isOn()) {
        return 0;
    }
    switchTo(true);
    m_switchedOnByPress = true;
    return 0;
}

HResult ZorvanUDKeyLatched::release()
{
    // Without the flag, the release of the press that switched on would switch straight off again.
    // The state is read anew, so nothing is written if something else has switched it off
    // meanwhile.
    if (isOn() && !m_switchedOnByPress) {
        switchTo(false);
    }
    // Cleared on every release, so that the next press and release can switch off.
    m_switchedOnByPress = false;
    return 0;
}

HResult ZorvanUDKeyLatched::updateLamp() { return setLamp(isOn() ? kLampOn : kLampOff); }

// ---- AUTOMIXER ----

HResult ZorvanUDKeyAutomixer::onChangeModelData(ModelFramework::IModelData* changed, unsigned /*reason*/)
{
    if (changed != nullptr && changed == getBoundParameter()) {
        (void)updateLamp();
    }
    return 0;
}

HResult ZorvanUDKeyAutomixer::attach()
{
    // Variant 0 works on the bypass of a master: "Group a" takes master 0, any other text master
    // 1. The other variants work on the automixer switch of one channel.
    if (getVariant() == 0) {
        (void)bindParameter(readParameter2() == "Group a" ? "/Setup/Automixer:0/Master:0/Bypass:0"
                                                          : "/Setup/Automixer:0/Master:1/Bypass:0");
    } else {
        const ZorvanChInfo channel = getChannelParameter();
        // Only the input channels with index 0 to 7 get an address here; other channels bind
        // nothing.
        if (channel.getKind() == ZorvanChInfo::kInput && channel.getIndex() >= 0 && channel.getIndex() < 8) {
            const std::string text =
                "/Mixing/InputChannel:" + std::to_string(channel.getIndex()) + "/AutoMixer:0/On:0";
            (void)bindParameter(text.c_str());
        }
    }
    return updateLamp();
}

// Toggles on the press alone: 0 becomes 1, and any other value becomes 0. The lamp is left to the
// change notice.
HResult ZorvanUDKeyAutomixer::press()
{
    writeBound(zvFnOnOff(readBound() == 0));
    return 0;
}

HResult ZorvanUDKeyAutomixer::updateLamp() { return setLamp(readBound() != 0 ? kLampOn : kLampOff); }

// ---- BRIGHTNESS BANK CHANGE ----

HResult ZorvanUDKeyBrightness::attach()
{
    (void)bindParameter("/StaticSetup/Brightness:0/Select:0");
    // The lamp is put out once here and doesn't show which bank is selected.
    return setLamp(kLampOff);
}

// Acts when the key is let go, switching the selection between 0 and 1.
HResult ZorvanUDKeyBrightness::release()
{
    if (getBoundParameter() != nullptr) {
        writeBound(zvFnOnOff(readBound() == 0));
    }
    return 0;
}

// ---- CH ON ----

bool ZorvanUDKeyChOn::isUsable() { return zvFnIsChannelAvailable(getChannelParameter()); }

HResult ZorvanUDKeyChOn::attach()
{
    // The channel's own text is the front part of the address, so the same line serves all channel
    // kinds.
    const std::string text = getChannelParameter().getText(0) + "/Fader:0/On:0";
    (void)bindParameter(text.c_str());
    return updateLamp();
}

// ---- CH SELECT ----

HResult ZorvanUDKeyChSelect::onChangeModelData(ModelFramework::IModelData* changed, unsigned /*reason*/)
{
    if (changed != nullptr && changed == getBoundParameter()) {
        (void)updateLamp();
    }
    return 0;
}

// Only variant 2 names a channel of its own. The stepping variants start from the current
// selection, so they need no channel parameter.
bool ZorvanUDKeyChSelect::isUsable() { return getVariant() != 2 || zvFnIsChannelAvailable(getChannelParameter()); }

HResult ZorvanUDKeyChSelect::attach()
{
    (void)bindParameter(kZvFnSelectedChannel);
    return updateLamp();
}

// Variant 0 goes up, the other stepping variant down. At either end the same channel is written
// back, since zvFnStepChannel() then returns its input.
void ZorvanUDKeyChSelect::step()
{
    if (getBoundParameter() == nullptr) {
        return;
    }
    const ZorvanChInfo current(static_cast<std::uint32_t>(readBound()));
    const ZorvanChInfo next = zvFnStepChannel(current, getVariant() == 0);
    writeBound(HVariant(next.encode()));
}

HResult ZorvanUDKeyChSelect::press()
{
    if (getVariant() == 2) {
        if (getBoundParameter() != nullptr) {
            writeBound(HVariant(getChannelParameter().encode()));
        }
        return 0;
    }
    step();
    // For a stepping key the lamp only shows that the key is held; release() puts it out.
    return setLamp(kLampOn);
}

HResult ZorvanUDKeyChSelect::repeat()
{
    if (getVariant() != 2) {
        step();
    }
    return 0;
}

HResult ZorvanUDKeyChSelect::release()
{
    if (getVariant() != 2) {
        return setLamp(kLampOff);
    }
    return 0;
}

HResult ZorvanUDKeyChSelect::updateLamp()
{
    // The lamp of a stepping key belongs to press() and release(). Without this return, the notice
    // caused by its own step would put the lamp out while the key is still held.
    if (getVariant() != 2) {
        return 0;
    }
    // Encoded numbers are compared, so the lamp is lit only when the selected channel is exactly
    // the key's channel.
    const bool lit = getBoundParameter() != nullptr &&
                     static_cast<std::uint32_t>(readBound()) == getChannelParameter().encode();
    return setLamp(lit ? kLampOn : kLampOff);
}

// ---- CLEAR CUE ----

HResult ZorvanUDKeyClearCue::attach() { return bindParameter("/Volatile/Cue:0/ActiveCategory:0"); }

HResult ZorvanUDKeyClearCue::press()
{
    writeBound(HVariant(static_cast<std::int32_t>(0)));
    return 0;
}

// ---- CUE ----

bool ZorvanUDKeyCue::isUsable() { return zvFnIsChannelAvailable(getChannelParameter()); }

HResult ZorvanUDKeyCue::attach()
{
    std::string text = getChannelParameter().getText(0) + "/On:0";
    const std::string from = "/Mixing";
    const std::string to = "/Volatile/Cue:0";
    // Moves the channel's address from the mixing branch to the cue branch:
    // "/Mixing/InputChannel:3/On:0" would become "/Volatile/Cue:0/InputChannel:3/On:0". The search
    // goes on behind the inserted text, so a replacement is never searched again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    (void)bindParameter(text.c_str());
    (void)keyBindAddress(m_selectedChannel, kZvFnConsoleSetupField, "Common/SelectedCH");
    (void)keyBindAddress(m_autoSelect, kZvFnConsoleSetupField, "Preference/AutoSelect/Cue");
    return updateLamp();
}

void ZorvanUDKeyCue::switchTo(bool on)
{
    writeBound(zvFnOnOff(on));
    // Switching a cue on also selects its channel if the preference asks for it. Switching it off
    // leaves the selection as it is.
    if (on && keyReadInt(m_autoSelect) != 0) {
        (void)keyWriteAddress(m_selectedChannel, HVariant(getChannelParameter().encode()), 0);
    }
}

// ---- EFFECT BYPASS ----

ZorvanUDKeyEffect::ZorvanUDKeyEffect(const ZORVAN::KeyPanelId& id, std::int32_t variant)
    : ZorvanUDKeyLatched(id, variant)
{
    // The names count from 1 and the addresses from 0: "FX 1" leads to "/FX/FX:0/Bypass:0".
    for (int n = 0; n < 2; ++n) {
        m_bypassAddresses.insert(QString("FX %1").arg(n + 1), QString("/FX/FX:%1/Bypass:0").arg(n));
    }
    for (int n = 0; n < 6; ++n) {
        m_bypassAddresses.insert(QString("INS FX %1").arg(n + 1), QString("/FX/InsFX:%1/Bypass:0").arg(n));
    }
}

HResult ZorvanUDKeyEffect::attach()
{
    const auto it = m_bypassAddresses.constFind(QString::fromUtf8(readParameter2().c_str()));
    // An unknown effect name ends in a failure code before anything is bound or the lamp is set.
    if (it == m_bypassAddresses.constEnd()) {
        return 0x80000000u;
    }
    const QByteArray address = it.value().toUtf8();
    (void)bindParameter(address.constData());
    (void)updateLamp();
    return 0;
}

// ---- EQ BAND SELECT ----

ZorvanUDKeyEQ::~ZorvanUDKeyEQ()
{
    // These handles are acquired by this class, in attach() and rebind(), so it gives them back
    // itself.
    releaseHandle(m_selectedChannel);
    releaseHandle(m_oneKnobOn);
    releaseHandle(m_oneKnobMode);
}

HResult ZorvanUDKeyEQ::attach()
{
    const std::string name = readParameter2();
    // The position of the name becomes the band number, so "Low-Mid" gives 3. A name that isn't in
    // the list leaves m_band unchanged.
    for (std::int32_t band = 0; band < 6; ++band) {
        if (name == kZvFnBandNames[band]) {
            m_band = band;
            break;
        }
    }
    if (getModelCollection() != nullptr) {
        releaseHandle(m_selectedChannel);
        m_selectedChannel = acquireHandle(kZvFnSelectedChannel);
    }
    rebind();
    return updateLamp();
}

// Points the key at the selected channel. Called from attach() and again whenever the selection
// changes.
void ZorvanUDKeyEQ::rebind()
{
    const ZorvanChInfo channel =
        m_selectedChannel != nullptr
            ? ZorvanChInfo(static_cast<std::uint32_t>(m_selectedChannel->getValue(false, nullptr, nullptr).toInt()))
            : ZorvanChInfo(ZorvanChInfo::kNone, -1);
    // A selection that names no valid record keeps the previous channel and its bindings.
    if (!channel.isValid()) {
        return;
    }
    m_channel = channel;
    // The band selection is kept per channel kind, not per channel, so moving between two channels
    // of one kind needs no new binding. Kind 3 uses "EQBandSelect:3".
    if (channel.getKind() != m_kind) {
        m_kind = channel.getKind();
        const std::string text = "/ConsoleStatus/GUI:0/PEQ:0/EQBandSelect:" + std::to_string(m_kind);
        (void)bindParameter(text.c_str());
    }
    if (getModelCollection() != nullptr) {
        const std::string path = channel.getText(0);
        // The one-knob settings belong to the single channel, so both handles are exchanged even
        // when the kind stays the same. The old handle is released before its pointer is
        // overwritten.
        releaseHandle(m_oneKnobOn);
        m_oneKnobOn = acquireHandle((path + "/PEQ:0/Bank:0/OneKnob:0/On:0").c_str());
        releaseHandle(m_oneKnobMode);
        m_oneKnobMode = acquireHandle((path + "/PEQ:0/Bank:0/OneKnob:0/Mode:0").c_str());
    }
}

HResult ZorvanUDKeyEQ::onChangeModelData(ModelFramework::IModelData* changed, unsigned /*reason*/)
{
    // A new selection has to be followed before the lamp is worked out, or the lamp would be
    // judged by the old channel. Other notices, such as a changed one-knob mode, need only the
    // lamp.
    if (changed != nullptr && changed == m_selectedChannel) {
        rebind();
    }
    (void)updateLamp();
    return 0;
}

bool ZorvanUDKeyEQ::bandAllowed() const
{
    // The range checks come first because they guard the table index. With kind 4, band 0 (HPF) is
    // allowed and band 4 (High-Mid) is refused.
    return m_kind >= 0 && m_kind <= 14 && m_band >= 0 && m_band <= 5 && kZvFnBandAllowed[m_kind][m_band] != 0;
}

bool ZorvanUDKeyEQ::oneKnobAllows() const
{
    // With one-knob off, or no handle for it, nothing is restricted.
    if (m_oneKnobOn == nullptr || m_oneKnobOn->getValue(false, nullptr, nullptr).toInt() == 0) {
        return true;
    }
    if (m_oneKnobMode == nullptr) {
        return false;
    }
    const HVariant mode = m_oneKnobMode->getValue(false, nullptr, nullptr);
    const char* text = mode.toString();
    const bool intensity = text != nullptr && std::strcmp(text, "Intensity") == 0;
    const bool input = m_channel.getKind() == ZorvanChInfo::kInput || m_channel.getKind() == ZorvanChInfo::kInput2;
    // While one-knob is on, only the HPF of an input channel can still be selected, and only in
    // the "Intensity" mode.
    return intensity && input && m_band == 0;
}

HResult ZorvanUDKeyEQ::press()
{
    // A band the channel kind lacks is reported before the one-knob restriction, so a key that
    // fails both tests shows only this warning.
    if (!bandAllowed()) {
        (void)WMSG::showWarning("WMID_UNAVAILABLE_KNOB");
        return 0;
    }
    if (!oneKnobAllows()) {
        (void)WMSG::showWarning("WMID_ONEKNOB_ENABLED");
        return 0;
    }
    writeBound(HVariant(static_cast<std::uint32_t>(m_band)));
    return 0;
}

HResult ZorvanUDKeyEQ::updateLamp()
{
    // The key is lit only if a press would also be accepted; a stored band that the channel kind
    // or one-knob rules out stays dark.
    const bool lit = bandAllowed() && oneKnobAllows() && getBoundParameter() != nullptr && readBound() == m_band;
    return setLamp(lit ? kLampOn : kLampOff);
}

// ---- METER ----

HResult ZorvanUDKeyMeter::attach()
{
    (void)bindParameter("/Setup/Meter:0/PeakHold:0/On:0");
    return updateLamp();
}

// ---- MONITOR ----

std::int32_t ZorvanUDKeyMonitor::getSourceValue() const
{
    const std::string name = readParameter2();
    const bool rack = ZorvanProductInfo::getInstance().getModel(0) == ZorvanProductInfo::kModelQZRack;
    for (const ZvFnSourceRow& row : kZvFnSources) {
        if (name == row.name) {
            // -1 stands for no source, both for an unknown name and for one the rack model lacks:
            // "ST IN 2" gives 4 on other models and -1 on the rack.
            return (rack && !row.onRack) ? -1 : row.value;
        }
    }
    return -1;
}

// Only variant 1 depends on a source name, so the other variants are usable whatever the parameter
// says.
bool ZorvanUDKeyMonitor::isUsable() { return getVariant() != 1 || getSourceValue() != -1; }

HResult ZorvanUDKeyMonitor::attach()
{
    (void)bindParameter(getVariant() == 0 ? "/Setup/Monitor:0/Out:0/On:0" : "/Setup/Monitor:0/Source:0/Select:0");
    return updateLamp();
}

HResult ZorvanUDKeyMonitor::press()
{
    // Variant 0 is the monitor switch and uses the latched press and release; the other variants
    // choose a source on the press alone.
    if (getVariant() == 0) {
        return ZorvanUDKeyLatched::press();
    }
    if (getBoundParameter() != nullptr) {
        const std::int32_t source = getSourceValue();
        const bool selected = source >= 0 && readBound() == source;
        // Pressing the source that is already selected goes back to 0. A "SUB" key writes 2 when
        // another source is active and 0 when 2 is already set.
        writeBound(HVariant(static_cast<std::uint32_t>(selected || source < 0 ? 0 : source)));
    }
    return 0;
}

HResult ZorvanUDKeyMonitor::release()
{
    return getVariant() == 0 ? ZorvanUDKeyLatched::release() : 0;
}

HResult ZorvanUDKeyMonitor::updateLamp()
{
    if (getVariant() == 0) {
        return ZorvanUDKeyLatched::updateLamp();
    }
    const bool lit = getBoundParameter() != nullptr && readBound() == getSourceValue();
    return setLamp(lit ? kLampOn : kLampOff);
}

// ---- MUTE MASTER ----

ZorvanUDKeyMuteMaster::~ZorvanUDKeyMuteMaster()
{
    for (auto& handle : m_masters) {
        releaseHandle(handle);
    }
}

HResult ZorvanUDKeyMuteMaster::attach()
{
    if (getVariant() != kAllMute) {
        // The fixed text takes 23 characters, so with the closing zero there is room for a number
        // of up to six digits.
        char address[30] = {};
        int written = 0;
        (void)hlib_snprintf(address, sizeof(address), &written, "/Setup/MuteMaster:%d/On:0", getVariant());
        (void)bindParameter(address);
        return updateLamp();
    }
    // The all-mute key holds six handles in place of one bound parameter, and needs the model
    // collection to acquire them.
    if (getModelCollection() == nullptr) {
        return 0x80000000u;
    }
    for (int i = 0; i < 6; ++i) {
        const std::string text = "/Setup/MuteMaster:" + std::to_string(i) + "/On:0";
        // Releasing first keeps a repeated attach() from losing the handles of the previous one.
        releaseHandle(m_masters[i]);
        m_masters[i] = acquireHandle(text.c_str());
    }
    return updateLamp();
}

// The notice isn't compared with the bound parameter, because for the all-mute key it may come
// from one of the six masters.
HResult ZorvanUDKeyMuteMaster::onChangeModelData(ModelFramework::IModelData* /*changed*/, unsigned /*reason*/)
{
    (void)updateLamp();
    return 0;
}

bool ZorvanUDKeyMuteMaster::isOn()
{
    if (getVariant() != kAllMute) {
        return getBoundParameter() != nullptr && readBound() != 0;
    }
    // All-mute counts as on only if no master it holds reads 0: five on and one off is still off.
    // Null handles are passed over.
    for (auto* handle : m_masters) {
        if (handle != nullptr && handle->getValue(false, nullptr, nullptr).toInt() == 0) {
            return false;
        }
    }
    return true;
}

void ZorvanUDKeyMuteMaster::switchTo(bool on)
{
    if (getVariant() != kAllMute) {
        writeBound(zvFnOnOff(on));
        return;
    }
    // Writes every master it holds, including those that already have the value, so a mixed state
    // ends up uniform.
    for (auto* handle : m_masters) {
        if (handle != nullptr) {
            (void)handle->setValue(zvFnOnOff(on), 0);
        }
    }
}

// ---- OSCILLATOR ----

HResult ZorvanUDKeyOscillator::attach()
{
    if (getVariant() == 0) {
        (void)bindParameter("/Volatile/Oscillator:0/On:0");
    } else {
        const ZorvanChInfo channel = getChannelParameter();
        const char* element = nullptr;
        // Only these four kinds have a send address here; mix index 4 gives
        // "/Setup/Oscillator:0/SendAssign:0/Mix:4". For other kinds element stays null and nothing
        // is bound.
        switch (channel.getKind()) {
        case ZorvanChInfo::kMix: element = "Mix:"; break;
        case ZorvanChInfo::kStMix: element = "StMix:"; break;
        case ZorvanChInfo::kMono: element = "Mono:"; break;
        case ZorvanChInfo::kStereo: element = "Stereo:"; break;
        default: break;
        }
        if (element != nullptr) {
            const std::string text =
                std::string("/Setup/Oscillator:0/SendAssign:0/") + element + std::to_string(channel.getIndex());
            (void)bindParameter(text.c_str());
        }
    }
    return updateLamp();
}

}  // namespace ZORVAN

#pragma once

#include "faderbank_AbstractFaderBank.h"

#include "mmsf_MMSAddress.h"

#include <cstdint>
#include <vector>

// The fader banks of the console's own hardware surface: two input layers,
// the output layer, the group layer (the members of the selected DCA) and the
// user-defined custom layer. In this program they live only while the initial
// value of "FaderBank/Bank/SelectedCH" is computed (ZorvanInitialValue).
//
// Threads: as the base, one owner thread.
namespace ZORVAN {

class ZorvanHUIFaderBankInput1 : public FaderBank::AbstractFaderBank {
public:
    ZorvanHUIFaderBankInput1();
    // The surface master strip stays STEREO 1.
    HResult onSendsOnFaderTargetBusChanged(std::int32_t bus) override;
};

class ZorvanHUIFaderBankInput2 : public FaderBank::AbstractFaderBank {
public:
    ZorvanHUIFaderBankInput2();
    HResult onSendsOnFaderTargetBusChanged(std::int32_t bus) override;
};

class ZorvanHUIFaderBankOutput : public FaderBank::AbstractFaderBank {
public:
    ZorvanHUIFaderBankOutput();
    HResult onSendsOnFaderTargetBusChanged(std::int32_t bus) override;
};

// Member strips (the columns left of DCA 1..8 and the master) show the
// members of the last selected DCA (or of the DCA of a selected group).
class ZorvanHUIFaderBankGroup : public FaderBank::AbstractFaderBank {
public:
    ZorvanHUIFaderBankGroup();
    ~ZorvanHUIFaderBankGroup() override;
    HResult onSendsOnFaderTargetBusChanged(std::int32_t bus) override;
    HResult getChannelAt(ZorvanChInfo* out, std::uint32_t strip) override;
    bool isDynamicStrip(std::uint32_t strip) override;
    HResult reloadChannels() override;
    [[nodiscard]] std::int32_t getMemberDCA() const { return m_memberDCA; }

private:
    void refreshMemberDCA();

    std::int32_t m_memberDCA = -1;
};

// Strips from the custom-bank sources of the current model; a placeholder
// source (kind 2) takes the next unused member of the member DCA.
class ZorvanHUIFaderBankCustom : public FaderBank::AbstractFaderBank {
public:
    ZorvanHUIFaderBankCustom();
    ~ZorvanHUIFaderBankCustom() override;
    HResult onSendsOnFaderTargetBusChanged(std::int32_t bus) override;
    bool isDynamicStrip(std::uint32_t strip) override;
    HResult reloadChannels() override;
    [[nodiscard]] std::int32_t getMemberDCA() const { return m_memberDCA; }

private:
    void refreshMemberDCA();
    ZorvanChInfo readSource(std::uint32_t strip);

    std::int32_t m_memberDCA = -1;
    MMSFUNC::MMSAddress m_source;
};

// The surface bank of a bank index 0..4 (null otherwise), for a moment.
std::unique_ptr<FaderBank::AbstractFaderBank> createHUIFaderBank(std::int32_t bankIndex);

}  // namespace ZORVAN

#pragma once

#include "ZorvanChStripCollection.h"

#include "faderbank_AbstractFaderBank.h"
#include "mmsf_MMSAddress.h"

#include <cstdint>

// The editor's own fader banks: which channel each strip of the editor's
// strip row shows. They differ from the console surface's banks in their
// default tables (the last eight strips of every bank are the master part:
// StIn 0, StIn 2, FxRtn 0, FxRtn 2, three empty places and the master or
// sends-on-fader target), in filling the group bank's member strips with the
// selected DCA's members and the custom bank's wildcard sources with them, and
// in keeping the sends-on-fader rule for the last strip.
//
// Threads: the Qt main thread (model-data notices and the DCA member list's
// processing arrive there).
namespace ZORVAN {

// Input bank (also the second input place, which carries bank number 0 too)
// and output bank: the current model's default list, last strip by the
// sends-on-fader target.
class ZorvanEditorFaderBankInput : public FaderBank::AbstractFaderBank {
public:
    ZorvanEditorFaderBankInput();
    ~ZorvanEditorFaderBankInput() override;
    HResult reloadChannels() override;

protected:
    ZorvanEditorFaderBankInput(std::int32_t bankId, const FaderBank::DefaultChannelTable* tables);
};

class ZorvanEditorFaderBankOutput : public ZorvanEditorFaderBankInput {
public:
    ZorvanEditorFaderBankOutput();
    ~ZorvanEditorFaderBankOutput() override;
};

// Member strips (count - 16 of them) show the members of the last selected
// DCA (or of the DCA numbered like a selected group), then the DCA masters
// and the tail. Selecting the bank selects no channel: before a DCA (or a
// group) has been selected its member strips are empty places.
class ZorvanEditorFaderBankGroup : public FaderBank::AbstractFaderBank {
public:
    ZorvanEditorFaderBankGroup();
    ~ZorvanEditorFaderBankGroup() override;
    HResult getChannelAt(ZorvanChInfo* out, std::uint32_t strip) override;
    HResult reloadChannels() override;
    [[nodiscard]] std::int32_t dcaNumber() const { return m_dca; }

private:
    std::int32_t m_dca = -1;
};

// The user's strips from "FaderBank/CustomBank<model>/ChStrip/Source"; a
// wildcard source takes the next member of the selected DCA. A source that
// names no channel (or a kind the editor has no strip for) gives an empty
// strip.
class ZorvanEditorFaderBankCustom : public FaderBank::AbstractFaderBank {
public:
    ZorvanEditorFaderBankCustom();
    ~ZorvanEditorFaderBankCustom() override;
    HResult reloadChannels() override;
    [[nodiscard]] std::int32_t dcaNumber() const { return m_dca; }

private:
    ZorvanChInfo readSource(std::uint32_t strip);

    std::int32_t m_dca = -1;
    MMSFUNC::MMSAddress m_source;
};

// Builds the collection with the editor's five banks (numbers 0 to 4).
class ZorvanEditorChStripCollectionFactory : public ZorvanChStripCollectionFactory {
public:
    ~ZorvanEditorChStripCollectionFactory() override = default;
    ZorvanChStripCollection* create() override;
};

// The default rows of the editor banks (rows QZ-RACK, QZ6, QZ4, QZ2), for
// tests and tools: bank 0 input, 2 output, 3 group, 4 custom.
const FaderBank::DefaultChannelTable* editorDefaultTables(std::int32_t bankId);

}  // namespace ZORVAN

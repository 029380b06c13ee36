#pragma once

#include "faderbank_DCAChList.h"

#include "ZorvanChInfo.h"

#include "IModelData.h"
#include "hlib_result.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZORVAN {
class ZorvanMMSLinkControl;
}

// Fader banks: which channel each fader strip of a bank shows.
namespace FaderBank {

// How the channel-strip collection and the views use a bank (or another
// collection of strips).
class IChStripCollection {
public:
    // The channel of a strip; the none channel beyond the strips. 0.
    virtual HResult getChannel(ZORVAN::ZorvanChInfo* out, std::uint32_t strip) = 0;
    // True when the strip's channel is not fixed by the bank's table (a DCA
    // member or a custom placeholder); false for fixed strips.
    virtual bool isDynamicStrip(std::uint32_t strip) = 0;
    virtual std::uint32_t getCount() = 0;
    virtual HResult selectBank(std::int32_t bankId) = 0;
    virtual std::int32_t getSelectedBank() = 0;
    virtual HResult setModelDataCollection(ModelFramework::IModelDataCollection* collection) = 0;
    virtual HResult reloadChannels() = 0;
    virtual ~IChStripCollection() = default;
};

// The strip collection of something that is no bank: no strips.
class AbstractChStripCollection : public IChStripCollection {
public:
    HResult getChannel(ZORVAN::ZorvanChInfo* out, std::uint32_t strip) override;
    bool isDynamicStrip(std::uint32_t /*strip*/) override { return false; }
    std::uint32_t getCount() override { return 0; }
    HResult selectBank(std::int32_t /*bankId*/) override { return 0; }
    std::int32_t getSelectedBank() override { return 0; }
    HResult setModelDataCollection(ModelFramework::IModelDataCollection* /*collection*/) override { return 0; }
    virtual ZORVAN::ZorvanChInfo getNoneChannel() const;
};

// One row of a bank's default channels for one model.
struct DefaultChannelTable {
    const ZORVAN::ZorvanChInfo* channels;
    std::uint32_t count;
};

// 1..5 stay, anything else is 0.
std::int32_t bankFromValue(std::int32_t value);
// The default-table row of a model: 0 QZ-RACK, 1 QZ6 and no model, 2 QZ4,
// 3 QZ2.
std::uint32_t defaultTableRowOfModel(std::uint32_t model);

// The change reason of a bank's own write of the selected channel.
constexpr unsigned kBankSelectReason = 17;
// Writers from this id up are the links, the console's among them: a
// selection they wrote is remembered by the side that made it (the console
// keeps its own banks' selections, and they arrive with its memory).
constexpr unsigned kFirstLinkWriter = 224;

// The model shared by the editor's and the surface's fader banks: the strip
// list from a per-model default table, following the console's selected bank,
// selected channel and sends-on-fader target bus, remembering the selected
// channel per bank (MemorizeSel), switching a strip between the sides of a
// stereo pair, and telling the DCA member list when the calling thread's bank
// views must be redrawn.
//
// Threads: the owner's thread (the GUI thread); model-data notices arrive
// there.
class AbstractFaderBank : public ModelFramework::IModelDataObserver,
                          public IChStripCollection,
                          public DCAChList::IDataChangeCallback {
public:
    // Bank ids: 0 input 1, 1 input 2, 2 output, 3 group, 4 custom.
    static constexpr std::int32_t kBankInput1 = 0;
    static constexpr std::int32_t kBankInput2 = 1;
    static constexpr std::int32_t kBankOutput = 2;
    static constexpr std::int32_t kBankGroup = 3;
    static constexpr std::int32_t kBankCustom = 4;

    // tables: tableCount rows (by defaultTableRowOfModel), not owned. Unless
    // deferLoad, loads the strips and selects the bank's selected channel.
    AbstractFaderBank(std::int32_t bankId, const DefaultChannelTable* tables, std::uint32_t tableCount,
                      bool deferLoad);
    ~AbstractFaderBank() override;
    AbstractFaderBank(const AbstractFaderBank&) = delete;
    AbstractFaderBank& operator=(const AbstractFaderBank&) = delete;

    HResult onChangeModelData(ModelFramework::IModelData* sender, unsigned reason) override;
    // Stereo-side switching: true when a strip changed.
    virtual bool selectChannel(const ZORVAN::ZorvanChInfo& channel);
    virtual HResult onSendsOnFaderTargetBusChanged(std::int32_t bus);
    virtual const DefaultChannelTable* getDefaultChannelTable();
    virtual HResult getChannelAt(ZORVAN::ZorvanChInfo* out, std::uint32_t strip);

    HResult getChannel(ZORVAN::ZorvanChInfo* out, std::uint32_t strip) override;
    bool isDynamicStrip(std::uint32_t /*strip*/) override { return false; }
    std::uint32_t getCount() override;
    HResult selectBank(std::int32_t bankId) override;
    std::int32_t getSelectedBank() override;
    HResult setModelDataCollection(ModelFramework::IModelDataCollection* collection) override;
    HResult reloadChannels() override;

    HResult onDCAMembersChanged() override;

    [[nodiscard]] std::int32_t getBankId() const { return m_bankId; }
    // The remembered channel when MemorizeSel is on, else the console's
    // selected channel (none when unbound).
    HResult getSelectedChannel(ZORVAN::ZorvanChInfo* out);
    [[nodiscard]] bool isMemorizeSelOn();
    HResult getRememberedChannel(ZORVAN::ZorvanChInfo* out);
    HResult rememberSelectedChannel(const ZORVAN::ZorvanChInfo& channel);
    HResult getConsoleSelectedChannel(ZORVAN::ZorvanChInfo* out);
    std::int32_t getSendsOnFaderTargetBus();
    void setBindingDisabled(bool disabled) { m_bindingDisabled = disabled; }

protected:
    // Marks the calling thread's bank callbacks and runs the list's update.
    void markThreadChanged();
    std::vector<ZORVAN::ZorvanChInfo>& channels() { return m_channels; }
    MMSFUNC::FieldCollectionForQZ& fields() { return m_fields; }
    ModelFramework::IModelDataCollection* modelDataCollection() const { return m_collection; }

private:
    void releaseData(ModelFramework::IModelData*& data);

    std::vector<ZORVAN::ZorvanChInfo> m_channels;
    std::int32_t m_bankId;
    MMSFUNC::FieldCollectionForQZ m_fields;
    std::unique_ptr<ZORVAN::ZorvanMMSLinkControl> m_linkControl;
    bool m_bindingDisabled = false;
    ModelFramework::IModelDataCollection* m_collection = nullptr;
    ModelFramework::IModelData* m_selectedBankData = nullptr;
    ModelFramework::IModelData* m_selectedChannelData = nullptr;
    ModelFramework::IModelData* m_extraData = nullptr;
    ModelFramework::IModelData* m_targetBusData = nullptr;
    MMSFUNC::MMSAddress m_rememberedChannelAddress;
    MMSFUNC::MMSAddress m_memorizeSelAddress;
    const DefaultChannelTable* m_tables;
    std::uint32_t m_tableCount;
};

}  // namespace FaderBank

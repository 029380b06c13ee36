#pragma once

#include "ZorvanMMSPluginNode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace MMSFUNC {
class FieldCollection;
}

namespace ZORVAN {

// One per-channel setting of a second field: its path, the stereo-link
// channel kind it belongs to and the level that carries the channel index.
struct ZorvanStLinkOtherItem {
    const char* path;
    std::uint32_t kind;
    std::uint32_t position;
};

class ZorvanStLinkOtherAddressSet : public ZorvanMMSPluginAddressSet {
public:
    ZorvanStLinkOtherAddressSet(std::uint32_t kind, const ZorvanStLinkOtherItem* table, std::uint32_t count);
    HResult resolve(MMS::CollectionWrapper* access) override;
    HResult resolveInField(MMS::IField* field, const char* rootName) override;
    [[nodiscard]] const ZorvanStLinkOtherItem& getTableRow(std::uint32_t i) const { return m_table[i]; }

private:
    const ZorvanStLinkOtherItem* m_table;
};

// The nodes of "Setup", "Volatile", "Security" and "SceneInfo": a write of
// one of their settings on a paired channel is repeated on the partner, and a
// new pair copies the settings of the channel that was paired onto its
// partner (through the field's ordinary write, so its links run).
class ZorvanStLinkTableNode : public ZorvanStLinkOtherField {
public:
    enum class Order { PartnerFirst, ChannelFirst };

    ZorvanStLinkTableNode(MMS::IField* field, ZorvanMMSStLinkInfo* pairs, const char* rootName,
                          const ZorvanStLinkOtherItem* table, std::uint32_t count, Order order,
                          std::uint32_t firstLinkedItem, bool emptyKindIsFailure);

    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    HResult onPairFormed(std::uint32_t kind, std::uint32_t a, std::uint32_t b, std::uint32_t* counter) override;
    HResult onPairBroken(std::uint32_t, std::uint32_t, std::uint32_t*) override { return 0; }

protected:
    // Items copied at pairing for the kind (default: every item of the kind).
    [[nodiscard]] virtual std::vector<std::uint32_t> copiedItems(std::uint32_t kind) const;

    const char* m_rootName;
    std::unique_ptr<ZorvanStLinkOtherAddressSet> m_set;
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_byKind;

private:
    const ZorvanStLinkOtherItem* m_table;
    std::uint32_t m_count;
    Order m_order;
    std::uint32_t m_firstLinkedItem;
    bool m_emptyKindIsFailure;
};

class ZorvanStLinkSetup : public ZorvanStLinkTableNode {
public:
    ZorvanStLinkSetup(MMS::IField* field, ZorvanMMSStLinkInfo* pairs);
};

class ZorvanStLinkVolatile : public ZorvanStLinkTableNode {
public:
    ZorvanStLinkVolatile(MMS::IField* field, ZorvanMMSStLinkInfo* pairs);

protected:
    [[nodiscard]] std::vector<std::uint32_t> copiedItems(std::uint32_t kind) const override;
};

class ZorvanStLinkSecurity : public ZorvanStLinkTableNode {
public:
    ZorvanStLinkSecurity(MMS::IField* field, ZorvanMMSStLinkInfo* pairs);
};

class ZorvanStLinkSceneInfo : public ZorvanStLinkTableNode {
public:
    ZorvanStLinkSceneInfo(MMS::IField* field, ZorvanMMSStLinkInfo* pairs);
};

// Head-amp gains of the input ports ("Processing"): built-in ports shared by
// channel c and c + S, slot ports one per channel; keeps a pair's gains
// apart by the offset stored in "Mixing".
class ZorvanStLinkProcessing : public ZorvanStLinkOtherField {
public:
    ZorvanStLinkProcessing(MMSFUNC::FieldCollection* fields, MMS::IField* field, ZorvanMMSStLinkInfo* pairs);

    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    HResult onPairFormed(std::uint32_t kind, std::uint32_t a, std::uint32_t b, std::uint32_t* counter) override;
    HResult onPairBroken(std::uint32_t, std::uint32_t, std::uint32_t*) override { return 0; }

private:
    struct Address {
        MMS::IField* field = nullptr;
        const char* root = nullptr;
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t depth = 0;
    };
    bool bind(Address* a, std::uint32_t fieldIndex, const char* root, const char* path);
    static HResult readAddr(const Address& a, std::uint32_t index, HVariant* out);
    static HResult writeAddr(const Address& a, std::uint32_t index, const HVariant& value);
    [[nodiscard]] std::uint32_t builtInPort(std::uint32_t channel) const;
    void collect(std::uint32_t port, std::vector<std::uint32_t>* out);
    HResult builtInChanged(const HVariant& value, std::uint32_t port, const ZorvanMMSChange* change,
                           MMS::MMS_PLUGIN_STRUCT* context);
    HResult slotChanged(const HVariant& value, std::uint32_t port, const ZorvanMMSChange* change,
                        MMS::MMS_PLUGIN_STRUCT* context);
    HResult readGain(std::uint32_t item, std::uint32_t port, HVariant* out, MMS::MMS_PLUGIN_STRUCT* context);
    HResult writeGain(std::uint32_t item, std::uint32_t port, const HVariant& value, MMS::MMS_PLUGIN_STRUCT* context);

    MMSFUNC::FieldCollection* m_fields;
    std::unique_ptr<ZorvanStLinkOtherAddressSet> m_set;
    Address m_inputUnlink, m_stInUnlink, m_builtInOffset, m_slotOffset, m_stInSlotOffset, m_patchSelect, m_haControl;
    std::uint32_t m_step = 32;   // S: channels c and c + S share a built-in port
    std::uint32_t m_limit = 40;  // L: input channels that use built-in ports
    bool m_reacting = true;
};

// The node of field index 1, 3, 5, 6 or 12 (null for any other).
ZorvanStLinkOtherField* createStLinkOtherField(std::uint32_t fieldIndex, MMSFUNC::FieldCollection* fields,
                                               MMS::IField* field, ZorvanMMSStLinkInfo* pairs);

}  // namespace ZORVAN

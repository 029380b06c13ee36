#pragma once

#include "ZorvanMMSPluginNode.h"

#include <cstdint>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace MMSFUNC {
class FieldCollection;
}

namespace ZORVAN {

// Channel kinds of the stereo link.
enum ZorvanStLinkKind : std::uint32_t {
    kStLinkInput = 0,
    kStLinkStIn = 1,
    kStLinkFxRtn = 2,
    kStLinkGroup = 3,
    kStLinkMix = 4,
    kStLinkStMix = 5,
    kStLinkMatrix = 6,
    kStLinkStereo = 7,
    kStLinkMono = 8,
    kStLinkKindCount = 9,
};

// Items of every stereo-link address set (paths below the kind's root).
enum ZorvanStLinkItem : std::uint32_t {
    kStItemRoot = 0,
    kStItemToMix = 1,
    kStItemToStMix = 2,
    kStItemToMatrix = 3,
    kStItemRelation = 4,
    kStItemPanLink = 5,
    kStItemBalance = 6,
    kStItemToMixLevel = 7,
    kStItemToMixPan = 8,
    kStItemToMixOn = 9,
    kStItemToMixPre = 10,
    kStItemToStMixPan = 11,
    kStItemToStereoPan = 12,
    kStItemToMatrixLevel = 13,
    kStItemToMatrixPan = 14,
    kStItemToMatrixOn = 15,
    kStItemGain = 16,
    kStItemGainOffset = 17,
    kStItemBuiltInOffset = 18,
    kStItemSlotOffset = 19,
    kStItemCount = 20,
};

// Member lists of a stereo-link address set.
constexpr std::uint32_t kStListPairCopy = 0;
constexpr std::uint32_t kStListNotLinked = 1;

// The address set of one channel kind: 20 items and the two lists, resolved
// against the "Mixing" field's link access.
class ZorvanStLinkAddressSet : public ZorvanMMSPluginAddressSet {
public:
    explicit ZorvanStLinkAddressSet(std::uint32_t kind);
    HResult resolve(MMS::CollectionWrapper* access) override;
    [[nodiscard]] const char* getRootName() const;
    // The pair-table kind of this channel kind.
    [[nodiscard]] std::uint32_t getPairKind() const;

private:
    std::vector<std::string> m_paths;  // storage of every record's path text
};

class ZorvanStLinkAddressSetFactory {
public:
    // A new set for kinds 0 to 8, else null.
    static ZorvanStLinkAddressSet* create(std::uint32_t kind);
};

// The stereo link of the "Mixing" field: forms and breaks pairs when a
// relation is written, copies the left-hand settings onto a new partner and
// repeats writes on the partner while a pair exists. Runs inside the
// "Mixing" write (writing thread, memory lock held); holds no lock itself.
class ZorvanStLink : public ZorvanMMSPluginNode {
public:
    ZorvanStLink(MMSFUNC::FieldCollection* fields, ZorvanMMSStLinkInfo* pairs);
    ~ZorvanStLink() override;

    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    // Whole numbers: a parameter that only follows on the partner, and a
    // send to a mix or stereo mix, are repeated without value objects;
    // every other change is handed to onParameterChanged with them.
    HResult onChangeLinkedWhole(std::int64_t newValue, std::int64_t previousValue, bool isSigned,
                                std::uint32_t elementIndex, const std::uint32_t* ids, const std::uint32_t* indices,
                                std::uint32_t count, MMS::ILinkReason* reason,
                                MMS::MMS_PLUGIN_STRUCT* context) override;
    // The changes it acts on: everything below the root of each channel kind.
    bool declareWatchedAddresses(std::vector<ZorvanWatchedAddress>* out) const override;

    // Observers are told about formed and broken pairs; not owned.
    HResult addObserver(ZorvanStLinkOtherField* observer);
    // Rebuilds the pair table from the relations in memory.
    HResult reloadPairs();

    [[nodiscard]] const ZorvanStLinkAddressSet* getAddressSet(std::uint32_t kind) const;
    [[nodiscard]] std::uint32_t getChannelCount(std::uint32_t kind) const;

private:
    struct Access {
        ZorvanStLink* link;
        MMS::MMS_PLUGIN_STRUCT* context;
        std::uint32_t writes;
    };

    ZorvanStLinkAddressSet* findAddressSet(const ZorvanMMSChange* change) const;
    HResult read(HVariant* out, std::uint32_t kind, std::uint32_t item, std::uint32_t channel, std::uint32_t second,
                 MMS::MMS_PLUGIN_STRUCT* context);
    bool write(const HVariant& value, std::uint32_t kind, std::uint32_t item, std::uint32_t channel,
               std::uint32_t second, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter);
    bool writeIds(const HVariant& value, const ZorvanMMSChange* change, std::uint32_t channel, std::uint32_t second,
                  MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter);
    // writeIds for a whole number (as onChangeLinkedWhole has it), written
    // with the given writer as with a copy of the context holding it.
    bool writeWholeIds(std::int64_t value, bool isSigned, const ZorvanMMSChange* change, std::uint32_t channel,
                       std::uint32_t second, std::uint8_t writer, MMS::MMS_PLUGIN_STRUCT* context,
                       std::uint32_t* counter);
    // -1 when the relation cannot be read (or the kind has none).
    std::int32_t relationOf(std::uint32_t kind, std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context);
    // relationOf when the kept place does not serve: locates it again, or
    // reads by identifiers.
    std::int32_t relationLocated(std::uint32_t kind, std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context);
    // The partner index or -1.
    std::int32_t partnerOf(std::uint32_t kind, std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context);
    bool isPairedChannel(std::uint32_t kind, std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context);
    // The partner of a paired channel, else -1.
    std::int32_t pairedPartnerOf(std::uint32_t kind, std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context);
    static bool isFixedKind(std::uint32_t kind);

    HResult formPair(std::uint32_t kind, std::uint32_t a, const HVariant& relation, const HVariant& previous,
                     MMS::MMS_PLUGIN_STRUCT* context);
    HResult breakPair(std::uint32_t kind, std::uint32_t a, MMS::MMS_PLUGIN_STRUCT* context);
    void inputPans(std::uint32_t a, std::uint32_t b, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter);
    void mixPairPans(std::uint32_t a, std::uint32_t b, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter);
    void mixUnpairPans(std::uint32_t a, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter);
    void mixMatrixSends(std::uint32_t a, std::uint32_t b, bool pairing, MMS::MMS_PLUGIN_STRUCT* context,
                        std::uint32_t* counter);
    void matrixPairSends(std::uint32_t a, std::uint32_t b, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter);
    HResult sendsToMix(const HVariant& value, std::uint32_t kind, std::uint32_t channel, bool stereoMix,
                       const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context);
    // sendsToMix for a whole number; notLinked: the change is in the kind's
    // not-linked list.
    HResult sendsToMixWhole(std::int64_t value, bool isSigned, std::uint32_t kind, std::uint32_t channel,
                            bool stereoMix, bool notLinked, const ZorvanMMSChange* change,
                            MMS::MMS_PLUGIN_STRUCT* context);
    HResult sendsToMatrix(const HVariant& value, std::uint32_t kind, std::uint32_t channel, std::uint32_t item,
                          const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context);
    HResult gainLink(const HVariant& value, std::uint32_t kind, std::uint32_t channel, std::uint32_t partner,
                     const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context);
    bool isDirectlyBelow(std::uint32_t kind, std::uint32_t item, const ZorvanMMSChange* change) const;
    // The change repeated on the partner and the channel stored again in
    // the link class: the number of writes made.
    HResult followOnPartner(const HVariant& newValue, std::uint32_t channel, std::uint32_t partner,
                            const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context);
    // followOnPartner for a whole number (as onChangeLinkedWhole has it).
    HResult followOnPartnerWhole(std::int64_t newValue, bool isSigned, std::uint32_t channel, std::uint32_t partner,
                                 const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context);

    MMSFUNC::FieldCollection* m_fields;
    ZorvanMMSStLinkInfo* m_pairs;
    std::unique_ptr<ZorvanStLinkAddressSet> m_sets[kStLinkKindCount];
    // Root identifier and set of each resolved kind (one entry per
    // identifier), searched in a row on every linked write.
    std::vector<std::pair<std::uint32_t, ZorvanStLinkAddressSet*>> m_byRootId;
    std::uint32_t m_channels[kStLinkKindCount] = {};
    // Per kind, set with m_sets in attach: its set has a resolved relation.
    bool m_hasRelation[kStLinkKindCount] = {};
    std::uint32_t m_gainUnlinkIds[2][MMS::MAX_LEVELS] = {};
    std::uint32_t m_gainUnlinkDepth[2] = {};
    std::vector<ZorvanStLinkOtherField*> m_observers;
    // Where the relation of channel 0 of each kind lies (read for every
    // channel by moving its index), located on first use and again whenever
    // the "Mixing" root's layout or the address sets changed. The relation
    // itself is read from memory on every use, so that pairs made or broken
    // by writes, imports and reloads are seen at once.
    struct RelationPlace {
        MMS::IndexedWord word;              // the relation of every channel of the kind
        std::uint64_t layoutStamp = 0;      // 0: not located
        std::uint64_t addressGeneration = 0;
    };
    RelationPlace m_relationPlaces[kStLinkKindCount];
    // What the last changed parameter is to this link (its kind's set and
    // the items and lists it belongs to), kept for the next change of the
    // same parameter while no link address was resolved anew.
    struct ChangeRole {
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t depth = 0;  // 0: nothing kept
        std::uint64_t addressGeneration = 0;
        ZorvanStLinkAddressSet* set = nullptr;
        bool relation = false;
        bool belowToMix = false;
        bool belowToStMix = false;
        std::uint32_t matrixItem = 0;  // 0: none
        bool gain = false;
        bool notLinked = false;
        // None of the above: the change only follows on the partner.
        bool followsOnly = false;
    };
    const ChangeRole& roleOf(const ZorvanMMSChange* change);
    ChangeRole m_lastRole;
};

}  // namespace ZORVAN

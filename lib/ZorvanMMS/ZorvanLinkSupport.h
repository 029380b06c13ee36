#pragma once

#include "ZorvanMMSPluginNode.h"

#include "mmsf_MMSAddress.h"

#include <cstdint>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace MMSFUNC {
class FieldCollection;
}

// Shared pieces of the parameter links of the "Mixing", "Setup", "Volatile"
// and "Security" fields: table-driven address sets, a node base with item
// reads and writes through the link access, bound addresses in other fields
// and the fader level table. Everything here runs inside a memory write on
// the writing thread (memory lock held); nothing keeps a lock of its own.
namespace ZORVAN {

constexpr HResult kZvLinksFail = 0x80000000u;

// Items from a table of paths relative to the link access's collection (an
// empty text marks an item the kind does not have; it never matches) and
// member sets given by item numbers.
class ZorvanLinkTableAddressSet : public ZorvanMMSPluginAddressSet {
public:
    ZorvanLinkTableAddressSet(std::uint32_t kind, std::vector<std::string> paths,
                              const std::vector<std::vector<std::uint32_t>>& members);

    HResult resolve(MMS::CollectionWrapper* access) override;
    HResult resolveInField(MMS::IField* field, const char* rootName) override;

    // The item the change names (node identifiers and depth), or -1.
    [[nodiscard]] std::int32_t findItem(const ZorvanMMSChange* change) const;
    // Whether the change is a member of member set k.
    [[nodiscard]] bool isMemberChange(std::uint32_t k, const ZorvanMMSChange* change) const;
    // Root node identifier of item 0 (valid when hasItem(0)).
    [[nodiscard]] std::uint32_t rootId() const;

private:
    std::vector<std::string> m_paths;  // storage of the record texts
    std::vector<std::vector<std::string>> m_memberPaths;
};

// Table from root node identifier to the address set of that kind (owned).
class ZorvanLinkSetTable {
public:
    // Resolves the set with the access and keeps it under its root
    // identifier; a set whose root does not resolve is deleted. True when kept.
    bool add(std::unique_ptr<ZorvanLinkTableAddressSet> set, MMS::CollectionWrapper* access);
    // The set whose root identifier is the change's first node identifier.
    [[nodiscard]] ZorvanLinkTableAddressSet* find(const ZorvanMMSChange* change) const;
    [[nodiscard]] ZorvanLinkTableAddressSet* byKind(std::uint32_t kind) const;
    void clear();
    // Appends the resolved items of every set as exact watched addresses.
    void appendItemAddresses(std::vector<ZorvanWatchedAddress>* out) const;

private:
    std::vector<std::unique_ptr<ZorvanLinkTableAddressSet>> m_sets;
    // Root identifier and set, one entry per identifier: a handful of sets,
    // searched in a row on every linked write.
    std::vector<std::pair<std::uint32_t, ZorvanLinkTableAddressSet*>> m_byRoot;
};

// Node base: item reads and writes through the link access with the change
// context (such writes run no link).
class ZorvanLinkNode : public ZorvanMMSPluginNode {
protected:
    HResult readItem(HVariant* out, const ZorvanLinkTableAddressSet* set, std::uint32_t item,
                     const std::uint32_t* indices, MMS::MMS_PLUGIN_STRUCT* context);
    // Element indices (channel, 0, 0, 0, 0).
    HResult readItemAt(HVariant* out, const ZorvanLinkTableAddressSet* set, std::uint32_t item,
                       std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context);
    // A successful write adds 1 to *counter (when given). True on success.
    bool writeItem(const HVariant& value, const ZorvanLinkTableAddressSet* set, std::uint32_t item,
                   const std::uint32_t* indices, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter);
    bool writeItemAt(const HVariant& value, const ZorvanLinkTableAddressSet* set, std::uint32_t item,
                     std::uint32_t channel, MMS::MMS_PLUGIN_STRUCT* context, std::uint32_t* counter);
    // Element count of the item's node (its own level); 0 when unknown.
    std::uint32_t itemCount(const ZorvanLinkTableAddressSet* set, std::uint32_t item,
                            MMS::MMS_PLUGIN_STRUCT* context);
};

// A parameter address bound by path in the default root of a field of the
// field list; reads and writes go through the field's public operations, so
// a write runs the links of the written field.
class ZorvanLinkFieldAddress {
public:
    // 0, or 0x80000000 when the field is missing or the path does not name a
    // parameter (the address then stays unbound).
    HResult bind(MMSFUNC::FieldCollection* fields, std::uint32_t fieldIndex, const char* path);
    [[nodiscard]] bool isBound() const { return m_address.getField() != nullptr && m_address.depth() > 0; }
    [[nodiscard]] const MMSFUNC::MMSAddress& address() const { return m_address; }
    [[nodiscard]] const char* rootName() const { return m_root.c_str(); }
    // The change names this parameter (node identifiers and depth).
    [[nodiscard]] bool matches(const ZorvanMMSChange* change) const;
    // Appends the bound parameter as an exact watched address (nothing while
    // unbound).
    void appendAddress(std::vector<ZorvanWatchedAddress>* out) const;

    HResult read(HVariant* out, const std::uint32_t* indices) const;
    // Every element index 0 except the given level's.
    HResult readElement(HVariant* out, std::uint32_t level, std::uint32_t index) const;
    // Write options (writer, 1, 0, 0). 0x80000000 while unbound.
    HResult write(const HVariant& value, const std::uint32_t* indices, std::uint8_t writer) const;
    HResult writeElement(const HVariant& value, std::uint32_t level, std::uint32_t index,
                         std::uint8_t writer) const;

private:
    MMSFUNC::MMSAddress m_address;
    std::string m_root;
};

// Fader levels in 0.01 dB; -32768 is minus infinity.
constexpr std::int32_t kZvLevelMinusInf = -32768;
constexpr std::int32_t kZvLevelFloor = -14400;
// Entry i of the 1024-entry fader level table (0 for i out of range).
std::int32_t zorvanFaderLevelEntry(std::uint32_t i);
// The nearest table entry (the lower one in the exact middle).
std::int32_t zorvanFaderLevelLookup(std::int32_t value);
// offset + level (minus infinity taken as -14400); below -13800 gives minus
// infinity, otherwise the nearest table entry.
std::int32_t addLevelOffset(std::int32_t level, std::int32_t offset);

}  // namespace ZORVAN

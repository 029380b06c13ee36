#pragma once

#include "hlib_result.h"
#include "mms_types.h"

#include <cstdint>
#include <vector>

class HVariant;

namespace MMS {
class IField;
}

// A resolved parameter address: field, root name, depth (0 to 5 levels below
// the root collection), node number and element index per level. Index -1
// means every element of that level.
//
// A small value type built on the stack; one thread uses an address at a
// time. It owns nothing and holds no lock: every read and write goes through
// the field's own operations, and the multi-element walks (getValues,
// setValue, setValues) additionally hold the field's lock from the first
// element to the last.
//
// Results: 0, or 0x80000000 for an unbound address, a bad argument, an invalid
// index or any failure of the field (the field's own codes are reduced to
// 0x80000000); 0x8000000e for a write refused by the user-level rule.
namespace MMSFUNC {

class FieldCollection;
class IUserLevelFilter;
class MMSAddress;

constexpr HResult MMSADDR_E_FAIL = 0x80000000u;
constexpr HResult MMSADDR_E_PERMISSION = 0x8000000eu;

// Attributes that getValues reads per covered element.
enum class AddressAttribute : std::uint32_t { Value = 0, Default = 1, Minimum = 2, Maximum = 3 };

// Where writes find the console's user-level filter (null: no filter, every
// write allowed). The user-level service installs its getter once its data
// exist; until then, and after a null is installed, the rule allows all.
using UserLevelFilterSource = IUserLevelFilter* (*)();
void setUserLevelFilterSource(UserLevelFilterSource source);

// The console's special defaults: a source answers 0 and fills out when it
// has a special default for the address, anything else to fall back on the
// field's default attribute. None is installed at start.
using InitialValueSource = HResult (*)(HVariant* out, const MMSAddress& address);
void setInitialValueSource(InitialValueSource source);

class MMSAddress {
public:
    static constexpr std::int32_t kAllElements = -1;
    static constexpr std::uint32_t kMaxLevels = MMS::MAX_LEVELS;
    // Longest root name kept (the field's names have at most 23 bytes).
    static constexpr std::uint32_t kRootNameSize = MMS::NAME_SIZE;

    MMSAddress() = default;
    // setAddress with the same arguments; a null list leaves it unbound.
    MMSAddress(const FieldCollection* fields, std::uint32_t fieldIndex, const char* rootName, const char* path);
    // bind with the same arguments.
    MMSAddress(MMS::IField* field, const char* rootName, const char* path);
    virtual ~MMSAddress() = default;
    // Member by member; a copy keeps the unrestricted flag.
    MMSAddress(const MMSAddress&) = default;
    MMSAddress& operator=(const MMSAddress&) = default;

    // --- Binding --------------------------------------------------------

    // bind with the field that fields->getField(fieldIndex) answers.
    [[nodiscard]] HResult setAddress(const FieldCollection* fields, std::uint32_t fieldIndex, const char* rootName,
                                     const char* path);
    // Resolves a "/"-separated path of element names (no indices), relative
    // to the root ("InputChannel/Patch/Select") or absolute with the root
    // first ("/StaticSetup/Editor/Synchronize/LastDeviceMAC"; the path's root
    // then becomes the address's root when rootName is null). The root name
    // is copied. A null field or path leaves the address as it was; a path
    // the field does not know leaves it unbound (depth 0). Indices start at 0.
    [[nodiscard]] HResult bind(MMS::IField* field, const char* rootName, const char* path);
    // bind, but any failure leaves the address cleared (field null). The
    // older spelling, kept for the callers that rely on the clearing.
    [[nodiscard]] HResult setAddress(MMS::IField* field, const char* rootName, const char* path);
    // count (at most 5) node numbers taken as they are.
    [[nodiscard]] HResult setNodes(MMS::IField* field, const char* rootName, const std::uint32_t* nodes,
                                   std::uint32_t count);
    [[nodiscard]] HResult setIds(MMS::IField* field, const char* rootName, const std::uint32_t* ids,
                                 std::uint32_t count)
    {
        return setNodes(field, rootName, ids, count);
    }
    // Field and root name null, depth 0; the unrestricted flag stays.
    HResult clear();
    // Writes through this address skip the user-level rule from now on;
    // nothing clears the flag except building a new address.
    HResult setUnrestricted();
    [[nodiscard]] bool isUnrestricted() const { return m_unrestricted; }

    // --- Identity ---------------------------------------------------------

    [[nodiscard]] std::uint32_t depth() const { return m_depth; }
    [[nodiscard]] bool isBound() const { return m_field != nullptr && m_depth > 0; }
    [[nodiscard]] MMS::IField* getField() const { return m_field; }
    // Null for the field's default root.
    [[nodiscard]] const char* getRootName() const { return m_rootName[0] != '\0' ? m_rootName : nullptr; }
    [[nodiscard]] const std::uint32_t* getIds() const { return m_nodes; }
    [[nodiscard]] const std::int32_t* getIndices() const { return m_indices; }

    // --- Indices ----------------------------------------------------------

    // 0 when the level is not below the depth.
    [[nodiscard]] std::int32_t getIndex(std::uint32_t level) const;
    [[nodiscard]] virtual std::int32_t getMinIndex(std::uint32_t level) const;
    // Array size of the level's node - 1; 0 beyond the depth or when the
    // field cannot answer.
    [[nodiscard]] virtual std::int32_t getMaxIndex(std::uint32_t level) const;
    // Level below the depth and index -1 or within getMinIndex..getMaxIndex.
    [[nodiscard]] virtual bool isValidIndex(std::uint32_t level, std::int32_t index) const;
    // Stores a valid index; otherwise 0x80000000 and nothing changes.
    [[nodiscard]] HResult setIndex(std::uint32_t level, std::int32_t index);
    // Each level below the depth and the count takes its valid index (an
    // invalid one is skipped and fails the call); the other levels below the
    // depth take 0. A null list sets every level to 0.
    [[nodiscard]] HResult setIndexList(const std::int32_t* indices, std::uint32_t count);
    [[nodiscard]] HResult setIndices(const std::int32_t* indices, std::uint32_t count)
    {
        return setIndexList(indices, count);
    }
    [[nodiscard]] HResult setIndices(std::int32_t i0, std::int32_t i1, std::int32_t i2, std::int32_t i3,
                                     std::int32_t i4);
    HResult setAllElements(std::uint32_t level);
    HResult setAllElementsAllLevels();
    [[nodiscard]] bool isAllElements(std::uint32_t level) const;
    // Index range of a level as the older callers want it: lowest 0, highest
    // array size - 1, both -1 beyond the depth or when the field cannot answer.
    [[nodiscard]] std::int32_t getLowestIndex(std::uint32_t level) const;
    [[nodiscard]] std::int32_t getHighestIndex(std::uint32_t level) const;

    // --- Tree walking and identity -----------------------------------------

    // Children (parameters, then collections) of the addressed node; 0 when
    // unbound or the field cannot answer.
    [[nodiscard]] std::uint32_t getChildCount() const;
    // This address one level deeper (node n, index 0); unbound when this one
    // is unbound, n is not a child, or it already has 5 levels (debug break).
    [[nodiscard]] MMSAddress getChild(std::uint32_t n) const;
    // Bytes of the absolute address text ("/Root/Coll/Param") with its NUL;
    // indices are not part of it. 0 when unbound or on failure.
    [[nodiscard]] std::uint32_t getAddressTextSize() const;
    [[nodiscard]] HResult getAddressText(char* buffer, std::uint32_t size) const;
    // The field's type code (0x101 uint8 ... 0x304 floating); 0 when unbound.
    // result (may be null) gets 0 or 0x80000000.
    [[nodiscard]] std::uint32_t getType(HResult* result = nullptr) const;
    // The field's change mark of the addressed element for a task (0: the
    // calling task). False when unbound; a -1 index is a debug break.
    [[nodiscard]] bool isChanged(bool clear, std::uint32_t task) const;
    // True when unrestricted; otherwise the user-level rule.
    [[nodiscard]] bool isWritable(std::uint32_t writeOption) const;

    // --- Attributes (node numbers only; indices, -1 included, do not matter)

    [[nodiscard]] virtual HResult getMinimum(HVariant* out) const;
    [[nodiscard]] virtual HResult getMaximum(HVariant* out) const;
    // The console's special default when it has one, else the field's.
    [[nodiscard]] virtual HResult getDefault(HVariant* out) const;
    [[nodiscard]] virtual HResult getNominal(HVariant* out) const;
    // out is set to 1 before asking.
    [[nodiscard]] virtual HResult getScaling(std::int32_t* out) const;
    [[nodiscard]] virtual HResult getStep(HVariant* out) const;
    // out is set to 0 before asking; on success the kind itself is answered.
    [[nodiscard]] virtual HResult getKind(std::int32_t* out) const;

    // Conveniences: the value (empty on failure), result to the optional
    // pointer.
    [[nodiscard]] HVariant getMinimum(HResult* result = nullptr) const;
    [[nodiscard]] HVariant getMaximum(HResult* result = nullptr) const;
    [[nodiscard]] HVariant getDefault(HResult* result = nullptr) const;
    [[nodiscard]] HVariant getNominal(HResult* result = nullptr) const;
    [[nodiscard]] HVariant getStep(HResult* result = nullptr) const;
    [[nodiscard]] std::int32_t getScaling(HResult* result = nullptr) const;
    [[nodiscard]] std::int32_t getKind(HResult* result = nullptr) const;
    // Default into out (may be null) and as the answer.
    HVariant getDefault(HVariant* out, HResult* result) const;

    // --- Values -------------------------------------------------------------

    // One element: 0x80000000 when unbound or any index is -1. changeTag (may
    // be null) receives the element's writer tag; clear and readTask go to
    // the field's read unchanged.
    [[nodiscard]] virtual HResult getValue(HVariant* out, std::uint8_t* changeTag = nullptr, bool clear = false,
                                           std::uint32_t readTask = 0) const;
    [[nodiscard]] HVariant getValue(HResult* result, std::uint8_t* changeTag = nullptr, bool clear = false,
                                    std::uint32_t readTask = 0) const;
    // Every covered element (outermost -1 level slowest), read by attribute,
    // under the field's lock levels 2 and 0. A failed element appends
    // nothing and fails the call.
    [[nodiscard]] virtual HResult getValues(AddressAttribute attribute, std::vector<HVariant>* out,
                                            std::uint8_t* changeTag = nullptr, bool clear = false,
                                            std::uint32_t readTask = 0) const;
    // Write options go to the field's write unchanged: writer tag, whether
    // the change notice carries the origin, adjust flags, origin key. The
    // ordinary write is (0, true, 0, 0). The writer tag also goes to the
    // user-level rule. 0x8000000e when refused ("WMID_PERMISSION_DENIED" is
    // raised when the value would have changed).
    [[nodiscard]] virtual HResult setValue(const HVariant& value, std::uint8_t writer = 0, bool includeOrigin = true,
                                           std::uint32_t adjustFlags = 0, std::uint32_t originKey = 0);
    // The text with its NUL as a string value.
    [[nodiscard]] virtual HResult setValueText(const char* text, std::uint8_t writer = 0, bool includeOrigin = true,
                                               std::uint32_t adjustFlags = 0, std::uint32_t originKey = 0);
    // Covered elements in walk order take the values in order, under the
    // field's lock levels 2 and 1; elements beyond the list fail the call.
    [[nodiscard]] virtual HResult setValues(const std::vector<HVariant>& values, std::uint8_t writer = 0,
                                            bool includeOrigin = true, std::uint32_t adjustFlags = 0,
                                            std::uint32_t originKey = 0);

protected:
    // Called after every successful binding; nothing here.
    virtual void onAddressChanged() {}

private:
    struct WriteOptions;
    void resetLevels();
    [[nodiscard]] bool hasAllElementsLevel() const;
    [[nodiscard]] HResult readAttribute(AddressAttribute attribute, HVariant* out, std::uint8_t* changeTag, bool clear,
                                        std::uint32_t readTask) const;
    [[nodiscard]] HResult walkRead(std::uint32_t level, AddressAttribute attribute, std::vector<HVariant>* out,
                                   std::uint8_t* changeTag, bool clear, std::uint32_t readTask) const;
    [[nodiscard]] HResult walkWrite(std::uint32_t level, const std::vector<HVariant>& values, std::size_t* position,
                                    const WriteOptions& options) const;
    [[nodiscard]] HResult writeLocked(const std::vector<HVariant>& values, const WriteOptions& options);
    [[nodiscard]] HResult refuse(bool changed) const;

    MMS::IField* m_field = nullptr;
    // A copy of the caller's root name (empty: the default root).
    char m_rootName[kRootNameSize] = {};
    std::uint32_t m_nodes[kMaxLevels] = {};
    std::int32_t m_indices[kMaxLevels] = {};
    std::uint32_t m_depth = 0;
    bool m_unrestricted = false;
};

}  // namespace MMSFUNC

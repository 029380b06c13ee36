#pragma once

#include "mms_types.h"

#include <cstdint>
#include <cstring>

// Link plug-ins: objects that a root attaches to one of its collections and
// that are called inside the write that changed a linked value.
namespace MMS {

class Root;
class IDirtyFlagHolder;
class SetOrderNotifyWrapper;
class CollectionWrapper;
struct CollectionNode;
struct ParameterNode;
struct ElementPosition;

// One link of a plug-in's table (in the plug-in's memory).
struct LinkTableEntry {
    const char* path;  // relative to the attached collection; "" = the collection
    std::uint32_t handle[MAX_LEVELS];
    std::uint32_t depth;
    bool resolved;
};

// Base of the reasons handed to a plug-in.
class ILinkReason {
public:
    virtual ~ILinkReason() = default;
};

// The link context of one call, filled by the root during the link pass.
struct MMS_PLUGIN_STRUCT {
    HResult result = 0;  // the wrapper ORs the results of its writes into it
    bool byElement = true;
    std::uint32_t changeClass = CHANGE_LINK;
    ISetChecker* setChecker = nullptr;
    IDirtyFlagHolder* flagHolder = nullptr;
    std::uint8_t writerId = 0;
    std::uint32_t adjustFlags = 0;
    // Positions of element 0 of the linked collection.
    std::uint64_t dataPosition = 0;
    std::uint64_t flagPosition = 0;
    std::uint64_t importFlagPosition = 0;
    std::uint64_t ordinalPosition = 0;
    // Flag positions of the collection elements above the linked collection
    // (root first), marked when something below them changes. Only the first
    // ancestorCount entries are meaningful; the rest is left unset, as the
    // link pass builds one context per plug-in on every linked write.
    std::uint64_t ancestorFlags[MAX_LEVELS + 1];
    std::uint32_t ancestorCount = 0;
    const LinkTableEntry* linkTable = nullptr;
    std::uint32_t linkCount = 0;
    SetOrderNotifyWrapper* orderNotifier = nullptr;
    // The element whose change the link pass hands out, located from the
    // root, and the level of the linked collection on its path (the change's
    // identifiers start below it). Null outside a link pass.
    const ElementPosition* changed = nullptr;
    std::uint32_t changedLevel = 0;
};

class ILinkPlugin {
public:
    virtual ~ILinkPlugin() = default;
    // Called with the new and previous value, the element index of the linked
    // collection, the path below it and the context. Non-zero: the plug-in took
    // the change over; negative: failure.
    virtual HResult onChangeLinkedValue(const HVariant& newValue, const HVariant& previousValue,
                                        std::uint32_t elementIndex, const std::uint32_t* ids,
                                        const std::uint32_t* indices, std::uint32_t count, ILinkReason* reason,
                                        MMS_PLUGIN_STRUCT* context) = 0;
    // The same change of a whole-number element, handed over without value
    // objects: newValue and previousValue are what the element holds, as
    // HVariant(std::int32_t) (isSigned) or HVariant(std::uint32_t) would
    // hold them. False (the default): the plug-in takes value objects, and
    // onChangeLinkedValue is called instead; true: *answer is the answer
    // onChangeLinkedValue would give.
    virtual bool onChangeLinkedWhole(std::int64_t newValue, std::int64_t previousValue, bool isSigned,
                                     std::uint32_t elementIndex, const std::uint32_t* ids,
                                     const std::uint32_t* indices, std::uint32_t count, ILinkReason* reason,
                                     MMS_PLUGIN_STRUCT* context, HResult* answer)
    {
        (void)newValue;
        (void)previousValue;
        (void)isSigned;
        (void)elementIndex;
        (void)ids;
        (void)indices;
        (void)count;
        (void)reason;
        (void)context;
        (void)answer;
        return false;
    }
    virtual HResult onLinkEvent(std::uint32_t event, const HVariant* argument) = 0;
    virtual HResult attach(CollectionWrapper* wrapper) = 0;
    virtual HResult detach() = 0;
    [[nodiscard]] virtual CollectionWrapper* getField() const = 0;
};

class BasedPlugin : public ILinkPlugin {
public:
    BasedPlugin() = default;
    BasedPlugin(const BasedPlugin&) = delete;
    BasedPlugin& operator=(const BasedPlugin&) = delete;

    HResult onChangeLinkedValue(const HVariant& newValue, const HVariant& previousValue, std::uint32_t elementIndex,
                                const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                                ILinkReason* reason, MMS_PLUGIN_STRUCT* context) override;
    HResult onLinkEvent(std::uint32_t event, const HVariant* argument) override;
    // 0x80000002 null wrapper; 0x80000004 already attached; else registers the
    // link table (0x80000003 when no entry resolves) and detaches on failure.
    HResult attach(CollectionWrapper* wrapper) override;
    HResult detach() override;
    [[nodiscard]] CollectionWrapper* getField() const override { return m_wrapper; }
    virtual HResult getLinkTable(LinkTableEntry** table, std::uint32_t* count);

private:
    CollectionWrapper* m_wrapper = nullptr;
};

// A plain integer parameter element at every element index of one
// collection level of its path (the other levels as located): where index 0
// lies in the root's data, how far apart the indices lie and how many there
// are. Made by CollectionWrapper::indexedWordOf; good while the wrapper's
// layoutStamp() is unchanged (the data stays where it is until then).
struct IndexedWord {
    ParameterNode* parameter = nullptr;  // null: nothing located
    const std::uint8_t* base = nullptr;  // index 0 in the data
    std::uint64_t first = 0;
    std::uint64_t stride = 0;
    std::uint32_t count = 0;
    std::uint32_t bit = 0;
    // Bytes of a plain integer word (1, 2 or 4), read in place; 0: read
    // through a value object.
    std::uint8_t width = 0;
    bool isSigned = false;
};

// The narrow view of one linked collection that a plug-in works through.
class CollectionWrapper {
public:
    CollectionWrapper(Root* root, CollectionNode* collection);
    virtual ~CollectionWrapper() = default;
    CollectionWrapper(const CollectionWrapper&) = delete;
    CollectionWrapper& operator=(const CollectionWrapper&) = delete;

    HResult setValue(const HVariant& value, std::uint32_t elementIndex, const std::uint32_t* ids,
                     const std::uint32_t* indices, std::uint32_t count, MMS_PLUGIN_STRUCT* context);
    HResult setValues(const HVariantArray& values, std::uint32_t elementIndex, const std::uint32_t* ids,
                      const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t count,
                      MMS_PLUGIN_STRUCT* context);
    HResult getValue(HVariant* value, std::uint32_t elementIndex, const std::uint32_t* ids,
                     const std::uint32_t* indices, std::uint32_t count, MMS_PLUGIN_STRUCT* context);
    HResult getValues(HVariantArray* values, std::uint32_t elementIndex, const std::uint32_t* ids,
                      const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t count,
                      MMS_PLUGIN_STRUCT* context);
    // Located access, so that a link reaches an element again without
    // looking it up:
    // - setChangedValueAt and getChangedValueAt write and read the element
    //   of the change being handed out (context->changed) with the element
    //   index of one collection level of the change's path replaced (level 0
    //   is the first below the linked collection), as setValue and getValue
    //   with the change's identifiers and those indices would. MMS_E_ARGUMENT
    //   without a changed element or for an index beyond the array,
    //   MMS_E_NOTFOUND when the level is not a collection of the path.
    // - locate finds the element as setValue would and keeps the place for
    //   readLocated and writeLocated, given the index of one collection level
    //   as above; a place is good while layoutStamp() is unchanged and only
    //   for contexts of the same linked collection element without
    //   ancestors (context->ancestorCount 0).
    HResult setChangedValueAt(const HVariant& value, std::uint32_t level, std::uint32_t index,
                              MMS_PLUGIN_STRUCT* context);
    HResult getChangedValueAt(HVariant* value, std::uint32_t level, std::uint32_t index,
                              MMS_PLUGIN_STRUCT* context);
    // setChangedValueAt with the element indices of the first `levels`
    // levels of the change's path replaced by indices[0 .. levels - 1]
    // (each level a collection of the path). Every level is checked before
    // anything is written: MMS_E_NOTFOUND when one is not a collection of
    // the path, MMS_E_ARGUMENT for an index beyond its array or without a
    // changed element.
    HResult setChangedValueAtIndices(const HVariant& value, const std::uint32_t* indices, std::uint32_t levels,
                                     MMS_PLUGIN_STRUCT* context);
    // The same for the whole number a plug-in was handed by
    // onChangeLinkedWhole (value and isSigned as there), stored with the
    // given writer in place of the context's: it answers as with the value
    // object of it and a copy of the context holding that writer.
    HResult setChangedWholeAtIndices(std::int64_t value, bool isSigned, const std::uint32_t* indices,
                                     std::uint32_t levels, std::uint8_t writer, MMS_PLUGIN_STRUCT* context);
    HResult locate(ElementPosition* pos, std::uint32_t elementIndex, const std::uint32_t* ids,
                   const std::uint32_t* indices, std::uint32_t count, const MMS_PLUGIN_STRUCT* context);
    HResult readLocated(HVariant* value, const ElementPosition& pos, std::uint32_t level, std::uint32_t index);
    // readLocated answered as HVariant::toInt() would answer its value, read
    // straight from the element's bytes for the plain integer types (no
    // value object is made).
    HResult readLocatedInt(std::int32_t* value, const ElementPosition& pos, std::uint32_t level,
                           std::uint32_t index);
    // The element of a place found by locate with the index of one
    // collection level free (level as there), for readIndexedInt: MMS_OK,
    // or the answer readLocatedInt would give for index 0.
    HResult indexedWordOf(IndexedWord* out, const ElementPosition& pos, std::uint32_t level) const;
    // readLocatedInt of that place and level at index, answered alike.
    // Inline: a plain word is one read.
    HResult readIndexedInt(std::int32_t* value, const IndexedWord& place, std::uint32_t index) const
    {
        if (place.width == 0 || index >= place.count || value == nullptr || m_collection == nullptr) {
            return readIndexedValue(value, place, index);
        }
        const std::uint8_t* bytes = place.base + std::uint64_t(index) * place.stride;
        if (place.width == 1) {
            *value = place.isSigned ? std::int32_t(static_cast<std::int8_t>(bytes[0])) : std::int32_t(bytes[0]);
        } else if (place.width == 2) {
            std::int16_t s16;
            std::uint16_t u16;
            std::memcpy(&s16, bytes, 2);
            std::memcpy(&u16, bytes, 2);
            *value = place.isSigned ? std::int32_t(s16) : std::int32_t(u16);
        } else {
            std::memcpy(value, bytes, 4);
        }
        return MMS_OK;
    }
    // Whether the element getChangedValueAt names equals value (as
    // HVariant's == compares them); for the plain integer types the bytes
    // are compared without a value object. Answers as getChangedValueAt.
    HResult changedValueEquals(bool* equal, const HVariant& value, std::uint32_t level, std::uint32_t index,
                               MMS_PLUGIN_STRUCT* context);
    // setChangedValueAt and changedValueEquals for the whole number a
    // plug-in was handed by onChangeLinkedWhole (value and isSigned as
    // there): they answer as with the value object of it.
    HResult setChangedWholeAt(std::int64_t value, bool isSigned, std::uint32_t level, std::uint32_t index,
                              MMS_PLUGIN_STRUCT* context);
    HResult changedWholeEquals(bool* equal, std::int64_t value, bool isSigned, std::uint32_t level,
                               std::uint32_t index, MMS_PLUGIN_STRUCT* context);
    // A whole-number change repeated at another element of one level of
    // its path and made sure of at its own, in one call: setChangedWholeAt
    // at otherIndex with the context's writer replaced by otherWriter for
    // that store, then, unless changedWholeEquals finds ownIndex holding the
    // value already, setChangedWholeAt at ownIndex. *writes is the number of
    // the two steps that succeeded (a held value counts as one). The answer
    // is the failure of the step at ownIndex, else that of the step at
    // otherIndex, else MMS_OK.
    HResult repeatChangedWholeAt(std::int64_t value, bool isSigned, std::uint32_t level, std::uint32_t otherIndex,
                                 std::uint8_t otherWriter, std::uint32_t ownIndex, MMS_PLUGIN_STRUCT* context,
                                 std::uint32_t* writes);
    HResult writeLocated(const HVariant& value, const ElementPosition& pos, std::uint32_t level, std::uint32_t index,
                         MMS_PLUGIN_STRUCT* context);
    // Changes whenever the root's definition or storage is set up anew.
    // Inline: a link asks it on every change it keeps places for.
    [[nodiscard]] std::uint64_t layoutStamp() const { return m_layoutStamp != nullptr ? *m_layoutStamp : 0; }
    HResult resolvePath(std::uint32_t* handle, std::uint32_t* depth, std::uint32_t maxDepth, const char* path,
                        std::uint32_t length);
    HResult buildPathText(char* buffer, std::uint32_t size, const std::uint32_t* handle, std::uint32_t depth,
                          MMS_PLUGIN_STRUCT* context);
    HResult getName(char* out24, const std::uint32_t* handle, std::uint32_t depth, MMS_PLUGIN_STRUCT* context);
    HResult getArraySize(std::uint32_t* out, const std::uint32_t* handle, std::uint32_t depth,
                         MMS_PLUGIN_STRUCT* context);
    HResult getPrmDefault(HVariant* out, const std::uint32_t* handle, std::uint32_t depth, MMS_PLUGIN_STRUCT* context);
    HResult getPrmNominal(HVariant* out, const std::uint32_t* handle, std::uint32_t depth, MMS_PLUGIN_STRUCT* context);
    HResult getPrmMin(HVariant* out, const std::uint32_t* handle, std::uint32_t depth, MMS_PLUGIN_STRUCT* context);
    HResult getPrmMax(HVariant* out, const std::uint32_t* handle, std::uint32_t depth, MMS_PLUGIN_STRUCT* context);
    HResult getPrmStep(HVariant* out, const std::uint32_t* handle, std::uint32_t depth, MMS_PLUGIN_STRUCT* context);
    HResult getPrmScaling(std::uint32_t* out, const std::uint32_t* handle, std::uint32_t depth,
                          MMS_PLUGIN_STRUCT* context);
    HResult getPrmKind(std::uint32_t* out, const std::uint32_t* handle, std::uint32_t depth,
                       MMS_PLUGIN_STRUCT* context);

    [[nodiscard]] CollectionNode* collection() const { return m_collection; }

private:
    // The data offset of element index on level + 1 of pos; MMS_E_ARGUMENT
    // without a place for the answer (haveOut false) or a parameter.
    HResult locatedOffset(std::uint64_t* offset, bool haveOut, const ElementPosition& pos, std::uint32_t level,
                          std::uint32_t index) const;
    // The changed element's place moved to other indices on the first levels.
    HResult changedMovedTo(ElementPosition* pos, const std::uint32_t* indices, std::uint32_t levels,
                           MMS_PLUGIN_STRUCT* context) const;
    // readIndexedInt of a place that is no plain word (or of a bad index).
    HResult readIndexedValue(std::int32_t* value, const IndexedWord& place, std::uint32_t index) const;

    Root* m_root;
    CollectionNode* m_collection;
    const std::uint64_t* m_layoutStamp;  // the root's, read in place
};

}  // namespace MMS

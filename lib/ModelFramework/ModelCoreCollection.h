#pragma once

#include "IModelData.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ModelFramework {

// Joins several models under path names ("/Mixing", "/Setup", ...) so that
// an absolute address text resolves through one object. Its index address
// is the slot (core index) followed by that core's index address; slot
// 0xFFFFFFFF with level count 0 is the top level ("" or "/").
//
// Cores are not owned; remove a core before destroying it. Threads: the GUI
// thread only.
class ModelCoreCollection : public IModelDataCollection, public IModelNodeObserver {
public:
    static constexpr std::uint32_t TOP_LEVEL = 0xFFFFFFFFu;

    ModelCoreCollection() = default;
    ~ModelCoreCollection() override = default;
    ModelCoreCollection(const ModelCoreCollection&) = delete;
    ModelCoreCollection& operator=(const ModelCoreCollection&) = delete;

    // 0x8000000b no path; 0x80000002 the path exists already.
    HResult addPath(const char* path);
    // 0x8000000b no path; 0x80000002 no such path or the slot holds a core.
    // Observers of the slot's top ({slot, 0}) are told reason 16.
    HResult addCore(IModelDataCollection* core, const char* path);
    HResult attachCore(IModelDataCollection* core, const char* path) { return addCore(core, path); }
    // 0x8000000c when no slot holds the core. Observers of the slot's top are
    // told reason 16 and the collection's registrations at the core are
    // withdrawn.
    HResult removeCore(IModelDataCollection* core);

    const char* getName() override { return "/"; }
    bool isNodeAddress(const char* text, unsigned length) override;
    HResult getModelData(IModelData** out, const std::uint32_t* indexAddress, std::uint32_t wordCount) override;
    HResult getModelDataByPath(IModelData** out, const char* text, unsigned length) override;
    HResult setValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, const HVariant& value,
                     unsigned writer) override;
    HVariant getValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, bool clear,
                      unsigned char* writerOut, HResult* err) override;
    std::uint32_t getLevelCount(const std::uint32_t* indexAddress, std::uint32_t wordCount) override;
    std::uint32_t getIndexCount(const std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                                HResult* err) override;
    HResult setAddressIndex(std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                            std::uint32_t index) override;
    std::uint32_t getAddressIndex(const std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                                  HResult* err) override;
    std::uint32_t getAddressLength(HResult* err) override;
    HResult parseAddress(std::uint32_t* out, std::uint32_t capacity, const char* text, unsigned maxLength) override;
    std::uint32_t getChildCount(const char* path, unsigned maxLength, HResult* err) override;
    const char* getChildName(const char* path, unsigned length, std::uint32_t childIndex, unsigned* nameSize,
                             HResult* err) override;
    std::uint32_t getChildArraySize(const char* path, unsigned length, std::uint32_t childIndex,
                                    HResult* err) override;
    bool isSameNode(const std::uint32_t* a, const std::uint32_t* b) override;
    HResult addNodeObserver(IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                            std::uint32_t wordCount) override;
    HResult removeNodeObserver(IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                               std::uint32_t wordCount) override;

    HResult onChangeModelNode(IModelDataCollection* sender, const std::uint32_t* indexAddress,
                              std::uint32_t wordCount, unsigned reason) override;

private:
    struct Slot {
        IModelDataCollection* core;
        std::string path;
    };
    struct Entry {
        IModelNodeObserver* observer;
        bool armed;
    };
    using Key = std::vector<std::uint32_t>;

    // Slot of an address text: TOP_LEVEL for "" and "/", kNoSlot when none
    // matches; rest/restLength: the text after the path's following "/".
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFEu;
    std::uint32_t findSlot(const char* text, unsigned length, const char** rest, unsigned* restLength,
                           bool* exact) const;
    // 0 and the slot's core, or the code for a missing or short address, a
    // slot beyond the list or an empty slot.
    HResult forwardTarget(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                          IModelDataCollection** core) const;

    std::uint32_t m_addressLength = 2;
    std::vector<Slot> m_slots;
    std::map<Key, std::vector<Entry>> m_observers;
};

}  // namespace ModelFramework

#pragma once

#include "IModelData.h"

#include "mms_IField.h"

#include <cstdint>
#include <map>
#include <vector>

namespace ModelFramework {

class Private_ModelData;

// The model over one root of one memory field. Hands out one handle per
// index address while the handle lives, counting a holder per request (see
// Private_ModelData); writes go into the field at once,
// observers hear of changes only in processChanges, which consumes the
// field's dirty flags of the core's task key.
//
// Every write (by handle or by index address) passes the user-level gate
// (WritePermission.h) with the root name as access name.
//
// Threads: the GUI thread only; the core holds no lock of its own, every
// field call takes the field's lock. The field is not owned and must
// outlive the core.
class ModelCore : public IModelDataCollection, public IPrivate_ModelDataInterface {
public:
    // rootName null: the field's first root. clear: processChanges clears
    // the flags it reports. taskKey: the task registered with the field
    // (the console GUI uses 0x80000000). A root of depth 0 (or none) makes
    // the core unusable: every field operation answers 0x8000000c.
    ModelCore(MMS::IField* field, bool clear, const char* rootName, std::uint32_t taskKey);
    ~ModelCore() override;
    ModelCore(const ModelCore&) = delete;
    ModelCore& operator=(const ModelCore&) = delete;

    // IModelDataCollection
    const char* getName() override { return m_rootName; }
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

    // IPrivate_ModelDataInterface (setValue and getValue as above)
    int getType(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HVariant getDefault(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HVariant getNominal(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HVariant getMinimum(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HVariant getMaximum(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    int getScaling(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HVariant getStep(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    int getKind(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HResult releaseModelData(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                             IModelData* handle) override;

    // Delivers the field's changes since the last call to the observers of
    // the changed elements and nodes. GUI thread.
    void processChanges();
    // Imports a binary image file into the whole root, then processChanges.
    // 0x80000002 without field or path or when the import is refused,
    // 0x800000ff when the file cannot be read.
    HResult readFile(const char* path);
    // Writes the image of the whole root. 0x80000002 without field or path
    // or when the export fails, 0x800000ff when the file cannot be created.
    HResult writeFile(const char* path);

private:
    struct NodeObserverEntry {
        IModelNodeObserver* observer;
        bool armed;
    };
    using Key = std::vector<std::uint32_t>;

    // Checks of an index address: 0, or the code for a missing field or a
    // missing or short address.
    [[nodiscard]] HResult addressCheck(const std::uint32_t* indexAddress, std::uint32_t wordCount) const;
    [[nodiscard]] std::uint32_t levelsOf(const std::uint32_t* indexAddress) const;
    void notifyNodeObservers(const std::uint32_t* indexAddress, unsigned reason);
    HVariant readAttribute(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err,
                           HResult (MMS::IField::*getter)(HVariant*, const char*, const std::uint32_t*,
                                                          std::uint32_t));
    int readNumber(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err,
                   HResult (MMS::IField::*getter)(std::uint32_t*, const char*, const std::uint32_t*,
                                                  std::uint32_t));

    char m_rootName[MMS::NAME_SIZE] = {};
    MMS::IField* m_field;
    bool m_clear;
    std::uint32_t m_taskKey;
    std::uint32_t m_depth = 0;
    char m_childName[MMS::NAME_SIZE] = {};
    std::map<Key, Private_ModelData*> m_handles;
    std::map<Key, std::vector<NodeObserverEntry>> m_nodeObservers;
};

}  // namespace ModelFramework

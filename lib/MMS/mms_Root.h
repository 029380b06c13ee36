#pragma once

#include "mms_image.h"
#include "mms_memory.h"
#include "mms_plugin.h"
#include "mms_TaskItemList.h"
#include "mms_tree.h"
#include "mms_types.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

// One root of a memory field: a tree of collections and parameters with its
// data image, string area, flag bitmaps, task item list, tag information and
// link table. Takes no lock of its own: the field's lock is held around every
// call. Handle forms take (ids, indices, count); ...ByPath forms take a name
// path that is first resolved into ids.
namespace MMS {

// Root states.
constexpr std::uint8_t ROOT_DEFINING = 1;
constexpr std::uint8_t ROOT_DEFINED = 2;
constexpr std::uint8_t ROOT_RUNNING = 3;

// Ownership flags: storage borrowed from another root is never freed.
constexpr std::uint8_t OWN_DATA_BORROWED = 0x01;
constexpr std::uint8_t OWN_LINKS_BORROWED = 0x02;
constexpr std::uint8_t OWN_NODES_BORROWED = 0x04;
constexpr std::uint8_t OWN_TASKS_BORROWED = 0x08;
constexpr std::uint8_t OWN_WRITERS_BORROWED = 0x10;
constexpr std::uint8_t OWN_LISTS_OWNED = 0x20;  // an adopting root frees the child lists
constexpr std::uint8_t OWN_POOLED = 0x80;

// Adopt flags.
constexpr std::uint32_t ADOPT_SHARE_ALL = 0x1;   // data image, task memory and last-writer bytes
constexpr std::uint32_t ADOPT_SHARE_DATA = 0x4;  // data image only

// A located node element (internal to the memory, used by the value access).
struct ElementPosition {
    CollectionNode* collections[MAX_LEVELS + 1];  // [0] = root collection
    std::uint64_t collectionFlags[MAX_LEVELS + 1];
    std::uint64_t collectionImportFlags[MAX_LEVELS + 1];
    std::uint64_t collectionData[MAX_LEVELS + 1];
    std::uint64_t collectionOrdinals[MAX_LEVELS + 1];
    std::uint32_t collectionIndex[MAX_LEVELS + 1];
    std::uint32_t collectionCount;
    ParameterNode* parameter;  // null when the path ends at a collection
    std::uint32_t parameterIndex;
    std::uint64_t dataPosition;
    std::uint32_t bit;
    std::uint64_t flagPosition;
    std::uint64_t ordinal;
    // Flag positions of collection elements above collections[0] (link writes
    // start below the root), marked as ancestors when something changes.
    std::uint64_t extraFlags[MAX_LEVELS + 1];
    std::uint32_t extraCount;
};

// The levels of a located element's path that hold a link plug-in (bit l:
// collection level l) and their plug-ins. Links are registered only while
// the root is not running, so this holds as long as the layout stamp.
struct LinkedLevels {
    std::uint32_t levels = 0;
    ILinkPlugin* plugins[MAX_LEVELS + 1] = {};
};

// What a located write last marked for its element (kept with its handle):
// the task list's change and hand-out counts then and the origin it marked
// for. While both counts stay the same, every flag it set is still set.
struct KeptMarking {
    std::int64_t changes = 0;
    std::int64_t handOuts = 0;
    std::uint32_t originKey = 0;
    bool includeOrigin = false;
    bool valid = false;
};

// The same for positions marked in one change class by the link pass of a
// write (the flags around a partner's element).
struct KeptPositions {
    static constexpr std::uint32_t kPositions = 1 + 2 * (MAX_LEVELS + 1);
    std::uint64_t positions[kPositions] = {};
    std::uint32_t count = 0;
    std::uint32_t changeClass = 0;
    KeptMarking marking;
};

// The last few of them (a send to a mix pair writes three partners), the
// oldest replaced first.
struct KeptLinkMarks {
    static constexpr std::uint32_t kSets = 4;
    KeptPositions sets[kSets];
    std::uint32_t next = 0;
};

// The matching of an image's tag layout against a root, kept by the root
// between imports (defined with the import).
struct ImportLayout;

// Starts a position at element 0 of the root collection.
void initRootPosition(ElementPosition* pos, CollectionNode* root);

class Root {
public:
    Root(SharedMemWrapper* nodeMemory, SharedMemWrapper* dataMemory, SharedMemWrapper* taskMemory);
    ~Root();
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    // Definition set-up (root list): task list, pool, string area, root collection.
    [[nodiscard]] HResult define(const char* functionName, std::uint32_t collections, std::uint32_t parameters,
                                 std::uint32_t stringSize);
    // Builds the root over another root's storage (defined state).
    [[nodiscard]] HResult attach(const RootMemoryInfo& info);
    [[nodiscard]] HResult adopt(const RootMemoryInfo& info, std::uint32_t flags, bool owningLists);

    HResult getState(std::uint8_t* out) const;
    HResult getRootState(std::uint8_t* out) const { return getState(out); }
    HResult finishDefinition(bool writeDefaults);
    HResult start(bool writeDefaults);
    HResult setOrderNotifier(ISetOrderNotify* target);
    HResult setFieldName(const char* name);
    HResult getFieldName(char* out24) const;
    HResult setVersion(const char* version);
    HResult getVersion(char* out12) const;
    HResult addTaskItem(std::uint32_t mask, std::uint32_t key, std::uint32_t ringCount);
    HResult removeTaskItem(std::uint32_t key);

    HResult addCollection(std::uint32_t* outId, const std::uint32_t* ids, std::uint32_t count, const char* name,
                          std::uint32_t arraySize);
    HResult addCollectionByPath(std::uint32_t* outId, const char* path, std::uint32_t pathLen, const char* name,
                                std::uint32_t arraySize);
    HResult addParameter(std::uint32_t* outId, const std::uint32_t* ids, std::uint32_t count, const char* name,
                         std::uint32_t arraySize, std::uint32_t type, const HVariant* minimum,
                         const HVariant* maximum, const HVariant* defaultValue, const HVariant* step,
                         const HVariant* nominal, const char* unit, std::uint32_t unitSize, std::uint32_t scaling,
                         std::uint32_t kind);
    HResult addParameterByPath(std::uint32_t* outId, const char* path, std::uint32_t pathLen, const char* name,
                               std::uint32_t arraySize, std::uint32_t type, const HVariant* minimum,
                               const HVariant* maximum, const HVariant* defaultValue, const HVariant* step,
                               const HVariant* nominal, const char* unit, std::uint32_t unitSize,
                               std::uint32_t scaling, std::uint32_t kind);
    HResult unsupportedA(const std::uint32_t* ids, std::uint32_t count);
    HResult unsupportedB(const std::uint32_t* ids, std::uint32_t count);

    HResult getMemoryInfo(RootMemoryInfo* out) const;
    HResult copyMemoryFrom(const RootMemoryInfo& info, std::uint32_t flags);
    HResult resolvePath(std::uint32_t* outIds, std::uint32_t* outCount, std::uint32_t maxCount, const char* text,
                        std::uint32_t textLen) const;
    HResult buildPathText(char* buffer, std::uint32_t size, const std::uint32_t* ids, std::uint32_t count,
                          bool withRoot) const;
    HResult getItemNumber(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult findByItemNumber(std::uint32_t* outIds, std::uint32_t* outCount, std::uint32_t maxCount,
                             std::uint32_t item) const;
    HResult findByOrdinal(std::uint32_t* outIds, std::uint32_t* outIndices, std::uint32_t* outCount,
                          std::uint32_t maxCount, std::uint32_t ordinal) const;
    HResult findPathByOrdinal(char* buffer, std::uint32_t size, std::uint32_t* outIndices, std::uint32_t* outCount,
                              std::uint32_t maxCount, std::uint32_t ordinal, bool withRoot) const;
    HResult advanceDirtyWrite(std::uint32_t key);
    HResult advanceDirtyRead(std::uint32_t key);

    HResult importImage(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                        const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                        std::uint8_t writer, bool includeOrigin, std::uint32_t flags, std::uint32_t originKey);
    HResult importImageByPath(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                              const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                              std::uint32_t indexCount, std::uint8_t writer, bool includeOrigin,
                              std::uint32_t flags, std::uint32_t originKey);
    HResult importImageInPlace(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                               const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                               std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                               std::uint32_t originKey);
    HResult importImageInPlaceByPath(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                     const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                                     std::uint32_t indexCount, std::uint8_t writer, bool includeOrigin,
                                     std::uint32_t flags, std::uint32_t originKey);

    HResult setValue(const HVariant& value, const std::uint32_t* ids, const std::uint32_t* indices,
                     std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t adjustFlags,
                     std::uint32_t originKey, ISetChecker* checker);
    HResult setValueByPath(const HVariant& value, const char* path, std::uint32_t pathLen,
                           const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                           bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                           ISetChecker* checker);
    HResult setValues(const HVariantArray& values, const std::uint32_t* ids, const std::uint32_t* lower,
                      const std::uint32_t* upper, std::uint32_t count, std::uint8_t writer, bool fill,
                      bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker);
    HResult setValuesByPath(const HVariantArray& values, const char* path, std::uint32_t pathLen,
                            const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t indexCount,
                            std::uint8_t writer, bool fill, bool includeOrigin, std::uint32_t adjustFlags,
                            std::uint32_t originKey, ISetChecker* checker);
    HResult resetToDefaults(std::uint8_t writer, bool includeOrigin, std::uint32_t originKey);
    HResult adjustValue(HVariant* value, const std::uint32_t* ids, std::uint32_t count, std::uint32_t flags) const;
    HResult adjustValueByPath(HVariant* value, const char* path, std::uint32_t pathLen, std::uint32_t flags) const;

    HResult testDirty(bool* out, const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                      bool clear, std::uint32_t key);
    HResult testDirtyByPath(bool* out, const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                            std::uint32_t indexCount, bool clear, std::uint32_t key);
    HResult testImportFlags(bool* out, const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                            bool clear, std::uint32_t key);
    HResult testImportFlagsByPath(bool* out, const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                                  std::uint32_t indexCount, bool clear, std::uint32_t key);

    HResult registerLink(ILinkPlugin* plugin, const std::uint32_t* ids, std::uint32_t count);
    HResult registerLinkByPath(ILinkPlugin* plugin, const char* path, std::uint32_t pathLen);
    HResult unregisterLink(const std::uint32_t* ids, std::uint32_t count);
    HResult unregisterLinkByPath(const char* path, std::uint32_t pathLen);
    HResult getLink(ILinkPlugin** out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getLinkByPath(ILinkPlugin** out, const char* path, std::uint32_t pathLen) const;

    HResult getTagCounts(std::uint32_t* collections, std::uint32_t* parameters) const;
    HResult getDepth(std::uint32_t* out) const;
    HResult getTagHash(char* out36) const;
    HResult getDataSize(std::uint32_t* out) const;
    HResult getNotifyInfo(NotifyInfo* out) const;
    HResult getMaxPathTextSize(std::uint32_t* out, bool withRoot) const;
    HResult getPathTextSize(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count, bool withRoot) const;
    HResult hasImportFlags(bool* out, std::uint32_t key) const;
    HResult getImageSize(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count, bool wholeArray) const;
    HResult getImageSizeByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen, bool wholeArray) const;
    HResult exportImage(void* buffer, std::uint32_t* outSize, std::uint8_t* outWriter, std::uint32_t bufferSize,
                        const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                        bool wholeArray, bool clearDirty, bool clearImport, std::uint32_t byteOrder,
                        std::uint32_t key);
    HResult exportImageByPath(void* buffer, std::uint32_t* outSize, std::uint8_t* outWriter,
                              std::uint32_t bufferSize, const char* path, std::uint32_t pathLen,
                              const std::uint32_t* indices, std::uint32_t indexCount, bool wholeArray,
                              bool clearDirty, bool clearImport, std::uint32_t byteOrder, std::uint32_t key);

    HResult getValue(HVariant* out, std::uint8_t* outWriter, const std::uint32_t* ids, const std::uint32_t* indices,
                     std::uint32_t count, bool clear, std::uint32_t key);
    HResult getValueByPath(HVariant* out, std::uint8_t* outWriter, const char* path, std::uint32_t pathLen,
                           const std::uint32_t* indices, std::uint32_t indexCount, bool clear, std::uint32_t key);
    HResult getValues(HVariantArray* values, std::uint8_t* outWriters, std::uint32_t expectedCount,
                      const std::uint32_t* ids, const std::uint32_t* lower, const std::uint32_t* upper,
                      std::uint32_t count, bool clear, std::uint32_t key);
    HResult getValuesByPath(HVariantArray* values, std::uint8_t* outWriters, std::uint32_t expectedCount,
                            const char* path, std::uint32_t pathLen, const std::uint32_t* lower,
                            const std::uint32_t* upper, std::uint32_t indexCount, bool clear, std::uint32_t key);

    HResult findNextDirty(std::uint32_t* outIds, std::uint32_t* outIndices, std::uint32_t* outCount,
                          std::uint32_t maxCount, const std::uint32_t* startIds, const std::uint32_t* startIndices,
                          std::uint32_t startCount, bool clear, std::uint32_t key);
    // Clears every dirty flag of the task in one pass and tells what was
    // among them: for a reader that needs to know whether something (and
    // what under a few paths) changed, not each changed element.
    HResult drainDirty(DirtyDrain* drain, std::uint32_t key);
    HResult findNextDirtyText(char* buffer, std::uint32_t size, std::uint32_t* outIndices, std::uint32_t* outCount,
                              std::uint32_t maxCount, const std::uint32_t* startIds,
                              const std::uint32_t* startIndices, std::uint32_t startCount, bool clear,
                              std::uint32_t key, bool withRoot);
    HResult findNextDirtyElement(std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,
                                 const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                                 bool clear, std::uint32_t key);
    HResult findNextDirtyElementByPath(std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,
                                       const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                                       std::uint32_t indexCount, bool clear, std::uint32_t key);
    HResult findNextImport(std::uint32_t* outIds, std::uint32_t* outIndices, std::uint32_t* outCount,
                           std::uint32_t maxCount, const std::uint32_t* startIds, const std::uint32_t* startIndices,
                           std::uint32_t startCount, bool clear, std::uint32_t key);
    HResult findNextImportText(char* buffer, std::uint32_t size, std::uint32_t* outIndices, std::uint32_t* outCount,
                               std::uint32_t maxCount, const std::uint32_t* startIds,
                               const std::uint32_t* startIndices, std::uint32_t startCount, bool clear,
                               std::uint32_t key, bool withRoot);
    HResult markAllDirty(std::uint32_t key);
    HResult clearAllDirty(std::uint32_t key);

    HResult getChildCount(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getChildCountByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen) const;
    HResult getName(char* out24, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getChildName(char* out24, const std::uint32_t* ids, std::uint32_t count, std::uint32_t childId) const;
    HResult getChildNameByPath(char* out24, const char* path, std::uint32_t pathLen, std::uint32_t childId) const;
    HResult getArraySize(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getArraySizeByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen) const;
    HResult getNodeKind(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getNodeKindByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen) const;
    HResult getOrdinalsPerElement(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getOrdinalsPerElementByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen) const;
    HResult getFlagsPerElement(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getFlagsPerElementByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen) const;
    HResult getElementSize(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getElementSizeByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen) const;
    HResult getParameterInfo(ParameterInfo* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getParameterInfoByPath(ParameterInfo* out, const char* path, std::uint32_t pathLen) const;
    HResult getType(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getTypeByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen) const;
    HResult getMinimum(HVariant* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getMinimumByPath(HVariant* out, const char* path, std::uint32_t pathLen) const;
    HResult getMaximum(HVariant* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getMaximumByPath(HVariant* out, const char* path, std::uint32_t pathLen) const;
    HResult getDefault(HVariant* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getDefaultByPath(HVariant* out, const char* path, std::uint32_t pathLen) const;
    HResult getStep(HVariant* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getStepByPath(HVariant* out, const char* path, std::uint32_t pathLen) const;
    HResult getNominal(HVariant* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getNominalByPath(HVariant* out, const char* path, std::uint32_t pathLen) const;
    HResult getUnitSize(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getUnitSizeByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen) const;
    HResult getUnit(char* out24, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getUnitByPath(char* out24, const char* path, std::uint32_t pathLen) const;
    HResult getScaling(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getScalingByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen) const;
    HResult getKind(std::uint32_t* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getKindByPath(std::uint32_t* out, const char* path, std::uint32_t pathLen) const;
    HResult getNodeMemoryInfo(RootMemoryInfo* out, const std::uint32_t* ids, std::uint32_t count) const;
    HResult getNodeMemoryInfoByPath(RootMemoryInfo* out, const char* path, std::uint32_t pathLen) const;

    // Internal services of the value access and the link wrapper.
    [[nodiscard]] CollectionNode* rootCollection() const { return m_rootNode; }
    [[nodiscard]] const char* stringArea() const { return m_strings.area(); }
    [[nodiscard]] std::uint8_t* dataImage() const { return m_data; }
    [[nodiscard]] std::uint32_t dataSize() const { return m_dataSize; }
    // Walks a handle from a collection element (base positions given).
    [[nodiscard]] HResult locateFrom(ElementPosition* pos, const std::uint32_t* ids, const std::uint32_t* indices,
                                     std::uint32_t count, HResult indexError) const;
    // Stores one value at a located parameter element with flags, ordinal
    // notification and last-writer byte; the previous value is handed back.
    [[nodiscard]] HResult storeAt(const ElementPosition& pos, const HVariant& value, std::uint8_t writer,
                                  std::uint32_t adjustFlags, ISetChecker* checker, IDirtyFlagHolder* holder,
                                  bool notifyOrder, HVariant* previous);
    // The same for a whole-number element (an integer of at most four bytes
    // or a bit) and a value widened from its Int32 or UInt32 form, without
    // value objects; the previous value is handed back as a read gives it.
    [[nodiscard]] HResult storeWholeAt(const ElementPosition& pos, std::int64_t value, std::uint8_t writer,
                                       std::uint32_t adjustFlags, ISetChecker* checker, IDirtyFlagHolder* holder,
                                       bool notifyOrder, std::int64_t* previous);
    // storeWholeAt for the element `from` names with the element index of
    // its collection level `level` replaced by index, as a position copied
    // from `from` from level `first` down (the flags of the levels above
    // given as extras) and moved there would store it: flags, order notice
    // and last-writer bytes of the moved element. MMS_E_NOTFOUND when level
    // is no collection level of from, MMS_E_ARGUMENT for an index beyond
    // its array.
    [[nodiscard]] HResult storeWholeMovedAt(const ElementPosition& from, std::uint32_t first, std::uint32_t level,
                                            std::uint32_t index, const std::uint64_t* extras,
                                            std::uint32_t extraCount, std::int64_t value, std::uint8_t writer,
                                            std::uint32_t adjustFlags, ISetChecker* checker,
                                            IDirtyFlagHolder* holder, bool notifyOrder);
    // Whether storeAt takes an Int32 or UInt32 value object for p through
    // storeWholeAt (inline: every write and every link's store asks it).
    [[nodiscard]] static bool isWholeElement(const ParameterNode* p)
    {
        if (p == nullptr) {
            return false;
        }
        switch (p->type) {
        case TYPE_INT8:
        case TYPE_INT16:
        case TYPE_INT32:
        case TYPE_UINT16:
        case TYPE_UINT32:
            return p->elementSize <= 4;
        case TYPE_UINT8:
            return p->elementSize == 1;
        case TYPE_BIT:
            return true;
        default:
            return false;
        }
    }
    [[nodiscard]] HResult readAt(const ElementPosition& pos, HVariant* out) const;
    [[nodiscard]] HResult resolveRelative(const CollectionNode* start, std::uint32_t* outIds,
                                          std::uint32_t* outCount, std::uint32_t maxCount, const char* text,
                                          std::uint32_t textLen) const;
    [[nodiscard]] HResult attributeOf(HVariant* out, const ParameterNode* p, std::uint8_t bit) const;
    [[nodiscard]] std::uint32_t rootDepth() const { return m_depth; }

    // Located access: the parameter element that ids and indices name,
    // located once (MMS_E_STATE when not running, MMS_E_NOTFOUND or
    // MMS_E_ARGUMENT as setValue answers), then written or read at that
    // place as setValue and getValue would. The position must come from
    // locateParameter of this root with its definition unchanged since.
    [[nodiscard]] HResult locateParameter(ElementPosition* pos, const std::uint32_t* ids,
                                          const std::uint32_t* indices, std::uint32_t count) const;
    HResult setValueLocated(const ElementPosition& pos, const HVariant& value, const std::uint32_t* ids,
                            const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer,
                            bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                            ISetChecker* checker);
    // The same with the linked levels of the position's path given, as
    // linkedLevels answered for the position with the definition and links
    // unchanged since. kept (may be null) is what the writes through one
    // handle marked for the element: a write that finds the task list as
    // then marks nothing again.
    HResult setValueLocated(const ElementPosition& pos, const LinkedLevels& links, KeptMarking* kept,
                            const HVariant& value, const std::uint32_t* ids, const std::uint32_t* indices,
                            std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t adjustFlags,
                            std::uint32_t originKey, ISetChecker* checker);
    // The collection levels of the position's path that hold a link plug-in
    // and their plug-ins.
    void linkedLevels(const ElementPosition& pos, LinkedLevels* out) const;
    HResult getValueLocated(const ElementPosition& pos, HVariant* out, std::uint8_t* outWriter, bool clear,
                            std::uint32_t key);
    // Changes whenever the definition or the storage is set up anew (define,
    // attach, adopt, finish, start, release): places located before are then
    // stale. Unique across roots and fields.
    [[nodiscard]] std::uint64_t layoutStamp() const { return m_layoutStamp; }
    // Where the stamp is kept, for readers that look at it on every write.
    [[nodiscard]] const std::uint64_t* layoutStampPlace() const { return &m_layoutStamp; }

private:
    // Whether a parameter's flag is set in [first, end) of bitmap.
    [[nodiscard]] bool anyParameterFlag(const std::uint8_t* bitmap, std::uint64_t first, std::uint64_t end) const;
    // Whether a parameter's flag is set below the node path ids[level..depth)
    // of the collection element whose own flag is at base, over every element
    // of each array on the way.
    [[nodiscard]] bool anyParameterFlagBelow(const std::uint8_t* bitmap, const CollectionNode* c, std::uint64_t base,
                                             const std::uint32_t* ids, std::uint32_t depth,
                                             std::uint32_t level) const;
    // Node ids of a name path resolved for a ...ByPath form.
    struct ResolvedPath {
        std::uint32_t ids[MAX_LEVELS];
        std::uint32_t count = 0;
    };
    // Resolves the name path of a ...ByPath form. With checkDepth set, a path
    // deeper than indexCount answers MMS_E_NOTFOUND.
    [[nodiscard]] HResult resolveByPath(ResolvedPath* out, const char* path, std::uint32_t pathLen,
                                        bool checkDepth = false, std::uint32_t indexCount = 0) const;
    [[nodiscard]] HResult resolveInternal(std::uint32_t* outIds, std::uint32_t* outCount, std::uint32_t maxCount,
                                          const char* text, std::uint32_t textLen) const;
    [[nodiscard]] HResult nodeAt(const std::uint32_t* ids, std::uint32_t count, CollectionNode** coll,
                                 ParameterNode** param) const;
    [[nodiscard]] HResult parameterNodeAt(const std::uint32_t* ids, std::uint32_t count, ParameterNode** param,
                                          std::uint8_t needState) const;
    // Records the name of a child just added to parent.
    void noteChildName(const CollectionNode* parent, const char* name);
    mutable std::unordered_map<const CollectionNode*, std::unordered_set<std::string>> m_childNames;
    [[nodiscard]] HResult collectionForAdd(const std::uint32_t* ids, std::uint32_t count, CollectionNode** parent,
                                           const char* name) const;
    [[nodiscard]] HResult layout();
    [[nodiscard]] HResult buildTags();
    [[nodiscard]] HResult writeDefaults(IDirtyFlagHolder* holder, std::uint8_t writer);
    [[nodiscard]] HResult runLinkPass(const ElementPosition& pos, const HVariant& newValue,
                                      const HVariant& previous, const std::uint32_t* ids,
                                      const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer,
                                      std::uint32_t changeClass, bool includeOrigin, std::uint32_t originKey,
                                      std::uint32_t adjustFlags, ISetChecker* checker);
    // The link pass of a whole-number element (value and previous as a read
    // gives them): plug-ins that take whole numbers get them, the others
    // value objects made once.
    [[nodiscard]] HResult runLinkPassWhole(const ElementPosition& pos, const LinkedLevels& links,
                                           std::int64_t newValue, std::int64_t previous,
                                           const std::uint32_t* ids, const std::uint32_t* indices,
                                           std::uint32_t count, std::uint8_t writer, std::uint32_t changeClass,
                                           bool includeOrigin, std::uint32_t originKey, std::uint32_t adjustFlags,
                                           ISetChecker* checker);
    [[nodiscard]] bool pathHasLink(const ElementPosition& pos) const;
    // Flags, order notice and last-writer bytes of a changed element.
    void noteChange(const ElementPosition& pos, std::uint8_t writer, IDirtyFlagHolder* holder, bool notifyOrder);
    // noteChange for the element of pos moved by `element` elements of its
    // collection level `moved` (flagsMoved flag positions; the levels from
    // it down move with it), with the levels from `first` down as its
    // collections and extras as the flags above them.
    void noteChangeMoved(const ElementPosition& pos, std::uint32_t first, std::uint32_t moved, std::int64_t element,
                         std::uint64_t flagsMoved, const std::uint64_t* extras, std::uint32_t extraCount,
                         std::uint8_t writer, IDirtyFlagHolder* holder, bool notifyOrder);
    // Adjusts, checks and stores a whole number at a parameter element's
    // data place (previous as a read gives it); MMS_R_CHANGED when its bytes
    // changed. Flags are left to the caller.
    [[nodiscard]] HResult storeWholeBytes(const ParameterNode* p, std::uint64_t dataPosition, std::uint32_t bit,
                                          std::uint64_t flagPosition, std::int64_t value, std::uint8_t writer,
                                          std::uint32_t adjustFlags, ISetChecker* checker, std::int64_t* previous);
    void clearAncestors(std::uint8_t* bitmap, const ElementPosition& pos, std::uint32_t levels) const;
    [[nodiscard]] HResult findNextIn(const std::uint8_t* bitmap, std::uint32_t* outIds, std::uint32_t* outIndices,
                                     std::uint32_t* outCount, std::uint32_t maxCount, const std::uint32_t* startIds,
                                     const std::uint32_t* startIndices, std::uint32_t startCount,
                                     bool parametersOnly) const;
    [[nodiscard]] HResult positionOfFlag(std::uint64_t flag, std::uint32_t* outIds, std::uint32_t* outIndices,
                                         std::uint32_t* outCount, std::uint32_t maxCount, bool* isParameter) const;
    // Takes one collection element of an image (job and matches: see
    // mms_RootImage.cpp).
    [[nodiscard]] HResult importInto(void* job, void* matches, std::uint64_t imageBase, const ElementPosition& base);
    void prepareImportMatches(void* job, void* matches) const;
    // The kept matching for a whole root's image with these tags (worked out
    // again when the tags or the definition differ).
    [[nodiscard]] ImportLayout* importLayoutFor(const std::uint8_t* tags, std::uint32_t tagSize);
    void dropImportLayout();
    void freeStorage();

    std::uint8_t m_ownership = 0;
    std::uint8_t m_state = 0;
    SharedMemWrapper* m_nodeMemory;
    SharedMemWrapper* m_dataMemory;
    SharedMemWrapper* m_taskMemory;
    CollectionNode* m_rootNode = nullptr;
    std::uint32_t m_depth = 0;
    CollectionTagInfo m_tagInfo;
    StringMemoryFactory m_strings;
    TreeNodeCollector m_pool;
    SetOrderNotifyWrapper m_orderNotifier;
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_dataSize = 0;
    TaskItemList m_tasks;
    std::uint8_t* m_writers = nullptr;
    std::uint32_t m_writerCount = 0;
    ILinkPlugin** m_links = nullptr;
    std::uint32_t m_linkSlots = 0;
    std::uint32_t m_linkCount = 0;
    std::uint32_t m_flagBits = 0;
    std::uint32_t m_importBits = 0;
    ImportLayout* m_importLayout = nullptr;  // owned; dropped with the storage
    // What the link passes of writes last marked in the link class; dropped
    // with every new layout (the task list may be new).
    KeptLinkMarks m_keptLinkMarks;

    // Located access.
    void renewLayoutStamp();
    std::uint64_t m_layoutStamp = 0;
};

// A new layout stamp, unique in the process (never 0).
std::uint64_t newLayoutStamp();

}  // namespace MMS

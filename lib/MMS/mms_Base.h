/*
 * Declares the engine behind the IField interface. A root-level call arrives with a root name;
 * selectRoot checks the field state against a mask and turns the name into a Root pointer, and
 * helpers such as importResult and writeResult take the outcome together with the origin data
 * needed for a notice. Elements are addressed by ids with indices, by a path text, or by an
 * ElementHandle that keeps its location between calls. The state byte, the root list, the task
 * chain and the layout stamp are shared by these calls, and the stamp tells whether a handle still
 * fits the current layout.
 */
#pragma once

#include "mms_IField.h"
#include "mms_types.h"

#include <cstdint>

// The field engine: root list, field state and the registry of tasks. Picks
// the root that each call names and forwards to it; wakes the tasks through the
// event trigger after a change. Not thread-safe on its own: MMS::Field runs it
// under the field lock.
namespace MMS {

// Forward declarations are enough because this header only uses pointers to these types. A source
// file that dereferences or deletes one needs the full definition.
class RootList;
class Root;
class ElementHandle;

// Uses only name and params; the other arguments are there because the operation table passes the
// same six to whatever macro it is given. The params argument must bring its own parentheses: name
// foo with params (int a) becomes "HResult foo (int a) override;".
#define MMS_DECLARE_OVERRIDE_OP(name, lock, states, params, rootArgs, allArgs) HResult name params override;

class Base : public IField {
public:
    // Only the trigger has to be given. It is kept in m_trigger, while the three allocators have
    // no field in this class.
    Base(IEventFlagTrigger* trigger, IAllocator* nodeAllocator = nullptr, IAllocator* dataAllocator = nullptr,
         IAllocator* taskAllocator = nullptr);
    ~Base() override;
    // The object holds raw pointers to the root list and the task chain, so a memberwise copy
    // would leave two engines sharing the same nodes. Deleting the copies also leaves the class
    // without implicit moves.
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    [[nodiscard]] IEventFlagTrigger* getEventTrigger() const override { return m_trigger; }
    // The engine has no mutex of its own to offer. Code that holds just an IField pointer must
    // test the result for null before locking.
    [[nodiscard]] IMutex* getMutex() const override { return nullptr; }
    HResult getState(std::uint8_t* state) override;
    // Stopping renews the layout stamp, as starting does, so an ElementHandle resolved earlier has
    // to be located again before its next use.
    HResult stop() override;
    HResult finishDefinition(bool writeDefaults) override;
    HResult start(bool writeDefaults) override;
    HResult defineRoot(const char* rootName, const char* functionName, std::uint32_t collections,
                       std::uint32_t parameters, std::uint32_t stringSize) override;
    HResult attachRoot(const char* rootName, const RootMemoryInfo* info) override;
    HResult adoptRoot(const char* rootName, const RootMemoryInfo* info, std::uint32_t adoptFlags) override;
    HResult deleteRoot(const char* rootName) override;
    HResult addTask(std::uint32_t mask, std::uint32_t key, std::uint32_t ringCount, bool markAll) override;
    HResult removeTask(std::uint32_t key) override;
    HResult unsupportedA(const char* rootName, const std::uint32_t* ids, std::uint32_t count) override;
    HResult unsupportedAByPath(const char* rootName, const char* path, std::uint32_t pathLen) override;
    HResult unsupportedB(const char* rootName, const std::uint32_t* ids, std::uint32_t count) override;
    HResult unsupportedBByPath(const char* rootName, const char* path, std::uint32_t pathLen) override;
    HResult copyRoot(const char* sourceRoot, const char* targetRoot, std::uint32_t copyFlags,
                     std::uint32_t originKey) override;
    // The target is known only as an IField, so it need not be a Base, and the private helpers and
    // Root objects of that field cannot be relied on here.
    HResult copyRootToField(const char* sourceRoot, IField* target, const char* targetRoot, std::uint32_t copyFlags,
                            std::uint32_t originKey) override;
    HResult advanceDirtyWrite(std::uint32_t key) override;
    HResult advanceDirtyRead(std::uint32_t key) override;
    HResult importImage(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                        const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                        std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                        std::uint32_t originKey) override;
    HResult importImageByPath(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                              const char* rootName, const char* path, std::uint32_t pathLen,
                              const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                              bool includeOrigin, std::uint32_t flags, std::uint32_t originKey) override;
    // The image is not const here, unlike in importImage, so the caller must pass a writable
    // buffer and not count on its content staying the same.
    HResult importImageInPlace(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                               const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                               std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                               std::uint32_t originKey) override;
    HResult importImageInPlaceByPath(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                     const char* rootName, const char* path, std::uint32_t pathLen,
                                     const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                                     bool includeOrigin, std::uint32_t flags, std::uint32_t originKey) override;
    HResult importFieldImageCopy(const void* image, std::uint32_t length, const void* filterImage,
                                 std::uint32_t filterLength, std::uint8_t writer, bool includeOrigin,
                                 std::uint32_t flags, std::uint32_t originKey, std::uint32_t reserved) override;
    // Mind the naming: for a field image the plain name takes the writable buffer and the Copy
    // form takes the const one, whereas for a root image the plain importImage is the const form.
    HResult importFieldImage(void* image, std::uint32_t length, const void* filterImage, std::uint32_t filterLength,
                             std::uint8_t writer, bool includeOrigin, std::uint32_t flags, std::uint32_t originKey,
                             std::uint32_t reserved) override;
    HResult setValue(const HVariant& value, const char* rootName, const std::uint32_t* ids,
                     const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer, bool includeOrigin,
                     std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker) override;
    // In setValue one count covers both ids and indices. A path carries its ids as text, so the
    // indices need a length of their own, indexCount, next to pathLen.
    HResult setValueByPath(const HVariant& value, const char* rootName, const char* path, std::uint32_t pathLen,
                           const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                           bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                           ISetChecker* checker) override;
    HResult setValues(const HVariantArray& values, const char* rootName, const std::uint32_t* ids,
                      const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t count,
                      std::uint8_t writer, bool fill, bool includeOrigin, std::uint32_t adjustFlags,
                      std::uint32_t originKey, ISetChecker* checker) override;
    HResult setValuesByPath(const HVariantArray& values, const char* rootName, const char* path,
                            std::uint32_t pathLen, const std::uint32_t* lower, const std::uint32_t* upper,
                            std::uint32_t indexCount, std::uint8_t writer, bool fill, bool includeOrigin,
                            std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker) override;
    HResult resetToDefaults(const char* rootName, std::uint8_t writer, bool includeOrigin,
                            std::uint32_t originKey) override;
    // The answer goes to out and the HResult only tells whether the question could be answered, so
    // test the result before reading the bool.
    HResult hasLink(bool* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count) override;
    HResult hasLinkByPath(bool* out, const char* rootName, const char* path, std::uint32_t pathLen) override;
    HResult getRootCount(std::uint32_t* out) override;
    // No buffer size is passed, so the caller alone is responsible for the room; the parameter
    // name gives it as 24.
    HResult getRootName(char* out24, std::uint32_t index) override;
    HResult getCollectionTagCount(std::uint32_t* out, const char* rootName) override;
    HResult getParameterTagCount(std::uint32_t* out, const char* rootName) override;
    HResult exportImage(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize, const char* rootName,
                        const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count, bool wholeArray,
                        bool clearDirty, std::uint32_t byteOrder, std::uint32_t key, bool clearImport,
                        std::uint8_t* outWriter) override;
    HResult exportImageByPath(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize, const char* rootName,
                              const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                              std::uint32_t indexCount, bool wholeArray, bool clearDirty, std::uint32_t byteOrder,
                              std::uint32_t key, bool clearImport, std::uint8_t* outWriter) override;
    HResult getFieldImageSize(std::uint32_t* out) override;
    HResult exportFieldImage(void* buffer, std::uint32_t bufferSize, std::uint32_t* outSize,
                             std::uint32_t byteOrder) override;
    HResult findNextDirtyElement(std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,
                                 const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                                 std::uint32_t count, bool clear, std::uint32_t key) override;
    HResult getFirstDefault(HVariant* out, const char* rootName, const std::uint32_t* ids,
                            std::uint32_t count) override;
    HResult getFirstDefaultByPath(HVariant* out, const char* rootName, const char* path,
                                  std::uint32_t pathLen) override;

    // Expands to one override per table entry, each with its own semicolon, so none follows here.
    // A new entry also needs a matching virtual function in IField, or the override stops
    // compiling.
    MMS_FIELD_ROOT_OPS(MMS_DECLARE_OVERRIDE_OP)

    // Extra operations of the engine.
    virtual HResult adoptRootOwningLists(const char* rootName, const RootMemoryInfo* info, std::uint32_t adoptFlags);
    virtual HResult getMemoryInfo(RootMemoryInfo* out, const char* rootName);
    virtual HResult copyMemoryFrom(const char* rootName, const RootMemoryInfo* info, std::uint32_t copyFlags,
                                   std::uint32_t originKey);
    virtual HResult getTagHash(char* out36, const char* rootName);
    virtual HResult clearAllDirty(const char* rootName, std::uint32_t key);
    virtual HResult markAllDirty(const char* rootName, std::uint32_t key);
    // Raises the root's change notice, as a change of the root would: for
    // imports that held theirs (IMPORT_NO_NOTICE) until a batch was in.
    virtual HResult raiseNotice(const char* rootName, bool includeOrigin, std::uint32_t originKey);

    // Located access (see mms_ElementHandle.h). resolveElement answers as a
    // write to ids and indices would before storing (MMS_E_STATE,
    // MMS_E_NOTFOUND, MMS_E_ARGUMENT); setValueAt and getValueAt answer as
    // setValue and getValue.
    HResult resolveElement(ElementHandle* out, const char* rootName, const std::uint32_t* ids,
                           const std::uint32_t* indices, std::uint32_t count);
    // The handle is passed as a pointer to non-const because a stale one is located again and
    // updated in the call. Do not share one handle between callers that are not serialized.
    HResult setValueAt(ElementHandle* handle, const HVariant& value, std::uint8_t writer, bool includeOrigin,
                       std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker);
    HResult getValueAt(ElementHandle* handle, HVariant* out, std::uint8_t* outWriter, bool clear, std::uint32_t key);

private:
    // Node of a doubly linked chain that starts at m_firstTask. The members have no initializers,
    // so whoever creates a node must set them before linking it. Taking out the first node also
    // means moving m_firstTask on to its successor.
    struct TaskEntry {
        TaskEntry* previous;
        TaskEntry* next;
        std::uint32_t key;
        std::uint32_t ringCount;
        std::uint32_t mask;
    };
    // Checks the state (mask of 1 << state; 0 = any) and finds the root.
    [[nodiscard]] HResult selectRoot(std::uint32_t states, const char* rootName, Root** root) const;
    // Worked example of the mask: with states 5 (binary 101), state 2 gives 1 << 2 = 4 and passes,
    // while state 1 gives 2 and is refused. A mask of 0 passes in any state.
    [[nodiscard]] bool stateAllowed(std::uint32_t states) const;
    void raiseFor(Root* root, bool includeOrigin, std::uint32_t originKey);
    // Tasks are registered with the field, not with one root, so a root has to be handed the
    // registered ones. This can fail, hence the nodiscard result.
    [[nodiscard]] HResult giveTasks(Root* root);
    // Takes the result r of an import already done and returns the one for the caller. It receives
    // the import flags because IMPORT_NO_NOTICE may hold the notice back; writeResult has no such
    // parameter.
    HResult importResult(Root* root, HResult r, std::uint32_t flags, bool includeOrigin, std::uint32_t originKey);
    HResult writeResult(Root* root, HResult r, bool includeOrigin, std::uint32_t originKey);
    // Takes the three arguments common to adoptRoot and adoptRootOwningLists, plus owning to tell
    // the two cases apart.
    HResult adoptWith(const char* rootName, const RootMemoryInfo* info, std::uint32_t adoptFlags, bool owning);
    // Locates the handle again when the field changed since it was located.
    [[nodiscard]] HResult refreshHandle(ElementHandle* handle);
    // A new layout stamp: every root may have moved or gone.
    void renewLayoutStamp();

    // Starts as broken, so a field does not look usable before its setup has succeeded. The value
    // serves as a shift count in state masks of 32 bits and must therefore stay below 32.
    std::uint8_t m_state = FIELD_BROKEN;
    RootList* m_roots = nullptr;
    // Has no initializer, unlike its neighbours, so the constructor must set it.
    IEventFlagTrigger* m_trigger;
    TaskEntry* m_firstTask = nullptr;
    // Uniqueness across fields matters when a handle reaches another field: resolved under stamp
    // 41 and used where the stamp is 42, it counts as stale and is located again, where per-field
    // counters could match by chance.
    std::uint64_t m_layoutStamp = 0;  // unique across fields; renewed on every stop, start and root change
};

#undef MMS_DECLARE_OVERRIDE_OP

}  // namespace MMS

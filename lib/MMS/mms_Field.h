/*
 * Declares a field that combines a by-value engine with a borrowed mutex and offers the IField
 * interface on top. Calls arrive through IField or directly on the class, take the lock at their
 * level and go on to the engine, the one place where data is kept. Part of the interface is
 * written out and part is generated from a shared operation list. Beyond the interface lie the
 * descriptor copies, the image comparison, whole-root marking and the handle access, which need a
 * Field pointer to reach.
 */
#pragma once

#include "mms_Base.h"
#include "mms_IField.h"
#include "mms_types.h"

#include <cstdint>

// The thread-safe memory field: runs every operation of its engine under the
// field lock at the level the operation needs (control C, shared S, exclusive
// X, C+X). The lock is not owned; a null lock makes every lock a no-op. The
// change notice is raised inside the lock.
namespace MMS {

// Takes the same six arguments as the forwarding macro in the source file but uses only the name
// and the parameters. The override makes the compiler refuse an entry that IField does not declare
// in the same form, which keeps list and interface in step.
#define MMS_DECLARE_FIELD_OP(name, lock, states, params, rootArgs, allArgs) HResult name params override;

// Methods marked override can be called through IField; the virtual ones without it start a second
// set that derived classes may replace. The handle methods are not virtual, so a derived class
// cannot change how a located access is locked.
class Field : public IField {
public:
    // The allocators may be left out and then reach the engine as null. The trigger and the lock
    // have no default, so a caller that wants no locking has to say so by passing null.
    Field(IEventFlagTrigger* trigger, IMutex* lock, IAllocator* nodeAllocator = nullptr,
          IAllocator* dataAllocator = nullptr, IAllocator* taskAllocator = nullptr);
    ~Field() override;
    // Element handles are bound to the field that made them, so a field has an identity that a
    // copy could not share. Deleting the copy operations also leaves the class without moves.
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // The noexcept matters: it makes a new expression test the returned pointer and skip the
    // constructor when it is null. Without it the constructor would run on a null block. Callers
    // must therefore check the result of new.
    static void* operator new(std::size_t size) noexcept;
    // Because the destructor is virtual, deleting through a pointer to a base with a virtual
    // destructor also ends up here and not in the global operator.
    static void operator delete(void* block);

    // Needs no lock, as it only passes on the engine's trigger pointer.
    [[nodiscard]] IEventFlagTrigger* getEventTrigger() const override { return m_base.getEventTrigger(); }
    // Gives out the very mutex that the operations take. Code that holds it and then calls an
    // operation makes a second request on it from the same thread.
    [[nodiscard]] IMutex* getMutex() const override { return m_lock; }
    HResult getState(std::uint8_t* state) override;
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
    // The source lock is held while the target takes its own, so this call can wait on two locks.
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
    // The in-place forms take a writable image, the others a const one; the signature is the sign
    // of whether the buffer may come back changed.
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
    HResult importFieldImage(void* image, std::uint32_t length, const void* filterImage, std::uint32_t filterLength,
                             std::uint8_t writer, bool includeOrigin, std::uint32_t flags, std::uint32_t originKey,
                             std::uint32_t reserved) override;
    HResult setValue(const HVariant& value, const char* rootName, const std::uint32_t* ids,
                     const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer, bool includeOrigin,
                     std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker) override;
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
    HResult hasLink(bool* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count) override;
    HResult hasLinkByPath(bool* out, const char* rootName, const char* path, std::uint32_t pathLen) override;
    HResult getRootCount(std::uint32_t* out) override;
    HResult getRootName(char* out24, std::uint32_t index) override;
    HResult getCollectionTagCount(std::uint32_t* out, const char* rootName) override;
    HResult getParameterTagCount(std::uint32_t* out, const char* rootName) override;
    // The size pointer comes before the buffer size here, while exportFieldImage has them the
    // other way round.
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

    // No semicolon follows because each generated declaration ends with its own.
    MMS_FIELD_ROOT_OPS(MMS_DECLARE_FIELD_OP)

    virtual HResult adoptRootOwningLists(const char* rootName, const RootMemoryInfo* info, std::uint32_t adoptFlags);
    // Outside IField, which is why copying to another field first has to find out the target's
    // concrete type.
    virtual HResult copyMemoryFrom(const char* rootName, const RootMemoryInfo* info, std::uint32_t copyFlags,
                                   std::uint32_t originKey);
    // Reads the source root's descriptor without locking and hands it to the
    // target field's copyMemoryFrom (which locks the target).
    virtual HResult copyRootToFieldUnlocked(const char* sourceRoot, IField* target, const char* targetRoot,
                                            std::uint32_t copyFlags, std::uint32_t originKey);
    // The descriptor points into the root's memory. After the return no lock protects it, so the
    // caller must make sure that the root is not deleted or redefined while it is in use.
    virtual HResult getMemoryInfo(RootMemoryInfo* out, const char* rootName);
    // *same: the whole-root image exportImage writes for rootName (whole
    // array, byteOrder, nothing cleared) is byte for byte image[0..size).
    // Where that export would copy the root's tag block and data unchanged
    // (host order, the root's own tags and hash), they are compared where
    // they lie; otherwise the root is exported into a buffer of the call's
    // own and compared. Under the shared level; results as exportImage's.
    virtual HResult compareWholeImage(bool* same, const char* rootName, const void* image, std::uint32_t size,
                                      std::uint32_t byteOrder);
    // The key names the task whose marks are meant, as in addTask; the root's values are left
    // alone.
    virtual HResult clearAllDirty(const char* rootName, std::uint32_t key);
    virtual HResult markAllDirty(const char* rootName, std::uint32_t key);
    // Under the shared level, as every change's notice.
    virtual HResult raiseNotice(const char* rootName, bool includeOrigin, std::uint32_t originKey);

    // Located access (mms_ElementHandle.h): the element is found once by
    // resolveElement (shared level) and then written (exclusive level) or read
    // (shared level) without being looked up again. Results as for setValue
    // and getValue; a handle made stale by a reload or a new definition is
    // located again first.
    HResult resolveElement(ElementHandle* out, const char* rootName, const std::uint32_t* ids,
                           const std::uint32_t* indices, std::uint32_t count);
    // Can update the handle as well as the field, so the handle must stay valid and writable for
    // the whole call.
    HResult setValueAt(ElementHandle* handle, const HVariant& value, std::uint8_t writer, bool includeOrigin,
                       std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker);
    // With clear set, the value and the clearing of its mark for the given key belong to one
    // locked step.
    HResult getValueAt(ElementHandle* handle, HVariant* out, std::uint8_t* outWriter, bool clear, std::uint32_t key);

private:
    // The engine does no field locking of its own, so every use of this member in a new method
    // needs a guard first, and one held long enough to cover any pointers the engine returns.
    Base m_base;
    // Set in the constructor and not changed afterwards, so it can be read without a lock. The
    // destructor does not free it.
    IMutex* m_lock;
};

#undef MMS_DECLARE_FIELD_OP

}  // namespace MMS

/*
 * Declares the abstract interface through which a memory field and its named roots are driven,
 * plus two helpers for its callers. The interface holds no data of its own: some operations are
 * spelled out here and the rest are generated from a list in mms_field_ops.h. MutexLock ties the
 * levels of an IMutex to a scope and reports whether they were obtained. forEachDirtyParameter
 * uses the interface to walk one task's changed parameters, feeding each hit back as the starting
 * point of the next search.
 */
#pragma once

#include "mms_field_ops.h"
#include "mms_plugin.h"
#include "mms_types.h"

#include <cstdint>

// The only way into a memory field. Every operation returns a 32-bit result
// with bit 31 set for failure: 0x80000004 the field is not in the state the
// operation needs, 0x80000006 no root of that name (or none at all),
// 0x80000001 no root list or no such operation, 0x80000002 bad argument,
// 0x80000003 out of memory, 0x80000009 task already registered.
// Operations on one root take its name (null: the first root) and otherwise
// the arguments of the root operation of the same name.
namespace MMS {

// Field states.
constexpr std::uint8_t FIELD_STOPPED = 1;
constexpr std::uint8_t FIELD_RUNNING = 2;
constexpr std::uint8_t FIELD_BROKEN = 3;

// Lock modes of MutexLock: control, shared, exclusive.
constexpr std::uint32_t LOCK_CONTROL = 1;
// The modes are separate bits and combine with or: control plus shared is 3, control plus
// exclusive is 5. MutexLock tests them one by one.
constexpr std::uint32_t LOCK_SHARED = 2;
constexpr std::uint32_t LOCK_EXCLUSIVE = 4;

class IField;

// Applied by MMS_FIELD_ROOT_OPS to its list of operations. Only name and params matter for a
// declaration; the remaining arguments are ignored here. params must bring its own parentheses,
// because none are added. A new list entry becomes a new pure virtual, so a concrete field cannot
// be created until it implements that entry.
#define MMS_DECLARE_PURE_OP(name, lock, states, params, rootArgs, allArgs) virtual HResult name params = 0;

class IField {
public:
    // Virtual, so that a field can be destroyed through a pointer to this interface.
    virtual ~IField() = default;

    [[nodiscard]] virtual IEventFlagTrigger* getEventTrigger() const = 0;
    // The result can be handed straight to MutexLock, which takes a null pointer to mean that
    // there is nothing to lock.
    [[nodiscard]] virtual IMutex* getMutex() const = 0;
    virtual HResult getState(std::uint8_t* state) = 0;
    virtual HResult stop() = 0;
    virtual HResult finishDefinition(bool writeDefaults) = 0;
    virtual HResult start(bool writeDefaults) = 0;
    // The arguments after rootName line up with Root::define, which sizes its node pool from the
    // two counts and its string area from stringSize.
    virtual HResult defineRoot(const char* rootName, const char* functionName, std::uint32_t collections,
                               std::uint32_t parameters, std::uint32_t stringSize) = 0;
    virtual HResult attachRoot(const char* rootName, const RootMemoryInfo* info) = 0;
    virtual HResult adoptRoot(const char* rootName, const RootMemoryInfo* info, std::uint32_t adoptFlags) = 0;
    virtual HResult deleteRoot(const char* rootName) = 0;
    virtual HResult addTask(std::uint32_t mask, std::uint32_t key, std::uint32_t ringCount, bool markAll) = 0;
    virtual HResult removeTask(std::uint32_t key) = 0;
    // Root::unsupportedA refuses null ids with a non-zero count as a bad argument; otherwise it
    // answers "unsupported" while the root is being defined and a state failure at other times.
    // Root::unsupportedB forwards to it.
    virtual HResult unsupportedA(const char* rootName, const std::uint32_t* ids, std::uint32_t count) = 0;
    virtual HResult unsupportedAByPath(const char* rootName, const char* path, std::uint32_t pathLen) = 0;
    virtual HResult unsupportedB(const char* rootName, const std::uint32_t* ids, std::uint32_t count) = 0;
    virtual HResult unsupportedBByPath(const char* rootName, const char* path, std::uint32_t pathLen) = 0;
    virtual HResult copyRoot(const char* sourceRoot, const char* targetRoot, std::uint32_t copyFlags,
                             std::uint32_t originKey) = 0;
    virtual HResult copyRootToField(const char* sourceRoot, IField* target, const char* targetRoot,
                                    std::uint32_t copyFlags, std::uint32_t originKey) = 0;
    virtual HResult advanceDirtyWrite(std::uint32_t key) = 0;
    virtual HResult advanceDirtyRead(std::uint32_t key) = 0;

    virtual HResult importImage(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                                std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                                std::uint32_t originKey) = 0;
    // The path form needs its own indexCount: the caller cannot tell from the text how many levels
    // it resolves to. With ids, one count covers both arrays.
    virtual HResult importImageByPath(const void* image, std::uint32_t size, const void* filter,
                                      std::uint32_t filterSize, const char* rootName, const char* path,
                                      std::uint32_t pathLen, const std::uint32_t* indices, std::uint32_t indexCount,
                                      std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                                      std::uint32_t originKey) = 0;
    // image is not const here, unlike in importImage, so the caller's buffer may be changed. Keep
    // a copy if the original bytes are needed afterwards.
    virtual HResult importImageInPlace(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                       const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                                       std::uint32_t count, std::uint8_t writer, bool includeOrigin,
                                       std::uint32_t flags, std::uint32_t originKey) = 0;
    virtual HResult importImageInPlaceByPath(void* image, std::uint32_t size, const void* filter,
                                             std::uint32_t filterSize, const char* rootName, const char* path,
                                             std::uint32_t pathLen, const std::uint32_t* indices,
                                             std::uint32_t indexCount, std::uint8_t writer, bool includeOrigin,
                                             std::uint32_t flags, std::uint32_t originKey) = 0;
    // Field images ("MDF"): the five trailing values go to each root's
    // importImageInPlace. importFieldImage converts the image in place.
    virtual HResult importFieldImageCopy(const void* image, std::uint32_t length, const void* filterImage,
                                         std::uint32_t filterLength, std::uint8_t writer, bool includeOrigin,
                                         std::uint32_t flags, std::uint32_t originKey, std::uint32_t reserved) = 0;
    virtual HResult importFieldImage(void* image, std::uint32_t length, const void* filterImage,
                                     std::uint32_t filterLength, std::uint8_t writer, bool includeOrigin,
                                     std::uint32_t flags, std::uint32_t originKey, std::uint32_t reserved) = 0;

    virtual HResult setValue(const HVariant& value, const char* rootName, const std::uint32_t* ids,
                             const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer,
                             bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                             ISetChecker* checker) = 0;
    virtual HResult setValueByPath(const HVariant& value, const char* rootName, const char* path,
                                   std::uint32_t pathLen, const std::uint32_t* indices, std::uint32_t indexCount,
                                   std::uint8_t writer, bool includeOrigin, std::uint32_t adjustFlags,
                                   std::uint32_t originKey, ISetChecker* checker) = 0;
    virtual HResult setValues(const HVariantArray& values, const char* rootName, const std::uint32_t* ids,
                              const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t count,
                              std::uint8_t writer, bool fill, bool includeOrigin, std::uint32_t adjustFlags,
                              std::uint32_t originKey, ISetChecker* checker) = 0;
    virtual HResult setValuesByPath(const HVariantArray& values, const char* rootName, const char* path,
                                    std::uint32_t pathLen, const std::uint32_t* lower, const std::uint32_t* upper,
                                    std::uint32_t indexCount, std::uint8_t writer, bool fill, bool includeOrigin,
                                    std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker) = 0;
    virtual HResult resetToDefaults(const char* rootName, std::uint8_t writer, bool includeOrigin,
                                    std::uint32_t originKey) = 0;

    virtual HResult hasLink(bool* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count) = 0;
    virtual HResult hasLinkByPath(bool* out, const char* rootName, const char* path, std::uint32_t pathLen) = 0;
    virtual HResult getRootCount(std::uint32_t* out) = 0;
    virtual HResult getRootName(char* out24, std::uint32_t index) = 0;
    virtual HResult getCollectionTagCount(std::uint32_t* out, const char* rootName) = 0;
    virtual HResult getParameterTagCount(std::uint32_t* out, const char* rootName) = 0;
    virtual HResult exportImage(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize, const char* rootName,
                                const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                                bool wholeArray, bool clearDirty, std::uint32_t byteOrder, std::uint32_t key,
                                bool clearImport, std::uint8_t* outWriter) = 0;
    virtual HResult exportImageByPath(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize,
                                      const char* rootName, const char* path, std::uint32_t pathLen,
                                      const std::uint32_t* indices, std::uint32_t indexCount, bool wholeArray,
                                      bool clearDirty, std::uint32_t byteOrder, std::uint32_t key, bool clearImport,
                                      std::uint8_t* outWriter) = 0;
    virtual HResult getFieldImageSize(std::uint32_t* out) = 0;
    // The two sizes are in the opposite order to exportImage: here bufferSize comes before
    // outSize.
    virtual HResult exportFieldImage(void* buffer, std::uint32_t bufferSize, std::uint32_t* outSize,
                                     std::uint32_t byteOrder) = 0;
    // 0x80000002 first when maxCount is smaller than count.
    virtual HResult findNextDirtyElement(std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,
                                         const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                                         std::uint32_t count, bool clear, std::uint32_t key) = 0;
    virtual HResult getFirstDefault(HVariant* out, const char* rootName, const std::uint32_t* ids,
                                    std::uint32_t count) = 0;
    virtual HResult getFirstDefaultByPath(HVariant* out, const char* rootName, const char* path,
                                          std::uint32_t pathLen) = 0;

    // Adds the remaining operations. findNextDirty, which forEachDirtyParameter calls, is one of
    // them, so its signature has to be changed in the list and not here.
    MMS_FIELD_ROOT_OPS(MMS_DECLARE_PURE_OP)
};

#undef MMS_DECLARE_PURE_OP

// Scoped lock over an IMutex: takes control (bit 0), exclusive (bit 2), then
// shared (bit 1); releases in the reverse order. A null lock does nothing.
// When one level cannot be taken, the levels already taken are released at
// once and result() answers the lock's failure: the caller must then fail
// without touching the guarded data. The destructor releases only what is
// still held.
class MutexLock {
public:
    // Takes the levels one at a time and stops at the first refusal, so a constructed object does
    // not prove that the lock is held: check result(). With a null lock, result() stays 0 and
    // m_held stays 0.
    MutexLock(IMutex* lock, std::uint32_t mode) : m_lock(lock)
    {
        if (m_lock == nullptr) {
            return;
        }
        // The mode test comes first in the condition, so the lock call is made only for a level
        // that was asked for.
        if ((mode & LOCK_CONTROL) != 0 && !take(m_lock->lockControl(), LOCK_CONTROL)) {
            return;
        }
        if ((mode & LOCK_EXCLUSIVE) != 0 && !take(m_lock->lockExclusive(), LOCK_EXCLUSIVE)) {
            return;
        }
        // The last level needs no early return. If it is refused, take() has already given back
        // the others and stored the failure.
        if ((mode & LOCK_SHARED) != 0) {
            (void)take(m_lock->lockShared(), LOCK_SHARED);
        }
    }
    virtual ~MutexLock() { release(); }
    // A copy would hold the same bits in m_held and unlock the same levels a second time.
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // 0 when every level asked for is held, else the failure of the level
    // that could not be taken.
    [[nodiscard]] HResult result() const { return m_result; }

private:
    // Records a level that was obtained, or undoes the earlier ones. With mode 5, if exclusive is
    // refused, m_held is still 1, so release() unlocks control alone and the destructor later
    // finds nothing to do.
    bool take(HResult r, std::uint32_t level)
    {
        if (hlib_failed(r)) {
            m_result = r;
            release();
            return false;
        }
        m_held |= level;
        return true;
    }
    // Works from m_held and not from the requested mode, so a level that was never obtained is not
    // unlocked. m_lock is not touched when m_held is 0, which covers the null lock.
    void release()
    {
        if ((m_held & LOCK_SHARED) != 0) {
            (void)m_lock->unlockShared();
        }
        if ((m_held & LOCK_EXCLUSIVE) != 0) {
            (void)m_lock->unlockExclusive();
        }
        if ((m_held & LOCK_CONTROL) != 0) {
            (void)m_lock->unlockControl();
        }
        // Makes a second call harmless: the destructor runs release() again after a failed
        // constructor has already done so.
        m_held = 0;
    }

    // Borrowed: it is never deleted here and must outlive this object.
    IMutex* m_lock;
    std::uint32_t m_held = 0;
    HResult m_result = 0;
};

// Visits, in flag order, every parameter of root changed for the task key,
// clearing each as it is found: visit(ids, indices, count), count levels of
// at most MAX_LEVELS. The number visited.
template <typename Visit>
std::uint32_t forEachDirtyParameter(IField& field, const char* root, std::uint32_t key, Visit&& visit)
{
    // Counts the calls made to visit. It is also the result when a search fails, so the caller
    // cannot tell a failure from a normal end.
    std::uint32_t visited = 0;
    std::uint32_t ids[MAX_LEVELS] = {};
    std::uint32_t indices[MAX_LEVELS] = {};
    // The last hit is kept in separate arrays because findNextDirty reads the starting point and
    // writes the next hit in the same call.
    std::uint32_t previousIds[MAX_LEVELS] = {};
    std::uint32_t previousIndices[MAX_LEVELS] = {};
    std::uint32_t previousCount = 0;
    for (;;) {
        std::uint32_t count = 0;
        // The first round passes null and a count of 0, which starts from the beginning; later
        // rounds continue after the previous hit. The true argument clears the flag that was
        // found, so a parameter is already unmarked when visit runs.
        const HResult found =
            field.findNextDirty(ids, indices, &count, MAX_LEVELS, root, previousCount > 0 ? previousIds : nullptr,
                                previousCount > 0 ? previousIndices : nullptr, previousCount, true, key);
        // A count above MAX_LEVELS would not fit the arrays, so it ends the walk like a failure
        // does.
        if (hlib_failed(found) || count == 0 || count > MAX_LEVELS) {
            return visited;
        }
        ++visited;
        // The casts give visit pointers to const, so it cannot alter the position from which the
        // search continues. The arrays are reused in the next round: visit must copy whatever it
        // wants to keep.
        visit(static_cast<const std::uint32_t*>(ids), static_cast<const std::uint32_t*>(indices), count);
        // Copies whole arrays for simplicity; only the first previousCount entries are meaningful
        // to the next search.
        for (std::uint32_t i = 0; i < MAX_LEVELS; ++i) {
            previousIds[i] = ids[i];
            previousIndices[i] = indices[i];
        }
        previousCount = count;
    }
}

}  // namespace MMS

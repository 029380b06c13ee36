/*
 * Puts a lock around a memory engine. Each locked operation opens a guard on the field's mutex at
 * a fixed level, returns the guard's own result if the lock was not obtained, and otherwise
 * returns the engine's result unchanged while the guard is still in scope. Defining roots, tasks
 * and run state asks for control plus exclusive, value writes and image imports for exclusive,
 * reads, exports and dirty-mark upkeep for shared, and questions about structure or defaults for
 * control alone. Run state is not checked here but left to the engine. Only the root copies and
 * the image comparison add logic of their own, built on the engine's root descriptor.
 */
#include "mms_Field.h"

#include "mms_image.h"
#include "mms_path.h"

#include <cstring>
#include <vector>

namespace MMS {

// Hands the trigger and the allocators straight to the engine and keeps just the lock pointer.
// Nothing is checked here, so a null argument has whatever meaning the engine gives it. The caller
// must keep the lock alive as long as the field.
Field::Field(IEventFlagTrigger* trigger, IMutex* lock, IAllocator* nodeAllocator, IAllocator* dataAllocator,
             IAllocator* taskAllocator)
    : m_base(trigger, nodeAllocator, dataAllocator, taskAllocator), m_lock(lock)
{
}

// Destroys the engine but leaves the mutex object alone. The lock is not taken either, so the
// owner must see to it that no other thread is still inside an operation when the field goes.
Field::~Field() = default;

// Fields live on the library heap; a failed allocation gives null.
void* Field::operator new(std::size_t size) noexcept
{
    // The size is that of the object really being created, so a class derived from Field gets
    // enough room through the same function.
    return mmsAlloc(size);
}

void Field::operator delete(void* block)
{
    // Must stay the counterpart of mmsAlloc above. The language also comes here by itself when a
    // constructor throws after the block was obtained.
    mmsFree(block);
}

// Defines one forwarding method for each entry of the operation list. The params and allArgs
// arguments come with their own parentheses, so a whole parameter list counts as one macro
// argument and can be pasted directly after the method name. The lock argument gives the level for
// that entry; states and rootArgs belong to the list's common shape and are not used here.
#define MMS_FIELD_FORWARD(name, lock, states, params, rootArgs, allArgs)                                           \
    HResult Field::name params                                                                                     \
    {                                                                                                              \
        MutexLock guard(m_lock, lock);                                                                             \
        if (hlib_failed(guard.result())) {                                                                         \
            return guard.result();                                                                                 \
        }                                                                                                          \
        return m_base.name allArgs;                                                                                \
    }
// The class definition expands the same list into declarations, so an entry added to it gets both
// halves at once. The engine must then offer a method of that name taking the same arguments in
// the same order.
MMS_FIELD_ROOT_OPS(MMS_FIELD_FORWARD)
#undef MMS_FIELD_FORWARD

HResult Field::getState(std::uint8_t* state)
{
    // Goes to the engine without the field lock, unlike the other forwarded operations here, so it
    // does not wait for a running writer. The state can have changed by the time the caller acts
    // on it.
    return m_base.getState(state);
}

HResult Field::stop()
{
    // Control and exclusive together keep value writes, which ask for exclusive, out while the
    // field stops. That matters for element handles: stopping makes their kept places stale, and
    // no setValueAt may be halfway through using one.
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.stop();
}

HResult Field::finishDefinition(bool writeDefaults)
{
    // Asks for the same combined level as stop and start, since the definition the other
    // operations rely on is being closed.
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.finishDefinition(writeDefaults);
}

HResult Field::start(bool writeDefaults)
{
    // Held for the whole start, including the writing of defaults when that is asked for, so no
    // reader at the shared level gets in between the two.
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.start(writeDefaults);
}

HResult Field::defineRoot(const char* rootName, const char* functionName, std::uint32_t collections,
                          std::uint32_t parameters, std::uint32_t stringSize)
{
    // The combined level is needed because a new root changes what names, ids and kept element
    // places lead to. An operation that looks up a root under any of the levels must not see the
    // list half changed.
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.defineRoot(rootName, functionName, collections, parameters, stringSize);
}

HResult Field::attachRoot(const char* rootName, const RootMemoryInfo* info)
{
    // The descriptor is read by the engine under the lock, but the lock protects the field and not
    // the caller's info. The caller must keep info unchanged until the call returns.
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.attachRoot(rootName, info);
}

HResult Field::adoptRoot(const char* rootName, const RootMemoryInfo* info, std::uint32_t adoptFlags)
{
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.adoptRoot(rootName, info, adoptFlags);
}

HResult Field::adoptRootOwningLists(const char* rootName, const RootMemoryInfo* info, std::uint32_t adoptFlags)
{
    // Same level and arguments as adoptRoot; the difference lies wholly in the engine method
    // called.
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.adoptRootOwningLists(rootName, info, adoptFlags);
}

HResult Field::deleteRoot(const char* rootName)
{
    // Removing a root ends the validity of pointers a descriptor gave out for it, so users of such
    // pointers must hold the lock at least shared, as the copy and compare methods below do.
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.deleteRoot(rootName);
}

HResult Field::addTask(std::uint32_t mask, std::uint32_t key, std::uint32_t ringCount, bool markAll)
{
    // The task list is changed under the combined level because writers mark for the tasks they
    // find there, and the advance and clear calls look tasks up by key under the shared level.
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.addTask(mask, key, ringCount, markAll);
}

HResult Field::removeTask(std::uint32_t key)
{
    // Once this returns, the key no longer stands for the removed task, so calls that pass a task
    // key must not count on it any more.
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.removeTask(key);
}

HResult Field::unsupportedA(const char* rootName, const std::uint32_t* ids, std::uint32_t count)
{
    // This operation and its three relatives below still take the full definition level and return
    // the engine's answer, so a lock failure is reported ahead of whatever the engine says.
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.unsupportedA(rootName, ids, count);
}

HResult Field::unsupportedAByPath(const char* rootName, const char* path, std::uint32_t pathLen)
{
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.unsupportedAByPath(rootName, path, pathLen);
}

HResult Field::unsupportedB(const char* rootName, const std::uint32_t* ids, std::uint32_t count)
{
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.unsupportedB(rootName, ids, count);
}

HResult Field::unsupportedBByPath(const char* rootName, const char* path, std::uint32_t pathLen)
{
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.unsupportedBByPath(rootName, path, pathLen);
}

HResult Field::copyRoot(const char* sourceRoot, const char* targetRoot, std::uint32_t copyFlags,
                        std::uint32_t originKey)
{
    // One guard covers both fetching the descriptor and using it. The engine is called directly
    // for both steps; going through this class's own getMemoryInfo and copyMemoryFrom would
    // request the same lock again while it is held.
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    // Copying a root onto itself is refused. Names are compared only when both were given, because
    // either pointer may be null.
    if (sourceRoot != nullptr && targetRoot != nullptr &&
        nameEquals(sourceRoot, targetRoot, nameLength(targetRoot))) {
        return MMS_E_ARGUMENT;
    }
    // Catches the case the name comparison skips: two null names are equal pointers and so mean
    // the same root.
    if (sourceRoot == targetRoot) {
        return MMS_E_ARGUMENT;
    }
    // The descriptor holds pointers into the source root's memory and not a copy of it, which is
    // why the guard must outlive the copy below.
    RootMemoryInfo info;
    const HResult r = m_base.getMemoryInfo(&info, sourceRoot);
    if (hlib_failed(r)) {
        return r;
    }
    return m_base.copyMemoryFrom(targetRoot, &info, copyFlags, originKey);
}

HResult Field::copyRootToField(const char* sourceRoot, IField* target, const char* targetRoot,
                               std::uint32_t copyFlags, std::uint32_t originKey)
{
    // Locks the source only. The target takes its own lock inside its copyMemoryFrom, so the order
    // is source first, then target, and the source stays locked until the copy is done.
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return copyRootToFieldUnlocked(sourceRoot, target, targetRoot, copyFlags, originKey);
}

HResult Field::copyRootToFieldUnlocked(const char* sourceRoot, IField* target, const char* targetRoot,
                                       std::uint32_t copyFlags, std::uint32_t originKey)
{
    // Ruled out first so that a failing cast further down can only mean an unknown kind of target,
    // not a missing one.
    if (target == nullptr) {
        return MMS_E_ARGUMENT;
    }
    RootMemoryInfo info;
    // Uses the engine's getMemoryInfo because the caller is expected to hold the source lock
    // already. A caller that comes here directly must hold it at least shared, or the pointers in
    // info can go stale during the copy.
    const HResult r = m_base.getMemoryInfo(&info, sourceRoot);
    if (hlib_failed(r)) {
        return r;
    }
    // copyMemoryFrom is not part of the IField interface, so the concrete type has to be found. A
    // Field target takes its own control and exclusive lock in that call.
    if (auto* field = dynamic_cast<Field*>(target)) {
        return field->copyMemoryFrom(targetRoot, &info, copyFlags, originKey);
    }
    // A target that is a bare engine is written to directly. No lock is taken for it here, so its
    // owner has to keep other users away during the copy.
    if (auto* base = dynamic_cast<Base*>(target)) {
        return base->copyMemoryFrom(targetRoot, &info, copyFlags, originKey);
    }
    // Any other IField implementation offers no way to receive a descriptor, so nothing has been
    // copied at this point.
    return MMS_E_INTERNAL;
}

HResult Field::copyMemoryFrom(const char* rootName, const RootMemoryInfo* info, std::uint32_t copyFlags,
                              std::uint32_t originKey)
{
    // Receives the data in a copy from another field, where the calling thread still holds the
    // source's shared lock. The info then points into the source's memory, which must stay put
    // until this returns.
    MutexLock guard(m_lock, LOCK_CONTROL | LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.copyMemoryFrom(rootName, info, copyFlags, originKey);
}

HResult Field::getMemoryInfo(RootMemoryInfo* out, const char* rootName)
{
    // The guard ends with this call while the pointers in out live on, so they are covered by the
    // lock no longer. Methods here that follow those pointers fetch the descriptor under a guard
    // of their own instead.
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.getMemoryInfo(out, rootName);
}

HResult Field::compareWholeImage(bool* same, const char* rootName, const void* image, std::uint32_t size,
                                 std::uint32_t byteOrder)
{
    // A null image is accepted only together with size 0. The result is set to false straight
    // after this check, so every later early return, whether a failure or a mere difference,
    // leaves a defined answer.
    if (same == nullptr || (image == nullptr && size > 0)) {
        return MMS_E_ARGUMENT;
    }
    *same = false;
    // Held until the comparison is over, since both ways below read the root's live tags and data.
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    // Supplies the areas to compare as well as the name and version that the expected header is
    // built from.
    RootMemoryInfo info;
    HResult r = m_base.getMemoryInfo(&info, rootName);
    if (hlib_failed(r)) {
        return r;
    }
    char hash[HASH_SIZE] = {};
    // A hash that cannot be had, or an empty one, does not fail the call. It only rules out
    // comparing in place, because the expected header could not be built, and the export below
    // then decides.
    const bool hashKnown = !hlib_failed(m_base.getTagHash(hash, rootName)) && hash[0] != '\0';
    const auto* tags = static_cast<const std::uint8_t*>(info.tagArea);
    // Only a reinterpretation of the address; no field is read through it until the conditions
    // below have found the area present and large enough for one collection tag. Their order must
    // therefore stay as it is.
    const auto* top = reinterpret_cast<const CollectionTag*>(tags);
    // The export of a whole root in host order copies the root's own tag
    // block (its top collection's data at offset 0) and its data as they
    // are, behind a header that carries the root's own hash.
    const bool inPlace = !imageOrderIsForeign(byteOrder) && hashKnown && tags != nullptr &&
                         info.tagAreaSize >= COLLECTION_TAG_SIZE && top->dataOffset == 0 &&
                         std::uint64_t{COLLECTION_TAG_SIZE} + top->parameterTagSize + top->subCollectionTagSize ==
                             info.tagAreaSize &&
                         std::uint64_t{top->elementSize} * top->arraySize == info.dataImageSize &&
                         (info.dataImage != nullptr || info.dataImageSize == 0);
    // The size conditions prove that the two areas hold exactly what an export would write: the
    // top tag and its two tag lists fill the tag area, and element size times array size fills the
    // data. These sums are made in 64 bits, so 65536 elements of 65536 bytes give 4294967296 and
    // not a wrapped 0.
    if (inPlace) {
        const std::uint64_t total = std::uint64_t{IMAGE_HEADER_SIZE} + info.tagAreaSize + info.dataImageSize;
        // A length mismatch is an answer, not an error. With 200 bytes of tags and 100 of data the
        // image must be IMAGE_HEADER_SIZE + 300 bytes long; anything else returns success with the
        // result still false. It also keeps the compares below within the caller's image.
        if (total != size) {
            return MMS_OK;
        }
        std::uint8_t header[IMAGE_HEADER_SIZE];
        // Builds the header an export would carry, in a local buffer. A different field name,
        // version or hash thus shows up as a plain byte difference in the first compare.
        writeRootImageHeader(header, info.fieldName, info.version, hash, info.tagAreaSize, info.dataImageSize,
                             hostIsBigEndian(), false);
        // The image is checked in its stored order of header, tags, data, and the first difference
        // ends the check. The data compare is skipped at size 0, where the data pointer may be
        // null.
        const auto* bytes = static_cast<const std::uint8_t*>(image);
        *same = std::memcmp(bytes, header, IMAGE_HEADER_SIZE) == 0 &&
                std::memcmp(bytes + IMAGE_HEADER_SIZE, tags, info.tagAreaSize) == 0 &&
                (info.dataImageSize == 0 ||
                 std::memcmp(bytes + IMAGE_HEADER_SIZE + info.tagAreaSize, info.dataImage, info.dataImageSize) == 0);
        return MMS_OK;
    }
    std::uint32_t exportSize = 0;
    // Asks for the whole root: no ids, a count of 0 and the whole array, the same choice as in the
    // export below, so the size fits that export.
    r = m_base.getImageSize(&exportSize, rootName, nullptr, 0, true);
    if (hlib_failed(r)) {
        return r;
    }
    // The size works as an upper bound. If it is 500 and the image has 600 bytes, they cannot
    // match and no export is made; if the image has 400, the export runs and the count really
    // written decides.
    if (exportSize < size) {
        return MMS_OK;  // the export is shorter than the image
    }
    std::vector<std::uint8_t> exported(exportSize);
    std::uint32_t written = 0;
    // The arguments after the whole-array flag switch off clearing of dirty and import marks and
    // ask for no writer, so that comparing leaves the field's delivery state as it was.
    r = m_base.exportImage(exported.data(), &written, exportSize, rootName, nullptr, nullptr, 0, true, false,
                           byteOrder, 0, false, nullptr);
    if (hlib_failed(r)) {
        return r;
    }
    *same = written == size && (size == 0 || std::memcmp(exported.data(), image, size) == 0);
    return MMS_OK;
}

HResult Field::clearAllDirty(const char* rootName, std::uint32_t key)
{
    // Changes marks and not values, so it runs at the shared level, alongside reads that clear
    // their own marks.
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.clearAllDirty(rootName, key);
}

HResult Field::raiseNotice(const char* rootName, bool includeOrigin, std::uint32_t originKey)
{
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.raiseNotice(rootName, includeOrigin, originKey);
}

HResult Field::markAllDirty(const char* rootName, std::uint32_t key)
{
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.markAllDirty(rootName, key);
}

HResult Field::advanceDirtyWrite(std::uint32_t key)
{
    // The write and read positions of a task are advanced by two separate calls, each with its own
    // lock, so other operations can run between them.
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.advanceDirtyWrite(key);
}

HResult Field::advanceDirtyRead(std::uint32_t key)
{
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.advanceDirtyRead(key);
}

HResult Field::importImage(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                           const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                           std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                           std::uint32_t originKey)
{
    // Exclusive covers the whole import, so a shared reader sees the values from before or after
    // it, not a mixture.
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.importImage(image, size, filter, filterSize, rootName, ids, indices, count, writer, includeOrigin,
                              flags, originKey);
}

HResult Field::importImageByPath(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                 const char* rootName, const char* path, std::uint32_t pathLen,
                                 const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                                 bool includeOrigin, std::uint32_t flags, std::uint32_t originKey)
{
    // A path says which nodes are meant but not how many indices follow, so the path forms carry
    // indexCount where the id forms use one count for ids and indices alike.
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.importImageByPath(image, size, filter, filterSize, rootName, path, pathLen, indices, indexCount,
                                    writer, includeOrigin, flags, originKey);
}

HResult Field::importImageInPlace(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                  const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                                  std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                                  std::uint32_t originKey)
{
    // The image is not const here, so the engine may change the caller's buffer. A caller that
    // needs its bytes afterwards should use importImage.
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.importImageInPlace(image, size, filter, filterSize, rootName, ids, indices, count, writer,
                                     includeOrigin, flags, originKey);
}

HResult Field::importImageInPlaceByPath(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                        const char* rootName, const char* path, std::uint32_t pathLen,
                                        const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                                        bool includeOrigin, std::uint32_t flags, std::uint32_t originKey)
{
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.importImageInPlaceByPath(image, size, filter, filterSize, rootName, path, pathLen, indices,
                                           indexCount, writer, includeOrigin, flags, originKey);
}

HResult Field::importFieldImageCopy(const void* image, std::uint32_t length, const void* filterImage,
                                    std::uint32_t filterLength, std::uint8_t writer, bool includeOrigin,
                                    std::uint32_t flags, std::uint32_t originKey, std::uint32_t reserved)
{
    // Takes the whole-field image as const; importFieldImage below gets it writable and may alter
    // it.
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.importFieldImageCopy(image, length, filterImage, filterLength, writer, includeOrigin, flags,
                                       originKey, reserved);
}

HResult Field::importFieldImage(void* image, std::uint32_t length, const void* filterImage, std::uint32_t filterLength,
                                std::uint8_t writer, bool includeOrigin, std::uint32_t flags, std::uint32_t originKey,
                                std::uint32_t reserved)
{
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.importFieldImage(image, length, filterImage, filterLength, writer, includeOrigin, flags, originKey,
                                   reserved);
}

HResult Field::setValue(const HVariant& value, const char* rootName, const std::uint32_t* ids,
                        const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer, bool includeOrigin,
                        std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker)
{
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.setValue(value, rootName, ids, indices, count, writer, includeOrigin, adjustFlags, originKey,
                           checker);
}

HResult Field::resolveElement(ElementHandle* out, const char* rootName, const std::uint32_t* ids,
                              const std::uint32_t* indices, std::uint32_t count)
{
    // The handle is filled under the shared level, which is released on return. The layout can
    // change before the handle is used, which its stamp reveals on the next access.
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.resolveElement(out, rootName, ids, indices, count);
}

HResult Field::setValueAt(ElementHandle* handle, const HVariant& value, std::uint8_t writer, bool includeOrigin,
                          std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker)
{
    // The handle is passed non-const because a stale one is located again and updated during the
    // call, under this same guard, so the place found is still right when the value is written.
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.setValueAt(handle, value, writer, includeOrigin, adjustFlags, originKey, checker);
}

HResult Field::getValueAt(ElementHandle* handle, HVariant* out, std::uint8_t* outWriter, bool clear,
                          std::uint32_t key)
{
    // Stays at the shared level even with clear set, since that touches marks and not the value. A
    // stale handle is renewed here as well.
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.getValueAt(handle, out, outWriter, clear, key);
}

HResult Field::setValueByPath(const HVariant& value, const char* rootName, const char* path, std::uint32_t pathLen,
                              const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                              bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                              ISetChecker* checker)
{
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.setValueByPath(value, rootName, path, pathLen, indices, indexCount, writer, includeOrigin,
                                 adjustFlags, originKey, checker);
}

HResult Field::setValues(const HVariantArray& values, const char* rootName, const std::uint32_t* ids,
                         const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t count,
                         std::uint8_t writer, bool fill, bool includeOrigin, std::uint32_t adjustFlags,
                         std::uint32_t originKey, ISetChecker* checker)
{
    // One guard spans all elements, so a range is written without other operations in between;
    // single setValue calls in a loop would not give that.
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.setValues(values, rootName, ids, lower, upper, count, writer, fill, includeOrigin, adjustFlags,
                            originKey, checker);
}

HResult Field::setValuesByPath(const HVariantArray& values, const char* rootName, const char* path,
                               std::uint32_t pathLen, const std::uint32_t* lower, const std::uint32_t* upper,
                               std::uint32_t indexCount, std::uint8_t writer, bool fill, bool includeOrigin,
                               std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker)
{
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.setValuesByPath(values, rootName, path, pathLen, lower, upper, indexCount, writer, fill,
                                  includeOrigin, adjustFlags, originKey, checker);
}

HResult Field::resetToDefaults(const char* rootName, std::uint8_t writer, bool includeOrigin, std::uint32_t originKey)
{
    // Setting defaults is a value write like any other, with a writer and an origin, and so uses
    // the exclusive level without control.
    MutexLock guard(m_lock, LOCK_EXCLUSIVE);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.resetToDefaults(rootName, writer, includeOrigin, originKey);
}

HResult Field::hasLink(bool* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count)
{
    // Link questions concern the definition, so they ask for control, which defining and deleting
    // roots ask for too, and not for the level value writes use.
    MutexLock guard(m_lock, LOCK_CONTROL);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.hasLink(out, rootName, ids, count);
}

HResult Field::hasLinkByPath(bool* out, const char* rootName, const char* path, std::uint32_t pathLen)
{
    MutexLock guard(m_lock, LOCK_CONTROL);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.hasLinkByPath(out, rootName, path, pathLen);
}

HResult Field::getRootCount(std::uint32_t* out)
{
    MutexLock guard(m_lock, LOCK_CONTROL);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.getRootCount(out);
}

HResult Field::getRootName(char* out24, std::uint32_t index)
{
    // The count from getRootCount was read under an earlier lock, so an index below it can be out
    // of range by now; check the result of each call.
    MutexLock guard(m_lock, LOCK_CONTROL);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.getRootName(out24, index);
}

HResult Field::getCollectionTagCount(std::uint32_t* out, const char* rootName)
{
    MutexLock guard(m_lock, LOCK_CONTROL);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.getCollectionTagCount(out, rootName);
}

HResult Field::getParameterTagCount(std::uint32_t* out, const char* rootName)
{
    MutexLock guard(m_lock, LOCK_CONTROL);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.getParameterTagCount(out, rootName);
}

HResult Field::exportImage(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize, const char* rootName,
                           const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                           bool wholeArray, bool clearDirty, std::uint32_t byteOrder, std::uint32_t key,
                           bool clearImport, std::uint8_t* outWriter)
{
    // Clearing marks after the export happens under the same guard as the reading, so no exclusive
    // write can slip in between and have its mark lost.
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.exportImage(buffer, outSize, bufferSize, rootName, ids, indices, count, wholeArray, clearDirty,
                              byteOrder, key, clearImport, outWriter);
}

HResult Field::exportImageByPath(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize, const char* rootName,
                                 const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                                 std::uint32_t indexCount, bool wholeArray, bool clearDirty, std::uint32_t byteOrder,
                                 std::uint32_t key, bool clearImport, std::uint8_t* outWriter)
{
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.exportImageByPath(buffer, outSize, bufferSize, rootName, path, pathLen, indices, indexCount,
                                    wholeArray, clearDirty, byteOrder, key, clearImport, outWriter);
}

HResult Field::getFieldImageSize(std::uint32_t* out)
{
    // Size and export are two separately locked calls. The definition can change in between, so
    // the buffer size is passed to the export again.
    MutexLock guard(m_lock, LOCK_CONTROL);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.getFieldImageSize(out);
}

HResult Field::exportFieldImage(void* buffer, std::uint32_t bufferSize, std::uint32_t* outSize,
                                std::uint32_t byteOrder)
{
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.exportFieldImage(buffer, bufferSize, outSize, byteOrder);
}

HResult Field::findNextDirtyElement(std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,
                                    const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                                    std::uint32_t count, bool clear, std::uint32_t key)
{
    // With clear set, finding an element and clearing its mark form one step with respect to
    // exclusive writers.
    MutexLock guard(m_lock, LOCK_SHARED);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.findNextDirtyElement(outIndices, outCount, maxCount, rootName, ids, indices, count, clear, key);
}

HResult Field::getFirstDefault(HVariant* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count)
{
    // Defaults are part of the definition, so reading one needs control only and no access to
    // current values.
    MutexLock guard(m_lock, LOCK_CONTROL);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.getFirstDefault(out, rootName, ids, count);
}

HResult Field::getFirstDefaultByPath(HVariant* out, const char* rootName, const char* path, std::uint32_t pathLen)
{
    MutexLock guard(m_lock, LOCK_CONTROL);
    if (hlib_failed(guard.result())) {
        return guard.result();
    }
    return m_base.getFirstDefaultByPath(out, rootName, path, pathLen);
}

}  // namespace MMS

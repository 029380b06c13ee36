/*
 * Runs one stored field: a list of roots holding the values, a list of tasks that follow changes,
 * and one state that gates nearly every call. A call first checks the state and picks a root by
 * name, then hands the work to that root; when the root reports a change, the trigger is raised
 * with the keys the root lists. Roots are defined, attached, adopted or deleted while stopped,
 * values are read and written while running. Changes of layout renew a stamp, by which element
 * handles notice that their stored position must be located again.
 */
#include "mms_Base.h"

#include "mms_ElementHandle.h"

#include "mms_image.h"
#include "mms_path.h"
#include "mms_Root.h"
#include "mms_RootList.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace MMS {

namespace {

// One bit per state number, so that a method can name several permitted states in one mask;
// stateAllowed tests the bit of the current state against it.
constexpr std::uint32_t kMmsStateStopped = 1u << FIELD_STOPPED;
constexpr std::uint32_t kMmsStateRunning = 1u << FIELD_RUNNING;

// A notice that lists one key only.
struct MmsSingleKeyNotice {
    // The record begins behind these eight bytes, so the offset that addTask puts in the notice is
    // not zero.
    std::int64_t pad;
    TaskKeyRecord record;
};

}  // namespace

// Handles store the stamp they were located under. A new one makes each of them differ from the
// field, and the next use locates the element again instead of following an old position.
void Base::renewLayoutStamp()
{
    m_layoutStamp = MMS::newLayoutStamp();
}

// The constructor cannot return an error: when the root list cannot be made, the object exists
// without one and m_state keeps its initial value. This is why many methods test m_roots before
// using it. The trigger may be null and is not freed here, so it has to outlive the field.
Base::Base(IEventFlagTrigger* trigger, IAllocator* nodeAllocator, IAllocator* dataAllocator,
           IAllocator* taskAllocator)
    : m_trigger(trigger)
{
    renewLayoutStamp();
    void* block = mmsAlloc(sizeof(RootList));
    if (block == nullptr) {
        return;
    }
    // Starts as a failure, so the list counts as usable only once its constructor has stored a
    // success here.
    HResult r = MMS_E_INTERNAL;
    m_roots = new (block) RootList(&r, nodeAllocator, dataAllocator, taskAllocator);
    if (hlib_failed(r)) {
        // The object was built by placement new in a block from mmsAlloc, so its destructor has to
        // be called by hand before the block goes back through mmsFree.
        m_roots->~RootList();
        mmsFree(m_roots);
        m_roots = nullptr;
        return;
    }
    // Reached only with a working root list. A new field is therefore running at once, with no
    // roots, and has to be stopped before the first one can be defined.
    m_state = FIELD_RUNNING;
}

// Frees the task entries and then the root list. The tasks are not taken out of the roots one by
// one, since the roots go as well, and no notice is raised.
Base::~Base()
{
    while (m_firstTask != nullptr) {
        // The successor is read before the entry is freed, because the entry's memory must not be
        // touched afterwards.
        TaskEntry* next = m_firstTask->next;
        mmsFree(m_firstTask);
        m_firstTask = next;
    }
    if (m_roots != nullptr) {
        m_roots->~RootList();
        mmsFree(m_roots);
        m_roots = nullptr;
    }
}

// A mask of 0 permits each state but the broken one, which is refused before the mask is looked
// at. With the mask kMmsStateStopped a running field gives false, because the bit 1 <<
// FIELD_RUNNING is not in it.
bool Base::stateAllowed(std::uint32_t states) const
{
    if (m_state == FIELD_BROKEN) {
        return false;
    }
    return states == 0 || (states & (1u << m_state)) != 0;
}

// The common entry of the methods that work on one root. A null name stands for the first root of
// the list, not for an error. The state is checked before the name, so a wrong state is reported
// even when the root does not exist. The caller's pointer is written only once both the state and
// the list have passed.
HResult Base::selectRoot(std::uint32_t states, const char* rootName, Root** root) const
{
    if (!stateAllowed(states)) {
        return MMS_E_STATE;
    }
    if (m_roots == nullptr) {
        return MMS_E_NOTFOUND;
    }
    *root = rootName != nullptr ? m_roots->findRoot(rootName) : m_roots->getFirstRoot();
    // An unknown name and an empty list both end here as not found, so a caller that got a success
    // may use the root without a null check.
    return *root != nullptr ? MMS_OK : MMS_E_NOTFOUND;
}

// Lets the root fill in the notice and passes it to the trigger. Without a trigger or a root
// nothing happens, so callers need not test for either. The results of both calls are dropped: a
// failed notice does not turn a finished write into an error.
void Base::raiseFor(Root* root, bool includeOrigin, std::uint32_t originKey)
{
    if (m_trigger == nullptr || root == nullptr) {
        return;
    }
    NotifyInfo notice;
    (void)root->getNotifyInfo(&notice);
    (void)m_trigger->raise(includeOrigin, originKey, notice);
}

// Registers the field's tasks with a root that joined after they were added. It stops at the first
// failure and leaves the tasks already registered in place; attachRoot and adoptWith undo that by
// deleting the root.
HResult Base::giveTasks(Root* root)
{
    for (TaskEntry* t = m_firstTask; t != nullptr; t = t->next) {
        const HResult r = root->addTaskItem(t->mask, t->key, t->ringCount);
        if (hlib_failed(r)) {
            return r;
        }
    }
    return MMS_OK;
}

// Builds the body of a method that only selects a root and calls the root's method of the same
// name. The body uses rootName directly, so each parameter list given to it must have a parameter
// of exactly that name. The states mask is given per operation and goes to selectRoot unchanged.
#define MMS_BASE_FORWARD(name, lock, states, params, rootArgs, allArgs)                                            \
    HResult Base::name params                                                                                      \
    {                                                                                                              \
        Root* root = nullptr;                                                                                      \
        const HResult sel = selectRoot(states, rootName, &root);                                                   \
        if (hlib_failed(sel)) {                                                                                    \
            return sel;                                                                                            \
        }                                                                                                          \
        return root->name rootArgs;                                                                                \
    }
// Defines one method per entry of the operation list. The root's result is returned as it is and
// no notice is raised, so an operation that has to announce a change needs a body written out like
// those below.
MMS_FIELD_ROOT_OPS(MMS_BASE_FORWARD)
#undef MMS_BASE_FORWARD

HResult Base::getState(std::uint8_t* state)
{
    // The state is not checked here: a broken field can still be asked for its state.
    if (state == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *state = m_state;
    return MMS_OK;
}

// Stopping a field that is already stopped succeeds again. Only a broken field is refused, so that
// it cannot get back to work through stop and start.
HResult Base::stop()
{
    if (m_state == FIELD_BROKEN) {
        return MMS_E_STATE;
    }
    m_state = FIELD_STOPPED;
    // Handles made before the stop are out of date from here on, even if no root is changed before
    // the next start.
    renewLayoutStamp();
    return MMS_OK;
}

// Completes the definition of every root while the field stays stopped. The roots are visited in
// list order, and a root that only lacks something does not keep the later ones from being
// finished.
HResult Base::finishDefinition(bool writeDefaults)
{
    if (!stateAllowed(kMmsStateStopped)) {
        return MMS_E_STATE;
    }
    renewLayoutStamp();
    bool missing = false;
    for (std::uint32_t i = 0; i < m_roots->getRootCount(); ++i) {
        const HResult r = m_roots->getRoot(i)->finishDefinition(writeDefaults);
        if (hlib_failed(r)) {
            // A failure with 5 in its low byte is remembered and reported at the end as
            // MMS_E_NOTSET; another failure ends the loop at once and leaves the roots behind it
            // untouched.
            if ((r & 0xFF) != 5) {
                return r;
            }
            missing = true;
        }
    }
    return missing ? MMS_E_NOTSET : MMS_OK;
}

// Takes a stopped field back to running by starting each root. The state changes only after the
// loop, so an early return leaves the field stopped, with the roots before the failing one already
// started; a repeated call goes through all of them again.
HResult Base::start(bool writeDefaults)
{
    // This comes before the stamp is renewed, so starting a running field costs its handles
    // nothing.
    if (m_state == FIELD_RUNNING) {
        return MMS_OK;
    }
    if (m_state != FIELD_STOPPED) {
        return MMS_E_STATE;
    }
    renewLayoutStamp();
    bool missing = false;
    for (std::uint32_t i = 0; i < m_roots->getRootCount(); ++i) {
        Root* root = m_roots->getRoot(i);
        const HResult r = root->start(writeDefaults);
        if (hlib_failed(r)) {
            // As in finishDefinition, a low byte of 5 does not stop the start. The field then runs
            // although the call returns MMS_E_NOTSET, so a caller must not take that result to
            // mean that it is still stopped.
            if ((r & 0xFF) != 5) {
                return r;
            }
            missing = true;
        }
        // A root whose result lacks this bit receives the field's tasks and raises a notice; one
        // that has it is passed over. The test also applies to a result remembered as missing
        // above, as the loop does not leave for it.
        if ((r & MMS_R_FOUND) == 0) {
            const HResult t = giveTasks(root);
            if (hlib_failed(t)) {
                return t;
            }
            // The tasks are registered first, so the notice is taken from a root that already has
            // them. The origin key 0 belongs to no task, since addTask refuses it.
            raiseFor(root, true, 0);
        }
    }
    m_state = FIELD_RUNNING;
    return missing ? MMS_E_NOTSET : MMS_OK;
}

// Creates a root from the given sizes. Tasks are not registered here; that happens in start, for
// roots whose result lacks MMS_R_FOUND.
HResult Base::defineRoot(const char* rootName, const char* functionName, std::uint32_t collections,
                         std::uint32_t parameters, std::uint32_t stringSize)
{
    if (!stateAllowed(kMmsStateStopped)) {
        return MMS_E_STATE;
    }
    if (m_roots == nullptr) {
        return MMS_E_INTERNAL;
    }
    // Renewed before the attempt, whatever its outcome. If defining fails, the handles are merely
    // located once more than needed.
    renewLayoutStamp();
    return m_roots->defineRoot(rootName, functionName, collections, parameters, stringSize);
}

// Takes in a root described by the caller's memory information. It either ends up in the list with
// the field's tasks registered or is removed again, so a failure leaves no half-connected root
// behind.
HResult Base::attachRoot(const char* rootName, const RootMemoryInfo* info)
{
    if (!stateAllowed(kMmsStateStopped)) {
        return MMS_E_STATE;
    }
    if (info == nullptr || m_roots == nullptr) {
        return MMS_E_ARGUMENT;
    }
    renewLayoutStamp();
    HResult r = m_roots->attachRoot(rootName, *info);
    if (hlib_failed(r)) {
        return r;
    }
    // The root is looked up by name because attaching returns a result only, not the root. The
    // first failure of giveTasks is what the caller gets; the result of the deletion is dropped.
    r = giveTasks(m_roots->findRoot(rootName));
    if (hlib_failed(r)) {
        (void)m_roots->deleteRoot(rootName);
    }
    return r;
}

// The shared body of both adopt methods, which differ only in the owning flag passed to the root
// list. As with attachRoot, the root is deleted again when the tasks cannot be registered.
HResult Base::adoptWith(const char* rootName, const RootMemoryInfo* info, std::uint32_t adoptFlags, bool owning)
{
    if (!stateAllowed(kMmsStateStopped)) {
        return MMS_E_STATE;
    }
    if (info == nullptr || m_roots == nullptr) {
        return MMS_E_ARGUMENT;
    }
    renewLayoutStamp();
    HResult r = m_roots->adoptRoot(rootName, *info, adoptFlags, owning);
    if (hlib_failed(r)) {
        return r;
    }
    r = giveTasks(m_roots->findRoot(rootName));
    if (hlib_failed(r)) {
        (void)m_roots->deleteRoot(rootName);
    }
    return r;
}

HResult Base::adoptRoot(const char* rootName, const RootMemoryInfo* info, std::uint32_t adoptFlags)
{
    return adoptWith(rootName, info, adoptFlags, false);
}

HResult Base::adoptRootOwningLists(const char* rootName, const RootMemoryInfo* info, std::uint32_t adoptFlags)
{
    return adoptWith(rootName, info, adoptFlags, true);
}

// Removes a root from a stopped field and sets the field running. Someone who wants to delete two
// roots has to call stop again before the second one.
HResult Base::deleteRoot(const char* rootName)
{
    if (!stateAllowed(kMmsStateStopped)) {
        return MMS_E_STATE;
    }
    // A null name is not taken as the first root here, unlike in selectRoot, so a missing name
    // cannot delete a root.
    Root* root = rootName != nullptr && m_roots != nullptr ? m_roots->findRoot(rootName) : nullptr;
    if (root == nullptr) {
        // No root matched: the field stays stopped.
        return MMS_E_NOTFOUND;
    }
    // The notice has to go out first: its keys come from the root, which has them only until the
    // loop below removes the tasks, and the root itself is gone after that.
    raiseFor(root, true, 0);
    for (TaskEntry* t = m_firstTask; t != nullptr; t = t->next) {
        (void)root->removeTaskItem(t->key);
    }
    renewLayoutStamp();
    (void)m_roots->deleteRoot(rootName);
    // The state is set directly and not through start, so the remaining roots are not started
    // again and no notices go out for them.
    m_state = FIELD_RUNNING;
    return MMS_OK;
}

// Adds a task to the field and to every root, or to none of them. The field's own list is kept
// besides the roots' items so that roots joining later can be given the same tasks.
HResult Base::addTask(std::uint32_t mask, std::uint32_t key, std::uint32_t ringCount, bool markAll)
{
    if (!stateAllowed(kMmsStateRunning)) {
        return MMS_E_STATE;
    }
    // Zero is the origin key that start, deleteRoot and this method pass when a notice comes from
    // no task, so no task may use it.
    if (key == 0) {
        return MMS_E_ARGUMENT;
    }
    // A key identifies one task. A second entry would survive a removal, because removeTask takes
    // out the first match only.
    for (TaskEntry* t = m_firstTask; t != nullptr; t = t->next) {
        if (t->key == key) {
            return MMS_E_EXISTS;
        }
    }
    // Allocated before the roots are touched, so running out of memory here leaves nothing to
    // undo.
    auto* entry = static_cast<TaskEntry*>(mmsAlloc(sizeof(TaskEntry)));
    if (entry == nullptr) {
        return MMS_E_NOMEMORY;
    }
    *entry = TaskEntry{nullptr, nullptr, key, ringCount, mask};
    const std::uint32_t roots = m_roots->getRootCount();
    for (std::uint32_t i = 0; i < roots; ++i) {
        const HResult r = m_roots->getRoot(i)->addTaskItem(mask, key, ringCount);
        // Takes the task out of the roots that had accepted it. If the root at index 2 fails, the
        // roots 0 and 1 are cleared; the failing one is not, and the field's list has not changed
        // yet.
        if (hlib_failed(r)) {
            for (std::uint32_t j = 0; j < i; ++j) {
                (void)m_roots->getRoot(j)->removeTaskItem(key);
            }
            mmsFree(entry);
            return r;
        }
    }
    // Appended at the end, so that giveTasks registers tasks with a later root in the order in
    // which they were added.
    if (m_firstTask == nullptr) {
        m_firstTask = entry;
    } else {
        TaskEntry* last = m_firstTask;
        while (last->next != nullptr) {
            last = last->next;
        }
        last->next = entry;
        entry->previous = last;
    }
    // Marks everything as changed for the new task, so that its first read finds all values. With
    // no roots there is nothing to read and no notice is raised.
    if (markAll && roots > 0) {
        for (std::uint32_t i = 0; i < roots; ++i) {
            (void)m_roots->getRoot(i)->markAllDirty(key);
        }
        if (m_trigger != nullptr) {
            // The notice names the new key alone, so other tasks are not listed for values that
            // have not changed. It points to this local object and is valid only until raise
            // returns.
            MmsSingleKeyNotice single{0, TaskKeyRecord{0, key}};
            NotifyInfo notice;
            notice.base = &single;
            // The receiver finds the record as base plus offset, so the offset is counted from the
            // start of the structure above.
            notice.offset = static_cast<std::int64_t>(offsetof(MmsSingleKeyNotice, record));
            (void)m_trigger->raise(true, 0, notice);
        }
    }
    return MMS_OK;
}

// Removes the task from every root and then from the field's list. A key that is not known counts
// as removed already and gives success, so the call can be repeated.
HResult Base::removeTask(std::uint32_t key)
{
    if (!stateAllowed(kMmsStateRunning)) {
        return MMS_E_STATE;
    }
    TaskEntry* t = m_firstTask;
    while (t != nullptr && t->key != key) {
        t = t->next;
    }
    if (t == nullptr) {
        return MMS_OK;
    }
    for (std::uint32_t i = 0; i < m_roots->getRootCount(); ++i) {
        (void)m_roots->getRoot(i)->removeTaskItem(key);
    }
    // An entry without a predecessor is the head, so in that case the list's start moves to the
    // next entry. The successor's back link is set too, or it would point to freed memory.
    if (t->previous != nullptr) {
        t->previous->next = t->next;
    } else {
        m_firstTask = t->next;
    }
    if (t->next != nullptr) {
        t->next->previous = t->previous;
    }
    mmsFree(t);
    return MMS_OK;
}

// Reports a wrong state or an unknown root before it reports that the operation is not supported,
// so the caller sees those errors first. The three methods below end here and therefore need a
// stopped field as well.
HResult Base::unsupportedA(const char* rootName, const std::uint32_t* /*ids*/, std::uint32_t /*count*/)
{
    Root* root = nullptr;
    const HResult r = selectRoot(kMmsStateStopped, rootName, &root);
    return hlib_failed(r) ? r : MMS_E_UNSUPPORTED;
}

HResult Base::unsupportedAByPath(const char* rootName, const char* /*path*/, std::uint32_t /*pathLen*/)
{
    return unsupportedA(rootName, nullptr, 0);
}

HResult Base::unsupportedB(const char* rootName, const std::uint32_t* ids, std::uint32_t count)
{
    return unsupportedA(rootName, ids, count);
}

HResult Base::unsupportedBByPath(const char* rootName, const char* path, std::uint32_t pathLen)
{
    return unsupportedAByPath(rootName, path, pathLen);
}

HResult Base::copyRoot(const char*, const char*, std::uint32_t, std::uint32_t)
{
    return MMS_E_INTERNAL;
}

HResult Base::copyRootToField(const char*, IField*, const char*, std::uint32_t, std::uint32_t)
{
    return MMS_E_INTERNAL;
}

// Passes the key to every root. The roots' results are dropped, so a root that fails does not keep
// the others from advancing, and the caller sees success once the state fits.
HResult Base::advanceDirtyWrite(std::uint32_t key)
{
    if (!stateAllowed(kMmsStateRunning)) {
        return MMS_E_STATE;
    }
    for (std::uint32_t i = 0; i < m_roots->getRootCount(); ++i) {
        (void)m_roots->getRoot(i)->advanceDirtyWrite(key);
    }
    return MMS_OK;
}

HResult Base::advanceDirtyRead(std::uint32_t key)
{
    if (!stateAllowed(kMmsStateRunning)) {
        return MMS_E_STATE;
    }
    for (std::uint32_t i = 0; i < m_roots->getRootCount(); ++i) {
        (void)m_roots->getRoot(i)->advanceDirtyRead(key);
    }
    return MMS_OK;
}

// Ends the import of one root: failures pass through, and a change raises a notice unless the
// flags carry IMPORT_NO_NOTICE. Success is always returned as plain MMS_OK, so the caller of an
// import cannot tell from the result whether anything changed.
HResult Base::importResult(Root* root, HResult r, std::uint32_t flags, bool includeOrigin, std::uint32_t originKey)
{
    if (hlib_failed(r)) {
        return r;
    }
    if ((r & MMS_R_CHANGED) != 0 && (flags & IMPORT_NO_NOTICE) == 0) {
        raiseFor(root, includeOrigin, originKey);
    }
    return MMS_OK;
}

// The counterpart for value writes. It has no flag to hold back the notice, and it returns the
// root's result unchanged, so here the caller can still test MMS_R_CHANGED.
HResult Base::writeResult(Root* root, HResult r, bool includeOrigin, std::uint32_t originKey)
{
    if (hlib_succeeded(r) && (r & MMS_R_CHANGED) != 0) {
        raiseFor(root, includeOrigin, originKey);
    }
    return r;
}

HResult Base::importImage(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                          const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                          std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                          std::uint32_t originKey)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    // The root's import is an argument of the call and so is complete before importResult runs;
    // the notice never precedes the data.
    return importResult(root,
                        root->importImage(image, size, filter, filterSize, ids, indices, count, writer,
                                          includeOrigin, flags, originKey),
                        flags, includeOrigin, originKey);
}

HResult Base::importImageByPath(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                const char* rootName, const char* path, std::uint32_t pathLen,
                                const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                                bool includeOrigin, std::uint32_t flags, std::uint32_t originKey)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    return importResult(root,
                        root->importImageByPath(image, size, filter, filterSize, path, pathLen, indices, indexCount,
                                                writer, includeOrigin, flags, originKey),
                        flags, includeOrigin, originKey);
}

// The image is passed on writable, so the root may work inside the caller's buffer. Callers must
// not rely on its contents afterwards.
HResult Base::importImageInPlace(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                 const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                                 std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                                 std::uint32_t originKey)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    return importResult(root,
                        root->importImageInPlace(image, size, filter, filterSize, ids, indices, count, writer,
                                                 includeOrigin, flags, originKey),
                        flags, includeOrigin, originKey);
}

HResult Base::importImageInPlaceByPath(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                       const char* rootName, const char* path, std::uint32_t pathLen,
                                       const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                                       bool includeOrigin, std::uint32_t flags, std::uint32_t originKey)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    return importResult(root,
                        root->importImageInPlaceByPath(image, size, filter, filterSize, path, pathLen, indices,
                                                       indexCount, writer, includeOrigin, flags, originKey),
                        flags, includeOrigin, originKey);
}

// For callers whose image must stay as it is: the import works on a private copy. The filter is
// not copied, because it is only read.
HResult Base::importFieldImageCopy(const void* image, std::uint32_t length, const void* filterImage,
                                   std::uint32_t filterLength, std::uint8_t writer, bool includeOrigin,
                                   std::uint32_t flags, std::uint32_t originKey, std::uint32_t reserved)
{
    if (!stateAllowed(kMmsStateRunning)) {
        return MMS_E_STATE;
    }
    // Checked before allocating, since malloc with a size of 0 may return null and would then look
    // like a lack of memory.
    if (image == nullptr || length == 0) {
        return MMS_E_ARGUMENT;
    }
    void* copy = std::malloc(length);
    if (copy == nullptr) {
        return MMS_E_NOMEMORY;
    }
    std::memcpy(copy, image, length);
    const HResult r = importFieldImage(copy, length, filterImage, filterLength, writer, includeOrigin, flags,
                                       originKey, reserved);
    // The copy is freed on this one path for success and failure alike, so an import must not
    // leave anything pointing into it.
    std::free(copy);
    return r;
}

// Distributes an image of several roots to the roots of this field. One pass checks the framing of
// all records, a second one imports them. Once the framing is accepted the result is MMS_OK, even
// if a single root refuses its part, so the result does not prove that each root took its data.
HResult Base::importFieldImage(void* image, std::uint32_t length, const void* filterImage, std::uint32_t filterLength,
                               std::uint8_t writer, bool includeOrigin, std::uint32_t flags, std::uint32_t originKey,
                               std::uint32_t /*reserved*/)
{
    if (!stateAllowed(kMmsStateRunning)) {
        return MMS_E_STATE;
    }
    // A filter needs both its pointer and its length, or neither; one without the other is
    // refused.
    if (image == nullptr || length == 0 || (filterImage == nullptr) != (filterLength == 0)) {
        return MMS_E_ARGUMENT;
    }
    FieldImageHeader header;
    // The byte order found in the field header is used for the record headers as well. The image
    // inside each record brings its own order, read separately into imageOrder.
    std::uint32_t order = 0;
    HResult r = readFieldImageHeader(&header, &order, image, length);
    if (hlib_failed(r)) {
        return r;
    }
    auto* bytes = static_cast<std::uint8_t*>(image);
    // Check the framing of every record first: a truncated or damaged image
    // is refused before any root has taken anything.
    std::uint64_t pos = FIELD_HEADER_SIZE;
    for (std::uint32_t n = 0; n < header.recordCount; ++n) {
        RootRecordHeader rh;
        // The position is compared first, so length - pos cannot wrap to a huge remaining size
        // when a record would start at or behind the end.
        if (pos >= length ||
            hlib_failed(readRootRecordHeader(&rh, bytes + pos, static_cast<std::uint32_t>(length - pos), order))) {
            return MMS_E_ARGUMENT;
        }
        // The sum is taken in 64 bits because pos is. In 32 bits an imageSize of 0xFFFFFFFF would
        // wrap to a small value and pass the test.
        if (pos + RECORD_HEADER_SIZE + rh.imageSize > length) {
            return MMS_E_ARGUMENT;
        }
        ImageHeader ih;
        std::uint32_t imageOrder = 0;
        // The sizes inside the image have to fit into the record that holds it. With an imageSize
        // of 100, an image whose header, tags and data add up to 101 is refused; a sum below 100
        // is accepted, and the next record still starts after the full 100 bytes.
        if (hlib_failed(readImageHeader(&ih, &imageOrder, bytes + pos + RECORD_HEADER_SIZE, rh.imageSize)) ||
            std::uint64_t(IMAGE_HEADER_SIZE) + ih.tagSize + ih.dataSize > rh.imageSize) {
            return MMS_E_ARGUMENT;
        }
        pos += RECORD_HEADER_SIZE + std::uint64_t(rh.imageSize);
    }
    pos = FIELD_HEADER_SIZE;
    for (std::uint32_t n = 0; n < header.recordCount; ++n) {
        // Its result is not needed, because the first pass has read the same header with the same
        // limits.
        RootRecordHeader rh;
        (void)readRootRecordHeader(&rh, bytes + pos, static_cast<std::uint32_t>(length - pos), order);
        std::uint8_t* rootImage = bytes + pos + RECORD_HEADER_SIZE;
        // Advanced before the root is looked up, so that skipping an unknown root still moves on
        // to the next record.
        pos += RECORD_HEADER_SIZE + std::uint64_t(rh.imageSize);
        // One byte longer than the name in the record and filled with zeros, so a name that uses
        // all NAME_SIZE characters is still terminated.
        char name[NAME_SIZE + 1] = {};
        std::memcpy(name, rh.rootName, NAME_SIZE);
        Root* root = m_roots->findRoot(name);
        // An image may hold roots that this field does not have. Their records are passed over and
        // do not count as errors.
        if (root == nullptr) {
            continue;
        }
        const std::uint8_t* filterRecord = nullptr;
        const void* filter = nullptr;
        std::uint32_t filterSize = 0;
        RootRecordHeader fh;
        // The filter image is searched for the record of the same root. If it has none, filter
        // stays null and the root is imported without a filter.
        if (filterImage != nullptr &&
            hlib_succeeded(findRootRecord(&filterRecord, &fh, filterImage, filterLength, 0, name, 255))) {
            const std::uint64_t end = std::uint64_t(filterRecord - static_cast<const std::uint8_t*>(filterImage)) +
                                      RECORD_HEADER_SIZE + fh.imageSize;
            // The record has to end within the filter image. One that starts at byte 40 and takes
            // 70 bytes with its header ends at 110 and is not used when filterLength is 100.
            if (end <= filterLength) {
                filter = filterRecord + RECORD_HEADER_SIZE;
                filterSize = fh.imageSize;
            }
        }
        // Null ids with a count of 0 address the whole root. The result only decides about this
        // root's notice, and the loop goes on with the next record after a failure.
        r = root->importImageInPlace(rootImage, rh.imageSize, filter, filterSize, nullptr, nullptr, 0, writer,
                                     includeOrigin, flags, originKey);
        if (hlib_succeeded(r) && (r & MMS_R_CHANGED) != 0) {
            raiseFor(root, includeOrigin, originKey);
        }
    }
    return MMS_OK;
}

HResult Base::setValue(const HVariant& value, const char* rootName, const std::uint32_t* ids,
                       const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer, bool includeOrigin,
                       std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    // The root reports in its result whether the stored value changed, so a write that changes
    // nothing raises no notice.
    return writeResult(
        root, root->setValue(value, ids, indices, count, writer, includeOrigin, adjustFlags, originKey, checker),
        includeOrigin, originKey);
}

// Locates one element and stores in the handle both its position, for fast access, and the name,
// ids and indices it came from, so that refreshHandle can repeat the search after a change of
// layout.
HResult Base::resolveElement(ElementHandle* out, const char* rootName, const std::uint32_t* ids,
                             const std::uint32_t* indices, std::uint32_t count)
{
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // The handle has room for MAX_LEVELS ids and a name shorter than NAME_SIZE. Longer input is
    // refused here, before the copies below could run past those arrays; the handle is not yet
    // reset at this point, while later failures leave it empty.
    if (count > MAX_LEVELS || (rootName != nullptr && nameLength(rootName) >= NAME_SIZE)) {
        return MMS_E_NOTFOUND;
    }
    *out = ElementHandle();
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    ElementPosition pos;
    const HResult r = root->locateParameter(&pos, ids, indices, count);
    if (hlib_failed(r)) {
        return r;
    }
    out->m_base = this;
    out->m_stamp = m_layoutStamp;
    out->m_root = root;
    // Remembers that no name was given. A later refresh then asks for the first root again, which
    // may be a different one after roots were deleted or added.
    out->m_firstRoot = rootName == nullptr;
    if (rootName != nullptr) {
        std::memcpy(out->m_rootName, rootName, nameLength(rootName));
    }
    for (std::uint32_t l = 0; l < count; ++l) {
        out->m_ids[l] = ids[l];
        // Missing indices are stored as zeros, so a refresh can always pass an array.
        out->m_indices[l] = indices != nullptr ? indices[l] : 0;
    }
    out->m_count = count;
    // Stored with the position so that setValueAt can pass it along without searching at each
    // write.
    root->linkedLevels(pos, &out->m_links);
    out->m_pos = pos;
    return MMS_OK;
}

// Makes a handle usable again after the layout changed. A handle of another field, or one that was
// never resolved for this one, is refused, because its root pointer does not belong here.
HResult Base::refreshHandle(ElementHandle* handle)
{
    if (handle == nullptr || handle->m_base != this) {
        return MMS_E_ARGUMENT;
    }
    // The stamp alone is not enough. On a field that is not running the call goes on to
    // resolveElement, whose root selection then returns the state error.
    if (handle->m_stamp == m_layoutStamp && m_state == FIELD_RUNNING) {
        return MMS_OK;
    }
    // Locate again from what the handle was made for (the copy keeps it
    // when this fails, so a later use tries again).
    ElementHandle fresh;
    // Lists five elements by hand, so this line and the one for the indices must be changed
    // together with MAX_LEVELS.
    const std::uint32_t ids[MAX_LEVELS] = {handle->m_ids[0], handle->m_ids[1], handle->m_ids[2], handle->m_ids[3],
                                           handle->m_ids[4]};
    const std::uint32_t indices[MAX_LEVELS] = {handle->m_indices[0], handle->m_indices[1], handle->m_indices[2],
                                               handle->m_indices[3], handle->m_indices[4]};
    char name[NAME_SIZE] = {};
    std::memcpy(name, handle->m_rootName, NAME_SIZE);
    // Works on a separate handle, so the caller's one is replaced as a whole after a success and
    // never holds a mixture of old and new values.
    const HResult r = resolveElement(&fresh, handle->m_firstRoot ? nullptr : name, ids, indices, handle->m_count);
    if (hlib_failed(r)) {
        return r;
    }
    *handle = fresh;
    return MMS_OK;
}

HResult Base::setValueAt(ElementHandle* handle, const HVariant& value, std::uint8_t writer, bool includeOrigin,
                         std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker)
{
    // A handle of this running field located since its last layout change
    // needs no refresh (checked here first: every fader move comes this way).
    const bool current = handle != nullptr && handle->m_base == this && handle->m_stamp == m_layoutStamp &&
                         m_state == FIELD_RUNNING;
    // A null or foreign handle also makes current false, and refreshHandle then turns it away with
    // an argument error. This is why handle can be used below without another check.
    const HResult fresh = current ? MMS_OK : refreshHandle(handle);
    if (hlib_failed(fresh)) {
        return fresh;
    }
    Root* root = handle->m_root;
    // m_marked is passed by address, so the root can keep something in the handle from one write
    // to the next; a refresh replaces it along with the rest.
    return writeResult(root,
                       root->setValueLocated(handle->m_pos, handle->m_links, &handle->m_marked, value,
                                             handle->m_ids, handle->m_indices, handle->m_count, writer,
                                             includeOrigin, adjustFlags, originKey, checker),
                       includeOrigin, originKey);
}

// Reads through a handle. The clear flag and the key go to the root, and no notice is raised,
// whether or not the read clears anything.
HResult Base::getValueAt(ElementHandle* handle, HVariant* out, std::uint8_t* outWriter, bool clear, std::uint32_t key)
{
    const HResult fresh = refreshHandle(handle);
    if (hlib_failed(fresh)) {
        return fresh;
    }
    return handle->m_root->getValueLocated(handle->m_pos, out, outWriter, clear, key);
}

HResult Base::setValueByPath(const HVariant& value, const char* rootName, const char* path, std::uint32_t pathLen,
                             const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                             bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                             ISetChecker* checker)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    return writeResult(root,
                       root->setValueByPath(value, path, pathLen, indices, indexCount, writer, includeOrigin,
                                            adjustFlags, originKey, checker),
                       includeOrigin, originKey);
}

HResult Base::setValues(const HVariantArray& values, const char* rootName, const std::uint32_t* ids,
                        const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t count,
                        std::uint8_t writer, bool fill, bool includeOrigin, std::uint32_t adjustFlags,
                        std::uint32_t originKey, ISetChecker* checker)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    // A range write raises at most one notice, after all its elements have been handled, and not
    // one per element.
    return writeResult(root,
                       root->setValues(values, ids, lower, upper, count, writer, fill, includeOrigin, adjustFlags,
                                       originKey, checker),
                       includeOrigin, originKey);
}

HResult Base::setValuesByPath(const HVariantArray& values, const char* rootName, const char* path,
                              std::uint32_t pathLen, const std::uint32_t* lower, const std::uint32_t* upper,
                              std::uint32_t indexCount, std::uint8_t writer, bool fill, bool includeOrigin,
                              std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    return writeResult(root,
                       root->setValuesByPath(values, path, pathLen, lower, upper, indexCount, writer, fill,
                                             includeOrigin, adjustFlags, originKey, checker),
                       includeOrigin, originKey);
}

HResult Base::resetToDefaults(const char* rootName, std::uint8_t writer, bool includeOrigin, std::uint32_t originKey)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    HResult r = root->resetToDefaults(writer, includeOrigin, originKey);
    // Both tests are needed: the low byte is compared first, and the failure test keeps a success
    // code with the same low byte from being taken for this case. The notice is raised without
    // looking at MMS_R_CHANGED, since a failure result does not go through that test in
    // writeResult.
    if ((r & 0xFF) == 5 && hlib_failed(r)) {
        // Some parameters have no default; what has defaults was written.
        raiseFor(root, includeOrigin, originKey);
        return MMS_OK;
    }
    return writeResult(root, r, includeOrigin, originKey);
}

// The answer is written on failure too, then as false. The result is returned beside it, so the
// caller can tell an element without a link from one that was not found.
HResult Base::hasLink(bool* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count)
{
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    ILinkPlugin* plugin = nullptr;
    const HResult r = getLink(&plugin, rootName, ids, count);
    *out = hlib_succeeded(r) && plugin != nullptr;
    return r;
}

HResult Base::hasLinkByPath(bool* out, const char* rootName, const char* path, std::uint32_t pathLen)
{
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    ILinkPlugin* plugin = nullptr;
    const HResult r = getLinkByPath(&plugin, rootName, path, pathLen);
    *out = hlib_succeeded(r) && plugin != nullptr;
    return r;
}

HResult Base::getRootCount(std::uint32_t* out)
{
    // Listing roots works in a stopped field as well, so they can be counted and named while the
    // layout is being changed.
    if (!stateAllowed(kMmsStateRunning | kMmsStateStopped)) {
        return MMS_E_STATE;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    if (m_roots == nullptr) {
        return MMS_E_INTERNAL;
    }
    *out = m_roots->getRootCount();
    return MMS_OK;
}

HResult Base::getRootName(char* out24, std::uint32_t index)
{
    if (!stateAllowed(kMmsStateRunning | kMmsStateStopped)) {
        return MMS_E_STATE;
    }
    if (m_roots == nullptr) {
        return MMS_E_INTERNAL;
    }
    return m_roots->getRootName(out24, index);
}

// Both counts come from one call on the root. The one not asked for goes into a local variable,
// and an error is passed through.
HResult Base::getCollectionTagCount(std::uint32_t* out, const char* rootName)
{
    std::uint32_t parameters = 0;
    return getTagCounts(out, &parameters, rootName);
}

HResult Base::getParameterTagCount(std::uint32_t* out, const char* rootName)
{
    std::uint32_t collections = 0;
    return getTagCounts(&collections, out, rootName);
}

HResult Base::exportImage(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize, const char* rootName,
                          const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count, bool wholeArray,
                          bool clearDirty, std::uint32_t byteOrder, std::uint32_t key, bool clearImport,
                          std::uint8_t* outWriter)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    // The root takes these arguments in another order: outWriter moves to third place and
    // clearImport stands before byteOrder. A flag and a number convert into each other silently,
    // so a mix-up would still compile.
    return root->exportImage(buffer, outSize, outWriter, bufferSize, ids, indices, count, wholeArray, clearDirty,
                             clearImport, byteOrder, key);
}

HResult Base::exportImageByPath(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize, const char* rootName,
                                const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                                std::uint32_t indexCount, bool wholeArray, bool clearDirty, std::uint32_t byteOrder,
                                std::uint32_t key, bool clearImport, std::uint8_t* outWriter)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    return root->exportImageByPath(buffer, outSize, outWriter, bufferSize, path, pathLen, indices, indexCount,
                                   wholeArray, clearDirty, clearImport, byteOrder, key);
}

// Adds up the space for an image of all roots: one field header, then a record header and an image
// per root. Two roots with images of 100 and 50 bytes need FIELD_HEADER_SIZE + 2 *
// RECORD_HEADER_SIZE + 150. Without roots the size is 0.
HResult Base::getFieldImageSize(std::uint32_t* out)
{
    if (!stateAllowed(kMmsStateRunning)) {
        return MMS_E_STATE;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const std::uint32_t roots = m_roots->getRootCount();
    std::uint64_t total = roots > 0 ? FIELD_HEADER_SIZE : 0;
    for (std::uint32_t i = 0; i < roots; ++i) {
        std::uint32_t size = 0;
        const HResult r = m_roots->getRoot(i)->getImageSize(&size, nullptr, 0, true);
        if (hlib_failed(r)) {
            return r;
        }
        total += RECORD_HEADER_SIZE + std::uint64_t(size);
    }
    // The sum is kept in 64 bits so that this test can see a total that the 32-bit result could
    // not hold; out is left untouched then.
    if (total > 0xFFFFFFFFu) {
        return MMS_E_RANGE;
    }
    *out = static_cast<std::uint32_t>(total);
    return MMS_OK;
}

// Writes the roots one after another in the layout that importFieldImage reads. The data goes in
// first and the headers afterwards, because sizes and the number of records are known only then.
HResult Base::exportFieldImage(void* buffer, std::uint32_t bufferSize, std::uint32_t* outSize, std::uint32_t byteOrder)
{
    if (!stateAllowed(kMmsStateRunning)) {
        return MMS_E_STATE;
    }
    if (buffer == nullptr || byteOrder > 2 || bufferSize < FIELD_HEADER_SIZE) {
        return MMS_E_ARGUMENT;
    }
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::uint64_t pos = FIELD_HEADER_SIZE;
    std::uint32_t records = 0;
    HResult result = MMS_OK;
    // Checking for room for a record header in the condition also keeps the remaining size passed
    // to exportImage from wrapping below zero.
    for (std::uint32_t i = 0; i < m_roots->getRootCount() && pos + RECORD_HEADER_SIZE <= bufferSize; ++i) {
        Root* root = m_roots->getRoot(i);
        std::uint32_t imageSize = 0;
        const HResult r = root->exportImage(bytes + pos + RECORD_HEADER_SIZE, &imageSize, nullptr,
                                            static_cast<std::uint32_t>(bufferSize - pos - RECORD_HEADER_SIZE), nullptr,
                                            nullptr, 0, true, false, false, byteOrder, 0);
        // A failing root ends the export, but not the method: the field header below is still
        // written and counts only the records finished before, so the buffer holds a readable
        // image along with the error result.
        if (hlib_failed(r)) {
            result = r;
            break;
        }
        RootRecordHeader rh;
        initRootRecordHeader(&rh);
        (void)m_roots->getRootName(rh.rootName, i);
        rh.imageSize = imageSize;
        (void)setRootRecordByteOrder(&rh, byteOrder);
        // Copied and not written through a pointer, because the position depends on the image
        // sizes before it and need not suit the alignment of the header.
        std::memcpy(bytes + pos, &rh, RECORD_HEADER_SIZE);
        pos += RECORD_HEADER_SIZE + std::uint64_t(imageSize);
        ++records;
    }
    FieldImageHeader header;
    initFieldImageHeader(&header);
    // The count has to be set before the byte order is applied, as with imageSize in the record
    // header above, so that it is stored in the order asked for.
    header.recordCount = records;
    (void)setFieldImageByteOrder(&header, byteOrder);
    std::memcpy(bytes, &header, FIELD_HEADER_SIZE);
    if (outSize != nullptr) {
        *outSize = static_cast<std::uint32_t>(pos);
    }
    return result;
}

HResult Base::findNextDirtyElement(std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,
                                   const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                                   std::uint32_t count, bool clear, std::uint32_t key)
{
    // The result has as many indices as the request has levels, so a smaller output array is
    // refused before the root is asked.
    if (maxCount < count) {
        return MMS_E_ARGUMENT;
    }
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    return root->findNextDirtyElement(outIndices, outCount, maxCount, ids, indices, count, clear, key);
}

HResult Base::getFirstDefault(HVariant* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count)
{
    return getDefault(out, rootName, ids, count);
}

HResult Base::getFirstDefaultByPath(HVariant* out, const char* rootName, const char* path, std::uint32_t pathLen)
{
    return getDefaultByPath(out, rootName, path, pathLen);
}

HResult Base::getMemoryInfo(RootMemoryInfo* out, const char* rootName)
{
    // After this check the structure is reset before the root is selected, so a caller that
    // ignores an error finds an empty description and not old pointers.
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *out = RootMemoryInfo();
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    return root->getMemoryInfo(out);
}

// Copies values from described memory into the root. A change is announced with includeOrigin set,
// and the result is reduced to MMS_OK as for an image import.
HResult Base::copyMemoryFrom(const char* rootName, const RootMemoryInfo* info, std::uint32_t copyFlags,
                             std::uint32_t originKey)
{
    if (info == nullptr) {
        return MMS_E_ARGUMENT;
    }
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    const HResult r = root->copyMemoryFrom(*info, copyFlags);
    if (hlib_failed(r)) {
        return r;
    }
    if (r & MMS_R_CHANGED) {
        raiseFor(root, true, originKey);
    }
    return MMS_OK;
}

HResult Base::getTagHash(char* out36, const char* rootName)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    return root->getTagHash(out36);
}

HResult Base::clearAllDirty(const char* rootName, std::uint32_t key)
{
    Root* root = nullptr;
    // The mask 0 lets this run on a stopped field too, as does markAllDirty below; only a broken
    // one is refused.
    const HResult sel = selectRoot(0, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    return root->clearAllDirty(key);
}

// Raises the notice without any change having been made, for callers that altered the marks
// themselves, for example through markAllDirty.
HResult Base::raiseNotice(const char* rootName, bool includeOrigin, std::uint32_t originKey)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(kMmsStateRunning, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    raiseFor(root, includeOrigin, originKey);
    return MMS_OK;
}

// Only sets the marks. The trigger is not raised, so a waiting task learns of them through
// raiseNotice or the next change.
HResult Base::markAllDirty(const char* rootName, std::uint32_t key)
{
    Root* root = nullptr;
    const HResult sel = selectRoot(0, rootName, &root);
    if (hlib_failed(sel)) {
        return sel;
    }
    return root->markAllDirty(key);
}

}  // namespace MMS

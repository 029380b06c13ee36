/*
 * Keeps a list of tasks, each with a ring of dirty bitmaps, and sets flags in the write bitmaps of
 * those tasks a change concerns. Items, key records and bitmaps are linked by offsets that at()
 * and item() turn into pointers; offset 0 means none. The head holds two counters beside the first
 * link, and the caches of targets and of marked positions are checked against them, so a change to
 * the list or to a write position has to raise the change count. Sizes must be set before tasks
 * are added, and a list must be made or attached before either.
 */
#include "mms_TaskItemList.h"

#include "mms_path.h"

#include <cstdlib>
#include <cstring>

namespace MMS {

namespace {
// Lets setFlagIn, which knows nothing of the kinds of bitmap, work on the bitmap a task is
// currently being written to.
class MmsTaskWriteSelector : public TaskItemList::IFlagSelector {
public:
    std::int64_t select(const TaskItem& item) const override { return item.writeBitmap; }
};
}  // namespace

// Frees only the global bitmap, which came from calloc. The list lives in the wrapper's memory and
// no wrapper is at hand here, so an owned list has to go through releaseList beforehand.
TaskItemList::~TaskItemList()
{
    std::free(m_global);
    m_global = nullptr;
}


// A linear search. An item without a key record can never match, and null answers both a missing
// list and an unknown key.
TaskItem* TaskItemList::findItem(std::uint32_t key) const
{
    if (m_head == nullptr) {
        return nullptr;
    }
    for (TaskItem* it = item(*m_head); it != nullptr; it = item(it->next)) {
        if (it->keyRecord != 0 && reinterpret_cast<TaskKeyRecord*>(at(it->keyRecord))->key == key) {
            return it;
        }
    }
    return nullptr;
}

std::uint32_t TaskItemList::taskCount() const
{
    std::uint32_t n = 0;
    if (m_head != nullptr) {
        for (TaskItem* it = item(*m_head); it != nullptr; it = item(it->next)) {
            ++n;
        }
    }
    return n;
}

HResult TaskItemList::initList(SharedMemWrapper* wrapper)
{
    if (wrapper == nullptr) {
        return MMS_E_INTERNAL;
    }
    if (m_head != nullptr) {
        (void)releaseList(wrapper);
    }
    // The head, the list's change count and its count of bitmap hand-outs.
    forgetMarkTargets();
    m_head = static_cast<std::int64_t*>(wrapper->allocate(3 * sizeof(std::int64_t)));
    if (m_head == nullptr) {
        return MMS_E_NOMEMORY;
    }
    m_head[0] = 0;
    // Starting the change count at 1 leaves 0 free as a version that matches no list;
    // setDirtyFlags uses it to void a remembered set.
    m_head[1] = 1;
    m_head[2] = 0;
    m_owned = true;
    return MMS_OK;
}

// Borrows a head made elsewhere, which must have the three-value layout of initList. The counters
// sit in that head, so lists sharing it compare their caches with the same values. A list already
// held is refused, not replaced.
HResult TaskItemList::attachList(void* head)
{
    if (m_head != nullptr || head == nullptr) {
        return MMS_E_ARGUMENT;
    }
    forgetMarkTargets();
    m_head = static_cast<std::int64_t*>(head);
    m_owned = false;
    return MMS_OK;
}

// Frees what the item points to before the item itself, since the offsets are stored in it.
// Unlinking it from its neighbours is the caller's task.
void TaskItemList::freeItem(SharedMemWrapper* wrapper, TaskItem* it)
{
    if (it->ringStart != 0) {
        wrapper->free(at(it->ringStart));
    }
    if (it->importFlags != 0) {
        wrapper->free(at(it->importFlags));
    }
    if (it->importSearcher != 0) {
        wrapper->free(at(it->importSearcher));
    }
    if (it->keyRecord != 0) {
        wrapper->free(at(it->keyRecord));
    }
    wrapper->free(it);
}

HResult TaskItemList::releaseList(SharedMemWrapper* wrapper)
{
    // Cached targets are offsets into the list that is about to go, so they are dropped even when
    // the list is only detached.
    forgetMarkTargets();
    if (m_head == nullptr) {
        return MMS_OK;
    }
    if (!m_owned) {
        // Attached to another root's list: that root frees it.
        m_head = nullptr;
        return MMS_OK;
    }
    // An owned list cannot be freed without its wrapper; it stays in place, so the call can be
    // repeated with one.
    if (wrapper == nullptr) {
        return MMS_E_INTERNAL;
    }
    TaskItem* it = item(*m_head);
    while (it != nullptr) {
        // The link is read first, as the item's memory is gone after freeItem.
        TaskItem* next = item(it->next);
        freeItem(wrapper, it);
        it = next;
    }
    *m_head = 0;
    wrapper->free(m_head);
    m_head = nullptr;
    m_owned = false;
    return MMS_OK;
}

// A non-zero size can be set only once, because rings are cut to it and ring stepping divides by
// it. The global bitmap starts with all flags clear. Size 0 makes no bitmap and leaves a later
// call possible.
HResult TaskItemList::setBitmapSize(std::uint32_t bytes)
{
    if (m_bitmapSize != 0 || m_global != nullptr) {
        return MMS_E_ARGUMENT;
    }
    m_bitmapSize = bytes;
    if (bytes != 0) {
        m_global = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
        if (m_global == nullptr) {
            return MMS_E_NOMEMORY;
        }
    }
    return MMS_OK;
}

// Read by addTaskItem when it makes an item, so tasks that were added earlier get no import
// bitmaps.
HResult TaskItemList::setImportBitmapSize(std::uint32_t bytes)
{
    if (m_importBitmapSize != 0) {
        return MMS_E_ARGUMENT;
    }
    m_importBitmapSize = bytes;
    return MMS_OK;
}

HResult TaskItemList::addTaskItem(SharedMemWrapper* wrapper, std::uint32_t mask, std::uint32_t key,
                                  std::uint32_t ringCount)
{
    if (wrapper == nullptr) {
        return MMS_E_INTERNAL;
    }
    if (m_head == nullptr || ringCount == 0) {
        return MMS_E_ARGUMENT;
    }
    // A known key only gains a registration: the mask and ring count of this call are ignored, and
    // removeTaskItem must be called once for each registration.
    if (TaskItem* known = findItem(key)) {
        ++known->registrations;
        return MMS_OK;
    }
    // The write bitmaps to be marked will differ from now on, so targets cached under the old
    // count must stop matching.
    countChange();
    auto* it = static_cast<TaskItem*>(wrapper->allocate(sizeof(TaskItem)));
    auto* record = static_cast<TaskKeyRecord*>(wrapper->allocate(sizeof(TaskKeyRecord)));
    // The product is taken in 64 bits so that it cannot wrap. With 65536 bitmaps of 65536 bytes it
    // is 4294967296, one above the limit; no ring is allocated then and the call ends with
    // MMS_E_NOMEMORY.
    const std::uint64_t ringBytes = std::uint64_t(ringCount) * m_bitmapSize;
    std::uint8_t* ring = nullptr;
    if (ringBytes > 0 && ringBytes <= 0xFFFFFFFFu) {
        ring = static_cast<std::uint8_t*>(wrapper->allocate(static_cast<std::size_t>(ringBytes)));
    }
    if (it == nullptr || record == nullptr || (ringBytes > 0 && ring == nullptr)) {
        wrapper->free(it);
        wrapper->free(record);
        wrapper->free(ring);
        return MMS_E_NOMEMORY;
    }
    std::memset(it, 0, sizeof(TaskItem));
    record->next = 0;
    record->key = key;
    // A ring of zero-sized bitmaps (a list before its root is laid out) still
    // needs a distinct non-zero offset: the item itself stands in for it.
    const std::int64_t ringOffset = ring != nullptr ? offsetOf(ring) : offsetOf(it);
    it->ringStart = ring != nullptr ? ringOffset : 0;
    it->writeBitmap = ringOffset;
    it->readBitmap = ringOffset;
    it->ringCount = ringCount;
    it->keyRecord = offsetOf(record);
    it->mask = mask;
    it->registrations = 1;
    if (m_importBitmapSize != 0) {
        void* a = wrapper->allocate(m_importBitmapSize);
        void* b = wrapper->allocate(m_importBitmapSize);
        // Offset 0 records that there is no such bitmap. The getters answer null for it and the
        // flag setters pass over it.
        it->importFlags = a != nullptr ? offsetOf(a) : 0;
        it->importSearcher = b != nullptr ? offsetOf(b) : 0;
    }
    if (*m_head == 0) {
        *m_head = offsetOf(it);
        return MMS_OK;
    }
    TaskItem* last = item(*m_head);
    while (last->next != 0) {
        last = item(last->next);
    }
    // The key records form a chain of their own, parallel to the items. Without a record on the
    // last item the new one could not be joined to it, so the new item is given up.
    if (last->keyRecord == 0) {
        freeItem(wrapper, it);
        return MMS_E_INTERNAL;
    }
    it->previous = offsetOf(last);
    last->next = offsetOf(it);
    reinterpret_cast<TaskKeyRecord*>(at(last->keyRecord))->next = it->keyRecord;
    return MMS_OK;
}

HResult TaskItemList::removeTaskItem(SharedMemWrapper* wrapper, std::uint32_t key)
{
    TaskItem* it = findItem(key);
    if (it == nullptr) {
        return MMS_OK;
    }
    // The item goes only with its last registration. Added twice, a key survives the first removal
    // with a count of 1 and is freed by the second.
    if (--it->registrations > 0) {
        return MMS_OK;
    }
    if (wrapper == nullptr) {
        // Takes back the decrement, so a failed call leaves the registration count as it was.
        ++it->registrations;
        return MMS_E_INTERNAL;
    }
    countChange();
    TaskItem* prev = item(it->previous);
    TaskItem* next = item(it->next);
    // Read before the item and its record are freed, to close the gap in the record chain as well
    // as in the item chain.
    const std::int64_t nextRecord = it->keyRecord != 0 ? reinterpret_cast<TaskKeyRecord*>(at(it->keyRecord))->next : 0;
    if (prev != nullptr) {
        prev->next = it->next;
        if (prev->keyRecord != 0) {
            reinterpret_cast<TaskKeyRecord*>(at(prev->keyRecord))->next = nextRecord;
        }
    } else {
        *m_head = it->next;
    }
    if (next != nullptr) {
        next->previous = it->previous;
    }
    freeItem(wrapper, it);
    return MMS_OK;
}

// Gives the offset of the next bitmap, wrapping at the end of the ring. With ringStart 1000,
// bitmapSize 16 and ringCount 3, position 1016 has index 1 and moves to 1032; 1032 has index 2,
// the last, and goes back to 1000.
static std::int64_t mmsAdvanceRing(const TaskItem& it, std::int64_t position, std::uint32_t bitmapSize)
{
    if (bitmapSize == 0 || it.ringStart == 0) {
        return position;
    }
    const std::int64_t index = (position - it.ringStart) / bitmapSize;
    if (index + 1 < static_cast<std::int64_t>(it.ringCount)) {
        return position + bitmapSize;
    }
    return it.ringStart;
}

HResult TaskItemList::advanceWriteBitmap(std::uint32_t key)
{
    TaskItem* it = findItem(key);
    if (it == nullptr) {
        return MMS_E_NOTHING;
    }
    it->writeBitmap = mmsAdvanceRing(*it, it->writeBitmap, m_bitmapSize);
    // Cached targets hold write offsets, which have just changed. Without this count, flags would
    // keep going into the previous bitmap. advanceReadBitmap needs no such step, as no cache holds
    // read offsets.
    countChange();
    return MMS_OK;
}

HResult TaskItemList::advanceReadBitmap(std::uint32_t key)
{
    TaskItem* it = findItem(key);
    if (it == nullptr) {
        return MMS_E_NOTHING;
    }
    it->readBitmap = mmsAdvanceRing(*it, it->readBitmap, m_bitmapSize);
    return MMS_OK;
}

std::uint8_t* TaskItemList::getTaskDirtyMem(std::uint32_t key) const
{
    TaskItem* it = findItem(key);
    // Whoever receives the bitmap may clear flags in it. Counting the hand-out tells setDirtyFlags
    // that flags it remembers as set may be gone.
    countHandOut(it);
    return it != nullptr && it->ringStart != 0 ? at(it->readBitmap) : nullptr;
}

std::uint8_t* TaskItemList::getTaskWriteMem(std::uint32_t key) const
{
    TaskItem* it = findItem(key);
    countHandOut(it);
    return it != nullptr && it->ringStart != 0 ? at(it->writeBitmap) : nullptr;
}

std::uint8_t* TaskItemList::getImportFlagMem(std::uint32_t key) const
{
    const TaskItem* it = findItem(key);
    return it != nullptr && it->importFlags != 0 ? at(it->importFlags) : nullptr;
}

std::uint8_t* TaskItemList::getImportSearcherMem(std::uint32_t key) const
{
    const TaskItem* it = findItem(key);
    return it != nullptr && it->importSearcher != 0 ? at(it->importSearcher) : nullptr;
}

HResult TaskItemList::hasImportFlags(bool* flag, std::uint32_t key) const
{
    if (flag == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // An unknown key is an error here, and flag is then left unwritten.
    const TaskItem* it = findItem(key);
    if (it == nullptr) {
        return MMS_E_ARGUMENT;
    }
    *flag = testFlagBit(getImportSearcherMem(key), 0) || testFlagBit(getImportFlagMem(key), 0);
    return MMS_OK;
}

HResult TaskItemList::clearTaskDirty(std::uint32_t key)
{
    TaskItem* it = findItem(key);
    // Clearing flags has the same effect on remembered marks as handing the bitmap out, so it is
    // counted in the same way.
    countHandOut(it);
    if (it == nullptr) {
        return MMS_E_ARGUMENT;
    }
    if (it->ringStart != 0) {
        std::memset(at(it->ringStart), 0x00, m_bitmapSize);
    }
    return MMS_OK;
}

HResult TaskItemList::markTaskDirty(std::uint32_t key)
{
    const TaskItem* it = findItem(key);
    if (it == nullptr) {
        return MMS_E_ARGUMENT;
    }
    if (it->ringStart != 0) {
        std::memset(at(it->ringStart), 0xFF, m_bitmapSize);
    }
    return MMS_OK;
}

HResult TaskItemList::setFlagIn(const IFlagSelector& selector, std::uint32_t mask, std::uint64_t position,
                                std::uint32_t originKey, bool includeOrigin)
{
    if (m_head == nullptr) {
        return MMS_OK;
    }
    for (TaskItem* it = item(*m_head); it != nullptr; it = item(it->next)) {
        if (it->keyRecord == 0) {
            continue;
        }
        const std::uint32_t key = reinterpret_cast<TaskKeyRecord*>(at(it->keyRecord))->key;
        // A task's mask names what it does not want: one common bit is enough to leave it out. A
        // task with mask 4 is passed over for a change with mask 6, but marked for one with mask
        // 3.
        if ((includeOrigin || key != originKey) && (it->mask & mask) == 0) {
            const std::int64_t off = selector.select(*it);
            // An offset equal to the item's own stands for a ring without storage; writing there
            // would overwrite the item itself.
            if (off != 0 && off != offsetOf(it)) {
                (void)setFlagBit(at(off), position, true);
            }
        }
    }
    return MMS_OK;
}

HResult TaskItemList::setDirtyFlag(std::uint32_t mask, std::uint64_t position, std::uint32_t originKey,
                                   bool includeOrigin, bool alsoGlobal)
{
    if (alsoGlobal && m_global != nullptr) {
        (void)setFlagBit(m_global, position, true);
    }
    return setFlagIn(MmsTaskWriteSelector(), mask, position, originKey, includeOrigin);
}

// Calls visit with the bitmap offset and item offset of each task to be marked, in list order. It
// stops and returns false as soon as visit does. The list must exist, as m_head is read without a
// test.
template <typename Visit>
bool TaskItemList::forEachMarkedBitmap(std::uint32_t mask, std::uint32_t originKey, bool includeOrigin, Visit visit)
{
    for (TaskItem* it = item(*m_head); it != nullptr; it = item(it->next)) {
        // The key record is read only when the origin is left out.
        if (it->keyRecord == 0 || (it->mask & mask) != 0) {
            continue;
        }
        if (!includeOrigin && reinterpret_cast<TaskKeyRecord*>(at(it->keyRecord))->key == originKey) {
            continue;
        }
        const std::int64_t off = it->writeBitmap;
        if (off != 0 && off != offsetOf(it) && !visit(off, offsetOf(it))) {
            return false;
        }
    }
    return true;
}

// Marks several positions at once and remembers small sets, so that repeating the same change
// costs little. An identical set on an unchanged list needs no work if no bitmap was handed out
// since, and otherwise only the tasks with new hand-outs are marked again. Whatever differs is
// marked in full and remembered anew.
HResult TaskItemList::setDirtyFlags(std::uint32_t mask, const std::uint64_t* positions, std::uint32_t count,
                                    std::uint32_t originKey, bool includeOrigin, bool alsoGlobal)
{
    if (count == 0) {
        return MMS_OK;
    }
    // markGroup works with arrays of kMarkedPositions entries, so longer input must be cut up. If
    // that constant were 8, 20 positions would go in groups of 8, 8 and 4.
    if (count > kMarkedPositions) {
        // The runs of an import: marked in groups, not kept.
        for (std::uint32_t i = 0; i < count; i += kMarkedPositions) {
            const std::uint32_t n = count - i < kMarkedPositions ? count - i : kMarkedPositions;
            markGroup(mask, positions + i, n, originKey, includeOrigin, alsoGlobal);
        }
        return MMS_OK;
    }
    // Without a list only the global bitmap can be marked, and there is no change count to
    // remember the set under.
    if (m_head == nullptr) {
        markGroup(mask, positions, count, originKey, includeOrigin, alsoGlobal);
        return MMS_OK;
    }
    MarkedSet& m = markedSetFor(mask, positions);
    const bool same = samePositions(m, mask, positions, count, originKey, includeOrigin, alsoGlobal) &&
                      m.version == static_cast<std::uint64_t>(m_head[1]);
    if (same && m.handOuts == handOuts()) {
        return MMS_OK;  // no bitmap went to a reader since: all still set
    }
    // The targets may have been dropped from the cache since the set was remembered. For an
    // unchanged list they are rebuilt by the same walk in the same order, so index t still means
    // the same task in taskHandOuts.
    const MarkTargets* targets = markTargets(mask, originKey, includeOrigin);
    if (targets == nullptr) {
        markGroup(mask, positions, count, originKey, includeOrigin, alsoGlobal);
        // The slot may hold counts from another set; version 0 keeps it from matching on the next
        // call.
        m.version = 0;
        return MMS_OK;
    }
    if (!same) {
        // markGroup asks for the same targets and finds them cached, so no slot is overwritten and
        // the targets pointer still holds for rememberMarked.
        markGroup(mask, positions, count, originKey, includeOrigin, alsoGlobal);
        rememberMarked(m, *targets, mask, positions, count, originKey, includeOrigin, alsoGlobal);
        return MMS_OK;
    }
    // Only the bitmaps of tasks that handed one out since may have lost a
    // flag (the global bitmap has no reader).
    std::uint64_t bytes[kMarkedPositions];
    std::uint8_t bits[kMarkedPositions];
    for (std::uint32_t i = 0; i < count; ++i) {
        // Position 10 is in byte 1, as 10 / 8 is 1, and its bit is 0x80 shifted right by 2, which
        // is 0x20.
        bytes[i] = positions[i] / 8;
        bits[i] = static_cast<std::uint8_t>(0x80u >> (positions[i] % 8));
    }
    for (std::uint32_t t = 0; t < targets->count; ++t) {
        const std::int64_t now = handOutsOf(targets->items[t]);
        if (now != m.taskHandOuts[t]) {
            std::uint8_t* bitmap = at(targets->offsets[t]);
            for (std::uint32_t i = 0; i < count; ++i) {
                bitmap[bytes[i]] |= bits[i];
            }
            m.taskHandOuts[t] = now;
        }
    }
    // Brings the total up to date too, so that the next identical call can return at the early
    // test.
    m.handOuts = handOuts();
    return MMS_OK;
}

// Sets one group of positions in the global bitmap, if asked, and in each target. The count must
// not exceed kMarkedPositions, the length of the local arrays, and positions must lie inside the
// bitmaps.
void TaskItemList::markGroup(std::uint32_t mask, const std::uint64_t* positions, std::uint32_t count,
                             std::uint32_t originKey, bool includeOrigin, bool alsoGlobal)
{
    // Bit 7 of byte 0 is position 0, as setFlagBit counts. Bytes and bits
    // are worked out once for every bitmap.
    std::uint64_t bytesInPlace[kMarkedPositions];
    std::uint8_t bitsInPlace[kMarkedPositions];
    for (std::uint32_t i = 0; i < count; ++i) {
        bytesInPlace[i] = positions[i] / 8;
        bitsInPlace[i] = static_cast<std::uint8_t>(0x80u >> (positions[i] % 8));
    }
    const auto mark = [&bytesInPlace, &bitsInPlace, count](std::uint8_t* bitmap) {
        for (std::uint32_t i = 0; i < count; ++i) {
            bitmap[bytesInPlace[i]] |= bitsInPlace[i];
        }
    };
    if (alsoGlobal && m_global != nullptr) {
        mark(m_global);
    }
    if (m_head == nullptr) {
        return;
    }
    if (const MarkTargets* targets = markTargets(mask, originKey, includeOrigin)) {
        for (std::uint32_t t = 0; t < targets->count; ++t) {
            mark(at(targets->offsets[t]));
        }
        return;
    }
    (void)forEachMarkedBitmap(mask, originKey, includeOrigin, [&](std::int64_t off, std::int64_t) {
        mark(at(off));
        return true;
    });
}

// Picks a slot from the first position and the mask, so at least one position is required.
// Position 5 with mask 2 gives 5 ^ 16 = 21, then the remainder by kMarkedSets. Sets may share a
// slot; since samePositions compares in full, a clash costs only a complete marking.
TaskItemList::MarkedSet& TaskItemList::markedSetFor(std::uint32_t mask, const std::uint64_t* positions)
{
    return m_markedSets[(positions[0] ^ (std::uint64_t(mask) << 3)) % kMarkedSets];
}

// The order of positions counts: 3, 5 and 5, 3 are different sets, which merely leads to marking
// them again. The list version is not compared here but by the caller.
bool TaskItemList::samePositions(const MarkedSet& m, std::uint32_t mask, const std::uint64_t* positions,
                                 std::uint32_t count, std::uint32_t originKey, bool includeOrigin, bool alsoGlobal)
{
    if (m.positions[0] != positions[0] || m.count != count || m.mask != mask || m.originKey != originKey ||
        m.includeOrigin != includeOrigin || m.alsoGlobal != alsoGlobal) {
        return false;
    }
    for (std::uint32_t i = 1; i < count; ++i) {
        if (m.positions[i] != positions[i]) {
            return false;
        }
    }
    return true;
}

// To be called after the marking, with the targets that were marked, since taskHandOuts is filled
// in their order and read back by the same index.
void TaskItemList::rememberMarked(MarkedSet& m, const MarkTargets& targets, std::uint32_t mask,
                                  const std::uint64_t* positions, std::uint32_t count, std::uint32_t originKey,
                                  bool includeOrigin, bool alsoGlobal)
{
    m.version = static_cast<std::uint64_t>(m_head[1]);
    m.handOuts = handOuts();
    for (std::uint32_t t = 0; t < targets.count; ++t) {
        m.taskHandOuts[t] = handOutsOf(targets.items[t]);
    }
    m.mask = mask;
    m.originKey = originKey;
    m.includeOrigin = includeOrigin;
    m.alsoGlobal = alsoGlobal;
    m.count = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        m.positions[i] = positions[i];
    }
}

// Sets count consecutive flags from first on. Nothing is remembered, and the remembered sets stay
// valid, because this only adds flags and clears none.
HResult TaskItemList::setDirtyFlagRange(std::uint32_t mask, std::uint64_t first, std::uint64_t count,
                                        std::uint32_t originKey, bool includeOrigin, bool alsoGlobal)
{
    if (count == 0) {
        return MMS_OK;
    }
    if (alsoGlobal && m_global != nullptr) {
        (void)setFlagBits(m_global, first, count, true);
    }
    if (m_head == nullptr) {
        return MMS_OK;
    }
    if (const MarkTargets* targets = markTargets(mask, originKey, includeOrigin)) {
        for (std::uint32_t t = 0; t < targets->count; ++t) {
            (void)setFlagBits(at(targets->offsets[t]), first, count, true);
        }
        return MMS_OK;
    }
    (void)forEachMarkedBitmap(mask, originKey, includeOrigin, [&](std::int64_t off, std::int64_t) {
        (void)setFlagBits(at(off), first, count, true);
        return true;
    });
    return MMS_OK;
}

// Returns the bitmaps to mark for this mask and origin, from the cache if the list's change count
// is still the same. The pointer leads into the cache and holds only until its slot is filled
// again. The list must exist.
const TaskItemList::MarkTargets* TaskItemList::markTargets(std::uint32_t mask, std::uint32_t originKey,
                                                           bool includeOrigin)
{
    const auto version = static_cast<std::uint64_t>(m_head[1]);
    for (const MarkTargets& t : m_markTargets) {
        if (t.version == version && t.mask == mask && t.originKey == originKey && t.includeOrigin == includeOrigin) {
            return &t;
        }
    }
    // Worked out as the walk in setDirtyFlags decides, for the next changes.
    MarkTargets made;
    made.mask = mask;
    made.originKey = originKey;
    made.includeOrigin = includeOrigin;
    const bool all = forEachMarkedBitmap(mask, originKey, includeOrigin, [&made](std::int64_t off, std::int64_t itemOffset) {
        // Exactly kMarkTargets targets still fit; one more stops the walk. The answer is then null
        // and nothing is cached, so that callers never take a partial set for the whole.
        if (made.count == kMarkTargets) {
            return false;
        }
        made.items[made.count] = itemOffset;
        made.offsets[made.count++] = off;
        return true;
    });
    if (!all) {
        return nullptr;
    }
    made.version = version;
    MarkTargets& slot = m_markTargets[m_nextMarkTargets];
    // Slots are refilled in turn, so the one filled longest ago gives way first.
    m_nextMarkTargets = (m_nextMarkTargets + 1) % kMarkTargetSets;
    slot = made;
    return &slot;
}

HResult TaskItemList::setImportFlag(std::uint32_t mask, std::uint64_t position, std::uint32_t originKey,
                                    bool includeOrigin)
{
    return setFlagIn(ImportFlagSelector(), mask, position, originKey, includeOrigin);
}

HResult TaskItemList::setImportSearcherFlag(std::uint32_t mask, std::uint64_t position, std::uint32_t originKey,
                                            bool includeOrigin)
{
    return setFlagIn(ImportSearcherSelector(), mask, position, originKey, includeOrigin);
}

// Sets the positions in both import bitmaps of each chosen task. No cache is involved, so the list
// is walked on every call.
HResult TaskItemList::setImportFlags(std::uint32_t mask, const std::uint64_t* positions, std::uint32_t count,
                                     std::uint32_t originKey, bool includeOrigin)
{
    if (m_head == nullptr || count == 0) {
        return MMS_OK;
    }
    // The tasks are chosen as setFlagIn chooses them.
    for (TaskItem* it = item(*m_head); it != nullptr; it = item(it->next)) {
        if (it->keyRecord == 0 || (it->mask & mask) != 0) {
            continue;
        }
        if (!includeOrigin && reinterpret_cast<TaskKeyRecord*>(at(it->keyRecord))->key == originKey) {
            continue;
        }
        for (const std::int64_t off : {it->importFlags, it->importSearcher}) {
            if (off == 0 || off == offsetOf(it)) {
                continue;
            }
            std::uint8_t* bitmap = at(off);
            for (std::uint32_t i = 0; i < count; ++i) {
                bitmap[positions[i] / 8] |= static_cast<std::uint8_t>(0x80u >> (positions[i] % 8));
            }
        }
    }
    return MMS_OK;
}

// Gives the start of the key record chain as an offset, not a pointer, with 0 for a missing or
// empty list.
std::int64_t TaskItemList::getFirstKeyRecord() const
{
    if (m_head == nullptr || *m_head == 0) {
        return 0;
    }
    return item(*m_head)->keyRecord;
}

}  // namespace MMS

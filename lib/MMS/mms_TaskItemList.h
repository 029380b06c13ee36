#pragma once

#include "mms_memory.h"
#include "mms_types.h"

#include <cstdint>

// Per-root list of the tasks that follow its changes: for each task a ring of
// dirty bitmaps and two import bitmaps. Every part lives in wrapper memory and
// is linked by byte offsets from the list head (0 = none), so that another root
// can attach to the same list memory. The word after the head counts the
// changes of the list (tasks added or removed, write rings advanced) through
// any list attached to it; the word after that counts the hand-outs of a
// task's bitmap, after which a reader may have cleared flags. No lock of its
// own: flags are set under the field's exclusive level and read under its
// shared level.
namespace MMS {

struct TaskItem {
    std::int64_t previous;
    std::int64_t next;
    std::int64_t ringStart;
    std::uint32_t ringCount;
    std::int64_t writeBitmap;
    std::int64_t readBitmap;
    std::int64_t keyRecord;
    std::uint32_t mask;
    std::int16_t registrations;
    std::int64_t importFlags;
    std::int64_t importSearcher;
    std::int64_t handOuts;  // of this task's bitmaps to readers
};

class TaskItemList {
public:
    class IFlagSelector {
    public:
        virtual ~IFlagSelector() = default;
        virtual std::int64_t select(const TaskItem& item) const = 0;
    };
    class ImportFlagSelector : public IFlagSelector {
    public:
        std::int64_t select(const TaskItem& item) const override { return item.importFlags; }
    };
    class ImportSearcherSelector : public IFlagSelector {
    public:
        std::int64_t select(const TaskItem& item) const override { return item.importSearcher; }
    };

    TaskItemList() = default;
    virtual ~TaskItemList();
    TaskItemList(const TaskItemList&) = delete;
    TaskItemList& operator=(const TaskItemList&) = delete;

    [[nodiscard]] HResult initList(SharedMemWrapper* wrapper);
    [[nodiscard]] HResult attachList(void* head);
    HResult releaseList(SharedMemWrapper* wrapper);
    [[nodiscard]] HResult setBitmapSize(std::uint32_t bytes);
    [[nodiscard]] HResult setImportBitmapSize(std::uint32_t bytes);

    [[nodiscard]] HResult addTaskItem(SharedMemWrapper* wrapper, std::uint32_t mask, std::uint32_t key,
                                      std::uint32_t ringCount);
    [[nodiscard]] HResult removeTaskItem(SharedMemWrapper* wrapper, std::uint32_t key);
    [[nodiscard]] HResult advanceWriteBitmap(std::uint32_t key);
    [[nodiscard]] HResult advanceReadBitmap(std::uint32_t key);

    [[nodiscard]] std::uint8_t* getTaskDirtyMem(std::uint32_t key) const;
    [[nodiscard]] std::uint8_t* getTaskWriteMem(std::uint32_t key) const;
    [[nodiscard]] std::uint8_t* getImportFlagMem(std::uint32_t key) const;
    [[nodiscard]] std::uint8_t* getImportSearcherMem(std::uint32_t key) const;
    [[nodiscard]] HResult hasImportFlags(bool* flag, std::uint32_t key) const;
    [[nodiscard]] HResult clearTaskDirty(std::uint32_t key);
    [[nodiscard]] HResult markTaskDirty(std::uint32_t key);

    HResult setDirtyFlag(std::uint32_t mask, std::uint64_t position, std::uint32_t originKey, bool includeOrigin,
                         bool alsoGlobal);
    // The same for positions[0..count): the task list is walked once. The
    // same positions marked again for the same change class and origin, with
    // no task added, removed or advanced since, are marked again only in the
    // bitmaps of the tasks that handed one out to a reader since.
    HResult setDirtyFlags(std::uint32_t mask, const std::uint64_t* positions, std::uint32_t count,
                          std::uint32_t originKey, bool includeOrigin, bool alsoGlobal);
    // The same for the run of positions [first, first + count), whole bytes
    // of each bitmap at a time.
    HResult setDirtyFlagRange(std::uint32_t mask, std::uint64_t first, std::uint64_t count, std::uint32_t originKey,
                              bool includeOrigin, bool alsoGlobal);
    HResult setImportFlag(std::uint32_t mask, std::uint64_t position, std::uint32_t originKey, bool includeOrigin);
    HResult setImportSearcherFlag(std::uint32_t mask, std::uint64_t position, std::uint32_t originKey,
                                  bool includeOrigin);
    // Both import flags (the import flag and the searcher's) of
    // positions[0..count) in every task that setImportFlag reaches: the
    // list is walked once for all of them.
    HResult setImportFlags(std::uint32_t mask, const std::uint64_t* positions, std::uint32_t count,
                           std::uint32_t originKey, bool includeOrigin);

    [[nodiscard]] std::int64_t getFirstKeyRecord() const;
    [[nodiscard]] void* head() const { return m_head; }
    // The list's change count and hand-out count, for a writer that keeps
    // what it marked: while both stay the same, no task was added, removed or
    // advanced and no bitmap went to a reader, so every flag set since is
    // still set. False while the list has no memory.
    [[nodiscard]] bool readCounts(std::int64_t* changes, std::int64_t* handOuts) const
    {
        if (m_head == nullptr) {
            return false;
        }
        *changes = __atomic_load_n(&m_head[1], __ATOMIC_RELAXED);
        *handOuts = __atomic_load_n(&m_head[2], __ATOMIC_RELAXED);
        return true;
    }
    [[nodiscard]] std::uint32_t bitmapSize() const { return m_bitmapSize; }
    [[nodiscard]] std::uint32_t importBitmapSize() const { return m_importBitmapSize; }
    [[nodiscard]] const std::uint8_t* globalBitmap() const { return m_global; }
    [[nodiscard]] std::uint32_t taskCount() const;

private:
    // Inline: every write walks the list with them.
    [[nodiscard]] TaskItem* item(std::int64_t offset) const
    {
        return offset == 0 ? nullptr : reinterpret_cast<TaskItem*>(at(offset));
    }
    [[nodiscard]] TaskItem* findItem(std::uint32_t key) const;
    [[nodiscard]] std::uint8_t* at(std::int64_t offset) const
    {
        return reinterpret_cast<std::uint8_t*>(m_head) + offset;
    }
    [[nodiscard]] std::int64_t offsetOf(const void* p) const
    {
        return static_cast<const std::uint8_t*>(p) - reinterpret_cast<const std::uint8_t*>(m_head);
    }
    void freeItem(SharedMemWrapper* wrapper, TaskItem* it);
    HResult setFlagIn(const IFlagSelector& selector, std::uint32_t mask, std::uint64_t position,
                      std::uint32_t originKey, bool includeOrigin);

    // The write bitmaps that a change of one class from one origin marks,
    // kept while the list's change count stays the same, so that a write
    // marks every task without walking the list.
    static constexpr std::uint32_t kMarkTargets = 16;
    static constexpr std::uint32_t kMarkTargetSets = 4;
    struct MarkTargets {
        std::uint64_t version = 0;  // the list's change count when made; 0: empty
        std::uint32_t mask = 0;
        std::uint32_t originKey = 0;
        bool includeOrigin = false;
        std::uint32_t count = 0;
        std::int64_t offsets[kMarkTargets] = {};
        std::int64_t items[kMarkTargets] = {};  // the tasks the bitmaps belong to
    };
    // Null when more tasks than kMarkTargets take the change.
    [[nodiscard]] const MarkTargets* markTargets(std::uint32_t mask, std::uint32_t originKey, bool includeOrigin);
    // Calls visit with the offset of the write bitmap of every task that a
    // change of one class from one origin marks and the offset of the task,
    // in list order, while visit answers true; false when visit stopped the
    // walk.
    template <typename Visit>
    bool forEachMarkedBitmap(std::uint32_t mask, std::uint32_t originKey, bool includeOrigin, Visit visit);
    void countChange()
    {
        if (m_head != nullptr) {
            ++m_head[1];
        }
    }
    // A task's bitmap goes to a reader, which may clear flags in it: counted
    // for the list and for the task. Readers of several tasks may hold the
    // shared level together, so the counts are read and written atomically;
    // two readers may count one hand-out between them, but a writer, which
    // holds the exclusive level, always finds a count above the one it last
    // saw when anything was handed out since.
    static void countOne(std::int64_t* count)
    {
        __atomic_store_n(count, __atomic_load_n(count, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
    }
    void countHandOut(TaskItem* it) const
    {
        if (m_head != nullptr) {
            countOne(&m_head[2]);
        }
        if (it != nullptr) {
            countOne(&it->handOuts);
        }
    }
    [[nodiscard]] std::int64_t handOuts() const { return __atomic_load_n(&m_head[2], __ATOMIC_RELAXED); }
    [[nodiscard]] std::int64_t handOutsOf(std::int64_t itemOffset) const
    {
        return __atomic_load_n(&reinterpret_cast<const TaskItem*>(at(itemOffset))->handOuts, __ATOMIC_RELAXED);
    }
    void forgetMarkTargets()
    {
        for (MarkTargets& t : m_markTargets) {
            t.version = 0;
        }
        for (MarkedSet& m : m_markedSets) {
            m.version = 0;
        }
    }
    MarkTargets m_markTargets[kMarkTargetSets];
    std::uint32_t m_nextMarkTargets = 0;

    // Positions last marked for a change class and origin, with the list's
    // change and hand-out counts of then and the hand-out count of each
    // task marked: while the list's counts stay, every flag of them is still
    // set; while a task's count stays, its flags are. One place for each
    // first position and class.
    static constexpr std::uint32_t kMarkedPositions = 16;
    static constexpr std::uint32_t kMarkedSets = 8;
    struct MarkedSet {
        std::uint64_t version = 0;  // the list's change count when marked; 0: empty
        std::int64_t handOuts = 0;
        std::int64_t taskHandOuts[kMarkTargets] = {};  // as the list's mark targets of then
        std::uint32_t mask = 0;
        std::uint32_t originKey = 0;
        bool includeOrigin = false;
        bool alsoGlobal = false;
        std::uint32_t count = 0;
        std::uint64_t positions[kMarkedPositions] = {};
    };
    // Marks count (at most kMarkedPositions) positions in every bitmap the
    // change class and origin reach.
    void markGroup(std::uint32_t mask, const std::uint64_t* positions, std::uint32_t count, std::uint32_t originKey,
                   bool includeOrigin, bool alsoGlobal);
    [[nodiscard]] MarkedSet& markedSetFor(std::uint32_t mask, const std::uint64_t* positions);
    [[nodiscard]] static bool samePositions(const MarkedSet& m, std::uint32_t mask, const std::uint64_t* positions,
                                            std::uint32_t count, std::uint32_t originKey, bool includeOrigin,
                                            bool alsoGlobal);
    void rememberMarked(MarkedSet& m, const MarkTargets& targets, std::uint32_t mask, const std::uint64_t* positions,
                        std::uint32_t count, std::uint32_t originKey, bool includeOrigin, bool alsoGlobal);
    MarkedSet m_markedSets[kMarkedSets];

    bool m_owned = false;
    std::int64_t* m_head = nullptr;
    std::uint32_t m_bitmapSize = 0;
    std::uint32_t m_importBitmapSize = 0;
    std::uint8_t* m_global = nullptr;
};

// Receives every element that a write or import changes and marks it.
class IDirtyFlagHolder {
public:
    virtual ~IDirtyFlagHolder() = default;
    virtual HResult setDirtyFlag(std::uint64_t position) = 0;
    // Marks several elements (the changed one and the elements around it).
    virtual HResult setDirtyFlags(const std::uint64_t* positions, std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i) {
            (void)setDirtyFlag(positions[i]);
        }
        return 0;
    }
    // Marks the run of elements [first, first + count).
    virtual HResult setDirtyFlagRange(std::uint64_t first, std::uint64_t count)
    {
        for (std::uint64_t i = 0; i < count; ++i) {
            (void)setDirtyFlag(first + i);
        }
        return 0;
    }
    virtual HResult setImportFlag(std::uint64_t position) = 0;
    virtual HResult setImportSearcherFlag(std::uint64_t position) = 0;
    // Sets both import flags of several elements.
    virtual HResult setImportFlags(const std::uint64_t* positions, std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i) {
            (void)setImportFlag(positions[i]);
            (void)setImportSearcherFlag(positions[i]);
        }
        return 0;
    }
};

class DirtyFlagHolder : public IDirtyFlagHolder {
public:
    DirtyFlagHolder(TaskItemList* list, std::uint32_t changeClass, bool includeOrigin, std::uint32_t originKey)
        : m_list(list), m_mask(changeClass), m_includeOrigin(includeOrigin), m_originKey(originKey)
    {
    }
    HResult setDirtyFlag(std::uint64_t position) override
    {
        return m_list ? m_list->setDirtyFlag(m_mask, position, m_originKey, m_includeOrigin, m_alsoGlobal) : 0;
    }
    HResult setDirtyFlags(const std::uint64_t* positions, std::uint32_t count) override
    {
        return m_list ? m_list->setDirtyFlags(m_mask, positions, count, m_originKey, m_includeOrigin, m_alsoGlobal)
                      : 0;
    }
    HResult setDirtyFlagRange(std::uint64_t first, std::uint64_t count) override
    {
        return m_list ? m_list->setDirtyFlagRange(m_mask, first, count, m_originKey, m_includeOrigin, m_alsoGlobal)
                      : 0;
    }
    HResult setImportFlag(std::uint64_t position) override
    {
        return m_list ? m_list->setImportFlag(m_mask, position, m_originKey, m_includeOrigin) : 0;
    }
    HResult setImportSearcherFlag(std::uint64_t position) override
    {
        return m_list ? m_list->setImportSearcherFlag(m_mask, position, m_originKey, m_includeOrigin) : 0;
    }
    HResult setImportFlags(const std::uint64_t* positions, std::uint32_t count) override
    {
        return m_list ? m_list->setImportFlags(m_mask, positions, count, m_originKey, m_includeOrigin) : 0;
    }
    void setAlsoGlobal(bool value) { m_alsoGlobal = value; }
    void setChangeClass(std::uint32_t changeClass) { m_mask = changeClass; }
    [[nodiscard]] std::uint32_t changeClass() const { return m_mask; }

private:
    TaskItemList* m_list;
    std::uint32_t m_mask;
    bool m_includeOrigin;
    std::uint32_t m_originKey;
    bool m_alsoGlobal = false;
};

}  // namespace MMS


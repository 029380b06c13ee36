/*
 * Holds roots in a doubly linked list that is searched by name or by zero-based position. The
 * define, attach and adopt calls differ only in the set-up step they pass to addRoot, which checks
 * the name, builds the root and appends it last. An entry and its root live and die together,
 * through deleteRoot or clear. Lookups return pointers the list still owns, so a caller must not
 * use one after its entry has been removed.
 */
#include "mms_RootList.h"

#include "mms_path.h"
#include "mms_Root.h"

#include <cstring>
#include <new>

namespace MMS {

namespace {

// Storage comes from mmsAlloc and the object is constructed in place, so it must be released with
// mmsDelete and not with plain delete. Null means that no memory was available and no constructor
// ran.
template <typename T, typename... Args>
T* mmsNew(Args&&... args)
{
    void* block = mmsAlloc(sizeof(T));
    return block != nullptr ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
}

template <typename T>
void mmsDelete(T* object)
{
    if (object != nullptr) {
        object->~T();
        mmsFree(object);
    }
}

}  // namespace

RootList::RootList(HResult* result, IAllocator* nodeAllocator, IAllocator* dataAllocator, IAllocator* taskAllocator)
{
    // A provider that cannot be made stays null. The object still exists then, and checkNewName
    // turns away each later addition with MMS_E_INTERNAL.
    m_nodeMemory = mmsNew<SharedMemWrapper>(nodeAllocator);
    m_dataMemory = mmsNew<SharedMemWrapper>(dataAllocator);
    m_taskMemory = mmsNew<SharedMemWrapper>(taskAllocator);
    if (result != nullptr) {
        *result = m_nodeMemory != nullptr && m_dataMemory != nullptr && m_taskMemory != nullptr ? MMS_OK
                                                                                               : MMS_E_INTERNAL;
    }
}

RootList::~RootList()
{
    // The roots were built on the three providers, so they must be gone before the providers are
    // deleted.
    clear();
    mmsDelete(m_nodeMemory);
    mmsDelete(m_dataMemory);
    mmsDelete(m_taskMemory);
}

void RootList::destroyRoot(Root* root)
{
    mmsDelete(root);
}

RootList::Entry* RootList::findEntry(const char* rootName) const
{
    const std::uint32_t len = nameLength(rootName);
    for (Entry* e = m_first; e != nullptr; e = e->next) {
        if (nameEquals(e->name, rootName, len)) {
            return e;
        }
    }
    return nullptr;
}

HResult RootList::checkNewName(const char* rootName) const
{
    const std::uint32_t len = nameLength(rootName);
    // An accepted name is shorter than NAME_SIZE, so it fits the fixed array in Entry with at
    // least one byte to spare.
    if (len == 0 || len >= NAME_SIZE) {
        return MMS_E_ARGUMENT;
    }
    if (findEntry(rootName) != nullptr) {
        return MMS_E_EXISTS;
    }
    if (m_nodeMemory == nullptr || m_dataMemory == nullptr || m_taskMemory == nullptr) {
        return MMS_E_INTERNAL;
    }
    return MMS_OK;
}

// Expects a name that checkNewName has accepted, as neither length nor uniqueness is tested again.
// On failure the root still belongs to the caller.
HResult RootList::append(const char* rootName, Root* root)
{
    auto* entry = static_cast<Entry*>(mmsAlloc(sizeof(Entry)));
    if (entry == nullptr) {
        return MMS_E_NOMEMORY;
    }
    entry->previous = nullptr;
    entry->next = nullptr;
    entry->root = root;
    (void)copyName(entry->name, rootName);
    if (m_first == nullptr) {
        m_first = entry;
        return MMS_OK;
    }
    // Walking to the tail keeps the entries in the order they were added, which is the order the
    // index lookups count in.
    Entry* last = m_first;
    while (last->next != nullptr) {
        last = last->next;
    }
    last->next = entry;
    entry->previous = last;
    return MMS_OK;
}

template <typename SetUp>
HResult RootList::addRoot(const char* rootName, SetUp setUp)
{
    HResult r = checkNewName(rootName);
    if (hlib_failed(r)) {
        return r;
    }
    Root* root = mmsNew<Root>(m_nodeMemory, m_dataMemory, m_taskMemory);
    if (root == nullptr) {
        return MMS_E_NOMEMORY;
    }
    // The root joins the list only after its set-up succeeded, so no lookup can return a
    // half-built one. A failed append takes the same way out as a failed set-up.
    r = setUp(root);
    if (hlib_succeeded(r)) {
        r = append(rootName, root);
    }
    if (hlib_failed(r)) {
        destroyRoot(root);
    }
    return r;
}

HResult RootList::defineRoot(const char* rootName, const char* functionName, std::uint32_t collections,
                             std::uint32_t parameters, std::uint32_t stringSize)
{
    return addRoot(rootName,
                   [&](Root* root) { return root->define(functionName, collections, parameters, stringSize); });
}

HResult RootList::attachRoot(const char* rootName, const RootMemoryInfo& info)
{
    return addRoot(rootName, [&](Root* root) { return root->attach(info); });
}

HResult RootList::adoptRoot(const char* rootName, const RootMemoryInfo& info, std::uint32_t adoptFlags,
                            bool owningLists)
{
    return addRoot(rootName, [&](Root* root) { return root->adopt(info, adoptFlags, owningLists); });
}

HResult RootList::deleteRoot(const char* rootName)
{
    Entry* e = findEntry(rootName);
    if (e == nullptr) {
        return MMS_OK;
    }
    // Only the first entry has no predecessor, so in that case the list head moves on instead.
    if (e->previous != nullptr) {
        e->previous->next = e->next;
    } else {
        m_first = e->next;
    }
    if (e->next != nullptr) {
        e->next->previous = e->previous;
    }
    destroyRoot(e->root);
    mmsFree(e);
    return MMS_OK;
}

void RootList::clear()
{
    while (m_first != nullptr) {
        Entry* e = m_first;
        // The head moves on before the entry is freed, because its next link cannot be read
        // afterwards.
        m_first = e->next;
        destroyRoot(e->root);
        mmsFree(e);
    }
}

Root* RootList::getFirstRoot() const
{
    return m_first != nullptr ? m_first->root : nullptr;
}

// An index past the end gives null. Positions shift on deletion: with A, B and C, index 1 is B,
// and once B is deleted it is C.
Root* RootList::getRoot(std::uint32_t index) const
{
    Entry* e = m_first;
    for (std::uint32_t i = 0; e != nullptr && i < index; ++i) {
        e = e->next;
    }
    return e != nullptr ? e->root : nullptr;
}

Root* RootList::findRoot(const char* rootName) const
{
    Entry* e = findEntry(rootName);
    return e != nullptr ? e->root : nullptr;
}

HResult RootList::getRootName(char* out24, std::uint32_t index) const
{
    if (out24 == nullptr) {
        return MMS_E_ARGUMENT;
    }
    Entry* e = m_first;
    for (std::uint32_t i = 0; e != nullptr && i < index; ++i) {
        e = e->next;
    }
    if (e == nullptr) {
        return MMS_E_NOTFOUND;
    }
    // Copies the whole array whatever the length of the name, so out24 must have room for
    // NAME_SIZE bytes.
    std::memcpy(out24, e->name, NAME_SIZE);
    return MMS_OK;
}

std::uint32_t RootList::getRootCount() const
{
    std::uint32_t n = 0;
    for (Entry* e = m_first; e != nullptr; e = e->next) {
        ++n;
    }
    return n;
}

}  // namespace MMS

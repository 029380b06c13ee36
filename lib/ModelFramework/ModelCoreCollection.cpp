/*
 * Joins several model data collections under one path space and one address space, each core
 * sitting in a slot with a path of its own. An index address here is the slot number followed by
 * the core's own address, which starts with its level count. Most calls find the slot, strip its
 * number or path prefix and forward the rest to the core. A path has to be entered with addPath
 * before addCore can fill its slot. For observers the collection registers itself with the core,
 * and onChangeModelNode puts the slot number back in front before passing a change on.
 */
#include "ModelCoreCollection.h"

#include "ModelFrameworkResult.h"

#include <cstring>

namespace ModelFramework {

namespace {

// Length of the text up to its terminator, but at most length, so callers may pass a piece of a
// longer string without a terminator.
unsigned collectionTextLength(const char* text, unsigned length)
{
    unsigned n = 0;
    // The bound is tested first, so text[length] is not read.
    while (n < length && text[n] != '\0') {
        ++n;
    }
    return n;
}

}  // namespace

// Maps a path to a slot number, to TOP_LEVEL for an empty text or "/", or to kNoSlot. With exact
// set the text is the slot's path itself and rest stays null; otherwise rest points into the
// caller's text behind the separating "/". With a slot "Data", the text "Data/x" gives rest "x"
// and restLength 6 - 4 - 1 = 1, while "Data/" is not exact and gives a restLength of 0.
std::uint32_t ModelCoreCollection::findSlot(const char* text, unsigned length, const char** rest,
                                            unsigned* restLength, bool* exact) const
{
    *rest = nullptr;
    *restLength = 0;
    *exact = false;
    if (text == nullptr) {
        return kNoSlot;
    }
    const unsigned n = collectionTextLength(text, length);
    if (n == 0 || (n == 1 && text[0] == '/')) {
        return TOP_LEVEL;
    }
    // Slots are tried in the order they were added and the first match wins, which matters when
    // one slot's path is the beginning of another's.
    for (std::uint32_t i = 0; i < m_slots.size(); ++i) {
        const std::string& path = m_slots[i].path;
        if (path.size() > n || std::memcmp(text, path.data(), path.size()) != 0) {
            continue;
        }
        if (path.size() == n) {
            *exact = true;
            return i;
        }
        // The "/" is required so that a slot "Data" does not catch "Data2/x". The path is shorter
        // than n at this point, so the index lies inside the text.
        if (text[path.size()] == '/') {
            *rest = text + path.size() + 1;
            *restLength = n - static_cast<unsigned>(path.size()) - 1;
            return i;
        }
    }
    return kNoSlot;
}

// Common check for calls by index address: on MF_OK core is set and the caller passes on
// indexAddress + 1 with wordCount - 1. At least two words are needed, the slot number and the
// core's level count. On failure core is null.
HResult ModelCoreCollection::forwardTarget(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                           IModelDataCollection** core) const
{
    *core = nullptr;
    if (indexAddress == nullptr) {
        return MF_E_DENIED;
    }
    if (wordCount <= 1) {
        return MF_E_NO_SOURCE;
    }
    if (indexAddress[0] >= m_slots.size()) {
        return MF_E_RANGE;
    }
    if (m_slots[indexAddress[0]].core == nullptr) {
        return MF_E_NO_SOURCE;
    }
    *core = m_slots[indexAddress[0]].core;
    return MF_OK;
}

// Creates an empty slot. The slot number is its position in m_slots, and slots are only appended
// here, so index addresses already handed out keep their meaning. A path that is already present
// is refused.
HResult ModelCoreCollection::addPath(const char* path)
{
    if (path == nullptr) {
        return MF_E_DENIED;
    }
    for (const Slot& slot : m_slots) {
        if (slot.path == path) {
            return MF_E_REFUSED_BY_FIELD;
        }
    }
    m_slots.push_back(Slot{nullptr, path});
    return MF_OK;
}

// Puts a core into the slot whose path equals path exactly. Refused when no such slot exists, when
// it is already filled or when core is null.
HResult ModelCoreCollection::addCore(IModelDataCollection* core, const char* path)
{
    if (path == nullptr) {
        return MF_E_DENIED;
    }
    for (Slot& slot : m_slots) {
        if (slot.path != path) {
            continue;
        }
        if (slot.core != nullptr || core == nullptr) {
            return MF_E_REFUSED_BY_FIELD;
        }
        // Must be set before onChangeModelNode is called, which finds the slots to notify by
        // comparing their core with the sender.
        slot.core = core;
        // One word more than the core needs, for the slot number in front: a core with 5 words
        // makes 6. m_addressLength keeps the largest such value, so one buffer size fits the
        // addresses of every core added.
        const std::uint32_t length = core->getAddressLength(nullptr) + 1;
        if (length > m_addressLength) {
            m_addressLength = length;
        }
        const std::uint32_t top[1] = {0};
        (void)onChangeModelNode(core, top, 1, MF_REASON_DETACHED);
        return MF_OK;
    }
    return MF_E_REFUSED_BY_FIELD;
}

// Empties the first slot that holds the core; the slot and its path stay and can take a core again
// through addCore. The core object itself is not deleted.
HResult ModelCoreCollection::removeCore(IModelDataCollection* core)
{
    for (std::uint32_t i = 0; i < m_slots.size(); ++i) {
        // The null test keeps a null core from matching an empty slot.
        if (core == nullptr || m_slots[i].core != core) {
            continue;
        }
        // The order matters: observers of the slot's top node are told while the slot still holds
        // the core, because onChangeModelNode looks it up by that pointer. Then the registrations
        // are withdrawn from the core, and only then is the pointer dropped.
        const std::uint32_t top[1] = {0};
        (void)onChangeModelNode(core, top, 1, MF_REASON_DETACHED);
        for (auto it = m_observers.begin(); it != m_observers.end();) {
            // The first key word is the slot number; the words behind it are the address under
            // which the collection registered with the core.
            if (it->first[0] == i) {
                (void)core->removeNodeObserver(this, it->first.data() + 1,
                                               static_cast<std::uint32_t>(it->first.size() - 1));
                it = m_observers.erase(it);
            } else {
                ++it;
            }
        }
        m_slots[i].core = nullptr;
        return MF_OK;
    }
    return MF_E_NO_SOURCE;
}

// Decides by the text alone: without a ":" it counts as a node. No slot is looked up, so an
// unknown path is a node as well.
bool ModelCoreCollection::isNodeAddress(const char* text, unsigned length)
{
    if (text == nullptr) {
        return false;
    }
    const unsigned n = collectionTextLength(text, length);
    return std::memchr(text, ':', n) == nullptr;
}

HResult ModelCoreCollection::getModelData(IModelData** out, const std::uint32_t* indexAddress,
                                          std::uint32_t wordCount)
{
    if (indexAddress == nullptr) {
        return MF_E_DENIED;
    }
    if (wordCount <= 1) {
        return MF_E_NO_SOURCE;
    }
    // Tested before forwardTarget, which has no case for TOP_LEVEL and would judge it as an
    // ordinary slot number.
    if (indexAddress[0] == TOP_LEVEL) {
        return MF_E_WRONG_KIND;
    }
    IModelDataCollection* core = nullptr;
    const HResult r = forwardTarget(indexAddress, wordCount, &core);
    if (hlib_failed(r)) {
        return r;
    }
    return core->getModelData(out, indexAddress + 1, wordCount - 1);
}

// Clears out first, so a failure found here leaves a null handle. The path of a slot itself is a
// node and has no handle, hence MF_E_WRONG_KIND. The core gets the rest without the leading "/".
HResult ModelCoreCollection::getModelDataByPath(IModelData** out, const char* text, unsigned length)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    const char* rest = nullptr;
    unsigned restLength = 0;
    bool exact = false;
    const std::uint32_t slot = findSlot(text, length, &rest, &restLength, &exact);
    if (slot == kNoSlot || slot == TOP_LEVEL) {
        return MF_E_RANGE;
    }
    if (exact) {
        return MF_E_WRONG_KIND;
    }
    if (m_slots[slot].core == nullptr) {
        return MF_E_NO_SOURCE;
    }
    return m_slots[slot].core->getModelDataByPath(out, rest, restLength);
}

HResult ModelCoreCollection::setValue(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                      const HVariant& value, unsigned writer)
{
    IModelDataCollection* core = nullptr;
    const HResult r = forwardTarget(indexAddress, wordCount, &core);
    if (hlib_failed(r)) {
        return r;
    }
    // The core's write passes the user-level gate.
    return core->setValue(indexAddress + 1, wordCount - 1, value, writer);
}

HVariant ModelCoreCollection::getValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, bool clear,
                                       unsigned char* writerOut, HResult* err)
{
    IModelDataCollection* core = nullptr;
    const HResult r = forwardTarget(indexAddress, wordCount, &core);
    if (hlib_failed(r)) {
        // Only a missing address keeps its own code. A slot number out of range is reported as
        // MF_E_NO_SOURCE, unlike in setValue, which hands on MF_E_RANGE.
        setError(err, r == MF_E_DENIED ? MF_E_DENIED : MF_E_NO_SOURCE);
        return HVariant();
    }
    return core->getValue(indexAddress + 1, wordCount - 1, clear, writerOut, err);
}

std::uint32_t ModelCoreCollection::getLevelCount(const std::uint32_t* indexAddress, std::uint32_t wordCount)
{
    IModelDataCollection* core = nullptr;
    // There is no error output, so a failed check shows only as 0 levels.
    if (hlib_failed(forwardTarget(indexAddress, wordCount, &core))) {
        return 0;
    }
    return core->getLevelCount(indexAddress + 1, wordCount - 1);
}

std::uint32_t ModelCoreCollection::getIndexCount(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                                 std::uint32_t level, HResult* err)
{
    IModelDataCollection* core = nullptr;
    const HResult r = forwardTarget(indexAddress, wordCount, &core);
    if (hlib_failed(r)) {
        setError(err, r == MF_E_DENIED ? MF_E_DENIED : MF_E_NO_SOURCE);
        return 0;
    }
    return core->getIndexCount(indexAddress + 1, wordCount - 1, level, err);
}

std::uint32_t ModelCoreCollection::getAddressIndex(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                                   std::uint32_t level, HResult* err)
{
    IModelDataCollection* core = nullptr;
    const HResult r = forwardTarget(indexAddress, wordCount, &core);
    if (hlib_failed(r)) {
        setError(err, r == MF_E_DENIED ? MF_E_DENIED : MF_E_NO_SOURCE);
        return 0;
    }
    return core->getAddressIndex(indexAddress + 1, wordCount - 1, level, err);
}

HResult ModelCoreCollection::setAddressIndex(std::uint32_t* indexAddress, std::uint32_t wordCount,
                                             std::uint32_t level, std::uint32_t index)
{
    if (indexAddress == nullptr) {
        return MF_E_DENIED;
    }
    if (wordCount <= 1) {
        return MF_E_NO_SOURCE;
    }
    // Word 1 is the core's level count. With 0 the address names the slot itself and has no index
    // to set. This is tested before the slot number, so it also decides for an invalid slot.
    if (indexAddress[1] == 0) {
        return MF_E_WRONG_KIND;
    }
    IModelDataCollection* core = nullptr;
    const HResult r = forwardTarget(indexAddress, wordCount, &core);
    if (hlib_failed(r)) {
        return r;
    }
    return core->setAddressIndex(indexAddress + 1, wordCount - 1, level, index);
}

std::uint32_t ModelCoreCollection::getAddressLength(HResult* err)
{
    setError(err, MF_OK);
    return m_addressLength;
}

// Turns a path into an index address, with the slot in out[0] and the core's address from out[1]
// on. With "Data" as slot 1, "Data" gives {1, 0}, and for "Data/x" the core parses "x" into out +
// 1 with one word less of capacity.
HResult ModelCoreCollection::parseAddress(std::uint32_t* out, std::uint32_t capacity, const char* text,
                                          unsigned maxLength)
{
    if (out == nullptr || text == nullptr) {
        return MF_E_DENIED;
    }
    if (capacity < 2) {
        return MF_E_BUFFER;
    }
    const char* rest = nullptr;
    unsigned restLength = 0;
    bool exact = false;
    const std::uint32_t slot = findSlot(text, maxLength, &rest, &restLength, &exact);
    // Both words are written before the result is judged: the level count 0 completes the address
    // for the top level and for a slot's own path, and a failed lookup leaves kNoSlot in out[0].
    out[1] = 0;
    out[0] = slot;
    if (slot == TOP_LEVEL) {
        return MF_OK;
    }
    if (slot == kNoSlot) {
        return MF_E_RANGE;
    }
    if (exact) {
        return MF_OK;
    }
    if (m_slots[slot].core == nullptr) {
        return MF_E_NO_SOURCE;
    }
    return m_slots[slot].core->parseAddress(out + 1, capacity - 1, rest, restLength);
}

// At the top level the children are the slots, counted whether or not they hold a core. Below that
// the core answers for its part of the path.
std::uint32_t ModelCoreCollection::getChildCount(const char* path, unsigned maxLength, HResult* err)
{
    if (path == nullptr) {
        setError(err, MF_E_DENIED);
        return 0;
    }
    if (maxLength == 0) {
        setError(err, MF_E_RANGE);
        return 0;
    }
    const char* rest = nullptr;
    unsigned restLength = 0;
    bool exact = false;
    const std::uint32_t slot = findSlot(path, maxLength, &rest, &restLength, &exact);
    if (slot == TOP_LEVEL) {
        setError(err, MF_OK);
        return static_cast<std::uint32_t>(m_slots.size());
    }
    if (slot == kNoSlot) {
        setError(err, MF_E_RANGE);
        return 0;
    }
    if (m_slots[slot].core == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return 0;
    }
    // The core sees the path from the "/" after the slot's path.
    const char* sub = exact ? "" : rest - 1;
    // rest - 1 is the "/" that findSlot matched, so it lies inside the caller's text. For
    // "Data/x/y" rest is "x/y" with length 3, and the core sees "/x/y" with length 4.
    const unsigned subLength = exact ? 0 : restLength + 1;
    // Only the exact case yields 0. It is raised to 1 because a length of 0 would read as an
    // invalid argument, as it does at the top of this method.
    return m_slots[slot].core->getChildCount(sub, subLength == 0 ? 1 : subLength, err);
}

const char* ModelCoreCollection::getChildName(const char* path, unsigned length, std::uint32_t childIndex,
                                              unsigned* nameSize, HResult* err)
{
    if (nameSize != nullptr) {
        *nameSize = 0;
    }
    if (path == nullptr) {
        setError(err, MF_E_DENIED);
        return "";
    }
    if (length == 0) {
        setError(err, MF_E_RANGE);
        return "";
    }
    const char* rest = nullptr;
    unsigned restLength = 0;
    bool exact = false;
    const std::uint32_t slot = findSlot(path, length, &rest, &restLength, &exact);
    if (slot == TOP_LEVEL) {
        if (childIndex >= m_slots.size()) {
            setError(err, MF_E_RANGE);
            return "";
        }
        // The size includes the terminator: "Data" reports 5. The returned pointer refers to the
        // slot's own string, not to a copy.
        if (nameSize != nullptr) {
            *nameSize = static_cast<unsigned>(m_slots[childIndex].path.size() + 1);
        }
        setError(err, MF_OK);
        return m_slots[childIndex].path.c_str();
    }
    if (slot == kNoSlot) {
        setError(err, MF_E_RANGE);
        return "";
    }
    if (m_slots[slot].core == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return "";
    }
    const char* sub = exact ? "/" : rest - 1;
    const unsigned subLength = exact ? 1 : restLength + 1;
    return m_slots[slot].core->getChildName(sub, subLength, childIndex, nameSize, err);
}

std::uint32_t ModelCoreCollection::getChildArraySize(const char* path, unsigned length, std::uint32_t childIndex,
                                                     HResult* err)
{
    if (path == nullptr) {
        setError(err, MF_E_DENIED);
        return 0;
    }
    if (length == 0) {
        setError(err, MF_E_RANGE);
        return 0;
    }
    const char* rest = nullptr;
    unsigned restLength = 0;
    bool exact = false;
    const std::uint32_t slot = findSlot(path, length, &rest, &restLength, &exact);
    if (slot == kNoSlot) {
        setError(err, MF_E_RANGE);
        return 0;
    }
    // A slot is not an array element of anything, so the top level has no size to report and
    // answers like a slot without a core.
    if (slot == TOP_LEVEL || m_slots[slot].core == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return 0;
    }
    const char* sub = exact ? "/" : rest - 1;
    const unsigned subLength = exact ? 1 : restLength + 1;
    return m_slots[slot].core->getChildArraySize(sub, subLength, childIndex, err);
}

// Compares the cores rather than the slot numbers, so addresses through two slots that hold the
// same core can name the same node. The core then compares the parts behind the slot number.
bool ModelCoreCollection::isSameNode(const std::uint32_t* a, const std::uint32_t* b)
{
    if (a == nullptr || b == nullptr || a[0] >= m_slots.size() || b[0] >= m_slots.size()) {
        return false;
    }
    IModelDataCollection* core = m_slots[a[0]].core;
    if (core == nullptr || core != m_slots[b[0]].core) {
        return false;
    }
    return core->isSameNode(a + 1, b + 1);
}

HResult ModelCoreCollection::addNodeObserver(IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                                             std::uint32_t wordCount)
{
    if (indexAddress == nullptr) {
        return MF_E_DENIED;
    }
    if (wordCount < 2) {
        return MF_E_NO_SOURCE;
    }
    const std::uint32_t slot = indexAddress[0];
    const std::uint32_t levels = indexAddress[1];
    if (slot != TOP_LEVEL) {
        if (slot >= m_slots.size()) {
            return MF_E_RANGE;
        }
        if (m_slots[slot].core == nullptr) {
            return MF_E_NO_SOURCE;
        }
        // Slot number and level count take two words, then comes one word per level. The sum is
        // made in 64 bits because a level count of 0xffffffff would wrap to 1 in 32 bits and pass.
        if (static_cast<std::uint64_t>(levels) + 2 > wordCount) {
            return MF_E_RANGE;
        }
        // The collection registers itself, not the caller's observer, and does so before storing
        // the entry: if the core refuses, nothing is left behind in m_observers.
        const HResult r = m_slots[slot].core->addNodeObserver(this, indexAddress + 1, wordCount - 1);
        if (hlib_failed(r)) {
            return r;
        }
    } else if (levels != 0) {
        return MF_E_RANGE;
    }
    // The key takes just the words in use: {1, 2, 5, 0, 9} has 2 levels, so the key is {1, 2, 5,
    // 0} and the surplus word plays no part.
    std::vector<Entry>& list = m_observers[Key(indexAddress, indexAddress + levels + 2)];
    for (const Entry& entry : list) {
        if (entry.observer == observer) {
            return MF_OK;
        }
    }
    // Entries freed by removeNodeObserver are reused before the list grows. A new entry starts
    // unarmed, so an observer added during a notification is not called in that round.
    for (Entry& entry : list) {
        if (entry.observer == nullptr) {
            entry = Entry{observer, false};
            return MF_OK;
        }
    }
    const std::size_t first = list.size();
    // Grows from 0 to 4 and then doubles, filling up with free entries. The fifth observer makes
    // the list 8 long and takes index 4.
    list.resize(first == 0 ? 4 : first * 2, Entry{nullptr, false});
    list[first] = Entry{observer, false};
    return MF_OK;
}

HResult ModelCoreCollection::removeNodeObserver(IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                                                std::uint32_t wordCount)
{
    if (indexAddress == nullptr) {
        return MF_E_DENIED;
    }
    if (wordCount < 2) {
        return MF_E_NO_SOURCE;
    }
    const std::uint32_t slot = indexAddress[0];
    if (slot != TOP_LEVEL && slot >= m_slots.size()) {
        return MF_E_RANGE;
    }
    const std::uint32_t levels = indexAddress[1];
    // addNodeObserver refuses such an address, so nothing can be registered under it and there is
    // nothing to remove.
    if (static_cast<std::uint64_t>(levels) + 2 > wordCount) {
        return MF_OK;
    }
    auto it = m_observers.find(Key(indexAddress, indexAddress + levels + 2));
    if (it == m_observers.end()) {
        return MF_OK;
    }
    bool any = false;
    for (Entry& entry : it->second) {
        if (entry.observer == observer) {
            // The entry is blanked instead of erased, so the positions of the others stay put for
            // a notification loop that may be running over this list.
            entry = Entry{nullptr, false};
        }
        any = any || entry.observer != nullptr;
    }
    // The collection holds one registration with the core on behalf of all observers of the node,
    // so it is withdrawn only when the last of them is gone.
    if (!any) {
        m_observers.erase(it);
        if (slot != TOP_LEVEL && m_slots[slot].core != nullptr) {
            (void)m_slots[slot].core->removeNodeObserver(this, indexAddress + 1, wordCount - 1);
        }
    }
    return MF_OK;
}

// Receives a core's change and passes it to the observers of exactly that node, with the
// collection as sender. Malformed addresses are ignored, and the observers' results are dropped,
// so the answer is MF_OK in every case.
HResult ModelCoreCollection::onChangeModelNode(IModelDataCollection* sender, const std::uint32_t* indexAddress,
                                               std::uint32_t wordCount, unsigned reason)
{
    if (sender == this || indexAddress == nullptr || wordCount == 0) {
        return MF_OK;
    }
    const std::uint32_t levels = indexAddress[0];
    if (static_cast<std::uint64_t>(levels) + 1 > wordCount) {
        return MF_OK;
    }
    // The search goes on after a match, since the same core may sit in more than one slot.
    for (std::uint32_t slot = 0; slot < m_slots.size(); ++slot) {
        if (m_slots[slot].core != sender) {
            continue;
        }
        Key key;
        key.push_back(slot);
        key.insert(key.end(), indexAddress, indexAddress + levels + 1);
        auto it = m_observers.find(key);
        if (it == m_observers.end()) {
            continue;
        }
        // The key stops after the levels, while the observers get all words of the sender. From
        // slot 1, the address {1, 4, 0} is looked up as {1, 1, 4} and delivered as {1, 1, 4, 0}
        // with a count of 4.
        std::vector<std::uint32_t> full;
        full.push_back(slot);
        full.insert(full.end(), indexAddress, indexAddress + wordCount);
        // Marks those present now as due for a call. The flag, not the position, decides who is
        // called, since callbacks may change the list.
        for (Entry& entry : it->second) {
            entry.armed = entry.observer != nullptr;
        }
        for (std::size_t i = 0;; ++i) {
            // Looked up afresh on each pass, because a callback may have removed the last observer
            // and with it the list, or made the list grow.
            it = m_observers.find(key);
            if (it == m_observers.end() || i >= it->second.size()) {
                break;
            }
            Entry& entry = it->second[i];
            if (entry.observer == nullptr || !entry.armed) {
                continue;
            }
            // Cleared before the call, as the callback may invalidate the reference to the entry.
            // If a callback triggers another change of the same node, the inner run arms and
            // serves the observers, and the outer run then skips those already served.
            entry.armed = false;
            (void)entry.observer->onChangeModelNode(this, full.data(), wordCount + 1, reason);
        }
        it = m_observers.find(key);
        if (it != m_observers.end()) {
            bool any = false;
            for (const Entry& entry : it->second) {
                any = any || entry.observer != nullptr;
            }
            if (!any) {
                m_observers.erase(it);
            }
        }
    }
    return MF_OK;
}

}  // namespace ModelFramework

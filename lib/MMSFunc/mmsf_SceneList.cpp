/*
 * Keeps the scenes of one bank in step between the files of its folder, the bank's slots in the
 * live memory and an observer. The file name slots decide which file stands at which numbered
 * place; m_items holds the opened scenes at positions of its own, reached through handles of
 * position plus file name. Store, copy and remove bring the new file into being or move the old
 * one before they change the slot, and keep a displaced scene in an undo file. Changes from
 * outside come through onTreeChanged and checkModification, which judge a place's file as scene,
 * damaged, unsettled or gone. Most changes end in onLibraryAction, which tells the observer and
 * lets publishSlots rebuild the display slots from the items. initialize has to run first, since
 * it sets the folder, fields and slot addresses the rest works with.
 */
#include "mmsf_SceneList.h"

#include "dbgc_DataLogger.h"
#include "fcache_UnsettledRecord.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "fsw_path.h"
#include "hlib_debug.h"
#include "hlib_refusal.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mmsf_BackupFile.h"
#include "mmsf_Clock.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FileSwap.h"
#include "mmsf_MemoryLayout.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_StartRecovery.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <tuple>

namespace MMSFUNC {

namespace {

// The loops below join the results of single elements with |. Success is 0, so one failure among
// many successes stays visible in the sum, and the caller then folds whatever mix came out into
// this one code.
constexpr HResult kSceneListFail = 0x80000000u;
// Given when the list is not ready or has no room for another scene, so that a caller can tell a
// refusal from an operation that was tried and failed.
constexpr HResult kSceneListNotAllowed = 0x80000001u;
constexpr HResult kSceneListNoItem = 0x8000000au;
// The names sceneMakeFileName gives have 36 characters, and one " (2)" added by
// sceneMakeUniqueName makes 40, which still fits whole. The slot is later compared with the file's
// full name, so a name has to fit here to be found again.
constexpr std::uint32_t kSceneFileNameSlotBytes = 40;

// Atomic because it is installed from outside the list; initialize loads it once and fails while
// it is still null.
std::atomic<SceneListImplMaker> g_mmsfSceneListMaker{nullptr};

// The attributes themselves are thrown away; what counts is whether they could be read. A path
// whose attributes cannot be read, for whatever reason, therefore counts as absent.
bool sceneListFileExists(const std::string& path)
{
    int attributes = 0;
    return !hlib_failed(fsw_getAttributes(&attributes, path.c_str()));
}

// Turns the signed indices of an address into the unsigned ones the field calls take. A negative
// index means the address names no single element, and the answer is false, with the levels before
// it already written. The caller's array must have room for the address's depth.
bool sceneListElementIndices(const MMSAddress& address, std::uint32_t* indices)
{
    for (std::uint32_t level = 0; level < address.depth(); ++level) {
        const std::int32_t index = address.getIndices()[level];
        if (index < 0) {
            return false;
        }
        indices[level] = static_cast<std::uint32_t>(index);
    }
    return true;
}

// Text longer than limit is cut to its first limit bytes: with a limit of 40, a text of 50 bytes
// keeps bytes 0 to 39. The slot texts made here are cut before they reach the field.
HVariant sceneListText(const std::string& text, std::uint32_t limit)
{
    HVariant value;
    const std::string cut = text.size() > limit ? text.substr(0, limit) : text;
    (void)value.setString(cut.c_str(), static_cast<int>(limit) + 1);
    return value;
}

// A value that gives no text at all reads as the empty text, so a slot that could not be read
// looks the same to the callers as a place that names no file.
std::string sceneListVariantText(const HVariant& value)
{
    const char* text = value.toString();
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

// Takes one look at a name in the bank folder without opening it. An lstat that fails leaves the
// default entry, with stands not set. For a regular file notAFile stays empty; for the rest it
// holds the reason that is later told to the user as the damage.
BankEntry lookAtBankEntry(const std::string& path)
{
    BankEntry entry;
    struct stat st {};
    // lstat looks at the name itself, not at what a link points to; with stat a link to a scene
    // would pass as a regular file and the link case below could not occur.
    if (::lstat(path.c_str(), &st) != 0) {
        return entry;
    }
    entry.stands = true;
    entry.regular = S_ISREG(st.st_mode);
    entry.size = static_cast<std::int64_t>(st.st_size);
    // Seconds and nanoseconds become one number, so that two looks compare with one test: 5 s and
    // 20 ns give 5000000020. The status time is kept beside it because a program can set the
    // modification time back, while the status time moves on when it does.
    entry.changedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    entry.statusNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    if (S_ISDIR(st.st_mode)) {
        entry.notAFile = "it is a folder, not a file";
    } else if (S_ISLNK(st.st_mode)) {
        entry.notAFile = "it is a link, not a file";
    } else if (S_ISFIFO(st.st_mode)) {
        entry.notAFile = "it is a pipe, not a file";
    } else if (!entry.regular) {
        entry.notAFile = "it is no regular file";
    }
    return entry;
}

// Gives the words for a file that stands but did not open. One result code means that the file is
// of another sort; the remaining failures share the second text. The words end up in the log line
// and in the note kept with a file set aside.
std::string sceneFileDamageReason(HResult opened)
{
    return opened == 0x80000009u ? "it is no scene of these consoles" : "it is cut short or damaged";
}

void setSceneListImplMaker(SceneListImplMaker maker)
{
    g_mmsfSceneListMaker.store(maker);
}

// Writes one element of the live memory. The address must have a field, at least one level and no
// negative index; otherwise nothing is written. A failure of the field is folded into the list's
// own code.
HResult sceneWriteElement(const MMSAddress& address, const HVariant& value)
{
    MMS::IField* field = address.getField();
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    if (field == nullptr || address.depth() == 0 || !sceneListElementIndices(address, indices)) {
        return kSceneListFail;
    }
    const HResult r = field->setValue(value, address.getRootName(), address.getIds(), indices, address.depth(), 0,
                                      true, 0, 0, nullptr);
    return hlib_failed(r) ? kSceneListFail : 0;
}

// Writes values[i] to element i of level 1, from 0 to the highest index. Too few values write what
// there is and then fail: with a highest index of 99 and 50 values, elements 0 to 49 are written.
// Values beyond the highest index are ignored, and an element that fails does not stop the ones
// after it.
HResult sceneWriteLevel1(const MMSAddress& address, const std::vector<HVariant>& values)
{
    if (address.depth() < 2) {
        return kSceneListFail;
    }
    const std::int32_t high = address.getHighestIndex(1);
    HResult result = 0;
    for (std::int32_t i = 0; i <= high; ++i) {
        if (static_cast<std::size_t>(i) >= values.size()) {
            result = kSceneListFail;
            break;
        }
        // A copy takes the index, so the caller's address still names what it named before.
        MMSAddress element = address;
        (void)element.setIndex(1, i);
        result |= sceneWriteElement(element, values[static_cast<std::size_t>(i)]);
    }
    return hlib_failed(result) ? kSceneListFail : 0;
}

namespace {

// Element i of address's level 1 into *value (left as it is on failure).
HResult sceneReadElement(MMS::IField* field, const MMSAddress& address, std::int32_t i, HVariant* value)
{
    MMSAddress element = address;
    (void)element.setIndex(1, i);
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    if (!sceneListElementIndices(element, indices) ||
        hlib_failed(field->getValue(value, nullptr, element.getRootName(), element.getIds(), indices, element.depth(),
                                    false, 0))) {
        return kSceneListFail;
    }
    return 0;
}

}  // namespace

// Reads level 1 into *values, cleared first. It stays empty when the address has no field or fewer
// than two levels.
HResult sceneReadLevel1(const MMSAddress& address, std::vector<HVariant>* values)
{
    values->clear();
    MMS::IField* field = address.getField();
    if (field == nullptr || address.depth() < 2) {
        return kSceneListFail;
    }
    const std::int32_t high = address.getHighestIndex(1);
    HResult result = 0;
    for (std::int32_t i = 0; i <= high; ++i) {
        HVariant value;
        result |= sceneReadElement(field, address, i, &value);
        // Added even when the element could not be read: the position in the vector is the slot
        // number, and a gap would move the later file names to wrong places.
        values->push_back(value);
    }
    return hlib_failed(result) ? kSceneListFail : 0;
}

// Leaves a free name as it is; otherwise counts it up until taken says no: "a.qzs" gives "a
// (2).qzs", then "a (3).qzs". The number goes before the last dot, so the extension survives. name
// is changed only on success. The text before the dot must not be empty, so ".qzs" fails.
HResult sceneMakeUniqueName(std::string& name, const std::function<bool(const std::string&)>& taken)
{
    const std::size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    if (base.empty()) {
        // An empty base part can never be numbered into a free name.
        return kSceneListFail;
    }
    std::string candidate = name;
    // The bound keeps a taken that always says yes from looping for ever. The loop can end through
    // either test, which is why the last candidate is asked about once more below.
    for (std::uint32_t guard = 0; guard < 100000 && taken(candidate); ++guard) {
        // " (n)" at the end of the base counts on; anything else gets " (2)".
        bool numbered = false;
        if (base.size() >= 4 && base.back() == ')') {
            const std::size_t open = base.rfind(" (");
            if (open != std::string::npos && open + 2 < base.size() - 1) {
                // For "take (9)" the size is 8 and open is 4, so one character from position 6 is
                // taken: "9". The base becomes "take (10)". With "take ()" the test above fails
                // and the name gets " (2)" added instead.
                const std::string digits = base.substr(open + 2, base.size() - open - 3);
                // At most eight digits are counted on, so the largest number is 99999999 and
                // std::stoul plus one cannot overflow. A longer number is treated as ordinary text
                // and gets " (2)" behind it.
                bool allDigits = !digits.empty() && digits.size() < 9;
                for (char c : digits) {
                    allDigits = allDigits && c >= '0' && c <= '9';
                }
                if (allDigits) {
                    base = base.substr(0, open) + " (" + std::to_string(std::stoul(digits) + 1) + ")";
                    numbered = true;
                }
            }
        }
        if (!numbered) {
            base += " (2)";
        }
        candidate = base + extension;
    }
    if (taken(candidate)) {
        return kSceneListFail;
    }
    name = candidate;
    return 0;
}

// Makes 32 upper-case hex digits from 16 bytes, high half of each byte first (0x3F gives "3F"),
// and adds ".qzs", 36 characters in all. The name is not checked against the folder here;
// makeNewFileName does that.
std::string sceneMakeFileName()
{
    unsigned char id[16] = {};
    (void)os_generateUniqueId(id, 16);
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (unsigned char b : id) {
        name += kHex[b >> 4];
        name += kHex[b & 0xF];
    }
    return name + ".qzs";
}

SceneList::SceneList() : m_dir(false) {}

// Watching ends first: the folder tree reports changes to this object, and onTreeChanged works
// with the items and the rules that are dropped after it.
SceneList::~SceneList()
{
    (void)m_dir.stopWatching();
    m_items.clear();
    m_rules.reset();
}

// Gives an item tied to this folder and its fields but not yet to a file; the caller follows with
// open, store or restoreUndo. Null when memory or the implementation is lacking. m_fields and
// m_folder must be set by then.
std::unique_ptr<SceneItem> SceneList::makeItem() const
{
    std::unique_ptr<SceneItem> item(new (std::nothrow) SceneItem());
    if (item == nullptr || hlib_failed(item->create(m_fields, m_folder.c_str()))) {
        return nullptr;
    }
    return item;
}

// Binds the bank's slots, sets up the folder tree and the recall filters, and then fills the list.
// How it is filled depends on whether the slots were restored at start, since only then do they
// tell which files belong to the bank. Without a folder, a list name, a capacity above 0 or an
// installed maker it fails before anything is read from the folder.
HResult SceneList::initialize(const char* listName, const FieldCollection* fields, std::int32_t optionA,
                              MMS::Field* optionB, const char* folder, std::uint32_t capacity,
                              ILibraryListObserver* observer)
{
    if (folder == nullptr || listName == nullptr || capacity == 0) {
        return kSceneListFail;
    }
    const SceneListImplMaker maker = g_mmsfSceneListMaker.load();
    m_rules.reset(maker != nullptr ? maker() : nullptr);
    if (m_rules == nullptr) {
        return kSceneListFail;
    }
    (void)m_rules->getBankIndex(&m_bank, listName);
    // The rules know where this bank's slots lie in the field collection. The addresses are bound
    // once here and used by all later slot reads and writes, so this comes before anything that
    // calls readFileNameSlots or publishSlots.
    m_rules->bindFileNameAddress(&m_slots[kSlotFileName], m_bank, fields);
    m_rules->bindDataTypeAddress(&m_slots[kSlotDataType], m_bank, fields);
    m_rules->bindProtectAddress(&m_slots[kSlotProtect], m_bank, fields);
    m_rules->bindTitleAddress(&m_slots[kSlotTitle], m_bank, fields);
    m_rules->bindCommentAddress(&m_slots[kSlotComment], m_bank, fields);
    m_rules->bindYearAddress(&m_slots[kSlotYear], m_bank, fields);
    m_rules->bindMonthAddress(&m_slots[kSlotMonth], m_bank, fields);
    m_rules->bindDayAddress(&m_slots[kSlotDay], m_bank, fields);
    m_rules->bindHourAddress(&m_slots[kSlotHour], m_bank, fields);
    m_rules->bindMinuteAddress(&m_slots[kSlotMinute], m_bank, fields);
    m_rules->bindSecondAddress(&m_slots[kSlotSecond], m_bank, fields);
    m_rules->bindFadingAddresses(m_bank, fields);
    m_capacity = capacity;
    m_fields = fields;
    m_observer = observer;
    m_items.reserve(capacity);
    m_folder = folder;
    (void)m_dir.setName(listName);
    if (hlib_failed(m_dir.setRoot(folder, capacity + 101))) {
        return kSceneListFail;
    }
    (void)m_dir.sort(true);
    (void)m_dir.startWatching(this, true);
    (void)m_recallSafe.create(kSceneFilterRecallSafe, fields, optionA, optionB);
    (void)m_isolate.initialize(0, fields, optionA, optionB);
    (void)m_globalPaste.initialize(fields, optionA, 0);
    m_undoCache.clear();
    m_takenBack = 0;
    if (observer != nullptr && !observer->areListSlotsRestored(this)) {
        // The slots say nothing about the folder: nothing in it is garbage.
        keepUndoFiles();
        const HResult r = rescan();
        m_takenBack = takeBackUnlistedFiles();
        return hlib_failed(r) ? kSceneListFail : 0;
    }
    // The order matters: a scene stranded in an undo file goes back to its name first, because the
    // discards that follow delete the undo files. Both happen before rescan, so that a recovered
    // file is opened like any other.
    recoverUndoFiles();
    discardUndo(0);  // a temporary file of an interrupted move
    discardUndo(kSceneUndoStore);
    discardUndo(kSceneUndoRemove);
    discardUndo(kSceneUndoCopy);
    const HResult r = rescan() | clearGarbageFiles();
    return hlib_failed(r) ? kSceneListFail : 0;
}

// Gives the undo files, and the temporary one of kind 0, new names inside the bank folder, where
// takeBackUnlistedFiles then finds them as ordinary scenes. The move does not replace a file that
// stands. A file that gets no new name stays where it is.
void SceneList::keepUndoFiles()
{
    for (std::int32_t kind : {std::int32_t{0}, std::int32_t{kSceneUndoStore}, std::int32_t{kSceneUndoRemove},
                              std::int32_t{kSceneUndoCopy}}) {
        if (!undoFileExists(kind)) {
            continue;
        }
        std::string name;
        if (hlib_failed(makeNewFileName(&name))) {
            continue;
        }
        const std::string undo = sceneJoinPath(m_folder, sceneUndoFileName(kind, m_folder));
        (void)fsw_moveNoReplace(undo.c_str(), sceneJoinPath(m_folder, name).c_str());
    }
}

// Lists the scene files that no item holds: it gathers those that open, sorts them by age and
// gives them the free places from the lowest up. With places 0 and 2 in use, three files go to 1,
// 3 and 4, the oldest first. Answers how many were placed.
std::uint32_t SceneList::takeBackUnlistedFiles()
{
    if (m_rules == nullptr) {
        return 0;
    }
    struct Found {
        std::string fileName;
        FILECACHE::DateTime stamp;
        std::unique_ptr<SceneItem> item;
    };
    std::vector<Found> found;
    (void)m_dir.refresh();
    for (auto it = m_dir.begin(); it != m_dir.end(); ++it) {
        const FILECACHE::VDirTreeItem* entry = *it;
        if (entry == nullptr || entry->getKind() != FILECACHE::VDirTreeItem::kFile) {
            continue;
        }
        // The extension must be exactly "qzs" in lower case. A file that an item already holds is
        // passed over, or the same scene would stand at two places.
        const std::string name = entry->getName();
        const std::size_t dot = name.rfind('.');
        if (!isPlainSceneFileName(name) || dot == std::string::npos || name.substr(dot + 1) != "qzs" ||
            indexOfFile(name) >= 0) {
            continue;
        }
        Found f;
        f.fileName = name;
        f.item = makeItem();
        // A file that does not open as a scene stays on the disk, unlisted.
        if (f.item == nullptr || hlib_failed(f.item->open("", name.c_str(), false))) {
            continue;
        }
        (void)f.item->getTimeStamp(f.stamp, false);
        found.push_back(std::move(f));
    }
    // The tuple compares the year first and the second last. The file name at the end decides
    // between equal times, so files with the same stamp get the same order at each start.
    const auto key = [](const Found& f) {
        return std::make_tuple(f.stamp.year, f.stamp.month, f.stamp.day, f.stamp.hour, f.stamp.minute,
                               f.stamp.second, f.fileName);
    };
    std::sort(found.begin(), found.end(), [&](const Found& a, const Found& b) { return key(a) < key(b); });
    std::vector<std::string> names = readFileNameSlots();
    std::vector<bool> used(names.size(), false);
    // A slot that names a file counts as used even when no item stands for it, as with a damaged
    // file, so that its name is not written over. Items that have a place are counted as well; a
    // name without a number gives 0x80000000, which lies beyond the vector and is skipped.
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
        used[slot] = !names[slot].empty();
    }
    for (const auto& item : m_items) {
        const std::uint32_t number = item != nullptr ? m_rules->getItemNumber(item->getName()) : 0x80000000u;
        if (number < used.size()) {
            used[number] = true;
        }
    }
    std::uint32_t taken = 0;
    std::size_t slot = 0;
    for (Found& f : found) {
        // The search goes on from the last place and does not start over, since places before it
        // are used. When setName fails, the place stays free and the next file is tried there.
        while (slot < used.size() && slot < m_capacity && used[slot]) {
            ++slot;
        }
        if (slot >= used.size() || slot >= m_capacity) {
            break;  // no free slot left: the rest stays on the disk, unlisted
        }
        std::string itemName;
        (void)m_rules->makeItemName(&itemName, static_cast<std::int32_t>(slot), m_bank);
        if (hlib_failed(f.item->setName(itemName.c_str()))) {
            continue;
        }
        used[slot] = true;
        (void)addItem(std::move(f.item), 0);
        ++taken;
    }
    // Published once after the loop; addItem has already written the file name slots.
    if (taken > 0) {
        publishSlots();
    }
    return taken;
}

// m_items keeps empty positions where scenes were taken out, so its size is not the number of
// scenes and cannot be compared with the capacity.
std::uint32_t SceneList::getItemCount() const
{
    std::uint32_t count = 0;
    for (const auto& item : m_items) {
        count += item != nullptr ? 1u : 0u;
    }
    return count;
}

// Both parts of the handle must fit: the position and the file name found there. A handle (3,
// "A.qzs") gives null once position 3 is empty or holds "B.qzs", so an old handle does not reach a
// scene that took the position later. The item stays owned by the list.
SceneItem* SceneList::getItem(const ListItemHandle& handle)
{
    if (!handle.isValid() || handle.getIndex() < 0 || static_cast<std::size_t>(handle.getIndex()) >= m_items.size()) {
        return nullptr;
    }
    SceneItem* item = m_items[static_cast<std::size_t>(handle.getIndex())].get();
    return item != nullptr && item->getFileName() == handle.getName() ? item : nullptr;
}

// Answers a position in m_items, not a place number; the place comes from the item's name. -1 when
// no item holds the file.
std::int32_t SceneList::indexOfFile(const std::string& fileName) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] != nullptr && m_items[i]->getFileName() == fileName) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Item names are the names of the places, as the rules make them, so this tells which scene stands
// at a place. An invalid handle means that no opened scene does; a damaged file may still stand
// there.
ListItemHandle SceneList::handleOfName(const std::string& itemName) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] != nullptr && m_items[i]->getName() == itemName) {
            return ListItemHandle(static_cast<std::int32_t>(i), m_items[i]->getFileName());
        }
    }
    return ListItemHandle();
}

// Asks three sources, because each can know of a name the others lack: the folder tree may be
// behind the disk, and an item's file may be gone for the moment.
bool SceneList::isNameTaken(const std::string& name) const
{
    return m_dir.findFirst(0, name.c_str()) != m_dir.end() || indexOfFile(name) >= 0 ||
           sceneListFileExists(sceneJoinPath(m_folder, name));
}

// *out is written only when a free name was found.
HResult SceneList::makeNewFileName(std::string* out) const
{
    std::string name = sceneMakeFileName();
    if (!isPlainSceneFileName(name) ||
        hlib_failed(sceneMakeUniqueName(name, [this](const std::string& n) { return isNameTaken(n); }))) {
        return kSceneListFail;
    }
    *out = name;
    return 0;
}

// Names the file of a place in the live memory; an empty fileName empties the place. Fails when
// the item name has no number or the bank has no such slot. The number is widened before the
// comparison, so that a highest index of -1 (no elements) refuses even number 0.
HResult SceneList::writeFileNameSlot(const std::string& itemName, const std::string& fileName)
{
    if (m_rules == nullptr) {
        return kSceneListFail;
    }
    const std::uint32_t number = m_rules->getItemNumber(itemName);
    MMSAddress slot = m_slots[kSlotFileName];
    if (number == 0x80000000u || slot.depth() < 2 || static_cast<std::int64_t>(number) > slot.getHighestIndex(1)) {
        return kSceneListFail;
    }
    (void)slot.setIndex(1, static_cast<std::int32_t>(number));
    return sceneWriteElement(slot, sceneListText(fileName, kSceneFileNameSlotBytes));
}

// Takes a non-null item into the first empty position, or at the end, and answers the position.
// Reusing gaps keeps the other items, and the handles on them, where they are. mode 0 calls
// onAddedToList and writes the file name slot, 1 writes only the slot, 2 only calls onAddedToList,
// for a file its slot already names or one without a place.
std::int32_t SceneList::addItem(std::unique_ptr<SceneItem> item, int mode)
{
    std::size_t index = m_items.size();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == nullptr) {
            index = i;
            break;
        }
    }
    // The plain pointer is taken before the item moves into the vector, since it is needed for the
    // steps after that.
    SceneItem* raw = item.get();
    // Remembers how the file looks now, so that isAsRead can later tell whether another program
    // has changed it.
    noteRead(raw->getFileName(), lookAtBankEntry(sceneJoinPath(m_folder, raw->getFileName())));
    if (index == m_items.size()) {
        m_items.push_back(std::move(item));
    } else {
        m_items[index] = std::move(item);
    }
    if (mode == 0 || mode == 2) {
        (void)raw->onAddedToList();
    }
    if (mode == 0 || mode == 1) {
        (void)writeFileNameSlot(raw->getName(), raw->getFileName());
    }
    return static_cast<std::int32_t>(index);
}

// Takes a scene out of the list and moves its file to the undo file of undoKind. With kept given,
// the item is handed over and unretire can put it back; without, it is destroyed. The position is
// left empty rather than erased, so that other handles stay valid.
HResult SceneList::retire(const ListItemHandle& handle, std::int32_t undoKind, std::unique_ptr<SceneItem>* kept)
{
    SceneItem* item = getItem(handle);
    if (item == nullptr) {
        return kSceneListFail;
    }
    // The file moves first; the slot changes only once it has moved, so a
    // failure leaves the scene named and in place.
    const HResult r = item->moveToUndo(undoKind);
    if (hlib_failed(r)) {
        return r;
    }
    (void)writeFileNameSlot(item->getName(), std::string());
    if (kept != nullptr) {
        *kept = std::move(m_items[static_cast<std::size_t>(handle.getIndex())]);
    }
    m_items[static_cast<std::size_t>(handle.getIndex())].reset();
    (void)onLibraryAction(handle.getName().c_str(), kActionEntrySet, 0);
    return 0;
}

// The way back from retire: the undo file returns under the item's own file name, the slot names
// it again and the item takes its old position, which must still be empty. The item is used up
// even when this fails. Nothing is told to the observer and no slots are published; the caller
// sees to that.
HResult SceneList::unretire(std::int32_t index, std::unique_ptr<SceneItem> item, std::int32_t undoKind)
{
    if (item == nullptr || index < 0 || static_cast<std::size_t>(index) >= m_items.size() ||
        m_items[static_cast<std::size_t>(index)] != nullptr) {
        return kSceneListFail;
    }
    const std::string fileName = item->getFileName();
    const HResult r = item->restoreUndo(fileName, undoKind);
    if (hlib_failed(r)) {
        return r;
    }
    (void)writeFileNameSlot(item->getName(), fileName);
    m_items[static_cast<std::size_t>(index)] = std::move(item);
    return 0;
}

// A scene moved to an undo file by an operation that never finished (its
// slot, restored from the backup at start, still names the file) returns
// under its name before the undo files are dropped.
void SceneList::recoverUndoFiles()
{
    const std::vector<std::string> names = readFileNameSlots();
    for (std::int32_t kind : {kSceneUndoStore, kSceneUndoRemove, kSceneUndoCopy}) {
        if (!undoFileExists(kind)) {
            continue;
        }
        // An undo file holds one scene, so it goes to the first place whose file is missing, and
        // the search ends there. The next kind then finds that file standing and looks for another
        // gap.
        for (const std::string& name : names) {
            if (!name.empty() && isPlainSceneFileName(name) && !sceneListFileExists(sceneJoinPath(m_folder, name))) {
                const std::string undo = sceneJoinPath(m_folder, sceneUndoFileName(kind, m_folder));
                (void)fsw_move(undo.c_str(), sceneJoinPath(m_folder, name).c_str());
                break;
            }
        }
    }
}

// A kind without an undo file name, such as 4, is answered with false before the path is built,
// since an empty name would join into the bank folder's own path.
bool SceneList::undoFileExists(std::int32_t kind) const
{
    const std::string name = sceneUndoFileName(kind, m_folder);
    return !name.empty() && sceneListFileExists(sceneJoinPath(m_folder, name));
}

// Deletes the undo file and forgets which scene it belonged to, even when no file stood. An
// operation that sets m_lastStored, m_lastCopied or m_removedName for a new undo has to do so
// after its discards of that kind, or the value is lost again.
void SceneList::discardUndo(std::int32_t kind)
{
    const std::string name = sceneUndoFileName(kind, m_folder);
    const std::string path = sceneJoinPath(m_folder, name);
    if (!name.empty() && sceneListFileExists(path)) {
        (void)fsw_deleteFile(path.c_str());
    }
    if (kind == kSceneUndoStore) {
        m_lastStored.clear();
    } else if (kind == kSceneUndoRemove) {
        m_removedName.clear();
    } else if (kind == kSceneUndoCopy) {
        m_lastCopied.clear();
    }
}

// Writes the live memory as a new file for the place, then displaces what stood there: a scene
// goes to the store undo file, a damaged file is set aside, an empty place needs neither. The new
// file gets a fresh name, so the old and the new stand side by side until the change is done.
HResult SceneList::store(const char* itemName, const char* title, const char* comment, const char* owner,
                         std::int32_t, std::int32_t source, std::int32_t, std::int32_t)
{
    if (m_fields == nullptr || itemName == nullptr || title == nullptr) {
        return kSceneListFail;
    }
    if (!isReady()) {
        return kSceneListNotAllowed;
    }
    m_lastStoreFile.clear();
    // Done before the place is looked up: another program may have changed, damaged or deleted the
    // file since it was read, and the three cases below depend on what stands there now.
    judgePlace(itemName);
    const ListItemHandle existing = handleOfName(itemName);
    // Only a place without a scene adds to the count. Storing over a scene works in a full list
    // too, since one comes and one goes.
    if (!existing.isValid() && getItemCount() >= m_capacity) {
        return kSceneListNotAllowed;
    }
    std::string fileName;
    if (hlib_failed(makeNewFileName(&fileName))) {
        return kSceneListFail;
    }
    m_lastStoreFile = fileName;
    (void)onLibraryAction(fileName.c_str(), kActionBeforeStore, source);
    // The new scene is written first; the scene it replaces is retired only
    // once the new file exists.
    std::unique_ptr<SceneItem> item = makeItem();
    if (item == nullptr || hlib_failed(item->store(fileName.c_str(), itemName, title, comment, owner, source))) {
        return kSceneListFail;
    }
    // A damaged file at the place is set aside (never deleted) as the new
    // scene takes it, in one recorded change; refused or failed, the file
    // and the place stay as they were, and nothing is stored.
    DamagedScene damaged;
    std::int32_t index = -1;
    if (!existing.isValid() && findDamaged(itemName, &damaged)) {
        SceneItem* raw = item.get();
        // The first callback moves the item into the list, the second takes it out again if the
        // change fails later on. After a failure the item is therefore back in this function
        // whether or not it had been listed, and its new file can be removed.
        const HResult r = replaceDamaged(
            damaged, "scene store", [&] { index = addItem(std::move(item), 0); },
            [&] { item = std::move(m_items[static_cast<std::size_t>(index)]); }, nullptr);
        if (hlib_failed(r)) {
            (void)(item != nullptr ? item.get() : raw)->remove();
            return r;
        }
    }
    if (existing.isValid()) {
        ListItemHandle current;
        (void)getCurrentHandle(&current);
        const HResult r = retire(existing, kSceneUndoStore);
        if (hlib_failed(r)) {
            (void)item->remove();
            return r;
        }
        discardUndo(kSceneUndoRemove);
        discardUndo(kSceneUndoCopy);
        // The snapshot for undoing a recall is kept only when the scene stored over is the current
        // one, that is, the one last recalled or stored. Storing over another scene ends that
        // undo.
        if (current != existing) {
            m_undoCache.clear();
        }
    } else {
        // Nothing was displaced into a store undo file, so an older one is dropped too; otherwise
        // undoStore could bring a scene of an earlier store to this place.
        discardUndo(kSceneUndoStore);
        m_undoCache.clear();
        discardUndo(kSceneUndoRemove);
        discardUndo(kSceneUndoCopy);
    }
    // A scene that replaced a damaged file was already added by the callback above, and index then
    // holds its position.
    if (index < 0) {
        index = addItem(std::move(item), 0);
    }
    m_lastStored = ListItemHandle(index, fileName);
    m_lastRecallOrStore = 2;
    (void)onLibraryAction(fileName.c_str(), kActionAfterStore, source);
    return 0;
}

// Decides whether a recall can go ahead and leaves the result and its reason in m_lastRecallResult
// and m_lastRecallFailure. On success both are cleared, so an old failure does not linger. On a
// failure caused by a changed file, the list entry is brought up to date as well.
HResult SceneList::prepareRecall(const ListItemHandle& handle)
{
    m_lastRecallResult = 0;
    m_lastRecallFailure.clear();
    SceneItem* item = getItem(handle);
    if (item == nullptr) {
        m_lastRecallResult = kSceneListNoItem;
        m_lastRecallFailure = "the scene is gone";
        return kSceneListNoItem;
    }
    const HResult r = item->checkRecall(&m_lastRecallFailure);
    if (hlib_failed(r)) {
        m_lastRecallResult = r;
        // A file that no longer opens (cut short since, or being written by
        // another program) is judged as a change the watch reported.
        // (a scene the memory cannot take is refused as it is: its file, as
        // the list read it, is no damaged one)
        const std::string itemName = item->getName();
        const std::string fileName = item->getFileName();
        if (!isAsRead(fileName)) {
            const Verdict verdict = judgeFile(itemName, fileName, false);
            // Only these two verdicts take the scene out of the list, so only they are told. A
            // file that may still be being written is left unsettled, and checkModification comes
            // back to it.
            if (verdict == Verdict::kEmpty || verdict == Verdict::kDamaged) {
                (void)onLibraryAction(fileName.c_str(), kActionEntrySet, 0);
            }
        }
        return r;
    }
    m_lastRecallFailure.clear();
    return 0;
}

// Loads the scene into the live memory. The observer is told before and after, also when the
// recall fails part-way; a scene refused by prepareRecall brings neither message.
HResult SceneList::recall(const ListItemHandle& handle, std::int32_t source, std::int32_t, std::int32_t)
{
    // A scene the recall cannot take is refused before the recall starts:
    // nothing is told of a recall that does not happen.
    const HResult ready = prepareRecall(handle);
    if (hlib_failed(ready)) {
        return ready;
    }
    SceneItem* item = getItem(handle);
    const std::string fileName = item->getFileName();
    (void)onLibraryAction(fileName.c_str(), kActionBeforeRecall, source);
    // The memory is copied before the recall touches it. The copy serves two ends: on success it
    // becomes the snapshot for undoRecall, on failure it is written back.
    std::vector<FieldData> before;
    const bool captured = !hlib_failed(item->captureLiveData(before));
    // One active filter is enough for both to be passed on; with neither active the recall gets
    // null for both and runs unfiltered.
    const bool filtered = m_recallSafe.isActive() || m_isolate.isActive();
    const HResult r = item->recall(filtered ? &m_recallSafe : nullptr, filtered ? &m_isolate : nullptr, nullptr, source);
    if (!hlib_failed(r)) {
        if (captured) {
            m_undoCache.swap(before);
        }
        // Values the file holds outside their ranges were brought into them:
        // the recall says so beside "Recalled", by the scene and its file.
        if (const FittedValues outOfRange = item->valuesOutOfRange(); outOfRange.total() > 0) {
            std::string number;
            getItemName(number, handle);
            HVariant title;
            (void)item->getValue("Info/Title", nullptr, 0, title, 0);
            logValuesOutOfRange(__FILE__, __LINE__, "SceneList::recall", "SCENE #" + number,
                                title.toString() != nullptr ? title.toString() : "", sceneJoinPath(m_folder, fileName),
                                outOfRange);
        }
        m_lastRecalled = handle;
        m_lastRecallOrStore = 1;
    } else {
        // A recall that failed part-way gives the memory back as it was.
        if (captured) {
            (void)item->applyData(before, nullptr, source, false, false);
        }
        m_lastRecallResult = r;
        m_lastRecallFailure = "its memory could not be taken";
    }
    (void)onLibraryAction(fileName.c_str(), kActionAfterRecall, source);
    return r;
}

// Tells whether a scene file could be recalled, without adding it to the list or changing the live
// memory. The file may lie in another folder: "/a/b.qzs" makes an item for "/a" and opens "b.qzs".
// *reason is written only on failure. origin, when given, is the path named in the log in place of
// path.
HResult SceneList::checkSceneFile(const std::string& path, std::string* reason, const std::string& origin) const
{
    std::string why;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::unique_ptr<SceneItem> item(new (std::nothrow) SceneItem());
    HResult r = kSceneListFail;
    if (m_fields == nullptr || item == nullptr || hlib_failed(item->create(m_fields, folder.c_str()))) {
        why = "the scene list is not open";
    } else {
        // Opened with its data kept, so that the images are at hand for the check that follows.
        // The item is a local one and goes with the end of the function.
        r = item->open("", name.c_str(), true);
        if (r == 0x80000009u) {
            why = "it is no scene of these consoles";
        } else if (hlib_failed(r)) {
            why = "it cannot be read as a scene";
        } else {
            r = item->checkRecall(&why);
            // Taken, and told: its recall brings these into their ranges.
            if (!hlib_failed(r) && item->valuesOutOfRange().total() > 0) {
                const std::string& told = origin.empty() ? path : origin;
                const std::size_t cut = told.rfind('/');
                logValuesOutOfRange(__FILE__, __LINE__, "SceneList::checkSceneFile", "",
                                    cut == std::string::npos ? told : told.substr(cut + 1), told,
                                    item->valuesOutOfRange());
            }
        }
    }
    if (hlib_failed(r) && reason != nullptr) {
        *reason = why;
    }
    return hlib_failed(r) ? kSceneListFail : 0;
}

HResult SceneList::resetFilters(std::int32_t source)
{
    // The single | makes both resets run even when the first one fails.
    const HResult r = m_recallSafe.reset() | m_isolate.reset(source);
    return hlib_failed(r) ? kSceneListFail : 0;
}

HResult SceneList::findItem(ListItemHandle* out, const char* itemName)
{
    if (out == nullptr) {
        return kSceneListFail;
    }
    *out = itemName != nullptr ? handleOfName(itemName) : ListItemHandle();
    return out->isValid() ? 0 : kSceneListFail;
}

// Refuses a name that another scene carries, while a scene may be given its own name again. The
// file keeps its name, which is why the old handle is still good for the message below.
HResult SceneList::rename(const ListItemHandle& handle, const char* newItemName)
{
    SceneItem* item = getItem(handle);
    if (item == nullptr || newItemName == nullptr) {
        return kSceneListFail;
    }
    const ListItemHandle other = handleOfName(newItemName);
    if (other.isValid() && other != handle) {
        return kSceneListFail;
    }
    const HResult r = item->setName(newItemName);
    if (hlib_failed(r)) {
        return r;
    }
    (void)onLibraryAction(handle.getName().c_str(), kActionChanged, 0);
    return 0;
}

// Starts a run of changes: while m_editing is set, setValue does not tell the observer. The flag
// belongs to the list, not to one scene, and does not count, so one endEdit ends it. The data is
// loaded first when the scene holds none.
HResult SceneList::beginEdit(const ListItemHandle& handle)
{
    if (!isReady()) {
        return kSceneListNotAllowed;
    }
    SceneItem* item = getItem(handle);
    if (item == nullptr) {
        return kSceneListFail;
    }
    if (!item->hasData()) {
        (void)item->reload();
    }
    m_editing = true;
    return 0;
}

HResult SceneList::endEdit(const ListItemHandle& handle)
{
    if (!isReady()) {
        return kSceneListNotAllowed;
    }
    SceneItem* item = getItem(handle);
    if (item == nullptr) {
        return kSceneListFail;
    }
    // One message stands for the whole run of changes. The scene is then saved, and the answer
    // depends on that save.
    if (m_editing) {
        (void)onLibraryAction(handle.getName().c_str(), kActionChanged, 0);
    }
    m_editing = false;
    return hlib_failed(item->save()) ? kSceneListFail : 0;
}

// Changes the scene in memory; this function itself does not save it. Outside an edit each call
// tells the observer and so publishes the slots again, which is what beginEdit and endEdit avoid
// for a longer series.
HResult SceneList::setValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                            std::uint32_t count, const HVariant& value, std::int32_t source)
{
    if (!isReady()) {
        return kSceneListNotAllowed;
    }
    SceneItem* item = getItem(handle);
    if (item == nullptr || path == nullptr) {
        return kSceneListFail;
    }
    const HResult r = item->setValue(path, indices, count, value, source);
    if (!m_editing) {
        (void)onLibraryAction(handle.getName().c_str(), kActionChanged, 0);
    }
    return r;
}

// Null counts as the empty text. The text is wrapped as a value and goes through setValue, so
// readiness, edit state and messages work the same for both.
HResult SceneList::setValueText(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                                std::uint32_t count, const char* text, std::int32_t source)
{
    HVariant value;
    (void)value.setString(text != nullptr ? text : "", 1024);
    return setValue(handle, path, indices, count, value, source);
}

// Copies the source's file into this folder and opens it under the target's name before anything
// is displaced. Then the scene at the target is retired, for a move the source is taken out, and
// last the copy joins the list. A failure on the way removes the copy and undoes the steps before
// it as far as they have a way back.
HResult SceneList::copyFrom(ISceneList* sourceList, const char* sourceItemName, const char* targetItemName, bool move)
{
    if (!isReady()) {
        return kSceneListNotAllowed;
    }
    if (sourceList == nullptr || sourceItemName == nullptr || targetItemName == nullptr) {
        return kSceneListFail;
    }
    ListItemHandle source;
    (void)sourceList->findItem(&source, sourceItemName);
    judgePlace(targetItemName);
    const ListItemHandle target = handleOfName(targetItemName);
    // Within one list a scene cannot be copied onto itself: the target would be retired and, for a
    // move, removed a second time as the source.
    if (!source.isValid() || (sourceList == this && source == target)) {
        return kSceneListFail;
    }
    // A copy needs room only when it adds a scene; onto an existing one the count stays the same.
    if (!move && !target.isValid() && getItemCount() >= m_capacity) {
        return kSceneListNotAllowed;
    }
    std::string fileName;
    std::string sourceFolder;
    sourceList->getPath(sourceFolder);
    std::string sourceFile;
    sourceList->getFileName(sourceFile, source);
    // The source's file name comes from another list, so it is checked to be a plain name before
    // it is joined to a folder. It is empty, and fails here, when the source handle no longer
    // fits.
    if (hlib_failed(makeNewFileName(&fileName)) || !isPlainSceneFileName(sourceFile) ||
        hlib_failed(fsw_copyFile(sceneJoinPath(sourceFolder, sourceFile).c_str(),
                                 sceneJoinPath(m_folder, fileName).c_str()))) {
        return kSceneListFail;
    }
    std::unique_ptr<SceneItem> item = makeItem();
    if (item == nullptr || hlib_failed(item->open(targetItemName, fileName.c_str(), false))) {
        (void)fsw_deleteFile(sceneJoinPath(m_folder, fileName).c_str());
        return kSceneListFail;
    }
    // The copy exists: only now the scene it replaces is retired (a
    // damaged file at the place is set aside as the copy takes it, below).
    DamagedScene damaged;
    const bool overDamaged = !target.isValid() && findDamaged(targetItemName, &damaged);
    // Holds the displaced scene until the move is settled, so that unretire can put it back at its
    // old position if the source cannot go.
    std::unique_ptr<SceneItem> replaced;
    if (target.isValid()) {
        const HResult r = retire(target, kSceneUndoCopy, &replaced);
        if (hlib_failed(r)) {
            (void)item->remove();
            return r;
        }
    }
    // A move onto a damaged place takes its source out of a bank list (its
    // file kept as the bank's removal keeps it) so that a failed change
    // puts it back under its own name.
    auto* const fromList = overDamaged && move ? dynamic_cast<SceneList*>(sourceList) : nullptr;
    std::unique_ptr<SceneItem> movedSource;
    std::string movedName;
    // retire and unretire belong to this class, so this way needs the source to be a SceneList
    // too. For other lists, and for moves onto a place that is not damaged, the source goes
    // through its own remove.
    if (fromList != nullptr) {
        SceneItem* sourceItem = fromList->getItem(source);
        movedName = sourceItem != nullptr ? sourceItem->getName() : std::string();
        const HResult r = fromList->retire(source, kSceneUndoRemove, &movedSource);
        if (hlib_failed(r)) {
            (void)item->remove();
            return r;
        }
    } else if (move) {
        // The source goes before the copy is named; when it cannot go, the
        // copy is dropped and the replaced scene put back.
        const HResult r = sourceList->remove(source);
        if (hlib_failed(r)) {
            (void)item->remove();
            if (replaced != nullptr) {
                (void)unretire(target.getIndex(), std::move(replaced), kSceneUndoCopy);
            }
            return r;
        }
    }
    std::int32_t index = -1;
    if (overDamaged) {
        // The damaged file goes as the copy takes its place, in one recorded
        // change (which carries the source's going, for a move); refused
        // or failed, both are as they were.
        SceneItem* raw = item.get();
        const HResult r = replaceDamaged(
            damaged, move ? "scene move" : "scene copy", [&] { index = addItem(std::move(item), 0); },
            [&] { item = std::move(m_items[static_cast<std::size_t>(index)]); }, nullptr);
        if (hlib_failed(r)) {
            (void)(item != nullptr ? item.get() : raw)->remove();
            if (fromList != nullptr) {
                // (the source's way back keeps no record: no later start
                // could make it whole)
                const FswFaultExemptScope wayBack;
                (void)fromList->unretire(source.getIndex(), std::move(movedSource), kSceneUndoRemove);
                (void)fromList->onLibraryAction(source.getName().c_str(), kActionEntrySet, 0);
            } else if (move) {
                (void)sourceList->undoRemove(false, 0);
            }
            return r;
        }
        if (fromList != nullptr) {
            // (as the source list's removal ends)
            fromList->m_lastEdit = 1;
            fromList->m_removedName = movedName;
            fromList->discardUndo(kSceneUndoStore);
        }
    }
    // A store undo is void once a later copy has changed the list. The copy undo file stays, since
    // undoCopy needs it.
    discardUndo(kSceneUndoStore);
    if (index < 0) {
        index = addItem(std::move(item), 0);
    }
    m_lastCopied = ListItemHandle(index, fileName);
    // 2 marks a copy or move as the last edit, 1 a removal.
    m_lastEdit = 2;
    (void)onLibraryAction(fileName.c_str(), kActionEntrySet, 0);
    return 0;
}

HResult SceneList::remove(const ListItemHandle& handle)
{
    if (!isReady()) {
        return kSceneListNotAllowed;
    }
    SceneItem* item = getItem(handle);
    if (item == nullptr) {
        return kSceneListFail;
    }
    // Read before the scene is retired, because retire destroys the item. undoRemove needs the
    // name to put the scene back at its place.
    const std::string name = item->getName();
    const HResult r = retire(handle, kSceneUndoRemove);
    if (hlib_failed(r)) {
        return r;
    }
    m_lastEdit = 1;
    m_removedName = name;
    discardUndo(kSceneUndoStore);
    (void)onLibraryAction(handle.getName().c_str(), kActionEntrySet, 0);
    return 0;
}

// Exchanges the live memory with the snapshot taken before the last recall. Because the state it
// replaces becomes the new snapshot, a second call brings the recall back. queryOnly answers
// whether a snapshot exists, before readiness or the scene are looked at. The recalled scene must
// still be in the list.
HResult SceneList::undoRecall(bool queryOnly, std::int32_t source)
{
    if (m_undoCache.isEmpty()) {
        return kSceneListFail;
    }
    if (queryOnly) {
        return 0;
    }
    if (!isReady()) {
        return kSceneListNotAllowed;
    }
    SceneItem* item = getItem(m_lastRecalled);
    if (item == nullptr) {
        return kSceneListFail;
    }
    const std::string fileName = item->getFileName();
    (void)onLibraryAction(fileName.c_str(), kActionBeforeRecall, source);
    // Captured before applyData changes the memory, and put into the cache only after it, since
    // applyData reads its data from that cache.
    std::vector<FieldData> current;
    (void)item->captureLiveData(current);
    (void)m_isolate.reset(source);
    const HResult r = item->applyData(m_undoCache.data(), &m_isolate, source, false, true);
    m_undoCache.swap(current);
    (void)onLibraryAction(fileName.c_str(), kActionAfterRecall, source);
    return hlib_failed(r) ? kSceneListFail : 0;
}

// Brings the scene of `handle` back from the undo file of `kind` and names it
// in its slot again. Answers as the undo operations do; *restoredFile is set
// once the file was restored, and the caller then drops its undo files and
// tells the observer.
HResult SceneList::restoreFromUndo(const ListItemHandle& handle, std::int32_t kind, bool queryOnly,
                                   std::string* restoredFile)
{
    SceneItem* item = getItem(handle);
    // A protected scene is not overwritten by an undo. This and the undo file are checked before
    // queryOnly is answered, so a query says yes only when the restore could begin.
    if (item == nullptr || item->isProtected() || !undoFileExists(kind)) {
        return kSceneListFail;
    }
    if (queryOnly) {
        return 0;
    }
    if (!isReady()) {
        return kSceneListNotAllowed;
    }
    std::string fileName;
    if (hlib_failed(makeNewFileName(&fileName))) {
        return kSceneListFail;
    }
    const std::string itemName = item->getName();
    HResult r = item->restoreUndo(fileName, kind);
    if (hlib_failed(r)) {
        return r;
    }
    // The restored scene is read back and named in its slot again.
    r = item->open(itemName.c_str(), fileName.c_str(), false);
    (void)writeFileNameSlot(itemName, fileName);
    *restoredFile = fileName;
    // The file name was already handed out above, so even when the open fails the callers see a
    // restored file, drop their undo files and tell the observer; the failure is still what they
    // answer.
    return hlib_failed(r) ? kSceneListFail : 0;
}

HResult SceneList::undoStore(bool queryOnly, std::int32_t)
{
    std::string fileName;
    const HResult r = restoreFromUndo(m_lastStored, kSceneUndoStore, queryOnly, &fileName);
    // An empty name means that no file was restored: the call was a query or it failed. The undo
    // file is then left for another try.
    if (fileName.empty()) {
        return r;
    }
    discardUndo(kSceneUndoStore);
    (void)onLibraryAction(fileName.c_str(), kActionEntrySet, 0);
    return r;
}

// Unlike the other two undos there is no item left to restore into, so a new one is made, takes
// the undo file under a new name and is opened with the name kept in m_removedName.
HResult SceneList::undoRemove(bool queryOnly, std::int32_t)
{
    if (!undoFileExists(kSceneUndoRemove)) {
        return kSceneListFail;
    }
    if (queryOnly) {
        return 0;
    }
    if (!isReady()) {
        return kSceneListNotAllowed;
    }
    std::string fileName;
    std::unique_ptr<SceneItem> item = makeItem();
    if (item == nullptr || hlib_failed(makeNewFileName(&fileName)) ||
        hlib_failed(item->restoreUndo(fileName, kSceneUndoRemove)) ||
        hlib_failed(item->open(m_removedName.c_str(), fileName.c_str(), false))) {
        return kSceneListFail;
    }
    (void)addItem(std::move(item), 1);
    // Comes after the open above, because discarding this kind also clears m_removedName.
    discardUndo(kSceneUndoRemove);
    discardUndo(kSceneUndoCopy);
    (void)onLibraryAction(fileName.c_str(), kActionEntrySet, 0);
    return 0;
}

HResult SceneList::undoCopy(bool queryOnly, std::int32_t)
{
    std::string fileName;
    const HResult r = restoreFromUndo(m_lastCopied, kSceneUndoCopy, queryOnly, &fileName);
    if (fileName.empty()) {
        return r;
    }
    // A move may have left its source in the remove undo file, so both undo files go once the copy
    // is undone.
    discardUndo(kSceneUndoRemove);
    discardUndo(kSceneUndoCopy);
    (void)onLibraryAction(fileName.c_str(), kActionEntrySet, 0);
    return r;
}

HResult SceneList::getFieldData(const ListItemHandle& handle, std::uint32_t index, FieldData& out)
{
    // As in the other calls with a handle, the item is looked up anew at each call, so a handle
    // whose scene is gone gives a failure rather than another scene's data.
    SceneItem* item = getItem(handle);
    return item != nullptr ? item->getFieldData(index, out) : kSceneListFail;
}

HResult SceneList::getInfoData(const ListItemHandle& handle, FieldData& out)
{
    SceneItem* item = getItem(handle);
    return item != nullptr ? item->getInfoData(out) : kSceneListFail;
}

HResult SceneList::setInfoData(const ListItemHandle& handle, const FieldData& data)
{
    SceneItem* item = getItem(handle);
    return item != nullptr ? item->setInfoData(data) : kSceneListFail;
}

HResult SceneList::resetGlobalPaste(std::int32_t source)
{
    (void)m_globalPaste.select(source);
    return 0;
}

HResult SceneList::globalPaste(const ListItemHandle& handle)
{
    if (!isReady()) {
        return kSceneListNotAllowed;
    }
    SceneItem* item = getItem(handle);
    if (item == nullptr) {
        return kSceneListFail;
    }
    // Hands over the path of the scene's file, not the images the item may hold in memory.
    return m_globalPaste.pasteFrom(sceneJoinPath(m_folder, item->getFileName()).c_str());
}

void SceneList::getFileName(std::string& out, const ListItemHandle& handle)
{
    SceneItem* item = getItem(handle);
    out = item != nullptr ? item->getFileName() : std::string();
}

HResult SceneList::getTimeStamp(const ListItemHandle& handle, FILECACHE::DateTime& out, bool toLocal)
{
    SceneItem* item = getItem(handle);
    return item != nullptr ? item->getTimeStamp(out, toLocal) : kSceneListFail;
}

HResult SceneList::getValue(const ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                            std::uint32_t count, HVariant& out, std::uint32_t task)
{
    SceneItem* item = getItem(handle);
    if (item == nullptr || path == nullptr) {
        return kSceneListFail;
    }
    return item->getValue(path, indices, count, out, task);
}

bool SceneList::isModified(const ListItemHandle& handle, std::int32_t, bool reset)
{
    SceneItem* item = getItem(handle);
    return item != nullptr && item->isModified(reset);
}

bool SceneList::isValid(const ListItemHandle& handle)
{
    SceneItem* item = getItem(handle);
    return item != nullptr && item->isValid();
}

void SceneList::getPath(std::string& out)
{
    out = m_folder;
}

void SceneList::getItemName(std::string& out, const ListItemHandle& handle)
{
    SceneItem* item = getItem(handle);
    out = item != nullptr ? item->getName() : std::string();
}

// Goes by the position in m_items, which has gaps: a caller that walks the list has to go on after
// a failure instead of taking it for the end.
HResult SceneList::getHandleByIndex(ListItemHandle* out, std::int32_t index)
{
    if (out == nullptr) {
        return kSceneListFail;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= m_items.size() ||
        m_items[static_cast<std::size_t>(index)] == nullptr) {
        out->clear();
        return kSceneListFail;
    }
    *out = ListItemHandle(index, m_items[static_cast<std::size_t>(index)]->getFileName());
    return 0;
}

// Gives the scene last recalled or stored, whichever came later. With neither, *out is empty and
// the answer is still 0. The handle is not checked here, so the scene it names may be gone since.
HResult SceneList::getCurrentHandle(ListItemHandle* out)
{
    if (out == nullptr) {
        return kSceneListFail;
    }
    if (m_lastRecallOrStore == 1) {
        *out = m_lastRecalled;
    } else if (m_lastRecallOrStore == 2) {
        *out = m_lastStored;
    } else {
        out->clear();
    }
    return 0;
}

bool SceneList::hasData(const ListItemHandle& handle)
{
    SceneItem* item = getItem(handle);
    return item != nullptr && item->hasData();
}

HResult SceneList::reload(const ListItemHandle& handle)
{
    SceneItem* item = getItem(handle);
    return item != nullptr ? item->reload() : kSceneListFail;
}

HResult SceneList::releaseData(const ListItemHandle& handle)
{
    SceneItem* item = getItem(handle);
    return item != nullptr ? item->releaseData() : kSceneListFail;
}

// The position in the answer is the slot number. Slots that cannot be read show as empty names,
// like free places.
std::vector<std::string> SceneList::readFileNameSlots() const
{
    std::vector<HVariant> values;
    (void)sceneReadLevel1(m_slots[kSlotFileName], &values);
    std::vector<std::string> names;
    names.reserve(values.size());
    for (const HVariant& value : values) {
        names.push_back(sceneListVariantText(value));
    }
    return names;
}

// Carries a changed file name slot over to the item: the scene whose file the slot names takes
// that slot's name. If slot 4 now names the file of the scene that stood at 2, that scene gets the
// name made for 4. A slot that is empty or names a file without an item changes nothing and is no
// failure.
HResult SceneList::syncItemName(std::uint32_t slot)
{
    if (slot >= m_capacity || m_rules == nullptr) {
        return kSceneListFail;
    }
    // The one slot that changed: a sync that changes every slot reads each
    // once.
    const MMSAddress& address = m_slots[kSlotFileName];
    MMS::IField* field = address.getField();
    if (field == nullptr || address.depth() < 2 || static_cast<std::int64_t>(slot) > address.getHighestIndex(1)) {
        return kSceneListFail;
    }
    HVariant value;
    (void)sceneReadElement(field, address, static_cast<std::int32_t>(slot), &value);
    const std::string name = sceneListVariantText(value);
    const std::int32_t index = indexOfFile(name);
    if (index < 0 || name.empty()) {
        return 0;
    }
    std::string expected;
    (void)m_rules->makeItemName(&expected, static_cast<std::int32_t>(slot), m_bank);
    SceneItem* item = m_items[static_cast<std::size_t>(index)].get();
    if (item->getName() != expected) {
        (void)item->setName(expected.c_str());
        (void)onLibraryAction(name.c_str(), kActionChanged, 0);
    }
    return 0;
}

// The opposite direction of syncItemName: writes the file name slots anew from the items. Each
// place starts out empty, and those that an item stands for get its file name.
HResult SceneList::compensateList()
{
    if (m_rules == nullptr) {
        return kSceneListFail;
    }
    std::vector<HVariant> values(m_capacity, sceneListText(std::string(), kSceneFileNameSlotBytes));
    for (const auto& item : m_items) {
        if (item == nullptr) {
            continue;
        }
        const std::uint32_t number = m_rules->getItemNumber(item->getName());
        if (number < m_capacity) {
            values[number] = sceneListText(item->getFileName(), kSceneFileNameSlotBytes);
        }
    }
    (void)sceneWriteLevel1(m_slots[kSlotFileName], values);
    return 0;
}

// Rebuilds the items from the file name slots. Positions are given out in slot order without gaps,
// so with slots 0 and 5 in use the scenes get positions 0 and 1. Handles from before may no longer
// fit, and getItem then answers null for them.
HResult SceneList::rescan()
{
    (void)m_dir.refresh();
    m_items.clear();
    const std::vector<std::string> names = readFileNameSlots();
    HResult result = 0;
    std::vector<DamagedScene> damaged;
    std::vector<UnsettledFile> unsettled;
    m_readStamps.clear();
    for (std::size_t slot = 0; slot < names.size() && slot < m_capacity; ++slot) {
        const std::string& fileName = names[slot];
        // Names from the memory are trusted only as plain file names of this folder.
        if (fileName.empty() || !isPlainSceneFileName(fileName)) {
            continue;
        }
        std::unique_ptr<SceneItem> item = makeItem();
        if (item == nullptr) {
            // Without an item the scan cannot go on. What was read so far is still published, and
            // the answer is a failure.
            result = kSceneListFail;
            break;
        }
        std::string itemName;
        (void)m_rules->makeItemName(&itemName, static_cast<std::int32_t>(slot), m_bank);
        // (a slot that names no file is an empty place)
        const BankEntry entry = lookAtBankEntry(sceneJoinPath(m_folder, fileName));
        if (!entry.stands) {
            continue;
        }
        std::string reason = entry.notAFile;
        if (entry.regular) {
            const HResult opened = item->open(itemName.c_str(), fileName.c_str(), false);
            if (!hlib_failed(opened)) {
                noteRead(fileName, entry);
                m_items.push_back(std::move(item));
                continue;
            }
            reason = sceneFileDamageReason(opened);
            // One another program is still writing is judged once it settles.
            const auto waiting = std::find_if(m_unsettled.begin(), m_unsettled.end(),
                                              [&fileName](const UnsettledFile& u) { return u.fileName == fileName; });
            // Only a file already known to be unsettled is carried over. Entries whose file
            // opened, vanished or is no longer named by a slot are dropped, because the new list
            // replaces the old one below.
            if (waiting != m_unsettled.end()) {
                unsettled.push_back(*waiting);
                continue;
            }
        }
        // A file that stands but is no scene is kept, its place taken.
        damaged.push_back(DamagedScene{itemName, fileName, reason});
    }
    m_unsettled = std::move(unsettled);
    // Kept beside the vector and set again wherever the vector changes, or the two would disagree.
    m_unsettledCount.store(m_unsettled.size());
    takeDamaged(std::move(damaged));
    publishSlots();
    return result;
}

std::string SceneList::dataRoot() const
{
    if (ProjectFolders::isUserDataPathSet()) {
        return ProjectFolders::getDataDirectory(0);
    }
    // Without a set data path the root is taken to be two folders above the bank, so
    // "/data/scenes/bank" gives "/data".
    return fsw_folderOf(fsw_folderOf(m_folder));
}

// Answers a copy taken under the lock, so the caller can work with it after the lock is released
// while the list itself changes.
std::vector<DamagedScene> SceneList::getDamagedScenes() const
{
    const std::lock_guard<std::mutex> guard(m_damagedLock);
    return m_damaged;
}

// Looks by place, not by file. *out is written only when the answer is true.
bool SceneList::findDamaged(const std::string& itemName, DamagedScene* out) const
{
    const std::lock_guard<std::mutex> guard(m_damagedLock);
    for (const DamagedScene& d : m_damaged) {
        if (d.itemName == itemName) {
            *out = d;
            return true;
        }
    }
    return false;
}

// Replaces the whole set of damaged files after a rescan. m_toldDamaged remembers which were
// reported, so that a file found damaged by three rescans in a row is logged once.
void SceneList::takeDamaged(std::vector<DamagedScene> found)
{
    std::vector<DamagedScene> told;
    {
        const std::lock_guard<std::mutex> guard(m_damagedLock);
        // A file told before and whole or gone now is told again when it is
        // damaged another time.
        m_toldDamaged.erase(std::remove_if(m_toldDamaged.begin(), m_toldDamaged.end(),
                                           [&found](const std::string& fileName) {
                                               return std::none_of(found.begin(), found.end(),
                                                                   [&fileName](const DamagedScene& d) {
                                                                       return d.fileName == fileName;
                                                                   });
                                           }),
                            m_toldDamaged.end());
        for (const DamagedScene& d : found) {
            if (std::find(m_toldDamaged.begin(), m_toldDamaged.end(), d.fileName) == m_toldDamaged.end()) {
                m_toldDamaged.push_back(d.fileName);
                told.push_back(d);
            }
        }
        m_damaged = std::move(found);
    }
    // Told after the lock is released: the set is already complete, and the logging does not hold
    // up those who ask for it.
    for (const DamagedScene& d : told) {
        tellDamaged(d);
    }
}

// Adds one damaged file between rescans. Older entries for the same file or the same place go
// first, so that a place has one entry and findDamaged cannot meet an outdated one.
void SceneList::noteDamaged(const DamagedScene& damaged)
{
    bool tell = false;
    {
        const std::lock_guard<std::mutex> guard(m_damagedLock);
        m_damaged.erase(std::remove_if(m_damaged.begin(), m_damaged.end(),
                                       [&damaged](const DamagedScene& d) {
                                           return d.fileName == damaged.fileName || d.itemName == damaged.itemName;
                                       }),
                        m_damaged.end());
        // (in number order: the places' names are of one width)
        const auto at = std::find_if(m_damaged.begin(), m_damaged.end(),
                                     [&damaged](const DamagedScene& d) { return damaged.itemName < d.itemName; });
        m_damaged.insert(at, damaged);
        if (std::find(m_toldDamaged.begin(), m_toldDamaged.end(), damaged.fileName) == m_toldDamaged.end()) {
            m_toldDamaged.push_back(damaged.fileName);
            tell = true;
        }
    }
    if (tell) {
        tellDamaged(damaged);
    }
}

// Once for each file (a rescan finds it again): the place, the file and
// why, on the terminal and on the Log screen.
void SceneList::tellDamaged(const DamagedScene& damaged) const
{
    HlibNamedLine line;
    line.mark = "[E]";
    line.place = "SceneList::rescan";
    line.lead = "cannot read";
    line.subject = "SCENE #" + damaged.itemName;
    line.name = damaged.fileName;
    line.source = sceneJoinPath(m_folder, damaged.fileName);
    line.tail = damaged.reason + "; it is kept";
    (void)hlib_logNamedLine(__FILE__, __LINE__, DBGC::DBGC_RING_OPERATION, line);
}

// Clears the report mark too: a file that was repaired and is damaged again later is logged again.
void SceneList::forgetDamaged(const std::string& fileName)
{
    const std::lock_guard<std::mutex> guard(m_damagedLock);
    m_damaged.erase(std::remove_if(m_damaged.begin(), m_damaged.end(),
                                   [&fileName](const DamagedScene& d) { return d.fileName == fileName; }),
                    m_damaged.end());
    m_toldDamaged.erase(std::remove(m_toldDamaged.begin(), m_toldDamaged.end(), fileName), m_toldDamaged.end());
}

bool SceneList::isDamagedFile(const std::string& fileName) const
{
    const std::lock_guard<std::mutex> guard(m_damagedLock);
    return std::any_of(m_damaged.begin(), m_damaged.end(),
                       [&fileName](const DamagedScene& d) { return d.fileName == fileName; });
}

// Finds the place through the slots, not the items, so it also works for a damaged file that has
// no item. Empty when no slot names the file; with two slots naming it, the lower one wins.
std::string SceneList::placeOfFile(const std::string& fileName) const
{
    if (m_rules == nullptr || fileName.empty()) {
        return std::string();
    }
    const std::vector<std::string> names = readFileNameSlots();
    for (std::size_t slot = 0; slot < names.size() && slot < m_capacity; ++slot) {
        if (names[slot] == fileName) {
            std::string itemName;
            (void)m_rules->makeItemName(&itemName, static_cast<std::int32_t>(slot), m_bank);
            return itemName;
        }
    }
    return std::string();
}

std::string SceneList::fileOfPlace(const std::string& itemName) const
{
    if (m_rules == nullptr) {
        return std::string();
    }
    // (the one slot: a store asks before it writes)
    const std::uint32_t number = m_rules->getItemNumber(itemName);
    const MMSAddress& address = m_slots[kSlotFileName];
    MMS::IField* field = address.getField();
    // A name without a number gives 0x80000000 and is refused by the comparison with the capacity,
    // like a number that is too high.
    if (field == nullptr || number >= m_capacity || address.depth() < 2 ||
        static_cast<std::int64_t>(number) > address.getHighestIndex(1)) {
        return std::string();
    }
    HVariant value;
    return hlib_failed(sceneReadElement(field, address, static_cast<std::int32_t>(number), &value))
               ? std::string()
               : sceneListVariantText(value);
}

// Compares a place's file with the list and brings the list in line. A missing file empties the
// place. A file that opens is a scene. One that does not open is unsettled while settled is false,
// and its old item stays meanwhile; with settled true it is damaged and loses its item. A name
// that is no regular file is damaged at once. Telling the observer is left to the caller.
SceneList::Verdict SceneList::judgeFile(const std::string& itemName, const std::string& fileName, bool settled)
{
    const std::int32_t index = indexOfFile(fileName);
    // The look is taken before the open. If the file is written in between, the noted stamp is the
    // older one, and isAsRead will find a difference and have it judged again.
    const BankEntry entry = lookAtBankEntry(sceneJoinPath(m_folder, fileName));
    if (!entry.stands) {
        forgetUnsettled(fileName);
        forgetDamaged(fileName);
        if (index >= 0) {
            m_items[static_cast<std::size_t>(index)].reset();
        }
        return Verdict::kEmpty;
    }
    std::string reason = entry.notAFile;
    if (entry.regular) {
        // The place's item opens its file again (an open that fails leaves
        // the item as it was); a place without one gets a new item.
        std::unique_ptr<SceneItem> fresh = index >= 0 ? nullptr : makeItem();
        SceneItem* item = index >= 0 ? m_items[static_cast<std::size_t>(index)].get() : fresh.get();
        if (item == nullptr) {
            return Verdict::kNotJudged;
        }
        const HResult opened = item->open(itemName.c_str(), fileName.c_str(), false);
        if (!hlib_failed(opened)) {
            forgetUnsettled(fileName);
            forgetDamaged(fileName);
            noteRead(fileName, entry);
            // A new item joins only while there is room. Mode 2, because the slot already names
            // this file and need not be written.
            if (fresh != nullptr && getItemCount() < m_capacity) {
                (void)addItem(std::move(fresh), 2);
            }
            return Verdict::kScene;
        }
        reason = sceneFileDamageReason(opened);
        if (!settled) {
            noteUnsettled(itemName, fileName, entry);
            return Verdict::kUnsettled;
        }
    }
    forgetUnsettled(fileName);
    if (index >= 0) {
        m_items[static_cast<std::size_t>(index)].reset();
    }
    noteDamaged(DamagedScene{itemName, fileName, reason});
    return Verdict::kDamaged;
}

// Settles what stands at a place before a store, a copy or a setting aside relies on it. The file
// is judged as settled, since the operation needs an answer now and cannot wait for a second look.
// A file unchanged since it was read is not opened again.
void SceneList::judgePlace(const std::string& itemName)
{
    const std::string fileName = fileOfPlace(itemName);
    if (fileName.empty() || !isPlainSceneFileName(fileName)) {
        return;
    }
    const bool wasScene = indexOfFile(fileName) >= 0;
    if (wasScene && isAsRead(fileName)) {
        return;  // the scene the list read: nothing to judge again
    }
    const bool wasDamaged = isDamagedFile(fileName);
    const Verdict verdict = judgeFile(itemName, fileName, true);
    const bool isScene = verdict == Verdict::kScene;
    const bool isDamaged = verdict == Verdict::kDamaged;
    // The observer is told only when the place became, or ceased to be, a scene or a damaged file.
    if (verdict != Verdict::kNotJudged && (wasScene != isScene || wasDamaged != isDamaged)) {
        (void)onLibraryAction(fileName.c_str(), kActionEntrySet, 0);
    }
}

// Compares size and both times with those noted when the file was last read. Without a note the
// present state is noted and, for a regular file, counts as read, so a change is noticed from the
// next call on.
bool SceneList::isAsRead(const std::string& fileName)
{
    const BankEntry entry = lookAtBankEntry(sceneJoinPath(m_folder, fileName));
    const auto read = m_readStamps.find(fileName);
    if (read == m_readStamps.end()) {
        noteRead(fileName, entry);
        return entry.regular;
    }
    return entry.regular && read->second == std::make_tuple(entry.size, entry.changedNs, entry.statusNs);
}

void SceneList::noteRead(const std::string& fileName, const BankEntry& entry)
{
    if (!entry.regular) {
        m_readStamps.erase(fileName);
        return;
    }
    // (the notes of files no item has any more go now and then)
    if (m_readStamps.size() > 2 * static_cast<std::size_t>(m_capacity) + 16) {
        for (auto it = m_readStamps.begin(); it != m_readStamps.end();) {
            it = indexOfFile(it->first) < 0 ? m_readStamps.erase(it) : std::next(it);
        }
    }
    // Written after the sweep on purpose: addItem and judgeFile note a file before its item is in
    // the list, and the sweep would throw such a note away.
    m_readStamps[fileName] = std::make_tuple(entry.size, entry.changedNs, entry.statusNs);
}

// Remembers the file and how it looked, or refreshes an older entry. seen marks that a change was
// reported in the present round, so checkModification waits at least one more round for it.
void SceneList::noteUnsettled(const std::string& itemName, const std::string& fileName, const BankEntry& entry)
{
    auto it = std::find_if(m_unsettled.begin(), m_unsettled.end(),
                           [&fileName](const UnsettledFile& u) { return u.fileName == fileName; });
    if (it == m_unsettled.end()) {
        it = m_unsettled.insert(m_unsettled.end(), UnsettledFile());
        it->fileName = fileName;
    }
    it->itemName = itemName;
    it->size = entry.size;
    it->changedNs = entry.changedNs;
    it->statusNs = entry.statusNs;
    it->seen = true;
    m_unsettledCount.store(m_unsettled.size());
}

void SceneList::forgetUnsettled(const std::string& fileName)
{
    m_unsettled.erase(std::remove_if(m_unsettled.begin(), m_unsettled.end(),
                                     [&fileName](const UnsettledFile& u) { return u.fileName == fileName; }),
                      m_unsettled.end());
    m_unsettledCount.store(m_unsettled.size());
}

// Puts a file that already lies in the folder at a place held by a damaged file. The new file is
// opened first, so the damaged one is not moved for a file that is no scene. On failure the item
// is dropped but the new file stays, unlike in store, where it is removed.
HResult SceneList::setDamagedSceneAside(const char* itemName, const char* operation, const char* fileName,
                                        std::string* folder)
{
    DamagedScene damaged;
    if (itemName != nullptr) {
        judgePlace(itemName);
    }
    if (itemName == nullptr || fileName == nullptr || !isPlainSceneFileName(fileName) ||
        !findDamaged(itemName, &damaged)) {
        return kSceneListFail;
    }
    // The file the place takes, as the list names it.
    std::unique_ptr<SceneItem> item = makeItem();
    if (item == nullptr || hlib_failed(item->open(itemName, fileName, false))) {
        return kSceneListFail;
    }
    std::int32_t index = -1;
    const HResult r = replaceDamaged(
        damaged, operation != nullptr ? operation : "scene drop",
        [&] { index = addItem(std::move(item), 0); }, [&] { m_items[static_cast<std::size_t>(index)].reset(); },
        folder);
    if (!hlib_failed(r)) {
        (void)onLibraryAction(fileName, kActionEntrySet, 0);
    }
    return r;
}

// Sets a damaged file aside and gives its place to another scene in one recorded change. name is
// called once the change is reserved and unname if it then fails, so the list follows what
// happened on the disk. The order is: reserve, name the new scene, write the list backup, commit,
// report, and on failure go back.
HResult SceneList::replaceDamaged(const DamagedScene& damaged, const char* operation,
                                  const std::function<void()>& name, const std::function<void()>& unname,
                                  std::string* folder)
{
    const std::string root = dataRoot();
    const std::string path = sceneJoinPath(m_folder, damaged.fileName);
    HlibNamedLine line;
    line.place = "SceneList::setDamagedAside";
    line.subject = "SCENE #" + damaged.itemName;
    line.name = damaged.fileName;
    line.source = path;
    // The slots go with the change in the list backup once the data folders
    // are known (the bank one of theirs): a crash leaves the place naming
    // the damaged file in its place, or the new one with the damaged file
    // set aside.
    const std::string listFolder = ProjectFolders::getDataDirectory(2);
    // The slash is part of the comparison, so that with the root "/data" a bank in "/data2" does
    // not count as inside it.
    const bool carry = ProjectFolders::isUserDataPathSet() && !listFolder.empty() &&
                       m_folder.compare(0, root.size() + 1, root + "/") == 0;
    // The backup files' lock first (this process's backup writer holds the
    // record's lock only under it); the record's lock then at once: one
    // another holds refuses the change as busy, never waited for under the
    // list's and the backup files' locks.
    std::unique_lock<std::recursive_mutex> backups(ProjectFolders::backupFileLock(), std::defer_lock);
    if (carry) {
        backups.lock();
    }
    FileSwap swap(dataRecordPath(root, kRecordSceneStore));
    swap.setLockWait(std::chrono::milliseconds(0));
    HResult r = swap.reserve();
    // Nothing has been named or moved at this point, so there is nothing to take back.
    if (hlib_failed(r)) {
        return r;
    }
    swap.remove(path);
    swap.markDamaged(path);
    DamagedSetAside aside;
    aside.recoveryFolder = recoveryFolderFor(root);
    aside.operation = operation;
    aside.why = "the file of SCENE #" + damaged.itemName + ", " + damaged.fileName + ": " + damaged.reason + ".";
    aside.when = mmsfNow();
    swap.setDamagedSetAside(aside);
    // The place names the new file in the memory, and so in the list backup
    // the change carries.
    name();
    publishSlots();
    const std::string staging = listFolder + "/" + kSceneStoreStagingName;
    int attributes = 0;
    const auto cleanUp = [&]() {
        if (carry && hlib_succeeded(fsw_getAttributes(&attributes, staging.c_str()))) {
            (void)fsw_removeDir(staging.c_str(), true);
        }
    };
    // A staging folder left from an earlier run is removed before a new one is written. It is
    // called again after the commit, when the backup has been put in place or given up.
    cleanUp();
    if (carry) {
        // The backup is written after the new name is in the memory, but beside its final place.
        // The swap then puts it there together with the removal of the damaged file, so the backup
        // on the disk does not name the new scene before the change is made.
        BackupFile backup;
        r = backup.initialize(2, m_fields, staging.c_str());
        if (hlib_succeeded(r)) {
            r = backup.writeFile(ProjectFolders::kListBackupFileName);
        }
        swap.put(listFolder + "/" + ProjectFolders::kListBackupFileName,
                 staging + "/" + ProjectFolders::kListBackupFileName, true);
    }
    if (hlib_succeeded(r)) {
        r = swap.commit();
    }
    cleanUp();
    // How the damaged file went: set aside, or (refused or failed) in its
    // place; a refusal of the swap's own (a lock held, a record standing)
    // is told by the swap.
    const FILECACHE::SetAsideOutcome& outcome = swap.damagedOutcome();
    const bool stays =
        hlib_failed(r) || std::find(outcome.stays.begin(), outcome.stays.end(), path) != outcome.stays.end();
    if (!hlib_failed(r) || r == kSceneListFail) {
        logDamagedFileAside(std::move(line), !stays, outcome.folder, outcome.noteWritten,
                            hlib_failed(r) ? "it stays, and nothing is stored there"
                                           : "it is kept beside its place, and the next start sets it aside");
    }
    if (hlib_failed(r)) {
        // The new scene leaves the list first. Its name still stands in the slot, so the damaged
        // file's name is written back, and publishing brings the display slots in line with that.
        unname();
        (void)writeFileNameSlot(damaged.itemName, damaged.fileName);
        publishSlots();
        return r;
    }
    forgetDamaged(damaged.fileName);
    if (folder != nullptr) {
        *folder = outcome.folder;
    }
    return 0;
}

HResult SceneList::checkModification()
{
    // The marks are cleared before the tree looks, so that afterwards seen tells which files had a
    // change reported in this round.
    for (UnsettledFile& u : m_unsettled) {
        u.seen = false;
    }
    (void)m_dir.checkModification();
    // A file that another program changed and that did not open is judged
    // once a look finds it as the look before did (no change came between):
    // its writer is through with it.
    std::vector<UnsettledFile> quiet;
    for (UnsettledFile& u : m_unsettled) {
        if (u.seen) {
            continue;
        }
        const BankEntry entry = lookAtBankEntry(sceneJoinPath(m_folder, u.fileName));
        // A file of 4096 bytes that has grown to 8192 gets its new state noted and waits; if the
        // next look finds 8192 bytes and the same times, it is judged. Size alone would not do, as
        // a writer can change a file without changing its length.
        if (entry.size == u.size && entry.changedNs == u.changedNs && entry.statusNs == u.statusNs) {
            quiet.push_back(u);
        } else {
            u.size = entry.size;
            u.changedNs = entry.changedNs;
            u.statusNs = entry.statusNs;
        }
    }
    // Works on copies, because judgeFile removes entries from m_unsettled, which would upset a
    // loop over that vector.
    for (const UnsettledFile& u : quiet) {
        if (judgeFile(u.itemName, u.fileName, true) != Verdict::kNotJudged) {
            (void)onLibraryAction(u.fileName.c_str(), kActionEntrySet, 0);
        }
    }
    return 0;
}

HResult SceneList::startWatching()
{
    return m_dir.startWatching(this, true);
}

HResult SceneList::stopWatching()
{
    return m_dir.stopWatching();
}

// Empties the bank folder and reads the list anew. Unless keepMemory is set, the file name slots
// first get their default value, one for each element: a highest index of 99 gives 100 of them.
// With the slots kept, the names stay while the files they stand for may be gone, and rescan
// treats such places as empty.
HResult SceneList::reset(bool keepMemory)
{
    if (!keepMemory) {
        MMSAddress slot = m_slots[kSlotFileName];
        HVariant value;
        HResult r = 0;
        (void)slot.getDefault(&value, &r);
        if (!hlib_failed(r) && slot.depth() >= 2) {
            std::vector<HVariant> defaults(static_cast<std::size_t>(slot.getHighestIndex(1) + 1), value);
            (void)sceneWriteLevel1(slot, defaults);
        }
    }
    // Watching pauses so that the removals made here do not come back as changes by another
    // program, and is taken up again only if it was on before.
    const bool watching = m_dir.isWatching();
    if (watching) {
        (void)m_dir.stopWatching();
    }
    HResult result = m_dir.removeAll(false);
    if (watching) {
        (void)m_dir.startWatching(this, true);
    }
    result |= rescan();
    return hlib_failed(result) ? kSceneListFail : 0;
}

// Deletes the scene files of the bank that no slot names, and temporaries whose writer is gone. It
// relies on the slots being right, which is why initialize does not call it when they were not
// restored. Finding a change of the data folders under way is no failure: the sweep is left out
// and the answer is 0.
HResult SceneList::clearGarbageFiles()
{
    // The records of the changes of several files (a selective load's
    // among them) are held while the sweep runs: none begins meanwhile,
    // and what one that runs or stands keeps is left to it.
    const bool inRoot = ProjectFolders::isUserDataPathSet() &&
                        m_folder.compare(0, dataRoot().size() + 1, dataRoot() + "/") == 0;
    const RecordHold hold(inRoot ? dataRoot() : std::string(), kRecordsAll);
    if (hold.live() || hold.unreadable()) {
        H_LOG("[W] SceneList::clearGarbageFiles - [%s] is left to a change of the data folders that %s\n",
              m_folder.c_str(), hold.live() ? "runs" : "could not be settled");
        return 0;
    }
    const std::vector<std::string> names = readFileNameSlots();
    // The names are gathered first and deleted after the walk, since forgetting an entry changes
    // the tree that is being walked.
    std::vector<std::string> garbage;
    std::vector<std::string> temporaries;
    for (auto it = m_dir.begin(); it != m_dir.end(); ++it) {
        const FILECACHE::VDirTreeItem* entry = *it;
        const std::string name = entry != nullptr ? entry->getName() : std::string();
        if (entry == nullptr || entry->getKind() != FILECACHE::VDirTreeItem::kFile ||
            !hold.sweeps(sceneJoinPath(m_folder, name))) {
            continue;
        }
        if (isKeptFileName(name)) {
            // A kept file's name (".part", an aside name) is never garbage;
            // a save's or a copy's temporary goes once its writer is gone.
            const bool saving = name.size() > 7 && name.compare(name.size() - 7, 7, ".saving") == 0;
            if (saving || name.rfind(FSW_COPY_TEMPORARY_STEM, 0) == 0) {
                temporaries.push_back(name);
            }
            continue;
        }
        // A plain scene file only: a folder, a pipe or a link at such a
        // name is nothing this list made.
        if (!isPlainSceneFileName(name) || !lookAtBankEntry(sceneJoinPath(m_folder, name)).regular) {
            continue;
        }
        bool named = false;
        for (const std::string& slotName : names) {
            named = named || slotName == name;
        }
        if (!named) {
            garbage.push_back(name);
        }
    }
    for (const std::string& name : temporaries) {
        (void)fsw_removeLeftoverTemporary(sceneJoinPath(m_folder, name).c_str());
        // A temporary that is still there, because it was not removed, has to stay known to the
        // tree.
        if (!sceneListFileExists(sceneJoinPath(m_folder, name))) {
            (void)m_dir.forget(name.c_str());
        }
    }
    for (const std::string& name : garbage) {
        // Files only, never a folder, and only inside the bank folder.
        (void)fsw_deleteFile(sceneJoinPath(m_folder, name).c_str());
        (void)m_dir.forget(name.c_str());
    }
    return 0;
}

// Rebuilds the display slots of the whole bank from the items. Every column starts with the values
// of an empty place, and the rows of existing scenes are written over them, so a removed scene
// vanishes without being cleared by hand. The file name slots are not touched: they are what the
// list is read from.
void SceneList::publishSlots()
{
    const std::size_t slots = m_capacity;
    std::vector<HVariant> dataType(slots, HVariant(std::uint32_t{0}));
    std::vector<HVariant> protect(slots, HVariant(std::uint32_t{0}));
    std::vector<HVariant> title(slots, sceneListText(std::string(), 64));
    std::vector<HVariant> comment(slots, sceneListText(std::string(), 64));
    std::vector<HVariant> year(slots, HVariant(std::int32_t{2000}));
    std::vector<HVariant> month(slots, HVariant(std::int32_t{1}));
    std::vector<HVariant> day(slots, HVariant(std::int32_t{1}));
    std::vector<HVariant> hour(slots, HVariant(std::int32_t{0}));
    std::vector<HVariant> minute(slots, HVariant(std::int32_t{0}));
    std::vector<HVariant> second(slots, HVariant(std::int32_t{0}));
    std::vector<SceneItem*> items;
    for (const auto& item : m_items) {
        // Empty positions go in as null, so the pointers keep the positions of m_items.
        items.push_back(item.get());
        if (item == nullptr || m_rules == nullptr) {
            continue;
        }
        const std::uint32_t number = m_rules->getItemNumber(item->getName());
        // Leaves out scenes without a place, such as one copied in by another program, and the
        // numbers beyond the capacity.
        if (number >= slots) {
            continue;
        }
        dataType[number] = HVariant(std::uint32_t{1});
        protect[number] = HVariant(std::uint32_t{item->isProtected() ? 1u : 0u});
        HVariant text;
        // When the text cannot be read, the row keeps the empty text set above. The same holds for
        // the comment, and for the time stamp, which then stays at 2000-01-01 00:00:00.
        if (!hlib_failed(item->getValue("Info/Title", nullptr, 0, text, 0))) {
            title[number] = text;
        }
        if (!hlib_failed(item->getValue("Info/Comment", nullptr, 0, text, 0))) {
            comment[number] = text;
        }
        FILECACHE::DateTime stamp;
        if (!hlib_failed(item->getTimeStamp(stamp, true))) {
            year[number] = HVariant(std::int32_t{stamp.year});
            month[number] = HVariant(std::int32_t{stamp.month});
            day[number] = HVariant(std::int32_t{stamp.day});
            hour[number] = HVariant(std::int32_t{stamp.hour});
            minute[number] = HVariant(std::int32_t{stamp.minute});
            second[number] = HVariant(std::int32_t{stamp.second});
        }
    }
    (void)sceneWriteLevel1(m_slots[kSlotDataType], dataType);
    (void)sceneWriteLevel1(m_slots[kSlotProtect], protect);
    (void)sceneWriteLevel1(m_slots[kSlotTitle], title);
    (void)sceneWriteLevel1(m_slots[kSlotComment], comment);
    (void)sceneWriteLevel1(m_slots[kSlotYear], year);
    (void)sceneWriteLevel1(m_slots[kSlotMonth], month);
    (void)sceneWriteLevel1(m_slots[kSlotDay], day);
    (void)sceneWriteLevel1(m_slots[kSlotHour], hour);
    (void)sceneWriteLevel1(m_slots[kSlotMinute], minute);
    (void)sceneWriteLevel1(m_slots[kSlotSecond], second);
    if (m_rules != nullptr) {
        (void)m_rules->updateFading(m_capacity, items);
    }
}

// Receives the changes the folder tree finds: 1 a new file, 2 a file gone, 3 a changed file, 4 and
// 5 changes that were lost. Names that are no plain scene file names, such as those of
// temporaries, are ignored for 1 and 3. What happens next depends on whether a slot names the
// file.
void SceneList::onTreeChanged(int kind, const char* name)
{
    const std::string fileName = name != nullptr ? name : "";
    // The changes come in after they happened: a name removed and made
    // again since stands, and is judged as it stands now.
    if (kind == 2 && isPlainSceneFileName(fileName) && lookAtBankEntry(sceneJoinPath(m_folder, fileName)).stands) {
        kind = 3;
    }
    switch (kind) {
    case 1:
    case 3: {
        if (!isPlainSceneFileName(fileName)) {
            return;
        }
        const std::string itemName = placeOfFile(fileName);
        const std::int32_t index = indexOfFile(fileName);
        if (!itemName.empty()) {
            // A place's file, written by another program: judged now, or once
            // it settles when it does not open (yet).
            const bool wasScene = index >= 0;
            const bool wasDamaged = isDamagedFile(fileName);
            const Verdict verdict = judgeFile(itemName, fileName, false);
            if (verdict == Verdict::kUnsettled || verdict == Verdict::kNotJudged) {
                // Nothing is told yet. An unsettled file is told by checkModification once it has
                // been judged.
                return;
            }
            // Only a scene that was whole before and still is counts as changed; a place that
            // gained or lost its scene, or a file newly made, is told as a newly set entry.
            const bool changed = verdict == Verdict::kScene && wasScene && !wasDamaged;
            (void)onLibraryAction(fileName.c_str(), changed && kind == 3 ? kActionChanged : kActionEntrySet, 0);
            return;
        }
        // A file no slot names: a scene copied in by another program joins
        // the list once it opens.
        if (index >= 0) {
            SceneItem* item = m_items[static_cast<std::size_t>(index)].get();
            (void)item->open(item->getName().c_str(), fileName.c_str(), false);
            (void)onLibraryAction(fileName.c_str(), kind == 1 ? kActionEntrySet : kActionChanged, 0);
            return;
        }
        const std::size_t dot = fileName.rfind('.');
        // Only a new file joins, not a change to one that was passed over before, and only while
        // there is room. It is opened with an empty name as it has no place yet, and mode 2 below
        // leaves the slots alone.
        if (kind != 1 || dot == std::string::npos || fileName.substr(dot + 1) != "qzs" ||
            getItemCount() >= m_capacity || !lookAtBankEntry(sceneJoinPath(m_folder, fileName)).regular) {
            return;
        }
        std::unique_ptr<SceneItem> item = makeItem();
        if (item == nullptr || hlib_failed(item->open("", fileName.c_str(), false))) {
            return;
        }
        (void)addItem(std::move(item), 2);
        (void)onLibraryAction(fileName.c_str(), kActionEntrySet, 0);
        return;
    }
    case 2: {
        // Gone: its place is empty (a damaged file gone, too).
        forgetUnsettled(fileName);
        // Asked before the entry is forgotten, because a damaged file has no item and its going
        // would otherwise not be told.
        const bool wasDamaged = isDamagedFile(fileName);
        forgetDamaged(fileName);
        const std::int32_t index = indexOfFile(fileName);
        // The file is already gone, so the kind that names no undo file is used. The item is
        // dropped only when it agrees.
        if (index >= 0 && !hlib_failed(m_items[static_cast<std::size_t>(index)]->moveToUndo(kSceneUndoNone))) {
            m_items[static_cast<std::size_t>(index)].reset();
        }
        if (index >= 0 || wasDamaged) {
            (void)onLibraryAction(fileName.c_str(), kActionEntrySet, 0);
        }
        return;
    }
    case 4:
    case 5:
        // (changes lost: the owner reads the bank again, judging every place)
        (void)onLibraryAction(nullptr, kActionFolder, 0);
        return;
    default:
        (void)H_DBGBRK();
        return;
    }
}

// The one way out for messages. The file name is turned into a handle for actions 0 to 4; a scene
// not in the list, as one about to be stored or just retired, gives an empty handle. Callers
// therefore change m_items before they call. The slots are published after the observer has been
// told, and also when there is none.
HResult SceneList::onLibraryAction(const char* name, int action, int flag)
{
    if (m_observer != nullptr) {
        ListItemHandle handle;
        if (action >= 0 && action <= 4 && name != nullptr) {
            const std::int32_t index = indexOfFile(name);
            if (index >= 0) {
                handle = ListItemHandle(index, name);
            }
        }
        (void)m_observer->onSceneAction(this, handle, action, flag);
    }
    if (action == kActionChanged || action == kActionAfterStore || action == kActionEntrySet) {
        publishSlots();
    }
    return 0;
}

}  // namespace MMSFUNC

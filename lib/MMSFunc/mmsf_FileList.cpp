/*
 * Mirrors one folder into numbered slots and carries out file operations on its projects, folders
 * and other files. Callers hold handles made of a slot index and a name, and findEntry checks both
 * before an operation touches the entry. Disk changes reach the slots by two routes: operations
 * such as storeProject and renameItem update them directly, while the mirror's notices go through
 * onTreeChanged, which looks the name up first so that an entry already present is not added
 * twice. initialize must succeed first, since it sets the folder, limit and observer that the
 * other methods use.
 */
#include "mmsf_FileList.h"

#include "fsw.h"
#include "hlib_debug.h"
#include "mmsf_ProjectFile.h"

#include <cctype>
#include <new>

namespace MMSFUNC {

namespace {

constexpr HResult kFileListFail = 0x80000000u;
constexpr HResult kFileListFull = 0x80000001u;

// Tells a project by its last extension, ignoring case: Show.QZF gives QZF, lowered to qzf, and
// matches, while show.qzf.bak gives bak and does not. A name whose only dot comes first, such as
// .qzf, is refused.
bool mmsfIsProjectName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return false;
    }
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext == "qzf";
}

// A plain entry name of the current folder: no separator, not "." or "..".
bool mmsfIsPlainEntryName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

FileList::FileList() : m_mirror(true) {}

FileList::~FileList()
{
    // The mirror was given this object as its callback, so watching ends before the members that
    // onTreeChanged uses are destroyed.
    if (m_mirror.isWatching()) {
        (void)m_mirror.stopWatching();
    }
}

// Order matters: the settings are stored before the mirror starts watching, because onTreeChanged
// reads the limit and the observer, and rescan comes last because it builds the slots from what
// the mirror holds.
HResult FileList::initialize(const char* name, const FieldCollection* fields, const char* folder,
                             std::uint32_t maxCount, bool showHidden, ILibraryListObserver* observer)
{
    if (folder == nullptr || maxCount == 0) {
        return kFileListFail;
    }
    m_fields = fields;
    m_observer = observer;
    m_maxCount = maxCount;
    m_showHidden = showHidden;
    // (A load or save that never finished was undone or finished by the
    // start's one recovery, mmsf_StartRecovery.h, before this list opens.)
    (void)m_mirror.setName(name);
    if (hlib_failed(m_mirror.setRoot(folder, maxCount + 100))) {
        return kFileListFail;
    }
    (void)m_mirror.sort(true);
    (void)m_mirror.startWatching(this, false);
    m_entries.reserve(maxCount);
    return rescan();
}

std::string FileList::pathOf(const std::string& name) const
{
    return m_mirror.getPath().empty() ? name : m_mirror.getPath() + "/" + name;
}

// A handle counts only while its slot is filled and bears the same name, so one kept after another
// entry took the slot finds nothing. The pointer belongs to m_entries and dies when that slot is
// reset or the list is rescanned.
FileList::Entry* FileList::findEntry(const ListItemHandle& handle) const
{
    if (!handle.isValid() || handle.getIndex() < 0 ||
        static_cast<std::size_t>(handle.getIndex()) >= m_entries.size()) {
        return nullptr;
    }
    Entry* entry = m_entries[static_cast<std::size_t>(handle.getIndex())].get();
    return (entry != nullptr && entry->name == handle.getName()) ? entry : nullptr;
}

// Exact, case-sensitive match. Empty slots are skipped, so a caller may use the slot at a returned
// index without a null test.
std::int32_t FileList::indexOf(const std::string& name) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i] != nullptr && m_entries[i]->name == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Limits apply to entries, not slots: a table of A, empty, C counts 2.
std::uint32_t FileList::entryCount() const
{
    std::uint32_t count = 0;
    for (const auto& entry : m_entries) {
        count += entry != nullptr ? 1 : 0;
    }
    return count;
}

// Builds the entry for one mirror item of the current folder. Null means there is nothing to list:
// no item, a hidden file while those are not shown, or a failure of memory or project setup. The
// result of open is ignored, so a project that fails to open is still listed.
std::unique_ptr<FileList::Entry> FileList::makeEntry(const FILECACHE::VDirTreeItem* item)
{
    if (item == nullptr || item->getKind() == FILECACHE::VDirTreeItem::kNone) {
        return nullptr;
    }
    const std::string path = pathOf(item->getName());
    int attributes = 0;
    // Unreadable attributes do not drop the item; it is listed as neither hidden nor read-only.
    const bool haveAttributes = hlib_succeeded(fsw_getAttributes(&attributes, path.c_str()));
    const bool hidden = haveAttributes && (attributes & FSW_ATTR_HIDDEN) != 0;
    if (hidden && !m_showHidden) {
        return nullptr;
    }
    std::unique_ptr<Entry> entry(new (std::nothrow) Entry());
    if (entry == nullptr) {
        return nullptr;
    }
    entry->name = item->getName();
    entry->hidden = hidden;
    entry->readOnly = haveAttributes && (attributes & FSW_ATTR_READONLY) != 0;
    if (item->getKind() == FILECACHE::VDirTreeItem::kDirectory) {
        entry->kind = kEntryFolder;
    } else if (mmsfIsProjectName(entry->name)) {
        entry->kind = kEntryProject;
        entry->project.reset(new (std::nothrow) ProjectFile());
        if (entry->project == nullptr || hlib_failed(entry->project->initialize(m_fields, m_mirror.getPath().c_str()))) {
            return nullptr;
        }
        (void)entry->project->open(entry->name.c_str());
    }
    if (hlib_failed(fsw_getFileTimes(nullptr, nullptr, &entry->time, path.c_str()))) {
        entry->time = fsw_dateTime{2000, 1, 1, 0, 0, 0};
    }
    return entry;
}

// Fills the first empty slot before growing the table, and leaves the indices in other handles
// valid. With A, empty, C the new entry gets index 1; with A, B it gets 2.
std::int32_t FileList::addEntry(std::unique_ptr<Entry> entry)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i] == nullptr) {
            m_entries[i] = std::move(entry);
            return static_cast<std::int32_t>(i);
        }
    }
    m_entries.push_back(std::move(entry));
    return static_cast<std::int32_t>(m_entries.size() - 1);
}

// Looks the index up at the time of the call, so a name whose slot was just reset is reported with
// -1. The observer runs inside this call while storeProject and loadProject hold an Entry pointer,
// so it must not reset slots or rescan from there.
void FileList::report(const std::string& name, int action, int flag)
{
    if (m_observer == nullptr) {
        return;
    }
    const std::int32_t index = name.empty() ? -1 : indexOf(name);
    (void)m_observer->onFileAction(this, ListItemHandle(index, name), action, flag);
}

std::string FileList::getFolder()
{
    return m_mirror.getPath();
}

HResult FileList::changeDir(const char* path, bool force)
{
    return m_mirror.changeDir(path, force);
}

HResult FileList::makeDir(const char* name)
{
    if (entryCount() >= m_maxCount) {
        return kFileListFull;
    }
    const HResult r = m_mirror.makeDir(name);
    if (hlib_succeeded(r)) {
        (void)requestStorageFlush();
    }
    return r;
}

// Needs no handle and leaves the slot alone; clearing it is left to onTreeChanged or rescan,
// whereas removeItem does it itself.
HResult FileList::removeByName(const char* name, bool recursive)
{
    const HResult r = m_mirror.remove(name, recursive);
    if (hlib_succeeded(r)) {
        (void)requestStorageFlush();
    }
    return r;
}

// Writes a project into a given folder without giving it a slot, so the handles sent to the
// observer carry the file name and a placeholder index 0. If saving fails, the before notice has
// gone out but no after notice follows.
HResult FileList::saveProjectTo(const char* folder, const char* baseName, int flag)
{
    if (m_fields == nullptr || folder == nullptr || baseName == nullptr || baseName[0] == '\0') {
        return kFileListFail;
    }
    const std::string name = std::string(baseName) + ".qzf";
    if (m_observer != nullptr) {
        (void)m_observer->onFileAction(this, ListItemHandle(0, name), kActionBeforeStore, flag);
    }
    ProjectFile project;
    if (hlib_failed(project.initialize(m_fields, folder)) || hlib_failed(project.save(name.c_str()))) {
        return kFileListFail;
    }
    (void)requestStorageFlush();
    if (m_observer != nullptr) {
        (void)m_observer->onFileAction(this, ListItemHandle(0, name), kActionAfterStore, flag);
    }
    return 0;
}

// Stores a project in the current folder, optionally in place of an entry. The work goes from the
// checks to a temporary file, then to the final name, and only then are the old file and its slot
// removed, so a failure up to the rename leaves the slots as they were.
HResult FileList::storeProject(ListItemHandle* out, const ListItemHandle* replace, const char* baseName, int flag)
{
    if (m_fields == nullptr || baseName == nullptr || baseName[0] == '\0') {
        return kFileListFail;
    }
    std::string name = std::string(baseName) + ".qzf";
    // A null or invalid replace means a plain new project. A valid handle that no longer finds its
    // entry is an error, so a stale handle does not turn into an extra file.
    Entry* replaced = (replace != nullptr && replace->isValid()) ? findEntry(*replace) : nullptr;
    if (replace != nullptr && replace->isValid() && replaced == nullptr) {
        return kFileListFail;
    }
    // The replaced entry gives up its place: with a maximum of 10 and 10 entries, a replacement
    // counts 9 and passes, while a new project counts 10 and is refused. The subtraction cannot go
    // below zero, since a found entry is itself counted.
    if (entryCount() - (replaced != nullptr ? 1u : 0u) >= m_maxCount) {
        return kFileListFull;
    }
    // The replaced entry's own name counts as free, so storing over it under the same base name
    // can keep that name.
    const auto taken = [this, replaced](const std::string& n) {
        const std::int32_t i = indexOf(n);
        return i >= 0 && m_entries[static_cast<std::size_t>(i)].get() != replaced;
    };
    if (hlib_failed(makeUniqueFileName(name, taken))) {
        return kFileListFail;
    }
    report(name, kActionBeforeStore, flag);
    // The project is written completely under a hidden temporary name first;
    // the replaced project goes only after that succeeded.
    std::string tempName;
    if (hlib_failed(ProjectFile::makeTemporaryName(m_mirror.getPath(), name, &tempName))) {
        return kFileListFail;
    }
    std::unique_ptr<ProjectFile> project(new (std::nothrow) ProjectFile());
    if (project == nullptr || hlib_failed(project->initialize(m_fields, m_mirror.getPath().c_str())) ||
        hlib_failed(project->save(tempName.c_str()))) {
        (void)fsw_deleteFile(pathOf(tempName).c_str());
        return kFileListFail;
    }
    // The new project takes its name first (with the mode a file saved
    // under it gets: it was private while it was written); only then does
    // the project it replaces (under another name) go. A failed delete
    // leaves both files, never neither.
    if (hlib_failed(fsw_giveTargetModeAt(pathOf(tempName).c_str(), pathOf(name).c_str())) ||
        hlib_failed(fsw_move(pathOf(tempName).c_str(), pathOf(name).c_str()))) {
        (void)fsw_deleteFile(pathOf(tempName).c_str());
        return kFileListFail;
    }
    (void)fsw_flushDirOf(pathOf(name).c_str());
    if (replaced != nullptr) {
        const std::string oldName = replaced->name;
        // With an unchanged name the move has already put the new file in the old one's place, and
        // a delete here would remove the project just written.
        if (oldName != name && hlib_failed(fsw_deleteFile(pathOf(oldName).c_str()))) {
            // The replacement is in place but the old project stays: the new
            // file is taken back so the list is exactly as before.
            (void)fsw_deleteFile(pathOf(name).c_str());
            return kFileListFail;
        }
        m_entries[static_cast<std::size_t>(replace->getIndex())].reset();
        report(oldName, kActionEntrySet, 0);
    }
    (void)project->open(name.c_str());
    (void)requestStorageFlush();
    std::unique_ptr<Entry> entry(new (std::nothrow) Entry());
    if (entry == nullptr) {
        return kFileListFail;
    }
    entry->kind = kEntryProject;
    entry->name = name;
    entry->project = std::move(project);
    (void)fsw_getFileTimes(nullptr, nullptr, &entry->time, pathOf(name).c_str());
    // The watcher may have listed the new file already.
    const std::int32_t existing = indexOf(name);
    if (existing >= 0) {
        m_entries[static_cast<std::size_t>(existing)].reset();
    }
    // The first empty slot is used, which need not be the replaced one: with slot 1 empty, a
    // project replacing slot 4 lands in slot 1. Callers must go on with the handle in out.
    const std::int32_t index = addEntry(std::move(entry));
    m_current = ListItemHandle(index, name);
    if (out != nullptr) {
        *out = m_current;
    }
    report(name, kActionAfterStore, flag);
    return 0;
}

// Loads through a temporary ProjectFile and sets neither a slot nor m_current. Both notices are
// sent even when the load fails, so the after notice is no sign of success.
HResult FileList::loadProjectFrom(const char* folder, const char* fileName, int flag)
{
    if (m_fields == nullptr || folder == nullptr || fileName == nullptr) {
        return kFileListFail;
    }
    if (m_observer != nullptr) {
        (void)m_observer->onFileAction(this, ListItemHandle(0, fileName), kActionBeforeRecall, flag);
    }
    ProjectFile project;
    HResult r = project.initialize(m_fields, folder);
    if (hlib_succeeded(r)) {
        r = project.load(fileName);
    }
    if (m_observer != nullptr) {
        (void)m_observer->onFileAction(this, ListItemHandle(0, fileName), kActionAfterRecall, flag);
    }
    return hlib_failed(r) ? kFileListFail : 0;
}

// A found entry gets both notices whatever its kind or the result. m_current moves only on a
// successful load, so a failed one keeps the former current project. The project's own error code
// is returned unchanged.
HResult FileList::loadProject(const ListItemHandle& handle, int flag)
{
    Entry* entry = findEntry(handle);
    if (entry == nullptr) {
        return kFileListFail;
    }
    report(entry->name, kActionBeforeRecall, flag);
    HResult r = kFileListFail;
    if (entry->kind == kEntryProject && entry->project != nullptr) {
        r = entry->project->load(entry->name.c_str());
        if (hlib_succeeded(r)) {
            m_current = handle;
        }
    }
    report(handle.getName(), kActionAfterRecall, flag);
    return r;
}

HResult FileList::lockProject(const ListItemHandle& handle)
{
    Entry* entry = findEntry(handle);
    return (entry != nullptr && entry->kind == kEntryProject) ? 0 : kFileListFail;
}

HResult FileList::flushProject(const ListItemHandle& handle, const char* newName)
{
    Entry* entry = findEntry(handle);
    if (entry == nullptr || entry->kind != kEntryProject || entry->project == nullptr) {
        return kFileListFail;
    }
    if (hlib_failed(entry->project->flushToFile(newName))) {
        return kFileListFail;
    }
    (void)requestStorageFlush();
    return 0;
}

// Both flags are written together, so a caller changing one must pass the present value of the
// other. The entry's copies follow only after the disk call succeeded. An entry made hidden keeps
// its slot here, because m_showHidden is tested only in makeEntry.
HResult FileList::setItemAttributes(const ListItemHandle& handle, bool readOnly, bool hidden)
{
    Entry* entry = findEntry(handle);
    if (entry == nullptr) {
        return kFileListFail;
    }
    const int attributes = (readOnly ? FSW_ATTR_READONLY : 0) | (hidden ? FSW_ATTR_HIDDEN : 0);
    if (hlib_failed(fsw_setAttributes(attributes, pathOf(entry->name).c_str()))) {
        return kFileListFail;
    }
    entry->readOnly = readOnly;
    entry->hidden = hidden;
    report(handle.getName(), kActionEntrySet, 0);
    return 0;
}

HResult FileList::getItemAttributes(const ListItemHandle& handle, bool* readOnly, bool* hidden)
{
    Entry* entry = findEntry(handle);
    if (readOnly != nullptr) {
        *readOnly = entry != nullptr && entry->readOnly;
    }
    if (hidden != nullptr) {
        *hidden = entry != nullptr && entry->hidden;
    }
    return entry != nullptr ? 0 : kFileListFail;
}

// Copies a file into the current folder, or moves it there by copying and then deleting the
// source. A null source folder stands for the current one.
HResult FileList::copyFileFrom(const char* sourceFolder, const char* fileName, ListItemHandle* out, bool move)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        return kFileListFail;
    }
    const std::string source = sourceFolder != nullptr ? std::string(sourceFolder) : m_mirror.getPath();
    const bool sameFolder = source == m_mirror.getPath();
    if (!move && entryCount() >= m_maxCount) {
        return kFileListFull;
    }
    if (move && sameFolder) {
        return kFileListFail;
    }
    std::string target = fileName;
    // Only a copy inside the folder looks for a free name; a file from another folder keeps its
    // name and takes the place of an existing one.
    if (sameFolder && hlib_failed(makeUniqueFileName(target, [this](const std::string& n) { return indexOf(n) >= 0; }))) {
        return kFileListFail;
    }
    // fsw_copyFile writes a temporary file and renames it over the target, so
    // an existing file of that name stays until the copy is complete.
    const std::string from = source + "/" + fileName;
    if (hlib_failed(fsw_copyFile(from.c_str(), pathOf(target).c_str()))) {
        return kFileListFail;
    }
    const std::int32_t replaced = indexOf(target);
    if (replaced >= 0) {
        m_entries[static_cast<std::size_t>(replaced)].reset();
    }
    if (move) {
        (void)fsw_deleteFile(from.c_str());
    }
    (void)requestStorageFlush();
    (void)m_mirror.refresh();
    std::unique_ptr<Entry> entry;
    const auto it = m_mirror.findFirst(0, target.c_str());
    if (it != m_mirror.end()) {
        entry = makeEntry(*it);
    }
    if (entry == nullptr) {
        return kFileListFail;
    }
    const std::int32_t index = addEntry(std::move(entry));
    if (out != nullptr) {
        *out = ListItemHandle(index, target);
    }
    report(target, kActionEntrySet, 0);
    return 0;
}

HResult FileList::renameItem(const ListItemHandle& handle, const char* newName, ListItemHandle* out)
{
    Entry* entry = findEntry(handle);
    if (entry == nullptr || newName == nullptr || !mmsfIsPlainEntryName(newName)) {
        return kFileListFail;
    }
    const std::string target = newName;
    // Renaming to the present name succeeds without touching the disk; further down,
    // indexOf(target) would find the entry itself and refuse.
    if (target == entry->name) {
        if (out != nullptr) {
            *out = handle;
        }
        return 0;
    }
    // A name that exists is refused: neither another entry nor a file of
    // that name on disk is ever replaced by a rename.
    if (indexOf(target) >= 0 ||
        hlib_failed(fsw_moveNoReplace(pathOf(entry->name).c_str(), pathOf(target).c_str()))) {
        return kFileListFail;
    }
    (void)fsw_flushDirOf(pathOf(target).c_str());
    (void)requestStorageFlush();
    // The entry takes its new name (and kind, which follows the extension)
    // at once; the watcher's later notices of the rename find it so.
    (void)m_mirror.refresh();
    const auto it = m_mirror.findFirst(0, target.c_str());
    std::unique_ptr<Entry> renamed = it != m_mirror.end() ? makeEntry(*it) : nullptr;
    // The current handle follows the rename, or becomes a default handle when makeEntry gave
    // nothing, so that it does not name an empty slot.
    if (m_current == handle) {
        m_current = renamed != nullptr ? ListItemHandle(handle.getIndex(), target) : ListItemHandle();
    }
    // The entry keeps its slot, so its index survives the rename. The assignment destroys the old
    // Entry, so from here on only handle and target are used.
    m_entries[static_cast<std::size_t>(handle.getIndex())] = std::move(renamed);
    if (out != nullptr) {
        *out = m_entries[static_cast<std::size_t>(handle.getIndex())] != nullptr
                   ? ListItemHandle(handle.getIndex(), target)
                   : ListItemHandle();
    }
    report(handle.getName(), kActionEntrySet, 0);
    report(target, kActionEntrySet, 0);
    return 0;
}

// Deletes from disk first and empties the slot only if that succeeded. A project goes through its
// ProjectFile, the others through their path.
HResult FileList::removeItem(const ListItemHandle& handle)
{
    Entry* entry = findEntry(handle);
    if (entry == nullptr) {
        return kFileListFail;
    }
    HResult r = 0;
    if (entry->kind == kEntryProject && entry->project != nullptr) {
        r = entry->project->remove();
    } else if (entry->kind == kEntryFolder) {
        r = fsw_removeDir(pathOf(entry->name).c_str(), true);
    } else {
        r = fsw_deleteFile(pathOf(entry->name).c_str());
    }
    if (hlib_failed(r)) {
        return kFileListFail;
    }
    (void)requestStorageFlush();
    m_entries[static_cast<std::size_t>(handle.getIndex())].reset();
    report(handle.getName(), kActionEntrySet, 0);
    return 0;
}

// kEntryOther is also the answer for a handle without an entry, so it does not prove that the item
// exists.
int FileList::getItemKind(const ListItemHandle& handle)
{
    Entry* entry = findEntry(handle);
    return entry != nullptr ? entry->kind : kEntryOther;
}

std::string FileList::getItemPath(const ListItemHandle& handle)
{
    Entry* entry = findEntry(handle);
    if (entry == nullptr) {
        return std::string();
    }
    return (entry->kind == kEntryProject && entry->project != nullptr) ? entry->project->getPath() : entry->name;
}

HResult FileList::getItemTimeStamp(const ListItemHandle& handle, fsw_dateTime* out, bool local)
{
    Entry* entry = findEntry(handle);
    if (entry == nullptr || out == nullptr) {
        return kFileListFail;
    }
    *out = entry->time;
    if (local) {
        (void)fsw_utcToLocalTime(out, out);
    }
    return 0;
}

bool FileList::isProjectModified(const ListItemHandle& handle, bool clear)
{
    Entry* entry = findEntry(handle);
    return entry != nullptr && entry->project != nullptr && entry->project->isModified(clear);
}

bool FileList::isItemOpenable(const ListItemHandle& handle)
{
    Entry* entry = findEntry(handle);
    return entry != nullptr && (entry->kind == kEntryFolder ||
                                (entry->kind == kEntryProject && entry->project != nullptr &&
                                 entry->project->isInitialized()));
}

ListItemHandle FileList::getHandleByName(const char* name)
{
    if (name == nullptr) {
        return ListItemHandle();
    }
    const std::int32_t index = indexOf(name);
    return index >= 0 ? ListItemHandle(index, name) : ListItemHandle();
}

// An empty slot or an index out of range gives a default handle, which a caller walking from 0 to
// getSlotCount() - 1 has to skip.
ListItemHandle FileList::getHandleByIndex(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size() ||
        m_entries[static_cast<std::size_t>(index)] == nullptr) {
        return ListItemHandle();
    }
    return ListItemHandle(index, m_entries[static_cast<std::size_t>(index)]->name);
}

std::uint32_t FileList::getSlotCount()
{
    return static_cast<std::uint32_t>(m_entries.size());
}

ListItemHandle FileList::getCurrentHandle()
{
    return m_current;
}

// Replaces all slots, which ends every Entry pointer and may give a name another index, so handles
// have to be fetched again. Items without an entry use up no slot: with a maximum of 3 and items
// a, b, c, d, where b is hidden and not shown, the slots become a, c, d.
HResult FileList::rescan()
{
    (void)m_mirror.refresh();
    m_entries.clear();
    for (auto it = m_mirror.begin(); it != m_mirror.end() && m_entries.size() < m_maxCount; ++it) {
        std::unique_ptr<Entry> entry = makeEntry(*it);
        if (entry != nullptr) {
            m_entries.push_back(std::move(entry));
        }
    }
    return 0;
}

HResult FileList::checkModification()
{
    (void)m_mirror.checkModification();
    return 0;
}

// Applies one notice from the mirror: 1 enters a name or reopens its project, 2 empties its slot,
// 3 reopens a changed project, 4 and 5 report the folder as a whole. Unknown names are ignored for
// 2 and 3.
void FileList::onTreeChanged(int kind, const char* name)
{
    const std::string entryName = name != nullptr ? name : "";
    const std::int32_t index = indexOf(entryName);
    switch (kind) {
    case 1:
        if (index >= 0) {
            Entry* entry = m_entries[static_cast<std::size_t>(index)].get();
            if (entry->project != nullptr) {
                (void)entry->project->open(entryName.c_str());
            }
            report(entryName, kActionEntrySet, 0);
        } else if (entryCount() < m_maxCount) {
            const auto it = m_mirror.findFirst(0, entryName.c_str());
            std::unique_ptr<Entry> entry = it != m_mirror.end() ? makeEntry(*it) : nullptr;
            if (entry != nullptr) {
                m_entries.push_back(std::move(entry));
                report(entryName, kActionEntrySet, 0);
            }
        }
        break;
    case 2:
        if (index >= 0) {
            m_entries[static_cast<std::size_t>(index)].reset();
            report(entryName, kActionEntrySet, 0);
        }
        break;
    case 3:
        if (index >= 0) {
            Entry* entry = m_entries[static_cast<std::size_t>(index)].get();
            if (entry->project != nullptr) {
                (void)entry->project->open(entryName.c_str());
            }
            report(entryName, kActionChanged, 0);
        }
        break;
    case 4:
    case 5:
        report(std::string(), kActionFolder, 0);
        break;
    default:
        (void)H_DBGBRK();
        break;
    }
}

// Passes a notice on to the list's observer and returns its answer, or 0 without an observer. A
// handle is looked up only for actions from kActionChanged to kActionAfterStore, so the order of
// those constants matters; other actions, and names without an entry, go on with a default handle.
HResult FileList::onLibraryAction(const char* name, int action, int flag)
{
    if (m_observer == nullptr) {
        return 0;
    }
    ListItemHandle handle;
    if (name != nullptr && action >= kActionChanged && action <= kActionAfterStore) {
        handle = getHandleByName(name);
    }
    return m_observer->onFileAction(this, handle, action, flag);
}

}  // namespace MMSFUNC

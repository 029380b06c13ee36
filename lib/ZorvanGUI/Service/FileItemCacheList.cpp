/*
 * Reads one folder through the file list into visible and hidden rows, and passes row operations
 * back to the list or the facade. The members share state that only some of them refresh: update
 * rebuilds the rows that setReadOnly indexes, and refreshPath sets the path that isAtRoot
 * compares. changeDirectory touches neither, so rows and path describe the old folder until both
 * have run again. Listing and attribute calls go through the virtual fileList, while entering a
 * folder and loading a project go straight to the facade.
 */
#include "Service/FileItemCacheList.h"

#include "Service/StoragePathNames.h"

#include "ZorvanFileListFacade.h"

#include "fsw.h"
#include "mmsf_FileList.h"

#include <cstring>

namespace ZORVAN {

namespace {

constexpr HResult kFicFail = 0x80000000u;
constexpr const char* kFicProjectExtension = ".qzf";

HVariant ficVariantText(const std::string& text)
{
    return HVariant(text.c_str(), static_cast<int>(text.size()) + 1);
}

std::string ficName(const HVariant& v) { return v.toString() != nullptr ? std::string(v.toString()) : std::string(); }

// Index and name must both agree, so a known name at another index counts as not held. An empty
// name in a row never matches.
bool ficSameHandle(const MMSFUNC::ListItemHandle& h, const std::vector<FileItemCache>& rows)
{
    for (const FileItemCache& r : rows) {
        if (r.handle.getIndex() == h.getIndex() && !r.handle.getName().empty() &&
            r.handle.getName() == h.getName()) {
            return true;
        }
    }
    return false;
}

}  // namespace

FileItemCacheList::FileItemCacheList(std::int32_t rowCount, std::int32_t dateFormat, std::int32_t timeFormat)
    : ItemCacheListT<FileItemCache>(rowCount, dateFormat, timeFormat), currentPath("", 1)
{
}

FileItemCacheList::~FileItemCacheList() = default;

MMSFUNC::IFileList* FileItemCacheList::fileList()
{
    // The facade ends with this call while callers go on using the pointer, so the list must not
    // depend on the facade's lifetime.
    ZorvanFileListFacade facade;
    return facade.getFileList();
}

HResult FileItemCacheList::update(MMSFUNC::ListItemHandle* newItem)
{
    // Cleared before the early returns, so a failed update never leaves the caller with an old
    // handle.
    if (newItem != nullptr) {
        *newItem = MMSFUNC::ListItemHandle();
    }
    MMSFUNC::IFileList* list = fileList();
    if (list == nullptr) {
        return kFicFail;
    }
    // Storage that is not ready empties both vectors, whereas a null list above leaves the
    // previous rows in place.
    if (!storageReady) {
        rows.clear();
        hiddenRows.clear();
        return kFicFail;
    }
    const std::uint32_t count = list->getSlotCount();
    // This search has to come before the clearing below, because it compares against the rows of
    // the previous update. With no previous rows, the first eligible entry is taken as the new
    // one.
    if (newItem != nullptr) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const MMSFUNC::ListItemHandle h = list->getHandleByIndex(static_cast<std::int32_t>(i));
            if (!h.isValid()) {
                continue;
            }
            const std::string& name = h.getName();
            if (list->getItemKind(h) == MMSFUNC::kEntryFolder && (name.empty() || name == "." || name == "..")) {
                continue;
            }
            if (!ficSameHandle(h, rows) && !ficSameHandle(h, hiddenRows)) {
                *newItem = h;
                break;
            }
        }
    }
    rows.clear();
    hiddenRows.clear();
    rows.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The row starts without an owner; only an entry that ends up in rows gets one.
        FileItemCache row(nullptr);
        row.handle = list->getHandleByIndex(static_cast<std::int32_t>(i));
        if (!row.handle.isValid()) {
            continue;
        }
        const std::string name = row.handle.getName();
        row.setDisplayValue(ficVariantText(name));
        // The stamp is copied only on success, so an entry whose time cannot be read keeps the
        // row's default date.
        fsw_dateTime stamp{2000, 1, 1, 0, 0, 0};
        if (!hlib_failed(list->getItemTimeStamp(row.handle, &stamp, true))) {
            row.timestamp.year = static_cast<std::uint16_t>(stamp.year);
            row.timestamp.month = static_cast<std::uint8_t>(stamp.month);
            row.timestamp.day = static_cast<std::uint8_t>(stamp.day);
            row.timestamp.hour = static_cast<std::uint8_t>(stamp.hour);
            row.timestamp.minute = static_cast<std::uint8_t>(stamp.minute);
            row.timestamp.second = static_cast<std::uint8_t>(stamp.second);
        }
        bool readOnly = false;
        bool hidden = false;
        // Such an entry goes into neither vector. Past this test the name has at least one
        // character, which the look at name[0] below relies on.
        if (hlib_failed(list->getItemAttributes(row.handle, &readOnly, &hidden)) || name.empty()) {
            continue;
        }
        const int kind = list->getItemKind(row.handle);
        if (kind == MMSFUNC::kEntryFolder && (name == "." || name == "..")) {
            continue;
        }
        row.kind = kind == MMSFUNC::kEntryProject ? FileItemCache::kFile
                                                  : (kind == MMSFUNC::kEntryFolder ? FileItemCache::kFolder
                                                                                   : FileItemCache::kOther);
        row.fileName = ficVariantText(name);
        // Only a project file loses its extension: "Show.qzf" is displayed as "Show", while
        // "notes.txt" stays whole.
        row.displayName = ficVariantText(row.kind == FileItemCache::kFile ? stripStorageExtension(name) : name);
        row.timeText = formatTimestamp(row.timestamp);
        row.attribute = hidden ? 1 : 0;
        row.flag = readOnly ? 1 : 0;
        row.isSelected = false;
        // A leading dot is enough to hide an entry: ".x" without the hidden attribute lands in
        // hiddenRows with attribute 0.
        if (hidden || name[0] == '.') {
            hiddenRows.push_back(row);
        } else {
            row.owner = this;
            rows.push_back(row);
        }
    }
    return 0;
}

// Returns 0 without a list too; the path is then empty.
HResult FileItemCacheList::refreshPath()
{
    MMSFUNC::IFileList* list = storageReady ? fileList() : nullptr;
    currentPath = ficVariantText(list != nullptr ? list->getFolder() : std::string());
    return 0;
}

// A plain text comparison with the path of the last refreshPath: "/a/" and "/a" count as different
// folders.
bool FileItemCacheList::isAtRoot() const { return storageReady && ficName(currentPath) == rootPath; }

HResult FileItemCacheList::changeDirectory(const char* folder)
{
    // fileList is only tested for null here; the change itself goes through the facade, even when
    // a subclass answers another list.
    if (!storageReady || folder == nullptr || fileList() == nullptr) {
        return kFicFail;
    }
    ZorvanFileListFacade facade;
    return hlib_failed(facade.changeDirectory(folder)) ? kFicFail : 0u;
}

// The position counts visible rows only. The row's cached flag is not changed here; the next
// update reads the new state.
HResult FileItemCacheList::setReadOnly(std::int32_t position, bool on)
{
    MMSFUNC::IFileList* list = storageReady ? fileList() : nullptr;
    if (list == nullptr || position < 0 || static_cast<std::size_t>(position) >= rows.size()) {
        return kFicFail;
    }
    const FileItemCache& row = rows[static_cast<std::size_t>(position)];
    if (!row.handle.isValid()) {
        return kFicFail;
    }
    // Both attributes are passed together, so the hidden state from the last update goes along
    // with the new protect state.
    return hlib_failed(list->setItemAttributes(row.handle, on, row.attribute != 0)) ? kFicFail : 0u;
}

bool FileItemCacheList::isCurrentFolderEntry(const char* name) const
{
    return storageReady && name != nullptr && std::strcmp(name, ".") == 0;
}

bool FileItemCacheList::isParentFolderEntry(const char* name) const
{
    return storageReady && name != nullptr && std::strcmp(name, "..") == 0;
}

// Without a list or a name, out is left untouched; when the lookup finds nothing, out receives the
// invalid handle.
bool FileItemCacheList::findProjectFile(const char* name, bool addExtension, MMSFUNC::ListItemHandle* out,
                                        bool* readOnly)
{
    if (readOnly != nullptr) {
        *readOnly = false;
    }
    MMSFUNC::IFileList* list = storageReady ? fileList() : nullptr;
    if (list == nullptr || name == nullptr) {
        return false;
    }
    std::string wanted(name);
    // The extension is added without looking for one already there: "Show" becomes "Show.qzf", but
    // "Show.qzf" would become "Show.qzf.qzf".
    if (addExtension) {
        wanted += kFicProjectExtension;
    }
    const MMSFUNC::ListItemHandle h = list->getHandleByName(wanted.c_str());
    if (out != nullptr) {
        *out = h;
    }
    if (!h.isValid()) {
        return false;
    }
    if (readOnly != nullptr) {
        bool hidden = false;
        (void)list->getItemAttributes(h, readOnly, &hidden);
    }
    return true;
}

HResult FileItemCacheList::loadProject(const FileItemCache& row, const MMSFUNC::LoadItemSelector* selection)
{
    if (!row.handle.isValid()) {
        return kFicFail;
    }
    // The facade loads by name, so this must be fileName; displayName has lost its ".qzf". The
    // handle only serves as the validity test.
    const std::string name = ficName(row.fileName);
    ZorvanFileListFacade facade;
    return hlib_failed(facade.loadProject(nullptr, name.c_str(), selection)) ? kFicFail : 0u;
}

std::int32_t FileItemCacheList::sortColumnOrDefault()
{
    const std::int32_t c = sortColumn();
    // Columns 1 to 5 pass through and all others fall back to 2: 5 stays 5, while 0 and 6 give 2.
    return c >= 1 && c <= 5 ? c : 2;
}

std::string FileItemCacheList::normalizePath(const std::string& path) { return normalizeStoragePath(path); }

std::string FileItemCacheList::stripExtension(const std::string& name) { return stripStorageExtension(name); }

}  // namespace ZORVAN

/*
 * Mirrors one folder of the disk at a time as a list of owned items, and lets a caller walk,
 * change and watch it without leaving a root folder. setRoot leads to changeDir, which checks the
 * path and calls refresh; refresh feeds each name through addEntry into makeItem, which builds the
 * item. The watcher reports into onFileAction, which edits the same list and then tells the
 * callback. An item works on the disk through its folder and name, and initialising one creates a
 * file or folder that is missing. Whatever drops or rebuilds items ends the life of pointers and
 * iterators taken from the list.
 */
#include "fcache_VDir.h"

#include "fsw.h"
#include "hlib_debug.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace FILECACHE {

namespace {

// A name that names one entry of the current folder and nothing else.
bool vdirIsPlainName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    // The backslash is refused along with "/", so a name cannot act as a path where either one
    // separates folders.
    return std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr;
}

// An empty folder means the working folder, so the name stays relative instead of turning into
// "/name"; the root gets no second slash.
std::string vdirJoin(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    if (folder == "/") {
        return "/" + name;
    }
    return folder + "/" + name;
}

// Empty parts are kept, and callers drop them: "a//b" gives "a", "", "b", and "a/" gives "a", "".
// The loop runs while start equals the size, which yields that last empty part, and one empty part
// for an empty path.
std::vector<std::string> vdirSplit(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A path whose attributes cannot be read counts as no directory.
bool vdirIsDirectory(const std::string& path) {
    bool isDirectory = false;
    return !hlib_failed(getAttributes(path.empty() ? "." : path.c_str(), nullptr, nullptr, nullptr, &isDirectory)) &&
           isDirectory;
}

// Compares byte by byte and with case. "?" takes one byte, so a UTF-8 character of two bytes needs
// two of them.
bool vdirMatch(const char* name, const char* pattern) {
    // Iterative wildcard match with backtracking to the last "*".
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            starPattern = pattern++;
            starName = name;
        } else if (*pattern == '?' || (*pattern != '\0' && *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (starPattern != nullptr) {
            // Lets the last "*" swallow one more byte and tries again after it. With "aab" against
            // "*ab", "a" fits, then "b" fails on the second "a"; the name goes back to "ab", which
            // fits to the end.
            pattern = starPattern + 1;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up; stars left over match nothing, so "a*" fits "a".
    while (*pattern == '*') {
        ++pattern;
    }
    return *pattern == '\0';
}

}  // namespace

bool matchName(const char* name, const char* pattern) {
    if (name == nullptr || pattern == nullptr) {
        return false;
    }
    return vdirMatch(name, pattern);
}

// --- VDirTreeItem -------------------------------------------------------------

VDirTreeItem::~VDirTreeItem() {
    // An item dropped while its file is open closes it here, so the list can delete items without
    // asking.
    if (m_file.isOpen()) {
        (void)m_file.close();
    }
}

// Sets the fields directly because init refuses "." and "..". Nothing is checked or created on the
// disk, and name must not be null.
void VDirTreeItem::setDotEntry(const char* folder, const char* name) {
    m_folder = folder != nullptr ? folder : "";
    m_kind = kDirectory;
    m_name = name;
}

// Makes the item stand for an entry and sees that a file or folder of that kind is there. After a
// failure the kind is kNone, which makes the other operations refuse the item.
HResult VDirTreeItem::init(const char* folder, int kind, const char* name) {
    // The name is one entry of folder: a separator or a dot entry would let
    // the item stand for (and create) something outside it. A leading "./"
    // (the entry of the working folder, dropped by getFullPath) is allowed.
    const char* entry = (name != nullptr && name[0] == '.' && name[1] == '/') ? name + 2 : name;
    if (kind < kNone || kind > kDirectory || !vdirIsPlainName(entry) || (kind == kFile && !isValidFileName(name))) {
        m_kind = kNone;
        return FCACHE_E_FAIL;
    }
    // The fields come first, since getFullPath is put together from them.
    m_folder = folder != nullptr ? folder : "";
    m_kind = kind;
    m_name = name;
    const std::string full = getFullPath();
    const std::size_t slash = full.rfind('/');
    // A slash at position 0 means the parent is "/", which needs no making. A parent that could
    // not be made shows below, when the file or folder itself is created.
    if (slash != std::string::npos && slash > 0) {
        (void)makeDirTree(full.substr(0, slash).c_str());
    }
    // An entry that exists is left as it is; a missing file is created by opening it and closing
    // it at once.
    if (kind == kFile && !exists(full.c_str())) {
        FileAccessor file;
        if (hlib_failed(file.open(full.c_str(), kModeOpenAlways))) {
            m_kind = kNone;
            return FCACHE_E_FAIL;
        }
        (void)file.close();
    } else if (kind == kDirectory && !exists(full.c_str())) {
        if (hlib_failed(makeDirTree(full.c_str()))) {
            m_kind = kNone;
            return FCACHE_E_FAIL;
        }
    }
    return FCACHE_OK;
}

// Opening, like the reads and writes below, is for files alone: folders and items whose init
// failed are refused before m_file is touched.
HResult VDirTreeItem::open(int mode) {
    if (m_kind != kFile) {
        return FCACHE_E_FAIL;
    }
    return m_file.open(getFullPath().c_str(), mode);
}

HResult VDirTreeItem::close() {
    if (m_kind != kFile) {
        return FCACHE_E_FAIL;
    }
    return m_file.close();
}

HResult VDirTreeItem::read(void* buffer, std::uint32_t size, std::uint32_t* count) {
    if (m_kind != kFile) {
        return FCACHE_E_FAIL;
    }
    return m_file.read(buffer, size, count);
}

HResult VDirTreeItem::write(const void* buffer, std::uint32_t size, std::uint32_t* count) {
    if (m_kind != kFile) {
        return FCACHE_E_FAIL;
    }
    return m_file.write(buffer, size, count);
}

HResult VDirTreeItem::seek(int origin, std::int64_t offset) {
    if (m_kind != kFile) {
        return FCACHE_E_FAIL;
    }
    return m_file.seek(origin, offset);
}

// 0 also stands for an item that is no file, so it does not tell that case from a file at its
// start.
std::uint64_t VDirTreeItem::tell() { return m_kind == kFile ? m_file.tell() : 0; }

// A dot entry is refused because its path is the listed folder itself or its parent. The item
// stays in its list after the entry is gone; VDir::remove drops it.
HResult VDirTreeItem::remove(bool recursive) {
    if (m_kind == kNone || isDotEntry()) {
        return FCACHE_E_FAIL;
    }
    return FILECACHE::remove(getFullPath().c_str(), recursive);
}

// The new name is taken over only after the move succeeded, so a failed rename leaves the item
// pointing at the entry that is still there.
HResult VDirTreeItem::rename(const char* newName) {
    if (m_kind == kNone || isDotEntry() || !vdirIsPlainName(newName)) {
        return FCACHE_E_FAIL;
    }
    const std::string target = vdirJoin(m_folder, newName);
    const HResult r = move(getFullPath().c_str(), target.c_str());
    if (!hlib_failed(r)) {
        m_name = newName;
    }
    return r;
}

// The copy lands in the same folder. The item goes on standing for the original, and no item is
// made for the copy here.
HResult VDirTreeItem::copyTo(const char* newName) {
    if (m_kind == kNone || isDotEntry() || !vdirIsPlainName(newName)) {
        return FCACHE_E_FAIL;
    }
    return copyFile(getFullPath().c_str(), vdirJoin(m_folder, newName).c_str());
}

HResult VDirTreeItem::setAttributes(bool readOnly, bool hidden, bool attribute40) {
    if (m_kind == kNone || isDotEntry()) {
        return FCACHE_E_FAIL;
    }
    return FILECACHE::setAttributes(getFullPath().c_str(), readOnly, hidden, attribute40);
}

// Nothing to bring up to date: the size and the hidden state are asked of the disk at each call,
// not kept in the item.
HResult VDirTreeItem::onModified() { return FCACHE_OK; }

// Drops the leading "./" that init allows: folder "a" and name "./b.txt" give "a/b.txt", while
// getName keeps the name as it was given.
std::string VDirTreeItem::getFullPath() const {
    std::string name = m_name;
    if (name.compare(0, 2, "./") == 0) {
        name.erase(0, 2);
    }
    return vdirJoin(m_folder, name);
}

// Only the last dot counts, and not one at the start: "a.tar.gz" gives "gz", ".profile" and "a."
// give an empty string.
std::string VDirTreeItem::getExtension() const {
    if (m_kind != kFile) {
        return std::string();
    }
    const std::size_t dot = m_name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return std::string();
    }
    return m_name.substr(dot + 1);
}

// The counterpart of getExtension: "a.tar.gz" gives "a.tar", and ".profile" stays whole because
// its only dot is at the start.
std::string VDirTreeItem::getBaseName() const {
    if (m_kind != kFile) {
        return std::string();
    }
    const std::size_t dot = m_name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return m_name;
    }
    return m_name.substr(0, dot);
}

bool VDirTreeItem::isHidden() const {
    if (m_kind == kNone) {
        return false;
    }
    return FILECACHE::isHidden(getFullPath().c_str());
}

std::uint32_t VDirTreeItem::getFileSize() const {
    if (m_kind == kNone) {
        return 0;
    }
    return FILECACHE::getFileSize(getFullPath().c_str());
}

// A file that is already open is used as it stands, with its own mode and position; returning
// before m_opened is set leaves the closing to whoever opened it.
VDirTreeItem::OpenGuard::OpenGuard(VDirTreeItem& item, int mode) : m_item(item) {
    if (item.getKind() == kFile && item.isOpen()) {
        return;
    }
    m_result = item.open(mode);
    // After a failed open there is nothing for the destructor to close.
    m_opened = !hlib_failed(m_result);
}

VDirTreeItem::OpenGuard::~OpenGuard() {
    if (m_opened) {
        (void)m_item.close();
    }
}

// --- VDir ------------------------------------------------------------------------

VDir::VDir(bool withDotEntries) : m_withDotEntries(withDotEntries) {}

// The watch goes first, because the watcher was given this object as its listener and must not
// call into it once the items are gone.
VDir::~VDir() {
    if (m_watchId != 0) {
        m_watcher.unwatchDirectory(m_watchId);
        m_watchId = 0;
    }
    deleteItems();
}

// The list owns its items, so every pointer and iterator a caller still holds is dead afterwards,
// and files open through the items are closed.
void VDir::deleteItems() {
    for (VDirTreeItem* item : m_items) {
        delete item;
    }
    m_items.clear();
}

// The index must be in range. Items behind it move down by one, which loops over the list have to
// allow for.
void VDir::deleteItemAt(std::size_t index) {
    delete m_items[index];
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

// Does nothing here. refresh calls it once the listing is closed, also when the listing broke off
// early, but not when opening or closing the folder failed.
void VDir::onRefreshed() {}

HResult VDir::setName(const char* name) {
    m_name = name != nullptr ? name : "";
    return FCACHE_OK;
}

// Drops empty and "." parts and keeps a leading slash: "/a//./b/" becomes "/a/b", "./" becomes "".
// Parts of ".." stay, since only changeDir knows the root they must not climb above.
std::string VDir::normalizePath(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return std::string();
    }
    const std::string text(path);
    std::string result;
    for (const std::string& part : vdirSplit(text)) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (!result.empty()) {
            result += "/";
        }
        result += part;
    }
    return text[0] == '/' ? "/" + result : result;
}

HResult VDir::setRoot(const char* path, std::uint32_t maxCount) {
    if (maxCount == 0) {
        return FCACHE_E_FAIL;
    }
    m_root = normalizePath(path);
    // Dot entries count against the limit too: with maxCount 10 the list takes 12 items, so 10
    // real ones fit beside "." and "..".
    m_limit = maxCount + 2;
    // The result can be ignored, as changeDir fails when the folder is not there.
    if (!m_root.empty()) {
        (void)makeDirTree(m_root.c_str());
    }
    return changeDir(nullptr, true);
}

// Paths are seen from the root: an empty one goes to the root, "/x" means x below the root and not
// on the disk, and others start at the current folder. All checks come before the first change of
// state, so a refused path leaves the folder, its items and the watch alone.
HResult VDir::changeDir(const char* path, bool force) {
    std::string target;
    if (path == nullptr || path[0] == '\0') {
        target = m_root;
    } else if (std::strcmp(path, ".") == 0) {
        target = m_current;
    } else if (std::strcmp(path, "..") == 0) {
        if (m_current == m_root) {
            return FCACHE_E_FAIL;
        }
        const std::size_t slash = m_current.rfind('/');
        if (slash == std::string::npos) {
            return FCACHE_E_FAIL;
        }
        target = m_current.substr(0, slash);
    } else if (path[0] == '/') {
        target = vdirJoin(m_root, std::string(path + 1));
    } else {
        target = vdirJoin(m_current, std::string(path));
    }
    target = normalizePath(target.c_str());

    // The new folder must be the root or lie below it; ".." parts are
    // resolved here and may not climb above the root.
    std::string rest;
    if (target == m_root) {
        rest.clear();
    } else if (m_root.empty()) {
        // Reached by a path such as "//x": one slash is stripped, and joining "/x" to an empty
        // root leaves it absolute, outside the working folder.
        if (!target.empty() && target[0] == '/') {
            return FCACHE_E_FAIL;
        }
        rest = target;
    } else if (m_root == "/") {
        if (target.empty() || target[0] != '/') {
            return FCACHE_E_FAIL;
        }
        // The slash belongs to the comparison: without it a root "data" would also accept "data2".
        rest = target.substr(1);
    } else if (target.compare(0, m_root.size() + 1, m_root + "/") == 0) {
        rest = target.substr(m_root.size() + 1);
    } else {
        return FCACHE_E_FAIL;
    }
    std::vector<std::string> kept;
    if (!rest.empty()) {
        for (const std::string& part : vdirSplit(rest)) {
            if (part == "..") {
                // Nothing left to take back means the path climbs above the root. With root "data"
                // and current "data/a", "../b" leaves "a/../b" and ends at "data/b", while
                // "../../b" runs out of parts here and is refused.
                if (kept.empty()) {
                    return FCACHE_E_FAIL;
                }
                kept.pop_back();
            } else if (!part.empty() && part != ".") {
                kept.push_back(part);
            }
        }
    }
    std::string resolved = m_root;
    for (const std::string& part : kept) {
        resolved = vdirJoin(resolved, part);
    }

    if (!vdirIsDirectory(resolved)) {
        return FCACHE_E_FAIL;
    }
    // Without force, going to the folder already shown neither reads it again nor tells the
    // callback; setRoot forces it to get a fresh list.
    if (!force && resolved == m_current) {
        return FCACHE_OK;
    }
    // stopWatching clears m_callback, so it is held here to be handed back below.
    IVDirTreeCallback* callback = m_callback;
    const bool watched = isWatching();
    if (watched) {
        (void)stopWatching();
    }
    // Has to change between stopping and starting the watch, since both refresh and startWatching
    // take their folder from m_current.
    m_current = resolved;
    (void)refresh();
    if (watched) {
        (void)startWatching(callback, false);
    }
    m_callback = callback;
    if (m_callback != nullptr) {
        // Kind 4 reports the change of folder and comes with a null name, which a callback has to
        // expect.
        m_callback->onTreeChanged(4, nullptr);
    }
    return FCACHE_OK;
}

// Builds the list anew from the disk. The old items go first, so a folder that cannot be opened
// leaves an empty list and not that of the folder before.
HResult VDir::refresh() {
    deleteItems();
    m_skipped.clear();
    fsw_dir* listing = nullptr;
    if (hlib_failed(fsw_openDir(&listing, m_current.empty() ? "." : m_current.c_str()))) {
        H_LOG("[E] VDir::refresh - cannot open a directory!\n");
        return FCACHE_E_FAIL;
    }
    HResult result = FCACHE_OK;
    for (;;) {
        int size = 0;
        HResult r = fsw_getDirEntryNameSize(listing, &size);
        if (r == FSW_E_NOT_FOUND) {
            break;
        }
        if (hlib_failed(r) || size <= 0) {
            H_LOG("[E] VDir::refresh - cannot get a directory entry size!\n");
            result = FCACHE_E_FAIL;
            break;
        }
        // One byte more than the reported size, all zero, so the name ends in a null even if the
        // size does not count one.
        std::vector<char> name(static_cast<std::size_t>(size) + 1, '\0');
        r = fsw_readDir(listing, name.data(), static_cast<std::uint32_t>(name.size()));
        if (r == FSW_E_NOT_FOUND) {
            break;
        }
        if (hlib_failed(r)) {
            H_LOG("[E] VDir::refresh - cannot read a directory entry!\n");
            result = FCACHE_E_FAIL;
            break;
        }
        // A name is listed once; a repeated one from the listing is passed over.
        if (findExact(name.data()) >= 0) {
            continue;
        }
        const bool dotEntry = std::strcmp(name.data(), ".") == 0 || std::strcmp(name.data(), "..") == 0;
        if (!dotEntry && !vdirIsPlainName(name.data())) {
            // A name no console file can have (a '\\' in it): not mirrored,
            // and the rest of the folder is listed as usual.
            H_LOG("[W] VDir::refresh - \"%s\" is no name the console can hold; skipped.\n", name.data());
            continue;
        }
        if (hlib_failed(addEntry(name.data()))) {
            // Tells a bad entry from a full list: an entry that does not resolve is noted in
            // m_skipped and passed over, but one that exists and still cannot be added, as when
            // the limit is reached, ends the listing with a failure.
            if (!exists(vdirJoin(m_current, name.data()).c_str())) {
                // An entry that cannot be read (a dangling link, say) is
                // left out and reported; the rest of the folder is listed.
                H_LOG("[E] VDir::refresh - cannot read the entry \"%s\"; skipped.\n", name.data());
                m_skipped.emplace_back(name.data());
                continue;
            }
            result = FCACHE_E_FAIL;
            break;
        }
    }
    // The loop is left only by break, so the listing is closed on each way out. A failed close
    // outweighs the result so far.
    if (hlib_failed(fsw_closeDir(listing))) {
        H_LOG("[E] VDir::refresh - cannot close a directory!\n");
        return FCACHE_E_FAIL;
    }
    onRefreshed();
    return result;
}

// The first fit in the list's present order wins, so sorting can change which item a pattern
// finds. forget, remove and rename look up their name this way and act on that one item.
long VDir::findMatch(const char* pattern) const {
    if (pattern == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->getKind() != VDirTreeItem::kNone && matchName(m_items[i]->getName().c_str(), pattern)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// For names that come from the disk or the watcher, where "*" and "?" may be ordinary characters
// of a file name.
long VDir::findExact(const std::string& name) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->getKind() != VDirTreeItem::kNone && m_items[i]->getName() == name) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

HResult VDir::makeItem(const char* name, int kind) {
    const bool directory = kind == VDirTreeItem::kDirectory;
    if (m_items.size() >= m_limit) {
        if (directory) {
            H_LOG("[E] VDir::makeDir - too many files and directories!\n");
        } else {
            H_LOG("[E] VDir::makeFile - too many files and directories!\n");
        }
        return FCACHE_E_FAIL;
    }
    // Dot names pass here for the sake of addEntry; makeDir and makeFile refuse them before they
    // call.
    const bool dotEntry = name != nullptr && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0);
    if (!dotEntry && !vdirIsPlainName(name)) {
        return FCACHE_E_FAIL;
    }
    // An item of the same kind that fits already counts as success, and no second one is made.
    for (const VDirTreeItem* item : m_items) {
        if (item->getKind() == kind && matchName(item->getName().c_str(), name)) {
            return FCACHE_OK;
        }
    }
    // The nothrow form returns null when memory runs out, which the check below turns into a
    // failure result.
    auto* item = new (std::nothrow) VDirTreeItem();
    if (item == nullptr) {
        if (directory) {
            H_LOG("[E] VDir::makeDir - cannot create new directory!\n");
        } else {
            H_LOG("[E] VDir::makeFile - cannot create new file!\n");
        }
        return FCACHE_E_FAIL;
    }
    if (dotEntry) {
        item->setDotEntry(m_current.c_str(), name);
    } else if (hlib_failed(item->init(m_current.c_str(), kind, name))) {
        delete item;
        return FCACHE_E_FAIL;
    }
    // From here on the list owns the item; until then the failing path has to delete it.
    m_items.push_back(item);
    return FCACHE_OK;
}

HResult VDir::makeDir(const char* name) {
    if (!vdirIsPlainName(name)) {
        return FCACHE_E_FAIL;
    }
    return makeItem(name, VDirTreeItem::kDirectory);
}

HResult VDir::makeFile(const char* name) {
    if (!vdirIsPlainName(name)) {
        return FCACHE_E_FAIL;
    }
    return makeItem(name, VDirTreeItem::kFile);
}

// Takes over an entry that is on the disk already. Dot entries become items only when the
// constructor asked for them, and leaving them out is no failure.
HResult VDir::addEntry(const char* name) {
    if (name == nullptr) {
        return FCACHE_E_FAIL;
    }
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return m_withDotEntries ? makeItem(name, VDirTreeItem::kDirectory) : FCACHE_OK;
    }
    if (!vdirIsPlainName(name)) {
        return FCACHE_E_FAIL;
    }
    bool isDirectory = false;
    // Asking the disk first also guards against a name that has gone meanwhile: it fails here,
    // where going on to init would create it anew.
    if (hlib_failed(getAttributes(vdirJoin(m_current, name).c_str(), nullptr, nullptr, nullptr, &isDirectory))) {
        return FCACHE_E_FAIL;
    }
    if (isDirectory) {
        return makeDir(name);
    }
    if (!isValidFileName(name)) {
        // A name this system cannot handle as a file: not mirrored.
        H_LOG("[W] VDir::addEntry - \"%s\" is no name the console can hold; skipped.\n", name);
        return FCACHE_OK;
    }
    return makeFile(name);
}

// Drops the item only; the entry on the disk stays.
HResult VDir::forget(const char* name) {
    const long index = findMatch(name);
    if (index < 0) {
        return FCACHE_E_FAIL;
    }
    deleteItemAt(static_cast<std::size_t>(index));
    return FCACHE_OK;
}

HResult VDir::remove(const char* name, bool recursive) {
    const long index = findMatch(name);
    if (index < 0) {
        return FCACHE_E_FAIL;
    }
    VDirTreeItem* item = m_items[static_cast<std::size_t>(index)];
    // Closed before the removal so that the entry is not deleted under an open handle. It stays
    // closed if the removal then fails, and the item stays listed.
    if (item->isOpen()) {
        (void)item->close();
    }
    if (hlib_failed(item->remove(recursive))) {
        return FCACHE_E_FAIL;
    }
    deleteItemAt(static_cast<std::size_t>(index));
    return FCACHE_OK;
}

// Removes what it can: a failure is remembered in the result and the rest is still tried. The
// watch is off meanwhile, so the callback is not told of each removal.
HResult VDir::removeAll(bool recursive) {
    IVDirTreeCallback* callback = m_callback;
    const bool watched = isWatching();
    if (watched) {
        (void)stopWatching();
    }
    HResult result = FCACHE_OK;
    // The index moves on only past items that stay; after deleteItemAt the next item already sits
    // at i.
    for (std::size_t i = 0; i < m_items.size();) {
        VDirTreeItem* item = m_items[i];
        if (item->isDotEntry()) {
            ++i;
            continue;
        }
        if (item->isOpen()) {
            (void)item->close();
        }
        if (hlib_failed(item->remove(recursive))) {
            result = FCACHE_E_FAIL;
            ++i;
            continue;
        }
        deleteItemAt(i);
    }
    if (watched) {
        (void)startWatching(callback, false);
    }
    m_callback = callback;
    return result;
}

// name may be a pattern, newName is taken literally. The item keeps its place in the list, so a
// sorted list is not sorted again.
HResult VDir::rename(const char* name, const char* newName) {
    if (!vdirIsPlainName(newName)) {
        return FCACHE_E_FAIL;
    }
    const long index = findMatch(name);
    if (index < 0) {
        return FCACHE_E_FAIL;
    }
    return m_items[static_cast<std::size_t>(index)]->rename(newName);
}

// Searches behind it, never at it, and stays at the end once there. kind is a filter of its own: 0
// for files and folders, 1 for files, 2 for folders; another value fits nothing.
VDir::iterator VDir::findNext(int kind, const char* pattern, iterator it) const {
    if (it == m_items.end()) {
        return m_items.end();
    }
    ++it;
    for (; pattern != nullptr && it != m_items.end(); ++it) {
        const int itemKind = (*it)->getKind();
        const bool fits = (kind == 0 && itemKind != VDirTreeItem::kNone) || (kind == 1 && itemKind == VDirTreeItem::kFile) ||
                          (kind == 2 && itemKind == VDirTreeItem::kDirectory);
        if (fits && matchName((*it)->getName().c_str(), pattern)) {
            return it;
        }
    }
    return m_items.end();
}

// Tests the first item itself, because findNext begins one behind the iterator it gets. The
// iterator holds only until the list next changes.
VDir::iterator VDir::findFirst(int kind, const char* pattern) const {
    if (pattern == nullptr || m_items.empty()) {
        return m_items.end();
    }
    const auto first = m_items.begin();
    const int itemKind = (*first)->getKind();
    const bool fits = (kind == 0 && itemKind != VDirTreeItem::kNone) || (kind == 1 && itemKind == VDirTreeItem::kFile) ||
                      (kind == 2 && itemKind == VDirTreeItem::kDirectory);
    if (fits && matchName((*first)->getName().c_str(), pattern)) {
        return first;
    }
    return findNext(kind, pattern, first);
}

// Orders the list as it is now: items added later go to the end, and a refresh brings back the
// order of the disk's listing.
HResult VDir::sort(bool ascending) {
    auto less = [](const VDirTreeItem* a, const VDirTreeItem* b) {
        if (a->getKind() == VDirTreeItem::kFile && b->getKind() == VDirTreeItem::kFile) {
            const std::string baseA = a->getBaseName();
            const std::string baseB = b->getBaseName();
            if (baseA != baseB) {
                return baseA < baseB;
            }
        }
        return a->getName() < b->getName();
    };
    if (ascending) {
        std::stable_sort(m_items.begin(), m_items.end(), less);
    } else {
        // Swapping the arguments, instead of reversing the sorted list, keeps items that compare
        // equal in their order.
        std::stable_sort(m_items.begin(), m_items.end(),
                         [&less](const VDirTreeItem* a, const VDirTreeItem* b) { return less(b, a); });
    }
    return FCACHE_OK;
}

HResult VDir::startWatching(IVDirTreeCallback* callback, bool refreshFirst) {
    if (refreshFirst) {
        (void)refresh();
    }
    // One watch at a time: a running one is kept, with the callback it already has.
    if (m_watchId != 0) {
        return FCACHE_OK;
    }
    m_callback = callback;
    // Spelled just as onFileAction spells it, since that compares the reported directory with this
    // text.
    const std::string folder = m_current.empty() ? "." : m_current;
    FW::WatchID id = 0;
    if (hlib_failed(m_watcher.tryWatchDirectory(folder, this, &id))) {
        H_LOG("[E] VDir::startWatching - cannot add a watching record of \"%s\"!\n", folder.c_str());
        return FCACHE_E_FAIL;
    }
    m_watchId = id;
    H_LOG("[i] VDir::startWatching - start to watch changes of \"%s\".\n", folder.c_str());
    return FCACHE_OK;
}

HResult VDir::stopWatching() {
    // Cleared even when no watch runs and the call fails, so callers that want the callback back
    // must save it first.
    m_callback = nullptr;
    if (m_watchId == 0) {
        return FCACHE_E_FAIL;
    }
    m_watcher.unwatchDirectory(m_watchId);
    m_watchId = 0;
    H_LOG("[i] VDir::stopWatching - stop to watch changes of \"%s\".\n",
          m_current.empty() ? "." : m_current.c_str());
    return FCACHE_OK;
}

// Meant to be called again and again: it polls the watcher for changes. An exception derived from
// std::exception ends here and becomes a failure result.
HResult VDir::checkModification() {
    try {
        m_watcher.pollChanges();
    } catch (const std::exception&) {
        H_LOG("[E] VDir::checkModification - an error happened.\n");
        return FCACHE_E_FAIL;
    }
    return FCACHE_OK;
}

void VDir::onFileAction(FW::WatchID /*watchId*/, const std::string& directory, const std::string& fileName,
                        FW::Action action) {
    const std::string folder = m_current.empty() ? "." : m_current;
    if (directory != folder) {
        H_DBGBRK();
        return;
    }
    // Only a report of lost changes makes sense without a name, as it concerns the whole folder.
    if (action != FW::ChangesLost && fileName.empty()) {
        return;
    }
    int kind = 0;
    switch (action) {
        // The entry may be gone again or the list full; the callback is told of the addition even
        // so.
        case FW::FileAdded:
            (void)addEntry(fileName.c_str());
            kind = 1;
            break;
        case FW::FileRemoved: {
            // Names from the watcher are taken literally, not as patterns.
            const long index = findExact(fileName);
            if (index >= 0) {
                deleteItemAt(static_cast<std::size_t>(index));
            }
            kind = 2;
            break;
        }
        case FW::FileModified: {
            const long index = findExact(fileName);
            if (index >= 0) {
                (void)m_items[static_cast<std::size_t>(index)]->onModified();
            } else {
                (void)addEntry(fileName.c_str());
            }
            kind = 3;
            break;
        }
        // Which changes were lost is unknown, so the whole folder is read again; this replaces
        // every item, even those whose files did not change.
        case FW::ChangesLost:
            (void)refresh();
            kind = 5;
            break;
        default:
            kind = 0;
            break;
    }
    // Told last, so the callback sees the list as it is after the change: kind 1 for added, 2
    // removed, 3 modified, 5 read anew.
    if (m_callback != nullptr) {
        m_callback->onTreeChanged(kind, fileName.c_str());
    }
}

}  // namespace FILECACHE

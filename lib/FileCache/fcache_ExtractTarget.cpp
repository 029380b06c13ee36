/*
 * Carries one extracted entry from the path walk to its final name and keeps enough state to undo
 * a failure. A file goes through prepare, openTemporary and commit; a folder entry needs prepare
 * and then keep. prepare leaves the parent folder's descriptor in m_parent and lists the folders
 * it created in m_made, openTemporary records the temporary file, and commit or keep sets m_kept.
 * The destructor reads these flags to decide what must still be deleted.
 */
#include "fcache_ExtractTarget.h"

#include "fcache_FileAccessor.h"
#include "fsw.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace FILECACHE {

// Splits at '/' so that "a//./b/" gives "a" and "b", while "" and "." give no parts, which prepare
// refuses. A ".." part is passed on as it is, so the path must have been checked by
// isSafeRelativePath first.
std::vector<std::string> fcacheRelativePathParts(const std::string& relative) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        std::string part = relative.substr(start, end - start);
        if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    return parts;
}

namespace {

// What stands at name inside the folder fd, links not followed: 0 nothing,
// 1 file (or anything else), 2 folder, 3 symbolic link, -1 unreadable.
int fcacheEntryType(int folder, const std::string& name, bool* readOnly = nullptr) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Only ENOENT counts as nothing there; any other failure gives -1, so an entry that cannot
        // be examined is not taken for a free name.
        return errno == ENOENT ? 0 : -1;
    }
    if (readOnly != nullptr) {
        *readOnly = (st.st_mode & S_IWUSR) == 0;
    }
    if (S_ISLNK(st.st_mode)) {
        return 3;
    }
    return S_ISDIR(st.st_mode) ? 2 : 1;
}

// Opens the folder name inside folder fd without following a link.
int fcacheOpenFolderAt(int folder, const std::string& name) {
    return ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

ExtractTarget::~ExtractTarget() {
    // The temporary file has to go first, because a folder still holding it would not be empty and
    // would stay behind.
    abandon();
    closeParent();
    if (!m_kept) {
        removeMadeFolders();
    }
}

void ExtractTarget::removeMadeFolders() {
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        (void)fsw_removeEmptyDir(it->c_str());
    }
    m_made.clear();
}

void ExtractTarget::closeParent() {
    if (m_parent >= 0) {
        ::close(m_parent);
        m_parent = -1;
    }
}

HResult ExtractTarget::prepare(const char* destinationFolder, const std::string& relative, bool isDirectory) {
    abandon();
    closeParent();
    removeMadeFolders();
    m_existed = false;
    m_kept = false;
    const std::vector<std::string> parts = fcacheRelativePathParts(relative);
    if (parts.empty()) {
        return FCACHE_E_FORMAT;
    }
    const bool hasRoot = destinationFolder != nullptr && destinationFolder[0] != '\0';
    std::string current = hasRoot ? std::string(destinationFolder) : std::string();
    int folder = ::open(hasRoot ? destinationFolder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return FCACHE_E_ACCESS;
    }
    // For "a/b/c" a file entry walks the two folders "a" and "b" and leaves "c" as the leaf; a
    // folder entry walks all three.
    const std::size_t folderCount = isDirectory ? parts.size() : parts.size() - 1;
    for (std::size_t i = 0; i < folderCount; ++i) {
        const std::string& part = parts[i];
        // The same place is tracked twice: as a descriptor for opening and looking, and as text
        // because fsw_makeDir takes a path.
        current = current.empty() ? part : current + "/" + part;
        int next = fcacheOpenFolderAt(folder, part);
        if (next < 0 && errno == ENOENT) {
            const HResult made = fsw_makeDir(current.c_str());
            // FSW_E_EXISTS means the folder appeared after the failed open. It is used but not
            // listed in m_made, so undoing never removes a folder made by someone else.
            if (hlib_failed(made) && made != FSW_E_EXISTS) {
                ::close(folder);
                removeMadeFolders();
                return FCACHE_E_ACCESS;
            }
            if (!hlib_failed(made)) {
                m_made.push_back(current);
            }
            next = fcacheOpenFolderAt(folder, part);
        }
        if (next < 0) {
            // The entry is examined before the descriptor of its parent is closed, to tell a link
            // from other failures.
            const int type = fcacheEntryType(folder, part);
            ::close(folder);
            removeMadeFolders();
            return type == 3 ? FCACHE_E_FORMAT : FCACHE_E_ACCESS;
        }
        ::close(folder);
        folder = next;
    }
    m_parent = folder;
    m_path = hasRoot ? std::string(destinationFolder) + "/" + relative : relative;
    if (isDirectory) {
        return FCACHE_OK;
    }
    m_leaf = parts.back();
    const int type = fcacheEntryType(m_parent, m_leaf);
    if (type == 3 || type == 2 || type < 0) {
        closeParent();
        removeMadeFolders();
        return type == 3 ? FCACHE_E_FORMAT : FCACHE_E_ACCESS;
    }
    m_existed = type == 1;
    m_temporary.clear();
    return FCACHE_OK;
}

HResult ExtractTarget::openTemporary(FileAccessor* out) {
    if (out == nullptr || m_parent < 0 || m_leaf.empty() || out->isOpen() || m_temporaryMade) {
        return FCACHE_E_ACCESS;
    }
    // A new file under a name nobody can foresee, made exclusively: a link
    // or file planted beside the entry is neither written through nor
    // replaced.
    std::string made;
    // What an earlier extraction of this entry left when it died.
    (void)fsw_removeTemporaries((m_path + ".").c_str(), kTemporarySuffix);
    if (hlib_failed(out->createTemporary((m_path + ".").c_str(), kTemporarySuffix, &made))) {
        return FCACHE_E_ACCESS;
    }
    // Recorded before the check below, so that abandon can delete the file if the check fails.
    m_temporary = made;
    m_temporaryMade = true;
    // The file just made must be the one in the folder walked above.
    const std::size_t slash = made.rfind('/');
    const std::string leaf = slash == std::string::npos ? made : made.substr(slash + 1);
    if (fcacheEntryType(m_parent, leaf) != 1) {
        (void)out->close();
        abandon();
        return FCACHE_E_ACCESS;
    }
    return FCACHE_OK;
}

HResult ExtractTarget::commit() {
    if (!m_temporaryMade) {
        return FCACHE_E_ACCESS;
    }
    // The accessor filled by openTemporary is not known here; closing it remains the caller's
    // task.
    if (hlib_failed(move(m_temporary.c_str(), m_path.c_str()))) {
        abandon();
        return FCACHE_E_ACCESS;
    }
    m_temporaryMade = false;
    m_kept = true;
    return FCACHE_OK;
}

void ExtractTarget::abandon() {
    if (m_temporaryMade) {
        (void)fsw_deleteFile(m_temporary.c_str());
        m_temporaryMade = false;
    }
}

}  // namespace FILECACHE

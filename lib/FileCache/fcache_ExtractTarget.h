#pragma once

#include "fcache_result.h"

#include <string>
#include <vector>

// One file or folder an extraction is about to write below a destination
// folder ("#FILE" blocks of containers and archives).
//
// prepare walks the stored relative path below the destination folder one
// part at a time, each folder opened relative to the one before it without
// following a symbolic link, and creates missing folders on the way (through
// the file-system functions). A link met on the way, or standing at the
// entry itself, refuses the entry: nothing is written through it. The
// destination folder itself is the caller's choice and may be a link.
//
// A file is first written to a new temporary file beside it (name + "." +
// unforeseeable characters + ".extracting", made by fsw_createTemporary) and
// renamed over the entry only when it is complete, so a failed extraction leaves an existing file as it
// was. Until commit (or keep) succeeds the target is undone by its
// destructor: the temporary file is deleted and the folders prepare made
// are removed again (deepest first, only while empty).
namespace FILECACHE {

class FileAccessor;

// The parts of a stored relative path (separated by '/'), without empty and
// "." parts.
std::vector<std::string> fcacheRelativePathParts(const std::string& relative);

class ExtractTarget {
public:
    static constexpr const char* kTemporarySuffix = ".extracting";

    ExtractTarget() = default;
    ~ExtractTarget();
    ExtractTarget(const ExtractTarget&) = delete;
    ExtractTarget& operator=(const ExtractTarget&) = delete;

    // destinationFolder null or empty: the working folder. relative must
    // already have passed isSafeRelativePath. Results: 0; 0x80000003 a
    // symbolic link on the way or at the entry, or nothing left of the path;
    // 0x80000004 a folder that cannot be opened or made, a file where a
    // folder belongs or a folder where the file belongs.
    [[nodiscard]] HResult prepare(const char* destinationFolder, const std::string& relative, bool isDirectory);
    // Files only: creates the temporary file and opens it into out (read and
    // write). 0x80000004 when it cannot be made.
    [[nodiscard]] HResult openTemporary(FileAccessor* out);
    // Renames the temporary file over the entry. On failure the temporary
    // file is deleted and the entry left as it was; 0x80000004.
    [[nodiscard]] HResult commit();
    // Deletes the temporary file (when one was made and not committed).
    void abandon();
    // The folders made by prepare stay (a folder entry is complete).
    void keep() { m_kept = true; }

    // destinationFolder + "/" + relative.
    [[nodiscard]] const std::string& getPath() const { return m_path; }
    [[nodiscard]] const std::string& getTemporaryPath() const { return m_temporary; }
    // A file stood at the entry when prepare looked.
    [[nodiscard]] bool targetExisted() const { return m_existed; }

private:
    void closeParent();
    // Removes the folders prepare made, deepest first.
    void removeMadeFolders();

    int m_parent = -1;  // the entry's folder, opened without following links
    std::string m_leaf;
    std::string m_path;
    std::string m_temporary;
    bool m_temporaryMade = false;
    bool m_existed = false;
    bool m_kept = false;
    std::vector<std::string> m_made;  // folders made by prepare, outermost first
};

}  // namespace FILECACHE

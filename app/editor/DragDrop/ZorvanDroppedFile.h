#pragma once

#include <cstdint>
#include <string>

// What a file dropped onto the editor must be before a library bank gets
// it. Banks are mirrored to the console, so what goes in is checked as the
// console's reader would take it, and the user's own file is never changed:
//
// - the dropped path itself must be a regular file: a symbolic link (even to
//   a regular file), a directory, a device, a socket or a pipe is refused,
//   and the link is neither followed nor touched;
// - its size is at most FILECACHE::kBlockReadLimit (10 MiB, 0xA00000 bytes),
//   the bound a file a console sends gets too: the console's container
//   reader takes no block of more than that of header data and body, and a
//   library item holds one channel's (or a pair's, or a group's) settings, a
//   few hundred kilobytes at most, so no file the console stores in a bank
//   comes near the bound;
// - its bytes, copied once through a descriptor opened without following
//   links into a private staging folder, must open as a library file of
//   this console (MMSFUNC::opensAsBankFile, the check a file a console sends
//   gets too): a "Preset" container of the product family that the library
//   item reads, holding the item's information block.
//
// Only the staged copy is opened and later stored, so a file changed or
// swapped after the check cannot slip in. Any thread; no Qt objects.
namespace ZORVAN {

class ZorvanDroppedFile {
public:
    enum class Verdict {
        Accepted,
        Missing,         // no such file, or it cannot be looked at
        Link,            // a symbolic link
        NotRegularFile,  // a directory, device, socket or pipe
        TooLarge,        // above FILECACHE::kBlockReadLimit
        Unreadable,      // cannot be read, changed while read, or staging failed
        NotLibraryFile,  // does not open as a library file of this console
    };

    // The file a path names, as a device and inode; valid only for a
    // regular file reached without following a link.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool valid = false;
    };

    // Copies source into folder/name (a new file; folder must exist and be
    // private to the caller) under the rules above, then opens the copy as
    // a library item. Accepted leaves the copy and, when copied is given,
    // sets it to the source's identity; any other verdict leaves nothing
    // under folder/name.
    [[nodiscard]] static Verdict stage(const std::string& source, const std::string& folder, const std::string& name,
                                       Identity* copied = nullptr);

    // Whether folder/name opens as a library file of this console (the
    // third rule above); the file itself is not checked for links or size.
    [[nodiscard]] static bool opensAsLibraryFile(const std::string& folder, const std::string& name);

    // The reason shown to the user: "is a link", ...
    [[nodiscard]] static const char* reason(Verdict verdict);

    // Whether path (not followed when it is a link) is still the regular
    // file that stage() copied; false for a link or a missing file.
    [[nodiscard]] static bool isSameFile(const std::string& path, const Identity& before);
};

}  // namespace ZORVAN

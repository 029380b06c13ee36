#pragma once

#include "fcache_result.h"

#include <cstdint>
#include <memory>
#include <string>

// The file object of the file layers and the file helper functions, on top
// of the fsw_ file-system functions (UTF-8 paths with "/" separators, their
// result codes passed on).
namespace FILECACHE {

// Open modes of FileAccessor::open.
enum FileMode : int {
    kModeCreateTruncate = 0,  // read/write; truncated when it exists, else created
    kModeOpenAlways = 1,      // read/write; opened as it is, else created
    kModeOpenExisting = 2,    // read/write; fails when missing
    kModeReadOnly = 3,        // read only; fails when missing
};

// Seek origins of FileAccessor::seek.
enum SeekOrigin : int {
    kSeekBegin = 0,
    kSeekCurrent = 1,
    kSeekEnd = 2,
};

// One open file. Neither copied nor shared; belongs to one thread at a time.
// A file opened read-only is read through a buffer of its own: the small
// reads and seeks of a container walk then cost no system call each, and a
// seek only moves the position until the next read needs the file.
// 0x80000003 means the accessor is in the wrong state (a file open already,
// or none open); 0x8000f000 a bad argument; other codes come from fsw_.
class FileAccessor {
public:
    FileAccessor() = default;
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    [[nodiscard]] HResult open(const char* path, int mode);
    // Makes and opens (read/write) a new temporary file beside the file it
    // will replace: stem, unforeseeable characters, suffix, created
    // exclusively without following links (fsw_createTemporary). *path
    // receives its path.
    [[nodiscard]] HResult createTemporary(const char* stem, const char* suffix, std::string* path);
    // Gives the open file (a temporary, completely written) the mode and
    // group a file saved at target should have (fsw_giveTargetMode: the
    // replaced file's, or a new file's), before it is renamed over target.
    [[nodiscard]] HResult giveTargetMode(const char* target);
    // Puts the open temporary (made by createTemporary, completely written)
    // in place of target and closes it (fsw_commitTemporary: the target's
    // mode, a flush, the rename while the file is still open, so that
    // another writer's sweep of leftovers never takes it, then a flush of
    // the folder). On failure the temporary is removed and target is as it
    // was. The accessor is closed in every case.
    [[nodiscard]] HResult commitTemporary(const char* temporary, const char* target);
    [[nodiscard]] HResult close();
    // count receives the bytes moved, fewer than size at the end of the file;
    // read answers 1 (not a failure) when nothing was left to read.
    [[nodiscard]] HResult read(void* buffer, std::uint32_t size, std::uint32_t* count);
    [[nodiscard]] HResult write(const void* buffer, std::uint32_t size, std::uint32_t* count);
    // offset is taken in 64 bits; positions beyond 0xFFFFFFFF are refused
    // with 0x80000012 (files of 4 GiB and more are not supported).
    [[nodiscard]] HResult seek(int origin, std::int64_t offset);
    // Current position; 0 when no file is open.
    [[nodiscard]] std::uint64_t tell() const;
    [[nodiscard]] bool isOpen() const { return m_handle != -1; }
    // Size of the open file (the position is kept).
    [[nodiscard]] HResult getSize(std::uint64_t* size);
    // Flushes the file's data to the disk (before it is renamed into place).
    [[nodiscard]] HResult flush();
    // Asks the system to start writing the file's data to the disk and
    // returns at once: a flush later (of the file or its file system) then
    // finds the writing under way or done instead of starting it. Promises
    // nothing by itself; a file system that cannot do it ignores the request.
    void startWriteBack();

private:
    static constexpr std::uint32_t kReadBufferSize = 64 * 1024;
    [[nodiscard]] HResult readBuffered(std::uint8_t* out, std::uint32_t size, std::uint32_t* count);
    // Moves the file's own position to target (in steps the file-system
    // layer takes), unless it stands there already.
    [[nodiscard]] HResult placeHandle(std::uint64_t target);
    void dropReadBuffer();
    // The state of a closed accessor (its handle closed already).
    void forgetHandle();

    std::intptr_t m_handle = -1;  // fsw_handle; -1 when closed
    // The position as this accessor moved it (every move goes through it),
    // so that tell needs no system call; unknown after a failed step.
    std::uint64_t m_position = 0;
    bool m_positionKnown = false;
    // A file opened read-only keeps the size first asked for.
    bool m_readOnly = false;
    bool m_sizeKnown = false;
    std::uint64_t m_size = 0;
    // Read-only files: the file's own position (which lags behind m_position
    // after a seek) and the bytes read ahead, from m_bufferStart on.
    std::uint64_t m_handlePosition = 0;
    bool m_handlePositionKnown = false;
    std::unique_ptr<std::uint8_t[]> m_readBuffer;
    std::uint64_t m_bufferStart = 0;
    std::uint32_t m_bufferLength = 0;
};

// Date and time of a file, as the file-system functions give it.
struct DateTime {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};

// Reads the regular file at path (a link is refused, never followed) whole
// into *text (replacing it): a small file of the program's own, a record or
// a plan. False when it cannot be opened or read, or holds more than limit
// bytes.
[[nodiscard]] bool readWholeFile(const std::string& path, std::uint64_t limit, std::string* text);
// Copies a file, replacing the destination.
[[nodiscard]] HResult copyFile(const char* source, const char* destination);
// Moves or renames, replacing the destination.
[[nodiscard]] HResult move(const char* source, const char* destination);
// A directory is removed (with everything inside when recursive); anything
// else, also a path whose attributes cannot be read, is deleted as a file.
[[nodiscard]] HResult remove(const char* path, bool recursive);
// Flushes the entries of the folder holding path to the disk, so that a
// rename or create inside it survives a power loss.
[[nodiscard]] HResult flushFolderOf(const char* path);
// Creates every folder along the path.
[[nodiscard]] HResult makeDirTree(const char* path);
// Clears the four flags, then sets them from the attributes (0x02 read-only,
// 0x08 hidden, 0x40, 0x80 directory). 0x8000f000 for a null path.
[[nodiscard]] HResult getAttributes(const char* path, bool* readOnly, bool* hidden, bool* attribute40,
                                    bool* isDirectory);
[[nodiscard]] HResult setAttributes(const char* path, bool readOnly, bool hidden, bool attribute40);
// True when the path's attributes can be read; false for null.
[[nodiscard]] bool exists(const char* path);
// Hidden attribute; false when unreadable; true for a null path.
[[nodiscard]] bool isHidden(const char* path);
// Not empty, no byte below 32 and none of '"', '*', ':', '<', '>', '?', '|'.
[[nodiscard]] bool isValidFileName(const char* name);
// Size in bytes; 0 when it cannot be read.
[[nodiscard]] std::uint32_t getFileSize(const char* path);
// which: 0 creation, 1 last access, 2 last write (else 0x8000f000). On
// failure the record becomes 2000-01-01 00:00:00 and the failure is answered.
[[nodiscard]] HResult getFileTime(const char* path, int which, DateTime* record, bool toLocal);
// Copies the record, replacing values out of range (see the .cpp).
void normalizeDateTime(const DateTime& in, DateTime* out);

// A relative path that stays below the folder it is joined to: not empty, not
// absolute, no backslash, no ".." part and no drive prefix ("X:") in its
// first part. Extraction refuses every other path.
[[nodiscard]] bool isSafeRelativePath(const char* path);

}  // namespace FILECACHE

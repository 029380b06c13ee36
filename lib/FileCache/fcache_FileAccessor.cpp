/*
 * Wraps one fsw_ file handle in an accessor that does its own position keeping, and adds path
 * helpers that mostly pass straight through to fsw_ functions. The accessor tracks two positions:
 * m_position, where the caller believes the file stands, and m_handlePosition, where the handle
 * really stands. For read-only files the two may differ, since seek changes only the first and
 * readBuffered brings the handle along through placeHandle when it needs more bytes. Writable
 * files bypass the buffer and move the handle at once. When a step fails, the matching "known"
 * flag is cleared, and the position is asked of the system or set anew by a seek.
 */
#include "fcache_FileAccessor.h"

#include "fsw.h"

#include <fcntl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace FILECACHE {

namespace {

// One spare read buffer per thread: files opened and closed one after
// another take it in turn instead of allocating and freeing one each.
thread_local std::unique_ptr<std::uint8_t[]> t_spareReadBuffer;

}  // namespace

FileAccessor::~FileAccessor() {
    if (isOpen()) {
        (void)close();
    }
}

HResult FileAccessor::open(const char* path, int mode) {
    if (isOpen()) {
        return FCACHE_E_ACCESSOR_STATE;
    }
    if (path == nullptr) {
        return FCACHE_E_BAD_ARGUMENT;
    }
    int flags = 0;
    switch (mode) {
        case kModeCreateTruncate:
            flags = FSW_OPEN_READ | FSW_OPEN_WRITE | FSW_CREATE_ALWAYS;
            break;
        case kModeOpenAlways:
            flags = FSW_OPEN_READ | FSW_OPEN_WRITE | FSW_OPEN_ALWAYS;
            break;
        case kModeOpenExisting:
            flags = FSW_OPEN_READ | FSW_OPEN_WRITE | FSW_OPEN_EXISTING;
            break;
        case kModeReadOnly:
            flags = FSW_OPEN_READ | FSW_OPEN_EXISTING;
            break;
        default:
            return FCACHE_E_BAD_ARGUMENT;
    }
    fsw_handle handle = FSW_NO_FILE;
    const HResult r = fsw_open(&handle, path, flags);
    if (hlib_failed(r)) {
        m_handle = FSW_NO_FILE;
        return r;
    }
    m_handle = handle;
    m_position = 0;
    // A newly opened file stands at offset 0, so both positions are known and the first read needs
    // no seek.
    m_positionKnown = true;
    m_readOnly = mode == kModeReadOnly;
    m_sizeKnown = false;
    m_handlePosition = 0;
    m_handlePositionKnown = true;
    dropReadBuffer();
    return r;
}

HResult FileAccessor::createTemporary(const char* stem, const char* suffix, std::string* path) {
    if (isOpen()) {
        return FCACHE_E_ACCESSOR_STATE;
    }
    if (stem == nullptr || suffix == nullptr || path == nullptr) {
        return FCACHE_E_BAD_ARGUMENT;
    }
    fsw_handle handle = FSW_NO_FILE;
    const HResult r = fsw_createTemporary(&handle, path, stem, suffix);
    if (hlib_failed(r)) {
        m_handle = FSW_NO_FILE;
        return r;
    }
    m_handle = handle;
    m_position = 0;
    m_positionKnown = true;
    m_readOnly = false;
    m_sizeKnown = false;
    return r;
}

HResult FileAccessor::giveTargetMode(const char* target) {
    if (!isOpen()) {
        return FCACHE_E_ACCESSOR_STATE;
    }
    fsw_handle handle = m_handle;
    return fsw_giveTargetMode(&handle, target);
}

HResult FileAccessor::commitTemporary(const char* temporary, const char* target) {
    if (!isOpen()) {
        return FCACHE_E_ACCESSOR_STATE;
    }
    fsw_handle handle = m_handle;
    const HResult r = fsw_commitTemporary(&handle, temporary, target);
    // This runs on failure too, so the accessor can be opened again and its destructor does not
    // close the handle a second time.
    forgetHandle();  // (the commit closed it)
    return r;
}

HResult FileAccessor::close() {
    if (!isOpen()) {
        return FCACHE_E_ACCESSOR_STATE;
    }
    // fsw_close gets a copy of the handle; forgetHandle resets the member whatever the result, so
    // a failed close is not tried again by the destructor.
    fsw_handle handle = m_handle;
    const HResult r = fsw_close(&handle);
    forgetHandle();
    return r;
}

void FileAccessor::forgetHandle() {
    m_handle = FSW_NO_FILE;
    m_positionKnown = false;
    m_sizeKnown = false;
    m_readOnly = false;
    // The buffer is handed to the thread's spare slot only when that is empty; otherwise the reset
    // below frees it. One thread therefore keeps at most one idle buffer.
    if (m_readBuffer != nullptr && t_spareReadBuffer == nullptr) {
        t_spareReadBuffer = std::move(m_readBuffer);
    }
    m_readBuffer.reset();
    dropReadBuffer();
}

// Empties the window without freeing its memory. With a length of 0 no position lies inside it, so
// the next buffered read has to refill.
void FileAccessor::dropReadBuffer() {
    m_bufferStart = 0;
    m_bufferLength = 0;
}

HResult FileAccessor::placeHandle(std::uint64_t target) {
    if (m_handlePositionKnown && m_handlePosition == target) {
        return FSW_OK;
    }
    if (target > 0xFFFFFFFFu) {
        return FSW_E_BEYOND_32_BITS;
    }
    fsw_handle handle = m_handle;
    // Cleared before the first step, because a failure between the two seeks leaves the handle at
    // a place nobody recorded.
    m_handlePositionKnown = false;
    // fsw_seek takes signed 32-bit distances, so a far target is reached in two moves. For
    // 3000000000 the first goes to 2147483647 from the beginning and the second adds 852516353
    // from there.
    const std::uint64_t first = target > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX : target;
    HResult r = fsw_seek(static_cast<std::int32_t>(first), FSW_SEEK_BEGIN, &handle);
    if (!hlib_failed(r) && target > first) {
        r = fsw_seek(static_cast<std::int32_t>(target - first), FSW_SEEK_CURRENT, &handle);
    }
    if (!hlib_failed(r)) {
        m_handlePosition = target;
        m_handlePositionKnown = true;
    }
    return r;
}

// Serves what the buffer holds, fills it again for small reads and reads
// large ones straight into the caller's memory. The results are those of
// fsw_read: 1 when nothing was left to read, a failure with *count holding
// the bytes moved before it.
HResult FileAccessor::readBuffered(std::uint8_t* out, std::uint32_t size, std::uint32_t* count) {
    std::uint32_t done = 0;
    HResult r = FSW_OK;
    while (done < size) {
        // The window covers file offsets from m_bufferStart up to, but not including,
        // m_bufferStart + m_bufferLength. A seek back inside it is served from memory. With 100
        // bytes held from offset 0, a read of 10 at offset 95 copies 5 here, then tries the file
        // for the other 5.
        if (m_position >= m_bufferStart && m_position < m_bufferStart + m_bufferLength) {
            const std::uint64_t held = m_bufferStart + m_bufferLength - m_position;
            const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(held, size - done));
            std::memcpy(out + done, m_readBuffer.get() + (m_position - m_bufferStart), n);
            done += n;
            m_position += n;
            continue;
        }
        r = placeHandle(m_position);
        if (hlib_failed(r)) {
            break;
        }
        fsw_handle handle = m_handle;
        std::uint32_t got = 0;
        const std::uint32_t want = size - done;
        // A remainder of at least 64 KiB goes directly to the caller in a single fsw_read, which
        // avoids a second copy. The window stays valid, since it is described by file offsets and
        // not by where the handle stands.
        if (want >= kReadBufferSize) {
            r = fsw_read(out + done, &got, want, &handle);
            m_handlePosition += got;
            done += got;
            m_position += got;
            break;
        }
        if (m_readBuffer == nullptr) {
            // Taking the spare leaves its slot empty, so two files open on one thread never share
            // a buffer.
            m_readBuffer = std::move(t_spareReadBuffer);
        }
        if (m_readBuffer == nullptr) {
            m_readBuffer.reset(new (std::nothrow) std::uint8_t[kReadBufferSize]);
            if (m_readBuffer == nullptr) {
                r = FCACHE_E_MEMORY;
                break;
            }
        }
        // The old window is dropped before its memory is overwritten; the new one begins at
        // m_position, where placeHandle has just put the handle.
        dropReadBuffer();
        r = fsw_read(m_readBuffer.get(), &got, kReadBufferSize, &handle);
        m_handlePosition += got;
        m_bufferStart = m_position;
        m_bufferLength = got;
        // Getting no bytes means the end of the file. Bytes copied earlier in this call still
        // count, and the end is reported only if there were none.
        if (hlib_failed(r) || got == 0) {
            break;
        }
    }
    *count = done;
    if (hlib_failed(r)) {
        // With m_positionKnown cleared, later reads take the unbuffered path in read until a
        // successful seek makes the position known again.
        m_positionKnown = false;
        m_handlePositionKnown = false;
        dropReadBuffer();
        return r;
    }
    // A request for 0 bytes never enters the loop and so also answers FSW_END_OF_FILE.
    return done == 0 ? FSW_END_OF_FILE : FSW_OK;
}

HResult FileAccessor::read(void* buffer, std::uint32_t size, std::uint32_t* count) {
    if (!isOpen()) {
        return FCACHE_E_ACCESSOR_STATE;
    }
    // Buffering is limited to read-only files, where this accessor cannot change the bytes it
    // holds. Null arguments are left to fsw_read below to answer.
    if (m_readOnly && m_positionKnown && buffer != nullptr && count != nullptr) {
        return readBuffered(static_cast<std::uint8_t*>(buffer), size, count);
    }
    // The direct read moves the handle without recording where to, so neither the handle position
    // nor the buffered window may be relied on afterwards.
    m_handlePositionKnown = false;
    dropReadBuffer();
    fsw_handle handle = m_handle;
    const HResult r = fsw_read(buffer, count, size, &handle);
    // Without a count there is no telling how far the file moved, so even a successful read leaves
    // the position unknown.
    if (hlib_failed(r) || count == nullptr) {
        m_positionKnown = false;
    } else {
        m_position += *count;
    }
    return r;
}

HResult FileAccessor::write(const void* buffer, std::uint32_t size, std::uint32_t* count) {
    if (!isOpen()) {
        return FCACHE_E_ACCESSOR_STATE;
    }
    fsw_handle handle = m_handle;
    const HResult r = fsw_write(buffer, count, size, &handle);
    // Writing may lengthen the file, so a size measured earlier no longer holds.
    m_sizeKnown = false;
    m_handlePositionKnown = false;
    if (hlib_failed(r) || count == nullptr) {
        m_positionKnown = false;
    } else {
        m_position += *count;
    }
    return r;
}

HResult FileAccessor::seek(int origin, std::int64_t offset) {
    if (!isOpen()) {
        return FCACHE_E_ACCESSOR_STATE;
    }
    if (origin != kSeekBegin && origin != kSeekCurrent && origin != kSeekEnd) {
        return FCACHE_E_BAD_ARGUMENT;
    }
    // The file-system layer seeks by signed 32-bit distances: turn every
    // seek into an absolute target checked in 64 bits, then reach it in
    // steps that fit (placeHandle).
    std::int64_t base = 0;
    if (origin == kSeekCurrent) {
        base = static_cast<std::int64_t>(tell());
    } else if (origin == kSeekEnd) {
        std::uint64_t size = 0;
        const HResult r = getSize(&size);
        if (hlib_failed(r)) {
            return r;
        }
        base = static_cast<std::int64_t>(size);
    }
    // Only a positive offset can overflow: base is not negative, so adding a negative offset stays
    // within 64 bits.
    if ((offset > 0 && base > INT64_MAX - offset)) {
        return FSW_E_BEYOND_32_BITS;
    }
    const std::int64_t target = base + offset;
    // In a file of 100 bytes, -10 from the end gives 90, while -1 from the beginning is refused
    // here. A target past the end is not refused, as it is not compared with the size.
    if (target < 0) {
        return FSW_E_BAD_ARGUMENT;
    }
    if (target > static_cast<std::int64_t>(0xFFFFFFFFu)) {
        return FSW_E_BEYOND_32_BITS;
    }
    if (m_readOnly) {
        // The file itself is moved when a read needs it there.
        m_position = static_cast<std::uint64_t>(target);
        m_positionKnown = true;
        return FSW_OK;
    }
    m_positionKnown = false;
    // Forgetting the handle position makes placeHandle really seek instead of returning early.
    m_handlePositionKnown = false;
    const HResult r = placeHandle(static_cast<std::uint64_t>(target));
    if (!hlib_failed(r)) {
        m_position = static_cast<std::uint64_t>(target);
        m_positionKnown = true;
    }
    return r;
}

std::uint64_t FileAccessor::tell() const {
    if (!isOpen()) {
        return 0;
    }
    // For a read-only file the tracked position must win: after a seek the handle may still stand
    // elsewhere, so asking the system would give the wrong place.
    if (m_positionKnown) {
        return m_position;
    }
    fsw_handle handle = m_handle;
    std::uint32_t position = 0;
    // A failed query gives 0, which a caller cannot tell from the beginning of the file.
    if (hlib_failed(fsw_tell(&position, &handle))) {
        return 0;
    }
    return position;
}

// Measures by seeking to the end, asking for the position and going back: at position 40 of a
// 100-byte file it reads 100 there and then returns to 40. Only a read-only file reuses the
// result; a writable one is measured at each call. *size stays 0 on failure.
HResult FileAccessor::getSize(std::uint64_t* size) {
    if (size == nullptr) {
        return FCACHE_E_BAD_ARGUMENT;
    }
    *size = 0;
    if (!isOpen()) {
        return FCACHE_E_ACCESSOR_STATE;
    }
    if (m_readOnly && m_sizeKnown) {
        *size = m_size;
        return FCACHE_OK;
    }
    fsw_handle handle = m_handle;
    std::uint32_t position = 0;
    HResult r = FSW_OK;
    if (m_positionKnown && m_position <= 0xFFFFFFFFu) {
        position = static_cast<std::uint32_t>(m_position);
    } else {
        r = fsw_tell(&position, &handle);
    }
    if (hlib_failed(r)) {
        return r;
    }
    // If the seek to the end or the way back fails, the flags remain cleared, so a stale position
    // is not reported.
    m_positionKnown = false;  // known again once the position is restored
    m_handlePositionKnown = false;
    r = fsw_seek(0, FSW_SEEK_END, &handle);
    if (hlib_failed(r)) {
        return r;
    }
    std::uint32_t end = 0;
    const HResult rt = fsw_tell(&end, &handle);
    // Back to where the caller was, whatever the size query gave.
    const HResult rb = placeHandle(position);
    if (!hlib_failed(rb)) {
        m_position = position;
        m_positionKnown = true;
    }
    if (hlib_failed(rt)) {
        return rt;
    }
    // Failing to return counts as a failure even though the size was read, since the caller's next
    // read or write would land in the wrong place.
    if (hlib_failed(rb)) {
        return rb;
    }
    *size = end;
    m_size = end;
    m_sizeKnown = true;
    return FCACHE_OK;
}

HResult FileAccessor::flush() {
    if (!isOpen()) {
        return FCACHE_E_ACCESSOR_STATE;
    }
    fsw_handle handle = m_handle;
    return fsw_flush(&handle);
}

// Offset 0 with length 0 covers the file from its beginning to its end. The result is ignored
// because this is only a hint; flush is still needed to know that the data was written.
void FileAccessor::startWriteBack() {
    // fsw handles are the system's file descriptors on this platform.
    if (isOpen() && m_handle >= 0 && m_handle <= INT_MAX) {
        (void)::sync_file_range(static_cast<int>(m_handle), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

HResult flushFolderOf(const char* path) {
    if (path == nullptr) {
        return FCACHE_E_BAD_ARGUMENT;
    }
    return fsw_flushDirOf(path);
}

bool readWholeFile(const std::string& path, std::uint64_t limit, std::string* text) {
    fsw_handle handle = FSW_NO_FILE;
    if (hlib_failed(fsw_openRegular(&handle, path.c_str(), FSW_OPEN_NO_LINK, nullptr))) {
        return false;
    }
    const HResult r = fsw_readUpTo(&handle, limit, text);
    (void)fsw_close(&handle);
    // The length test turns a file larger than limit into a failure. The contents of *text are
    // meaningful only when the answer is true.
    return !hlib_failed(r) && text->size() <= limit;
}

HResult copyFile(const char* source, const char* destination) { return fsw_copyFile(source, destination); }

HResult move(const char* source, const char* destination) { return fsw_move(source, destination); }

HResult remove(const char* path, bool recursive) {
    int attributes = 0;
    // If the attributes cannot be read, the path goes to fsw_deleteFile, whose result then tells
    // the caller what went wrong. recursive matters for directories alone.
    if (!hlib_failed(fsw_getAttributes(&attributes, path)) && (attributes & FSW_ATTR_DIRECTORY) != 0) {
        return fsw_removeDir(path, recursive);
    }
    return fsw_deleteFile(path);
}

HResult makeDirTree(const char* path) { return fsw_makeDirTree(path); }

// Any of the four pointers may be null when that flag is not wanted. They are cleared before the
// path is checked, so every failure leaves them false.
HResult getAttributes(const char* path, bool* readOnly, bool* hidden, bool* attribute40, bool* isDirectory) {
    if (readOnly != nullptr) {
        *readOnly = false;
    }
    if (hidden != nullptr) {
        *hidden = false;
    }
    if (attribute40 != nullptr) {
        *attribute40 = false;
    }
    if (isDirectory != nullptr) {
        *isDirectory = false;
    }
    if (path == nullptr) {
        return FCACHE_E_BAD_ARGUMENT;
    }
    int attributes = 0;
    const HResult r = fsw_getAttributes(&attributes, path);
    if (hlib_failed(r)) {
        return r;
    }
    if (readOnly != nullptr) {
        *readOnly = (attributes & 0x02) != 0;
    }
    if (hidden != nullptr) {
        *hidden = (attributes & 0x08) != 0;
    }
    if (attribute40 != nullptr) {
        *attribute40 = (attributes & 0x40) != 0;
    }
    if (isDirectory != nullptr) {
        *isDirectory = (attributes & 0x80) != 0;
    }
    return r;
}

// The mask is built from the three arguments alone, without reading the present attributes:
// read-only plus hidden gives 0x0A. To change one flag, get the others first and pass them along.
HResult setAttributes(const char* path, bool readOnly, bool hidden, bool attribute40) {
    if (path == nullptr) {
        return FCACHE_E_BAD_ARGUMENT;
    }
    int attributes = 0;
    if (readOnly) {
        attributes |= 0x02;
    }
    if (hidden) {
        attributes |= 0x08;
    }
    if (attribute40) {
        attributes |= 0x40;
    }
    return fsw_setAttributes(attributes, path);
}

bool exists(const char* path) {
    if (path == nullptr) {
        return false;
    }
    int attributes = 0;
    return !hlib_failed(fsw_getAttributes(&attributes, path));
}

bool isHidden(const char* path) {
    if (path == nullptr) {
        return true;
    }
    int attributes = 0;
    if (hlib_failed(fsw_getAttributes(&attributes, path))) {
        return false;
    }
    return (attributes & FSW_ATTR_HIDDEN) != 0;
}

bool isValidFileName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    for (const char* p = name; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // c cannot be 0 here, which matters because strchr would find the terminator of the list
        // and reject the name.
        if (c < 32 || std::strchr("\"*:<>?|", c) != nullptr) {
            return false;
        }
    }
    return true;
}

// 0 stands for an empty file as well as for a null or unreadable path; use exists when the
// difference matters.
std::uint32_t getFileSize(const char* path) {
    std::uint32_t size = 0;
    if (path == nullptr || hlib_failed(fsw_getFileSize(&size, path))) {
        return 0;
    }
    return size;
}

// Each field is checked by itself, so 1999-13-31 24:00:62 becomes 2000-01-31 00:00:00, while 30
// February passes unchanged. Seconds up to 61 are kept. Working on a copy lets in and out be the
// same object.
void normalizeDateTime(const DateTime& in, DateTime* out) {
    if (out == nullptr) {
        return;
    }
    DateTime r = in;
    if (r.year < 2000 || r.year > 3000) {
        r.year = 2000;
    }
    if (r.month == 0 || r.month > 12) {
        r.month = 1;
    }
    if (r.day == 0 || r.day > 31) {
        r.day = 1;
    }
    if (r.hour > 23) {
        r.hour = 0;
    }
    if (r.minute > 59) {
        r.minute = 0;
    }
    if (r.second > 61) {
        r.second = 0;
    }
    *out = r;
}

HResult getFileTime(const char* path, int which, DateTime* record, bool toLocal) {
    if (record == nullptr || path == nullptr) {
        return FCACHE_E_BAD_ARGUMENT;
    }
    if (which < 0 || which > 2) {
        return FCACHE_E_BAD_ARGUMENT;
    }
    fsw_dateTime t{};
    // Only the requested time gets a destination; the other two are passed as null.
    HResult r = fsw_getFileTimes(which == 0 ? &t : nullptr, which == 1 ? &t : nullptr, which == 2 ? &t : nullptr,
                                 path);
    if (!hlib_failed(r) && toLocal) {
        r = fsw_utcToLocalTime(&t, &t);
    }
    if (hlib_failed(r)) {
        *record = DateTime{2000, 1, 1, 0, 0, 0};
        return r;
    }
    // Normalizing comes after the conversion to local time, so the values handed out are the ones
    // that were checked.
    normalizeDateTime(DateTime{t.year, t.month, t.day, t.hour, t.minute, t.second}, record);
    return r;
}

// Judges the text alone and never looks at the disk; links are caught by ExtractTarget::prepare.
// "a/../b" and "c:/x" are refused, while "a//b", "..a" and "dir/x:y" pass, because only a whole
// ".." part counts and a colon matters only in the first part.
bool isSafeRelativePath(const char* path) {
    if (path == nullptr || path[0] == '\0' || path[0] == '/') {
        return false;
    }
    const std::string text(path);
    if (text.find('\\') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string part = text.substr(start, end - start);
        if (part == "..") {
            return false;
        }
        if (first && part.find(':') != std::string::npos) {
            return false;  // drive prefix
        }
        first = false;
        start = end + 1;
    }
    return true;
}

}  // namespace FILECACHE

/*
 * Stores a file or folder as a "#FILE" block and puts it back on disk. On the way in, setup
 * describes the source in the header data, and the content is either loaded by readFile or left on
 * disk until write streams it. On the way out, writeFile (body held) and extract (body fetched
 * from the container) hand a producer to writeExtracted, which fills a temporary file and commits
 * it. Content is XORed before it is deflated and after it is inflated, with zlib streams kept per
 * thread. An ExtractJournal passed along notes what an extraction makes, so that rollBack can undo
 * it.
 */
#include "fcache_MBDFFileBlock.h"

#include "fcache_BinaryAccessor.h"
#include "fcache_ExtractTarget.h"
#include "fcache_FileAccessor.h"
#include "fcache_MBDF.h"
#include "fcache_UnpackRecord.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "hlib_debug.h"

#include <zlib.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace FILECACHE {

namespace {

// Bytes moved per read, write and compressor call.
constexpr std::uint32_t kFcacheChunk = 64 * 1024;

// One deflate and one inflate stream and the chunk buffers per thread, set
// up once and reset for every file (a reset stream gives the same output
// as a fresh one).
struct FcacheZlibState {
    // Both streams are set up at first use; deflateLevel and inflateReady tell the destructor
    // which of them zlib has to free.
    z_stream deflater{};
    int deflateLevel = -1;  // -1: not set up
    z_stream inflater{};
    bool inflateReady = false;
    // The loops offer zlib kFcacheChunk bytes of output at a time, so these sizes and that
    // constant must change together.
    std::vector<std::uint8_t> in = std::vector<std::uint8_t>(kFcacheChunk);
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(kFcacheChunk);
    bool busy = false;  // a stream is in use (no nested use)
    FcacheZlibState() = default;
    // A copied z_stream would share zlib's internal state, and both destructors would free it.
    FcacheZlibState(const FcacheZlibState&) = delete;
    FcacheZlibState& operator=(const FcacheZlibState&) = delete;
    ~FcacheZlibState() {
        if (deflateLevel >= 0) {
            deflateEnd(&deflater);
        }
        if (inflateReady) {
            inflateEnd(&inflater);
        }
    }
};

// Each thread builds its own state at its first call and ends the streams when it exits, so no
// lock is needed.
FcacheZlibState& fcacheZlib() {
    thread_local FcacheZlibState state;
    return state;
}

// The thread's deflate stream for level, reset; null when it cannot be set up.
z_stream* fcacheDeflater(FcacheZlibState& st, int level) {
    // The same level as last time only needs a reset, which keeps the memory zlib has allocated.
    if (st.deflateLevel == level) {
        // A reset keeps the input pointers: input left by a failed file is dropped.
        st.deflater.next_in = nullptr;
        st.deflater.avail_in = 0;
        return deflateReset(&st.deflater) == Z_OK ? &st.deflater : nullptr;
    }
    // Another level needs a new stream. The level goes back to -1 before the new set-up, so if
    // that fails neither the destructor nor the next call touches a stream already ended.
    if (st.deflateLevel >= 0) {
        deflateEnd(&st.deflater);
        st.deflateLevel = -1;
    }
    std::memset(&st.deflater, 0, sizeof st.deflater);
    // 15 window bits give a 32 KiB window with zlib header and checksum, the form fcacheInflater
    // expects; memory level 9 spends memory on speed.
    if (deflateInit2(&st.deflater, level, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return nullptr;
    }
    st.deflateLevel = level;
    return &st.deflater;
}

// Gives the thread's inflate stream, reset, or null when zlib cannot provide it. inflateReady is
// set only after a successful set-up, so a failed one is tried again at the next call.
z_stream* fcacheInflater(FcacheZlibState& st) {
    if (st.inflateReady) {
        // The inflate loop fetches only when avail_in is 0, so leftover input would be taken for
        // the start of the next stream.
        st.inflater.next_in = nullptr;
        st.inflater.avail_in = 0;
        return inflateReset(&st.inflater) == Z_OK ? &st.inflater : nullptr;
    }
    std::memset(&st.inflater, 0, sizeof st.inflater);
    if (inflateInit2(&st.inflater, 15) != Z_OK) {
        return nullptr;
    }
    st.inflateReady = true;
    return &st.inflater;
}

// Marks the thread's streams in use for one call.
class FcacheZlibUse {
public:
    // m_ok takes the old busy value before the body sets the flag. A nested use therefore gets
    // ok() false, and its destructor leaves the flag to the outer use that owns it.
    explicit FcacheZlibUse(FcacheZlibState& st) : m_st(st), m_ok(!st.busy) { st.busy = true; }
    ~FcacheZlibUse() {
        if (m_ok) {
            m_st.busy = false;
        }
    }
    FcacheZlibUse(const FcacheZlibUse&) = delete;
    FcacheZlibUse& operator=(const FcacheZlibUse&) = delete;
    [[nodiscard]] bool ok() const { return m_ok; }

private:
    FcacheZlibState& m_st;
    bool m_ok;
};

// The container format names levels 0 to 10; zlib's highest is 9.
int fcacheZlibLevel(int level) { return level > 9 ? 9 : level; }

// A short write counts as a failure, so after success a caller may add the full size to its
// totals.
HResult fcacheWriteExact(FileAccessor* out, const void* data, std::uint32_t size) {
    std::uint32_t count = 0;
    if (hlib_failed(out->write(data, size, &count)) || count != size) {
        return FCACHE_E_ACCESS;
    }
    return FCACHE_OK;
}

// Reads size bytes of an open file in chunks, XORs them and deflates them as
// one zlib stream; every full output buffer and the last one go to sink.
// Results: 0; 0x80000004 read failure or sink failure; 0x80000003 compressor error.
template <class In, class Sink>
HResult fcacheDeflateFile(In* in, std::uint64_t size, int level, std::uint8_t xorByte, Sink sink) {
    FcacheZlibState& st = fcacheZlib();
    // Held until the function returns: a sink that started another deflate or inflate on this
    // thread would get 0x80000003 instead of overwriting these buffers.
    const FcacheZlibUse use(st);
    z_stream* zs = use.ok() ? fcacheDeflater(st, fcacheZlibLevel(level)) : nullptr;
    if (zs == nullptr) {
        return FCACHE_E_FORMAT;
    }
    std::uint8_t* inBuf = st.in.data();
    std::uint8_t* outBuf = st.out.data();
    std::uint64_t remaining = size;
    HResult result = FCACHE_OK;
    for (;;) {
        // New input is read only when zlib has used up the old, because inBuf is overwritten. A
        // full output buffer can leave input pending for the next round.
        if (zs->avail_in == 0 && remaining > 0) {
            const std::uint32_t want = remaining < kFcacheChunk ? static_cast<std::uint32_t>(remaining) : kFcacheChunk;
            std::uint32_t count = 0;
            // Reading 0 bytes while some are still due means the file became shorter than size;
            // that is an error, not an early end of the stream.
            if (hlib_failed(in->read(inBuf, want, &count)) || count == 0) {
                result = FCACHE_E_ACCESS;
                break;
            }
            (void)xorBytes(inBuf, count, xorByte);
            remaining -= count;
            zs->next_in = inBuf;
            zs->avail_in = count;
        }
        zs->next_out = outBuf;
        zs->avail_out = kFcacheChunk;
        // Z_FINISH starts once the last input is loaded and repeats with an emptied output buffer
        // until Z_STREAM_END. A file of 100,000 bytes, read in full chunks, gives 65,536 bytes
        // with Z_NO_FLUSH and then 34,464 with Z_FINISH.
        const int ret = deflate(zs, remaining == 0 ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR only says that this call could make no progress; the next round brings new
        // input or output space, so it does not end the loop.
        if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
            result = FCACHE_E_FORMAT;
            break;
        }
        const std::uint32_t produced = kFcacheChunk - zs->avail_out;
        // Output goes to the sink before the end-of-stream test, otherwise the last run of bytes
        // would be lost.
        if (produced > 0 && hlib_failed(sink(outBuf, produced))) {
            result = FCACHE_E_ACCESS;
            break;
        }
        if (ret == Z_STREAM_END) {
            break;
        }
    }
    return result;
}

// Inflates a zlib stream of size bytes fetched chunk by chunk through fetch
// (buffer, wanted, got*) and hands every output run, XORed, to sink.
// Results: 0; fetch's or sink's failure code; 0x80000003 for a bad stream or
// one that ends before its end marker. Never loops without progress.
template <class Fetch, class Sink>
HResult fcacheInflate(std::uint64_t size, std::uint8_t xorByte, Fetch fetch, Sink sink, HResult sinkFailure,
                      std::uint64_t maxOutput) {
    FcacheZlibState& st = fcacheZlib();
    // Claims the thread's streams as fcacheDeflateFile does, so the two cannot run inside each
    // other on one thread.
    const FcacheZlibUse use(st);
    z_stream* zs = use.ok() ? fcacheInflater(st) : nullptr;
    if (zs == nullptr) {
        return FCACHE_E_FORMAT;
    }
    std::uint8_t* inBuf = st.in.data();
    std::uint8_t* outBuf = st.out.data();
    std::uint64_t remaining = size;
    std::uint64_t total = 0;
    HResult result = FCACHE_OK;
    for (;;) {
        if (zs->avail_in == 0 && remaining > 0) {
            const std::uint32_t want = remaining < kFcacheChunk ? static_cast<std::uint32_t>(remaining) : kFcacheChunk;
            std::uint32_t got = 0;
            // fetch may deliver less than wanted; remaining goes down by what really came, and its
            // failure code is passed on unchanged.
            const HResult r = fetch(inBuf, want, &got);
            if (hlib_failed(r)) {
                result = r;
                break;
            }
            remaining -= got;
            zs->next_in = inBuf;
            zs->avail_in = got;
        }
        // Remembered so that the tests at the end of the round can tell whether inflate used any
        // input.
        const uInt inBefore = zs->avail_in;
        zs->next_out = outBuf;
        zs->avail_out = kFcacheChunk;
        const int ret = inflate(zs, Z_SYNC_FLUSH);
        // Z_BUF_ERROR is missing from this list on purpose: the two progress tests below decide
        // whether it means more input is due or the stream is broken.
        if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
            result = FCACHE_E_FORMAT;
            break;
        }
        const std::uint32_t produced = kFcacheChunk - zs->avail_out;
        // The total is checked before the sink is called, so the run that crosses maxOutput is not
        // written.
        total += produced;
        if (total > maxOutput) {
            result = FCACHE_E_FORMAT;  // more than the stored stream can honestly hold
            break;
        }
        if (produced > 0) {
            (void)xorBytes(outBuf, produced, xorByte);
            if (hlib_failed(sink(outBuf, produced))) {
                result = sinkFailure;
                break;
            }
        }
        // Input behind the end marker is ignored, so the source may be left short of the stored
        // size.
        if (ret == Z_STREAM_END) {
            break;
        }
        // All input is used up, none is left to fetch and nothing came out: the stream was cut
        // off, and another round would be the same.
        if (produced == 0 && zs->avail_in == inBefore && zs->avail_in == 0 && remaining == 0) {
            result = FCACHE_E_FORMAT;  // the stream ends before its end marker
            break;
        }
        if (produced == 0 && zs->avail_in == inBefore && zs->avail_in != 0) {
            result = FCACHE_E_FORMAT;  // no progress with input present
            break;
        }
    }
    return result;
}

// One limit for all threads. It stands alone and guards no other data, so relaxed loads and stores
// are enough.
std::atomic<std::uint64_t> g_fcacheInflateCeiling{MBDFFileBlock::kDefaultInflateCeiling};

// Most bytes a stored stream of size bytes may inflate to: deflate's own
// limit (1032 output bytes per input byte at best) and the ceiling.
std::uint64_t fcacheInflateBound(std::uint64_t size) {
    const std::uint64_t ceiling = g_fcacheInflateCeiling.load(std::memory_order_relaxed);
    // 1033 lies just above deflate's best ratio, and 4096 leaves room for tiny streams: 1,000
    // stored bytes may give 1,037,096. The division keeps the product from overflowing; a size too
    // large for it is bounded by the ceiling alone.
    const std::uint64_t byRatio = size > (UINT64_MAX - 4096) / 1033 ? UINT64_MAX : size * 1033 + 4096;
    return byRatio < ceiling ? byRatio : ceiling;
}


// Opens root (links followed: the caller chose it; empty: the working
// folder), then the first count parts below it as folders, none through a
// link. The last folder reached, or -1 (errno set).
int fcacheOpenBelow(const std::string& root, const std::vector<std::string>& parts, std::size_t count) {
    int folder = ::open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Walks one name at a time from the descriptor of the folder before it: for "a/b/c.txt" and
    // count 2 it opens a, then b inside a. O_NOFOLLOW covers only the last name of a path, so one
    // open of the whole path would still follow links in the middle.
    for (std::size_t i = 0; i < count && folder >= 0; ++i) {
        const int next = ::openat(folder, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close may change errno, and the caller is promised the error of the failed open.
        const int error = errno;
        ::close(folder);
        folder = next;
        errno = error;
    }
    return folder;
}

// Opens the file or folder relative below baseFolder for reading without
// following a link below baseFolder, and only when it is a regular file
// (directory false) or a folder (true); *st receives its status. The open
// descriptor, or -1.
int fcacheOpenSource(const std::string& baseFolder, const std::string& relative, bool directory, struct stat* st) {
    const std::vector<std::string> parts = fcacheRelativePathParts(relative);
    // Without parts there is no last name to open, and parts.size() - 1 below would wrap around.
    if (parts.empty()) {
        return -1;
    }
    // The parts before the last are opened as folders; the last one gets its own open with the
    // flags for its type.
    const int folder = fcacheOpenBelow(baseFolder, parts, parts.size() - 1);
    if (folder < 0) {
        return -1;
    }
    // Non-blocking: a pipe planted under the name never holds the open.
    const int fd = ::openat(folder, parts.back().c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    ::close(folder);
    if (fd < 0) {
        return -1;
    }
    // The type is taken from the open descriptor, so what is checked is the same object that is
    // read afterwards, even if the name changes meanwhile.
    if (::fstat(fd, st) != 0 || (directory ? !S_ISDIR(st->st_mode) : !S_ISREG(st->st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A file read through its descriptor (owned), with FileAccessor's read and
// getSize, for the copies that must not follow a link.
class FcacheFdReader {
public:
    // Takes over the descriptor and closes it in the destructor; the caller must not close it as
    // well.
    explicit FcacheFdReader(int fd) : m_fd(fd) {}
    ~FcacheFdReader() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FcacheFdReader(const FcacheFdReader&) = delete;
    FcacheFdReader& operator=(const FcacheFdReader&) = delete;

    // Delivers up to size bytes and starts again when a signal interrupts the call. The end of the
    // file is success with *count 0, which the copy loops treat as a failure while bytes are still
    // due.
    [[nodiscard]] HResult read(void* buffer, std::uint32_t size, std::uint32_t* count) {
        *count = 0;
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, size);
            if (n >= 0) {
                *count = static_cast<std::uint32_t>(n);
                return FCACHE_OK;
            }
            if (errno != EINTR) {
                return FCACHE_E_ACCESS;
            }
        }
    }
    // Asks the descriptor rather than the path, so the size belongs to the file being read.
    [[nodiscard]] HResult getSize(std::uint64_t* size) {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || st.st_size < 0) {
            return FCACHE_E_ACCESS;
        }
        *size = static_cast<std::uint64_t>(st.st_size);
        return FCACHE_OK;
    }

private:
    int m_fd;
};

// Copies size bytes of an open file into an open accessor, XORed and, for a
// level above 0, deflated; *written receives the bytes put into the accessor.
template <class In>
HResult fcacheStreamFile(In* in, std::uint64_t size, FileAccessor* accessor, int level, std::uint8_t xorByte,
                         std::uint64_t* written) {
    std::uint64_t total = 0;
    HResult r = FCACHE_OK;
    // An empty file puts nothing into the accessor at any level, not even the few bytes of an
    // empty zlib stream. The extracting side matches this by testing for size2 0 before it
    // inflates.
    if (size == 0) {
        // nothing to copy
    } else if (level == 0) {
        // A buffer of its own, so plain copying does not need to claim the thread's zlib state.
        std::vector<std::uint8_t> chunk(kFcacheChunk);
        std::uint8_t* buffer = chunk.data();
        std::uint64_t remaining = size;
        while (remaining > 0) {
            const std::uint32_t want = remaining < kFcacheChunk ? static_cast<std::uint32_t>(remaining) : kFcacheChunk;
            std::uint32_t count = 0;
            // The file must still deliver all size bytes; one that has shrunk ends the copy with
            // 0x80000004.
            if (hlib_failed(in->read(buffer, want, &count)) || count == 0) {
                r = FCACHE_E_ACCESS;
                break;
            }
            (void)xorBytes(buffer, count, xorByte);
            r = fcacheWriteExact(accessor, buffer, count);
            if (hlib_failed(r)) {
                break;
            }
            total += count;
            remaining -= count;
        }
    } else {
        // total counts the compressed bytes that reached the accessor, which is the number write
        // needs for size2 and the padding.
        r = fcacheDeflateFile(in, size, level, xorByte, [accessor, &total](const std::uint8_t* p, std::uint32_t n) {
            const HResult w = fcacheWriteExact(accessor, p, n);
            if (!hlib_failed(w)) {
                total += n;
            }
            return w;
        });
    }
    // Filled in after a failure too, with the bytes written up to then.
    if (written != nullptr) {
        *written = total;
    }
    return r;
}

// Reads size bytes of an open file into content, XORed and, for a level
// above 0, deflated.
template <class In>
HResult fcacheReadContent(In* in, std::uint64_t size, int level, std::uint8_t xorByte,
                          std::vector<std::uint8_t>* content) {
    if (level == 0) {
        // The body's length is a 32-bit field, so plain content of 4 GiB or more cannot be held.
        if (size > 0xFFFFFFFFu) {
            return FCACHE_E_ACCESS;
        }
        try {
            content->resize(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            return FCACHE_E_MEMORY;
        }
        std::uint64_t done = 0;
        while (done < size) {
            const std::uint64_t left = size - done;
            // One read takes a 32-bit size; steps of at most 1 GiB stay well inside it, so 3 GiB
            // takes at least three reads.
            const std::uint32_t want = left > 0x40000000u ? 0x40000000u : static_cast<std::uint32_t>(left);
            std::uint32_t count = 0;
            if (hlib_failed(in->read(content->data() + done, want, &count)) || count == 0) {
                return FCACHE_E_ACCESS;
            }
            done += count;
        }
        (void)xorBytes(content->data(), content->size(), xorByte);
        return FCACHE_OK;
    }
    return fcacheDeflateFile(in, size, level, xorByte, [content](const std::uint8_t* p, std::uint32_t n) {
        // Here the 32-bit limit applies to the compressed bytes, so a file over 4 GiB still passes
        // when it shrinks enough.
        if (content->size() + n > 0xFFFFFFFFu) {
            return FCACHE_E_ACCESS;
        }
        try {
            content->insert(content->end(), p, p + n);
        } catch (const std::bad_alloc&) {
            return FCACHE_E_MEMORY;
        }
        return FCACHE_OK;
    });
}

// Narrows a file the extraction just made to the user alone (0600 less the
// umask it was made with; on a file system that keeps no modes it keeps
// what that gives). False when it is not a regular file any more.
bool fcacheMakePrivate(const std::string& path) {
    struct stat st {};
    // lstat looks at the name itself, so a link standing there fails the S_ISREG test. The mask
    // only takes permissions away: 0644 becomes 0600, while 0400 stays 0400.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           hlib_succeeded(fsw_giveMode(path.c_str(), st.st_mode & 0600));
}


}  // namespace

// 0 brings back the default. The new ceiling counts from the next fcacheInflateBound call; an
// inflation already running keeps the bound it was given.
void MBDFFileBlock::setInflateCeiling(std::uint64_t bytes) {
    g_fcacheInflateCeiling.store(bytes == 0 ? kDefaultInflateCeiling : bytes, std::memory_order_relaxed);
}

std::uint64_t MBDFFileBlock::getInflateCeiling() { return g_fcacheInflateCeiling.load(std::memory_order_relaxed); }

// Joins with one "/" and does not tidy the parts: "a" and "b" give "a/b", "a/" and "b" give
// "a//b". Without a folder the relative path is returned alone and so counts from the working
// folder; a null relative path gives an empty string.
std::string joinPath(const char* folder, const char* relative) {
    if (relative == nullptr) {
        return std::string();
    }
    if (folder == nullptr || folder[0] == '\0') {
        return std::string(relative);
    }
    return std::string(folder) + "/" + relative;
}

MBDFFileBlock::MBDFFileBlock() = default;

// The registry is handed the factory's address, so the factory is static and lives as long as the
// program.
HResult MBDFFileBlock::registerFactory() {
    static MBDFBlockFactory<MBDFFileBlock> factory;
    return MBDF::registerBlockFactory("#FILE", &factory);
}

MBDFFileBlock::~MBDFFileBlock() = default;

// A block parsed from memory has no source file. The derived state is reset first, because a
// leftover m_contentOnDisk would make write stream the file of an earlier setup.
HResult MBDFFileBlock::readFromBuffer(const void* buffer, std::size_t length, std::size_t* consumed) {
    m_baseFolder.clear();
    m_level = kDefaultLevel;
    m_contentOnDisk = false;
    return MBDFAbstractBlock::readFromBuffer(buffer, length, consumed);
}

// Takes only the stored bytes and resets the derived state, even when source is a file block.
// copyDetailsFrom has to come afterwards to carry the state over; called before, its work would be
// wiped here.
HResult MBDFFileBlock::copyFrom(const MBDFAbstractBlock& source, bool deep) {
    m_baseFolder.clear();
    m_level = kDefaultLevel;
    m_contentOnDisk = false;
    return MBDFAbstractBlock::copyFrom(source, deep);
}

// Refuses every body from outside. Content must match the flags and XOR byte in the header data,
// so it gets in through setup and readFile, which use storeBody.
HResult MBDFFileBlock::setBody(const void* /*data*/, std::uint32_t /*size*/) {
    H_DBGBRK();
    return FCACHE_E_FAIL;
}

// m_sourceLinks is left as it is: setup begins with clear, and a choice made before setup must
// survive it.
void MBDFFileBlock::clear() {
    m_baseFolder.clear();
    m_level = kDefaultLevel;
    m_contentOnDisk = false;
    MBDFAbstractBlock::clear();
}

bool MBDFFileBlock::isValid() const {
    if (getKind() != "#FILE") {
        return false;
    }
    const std::uint32_t size1 = getHeaderDataSize(false);
    // The path follows 8 fixed bytes: its length in bytes 0 and 1, the XOR byte at 3 and the flags
    // in 4 to 7. getRelativePath and write rely on this check before they read that far.
    if (size1 < 8 || getHeaderData() == nullptr) {
        return false;
    }
    // The stored path must lie inside the header data.
    const std::uint32_t n = readValue(getHeaderData(), 2, true);
    // Added in 64 bits. A path of 5 bytes needs size1 of at least 13; with size1 12 the block is
    // not valid.
    return static_cast<std::uint64_t>(n) + 8u <= size1;
}

// Leaves bytes 12 to 23 of the name area to the sub-name.
int MBDFFileBlock::getKindLength() const { return 12; }

// Lets a copy stream its content from the same source file as the original. A source of another
// kind fails the cast and changes nothing.
void MBDFFileBlock::copyDetailsFrom(const MBDFAbstractBlock& source) {
    const auto* file = dynamic_cast<const MBDFFileBlock*>(&source);
    if (file != nullptr) {
        m_baseFolder = file->m_baseFolder;
        m_level = file->m_level;
        m_contentOnDisk = file->m_contentOnDisk;
        m_sourceLinks = file->m_sourceLinks;
    }
}

bool MBDFFileBlock::canWriteWithoutBody() const { return m_contentOnDisk; }

// Answers 0 when the header data is missing or too short, so flag queries on an empty block read
// as not set.
std::uint32_t MBDFFileBlock::getFlags() const {
    if (getHeaderData() == nullptr || getHeaderDataSize(false) < 8) {
        return 0;
    }
    return readValue(getHeaderData() + 4, 4, true);
}

// 0 for a block without header data; XOR with 0 leaves bytes as they are.
std::uint8_t MBDFFileBlock::getXorByte() const {
    if (getHeaderData() == nullptr || getHeaderDataSize(false) < 8) {
        return 0;
    }
    return getHeaderData()[3];
}

std::string MBDFFileBlock::getRelativePath() const {
    if (!isValid()) {
        return std::string();
    }
    const std::uint8_t* data = getHeaderData();
    const std::uint32_t n = readValue(data, 2, true);
    const std::uint8_t k = data[3];
    std::string path;
    path.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The key is removed before the zero test, since a stored byte may be 0 without ending the
        // path. With key 0x5A a stored 0x3B becomes 0x61, the letter a.
        const auto c = static_cast<char>(data[8 + i] ^ k);
        if (c == '\0') {
            break;
        }
        path.push_back(c);
    }
    return path;
}

// Describes relativePath below baseFolder in the header data and then either loads the content or
// marks it as still on disk. With loadBody false the source must still be there when write runs.
// Failures after the header has been started clear the block again, so the caller gets a complete
// block or an empty one.
HResult MBDFFileBlock::setup(const char* subName, bool isDirectory, const char* baseFolder,
                             const char* relativePath, bool loadBody, int level, std::uint8_t xorByte,
                             std::uintptr_t /*userData*/) {
    clear();
    if (relativePath == nullptr || level < 0 || level > kMaxLevel) {
        return FCACHE_E_ARGUMENT;
    }
    const std::string full = joinPath(baseFolder, relativePath);
    std::uint64_t sourceSize = 0;
    if (m_sourceLinks == SourceLinks::Refuse) {
        // What stands there now, reached without a link: a link or special
        // file is refused before anything of it is read.
        struct stat st {};
        const int fd = fcacheOpenSource(baseFolder != nullptr ? baseFolder : "", relativePath, isDirectory, &st);
        if (fd < 0) {
            return FCACHE_E_ACCESS;
        }
        ::close(fd);
        sourceSize = static_cast<std::uint64_t>(st.st_size);
    }
    bool readOnly = false;
    bool hidden = false;
    bool attribute40 = false;
    bool directory = false;
    // The source must be what the caller says it is: a file given as a folder, or the reverse, is
    // refused before the header is touched.
    if (hlib_failed(getAttributes(full.c_str(), &readOnly, &hidden, &attribute40, &directory)) ||
        directory != isDirectory) {
        return FCACHE_E_ACCESS;
    }
    // The kind has to be set first, because setHeaderData below refuses a block without one.
    setKind("#FILE");
    setSubName(subName);

    std::size_t n = std::strlen(relativePath);
    // The length field is 2 bytes wide, so at most 65,535 path bytes are stored.
    if (n > 0xFFFF) {
        n = 0xFFFF;
    }
    std::uint32_t flags = (readOnly ? kFileFlagReadOnly : 0u) | (hidden ? kFileFlagHidden : 0u);
    if (isDirectory) {
        // A folder has no content and so never gets the compressed flag. A file gets it for any
        // level above 0, even when it is empty.
        flags |= kFileFlagAttribute40 | kFileFlagDirectory;
    } else {
        flags |= (attribute40 ? kFileFlagAttribute40 : 0u) | (level > 0 ? kFileFlagCompressed : 0u);
    }
    std::vector<std::uint8_t> data;
    try {
        // Zero filling covers byte 2 and the padding. For the 7-byte path "a/b.txt" the buffer has
        // 16 bytes, while size1 is recorded as 15.
        data.assign(static_cast<std::size_t>(alignSize(8 + n)), 0);
    } catch (const std::bad_alloc&) {
        H_DBGBRK();
        clear();
        return FCACHE_E_MEMORY;
    }
    // The results are OR-ed: a failure stays visible through its high bit, but the combined code
    // means nothing by itself, so a fixed one is returned below.
    HResult r = writeValue(data.data(), 2, static_cast<std::uint32_t>(n), true);
    data[3] = xorByte;
    r |= writeValue(data.data() + 4, 4, flags, true);
    if (n > 0) {
        // No terminating zero is stored; the length field marks the end of the path.
        std::memcpy(data.data() + 8, relativePath, n);
        r |= xorBytes(data.data() + 8, n, xorByte);
    }
    if (hlib_failed(r)) {
        clear();
        return FCACHE_E_ARGUMENT;
    }
    r = setHeaderData(data.data(), static_cast<std::uint32_t>(8 + n));
    if (hlib_failed(r)) {
        clear();
        return r == FCACHE_E_MEMORY ? FCACHE_E_MEMORY : FCACHE_E_ARGUMENT;
    }
    if (!isDirectory) {
        if (loadBody) {
            // Has to follow setHeaderData, because readFile refuses a block that is not valid yet.
            r = readFile(baseFolder, relativePath, level, xorByte);
            if (hlib_failed(r)) {
                clear();
                return r;
            }
        } else {
            // The size is set again from what is written; this one only
            // tells the container's planning.
            setBodySizeField(m_sourceLinks == SourceLinks::Refuse
                                 ? static_cast<std::uint32_t>(std::min<std::uint64_t>(sourceSize, 0xFFFFFFFFu))
                                 : getFileSize(full.c_str()));
            // From now on write fetches the content from the source file, and canWriteWithoutBody
            // tells the container so.
            m_contentOnDisk = true;
        }
    }
    // Kept for write, which finds the source again from this folder and the stored path and
    // compresses it at this level.
    m_baseFolder = baseFolder != nullptr ? baseFolder : "";
    m_level = level;
    return FCACHE_OK;
}

// Loads a file's content into the body in its stored form. The header data is not changed, so
// level and xorByte must agree with what setup stored there; otherwise writeFile would decode the
// body by the wrong flags or key.
HResult MBDFFileBlock::readFile(const char* baseFolder, const char* relativePath, int level, std::uint8_t xorByte) {
    if (!isValid()) {
        H_DBGBRK();
        return FCACHE_E_STATE;
    }
    if (relativePath == nullptr || level < 0 || level > kMaxLevel) {
        return FCACHE_E_ARGUMENT;
    }
    if (isDirectory()) {
        return FCACHE_OK;
    }
    // Generic because the source is either an FcacheFdReader or a FileAccessor; it needs only
    // their common getSize and read.
    const auto load = [this, level, xorByte](auto* in) {
        std::uint64_t size = 0;
        if (hlib_failed(in->getSize(&size))) {
            return FCACHE_E_ACCESS;
        }
        // Dropped before loading, so that write uses the held body and does not go back to the
        // source file.
        m_contentOnDisk = false;
        // An empty file gets an empty body at any level, in line with fcacheStreamFile.
        if (size == 0) {
            return storeBody(nullptr, 0);
        }
        std::vector<std::uint8_t> content;
        const HResult r = fcacheReadContent(in, size, level, xorByte, &content);
        if (hlib_failed(r)) {
            return r;
        }
        // The cast loses nothing: fcacheReadContent refuses content beyond 32 bits.
        return storeBody(content.data(), static_cast<std::uint32_t>(content.size()));
    };
    if (m_sourceLinks == SourceLinks::Refuse) {
        struct stat st {};
        const int fd = fcacheOpenSource(baseFolder != nullptr ? baseFolder : "", relativePath, false, &st);
        if (fd < 0) {
            return FCACHE_E_ACCESS;
        }
        FcacheFdReader in(fd);
        return load(&in);
    }
    const std::string full = joinPath(baseFolder, relativePath);
    FileAccessor in;
    if (hlib_failed(in.open(full.c_str(), kModeReadOnly))) {
        return FCACHE_E_ACCESS;
    }
    return load(&in);
}

// Appends only a file's content at the accessor's position; header, padding and size2 are left to
// write. *written is zeroed first, so a call that fails early reports 0.
HResult MBDFFileBlock::writeFileToStream(FileAccessor* accessor, const char* path, int level, std::uint8_t xorByte,
                                         std::uint64_t* written) {
    if (written != nullptr) {
        *written = 0;
    }
    if (accessor == nullptr || !accessor->isOpen()) {
        return FCACHE_E_ACCESS;
    }
    if (path == nullptr || level < 0 || level > kMaxLevel) {
        return FCACHE_E_ARGUMENT;
    }
    FileAccessor in;
    if (hlib_failed(in.open(path, kModeReadOnly))) {
        return FCACHE_E_ACCESS;
    }
    std::uint64_t size = 0;
    if (hlib_failed(in.getSize(&size))) {
        return FCACHE_E_ACCESS;
    }
    // The size is taken once. Bytes added to the file later are not copied, and a file that
    // shrinks makes the copy fail.
    return fcacheStreamFile(&in, size, accessor, level, xorByte, written);
}

// Streams the content from disk when it is not held. The compressed size is known only at the end,
// so the header goes out with a provisional size2, then content and padding follow, and finally
// the header is written again in place. The accessor must therefore be able to seek. After a
// failure the bytes already written stay in it.
HResult MBDFFileBlock::write(FileAccessor* accessor) {
    if (!isValid()) {
        H_DBGBRK();
        return FCACHE_E_STATE;
    }
    if (!m_contentOnDisk || isDirectory() || getBody() != nullptr) {
        // Held or empty content; a block read without its body answers
        // 0x80000006 here and is copied by its container instead.
        return MBDFAbstractBlock::write(accessor);
    }
    if (accessor == nullptr || !accessor->isOpen()) {
        return FCACHE_E_ACCESS;
    }
    const std::uint64_t start = accessor->tell();
    if (hlib_failed(writeHeaderAndHeaderData(accessor))) {
        return FCACHE_E_ACCESS;
    }
    std::uint64_t written = 0;
    HResult streamed = FCACHE_E_ACCESS;
    if (m_sourceLinks == SourceLinks::Refuse) {
        struct stat st {};
        // The source is opened again at write time, with the same rule against links as in setup;
        // anything may have changed there since.
        const int fd = fcacheOpenSource(m_baseFolder, getRelativePath(), false, &st);
        if (fd >= 0) {
            FcacheFdReader in(fd);
            std::uint64_t size = 0;
            streamed = hlib_failed(in.getSize(&size))
                           ? FCACHE_E_ACCESS
                           : fcacheStreamFile(&in, size, accessor, m_level, getXorByte(), &written);
        }
    } else {
        const std::string full = joinPath(m_baseFolder.c_str(), getRelativePath().c_str());
        streamed = writeFileToStream(accessor, full.c_str(), m_level, getXorByte(), &written);
    }
    // size2 has 32 bits, so a larger result cannot be recorded and the write fails.
    if (hlib_failed(streamed) || written > 0xFFFFFFFFu) {
        return FCACHE_E_ACCESS;
    }
    const std::uint8_t zeros[4] = {0, 0, 0, 0};
    // 5 written bytes need 3 zeros and 8 need none. size2 keeps the unpadded number.
    const auto pad = static_cast<std::uint32_t>(paddingSize(written));
    if (pad > 0 && hlib_failed(fcacheWriteExact(accessor, zeros, pad))) {
        return FCACHE_E_ACCESS;
    }
    setBodySizeField(static_cast<std::uint32_t>(written));
    const std::uint64_t end = accessor->tell();
    // Back to the block's start for the 36 header bytes, then to the end again, so that the next
    // block is written behind the padding and not over the content.
    if (hlib_failed(accessor->seek(kSeekBegin, static_cast<std::int64_t>(start))) ||
        hlib_failed(fcacheWriteExact(accessor, getRawHeader(), static_cast<std::uint32_t>(kBlockHeaderSize))) ||
        hlib_failed(accessor->seek(kSeekBegin, static_cast<std::int64_t>(end)))) {
        return FCACHE_E_ACCESS;
    }
    return FCACHE_OK;
}

HResult MBDFFileBlock::applyAttributes(const std::string& path) const {
    return setAttributes(path.c_str(), isReadOnly(), isHidden(), hasAttribute40());
}

// Common path of writeFile and extract. The folders are made first, then produce fills a temporary
// file, and only a complete, closed file is committed to its target; any earlier failure leaves an
// existing target's content alone. With a journal each step is announced before it happens, and a
// file about to be replaced is kept first. produce runs before this returns and is not called for
// a folder.
HResult MBDFFileBlock::writeExtracted(const char* destinationFolder, const std::string& relative,
                                      FolderFlush folderFlush, ExtractJournal* journal,
                                      const std::function<HResult(FileAccessor*)>& produce) {
    // The journal makes the folders itself, one by one, so that each new one is recorded and can
    // be taken back; makeDirTree would leave no trace of which were new.
    if (journal != nullptr) {
        if (!journal->makeFolders(destinationFolder, relative, isDirectory())) {
            return FCACHE_E_ACCESS;
        }
    } else if (destinationFolder != nullptr && destinationFolder[0] != '\0') {
        // One look when the folder is there already (every file after the
        // first of an extraction), else every folder on its path is made.
        bool isFolder = false;
        if (hlib_failed(getAttributes(destinationFolder, nullptr, nullptr, nullptr, &isFolder)) || !isFolder) {
            (void)makeDirTree(destinationFolder);
        }
    }
    ExtractTarget target;
    HResult r = target.prepare(destinationFolder, relative, isDirectory());
    if (hlib_failed(r)) {
        return r;
    }
    if (isDirectory()) {
        target.keep();
        if (journal == nullptr) {
            (void)applyAttributes(target.getPath());
        }
        // With a journal a folder keeps the owner's write permission: here
        // a read-only folder would refuse the files that follow it, and the
        // journal could not take them back.
        return FCACHE_OK;
    }
    // Announced before the temporary file exists, so a run that stops in between still leaves the
    // entry in the record.
    if (journal != nullptr && !journal->announceEntry(target.getPath())) {
        return FCACHE_E_ACCESS;
    }
    {
        FileAccessor out;
        r = target.openTemporary(&out);
        if (hlib_failed(r)) {
            return r;
        }
        // Narrowed while the file is still empty, before produce puts any content into it.
        if (journal != nullptr && !fcacheMakePrivate(target.getTemporaryPath())) {
            (void)out.close();
            target.abandon();
            return FCACHE_E_ACCESS;
        }
        r = produce(&out);
        // Flushed here unless the caller has taken over flushing both the files and the folder.
        if (!hlib_failed(r) && folderFlush != FolderFlush::FileAndFolderByCaller && hlib_failed(out.flush())) {
            r = FCACHE_E_ACCESS;
        }
        if (!hlib_failed(r) && folderFlush == FolderFlush::FileAndFolderByCaller) {
            // The caller's one flush afterwards waits only for what is left:
            // the disk writes this file while the next ones are made.
            out.startWriteBack();
        }
        // A failing close can report a write that did not reach the file, so it counts as an
        // error, but it does not replace an earlier one.
        if (hlib_failed(out.close()) && !hlib_failed(r)) {
            r = FCACHE_E_ACCESS;
        }
    }
    if (hlib_failed(r)) {
        target.abandon();
        return r;
    }
    const bool replacing = target.targetExisted();
    // Comes after the close, because the record line holds an identifier worked out from the
    // finished temporary file.
    if (journal != nullptr && !journal->announceFile(target.getPath(), target.getTemporaryPath(), replacing)) {
        target.abandon();
        return FCACHE_E_ACCESS;
    }
    if (journal != nullptr && replacing) {
        // The old file must be kept before commit takes its place; afterwards there would be
        // nothing left to give back.
        r = journal->keepReplaced(destinationFolder, relative);
        if (hlib_failed(r)) {
            target.abandon();
            return r;
        }
    }
    if (hlib_failed(target.commit())) {
        // Nothing was replaced after all, so the entry made by keepReplaced is taken out again.
        if (journal != nullptr && replacing) {
            journal->dropLastKept();
        }
        // An empty file block leaves an existing (read-only) file as it is.
        if (getBodySize(false) == 0 && replacing) {
            target.keep();
            return FCACHE_OK;
        }
        return FCACHE_E_ACCESS;
    }
    if (journal != nullptr) {
        // Noted only once the file stands at its target, so rollBack does not count a file that
        // never got there.
        journal->recordMadeFile(destinationFolder, relative);
    }
    // The file is in place by now, so the results of the folder flush and of the attributes are
    // dropped and do not fail the extraction.
    if (folderFlush == FolderFlush::PerFile) {
        (void)flushFolderOf(target.getPath().c_str());
    }
    (void)applyAttributes(target.getPath());
    return FCACHE_OK;
}

// Extracts from the held body, which keeps its stored form. Content that is not held is refused
// with FCACHE_E_NO_CONTENT; extract handles that case by reading from the container.
HResult MBDFFileBlock::writeFile(const char* destinationFolder, FolderFlush folderFlush, ExtractJournal* journal) {
    if (!isValid()) {
        H_DBGBRK();
        return FCACHE_E_STATE;
    }
    const std::uint64_t size2 = getBodySize(false);
    if (!isDirectory() && size2 > 0 && getBody() == nullptr) {
        H_DBGBRK();
        return FCACHE_E_NO_CONTENT;
    }
    const std::string relative = getRelativePath();
    // The path comes from the stored block, so it is checked before any folder or file is made
    // from it.
    if (!isSafeRelativePath(relative.c_str())) {
        return FCACHE_E_FORMAT;
    }
    const std::uint8_t* body = getBody();
    const std::uint8_t k = getXorByte();
    const bool compressed = isCompressed();
    // The lambda keeps a plain pointer to the body. That holds because writeExtracted calls it
    // before returning and does not change the body.
    return writeExtracted(destinationFolder, relative, folderFlush, journal,
                          [body, size2, k, compressed](FileAccessor* out) {
        if (size2 == 0) {
            return FCACHE_OK;
        }
        if (compressed) {
            std::uint64_t offset = 0;
            return fcacheInflate(
                size2, k,
                [body, size2, &offset](std::uint8_t* buffer, std::uint32_t want, std::uint32_t* got) {
                    // offset lives outside the lambda and remembers how far earlier fetches got,
                    // so each call continues where the last one stopped.
                    const std::uint64_t left = size2 - offset;
                    const std::uint32_t n = left < want ? static_cast<std::uint32_t>(left) : want;
                    std::memcpy(buffer, body + offset, n);
                    offset += n;
                    *got = n;
                    return FCACHE_OK;
                },
                [out](const std::uint8_t* p, std::uint32_t n) { return fcacheWriteExact(out, p, n); }, FCACHE_E_ACCESS,
                fcacheInflateBound(size2));
        }
        std::vector<std::uint8_t> chunk(kFcacheChunk);
        std::uint8_t* buffer = chunk.data();
        HResult r = FCACHE_OK;
        for (std::uint64_t offset = 0; offset < size2 && !hlib_failed(r);) {
            const std::uint64_t left = size2 - offset;
            const std::uint32_t n = left < kFcacheChunk ? static_cast<std::uint32_t>(left) : kFcacheChunk;
            // XOR works in place, so each chunk is copied out first; the body must keep its stored
            // form for a later write or a second extraction.
            std::memcpy(buffer, body + offset, n);
            (void)xorBytes(buffer, n, k);
            r = fcacheWriteExact(out, buffer, n);
            offset += n;
        }
        return r;
    });
}

// Expects the accessor at the start of the block. The block is read again from there; if it held
// its body before, the body is read too and writeFile does the rest. Otherwise the content goes
// chunk by chunk from the container to the target, so memory use does not grow with the file and
// kBlockReadLimit does not apply to the body.
HResult MBDFFileBlock::extract(const char* destinationFolder, FileAccessor* accessor, FolderFlush folderFlush,
                               ExtractJournal* journal) {
    if (accessor == nullptr || !accessor->isOpen()) {
        return FCACHE_E_ACCESS;
    }
    // Asked before read, which replaces what the block holds.
    const bool hadBody = hasBody();
    const std::uint64_t start = accessor->tell();
    HResult r = read(accessor, hadBody);
    if (hlib_failed(r)) {
        return r;
    }
    const std::uint64_t size2 = getBodySize(false);
    if (hadBody || isDirectory() || size2 == 0) {
        return writeFile(destinationFolder, folderFlush, journal);
    }
    const std::string relative = getRelativePath();
    if (!isSafeRelativePath(relative.c_str())) {
        return FCACHE_E_FORMAT;
    }
    // With start 100, size1 15 and size2 10 the content begins at 100 + 36 + 16 = 152 and the
    // block ends at 152 + 12 = 164.
    const std::uint64_t contentStart = start + kBlockHeaderSize + alignSize(getHeaderDataSize(false));
    const std::uint64_t blockEnd = contentStart + alignSize(size2);
    if (hlib_failed(accessor->seek(kSeekBegin, static_cast<std::int64_t>(contentStart)))) {
        return FCACHE_E_ACCESS;
    }
    const std::uint8_t k = getXorByte();
    const bool compressed = isCompressed();
    return writeExtracted(destinationFolder, relative, folderFlush, journal,
                          [accessor, size2, k, compressed, blockEnd](FileAccessor* out) {
        if (compressed) {
            HResult result = fcacheInflate(
                size2, k,
                [accessor](std::uint8_t* buffer, std::uint32_t want, std::uint32_t* got) {
                    *got = 0;
                    // 0 bytes read means the container ends inside the content; passed on as
                    // success, it would leave the inflater without input.
                    if (hlib_failed(accessor->read(buffer, want, got)) || *got == 0) {
                        return FCACHE_E_ACCESS;
                    }
                    return FCACHE_OK;
                },
                [out](const std::uint8_t* p, std::uint32_t n) { return fcacheWriteExact(out, p, n); }, FCACHE_E_ACCESS,
                fcacheInflateBound(size2));
            // The inflater may stop at its end marker before the stored bytes are used up, so the
            // position is set to the block's end explicitly.
            if (!hlib_failed(result) && hlib_failed(accessor->seek(kSeekBegin, static_cast<std::int64_t>(blockEnd)))) {
                result = FCACHE_E_ACCESS;
            }
            return result;
        }
        std::vector<std::uint8_t> chunk(kFcacheChunk);
        std::uint8_t* buffer = chunk.data();
        std::uint64_t remaining = size2;
        while (remaining > 0) {
            const std::uint32_t want = remaining < kFcacheChunk ? static_cast<std::uint32_t>(remaining) : kFcacheChunk;
            std::uint32_t count = 0;
            if (hlib_failed(accessor->read(buffer, want, &count)) || count == 0) {
                return FCACHE_E_ACCESS;
            }
            (void)xorBytes(buffer, count, k);
            const HResult w = fcacheWriteExact(out, buffer, count);
            if (hlib_failed(w)) {
                return w;
            }
            remaining -= count;
        }
        return FCACHE_OK;
    });
}

// --- ExtractJournal ------------------------------------------------------------

ExtractJournal::ExtractJournal() {
    // What the journal takes back is reached below the destination without
    // following a link (the destination's own path is the caller's).
    m_journal.setFolderCheck([this](const std::string& folder) { return reachable(folder); });
}

// Extraction is all or nothing by default: without a commit, destroying the journal takes back
// what it made.
ExtractJournal::~ExtractJournal() { rollBack(); }

// Tells whether the journal may work in folder when it takes things back. Folders in m_above
// belong to the destination's own path and pass by name; others must be a root or be reachable
// below one without a link.
bool ExtractJournal::reachable(const std::string& folder) const {
    if (std::find(m_above.begin(), m_above.end(), folder) != m_above.end()) {
        return true;
    }
    for (const std::string& root : m_roots) {
        const std::string base = root.empty() ? std::string(".") : root;
        if (folder == base) {
            return true;
        }
        // The added "/" keeps root "/out" from matching "/out2/x". The root "/" already ends in
        // one.
        const std::string head = base == "/" ? base : base + "/";
        if (folder.compare(0, head.size(), head) != 0) {
            continue;
        }
        const std::vector<std::string> parts = fcacheRelativePathParts(folder.substr(head.size()));
        const int fd = fcacheOpenBelow(root, parts, parts.size());
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

// Extractions into the same destination pass the same root again and again, so each is stored
// once.
void ExtractJournal::addRoot(const std::string& root) {
    if (std::find(m_roots.begin(), m_roots.end(), root) == m_roots.end()) {
        m_roots.push_back(root);
    }
}

// Makes the missing folders for one entry and notes each for rollBack. False means only that the
// record could not be written; when a folder cannot be made the answer is still true, and the
// extraction then fails on the entry itself.
bool ExtractJournal::makeFolders(const char* destinationFolder, const std::string& relative, bool isDirectory) {
    const std::string root = destinationFolder != nullptr ? destinationFolder : "";
    addRoot(root);
    // Called before each mkdir, so a run that stops right after it has the folder in its record.
    // Without a record there is nothing to write and the answer is true.
    const auto announce = [this](const std::string& path) {
        return m_record == nullptr || m_record->append("folder " + encodeRecordPath(path));
    };
    if (!root.empty()) {
        struct stat st {};
        if (::stat(root.c_str(), &st) != 0 && errno == ENOENT) {
            // The destination's own path: every missing folder, outermost
            // first (a link on it is the caller's choice and followed).
            std::size_t at = root[0] == '/' ? 1 : 0;
            // Each round takes one part and tests the prefix up to its end: "/x/y" is looked at as
            // "/x" and then "/x/y".
            while (at <= root.size()) {
                std::size_t end = root.find('/', at);
                if (end == std::string::npos) {
                    end = root.size();
                }
                const std::string name = root.substr(at, end - at);
                // Empty parts, "." and ".." are not made themselves but stay in the prefix of the
                // parts after them.
                if (!name.empty() && name != "." && name != "..") {
                    const std::string prefix = root.substr(0, end);
                    struct stat there {};
                    if (::stat(prefix.c_str(), &there) != 0) {
                        if (!announce(prefix)) {
                            return false;
                        }
                        if (::mkdir(prefix.c_str(), 0700) == 0) {
                            m_above.push_back(prefix);
                            const std::size_t slash = prefix.find_last_of('/');
                            // The parent is added too, because removing a folder happens in its
                            // parent: "/x/y" adds "/x", "/x" adds "/" and "x" adds ".".
                            m_above.push_back(slash == std::string::npos ? std::string(".")
                                              : slash == 0               ? std::string("/")
                                                                         : prefix.substr(0, slash));
                            m_journal.folderMade(prefix);
                        } else if (errno != EEXIST) {
                            // The record is intact, so this is not reported as false. A folder
                            // that appeared meanwhile (EEXIST) does not stop the loop and is not
                            // noted as made here.
                            return true;
                        }
                    }
                }
                at = end + 1;
            }
        }
    }
    const std::vector<std::string> parts = fcacheRelativePathParts(relative);
    // The last part of a file's path is the file itself: "a/b/c.txt" makes 2 folders, and the
    // folder "a/b" also makes 2.
    const std::size_t count = isDirectory ? parts.size() : (parts.empty() ? 0 : parts.size() - 1);
    int folder = ::open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string path = root;
    bool announced = true;
    for (std::size_t i = 0; i < count && folder >= 0; ++i) {
        const char* name = parts[i].c_str();
        path = joinPath(path.c_str(), name);
        int next = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Only a missing folder is made. Any other error, such as a link or a file standing there,
        // ends the walk.
        if (next < 0 && errno == ENOENT) {
            announced = announce(path);
            if (announced && ::mkdirat(folder, name, 0700) == 0) {
                // Noted before the folder is opened, so it is taken back even if that open fails.
                m_journal.folderMade(path);
                next = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
        }
        ::close(folder);
        folder = next;  // -1: the extraction refuses the entry itself
    }
    if (folder >= 0) {
        ::close(folder);
    }
    return announced;
}

bool ExtractJournal::announceEntry(const std::string& path) {
    return m_record == nullptr || m_record->append("entry " + encodeRecordPath(path));
}

// Appends one line with the temporary path, the target, whether a file is replaced, the name the
// old file will get and the new content's identifier. It must run on the closed temporary file,
// before keepReplaced and commit.
bool ExtractJournal::announceFile(const std::string& path, const std::string& temporary, bool replacing) {
    // Emptied first, so a name chosen for an earlier file cannot reach keepReplaced.
    m_announcedKept.clear();
    if (m_record == nullptr) {
        return true;
    }
    ContentId content;
    if (!contentIdOf(temporary, &content)) {
        return false;
    }
    if (replacing) {
        const std::size_t slash = path.rfind('/');
        const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string name = makeAsideName(leaf);
        if (name.empty()) {
            return false;
        }
        // The old file's new name lies in the same folder: for "d/a.txt" it is "d/" followed by
        // the generated name.
        m_announcedKept = slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
    }
    const std::string line = "file " + encodeRecordPath(temporary) + ' ' + encodeRecordPath(path) + " 0 0 " +
                             (replacing ? "1" : "0") + " 0 0 - " + encodeRecordPath(m_announcedKept) + ' ' +
                             content.toText();
    if (!m_record->append(line)) {
        m_announcedKept.clear();
        return false;
    }
    return true;
}

// Hands the old file to the journal under the name announceFile wrote to the record, so it has to
// follow that call for the same file. Without a record the name is empty. The folder is checked
// first, so nothing is kept through a link.
HResult ExtractJournal::keepReplaced(const char* destinationFolder, const std::string& relative) {
    const std::string root = destinationFolder != nullptr ? destinationFolder : "";
    addRoot(root);
    const std::string path = joinPath(root.c_str(), relative.c_str());
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    if (!reachable(folder)) {
        return FCACHE_E_ACCESS;
    }
    const std::string kept = m_announcedKept;
    // One announced name serves one file only.
    m_announcedKept.clear();
    return hlib_failed(m_journal.keepBeforeReplacing(path, kept)) ? FCACHE_E_ACCESS : FCACHE_OK;
}

void ExtractJournal::dropLastKept() {
    const FswFaultExemptScope wayBack;
    m_journal.dropLastKept();
}

// To be called after the file has been committed to its target; from then on rollBack counts it
// among the things to take back.
void ExtractJournal::recordMadeFile(const char* destinationFolder, const std::string& relative) {
    const std::string root = destinationFolder != nullptr ? destinationFolder : "";
    addRoot(root);
    m_journal.newFilePlaced(joinPath(root.c_str(), relative.c_str()), true);
}

void ExtractJournal::rollBack() {
    // The way back in this process: without a record, the only one (see
    // FswFaultExemptScope); with one, the start's takes what this leaves.
    const FswFaultExemptScope wayBack;
    // undo asks reachable about its folders, and reachable looks in m_above, so that list is
    // cleared only after undo and forget.
    m_journal.undo();
    m_journal.forget();
    m_above.clear();
}

// Makes the extraction final and passes on whether the journal's own commit was complete. m_above
// is cleared last, for the same reason as in rollBack; the roots stay for later use.
bool ExtractJournal::commit() {
    const FswFaultExemptScope wayBack;
    const bool whole = m_journal.commit();
    m_above.clear();
    return whole;
}

}  // namespace FILECACHE

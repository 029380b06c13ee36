/*
 * Holds one block in memory as a fixed header, optional header data and an optional body, and
 * moves it to and from stored bytes. Content comes in through read on an open file, through
 * readFromBuffer, or through the setters, and leaves through write. The header bytes are the only
 * record of kind and sizes, so a block whose body was skipped or released still has a nonzero
 * size2 while its body pointer is null. A kind must be set before header data or body, because
 * those setters refuse a block whose first header byte is zero. The null, end and top blocks at
 * the end adapt this behaviour for their own roles.
 */
#include "fcache_MBDFAbstractBlock.h"

#include "fcache_BinaryAccessor.h"
#include "fcache_FileAccessor.h"
#include "hlib_debug.h"

#include <cstring>
#include <utility>

namespace FILECACHE {

namespace {

// Byte positions of the 4-byte fields behind the names: 24 to 27, 28 to 31 and 32 to 35, which
// fills the 36-byte header exactly.
constexpr std::size_t kSize1Offset = 24;
constexpr std::size_t kSize2Offset = 28;
constexpr std::size_t kReservedOffset = 32;

// Buffer of align4(size) bytes whose padding behind size is zeroed (every
// caller fills the first size bytes), or null.
std::unique_ptr<std::uint8_t[]> fcacheAllocPadded(std::uint64_t size) {
    // A size of 5 gives 8 bytes with the last 3 zeroed. Size 0 gives null, which callers would
    // take for lack of memory, so they handle empty data before calling.
    const std::uint64_t padded = alignSize(size);
    if (padded == 0 || padded > static_cast<std::uint64_t>(SIZE_MAX)) {
        return nullptr;
    }
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(padded)]);
    if (buffer) {
        // Writing stores the aligned length, so without this, leftover heap bytes would end up in
        // the file.
        std::memset(buffer.get() + size, 0, static_cast<std::size_t>(padded - size));
    }
    return buffer;
}

// A name that fills its area has no terminating zero, so the scan is also bounded by to.
std::string fcacheNameText(const std::uint8_t* area, std::size_t from, std::size_t to) {
    std::size_t end = from;
    while (end < to && area[end] != 0) {
        ++end;
    }
    return std::string(reinterpret_cast<const char*>(area + from), end - from);
}

HResult fcacheWriteAll(FileAccessor* accessor, const void* data, std::uint64_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // The accessor takes a 32-bit count, but an aligned size can need 33 bits: 0xFFFFFFFF
        // rounds up to 0x100000000, which goes out as four chunks of 0x40000000.
        const std::uint32_t chunk = size > 0x40000000u ? 0x40000000u : static_cast<std::uint32_t>(size);
        std::uint32_t count = 0;
        const HResult r = accessor->write(p, chunk, &count);
        // A short write is a failure and is not retried.
        if (hlib_failed(r) || count != chunk) {
            return FCACHE_E_ACCESS;
        }
        p += chunk;
        size -= chunk;
    }
    return FCACHE_OK;
}

}  // namespace

MBDFAbstractBlock::MBDFAbstractBlock() { std::memset(m_header, 0, sizeof m_header); }

MBDFAbstractBlock::~MBDFAbstractBlock() = default;

// Sizes and buffers are dropped together; a size left behind without its buffer would look like a
// block loaded without body.
void MBDFAbstractBlock::clear() {
    std::memset(m_header, 0, sizeof m_header);
    m_headerData.reset();
    m_body.reset();
}

bool MBDFAbstractBlock::isNull() const { return false; }

// Only asks whether a kind is present; the end and top blocks check much more.
bool MBDFAbstractBlock::isValid() const { return m_header[0] != 0; }

int MBDFAbstractBlock::getKindLength() const { return 24; }

// size2 stays in the header, so the stored size does not change, while hasBody turns false for a
// block with a nonzero size2.
HResult MBDFAbstractBlock::releaseBody() {
    m_body.reset();
    return FCACHE_OK;
}

void MBDFAbstractBlock::copyDetailsFrom(const MBDFAbstractBlock& /*source*/) {}

// Agrees with write below, which refuses a nonzero size2 without a body in memory.
bool MBDFAbstractBlock::canWriteWithoutBody() const { return false; }

std::string MBDFAbstractBlock::getKind() const {
    return fcacheNameText(m_header, 0, static_cast<std::size_t>(getKindLength()));
}

std::string MBDFAbstractBlock::getSubName() const {
    return fcacheNameText(m_header, static_cast<std::size_t>(getKindLength()), kBlockNameAreaSize);
}

// Stops at the first zero, so the sub name is included only when the kind fills its area. "#HALVEX
// MBDF" has 12 characters and fills the top block's 12, so its full kind is that text followed by
// the type.
std::string MBDFAbstractBlock::getFullKind() const { return fcacheNameText(m_header, 0, kBlockNameAreaSize); }

void MBDFAbstractBlock::setKind(const char* kind) {
    (void)setStringField(reinterpret_cast<char*>(m_header), static_cast<std::size_t>(getKindLength()), kind);
}

void MBDFAbstractBlock::setSubName(const char* subName) {
    const auto k = static_cast<std::size_t>(getKindLength());
    if (k >= kBlockNameAreaSize) {
        return;
    }
    (void)setStringField(reinterpret_cast<char*>(m_header) + k, kBlockNameAreaSize - k, subName);
}

std::uint32_t MBDFAbstractBlock::getHeaderDataSize(bool aligned) const {
    const std::uint32_t size1 = readValue(m_header + kSize1Offset, 4, true);
    return aligned ? static_cast<std::uint32_t>(alignSize(size1)) : size1;
}

std::uint64_t MBDFAbstractBlock::getBodySize(bool aligned) const {
    const std::uint32_t size2 = readValue(m_header + kSize2Offset, 4, true);
    return aligned ? alignSize(size2) : size2;
}

// Uses only header fields, so the result is the same with or without the body in memory. Sizes 5
// and 10 give 36 + 8 + 12 = 56.
std::uint64_t MBDFAbstractBlock::getStoredSize() const {
    return kBlockHeaderSize + alignSize(readValue(m_header + kSize1Offset, 4, true)) +
           alignSize(readValue(m_header + kSize2Offset, 4, true));
}

// An empty body counts as present, since there is nothing to load.
bool MBDFAbstractBlock::hasBody() const { return isValid() && (getBodySize(false) == 0 || m_body != nullptr); }

std::uint32_t MBDFAbstractBlock::getReserved() const { return readValue(m_header + kReservedOffset, 4, true); }

// Allocates nothing and so cannot fail. Only the header and the two buffers change places; fields
// added by a derived type are not touched.
void MBDFAbstractBlock::swapContents(MBDFAbstractBlock& other) noexcept {
    std::uint8_t tmp[kBlockHeaderSize];
    std::memcpy(tmp, m_header, sizeof tmp);
    std::memcpy(m_header, other.m_header, sizeof tmp);
    std::memcpy(other.m_header, tmp, sizeof tmp);
    std::swap(m_headerData, other.m_headerData);
    std::swap(m_body, other.m_body);
}

void MBDFAbstractBlock::setBodySizeField(std::uint32_t size2) { (void)writeValue(m_header + kSize2Offset, 4, size2, true); }

HResult MBDFAbstractBlock::setHeaderData(const void* data, std::uint32_t size) {
    if (m_header[0] == 0) {
        H_DBGBRK();
        return FCACHE_E_STATE;
    }
    // The old data goes first and the size is zeroed with it, so a failed allocation leaves a
    // consistent block without header data. For the same reason data must not point into this
    // block's current header data.
    m_headerData.reset();
    (void)writeValue(m_header + kSize1Offset, 4, 0, true);
    if (data == nullptr || size == 0) {
        return FCACHE_OK;
    }
    auto buffer = fcacheAllocPadded(size);
    if (!buffer) {
        H_DBGBRK();
        return FCACHE_E_MEMORY;
    }
    std::memcpy(buffer.get(), data, size);
    m_headerData = std::move(buffer);
    (void)writeValue(m_header + kSize1Offset, 4, size, true);
    return FCACHE_OK;
}

HResult MBDFAbstractBlock::setBody(const void* data, std::uint32_t size) {
    if (m_header[0] == 0) {
        H_DBGBRK();
        return FCACHE_E_STATE;
    }
    return storeBody(data, size);
}

// Does the work of setBody without its kind check. The size field is zero until the new buffer is
// in place, so a failure leaves an empty body; data must not point into the old one.
HResult MBDFAbstractBlock::storeBody(const void* data, std::uint32_t size) {
    m_body.reset();
    setBodySizeField(0);
    if (data == nullptr || size == 0) {
        return FCACHE_OK;
    }
    auto buffer = fcacheAllocPadded(size);
    if (!buffer) {
        H_DBGBRK();
        return FCACHE_E_MEMORY;
    }
    std::memcpy(buffer.get(), data, size);
    m_body = std::move(buffer);
    setBodySizeField(size);
    return FCACHE_OK;
}

HResult MBDFAbstractBlock::copyFrom(const MBDFAbstractBlock& source, bool /*deep*/) {
    clear();
    if (&source == this) {
        return FCACHE_OK;
    }
    // Both copies are built in locals, and the members are filled only after both allocations
    // succeeded. A failure therefore leaves this block cleared, never half copied.
    std::unique_ptr<std::uint8_t[]> headerData;
    std::unique_ptr<std::uint8_t[]> body;
    if (source.m_headerData) {
        const std::uint32_t size1 = source.getHeaderDataSize(false);
        headerData = fcacheAllocPadded(size1);
        if (!headerData) {
            H_DBGBRK();
            return FCACHE_E_MEMORY;
        }
        std::memcpy(headerData.get(), source.m_headerData.get(), static_cast<std::size_t>(alignSize(size1)));
    }
    // If the source has no body in memory, the copy takes over its nonzero size2 and has no body
    // either.
    if (source.m_body) {
        const std::uint64_t size2 = source.getBodySize(false);
        body = fcacheAllocPadded(size2);
        if (!body) {
            H_DBGBRK();
            return FCACHE_E_MEMORY;
        }
        std::memcpy(body.get(), source.m_body.get(), static_cast<std::size_t>(alignSize(size2)));
    }
    std::memcpy(m_header, source.m_header, sizeof m_header);
    m_headerData = std::move(headerData);
    m_body = std::move(body);
    return FCACHE_OK;
}

HResult MBDFAbstractBlock::readFromBuffer(const void* buffer, std::size_t length, std::size_t* consumed) {
    if (consumed != nullptr) {
        *consumed = 0;
    }
    // These argument errors return before clear, so the block keeps its contents; a later failure
    // leaves it empty.
    if (buffer == nullptr || length == 0) {
        return FCACHE_E_ARGUMENT;
    }
    clear();
    if (length < kBlockHeaderSize) {
        return FCACHE_E_FORMAT;
    }
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    std::memcpy(m_header, p, kBlockHeaderSize);
    std::uint64_t used = kBlockHeaderSize;
    // Every size is taken in 64 bits: align4 of a size near 4 GiB must not
    // wrap to a small number.
    const std::uint64_t size1 = readValue(m_header + kSize1Offset, 4, true);
    const std::uint64_t size2 = readValue(m_header + kSize2Offset, 4, true);
    // Takes the next aligned section of the buffer into target; on failure
    // the whole block is cleared again.
    const auto takeSection = [&](std::uint64_t size, std::unique_ptr<std::uint8_t[]>* target) -> HResult {
        // used never exceeds length, so the subtraction cannot wrap. The padding must be present
        // too: with length 50 and used 36, a size of 13 needs 16 bytes but finds 14, which is a
        // format error.
        if (static_cast<std::uint64_t>(length) - used < alignSize(size)) {
            clear();
            return FCACHE_E_FORMAT;
        }
        if (size != 0) {
            auto data = fcacheAllocPadded(size);
            if (!data) {
                clear();
                H_DBGBRK();
                return FCACHE_E_MEMORY;
            }
            // Copies only the real bytes; the padding in memory is zero whatever the source buffer
            // holds there.
            std::memcpy(data.get(), p + used, static_cast<std::size_t>(size));
            *target = std::move(data);
        }
        used += alignSize(size);
        return FCACHE_OK;
    };
    HResult r = takeSection(size1, &m_headerData);
    if (hlib_failed(r)) {
        return r;
    }
    r = takeSection(size2, &m_body);
    if (hlib_failed(r)) {
        return r;
    }
    if (consumed != nullptr) {
        *consumed = static_cast<std::size_t>(used);
    }
    return FCACHE_OK;
}

// Reads size bytes at the current position and steps over their padding. size must not be 0, and
// target is set only on success.
HResult MBDFAbstractBlock::readPadded(FileAccessor* accessor, std::uint32_t size,
                                      std::unique_ptr<std::uint8_t[]>* target) {
    auto buffer = fcacheAllocPadded(size);
    if (!buffer) {
        H_DBGBRK();
        return FCACHE_E_MEMORY;
    }
    std::uint8_t* p = buffer.get();
    std::uint32_t left = size;
    // A read may deliver fewer bytes than asked for, so the loop goes on until all have arrived; a
    // count of 0 means the file ended too early.
    while (left > 0) {
        std::uint32_t count = 0;
        const HResult r = accessor->read(p, left, &count);
        if (hlib_failed(r)) {
            return FCACHE_E_ACCESS;
        }
        if (count == 0) {
            return FCACHE_E_FORMAT;
        }
        p += count;
        left -= count;
    }
    if (hlib_failed(accessor->seek(kSeekCurrent, static_cast<std::int64_t>(paddingSize(size))))) {
        return FCACHE_E_ACCESS;
    }
    *target = std::move(buffer);
    return FCACHE_OK;
}

// Starts at the accessor's current position and on success leaves it at the end of the stored
// block, with or without the body, so repeated calls walk through a file block by block.
HResult MBDFAbstractBlock::read(FileAccessor* accessor, bool withBody) {
    if (accessor == nullptr || !accessor->isOpen()) {
        return FCACHE_E_ACCESS;
    }
    clear();
    const std::uint64_t start = accessor->tell();
    std::uint64_t fileSize = 0;
    if (hlib_failed(accessor->getSize(&fileSize))) {
        return FCACHE_E_ACCESS;
    }
    std::uint8_t header[kBlockHeaderSize];
    std::uint32_t count = 0;
    const HResult rr = accessor->read(header, sizeof header, &count);
    if (hlib_failed(rr)) {
        return FCACHE_E_ACCESS;
    }
    if (count < sizeof header) {
        return FCACHE_E_FORMAT;
    }
    // Kept in 64 bits so that neither the sum nor the alignment can wrap: two sizes of 0x80000000
    // would add up to 0 in 32 bits and pass the limit.
    const std::uint64_t size1 = readValue(header + kSize1Offset, 4, true);
    const std::uint64_t size2 = readValue(header + kSize2Offset, 4, true);
    // Sizes beyond what any block of ours holds come from a damaged or
    // foreign file: its reader answers the format error (no debug break,
    // which is for this program's own faults).
    if ((withBody ? size1 + size2 : size1) > kBlockReadLimit) {
        return FCACHE_E_FORMAT;
    }
    // The whole stored block must lie inside the file; a block always ends
    // at least 36 bytes after its start, so a reader loop always advances.
    const std::uint64_t blockEnd = start + kBlockHeaderSize + alignSize(size1) + alignSize(size2);
    // Start 40 with sizes 4 and 21 ends at 40 + 36 + 4 + 24 = 104, so a file of 100 bytes is
    // rejected before any buffer is allocated.
    if (blockEnd > fileSize) {
        return FCACHE_E_FORMAT;
    }
    std::memcpy(m_header, header, sizeof header);
    HResult r = FCACHE_OK;
    if (size1 != 0) {
        r = readPadded(accessor, static_cast<std::uint32_t>(size1), &m_headerData);
    }
    if (!hlib_failed(r) && size2 != 0) {
        // A skipped body leaves size2 set and m_body null, the state that write answers with
        // FCACHE_E_NO_CONTENT.
        if (withBody) {
            r = readPadded(accessor, static_cast<std::uint32_t>(size2), &m_body);
        } else if (hlib_failed(accessor->seek(kSeekBegin, static_cast<std::int64_t>(blockEnd)))) {
            r = FCACHE_E_ACCESS;
        }
    }
    if (hlib_failed(r)) {
        clear();
        return r;
    }
    // Checked last because a type's own isValid may need the header data, as the top block's does.
    // This also rejects a well-formed block of the wrong kind.
    if (!isValid()) {
        clear();
        return FCACHE_E_FORMAT;
    }
    return FCACHE_OK;
}

HResult MBDFAbstractBlock::writeHeaderAndHeaderData(FileAccessor* accessor) {
    if (accessor == nullptr || !accessor->isOpen()) {
        return FCACHE_E_ACCESS;
    }
    HResult r = fcacheWriteAll(accessor, m_header, sizeof m_header);
    const std::uint32_t size1 = getHeaderDataSize(false);
    if (!hlib_failed(r) && size1 != 0) {
        if (!m_headerData) {
            return FCACHE_E_NO_CONTENT;
        }
        r = fcacheWriteAll(accessor, m_headerData.get(), alignSize(size1));
    }
    return r;
}

HResult MBDFAbstractBlock::write(FileAccessor* accessor) {
    if (!isValid()) {
        H_DBGBRK();
        return FCACHE_E_STATE;
    }
    if (accessor == nullptr || !accessor->isOpen()) {
        return FCACHE_E_ACCESS;
    }
    const std::uint64_t size2 = getBodySize(false);
    // Tested before the first byte goes out, so a block without its body writes nothing at all.
    if (size2 != 0 && !m_body) {
        return FCACHE_E_NO_CONTENT;
    }
    HResult r = writeHeaderAndHeaderData(accessor);
    if (!hlib_failed(r) && size2 != 0) {
        r = fcacheWriteAll(accessor, m_body.get(), alignSize(size2));
    }
    return r;
}

// --- null block -------------------------------------------------------------

MBDFNullBlock& MBDFNullBlock::instance() {
    // One shared object, created on first use; the language makes that creation thread-safe.
    static MBDFNullBlock nullBlock;
    return nullBlock;
}

// Reports success with 0 bytes consumed, so a loop that advances by consumed would stay in place
// here.
HResult MBDFNullBlock::readFromBuffer(const void*, std::size_t, std::size_t* consumed) {
    if (consumed != nullptr) {
        *consumed = 0;
    }
    return FCACHE_OK;
}
// Success from the null block does not mean that data was stored or moved; isNull tells the
// difference.
HResult MBDFNullBlock::copyFrom(const MBDFAbstractBlock&, bool) { return FCACHE_OK; }
HResult MBDFNullBlock::setHeaderData(const void*, std::uint32_t) { return FCACHE_OK; }
HResult MBDFNullBlock::setBody(const void*, std::uint32_t) { return FCACHE_OK; }
void MBDFNullBlock::clear() {}
bool MBDFNullBlock::isNull() const { return true; }
HResult MBDFNullBlock::releaseBody() { return FCACHE_OK; }
HResult MBDFNullBlock::read(FileAccessor*, bool) { return FCACHE_OK; }
HResult MBDFNullBlock::write(FileAccessor*) { return FCACHE_OK; }

// --- end block --------------------------------------------------------------

bool MBDFEndBlock::isValid() const {
    // With both sizes 0, a valid end block takes exactly 36 bytes.
    return getKind() == "#END" && getHeaderDataSize(false) == 0 && getBodySize(false) == 0;
}

void MBDFEndBlock::setup() {
    clear();
    setKind("#END");
}

// --- top block --------------------------------------------------------------

bool MBDFTopBlock::isValid() const {
    // Longer header data is accepted, shorter is not. The getters below rely on this check before
    // reading at fixed offsets.
    return getKind() == "#HALVEX MBDF" && getHeaderDataSize(false) >= kTopHeaderDataSize && getHeaderData() != nullptr;
}

// Exactly the length of the kind text, which leaves the rest of the name area for the type.
int MBDFTopBlock::getKindLength() const { return 12; }

HResult MBDFTopBlock::setup(const char* type, const char* family, std::uint32_t version, const std::uint8_t* id,
                            std::size_t idSize) {
    clear();
    if (id == nullptr || idSize < 1 || idSize > kIdSize) {
        return FCACHE_E_ARGUMENT;
    }
    // Must come before setHeaderData, which refuses a block without a kind.
    setKind("#HALVEX MBDF");
    setSubName(type);
    std::uint8_t data[kTopHeaderDataSize];
    // Layout of the header data: family in bytes 0 to 15, version in 16 to 19, id from 20 on. The
    // getters use the same offsets.
    HResult r = setStringField(reinterpret_cast<char*>(data), 16, family);
    r |= writeValue(data + 16, 4, version, true);
    r |= copyBytes(data + 20, kIdSize, id, idSize);
    // OR-ing results can mix their codes, so each failure here, including one from setHeaderData,
    // is returned as the same argument error with the block cleared.
    if (hlib_failed(r) || hlib_failed(setHeaderData(data, sizeof data))) {
        clear();
        return FCACHE_E_ARGUMENT;
    }
    return FCACHE_OK;
}

std::string MBDFTopBlock::getFamily() const {
    if (!isValid()) {
        return std::string();
    }
    return fcacheNameText(getHeaderData(), 0, 16);
}

// 0 can mean an invalid block as well as a stored version 0.
std::uint32_t MBDFTopBlock::getVersion() const {
    if (!isValid()) {
        return 0;
    }
    return readValue(getHeaderData() + 16, 4, true);
}

// Points into the block's own header data, so it is usable only until that data is replaced or
// cleared or the block is destroyed.
const std::uint8_t* MBDFTopBlock::getId() const {
    if (!isValid()) {
        return nullptr;
    }
    return getHeaderData() + 20;
}

}  // namespace FILECACHE

/*
 * Builds, checks and reads binary images made of a fixed header, a tree of collection and
 * parameter tags and the data those tags describe, and converts them in place between byte orders.
 * A received image goes through checkImage, which reads the header, validates the tags against the
 * data size and then rewrites a foreign image in host order. Walking tags needs native sizes, so
 * data is converted before tags on the way out and after them on the way in. CollectionTagInfo
 * keeps one tag block, owned or borrowed, whose MD5 text identifies the layout.
 */
#include "mms_image.h"

#include "mms_path.h"

#include "hlib_md5.h"

#include <cstdlib>
#include <cstring>

namespace MMS {

namespace {

// Bounds the recursion over nested tag blocks. The outer block has depth 0 and the test is
// "greater than", so depths 0 to MAX_LEVELS + 1 are accepted.
constexpr std::uint32_t kMmsImageMaxDepth = MAX_LEVELS + 1;

bool mmsImageTagIs(const char* tag, const char* expected)
{
    // Four bytes take in the terminating zero, so a field such as "BIGX" does not match.
    return std::memcmp(tag, expected, 4) == 0;
}

void mmsImageSetTag(char* tag, bool big)
{
    std::memcpy(tag, big ? "BIG" : "LIT", 4);
}

std::uint32_t mmsSwap32(std::uint32_t v)
{
    return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
}

std::uint16_t mmsSwap16(std::uint16_t v)
{
    // The operand is promoted to int before the shift, so the cast is what drops the bits above
    // 16: 0x1234 gives 0x123400 | 0x12, cut down to 0x3412.
    return static_cast<std::uint16_t>((v << 8) | (v >> 8));
}

// Swapping twice restores the tag, so one helper serves both directions. The mark, tagLength and
// name are left alone, which lets a tag be recognised before its byte order is dealt with.
void mmsSwapCollectionTag(CollectionTag* t)
{
    t->parameterTagSize = mmsSwap32(t->parameterTagSize);
    t->subCollectionTagSize = mmsSwap32(t->subCollectionTagSize);
    t->dataOffset = mmsSwap32(t->dataOffset);
    t->elementSize = mmsSwap32(t->elementSize);
    t->arraySize = mmsSwap32(t->arraySize);
}

// Tells whether an image in the given order needs swapping on this host. Order 0 means host order
// and gives false, as does a value that is neither of the two constants.
bool mmsConvertFor(std::uint32_t byteOrder)
{
    if (byteOrder == BYTE_ORDER_LITTLE) {
        return hostIsBigEndian();
    }
    if (byteOrder == BYTE_ORDER_BIG) {
        return !hostIsBigEndian();
    }
    return false;
}

// Swaps the numeric fields of the tag block at offset. toNative: the
// collection tag is swapped first and its sizes then read (they were foreign);
// otherwise the sizes are read first and the tag swapped last.
HResult mmsConvertTags(std::uint8_t* tags, std::uint32_t tagSize, std::uint32_t offset, bool toNative,
                       std::uint32_t depth)
{
    // The sum is made in 64 bits so that an offset near the 32-bit limit cannot wrap and pass the
    // test.
    if (depth > kMmsImageMaxDepth || std::uint64_t(offset) + COLLECTION_TAG_SIZE > tagSize) {
        return MMS_E_ARGUMENT;
    }
    auto* col = reinterpret_cast<CollectionTag*>(tags + offset);
    if (std::memcmp(col->mark, "COL", 3) != 0 || col->tagLength != COLLECTION_TAG_SIZE) {
        return MMS_E_ARGUMENT;
    }
    CollectionTag native = *col;
    if (toNative) {
        mmsSwapCollectionTag(col);
        native = *col;
    }
    // From here on the sizes come from the native copy, because the tag in the buffer may be in
    // the foreign order when the function returns. The block must end inside tagSize and hold
    // whole parameter tags, or the loops below would step off the tag grid.
    const std::uint64_t end = std::uint64_t(offset) + COLLECTION_TAG_SIZE + native.parameterTagSize +
                              native.subCollectionTagSize;
    if (end > tagSize || (native.parameterTagSize % PARAMETER_TAG_SIZE) != 0) {
        return MMS_E_ARGUMENT;
    }
    std::uint32_t pos = offset + COLLECTION_TAG_SIZE;
    const std::uint32_t paramEnd = pos + native.parameterTagSize;
    for (; pos < paramEnd; pos += PARAMETER_TAG_SIZE) {
        auto* p = reinterpret_cast<ParameterTag*>(tags + pos);
        // A failure here leaves the tags before this one already swapped. A caller that must keep
        // the input intact on error works on a copy, as checkImage does.
        if (std::memcmp(p->mark, "PR", 2) != 0 || p->tagLength != PARAMETER_TAG_SIZE) {
            return MMS_E_ARGUMENT;
        }
        p->elementSize = mmsSwap16(p->elementSize);
        p->arraySize = mmsSwap16(p->arraySize);
    }
    const std::uint64_t subEnd = end;
    while (pos < subEnd) {
        std::uint32_t blockSize = 0;
        if (std::uint64_t(pos) + COLLECTION_TAG_SIZE > subEnd) {
            return MMS_E_ARGUMENT;
        }
        // The nested block's size has to be read before the recursive call, since that call swaps
        // these same fields in place. With toNative they are still foreign here and are swapped in
        // local variables only.
        const auto* sub = reinterpret_cast<const CollectionTag*>(tags + pos);
        std::uint32_t pts = sub->parameterTagSize;
        std::uint32_t sts = sub->subCollectionTagSize;
        if (toNative) {
            pts = mmsSwap32(pts);
            sts = mmsSwap32(sts);
        }
        const std::uint64_t block = std::uint64_t(COLLECTION_TAG_SIZE) + pts + sts;
        // Each nested block must end inside its parent, so a child cannot claim tags that belong
        // to a sibling of the parent.
        if (pos + block > subEnd) {
            return MMS_E_ARGUMENT;
        }
        blockSize = static_cast<std::uint32_t>(block);
        const HResult r = mmsConvertTags(tags, tagSize, pos, toNative, depth + 1);
        if (hlib_failed(r)) {
            return r;
        }
        pos += blockSize;
    }
    if (!toNative) {
        mmsSwapCollectionTag(col);
    }
    return MMS_OK;
}

// Swaps the data of every element of the collection whose (native) tag block
// is at offset. base: start of element 0's parent element.
HResult mmsConvertData(const std::uint8_t* tags, std::uint32_t offset, std::uint8_t* data, std::uint64_t dataSize,
                       std::uint64_t base, std::uint32_t depth)
{
    // Marks, tag lengths and block ends are not checked on this walk, so the tags must already be
    // well formed and in host order. The data side is checked against dataSize for each parameter
    // that has a byte width.
    const auto* col = reinterpret_cast<const CollectionTag*>(tags + offset);
    if (depth > kMmsImageMaxDepth) {
        return MMS_E_ARGUMENT;
    }
    if (col->elementSize == 0) {
        // Its elements hold no bytes (the checked tags keep whatever lies
        // below them inside those elements): nothing to swap, however many
        // elements the tag declares.
        return MMS_OK;
    }
    for (std::uint32_t e = 0; e < col->arraySize; ++e) {
        // dataOffset counts from the start of the parent element, not from the start of the data.
        // With base 100, dataOffset 8 and elementSize 4, element 2 starts at 100 + 8 + 8 = 116.
        const std::uint64_t start = base + col->dataOffset + std::uint64_t(e) * col->elementSize;
        std::uint64_t pos = start;
        std::uint32_t bitPos = 0;
        const std::uint32_t paramEnd = offset + COLLECTION_TAG_SIZE + col->parameterTagSize;
        for (std::uint32_t t = offset + COLLECTION_TAG_SIZE; t < paramEnd; t += PARAMETER_TAG_SIZE) {
            const auto* p = reinterpret_cast<const ParameterTag*>(tags + t);
            // An elementSize of 0 marks a bit parameter whose arraySize counts bits. Neighbouring
            // bit parameters share bytes: 10 bits from a byte boundary move pos by 1 and leave
            // bitPos at 2, and 6 more bits complete that second byte. Bits are not swapped.
            if (p->elementSize == 0) {
                const std::uint32_t total = bitPos + p->arraySize;
                pos += total / 8;
                bitPos = total % 8;
                continue;
            }
            // A parameter with a byte width starts on a whole byte, so the rest of a partly used
            // bit byte is skipped. This must match the same step in mmsValidateBlock, or the two
            // would place the fields differently.
            if (bitPos != 0) {
                ++pos;
                bitPos = 0;
            }
            const std::uint64_t extent = std::uint64_t(p->elementSize) * p->arraySize;
            if (pos + extent > dataSize) {
                return MMS_E_ARGUMENT;
            }
            const std::uint32_t w = p->elementSize;
            // Values of type class 0 keep their bytes as they are whatever their width, and so do
            // widths other than 2, 4 and 8. The position still moves past them below.
            if (p->typeClass != 0 && (w == 2 || w == 4 || w == 8)) {
                for (std::uint32_t i = 0; i < p->arraySize; ++i) {
                    (void)swapBytes(data + pos + std::uint64_t(i) * w, w);
                }
            }
            pos += extent;
        }
        std::uint32_t sub = paramEnd;
        const std::uint32_t end = paramEnd + col->subCollectionTagSize;
        while (sub < end) {
            const auto* s = reinterpret_cast<const CollectionTag*>(tags + sub);
            // The start of this element becomes the base of the nested collection, so nested data
            // is swapped once for each parent element.
            const HResult r = mmsConvertData(tags, sub, data, dataSize, start, depth + 1);
            if (hlib_failed(r)) {
                return r;
            }
            sub += COLLECTION_TAG_SIZE + s->parameterTagSize + s->subCollectionTagSize;
        }
    }
    return MMS_OK;
}

// Checks one tag block and, by recursion, the blocks inside it, without changing anything. The
// tags must be in host order. For the top block the limit is the whole data area and dataOffset is
// ignored; for a nested block the limit is elementLimit, the size of one parent element.
HResult mmsValidateBlock(const std::uint8_t* tags, std::uint32_t tagSize, std::uint32_t offset,
                         std::uint64_t elementLimit, bool top, std::uint64_t dataSize, std::uint32_t depth)
{
    if (depth > kMmsImageMaxDepth || std::uint64_t(offset) + COLLECTION_TAG_SIZE > tagSize) {
        return MMS_E_ARGUMENT;
    }
    const auto* col = reinterpret_cast<const CollectionTag*>(tags + offset);
    // tagLength must match exactly, and parameterTagSize must be a multiple of the parameter tag
    // size so that the loop below ends exactly where the nested blocks begin.
    if (std::memcmp(col->mark, "COL", 3) != 0 || col->tagLength != COLLECTION_TAG_SIZE ||
        (col->parameterTagSize % PARAMETER_TAG_SIZE) != 0 || col->arraySize > MAX_ARRAY) {
        return MMS_E_ARGUMENT;
    }
    const std::uint64_t end = std::uint64_t(offset) + COLLECTION_TAG_SIZE + col->parameterTagSize +
                              col->subCollectionTagSize;
    if (end > tagSize) {
        return MMS_E_ARGUMENT;
    }
    // The collection's elements must lie inside its parent element (or the data area).
    const std::uint64_t extent = std::uint64_t(top ? 0 : col->dataOffset) +
                                 std::uint64_t(col->elementSize) * col->arraySize;
    if (extent > (top ? dataSize : elementLimit)) {
        return MMS_E_ARGUMENT;
    }
    // pos and bitPos rebuild the packed position of each parameter within one element, since
    // parameter tags carry no offset of their own.
    std::uint64_t pos = 0;
    std::uint32_t bitPos = 0;
    std::uint32_t t = offset + COLLECTION_TAG_SIZE;
    const std::uint32_t paramEnd = t + col->parameterTagSize;
    for (; t < paramEnd; t += PARAMETER_TAG_SIZE) {
        const auto* p = reinterpret_cast<const ParameterTag*>(tags + t);
        // Besides its mark and length, a parameter needs a class and width that together give a
        // known type, and a name that is neither empty nor as long as its whole field.
        if (std::memcmp(p->mark, "PR", 2) != 0 || p->tagLength != PARAMETER_TAG_SIZE || p->typeClass > 3 ||
            typeFromClass(p->typeClass, p->elementSize) == TYPE_NONE || nameLength(p->name) == 0 ||
            nameLength(p->name) >= NAME_SIZE) {
            return MMS_E_ARGUMENT;
        }
        if (p->elementSize == 0) {
            const std::uint32_t total = bitPos + p->arraySize;
            pos += total / 8;
            bitPos = total % 8;
            // A partly used byte counts as a full one. In an element of 2 bytes, 10 bits end at
            // pos 1 with 2 bits over and fit, while 17 bits end at pos 2 with 1 bit over and are
            // refused.
            if (pos + (bitPos != 0 ? 1 : 0) > col->elementSize) {
                return MMS_E_ARGUMENT;
            }
            continue;
        }
        if (bitPos != 0) {
            ++pos;
            bitPos = 0;
        }
        pos += std::uint64_t(p->elementSize) * p->arraySize;
        // Parameters may leave bytes of the element unused, but must not run beyond it.
        if (pos > col->elementSize) {
            return MMS_E_ARGUMENT;
        }
    }
    std::uint64_t sub = paramEnd;
    while (sub < end) {
        // The nested collection tag must fit before its sizes are read. The block size is then at
        // least COLLECTION_TAG_SIZE, so the loop moves forward on every turn.
        if (sub + COLLECTION_TAG_SIZE > end) {
            return MMS_E_ARGUMENT;
        }
        const auto* s = reinterpret_cast<const CollectionTag*>(tags + sub);
        const std::uint64_t block = std::uint64_t(COLLECTION_TAG_SIZE) + s->parameterTagSize + s->subCollectionTagSize;
        if (sub + block > end) {
            return MMS_E_ARGUMENT;
        }
        // The element size of this collection becomes the limit for the nested one.
        const HResult r = mmsValidateBlock(tags, tagSize, static_cast<std::uint32_t>(sub), col->elementSize, false,
                                           dataSize, depth + 1);
        if (hlib_failed(r)) {
            return r;
        }
        sub += block;
    }
    return MMS_OK;
}

}  // namespace

bool hostIsBigEndian()
{
    // The same four bytes read as 0x01020304 on a big-endian host and as 0x04030201 on a
    // little-endian one.
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v == 0x01020304u;
}

// Writes the MD5 of the bytes as 32 lowercase hex digits and fills the rest of the field with
// zeros, so text36 must have room for HASH_SIZE bytes. Null or empty input still yields a hash,
// that of an empty message.
void hashToText(char* text36, const void* bytes, std::uint32_t length)
{
    if (text36 == nullptr) {
        return;
    }
    HMD5Context ctx;
    hlib_md5Init(&ctx);
    if (bytes != nullptr && length > 0) {
        hlib_md5Update(&ctx, bytes, length);
    }
    std::uint8_t digest[16];
    hlib_md5Final(digest, &ctx);
    static const char kHex[] = "0123456789abcdef";
    std::memset(text36, 0, HASH_SIZE);
    for (int i = 0; i < 16; ++i) {
        // The high half of each byte comes first, so a digest byte of 0xA7 becomes "a7".
        text36[2 * i] = kHex[digest[i] >> 4];
        text36[2 * i + 1] = kHex[digest[i] & 0xF];
    }
}

CollectionTagInfo::CollectionTagInfo() : m_hostBig(hostIsBigEndian()) {}

// Replaces the current tags with a new block that this object owns. The hash is not touched, so
// the caller fills the block and then calls updateTagHash, as copyTags does.
HResult CollectionTagInfo::allocateTags(SharedMemWrapper* wrapper, std::uint32_t size)
{
    if (size == 0 || wrapper == nullptr) {
        return MMS_E_INTERNAL;
    }
    // The old block goes before the new one is requested, so when memory runs out the object is
    // left with no tags rather than with its former ones.
    releaseTags(wrapper);
    m_tags = static_cast<std::uint8_t*>(wrapper->allocate(size));
    if (m_tags == nullptr) {
        m_tagSize = 0;
        return MMS_E_NOMEMORY;
    }
    m_tagSize = size;
    m_owned = true;
    return MMS_OK;
}

// The bytes must not lie in the block this object owns, because allocateTags frees that block
// before the copy is made.
HResult CollectionTagInfo::copyTags(SharedMemWrapper* wrapper, const void* bytes, std::uint32_t size)
{
    if (bytes == nullptr || size == 0) {
        return MMS_E_ARGUMENT;
    }
    const HResult r = allocateTags(wrapper, size);
    if (hlib_failed(r)) {
        return r;
    }
    std::memcpy(m_tags, bytes, size);
    updateTagHash();
    return MMS_OK;
}

// Borrows the caller's memory instead of copying it, so that memory must outlive its use here;
// releaseTags only forgets it. The hash is taken now, and later changes to the bytes need another
// updateTagHash.
HResult CollectionTagInfo::attachTags(void* bytes, std::uint32_t size)
{
    // Overwriting an owned pointer would lose the block, so it has to be released first. A
    // borrowed block may simply be replaced.
    if (m_owned && m_tags != nullptr) {
        return MMS_E_INTERNAL;
    }
    if (bytes == nullptr || size == 0) {
        return MMS_E_ARGUMENT;
    }
    m_tags = static_cast<std::uint8_t*>(bytes);
    m_tagSize = size;
    m_owned = false;
    updateTagHash();
    return MMS_OK;
}

void CollectionTagInfo::updateTagHash()
{
    if (m_tags == nullptr || m_tagSize == 0) {
        // A hash that begins with a zero byte means "no hash" to writeImageHeader, checkImage and
        // checkFilterImage.
        std::memset(m_hash, 0, HASH_SIZE);
        return;
    }
    hashToText(m_hash, m_tags, m_tagSize);
}

void CollectionTagInfo::releaseTags(SharedMemWrapper* wrapper)
{
    if (m_owned && m_tags != nullptr) {
        // Without a wrapper the block cannot be given back, so the pointer and the ownership flag
        // are kept and a later call can still free it.
        if (wrapper == nullptr) {
            return;
        }
        wrapper->free(m_tags);
    }
    m_tags = nullptr;
    m_tagSize = 0;
    m_owned = false;
}

void CollectionTagInfo::setName(const char* text)
{
    // The whole field is cleared first because getName and the image header copy all NAME_SIZE
    // bytes, and remains of a longer name would go along. Longer text is cut to NAME_SIZE - 1
    // bytes, so a final zero remains; null clears the name.
    std::memset(m_name, 0, NAME_SIZE);
    if (text != nullptr) {
        std::memcpy(m_name, text, strnlen(text, NAME_SIZE - 1));
    }
}

void CollectionTagInfo::setVersion(const char* text)
{
    std::memset(m_version, 0, VERSION_SIZE);
    if (text != nullptr) {
        std::memcpy(m_version, text, strnlen(text, VERSION_SIZE - 1));
    }
}

HResult CollectionTagInfo::getName(char* out24) const
{
    if (out24 == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // The whole field is copied whatever the length of the name, so the buffer must hold NAME_SIZE
    // bytes.
    std::memcpy(out24, m_name, NAME_SIZE);
    return MMS_OK;
}

HResult CollectionTagInfo::getVersion(char* out12) const
{
    if (out12 == nullptr) {
        return MMS_E_ARGUMENT;
    }
    std::memcpy(out12, m_version, VERSION_SIZE);
    return MMS_OK;
}

HResult CollectionTagInfo::getTagHash(char* out36) const
{
    if (out36 == nullptr) {
        return MMS_E_ARGUMENT;
    }
    std::memcpy(out36, m_hash, HASH_SIZE);
    return MMS_OK;
}

// Fills in the header in front of tags that are already in the image, since the hash may be
// computed from them. With ownTags the caller vouches that they equal this object's tags, which
// saves the comparison when the image is in host order.
HResult CollectionTagInfo::writeImageHeader(void* image, std::uint32_t tagSize, std::uint32_t dataSize,
                                            std::uint32_t byteOrder, bool ownTags) const
{
    if (image == nullptr) {
        return MMS_E_ARGUMENT;
    }
    auto* h = static_cast<ImageHeader*>(image);
    const std::uint8_t* tags = static_cast<const std::uint8_t*>(image) + IMAGE_HEADER_SIZE;
    // The identity of a whole root's image in host order is the root's own
    // tag hash: its tag block is the root's, byte for byte.
    char hash[HASH_SIZE];
    const bool converted = mmsConvertFor(byteOrder);
    // The sizes are compared before memcmp, which keeps the comparison inside both blocks. In any
    // other case the hash is computed from the tag bytes as they stand behind the header.
    if (m_tags != nullptr && tagSize == m_tagSize && m_hash[0] != '\0' &&
        ((ownTags && !converted) || std::memcmp(tags, m_tags, tagSize) == 0)) {
        std::memcpy(hash, m_hash, HASH_SIZE);
    } else {
        hashToText(hash, tags, tagSize);
    }
    writeRootImageHeader(h, m_name, m_version, hash, tagSize, dataSize, converted ? !m_hostBig : m_hostBig,
                         converted);
    return MMS_OK;
}

// name24, version and hash36 are copied at full field width, so each must point to a buffer of
// that size and not just to a short string. bigEndian only sets the label and swapSizes only swaps
// the two sizes, so the caller has to pass values that agree.
void writeRootImageHeader(void* image, const char* name24, const char* version, const char* hash36,
                          std::uint32_t tagSize, std::uint32_t dataSize, bool bigEndian, bool swapSizes)
{
    auto* h = static_cast<ImageHeader*>(image);
    std::memset(h, 0, IMAGE_HEADER_SIZE);
    std::memcpy(h->mark, "MMS", 3);
    h->headerLength = IMAGE_HEADER_SIZE;
    mmsImageSetTag(h->byteOrder, bigEndian);
    std::memcpy(h->name, name24, NAME_SIZE);
    std::memcpy(h->version, version, VERSION_SIZE);
    std::memcpy(h->hash, hash36, HASH_SIZE);
    h->tagSize = swapSizes ? mmsSwap32(tagSize) : tagSize;
    h->dataSize = swapSizes ? mmsSwap32(dataSize) : dataSize;
}

bool imageOrderIsForeign(std::uint32_t byteOrder) { return mmsConvertFor(byteOrder); }

// Produces a header copy in host order and leaves the image itself unchanged. byteOrder becomes 0
// for a host-order image, otherwise the order the image was written in. Whether the tags and data
// fit into length is left to the caller.
HResult readImageHeader(ImageHeader* copy, std::uint32_t* byteOrder, const void* image, std::uint32_t length)
{
    if (copy == nullptr || byteOrder == nullptr || image == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // A reader needs the whole fixed header and takes no other header length.
    if (length < IMAGE_HEADER_SIZE) {
        return MMS_E_ARGUMENT;
    }
    const auto* h = static_cast<const ImageHeader*>(image);
    if (std::memcmp(h->mark, "MMS", 3) != 0 || h->headerLength != IMAGE_HEADER_SIZE) {
        return MMS_E_ARGUMENT;
    }
    const bool big = mmsImageTagIs(h->byteOrder, "BIG");
    if (!big && !mmsImageTagIs(h->byteOrder, "LIT")) {
        return MMS_E_ARGUMENT;
    }
    std::memcpy(copy, h, IMAGE_HEADER_SIZE);
    *byteOrder = 0;
    if (big != hostIsBigEndian()) {
        copy->tagSize = mmsSwap32(copy->tagSize);
        copy->dataSize = mmsSwap32(copy->dataSize);
        // The label is changed along with the sizes, so the copy is a consistent host-order header
        // that checkImage can write back over the original.
        mmsImageSetTag(copy->byteOrder, !big);
        *byteOrder = big ? BYTE_ORDER_BIG : BYTE_ORDER_LITTLE;
    }
    return MMS_OK;
}

HResult CollectionTagInfo::checkImage(void* image, std::uint32_t length, CheckedImage* out,
                                      const std::uint8_t* knownTags, std::uint32_t knownTagSize,
                                      std::uint64_t knownDataSize) const
{
    if (image == nullptr || out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    ImageHeader header;
    std::uint32_t order = 0;
    HResult r = readImageHeader(&header, &order, image, length);
    if (hlib_failed(r)) {
        return r;
    }
    // Added up in 64 bits, so two large sizes cannot wrap to a small total. A length greater than
    // the total is accepted, an image without tags is not.
    if (std::uint64_t(IMAGE_HEADER_SIZE) + header.tagSize + header.dataSize > length || header.tagSize == 0) {
        return MMS_E_ARGUMENT;
    }
    auto* bytes = static_cast<std::uint8_t*>(image);
    std::uint8_t* tags = bytes + IMAGE_HEADER_SIZE;
    std::uint8_t* data = tags + header.tagSize;
    if (order != 0) {
        // Check a converted copy of the tags first, so that a refused image is
        // left as it was.
        auto* copy = static_cast<std::uint8_t*>(std::malloc(header.tagSize));
        if (copy == nullptr) {
            return MMS_E_NOMEMORY;
        }
        std::memcpy(copy, tags, header.tagSize);
        r = mmsConvertTags(copy, header.tagSize, 0, true, 0);
        if (!hlib_failed(r)) {
            r = validateTagBlock(copy, header.tagSize, 0, header.dataSize);
        }
        std::free(copy);
        if (hlib_failed(r)) {
            return r;
        }
    } else if (knownTags == nullptr || knownTagSize != header.tagSize || knownDataSize != header.dataSize ||
               std::memcmp(knownTags, tags, knownTagSize) != 0) {
        r = validateTagBlock(tags, header.tagSize, 0, header.dataSize);
        if (hlib_failed(r)) {
            return r;
        }
    } else {
        // The tags equal the ones the caller already knows byte for byte, and the data size is the
        // same, so validation is skipped. The flag is set only on this path and left as it was on
        // the others.
        out->knownTags = true;
    }
    // The layouts count as equal only when both hashes are present, so a missing hash on either
    // side gives false.
    out->sameLayout = m_hash[0] != '\0' && header.hash[0] != '\0' && std::memcmp(m_hash, header.hash, HASH_SIZE) == 0;
    if (order != 0) {
        // From here the caller's buffer is rewritten: header first, then tags and data. Afterwards
        // it is labelled as host order, so checking it again would not swap it a second time;
        // out->byteOrder keeps the order it arrived in.
        std::memcpy(image, &header, IMAGE_HEADER_SIZE);
        r = convertImageToNative(tags, header.tagSize, data, header.dataSize, order);
        if (hlib_failed(r)) {
            return r;
        }
    }
    out->tags = tags;
    out->tagSize = header.tagSize;
    out->data = data;
    out->dataSize = header.dataSize;
    out->byteOrder = order;
    return MMS_OK;
}

// Finds the data area of an image whose layout matches this object, without changing the image.
// The pointer handed back lies inside the image and is valid only as long as that is.
HResult CollectionTagInfo::checkFilterImage(const void* image, std::uint32_t length, const std::uint8_t** data,
                                            std::uint32_t* dataSize) const
{
    if (image == nullptr || data == nullptr || dataSize == nullptr) {
        return MMS_E_ARGUMENT;
    }
    ImageHeader header;
    std::uint32_t order = 0;
    const HResult r = readImageHeader(&header, &order, image, length);
    if (hlib_failed(r)) {
        return r;
    }
    if (std::uint64_t(IMAGE_HEADER_SIZE) + header.tagSize + header.dataSize > length) {
        return MMS_E_ARGUMENT;
    }
    if (header.hash[0] == '\0') {
        return MMS_E_ARGUMENT;
    }
    // The hash decides when this object has one. Otherwise only the tag sizes are compared.
    if (m_hash[0] != '\0') {
        if (std::memcmp(m_hash, header.hash, HASH_SIZE) != 0) {
            return MMS_E_ARGUMENT;
        }
    } else if (header.tagSize != m_tagSize) {
        return MMS_E_ARGUMENT;
    }
    *data = static_cast<const std::uint8_t*>(image) + IMAGE_HEADER_SIZE + header.tagSize;
    *dataSize = header.dataSize;
    return MMS_OK;
}

HResult writeCollectionTag(void* place, const char* name, std::uint32_t parameterTagSize, std::uint32_t subTagSize,
                           std::uint32_t dataOffset, std::uint32_t elementSize, std::uint32_t arraySize)
{
    if (place == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // The tag is built in a local variable and copied at the end, so a refused name leaves the
    // target bytes unchanged and place needs no particular alignment. The numbers are stored in
    // host order.
    CollectionTag t;
    std::memset(&t, 0, sizeof(t));
    if (hlib_failed(copyName(t.name, name))) {
        return MMS_E_ARGUMENT;
    }
    std::memcpy(t.mark, "COL", 3);
    t.tagLength = COLLECTION_TAG_SIZE;
    t.parameterTagSize = parameterTagSize;
    t.subCollectionTagSize = subTagSize;
    t.dataOffset = dataOffset;
    t.elementSize = elementSize;
    t.arraySize = arraySize;
    std::memcpy(place, &t, sizeof(t));
    return MMS_OK;
}

HResult writeParameterTag(void* place, const char* name, std::uint32_t elementSize, std::uint32_t arraySize,
                          std::uint32_t type)
{
    if (place == nullptr) {
        return MMS_E_ARGUMENT;
    }
    ParameterTag t;
    std::memset(&t, 0, sizeof(t));
    if (hlib_failed(copyName(t.name, name))) {
        return MMS_E_ARGUMENT;
    }
    std::memcpy(t.mark, "PR", 2);
    t.tagLength = PARAMETER_TAG_SIZE;
    t.typeClass = classFromType(type);
    // Both sizes are stored in 16 bits and must be at most 65535; 70000 would be kept as 4464.
    t.elementSize = static_cast<std::uint16_t>(elementSize);
    t.arraySize = static_cast<std::uint16_t>(arraySize);
    std::memcpy(place, &t, sizeof(t));
    return MMS_OK;
}

// Checks and copies a single tag. The sizes it declares are not compared with length, and convert
// is the caller's choice because a tag does not record its own byte order.
HResult readCollectionTag(CollectionTag* copy, const void* bytes, std::uint32_t length, bool convert)
{
    if (copy == nullptr || bytes == nullptr || length < COLLECTION_TAG_SIZE) {
        return MMS_E_ARGUMENT;
    }
    const auto* t = static_cast<const CollectionTag*>(bytes);
    if (std::memcmp(t->mark, "COL", 3) != 0 || t->tagLength != COLLECTION_TAG_SIZE) {
        return MMS_E_ARGUMENT;
    }
    std::memcpy(copy, t, COLLECTION_TAG_SIZE);
    if (convert) {
        mmsSwapCollectionTag(copy);
    }
    return MMS_OK;
}

HResult readParameterTag(ParameterTag* copy, const void* bytes, std::uint32_t length, bool convert)
{
    if (copy == nullptr || bytes == nullptr || length < PARAMETER_TAG_SIZE) {
        return MMS_E_ARGUMENT;
    }
    const auto* t = static_cast<const ParameterTag*>(bytes);
    if (std::memcmp(t->mark, "PR", 2) != 0 || t->tagLength != PARAMETER_TAG_SIZE) {
        return MMS_E_ARGUMENT;
    }
    std::memcpy(copy, t, PARAMETER_TAG_SIZE);
    if (convert) {
        copy->elementSize = mmsSwap16(copy->elementSize);
        copy->arraySize = mmsSwap16(copy->arraySize);
    }
    return MMS_OK;
}

HResult validateTagBlock(const std::uint8_t* tags, std::uint32_t tagSize, std::uint32_t offset,
                         std::uint64_t dataSize)
{
    if (tags == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // Starts at depth 0 with the data size as the limit for the outer collection.
    return mmsValidateBlock(tags, tagSize, offset, dataSize, true, dataSize, 0);
}

HResult convertImageToForeign(std::uint8_t* tags, std::uint32_t tagSize, std::uint8_t* data, std::uint32_t dataSize,
                              std::uint32_t byteOrder)
{
    // When the order needs no swapping this is a successful no-op, even with null tags.
    if (!mmsConvertFor(byteOrder)) {
        return MMS_OK;
    }
    if (tags == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // Data first, walking the still native tags.
    HResult r = mmsConvertData(tags, 0, data, dataSize, 0, 0);
    if (hlib_failed(r)) {
        return r;
    }
    return mmsConvertTags(tags, tagSize, 0, false, 0);
}

HResult convertImageToNative(std::uint8_t* tags, std::uint32_t tagSize, std::uint8_t* data, std::uint32_t dataSize,
                             std::uint32_t byteOrder)
{
    if (!mmsConvertFor(byteOrder)) {
        return MMS_OK;
    }
    if (tags == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // The sizes must be native before the data can be walked, hence the reverse of the order in
    // convertImageToForeign. Calling this on tags that are already native would swap them away
    // from host order.
    HResult r = mmsConvertTags(tags, tagSize, 0, true, 0);
    if (hlib_failed(r)) {
        return r;
    }
    return mmsConvertData(tags, 0, data, dataSize, 0, 0);
}

// Returns a pointer into the tags, or null when no collection mark stands at the offset. No length
// is passed in, so the caller must keep the offset inside the block.
const CollectionTag* collectionTagAt(const std::uint8_t* tags, std::uint32_t offset)
{
    if (tags == nullptr) {
        return nullptr;
    }
    const auto* t = reinterpret_cast<const CollectionTag*>(tags + offset);
    return std::memcmp(t->mark, "COL", 3) == 0 ? t : nullptr;
}

const ParameterTag* parameterTagAt(const std::uint8_t* tags, std::uint32_t offset)
{
    if (tags == nullptr) {
        return nullptr;
    }
    const auto* t = reinterpret_cast<const ParameterTag*>(tags + offset);
    return std::memcmp(t->mark, "PR", 2) == 0 ? t : nullptr;
}

// The size covers the collection tag, its parameter tags and all nested blocks, so offset plus
// this size is where the next sibling begins. The tags must be in host order.
HResult collectionBlockSize(std::uint32_t* out, const std::uint8_t* tags, std::uint32_t offset)
{
    const CollectionTag* t = collectionTagAt(tags, offset);
    if (t == nullptr || out == nullptr) {
        return MMS_E_INTERNAL;
    }
    *out = COLLECTION_TAG_SIZE + t->parameterTagSize + t->subCollectionTagSize;
    return MMS_OK;
}

bool sameTagsBehind(const std::uint8_t* tags, std::uint32_t offset, const void* other, std::uint32_t length)
{
    if (tags == nullptr || other == nullptr) {
        return false;
    }
    // Starts behind the collection tag itself, so the name, offset and array size of the outer
    // collection play no part. other must point to the first tag that follows such a collection
    // tag.
    return std::memcmp(tags + offset + COLLECTION_TAG_SIZE, other, length) == 0;
}

// The byte order label stays empty here, and readFieldImageHeader refuses the header until
// setFieldImageByteOrder has set it.
void initFieldImageHeader(FieldImageHeader* header)
{
    std::memset(header, 0, sizeof(*header));
    std::memcpy(header->mark, "MDF", 3);
    header->headerLength = FIELD_HEADER_SIZE;
}

void initRootRecordHeader(RootRecordHeader* header)
{
    std::memset(header, 0, sizeof(*header));
    std::memcpy(header->mark, "MDR", 3);
    header->headerLength = RECORD_HEADER_SIZE;
}

// Belongs after recordCount has been filled in, because it swaps that field in place: for a
// foreign order a count of 3 becomes 0x03000000. A second call with the same foreign order would
// swap it back.
HResult setFieldImageByteOrder(FieldImageHeader* header, std::uint32_t byteOrder)
{
    if (header == nullptr || byteOrder > 2) {
        return MMS_E_ARGUMENT;
    }
    const bool hostBig = hostIsBigEndian();
    const bool big = byteOrder == 0 ? hostBig : byteOrder == BYTE_ORDER_BIG;
    mmsImageSetTag(header->byteOrder, big);
    if (big != hostBig) {
        header->recordCount = mmsSwap32(header->recordCount);
    }
    return MMS_OK;
}

// A record header has no byte order label, so only imageSize changes and a reader must learn the
// order elsewhere. Like the field header, it is to be converted once, after the size is set.
HResult setRootRecordByteOrder(RootRecordHeader* header, std::uint32_t byteOrder)
{
    if (header == nullptr || byteOrder > 2) {
        return MMS_E_ARGUMENT;
    }
    if (mmsConvertFor(byteOrder)) {
        header->imageSize = mmsSwap32(header->imageSize);
    }
    return MMS_OK;
}

// Works like readImageHeader: the copy is in host order and relabelled, the source is unchanged,
// and byteOrder is 0 or the foreign order.
HResult readFieldImageHeader(FieldImageHeader* copy, std::uint32_t* byteOrder, const void* bytes,
                             std::uint32_t length)
{
    if (copy == nullptr || byteOrder == nullptr || bytes == nullptr || length < FIELD_HEADER_SIZE) {
        return MMS_E_ARGUMENT;
    }
    const auto* h = static_cast<const FieldImageHeader*>(bytes);
    if (std::memcmp(h->mark, "MDF", 3) != 0 || h->headerLength != FIELD_HEADER_SIZE) {
        return MMS_E_ARGUMENT;
    }
    const bool big = mmsImageTagIs(h->byteOrder, "BIG");
    if (!big && !mmsImageTagIs(h->byteOrder, "LIT")) {
        return MMS_E_ARGUMENT;
    }
    std::memcpy(copy, h, FIELD_HEADER_SIZE);
    *byteOrder = 0;
    if (big != hostIsBigEndian()) {
        copy->recordCount = mmsSwap32(copy->recordCount);
        mmsImageSetTag(copy->byteOrder, !big);
        *byteOrder = big ? BYTE_ORDER_BIG : BYTE_ORDER_LITTLE;
    }
    return MMS_OK;
}

// The order comes from the caller, usually the one found in the field header, as findRootRecord
// does.
HResult readRootRecordHeader(RootRecordHeader* copy, const void* bytes, std::uint32_t length,
                             std::uint32_t byteOrder)
{
    if (copy == nullptr || bytes == nullptr || length < RECORD_HEADER_SIZE) {
        return MMS_E_ARGUMENT;
    }
    const auto* h = static_cast<const RootRecordHeader*>(bytes);
    if (std::memcmp(h->mark, "MDR", 3) != 0 || h->headerLength != RECORD_HEADER_SIZE) {
        return MMS_E_ARGUMENT;
    }
    std::memcpy(copy, h, RECORD_HEADER_SIZE);
    if (mmsConvertFor(byteOrder)) {
        copy->imageSize = mmsSwap32(copy->imageSize);
    }
    return MMS_OK;
}

HResult findRootRecord(const std::uint8_t** record, RootRecordHeader* headerCopy, const void* fieldImage,
                       std::uint32_t length, std::uint32_t maxRecords, const char* rootName, std::uint32_t byteOrder)
{
    if (record == nullptr || headerCopy == nullptr || fieldImage == nullptr || rootName == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(fieldImage);
    std::uint64_t pos = 0;
    FieldImageHeader fh;
    std::uint32_t order = 0;
    // The field header is optional. If there is none, the records are taken to start at byte 0. A
    // byteOrder of 255 means "take it from the header", or host order without one; other values
    // override the label in the header.
    if (hlib_succeeded(readFieldImageHeader(&fh, &order, bytes, length))) {
        pos = FIELD_HEADER_SIZE;
        if (byteOrder == 255) {
            byteOrder = order;
        }
    } else if (byteOrder == 255) {
        byteOrder = 0;
    }
    const std::uint32_t nameLen = nameLength(rootName);
    // With maxRecords 0 the search is limited by length alone. Each turn moves pos by at least
    // RECORD_HEADER_SIZE, so it comes to an end.
    for (std::uint32_t n = 0; maxRecords == 0 || n < maxRecords; ++n) {
        if (pos >= length) {
            return MMS_E_NOTHING;
        }
        RootRecordHeader rh;
        // Bytes that are no valid record header end the search as "not found" rather than as an
        // argument error, so padding behind the last record does no harm.
        if (hlib_failed(readRootRecordHeader(&rh, bytes + pos, static_cast<std::uint32_t>(length - pos), byteOrder))) {
            return MMS_E_NOTHING;
        }
        if (nameEquals(rh.rootName, rootName, nameLen)) {
            *record = bytes + pos;
            *headerCopy = rh;
            return MMS_OK;
        }
        // pos has 64 bits, so a huge imageSize moves it past length and the next turn stops. For a
        // record that matches, only the header is known to lie inside length; the image behind it
        // is not measured here.
        pos += std::uint64_t(RECORD_HEADER_SIZE) + rh.imageSize;
    }
    return MMS_E_NOTHING;
}

}  // namespace MMS

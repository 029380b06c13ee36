/*
 * Moves pieces of memory between a live field and a private byte image. An image enters through
 * capture (export, optionally overwritten with defaults) or setData (a ready copy), can be read or
 * edited by address, and goes back through apply, which fits a copy to the parameter ranges before
 * importing it. The stored address is the image's origin: getValue and setValue strip its levels
 * from a full address to find a place inside the image. The whole-root forms pass an empty
 * address, and depth 0 selects the by-path calls of the field. DataHash stands apart and compares
 * short identity values.
 */
#include "mmsf_FieldData.h"

#include "hlib_variant.h"
#include "mms_IField.h"
#include "mmsf_Filter.h"
#include "mmsf_ImageAccess.h"
#include "mmsf_MemoryLayout.h"

#include <cstring>
#include <new>

namespace MMSFUNC {

namespace {

constexpr HResult kDataFail = 0x80000000u;

// Address indices as the memory takes them: "all elements" reads as 0.
void mmsfDataIndices(const MMSAddress& address, std::uint32_t* out)
{
    for (std::uint32_t i = 0; i < MMS::MAX_LEVELS; ++i) {
        const std::int32_t v = address.getIndices()[i];
        out[i] = v < 0 ? 0u : static_cast<std::uint32_t>(v);
    }
}

const char* mmsfDataRoot(const char* rootName)
{
    // Null and "" both become null here, so the field calls see one form of "no root name given".
    return (rootName != nullptr && rootName[0] != '\0') ? rootName : nullptr;
}

}  // namespace

FieldData::FieldData(const FieldData& other) : m_rootName(other.m_rootName), m_address(other.m_address)
{
    if (other.hasData()) {
        m_data.reset(new (std::nothrow) std::uint8_t[other.m_size]);
        // A failed allocation also drops the name and address already copied, so the copy is
        // wholly empty and hasData answers false.
        if (m_data == nullptr) {
            (void)clear();
            return;
        }
        std::memcpy(m_data.get(), other.m_data.get(), other.m_size);
        m_size = other.m_size;
    }
}

FieldData& FieldData::operator=(const FieldData& other)
{
    if (this != &other) {
        // The copy is complete before any member changes, and the old buffer is freed with it at
        // the end of the block. If its allocation failed, this object ends up empty rather than
        // keeping its old snapshot.
        FieldData copy(other);
        m_rootName.swap(copy.m_rootName);
        m_address = copy.m_address;
        m_data.swap(copy.m_data);
        m_size = copy.m_size;
    }
    return *this;
}

HResult FieldData::clear()
{
    m_rootName.clear();
    m_address.clear();
    m_data.reset();
    m_size = 0;
    return 0;
}

// The field is only tested for null; the image is not checked against it. A buffer of the same
// length is reused. For another length the old snapshot is dropped first, so a failed allocation
// leaves the object empty.
HResult FieldData::setData(MMS::IField* field, const char* rootName, const MMSAddress& address, const void* bytes,
                           std::uint32_t length)
{
    if (field == nullptr) {
        return kDataFail;
    }
    if (bytes == nullptr || length == 0) {
        return 0;
    }
    if (length != m_size) {
        (void)clear();
        m_data.reset(new (std::nothrow) std::uint8_t[length]);
        if (m_data == nullptr) {
            return kDataFail;
        }
    }
    std::memcpy(m_data.get(), bytes, length);
    m_size = length;
    m_rootName = rootName != nullptr ? rootName : "";
    m_address = address;
    return 0;
}

HResult FieldData::setDataAt(MMS::IField* field, const char* rootName, const MMSAddress& address, const void* bytes,
                             std::uint32_t length)
{
    // An empty address would mean the whole root to setData, so the form that promises a subtree
    // refuses it. captureAt, captureDefaultsAt and applyAt do the same.
    if (address.depth() == 0) {
        return kDataFail;
    }
    return setData(field, rootName, address, bytes, length);
}

HResult FieldData::setDataWhole(MMS::IField* field, const char* rootName, const void* bytes, std::uint32_t length)
{
    return setData(field, rootName, MMSAddress(), bytes, length);
}

// Asks for the image size, exports into a buffer of that size, then optionally overwrites the
// elements with their defaults. If the size query fails, the previous snapshot survives; a failure
// after that leaves the object empty. Name and address are stored last, once the bytes are
// complete.
HResult FieldData::capture(MMS::IField* field, const char* rootName, const MMSAddress& address, bool wholeArray,
                           bool asDefaults)
{
    if (field == nullptr) {
        return kDataFail;
    }
    const char* root = mmsfDataRoot(rootName);
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    mmsfDataIndices(address, indices);
    const std::uint32_t depth = address.depth();
    std::uint32_t size = 0;
    const HResult sr = depth > 0 ? field->getImageSize(&size, root, address.getIds(), depth, wholeArray)
                                 : field->getImageSizeByPath(&size, root, nullptr, 0, wholeArray);
    if (hlib_failed(sr) || size == 0) {
        return kDataFail;
    }
    if (size != m_size || m_data == nullptr) {
        (void)clear();
        m_data.reset(new (std::nothrow) std::uint8_t[size]);
        if (m_data == nullptr) {
            return kDataFail;
        }
    }
    std::uint32_t written = 0;
    const HResult er =
        depth > 0 ? field->exportImage(m_data.get(), &written, size, root, address.getIds(), indices, depth,
                                       wholeArray, true, 0, 0, true, nullptr)
                  : field->exportImageByPath(m_data.get(), &written, size, root, nullptr, 0, nullptr, 0, wholeArray,
                                             true, 0, 0, true, nullptr);
    // The buffer may be a reused one that the export has already partly overwritten, so its former
    // content cannot be kept after a failure.
    if (hlib_failed(er) || written == 0 || written > size) {
        (void)clear();
        return kDataFail;
    }
    // The export may write fewer bytes than it was sized for. The size must be set before
    // writeDefaults, which passes m_size on as the length of the image.
    m_size = written;
    if (asDefaults) {
        // writeDefaults fills in the slots below the address as it descends, so it gets a
        // full-length working copy of the ids; indices is already a local array.
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::memcpy(ids, address.getIds(), sizeof(std::uint32_t) * depth);
        if (hlib_failed(writeDefaults(field, root, ids, indices, depth, depth))) {
            (void)clear();
            return kDataFail;
        }
    }
    m_rootName = rootName != nullptr ? rootName : "";
    m_address = address;
    return 0;
}

// Walks the subtree depth first. ids and indices are shared by all recursion levels: each level
// writes only slot [depth], and the slots before it hold the path down to the current node.
// baseDepth stays fixed and marks where the image begins.
HResult FieldData::writeDefaults(MMS::IField* field, const char* root, std::uint32_t* ids, std::uint32_t* indices,
                                 std::uint32_t depth, std::uint32_t baseDepth)
{
    std::uint32_t children = 0;
    // A failed child count is treated like zero children, so such a node is handled as a parameter
    // and not as an error.
    const bool isCollection = hlib_succeeded(field->getChildCount(&children, root, ids, depth)) && children > 0;
    if (!isCollection) {
        if (depth == baseDepth) {
            return 0;  // the snapshot is one parameter: no level inside it to address
        }
        HVariant value;
        if (hlib_failed(field->getDefault(&value, root, ids, depth))) {
            return 0;  // no default: the element keeps the exported value
        }
        // The image starts at the snapshot's own node, so the levels above it are skipped. With
        // baseDepth 2 and a parameter at depth 4, slots 2 and 3 are passed with a count of 2.
        return MMS::imageSetValue(value, m_data.get(), m_size, nullptr, ids + baseDepth, indices + baseDepth,
                                  depth - baseDepth, 0);
    }
    // Slot [depth] would lie past the end of both arrays here. Deeper elements keep their exported
    // values.
    if (depth >= MMS::MAX_LEVELS) {
        return 0;
    }
    for (std::uint32_t child = 0; child < children; ++child) {
        ids[depth] = child;
        std::uint32_t arraySize = 0;
        if (hlib_failed(field->getArraySize(&arraySize, root, ids, depth + 1))) {
            return kDataFail;
        }
        // Each array element is visited on its own: a child with 3 elements is descended into with
        // index 0, 1 and 2. An array size of 0 adds nothing.
        for (std::uint32_t i = 0; i < arraySize; ++i) {
            indices[depth] = i;
            const HResult r = writeDefaults(field, root, ids, indices, depth + 1, baseDepth);
            // The first failure ends the walk, and capture then clears the snapshot, so a mix of
            // defaults and exported values is not left behind.
            if (hlib_failed(r)) {
                return r;
            }
        }
    }
    return 0;
}

HResult FieldData::captureWhole(MMS::IField* field, const char* rootName)
{
    return capture(field, rootName, MMSAddress(), true, false);
}

HResult FieldData::captureAt(MMS::IField* field, const char* rootName, const MMSAddress& address, bool wholeArray)
{
    if (address.depth() == 0) {
        return kDataFail;
    }
    return capture(field, rootName, address, wholeArray, false);
}

HResult FieldData::captureDefaultsAt(MMS::IField* field, const char* rootName, const MMSAddress& address,
                                     bool wholeArray)
{
    if (address.depth() == 0) {
        return kDataFail;
    }
    return capture(field, rootName, address, wholeArray, true);
}

// Root name and address name the destination and are independent of where the snapshot was
// captured. The order matters: copy, fit to the destination's ranges, then import, so a failed fit
// returns before the import is called.
HResult FieldData::apply(MMS::IField* field, const char* rootName, const MMSAddress& address,
                         const AbstractFilter* filter, std::uint8_t writer, bool runLinks, bool clearBit1,
                         bool markAsImport)
{
    if (field == nullptr || !hasData()) {
        return kDataFail;
    }
    const void* filterData = filter != nullptr ? filter->getData() : nullptr;
    const std::uint32_t filterSize = filterData != nullptr ? filter->getSize() : 0;
    // clearBit1 works inverted: false sets bit 1. With markAsImport and runLinks true and
    // clearBit1 false, the result is 0x01 | 0x02 | 0x10 = 0x13.
    const std::uint32_t flags = (markAsImport ? 0x01u : 0u) | (clearBit1 ? 0u : 0x02u) | (runLinks ? 0x10u : 0u);
    const char* root = mmsfDataRoot(rootName);
    // The import may convert the image in place: work on a copy so the
    // snapshot stays as it was captured.
    std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[m_size]);
    if (copy == nullptr) {
        return kDataFail;
    }
    std::memcpy(copy.get(), m_data.get(), m_size);
    // Every image goes into the memory here, its parameters found by name:
    // it holds only values they can take.
    if (hlib_failed(fitImageToRanges(copy.get(), m_size, field, root, address.depth() > 0 ? address.getIds() : nullptr,
                                     address.depth(), &m_lastFitted))) {
        return kDataFail;
    }
    HResult r = 0;
    if (address.depth() > 0) {
        std::uint32_t indices[MMS::MAX_LEVELS] = {};
        mmsfDataIndices(address, indices);
        r = field->importImageInPlace(copy.get(), m_size, filterData, filterSize, root, address.getIds(), indices,
                                      address.depth(), writer, true, flags, 0);
    } else {
        r = field->importImageInPlaceByPath(copy.get(), m_size, filterData, filterSize, root, nullptr, 0, nullptr, 0,
                                            writer, true, flags, 0);
    }
    return hlib_failed(r) ? kDataFail : 0;
}

// Runs the same fitting step as apply but discards the fitted bytes and leaves m_lastFitted alone.
// It measures against the captured root and address, not a chosen destination. An empty result
// also comes back for a null field, missing data or a failed allocation.
FittedValues FieldData::valuesOutOfRange(MMS::IField* field) const
{
    FittedValues fitted;
    if (field == nullptr || !hasData()) {
        return fitted;
    }
    std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[m_size]);
    if (copy == nullptr) {
        return fitted;
    }
    std::memcpy(copy.get(), m_data.get(), m_size);
    (void)fitImageToRanges(copy.get(), m_size, field, mmsfDataRoot(m_rootName.c_str()),
                           m_address.depth() > 0 ? m_address.getIds() : nullptr, m_address.depth(), &fitted);
    return fitted;
}

HResult FieldData::applyAt(MMS::IField* field, const char* rootName, const MMSAddress& address,
                           const AbstractFilter* filter, std::uint8_t writer, bool runLinks, bool clearBit1,
                           bool markAsImport)
{
    if (address.depth() == 0) {
        return kDataFail;
    }
    return apply(field, rootName, address, filter, writer, runLinks, clearBit1, markAsImport);
}

HResult FieldData::applyWhole(MMS::IField* field, const char* rootName, const AbstractFilter* filter,
                              std::uint8_t writer, bool runLinks, bool clearBit1, bool markAsImport)
{
    return apply(field, rootName, MMSAddress(), filter, writer, runLinks, clearBit1, markAsImport);
}

// Turns a full address into one relative to the image. For a snapshot at depth 2 and a target at
// depth 5, the first two levels must agree and the last three are copied out with a count of 3.
bool FieldData::relativeLevels(const MMSAddress& target, std::uint32_t* ids, std::uint32_t* indices,
                               std::uint32_t* count) const
{
    const std::uint32_t base = m_address.depth();
    if (!hasData() || target.depth() <= base) {
        return false;
    }
    for (std::uint32_t i = 0; i < base; ++i) {
        const std::int32_t own = m_address.getIndices()[i];
        // Ids must be equal at each shared level. A stored kAllElements accepts any target index
        // there; any other stored index must match exactly.
        if (target.getIds()[i] != m_address.getIds()[i] ||
            (own != MMSAddress::kAllElements && own != target.getIndices()[i])) {
            return false;
        }
    }
    *count = target.depth() - base;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::int32_t index = target.getIndices()[base + i];
        // Below the snapshot's node one definite element is needed, so an "all elements" index is
        // refused.
        if (index < 0) {
            return false;
        }
        ids[i] = target.getIds()[base + i];
        indices[i] = static_cast<std::uint32_t>(index);
    }
    return true;
}

// The value is returned and also copied to out when that is given. On failure both are cleared
// values, so pass result to tell a failure from an empty value.
HVariant FieldData::getValue(HVariant* out, const MMSAddress& address, HResult* result) const
{
    HVariant value;
    std::uint32_t ids[MMS::MAX_LEVELS] = {};
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    std::uint32_t count = 0;
    HResult r = kDataFail;
    if (relativeLevels(address, ids, indices, &count) &&
        hlib_succeeded(MMS::imageGetValue(&value, m_data.get(), m_size, nullptr, ids, indices, count))) {
        r = 0;
    } else {
        value.clear();
    }
    if (result != nullptr) {
        *result = r;
    }
    if (out != nullptr) {
        *out = value;
    }
    return value;
}

// Changes only the stored image; the live field sees the new value when the snapshot is applied.
HResult FieldData::setValue(const MMSAddress& address, const HVariant& value)
{
    std::uint32_t ids[MMS::MAX_LEVELS] = {};
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    std::uint32_t count = 0;
    if (!relativeLevels(address, ids, indices, &count)) {
        return kDataFail;
    }
    return hlib_failed(MMS::imageSetValue(value, m_data.get(), m_size, nullptr, ids, indices, count, 0)) ? kDataFail
                                                                                                          : 0;
}

HResult DataHash::set(const void* bytes, std::uint32_t length)
{
    if (bytes == nullptr || length == 0 || length > sizeof(m_value)) {
        return kDataFail;
    }
    std::memset(m_value, 0, sizeof(m_value));
    std::memcpy(m_value, bytes, length);
    m_length = length;
    return 0;
}

// An unset or all-zero value acts as a wildcard, so this is not an equality: two different hashes
// both match an unset one but not each other. Between two real values the length counts too, so 4
// bytes do not match 8 bytes that begin with the same 4.
bool DataHash::matches(const DataHash& other) const
{
    auto allZero = [](const DataHash& h) {
        for (std::uint32_t i = 0; i < h.m_length; ++i) {
            if (h.m_value[i] != 0) {
                return false;
            }
        }
        return true;
    };
    if (m_length == 0 || other.m_length == 0 || allZero(*this) || allZero(other)) {
        return true;
    }
    return m_length == other.m_length && std::memcmp(m_value, other.m_value, m_length) == 0;
}

}  // namespace MMSFUNC

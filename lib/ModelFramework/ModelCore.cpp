/*
 * Maps index addresses and address texts onto a field's parameter tree, and hands out shared
 * handles on its elements. The constructor settles the root name and the depth D. Nearly all later
 * work depends on those two and on m_field, which is null when there is no usable source. Texts
 * pass through parseAddress to getModelData, which keeps one handle per full address in m_handles,
 * while m_nodeObservers is keyed by node without element indices. Changes reach handles and node
 * observers only when processChanges runs; readFile calls it itself after an import. Failures of
 * the field are translated into the model's own result codes.
 */
#include "ModelCore.h"

#include "ModelFrameworkResult.h"
#include "Private_ModelData.h"
#include "WritePermission.h"

#include "fsw.h"
#include "hlib_string.h"
#include "mms_Field.h"
#include "mms_types.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace ModelFramework {

namespace {

int modelTypeOf(std::uint32_t fieldType)
{
    // A field type of none marks a collection node, not a parameter. Types without a model
    // counterpart give 0, so a new field type stays invisible to callers until it gets a case
    // here.
    switch (fieldType) {
    case MMS::TYPE_NONE:
        return MF_TYPE_NODE;
    case MMS::TYPE_INT8:
        return MF_TYPE_INT8;
    case MMS::TYPE_INT16:
        return MF_TYPE_INT16;
    case MMS::TYPE_INT32:
        return MF_TYPE_INT32;
    case MMS::TYPE_UINT8:
        return MF_TYPE_UINT8;
    case MMS::TYPE_UINT16:
        return MF_TYPE_UINT16;
    case MMS::TYPE_UINT32:
        return MF_TYPE_UINT32;
    case MMS::TYPE_STRING:
        return MF_TYPE_STRING;
    case MMS::TYPE_REAL:
        return MF_TYPE_FLOAT;
    default:
        return 0;
    }
}

// Reads an element's current value for the user-level gate.
class ModelCoreValueReader : public ICurrentValueReader {
public:
    // Borrows the core and the address without copying them, so a reader must not outlive the call
    // that built it. setValue keeps it on its stack for just the duration of the permission check.
    ModelCoreValueReader(ModelCore* core, const std::uint32_t* address, std::uint32_t words)
        : m_core(core), m_address(address), m_words(words)
    {
    }
    // Asks with clear off and drops the error, so a failed read reaches the permission check as a
    // default-constructed HVariant.
    HVariant readCurrentValue() override { return m_core->getValue(m_address, m_words, false, nullptr, nullptr); }

private:
    ModelCore* m_core;
    const std::uint32_t* m_address;
    std::uint32_t m_words;
};

// Decimal number as atoi reads it (leading blanks, sign, digits), from text
// up to end; saturates instead of overflowing.
std::uint32_t modelCoreReadIndex(const char* text, const char* end)
{
    // Every step tests against end first, because the index is a slice of a longer address text
    // and is not terminated where its digits stop.
    while (text < end && (*text == ' ' || *text == '\t')) {
        ++text;
    }
    bool negative = false;
    if (text < end && (*text == '+' || *text == '-')) {
        negative = *text == '-';
        ++text;
    }
    std::uint64_t value = 0;
    while (text < end && *text >= '0' && *text <= '9') {
        // Clamping after each digit keeps value at or below 0x7FFFFFFF, so the next multiplication
        // by ten stays far inside 64 bits however many digits follow.
        value = value * 10u + static_cast<std::uint64_t>(*text - '0');
        if (value > 0x7FFFFFFFu) {
            value = 0x7FFFFFFFu;
        }
        ++text;
    }
    // A negative number wraps to a huge unsigned one: "-1" becomes 0xFFFFFFFF, which parseAddress
    // then refuses because no array size exceeds it. Text without digits gives 0, and "12abc"
    // gives 12.
    const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return static_cast<std::uint32_t>(signedValue);
}

// Browsing paths are relative to the root; a leading "/" (as the collection
// hands them on) is skipped, since the field would read the name after it
// as a root name.
void modelCoreSkipSlashes(const char** path, std::uint32_t* length)
{
    // Both the pointer and the remaining length move, so the pair still describes the same end of
    // the text. A path of slashes alone ends with length 0.
    while (*length > 0 && **path == '/') {
        ++*path;
        --*length;
    }
}

}  // namespace

ModelCore::ModelCore(MMS::IField* field, bool clear, const char* rootName, std::uint32_t taskKey)
    : m_field(field), m_clear(clear), m_taskKey(taskKey)
{
    // A core without a field stays constructible; the other methods test m_field and report
    // failure or do nothing.
    if (m_field == nullptr) {
        return;
    }
    if (rootName != nullptr) {
        std::strncpy(m_rootName, rootName, sizeof(m_rootName) - 1);
    } else {
        // Without a given name the field's first root is taken. If that cannot be read either, the
        // depth query below gets a null name instead of an empty one.
        std::uint32_t roots = 0;
        if (hlib_succeeded(m_field->getRootCount(&roots)) && roots >= 1) {
            char name[MMS::NAME_SIZE] = {};
            if (hlib_succeeded(m_field->getRootName(name, 0))) {
                std::memcpy(m_rootName, name, sizeof(m_rootName) - 1);
            }
        }
    }
    std::uint32_t depth = 0;
    if (hlib_failed(m_field->getDepth(&depth, m_rootName[0] != '\0' ? m_rootName : nullptr)) || depth == 0) {
        // A root of unknown or zero depth is treated like a missing field. Later code can
        // therefore rely on a depth of at least 1 whenever m_field is set.
        m_field = nullptr;
        return;
    }
    m_depth = depth;
}

ModelCore::~ModelCore()
{
    // Handles outlive the core only while held or observed: each is detached
    // (status -1, observers told reason 16) and ends when nobody uses it.
    std::map<Key, Private_ModelData*> handles;
    // The map is emptied before any handle is detached. An observer told of the detaching may call
    // back into releaseModelData, which then finds nothing to erase, and the loop runs over a
    // local map that such calls cannot disturb.
    handles.swap(m_handles);
    for (auto& entry : handles) {
        entry.second->detach();
    }
    m_nodeObservers.clear();
}

HResult ModelCore::addressCheck(const std::uint32_t* indexAddress, std::uint32_t wordCount) const
{
    // The full layout is required even for a short address, since the element indices start at
    // word D+1 whatever the level count is. With D = 3 an address takes 7 words, also when it
    // names a node of level 1.
    if (m_field == nullptr || indexAddress == nullptr || wordCount < 2 * m_depth + 1) {
        return MF_E_NO_SOURCE;
    }
    return MF_OK;
}

std::uint32_t ModelCore::levelsOf(const std::uint32_t* indexAddress) const
{
    // The count comes from the caller's array, so it is capped at the depth to keep reads of
    // identifiers and indices inside the 2D+1 words that addressCheck has secured.
    return indexAddress[0] <= m_depth ? indexAddress[0] : m_depth;
}

bool ModelCore::isNodeAddress(const char* text, unsigned length)
{
    // Decides by the text alone and never asks the field, so a true answer does not mean that the
    // node exists. "/Setup" counts as a node address, "/Setup/MuteMaster:1" does not.
    if (text == nullptr) {
        return false;
    }
    for (unsigned i = 0; i < length && text[i] != '\0'; ++i) {
        if (text[i] == ':') {
            return false;
        }
    }
    return true;
}

std::uint32_t ModelCore::getAddressLength(HResult* err)
{
    if (m_field == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return 0;
    }
    setError(err, MF_OK);
    // One word for the level count plus D identifiers and D indices; a depth of 3 gives 7.
    return 2 * m_depth + 1;
}

std::uint32_t ModelCore::getLevelCount(const std::uint32_t* indexAddress, std::uint32_t wordCount)
{
    if (indexAddress == nullptr || wordCount < 2 * m_depth + 1 || m_field == nullptr) {
        return 0;
    }
    return indexAddress[0];
}

std::uint32_t ModelCore::getAddressIndex(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                         std::uint32_t level, HResult* err)
{
    if (indexAddress == nullptr || m_field == nullptr || wordCount < 2 * m_depth + 1) {
        setError(err, MF_E_RANGE);
        return 0;
    }
    // Levels count from 1, as the root carries no index. Words past the address's own level count
    // hold nothing meaningful and are refused.
    if (level == 0 || level > indexAddress[0] || level > m_depth) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return 0;
    }
    setError(err, MF_OK);
    // Level k has its index in word D+k: with D = 3, level 2 is read from word 5.
    return indexAddress[m_depth + level];
}

HResult ModelCore::setAddressIndex(std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                                   std::uint32_t index)
{
    if (indexAddress == nullptr || m_field == nullptr || wordCount < 2 * m_depth + 1) {
        return MF_E_RANGE;
    }
    // Only the level is checked here. The upper bound for index comes from getIndexCount, and an
    // element that cannot be read is refused when getModelData probes it.
    if (level == 0 || level > indexAddress[0] || level > m_depth) {
        return MF_E_REFUSED_BY_FIELD;
    }
    indexAddress[m_depth + level] = index;
    return MF_OK;
}

std::uint32_t ModelCore::getIndexCount(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                       std::uint32_t level, HResult* err)
{
    if (m_field == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return 0;
    }
    if (indexAddress == nullptr || wordCount < 2 * m_depth + 1) {
        setError(err, MF_E_RANGE);
        return 0;
    }
    if (level == 0 || level > indexAddress[0] || level > m_depth) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return 0;
    }
    std::uint32_t size = 0;
    // The first level identifiers alone select the array, so the size does not depend on which
    // elements of the upper levels the address picks.
    if (hlib_failed(m_field->getArraySize(&size, m_rootName, indexAddress + 1, level))) {
        setError(err, MF_E_NO_SOURCE);
        return 0;
    }
    setError(err, MF_OK);
    return size;
}

bool ModelCore::isSameNode(const std::uint32_t* a, const std::uint32_t* b)
{
    if (a == nullptr || b == nullptr) {
        return false;
    }
    // Compares the level count and the first n identifiers but no element indices, so MuteMaster:0
    // and MuteMaster:1 are the same node. Both arrays must hold at least a[0] + 1 words, as no
    // word count is passed.
    const std::uint32_t n = a[0];
    // The length of the comparison is taken from the data itself, so a count beyond the depth must
    // be turned away before memcmp uses it.
    if (n > m_depth) {
        return false;
    }
    return std::memcmp(a, b, (static_cast<std::size_t>(n) + 1) * sizeof(std::uint32_t)) == 0;
}

HResult ModelCore::setValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, const HVariant& value,
                            unsigned writer)
{
    const HResult check = addressCheck(indexAddress, wordCount);
    if (hlib_failed(check)) {
        return check;
    }
    const std::uint32_t n = levelsOf(indexAddress);
    const std::uint32_t* ids = indexAddress + 1;
    const std::uint32_t* indices = indexAddress + 1 + m_depth;
    // The user-level gate of every write into the memory.
    ModelCoreValueReader reader(this, indexAddress, wordCount);
    // Must come before the field is touched: a refusal returns with its own code and leaves the
    // value as it was. The reader lets the check fetch the current value if it needs it.
    const HResult permitted = checkWrite(m_rootName, ids, indices, n, writer, value, reader);
    if (hlib_failed(permitted)) {
        return permitted;
    }
    const HResult r = m_field->setValue(value, m_rootName, ids, indices, n, static_cast<std::uint8_t>(writer), true,
                                        0, 0, nullptr);
    // Success codes of the field pass through unchanged, so callers should test with hlib_failed
    // or hlib_succeeded and not compare with MF_OK.
    return hlib_failed(r) ? MF_E_REFUSED_BY_FIELD : r;
}

HVariant ModelCore::getValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, bool clear,
                             unsigned char* writerOut, HResult* err)
{
    const HResult check = addressCheck(indexAddress, wordCount);
    if (hlib_failed(check)) {
        setError(err, check);
        return HVariant();
    }
    const std::uint32_t n = levelsOf(indexAddress);
    HVariant out;
    std::uint8_t writer = 0;
    // The root has no identifiers or indices, so with n = 0 null pointers go to the field instead
    // of pointers to unused words. On failure writerOut keeps what the caller had in it; only err
    // tells that the read failed.
    const HResult r = m_field->getValue(&out, &writer, m_rootName, n > 0 ? indexAddress + 1 : nullptr,
                                        n > 0 ? indexAddress + 1 + m_depth : nullptr, n, clear, 0);
    if (hlib_failed(r)) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return HVariant();
    }
    if (writerOut != nullptr) {
        *writerOut = writer;
    }
    setError(err, MF_OK);
    return out;
}

HVariant ModelCore::readAttribute(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err,
                                  HResult (MMS::IField::*getter)(HVariant*, const char*, const std::uint32_t*,
                                                                 std::uint32_t))
{
    // Shared body of the attribute queries; the member pointer selects which one the field
    // answers. Only identifiers are passed on, no element indices, so all elements of an array
    // share one default, one step and one pair of limits.
    const HResult check = addressCheck(indexAddress, wordCount);
    if (hlib_failed(check)) {
        setError(err, check);
        return HVariant();
    }
    HVariant out;
    if (hlib_failed((m_field->*getter)(&out, m_rootName, indexAddress + 1, levelsOf(indexAddress)))) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return HVariant();
    }
    setError(err, MF_OK);
    return out;
}

int ModelCore::readNumber(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err,
                          HResult (MMS::IField::*getter)(std::uint32_t*, const char*, const std::uint32_t*,
                                                         std::uint32_t))
{
    // Counterpart of readAttribute for attributes that are plain numbers. A failure returns 0,
    // which can also be a real answer, so a caller who must tell them apart has to pass err.
    const HResult check = addressCheck(indexAddress, wordCount);
    if (hlib_failed(check)) {
        setError(err, check);
        return 0;
    }
    std::uint32_t out = 0;
    if (hlib_failed((m_field->*getter)(&out, m_rootName, indexAddress + 1, levelsOf(indexAddress)))) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return 0;
    }
    setError(err, MF_OK);
    return static_cast<int>(out);
}

HVariant ModelCore::getDefault(const std::uint32_t* a, std::uint32_t w, HResult* err)
{
    return readAttribute(a, w, err, &MMS::IField::getDefault);
}

HVariant ModelCore::getNominal(const std::uint32_t* a, std::uint32_t w, HResult* err)
{
    return readAttribute(a, w, err, &MMS::IField::getNominal);
}

HVariant ModelCore::getMinimum(const std::uint32_t* a, std::uint32_t w, HResult* err)
{
    return readAttribute(a, w, err, &MMS::IField::getMinimum);
}

HVariant ModelCore::getMaximum(const std::uint32_t* a, std::uint32_t w, HResult* err)
{
    return readAttribute(a, w, err, &MMS::IField::getMaximum);
}

HVariant ModelCore::getStep(const std::uint32_t* a, std::uint32_t w, HResult* err)
{
    return readAttribute(a, w, err, &MMS::IField::getStep);
}

int ModelCore::getScaling(const std::uint32_t* a, std::uint32_t w, HResult* err)
{
    return readNumber(a, w, err, &MMS::IField::getScaling);
}

int ModelCore::getKind(const std::uint32_t* a, std::uint32_t w, HResult* err)
{
    return readNumber(a, w, err, &MMS::IField::getKind);
}

int ModelCore::getType(const std::uint32_t* a, std::uint32_t w, HResult* err)
{
    // Unlike scaling and kind, whose numbers are handed on as the field gives them, the type code
    // is translated by modelTypeOf.
    const int fieldType = readNumber(a, w, err, &MMS::IField::getType);
    if (err != nullptr && hlib_failed(*err)) {
        return 0;
    }
    return modelTypeOf(static_cast<std::uint32_t>(fieldType));
}

HResult ModelCore::releaseModelData(const std::uint32_t* indexAddress, std::uint32_t wordCount, IModelData* handle)
{
    if (indexAddress == nullptr || handle == nullptr) {
        return MF_E_REFUSED_BY_FIELD;
    }
    // The key is built from wordCount words, whereas getModelData stores keys of exactly 2D+1
    // words. A handle must therefore be released with the length it was made with, not with that
    // of a larger buffer.
    auto it = m_handles.find(Key(indexAddress, indexAddress + wordCount));
    // The pointer must match as well as the address, so a handle that is no longer the registered
    // one cannot remove its successor's entry.
    if (it == m_handles.end() || it->second != handle) {
        return MF_E_REFUSED_BY_FIELD;
    }
    // Only the map entry goes; the handle object is not deleted here. The next request for this
    // address builds a new handle.
    m_handles.erase(it);
    return MF_OK;
}

HResult ModelCore::getModelData(IModelData** out, const std::uint32_t* indexAddress, std::uint32_t wordCount)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    if (m_field == nullptr) {
        return MF_E_NO_SOURCE;
    }
    if (indexAddress == nullptr || out == nullptr) {
        return MF_E_DENIED;
    }
    const std::uint32_t words = 2 * m_depth + 1;
    if (wordCount < words) {
        return MF_E_RANGE;
    }
    // Cut to 2D+1 words, so a longer buffer finds the same handle. All of these words take part in
    // the comparison, including those past the level count, so unused words should be zero for
    // equal addresses to share a handle.
    Key key(indexAddress, indexAddress + words);
    auto it = m_handles.find(key);
    if (it != m_handles.end()) {
        // The shared handle, with one more holder for this request.
        it->second->addHolder();
        *out = it->second;
        return MF_OK;
    }
    if (indexAddress[0] > m_depth) {
        return MF_E_RANGE;
    }
    const std::uint32_t n = indexAddress[0];
    const std::uint32_t* ids = indexAddress + 1;
    const std::uint32_t* indices = indexAddress + 1 + m_depth;
    std::uint32_t kind = 0;
    if (hlib_failed(m_field->getNodeKind(&kind, m_rootName, ids, n))) {
        return MF_E_RANGE;
    }
    // Kind 0 is a collection node, which has no value to read. For a parameter, reading the value
    // once proves that the element indices name an existing element before a handle is made for
    // it.
    const bool parameter = kind != 0;
    if (parameter) {
        HVariant probe;
        if (hlib_failed(m_field->getValue(&probe, nullptr, m_rootName, ids, indices, n, false, 0))) {
            return MF_E_RANGE;
        }
    }
    // Rebuilds the address text from the field's own names: root Setup with MuteMaster at index 1
    // and On at index 0 gives "/Setup/MuteMaster:1/On:0". The root gets no index, and a node
    // handle on the root is just "/Setup".
    std::string text = "/";
    text += m_rootName;
    for (std::uint32_t level = 1; level <= n; ++level) {
        char name[MMS::NAME_SIZE] = {};
        if (hlib_failed(m_field->getName(name, m_rootName, ids, level))) {
            return MF_E_RANGE;
        }
        name[MMS::NAME_SIZE - 1] = '\0';
        // Large enough for any index: a colon, at most ten digits of a 32-bit number and the
        // terminator make 12 characters.
        char index[16];
        (void)hlib_snprintf(index, sizeof(index), nullptr, ":%u", indices[level - 1]);
        text += "/";
        text += name;
        text += index;
    }
    auto* handle = new (std::nothrow)
        Private_ModelData(this, parameter ? MF_STATUS_PARAMETER : MF_STATUS_NODE, text.c_str(), key.data(), words);
    if (handle == nullptr) {
        return MF_E_NO_MEMORY;
    }
    // A parameter of a field that can locate its elements keeps its element
    // located, so that its writes and reads do not look it up again.
    if (parameter) {
        // The cast yields null for a field of another class, so locateThrough is also called with
        // a null field.
        handle->locateThrough(dynamic_cast<MMS::Field*>(m_field), m_rootName);
    }
    // Registered last, so none of the failures above leaves an entry behind. From here on
    // processChanges can find the handle.
    m_handles.emplace(std::move(key), handle);
    *out = handle;
    return MF_OK;
}

HResult ModelCore::getModelDataByPath(IModelData** out, const char* text, unsigned length)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    if (m_field == nullptr) {
        return MF_E_NO_SOURCE;
    }
    if (text == nullptr) {
        return MF_E_DENIED;
    }
    // Sized to the exact address length and zeroed, so that handles asked for by text and changes
    // reported by processChanges build matching keys.
    std::vector<std::uint32_t> address(2 * m_depth + 1, 0);
    const HResult r = parseAddress(address.data(), static_cast<std::uint32_t>(address.size()), text, length);
    if (hlib_failed(r)) {
        return r;
    }
    return getModelData(out, address.data(), static_cast<std::uint32_t>(address.size()));
}

HResult ModelCore::parseAddress(std::uint32_t* out, std::uint32_t capacity, const char* text, unsigned maxLength)
{
    if (m_field == nullptr) {
        return MF_E_NO_SOURCE;
    }
    if (out == nullptr || text == nullptr) {
        return MF_E_DENIED;
    }
    if (maxLength == 0) {
        return MF_E_RANGE;
    }
    const std::uint32_t words = 2 * m_depth + 1;
    // Checked before anything is written, so a buffer that is too small stays untouched. Past this
    // point out is overwritten even if parsing fails later.
    if (capacity < words) {
        return MF_E_BUFFER;
    }
    std::memset(out, 0, static_cast<std::size_t>(capacity) * sizeof(std::uint32_t));

    // The name path without its ":index" parts; the k-th index goes to
    // level k.
    std::size_t length = 0;
    while (length < maxLength && text[length] != '\0') {
        ++length;
    }
    const char* const end = text + length;
    std::string names;
    names.reserve(length);
    std::uint32_t level = 0;
    // Splits the text in one pass: "/Setup/MuteMaster:1/On:0" leaves "/Setup/MuteMaster/On" in
    // names and puts 1 and 0 into the index words of levels 1 and 2.
    for (const char* p = text; p < end;) {
        if (*p != ':') {
            names.push_back(*p++);
            continue;
        }
        const char* stop = p + 1;
        while (stop < end && *stop != '/') {
            ++stop;
        }
        // Counts colons, not names, so a text that gives an index for a deep level has to give one
        // for each level above it. Indices beyond the depth are read over without being stored.
        ++level;
        if (level <= m_depth) {
            out[m_depth + level] = modelCoreReadIndex(p + 1, stop);
        }
        p = stop;
    }

    std::uint32_t count = 0;
    const HResult r = m_field->resolvePath(out + 1, &count, m_depth, m_rootName, names.c_str(),
                                           static_cast<std::uint32_t>(names.size()));
    if (hlib_failed(r)) {
        // Only the low byte of the field's code decides between the two answers.
        return (r & 0xFFu) == 7 ? MF_E_RANGE : MF_E_REFUSED_BY_FIELD;
    }
    out[0] = count;
    // Each level is checked against its own array size, so an index must be below the size: an
    // array of 2 accepts 0 and 1. A level without an index in the text keeps the 0 from the
    // clearing above.
    for (std::uint32_t i = 1; i <= count; ++i) {
        std::uint32_t size = 0;
        if (hlib_failed(m_field->getArraySize(&size, m_rootName, out + 1, i)) || out[m_depth + i] >= size) {
            return MF_E_RANGE;
        }
    }
    return MF_OK;
}

std::uint32_t ModelCore::getChildCount(const char* path, unsigned maxLength, HResult* err)
{
    if (m_field == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return 0;
    }
    if (path == nullptr) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return 0;
    }
    // maxLength bounds the search for the terminator, so the path need not be terminated if its
    // exact length is given.
    std::uint32_t length = static_cast<std::uint32_t>(strnlen(path, maxLength));
    modelCoreSkipSlashes(&path, &length);
    std::uint32_t count = 0;
    if (hlib_failed(m_field->getChildCountByPath(&count, m_rootName, path, length))) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return 0;
    }
    setError(err, MF_OK);
    return count;
}

const char* ModelCore::getChildName(const char* path, unsigned length, std::uint32_t childIndex, unsigned* nameSize,
                                    HResult* err)
{
    // The name lives in a member buffer that the next call overwrites, so a caller who needs it
    // longer must copy it first. Failures return an empty literal with a name size of 0.
    m_childName[0] = '\0';
    if (nameSize != nullptr) {
        *nameSize = 0;
    }
    HResult code = MF_OK;
    if (length == 0) {
        code = MF_E_BUFFER;
    } else if (path == nullptr) {
        code = MF_E_DENIED;
    } else if (m_field == nullptr) {
        code = MF_E_NO_SOURCE;
    } else {
        std::uint32_t used = static_cast<std::uint32_t>(strnlen(path, length));
        modelCoreSkipSlashes(&path, &used);
        char name[MMS::NAME_SIZE] = {};
        if (hlib_failed(m_field->getChildNameByPath(name, m_rootName, path, used, childIndex))) {
            code = MF_E_REFUSED_BY_FIELD;
        } else {
            std::memcpy(m_childName, name, sizeof(m_childName) - 1);
            m_childName[sizeof(m_childName) - 1] = '\0';
        }
    }
    setError(err, code);
    if (hlib_failed(code)) {
        return "";
    }
    // The size counts the terminator: "On" reports 3.
    if (nameSize != nullptr) {
        *nameSize = static_cast<unsigned>(std::strlen(m_childName) + 1);
    }
    return m_childName;
}

std::uint32_t ModelCore::getChildArraySize(const char* path, unsigned length, std::uint32_t childIndex,
                                           HResult* err)
{
    if (path == nullptr || length == 0) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return 0;
    }
    if (m_field == nullptr) {
        setError(err, MF_E_NO_SOURCE);
        return 0;
    }
    std::uint32_t used = static_cast<std::uint32_t>(strnlen(path, length));
    modelCoreSkipSlashes(&path, &used);
    char name[MMS::NAME_SIZE] = {};
    // The child is known only by its position, so its name is fetched first and appended to the
    // path for the size query.
    if (hlib_failed(m_field->getChildNameByPath(name, m_rootName, path, used, childIndex))) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return 0;
    }
    name[MMS::NAME_SIZE - 1] = '\0';
    std::string child(path, used);
    // A slash is added only between two names. With an empty path the child's name stands alone,
    // because a leading slash would make the field take it for a root name.
    if (!child.empty() && child.back() != '/') {
        child += "/";
    }
    child += name;
    std::uint32_t size = 0;
    if (hlib_failed(m_field->getArraySizeByPath(&size, m_rootName, child.c_str(),
                                                static_cast<std::uint32_t>(child.size())))) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return 0;
    }
    setError(err, MF_OK);
    return size;
}

HResult ModelCore::addNodeObserver(IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                                   std::uint32_t wordCount)
{
    if (indexAddress == nullptr || wordCount == 0 || indexAddress[0] > m_depth ||
        wordCount < indexAddress[0] + 1) {
        return MF_E_REFUSED_BY_FIELD;
    }
    // The key holds the level count and identifiers only, unlike the full key of a handle, so an
    // observer hears of changes in any element of the node. With n = 2 it has three words whatever
    // the depth is.
    std::vector<NodeObserverEntry>& list =
        m_nodeObservers[Key(indexAddress, indexAddress + indexAddress[0] + 1)];
    // Searches the whole list before a free slot is used, so adding the same observer twice leaves
    // one entry and one call per change.
    for (const NodeObserverEntry& entry : list) {
        if (entry.observer == observer) {
            return MF_OK;
        }
    }
    for (NodeObserverEntry& entry : list) {
        if (entry.observer == nullptr) {
            // Entered unarmed, so an observer added while this node is being notified is first
            // called at the next change.
            entry = NodeObserverEntry{observer, false};
            return MF_OK;
        }
    }
    // Without a free slot the list grows to 4, then 8, then 16 entries, and the newcomer takes the
    // first new one.
    const std::size_t first = list.size();
    list.resize(first == 0 ? 4 : first * 2, NodeObserverEntry{nullptr, false});
    list[first] = NodeObserverEntry{observer, false};
    return MF_OK;
}

HResult ModelCore::removeNodeObserver(IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                                      std::uint32_t wordCount)
{
    if (indexAddress == nullptr || wordCount == 0 || indexAddress[0] > m_depth ||
        wordCount < indexAddress[0] + 1) {
        return MF_OK;
    }
    auto it = m_nodeObservers.find(Key(indexAddress, indexAddress + indexAddress[0] + 1));
    if (it == m_nodeObservers.end()) {
        return MF_OK;
    }
    bool any = false;
    for (NodeObserverEntry& entry : it->second) {
        if (entry.observer == observer) {
            // The slot is emptied, not erased, so the other entries keep their positions and a
            // notification running over this list neither skips nor repeats one.
            entry = NodeObserverEntry{nullptr, false};
        }
        any = any || entry.observer != nullptr;
    }
    if (!any) {
        // May happen inside an observer's call, which is why notifyNodeObservers looks the list up
        // again each time instead of keeping its iterator.
        m_nodeObservers.erase(it);
    }
    return MF_OK;
}

void ModelCore::notifyNodeObservers(const std::uint32_t* indexAddress, unsigned reason)
{
    const Key key(indexAddress, indexAddress + indexAddress[0] + 1);
    auto it = m_nodeObservers.find(key);
    if (it == m_nodeObservers.end()) {
        return;
    }
    // Arming fixes who is to be called before the first call is made. Entries that observers add
    // or replace during the round are unarmed and are passed over.
    for (NodeObserverEntry& entry : it->second) {
        entry.armed = entry.observer != nullptr;
    }
    const std::uint32_t words = 2 * m_depth + 1;
    // Looked up again after every call: an observer may add or remove
    // observers of this node.
    for (std::size_t i = 0;; ++i) {
        it = m_nodeObservers.find(key);
        if (it == m_nodeObservers.end() || i >= it->second.size()) {
            break;
        }
        NodeObserverEntry& entry = it->second[i];
        if (entry.observer == nullptr || !entry.armed) {
            continue;
        }
        // Must precede the call: the observer may add entries and so move the list in memory,
        // after which entry no longer refers to anything valid.
        entry.armed = false;
        (void)entry.observer->onChangeModelNode(this, indexAddress, words, reason);
    }
    it = m_nodeObservers.find(key);
    if (it != m_nodeObservers.end()) {
        bool any = false;
        for (const NodeObserverEntry& entry : it->second) {
            any = any || entry.observer != nullptr;
        }
        if (!any) {
            m_nodeObservers.erase(it);
        }
    }
}

void ModelCore::processChanges()
{
    if (m_field == nullptr) {
        return;
    }
    const std::uint32_t words = 2 * m_depth + 1;
    // All working buffers are local, so an observer that calls back into the model cannot
    // overwrite the position of this search.
    std::vector<std::uint32_t> current(words, 0);
    std::vector<std::uint32_t> previous(words, 0);
    std::vector<std::uint32_t> ids(m_depth, 0);
    std::vector<std::uint32_t> indices(m_depth, 0);
    for (;;) {
        std::uint32_t count = 0;
        const std::uint32_t start = previous[0];
        // The address found last is handed back as the starting point. In the first round its
        // count is 0, so null pointers are passed instead.
        const HResult r = m_field->findNextDirty(ids.data(), indices.data(), &count, m_depth, m_rootName,
                                                 start > 0 ? previous.data() + 1 : nullptr,
                                                 start > 0 ? previous.data() + 1 + m_depth : nullptr, start,
                                                 m_clear, m_taskKey);
        // A count beyond the depth would overrun the address words filled below, so it ends the
        // loop like a failure or an exhausted search.
        if (hlib_failed(r) || count == 0 || count > m_depth) {
            break;
        }
        // After the swap this buffer still holds an older address. Handles are found by all 2D+1
        // words, so with D = 3 a leftover third identifier would hide the handle of a level 2
        // element.
        std::fill(current.begin(), current.end(), 0u);
        current[0] = count;
        for (std::uint32_t i = 0; i < count; ++i) {
            current[1 + i] = ids[i];
            current[1 + m_depth + i] = indices[i];
        }
        auto it = m_handles.find(current);
        if (it != m_handles.end()) {
            // A handle that only observers kept ends here once they left.
            Private_ModelData* handle = it->second;
            handle->notify(MF_REASON_VALUE);
            (void)handle->endIfUnused();
        }
        // Runs whether or not a handle exists for the element, and after the handle's own
        // observers.
        notifyNodeObservers(current.data(), MF_REASON_VALUE);
        current.swap(previous);
    }
}

HResult ModelCore::readFile(const char* path)
{
    if (m_field == nullptr || path == nullptr) {
        return MF_E_REFUSED_BY_FIELD;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file) {
        return MF_E_FILE;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        return MF_E_FILE;
    }
    const long size = std::ftell(file.get());
    // The image size is passed to the field as 32 bits, so larger files are refused before the
    // cast could shorten their size.
    if (size < 0 || static_cast<unsigned long>(size) >= 0xFFFFFFFFul || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return MF_E_FILE;
    }
    // The spare byte keeps the buffer non-empty, so an empty file still gives the import a valid
    // pointer along with size 0.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size) + 1, 0);
    if (size > 0 && std::fread(buffer.data(), 1, static_cast<std::size_t>(size), file.get()) !=
                        static_cast<std::size_t>(size)) {
        return MF_E_FILE;
    }
    // Closed before the import, so the file is no longer open here when observers run.
    file.reset();
    const HResult r = m_field->importImageInPlace(buffer.data(), static_cast<std::uint32_t>(size), nullptr, 0,
                                                  m_rootName, nullptr, nullptr, 0, 0, true, 0, m_taskKey);
    // Called even if the import failed, so that whatever it had already changed is still reported.
    // The result of the import is returned only afterwards.
    processChanges();
    return hlib_failed(r) ? MF_E_REFUSED_BY_FIELD : MF_OK;
}

HResult ModelCore::writeFile(const char* path)
{
    if (m_field == nullptr || path == nullptr) {
        return MF_E_REFUSED_BY_FIELD;
    }
    std::uint32_t size = 0;
    if (hlib_failed(m_field->getImageSize(&size, m_rootName, nullptr, 0, true)) || size == 0) {
        return MF_E_REFUSED_BY_FIELD;
    }
    std::vector<std::uint8_t> buffer(size, 0);
    std::uint32_t written = 0;
    // The field reports how much it really wrote; a figure above the buffer size is refused, since
    // the file write below would read past the buffer.
    if (hlib_failed(m_field->exportImage(buffer.data(), &written, size, m_rootName, nullptr, nullptr, 0, true, false,
                                         MMS::BYTE_ORDER_NATIVE, m_taskKey, false, nullptr)) ||
        written > size) {
        return MF_E_REFUSED_BY_FIELD;
    }
    // Written under a new temporary name beside the file (unforeseeable,
    // made exclusively: never through a link planted there) and renamed, so
    // a failed write never leaves a truncated image under the file's name.
    fsw_handle file = FSW_NO_FILE;
    std::string temporary;
    // The path plus "." serves as the prefix, so the temporary file lies in the target's directory
    // and the final rename needs no copy between file systems.
    if (hlib_failed(fsw_createTemporary(&file, &temporary, (std::string(path) + ".").c_str(), ".tmp"))) {
        return MF_E_FILE;
    }
    // Private while it is written; the mode of the image it replaces (or a
    // new file's) once complete, flushed before its rename.
    std::uint32_t put = 0;
    // An empty image skips the write and still replaces the file. Otherwise the byte count is
    // compared too, so a short write counts as a failure and the old file stays in place.
    const bool ok = written == 0 || (hlib_succeeded(fsw_write(buffer.data(), &put, written, &file)) && put == written);
    if (!ok) {
        (void)fsw_close(&file);
        (void)fsw_deleteFile(temporary.c_str());
        return MF_E_REFUSED_BY_FIELD;
    }
    if (hlib_failed(fsw_commitTemporary(&file, temporary.c_str(), path))) {
        return MF_E_REFUSED_BY_FIELD;
    }
    return MF_OK;
}

}  // namespace ModelFramework

/*
 * Presents the numbered parameters of an ISimpleModelAccess as a model with a single level, where
 * word 0 of an index address is the parameter's index. attach connects the access and sizes the
 * handle list; without an access, most requests are refused. Address texts become indexes in
 * lookup, and index addresses are tested in indexCheck before the access is asked. Requests for
 * the same index share one Private_ModelData, kept in m_handles until it ends and reports back
 * through releaseModelData. Changes reported by the access arrive in onChangeValue and go on to
 * that handle's observers.
 */
#include "SimpleModelCore.h"

#include "ModelFrameworkResult.h"
#include "Private_ModelData.h"
#include "WritePermission.h"

#include "hlib_debug.h"

#include <new>
#include <string>

namespace ModelFramework {

namespace {

// Gives the write gate the parameter's present value directly from the access. It lives on the
// stack of one setValue call and owns nothing.
class SimpleCoreValueReader : public ICurrentValueReader {
public:
    SimpleCoreValueReader(ISimpleModelAccess* access, std::uint32_t index) : m_access(access), m_index(index) {}
    HVariant readCurrentValue() override
    {
        HVariant out;
        (void)m_access->getValue(m_index, &out, 0);
        return out;
    }

private:
    ISimpleModelAccess* m_access;
    std::uint32_t m_index;
};

}  // namespace

SimpleModelCore::~SimpleModelCore()
{
    // Handles still held or observed keep working as detached handles until
    // their last holder and observer let go.
    for (Private_ModelData* handle : m_handles) {
        // detach cuts the handle's link to this model first. A handle that ends here therefore
        // does not call releaseModelData while the loop is walking the list.
        if (handle != nullptr) {
            handle->detach();
        }
    }
}

// Passing null leaves the model without an access, and requests are then refused. The access is
// not owned and must outlive its use here.
HResult SimpleModelCore::attach(ISimpleModelAccess* access)
{
    m_access = access;
    if (m_access == nullptr) {
        return MF_OK;
    }
    m_access->setCallback(this);
    // The name is copied, so the text that getName returns does not depend on the access's own
    // buffer.
    const char* name = m_access->getName();
    m_name = name != nullptr ? name : "";
    // One place for each parameter, filled when its handle is first asked for. The size is taken
    // here; indexes the access gains later have no place and are answered with MF_E_RANGE.
    m_handles.resize(m_access->getCount(), nullptr);
    return MF_OK;
}

HResult SimpleModelCore::detach()
{
    // The list is taken out before any observer is told. A request made from inside the notices
    // then finds an empty list and gets MF_E_RANGE, and cannot create a new handle on the model
    // being detached.
    std::vector<Private_ModelData*> handles;
    handles.swap(m_handles);
    for (Private_ModelData* handle : handles) {
        if (handle != nullptr) {
            handle->detach();
        }
    }
    m_access = nullptr;
    return MF_OK;
}

const char* SimpleModelCore::getName()
{
    return m_access != nullptr ? m_name.c_str() : "";
}

// The gate for requests by index address. Only word 0 is examined, so longer addresses, such as
// the three words kept in a handle, pass as well.
HResult SimpleModelCore::indexCheck(const std::uint32_t* indexAddress, std::uint32_t wordCount) const
{
    if (m_access == nullptr) {
        return MF_E_REFUSED_BY_FIELD;
    }
    if (indexAddress == nullptr || wordCount == 0) {
        return MF_E_DENIED;
    }
    // Both limits count: the access may report more or fewer parameters now than when the list was
    // sized, and callers use the index on both.
    if (indexAddress[0] >= m_access->getCount() || indexAddress[0] >= m_handles.size()) {
        return MF_E_RANGE;
    }
    return MF_OK;
}

// Turns a parameter name into its index. *index is written on success only.
HResult SimpleModelCore::lookup(const char* text, unsigned length, std::uint32_t* index) const
{
    if (m_access == nullptr) {
        return MF_E_REFUSED_BY_FIELD;
    }
    if (text == nullptr || length == 0) {
        return MF_E_DENIED;
    }
    // The text may end at length or at an earlier zero. The copy gives findIndex a closed string:
    // "Speed/x" with length 5 is looked up as "Speed".
    unsigned n = 0;
    while (n < length && text[n] != '\0') {
        ++n;
    }
    const std::string name(text, n);
    int found = 0;
    // A negative index counts as unknown too; the cast below would otherwise turn -1 into
    // 4294967295.
    if (hlib_failed(m_access->findIndex(&found, name.c_str())) || found < 0) {
        return MF_E_RANGE;
    }
    *index = static_cast<std::uint32_t>(found);
    return MF_OK;
}

HResult SimpleModelCore::getModelData(IModelData** out, const std::uint32_t* indexAddress, std::uint32_t wordCount)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    // The address is tested before out, so a bad index gives its own code even when out is null.
    const HResult check = indexCheck(indexAddress, wordCount);
    if (hlib_failed(check)) {
        return check;
    }
    if (out == nullptr) {
        return MF_E_DENIED;
    }
    const std::uint32_t index = indexAddress[0];
    if (m_handles[index] == nullptr) {
        // For index 5 the handle keeps {5, 0, 0} and hands these three words back with each
        // request to the model. A new handle starts with one holder, so addHolder is called only
        // for one that exists already.
        const std::uint32_t stored[3] = {index, 0, 0};
        m_handles[index] =
            new (std::nothrow) Private_ModelData(this, MF_STATUS_PARAMETER, m_access->getParameterName(index), stored, 3);
        if (m_handles[index] == nullptr) {
            hlib_dbgbrk("lib/ModelFramework/SimpleModelCore", __LINE__);
            return MF_OK;
        }
    } else {
        // The shared handle, with one more holder for this request.
        m_handles[index]->addHolder();
    }
    *out = m_handles[index];
    return MF_OK;
}

// Looks the name up and continues as a request by index, so both ways answer the same shared
// handle. The caller owes one release for each successful request.
HResult SimpleModelCore::getModelDataByPath(IModelData** out, const char* text, unsigned length)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    std::uint32_t index = 0;
    const HResult r = lookup(text, length, &index);
    if (hlib_failed(r)) {
        return r;
    }
    return getModelData(out, &index, 1);
}

HResult SimpleModelCore::setValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, const HVariant& value,
                                  unsigned writer)
{
    const HResult check = indexCheck(indexAddress, wordCount);
    if (hlib_failed(check)) {
        return check;
    }
    const std::uint32_t index = indexAddress[0];
    // The same user-level gate as every write of the framework; a flat model
    // names no memory root, so no access name limits it (the memory writes
    // that the access makes in turn pass the gate of their own model).
    SimpleCoreValueReader reader(m_access, index);
    const HResult permitted = checkWrite(nullptr, &index, nullptr, 1, writer, value, reader);
    if (hlib_failed(permitted)) {
        return permitted;
    }
    HVariant current;
    (void)m_access->getValue(index, &current, 0);
    // A value equal to the present one is not written, so the access sees no write for it. The
    // gate has run by then, so a writer without permission is refused even when nothing would
    // change.
    if (value.isEqual(current)) {
        return MF_OK;
    }
    // Whatever code the access gives, the caller sees one refusal code.
    if (hlib_failed(m_access->setValue(index, value, writer, true))) {
        return MF_E_REFUSED_BY_FIELD;
    }
    return MF_OK;
}

HVariant SimpleModelCore::getValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, bool /*clear*/,
                                   unsigned char* writerOut, HResult* err)
{
    const HResult check = indexCheck(indexAddress, wordCount);
    if (hlib_failed(check)) {
        setError(err, check);
        return HVariant();
    }
    HVariant out;
    // The byte behind writerOut is an input here: it is passed to the access as its option, so the
    // caller must set it before the call. A null pointer means option 0.
    const unsigned option = writerOut != nullptr ? *writerOut : 0u;
    (void)m_access->getValue(indexAddress[0], &out, option);
    setError(err, MF_OK);
    return out;
}

// A valid address has one level, as the list is flat; an invalid one answers 0, without an error
// code.
std::uint32_t SimpleModelCore::getLevelCount(const std::uint32_t* indexAddress, std::uint32_t wordCount)
{
    return hlib_failed(indexCheck(indexAddress, wordCount)) ? 0u : 1u;
}

std::uint32_t SimpleModelCore::getIndexCount(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                             std::uint32_t level, HResult* err)
{
    const HResult check = indexCheck(indexAddress, wordCount);
    if (hlib_failed(check)) {
        setError(err, check);
        return 0;
    }
    // Levels are counted from 1 here, and a parameter is not an array, so level 1 has exactly one
    // index.
    if (level != 1) {
        setError(err, MF_E_RANGE);
        return 0;
    }
    setError(err, MF_OK);
    return 1;
}

HResult SimpleModelCore::setAddressIndex(std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                                         std::uint32_t index)
{
    if (m_access == nullptr) {
        return MF_E_REFUSED_BY_FIELD;
    }
    if (indexAddress == nullptr) {
        return MF_E_DENIED;
    }
    // All tests come before the first write, so a refused call leaves the caller's address as it
    // was. Levels 0 and 1 both mean the parameter index.
    if (wordCount == 0 || level > 1 || index >= m_access->getCount()) {
        return MF_E_RANGE;
    }
    // Words left from an earlier address are cleared: with three words and index 7 the result is
    // {7, 0, 0}.
    for (std::uint32_t i = 0; i < wordCount; ++i) {
        indexAddress[i] = 0;
    }
    indexAddress[0] = index;
    return MF_OK;
}

std::uint32_t SimpleModelCore::getAddressIndex(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                               std::uint32_t level, HResult* err)
{
    if (indexAddress == nullptr) {
        setError(err, MF_E_DENIED);
        return 0;
    }
    if (m_access == nullptr) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return 0;
    }
    // Unlike indexCheck, this compares with the access's count alone, since no handle is touched.
    if (level > 1 || wordCount == 0 || indexAddress[0] >= m_access->getCount()) {
        setError(err, MF_E_RANGE);
        return 0;
    }
    setError(err, MF_OK);
    return indexAddress[0];
}

std::uint32_t SimpleModelCore::getAddressLength(HResult* err)
{
    setError(err, MF_OK);
    return 1;
}

HResult SimpleModelCore::parseAddress(std::uint32_t* out, std::uint32_t capacity, const char* text,
                                      unsigned maxLength)
{
    if (m_access == nullptr) {
        return MF_E_REFUSED_BY_FIELD;
    }
    if (out == nullptr || capacity == 0) {
        return MF_E_DENIED;
    }
    // Cleared before the lookup, so an unknown name leaves zeros. Those are also the address of
    // parameter 0, and the caller has to go by the result code.
    for (std::uint32_t i = 0; i < capacity; ++i) {
        out[i] = 0;
    }
    std::uint32_t index = 0;
    const HResult r = lookup(text, maxLength, &index);
    if (hlib_failed(r)) {
        return r;
    }
    out[0] = index;
    return MF_OK;
}

// A known parameter counts as its own single child, and an unknown name has none. getChildName and
// getChildArraySize follow the same view and accept child 0 only.
std::uint32_t SimpleModelCore::getChildCount(const char* path, unsigned maxLength, HResult* err)
{
    std::uint32_t index = 0;
    const HResult r = lookup(path, maxLength, &index);
    setError(err, r);
    return hlib_failed(r) ? 0u : 1u;
}

const char* SimpleModelCore::getChildName(const char* path, unsigned length, std::uint32_t childIndex,
                                          unsigned* nameSize, HResult* err)
{
    if (nameSize != nullptr) {
        *nameSize = 0;
    }
    HResult code = MF_OK;
    std::uint32_t index = 0;
    // The child index is judged first, then the length, then the name; the first failure decides
    // the code.
    if (childIndex != 0) {
        code = MF_E_RANGE;
    } else if (length == 0) {
        code = MF_E_BUFFER;
    } else {
        code = lookup(path, length, &index);
    }
    setError(err, code);
    if (hlib_failed(code)) {
        return "";
    }
    if (nameSize != nullptr) {
        // The size includes the closing zero: "Speed" gives 6. path cannot be null here, because
        // lookup has refused that already.
        unsigned n = 0;
        while (n < length && path[n] != '\0') {
            ++n;
        }
        *nameSize = n + 1;
    }
    // The child's name is the caller's own text, not a copy, and is valid as long as that text is.
    return path;
}

std::uint32_t SimpleModelCore::getChildArraySize(const char* path, unsigned length, std::uint32_t childIndex,
                                                 HResult* err)
{
    HResult code = MF_OK;
    std::uint32_t index = 0;
    if (childIndex != 0) {
        code = MF_E_RANGE;
    } else if (length == 0) {
        code = MF_E_BUFFER;
    } else {
        // A known name is a single parameter, so its array size is 1.
        code = lookup(path, length, &index);
    }
    setError(err, code);
    return hlib_failed(code) ? 0u : 1u;
}

bool SimpleModelCore::isSameNode(const std::uint32_t* a, const std::uint32_t* b)
{
    // Only the index word is compared; any words behind it play no part. Without an access no two
    // addresses are the same node.
    return m_access != nullptr && a != nullptr && b != nullptr && a[0] == b[0];
}

HResult SimpleModelCore::addNodeObserver(IModelNodeObserver*, const std::uint32_t*, std::uint32_t)
{
    hlib_dbgbrk("lib/ModelFramework/SimpleModelCore", __LINE__);
    return MF_OK;
}

HResult SimpleModelCore::removeNodeObserver(IModelNodeObserver*, const std::uint32_t*, std::uint32_t)
{
    hlib_dbgbrk("lib/ModelFramework/SimpleModelCore", __LINE__);
    return MF_OK;
}

int SimpleModelCore::getType(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err)
{
    const HResult check = indexCheck(indexAddress, wordCount);
    setError(err, check);
    return hlib_failed(check) ? 0 : static_cast<int>(m_access->getType(indexAddress[0]));
}

// Builds a getter that takes its error code from the address test alone. The access's own result
// is not passed on, so a parameter without such a value can answer an empty variant with MF_OK.
#define MF_SIMPLE_VARIANT_GETTER(name)                                                                          \
    HVariant SimpleModelCore::name(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err)    \
    {                                                                                                           \
        const HResult check = indexCheck(indexAddress, wordCount);                                              \
        setError(err, check);                                                                                   \
        HVariant out;                                                                                           \
        if (hlib_succeeded(check)) {                                                                            \
            (void)m_access->name(indexAddress[0], &out);                                                        \
        }                                                                                                       \
        return out;                                                                                             \
    }

MF_SIMPLE_VARIANT_GETTER(getMinimum)
MF_SIMPLE_VARIANT_GETTER(getMaximum)
MF_SIMPLE_VARIANT_GETTER(getDefault)
MF_SIMPLE_VARIANT_GETTER(getStep)

#undef MF_SIMPLE_VARIANT_GETTER

HVariant SimpleModelCore::getNominal(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err)
{
    const HResult check = indexCheck(indexAddress, wordCount);
    if (hlib_failed(check)) {
        setError(err, check);
        return HVariant();
    }
    HVariant out;
    // Here the access's refusal does reach the caller, unlike in the getters built by the macro
    // above.
    if (hlib_failed(m_access->getNominal(indexAddress[0], &out))) {
        setError(err, MF_E_REFUSED_BY_FIELD);
        return HVariant();
    }
    setError(err, MF_OK);
    return out;
}

int SimpleModelCore::getScaling(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err)
{
    const HResult check = indexCheck(indexAddress, wordCount);
    setError(err, check);
    if (hlib_failed(check)) {
        return 1;
    }
    // Starts at 1, the same answer as for a bad address, so an access that sets nothing leaves the
    // caller with 1.
    int out = 1;
    (void)m_access->getScaling(indexAddress[0], &out);
    return out;
}

int SimpleModelCore::getKind(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err)
{
    const HResult check = indexCheck(indexAddress, wordCount);
    setError(err, check);
    if (hlib_failed(check)) {
        return 0;
    }
    // 0 stands both for a bad address and for an access that sets nothing; err tells the first
    // case apart.
    int out = 0;
    (void)m_access->getKind(indexAddress[0], &out);
    return out;
}

// Called from the destructor of a handle that is still attached. It must not use the handle beyond
// the null test, since the object is already being destroyed.
HResult SimpleModelCore::releaseModelData(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                          IModelData* handle)
{
    if (m_access == nullptr || handle == nullptr) {
        return MF_E_REFUSED_BY_FIELD;
    }
    const HResult check = indexCheck(indexAddress, wordCount);
    if (hlib_failed(check)) {
        return check;
    }
    // Forgets the pointer, so the next request for this index creates a fresh handle.
    m_handles[indexAddress[0]] = nullptr;
    return MF_OK;
}

HResult SimpleModelCore::onChangeValue(std::uint32_t index)
{
    if (m_access == nullptr) {
        return MF_E_REFUSED_BY_FIELD;
    }
    // Also covers a notice that comes before attach has sized the list.
    if (index >= m_access->getCount() || index >= m_handles.size()) {
        return MF_E_RANGE;
    }
    // A parameter nobody has asked for has no handle, and its change is answered with MF_OK
    // without further work.
    Private_ModelData* handle = m_handles[index];
    if (handle != nullptr) {
        // A handle that only observers kept ends here once they left.
        handle->notify(MF_REASON_VALUE);
        (void)handle->endIfUnused();
    }
    return MF_OK;
}

}  // namespace ModelFramework

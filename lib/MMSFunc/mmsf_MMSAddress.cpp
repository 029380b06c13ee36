/*
 * Binds an address to a parameter node inside an MMS field and carries reads, writes and attribute
 * queries to that field. Binding turns a path into node numbers and resets the indices to 0; the
 * index setters then pick an element per level, or all of them with -1. List calls take the
 * field's lock and recurse over the -1 levels, ending in one field call per element. Writes ask
 * the user-level rule first, and a refusal warns only if the write would have changed something.
 * Two process-wide hooks, one for that rule and one for special defaults, are shared by all
 * addresses.
 */
#include "mmsf_MMSAddress.h"

#include "mmsf_FieldCollection.h"
#include "mmsf_UserLevel.h"

#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_IField.h"
#include "os_support.h"
#include "wmsg_WarningManager.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace MMSFUNC {

namespace {

// Both hooks are process-wide and read again on each use, so a newly installed source takes effect
// with the next isWritable() or getDefault() call, for addresses that already exist too.
std::atomic<UserLevelFilterSource> g_mmsaUserLevelFilterSource{nullptr};
std::atomic<InitialValueSource> g_mmsaInitialValueSource{nullptr};

// Folds the field's result codes into two: any failure becomes MMSADDR_E_FAIL, and any success, a
// non-zero one included, becomes 0.
HResult mmsaReduce(HResult r)
{
    return hlib_failed(r) ? MMSADDR_E_FAIL : 0u;
}

// Takes the field lock levels of a walk in the order 2 (control), 1
// (exclusive), 0 (shared) and gives them back in reverse. A level that cannot
// be taken is reported: the walk must not run unlocked.
class MmsaWalkLock {
public:
    // May end with only part of the levels taken, since a constructor has no result to give; the
    // user must ask held() before walking.
    MmsaWalkLock(MMS::IMutex* lock, bool exclusive) : m_lock(lock)
    {
        // A field without a mutex is walked unlocked: no flag is set, the destructor releases
        // nothing, and held() still answers true.
        if (m_lock == nullptr) {
            return;
        }
        // Control comes first and stays held while the second level is requested. If it fails, the
        // second level is not tried.
        m_control = !hlib_failed(m_lock->lockControl());
        if (!m_control) {
            return;
        }
        if (exclusive) {
            m_exclusive = !hlib_failed(m_lock->lockExclusive());
        } else {
            m_shared = !hlib_failed(m_lock->lockShared());
        }
    }
    ~MmsaWalkLock()
    {
        // Each flag records a level that was really obtained, so a half-successful constructor
        // gives back just that half. With control taken and shared refused, only unlockControl()
        // runs.
        if (m_shared) {
            (void)m_lock->unlockShared();
        }
        if (m_exclusive) {
            (void)m_lock->unlockExclusive();
        }
        if (m_control) {
            (void)m_lock->unlockControl();
        }
    }
    // A copy would carry the same flags and release the same levels a second time.
    MmsaWalkLock(const MmsaWalkLock&) = delete;
    MmsaWalkLock& operator=(const MmsaWalkLock&) = delete;

    [[nodiscard]] bool held() const { return m_lock == nullptr || (m_control && (m_shared || m_exclusive)); }

private:
    MMS::IMutex* m_lock;
    bool m_control = false;
    bool m_shared = false;
    bool m_exclusive = false;
};

}  // namespace

void setUserLevelFilterSource(UserLevelFilterSource source)
{
    g_mmsaUserLevelFilterSource.store(source);
}

void setInitialValueSource(InitialValueSource source)
{
    g_mmsaInitialValueSource.store(source);
}

// Carries the four write arguments unchanged through the recursion of walkWrite() down to the
// field's setValue().
struct MMSAddress::WriteOptions {
    std::uint8_t writer;
    bool includeOrigin;
    std::uint32_t adjustFlags;
    std::uint32_t originKey;
};

// A constructor cannot answer a result, so the outcome of the binding is dropped here; isBound()
// tells afterwards whether there is a usable address.
MMSAddress::MMSAddress(const FieldCollection* fields, std::uint32_t fieldIndex, const char* rootName,
                       const char* path)
{
    (void)setAddress(fields, fieldIndex, rootName, path);
}

MMSAddress::MMSAddress(MMS::IField* field, const char* rootName, const char* path)
{
    (void)bind(field, rootName, path);
}

// Leaves m_depth alone, so each caller has to set the depth that fits the emptied arrays.
void MMSAddress::resetLevels()
{
    std::memset(m_nodes, 0, sizeof(m_nodes));
    std::memset(m_indices, 0, sizeof(m_indices));
}

HResult MMSAddress::setAddress(const FieldCollection* fields, std::uint32_t fieldIndex, const char* rootName,
                               const char* path)
{
    // Unlike the overload that takes a field, this one keeps the previous binding when the
    // collection is null, or when getField() answers null and bind() turns it down.
    if (fields == nullptr) {
        return MMSADDR_E_FAIL;
    }
    return bind(fields->getField(fieldIndex), rootName, path);
}

HResult MMSAddress::bind(MMS::IField* field, const char* rootName, const char* path)
{
    if (field == nullptr || path == nullptr) {
        return MMSADDR_E_FAIL;
    }
    // The root: the caller's name, else the first element of an absolute
    // path. Copied, so the caller's text may change or go at once.
    char root[kRootNameSize] = {};
    // An empty rootName counts like null. With no name given, "/StaticSetup/Editor/X" yields
    // source "StaticSetup/Editor/X" and length 11, up to the next slash; "/StaticSetup" has no
    // further slash and yields the rest of the text. A relative path leaves the length 0 and so
    // selects the default root.
    const char* source = rootName;
    std::size_t sourceLength = source != nullptr ? std::strlen(source) : 0;
    if (sourceLength == 0 && path[0] == '/') {
        source = path + 1;
        const char* end = std::strchr(source, '/');
        sourceLength = end != nullptr ? static_cast<std::size_t>(end - source) : std::strlen(source);
    }
    // The length must stay below the buffer size to leave room for the NUL. The verdict is only
    // noted here and acted on after the old binding has been dropped.
    const bool rootTooLong = sourceLength >= kRootNameSize;
    if (!rootTooLong && sourceLength > 0) {
        std::memcpy(root, source, sourceLength);
    }

    // From here on the old binding is gone, whatever follows. The name was gathered in a local
    // buffer first, so rootName may even point into this address's own m_rootName.
    resetLevels();
    m_field = field;
    std::memcpy(m_rootName, root, sizeof(m_rootName));
    m_depth = 0;
    // This failure leaves the new field set with an empty root name and depth 0, so the address is
    // unbound rather than unchanged.
    if (rootTooLong) {
        return MMSADDR_E_FAIL;
    }
    const std::size_t pathLength = std::strlen(path);
    // The size passed on is the length plus the NUL in 32 bits. A length of 0xFFFFFFFF would wrap
    // to 0; the largest one let through, 0xFFFFFFFE, gives 0xFFFFFFFF.
    if (pathLength >= 0xFFFFFFFFu) {
        return MMSADDR_E_FAIL;
    }
    // The field resolves into local variables, so a path that fails halfway leaves no partial node
    // numbers in the address.
    std::uint32_t nodes[kMaxLevels] = {};
    std::uint32_t depth = 0;
    const HResult r = field->resolvePath(nodes, &depth, kMaxLevels, getRootName(), path,
                                         static_cast<std::uint32_t>(pathLength + 1));
    // The depth is checked as well as the result, because later loops use m_depth as the bound for
    // arrays of kMaxLevels entries.
    if (hlib_failed(r) || depth > kMaxLevels) {
        resetLevels();
        m_depth = 0;
        return MMSADDR_E_FAIL;
    }
    std::memcpy(m_nodes, nodes, sizeof(m_nodes));
    m_depth = depth;
    // Called last, so that an override sees the complete new binding. During construction the call
    // reaches the empty base version, as the derived part does not exist yet.
    onAddressChanged();
    return 0;
}

HResult MMSAddress::setAddress(MMS::IField* field, const char* rootName, const char* path)
{
    const HResult r = bind(field, rootName, path);
    // bind() keeps the old binding when field or path is null, so it has to be removed here.
    // clear() does not touch the node numbers and indices, hence the extra reset.
    if (hlib_failed(r)) {
        (void)clear();
        resetLevels();
    }
    return r;
}

HResult MMSAddress::setNodes(MMS::IField* field, const char* rootName, const std::uint32_t* nodes,
                             std::uint32_t count)
{
    // All checks come before the first change, so a refused call leaves the address as it was. The
    // node numbers themselves are not compared with the field's tree.
    if (field == nullptr || nodes == nullptr || count > kMaxLevels) {
        return MMSADDR_E_FAIL;
    }
    const std::size_t rootLength = rootName != nullptr ? std::strlen(rootName) : 0;
    if (rootLength >= kRootNameSize) {
        return MMSADDR_E_FAIL;
    }
    resetLevels();
    m_field = field;
    std::memset(m_rootName, 0, sizeof(m_rootName));
    if (rootLength > 0) {
        std::memcpy(m_rootName, rootName, rootLength);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        m_nodes[i] = nodes[i];
    }
    m_depth = count;
    onAddressChanged();
    return 0;
}

// Node numbers and indices stay in their arrays; with depth 0 the index getters and the walks no
// longer look at them.
HResult MMSAddress::clear()
{
    m_field = nullptr;
    std::memset(m_rootName, 0, sizeof(m_rootName));
    m_depth = 0;
    return 0;
}

HResult MMSAddress::setUnrestricted()
{
    m_unrestricted = true;
    return 0;
}

// --- Indices -------------------------------------------------------------

std::int32_t MMSAddress::getIndex(std::uint32_t level) const
{
    return level < m_depth ? m_indices[level] : 0;
}

// Virtual together with getMaxIndex(): isValidIndex() and the walks use only the difference of the
// two, which is the number of elements less one.
std::int32_t MMSAddress::getMinIndex(std::uint32_t /*level*/) const
{
    return 0;
}

std::int32_t MMSAddress::getMaxIndex(std::uint32_t level) const
{
    if (m_field == nullptr || level >= m_depth) {
        return 0;
    }
    std::uint32_t size = 0;
    // Passing level + 1 nodes addresses the node at that level: for level 1 these are m_nodes[0]
    // and m_nodes[1]. Size 0 is caught because size - 1 would wrap, and sizes above 0x7FFFFFFF
    // because the answer is signed.
    if (hlib_failed(m_field->getArraySize(&size, getRootName(), m_nodes, level + 1)) || size == 0 ||
        size > 0x7FFFFFFFu) {
        // A failed query looks like an array of one element here: index 0 still passes
        // isValidIndex(). getHighestIndex() answers -1 in the same case, which tells the two
        // apart.
        return 0;
    }
    return static_cast<std::int32_t>(size - 1);
}

bool MMSAddress::isValidIndex(std::uint32_t level, std::int32_t index) const
{
    if (level >= m_depth) {
        return false;
    }
    if (index == kAllElements) {
        return true;
    }
    // Stored indices count from 0 whatever the minimum is. If an override answered a range of 1 to
    // 8, the accepted indices would be 0 to 7.
    return index >= 0 && index <= getMaxIndex(level) - getMinIndex(level);
}

HResult MMSAddress::setIndex(std::uint32_t level, std::int32_t index)
{
    if (!isValidIndex(level, index)) {
        return MMSADDR_E_FAIL;
    }
    m_indices[level] = index;
    return 0;
}

// Not all or nothing: an invalid entry keeps the level's former index while the other levels are
// still set. At depth 3 with the list {2, 99} and an array of 8 at level 1, level 0 becomes 2,
// level 1 stays as it was, level 2 becomes 0 and the call fails.
HResult MMSAddress::setIndexList(const std::int32_t* indices, std::uint32_t count)
{
    HResult result = 0;
    for (std::uint32_t level = 0; level < m_depth; ++level) {
        if (indices != nullptr && level < count) {
            if (isValidIndex(level, indices[level])) {
                m_indices[level] = indices[level];
            } else {
                result = MMSADDR_E_FAIL;
            }
        } else {
            m_indices[level] = 0;
        }
    }
    return result;
}

// Values for levels at or beyond the depth are not examined, so at depth 2 the last three
// arguments cannot make the call fail.
HResult MMSAddress::setIndices(std::int32_t i0, std::int32_t i1, std::int32_t i2, std::int32_t i3, std::int32_t i4)
{
    const std::int32_t list[kMaxLevels] = {i0, i1, i2, i3, i4};
    return setIndexList(list, kMaxLevels);
}

// A level at or beyond the depth is ignored, and the answer is 0 all the same.
HResult MMSAddress::setAllElements(std::uint32_t level)
{
    if (level < m_depth) {
        m_indices[level] = kAllElements;
    }
    return 0;
}

HResult MMSAddress::setAllElementsAllLevels()
{
    for (std::uint32_t level = 0; level < m_depth; ++level) {
        m_indices[level] = kAllElements;
    }
    return 0;
}

bool MMSAddress::isAllElements(std::uint32_t level) const
{
    return level < m_depth && m_indices[level] == kAllElements;
}

// Guards the single-element calls: a -1 handed to the field as an unsigned index would become
// 0xFFFFFFFF.
bool MMSAddress::hasAllElementsLevel() const
{
    for (std::uint32_t level = 0; level < m_depth; ++level) {
        if (m_indices[level] == kAllElements) {
            return true;
        }
    }
    return false;
}

std::int32_t MMSAddress::getLowestIndex(std::uint32_t level) const
{
    return level < m_depth ? 0 : -1;
}

std::int32_t MMSAddress::getHighestIndex(std::uint32_t level) const
{
    if (m_field == nullptr || level >= m_depth) {
        return -1;
    }
    std::uint32_t size = 0;
    if (hlib_failed(m_field->getArraySize(&size, getRootName(), m_nodes, level + 1)) || size == 0 ||
        size > 0x7FFFFFFFu) {
        return -1;
    }
    return static_cast<std::int32_t>(size - 1);
}

// --- Tree walking and identity ----------------------------------------------

std::uint32_t MMSAddress::getChildCount() const
{
    if (!isBound()) {
        return 0;
    }
    std::uint32_t count = 0;
    if (hlib_failed(m_field->getChildCount(&count, getRootName(), m_nodes, m_depth))) {
        return 0;
    }
    return count;
}

MMSAddress MMSAddress::getChild(std::uint32_t n) const
{
    if (!isBound()) {
        return MMSAddress();
    }
    // A sixth level would be stored past the end of m_nodes and m_indices.
    if (m_depth >= kMaxLevels) {
        (void)H_DBGBRK();
        return MMSAddress();
    }
    if (n >= getChildCount()) {
        return MMSAddress();
    }
    // The copy passes on the root name, the upper indices, -1 included, and the unrestricted flag,
    // so a child of an unrestricted address skips the user-level rule too. onAddressChanged() is
    // not called for it.
    MMSAddress child(*this);
    child.m_nodes[m_depth] = n;
    child.m_indices[m_depth] = 0;
    child.m_depth = m_depth + 1;
    return child;
}

std::uint32_t MMSAddress::getAddressTextSize() const
{
    if (!isBound()) {
        return 0;
    }
    std::uint32_t size = 0;
    if (hlib_failed(m_field->getPathTextSize(&size, getRootName(), m_nodes, m_depth, true))) {
        return 0;
    }
    return size;
}

HResult MMSAddress::getAddressText(char* buffer, std::uint32_t size) const
{
    if (!isBound() || buffer == nullptr || size == 0) {
        return MMSADDR_E_FAIL;
    }
    const HResult r = m_field->buildPathText(buffer, size, getRootName(), m_nodes, m_depth, true);
    if (hlib_failed(r)) {
        // A field failure leaves an empty string instead of a partial text. The argument check
        // above returns without touching the buffer.
        buffer[0] = '\0';
        return MMSADDR_E_FAIL;
    }
    // Ends the text inside the buffer whatever the field has written; a shorter text with its own
    // NUL is not affected.
    buffer[size - 1] = '\0';
    return 0;
}

std::uint32_t MMSAddress::getType(HResult* result) const
{
    std::uint32_t type = 0;
    HResult r = MMSADDR_E_FAIL;
    if (isBound()) {
        r = mmsaReduce(m_field->getType(&type, getRootName(), m_nodes, m_depth));
        if (hlib_failed(r)) {
            // The field may have written a type before failing, so 0 is restored for callers that
            // do not look at the result.
            type = 0;
        }
    }
    if (result != nullptr) {
        *result = r;
    }
    return type;
}

// False covers failures as well as an unchanged element: an unbound address, an unknown task id or
// an error from the field all look like "no change".
bool MMSAddress::isChanged(bool clear, std::uint32_t task) const
{
    if (!isBound()) {
        return false;
    }
    if (hasAllElementsLevel()) {
        (void)H_DBGBRK();
        return false;
    }
    // Change marks are kept per task, so the key decides whose mark is tested and, with clear,
    // passed on for clearing. The 16-bit id of the calling task is widened to serve as the key.
    std::uint32_t key = task;
    if (key == 0) {
        std::uint16_t id = 0;
        if (hlib_failed(os_getCurrentTaskId(&id))) {
            return false;
        }
        key = id;
    }
    std::uint32_t indices[kMaxLevels] = {};
    for (std::uint32_t level = 0; level < m_depth; ++level) {
        indices[level] = static_cast<std::uint32_t>(m_indices[level]);
    }
    bool changed = false;
    if (hlib_failed(m_field->testDirty(&changed, getRootName(), m_nodes, indices, m_depth, clear, key))) {
        return false;
    }
    return changed;
}

// The unrestricted flag is tested first, so neither the source nor the filter is called for such
// an address. A source that answers null allows the write just as a missing source does.
bool MMSAddress::isWritable(std::uint32_t writeOption) const
{
    if (m_unrestricted) {
        return true;
    }
    // Loaded once into a local: the null test and the call then use the same pointer even if
    // another thread installs a new source in between.
    const UserLevelFilterSource source = g_mmsaUserLevelFilterSource.load();
    IUserLevelFilter* filter = source != nullptr ? source() : nullptr;
    if (filter == nullptr) {
        return true;
    }
    return filter->isWritable(*this, writeOption);
}

// --- Attributes ---------------------------------------------------------------

HResult MMSAddress::getMinimum(HVariant* out) const
{
    if (!isBound() || out == nullptr) {
        return MMSADDR_E_FAIL;
    }
    return mmsaReduce(m_field->getMinimum(out, getRootName(), m_nodes, m_depth));
}

HResult MMSAddress::getMaximum(HVariant* out) const
{
    if (!isBound() || out == nullptr) {
        return MMSADDR_E_FAIL;
    }
    return mmsaReduce(m_field->getMaximum(out, getRootName(), m_nodes, m_depth));
}

HResult MMSAddress::getDefault(HVariant* out) const
{
    if (!isBound() || out == nullptr) {
        return MMSADDR_E_FAIL;
    }
    const InitialValueSource source = g_mmsaInitialValueSource.load();
    if (source != nullptr) {
        // The source fills a local value, so one that writes something and then declines leaves
        // out untouched. Only an answer of exactly 0 counts; another success code also falls
        // through to the field.
        HVariant special;
        if (source(&special, *this) == 0) {
            *out = special;
            return 0;
        }
    }
    return mmsaReduce(m_field->getDefault(out, getRootName(), m_nodes, m_depth));
}

HResult MMSAddress::getNominal(HVariant* out) const
{
    if (!isBound() || out == nullptr) {
        return MMSADDR_E_FAIL;
    }
    return mmsaReduce(m_field->getNominal(out, getRootName(), m_nodes, m_depth));
}

HResult MMSAddress::getScaling(std::int32_t* out) const
{
    if (out != nullptr) {
        *out = 1;
    }
    if (!isBound() || out == nullptr) {
        return MMSADDR_E_FAIL;
    }
    // The field answers into a local, so a failed query leaves out at the 1 set above, a factor
    // that changes nothing.
    std::uint32_t scaling = 1;
    const HResult r = m_field->getScaling(&scaling, getRootName(), m_nodes, m_depth);
    if (hlib_failed(r)) {
        return MMSADDR_E_FAIL;
    }
    *out = static_cast<std::int32_t>(scaling);
    return 0;
}

HResult MMSAddress::getStep(HVariant* out) const
{
    if (!isBound() || out == nullptr) {
        return MMSADDR_E_FAIL;
    }
    return mmsaReduce(m_field->getStep(out, getRootName(), m_nodes, m_depth));
}

// The answer is the kind on success, so callers must test it with hlib_failed() and not compare it
// with 0.
HResult MMSAddress::getKind(std::int32_t* out) const
{
    if (out != nullptr) {
        *out = 0;
    }
    if (!isBound() || out == nullptr) {
        return MMSADDR_E_FAIL;
    }
    std::uint32_t kind = 0;
    const HResult r = m_field->getKind(&kind, getRootName(), m_nodes, m_depth);
    if (hlib_failed(r)) {
        return MMSADDR_E_FAIL;
    }
    *out = static_cast<std::int32_t>(kind);
    // The kind itself is the answer; a kind with bit 31 set would read as a
    // failure, which no definition uses.
    return kind;
}

// Passing an HVariant pointer selects the virtual overload, so this convenience follows a derived
// class's getMinimum(). The four functions after it work the same way.
HVariant MMSAddress::getMinimum(HResult* result) const
{
    HVariant value;
    const HResult r = getMinimum(&value);
    if (result != nullptr) {
        *result = r;
    }
    return value;
}

HVariant MMSAddress::getMaximum(HResult* result) const
{
    HVariant value;
    const HResult r = getMaximum(&value);
    if (result != nullptr) {
        *result = r;
    }
    return value;
}

HVariant MMSAddress::getDefault(HResult* result) const
{
    HVariant value;
    const HResult r = getDefault(&value);
    if (result != nullptr) {
        *result = r;
    }
    return value;
}

HVariant MMSAddress::getNominal(HResult* result) const
{
    HVariant value;
    const HResult r = getNominal(&value);
    if (result != nullptr) {
        *result = r;
    }
    return value;
}

HVariant MMSAddress::getStep(HResult* result) const
{
    HVariant value;
    const HResult r = getStep(&value);
    if (result != nullptr) {
        *result = r;
    }
    return value;
}

std::int32_t MMSAddress::getScaling(HResult* result) const
{
    std::int32_t scaling = 1;
    const HResult r = getScaling(&scaling);
    if (result != nullptr) {
        *result = r;
    }
    return scaling;
}

std::int32_t MMSAddress::getKind(HResult* result) const
{
    std::int32_t kind = 0;
    const HResult r = getKind(&kind);
    // Turns the kind back into a plain result: a kind of 3 gives 3 in the return value and 0 in
    // result.
    if (result != nullptr) {
        *result = hlib_failed(r) ? r : 0u;
    }
    return kind;
}

HVariant MMSAddress::getDefault(HVariant* out, HResult* result) const
{
    HVariant value;
    const HResult r = getDefault(&value);
    if (result != nullptr) {
        *result = r;
    }
    // out is written on failure too, so only result shows whether the default was really obtained.
    if (out != nullptr) {
        *out = value;
    }
    return value;
}

// --- Values ------------------------------------------------------------------

HResult MMSAddress::getValue(HVariant* out, std::uint8_t* changeTag, bool clear, std::uint32_t readTask) const
{
    if (!isBound() || out == nullptr || hasAllElementsLevel()) {
        return MMSADDR_E_FAIL;
    }
    std::uint32_t indices[kMaxLevels] = {};
    for (std::uint32_t level = 0; level < m_depth; ++level) {
        indices[level] = static_cast<std::uint32_t>(m_indices[level]);
    }
    return mmsaReduce(m_field->getValue(out, changeTag, getRootName(), m_nodes, indices, m_depth, clear, readTask));
}

HVariant MMSAddress::getValue(HResult* result, std::uint8_t* changeTag, bool clear, std::uint32_t readTask) const
{
    HVariant value;
    const HResult r = getValue(&value, changeTag, clear, readTask);
    if (result != nullptr) {
        *result = r;
    }
    return value;
}

// changeTag, clear and readTask matter for Value alone; the other attributes ignore them. A number
// outside the enumeration matches no case and fails.
HResult MMSAddress::readAttribute(AddressAttribute attribute, HVariant* out, std::uint8_t* changeTag, bool clear,
                                  std::uint32_t readTask) const
{
    switch (attribute) {
    case AddressAttribute::Value:
        return getValue(out, changeTag, clear, readTask);
    case AddressAttribute::Default:
        return getDefault(out);
    case AddressAttribute::Minimum:
        return getMinimum(out);
    case AddressAttribute::Maximum:
        return getMaximum(out);
    }
    return MMSADDR_E_FAIL;
}

// Skips levels with a fixed index and loops over each -1 level by recursion. With indices {2, -1,
// -1} and arrays of 4 and 3 below level 0, it reads (2,0,0), (2,0,1), (2,0,2), (2,1,0) and so on,
// 12 values in all. The caller must hold the field's lock.
HResult MMSAddress::walkRead(std::uint32_t level, AddressAttribute attribute, std::vector<HVariant>* out,
                             std::uint8_t* changeTag, bool clear, std::uint32_t readTask) const
{
    while (level < m_depth && m_indices[level] != kAllElements) {
        ++level;
    }
    // No -1 is left at this point, so getValue() does not refuse the address. An address without
    // any -1 level arrives here at once and gives a single value.
    if (level >= m_depth) {
        HVariant value;
        const HResult r = readAttribute(attribute, &value, changeTag, clear, readTask);
        if (hlib_failed(r)) {
            return MMSADDR_E_FAIL;
        }
        out->push_back(value);
        return 0;
    }
    HResult result = 0;
    const std::int32_t count = getMaxIndex(level) - getMinIndex(level) + 1;
    // Indices are changed in a copy, so this address keeps its -1.
    MMSAddress element(*this);
    for (std::int32_t i = 0; i < count; ++i) {
        element.m_indices[level] = i;
        // One failure does not stop the walk. Since the failed element adds nothing, later values
        // move up, and after a failed call a position in the list no longer identifies its
        // element.
        if (hlib_failed(element.walkRead(level + 1, attribute, out, changeTag, clear, readTask))) {
            result = MMSADDR_E_FAIL;
        }
    }
    return result;
}

HResult MMSAddress::getValues(AddressAttribute attribute, std::vector<HVariant>* out, std::uint8_t* changeTag,
                              bool clear, std::uint32_t readTask) const
{
    if (!isBound() || out == nullptr) {
        return MMSADDR_E_FAIL;
    }
    // Emptied before the lock is requested, so a lock failure leaves no values of an earlier call
    // behind.
    out->clear();
    // The lock lives until the function returns, after the walk's result has been formed.
    const MmsaWalkLock lock(m_field->getMutex(), false);
    if (!lock.held()) {
        return MMSADDR_E_FAIL;
    }
    return walkRead(0, attribute, out, changeTag, clear, readTask);
}

// Visits the elements in the same order as walkRead(), so a list from a fully successful
// getValues() fits back element by element. position is shared by the whole recursion and counts
// the values used so far.
HResult MMSAddress::walkWrite(std::uint32_t level, const std::vector<HVariant>& values, std::size_t* position,
                              const WriteOptions& options) const
{
    while (level < m_depth && m_indices[level] != kAllElements) {
        ++level;
    }
    if (level >= m_depth) {
        if (*position >= values.size()) {
            return MMSADDR_E_FAIL;
        }
        // The position moves on before the write, so a failed element uses up its value and those
        // after it still get their own. With {a, b, c} and a failure at the second element, the
        // third receives c.
        const HVariant& value = values[(*position)++];
        std::uint32_t indices[kMaxLevels] = {};
        for (std::uint32_t l = 0; l < m_depth; ++l) {
            indices[l] = static_cast<std::uint32_t>(m_indices[l]);
        }
        return mmsaReduce(m_field->setValue(value, getRootName(), m_nodes, indices, m_depth, options.writer,
                                            options.includeOrigin, options.adjustFlags, options.originKey,
                                            nullptr));
    }
    HResult result = 0;
    const std::int32_t count = getMaxIndex(level) - getMinIndex(level) + 1;
    MMSAddress element(*this);
    for (std::int32_t i = 0; i < count; ++i) {
        element.m_indices[level] = i;
        if (hlib_failed(element.walkWrite(level + 1, values, position, options))) {
            result = MMSADDR_E_FAIL;
        }
    }
    // Elements already written keep their new values when another one fails; nothing is rolled
    // back. Values left over at the end do not count as a failure.
    return result;
}

// Uses m_field without a test, so callers must have checked isBound() first. The exclusive level
// covers the whole list.
HResult MMSAddress::writeLocked(const std::vector<HVariant>& values, const WriteOptions& options)
{
    const MmsaWalkLock lock(m_field->getMutex(), true);
    if (!lock.held()) {
        return MMSADDR_E_FAIL;
    }
    std::size_t position = 0;
    return walkWrite(0, values, &position, options);
}

// Answers the permission code in both cases; changed only decides whether the user sees the
// warning.
HResult MMSAddress::refuse(bool changed) const
{
    if (changed) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
    }
    return MMSADDR_E_PERMISSION;
}

HResult MMSAddress::setValue(const HVariant& value, std::uint8_t writer, bool includeOrigin,
                             std::uint32_t adjustFlags, std::uint32_t originKey)
{
    if (!isBound()) {
        return MMSADDR_E_FAIL;
    }
    if (!isWritable(writer)) {
        // Read without clearing the change mark, and only to learn whether the refused write would
        // have altered anything. If the read is turned down, value is compared with a
        // default-constructed variant.
        HVariant current;
        (void)getValue(&current, nullptr, false, 0);
        return refuse(value != current);
    }
    // A list of one value sends the single write through the same lock and walk as setValues().
    const std::vector<HVariant> values(1, value);
    return writeLocked(values, WriteOptions{writer, includeOrigin, adjustFlags, originKey});
}

HResult MMSAddress::setValueText(const char* text, std::uint8_t writer, bool includeOrigin,
                                 std::uint32_t adjustFlags, std::uint32_t originKey)
{
    // An unbound address fails before the user-level rule is asked, as
    // every other write does.
    if (text == nullptr || !isBound()) {
        return MMSADDR_E_FAIL;
    }
    const std::size_t length = std::strlen(text);
    // The length with its NUL is passed as an int: 0x7FFFFFFE, the longest accepted, becomes
    // 0x7FFFFFFF and still fits.
    if (length >= 0x7FFFFFFFu) {
        return MMSADDR_E_FAIL;
    }
    HVariant value;
    if (hlib_failed(value.setString(text, static_cast<int>(length + 1)))) {
        return MMSADDR_E_FAIL;
    }
    if (isWritable(writer)) {
        // setValue() asks the rule again, so the filter is consulted twice for each text write it
        // allows.
        return setValue(value, writer, includeOrigin, adjustFlags, originKey);
    }
    HVariant current;
    (void)getValue(&current, nullptr, false, 0);
    return refuse(value != current);
}

HResult MMSAddress::setValues(const std::vector<HVariant>& values, std::uint8_t writer, bool includeOrigin,
                              std::uint32_t adjustFlags, std::uint32_t originKey)
{
    if (!isBound()) {
        return MMSADDR_E_FAIL;
    }
    if (!isWritable(writer)) {
        std::vector<HVariant> current;
        (void)getValues(AddressAttribute::Value, &current);
        // Different sizes already count as a change, and the loop is then skipped, which keeps
        // current[i] within its list: 3 new values against 2 current ones are never compared one
        // by one.
        bool changed = current.size() != values.size();
        for (std::size_t i = 0; !changed && i < values.size(); ++i) {
            changed = values[i] != current[i];
        }
        return refuse(changed);
    }
    return writeLocked(values, WriteOptions{writer, includeOrigin, adjustFlags, originKey});
}

}  // namespace MMSFUNC

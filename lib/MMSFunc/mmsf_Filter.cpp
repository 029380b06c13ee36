/*
 * Keeps selections of parameter elements as bitmaps shaped like a field's image, and wraps the
 * rule objects that hand such filters out as masks. A filter needs a bitmap, from create or
 * copyFrom, before its elements can be marked; select and deselect share one path that tries a
 * single fill and falls back to a level-by-level walk. Whether a filter has a selection is a flag
 * kept beside the bits, not computed from them. The fronts further down forward to one
 * implementation each, which has to be set up first; without it queries give neutral answers and
 * actions fail.
 */
#include "mmsf_Filter.h"

#include "hlib_debug.h"
#include "mms_Field.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_ImageAccess.h"
#include "mmsf_MMSAddress.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <new>

namespace MMSFUNC {

namespace {

// The filter's own methods fold whatever the field or image helpers answer into this one code, so
// a caller learns that a step failed but not which.
constexpr HResult kFilterFail = 0x80000000u;

}  // namespace

// Asks for the image size, exports the field's image into a buffer of that size and then
// overwrites its flags: the set and clear helpers get only the bytes and their length, so the
// layout must already be in them. The work is done in a local buffer and m_bitmap is assigned
// last, so a failed create leaves the filter without a bitmap and may be repeated. m_selection is
// not touched, even with selectAllFlags.
HResult AbstractFilter::create(const FieldCollection* fields, std::uint32_t fieldIndex, bool selectAllFlags)
{
    if (fields == nullptr || m_bitmap != nullptr) {
        return kFilterFail;
    }
    MMS::Field* field = fields->getField(fieldIndex);
    if (field == nullptr) {
        return kFilterFail;
    }
    std::uint32_t size = 0;
    if (hlib_failed(field->getImageSizeByPath(&size, nullptr, nullptr, 0, true)) || size == 0) {
        return kFilterFail;
    }
    std::unique_ptr<std::uint8_t[]> bitmap(new (std::nothrow) std::uint8_t[size]);
    if (bitmap == nullptr) {
        return kFilterFail;
    }
    // The buffer comes uninitialised from new, so an export shorter than the announced size would
    // leave undefined bytes in the layout; it counts as a failure.
    std::uint32_t written = 0;
    if (hlib_failed(field->exportImageByPath(bitmap.get(), &written, size, nullptr, nullptr, 0, nullptr, 0, true, true,
                                             0, 0, true, nullptr)) ||
        written != size) {
        return kFilterFail;
    }
    const HResult r = selectAllFlags ? MMS::imageSetAll(bitmap.get(), size, nullptr)
                                     : MMS::imageClearAll(bitmap.get(), size, nullptr);
    if (hlib_failed(r)) {
        return kFilterFail;
    }
    m_bitmap = std::move(bitmap);
    m_size = size;
    return 0;
}

HResult AbstractFilter::selectAll()
{
    if (m_bitmap == nullptr || hlib_failed(MMS::imageSetAll(m_bitmap.get(), m_size, nullptr))) {
        return kFilterFail;
    }
    m_selection = true;
    return 0;
}

HResult AbstractFilter::clearAll()
{
    if (m_bitmap == nullptr || hlib_failed(MMS::imageClearAll(m_bitmap.get(), m_size, nullptr))) {
        return kFilterFail;
    }
    m_selection = false;
    return 0;
}

// Handles one level per call: a fixed index is stored and the walk descends, kAllElements loops
// over the level, and at level == depth the completed indices name one element. For {1, all} with
// three elements on the last level, the helper is called for {1, 0}, {1, 1} and {1, 2}. The depth
// must not exceed MMS::MAX_LEVELS, the size of the caller's arrays.
HResult AbstractFilter::markLevel(const MMSAddress& address, std::uint32_t level, std::uint32_t* indices,
                                  std::int32_t* highs, bool set)
{
    if (level == address.depth()) {
        const HResult r = set ? MMS::imageSetAtHandle(m_bitmap.get(), m_size, address.getIds(), indices,
                                                      address.depth(), nullptr)
                              : MMS::imageClearAtHandle(m_bitmap.get(), m_size, address.getIds(), indices,
                                                        address.depth(), nullptr);
        return hlib_failed(r) ? kFilterFail : 0;
    }
    const std::int32_t index = address.getIndices()[level];
    if (index != MMSAddress::kAllElements) {
        indices[level] = static_cast<std::uint32_t>(index);
        return markLevel(address, level + 1, indices, highs, set);
    }
    const std::int32_t low = address.getLowestIndex(level);
    if (highs[level] == kHighUnknown) {
        highs[level] = address.getHighestIndex(level);
    }
    const std::int32_t high = highs[level];
    if (low < 0 || high < low) {
        return kFilterFail;
    }
    HResult result = 0;
    // Indices count from 0 whatever the lowest index is: low 2 and high 5 give 0 to 3. A failing
    // element does not stop the loop; the OR keeps its failure bit, so the others are still marked
    // and the call still reports the failure.
    for (std::int32_t i = 0; i <= high - low; ++i) {
        indices[level] = static_cast<std::uint32_t>(i);
        result |= markLevel(address, level + 1, indices, highs, set);
    }
    return hlib_failed(result) ? kFilterFail : 0;
}

// Where markEvery declines, the walk starts again at level 0: it overwrites the indices left
// behind and reuses the highest indices already found. Refusing depth 0 here also keeps depth - 1
// in markEvery from wrapping around.
HResult AbstractFilter::mark(const MMSAddress& address, bool set)
{
    if (m_bitmap == nullptr || address.depth() == 0) {
        return kFilterFail;
    }
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    std::int32_t highs[MMS::MAX_LEVELS];
    std::fill(std::begin(highs), std::end(highs), kHighUnknown);
    if (markEvery(address, indices, highs, set)) {
        return 0;
    }
    return markLevel(address, 0, indices, highs, set);
}

bool AbstractFilter::markEvery(const MMSAddress& address, std::uint32_t* indices, std::int32_t* highs, bool set)
{
    const std::uint32_t depth = address.depth();
    if (address.getIndices()[depth - 1] != MMSAddress::kAllElements) {
        return false;
    }
    // Per level, the highest index to fill up to, or -1 where the address fixes the index. An
    // address {2, all} whose last level runs from 0 to 7 gives indices {2, 0} and every {-1, 7}.
    std::int32_t every[MMS::MAX_LEVELS] = {};
    for (std::uint32_t level = 0; level < depth; ++level) {
        const std::int32_t index = address.getIndices()[level];
        if (index != MMSAddress::kAllElements) {
            indices[level] = static_cast<std::uint32_t>(index);
            every[level] = -1;
            continue;
        }
        highs[level] = address.getHighestIndex(level);
        // The fill is told only where a level ends, so the level has to start at 0. A negative
        // highest index is turned away because it could be taken for the -1 of a fixed level.
        if (address.getLowestIndex(level) != 0 || highs[level] < 0) {
            return false;
        }
        every[level] = highs[level];
    }
    return !hlib_failed(MMS::imageFillEveryAtHandle(m_bitmap.get(), m_size, address.getIds(), indices, every, depth,
                                                    set, nullptr));
}

// The flag is raised even when mark fails, since part of the elements may have been marked before
// or after the failing one. Only a missing bitmap or an address of depth 0, where no bit can
// change, leaves it alone.
HResult AbstractFilter::select(const MMSAddress& address)
{
    const HResult r = mark(address, true);
    if (m_bitmap != nullptr && address.depth() > 0) {
        m_selection = true;
    }
    return r;
}

// Does not lower m_selection: after the last selected element is cleared this way, hasSelection
// still answers true until clearAll or copyFrom sets the flag anew.
HResult AbstractFilter::deselect(const MMSAddress& address)
{
    return mark(address, false);
}

// Adds the other filter's selected elements to this one. A filter without data, such as the
// NullFilter, is refused rather than treated as an empty selection.
HResult AbstractFilter::merge(const AbstractFilter& other)
{
    if (m_bitmap == nullptr || other.getData() == nullptr) {
        return kFilterFail;
    }
    const HResult r = MMS::FilterDataModifier::orFilters(m_bitmap.get(), m_size, other.getData(), other.getSize());
    if (hlib_failed(r)) {
        return kFilterFail;
    }
    m_selection = m_selection || other.hasSelection();
    return 0;
}

HResult AbstractFilter::copyFrom(const AbstractFilter& other)
{
    // Copying onto itself has to stop here, as memcpy must not be given overlapping ranges.
    if (&other == this) {
        return 0;
    }
    const std::uint32_t size = other.getData() != nullptr ? other.getSize() : 0;
    // A source without data empties this filter: afterwards it has no bitmap and size 0, and
    // marking is refused until a new create or copyFrom.
    if (size == 0) {
        m_bitmap.reset();
        m_size = 0;
    } else {
        // A buffer of the right size is reused, so pointers from getData stay valid; any other
        // size frees the old one. m_size goes to 0 before the null test so that a failed
        // allocation does not leave a length without a bitmap.
        if (size != m_size || m_bitmap == nullptr) {
            m_bitmap.reset(new (std::nothrow) std::uint8_t[size]);
            m_size = 0;
            if (m_bitmap == nullptr) {
                return kFilterFail;
            }
        }
        std::memcpy(m_bitmap.get(), other.getData(), size);
        m_size = size;
    }
    m_selection = other.hasSelection();
    return 0;
}

// Tests only that there are bytes at all; the size is not compared with m_size and the content is
// not read.
HResult AbstractFilter::checkData(const void* data, std::uint32_t size) const
{
    return (data != nullptr && size != 0) ? 0 : kFilterFail;
}

NullFilter& NullFilter::instance()
{
    static NullFilter filter;
    return filter;
}

// One object for all callers, as are the two defaults below. It starts without a bitmap, so
// marking it is refused, but a create or copyFrom on it would be seen by everyone who holds the
// reference.
AbstractFilter& defaultRecallSafeFilter()
{
    static AbstractFilter filter;
    return filter;
}

AbstractFilter& defaultIsolateFilter()
{
    static AbstractFilter filter;
    return filter;
}

AbstractFilter& defaultFocusFilter()
{
    static AbstractFilter filter;
    return filter;
}

HResult GlobalPasteImplForQZ::select(std::int32_t)
{
    (void)H_DBGBRK();
    return 0;
}

HResult GlobalPasteImplForQZ::pasteFrom(const char*)
{
    (void)H_DBGBRK();
    return 0;
}

HResult GlobalPasteImplForQZ::clear()
{
    (void)H_DBGBRK();
    return 0;
}

namespace {

std::atomic<SceneFilterMaker> g_mmsfSceneFilterMaker{nullptr};

// RecallSafe::getFilter hands out this object, which is separate from defaultRecallSafeFilter;
// comparing addresses between the two does not match.
AbstractFilter& mmsfEmptyRecallSafeFilter()
{
    static AbstractFilter filter;
    return filter;
}

}  // namespace

void setSceneFilterMaker(SceneFilterMaker maker)
{
    g_mmsfSceneFilterMaker.store(maker);
}

std::unique_ptr<ISceneFilterImpl> makeSceneFilterImpl(std::int32_t kind)
{
    // The pointer is loaded once, so the null test and the call use the same maker even if another
    // thread installs one in between. The caller owns the object the maker returns.
    const SceneFilterMaker maker = g_mmsfSceneFilterMaker.load();
    return std::unique_ptr<ISceneFilterImpl>(maker != nullptr ? maker(kind) : nullptr);
}

// Deletes only what create made; an implementation from setImplementation still belongs to its
// lender.
RecallSafe::~RecallSafe()
{
    if (m_owned) {
        delete m_impl;
    }
}

HResult RecallSafe::create(std::int32_t kind, const FieldCollection* fields, std::int32_t option,
                           MMS::Field* settingsField)
{
    if (m_impl != nullptr) {
        return kFilterFail;
    }
    if (kind != kSceneFilterRecallSafe && kind != kSceneFilterLibrary) {
        (void)H_DBGBRK();
        return kFilterFail;
    }
    std::unique_ptr<ISceneFilterImpl> impl = makeSceneFilterImpl(kind);
    if (impl == nullptr) {
        (void)H_DBGBRK();
        return kFilterFail;
    }
    // The implementation is stored before attach and reset run and stays when either fails, so the
    // front then answers from it and a second create or setImplementation is refused.
    m_impl = impl.release();
    m_owned = true;
    if (hlib_failed(m_impl->attach(fields, option, settingsField))) {
        return kFilterFail;
    }
    return hlib_failed(m_impl->reset(0)) ? kFilterFail : 0;
}

HResult RecallSafe::setImplementation(ISceneFilterImpl* impl)
{
    if (m_impl != nullptr) {
        return kFilterFail;
    }
    if (impl == nullptr) {
        (void)H_DBGBRK();
        return kFilterFail;
    }
    m_impl = impl;
    m_owned = false;
    return hlib_failed(m_impl->reset(0)) ? kFilterFail : 0;
}

HResult RecallSafe::reset()
{
    return m_impl != nullptr ? m_impl->reset(0) : kFilterFail;
}

bool RecallSafe::isActive() const
{
    return m_impl != nullptr && m_impl->isActive();
}

bool RecallSafe::hasSelection(std::uint32_t fieldIndex) const
{
    return m_impl != nullptr && m_impl->hasSelection(fieldIndex);
}

AbstractFilter* RecallSafe::getFilter(std::uint32_t fieldIndex)
{
    return m_impl != nullptr ? m_impl->getFilter(fieldIndex) : &mmsfEmptyRecallSafeFilter();
}

HResult Isolate::initialize(std::int32_t kind, const FieldCollection* fields, std::int32_t option,
                            MMS::Field* settingsField)
{
    if (m_impl != nullptr) {
        return kFilterFail;
    }
    std::unique_ptr<ISceneFilterImpl> impl;
    // Kind 0 means the isolate here, although kSceneFilterRecallSafe has the same value; the maker
    // is not asked for it.
    if (kind == 0) {
        impl.reset(new (std::nothrow) IsolateImplForQZ());
    } else if (kind == kSceneFilterLibrary) {
        impl = makeSceneFilterImpl(kSceneFilterLibrary);
    } else {
        (void)H_DBGBRK();
        return kFilterFail;
    }
    // The implementation is installed only after both attach and reset succeed, unlike in
    // RecallSafe::create. A failed call destroys it and initialize may be tried again.
    if (impl == nullptr || hlib_failed(impl->attach(fields, option, settingsField)) ||
        hlib_failed(impl->reset(0))) {
        return kFilterFail;
    }
    m_impl = std::move(impl);
    return 0;
}

// With an implementation, its own result code is passed on unchanged, as in select and clear
// below.
HResult Isolate::reset(std::int32_t value)
{
    return m_impl != nullptr ? m_impl->reset(value) : kFilterFail;
}

HResult Isolate::select(std::uint32_t fieldIndex, const void* bytes, std::uint32_t size)
{
    return m_impl != nullptr ? m_impl->select(fieldIndex, bytes, size) : kFilterFail;
}

bool Isolate::isActive() const
{
    return m_impl != nullptr && m_impl->isActive();
}

bool Isolate::hasSelection(std::uint32_t fieldIndex) const
{
    return m_impl != nullptr && m_impl->hasSelection(fieldIndex);
}

AbstractFilter* Isolate::getFilter(std::uint32_t fieldIndex)
{
    // defaultFilter is virtual, so a FocusRecall without an implementation hands out the focus
    // default instead of the isolate one.
    return m_impl != nullptr ? m_impl->getFilter(fieldIndex) : &defaultFilter();
}

HResult Isolate::clear()
{
    return m_impl != nullptr ? m_impl->clear() : kFilterFail;
}

// Takes ownership in every case: when the call is refused or attach fails, impl is destroyed on
// return. A failing reset comes after the hand-over, so the implementation then stays installed
// although the answer is a failure.
HResult FocusRecall::initialize(std::unique_ptr<ISceneFilterImpl> impl, const FieldCollection* fields,
                                MMS::Field* sceneField)
{
    if (impl == nullptr || m_impl != nullptr || hlib_failed(impl->attach(fields, 0, sceneField))) {
        return kFilterFail;
    }
    m_impl = std::move(impl);
    return hlib_failed(m_impl->reset(0)) ? kFilterFail : 0;
}

// May be called again: the new implementation replaces and frees the earlier one. It is installed
// whatever attach answers, and only the result tells of a failure.
HResult GlobalPaste::initialize(const FieldCollection* fields, std::int32_t value1, std::int32_t value2)
{
    std::unique_ptr<IGlobalPasteImpl> impl(new (std::nothrow) GlobalPasteImplForQZ());
    if (impl == nullptr) {
        return kFilterFail;
    }
    const HResult r = impl->attach(fields, value1, value2);
    m_impl = std::move(impl);
    return hlib_failed(r) ? kFilterFail : 0;
}

HResult GlobalPaste::select(std::int32_t value)
{
    return m_impl != nullptr ? m_impl->select(value) : kFilterFail;
}

HResult GlobalPaste::pasteFrom(const char* filePath)
{
    return m_impl != nullptr ? m_impl->pasteFrom(filePath) : kFilterFail;
}

}  // namespace MMSFUNC

/*
 * Builds and queries the three protection masks a scene filter hands to an import, one mask for
 * each of the fields 0 to 2. The free scene helpers bind paths to addresses and read single
 * values; the base class turns such addresses into marks through bindLive, markAll and
 * markAddress. An implementation stores m_fields first, sizes the masks with setupMasks and then
 * fills them in reset, since binding and sizing both go through m_fields. A successful mark also
 * raises m_active, and hasSelection answers false while that flag is down.
 */
#include "mmsf_SceneFilterImplForQZ.h"

#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mmsf_FieldCollection.h"

namespace MMSFUNC {

namespace {

constexpr HResult kSceneFilterFail = 0x80000000u;

const char* const kCopyPasteNameRows[] = {
    "InputChannel/Label/Name", "StInChannel/Label/Name", "FxRtnChannel/Label/Name", "Group/Label/Name",
    "Mix/Label/Name",          "StMix/Label/Name",       "Stereo/Label/Name",       "Mono/Label/Name",
    "DCA/Label/Name",          "Matrix/Label/Name",
};

const char* const kCopyPasteFaderRows[] = {
    "Stereo/Fader/Level", "Stereo/Fader/On", "Mono/Fader/Level", "Mono/Fader/On", "Mono/Fader/LevelOffset",
};

}  // namespace

void sceneSetAllLevels(MMSAddress* address)
{
    for (std::uint32_t level = 0; level < address->depth(); ++level) {
        (void)address->setIndex(level, MMSAddress::kAllElements);
    }
}

HResult sceneReadValue(const MMSAddress& address, HVariant* out)
{
    MMS::IField* field = address.getField();
    if (field == nullptr || address.depth() == 0 || out == nullptr) {
        return kSceneFilterFail;
    }
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    for (std::uint32_t level = 0; level < address.depth(); ++level) {
        const std::int32_t index = address.getIndices()[level];
        // A cast would turn -1 into 4294967295, so a negative index is refused before it becomes
        // unsigned.
        if (index < 0) {
            return kSceneFilterFail;
        }
        indices[level] = static_cast<std::uint32_t>(index);
    }
    const HResult r =
        field->getValue(out, nullptr, address.getRootName(), address.getIds(), indices, address.depth(), false, 0);
    return hlib_failed(r) ? kSceneFilterFail : 0;
}

std::int32_t sceneReadInt(const MMSAddress& address, std::int32_t fallback)
{
    HVariant value;
    return hlib_failed(sceneReadValue(address, &value)) ? fallback : value.toInt();
}

HResult sceneBind(MMSAddress* address, MMS::Field* field, const char* path)
{
    // A refused bind still clears the address, so a caller that ignores the result does not go on
    // with an older binding.
    if (address == nullptr || field == nullptr || path == nullptr) {
        if (address != nullptr) {
            address->clear();
        }
        return kSceneFilterFail;
    }
    return hlib_failed(address->setAddress(field, nullptr, path)) ? kSceneFilterFail : 0;
}

std::uint32_t sceneLevelSize(const MMSAddress& address, std::uint32_t level)
{
    // A highest index of 7 means 8 elements; a negative one gives 0, and a loop over the level
    // then does nothing.
    const std::int32_t high = address.getHighestIndex(level);
    return high < 0 ? 0u : static_cast<std::uint32_t>(high) + 1u;
}

HResult SceneFilterImplBaseForQZ::select(std::uint32_t fieldIndex, const void* bytes, std::uint32_t size)
{
    const HResult r = getFilter(fieldIndex)->selectData(bytes, size);
    // A refused selection turns the whole filter inactive, even when marks in the other masks are
    // still set.
    m_active = !hlib_failed(r);
    return m_active ? 0 : kSceneFilterFail;
}

bool SceneFilterImplBaseForQZ::hasSelection(std::uint32_t fieldIndex) const
{
    return m_active && getFilterConst(fieldIndex)->hasSelection();
}

AbstractFilter* SceneFilterImplBaseForQZ::getFilter(std::uint32_t fieldIndex)
{
    if (fieldIndex >= kMaskCount) {
        (void)hlib_dbgbrk(sourceFile(), __LINE__);
        return &m_masks[0];
    }
    return &m_masks[fieldIndex];
}

const AbstractFilter* SceneFilterImplBaseForQZ::getFilterConst(std::uint32_t fieldIndex) const
{
    if (fieldIndex >= kMaskCount) {
        (void)hlib_dbgbrk(sourceFile(), __LINE__);
        return &m_masks[0];
    }
    return &m_masks[fieldIndex];
}

HResult SceneFilterImplBaseForQZ::clear()
{
    clearMasks();
    return 0;
}

HResult SceneFilterImplBaseForQZ::setupMasks(bool fill)
{
    HResult result = 0;
    // Goes on after a failure so that the remaining masks still get their size; one failure is
    // enough for the result.
    for (std::uint32_t i = 0; i < kMaskCount; ++i) {
        if (hlib_failed(m_masks[i].create(m_fields, i, fill))) {
            result = kSceneFilterFail;
        } else if (fill) {
            (void)m_masks[i].selectAll();
        }
    }
    return result;
}

void SceneFilterImplBaseForQZ::clearMasks()
{
    for (AbstractFilter& mask : m_masks) {
        (void)mask.clearAll();
    }
    m_active = false;
}

HResult SceneFilterImplBaseForQZ::bindLive(MMSAddress* address, std::uint32_t fieldIndex, const char* path) const
{
    if (m_fields == nullptr) {
        address->clear();
        return kSceneFilterFail;
    }
    return sceneBind(address, m_fields->getField(fieldIndex), path);
}

HResult SceneFilterImplBaseForQZ::markAddress(std::uint32_t fieldIndex, const MMSAddress& address, bool set)
{
    if (address.depth() == 0 || fieldIndex >= kMaskCount) {
        return kSceneFilterFail;
    }
    const HResult r = set ? m_masks[fieldIndex].select(address) : m_masks[fieldIndex].deselect(address);
    // Deselecting leaves m_active as it is, so a filter that loses its last mark stays active
    // until clearMasks or a refused select.
    if (set && !hlib_failed(r)) {
        m_active = true;
    }
    return hlib_failed(r) ? kSceneFilterFail : 0;
}

HResult SceneFilterImplBaseForQZ::markAll(std::uint32_t fieldIndex, const char* path, bool set)
{
    MMSAddress address;
    if (hlib_failed(bindLive(&address, fieldIndex, path))) {
        return kSceneFilterFail;
    }
    sceneSetAllLevels(&address);
    return markAddress(fieldIndex, address, set);
}

HResult CopyPasteFilterImplForQZ::attach(const FieldCollection* fields, std::int32_t, MMS::Field*)
{
    if (m_fields != nullptr || fields == nullptr) {
        return kSceneFilterFail;
    }
    // Stored before the two calls below, which both need it; once set, it also blocks a second
    // attach.
    m_fields = fields;
    (void)setupMasks(false);
    (void)reset(0);
    return 0;
}

HResult CopyPasteFilterImplForQZ::reset(std::int32_t)
{
    if (m_fields == nullptr) {
        return kSceneFilterFail;
    }
    // markAll adds to the marks already there, so the old ones go first. The active flag falls
    // with them and rises again with the first path that gets marked.
    clearMasks();
    if (m_faderMode) {
        for (const char* path : kCopyPasteFaderRows) {
            (void)markAll(0, path, true);
        }
    } else {
        for (const char* path : kCopyPasteNameRows) {
            (void)markAll(0, path, true);
        }
    }
    return 0;
}

}  // namespace MMSFUNC

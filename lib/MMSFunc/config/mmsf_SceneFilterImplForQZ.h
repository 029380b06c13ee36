#pragma once

#include "mmsf_Filter.h"
#include "mmsf_MMSAddress.h"

#include "hlib_result.h"

#include <cstdint>

class HVariant;

namespace MMS {
class Field;
}

// What every scene filter of this console shares: the live field list, the
// field holding the settings, the active flag and the three protection masks
// (0 Mixing, 1 Processing, 2 FX). The rule implementations derive from it.
// No lock of its own: a filter belongs to the front that owns it, which is
// used under its list's lock.
namespace MMSFUNC {

class FieldCollection;

class SceneFilterImplBaseForQZ : public ISceneFilterImpl {
public:
    static constexpr std::uint32_t kMaskCount = 3;

    SceneFilterImplBaseForQZ() = default;
    ~SceneFilterImplBaseForQZ() override = default;
    SceneFilterImplBaseForQZ(const SceneFilterImplBaseForQZ&) = delete;
    SceneFilterImplBaseForQZ& operator=(const SceneFilterImplBaseForQZ&) = delete;

    // The mask's two-argument select: active on success, inactive and
    // 0x80000000 on refusal. No mark changes.
    [[nodiscard]] HResult select(std::uint32_t fieldIndex, const void* bytes, std::uint32_t size) override;
    [[nodiscard]] bool isActive() const override { return m_active; }
    [[nodiscard]] bool hasSelection(std::uint32_t fieldIndex) const override;
    // An index outside 0..2 reports a debug break and gives the Mixing mask.
    [[nodiscard]] AbstractFilter* getFilter(std::uint32_t fieldIndex) override;
    [[nodiscard]] const AbstractFilter* getFilterConst(std::uint32_t fieldIndex) const override;
    [[nodiscard]] HResult clear() override;

protected:
    // The source named in the debug break of a bad mask index.
    [[nodiscard]] virtual const char* sourceFile() const = 0;

    // Sizes the three masks to fields 0, 1 and 2, every mark set (fill) or none.
    [[nodiscard]] HResult setupMasks(bool fill);
    // Clears every mark and the active flag.
    void clearMasks();
    // Binds address to path in field fieldIndex of the list (no root name).
    [[nodiscard]] HResult bindLive(MMSAddress* address, std::uint32_t fieldIndex, const char* path) const;
    // Marks (or unmarks) every element the address covers in the mask of
    // fieldIndex; a marked address makes the filter active. 0x80000000 for an
    // unbound address.
    [[nodiscard]] HResult markAddress(std::uint32_t fieldIndex, const MMSAddress& address, bool set);
    // A row {field, path} with every element on every level.
    [[nodiscard]] HResult markAll(std::uint32_t fieldIndex, const char* path, bool set);

    const FieldCollection* m_fields = nullptr;
    MMS::Field* m_settings = nullptr;
    bool m_active = false;
    AbstractFilter m_masks[kMaskCount];
};

// Every element of the address's levels set to all elements.
void sceneSetAllLevels(MMSAddress* address);
// Reads one element (every level's index must be set). 0 or 0x80000000.
[[nodiscard]] HResult sceneReadValue(const MMSAddress& address, HVariant* out);
// The integer of one element, fallback when it cannot be read.
[[nodiscard]] std::int32_t sceneReadInt(const MMSAddress& address, std::int32_t fallback);
// Binds address to path in a field (no root name) and sets level 0..n-1.
[[nodiscard]] HResult sceneBind(MMSAddress* address, MMS::Field* field, const char* path);
// The number of elements of a level of the address (0 when unknown).
[[nodiscard]] std::uint32_t sceneLevelSize(const MMSAddress& address, std::uint32_t level);

// The filter of a channel paste: protects the channel names (ordinary
// paste), or the stereo and mono fader settings (fader mode).
class CopyPasteFilterImplForQZ final : public SceneFilterImplBaseForQZ {
public:
    explicit CopyPasteFilterImplForQZ(std::int32_t faderMode) : m_faderMode(faderMode != 0) {}

    // 0x80000000 when attached before; sets the masks up and resets.
    [[nodiscard]] HResult attach(const FieldCollection* fields, std::int32_t unused,
                                 MMS::Field* settingsField) override;
    [[nodiscard]] HResult reset(std::int32_t unused) override;

protected:
    [[nodiscard]] const char* sourceFile() const override { return "lib/MMSFunc/config/mmsf_CopyPasteFilterImplForQZ"; }

private:
    bool m_faderMode;
};

}  // namespace MMSFUNC

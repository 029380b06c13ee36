/*
 * Builds the masks that keep parts of a channel out of a library recall. attach binds the
 * addresses of the seven settings once; reset empties the masks, marks a fixed list of paths and
 * then adds the rows of each setting whose current value asks for protection. The settings are
 * read only in reset, so a changed setting takes effect at the next reset.
 */
#include "mmsf_LibraryFilterImplForQZ.h"

#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"

#include <new>

namespace MMSFUNC {

namespace {

constexpr HResult kLibraryFilterFail = 0x80000000u;

// Marked in field 0 whatever the settings say.
const char* const kLibraryAlwaysProtected[] = {
    "InputChannel/ToMix",   "InputChannel/ToStMix", "InputChannel/ToFX",    "InputChannel/SubGroup",
    "InputChannel/DCAGroup", "InputChannel/Fader",  "InputChannel/Library", "StInChannel/ToMix",
    "StInChannel/ToStMix",  "StInChannel/ToFX",     "StInChannel/DCAGroup", "StInChannel/Fader",
    "StInChannel/Library",  "FxRtnChannel/ToMix",   "FxRtnChannel/ToStMix", "FxRtnChannel/DCAGroup",
    "FxRtnChannel/Fader",   "FxRtnChannel/Library", "Group/ToMix",          "Group/ToFX",
    "Group/Fader",          "Mix/ToMatrix",         "Mix/Fader",            "Mix/Library",
    "StMix/ToMatrix",       "StMix/Fader",          "StMix/Library",        "Matrix/Fader",
    "Matrix/Library",       "Stereo/ToMatrix",      "Stereo/Fader",         "Stereo/Library",
    "Mono/ToMatrix",        "Mono/Fader",           "Mono/Library",         "DCA/Fader",
};

struct LibraryFilterRow {
    std::uint32_t field;
    const char* path;
};

// number repeats the row's own position, which is also the index into m_settingAddresses. Places
// of rows that are not filled have a null path and are skipped; "Name" uses all ten, so an
// eleventh row needs a larger array.
struct LibraryFilterSetting {
    std::uint32_t number;
    const char* path;
    bool protectWhenSet;  // false: the rows are protected while the value is 0
    LibraryFilterRow rows[10];
};

const LibraryFilterSetting kLibraryFilterSettings[LibraryFilterImplForQZ::kSettingCount] = {
    {0,
     "Library/QZ/Filter/HA",
     false,
     {{1, "BuiltIn/InputPort"}, {1, "Slot/InputPort"}, {0, "InputChannel/Input"}, {0, "StInChannel/Input"}}},
    {1, "Library/QZ/Filter/InputSelect", false, {{0, "InputChannel/Patch"}, {0, "StInChannel/Patch"}}},
    {2,
     "Library/QZ/Filter/Name",
     false,
     {{0, "InputChannel/Label"},
      {0, "StInChannel/Label"},
      {0, "FxRtnChannel/Label"},
      {0, "Group/Label"},
      {0, "Mix/Label"},
      {0, "StMix/Label"},
      {0, "Matrix/Label"},
      {0, "Stereo/Label"},
      {0, "Mono/Label"},
      {0, "DCA/Label"}}},
    {3, "Library/QZ/Filter/FX", false, {{2, "FX"}}},
    {4, "Library/QZ/Filter/InsFX", false, {{2, "InsFX"}}},
    {5, "Library/QZ/Filter/GEQ", false, {{0, "Mix/GEQ"}, {0, "Stereo/GEQ"}}},
    {6, "HAControl/On", true, {{1, "Slot/InputPort"}}},
};

}  // namespace

HResult LibraryFilterImplForQZ::attach(const FieldCollection* fields, std::int32_t, MMS::Field* settingsField)
{
    // m_fields doubles as the attached flag: it is set once and makes a second attach fail.
    if (m_fields != nullptr || fields == nullptr) {
        return kLibraryFilterFail;
    }
    m_fields = fields;
    m_settings = settingsField != nullptr ? settingsField : fields->getField(3);
    for (std::uint32_t i = 0; i < kSettingCount; ++i) {
        // A table row out of order is reported and left unbound, so that its value is not read
        // from another setting's address.
        if (kLibraryFilterSettings[i].number != i) {
            (void)hlib_dbgbrk(sourceFile(), __LINE__);
            continue;
        }
        (void)sceneBind(&m_settingAddresses[i], m_settings, kLibraryFilterSettings[i].path);
    }
    (void)setupMasks(false);
    return 0;
}

HResult LibraryFilterImplForQZ::reset(std::int32_t)
{
    if (m_fields == nullptr) {
        return kLibraryFilterFail;
    }
    // Marks are only added below, so those of the previous settings have to go first.
    clearMasks();
    for (const char* path : kLibraryAlwaysProtected) {
        (void)markAll(0, path, true);
    }
    for (std::uint32_t i = 0; i < kSettingCount; ++i) {
        const LibraryFilterSetting& setting = kLibraryFilterSettings[i];
        HVariant value;
        // Each setting is read at its first element.
        MMSAddress address = m_settingAddresses[i];
        // A setting that is unbound or cannot be read adds no protection.
        if (address.depth() == 0 || hlib_failed(sceneReadValue(address, &value))) {
            continue;
        }
        const bool set = value.toInt() != 0;
        // Example: GEQ at 0 gives set == false, equal to protectWhenSet, so Mix/GEQ and Stereo/GEQ
        // are marked; at 1 they are not. "HAControl/On" works the other way round: 1 marks
        // Slot/InputPort, even when the HA setting left it free.
        if (set != setting.protectWhenSet) {
            continue;
        }
        for (const LibraryFilterRow& row : setting.rows) {
            if (row.path != nullptr) {
                (void)markAll(row.field, row.path, true);
            }
        }
    }
    return 0;
}

}  // namespace MMSFUNC

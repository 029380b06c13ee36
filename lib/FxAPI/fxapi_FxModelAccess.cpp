/*
 * Binds the plug-in name and bank values of one effect to data handles and describes those values
 * through the row table of the type that the name selects. open resolves the handles, then
 * chooseEffectType turns the name into m_effectType, which getParamInfo and findIndex use to reach
 * the rows. A write passes from setValue through the optional hook and the range limit to the
 * handle. A change comes back through onChangeModelData, which either picks the type again or
 * hands the value's index to the callback. Without a known type, rows cannot be looked up and
 * setValue fails.
 */
#include "fxapi_FxModelAccess.h"

#include "hlib_debug.h"
#include "hlib_string.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace FXAPI {

namespace {

// Source named by the debug breaks of this module and of the name lookup.
constexpr const char* kFxAccessSource = "lib/FxAPI/fxapi_FxModelAccess";
constexpr const char* kFxParamInfoSource = "lib/FxAPI/fxapi_FxParamInfo";

// Longest library name written by open.
constexpr unsigned kFxLibraryNameLength = 24;
// The longest address built here is "/FX/InsFX:-2147483648/Param:0/Bank:0/Value:63", 45 characters
// and the terminator, so it fits even for an extreme effect number.
constexpr unsigned kFxAddressSize = 64;

// Leaves null in out on failure, so open can ignore the result code and test only the pointer. A
// handle obtained here has to be released by the caller.
HResult fxAccessResolve(ModelFramework::IModelDataCollection* collection, const char* address,
                        ModelFramework::IModelData** out)
{
    *out = nullptr;
    const HResult r = collection->getModelDataByPath(out, address, static_cast<unsigned>(std::strlen(address)));
    if (hlib_failed(r)) {
        *out = nullptr;
    }
    return r;
}

// The integer of a value written by a caller: integers as they are, finite
// floats rounded; false for texts, blocks and empty values.
bool fxAccessIntegerOf(const HVariant& value, std::int64_t* out)
{
    switch (value.getType()) {
    case HVariant::Int32:
    case HVariant::UInt32:
        *out = value.toInt();
        return true;
    case HVariant::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            return false;
        }
        // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. The result
        // saturates at the 32-bit limits, so 1e12 becomes 2147483647, because converting a double
        // outside the integer's range is undefined and setValue later narrows the result to int.
        const double r = std::round(d);
        if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) {
            *out = r < 0 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
        } else {
            *out = static_cast<std::int64_t>(r);
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

FxModelAccess::FxModelAccess() = default;

FxModelAccess::~FxModelAccess()
{
    releaseHandles();
}

void FxModelAccess::setModelDataCollection(ModelFramework::IModelDataCollection* collection)
{
    // The callback is cleared here, so setCallback has to come after this call. Handles bound by
    // an earlier open stay bound until the next open or the destructor.
    m_collection = collection;
    m_callback = nullptr;
}

// Can be called repeatedly: each pointer becomes null once released, and null pointers are
// skipped. The observer is removed before the release because the handle may no longer be used
// after it.
void FxModelAccess::releaseHandles()
{
    if (m_pluginName != nullptr) {
        (void)m_pluginName->removeObserver(this);
        (void)m_pluginName->release();
        m_pluginName = nullptr;
    }
    for (ModelFramework::IModelData*& handle : m_values) {
        if (handle != nullptr) {
            (void)handle->removeObserver(this);
            (void)handle->release();
            handle = nullptr;
        }
    }
    m_effectType = -1;
}

void FxModelAccess::chooseEffectType()
{
    // Starting from -1 means that a missing or unknown plug-in name leaves no type, instead of
    // keeping the rows of the previous effect.
    m_effectType = -1;
    if (m_pluginName == nullptr) {
        return;
    }
    // The local variant must live until the lookup is done, since toString yields a pointer to
    // text rather than a copy. findFxEffectType accepts null and returns -1 for it.
    const HVariant name = m_pluginName->getValue(false, nullptr, nullptr);
    m_effectType = findFxEffectType(name.toString());
}

HResult FxModelAccess::open(EffectSlot slot, int effectNumber, OpenMode mode)
{
    if (m_collection == nullptr) {
        return FXAPI_E_FAIL;
    }
    // Handles of the previous effect go first; the resolves below overwrite the members, which
    // would otherwise lose references still to be released.
    releaseHandles();

    const char* unit = slot == EffectSlot::Insert ? "InsFX" : "FX";
    char address[kFxAddressSize];
    (void)hlib_snprintf(address, sizeof(address), nullptr, "/FX/%s:%d/Param:0/PluginName:0", unit, effectNumber);
    (void)fxAccessResolve(m_collection, address, &m_pluginName);
    // The plug-in name is the one handle that open insists on. A missing library name or bank
    // value is tolerated and leaves a null pointer that later code tests for.
    if (m_pluginName == nullptr) {
        hlib_dbgbrk(kFxAccessSource, __LINE__);
        releaseHandles();
        return FXAPI_E_FAIL;
    }
    ModelFramework::IModelData* libraryName = nullptr;
    (void)hlib_snprintf(address, sizeof(address), nullptr, "/FX/%s:%d/Param:0/LibraryName:0", unit, effectNumber);
    (void)fxAccessResolve(m_collection, address, &libraryName);
    for (int i = 0; i < FX_VALUE_COUNT; ++i) {
        (void)hlib_snprintf(address, sizeof(address), nullptr, "/FX/%s:%d/Param:0/Bank:0/Value:%d", unit, effectNumber, i);
        (void)fxAccessResolve(m_collection, address, &m_values[i]);
    }

    // The type must be known before the defaults are written, because getParamInfo looks them up
    // through m_effectType.
    chooseEffectType();

    if (mode == OpenMode::WriteDefaults) {
        // Values beyond the type's rows are set to 0: ReverbHall has rows 0 to 6, so values 7 to
        // 63 are cleared. With an unknown type all the bound values become 0. These writes go
        // straight to the handles and run no write hook.
        for (int i = 0; i < FX_VALUE_COUNT; ++i) {
            if (m_values[i] != nullptr) {
                const FxParamInfo* row = getParamInfo(i);
                (void)m_values[i]->setValue(HVariant(static_cast<std::int32_t>(row != nullptr ? row->defaultValue : 0)),
                                            0);
            }
        }
        if (libraryName != nullptr) {
            const HVariant plugin = m_pluginName->getValue(false, nullptr, nullptr);
            const char* text = plugin.toString();
            (void)libraryName->setValue(HVariant(text != nullptr ? text : "", static_cast<int>(kFxLibraryNameLength)),
                                        0);
        }
    }
    // The library name is needed only during open, so its handle is released here and never
    // observed.
    if (libraryName != nullptr) {
        (void)libraryName->release();
    }

    // Observing starts after the defaults are written, so this object is not yet registered as
    // observer while open itself writes.
    for (ModelFramework::IModelData* handle : m_values) {
        if (handle != nullptr) {
            (void)handle->addObserver(this);
        }
    }
    (void)m_pluginName->addObserver(this);
    return FXAPI_OK;
}

const FxParamInfo* FxModelAccess::getParamInfo(int n) const
{
    const FxEffectType* type = getFxEffectType(m_effectType);
    // The lower bound also catches huge unsigned indexes that turned negative in the callers' cast
    // to int. The last test keeps a row number usable as an index into m_values.
    if (type == nullptr || n < 0 || n >= type->rowCount || n >= FX_VALUE_COUNT) {
        return nullptr;
    }
    return &type->rows[n];
}

void FxModelAccess::setCallback(ModelFramework::ISimpleModelAccessCallback* callback)
{
    m_callback = callback;
}

const char* FxModelAccess::getName()
{
    return "FxModel";
}

// Sets out to 0 even on failure, so callers must check the result to tell a miss from parameter 0.
// With MonoDelay bound, both "MonoDelay/Tempo" and "Tempo" give 7.
HResult FxModelAccess::findIndex(int* out, const char* name)
{
    if (out != nullptr) {
        *out = 0;
    }
    const FxEffectType* type = getFxEffectType(m_effectType);
    if (out == nullptr || name == nullptr || type == nullptr) {
        return FXAPI_E_FAIL;
    }
    const char* parameter = name;
    const char* slash = std::strchr(name, '/');
    if (slash != nullptr) {
        // "Type/Parameter": the type part (at most 31 characters) must be the
        // current effect's type.
        const std::size_t typeLength = static_cast<std::size_t>(slash - name);
        // The lengths are compared first because strncmp over typeLength characters alone would
        // accept a mere prefix, such as "Mono" for MonoDelay.
        if (typeLength >= FX_NAME_LENGTH || std::strlen(type->name) != typeLength ||
            std::strncmp(type->name, name, typeLength) != 0) {
            hlib_dbgbrk(kFxParamInfoSource, __LINE__);
            return FXAPI_E_FAIL;
        }
        parameter = slash + 1;
    }
    for (int i = 0; i < type->rowCount; ++i) {
        if (std::strncmp(type->rows[i].name, parameter, FX_NAME_LENGTH) == 0) {
            // The table position serves as the bank index, so a row whose own number disagrees is
            // refused rather than bound to the wrong value.
            if (type->rows[i].number != i) {
                hlib_dbgbrk(kFxParamInfoSource, __LINE__);
                return FXAPI_E_FAIL;
            }
            *out = i;
            return FXAPI_OK;
        }
    }
    return FXAPI_E_FAIL;
}

std::uint32_t FxModelAccess::getCount()
{
    // This is the size of the bank, not the number of rows of the type; for indexes past the last
    // row, getParameterName returns null and getType 0.
    return FX_VALUE_COUNT;
}

const char* FxModelAccess::getParameterName(std::uint32_t index)
{
    const FxParamInfo* row = getParamInfo(static_cast<int>(index));
    return row != nullptr ? row->name : nullptr;
}

std::uint32_t FxModelAccess::getType(std::uint32_t index)
{
    const FxParamInfo* row = getParamInfo(static_cast<int>(index));
    return row != nullptr ? fxMemoryTypeCode(row->type) : 0;
}

HResult FxModelAccess::getMinimum(std::uint32_t index, HVariant* out)
{
    const FxParamInfo* row = getParamInfo(static_cast<int>(index));
    if (row == nullptr || out == nullptr) {
        return FXAPI_E_FAIL;
    }
    *out = static_cast<std::int32_t>(row->minimum);
    return FXAPI_OK;
}

HResult FxModelAccess::getMaximum(std::uint32_t index, HVariant* out)
{
    const FxParamInfo* row = getParamInfo(static_cast<int>(index));
    if (row == nullptr || out == nullptr) {
        return FXAPI_E_FAIL;
    }
    *out = static_cast<std::int32_t>(row->maximum);
    return FXAPI_OK;
}

HResult FxModelAccess::getDefault(std::uint32_t index, HVariant* out)
{
    const FxParamInfo* row = getParamInfo(static_cast<int>(index));
    if (row == nullptr || out == nullptr) {
        return FXAPI_E_FAIL;
    }
    *out = static_cast<std::int32_t>(row->defaultValue);
    return FXAPI_OK;
}

HResult FxModelAccess::getNominal(std::uint32_t index, HVariant* out)
{
    const FxParamInfo* row = getParamInfo(static_cast<int>(index));
    // Rows without a nominal value fail here, which lets the caller distinguish them from rows
    // whose nominal value is 0.
    if (row == nullptr || out == nullptr || row->hasNominal == 0) {
        return FXAPI_E_FAIL;
    }
    *out = static_cast<std::int32_t>(row->nominal);
    return FXAPI_OK;
}

HResult FxModelAccess::getScaling(std::uint32_t index, int* out)
{
    // Unlike the getters for the range, this one stores a neutral scaling of 1 even when it fails
    // for lack of a row.
    const FxParamInfo* row = getParamInfo(static_cast<int>(index));
    if (out != nullptr) {
        *out = row != nullptr ? row->scaling : 1;
    }
    return row != nullptr && out != nullptr ? FXAPI_OK : FXAPI_E_FAIL;
}

HResult FxModelAccess::getStep(std::uint32_t index, HVariant* out)
{
    const FxParamInfo* row = getParamInfo(static_cast<int>(index));
    if (row == nullptr || out == nullptr) {
        return FXAPI_E_FAIL;
    }
    *out = static_cast<std::int32_t>(row->step);
    return FXAPI_OK;
}

const char* FxModelAccess::getUnit(std::uint32_t index)
{
    const FxParamInfo* row = getParamInfo(static_cast<int>(index));
    return row != nullptr ? row->unit : nullptr;
}

HResult FxModelAccess::getKind(std::uint32_t index, int* out)
{
    const FxParamInfo* row = getParamInfo(static_cast<int>(index));
    if (out != nullptr) {
        *out = row != nullptr ? row->kind : 0;
    }
    return row != nullptr && out != nullptr ? FXAPI_OK : FXAPI_E_FAIL;
}

HResult FxModelAccess::setValue(std::uint32_t index, const HVariant& value, unsigned writer, bool useHook)
{
    if (m_collection == nullptr) {
        return FXAPI_E_FAIL;
    }
    // Limiting the index before the cast keeps large unsigned values positive; getParamInfo then
    // refuses FX_VALUE_COUNT itself.
    const FxParamInfo* row = getParamInfo(static_cast<int>(index < FX_VALUE_COUNT ? index : FX_VALUE_COUNT));
    std::int64_t v = 0;
    if (row == nullptr || !fxAccessIntegerOf(value, &v)) {
        return FXAPI_E_FAIL;
    }
    // The hook sees the rounded value before it is limited to the range. If it returns false,
    // nothing more is written here and the call still reports success.
    if (useHook && row->writeHook != nullptr &&
        !row->writeHook(this, static_cast<int>(index), static_cast<int>(v), writer)) {
        return FXAPI_OK;
    }
    // For a HPF row with range 0 to 104, a float of 104.6 was rounded to 105 and is stored as 104.
    v = v < row->minimum ? row->minimum : (v > row->maximum ? row->maximum : v);
    ModelFramework::IModelData* handle = m_values[index];
    if (handle == nullptr) {
        return FXAPI_E_FAIL;
    }
    return hlib_failed(handle->setValue(HVariant(static_cast<std::int32_t>(v)), writer)) ? FXAPI_E_FAIL : FXAPI_OK;
}

HResult FxModelAccess::getValue(std::uint32_t index, HVariant* out, unsigned /*option*/)
{
    // Reading needs only a bound handle, not a row, so values past the type's last row can be read
    // although setValue refuses them.
    if (out == nullptr || index >= FX_VALUE_COUNT || m_values[index] == nullptr) {
        return FXAPI_E_FAIL;
    }
    HResult err = 0;
    *out = m_values[index]->getValue(false, nullptr, &err);
    return hlib_failed(err) ? FXAPI_E_FAIL : FXAPI_OK;
}

HResult FxModelAccess::onChangeModelData(ModelFramework::IModelData* sender, unsigned reason)
{
    if (sender == nullptr || reason != 1) {
        // Detach notices (reason 16): the handles stay held until released.
        return FXAPI_OK;
    }
    // A new plug-in name swaps the row table at once, but the callback is not told; names, ranges
    // and units asked for afterwards are those of the new type.
    if (sender == m_pluginName) {
        chooseEffectType();
        return FXAPI_OK;
    }
    // The position of the handle is the index reported. Unbound entries are null and cannot match,
    // since sender was checked above.
    for (std::uint32_t i = 0; i < FX_VALUE_COUNT; ++i) {
        if (m_values[i] == sender) {
            if (m_callback != nullptr) {
                (void)m_callback->onChangeValue(i);
            }
            break;
        }
    }
    return FXAPI_OK;
}

}  // namespace FXAPI

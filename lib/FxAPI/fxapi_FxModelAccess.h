#pragma once

#include "fxapi_FxParamInfo.h"
#include "fxapi_result.h"

#include "IModelData.h"
#include "SimpleModelCore.h"

#include <cstdint>

// The flat model of one effect: the 64 anonymous values of an effect bank in
// the parameter memory, exposed as the named parameters of the effect's
// type (a SimpleModelCore serves it to the widgets). Writes with useHook run
// the row's write hook first, which keeps dependent values in step (tempo
// sync, linked thresholds and crossovers, left/right delay link).
//
// Ownership: the model collection and the callback are not owned; the
// handles of the plug-in name and the 64 values are. Threads: the GUI thread
// only (the collection's processChanges calls back in that thread).
namespace FXAPI {

class FxModelAccess : public ModelFramework::ISimpleModelAccess, public ModelFramework::IModelDataObserver {
public:
    // Kind of effect bound by open.
    enum class EffectSlot { Rack, Insert };
    // Whether open resets the bank to the type's defaults.
    enum class OpenMode { Keep, WriteDefaults };

    FxModelAccess();
    // Stops observing and releases every handle.
    ~FxModelAccess() override;
    FxModelAccess(const FxModelAccess&) = delete;
    FxModelAccess& operator=(const FxModelAccess&) = delete;

    // Stores the collection that resolves addresses and forgets the callback.
    void setModelDataCollection(ModelFramework::IModelDataCollection* collection);

    // Binds to rack effect ("/FX/FX:n/...") or insert effect
    // ("/FX/InsFX:n/...") effectNumber: its plug-in name, library name and
    // the 64 bank values. 0, or FXAPI_E_FAIL without collection or when the
    // plug-in name cannot be bound (the object is then unbound).
    [[nodiscard]] HResult open(EffectSlot slot, int effectNumber, OpenMode mode);

    // Index 0..19 of the current effect type, -1 for none.
    [[nodiscard]] int getEffectType() const { return m_effectType; }
    // The current type's row n, or null.
    [[nodiscard]] const FxParamInfo* getParamInfo(int n) const;

    // ISimpleModelAccess
    void setCallback(ModelFramework::ISimpleModelAccessCallback* callback) override;
    const char* getName() override;
    // "Type/Parameter" (the type must be the current one) or "Parameter".
    HResult findIndex(int* out, const char* name) override;
    std::uint32_t getCount() override;
    const char* getParameterName(std::uint32_t index) override;
    std::uint32_t getType(std::uint32_t index) override;
    HResult getMinimum(std::uint32_t index, HVariant* out) override;
    HResult getMaximum(std::uint32_t index, HVariant* out) override;
    HResult getDefault(std::uint32_t index, HVariant* out) override;
    HResult getNominal(std::uint32_t index, HVariant* out) override;
    HResult getScaling(std::uint32_t index, int* out) override;
    HResult getStep(std::uint32_t index, HVariant* out) override;
    const char* getUnit(std::uint32_t index) override;
    HResult getKind(std::uint32_t index, int* out) override;
    // writer: the writer code of the write; useHook: run the row's write
    // hook first. The value (an integer; a finite float is rounded, other
    // types are refused) is limited to the row's range.
    HResult setValue(std::uint32_t index, const HVariant& value, unsigned writer, bool useHook) override;
    // option: not used (a read never consumes change flags).
    HResult getValue(std::uint32_t index, HVariant* out, unsigned option) override;

    // IModelDataObserver
    HResult onChangeModelData(ModelFramework::IModelData* sender, unsigned reason) override;

private:
    void releaseHandles();
    void chooseEffectType();

    ModelFramework::IModelDataCollection* m_collection = nullptr;
    ModelFramework::ISimpleModelAccessCallback* m_callback = nullptr;
    ModelFramework::IModelData* m_pluginName = nullptr;
    ModelFramework::IModelData* m_values[FX_VALUE_COUNT] = {};
    int m_effectType = -1;
};

}  // namespace FXAPI

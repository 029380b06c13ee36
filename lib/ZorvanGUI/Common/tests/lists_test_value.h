/*
 * Puts one variant and a scaling factor behind the IModelData interface, so a widget can read a
 * value with no model running. Default, nominal, minimum and maximum all answer with that same
 * variant, so they carry no real limits. Observers are accepted but not kept: changing the public
 * fields notifies nobody, and the object has to be handed over again.
 */
#pragma once

// One parameter value with its scaling factor, handed straight to a widget's
// parameter slot (modelValueChangedEvent) by the curve tests, the
// "zorvan-lists" scene and the list benchmarks. Read-only: setValue refuses.

#include "IModelData.h"
#include "hlib_variant.h"

#include <vector>

namespace ZvListsTest {

class Value : public ModelFramework::IModelData {
public:
    explicit Value(const HVariant& v = HVariant(), int scalingFactor = 100) : value(v), scaling(scalingFactor) {}
    int getStatus() override { return 0; }
    bool isWritable(unsigned) override { return false; }
    int getType(HResult* = nullptr) override { return value.getType(); }
    const char* getAddress(HResult* = nullptr) override { return "/Test:0"; }
    // The length of "/Test:0" without its terminator; keep the two in step.
    unsigned getAddressSize(HResult* = nullptr) override { return 7; }
    HResult getIndices(std::vector<unsigned>&) override { return 0; }
    HResult setValue(const HVariant&, unsigned = 0) override { return 0x80000000u; }
    // The optional output pointers are left unwritten, so a caller must set them beforehand.
    HVariant getValue(bool = false, unsigned char* = nullptr, HResult* = nullptr) override { return value; }
    HVariant getDefault(HResult* = nullptr) override { return value; }
    HVariant getNominal(HResult* = nullptr) override { return value; }
    HVariant getMinimum(HResult* = nullptr) override { return value; }
    HVariant getMaximum(HResult* = nullptr) override { return value; }
    int getScaling(HResult* = nullptr) override { return scaling; }
    HVariant getStep(HResult* = nullptr) override { return HVariant(std::int32_t(1)); }
    int getKind(HResult* = nullptr) override { return 0; }
    HResult addObserver(ModelFramework::IModelDataObserver*) override { return 0; }
    HResult removeObserver(ModelFramework::IModelDataObserver*) override { return 0; }
    HResult release() override { return 0; }

    HVariant value;
    int scaling;
};

}  // namespace ZvListsTest

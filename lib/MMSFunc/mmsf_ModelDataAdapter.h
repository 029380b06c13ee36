#pragma once

#include "IModelData.h"

#include <string>
#include <vector>

// Lets a parameter address stand where the model framework expects one bound
// parameter: a widget that works on model data can be pointed at any memory
// parameter without a model core. Every operation forwards to the address;
// every failure becomes the framework's not-available code 0x8000000c. There
// is no change notification.
//
// The address is not owned: its creator keeps it alive longer than the
// adapter, and re-binding or re-indexing it changes the answers at once. The
// creator also destroys the adapter (release does nothing). Same thread rules
// as the address: one thread at a time.
namespace MMSFUNC {

class MMSAddress;

class ModelDataAdapter : public ModelFramework::IModelData {
public:
    explicit ModelDataAdapter(MMSAddress* address) : m_address(address) {}
    ~ModelDataAdapter() override = default;
    ModelDataAdapter(const ModelDataAdapter&) = delete;
    ModelDataAdapter& operator=(const ModelDataAdapter&) = delete;

    // 3 when ready (address present and bound), -1 otherwise.
    int getStatus() override;
    bool isWritable(unsigned writer) override;
    // The framework's type bit (1 int8 ... 128 floating, 256 no type).
    int getType(HResult* err = nullptr) override;
    // The address text; stays valid until the next call or the adapter's end.
    const char* getAddress(HResult* err = nullptr) override;
    unsigned getAddressSize(HResult* err = nullptr) override;
    // The element index of every level (the vector is emptied first).
    HResult getIndices(std::vector<unsigned>& indices) override;
    HResult setValue(const HVariant& value, unsigned writer = 0) override;
    HVariant getValue(bool clear = false, unsigned char* writerOut = nullptr, HResult* err = nullptr) override;
    HVariant getDefault(HResult* err = nullptr) override;
    HVariant getNominal(HResult* err = nullptr) override;
    HVariant getMinimum(HResult* err = nullptr) override;
    HVariant getMaximum(HResult* err = nullptr) override;
    int getScaling(HResult* err = nullptr) override;
    HVariant getStep(HResult* err = nullptr) override;
    int getKind(HResult* err = nullptr) override;
    HResult addObserver(ModelFramework::IModelDataObserver* observer) override;
    HResult removeObserver(ModelFramework::IModelDataObserver* observer) override;
    HResult release() override;

private:
    [[nodiscard]] bool isReady() const;
    using Attribute = HResult (MMSAddress::*)(HVariant*) const;
    HVariant readAttribute(Attribute attribute, HResult* err);

    MMSAddress* m_address;
    std::string m_text;
};

}  // namespace MMSFUNC

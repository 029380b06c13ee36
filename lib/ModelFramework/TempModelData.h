#pragma once

#include "IModelData.h"

namespace ModelFramework {

// The handle GUI code keeps: holds one request of an IModelData and releases
// it when destroyed or reset (reset takes over a new request, also one that
// answered the same handle, and gives the old one back). Without a handle
// every operation answers a neutral value and err 0x8000000c.
class TempModelData : public IModelData {
public:
    explicit TempModelData(IModelData* data = nullptr) : m_data(data) {}
    ~TempModelData() override;
    TempModelData(const TempModelData&) = delete;
    TempModelData& operator=(const TempModelData&) = delete;

    void reset(IModelData* data = nullptr);
    [[nodiscard]] bool isValid() const { return m_data != nullptr; }
    [[nodiscard]] IModelData* get() const { return m_data; }

    int getStatus() override;
    bool isWritable(unsigned writer) override;
    int getType(HResult* err = nullptr) override;
    const char* getAddress(HResult* err = nullptr) override;
    unsigned getAddressSize(HResult* err = nullptr) override;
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
    HResult addObserver(IModelDataObserver* observer) override;
    HResult removeObserver(IModelDataObserver* observer) override;
    // Releases the held handle and forgets it; 0x8000000c when none is held.
    HResult release() override;

private:
    IModelData* m_data;
};

}  // namespace ModelFramework

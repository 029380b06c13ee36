#pragma once

#include "IModelData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ModelFramework {

// The handle that the models hand out. Created and destroyed by its model
// (destroyed by release() once it has no observers and is not notifying).
class Private_ModelData : public IModelData {
public:
    Private_ModelData(IPrivate_ModelDataInterface* core, int status, const char* addressText,
                      const std::uint32_t* indexAddress, std::uint32_t wordCount);
    ~Private_ModelData() override;
    Private_ModelData(const Private_ModelData&) = delete;
    Private_ModelData& operator=(const Private_ModelData&) = delete;

    int getStatus() override { return m_status; }
    bool isWritable(unsigned writer) override;
    int getType(HResult* err) override;
    const char* getAddress(HResult* err) override;
    unsigned getAddressSize(HResult* err) override;
    HResult getIndices(std::vector<unsigned>& indices) override;
    HResult setValue(const HVariant& value, unsigned writer) override;
    HVariant getValue(bool clear, unsigned char* writerOut, HResult* err) override;
    HVariant getDefault(HResult* err) override;
    HVariant getNominal(HResult* err) override;
    HVariant getMinimum(HResult* err) override;
    HVariant getMaximum(HResult* err) override;
    int getScaling(HResult* err) override;
    HVariant getStep(HResult* err) override;
    int getKind(HResult* err) override;
    HResult addObserver(IModelDataObserver* observer) override;
    HResult removeObserver(IModelDataObserver* observer) override;
    HResult release() override;

    // Model side: tells every observer (observers added during the pass wait
    // for the next one).
    void notify(unsigned reason);
    // Model side: the model goes away. Status -1, observers told reason 16,
    // then released (destroyed when nobody observes it).
    void detach();
    [[nodiscard]] const std::vector<std::uint32_t>& indexAddress() const { return m_indexAddress; }
    [[nodiscard]] bool hasObservers() const;

private:
    struct ObserverEntry {
        IModelDataObserver* observer;
        bool armed;
    };
    // 0 when the handle may ask its model, else the code for the caller.
    [[nodiscard]] HResult readCheck() const;

    int m_status;
    std::string m_address;
    std::string m_accessName;
    IPrivate_ModelDataInterface* m_core;
    std::vector<std::uint32_t> m_indexAddress;
    bool m_notifying = false;
    std::vector<ObserverEntry> m_observers;
};

}  // namespace ModelFramework

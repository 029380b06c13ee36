#pragma once

#include "IModelData.h"

#include "mms_ElementHandle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MMS {
class Field;
}

namespace ModelFramework {

// The handle that the models hand out, one per address. Every request that
// answers it counts one holder, and every release() gives one back: the
// handle ends when no holder and no observer is left and it is not
// notifying (a handle that only observers kept ends at its model's next
// change notice of the address or with the model). Its model creates it
// with one holder and is told when it ends.
//
// A parameter handle of a model over an MMS::Field (ModelCore) may keep its
// element located (locateThrough): its writes and reads then go to the
// element found once, with the same user-level gate, results and writer as
// the model's writes by index address. The field renews the located element
// after a reload or a new definition; one that cannot be found answers as a
// lookup by ids would, and is looked for again on the next use.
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

    // Model side: one more holder (a further request of the address).
    void addHolder() { ++m_holders; }
    // Model side: writes and reads go through the element located in field
    // (its root rootName, which must stay while the handle is attached; the
    // address's levels as the model's depth gives them). Null field: by
    // index address through the model.
    void locateThrough(MMS::Field* field, const char* rootName);
    // Model side: tells every observer (observers added during the pass wait
    // for the next one). A holder may release inside the pass; the handle
    // then ends at the next endIfUnused.
    void notify(unsigned reason);
    // Model side: ends the handle when no holder and no observer is left and
    // it is not notifying; true when it ended (the pointer is gone).
    bool endIfUnused();
    // Model side: the model goes away. Status -1, observers told reason 16;
    // ends at once when unused, else with its last holder.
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
    // The element located once (locateThrough), located first when it is not.
    [[nodiscard]] HResult locate();
    HResult setLocatedValue(const HVariant& value, unsigned writer);
    HVariant getLocatedValue(bool clear, unsigned char* writerOut, HResult* err);

    int m_status;
    std::string m_address;
    std::string m_accessName;
    IPrivate_ModelDataInterface* m_core;
    std::vector<std::uint32_t> m_indexAddress;
    std::uint32_t m_holders = 1;
    bool m_notifying = false;
    std::vector<ObserverEntry> m_observers;
    MMS::Field* m_locatingField = nullptr;
    const char* m_locatingRoot = nullptr;
    MMS::ElementHandle m_located;
};

// The framework's debug checks of handle use, on when the environment
// variable ZV_MODEL_CHECKS is set to a value other than "0" (read once), or
// by setHandleChecks. Each finding is printed on stderr with the handle's
// address and counted: a release by no holder (then the program aborts: the
// caller holds a handle it does not own) and a handle still held when its
// model goes. The count is process-wide; GUI thread only.
[[nodiscard]] bool handleChecksEnabled();
void setHandleChecks(bool on);
[[nodiscard]] std::uint32_t handleCheckFindings();

}  // namespace ModelFramework

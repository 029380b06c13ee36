#pragma once

#include "ZorvanChInfo.h"

#include "IModelData.h"
#include "hlib_result.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace MMSFUNC {
class RecursiveMutex;
}

// The members of every DCA, computed from the DCA-assign parameters of the
// "Mixing" field, and the change hub of the fader banks: node changes of the
// assign parameters and of the custom bank's strip sources mark the list
// dirty; the next update rebuilds it, tells the data callbacks and marks every
// fader-bank callback pending; each thread's pending fader-bank callbacks are
// called only by an update made in that thread.
//
// One list per process (getInstance). The "DCAChList" lock (re-entrant)
// guards the callback lists and the member lists; finalize deletes it, after
// which the list works without locking.
namespace FaderBank {

class DCAChList : public ModelFramework::IModelNodeObserver {
public:
    class IDataChangeCallback {
    public:
        virtual HResult onDCAMembersChanged() = 0;
        virtual ~IDataChangeCallback() = default;
    };
    class IFaderBankChangedCallback {
    public:
        virtual HResult onFaderBankChanged(std::int32_t selectedBank) = 0;
        virtual ~IFaderBankChangedCallback() = default;
    };

    static DCAChList& getInstance();

    HResult onChangeModelNode(ModelFramework::IModelDataCollection* sender, const std::uint32_t* indexAddress,
                              std::uint32_t wordCount, unsigned reason) override;
    ~DCAChList() override;
    DCAChList(const DCAChList&) = delete;
    DCAChList& operator=(const DCAChList&) = delete;

    // Once: 0x80000000 for none or when a collection is set already. Observes
    // the custom bank sources of the current model and the three assign
    // parameters, then rebuilds (update).
    [[nodiscard]] HResult setModelDataCollection(ModelFramework::IModelDataCollection* collection);
    // The end of the collection set before (its GUI system goes away): stops
    // observing it and forgets it, so that the next GUI system can set its
    // own; the callbacks stay registered and the lists are marked dirty.
    // 0x80000000 for a collection other than the one set.
    HResult releaseModelDataCollection(ModelFramework::IModelDataCollection* collection);
    // A copy of the DCA's members; empty for an index beyond the lists.
    void getMembers(std::vector<ZORVAN::ZorvanChInfo>* out, std::uint32_t dca);
    [[nodiscard]] HResult addDataChangeCallback(IDataChangeCallback* callback);
    [[nodiscard]] HResult removeDataChangeCallback(IDataChangeCallback* callback);
    // Registered under the calling thread's task id.
    [[nodiscard]] HResult addFaderBankChangedCallback(IFaderBankChangedCallback* callback);
    [[nodiscard]] HResult removeFaderBankChangedCallback(IFaderBankChangedCallback* callback);
    HResult markFaderBankChanged(std::uint16_t taskId);
    HResult markAllFaderBankChanged();
    HResult setDirty();
    // Rebuilds when dirty, then calls the calling thread's pending fader-bank
    // callbacks with the selected bank. 0x80000000 for a thread without task
    // id (after the rebuild step).
    HResult update();
    void finalize();

    // Test and tool aid: forgets the collection (so that another can be set,
    // without telling the old one, which may be gone) and every callback; the
    // lists are marked dirty.
    void resetForTest();

    // The calling thread's 16-bit task id; false when it has none.
    static bool currentTaskId(std::uint16_t* out);

private:
    struct BankEntry {
        bool pending;
        IFaderBankChangedCallback* callback;
    };
    class Locker;

    DCAChList();
    HResult rebuild(std::uint32_t dca);
    std::int32_t readSelectedBank();

    std::vector<IDataChangeCallback*> m_dataCallbacks;
    std::multimap<std::uint16_t, BankEntry> m_bankCallbacks;
    bool m_dirty = true;
    ModelFramework::IModelDataCollection* m_collection = nullptr;
    // The index addresses observed in m_collection.
    std::vector<std::array<std::uint32_t, 16>> m_observed;
    std::unique_ptr<MMSFUNC::RecursiveMutex> m_lock;
    std::vector<std::vector<ZORVAN::ZorvanChInfo>> m_members;
};

}  // namespace FaderBank

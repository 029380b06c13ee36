#pragma once

#include "hlib_result.h"
#include "mmsf_Exclusive.h"

#include <cstdint>

// The console's two scene banks ("BankA", "BankB", 100 scenes each) and the
// routing of the scene operations that change the memory: they run in the
// device-control thread, and while the editor is synchronised with a console
// recalls and recall-undos go to the "Sync" thread, which passes them on to
// the console. Views reach the lists through ZorvanSceneListFacade.
//
// Threads: open, close and check from the device-control thread; the facade
// and the list operations from any thread (every list operation runs under
// the shared "SceneList" lock).
namespace ZORVAN {

class ZorvanSceneList : public MMSFUNC::ExclusiveSceneList {
public:
    explicit ZorvanSceneList(std::uint32_t bank) : m_bank(bank) {}
    ~ZorvanSceneList() override = default;

    [[nodiscard]] std::uint32_t getBankIndex() const { return m_bank; }

    // Outside the editor and outside the device-control thread: posted to
    // "DeviceControl" ("Scene"/"Store"/"Do"); a failed post raises
    // "WMID_OPERATION_BUSY" and answers 0x80000000. Otherwise the list's own
    // store in the calling thread. storeSource is the "SubscribedID", source
    // the "Factor".
    [[nodiscard]] HResult store(const char* itemName, const char* title, const char* comment, const char* owner,
                                std::int32_t storeSource, std::int32_t source, std::int32_t option1,
                                std::int32_t option2) override;
    // Synchronised editor: "Scene"/"Recall"/"Start" with the number text to
    // "Sync". Connecting: "WMID_OPERATION_BUSY", 0x80000000. Otherwise in the
    // device-control thread (a second recall while one runs there:
    // 0x80000000), posted there from any other thread.
    [[nodiscard]] HResult recall(const MMSFUNC::ListItemHandle& handle, std::int32_t source, std::int32_t option1,
                                 std::int32_t option2) override;
    // Routed as recall; the device-control thread performs the undo.
    [[nodiscard]] HResult recallUndo(bool queryOnly, std::int32_t source, std::int32_t subscribeId);
    [[nodiscard]] HResult undoRecall(bool queryOnly, std::int32_t source) override
    {
        return recallUndo(queryOnly, source, 0);
    }
    // False (and "WMID_SCENEOPE_REFUSED") while an initial scene-directory
    // synchronisation with a console is pending in either direction.
    [[nodiscard]] bool isReady() override;

private:
    std::uint32_t m_bank;
};

// 0x80000000 when open already, or when a part cannot be made (then nothing
// stays open). directory null: ".". Each bank's folder is directory + "/" +
// bank name.
[[nodiscard]] HResult openSceneLists(const char* directory, MMSFUNC::ILibraryListObserver* observer);
// 0 always.
HResult closeSceneLists();
// 0x80000000 when not open; else each list checks its folder; 0.
HResult checkSceneLists();
[[nodiscard]] bool isSceneListsOpen();

// The editor's synchronisation state: *synchronised true only in the editor
// with "EditorState" 6 on "Sync"; 0x80000000 while connecting (1..5).
[[nodiscard]] HResult getEditorSyncState(bool* synchronised);

class ZorvanSceneListFacade {
public:
    virtual ~ZorvanSceneListFacade() = default;
    // Null for an index not below the open lists (none while closed).
    [[nodiscard]] ZorvanSceneList* getSceneList(std::uint32_t index);
};

}  // namespace ZORVAN

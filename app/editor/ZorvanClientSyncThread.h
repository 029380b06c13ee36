#pragma once

#include "ZorvanAppThread.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace ZORVAN {

// The console link thread "Sync". It takes the GUI's requests as
// application messages {"CommandName": ...}: "SetInterface" (field
// "Interface": the network adapter to announce and search on),
// "Disconnect" (drops the link; "EditorState" back to 0) and "Connect".
// It publishes the link's state as "EditorState" 0 to 6.
//
// Threads: everything runs on the thread's own task; interfaceName may be
// read from any thread.
class ZorvanClientSyncThread : public ZorvanAppThread {
public:
    ZorvanClientSyncThread();
    ~ZorvanClientSyncThread() override;

    std::string interfaceName() const;
    std::int32_t editorState() const { return m_editorState.load(); }

protected:
    HResult onReceiveMessage(const TMS::AbstractMessage& message) override;
    HResult onFinalize() override;

    // Publishes "EditorState" when it changes.
    HResult setEditorState(std::int32_t state);

private:
    mutable std::mutex m_lock;
    std::string m_interface;
    std::atomic<std::int32_t> m_editorState{0};
};

}  // namespace ZORVAN

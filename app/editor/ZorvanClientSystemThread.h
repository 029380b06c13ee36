#pragma once

#include "ZorvanClientSyncThread.h"

#include "SystemThread.h"
#include "ZorvanDebugConsoleThread.h"
#include "ZorvanDeviceControlThread.h"
#include "ZorvanGUIBridgeThread.h"

#include <cstdint>

namespace ZORVAN {

// The root of the editor's thread tree, "System": owns the four workers
// "DebugConsole" (stage 1), "DeviceControl" (2), "GUIBridge" (3) and "Sync"
// (4), defines the system information, and raises "ProductState" to 1 once
// the memory ("MMSState") and the GUI ("GUIState") are both ready. Released
// highest stage first: "Sync", "GUIBridge", "DeviceControl", "DebugConsole".
//
// Construct it in the Qt main thread after the editor GUI system (the GUI
// bridge connects to the object named "GUISystem" when it is built).
class ZorvanClientSystemThread : public TMS::SystemThread {
public:
    // debugConsolePort: the TCP debug console's port (0: any free port).
    explicit ZorvanClientSystemThread(int debugConsolePort = DBGC::DebugConsoleThread::kDefaultPort);
    ~ZorvanClientSystemThread() override;

    HResult onTimer(std::int32_t timerId, std::uint32_t count) override;
    HResult initialize(const char* name, std::int16_t priority, std::uint8_t startStage, std::uint32_t stackSize,
                       std::uint32_t heapSize, std::uint32_t logSize, std::uint32_t tickPeriodMs,
                       const TMS::MessageParameterMap& parameters) override;
    HResult release() override;

    ZorvanDebugConsoleThread& debugConsole() { return m_debugConsole; }
    ZorvanDeviceControlThread& deviceControl() { return m_deviceControl; }
    ZorvanGUIBridgeThread& guiBridge() { return m_guiBridge; }
    ZorvanClientSyncThread& sync() { return m_sync; }

    // The value of a system-information item of this thread (element 0).
    std::int32_t info(const char* name) const;

protected:
    HResult onInitialize(const TMS::MessageParameterMap& parameters) override;
    HResult onChangeSystemInfo() override;
    HResult onUserEvent(std::uint32_t bit) override;
    HResult onReceiveMessage(const TMS::AbstractMessage& message) override;
    HResult onFinalize() override;

private:
    ZorvanDebugConsoleThread m_debugConsole;
    ZorvanDeviceControlThread m_deviceControl;
    ZorvanGUIBridgeThread m_guiBridge;
    ZorvanClientSyncThread m_sync;
};

}  // namespace ZORVAN

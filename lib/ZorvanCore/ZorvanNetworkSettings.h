#pragma once

#include "hlib_result.h"
#include "os_network.h"

#include <mutex>
#include <string>

// The one record of the network interface through which the editor talks to
// consoles: its name ("eth0"), whether it uses DHCP, and its IPv4 address and
// mask as the operating system reports them. The network setting views read
// it and ask it to switch the interface to DHCP; the "Sync" thread carries
// that out. One observer (the device-control thread) is told of each change.
//
// Threads: any; the record's values are kept under a small lock. The
// observer is called on the thread that made the change and must only raise
// event bits.
namespace ZORVAN {

class IZorvanNetworkSettingsObserver {
public:
    virtual HResult onNetworkSettingsChanged(const char* interfaceName) = 0;
    virtual ~IZorvanNetworkSettingsObserver() = default;
};

class ZorvanNetworkSettings {
public:
    static ZorvanNetworkSettings& getInstance();
    ZorvanNetworkSettings(const ZorvanNetworkSettings&) = delete;
    ZorvanNetworkSettings& operator=(const ZorvanNetworkSettings&) = delete;

    // 0 and the stored values when the name equals the configured one exactly
    // (case included); otherwise 0x80000000 with up false, isDHCP true,
    // "0.0.0.0", "255.255.255.255" and "0.0.0.0". Null outputs are skipped.
    [[nodiscard]] HResult getSettings(const char* interfaceName, bool* up, bool* isDHCP,
                                      OSSUPPORT::IPAddress* address, OSSUPPORT::IPAddress* mask,
                                      OSSUPPORT::IPAddress* third);
    // Asks the "Sync" thread to switch the interface to DHCP. Needs the
    // "General/Network" permission (else the permission notice and
    // 0x80000000). A message that cannot be delivered leaves applied false
    // and answers the send's failure; on the Qt main thread a busy "Sync"
    // queue answers busy at once instead of retrying.
    [[nodiscard]] HResult configNetwork(const char* interfaceName);
    [[nodiscard]] bool isApplied() const;
    // 0, or 0x80000000 when one is registered already (the new one is
    // ignored). On success the interface is read at once and the observer
    // told.
    [[nodiscard]] HResult addObserver(IZorvanNetworkSettingsObserver* observer);
    // Takes the observer out (only when it is the registered one); 0.
    HResult removeObserver(IZorvanNetworkSettingsObserver* observer);
    // Reads the configured interface again and tells the observer; 0.
    HResult update(const char* interfaceName);

    [[nodiscard]] std::string getInterfaceName() const;

    // Back to the state at start: interface "eth0" read again, nothing
    // applied, no observer. For the end of a program and for tests; no other
    // thread may use the settings meanwhile.
    void reset();

private:
    ZorvanNetworkSettings();
    ~ZorvanNetworkSettings() = default;
    void readSystem();
    IZorvanNetworkSettingsObserver* observer() const;

    mutable std::mutex m_lock;
    std::string m_interface = "eth0";
    bool m_applied = false;
    bool m_up = false;
    bool m_isDHCP = false;
    OSSUPPORT::IPAddress m_address;
    OSSUPPORT::IPAddress m_mask;
    OSSUPPORT::IPAddress m_third;
    IZorvanNetworkSettingsObserver* m_observer = nullptr;
};

}  // namespace ZORVAN

#include "ZorvanClientSyncThread.h"

#include "ZorvanDiscoveryPortProbe.h"
#include "ZorvanHSDPListener.h"
#include "ZorvanProductInfo.h"

#include "hlib_debug.h"
#include "os_network.h"

#include <cstring>

// The discovery on the link's adapter: the editor announced and consoles
// looked for, and whether that works (discoveryState).

namespace ZORVAN {

ZorvanClientSyncThread::DiscoveryState ZorvanClientSyncThread::discoveryState() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_discovery;
}

void ZorvanClientSyncThread::onHsdpChanged() { (void)setUserEvent(kUserDiscovery); }

void ZorvanClientSyncThread::startDiscovery(const Adapter& chosen)
{
    ZorvanHSDPListener& discovery = ZorvanHSDPListener::getInstance();
    HResult d = 0;
    if (!m_discoveryStarted) {
        d = discovery.start("Halvex Corporation", ZorvanProductInfo::getInstance().getModelName(0), this);
        m_discoveryStarted = !hlib_failed(d);
    }
    unsigned char mac[6] = {};
    if (hlib_failed(os_getMacAddress(chosen.name.c_str(), mac, 6))) {
        std::memset(mac, 0, sizeof mac);
    }
    discovery.setMacAddress(mac, 6);
    discovery.setAddresses(chosen.address.c_str(), chosen.netmask.c_str());
    bool isText = false;
    std::string deviceName;
    (void)readFieldText(4, "Network/DeviceName", &isText, &deviceName);
    discovery.setDeviceName(deviceName.c_str());
    if (!hlib_failed(d)) {
        d = discovery.addService(ZorvanHSDPListener::kServiceName, chosen.name.c_str());
    }
    // Looked at before the discovery takes the port (the last client's
    // socket on it was closed as that client stopped): the discovery's own
    // bind, refused the same way, would only be tried again unseen.
    const unsigned short port = hsdp_discoveryPort();
    const bool portHeld = !hlib_failed(d) && isUdpPortHeld(chosen.address, port);
    if (!hlib_failed(d)) {
        d = discovery.registerServices();
    }
    if (hlib_failed(d)) {
        // The unit stays: a console is still reached by its address.
        (void)log("[E] ZorvanClientSyncThread::startClient - cannot start HSDP listener!\n");
        (void)log("[W] Consoles cannot be looked for on network interface %s: connect to one by its IP address\n",
                  chosen.name.c_str());
        std::lock_guard<std::mutex> guard(m_lock);
        m_discovery.state = Discovery::NotStarted;
    } else if (portHeld) {
        (void)log("[W] Consoles cannot be found on network interface %s: UDP port %u of %s is in use by another "
                  "program; connect to a console by its IP address\n",
                  chosen.name.c_str(), static_cast<unsigned>(port), chosen.address.c_str());
        std::lock_guard<std::mutex> guard(m_lock);
        m_discovery.state = Discovery::PortHeld;
        m_discovery.port = port;
    }
}

void ZorvanClientSyncThread::stopDiscovery()
{
    ZorvanHSDPListener& discovery = ZorvanHSDPListener::getInstance();
    (void)discovery.unregisterServices();
    (void)discovery.removeService(ZorvanHSDPListener::kServiceName, nullptr);
}

void ZorvanClientSyncThread::endDiscovery()
{
    if (m_discoveryStarted) {
        (void)ZorvanHSDPListener::getInstance().stop();
        m_discoveryStarted = false;
    }
}

}  // namespace ZORVAN

/*
 * Lists the network interfaces that have a valid address and picks the one a name stands for.
 * chooseAdapter asks the replaceable lister, so a lister given to setAdapterLister decides what
 * startClient can find.
 */
#include "ZorvanClientSyncThread.h"

#include "hlib_debug.h"
#include "os_network.h"

// The network adapters the link can use, and the one it takes for a name.

namespace ZORVAN {

namespace {

ZorvanClientSyncThread::AdapterLister g_zstAdapterLister = &ZorvanClientSyncThread::systemAdapters;

}  // namespace

std::vector<ZorvanClientSyncThread::Adapter> ZorvanClientSyncThread::systemAdapters()
{
    std::vector<Adapter> out;
    std::vector<OSSUPPORT::NetworkInterface> list;
    if (hlib_failed(os_getNetworkInterfaces(&list))) {
        return out;
    }
    for (const OSSUPPORT::NetworkInterface& i : list) {
        // An interface gone since it was listed answers no address.
        bool automatic = false;
        OSSUPPORT::IPAddress address;
        OSSUPPORT::IPAddress netmask;
        OSSUPPORT::IPAddress gateway;
        if (!hlib_failed(
                os_getInterfaceAddress(i.name.c_str(), &automatic, &address, &netmask, &gateway, nullptr)) &&
            address.isValid()) {
            Adapter adapter{i.name, address.toString()};
            if (netmask.isValid()) {
                adapter.netmask = netmask.toString();
            }
            out.push_back(adapter);
        }
    }
    return out;
}

void ZorvanClientSyncThread::setAdapterLister(AdapterLister lister)
{
    // Null brings back the system's own list, so chooseAdapter can call the lister without a
    // check.
    g_zstAdapterLister = lister != nullptr ? lister : &ZorvanClientSyncThread::systemAdapters;
}

ZorvanClientSyncThread::Adapter ZorvanClientSyncThread::chooseAdapter(const char* adapterName)
{
    const std::vector<Adapter> adapters = g_zstAdapterLister();
    Adapter chosen;
    // A lone adapter is taken even when its name differs. With two or more only an equal name
    // counts, and without one the empty Adapter goes back, which startClient tells as
    // InterfaceDown. The name must not be null.
    if (adapters.size() == 1) {
        chosen = adapters.front();
    }
    for (const Adapter& a : adapters) {
        if (a.name == adapterName) {
            chosen = a;
        }
    }
    return chosen;
}

}  // namespace ZORVAN

/*
 * Holds one shared record of a network interface, refills its addresses from the operating system
 * and hands a DHCP request to another thread. Callers get copies of the values, taken under
 * m_lock. That mutex is not recursive, so a method lets it go before it calls another method that
 * locks, or the observer, which may read the record back. A successful addObserver runs through
 * update and readSystem, so a new observer is told right after a fresh read.
 */
#include "ZorvanNetworkSettings.h"

#include "ZorvanDeviceControlSenders.h"
#include "ZorvanUserLevel.h"

#include "ThreadMessage.h"
#include "AbstractThread.h"
#include "ThreadRepository.h"
#include "TMSDefs.h"
#include "hlib_debug.h"

namespace ZORVAN {

ZorvanNetworkSettings& ZorvanNetworkSettings::getInstance()
{
    static ZorvanNetworkSettings instance;
    return instance;
}

// The member initialisers have run by now, so m_interface already holds "eth0" when readSystem
// passes it on.
ZorvanNetworkSettings::ZorvanNetworkSettings() { readSystem(); }

void ZorvanNetworkSettings::reset()
{
    {
        // The inner block ends the lock before readSystem, which takes the same mutex; one lock
        // over both would deadlock.
        std::lock_guard<std::mutex> guard(m_lock);
        m_interface = "eth0";
        m_applied = false;
        m_up = false;
        m_address = OSSUPPORT::IPAddress();
        m_mask = OSSUPPORT::IPAddress();
        m_observer = nullptr;
    }
    readSystem();
}

void ZorvanNetworkSettings::readSystem()
{
    std::lock_guard<std::mutex> guard(m_lock);
    bool automatic = false;
    (void)os_getInterfaceAddress(m_interface.c_str(), &automatic, &m_address, &m_mask, &m_third);
    m_isDHCP = false;
    (void)m_third.clear();
}

IZorvanNetworkSettingsObserver* ZorvanNetworkSettings::observer() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_observer;
}

std::string ZorvanNetworkSettings::getInterfaceName() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_interface;
}

HResult ZorvanNetworkSettings::getSettings(const char* interfaceName, bool* up, bool* isDHCP,
                                           OSSUPPORT::IPAddress* address, OSSUPPORT::IPAddress* mask,
                                           OSSUPPORT::IPAddress* third)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A null name counts as unknown and is tested first, because comparing a std::string with a
    // null pointer is undefined.
    const bool known = interfaceName != nullptr && m_interface == interfaceName;
    if (up != nullptr) {
        *up = known ? m_up : false;
    }
    if (isDHCP != nullptr) {
        *isDHCP = known ? m_isDHCP : true;
    }
    if (address != nullptr) {
        *address = known ? m_address : OSSUPPORT::IPAddress(0u);
    }
    if (mask != nullptr) {
        *mask = known ? m_mask : OSSUPPORT::IPAddress(0xFFFFFFFFu);
    }
    if (third != nullptr) {
        *third = known ? m_third : OSSUPPORT::IPAddress(0u);
    }
    return known ? 0 : 0x80000000u;
}

HResult ZorvanNetworkSettings::configNetwork(const char* interfaceName)
{
    ZorvanUserLevelFacade userLevel;
    if (!userLevel.isFunctionPermitted(13, 0)) {
        (void)userLevel.notifyPermissionDenied();
        return 0x80000000u;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set before the message is posted, so isApplied already answers true when "Sync" takes
        // the request up. A failed post takes it back below.
        m_applied = true;
    }
    TMS::AbstractMessage message;
    // The results are ORed together, so a failure in any of these steps keeps the message from
    // being posted.
    HResult result = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
    result |= message.setString("CommandName", "ConfigNetwork");
    result |= message.setString("Interface", interfaceName != nullptr ? interfaceName : "");
    result |= message.setInt32("isDHCP", 1);
    if (!hlib_failed(result)) {
        // Without a "Sync" thread nobody would carry the request out.
        result |= TMS::findThread("Sync")->isNull() ? 0x80000000u : postCommand(message, "Sync");
    }
    IZorvanNetworkSettingsObserver* told = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (hlib_failed(result)) {
            m_applied = false;
            return result;
        }
        m_isDHCP = true;
        (void)m_address.clear();
        (void)m_mask.clear();
        (void)m_third.clear();
        // Copied under the lock but called after it is released, so that the observer can call
        // getSettings without deadlock.
        told = m_observer;
    }
    if (told != nullptr) {
        (void)told->onNetworkSettingsChanged(interfaceName);
    }
    return result;
}

bool ZorvanNetworkSettings::isApplied() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_applied;
}

HResult ZorvanNetworkSettings::addObserver(IZorvanNetworkSettingsObserver* observer)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_observer != nullptr) {
            return 0x80000000u;
        }
        m_observer = observer;
    }
    // The temporary string lives until update has returned, so the pointer stays valid for the
    // whole call, the observer's included.
    return update(getInterfaceName().c_str());
}

HResult ZorvanNetworkSettings::removeObserver(IZorvanNetworkSettingsObserver* observer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Another observer's pointer changes nothing, so a caller whose addObserver was refused cannot
    // remove the registered one.
    if (m_observer == observer) {
        m_observer = nullptr;
    }
    return 0;
}

HResult ZorvanNetworkSettings::update(const char* interfaceName)
{
    readSystem();
    IZorvanNetworkSettingsObserver* told = observer();
    if (told != nullptr) {
        (void)told->onNetworkSettingsChanged(interfaceName);
    }
    bool up = false;
    bool dhcp = false;
    OSSUPPORT::IPAddress address;
    {
        // Copies the three values together, so the log line shows one consistent state and is
        // written without holding the lock.
        std::lock_guard<std::mutex> guard(m_lock);
        up = m_up;
        dhcp = m_isDHCP;
        address = m_address;
    }
    H_LOG("[i] ZorvanNetworkSettings::update Interface:%s UP:%d, isDHCP:%d IPv4Address:%s\n",
          interfaceName != nullptr ? interfaceName : "", up ? 1 : 0, dhcp ? 1 : 0, address.toString().c_str());
    return 0;
}

}  // namespace ZORVAN

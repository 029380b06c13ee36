/*
 * Announces a device's services through the discovery engine and lists the devices the engine has
 * found. start stores the device texts, enters the callback in a list shared by the adapters and
 * gives the engine one observer that rings that whole list. addService only collects entries;
 * registerServices hands them to the engine with the name, addresses and MAC set by then, and
 * keeps each handle for unregisterServices. getServiceList reads the engine's table and expects in
 * each entry the same three texts, in the same order, that dataBlock writes.
 */
#include "ZorvanHSDPAbstract.h"

#include "hlib_debug.h"
#include "os_support.h"
#include "vsock.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace ZORVAN {

namespace {

constexpr HResult kHsdpAdapterFail = 0x80000000u;

// The callbacks of every adapter, served by one engine observer. Guarded,
// though the system changes it only while the engine is not running: start
// of a second adapter would otherwise race the engine's task.
std::mutex& hsdpCallbackLock()
{
    static std::mutex lock;
    return lock;
}

// To be read or changed only with hsdpCallbackLock held. The pointers are not owned, so a callback
// has to live until stop has taken it out.
std::vector<IZorvanHSDPCallback*>& hsdpCallbacks()
{
    static std::vector<IZorvanHSDPCallback*> list;
    return list;
}

VSockIpAddress hsdpAdapterAddress(const std::string& text)
{
    VSockIpAddress address;
    (void)vsock_textToAddress(4, text.c_str(), &address);
    return address;
}

}  // namespace

// Sleeps between tries but not after the last one: 3 attempts that are all refused cost two
// delays. With 0 attempts it fails without calling add.
HResult ZorvanHSDPAbstract::addObserverWithRetries(AddObserverFunction add, int attempts, std::uint32_t delayMs)
{
    if (add == nullptr) {
        return kHsdpAdapterFail;
    }
    for (int i = 0; i < attempts; ++i) {
        const HResult r = add(&ZorvanHSDPAbstract::notifyCallbacks);
        if (r == 0 || r == HSDP::HSDP_E_CONFLICT) {
            return 0;  // accepted, or this task's observer is there already
        }
        if (i + 1 < attempts) {
            (void)os_sleep(delayMs);
        }
    }
    return kHsdpAdapterFail;
}

HResult ZorvanHSDPAbstract::start(const char* manufacturer, const char* model, IZorvanHSDPCallback* callback)
{
    // A non-empty model marks the adapter as started, so a second start is refused until stop
    // clears it.
    if (manufacturer == nullptr || model == nullptr || !m_model.empty()) {
        return kHsdpAdapterFail;
    }
    m_manufacturer = manufacturer;
    m_model = model;
    m_callback = callback;
    // The callback is listed before the engine starts, so a change reported right after the start
    // already reaches it.
    if (callback != nullptr) {
        std::lock_guard<std::mutex> lock(hsdpCallbackLock());
        std::vector<IZorvanHSDPCallback*>& list = hsdpCallbacks();
        // A callback shared by several adapters is entered once and so rung once per change.
        if (std::find(list.begin(), list.end(), callback) == list.end()) {
            list.push_back(callback);
        }
    }
    const HResult started = hsdp_init();
    if (started == HSDP::HSDP_E_CONFLICT) {
        return 0;  // the engine runs and its observer serves the list
    }
    if (hlib_failed(started)) {
        return kHsdpAdapterFail;
    }
    if (hlib_failed(addObserverWithRetries(&hsdp_addObserver, kObserverAttempts, kObserverRetryMs))) {
        H_LOG("[E] ZorvanHSDPAbstract::start - the discovery engine refused the observer\n");
        return kHsdpAdapterFail;
    }
    return 0;
}

HResult ZorvanHSDPAbstract::stop()
{
    const HResult stopped = hsdp_deinit();
    if (m_callback != nullptr) {
        // Taking the lock waits for a notifyCallbacks that is under way; once the entry is erased
        // the callback is no longer rung.
        std::lock_guard<std::mutex> lock(hsdpCallbackLock());
        std::vector<IZorvanHSDPCallback*>& list = hsdpCallbacks();
        list.erase(std::remove(list.begin(), list.end(), m_callback), list.end());
    }
    // Clearing the model lets start run again. The collected services are kept.
    m_manufacturer.clear();
    m_model.clear();
    m_callback = nullptr;
    // Only a conflict from the engine counts as a failure, and the adapter has been reset by then
    // in either case.
    return stopped == HSDP::HSDP_E_CONFLICT ? kHsdpAdapterFail : 0;
}

HResult ZorvanHSDPAbstract::addService(const char* name, const char* type)
{
    if (name == nullptr || type == nullptr) {
        return kHsdpAdapterFail;
    }
    for (ServiceEntry& entry : m_services) {
        // Name and type together identify an entry, so one name may stand in the list once for
        // each type.
        if (entry.name == name && entry.type == type) {
            entry.name = name;
            entry.type = type;
            entry.handle = -1;
            return 0;
        }
    }
    // The handle -1 marks an entry without a registration, which unregisterServices passes over.
    m_services.push_back(ServiceEntry{name, type, -1});
    return 0;
}

// A null type removes the entries of that name whatever their type. Only the list changes, and the
// handle goes with the entry, so an announced service needs unregisterServices first.
HResult ZorvanHSDPAbstract::removeService(const char* name, const char* type)
{
    if (name == nullptr) {
        return kHsdpAdapterFail;
    }
    m_services.erase(std::remove_if(m_services.begin(), m_services.end(),
                                    [&](const ServiceEntry& e) {
                                        return e.name == name && (type == nullptr || e.type == type);
                                    }),
                     m_services.end());
    return 0;
}

void ZorvanHSDPAbstract::setDeviceName(const char* name)
{
    m_deviceName = name != nullptr ? name : "";
}

// Kept as text and converted only in registerServices; null becomes the unspecified address.
void ZorvanHSDPAbstract::setAddresses(const char* address, const char* netmask)
{
    m_address = address != nullptr ? address : "0.0.0.0";
    m_netmask = netmask != nullptr ? netmask : "0.0.0.0";
}

void ZorvanHSDPAbstract::setMacAddress(const std::uint8_t* bytes, std::uint32_t length)
{
    // Clearing first pads a short address with zeros: with a length of 4, bytes 4 and 5 stay 0.
    // Bytes after the sixth are ignored.
    std::memset(m_mac, 0, sizeof(m_mac));
    if (bytes != nullptr) {
        std::memcpy(m_mac, bytes, std::min<std::uint32_t>(length, 6));
    }
}

std::vector<std::uint8_t> ZorvanHSDPAbstract::dataBlock() const
{
    // Three texts of at most 256 bytes each always fit.
    std::vector<std::uint8_t> block(3 * 256);
    std::uint32_t offset = 0;
    (void)HSDP::appendDataText(block.data(), static_cast<std::uint32_t>(block.size()), &offset,
                               m_manufacturer.c_str());
    (void)HSDP::appendDataText(block.data(), static_cast<std::uint32_t>(block.size()), &offset, m_model.c_str());
    (void)HSDP::appendDataText(block.data(), static_cast<std::uint32_t>(block.size()), &offset,
                               m_deviceName.c_str());
    // Cuts the buffer to the bytes written, as its size becomes the data length of the
    // registration.
    block.resize(offset);
    return block;
}

HResult ZorvanHSDPAbstract::registerServices()
{
    // One block serves all the entries and lives to the end of the loop, since the registration
    // holds only a pointer to it.
    const std::vector<std::uint8_t> data = dataBlock();
    HResult result = 0;
    for (ServiceEntry& entry : m_services) {
        // The size is checked before it is narrowed to one byte below. An entry that fails here
        // does not keep the later ones from being tried.
        if (entry.name.empty() || entry.name.size() > HSDP::HSDP_MAX_NAME) {
            result |= kHsdpAdapterFail;  // not announceable
            continue;
        }
        HSDP::HsdpServiceRegistration reg;
        reg.kind = getServiceKind();
        std::memcpy(reg.mac, m_mac, 6);
        reg.family = 4;
        reg.local = hsdpAdapterAddress(m_address);
        reg.netmask = hsdpAdapterAddress(m_netmask);
        reg.port = hsdp_discoveryPort();
        reg.nameLength = static_cast<std::uint8_t>(entry.name.size());
        reg.name = entry.name.c_str();
        reg.interval = kIntervalMs;
        reg.dataLength = static_cast<std::uint16_t>(data.size());
        reg.data = data.data();
        const HResult r = hsdp_registerService(&entry.handle, &reg);
        // Gathered with OR, so that a later success does not hide an earlier failure.
        result |= r;
        // This code ends the loop and the remaining entries are not tried; after other failures
        // the loop goes on.
        if (r == HSDP::HSDP_E_NORECORD) {
            break;
        }
    }
    return hlib_failed(result) ? kHsdpAdapterFail : 0;
}

HResult ZorvanHSDPAbstract::unregisterServices()
{
    for (ServiceEntry& entry : m_services) {
        if (entry.handle >= 0) {
            (void)hsdp_unregisterService(entry.handle);
        }
        // With the handle reset, a second call has nothing left to unregister.
        entry.handle = -1;
    }
    return 0;
}

HResult ZorvanHSDPAbstract::getServiceList(std::vector<ZorvanHSDPDeviceInfo>* out, const char* name) const
{
    if (out == nullptr) {
        return 0;
    }
    out->clear();
    std::uint32_t count = 0;
    // When the count cannot be had, the caller gets an empty list and still 0.
    if (hlib_failed(hsdp_getServiceCount(&count))) {
        count = 0;
    }
    const std::size_t nameLength = name != nullptr ? std::strlen(name) : 0;
    HSDP::HsdpServiceDescription d;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (hlib_failed(hsdp_getService(i, &d))) {
            continue;  // the table changed meanwhile
        }
        // The name in the table is counted, so lengths are compared first; that also keeps memcmp
        // within both texts.
        if (name != nullptr && (d.nameLength != nameLength || std::memcmp(d.name, name, nameLength) != 0)) {
            continue;
        }
        HSDP::HsdpText texts[3];
        // An answer with fewer than three texts cannot fill manufacturer, model and device name
        // and is left out.
        if (HSDP::splitDataTexts(d.data, d.dataLength, texts, 3) < 3) {
            continue;
        }
        ZorvanHSDPDeviceInfo info;
        info.serviceName.assign(d.name, d.nameLength);
        // The address the answer came from: the one written inside it is
        // the sender's claim and may name any host (the engine logs such an
        // answer when it first enters the table).
        char address[64] = {};
        // If the conversion fails, the device is still listed, with an empty address.
        if (vsock_addressToText(&d.sourceAddress, address, sizeof(address)) == VSOCK_OK) {
            info.address = address;
        }
        std::memcpy(info.mac, d.mac, 6);
        // Copied by length, before the next round fills d again.
        info.manufacturer.assign(reinterpret_cast<const char*>(texts[0].chars), texts[0].length);
        info.model.assign(reinterpret_cast<const char*>(texts[1].chars), texts[1].length);
        info.deviceName.assign(reinterpret_cast<const char*>(texts[2].chars), texts[2].length);
        info.flags = d.flagsLow;
        out->push_back(std::move(info));
    }
    return 0;
}

// The arguments are ignored: callbacks learn only that something changed and can read the state
// through getServiceList. The lock is held meanwhile and is not recursive, so a callback must not
// start or stop an adapter that has a callback from here; that call would wait for itself.
void ZorvanHSDPAbstract::notifyCallbacks(const HSDP::HsdpServiceDescription* /*service*/, int /*alive*/)
{
    std::lock_guard<std::mutex> lock(hsdpCallbackLock());
    for (IZorvanHSDPCallback* callback : hsdpCallbacks()) {
        callback->onHsdpChanged();
    }
}

}  // namespace ZORVAN

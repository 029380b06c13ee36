#pragma once

#include "hsdp_manage.h"

#include "hlib_result.h"

#include <cstdint>
#include <string>
#include <vector>

// The application's side of the discovery engine: what this program
// announces (service names, local address, netmask, MAC and three data
// texts: manufacturer, model and device name), its registration with the
// engine, the engine's observer calls turned into IZorvanHSDPCallback calls,
// and the discovered services turned into plain device records.
//
// Threads: start, stop, addService, removeService, the setters,
// registerServices and unregisterServices belong to one owner thread (the
// sync thread); getServiceList may be called from any thread (it reads the
// engine through its locked functions).
namespace ZORVAN {

// Told that the table of discovered services has changed. Runs with the
// engine's lock held, on the engine's task (or, for services known when
// start adds the observer, on the thread calling start): it must not call
// the engine or the adapters, only signal its owner.
class IZorvanHSDPCallback {
public:
    virtual void onHsdpChanged() = 0;
    virtual ~IZorvanHSDPCallback() = default;
};

// One device found on the network.
struct ZorvanHSDPDeviceInfo {
    std::string serviceName;
    std::string address;  // text form of the address the answer came from
    std::uint8_t mac[6] = {};
    std::string manufacturer;
    std::string model;
    std::string deviceName;
    std::uint8_t flags = 0;  // the pass-through field of flags bits 0-3
};

class ZorvanHSDPAbstract {
public:
    static constexpr std::uint32_t kIntervalMs = 5000;
    // Observer registration: tried this often, this far apart.
    static constexpr int kObserverAttempts = 10;
    static constexpr std::uint32_t kObserverRetryMs = 100;

    ZorvanHSDPAbstract() = default;
    virtual ~ZorvanHSDPAbstract() = default;
    ZorvanHSDPAbstract(const ZorvanHSDPAbstract&) = delete;
    ZorvanHSDPAbstract& operator=(const ZorvanHSDPAbstract&) = delete;

    // The engine's service kind to register: responder here.
    [[nodiscard]] virtual std::uint8_t getServiceKind() const { return HSDP::HSDP_KIND_RESPONDER; }

    // Stores the texts and the callback and starts the engine. 0x80000000
    // for a null text, a model text already set, or an engine that cannot
    // start or take the observer. When the engine runs already the callback
    // only joins the shared list (each successful start needs its stop).
    [[nodiscard]] HResult start(const char* manufacturer, const char* model, IZorvanHSDPCallback* callback);
    // Stops the engine (one use), forgets texts and callback. 0x80000000 when
    // the engine was not started.
    HResult stop();

    // 0x80000000 for a null argument. An entry of the same name and type is
    // replaced (its handle forgotten: unregister before adding again).
    [[nodiscard]] HResult addService(const char* name, const char* type);
    // Removes the entries of the name (and type, unless null).
    HResult removeService(const char* name, const char* type);
    void setDeviceName(const char* name);
    // Null stands for "0.0.0.0".
    void setAddresses(const char* address, const char* netmask);
    void setMacAddress(const std::uint8_t* bytes, std::uint32_t length);

    // Registers every entry; stops at the first "no free record". 0x80000000
    // when any registration failed (the others stay registered).
    [[nodiscard]] HResult registerServices();
    // Unregisters every entry; always 0.
    HResult unregisterServices();

    // The discovered services of the name (all, for null) whose data block
    // holds at least three texts. Always 0.
    HResult getServiceList(std::vector<ZorvanHSDPDeviceInfo>* out, const char* name) const;

    // The engine observer shared by every adapter: tells every callback.
    static void notifyCallbacks(const HSDP::HsdpServiceDescription* service, int alive);

    // Registers the observer with add, trying up to attempts times, delayMs
    // apart; "already registered" counts as done. 0 or 0x80000000.
    using AddObserverFunction = HResult (*)(HSDP::HsdpObserverCallback);
    [[nodiscard]] static HResult addObserverWithRetries(AddObserverFunction add, int attempts,
                                                        std::uint32_t delayMs);

private:
    struct ServiceEntry {
        std::string name;
        std::string type;
        std::int32_t handle = -1;
    };

    std::vector<std::uint8_t> dataBlock() const;

    IZorvanHSDPCallback* m_callback = nullptr;
    std::vector<ServiceEntry> m_services;
    std::uint8_t m_mac[6] = {};
    std::string m_address = "0.0.0.0";
    std::string m_netmask = "0.0.0.0";
    std::string m_manufacturer;
    std::string m_model;
    std::string m_deviceName;
};

}  // namespace ZORVAN

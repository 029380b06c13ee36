#pragma once

#include "hsdp_datagram.h"
#include "hlib_result.h"
#include "vsock.h"

#include <cstdint>

// The discovery engine: one process-wide engine that announces this
// process's services with discovery datagrams and keeps the table of the
// services that other hosts announce. All network work runs on the engine's
// task "HSDPSVC" (a task of the OS layer, which must be initialised, and
// sockets of the socket service, which must run).
//
// Fixed pools, allocated by hsdp_init: 2 local networks (address and port,
// one UDP socket each), 4 registered services, 32 discovered services, 5
// observers.
//
// Discovered services are told apart by name, type, announced address and
// the address their datagram came from; the table keeps both addresses, and
// a record whose announced address differs from its sender is logged once.
// When the table is full, a new service takes the record heard from longest
// ago (its observers hear that it expired), so that answers from ever new
// senders cannot keep a service off the table beyond its next answer.
//
// Locks: every function but hsdp_init and hsdp_deinit holds the engine's
// lifetime lock and, inside it, the engine's main lock for its whole run;
// every pass of the task holds the main lock. hsdp_deinit ends the task,
// then takes the lifetime lock to take the engine out of service and free
// it, so that any thread may list the devices while another stops the
// engine. The locks are not re-entrant: an observer callback runs with the
// main lock held (on the task, or on the thread calling hsdp_addObserver,
// then with the lifetime lock too) and must not call the engine; it should
// only signal its owner.
//
// hsdp_init and hsdp_deinit are counted and must be called from one thread.
namespace HSDP {

// Kinds of a registered service.
constexpr std::uint8_t HSDP_KIND_RESPONDER = 1;  // answers periodic datagrams of its name
constexpr std::uint8_t HSDP_KIND_SEEKER = 2;     // sends periodically, records responders
constexpr std::uint8_t HSDP_KIND_PEER = 3;       // sends periodically, records both

// Result codes.
constexpr HResult HSDP_E_FAIL = 0x80000001u;      // task or task id unavailable
constexpr HResult HSDP_E_PARAM = 0x80000002u;     // missing or bad argument, unknown handle or index
constexpr HResult HSDP_E_BUSY = 0x80000003u;      // engine busy or not started
constexpr HResult HSDP_E_STATE = 0x80000004u;     // lists not built / not serving
constexpr HResult HSDP_E_CONFLICT = 0x80000005u;  // name conflict, engine already started, observer exists
constexpr HResult HSDP_E_NORECORD = 0x80000007u;  // no free record
constexpr HResult HSDP_R_IN_USE = 9;              // hsdp_deinit: other users remain

constexpr std::uint32_t HSDP_EXPIRY_MS = 7000;
constexpr std::uint32_t HSDP_TICK_MS = 100;

// The caller's registration record, read only during hsdp_registerService.
// Name and data are copied.
struct HsdpServiceRegistration {
    std::uint8_t kind = HSDP_KIND_RESPONDER;
    std::uint8_t mac[6] = {};
    std::uint8_t family = 4;  // not read
    VSockIpAddress local;
    VSockIpAddress netmask;
    std::uint16_t port = 0;  // the UDP port of the network; 0: the discovery's (hsdp_discoveryPort)
    VSockIpAddress destination;  // all zero: the subnet's directed broadcast address
    std::uint8_t nameLength = 0;
    const char* name = nullptr;
    std::uint32_t interval = 0;  // ms, seekers and peers
    std::uint16_t dataLength = 0;
    const std::uint8_t* data = nullptr;
};

// Called with a discovered service and whether it is present (non-zero) or
// has just expired (0).
using HsdpObserverCallback = void (*)(const HsdpServiceDescription* service, int alive);

// The millisecond clock of the engine's timers (interval and expiry); null
// selects the OS tick.
using HsdpClock = std::uint32_t (*)();

}  // namespace HSDP

// 0; 0x80000005 when already started (the usage count still grows);
// 0x80000001 when the task cannot be created or started. Returns once the
// task has taken the engine into service (at most a few seconds).
[[nodiscard]] HResult hsdp_init();
// 0 when the engine stopped; 9 while other users remain; 0x80000005 when
// not started. The last user's call ends the task, closes the sockets and
// frees every record: callers unregister their services first.
[[nodiscard]] HResult hsdp_deinit();
// 0 and the handle (0..3); 0x80000002 missing argument, empty name, data
// longer than 1024 bytes, zero local address or interval 0 for a seeker or
// peer; 0x80000003 engine busy or not started; 0x80000004 lists not built;
// 0x80000005 name conflict; 0x80000007 no free network, socket or service.
[[nodiscard]] HResult hsdp_registerService(std::int32_t* handle, const HSDP::HsdpServiceRegistration* registration);
// 0; 0x80000002 for an unknown handle.
[[nodiscard]] HResult hsdp_unregisterService(std::int32_t handle);
// Number of discovered services that are present; 0x80000004 (count 0)
// while the engine is not serving.
[[nodiscard]] HResult hsdp_getServiceCount(std::uint32_t* count);
// Copy of the index-th present service; 0x80000002 for a null pointer or an
// index not below the count; 0x80000004 while not serving.
[[nodiscard]] HResult hsdp_getService(std::uint32_t index, HSDP::HsdpServiceDescription* service);
// One observer per task; the new callback is called at once, on the calling
// thread, for every present service. 0x80000001 no task id; 0x80000002 null
// callback; 0x80000004 not started; 0x80000005 the task has an observer;
// 0x80000007 five observers exist.
[[nodiscard]] HResult hsdp_addObserver(HSDP::HsdpObserverCallback callback);

// The UDP port on which the discovery announces and listens: HSDP_PORT
// unless hsdp_setDiscoveryPort chose another (0 restores HSDP_PORT), so that
// test programs running at once do not share one port. A registration
// asking for port 0 takes the one set when it is registered. Any thread.
std::uint16_t hsdp_discoveryPort();
void hsdp_setDiscoveryPort(std::uint16_t port);

// Diagnostics and tests.
// Where the periodic datagram of a registered service goes; 0x80000002 for
// an unknown handle.
[[nodiscard]] HResult hsdp_getServiceDestination(std::int32_t handle, VSockSocketAddress* destination);
// Replaces the engine's clock (null: the OS tick). Set it before hsdp_init
// or while the engine's timers may jump.
void hsdp_setClock(HSDP::HsdpClock clock);
// Asks the task for count more tick passes, one after the other, and waits
// until they have ended; false when timeoutMs passed first.
bool hsdp_waitForTicks(std::uint32_t count, std::uint32_t timeoutMs);
// How long the task, idle now, would sleep before its next tick pass: until
// its next timer falls due (ms; 0 when the engine is not started).
std::uint32_t hsdp_plannedSleepMs();
// Waits until the task has woken from its wait count more times (for any
// reason: a timer, an event, a request); false when timeoutMs passed first.
bool hsdp_waitForWakeups(std::uint32_t count, std::uint32_t timeoutMs);

#pragma once

#include "hlib_result.h"
#include "vsock.h"

#include <cstdint>

// The meter-data client: receives the console's meter datagrams (UDP
// multicast, magic "HMDP") on one local interface, checks each datagram's
// header and hands every block of meter values to an accessor without
// interpreting the values.
//
// Datagram (header numbers big-endian):
//   0  4  "HMDP"
//   4  8  key: the console's IPv4 address (dotted-text order), 4 zero bytes
//  12  4  model text, zero-filled
//  16  4  not interpreted
//  20 ..  blocks, back to back:
//         0 1  bit 7: another block follows; bits 0-6 value type 0, 1, 2, 16, 32
//         1 1  meter bank
//         2 2  not interpreted
//         4 2  index of the first value
//         6 2  count
//         8 .. count values, 1 byte each (type 32: 2 bytes)
//
// The datagrams carry no authentication: the header test (magic, key, model)
// and the block bounds are all that keeps another sender's data out.
//
// Threads: the client owns no thread. The socket service tells it, on the
// service's thread, that a datagram arrived; it passes that on to the
// callback, whose owner then calls receive() on its own thread. open, close
// and receive belong to the owner's thread.
namespace HMDP {

constexpr const char* HMDP_GROUP = "239.192.0.164";
constexpr std::uint16_t HMDP_PORT = 50240;
constexpr std::uint32_t HMDP_HEADER_SIZE = 20;
constexpr std::uint32_t HMDP_BLOCK_HEADER_SIZE = 8;
constexpr std::uint32_t HMDP_BUFFER_SIZE = 1400;
constexpr HResult HMDP_E_FAIL = 0x80000000u;

class HMDPClient;

// Takes the blocks. header points at the 8-byte block header, values at
// size bytes of values; both point into the client's buffer and are valid
// during the call only. The result is not used.
class IClientMeterDataAccessor {
public:
    virtual HResult onMeterData(const std::uint8_t* header, const std::uint8_t* values, std::uint32_t size) = 0;
    virtual ~IClientMeterDataAccessor() = default;
};

// Told on the socket service's thread, under the client's lock, that a
// datagram has arrived: it must only signal the owner.
class IHMDPClientCallback {
public:
    virtual void onDataReady(HMDPClient* client) = 0;
    virtual ~IHMDPClientCallback() = default;
};

// Whether the 20-byte header at data names the client's console and model:
// magic, 8 key bytes, then the model text's characters (at most four
// compared), zero-filled to four bytes.
[[nodiscard]] bool headerMatches(const std::uint8_t* data, const std::uint8_t key[8], const char* model);

// Checks one datagram and hands its blocks to the accessor (may be null).
// 0, or HMDP_E_FAIL for a short datagram, a foreign header, a bad value
// type or a block that runs past the datagram (blocks before the bad one
// have been delivered). Nothing is read past size bytes.
[[nodiscard]] HResult parseDatagram(const std::uint8_t* data, std::uint32_t size, const std::uint8_t key[8],
                                    const char* model, IClientMeterDataAccessor* accessor);

class HMDPClient {
public:
    // group: the multicast group's dotted text (a constant text).
    HMDPClient(const char* group, std::uint16_t port);
    ~HMDPClient();
    HMDPClient(const HMDPClient&) = delete;
    HMDPClient& operator=(const HMDPClient&) = delete;

    // Opens the socket on localAddress and the client's port and joins the
    // group on the interface that carries that address. key: 8 bytes,
    // copied; model: kept by reference. 0, or 0x80000000.
    [[nodiscard]] HResult open(IClientMeterDataAccessor* accessor, IHMDPClientCallback* callback,
                               const char* localAddress, const std::uint8_t* key, const char* model);
    // 0, or 0x80000000 when never opened.
    HResult close();
    // Drains the socket: every queued datagram is read and its blocks handed
    // to the accessor; a datagram that fails the tests is skipped. 0 when
    // every datagram was taken, 0x80000000 when one was refused or the
    // socket could not be read.
    HResult receive();

    [[nodiscard]] int socketId() const { return m_socketId; }
    [[nodiscard]] int interfaceNumber() const { return m_interface; }

    // Socket-event handler registered with the socket service.
    static void onSocketEvent(int socketId, const int event[2]);

private:
    bool m_opened = false;
    IClientMeterDataAccessor* m_accessor = nullptr;
    IHMDPClientCallback* m_callback = nullptr;
    int m_interface = -1;
    VSockIpAddress m_group;
    std::uint16_t m_port = 0;
    int m_socketId = -1;
    std::uint8_t m_key[8] = {};
    const char* m_model = nullptr;
    std::uint8_t* m_buffer = nullptr;
    std::uint32_t m_bufferSize = 0;
};

}  // namespace HMDP

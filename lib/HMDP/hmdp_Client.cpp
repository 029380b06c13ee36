#include "hmdp_Client.h"

#include "hlib_debug.h"
#include "os_support.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace HMDP {

namespace {

constexpr std::uint8_t kHmdpMagic[4] = {'H', 'M', 'D', 'P'};
// Datagrams taken by one receive(): a sender that floods the socket cannot
// keep the owner's thread in the call for ever.
constexpr int kHmdpMaxDatagramsPerReceive = 1024;
constexpr int kHmdpOpenRetries = 20;
constexpr std::uint32_t kHmdpOpenRetryMs = 10;

// Routes socket events to the client that owns the socket. The lock is
// held while a callback runs.
std::mutex& hmdpLock()
{
    static std::mutex* lock = new std::mutex;  // never destroyed: events may come late
    return *lock;
}

std::map<int, HMDPClient*>& hmdpSockets()
{
    static auto* sockets = new std::map<int, HMDPClient*>;
    return *sockets;
}

std::uint32_t hmdpRead16(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 8) | p[1];
}

}  // namespace

bool headerMatches(const std::uint8_t* data, const std::uint8_t key[8], const char* model)
{
    if (data == nullptr || key == nullptr || model == nullptr) {
        return false;
    }
    if (std::memcmp(data, kHmdpMagic, 4) != 0 || std::memcmp(data + 4, key, 8) != 0) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (model[i] == '\0') {
            for (int j = i; j < 4; ++j) {
                if (data[12 + j] != 0) {
                    return false;
                }
            }
            return true;
        }
        if (data[12 + i] != static_cast<std::uint8_t>(model[i])) {
            return false;
        }
    }
    return true;
}

HResult parseDatagram(const std::uint8_t* data, std::uint32_t size, const std::uint8_t key[8], const char* model,
                      IClientMeterDataAccessor* accessor)
{
    if (data == nullptr || size < HMDP_HEADER_SIZE || !headerMatches(data, key, model)) {
        return HMDP_E_FAIL;
    }
    std::uint32_t offset = HMDP_HEADER_SIZE;
    for (;;) {
        if (size - offset < HMDP_BLOCK_HEADER_SIZE) {
            return HMDP_E_FAIL;
        }
        const std::uint8_t* block = data + offset;
        std::uint32_t width = 0;
        switch (block[0] & 0x7F) {
        case 0:
        case 1:
        case 2:
        case 16:
            width = 1;
            break;
        case 32:
            width = 2;
            break;
        default:
            return HMDP_E_FAIL;
        }
        const std::uint32_t bytes = hmdpRead16(block + 6) * width;
        const std::uint32_t left = size - offset - HMDP_BLOCK_HEADER_SIZE;
        if (left < bytes) {
            return HMDP_E_FAIL;
        }
        if (accessor != nullptr) {
            (void)accessor->onMeterData(block, block + HMDP_BLOCK_HEADER_SIZE, bytes);
        }
        offset += HMDP_BLOCK_HEADER_SIZE + bytes;
        if ((block[0] & 0x80) == 0) {
            return 0;  // bytes after the last block are ignored
        }
    }
}

HMDPClient::HMDPClient(const char* group, std::uint16_t port) : m_port(port)
{
    (void)hmdpLock();
    (void)vsock_textToAddress(4, group, &m_group);
    m_buffer = new (std::nothrow) std::uint8_t[HMDP_BUFFER_SIZE];
    m_bufferSize = m_buffer != nullptr ? HMDP_BUFFER_SIZE : 0;
}

HMDPClient::~HMDPClient()
{
    (void)close();
    delete[] m_buffer;
}

HResult HMDPClient::open(IClientMeterDataAccessor* accessor, IHMDPClientCallback* callback,
                         const char* localAddress, const std::uint8_t* key, const char* model)
{
    if (localAddress == nullptr || model == nullptr || key == nullptr) {
        return HMDP_E_FAIL;
    }
    if (m_opened) {
        (void)close();
    }
    m_accessor = accessor;
    {
        std::lock_guard<std::mutex> lock(hmdpLock());
        m_callback = callback;
    }
    VSockIpAddress local;
    if (vsock_textToAddress(4, localAddress, &local) != VSOCK_OK) {
        return HMDP_E_FAIL;
    }
    VSockCreateRequest request;
    request.kind = VSOCK_KIND_UDP;
    request.local.port = m_port;
    request.local.ip = local;
    VSockOptions options;
    // The meter data arrive at the group: the socket receives multicast and
    // joins on the interface of the local address.
    options.flags = VSOCK_FLAG_CALLBACK | VSOCK_FLAG_MULTICAST_RECEIVER;
    options.callback = &HMDPClient::onSocketEvent;
    // A socket of this address and port closed a moment ago may still be
    // held by the socket service's worker until its poll returns: a refused
    // bind is tried again for a short, bounded while.
    VSockResult id = vsock_open(&request, &options);
    for (int attempt = 0; id == VSOCK_E_OBJ && attempt < kHmdpOpenRetries; ++attempt) {
        (void)os_sleep(kHmdpOpenRetryMs);
        id = vsock_open(&request, &options);
    }
    if (id < 0) {
        return HMDP_E_FAIL;
    }
    m_socketId = id;

    // Join the group on every interface that carries the local address.
    for (int index = 0; index < 256; ++index) {
        VSockAdapterAddress addresses[20];
        const VSockResult n = vsock_getInterfaceAddresses(index, 0, addresses, 20);
        if (n < 0) {
            break;  // no interface of that number (or the list cannot be read)
        }
        for (VSockResult i = 0; i < n; ++i) {
            if (addresses[i].family == 4 && std::memcmp(addresses[i].address, local.address, 4) == 0) {
                m_interface = index;
                (void)vsock_joinMulticastGroup(id, index, &m_group);
                break;
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(hmdpLock());
        hmdpSockets()[id] = this;
    }
    std::memcpy(m_key, key, sizeof(m_key));
    m_model = model;
    m_opened = true;
    return 0;
}

HResult HMDPClient::close()
{
    if (!m_opened) {
        return HMDP_E_FAIL;
    }
    {
        std::lock_guard<std::mutex> lock(hmdpLock());
        m_callback = nullptr;
    }
    if (m_interface >= 0) {
        (void)vsock_leaveMulticastGroup(m_socketId, m_interface, &m_group);
    }
    m_interface = -1;
    if (m_socketId < 0) {
        return 0;
    }
    (void)vsock_close(m_socketId);
    {
        std::lock_guard<std::mutex> lock(hmdpLock());
        std::map<int, HMDPClient*>& sockets = hmdpSockets();
        const auto it = sockets.find(m_socketId);
        if (it != sockets.end()) {
            if (it->second == this) {
                sockets.erase(it);
            } else {
                (void)H_DBGBRK();
            }
        }
    }
    m_socketId = -1;
    return 0;
}

HResult HMDPClient::receive()
{
    if (m_socketId < 0 || m_bufferSize == 0) {
        return HMDP_E_FAIL;
    }
    HResult result = 0;
    for (int taken = 0; taken < kHmdpMaxDatagramsPerReceive; ++taken) {
        VSockSocketAddress source;
        source.port = m_port;
        source.ip = m_group;
        const VSockResult r = vsock_receiveFrom(m_socketId, m_buffer, m_bufferSize, &source);
        if (r == VSOCK_E_NODATA || r == 0) {
            return result;
        }
        if (r == VSOCK_E_BUFFER) {
            // Longer than any meter datagram: taken off the queue and dropped,
            // so it cannot hold up the datagrams behind it.
            std::uint8_t discard[VSOCK_UDP_BUFFER_SIZE];
            (void)vsock_receiveFrom(m_socketId, discard, sizeof(discard), &source);
            result = HMDP_E_FAIL;
            continue;
        }
        if (r < 0) {
            return HMDP_E_FAIL;
        }
        // A datagram that fails the tests is skipped; the rest are still read.
        if (hlib_failed(parseDatagram(m_buffer, static_cast<std::uint32_t>(r), m_key, m_model, m_accessor))) {
            result = HMDP_E_FAIL;
        }
    }
    return result;
}

void HMDPClient::onSocketEvent(int socketId, const int event[2])
{
    if (event == nullptr || event[0] != VSOCK_EVENT_UDP_RECEIVE ||
        (event[1] < 0 && event[1] != VSOCK_E_NORESOURCE)) {
        return;
    }
    std::lock_guard<std::mutex> lock(hmdpLock());
    const std::map<int, HMDPClient*>& sockets = hmdpSockets();
    const auto it = sockets.find(socketId);
    if (it != sockets.end() && it->second->m_callback != nullptr) {
        it->second->m_callback->onDataReady(it->second);
    }
}

}  // namespace HMDP

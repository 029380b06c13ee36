#pragma once

#include "vsock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Loopback helpers of the network tests: addresses of a subnet 127.a.b.0/24
// of this test process's own, so tests that run at once never share an
// address and port (the fixed ports of the protocols included), free UDP
// ports, and plain UDP sockets of the test.
namespace hsdptest {

// The subnet 127.a.b.0/24 of this process, as a * 256 + b - 256. Starting
// from one taken from the process id, it is the first whose claim no other
// process holds: a local socket bound to the subnet's name in the abstract
// namespace (no file anywhere), kept open while the process lives; the
// kernel frees it when its holder ends, however it ends. Two processes whose
// ids map to the same subnet so never share it.
inline unsigned testSubnet()
{
    constexpr unsigned kSubnets = 250 * 256;
    static const unsigned subnet = [] {
        const unsigned pid = static_cast<unsigned>(::getpid());
        const unsigned first = ((pid >> 8) % 250) * 256 + (pid & 0xFF);
        for (unsigned i = 0; i < kSubnets; ++i) {
            const unsigned candidate = (first + i) % kSubnets;
            const std::string name = "zv-test-loopback-subnet-" + std::to_string(candidate);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, name.data(), name.size());  // sun_path[0] 0: abstract
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                break;
            }
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
                return candidate;  // the socket stays open: the claim
            }
            ::close(fd);
        }
        return first;
    }();
    return subnet;
}

// 127.a.b.host in this process's own subnet.
inline VSockIpAddress testAddress(std::uint8_t host)
{
    const unsigned subnet = testSubnet();
    VSockIpAddress a;
    a.family = 4;
    a.address[0] = 127;
    a.address[1] = static_cast<std::uint8_t>(1 + subnet / 256);
    a.address[2] = static_cast<std::uint8_t>(subnet % 256);
    a.address[3] = host;
    return a;
}

inline VSockIpAddress ipv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    VSockIpAddress r;
    r.family = 4;
    r.address[0] = a;
    r.address[1] = b;
    r.address[2] = c;
    r.address[3] = d;
    return r;
}

inline std::string text(const VSockIpAddress& a)
{
    char buffer[64] = {};
    (void)vsock_addressToText(&a, buffer, sizeof(buffer));
    return buffer;
}

// A UDP port free on the address a moment ago (0 when none could be had):
// the discovery's port for a test (hsdp_setDiscoveryPort), so that test
// programs running at once never meet on the fixed one.
inline std::uint16_t freeUdpPort(const VSockIpAddress& address)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    std::memcpy(&a.sin_addr, address.address, 4);
    socklen_t n = sizeof(a);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0;
    ::close(fd);
    return bound ? ntohs(a.sin_port) : 0;
}

// A plain UDP socket of the test (not of the socket service, whose socket
// records the engine needs).
class UdpPeer {
public:
    UdpPeer(const VSockIpAddress& address, std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        std::memcpy(&a.sin_addr, address.address, 4);
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~UdpPeer()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool ok() const { return m_fd >= 0; }
    std::uint16_t port() const
    {
        sockaddr_in a{};
        socklen_t n = sizeof(a);
        (void)::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        return ntohs(a.sin_port);
    }
    bool sendTo(const std::vector<std::uint8_t>& bytes, const VSockIpAddress& to, std::uint16_t port) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        std::memcpy(&a.sin_addr, to.address, 4);
        return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a)) ==
               static_cast<ssize_t>(bytes.size());
    }
    // One datagram within timeoutMs; empty when none came.
    std::vector<std::uint8_t> receive(int timeoutMs, sockaddr_in* from = nullptr) const
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return {};
        }
        std::vector<std::uint8_t> buffer(4096);
        sockaddr_in a{};
        socklen_t n = sizeof(a);
        const ssize_t got = ::recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&a), &n);
        if (got <= 0) {
            return {};
        }
        if (from != nullptr) {
            *from = a;
        }
        buffer.resize(static_cast<std::size_t>(got));
        return buffer;
    }

private:
    int m_fd = -1;
};

}  // namespace hsdptest

#pragma once

#include "hsdp_datagram.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Helpers of the discovery tests: datagrams as byte arrays, and loopback
// addresses of a subnet 127.a.b.0/24 of this test process's own, so tests
// that run at once never share an address and port.
namespace hsdptest {

inline std::vector<std::uint8_t> datagram(std::uint8_t flags, std::uint8_t family, const std::string& name,
                                          const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> d;
    const std::uint32_t l = static_cast<std::uint32_t>(27 + name.size() + data.size());
    d.insert(d.end(), {'H', 'S', 'D', 'P', static_cast<std::uint8_t>(l >> 8), static_cast<std::uint8_t>(l), flags,
                       family});
    const std::uint8_t address[16] = {10, 1, 2, 3};
    d.insert(d.end(), address, address + 16);
    d.insert(d.end(), {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    d.push_back(static_cast<std::uint8_t>(name.size()));
    d.insert(d.end(), name.begin(), name.end());
    d.push_back(static_cast<std::uint8_t>(data.size() >> 8));
    d.push_back(static_cast<std::uint8_t>(data.size()));
    d.insert(d.end(), data.begin(), data.end());
    return d;
}

inline std::vector<std::uint8_t> texts(std::initializer_list<std::string> list)
{
    std::vector<std::uint8_t> d;
    for (const std::string& t : list) {
        d.push_back(static_cast<std::uint8_t>(t.size()));
        d.insert(d.end(), t.begin(), t.end());
    }
    return d;
}

// 127.a.b.host, with a and b taken from the process id.
inline VSockIpAddress testAddress(std::uint8_t host)
{
    const unsigned pid = static_cast<unsigned>(::getpid());
    VSockIpAddress a;
    a.family = 4;
    a.address[0] = 127;
    a.address[1] = static_cast<std::uint8_t>(1 + (pid >> 8) % 250);
    a.address[2] = static_cast<std::uint8_t>(pid & 0xFF);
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

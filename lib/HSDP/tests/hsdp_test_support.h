#pragma once

#include "hsdp_datagram.h"
#include "hsdp_manage.h"
#include "udp_test_peer.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Helpers of the discovery tests: datagrams as byte arrays.
namespace hsdptest {

// The discovery's port for one test: a free one of this process's subnet
// (hsdp_setDiscoveryPort), the fixed one again when the test ends; test
// programs running at once never meet on the fixed one.
struct HsdpTestPort {
    HsdpTestPort() : port(freeUdpPort(testAddress(1))) { hsdp_setDiscoveryPort(port); }
    ~HsdpTestPort() { hsdp_setDiscoveryPort(0); }
    HsdpTestPort(const HsdpTestPort&) = delete;
    HsdpTestPort& operator=(const HsdpTestPort&) = delete;
    const std::uint16_t port;
};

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

}  // namespace hsdptest

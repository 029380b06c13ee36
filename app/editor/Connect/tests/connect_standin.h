#pragma once

// Stand-in consoles as the discovery listener hears them: announcement
// datagrams of the service "_hpax-qz" sent over loopback to the editor's
// discovery socket from the address at which the console takes the link
// (the editor lists a console by the address its answer came from), each
// naming that address, its MAC, its model and device name, and its "full"
// flag.

#include "udp_test_peer.h"

#include "hsdp_datagram.h"
#include "hsdp_manage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ConnectTest {

struct StandInConsole {
    std::string name;
    std::string model;
    std::uint8_t announced[4];  // the address the link goes to, and the sender's
    std::uint8_t macLast;
    bool full = false;
};

inline std::vector<std::uint8_t> announcement(const StandInConsole& c)
{
    const std::string service = "_hpax-qz";
    std::vector<std::uint8_t> data;
    for (const std::string& t : {std::string("Halvex Corporation"), c.model, c.name}) {
        data.push_back(static_cast<std::uint8_t>(t.size()));
        data.insert(data.end(), t.begin(), t.end());
    }
    std::vector<std::uint8_t> d;
    const std::uint32_t l = static_cast<std::uint32_t>(27 + service.size() + data.size());
    const std::uint8_t flags = static_cast<std::uint8_t>(0x80u | (c.full ? 0x01u : 0x00u));
    d.insert(d.end(), {'H', 'S', 'D', 'P', static_cast<std::uint8_t>(l >> 8), static_cast<std::uint8_t>(l), flags, 4});
    std::uint8_t address[16] = {};
    std::copy(c.announced, c.announced + 4, address);
    d.insert(d.end(), address, address + 16);
    d.insert(d.end(), {0x02, 0x00, 0x5E, 0x51, 0x00, c.macLast});
    d.push_back(static_cast<std::uint8_t>(service.size()));
    d.insert(d.end(), service.begin(), service.end());
    d.push_back(static_cast<std::uint8_t>(data.size() >> 8));
    d.push_back(static_cast<std::uint8_t>(data.size()));
    d.insert(d.end(), data.begin(), data.end());
    return d;
}

// The editor's adapter on this process's own loopback subnet 127.a.b.0/24
// (host 1); the consoles announce from their own addresses.
inline VSockIpAddress editorAddress() { return hsdptest::testAddress(1); }

// Sends every console's announcement once, from the console's address (any
// free port) to the discovery's port; false when any send failed.
inline bool announce(const std::vector<StandInConsole>& consoles)
{
    bool ok = true;
    for (const StandInConsole& console : consoles) {
        const VSockIpAddress from =
            hsdptest::ipv4(console.announced[0], console.announced[1], console.announced[2], console.announced[3]);
        hsdptest::UdpPeer peer(from, 0);
        ok = ok && peer.ok() && peer.sendTo(announcement(console), editorAddress(), hsdp_discoveryPort());
    }
    return ok;
}

}  // namespace ConnectTest

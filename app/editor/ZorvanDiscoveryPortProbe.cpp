/*
 * Probes by trying the bind itself on a temporary socket, which is closed again before returning.
 */
#include "ZorvanDiscoveryPortProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ZORVAN {

bool isUdpPortHeld(const std::string& address, unsigned short port)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // errno is read here, before close can change it; any other bind failure, such as
    // EADDRNOTAVAIL, counts as not held.
    const bool held = ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 && errno == EADDRINUSE;
    (void)::close(fd);
    return held;
}

}  // namespace ZORVAN

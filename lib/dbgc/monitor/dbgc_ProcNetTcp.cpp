#include "dbgc_ProcNetTcp.h"

#include "dbgc_SockDiag.h"
#include "hlib_hex.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <istream>
#include <vector>

namespace DBGC {

namespace {

// "ADDR:PORT" as the kernel prints it: ADDR is 8 (IPv4) or 32 (IPv6) digits,
// each group of 8 a 32-bit value whose bytes in the machine's order are the
// address bytes.
bool dbgcParseProcEndpoint(const std::string& field, TcpEndpoint* out) {
  const std::size_t colon = field.find(':');
  if (colon == std::string::npos || (colon != 8 && colon != 32) || field.size() != colon + 5) {
    return false;
  }
  const char* text = field.data();
  std::uint8_t bytes[16] = {};
  for (std::size_t group = 0; group < colon / 8; ++group) {
    std::uint32_t word = 0;
    if (!hlib_parseHexDigits(text + group * 8, text + group * 8 + 8, &word)) {
      return false;
    }
    std::memcpy(bytes + group * 4, &word, 4);
  }
  std::uint32_t port = 0;
  if (!hlib_parseHexDigits(text + colon + 1, text + colon + 5, &port)) {
    return false;
  }
  if (colon == 8) {
    *out = TcpEndpoint::fromIPv4(bytes, static_cast<std::uint16_t>(port));
  } else {
    std::copy(bytes, bytes + 16, out->address.begin());
    out->port = static_cast<std::uint16_t>(port);
  }
  return true;
}

// Set once socket diagnostics found a socket: from then on their "no such
// socket" is believed (the kernel answers the same when it has no TCP
// diagnostics at all).
std::atomic<bool> s_dbgcSockDiagServes{false};

}  // namespace

TcpEndpoint TcpEndpoint::fromIPv4(const std::uint8_t* bytes, std::uint16_t port) {
  TcpEndpoint e;
  e.address[10] = 0xFF;
  e.address[11] = 0xFF;
  std::copy(bytes, bytes + 4, e.address.begin() + 12);
  e.port = port;
  return e;
}

bool parseProcNetTcpLine(const std::string& line, ProcNetTcpEntry* entry) {
  // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (fields.size() < 8) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) {
      break;
    }
    const std::size_t end = std::min(line.find_first_of(" \t\n", at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  if (fields.size() < 8 || fields[0].empty() || fields[0].back() != ':') {
    return false;
  }
  ProcNetTcpEntry parsed;
  if (!dbgcParseProcEndpoint(fields[1], &parsed.local) || !dbgcParseProcEndpoint(fields[2], &parsed.remote) ||
      fields[1].size() != fields[2].size()) {
    return false;
  }
  std::uint32_t state = 0;
  if (fields[3].size() != 2 || !hlib_parseHexDigits(fields[3].data(), fields[3].data() + 2, &state)) {
    return false;
  }
  parsed.state = static_cast<std::uint8_t>(state);
  const std::string& uid = fields[7];
  if (uid.empty() || uid.size() > 10 || uid.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const unsigned long long value = std::stoull(uid);
  if (value > 0xFFFFFFFFull) {
    return false;
  }
  parsed.uid = static_cast<std::uint32_t>(value);
  *entry = parsed;
  return true;
}

bool findEstablishedTcpSocketOwner(std::istream& table, const TcpEndpoint& local, const TcpEndpoint& remote,
                                   std::uint32_t* uid) {
  std::string line;
  while (std::getline(table, line)) {
    ProcNetTcpEntry entry;
    if (parseProcNetTcpLine(line, &entry) && entry.state == kTcpStateEstablished && entry.local == local &&
        entry.remote == remote) {
      if (uid != nullptr) {
        *uid = entry.uid;
      }
      return true;
    }
  }
  return false;
}

bool findTcpSocketOwner(const TcpEndpoint& local, const TcpEndpoint& remote, std::uint32_t* uid) {
  // Asked of the kernel for this one socket first: the tables below take
  // as long to read as others make them long (every connection of every
  // user, and those that closed in the last minute), and a row can be
  // passed over while others come and go between two reads of a table.
  SockDiagSocket socket;
  switch (querySockDiagTcpSocket(local, remote, &socket)) {
    case SockDiagAnswer::kFound:
      s_dbgcSockDiagServes.store(true);
      if (socket.state != kTcpStateEstablished) {
        return false;  // closing, or TIME_WAIT (uid 0, no process behind it)
      }
      if (uid != nullptr) {
        *uid = socket.uid;
      }
      return true;
    case SockDiagAnswer::kNoSuchSocket:
      // Also the answer of a kernel without TCP socket diagnostics: taken
      // as it stands once the kernel has found a socket for this process.
      if (s_dbgcSockDiagServes.load()) {
        return false;
      }
      break;
    case SockDiagAnswer::kUnavailable:
      break;
  }
  for (const char* name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream table(name);
    if (findEstablishedTcpSocketOwner(table, local, remote, uid)) {
      return true;
    }
  }
  return false;
}

}  // namespace DBGC

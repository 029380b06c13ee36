/*
 * Converts IP addresses between text, the service's records and the system's sockaddr forms, and
 * lists the addresses of a host adapter. Text output is built in a bounded local buffer and copied
 * to the caller only when it fits. Text input goes through vsock_parseIpv4, which also reads the
 * dotted tail of an IPv6 text, or through the IPv6 group parser. The adapter query takes one
 * snapshot from getifaddrs, picks an adapter from it by index, then copies that adapter's
 * addresses out. Parsers and converters build their result in locals and store it as the last
 * step, and nothing is kept between calls.
 */
#include "vsock.h"
#include "vsock_posix.h"

#include "hlib_hex.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool vsockAddrIsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends text to out (bounded local buffer of the formatter below).
struct VSockTextOut {
  // The longest text written here is an IPv6 address of eight full groups, 8 * 4 digits and 7
  // colons, so 39 characters and the NUL fit with room to spare.
  char text[64] = {};
  std::size_t length = 0;

  // Appends as much of s as fits and cuts the rest without a report. The text ends with a NUL
  // after each call, and length never counts that NUL.
  void put(const char* s)
  {
    while (*s != '\0' && length + 1 < sizeof(text)) {
      text[length++] = *s++;
    }
    text[length] = '\0';
  }
  void putDecimal(unsigned value)
  {
    char digits[12];
    std::snprintf(digits, sizeof(digits), "%u", value);
    put(digits);
  }
  // Writes the value without leading zeros: the digits come out lowest first and are then
  // reversed, so 0xDB8 is collected as "8BD" and put as "DB8".
  void putHex(unsigned value)
  {
    static const char kDigits[] = "0123456789ABCDEF";
    char digits[8];
    int n = 0;
    // The body runs before the test, so that the value 0 still yields the digit "0".
    do {
      digits[n++] = kDigits[value & 0xF];
      value >>= 4;
    } while (value != 0 && n < 8);
    char reversed[9];
    for (int i = 0; i < n; ++i) {
      reversed[i] = digits[n - 1 - i];
    }
    reversed[n] = '\0';
    put(reversed);
  }
};

void vsockAddrIpv4Text(const std::uint8_t* bytes, VSockTextOut* out)
{
  for (int i = 0; i < 4; ++i) {
    if (i != 0) {
      out->put(".");
    }
    out->putDecimal(bytes[i]);
  }
}

// Joins the 16 bytes into eight big-endian groups, then writes either the mapped form or
// hexadecimal groups with one run of zeros shortened. For 1:0:0:2:0:0:0:3 the runs are 2 groups at
// index 1 and 3 groups at index 4; the longer one wins and the text is "1:0:0:2::3".
void vsockAddrIpv6Text(const std::uint8_t* bytes, VSockTextOut* out)
{
  unsigned groups[8];
  for (int i = 0; i < 8; ++i) {
    groups[i] = static_cast<unsigned>(bytes[2 * i]) << 8 | bytes[2 * i + 1];
  }

  // IPv4-mapped (::FFFF:a.b.c.d): every group before the 0xFFFF must be 0, so
  // that the text stands for the same address.
  bool mapped = groups[5] == 0xFFFF;
  for (int i = 0; i < 5 && mapped; ++i) {
    mapped = groups[i] == 0;
  }
  if (mapped) {
    out->put("::FFFF:");
    vsockAddrIpv4Text(bytes + 12, out);
    return;
  }

  // Longest run of two or more zero groups; the first of equal runs wins.
  int bestStart = -1;
  // Starting at 1 with a strict comparison below means that a single zero group is never shortened
  // and that a later run of equal length does not replace the first.
  int bestLength = 1;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[j] == 0) {
      ++j;
    }
    if (j - i > bestLength) {
      bestStart = i;
      bestLength = j - i;
    }
    i = j;
  }

  for (int i = 0; i < 8; ++i) {
    if (i == bestStart) {
      out->put("::");
      // Moves to the last group of the run; the loop's own increment then steps past it.
      i += bestLength - 1;
      continue;
    }
    // The "::" already separates the group that follows the run, so no further colon is put there.
    // Without a run the sum is -1 + 1 = 0, which the first test already excludes.
    if (i != 0 && i != bestStart + bestLength) {
      out->put(":");
    }
    out->putHex(groups[i]);
  }
}

// Groups of an IPv6 text per RFC 4291 section 2.2 (see vsock_textToAddress).
bool vsockAddrParseIpv6(const char* text, std::uint8_t* bytes)
{
  unsigned head[8];
  unsigned tail[8];
  int headCount = 0;
  int tailCount = 0;
  bool compressed = false;
  bool ipv4Tail = false;
  const char* p = text;

  // A leading colon is valid only as part of "::". Skipping both here also lets the text "::"
  // alone pass: the loop does not run and all groups stay 0.
  if (p[0] == ':') {
    if (p[1] != ':') {
      return false;
    }
    compressed = true;
    p += 2;
  }
  while (*p != '\0') {
    // One token: hexadecimal digits, or a dotted IPv4 tail.
    const char* end = p;
    bool dotted = false;
    while (*end != '\0' && *end != ':') {
      if (*end == '.') {
        dotted = true;
      }
      ++end;
    }
    if (dotted) {
      // vsock_parseIpv4 reads up to the NUL and knows no other end, so the token has to be the
      // last one.
      if (*end != '\0') {
        return false;  // the IPv4 tail must end the text
      }
      std::uint32_t v4 = 0;
      if (vsock_parseIpv4(p, VSockIpv4LeadingZeros::Refuse, &v4) != 0) {
        return false;
      }
      unsigned* groups = compressed ? tail : head;
      int& count = compressed ? tailCount : headCount;
      // The dotted tail fills two groups; this check keeps both writes inside the arrays of eight.
      if (headCount + tailCount + 2 > 8) {
        return false;
      }
      groups[count++] = v4 >> 16;
      groups[count++] = v4 & 0xFFFF;
      ipv4Tail = true;
      p = end;
      break;
    }
    const std::ptrdiff_t digits = end - p;
    // An empty token, as in ":::", fails here, and at most four digits keep a group within 16
    // bits.
    if (digits < 1 || digits > 4) {
      return false;
    }
    std::uint32_t value = 0;
    if (!hlib_parseHexDigits(p, end, &value)) {
      return false;
    }
    if (headCount + tailCount >= 8) {
      return false;
    }
    if (compressed) {
      tail[tailCount++] = value;
    } else {
      head[headCount++] = value;
    }
    p = end;
    if (*p == '\0') {
      break;
    }
    // *p == ':'
    ++p;
    if (*p == ':') {
      if (compressed) {
        return false;  // a second "::"
      }
      compressed = true;
      ++p;
    } else if (*p == '\0') {
      return false;  // a single trailing ':'
    }
  }

  const int total = headCount + tailCount;
  // A "::" has to stand for at least one group, so at most seven may be written out beside it;
  // without it all eight are required.
  if (compressed ? total > 7 : total != 8) {
    return false;
  }
  unsigned groups[8] = {};
  for (int i = 0; i < headCount; ++i) {
    groups[i] = head[i];
  }
  // The tail is aligned to the end, and the groups between head and tail keep the 0 they were
  // initialised with, which is the meaning of "::".
  for (int i = 0; i < tailCount; ++i) {
    groups[8 - tailCount + i] = tail[i];
  }
  if (ipv4Tail) {
    // Only "::a.b.c.d" and "::FFFF:a.b.c.d" (and their long forms).
    for (int i = 0; i < 5; ++i) {
      if (groups[i] != 0) {
        return false;
      }
    }
    if (groups[5] != 0 && groups[5] != 0xFFFF) {
      return false;
    }
  }
  for (int i = 0; i < 8; ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xFF);
  }
  return true;
}

// One adapter as the adapter list sees it.
struct VSockAdapterInfo {
  std::string name;
  unsigned flags = 0;
  int hardwareType = -1;  // ARPHRD_*
};

// Asks the system for the adapter's hardware type; -1 when no socket can be opened or the query
// fails. The socket sends nothing and only serves as a handle for the ioctl.
int vsockAddrHardwareType(const char* name)
{
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  ifreq request{};
  // The request is zeroed and at most IFNAMSIZ - 1 characters are copied, so the name stays
  // terminated.
  std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
  int type = -1;
  if (::ioctl(fd, SIOCGIFHWADDR, &request) == 0) {
    type = request.ifr_hwaddr.sa_family;
  }
  ::close(fd);
  return type;
}

// Counts the set bits of the mask, which equals the prefix length for a mask whose ones are
// contiguous: FFFF:FFFF:FFFF:FFFF:: gives 64. A null mask gives 0.
std::uint32_t vsockAddrPrefixLength(const sockaddr_in6* mask)
{
  std::uint32_t bits = 0;
  if (mask == nullptr) {
    return 0;
  }
  for (unsigned char byte : mask->sin6_addr.s6_addr) {
    for (int b = 7; b >= 0; --b) {
      if ((byte >> b & 1) != 0) {
        ++bits;
      }
    }
  }
  return bits;
}

}  // namespace

VSockResult vsock_parseIpv4(const char* text, VSockIpv4LeadingZeros leadingZeros, std::uint32_t* value)
{
  if (text == nullptr || value == nullptr) {
    return VSOCK_E_PARAM;
  }
  enum class Phase { Start, AfterZero, InOctet };
  Phase phase = Phase::Start;
  int octet = 0;
  unsigned current = 0;
  std::uint32_t result = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    switch (phase) {
    case Phase::Start:
      if (c == '0' && leadingZeros == VSockIpv4LeadingZeros::Refuse) {
        phase = Phase::AfterZero;
        current = 0;
      } else if (vsockAddrIsDigit(c)) {
        phase = Phase::InOctet;
        current = static_cast<unsigned>(c - '0');
      } else {
        return VSOCK_E_TEXT;
      }
      break;
    case Phase::AfterZero:
      if (octet < 3 && c == '.') {
        result = result << 8;  // octet 0
        ++octet;
        phase = Phase::Start;
      } else if (octet == 3) {
        return VSOCK_E_FAIL;
      } else {
        return VSOCK_E_TEXT;
      }
      break;
    case Phase::InOctet:
      if (vsockAddrIsDigit(c)) {
        current = current * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so current cannot grow past 2559 and a long run of digits
        // cannot overflow it.
        if (current > 255) {
          return VSOCK_E_TEXT;
        }
      } else if (c == '.' && octet < 3) {
        result = result << 8 | current;
        ++octet;
        phase = Phase::Start;
      } else {
        return VSOCK_E_TEXT;  // no other character inside or after an octet
      }
      break;
    }
  }
  // Ending in Start means that the text was empty or stopped right after a dot; fewer than three
  // dots is refused as well.
  if (octet != 3 || phase == Phase::Start) {
    return VSOCK_E_TEXT;
  }
  *value = result << 8 | current;
  return VSOCK_OK;
}

VSockResult vsock_addressToText(const VSockIpAddress* address, char* buffer, std::uint32_t size)
{
  if (address == nullptr || buffer == nullptr || size == 0) {
    return VSOCK_E_PARAM;
  }
  VSockTextOut out;
  if (address->family == 4) {
    vsockAddrIpv4Text(address->address, &out);
  } else if (address->family == 6) {
    vsockAddrIpv6Text(address->address, &out);
  } else {
    return VSOCK_E_PARAM;
  }
  if (out.length + 1 > size) {
    return VSOCK_E_TEXT;
  }
  std::memcpy(buffer, out.text, out.length + 1);
  return VSOCK_OK;
}

VSockResult vsock_textToAddress(std::int32_t family, const char* text, VSockIpAddress* out)
{
  if (text == nullptr || out == nullptr || (family != 4 && family != 6)) {
    return VSOCK_E_PARAM;
  }
  VSockIpAddress parsed;
  parsed.family = family;
  if (family == 4) {
    std::uint32_t value = 0;
    const VSockResult r = vsock_parseIpv4(text, VSockIpv4LeadingZeros::Refuse, &value);
    if (r != VSOCK_OK) {
      return r;
    }
    parsed.address[0] = static_cast<std::uint8_t>(value >> 24);
    parsed.address[1] = static_cast<std::uint8_t>(value >> 16);
    parsed.address[2] = static_cast<std::uint8_t>(value >> 8);
    parsed.address[3] = static_cast<std::uint8_t>(value);
  } else if (!vsockAddrParseIpv6(text, parsed.address)) {
    return VSOCK_E_TEXT;
  }
  *out = parsed;
  return VSOCK_OK;
}

VSockResult vsock_toOsAddress(const VSockSocketAddress* in, sockaddr_storage* out, socklen_t* length)
{
  if (in == nullptr || out == nullptr || length == nullptr) {
    return VSOCK_E_PARAM;
  }
  // Clears the fields not set below, such as the IPv6 flow information. For an unknown family out
  // is therefore left zeroed while length is untouched.
  std::memset(out, 0, sizeof(*out));
  if (in->ip.family == 4) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(out);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(in->port);
    std::memcpy(&v4->sin_addr, in->ip.address, 4);
    *length = sizeof(sockaddr_in);
    return VSOCK_OK;
  }
  if (in->ip.family == 6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(out);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(in->port);
    std::memcpy(&v6->sin6_addr, in->ip.address, 16);
    // The record holds the scope id with its bytes in the opposite order to the system's field:
    // interface 2 is 0x02000000 in the record.
    v6->sin6_scope_id = __builtin_bswap32(in->ip.scopeId);
    *length = sizeof(sockaddr_in6);
    return VSOCK_OK;
  }
  return VSOCK_E_PARAM;
}

// Accepts an address only when length covers the whole structure of its family. The bytes are
// copied into a typed local first, so the caller's memory needs no particular alignment for it.
// out is written only on success.
VSockResult vsock_fromOsAddress(const sockaddr* in, socklen_t length, VSockSocketAddress* out)
{
  if (in == nullptr || out == nullptr) {
    return VSOCK_E_PARAM;
  }
  VSockSocketAddress result;
  if (in->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
    sockaddr_in v4;
    std::memcpy(&v4, in, sizeof(v4));
    result.port = ntohs(v4.sin_port);
    result.ip.family = 4;
    std::memcpy(result.ip.address, &v4.sin_addr, 4);
  } else if (in->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
    sockaddr_in6 v6;
    std::memcpy(&v6, in, sizeof(v6));
    result.port = ntohs(v6.sin6_port);
    result.ip.family = 6;
    std::memcpy(result.ip.address, &v6.sin6_addr, 16);
    result.ip.scopeId = __builtin_bswap32(v6.sin6_scope_id);
  } else {
    return VSOCK_E_PARAM;
  }
  *out = result;
  return VSOCK_OK;
}

VSockResult vsock_getAdapterAddresses(int adapterIndex, std::int32_t family, VSockAdapterAddress* out,
                                      std::uint32_t capacity)
{
  if (adapterIndex < 0 || (family != 0 && family != 4 && family != 6) || out == nullptr || capacity == 0) {
    return VSOCK_E_PARAM;
  }
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    return VSOCK_E_TEXT;
  }

  // Adapters in the system's order (first appearance in the list).
  std::vector<VSockAdapterInfo> adapters;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name == nullptr) {
      continue;
    }
    VSockAdapterInfo* info = nullptr;
    // getifaddrs gives one entry per address, so an adapter appears several times; entries are
    // grouped by name to count it once.
    for (auto& known : adapters) {
      if (known.name == entry->ifa_name) {
        info = &known;
        break;
      }
    }
    if (info == nullptr) {
      adapters.push_back(VSockAdapterInfo{entry->ifa_name, entry->ifa_flags, -1});
      info = &adapters.back();
    }
    // The link-layer entry carries the hardware type; adapters without such an entry keep -1 and
    // are asked for theirs during the search below.
    if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_PACKET) {
      sockaddr_ll link;
      std::memcpy(&link, entry->ifa_addr, sizeof(link));
      info->hardwareType = link.sll_hatype;
    }
  }

  const VSockAdapterInfo* chosen = nullptr;
  if (adapterIndex == 0) {
    for (const auto& info : adapters) {
      if ((info.flags & IFF_LOOPBACK) != 0 && (info.flags & IFF_UP) != 0) {
        chosen = &info;
        break;
      }
    }
    if (chosen == nullptr) {
      ::freeifaddrs(list);
      return VSOCK_E_TEXT;
    }
  } else {
    int k = 0;
    // Only Ethernet-type adapters advance k. With lo, an adapter of another type, eth0 and wlan0,
    // index 1 is eth0 and index 2 is wlan0. Unlike index 0, the adapter need not be up.
    for (auto& info : adapters) {
      if ((info.flags & IFF_LOOPBACK) != 0) {
        continue;
      }
      if (info.hardwareType < 0) {
        info.hardwareType = vsockAddrHardwareType(info.name.c_str());
      }
      // Ethernet and IEEE 802.11 adapters both report ARPHRD_ETHER.
      if (info.hardwareType == ARPHRD_ETHER && ++k == adapterIndex) {
        chosen = &info;
        break;
      }
    }
    if (chosen == nullptr) {
      ::freeifaddrs(list);
      return VSOCK_E_CLOSED;
    }
  }

  std::uint32_t count = 0;
  // IPv4 addresses are written before IPv6 ones, whatever their order in the list, so with a small
  // capacity the IPv6 ones are dropped first.
  for (int pass = 0; pass < 2; ++pass) {
    const int wanted = pass == 0 ? AF_INET : AF_INET6;
    if ((wanted == AF_INET && family == 6) || (wanted == AF_INET6 && family == 4)) {
      continue;
    }
    // Stops silently when out is full, so an answer equal to capacity may mean that more addresses
    // exist.
    for (const ifaddrs* entry = list; entry != nullptr && count < capacity; entry = entry->ifa_next) {
      if (entry->ifa_name == nullptr || chosen->name != entry->ifa_name || entry->ifa_addr == nullptr ||
          entry->ifa_addr->sa_family != wanted) {
        continue;
      }
      VSockAdapterAddress record;
      if (wanted == AF_INET) {
        sockaddr_in v4;
        std::memcpy(&v4, entry->ifa_addr, sizeof(v4));
        record.family = 4;
        std::memcpy(record.address, &v4.sin_addr, 4);
        if (entry->ifa_netmask != nullptr) {
          sockaddr_in mask;
          std::memcpy(&mask, entry->ifa_netmask, sizeof(mask));
          std::memcpy(record.netmask, &mask.sin_addr, 4);
        }
      } else {
        sockaddr_in6 v6;
        std::memcpy(&v6, entry->ifa_addr, sizeof(v6));
        record.family = 6;
        std::memcpy(record.address, &v6.sin6_addr, 16);
        // Tests the first 10 bits: FEBF:: still counts as link-local, while FEC0:: does not
        // because its second byte masks to 0xC0.
        const bool linkLocal = v6.sin6_addr.s6_addr[0] == 0xFE && (v6.sin6_addr.s6_addr[1] & 0xC0) == 0x80;
        record.scopeId = linkLocal ? v6.sin6_scope_id : 0;
        if (entry->ifa_netmask != nullptr) {
          sockaddr_in6 mask;
          std::memcpy(&mask, entry->ifa_netmask, sizeof(mask));
          record.prefixLength = vsockAddrPrefixLength(&mask);
        }
      }
      out[count++] = record;
    }
  }
  ::freeifaddrs(list);
  // 0 is a valid answer: the adapter exists but has no address of the wanted family.
  return static_cast<VSockResult>(count);
}

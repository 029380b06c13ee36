// libFuzzer target: random datagrams through the discovery validator and
// decoder, the data-block text splitter, and a rebuild of every datagram
// that decodes.
//
// Input: the datagram as received. Checks: a datagram that decodes has a
// name of 1..255 characters and n + d + 33 = L + 6 <= its size; the texts
// lie inside the data block; the rebuilt datagram decodes to the same
// description.

#include "hsdp_datagram.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void hsdpFuzzCheck(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) {
        return 0;
    }
    // An exact copy: a read past the datagram is caught by the sanitizer.
    std::vector<std::uint8_t> bytes(data, data + size);
    const auto length = static_cast<std::uint32_t>(size);
    const HResult valid = HSDP::validateDatagram(bytes.data(), length);

    VSockIpAddress receiving;
    receiving.family = 4;
    receiving.address[0] = 127;
    receiving.address[3] = 1;
    VSockIpAddress source = receiving;
    source.address[3] = 2;
    HSDP::HsdpServiceDescription d;
    const HResult decoded = HSDP::decodeDatagram(bytes.data(), length, receiving, source, &d);
    hsdpFuzzCheck(valid == decoded);
    if (hlib_failed(decoded)) {
        return 0;
    }
    const std::uint32_t l = (static_cast<std::uint32_t>(bytes[4]) << 8) | bytes[5];
    hsdpFuzzCheck(d.nameLength >= 1);
    hsdpFuzzCheck(d.dataLength <= HSDP::HSDP_MAX_DATA);
    hsdpFuzzCheck(d.nameLength + d.dataLength + 33u == l + 6);
    hsdpFuzzCheck(l + 6 <= length);
    hsdpFuzzCheck(d.address.family == (bytes[7] == 6 ? 6 : 4));

    HSDP::HsdpText texts[4];
    const std::uint32_t count = HSDP::splitDataTexts(d.data, d.dataLength, texts, 4);
    std::uint32_t used = 0;
    for (std::uint32_t i = 0; i < count && i < 4; ++i) {
        hsdpFuzzCheck(texts[i].chars >= d.data && texts[i].chars + texts[i].length <= d.data + d.dataLength);
        used += 1 + texts[i].length;
    }
    hsdpFuzzCheck(count > 4 || used <= d.dataLength);

    std::uint8_t rebuilt[HSDP::HSDP_MAX_DATAGRAM];
    std::uint32_t rebuiltLength = 0;
    hsdpFuzzCheck(HSDP::buildDatagram(rebuilt, sizeof(rebuilt), &rebuiltLength, d.rawFlags, d.address, d.mac, d.name,
                                      d.nameLength, d.data, d.dataLength) == 0);
    hsdpFuzzCheck(rebuiltLength == l + 6);
    HSDP::HsdpServiceDescription again;
    hsdpFuzzCheck(HSDP::decodeDatagram(rebuilt, rebuiltLength, receiving, source, &again) == 0);
    hsdpFuzzCheck(again.type == d.type && again.flagsHigh == d.flagsHigh && again.flagsLow == d.flagsLow);
    hsdpFuzzCheck(HSDP::sameAddress(again.address, d.address));
    hsdpFuzzCheck(std::memcmp(again.mac, d.mac, 6) == 0);
    hsdpFuzzCheck(again.nameLength == d.nameLength && std::memcmp(again.name, d.name, d.nameLength) == 0);
    hsdpFuzzCheck(again.dataLength == d.dataLength && std::memcmp(again.data, d.data, d.dataLength) == 0);
    return 0;
}

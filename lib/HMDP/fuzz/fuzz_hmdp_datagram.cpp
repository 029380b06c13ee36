// libFuzzer target: random meter datagrams through the header test and the
// block parser.
//
// Input: byte 0 bit 0 set puts a header that names the client's console and
// model before the rest (so the fuzzer reaches the blocks at once); the rest
// is the datagram. Checks: every block handed over lies inside the datagram,
// its size is its count times the width of its type, and a datagram whose
// header is foreign delivers nothing.

#include "hmdp_Client.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const std::uint8_t kHmdpFuzzKey[8] = {192, 168, 0, 128, 0, 0, 0, 0};

void hmdpFuzzCheck(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

class HmdpFuzzAccessor : public HMDP::IClientMeterDataAccessor {
public:
    HmdpFuzzAccessor(const std::uint8_t* begin, std::size_t size) : m_begin(begin), m_end(begin + size) {}

    HResult onMeterData(const std::uint8_t* header, const std::uint8_t* values, std::uint32_t size) override
    {
        hmdpFuzzCheck(header >= m_begin + HMDP::HMDP_HEADER_SIZE && header + 8 <= m_end);
        hmdpFuzzCheck(values == header + 8 && values + size <= m_end);
        const std::uint32_t type = header[0] & 0x7Fu;
        const std::uint32_t width = type == 32 ? 2 : 1;
        hmdpFuzzCheck(type == 0 || type == 1 || type == 2 || type == 16 || type == 32);
        hmdpFuzzCheck(size == ((static_cast<std::uint32_t>(header[6]) << 8) | header[7]) * width);
        ++blocks;
        return 0;
    }
    int blocks = 0;

private:
    const std::uint8_t* m_begin;
    const std::uint8_t* m_end;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096) {
        return 0;
    }
    std::vector<std::uint8_t> bytes;
    if ((data[0] & 1) != 0) {
        bytes = {'H', 'M', 'D', 'P'};
        bytes.insert(bytes.end(), kHmdpFuzzKey, kHmdpFuzzKey + 8);
        bytes.insert(bytes.end(), {'Q', 'Z', 0, 0, 0, 0, 0, 0});
    }
    bytes.insert(bytes.end(), data + 1, data + size);
    bytes.shrink_to_fit();  // an exact block: a read past it is caught
    HmdpFuzzAccessor accessor(bytes.data(), bytes.size());
    const auto length = static_cast<std::uint32_t>(bytes.size());
    (void)HMDP::parseDatagram(bytes.data(), length, kHmdpFuzzKey, "QZ", &accessor);
    const bool foreign = length < HMDP::HMDP_HEADER_SIZE || !HMDP::headerMatches(bytes.data(), kHmdpFuzzKey, "QZ");
    hmdpFuzzCheck(!foreign || accessor.blocks == 0);
    return 0;
}

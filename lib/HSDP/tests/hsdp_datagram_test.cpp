/*
 * Checks the HSDP datagram functions without opening a socket: validation, decoding, building, the
 * length-prefixed texts in the data block, and address helpers. Most inputs come from the shared
 * datagram helper and are then damaged one byte or length at a time, so a row shows which rule
 * refuses it. With name length n and data length d, a datagram takes 33 + n + d bytes, and its
 * length field L counts the bytes after the first six, so L = n + d + 27. The tests share no state
 * and can run in any order.
 */
#include "hsdp_datagram.h"

#include "hsdp_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using hsdptest::datagram;
using hsdptest::texts;

// Validates a copy in a heap block of exactly its size, so a read past the
// datagram's length is caught by the address sanitizer.
HResult validateExact(const std::vector<std::uint8_t>& bytes)
{
    // An empty input gets a one-byte block but is still passed with length 0.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size() == 0 ? 1 : bytes.size()]);
    // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!bytes.empty()) {
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    }
    return HSDP::validateDatagram(copy.get(), static_cast<std::uint32_t>(bytes.size()));
}

// Overwrites L, stored high byte first in bytes 4 and 5: 1307 is 0x051B, so they become 5 and 27.
// The vector is taken by value, so the caller's datagram stays as it was. It must hold at least
// six bytes.
std::vector<std::uint8_t> withLength(std::vector<std::uint8_t> d, std::uint32_t l)
{
    d[4] = static_cast<std::uint8_t>(l >> 8);
    d[5] = static_cast<std::uint8_t>(l);
    return d;
}

TEST(HsdpDatagram, ValidationTable)
{
    const std::string name255(255, 'n');
    const std::vector<std::uint8_t> data1024(1024, 0x5A);
    const std::vector<std::uint8_t> smallest = datagram(0, 4, "x", {});
    std::vector<std::uint8_t> longest = datagram(0, 4, name255, data1024);
    std::vector<std::uint8_t> extra = smallest;
    extra.insert(extra.end(), {1, 2, 3, 4, 5});
    std::vector<std::uint8_t> l1307 = withLength(longest, 1307);
    // The added byte brings the size to 1313 = L + 6, so this row is not refused merely for being
    // too short.
    l1307.push_back(0);
    std::vector<std::uint8_t> nameZero = datagram(0, 4, "x", {7});
    nameZero[30] = 0;  // L = 28 stays consistent with n + d = 1 + 0
    std::vector<std::uint8_t> notAdding = datagram(0, 4, "abc", {1, 2});
    notAdding[34] = 1;  // d says 1, L says 2
    std::vector<std::uint8_t> nameTooLong = datagram(0, 4, "abc", {});
    // The real name has 3 characters and L is 30. A name of 5 would need 5 + 33 = 38 bytes, but L
    // + 6 is only 36.
    nameTooLong[30] = 5;  // n + 33 > L + 6
    std::vector<std::uint8_t> badMagic = smallest;
    badMagic[3] = 'Q';
    // L is 1 + 1025 + 27 = 1053 here, well under 1306, so the limit on the data itself has to
    // refuse it.
    std::vector<std::uint8_t> data1025 = datagram(0, 4, "n", std::vector<std::uint8_t>(1025, 1));
    // Name 4 and data 3 give L = 34 and 40 bytes. Dropping the last leaves 39, one short of L + 6.
    std::vector<std::uint8_t> truncated = datagram(0, 4, "name", {1, 2, 3});
    truncated.pop_back();

    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool valid;
    };
    const Row rows[] = {
        {"34 bytes, n 1, d 0, L 28", smallest, true},
        {"L 1306: name 255, data 1024", longest, true},
        {"L 1307", l1307, false},
        {"bytes after L + 6 are ignored", extra, true},
        {"33 bytes", std::vector<std::uint8_t>(smallest.begin(), smallest.end() - 1), false},
        {"empty", {}, false},
        {"magic", badMagic, false},
        {"L 27", withLength(smallest, 27), false},
        {"shorter than L + 6", truncated, false},
        {"name length 0", nameZero, false},
        {"name beyond L", nameTooLong, false},
        {"data 1025", data1025, false},
        {"L, n and d do not add up", notAdding, false},
        {"L larger than n + d + 27", withLength(datagram(0, 4, "abc", {1, 2, 3, 4}), 32), false},
    };
    // Pins the helper's layout at both ends before the table relies on it: 33 + 1 + 0 = 34 and 33
    // + 255 + 1024 = 1312.
    EXPECT_EQ(smallest.size(), 34u);
    EXPECT_EQ(longest.size(), 1312u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(validateExact(row.bytes), row.valid ? 0u : HSDP::HSDP_E_INVALID);
    }
}

// Cuts one good datagram at every length from 0 to one byte short. Every cut must be refused, as L
// still asks for the whole. The result alone would not show a read past the end; that takes the
// exact-size copy and the address sanitizer.
TEST(HsdpDatagram, NoPrefixOfADatagramIsReadPastItsLength)
{
    const std::vector<std::uint8_t> full = datagram(0x80, 4, "_hpax-qz", texts({"Maker", "QZ6", "Desk"}));
    for (std::size_t n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(validateExact(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<long>(n))),
                  HSDP::HSDP_E_INVALID);
    }
    EXPECT_EQ(validateExact(full), 0u);
}

// Decodes good datagrams that differ in flags and family, then checks that a refused one leaves
// the caller's description alone.
TEST(HsdpDatagram, DecodeFillsTheDescription)
{
    const VSockIpAddress receiving = hsdptest::ipv4(192, 168, 0, 10);
    const VSockIpAddress source = hsdptest::ipv4(192, 168, 0, 77);
    struct Row {
        const char* name;
        std::uint8_t flags;
        std::uint8_t family;
        std::uint8_t type;
        std::int32_t decodedFamily;
    };
    const Row rows[] = {
        {"periodic IPv4", 0x00, 4, HSDP::HSDP_TYPE_PERIODIC, 4},
        {"responder with pass-through fields", 0xF5, 4, HSDP::HSDP_TYPE_RESPONDER, 4},
        {"family byte 5 reads as IPv4", 0x80, 5, HSDP::HSDP_TYPE_RESPONDER, 4},
        {"IPv6", 0x00, 6, HSDP::HSDP_TYPE_PERIODIC, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> bytes = datagram(row.flags, row.family, "_hpax-qz", {3, 'a', 'b', 'c'});
        bytes[8 + 15] = 0x99;  // last IPv6 byte: never read for IPv4
        HSDP::HsdpServiceDescription d;
        // Stops the test on failure, since the fields below mean nothing unless decoding
        // succeeded.
        ASSERT_EQ(HSDP::decodeDatagram(bytes.data(), static_cast<std::uint32_t>(bytes.size()), receiving, source, &d),
                  0u);
        EXPECT_EQ(d.type, row.type);
        // The flags byte splits into the type in its top bit, three bits above the low half, and
        // the low four bits: 0xF5 gives responder, 7 and 5.
        EXPECT_EQ(d.flagsHigh, (row.flags >> 4) & 7);
        EXPECT_EQ(d.flagsLow, row.flags & 0x0F);
        EXPECT_EQ(d.rawFlags, row.flags);
        // The family byte is kept as received, while address.family holds how it was read: byte 5
        // stays 5 here but decodes as 4.
        EXPECT_EQ(d.rawFamily, row.family);
        EXPECT_EQ(d.address.family, row.decodedFamily);
        EXPECT_EQ(d.address.address[0], 10);
        EXPECT_EQ(d.address.address[3], 3);
        // For IPv4 the bytes after the fourth come out as 0, so the 0x99 planted above must show
        // up only in the IPv6 row.
        EXPECT_EQ(d.address.address[15], row.decodedFamily == 6 ? 0x99 : 0);
        EXPECT_EQ(std::string(d.name, d.nameLength), "_hpax-qz");
        EXPECT_EQ(d.dataLength, 4u);
        EXPECT_EQ(d.data[3], 'c');
        EXPECT_EQ(d.mac[5], 0x55);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.magic), 4), "HSDP");
        EXPECT_TRUE(HSDP::sameAddress(d.receivingAddress, receiving));
        EXPECT_TRUE(HSDP::sameAddress(d.sourceAddress, source));
    }
    HSDP::HsdpServiceDescription untouched;
    // A marker value: it must still be there after the failed decode.
    untouched.nameLength = 42;
    const std::vector<std::uint8_t> bad = datagram(0, 4, "", {});
    EXPECT_EQ(HSDP::decodeDatagram(bad.data(), static_cast<std::uint32_t>(bad.size()), receiving, source, &untouched),
              HSDP::HSDP_E_INVALID);
    EXPECT_EQ(untouched.nameLength, 42);
}

TEST(HsdpDatagram, BuildRoundTripsAndRefusesWhatCannotBeSent)
{
    const std::uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
    const VSockIpAddress local = hsdptest::ipv4(192, 168, 0, 10);
    std::vector<std::uint8_t> buffer(HSDP::HSDP_MAX_DATAGRAM);
    std::uint32_t length = 0;
    const std::vector<std::uint8_t> data = texts({"Maker", "QZ4", ""});
    ASSERT_EQ(HSDP::buildDatagram(buffer.data(), HSDP::HSDP_MAX_DATAGRAM, &length, 0x80, local, mac, "_hpax-qz", 8,
                                  data.data(), static_cast<std::uint32_t>(data.size())),
              0u);
    // The three texts take 6 + 4 + 1 = 11 bytes, each one length byte plus its characters, so the
    // total is 52.
    EXPECT_EQ(length, 33u + 8u + data.size());
    EXPECT_EQ(buffer[6], 0x80);
    EXPECT_EQ(buffer[7], 4);
    HSDP::HsdpServiceDescription d;
    // The last two addresses are only copied into the description, so local serves for both. The
    // address checked below comes from the datagram itself.
    ASSERT_EQ(HSDP::decodeDatagram(buffer.data(), length, local, local, &d), 0u);
    EXPECT_EQ(std::memcmp(d.mac, mac, 6), 0);
    EXPECT_TRUE(HSDP::sameAddress(d.address, local));

    const std::string name255(255, 'n');
    const std::vector<std::uint8_t> data1024(1024, 1);
    EXPECT_EQ(HSDP::buildDatagram(buffer.data(), HSDP::HSDP_MAX_DATAGRAM, &length, 0, local, mac, name255.c_str(), 255,
                                  data1024.data(), 1024),
              0u);
    EXPECT_EQ(length, 1312u);
    struct Row {
        const char* name;
        std::uint32_t nameLength;
        std::uint32_t dataLength;
        std::uint32_t capacity;
    };
    // Each row breaks one limit by the smallest step. The last needs 33 + 8 + 10 = 51 bytes and is
    // offered 50.
    const Row refused[] = {{"empty name", 0, 0, 1480},
                           {"name 256", 256, 0, 1480},
                           {"data 1025", 1, 1025, 1480},
                           {"capacity too small", 8, 10, 50}};
    // The sources are longer than any length in the table, so a builder that failed to refuse a
    // row would still read within them.
    const std::vector<std::uint8_t> big(2000, 1);
    const std::string longName(300, 'x');
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HSDP::buildDatagram(buffer.data(), row.capacity, &length, 0, local, mac, longName.c_str(),
                                      row.nameLength, big.data(), row.dataLength),
                  HSDP::HSDP_E_ARGUMENT);
    }
}

// A data block is a run of texts, each a length byte followed by that many characters. Splitting
// returns how many whole texts it found: in the third row the last text claims 5 characters with
// one left, so the count is 2.
TEST(HsdpDatagram, DataTexts)
{
    HSDP::HsdpText out[4];
    struct Row {
        const char* name;
        std::vector<std::uint8_t> block;
        std::uint32_t count;
    };
    const Row rows[] = {
        {"three empty texts", {0, 0, 0}, 3},
        {"three texts", texts({"Maker", "QZ6", "Desk"}), 3},
        {"ends inside the third text", {1, 'a', 1, 'b', 5, 'c'}, 2},
        {"a fourth text counts", texts({"a", "b", "c", "d"}), 4},
        {"empty block", {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HSDP::splitDataTexts(row.block.data(), static_cast<std::uint32_t>(row.block.size()), out, 4),
                  row.count);
    }
    const std::vector<std::uint8_t> block = texts({"Maker", "QZ6", "Desk"});
    ASSERT_EQ(HSDP::splitDataTexts(block.data(), static_cast<std::uint32_t>(block.size()), out, 4), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out[1].chars), out[1].length), "QZ6");

    // A text longer than 255 characters goes out as its first 255.
    std::uint8_t built[600] = {};
    std::uint32_t offset = 0;
    const std::string model(300, 'M');
    ASSERT_TRUE(HSDP::appendDataText(built, sizeof(built), &offset, model.c_str()));
    ASSERT_TRUE(HSDP::appendDataText(built, sizeof(built), &offset, ""));
    // A null text is written like an empty one, as a single zero length byte.
    ASSERT_TRUE(HSDP::appendDataText(built, sizeof(built), &offset, nullptr));
    EXPECT_EQ(built[0], 255);
    // The cut text takes 1 + 255 bytes and the two empty ones a byte each: 258.
    EXPECT_EQ(offset, 258u);
    // Another 256 bytes after offset 258 would need 514, more than the 300 allowed. The refusal
    // must leave the offset where it was, so the block built so far stays usable.
    EXPECT_FALSE(HSDP::appendDataText(built, 300, &offset, model.c_str()));
    EXPECT_EQ(offset, 258u);
}

TEST(HsdpDatagram, AddressesAndDirectedBroadcast)
{
    const VSockIpAddress b =
        HSDP::directedBroadcast(hsdptest::ipv4(192, 168, 0, 10), hsdptest::ipv4(255, 255, 255, 0));
    EXPECT_EQ(hsdptest::text(b), "192.168.0.255");
    EXPECT_EQ(hsdptest::text(HSDP::directedBroadcast(hsdptest::ipv4(0, 0, 0, 0), hsdptest::ipv4(0, 0, 0, 0))),
              "255.255.255.255");
    VSockIpAddress a = hsdptest::ipv4(10, 0, 0, 1);
    VSockIpAddress c = a;
    c.address[10] = 7;  // beyond the 4 bytes of IPv4
    EXPECT_TRUE(HSDP::sameAddress(a, c));
    // Now only the family of one differs, which is enough to make them unequal.
    c.family = 6;
    EXPECT_FALSE(HSDP::sameAddress(a, c));
    // With both read as IPv6 the families match again, but byte 10 now counts and keeps them
    // apart.
    a.family = 6;
    EXPECT_FALSE(HSDP::sameAddress(a, c));
}

}  // namespace

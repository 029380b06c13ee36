/*
 * Checks the address functions of the socket layer in three groups: text to address and back,
 * conversion to and from the operating system's socket address, and the list of network adapters.
 * The text tests run tables of rows, with ipv6FromGroups building the expected bytes and textOf
 * turning an address back into comparable text. The adapter tests query the real host, so they
 * rely only on the loopback address and on how the list ends.
 */
#include "vsock.h"
#include "vsock_posix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The failure text can never equal an address, so a failed conversion shows up as a plain mismatch
// in the caller's EXPECT_EQ.
std::string textOf(const VSockIpAddress& address)
{
  char buffer[64];
  if (vsock_addressToText(&address, buffer, sizeof(buffer)) != VSOCK_OK) {
    return "<failed>";
  }
  return buffer;
}

// Writes each group with its high byte first, as addresses are stored: 0x2001 becomes the bytes
// 0x20, 0x01. The index is not bounded, so pass no more than the eight groups that fill the 16
// bytes.
VSockIpAddress ipv6FromGroups(std::initializer_list<unsigned> groups)
{
  VSockIpAddress address;
  address.family = 6;
  int i = 0;
  for (unsigned g : groups) {
    address.address[2 * i] = static_cast<std::uint8_t>(g >> 8);
    address.address[2 * i + 1] = static_cast<std::uint8_t>(g & 0xFF);
    ++i;
  }
  return address;
}

// The bytes are compared only in rows that expect VSOCK_OK; the refused rows leave them empty.
struct Ipv4Row {
  const char* text;
  VSockResult result;
  std::uint8_t bytes[4];
};

TEST(VSockAddressText, Ipv4TextToAddress)
{
  const Ipv4Row rows[] = {
      {"192.168.0.1", VSOCK_OK, {192, 168, 0, 1}},
      {"0.0.0.0", VSOCK_OK, {0, 0, 0, 0}},
      {"255.255.255.255", VSOCK_OK, {255, 255, 255, 255}},
      {"10.0.0.10", VSOCK_OK, {10, 0, 0, 10}},
      {"192.168.00.1", VSOCK_E_TEXT, {}},
      {"192.168.0", VSOCK_E_TEXT, {}},
      {"256.1.1.1", VSOCK_E_TEXT, {}},
      {"1.2.3.0x", VSOCK_E_FAIL, {}},
      {"", VSOCK_E_TEXT, {}},
      {"1..2.3", VSOCK_E_TEXT, {}},
      {"1.2.3.4.5", VSOCK_E_TEXT, {}},
      {"01.2.3.4", VSOCK_E_TEXT, {}},
      // Characters inside an octet and text after the address are refused
      // (the address they stand for is not what the text says).
      {"1x2.3.4.5", VSOCK_E_TEXT, {}},
      {"1.2.3.4.", VSOCK_E_TEXT, {}},
      {"1.2.3.4 ", VSOCK_E_TEXT, {}},
      {"10.0.0.1abc", VSOCK_E_TEXT, {}},
      {" 1.2.3.4", VSOCK_E_TEXT, {}},
      {"1.2.3.-4", VSOCK_E_TEXT, {}},
  };
  for (const Ipv4Row& row : rows) {
    SCOPED_TRACE(row.text);
    VSockIpAddress out;
    out.family = 99;  // untouched on failure
    EXPECT_EQ(vsock_textToAddress(4, row.text, &out), row.result);
    if (row.result == VSOCK_OK) {
      EXPECT_EQ(out.family, 4);
      EXPECT_EQ(std::memcmp(out.address, row.bytes, 4), 0);
      EXPECT_EQ(out.scopeId, 0u);
      // Works as a round trip because each accepted row is already written the way the library
      // prints it.
      EXPECT_EQ(textOf(out), row.text);
    } else {
      EXPECT_EQ(out.family, 99);
    }
  }
}

TEST(VSockAddressText, Ipv4TextNeedsRoomForItsTerminator)
{
  VSockIpAddress address;
  ASSERT_EQ(vsock_textToAddress(4, "10.0.0.1", &address), VSOCK_OK);
  char buffer[9];
  EXPECT_EQ(vsock_addressToText(&address, buffer, 9), VSOCK_OK);
  EXPECT_STREQ(buffer, "10.0.0.1");
  EXPECT_EQ(vsock_addressToText(&address, buffer, 8), VSOCK_E_TEXT);
}

// Pins the printed form: upper-case hex without leading zeros (0x0abc gives "ABC"), and the
// longest run of at least two zero groups shortened to "::". In 1,2,0,0,5,0,0,0 the run of three
// at the end wins over the run of two. An IPv4-mapped address ends in dotted form, where 0xc000
// and 0x0201 give 192.0.2.1.
TEST(VSockAddressText, Ipv6AddressToText)
{
  struct Row {
    VSockIpAddress address;
    const char* text;
  };
  const Row rows[] = {
      {ipv6FromGroups({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}), "2001:DB8::1:0:0:1"},  // first of equal runs
      {ipv6FromGroups({0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
      {ipv6FromGroups({1, 0, 0, 0, 0, 0, 0, 0}), "1::"},
      {ipv6FromGroups({0, 0, 0, 1, 1, 1, 0, 0}), "::1:1:1:0:0"},  // the longer run wins
      {ipv6FromGroups({0, 0, 0, 0, 0, 0, 0, 0}), "::"},
      {ipv6FromGroups({1, 0, 2, 3, 4, 5, 6, 7}), "1:0:2:3:4:5:6:7"},  // one zero group stays
      {ipv6FromGroups({0xfe80, 0, 0, 0, 0x0abc, 0xdef0, 0x1234, 0x5678}), "FE80::ABC:DEF0:1234:5678"},
      {ipv6FromGroups({1, 2, 0, 0, 5, 0, 0, 0}), "1:2:0:0:5::"},
      {ipv6FromGroups({0, 0, 0, 0, 0, 0xffff, 0xc000, 0x0201}), "::FFFF:192.0.2.1"},
      // Not an IPv4-mapped address: groups 3 to 5 are not zero, so the
      // "::FFFF:" form would name another address.
      {ipv6FromGroups({0, 0, 1, 0, 0, 0xffff, 0xc000, 0x0201}), "::1:0:0:FFFF:C000:201"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(textOf(row.address), row.text);
    // And back.
    VSockIpAddress parsed;
    // Stops the test on failure, since comparing the bytes of an address that was not parsed would
    // tell nothing.
    ASSERT_EQ(vsock_textToAddress(6, row.text, &parsed), VSOCK_OK);
    EXPECT_EQ(std::memcmp(parsed.address, row.address.address, 16), 0);
    EXPECT_EQ(parsed.family, 6);
  }

  // The mapped form must fit with its terminator.
  const VSockIpAddress mapped = ipv6FromGroups({0, 0, 0, 0, 0, 0xffff, 0xc000, 0x0201});
  char buffer[32];
  EXPECT_EQ(vsock_addressToText(&mapped, buffer, 17), VSOCK_OK);  // "::FFFF:192.0.2.1" is 16
  EXPECT_EQ(vsock_addressToText(&mapped, buffer, 16), VSOCK_E_TEXT);
}

TEST(VSockAddressText, Ipv6TextToAddress)
{
  struct Row {
    const char* text;
    bool valid;
  };
  const Row rows[] = {
      {"::", true},
      {"::1", true},
      {"1::", true},
      {"1:2:3:4:5:6:7:8", true},
      {"fe80::1", true},
      {"2001:DB8:0:0:8:800:200C:417A", true},
      {"ff01::101", true},
      {"::ffff:192.0.2.1", true},
      {"::192.0.2.1", true},
      {"0:0:0:0:0:FFFF:1.2.3.4", true},
      {"0:0:0:0:0:0:1.2.3.4", true},
      {"", false},
      {":", false},
      {":::", false},
      {"1:::2", false},
      {"1::2::3", false},
      {"12345::", false},
      {"1:2:3:4:5:6:7", false},
      {"1:2:3:4:5:6:7:8:9", false},
      {"1::2:3:4:5:6:7:8", false},
      {":1::", false},
      {"1:", false},
      {"g::", false},
      {"1::ffff:1.2.3.4", false},
      {"::abcd:1.2.3.4", false},
      {"::1.2.3", false},
      {"::1.2.3.4:5", false},
      {"::01.2.3.4", false},
      {"1.2.3.4", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    VSockIpAddress out;
    const VSockResult r = vsock_textToAddress(6, row.text, &out);
    if (row.valid) {
      EXPECT_EQ(r, VSOCK_OK);
    } else {
      EXPECT_EQ(r, VSOCK_E_TEXT);
      // A refused text must not leave family 6 behind, or the address would look filled in.
      EXPECT_EQ(out.family, 0);
    }
  }
  // The table checks only the result for accepted texts; this compares the bytes as well, for a
  // mapped address written in lower case.
  VSockIpAddress out;
  ASSERT_EQ(vsock_textToAddress(6, "::ffff:192.0.2.1", &out), VSOCK_OK);
  const VSockIpAddress expected = ipv6FromGroups({0, 0, 0, 0, 0, 0xffff, 0xc000, 0x0201});
  EXPECT_EQ(std::memcmp(out.address, expected.address, 16), 0);
}

TEST(VSockAddressText, BadArguments)
{
  VSockIpAddress address;
  char buffer[64];
  EXPECT_EQ(vsock_textToAddress(5, "1.2.3.4", &address), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_textToAddress(4, nullptr, &address), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_textToAddress(4, "1.2.3.4", nullptr), VSOCK_E_PARAM);
  // Family 5 is neither 4 nor 6 and is refused when printing, too. It is set to 4 afterwards so
  // that the remaining refusals can come only from the buffer or the null address.
  address.family = 5;
  EXPECT_EQ(vsock_addressToText(&address, buffer, sizeof(buffer)), VSOCK_E_PARAM);
  address.family = 4;
  // A capacity of 0 is a bad argument, while one that is merely too small answers VSOCK_E_TEXT, as
  // the terminator test shows.
  EXPECT_EQ(vsock_addressToText(&address, buffer, 0), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_addressToText(&address, nullptr, 16), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_addressToText(nullptr, buffer, 16), VSOCK_E_PARAM);
}

TEST(VSockAddressText, OsAddressConversionSwapsTheScopeId)
{
  VSockSocketAddress in;
  in.port = 50002;
  ASSERT_EQ(vsock_textToAddress(6, "fe80::1", &in.ip), VSOCK_OK);
  // The library keeps the scope id with its most significant byte first, so 2 is held as
  // 0x02000000 and must arrive in sin6_scope_id as plain 2.
  in.ip.scopeId = 0x00000002u << 24;  // most significant byte first: scope 2
  sockaddr_storage os{};
  socklen_t length = 0;
  ASSERT_EQ(vsock_toOsAddress(&in, &os, &length), VSOCK_OK);
  ASSERT_EQ(length, static_cast<socklen_t>(sizeof(sockaddr_in6)));
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&os);
  EXPECT_EQ(v6->sin6_scope_id, 2u);
  // The port is in host order on the library's side and in network order in the system structure,
  // hence the ntohs.
  EXPECT_EQ(ntohs(v6->sin6_port), 50002);

  VSockSocketAddress back;
  // Takes the length that the first conversion reported, so the way back also proves that this
  // length is usable.
  ASSERT_EQ(vsock_fromOsAddress(reinterpret_cast<const sockaddr*>(&os), length, &back), VSOCK_OK);
  EXPECT_EQ(back.port, 50002);
  EXPECT_EQ(back.ip.scopeId, in.ip.scopeId);
  EXPECT_EQ(std::memcmp(back.ip.address, in.ip.address, 16), 0);

  in.ip.family = 7;
  EXPECT_EQ(vsock_toOsAddress(&in, &os, &length), VSOCK_E_PARAM);
}

TEST(VSockAdapterList, LoopbackAdapterGivesItsIpv4AddressAndMask)
{
  VSockAdapterAddress records[20];
  const VSockResult count = vsock_getAdapterAddresses(0, 4, records, 20);
  // Depends on the host: without a loopback adapter that is up there is nothing to check, so the
  // test is skipped and does not fail.
  if (count == VSOCK_E_TEXT) {
    GTEST_SKIP() << "no loopback adapter is up";
  }
  // The result is either a count or a negative error, so this also stops on the other errors
  // before count is used as the loop limit.
  ASSERT_GE(count, 1);
  bool found = false;
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(records[i].family, 4);
    const std::uint8_t loopbackAddress[4] = {127, 0, 0, 1};
    const std::uint8_t mask[4] = {255, 0, 0, 0};
    if (std::memcmp(records[i].address, loopbackAddress, 4) == 0) {
      found = true;
      EXPECT_EQ(std::memcmp(records[i].netmask, mask, 4), 0);
    }
  }
  EXPECT_TRUE(found);

  // Capacity bounds the count.
  EXPECT_EQ(vsock_getAdapterAddresses(0, 0, records, 1), 1);
}

// Walks up from index 1 to the first negative answer, which must be VSOCK_E_CLOSED; any other
// error on the way would end the loop and fail the test. The limit of 1000 ends the loop even if
// no error ever comes, and the index is printed on failure.
TEST(VSockAdapterList, IndexBeyondTheLastAdapterIsClosed)
{
  VSockAdapterAddress records[20];
  int index = 1;
  VSockResult r = 0;
  for (; index < 1000; ++index) {
    r = vsock_getAdapterAddresses(index, 0, records, 20);
    if (r < 0) {
      break;
    }
  }
  EXPECT_EQ(r, VSOCK_E_CLOSED) << index;
}

// Each call differs from the valid form (0, 0, records, 2) in one argument, so each refusal can be
// traced to that argument alone.
TEST(VSockAdapterList, BadArguments)
{
  VSockAdapterAddress records[2];
  EXPECT_EQ(vsock_getAdapterAddresses(-1, 0, records, 2), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_getAdapterAddresses(0, 5, records, 2), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_getAdapterAddresses(0, 0, nullptr, 2), VSOCK_E_PARAM);
  EXPECT_EQ(vsock_getAdapterAddresses(0, 0, records, 0), VSOCK_E_PARAM);
}

}  // namespace

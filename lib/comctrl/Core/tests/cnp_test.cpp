/*
 * Tests the packet layer from both sides: the writers are compared with literal bytes, and the
 * readers are fed packets that are correct, damaged or built by hand. A packet is a nine-byte
 * header followed by parameters, each a type byte, a four-byte big-endian count and the elements.
 * Writers share a running length that each call advances, and cnpSetSize must come last because it
 * puts the final length into the header. Readers share a cnpParseState that moves on by one
 * parameter per successful call, so the order of reads must match the order of writes.
 */
#include "comctrl_ConsoleNetworkProtocol.h"

#include "comctrl_test_util.h"
#include "hlib_variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ComControl;

namespace {

// Builds a packet from raw parameter bytes with a correct header.
ComCoreBytes cnpTestPacket(std::uint32_t command, std::uint8_t paramCount, const ComCoreBytes& params)
{
  // Header and parameters sized in one go; the parameters are copied in
  // behind the nine header bytes.
  ComCoreBytes p(9 + params.size());
  // The version byte that cnpGetCommand is asked for in the reader tests; 0x12 in this place is
  // refused.
  p[0] = 0x11;
  // The length field counts what follows the first five bytes: three command bytes, the parameter
  // count and the parameters. With 12 parameter bytes it holds 16, and the whole packet is 21
  // bytes.
  const std::uint32_t len = static_cast<std::uint32_t>(params.size()) + 4;
  p[1] = static_cast<std::uint8_t>(len >> 24);
  p[2] = static_cast<std::uint8_t>(len >> 16);
  p[3] = static_cast<std::uint8_t>(len >> 8);
  p[4] = static_cast<std::uint8_t>(len);
  p[5] = static_cast<std::uint8_t>(command >> 16);
  p[6] = static_cast<std::uint8_t>(command >> 8);
  p[7] = static_cast<std::uint8_t>(command);
  // Taken from the caller and not derived from params, so a test can announce more or fewer
  // parameters than are present.
  p[8] = paramCount;
  std::copy(params.begin(), params.end(), p.begin() + 9);
  return p;
}

}  // namespace

TEST(CnpWriter, MakeCommandIsExactlyNineBytes)
{
  std::uint8_t buf[16];
  std::uint32_t len = 0;
  ASSERT_EQ(cnpMakeCommand(buf, sizeof buf, &len, 0x010401), 0u);
  EXPECT_EQ(ComCoreBytes(buf, buf + len), (ComCoreBytes{0x11, 0, 0, 0, 4, 0x01, 0x04, 0x01, 0}));
  // Eight bytes is one short of the header, which has its own code, distinct from the one for a
  // null buffer.
  EXPECT_EQ(cnpMakeCommand(buf, 8, &len, 0x010401), 0x80000003u);
  EXPECT_EQ(cnpMakeCommand(nullptr, 16, &len, 0x010401), 0x80000001u);
}

TEST(CnpWriter, AddDataWritesBigEndianAndChecksRoom)
{
  std::uint8_t buf[32];
  std::uint32_t len = 0;
  ASSERT_EQ(cnpMakeHeader(buf, sizeof buf, &len, 0x020101, 1), 0u);
  const std::uint16_t words[3] = {0x0102, 0x0304, 0xA0B0};
  ASSERT_EQ(cnpAddData(buf, sizeof buf, &len, CNP_U16, words, 3), 0u);
  // Nine header bytes, five for the type and count, and three words of two bytes: 20 in all.
  EXPECT_EQ(len, 9u + 5 + 6);
  EXPECT_EQ(ComCoreBytes(buf + 9, buf + len), (ComCoreBytes{0x12, 0, 0, 0, 3, 1, 2, 3, 4, 0xA0, 0xB0}));
  ASSERT_EQ(cnpSetSize(buf, &len), 0u);
  // The header's length leaves out the first five bytes, so a 20-byte packet stores 15.
  EXPECT_EQ(cnpGetBE(buf + 1, 4), len - 5);

  std::uint32_t len2 = 0;
  // The parameter needs 5 + 6 = 11 bytes after the header, and this capacity leaves 10, so the
  // test sits exactly one byte below the limit.
  ASSERT_EQ(cnpMakeHeader(buf, 9 + 10, &len2, 0x020101, 1), 0u);
  EXPECT_TRUE(hlib_failed(cnpAddData(buf, 9 + 10, &len2, CNP_U16, words, 3)));
  std::uint32_t len3 = 9;
  // 0x13 is not an accepted element type. The length is set to 9 by hand, as if a header had just
  // been written.
  EXPECT_EQ(cnpAddData(buf, sizeof buf, &len3, 0x13, words, 1), 0x80000001u);
  EXPECT_EQ(cnpAddData(buf, sizeof buf, &len3, CNP_U32, nullptr, 0), 0u);  // count 0: no elements
}

TEST(CnpWriter, BigEndianHelpers)
{
  std::uint8_t b[4] = {};
  // Width 3 writes AB CD EF and drops the top byte of the value, the form a command has in the
  // header.
  EXPECT_EQ(cnpPutBE(b, 3, 0x00ABCDEF), 0u);
  EXPECT_EQ(cnpGetBE(b, 3), 0xABCDEFu);
  // Widths above four bytes are refused, with the same code as a null buffer.
  EXPECT_EQ(cnpPutBE(b, 5, 1), 0x80000000u);
  EXPECT_EQ(cnpPutBE(nullptr, 1, 1), 0x80000000u);
  const std::uint8_t ff[2] = {0xFF, 0x7F};
  EXPECT_EQ(cnpGetBESigned(ff, 1), -1);
  // The sign comes from the first byte, the most significant one: FF 7F is 0xFF7F, and 65407 -
  // 65536 = -129. Read alone, 7F stays positive.
  EXPECT_EQ(cnpGetBESigned(ff, 2), -129);
  EXPECT_EQ(cnpGetBESigned(ff + 1, 1), 0x7F);
  EXPECT_EQ(cnpGetBE(ff, 0), 0u);
}

TEST(CnpReader, LengthOffByOneIsRejectedWithSizeText)
{
  std::uint8_t buf[16];
  std::uint32_t len = 0;
  ASSERT_EQ(cnpMakeCommand(buf, sizeof buf, &len, 0x010501), 0u);
  std::uint32_t cmd = 0;
  std::uint8_t ver = 0;
  EXPECT_EQ(cnpGetCommand(buf, len, 0x11, &cmd, &ver), 0u);
  EXPECT_EQ(cmd, 0x010501u);
  // The size must match the header exactly, so one byte too many is refused just like one too few.
  for (std::uint32_t size : {len - 1, len + 1}) {
    ComCoreLogCapture log;
    EXPECT_EQ(cnpGetCommand(buf, size, 0x11, &cmd, &ver), 0x80000004u);
    EXPECT_TRUE(log.contains("[E] cnpGetCommand (Error:size)\n"));
  }
  buf[0] = 0x12;
  ComCoreLogCapture log;
  EXPECT_EQ(cnpGetCommand(buf, len, 0x11, &cmd, &ver), 0x80000004u);
  // The version found is handed out even when the packet is refused for it, so a caller can still
  // see what the peer sent.
  EXPECT_EQ(ver, 0x12);
  EXPECT_TRUE(log.contains("[E] cnpGetCommand (Error:command version)\n"));
}

TEST(CnpReader, ElementSignExtensionAndMaxCount)
{
  // The same byte 0xFF under the signed type 0x21 and the unsigned type 0x11: the type in the
  // packet decides whether widening to 32 bits gives -1 or 255.
  ComCoreBytes params = {0x21, 0, 0, 0, 1, 0xFF, 0x11, 0, 0, 0, 1, 0xFF};
  ComCoreBytes pkt = cnpTestPacket(0x030101, 2, params);
  cnpParseState st;
  ASSERT_EQ(cnpBeginParse(pkt.data(), &st), 0u);
  std::int32_t v = 0;
  ASSERT_EQ(cnpGetDataValue(pkt.data(), &st, CNP_S32, &v, 1), 0u);
  EXPECT_EQ(v, -1);
  std::uint32_t u = 0;
  ASSERT_EQ(cnpGetDataValue(pkt.data(), &st, CNP_U32, &u, 1), 0u);
  EXPECT_EQ(u, 255u);

  ComCoreBytes block = {0x11, 0, 0, 0, 17};
  block.resize(block.size() + 17, 0xAB);
  pkt = cnpTestPacket(0x020301, 1, block);
  std::uint8_t out[17] = {};
  ASSERT_EQ(cnpBeginParse(pkt.data(), &st), 0u);
  ComCoreLogCapture log;
  // A parameter with 17 elements does not fit a maximum of 16 and is refused as a whole, not cut
  // to 16.
  EXPECT_EQ(cnpGetDataValue(pkt.data(), &st, CNP_U8, out, 16), 0x80000004u);
  EXPECT_TRUE(log.contains("[E] cnpGetDataValue (Parse Error 3)\n"));
  // Parsing starts over here, so the second attempt does not depend on where the failed read left
  // the state.
  ASSERT_EQ(cnpBeginParse(pkt.data(), &st), 0u);
  EXPECT_EQ(cnpGetDataValue(pkt.data(), &st, CNP_U8, out, 17), 0u);
  EXPECT_EQ(out[16], 0xAB);
}

TEST(CnpReader, StringsNeedTheirNul)
{
  // The count of a string includes its NUL: the first parameter has count 1 and is the empty
  // string, the second has two letters and no terminator.
  ComCoreBytes pkt = cnpTestPacket(0x030101, 2, {0x31, 0, 0, 0, 1, 0, 0x31, 0, 0, 0, 2, 'a', 'b'});
  cnpParseState st;
  ASSERT_EQ(cnpBeginParse(pkt.data(), &st), 0u);
  const char* text = nullptr;
  ASSERT_EQ(cnpGetString(pkt.data(), &st, &text), 0u);
  EXPECT_STREQ(text, "");
  ComCoreLogCapture log;
  EXPECT_EQ(cnpGetString(pkt.data(), &st, &text), 0x80000004u);
  EXPECT_TRUE(log.contains("[E] cnpGetDataPtr (Error:parse 3)\n"));
  EXPECT_EQ(st.index, 1);  // not advanced on failure
}

TEST(CnpReader, SetPrmTakesOneValue)
{
  // Four parameters in turn: a signed 16-bit FF FE, an unsigned 32-bit value with the top bit set,
  // the string "hi", and an unsigned parameter with two elements, which is refused because a set
  // value must be single.
  ComCoreBytes pkt = cnpTestPacket(0x011101, 4,
                                   {0x22, 0, 0, 0, 1, 0xFF, 0xFE, 0x14, 0, 0, 0, 1, 0x80, 0, 0, 0,
                                    0x31, 0, 0, 0, 3, 'h', 'i', 0, 0x14, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2});
  cnpParseState st;
  ASSERT_EQ(cnpBeginParse(pkt.data(), &st), 0u);
  HVariant v;
  ASSERT_EQ(cnpGetDataValueForSetPrm(pkt.data(), &st, &v), 0u);
  // Narrow signed values are widened, so FF FE arrives as a 32-bit -2.
  EXPECT_EQ(v.getType(), HVariant::Int32);
  EXPECT_EQ(v.toInt(), -2);
  ASSERT_EQ(cnpGetDataValueForSetPrm(pkt.data(), &st, &v), 0u);
  EXPECT_EQ(v.getType(), HVariant::UInt32);
  // toInt returns the value as signed; the cast back shows that no bit was lost.
  EXPECT_EQ(static_cast<std::uint32_t>(v.toInt()), 0x80000000u);
  ASSERT_EQ(cnpGetDataValueForSetPrm(pkt.data(), &st, &v), 0u);
  EXPECT_STREQ(v.toString(), "hi");
  ComCoreLogCapture log;
  EXPECT_EQ(cnpGetDataValueForSetPrm(pkt.data(), &st, &v), 0x80000004u);
  EXPECT_TRUE(log.contains("[E] cnpGetDataValueForSetPrm (Error:parse 2)\n"));
}

// Malformed packets: each answers its code and never reads outside the data.
TEST(CnpReader, MalformedPacketTable)
{
  struct Row {
    const char* name;
    ComCoreBytes packet;
    HResult expected;
  };
  ComCoreBytes good;
  {
    std::uint8_t buf[128];
    std::uint32_t len = 0;
    ASSERT_EQ(cnpBuildEvent(buf, sizeof buf, &len, CNP_EVENT_REQ, 0, 7, "KeepAlive", ""), 0u);
    good.assign(buf, buf + len);
  }
  // The header still announces the full length, so the missing last byte shows as a size mismatch.
  ComCoreBytes truncated(good.begin(), good.end() - 1);
  ComCoreBytes wrongVersion = good;
  wrongVersion[0] = 0x12;
  ComCoreBytes otherCommand = good;
  // Changes only the lowest command byte. The packet stays well formed, which is why it gets
  // 0x80000005, a code of its own, and not the one for malformed data.
  otherCommand[7] = 0x10;
  // A u32 parameter claiming 0x40000001 elements: 4 x count wraps to 4 in
  // 32 bits; it must be refused, not read past the packet.
  ComCoreBytes hugeCount = cnpTestPacket(CNP_EVENT_REQ, 4, {0x14, 0x40, 0, 0, 1, 0, 0, 0, 0});
  ComCoreBytes tooFewParams = cnpTestPacket(CNP_EVENT_REQ, 1, {0x14, 0, 0, 0, 1, 0, 0, 0, 0});
  // The parameter ends inside its four-byte count, so there is not even a full count to check.
  ComCoreBytes shortParam = cnpTestPacket(CNP_EVENT_REQ, 4, {0x14, 0, 0});
  ComCoreBytes stringAsNumber = cnpTestPacket(CNP_EVENT_REQ, 4, {0x31, 0, 0, 0, 1, 0});
  // Five bytes hold the version and the length but no command, so the header itself is incomplete.
  ComCoreBytes headerOnly(good.begin(), good.begin() + 5);
  const Row rows[] = {
      {"good", good, 0},
      {"truncated", truncated, 0x80000004u},
      {"header only", headerOnly, 0x80000004u},
      {"wrong version", wrongVersion, 0x80000004u},
      {"other command", otherCommand, 0x80000005u},
      {"huge count", hugeCount, 0x80000004u},
      {"too few parameters", tooFewParams, 0x80000004u},
      {"short parameter", shortParam, 0x80000004u},
      {"string as number", stringAsNumber, 0x80000004u},
      {"empty", {}, 0x80000004u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cnpEventMsg msg;
    // A copy of exactly the bytes present lets ASan catch any over-read.
    std::vector<std::uint8_t> heap(row.packet);
    // data() of an empty vector may be null. The literal gives a valid pointer with size 0, so the
    // row tests the length and not a null argument.
    const std::uint8_t* data = heap.empty() ? reinterpret_cast<const std::uint8_t*>("") : heap.data();
    EXPECT_EQ(cnpParseEvent(data, static_cast<std::uint32_t>(heap.size()), CNP_EVENT_REQ, &msg), row.expected);
  }
}

// The element count of a parameter is multiplied by the element width in 64
// bits before it is checked against the packet: a count whose 32-bit product
// wraps to a few bytes must not hand out a data pointer. Each row is a range
// image whose image parameter has the given type and count, followed by
// exactly the bytes the 32-bit product would claim.
TEST(CnpReader, RangeImageWithWrappingCountNeverReachesTheData)
{
  struct Row {
    const char* name;
    std::uint8_t type;
    std::uint32_t count;
    std::uint32_t bytesPresent;
    HResult expected;
  };
  const Row rows[] = {
      {"4-byte type, count 0x40000001 (32-bit product 4)", CNP_U32, 0x40000001u, 4, CNP_E_MALFORMED},
      {"2-byte type, count 0x80000002 (32-bit product 4)", CNP_U16, 0x80000002u, 4, CNP_E_MALFORMED},
      {"4-byte type, count 0xC0000001 (32-bit product 4)", CNP_U32, 0xC0000001u, 4, CNP_E_MALFORMED},
      {"4-byte type, honest count 1", CNP_U32, 1, 4, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::uint8_t buf[256];
    std::uint32_t len = 0;
    const std::uint8_t zero = 0;
    const std::uint16_t depth = 0;
    ASSERT_EQ(cnpMakeHeader(buf, sizeof buf, &len, CNP_MMS_RANGE_IMAGE, 9), 0u);
    ASSERT_EQ(cnpAddData(buf, sizeof buf, &len, CNP_U8, &zero, 1), 0u);
    ASSERT_EQ(cnpAddString(buf, sizeof buf, &len, "Mixing"), 0u);
    ASSERT_EQ(cnpAddString(buf, sizeof buf, &len, "Root0"), 0u);
    ASSERT_EQ(cnpAddData(buf, sizeof buf, &len, CNP_U16, &depth, 1), 0u);
    ASSERT_EQ(cnpAddData(buf, sizeof buf, &len, CNP_U32, nullptr, 0), 0u);  // nodes
    ASSERT_EQ(cnpAddData(buf, sizeof buf, &len, CNP_U32, nullptr, 0), 0u);  // indices
    ASSERT_EQ(cnpAddU32(buf, sizeof buf, &len, 0), 0u);                      // mark
    // The image parameter, written by hand: type, count, then the bytes.
    buf[len++] = row.type;
    // Written most significant byte first, with shifts of 24, 16, 8 and 0, because cnpAddData
    // would demand the real elements for such a count.
    for (int i = 0; i < 4; ++i) buf[len++] = static_cast<std::uint8_t>(row.count >> (24 - 8 * i));
    for (std::uint32_t i = 0; i < row.bytesPresent; ++i) buf[len++] = 0xA5;
    // The header length now agrees with the bytes present, so cnpOpen accepts the packet and only
    // the image's count is left to object to.
    ASSERT_EQ(cnpSetSize(buf, &len), 0u);
    // Exactly the bytes present, so that ASan sees any read beyond them.
    std::vector<std::uint8_t> packet(buf, buf + len);

    cnpParseState st;
    ASSERT_EQ(cnpOpen(packet.data(), len, CNP_MMS_RANGE_IMAGE, &st), 0u);
    // Steps over the seven parameters before the image. They must all succeed, including the two
    // with no elements, or a later failure would prove nothing about the count.
    for (int i = 0; i < 7; ++i) {
      const std::uint8_t* p = nullptr;
      std::uint32_t n = 0;
      ASSERT_EQ(cnpGetDataPtr(packet.data(), &st, false, &p, &n), 0u) << "address parameter " << i;
    }
    const std::uint8_t* image = nullptr;
    std::uint32_t count = 0;
    EXPECT_EQ(cnpGetDataPtr(packet.data(), &st, false, &image, &count), row.expected);
    if (row.expected == 0) {
      EXPECT_EQ(count, row.count);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image[0], 0xA5);
    } else {
      // A caller that overlooked the result would still hold no pointer into the packet.
      EXPECT_EQ(image, nullptr);
    }
  }
}

TEST(CnpMessages, FileDataRoundTrip)
{
  std::uint8_t block[2048];
  std::memset(block, 0x5A, sizeof block);
  std::uint8_t buf[2400];
  std::uint32_t len = 0;
  cnpFileMsg msg;
  msg.origin = 240;
  msg.name = "SceneA";
  msg.file = "Scene01.qzs";
  msg.offset = 4096;
  msg.block = block;
  msg.blockSize = 2048;
  msg.last = 1;
  // The block is as large as the largest used here, and the length check after it keeps the
  // finished message within 2388 bytes.
  ASSERT_EQ(cnpBuildFileMsg(buf, sizeof buf, &len, CNP_FILE_DATA_REQ, msg), 0u);
  EXPECT_LE(len, 2388u);
  cnpFileMsg in;
  ASSERT_EQ(cnpParseFileMsg(buf, len, CNP_FILE_DATA_REQ, &in), 0u);
  EXPECT_EQ(in.origin, 240u);
  EXPECT_STREQ(in.name, "SceneA");
  EXPECT_STREQ(in.file, "Scene01.qzs");
  EXPECT_EQ(in.offset, 4096u);
  EXPECT_EQ(in.blockSize, 2048u);
  EXPECT_EQ(in.last, 1);
  // An intact packet read under another command is refused as the wrong command, since request and
  // response share a layout and differ by their number.
  EXPECT_EQ(cnpParseFileMsg(buf, len, CNP_FILE_DATA_RES, &in), 0x80000005u);
}

TEST(CnpMessages, ComponentResultTable)
{
  // Codes without the top bit count as success and become 0. 0x80002003 passes through unchanged,
  // the low error codes are renumbered, with 2 and 3 both becoming 4, and the unlisted 9 falls
  // back to 0x80000000.
  EXPECT_EQ(cnpToComponentResult(5), 0u);
  EXPECT_EQ(cnpToComponentResult(0x80002003u), 0x80002003u);
  EXPECT_EQ(cnpToComponentResult(0x80000002u), 0x80000004u);
  EXPECT_EQ(cnpToComponentResult(0x80000003u), 0x80000004u);
  EXPECT_EQ(cnpToComponentResult(0x80000004u), 0x80000001u);
  EXPECT_EQ(cnpToComponentResult(0x80000005u), 0x80000002u);
  EXPECT_EQ(cnpToComponentResult(0x80000006u), 0x80000003u);
  EXPECT_EQ(cnpToComponentResult(0x80000009u), 0x80000000u);
}

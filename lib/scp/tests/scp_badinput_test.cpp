// Malformed RAW and JSON lines into both command sets: each answers its code
// and no value is read or written.

#include "scp_client_harness.h"
#include "scp_test_harness.h"

#include <gtest/gtest.h>

using namespace scptest;

namespace {

// Puts a blank before each added token, so head must not end with one. The token count is that of
// head plus n: a head of 4 tokens and n of 60 make 64.
std::string manyTokens(const std::string& head, int n, const std::string& token)
{
  std::string line = head;
  for (int i = 0; i < n; ++i) line += " " + token;
  return line;
}

// The object opens with 5 keys, so n of 60 makes 65, one more than the decoder's table takes. The
// added keys k0, k1 and so on are all different and short, which leaves their number as the only
// limit broken.
std::string manyKeys(int n)
{
  std::string line = R"({"command":"set","address":"P","x":0,"y":0,"param":1)";
  for (int i = 0; i < n; ++i) line += ",\"k" + std::to_string(i) + "\":1";
  return line + "}";
}

// line is a std::string because some rows are put together at run time; name only labels a failing
// row in the trace.
struct BadLine {
  const char* name;
  bool json;
  std::string line;
  HResult expected;
};

// The expected codes separate three causes: 0x80000003 for a line that does not decode or fit the
// command, 0x80000004 for a well-formed index out of range, and 0x80000005 for an unknown address.
// Using all for both axes of a read counts as a range error, but all as the index of a write does
// not fit the command.
TEST(ScpBadInput, ServerLinesReadAndWriteNothing)
{
  // One character over the 64 that a value may have. Quotes count as well: the quoted row has 63
  // letters and two quotes, again 65.
  const std::string longWord(65, 'a');
  const BadLine rows[] = {
      {"65 tokens", false, manyTokens("set P 0 0 1", 61, "9"), 0x80000003u},
      {"token of 65 characters", false, "set " + longWord + " 0 0 1", 0x80000003u},
      {"quoted token over 64", false, "sett P 0 0 \"" + std::string(63, 'q') + "\"", 0x80000003u},
      {"word over 256", false, "set P 0 0 " + std::string(300, '7'), 0x80000003u},
      {"missing closing quote", false, "sett P 0 0 \"abc", 0x80000003u},
      {"text without quotes", false, "sett P 0 0 abc", 0x80000003u},
      {"20-digit integer", false, "set P 0 0 12345678901234567890", 0x80000003u},
      {"20-digit index", false, "get P 12345678901234567890 0", 0x80000003u},
      {"all in both axes", false, "get P all all", 0x80000004u},
      {"all for a write index", false, "set P all 0 1", 0x80000003u},
      {"negative x", false, "set P -1 0 5", 0x80000004u},
      {"negative y", false, "getn P 0 -2", 0x80000004u},
      {"negative scene", false, "ssrecall -1", 0x80000004u},
      {"unknown address", false, "gett Q 0 0", 0x80000005u},
      {"missing argument", false, "set P 0 0", 0x80000003u},
      {"unknown keyword", false, "sets P 0 0 1", 0x80000003u},
      {"JSON missing key", true, R"({"command":"set","address":"P","x":0,"param":5})", 0x80000003u},
      {"JSON missing quote", true, R"({"command":"set","address":"P,"x":0,"y":0,"param":5})", 0x80000003u},
      {"JSON unclosed object", true, R"({"command":"set","address":"P","x":0,"y":0,"param":5)", 0x80000003u},
      {"JSON stray brace", true, R"(}{"command":"set"})", 0x80000003u},
      {"JSON 20-digit integer", true, R"({"command":"set","address":"P","x":12345678901234567890,"y":0,"param":5})",
       0x80000003u},
      {"JSON array value", true, R"({"command":"set","address":"P","x":[1,2],"y":0,"param":5})", 0x80000003u},
      {"JSON key over 20", true, R"({"command":"set","address":"P","x":0,"y":0,"param":5,"abcdefghijklmnopqrstu":1})",
       0x80000003u},
      {"JSON 65 keys", true, manyKeys(60), 0x80000003u},
      {"JSON value over 64", true, R"({"command":"set","address":")" + longWord + R"(","x":0,"y":0,"param":5})",
       0x80000003u},
      {"JSON all in both axes", true, R"({"command":"getn","address":"P","x":all,"y":all})", 0x80000004u},
      {"JSON negative index", true, R"({"command":"setn","address":"P","x":0,"y":-1,"nparam":5})", 0x80000004u},
  };
  for (const BadLine& r : rows) {
    SCOPED_TRACE(r.name);
    // A fresh harness for each row keeps decoder state and call counts of one refused line out of
    // the next.
    ServerHarness h;
    Param p;
    // P exists with 4 by 4 values, so index 0 is valid on both axes and a row fails for the fault
    // it names. Only the row with Q has an address that is not there.
    p.address = "P";
    p.xnum = 4;
    p.ynum = 4;
    h.provider.params.push_back(p);
    // Must come before run, since the session's decoder is chosen by the format.
    ASSERT_EQ(h.session.setFormat(r.json ? 1 : 0), 0u);
    EXPECT_EQ(h.run(r.line), r.expected);
    // The code alone does not prove that a line had no effect, so the provider's calls are counted
    // too, and its values are checked after the loop.
    for (const char* op : {"set", "get", "recallScene", "storeScene"}) {
      EXPECT_EQ(h.provider.count(op), 0u) << op;
    }
    EXPECT_TRUE(h.provider.params[0].values.empty());
  }
}

// The same kinds of damage in lines a client receives, where the roles of read and write change: a
// getn reply refuses all as an index, while a setn line with all on both axes gets as far as the
// range error.
TEST(ScpBadInput, ClientLinesWriteNothing)
{
  const std::string longWord(65, 'a');
  const BadLine rows[] = {
      {"65 tokens", false, manyTokens("NOTIFY mtr mtr:1 \"level\"", 61, "\"00\""), 0x80000003u},
      {"token of 65 characters", false, "OKm set " + longWord + " 0 0 1", 0x80000003u},
      {"missing closing quote", false, "NOTIFY sett P 0 0 \"abc", 0x80000003u},
      {"20-digit integer", false, "OKm set P 0 0 12345678901234567890", 0x80000003u},
      {"20-digit index", false, "OK get P 12345678901234567890 0 5", 0x80000003u},
      {"all in both axes", false, "OK setn P all all 5 \"t\"", 0x80000004u},
      {"all for a read index", false, "OK getn P all 0 5", 0x80000003u},
      {"negative x", false, "OKm set P -1 0 5", 0x80000004u},
      {"negative y", false, "OK gett P 0 -1 \"t\"", 0x80000004u},
      {"negative scene", false, "OK ssinfo_ex a -1 \"1\" \"t\" \"c\" user", 0x80000004u},
      {"unknown address", false, "OK getn Q 0 0 5", 0x80000005u},
      {"meter value unquoted", false, "NOTIFY mtr mtr:1 \"level\" 7F", 0x80000003u},
      {"missing element", false, "OK get P 0 0", 0x80000003u},
      {"JSON missing key", true, R"({"result":"OK","command":"get","address":"P","x":0,"param":5})", 0x80000003u},
      {"JSON missing quote", true, R"({"result":"OK","command":"get","address":"P,"x":0,"y":0,"param":5})",
       0x80000003u},
      {"JSON 20-digit integer",
       true, R"({"result":"OK","command":"get","address":"P","x":0,"y":0,"param":12345678901234567890})",
       0x80000003u},
      {"JSON array value", true, R"({"result":"NOTIFY","command":"mtr","address":"mtr:1","type":"l","data":["00"]})",
       0x80000003u},
      {"JSON all in both axes", true,
       R"({"result":"OK","command":"setn","address":"P","x":all,"y":all,"param":5,"text":"t"})", 0x80000004u},
      {"JSON negative index", true, R"({"result":"OK","command":"getn","address":"P","x":-4,"y":0,"nparam":5})",
       0x80000004u},
  };
  for (const BadLine& r : rows) {
    SCOPED_TRACE(r.name);
    ClientHarness h;
    // The receiver knows P only, which makes the row with Q the one unknown address.
    h.receiver.params = {"P"};
    ASSERT_EQ(h.session.setFormat(r.json ? 1 : 0), 0u);
    EXPECT_EQ(h.run(r.line), r.expected);
    // Three traces of a line taking effect are ruled out: a parameter write, a call of "on", and a
    // meter delivery, which would move meterCount away from -1.
    EXPECT_EQ(h.receiver.writes(), 0u);
    EXPECT_EQ(h.receiver.count("on"), 0u);
    EXPECT_EQ(h.receiver.meterCount, -1);
  }
}

// The other side of the limit: 4 leading tokens and 60 values make exactly 64, and all 60 values
// arrive. The row with 61 values in the client test above is one token longer and is refused.
TEST(ScpBadInput, SixtyMeterValuesFillALineExactly)
{
  ClientHarness h;
  EXPECT_EQ(h.run(manyTokens("NOTIFY mtr mtr:1 \"level\"", 60, "\"10\"")), 0u);
  EXPECT_EQ(h.receiver.meterCount, 60);
}

}  // namespace

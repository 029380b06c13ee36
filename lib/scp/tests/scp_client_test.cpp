// Client command set: table, reply classification and dispatch, and every
// command family's handlers through RAW and JSON lines.

#include "scp_ClientCommands.h"
#include "scp_client_harness.h"

#include <gtest/gtest.h>

using namespace scptest;

namespace {

// The trace hook is a plain function with no object behind it, so it needs a variable at namespace
// scope. Its content outlives a test, which is why TraceLines clears it first.
std::vector<std::string> g_Trace;
void recordTrace(const std::string& line) { g_Trace.push_back(line); }

// Checks the order of the table as well as its content. A new keyword means changing the expected
// list, the loop bound of 24 and the index of the closing null entry together.
TEST(ScpClientFramework, TableHoldsTwentyFourKeywordsInOrder)
{
  const char* expected[] = {"mtr",     "set",     "get",     "event",   "mtrstart",     "mtrstop",
                            "scpmode", "devinfo", "devmode", "devstatus", "setn",       "setr",
                            "sett",    "getn",    "gett",    "prminfo", "prmnum",       "mtrinfo",
                            "mtrnum",  "sscurrent_ex", "ssinfo_ex", "ssnum_ex", "ssrecall_ex", "ssupdate_ex"};
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(expected[i]);
    ASSERT_NE(ScpClientCommandTable[i], nullptr);
    EXPECT_STREQ(ScpClientCommandTable[i]->keyword(), expected[i]);
    ScpClientCommand* cmd = ScpClientCommandTable[i]->create();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(ScpClientCommandTable[i]->release(cmd), 0u);
  }
  EXPECT_EQ(ScpClientCommandTable[24], nullptr);
  // The client has the scene commands with the _ex ending and not the short forms, which the
  // server table also lists.
  EXPECT_EQ(scpFindClientFactory(us("ssnum")), nullptr);
}

// Builds a request without a session: arguments are set by element name, then written as words in
// element order after the keyword.
TEST(ScpClientFramework, RequestLineFromRequestElements)
{
  ScpClientCommandGET get;
  ASSERT_EQ(get.setArgument("address", us("IO:Current/InCh/HAGain")), 0u);
  ASSERT_EQ(get.setArgument("x", us("3")), 0u);
  ASSERT_EQ(get.setArgument("y", us("0")), 0u);
  EXPECT_EQ(get.setArgument("param", us("1")), 0x80000003u);  // not a request element
  ScpOutputStream out;
  ASSERT_EQ(out.allocate(0, 256), 0u);
  ASSERT_EQ(get.writeRequest(false, false, &out), 0u);
  std::string line;
  // Reads byte by byte until read reports something other than 0. The comparison below is with the
  // whole text, so it also shows that no line end is written.
  unsigned char c = 0;
  while (out.read(c) == 0) line.push_back(static_cast<char>(c));
  EXPECT_EQ(line, "get IO:Current/InCh/HAGain 3 0");
}

class ScpClient : public ::testing::Test {
protected:
  ClientHarness h;
};

// Covers what the first word decides. "OK" and "NOTIFY" reach the receiver and return its 1. "ok"
// and "Ok" are not recognised and give 0 without a call. "ERROR" gives 0x80000004, and an OK line
// lacking its data gives 0x80000003.
TEST_F(ScpClient, ReplyWordsAreExact)
{
  struct Row {
    const char* line;
    HResult result;
    std::size_t events;
  } rows[] = {
      {"OK event Alarm \"On\"", 1, 1},      {"NOTIFY event Alarm \"On\"", 1, 1},
      {"ok event Alarm \"On\"", 0, 0},      {"Ok event Alarm \"On\"", 0, 0},
      {"ERROR event Alarm \"On\"", 0x80000004u, 0}, {"OK event Alarm", 0x80000003u, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    // Emptied for each row, so the count below belongs to that row alone.
    h.receiver.calls.clear();
    EXPECT_EQ(h.run(r.line), r.result);
    EXPECT_EQ(h.receiver.count("onEvent"), r.events);
  }
  // After the loop the list holds the last row's calls, so this shows that the incomplete line
  // reached no callback of any kind, not just no onEvent.
  EXPECT_EQ(h.receiver.calls.empty(), true);
}

TEST_F(ScpClient, KeyedLineWithoutResultKeyIsClassifiedByFirstToken)
{
  // Format 1 is JSON. run picks up the new decoder because it asks the session for it on each
  // call.
  ASSERT_EQ(h.session.setFormat(1), 0u);
  // "result" is a Reply element: a keyed reply must carry the key.
  EXPECT_EQ(h.run(R"({"result":"OK","command":"devinfo","tag":"Version","data":"1.0"})"), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "onDevInfo 0 1.0 version");
  // run leaves the decoded line in the session's tables, so this reads the reply word of the line
  // just run, OK being 1. It has to come before the next run, which overwrites the tables.
  EXPECT_EQ(scpReplyWord(h.session.decoder()->keys(), h.session.decoder()->values()), 1);
  EXPECT_EQ(h.run(R"({"command":"devinfo","tag":"Version","data":"1.0"})"), 0x80000003u);
}

// Shows how each device command treats case and the receiver's result. Tags are lowered (VERSION
// becomes version) while devinfo data keeps its case (V1.2). The event command lowers its data
// too, so "On" arrives as "on".
TEST_F(ScpClient, DeviceCommands)
{
  EXPECT_EQ(h.run("OK devinfo VERSION \"V1.2\"", 3), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "onDevInfo 3 V1.2 version");
  // The receiver fails with 0x80000009 and devinfo reports 0x80000004 instead. devmode, a few
  // lines down, passes 0x80000009 through unchanged.
  EXPECT_EQ(h.run("OK devinfo bad \"x\""), 0x80000004u);
  EXPECT_EQ(h.run("OK devinfo"), 0x80000003u);
  EXPECT_EQ(h.run("NOTIFY devstatus Temp \"40\""), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "onDevStatus 0 40 temp");
  EXPECT_EQ(h.run("OK devmode RUN"), 0u);
  EXPECT_EQ(h.run("OK devmode bad"), 0x80000009u);
  // The NOTIFY form of devmode must be refused before the receiver sees it. Without this clear,
  // entries of the earlier lines would make the check for an empty list fail.
  h.receiver.calls.clear();
  EXPECT_EQ(h.run("NOTIFY devmode run"), 0x80000003u);
  EXPECT_TRUE(h.receiver.calls.empty());
  EXPECT_EQ(h.run("OK event Alarm \"On\""), 1u);
  EXPECT_EQ(h.receiver.calls.back(), "onEvent 0 alarm on");
}

// The rows share one session and run in order, so the values checked afterwards are those of the
// last accepted row for each setting. A keepalive of 6000 is stored as 3000. Halving 3000 likewise
// gives 1500, which is under the 2000 that setKeepAlive needs and fits the refusal of that row.
TEST_F(ScpClient, ScpModeSettings)
{
  struct Row {
    const char* line;
    HResult result;
  } rows[] = {
      {"OK scpmode resolution 100", 0},         {"OK scpmode resolution 99", 0x80000004u},
      {"OK scpmode resolution 0250", 0},        {"OK scpmode keepalive 3000", 0x80000004u},
      {"OK scpmode keepalive 999", 0x80000004u}, {"OK scpmode keepalive 6000", 0},
      {"NOTIFY scpmode valuetype NORMALIZED", 0}, {"OK scpmode encoding ebcdic", 0x80000004u},
      {"OK scpmode resolution abc", 0x80000004u},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(h.run(r.line), r.result);
  }
  // "0250" is read as decimal 250 in spite of its leading zero, and the "abc" row after it leaves
  // the value alone.
  EXPECT_EQ(h.session.resolution(), 250);
  EXPECT_EQ(h.session.keepAlive(), 3000u);
  EXPECT_EQ(h.session.valueType(), 1u);
  // Has to come last, since plain lines after it would be fed to the JSON decoder.
  EXPECT_EQ(h.run("OK scpmode FORMAT JSON"), 0u);
  EXPECT_EQ(h.session.format(), 1u);
}

// Uses a command object of its own, because run releases its command and the elements could not be
// inspected afterwards. Element 3 is the data word, after the reply word, the keyword and the tag.
TEST_F(ScpClient, ScpModeRewritesTheDataWord)
{
  ScpClientCommandSCPMODE cmd;
  ScpAbstractDecoder* d = h.session.decoder();
  const std::string line = "OK scpmode resolution 0250";
  ASSERT_EQ(scpDecodeLine(d, line.data(), line.size()), 0u);
  ASSERT_EQ(cmd.dispatch(0, d->keys(), d->values(), h.context), 0u);
  const auto* data = dynamic_cast<const ScpElementAlNum*>(cmd.elements().at(3));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(u8(data->text()), "250");
}

// A plain OK confirms the value that was sent, so nothing is written. OKm and NOTIFY carry a value
// to be stored.
TEST_F(ScpClient, SetReplyOkWritesNothingOkmWrites)
{
  EXPECT_EQ(h.run("OK set IO:Current/InCh/HAGain 1 0 20 \"20dB\""), 0u);
  EXPECT_EQ(h.receiver.writes(), 0u);
  EXPECT_EQ(h.run("ERROR set IO:Current/InCh/HAGain 1 0 20"), 0x80000004u);
  EXPECT_EQ(h.receiver.writes(), 0u);
  // With a write result of 1, the next line shows that the command returns the receiver's success
  // code and not a fixed 0.
  h.receiver.writeResult = 1;
  EXPECT_EQ(h.run("OKm set IO:Current/InCh/HAGain 1 0 18", 2), 1u);
  EXPECT_EQ(h.receiver.calls.back(), "setValue 2 0 1 0 18");
  // For set, "all" on x ends in a single write to x 0, not in a walk over the range as with setn.
  EXPECT_EQ(h.run("NOTIFY set IO:Current/InCh/HAGain all 0 \"x\""), 1u);
  EXPECT_EQ(h.receiver.calls.back(), "setValue 0 0 0 0 \"x\"");
  EXPECT_EQ(h.run("OKm set Unknown 1 0 18"), 0x80000005u);
  EXPECT_EQ(h.run("OKm set IO:Current/InCh/HAGain -1 0 18"), 0x80000004u);
  // The two writes are the OKm line with 18 and the NOTIFY line. The unknown address and the
  // negative x were refused before a write was tried.
  EXPECT_EQ(h.receiver.writes(), 2u);
}

// Unlike set, a plain OK for setn does write. x "all" with y 2 covers x 0 to 3, and the session's
// resolution of 500 is passed as the last argument.
TEST_F(ScpClient, SetNormalizedRepliesOverRanges)
{
  ASSERT_EQ(h.session.setResolution(500), 0u);
  EXPECT_EQ(h.run("OK setn IO:Current/InCh/HAGain all 2 7 \"t\""), 0u);
  EXPECT_EQ(h.receiver.count("setNormalized"), 4u);
  // The total of four could hide a cell written twice and another left out, so each x is also
  // checked to occur exactly once.
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(h.receiver.count("setNormalized 0 0 " + std::to_string(x) + " 2 7 500"), 1u);
  }
  h.receiver.calls.clear();
  EXPECT_EQ(h.run("OK setn IO:Current/InCh/HAGain all all 7 \"t\""), 0x80000004u);
  EXPECT_EQ(h.run("OK setn IO:Current/InCh/HAGain 0 0 7"), 0x80000003u);  // "text" required
  EXPECT_EQ(h.receiver.writes(), 0u);
  // A negative normalized value is stored as 0 and the line still returns 0. The server's setn
  // answers 1 in the like case.
  EXPECT_EQ(h.run("NOTIFY setn IO:Current/InCh/HAGain 1 1 -9 \"t\""), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "setNormalized 0 0 1 1 0 500");
  // A refused write answers the refusal and ends its row.
  h.receiver.refuse = {{1, 0}};
  h.receiver.calls.clear();
  EXPECT_EQ(h.run("OK setn IO:Current/InCh/HAGain all 0 -3 \"t\""), 0x80000007u);
  EXPECT_EQ(h.receiver.count("setNormalized"), 2u);
  EXPECT_EQ(h.run("NOTIFY setn IO:Current/InCh/HAGain 1 0 -3 \"t\""), 0x80000007u);
}

// Replies to reads are stored through the same write handlers as changes. They must name one cell:
// x "all" is refused with 0x80000003, and so is the NOTIFY form of get.
TEST_F(ScpClient, ReadRepliesWriteTheCopy)
{
  EXPECT_EQ(h.run("OK get IO:Current/InCh/HAGain 2 0 30"), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "setValue 0 0 2 0 30");
  EXPECT_EQ(h.run("OK get IO:Current/InCh/HAGain all 0 30"), 0x80000003u);
  EXPECT_EQ(h.run("NOTIFY get IO:Current/InCh/HAGain 2 0 30"), 0x80000003u);
  EXPECT_EQ(h.run("OK getn IO:Current/InCh/HAGain 2 1 44"), 0u);
  // No resolution was set in this test, so the session's default of 1000 is passed on.
  EXPECT_EQ(h.receiver.calls.back(), "setNormalized 0 0 2 1 44 1000");
  // Longer than a text value may be: of the 40 letters, 33 reach the receiver.
  const std::string forty(40, 'a');
  EXPECT_EQ(h.run("OK gett IO:Current/InCh/HAGain 0 0 \"" + forty + "\""), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "setText 0 0 0 0 " + std::string(33, 'a'));
  // A plain OK to setr or sett stores nothing, so the setValue count stays at the 1 left by the
  // first get. The NOTIFY forms do write.
  EXPECT_EQ(h.run("OK setr IO:Current/InCh/HAGain 0 0 5"), 0u);
  EXPECT_EQ(h.receiver.count("setValue"), 1u);
  EXPECT_EQ(h.run("NOTIFY setr IO:Current/InCh/HAGain 0 0 5"), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "setValue 0 0 0 0 5");
  EXPECT_EQ(h.run("OK sett IO:Current/InCh/HAGain 0 0 \"Hi\""), 0u);
  EXPECT_EQ(h.run("NOTIFY sett IO:Current/InCh/HAGain 0 0 \"Hi\""), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "setText 0 0 0 0 Hi");
}

TEST_F(ScpClient, InfoReplies)
{
  EXPECT_EQ(h.run("OK prminfo 5 \"IO:X\" 8 2 -6 66 0 \"dB\" FREQ fader r 10"), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "onParameterInfo 5");
  EXPECT_STREQ(h.receiver.lastInfo.name, "IO:X");
  // The word FREQ in capitals ends as value type 0. In the same way VU gives meter type 0 in
  // MeterCommands, where vu gives 3.
  EXPECT_EQ(h.receiver.lastInfo.valueType, 0);
  EXPECT_EQ(h.receiver.lastInfo.controlType, 1);
  EXPECT_EQ(h.receiver.lastInfo.access, 1);
  EXPECT_EQ(h.receiver.lastInfo.minimum, -6);
  // Read from the receiver's own copy of the text, not through the pointer in lastInfo.
  EXPECT_EQ(h.receiver.lastUnit, "dB");
  EXPECT_EQ(h.run("OK prminfo -1 \"IO:X\" 8 2 -6 66 0 \"dB\" freq fader r 10"), 0x80000004u);
  EXPECT_EQ(h.run("NOTIFY prmnum 12"), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "onParameterCount 12");
}

// Each quoted word is one byte in hex. A single digit is the high half, so "F" gives 0xF0. A
// character that is no hex digit counts as 0, so "Z9" gives 0x09. From the third character on the
// word is ignored, so "1A2" gives 0x1A. A line without data words still reaches the receiver, with
// a count of 0.
TEST_F(ScpClient, MeterLines)
{
  struct Row {
    const char* line;
    std::vector<std::uint8_t> bytes;
  } rows[] = {
      {"NOTIFY mtr mtr:3 \"level\" \"00\" \"7F\" \"FF\"", {0x00, 0x7F, 0xFF}},
      {"NOTIFY mtr mtr:3 \"level\" \"F\" \"Z9\" \"1A2\" \"ab\"", {0xF0, 0x09, 0x1A, 0xAB}},
      {"NOTIFY mtr mtr:3 \"level\"", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(h.run(r.line, 1), 0u);
    EXPECT_EQ(h.receiver.meterBytes, r.bytes);
    EXPECT_EQ(h.receiver.meterCount, static_cast<std::int32_t>(r.bytes.size()));
    EXPECT_EQ(h.receiver.calls.back(), "onMeterData 1 " + std::to_string(r.bytes.size()) + " 3");
  }
  // Removes the deliveries of the rows above, so that the final count of zero covers the three
  // lines that follow.
  h.receiver.calls.clear();
  EXPECT_EQ(h.run("NOTIFY mtr mtr:3 \"level\" 00"), 0x80000003u);
  // An address the receiver does not know drops the data, but the line itself still returns 0.
  EXPECT_EQ(h.run("NOTIFY mtr other \"level\" \"00\""), 0u);
  h.meter.findResult = 0x80000001u;  // any failed lookup stops the line
  EXPECT_EQ(h.run("NOTIFY mtr mtr:3 \"level\" \"00\""), 0u);
  EXPECT_EQ(h.receiver.count("onMeterData"), 0u);
}

TEST_F(ScpClient, MeterCommands)
{
  EXPECT_EQ(h.run("OK mtrinfo 2 \"mtr:2\" 16 vu"), 0u);
  EXPECT_EQ(h.receiver.lastMeter.type, 3);
  // The characters "mtr:" take up positions 0 to 3, so position 4 holds the meter's digit.
  EXPECT_EQ(h.receiver.lastMeter.address[4], u'2');
  EXPECT_EQ(h.run("OK mtrinfo 2 \"mtr:2\" 16 VU"), 0u);
  EXPECT_EQ(h.receiver.lastMeter.type, 0);
  EXPECT_EQ(h.run("OK mtrinfo -2 \"mtr:2\" 16 vu"), 0x80000004u);
  EXPECT_EQ(h.run("OK mtrnum 40"), 0u);
  EXPECT_EQ(h.run("OK mtrstart mtr:3 100"), 0u);
  ASSERT_EQ(h.session.subscriptionCount(), 1u);
  // The 100 in the reply is not taken over: the client's subscription is entered with an interval
  // of 0.
  EXPECT_EQ(h.session.subscription(0)->interval, 0);
  // The receiver finds handle 8, but the session has the indexes 0 to 7 and refuses it. "nomtr" on
  // the next line already fails in the lookup, with the same code.
  EXPECT_EQ(h.run("OK mtrstart mtr:8 100"), 0x80000005u);
  EXPECT_EQ(h.run("OK mtrstart nomtr 100"), 0x80000005u);
  EXPECT_EQ(h.run("NOTIFY mtrstart mtr:3 100"), 0x80000003u);
  EXPECT_EQ(h.run("OK mtrstop mtr:3"), 0u);
  EXPECT_EQ(h.session.subscriptionCount(), 0u);
  EXPECT_EQ(h.run("NOTIFY mtrstop mtr:3"), 0x80000003u);
}

TEST_F(ScpClient, SceneReplies)
{
  // The word for the state has to match in case. In capitals the line is refused with 0x80000003
  // and the receiver is not called.
  EXPECT_EQ(h.run("OK sscurrent_ex BankA 3 MODIFIED"), 0x80000003u);
  EXPECT_EQ(h.receiver.count("onCurrentScene"), 0u);
  EXPECT_EQ(h.run("OK sscurrent_ex BankA 3 modified"), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "onCurrentScene 3 1 0 banka");
  // The index -1 is passed on for an update notification, while ssrecall_ex refuses it. The result
  // is 0 although the receiver answered 0x80000009.
  EXPECT_EQ(h.run("NOTIFY ssupdate_ex A -1"), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "onSceneUpdated 0 a -1");
  EXPECT_EQ(h.run("OK ssrecall_ex A -1"), 0x80000004u);
  EXPECT_EQ(h.run("OK ssrecall_ex A 2", 4), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "onSceneRecalled 4 a 2");
  EXPECT_EQ(h.run("OK ssinfo_ex A 2 \"01234567890123456789\" \"T\" \"C\" preinst"), 0u);
  // The first text is cut to ten characters of the twenty sent.
  EXPECT_STREQ(h.receiver.lastScene.text1, "0123456789");
  EXPECT_EQ(h.receiver.lastScene.kind, 2);
  EXPECT_EQ(h.run("OK ssinfo_ex A -2 \"0\" \"T\" \"C\" user"), 0x80000004u);
  EXPECT_EQ(h.run("OK ssnum_ex A 30"), 0u);
  EXPECT_EQ(h.receiver.calls.back(), "onSceneCount a 30");
}

// Dispatches two lines through one command object, which run does not do. The second line lacks
// its data word. Had the "1" of the first line stayed bound, the line would look complete and
// return 0 instead of 0x80000003.
TEST_F(ScpClient, OneCommandObjectForgetsThePreviousLine)
{
  ScpClientCommandDEVINFO cmd;
  ScpAbstractDecoder* d = h.session.decoder();
  std::string line = "OK devinfo version \"1\"";
  ASSERT_EQ(scpDecodeLine(d, line.data(), line.size()), 0u);
  EXPECT_EQ(cmd.dispatch(0, d->keys(), d->values(), h.context), 0u);
  line = "OK devinfo version";
  ASSERT_EQ(scpDecodeLine(d, line.data(), line.size()), 0u);
  EXPECT_EQ(cmd.dispatch(0, d->keys(), d->values(), h.context), 0x80000003u);
}

// The number in brackets fits the low byte of the unit plus one: 0x102 gives 2 + 1 = 3, and unit 0
// gives 1. A failed line gets " -- NG" before the line end.
TEST_F(ScpClient, TraceLines)
{
  g_Trace.clear();
  scpSetTraceHook(&recordTrace);
  EXPECT_EQ(h.run("OK devinfo version \"1\"", 0x102), 0u);
  EXPECT_EQ(h.run("OK devinfo bad \"1\"", 0), 0x80000004u);
  // Taken out before the assertions, since a failing ASSERT leaves the function at once and would
  // leave the hook installed for later tests.
  scpSetTraceHook(nullptr);
  ASSERT_EQ(g_Trace.size(), 2u);
  EXPECT_EQ(g_Trace[0], "\t[3][DEVINFO] OK devinfo version \"1\"\n");
  EXPECT_EQ(g_Trace[1], "\t[1][DEVINFO] OK devinfo bad \"1\" -- NG\n");
}

}  // namespace

// Server command set: framework (binding, completeness, tables, settings)
// and every command family through RAW and JSON lines.

#include "scp_ServerCommands.h"
#include "scp_test_harness.h"

#include <gtest/gtest.h>

using namespace scptest;

namespace {

// Prepares two parameters whose list position is their handle. Handle 0 has 8 by 3 cells, and
// handle 1 keeps the default size of one cell. The list holds copies, so tests change a parameter
// through h.provider.params and not through the locals here.
class ScpServer : public ::testing::Test {
protected:
  void SetUp() override
  {
    Param gain;
    gain.address = "MIXER:Current/InCh/Fader/Level";
    gain.xnum = 8;
    gain.ynum = 3;
    h.provider.params.push_back(gain);
    Param single;
    single.address = "MIXER:Current/St/Fader/Level";
    h.provider.params.push_back(single);
  }
  ServerHarness h;
};

// Fixes the order of the table. Besides the list, the loop bound of 28 and the index of the
// closing null entry have to follow when a keyword is added. The mtr keyword belongs to the client
// table alone, and releasing a null command is reported as 0x80000000.
TEST(ScpFramework, TableHoldsTwentyEightKeywordsInOrder)
{
  const char* expected[] = {"set",          "setn",        "setr",        "sett",        "get",      "getn",
                            "gett",         "prminfo",     "prmnum",      "mtrstart",    "mtrstop",  "mtrinfo",
                            "mtrnum",       "sscurrent",   "ssrecall",    "ssupdate",    "ssinfo",   "ssnum",
                            "sscurrent_ex", "ssrecall_ex", "ssupdate_ex", "ssinfo_ex",   "ssnum_ex", "event",
                            "devstatus",    "devinfo",     "devmode",     "scpmode"};
  for (int i = 0; i < 28; ++i) {
    SCOPED_TRACE(expected[i]);
    ASSERT_NE(ScpServerCommandTable[i], nullptr);
    EXPECT_STREQ(ScpServerCommandTable[i]->keyword(), expected[i]);
    ScpServerCommand* cmd = ScpServerCommandTable[i]->create();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->elements().count() > 0, true);
    EXPECT_EQ(ScpServerCommandTable[i]->release(cmd), 0u);
  }
  EXPECT_EQ(ScpServerCommandTable[28], nullptr);
  EXPECT_EQ(scpFindServerFactory(us("mtr")), nullptr);
  EXPECT_EQ(ScpServerCommandTable[0]->release(nullptr), 0x80000000u);
}

// The base class has no work of its own to do, so its execute reports a failure and does not
// answer as if a request had been carried out.
TEST(ScpFramework, BaseCommandExecuteFails)
{
  ScpServerCommand base("x");
  ScpServerContext c;
  EXPECT_EQ(base.execute(0, c), 0x80000000u);
}

// init takes the number of entries and then the characters per entry. A word that is too long is
// cut and still accepted, whereas a word too many is refused with 0x80000002.
TEST(ScpFramework, StringTableCapacityAndWholeKeyLookup)
{
  ScpStringTable t;
  EXPECT_EQ(t.init(0, 8), 0x80000003u);
  EXPECT_EQ(t.allocated(), 0u);
  ASSERT_EQ(t.init(3, 4), 0u);
  for (const char* w : {"index", "x", "abcdefgh"}) EXPECT_EQ(t.add(us(w)), 0u);
  // "four" would fit into four characters, so this refusal is due to the three entries being used
  // up.
  EXPECT_EQ(t.add(us("four")), 0x80000002u);
  EXPECT_EQ(u8(*t.item(2)), "abcd");  // cut at the entry's capacity
  EXPECT_EQ(t.item(3), nullptr);
  // A name matches a whole entry, never a part of one.
  EXPECT_EQ(t.indexOf(us("x")), 1);
  // The entry added as "index" was cut to "inde", and its beginning "ind" must not match it.
  EXPECT_EQ(t.indexOf(us("ind")), -1);
  EXPECT_EQ(t.indexOf(us("")), -1);
  // clear empties the entries but keeps the storage. Three words fit again without a new init, and
  // the fourth is refused as before.
  t.clear();
  EXPECT_EQ(t.item(0), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t.add(us("w")), 0u);
  EXPECT_EQ(t.add(us("w")), 0x80000002u);
}

// A failure wins over a success in either position, and of two successes 1 wins over 0. Where both
// are failures, the rows keep the lower code: 3 over 4 when it is the new result, and 4 over 5
// when it is the previous one. Neither "first wins" nor "last wins" would satisfy both rows.
TEST(ScpFramework, MergeResults)
{
  struct Row {
    HResult rc, previous, expected;
  } rows[] = {
      {0, 1, 1}, {1, 0, 1}, {0x80000004u, 1, 0x80000004u}, {1, 0x80000004u, 0x80000004u},
      {0x80000003u, 0x80000004u, 0x80000003u}, {0x80000005u, 0x80000004u, 0x80000004u}, {0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.rc) + " " + std::to_string(r.previous));
    EXPECT_EQ(mergeResults(r.rc, r.previous), r.expected);
  }
}

// Tests the values on both sides of a limit. A refused value leaves the setting as it was, so the
// resolution is still 1000 after 99.
TEST(ScpFramework, SessionSettingLimits)
{
  ScpSessionData s(4);
  EXPECT_EQ(s.setResolution(99), 0x80000004u);
  EXPECT_EQ(s.resolution(), 1000);
  EXPECT_EQ(s.setResolution(100), 0u);
  EXPECT_EQ(s.resolution(), 100);
  EXPECT_EQ(s.setKeepAlive(1999), 0x80000004u);
  // A refused keep-alive must not start the timer. The accepted 2000 does.
  EXPECT_FALSE(s.keepAliveTimer().running());
  EXPECT_EQ(s.setKeepAlive(2000), 0u);
  EXPECT_EQ(s.keepAlive(), 2000u);
  EXPECT_TRUE(s.keepAliveTimer().running());
  EXPECT_EQ(s.setEncoding(2), 0x80000004u);
  EXPECT_EQ(s.setValueType(1), 0u);
  EXPECT_EQ(s.valueType(), 1u);
}

// Sets the format in the middle of a line. Setting the same format must not disturb a line that is
// still arriving, while a real change starts with an empty decoder.
TEST(ScpFramework, FormatChangeReplacesDecoderOnlyWhenItChanges)
{
  ScpSessionData s(4);
  ScpAbstractDecoder* raw = s.decoder();
  ASSERT_NE(raw, nullptr);
  // There is no line end, so the decoder asks for more. "get" is finished by the space, and "a" is
  // not yet a value.
  ASSERT_EQ(raw->feedText("get a", 5), SCP_FEED_CONTINUE);
  EXPECT_EQ(s.setFormat(0), 0u);
  // The same pointer shows that the decoder was kept and not replaced by an equal one.
  EXPECT_EQ(s.decoder(), raw);
  EXPECT_EQ(raw->values().count(), 1u);  // "get" kept, "a" still collecting
  EXPECT_EQ(s.setFormat(1), 0u);
  ASSERT_NE(dynamic_cast<ScpDecoderJSON*>(s.decoder()), nullptr);
  EXPECT_EQ(s.decoder()->values().count(), 0u);
}

// A session for four meters takes the indexes 0 to 3. Adding a meter again replaces its interval,
// 50 by 100, and does not make a second entry.
TEST(ScpFramework, MeterSubscriptions)
{
  ScpSessionData s(4);
  EXPECT_EQ(s.addMeter(2, 50), 0u);
  EXPECT_EQ(s.addMeter(2, 100), 0u);
  ASSERT_EQ(s.subscriptionCount(), 1u);
  EXPECT_EQ(s.subscription(0)->meter, 2);
  EXPECT_EQ(s.subscription(0)->interval, 100);
  EXPECT_TRUE(s.subscription(0)->periodic.running());
  EXPECT_TRUE(s.subscription(0)->lifetime.running());
  EXPECT_EQ(s.addMeter(4, 10), 0x80000005u);
  EXPECT_EQ(s.removeMeter(4), 0x80000005u);
  EXPECT_EQ(s.addMeter(-1, 10), 0x80000005u);
  // Removing a valid meter that was not subscribed succeeds, whereas an index out of range is
  // refused with 0x80000005.
  EXPECT_EQ(s.removeMeter(3), 0u);
  EXPECT_EQ(s.removeMeter(2), 0u);
  EXPECT_EQ(s.subscriptionCount(), 0u);
  // Every index can be subscribed at once; the list never overflows.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.addMeter(i, 10), 0u);
  EXPECT_EQ(s.subscriptionCount(), 4u);
}

// "index" is no element of get and is passed over. y stands before x in the line, yet the read
// goes to unit 1, handle 0, x 2, y 1. The reply uses the command's own element order.
TEST_F(ScpServer, KeyedLineBindsWholeKeysInAnyOrder)
{
  ASSERT_EQ(h.session.setFormat(1), 0u);
  // "index" comes before "x": "x" must not bind to it.
  EXPECT_EQ(h.run(R"({"command":"get","index":5,"y":1,"x":2,"address":"MIXER:Current/InCh/Fader/Level"})"), 0u);
  EXPECT_EQ(h.provider.count("getValue 1 0 2 1"), 1u);
  EXPECT_EQ(h.reply, R"({"command":"get","address":"MIXER:Current/InCh/Fader/Level","x":2,"y":1,"param":[0]})");
}

// event is complete with its name alone, and the words after it reach the provider as a list.
// Other commands that lack a word return 0x80000003.
TEST_F(ScpServer, EventWithoutDataIsCompleteOthersAreNot)
{
  EXPECT_EQ(h.run("event Alarm"), 0u);
  EXPECT_EQ(h.provider.calls.back(), "raiseEvent Alarm");
  EXPECT_EQ(h.run("event Alarm \"On\" \"x y\" \"3\""), 0u);
  EXPECT_EQ(h.provider.lastEventWords, (std::vector<std::string>{"On", "x y", "3"}));
  EXPECT_EQ(h.reply, "event Alarm \"On\" \"x y\" \"3\"");
  // Data words are quoted texts.
  EXPECT_EQ(h.run("event Alarm On"), 0x80000003u);
  EXPECT_EQ(h.run("devinfo"), 0x80000003u);
  EXPECT_EQ(h.run("get MIXER:Current/St/Fader/Level 0"), 0x80000003u);
  // The get line above lacks its y. It is refused before the address is looked up, so an
  // incomplete line does not reach the provider's find.
  EXPECT_EQ(h.provider.count("find"), 0u);
}

// A word that is too long is shortened to 32 characters, but a ninth word makes the whole line
// fail, so that no event with missing words is raised.
TEST_F(ScpServer, EventWordsAreCutTo32AndNineWordsRefused)
{
  EXPECT_EQ(h.run("event e \"" + std::string(40, 'w') + "\""), 0u);
  ASSERT_EQ(h.provider.lastEventWords.size(), 1u);
  EXPECT_EQ(h.provider.lastEventWords[0].size(), 32u);
  h.provider.calls.clear();
  EXPECT_EQ(h.run("event e \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"7\" \"8\""), 0u);
  EXPECT_EQ(h.provider.lastEventWords.size(), 8u);
  // Cleared so that an empty list proves the refused line made no provider call at all.
  h.provider.calls.clear();
  EXPECT_EQ(h.run("event e \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"7\" \"8\" \"9\""), 0x80000003u);
  EXPECT_EQ(h.provider.calls.size(), 0u);
}

// Tags and modes are lowered before they are used, so RUN reaches the provider as "run". A tag or
// mode that is not known gives 0x80000004.
TEST_F(ScpServer, DeviceCommands)
{
  EXPECT_EQ(h.run("devinfo VERSION"), 0u);
  EXPECT_EQ(h.reply, "devinfo version \"QZ6\"");
  EXPECT_EQ(h.run("devinfo colour"), 0x80000004u);
  // Longer than a reply may carry: 64 of the 100 characters are sent.
  h.provider.devText = std::string(100, 's');
  EXPECT_EQ(h.run("devstatus temp"), 0u);
  EXPECT_EQ(h.reply, "devstatus temp \"" + std::string(64, 's') + "\"");
  EXPECT_EQ(h.run("devmode RUN"), 0u);
  EXPECT_EQ(h.provider.calls.back(), "setDevMode run");
  EXPECT_EQ(h.run("devmode halt"), 0x80000004u);
}

// The rows build on one session. A refused value is answered as it was sent, while an accepted one
// is answered in its normal form, "0250" as 250 and UTF8 as utf8.
TEST_F(ScpServer, ScpModeSettings)
{
  struct Row {
    const char* line;
    HResult result;
    const char* reply;
  } rows[] = {
      {"scpmode resolution 99", 0x80000004u, "scpmode resolution 99"},
      {"scpmode resolution 0250", 0u, "scpmode resolution 250"},
      {"scpmode keepalive 999", 0x80000004u, "scpmode keepalive 999"},
      {"scpmode keepalive 1000", 0u, "scpmode keepalive 1000"},
      {"scpmode encoding UTF8", 0u, "scpmode encoding utf8"},
      {"scpmode encoding latin1", 0x80000004u, "scpmode encoding latin1"},
      {"scpmode valuetype normalized", 0u, "scpmode valuetype normalized"},
      {"scpmode colour red", 0x80000004u, "scpmode colour red"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(h.run(r.line), r.result);
    EXPECT_EQ(h.reply, r.reply);
  }
  EXPECT_EQ(h.session.resolution(), 250);
  // The client asked for 1000 and the session holds twice that. For 999 the double would be 1998,
  // under the 2000 that setKeepAlive accepts, which fits the refusal of that row.
  EXPECT_EQ(h.session.keepAlive(), 2000u);
  EXPECT_TRUE(h.session.keepAliveTimer().running());
  EXPECT_EQ(h.session.encoding(), 1u);
  EXPECT_EQ(h.session.valueType(), 1u);
}

// The new format is in force before the reply is written, so a RAW request for JSON is answered in
// JSON. The way back is shown by the plain prmnum line, which could not be read otherwise.
TEST_F(ScpServer, ScpModeFormatJsonSwitchesAndAnswersLowerCase)
{
  EXPECT_EQ(h.run("scpmode FORMAT JSON"), 0u);
  EXPECT_EQ(h.session.format(), 1u);
  EXPECT_EQ(h.reply, R"({"command":"scpmode","tag":"format","data":"json"})");
  EXPECT_EQ(h.run(R"({"command":"scpmode","tag":"format","data":"raw"})"), 0u);
  EXPECT_EQ(h.session.format(), 0u);
  EXPECT_EQ(h.run("prmnum"), 0u);
  EXPECT_EQ(h.reply, "prmnum 2");
}

// Reads a row and then a column of the same data. Cell (3, 2) holds 10 + 3 = 13 and the cells (3,
// 0) and (3, 1) are unset, hence "0 0 13" for y "all". The reply names the parameter by the
// provider's own address and not by the alias in the request.
TEST_F(ScpServer, GetRowOfAllX)
{
  for (int x = 0; x < 8; ++x) h.provider.params[0].values[{x, 2}] = 10 + x;
  EXPECT_EQ(h.run("get alias:MIXER:Current/InCh/Fader/Level all 2"), 0u);
  EXPECT_EQ(h.provider.count("getValue"), 8u);
  EXPECT_EQ(h.reply, "get MIXER:Current/InCh/Fader/Level all 2 10 11 12 13 14 15 16 17");
  EXPECT_EQ(h.run("getn MIXER:Current/InCh/Fader/Level 3 ALL"), 0u);
  EXPECT_EQ(h.reply, "getn MIXER:Current/InCh/Fader/Level 3 all 0 0 13");
  EXPECT_EQ(h.run("gett MIXER:Current/InCh/Fader/Level 1 2"), 0u);
  EXPECT_EQ(h.reply, "gett MIXER:Current/InCh/Fader/Level 1 2 \"11 dB\"");
}

// x 0 to 2 are read, x 3 is refused and ends the row. That makes four reads and three values. The
// reply keeps the values read so far even though the result is 0x80000007.
TEST_F(ScpServer, GetRefusalCutsTheRowAtTheRefusal)
{
  for (int x = 0; x < 8; ++x) h.provider.params[0].values[{x, 1}] = 10 + x;
  h.provider.refuseRead = {{3, 1}};
  EXPECT_EQ(h.run("get MIXER:Current/InCh/Fader/Level all 1"), 0x80000007u);
  EXPECT_EQ(h.reply, "get MIXER:Current/InCh/Fader/Level all 1 10 11 12");
  EXPECT_EQ(h.provider.count("getValue"), 4u);
}

// Each y is a row of its own here, so the refusal of y 1 ends that row and y 2 is still read. All
// three reads take place, and the refusal is still the result.
TEST_F(ScpServer, GetColumnRefusalKeepsOtherRows)
{
  // y "all" on x 3: rows 0, 1, 2 of column 3; row 1 refused.
  h.provider.params[0].ynum = 3;
  for (int y = 0; y < 3; ++y) h.provider.params[0].values[{3, y}] = 100 + y;
  h.provider.refuseRead = {{3, 1}};
  EXPECT_EQ(h.run("get MIXER:Current/InCh/Fader/Level 3 all"), 0x80000007u);
  EXPECT_EQ(h.reply, "get MIXER:Current/InCh/Fader/Level 3 all 100 102");
  EXPECT_EQ(h.provider.count("getValue"), 3u);
}

TEST_F(ScpServer, GetRangeCases)
{
  // A range over zero rows is no error: the result is 0 and the reply has no values, which JSON
  // shows as an empty list.
  h.provider.params[1].ynum = 0;
  EXPECT_EQ(h.run("get MIXER:Current/St/Fader/Level 0 all"), 0u);
  EXPECT_EQ(h.reply, "get MIXER:Current/St/Fader/Level 0 all");
  ASSERT_EQ(h.session.setFormat(1), 0u);
  // The word all stands without quotes in this line and is accepted. The reply writes it as a
  // quoted text.
  EXPECT_EQ(h.run(R"({"command":"get","address":"MIXER:Current/St/Fader/Level","x":0,"y":all})"), 0u);
  EXPECT_EQ(h.reply, R"({"command":"get","address":"MIXER:Current/St/Fader/Level","x":0,"y":"all","param":[]})");
  ASSERT_EQ(h.session.setFormat(0), 0u);
  // Removes earlier entries, so that the zero count below covers the two refused lines: "all" on
  // both axes, and an unknown address.
  h.provider.calls.clear();
  EXPECT_EQ(h.run("gett MIXER:Current/St/Fader/Level all all"), 0x80000004u);
  EXPECT_EQ(h.run("get Nothing 0 0"), 0x80000005u);
  EXPECT_EQ(h.provider.count("getValue") + h.provider.count("getText"), 0u);
  // 200 values at most in a reply.
  h.provider.params[0].xnum = 500;
  // The result is 0 although 300 of the 500 cells are left out of the reply.
  EXPECT_EQ(h.run("get MIXER:Current/InCh/Fader/Level all 0"), 0u);
  EXPECT_EQ(h.provider.count("getValue"), 200u);
}

// The lines build on each other's values. The reply gives the value that was stored and its text,
// not what was requested.
TEST_F(ScpServer, SetCommands)
{
  EXPECT_EQ(h.run("set alias:MIXER:Current/St/Fader/Level 0 0 500", 7), 0u);
  EXPECT_EQ(h.reply, "set MIXER:Current/St/Fader/Level 0 0 500 \"500 dB\"");
  EXPECT_EQ(h.provider.count("setValue 7 1 0 0 500"), 1u);
  // 2000 is above the maximum, so 1000 is stored and the result 1 tells the client that its value
  // was changed.
  EXPECT_EQ(h.run("set MIXER:Current/St/Fader/Level 0 0 2000"), 1u);
  EXPECT_EQ(h.reply, "set MIXER:Current/St/Fader/Level 0 0 1000 \"1000 dB\"");
  // setr adds to the present value, so the 1000 from the line before becomes 970.
  EXPECT_EQ(h.run("setr MIXER:Current/St/Fader/Level 0 0 -30"), 0u);
  EXPECT_EQ(h.reply, "setr MIXER:Current/St/Fader/Level 0 0 970 \"970 dB\"");
  EXPECT_EQ(h.run("sett MIXER:Current/St/Fader/Level 0 0 \"12\""), 0u);
  EXPECT_EQ(h.reply, "sett MIXER:Current/St/Fader/Level 0 0 \"12 dB\" 12");
  // With the write refused there is no stored value to report, so the reply repeats the request
  // without a text.
  h.provider.refuseWrite = 0x80000009u;
  EXPECT_EQ(h.run("set MIXER:Current/St/Fader/Level 0 0 3"), 0x80000009u);
  EXPECT_EQ(h.reply, "set MIXER:Current/St/Fader/Level 0 0 3");
  EXPECT_EQ(h.run("set MIXER:Current/St/Fader/Level -1 0 3"), 0x80000004u);
}

TEST_F(ScpServer, SetNormalizedNegativeSendsZeroAndAnswersModified)
{
  ASSERT_EQ(h.session.setResolution(250), 0u);
  // A value other than 0, so that the 0 in the reply can only come from the write.
  h.provider.params[1].values[{0, 0}] = 77;
  EXPECT_EQ(h.run("setn MIXER:Current/St/Fader/Level 0 0 -5"), 1u);
  // The numbers are unit 1, handle 1, x 0, y 0, the value raised from -5 to 0, and the session's
  // resolution of 250.
  EXPECT_EQ(h.provider.count("setNormalized 1 1 0 0 0 250"), 1u);
  EXPECT_EQ(h.reply, "setn MIXER:Current/St/Fader/Level 0 0 0 \"0 dB\"");
}

// Separates an index that is unknown from one that is invalid. For 40 the provider is asked and
// the reply comes with default values, without the unit text. For -1 the line is refused before
// the provider is called.
TEST_F(ScpServer, InfoCommands)
{
  EXPECT_EQ(h.run("prminfo 1"), 0u);
  EXPECT_EQ(h.reply, "prminfo 1 \"MIXER:Current/St/Fader/Level\" 1 1 0 1000 0 \"dB\" integer any rw 0");
  EXPECT_EQ(h.run("prminfo 40"), 0x80000005u);
  EXPECT_EQ(h.reply, "prminfo 40 \"\" 0 0 0 0 0 integer any rw 0");
  // Two parameters and six copies make eight, so 7 is the last index. Passing an element of the
  // same vector to push_back is allowed even when the vector has to grow.
  for (int i = 0; i < 6; ++i) h.provider.params.push_back(h.provider.params[1]);
  EXPECT_EQ(h.run("prminfo 7"), 0u);
  // The reply carries "?" where the other replies have a word for the value type.
  EXPECT_NE(h.reply.find(" ? any rw"), std::string::npos);
  h.provider.calls.clear();
  EXPECT_EQ(h.run("prminfo -1"), 0x80000004u);
  EXPECT_EQ(h.run("mtrinfo -1"), 0x80000004u);
  EXPECT_TRUE(h.provider.calls.empty());
  EXPECT_EQ(h.run("mtrnum"), 0u);
  EXPECT_EQ(h.reply, "mtrnum 3");
  EXPECT_EQ(h.run("mtrinfo 1"), 0u);
  EXPECT_EQ(h.reply, "mtrinfo 1 \"mtr:1\" 16 vu");
  EXPECT_EQ(h.run("mtrinfo 9"), 0x80000005u);
  // Without a meter there is no address, so that word is left out and the reply goes on with the
  // default number and type.
  EXPECT_EQ(h.reply, "mtrinfo 9 0 level");
}

// The reply gives the provider's address for the alias and leaves out the interval. A second start
// for the same meter changes the interval to 100 and adds no subscription.
TEST_F(ScpServer, MeterSubscriptionCommands)
{
  EXPECT_EQ(h.run("mtrstart alias:mtr:2 50"), 0u);
  EXPECT_EQ(h.reply, "mtrstart mtr:2");
  EXPECT_EQ(h.run("mtrstart mtr:2 100"), 0u);
  ASSERT_EQ(h.session.subscriptionCount(), 1u);
  EXPECT_EQ(h.session.subscription(0)->interval, 100);
  EXPECT_EQ(h.run("mtrstart mtr:1 -1"), 0x80000004u);
  EXPECT_EQ(h.run("mtrstart mtr:9 10"), 0x80000005u);
  // Neither the negative interval nor the unknown meter has changed the list.
  EXPECT_EQ(h.session.subscriptionCount(), 1u);
  EXPECT_EQ(h.run("mtrstop mtr:2"), 0u);
  EXPECT_EQ(h.session.subscriptionCount(), 0u);
  // Stopping a meter that is already stopped succeeds, so a client may repeat the request.
  EXPECT_EQ(h.run("mtrstop mtr:2"), 0u);
}

// The two commands differ on a negative index. ssrecall_ex refuses it before the provider is
// called, while ssupdate_ex passes -1 to the provider and then returns 0x80000004.
TEST_F(ScpServer, SceneCommands)
{
  EXPECT_EQ(h.run("ssrecall_ex A -1"), 0x80000004u);
  EXPECT_EQ(h.provider.count("recallScene"), 0u);
  EXPECT_EQ(h.run("ssrecall_ex BankA 3", 5), 0u);
  EXPECT_EQ(h.provider.calls.back(), "recallScene 5 BankA 3");
  EXPECT_EQ(h.run("ssupdate_ex A -1"), 0x80000004u);
  EXPECT_EQ(h.provider.calls.back(), "storeScene 1 A -1");
  EXPECT_EQ(h.run("ssupdate"), 0u);
  // Without the _ex there is no category, and the empty text leaves two spaces in the entry. The
  // line names no index either; 4 is used, the number that sscurrent reports as the current scene.
  EXPECT_EQ(h.provider.calls.back(), "storeScene 1  4");
  EXPECT_EQ(h.reply, "ssupdate 4");
  EXPECT_EQ(h.run("sscurrent_ex BANKB"), 0u);
  // The category reaches the provider in the case it was sent in, where the client command lowers
  // it before it calls its receiver.
  EXPECT_EQ(h.provider.calls.back(), "getCurrentScene BANKB");
  EXPECT_EQ(h.reply, "sscurrent_ex BANKB 4 modified");
  h.provider.modified = 0;
  EXPECT_EQ(h.run("sscurrent"), 0u);
  EXPECT_EQ(h.reply, "sscurrent 4 unmodified");
  EXPECT_EQ(h.run("ssinfo 9"), 0u);
  // The "?" stands where the other scene's reply has a word such as user for its kind.
  EXPECT_EQ(h.reply, "ssinfo 9 \"009\" \"Title\" \"\" ?");
  EXPECT_EQ(h.run("ssinfo_ex a 2"), 0u);
  EXPECT_EQ(h.reply, "ssinfo_ex a 2 \"002\" \"Title\" \"\" user");
  EXPECT_EQ(h.run("ssnum_ex a"), 0u);
  EXPECT_EQ(h.reply, "ssnum_ex a 300");
  EXPECT_EQ(h.run("ssinfo -2"), 0x80000004u);
}

}  // namespace

namespace {

TEST(ScpFramework, FormatChangeKeepsTheLineOfTheChangingCommand)
{
  // The command that switches the format still reads its own line's tables
  // after execute (reply writing, further commands of an engine).
  ServerHarness h;
  ScpAbstractDecoder* before = h.session.decoder();
  const std::string line = "scpmode format json";
  ASSERT_EQ(scpDecodeLine(before, line.data(), line.size()), 0u);
  // A reference into the tables of the old decoder, not a copy. If execute destroyed that decoder,
  // the reads below would go to freed memory.
  const ScpUnicodeStringTable& values = before->values();
  ScpServerCommandSCPMODE cmd;
  ASSERT_EQ(cmd.bind(before->keys(), values), 0u);
  ASSERT_EQ(cmd.execute(0, h.context), 0u);
  // Makes sure that the switch has really happened. With the decoder unchanged, the checks after
  // it would prove nothing.
  EXPECT_NE(h.session.decoder(), before);
  ASSERT_EQ(values.count(), 3u);  // still readable
  // The count alone would not show that the words are intact. Binding again reads the keyword, tag
  // and data once more from the old tables.
  EXPECT_EQ(cmd.bind(before->keys(), values), 0u);
}

}  // namespace

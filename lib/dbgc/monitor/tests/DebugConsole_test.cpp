/*
 * Drives the debug console through an in-memory channel and compares every byte it answers. Typed
 * text goes into the channel's input, one process call lets the console read, echo and run it, and
 * the channel's output holds the echo, the handler's text and the next prompt. Handlers are plain
 * functions, so they note their calls in one global list that tests empty before they count.
 * Further tests cover the rules for initialize and finalize and the comparing and parsing of
 * single words.
 */
#include "dbgc_DebugConsole.h"

#include "dbgc_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DBGC::CommandModule;
using DBGC::DebugConsole;
using DBGC::StringElement;

// A channel that hands out scripted input and keeps what was written.
class ScriptedChannel : public DBGC::IDebugConsoleLowIO {
 public:
  // Keeps the callback even when it is told to fail, so after a failed start the channel stays
  // bound until finalize.
  HResult initialize(DBGC::IDebugConsoleLowIOCallback* console) override {
    console_ = console;
    return failInit ? 0x80000000u : 0u;
  }
  HResult finalize() override {
    console_ = nullptr;
    // Counts the calls, so a test can tell a finalize that reached the channel from one the
    // console refused itself.
    ++finalized;
    return 0;
  }
  HResult query() override { return 0; }
  // Hands out one byte per call, so input always arrives in the smallest pieces. Empty input is no
  // failure: the result is 0 with a received count of 0.
  HResult read(char* buffer, std::uint32_t size, std::uint32_t* received) override {
    *received = 0;
    if (size == 0 || input.empty()) {
      return 0;
    }
    buffer[0] = input[0];
    input.erase(0, 1);
    *received = 1;
    return 0;
  }
  HResult write(const char* data, std::uint32_t size, std::uint32_t* written) override {
    // At most `slice` bytes per call: the console must send the rest itself.
    const std::uint32_t n = size < slice ? size : slice;
    output.append(data, n);
    *written = n;
    return 0;
  }
  HResult flush() override { return 0; }
  // Calls back into the console on the caller's thread; after finalize there is no console and the
  // call does nothing.
  HResult process() override { return console_ != nullptr ? console_->onInputAvailable(this) : 0; }

  DBGC::IDebugConsoleLowIOCallback* console_ = nullptr;
  std::string input;
  std::string output;
  // At 1000 even the 602 bytes of the long handler fit into one write; a test lowers it to force
  // partial writes.
  std::uint32_t slice = 1000;
  bool failInit = false;
  int finalized = 0;
};

struct Call {
  std::string module;
  std::vector<std::string> words;
};
// Shared by all handlers and tests in this process, so leftovers of an earlier step would spoil a
// count unless it is cleared first.
std::vector<Call> g_calls;

// Copies the words into strings, so the record does not depend on the console's line buffer once
// the handler returns.
HResult record(const char* module, int argc, const StringElement* argv) {
  Call call{module, {}};
  for (int i = 0; i < argc; ++i) {
    call.words.emplace_back(argv[i].c_str());
  }
  // Reads one element past the last word, so the console must supply argc + 1 elements.
  EXPECT_EQ(argv[argc].c_str(), nullptr) << "the word array ends with a none view";
  g_calls.push_back(call);
  return 0;
}
HResult topHandler(DebugConsole*, int argc, const StringElement* argv) { return record("Top", argc, argv); }
HResult threadHandler(DebugConsole*, int argc, const StringElement* argv) { return record("Thread", argc, argv); }
HResult mmsHandler(DebugConsole*, int argc, const StringElement* argv) { return record("Mms", argc, argv); }
HResult recPlayHandler(DebugConsole*, int argc, const StringElement* argv) {
  (void)record("RecPlay", argc, argv);
  // A negative result makes the console print its error line; the call is recorded all the same.
  return 0x80000000u;
}
HResult longHandler(DebugConsole* console, int, const StringElement*) {
  // 600 characters, then a bar and a line feed: the bar shows that the end of the text was not cut
  // off.
  return console->print("%s|\n", std::string(600, 'x').c_str());
}

// A row of a list as the modules print it, with names from outside (a
// title, a comment, a file name, a console's name from the network).
HResult namesHandler(DebugConsole* console, int, const StringElement*) {
  // The first three bytes of the file name are U+202E in UTF-8, which reverses the text direction;
  // the tabs and the line feed in the format belong to the answer itself.
  return console->print("%3d : [%s]%s (%s)\t\t - %s (%04d)\n", 0, "B05", "\x1b[2J\x1b[31mDrums\a",
                        "two\r\nlines", "\xE2\x80\xAE\x1b]0;title\a.qzs", 2024);
}

// The console gets the number of rows as a separate argument, so a row added here is reached only
// when the count in SetUp grows too.
const CommandModule kModules[] = {
    {"Top", topHandler, "basic"},
    {"Thread", threadHandler, "threads"},
    {"RecPlay", recPlayHandler, "recorder"},
    {"Mms", mmsHandler, "memory"},
    {"Long", longHandler, "long output"},
    {"Names", namesHandler, "names from outside"},
};

class DebugConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    ASSERT_EQ(console.initialize(nullptr, &channel, kModules, 6), 0u);
    (void)console.onConnected(&channel);
    // Connecting writes the banner and the first prompt; dropping them lets each test start with
    // empty output.
    channel.output.clear();
  }
  // Types the bytes and answers what the console wrote.
  std::string type(const std::string& bytes) {
    channel.output.clear();
    channel.input += bytes;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(console.process(), 0u);
    return channel.output;
  }
  // Declared before the console, which holds its address: members go in reverse order, so the
  // channel outlives the console.
  ScriptedChannel channel;
  DebugConsole console;
};

TEST_F(DebugConsoleTest, BannerAndPrompt) {
  DBGC::DebugConsoleBanner banner;
  // Fields left unset, here the boot loader and kernel versions, are printed as "------".
  std::snprintf(banner.model, sizeof(banner.model), "QZ4");
  std::snprintf(banner.programVersion, sizeof(banner.programVersion), "V4.50");
  console.setBanner(banner);
  (void)console.onConnected(&channel);
  EXPECT_EQ(channel.output,
            "\n== HALVEX QZ4 Debug Monitor\n==\n== Boot Loader Version : ------\n"
            "== Kernel Version      : ------\n== Program Version     : V4.50\n==\n"
            "== [?]  Help Display\n\nTop>");
}

TEST_F(DebugConsoleTest, ModuleSwitchAbsoluteCallsAndErrors) {
  struct Row {
    const char* name;
    std::string line;
    std::string output;  // after the echo
    std::vector<std::string> calledWords;
    const char* calledModule;
  };
  // The rows share one console and build on each other: "mms" in the first sets the prompt that
  // holds until "..", so their order matters. The error line repeats the module as typed,
  // "recplay", not as registered.
  const std::vector<Row> rows = {
      {"name switches", "mms\r", "Mms>", {}, nullptr},
      {"dispatch to current", "dump 3\r", "Mms>", {"dump", "3"}, "Mms"},
      {"absolute path keeps current", "/Thread tlist\r", "Mms>", {"tlist"}, "Thread"},
      {"back to top", "..\r", "Top>", {}, nullptr},
      {"unknown module", "/Nope\r", "Error: command not found!\nTop>", {}, nullptr},
      {"slash alone", "/\r", "Top>", {}, nullptr},
      {"negative result",
       "/recplay help\r",
       "Error: Module=recplay, ResultCode=-2147483648(0x80000000)\nTop>",
       {"help"},
       "RecPlay"},
      {"quoted words", "\"a b\" \"c d\"\r", "Top>", {"a b", "c d"}, "Top"},
      {"comment ends the words", "tlist ;more words\r", "Top>", {"tlist"}, "Top"},
      {"log alone", "log\r", "Top>", {}, nullptr},
      {"log with words", "log on\r", "Error: argument\nTop>", {}, nullptr},
      {"comment only", "# nothing\r", "Top>", {}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_calls.clear();
    const std::string out = type(row.line);
    // The carriage return comes back as CR LF: "mms\r" is echoed as "mms\r\n".
    const std::string echo = row.line.substr(0, row.line.size() - 1) + "\r\n";
    // Fatal on purpose: substr below would throw if the output were shorter than the echo.
    ASSERT_EQ(out.substr(0, echo.size()), echo);
    EXPECT_EQ(out.substr(echo.size()), row.output);
    if (row.calledModule == nullptr) {
      EXPECT_TRUE(g_calls.empty());
    } else {
      ASSERT_EQ(g_calls.size(), 1u);
      EXPECT_EQ(g_calls[0].module, row.calledModule);
      EXPECT_EQ(g_calls[0].words, row.calledWords);
    }
  }
}

TEST_F(DebugConsoleTest, AtMostNineteenWords) {
  std::string nineteen;
  for (int i = 0; i < 19; ++i) {
    // Gives "w0 " to "w18 ", 66 characters; with "w19" it is 69, still under the 80 a line stores,
    // so only the word count decides.
    nineteen += "w" + std::to_string(i) + " ";
  }
  // A line feed alone also ends the line and is echoed as one character, hence size + 1.
  EXPECT_EQ(type(nineteen + "\n").substr(nineteen.size() + 1), "Top>");
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].words.size(), 19u);
  g_calls.clear();
  const std::string twenty = nineteen + "w19";
  EXPECT_EQ(type(twenty + "\n").substr(twenty.size() + 1), "Error: too many parameters\nTop>");
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(DebugConsoleTest, EditingEchoAndHistory) {
  // Backspace on an empty line echoes nothing; on a non-empty one it erases.
  EXPECT_EQ(type("\b"), "");
  // DEL acts as backspace and leaves "a" in the line, so the "c" typed next makes the word "ac".
  EXPECT_EQ(type("ab\x7f"), "ab\b \b");
  EXPECT_EQ(type("c\r\n"), "c\r\nTop>\nTop>");  // CR LF: one command, then the empty line's prompt
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].words, std::vector<std::string>{"ac"});

  // "!!" shows the previous line after the prompt without running it.
  g_calls.clear();
  EXPECT_EQ(type("!!\r"), "!!\r\nTop>ac");
  EXPECT_TRUE(g_calls.empty());
  // The recalled "ac" is in the edit line, so "d" extends it to "acd".
  EXPECT_EQ(type("d\r"), "d\r\nTop>");
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].words, std::vector<std::string>{"acd"});

  // The 81st printable character is echoed but not stored.
  g_calls.clear();
  const std::string eighty(80, 'k');
  EXPECT_EQ(type(eighty + "Z"), eighty + "Z");
  (void)type("\r");
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].words, std::vector<std::string>{eighty});

  // "restart" returns to Top and forgets the history.
  (void)type("thread\r");
  // The prompt proves the return from Thread to Top; the empty recall below proves that the
  // history is gone.
  EXPECT_EQ(type("restart\r"), "restart\r\nTop>");
  g_calls.clear();
  EXPECT_EQ(type("!!\r"), "!!\r\nTop>");
}

TEST_F(DebugConsoleTest, LongOutputIsWrittenWholeThroughTheBuffer) {
  // The 602 bytes of the answer now need at least 86 writes, so a console that ignored the written
  // count would lose text.
  channel.slice = 7;  // the channel takes a few bytes per write
  const std::string out = type("/long\r");
  EXPECT_EQ(out, "/long\r\n" + std::string(600, 'x') + "|\nTop>");
}

// Names from outside reach the client with their control characters
// escaped, as in a log line: none can clear, colour or retitle its terminal
// or start a line of its own; the answer's own line structure stays.
TEST_F(DebugConsoleTest, NamesFromOutsideAreEscapedInTheAnswer) {
  const std::string out = type("/names\r");
  EXPECT_EQ(out,
            "/names\r\n  0 : [B05]\\x1b[2J\\x1b[31mDrums\\a (two\\r\\nlines)\t\t - "
            "\\u202e\\x1b]0;title\\a.qzs (2024)\nTop>");
}

TEST(DebugConsoleLife, InitializeAndFinalizeRules) {
  ScriptedChannel channel;
  DebugConsole console;
  EXPECT_EQ(console.initialize(nullptr, &channel, nullptr, 5), 0x80000000u);
  EXPECT_EQ(console.initialize(nullptr, &channel, kModules, 0), 0x80000000u);
  // Neither refused initialize bound the channel, so there is nothing to finalize yet.
  EXPECT_EQ(console.finalize(), 0x80000000u);
  EXPECT_EQ(console.process(), 0x80000000u);
  EXPECT_EQ(console.print("x"), 0x80000000u);

  channel.failInit = true;
  EXPECT_EQ(console.initialize(nullptr, &channel, kModules, 5), 0x80000000u);
  // The channel stays bound: a second initialize is refused until finalize.
  EXPECT_EQ(console.initialize(nullptr, &channel, kModules, 5), 0x80000000u);
  EXPECT_EQ(console.finalize(), 0u);
  // Exactly one: the finalize refused at the start never reached the channel.
  EXPECT_EQ(channel.finalized, 1);
  channel.failInit = false;
  EXPECT_EQ(console.initialize(nullptr, &channel, kModules, 5), 0u);
}

TEST(StringElement, ComparesAndParses) {
  const StringElement none;
  EXPECT_FALSE(none.equals("x"));
  EXPECT_EQ(none.length(), 0u);
  EXPECT_EQ(none.toUInt(), 0u);
  std::uint32_t v = 7;
  EXPECT_EQ(none.toNumber(10, &v), 0x80000000u);
  const StringElement word("TList");
  // Case is ignored unless the second argument is true; the whole word must match, so the prefix
  // "tlis" fails.
  EXPECT_TRUE(word.equals("tlist"));
  EXPECT_FALSE(word.equals("tlist", true));
  EXPECT_FALSE(word.equals("tlis"));
  EXPECT_EQ(StringElement("123").toUInt(), 123u);
  // One character that is no digit in the base fails the whole word; "12" is not taken from "12a".
  EXPECT_EQ(StringElement("12a").toNumber(10, &v), 0x80000000u);
  EXPECT_EQ(StringElement("ff").toNumber(16, &v), 0u);
  EXPECT_EQ(v, 255u);
  EXPECT_EQ(StringElement("").toNumber(10, &v), 0x80000000u);
}

}  // namespace

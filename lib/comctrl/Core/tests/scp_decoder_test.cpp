/*
 * Tests for the path from SCP text to typed values. The raw and JSON decoders take a line of
 * bytes, answer 3 when it is complete and leave its words in string tables. The element classes
 * then parse single words into integers, addresses, strings or parameters, and the tests check
 * both the status code and whether the element still counts as set. Decoders and elements are
 * tested apart, with words for the elements built by a helper.
 */
#include "comctrl_ScpDecoder.h"
#include "comctrl_ScpElement.h"

#include <gtest/gtest.h>

#include <string>

using namespace SCP;

namespace {

std::string scpEntry(const ScpUnicodeStringTable& table, std::uint32_t i)
{
  const ScpUnicodeString* s = table.at(i);
  return s == nullptr ? std::string("<none>") : s->toBytes();
}

ScpUnicodeString scpWord(const char* text)
{
  ScpUnicodeString w(SCP_WORD_CAPACITY);
  (void)w.assign(text);
  return w;
}

}  // namespace

TEST(ScpDecoderRaw, WordsAndQuotedText)
{
  ScpDecoderRAW d;
  const std::string line = "set \"a b\" 3\n";
  EXPECT_EQ(d.feedText(line.data(), line.size()), 3u);
  ASSERT_EQ(d.values().count(), 3u);
  EXPECT_EQ(scpEntry(d.values(), 0), "set");
  // The quotes stay part of the stored word; the space inside them does not split it.
  EXPECT_EQ(scpEntry(d.values(), 1), "\"a b\"");
  EXPECT_EQ(scpEntry(d.values(), 2), "3");
}

TEST(ScpDecoderRaw, BackslashStaysAndIsFollowedByStoredCharacter)
{
  ScpDecoderRAW d;
  const std::string line = "\"x\\ny\\q\"\r";
  EXPECT_EQ(d.feedText(line.data(), line.size()), 3u);
  ASSERT_EQ(d.values().count(), 1u);
  // The input holds a backslash and n, then a backslash and q. The first pair is stored as a
  // backslash plus a real line feed. For the second only the backslash is stored and q is dropped,
  // so the closing quote follows it directly.
  EXPECT_EQ(scpEntry(d.values(), 0), std::string("\"x\\\ny\\\""));
}

TEST(ScpDecoderRaw, MoreThan64WordsAndLongWordsAreCut)
{
  ScpDecoderRAW d;
  std::string line;
  for (int i = 0; i < 70; ++i) line += "w" + std::to_string(i) + " ";
  line += std::string(300, 'z') + "\n";
  // Surplus words are not an error: of 71 words the first 64 are kept, w0 to w63, and the line
  // still completes with 3.
  EXPECT_EQ(d.feedText(line.data(), line.size()), 3u);
  EXPECT_EQ(d.values().count(), 64u);
  EXPECT_EQ(scpEntry(d.values(), 63), "w63");
  EXPECT_EQ(d.values().at(64), nullptr);

  ScpDecoderRAW d2;
  const std::string longWord = std::string(300, 'q') + "\n";
  EXPECT_EQ(d2.feedText(longWord.data(), longWord.size()), 3u);
  ASSERT_EQ(d2.values().count(), 1u);
  // An overlong word is cut to the table's capacity rather than dropped.
  EXPECT_EQ(d2.values().at(0)->size(), SCP_VALUE_CAPACITY);
}

TEST(ScpDecoderJson, KeysAndValues)
{
  ScpDecoderJSON d;
  const std::string line = "{\"cmd\": \"set\", \"path\" : \"MIXER:Current\"}";
  EXPECT_EQ(d.feedText(line.data(), line.size()), 3u);
  ASSERT_EQ(d.keys().count(), 2u);
  ASSERT_EQ(d.values().count(), 2u);
  EXPECT_EQ(scpEntry(d.keys(), 0), "\"cmd\"");
  EXPECT_EQ(scpEntry(d.values(), 0), "\"set\"");
  EXPECT_EQ(scpEntry(d.keys(), 1), "\"path\"");
  EXPECT_EQ(scpEntry(d.values(), 1), "\"MIXER:Current\"");
}

// Keys and values cannot be paired by index once a value is an array or object. Here three keys
// stand beside one value, and 7 at index 0 belongs to "c" at index 2. The nested key "n" is not
// recorded either.
TEST(ScpDecoderJson, ArrayValueDroppedKeyKept)
{
  ScpDecoderJSON d;
  const std::string line = "{\"a\":[1,2],\"b\":{\"n\":1},\"c\":7}";
  EXPECT_EQ(d.feedText(line.data(), line.size()), 3u);
  ASSERT_EQ(d.keys().count(), 3u);
  EXPECT_EQ(scpEntry(d.keys(), 0), "\"a\"");
  EXPECT_EQ(scpEntry(d.keys(), 1), "\"b\"");
  EXPECT_EQ(scpEntry(d.keys(), 2), "\"c\"");
  ASSERT_EQ(d.values().count(), 1u);
  EXPECT_EQ(scpEntry(d.values(), 0), "7");
}

TEST(ScpDecoderJson, UnbalancedBracketsAnswerStructureError)
{
  for (const char* line : {"]", "}", "{\"a\":1]"}) {
    SCOPED_TRACE(line);
    // A new decoder for each line keeps the error state of one case out of the next.
    ScpDecoderJSON d;
    EXPECT_EQ(d.feedText(line, std::char_traits<char>::length(line)), 0x80000002u);
  }
}

TEST(ScpElements, IntegerWords)
{
  ScpElementInteger e("x");
  EXPECT_EQ(e.parse(scpWord("-12")), 0u);
  EXPECT_EQ(e.value(), -12);
  EXPECT_TRUE(e.isSet());
  EXPECT_EQ(e.parse(scpWord("12ab")), 0x80000002u);
  // A failed parse also clears the earlier success, so the old -12 no longer counts as set.
  EXPECT_FALSE(e.isSet());
  // Too many digits gives 1, not an error code with the top bit set, and the element still counts
  // as set.
  EXPECT_EQ(e.parse(scpWord("1234567890123456789012345")), 1u);
  EXPECT_TRUE(e.isSet());
}

TEST(ScpElements, SubAddressAll)
{
  ScpElementSubAddress e("x");
  EXPECT_EQ(e.parse(scpWord("ALL")), 0u);
  EXPECT_TRUE(e.isAll());
  // The keyword counts only without quotes, and the failed parse also resets the earlier "all"
  // state.
  EXPECT_EQ(e.parse(scpWord("\"all\"")), 0x80000002u);
  EXPECT_FALSE(e.isAll());
  EXPECT_EQ(e.parse(scpWord("allx")), 0x80000002u);
}

TEST(ScpElements, ParameterQuotedLengthLimit)
{
  ScpElementParameter e("v");
  // The limit counts the characters between the quotes: 63 pass, 64 are refused.
  const std::string ok = "\"" + std::string(63, 'a') + "\"";
  EXPECT_EQ(e.parse(scpWord(ok.c_str())), 0u);
  EXPECT_EQ(std::string(e.value().toString()), std::string(63, 'a'));
  const std::string tooLong = "\"" + std::string(64, 'a') + "\"";
  EXPECT_EQ(e.parse(scpWord(tooLong.c_str())), 0x80000006u);
  EXPECT_FALSE(e.isSet());
  // An empty word is an error, whereas a pair of quotes with nothing between them is a valid empty
  // string.
  EXPECT_EQ(e.parse(scpWord("")), 0x80000004u);
  EXPECT_EQ(e.parse(scpWord("\"\"")), 0u);
  EXPECT_STREQ(e.value().toString(), "");
}

TEST(ScpElements, StringParseAndEncode)
{
  ScpElementString e("s");
  EXPECT_EQ(e.parse(scpWord("\"abc")), 0x80000002u);
  EXPECT_TRUE(e.text().empty());
  // The word is "a\"b" with its quotes; parsing removes the outer quotes and the backslash,
  // leaving three characters. Encoding below must put both back.
  EXPECT_EQ(e.parse(scpWord("\"a\\\"b\"")), 0u);
  EXPECT_EQ(e.text().toBytes(), "a\"b");
  ScpOutputStream out;
  ASSERT_EQ(out.allocate(0, 64), 0u);
  EXPECT_EQ(e.encode(0, false, &out), 0u);
  // The string is sized from the stream's count first, because read writes straight into its
  // memory.
  std::string written(out.getCount(), '\0');
  std::int32_t n = 0;
  ASSERT_EQ(out.read(reinterpret_cast<unsigned char*>(&written[0]), out.getCount(), &n), 0u);
  EXPECT_EQ(written, "\"a\\\"b\"");
}

TEST(ScpElements, AlNumFromCText)
{
  ScpElementAlNum e("a");
  const std::string letters(65, 'k');
  // One character over the limit: the call fails and the element is not set, yet the first 64
  // characters remain in its text.
  EXPECT_EQ(e.set(letters.c_str()), 0x80000004u);
  EXPECT_FALSE(e.isSet());
  EXPECT_EQ(e.text().size(), 64u);
  // A lone 0xC3 starts a two-byte UTF-8 sequence that never ends, so it is stored as the
  // replacement character and still accepted.
  EXPECT_EQ(e.set("\xC3"), 0u);
  EXPECT_EQ(e.text().at(0), SCP_REPLACEMENT_CHAR);
}

TEST(ScpElements, ListAndEnums)
{
  ScpElementList list;
  ScpElementInteger e("i");
  // The same element may be added repeatedly; each add takes a slot of its own.
  for (std::uint32_t i = 0; i < SCP_LIST_MAX; ++i) ASSERT_EQ(list.add(&e, 2), 0u);
  EXPECT_EQ(list.add(&e, 2), 0x80000001u);
  EXPECT_EQ(list.count(), SCP_LIST_MAX);
  EXPECT_TRUE(list.testFlags(3, 2));
  // The last slot is usable; the refused add changed nothing and the first
  // index past the end reads as absent.
  EXPECT_TRUE(list.testFlags(SCP_LIST_MAX - 1, 2));
  EXPECT_EQ(list.at(SCP_LIST_MAX - 1), &e);
  EXPECT_FALSE(list.testFlags(SCP_LIST_MAX, 2));
  EXPECT_EQ(list.at(SCP_LIST_MAX), nullptr);
  // The largest index guards against a bounds check that wraps round.
  EXPECT_FALSE(list.testFlags(0xFFFFFFFFu, 0xFFFFFFFFu));
  ScpElementList partial;
  ASSERT_EQ(partial.add(&e, 1), 0u);
  EXPECT_TRUE(partial.testFlags(0, 1));
  EXPECT_FALSE(partial.testFlags(0, 2));
  EXPECT_FALSE(partial.testFlags(1, 1));
  EXPECT_EQ(partial.at(1), nullptr);
  EXPECT_STREQ(scpEnumText(ScpEnum::ControlType, 5), "knob");
  // A number without a name gives "?" and not a null pointer, so the result can be printed
  // directly.
  EXPECT_STREQ(scpEnumText(ScpEnum::Access, 3), "?");
  int index = -1;
  EXPECT_EQ(scpEnumIndex(ScpEnum::SceneKind, "preinst", &index), 0u);
  EXPECT_EQ(index, 2);
  // Lookup is case-sensitive.
  EXPECT_EQ(scpEnumIndex(ScpEnum::SceneKind, "Preinst", &index), 0x80000000u);
}

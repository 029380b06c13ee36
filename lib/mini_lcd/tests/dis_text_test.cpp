/*
 * These tests follow text from raw bytes to pixels. A codec turns bytes into character codes, the
 * escape parser turns ESC sequences into attributes, the attributes give a style index, and font
 * set, style and code together pick the font whose glyph is measured or drawn. Each stage is first
 * checked alone against a table of cases. The drawing tests then run the whole chain on a small
 * in-memory surface and compare the pixels. Synthetic fonts with one lit pixel per glyph show
 * which font was picked and where its box landed.
 */
#include "dis_text.h"

#include "minilcd_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using minilcd_test::colour;
using minilcd_test::points;
using minilcd_test::TestSurface;
using namespace MINILCD;

using minilcd_test::u8;

// The codes a codec decodes from bytes (given without their terminating NUL,
// which is added; the buffer is exactly that long, so a read past it is seen
// by AddressSanitizer).
std::vector<std::uint32_t> decodeAll(const DisCodec* codec, const std::vector<std::uint8_t>& bytes)
{
    std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), buf.get());
    buf[bytes.size()] = 0;
    std::vector<std::uint32_t> codes;
    const std::uint8_t* p = buf.get();
    // The bound of 64 codes ends the loop even if a decoder never gives 0 or reports a length of
    // 0, so such a decoder fails the comparison instead of hanging the test.
    for (int guard = 0; guard < 64; ++guard) {
        std::uint32_t len = 0;
        const std::uint32_t c = codec->decode(p, &len);
        // Code 0 is the end mark and is not stored. Leaving here, before p moves, keeps p from
        // stepping beyond the terminator.
        if (c == 0) {
            break;
        }
        codes.push_back(c);
        // The decoder itself says how many bytes it used. This is what makes resynchronising
        // visible: too long a length after a malformed sequence would swallow the good byte behind
        // it.
        p += len;
    }
    return codes;
}

// Malformed input gives code 127 and decoding goes on, while a NUL inside a sequence ends the text
// without a code for the unfinished character.
TEST(DisText, DecodersStopAtNulAndResyncAfterMalformedSequences)
{
    const DisCodec* single = dis_codec(DIS_ENCODING_SINGLE_BYTE, 3);
    const DisCodec* sjis = dis_codec(DIS_ENCODING_SHIFT_JIS, 3);
    const DisCodec* utf8 = dis_codec(DIS_ENCODING_UTF8, 3);
    const DisCodec* utf16 = dis_codec(DIS_ENCODING_UTF16, 4);
    struct Case {
        const char* label;
        const DisCodec* codec;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint32_t> codes;
    };
    // UTF-8 C3 A9 gives (3 << 6) | 0x29 = 0xE9, and E3 81 82 is U+3042, which converts to 0x82A0.
    // After a bad continuation just the lead is used up, so C3 41 42 gives 127, 0x41, 0x42, but a
    // well-formed four-byte sequence is replaced as a whole by a single 127. UTF-16 is read low
    // byte first: 42 30 is U+3042. In the case with three UTF-16 bytes the last 0x41 pairs with
    // the terminator and yields no code.
    const Case cases[] = {
        {"single byte", single, {0x41, 0x82, 0xA0}, {0x41, 0x82, 0xA0}},
        {"Shift-JIS pair", sjis, {0x82, 0xA0}, {0x82A0}},
        {"Shift-JIS one byte", sjis, {0xA0, 0x41}, {0xA0, 0x41}},
        {"Shift-JIS lead then NUL", sjis, {0x41, 0x81}, {0x41}},
        {"Shift-JIS bad trail", sjis, {0x81, 0x20, 0x41}, {127, 0x20, 0x41}},
        {"UTF-8 two bytes", utf8, {0xC3, 0xA9}, {0xE9}},
        {"UTF-8 three bytes to code page 932", utf8, {0xE3, 0x81, 0x82}, {0x82A0}},
        {"UTF-8 without conversion", utf8, {0xE2, 0x82, 0xAC}, {127}},
        {"UTF-8 NUL inside a sequence", utf8, {0x41, 0xE3, 0x81}, {0x41}},
        {"UTF-8 NUL after a two-byte lead", utf8, {0xC3}, {}},
        {"UTF-8 bad continuation", utf8, {0xC3, 0x41, 0x42}, {127, 0x41, 0x42}},
        {"UTF-8 lone continuation", utf8, {0x80, 0x41}, {127, 0x41}},
        {"UTF-8 four bytes", utf8, {0xF0, 0x9F, 0x98, 0x80, 0x41}, {127, 0x41}},
        {"UTF-16 unit", utf16, {0x42, 0x30}, {0x82A0}},
        {"UTF-16 Latin-1", utf16, {0xE9, 0x01}, {127}},
        {"UTF-16 NUL half ends", utf16, {0x41, 0x30, 0x41}, {0x829F}},
        {"UTF-16 surrogate", utf16, {0x3D, 0xD8, 0x42, 0x30}, {127, 0x82A0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(decodeAll(c.codec, c.bytes), c.codes);
    }
}

// The second index selects the kind of codec. The same encoding can therefore decode differently:
// 82 A0 is one code with kind 3 of Shift-JIS but two codes with kind 1.
TEST(DisText, CodecTable)
{
    EXPECT_EQ(dis_codec(DIS_ENCODING_SHIFT_JIS, 3), dis_shiftJisCodec());
    EXPECT_NE(dis_codec(DIS_ENCODING_SHIFT_JIS, 3)->helpers, nullptr);
    // Kind 1: the single-byte decoder with the Shift-JIS helpers.
    EXPECT_EQ(decodeAll(dis_codec(DIS_ENCODING_SHIFT_JIS, 1), {0x82, 0xA0}), (std::vector<std::uint32_t>{0x82, 0xA0}));
    EXPECT_NE(dis_codec(DIS_ENCODING_SHIFT_JIS, 1)->helpers, nullptr);
    // Kind 2: the fallback holds only the Shift-JIS decoder.
    EXPECT_EQ(dis_codec(DIS_ENCODING_UTF8, 2)->encode, nullptr);
    // UTF-8 is asked for, yet the two bytes come back as one Shift-JIS pair, which shows that the
    // fallback decoder is in use.
    EXPECT_EQ(decodeAll(dis_codec(DIS_ENCODING_UTF8, 2), {0x82, 0xA0}), (std::vector<std::uint32_t>{0x82A0}));
    // Indexes of 5 or more count as 0.
    EXPECT_EQ(dis_codec(9, 9), dis_codec(0, 0));
    std::uint8_t out = 0;
    // The return value is the number of bytes written. The two-byte code 0x82A0 has no single-byte
    // form here, so one space is stored in its place.
    EXPECT_EQ(dis_codec(0, 0)->encode(&out, 0x82A0), 1u);
    EXPECT_EQ(out, ' ');
}

// The helpers work in whole characters but return byte pointers and byte lengths. The sample text
// has 6 bytes before its NUL: a, one pair, a lead byte with a bad trail, a space and b.
TEST(DisText, ShiftJisHelpers)
{
    const DisCodecHelpers* h = dis_shiftJisCodec()->helpers;
    ASSERT_NE(h, nullptr);
    const std::uint8_t text[] = {'a', 0x82, 0xA0, 0x81, 0x20, 'b', 0};
    // The bad lead is not counted here, although the decoder of the same codec reports 127 for
    // such a byte.
    EXPECT_EQ(h->count(text), 4u);  // a, 0x82A0, (lead dropped), space, b
    EXPECT_EQ(h->byteLength(text), 6u);
    EXPECT_EQ(h->find(text, 0x82A0), text + 1);
    // Searching for code 0 finds the terminator and returns its address. Null is kept for a code
    // that does not occur.
    EXPECT_EQ(h->find(text, 0), text + 6);
    EXPECT_EQ(h->find(text, 'z'), nullptr);
    // Skipping two characters passes one byte for a and two for the pair, hence offset 3.
    EXPECT_EQ(h->skip(text, 2), text + 3);
    // Filled with nonzero bytes so that a missing terminator would show up in the string
    // comparison.
    std::uint8_t buf[4] = {9, 9, 9, 9};
    // The limit counts the terminator: a and the pair take 3 bytes and the NUL takes the fourth.
    h->copyN(buf, text, sizeof buf);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), "a\x82\xA0");
    h->copyN(buf, u8("\x82\xA0\x82\xA0"), 3);  // a whole character does not fit twice
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), "\x82\xA0");
    EXPECT_LT(h->compare(u8("ab"), u8("ac")), 0);
    EXPECT_EQ(h->compare(u8("ab"), u8("ab")), 0);
    EXPECT_EQ(h->countUntil(text, text + 3), 2u);
    std::uint8_t joined[16] = "ab";
    h->append(joined, u8("\x82\xA0"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(joined)), "ab\x82\xA0");
    // A lead byte directly before the NUL is no character, and the helper must not take the NUL as
    // its trail byte and read on.
    const std::uint8_t leadAtEnd[] = {'a', 0x81, 0};
    EXPECT_EQ(h->count(leadAtEnd), 1u);
}

// A sequence takes effect as a whole or not at all: if one command in it is unknown, the
// attributes and the read position stay as they were before its ESC.
TEST(DisText, EscapeSequences)
{
    struct Case {
        const char* label;
        const char* text;
        // Attributes before parsing; cases that clear or abandon start from busy so that a lost or
        // kept value can be seen.
        DisTextAttr start;
        std::uint32_t flags;
        std::uint32_t foreground;
        std::int32_t spacing;
        // Bytes from the start of the text to the returned pointer. An abandoned sequence is not
        // included, so the caller sees its ESC again and can print it as ordinary characters.
        std::size_t consumed;
    };
    DisTextAttr busy;
    busy.flags = DIS_ATTR_B | DIS_ATTR_UNDERLINE | DIS_ATTR_FOREGROUND;
    busy.foreground = 0x123456;
    // Consumed lengths count from ESC through m: ESC [ F, six digits and m make 10. In the case
    // with a second, unknown sequence the first stays in force and the pointer stops at the second
    // ESC, after 4 bytes. The literal without a bracket is split in two because B is a hex digit
    // and would otherwise become part of the \x escape.
    const Case cases[] = {
        {"B", "\x1b[Bm", {}, DIS_ATTR_B, 0, 0, 4},
        {"B and T", "\x1b[BTmx", {}, DIS_ATTR_B | DIS_ATTR_T, 0, 0, 5},
        {"green foreground", "\x1b[F00FF00m", {}, DIS_ATTR_FOREGROUND, 0x00FF00, 0, 10},
        {"F without a number", "\x1b[Fm", {}, DIS_ATTR_FOREGROUND, 0, 0, 4},
        {"spacing 3", "\x1b[N3m", {}, DIS_ATTR_SPACING, 0, 3, 5},
        {"unknown command abandons", "\x1b[Xm", busy, busy.flags, 0x123456, 0, 0},
        {"Q abandons", "\x1b[Qm", {}, 0, 0, 0, 0},
        {"no bracket", "\x1b" "B", {}, 0, 0, 0, 0},
        {"ESC at the end", "\x1b", {}, 0, 0, 0, 0},
        {"ESC [ m clears", "\x1b[m", busy, 0, 0, 0, 3},
        {"ESC [ 0 m clears", "\x1b[0m", busy, 0, 0, 0, 4},
        {"f clears the foreground", "\x1b[fum", busy, DIS_ATTR_B, 0, 0, 5},
        {"two sequences", "\x1b[Bm\x1b[Um", {}, DIS_ATTR_B | DIS_ATTR_UNDERLINE, 0, 0, 8},
        {"the second is abandoned", "\x1b[Bm\x1b[Zm", {}, DIS_ATTR_B, 0, 0, 4},
        {"separators and clears", "\x1b[T;R;v;t;r;Vm", {}, 0, 0, 0, 14},
        {"no sequence", "abc", {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DisTextAttr a = c.start;
        const std::uint8_t* rest = dis_parseEscapes(&a, u8(c.text), dis_shiftJisCodec());
        EXPECT_EQ(rest - u8(c.text), static_cast<std::ptrdiff_t>(c.consumed));
        EXPECT_EQ(a.flags, c.flags);
        EXPECT_EQ(a.foreground, c.foreground);
        EXPECT_EQ(a.spacing, c.spacing);
    }
    std::int32_t v = 0;
    // A number ends at the first character that is no digit in its base, and the pointer is left
    // on it. In base 16, -1f is -31 and z stops it; in base 10 the letter a already stops +19.
    EXPECT_EQ(*dis_parseNumber(&v, u8("-1fz"), dis_shiftJisCodec(), 16), 'z');
    EXPECT_EQ(v, -31);
    EXPECT_EQ(*dis_parseNumber(&v, u8("+19a"), dis_shiftJisCodec(), 10), 'a');
    EXPECT_EQ(v, 19);
}

TEST(DisText, StyleIndexes)
{
    // The three low flag bits map to six styles. Values 0 to 3 stand for themselves; once bit 2 is
    // set, bit 0 no longer counts, so 4 and 5 give 4 while 6 and 7 give 5.
    const std::uint32_t expected[8] = {0, 1, 2, 3, 4, 4, 5, 5};
    for (std::uint32_t f = 0; f < 8; ++f) {
        DisTextAttr a;
        // Underline is set on each pass to show that it has no influence on the index.
        a.flags = f | DIS_ATTR_UNDERLINE;
        EXPECT_EQ(dis_styleIndex(&a), expected[f]) << f;
    }
}

TEST(DisFonts, ShippedFontsKeepTheirMetrics)
{
    struct Case {
        const char* name;
        std::uint8_t kind, advance, width, height;
        std::int8_t xOffset, yOffset;
        std::uint32_t defaultCode;
        // Codes at the outer ends of the font's coverage, both of which must yield a glyph.
        std::uint32_t firstCode, lastCode;
    };
    const Case cases[] = {
        {"Mixer5x7p", 1, 0, 5, 7, 0, 0, 127, 0x20, 0x7F},
        {"Mixer6x6", 0, 6, 5, 6, 0, 0, 127, 0x20, 0x7F},
        {"Mixer6x7", 0, 6, 5, 7, 0, 0, 127, 0x20, 0x7F},
        {"mixer6x7ext", 1, 0, 6, 7, 0, 0, 127, 0x817D, 0xF069},
        {"Mixer7x10", 0, 7, 6, 10, 0, 0, 32, 0x20, 0x7E},
        {"Mixer11x15", 0, 11, 10, 15, 0, 0, 127, 0x20, 0x7F},
        {"Mixer16x19", 0, 16, 14, 19, 0, 0, 32, 0x20, 0x39},
        {"mplus_h12r", 1, 0, 10, 14, -1, -3, 32, 0x20, 0xFF},
        {"mplus_h12b", 1, 0, 11, 14, -1, -3, 127, 0x20, 0xF069},
        {"mplus_h12bt", 1, 0, 9, 14, -1, -3, 127, 0x20, 0xF069},
        {"NGMHHCSY09", 0, 5, 5, 11, 0, -1, 32, 0x20, 0xFF},
        {"NGMDUMMY09", 0, 5, 5, 11, 0, -1, 32, 0x7F, 0x7F},
        {"NGMLATIN1SY09", 1, 0, 5, 11, 0, -1, 32, 0x80, 0xFF},
        {"NGMJ0SY09", 0, 10, 10, 11, 0, -1, 32, 0x8140, 0x84BE},
        {"NGMEXSY09", 0, 10, 10, 11, 0, -1, 32, 0x8740, 0x879C},
        {"NGMJ1SY09", 0, 10, 10, 11, 0, -1, 32, 0x8890, 0x9872},
        {"NGMJ2SY09", 0, 10, 10, 11, 0, -1, 32, 0x9890, 0xEAA4},
        {"NGMI98SY09", 0, 10, 10, 11, 0, -1, 32, 0xED40, 0xEEFC},
        {"NGMIBMSY09", 0, 10, 10, 11, 0, -1, 32, 0xFA40, 0xFC4B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisFont* f = dis_fontByName(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind, c.kind);
        // A fixed advance is compared for kind 0 alone; the 0 in the rows of kind 1 is just a
        // filler.
        if (c.kind == 0) {
            EXPECT_EQ(f->advance, c.advance);
        }
        EXPECT_EQ(f->lineAdvance, 0);
        EXPECT_EQ(f->width, c.width);
        EXPECT_EQ(f->height, c.height);
        EXPECT_EQ(f->xOffset, c.xOffset);
        EXPECT_EQ(f->yOffset, c.yOffset);
        EXPECT_EQ(f->defaultCode, c.defaultCode);
        DisGlyph g;
        ASSERT_EQ(dis_getGlyph(&g, f, c.firstCode), 0u);
        ASSERT_EQ(dis_getGlyph(&g, f, c.lastCode), 0u);
        EXPECT_NE(g.bits, nullptr);
        EXPECT_EQ(g.height, c.height);
    }
    EXPECT_EQ(dis_fontByName("none"), nullptr);
    // Double-byte fonts hold only the valid trail bytes, and their default
    // code (a space) lies in the single-byte font of their set.
    DisGlyph g;
    // 0x7F is not a valid trail byte, and the default code 32 is not in this font either, so
    // nothing can stand in. The lookup then fails and clears the glyph's bits, which still pointed
    // at an earlier glyph's data type of result before the call.
    EXPECT_EQ(dis_getGlyph(&g, dis_fontByName("NGMJ1SY09"), 0x897F), 0x80000002u);
    EXPECT_EQ(g.bits, nullptr);
    EXPECT_EQ(dis_getGlyph(&g, dis_fontByName("NGMJ1SY09"), 0x8980), 0u);
    EXPECT_EQ(dis_getGlyph(&g, dis_fontByName("Mixer6x7"), 0x8980), 0u);  // the default 127
}

// The code chooses a range within the set and the style chooses a font within that range. Set 12
// shows the first step, giving four different fonts for four codes at style 0.
TEST(DisFonts, FindFontByRangeAndStyle)
{
    struct Case {
        std::uint32_t set, style, code;
        const char* font;  // null: none
    };
    // In set 2, style 1 has a font of its own while styles 2 and 4 give the same font as style 0.
    // Style 6 is one past the six styles that exist (0 to 5) and finds nothing.
    const Case cases[] = {
        {2, 0, 'a', "Mixer6x7"},       {2, 1, 'a', "Mixer5x7p"},        {2, 2, 'a', "Mixer6x7"},
        {2, 4, 'a', "Mixer6x7"},       {3, 0, 0x81A3, "mixer6x7ext"},    {7, 3, 'a', "mplus_h12bt"},
        {12, 0, 0x82A0, "NGMJ0SY09"},  {12, 0, 0xE9, "NGMLATIN1SY09"},   {12, 0, 127, "NGMDUMMY09"},
        {12, 0, 0x20AC, "NGMHHCSY09"}, {6, 0, 'a', "Mixer16x19"},        {2, 6, 'a', nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.set) + "/" + std::to_string(c.style) + "/" + std::to_string(c.code));
        const DisFont* f = dis_findFont(dis_fontSet(c.set), c.style, c.code);
        if (c.font == nullptr) {
            EXPECT_EQ(f, nullptr);
        } else {
            ASSERT_NE(f, nullptr);
            EXPECT_STREQ(f->name, c.font);
        }
    }
    EXPECT_EQ(dis_fontSet(15), nullptr);
    // A null set is accepted and gives null, so the result of dis_fontSet can be passed on without
    // a check in between.
    EXPECT_EQ(dis_findFont(nullptr, 0, 'a'), nullptr);
    DisGlyph g;
    EXPECT_EQ(dis_getGlyph(nullptr, dis_fontByName("Mixer6x7"), 'a'), 0x80000001u);
    // Mixer16x19 holds no 'a' and its default is a space.
    ASSERT_EQ(dis_getGlyph(&g, dis_fontByName("Mixer16x19"), 'a'), 0u);
    EXPECT_EQ(g.width, 14);
}

// Measuring covers one line. The size runs from the first glyph's box to the end of the last one,
// so the last character counts with its width and not its advance.
TEST(DisText, MeasureLines)
{
    struct Case {
        const char* label;
        std::uint32_t set;
        const DisCodec* codec;
        std::vector<std::uint8_t> bytes;
        // Origin is the top left of the text's box relative to the pen, whose row is the bottom
        // row of a glyph without offset. A height of 7 gives y = -6; in set 12 the height 11 and
        // the y offset -1 give -9.
        DisPoint origin, size;
        std::size_t consumed;
    };
    const DisCodec* sjis = dis_shiftJisCodec();
    // Three characters with advance 6 and width 5 measure 2 * 6 + 5 = 17. In set 12 the wide
    // character advances 10 and a is 5 wide, giving 15. The newline takes no room but is consumed,
    // so the next call can start on the following line. An abandoned sequence is measured as the
    // four characters it prints: 3 * 6 + 5 = 23.
    const Case cases[] = {
        {"abc in set 1", 1, sjis, {'a', 'b', 'c'}, {0, -5}, {17, 6}, 3},
        {"ab in set 2", 2, sjis, {'a', 'b'}, {0, -6}, {11, 7}, 2},
        {"a newline ends the line", 2, sjis, {'a', '\n', 'b'}, {0, -6}, {5, 7}, 2},
        {"lead byte then NUL", 1, sjis, {'a', 0x81}, {0, -5}, {5, 6}, 1},
        {"ESC [ Q m prints four characters", 1, sjis, {0x1b, '[', 'Q', 'm'}, {0, -5}, {23, 6}, 4},
        {"escape sequences take no room", 1, sjis, {0x1b, '[', 'B', 'm', 'a', 0x1b, '[', 'U', 'm'}, {0, -5}, {5, 6}, 9},
        {"empty", 1, sjis, {}, {0, 0}, {0, 0}, 0},
        {"set 12 wide", 12, sjis, {0x82, 0xA0, 'a'}, {0, -9}, {15, 11}, 3},
        {"set 6 without a glyph ends", 6, sjis, {'1', '2'}, {0, -18}, {30, 19}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[c.bytes.size() + 1]);
        std::copy(c.bytes.begin(), c.bytes.end(), buf.get());
        buf[c.bytes.size()] = 0;
        DisPoint origin;
        DisPoint size;
        DisTextAttr attr;
        const std::uint8_t* rest = dis_measureText(&origin, &size, dis_fontSet(c.set), buf.get(), c.codec, &attr);
        EXPECT_EQ(origin.x, c.origin.x);
        EXPECT_EQ(origin.y, c.origin.y);
        EXPECT_EQ(size.x, c.size.x);
        EXPECT_EQ(size.y, c.size.y);
        EXPECT_EQ(rest - buf.get(), static_cast<std::ptrdiff_t>(c.consumed));
    }
}

// Synthetic fonts with the metrics of "Mixer6x7" (advance 6, 5 x 7): the
// style-0 font's glyphs are one pixel at their top-left, the style-1 font's
// one pixel at their bottom-right.
const std::uint8_t kTopLeft[7] = {0x80, 0, 0, 0, 0, 0, 0};
// One byte holds one row, with the leftmost pixel in the highest bit. 0x80 is therefore column 0
// and 0x08 is column 4, the last of the five.
const std::uint8_t kBottomRight[7] = {0, 0, 0, 0, 0, 0, 0x08};
// Twelve groups of eight make the 96 entries that the range 0x20 to 0x7F needs, one for each code.
const std::uint8_t* const kTopLeftTable[96] = {
#define TL8 kTopLeft, kTopLeft, kTopLeft, kTopLeft, kTopLeft, kTopLeft, kTopLeft, kTopLeft
    TL8, TL8, TL8, TL8, TL8, TL8, TL8, TL8, TL8, TL8, TL8, TL8,
#undef TL8
};
const std::uint8_t* const kBottomRightTable[96] = {
#define BR8 kBottomRight, kBottomRight, kBottomRight, kBottomRight, kBottomRight, kBottomRight, kBottomRight, kBottomRight
    BR8, BR8, BR8, BR8, BR8, BR8, BR8, BR8, BR8, BR8, BR8, BR8,
#undef BR8
};
// A font refers to its ranges by pointer alone, without a count, so the entry with a null table
// has to stay last to close the list.
const DisFontRange kTopLeftRanges[] = {{0x20, 0x7F, kTopLeftTable, nullptr}, {0, 0, nullptr, nullptr}};
const DisFontRange kBottomRightRanges[] = {{0x20, 0x7F, kBottomRightTable, nullptr}, {0, 0, nullptr, nullptr}};
// Width 5 with advance 6 leaves one empty column between neighbouring boxes, which the background
// test relies on.
const DisFont kTopLeftFont = {"TopLeft", 0, 6, 0, 5, 7, 0, 0, 127, kTopLeftRanges};
const DisFont kBottomRightFont = {"BottomRight", 0, 6, 0, 5, 7, 0, 0, 127, kBottomRightRanges};
const DisFontSetRange kSyntheticRanges[] = {
    {0x0000, 0xFFFF, {&kTopLeftFont, &kBottomRightFont, nullptr, nullptr, nullptr, nullptr}},
    {0, 0, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}}};
const DisFontSet kSyntheticSet = {3, kSyntheticRanges};

TEST(DisText, DrawPicksFontsByStyle)
{
    struct Case {
        const char* label;
        const char* text;
        std::set<std::pair<int, int>> pixels;
    };
    // Pen (1, 7): glyph boxes start at row 1, columns 1, 7, 13.
    const Case cases[] = {
        {"style 0", "abc", points({{1, 1}, {7, 1}, {13, 1}})},
        {"T selects style 1", "\x1b[Tm" "ab", points({{5, 7}, {11, 7}})},
        {"I uses the style-0 font", "\x1b[Im" "ab", points({{1, 1}, {7, 1}})},
        {"a style change mid-line", "a\x1b[Tm" "b", points({{1, 1}, {11, 7}})},
        {"ESC [ Q m draws its four characters", "\x1b[Qm", points({{1, 1}, {7, 1}, {13, 1}, {19, 1}})},
        {"hidden draws nothing", "\x1b[vm" "ab", {}},
        {"underline", "\x1b[Um" "a", points({{1, 1}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}})},
        {"newline ends the line", "a\nb", points({{1, 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a new surface, since pixels left by the case before would be counted too.
        // Four characters reach column 19, which fits in the 24 columns.
        TestSurface s(24, 12, 1);
        const DisColour white = colour(255, 255, 255);
        (void)dis_drawText(&s.surface, 1, 7, u8(c.text), dis_shiftJisCodec(), &kSyntheticSet, &white, 255, nullptr);
        EXPECT_EQ(s.setPixels(), c.pixels);
    }
}

TEST(DisText, DrawColoursAndBackground)
{
    const DisColour white = colour(255, 255, 255);
    {
        TestSurface s(16, 8, 16);
        (void)dis_drawText(&s.surface, 0, 6, u8("\x1b[F00FF00m" "a"), dis_shiftJisCodec(), &kSyntheticSet, &white, 255, nullptr);
        // The colour from the escape sequence wins over the white passed by the caller. Pure green
        // in 16 bits with 5, 6 and 5 bits is 0x07E0.
        EXPECT_EQ(s.at(0, 0), 0x07E0u);
    }
    {
        // Background boxes of 5 x 7 from the pen's column, reverse swaps.
        TestSurface s(16, 8, 16);
        (void)dis_drawText(&s.surface, 0, 6, u8("\x1b[G0000FFm" "ab"), dis_shiftJisCodec(), &kSyntheticSet, &white, 255, nullptr);
        EXPECT_EQ(s.at(0, 0), 0xFFFFu);
        EXPECT_EQ(s.at(1, 0), 0x001Fu);
        // The last row and column of the first box: the background fills the whole 5 x 7 area, not
        // just the surroundings of the lit pixel.
        EXPECT_EQ(s.at(4, 6), 0x001Fu);
        EXPECT_EQ(s.at(5, 0), 0u);  // the gap between the boxes
        EXPECT_EQ(s.at(6, 0), 0xFFFFu);
        TestSurface r(16, 8, 16);
        (void)dis_drawText(&r.surface, 0, 6, u8("\x1b[G0000FFRm" "a"), dis_shiftJisCodec(), &kSyntheticSet, &white, 255, nullptr);
        // With R the glyph's pixel takes the background blue and the rest of the box takes the
        // white.
        EXPECT_EQ(r.at(0, 0), 0x001Fu);
        EXPECT_EQ(r.at(1, 0), 0xFFFFu);
    }
    {
        // The caller's attributes are a starting point and stay unchanged.
        TestSurface s(16, 8, 1);
        DisTextAttr attr;
        attr.flags = DIS_ATTR_T;
        (void)dis_drawText(&s.surface, 0, 6, u8("a\x1b[tm"), dis_shiftJisCodec(), &kSyntheticSet, &white, 255, &attr);
        // The pixel at (4, 6) comes from the style-1 font, so the caller's T was in force for a.
        // The later sequence clears T in the drawing's own copy only.
        EXPECT_EQ(s.setPixels(), points({{4, 6}}));
        EXPECT_EQ(attr.flags, DIS_ATTR_T);
    }
}

// Checks the full path for one accented letter: the two bytes decode to 0xE9, the set finds the
// Latin font for it, and the result must equal that glyph drawn directly.
TEST(DisText, Utf8InFontSet13DrawsFromTheLatinFont)
{
    const DisFontSet* set13 = dis_fontSet(13);
    ASSERT_NE(set13, nullptr);
    const DisFont* latin = dis_fontByName("NGMLATIN1SY09");
    EXPECT_EQ(dis_findFont(set13, 0, 0xE9), latin);
    DisGlyph g;
    ASSERT_EQ(dis_getGlyph(&g, latin, 0xE9), 0u);
    const DisColour white = colour(255, 255, 255);
    TestSurface viaText(12, 14, 1);
    (void)dis_drawText(&viaText.surface, 1, 11, u8("\xC3\xA9"), dis_codec(DIS_ENCODING_UTF8, 4), set13, &white, 255, nullptr);
    // Same size, depth and pen position as the surface above, so the two buffers can be compared
    // as a whole.
    TestSurface direct(12, 14, 1);
    (void)direct.ops()->glyph(&direct.surface, 1, 11, &g, &white, 255);
    // Without this check two blank surfaces would also compare equal.
    EXPECT_FALSE(direct.setPixels().empty());
    EXPECT_EQ(viaText.copy(), direct.copy());
}

}  // namespace

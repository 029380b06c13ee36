#pragma once

#include "dis_draw.h"

#include <cstdint>

// Text of the mini-LCD drawing engine: codecs (single byte, Shift-JIS, UTF-8,
// UTF-16) that bring a byte string into the code space of code page 932,
// inline escape sequences (ESC [ commands m) that switch styles, colours,
// underline and spacing, font sets that pick a font by code range and style,
// and the measuring and drawing of one line at a time.
//
// Decoders never read past a NUL: a NUL inside a multi-byte sequence ends the
// text, and a malformed sequence decodes to 127 with the next byte starting
// afresh. Plain functions over constant tables; any thread.
namespace MINILCD {

// Slot 0 of a codec: decodes one character at text, storing its length in
// bytes; 0 at the end of the text (length 0).
using DisDecodeFn = std::uint32_t (*)(const std::uint8_t* text, std::uint32_t* length);
// Slot 1: writes the code when below 128, else a space; answers 1.
using DisEncodeFn = std::uint32_t (*)(std::uint8_t* out, std::uint32_t code);

// The string helpers that only the Shift-JIS codec fills (slots 2-10).
struct DisCodecHelpers {
    std::uint32_t (*count)(const std::uint8_t* text);
    std::uint8_t* (*copy)(std::uint8_t* dst, const std::uint8_t* src);
    std::uint8_t* (*append)(std::uint8_t* dst, const std::uint8_t* src);
    std::int32_t (*compare)(const std::uint8_t* a, const std::uint8_t* b);
    const std::uint8_t* (*find)(const std::uint8_t* text, std::uint32_t code);
    std::uint32_t (*byteLength)(const std::uint8_t* text);
    const std::uint8_t* (*skip)(const std::uint8_t* text, std::uint32_t n);
    std::uint8_t* (*copyN)(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t size);
    std::uint32_t (*countUntil)(const std::uint8_t* text, const std::uint8_t* end);
};

struct DisCodec {
    DisDecodeFn decode;
    DisEncodeFn encode;  // null when the codec has none
    const DisCodecHelpers* helpers;  // null when the codec has none
};

// Encodings.
constexpr std::uint32_t DIS_ENCODING_SINGLE_BYTE = 0;
constexpr std::uint32_t DIS_ENCODING_SHIFT_JIS = 1;
constexpr std::uint32_t DIS_ENCODING_UTF8 = 2;
constexpr std::uint32_t DIS_ENCODING_UTF16 = 3;
constexpr std::uint32_t DIS_ENCODING_UTF16_ALT = 4;

// The codec of an encoding and a font set's kind (indexes of 5 or more count
// as 0); never null.
[[nodiscard]] const DisCodec* dis_codec(std::uint32_t encoding, std::uint32_t fontSetKind);
// The Shift-JIS codec with its helpers.
[[nodiscard]] const DisCodec* dis_shiftJisCodec();

// Text attribute flags.
constexpr std::uint32_t DIS_ATTR_T = 1u << 0;
constexpr std::uint32_t DIS_ATTR_B = 1u << 1;
constexpr std::uint32_t DIS_ATTR_I = 1u << 2;
constexpr std::uint32_t DIS_ATTR_UNDERLINE = 1u << 4;
constexpr std::uint32_t DIS_ATTR_REVERSE = 1u << 5;
constexpr std::uint32_t DIS_ATTR_HIDDEN = 1u << 6;
constexpr std::uint32_t DIS_ATTR_SPACING = 1u << 7;
constexpr std::uint32_t DIS_ATTR_FOREGROUND = 1u << 8;
constexpr std::uint32_t DIS_ATTR_BACKGROUND = 1u << 9;

struct DisTextAttr {
    std::uint32_t flags = 0;
    std::uint32_t foreground = 0;  // 0x00RRGGBB
    std::uint32_t background = 0;
    std::int32_t spacing = 0;
};

// The style index (0..5) of the flags T, B and I.
[[nodiscard]] std::uint32_t dis_styleIndex(const DisTextAttr* attr);

// One range of a font's glyph table; the list ends with an entry whose
// tables are both null. Kind 0 fonts use bits (one pointer per code), kind 1
// fonts glyphs (one record per code).
struct DisFontRange {
    std::uint32_t first;
    std::uint32_t last;
    const std::uint8_t* const* bits;
    const DisGlyph* glyphs;
};

struct DisFont {
    const char* name;
    std::uint8_t kind;  // 0: every glyph has the font's metrics; 1: each its own
    std::uint8_t advance;
    std::uint8_t lineAdvance;
    std::uint8_t width;
    std::uint8_t height;
    std::int8_t xOffset;
    std::int8_t yOffset;
    std::uint32_t defaultCode;
    const DisFontRange* ranges;
};

// One code range of a font set; the list ends with an entry whose first font
// is null. fonts[style index]; an empty style uses fonts[0].
struct DisFontSetRange {
    std::uint32_t first;
    std::uint32_t last;
    const DisFont* fonts[6];
};

struct DisFontSet {
    std::int32_t kind;  // the codec column
    const DisFontSetRange* ranges;
};

constexpr std::uint32_t DIS_FONT_SET_COUNT = 15;

// The shipped font sets 0..14; null above.
[[nodiscard]] const DisFontSet* dis_fontSet(std::uint32_t index);
// A shipped font by name, or null.
[[nodiscard]] const DisFont* dis_fontByName(const char* name);

// Applies the escape sequences at text to attr; answers the text after them
// (text itself when none starts there). An abandoned sequence changes nothing
// and answers the position of its ESC.
const std::uint8_t* dis_parseEscapes(DisTextAttr* attr, const std::uint8_t* text, const DisCodec* codec);
// An optional sign, then digits below base; answers the position after them.
const std::uint8_t* dis_parseNumber(std::int32_t* value, const std::uint8_t* text, const DisCodec* codec, std::uint32_t base);
// The font for a code: null for a null set or a style index of 6 or more.
[[nodiscard]] const DisFont* dis_findFont(const DisFontSet* fontSet, std::uint32_t style, std::uint32_t code);
// The glyph of a code (or of the font's default code): 0, 0x80000001 for a
// null out or font, 0x80000002 (zeroed glyph) when neither has one.
HResult dis_getGlyph(DisGlyph* out, const DisFont* font, std::uint32_t code);

struct DisPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Measures one line, applying its escape sequences to attr: origin is the
// top-left of the line relative to the pen on the baseline, size its width
// and height. Answers the text after the line's newline, at its end, or at
// the first character without a glyph.
const std::uint8_t* dis_measureText(DisPoint* origin, DisPoint* size, const DisFontSet* fontSet, const std::uint8_t* text,
                                    const DisCodec* codec, DisTextAttr* attr);
// Draws one line with the pen starting at (x, y) on the baseline, from a copy
// of attr (empty attributes for null); attr is not changed. Answers like
// dis_measureText.
const std::uint8_t* dis_drawText(const DisSurface* surface, std::int32_t x, std::int32_t y, const std::uint8_t* text,
                                 const DisCodec* codec, const DisFontSet* fontSet, const DisColour* colour,
                                 std::uint8_t alpha, const DisTextAttr* attr);

}  // namespace MINILCD

/*
 * Decodes text in several encodings and measures or draws one line of it. dis_measureText and
 * dis_drawText repeat the same steps: apply escape sequences, decode a character with the codec,
 * find a font for its code and style, fetch the glyph and move the pen. The decoders share one
 * contract: code 0 with length 0 ends the text, while malformed input gives 127 with a non-zero
 * length, so loops always move on. Both functions return where they stopped, past the newline if
 * one ended the line, so the next line can start from the result.
 */
#include "dis_text.h"

#include "dis_font_data.h"
#include "hlib_unicode.h"

#include <algorithm>
#include <cstring>

namespace MINILCD {

namespace {

// --- decoders ------------------------------------------------------------------

constexpr std::uint32_t kDisMalformed = 127;

inline bool sjisIsLead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool sjisIsTrail(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
inline bool utf8IsContinuation(std::uint8_t b) { return (b & 0xC0u) == 0x80u; }

std::uint32_t disDecodeSingle(const std::uint8_t* t, std::uint32_t* length)
{
    if (t == nullptr || t[0] == 0) {
        *length = 0;
        return 0;
    }
    *length = 1;
    return t[0];
}

// Joins a lead and a trail byte into one code, lead byte high: 0x82 0xA0 becomes 0x82A0. The trail
// is read only after the lead proved non-zero, so the decoder never looks beyond the NUL.
std::uint32_t disDecodeSjis(const std::uint8_t* t, std::uint32_t* length)
{
    if (t == nullptr || t[0] == 0) {
        *length = 0;
        return 0;
    }
    if (!sjisIsLead(t[0])) {
        *length = 1;
        return t[0];
    }
    if (t[1] == 0) {  // a NUL after the lead byte ends the text
        *length = 0;
        return 0;
    }
    // Only the lead byte is consumed, so the byte after it is decoded again as a character of its
    // own: 0x82 0x20 gives 127 and then a space.
    if (!sjisIsTrail(t[1])) {
        *length = 1;
        return kDisMalformed;
    }
    *length = 2;
    return static_cast<std::uint32_t>(t[0]) << 8 | t[1];
}

// Unicode to the glyph code space: codes up to 255 stay, others through code
// page 932, 127 when there is no conversion.
std::uint32_t disFromUnicode(std::uint32_t u)
{
    if (u <= 0xFF) {
        return u;
    }
    const std::uint16_t code = hlib_unicodeToCp932(u);
    return code == 0 ? kDisMalformed : code;
}

// Yields glyph codes, not Unicode values. E3 81 82 gives 3 * 4096 + 1 * 64 + 2 = 0x3042, which
// code page 932 turns into 0x82A0; C3 A9 gives 3 * 64 + 41 = 0xE9, which stays as it is.
std::uint32_t disDecodeUtf8(const std::uint8_t* t, std::uint32_t* length)
{
    if (t == nullptr || t[0] == 0) {
        *length = 0;
        return 0;
    }
    const std::uint8_t b0 = t[0];
    if (b0 < 0x80) {
        *length = 1;
        return b0;
    }
    std::uint32_t need = 0;
    if ((b0 & 0xE0u) == 0xC0u) {
        need = 1;
    } else if ((b0 & 0xF0u) == 0xE0u) {
        need = 2;
    } else if ((b0 & 0xF8u) == 0xF0u) {
        need = 3;
    } else {
        *length = 1;  // a continuation byte without a lead, or 0xF8..0xFF
        return kDisMalformed;
    }
    // Each byte is tested for NUL before the next one is read, so a sequence cut off by the end of
    // the text ends it without reading further. A wrong byte consumes the lead alone: E3 41 gives
    // 127, then 'A'.
    for (std::uint32_t i = 1; i <= need; ++i) {
        if (t[i] == 0) {
            *length = 0;
            return 0;
        }
        if (!utf8IsContinuation(t[i])) {
            *length = 1;
            return kDisMalformed;
        }
    }
    *length = need + 1;
    if (need == 1) {
        return disFromUnicode((b0 & 0x1Fu) * 64u + (t[1] & 0x3Fu));
    }
    if (need == 2) {
        return disFromUnicode((b0 & 0x0Fu) * 4096u + (t[1] & 0x3Fu) * 64u + (t[2] & 0x3Fu));
    }
    // All four bytes are consumed, so such a character shows as a single 127.
    return kDisMalformed;  // beyond the 16-bit plane: no glyph code
}

// One 16-bit unit, low byte first. Texts are NUL-terminated byte strings, so
// a NUL byte in either half ends the text.
std::uint32_t disDecodeUtf16(const std::uint8_t* t, std::uint32_t* length)
{
    if (t == nullptr || t[0] == 0 || t[1] == 0) {
        *length = 0;
        return 0;
    }
    *length = 2;
    const std::uint32_t unit = static_cast<std::uint32_t>(t[0]) | static_cast<std::uint32_t>(t[1]) << 8;
    // A surrogate is judged alone, with length 2, so a pair yields 127 twice.
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        return kDisMalformed;
    }
    return disFromUnicode(unit);
}

// Answers the size, 1, even for a null output. Codes from 128 up are written as a space.
std::uint32_t disEncodeAscii(std::uint8_t* out, std::uint32_t code)
{
    if (out != nullptr) {
        *out = code < 128 ? static_cast<std::uint8_t>(code) : static_cast<std::uint8_t>(' ');
    }
    return 1;
}

// --- Shift-JIS string helpers ------------------------------------------------------

// The next whole character at t: its byte length (0 at the end); skip is the
// number of bytes to step over when the character is invalid (a lead byte
// followed by a bad trail), else 0.
std::uint32_t sjisNext(const std::uint8_t* t, std::uint32_t* skip)
{
    *skip = 0;
    if (t[0] == 0) {
        return 0;
    }
    if (!sjisIsLead(t[0])) {
        return 1;
    }
    if (t[1] == 0) {
        return 0;
    }
    if (!sjisIsTrail(t[1])) {
        *skip = 1;
        return 0;
    }
    return 2;
}

// Counts whole characters. Invalid lead bytes are stepped over and not counted, whereas
// disDecodeSjis reports each of them as 127; a count can thus be smaller than the number of codes
// decoded from the same text.
std::uint32_t sjisCount(const std::uint8_t* t)
{
    std::uint32_t n = 0;
    if (t == nullptr) {
        return 0;
    }
    for (;;) {
        std::uint32_t skip = 0;
        const std::uint32_t len = sjisNext(t, &skip);
        if (skip != 0) {
            t += skip;
            continue;
        }
        if (len == 0) {
            return n;
        }
        t += len;
        ++n;
    }
}

// Copies whole characters only and drops invalid lead bytes. The size is in bytes and includes the
// final NUL; a null source gives an empty string.
std::uint8_t* sjisCopyBounded(std::uint8_t* dst, const std::uint8_t* src, std::uint64_t size)
{
    if (dst == nullptr) {
        return nullptr;
    }
    std::uint64_t used = 0;
    if (src != nullptr) {
        for (;;) {
            std::uint32_t skip = 0;
            const std::uint32_t len = sjisNext(src, &skip);
            if (skip != 0) {
                src += skip;
                continue;
            }
            // The extra 1 keeps room for the NUL. With size 4, a one-byte and a two-byte character
            // fit (1 + 2 + 1 = 4); another two-byte one would need 6, so the copy ends at used =
            // 3.
            if (len == 0 || used + len + 1 > size) {
                break;
            }
            std::memcpy(dst + used, src, len);
            used += len;
            src += len;
        }
    }
    // With size 0 no character was copied either, so the destination stays untouched.
    if (size > 0) {
        dst[used] = 0;
    }
    return dst;
}

// The limit is never reached, so the destination must hold the source's byte length plus one.
std::uint8_t* sjisCopy(std::uint8_t* dst, const std::uint8_t* src) { return sjisCopyBounded(dst, src, UINT64_MAX); }

std::uint32_t sjisByteLength(const std::uint8_t* t)
{
    return t == nullptr ? 0u : static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(t)));
}

// The destination must already be NUL-terminated and have room for both strings; nothing here
// bounds the write.
std::uint8_t* sjisAppend(std::uint8_t* dst, const std::uint8_t* src)
{
    if (dst == nullptr) {
        return nullptr;
    }
    sjisCopy(dst + sjisByteLength(dst), src);
    return dst;
}

// Orders by character code, so a two-byte character sorts after a single-byte one. A null string
// sorts before any other, and two nulls are equal. Codes have at most 16 bits, so the difference
// cannot overflow.
std::int32_t sjisCompare(const std::uint8_t* a, const std::uint8_t* b)
{
    if (a == nullptr || b == nullptr) {
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    }
    for (;;) {
        std::uint32_t la = 0;
        std::uint32_t lb = 0;
        const std::uint32_t ca = disDecodeSjis(a, &la);
        const std::uint32_t cb = disDecodeSjis(b, &lb);
        if (ca != cb) {
            return static_cast<std::int32_t>(ca) - static_cast<std::int32_t>(cb);
        }
        if (ca == 0) {
            return 0;
        }
        a += la;
        b += lb;
    }
}

const std::uint8_t* sjisFind(const std::uint8_t* t, std::uint32_t code)
{
    if (t == nullptr) {
        return nullptr;
    }
    for (;;) {
        std::uint32_t len = 0;
        const std::uint32_t c = disDecodeSjis(t, &len);
        // Tested before the end check, so a search for code 0 answers the end of the text instead
        // of null.
        if (c == code) {
            return t;
        }
        if (c == 0) {
            return nullptr;
        }
        t += len;
    }
}

// Steps over n valid characters; invalid lead bytes met on the way do not use up the count. It
// stops early at the end of the text and returns that position.
const std::uint8_t* sjisSkip(const std::uint8_t* t, std::uint32_t n)
{
    if (t == nullptr) {
        return nullptr;
    }
    while (n > 0) {
        std::uint32_t skip = 0;
        const std::uint32_t len = sjisNext(t, &skip);
        if (skip != 0) {
            t += skip;
            continue;
        }
        if (len == 0) {
            break;
        }
        t += len;
        --n;
    }
    return t;
}

// The size is the destination's capacity in bytes, NUL included, not a number of characters.
std::uint8_t* sjisCopyN(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t size)
{
    return sjisCopyBounded(dst, src, size);
}

std::uint32_t sjisCountUntil(const std::uint8_t* t, const std::uint8_t* end)
{
    std::uint32_t n = 0;
    if (t == nullptr) {
        return 0;
    }
    while (t < end) {
        std::uint32_t skip = 0;
        const std::uint32_t len = sjisNext(t, &skip);
        if (skip != 0) {
            t += skip;
            continue;
        }
        // A character that straddles the end pointer is not counted.
        if (len == 0 || t + len > end) {
            break;
        }
        t += len;
        ++n;
    }
    return n;
}

const DisCodecHelpers kDisSjisHelpers = {&sjisCount, &sjisCopy,   &sjisAppend, &sjisCompare,  &sjisFind,
                                         &sjisByteLength, &sjisSkip, &sjisCopyN, &sjisCountUntil};

const DisCodec kDisCodecSingle = {&disDecodeSingle, &disEncodeAscii, nullptr};
const DisCodec kDisCodecSjis = {&disDecodeSjis, &disEncodeAscii, &kDisSjisHelpers};
// Decodes byte by byte, yet its helpers still treat the string as Shift-JIS, so a helper's count
// may differ from the number of codes decoded.
const DisCodec kDisCodecSingleWithSjisHelpers = {&disDecodeSingle, &disEncodeAscii, &kDisSjisHelpers};
// Encoder and helpers are null in this codec and the next, so test them before calling.
const DisCodec kDisCodecUtf8 = {&disDecodeUtf8, nullptr, nullptr};
const DisCodec kDisCodecUtf16 = {&disDecodeUtf16, nullptr, nullptr};
const DisCodec kDisCodecFallback = {&disDecodeSjis, nullptr, nullptr};

// [encoding][font-set kind]
const DisCodec* const kDisCodecTable[5][5] = {
    {&kDisCodecSingle, &kDisCodecSingle, &kDisCodecSingle, &kDisCodecSingle, &kDisCodecSingle},
    {&kDisCodecSjis, &kDisCodecSingleWithSjisHelpers, &kDisCodecFallback, &kDisCodecSjis, &kDisCodecSjis},
    {&kDisCodecUtf8, &kDisCodecUtf8, &kDisCodecFallback, &kDisCodecUtf8, &kDisCodecUtf8},
    {&kDisCodecUtf16, &kDisCodecUtf16, &kDisCodecFallback, &kDisCodecUtf16, &kDisCodecUtf16},
    {&kDisCodecUtf16, &kDisCodecUtf16, &kDisCodecFallback, &kDisCodecUtf16, &kDisCodecUtf16},
};

// A missing codec or decoder means Shift-JIS, which lets the functions below accept a null codec.
inline std::uint32_t disDecode(const DisCodec* codec, const std::uint8_t* t, std::uint32_t* length)
{
    return (codec != nullptr && codec->decode != nullptr ? codec->decode : &disDecodeSjis)(t, length);
}

// Indexed by the three low attribute flags. With the third one set, the first makes no difference:
// 4 and 5 give style 4, 6 and 7 give style 5.
constexpr std::uint8_t kDisStyleOfFlags[8] = {0, 1, 2, 3, 4, 4, 5, 5};

void disColourOfRgb(DisColour* out, std::uint32_t rgb)
{
    (void)dis_makeColour(out, static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                         static_cast<std::uint8_t>(rgb));
}

// Is the character at t (after any escape sequences) the end of the line?
bool disLineEndsAt(const std::uint8_t* t, const DisCodec* codec, const DisTextAttr& attr)
{
    // Works on a copy, so escapes seen while looking ahead do not change the attributes of the
    // character being measured.
    DisTextAttr scratch = attr;
    t = dis_parseEscapes(&scratch, t, codec);
    std::uint32_t len = 0;
    const std::uint32_t c = disDecode(codec, t, &len);
    return c == 0 || c == 10;
}

}  // namespace

// An encoding or kind outside 0 to 4 is treated as 0, so the answer is never null.
const DisCodec* dis_codec(std::uint32_t encoding, std::uint32_t fontSetKind)
{
    return kDisCodecTable[encoding < 5 ? encoding : 0][fontSetKind < 5 ? fontSetKind : 0];
}

const DisCodec* dis_shiftJisCodec() { return &kDisCodecSjis; }

std::uint32_t dis_styleIndex(const DisTextAttr* attr) { return attr == nullptr ? 0u : kDisStyleOfFlags[attr->flags & 7u]; }

// Reads an optional sign and digits below the base, and returns the position of the first
// character it did not use. Without digits the value is 0.
const std::uint8_t* dis_parseNumber(std::int32_t* value, const std::uint8_t* text, const DisCodec* codec, std::uint32_t base)
{
    std::int64_t v = 0;
    bool negative = false;
    std::uint32_t len = 0;
    std::uint32_t c = disDecode(codec, text, &len);
    if (c == '+' || c == '-') {
        negative = c == '-';
        text += len;
        c = disDecode(codec, text, &len);
    }
    for (;;) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        if (digit >= base) {
            break;
        }
        // Capping at 0xFFFFFFFF keeps a long run of digits from overflowing the 64-bit value. The
        // later cast to 32 bits keeps the bit pattern, so eight hex digits survive the trip
        // through the signed result into an unsigned colour.
        v = std::min<std::int64_t>(v * base + digit, 0xFFFFFFFFll);
        text += len;
        c = disDecode(codec, text, &len);
    }
    if (value != nullptr) {
        *value = static_cast<std::int32_t>(negative ? -v : v);
    }
    return text;
}

// Applies all consecutive sequences of the form ESC [ ... m. A sequence takes effect as a whole,
// at its 'm'; if it is unknown or cut off, attr keeps its state and the returned pointer stays at
// the ESC, which the caller then decodes as an ordinary character.
const std::uint8_t* dis_parseEscapes(DisTextAttr* attr, const std::uint8_t* text, const DisCodec* codec)
{
    if (attr == nullptr || text == nullptr) {
        return text;
    }
    for (;;) {
        std::uint32_t len = 0;
        if (disDecode(codec, text, &len) != 27) {
            return text;
        }
        const std::uint8_t* p = text + len;
        if (disDecode(codec, p, &len) != '[') {
            return text;
        }
        p += len;
        DisTextAttr copy = *attr;
        bool first = true;
        bool ended = false;
        while (!ended) {
            const std::uint32_t c = disDecode(codec, p, &len);
            p += len;
            std::int32_t number = 0;
            switch (c) {
            case '0': copy = DisTextAttr(); break;
            case ';': break;
            case 'T': copy.flags |= DIS_ATTR_T; break;
            case 't': copy.flags &= ~DIS_ATTR_T; break;
            case 'B': copy.flags |= DIS_ATTR_B; break;
            case 'b': copy.flags &= ~DIS_ATTR_B; break;
            case 'I': copy.flags |= DIS_ATTR_I; break;
            case 'i': copy.flags &= ~DIS_ATTR_I; break;
            case 'U': copy.flags |= DIS_ATTR_UNDERLINE; break;
            case 'u': copy.flags &= ~DIS_ATTR_UNDERLINE; break;
            case 'R': copy.flags |= DIS_ATTR_REVERSE; break;
            case 'r': copy.flags &= ~DIS_ATTR_REVERSE; break;
            // The letter case runs the other way round here: lower case sets the flag and upper
            // case clears it.
            case 'v': copy.flags |= DIS_ATTR_HIDDEN; break;
            case 'V': copy.flags &= ~DIS_ATTR_HIDDEN; break;
            case 'N':
                p = dis_parseNumber(&number, p, codec, 10);
                copy.flags |= DIS_ATTR_SPACING;
                copy.spacing = number;
                break;
            case 'n':
                copy.flags &= ~DIS_ATTR_SPACING;
                copy.spacing = 0;
                break;
            // Hex digits are read greedily, so a following 'B', 'b', 'F' or 'f' needs a ';' before
            // it. "FFF0000;B" sets the colour 0xFF0000 and then the B flag; without the ';' the B
            // would become a seventh digit.
            case 'F':
                p = dis_parseNumber(&number, p, codec, 16);
                copy.flags |= DIS_ATTR_FOREGROUND;
                copy.foreground = static_cast<std::uint32_t>(number);
                break;
            case 'f':
                copy.flags &= ~DIS_ATTR_FOREGROUND;
                copy.foreground = 0;
                break;
            case 'G':
                p = dis_parseNumber(&number, p, codec, 16);
                copy.flags |= DIS_ATTR_BACKGROUND;
                copy.background = static_cast<std::uint32_t>(number);
                break;
            case 'g':
                copy.flags &= ~DIS_ATTR_BACKGROUND;
                copy.background = 0;
                break;
            case 'm':
                // A bare "ESC[m" resets everything, while "ESC[;m" changes nothing because the ';'
                // came first.
                if (first) {
                    copy = DisTextAttr();
                }
                ended = true;
                break;
            default:
                return text;  // abandoned: its changes are dropped
            }
            first = false;
        }
        *attr = copy;
        text = p;
    }
}

// Tries the given code, then once the default code of the set's first font. It returns only the
// font, so the caller still passes the original code to dis_getGlyph, which has its own fallback.
const DisFont* dis_findFont(const DisFontSet* fontSet, std::uint32_t style, std::uint32_t code)
{
    if (fontSet == nullptr || fontSet->ranges == nullptr || style >= 6) {
        return nullptr;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const DisFontSetRange* r = fontSet->ranges; r->fonts[0] != nullptr; ++r) {
            if (code >= r->first && code <= r->last) {
                return r->fonts[style] != nullptr ? r->fonts[style] : r->fonts[0];
            }
        }
        if (fontSet->ranges[0].fonts[0] == nullptr) {
            return nullptr;
        }
        code = fontSet->ranges[0].fonts[0]->defaultCode;
    }
    return nullptr;
}

// Looks the code up in the font, then its default code. The bits pointer refers to the font's own
// data, so the glyph is valid only as long as the font is. On failure of both lookups the glyph is
// cleared.
HResult dis_getGlyph(DisGlyph* out, const DisFont* font, std::uint32_t code)
{
    if (out == nullptr || font == nullptr) {
        return MINILCD_E_ARGUMENT;
    }
    for (int attempt = 0; attempt < 2 && font->ranges != nullptr; ++attempt) {
        for (const DisFontRange* r = font->ranges; r->bits != nullptr || r->glyphs != nullptr; ++r) {
            if (code < r->first || code > r->last) {
                continue;
            }
            // Kind 0 shares one set of metrics across the font and stores only bitmaps; kind 1
            // stores a complete glyph per code. The range check above keeps the index within first
            // to last, so each table needs last - first + 1 entries.
            if (font->kind == 0 && r->bits != nullptr) {
                out->advance = font->advance;
                out->lineAdvance = font->lineAdvance;
                out->width = font->width;
                out->height = font->height;
                out->xOffset = font->xOffset;
                out->yOffset = font->yOffset;
                out->bits = r->bits[code - r->first];
                return MINILCD_OK;
            }
            if (font->kind == 1 && r->glyphs != nullptr) {
                *out = r->glyphs[code - r->first];
                return MINILCD_OK;
            }
        }
        code = font->defaultCode;
    }
    *out = DisGlyph();
    return MINILCD_E_UNSUPPORTED;
}

// Updates the caller's attributes, so escapes carry over to the next line; dis_drawText works on a
// copy instead.
const std::uint8_t* dis_measureText(DisPoint* origin, DisPoint* size, const DisFontSet* fontSet, const std::uint8_t* text,
                                    const DisCodec* codec, DisTextAttr* attr)
{
    DisTextAttr local;
    DisTextAttr& a = attr != nullptr ? *attr : local;
    DisPoint o;
    DisPoint sz;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t minX = 0;
    std::int32_t maxX = 0;
    std::int32_t minY = 0;
    std::int32_t maxY = 0;
    std::int32_t baseHeight = 0;
    bool first = true;
    while (text != nullptr) {
        text = dis_parseEscapes(&a, text, codec);
        std::uint32_t len = 0;
        const std::uint32_t code = disDecode(codec, text, &len);
        if (code == 0) {
            break;
        }
        if (code == 10) {
            text += len;
            break;
        }
        const DisFont* font = dis_findFont(fontSet, dis_styleIndex(&a), code);
        DisGlyph g;
        // The text pointer has not moved yet, so the result points at the character that could not
        // be shown.
        if (font == nullptr || hlib_failed(dis_getGlyph(&g, font, code))) {
            break;
        }
        if (first) {
            o.x = font->xOffset;
            // Top row of the first font relative to the pen, matching the box in dis_drawText:
            // with yOffset -2 and height 12 this is -9, and the rows run from -9 to 2.
            o.y = 1 - font->yOffset - font->height;
            baseHeight = font->height;
            first = false;
        }
        text += len;
        // The last glyph counts with its width, not its advance, so spacing after it is left out:
        // two glyphs of width 5 and advance 7 measure 7 + 5 = 12.
        x += disLineEndsAt(text, codec, a) ? g.width : g.advance;
        y += g.lineAdvance;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    sz.x = maxX - minX;
    sz.y = first ? 0 : maxY - minY + baseHeight;
    if (origin != nullptr) {
        *origin = o;
    }
    if (size != nullptr) {
        *size = sz;
    }
    return text;
}

const std::uint8_t* dis_drawText(const DisSurface* surface, std::int32_t x, std::int32_t y, const std::uint8_t* text,
                                 const DisCodec* codec, const DisFontSet* fontSet, const DisColour* colour,
                                 std::uint8_t alpha, const DisTextAttr* attr)
{
    DisTextAttr a = attr != nullptr ? *attr : DisTextAttr();
    const DisDrawOps* ops = dis_drawOps(surface);
    DisColour caller;
    if (colour != nullptr) {
        caller = *colour;
    }
    DisColour foreground;
    bool usingForeground = false;
    DisColour background;
    bool inBackgroundRun = false;
    std::int64_t paintedRight = 0;
    std::int32_t px = x;
    std::int32_t py = y;
    while (text != nullptr) {
        text = dis_parseEscapes(&a, text, codec);
        std::uint32_t len = 0;
        const std::uint32_t code = disDecode(codec, text, &len);
        if (code == 0) {
            break;
        }
        if (code == 10) {
            text += len;
            break;
        }
        const DisFont* font = dis_findFont(fontSet, dis_styleIndex(&a), code);
        DisGlyph g;
        if (font == nullptr || hlib_failed(dis_getGlyph(&g, font, code))) {
            break;
        }
        text += len;
        // Glyph colour.
        if ((a.flags & DIS_ATTR_FOREGROUND) != 0) {
            if (!usingForeground) {
                disColourOfRgb(&foreground, a.foreground);
                usingForeground = true;
            }
        } else {
            usingForeground = false;
        }
        DisColour glyphColour = usingForeground ? foreground : caller;
        // Background box of the font's size.
        if ((a.flags & DIS_ATTR_BACKGROUND) != 0) {
            if (!inBackgroundRun) {
                disColourOfRgb(&background, a.background);
                inBackgroundRun = true;
                // A new run has painted nothing yet, so its first box is filled in full.
                paintedRight = INT64_MIN;
            }
            DisColour boxColour = background;
            // Reverse swaps glyph and box colours, and works only while a background is set.
            if ((a.flags & DIS_ATTR_REVERSE) != 0) {
                boxColour = glyphColour;
                glyphColour = background;
            }
            DisGlyph box;
            box.width = font->width;
            box.height = font->height;
            box.xOffset = font->xOffset;
            box.yOffset = font->yOffset;
            if (surface != nullptr && (dis_glyphClip(surface, px, py, &box) & DIS_CLIP_NOTHING) == 0) {
                const std::int64_t left = static_cast<std::int64_t>(px) + font->xOffset;
                const std::int64_t right = left + font->width;  // exclusive
                // Starts where the previous box ended, so a box does not cover pixels of the glyph
                // before it. With offset 0, width 8 and advance 6, a pen at 10 paints columns 10
                // to 17; the next box, 16 to 23, is filled from 18 only.
                const std::int64_t from = std::max(left, paintedRight);
                if (from < right) {
                    ops->fillRect(surface, static_cast<std::int32_t>(from), py - font->yOffset - font->height + 1,
                                  static_cast<std::int32_t>(right - from), font->height, &boxColour, 255);
                    paintedRight = right;
                }
            }
        } else {
            inBackgroundRun = false;
        }
        // Hidden text passes alpha 0 for glyph and underline, but its background box is still
        // painted opaque and the pen still advances.
        const std::uint8_t glyphAlpha = (a.flags & DIS_ATTR_HIDDEN) != 0 ? 0 : alpha;
        (void)ops->glyph(surface, px, py, &g, &glyphColour, glyphAlpha);
        if ((a.flags & DIS_ATTR_UNDERLINE) != 0) {
            // Ends at the next pen column, so underlines of neighbouring characters join without a
            // gap.
            ops->line(surface, px, py + 2, px + g.advance, py + 2, &glyphColour, 1, glyphAlpha);
        }
        px += g.advance;
        py += g.lineAdvance;
    }
    return text;
}

}  // namespace MINILCD

#!/usr/bin/env python3
"""Generates the glyph bitmaps of the mini-LCD library's nineteen fonts.

Writes ../dis_font_data.h and ../dis_font_data.cpp. Run it once when the
fonts change; the output is checked in. The glyphs are our own drawings: a
5 x 7 base alphabet (below) scaled to each font's box, Latin-1 letters made
from their base letter with an accent row, and for the double-byte ranges a
box with code-derived strokes, so that every code of a font's table has a
distinct, legible shape. Metrics, default codes and code ranges are the
fonts' own (FONTS below).

Usage: python3 gen_fonts.py
"""

import os
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))

# 5 x 7 base alphabet 0x20..0x7F: five column bytes per character, bit 0 the
# top row.
BASE = """
00 00 00 00 00|00 00 5F 00 00|00 07 00 07 00|14 7F 14 7F 14|24 2A 7F 2A 12|23 13 08 64 62
36 49 55 22 50|00 05 03 00 00|00 1C 22 41 00|00 41 22 1C 00|08 2A 1C 2A 08|08 08 3E 08 08
00 50 30 00 00|08 08 08 08 08|00 60 60 00 00|20 10 08 04 02|3E 51 49 45 3E|00 42 7F 40 00
42 61 51 49 46|21 41 45 4B 31|18 14 12 7F 10|27 45 45 45 39|3C 4A 49 49 30|01 71 09 05 03
36 49 49 49 36|06 49 49 29 1E|00 36 36 00 00|00 56 36 00 00|00 08 14 22 41|14 14 14 14 14
41 22 14 08 00|02 01 51 09 06|32 49 79 41 3E|7E 11 11 11 7E|7F 49 49 49 36|3E 41 41 41 22
7F 41 41 22 1C|7F 49 49 49 41|7F 09 09 01 01|3E 41 41 51 32|7F 08 08 08 7F|00 41 7F 41 00
20 40 41 3F 01|7F 08 14 22 41|7F 40 40 40 40|7F 02 04 02 7F|7F 04 08 10 7F|3E 41 41 41 3E
7F 09 09 09 06|3E 41 51 21 5E|7F 09 19 29 46|46 49 49 49 31|01 01 7F 01 01|3F 40 40 40 3F
1F 20 40 20 1F|7F 20 18 20 7F|63 14 08 14 63|03 04 78 04 03|61 51 49 45 43|00 00 7F 41 41
02 04 08 10 20|41 41 7F 00 00|04 02 01 02 04|40 40 40 40 40|00 01 02 04 00|20 54 54 54 78
7F 48 44 44 38|38 44 44 44 20|38 44 44 48 7F|38 54 54 54 18|08 7E 09 01 02|08 14 54 54 3C
7F 08 04 04 78|00 44 7D 40 00|20 40 44 3D 00|00 7F 10 28 44|00 41 7F 40 00|7C 04 18 04 78
7C 08 04 04 78|38 44 44 44 38|7C 14 14 14 08|08 14 14 18 7C|7C 08 04 04 08|48 54 54 54 20
04 3F 44 40 20|3C 40 40 20 7C|1C 20 40 20 1C|3C 40 30 40 3C|44 28 10 28 44|0C 50 50 50 3C
44 64 54 4C 44|00 08 36 41 00|00 00 7F 00 00|00 41 36 08 00|02 01 02 04 02|7F 41 41 41 7F
"""


def base_rows():
    """{code: list of 7 rows of 5 booleans}."""
    glyphs = {}
    cells = [c.strip() for c in BASE.replace("\n", "|").split("|") if c.strip()]
    assert len(cells) == 96, len(cells)
    for i, cell in enumerate(cells):
        cols = [int(v, 16) for v in cell.split()]
        glyphs[0x20 + i] = [[bool(cols[x] >> y & 1) for x in range(5)] for y in range(7)]
    return glyphs


BASE_GLYPHS = base_rows()


def scale(rows, w, h):
    sh, sw = len(rows), len(rows[0]) if rows else 0
    return [[rows[y * sh // h][x * sw // w] for x in range(w)] for y in range(h)]


def blank(w, h):
    return [[False] * w for _ in range(h)]


def place(dst, src, ox, oy):
    for y, row in enumerate(src):
        for x, v in enumerate(row):
            if v and 0 <= oy + y < len(dst) and 0 <= ox + x < len(dst[0]):
                dst[oy + y][ox + x] = True
    return dst


def box_glyph(w, h):
    g = blank(w, h)
    for x in range(w):
        g[0][x] = g[h - 1][x] = True
    for y in range(h):
        g[y][0] = g[y][w - 1] = True
    return g


def latin1(code):
    """A base character and whether it carries an accent, for 0xA0..0xFF."""
    ch = bytes([code]).decode("latin-1")
    decomposed = unicodedata.normalize("NFD", ch)
    if decomposed and ord(decomposed[0]) < 0x80 and decomposed[0].isalpha():
        return ord(decomposed[0]), len(decomposed) > 1
    return None, False


def ascii_glyph(code, w, h, body_h=None, top=0):
    """The base glyph of an ASCII code scaled into a w x h box: the body is
    body_h rows high from row top."""
    body_h = body_h or h
    rows = BASE_GLYPHS.get(code, BASE_GLYPHS[0x7F])
    return place(blank(w, h), scale(rows, w, body_h), 0, top)


def latin_glyph(code, w, h, body_h, top):
    if code < 0x80:
        return ascii_glyph(code, w, h, body_h, top)
    base, accent = latin1(code) if code >= 0xA0 else (None, False)
    if base is None:
        # Symbols without a letter: a box with a code-derived mark.
        g = place(blank(w, h), scale(box_glyph(5, 7), w, body_h), 0, top)
        return stroke_marks(g, code, 1, top + 1, w - 2, body_h - 2)
    g = ascii_glyph(base, w, h, body_h, top)
    if accent and top > 0:
        for x in range(1, w - 1):
            g[top - 1][x] = (x + code) % 2 == 0 or x == w // 2
    elif accent:
        g[0] = [True] * w
    return g


def stroke_marks(g, code, x0, y0, w, h):
    """Code-derived strokes inside a rectangle: two rows and two columns
    chosen from the code's bits, so that neighbouring codes differ."""
    if w < 1 or h < 1:
        return g
    seed = (code * 2654435761) & 0xFFFFFFFF
    for i in range(2):
        y = y0 + (seed >> (i * 4)) % h
        xs = (seed >> (8 + i * 3)) % max(1, w // 2)
        for x in range(x0 + xs, x0 + w):
            g[y][x] = True
        x = x0 + (seed >> (16 + i * 4)) % w
        ys = (seed >> (24 + i * 3)) % max(1, h // 2)
        for y in range(y0 + ys, y0 + h):
            g[y][x] = True
    return g


def wide_glyph(code, w, h):
    """A double-byte character: a frame with code-derived strokes."""
    g = blank(w, h)
    for x in range(w - 1):
        g[0][x] = g[h - 2][x] = True
    for y in range(h - 1):
        g[y][0] = g[y][w - 2] = True
    return stroke_marks(g, code, 2, 2, w - 4, h - 4)


def trim(rows):
    """(left column, ink width) of a glyph; blank glyphs keep width 2."""
    cols = [x for x in range(len(rows[0])) if any(r[x] for r in rows)]
    if not cols:
        return 0, 2
    return cols[0], cols[-1] - cols[0] + 1


def sjis_codes(first, last):
    """The double-byte codes of a range whose trail bytes are 0x40-0x7E or
    0x80-0xFC, as (first, last) runs."""
    runs = []
    for lead in range(first >> 8, (last >> 8) + 1):
        if not (0x81 <= lead <= 0x9F or 0xE0 <= lead <= 0xFC):
            continue
        for lo, hi in ((0x40, 0x7E), (0x80, 0xFC)):
            a = max(first, lead << 8 | lo)
            b = min(last, lead << 8 | hi)
            if a <= b:
                runs.append((a, b))
    return runs


EXT_SYMBOLS = [(0x817D, 0x817D), (0x8187, 0x8187), (0x81A3, 0x81A3), (0x81A5, 0x81A5), (0x81A8, 0x81AB),
               (0x83B0, 0x83B0), (0x83B3, 0x83B3), (0xF050, 0xF069)]

# name: (kind, advance, lineAdvance, width, height, xOffset, yOffset, default code, ranges, style)
FONTS = [
    ("Mixer5x7p", 1, 0, 0, 5, 7, 0, 0, 127, [(0x20, 0x7F)], "prop"),
    ("Mixer6x6", 0, 6, 0, 5, 6, 0, 0, 127, [(0x20, 0x7F)], "fixed"),
    ("Mixer6x7", 0, 6, 0, 5, 7, 0, 0, 127, [(0x20, 0x7F)], "fixed"),
    ("mixer6x7ext", 1, 0, 0, 6, 7, 0, 0, 127, EXT_SYMBOLS, "symbol"),
    ("Mixer7x10", 0, 7, 0, 6, 10, 0, 0, 32, [(0x20, 0x7E)], "fixed"),
    ("Mixer11x15", 0, 11, 0, 10, 15, 0, 0, 127, [(0x20, 0x7F)], "fixed"),
    ("Mixer16x19", 0, 16, 0, 14, 19, 0, 0, 32, [(0x20, 0x39)], "fixed"),
    ("mplus_h12r", 1, 0, 0, 10, 14, -1, -3, 32, [(0x20, 0x7F), (0xA0, 0xFF)], "mplus"),
    ("mplus_h12b", 1, 0, 0, 11, 14, -1, -3, 127, [(0x20, 0x7F), (0xA0, 0xFF)] + EXT_SYMBOLS[:-1] + [(0xF050, 0xF05E), (0xF05F, 0xF069)], "mplus"),
    ("mplus_h12bt", 1, 0, 0, 9, 14, -1, -3, 127, [(0x20, 0x7F), (0xA0, 0xFF)] + EXT_SYMBOLS[:-1] + [(0xF050, 0xF05E), (0xF05F, 0xF069)], "mplus"),
    ("NGMHHCSY09", 0, 5, 0, 5, 11, 0, -1, 32, [(0x20, 0xFF)], "hhc"),
    ("NGMDUMMY09", 0, 5, 0, 5, 11, 0, -1, 32, [(0x7F, 0x7F)], "hhc"),
    ("NGMLATIN1SY09", 1, 0, 0, 5, 11, 0, -1, 32, [(0x80, 0xFF)], "latin"),
    ("NGMJ0SY09", 0, 10, 0, 10, 11, 0, -1, 32, sjis_codes(0x8140, 0x84BE), "wide"),
    ("NGMEXSY09", 0, 10, 0, 10, 11, 0, -1, 32, sjis_codes(0x8740, 0x879C), "wide"),
    ("NGMJ1SY09", 0, 10, 0, 10, 11, 0, -1, 32, sjis_codes(0x8890, 0x9872), "wide"),
    ("NGMJ2SY09", 0, 10, 0, 10, 11, 0, -1, 32, sjis_codes(0x9890, 0xEAA4), "wide"),
    ("NGMI98SY09", 0, 10, 0, 10, 11, 0, -1, 32, sjis_codes(0xED40, 0xEEFC), "wide"),
    ("NGMIBMSY09", 0, 10, 0, 10, 11, 0, -1, 32, sjis_codes(0xFA40, 0xFC4B), "wide"),
]


def glyph_for(style, code, w, h):
    if style in ("fixed", "prop"):
        return ascii_glyph(code, w, h)
    if style == "symbol":
        return wide_glyph(code, w, h)
    if style == "mplus":
        if code >= 0x100:
            return wide_glyph(code, w, h)
        # Body of 9 rows below a 2-row accent band, 3 rows of descender.
        return latin_glyph(code, w - 1, h, 9, 2) if w > 1 else blank(w, h)
    if style == "hhc":
        # Body of 7 rows from row 2; rows 9-10 for descenders.
        return latin_glyph(code, w, h, 7, 2)
    if style == "latin":
        return latin_glyph(code, w, h, 7, 2)
    return wide_glyph(code, w, h)


def to_bytes(rows, w):
    out = []
    for row in rows:
        for byte in range((w + 7) // 8):
            v = 0
            for bit in range(8):
                x = byte * 8 + bit
                if x < w and row[x]:
                    v |= 0x80 >> bit
            out.append(v)
    return out


def ident(name):
    return "kDisFont" + "".join(ch if ch.isalnum() else "_" for ch in name)


def main():
    bitmaps = {}  # bytes tuple -> index
    order = []

    def bitmap_index(data):
        key = tuple(data)
        if key not in bitmaps:
            bitmaps[key] = len(order)
            order.append(key)
        return bitmaps[key]

    fonts_out = []
    for (name, kind, adv, ladv, w, h, xo, yo, default, ranges, style) in FONTS:
        runs = []
        for first, last in ranges:
            entries = []
            for code in range(first, last + 1):
                rows = [r + [False] * (w - len(r)) for r in glyph_for(style, code, w, h)]
                if kind == 1 and style == "prop":
                    left, ink = trim(rows)
                    rows = [r[left:left + ink] + [False] * (ink - len(r[left:left + ink])) for r in rows]
                    gw, gadv = ink, ink + 1
                else:
                    gw, gadv = w, (w + 1 if kind == 1 else adv)
                entries.append((code, bitmap_index(to_bytes(rows, gw)), gw, gadv))
            runs.append((first, last, entries))
        fonts_out.append((name, kind, adv, ladv, w, h, xo, yo, default, runs))

    header = os.path.join(HERE, "..", "dis_font_data.h")
    source = os.path.join(HERE, "..", "dis_font_data.cpp")
    with open(header, "w") as f:
        f.write("#pragma once\n\n// Generated by tools/gen_fonts.py: the nineteen fonts of the mini-LCD\n"
                "// library. Do not edit; change the generator and run it again.\n\n"
                "#include \"dis_text.h\"\n\nnamespace MINILCD {\n\n")
        for font in fonts_out:
            f.write("extern const DisFont %s;\n" % ident(font[0]))
        f.write("\n// The fonts in the order above; DIS_FONT_COUNT of them.\n"
                "constexpr int DIS_FONT_COUNT = %d;\nextern const DisFont* const DIS_FONTS[DIS_FONT_COUNT];\n\n"
                "}  // namespace MINILCD\n" % len(fonts_out))
    with open(source, "w") as f:
        f.write("// Generated by tools/gen_fonts.py. Do not edit.\n\n#include \"dis_font_data.h\"\n\n"
                "namespace MINILCD {\n\nnamespace {\n\n")
        for i, data in enumerate(order):
            f.write("const std::uint8_t kDisGlyphBits%d[] = {%s};\n" % (i, ", ".join("0x%02X" % b for b in data)))
        f.write("\n")
        for (name, kind, adv, ladv, w, h, xo, yo, default, runs) in fonts_out:
            base = ident(name)
            for ri, (first, last, entries) in enumerate(runs):
                if kind == 0:
                    f.write("const std::uint8_t* const %sBits%d[] = {\n" % (base, ri))
                    for k in range(0, len(entries), 8):
                        f.write("    " + " ".join("kDisGlyphBits%d," % e[1] for e in entries[k:k + 8]) + "\n")
                    f.write("};\n")
                else:
                    f.write("const DisGlyph %sGlyphs%d[] = {\n" % (base, ri))
                    for (code, bi, gw, gadv) in entries:
                        f.write("    {%d, 0, %d, %d, %d, %d, kDisGlyphBits%d},\n" % (gadv, gw, h, xo, yo, bi))
                    f.write("};\n")
            f.write("const DisFontRange %sRanges[] = {\n" % base)
            for ri, (first, last, entries) in enumerate(runs):
                if kind == 0:
                    f.write("    {0x%04X, 0x%04X, %sBits%d, nullptr},\n" % (first, last, base, ri))
                else:
                    f.write("    {0x%04X, 0x%04X, nullptr, %sGlyphs%d},\n" % (first, last, base, ri))
            f.write("    {0, 0, nullptr, nullptr},\n};\n\n")
        f.write("}  // namespace\n\n")
        for (name, kind, adv, ladv, w, h, xo, yo, default, runs) in fonts_out:
            f.write("const DisFont %s = {\"%s\", %d, %d, %d, %d, %d, %d, %d, %d, %sRanges};\n"
                    % (ident(name), name, kind, adv, ladv, w, h, xo, yo, default, ident(name)))
        f.write("\nconst DisFont* const DIS_FONTS[DIS_FONT_COUNT] = {\n")
        for font in fonts_out:
            f.write("    &%s,\n" % ident(font[0]))
        f.write("};\n\n}  // namespace MINILCD\n")


if __name__ == "__main__":
    main()

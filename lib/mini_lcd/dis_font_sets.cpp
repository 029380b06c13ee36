/*
 * Maps a character code and a style index to a font through constant tables, and offers two
 * lookups over them, by set number and by font name. dis_findFont in dis_text.cpp walks the ranges
 * of a set in order and takes the first one that contains the code. A null style slot there falls
 * back to the first font of the same range. The tables are constant and static, so pointers into
 * them stay valid for the whole run.
 */
#include "dis_font_data.h"

#include <cstring>

// The fifteen font sets: for each code range the fonts of style indexes 0..3
// (styles 4 and 5 are empty in every set and use style 0).
namespace MINILCD {

namespace {

// The range walk has no count and stops at the first entry whose fonts[0] is null. Each list
// therefore needs this as its last entry, and a range without a first font would hide the ranges
// after it.
#define DIS_END_OF_SET {0, 0, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}}
#define DIS_ONE(font) {&(font), nullptr, nullptr, nullptr, nullptr, nullptr}

const DisFontSetRange kDisSet0[] = {{0x0000, 0xFFFF, DIS_ONE(kDisFontMixer5x7p)}, DIS_END_OF_SET};
const DisFontSetRange kDisSet1[] = {{0x0000, 0xFFFF, DIS_ONE(kDisFontMixer6x6)}, DIS_END_OF_SET};
const DisFontSetRange kDisSet2[] = {{0x0000, 0xFFFF, {&kDisFontMixer6x7, &kDisFontMixer5x7p, nullptr, nullptr, nullptr, nullptr}},
                                    DIS_END_OF_SET};
// Styles differ in the first range only: 'A' (0x41) in style 1 gets kDisFontMixer5x7p, while
// 0x82A0 gets the same font in every style.
const DisFontSetRange kDisSet3[] = {{0x0020, 0x007F, {&kDisFontMixer6x7, &kDisFontMixer5x7p, nullptr, nullptr, nullptr, nullptr}},
                                    {0x8140, 0xF0FC, DIS_ONE(kDisFontmixer6x7ext)},
                                    DIS_END_OF_SET};
const DisFontSetRange kDisSet4[] = {{0x0000, 0xFFFF, DIS_ONE(kDisFontMixer7x10)}, DIS_END_OF_SET};
const DisFontSetRange kDisSet5[] = {{0x0000, 0xFFFF, DIS_ONE(kDisFontMixer11x15)}, DIS_END_OF_SET};
// 'A' (0x41) lies outside this range, so dis_findFont tries once more with the default code of
// kDisFontMixer16x19.
const DisFontSetRange kDisSet6[] = {{0x0020, 0x0039, DIS_ONE(kDisFontMixer16x19)}, DIS_END_OF_SET};
const DisFontSetRange kDisSet7[] = {
    {0x0000, 0xFFFF, {&kDisFontmplus_h12r, &kDisFontmplus_h12r, &kDisFontmplus_h12b, &kDisFontmplus_h12bt, nullptr, nullptr}},
    DIS_END_OF_SET};
const DisFontSetRange kDisSet8[] = {
    {0x0000, 0xFFFF, {&kDisFontmplus_h12b, &kDisFontmplus_h12bt, &kDisFontmplus_h12b, &kDisFontmplus_h12bt, nullptr, nullptr}},
    DIS_END_OF_SET};
const DisFontSetRange kDisSet9[] = {
    {0x0000, 0xFFFF, {&kDisFontmplus_h12bt, &kDisFontmplus_h12bt, &kDisFontmplus_h12bt, &kDisFontmplus_h12bt, nullptr, nullptr}},
    DIS_END_OF_SET};
const DisFontSetRange kDisSet10[] = {
    {0x0000, 0xFFFF, {&kDisFontmplus_h12b, &kDisFontMixer6x7, &kDisFontmplus_h12b, &kDisFontMixer6x7, nullptr, nullptr}},
    DIS_END_OF_SET};
const DisFontSetRange kDisSet11[] = {
    {0x0000, 0xFFFF, {&kDisFontmplus_h12bt, &kDisFontMixer6x7, &kDisFontmplus_h12bt, &kDisFontMixer6x7, nullptr, nullptr}},
    DIS_END_OF_SET};
// A code in a gap, such as 0x8500, is retried with the default code of the first entry's font, so
// which entry comes first matters although the ranges do not overlap.
const DisFontSetRange kDisSet12[] = {
    {0x0020, 0x007E, DIS_ONE(kDisFontNGMHHCSY09)},  {0x007F, 0x007F, DIS_ONE(kDisFontNGMDUMMY09)},
    {0x0080, 0x00FF, DIS_ONE(kDisFontNGMLATIN1SY09)}, {0x8140, 0x84BE, DIS_ONE(kDisFontNGMJ0SY09)},
    {0x8740, 0x879C, DIS_ONE(kDisFontNGMEXSY09)},     {0x8890, 0x9872, DIS_ONE(kDisFontNGMJ1SY09)},
    {0x9890, 0xEAA4, DIS_ONE(kDisFontNGMJ2SY09)},     {0xED40, 0xEEFC, DIS_ONE(kDisFontNGMI98SY09)},
    {0xFA40, 0xFC4B, DIS_ONE(kDisFontNGMIBMSY09)},    DIS_END_OF_SET};
const DisFontSetRange kDisSet13[] = {
    {0x0020, 0x007F, DIS_ONE(kDisFontNGMHHCSY09)}, {0x0080, 0x00FF, DIS_ONE(kDisFontNGMLATIN1SY09)}, DIS_END_OF_SET};
const DisFontSetRange kDisSet14[] = {
    {0x0020, 0x007F, DIS_ONE(kDisFontNGMHHCSY09)}, {0x8140, 0x84BE, DIS_ONE(kDisFontNGMJ0SY09)},
    {0x8740, 0x879C, DIS_ONE(kDisFontNGMEXSY09)},  {0x8890, 0x9872, DIS_ONE(kDisFontNGMJ1SY09)},
    {0x9890, 0xEAA4, DIS_ONE(kDisFontNGMJ2SY09)},  {0xED40, 0xEEFC, DIS_ONE(kDisFontNGMI98SY09)},
    {0xFA40, 0xFC4B, DIS_ONE(kDisFontNGMIBMSY09)}, DIS_END_OF_SET};

#undef DIS_ONE
#undef DIS_END_OF_SET

const DisFontSet kDisFontSets[DIS_FONT_SET_COUNT] = {
    {3, kDisSet0},  {3, kDisSet1},  {3, kDisSet2},  {3, kDisSet3},  {3, kDisSet4},
    {3, kDisSet5},  {3, kDisSet6},  {3, kDisSet7},  {3, kDisSet8},  {3, kDisSet9},
    {3, kDisSet10}, {3, kDisSet11}, {4, kDisSet12}, {4, kDisSet13}, {4, kDisSet14},
};

}  // namespace

const DisFontSet* dis_fontSet(std::uint32_t index)
{
    return index < DIS_FONT_SET_COUNT ? &kDisFontSets[index] : nullptr;
}

// Exact, case-sensitive search; the first match wins, and a null or unknown name gives null.
const DisFont* dis_fontByName(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const DisFont* font : DIS_FONTS) {
        if (std::strcmp(font->name, name) == 0) {
            return font;
        }
    }
    return nullptr;
}

}  // namespace MINILCD

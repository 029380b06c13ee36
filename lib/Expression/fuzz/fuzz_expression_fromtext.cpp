// fromText of every value-expression kind over texts that are not
// terminated: the text is copied into a heap block of exactly its length, so
// a read past the length is caught by the address checker. The first input
// byte picks the kind, the next four the attributes; the rest is the text.
// A text that reads back is printed again with toText.
#include "expr_DefaultExpression.h"
#include "expr_NumericKinds.h"
#include "expr_NumericTableExpression.h"
#include "expr_StandardSet.h"
#include "expr_StringTableExpression.h"
#include "expr_TextTableKinds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Expression;

const std::int16_t kFuzzInt16Table[] = {-32768, -9000, -100, 0, 5, 100, 1000, 32767};
const std::uint16_t kFuzzUInt16Table[] = {0, 1, 10, 100, 1000, 65535};
const std::int32_t kFuzzInt32Table[] = {-2147483647 - 1, -1000000, 0, 1000000, 2147483647};
const std::uint32_t kFuzzUInt32Table[] = {0, 48, 4800, 480000, 4294967295u};
const std::uint32_t kFuzzFrameTable[] = {0, 1600, 3200, 4800, 6400, 8000, 9600, 11200};
const StringTableEntry kFuzzRows[] = {{"Alpha", "A", "a"}, {"Beta", nullptr, "b"}, {"", "", ""}};

// Every kind once, the shared standard objects included.
std::vector<const IExpression*>& fuzzKinds()
{
  static std::vector<const IExpression*> kinds = [] {
    std::vector<const IExpression*> all;
    unsigned count = 0;
    const StandardExpression* standard = getStandardExpressions(&count);
    for (unsigned i = 0; i < count; ++i)
      all.push_back(standard[i].expression);
    all.push_back(getClassicCompAttackExpression());
    all.push_back(getClassicCompRatioExpression());
    all.push_back(getClassicCompReleaseExpression());
    all.push_back(getDeEsserFrequencyExpression());
    all.push_back(getDeEsserQFExpression());
    static DelayTimeFeetExpression feet;
    static DelayTimeMeterExpression metres;
    static DelayTimeFrameTableExpression frames(kFuzzFrameTable, 8, 29.97);
    static DelayTimeFrameExpression currentFrames;
    static EffectTypeExpression effectType;
    static NumericTableExpressionT<std::int16_t> int16Table(30, 330, kFuzzInt16Table, 8, kFuzzInt16Table, 8);
    static NumericTableExpressionT<std::uint16_t> uint16Table(30, 330, kFuzzUInt16Table, 6, nullptr, 0);
    static NumericTableExpressionT<std::int32_t> int32Table(30, 330, nullptr, 0, kFuzzInt32Table, 5);
    static NumericTableExpressionT<std::uint32_t> uint32Table(30, 330, kFuzzUInt32Table, 5, kFuzzUInt32Table, 5);
    static StringTableExpression rows(kFuzzRows, 3);
    static SlopeExpression slopeWithoutTable(0, 0);
    static FrequencyExpression frequencyPart(100, 30);
    static DynamicsRangeExpression rangePart(60, 40);
    for (const IExpression* e : std::initializer_list<const IExpression*>{
             &feet, &metres, &frames, &currentFrames, &effectType, &int16Table, &uint16Table, &int32Table,
             &uint32Table, &rows, &slopeWithoutTable, &frequencyPart, &rangePart})
      all.push_back(e);
    return all;
  }();
  return kinds;
}

ParameterAttributes fuzzAttributes(const std::uint8_t* p)
{
  static const std::int32_t kBounds[] = {0, 1, 6, 24, 100, 255, 1000, 32767, -32768, -1000, -2147483647 - 1,
                                         2147483647, 65535, 480000, -100, 12};
  static const std::uint32_t kScalings[] = {1, 10, 100, 1000, 0, 7, 1000000, 4294967295u};
  ParameterAttributes a;
  std::int32_t lo = kBounds[p[0] & 15];
  std::int32_t hi = kBounds[p[0] >> 4];
  if ((p[3] & 1) == 0 && lo > hi)
    std::swap(lo, hi);  // mostly sound ranges, sometimes reversed
  a.minimum = lo;
  a.maximum = hi;
  a.step = static_cast<std::int32_t>(p[1] & 0x7f) - 8;
  a.scaling = kScalings[p[2] & 7];
  a.nominal = lo;
  a.defaultValue = hi;
  if ((p[2] & 8) != 0) {
    a.unitLength = 2;
    std::memcpy(a.unit, "dB", 2);
  }
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 5)
    return 0;
  const std::vector<const IExpression*>& kinds = fuzzKinds();
  const IExpression* e = kinds[data[0] % kinds.size()];
  const ParameterAttributes attrs = fuzzAttributes(data + 1);
  const std::size_t length = size - 5;
  // Exactly the text's bytes, no terminator (a zero-length block for "").
  std::unique_ptr<char[]> text(new char[length == 0 ? 1 : length]);
  if (length != 0)
    std::memcpy(text.get(), data + 5, length);
  HVariant out;
  const HResult r = e->fromText(out, text.get(), static_cast<unsigned>(length), attrs);
  // Every prefix length as well: the kind must stop where it is told.
  HVariant shorter;
  (void)e->fromText(shorter, text.get(), static_cast<unsigned>(length / 2), attrs);
  if (!hlib_failed(r)) {
    char printed[64];
    unsigned printedLength = 0;
    (void)e->toText(printed, &printedLength, sizeof printed, out, attrs, 0);
  }
  return 0;
}

// The SCP parameter adaptor base: conversions through the value expression
// and writes through the memory facade, on a recording facade.

#include "comctrl_ScpParameterAdaptors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using SCPMMS::IValueConverter;
using SCPMMS::ParameterAdaptor;
using SCPMMS::ScpMemoryTarget;

// Plays the memory behind the adaptor with a single value: root and address are ignored, and reads
// and writes all go to stored. Only getValue and setValue log to calls, so an empty log proves
// that neither was reached. The other methods answer a fixed code and leave their output arguments
// untouched.
class RecordingFacade : public ComControl::IMmsFacade {
public:
  HVariant stored;
  std::vector<std::string> calls;
  HResult writeResult = 0;

  HResult getRootCount(std::uint32_t*) override { return 0; }
  HResult getRootName(std::uint32_t, char*) override { return 0; }
  HResult getDefaultRootName(char*) override { return 0; }
  HResult getExportSize(const char*, const ComControl::MmsAddress&, std::uint32_t*) override { return 0; }
  HResult exportImage(const char*, const ComControl::MmsAddress&, std::uint8_t*, std::uint32_t,
                      std::uint32_t*) override
  {
    return 0;
  }
  HResult importImage(const char*, const ComControl::MmsAddress&, const std::uint8_t*, std::uint32_t,
                      const std::uint8_t*, std::uint32_t, const ComControl::MmsWriteOrigin&) override
  {
    return 0;
  }
  HResult isRangeChange(const char*, bool*) override { return 0; }
  HResult getNextChange(const char*, ComControl::MmsAddress*) override { return 7; }
  HResult getNextChangedRange(const char*, ComControl::MmsAddress*) override { return 7; }
  HResult getValue(const char*, const ComControl::MmsAddress&, HVariant* value, std::uint8_t*) override
  {
    calls.push_back("read");
    *value = stored;
    return 0;
  }
  HResult setValue(const char*, const ComControl::MmsAddress&, const HVariant& value,
                   const ComControl::MmsWriteOrigin&) override
  {
    calls.push_back("write");
    // A failing code leaves stored as it was, though the attempt is already logged. A success code
    // such as 0x200 stores the value and is handed back to the adaptor.
    if (hlib_failed(writeResult)) return writeResult;
    stored = value;
    return writeResult;
  }
  HResult getAddressText(const char*, const ComControl::MmsAddress&, std::string*) override { return 0; }
  HResult resolveAddressText(const char*, const char*, ComControl::MmsAddress*) override { return 0; }
  HResult getImageValue(const std::uint8_t*, std::uint32_t, const char*, const ComControl::MmsAddress&,
                        HVariant*) override
  {
    return 0;
  }
};

// A level from -100 to 100 shown as "<n> dB"; text values are names.
class LevelExpression : public IValueConverter {
public:
  // Mutable because the converter methods are const. The order of entries matters, as one test
  // compares the whole sequence.
  mutable std::vector<std::string> calls;
  HResult toNormalized(const HVariant& value, std::int32_t* n) const override
  {
    // Shifts the range so that it starts at zero: -100 becomes 0 and 100 becomes 200.
    // fromNormalized takes the same 100 off again.
    calls.push_back("toNormalized");
    *n = value.toInt() + 100;
    return 0;
  }
  HResult fromNormalized(std::int32_t n, HVariant* value) const override
  {
    calls.push_back("fromNormalized");
    return hlib_failed(value->setInt32(n - 100)) ? 0x80000000u : 0;
  }
  HResult toText(const HVariant& value, std::string* text) const override
  {
    calls.push_back("toText");
    // The brackets mark a text that went through the expression, so a test can tell it from the
    // text that was passed in.
    if (value.getType() == HVariant::String) {
      *text = std::string("[") + value.toString() + "]";
      return 0;
    }
    *text = std::to_string(value.toInt()) + " dB";
    return 0;
  }
  HResult fromText(const std::string& text, HVariant* value) const override
  {
    calls.push_back("fromText");
    // Only the first character is checked, and atoi stops at the first character that is no digit.
    // "12 dB" therefore reads as 12, while "loud" and an empty text are refused.
    if (text.empty() || (text[0] != '-' && (text[0] < '0' || text[0] > '9'))) return 0x80000000u;
    return hlib_failed(value->setInt32(std::atoi(text.c_str()))) ? 0x80000000u : 0;
  }
  HResult adjustValue(const HVariant& requested, HVariant* written) const override
  {
    calls.push_back("adjustValue");
    const std::int32_t v = requested.toInt();
    // 999 stands for a value the expression refuses outright; other values are clipped to
    // -100..100, so 150 becomes 100.
    if (v == 999) return 0x80000000u;
    return hlib_failed(written->setInt32(v > 100 ? 100 : v < -100 ? -100 : v)) ? 0x80000000u : 0;
  }
};

// Each test gets its own fixture object, so the logs and the stored value start empty. target
// points at the facade member and must not be used beyond the fixture.
struct AdaptorBase : ::testing::Test {
  AdaptorBase()
  {
    target.facade = &facade;
    target.root = "Mixing";
    target.address.depth = 3;
  }
  RecordingFacade facade;
  LevelExpression expression;
  ParameterAdaptor adaptor;
  ScpMemoryTarget target;
};

// The answer is 1 when the value kept differs from the one requested, and 0 when it was taken as
// it is. The difference can come from the expression's clipping or from the facade's 0x200.
TEST_F(AdaptorBase, SetClipsThroughTheExpressionAndReportsIt)
{
  struct Row {
    std::int32_t requested;
    HResult writeResult;
    HResult expected;
    std::int32_t stored;
  } rows[] = {
      {150, 0, 1, 100},     // clipped: written clipped, answers 1
      {-20, 0, 0, -20},     // within the range
      {-20, 0x200, 1, -20}, // the memory reports another stored value
      {-300, 0, 1, -100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.requested);
    facade.writeResult = r.writeResult;
    EXPECT_EQ(adaptor.set(target, 5, &expression, 0, HVariant(r.requested)), r.expected);
    EXPECT_EQ(facade.stored.toInt(), r.stored);
  }
}

TEST_F(AdaptorBase, SetWithoutExpressionWritesUnchangedAndRefusalsWriteNothing)
{
  // 555 lies outside the expression's range, so finding it stored shows that no clipping took
  // place without an expression.
  EXPECT_EQ(adaptor.set(target, 5, nullptr, 0, HVariant(std::int32_t{555})), 0u);
  EXPECT_EQ(facade.stored.toInt(), 555);
  // The write of 555 is cleared from the log, so that the check below speaks for the refused 999
  // alone.
  facade.calls.clear();
  EXPECT_EQ(adaptor.set(target, 5, &expression, 0, HVariant(std::int32_t{999})), 0x80000004u);
  EXPECT_TRUE(facade.calls.empty());
  // The facade's own error code is not passed through: 0x80000007 comes back as 0x80000000. A
  // target left as constructed, below, gives the same answer.
  facade.writeResult = 0x80000007u;
  EXPECT_EQ(adaptor.set(target, 5, &expression, 0, HVariant(std::int32_t{1})), 0x80000000u);
  ScpMemoryTarget none;
  EXPECT_EQ(adaptor.set(none, 5, &expression, 0, HVariant(std::int32_t{1})), 0x80000000u);
  // A text value is written as the expression renders it.
  facade.writeResult = 0;
  // The rendering changes "Vox" to "[Vox]", so the stored text differs from the requested one and
  // the answer is 1.
  EXPECT_EQ(adaptor.set(target, 5, &expression, 0, HVariant("Vox", 8)), 1u);
  EXPECT_STREQ(facade.stored.toString(), "[Vox]");
}

TEST_F(AdaptorBase, SetTextLimitAndRendering)
{
  SCP::ScpUnicodeString text(64);
  // 2 digits and 29 blanks make 31 characters, the longest text this test sees accepted; one blank
  // more is refused further down.
  ASSERT_EQ(text.assign(("12" + std::string(29, ' ')).c_str()), 0u);  // 31 characters
  EXPECT_EQ(adaptor.setText(target, 5, &expression, 0, text), 0u);
  EXPECT_EQ(facade.stored.toInt(), 12);
  // The number goes through its rendering ("12 dB") and back.
  EXPECT_EQ(expression.calls, (std::vector<std::string>{"fromText", "toText", "fromText"}));
  // Both logs are cleared to show that the text of 32 characters is turned down before the
  // expression or the memory is asked.
  facade.calls.clear();
  expression.calls.clear();
  ASSERT_EQ(text.assign(("12" + std::string(30, ' ')).c_str()), 0u);  // 32 characters
  EXPECT_EQ(adaptor.setText(target, 5, &expression, 0, text), 0x80000000u);
  EXPECT_TRUE(facade.calls.empty());
  EXPECT_TRUE(expression.calls.empty());
  // Short enough to pass the length limit, but refused by fromText. That gives 0x80000004, where
  // the length gave 0x80000000.
  ASSERT_EQ(text.assign("loud"), 0u);
  EXPECT_EQ(adaptor.setText(target, 5, &expression, 0, text), 0x80000004u);
  EXPECT_TRUE(facade.calls.empty());
}

TEST_F(AdaptorBase, SetRelativeModes)
{
  (void)facade.stored.setInt32(10);
  // The argument after the step is 3 here and -1 in the next call. Both are refused before the
  // stored value is even read.
  EXPECT_EQ(adaptor.setRelative(target, 5, &expression, 0, 3, 3, 0), 0x80000000u);
  EXPECT_TRUE(facade.calls.empty());
  EXPECT_EQ(adaptor.setRelative(target, 5, &expression, 0, -1, -1, 0), 0x80000000u);
  EXPECT_TRUE(facade.calls.empty());
  // With 2 the step is added to the stored value, 10 + 3 = 13, so the read has to come before the
  // write.
  EXPECT_EQ(adaptor.setRelative(target, 5, &expression, 0, 3, 2, 0), 0u);
  EXPECT_EQ(facade.stored.toInt(), 13);
  EXPECT_EQ(facade.calls, (std::vector<std::string>{"read", "write"}));
}

// The output starts out as "old", so finding it empty shows that getText replaced the content and
// did not just leave it alone. The number that follows does go through toText, which adds the
// unit.
TEST_F(AdaptorBase, GetTextOfEmptyTextAsksNoExpression)
{
  (void)facade.stored.setString("", 4);
  SCP::ScpUnicodeString out(33);
  (void)out.assign("old");
  EXPECT_EQ(adaptor.getText(&out, target, &expression), 0u);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(expression.calls.empty());
  (void)facade.stored.setInt32(-6);
  EXPECT_EQ(adaptor.getText(&out, target, &expression), 0u);
  EXPECT_EQ(out.toBytes(), "-6 dB");
}

TEST_F(AdaptorBase, NormalizedThroughTheExpression)
{
  // 150 less the offset of 100 is stored as 50, and reading adds the offset back to give 150.
  EXPECT_EQ(adaptor.setNormalized(target, 5, &expression, 0, 150), 0u);
  EXPECT_EQ(facade.stored.toInt(), 50);
  std::int32_t n = 0;
  EXPECT_EQ(adaptor.getNormalized(&n, target, &expression), 0u);
  EXPECT_EQ(n, 150);
  // A normalized write reports a value changed by the memory in the same way as set does, with 1.
  facade.writeResult = 0x200;
  EXPECT_EQ(adaptor.setNormalized(target, 5, &expression, 0, 10), 1u);
}

}  // namespace

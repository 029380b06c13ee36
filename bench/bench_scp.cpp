// SCP command sets: decoding a line, a server "get" of a 200-value row, and a
// client meter line of 60 values. Each benchmark first checks that its call
// succeeds and does the work, and prints product_ns, floor_ns and ratio
// (product / floor), the floor measured in the same run.

#include "scp_ClientCommand.h"
#include "scp_ServerCommand.h"
#include "scp_Session.h"
#include "bench_floor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace SCP;

// Answers as a mixer with one parameter: a single known address maps to handle 0, and the value
// read at column x is x itself. The setters and scene calls accept what they get and change
// nothing, so the timed command pays mainly for its own work.
class BenchProvider : public IScpServerParameterProvider {
public:
  HResult find(std::int32_t* handle, const ScpUnicodeString& address) override
  {
    *handle = 0;
    // The handle is written as 0 even for an unknown address, so a caller has to go by the result
    // to tell the two cases apart.
    return address.equals("MIXER:Current/InCh/Fader/Level") ? 0 : 0x80000005u;
  }
  HResult addressText(ScpUnicodeString* text, std::int32_t) override
  {
    return text->assign("MIXER:Current/InCh/Fader/Level");
  }
  std::int32_t getParameterCount() override { return 1; }
  HResult setValue(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const HVariant&) override { return 0; }
  HResult setNormalized(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override
  {
    return 0;
  }
  HResult setRelative(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t) override
  {
    return 0;
  }
  HResult setText(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const ScpUnicodeString&) override
  {
    return 0;
  }
  HResult getValue(std::int32_t, HVariant* value, std::int32_t, std::int32_t x, std::int32_t) override
  {
    // The command and the floor both read through this method, so both pay for the counting and
    // for storing the value.
    ++reads;
    (void)value->setInt32(x);
    return 0;
  }
  HResult getNormalized(std::int32_t, std::int32_t* value, std::int32_t, std::int32_t, std::int32_t x,
                        std::int32_t) override
  {
    *value = x;
    return 0;
  }
  HResult getText(std::int32_t, ScpUnicodeString* text, std::int32_t, std::int32_t, std::int32_t) override
  {
    return text->assign("0 dB");
  }
  HResult getInfo(ScpParameterInfo* info, std::int32_t) override
  {
    // These bounds make the row 200 values long. Fields other than x and y keep what the caller
    // put there, which is why the floor clears unit itself.
    info->x = 200;
    info->y = 1;
    return 0;
  }
  std::int32_t getSceneCount(const ScpUnicodeString&) override { return 0; }
  HResult getSceneInfo(ScpSceneInfo*, const ScpUnicodeString&, std::int32_t) override { return 0; }
  HResult getCurrentScene(std::int32_t* index, std::uint8_t* modified, const ScpUnicodeString&) override
  {
    *index = 0;
    *modified = 0;
    return 0;
  }
  HResult recallScene(std::int32_t, const ScpUnicodeString&, std::int32_t) override { return 0; }
  HResult storeScene(std::int32_t, const ScpUnicodeString&, std::int32_t) override { return 0; }
  // A running total that is not reset. The check for exactly 200 holds because it follows the
  // first execute on a fresh provider, before the floor adds its own reads.
  long reads = 0;
};

// Takes any address as handle 1 and keeps just the size of the latest delivery, so the setup can
// tell that 60 values came in a single call.
class BenchMeters : public IScpClientMeterReceiver {
public:
  HResult find(std::int32_t* handle, const ScpUnicodeString&) override
  {
    *handle = 1;
    return 0;
  }
  HResult addressText(ScpUnicodeString*, std::int32_t) override { return 0; }
  HResult onMeterData(std::int32_t, const std::uint8_t*, std::int32_t count, std::int32_t) override
  {
    last = count;
    return 0;
  }
  HResult onMeterInfo(std::int32_t, const ScpMeterDescription&, std::int32_t) override { return 0; }
  HResult onMeterCount(std::int32_t, std::int32_t) override { return 0; }
  std::int32_t last = 0;
};

const std::string kGetLine = "get MIXER:Current/InCh/Fader/Level all 0";

std::string meterLine()
{
  // Four words precede the levels, so the line decodes into 4 + 60 = 64 words, the count that
  // BM_DecodeRawLine checks.
  std::string line = "NOTIFY mtr mtr:1 \"level\"";
  for (int i = 0; i < 60; ++i) line += " \"7F\"";
  return line;
}

void BM_DecodeRawLine(benchmark::State& state)
{
  ScpSessionData session(8);
  const std::string line = meterLine();
  if (scpDecodeLine(session.decoder(), line.data(), line.size()) != 0 ||
      session.decoder()->values().count() != 64) {
    state.SkipWithError("the meter line does not decode into 64 words");
    return;
  }
  // The floor: one pass over the same line, cutting it into word spans at
  // the spaces outside quotes.
  struct Span {
    std::size_t start, length;
  };
  std::vector<Span> words;
  // Room for more than the 64 spans of the line, so the floor is not charged for growing the
  // vector.
  words.reserve(80);
  const double floor = benchFloorNs([&] {
    words.clear();
    bool quoted = false;
    std::size_t start = 0;
    // The index runs one past the end, where a space is assumed, so that the last word is closed
    // too. Without that step the floor would cut 63 spans instead of 64.
    for (std::size_t i = 0; i <= line.size(); ++i) {
      const char ch = i < line.size() ? line[i] : ' ';
      if (ch == '"') {
        // Quotes stay inside the span, so a level word such as "7F" is four characters long here.
        quoted = !quoted;
      } else if (ch == ' ' && !quoted) {
        // Two spaces in a row leave i equal to start, and no empty span is stored.
        if (i > start) words.push_back({start, i - start});
        start = i + 1;
      }
    }
    benchmark::DoNotOptimize(words.data());
  }, 2000);
  // Taken after the floor has run, so that the floor's own time does not count towards the
  // product.
  const auto t0 = BenchClock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(scpDecodeLine(session.decoder(), line.data(), line.size()));
  }
  benchReportNs(state, t0, floor);
}
BENCHMARK(BM_DecodeRawLine);

void BM_ServerGetRow(benchmark::State& state)
{
  ScpSessionData session(8);
  BenchProvider provider;
  ScpServerContext context;
  context.parameter = &provider;
  context.session = &session;
  const IScpServerCommandFactory* factory = nullptr;
  // The table ends with a null entry. The search does not stop at a match, so if two factories
  // shared the keyword the later one would be used.
  for (const IScpServerCommandFactory* const* f = ScpServerCommandTable; *f != nullptr; ++f) {
    if (std::string((*f)->keyword()) == "get") factory = *f;
  }
  ScpServerCommand* cmd = factory != nullptr ? factory->create() : nullptr;
  // The steps depend on each other and stop at the first failure: bind needs the decoded words,
  // execute needs the bound arguments, and the read count means something only after execute.
  if (cmd == nullptr || scpDecodeLine(session.decoder(), kGetLine.data(), kGetLine.size()) != 0 ||
      cmd->bind(session.decoder()->keys(), session.decoder()->values()) != 0 || cmd->execute(1, context) != 0 ||
      provider.reads != 200) {
    state.SkipWithError("the get of a 200-value row did not read 200 values");
    if (cmd != nullptr) (void)factory->release(cmd);
    return;
  }
  // The floor: the same find, info and 200 value reads from the provider
  // into a plain array.
  IScpServerParameterProvider* plain = &provider;
  // Built once outside the timed lambda, so the floor does not include making the address text.
  ScpUnicodeString address(256);
  (void)address.assign("MIXER:Current/InCh/Fader/Level");
  std::int32_t row[200];
  const double floor = benchFloorNs([&] {
    std::int32_t handle = -1;
    ScpParameterInfo info;
    info.unit = nullptr;
    (void)plain->find(&handle, address);
    (void)plain->getInfo(&info, handle);
    HVariant value;
    // The bound comes from getInfo and must not exceed the 200 elements of row; change both
    // together.
    for (std::int32_t x = 0; x < info.x; ++x) {
      (void)plain->getValue(handle, &value, 0, x, 0);
      row[x] = value.toInt();
    }
    benchmark::DoNotOptimize(row);
  }, 2000);
  const auto t0 = BenchClock::now();
  // Each pass binds the words decoded during setup again, then executes. The time therefore covers
  // bind and execute but not the decoding of the line.
  for (auto _ : state) {
    (void)cmd->bind(session.decoder()->keys(), session.decoder()->values());
    benchmark::DoNotOptimize(cmd->execute(1, context));
  }
  benchReportNs(state, t0, floor);
  (void)factory->release(cmd);
}
BENCHMARK(BM_ServerGetRow);

void BM_ClientMeterLine(benchmark::State& state)
{
  ScpSessionData session(8);
  BenchMeters meters;
  ScpClientContext context;
  context.meter = &meters;
  context.session = &session;
  const std::string line = meterLine();
  // Chosen by position, not by keyword as in BM_ServerGetRow, so this depends on the order of the
  // table. The check on meters.last below stops the run if the command does not deliver 60 values.
  const IScpClientCommandFactory* factory = ScpClientCommandTable[0];  // "mtr"
  ScpClientCommand* cmd = factory->create();
  if (cmd == nullptr || scpDecodeLine(session.decoder(), line.data(), line.size()) != 0 ||
      cmd->dispatch(0, session.decoder()->keys(), session.decoder()->values(), context) != 0 || meters.last != 60) {
    state.SkipWithError("the meter line did not hand on 60 values");
    if (cmd != nullptr) (void)factory->release(cmd);
    return;
  }
  // The floor: the same 60 hex words read with std::strtoul into bytes and
  // handed on in one call.
  IScpClientMeterReceiver* plain = &meters;
  // The words are already split and without quotes, so the floor covers the hex conversion and the
  // delivery, not the parsing of the line.
  const std::vector<std::string> hex(60, "7F");
  std::uint8_t levels[60];
  const double floor = benchFloorNs([&] {
    for (std::size_t i = 0; i < hex.size(); ++i) {
      // Base 16 turns "7F" into 127, which fits the byte it is cast to.
      levels[i] = static_cast<std::uint8_t>(std::strtoul(hex[i].c_str(), nullptr, 16));
    }
    (void)plain->onMeterData(1, levels, 60, 0);
  }, 2000);
  const auto t0 = BenchClock::now();
  for (auto _ : state) {
    // The decoder still holds the words from the setup, so dispatch is timed alone, without
    // decoding.
    benchmark::DoNotOptimize(cmd->dispatch(0, session.decoder()->keys(), session.decoder()->values(), context));
  }
  benchReportNs(state, t0, floor);
  (void)factory->release(cmd);
}
BENCHMARK(BM_ClientMeterLine);

}  // namespace

BENCHMARK_MAIN();

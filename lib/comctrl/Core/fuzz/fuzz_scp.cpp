// SCP command lines: both decoders, then every element kind on each word.
#include "comctrl_ScpDecoder.h"
#include "comctrl_ScpElement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  using namespace SCP;
  ScpDecoderRAW raw;
  ScpDecoderJSON json;
  for (std::size_t i = 0; i < size; ++i) {
    // Bytes from 0x80 up are not decoded as UTF-8 here. The decoders see only ASCII or the
    // replacement character.
    const ScpChar c = data[i] >= 0x80 ? SCP_REPLACEMENT_CHAR : ScpChar{data[i]};
    (void)raw.feed(c);
    // A finished or refused line is dropped at once, so the following bytes start a new one.
    if (json.feed(c) != SCP_FEED_CONTINUE) json.resetLine();
  }
  (void)raw.feed('\n');
  ScpElementAlNum alnum("a");
  ScpElementString text("s");
  ScpElementInteger integer("i");
  ScpElementSubAddress sub("x");
  ScpElementParameter parameter("p");
  ScpElement* elements[] = {&alnum, &text, &integer, &sub, &parameter};
  ScpOutputStream out;
  (void)out.allocate(0, 512);
  for (const ScpUnicodeStringTable* table : {&raw.values(), &json.values(), &json.keys()}) {
    for (std::uint32_t w = 0; w < table->count(); ++w) {
      // The same five elements serve every word, so each parse starts from what the last one left.
      // Its result is ignored, and encode therefore also runs after a refused word.
      for (ScpElement* e : elements) {
        (void)e->parse(*table->at(w));
        out.reset();
        (void)e->encode(static_cast<int>(w % 2), w % 3 == 0, &out);
      }
    }
  }
  return 0;
}

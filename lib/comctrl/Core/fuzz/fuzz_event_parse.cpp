// Argument texts of events from the peer.
#include "comctrl_EventMessenger.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  using namespace ComControl;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // An even input size passes a length of 0 on every round, an odd one passes the bytes left, so
  // both ways of calling eventParse are reached.
  const std::uint32_t limit = static_cast<std::uint32_t>(size % 2 == 0 ? 0 : text.size());
  std::uint32_t offset = 0;
  char out[64];
  for (int items = 0; items < 1000 && offset < text.size(); ++items) {
    const char* key = nullptr;
    const char* value = nullptr;
    std::uint32_t keyLength = 0, valueLength = 0, consumed = 0;
    const std::uint32_t rest = limit == 0 ? 0 : limit - offset;
    const HResult r = eventParse(&key, &keyLength, &value, &valueLength, text.c_str() + offset, rest, &consumed);
    // An item that consumed nothing would leave offset where it is and repeat the same parse, so
    // the loop ends there.
    if (hlib_failed(r) || consumed == 0) break;
    std::uint32_t written = 0;
    if (valueLength > 0) (void)eventUnescape(out, sizeof out, value, valueLength, &written);
    offset += consumed;
  }
  std::uint32_t used = 0;
  (void)eventFormat(out, sizeof out, "KEY", text.c_str(), &used);
  return 0;
}

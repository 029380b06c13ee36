#include "dbgc_KeyLine.h"

#include "dbgc_HttpRequestLine.h"

#include <algorithm>

namespace DBGC {

KeyLineRead readKeyLine(std::string* line, const char* data, std::size_t size, std::size_t maxLength) {
  KeyLineRead read;
  if (line == nullptr || (data == nullptr && size != 0)) {
    return read;
  }
  const char* end = data + size;
  const char* lineEnd = std::find_if(data, end, [](char c) { return c == '\r' || c == '\n'; });
  // Never more than one byte past the limit is kept.
  const std::size_t room = line->size() <= maxLength ? maxLength + 1 - line->size() : 0;
  const std::size_t taken = std::min(static_cast<std::size_t>(lineEnd - data), room);
  line->append(data, taken);
  if (line->size() > maxLength) {
    read.step = KeyLineStep::TooLong;
    read.used = taken;
    return read;
  }
  if (lineEnd == end) {
    read.used = size;
    return read;
  }
  const char* rest = lineEnd + 1;
  if (*lineEnd == '\r' && rest < end && *rest == '\n') {
    ++rest;
  }
  read.used = static_cast<std::size_t>(rest - data);
  read.step = isHttpRequestLine(*line) ? KeyLineStep::HttpRequest : KeyLineStep::Complete;
  return read;
}

bool isSameKey(const std::string& given, const std::string& key) {
  const std::size_t n = std::max(given.size(), key.size());
  unsigned difference = given.size() == key.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    const unsigned char b = i < key.size() ? static_cast<unsigned char>(key[i]) : 0;
    difference |= static_cast<unsigned>(a ^ b);
  }
  return difference == 0;
}

}  // namespace DBGC

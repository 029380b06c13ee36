/*
 * Tells whether a console line looks like part of an HTTP request: a Host or Origin header, or a
 * request line of method, target and version. The line is first reduced to the text left after its
 * erase characters are applied, then one index moves through it from left to right. It keeps no
 * state between calls.
 */
#include "dbgc_HttpRequestLine.h"

#include <cstring>

namespace DBGC {

namespace {

bool dbgcIsBlank(char c) { return c == ' ' || c == '\t'; }

// A character of an HTTP method token.
bool dbgcIsTokenChar(char c) {
  // strchr also finds the terminator, so c must not be 0; isHttpRequestLine has already dropped
  // control characters.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// "name", blanks, ':' at text[at..], the name in any case.
bool dbgcIsHeader(const std::string& text, std::size_t at, const char* name) {
  const std::size_t length = std::strlen(name);
  if (text.size() - at < length) {
    return false;
  }
  for (std::size_t i = 0; i < length; ++i) {
    // Only the text is lowered, so name must be given in lower case. "Host : x" matches,
    // "hostname:" does not.
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != name[i]) {
      return false;
    }
  }
  at += length;
  while (at < text.size() && dbgcIsBlank(text[at])) {
    ++at;
  }
  return at < text.size() && text[at] == ':';
}

}  // namespace

bool isHttpRequestLine(const std::string& line) {
  std::string text;
  text.reserve(line.size());
  // Erasing comes first, so "GEX", a backspace and "T / HTTP/1.1" are judged as "GET / HTTP/1.1".
  for (const char c : line) {
    if (c == 8 || c == 127) {
      if (!text.empty()) {
        text.pop_back();
      }
    } else if ((c >= 32 && c <= 126) || c == '\t') {
      text.push_back(c);  // a tab, which the console drops, still parts words here
    }
  }
  std::size_t at = 0;
  while (at < text.size() && dbgcIsBlank(text[at])) {
    ++at;
  }
  if (dbgcIsHeader(text, at, "host") || dbgcIsHeader(text, at, "origin")) {
    return true;
  }
  // Method, target, version.
  const std::size_t method = at;
  while (at < text.size() && dbgcIsTokenChar(text[at])) {
    ++at;
  }
  if (at == method || at == text.size() || !dbgcIsBlank(text[at])) {
    return false;
  }
  while (at < text.size() && dbgcIsBlank(text[at])) {
    ++at;
  }
  const std::size_t target = at;
  while (at < text.size() && !dbgcIsBlank(text[at])) {
    ++at;
  }
  if (at == target) {
    return false;
  }
  while (at < text.size() && dbgcIsBlank(text[at])) {
    ++at;
  }
  // For "GET /" the index is already at the end here; compare then sees an empty text and the line
  // is refused.
  if (text.compare(at, 5, "HTTP/") != 0 || at + 5 >= text.size() || text[at + 5] < '0' || text[at + 5] > '9') {
    return false;
  }
  while (at < text.size() && !dbgcIsBlank(text[at])) {
    ++at;
  }
  while (at < text.size() && dbgcIsBlank(text[at])) {
    ++at;
  }
  return at == text.size();
}

}  // namespace DBGC

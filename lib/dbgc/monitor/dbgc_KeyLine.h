#pragma once

#include <cstddef>
#include <string>

// How the debug console's TCP channel reads a client's key line, the first
// line a client must send when the channel listens beyond loopback. Pure:
// bytes in, what the channel does with them out. Any thread.
namespace DBGC {

// The most bytes a key line may hold (its end aside).
constexpr std::size_t kMaxKeyLineBytes = 256;

// What the bytes read so far make of the key line.
enum class KeyLineStep {
  // No line end yet, and not too long: the rest comes later.
  More,
  // The line ended (CR or LF): compare it with the key.
  Complete,
  // More bytes than a key line may hold came before a line end: no key.
  TooLong,
  // The line is a piece of an HTTP request (isHttpRequestLine): a web page
  // made the user's browser send it, no person typed it.
  HttpRequest,
};

struct KeyLineRead {
  KeyLineStep step = KeyLineStep::More;
  // Bytes of the data taken into the line: all of them while the line goes
  // on; with Complete or HttpRequest, through the line's end (a CR directly
  // followed by an LF in the same data ends the line as one). What follows
  // is the client's next input.
  std::size_t used = 0;
};

// Appends the bytes before the first CR or LF of data to *line (what came
// in earlier reads is already there) and tells what the line is now. A line
// longer than maxLength bytes is TooLong, also when its end came in this
// data. Whatever the step, *line holds the line's bytes read so far (none
// of the line end); the caller wipes it once done with it.
[[nodiscard]] KeyLineRead readKeyLine(std::string* line, const char* data, std::size_t size, std::size_t maxLength);

// True when the texts are equal, compared in a time that does not depend on
// where they differ (only on their lengths).
[[nodiscard]] bool isSameKey(const std::string& given, const std::string& key);

}  // namespace DBGC

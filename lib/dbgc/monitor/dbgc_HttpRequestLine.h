#pragma once

#include <string>

// The HTTP-line detector of the debug console's TCP channel: a web page can
// make the user's browser send bytes to a loopback port, but only as an HTTP
// request, and the channel closes a client whose line is one. Pure. Any
// thread.
namespace DBGC {

// True when one line (without its CR or LF) is a piece of an HTTP request:
// a request line (a method token, a target and "HTTP/" with a digit, blanks
// between) or a Host: or Origin: header line (the name in any case). The
// line is taken as the console would: backspace and delete remove the
// character before them, other bytes outside 32..126 are dropped (a tab
// still parts words).
[[nodiscard]] bool isHttpRequestLine(const std::string& line);

}  // namespace DBGC

#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <string>

// Why an operation on something named from outside (a scene, a library
// item) was refused, logged in the two forms of hlib_logLineAt:
//   "[E] <place> - cannot <verb> <what>\n"  the console and the log export
//   "Cannot <verb> <what>"                  the Log screen
// what holds a name from a file or a title: it is escaped, as every name in
// a log line is, and the line feed stays outside it. The Log screen's row
// elides its end, so what says what failed first and then why. Answers what
// hlib_logLineAt answers.
HResult hlib_logRefusal(const char* file, int line, std::int32_t ring, const char* place, const char* verb,
                        const std::string& what);

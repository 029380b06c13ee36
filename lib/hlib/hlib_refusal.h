#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <string>

// A line about something named from outside (a scene, a library item, a
// project's file), logged in the two forms of hlib_logLineAt:
//   "<mark> <place> - <lead> <subject> "<name>" from "<source>": <tail>\n"
//                                              the console and the log export
//   "<Lead> <subject> "<name>": <tail>"        the Log screen
// Each part is left out where it is empty (lead, subject, the quoted name,
// the source with its "from"); Lead is lead with a capital first letter.
// subject is what the user calls the thing ("SCENE #A02"), name its title,
// source the whole path of its file (the whole line only). Every part but
// mark, place and lead is escaped, as every name in a log line is; the line
// feed stays outside them. The Log screen's row shortens the name (marked,
// see hlib_rowName) before anything else, never the tail: a tail is written
// to fit the row beside a short subject and name (about 40 characters). The
// line keeps its source whole (the log keeps DBGC_LOG_TEXT_MAX characters of
// a line); one longer still, escaped, gives up its middle.
struct HlibNamedLine {
  const char* mark = "[E]";  // "[E]" an error, "[W]" a warning
  const char* place = "";    // "Class::method"
  const char* lead = "";     // "cannot recall"
  std::string subject;
  std::string name;
  std::string source;
  std::string tail;
};

// Answers what hlib_logLineAt answers.
HResult hlib_logNamedLine(const char* file, int line, std::int32_t ring, const HlibNamedLine& named);

// Why an operation on such a thing was refused: an error line whose lead is
// "cannot <verb>" and whose tail says why.
struct HlibRefusal {
  const char* place = "";
  const char* verb = "";  // "recall"
  std::string subject;
  std::string name;
  std::string source;
  std::string reason;
};

// Answers what hlib_logLineAt answers.
HResult hlib_logRefusal(const char* file, int line, std::int32_t ring, const HlibRefusal& refusal);

// libFuzzer target: arbitrary bytes as one line a client of the debug
// console's TCP channel sent, through the HTTP-line detector.
//
// Input: the line (any bytes, line ends too). Checks: the line is taken as
// the console takes it, so the answer stays the same when bytes the console
// drops are added or left out, when a character typed and erased again
// (backspace or delete) is added, and when blanks lead the line; a line the
// detector knows stays known with blanks around its words and a header
// name in other case.

#include "dbgc_HttpRequestLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void hrlFuzzCheck(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The line as the console keeps it: backspace and delete erase the
// character before them, bytes outside 32..126 but the tab are dropped.
std::string hrlTyped(const std::string& line)
{
    std::string text;
    for (const char c : line) {
        if (c == 8 || c == 127) {
            if (!text.empty()) {
                text.pop_back();
            }
        } else if ((c >= 32 && c <= 126) || c == '\t') {
            text.push_back(c);
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) {
        return 0;
    }
    const std::string line(reinterpret_cast<const char*>(data), size);
    const bool http = DBGC::isHttpRequestLine(line);

    // Taken as the console takes it.
    const std::string typed = hrlTyped(line);
    hrlFuzzCheck(DBGC::isHttpRequestLine(typed) == http);
    hrlFuzzCheck(DBGC::isHttpRequestLine(line + "\x01\x1B\xC3\xA9\r") == http);
    hrlFuzzCheck(DBGC::isHttpRequestLine(line + "x\b") == http);
    hrlFuzzCheck(DBGC::isHttpRequestLine(line + "\xFFy\x7F") == http);
    hrlFuzzCheck(DBGC::isHttpRequestLine(" \t" + line) == http);

    // Blanks between the words and a header name in other case change
    // nothing: the text is looked at word by word.
    std::string spaced;
    std::string flipped;
    for (const char c : typed) {
        spaced.push_back(c);
        if (c == ' ') {
            spaced.push_back('\t');
        }
        if (c >= 'a' && c <= 'z') {
            flipped.push_back(static_cast<char>(c - 'a' + 'A'));
        } else if (c >= 'A' && c <= 'Z') {
            flipped.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            flipped.push_back(c);
        }
    }
    hrlFuzzCheck(DBGC::isHttpRequestLine(spaced) == http);
    const std::size_t first = typed.find_first_not_of(" \t");
    const std::string lead = first == std::string::npos ? std::string() : typed.substr(first);
    const auto startsWithHeader = [&](const std::string& name) {
        if (lead.size() < name.size()) {
            return false;
        }
        for (std::size_t i = 0; i < name.size(); ++i) {
            char c = lead[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != name[i]) {
                return false;
            }
        }
        const std::size_t colon = lead.find_first_not_of(" \t", name.size());
        return colon != std::string::npos && lead[colon] == ':';
    };
    const bool header = startsWithHeader("host") || startsWithHeader("origin");
    if (header) {
        hrlFuzzCheck(http);
        hrlFuzzCheck(DBGC::isHttpRequestLine(flipped));
    }
    return 0;
}

// libFuzzer target: arbitrary bytes as what a client of the debug console's
// TCP channel sends first, read as the channel reads its key line
// (readKeyLine), in the pieces the network may cut it into.
//
// Input: one byte that cuts the rest into pieces (their sizes follow from
// it), then the bytes the client sent. Checks: the step, the line and where
// the next input begins are the same however the bytes are cut; a complete
// line is the bytes before the first CR or LF, no longer than the key line
// may be, and no HTTP request line; the next input begins after the line's
// end (a CR LF in the same piece as one); a line too long is one whose end
// came only after more bytes than a key line may hold; nothing is kept past
// one byte beyond that; the key comparison answers as equality does.

#include "dbgc_HttpRequestLine.h"
#include "dbgc_KeyLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void klFuzzCheck(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

struct KlOutcome {
    DBGC::KeyLineStep step = DBGC::KeyLineStep::More;
    std::string line;
    // Offset of the first byte after what the line took (while More: all).
    std::size_t next = 0;
};

// Reads data in pieces of the sizes cut gives (cycling), as the channel reads
// its socket: until the line is done or the data ends.
KlOutcome klRead(const std::string& data, std::uint8_t cut, std::size_t maxLength)
{
    KlOutcome outcome;
    std::size_t at = 0;
    unsigned seed = cut;
    while (at < data.size()) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = cut == 0 ? data.size() - at : 1 + (seed >> 16) % (cut + 1u);
        const std::size_t size = std::min(piece, data.size() - at);
        const DBGC::KeyLineRead read = DBGC::readKeyLine(&outcome.line, data.data() + at, size, maxLength);
        klFuzzCheck(read.used <= size);
        outcome.step = read.step;
        if (read.step != DBGC::KeyLineStep::More) {
            outcome.next = at + read.used;
            return outcome;
        }
        klFuzzCheck(read.used == size);
        at += size;
    }
    outcome.next = data.size();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096) {
        return 0;
    }
    const std::uint8_t cut = data[0];
    const std::string sent(reinterpret_cast<const char*>(data + 1), size - 1);

    // The channel's own limit, and a small one the fuzzer reaches often.
    for (const std::size_t maxLength : {DBGC::kMaxKeyLineBytes, static_cast<std::size_t>(cut % 24)}) {
        const KlOutcome whole = klRead(sent, 0, maxLength);
        const KlOutcome pieces = klRead(sent, cut, maxLength);
        klFuzzCheck(pieces.step == whole.step);
        klFuzzCheck(pieces.line == whole.line);

        const std::size_t end = sent.find_first_of("\r\n");
        const std::size_t lineLength = end == std::string::npos ? sent.size() : end;
        klFuzzCheck(whole.line.size() <= maxLength + 1);
        klFuzzCheck(whole.line == sent.substr(0, std::min(lineLength, maxLength + 1)));
        switch (whole.step) {
        case DBGC::KeyLineStep::More:
            klFuzzCheck(end == std::string::npos && sent.size() <= maxLength);
            klFuzzCheck(pieces.next == sent.size() && whole.next == sent.size());
            break;
        case DBGC::KeyLineStep::TooLong:
            klFuzzCheck(lineLength > maxLength);
            break;
        case DBGC::KeyLineStep::Complete:
        case DBGC::KeyLineStep::HttpRequest: {
            klFuzzCheck(end != std::string::npos && lineLength <= maxLength);
            klFuzzCheck(DBGC::isHttpRequestLine(whole.line) == (whole.step == DBGC::KeyLineStep::HttpRequest));
            // The line's end, and an LF right after a CR when it came in the
            // same piece.
            const bool crLf = sent[end] == '\r' && end + 1 < sent.size() && sent[end + 1] == '\n';
            klFuzzCheck(whole.next == end + 1 + (crLf ? 1 : 0));
            klFuzzCheck(pieces.next == end + 1 || (crLf && pieces.next == end + 2));
            break;
        }
        }
    }

    // The comparison: equal texts, whatever the bytes, and the key against
    // the line with one byte changed, cut or added.
    const std::string& key = sent;
    klFuzzCheck(DBGC::isSameKey(key, key));
    klFuzzCheck(DBGC::isSameKey(key, std::string(key)));
    if (!key.empty()) {
        std::string changed = key;
        char& byte = changed[cut % changed.size()];
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ (1u << (cut % 8)));
        klFuzzCheck(!DBGC::isSameKey(changed, key));
        klFuzzCheck(!DBGC::isSameKey(key.substr(0, key.size() - 1), key));
        klFuzzCheck(!DBGC::isSameKey(key + '\0', key));
        klFuzzCheck(DBGC::isSameKey(std::string(), key) == key.empty());
    }
    return 0;
}

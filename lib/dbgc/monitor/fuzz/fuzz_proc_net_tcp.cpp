// libFuzzer target: arbitrary text as a kernel TCP table (/proc/net/tcp or
// tcp6), line by line through the row reader, and whole through the owner
// search.
//
// Input: the table's text. Checks: a line that is not read leaves the entry
// as it was; a line that is read, printed again as the kernel prints a
// tcp6 row, reads back to the same entry; the owner search over the whole
// table finds, for the ends of each established row, the owner of the first
// established row with those ends.

#include "dbgc_ProcNetTcp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

void pntFuzzCheck(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool pntSameEntry(const DBGC::ProcNetTcpEntry& a, const DBGC::ProcNetTcpEntry& b)
{
    return a.local == b.local && a.remote == b.remote && a.state == b.state && a.uid == b.uid;
}

// An endpoint as a tcp6 row prints it: four 32-bit groups, each the value
// of its four address bytes in the machine's order, then ":" and the port.
std::string pntEndpointText(const DBGC::TcpEndpoint& endpoint)
{
    std::string text;
    char part[9];
    for (int group = 0; group < 4; ++group) {
        std::uint32_t word = 0;
        std::memcpy(&word, endpoint.address.data() + group * 4, 4);
        std::snprintf(part, sizeof(part), "%08X", static_cast<unsigned>(word));
        text += part;
    }
    std::snprintf(part, sizeof(part), ":%04X", static_cast<unsigned>(endpoint.port));
    return text + part;
}

std::string pntRowText(const DBGC::ProcNetTcpEntry& entry)
{
    char state[3];
    std::snprintf(state, sizeof(state), "%02X", static_cast<unsigned>(entry.state));
    return "   0: " + pntEndpointText(entry.local) + " " + pntEndpointText(entry.remote) + " " + state +
           " 00000000:00000000 00:00000000 00000000 " + std::to_string(entry.uid) + "        0 4242 1";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) {
        return 0;
    }
    const std::string table(reinterpret_cast<const char*>(data), size);

    // The lines as std::getline parts the table.
    std::vector<DBGC::ProcNetTcpEntry> established;
    std::size_t at = 0;
    while (at < table.size()) {
        std::size_t end = table.find('\n', at);
        if (end == std::string::npos) {
            end = table.size();
        }
        const std::string line = table.substr(at, end - at);
        at = end + 1;

        DBGC::ProcNetTcpEntry entry;
        entry.state = 0xEE;
        entry.uid = 0xDEADBEEFu;
        const DBGC::ProcNetTcpEntry before = entry;
        if (!DBGC::parseProcNetTcpLine(line, &entry)) {
            pntFuzzCheck(pntSameEntry(entry, before));
            continue;
        }
        DBGC::ProcNetTcpEntry again;
        pntFuzzCheck(DBGC::parseProcNetTcpLine(pntRowText(entry), &again));
        pntFuzzCheck(pntSameEntry(again, entry));
        if (entry.state == DBGC::kTcpStateEstablished) {
            established.push_back(entry);
        }
    }

    for (const DBGC::ProcNetTcpEntry& row : established) {
        // The first established row with these ends answers.
        std::uint32_t expected = 0;
        for (const DBGC::ProcNetTcpEntry& other : established) {
            if (other.local == row.local && other.remote == row.remote) {
                expected = other.uid;
                break;
            }
        }
        std::istringstream in(table);
        std::uint32_t uid = 0;
        pntFuzzCheck(DBGC::findEstablishedTcpSocketOwner(in, row.local, row.remote, &uid));
        pntFuzzCheck(uid == expected);
    }
    return 0;
}

#pragma once

// The console link's rules that depend on nothing but their inputs: the
// supervision on the link's millisecond tick counter, the check of the
// console's property memory, the stage changes the console's events may
// cause, the events accepted from the console and the meter blocks taken
// into the meter pool. The thread "Sync" applies them; the tests and the
// fuzz target drive them directly.

#include "hlib_result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZORVAN {

namespace LinkRules {

constexpr std::uint32_t kSilenceLimitMs = 10000;
// How long one of the states 1 to 5 of a link may last at all, progress or
// not: a console that keeps the link alive without ever answering (nor a
// thread of this side that never answers) holds no attempt for longer.
constexpr std::uint32_t kStageLimitMs = 120000;
constexpr std::uint32_t kKeepAliveMs = 1000;
constexpr std::uint32_t kTickMs = 50;
constexpr std::uint32_t kMeterBlockLimit = 80;

enum class Supervision { None, Disconnect, KeepAlive };

// One tick of a connected link: times since the last reception and
// the last send in unsigned wrap-around milliseconds (0 when nothing was
// received or sent yet). A link silent for silenceLimitMs (10000 ms) or
// more is dropped; otherwise one quiet for 1000 ms or more sends
// "KeepAlive".
Supervision supervise(std::uint32_t now, bool received, std::uint32_t lastReceived, bool sent,
                      std::uint32_t lastSent, std::uint32_t silenceLimitMs = kSilenceLimitMs);

// What the backstop of the link's tick finds of a link under way (editor
// states 1 to 6), whatever notices of its unit were or were not heard.
struct LinkWatch {
    std::int32_t state = 0;
    bool connected = false;   // the unit's connection is open
    bool connecting = false;  // the unit's connect is under way
    std::uint32_t now = 0;
    // When the link last moved on: the current state entered, or data
    // received from the console, whichever came later (in state 1, the
    // close this side asked for, only its entry).
    std::uint32_t lastProgress = 0;
    // When the current state was entered.
    std::uint32_t stateSince = 0;
    // How long a state from 1 to 5 may go without progress (the silence
    // limit), and how long one of them may last at all.
    std::uint32_t silenceLimitMs = kSilenceLimitMs;
    std::uint32_t stageLimitMs = kStageLimitMs;
};

enum class Backstop {
    None,
    // The unit is neither connected nor connecting: the connection ended
    // without the link hearing of it.
    Lost,
    // A state from 1 to 5 made no progress for the silence limit, or lasted
    // longer than the stage limit.
    Stalled,
};

// The backstop's verdict, on the tick counter with unsigned wrap-around.
// State 0 is never judged; state 6 only by Lost (its silence is the rule
// of supervise).
Backstop backstop(const LinkWatch& watch);

// What the link's tick has to serve, for the time it may sleep until the
// next one.
struct TickNeeds {
    std::uint32_t now = 0;
    // Something is under way that the tick drives or bounds: a stage below
    // 6, changes sent in the last tick, folders being mirrored, a reply
    // awaited.
    bool working = false;
    bool received = false;
    std::uint32_t lastReceived = 0;
    bool sent = false;
    std::uint32_t lastSent = 0;
    std::uint32_t silenceLimitMs = kSilenceLimitMs;
};

// The period of the link's next tick: kTickMs while working; at rest the
// time until the keep-alive or the silence limit falls due (what supervise
// then answers), at least kTickMs and at most kKeepAliveMs.
std::uint32_t tickPeriod(const TickNeeds& needs);

enum class ConsoleCheck { Accept, RefusedProtocol, OtherEditorConnected, WrongPassword };

// The console's property memory as the editor reads it after the
// temporary group arrived. protocolVersion null: not a text.
struct ConsoleProperties {
    const char* protocolVersion = nullptr;
    std::vector<std::string> clientTypes;
    bool hasConsolePassword = false;
    std::string consolePassword;
};

// The password given with "Connect": absent when the message had none.
struct ConnectPassword {
    bool present = false;
    std::string digest;
};

// Protocol "1.0" exactly, no client type "Editor", the password present
// and equal. A refusal names another editor first, then the password; a
// wrong protocol alone is RefusedProtocol ("WMID_EDITOR_REFUSED").
ConsoleCheck checkConsole(const ConsoleProperties& console, const ConnectPassword& password);
// "OtherEditorConnected" or "WrongPassword" for the two refusals that
// carry a reason; null otherwise.
const char* refusalReason(ConsoleCheck check);

// The events an editor executes from a console; any other is refused.
bool isAcceptedConsoleEvent(const char* name);
// The editor state after the console's event name in the given state:
// "onSetClientType" leads from 4 to 5 and is ignored in any other state.
std::int32_t stateAfterConsoleEvent(std::int32_t state, const char* name);

// The value of key in an event's data text ("KEY:value KEY:value"); false
// when the key is absent. size bounds the text (no terminator needed).
bool eventValue(const char* data, std::size_t size, const char* key, std::string* value);

// A meter block header: byte 0 type, byte 1 block number, bytes 4-5 start
// (most significant first). kind = the block kind the header's type gives.
struct MeterBlock {
    std::uint32_t number = 0;
    std::uint32_t kind = 0;
    std::uint32_t start = 0;
};
// 0 and the block for a header of at least 6 bytes whose number is below
// 80 and whose kind is 0, 1 or 2; 0x80000000 otherwise.
[[nodiscard]] HResult parseMeterBlock(const std::uint8_t* header, std::size_t size, MeterBlock* out);
// Whether a block of that kind goes into a pool block of poolKind (with or
// without its second value buffer).
bool meterBlockFits(std::uint32_t kind, std::uint32_t poolKind, bool hasSecondBuffer);

}  // namespace LinkRules

}  // namespace ZORVAN

/*
 * Stateless decision functions for a console link: the answers depend on the arguments alone, so
 * the caller keeps the clocks, flags and state number and carries out the verdicts. supervise,
 * backstop and tickPeriod share one 32-bit millisecond counter, and tickPeriod has to use the same
 * limits as supervise or a tick would come too late for its verdict. The remaining functions check
 * what the console sends: its properties, event names, event text and meter headers.
 */
#include "ZorvanClientLinkRules.h"

#include <algorithm>
#include <cstring>

namespace ZORVAN {

namespace LinkRules {

namespace {

const char* const kZlrAcceptedEvents[] = {"KeepAlive", "ChangeSelectedCH", "NotifySyncStatus", "onSetClientType",
                                          "onRecalledScene", "onSetWarningMessage"};

}  // namespace

Supervision supervise(std::uint32_t now, bool received, std::uint32_t lastReceived, bool sent, std::uint32_t lastSent,
                      std::uint32_t silenceLimitMs)
{
    // Unsigned subtraction survives the counter's wrap: now 0x00000100 minus 0xFFFFFF00 gives 512
    // ms. Before the first reception the age is 0, so this function cannot drop such a link.
    const std::uint32_t sinceReceived = received ? now - lastReceived : 0u;
    const std::uint32_t sinceSent = sent ? now - lastSent : 0u;
    if (sinceReceived >= silenceLimitMs) {
        return Supervision::Disconnect;
    }
    if (sinceSent >= kKeepAliveMs) {
        return Supervision::KeepAlive;
    }
    return Supervision::None;
}

Backstop backstop(const LinkWatch& watch)
{
    if (watch.state <= 0 || watch.state > 6) {
        return Backstop::None;
    }
    // Tested before state 6 returns below, so a fully established link can still be found Lost.
    if (!watch.connected && !watch.connecting) {
        return Backstop::Lost;
    }
    if (watch.state == 6) {
        return Backstop::None;
    }
    // Progress restarts the first clock but not the second: with the default limits, data every 5
    // s still ends in Stalled after 120000 ms in one state.
    if (watch.now - watch.lastProgress >= watch.silenceLimitMs || watch.now - watch.stateSince >= watch.stageLimitMs) {
        return Backstop::Stalled;
    }
    return Backstop::None;
}

std::uint32_t tickPeriod(const TickNeeds& needs)
{
    if (needs.working) {
        return kTickMs;
    }
    // Starting here caps the wait. Sent 400 ms ago leaves 600, received 9700 ms ago leaves 300 of
    // 10000, so the result is 300. The overdue branches give 0 because the subtraction would
    // otherwise wrap to a huge wait.
    std::uint32_t wait = kKeepAliveMs;
    if (needs.sent) {
        const std::uint32_t since = needs.now - needs.lastSent;
        wait = since >= kKeepAliveMs ? 0u : kKeepAliveMs - since;
    }
    if (needs.received) {
        const std::uint32_t since = needs.now - needs.lastReceived;
        wait = std::min(wait, since >= needs.silenceLimitMs ? 0u : needs.silenceLimitMs - since);
    }
    return std::max(wait, kTickMs);
}

ConsoleCheck checkConsole(const ConsoleProperties& console, const ConnectPassword& password)
{
    const bool protocolOk = console.protocolVersion != nullptr && std::strcmp(console.protocolVersion, "1.0") == 0;
    bool otherEditor = false;
    for (const std::string& type : console.clientTypes) {
        if (type == "Editor") {
            otherEditor = true;
            break;
        }
    }
    // Both presence flags are required, so a password missing on either side never counts as a
    // match.
    const bool passwordOk = password.present && console.hasConsolePassword &&
                            password.digest == console.consolePassword;
    if (protocolOk && !otherEditor && passwordOk) {
        return ConsoleCheck::Accept;
    }
    if (otherEditor) {
        return ConsoleCheck::OtherEditorConnected;
    }
    if (!passwordOk) {
        return ConsoleCheck::WrongPassword;
    }
    return ConsoleCheck::RefusedProtocol;
}

const char* refusalReason(ConsoleCheck check)
{
    switch (check) {
    case ConsoleCheck::OtherEditorConnected: return "OtherEditorConnected";
    case ConsoleCheck::WrongPassword: return "WrongPassword";
    // Accept also lands here, so null alone does not mean that the console was refused.
    default: return nullptr;
    }
}

bool isAcceptedConsoleEvent(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    for (const char* accepted : kZlrAcceptedEvents) {
        if (std::strcmp(name, accepted) == 0) {
            return true;
        }
    }
    return false;
}

std::int32_t stateAfterConsoleEvent(std::int32_t state, const char* name)
{
    if (state == 4 && name != nullptr && std::strcmp(name, "onSetClientType") == 0) {
        return 5;
    }
    return state;
}

bool eventValue(const char* data, std::size_t size, const char* key, std::string* value)
{
    if (data == nullptr || key == nullptr || value == nullptr) {
        return false;
    }
    const std::size_t keyLength = std::strlen(key);
    std::size_t i = 0;
    while (i < size) {
        while (i < size && data[i] == ' ') {
            ++i;
        }
        const std::size_t itemStart = i;
        while (i < size && data[i] != ' ' && data[i] != '\0') {
            ++i;
        }
        const std::size_t itemEnd = i;
        // The strict length test keeps the colon's index inside the item. With key "AB", "A:1
        // AB:2" skips the first item and yields "2"; "AB:" yields an empty value and true.
        if (itemEnd - itemStart > keyLength && std::memcmp(data + itemStart, key, keyLength) == 0 &&
            data[itemStart + keyLength] == ':') {
            value->assign(data + itemStart + keyLength + 1, itemEnd - itemStart - keyLength - 1);
            return true;
        }
        // Without this break the loop would never advance past a terminator lying before size.
        if (i < size && data[i] == '\0') {
            break;
        }
    }
    return false;
}

HResult parseMeterBlock(const std::uint8_t* header, std::size_t size, MeterBlock* out)
{
    if (header == nullptr || out == nullptr || size < 6) {
        return 0x80000000u;
    }
    const std::uint32_t number = header[1];
    // Bit 7 of the type byte only says whether another block follows.
    const std::uint32_t kind = header[0] & 0x7Fu;
    if (number >= kMeterBlockLimit || kind > 2) {
        return 0x80000000u;
    }
    out->number = number;
    out->kind = kind;
    // Bytes 0x01 0x2C give 300.
    out->start = (static_cast<std::uint32_t>(header[4]) << 8) | header[5];
    return 0;
}

bool meterBlockFits(std::uint32_t kind, std::uint32_t poolKind, bool hasSecondBuffer)
{
    switch (kind) {
    case 0: return poolKind == 1 || poolKind == 2;
    case 1: return (poolKind == 1 || poolKind == 2) && hasSecondBuffer;
    case 2: return poolKind == 3;
    default: return false;
    }
}

}  // namespace LinkRules

}  // namespace ZORVAN

// The console link's rules: supervision on an injected tick counter, the
// console check, the events and stage changes the console may cause, the
// event data texts and the meter block headers.

#include "ZorvanClientLinkRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace ZORVAN::LinkRules;

TEST(LinkSupervision, SilentPeerIsDroppedAtTheFirstTickPastTenSeconds)
{
    // Ticks every 50 ms from a reception at 1000; the peer stays silent,
    // the editor keeps sending (no keep-alive due).
    const std::uint32_t lastReceived = 1000;
    std::uint32_t droppedAt = 0;
    for (std::uint32_t now = 1000; now <= 20000; now += kTickMs) {
        if (supervise(now, true, lastReceived, true, now) == Supervision::Disconnect) {
            droppedAt = now;
            break;
        }
    }
    EXPECT_EQ(droppedAt, 11000u);
    EXPECT_EQ(supervise(10999, true, 1000, true, 10999), Supervision::None);
    // The tick counter wraps around.
    const std::uint32_t before = 0xFFFFF000u;
    EXPECT_EQ(supervise(before + 9999u, true, before, true, before + 9999u), Supervision::None);
    EXPECT_EQ(supervise(before + 10000u, true, before, true, before + 10000u), Supervision::Disconnect);
    // Nothing received yet counts as 0.
    EXPECT_EQ(supervise(50000, false, 0, true, 50000), Supervision::None);
}

TEST(LinkSupervision, ReceiveOnlyLinkSendsKeepAliveEverySecond)
{
    // The console keeps sending; the editor sends only keep-alives.
    std::uint32_t lastSent = 0;
    std::vector<std::uint32_t> sends;
    for (std::uint32_t now = 0; now <= 5000 + 7; now += kTickMs) {
        const std::uint32_t tick = now + 7;  // ticks not aligned with the sends
        if (supervise(tick, true, tick, true, lastSent) == Supervision::KeepAlive) {
            sends.push_back(tick);
            lastSent = tick;
        }
    }
    ASSERT_GE(sends.size(), 4u);
    for (std::size_t i = 1; i < sends.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(sends[i] - sends[i - 1], 1000u);
        EXPECT_LE(sends[i] - sends[i - 1], 1050u);
    }
}

// A link at rest ticks only when the keep-alive or the silence limit falls
// due: ticking at the periods tickPeriod gives, a link whose peer falls
// silent sends its keep-alives a second apart and is dropped when the
// silence reaches ten seconds, as with a tick every 50 ms.
TEST(LinkSupervision, ALinkAtRestTicksWhenItsKeepAliveOrSilenceLimitIsDue)
{
    const std::uint32_t start = 0xFFFFE000u;  // the counter wraps on the way
    const std::uint32_t lastReceived = start + 1000;
    std::uint32_t lastSent = start + 300;
    std::vector<std::uint32_t> keepAlives;
    std::uint32_t droppedAt = 0;
    int ticks = 0;
    for (std::uint32_t now = start + 1000; ticks < 100; ++ticks) {
        const Supervision s = supervise(now, true, lastReceived, true, lastSent);
        if (s == Supervision::Disconnect) {
            droppedAt = now;
            break;
        }
        if (s == Supervision::KeepAlive) {
            keepAlives.push_back(now - start);
            lastSent = now;
        }
        TickNeeds needs;
        needs.now = now;
        needs.received = true;
        needs.lastReceived = lastReceived;
        needs.sent = true;
        needs.lastSent = lastSent;
        now += tickPeriod(needs);
    }
    EXPECT_EQ(droppedAt, start + 11000u);
    EXPECT_LE(ticks, 13);  // a tick a second, not twenty
    ASSERT_EQ(keepAlives.size(), 10u);
    EXPECT_EQ(keepAlives.front(), 1300u);
    for (std::size_t i = 1; i < keepAlives.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keepAlives[i] - keepAlives[i - 1], 1000u);
    }
}

TEST(LinkSupervision, TickPeriods)
{
    struct Row {
        const char* name;
        TickNeeds needs;
        std::uint32_t period;
    };
    auto needs = [](std::uint32_t now, bool working, bool received, std::uint32_t lastReceived, bool sent,
                    std::uint32_t lastSent) {
        TickNeeds n;
        n.now = now;
        n.working = working;
        n.received = received;
        n.lastReceived = lastReceived;
        n.sent = sent;
        n.lastSent = lastSent;
        return n;
    };
    const Row rows[] = {
        {"working", needs(5000, true, true, 5000, true, 5000), kTickMs},
        {"nothing sent or received yet", needs(5000, false, false, 0, false, 0), kKeepAliveMs},
        {"keep-alive due in 400 ms", needs(5000, false, true, 4900, true, 4400), 400},
        {"keep-alive overdue", needs(5000, false, true, 4900, true, 3000), kTickMs},
        {"keep-alive due sooner than a tick", needs(5000, false, true, 4900, true, 4010), kTickMs},
        {"silence limit before the keep-alive", needs(5000, false, true, 5000 - 9700, true, 4990), 300},
        {"silence limit reached", needs(5000, false, true, 5000 - 10000, true, 4990), kTickMs},
        {"across the wrap", needs(100, false, true, 50, true, 0xFFFFFF00u), 644},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tickPeriod(row.needs), row.period);
    }
}

// Every waiting state of a link under way has an end: a unit neither
// connected nor connecting ends it in any state from 1 to 6; states 1 to 5
// end after the silence limit without progress (counted from the state's
// entry when nothing came since) or once they outlast the stage limit;
// state 6 is left to the supervision's silence rule.
TEST(LinkBackstop, Table)
{
    struct Row {
        const char* name;
        std::int32_t state;
        bool connected;
        bool connecting;
        std::uint32_t now;
        std::uint32_t lastProgress;
        std::uint32_t stateSince;
        Backstop expected;
    };
    const std::uint32_t w = 0xFFFFF000u;  // the counter wraps on the way
    const Row rows[] = {
        {"idle is never judged", 0, false, false, 90000, 0, 0, Backstop::None},
        {"connecting within the limit", 2, false, true, 9999, 0, 0, Backstop::None},
        {"connecting for the silence limit", 2, false, true, 10000, 0, 0, Backstop::Stalled},
        {"connect ended unheard", 2, false, false, 100, 0, 0, Backstop::Lost},
        {"connected, nothing came yet", 3, true, false, 10000, 0, 0, Backstop::Stalled},
        {"connected, the console spoke lately", 3, true, false, 20000, 15000, 0, Backstop::None},
        {"silent since the last frame", 4, true, false, 25000, 15000, 14000, Backstop::Stalled},
        {"connection gone unheard", 5, false, false, 100, 100, 0, Backstop::Lost},
        {"kept alive but stuck in its state", 4, true, false, 120000, 119990, 0, Backstop::Stalled},
        {"disconnect never reported", 1, true, false, 10050, 50, 50, Backstop::Stalled},
        {"disconnecting, the connection gone", 1, false, false, 60, 50, 50, Backstop::Lost},
        {"synchronised and silent: the supervision's", 6, true, false, 90000, 0, 0, Backstop::None},
        {"synchronised, connection gone unheard", 6, false, false, 90000, 89990, 0, Backstop::Lost},
        {"across the wrap, within", 3, true, false, w + 9999u, w, w, Backstop::None},
        {"across the wrap, past", 3, true, false, w + 10000u, w, w, Backstop::Stalled},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LinkWatch watch;
        watch.state = r.state;
        watch.connected = r.connected;
        watch.connecting = r.connecting;
        watch.now = r.now;
        watch.lastProgress = r.lastProgress;
        watch.stateSince = r.stateSince;
        EXPECT_EQ(backstop(watch), r.expected);
    }
    // The limits given (a test's short silence limit) are the ones applied.
    LinkWatch shortLimits;
    shortLimits.state = 3;
    shortLimits.connected = true;
    shortLimits.now = 400;
    shortLimits.silenceLimitMs = 300;
    EXPECT_EQ(backstop(shortLimits), Backstop::Stalled);
    shortLimits.lastProgress = 350;
    EXPECT_EQ(backstop(shortLimits), Backstop::None);
    shortLimits.stageLimitMs = 400;
    EXPECT_EQ(backstop(shortLimits), Backstop::Stalled);
    EXPECT_EQ(supervise(1300, true, 1000, true, 1300, 300), Supervision::Disconnect);
    EXPECT_EQ(supervise(1299, true, 1000, true, 1299, 300), Supervision::None);
}

TEST(ConsoleChecks, Table)
{
    struct Row {
        const char* name;
        const char* protocol;
        std::vector<std::string> types;
        bool consoleHasPassword;
        const char* consolePassword;
        bool connectHasPassword;
        const char* connectPassword;
        ConsoleCheck expected;
    };
    const Row rows[] = {
        {"good", "1.0", {"Console", ""}, true, "kAFQ", true, "kAFQ", ConsoleCheck::Accept},
        {"empty passwords match", "1.0", {}, true, "", true, "", ConsoleCheck::Accept},
        {"protocol 1.00", "1.00", {}, true, "x", true, "x", ConsoleCheck::RefusedProtocol},
        {"protocol not text", nullptr, {}, true, "x", true, "x", ConsoleCheck::RefusedProtocol},
        {"other editor and wrong password", "1.0", {"Console", "Editor"}, true, "x", true, "y",
         ConsoleCheck::OtherEditorConnected},
        {"connect without password", "1.0", {}, true, "", false, "", ConsoleCheck::WrongPassword},
        {"wrong password and protocol", "2.0", {}, true, "x", true, "y", ConsoleCheck::WrongPassword},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ConsoleProperties console;
        console.protocolVersion = r.protocol;
        console.clientTypes = r.types;
        console.hasConsolePassword = r.consoleHasPassword;
        console.consolePassword = r.consolePassword;
        ConnectPassword password{r.connectHasPassword, r.connectPassword};
        EXPECT_EQ(checkConsole(console, password), r.expected);
    }
    EXPECT_STREQ(refusalReason(ConsoleCheck::OtherEditorConnected), "OtherEditorConnected");
    EXPECT_STREQ(refusalReason(ConsoleCheck::WrongPassword), "WrongPassword");
    EXPECT_EQ(refusalReason(ConsoleCheck::RefusedProtocol), nullptr);
}

TEST(ConsoleEvents, AcceptedNamesAndTheClientTypeAnswerOnlyInStageFour)
{
    for (const char* name : {"KeepAlive", "ChangeSelectedCH", "NotifySyncStatus", "onSetClientType",
                             "onRecalledScene", "onSetWarningMessage"}) {
        EXPECT_TRUE(isAcceptedConsoleEvent(name)) << name;
    }
    for (const char* name : {"FormatDisk", "keepalive", "KeepAlive ", ""}) {
        EXPECT_FALSE(isAcceptedConsoleEvent(name)) << name;
    }
    EXPECT_FALSE(isAcceptedConsoleEvent(nullptr));
    for (std::int32_t state = 0; state <= 6; ++state) {
        EXPECT_EQ(stateAfterConsoleEvent(state, "onSetClientType"), state == 4 ? 5 : state) << state;
        EXPECT_EQ(stateAfterConsoleEvent(state, "KeepAlive"), state);
    }
}

TEST(ConsoleEvents, DataValues)
{
    std::string v;
    const char data[] = "TYPE:Editor SYNCDIR:2 CHINFO:17";
    EXPECT_TRUE(eventValue(data, std::strlen(data), "SYNCDIR", &v));
    EXPECT_EQ(v, "2");
    EXPECT_TRUE(eventValue(data, std::strlen(data), "CHINFO", &v));
    EXPECT_EQ(v, "17");
    EXPECT_FALSE(eventValue(data, std::strlen(data), "TYP", &v));
    // The size bounds the text: a key cut off is not found.
    EXPECT_FALSE(eventValue(data, 20, "CHINFO", &v));
    EXPECT_TRUE(eventValue("A:1", 3, "A", &v));
    EXPECT_EQ(v, "1");
}

TEST(MeterBlocks, HeadersAndPoolKinds)
{
    MeterBlock b;
    const std::uint8_t good[8] = {0x81, 79, 0, 0, 0x01, 0x02, 0, 4};
    ASSERT_EQ(parseMeterBlock(good, sizeof good, &b), 0u);
    EXPECT_EQ(b.kind, 1u);
    EXPECT_EQ(b.number, 79u);
    EXPECT_EQ(b.start, 0x0102u);
    const std::uint8_t bank80[8] = {0, 80, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(parseMeterBlock(bank80, sizeof bank80, &b), 0x80000000u);
    const std::uint8_t type16[8] = {16, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(parseMeterBlock(type16, sizeof type16, &b), 0x80000000u);
    EXPECT_EQ(parseMeterBlock(good, 5, &b), 0x80000000u);
    EXPECT_TRUE(meterBlockFits(0, 2, false));
    EXPECT_FALSE(meterBlockFits(1, 2, false));
    EXPECT_TRUE(meterBlockFits(1, 1, true));
    EXPECT_TRUE(meterBlockFits(2, 3, false));
    EXPECT_FALSE(meterBlockFits(2, 1, true));
    EXPECT_FALSE(meterBlockFits(3, 3, true));
}

}  // namespace

#include "ZorvanClientSyncThread.h"
#include "ZorvanMeterPool.h"

namespace {

TEST(SyncMeters, BlocksGoIntoTheMatchingPoolBankOnly)
{
    ZORVAN::ZorvanMeterPool& pool = ZORVAN::ZorvanMeterPool::getInstance();
    std::uint32_t level = 100;
    for (std::uint32_t b = 0; b < 80 && level == 100; ++b) {
        if (pool.isLevelBlock(b) && pool.getBank(b) != nullptr && pool.getBank(b)->count() >= 4) {
            level = b;
        }
    }
    ASSERT_LT(level, 80u);
    ZORVAN::ZorvanClientSyncThread sync;
    const std::uint8_t values[4] = {10, 20, 30, 40};
    const std::uint8_t good[8] = {0, static_cast<std::uint8_t>(level), 0, 0, 0, 1, 0, 3};
    ASSERT_EQ(sync.onMeterData(good, values, 3), 0u);
    EXPECT_EQ(pool.getBank(level)->levels()[1].load(), 10);
    EXPECT_EQ(pool.getBank(level)->levels()[3].load(), 30);
    // Bank 80 and above, a gain-reduction kind on a level bank, an unknown
    // type: dropped, nothing written.
    const std::uint8_t bank80[8] = {0, 80, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(sync.onMeterData(bank80, values, 1), 0x80000000u);
    const std::uint8_t wrongKind[8] = {2, static_cast<std::uint8_t>(level), 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(sync.onMeterData(wrongKind, values + 3, 1), 0x80000000u);
    EXPECT_NE(pool.getBank(level)->levels()[0].load(), 40);
    const std::uint8_t type16[8] = {16, static_cast<std::uint8_t>(level), 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(sync.onMeterData(type16, values, 1), 0x80000000u);
    (void)pool.reset();
}

}  // namespace

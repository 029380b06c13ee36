/*
 * Runs the device-control support code through its public calls and checks both return codes and
 * resulting state: 0 means accepted, 0x80000000 is the usual refusal. The sync and fade tests
 * write values into numbered fields of a CoreMemory, call the function under test, then read the
 * same fields back by path and index. The network and storage tests depend on a message thread and
 * a Qt event loop, so they wait for an asynchronous result with a time limit. The time-zone hook,
 * the network settings instance and the open lists outlive a single call, so each test that
 * changes them undoes its registration or closes what it opened.
 */
#include "ZorvanDeviceControlSenders.h"
#include "ZorvanDirSyncStrategy.h"
#include "ZorvanFileListFacade.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanNetworkSettings.h"
#include "ZorvanSceneFade.h"
#include "ZorvanSceneListFacade.h"
#include "ZorvanStorageOperator.h"
#include "ZorvanTimeZone.h"

#include "devctrl_test_support.h"
#include "zorvancore_test_support.h"
#include "zv_temp_dir.h"

#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using zctest::CoreMemory;
using ZORVAN::ZorvanProductInfo;

// --- Time-zone cities -------------------------------------------------------

std::int32_t g_dcsHookOffset = 0;
// Keeps only the last offset it was given, so a test can tell "called with this value" from "not
// called" by presetting the variable. Its 0 return lets setTimeZone report success.
HResult dcsRecordingHook(std::int32_t offset)
{
    g_dcsHookOffset = offset;
    return 0;
}

TEST(ZorvanTimeZone, TableLookupAndHook)
{
    ASSERT_EQ(154u, ZORVAN::getTimeZoneCityCount());
    struct Row {
        std::uint32_t index;
        const char* name;
        std::int32_t offset;
    };
    // "La Paz" is in the table twice, at 75 with -420 and at 76 with -240, so a name alone does
    // not identify an entry. Both rows are listed to pin their order.
    const Row telling[] = {{0, "Abu Dhabi", 240},
                           {1, "Adelaide", 540},
                           {2, "Alaska", -540},
                           {41, "Coordinated Universal Time", 0},
                           {61, "International Date Line West", -720},
                           {69, "Kathmandu", 300},
                           {75, "La Paz", -420},
                           {76, "La Paz", -240},
                           {101, "Newfoundland", -240},
                           {103, "Nuku'alofa", 780},
                           {139, "Tokyo", 540},
                           {153, "Zagreb", 60}};
    for (const Row& row : telling) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.name, ZORVAN::getTimeZoneCityName(row.index));
        EXPECT_EQ(row.offset, ZORVAN::getTimeZoneCity(row.index)->offsetMinutes);
    }
    // The whole table holds full hours only, in minutes, and the remainder test works for negative
    // offsets too: -540 % 60 is 0. Names ascend in plain byte order; the comparison is "less or
    // equal" because of the duplicate name.
    for (std::uint32_t i = 0; i < 154; ++i) {
        EXPECT_EQ(0, ZORVAN::getTimeZoneCity(i)->offsetMinutes % 60) << ZORVAN::getTimeZoneCityName(i);
        if (i > 0) {
            EXPECT_LE(std::string(ZORVAN::getTimeZoneCityName(i - 1)), ZORVAN::getTimeZoneCityName(i));
        }
    }
    // 154 is one past the last index, and the lookup answers null instead of reading beyond the
    // table.
    EXPECT_EQ(nullptr, ZORVAN::getTimeZoneCityName(154));
    // A duplicate name resolves to its first entry, so "La Paz" gives index 75. An empty or null
    // name, or one in different case, is simply not found.
    EXPECT_EQ(75, ZORVAN::findTimeZoneCity("La Paz"));
    EXPECT_EQ(-1, ZORVAN::findTimeZoneCity(""));
    EXPECT_EQ(-1, ZORVAN::findTimeZoneCity(nullptr));
    EXPECT_EQ(-1, ZORVAN::findTimeZoneCity("tokyo"));

    ZORVAN::setTimeZoneHook(&dcsRecordingHook);
    // The true flag adds one hour before the hook is called: Tokyo's 540 becomes 600. With false,
    // Alaska's -540 is passed on unchanged.
    EXPECT_EQ(0u, ZORVAN::setTimeZone("Tokyo", true));
    EXPECT_EQ(600, g_dcsHookOffset);
    EXPECT_EQ(0u, ZORVAN::setTimeZone("Alaska", false));
    EXPECT_EQ(-540, g_dcsHookOffset);
    // A value no city has: if it is still there after the unknown name was refused, the hook was
    // not called.
    g_dcsHookOffset = 12345;
    EXPECT_EQ(0x80000000u, ZORVAN::setTimeZone("Atlantis", false));
    EXPECT_EQ(12345, g_dcsHookOffset);
    // The hook is global to the process, so it is taken out again to keep later time-zone calls
    // from reaching this test's function.
    ZORVAN::setTimeZoneHook(nullptr);
}

// --- Directory-sync strategy and counters -----------------------------------

TEST(ZorvanDirSyncStrategy, OnlyTheFoldersOwnExtensionTakesPart)
{
    struct Case {
        const char* extension;
        const char* name;
        bool excluded;
    };
    // The part after the last dot decides, without regard to case: "x.qzp.qzs" takes part for
    // "qzs", while "A01.qzs.bak" and "A01." do not. An empty or null extension lets any name
    // through, but a null name is excluded even then. ".qzs" counts as having the extension
    // although nothing precedes the dot.
    const Case cases[] = {
        {"qzs", "A01.qzs", false},     {"qzs", "A01.QZS", false},   {"qzs", "x.qzp.qzs", false},
        {"qzs", "A01.qzs.bak", true},  {"qzs", "noextension", true}, {"qzs", nullptr, true},
        {"qzp", "x.qzs", true},        {"", "anything", false},     {nullptr, "no.dot.matters", false},
        {"", nullptr, true},           {"qzs", ".qzs", false},      {"qzs", "A01.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension != nullptr ? c.extension : "(null)") + " / " +
                     (c.name != nullptr ? c.name : "(null)"));
        ZORVAN::ZorvanDirSyncStrategy strategy;
        // Only the address matters here: the strategy hands back the same pointer it was given.
        int context = 0;
        EXPECT_EQ(0u, strategy.init(&context, c.extension));
        EXPECT_EQ(&context, strategy.getContext());
        EXPECT_EQ(c.excluded, strategy.isExcluded(c.name));
    }
}

TEST(ZorvanDirSyncStrategy, CountersAndIdleTests)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, memory.result);
    MMSFUNC::FieldCollectionForQZ fields;
    // Bound only to learn the field's dimensions: the highest index at level 1 plus 1 is the
    // number of units, so the test does not depend on a fixed count.
    MMSFUNC::MMSAddress unitLevel(&fields, 17, nullptr, "CommSession/DirSyncFrom/SceneList/InitSyncNum");
    ASSERT_TRUE(unitLevel.isBound());
    // Index levels: the session, the unit, the bank.
    const std::int32_t units = unitLevel.getHighestIndex(1) + 1;
    // With at least two units, the last unit checked below differs from unit 0, which proves the
    // unit index is really used.
    ASSERT_GE(units, 2);

    ZORVAN::ZorvanSyncStatus status;
    EXPECT_TRUE(status == ZORVAN::ZorvanSyncStatus());
    // A unit beyond the field writes nothing.
    status.counters[0] = 7;
    // Unit numbers start at 0, so units itself is the first invalid one. The non-zero counter
    // would make scene sync busy had it been stored anywhere the idle test looks.
    EXPECT_EQ(0x80000000u, ZORVAN::writeSyncStatus(status, units, true));
    EXPECT_TRUE(ZORVAN::isSceneSyncIdle(true));

    // Requested counters do not count.
    ZORVAN::ZorvanSyncStatus requested;
    // Index 1 is the requested counter of the scene list's first bank; index 0, beside it, would
    // be the initial counter that the idle test does look at.
    requested.counters[1] = 3;
    for (std::int32_t u = 0; u < units; ++u) {
        ASSERT_EQ(0u, ZORVAN::writeSyncStatus(requested, u, true));
    }
    EXPECT_TRUE(ZORVAN::isSceneSyncIdle(true));
    EXPECT_EQ(3, memory.num(17, "CommSession/DirSyncFrom/SceneList/RequestedNum", {0, static_cast<std::uint32_t>(units - 1), 0, 0}));

    // Every counter lands in its place.
    ZORVAN::ZorvanSyncStatus all;
    // Eight different values, 10 to 17, so that two swapped counters cannot go unnoticed.
    for (std::int32_t i = 0; i < 8; ++i) {
        all.counters[i] = 10 + i;
    }
    // The last argument picks the direction: false writes below DirSyncTo, true below DirSyncFrom.
    ASSERT_EQ(0u, ZORVAN::writeSyncStatus(all, 0, false));
    const char* paths[4] = {"CommSession/DirSyncTo/SceneList/InitSyncNum", "CommSession/DirSyncTo/SceneList/RequestedNum",
                            "CommSession/DirSyncTo/LibraryList/InitSyncNum",
                            "CommSession/DirSyncTo/LibraryList/RequestedNum"};
    for (std::uint32_t kind = 0; kind < 2; ++kind) {
        for (std::uint32_t bank = 0; bank < 2; ++bank) {
            for (std::uint32_t counter = 0; counter < 2; ++counter) {
                // The flat index is kind * 4 + bank * 2 + counter. For the library list (kind 1),
                // bank 0, requested counter (1), that is 5, so 15 is expected under paths[3] at
                // bank 0.
                EXPECT_EQ(10 + kind * 4 + bank * 2 + counter,
                          memory.num(17, paths[kind * 2 + counter], {0, 0, bank, 0}))
                    << paths[kind * 2 + counter] << " bank " << bank;
            }
        }
    }
    EXPECT_FALSE(ZORVAN::isSceneSyncIdle(false));
    EXPECT_FALSE(ZORVAN::isLibrarySyncIdle(false));
    // Clears all eight counters in this direction, so the next checks see only what they set
    // themselves.
    ASSERT_EQ(0u, ZORVAN::writeSyncStatus(ZORVAN::ZorvanSyncStatus(), 0, false));

    // One initial counter not 0: scene sync busy in that direction only.
    ZORVAN::ZorvanSyncStatus initial;
    initial.counters[0] = 1;
    ASSERT_EQ(0u, ZORVAN::writeSyncStatus(initial, 0, true));
    EXPECT_FALSE(ZORVAN::isSceneSyncIdle(true));
    EXPECT_TRUE(ZORVAN::isSceneSyncIdle(false));
    EXPECT_TRUE(ZORVAN::isLibrarySyncIdle(true));

    // A counter a peer wrapped below zero (read back as -1) does not
    // cancel a positive one.
    ZORVAN::ZorvanSyncStatus one;
    one.counters[0] = 1;
    ASSERT_EQ(0u, ZORVAN::writeSyncStatus(one, 0, true));
    // Bank 0 now holds 1 and bank 1 holds -1. Adding the counters up would give 0 and wrongly
    // report idle, so the idle test has to look at each one by itself.
    ASSERT_EQ(0u, memory.set(17, "CommSession/DirSyncFrom/SceneList/InitSyncNum", HVariant(0xFFFFFFFFu), {0, 0, 1, 0}));
    ASSERT_EQ(-1, memory.get(17, "CommSession/DirSyncFrom/SceneList/InitSyncNum", {0, 0, 1, 0}).toInt());
    EXPECT_FALSE(ZORVAN::isSceneSyncIdle(true));
    ASSERT_EQ(0u, memory.set(17, "CommSession/DirSyncFrom/SceneList/InitSyncNum", HVariant(0u), {0, 0, 0, 0}));
    EXPECT_FALSE(ZORVAN::isSceneSyncIdle(true));  // the wrapped one alone is busy too
    // Writing a default status also overwrites the wrapped value in bank 1, which brings the
    // direction back to idle.
    ASSERT_EQ(0u, ZORVAN::writeSyncStatus(ZORVAN::ZorvanSyncStatus(), 0, true));
    EXPECT_TRUE(ZORVAN::isSceneSyncIdle(true));
    EXPECT_TRUE(ZORVAN::isLibrarySyncIdle(true));
}

// --- Scene fade -----------------------------------------------------------

struct FadeMemory {
    explicit FadeMemory(const char* model, std::uint32_t code) : memory(model, code) {}
    // Paths below "Fading/" have one more index level in front of the channel, always 0 here,
    // while the mixing paths start with the channel itself. Choosing by the prefix lets the tests
    // address both kinds by channel number alone.
    HResult level(std::uint32_t field, const char* path, std::uint32_t channel, std::int32_t value)
    {
        const bool fading = std::strncmp(path, "Fading/", 7) == 0;
        return fading ? memory.set(field, path, HVariant(value), {0, channel, 0})
                      : memory.set(field, path, HVariant(value), {channel, 0});
    }
    std::int64_t get(std::uint32_t field, const char* path, std::uint32_t channel)
    {
        const bool fading = std::strncmp(path, "Fading/", 7) == 0;
        return fading ? memory.num(field, path, {0, channel, 0}) : memory.num(field, path, {channel, 0});
    }
    // The fade functions take field pointers, while level and get take field numbers. These four
    // accessors tie the two together: 0 mixing, 17 status, 18 fading, 12 scene.
    MMS::Field* mixing() { return memory.field(0); }
    MMS::Field* status() { return memory.field(17); }
    MMS::Field* fading() { return memory.field(18); }
    MMS::Field* scene() { return memory.field(12); }
    CoreMemory memory;
};

// While a fade runs, prepareSceneFading may capture a new start level only for channels that have
// finished. Those still fading keep the start level already stored in the status field.
TEST(ZorvanSceneFade, RunningFadeKeepsTheStartLevelsOfChannelsStillFading)
{
    FadeMemory m("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, m.memory.result);
    ASSERT_EQ(0u, m.memory.set(17, "Fading/On", HVariant(std::int32_t{1}), {0, 0}));
    // Channels 2 and 3 are still fading, as are 5 to 39; channels 0, 1 and 4 are done. The stored
    // level 111 matches none of the fader levels, so a kept value and a captured one cannot be
    // confused.
    const std::int32_t on[5] = {0, 0, 1, 1, 0};
    for (std::uint32_t c = 0; c < 40; ++c) {
        ASSERT_EQ(0u, m.level(18, "Fading/InputChannel/On", c, c < 5 ? on[c] : 1));
        ASSERT_EQ(0u, m.level(17, "Fading/InputChannel/Level", c, 111));
        ASSERT_EQ(0u, m.level(0, "InputChannel/Fader/Level", c, static_cast<std::int32_t>(c) * 10 - 500));
    }
    ASSERT_EQ(0u, ZORVAN::prepareSceneFading(m.mixing(), m.status(), m.fading()));
    // Captured levels are c * 10 - 500, giving -500, -490 and -460 for channels 0, 1 and 4.
    // Channels 2 and 3 keep 111. The status On flag ends up 1 in both cases.
    const std::int64_t expected[5] = {-500, -490, 111, 111, -460};
    for (std::uint32_t c = 0; c < 5; ++c) {
        EXPECT_EQ(expected[c], m.get(17, "Fading/InputChannel/Level", c)) << c;
        EXPECT_EQ(1, m.get(17, "Fading/InputChannel/On", c)) << c;
    }
    // Channel 39's fader is at -110, so 111 shows that its old start level was kept up to the last
    // input.
    EXPECT_EQ(111, m.get(17, "Fading/InputChannel/Level", 39));
    EXPECT_EQ(0x80000000u, ZORVAN::prepareSceneFading(nullptr, m.status(), m.fading()));
}

// Follows the order a recall needs: prepare stores the levels from before the change, the new
// levels are written, then apply compares old with new. If prepare ran after the change, start and
// target would be equal and nothing would fade.
TEST(ZorvanSceneFade, ApplySelectsDeselectsAndTurnsOffWithoutTime)
{
    FadeMemory m("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, m.memory.result);
    // Not running: every level captured.
    for (std::uint32_t c = 0; c < 3; ++c) {
        ASSERT_EQ(0u, m.level(0, "InputChannel/Fader/Level", c, 100));
    }
    ASSERT_EQ(0u, ZORVAN::prepareSceneFading(m.mixing(), m.status(), m.fading()));
    EXPECT_EQ(100, m.get(17, "Fading/InputChannel/Level", 2));
    // The recall brings channel 0 to 100 (unchanged), 1 and 2 to -200.
    ASSERT_EQ(0u, m.level(0, "InputChannel/Fader/Level", 1, -200));
    ASSERT_EQ(0u, m.level(0, "InputChannel/Fader/Level", 2, -200));
    ASSERT_EQ(0u, m.memory.set(12, "Fading/On", HVariant(std::int32_t{1}), {0, 0}));
    ASSERT_EQ(0u, m.memory.set(12, "Fading/FadeTime", HVariant(std::int32_t{300}), {0, 0}));
    // Channels 0 and 1 are selected and 2 is not, which covers selected but unchanged, selected
    // and changed, and changed but unselected in one call.
    ASSERT_EQ(0u, m.level(12, "Fading/InputChannel/On", 0, 1));
    ASSERT_EQ(0u, m.level(12, "Fading/InputChannel/On", 1, 1));
    ASSERT_EQ(0u, ZORVAN::applySceneFading(m.mixing(), m.status(), m.fading(), m.scene()));
    // Selected but equal: deselected in both fields.
    EXPECT_EQ(0, m.get(18, "Fading/InputChannel/On", 0));
    EXPECT_EQ(0, m.get(17, "Fading/InputChannel/On", 0));
    // Selected and different: fades from 100 to -200.
    EXPECT_EQ(1, m.get(18, "Fading/InputChannel/On", 1));
    EXPECT_EQ(100, m.get(18, "Fading/InputChannel/Level", 1));
    EXPECT_EQ(-200, m.get(18, "Fading/InputChannel/Target", 1));
    // Unselected: start and target at the new level.
    EXPECT_EQ(0, m.get(18, "Fading/InputChannel/On", 2));
    EXPECT_EQ(-200, m.get(18, "Fading/InputChannel/Level", 2));
    EXPECT_EQ(-200, m.get(18, "Fading/InputChannel/Target", 2));
    EXPECT_EQ(-200, m.get(17, "Fading/InputChannel/Level", 2));
    EXPECT_EQ(1, m.memory.num(17, "Fading/On", {0, 0}));
    EXPECT_EQ(300, m.memory.num(18, "Fading/Time", {0, 0}));

    // Fade time 0 is fade off: every On flag and the running state cleared.
    ASSERT_EQ(0u, m.memory.set(12, "Fading/FadeTime", HVariant(std::int32_t{0}), {0, 0}));
    ASSERT_EQ(0u, ZORVAN::applySceneFading(m.mixing(), m.status(), m.fading(), m.scene()));
    EXPECT_EQ(0, m.memory.num(17, "Fading/On", {0, 0}));
    EXPECT_EQ(0, m.get(18, "Fading/InputChannel/On", 1));
    EXPECT_EQ(0, m.get(17, "Fading/InputChannel/On", 1));
    EXPECT_EQ(0x80000000u, ZORVAN::applySceneFading(m.mixing(), m.status(), m.fading(), nullptr));
}

TEST(ZorvanSceneFade, ThirtyTwoInputModelsFadeTheirInputs)
{
    FadeMemory m("QZ2", ZorvanProductInfo::kModelQZ2);
    ASSERT_EQ(0u, m.memory.result);
    EXPECT_EQ(32u, ZORVAN::getFadingChannelCount(m.mixing(), 0));
    // The count depends on the kind given as second argument as well as on the model: 32 for kind
    // 0, 4 for kind 1. Channel 31 below is therefore the last input that takes part.
    EXPECT_EQ(4u, ZORVAN::getFadingChannelCount(m.mixing(), 1));
    ASSERT_EQ(0u, m.level(0, "InputChannel/Fader/Level", 31, 250));
    ASSERT_EQ(0u, ZORVAN::prepareSceneFading(m.mixing(), m.status(), m.fading()));
    EXPECT_EQ(250, m.get(17, "Fading/InputChannel/Level", 31));
    EXPECT_EQ(1, m.get(17, "Fading/InputChannel/On", 31));
    EXPECT_EQ(0, m.get(17, "Fading/InputChannel/On", 32));  // no such input on this model
    ASSERT_EQ(0u, m.level(0, "InputChannel/Fader/Level", 31, -100));
    ASSERT_EQ(0u, m.memory.set(12, "Fading/On", HVariant(std::int32_t{1}), {0, 0}));
    // Any time other than 0 will do; with 0 apply would clear the On flags checked below.
    ASSERT_EQ(0u, m.memory.set(12, "Fading/FadeTime", HVariant(std::int32_t{10}), {0, 0}));
    ASSERT_EQ(0u, m.level(12, "Fading/InputChannel/On", 31, 1));
    ASSERT_EQ(0u, ZORVAN::applySceneFading(m.mixing(), m.status(), m.fading(), m.scene()));
    EXPECT_EQ(1, m.get(18, "Fading/InputChannel/On", 31));
    EXPECT_EQ(250, m.get(18, "Fading/InputChannel/Level", 31));
    EXPECT_EQ(-100, m.get(18, "Fading/InputChannel/Target", 31));
}

// --- Network settings -------------------------------------------------------

class CountingObserver : public ZORVAN::IZorvanNetworkSettingsObserver {
public:
    // Stores the name as a string of its own, with null turned into an empty one, because
    // assigning a null pointer to std::string is undefined.
    HResult onNetworkSettingsChanged(const char* name) override
    {
        ++calls;
        last = name != nullptr ? name : "";
        return 0;
    }
    int calls = 0;
    std::string last;
};

TEST(ZorvanNetworkSettings, FallbacksObserverAndRequestWithoutSync)
{
    TMS::TMSInitializer os;
    const dctest::NetworkSettingsScope fresh;
    ZORVAN::ZorvanNetworkSettings& settings = ZORVAN::ZorvanNetworkSettings::getInstance();
    // The outputs start with values opposite to the expected ones, so the checks prove that the
    // call wrote them.
    bool up = true;
    bool dhcp = false;
    OSSUPPORT::IPAddress address(0x01020304u);
    OSSUPPORT::IPAddress mask;
    OSSUPPORT::IPAddress third(5u);
    EXPECT_EQ(0x80000000u, settings.getSettings("ETH0", &up, &dhcp, &address, &mask, &third));
    EXPECT_FALSE(up);
    EXPECT_TRUE(dhcp);
    EXPECT_EQ("0.0.0.0", address.toString());
    EXPECT_EQ("255.255.255.255", mask.toString());
    EXPECT_EQ("0.0.0.0", third.toString());
    EXPECT_EQ(0u, settings.getSettings("eth0", &up, &dhcp, &address, &mask, &third));
    EXPECT_FALSE(up);
    EXPECT_FALSE(dhcp);
    EXPECT_EQ("0.0.0.0", third.toString());

    CountingObserver first;
    CountingObserver second;
    // Adding an observer calls it at once with the interface name, so its count is already 1
    // before any setting changes.
    ASSERT_EQ(0u, settings.addObserver(&first));
    EXPECT_EQ(1, first.calls);
    EXPECT_EQ("eth0", first.last);
    // There is room for one observer only. The second is refused without being called, and the
    // first stays registered.
    EXPECT_EQ(0x80000000u, settings.addObserver(&second));
    EXPECT_EQ(0, second.calls);
    EXPECT_EQ(1, first.calls);

    // No "Sync" thread carries the request: not applied, observer not told.
    EXPECT_EQ(0x80000000u, settings.configNetwork("eth0"));
    EXPECT_FALSE(settings.isApplied());
    EXPECT_EQ(1, first.calls);
    // The observer is a local object while the settings instance lives on, so it has to be removed
    // before it goes out of scope.
    EXPECT_EQ(0u, settings.removeObserver(&first));
}

// A "Sync" whose handler holds its queue until released.
class BlockingSync : public TMS::AbstractThread {
public:
    // The busy test relies on the 1 given to the base: one message waiting behind the one being
    // handled fills the queue.
    BlockingSync() : AbstractThread(1) {}
    // The gate is opened first so that a handler still waiting can return before the thread is
    // released. The release has to happen in this body, since the mutex and condition the handler
    // uses are destroyed right after it. A thread that was never started has task id -1 and is
    // left alone.
    ~BlockingSync() override
    {
        open();
        if (getTaskId() != -1) {
            (void)AbstractThread::release();
        }
    }
    void open()
    {
        {
            // Setting the flag under the lock keeps a handler that has just tested it, but not yet
            // gone to sleep, from missing the notification. The flag stays set, so later messages
            // pass without waiting.
            std::lock_guard<std::mutex> guard(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    std::atomic<int> handled{0};
    std::atomic<bool> entered{false};

protected:
    HResult onReceiveMessage(const TMS::AbstractMessage&) override
    {
        // Set before the wait, as it tells the test that this message has left the queue. The wait
        // itself is limited, so a test that fails early cannot hang the thread for good.
        entered.store(true);
        std::unique_lock<std::mutex> lock(m_lock);
        (void)m_changed.wait_for(lock, dctest::kWait, [&] { return m_open; });
        ++handled;
        return 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

TEST(ZorvanNetworkSettings, TheQtThreadGetsBusyAtOnceInsteadOfWaiting)
{
    TMS::TMSInitializer os;
    const dctest::NetworkSettingsScope fresh;
    // QCoreApplication keeps a reference to argc, so the variable is declared first and outlives
    // it.
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    ASSERT_TRUE(ZORVAN::isQtMainThread());
    BlockingSync sync;
    // The thread must be named "Sync", as that is the name the settings send their request to.
    ASSERT_EQ(0u, sync.initialize("Sync", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                  TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()));
    ASSERT_EQ(0u, sync.start(TMS::AbstractMessage::getEmptyParameterMap()));
    ZORVAN::ZorvanNetworkSettings& settings = ZORVAN::ZorvanNetworkSettings::getInstance();
    CountingObserver observer;
    ASSERT_EQ(0u, settings.addObserver(&observer));
    // The first request is taken and held; the second fills the queue.
    ASSERT_EQ(0u, settings.configNetwork("eth0"));
    // Without this wait the first message could still sit in the queue, and the second request
    // would already be answered with busy.
    ASSERT_TRUE(dctest::waitUntil([&] { return sync.entered.load(); }));
    EXPECT_TRUE(settings.isApplied());
    // Only the outputs of interest are passed; null is accepted for the rest. After the request
    // the interface reads as DHCP with address 0.0.0.0.
    bool dhcp = false;
    OSSUPPORT::IPAddress address(7u);
    ASSERT_EQ(0u, settings.getSettings("eth0", nullptr, &dhcp, &address, nullptr, nullptr));
    EXPECT_TRUE(dhcp);
    EXPECT_EQ("0.0.0.0", address.toString());
    // One call came from addObserver and one from the request. The next two requests add just one
    // more between them, which makes 3.
    EXPECT_EQ(2, observer.calls);
    ASSERT_EQ(0u, settings.configNetwork("eth0"));
    // Full now: busy (not the 10-second retry's 0x80000003), applied cleared.
    EXPECT_EQ(0x80000008u, settings.configNetwork("eth0"));
    EXPECT_FALSE(settings.isApplied());
    EXPECT_EQ(3, observer.calls);
    sync.open();
    // Two of the three requests were queued; the one answered with busy does not reach the
    // handler.
    EXPECT_TRUE(dctest::waitUntil([&] { return sync.handled.load() == 2; }));
    EXPECT_EQ(0u, settings.removeObserver(&observer));
}

// --- Storage ------------------------------------------------------------------

struct FinishedRecord {
    int id = 0;
    int code = 0;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int count = 0;
};

// Runs a local event loop until the operator reports a finish or the time limit passes. Call it
// straight after the request, before events are processed: a finish delivered earlier is already
// in the count and would not be noticed. The result is taken from the count, not from why the loop
// ended, so a timeout gives false. Loop, timer and connection all end with the function.
bool dcsWaitFinished(ZORVAN::ZorvanStorageOperator& op, FinishedRecord* record)
{
    QEventLoop loop;
    const int before = record->count;
    QTimer::singleShot(static_cast<int>(dctest::kWait.count()), &loop, &QEventLoop::quit);
    QObject::connect(&op, &ZORVAN::ZorvanStorageOperator::onFinished, &loop, &QEventLoop::quit);
    if (record->count == before) {
        loop.exec();
    }
    return record->count > before;
}

TEST(ZorvanStorageOperator, LabelAndSizesArriveThroughTheFinishedPath)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    const std::string dir = zvMakeTempDir("zv_storage_");
    ASSERT_FALSE(dir.empty());
    ZORVAN::ZorvanStorageOperator op(nullptr, QString::fromStdString(dir));
    FinishedRecord record;
    // Connected before the first request, so no finish is missed, and counted so that
    // dcsWaitFinished can tell a new delivery from an old one.
    QObject::connect(&op, &ZORVAN::ZorvanStorageOperator::onFinished,
                     [&](int id, int code, QProcess::ExitStatus status) {
                         record.id = id;
                         record.code = code;
                         record.status = status;
                         ++record.count;
                     });
    ZORVAN::StorageEntry entry;
    entry.mountPoint = dir;
    ASSERT_EQ(0u, op.requestDiskInfo(entry));
    // One request at a time.
    EXPECT_EQ(0x80000000u, op.requestLabel());
    EXPECT_EQ(0, record.count);  // delivered later, not inside the request
    ASSERT_TRUE(dcsWaitFinished(op, &record));
    EXPECT_EQ(ZORVAN::ZorvanStorageOperator::kIdDiskInfo, record.id);
    EXPECT_EQ(0, record.code);
    EXPECT_TRUE(op.diskInfoValid);
    EXPECT_GT(op.diskInfoFirst, 0u);
    // The real sizes depend on the machine, so only their relation is checked.
    EXPECT_GE(op.diskInfoFirst, op.diskInfoSecond);

    ASSERT_EQ(0u, op.requestLabel());
    ASSERT_TRUE(dcsWaitFinished(op, &record));
    EXPECT_EQ(ZORVAN::ZorvanStorageOperator::kIdLabel, record.id);
    EXPECT_EQ(0, record.code);
    EXPECT_TRUE(op.labelValid);

    // A folder that cannot be opened: nothing starts.
    ZORVAN::StorageEntry missing;
    missing.mountPoint = dir + "/missing";
    EXPECT_EQ(0x80000000u, op.requestDiskInfo(missing));
    EXPECT_TRUE(op.diskInfoValid);  // the last result stays
    // A storage that vanished: the label cannot be read and becomes invalid.
    ASSERT_EQ(0, rmdir(dir.c_str()));
    // Unlike the disk info, a label request is accepted even though the storage is gone; the
    // failure arrives later as a non-zero code in the finish signal.
    ASSERT_EQ(0u, op.requestLabel());
    ASSERT_TRUE(dcsWaitFinished(op, &record));
    EXPECT_EQ(ZORVAN::ZorvanStorageOperator::kIdLabel, record.id);
    EXPECT_NE(0, record.code);
    EXPECT_FALSE(op.labelValid);
    EXPECT_TRUE(op.label.isEmpty());
    // Sizes of a vanished storage: refused before anything runs.
    EXPECT_EQ(0x80000000u, op.requestDiskInfo(entry));
    // The formatter is never started.
    ASSERT_EQ(0u, op.runScript(QStringLiteral("format.bat"), QStringList()));
    ASSERT_TRUE(dcsWaitFinished(op, &record));
    EXPECT_EQ(ZORVAN::ZorvanStorageOperator::kIdFormat, record.id);
    EXPECT_EQ(-100, record.code);
    EXPECT_EQ(0x80000000u, op.runScript(QStringLiteral("other.bat"), QStringList()));
    EXPECT_EQ(0x80000000u, op.runScript(QString(), QStringList()));
}

TEST(ZorvanStorageMountChecker, OneFixedEntryOnTheStoragePath)
{
    const auto& storages = ZORVAN::ZorvanStorageMountChecker::getInstance().getStorages();
    ASSERT_EQ(1u, storages.size());
    EXPECT_EQ("/dev/pc", storages[0].deviceName);
    EXPECT_TRUE(storages[0].present);
    // A null callback is accepted and reported as success.
    EXPECT_EQ(0u, ZORVAN::ZorvanStorageMountChecker::getInstance().registerCallback(nullptr));
}

// --- Lists and facades ----------------------------------------------------------

TEST(ZorvanListFacades, OpenCloseAndIndexLimits)
{
    dctest::ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, memory.result);
    MMSFUNC::installSceneRulesForQZ();
    MMSFUNC::installLibraryRulesForQZ();

    // The facades are created before any list is open and keep working through open and close, so
    // they look up the shared lists on each call instead of holding a pointer of their own.
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanLibraryListFacade libraries;
    ZORVAN::ZorvanFileListFacade files;
    EXPECT_EQ(nullptr, scenes.getSceneList(0));
    EXPECT_EQ(nullptr, libraries.getLibraryList(0));
    EXPECT_EQ(nullptr, files.getFileList());
    EXPECT_EQ(0x80000000u, ZORVAN::checkSceneLists());
    EXPECT_EQ(0x80000000u, ZORVAN::checkLibraryLists());
    EXPECT_EQ(0x80000000u, ZORVAN::checkProjectFileList());

    ASSERT_EQ(0u, ZORVAN::openSceneLists(setup.user("/SceneList").c_str(), nullptr));
    ASSERT_EQ(0u, ZORVAN::openLibraryLists(setup.user("/Library").c_str(), nullptr));
    ASSERT_EQ(0u, ZORVAN::openProjectFileList((setup.root + "/storage").c_str(), nullptr));
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    ASSERT_NE(nullptr, bankA);
    EXPECT_EQ(0u, bankA->getBankIndex());
    EXPECT_EQ(1u, scenes.getSceneList(1)->getBankIndex());
    // There are two banks, 0 and 1; the first index beyond them gives null.
    EXPECT_EQ(nullptr, scenes.getSceneList(2));
    EXPECT_NE(nullptr, libraries.getLibraryList(1));
    EXPECT_EQ(nullptr, libraries.getLibraryList(2));
    EXPECT_TRUE(dctest::fileExists(setup.user("/SceneList/BankB")));
    EXPECT_TRUE(dctest::fileExists(setup.user("/Library/BankA")));
    // A second open keeps the lists already open.
    EXPECT_EQ(0x80000000u, ZORVAN::openSceneLists(setup.user("/Other").c_str(), nullptr));
    EXPECT_EQ(0x80000000u, ZORVAN::openLibraryLists(setup.user("/Other").c_str(), nullptr));
    EXPECT_EQ(0x80000000u, ZORVAN::openProjectFileList(setup.root.c_str(), nullptr));
    // The same pointer as before shows that the refused open neither replaced nor rebuilt the
    // list.
    EXPECT_EQ(bankA, scenes.getSceneList(0));
    MMSFUNC::ExclusiveFileList* list = files.getFileList();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(setup.root + "/storage", list->getFolder());
    EXPECT_EQ(0u, ZORVAN::checkSceneLists());
    EXPECT_EQ(0u, ZORVAN::checkLibraryLists());
    EXPECT_EQ(0u, ZORVAN::checkProjectFileList());

    // The abort flag: set by abort, cleared by the next request.
    EXPECT_EQ(0u, files.abort());
    EXPECT_EQ(1, files.getAbortFlag()->load());
    // The 0 returned here says nothing about a saved project, since the request has no receiver;
    // what counts is that starting it resets the flag.
    EXPECT_EQ(0u, files.saveProject(nullptr, "Show", "", nullptr));  // no "DeviceControl": nobody receives it
    EXPECT_EQ(0, files.getAbortFlag()->load());

    // Once closed, the facades answer null again, so bankA and list are not used from here on.
    EXPECT_EQ(0u, ZORVAN::closeSceneLists());
    EXPECT_EQ(0u, ZORVAN::closeLibraryLists());
    EXPECT_EQ(0u, ZORVAN::closeProjectFileList());
    EXPECT_EQ(nullptr, scenes.getSceneList(0));
    EXPECT_EQ(nullptr, files.getFileList());
}

}  // namespace

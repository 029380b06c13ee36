/*
 * Exercises three services with real threads, links and warning objects. The wakeup test chains
 * task key records by byte offsets and checks which threads receive a user event. The link tests
 * check how the plugin joins the answers of its links and which root names count as linked. The
 * last test checks a write without a user level filter and the warning raised for a denied
 * permission. Where the OS layer is needed, a TMSInitializer is created first and outlives the
 * threads or the warning session that use it.
 */
#include "MMSWakeupFunction.h"
#include "ZorvanMMSLinkPlugin.h"
#include "ZorvanUserLevel.h"
#include "zorvancore_warning_session.h"

#include "AbstractThread.h"
#include "ThreadRepository.h"
#include "WritePermission.h"
#include "wmsg_WarningManager.h"
#include "wmsg_WarningMessageTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Only an upper bound: the waits end as soon as the state or event they look for is there.
constexpr std::chrono::milliseconds kZcWait{10000};

// A worker thread that records the user events it receives.
class EventThread : public TMS::AbstractThread {
public:
    EventThread() : AbstractThread(5) {}
    ~EventThread() override
    {
        // A task id of -1 stands for no running task, so there is nothing to release.
        if (getTaskId() != -1) {
            (void)release();
        }
    }
    // Initialises the thread and brings it to RUN, where user events are
    // served.
    HResult init(const char* name)
    {
        const HResult r = initialize(name, 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                     TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap());
        if (hlib_failed(r)) {
            return r;
        }
        const auto end = std::chrono::steady_clock::now() + kZcWait;
        // start must find the thread in STOP, and initialize can return before it gets there. The
        // loop therefore polls the status and, after kZcWait, gives up with an error code instead
        // of hanging the test.
        while (getStatus() != TMS::STATUS_STOP) {
            if (std::chrono::steady_clock::now() > end) {
                return 0x80000003u;
            }
            TMS::AbstractThread::sleep(1);
        }
        return start(TMS::AbstractMessage::getEmptyParameterMap());
    }
    bool waitForEvent()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate is checked before waiting, so an event that came before this call is not
        // missed. False means that the time ran out.
        return m_changed.wait_for(lock, kZcWait, [this] { return m_events > 0; });
    }
    int events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }

protected:
    HResult onUserEvent(std::uint32_t bit) override
    {
        // Only bit 0 is counted. Another bit still wakes the waiters, but their predicate sends
        // them back to waiting. The count changes under the lock, so a waiter cannot miss it
        // between its check and its sleep.
        if (bit == 0) {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_events;
        }
        m_changed.notify_all();
        return 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_events = 0;
};

TEST(MMSWakeupFunction, WakesTheGuiAndTheThreadOfEachKey)
{
    // Declared before the threads, so it is destroyed after them and their release still finds the
    // OS layer.
    TMS::TMSInitializer init;
    ASSERT_EQ(init.result(), 0u);
    EventThread gui;
    EventThread worker;
    EventThread bystander;
    ASSERT_EQ(gui.init("GUIBridge"), 0u);
    ASSERT_EQ(worker.init("Worker"), 0u);
    ASSERT_EQ(bystander.init("Bystander"), 0u);
    // The id becomes the low half of a task key below, so it has to be a real, positive one.
    ASSERT_GT(worker.getTaskId(), 0);

    // A notice of three key records: the GUI, the worker, and a key that
    // names no thread.
    MMS::TaskKeyRecord records[4] = {};
    // Offsets count in bytes from base. The walk starts at one stride, records[1]; that record's 2
    // * stride leads to records[2], and 3 * stride leads from there to records[3]. records[0] is
    // not on the chain.
    const std::int64_t stride = static_cast<std::int64_t>(sizeof(MMS::TaskKeyRecord));
    records[1] = {2 * stride, ZORVAN::GUI_TASK_KEY};
    // The cast keeps the task id within the low 16 bits, so it cannot disturb the 0x0007 in the
    // high half.
    records[2] = {3 * stride, 0x00070000u | static_cast<std::uint16_t>(worker.getTaskId())};
    // Offset 0 ends the chain. A key without a thread must not turn the result of raise into an
    // error.
    records[3] = {0, 0x0000FFF0u};
    MMS::NotifyInfo notice;
    notice.base = records;
    notice.offset = stride;

    EXPECT_EQ(ZORVAN::MMSWakeupFunction::instance().raise(true, 5, notice), 0u);
    EXPECT_TRUE(gui.waitForEvent());
    EXPECT_TRUE(worker.waitForEvent());
    // No record carries the bystander's key, so an event here would mean that raise wakes threads
    // it was not told to.
    EXPECT_EQ(bystander.events(), 0);

    MMS::NotifyInfo empty;
    EXPECT_EQ(ZORVAN::MMSWakeupFunction::instance().raise(false, 0, empty), 0u);
}

class CountingLink : public ZORVAN::IZorvanLink {
public:
    explicit CountingLink(HResult answer) : m_answer(answer) {}
    HResult onChangeLinkedValue(const HVariant&, const HVariant&, std::uint32_t, const std::uint32_t*,
                                const std::uint32_t*, std::uint32_t, MMS::ILinkReason*,
                                MMS::MMS_PLUGIN_STRUCT*) override
    {
        // Counted before the answer is returned, so a failing link counts its call as well.
        ++calls;
        return m_answer;
    }
    int calls = 0;

private:
    HResult m_answer;
};

TEST(ZorvanMMSLinkPlugin, TableAndSumOfLinkResults)
{
    ZORVAN::ZorvanMMSLinkPlugin plugin;
    MMS::LinkTableEntry* table = nullptr;
    std::uint32_t count = 0;
    EXPECT_EQ(plugin.getLinkTable(&table, &count), 0u);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(count, 1u);
    EXPECT_STREQ(table[0].path, "");

    const HVariant now(static_cast<std::int32_t>(1));
    const HVariant before(static_cast<std::int32_t>(0));
    // With no links added the sum is 0, which is also plain success.
    EXPECT_EQ(plugin.onChangeLinkedValue(now, before, 0, nullptr, nullptr, 0, nullptr, nullptr), 0u);

    CountingLink a(0x100);
    CountingLink b(0x800);
    CountingLink failing(0x80000002u);
    plugin.addLink(&a);
    plugin.addLink(&b);
    plugin.addLink(&a);  // once only
    EXPECT_EQ(plugin.getLinkCount(), 2u);
    // 0x100 + 0x800 gives 0x900. Had the second addLink of a counted, the sum would be 0xA00.
    EXPECT_EQ(plugin.onChangeLinkedValue(now, before, 0, nullptr, nullptr, 0, nullptr, nullptr), 0x900u);
    plugin.addLink(&failing);
    // The failing link adds the error bit to the sum, but its own low code 2 does not show: 0x900
    // becomes 0x80000900 and not 0x80000902.
    EXPECT_EQ(plugin.onChangeLinkedValue(now, before, 0, nullptr, nullptr, 0, nullptr, nullptr), 0x80000900u);
    // Once with two links and once with three; the first notification came before a was added.
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(failing.calls, 1);
    plugin.removeLink(&failing);
    EXPECT_EQ(plugin.getLinkCount(), 2u);
}

TEST(ZorvanMMSLinkPlugin, LinkedRoots)
{
    for (const char* name : {"Mixing", "Processing", "Setup", "Security", "Volatile", "SceneInfo"}) {
        EXPECT_TRUE(ZORVAN::isLinkedRoot(name)) << name;
    }
    // The match is exact in case and length: "mixing" and "SceneInfoX" both miss.
    for (const char* name : {"FX", "Status", "mixing", "", "SceneInfoX"}) {
        EXPECT_FALSE(ZORVAN::isLinkedRoot(name)) << name;
    }
    EXPECT_FALSE(ZORVAN::isLinkedRoot(nullptr));
    ZORVAN::ZorvanMMSLinkPluginManager manager;
    // A null first argument is refused, and the refusal must leave no plugin behind under that
    // name.
    EXPECT_EQ(manager.registerRoot(nullptr, "Mixing"), 0x80000002u);
    EXPECT_EQ(manager.getPlugin("Mixing"), nullptr);
}

class WarningRecorder : public WMSG::IWarningMessageCallback {
public:
    HResult onWarning(const char* identifier, int, int, const char*) override
    {
        // A set keeps one entry per identifier, so count answers whether a warning came, not how
        // often.
        ids.insert(identifier);
        return 0;
    }
    std::set<std::string> ids;
};

TEST(ZorvanUserLevel, NoFilterPermitsAndFacadeRaisesTheWarning)
{
    // The filter is process-wide; the permitted write below relies on none being left from an
    // earlier test.
    EXPECT_EQ(ZORVAN::ZorvanUserLevel::getUserLevelFilter(), nullptr);

    ZORVAN::ZorvanUserLevel::installWriteCheck();
    ASSERT_NE(ModelFramework::getWritePermission(), nullptr);
    const std::uint32_t ids[2] = {1, 2};
    const std::uint32_t indices[2] = {0, 0};
    EXPECT_TRUE(ModelFramework::isWritePermitted("Setup", ids, indices, 2, 0));
    ZORVAN::ZorvanUserLevel::removeWriteCheck();
    EXPECT_EQ(ModelFramework::getWritePermission(), nullptr);

    TMS::TMSInitializer init;  // the OS layer behind the warning lock
    ASSERT_EQ(init.result(), 0u);
    WMSG::WarningMessageTableStatic table;
    ASSERT_EQ(table.init("English", WMSG::systemWarningRows(), WMSG::systemWarningRowCount()), 0u);
    WarningRecorder recorder;
    // The table and the recorder are passed by address and declared earlier, so they outlive the
    // session.
    const zctest::WarningSession session(&table, &recorder);
    ASSERT_EQ(session.result, 0u);
    ZORVAN::ZorvanUserLevelFacade facade;
    EXPECT_EQ(facade.notifyPermissionDenied(), 0u);
    EXPECT_EQ(recorder.ids.count("WMID_PERMISSION_DENIED"), 1u);
}

}  // namespace

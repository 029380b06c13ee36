/*
 * Tests the field descriptor table, the facade collection opened over the memory's fields, and the
 * application thread that opens and closes its facades as the published MMSState changes. The
 * collection tests run directly against a QZ6 CoreMemory and compare filter bitmaps byte by byte.
 * The thread test works through messages: zatPublish sends an item to "System", PublishingSystem
 * sets and commits it, and its child RecordingAppThread turns the hook calls that follow into text
 * events. Those events come from another thread, so the test body waits for them under a time
 * limit before it checks counts.
 */
#include "ZorvanAppThread.h"
#include "ZorvanFacadeCollection.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanSystemInfo.h"

#include "zorvancore_test_support.h"

#include "SystemThread.h"
#include "ThreadMessage.h"
#include "mmsf_Filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using zctest::CoreMemory;
using ZORVAN::ZorvanProductInfo;

// An upper limit, not a delay: both kinds of wait return as soon as their condition holds, so only
// a failing run spends the ten seconds.
constexpr std::chrono::milliseconds kZatWait{10000};

const TMS::MessageParameterMap& zatNoParameters()
{
    return TMS::AbstractMessage::getEmptyParameterMap();
}

// Polls on the calling thread, about once a millisecond. The deadline is looked at only after pred
// came back false, so pred runs at least once. No lock is held around it; pred must guard what it
// reads, as count() does.
bool zatWaitUntil(const std::function<bool()>& pred)
{
    const auto end = std::chrono::steady_clock::now() + kZatWait;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        TMS::AbstractThread::sleep(1);
    }
    return true;
}

// Counts the held log lines that contain the text anywhere. The line count is asked again on each
// round, so a line logged during the scan can still be found, and a line that getLine refuses is
// skipped.
std::size_t zatLogLines(TMS::AbstractThread& thread, const std::string& text)
{
    std::size_t n = 0;
    for (std::uint32_t i = 0; i < thread.getLogger().getCount(); ++i) {
        char buffer[256];
        if (thread.getLogger().getLine(i, buffer, sizeof(buffer)) == 0 && std::strstr(buffer, text.c_str()) != nullptr) {
            ++n;
        }
    }
    return n;
}

// Records what the base hands to the hooks.
class RecordingAppThread : public ZORVAN::ZorvanAppThread {
public:
    RecordingAppThread() : ZorvanAppThread(8) {}
    ~RecordingAppThread() override
    {
        // The release has to happen in this destructor: the mutex and the event list that the
        // hooks write to are gone by the time a base destructor runs.
        if (getTaskId() != -1) {
            (void)release();
        }
    }
    // Hands out a copy, so the caller can walk the events without the lock while hooks go on
    // adding.
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    // The whole list is searched before the first block, so an event recorded before the call
    // counts too. For the same reason it can't detect a repeat: once "mms:1 open:18" is in the
    // list, a second wait for it returns at once. Use count() for that.
    bool waitFor(const std::string& event)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, kZatWait, [&] {
            for (const std::string& e : m_events) {
                if (e == event) {
                    return true;
                }
            }
            return false;
        });
    }
    std::size_t count(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::size_t n = 0;
        for (const std::string& e : m_events) {
            n += e == event ? 1 : 0;
        }
        return n;
    }

protected:
    HResult onChangeMMSState(std::int32_t state) override
    {
        // The base runs first so that the count shows the facades as it leaves them, 18 after
        // state 1 and none after state 2. Index 18 is asked as well, so a facade opened there
        // would show up as "open:19".
        const HResult r = ZorvanAppThread::onChangeMMSState(state);
        std::uint32_t open = 0;
        for (std::uint32_t i = 0; i < 19; ++i) {
            open += getFacades().getFacade(i) != nullptr ? 1 : 0;
        }
        add("mms:" + std::to_string(state) + " open:" + std::to_string(open));
        return r;
    }
    HResult onChangeRunMode(std::int32_t runMode) override
    {
        add("run:" + std::to_string(runMode));
        return 0;
    }
    HResult onEvent3() override
    {
        add("event3");
        return 0;
    }
    HResult onOtherEvent(std::uint32_t id) override
    {
        add("other:" + std::to_string(id));
        return 0;
    }

private:
    void add(const std::string& event)
    {
        {
            // The inner scope gives the lock back before the notification, so a woken waiter can
            // take it straight away.
            std::lock_guard<std::mutex> lock(m_lock);
            m_events.push_back(event);
        }
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

// The "System" thread: defines the system information and publishes the
// item a message names ("Name", "Value").
class PublishingSystem : public TMS::SystemThread {
public:
    explicit PublishingSystem(RecordingAppThread* child) : SystemThread(8), m_child(child) {}
    ~PublishingSystem() override
    {
        if (getTaskId() != -1) {
            (void)release();
        }
    }
    // Starts nonzero, so the test's check for 0 fails if onInitialize never ran.
    HResult defineResult = 1;

protected:
    HResult onInitialize(const TMS::MessageParameterMap& p) override
    {
        (void)SystemThread::onInitialize(p);
        // The items are defined before the child is initialized, so they exist when it starts. The
        // result is kept for the test to check, while onInitialize itself returns 0 either way.
        defineResult = ZORVAN::defineSystemInfo(this);
        (void)m_child->initialize("CoreWorker", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                  TMS::DEFAULT_LOG_LINES, 0, zatNoParameters());
        (void)addChildThread(m_child);
        return 0;
    }
    // A message without a "Name" is ignored with result 0. Each named item gets its own commit, so
    // two messages are never merged into one change.
    HResult onReceiveMessage(const TMS::AbstractMessage& message) override
    {
        const HVariant name = message.getParameter("Name");
        const HVariant value = message.getParameter("Value");
        if (name.toString() != nullptr) {
            (void)setSystemInfo(name.toString(), 0, HVariant(static_cast<std::uint32_t>(value.toInt())));
            (void)commitSystemInfo();
        }
        return 0;
    }

private:
    RecordingAppThread* m_child;
};

// Results are ORed, so a failure in any step stays visible in the return value. Callers still wait
// for the effect and don't take 0 as proof that the item has changed.
HResult zatPublish(const char* item, std::uint32_t value)
{
    TMS::AbstractMessage m;
    HResult r = m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 1);
    r |= m.setString("Name", item);
    r |= m.setUInt32("Value", value);
    return r | m.send("System");
}

TEST(ZorvanMMSFieldDescriptor, NineteenRowsFadingLast)
{
    const ZORVAN::MMSFieldDescriptor* fading = ZORVAN::getMMSFieldDescriptor(18);
    ASSERT_NE(nullptr, fading);
    EXPECT_STREQ("Fading", fading->name);
    EXPECT_EQ(nullptr, fading->tag);
    EXPECT_EQ(nullptr, ZORVAN::getMMSFieldDescriptor(19));
    for (std::uint32_t i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
        EXPECT_EQ(i, row->index);
        // An assertion that ends the test, because the next checks read items[0].
        ASSERT_EQ(1u, row->itemCount);
        EXPECT_STREQ(row->name, row->items[0].rootName);
        EXPECT_EQ(std::string("mms_") + row->name + ".xml", row->items[0].definitionFile);
    }
    EXPECT_EQ(1, ZORVAN::getMMSFieldDescriptor(3)->filterKind);
    EXPECT_EQ(0u, ZORVAN::getMMSFieldDescriptor(3)->filterCount);
    EXPECT_EQ(26u, ZORVAN::getMMSFieldDescriptor(15)->filterCount);
    EXPECT_STREQ("CST", ZORVAN::getMMSFieldDescriptor(15)->tag);
    EXPECT_EQ(1, ZORVAN::getMMSFieldDescriptor(9)->syncKind);
    // The collection's names end one row before the table does: Fading, row 18, has a descriptor
    // but no facade name.
    EXPECT_STREQ("ConsoleStatus", ZORVAN::ZorvanFacadeCollection::getFieldName(17));
    EXPECT_EQ(nullptr, ZORVAN::ZorvanFacadeCollection::getFieldName(18));
}

// Counts the set bits, for example 3 for the bytes 0x05 and 0x01.
std::uint32_t zatBits(const std::uint8_t* data, std::uint32_t size)
{
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        n += static_cast<std::uint32_t>(__builtin_popcount(data[i]));
    }
    return n;
}

TEST(ZorvanFacadeCollection, BuildsOneFilterWithTheListedPathsCleared)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    ASSERT_EQ(0u, memory.result);
    ZORVAN::ZorvanFacadeCollection facades;
    EXPECT_EQ(0x80000000u, facades.buildFacade(false, 2, 0, true));  // before init
    EXPECT_EQ(nullptr, facades.getFacade(0));
    ASSERT_EQ(0u, facades.init("Test", nullptr));
    ASSERT_EQ(0u, facades.buildFacade(false, 2, 0, true));
    for (std::uint32_t i = 0; i < 18; ++i) {
        EXPECT_NE(nullptr, facades.getFacade(i)) << i;
        // Only field 15 gets a filter. Field 3 has filterKind 1 in its row but lists no paths, and
        // it is expected to have no filter data.
        if (i != 15) {
            EXPECT_EQ(nullptr, facades.getFilterData(i)) << i;
            EXPECT_EQ(0u, facades.getFilterSize(i)) << i;
        }
    }
    EXPECT_EQ(nullptr, facades.getFacade(18));
    EXPECT_EQ(nullptr, facades.getFacade(19));
    const std::uint8_t* data = facades.getFilterData(15);
    const std::uint32_t size = facades.getFilterSize(15);
    ASSERT_NE(nullptr, data);
    ASSERT_GT(size, 0u);

    // The same bitmap as a full filter with each listed path (all its
    // elements) cleared, and different from the full filter.
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::AbstractFilter all;
    ASSERT_EQ(0u, all.create(&fields, 15, true));
    MMSFUNC::AbstractFilter expected;
    ASSERT_EQ(0u, expected.create(&fields, 15, true));
    const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(15);
    for (std::uint32_t p = 0; p < row->filterCount; ++p) {
        MMSFUNC::MMSAddress address(&fields, 15, nullptr, row->filterPaths[p]);
        ASSERT_TRUE(address.isBound()) << row->filterPaths[p];
        (void)address.setAllElementsAllLevels();
        ASSERT_EQ(0u, expected.deselect(address));
    }
    // Must stop the test on a mismatch, since the memcmp below reads size bytes from both bitmaps.
    ASSERT_EQ(size, expected.getSize());
    EXPECT_EQ(0, std::memcmp(expected.getData(), data, size));
    // Equality alone would also hold if neither side had cleared anything; fewer set bits than in
    // the full filter rules that out.
    EXPECT_LT(zatBits(data, size), zatBits(all.getData(), size));
    // A path outside the list stays set: clearing it changes the bitmap.
    MMSFUNC::MMSAddress selectedBank(&fields, 15, nullptr, "FaderBank/SelectedBank");
    ASSERT_TRUE(selectedBank.isBound());
    ASSERT_EQ(0u, expected.deselect(selectedBank));
    EXPECT_NE(0, std::memcmp(expected.getData(), data, size));

    // A second build releases and reopens; without filters none is made.
    ASSERT_EQ(0u, facades.buildFacade(false, 2, 0, false));
    EXPECT_NE(nullptr, facades.getFacade(0));
    EXPECT_EQ(nullptr, facades.getFilterData(15));
    EXPECT_EQ(0u, facades.clearChangeMarks());
    EXPECT_EQ(0u, facades.releaseFacade());
    EXPECT_EQ(nullptr, facades.getFacade(0));
}

TEST(ZorvanFacadeCollection, AFieldThatIsMissingFailsTheBuildAndLeavesTheOthersOpen)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    ASSERT_EQ(0u, memory.result);
    MMS::IField* removed = nullptr;
    ASSERT_EQ(0u, DeviceControl::Broker::getInstance().unregisterField(&removed, "Volatile"));
    ZORVAN::ZorvanFacadeCollection facades;
    ASSERT_EQ(0u, facades.init("Test", nullptr));
    // The build reports the failure but carries on past the missing field 6 and opens field 7, so
    // a caller has to release the facades after a failed build too.
    EXPECT_EQ(0x80000000u, facades.buildFacade(false, 2, 0, false));
    EXPECT_EQ(nullptr, facades.getFacade(6));
    EXPECT_NE(nullptr, facades.getFacade(7));
    EXPECT_EQ(0u, facades.releaseFacade());
}

// The collection logs through its owner thread while that lives; destroyed
// after the owner object, it still releases its facades and needs nothing of
// the owner.
TEST(ZorvanFacadeCollection, OutlivesItsOwnerThread)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    ASSERT_EQ(0u, memory.result);
    auto facades = std::make_unique<ZORVAN::ZorvanFacadeCollection>();
    {
        auto owner = std::make_unique<RecordingAppThread>();
        ASSERT_EQ(0u, facades->init("Test", owner.get()));
        ASSERT_EQ(0u, facades->buildFacade(false, 2, 0, false));
        EXPECT_NE(nullptr, facades->getFacade(0));
    }
    // Nothing is asserted here: the facades are still open and the owner is gone, and the test
    // passes if the destruction gets through.
    facades.reset();
}

TEST(ZorvanAppThread, FollowsMMSStateRunModeAndUserEvents)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    ASSERT_EQ(0u, memory.result);
    // The order of declaration matters. The system holds a plain pointer to the worker and is
    // destroyed first, so an assertion that leaves early still finds the worker alive, and the
    // memory outlives both.
    RecordingAppThread worker;
    PublishingSystem system(&worker);
    ASSERT_EQ(0u, system.initialize("System", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                    TMS::DEFAULT_LOG_LINES, 0, zatNoParameters()));
    ASSERT_TRUE(zatWaitUntil([&] { return system.getReleaseState() == TMS::SystemThread::RELEASE_ALL_STARTED; }));
    ASSERT_EQ(0u, system.start(zatNoParameters()));
    EXPECT_EQ(0u, system.defineResult);
    // Every item reads 0 after definition; the PNFD8 item has four elements.
    for (std::uint32_t i = 0; i < ZORVAN::kSystemInfoDefinitionCount; ++i) {
        const TMS::SystemInfoDefinition& row = ZORVAN::getSystemInfoDefinitions()[i];
        for (std::uint32_t e = 0; e < row.count; ++e) {
            // Preset to 5 so that the 0 expected below must come from getSystemInfo and not from
            // an untouched variable.
            HVariant value(std::int32_t{5});
            EXPECT_EQ(0u, system.getSystemInfo(&value, row.name, e)) << row.name;
            EXPECT_EQ(0, value.toInt()) << row.name;
        }
    }
    HVariant fourth;
    EXPECT_EQ(0u, system.getSystemInfo(&fourth, "PanelState/PNFD8", 3));
    EXPECT_NE(0u, system.getSystemInfo(&fourth, "PanelState/PNFD8", 4));

    ASSERT_EQ(0u, zatPublish("MMSState", 1));
    ASSERT_TRUE(worker.waitFor("mms:1 open:18"));
    ASSERT_EQ(0u, zatPublish("MMSState", 2));
    ASSERT_TRUE(worker.waitFor("mms:2 open:0"));
    ASSERT_EQ(0u, zatPublish("MMSState", 1));
    // The event text equals that of the first change to state 1, so only a count of 2 shows that
    // the facades were opened again.
    ASSERT_TRUE(zatWaitUntil([&] { return worker.count("mms:1 open:18") == 2; }));

    // RunMode while ProductState is 0: stored, not reported.
    ASSERT_EQ(0u, zatPublish("RunMode", 2));
    // Waits until the worker has stored the value, so that ProductState surely changes afterwards.
    // The single "run:2" counted below then also shows that nothing was reported at this earlier
    // point.
    ASSERT_TRUE(zatWaitUntil([&] { return worker.getRunMode() == 2; }));
    ASSERT_EQ(0u, zatPublish("ProductState", 1));
    ASSERT_TRUE(worker.waitFor("run:2"));
    EXPECT_EQ(1u, worker.count("run:2"));

    ASSERT_EQ(0u, worker.setUserEvent(12));
    ASSERT_EQ(0u, worker.setUserEvent(20));
    ASSERT_EQ(0u, worker.setUserEvent(3));
    ASSERT_TRUE(worker.waitFor("other:20"));
    ASSERT_TRUE(worker.waitFor("event3"));
    // The text is matched letter for letter, spelling included, so a change to the logged message
    // has to be made here too. Waiting for it also ensures that event 12 was handled before the
    // loop looks for its absence.
    ASSERT_TRUE(zatWaitUntil(
        [&] { return zatLogLines(worker, "[E] ZorvaaAppThread::onReceiveEvent - unknown event ID = 12") == 1; }));
    for (const std::string& e : worker.events()) {
        EXPECT_NE("other:12", e);
    }
    // Same value again: no further call.
    ASSERT_EQ(0u, zatPublish("MMSState", 1));
    ASSERT_EQ(0u, zatPublish("RunMode", 2));
    // A call that must not happen can't be waited for. GUIState is therefore published last as a
    // marker, and the counts are compared once the worker reads it as 1.
    ASSERT_EQ(0u, zatPublish("GUIState", 1));
    ASSERT_TRUE(zatWaitUntil([&] {
        HVariant v;
        return worker.getSystemInfo(&v, "GUIState", 0) == 0 && v.toInt() == 1;
    }));
    EXPECT_EQ(2u, worker.count("mms:1 open:18"));
    EXPECT_EQ(1u, worker.count("run:2"));
    EXPECT_EQ(0u, system.release());
}

}  // namespace

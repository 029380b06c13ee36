/*
 * Collects messages on the receiving side of a TMS thread and keeps chosen parameters of each, so
 * that a test can check what a screen asked for. A test calls run, makes the screen act, blocks in
 * waitCount and then reads received. The list is shared by the receive callback and the test, so
 * m_lock guards it and m_done signals each addition.
 */
#pragma once

// A thread registered under a name ("Diag", "DeviceControl",
// "SlotControl": threads the editor lacks) that records the messages the
// service-mode screens send it.

#include "AbstractThread.h"
#include "ThreadMessage.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace DiagTest {

// A message as a stand-in thread received it.
struct Received {
    std::int32_t commandId = 0;
    std::string commandName;
    std::string target;
    std::string reason;
    std::int32_t sequenceNo = 0;
    std::int32_t result = 0;
    // Set when the message carried a valid Result, which tells a reported zero from an absent
    // value.
    bool hasResult = false;
};

// A thread registered under a name that records what it receives.
class StandInThread : public TMS::AbstractThread {
public:
    StandInThread() : TMS::AbstractThread(16) {}
    ~StandInThread() override
    {
        if (getTaskId() != -1) {
            (void)release();
        }
    }
    bool run(const char* name)
    {
        // The && keeps start from being called when initialize fails.
        return initialize(name, 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE, TMS::DEFAULT_LOG_LINES, 0,
                          TMS::AbstractMessage::getEmptyParameterMap()) == 0 &&
               TMS::AbstractThread::start(TMS::AbstractMessage::getEmptyParameterMap()) == 0;
    }
    bool waitCount(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate is tested before sleeping, so messages that came earlier count too. More
        // than n also satisfies it, and false means 20 seconds passed without enough.
        return m_done.wait_for(lock, std::chrono::seconds(20), [&] { return m_received.size() >= n; });
    }
    std::vector<Received> received()
    {
        // The copy made under the lock lets the caller walk the list while further messages
        // arrive.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_received;
    }

protected:
    HResult onReceiveMessage(const TMS::AbstractMessage& m) override
    {
        Received r;
        r.commandId = m.getCommandId();
        const HVariant name = m.getParameter("CommandName");
        // Building a std::string from a null pointer is undefined, so a parameter without text is
        // stored as empty.
        r.commandName = name.toString() != nullptr ? name.toString() : "";
        const HVariant target = m.getParameter("Target");
        r.target = target.toString() != nullptr ? target.toString() : "";
        const HVariant reason = m.getParameter("Reason");
        r.reason = reason.toString() != nullptr ? reason.toString() : "";
        r.sequenceNo = m.getParameter("SequenceNo").toInt();
        const HVariant result = m.getParameter("Result");
        r.hasResult = result.isValid();
        r.result = result.toInt();
        {
            // The lock ends with this block, before notify_all, so a woken waiter need not wait
            // for this thread to let go of it.
            std::lock_guard<std::mutex> lock(m_lock);
            m_received.push_back(r);
        }
        m_done.notify_all();
        return 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    std::vector<Received> m_received;
};

}  // namespace DiagTest

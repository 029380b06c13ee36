/*
 * Serves as recorder and recorder status in one object, so the list under test reads the public
 * fields as they are at the time of each call. The transport commands append a line to calls and
 * return a preset result, but leave the state fields alone. A test that wants a playing recorder
 * therefore sets transport itself and then raises an event. The lock covers the callback list and
 * nothing else; the fields and calls are to be changed while no other thread uses them.
 */
#pragma once

// A recorder stand-in for the recorder list (tests and benchmarks only):
// one folder of entries the caller writes, the flags the list stores back,
// the calls the list makes, and events raised from the calling or a second
// thread, as the recorder raises them.

#include "Service/RecorderDevice.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace RecorderTest {

class RecorderStandIn : public ZORVAN::IRecorderDevice, public ZORVAN::IRecorderStatus {
public:
    // --- What the test sets ---------------------------------------------------
    std::int32_t deviceState = 2;
    // Returned as the second state. With the value 3 here and 2 in secondCheck, the list reports
    // device kind 2.
    std::int32_t mediaState = 2;
    bool firstCheck = true;
    std::int32_t secondCheck = 0;
    // While this is false, a list that is built publishes the building state and no songs, even
    // when entries exist.
    bool listReady = true;
    std::int32_t transport = 0;
    // -1: the number of audio files among the entries.
    std::int32_t fileCount = -1;
    std::uint32_t position = 0;
    std::uint32_t time = 0;
    // The position and time are written out even when this is a failure, so a test can check that
    // the list looks at the result.
    HResult positionResult = 0;
    // Capacity and used space are in kilobytes. Nothing keeps used below capacity, so a test can
    // set a contradictory pair.
    std::uint64_t capacity = 0;
    std::uint64_t used = 0;
    std::string deviceName;
    // Returned after the call has been logged, so a failing stop still appears in calls.
    HResult stopResult = 0;
    HResult recordResult = 0;
    std::vector<ZORVAN::RecorderEntry> entries;

    // --- What the list did ------------------------------------------------------
    std::vector<std::string> calls;
    // The format and start time of the last record call, which the text in calls leaves out.
    ZORVAN::RecorderFormat lastFormat;
    ZORVAN::ItemDateTime lastStart;

    void addEntry(std::int32_t kind, const std::string& name, std::int32_t playTime = 0,
                  const std::string& artist = std::string())
    {
        ZORVAN::RecorderEntry e;
        e.kind = kind;
        e.fileName = name;
        // The play time is the sixth entry value; the other values keep their defaults.
        e.entryValues[5] = playTime;
        e.artistName = artist;
        entries.push_back(e);
    }
    // Raises an event on the calling thread.
    void raise(std::int32_t event)
    {
        std::vector<ZORVAN::IKeyRecorderCallback*> copy;
        {
            // The callbacks are copied under the lock and called after it is released. A handler
            // may then add or remove callbacks, which would otherwise deadlock on this
            // non-recursive mutex. One removed during the round is still called from the copy.
            std::lock_guard<std::mutex> guard(m_lock);
            copy = m_callbacks;
        }
        for (ZORVAN::IKeyRecorderCallback* c : copy) {
            (void)c->onRecPlayEvent(event);
        }
    }
    // Raises an event from a second thread, as the recorder does.
    void raiseFromThread(std::int32_t event)
    {
        std::thread worker([this, event] { raise(event); });
        // Waiting here means that the handlers have returned before the test goes on. A handler
        // must not wait for the calling thread, as the two would block each other.
        worker.join();
    }
    std::size_t callbackCount()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_callbacks.size();
    }

    // --- IKeyRecorder / IRecorderDevice ---------------------------------------
    void addCallback(ZORVAN::IKeyRecorderCallback* callback) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_callbacks.push_back(callback);
    }
    void removeCallback(ZORVAN::IKeyRecorderCallback* callback) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Removes one registration: a callback added twice needs two removals, and an unknown one
        // is ignored. The loop ends at once because erase invalidates the iterator.
        for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it) {
            if (*it == callback) {
                m_callbacks.erase(it);
                break;
            }
        }
    }
    ZORVAN::IKeyRecorderStatus* getStatus() override { return this; }
    HResult changeDirectory(const std::string& name) override
    {
        calls.push_back("cd " + name);
        return 0;
    }
    HResult play(const std::string& fileName, bool start) override
    {
        // The start flag picks the word, so A.wav is logged as "play A.wav" or as "load A.wav".
        calls.push_back(std::string(start ? "play " : "load ") + fileName);
        return 0;
    }
    HResult pause() override
    {
        calls.push_back("pause");
        return 0;
    }
    HResult stop() override
    {
        calls.push_back("stop");
        return stopResult;
    }
    HResult record(const std::string& fileName, const ZORVAN::RecorderFormat& format, const std::string& title,
                   const std::string& artist, const ZORVAN::ItemDateTime& started) override
    {
        // The line has the form "record file title|artist", and the bar stays even when both texts
        // are empty.
        calls.push_back("record " + fileName + " " + title + "|" + artist);
        lastFormat = format;
        lastStart = started;
        return recordResult;
    }
    HResult setEntryFlags(const std::string& fileName, std::uint32_t flags) override
    {
        // The list writes back in entry order: the search starts after the
        // entry found last.
        const std::size_t n = entries.size();
        for (std::size_t k = 0; k < n; ++k) {
            // The index wraps round: with three entries and the second found last, the order is 2,
            // 0, 1. Files of the same name thus receive their flags one after the other. The
            // modulo also copes with a start beyond a list that has become shorter, and with no
            // entries the loop body does not run.
            const std::size_t i = (m_nextFlags + k) % n;
            if (entries[i].fileName == fileName) {
                entries[i].flags = flags;
                m_nextFlags = i + 1;
                return 0;
            }
        }
        return 0x80000000u;
    }

    // --- IKeyRecorderStatus / IRecorderStatus -----------------------------------
    std::int32_t getFirstState() override { return deviceState; }
    std::int32_t getSecondState() override { return mediaState; }
    bool isAvailable() override { return firstCheck; }
    std::int32_t getTransportState() override { return transport; }
    std::int32_t getSecondMediaCheck() override { return secondCheck; }
    bool isListReady() override { return listReady; }
    std::int32_t getFileCount() override
    {
        // Zero counts as a set value too; a negative number falls through to counting the entries.
        if (fileCount >= 0) {
            return fileCount;
        }
        std::int32_t n = 0;
        for (const ZORVAN::RecorderEntry& e : entries) {
            // Kinds 4 and 5 are the audio files. A folder of kind 2 is left out here but included
            // in getEntryCount.
            n += e.kind == 4 || e.kind == 5 ? 1 : 0;
        }
        return n;
    }
    std::int32_t getEntryCount() override { return static_cast<std::int32_t>(entries.size()); }
    HResult getEntry(std::int32_t index, ZORVAN::RecorderEntry* out) override
    {
        // The index is tested for being negative before the cast, which would turn -1 into a huge
        // number.
        if (index < 0 || static_cast<std::size_t>(index) >= entries.size() || out == nullptr) {
            return 0x80000000u;
        }
        *out = entries[static_cast<std::size_t>(index)];
        return 0;
    }
    HResult getPlayPosition(std::uint32_t* outPosition, std::uint32_t* outTime) override
    {
        *outPosition = position;
        *outTime = time;
        return positionResult;
    }
    HResult getStorageSpace(std::uint64_t* outCapacity, std::uint64_t* outUsed) override
    {
        *outCapacity = capacity;
        *outUsed = used;
        return 0;
    }
    HResult getDeviceName(std::string* out) override
    {
        *out = deviceName;
        return 0;
    }

private:
    std::mutex m_lock;
    std::vector<ZORVAN::IKeyRecorderCallback*> m_callbacks;
    std::size_t m_nextFlags = 0;
};

}  // namespace RecorderTest

#pragma once

// A recorder stand-in behind the key services (test builds only): one
// folder of entries the test writes, the flags the list stores back, the
// calls the list makes, events raised from this or a second thread; and the
// fixture that publishes it over the QZ6 memory and a console GUI system
// with the recorder's views as recording views.

#include "Service/RecorderDevice.h"
#include "Service/RecorderItemCacheList.h"

#include "ZorvanProductInfo.h"

#include "faderbank_DCAChList.h"
#include "wmsg_WarningManager.h"
#include "zorvancore_test_support.h"
#include "zorvangui_app.h"
#include "zorvangui_test_support.h"

#include <QSignalSpy>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace RecorderTest {

class RecorderStandIn : public ZORVAN::IRecorderDevice, public ZORVAN::IRecorderStatus {
public:
    // --- What the test sets ---------------------------------------------------
    std::int32_t deviceState = 2;
    std::int32_t mediaState = 2;
    bool firstCheck = true;
    std::int32_t secondCheck = 0;
    bool listReady = true;
    std::int32_t transport = 0;
    // -1: the number of audio files among the entries.
    std::int32_t fileCount = -1;
    std::uint32_t position = 0;
    std::uint32_t time = 0;
    HResult positionResult = 0;
    std::uint64_t capacity = 0;
    std::uint64_t used = 0;
    std::string deviceName;
    HResult stopResult = 0;
    HResult recordResult = 0;
    std::vector<ZORVAN::RecorderEntry> entries;

    // --- What the list did ------------------------------------------------------
    std::vector<std::string> calls;
    ZORVAN::RecorderFormat lastFormat;
    ZORVAN::ItemDateTime lastStart;

    void addEntry(std::int32_t kind, const std::string& name, std::int32_t playTime = 0,
                  const std::string& artist = std::string())
    {
        ZORVAN::RecorderEntry e;
        e.kind = kind;
        e.fileName = name;
        e.entryValues[5] = playTime;
        e.artistName = artist;
        entries.push_back(e);
    }
    // Raises an event on the calling thread.
    void raise(std::int32_t event)
    {
        std::vector<ZORVAN::IKeyRecorderCallback*> copy;
        {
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
        calls.push_back("record " + fileName + " " + title + "|" + artist);
        lastFormat = format;
        lastStart = started;
        return recordResult;
    }
    HResult setEntryFlags(const std::string& fileName, std::uint32_t flags) override
    {
        for (ZORVAN::RecorderEntry& e : entries) {
            if (e.fileName == fileName) {
                e.flags = flags;
            }
        }
        return 0;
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
        if (fileCount >= 0) {
            return fileCount;
        }
        std::int32_t n = 0;
        for (const ZORVAN::RecorderEntry& e : entries) {
            n += e.kind == 4 || e.kind == 5 ? 1 : 0;
        }
        return n;
    }
    std::int32_t getEntryCount() override { return static_cast<std::int32_t>(entries.size()); }
    HResult getEntry(std::int32_t index, ZORVAN::RecorderEntry* out) override
    {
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
};

// Warnings raised while a test runs, by identifier, with their texts.
class RecorderWarnings : public WMSG::IWarningMessageCallback {
public:
    RecorderWarnings() { (void)WMSG::WarningManager::getInstance().addCallback(this); }
    ~RecorderWarnings() override { (void)WMSG::WarningManager::getInstance().removeCallback(this); }
    HResult onWarning(const char* identifier, int, int, const char* text) override
    {
        ++raised[identifier];
        texts[identifier] = text != nullptr ? text : "";
        return 0;
    }
    int count(const char* id) const
    {
        const auto it = raised.find(id);
        return it == raised.end() ? 0 : it->second;
    }
    std::map<std::string, int> raised;
    std::map<std::string, std::string> texts;
};

// The QZ6 memory, a console GUI system with recording views of the
// recorder's dialogs, and the stand-in published as the keys' recorder. The
// GUI comes first: the shared list, built when the console GUI registers,
// must never take the stand-in.
class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        ASSERT_EQ(memory.result, 0u);
        ZgTest::resetLogs();
        gui = std::make_unique<ZgTest::TestConsoleGUI>();
        screen = std::make_unique<ZgTest::Screen>(
            gui.get(), QStringList{QStringLiteral("View_ConfirmRecorder"), QStringLiteral("View_KeyboardRecorder"),
                                   QStringLiteral("View_FxSelectType"),
                                   QStringLiteral("View_KeyboardAuthorization"),
                                   QStringLiteral("View_ConfirmProgressBarSaveLoad")});
        warnings = std::make_unique<RecorderWarnings>();
        saved = ZORVAN::getKeyServices();
        ZORVAN::KeyServices services = saved;
        services.recorder = &recorder;
        ZORVAN::setKeyServices(services);
    }
    void TearDown() override
    {
        list.reset();
        ZORVAN::setKeyServices(saved);
        warnings.reset();
        screen.reset();
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
    }
    // A list over the stand-in, publishing into the Status field.
    ZORVAN::RecorderItemCacheList& makeList(bool publish = true)
    {
        list = std::make_unique<ZORVAN::RecorderItemCacheList>(publish, 0, 0, 0);
        return *list;
    }
    // The names of the rows in order, with "*" for a marked row.
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> names;
        for (const ZORVAN::RecorderItemCache& r : list->rows) {
            names.push_back(r.fileName + (r.isMarked() ? "*" : ""));
        }
        return names;
    }
    // Raises an event from a second thread and waits until the list has
    // handled it.
    void event(std::int32_t type)
    {
        QSignalSpy handled(list.get(), &ZORVAN::RecorderItemCacheList::notifyRecPlay);
        recorder.raiseFromThread(type);
        ASSERT_TRUE(handled.count() > 0 || handled.wait(5000));
        QCoreApplication::processEvents();
    }
    std::int64_t status(const char* path, std::initializer_list<std::uint32_t> indices = {0, 0, 0, 0})
    {
        return memory.num(7, path, indices);
    }
    std::string statusText(const char* path, std::initializer_list<std::uint32_t> indices = {0, 0, 0, 0})
    {
        return memory.text(7, path, indices);
    }

    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, true};
    std::unique_ptr<ZgTest::TestConsoleGUI> gui;
    std::unique_ptr<ZgTest::Screen> screen;
    std::unique_ptr<RecorderWarnings> warnings;
    RecorderStandIn recorder;
    ZORVAN::KeyServices saved;
    std::unique_ptr<ZORVAN::RecorderItemCacheList> list;
};

}  // namespace RecorderTest

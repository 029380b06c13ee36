#pragma once

#include "AbstractThread.h"
#include "SystemThread.h"
#include "ThreadRepository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tmstest {

// Every bounded wait of the tests: long enough for a loaded CI machine.
constexpr std::chrono::milliseconds kWait{30000};

// The OS layer is initialised once for the whole test program (see
// tms_test_env.cpp): other users of the layer keep objects they made on
// first use, which must not go stale between tests. Each test gets its own
// repository (with the 10 ms timer) and null thread.
class TmsFixture : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(TMS::createThreadRepository(), 0u); }
  void TearDown() override { (void)TMS::destroyThreadRepository(); }
};

// Events recorded by test threads, in the order they happened.
class Recorder {
public:
  void add(const std::string& event) {
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_Events.push_back(event);
    }
    m_Changed.notify_all();
  }

  std::vector<std::string> events() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Events;
  }

  bool has(const std::string& event) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return std::find(m_Events.begin(), m_Events.end(), event) != m_Events.end();
  }

  std::size_t count(const std::string& event) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<std::size_t>(std::count(m_Events.begin(), m_Events.end(), event));
  }

  // Waits (bounded) until the event has been recorded.
  bool waitFor(const std::string& event) {
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, kWait, [&] {
      return std::find(m_Events.begin(), m_Events.end(), event) != m_Events.end();
    });
  }

  // Position of the first occurrence, or -1.
  int indexOf(const std::string& event) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    auto it = std::find(m_Events.begin(), m_Events.end(), event);
    return it == m_Events.end() ? -1 : static_cast<int>(it - m_Events.begin());
  }

private:
  mutable std::mutex m_Lock;
  std::condition_variable m_Changed;
  std::vector<std::string> m_Events;
};

// A gate a handler can be held at (bounded) until the test opens it.
class Gate {
public:
  void open() {
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_Open = true;
    }
    m_Changed.notify_all();
  }
  void pass() {
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Changed.wait_for(lock, kWait, [&] { return m_Open; });
  }

private:
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  bool m_Open = false;
};

// Waits (bounded) until pred holds, polling every millisecond.
inline bool waitUntil(const std::function<bool()>& pred) {
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    TMS::AbstractThread::sleep(1);
  }
  return true;
}

// The log lines of a thread.
inline std::vector<std::string> logLines(TMS::AbstractThread& thread) {
  std::vector<std::string> lines;
  const std::uint32_t n = thread.getLogger().getCount();
  for (std::uint32_t i = 0; i < n; ++i) {
    char buffer[256];
    if (thread.getLogger().getLine(i, buffer, sizeof(buffer)) == 0) lines.emplace_back(buffer);
  }
  return lines;
}

inline std::size_t countLogLines(TMS::AbstractThread& thread, const std::string& text) {
  std::size_t n = 0;
  for (const std::string& line : logLines(thread)) {
    if (line.find(text) != std::string::npos) ++n;
  }
  return n;
}

inline const TMS::MessageParameterMap& noParameters() { return TMS::AbstractMessage::getEmptyParameterMap(); }

// A worker thread that records what its handlers see as "<name>:<event>".
class RecordingThread : public TMS::AbstractThread {
public:
  RecordingThread(std::uint32_t capacity, Recorder* recorder) : AbstractThread(capacity), m_Recorder(recorder) {}
  ~RecordingThread() override {
    if (getTaskId() != -1) (void)release();
  }

  HResult init(const char* name, std::uint8_t stage = 0, std::uint32_t tickPeriod = 0) {
    if (getStatus() == TMS::STATUS_UNINITIALIZED) m_Tag = name;
    return initialize(name, 0, stage, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE, TMS::DEFAULT_LOG_LINES,
                      tickPeriod, noParameters());
  }

  std::function<void(const TMS::AbstractMessage&)> onMessage;   // runs after recording
  std::function<void()> onFinal;                                 // runs after recording
  std::function<void()> onSysInfo;                               // runs instead of the base line

protected:
  HResult onInitialize(const TMS::MessageParameterMap& p) override {
    record("init");
    return AbstractThread::onInitialize(p);
  }
  HResult onChangeStatus(std::int32_t status, const TMS::MessageParameterMap& p) override {
    record(std::string("status:") + getStatusName(status));
    return AbstractThread::onChangeStatus(status, p);
  }
  HResult onUserEvent(std::uint32_t bit) override {
    record("user:" + std::to_string(bit));
    return 0;
  }
  HResult onReceiveMessage(const TMS::AbstractMessage& message) override {
    record("msg:" + std::to_string(message.getCommandId()));
    if (onMessage) onMessage(message);
    return AbstractThread::onReceiveMessage(message);
  }
  HResult onChangeSystemInfo() override {
    if (onSysInfo) onSysInfo();
    return AbstractThread::onChangeSystemInfo();
  }
  HResult onFinalize() override {
    record("final");
    if (onFinal) onFinal();
    return AbstractThread::onFinalize();
  }

  void record(const std::string& what) { m_Recorder->add(m_Tag + ":" + what); }

private:
  Recorder* m_Recorder;
  std::string m_Tag;
};

} // namespace tmstest

#pragma once

// The editor's side of a loopback link for tests: a ServerUnit driven by its
// own thread as the "Sync" thread drives it, and a bounded wait.

#include "comctrl_ConsolePeer.h"
#include "comctrl_ServerUnit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Polls a condition with a bounded wait; the verdict is the condition.
inline bool loopWaitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// The editor's side: a ComControl::ServerUnit driven by its own thread as the "Sync"
// thread drives it.
//
// The runner thread and the event filter reach the editor through small
// forwarders; the unit's observer calls (connection events and
// synchronisation ends) reach this object itself, whose class is final: no
// derived destructor rewrites its virtual table pointer while the runner,
// stopped only by ~LoopEditor, may still call it. What a test would add by
// deriving it is built in: waitOnline tells when a synchronisation's end
// found the first onlineChannels memory channels online.
class LoopEditor final : public ComControl::IUnitRunnerClient,
                         public ComControl::IUnitConnectObserver,
                         public ComControl::IEventExecutor {
public:
  // The unit's thread. start takes the editor as its client, as a
  // ComControl::UnitRunner does, and runs it through the forwarder.
  class Runner : public ComControl::UnitRunner {
  public:
    explicit Runner(LoopEditor* editor) : m_Forward(editor) {}
    void start(ComControl::IUnitRunnerClient*) { ComControl::UnitRunner::start(&m_Forward); }

  private:
    class Forward final : public ComControl::IUnitRunnerClient {
    public:
      explicit Forward(LoopEditor* editor) : m_pEditor(editor) {}
      void onSocketEvents() override { m_pEditor->pumpSocketEvents(); }
      void onTick(std::uint32_t elapsed) override { m_pEditor->tick(elapsed); }

    private:
      LoopEditor* m_pEditor;
    };
    Forward m_Forward;
  };

  explicit LoopEditor(std::uint32_t onlineChannels = 0)
      : runner(this), filter(&m_EventForward, ComControl::editorAcceptedEvents()), m_EventForward(this),
        m_OnlineChannels(onlineChannels)
  {
  }
  ~LoopEditor() override
  {
    (void)runner.invoke([this] { (void)unit.disconnect(); });
    runner.stop();
  }
  void onSocketEvents() override { pumpSocketEvents(); }
  void onTick(std::uint32_t elapsed) override { tick(elapsed); }
  void onConnected(int) override { connected = true; }
  void onConnectFailed(int) override {}
  void onDisconnected(int) override { connected = false; }
  void onSyncFinished(int) override
  {
    if (m_OnlineChannels == 0) return;
    for (std::uint32_t i = 0; i < m_OnlineChannels; ++i) {
      int state = -1;
      if (unit.getMmsState(i, &state) != 0 || state != 2) return;
    }
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    if (!m_Online) m_OnlineAt = now;
    m_Online = true;
    m_OnlineChanged.notify_all();
  }
  // When the unit's thread first found the channels online since the last
  // resetOnline (valid once waitOnline answered true).
  std::chrono::steady_clock::time_point onlineAt()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return m_OnlineAt;
  }
  // Whether a synchronisation's end found the channels online (since the
  // last resetOnline), waiting at most timeoutMs. false at once when the
  // start asked for by startSyncs failed.
  bool waitOnline(int timeoutMs)
  {
    std::unique_lock<std::mutex> lock(mutex);
    return m_OnlineChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return m_Online || m_StartFailed; }) &&
           m_Online;
  }
  void resetOnline()
  {
    std::lock_guard<std::mutex> lock(mutex);
    m_Online = false;
    m_StartFailed = false;
  }
  // Starts the synchronisation of the first channels memory channels from
  // the console on the unit's thread, on its next pass, and returns without
  // waiting for it: the caller then waits with waitOnline and is woken once,
  // at the end, as a thread that leaves the unit's thread alone meanwhile
  // (a call through the runner would wake the caller again just after the
  // start, to run beside the synchronisation).
  void startSyncs(std::uint32_t channels)
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      m_Online = false;
      m_StartFailed = false;
      m_PendingStart = channels;
    }
    runner.wakeup(0, nullptr);
  }
  // When the unit's thread began the pass of the last startSyncs.
  std::chrono::steady_clock::time_point startedAt()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return m_StartedAt;
  }
  HResult execute(std::uint32_t, const char* name, const char*) override { return recordEvent(name); }
  bool sawEvent(const std::string& name)
  {
    std::lock_guard<std::mutex> lock(mutex);
    return std::find(events.begin(), events.end(), name) != events.end();
  }
  HResult call(const std::function<HResult()>& f)
  {
    HResult r = 0x80000000u;
    if (!runner.invoke([&] { r = f(); })) return 0x80000000u;
    return r;
  }

  Runner runner;
  ComControl::ServerUnit unit;
  ComControl::FilteredEventExecutor filter;
  std::atomic<bool> connected{false};
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<std::unique_ptr<ComControl::FileAccessor>> accessors;

private:
  void pumpSocketEvents()
  {
    if (!unit.isInitialised()) return;
    std::uint32_t start = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      start = m_PendingStart;
      m_PendingStart = 0;
      if (start > 0) m_StartedAt = std::chrono::steady_clock::now();
    }
    HResult started = 0;
    for (std::uint32_t i = 0; i < start && started == 0; ++i) started = unit.startMmsSync(i, 2);
    if (started != 0) {
      std::lock_guard<std::mutex> lock(mutex);
      m_StartFailed = true;
      m_OnlineChanged.notify_all();
    }
    (void)unit.processSocketEvents();
    (void)unit.process(0);
  }
  void tick(std::uint32_t elapsed)
  {
    if (!unit.isInitialised()) return;
    (void)unit.process(elapsed);
    (void)unit.sendMmsChanges();
  }
  HResult recordEvent(const char* name)
  {
    std::lock_guard<std::mutex> lock(mutex);
    events.emplace_back(name);
    return 0;
  }
  class EventForward final : public ComControl::IEventExecutor {
  public:
    explicit EventForward(LoopEditor* editor) : m_pEditor(editor) {}
    HResult execute(std::uint32_t, const char* name, const char*) override { return m_pEditor->recordEvent(name); }

  private:
    LoopEditor* m_pEditor;
  };
  EventForward m_EventForward;
  std::uint32_t m_OnlineChannels;
  std::condition_variable m_OnlineChanged;
  bool m_Online = false;
  bool m_StartFailed = false;
  std::uint32_t m_PendingStart = 0;
  std::chrono::steady_clock::time_point m_StartedAt;
  std::chrono::steady_clock::time_point m_OnlineAt;
};


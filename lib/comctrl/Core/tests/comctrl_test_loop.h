#pragma once

// The editor's side of a loopback link for tests: a ServerUnit driven by its
// own thread as the "Sync" thread drives it, and a bounded wait.

#include "comctrl_ConsolePeer.h"
#include "comctrl_ServerUnit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
class LoopEditor : public ComControl::IUnitRunnerClient, public ComControl::IUnitConnectObserver, public ComControl::IEventExecutor {
public:
  LoopEditor() : filter(this, ComControl::editorAcceptedEvents()) {}
  ~LoopEditor() override
  {
    (void)runner.invoke([this] { (void)unit.disconnect(); });
    runner.stop();
  }
  void onSocketEvents() override
  {
    if (!unit.isInitialised()) return;
    (void)unit.processSocketEvents();
    (void)unit.process(0);
  }
  void onTick(std::uint32_t elapsed) override
  {
    if (!unit.isInitialised()) return;
    (void)unit.process(elapsed);
    (void)unit.sendMmsChanges();
  }
  void onConnected(int) override { connected = true; }
  void onConnectFailed(int) override {}
  void onDisconnected(int) override { connected = false; }
  void onSyncFinished(int) override {}
  HResult execute(std::uint32_t, const char* name, const char*) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    events.emplace_back(name);
    return 0;
  }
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

  ComControl::UnitRunner runner;
  ComControl::ServerUnit unit;
  ComControl::FilteredEventExecutor filter;
  std::atomic<bool> connected{false};
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<std::unique_ptr<ComControl::FileAccessor>> accessors;
};


#pragma once

// What the command-module tests share: a console on a byte channel that the
// test types into, a capture of the process-wide debug output, and a
// stand-in thread that records the messages a module sends it.

#include "dbgc_ModuleTable.h"
#include "dbgc_console.h"

#include "AbstractThread.h"
#include "ThreadMessage.h"
#include "ThreadRepository.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dbgctest {

// A console channel fed from a string; everything written is kept.
class CapturingChannel : public DBGC::IDebugConsoleLowIO {
 public:
  HResult initialize(DBGC::IDebugConsoleLowIOCallback* console) override {
    m_console = console;
    return 0;
  }
  HResult finalize() override { return 0; }
  HResult query() override { return 0; }
  HResult read(char* buffer, std::uint32_t size, std::uint32_t* received) override {
    *received = 0;
    if (size != 0 && !input.empty()) {
      buffer[0] = input[0];
      input.erase(0, 1);
      *received = 1;
    }
    return 0;
  }
  HResult write(const char* data, std::uint32_t size, std::uint32_t* written) override {
    output.append(data, size);
    *written = size;
    return 0;
  }
  HResult flush() override { return 0; }
  HResult process() override { return m_console->onInputAvailable(this); }
  std::string input;
  std::string output;

 private:
  DBGC::IDebugConsoleLowIOCallback* m_console = nullptr;
};

// A console with the module table on a capturing channel. run types one line
// (with its return) and answers what the console wrote for it, prompt
// included.
class TypedConsole {
 public:
  TypedConsole() {
    std::uint32_t count = 0;
    const DBGC::CommandModule* modules = DBGC::getCommandModules(&count);
    result = m_console.initialize(nullptr, &m_channel, modules, count);
  }
  ~TypedConsole() { (void)m_console.finalize(); }
  TypedConsole(const TypedConsole&) = delete;
  TypedConsole& operator=(const TypedConsole&) = delete;

  std::string run(const std::string& line) {
    m_channel.output.clear();
    m_channel.input = line + "\r";
    (void)m_console.process();
    return m_channel.output;
  }
  DBGC::DebugConsole* console() { return &m_console; }
  HResult result = 0x80000000u;

 private:
  CapturingChannel m_channel;
  DBGC::DebugConsole m_console;
};

// The process-wide debug output, switched on and recorded while this lives.
class OutputCapture : public DBGC::IOutputChannel {
 public:
  OutputCapture() {
    dbgc_setEnabled(true);
    result = dbgc_addOutputChannel(this);
  }
  ~OutputCapture() override {
    (void)dbgc_removeOutputChannel(this);
    dbgc_setEnabled(false);
  }
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  HResult write(const char* data, std::uint32_t length) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_text.append(data, length);
    return 0;
  }
  std::string take() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::string out;
    out.swap(m_text);
    return out;
  }
  HResult result = 0x80000000u;

 private:
  std::mutex m_lock;
  std::string m_text;
};

// One received message: its command id and its fields as texts.
struct ReceivedMessage {
  std::int32_t commandId = 0;
  std::int32_t messageClass = 0;
  std::map<std::string, std::string> fields;
};

// A named thread that records every application message it gets.
class RecordingThread : public TMS::AbstractThread {
 public:
  explicit RecordingThread(std::uint32_t queueCapacity = 32) : AbstractThread(queueCapacity) {}
  ~RecordingThread() override {
    if (getTaskId() != -1) {
      (void)release();
    }
  }
  // Initialises and starts the thread under name; 0 on success.
  HResult begin(const char* name) {
    HResult r = initialize(name, 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE, TMS::DEFAULT_LOG_LINES, 0,
                           TMS::AbstractMessage::getEmptyParameterMap());
    if (hlib_failed(r)) {
      return r;
    }
    return start(TMS::AbstractMessage::getEmptyParameterMap());
  }
  std::vector<ReceivedMessage> messages() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
  }
  bool waitForCount(std::size_t count) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_messages.size() >= count; });
  }

 protected:
  HResult onReceiveMessage(const TMS::AbstractMessage& message) override {
    ReceivedMessage r;
    r.commandId = message.getCommandId();
    r.messageClass = message.getMessageClass();
    for (const auto& entry : message.getParameters()) {
      const char* text = entry.second.toString();
      r.fields[entry.first] = text != nullptr ? text : std::to_string(entry.second.toInt());
    }
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_messages.push_back(r);
    }
    m_changed.notify_all();
    return 0;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<ReceivedMessage> m_messages;
};

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace dbgctest

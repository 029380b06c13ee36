#pragma once

#include "dbgc_DebugConsole.h"
#include "dbgc_LowIOEtherServer.h"
#include "dbgc_LowIOQtGUI.h"

#include "AbstractThread.h"

#include <cstdint>

// The debug-console thread: two consoles with one command-module table, one
// on the console window's channel (bound by initialize) and one on the TCP
// channel (bound by startEtherConsole, released by stopEtherConsole).
// Construction switches the process-wide debug output on and registers both
// channels with it; destruction switches it off again.
//
// Threads: the consoles, their process calls and every module command run
// in this thread (user events 16 and 17); the window channel is fed from the
// Qt main thread and the TCP channel woken from the socket service's thread.
// What the TCP channel must do at a set time (a key wait's end, a refused
// client's close, a refusal-log line) runs here too: after each pass of the
// TCP console the thread's wait deadline is set to the channel's next due
// time, and the channel is processed when it comes.
namespace DBGC {

class DebugConsoleThread : public TMS::AbstractThread, public IDebugConsoleCallback {
 public:
  static constexpr int kDefaultPort = 50002;
  static constexpr std::uint32_t kGuiEvent = 16;
  static constexpr std::uint32_t kTcpEvent = 17;

  // modules: the command-module table (not owned, kept alive by the caller).
  // port: the TCP console's port (0: a free port, for tests).
  DebugConsoleThread(const CommandModule* modules, std::uint32_t moduleCount, int port = kDefaultPort);
  ~DebugConsoleThread() override;

  // The base's initialize (its failure answered unchanged), then the window
  // console is bound (banner and prompt at once); 0x80000000 (logged) when
  // that fails.
  HResult initialize(const char* name, std::int16_t priority, std::uint8_t startStage, std::uint32_t stackSize,
                     std::uint32_t heapSize, std::uint32_t logSize, std::uint32_t tickPeriodMs,
                     const TMS::MessageParameterMap& parameters) override;

  // Binds the TCP console (the port opens); 0x80000000 (logged) on failure,
  // the console then staying bound until stopEtherConsole.
  HResult startEtherConsole();
  // Releases the TCP console (the port closes); 0x80000000 (logged) when it
  // was not started.
  HResult stopEtherConsole();

  // IDebugConsoleCallback: raises user event 16 (window) or 17 (TCP).
  HResult onConsoleWakeup(DebugConsole* console) override;

  // Banner texts of both consoles (before initialize).
  void setBanner(const DebugConsoleBanner& banner);

  LowIOQtGUI* getGuiChannel() { return &m_guiChannel; }
  LowIOEtherServer* getTcpChannel() { return &m_tcpChannel; }
  DebugConsole* getGuiConsole() { return &m_guiConsole; }
  DebugConsole* getTcpConsole() { return &m_tcpConsole; }

 protected:
  // Ends the thread's loop and closes the TCP channel's socket: afterwards
  // no other thread calls into this object (the socket service wakes the
  // channel from its own thread until the socket is gone). The destructor
  // of the most derived class calls it first, before a base class's
  // destructor changes the object under a call; this class's destructor
  // does for a thread of this class itself. Not from this thread.
  void stopServing();

  HResult onUserEvent(std::uint32_t bit) override;
  // The TCP channel's due time has come: it is processed.
  HResult onWaitDeadline() override;

 private:
  // The wait deadline follows the TCP channel's next due time (own task).
  void scheduleTcpChannel();

  const CommandModule* m_modules;
  std::uint32_t m_moduleCount;
  DebugConsole m_guiConsole;
  DebugConsole m_tcpConsole;
  LowIOQtGUI m_guiChannel;
  LowIOEtherServer m_tcpChannel;
};

}  // namespace DBGC

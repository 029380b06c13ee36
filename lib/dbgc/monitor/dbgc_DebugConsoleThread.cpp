/*
 * Serves two consoles from one thread by turning channel wakeups into user events. A wakeup
 * reaches onConsoleWakeup, which only raises an event; onUserEvent then processes the matching
 * console in this thread. After TCP work scheduleTcpChannel renews the wait deadline, and
 * onWaitDeadline processes the channel when that time comes. The consoles share the command table,
 * but each has its own current module, edit line and history.
 */
#include "dbgc_DebugConsoleThread.h"

#include "dbgc_DataLogger.h"
#include "dbgc_console.h"

namespace DBGC {

DebugConsoleThread::DebugConsoleThread(const CommandModule* modules, std::uint32_t moduleCount, int port)
    : TMS::AbstractThread(1), m_modules(modules), m_moduleCount(moduleCount), m_tcpChannel(port) {
  (void)DataLogger::instance().initialize(0, 300, 1000);
  dbgc_setEnabled(true);
  (void)dbgc_addLowIO(&m_guiChannel);
  (void)dbgc_addLowIO(&m_tcpChannel);
}

// Results are ignored because a console that was never bound answers 0x80000000. The TCP channel's
// finalize can run more than once here, through stopServing and again through a bound
// m_tcpConsole, so it has to tolerate repetition.
DebugConsoleThread::~DebugConsoleThread() {
  // The loop runs the consoles: it ends before they go.
  stopServing();
  (void)dbgc_finalize();
  (void)DataLogger::instance().finalize();
  (void)m_tcpConsole.finalize();
  (void)m_guiConsole.finalize();
}

void DebugConsoleThread::stopServing() {
  // The loop ends before the channel closes, so no event or deadline processes the TCP channel
  // while its socket goes away.
  if (getTaskId() != -1) {
    (void)release();
  }
  (void)m_tcpChannel.finalize();
}

HResult DebugConsoleThread::initialize(const char* name, std::int16_t priority, std::uint8_t startStage,
                                       std::uint32_t stackSize, std::uint32_t heapSize, std::uint32_t logSize,
                                       std::uint32_t tickPeriodMs, const TMS::MessageParameterMap& parameters) {
  const HResult r =
      TMS::AbstractThread::initialize(name, priority, startStage, stackSize, heapSize, logSize, tickPeriodMs, parameters);
  if (hlib_failed(r)) {
    return r;
  }
  if (hlib_failed(m_guiConsole.initialize(this, &m_guiChannel, m_modules, m_moduleCount))) {
    (void)log("[E] DebugConsoleThread::initialize - Cannot initialize 'DebugConsole for Qt GUI'!\n");
    return 0x80000000u;
  }
  return 0;
}

// A second start while bound fails and is logged, but leaves the running console as it was.
HResult DebugConsoleThread::startEtherConsole() {
  const HResult r = m_tcpConsole.initialize(this, &m_tcpChannel, m_modules, m_moduleCount);
  if (hlib_failed(r)) {
    (void)log("[E] DebugConsoleThread::startEtherConsole - Cannot initialize 'DebugConsole for TCP Server'!\n");
    return 0x80000000u;
  }
  return r;
}

// A TCP event raised before the stop may still arrive; process then answers 0x80000000, which
// onUserEvent ignores.
HResult DebugConsoleThread::stopEtherConsole() {
  const HResult r = m_tcpConsole.finalize();
  if (hlib_failed(r)) {
    (void)log("[E] DebugConsoleThread::stopEtherConsole - Cannot finalize 'DebugConsole for TCP Server'!\n");
    return 0x80000000u;
  }
  return r;
}

HResult DebugConsoleThread::onConsoleWakeup(DebugConsole* console) {
  if (console == &m_guiConsole) {
    (void)setUserEvent(kGuiEvent);
  } else if (console == &m_tcpConsole) {
    (void)setUserEvent(kTcpEvent);
  }
  return 0;
}

HResult DebugConsoleThread::onUserEvent(std::uint32_t bit) {
  if (bit == kGuiEvent) {
    (void)m_guiConsole.process();
  } else if (bit == kTcpEvent) {
    (void)m_tcpConsole.process();
    scheduleTcpChannel();
  }
  return 0;
}

HResult DebugConsoleThread::onWaitDeadline() {
  // The channel itself, also while its console is stopped: a refusal-log
  // line still owed is written and the deadline then ends.
  (void)m_tcpChannel.process();
  scheduleTcpChannel();
  return 0;
}

void DebugConsoleThread::scheduleTcpChannel() {
  std::uint32_t due = 0;
  if (m_tcpChannel.getProcessDeadline(&due)) {
    setWaitDeadline(due);
  } else {
    clearWaitDeadline();
  }
}

// Each console keeps its own copy and reads it in onConnected, so a later change shows only at the
// next connection.
void DebugConsoleThread::setBanner(const DebugConsoleBanner& banner) {
  m_guiConsole.setBanner(banner);
  m_tcpConsole.setBanner(banner);
}

}  // namespace DBGC

#pragma once

#include "dbgc_DebugConsoleThread.h"

#include <string>

class QObject;

// The thread "DebugConsole" of the console core: the debug console served on
// the console window of the GUI system and, while the system information
// "DebugState" is on, on a TCP server (port 50002, on the loopback address
// unless "SystemSetting.ini" names another in [Setting] DebugConsoleAddress;
// on any other address only with a key of 16 characters or more in
// [Setting] DebugConsoleKey, which a client must send as its first line,
// within the channel's key wait: a client that does not is closed, and
// clients waiting for their key hold at most a few places per address, so
// they cannot keep the owner out). A key that is not used (in a settings
// file that other accounts can read, cut short by the settings reader, too
// short) keeps the console on the loopback address, and its start says why.
// [Setting] DebugState=1 of "SystemSetting.ini" is a developer's switch for
// a program whose about screen is out of reach (the editor): once the thread
// runs under its parent, it turns "DebugState" on for every thread.
//
// The window is found through the Qt object named "GUISystem" (a descendant
// of the application object): its invokable getDebugConsoleWindow answers the
// window, whose signal keyInput(QByteArray) feeds the console and whose slot
// output(QByteArray) shows what the console prints. Without GUI system or
// window the console runs unconnected.
//
// Threads: constructed in the thread that builds the "System" thread's
// children (the Qt main thread in the editor); onChangeSystemInfo runs in
// this thread.
namespace ZORVAN {

class ZorvanDebugConsoleThread : public DBGC::DebugConsoleThread {
 public:
  // port: the TCP console's port (0: a free port, for tests).
  explicit ZorvanDebugConsoleThread(int port = DBGC::DebugConsoleThread::kDefaultPort);
  ~ZorvanDebugConsoleThread() override;

  // True when the window channel was wired to a console window.
  [[nodiscard]] bool isWindowConnected() const { return m_windowConnected; }

 protected:
  // After the default handling: "DebugState" turning on starts the TCP
  // console, turning off stops it; the same truth value again changes nothing.
  // "MMSState" 2 (the memory fields closing) releases the facade that the
  // memory module "Mms" keeps selected. The first call under a parent turns
  // "DebugState" on when the settings file asks for it.
  HResult onChangeSystemInfo() override;

 private:
  bool m_debugStateOn = false;
  bool m_debugStateAtStart = false;
  bool m_windowConnected = false;
};

// [Setting] DebugState of "SystemSetting.ini" in the working directory is
// "1": "DebugState" is to be turned on when the thread starts.
[[nodiscard]] bool readDebugStateSetting();

// The address the TCP console listens on: [Setting] DebugConsoleAddress of
// "SystemSetting.ini" in the working directory, else "127.0.0.1".
[[nodiscard]] std::string readDebugConsoleListenAddress();

// The key a client of the TCP console must send first when it listens on an
// address other than loopback: [Setting] DebugConsoleKey of
// "SystemSetting.ini" in the working directory, else empty (none: the
// console then listens on loopback alone). Only from a regular file (not a
// symbolic link) of this user that no other account can read or write (mode
// 0600 or 0400), opened once, checked as opened and read from that opening
// by the settings file's own reader, with its rules and its bound on the
// size (a file it refuses gives no key). Not used either: a key line whose
// value that reader cuts short ('#', ';' or a NUL byte in it). A key that is
// not used gives empty, and *refusedBecause, when given, says why (it never
// holds the key); it is emptied otherwise.
[[nodiscard]] std::string readDebugConsoleAccessKey(std::string* refusedBecause = nullptr);

// The console window of the object named "GUISystem" below the application
// object (through its invokable getDebugConsoleWindow), or null.
[[nodiscard]] QObject* findDebugConsoleWindow();

}  // namespace ZORVAN

#pragma once

#include "dbgc_DebugConsoleIF.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <mutex>

Q_DECLARE_INTERFACE(DBGC::IDebugConsoleLowIO, "IDebugConsoleLowIO")

// The console window's channel: key input arrives through onKeyInput (Qt main
// thread), console output leaves through sendString, always emitted in the
// channel's own thread (the window's, which runs an event loop). write runs
// in any thread: in the channel's thread it emits at once; in another it
// appends to the output buffer and posts one delivery, which takes the whole
// buffer in the channel's thread and emits it. After a delivery that emitted
// something, what other threads write in the next kDeliveryPauseMs (never
// less: the pause's timer is precise) goes out in one delivery at its end:
// a burst of lines (a synchronisation logs one per field) wakes the
// channel's thread once, not once per line, so it does not compete with
// the writers for the processor. The bytes so pass between the
// threads under the channel's own lock, never through a buffer that Qt's
// queued signal shares between them.
//
// The system's texts are UTF-8; the window shows Shift-JIS (code page 932).
// write converts: each UTF-8 character becomes its code page 932 bytes ('?'
// when it has none); a character split between two writes is completed by
// the next one; bytes that are no UTF-8 pass unchanged.
//
// The input buffer is filled in the Qt thread and drained in the console
// thread, the output buffer the other way round: they are guarded by the
// channel's own mutex (a leaf lock: nothing is called while it is held).
namespace DBGC {

class LowIOQtGUI : public QObject, public IDebugConsoleLowIO {
  Q_OBJECT
  Q_INTERFACES(DBGC::IDebugConsoleLowIO)

 public:
  explicit LowIOQtGUI(QObject* parent = nullptr);
  ~LowIOQtGUI() override;

  // finalize, then stores the console and prints its banner and prompt at
  // once (onConnected). 0.
  [[nodiscard]] HResult initialize(IDebugConsoleLowIOCallback* console) override;
  // Forgets the console and empties the input buffer. 0.
  HResult finalize() override;
  HResult query() override { return 0; }
  // 0x80000000 without console, buffer or size; else moves up to size bytes
  // from the front of the input buffer. 0.
  [[nodiscard]] HResult read(char* buffer, std::uint32_t size, std::uint32_t* received) override;
  // 0x80000000 without console; else converts the bytes and hands them on
  // (sendString at once in the channel's thread, else posted). 0.
  [[nodiscard]] HResult write(const char* data, std::uint32_t size, std::uint32_t* written) override;
  HResult flush() override { return 0; }
  // Runs the console's input loop when a console is stored. 0.
  HResult process() override;

 Q_SIGNALS:
  void sendString(const QByteArray& bytes);

 public Q_SLOTS:
  // Appends the bytes and wakes the console; dropped without console.
  void onKeyInput(const QByteArray& bytes);

 private:
  // In the channel's thread: emits what the output buffer holds. Posted by
  // name, so that the queued call is made and read inside Qt alone (a call
  // object made here would be shared with the channel's thread through
  // Qt's event queue, unseen by ThreadSanitizer).
  Q_INVOKABLE void deliverOutput();

  static constexpr int kDeliveryPauseMs = 50;
  QTimer m_pause;  // the channel's thread's: ends the pause after a delivery

  std::mutex m_lock;  // guards m_console, m_input, m_output, m_deliveryPosted and m_pending
  IDebugConsoleLowIOCallback* m_console = nullptr;
  QByteArray m_input;
  // Converted output written in other threads, not yet emitted.
  QByteArray m_output;
  // A delivery of m_output is posted to the channel's thread, or the pause
  // after one runs: other threads' writes post none.
  bool m_deliveryPosted = false;
  // The first bytes of a UTF-8 character whose rest the next write brings.
  QByteArray m_pending;
};

}  // namespace DBGC

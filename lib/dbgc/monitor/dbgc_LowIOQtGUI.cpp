#include "dbgc_LowIOQtGUI.h"

#include "dbgc_console.h"

#include <algorithm>
#include <cstring>

namespace DBGC {

LowIOQtGUI::LowIOQtGUI(QObject* parent) : QObject(parent) {}

LowIOQtGUI::~LowIOQtGUI() = default;

HResult LowIOQtGUI::initialize(IDebugConsoleLowIOCallback* console) {
  (void)finalize();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_console = console;
  }
  if (console != nullptr) {
    (void)console->onConnected(this);
  }
  return 0;
}

HResult LowIOQtGUI::finalize() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_console = nullptr;
  m_input.clear();
  return 0;
}

HResult LowIOQtGUI::read(char* buffer, std::uint32_t size, std::uint32_t* received) {
  if (received != nullptr) {
    *received = 0;
  }
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_console == nullptr || buffer == nullptr || size == 0) {
    return 0x80000000u;
  }
  const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(m_input.size()), size);
  if (n != 0) {
    std::memcpy(buffer, m_input.constData(), n);
    m_input.remove(0, static_cast<int>(n));
  }
  if (received != nullptr) {
    *received = n;
  }
  return 0;
}

HResult LowIOQtGUI::write(const char* data, std::uint32_t size, std::uint32_t* written) {
  if (written != nullptr) {
    *written = 0;
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_console == nullptr) {
      return 0x80000000u;
    }
  }
  if (data == nullptr && size != 0) {
    return 0x80000000u;
  }
  Q_EMIT sendString(QByteArray(data, static_cast<int>(size)));
  if (written != nullptr) {
    *written = size;
  }
  return 0;
}

HResult LowIOQtGUI::process() {
  IDebugConsoleLowIOCallback* console = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    console = m_console;
  }
  if (console == nullptr) {
    return 0;
  }
  // As on the TCP channel: the echo, a command's output and the prompt after
  // it are one piece of output, which other threads' output cannot split.
  const bool locked = !hlib_failed(dbgc_lockOutput());
  (void)console->onInputAvailable(this);
  if (locked) {
    (void)dbgc_unlockOutput();
  }
  return 0;
}

void LowIOQtGUI::onKeyInput(const QByteArray& bytes) {
  IDebugConsoleLowIOCallback* console = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_console == nullptr) {
      return;
    }
    m_input.append(bytes);
    console = m_console;
  }
  (void)console->onWakeup(this);
}

}  // namespace DBGC

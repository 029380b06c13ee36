#include "dbgc_LowIOQtGUI.h"

#include "dbgc_console.h"
#include "hlib_unicode.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace {

// The length of the UTF-8 character a lead byte starts; 0 for a byte that
// starts none.
int dbgcUtf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 0;
}

void dbgcAppendCp932(QByteArray* out, std::uint32_t codePoint) {
  const std::uint16_t code = hlib_unicodeToCp932(codePoint);
  if (code == 0) {
    out->append('?');
  } else if (code > 0xFF) {
    out->append(static_cast<char>(code >> 8));
    out->append(static_cast<char>(code & 0xFF));
  } else {
    out->append(static_cast<char>(code));
  }
}

// Converts pending + data to code page 932, appended to out; an incomplete
// last character stays in pending.
void dbgcToCp932(QByteArray* pending, const char* data, std::uint32_t size, QByteArray* out) {
  QByteArray in = *pending;
  in.append(data, static_cast<int>(size));
  pending->clear();
  out->reserve(out->size() + in.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(in.constData());
  const int count = in.size();
  for (int i = 0; i < count;) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      out->append(static_cast<char>(lead));
      ++i;
      continue;
    }
    const int length = dbgcUtf8Length(lead);
    if (length == 0) {
      out->append(static_cast<char>(lead));  // no UTF-8: as it is
      ++i;
      continue;
    }
    int have = 1;
    while (have < length && i + have < count && (bytes[i + have] & 0xC0) == 0x80) {
      ++have;
    }
    if (have < length && i + have == count) {
      pending->append(reinterpret_cast<const char*>(bytes + i), have);  // completed by the next write
      return;
    }
    if (have < length) {
      out->append(static_cast<char>(lead));  // a broken sequence: its lead byte as it is
      ++i;
      continue;
    }
    std::uint32_t codePoint = lead & (0xFFu >> (length + 1));
    for (int k = 1; k < length; ++k) {
      codePoint = (codePoint << 6) | (bytes[i + k] & 0x3Fu);
    }
    dbgcAppendCp932(out, codePoint);
    i += length;
  }
}

}  // namespace

namespace DBGC {

LowIOQtGUI::LowIOQtGUI(QObject* parent) : QObject(parent), m_pause(this) {
  m_pause.setSingleShot(true);
  m_pause.setInterval(kDeliveryPauseMs);
  // Never ends early (a coarse timer may, by up to a twentieth): a pause
  // lasts its whole time, so deliveries are at least that far apart.
  m_pause.setTimerType(Qt::PreciseTimer);
  connect(&m_pause, &QTimer::timeout, this, &LowIOQtGUI::deliverOutput);
}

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
  bool deliver = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_console = nullptr;
    m_input.clear();
    m_pending.clear();
    // What waits for the end of a pause leaves now, as the console's last
    // output did before it: no delivery comes long after its console went.
    deliver = !m_output.isEmpty();
    m_deliveryPosted = m_deliveryPosted || deliver;
  }
  if (deliver) {
    QMetaObject::invokeMethod(this, "deliverOutput", Qt::QueuedConnection);
  }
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
  if (data == nullptr && size != 0) {
    return 0x80000000u;
  }
  const bool ownThread = QThread::currentThread() == thread();
  QByteArray now;  // emitted here, in the channel's own thread
  bool post = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_console == nullptr) {
      return 0x80000000u;
    }
    // Appended behind what other threads wrote before: the output keeps the
    // order of the writes.
    dbgcToCp932(&m_pending, data, size, &m_output);
    if (ownThread) {
      now.swap(m_output);
    } else if (!m_output.isEmpty() && !m_deliveryPosted) {
      m_deliveryPosted = true;
      post = true;
    }
  }
  if (!now.isEmpty()) {
    Q_EMIT sendString(now);
  }
  if (post) {
    QMetaObject::invokeMethod(this, "deliverOutput", Qt::QueuedConnection);
  }
  if (written != nullptr) {
    *written = size;
  }
  return 0;
}

void LowIOQtGUI::deliverOutput() {
  QByteArray out;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    out.swap(m_output);
    // Something delivered: the pause begins, and writes meanwhile wait for
    // its end. Nothing: the next write posts a delivery again.
    m_deliveryPosted = !out.isEmpty();
  }
  if (!out.isEmpty()) {
    m_pause.start();
    Q_EMIT sendString(out);
  }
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
    // Copied, not shared: the console's thread reads and frees these bytes
    // while the sender's copy goes on the Qt thread, and a shared buffer's
    // count is kept inside Qt, where ThreadSanitizer cannot follow it.
    m_input.append(bytes.constData(), bytes.size());
    console = m_console;
  }
  (void)console->onWakeup(this);
}

}  // namespace DBGC

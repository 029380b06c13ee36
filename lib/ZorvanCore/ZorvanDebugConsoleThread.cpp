#include "ZorvanDebugConsoleThread.h"

#include "ZorvanDebugModules.h"
#include "ZorvanProductInfo.h"
#include "dbgc_ModuleMMS.h"
#include "dbgc_ModuleTable.h"
#include "fcache_IniFile.h"
#include "fcache_FileAccessor.h"
#include "fcache_VDir.h"
#include "hlib_debug.h"
#include "hlib_string.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The table with the core's modules in their rows: registered before the
// base class hands the table to its consoles.
const DBGC::CommandModule* zdctModules(std::uint32_t* count) {
  if (hlib_failed(ZORVAN::registerDebugConsoleModules())) {
    (void)H_LOG("[E] ZorvanDebugConsoleThread - Cannot register the core's command modules!\n");
  }
  return DBGC::getCommandModules(count);
}

std::uint32_t zdctModuleCount() {
  std::uint32_t count = 0;
  (void)DBGC::getCommandModules(&count);
  return count;
}

void zdctCopy(char* to, std::size_t size, const std::string& text) { (void)hlib_strlcpy(to, size, text.c_str()); }

}  // namespace

namespace ZORVAN {

namespace {

// [Setting] name of "SystemSetting.ini" in the working directory; fallback
// when the file, the key or its value is missing or empty.
std::string zdctReadSetting(const char* name, const char* fallback) {
  const char* kFile = ZorvanProductInfo::kSettingsFileName;
  if (!FILECACHE::exists(kFile)) {
    return fallback;
  }
  FILECACHE::IniFile settings;
  if (hlib_failed(settings.init(".", FILECACHE::VDirTreeItem::kFile, kFile)) || hlib_failed(settings.load())) {
    return fallback;
  }
  const char* value = settings.getValue("Setting", name, fallback);
  return (value != nullptr && value[0] != '\0') ? std::string(value) : std::string(fallback);
}

// The settings of an open settings file, read as the settings file is read
// everywhere (the settings file's own reader, with its rules and its bound
// on the size): false when that reader refuses the file.
bool zdctLoadSettings(int fd, FILECACHE::IniFile* settings) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size < 0) {
    return false;
  }
  const HResult r = settings->loadFrom(
      static_cast<std::uint64_t>(info.st_size), [fd](void* buffer, std::uint32_t size, std::uint32_t* count) {
        for (;;) {
          const ssize_t n = ::read(fd, buffer, size);
          if (n < 0 && errno == EINTR) {
            continue;
          }
          if (n < 0) {
            return false;
          }
          *count = static_cast<std::uint32_t>(n);
          return true;
        }
      });
  return !hlib_failed(r);
}

// Overwrites a text that held a key before it is let go.
void zdctWipe(std::string* text) {
  text->assign(text->size(), '\0');
  text->clear();
}

}  // namespace

bool readDebugStateSetting() { return zdctReadSetting("DebugState", "0") == "1"; }

std::string readDebugConsoleListenAddress() { return zdctReadSetting("DebugConsoleAddress", "127.0.0.1"); }

std::string readDebugConsoleAccessKey(std::string* refusedBecause) {
  if (refusedBecause != nullptr) {
    refusedBecause->clear();
  }
  // Whoever can read the key can use it: a key in a file that another
  // account can read (or change) is no key. The file is opened once, without
  // following a symbolic link, and the open file is what is checked and then
  // read: no other file can take its place between the check and the read.
  const char* kFile = ZorvanProductInfo::kSettingsFileName;
  const int fd = ::open(kFile, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0 && errno != ELOOP) {
    return "";  // no file (or none this user may read): no key
  }
  const char* why = nullptr;
  std::string key;
  bool given = false;
  struct stat info {};
  if (fd < 0) {
    why = "SystemSetting.ini is a symbolic link";
  } else if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "SystemSetting.ini is not a regular file";
  } else {
    if (info.st_uid != ::geteuid()) {
      why = "SystemSetting.ini belongs to another user";
    } else if ((info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
      why = "other accounts can read or change SystemSetting.ini (chmod 600 it)";
    }
    // A file the settings reader refuses (too big for it, unreadable, not
    // settings) gives no key, as it gives no other setting.
    FILECACHE::IniFile settings;
    if (zdctLoadSettings(fd, &settings)) {
      key = settings.getValue("Setting", "DebugConsoleKey", "");
      given = !key.empty();
      if (settings.isValueCut("Setting", "DebugConsoleKey")) {
        // The reader ends a value at '#', ';' or a NUL byte: the key it
        // returns is shorter than the one its owner wrote, and could be
        // guessed as such.
        given = true;
        if (why == nullptr) {
          why = "its value holds '#', ';' or a NUL byte, where a value of SystemSetting.ini ends";
        }
      }
    }
  }
  const bool opened = fd >= 0;
  if (opened) {
    (void)::close(fd);
  }
  if (why == nullptr) {
    return key;
  }
  // Refused: told where a key is given (behind a link, read as the other
  // settings are, never used), or where no settings file can be.
  if (!opened) {
    key = zdctReadSetting("DebugConsoleKey", "");
    given = !key.empty();
  }
  const bool told = given || (opened && !S_ISREG(info.st_mode));
  zdctWipe(&key);
  if (told && refusedBecause != nullptr) {
    *refusedBecause = std::string("DebugConsoleKey not used: ") + why;
  }
  return "";
}

QObject* findDebugConsoleWindow() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    return nullptr;
  }
  QObject* system = app->findChild<QObject*>(QStringLiteral("GUISystem"));
  if (system == nullptr) {
    return nullptr;
  }
  const QMetaObject* meta = system->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.name() != "getDebugConsoleWindow" || method.parameterCount() != 0 ||
        !QByteArray(method.typeName()).endsWith('*')) {
      continue;
    }
    // Any pointer to a window class: the answer is read as a QObject pointer.
    QObject* window = nullptr;
    if (!method.invoke(system, Qt::DirectConnection, QGenericReturnArgument(method.typeName(), &window))) {
      return nullptr;
    }
    return window;
  }
  return nullptr;
}

ZorvanDebugConsoleThread::ZorvanDebugConsoleThread(int port)
    : DBGC::DebugConsoleThread(zdctModules(nullptr), zdctModuleCount(), port) {
  ZorvanProductInfo& info = ZorvanProductInfo::getInstance();
  DBGC::DebugConsoleBanner banner;
  zdctCopy(banner.model, sizeof(banner.model), info.getModelName(0));
  std::string version;
  (void)info.getVersionText(1, &version);
  zdctCopy(banner.bootVersion, sizeof(banner.bootVersion), version);
  (void)info.getVersionText(2, &version);
  zdctCopy(banner.kernelVersion, sizeof(banner.kernelVersion), version);
  (void)info.getVersionText(0, &version);
  zdctCopy(banner.programVersion, sizeof(banner.programVersion), version);
  setBanner(banner);
  getTcpChannel()->setListenAddress(readDebugConsoleListenAddress().c_str());
  std::string keyRefused;
  getTcpChannel()->setAccessKey(readDebugConsoleAccessKey(&keyRefused));
  getTcpChannel()->setMissingKeyReason(keyRefused);
  m_debugStateAtStart = readDebugStateSetting();

  QObject* window = findDebugConsoleWindow();
  if (window != nullptr) {
    const bool out = QObject::connect(getGuiChannel(), SIGNAL(sendString(QByteArray)), window,
                                      SLOT(output(QByteArray)));
    const bool in = QObject::connect(window, SIGNAL(keyInput(QByteArray)), getGuiChannel(),
                                     SLOT(onKeyInput(QByteArray)));
    m_windowConnected = out && in;
  }
}

ZorvanDebugConsoleThread::~ZorvanDebugConsoleThread() {
  // Before the base class's destructor changes the object under a call of
  // the loop or of the socket service's wake-up.
  stopServing();
}

HResult ZorvanDebugConsoleThread::onChangeSystemInfo() {
  const HResult result = DBGC::DebugConsoleThread::onChangeSystemInfo();
  if (isSystemInfoChanged("MMSState", 0, true)) {
    HVariant state;
    (void)getSystemInfo(&state, "MMSState", 0);
    if (state.toInt() == 2) {
      // The memory fields are closing: the memory module lets go of the
      // facade it keeps selected, so that the device-control thread can
      // delete them at once.
      DBGC::resetMMSModule();
    }
  }
  if (m_debugStateAtStart && getParent() != nullptr) {
    // The developer's switch: once this thread has its parent's system
    // information, "DebugState" is turned on for every thread, as the
    // console's about screen does; its change then starts the TCP console
    // below.
    m_debugStateAtStart = false;
    HVariant current;
    if (!hlib_failed(getSystemInfo(&current, "DebugState", 0)) && current.toInt() == 0) {
      (void)setSystemInfo("DebugState", 0, HVariant(static_cast<std::uint32_t>(1)));
      (void)commitSystemInfo();
    }
  }
  if (!isSystemInfoChanged("DebugState", 0, true)) {
    return result;
  }
  HVariant value;
  (void)getSystemInfo(&value, "DebugState", 0);
  const bool on = value.toInt() != 0;
  if (on != m_debugStateOn) {
    m_debugStateOn = on;
    if (on) {
      (void)startEtherConsole();
    } else {
      (void)stopEtherConsole();
    }
  }
  return result;
}

}  // namespace ZORVAN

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

#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

bool readDebugStateSetting() { return zdctReadSetting("DebugState", "0") == "1"; }

std::string readDebugConsoleListenAddress() { return zdctReadSetting("DebugConsoleAddress", "127.0.0.1"); }

std::string readDebugConsoleAccessKey(std::string* refusedBecause) {
  if (refusedBecause != nullptr) {
    refusedBecause->clear();
  }
  // Whoever can read the key can use it: a key in a file that another
  // account can read (or change) is no key. Checked before the key is read.
  const char* kFile = ZorvanProductInfo::kSettingsFileName;
  struct stat info {};
  if (::stat(kFile, &info) != 0) {
    return "";  // no file: no key
  }
  const char* why = nullptr;
  if (info.st_uid != ::geteuid()) {
    why = "SystemSetting.ini belongs to another user";
  } else if ((info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
    why = "other accounts can read or change SystemSetting.ini (chmod 600 it)";
  }
  const std::string key = zdctReadSetting("DebugConsoleKey", "");
  if (why == nullptr || key.empty()) {
    return key;
  }
  if (refusedBecause != nullptr) {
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
  if (getTaskId() != -1) {
    (void)release();
  }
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

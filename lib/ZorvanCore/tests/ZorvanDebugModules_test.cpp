// The debug console's modules over the core's services: driven through a
// console on a test channel (lists, files, accounts) and through the real
// console thread, over its TCP port on loopback and its window channel, with
// stand-ins for the threads the modules talk to.

#include "ZorvanDebugConsoleThread.h"
#include "ZorvanDebugModules.h"
#include "ZorvanFileListFacade.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanSceneListFacade.h"
#include "ZorvanSystemInfo.h"
#include "ZorvanUserLevel.h"

#include "ZorvanHSDPListener.h"

#include "devctrl_test_support.h"
#include "hsdp_test_support.h"
#include "link_gui_standin.h"
#include "link_tcp_client.h"
#include "zorvancore_test_support.h"

#include "SystemThread.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_ProjectFolders.h"
#include "dbgc_ModuleMMS.h"
#include "dbgc_ModuleTable.h"
#include "dbgc_console.h"
#include "dbgc_module_test_support.h"
#include "fcache_ArchiveFile.h"
#include "hlib_version.h"
#include "vsock.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using dctest::Received;
using dctest::RecordingThread;
using linktest::LoopbackClient;
using zctest::CoreMemory;
using ZORVAN::ZorvanProductInfo;

const char kPassword[] = "s3cret-digest";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string moduleError(const char* module) {
  return std::string("Error: Module=") + module + ", ResultCode=-2147483648(0x80000000)\n";
}

// A console channel fed from a string; everything written is kept.
using ZdmChannel = dbgctest::CapturingChannel;

// A console with the whole module table (the core's rows registered); run
// types one line and answers what followed its echo, the prompt cut off.
class ZdmConsole {
 public:
  ZdmConsole() {
    std::uint32_t count = 0;
    result = ZORVAN::registerDebugConsoleModules();
    const DBGC::CommandModule* modules = DBGC::getCommandModules(&count);
    result |= m_console.initialize(nullptr, &m_channel, modules, count);
  }
  ~ZdmConsole() { (void)m_console.finalize(); }
  std::string run(const std::string& line) {
    m_channel.output.clear();
    m_channel.input = line + "\r";
    (void)m_console.process();
    std::string out = m_channel.output;
    const std::string echo = line + "\r\n";
    EXPECT_EQ(0u, out.find(echo)) << out;
    EXPECT_EQ(out.size() - 4, out.rfind("Top>")) << out;
    return out.substr(echo.size(), out.size() - echo.size() - 4);
  }
  HResult result = 0x80000000u;

 private:
  ZdmChannel m_channel;
  DBGC::DebugConsole m_console;
};

HResult startStandIn(TMS::AbstractThread* thread, const char* name) {
  const HResult r = thread->initialize(name, 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                       TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap());
  return hlib_failed(r) ? r : thread->start(TMS::AbstractMessage::getEmptyParameterMap());
}

void writeText(const std::string& path, const std::string& text) { dctest::writeFile(path, text); }

std::string readText(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
}

// The product set-up, the QZ6 memory, the open scene, library and project
// lists and a stand-in "DeviceControl" that records what it gets.
class ZorvanDebugModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, m_setup.result);
    ASSERT_EQ(0u, m_memory.result);
    // As the device-control thread sets them at its start: items build their
    // information from the definitions, account files live in the user data.
    m_previousDescriptors = MMSFUNC::FieldFactory::getDescriptorFolder();
    MMSFUNC::FieldFactory::setDescriptorFolder(zvDescriptorDir("QZ6").c_str());
    MMSFUNC::ProjectFolders::setUserDataPath(m_setup.user("").c_str());
    MMSFUNC::installSceneRulesForQZ();
    MMSFUNC::installLibraryRulesForQZ();
    ASSERT_EQ(0u, ZORVAN::openSceneLists(m_setup.user("/SceneList").c_str(), nullptr));
    ASSERT_EQ(0u, ZORVAN::openLibraryLists(m_setup.user("/Library").c_str(), nullptr));
    ASSERT_EQ(0u, ZORVAN::openProjectFileList(storage().c_str(), nullptr));
    ASSERT_EQ(0u, startStandIn(&m_deviceControl, "DeviceControl"));
    ASSERT_EQ(0u, m_console.result);
  }
  void TearDown() override {
    (void)ZORVAN::closeSceneLists();
    (void)ZORVAN::closeLibraryLists();
    (void)ZORVAN::closeProjectFileList();
    (void)ZORVAN::ZorvanUserLevel::finalize();
    MMSFUNC::setUserLevelImplMaker(nullptr);
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);
    MMSFUNC::FieldFactory::setDescriptorFolder(m_previousDescriptors.c_str());
  }
  std::string storage() const { return m_setup.root + "/storage"; }

  std::string m_previousDescriptors;

  dctest::ProductSetup m_setup{true};
  CoreMemory m_memory{"QZ6", ZorvanProductInfo::kModelQZ6};
  RecordingThread m_deviceControl;
  ZdmConsole m_console;
};

TEST_F(ZorvanDebugModulesTest, ScenesOnlyOnTheNamedList) {
  EXPECT_EQ("", m_console.run("/scene store u 5 Drums Soundcheck"));
  ZORVAN::ZorvanSceneList* user = ZORVAN::ZorvanSceneListFacade().getSceneList(1);
  ASSERT_NE(nullptr, user);
  const auto exists = [&](const char* name) {
    MMSFUNC::ListItemHandle h;
    (void)user->findItem(&h, name);
    return h.isValid();
  };
  ASSERT_TRUE(exists("B05"));
  const std::string listed = m_console.run("/scene list u");
  EXPECT_TRUE(has(listed, "  0 : [B05]Drums (Soundcheck)\t\t - ")) << listed;

  // A list word other than "p" or "u" is refused before anything is done.
  for (const char* line : {"/scene remove x 5", "/scene remove f 5", "/scene copy pu 5 6", "/scene remove u five",
                           "/scene remove u 4294967301", "/scene remove u 105", "/scene remove u"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(has(m_console.run(line), moduleError("scene")));
    EXPECT_TRUE(exists("B05"));
  }
  EXPECT_EQ("", m_console.run("/scene copy u 5 7"));
  EXPECT_TRUE(exists("B07"));
  EXPECT_EQ("", m_console.run("/scene remove u 5"));
  EXPECT_FALSE(exists("B05"));
  EXPECT_EQ(moduleError("scene"), m_console.run("/scene remove u 5"));
  EXPECT_EQ(moduleError("scene"), m_console.run("/scene recall u 5"));
  EXPECT_TRUE(has(m_console.run("/scene ?"), "--- p = PresetSceneList, u = UserSceneList\n"));
}

TEST_F(ZorvanDebugModulesTest, LibraryItemsOnlyOnTheNamedList) {
  ASSERT_EQ(0u, m_memory.set(0, "InputChannel/Label/Name", HVariant("Kick", 5), {0, 0, 0}));
  EXPECT_EQ("", m_console.run("/library store u 0 ch 1 KickDrum Tight"));
  ZORVAN::ZorvanLibraryList* user = ZORVAN::ZorvanLibraryListFacade().getLibraryList(1);
  ASSERT_NE(nullptr, user);
  ASSERT_EQ(1u, user->getCount());
  const MMSFUNC::ListItemHandle first = user->getHandleByIndex(0);
  ASSERT_TRUE(first.isValid());
  EXPECT_TRUE(has(m_console.run("/library list u"), "  0 : KickDrum (Tight)\t\t - "));

  // "f" (no such list here) and other words never reach the user's items.
  for (const char* line : {"/library remove f 0", "/library duplicate x 0", "/library store f 0 ch 1 T C",
                           "/library remove u zero", "/library recall u 0 ch 1 nothing", "/library recall u 0 bus 1 all",
                           "/library recall u 0 ch 0 all"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(has(m_console.run(line), moduleError("library")));
    EXPECT_EQ(1u, user->getCount());
  }
  EXPECT_EQ("", m_console.run("/library duplicate u 0"));
  EXPECT_EQ(2u, user->getCount());
  EXPECT_EQ("", m_console.run("/library copy u 0"));
  EXPECT_EQ(3u, user->getCount());

  ASSERT_EQ(0u, m_memory.set(0, "InputChannel/Label/Name", HVariant("Other", 6), {1, 0, 0}));
  EXPECT_EQ("", m_console.run("/library recall u 0 ch 2 all"));
  EXPECT_EQ("Kick", m_memory.text(0, "InputChannel/Label/Name", {1, 0, 0}));
  EXPECT_EQ("", m_console.run("/library remove u 0"));
  EXPECT_EQ(2u, user->getCount());
}

TEST_F(ZorvanDebugModulesTest, PackAndUnpackStayInsideTheStorageFolder) {
  writeText(storage() + "/in/a.txt", "first");
  writeText(storage() + "/in/sub/b.txt", "second");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(storage() + "/out")));

  EXPECT_EQ("", m_console.run("/library pack out a.bin in R450b"));
  FILECACHE::ArchiveFile archive;
  ASSERT_EQ(0u, archive.load((storage() + "/out").c_str(), "a.bin", "QZ", 0));
  std::uint32_t version = 0;
  ASSERT_EQ(0u, hlib_makeVersion(&version, 0, 4, 5, 0, 'b'));
  EXPECT_EQ(version, archive.getContainer().getVersion());

  // A version of fewer than four characters packs nothing.
  EXPECT_EQ(moduleError("library"), m_console.run("/library pack out b.bin in V12"));
  EXPECT_FALSE(dctest::fileExists(storage() + "/out/b.bin"));

  EXPECT_EQ("", m_console.run("/library unpack out a.bin back"));
  EXPECT_EQ("first", readText(storage() + "/back/a.txt"));
  EXPECT_EQ("second", readText(storage() + "/back/sub/b.txt"));

  // Names that are not plain, and links standing where a name points.
  ASSERT_EQ(0, ::symlink(m_setup.root.c_str(), (storage() + "/link").c_str()));
  const char* const refused[] = {
      "/library pack ../x a.bin in V1234",   "/library pack out ../a.bin in V1234", "/library pack out a.bin .. V1234",
      "/library pack out sub/a.bin in V1234", "/library pack /tmp a.bin in V1234", "/library pack link c.bin in V1234",
      "/library pack out c.bin link V1234",  "/library unpack out a.bin ../x",      "/library unpack out ../a.bin y",
      "/library unpack link a.bin y",        "/library unpack out a.bin link",      "/library unpack out a:bin y",
      "/library unpack out . y",             "/library pack out x..y in V1234",
  };
  for (const char* line : refused) {
    SCOPED_TRACE(line);
    const std::string out = m_console.run(line);
    EXPECT_TRUE(has(out, "is not a plain name inside its folder.\n") || has(out, "is a link; it is not followed.\n"))
        << out;
    EXPECT_TRUE(has(out, moduleError("library")));
  }
  EXPECT_FALSE(dctest::fileExists(m_setup.root + "/x"));
  EXPECT_FALSE(dctest::fileExists(m_setup.root + "/a.bin"));
  EXPECT_FALSE(dctest::fileExists(m_setup.root + "/c.bin"));
  EXPECT_FALSE(dctest::fileExists(storage() + "/y"));
  EXPECT_FALSE(dctest::fileExists(m_setup.root + "/storage/x"));
}

TEST_F(ZorvanDebugModulesTest, ProjectsAndAccountFilesTakePlainNamesOnly) {
  EXPECT_EQ("", m_console.run("/library save Show"));
  ASSERT_TRUE(m_deviceControl.waitForCommand("SaveProject"));
  const Received saved = m_deviceControl.named("SaveProject").back();
  EXPECT_EQ("s:Show", saved.get("FileNameWithoutExtention"));
  EXPECT_EQ("", saved.get("Path"));  // the project folder

  for (const char* line : {"/library save ../Show", "/library save a/b", "/library load ../x.qzf",
                           "/library load /etc/passwd", "/library saveuseraccount ../acc",
                           "/library loaduseraccount a/b", "/library loaduserlevel .. 0 1", "/library save"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(has(m_console.run(line), moduleError("library")));
  }
  // Nothing but the first save reached "DeviceControl": a message sent
  // afterwards arrives after anything those lines could have sent.
  EXPECT_EQ("", m_console.run("/initialize init current"));
  ASSERT_TRUE(m_deviceControl.waitForCommand("Initialize"));
  EXPECT_EQ(1u, m_deviceControl.named("SaveProject").size());
  EXPECT_TRUE(m_deviceControl.named("LoadProject").empty());
  EXPECT_EQ("s:Current", m_deviceControl.named("Initialize").back().get("Target"));

  // Without user levels the account commands fail.
  EXPECT_EQ(moduleError("library"), m_console.run("/library saveuseraccount acc"));
  EXPECT_EQ(moduleError("library"), m_console.run("/library copyuserlevel 1 2"));
}

TEST_F(ZorvanDebugModulesTest, AccountPrintMasksThePassword) {
  MMSFUNC::installUserLevelImplsForQZ();
  ASSERT_EQ(0u, m_memory.set(5, "UserAccount/QZ/Account/UserName", HVariant("Mia", 4), {0, 0, 0, 0}));
  ASSERT_EQ(0u, m_memory.set(5, "UserAccount/QZ/Account/Password", HVariant(kPassword, 14), {0, 0, 0, 0}));
  ASSERT_EQ(0u, ZORVAN::ZorvanUserLevel::initialize());
  const std::string out = m_console.run("/library useraccount 0");
  EXPECT_TRUE(has(out, "UserName  : Mia\n"));
  EXPECT_TRUE(has(out, "Password  : ********\n"));
  EXPECT_FALSE(has(out, "s3cret"));

  EXPECT_EQ("", m_console.run("/library saveuseraccount accounts"));
  EXPECT_TRUE(dctest::fileExists(m_setup.user("/UserAccount/accounts")));
  EXPECT_EQ("", m_console.run("/library copyuserlevel 0 1"));
  EXPECT_EQ("", m_console.run("/library loaduserlevel accounts 0 2"));
}

TEST_F(ZorvanDebugModulesTest, InitializeAndRecorderAnswers) {
  const struct {
    const char* line;
    const char* target;  // null: refused
    const char* command;
  } cases[] = {
      {"/initialize init all", "s:All", "Initialize"},         {"/initialize INIT System", "s:System", "Initialize"},
      {"/initialize backup system", "s:System", "Backup"},     {"/initialize init", nullptr, nullptr},
      {"/initialize init nothing", nullptr, nullptr},          {"/initialize backup", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    m_deviceControl.clear();
    const std::string out = m_console.run(c.line);
    if (c.target == nullptr) {
      EXPECT_EQ(moduleError("initialize"), out);
      continue;
    }
    EXPECT_EQ("", out);
    ASSERT_TRUE(m_deviceControl.waitForCommand(c.command));
    EXPECT_EQ(c.target, m_deviceControl.named(c.command).back().get("Target"));
  }
  EXPECT_TRUE(has(m_console.run("/initialize ?"), "backup system : Backup System Memories.\n\n"));
  for (const char* line : {"/recplay help", "/recplay ?", "/recplay ls", "/recplay play a.wav 1", "/recplay x"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(moduleError("recplay"), m_console.run(line));
  }
}

class ZdmDiscoveryChanges : public ZORVAN::IZorvanHSDPCallback {
 public:
  void onHsdpChanged() override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_count;
    }
    m_changed.notify_all();
  }
  bool waitFor(int count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, dctest::kWait, [&] { return m_count >= count; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_count = 0;
};

TEST_F(ZorvanDebugModulesTest, ConnectReachesOnlyAConsoleThatDiscoveryFoundByItsExactName) {
  ASSERT_EQ(VSOCK_OK, vsock_startup());
  RecordingThread sync;
  ASSERT_EQ(0u, startStandIn(&sync, "Sync"));
  ZdmDiscoveryChanges changes;
  ZORVAN::ZorvanHSDPListener listener;
  ASSERT_EQ(0u, listener.start("Maker", "QZ6", &changes));
  // Announced on this process's own loopback subnet; a console answers from
  // another address of it.
  const std::uint8_t mac[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  listener.setMacAddress(mac, 6);
  listener.setAddresses(hsdptest::text(hsdptest::testAddress(1)).c_str(), "255.255.255.0");
  ASSERT_EQ(0u, listener.addService(ZORVAN::ZorvanHSDPListener::kServiceName, "lo"));
  ASSERT_EQ(0u, listener.registerServices());
  ASSERT_TRUE(hsdp_waitForTicks(2, 10000));
  hsdptest::UdpPeer console(hsdptest::testAddress(2), 0);
  ASSERT_TRUE(console.sendTo(hsdptest::datagram(0x85, 4, "_hpax-qz", hsdptest::texts({"Maker", "QZ6", "FOH"})),
                             hsdptest::testAddress(1), HSDP::HSDP_PORT));
  ASSERT_TRUE(changes.waitFor(1));
  const std::string address = hsdptest::text(hsdptest::testAddress(2));

  const std::string listed = m_console.run("/sync discover");
  char row[128];
  std::snprintf(row, sizeof(row), "  [%-32s]: %-15s [00:11:22:33:44:55] = QZ6 (Maker)\n", "FOH", address.c_str());
  EXPECT_TRUE(has(listed, row)) << listed;
  for (const char* line : {"/sync connect foh to", "/sync connect FO to", "/sync connect FOH sideways",
                           "/sync connect FOH"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(has(m_console.run(line), moduleError("sync")));
  }
  EXPECT_EQ("", m_console.run("/sync connect FOH from"));
  ASSERT_TRUE(sync.waitForCommand("Connect"));
  const std::vector<Received> connects = sync.named("Connect");
  ASSERT_EQ(1u, connects.size());
  EXPECT_EQ("s:" + address, connects[0].get("TargetIP"));
  EXPECT_EQ("s:ServerToClient", connects[0].get("Direction"));

  EXPECT_EQ(0u, listener.unregisterServices());
  EXPECT_EQ(0u, listener.stop());
  vsock_cleanup();
}

// --- The real console thread -------------------------------------------------

struct ZdmApplication {
  int argc = 1;
  char name[24] = "ZorvanCore_tests";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
};

bool zdmWaitUntil(const std::function<bool()>& pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(LoopbackClient::kWaitMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The "System" thread: starts the console thread as its child and publishes
// "DebugState" as the test asks.
class ZdmSystem : public TMS::SystemThread {
 public:
  explicit ZdmSystem(TMS::AbstractThread* child) : SystemThread(8), m_child(child) {}
  ~ZdmSystem() override {
    if (getTaskId() != -1) {
      (void)release();
    }
  }

 protected:
  HResult onInitialize(const TMS::MessageParameterMap& p) override {
    (void)SystemThread::onInitialize(p);
    (void)ZORVAN::defineSystemInfo(this);
    (void)m_child->initialize("DebugConsole", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                              TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap());
    (void)addChildThread(m_child);
    return 0;
  }
  HResult onReceiveMessage(const TMS::AbstractMessage& message) override {
    for (const char* name : {"DebugState", "MMSState"}) {
      const HVariant& value = message.getParameter(name);
      if (value.isValid()) {
        (void)setSystemInfo(name, 0, HVariant(static_cast<std::uint32_t>(value.toInt())));
      }
    }
    return commitSystemInfo();
  }

 private:
  TMS::AbstractThread* m_child;
};

HResult zdmPublish(const char* name, std::uint32_t value) {
  TMS::AbstractMessage m;
  HResult r = m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 1);
  r |= m.setUInt32(name, value);
  return r | m.send("System");
}

HResult zdmPublishDebugState(std::uint32_t value) { return zdmPublish("DebugState", value); }

TEST(ZorvanDebugModulesOnTheConsoleThread, OverLoopbackTcpAndTheWindowWithStandInThreads) {
  ZdmApplication application;
  dctest::ProductSetup setup(true);
  ASSERT_EQ(0, setup.result);
  CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);  // with the OS layer
  ASSERT_EQ(0u, memory.result);
  MMSFUNC::installUserLevelImplsForQZ();
  ASSERT_EQ(0u, memory.set(5, "UserAccount/QZ/Account/Password", HVariant(kPassword, 14), {0, 0, 0, 0}));
  ASSERT_EQ(0u, ZORVAN::ZorvanUserLevel::initialize());

  RecordingThread deviceControl, sync, dsp, hui, slot, diag;
  const std::pair<RecordingThread*, const char*> standIns[] = {{&deviceControl, "DeviceControl"}, {&sync, "Sync"},
                                                               {&dsp, "DSP"},   {&hui, "HUI"},
                                                               {&slot, "SlotControl"}, {&diag, "Diag"}};
  for (const auto& s : standIns) {
    ASSERT_EQ(0u, startStandIn(s.first, s.second)) << s.second;
  }

  linktest::StandInConsoleWindow window;
  linktest::StandInGUISystem gui(&application.app, &window);
  std::string everything;  // all that any channel showed
  {
    ZORVAN::ZorvanDebugConsoleThread console(0);
    ASSERT_TRUE(console.isWindowConnected());
    ZdmSystem system(&console);
    ASSERT_EQ(0u, system.initialize("System", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                    TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()));
    ASSERT_TRUE(zdmWaitUntil([&] { return system.getReleaseState() == TMS::SystemThread::RELEASE_ALL_STARTED; }));
    ASSERT_EQ(0u, system.start(TMS::AbstractMessage::getEmptyParameterMap()));
    ASSERT_TRUE(zdmWaitUntil([&] { return window.shown.contains("Top>"); }));
    ASSERT_EQ(0u, zdmPublishDebugState(1));
    ASSERT_TRUE(zdmWaitUntil([&] { return console.getTcpChannel()->getLocalPort() != 0; }));
    LoopbackClient client(console.getTcpChannel()->getLocalPort());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.readUntil("Top>"));
    everything += client.received;

    // Everything after the line was sent, up to its prompt.
    const auto tcp = [&](const std::string& line) {
      client.received.clear();
      EXPECT_TRUE(client.send(line + "\r"));
      EXPECT_TRUE(client.readUntil("Top>")) << line;
      everything += client.received;
      return client.received;
    };
    const auto typed = [&](const std::string& line) {
      window.shown.clear();
      Q_EMIT window.keyInput(QByteArray::fromStdString(line + "\r"));
      // Its echo, then its prompt (other threads' log lines may come between
      // or after).
      const QByteArray echo = QByteArray::fromStdString(line + "\r\n");
      EXPECT_TRUE(zdmWaitUntil([&] {
        const int at = window.shown.indexOf(echo);
        return at >= 0 && window.shown.indexOf("Top>", at) >= 0;
      })) << line;
      const std::string shown = window.shown.toStdString();
      everything += shown;
      return shown;
    };

    const std::string list = tcp("/thread tlist");
    EXPECT_TRUE(has(list, "  [ ThreadName ] [TaskID] [LogSize] [ElapseCount] [Status]\n"));
    EXPECT_TRUE(has(list, "  DebugConsole ")) << list;
    EXPECT_TRUE(has(list.substr(list.find("  DebugConsole ")), "RUN\n"));
    EXPECT_TRUE(has(typed("/thread tlist"), "  Sync             "));

    EXPECT_TRUE(has(tcp("/top ?"), "Mms         MMSコマンド\n\n"));
    std::uint32_t count = 0;
    const DBGC::CommandModule* rows = DBGC::getCommandModules(&count);
    ASSERT_EQ(11u, count);
    for (std::uint32_t i = 0; i < count; ++i) {
      EXPECT_NE(nullptr, rows[i].handler) << rows[i].name;
    }

    EXPECT_FALSE(has(tcp("/initialize init current"), "Error"));
    ASSERT_TRUE(deviceControl.waitForCommand("Initialize"));
    EXPECT_EQ("s:Current", deviceControl.named("Initialize").back().get("Target"));

    EXPECT_FALSE(has(typed("/sync libsync maybe"), "Error"));
    ASSERT_TRUE(sync.waitForCommand("LibSync"));
    EXPECT_EQ("s:Off", sync.named("LibSync").back().get("Switch"));
    EXPECT_FALSE(has(tcp("/sync libsync ON"), "Error"));
    ASSERT_TRUE(sync.waitFor([](const Received& r) { return r.get("Switch") == "s:On"; }));

    EXPECT_TRUE(has(tcp("/sync connect Console1 sideways"), moduleError("sync")));
    EXPECT_TRUE(has(tcp("/sync connect Console1 to"), moduleError("sync")));  // not discovered
    EXPECT_FALSE(has(tcp("/sync disconnect"), "Error"));
    ASSERT_TRUE(sync.waitForCommand("Disconnect"));
    EXPECT_TRUE(sync.named("Connect").empty());
    EXPECT_TRUE(has(tcp("/sync setinterface 9999"), moduleError("sync")));

    EXPECT_FALSE(has(tcp("/dsp mtrig"), "Error"));
    ASSERT_TRUE(dsp.waitForCommand("mtrig"));
    EXPECT_FALSE(has(typed("/hui LED ALLON"), "Error"));
    ASSERT_TRUE(hui.waitForCommand("LED"));
    EXPECT_FALSE(has(tcp("/slotctrl scp_sever_list"), "Error"));
    ASSERT_TRUE(slot.waitForCommand("scp_sever_list"));
    EXPECT_FALSE(has(tcp("/library savediaglog"), "Error"));
    ASSERT_TRUE(diag.waitForCommand("SaveDiagLog"));
    EXPECT_EQ("s:" + setup.root + "/storage/DiagLog.txt", diag.named("SaveDiagLog").back().get("Path"));

    for (const char* line : {"/recplay help", "/recplay version"}) {
      EXPECT_TRUE(has(tcp(line), moduleError("recplay"))) << line;
    }

    const std::string account = typed("/library useraccount 0");
    EXPECT_TRUE(has(account, "Password  : ********\n"));
    EXPECT_TRUE(has(tcp("/library useraccount 0"), "Password  : ********\n"));

    // The memory module answers on every channel.
    EXPECT_FALSE(has(tcp("/mms set -ap InputChannel/Label/Name:4 Kick"), "Error"));
    EXPECT_TRUE(has(typed("/mms get InputChannel/Label/Name:4"), "Kick\n"));
    EXPECT_TRUE(client.readUntil("Kick\n"));
    everything += client.received;

    // A facade the memory module keeps selected is let go when the memory
    // fields close ("MMSState" 2), so that the field can leave the broker.
    EXPECT_TRUE(has(tcp("/mms facade -s Mixing"), "Facade: Mixing\n"));
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    MMS::IField* given = nullptr;
    EXPECT_EQ(0x80000004u, broker.unregisterField(&given, "Mixing"));  // closing: still in use
    ASSERT_EQ(0u, zdmPublish("MMSState", 2));
    EXPECT_TRUE(zdmWaitUntil([&] { return broker.unregisterField(&given, "Mixing") == 0; }));
    EXPECT_EQ(memory.field(0), given);

    ASSERT_EQ(0u, zdmPublishDebugState(0));
    EXPECT_TRUE(client.closedByPeer());
    everything += client.received;
    DBGC::resetMMSModule();
    EXPECT_EQ(0u, system.release());
  }
  everything += window.shown.toStdString();
  EXPECT_EQ(std::string::npos, everything.find("s3cret")) << "a password reached a channel";
  (void)ZORVAN::ZorvanUserLevel::finalize();
  MMSFUNC::setUserLevelImplMaker(nullptr);
  MMSFUNC::setUserLevelFilterImplMaker(nullptr);
}

}  // namespace

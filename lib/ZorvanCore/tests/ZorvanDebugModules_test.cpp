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
#include "ZorvanRecPlayFacade.h"

#include "devctrl_test_support.h"
#include "hsdp_test_support.h"
#include "link_gui_standin.h"
#include "link_tcp_client.h"
#include "zorvancore_test_support.h"
#include "zorvancore_warning_session.h"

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
#include "RecPlayHost.h"
#include "wmsg_WarningManager.h"
#include "wmsg_WarningMessageTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using dctest::Received;
using dctest::RecordingThread;
using linktest::LoopbackClient;
using zctest::CoreMemory;
using ZORVAN::ZorvanProductInfo;

// Thirteen characters plus the terminating NUL make the 14 that the tests pass to HVariant as its
// length, so a change of the text must go with a change of those counts. The tests that look for a
// leak search for the first six characters only, so a password shown in part is noticed too.
const char kPassword[] = "s3cret-digest";

// An empty part is found in any text, so a check made with an empty string would pass whatever the
// console printed.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The two numbers are one value: 0x80000000 read as a signed 32-bit integer is -2147483648. Tests
// compare with EXPECT_EQ where this line must be the whole output, and with has() where other text
// may stand beside it.
std::string moduleError(const char* module) {
  return std::string("Error: Module=") + module + ", ResultCode=-2147483648(0x80000000)\n";
}

// A console channel fed from a string; everything written is kept.
using ZdmChannel = dbgctest::CapturingChannel;

// A console with the whole module table (the core's rows registered); run
// types one line and answers what followed its echo, the prompt cut off.
class ZdmConsole {
 public:
  // The core's rows are registered before the table is fetched, since pointer and count are taken
  // once and handed to the console. The result starts as 0x80000000 through its member
  // initialiser, is then overwritten by the registration and has the console's own result OR-ed
  // in, so it is 0 only when both steps succeeded. A constructor can't use ASSERT, so the
  // fixture's SetUp checks it.
  ZdmConsole() {
    std::uint32_t count = 0;
    result = ZORVAN::registerDebugConsoleModules();
    const DBGC::CommandModule* modules = DBGC::getCommandModules(&count);
    result |= m_console.initialize(nullptr, &m_channel, modules, count);
  }
  // Finalizing here happens before the members are destroyed, so the channel whose address the
  // console was given still exists.
  ~ZdmConsole() { (void)m_console.finalize(); }
  // The line is processed in the caller's own thread, so the output is complete on return. It must
  // start with the echo and end with the prompt: for "/scene remove u 5" the echo takes 17 + 2
  // characters, the prompt the last 4, and what lies between is returned. A command that prints
  // nothing gives "". The checks are EXPECT because ASSERT can't be used in a function that
  // returns a value.
  std::string run(const std::string& line) {
    // Without this the echo of an earlier line would stand at position 0 and the check below would
    // fail.
    m_channel.output.clear();
    m_channel.input = line + "\r";
    (void)m_console.process();
    std::string out = m_channel.output;
    const std::string echo = line + "\r\n";
    EXPECT_EQ(0u, out.find(echo)) << out;
    EXPECT_EQ(out.size() - 4, out.rfind("Top>")) << out;
    return out.substr(echo.size(), out.size() - echo.size() - 4);
  }
  // Holds a failure code until the constructor body has run.
  HResult result = 0x80000000u;

 private:
  ZdmChannel m_channel;
  DBGC::DebugConsole m_console;
};

// The name given here is the one messages are addressed to, so it must be spelled as the module
// under test spells it. When initialize fails, its result is returned and the thread isn't
// started.
HResult startStandIn(TMS::AbstractThread* thread, const char* name) {
  const HResult r = thread->initialize(name, 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                       TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap());
  return hlib_failed(r) ? r : thread->start(TMS::AbstractMessage::getEmptyParameterMap());
}

void writeText(const std::string& path, const std::string& text) { dctest::writeFile(path, text); }

// A file that can't be opened reads as "<missing>", so a comparison tells it from a file that is
// there but empty.
std::string readText(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
}

// The product set-up, the QZ6 memory, the open scene, library and project
// lists and a stand-in "DeviceControl" that records what it gets.
class ZorvanDebugModulesTest : public ::testing::Test {
 protected:
  // An ASSERT that fails here ends SetUp and the test body is skipped, but TearDown still runs.
  // Set-up, memory and console were built as members before this point, so their stored results
  // are only checked here. The scene, library and project lists are opened on folders below the
  // temporary product root, which keeps the tests' items apart from each other.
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
  // What SetUp and the tests changed outside the fixture object is undone here: open lists, user
  // levels, the maker functions and the descriptor folder outlive the fixture and would reach the
  // next test. The results are dropped because a SetUp that stopped early leaves some of this
  // never opened.
  void TearDown() override {
    (void)ZORVAN::closeSceneLists();
    (void)ZORVAN::closeLibraryLists();
    (void)ZORVAN::closeProjectFileList();
    (void)ZORVAN::ZorvanUserLevel::finalize();
    // The account test installs these makers. Taking them out again lets the test that expects
    // account commands to fail without user levels give the same answer in either order.
    MMSFUNC::setUserLevelImplMaker(nullptr);
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);
    MMSFUNC::FieldFactory::setDescriptorFolder(m_previousDescriptors.c_str());
  }
  // The folder names on "/library pack" and "/library unpack" lines are relative to this folder,
  // and SetUp opens the project list on it too.
  std::string storage() const { return m_setup.root + "/storage"; }

  std::string m_previousDescriptors;

  dctest::ProductSetup m_setup{true};
  CoreMemory m_memory{"QZ6", ZorvanProductInfo::kModelQZ6};
  RecordingThread m_deviceControl;
  ZdmConsole m_console;
};

// Number 5 on the user list becomes the scene name "B05", and 7 becomes "B07". The test first
// proves that a scene is stored, then that refused lines leave it alone, and only then removes it,
// so an unwanted removal can't be mistaken for the intended one.
TEST_F(ZorvanDebugModulesTest, ScenesOnlyOnTheNamedList) {
  EXPECT_EQ("", m_console.run("/scene store u 5 Drums Soundcheck"));
  // Index 1 is the list that the letter "u" on the command lines stands for.
  ZORVAN::ZorvanSceneList* user = ZORVAN::ZorvanSceneListFacade().getSceneList(1);
  ASSERT_NE(nullptr, user);
  // The result of findItem is ignored on purpose: the handle starts out invalid, and whether it
  // became valid is the answer.
  const auto exists = [&](const char* name) {
    MMSFUNC::ListItemHandle h;
    (void)user->findItem(&h, name);
    return h.isValid();
  };
  ASSERT_TRUE(exists("B05"));
  // The 0 in the expected row is the position in the list, not the scene number. The check stops
  // after the dash, so what follows it in the row isn't compared.
  const std::string listed = m_console.run("/scene list u");
  EXPECT_TRUE(has(listed, "  0 : [B05]Drums (Soundcheck)\t\t - ")) << listed;

  // A list word other than "p" or "u" is refused before anything is done.
  for (const char* line : {"/scene remove x 5", "/scene remove f 5", "/scene copy pu 5 6", "/scene remove u five",
                           "/scene remove u 4294967301", "/scene remove u 105", "/scene remove u"}) {
    SCOPED_TRACE(line);
    // One of the lines names 4294967301, which is 2^32 + 5: cut to 32 bits it would be 5 and would
    // remove B05. That is why the scene's presence is checked after each line and not once at the
    // end.
    EXPECT_TRUE(has(m_console.run(line), moduleError("scene")));
    EXPECT_TRUE(exists("B05"));
  }
  // Copying leaves the source in place: B05 must still be there for the removal that follows, and
  // the second removal of the same number must then fail.
  EXPECT_EQ("", m_console.run("/scene copy u 5 7"));
  EXPECT_TRUE(exists("B07"));
  EXPECT_EQ("", m_console.run("/scene remove u 5"));
  EXPECT_FALSE(exists("B05"));
  EXPECT_EQ(moduleError("scene"), m_console.run("/scene remove u 5"));
  EXPECT_EQ(moduleError("scene"), m_console.run("/scene recall u 5"));
  EXPECT_TRUE(has(m_console.run("/scene ?"), "--- p = PresetSceneList, u = UserSceneList\n"));
}

// Channels are counted from 1 on the command line and from 0 in the memory: "ch 1" is index {0, 0,
// 0} and "ch 2" is {1, 0, 0}. The lengths passed to HVariant count the terminating NUL, so "Kick"
// has 5.
TEST_F(ZorvanDebugModulesTest, LibraryItemsOnlyOnTheNamedList) {
  ASSERT_EQ(0u, m_memory.set(0, "InputChannel/Label/Name", HVariant("Kick", 5), {0, 0, 0}));
  EXPECT_EQ("", m_console.run("/library store u 0 ch 1 KickDrum Tight"));
  ZORVAN::ZorvanLibraryList* user = ZORVAN::ZorvanLibraryListFacade().getLibraryList(1);
  ASSERT_NE(nullptr, user);
  // The exact count matters from here on, because each step below is judged by how it changes: 1
  // after the store, 2 after the duplicate, 3 after the copy and 2 again after the removal.
  ASSERT_EQ(1u, user->getCount());
  const MMSFUNC::ListItemHandle first = user->getHandleByIndex(0);
  ASSERT_TRUE(first.isValid());
  EXPECT_TRUE(has(m_console.run("/library list u"), "  0 : KickDrum (Tight)\t\t - "));

  // "f" (no such list here) and other words never reach the user's items.
  for (const char* line : {"/library remove f 0", "/library duplicate x 0", "/library store f 0 ch 1 T C",
                           "/library remove u zero", "/library recall u 0 ch 1 nothing", "/library recall u 0 bus 1 all",
                           "/library recall u 0 ch 0 all"}) {
    SCOPED_TRACE(line);
    // Besides wrong list words, the lines hold a word where a number belongs, an unknown part
    // ("nothing"), a bus as the target of a channel item, and channel 0, which lies below the
    // first channel.
    EXPECT_TRUE(has(m_console.run(line), moduleError("library")));
    EXPECT_EQ(1u, user->getCount());
  }
  EXPECT_EQ("", m_console.run("/library duplicate u 0"));
  EXPECT_EQ(2u, user->getCount());
  EXPECT_EQ("", m_console.run("/library copy u 0"));
  EXPECT_EQ(3u, user->getCount());

  // Channel 2 gets another name first, so that finding "Kick" there afterwards can only come from
  // the recall and not from an earlier value.
  ASSERT_EQ(0u, m_memory.set(0, "InputChannel/Label/Name", HVariant("Other", 6), {1, 0, 0}));
  EXPECT_EQ("", m_console.run("/library recall u 0 ch 2 all"));
  EXPECT_EQ("Kick", m_memory.text(0, "InputChannel/Label/Name", {1, 0, 0}));
  EXPECT_EQ("", m_console.run("/library remove u 0"));
  EXPECT_EQ(2u, user->getCount());
}

// Titles and comments come from scene and library files (another editor's,
// a console's): the lists show their control characters escaped, and each
// row still ends its own line.
TEST_F(ZorvanDebugModulesTest, ListsShowTitlesAndCommentsWithTheirControlCharactersEscaped) {
  // The last three bytes of the comment are one UTF-8 character: E2 gives 2, 80 gives 0 and AE
  // gives 2E, together U+202E, the right-to-left override. It isn't an ASCII control character, so
  // an escape that only looked at bytes below 0x20 would let it through.
  const char* title = "\x1b[2J\x1b[31mDrums\a";
  const char* comment = "two\r\nlines \xE2\x80\xAE";
  const std::string shownTitle = "\\x1b[2J\\x1b[31mDrums\\a";
  const std::string shownComment = "two\\r\\nlines \\u202e";

  ZORVAN::ZorvanSceneList* scenes = ZORVAN::ZorvanSceneListFacade().getSceneList(1);
  ASSERT_NE(nullptr, scenes);
  // The item is stored through the list object, not by a command line, because a carriage return
  // inside the text would end a typed line.
  ASSERT_EQ(0u, scenes->store("B05", title, comment, "debug", 0, 0, 0, 0));
  const std::string sceneRows = m_console.run("/scene list u");
  EXPECT_TRUE(has(sceneRows, "  0 : [B05]" + shownTitle + " (" + shownComment + ")\t\t - ")) << sceneRows;

  ASSERT_EQ(0u, m_memory.set(0, "InputChannel/Label/Name", HVariant("Kick", 5), {0, 0, 0}));
  ZORVAN::ZorvanLibraryList* library = ZORVAN::ZorvanLibraryListFacade().getLibraryList(1);
  ASSERT_NE(nullptr, library);
  MMSFUNC::ListItemHandle stored;
  ASSERT_EQ(0u, library->storeChannelItem(&stored, nullptr, "CH", 0, title, comment, "", "debug", 0));
  const std::string itemRows = m_console.run("/library list u");
  EXPECT_TRUE(has(itemRows, "  0 : " + shownTitle + " (" + shownComment + ")\t\t - ")) << itemRows;

  for (const std::string& rows : {sceneRows, itemRows}) {
    // This catches a raw character that got through anywhere in the row, also outside the part
    // compared above.
    EXPECT_EQ(std::string::npos, rows.find_first_of("\x1b\r\a")) << rows;
    EXPECT_EQ(std::string::npos, rows.find("\xE2\x80\xAE")) << rows;
    // The comment holds a line feed of its own. Printed raw, it would make the count 2 and could
    // pass for a second row.
    EXPECT_EQ(1, std::count(rows.begin(), rows.end(), '\n')) << "one row, one line: " << rows;
  }
}

// The test makes a valid archive first, because the refused unpack lines name that same file: they
// must fail for their names, not for want of an archive.
TEST_F(ZorvanDebugModulesTest, PackAndUnpackStayInsideTheStorageFolder) {
  writeText(storage() + "/in/a.txt", "first");
  writeText(storage() + "/in/sub/b.txt", "second");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(storage() + "/out")));

  // The words after "pack" are the target folder, the archive's name, the source folder and the
  // version.
  EXPECT_EQ("", m_console.run("/library pack out a.bin in R450b"));
  FILECACHE::ArchiveFile archive;
  ASSERT_EQ(0u, archive.load((storage() + "/out").c_str(), "a.bin", "QZ", 0));
  std::uint32_t version = 0;
  // The digits 4, 5 and 0 and the letter b of "R450b" are the last four arguments, so the version
  // typed on the line is compared with the one stored in the archive's container.
  ASSERT_EQ(0u, hlib_makeVersion(&version, 0, 4, 5, 0, 'b'));
  EXPECT_EQ(version, archive.getContainer().getVersion());

  // A version of fewer than four characters packs nothing.
  EXPECT_EQ(moduleError("library"), m_console.run("/library pack out b.bin in V12"));
  EXPECT_FALSE(dctest::fileExists(storage() + "/out/b.bin"));

  // The folder "back" isn't made by the test, so unpacking has to create it and the "sub" folder
  // inside.
  EXPECT_EQ("", m_console.run("/library unpack out a.bin back"));
  EXPECT_EQ("first", readText(storage() + "/back/a.txt"));
  EXPECT_EQ("second", readText(storage() + "/back/sub/b.txt"));

  // Names that are not plain, and links standing where a name points.
  ASSERT_EQ(0, ::symlink(m_setup.root.c_str(), (storage() + "/link").c_str()));
  // A name is refused for a path separator, a colon, being "." or "..", or merely containing two
  // dots: "x..y" would stay inside its folder and is refused all the same. Each position on the
  // line is tried, since folder, archive and source or target are separate names.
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
    // Either reason is accepted, because the rows mix bad names with links. What counts is that a
    // reason is printed as well as the module's error line.
    EXPECT_TRUE(has(out, "is not a plain name inside its folder.\n") || has(out, "is a link; it is not followed.\n"))
        << out;
    EXPECT_TRUE(has(out, moduleError("library")));
  }
  // These are the places a refused line would have written to: "../x" seen from the storage folder
  // is x in the root, "link/c.bin" is c.bin in the root, and y is the target of the refused unpack
  // lines.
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
  // The recording thread gives string parameters back with "s:" in front, so the type is compared
  // along with the text.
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
  // The count is 1 and not 0, because the valid save at the top of the test is still recorded.
  EXPECT_EQ(1u, m_deviceControl.named("SaveProject").size());
  EXPECT_TRUE(m_deviceControl.named("LoadProject").empty());
  EXPECT_EQ("s:Current", m_deviceControl.named("Initialize").back().get("Target"));

  // Without user levels the account commands fail.
  EXPECT_EQ(moduleError("library"), m_console.run("/library saveuseraccount acc"));
  EXPECT_EQ(moduleError("library"), m_console.run("/library copyuserlevel 1 2"));
}

TEST_F(ZorvanDebugModulesTest, AccountPrintMasksThePassword) {
  // The makers are installed before ZorvanUserLevel::initialize, and the account is in the memory
  // by then as well. The test on the console thread keeps the same order.
  MMSFUNC::installUserLevelImplsForQZ();
  ASSERT_EQ(0u, m_memory.set(5, "UserAccount/QZ/Account/UserName", HVariant("Mia", 4), {0, 0, 0, 0}));
  ASSERT_EQ(0u, m_memory.set(5, "UserAccount/QZ/Account/Password", HVariant(kPassword, 14), {0, 0, 0, 0}));
  ASSERT_EQ(0u, ZORVAN::ZorvanUserLevel::initialize());
  const std::string out = m_console.run("/library useraccount 0");
  EXPECT_TRUE(has(out, "UserName  : Mia\n"));
  EXPECT_TRUE(has(out, "Password  : ********\n"));
  EXPECT_FALSE(has(out, "s3cret"));

  // The file must be saved before "loaduserlevel" below can read it back. A plain name lands in
  // the UserAccount folder of the user data.
  EXPECT_EQ("", m_console.run("/library saveuseraccount accounts"));
  EXPECT_TRUE(dctest::fileExists(m_setup.user("/UserAccount/accounts")));
  EXPECT_EQ("", m_console.run("/library copyuserlevel 0 1"));
  EXPECT_EQ("", m_console.run("/library loaduserlevel accounts 0 2"));
}

// The accepted rows show that the words are matched without regard to case and that the target is
// sent in one fixed spelling: "all" goes out as "All" and "system" as "System".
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
    // The first two rows both send "Initialize". Without clearing, the wait in the second would be
    // satisfied by the message of the first.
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
  // No recorder object is installed in this fixture, so the whole module is refused, its help
  // included.
  for (const char* line : {"/recplay help", "/recplay ?", "/recplay ls", "/recplay play a.wav 1", "/recplay x"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(moduleError("recplay"), m_console.run(line));
  }
}

// Counts the listener's change calls for a test that waits in another thread. The count is never
// set back, so waitFor(2) means two changes since the object was made, not two more.
class ZdmDiscoveryChanges : public ZORVAN::IZorvanHSDPCallback {
 public:
  // The lock ends before the notification, so the woken thread doesn't run straight into a mutex
  // that is still held.
  void onHsdpChanged() override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_count;
    }
    m_changed.notify_all();
  }
  // The condition is tested before the wait begins, so a change that arrived earlier isn't missed.
  // False means the time ran out.
  bool waitFor(int count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, dctest::kWait, [&] { return m_count >= count; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_count = 0;
};

// The discovered console is a UDP peer on a second loopback address, so the test needs no other
// machine. The listener has to be started, given its addresses and registered before the peer's
// datagram can count as an answer on its subnet.
TEST_F(ZorvanDebugModulesTest, ConnectReachesOnlyAConsoleThatDiscoveryFoundByItsExactName) {
  ASSERT_EQ(VSOCK_OK, vsock_startup());
  RecordingThread sync;
  ASSERT_EQ(0u, startStandIn(&sync, "Sync"));
  const hsdptest::HsdpTestPort testPort;
  ASSERT_NE(testPort.port, 0u);
  // Declared before the listener, so that it is destroyed after it: the listener holds a pointer
  // to this callback.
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
  // The datagram carries maker, model and name in that order, while the row printed below shows
  // name, address, model and maker.
  ASSERT_TRUE(console.sendTo(hsdptest::datagram(0x85, 4, "_hpax-qz", hsdptest::texts({"Maker", "QZ6", "FOH"})),
                             hsdptest::testAddress(1), hsdp_discoveryPort()));
  ASSERT_TRUE(changes.waitFor(1));
  const std::string address = hsdptest::text(hsdptest::testAddress(2));

  const std::string listed = m_console.run("/sync discover");
  char row[128];
  // The name is padded to 32 characters, so "FOH" is followed by 29 blanks, and the address is
  // padded to 15. The hardware address is the one in the datagram, not the A0:A1 one that the
  // listener was given for itself.
  std::snprintf(row, sizeof(row), "  [%-32s]: %-15s [00:11:22:33:44:55] = QZ6 (Maker)\n", "FOH", address.c_str());
  EXPECT_TRUE(has(listed, row)) << listed;

  // A console's name, model and maker come from the network: shown with
  // their control characters escaped, in the row's own line.
  hsdptest::UdpPeer odd(hsdptest::testAddress(3), 0);
  ASSERT_TRUE(odd.sendTo(hsdptest::datagram(0x85, 4, "_hpax-qz",
                                            hsdptest::texts({"Mak\aer", "QZ6\r\n", "\x1b[2J\x1b[31mFOH2\xE2\x80\xAE"})),
                         hsdptest::testAddress(1), hsdp_discoveryPort()));
  ASSERT_TRUE(changes.waitFor(2));
  const std::string both = m_console.run("/sync discover");
  // The padding counts the escaped text: the name shown here has 25 characters, so 7 blanks
  // follow. The whole row has 94 characters and fits the buffer of 128. A longer name, model or
  // maker in this test must still fit, or snprintf cuts the expected text.
  std::snprintf(row, sizeof(row), "  [%-32s]: %-15s [00:11:22:33:44:55] = QZ6\\r\\n (Mak\\aer)\n",
                "\\x1b[2J\\x1b[31mFOH2\\u202e", hsdptest::text(hsdptest::testAddress(3)).c_str());
  EXPECT_TRUE(has(both, row)) << both;
  EXPECT_EQ(std::string::npos, both.find_first_of("\x1b\r\a")) << both;
  // Two consoles, two line ends. The second one's model holds CR and LF, which unescaped would add
  // a third.
  EXPECT_EQ(2, std::count(both.begin(), both.end(), '\n')) << both;
  for (const char* line : {"/sync connect foh to", "/sync connect FO to", "/sync connect FOH sideways",
                           "/sync connect FOH"}) {
    SCOPED_TRACE(line);
    // The name must match in full and in case: "foh" and the beginning "FO" are both refused. So
    // is a known name with a wrong direction or with none.
    EXPECT_TRUE(has(m_console.run(line), moduleError("sync")));
  }
  EXPECT_EQ("", m_console.run("/sync connect FOH from"));
  ASSERT_TRUE(sync.waitForCommand("Connect"));
  const std::vector<Received> connects = sync.named("Connect");
  // The refused lines ran before the accepted one, so a message from any of them would be recorded
  // by now. Exactly one shows that they sent nothing.
  ASSERT_EQ(1u, connects.size());
  EXPECT_EQ("s:" + address, connects[0].get("TargetIP"));
  EXPECT_EQ("s:ServerToClient", connects[0].get("Direction"));

  // Taken down in the reverse order of the start: the services first, then the listener, and the
  // socket layer last.
  EXPECT_EQ(0u, listener.unregisterServices());
  EXPECT_EQ(0u, listener.stop());
  vsock_cleanup();
}

// --- The real console thread -------------------------------------------------

struct ZdmApplication {
  // QCoreApplication keeps a reference to argc and uses argv for as long as it lives. Both are
  // therefore members declared before app, which makes them exist earlier and go later. The array
  // ends with a null pointer, as argv of main does.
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
  // The child is only pointed to, not owned. The console has to be declared before this object and
  // outlive it.
  explicit ZdmSystem(TMS::AbstractThread* child) : SystemThread(8), m_child(child) {}
  // A task id other than -1 means the thread is still to be released, as when an ASSERT left the
  // test before its own release call. It has to happen in this destructor, because in the base
  // class's destructor the overrides below would no longer be called.
  ~ZdmSystem() override {
    if (getTaskId() != -1) {
      (void)release();
    }
  }

 protected:
  // The entries are defined before the child is initialised, so "DebugState" and "MMSState" exist
  // by the time the console thread runs. The test doesn't start the console itself: it waits until
  // this thread reports that all are started.
  HResult onInitialize(const TMS::MessageParameterMap& p) override {
    (void)SystemThread::onInitialize(p);
    (void)ZORVAN::defineSystemInfo(this);
    (void)m_child->initialize("DebugConsole", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                              TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap());
    (void)addChildThread(m_child);
    return 0;
  }
  // Only the parameters that a message carries are set, so publishing "MMSState" alone leaves
  // "DebugState", and with it the TCP port, as it was. The commit comes once, after the loop, so
  // both values of one message take effect together.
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

// The results are OR-ed, so a failure in any step gives a value other than 0. A 0 only says that
// the message went out: the "System" thread handles it in its own time, which is why callers wait
// for the effect.
HResult zdmPublish(const char* name, std::uint32_t value) {
  TMS::AbstractMessage m;
  HResult r = m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 1);
  r |= m.setUInt32(name, value);
  return r | m.send("System");
}

HResult zdmPublishDebugState(std::uint32_t value) { return zdmPublish("DebugState", value); }

// One long session rather than many tests: commands go in by turns over TCP and through the
// window, and all that either showed is gathered to prove at the end that the password was in none
// of it.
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
    // A local port of 0 means that the console doesn't listen yet. The port number is only known
    // once this wait is over, so the client can't be made earlier.
    ASSERT_TRUE(zdmWaitUntil([&] { return console.getTcpChannel()->getLocalPort() != 0; }));
    LoopbackClient client(console.getTcpChannel()->getLocalPort());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.readUntil("Top>"));
    everything += client.received;

    // Everything after the line was sent, up to its prompt.
    const auto tcp = [&](const std::string& line) {
      // The prompt of the line before is still in the buffer and would end the wait below at once.
      // Nothing is lost by clearing, since the text was added to the collected output before.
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
      // The prompt is searched for from the echo onwards, so a "Top>" that was shown before the
      // line was typed doesn't count.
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
    // The search begins at the console's own row, so the status of a thread listed above it can't
    // satisfy the check.
    EXPECT_TRUE(has(list.substr(list.find("  DebugConsole ")), "RUN\n"));
    EXPECT_TRUE(has(typed("/thread tlist"), "  Sync             "));

    EXPECT_TRUE(has(tcp("/top ?"), "Mms         MMSコマンド\n\n"));
    std::uint32_t count = 0;
    const DBGC::CommandModule* rows = DBGC::getCommandModules(&count);
    // The number covers the whole module table, so it has to be raised when a module is added. The
    // loop below then demands a handler for the new row too.
    ASSERT_EQ(11u, count);
    for (std::uint32_t i = 0; i < count; ++i) {
      EXPECT_NE(nullptr, rows[i].handler) << rows[i].name;
    }

    EXPECT_FALSE(has(tcp("/initialize init current"), "Error"));
    ASSERT_TRUE(deviceControl.waitForCommand("Initialize"));
    EXPECT_EQ("s:Current", deviceControl.named("Initialize").back().get("Target"));

    // A word that isn't "on" switches the function off without an error, while "ON" is taken in
    // capitals as well.
    EXPECT_FALSE(has(typed("/sync libsync maybe"), "Error"));
    ASSERT_TRUE(sync.waitForCommand("LibSync"));
    EXPECT_EQ("s:Off", sync.named("LibSync").back().get("Switch"));
    EXPECT_FALSE(has(tcp("/sync libsync ON"), "Error"));
    // Waits for the value and not for the command: a "LibSync" message is recorded already, so
    // waitForCommand would return before the second one arrived.
    ASSERT_TRUE(sync.waitFor([](const Received& r) { return r.get("Switch") == "s:On"; }));

    EXPECT_TRUE(has(tcp("/sync connect Console1 sideways"), moduleError("sync")));
    EXPECT_TRUE(has(tcp("/sync connect Console1 to"), moduleError("sync")));  // not discovered
    EXPECT_FALSE(has(tcp("/sync disconnect"), "Error"));
    ASSERT_TRUE(sync.waitForCommand("Disconnect"));
    // The disconnect was typed after both refused connects. Once it has arrived, a "Connect" sent
    // by either of them would be recorded too.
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
    // The command line names no file. The module sends a fixed name inside the storage folder.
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
    // What a line typed in the window printed reaches the TCP client as well. The echo left in its
    // buffer from the line before ends in "Kick\r\n", which doesn't contain "Kick\n", so only the
    // new output can satisfy this.
    EXPECT_TRUE(client.readUntil("Kick\n"));
    everything += client.received;

    // A facade the memory module keeps selected is let go when the memory
    // fields close ("MMSState" 2), so that the field can leave the broker.
    EXPECT_TRUE(has(tcp("/mms facade -s Mixing"), "Facade: Mixing\n"));
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    MMS::IField* given = nullptr;
    // The failing call isn't without effect: it marks the field as closing. The field leaves the
    // broker in a later call, once nothing uses it any more.
    EXPECT_EQ(0x80000004u, broker.unregisterField(&given, "Mixing"));  // closing: still in use
    ASSERT_EQ(0u, zdmPublish("MMSState", 2));
    // Each round tries to unregister again, until the console thread has handled the new state and
    // let the facade go.
    EXPECT_TRUE(zdmWaitUntil([&] { return broker.unregisterField(&given, "Mixing") == 0; }));
    // The broker must give back the very object that the memory registered, not merely report
    // success.
    EXPECT_EQ(memory.field(0), given);

    ASSERT_EQ(0u, zdmPublishDebugState(0));
    // Once the peer has closed the connection nothing more can arrive, so the text added next is
    // the last the client got.
    EXPECT_TRUE(client.closedByPeer());
    everything += client.received;
    DBGC::resetMMSModule();
    EXPECT_EQ(0u, system.release());
  }
  everything += window.shown.toStdString();
  // Covers both channels from the first prompt to the close, including log lines from other
  // threads, not only the answers to the account command.
  EXPECT_EQ(std::string::npos, everything.find("s3cret")) << "a password reached a channel";
  (void)ZORVAN::ZorvanUserLevel::finalize();
  MMSFUNC::setUserLevelImplMaker(nullptr);
  MMSFUNC::setUserLevelFilterImplMaker(nullptr);
}


// --- The recorder module with a recorder object ------------------------------

// What the stand-in recorder was asked, in order, as "call(arguments)", and
// the little it keeps (failure flags). Calls that it is told to refuse (by
// name, or all) answer 0x80000000. The console thread calls, the test reads.
class ZdmRecorderState {
 public:
  // 0x2A has bits 1, 3 and 5 set, all within the mask 0x3F that the clear command sends, so
  // clearing leaves 0.
  static constexpr std::uint32_t kFlags = 0x2A;

  // The call is recorded even when it is refused, so tests can tell "asked and refused" from
  // "never asked". The name looked up is the text before the bracket: "requestPlay(TAKE01.WAV,1)"
  // is refused when "requestPlay" is in the set. Several calls are joined by one blank, which is
  // the form the command table expects.
  HResult answer(const std::string& call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls += (m_calls.empty() ? "" : " ") + call;
    return m_refuseAll || m_refused.count(call.substr(0, call.find('('))) != 0 ? 0x80000000u : 0;
  }
  // Back to the start: no calls, nothing refused, the flags set.
  void reset() {
    // Must come before refuse or refuseAll in a test, since it takes back both.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
    m_refused.clear();
    m_refuseAll = false;
    m_flags = kFlags;
  }
  void refuseAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseAll = true;
  }
  void refuse(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Refuses this one call and lets the others pass, which is how a command's second step can
    // fail after its first succeeded.
    m_refused.insert(name);
  }
  std::string calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy made under the lock, since the console thread may be adding to the text.
    return m_calls;
  }
  std::uint32_t flags() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flags;
  }
  void clearFlags(std::uint32_t mask) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // With the initial flags and the mask 0x3F: 0x2A & ~0x3F = 0. Bits outside the mask would
    // stay.
    m_flags &= ~mask;
  }

 private:
  mutable std::mutex m_mutex;
  std::string m_calls;
  std::set<std::string> m_refused;
  bool m_refuseAll = false;
  std::uint32_t m_flags = kFlags;
};

// A null pointer is made visible in the record, where building a std::string from it would be
// undefined behaviour.
std::string zdmRecText(const char* text) { return text != nullptr ? text : "<null>"; }

// Does nothing but write each call with its arguments into the shared state and pass on the
// answer. The state isn't owned and must outlive the host.
class ZdmEverydayHost : public RecPlay::IRecPlayHost {
 public:
  explicit ZdmEverydayHost(ZdmRecorderState* state) : m_state(state) {}

  HResult requestGetVolumeName() override { return ask("requestGetVolumeName()"); }
  HResult requestGetStorageInfo() override { return ask("requestGetStorageInfo()"); }
  HResult requestGetFileList() override { return ask("requestGetFileList()"); }
  HResult requestMakeDirectory(const char* name) override { return ask("requestMakeDirectory", name); }
  HResult requestDeleteFile(const char* name) override { return ask("requestDeleteFile", name); }
  HResult requestDeleteDirectory(const char* name) override { return ask("requestDeleteDirectory", name); }
  HResult requestRenameFile(const char* from, const char* to) override {
    return ask("requestRenameFile", zdmRecText(from) + "," + zdmRecText(to));
  }
  HResult requestRenameDirectory(const char* from, const char* to) override {
    return ask("requestRenameDirectory", zdmRecText(from) + "," + zdmRecText(to));
  }
  HResult requestChangeCurrentDirectory(const char* name) override {
    return ask("requestChangeCurrentDirectory", name);
  }
  HResult setUserFlag(const char* name, std::uint32_t flag) override {
    return ask("setUserFlag", zdmRecText(name) + "," + std::to_string(flag));
  }
  HResult requestPlay(const char* name, bool playFlag) override {
    // A null name is a call of its own kind, recorded as "<paused>": it is what "/recplay play"
    // without arguments sends, always together with the flag 0 in the command table.
    return ask("requestPlay", (name != nullptr ? std::string(name) : "<paused>") + (playFlag ? ",1" : ",0"));
  }
  HResult requestPause() override { return ask("requestPause()"); }
  HResult requestStop() override { return ask("requestStop()"); }
  HResult requestSetPlayPosition(std::uint32_t ms) override {
    return ask("requestSetPlayPosition", std::to_string(ms));
  }
  HResult requestRecPcm(const char* name) override { return ask("requestRecPcm", name); }
  HResult requestGetPcmMetaData(const char* name) override { return ask("requestGetPcmMetaData", name); }
  HResult requestGetMp3MetaData(const char* name) override { return ask("requestGetMp3MetaData", name); }
  HResult getFirmwareVersion(RecPlay::RecFirmwareVersion* version) const override {
    const HResult r = ask("getFirmwareVersion()");
    // The texts are filled in only when the call is accepted, so a command that printed them after
    // a refusal would show empty ones.
    if (!hlib_failed(r)) {
      version->boot = "B1.02";
      version->program = "V2.10a";
    }
    return r;
  }
  HResult requestGetFirmwareVersion() override { return ask("requestGetFirmwareVersion()"); }
  HResult requestGetMfiVersion() override { return ask("requestGetMfiVersion()"); }
  HResult requestGetMaxPacketLen() override { return ask("requestGetMaxPacketLen()"); }
  // Returns the flags themselves and so has no way to report a refusal. That is why its row in the
  // command table has no refused text.
  std::uint32_t getFailureFlag() const override {
    (void)ask("getFailureFlag()");
    return m_state->flags();
  }
  HResult clearFailureFlag(std::uint32_t mask) override {
    char call[40];
    // The longest text is 17 characters of name and bracket, "0x", eight digits, a bracket and the
    // NUL: 29 of the 40. The flags change only when the call is accepted.
    std::snprintf(call, sizeof(call), "clearFailureFlag(0x%X)", mask);
    const HResult r = ask(call);
    if (!hlib_failed(r)) {
      m_state->clearFlags(mask);
    }
    return r;
  }

 private:
  // The three overloads end in the same record: a ready-made call text, a name with one C string
  // that may be null, and a name with arguments already joined by commas.
  HResult ask(const std::string& call) const { return m_state->answer(call); }
  HResult ask(const char* name, const char* argument) const { return ask(name, zdmRecText(argument)); }
  HResult ask(const char* name, const std::string& arguments) const {
    return m_state->answer(std::string(name) + "(" + arguments + ")");
  }
  ZdmRecorderState* m_state;
};

// The second half of the recorder, with its calls recorded in the same state object. One ordered
// list therefore shows calls of both interfaces.
class ZdmExclusiveHost : public RecPlay::ExclusiveRecPlayHost {
 public:
  explicit ZdmExclusiveHost(ZdmRecorderState* state) : m_state(state) {}

  HResult requestFormatUsbStrage(const char* name) override { return ask("requestFormatUsbStrage", name); }
  HResult requestSetUsbStrageVolumeName(const char* name) override {
    return ask("requestSetUsbStrageVolumeName", name);
  }
  HResult requestSendToiOS(const std::uint8_t* data, std::uint32_t length) override {
    // The data comes with a length and isn't taken to be NUL-terminated, so exactly that many
    // bytes are recorded.
    return ask("requestSendToiOS", std::string(reinterpret_cast<const char*>(data), length));
  }
  HResult requestChangeMode(RecPlay::RecMode mode) override {
    return ask("requestChangeMode", mode == RecPlay::RecMode::Diag ? "diag" : "idle");
  }
  HResult requestSetVBUS(bool on) override { return ask("requestSetVBUS", on ? "1" : "0"); }
  HResult requestFirmwareUpdate() override { return ask("requestFirmwareUpdate()"); }
  HResult requestDebugGetOverrunStats() override { return ask("requestDebugGetOverrunStats()"); }
  HResult getOverrunStats(RecPlay::RecBufferStats* stats) const override {
    return fillStats(stats, "getOverrunStats()", {1, 2, -3});
  }
  HResult requestDebugGetUnderrunStats() override { return ask("requestDebugGetUnderrunStats()"); }
  HResult getUnderrunStats(RecPlay::RecBufferStats* stats) const override {
    return fillStats(stats, "getUnderrunStats()", {4, 5, 6});
  }
  HResult requestDebugStartMeasure(RecPlay::RecMeasureTarget target) override {
    return ask("requestDebugStartMeasure", target == RecPlay::RecMeasureTarget::Read ? "rd" : "wr");
  }
  HResult requestDebugStopMeasure(RecPlay::RecMeasureTarget target) override {
    return ask("requestDebugStopMeasure", target == RecPlay::RecMeasureTarget::Read ? "rd" : "wr");
  }
  HResult requestDebugGetMeasureResult(RecPlay::RecMeasureResult* result) override {
    const HResult r = ask("requestDebugGetMeasureResult()");
    if (!hlib_failed(r)) {
      result->target = RecPlay::RecMeasureTarget::Read;
      // Two samples of different size, so that the printed row shows both the count and the
      // padding to eight hexadecimal digits: 0x0000BEEF and 0x00000010.
      result->samples = {0xBEEF, 0x10};
    }
    return r;
  }

 private:
  // The list must hold three counters, as the loop copies exactly that many. On a refusal the
  // caller's structure stays untouched. One of the values passed in is negative, which shows that
  // the console prints them signed.
  HResult fillStats(RecPlay::RecBufferStats* stats, const char* call, std::vector<std::int32_t> counters) const {
    const HResult r = ask(call);
    if (!hlib_failed(r)) {
      for (std::size_t i = 0; i < 3; ++i) {
        stats->counter[i] = counters[i];
      }
    }
    return r;
  }
  HResult ask(const std::string& call) const { return m_state->answer(call); }
  HResult ask(const char* name, const char* argument) const { return ask(name, zdmRecText(argument)); }
  HResult ask(const char* name, const std::string& argument) const {
    return m_state->answer(std::string(name) + "(" + argument + ")");
  }
  ZdmRecorderState* m_state;
};

// A recorder with both host interfaces, and one with only the everyday one.
class ZdmStandInRecorder : public ZORVAN::IZorvanRecPlay, public ZdmEverydayHost, public ZdmExclusiveHost {
 public:
  // Both halves get the same state pointer, so their calls are recorded in one order and a single
  // refusal setting governs both.
  explicit ZdmStandInRecorder(ZdmRecorderState* state) : ZdmEverydayHost(state), ZdmExclusiveHost(state) {}
};
// Lacks the exclusive interface altogether, which is a different case from a recorder that has it
// and refuses.
class ZdmEverydayRecorder : public ZORVAN::IZorvanRecPlay, public ZdmEverydayHost {
 public:
  explicit ZdmEverydayRecorder(ZdmRecorderState* state) : ZdmEverydayHost(state) {}
};

// The console thread started by its "System" thread, a stand-in recorder in
// the recorder facade and a client on the console's TCP port.
class ZdmRecorderOnTheConsoleThread : public ::testing::Test {
 protected:
  // The recorder is installed before the threads start, so it is there for the first command. The
  // client is made last, and its first prompt is read here so that the banner doesn't mix with the
  // output of the first command.
  void SetUp() override {
    ASSERT_EQ(0u, m_os.result());
    ASSERT_EQ(0u, ZORVAN::ZorvanRecPlayFacade::install(m_recorder));
    ASSERT_EQ(0u, m_system.initialize("System", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                      TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()));
    ASSERT_TRUE(
        zdmWaitUntil([&] { return m_system.getReleaseState() == TMS::SystemThread::RELEASE_ALL_STARTED; }));
    ASSERT_EQ(0u, m_system.start(TMS::AbstractMessage::getEmptyParameterMap()));
    ASSERT_EQ(0u, zdmPublishDebugState(1));
    ASSERT_TRUE(zdmWaitUntil([&] { return m_console.getTcpChannel()->getLocalPort() != 0; }));
    m_client = std::make_unique<LoopbackClient>(m_console.getTcpChannel()->getLocalPort());
    ASSERT_TRUE(m_client->connected());
    ASSERT_TRUE(m_client->readUntil("Top>"));
  }
  // The port closes first, then the threads end, and the recorder leaves its slot last, when the
  // console thread can no longer use it. The client is null when SetUp stopped early, and the task
  // id is -1 when the thread was never started.
  void TearDown() override {
    if (m_client != nullptr && m_client->connected()) {
      EXPECT_EQ(0u, zdmPublishDebugState(0));
      EXPECT_TRUE(m_client->closedByPeer());
    }
    if (m_system.getTaskId() != -1) {
      EXPECT_EQ(0u, m_system.release());
    }
    ZORVAN::ZorvanRecPlayFacade::uninstall();
  }

  // What one typed line printed: everything between its echo and the next
  // prompt.
  std::string run(const std::string& line) {
    // An old prompt left in the buffer would end the wait before the new answer had come.
    m_client->received.clear();
    EXPECT_TRUE(m_client->send(line + "\r"));
    EXPECT_TRUE(m_client->readUntil("Top>")) << line;
    const std::string& got = m_client->received;
    const std::string echo = line + "\r\n";
    // The echo is searched for instead of expected at the start, because log lines of other
    // threads may come before it on a real channel. For "/recplay stop" it is 15 characters long,
    // and the returned text runs from its end to the last prompt.
    const std::size_t at = got.find(echo);
    const std::size_t prompt = got.rfind("Top>");
    // A prompt in front of the echo's end would give a negative length. The failure is recorded,
    // and the raw text goes back so that the caller's comparison shows it.
    if (at == std::string::npos || prompt == std::string::npos || prompt < at + echo.size()) {
      ADD_FAILURE() << "no echo or prompt for " << line << ": " << got;
      return got;
    }
    return got.substr(at + echo.size(), prompt - at - echo.size());
  }

  ZdmApplication m_application;  // made first, gone last
  TMS::TMSInitializer m_os;
  // The order of the members matters: the recorder points to the state, the "System" thread to the
  // console, and the client needs the console's port. Destruction runs the other way, beginning
  // with the client.
  ZdmRecorderState m_state;
  std::shared_ptr<ZdmStandInRecorder> m_recorder = std::make_shared<ZdmStandInRecorder>(&m_state);
  ZORVAN::ZorvanDebugConsoleThread m_console{0};
  ZdmSystem m_system{&m_console};
  std::unique_ptr<LoopbackClient> m_client;
};

// Each command: the words after "/recplay", the calls that reach the
// recorder, what it prints when the recorder takes them, and what it prints
// (before the module's error line) when the recorder refuses every call.
struct ZdmRecorderCommand {
  const char* words;
  // Empty when the command never asks the recorder. Two calls are separated by a blank, in the
  // order they must arrive.
  const char* calls;
  const char* printed;
  // Empty and null differ: with "" only the module's error line is expected, as for "mkdir", while
  // with null the output must be that of the accepted run, without an error, as for "flush".
  const char* refused;       // null: nothing to refuse, the command prints the same
  const char* refusedCalls;  // null: the same calls
};

// Some rows carry a rule of their own: "LS" and "Set_Mode IDLE" show that words are matched
// without regard to case, "rec" takes no name and records to a.wav, and "userflag" gets
// 4294967295, the largest 32-bit value, which must arrive whole.
const ZdmRecorderCommand kZdmRecorderCommands[] = {
    {"format USBVOL", "requestFormatUsbStrage(USBVOL)", "", "[dbg] requestFormatUsbStrage failed\n", nullptr},
    {"set_volume_name Gig", "requestSetUsbStrageVolumeName(Gig)",
     "[dbg] requestSetUsbStrageVolumeName success: Gig\n", "[dbg] requestSetUsbStrageVolumeName failed\n", nullptr},
    {"get_volume_name", "requestGetVolumeName()", "", "", nullptr},
    {"get_storage_info", "requestGetStorageInfo()", "", "", nullptr},
    {"get_file_list", "requestGetFileList()", "", "[dbg] requestGetFileList failed\n", nullptr},
    {"LS", "requestGetFileList()", "", "[dbg] requestGetFileList failed\n", nullptr},
    {"mkdir LiveTakes", "requestMakeDirectory(LiveTakes)", "", "", nullptr},
    {"rm TAKE01.WAV", "requestDeleteFile(TAKE01.WAV)", "", "", nullptr},
    {"rmdir OLD", "requestDeleteDirectory(OLD)", "", "", nullptr},
    {"rename Take1.wav Take2.wav", "requestRenameFile(Take1.wav,Take2.wav)", "", "", nullptr},
    {"rename_dir Old New", "requestRenameDirectory(Old,New)", "", "", nullptr},
    {"play TAKE01.WAV 1", "requestPlay(TAKE01.WAV,1)", "", "[dbg] requestPlay failed\n", nullptr},
    {"play TAKE02.WAV 0", "requestPlay(TAKE02.WAV,0)", "", "[dbg] requestPlay failed\n", nullptr},
    {"play", "requestPlay(<paused>,0)", "", "[dbg] requestPlay failed\n", nullptr},
    {"pause", "requestPause()", "", "[dbg] requestPause failed\n", nullptr},
    {"stop", "requestStop()", "", "[dbg] requestStop failed\n", nullptr},
    {"pos 90000", "requestSetPlayPosition(90000)", "", "[dbg] requestSetPlayPosition 90000 failed\n", nullptr},
    {"rec", "requestRecPcm(a.wav)", "", "[dbg] requestRecPcm failed\n", nullptr},
    {"userflag TAKE01.WAV 4294967295", "setUserFlag(TAKE01.WAV,4294967295)", "", "[dbg] setUserFlag failed\n",
     nullptr},
    {"get_pcm_info TAKE01.WAV", "requestGetPcmMetaData(TAKE01.WAV)", "",
     "[dbg] requestGetPcmMetaData TAKE01.WAV failed\n", nullptr},
    {"get_mp3_info SONG.MP3", "requestGetMp3MetaData(SONG.MP3)", "", "", nullptr},
    {"cd MUSIC", "requestChangeCurrentDirectory(MUSIC)", "", "[dbg] requestChangeCurrentDirectory MUSIC failed\n",
     nullptr},
    {"set_dir ..", "requestChangeCurrentDirectory(..)", "", "[dbg] requestChangeCurrentDirectory .. failed\n",
     nullptr},
    {"to_ios hello", "requestSendToiOS(hello)", "", "[dbg] requestSendToiOS failed\n", nullptr},
    {"version", "getFirmwareVersion()", "\nBoot : B1.02\nProg : V2.10a\n", "[dbg] getFirmwareVersion failed\n",
     nullptr},
    {"get_firm_version", "requestGetFirmwareVersion()", "", "[dbg] requestGetFirmwareVersion failed\n", nullptr},
    {"get_max_packet_len", "requestGetMaxPacketLen()", "", "[dbg] requestGetMaxPacketLen failed\n", nullptr},
    {"set_mode diag", "requestChangeMode(diag)", "", "[dbg] requestChangeMode failed\n", nullptr},
    {"Set_Mode IDLE", "requestChangeMode(idle)", "", "[dbg] requestChangeMode failed\n", nullptr},
    {"get_mfi_version", "requestGetMfiVersion()", "", "[dbg] requestGetMfiVersion failed\n", nullptr},
    {"set_vbus 1", "requestSetVBUS(1)", "", "[dbg] requestSetVBUS failed\n", nullptr},
    {"set_vbus 0", "requestSetVBUS(0)", "", "[dbg] requestSetVBUS failed\n", nullptr},
    {"get_failure_flag", "getFailureFlag()", "[dbg] getFailureFlag 0x2A\n", nullptr, nullptr},
    {"clear_failure_flag", "clearFailureFlag(0x3F) getFailureFlag()", "[dbg] getFailureFlag 0x0\n",
     "[dbg] clearFailureFlag failed\n", "clearFailureFlag(0x3F)"},
    {"firmupdate", "requestFirmwareUpdate()", "", "[dbg] requestFirmwareUpdate failed\n", nullptr},
    {"dbg_get overrun", "requestDebugGetOverrunStats() getOverrunStats()", "[dbg] overrun stats : 1 - 2 - -3\n",
     "[dbg] requestDebugGetOverrunStats failed\n", "requestDebugGetOverrunStats()"},
    {"dbg_get underrun", "requestDebugGetUnderrunStats() getUnderrunStats()", "[dbg] underrun stats : 4 - 5 - 6\n",
     "[dbg] requestDebugGetUnderrunStats failed\n", "requestDebugGetUnderrunStats()"},
    {"dbg_measure start wr", "requestDebugStartMeasure(wr)", "", "[dbg] requestDebugStartMeasure failed\n", nullptr},
    {"dbg_measure stop rd", "requestDebugStopMeasure(rd)", "", "[dbg] requestDebugStopMeasure failed\n", nullptr},
    {"dbg_measure show", "requestDebugGetMeasureResult()", "[dbg] measure result [1:2] : 0x0000BEEF 0x00000010 \n",
     "[dbg] requestDebugGetMeasureResult failed\n", nullptr},
    {"flush", "", "", nullptr, nullptr},
    {"fflush", "", "", nullptr, nullptr},
};

// Every row is run twice, once accepted and once refused, and both times the printed text and the
// calls are compared. A command that printed the right message without asking the recorder would
// fail.
TEST_F(ZdmRecorderOnTheConsoleThread, EachCommandReachesTheRecorderAndReportsItsAnswer) {
  const std::string error = moduleError("recplay");
  for (const ZdmRecorderCommand& c : kZdmRecorderCommands) {
    const std::string line = std::string("/recplay ") + c.words;
    SCOPED_TRACE(line);
    // Also restores the failure flags, so the row that clears them doesn't change what a later run
    // reads.
    m_state.reset();
    EXPECT_EQ(c.printed, run(line));
    EXPECT_EQ(c.calls, m_state.calls());

    m_state.reset();
    // Has to follow the reset, which would undo it.
    m_state.refuseAll();
    const std::string refused = c.refused != nullptr ? c.refused + error : c.printed;
    EXPECT_EQ(refused, run(line));
    // A command of two steps stops at the first refusal: "dbg_get overrun" then shows only
    // requestDebugGetOverrunStats() and never asks for the counters.
    EXPECT_EQ(c.refusedCalls != nullptr ? c.refusedCalls : c.calls, m_state.calls());
  }
}

TEST_F(ZdmRecorderOnTheConsoleThread, HelpListsEveryCommand) {
  for (const char* line : {"/recplay help", "/recplay ?", "/recplay HELP"}) {
    SCOPED_TRACE(line);
    const std::string help = run(line);
    EXPECT_EQ(0u, help.find("format xxx          : \nset_volume_name xxx : \n")) << help;
    EXPECT_TRUE(has(help, "rec                 : \nuserflag xxx flag  : xxx = short_name, flag=uint32_t"
                          "get_pcm_info xxx    : xxx = short_file_name\n"));
    EXPECT_TRUE(has(help, "dbg_measure (cntl) (target) :  cntl: start | stop, target: wr | rd\n"
                          "dbg_measure show    : \n\ndbgbrk|debug_break  : H_DBGBRK()\n"));
    const std::string last = "flush|fflush        : fflush() stdout,stderr\nhelp | ?            : This help\n";
    // ASSERT and not EXPECT, because a shorter text would make the subtraction in the next line
    // wrap around.
    ASSERT_GE(help.size(), last.size());
    EXPECT_EQ(last, help.substr(help.size() - last.size()));
    // 42 lines, the "userflag" one without its own line end.
    EXPECT_EQ(41, std::count(help.begin(), help.end(), '\n'));
  }
  // Help is printed without a single call to the recorder.
  EXPECT_EQ("", m_state.calls());
}

TEST_F(ZdmRecorderOnTheConsoleThread, WrongArgumentsReachNothing) {
  // Three texts for three kinds of mistake: a missing or bad value, an unknown word after
  // "dbg_get" or "dbg_measure", and an unknown first word. "dbg_measure begin wr" is of the second
  // kind, "dbg_measure start" without a target of the first.
  const std::string parameter = "[dbg] invalid parameter\n" + moduleError("recplay");
  const std::string command = "[dbg] invalid debug command\n" + moduleError("recplay");
  const std::string unknown = "[dbg] unknown command\n" + moduleError("recplay");
  // The rows lie at the edges of what is allowed: "pos 4294967296" is 2^32 and would become 0 if
  // cut to 32 bits, 101 is one above the highest percentage, and 2 is neither of the two flag
  // values. "formats" and "dbg" show that a command word must match as a whole, neither longer nor
  // shorter.
  const struct {
    const char* words;
    // References to the three strings above, which live until the end of the test.
    const std::string& printed;
  } cases[] = {
      {"format", parameter},
      {"set_volume_name", parameter},
      {"mkdir", parameter},
      {"rm", parameter},
      {"rmdir", parameter},
      {"rename Take1.wav", parameter},
      {"rename_dir Old", parameter},
      {"play TAKE01.WAV", parameter},
      {"play TAKE01.WAV 2", parameter},
      {"play TAKE01.WAV yes", parameter},
      {"pos", parameter},
      {"pos soon", parameter},
      {"pos 4294967296", parameter},
      {"userflag TAKE01.WAV", parameter},
      {"userflag TAKE01.WAV on", parameter},
      {"get_pcm_info", parameter},
      {"get_mp3_info", parameter},
      {"cd", parameter},
      {"to_ios", parameter},
      {"set_mode", parameter},
      {"set_mode run", parameter},
      {"set_vbus", parameter},
      {"set_vbus 2", parameter},
      {"set_vbus on", parameter},
      {"msg_update", parameter},
      {"msg_update 101", parameter},
      {"msg_update half", parameter},
      {"dbg_get", command},
      {"dbg_get overruns", command},
      {"dbg_measure", command},
      {"dbg_measure begin wr", command},
      {"dbg_measure start", parameter},
      {"dbg_measure stop both", parameter},
      {"formats", unknown},
      {"play_all", unknown},
      {"dbg", unknown},
  };
  for (const auto& c : cases) {
    const std::string line = std::string("/recplay ") + c.words;
    SCOPED_TRACE(line);
    m_state.reset();
    EXPECT_EQ(c.printed, run(line));
    // The arguments are checked before the recorder is asked, so even a partly valid line leaves
    // no call behind.
    EXPECT_EQ("", m_state.calls());
  }

  // A refusal of the second step of a statistic names that step.
  const struct {
    const char* words;
    const char* refused;
    const char* printed;
  } steps[] = {
      {"dbg_get overrun", "getOverrunStats", "[dbg] getOverrunStats failed\n"},
      {"dbg_get underrun", "getUnderrunStats", "[dbg] getUnderrunStats failed\n"},
  };
  for (const auto& c : steps) {
    const std::string line = std::string("/recplay ") + c.words;
    SCOPED_TRACE(line);
    m_state.reset();
    // Only the reading step is refused here. With refuseAll the request before it would fail first
    // and its name would be printed.
    m_state.refuse(c.refused);
    EXPECT_EQ(c.printed + moduleError("recplay"), run(line));
  }
}

TEST_F(ZdmRecorderOnTheConsoleThread, DebugBreakReportsAndTheConsoleGoesOn) {
  for (const char* line : {"/recplay dbgbrk", "/recplay DEBUG_BREAK"}) {
    SCOPED_TRACE(line);
    const std::string out = run(line);
    // The number in brackets is part of the expected text, so it must be kept in step with what
    // the module prints.
    EXPECT_TRUE(has(out, "****** H_DBGBRK dbgc_ModuleRecPlay:[597]\n")) << out;
    EXPECT_FALSE(has(out, "Error")) << out;
  }
  m_state.reset();
  // An ordinary command and a look at the thread list show that the console thread survived the
  // break and still serves the same client.
  EXPECT_EQ("", run("/recplay stop"));
  EXPECT_EQ("requestStop()", m_state.calls());
  EXPECT_TRUE(has(run("/thread tlist"), "  DebugConsole "));
}

// Keeps each warning as "identifier=text". The mutex is needed because the test reads the list in
// one thread while commands are carried out in another.
struct ZdmShownWarnings : WMSG::IWarningMessageCallback {
  HResult onWarning(const char* identifier, int, int, const char* text) override {
    std::lock_guard<std::mutex> lock(mutex);
    shown.push_back(std::string(identifier) + "=" + text);
    return 0;
  }
  // Hands the list over and empties it in one step under the lock, so each check sees only the
  // warnings raised since the one before.
  std::vector<std::string> taken() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> out;
    out.swap(shown);
    return out;
  }
  std::mutex mutex;
  std::vector<std::string> shown;
};

TEST_F(ZdmRecorderOnTheConsoleThread, UpdateMessagesRaiseTheRecorderUpdateWarnings) {
  WMSG::WarningMessageTableStatic table;
  ASSERT_EQ(0u, table.init("English", WMSG::systemWarningRows(), WMSG::systemWarningRowCount()));
  ZdmShownWarnings warnings;
  // Made after the table and the callback whose addresses it gets, and therefore ended before
  // them.
  const zctest::WarningSession session(&table, &warnings);
  ASSERT_EQ(0u, session.result);

  // The start has no row in the table: the warning service shows nothing.
  // (The warnings it shows are logged, so their log lines reach the console.)
  EXPECT_EQ("", run("/recplay msg_update_start"));
  EXPECT_TRUE(warnings.taken().empty());
  const struct {
    const char* line;
    const char* shown;
  } raised[] = {
      {"/recplay msg_update 42", "WMID_RECORDER_UPDATE_PROGRESS=DEZEV UPDATING ... 42%"},
      {"/recplay msg_update 100", "WMID_RECORDER_UPDATE_PROGRESS=DEZEV UPDATING ... 100%"},
      {"/recplay msg_update 0", "WMID_RECORDER_UPDATE_PROGRESS=DEZEV UPDATING ... 0%"},
      {"/recplay msg_update_finish", "WMID_RECORDER_UPDATE_FINISH=DEZEV UPDATE FINISH"},
  };
  for (const auto& c : raised) {
    SCOPED_TRACE(c.line);
    // Only the absence of an error is checked, because the log line of the warning may stand in
    // the command's output, so comparing with an empty text would fail.
    EXPECT_FALSE(has(run(c.line), "Error"));
    // Read without waiting: the warning has to be raised before the prompt comes back. Comparing
    // the whole list also rules out a second warning. The rows include 0 and 100, both ends of the
    // accepted range.
    EXPECT_EQ(std::vector<std::string>{c.shown}, warnings.taken());
  }
  EXPECT_EQ("", m_state.calls());
}

TEST_F(ZdmRecorderOnTheConsoleThread, AMissingHostInterfaceRefusesItsCommands) {
  // SetUp has filled the slot already, so it must be emptied before another recorder can be
  // installed.
  ZORVAN::ZorvanRecPlayFacade::uninstall();
  ASSERT_EQ(0u, ZORVAN::ZorvanRecPlayFacade::install(std::make_shared<ZdmEverydayRecorder>(&m_state)));
  // The slot takes one object at a time.
  EXPECT_EQ(0x80000000u, ZORVAN::ZorvanRecPlayFacade::install(m_recorder));
  m_state.reset();
  EXPECT_EQ("", run("/recplay pause"));
  EXPECT_EQ("requestPause()", m_state.calls());
  m_state.reset();
  // The text is the same as for a recorder that refuses, but the list of calls stays empty, since
  // there is no interface to ask.
  EXPECT_EQ("[dbg] requestFormatUsbStrage failed\n" + moduleError("recplay"), run("/recplay format USBVOL"));
  EXPECT_EQ("[dbg] requestDebugGetOverrunStats failed\n" + moduleError("recplay"), run("/recplay dbg_get overrun"));
  EXPECT_EQ("", m_state.calls());

  // Without a recorder object every command fails, its help included.
  ZORVAN::ZorvanRecPlayFacade::uninstall();
  for (const char* line : {"/recplay help", "/recplay pause", "/recplay nosuch"}) {
    SCOPED_TRACE(line);
    // Even "nosuch" gives only the error line and not "unknown command": the recorder is looked
    // for before the word is examined.
    EXPECT_EQ(moduleError("recplay"), run(line));
  }
  EXPECT_EQ("", m_state.calls());
}

}  // namespace

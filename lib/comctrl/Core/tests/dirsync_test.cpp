/*
 * Mirrors an editor folder to a console folder between temporary directories, with an in-memory
 * link in place of a network. The synchronizers talk through link entry 0 and their file
 * transferers through entry 1. A test moves things forward by calling process with 50 ms and then
 * pumping the link, so packets are delivered between steps. Faults come from file accessors that
 * refuse chosen operations, from a peer that answers "busy", or from a plan that fails numbered
 * file steps. The results are read from the folder contents, the skipped and failed names, the
 * counts and the states.
 */
#include "comctrl_DirectorySynchronizer.h"

#include "comctrl_ConsoleNetworkProtocol.h"
#include "comctrl_test_link.h"
#include "comctrl_test_util.h"
#include "fsw_faultinject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ComControl;

namespace {

class DsTestOwner : public IUnitComponentObserver {
public:
  void onComponentFinished(UnitComponent*) override { ++calls; }
  int calls = 0;
};

// A peer that accepts SyncStart and answers every SendFile with "busy".
class DsBusyPeer : public UnitComponent {
public:
  // The flag picks which half of a console this peer plays: false answers the synchronizer's
  // SyncStart, true the transferer's SendFile. Other commands return 0 without building a reply,
  // so two objects are needed to stand in for one console.
  explicit DsBusyPeer(bool files) : m_Files(files) {}
  HResult onReceive(std::uint8_t* area, std::uint32_t capacity, std::uint32_t* length, const std::uint8_t* input,
                    std::uint32_t inputLength, std::uint8_t*) override
  {
    std::uint32_t command = 0;
    if (hlib_failed(cnpGetCommand(input, inputLength, CNP_VERSION, &command, nullptr))) return 0;
    if (!m_Files && command == CNP_SYNC_START_REQ) {
      cnpDirSyncMsg in;
      if (hlib_failed(cnpParseDirSyncMsg(input, inputLength, command, &in))) return 0;
      // The reply starts as a copy of the request, so the fields that identify it go back
      // unchanged and only result differs.
      cnpDirSyncMsg out = in;
      out.result = 0;
      return cnpBuildDirSyncMsg(area, capacity, length, CNP_SYNC_START_RES, out);
    }
    if (m_Files && command == CNP_SEND_FILE_REQ) {
      ++sendRequests;
      cnpFileMsg in;
      if (hlib_failed(cnpParseFileMsg(input, inputLength, command, &in))) return 0;
      cnpFileMsg out = in;
      out.result = 0x80000002u;
      return cnpBuildFileMsg(area, capacity, length, CNP_SEND_FILE_RES, out);
    }
    return 0;
  }
  int sendRequests = 0;

private:
  bool m_Files;
};

// Fails every move onto the target while busy is set, as a file in use does.
class DsBusyTargetAccessor : public FileAccessor {
public:
  HResult move(std::uint32_t handle, const char* from, const char* to) override
  {
    // Moves onto temporary names still go through, so a received file can wait under one while its
    // real name is refused.
    if (busy && !FileTransferer::isTemporaryName(to)) return 0x80000004u;
    return FileAccessor::move(handle, from, to);
  }
  bool busy = true;
};

// Fails every open of one file name, as a file that cannot be read does.
class DsUnreadableAccessor : public FileAccessor {
public:
  HResult open(std::uint32_t handle, const char* path, int flags) override
  {
    // The whole path is compared, so bad must hold the name relative to the accessor's folder,
    // such as "Bad.qzs".
    if (path != nullptr && bad == path) {
      // Counting the refused opens gives the number of send attempts, since the file is opened
      // once per attempt.
      ++opens;
      return 0x80000009u;
    }
    return FileAccessor::open(handle, path, flags);
  }
  std::string bad;
  int opens = 0;
};

// Fails every rename onto a real name with an error other than "busy".
class DsFailingMoveAccessor : public FileAccessor {
public:
  HResult move(std::uint32_t handle, const char* from, const char* to) override
  {
    // This code differs from the 0x80000004 of a file in use: the receiver does not park the file
    // but drops it and reports its name.
    if (fail && !FileTransferer::isTemporaryName(to)) return 0x80000009u;
    return FileAccessor::move(handle, from, to);
  }
  bool fail = true;
};

// An editor-side and a console-side synchronizer of one folder, joined.
struct DsPair {
  // The accessors are passed on by address, so they must outlive the pair; the tests declare them
  // first. The checks are EXPECT because the ASSERT macros return from the function and cannot be
  // used in a constructor.
  DsPair(const std::string& editorPath, const std::string& consolePath, FileAccessor& ea, FileAccessor& ca)
  {
    EXPECT_EQ(ea.initialize(1, editorPath.c_str(), 512, '/'), 0u);
    EXPECT_EQ(ca.initialize(1, consolePath.c_str(), 512, '/'), 0u);
    EXPECT_EQ(e.init(false, &owner, 0, 1), 0u);
    EXPECT_EQ(c.init(true, &owner, 1, 1), 0u);
    EXPECT_EQ(e.setup("SceneA", editorPath.c_str(), 101, 240, true, nullptr), 0u);
    EXPECT_EQ(c.setup("SceneA", consolePath.c_str(), 101, 1, true, nullptr), 0u);
    for (DirectorySynchronizer* s : {&e, &c}) {
      // Both ends get the same tags. The temporary names that the tests look for, such as
      // TMP001d000, end in the transferer's tag.
      EXPECT_EQ(s->setTag("DS_A"), 0u);
      EXPECT_EQ(s->getTransferer(0)->setTag("d000"), 0u);
    }
    EXPECT_EQ(e.getTransferer(0)->setup("SceneA", &ea, 240), 0u);
    EXPECT_EQ(c.getTransferer(0)->setup("SceneA", &ca, 1), 0u);
    link.add(0, e, c);
    link.add(1, *e.getTransferer(0), *c.getTransferer(0));
  }
  // Each step gives both sides 50 ms and then delivers what they sent, so run(200) stands for 10
  // seconds of synchronizer time.
  void run(int steps)
  {
    for (int step = 0; step < steps; ++step) {
      (void)e.process(50);
      (void)c.process(50);
      link.pump();
    }
  }
  DsTestOwner owner;
  DirectorySynchronizer e, c;
  // Declared last and therefore destroyed first, while the synchronizers it joins still exist.
  ComCoreMemoryLink link{2, 4096};
};

}  // namespace

TEST(DirSync, UnreadableEntryIsSkippedAndTheRestMirrored)
{
  ComCoreTempDir editorDir, consoleDir;
  // A dangling link among many files: wherever the listing meets it, every
  // other file is pushed.
  ASSERT_EQ(::symlink((editorDir.path() + "/nowhere").c_str(), editorDir.file("Dangling.qzs").c_str()), 0);
  for (int i = 0; i < 30; ++i) {
    editorDir.write("Scene" + std::to_string(i) + ".qzs", "data " + std::to_string(i));
  }
  FileAccessor ea, ca;
  DsPair pair(editorDir.path(), consoleDir.path(), ea, ca);
  ASSERT_EQ(pair.e.start(false), 0u);
  // Delivers the SyncStart request before the first timed step.
  pair.link.pump();
  pair.run(200);
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(consoleDir.read("Scene" + std::to_string(i) + ".qzs"), "data " + std::to_string(i));
  }
  EXPECT_FALSE(consoleDir.exists("Dangling.qzs"));
  // An entry that cannot be read while listing is reported here, whereas a file that was listed
  // but could not be sent goes to getFailedNames.
  ASSERT_EQ(pair.e.getSkippedNames().size(), 1u);
  EXPECT_EQ(pair.e.getSkippedNames()[0], "Dangling.qzs");
  EXPECT_EQ(pair.e.getState(), 2);
  // Starting from 9 makes sure that the zeros below were written by getCounts.
  std::uint32_t remaining = 9, pending = 9;
  pair.e.getCounts(&remaining, &pending);
  EXPECT_EQ(remaining, 0u);
  EXPECT_EQ(pending, 0u);
}

TEST(DirSync, LocalSendFailureIsRetriedBoundedWhileTheRestIsMirrored)
{
  ComCoreTempDir editorDir, consoleDir;
  editorDir.write("Bad.qzs", "cannot be opened");
  for (int i = 0; i < 5; ++i) {
    editorDir.write("Scene" + std::to_string(i) + ".qzs", "data " + std::to_string(i));
  }
  DsUnreadableAccessor ea;
  ea.bad = "Bad.qzs";
  FileAccessor ca;
  DsPair pair(editorDir.path(), consoleDir.path(), ea, ca);
  ASSERT_EQ(pair.e.start(false), 0u);
  pair.link.pump();
  // Ten steps are 500 ms: long enough for the five good files, too short for the retries of the
  // bad one to run out.
  pair.run(10);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(consoleDir.read("Scene" + std::to_string(i) + ".qzs"), "data " + std::to_string(i));
  }
  EXPECT_TRUE(pair.e.getFailedNames().empty()) << "retries wait for their back-off";
  pair.run(200);
  // One first attempt plus the allowed retries; a higher count would mean that the file is still
  // tried after it was given up.
  EXPECT_EQ(ea.opens, 1 + static_cast<int>(DIRSYNC_MAX_RETRIES));
  ASSERT_EQ(pair.e.getFailedNames().size(), 1u);
  EXPECT_EQ(pair.e.getFailedNames()[0], "Bad.qzs");
  EXPECT_FALSE(consoleDir.exists("Bad.qzs"));
  std::uint32_t remaining = 9, pending = 9;
  pair.e.getCounts(&remaining, &pending);
  // A file that was given up no longer counts as remaining or pending, so the mirror can still
  // come to rest.
  EXPECT_EQ(remaining, 0u);
  EXPECT_EQ(pending, 0u);
}

TEST(DirSync, ReceivedFileThatCannotBePutInPlaceKeepsTheOldOneAndIsReported)
{
  ComCoreTempDir editorDir, consoleDir;
  editorDir.write("Scene01.qzs", "new data");
  consoleDir.write("Scene01.qzs", "old data");
  FileAccessor ea;
  DsFailingMoveAccessor ca;
  DsPair pair(editorDir.path(), consoleDir.path(), ea, ca);
  ASSERT_EQ(pair.e.start(false), 0u);
  pair.link.pump();
  pair.run(10);
  EXPECT_EQ(consoleDir.read("Scene01.qzs"), "old data");
  // The received data is removed when it cannot be renamed, so only the old file stays in the
  // folder.
  EXPECT_FALSE(consoleDir.exists("TMP001d000"));
  // The console reports the failure, because the rename happens on its side.
  ASSERT_EQ(pair.c.getFailedNames().size(), 1u);
  EXPECT_EQ(pair.c.getFailedNames()[0], "Scene01.qzs");

  // Once the rename works again, a change is mirrored.
  ca.fail = false;
  editorDir.write("Scene01.qzs", "newer data");
  // The editor finds the change by itself during process, without another start. The step at which
  // this happens is not fixed, so the loop stops once the content arrives and gives up after 200
  // steps; the check below catches that case.
  for (int step = 0; step < 200 && consoleDir.read("Scene01.qzs") != "newer data"; ++step) {
    pair.run(1);
  }
  EXPECT_EQ(consoleDir.read("Scene01.qzs"), "newer data");
}

TEST(DirSync, FailedSendsAreRetriedBoundedAndReported)
{
  ComCoreTempDir dir;
  dir.write("Scene01.qzs", "abc");
  FileAccessor accessor;
  ASSERT_EQ(accessor.initialize(1, dir.path().c_str(), 512, '/'), 0u);
  DsTestOwner owner;
  DirectorySynchronizer sync;
  ASSERT_EQ(sync.init(false, &owner, 0, 1), 0u);
  ASSERT_EQ(sync.setup("SceneA", dir.path().c_str(), 101, 240, true, nullptr), 0u);
  ASSERT_EQ(sync.setTag("DS_A"), 0u);
  ASSERT_EQ(sync.getTransferer(0)->setTag("d000"), 0u);
  ASSERT_EQ(sync.getTransferer(0)->setup("SceneA", &accessor, 240), 0u);
  // Two peers replace the console: the first lets syncing begin, the second turns down each file
  // offered.
  DsBusyPeer peerSync(false);
  DsBusyPeer peerFiles(true);
  ASSERT_EQ(peerSync.setTag("DS_A"), 0u);
  ASSERT_EQ(peerFiles.setTag("d000"), 0u);
  ComCoreMemoryLink link(2, 4096);
  link.add(0, sync, peerSync);
  link.add(1, *sync.getTransferer(0), peerFiles);

  ASSERT_EQ(sync.start(false), 0u);
  link.pump();
  // Steps (50 ms each) at which a SendFile request reached the peer.
  std::vector<int> requestSteps;
  // Ends as soon as the file is reported as failed, which must happen within 200 steps.
  for (int step = 0; step < 200 && sync.getFailedNames().empty(); ++step) {
    // The counter is compared across one process and pump, so a request is booked to the step that
    // sent it.
    const int before = peerFiles.sendRequests;
    (void)sync.process(50);
    link.pump();
    if (peerFiles.sendRequests != before) requestSteps.push_back(step);
  }
  for (int step = 0; step < 20; ++step) {  // nothing more after giving up
    (void)sync.process(50);
    link.pump();
  }
  EXPECT_EQ(peerFiles.sendRequests, 1 + static_cast<int>(DIRSYNC_MAX_RETRIES));
  // "Busy" is retried after a back-off that grows with each try, not at once.
  ASSERT_EQ(requestSteps.size(), 1u + DIRSYNC_MAX_RETRIES);
  // Retry i must come at least i times DIRSYNC_RETRY_BACKOFF_MS after the request before it. A gap
  // of 4 steps counts as 200 ms, and the gap before the second retry must be at least twice the
  // constant.
  for (std::size_t i = 1; i < requestSteps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE((requestSteps[i] - requestSteps[i - 1]) * 50, static_cast<int>(DIRSYNC_RETRY_BACKOFF_MS * i));
  }
  ASSERT_EQ(sync.getFailedNames().size(), 1u);
  EXPECT_EQ(sync.getFailedNames()[0], "Scene01.qzs");
  std::uint32_t remaining = 9, pending = 9;
  sync.getCounts(&remaining, &pending);
  EXPECT_EQ(remaining, 0u);
  EXPECT_EQ(pending, 0u);
}

TEST(DirSync, SyncStartWhileSyncingAndTemporaryNamesNeverPushed)
{
  ComCoreTempDir editorDir, consoleDir;
  // Both forms of temporary name are present: the plain one used while receiving, and the one with
  // the target's name appended that a parked file has.
  editorDir.write("TMP000d000", "x");
  editorDir.write("TMP000d000_Scene01.qzs", "y");
  editorDir.write("Scene02.qzs", "z");
  FileAccessor ea, ca;
  ASSERT_EQ(ea.initialize(1, editorDir.path().c_str(), 512, '/'), 0u);
  ASSERT_EQ(ca.initialize(1, consoleDir.path().c_str(), 512, '/'), 0u);
  DsTestOwner owner;
  DirectorySynchronizer e, c;
  ASSERT_EQ(e.init(false, &owner, 0, 1), 0u);
  ASSERT_EQ(c.init(true, &owner, 1, 1), 0u);
  ASSERT_EQ(e.setup("SceneA", editorDir.path().c_str(), 101, 240, true, nullptr), 0u);
  ASSERT_EQ(c.setup("SceneA", consoleDir.path().c_str(), 101, 1, true, nullptr), 0u);
  // A second setup is refused, and the mirroring below shows that the first one stays in force.
  EXPECT_EQ(e.setup("SceneA", editorDir.path().c_str(), 101, 240, true, nullptr), 0x80000005u);
  for (DirectorySynchronizer* s : {&e, &c}) {
    ASSERT_EQ(s->setTag("DS_A"), 0u);
    ASSERT_EQ(s->getTransferer(0)->setTag("d000"), 0u);
  }
  ASSERT_EQ(e.getTransferer(0)->setup("SceneA", &ea, 240), 0u);
  ASSERT_EQ(c.getTransferer(0)->setup("SceneA", &ca, 1), 0u);
  ComCoreMemoryLink link(2, 4096);
  link.add(0, e, c);
  link.add(1, *e.getTransferer(0), *c.getTransferer(0));
  ASSERT_EQ(e.start(false), 0u);
  link.pump();
  for (int step = 0; step < 10; ++step) {
    (void)e.process(50);
    (void)c.process(50);
    link.pump();
  }
  EXPECT_TRUE(consoleDir.exists("Scene02.qzs"));
  EXPECT_FALSE(consoleDir.exists("TMP000d000"));
  EXPECT_FALSE(consoleDir.exists("TMP000d000_Scene01.qzs"));
  // The parked name must not be pushed under the target name it contains either.
  EXPECT_FALSE(consoleDir.exists("Scene01.qzs"));

  // A SyncStart request while syncing is refused and changes nothing.
  cnpDirSyncMsg msg;
  // An arbitrary value that the answer has to echo, which ties the reply to this request.
  msg.value = 9;
  msg.folder = "SceneA";
  std::uint8_t packet[128], reply[128];
  std::uint32_t len = 0, replyLength = 0;
  std::uint8_t flags = 0;
  ASSERT_EQ(cnpBuildDirSyncMsg(packet, sizeof packet, &len, CNP_SYNC_START_REQ, msg), 0u);
  // Calling onPort directly, past the link, leaves the reply in a local buffer where it can be
  // parsed.
  EXPECT_EQ(c.onPort(reply, sizeof reply, &replyLength, packet, len, &flags), 0u);
  cnpDirSyncMsg answer;
  ASSERT_EQ(cnpParseDirSyncMsg(reply, replyLength, CNP_SYNC_START_RES, &answer), 0u);
  // The refusal travels in the reply's result; onPort itself returns 0, because the request was
  // handled properly.
  EXPECT_EQ(answer.result, 0x80000003u);
  EXPECT_EQ(answer.value, 9u);
  EXPECT_EQ(c.getState(), 2);

  // Ending: both sides go back to idle.
  ASSERT_EQ(e.end(), 0u);
  // Pumping before and after one step delivers both the end message and whatever is sent in
  // response before the states are read.
  link.pump();
  (void)e.process(50);
  (void)c.process(50);
  link.pump();
  EXPECT_EQ(e.getState(), 0);
  EXPECT_EQ(c.getState(), 0);
}

// A completely received file whose target is in use is parked; a connection
// loss keeps it, and a later tick moves it into place.
TEST(FileTransfer, ParkedFileSurvivesDisconnect)
{
  ComCoreTempDir editorDir, consoleDir;
  editorDir.write("Scene01.qzs", "new data");
  consoleDir.write("Scene01.qzs", "old data");
  FileAccessor ea;
  DsBusyTargetAccessor ca;
  ASSERT_EQ(ea.initialize(1, editorDir.path().c_str(), 512, '/'), 0u);
  ASSERT_EQ(ca.initialize(1, consoleDir.path().c_str(), 512, '/'), 0u);
  // The transferers run here without synchronizers, so nothing but the calls below drives them.
  FileTransferer e, c;
  e.init(false, nullptr, 0);
  c.init(true, nullptr, 0);
  ASSERT_EQ(e.setTag("d000"), 0u);
  ASSERT_EQ(c.setTag("d000"), 0u);
  ASSERT_EQ(e.setup("SceneA", &ea, 240), 0u);
  ASSERT_EQ(c.setup("SceneA", &ca, 1), 0u);
  ComCoreMemoryLink link(1, 4096);
  link.add(0, e, c);
  ASSERT_EQ(e.sendFile(false, "Scene01.qzs"), 0u);
  link.pump();
  // The parked name is the temporary name, an underscore and the target name, so the target can be
  // read from it.
  ASSERT_TRUE(consoleDir.exists("TMP000d000_Scene01.qzs"));
  EXPECT_EQ(consoleDir.read("Scene01.qzs"), "old data");
  ASSERT_EQ(c.getIncompleteFiles().size(), 1u);

  c.attach(nullptr);  // connection lost
  EXPECT_TRUE(consoleDir.exists("TMP000d000_Scene01.qzs"));
  // checkTimeout is what tries the move again. It leaves the parked file alone while the target is
  // busy, and the first call after busy is cleared puts it in place.
  c.checkTimeout(50);  // still in use
  EXPECT_TRUE(consoleDir.exists("TMP000d000_Scene01.qzs"));
  ca.busy = false;
  c.checkTimeout(50);
  EXPECT_FALSE(consoleDir.exists("TMP000d000_Scene01.qzs"));
  EXPECT_EQ(consoleDir.read("Scene01.qzs"), "new data");
  EXPECT_TRUE(c.getIncompleteFiles().empty());
}

namespace {

// Regular files of a folder: name -> content.
std::map<std::string, std::string> dsFiles(const ComCoreTempDir& dir)
{
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    // The whole folder ends up in one map ordered by name, so two folder states can be compared
    // with a single ==.
    if (e.is_regular_file()) out[e.path().filename().string()] = dir.read(e.path().filename().string());
  }
  return out;
}

bool dsHasTemporary(const std::map<std::string, std::string>& files)
{
  for (const auto& f : files) {
    if (FileTransferer::isTemporaryName(f.first.c_str())) return true;
  }
  return false;
}

// One mirror run: a fresh pair of synchronizers pushes the editor's folder;
// steps of the console's folder run under plan (when given). Answers whether
// either side reported a file as given up.
bool dsMirrorOnce(const ComCoreTempDir& editorDir, const ComCoreTempDir& consoleDir, fsw_faultPlan* plan)
{
  FileAccessor ea, ca;
  // Built before the fault scope opens, so file steps taken during setup are neither counted nor
  // failed.
  DsPair pair(editorDir.path(), consoleDir.path(), ea, ca);
  {
    // Faults end with this block. The two steps after it run without them, so that both sides can
    // finish cleaning up and reporting.
    FswFaultScope scope(plan);
    EXPECT_EQ(pair.e.start(false), 0u);
    pair.link.pump();
    pair.run(80);
  }
  pair.run(2);
  return !pair.e.getFailedNames().empty() || !pair.c.getFailedNames().empty();
}

}  // namespace

// The console side receiving a file while its file steps fail one at a
// time: the mirrored file is its old or its new self, a failure is reported
// whenever it stays old, no temporary file is left, and the next mirror run
// brings the new file.
TEST(DirSync, ReceivingAFileUnderFileFaults)
{
  if (!fsw_faultInjectionAvailable()) GTEST_SKIP() << "built without file fault injection";
  ComCoreTempDir editorDir, consoleDir;
  std::string fresh;
  // This makes 80 + 810 + 6000 = 6890 bytes, more than the 4096 the link is created with.
  for (int i = 0; i < 700; ++i) fresh += "value " + std::to_string(i) + "\n";  // several blocks
  editorDir.write("Scene01.qzs", fresh);
  const auto reset = [&] {
    // dsFiles returns a finished map, so files are not removed while the directory is still being
    // iterated.
    for (const auto& f : dsFiles(consoleDir)) std::filesystem::remove(consoleDir.file(f.first));
    consoleDir.write("Scene01.qzs", "old data");
  };
  const std::map<std::string, std::string> before = {{"Scene01.qzs", "old data"}};
  const std::map<std::string, std::string> after = {{"Scene01.qzs", fresh}};

  reset();
  fsw_faultPlan plan;
  // Only file steps below the console folder belong to the plan; the editor's reads are left out.
  plan.pathPrefix = consoleDir.path();
  // A first run without a chosen failure counts the file steps, which sets the range of the loop
  // below.
  EXPECT_FALSE(dsMirrorOnce(editorDir, consoleDir, &plan));
  ASSERT_EQ(dsFiles(consoleDir), after);
  const std::uint32_t steps = plan.steps.load();
  // With a count of zero, for instance from a prefix that matches nothing, the loop would not run
  // and the test would pass without checking anything.
  ASSERT_GT(steps, 3u);
  for (const bool failAfter : {false, true}) {
    // Each step number is tried twice: first as the only failure, then with all later steps
    // failing too.
    for (std::uint32_t n = 1; n <= steps; ++n) {
      SCOPED_TRACE(std::string(failAfter ? "step " : "only step ") + std::to_string(n) + " of " +
                   std::to_string(steps) + (failAfter ? " and every later one fail" : " fails"));
      reset();
      plan.reset();
      plan.failAt = n;
      plan.failAfter = failAfter;
      const bool reported = dsMirrorOnce(editorDir, consoleDir, &plan);
      // A run in which no step failed would prove nothing about failures.
      EXPECT_GE(plan.failures.load(), 1u);
      std::map<std::string, std::string> now = dsFiles(consoleDir);
      const bool temporary = dsHasTemporary(now);
      // When the later steps fail as well, removing the temporary file fails with them, so a
      // leftover is accepted only in that case.
      if (!failAfter) {
        EXPECT_FALSE(temporary) << "a temporary file was left";
      }
      for (auto it = now.begin(); it != now.end();) {
        // Temporary files are taken out of the map, so that the comparison below concerns the
        // mirrored file alone.
        it = FileTransferer::isTemporaryName(it->first.c_str()) ? now.erase(it) : std::next(it);
      }
      EXPECT_TRUE(now == before || now == after) << "neither the old nor the new file";
      // Only an old file without a report is wrong; a report next to the new file is accepted,
      // since a step after the rename may have failed.
      if (now == before) {
        EXPECT_TRUE(reported) << "the file stayed old without a report";
      }
      EXPECT_FALSE(dsMirrorOnce(editorDir, consoleDir, nullptr)) << "the run after the fault";
      // Here the temporary names are not filtered out, so this also requires that a leftover from
      // the failed run is gone.
      EXPECT_EQ(dsFiles(consoleDir), after);
    }
  }
}

// Locks on the program's own files (fsw_lock.h): two holders exclude each
// other; on a file system that keeps no locks (flock answering ENOLCK,
// EOPNOTSUPP or ENOSYS, stood in for by fsw_setLockRefusal) a lock is taken
// that holds nothing, no lock file is left there, and the log says so once
// for that file system.

#include "fsw.h"
#include "fsw_lock.h"

#include "dbgc_DataLogger.h"
#include "zv_os_layer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool flkExists(const std::string& path)
{
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The debug log's lines that say a file system keeps no locks.
std::vector<std::string> flkNoLocksLines()
{
  std::vector<std::string> lines;
  DBGC::DataLogger& logger = DBGC::DataLogger::instance();
  for (std::uint32_t i = 0; i < logger.getCount(DBGC::DBGC_RING_DEBUG); ++i) {
    DBGC::LogRecord record;
    if (logger.getRecord(DBGC::DBGC_RING_DEBUG, i, record) == 0 &&
        record.text.find("keeps no locks") != std::string::npos) {
      lines.push_back(record.text);
    }
  }
  return lines;
}

class FswLockTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_EQ(DBGC::DataLogger::instance().initialize(0, 30, 100), 0u);
  }
  void TearDown() override
  {
    (void)fsw_setLockRefusal(nullptr, 0);
    (void)DBGC::DataLogger::instance().finalize();
  }
  std::string path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

  QTemporaryDir m_dir;
};

// Two holders (in one process as in two) exclude each other; the first one
// released with remove takes its file along.
TEST_F(FswLockTest, TwoHoldersExcludeEachOther)
{
  fsw_lock* first = nullptr;
  fsw_lock* second = nullptr;
  ASSERT_EQ(fsw_lockFile(&first, path("run.lock").c_str(), true), FSW_OK);
  EXPECT_FALSE(fsw_isLockless(first));
  EXPECT_EQ(fsw_lockFile(&second, path("run.lock").c_str(), true), FSW_E_BUSY);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(fsw_isFileLocked(path("run.lock").c_str()));
  fsw_unlockFile(first, true);
  EXPECT_FALSE(flkExists(path("run.lock")));
  EXPECT_EQ(fsw_lockFile(&second, path("run.lock").c_str(), false), FSW_E_NOT_FOUND);
  EXPECT_TRUE(flkNoLocksLines().empty());
}

// Each answer of a file system without locks: every lock is taken (holding
// nothing), none excludes another, no lock file stays - neither a new one
// nor one an earlier run left - and one warning names the file system's
// folder and the reason, however many locks are taken there.
TEST_F(FswLockTest, AFileSystemWithoutLocksRunsWithoutThemAndLeavesNoLockFile)
{
  for (const int error : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
    SCOPED_TRACE(std::strerror(error));
    (void)DBGC::DataLogger::instance().initialize(0, 30, 100);
    if (!fsw_setLockRefusal(path("").c_str(), error)) {
      GTEST_SKIP() << "fault injection is compiled out";
    }
    {
      std::ofstream(path("left.lock")) << "";  // an earlier run's
    }
    fsw_lock* held[3] = {};
    ASSERT_EQ(fsw_lockFile(&held[0], path("a.lock").c_str(), true), FSW_OK);
    ASSERT_EQ(fsw_lockFile(&held[1], path("a.lock").c_str(), true), FSW_OK);
    ASSERT_EQ(fsw_lockFile(&held[2], path("left.lock").c_str(), false), FSW_OK);
    for (fsw_lock* lock : held) {
      EXPECT_TRUE(fsw_isLockless(lock));
    }
    EXPECT_FALSE(flkExists(path("a.lock")));
    EXPECT_FALSE(flkExists(path("left.lock")));
    EXPECT_FALSE(fsw_isFileLocked(path("a.lock").c_str()));
    for (fsw_lock* lock : held) {
      fsw_unlockFile(lock, true);
    }
    const std::vector<std::string> lines = flkNoLocksLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[W] fsw_lockFile - the file system of \"" + m_dir.path().toStdString() +
                            "\" keeps no locks (" + fsw_errorText(error) + "): runs there go on without them\n");
  }
  // Outside the stand-in, locks hold again.
  ASSERT_TRUE(fsw_setLockRefusal(nullptr, 0));
  fsw_lock* lock = nullptr;
  ASSERT_EQ(fsw_lockFile(&lock, path("a.lock").c_str(), true), FSW_OK);
  EXPECT_FALSE(fsw_isLockless(lock));
  EXPECT_TRUE(fsw_isFileLocked(path("a.lock").c_str()));
  fsw_unlockFile(lock, true);
}

// A wait for a lock (fsw_lockFileWait takes it; fsw_waitFileUnlocked only
// waits until it is free) ends when its holder lets go, however it lets go:
// it releases the lock, or removes the lock file first. It answers busy at
// its bound while the holder keeps the lock, and does not wait at all where
// nothing holds one: no file at the path, or a file system without locks.
// The holder lets go only once the waiter has looked at the lock (opened
// its file), and the waiter's bound is far beyond the test: an answer of
// FSW_OK came from the release.
TEST_F(FswLockTest, AWaitForALockEndsWhenItsHolderLetsGoOrAtItsBound)
{
  enum class Holder { Releases, RemovesItsFile, Keeps, None, Lockless };
  const struct {
    const char* name;
    bool take;
    Holder holder;
    HResult answer;
  } cases[] = {
      {"taken once the holder releases it", true, Holder::Releases, FSW_OK},
      {"taken once the holder removes its file", true, Holder::RemovesItsFile, FSW_OK},
      {"free once the holder releases it", false, Holder::Releases, FSW_OK},
      {"free once the holder removes its file", false, Holder::RemovesItsFile, FSW_OK},
      {"busy to be taken at the bound", true, Holder::Keeps, FSW_E_BUSY},
      {"busy at the bound", false, Holder::Keeps, FSW_E_BUSY},
      {"free with no file at the path", false, Holder::None, FSW_OK},
      {"taken at once on a file system without locks", true, Holder::Lockless, FSW_OK},
      {"free at once on a file system without locks", false, Holder::Lockless, FSW_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lockPath = path("run.lock");
    if (c.holder == Holder::Lockless && !fsw_setLockRefusal(path("").c_str(), ENOLCK)) {
      GTEST_SKIP() << "fault injection is compiled out";
    }
    fsw_lock* holder = nullptr;
    if (c.holder != Holder::None) {
      ASSERT_EQ(fsw_lockFile(&holder, lockPath.c_str(), true), FSW_OK);
    }
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    bool looked = true;
    std::thread lettingGo;
    if (c.holder == Holder::Releases || c.holder == Holder::RemovesItsFile) {
      ASSERT_GE(::inotify_add_watch(watch, lockPath.c_str(), IN_OPEN), 0);
      lettingGo = std::thread([&] {
        // (until the waiter opens the lock file; at most a minute, should it
        // never come)
        pollfd one{watch, POLLIN, 0};
        looked = ::poll(&one, 1, 60000) == 1;
        fsw_unlockFile(holder, c.holder == Holder::RemovesItsFile);
        holder = nullptr;
      });
    }
    const std::uint32_t bound = c.holder == Holder::Keeps ? 50 : 600000;
    fsw_lock* taken = nullptr;
    const HResult r = c.take ? fsw_lockFileWait(&taken, lockPath.c_str(), true, bound)
                             : fsw_waitFileUnlocked(lockPath.c_str(), bound);
    if (lettingGo.joinable()) {
      lettingGo.join();
    }
    (void)::close(watch);
    EXPECT_TRUE(looked) << "the waiter never looked at the lock";
    EXPECT_EQ(r, c.answer);
    EXPECT_EQ(taken != nullptr, c.take && c.answer == FSW_OK);
    if (taken != nullptr && c.holder != Holder::Lockless) {
      EXPECT_TRUE(fsw_isFileLocked(lockPath.c_str()));
    }
    fsw_unlockFile(taken, true);
    fsw_unlockFile(holder, true);
    (void)fsw_setLockRefusal(nullptr, 0);
    (void)::unlink(lockPath.c_str());
  }
}

}  // namespace

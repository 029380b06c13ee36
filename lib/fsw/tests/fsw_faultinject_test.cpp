#include "fsw.h"
#include "fsw_faultinject.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class FswFaultTest : public ::testing::Test
{
public:
  void SetUp() override
  {
    ASSERT_TRUE(m_dir.isValid());
    if (!fsw_faultInjectionAvailable())
      GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
  }
  void TearDown() override { (void)fsw_installFaultPlan(nullptr); }

  std::string path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

  static void writeFile(const std::string& file, const std::string& contents)
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << contents;
  }
  static std::string readFile(const std::string& file)
  {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool exists(const std::string& file)
  {
    struct stat st;
    return ::lstat(file.c_str(), &st) == 0;
  }

  // One of every counted step, in this order: create, write, flush, flush
  // (folder), copy (unflushed: one step), rename, delete, directory (make),
  // directory (remove).
  HResult everyStep()
  {
    fsw_handle h = FSW_NO_FILE;
    HResult r = fsw_open(&h, path("a").c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS);
    if (hlib_failed(r))
      return r;
    std::uint32_t n = 0;
    r = fsw_write("abc", &n, 3, &h);
    if (hlib_succeeded(r))
      r = fsw_flush(&h);
    (void)fsw_close(&h);
    if (hlib_succeeded(r))
      r = fsw_flushDirOf(path("a").c_str());
    if (hlib_succeeded(r))
      r = fsw_copyFileUnflushed(path("a").c_str(), path("b").c_str());
    if (hlib_succeeded(r))
      r = fsw_move(path("b").c_str(), path("c").c_str());
    if (hlib_succeeded(r))
      r = fsw_deleteFile(path("a").c_str());
    if (hlib_succeeded(r))
      r = fsw_makeDir(path("d").c_str());
    if (hlib_succeeded(r))
      r = fsw_removeEmptyDir(path("d").c_str());
    return r;
  }

  QTemporaryDir m_dir;
};

TEST_F(FswFaultTest, CountingModeNumbersEveryKindOfStepAndChangesNothing)
{
  fsw_faultPlan plan;
  plan.record = true;
  {
    FswFaultScope scope(&plan);
    ASSERT_TRUE(scope.installed());
    EXPECT_EQ(fsw_installedFaultPlan(), &plan);
    ASSERT_EQ(everyStep(), FSW_OK);
  }
  EXPECT_EQ(fsw_installedFaultPlan(), nullptr);
  EXPECT_EQ(plan.steps.load(), 9u) << plan.logText();
  EXPECT_EQ(plan.failures.load(), 0u);
  EXPECT_EQ(readFile(path("c")), "abc");
  const std::string log = plan.logText();
  for (const char* kind : {"create", "write", "flush", "copy", "rename", "delete", "directory"})
    EXPECT_NE(log.find(kind), std::string::npos) << kind << "\n" << log;
  // Reads and queries are not steps.
  plan.reset();
  EXPECT_TRUE(plan.logText().empty());
  {
    FswFaultScope scope(&plan);
    std::uint32_t size = 0;
    ASSERT_EQ(fsw_getFileSize(&size, path("c").c_str()), FSW_OK);
    fsw_handle h = FSW_NO_FILE;
    ASSERT_EQ(fsw_open(&h, path("c").c_str(), FSW_OPEN_READ), FSW_OK);
    char buffer[8];
    std::uint32_t n = 0;
    EXPECT_EQ(fsw_read(buffer, &n, sizeof buffer, &h), FSW_OK);
    (void)fsw_close(&h);
  }
  EXPECT_EQ(plan.steps.load(), 0u);
}

TEST_F(FswFaultTest, FailingStepNAnswersTheCodeWithoutTouchingTheDisk)
{
  struct Row
  {
    std::uint32_t failAt;
    const char* kind;
    std::function<bool(FswFaultTest*)> untouched;
  };
  const Row rows[] = {
      {1, "create", [](FswFaultTest* t) { return !exists(t->path("a")); }},
      {2, "write", [](FswFaultTest* t) { return readFile(t->path("a")).empty(); }},
      {5, "copy", [](FswFaultTest* t) { return !exists(t->path("b")); }},
      {6, "rename", [](FswFaultTest* t) { return exists(t->path("b")) && !exists(t->path("c")); }},
      {7, "delete", [](FswFaultTest* t) { return exists(t->path("a")); }},
      {8, "make directory", [](FswFaultTest* t) { return !exists(t->path("d")); }},
      {9, "remove directory", [](FswFaultTest* t) { return exists(t->path("d")); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    for (const char* name : {"a", "b", "c"})
      (void)::unlink(path(name).c_str());
    (void)::rmdir(path("d").c_str());
    fsw_faultPlan plan;
    plan.failAt = row.failAt;
    plan.code = FSW_E_ACCESS_DENIED;
    {
      FswFaultScope scope(&plan);
      EXPECT_EQ(everyStep(), FSW_E_ACCESS_DENIED);
    }
    EXPECT_EQ(plan.steps.load(), row.failAt);
    EXPECT_EQ(plan.failures.load(), 1u);
    EXPECT_TRUE(row.untouched(this));
    // A second run without the plan succeeds.
    (void)::rmdir(path("d").c_str());
    EXPECT_EQ(everyStep(), FSW_OK);
  }
}

TEST_F(FswFaultTest, MoveWithoutReplacingIsOneRenameStep)
{
  writeFile(path("a"), "A");
  fsw_faultPlan counting;
  counting.record = true;
  {
    FswFaultScope scope(&counting);
    ASSERT_EQ(fsw_moveNoReplace(path("a").c_str(), path("b").c_str()), FSW_OK);
  }
  EXPECT_EQ(counting.steps.load(), 1u);
  EXPECT_NE(counting.logText().find("rename"), std::string::npos) << counting.logText();

  fsw_faultPlan failing;
  failing.failAt = 1;
  {
    FswFaultScope scope(&failing);
    EXPECT_EQ(fsw_moveNoReplace(path("b").c_str(), path("c").c_str()), FSW_E_DISK_FULL);
  }
  EXPECT_EQ(readFile(path("b")), "A");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("c"))));
}

// The stand-in for a file system mounted on a folder: renames across its
// border answer what the kernel answers across a mount (EXDEV), renames on
// one side pass, and none of them is a numbered step.
TEST_F(FswFaultTest, AMountPointStandInRefusesRenamesAcrossItsBorderOnly)
{
  const std::string mount = path("mnt");
  ASSERT_EQ(fsw_makeDir(mount.c_str()), FSW_OK);
  ASSERT_EQ(fsw_makeDir((mount + "/sub").c_str()), FSW_OK);
  ASSERT_EQ(fsw_makeDir(path("dir").c_str()), FSW_OK);
  writeFile(mount + "/a", "A");
  writeFile(path("b"), "B");
  writeFile(path("mntx"), "X");  // a name that merely begins like the mount point

  fsw_faultPlan plan;
  plan.mountPoint = mount;
  FswFaultScope scope(&plan);
  ASSERT_TRUE(scope.installed());
  struct Row
  {
    const char* what;
    std::string from;
    std::string to;
    HResult moveNoReplace;
  };
  const Row rows[] = {
      {"inside", mount + "/a", mount + "/sub/a", FSW_OK},
      {"out of it", mount + "/sub/a", path("a"), FSW_E_NOT_SAME_DEVICE},
      {"into it", path("b"), mount + "/b", FSW_E_NOT_SAME_DEVICE},
      {"a folder into it", path("dir"), mount + "/dir", FSW_E_NOT_SAME_DEVICE},
      {"outside, by a name like it", path("mntx"), path("y"), FSW_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(fsw_moveNoReplace(row.from.c_str(), row.to.c_str()), row.moveNoReplace);
    EXPECT_EQ(exists(row.to), row.moveNoReplace == FSW_OK);
    EXPECT_EQ(exists(row.from), row.moveNoReplace != FSW_OK);
  }
  // fsw_move copies a file across as across real file systems, and leaves a
  // folder where it is.
  EXPECT_EQ(fsw_move(path("b").c_str(), (mount + "/b").c_str()), FSW_OK);
  EXPECT_EQ(readFile(mount + "/b"), "B");
  EXPECT_FALSE(exists(path("b")));
  EXPECT_EQ(fsw_move(path("dir").c_str(), (mount + "/dir").c_str()), FSW_E_NOT_SAME_DEVICE);
  EXPECT_TRUE(exists(path("dir")));
  EXPECT_FALSE(exists(mount + "/dir"));
  // The two renames that passed, and fsw_move's copy (with its two
  // flushes), delete and flush of the source's folder were steps; the
  // refused renames were none.
  EXPECT_EQ(plan.steps.load(), 7u);
  EXPECT_EQ(plan.failures.load(), 0u);
}

// Steps inside an exempt scope (a change's only way back) are neither
// counted nor failed, on this thread alone; a stand-in mount point still
// answers across its border there.
TEST_F(FswFaultTest, AnExemptScopeTakesItsStepsOutOfThePlan)
{
  writeFile(path("a"), "A");
  writeFile(path("b"), "B");
  ASSERT_EQ(fsw_makeDir(path("mnt").c_str()), FSW_OK);
  fsw_faultPlan plan;
  plan.failAt = 1;
  plan.failAfter = true;
  plan.mountPoint = path("mnt");
  FswFaultScope scope(&plan);
  ASSERT_TRUE(scope.installed());
  {
    const FswFaultExemptScope wayBack;
    {
      const FswFaultExemptScope nested;
      EXPECT_EQ(fsw_moveNoReplace(path("a").c_str(), path("a2").c_str()), FSW_OK);
    }
    EXPECT_EQ(fsw_deleteFile(path("a2").c_str()), FSW_OK);
    EXPECT_EQ(fsw_moveNoReplace(path("b").c_str(), path("mnt/b").c_str()), FSW_E_NOT_SAME_DEVICE);
    // Another thread's steps are the plan's as ever.
    HResult other = FSW_OK;
    std::thread([&] { other = fsw_moveNoReplace(path("b").c_str(), path("b2").c_str()); }).join();
    EXPECT_EQ(other, FSW_E_DISK_FULL);
  }
  EXPECT_EQ(plan.steps.load(), 1u);
  EXPECT_EQ(fsw_moveNoReplace(path("b").c_str(), path("b3").c_str()), FSW_E_DISK_FULL);
  EXPECT_EQ(plan.steps.load(), 2u);
  EXPECT_FALSE(exists(path("a")));
  EXPECT_TRUE(exists(path("b")));
}

TEST_F(FswFaultTest, FailAfterFailsEveryLaterStepAndPrefixLimitsTheCount)
{
  const std::string inside = path("in");
  const std::string outside = path("out");
  ASSERT_EQ(fsw_makeDir(inside.c_str()), FSW_OK);
  ASSERT_EQ(fsw_makeDir(outside.c_str()), FSW_OK);

  fsw_faultPlan plan;
  plan.pathPrefix = inside + "/";
  plan.failAt = 2;
  plan.failAfter = true;
  FswFaultScope scope(&plan);
  // Steps outside the prefix pass and are not counted, writes included.
  fsw_handle h = FSW_NO_FILE;
  ASSERT_EQ(fsw_open(&h, (outside + "/x").c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS), FSW_OK);
  std::uint32_t n = 0;
  EXPECT_EQ(fsw_write("12", &n, 2, &h), FSW_OK);
  EXPECT_EQ(fsw_close(&h), FSW_OK);
  // A folder flush outside the prefix is not counted either.
  EXPECT_EQ(fsw_flushDir(outside.c_str()), FSW_OK);
  EXPECT_EQ(plan.steps.load(), 0u);
  // Step 1 passes, 2 and everything after fail.
  EXPECT_EQ(fsw_copyFileUnflushed((outside + "/x").c_str(), (inside + "/x").c_str()), FSW_OK);
  EXPECT_EQ(fsw_move((inside + "/x").c_str(), (inside + "/y").c_str()), FSW_E_DISK_FULL);
  EXPECT_EQ(fsw_deleteFile((inside + "/x").c_str()), FSW_E_DISK_FULL);
  // A rename out of the prefix counts by its source.
  EXPECT_EQ(fsw_move((inside + "/x").c_str(), (outside + "/z").c_str()), FSW_E_DISK_FULL);
  EXPECT_EQ(plan.steps.load(), 4u);
  EXPECT_EQ(plan.failures.load(), 3u);
  EXPECT_TRUE(exists(inside + "/x"));
}

TEST_F(FswFaultTest, KindMaskAndStepCallback)
{
  struct Seen
  {
    std::uint32_t last = 0;
    unsigned kinds = 0;
  } seen;
  fsw_faultPlan plan;
  plan.kinds = FSW_STEP_RENAME | FSW_STEP_DELETE;
  plan.onStep = [](void* context, std::uint32_t step, unsigned kind, const char*) {
    auto* s = static_cast<Seen*>(context);
    s->last = step;
    s->kinds |= kind;
  };
  plan.context = &seen;
  {
    FswFaultScope scope(&plan);
    ASSERT_EQ(everyStep(), FSW_OK);
  }
  EXPECT_EQ(plan.steps.load(), 2u);
  EXPECT_EQ(seen.last, 2u);
  EXPECT_EQ(seen.kinds, FSW_STEP_RENAME | FSW_STEP_DELETE);
}

// A plan removed while another thread's step is inside its callback: the
// removal waits for that step, so the caller may free the plan and what its
// callback reads as soon as the removal returns.
TEST_F(FswFaultTest, RemovingAPlanWaitsForAStepInsideItsCallback)
{
  struct Held
  {
    std::mutex lock;
    std::condition_variable changed;
    bool inside = false;
    bool letGo = false;
    std::atomic<bool> removed{false};
    std::atomic<bool> removedWhileInside{false};
  } held;
  fsw_faultPlan plan;
  plan.kinds = FSW_STEP_DELETE;
  plan.onStep = [](void* context, std::uint32_t, unsigned, const char*) {
    auto* h = static_cast<Held*>(context);
    std::unique_lock<std::mutex> hold(h->lock);
    h->inside = true;
    h->changed.notify_all();
    (void)h->changed.wait_for(hold, std::chrono::minutes(2), [h] { return h->letGo; });
    // Still reading the plan's context: the removal must not be over.
    h->removedWhileInside.store(h->removed.load());
  };
  plan.context = &held;
  writeFile(path("gone"), "x");
  ASSERT_TRUE(fsw_installFaultPlan(&plan));
  std::thread stepper([&] { (void)fsw_deleteFile(path("gone").c_str()); });
  {
    std::unique_lock<std::mutex> hold(held.lock);
    ASSERT_TRUE(held.changed.wait_for(hold, std::chrono::minutes(2), [&] { return held.inside; }));
  }
  std::thread remover([&] {
    (void)fsw_installFaultPlan(nullptr);
    held.removed.store(true);
    held.changed.notify_all();
  });
  {
    // Give the removal the chance to return early (as it did when it did not
    // wait): it must still be waiting for the step.
    std::unique_lock<std::mutex> hold(held.lock);
    (void)held.changed.wait_for(hold, std::chrono::milliseconds(300), [&] { return held.removed.load(); });
    held.letGo = true;
    held.changed.notify_all();
  }
  stepper.join();
  remover.join();
  EXPECT_FALSE(held.removedWhileInside.load());
  EXPECT_TRUE(held.removed.load());
  EXPECT_EQ(fsw_installedFaultPlan(), nullptr);
  EXPECT_FALSE(exists(path("gone")));
}

TEST_F(FswFaultTest, CompositeDirectoryOperationsFailPartWayWithTheirOwnCode)
{
  ASSERT_EQ(fsw_makeDir(path("src").c_str()), FSW_OK);
  writeFile(path("src/1"), "one");
  writeFile(path("src/2"), "two");
  // (a copy's flush of its folder, once it stands in place, changes nothing
  // of what stands there when it fails, and is not answered)
  fsw_faultPlan plan;
  plan.kinds = FSW_STEP_ALL & ~FSW_STEP_FLUSH;
  {
    FswFaultScope scope(&plan);
    ASSERT_EQ(fsw_copyDir(path("src").c_str(), path("dst").c_str()), FSW_OK);
  }
  const std::uint32_t total = plan.steps.load();
  EXPECT_GE(total, 3u);  // the folder and two copies
  for (std::uint32_t n = 1; n <= total; ++n) {
    SCOPED_TRACE(n);
    if (exists(path("dst"))) {
      ASSERT_EQ(fsw_removeDir(path("dst").c_str(), true), FSW_OK);
    }
    plan.reset();
    plan.failAt = n;
    FswFaultScope scope(&plan);
    EXPECT_NE(fsw_copyDir(path("src").c_str(), path("dst").c_str()), FSW_OK);
  }
  EXPECT_EQ(readFile(path("src/2")), "two");
}

TEST_F(FswFaultTest, FlushesWorkOnFilesAndFolders)
{
  fsw_handle h = FSW_NO_FILE;
  ASSERT_EQ(fsw_open(&h, path("f").c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS), FSW_OK);
  EXPECT_EQ(fsw_flush(&h), FSW_OK);
  EXPECT_EQ(fsw_close(&h), FSW_OK);
  EXPECT_EQ(fsw_flushDir(m_dir.path().toStdString().c_str()), FSW_OK);
  EXPECT_EQ(fsw_flushDirOf(path("f").c_str()), FSW_OK);
  EXPECT_EQ(fsw_flushDir(path("missing").c_str()), FSW_E_NOT_FOUND);
  // A file by its path: the file itself, never a folder or a link's target.
  EXPECT_EQ(fsw_flushFile(path("f").c_str()), FSW_OK);
  EXPECT_EQ(fsw_flushFile(path("missing").c_str()), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_flushFile(m_dir.path().toStdString().c_str()), FSW_E_ACCESS_DENIED);
  ASSERT_EQ(::symlink(path("f").c_str(), path("link").c_str()), 0);
  EXPECT_TRUE(hlib_failed(fsw_flushFile(path("link").c_str())));
  // The flush a batch starts early takes the same files, and is no step: a
  // plan counts only what claims the disk has the data.
  EXPECT_EQ(fsw_startFlushFile(path("f").c_str()), FSW_OK);
  EXPECT_EQ(fsw_startFlushFile(path("missing").c_str()), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_startFlushFile(m_dir.path().toStdString().c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_TRUE(hlib_failed(fsw_startFlushFile(path("link").c_str())));
  // It is one flush step, failed without touching the disk.
  fsw_faultPlan plan;
  plan.failAt = 1;
  {
    FswFaultScope scope(&plan);
    if (scope.installed()) {
      EXPECT_EQ(fsw_startFlushFile(path("f").c_str()), FSW_OK);
      EXPECT_EQ(fsw_flushFile(path("f").c_str()), plan.code);
      EXPECT_EQ(fsw_flushFile(path("f").c_str()), FSW_OK);
      EXPECT_EQ(plan.steps.load(), 2u);
      EXPECT_EQ(plan.failures.load(), 1u);
    }
  }
  fsw_handle none = FSW_NO_FILE;
  EXPECT_TRUE(hlib_failed(fsw_flush(&none)));
}

// The whole file system by any file or folder on it: one step of its own
// kind, which plans that count flushes count too.
TEST_F(FswFaultTest, FileSystemFlushByAFileOrFolderOnIt)
{
  fsw_handle h = FSW_NO_FILE;
  ASSERT_EQ(fsw_open(&h, path("g").c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS), FSW_OK);
  std::uint32_t written = 0;
  ASSERT_EQ(fsw_write("data", &written, 4, &h), FSW_OK);
  EXPECT_EQ(fsw_close(&h), FSW_OK);
  EXPECT_EQ(fsw_flushFileSystem(path("g").c_str()), FSW_OK);
  EXPECT_EQ(fsw_flushFileSystem(m_dir.path().toStdString().c_str()), FSW_OK);
  EXPECT_EQ(fsw_flushFileSystem(path("missing").c_str()), FSW_E_NOT_FOUND);
  fsw_faultPlan plan;
  plan.failAt = 1;
  plan.record = true;
  {
    FswFaultScope scope(&plan);
    if (scope.installed()) {
      EXPECT_EQ(fsw_flushFileSystem(m_dir.path().toStdString().c_str()), plan.code);
      EXPECT_EQ(fsw_flushFileSystem(m_dir.path().toStdString().c_str()), FSW_OK);
      EXPECT_EQ(plan.steps.load(), 2u);
      EXPECT_EQ(plan.failures.load(), 1u);
      EXPECT_NE(plan.logText().find(" flushfs "), std::string::npos);
    }
  }
  fsw_faultPlan flushes;
  flushes.kinds = FSW_STEP_FLUSH;
  {
    FswFaultScope scope(&flushes);
    if (scope.installed()) {
      EXPECT_EQ(fsw_flushFileSystem(path("g").c_str()), FSW_OK);
      EXPECT_EQ(flushes.steps.load(), 1u);
    }
  }
}

}  // namespace

TEST(FswUniqueIdSeedTest, SeedRepeatsTheSequenceAndZeroIsRandomAgain)
{
  if (!fsw_faultInjectionAvailable())
    GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
  auto take = [] {
    std::vector<unsigned char> ids(48);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(FSW_OK, os_generateUniqueId(ids.data() + 16 * i, 16));
    return ids;
  };
  ASSERT_TRUE(fsw_setUniqueIdSeed(7));
  const std::vector<unsigned char> first = take();
  ASSERT_TRUE(fsw_setUniqueIdSeed(7));
  EXPECT_EQ(first, take());
  ASSERT_TRUE(fsw_setUniqueIdSeed(8));
  const std::vector<unsigned char> other = take();
  EXPECT_NE(first, other);
  // Still version-4 ids, and the three of one sequence differ.
  EXPECT_EQ(0x40, first[6] & 0xF0);
  EXPECT_EQ(0x80, first[8] & 0xC0);
  EXPECT_NE(std::vector<unsigned char>(first.begin(), first.begin() + 16),
            std::vector<unsigned char>(first.begin() + 16, first.begin() + 32));
  ASSERT_TRUE(fsw_setUniqueIdSeed(0));
  EXPECT_NE(take(), take());
}

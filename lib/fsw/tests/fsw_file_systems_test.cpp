// File systems that differ from a local POSIX disk, as the fault plan's
// stand-in shows them: FAT, exFAT, shares and object stores that keep no
// modes (a refused chmod, fchmod or fchown), no second names (a refused
// link) and no exclusive rename (RENAME_NOREPLACE answering EINVAL). Saving,
// copying and moving go on there with what the file system gives, and a
// move that must not replace still never does. Also the umask where the
// system does not tell it.

#include "fsw.h"
#include "fsw_faultinject.h"

#include "dbgc_DataLogger.h"
#include "zv_os_layer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Saves text at target as every save of the program does (fsw_saveFile).
HResult fsfSave(const std::string& target, const std::string& text)
{
  return fsw_saveFile(target.c_str(), text.data(), static_cast<std::uint32_t>(text.size()));
}

std::string fsfRead(const std::string& file)
{
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void fsfWrite(const std::string& file, const std::string& contents, mode_t mode)
{
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << contents;
  }
  ASSERT_EQ(::chmod(file.c_str(), mode), 0) << file;
}

mode_t fsfMode(const std::string& file)
{
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(07777);
}

bool fsfExists(const std::string& file)
{
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0;
}

// The hidden names in folder (what a save or a copy writes first).
std::vector<std::string> fsfHidden(const std::string& folder)
{
  std::vector<std::string> names;
  fsw_dir* record = nullptr;
  if (fsw_openDir(&record, folder.c_str()) != FSW_OK)
    return names;
  char name[300];
  while (fsw_readDir(record, name, sizeof name) == FSW_OK)
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
      names.push_back(name);
  (void)fsw_closeDir(record);
  return names;
}

// The debug log's lines that hold text, read from the data logger.
int fsfLogLinesWith(const std::string& text)
{
  DBGC::DataLogger& logger = DBGC::DataLogger::instance();
  int found = 0;
  for (std::uint32_t i = 0; i < logger.getCount(DBGC::DBGC_RING_DEBUG); ++i) {
    DBGC::LogRecord record;
    if (logger.getRecord(DBGC::DBGC_RING_DEBUG, i, record) == 0 && record.text.find(text) != std::string::npos)
      ++found;
  }
  return found;
}

class FswFileSystems : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_dir.isValid());
    if (!fsw_faultInjectionAvailable())
      GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
    ASSERT_EQ(DBGC::DataLogger::instance().initialize(0, 50, 200), 0u);
    fsw_forgetNoModesFileSystems();
    m_old = ::umask(022);
  }
  void TearDown() override
  {
    (void)fsw_installFaultPlan(nullptr);
    fsw_forgetNoModesFileSystems();
    (void)::umask(m_old);
    (void)DBGC::DataLogger::instance().finalize();
  }

  std::string folder(const std::string& name) const
  {
    const std::string f = m_dir.path().toStdString() + "/" + name;
    (void)::mkdir(f.c_str(), 0777);
    return f;
  }

  QTemporaryDir m_dir;
  mode_t m_old = 022;
};

// A file system that keeps no modes, by each way it refuses: a save, a copy,
// a mode given by path and read-only set all succeed and leave the file
// whole, with the mode it was made with (never wider than asked); one log
// line for the folder, however many files are saved there.
TEST_F(FswFileSystems, SavingWhereModesAreNotKeptGoesOnWithTheModesTheFileSystemGives)
{
  const struct {
    const char* name;
    int error;
  } refusals[] = {
      {"a FUSE share refusing chmod (EPERM)", EPERM},
      {"an object store or share mount (EOPNOTSUPP)", EOPNOTSUPP},
      {"a FAT image through FUSE (ENOSYS)", ENOSYS},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    const std::string stick = folder("stick" + std::to_string(refusal.error));
    const std::string elsewhere = folder("disk" + std::to_string(refusal.error));
    fsfWrite(stick + "/replaced.qzf", "old", 0640);
    fsfWrite(elsewhere + "/source.qzs", "copied", 0644);
    fsfWrite(stick + "/made", "made", 0600);
    fsfWrite(stick + "/protected", "keep", 0644);

    fsw_faultPlan plan;
    plan.pathPrefix = stick;
    fsw_setNoModesFileSystem(&plan, refusal.error);
    FswFaultScope scope(&plan);
    ASSERT_TRUE(scope.installed());

    ASSERT_EQ(fsfSave(stick + "/new.qzf", "new project"), FSW_OK);
    EXPECT_EQ(fsfRead(stick + "/new.qzf"), "new project");
    EXPECT_EQ(fsfMode(stick + "/new.qzf"), mode_t(0600)) << "as made: the temporary's own mode";

    ASSERT_EQ(fsfSave(stick + "/replaced.qzf", "saved again"), FSW_OK);
    EXPECT_EQ(fsfRead(stick + "/replaced.qzf"), "saved again");
    EXPECT_EQ(fsfMode(stick + "/replaced.qzf"), mode_t(0600));

    ASSERT_EQ(fsw_copyFile((elsewhere + "/source.qzs").c_str(), (stick + "/copy.qzs").c_str()), FSW_OK);
    EXPECT_EQ(fsfRead(stick + "/copy.qzs"), "copied");
    EXPECT_EQ(fsfMode(stick + "/copy.qzs") & ~mode_t(0644), 0u) << "never wider than the source";

    EXPECT_EQ(fsw_giveTargetModeAt((stick + "/made").c_str(), (stick + "/replaced.qzf").c_str()), FSW_OK);
    EXPECT_EQ(fsfMode(stick + "/made"), mode_t(0600));
    EXPECT_EQ(fsw_setAttributes(FSW_ATTR_READONLY, (stick + "/protected").c_str()), FSW_OK);
    EXPECT_EQ(fsfMode(stick + "/protected"), mode_t(0644)) << "kept what it had";
    EXPECT_EQ(fsw_giveMode((stick + "/made").c_str(), 0640), FSW_OK);
    EXPECT_EQ(fsfMode(stick + "/made"), mode_t(0600));
    EXPECT_EQ(fsw_giveMode(stick.c_str(), 0750), FSW_OK);
    EXPECT_EQ(fsfMode(stick), mode_t(0755));

    // Nothing is left beside the saved files.
    EXPECT_EQ(fsfHidden(stick), std::vector<std::string>());

    EXPECT_EQ(fsfLogLinesWith("\"" + stick + "\" keeps no file modes"), 1);
    // Outside the stand-in's folder the modes are given as ever.
    ASSERT_EQ(fsfSave(elsewhere + "/new.qzf", "x"), FSW_OK);
    EXPECT_EQ(fsfMode(elsewhere + "/new.qzf"), mode_t(0644));
  }
}

// The warning comes once for each file system in the session, however many
// folders on it are saved into (a stick's folders of banks, an extraction
// of a project's tree); another file system is told on its own, and a
// session told afresh (fsw_forgetNoModesFileSystems) hears it again.
TEST_F(FswFileSystems, AFileSystemWithoutModesIsToldOncePerSession)
{
  const std::string stick = folder("stick");
  const std::string share = folder("share");
  fsw_faultPlan plan;
  plan.pathPrefix = stick;
  fsw_setNoModesFileSystem(&plan, EPERM);
  {
    FswFaultScope scope(&plan);
    ASSERT_TRUE(scope.installed());
    // Seventy folders, each met by every way a mode is given, twice.
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 70; ++i) {
        SCOPED_TRACE(i);
        const std::string bank = stick + "/Bank" + std::to_string(i);
        const std::string scene = bank + "/Scene.qzs";
        (void)::mkdir(bank.c_str(), 0777);
        fsfWrite(scene, "scene", 0644);
        ASSERT_EQ(fsw_giveMode(bank.c_str(), 0700), FSW_OK);
        ASSERT_EQ(fsw_giveMode(scene.c_str(), 0600), FSW_OK);
        ASSERT_EQ(fsw_setAttributes(FSW_ATTR_READONLY, scene.c_str()), FSW_OK);
        ASSERT_EQ(fsw_giveTargetModeAt(scene.c_str(), (bank + "/Other.qzs").c_str()), FSW_OK);
      }
    }
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(fsfSave(stick + "/Bank" + std::to_string(i) + "/Saved.qzs", "saved"), FSW_OK);
  }
  EXPECT_EQ(fsfLogLinesWith("keeps no file modes"), 1);
  EXPECT_EQ(fsfLogLinesWith("\"" + stick + "\" keeps no file modes"), 1) << "where it was met first";

  fsw_faultPlan sharePlan;
  sharePlan.pathPrefix = share;
  fsw_setNoModesFileSystem(&sharePlan, EOPNOTSUPP);
  {
    FswFaultScope scope(&sharePlan);
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(fsfSave(share + "/Show" + std::to_string(i) + ".qzf", "show"), FSW_OK);
  }
  EXPECT_EQ(fsfLogLinesWith("\"" + share + "\" keeps no file modes"), 1);
  EXPECT_EQ(fsfLogLinesWith("keeps no file modes"), 2);

  fsw_forgetNoModesFileSystems();
  {
    FswFaultScope scope(&plan);
    ASSERT_EQ(fsfSave(stick + "/Bank5/Again.qzs", "again"), FSW_OK);
  }
  EXPECT_EQ(fsfLogLinesWith("\"" + stick + "/Bank5\" keeps no file modes"), 1);
  EXPECT_EQ(fsfLogLinesWith("keeps no file modes"), 3);
}

// Where chmod works the fault plan's stand-in changes nothing: the modes a
// save gives are the system's (the other tests of saved modes hold them).
TEST_F(FswFileSystems, AFileSystemThatKeepsModesStillGetsThem)
{
  const std::string disk = folder("disk");
  fsfWrite(disk + "/replaced.qzf", "old", 0640);
  fsw_faultPlan plan;
  plan.pathPrefix = disk;
  plan.kinds = 0;
  plan.fileSystem.noExclusiveRename = true;
  plan.fileSystem.noSecondNames = true;
  FswFaultScope scope(&plan);
  ASSERT_EQ(fsfSave(disk + "/replaced.qzf", "new"), FSW_OK);
  EXPECT_EQ(fsfMode(disk + "/replaced.qzf"), mode_t(0640));
  ASSERT_EQ(fsfSave(disk + "/new.qzf", "new"), FSW_OK);
  EXPECT_EQ(fsfMode(disk + "/new.qzf"), mode_t(0644));
  // An entry given a mode by path, never through a link.
  ASSERT_EQ(fsw_giveMode((disk + "/new.qzf").c_str(), 0400), FSW_OK);
  EXPECT_EQ(fsfMode(disk + "/new.qzf"), mode_t(0400));
  ASSERT_EQ(fsw_giveMode(disk.c_str(), 0750), FSW_OK);
  EXPECT_EQ(fsfMode(disk), mode_t(0750));
  ASSERT_EQ(::symlink("new.qzf", (disk + "/link").c_str()), 0);
  EXPECT_EQ(fsw_giveMode((disk + "/link").c_str(), 0600), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsfMode(disk + "/new.qzf"), mode_t(0400));
  EXPECT_EQ(fsw_giveMode((disk + "/new.qzf").c_str(), 010000), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsfLogLinesWith("keeps no file modes"), 0);
}

// Without an exclusive rename and without second names (FAT and exFAT
// through FUSE) a move that must not replace still moves a file or folder to
// a free name, and still never replaces what stands at the destination; a
// second name is refused as such.
TEST_F(FswFileSystems, MovesWithoutReplacingWorkWithoutExclusiveRenamesOrSecondNames)
{
  const std::string stick = folder("stick");
  fsfWrite(stick + "/Alpha.qzs", "user's", 0644);
  fsfWrite(stick + "/staged", "new", 0644);
  ASSERT_EQ(::mkdir((stick + "/Folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((stick + "/Taken").c_str(), 0755), 0);

  fsw_faultPlan plan;
  plan.pathPrefix = stick;
  fsw_setNoModesFileSystem(&plan, ENOSYS);
  FswFaultScope scope(&plan);

  EXPECT_EQ(fsw_link((stick + "/Alpha.qzs").c_str(), (stick + "/Alpha.kept").c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_FALSE(fsfExists(stick + "/Alpha.kept"));

  EXPECT_EQ(fsw_moveNoReplace((stick + "/staged").c_str(), (stick + "/Alpha.qzs").c_str()), FSW_E_EXISTS);
  EXPECT_EQ(fsfRead(stick + "/Alpha.qzs"), "user's");
  EXPECT_EQ(fsfRead(stick + "/staged"), "new");
  EXPECT_EQ(fsw_moveNoReplace((stick + "/Folder").c_str(), (stick + "/Taken").c_str()), FSW_E_EXISTS);

  // The journal's way of replacing a file: the original aside first (by
  // rename, as no second name can be made), then the new file in its place.
  ASSERT_EQ(fsw_moveNoReplace((stick + "/Alpha.qzs").c_str(), (stick + "/Alpha.qzs.1f.replaced").c_str()), FSW_OK);
  ASSERT_EQ(fsw_moveNoReplace((stick + "/staged").c_str(), (stick + "/Alpha.qzs").c_str()), FSW_OK);
  EXPECT_EQ(fsfRead(stick + "/Alpha.qzs"), "new");
  EXPECT_EQ(fsfRead(stick + "/Alpha.qzs.1f.replaced"), "user's");
  EXPECT_FALSE(fsfExists(stick + "/staged"));

  ASSERT_EQ(fsw_moveNoReplace((stick + "/Folder").c_str(), (stick + "/Moved").c_str()), FSW_OK);
  EXPECT_TRUE(fsfExists(stick + "/Moved"));
  EXPECT_EQ(fsw_moveNoReplace((stick + "/missing").c_str(), (stick + "/x").c_str()), FSW_E_NOT_FOUND);
}

// Where /proc tells no umask, the one read at the start is answered: no
// other thread's file is ever narrowed by a look at it (it was read by
// setting it to 077 for a moment).
TEST_F(FswFileSystems, TheUmaskIsReadWithoutEverChangingIt)
{
  fsw_faultPlan plan;
  plan.kinds = 0;
  plan.fileSystem.noUmaskInStatus = true;
  const std::string made = folder("made");
  std::atomic<bool> stop{false};
  std::atomic<int> narrowed{0};
  std::atomic<int> files{0};
  std::thread maker([&] {
    const std::string file = made + "/file";
    while (!stop.load() || files.load() < 200) {
      const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
      if (fd < 0)
        continue;
      struct stat st {};
      if (::fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0644)
        narrowed.fetch_add(1);
      ::close(fd);
      ::unlink(file.c_str());
      files.fetch_add(1);
    }
  });
  {
    FswFaultScope scope(&plan);
    for (int i = 0; i < 20000 && narrowed.load() == 0; ++i)
      (void)fsw_currentUmask();
  }
  stop.store(true);
  maker.join();
  EXPECT_EQ(narrowed.load(), 0) << "of " << files.load() << " files made meanwhile";
  // The answer is the umask at the start, whatever the process set since;
  // where /proc tells it, the umask of the moment.
  FswFaultScope scope(&plan);
  const unsigned atStart = fsw_currentUmask();
  (void)::umask(027);
  EXPECT_EQ(fsw_currentUmask(), atStart);
  EXPECT_EQ(::umask(027), mode_t(027)) << "left as it was";
  (void)fsw_installFaultPlan(nullptr);
  EXPECT_EQ(fsw_currentUmask(), 027u);
}

}  // namespace

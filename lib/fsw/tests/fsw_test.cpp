#include "fsw.h"
#include "fsw_faultinject.h"
#include "zv_two_processes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FswTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

  std::string path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

  static void writeFile(const std::string& file, const std::string& contents)
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << contents;
    ASSERT_TRUE(out.good()) << file;
  }

  static std::string readFile(const std::string& file)
  {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static bool exists(const std::string& file)
  {
    struct stat st;
    return ::lstat(file.c_str(), &st) == 0;
  }

  static bool isDirectory(const std::string& file)
  {
    struct stat st;
    return ::lstat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  static std::multiset<std::string> list(const std::string& folder)
  {
    std::multiset<std::string> names;
    fsw_dir* record = nullptr;
    if (fsw_openDir(&record, folder.c_str()) != FSW_OK)
      return names;
    char name[300];
    while (fsw_readDir(record, name, sizeof name) == FSW_OK)
      names.insert(name);
    EXPECT_EQ(fsw_closeDir(record), FSW_OK);
    return names;
  }

  QTemporaryDir m_dir;
};

// --- Files ------------------------------------------------------------------

TEST_F(FswTest, WriteReadSeekTell)
{
  const std::string file = path("data.bin");
  fsw_handle h = 1234;
  ASSERT_EQ(fsw_open(&h, file.c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS), FSW_OK);
  ASSERT_NE(h, FSW_NO_FILE);
  std::uint32_t count = 0;
  ASSERT_EQ(fsw_write("hello world", &count, 11, &h), FSW_OK);
  EXPECT_EQ(count, 11u);
  ASSERT_EQ(fsw_close(&h), FSW_OK);

  std::uint32_t size = 0;
  ASSERT_EQ(fsw_getFileSize(&size, file.c_str()), FSW_OK);
  EXPECT_EQ(size, 11u);

  ASSERT_EQ(fsw_open(&h, file.c_str(), FSW_OPEN_READ), FSW_OK);
  char buffer[32] = {};
  ASSERT_EQ(fsw_read(buffer, &count, 5, &h), FSW_OK);
  EXPECT_EQ(std::string(buffer, count), "hello");
  std::uint32_t at = 0;
  ASSERT_EQ(fsw_tell(&at, &h), FSW_OK);
  EXPECT_EQ(at, 5u);
  ASSERT_EQ(fsw_seek(-5, FSW_SEEK_END, &h), FSW_OK);
  ASSERT_EQ(fsw_read(buffer, &count, sizeof buffer, &h), FSW_OK);
  EXPECT_EQ(std::string(buffer, count), "world");
  // At the end: 1 with a count of 0.
  EXPECT_EQ(fsw_read(buffer, &count, sizeof buffer, &h), FSW_END_OF_FILE);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(fsw_seek(0, 3, &h), FSW_E_BAD_ARGUMENT);
  ASSERT_EQ(fsw_seek(6, FSW_SEEK_BEGIN, &h), FSW_OK);
  ASSERT_EQ(fsw_seek(1, FSW_SEEK_CURRENT, &h), FSW_OK);
  ASSERT_EQ(fsw_tell(&at, &h), FSW_OK);
  EXPECT_EQ(at, 7u);
  ASSERT_EQ(fsw_close(&h), FSW_OK);

  // Open always keeps the contents, create always truncates.
  ASSERT_EQ(fsw_open(&h, file.c_str(), FSW_OPEN_WRITE | FSW_OPEN_ALWAYS), FSW_OK);
  ASSERT_EQ(fsw_write("J", &count, 1, &h), FSW_OK);
  ASSERT_EQ(fsw_close(&h), FSW_OK);
  EXPECT_EQ(readFile(file), "Jello world");
  ASSERT_EQ(fsw_open(&h, file.c_str(), FSW_OPEN_READ | FSW_OPEN_WRITE | FSW_CREATE_ALWAYS), FSW_OK);
  ASSERT_EQ(fsw_close(&h), FSW_OK);
  EXPECT_EQ(readFile(file), "");
}

TEST_F(FswTest, OpenRefusesBadRequests)
{
  writeFile(path("present"), "x");
  ASSERT_EQ(fsw_makeDir(path("folder").c_str()), FSW_OK);
  struct Row
  {
    const char* name;
    std::string file;
    int flags;
    HResult result;
  };
  const Row rows[] = {
      {"flags 0", path("present"), 0, FSW_E_BAD_ARGUMENT},
      {"write without disposition", path("present"), FSW_OPEN_WRITE, FSW_E_BAD_ARGUMENT},
      {"no access bit", path("present"), FSW_OPEN_EXISTING, FSW_E_BAD_ARGUMENT},
      {"unknown flag bit", path("present"), FSW_OPEN_READ | 0x80, FSW_E_BAD_ARGUMENT},
      {"read of a missing file", path("missing"), FSW_OPEN_READ, FSW_E_NOT_FOUND},
      // A read-only open never creates.
      {"read with create", path("missing"), FSW_OPEN_READ | FSW_CREATE_ALWAYS, FSW_E_NOT_FOUND},
      {"existing only", path("missing"), FSW_OPEN_WRITE | FSW_OPEN_EXISTING, FSW_E_NOT_FOUND},
      {"missing folder", path("nowhere/file"), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS, FSW_E_NOT_FOUND},
      {"a directory", path("folder"), FSW_OPEN_READ, FSW_E_ACCESS_DENIED},
      {"a directory for writing", path("folder"), FSW_OPEN_WRITE | FSW_OPEN_ALWAYS, FSW_E_ACCESS_DENIED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fsw_handle h = 77;
    EXPECT_EQ(fsw_open(&h, row.file.c_str(), row.flags), row.result);
    EXPECT_EQ(h, FSW_NO_FILE);
  }
  EXPECT_FALSE(exists(path("missing")));
  fsw_handle h = 77;
  EXPECT_EQ(fsw_open(&h, nullptr, FSW_OPEN_READ), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(h, FSW_NO_FILE);
  EXPECT_EQ(fsw_open(nullptr, path("present").c_str(), FSW_OPEN_READ), FSW_E_BAD_ARGUMENT);
}

TEST_F(FswTest, HandleFunctionsRefuseBadArguments)
{
  fsw_handle none = FSW_NO_FILE;
  fsw_handle bogus = 1 << 20;  // no such descriptor
  char buffer[4];
  std::uint32_t count = 9;
  std::uint32_t position = 0;
  EXPECT_EQ(fsw_close(nullptr), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_close(&none), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_close(&bogus), FSW_E_INVALID_HANDLE);
  EXPECT_EQ(fsw_read(buffer, &count, 4, &none), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_read(nullptr, &count, 4, &bogus), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_read(buffer, nullptr, 4, &bogus), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_read(buffer, &count, 4, &bogus), FSW_E_INVALID_HANDLE);
  EXPECT_EQ(fsw_write(buffer, &count, 4, nullptr), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_seek(0, FSW_SEEK_BEGIN, &none), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_tell(&position, &none), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_tell(nullptr, &bogus), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_getFileSize(nullptr, path("x").c_str()), FSW_E_BAD_ARGUMENT);
}

TEST_F(FswTest, SizesAndPositionsBeyond32Bits)
{
  const std::string file = path("sparse");
  const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  const bool grown = ::ftruncate(fd, off_t(5) << 30) == 0;  // 5 GiB, sparse
  ::close(fd);
  if (!grown)
    GTEST_SKIP() << "the temporary folder cannot hold a 5 GiB sparse file";
  std::uint32_t size = 0;
  EXPECT_EQ(fsw_getFileSize(&size, file.c_str()), FSW_E_BEYOND_32_BITS);
  fsw_handle h = FSW_NO_FILE;
  ASSERT_EQ(fsw_open(&h, file.c_str(), FSW_OPEN_READ), FSW_OK);
  ASSERT_EQ(fsw_seek(0, FSW_SEEK_END, &h), FSW_OK);
  std::uint32_t at = 0;
  EXPECT_EQ(fsw_tell(&at, &h), FSW_E_BEYOND_32_BITS);
  EXPECT_EQ(fsw_close(&h), FSW_OK);
}

TEST_F(FswTest, MissingPathsAnswerNotFound)
{
  const std::string missing = path("missing");
  const std::string deep = path("missing/inner");
  const std::string target = path("target");
  std::uint32_t size = 0;
  int attributes = 0;
  fsw_dateTime t{};
  fsw_dir* record = nullptr;
  const std::vector<std::pair<const char*, std::function<HResult()>>> calls = {
      {"getFileSize", [&] { return fsw_getFileSize(&size, missing.c_str()); }},
      {"deleteFile", [&] { return fsw_deleteFile(missing.c_str()); }},
      {"getAttributes", [&] { return fsw_getAttributes(&attributes, missing.c_str()); }},
      {"setAttributes", [&] { return fsw_setAttributes(FSW_ATTR_READONLY, missing.c_str()); }},
      {"copyFile", [&] { return fsw_copyFile(missing.c_str(), target.c_str()); }},
      {"move", [&] { return fsw_move(missing.c_str(), target.c_str()); }},
      {"removeEmptyDir", [&] { return fsw_removeEmptyDir(missing.c_str()); }},
      {"removeDir", [&] { return fsw_removeDir(missing.c_str(), true); }},
      {"openDir", [&] { return fsw_openDir(&record, missing.c_str()); }},
      {"makeDir under a missing folder", [&] { return fsw_makeDir(deep.c_str()); }},
      {"getFileTimes", [&] { return fsw_getFileTimes(nullptr, nullptr, &t, missing.c_str()); }},
      {"copyDir", [&] { return fsw_copyDir(missing.c_str(), target.c_str()); }},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.first);
    EXPECT_EQ(call.second(), FSW_E_NOT_FOUND);
  }
  EXPECT_EQ(record, nullptr);
}

TEST(FswErrors, MapsErrorNumbers)
{
  const std::pair<int, HResult> rows[] = {
      {0, FSW_OK},
      {ENOENT, FSW_E_NOT_FOUND},
      {ENOTDIR, FSW_E_NOT_FOUND},
      {EEXIST, FSW_E_EXISTS},
      {EBADF, FSW_E_INVALID_HANDLE},
      {EILSEQ, FSW_E_INVALID_NAME},
      {EACCES, FSW_E_ACCESS_DENIED},
      {EPERM, FSW_E_ACCESS_DENIED},
      {EROFS, FSW_E_ACCESS_DENIED},
      {EBUSY, FSW_E_BUSY},
      {ENAMETOOLONG, FSW_E_NAME_TOO_LONG},
      {EMFILE, FSW_E_TOO_MANY_OPEN_FILES},
      {EFBIG, FSW_E_BEYOND_32_BITS},
      {ENOSPC, FSW_E_DISK_FULL},
      {ENOMEM, FSW_E_OUT_OF_MEMORY},
      {ENOTEMPTY, FSW_E_FAILURE},
      {EPIPE, FSW_E_FAILURE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    EXPECT_EQ(fsw_mapError(row.first), row.second);
  }
}

// --- Names ------------------------------------------------------------------

TEST_F(FswTest, InvalidUtf8PathsAreRefusedEverywhere)
{
  const char* badSequences[] = {
      "\xFF",              // never valid
      "\xC3",              // cut short
      "\xC0\xAF",          // overlong "/"
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
  };
  writeFile(path("good"), "g");
  const std::string good = path("good");
  for (const char* bad : badSequences) {
    const std::string name = path(std::string("bad") + bad);
    SCOPED_TRACE(name);
    const char* p = name.c_str();
    fsw_handle h = 5;
    std::uint32_t size = 0;
    int attributes = 0;
    fsw_dateTime t{};
    fsw_dir* record = nullptr;
    EXPECT_EQ(fsw_checkPath(p), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_open(&h, p, FSW_OPEN_WRITE | FSW_CREATE_ALWAYS), FSW_E_INVALID_NAME);
    EXPECT_EQ(h, FSW_NO_FILE);
    EXPECT_EQ(fsw_getFileSize(&size, p), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_copyFile(good.c_str(), p), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_move(good.c_str(), p), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_deleteFile(p), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_getAttributes(&attributes, p), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_setAttributes(FSW_ATTR_NORMAL, p), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_getFileTimes(&t, nullptr, nullptr, p), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_makeDir(p), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_makeDirTree(p), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_removeEmptyDir(p), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_removeDir(p, true), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_copyDir(p, path("out").c_str()), FSW_E_INVALID_NAME);
    EXPECT_EQ(fsw_openDir(&record, p), FSW_E_INVALID_NAME);
  }
  EXPECT_EQ(list(m_dir.path().toStdString()), (std::multiset<std::string>{".", "..", "good"}));
}

TEST_F(FswTest, Utf8NamesRoundTrip)
{
  const std::string name = "Szene \xC3\xA4\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x8E\x9B.qzs";  // "ä日本" and an emoji
  const std::string folder = "Ordner \xC3\xB6";
  ASSERT_EQ(fsw_makeDir(path(folder).c_str()), FSW_OK);
  fsw_handle h = FSW_NO_FILE;
  const std::string file = path(folder + "/" + name);
  ASSERT_EQ(fsw_open(&h, file.c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS), FSW_OK);
  std::uint32_t count = 0;
  ASSERT_EQ(fsw_write("abc", &count, 3, &h), FSW_OK);
  ASSERT_EQ(fsw_close(&h), FSW_OK);

  EXPECT_EQ(list(path(folder)), (std::multiset<std::string>{".", "..", name}));
  fsw_dir* record = nullptr;
  ASSERT_EQ(fsw_openDir(&record, path(folder).c_str()), FSW_OK);
  char skip[8];
  ASSERT_EQ(fsw_readDir(record, skip, sizeof skip), FSW_OK);
  ASSERT_EQ(fsw_readDir(record, skip, sizeof skip), FSW_OK);
  int size = 0;
  ASSERT_EQ(fsw_getDirEntryNameSize(record, &size), FSW_OK);
  EXPECT_EQ(size, static_cast<int>(name.size() + 1));  // bytes of UTF-8 with the NUL
  ASSERT_EQ(fsw_closeDir(record), FSW_OK);

  const std::string copy = path(folder + "/Kopie \xC3\xBC.qzs");
  ASSERT_EQ(fsw_copyFile(file.c_str(), copy.c_str()), FSW_OK);
  ASSERT_EQ(fsw_move(copy.c_str(), path("\xE7\xA7\xBB\xE5\x8B\x95").c_str()), FSW_OK);
  EXPECT_EQ(readFile(path("\xE7\xA7\xBB\xE5\x8B\x95")), "abc");
}

// --- Attributes, deletion, copy and move ------------------------------------

TEST_F(FswTest, Attributes)
{
  writeFile(path("plain"), "p");
  writeFile(path(".hidden"), "h");
  ASSERT_EQ(fsw_makeDir(path("dir").c_str()), FSW_OK);
  int attributes = 0;
  ASSERT_EQ(fsw_getAttributes(&attributes, path("plain").c_str()), FSW_OK);
  EXPECT_EQ(attributes, FSW_ATTR_NORMAL);
  ASSERT_EQ(fsw_getAttributes(&attributes, path(".hidden").c_str()), FSW_OK);
  EXPECT_EQ(attributes, FSW_ATTR_HIDDEN);
  ASSERT_EQ(fsw_getAttributes(&attributes, path("dir").c_str()), FSW_OK);
  EXPECT_EQ(attributes, FSW_ATTR_DIRECTORY);
  ASSERT_EQ(fsw_getAttributes(&attributes, path("dir/").c_str()), FSW_OK);
  EXPECT_EQ(attributes, FSW_ATTR_DIRECTORY);

  ASSERT_EQ(fsw_setAttributes(FSW_ATTR_READONLY | FSW_ATTR_ARCHIVE, path("plain").c_str()), FSW_OK);
  ASSERT_EQ(fsw_getAttributes(&attributes, path("plain").c_str()), FSW_OK);
  EXPECT_EQ(attributes, FSW_ATTR_READONLY);
  ASSERT_EQ(fsw_setAttributes(FSW_ATTR_NORMAL, path("plain").c_str()), FSW_OK);
  ASSERT_EQ(fsw_getAttributes(&attributes, path("plain").c_str()), FSW_OK);
  EXPECT_EQ(attributes, FSW_ATTR_NORMAL);

  EXPECT_EQ(fsw_getAttributes(nullptr, path("plain").c_str()), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_getAttributes(&attributes, nullptr), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_setAttributes(FSW_ATTR_NORMAL, nullptr), FSW_E_BAD_ARGUMENT);
}

TEST_F(FswTest, ReadOnlyFilesAreNeitherDeletedNorReplaced)
{
  const std::string locked = path("locked");
  writeFile(locked, "keep");
  writeFile(path("other"), "new");
  ASSERT_EQ(fsw_setAttributes(FSW_ATTR_READONLY, locked.c_str()), FSW_OK);

  fsw_handle h = FSW_NO_FILE;
  EXPECT_EQ(fsw_deleteFile(locked.c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsw_copyFile(path("other").c_str(), locked.c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsw_move(path("other").c_str(), locked.c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsw_open(&h, locked.c_str(), FSW_OPEN_WRITE | FSW_OPEN_EXISTING), FSW_E_ACCESS_DENIED);
  // A save's temporary has taken the read-only mode when its rename is
  // refused: it goes all the same.
  EXPECT_EQ(fsw_saveFile(locked.c_str(), "new", 3), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(list(m_dir.path().toStdString()), (std::multiset<std::string>{".", "..", "locked", "other"}));
  EXPECT_EQ(readFile(locked), "keep");
  EXPECT_EQ(readFile(path("other")), "new");
  // It can still be read and copied elsewhere; the copy is read-only too.
  ASSERT_EQ(fsw_open(&h, locked.c_str(), FSW_OPEN_READ), FSW_OK);
  EXPECT_EQ(fsw_close(&h), FSW_OK);
  ASSERT_EQ(fsw_copyFile(locked.c_str(), path("copy").c_str()), FSW_OK);
  int attributes = 0;
  ASSERT_EQ(fsw_getAttributes(&attributes, path("copy").c_str()), FSW_OK);
  EXPECT_EQ(attributes, FSW_ATTR_READONLY);

  ASSERT_EQ(fsw_setAttributes(FSW_ATTR_NORMAL, locked.c_str()), FSW_OK);
  EXPECT_EQ(fsw_deleteFile(locked.c_str()), FSW_OK);
  EXPECT_FALSE(exists(locked));
  // A directory is not a file.
  ASSERT_EQ(fsw_makeDir(path("dir").c_str()), FSW_OK);
  EXPECT_EQ(fsw_deleteFile(path("dir").c_str()), FSW_E_ACCESS_DENIED);
}

TEST_F(FswTest, CopyFileReplacesWithoutWritingThroughLinks)
{
  writeFile(path("source"), "fresh contents");
  writeFile(path("dest"), "old");
  ASSERT_EQ(fsw_copyFile(path("source").c_str(), path("dest").c_str()), FSW_OK);
  EXPECT_EQ(readFile(path("dest")), "fresh contents");
  EXPECT_EQ(readFile(path("source")), "fresh contents");

  // A link at the destination is replaced by the copy; what it pointed at
  // stays untouched.
  writeFile(path("elsewhere"), "do not touch");
  ASSERT_EQ(::symlink(path("elsewhere").c_str(), path("link").c_str()), 0);
  ASSERT_EQ(fsw_copyFile(path("source").c_str(), path("link").c_str()), FSW_OK);
  EXPECT_EQ(readFile(path("elsewhere")), "do not touch");
  EXPECT_EQ(readFile(path("link")), "fresh contents");

  // No temporary file is left behind.
  EXPECT_EQ(list(m_dir.path().toStdString()),
            (std::multiset<std::string>{".", "..", "source", "dest", "elsewhere", "link"}));
  ASSERT_EQ(fsw_makeDir(path("dir").c_str()), FSW_OK);
  EXPECT_EQ(fsw_copyFile(path("dir").c_str(), path("x").c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsw_copyFile(path("source").c_str(), path("dir").c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsw_copyFile(nullptr, path("x").c_str()), FSW_E_BAD_ARGUMENT);
}

// The steps of a copy and of a move across file systems as a fault plan
// records them: the copy's data is flushed before the copy takes its name
// and the folder after it, and a move deletes its source only once the copy
// is on the disk, then flushes that deletion. A power cut at any step then
// leaves the destination old or whole, and the file at one name or both.
// The copy's temporary is held by its writer until it stands in place: a
// sweep of leftovers (another editor's start) at the moment of its flush
// leaves it. An unflushed copy (a ".part" its caller flushes) is one step.
TEST_F(FswTest, ACopyIsOnTheDiskBeforeItTakesItsName)
{
  if (!fsw_faultInjectionAvailable())
    GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
  const std::string folder = m_dir.path().toStdString();
  const std::string mount = path("stick");
  ASSERT_EQ(fsw_makeDir(mount.c_str()), FSW_OK);
  writeFile(path("source"), std::string(100000, 's'));
  writeFile(path("dest"), "old");
  struct Sweep
  {
    std::string stem;
    int swept = 0;
    static void onStep(void* context, std::uint32_t, unsigned kind, const char* at)
    {
      auto* self = static_cast<Sweep*>(context);
      if (kind == FSW_STEP_FLUSH && std::strstr(at, FSW_COPY_TEMPORARY_STEM) != nullptr) {
        ++self->swept;
        EXPECT_EQ(fsw_removeTemporaries(self->stem.c_str(), ""), FSW_OK);
        EXPECT_TRUE(exists(at)) << "the sweep took a copy being put in place";
      }
    }
  } sweep;
  sweep.stem = folder + "/" + FSW_COPY_TEMPORARY_STEM;
  const struct
  {
    const char* what;
    std::function<HResult()> run;
    std::vector<std::string> steps;  // kind and path, the copy's temporary as "<copy>"
  } rows[] = {
      {"a copy",
       [&] { return fsw_copyFile(path("source").c_str(), path("dest").c_str()); },
       {"copy " + path("source") + " -> " + path("dest"), "flush <copy>", "flush " + folder}},
      {"a move across file systems",
       [&] { return fsw_move(path("dest").c_str(), (mount + "/dest").c_str()); },
       {"copy " + path("dest") + " -> " + mount + "/dest", "flush <copy>", "flush " + mount,
        "delete " + path("dest"), "flush " + folder}},
      {"an unflushed copy",
       [&] { return fsw_copyFileUnflushed(path("source").c_str(), path("dest.part").c_str()); },
       {"copy " + path("source") + " -> " + path("dest.part")}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fsw_faultPlan plan;
    plan.record = true;
    plan.mountPoint = mount;
    plan.onStep = &Sweep::onStep;
    plan.context = &sweep;
    {
      FswFaultScope scope(&plan);
      ASSERT_EQ(row.run(), FSW_OK);
    }
    std::vector<std::string> steps;
    for (const std::string& line : plan.log) {
      std::string step = line.substr(line.find(' ') + 1);
      const std::size_t copy = step.find(FSW_COPY_TEMPORARY_STEM);
      if (copy != std::string::npos)
        step = step.substr(0, step.find(' ') + 1) + "<copy>";
      steps.push_back(step);
    }
    EXPECT_EQ(steps, row.steps) << plan.logText();
  }
  EXPECT_EQ(sweep.swept, 2);
  EXPECT_EQ(readFile(mount + "/dest"), std::string(100000, 's'));
  EXPECT_EQ(readFile(path("dest.part")), std::string(100000, 's'));
  EXPECT_EQ(list(folder), (std::multiset<std::string>{".", "..", "source", "stick", "dest.part"}));
  EXPECT_EQ(list(mount), (std::multiset<std::string>{".", "..", "dest"}));
}

// A copy that cannot flush its data or its folder is no copy: it answers
// the flush's failure and leaves the destination as it was (a new one gone
// again, one it replaced given back), so a move across file systems keeps
// its source. Only where the file system cannot exchange two names is a
// replaced destination gone by the time the folder's flush fails: the whole
// copy stays there, and the failure is still answered.
TEST_F(FswTest, ACopyThatCannotFlushTakesNothingAndAMoveKeepsItsSource)
{
  if (!fsw_faultInjectionAvailable())
    GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
  const std::string source(70000, 's');
  const struct
  {
    const char* what;
    bool move;                  // fsw_move across the stand-in mount point, else fsw_copyFile
    bool replaces;              // a file "old" stands at the destination
    bool noExchange;            // the file system cannot exchange two names
    std::uint32_t failedFlush;  // 1: the copy's data, 2: the destination's folder
    std::string left;           // what the destination holds afterwards ("": nothing)
  } rows[] = {
      {"a copy to a new name, its data", false, false, false, 1, ""},
      {"a copy to a new name, its folder", false, false, false, 2, ""},
      {"a copy over a file, its data", false, true, false, 1, "old"},
      {"a copy over a file, its folder", false, true, false, 2, "old"},
      {"a move across file systems to a new name, its folder", true, false, false, 2, ""},
      {"a move across file systems over a file, its data", true, true, false, 1, "old"},
      {"a move across file systems over a file, its folder", true, true, false, 2, "old"},
      {"a copy over a file where names cannot be exchanged, its folder", false, true, true, 2, source},
      {"a move over a file where names cannot be exchanged, its folder", true, true, true, 2, source},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QTemporaryDir scene;
    ASSERT_TRUE(scene.isValid());
    const std::string folder = scene.path().toStdString();
    const std::string stick = folder + "/stick";
    const std::string from = folder + "/source";
    ASSERT_EQ(fsw_makeDir(stick.c_str()), FSW_OK);
    writeFile(from, source);
    const std::string destination = row.move ? stick + "/dest" : folder + "/dest";
    if (row.replaces)
      writeFile(destination, "old");
    fsw_faultPlan plan;
    plan.kinds = FSW_STEP_FLUSH;
    plan.failAt = row.failedFlush;
    plan.code = FSW_E_FAILURE;
    plan.mountPoint = stick;
    plan.fileSystem.noExclusiveRename = row.noExchange;
    plan.record = true;
    fsw_clearLastFailure();
    HResult r = FSW_OK;
    {
      FswFaultScope scope(&plan);
      ASSERT_TRUE(scope.installed());
      r = row.move ? fsw_move(from.c_str(), destination.c_str()) : fsw_copyFile(from.c_str(), destination.c_str());
    }
    EXPECT_EQ(r, FSW_E_FAILURE) << plan.logText();
    EXPECT_EQ(plan.failures.load(), 1u) << plan.logText();
    const fsw_failure failure = fsw_lastFailure();
    EXPECT_STREQ(failure.step, row.move ? "fsw_move" : "fsw_copyFile");
    EXPECT_EQ(failure.path, destination);
    EXPECT_EQ(failure.error, EIO);
    fsw_clearLastFailure();
    EXPECT_EQ(readFile(from), source) << "the source is kept";
    EXPECT_EQ(exists(destination), !row.left.empty());
    if (!row.left.empty())
      EXPECT_EQ(readFile(destination), row.left);
    // Nothing beside them: no temporary, no file set aside.
    std::multiset<std::string> here{".", "..", "source", "stick"};
    std::multiset<std::string> onStick{".", ".."};
    if (!row.left.empty())
      (row.move ? onStick : here).insert("dest");
    EXPECT_EQ(list(folder), here);
    EXPECT_EQ(list(stick), onStick);
  }
}

// A copy whose folder's flush fails gives back the file it replaced only
// while its copy still holds the name: where another writer put its own
// file there meanwhile (another copy onto the same name), that file stays,
// and nothing is left beside it.
TEST_F(FswTest, ACopyThatCannotFlushLeavesAnotherWritersFileInPlace)
{
  if (!fsw_faultInjectionAvailable())
    GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
  const std::string folder = m_dir.path().toStdString();
  writeFile(path("source"), "the copy");
  writeFile(path("dest"), "old");
  struct Other
  {
    std::string folder;
    static void onStep(void* context, std::uint32_t, unsigned kind, const char* at)
    {
      auto* self = static_cast<Other*>(context);
      if (kind != FSW_STEP_FLUSH || at != self->folder)
        return;
      // The other writer's copy takes the name between the exchange and
      // the folder's flush.
      writeFile(self->folder + "/other", "another writer's");
      EXPECT_EQ(::rename((self->folder + "/other").c_str(), (self->folder + "/dest").c_str()), 0);
    }
  } other{folder};
  fsw_faultPlan plan;
  plan.kinds = FSW_STEP_FLUSH;
  plan.failAt = 2;  // the folder's flush
  plan.code = FSW_E_FAILURE;
  plan.onStep = &Other::onStep;
  plan.context = &other;
  HResult r = FSW_OK;
  {
    FswFaultScope scope(&plan);
    r = fsw_copyFile(path("source").c_str(), path("dest").c_str());
  }
  EXPECT_EQ(r, FSW_E_FAILURE);
  EXPECT_EQ(readFile(path("dest")), "another writer's");
  EXPECT_EQ(list(folder), (std::multiset<std::string>{".", "..", "source", "dest"}));
}

TEST_F(FswTest, TemporaryFilesAreNewFilesUnderNamesNobodyForesees)
{
  // What another account may plant in a shared folder: a link at the name a
  // fixed temporary name would have, pointing at a file of the user's.
  writeFile(path("precious"), "kept");
  ASSERT_EQ(::symlink(path("precious").c_str(), path(".export.log.tmp").c_str()), 0);
  const std::string stem = path(".export.log.");
  std::set<std::string> made;
  for (int i = 0; i < 8; ++i) {
    fsw_handle h = FSW_NO_FILE;
    std::string temp;
    ASSERT_EQ(fsw_createTemporary(&h, &temp, stem.c_str(), ".tmp"), FSW_OK);
    const std::string name = temp.substr(temp.rfind('/') + 1);
    EXPECT_TRUE(fsw_isTemporaryName(name.c_str(), ".export.log.", ".tmp")) << name;
    struct stat st;
    ASSERT_EQ(::lstat(temp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    std::uint32_t written = 0;
    ASSERT_EQ(fsw_write("new", &written, 3, &h), FSW_OK);
    ASSERT_EQ(fsw_close(&h), FSW_OK);
    EXPECT_EQ(readFile(temp), "new");
    made.insert(temp);
  }
  EXPECT_EQ(made.size(), 8u);
  EXPECT_EQ(readFile(path("precious")), "kept");

  // Folders the same way: a new one each time, never the planted link.
  ASSERT_EQ(::symlink(m_dir.path().toStdString().c_str(), path(".gather..tmp").c_str()), 0);
  std::string first;
  std::string second;
  ASSERT_EQ(fsw_createTemporaryDir(&first, path(".gather.").c_str(), ".tmp"), FSW_OK);
  ASSERT_EQ(fsw_createTemporaryDir(&second, path(".gather.").c_str(), ".tmp"), FSW_OK);
  EXPECT_NE(first, second);
  EXPECT_TRUE(isDirectory(first));
  EXPECT_TRUE(isDirectory(second));
  EXPECT_TRUE(fsw_isTemporaryName(first.substr(first.rfind('/') + 1).c_str(), ".gather.", ".tmp"));

  fsw_handle h = 7;
  std::string temp = "stale";
  EXPECT_EQ(fsw_createTemporary(&h, &temp, path("missing/.x.").c_str(), ".tmp"), FSW_E_NOT_FOUND);
  EXPECT_EQ(h, FSW_NO_FILE);
  EXPECT_TRUE(temp.empty());
  EXPECT_EQ(fsw_createTemporary(&h, nullptr, stem.c_str(), ".tmp"), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_createTemporary(&h, &temp, stem.c_str(), nullptr), FSW_E_BAD_ARGUMENT);
}

// Sets the process umask for one scope.
class FswUmaskScope
{
public:
  explicit FswUmaskScope(mode_t mask) : m_old(::umask(mask)) {}
  ~FswUmaskScope() { (void)::umask(m_old); }
  FswUmaskScope(const FswUmaskScope&) = delete;
  FswUmaskScope& operator=(const FswUmaskScope&) = delete;

private:
  mode_t m_old;
};

// A temporary file or folder has its final permission bits the moment it
// exists (read through the descriptor before anything else touches it), so
// no other account can open it in between; the umask narrows, never widens.
TEST_F(FswTest, TemporariesAreMadeWithTheirFinalMode)
{
  const struct {
    const char* name;
    mode_t umask;
    bool folder;
    bool defaultMode;
    unsigned mode;
    mode_t expected;
  } cases[] = {
      {"file, umask 0, default mode", 0, false, true, 0, 0600},
      {"file, umask 0, owner and group read", 0, false, false, 0640, 0640},
      {"file, umask 0, read-only", 0, false, false, 0400, 0400},
      {"file, umask 022, default mode", 022, false, true, 0, 0600},
      {"file, umask 077 narrows a wider mode", 077, false, false, 0644, 0600},
      {"folder, umask 0, default mode", 0, true, true, 0, 0700},
      {"folder, umask 0, group may enter", 0, true, false, 0750, 0750},
      {"folder, umask 002, default mode", 002, true, true, 0, 0700},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = path(".made" + std::to_string(n++) + ".");
    mode_t made = 07777;
    {
      FswUmaskScope mask(c.umask);
      if (c.folder) {
        std::string dir;
        ASSERT_EQ(c.defaultMode ? fsw_createTemporaryDir(&dir, stem.c_str(), ".tmp")
                                : fsw_createTemporaryDir(&dir, stem.c_str(), ".tmp", c.mode),
                  FSW_OK);
        struct stat st;
        ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
        made = st.st_mode & 07777;
      } else {
        fsw_handle h = FSW_NO_FILE;
        std::string temp;
        ASSERT_EQ(c.defaultMode ? fsw_createTemporary(&h, &temp, stem.c_str(), ".tmp")
                                : fsw_createTemporary(&h, &temp, stem.c_str(), ".tmp", c.mode),
                  FSW_OK);
        struct stat st;
        const int statted = ::fstat(static_cast<int>(h), &st);
        ASSERT_EQ(fsw_close(&h), FSW_OK);
        ASSERT_EQ(statted, 0);
        made = st.st_mode & 07777;
      }
    }
    EXPECT_EQ(made, c.expected) << std::oct << made;
  }

  // Bits beyond the permission bits make nothing.
  fsw_handle h = FSW_NO_FILE;
  std::string temp;
  EXPECT_EQ(fsw_createTemporary(&h, &temp, path(".odd.").c_str(), ".tmp", 04600), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(h, FSW_NO_FILE);
  EXPECT_EQ(fsw_createTemporaryDir(&temp, path(".odd.").c_str(), ".tmp", 01700), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_removeTemporaries(path(".odd.").c_str(), ".tmp"), FSW_OK);

  // A copy ends with its source's mode.
  FswUmaskScope mask(0);
  writeFile(path("shared"), "text");
  ASSERT_EQ(::chmod(path("shared").c_str(), 0644), 0);
  ASSERT_EQ(fsw_copyFile(path("shared").c_str(), path("copy").c_str()), FSW_OK);
  struct stat st;
  ASSERT_EQ(::lstat(path("copy").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0644));
}

// A group other than the user's own that the user may give a file (any for
// the super-user); -1 when there is none.
gid_t fswOtherGroup()
{
  if (::geteuid() == 0)
    return 4242;
  gid_t groups[64];
  const int n = ::getgroups(64, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] != ::getegid())
      return groups[i];
  return static_cast<gid_t>(-1);
}

// A saved file takes the mode (and group) of the file it replaces, or for a
// new file 0666 less the umask and a set-group folder's group, only at its
// commit: while it is written it stays private. The commit flushes, renames
// and leaves no temporary.
TEST_F(FswTest, ACommittedTemporaryTakesTheModeItsTargetShouldHave)
{
  const gid_t other = fswOtherGroup();
  enum class Stands { Nothing, File, Link };
  const struct {
    const char* name;
    mode_t umask;
    Stands stands;
    mode_t targetMode;  // of the replaced file
    bool setGroupFolder;
    mode_t expected;
  } cases[] = {
      {"new file, umask 022", 022, Stands::Nothing, 0, false, 0644},
      {"new file, umask 002", 002, Stands::Nothing, 0, false, 0664},
      {"new file, umask 077", 077, Stands::Nothing, 0, false, 0600},
      {"replaced 0640 file, umask 022", 022, Stands::File, 0640, false, 0640},
      {"replaced 0600 file, umask 002", 002, Stands::File, 0600, false, 0600},
      {"replaced 0664 file, umask 077", 077, Stands::File, 0664, false, 0664},
      {"a link at the target is replaced as a new file", 022, Stands::Link, 0, false, 0644},
      {"new file in a set-group folder, umask 002", 002, Stands::Nothing, 0, true, 0664},
      {"replaced file in a set-group folder", 022, Stands::File, 0640, true, 0640},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = path("f" + std::to_string(n++));
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    if (c.setGroupFolder) {
      if (other == static_cast<gid_t>(-1))
        continue;  // (no group to give: the rows without one cover the modes)
      ASSERT_EQ(::chown(folder.c_str(), static_cast<uid_t>(-1), other), 0);
      ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
    }
    const std::string target = folder + "/show.qzf";
    if (c.stands == Stands::File) {
      writeFile(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), c.targetMode), 0);
    } else if (c.stands == Stands::Link) {
      writeFile(folder + "/elsewhere", "kept");
      ASSERT_EQ(::symlink("elsewhere", target.c_str()), 0);
    }
    struct stat before;
    const bool stood = ::lstat(target.c_str(), &before) == 0;
    FswUmaskScope mask(c.umask);
    fsw_handle h = FSW_NO_FILE;
    std::string temp;
    ASSERT_EQ(fsw_createTemporary(&h, &temp, (target + ".").c_str(), ".tmp"), FSW_OK);
    std::uint32_t count = 0;
    ASSERT_EQ(fsw_write("new", &count, 3, &h), FSW_OK);
    struct stat writing;
    ASSERT_EQ(::fstat(static_cast<int>(h), &writing), 0);
    EXPECT_EQ(writing.st_mode & 0777, mode_t(0600) & ~c.umask) << std::oct << writing.st_mode;
    ASSERT_EQ(fsw_commitTemporary(&h, temp.c_str(), target.c_str()), FSW_OK);
    EXPECT_EQ(h, FSW_NO_FILE);
    EXPECT_FALSE(exists(temp));
    EXPECT_EQ(readFile(target), "new");
    struct stat st;
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    ASSERT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << (st.st_mode & 07777);
    if (c.setGroupFolder)
      EXPECT_EQ(st.st_gid, other);
    else if (c.stands == Stands::File && stood)
      EXPECT_EQ(st.st_gid, before.st_gid);
    else
      EXPECT_EQ(st.st_gid, ::getegid());
    if (c.stands == Stands::Link)
      EXPECT_EQ(readFile(folder + "/elsewhere"), "kept");
  }
}

// The same rules for a file made and closed first (given its mode by path);
// a link is never given a mode through.
TEST_F(FswTest, ATargetModeIsGivenByPathWithoutFollowingALink)
{
  FswUmaskScope mask(022);
  writeFile(path("target"), "old");
  ASSERT_EQ(::chmod(path("target").c_str(), 0604), 0);
  writeFile(path("made"), "new");
  ASSERT_EQ(::chmod(path("made").c_str(), 0600), 0);
  ASSERT_EQ(fsw_giveTargetModeAt(path("made").c_str(), path("target").c_str()), FSW_OK);
  struct stat st;
  ASSERT_EQ(::lstat(path("made").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0604));
  ASSERT_EQ(fsw_giveTargetModeAt(path("made").c_str(), path("new-name").c_str()), FSW_OK);
  ASSERT_EQ(::lstat(path("made").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0644));

  writeFile(path("secret"), "s");
  ASSERT_EQ(::chmod(path("secret").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("secret", path("link").c_str()), 0);
  EXPECT_EQ(fsw_giveTargetModeAt(path("link").c_str(), path("target").c_str()), FSW_E_ACCESS_DENIED);
  ASSERT_EQ(::lstat(path("secret").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
  EXPECT_EQ(fsw_giveTargetModeAt(path("missing").c_str(), path("target").c_str()), FSW_E_NOT_FOUND);

  unsigned mode = 0;
  std::int64_t group = 0;
  EXPECT_EQ(fsw_targetMode(nullptr, &mode, &group), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_targetMode(path("missing/x").c_str(), &mode, &group), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_currentUmask(), 022u);

}

// What fsw_giveMode meets at its entry between its look and its change: the
// entry moved aside and a link to victim in its place, as another program
// could do in that moment.
struct FswSwapForLink
{
  std::string path;
  std::string victim;
};

void fswSwapForLink(void* context, const char* path)
{
  const FswSwapForLink* swap = static_cast<const FswSwapForLink*>(context);
  if (swap->path == path && ::rename(path, (swap->path + ".aside").c_str()) == 0)
    (void)::symlink(swap->victim.c_str(), path);
}

// The account that runs a body without privileges.
constexpr uid_t kFswNobody = 65534;

// Runs body as an account to which permission bits apply: where the tests
// run as the super-user, in a child process that becomes kFswNobody (the
// entries it works on must be that account's); else in this process.
// Answers body's result; -1 when the child could not become kFswNobody.
int fswAsUnprivileged(const std::function<int()>& body)
{
  if (::geteuid() != 0)
    return body();
  const pid_t child = ::fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kFswNobody) != 0 || ::setuid(kFswNobody) != 0)
      ::_exit(125);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 125)
    return -1;
  return WEXITSTATUS(status);
}

// A mode is given to the entry fsw_giveMode opened, never through a link
// that another program swaps in for it after its look: a file its owner
// may read, one he may not (a mode of 0, so nothing can open it for
// reading) and a folder. The entry moved aside gets the mode; what the link
// names keeps its own.
TEST_F(FswTest, AModeIsNeverGivenThroughALinkSwappedIn)
{
  if (!fsw_faultInjectionAvailable())
    GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
  const bool asNobody = ::geteuid() == 0;
  const std::string shared = path("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  if (asNobody) {
    ASSERT_EQ(::chmod(m_dir.path().toStdString().c_str(), 0755), 0);
    ASSERT_EQ(::chown(shared.c_str(), kFswNobody, kFswNobody), 0);
  }
  const struct {
    const char* name;
    bool folder;
    mode_t before;
    mode_t given;
  } cases[] = {
      {"a file its owner may read", false, 0600, 0640},
      {"a file its owner may not read", false, 0000, 0600},
      {"a folder", true, 0700, 0750},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = shared + "/" + std::to_string(&c - cases);
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    const std::string entry = folder + "/entry";
    const std::string victim = folder + "/victim";
    if (c.folder) {
      ASSERT_EQ(::mkdir(entry.c_str(), c.before), 0);
      ASSERT_EQ(::mkdir(victim.c_str(), 0705), 0);
    } else {
      writeFile(entry, "made");
      writeFile(victim, "the user's");
    }
    ASSERT_EQ(::chmod(victim.c_str(), c.folder ? 0705 : 0604), 0);
    ASSERT_EQ(::chmod(entry.c_str(), c.before), 0);
    if (asNobody)
      for (const std::string& made : {folder, entry, victim})
        ASSERT_EQ(::chown(made.c_str(), kFswNobody, kFswNobody), 0) << made;

    FswSwapForLink swap{entry, victim};
    fsw_faultPlan plan;
    plan.kinds = 0;
    plan.pathPrefix = folder;
    plan.beforeModeChange = fswSwapForLink;
    plan.context = &swap;
    const int answered = fswAsUnprivileged([&] {
      FswFaultScope scope(&plan);
      return fsw_giveMode(entry.c_str(), c.given) == FSW_OK ? 0 : 1;
    });
    ASSERT_NE(answered, -1) << "no unprivileged account to run as";
    EXPECT_EQ(answered, 0);
    struct stat st;
    ASSERT_EQ(::lstat(entry.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was swapped in";
    ASSERT_EQ(::lstat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.folder ? mode_t(0705) : mode_t(0604)) << "what the link names keeps its mode";
    ASSERT_EQ(::lstat((entry + ".aside").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.given) << "the entry opened got it";
  }
}

// fsw_moveOver replaces a read-only file (its caller keeps it elsewhere)
// but never a folder; fsw_link gives a file a second name, never over an
// entry and never to a link.
TEST_F(FswTest, MoveOverAndSecondNames)
{
  writeFile(path("new"), "N");
  writeFile(path("old"), "O");
  ASSERT_EQ(::chmod(path("old").c_str(), 0444), 0);
  ASSERT_EQ(fsw_link(path("old").c_str(), path("kept").c_str()), FSW_OK);
  EXPECT_EQ(fsw_link(path("old").c_str(), path("kept").c_str()), FSW_E_EXISTS);
  ASSERT_EQ(fsw_moveOver(path("new").c_str(), path("old").c_str()), FSW_OK);
  EXPECT_EQ(readFile(path("old")), "N");
  EXPECT_EQ(readFile(path("kept")), "O");
  EXPECT_FALSE(exists(path("new")));
  ASSERT_EQ(fsw_makeDir(path("dir").c_str()), FSW_OK);
  EXPECT_EQ(fsw_moveOver(path("kept").c_str(), path("dir").c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsw_moveOver(path("dir").c_str(), path("x").c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsw_moveOver(path("missing").c_str(), path("x").c_str()), FSW_E_NOT_FOUND);
  ASSERT_EQ(::symlink("kept", path("link").c_str()), 0);
  EXPECT_EQ(fsw_link(path("link").c_str(), path("second").c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_FALSE(exists(path("second")));
  EXPECT_EQ(fsw_link(path("dir").c_str(), path("second").c_str()), FSW_E_ACCESS_DENIED);

  // A second name of a read-only file goes without a change of its mode;
  // fsw_deleteFile keeps refusing such a name, and a folder is no name to
  // delete.
  writeFile(path("locked"), "L");
  ASSERT_EQ(::chmod(path("locked").c_str(), 0444), 0);
  ASSERT_EQ(fsw_link(path("locked").c_str(), path("locked.kept").c_str()), FSW_OK);
  EXPECT_EQ(fsw_deleteFile(path("locked.kept").c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsw_deleteName(path("locked.kept").c_str()), FSW_OK);
  EXPECT_FALSE(exists(path("locked.kept")));
  struct stat st;
  ASSERT_EQ(::lstat(path("locked").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0444));
  EXPECT_EQ(st.st_nlink, 1u);
  EXPECT_EQ(fsw_deleteName(path("dir").c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsw_deleteName(path("missing").c_str()), FSW_E_NOT_FOUND);
}

// Folders made with a mode have it from the start (a private folder).
TEST_F(FswTest, MakeDirWithAModeHasItFromTheStart)
{
  FswUmaskScope mask(002);
  ASSERT_EQ(fsw_makeDir(path("private").c_str(), FSW_TEMPORARY_DIR_MODE), FSW_OK);
  ASSERT_EQ(fsw_makeDir(path("shared").c_str()), FSW_OK);
  struct stat st;
  ASSERT_EQ(::lstat(path("private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0700));
  ASSERT_EQ(::lstat(path("shared").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0775));
  EXPECT_EQ(fsw_makeDir(path("odd").c_str(), 01700), FSW_E_BAD_ARGUMENT);
  EXPECT_FALSE(exists(path("odd")));
}

// The reader of outside input: a regular file only (a pipe without writer
// never holds it, a folder or device is refused), a link refused when
// asked, the size read from the descriptor, at most limit + 1 bytes read.
TEST_F(FswTest, OutsideInputIsReadFromRegularFilesOnly)
{
  writeFile(path("list.alf"), "0123456789");
  ASSERT_EQ(::symlink("list.alf", path("link.alf").c_str()), 0);
  ASSERT_EQ(::mkfifo(path("pipe.alf").c_str(), 0600), 0);
  ASSERT_EQ(fsw_makeDir(path("dir.alf").c_str()), FSW_OK);
  const struct {
    const char* name;
    std::string file;
    int flags;
    HResult result;
  } cases[] = {
      {"a regular file", path("list.alf"), 0, FSW_OK},
      {"a link, followed", path("link.alf"), 0, FSW_OK},
      {"a link, refused", path("link.alf"), FSW_OPEN_NO_LINK, FSW_E_ACCESS_DENIED},
      {"a regular file, no link asked", path("list.alf"), FSW_OPEN_NO_LINK, FSW_OK},
      {"a pipe without writer", path("pipe.alf"), 0, FSW_E_ACCESS_DENIED},
      {"a folder", path("dir.alf"), FSW_OPEN_NO_LINK, FSW_E_ACCESS_DENIED},
      {"a device", "/dev/null", 0, FSW_E_ACCESS_DENIED},
      {"nothing", path("missing.alf"), 0, FSW_E_NOT_FOUND},
      {"bad flags", path("list.alf"), FSW_OPEN_WRITE, FSW_E_BAD_ARGUMENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fsw_handle h = 77;
    std::uint64_t size = 999;
    EXPECT_EQ(fsw_openRegular(&h, c.file.c_str(), c.flags, &size), c.result);
    if (c.result != FSW_OK) {
      EXPECT_EQ(h, FSW_NO_FILE);
      continue;
    }
    EXPECT_EQ(size, 10u);
    std::string bytes;
    ASSERT_EQ(fsw_readUpTo(&h, 4, &bytes), FSW_OK);
    EXPECT_EQ(bytes, "01234");  // one more than the limit: larger than asked
    ASSERT_EQ(fsw_seek(0, FSW_SEEK_BEGIN, &h), FSW_OK);
    ASSERT_EQ(fsw_readUpTo(&h, 10, &bytes), FSW_OK);
    EXPECT_EQ(bytes, "0123456789");
    ASSERT_EQ(fsw_close(&h), FSW_OK);
  }
}

TEST(FswTemporaryName, RecognisesOnlyTheNamesItMakes)
{
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".a.log.Ab3dEf9hIj0K.tmp", true},
      {".a.log.Ab3dEf9hIj0.tmp", false},    // one character short
      {".a.log.Ab3dEf9hIj0KL.tmp", false},  // one too many
      {".a.log.Ab3dEf9h-j0K.tmp", false},   // not a letter or digit
      {".a.log.Ab3dEf9hIj0K.tmx", false},   // another suffix
      {".b.log.Ab3dEf9hIj0K.tmp", false},   // another stem
      {".a.log..tmp", false},               // the fixed name of old
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fsw_isTemporaryName(c.name, ".a.log.", ".tmp"), c.temporary);
  }
  EXPECT_FALSE(fsw_isTemporaryName(nullptr, ".a.log.", ".tmp"));
}

TEST_F(FswTest, RemovingTemporariesTakesTheirFilesAndLinksOnly)
{
  const std::string stem = path("save.");
  std::vector<std::string> temps;
  for (int i = 0; i < 2; ++i) {
    fsw_handle h = FSW_NO_FILE;
    std::string temp;
    ASSERT_EQ(fsw_createTemporary(&h, &temp, stem.c_str(), ".tmp"), FSW_OK);
    ASSERT_EQ(fsw_close(&h), FSW_OK);
    temps.push_back(temp);
  }
  writeFile(path("precious"), "kept");
  ASSERT_EQ(::symlink(path("precious").c_str(), path("save.AAAAAAAAAAAA.tmp").c_str()), 0);
  ASSERT_EQ(fsw_makeDir(path("save.BBBBBBBBBBBB.tmp").c_str()), FSW_OK);
  writeFile(path("save.tmp"), "other");
  writeFile(path("save.CCCCCCCCCCCC.txt"), "other");
  ASSERT_EQ(fsw_removeTemporaries(stem.c_str(), ".tmp"), FSW_OK);
  EXPECT_EQ(list(m_dir.path().toStdString()),
            (std::multiset<std::string>{".", "..", "precious", "save.BBBBBBBBBBBB.tmp", "save.tmp",
                                        "save.CCCCCCCCCCCC.txt"}));
  EXPECT_EQ(readFile(path("precious")), "kept");
  EXPECT_EQ(fsw_removeTemporaries(path("missing/save.").c_str(), ".tmp"), FSW_OK);
}

// What a copy cut short by a crash leaves beside its destination goes, also
// when it had already taken a read-only source's mode (0444): it is the
// program's own, whatever its mode.
TEST_F(FswTest, RemovingTemporariesTakesReadOnlyOnesToo)
{
  const std::string stem = path(FSW_COPY_TEMPORARY_STEM);
  const std::string cut = stem + "AbCdEf012345";
  writeFile(cut, "half a copy");
  ASSERT_EQ(::chmod(cut.c_str(), 0444), 0);
  writeFile(path("Alpha.qzs"), "the user's");
  ASSERT_EQ(::chmod(path("Alpha.qzs").c_str(), 0444), 0);
  ASSERT_EQ(fsw_removeTemporaries(stem.c_str(), ""), FSW_OK);
  EXPECT_FALSE(exists(cut));
  EXPECT_EQ(readFile(path("Alpha.qzs")), "the user's");
  EXPECT_EQ(fsw_deleteFile(path("Alpha.qzs").c_str()), FSW_E_ACCESS_DENIED) << "the user's read-only file stays so";
}

// A settings file kept as a link (dotfiles kept in a folder of their own)
// stays a link when saved: the file it names gets the new text and keeps
// its mode, and the temporary is made beside that file, never beside the
// link. A dangling link gets its file where that file's folder exists.
TEST_F(FswTest, ASaveOfALinkWritesTheFileItNames)
{
  FswUmaskScope mask(022);
  const std::string home = path("home");
  const std::string dotfiles = path("dotfiles");
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dotfiles.c_str(), 0755), 0);
  const std::string link = home + "/ZOVezari.ini";
  enum class Kept { Written, Refused };
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // made in order: name, what it names
    std::string file;      // the file the save is to write (made first with "old" unless missing)
    bool fileStands;
    mode_t fileMode;
    Kept kept;
    HResult result;
    mode_t expected;
  } cases[] = {
      {"a link to another folder", {{link, dotfiles + "/ZOVezari.ini"}}, dotfiles + "/ZOVezari.ini", true, 0640,
       Kept::Written, FSW_OK, 0640},
      {"a relative link", {{link, "../dotfiles/ZOVezari.ini"}}, dotfiles + "/ZOVezari.ini", true, 0604,
       Kept::Written, FSW_OK, 0604},
      {"a chain of links",
       {{link, "ZOVezari.first"}, {home + "/ZOVezari.first", dotfiles + "/ZOVezari.second"},
        {dotfiles + "/ZOVezari.second", "ZOVezari.ini"}},
       dotfiles + "/ZOVezari.ini", true, 0600, Kept::Written, FSW_OK, 0600},
      {"a dangling link into an existing folder", {{link, dotfiles + "/ZOVezari.ini"}}, dotfiles + "/ZOVezari.ini",
       false, 0, Kept::Written, FSW_OK, 0644},
      {"a dangling link into a missing folder", {{link, dotfiles + "/gone/ZOVezari.ini"}},
       dotfiles + "/gone/ZOVezari.ini", false, 0, Kept::Refused, FSW_E_NOT_FOUND, 0},
      {"a link to a read-only file", {{link, dotfiles + "/ZOVezari.ini"}}, dotfiles + "/ZOVezari.ini", true, 0444,
       Kept::Refused, FSW_E_ACCESS_DENIED, 0444},
      {"links in a loop", {{link, "ZOVezari.loop"}, {home + "/ZOVezari.loop", "ZOVezari.ini"}}, "", false, 0,
       Kept::Refused, FSW_E_INVALID_NAME, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& folder : {home, dotfiles})
      for (const std::string& name : list(folder))
        if (name != "." && name != "..")
          ASSERT_EQ(::unlink((folder + "/" + name).c_str()), 0) << name;
    for (const auto& made : c.links)
      ASSERT_EQ(::symlink(made.second.c_str(), made.first.c_str()), 0) << made.first;
    if (c.fileStands) {
      writeFile(c.file, "old");
      ASSERT_EQ(::chmod(c.file.c_str(), c.fileMode), 0);
    }
    fsw_clearLastFailure();
    EXPECT_EQ(fsw_saveFile(link.c_str(), "new", 3, FswSaveLinks::OwnLinks), c.result);
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    if (c.kept == Kept::Written) {
      EXPECT_EQ(readFile(c.file), "new");
      ASSERT_EQ(::lstat(c.file.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << (st.st_mode & 07777);
    } else if (c.fileStands) {
      EXPECT_EQ(readFile(c.file), "old");
    } else if (!c.file.empty()) {
      EXPECT_FALSE(exists(c.file));
    }
    if (c.result == FSW_E_INVALID_NAME)
      EXPECT_EQ(fsw_lastFailure().error, ELOOP);
    // Nothing left beside the link or the file.
    for (const std::string& folder : {home, dotfiles})
      for (const std::string& name : list(folder))
        EXPECT_TRUE(name == "." || name == ".." || name.rfind("ZOVezari.", 0) == 0) << folder << "/" << name;
  }
}

// A temporary whose writer still has it open is another save under way (of
// this process or another): a sweep of leftovers leaves it, and its commit
// still puts it in place. What a writer closed or never locked (one that
// died, or a file of an older version) goes.
TEST_F(FswTest, RemovingTemporariesLeavesThoseWhoseWriterLives)
{
  const std::string target = path("ZOVezari.ini");
  const std::string stem = path(".ZOVezari.ini.");
  writeFile(target, "old");
  fsw_handle live = FSW_NO_FILE;
  std::string liveName;
  ASSERT_EQ(fsw_createTemporary(&live, &liveName, stem.c_str(), ".tmp"), FSW_OK);
  std::uint32_t count = 0;
  ASSERT_EQ(fsw_write("first", &count, 5, &live), FSW_OK);
  fsw_handle closed = FSW_NO_FILE;
  std::string closedName;
  ASSERT_EQ(fsw_createTemporary(&closed, &closedName, stem.c_str(), ".tmp"), FSW_OK);
  ASSERT_EQ(fsw_close(&closed), FSW_OK);
  const std::string older = stem + "AbCdEf012345.tmp";
  writeFile(older, "of an older version");

  // One by its own path, as a sweep that found it by a pattern of its own.
  const std::string other = path(".Other.ini.AbCdEf012345.saving");
  writeFile(other, "of a save that died");
  EXPECT_EQ(fsw_removeLeftoverTemporary(liveName.c_str()), FSW_OK);
  EXPECT_EQ(fsw_removeLeftoverTemporary(other.c_str()), FSW_OK);
  EXPECT_EQ(fsw_removeLeftoverTemporary(path("missing").c_str()), FSW_OK);
  EXPECT_TRUE(exists(liveName));
  EXPECT_FALSE(exists(other));

  ASSERT_EQ(fsw_removeTemporaries(stem.c_str(), ".tmp"), FSW_OK);
  EXPECT_TRUE(exists(liveName));
  EXPECT_FALSE(exists(closedName));
  EXPECT_FALSE(exists(older));

  // Another save of the same file meanwhile sweeps the same way.
  ASSERT_EQ(fsw_saveFile(target.c_str(), "second", 6), FSW_OK);
  EXPECT_EQ(readFile(target), "second");
  ASSERT_TRUE(exists(liveName));
  ASSERT_EQ(fsw_commitTemporary(&live, liveName.c_str(), target.c_str()), FSW_OK);
  EXPECT_EQ(readFile(target), "first");
  EXPECT_EQ(list(m_dir.path().toStdString()), (std::multiset<std::string>{".", "..", "ZOVezari.ini"}));
}

// Two processes that save the same file over and over (two editors sharing
// a settings file, say) never sweep away each other's temporary: every save
// of both succeeds, and the file ends whole, as one of them wrote it.
TEST_F(FswTest, TwoProcessesSavingOneFileNeverFail)
{
  const std::string target = path("ZOVezari.ini");
  constexpr int kSaves = 200;
  const ZvTwoProcesses failed = zvRunInTwoProcesses([&target](bool child) {
    int failures = 0;
    const std::string text = std::string(4096, child ? 'c' : 'p') + "\n";
    for (int i = 0; i < kSaves; ++i)
      if (fsw_saveFile(target.c_str(), text.data(), static_cast<std::uint32_t>(text.size())) != FSW_OK)
        ++failures;
    return failures;
  });
  EXPECT_EQ(failed.child, 0) << "failed saves of the other process";
  EXPECT_EQ(failed.parent, 0);
  const std::string text = readFile(target);
  EXPECT_TRUE(text == std::string(4096, 'c') + "\n" || text == std::string(4096, 'p') + "\n");
  EXPECT_EQ(list(m_dir.path().toStdString()), (std::multiset<std::string>{".", "..", "ZOVezari.ini"}));
}

// A copy a batch puts down and places later (a bank's items dropped
// together) stays held by its writer from its making to its placing: a
// sweep of leftovers meanwhile (another editor's start, another process, or
// another look at it in this one) leaves it, and its writer puts it in place
// with a rename while it still holds it. Once its writer lets go unplaced,
// the next sweep takes it. The copy has the source's bytes, permission bits
// and times.
TEST_F(FswTest, AHeldCopyIsLeftBySweepsUntilItsWriterLetsGo)
{
  const std::string folder = m_dir.path().toStdString();
  const std::string stem = folder + "/" + FSW_COPY_TEMPORARY_STEM;
  const std::string bytes(100000, 'b');
  writeFile(path("item"), bytes);
  ASSERT_EQ(::chmod(path("item").c_str(), 0640), 0);
  const struct timespec written[2] = {{1500000000, 0}, {1500000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path("item").c_str(), written, 0), 0);
  writeFile(path("read-only"), "kept as it is");
  ASSERT_EQ(::chmod(path("read-only").c_str(), 0444), 0);
  // Sweeps as another editor's start runs them: in another process, and by
  // a second look in this one (flock is per open file description).
  const auto sweepElsewhere = [&stem] {
    return zvRunInTwoProcesses([&stem](bool child) {
             return child && fsw_removeTemporaries(stem.c_str(), "") != FSW_OK ? 1 : 0;
           }).child == 0;
  };

  fsw_handle held = FSW_NO_FILE;
  std::string copy;
  ASSERT_EQ(fsw_copyToTemporary(path("item").c_str(), stem.c_str(), "", &held, &copy), FSW_OK);
  ASSERT_NE(held, FSW_NO_FILE);
  const std::string copyName = copy.substr(folder.size() + 1);
  EXPECT_TRUE(fsw_isTemporaryName(copyName.c_str(), FSW_COPY_TEMPORARY_STEM, "")) << copy;
  EXPECT_EQ(readFile(copy), bytes);
  struct stat st;
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, written[1].tv_sec);
  EXPECT_EQ(st.st_mtim.tv_nsec, written[1].tv_nsec);
  fsw_handle readOnlyHeld = FSW_NO_FILE;
  std::string readOnlyCopy;
  ASSERT_EQ(fsw_copyToTemporary(path("read-only").c_str(), stem.c_str(), "", &readOnlyHeld, &readOnlyCopy), FSW_OK);
  ASSERT_EQ(::stat(readOnlyCopy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);

  ASSERT_TRUE(sweepElsewhere());
  ASSERT_EQ(fsw_removeTemporaries(stem.c_str(), ""), FSW_OK);
  ASSERT_EQ(fsw_removeLeftoverTemporary(copy.c_str()), FSW_OK);
  EXPECT_EQ(readFile(copy), bytes) << "a sweep took a copy whose writer holds it";
  EXPECT_TRUE(exists(readOnlyCopy));

  // Placed while held (flushed first, as a batch's commit does), then let go.
  ASSERT_EQ(fsw_flush(&held), FSW_OK);
  ASSERT_EQ(fsw_moveNoReplace(copy.c_str(), path("placed").c_str()), FSW_OK);
  ASSERT_TRUE(sweepElsewhere());
  EXPECT_EQ(fsw_close(&held), FSW_OK);
  EXPECT_EQ(readFile(path("placed")), bytes);
  // A read-only copy the batch does not place goes by its name.
  EXPECT_EQ(fsw_deleteName(readOnlyCopy.c_str()), FSW_OK);
  EXPECT_EQ(fsw_close(&readOnlyHeld), FSW_OK);

  // A copy whose writer let go before placing it is a leftover.
  fsw_handle dropped = FSW_NO_FILE;
  std::string droppedCopy;
  ASSERT_EQ(fsw_copyToTemporary(path("item").c_str(), stem.c_str(), "", &dropped, &droppedCopy), FSW_OK);
  ASSERT_TRUE(sweepElsewhere());
  EXPECT_TRUE(exists(droppedCopy));
  EXPECT_EQ(fsw_close(&dropped), FSW_OK);
  ASSERT_TRUE(sweepElsewhere());
  EXPECT_FALSE(exists(droppedCopy));
  EXPECT_EQ(list(folder), (std::multiset<std::string>{".", "..", "item", "read-only", "placed"}));
}

// A held copy that cannot be made leaves nothing: no handle, no path, no
// file beside the others; its failure names the stem and the source. Its
// steps are the making of the temporary and the copy into it, and a flush
// through its handle is a step of its own.
TEST_F(FswTest, AHeldCopyThatFailsLeavesNothing)
{
  const std::string folder = m_dir.path().toStdString();
  const std::string stem = folder + "/" + FSW_COPY_TEMPORARY_STEM;
  writeFile(path("item"), "bytes");
  ASSERT_EQ(fsw_makeDir(path("sub").c_str()), FSW_OK);
  const std::multiset<std::string> before = list(folder);
  const struct
  {
    const char* what;
    const char* source;
    std::string stem;      // "": none given
    unsigned failingKind;  // a fault plan fails the first step of this kind (0: none)
    HResult expected;
  } rows[] = {
      {"a missing source", "missing", stem, 0, FSW_E_NOT_FOUND},
      {"a folder", "sub", stem, 0, FSW_E_ACCESS_DENIED},
      {"a missing folder for the copy", "item", path("missing/.fsw-copy-"), 0, FSW_E_NOT_FOUND},
      {"no stem", "item", "", 0, FSW_E_BAD_ARGUMENT},
      {"its making", "item", stem, FSW_STEP_CREATE, FSW_E_DISK_FULL},
      {"its copy", "item", stem, FSW_STEP_COPY, FSW_E_DISK_FULL},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.failingKind != 0 && !fsw_faultInjectionAvailable())
      continue;
    fsw_faultPlan plan;
    plan.kinds = row.failingKind;
    plan.failAt = 1;
    fsw_handle held = 12345;
    std::string copy = "stale";
    const std::string source = path(row.source);
    fsw_clearLastFailure();
    HResult r = FSW_OK;
    {
      FswFaultScope scope(row.failingKind != 0 ? &plan : nullptr);
      r = fsw_copyToTemporary(source.c_str(), row.stem.empty() ? nullptr : row.stem.c_str(), "", &held, &copy);
    }
    EXPECT_EQ(r, row.expected);
    EXPECT_EQ(held, FSW_NO_FILE);
    EXPECT_TRUE(copy.empty()) << copy;
    EXPECT_EQ(list(folder), before);
    const fsw_failure failure = fsw_lastFailure();
    EXPECT_STREQ(failure.step, "fsw_copyToTemporary");
    if (!row.stem.empty()) {
      EXPECT_EQ(failure.path, row.stem);
      EXPECT_EQ(failure.other, source);
    }
  }
  EXPECT_EQ(fsw_copyToTemporary(path("item").c_str(), stem.c_str(), "", nullptr, nullptr), FSW_E_BAD_ARGUMENT);

  if (!fsw_faultInjectionAvailable())
    return;
  fsw_faultPlan plan;
  plan.record = true;
  fsw_handle held = FSW_NO_FILE;
  std::string copy;
  {
    FswFaultScope scope(&plan);
    ASSERT_EQ(fsw_copyToTemporary(path("item").c_str(), stem.c_str(), "", &held, &copy), FSW_OK);
    ASSERT_EQ(fsw_flush(&held), FSW_OK);
    ASSERT_EQ(fsw_moveNoReplace(copy.c_str(), path("placed").c_str()), FSW_OK);
  }
  EXPECT_EQ(fsw_close(&held), FSW_OK);
  EXPECT_EQ(plan.logText(), "1 create " + copy + "\n2 copy " + path("item") + " -> " + copy +
                                "\n3 flush (handle)\n4 rename " + copy + " -> " + path("placed") + "\n");
}

// Two processes that copy onto one name over and over (two editors
// exporting the same file, say): every copy succeeds, each copy's temporary
// is gone when it returns, whichever replaced the other in between, and the
// name holds one whole copy.
TEST_F(FswTest, TwoProcessesCopyingOntoOneNameLeaveNothingBeside)
{
  const std::string folder = m_dir.path().toStdString();
  const std::string target = path("Export.qzs");
  const std::string bytes(4096, 'x');
  writeFile(path("from-parent"), std::string(4096, 'p'));
  writeFile(path("from-child"), std::string(4096, 'c'));
  writeFile(target, "old");
  constexpr int kCopies = 500;
  const ZvTwoProcesses failed = zvRunInTwoProcesses([&](bool child) {
    const std::string source = path(child ? "from-child" : "from-parent");
    int failures = 0;
    for (int i = 0; i < kCopies; ++i)
      if (fsw_copyFile(source.c_str(), target.c_str()) != FSW_OK)
        ++failures;
    return failures;
  });
  EXPECT_EQ(failed.child, 0) << "failed copies of the other process";
  EXPECT_EQ(failed.parent, 0);
  const std::string text = readFile(target);
  EXPECT_TRUE(text == std::string(4096, 'c') || text == std::string(4096, 'p')) << text.size();
  std::multiset<std::string> names = list(folder);
  const auto leftOver = std::count_if(names.begin(), names.end(), [](const std::string& name) {
    return name.rfind(FSW_COPY_TEMPORARY_STEM, 0) == 0;
  });
  EXPECT_EQ(leftOver, 0);
  EXPECT_EQ(names, (std::multiset<std::string>{".", "..", "from-child", "from-parent", "Export.qzs"}));
}

TEST_F(FswTest, MoveRenamesAndReplaces)
{
  writeFile(path("a"), "A");
  writeFile(path("b"), "B");
  ASSERT_EQ(fsw_move(path("a").c_str(), path("b").c_str()), FSW_OK);
  EXPECT_FALSE(exists(path("a")));
  EXPECT_EQ(readFile(path("b")), "A");

  ASSERT_EQ(fsw_makeDirTree(path("d1/inner").c_str()), FSW_OK);
  writeFile(path("d1/inner/f"), "F");
  ASSERT_EQ(fsw_move(path("d1").c_str(), path("d2").c_str()), FSW_OK);
  EXPECT_EQ(readFile(path("d2/inner/f")), "F");

  // An existing directory is never replaced.
  ASSERT_EQ(fsw_makeDir(path("d3").c_str()), FSW_OK);
  EXPECT_EQ(fsw_move(path("d2").c_str(), path("d3").c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsw_move(path("b").c_str(), path("d3").c_str()), FSW_E_ACCESS_DENIED);
  EXPECT_TRUE(isDirectory(path("d2/inner")));
  EXPECT_EQ(fsw_move(path("b").c_str(), nullptr), FSW_E_BAD_ARGUMENT);
}

TEST_F(FswTest, MoveWithoutReplacingLeavesAnExistingDestination)
{
  writeFile(path("a"), "A");
  writeFile(path("b"), "B");
  EXPECT_EQ(fsw_moveNoReplace(path("a").c_str(), path("b").c_str()), FSW_E_EXISTS);
  EXPECT_EQ(readFile(path("a")), "A");
  EXPECT_EQ(readFile(path("b")), "B");

  ASSERT_EQ(fsw_moveNoReplace(path("a").c_str(), path("c").c_str()), FSW_OK);
  EXPECT_FALSE(exists(path("a")));
  EXPECT_EQ(readFile(path("c")), "A");

  // Folders move too, and neither a folder nor a link is replaced.
  ASSERT_EQ(fsw_makeDirTree(path("d1/inner").c_str()), FSW_OK);
  ASSERT_EQ(fsw_moveNoReplace(path("d1").c_str(), path("d2").c_str()), FSW_OK);
  EXPECT_TRUE(isDirectory(path("d2/inner")));
  EXPECT_EQ(fsw_moveNoReplace(path("c").c_str(), path("d2").c_str()), FSW_E_EXISTS);
  ASSERT_EQ(::symlink(path("nowhere").c_str(), path("link").c_str()), 0);
  EXPECT_EQ(fsw_moveNoReplace(path("c").c_str(), path("link").c_str()), FSW_E_EXISTS);
  EXPECT_EQ(readFile(path("c")), "A");

  EXPECT_EQ(fsw_moveNoReplace(path("missing").c_str(), path("e").c_str()), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_moveNoReplace(path("c").c_str(), nullptr), FSW_E_BAD_ARGUMENT);
}

// --- Directories ---------------------------------------------------------------

TEST_F(FswTest, MakeDirAndTree)
{
  EXPECT_EQ(fsw_makeDir("C:"), FSW_OK);
  EXPECT_FALSE(exists("C:"));
  EXPECT_EQ(fsw_makeDir(nullptr), FSW_E_BAD_ARGUMENT);

  ASSERT_EQ(fsw_makeDir(path("one").c_str()), FSW_OK);
  EXPECT_EQ(fsw_makeDir(path("one").c_str()), FSW_E_EXISTS);

  const std::string tree = path("a/b/c/d");
  ASSERT_EQ(fsw_makeDirTree(tree.c_str()), FSW_OK);
  EXPECT_TRUE(isDirectory(tree));
  EXPECT_EQ(fsw_makeDirTree(tree.c_str()), FSW_OK);
  EXPECT_EQ(fsw_makeDirTree((tree + "/").c_str()), FSW_OK);

  // A file in the way is no directory: the tree is not there, so no success.
  writeFile(path("file"), "f");
  EXPECT_EQ(fsw_makeDirTree(path("file").c_str()), FSW_E_INVALID_NAME);
  EXPECT_EQ(fsw_makeDirTree(path("file/below").c_str()), FSW_E_INVALID_NAME);

  // A deep tree far longer than the 260 characters of old is made whole.
  std::string deep = path("deep");
  while (deep.size() < 1200) {
    deep += "/" + std::string(60, 'd');
  }
  EXPECT_EQ(fsw_makeDirTree(deep.c_str()), FSW_OK);
  EXPECT_TRUE(isDirectory(deep));

  // Longer than the system takes (PATH_MAX - 1): refused before anything is
  // made.
  const std::string tooLong = path("far") + "/" + std::string(PATH_MAX, 'n');
  EXPECT_EQ(fsw_makeDirTree(tooLong.c_str()), FSW_E_INVALID_NAME);
  EXPECT_FALSE(isDirectory(path("far")));
  EXPECT_EQ(fsw_makeDirTree(nullptr), FSW_E_BAD_ARGUMENT);
}

TEST_F(FswTest, EnumerationOfAnEmptyFolder)
{
  fsw_dir* record = nullptr;
  ASSERT_EQ(fsw_openDir(&record, m_dir.path().toStdString().c_str()), FSW_OK);
  ASSERT_NE(record, nullptr);
  char name[16];
  ASSERT_EQ(fsw_readDir(record, name, sizeof name), FSW_OK);
  EXPECT_STREQ(name, ".");
  ASSERT_EQ(fsw_readDir(record, name, sizeof name), FSW_OK);
  EXPECT_STREQ(name, "..");
  int size = 0;
  EXPECT_EQ(fsw_getDirEntryNameSize(record, &size), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_readDir(record, name, sizeof name), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_readDir(record, name, sizeof name), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_closeDir(record), FSW_OK);

  EXPECT_EQ(fsw_openDir(nullptr, "/"), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_closeDir(nullptr), FSW_E_INVALID_HANDLE);
  EXPECT_EQ(fsw_readDir(nullptr, name, sizeof name), FSW_E_INVALID_HANDLE);
  EXPECT_EQ(fsw_getDirEntryNameSize(nullptr, &size), FSW_E_INVALID_HANDLE);
}

TEST_F(FswTest, EnumerationWithASmallBuffer)
{
  writeFile(path("a-rather-long-name"), "x");
  writeFile(path("b"), "x");
  fsw_dir* record = nullptr;
  ASSERT_EQ(fsw_openDir(&record, m_dir.path().toStdString().c_str()), FSW_OK);
  std::multiset<std::string> names;
  int tooLong = 0;
  for (;;) {
    char name[4];
    const HResult r = fsw_readDir(record, name, sizeof name);
    if (r == FSW_E_NOT_FOUND)
      break;
    if (r == FSW_E_NAME_TOO_LONG) {
      EXPECT_STREQ(name, "");
      ++tooLong;
      continue;
    }
    ASSERT_EQ(r, FSW_OK);
    names.insert(name);
  }
  EXPECT_EQ(tooLong, 1);
  EXPECT_EQ(names, (std::multiset<std::string>{".", "..", "b"}));
  char none[1];
  EXPECT_EQ(fsw_readDir(record, nullptr, 4), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_readDir(record, none, 0), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_closeDir(record), FSW_OK);
}

TEST_F(FswTest, CopyDirReproducesTheTreeAndReplacesFiles)
{
  ASSERT_EQ(fsw_makeDirTree(path("src/sub/deeper").c_str()), FSW_OK);
  ASSERT_EQ(fsw_makeDir(path("src/empty").c_str()), FSW_OK);
  writeFile(path("src/top.txt"), "top");
  writeFile(path("src/sub/mid.txt"), "mid");
  writeFile(path("src/sub/deeper/low.bin"), std::string("\0\1\2", 3));
  ASSERT_EQ(fsw_makeDirTree(path("dst/sub").c_str()), FSW_OK);
  writeFile(path("dst/sub/mid.txt"), "stale");
  writeFile(path("dst/keep.txt"), "untouched");

  ASSERT_EQ(fsw_copyDir(path("src").c_str(), path("dst").c_str()), FSW_OK);
  EXPECT_EQ(readFile(path("dst/top.txt")), "top");
  EXPECT_EQ(readFile(path("dst/sub/mid.txt")), "mid");
  EXPECT_EQ(readFile(path("dst/sub/deeper/low.bin")), std::string("\0\1\2", 3));
  EXPECT_TRUE(isDirectory(path("dst/empty")));
  EXPECT_EQ(readFile(path("dst/keep.txt")), "untouched");
  EXPECT_EQ(list(path("dst")), (std::multiset<std::string>{".", "..", "top.txt", "sub", "empty", "keep.txt"}));

  // A destination that does not exist yet is made, parents included.
  ASSERT_EQ(fsw_copyDir(path("src").c_str(), path("new/place").c_str()), FSW_OK);
  EXPECT_EQ(readFile(path("new/place/sub/deeper/low.bin")), std::string("\0\1\2", 3));
  EXPECT_EQ(fsw_copyDir(nullptr, path("x").c_str()), FSW_E_BAD_ARGUMENT);
}

TEST_F(FswTest, CopyDirStaysInsideItsDestination)
{
  // Names that look like paths on another system are plain names here and
  // land inside the destination; links at the destination are replaced, not
  // written through; a tree is never copied into itself.
  ASSERT_EQ(fsw_makeDir(path("src").c_str()), FSW_OK);
  writeFile(path("src/..\\escaped"), "in");
  writeFile(path("src/victim"), "copied");
  ASSERT_EQ(fsw_makeDir(path("dst").c_str()), FSW_OK);
  writeFile(path("outside"), "original");
  ASSERT_EQ(::symlink(path("outside").c_str(), path("dst/victim").c_str()), 0);

  ASSERT_EQ(fsw_copyDir(path("src").c_str(), path("dst").c_str()), FSW_OK);
  EXPECT_EQ(readFile(path("outside")), "original");
  EXPECT_EQ(readFile(path("dst/victim")), "copied");
  EXPECT_EQ(readFile(path("dst/..\\escaped")), "in");
  EXPECT_EQ(list(m_dir.path().toStdString()), (std::multiset<std::string>{".", "..", "src", "dst", "outside"}));

  EXPECT_EQ(fsw_copyDir(path("src").c_str(), path("src/inner").c_str()), FSW_E_INVALID_NAME);
  EXPECT_EQ(fsw_copyDir(path("src").c_str(), path("src/../src").c_str()), FSW_E_INVALID_NAME);
  EXPECT_FALSE(exists(path("src/inner/victim")));
}

TEST_F(FswTest, RemoveDir)
{
  ASSERT_EQ(fsw_makeDirTree(path("tree/a/b").c_str()), FSW_OK);
  writeFile(path("tree/f1"), "1");
  writeFile(path("tree/a/b/f2"), "2");
  EXPECT_NE(fsw_removeDir(path("tree").c_str(), false), FSW_OK);  // not empty
  EXPECT_TRUE(isDirectory(path("tree")));
  ASSERT_EQ(fsw_removeDir(path("tree").c_str(), true), FSW_OK);
  EXPECT_FALSE(exists(path("tree")));

  ASSERT_EQ(fsw_makeDir(path("empty").c_str()), FSW_OK);
  EXPECT_EQ(fsw_removeDir(path("empty").c_str(), false), FSW_OK);
  EXPECT_EQ(fsw_removeDir(nullptr, true), FSW_E_BAD_ARGUMENT);
}

TEST_F(FswTest, RemoveDirKeepsATreeWithAReadOnlyFile)
{
  ASSERT_EQ(fsw_makeDirTree(path("tree/sub").c_str()), FSW_OK);
  writeFile(path("tree/sub/locked"), "L");
  ASSERT_EQ(fsw_setAttributes(FSW_ATTR_READONLY, path("tree/sub/locked").c_str()), FSW_OK);
  EXPECT_EQ(fsw_removeDir(path("tree").c_str(), true), FSW_E_INVALID_NAME);
  EXPECT_TRUE(isDirectory(path("tree/sub")));
  EXPECT_EQ(readFile(path("tree/sub/locked")), "L");
}

TEST_F(FswTest, RemoveDirNeverFollowsLinks)
{
  ASSERT_EQ(fsw_makeDir(path("outside").c_str()), FSW_OK);
  writeFile(path("outside/precious"), "P");
  ASSERT_EQ(fsw_makeDir(path("tree").c_str()), FSW_OK);
  ASSERT_EQ(::symlink(path("outside").c_str(), path("tree/link").c_str()), 0);
  ASSERT_EQ(::symlink(path("outside").c_str(), path("toplink").c_str()), 0);

  EXPECT_EQ(fsw_removeDir(path("toplink").c_str(), true), FSW_E_INVALID_NAME);
  ASSERT_EQ(fsw_removeDir(path("tree").c_str(), true), FSW_OK);
  EXPECT_FALSE(exists(path("tree")));
  EXPECT_EQ(readFile(path("outside/precious")), "P");
}

// The program's own trees (staging, scratch) go whole: read-only files and
// a read-only folder inside are made writable and removed; links are removed,
// never followed.
TEST_F(FswTest, RemoveOwnTreeTakesReadOnlyFilesAndFoldersAlong)
{
  ASSERT_EQ(fsw_makeDir(path("outside").c_str()), FSW_OK);
  writeFile(path("outside/precious"), "P");
  ASSERT_EQ(fsw_setAttributes(FSW_ATTR_READONLY, path("outside/precious").c_str()), FSW_OK);
  ASSERT_EQ(fsw_makeDirTree(path("tree/sub/locked").c_str()), FSW_OK);
  writeFile(path("tree/f"), "1");
  writeFile(path("tree/sub/ro"), "2");
  writeFile(path("tree/sub/locked/inner"), "3");
  ASSERT_EQ(fsw_setAttributes(FSW_ATTR_READONLY, path("tree/sub/ro").c_str()), FSW_OK);
  ASSERT_EQ(fsw_setAttributes(FSW_ATTR_READONLY, path("tree/sub/locked/inner").c_str()), FSW_OK);
  ASSERT_EQ(fsw_setAttributes(FSW_ATTR_READONLY, path("tree/sub/locked").c_str()), FSW_OK);
  ASSERT_EQ(::symlink(path("outside").c_str(), path("tree/sub/link").c_str()), 0);
  ASSERT_EQ(::symlink(path("outside").c_str(), path("toplink").c_str()), 0);

  EXPECT_EQ(fsw_removeOwnTree(path("toplink").c_str()), FSW_E_INVALID_NAME);
  EXPECT_EQ(fsw_removeOwnTree(nullptr), FSW_E_BAD_ARGUMENT);
  ASSERT_EQ(fsw_removeOwnTree(path("tree").c_str()), FSW_OK);
  EXPECT_FALSE(exists(path("tree")));
  EXPECT_EQ(readFile(path("outside/precious")), "P");
  int attributes = 0;
  ASSERT_EQ(fsw_getAttributes(&attributes, path("outside/precious").c_str()), FSW_OK);
  EXPECT_NE(attributes & FSW_ATTR_READONLY, 0);  // the link's target keeps its flag
}

// --- Times and ids ----------------------------------------------------------------

TEST_F(FswTest, FileTimesAreRecentUtc)
{
  writeFile(path("f"), "t");
  fsw_dateTime creation{}, access{}, write{};
  ASSERT_EQ(fsw_getFileTimes(&creation, &access, &write, path("f").c_str()), FSW_OK);
  const time_t now = std::time(nullptr);
  struct tm utc;
  ASSERT_NE(::gmtime_r(&now, &utc), nullptr);
  for (const fsw_dateTime* t : {&creation, &access, &write}) {
    EXPECT_GE(t->year, 2000);
    EXPECT_LE(t->year, utc.tm_year + 1900);
    EXPECT_GE(t->month, 1);
    EXPECT_LE(t->month, 12);
    EXPECT_LE(t->second, 59);
  }
  // Setting a known modification time reads back exactly.
  const struct timespec times[2] = {{946782245, 0}, {946782245, 0}};  // 2000-01-02 03:04:05 UTC
  ASSERT_EQ(::utimensat(AT_FDCWD, path("f").c_str(), times, 0), 0);
  ASSERT_EQ(fsw_getFileTimes(nullptr, nullptr, &write, path("f").c_str()), FSW_OK);
  EXPECT_EQ(write.year, 2000);
  EXPECT_EQ(write.month, 1);
  EXPECT_EQ(write.day, 2);
  EXPECT_EQ(write.hour, 3);
  EXPECT_EQ(write.minute, 4);
  EXPECT_EQ(write.second, 5);
  EXPECT_EQ(fsw_getFileTimes(nullptr, nullptr, nullptr, path("f").c_str()), FSW_E_BAD_ARGUMENT);
}

class ScopedTimeZone
{
public:
  explicit ScopedTimeZone(const char* zone)
  {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (old)
      m_old = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone()
  {
    if (m_had)
      ::setenv("TZ", m_old.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

private:
  bool m_had = false;
  std::string m_old;
};

TEST(FswTime, UtcToLocalTime)
{
  ScopedTimeZone zone("JST-9");
  fsw_dateTime t{2024, 2, 29, 20, 30, 15};
  ASSERT_EQ(fsw_utcToLocalTime(&t, &t), FSW_OK);  // in place
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 5);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.second, 15);

  const fsw_dateTime invalid[] = {
      {2023, 2, 29, 0, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}, {1500, 1, 1, 0, 0, 0}};
  for (const fsw_dateTime& in : invalid) {
    SCOPED_TRACE(int(in.month));
    fsw_dateTime out{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(fsw_utcToLocalTime(&out, &in), FSW_E_TIME);
    EXPECT_EQ(out.year, 2000);
    EXPECT_EQ(out.month, 1);
    EXPECT_EQ(out.day, 1);
    EXPECT_EQ(out.hour + out.minute + out.second, 0);
  }
  EXPECT_EQ(fsw_utcToLocalTime(nullptr, &t), FSW_E_TIME);
  EXPECT_EQ(fsw_utcToLocalTime(&t, nullptr), FSW_E_TIME);
}

TEST(FswUniqueId, RandomVersion4WithZeroTail)
{
  unsigned char first[20];
  unsigned char second[20];
  std::memset(first, 0xCC, sizeof first);
  std::memset(second, 0xCC, sizeof second);
  ASSERT_EQ(os_generateUniqueId(first, 20), FSW_OK);
  ASSERT_EQ(os_generateUniqueId(second, 20), FSW_OK);
  EXPECT_EQ(first[6] >> 4, 4);           // version 4
  EXPECT_EQ(first[8] & 0xC0, 0x80);      // RFC 4122 variant
  for (int i = 16; i < 20; ++i)
    EXPECT_EQ(first[i], 0) << i;
  EXPECT_NE(std::memcmp(first, second, 16), 0);

  unsigned char shortId[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  ASSERT_EQ(os_generateUniqueId(shortId, 3), FSW_OK);  // the first 3 bytes only
  EXPECT_EQ(shortId[3], 0xEE);
  EXPECT_EQ(os_generateUniqueId(nullptr, 16), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(os_generateUniqueId(nullptr, 0), FSW_OK);
}

}  // namespace

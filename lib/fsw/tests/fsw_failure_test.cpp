// What a thread's last failed file step tells (fsw_lastFailure): the file
// and the system's error number, also through a step that runs others (a
// commit's rename) and for a fault plan's code; and the log line a failed
// save writes with it (fsw_failure.h) on the Log screen's operation log and
// the terminal.

#include "fsw.h"
#include "fsw_failure.h"
#include "fsw_faultinject.h"

#include "dbgc_DataLogger.h"
#include "dbgc_console.h"
#include "hlib_debug.h"
#include "zv_os_layer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Saves text at target as every save of the program does (fsw_saveFile).
HResult flfSave(const std::string& target, const std::string& text)
{
  return fsw_saveFile(target.c_str(), text.data(), static_cast<std::uint32_t>(text.size()));
}

class FswFailureTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_dir.isValid());
    fsw_clearLastFailure();
  }
  void TearDown() override
  {
    (void)fsw_installFaultPlan(nullptr);
    fsw_clearLastFailure();
  }
  std::string path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

  QTemporaryDir m_dir;
};

TEST_F(FswFailureTest, TheLastFailedStepNamesItsFileAndTheSystemsReason)
{
  // Nothing failed yet.
  EXPECT_EQ(fsw_lastFailure().error, 0);
  EXPECT_STREQ(fsw_lastFailure().step, "");

  // A failing system call: its own error number, with its path.
  fsw_handle h = FSW_NO_FILE;
  EXPECT_EQ(fsw_open(&h, path("missing/file").c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS), FSW_E_NOT_FOUND);
  fsw_failure failure = fsw_lastFailure();
  EXPECT_EQ(failure.error, ENOENT);
  EXPECT_EQ(failure.path, path("missing/file"));
  EXPECT_STREQ(failure.step, "fsw_open");

  // A query is no step: it leaves the record as it is.
  int attributes = 0;
  EXPECT_EQ(fsw_getAttributes(&attributes, path("nothing").c_str()), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_lastFailure().path, path("missing/file"));

  // What fails after it, a look or another change (an operation's clean-up
  // after its failure), does not replace it: the first failed change
  // explains the operation.
  EXPECT_EQ(fsw_open(&h, path("missing/other").c_str(), FSW_OPEN_READ | FSW_OPEN_EXISTING), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_deleteFile(path("missing/other").c_str()), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_lastFailure().path, path("missing/file"));
  fsw_clearLastFailure();
  // A failed look is kept while nothing else failed, and gives way to a
  // failed change.
  EXPECT_EQ(fsw_open(&h, path("missing/other").c_str(), FSW_OPEN_READ | FSW_OPEN_EXISTING), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_lastFailure().path, path("missing/other"));
  EXPECT_STREQ(fsw_lastFailure().step, "fsw_open");
  fsw_clearLastFailure();

  // A refusal of fsw's own (a read-only target): the error number that
  // stands for it; a save names its target, the temporary as the other.
  {
    std::ofstream(path("locked.qzf")) << "old";
  }
  ASSERT_EQ(::chmod(path("locked.qzf").c_str(), 0444), 0);
  EXPECT_EQ(fsw_open(&h, path("missing/other").c_str(), FSW_OPEN_READ | FSW_OPEN_EXISTING), FSW_E_NOT_FOUND);
  EXPECT_EQ(flfSave(path("locked.qzf"), "new"), FSW_E_ACCESS_DENIED);
  failure = fsw_lastFailure();
  EXPECT_EQ(failure.error, EACCES);
  EXPECT_EQ(failure.path, path("locked.qzf"));
  EXPECT_EQ(failure.other.rfind(path(".locked.qzf."), 0), 0u) << failure.other;
  EXPECT_STREQ(failure.step, "fsw_saveFile");

  // A save refused before any file is touched names its own cause: a
  // target that is no UTF-8 text, links in a loop.
  fsw_clearLastFailure();
  EXPECT_EQ(flfSave(path("bad\xff.qzf"), "new"), FSW_E_INVALID_NAME);
  failure = fsw_lastFailure();
  EXPECT_EQ(failure.error, EILSEQ);
  EXPECT_STREQ(failure.step, "fsw_saveFile");
  fsw_clearLastFailure();
  ASSERT_EQ(::symlink("loop.qzf", path("loop.qzf").c_str()), 0);
  EXPECT_EQ(flfSave(path("loop.qzf"), "new"), FSW_E_INVALID_NAME);
  failure = fsw_lastFailure();
  EXPECT_EQ(failure.error, ELOOP);
  EXPECT_EQ(failure.path, path("loop.qzf"));

  fsw_clearLastFailure();
  EXPECT_EQ(fsw_lastFailure().error, 0);
  EXPECT_TRUE(fsw_lastFailure().path.empty());
  EXPECT_EQ(fsw_errorText(ENOSPC), std::strerror(ENOSPC));
}

// A fault plan's code stands for the error number the system would give
// (ENOSPC for a full disk), on a path step and on a handle's write; a step
// inside a save (the making of its temporary, its write, flush or rename)
// is told as the save, on the file saved, never on the temporary's hidden
// name (the failure's other name once it was made). A write on its own
// names the file behind its handle, as the system names it.
TEST_F(FswFailureTest, AFaultPlansCodeIsToldAsTheErrorItStandsFor)
{
  if (!fsw_faultInjectionAvailable())
    GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
  const struct {
    const char* name;
    unsigned kind;
    const char* step;
  } rows[] = {
      {"the making of the temporary", FSW_STEP_CREATE, "fsw_saveFile"},
      {"the write", FSW_STEP_WRITE, "fsw_saveFile"},
      {"the flush before the rename", FSW_STEP_FLUSH, "fsw_saveFile"},
      {"the rename", FSW_STEP_RENAME, "fsw_saveFile"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fsw_clearLastFailure();
    fsw_faultPlan plan;
    plan.kinds = row.kind;
    plan.failAt = 1;
    plan.code = FSW_E_DISK_FULL;
    FswFaultScope scope(&plan);
    const std::string name = std::string("full") + std::to_string(row.kind) + ".qzf";
    const std::string target = path(name);
    EXPECT_EQ(flfSave(target, "project"), FSW_E_DISK_FULL);
    const fsw_failure failure = fsw_lastFailure();
    EXPECT_EQ(failure.error, ENOSPC);
    EXPECT_STREQ(failure.step, row.step);
    EXPECT_EQ(failure.path, target);
    if (row.kind == FSW_STEP_CREATE)
      EXPECT_EQ(failure.other, "");
    else
      EXPECT_EQ(failure.other.rfind(path("." + name + "."), 0), 0u) << failure.other;
    EXPECT_EQ(fsw_failureReason(target.c_str(), FSW_E_DISK_FULL), std::strerror(ENOSPC));
  }

  // A write on its own: the file behind the handle.
  fsw_clearLastFailure();
  fsw_faultPlan plan;
  plan.kinds = FSW_STEP_WRITE;
  plan.failAt = 1;
  plan.code = FSW_E_DISK_FULL;
  fsw_handle h = FSW_NO_FILE;
  {
    FswFaultScope scope(&plan);
    ASSERT_EQ(fsw_open(&h, path("written.qzf").c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS), FSW_OK);
    std::uint32_t count = 0;
    EXPECT_EQ(fsw_write("x", &count, 1, &h), FSW_E_DISK_FULL);
  }
  EXPECT_EQ(fsw_close(&h), FSW_OK);
  EXPECT_EQ(fsw_lastFailure().error, ENOSPC);
  EXPECT_STREQ(fsw_lastFailure().step, "fsw_write");
  EXPECT_EQ(fsw_lastFailure().path, path("written.qzf"));
}

TEST_F(FswFailureTest, EachThreadKeepsItsOwnFailure)
{
  fsw_handle h = FSW_NO_FILE;
  EXPECT_EQ(fsw_open(&h, path("a/b").c_str(), FSW_OPEN_READ | FSW_OPEN_EXISTING), FSW_E_NOT_FOUND);
  int other = -1;
  std::thread([&] { other = fsw_lastFailure().error; }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(fsw_lastFailure().error, ENOENT);
}

// A failed save's log line names the file and the system's reason, on the
// operation log (the Log screen; the debug log holds it too) and on the
// terminal as an error line: saving into a folder the user may not write,
// and a full disk (a fault plan's code).
TEST_F(FswFailureTest, AFailedSaveLogsTheFileAndTheReason)
{
  ASSERT_EQ(DBGC::DataLogger::instance().initialize(0, 30, 30), 0u);
  struct Channel : DBGC::IOutputChannel
  {
    HResult write(const char* text, std::uint32_t length) override
    {
      got.append(text, length);
      return 0;
    }
    std::string got;
  } channel;
  ASSERT_EQ(dbgc_addOutputChannel(&channel), 0u);
  dbgc_setEnabled(true);
  dbgc_setTerminalEcho(DBGC::TerminalEcho::kWarningsAndErrors);

  const std::string readOnly = path("read-only");
  ASSERT_EQ(::mkdir(readOnly.c_str(), 0555), 0);
  const struct {
    const char* name;
    std::string target;
    bool diskFull;
    HResult result;
    int error;
  } rows[] = {
      {"a folder the user may not write", readOnly + "/Show.qzf", false, FSW_E_ACCESS_DENIED, EACCES},
      {"a full disk", path("Show.qzf"), true, FSW_E_DISK_FULL, ENOSPC},
  };
  std::uint32_t logged = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.diskFull && ::geteuid() == 0)
      continue;  // (the super-user writes into a read-only folder)
    if (row.diskFull && !fsw_faultInjectionAvailable())
      continue;
    fsw_faultPlan plan;
    plan.kinds = FSW_STEP_RENAME;
    plan.failAt = 1;
    FswFaultScope scope(row.diskFull ? &plan : nullptr);
    fsw_clearLastFailure();
    const HResult r = flfSave(row.target, "project");
    EXPECT_EQ(r, row.result);
    channel.got.clear();
    ::testing::internal::CaptureStdout();
    FSW_LOG_FAILURE("ProjectSaver::save", "cannot save", row.target.c_str(), r);
    const std::string terminal = ::testing::internal::GetCapturedStdout();
    const std::string line =
        "[E] ProjectSaver::save - cannot save \"" + row.target + "\": " + std::strerror(row.error) + "\n";
    EXPECT_EQ(terminal, line);
    EXPECT_NE(channel.got.find("fsw_failure_test.cpp"), std::string::npos) << channel.got;
    EXPECT_NE(channel.got.find(line), std::string::npos) << channel.got;
    ++logged;
    DBGC::LogRecord record;
    ASSERT_EQ(DBGC::DataLogger::instance().getCount(DBGC::DBGC_RING_OPERATION), logged);
    ASSERT_EQ(DBGC::DataLogger::instance().getRecord(DBGC::DBGC_RING_OPERATION, logged - 1, record), 0u);
    EXPECT_EQ(record.text, line);
    EXPECT_EQ(record.level, DBGC::DBGC_LEVEL_ERROR);
    EXPECT_EQ(DBGC::DataLogger::instance().getCount(DBGC::DBGC_RING_DEBUG), logged);
  }

  // Another file than the one saved is named before the reason; with no
  // failed step, the result code stands.
  const std::string target = path("Show.qzf");
  fsw_handle h = FSW_NO_FILE;
  fsw_clearLastFailure();
  EXPECT_EQ(fsw_open(&h, path("Backup/current.bak").c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS), FSW_E_NOT_FOUND);
  EXPECT_EQ(fsw_failureReason(target.c_str(), 0x80000004u),
            path("Backup/current.bak") + ": " + std::strerror(ENOENT));
  fsw_clearLastFailure();
  EXPECT_EQ(fsw_failureReason(target.c_str(), 0x80000004u), "error 0x80000004");
  // A path longer than the log keeps gives up its beginning, never the reason.
  const std::string deep = "/" + std::string(DBGC::DBGC_LOG_TEXT_MAX, 'd') + "/Show.qzf";
  FSW_LOG_FAILURE("ProjectSaver::save", "cannot save", deep.c_str(), 0x80000004u);
  DBGC::LogRecord record;
  ASSERT_EQ(DBGC::DataLogger::instance().getRecord(DBGC::DBGC_RING_OPERATION, logged, record), 0u);
  EXPECT_EQ(record.text.rfind("[E] ProjectSaver::save - cannot save \"...ddd", 0), 0u) << record.text;
  EXPECT_NE(record.text.find("/Show.qzf\": error 0x80000004\n"), std::string::npos) << record.text;

  dbgc_setEnabled(false);
  (void)dbgc_removeOutputChannel(&channel);
  (void)DBGC::DataLogger::instance().finalize();
  ASSERT_EQ(::chmod(readOnly.c_str(), 0755), 0);
}

// A save into a folder whose name someone chose to drive the terminal (clear
// it, colour it, end the line and forge one of its own, ring the bell): the
// terminal's line and the log's show the name's control characters escaped,
// one line that ends as it should. The Log screen's form of the line leads
// with what failed, the file's name and the reason, which its narrow row
// would otherwise cut off: no function, no folder; the names marked for the
// row to shorten first, a very long one shortened in its middle already;
// another file that failed by its name; a scene's file by the scene's
// number and title.
TEST_F(FswFailureTest, TheLineShowsNamesEscapedAndTheLogScreenGetsItInTheUsersTerms)
{
  if (!fsw_faultInjectionAvailable())
    GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
  ASSERT_EQ(DBGC::DataLogger::instance().initialize(0, 30, 30), 0u);
  dbgc_setEnabled(true);
  dbgc_setTerminalEcho(DBGC::TerminalEcho::kWarningsAndErrors);
  const std::string folder = path("\x1b[2J\x1b[31mevil\r\n[i] Scene A01 stored\a");
  const std::string shownFolder = path("\\x1b[2J\\x1b[31mevil\\r\\n[i] Scene A01 stored\\a");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string full = std::strerror(ENOSPC);
  const std::string longName = std::string(60, 'n') + ".qzf";
  // A scene's file, which the user knows by the scene's number and title:
  // the whole line names the file; the row the scene, its title escaped and
  // marked, or the number alone where the scene has no title.
  const std::string sceneFile = folder + "/19B40835A1C94E4B8C7D2E3F4A5B6C7D.qzs";
  const std::string sceneLine = "[E] ProjectSaver::save - cannot store SCENE #A03 as \"" + shownFolder +
                                "/19B40835A1C94E4B8C7D2E3F4A5B6C7D.qzs\": " + full + "\n";
  const struct {
    const char* name;
    const char* what;
    std::string file;
    std::string line;
    std::string userText;
    const char* userWhat;  // null: the file's own name in the row
    const char* userName;
  } rows[] = {
      {"a project in the forging folder", "cannot save", folder + "/Show.qzf",
       "[E] ProjectSaver::save - cannot save \"" + shownFolder + "/Show.qzf\": " + full + "\n",
       "Cannot save \"" + hlib_rowName("Show.qzf") + "\": " + full, nullptr, nullptr},
      {"the forging folder itself, named with a '/' at its end", "cannot store a scene in", folder + "/",
       "[E] ProjectSaver::save - cannot store a scene in \"" + shownFolder + "/\": " + full + "\n",
       "Cannot store a scene in \"" + hlib_rowName("\\x1b[2J\\x1b[31mevil\\r\\n[i] Scene A01 stored\\a") + "\": " +
           full,
       nullptr, nullptr},
      {"a long name", "cannot save", path(longName), "[E] ProjectSaver::save - cannot save \"" + path(longName) +
       "\": " + full + "\n",
       "Cannot save \"" + hlib_rowName(std::string(24, 'n') + "..." + std::string(17, 'n') + ".qzf") + "\": " + full,
       nullptr, nullptr},
      {"a scene by its number and title", "cannot store SCENE #A03 as", sceneFile, sceneLine,
       "Cannot store SCENE #A03 \"" + hlib_rowName("Encore \\x1b[31mlate") + "\": " + full, "Cannot store SCENE #A03",
       "Encore \x1b[31mlate"},
      {"a scene without a title", "cannot store SCENE #A03 as", sceneFile, sceneLine,
       "Cannot store SCENE #A03: " + full, "Cannot store SCENE #A03", ""},
  };
  std::uint32_t logged = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fsw_faultPlan plan;
    plan.kinds = FSW_STEP_CREATE;
    plan.failAt = 1;
    FswFaultScope scope(&plan);
    fsw_clearLastFailure();
    // The save fails on its temporary beside the file: the reason is the
    // file's own.
    const HResult r = flfSave(row.file + (row.file.back() == '/' ? "Scene.qzs" : ""), "project");
    EXPECT_EQ(r, FSW_E_DISK_FULL);
    ::testing::internal::CaptureStdout();
    if (row.userWhat != nullptr)
      FSW_LOG_FAILURE_AS("ProjectSaver::save", row.what, row.file.c_str(), row.userWhat, row.userName, r);
    else
      FSW_LOG_FAILURE("ProjectSaver::save", row.what, row.file.c_str(), r);
    const std::string terminal = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(terminal, row.line);
    EXPECT_EQ(terminal.find('\x1b'), std::string::npos);
    ++logged;
    DBGC::LogRecord record;
    ASSERT_EQ(DBGC::DataLogger::instance().getRecord(DBGC::DBGC_RING_OPERATION, logged - 1, record), 0u);
    EXPECT_EQ(record.text, row.line);
    EXPECT_EQ(record.userText, row.userText);
  }

  // Another file than the one saved (a backup written first) is named by
  // its name before the reason; a long path in the whole line gives up its
  // beginning, never the reason; no failed step: the result code.
  const std::string deep = "/" + std::string(300, 'd') + "/Show.qzf";
  fsw_handle h = FSW_NO_FILE;
  fsw_clearLastFailure();
  EXPECT_EQ(fsw_open(&h, path("Backup/current\x1b.bak").c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS),
            FSW_E_NOT_FOUND);
  FSW_LOG_FAILURE("ProjectSaver::save", "cannot save", deep.c_str(), FSW_E_NOT_FOUND);
  fsw_clearLastFailure();
  FSW_LOG_FAILURE("ProjectSaver::save", "cannot save", "Show.qzf", 0x80000004u);
  DBGC::LogRecord record;
  ASSERT_EQ(DBGC::DataLogger::instance().getRecord(DBGC::DBGC_RING_OPERATION, logged, record), 0u);
  EXPECT_EQ(record.userText, "Cannot save \"" + hlib_rowName("Show.qzf") + "\": " + hlib_rowName("current\\x1b.bak") +
                                 ": " + std::strerror(ENOENT));
  EXPECT_LE(record.text.size(), DBGC::DBGC_LOG_TEXT_MAX);
  const std::string reason = "/Backup/current\\x1b.bak: " + std::string(std::strerror(ENOENT)) + "\n";
  EXPECT_EQ(record.text.compare(record.text.size() - reason.size(), reason.size(), reason), 0) << record.text;
  EXPECT_NE(record.text.find("ddd/Show.qzf\": "), std::string::npos) << record.text;
  ASSERT_EQ(DBGC::DataLogger::instance().getRecord(DBGC::DBGC_RING_OPERATION, logged + 1, record), 0u);
  EXPECT_EQ(record.userText, "Cannot save \"" + hlib_rowName("Show.qzf") + "\": error 0x80000004");
  EXPECT_EQ(record.text, "[E] ProjectSaver::save - cannot save \"Show.qzf\": error 0x80000004\n");

  dbgc_setEnabled(false);
  (void)DBGC::DataLogger::instance().finalize();
}

}  // namespace

// What a save does with what stands at its target (fsw_saveFile,
// fsw_savedFileOf): the user's own links followed for a file kept as a link,
// no link followed for a file under a name others can foresee, a link laid
// by another account in a shared sticky folder never followed, only a
// regular file ever replaced (a device, a pipe, a socket or a folder stays
// as it is, with nothing made beside it), and a refusal that names the
// entry refused and the true reason. Also the path that reopens a checked
// file (fsw_reopenPath).

#include "fsw.h"
#include "fsw_failure.h"
#include "fsw_faultinject.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// An account other than the one running the test, for links and folders of
// "another user" (made with lchown, as root).
constexpr uid_t kFssOtherUser = 4242;

void fssWrite(const std::string& file, const std::string& contents, mode_t mode = 0644)
{
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << contents;
    ASSERT_TRUE(out.good()) << file;
  }
  ASSERT_EQ(::chmod(file.c_str(), mode), 0) << file;
}

std::string fssRead(const std::string& file)
{
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every entry below folder (links not followed, pipes never opened) with
// its kind, mode, owner and what it holds (a file's text, a link's target,
// a device's numbers): two equal snapshots mean nothing was changed, made
// or removed.
std::map<std::string, std::string> fssSnapshot(const std::string& folder)
{
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string path = it->path().string();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      entries[path] = "gone";
      continue;
    }
    std::ostringstream what;
    what << std::oct << st.st_mode << std::dec << " uid " << st.st_uid << " ";
    if (S_ISREG(st.st_mode)) {
      what << "file " << fssRead(path);
    } else if (S_ISLNK(st.st_mode)) {
      what << "link " << std::filesystem::read_symlink(path, ec).string();
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      what << "device " << major(st.st_rdev) << "," << minor(st.st_rdev);
    }
    entries[path] = what.str();
  }
  return entries;
}

bool fssIsRoot()
{
  return ::geteuid() == 0;
}

class FswSaveFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_dir.isValid());
    fsw_clearLastFailure();
  }
  void TearDown() override { fsw_clearLastFailure(); }

  std::string path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

  QTemporaryDir m_dir;
};

// One scene of a table: what stands in the temporary folder before the save.
struct FssScene
{
  std::string target;  // what the save is asked to write
  std::string saved;   // the file written, or the entry the save refuses
};

struct FssCase
{
  const char* name;
  FswSaveLinks links;
  // Builds the scene below root; false where it cannot be built here.
  std::function<bool(const std::string& root, FssScene*)> make;
  HResult result;
  int error;         // fsw_lastFailure().error after the save (0: none)
  bool reasonNames;  // the failure's reason names the entry refused (else it is the reason alone)
  const char* words = nullptr;  // the reason's words (null: the system's text for error)
};

bool fssFolder(const std::string& folder, mode_t mode)
{
  return ::mkdir(folder.c_str(), 0755) == 0 && ::chmod(folder.c_str(), mode) == 0;
}

bool fssLink(const std::string& to, const std::string& at, uid_t owner)
{
  return ::symlink(to.c_str(), at.c_str()) == 0 &&
         (owner == ::geteuid() || ::lchown(at.c_str(), owner, static_cast<gid_t>(-1)) == 0);
}

// A Unix socket's entry at path (the socket itself closed).
bool fssSocket(const std::string& path)
{
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0)
    return false;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// The settings save follows the user's own links and nobody else's, the
// export's and the capture's save follows none; neither replaces anything
// but a regular file. Every refusal leaves the folder exactly as it was
// (nothing written, made or removed, the device or pipe as it was) and its
// failure names the entry refused with the true reason: a link where none
// is followed is told as a link (not as too many of them), a device, pipe
// or socket as no regular file (not as an operation not permitted).
TEST_F(FswSaveFileTest, WhatStandsAtTheTargetDecidesWhatIsWrittenOrRefused)
{
  const auto ownFile = [](const std::string& root, FssScene* s) {
    // The user's settings file kept among dotfiles, reached by a link.
    fssWrite(root + "/dotfiles/ZOVezari.ini", "old", 0640);
    s->target = root + "/home/ZOVezari.ini";
    s->saved = root + "/dotfiles/ZOVezari.ini";
    return fssLink(s->saved, s->target, ::geteuid());
  };
  // A link in a world-writable sticky folder (/tmp's kind) to a file only
  // root may read; the folder's owner and the link's as given.
  const auto sharedLink = [](uid_t folderOwner, mode_t folderMode, uid_t linkOwner) {
    return [=](const std::string& root, FssScene* s) {
      fssWrite(root + "/dotfiles/secret", "root's own", 0600);
      s->target = root + "/shared/ZOVezari.ini";
      s->saved = root + "/dotfiles/secret";
      return fssFolder(root + "/shared", folderMode) &&
             (folderOwner == ::geteuid() ||
              ::chown((root + "/shared").c_str(), folderOwner, static_cast<gid_t>(-1)) == 0) &&
             fssLink(s->saved, s->target, linkOwner);
    };
  };
  const auto linkTo = [](std::function<bool(const std::string&)> makeEnd) {
    return [=](const std::string& root, FssScene* s) {
      s->target = root + "/home/ZOVezari.ini";
      s->saved = root + "/dotfiles/end";
      return makeEnd(s->saved) && fssLink(s->saved, s->target, ::geteuid());
    };
  };
  const auto atTheName = [](std::function<bool(const std::string&)> makeEnd) {
    return [=](const std::string& root, FssScene* s) {
      s->target = root + "/home/screen_260101120000.png";
      s->saved = s->target;
      return makeEnd(s->saved);
    };
  };
  // The device /dev/null is (1,3): made in the test's folder, so that no
  // save under test can touch the system's own.
  const auto nullDevice = [](const std::string& at) {
    return fssIsRoot() && ::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  };
  const auto pipe = [](const std::string& at) { return ::mkfifo(at.c_str(), 0600) == 0; };
  const auto folder = [](const std::string& at) { return fssFolder(at, 0755); };
  const uid_t me = ::geteuid();
  const FssCase cases[] = {
      {"the user's own link, settings", FswSaveLinks::OwnLinks, ownFile, FSW_OK, 0, false},
      {"the user's own link, an export", FswSaveLinks::Never, ownFile, FSW_E_INVALID_NAME, ELOOP, false,
       "Is a symbolic link"},
      {"another user's link in a world-writable sticky folder", FswSaveLinks::OwnLinks,
       sharedLink(me, 01777, kFssOtherUser), FSW_E_ACCESS_DENIED, EACCES, false},
      {"another user's link in a sticky folder that user owns", FswSaveLinks::OwnLinks,
       sharedLink(kFssOtherUser, 01777, kFssOtherUser), FSW_OK, 0, false},
      {"another user's link in a world-writable folder, not sticky", FswSaveLinks::OwnLinks,
       sharedLink(me, 0777, kFssOtherUser), FSW_OK, 0, false},
      {"the user's own link in a world-writable sticky folder", FswSaveLinks::OwnLinks, sharedLink(me, 01777, me),
       FSW_OK, 0, false},
      {"another user's link in a world-writable sticky folder, an export", FswSaveLinks::Never,
       sharedLink(me, 01777, kFssOtherUser), FSW_E_INVALID_NAME, ELOOP, false, "Is a symbolic link"},
      {"a link to a device", FswSaveLinks::OwnLinks, linkTo(nullDevice), FSW_E_NOT_REGULAR_FILE, EPERM, true,
       "Not a regular file"},
      {"a link to a pipe", FswSaveLinks::OwnLinks, linkTo(pipe), FSW_E_NOT_REGULAR_FILE, EPERM, true,
       "Not a regular file"},
      {"a link to a socket", FswSaveLinks::OwnLinks, linkTo(fssSocket), FSW_E_NOT_REGULAR_FILE, EPERM, true,
       "Not a regular file"},
      {"a link to a folder", FswSaveLinks::OwnLinks, linkTo(folder), FSW_E_NOT_REGULAR_FILE, EISDIR, true},
      {"a dangling link into a missing folder", FswSaveLinks::OwnLinks,
       [](const std::string& root, FssScene* s) {
         s->target = root + "/home/ZOVezari.ini";
         s->saved = root + "/dotfiles/gone/ZOVezari.ini";
         return fssLink(s->saved, s->target, ::geteuid());
       },
       FSW_E_NOT_FOUND, ENOENT, true},
      {"a device at the name", FswSaveLinks::Never, atTheName(nullDevice), FSW_E_NOT_REGULAR_FILE, EPERM, false,
       "Not a regular file"},
      {"a pipe at the name", FswSaveLinks::Never, atTheName(pipe), FSW_E_NOT_REGULAR_FILE, EPERM, false,
       "Not a regular file"},
      {"a pipe at the name, settings", FswSaveLinks::OwnLinks, atTheName(pipe), FSW_E_NOT_REGULAR_FILE, EPERM, false,
       "Not a regular file"},
      {"a socket at the name", FswSaveLinks::Never, atTheName(fssSocket), FSW_E_NOT_REGULAR_FILE, EPERM, false,
       "Not a regular file"},
      {"a folder at the name", FswSaveLinks::Never, atTheName(folder), FSW_E_NOT_REGULAR_FILE, EISDIR, false},
      {"a folder at the name, settings", FswSaveLinks::OwnLinks, atTheName(folder), FSW_E_NOT_REGULAR_FILE, EISDIR,
       false},
  };
  int run = 0;
  for (const FssCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir scene;
    ASSERT_TRUE(scene.isValid());
    const std::string root = scene.path().toStdString();
    ASSERT_TRUE(fssFolder(root + "/home", 0755));
    ASSERT_TRUE(fssFolder(root + "/dotfiles", 0755));
    FssScene s;
    if (!c.make(root, &s)) {
      // Devices and other owners need root (CAP_MKNOD, CAP_CHOWN).
      std::cerr << "not built here (" << std::strerror(errno) << "): " << c.name << "\n";
      continue;
    }
    ++run;
    const std::map<std::string, std::string> before = fssSnapshot(root);

    std::string real;
    EXPECT_EQ(fsw_savedFileOf(s.target.c_str(), c.links, &real), c.result);
    EXPECT_EQ(real, c.result == FSW_OK ? s.saved : std::string());
    EXPECT_EQ(fsw_lastFailure().error, c.error) << fsw_lastFailure().path;
    fsw_clearLastFailure();

    EXPECT_EQ(fsw_saveFile(s.target.c_str(), "new", 3, c.links), c.result);
    const fsw_failure failure = fsw_lastFailure();
    EXPECT_EQ(failure.error, c.error) << failure.path;
    std::map<std::string, std::string> after = fssSnapshot(root);
    if (c.result == FSW_OK) {
      // The file the link names has the new text and keeps its mode and
      // owner; the link stays; nothing else changed.
      EXPECT_EQ(fssRead(s.saved), "new");
      const std::string old = before.at(s.saved);
      EXPECT_EQ(after[s.saved], old.substr(0, old.find(" file ")) + " file new");
      after[s.saved] = old;
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(after, before);
    EXPECT_STREQ(failure.step, "fsw_saveFile");
    // The entry refused: the file a link leads to, not the temporary that
    // was never made.
    EXPECT_EQ(failure.path, c.error == ELOOP || c.error == EACCES ? s.target : s.saved);
    const std::string reason = fsw_failureReason(s.target.c_str(), c.result);
    EXPECT_EQ(reason, (c.reasonNames ? s.saved + ": " : std::string()) +
                          (c.words ? std::string(c.words) : std::string(std::strerror(c.error))));
    fsw_clearLastFailure();
  }
  EXPECT_GT(run, 0);
}

// A link's rule is checked at every link of a chain: the user's own link
// that leads to another user's link in a sticky folder is refused there,
// and the file behind it is untouched.
TEST_F(FswSaveFileTest, EveryLinkOfAChainIsHeldToTheStickyFolderRule)
{
  if (!fssIsRoot())
    GTEST_SKIP() << "a link of another user is made with lchown, as root";
  ASSERT_TRUE(fssFolder(path("home"), 0755));
  ASSERT_TRUE(fssFolder(path("shared"), 01777));
  fssWrite(path("secret"), "root's own", 0600);
  ASSERT_TRUE(fssLink(path("secret"), path("shared/laid"), kFssOtherUser));
  ASSERT_TRUE(fssLink(path("shared/laid"), path("home/ZOVezari.ini"), ::geteuid()));
  EXPECT_EQ(fsw_saveFile(path("home/ZOVezari.ini").c_str(), "new", 3, FswSaveLinks::OwnLinks), FSW_E_ACCESS_DENIED);
  EXPECT_EQ(fsw_lastFailure().error, EACCES);
  EXPECT_EQ(fsw_lastFailure().path, path("shared/laid"));
  EXPECT_EQ(fssRead(path("secret")), "root's own");
}

// The rule holds for every link the save's path walks through, not only
// for one at its end: a link to a folder that another user laid in a
// world-writable sticky folder ("shared/dirlink/victim") is refused for
// every save (the settings', the export's and the capture's alike), naming
// that link, and the file in the folder it names keeps its text. Where the
// kernel's rule would follow it (its owner is the follower or the sticky
// folder's owner, or the folder is not sticky) the save goes through it
// and the link stays a link.
TEST_F(FswSaveFileTest, EveryLinkOnTheWayToTheFileIsHeldToTheStickyFolderRule)
{
  if (!fssIsRoot())
    GTEST_SKIP() << "a link of another user is made with lchown, as root";
  const uid_t me = ::geteuid();
  const struct
  {
    const char* name;
    FswSaveLinks links;
    mode_t sharedMode;
    uid_t sharedOwner;
    uid_t linkOwner;
    bool relative;       // the link names "../private", else the folder's whole path
    const char* target;  // below the scene's folder
    bool refused;
  } rows[] = {
      {"another user's folder link, settings", FswSaveLinks::OwnLinks, 01777, me, kFssOtherUser, false,
       "shared/dirlink/victim", true},
      {"another user's folder link, an export or a capture", FswSaveLinks::Never, 01777, me, kFssOtherUser, false,
       "shared/dirlink/victim", true},
      {"another user's relative folder link, an export", FswSaveLinks::Never, 01777, me, kFssOtherUser, true,
       "shared/dirlink/victim", true},
      {"the user's own link to it, then another user's folder link", FswSaveLinks::Never, 01777, me, kFssOtherUser,
       false, "home/mine/victim", true},
      {"another user's folder link in a sticky folder that user owns", FswSaveLinks::Never, 01777, kFssOtherUser,
       kFssOtherUser, false, "shared/dirlink/victim", false},
      {"the user's own folder link in a world-writable sticky folder", FswSaveLinks::Never, 01777, me, me, false,
       "shared/dirlink/victim", false},
      {"another user's folder link in a world-writable folder, not sticky", FswSaveLinks::OwnLinks, 0777, me,
       kFssOtherUser, true, "shared/dirlink/victim", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir scene;
    ASSERT_TRUE(scene.isValid());
    const std::string root = scene.path().toStdString();
    ASSERT_TRUE(fssFolder(root + "/private", 0700));
    fssWrite(root + "/private/victim", "root's own", 0600);
    ASSERT_TRUE(fssFolder(root + "/shared", row.sharedMode));
    ASSERT_EQ(::chown((root + "/shared").c_str(), row.sharedOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_TRUE(fssLink(row.relative ? std::string("../private") : root + "/private", root + "/shared/dirlink",
                        row.linkOwner));
    ASSERT_TRUE(fssFolder(root + "/home", 0755));
    ASSERT_TRUE(fssLink("../shared/dirlink", root + "/home/mine", me));
    const std::string target = root + "/" + row.target;
    const std::map<std::string, std::string> before = fssSnapshot(root);
    const HResult result = row.refused ? FSW_E_ACCESS_DENIED : FSW_OK;

    std::string real;
    EXPECT_EQ(fsw_savedFileOf(target.c_str(), row.links, &real), result);
    EXPECT_EQ(real, row.refused ? std::string() : target);
    fsw_clearLastFailure();
    EXPECT_EQ(fsw_saveFile(target.c_str(), "new", 3, row.links), result);
    std::map<std::string, std::string> after = fssSnapshot(root);
    if (!row.refused) {
      EXPECT_EQ(fssRead(root + "/private/victim"), "new");
      after[root + "/private/victim"] = before.at(root + "/private/victim");
      EXPECT_EQ(after, before) << "only the file's text changed, the links stay links";
      continue;
    }
    EXPECT_EQ(after, before) << "nothing written, made or removed";
    const fsw_failure failure = fsw_lastFailure();
    EXPECT_STREQ(failure.step, "fsw_saveFile");
    EXPECT_EQ(failure.error, EACCES);
    EXPECT_EQ(failure.path, root + "/shared/dirlink");
    EXPECT_EQ(fsw_failureReason(target.c_str(), result), root + "/shared/dirlink: " + std::strerror(EACCES));
    fsw_clearLastFailure();
  }
}

// A folder on the way that another user swaps for a link between the save's
// walk and its writing (a folder of that user's own in a shared sticky
// folder) leads nowhere: the save writes into the folder it checked, held
// open from its walk to its rename, and the folder the link names is left
// as it was.
TEST_F(FswSaveFileTest, AFolderSwappedForALinkAfterTheWalkLeadsTheSaveNowhere)
{
  if (!fssIsRoot())
    GTEST_SKIP() << "a folder and a link of another user are made with chown, as root";
  if (!fsw_faultInjectionAvailable())
    GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
  ASSERT_TRUE(fssFolder(path("private"), 0700));
  fssWrite(path("private/victim"), "root's own", 0600);
  ASSERT_TRUE(fssFolder(path("shared"), 01777));
  ASSERT_TRUE(fssFolder(path("shared/theirs"), 0777));
  ASSERT_EQ(::chown(path("shared/theirs").c_str(), kFssOtherUser, static_cast<gid_t>(-1)), 0);
  struct Swap
  {
    std::string root;
    bool swapped = false;
    static void onStep(void* context, std::uint32_t, unsigned, const char*)
    {
      auto* self = static_cast<Swap*>(context);
      if (self->swapped)
        return;
      self->swapped = ::rename((self->root + "/shared/theirs").c_str(), (self->root + "/shared/moved").c_str()) == 0 &&
                      fssLink(self->root + "/private", self->root + "/shared/theirs", kFssOtherUser);
    }
  } swap;
  swap.root = m_dir.path().toStdString();
  for (const FswSaveLinks links : {FswSaveLinks::Never, FswSaveLinks::OwnLinks}) {
    SCOPED_TRACE(links == FswSaveLinks::Never ? "an export" : "settings");
    swap.swapped = false;
    fsw_faultPlan plan;
    plan.kinds = FSW_STEP_CREATE;  // the making of the temporary, right after the walk
    plan.onStep = &Swap::onStep;
    plan.context = &swap;
    HResult r = FSW_E_FAILURE;
    {
      FswFaultScope scope(&plan);
      ASSERT_TRUE(scope.installed());
      r = fsw_saveFile(path("shared/theirs/victim").c_str(), "new", 3, links);
    }
    ASSERT_TRUE(swap.swapped);
    EXPECT_EQ(r, FSW_OK);
    EXPECT_EQ(fssRead(path("private/victim")), "root's own");
    EXPECT_EQ(fssRead(path("shared/moved/victim")), "new");
    std::error_code ec;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("private"), ec),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing made beside the victim";
    // The scene as it was for the next round.
    ASSERT_EQ(::unlink(path("shared/theirs").c_str()), 0);
    ASSERT_EQ(::rename(path("shared/moved").c_str(), path("shared/theirs").c_str()), 0);
  }
}

// A save whose temporary cannot be made (in a folder it may not write) is
// told with the file it saves, the one the user's link names where a link
// led there, never with the temporary's hidden stem.
TEST_F(FswSaveFileTest, ATemporaryThatCannotBeMadeIsToldAsTheFileSaved)
{
  if (!fsw_faultInjectionAvailable())
    GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
  ASSERT_TRUE(fssFolder(path("home"), 0755));
  ASSERT_TRUE(fssFolder(path("ro"), 0755));
  fssWrite(path("ro/real.ini"), "old");
  ASSERT_TRUE(fssLink(path("ro/real.ini"), path("home/ZOVezari.ini"), ::geteuid()));
  const struct
  {
    const char* name;
    std::string target;
    std::string reason;
  } rows[] = {
      {"through the user's link", path("home/ZOVezari.ini"),
       path("ro/real.ini") + ": " + std::strerror(EACCES)},
      {"the file itself", path("ro/real.ini"), std::strerror(EACCES)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The folder refuses every new file, as a read-only folder refuses
    // another user (root may write any).
    fsw_faultPlan plan;
    fsw_failEveryStepUnder(&plan, path("ro/"), FSW_STEP_CREATE, FSW_E_ACCESS_DENIED);
    HResult r = FSW_OK;
    fsw_clearLastFailure();
    {
      FswFaultScope scope(&plan);
      ASSERT_TRUE(scope.installed());
      r = fsw_saveFile(row.target.c_str(), "new", 3, FswSaveLinks::OwnLinks);
    }
    EXPECT_EQ(r, FSW_E_ACCESS_DENIED);
    EXPECT_EQ(fsw_lastFailure().path, path("ro/real.ini"));
    EXPECT_EQ(fsw_failureReason(row.target.c_str(), r), row.reason);
    EXPECT_EQ(fssRead(path("ro/real.ini")), "old");
  }
}

// Opens file (a regular file, not through a link) as *handle and the path
// that opens it again into *reopen: FSW_OK, or the failure (where the system
// offers no such path, FSW_E_NOT_FOUND with the handle closed again).
HResult fssOpenReopened(const std::string& file, fsw_handle* handle, std::string* reopen)
{
  HResult r = fsw_openRegular(handle, file.c_str(), FSW_OPEN_NO_LINK, nullptr);
  if (hlib_succeeded(r)) {
    r = fsw_reopenPath(handle, reopen);
    if (r == FSW_E_NOT_FOUND)
      (void)fsw_close(handle);
  }
  return r;
}

// The reopened path reads the file that was opened and checked, even once
// its name stands for a pipe: a reader that takes a name cannot be led to
// wait on one.
TEST_F(FswSaveFileTest, AReopenPathReadsTheFileOpenedWhateverItsNameBecomes)
{
  const std::string file = path("ZOVezari.ini");
  fssWrite(file, "[MainWindow]\nscale=1\n");
  fsw_handle handle = FSW_NO_FILE;
  std::string reopen;
  const HResult r = fssOpenReopened(file, &handle, &reopen);
  if (r == FSW_E_NOT_FOUND)
    GTEST_SKIP() << "the system offers no path of an open file";
  ASSERT_EQ(r, FSW_OK);
  ASSERT_EQ(::unlink(file.c_str()), 0);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  // Opened without waiting: were it the pipe, the read would find nothing.
  const int fd = ::open(reopen.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  char text[64] = {};
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  EXPECT_EQ(std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0), "[MainWindow]\nscale=1\n");
  EXPECT_EQ(fsw_close(&handle), FSW_OK);

  EXPECT_EQ(fsw_reopenPath(nullptr, &reopen), FSW_E_BAD_ARGUMENT);
  fsw_handle none = FSW_NO_FILE;
  EXPECT_EQ(fsw_reopenPath(&none, &reopen), FSW_E_BAD_ARGUMENT);
  EXPECT_EQ(fsw_reopenPath(&handle, nullptr), FSW_E_BAD_ARGUMENT);
}

// A reader that keeps what it read by path (the INI reader) must not take a
// file opened after an earlier one was closed for that earlier one: each
// opening gets a path of its own.
TEST_F(FswSaveFileTest, FilesOpenedOneAfterTheOtherGetReopenPathsOfTheirOwn)
{
  std::set<std::string> given;
  for (int i = 0; i < 5; ++i) {
    const std::string file = path("settings-" + std::to_string(i) + ".ini");
    fssWrite(file, "[MainWindow]\nscale=" + std::to_string(i) + "\n");
    fsw_handle handle = FSW_NO_FILE;
    std::string reopen;
    const HResult r = fssOpenReopened(file, &handle, &reopen);
    if (r == FSW_E_NOT_FOUND)
      GTEST_SKIP() << "the system offers no path of an open file";
    ASSERT_EQ(r, FSW_OK);
    EXPECT_TRUE(given.insert(reopen).second) << reopen << " was given before";
    EXPECT_EQ(fsw_close(&handle), FSW_OK);
  }
}

}  // namespace

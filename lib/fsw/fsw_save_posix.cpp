// The save (fsw_saveFile, fsw_savedFileOf): its walk of the path with the
// rules for links (the kernel's rule for sticky folders, the user's own
// links at the target), the folder it holds open from that check to the
// rename, and the temporary made, written, given its target's mode, flushed
// and renamed in that folder.

#include "fsw.h"
#include "fsw_failure_p.h"
#include "fsw_faultinject_p.h"
#include "fsw_posix_p.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links a save follows in its whole path at most, as the kernel follows in
// one path (its MAXSYMLINKS): beyond, ELOOP.
constexpr int kFswSaveLinkHops = 40;

// A folder of a save held open (O_PATH): what the save's walk checked is the
// folder its temporary is made in and renamed in, whatever a name on the
// way to it stands for meanwhile.
class FswHeldFolder
{
public:
  FswHeldFolder() = default;
  ~FswHeldFolder() { reset(-1); }
  FswHeldFolder(const FswHeldFolder&) = delete;
  FswHeldFolder& operator=(const FswHeldFolder&) = delete;

  int fd() const { return m_fd; }
  void reset(int fd)
  {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = fd;
  }
  int release()
  {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

private:
  int m_fd = -1;
};

// The kernel's rule for following a link (fs.protected_symlinks), applied
// whatever that setting: a link in a world-writable sticky folder (/tmp) is
// followed only by its owner, or where the folder's owner owns it too, so
// that a link another account lays in a shared folder never leads a save of
// this process (root's too) to a file of its choosing. link: the link's
// lstat; folder: the folder it stands in. EACCES, as the kernel answers.
HResult fswMayFollowLink(const struct stat& link, const struct stat& folder)
{
  if (link.st_uid == ::geteuid())
    return FSW_OK;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || folder.st_uid == link.st_uid ? FSW_OK : fswErrorOf(EACCES);
}

// The text of the link name in the folder open as dir (*to).
HResult fswReadLinkAt(int dir, const char* name, std::string* to)
{
  to->assign(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(dir, name, &(*to)[0], to->size());
  if (n < 0)
    return fswLastError();
  if (n == 0 || n >= PATH_MAX)
    return fswErrorOf(n == 0 ? ENOENT : ENAMETOOLONG);
  to->resize(static_cast<std::size_t>(n));
  return FSW_OK;
}

// Puts the parts of text (split at '/', empty parts and "." left out) on
// the stack pending so that its first part is taken next (from its back).
void fswPushPathParts(const std::string& text, std::vector<std::string>* pending)
{
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t slash = text.rfind('/', end - 1);
    const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    if (end > begin && !(end - begin == 1 && text[begin] == '.'))
      pending->emplace_back(text, begin, end - begin);
    if (slash == std::string::npos)
      break;
    end = slash;
  }
}

// folder + "/" + name as the walk shows a path ("name" in the working
// folder, "/name" in the root). folder holds no link (the walk shows the
// folders it opened), so ".." takes its last part off where it has one.
std::string fswShownPath(const std::string& folder, const std::string& name)
{
  if (name == ".." && !folder.empty() && folder != ".." &&
      !(folder.size() > 2 && folder.compare(folder.size() - 3, 3, "/..") == 0)) {
    if (folder == "/")
      return folder;
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : folder.substr(0, slash);
  }
  if (folder.empty())
    return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Opens the folder text names for a save (*folder), walking its parts one
// by one from the root or the working folder: a link on the way is followed
// only where fswMayFollowLink allows it (*hops counts the links followed,
// at most kFswSaveLinkHops in the whole save), every folder is opened
// without following a link, and one swapped for another entry between its
// look and its opening is looked at again. On failure *error is the error
// number, and *refused the path of a link refused (empty where the failure
// is not a link's).
HResult fswOpenSaveFolder(const std::string& text, int* hops, FswHeldFolder* folder, std::string* refused,
                          int* error)
{
  refused->clear();
  *error = 0;
  const bool absolute = !text.empty() && text[0] == '/';
  FswHeldFolder at;
  at.reset(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (at.fd() < 0) {
    *error = errno;
    return fswErrorOf(*error);
  }
  std::string shown = absolute ? "/" : "";
  std::vector<std::string> pending;
  fswPushPathParts(text, &pending);
  int looksAgain = 0;
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    const std::string here = fswShownPath(shown, name);
    struct stat st;
    if (::fstatat(at.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      *error = errno;
      return fswErrorOf(*error);
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat dir;
      HResult r = ::fstat(at.fd(), &dir) == 0 ? FSW_OK : fswLastError();
      if (hlib_succeeded(r) && ++*hops > kFswSaveLinkHops)
        r = fswErrorOf(ELOOP);
      if (hlib_succeeded(r))
        r = fswMayFollowLink(st, dir);
      std::string to;
      if (hlib_succeeded(r))
        r = fswReadLinkAt(at.fd(), name.c_str(), &to);
      if (hlib_failed(r)) {
        *refused = here;
        return r;
      }
      if (to[0] == '/') {
        at.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (at.fd() < 0) {
          *error = errno;
          return fswErrorOf(*error);
        }
        shown = "/";
      }
      fswPushPathParts(to, &pending);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      *error = ENOTDIR;
      return fswErrorOf(ENOTDIR);
    }
    const int next = ::openat(at.fd(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int openError = next < 0 ? errno : 0;
    struct stat opened;
    if (next >= 0 && ::fstat(next, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino) {
      at.reset(next);
      shown = here;
      continue;
    }
    if (next >= 0)
      ::close(next);
    // Another entry took the name since its look (a link, a file): looked
    // at again, a bounded number of times.
    const bool swapped = next >= 0 || openError == ENOTDIR || openError == ELOOP || openError == ENOENT;
    if (!swapped || ++looksAgain > kFswSaveLinkHops) {
      *error = swapped ? EAGAIN : openError;
      return fswErrorOf(*error);
    }
    pending.push_back(name);
  }
  folder->reset(at.release());
  return FSW_OK;
}

// The file a save of path writes (*real): path itself, or with OwnLinks the
// file that a link at path names, link after link (a relative link read
// from its own folder). Every link on the way, in the folders of the path
// and at its end, is held to fswMayFollowLink; *folder receives the folder
// of *real, opened by that walk (-1 where it is missing and no link at the
// end led there: a new file whose folder is missing is told by the making
// of its temporary, as the target's own). FSW_OK where a regular file
// stands there or nothing does; else the refusal (FswSaveLinks), and *real
// names the entry refused (a link, the file a link named, a dangling link's
// file whose folder is missing).
HResult fswSaveWalk(const char* path, FswSaveLinks links, std::string* real, FswHeldFolder* folder)
{
  try {
    std::string at = path;
    int hops = 0;
    bool ledByALink = false;  // a link at the end led to at
    for (;;) {
      *real = at;
      std::string folderText;
      if (!fswFolderOf(at.c_str(), &folderText))
        return FSW_E_OUT_OF_MEMORY;
      std::string refused;
      int error = 0;
      HResult r = fswOpenSaveFolder(folderText, &hops, folder, &refused, &error);
      if (hlib_failed(r)) {
        if (!refused.empty()) {
          *real = refused;
          return r;
        }
        // A missing folder is the reason where a link led here, told with
        // the file the link names; a plain target's is told by its
        // temporary's making, as the target's own.
        if (error == ENOENT && !ledByALink)
          return FSW_OK;
        return r;
      }
      const std::size_t slash = at.rfind('/');
      const std::string name = slash == std::string::npos ? at : at.substr(slash + 1);
      // "folder/", "folder/." or "..": a folder.
      if (name.empty() || name == "." || name == "..")
        return fswRefusal(EISDIR, FswWords::None, FSW_E_NOT_REGULAR_FILE);
      struct stat st;
      if (::fstatat(folder->fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? FSW_OK : fswLastError();  // a new file, made beside itself
      if (S_ISREG(st.st_mode))
        return FSW_OK;
      if (S_ISDIR(st.st_mode))
        return fswRefusal(EISDIR, FswWords::None, FSW_E_NOT_REGULAR_FILE);
      // A device, pipe or socket is never replaced, nor opened.
      if (!S_ISLNK(st.st_mode))
        return fswRefusal(EPERM, FswWords::NotRegularFile, FSW_E_NOT_REGULAR_FILE);
      if (links != FswSaveLinks::OwnLinks)
        return fswRefusal(ELOOP, FswWords::SymbolicLink, FSW_E_INVALID_NAME);
      if (++hops > kFswSaveLinkHops)
        return fswErrorOf(ELOOP);
      struct stat dir;
      if (::fstat(folder->fd(), &dir) != 0)
        return fswLastError();
      r = fswMayFollowLink(st, dir);
      std::string to;
      if (hlib_succeeded(r))
        r = fswReadLinkAt(folder->fd(), name.c_str(), &to);
      if (hlib_failed(r))
        return r;
      if (to[0] != '/' && slash != std::string::npos)
        to.insert(0, at, 0, slash + 1);
      at.swap(to);
      ledByALink = true;
      folder->reset(-1);
    }
  } catch (const std::bad_alloc&) {
    return FSW_E_OUT_OF_MEMORY;
  }
}

// The save's own checks and fswSaveWalk (see fsw_saveFile): *real as there.
HResult fswSaveChecks(const char* target, FswSaveLinks links, std::string* real, FswHeldFolder* folder)
{
  if (!target || !real || (links != FswSaveLinks::Never && links != FswSaveLinks::OwnLinks))
    return FSW_E_BAD_ARGUMENT;
  const HResult r = fsw_checkPath(target);
  return hlib_failed(r) ? r : fswSaveWalk(target, links, real, folder);
}

// What fsw_targetMode answers for the entry name of the folder open as dir.
HResult fswTargetModeIn(int dir, const char* name, unsigned* mode, std::int64_t* group)
{
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISREG(st.st_mode)) {
      *mode = static_cast<unsigned>(st.st_mode & 0777);
      *group = static_cast<std::int64_t>(st.st_gid);
      return FSW_OK;
    }
    // A link or anything else is replaced by a new file.
  } else if (errno != ENOENT) {
    return fswLastError();
  }
  *mode = 0666u & ~fsw_currentUmask();
  struct stat folder;
  if (::fstat(dir, &folder) != 0)
    return fswLastError();
  *group = (folder.st_mode & S_ISGID) != 0 ? static_cast<std::int64_t>(folder.st_gid)
                                            : static_cast<std::int64_t>(::getegid());
  return FSW_OK;
}

// The names of a save in the folder it holds: shown as whole paths (for
// the fault injection and the failures), used by their names in the folder.
struct FswSaveNames
{
  int dir = -1;              // the folder, held open
  std::string folder;        // its path (fswFolderOf of the file)
  std::string file;          // the file saved, its whole path
  const char* name = "";     // its name in the folder
  std::string temporary;     // the temporary's whole path
  const char* temporaryName = "";
};

// Renames the temporary over the file saved, in the folder held, as
// fsw_move would (one FSW_STEP_RENAME step): a folder or a read-only file
// there is not replaced (FSW_E_ACCESS_DENIED), a refusal on an ordinary
// file answers FSW_E_BUSY.
HResult fswSaveRename(const FswSaveNames& n)
{
  struct stat to;
  if (::fstatat(n.dir, n.name, &to, AT_SYMLINK_NOFOLLOW) == 0 &&
      (S_ISDIR(to.st_mode) || (S_ISREG(to.st_mode) && fswModeIsReadOnly(to.st_mode))))
    return FSW_E_ACCESS_DENIED;
  HResult r = fswFaultStep(FSW_STEP_RENAME, n.temporary.c_str(), n.file.c_str());
  if (hlib_failed(r))
    return r;
  if (::renameat(n.dir, n.temporaryName, n.dir, n.name) == 0)
    return FSW_OK;
  r = fswLastError();
  struct stat now;
  if (r == FSW_E_ACCESS_DENIED && ::fstatat(n.dir, n.name, &now, 0) == 0 && !S_ISDIR(now.st_mode) &&
      !fswModeIsReadOnly(now.st_mode) && n.name[0] != '.')
    r = FSW_E_BUSY;
  return r;
}

// Flushes the folder held (one FSW_STEP_FLUSH step on its path). Its
// failure is not answered: it changes nothing of what stands there.
void fswSaveFlushFolder(const FswSaveNames& n)
{
  if (hlib_failed(fswFaultStep(FSW_STEP_FLUSH, n.folder.c_str())))
    return;
  const int fd = ::openat(n.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  (void)::fsync(fd);
  ::close(fd);
}

// Removes what a save that died left in the folder held under the stem of
// the file saved (fsw_removeTemporaries); failures are not answered.
void fswSaveSweep(const FswSaveNames& n, const std::string& stemName)
{
  const int listed = ::openat(n.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0)
    return;
  DIR* dir = ::fdopendir(listed);
  if (!dir) {
    ::close(listed);
    return;
  }
  std::vector<std::string> found;
  try {
    for (const struct dirent* entry = ::readdir(dir); entry; entry = ::readdir(dir))
      if (fsw_isTemporaryName(entry->d_name, stemName.c_str(), ".tmp"))
        found.emplace_back(entry->d_name);
  } catch (const std::bad_alloc&) {
    found.clear();
  }
  ::closedir(dir);
  std::string path;
  for (const std::string& name : found)
    if (fswJoin(&path, n.folder.c_str(), name.c_str()))
      (void)fswRemoveIfWriterGone(n.dir, name.c_str(), path.c_str());
}

// fsw_saveFile after its checks: the temporary made, written and put in
// place in the folder held, as fsw_createTemporary, fsw_write and
// fsw_commitTemporary do it by path.
HResult fswSaveInFolder(FswSaveNames* n, const void* bytes, std::uint32_t size)
{
  std::string stemName;
  std::string stem;
  try {
    stemName = std::string(".") + n->name + ".";
    stem = n->folder + "/" + stemName;
  } catch (const std::bad_alloc&) {
    return FSW_E_OUT_OF_MEMORY;
  }
  fswSaveSweep(*n, stemName);
  int fd = -1;
  HResult r = fswCreateTemporaryFd(stem.c_str(), ".tmp", &n->temporary, &fd, true, FSW_TEMPORARY_FILE_MODE, n->dir,
                                   stem.size() - stemName.size());
  if (hlib_failed(r)) {
    n->temporary.clear();
    return r;
  }
  n->temporaryName = n->temporary.c_str() + (stem.size() - stemName.size());
  fswFaultMarkFd(fd, n->temporary.c_str());
  fsw_handle file = fd;
  std::uint32_t written = 0;
  r = size > 0 ? fsw_write(bytes, &written, size, &file) : FSW_OK;
  // The mode of the file it replaces (or a new file's), flushed.
  unsigned mode = 0;
  std::int64_t group = -1;
  if (hlib_succeeded(r))
    r = fswTargetModeIn(n->dir, n->name, &mode, &group);
  if (hlib_succeeded(r))
    r = fswApplyTargetMode(fd, mode, group, n->file.c_str(), "fsw_giveTargetMode");
  if (hlib_succeeded(r))
    r = fsw_flush(&file);
  // Renamed while still open: its writer's lock keeps a sweep of another
  // save off it until it stands in place.
  if (hlib_succeeded(r))
    r = fswSaveRename(*n);
  // The temporary may have taken a read-only target's mode: it is the
  // save's own file, removed whatever its mode.
  if (hlib_failed(r))
    (void)fswDeleteStepAt(n->dir, n->temporaryName, n->temporary.c_str(), false);
  (void)fsw_close(&file);
  if (hlib_succeeded(r))
    fswSaveFlushFolder(*n);
  return r;
}

}  // namespace

HResult fsw_savedFileOf(const char* target, FswSaveLinks links, std::string* real)
{
  const FswStep step("fsw_savedFileOf", FswStep::Kind::Looks);
  FswHeldFolder folder;
  const HResult r = fswSaveChecks(target, links, real, &folder);
  (void)step.done(r, real && !real->empty() ? real->c_str() : target);
  if (hlib_failed(r) && real)
    real->clear();
  return r;
}

HResult fsw_saveFile(const char* target, const void* bytes, std::uint32_t size, FswSaveLinks links)
{
  // One step: what fails inside it (the making of the temporary, its
  // write, flush or rename) is told as the save's failure on the file
  // saved, never on the temporary's hidden name. Everything that is refused
  // is refused first, before a temporary is made or a leftover swept: a
  // device, a pipe or a folder at the end stays as it is, and no file is
  // made beside it.
  const FswStep step("fsw_saveFile");
  if (!bytes && size > 0)
    return step.done(FSW_E_BAD_ARGUMENT, target);
  FswHeldFolder folder;
  FswSaveNames names;
  HResult r = fswSaveChecks(target, links, &names.file, &folder);
  if (hlib_succeeded(r) && folder.fd() < 0)
    r = fswErrorOf(ENOENT);  // the folder of a new file is missing
  if (hlib_succeeded(r)) {
    names.dir = folder.fd();
    const std::size_t slash = names.file.rfind('/');
    names.name = names.file.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    r = fswFolderOf(names.file.c_str(), &names.folder) ? fswSaveInFolder(&names, bytes, size) : FSW_E_OUT_OF_MEMORY;
  }
  return step.done(r, names.file.empty() ? target : names.file.c_str(), names.temporary.c_str());
}

/*
 * Records how a folder changes while fsw works in it, and works out what a power cut at a chosen
 * step would leave there. Steps told by a fault plan and flushes caught through the wrapped fsync
 * and syncfs each make the recorder look at the folder again; the flushes also keep the file data
 * or folder names that are then on the disk, under the last step told. The order is attach and
 * begin, then the work, then end, and after that stateAt builds a tree for a cut and a model.
 * Other functions write such trees into a real folder, read them back, and keep whole recordings
 * in a store where blobs and trees are named by their SHA-256. Where both locks are needed, the
 * global one is taken before the recorder's own m_lock.
 */
#include "fsw_power_cut.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <utility>

// The flush wrappers: every program that links the recorder is linked with
// -Wl,--wrap=fsync,--wrap=syncfs (the library's link option), so that every
// flush of fsw reaches the recorder first, those of steps that no plan
// counts (a way back under FswFaultExemptScope) included.
extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd)
{
  // The recorder looks before the real flush, so what another thread writes while the flush runs
  // is not taken for flushed.
  PowerCutRecorder::beforeFlush(fd, false);
  return __real_fsync(fd);
}

extern "C" int __real_syncfs(int fd);
extern "C" int __wrap_syncfs(int fd)
{
  // True tells the recorder that the whole file system of fd is flushed, not only the file behind
  // it.
  PowerCutRecorder::beforeFlush(fd, true);
  return __real_syncfs(fd);
}

namespace {

// The recorder between its begin and its end, and the lock that a flush
// holds while it tells it (so that the recorder's end waits for it).
std::mutex g_powerCutRecordingLock;
// Null while nothing is recorded: flushes then go straight to the real calls. Read and changed
// only under the lock above.
PowerCutRecorder* g_powerCutRecording = nullptr;

// Changes the pointer only when it still is what the caller expects. A recorder that begins thus
// never pushes out another one, and one that ends or is destroyed while another is registered
// leaves that one in place.
void pcSetRecording(PowerCutRecorder* from, PowerCutRecorder* to)
{
  std::lock_guard<std::mutex> guard(g_powerCutRecordingLock);
  if (g_powerCutRecording == from)
    g_powerCutRecording = to;
}

// A static string, so that data() can answer a reference even for an entry that holds no bytes.
const std::string& pcEmptyBytes()
{
  static const std::string empty;
  return empty;
}

// One shared string stands for every missing content. The cache keys digests by the string's
// address, so the digest of nothing is worked out once for each cache.
const std::shared_ptr<const std::string>& pcNoBytes()
{
  static const std::shared_ptr<const std::string> none = std::make_shared<const std::string>();
  return none;
}

// Reads the rest of fd (sized by its status first: large strings that grow
// cost the sanitizers' allocator dearly).
bool pcReadFd(int fd, std::string* bytes)
{
  bytes->clear();
  struct stat st;
  std::size_t done = 0;
  // A size of 0 or a failed status starts with an empty buffer, which the loop below then grows.
  bytes->resize(::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
  for (;;) {
    // A full buffer must grow before the next read, as a read of 0 bytes would look like the end
    // of the file. For a file of 10 bytes: 10 are read, the buffer grows to 65546, the next read
    // answers 0, and the string is cut back to 10.
    if (done == bytes->size())
      bytes->resize(done + 65536);
    const ssize_t n = ::read(fd, &(*bytes)[done], bytes->size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return false;
    if (n == 0) {
      bytes->resize(done);
      return true;
    }
    done += static_cast<std::size_t>(n);
  }
}

// One write may take only part of the bytes, so it goes on from where the last one stopped. An
// empty string succeeds without a call.
bool pcWriteAll(int fd, const std::string& bytes)
{
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    // A write that takes nothing counts as a failure too, or the loop could turn forever.
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Fills kind, mode and time but never the bytes, which are the caller's to add. For a kind it does
// not follow it answers false and leaves entry as it was.
bool pcEntryOf(const struct stat& st, PowerCutEntry* entry)
{
  if (S_ISDIR(st.st_mode))
    entry->kind = PowerCutEntry::Kind::Folder;
  else if (S_ISLNK(st.st_mode))
    entry->kind = PowerCutEntry::Kind::Link;
  else if (S_ISREG(st.st_mode))
    entry->kind = PowerCutEntry::Kind::File;
  else
    return false;  // sockets and pipes are no part of a user's files
  entry->mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  entry->mtimeSeconds = st.st_mtim.tv_sec;
  entry->mtimeNanoseconds = st.st_mtim.tv_nsec;
  return true;
}

// Walks root's tree (links not followed), calling visit with each entry's
// relative path, its status and, for a link, its target. False when root is
// no folder.
bool pcWalk(const std::string& root,
            const std::function<void(const std::string&, const struct stat&, const std::string&)>& visit)
{
  // The look does not follow a link, so a root that is a link to a folder is refused as well.
  struct stat st;
  if (::lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  // The folders still to be read, by relative path; the empty string is root itself. A list in
  // place of recursion keeps only one folder open at a time.
  std::vector<std::string> folders{std::string()};
  while (!folders.empty()) {
    const std::string relative = folders.back();
    folders.pop_back();
    const std::string path = relative.empty() ? root : root + "/" + relative;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
      continue;  // gone since its parent was read
    while (const dirent* e = ::readdir(dir)) {
      const char* name = e->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        continue;
      const std::string child = relative.empty() ? std::string(name) : relative + "/" + name;
      // A name removed since the folder was read is passed over: the tree may be changing while it
      // is walked.
      if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        continue;
      std::string target;
      if (S_ISLNK(st.st_mode)) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlinkat(::dirfd(dir), name, buffer, sizeof buffer);
        if (n > 0)
          target.assign(buffer, static_cast<std::size_t>(n));
      }
      // The visit comes before the folder is opened, so a callback can still change its mode, or
      // remove it.
      visit(child, st, target);
      if (S_ISDIR(st.st_mode))
        folders.push_back(child);
    }
    ::closedir(dir);
  }
  return true;
}

std::string pcSha256(const std::string& bytes)
{
  // fromRawData wraps the string without copying it; that holds here because the hash is finished
  // before the string can go away.
  return QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())),
                                  QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// Leaves no space or line break in the text, so that a path stays one field of a line when it is
// read back with >>. "a b/c" becomes "a%20b/c"; the slashes stay readable.
std::string pcEncode(const std::string& text)
{
  return QByteArray::fromStdString(text).toPercentEncoding("/").toStdString();
}

std::string pcDecode(const std::string& text)
{
  return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

bool pcReadFile(const std::string& path, std::string* bytes)
{
  // O_NOFOLLOW makes a link at the path a failure instead of giving its target's bytes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  const bool read = pcReadFd(fd, bytes);
  ::close(fd);
  return read;
}

bool pcWriteFile(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open, write or flush leaves the stream failed, so this one test answers for all
  // three.
  return static_cast<bool>(out.flush());
}

// Removes path and everything below it, whatever the modes of its folders.
void pcRemoveTree(const std::string& path)
{
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return;
  // A link is removed itself; what it points to is left alone.
  if (!S_ISDIR(st.st_mode)) {
    (void)::unlink(path.c_str());
    return;
  }
  (void)::chmod(path.c_str(), 0700);
  // A folder is opened to read it right after its visit: made readable then.
  std::vector<std::string> folders;
  std::vector<std::string> files;
  (void)pcWalk(path, [&](const std::string& relative, const struct stat& entry, const std::string&) {
    if (S_ISDIR(entry.st_mode)) {
      (void)::chmod((path + "/" + relative).c_str(), 0700);
      folders.push_back(relative);
    } else {
      files.push_back(relative);
    }
  });
  for (const std::string& file : files)
    (void)::unlink((path + "/" + file).c_str());
  // A folder sorts before what lies below it ("a", "a/b", "a/b/c"), so going backwards removes the
  // deepest first. rmdir takes only empty folders, which is why the files went before.
  std::sort(folders.begin(), folders.end());
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    (void)::rmdir((path + "/" + *it).c_str());
  (void)::rmdir(path.c_str());
}

// The SHA-256 (hex) of the file at path, read through one buffer of the
// thread's.
bool pcDigestFile(const std::string& path, std::string* digest)
{
  static thread_local std::vector<char> buffer(1 << 16);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR)
      continue;
    // Set at each read, so after the loop it tells whether the last one ended at the end of the
    // file (0) or in an error (below 0).
    ok = n >= 0;
    if (n <= 0)
      break;
    hash.addData(buffer.data(), static_cast<int>(n));
  }
  ::close(fd);
  // On failure digest stays untouched; readPowerCutTree relies on that when it asks whether its
  // digest is still empty.
  if (ok)
    *digest = hash.result().toHex().toStdString();
  return ok;
}

// Never null, so the cache may dereference the answer. It is a reference into entry or to the
// shared empty string; entry must outlive its use.
const std::shared_ptr<const std::string>& pcBytesOf(const PowerCutEntry& entry)
{
  return entry.bytes ? entry.bytes : pcNoBytes();
}

// The letters are part of the stored tree format and of the tree key; loadPowerCutTree turns D and
// L back and takes the rest for files.
char pcKindLetter(PowerCutEntry::Kind kind)
{
  switch (kind) {
  case PowerCutEntry::Kind::Folder:
    return 'D';
  case PowerCutEntry::Kind::Link:
    return 'L';
  default:
    return 'F';
  }
}

}  // namespace

const char* powerCutModelName(PowerCutModel model)
{
  return model == PowerCutModel::OnlyFlushed ? "only what was flushed" : "renames kept";
}

// Written into the store's cuts file, unlike the name above, which is text for people.
// loadPowerCutCuts compares with the key for OnlyFlushed and reads any other word as RenamesKept.
const char* powerCutModelKey(PowerCutModel model)
{
  return model == PowerCutModel::OnlyFlushed ? "flushed" : "renames";
}

const std::string& PowerCutEntry::data() const
{
  return bytes ? *bytes : pcEmptyBytes();
}

// Compares the bytes themselves, not the pointers: an entry without bytes equals one that holds an
// empty string.
bool PowerCutEntry::operator==(const PowerCutEntry& other) const
{
  return kind == other.kind && mode == other.mode && mtimeSeconds == other.mtimeSeconds &&
         mtimeNanoseconds == other.mtimeNanoseconds && data() == other.data();
}

// ---------------------------------------------------------------------------
// The recorder

// One file, folder or link, followed while any name holds it.
struct PowerCutRecorder::Identity
{
  PowerCutEntry::Kind kind = PowerCutEntry::Kind::File;
  // A file's flushes: the step each came with (0: before the operation) and
  // the data, mode and time it flushed.
  std::vector<std::pair<std::uint32_t, PowerCutEntry>> data;
  // A folder's flushes: the step and its names then, each with its identity
  // and entry (a file's entry without bytes).
  std::vector<std::pair<std::uint32_t, std::map<std::string, std::pair<std::size_t, PowerCutEntry>>>> listings;
};

struct PowerCutRecorder::Seen
{
  PowerCutEntry entry;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The folder at one look: every entry by its relative path, with its
// identity (files without bytes).
struct PowerCutRecorder::Scan
{
  // False for a step whose look failed or that was never told; end gives such a step the look
  // before it.
  bool taken = false;
  std::map<std::string, std::pair<std::size_t, PowerCutEntry>> entries;
};

// A name that went from one folder into another since the last look.
struct PowerCutRecorder::Move
{
  std::size_t id = 0;
  // As the later look saw it. flushListing puts it into the destination's names when only the
  // source folder was flushed.
  PowerCutEntry entry;
  std::size_t from = 0;  // folder identities
  std::string fromName;
  std::size_t to = 0;
  std::string toName;
};

PowerCutRecorder::PowerCutRecorder(std::string root) : m_root(std::move(root))
{
  // Without the trailing slashes root and relative paths join with exactly one: "/tmp/x//" becomes
  // "/tmp/x". A lone "/" stays.
  while (m_root.size() > 1 && m_root.back() == '/')
    m_root.pop_back();
}

PowerCutRecorder::~PowerCutRecorder()
{
  // Waits for a flush that is just telling this recorder, as that flush holds the same lock, so
  // the members outlive its use of them.
  pcSetRecording(this, nullptr);
}

void PowerCutRecorder::stepCallback(void* context, std::uint32_t step, unsigned kind, const char* path)
{
  static_cast<PowerCutRecorder*>(context)->onStep(step, kind, path);
}

// The plan keeps a bare pointer to the recorder, which must stay alive and in its place for as
// long as the plan tells steps. A callback the plan had before is replaced.
void PowerCutRecorder::attach(fsw_faultPlan* plan)
{
  plan->onStep = &PowerCutRecorder::stepCallback;
  plan->context = this;
}

// Asks m_live, the inodes of the last look, so a file keeps its identity through renames. An inode
// that has become another kind is a new thing. Identities are only added until the next begin, so
// an id stays a valid index into m_identities.
std::size_t PowerCutRecorder::identityOf(const Seen& seen)
{
  const auto it = m_live.find({seen.device, seen.inode});
  if (it != m_live.end() && m_identities[it->second].kind == seen.entry.kind)
    return it->second;
  Identity made;
  made.kind = seen.entry.kind;
  m_identities.push_back(std::move(made));
  return m_identities.size() - 1;
}

bool PowerCutRecorder::scan(Scan* out)
{
  out->entries.clear();
  out->taken = false;
  struct stat st;
  if (::lstat(m_root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  // Identities of this look: an inode no name holds any more is forgotten,
  // so that one the system gives out again makes a new identity.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> live;
  const auto identify = [&](const struct stat& status, const PowerCutEntry& entry) {
    const std::pair<std::uint64_t, std::uint64_t> key{status.st_dev, status.st_ino};
    // This look's own map comes first: two names of one new file would otherwise get two
    // identities, and a flush through one name would not count for the other.
    const auto again = live.find(key);  // a second name of the same file
    if (again != live.end())
      return again->second;
    Seen seen;
    seen.entry = entry;
    seen.device = status.st_dev;
    seen.inode = status.st_ino;
    const std::size_t id = identityOf(seen);
    live[key] = id;
    return id;
  };
  PowerCutEntry root;
  (void)pcEntryOf(st, &root);
  // The root is no entry of the scan, so its identity is kept apart; flushed listings are walked
  // down from it.
  m_rootIdentity = identify(st, root);
  const bool walked = pcWalk(m_root, [&](const std::string& relative, const struct stat& status,
                                         const std::string& target) {
    PowerCutEntry entry;
    if (!pcEntryOf(status, &entry))
      return;
    // A link's target is taken along with its name, as links have no flush of their own here. A
    // file's bytes come only from flushData.
    if (entry.kind == PowerCutEntry::Kind::Link)
      entry.bytes = std::make_shared<const std::string>(target);
    out->entries[relative] = {identify(status, entry), entry};
  });
  // Only now, because identityOf needs the last look's inodes during the whole walk.
  m_live.swap(live);
  out->taken = walked;
  return walked;
}

// Takes a new scan and compares it with the last one to find names that went from one folder to
// another. Every step and flush comes through here. When the scan fails, the last good look stays,
// and the next one is compared with that.
bool PowerCutRecorder::look(Scan* out)
{
  if (!scan(out))
    return false;
  // Where each identity has its names: (folder, name).
  const auto placesOf = [this](const Scan& look) {
    std::map<std::size_t, std::vector<std::pair<std::size_t, std::string>>> places;
    for (const auto& [relative, seen] : look.entries) {
      const std::size_t slash = relative.rfind('/');
      if (slash == std::string::npos) {
        // A name without a slash lies in the root, which has no entry of its own to look up.
        places[seen.first].emplace_back(m_rootIdentity, relative);
        continue;
      }
      const auto parent = look.entries.find(relative.substr(0, slash));
      if (parent != look.entries.end())
        places[seen.first].emplace_back(parent->second.first, relative.substr(slash + 1));
    }
    return places;
  };
  if (!m_lastLook.empty()) {
    const auto before = placesOf(m_lastLook.front());
    const auto now = placesOf(*out);
    // A move is an identity with exactly one name in both looks but in different folders: "a/x"
    // before and "b/x" now gives a move from a to b. A rename inside one folder needs none, as one
    // flush of that folder carries both the old and the new name.
    for (const auto& [id, was] : before) {
      const auto is = now.find(id);
      // (a file with second names moves no name: a link and an unlink)
      if (is == now.end() || was.size() != 1 || is->second.size() != 1 || was[0].first == is->second[0].first)
        continue;
      Move move;
      move.id = id;
      move.from = was[0].first;
      move.fromName = was[0].second;
      move.to = is->second[0].first;
      move.toName = is->second[0].second;
      for (const auto& [relative, seen] : out->entries) {
        if (seen.first == id) {
          move.entry = seen.second;
          break;
        }
      }
      m_moves.push_back(std::move(move));
    }
  }
  // Holds no look before the first one after begin, and one from then on.
  m_lastLook.assign(1, *out);
  return true;
}

void PowerCutRecorder::flushData(std::size_t id, const std::string& readFrom, std::uint32_t step)
{
  // A link must be followed here, because takeFlush passes a /proc/self/fd path. O_NONBLOCK keeps
  // the open from hanging should a pipe now stand at the name.
  const int fd = ::open(readFrom.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    m_problems.push_back("step " + std::to_string(step) + ": the flushed file " + readFrom + " cannot be read");
    return;
  }
  struct stat st;
  std::string bytes;
  PowerCutEntry entry;
  // Mode, time and bytes come from the same descriptor, so they belong to one file even if its
  // name is replaced meanwhile.
  const bool read = ::fstat(fd, &st) == 0 && pcEntryOf(st, &entry) && pcReadFd(fd, &bytes);
  ::close(fd);
  if (!read) {
    m_problems.push_back("step " + std::to_string(step) + ": the flushed file " + readFrom + " cannot be read");
    return;
  }
  entry.kind = PowerCutEntry::Kind::File;
  entry.bytes = std::make_shared<const std::string>(std::move(bytes));
  // Added at the end with a step that never goes back, so stateAt can search from the newest
  // flush.
  m_identities[id].data.emplace_back(step, std::move(entry));
}

void PowerCutRecorder::flushListing(std::size_t id, const std::string& relative, const Scan& now, std::uint32_t step)
{
  const std::string prefix = relative.empty() ? std::string() : relative + "/";
  std::map<std::string, std::pair<std::size_t, PowerCutEntry>> names;
  // The map is sorted, so all that lies below the folder stands together from its prefix on. For
  // "a/" both "a/x" and "a/b/c" are met, but "b/c" still holds a slash and is left out: a listing
  // has direct names only. The empty prefix of the root matches every path.
  for (auto it = now.entries.lower_bound(prefix);
       it != now.entries.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    const std::string name = it->first.substr(prefix.size());
    if (name.find('/') == std::string::npos)
      names[name] = it->second;
  }
  m_identities[id].listings.emplace_back(step, std::move(names));
  // A rename between this folder and another is now on the disk whole: the
  // other folder's flushed names take their part of it.
  for (auto it = m_moves.begin(); it != m_moves.end();) {
    if (it->from != id && it->to != id) {
      ++it;
      continue;
    }
    const std::size_t other = it->from == id ? it->to : it->from;
    Identity& folder = m_identities[other];
    // Starts from the names the other folder last had on the disk, not from those it has now: its
    // other changes are still unflushed.
    std::map<std::string, std::pair<std::size_t, PowerCutEntry>> names =
        folder.listings.empty() ? std::map<std::string, std::pair<std::size_t, PowerCutEntry>>()
                                : folder.listings.back().second;
    if (other == it->to) {
      names[it->toName] = {it->id, it->entry};
    } else {
      // The old name goes only if it still stands for the moved file, as another file may have
      // been flushed under that name since. When x moved from a to b and only b is flushed, a
      // loses x here, and no cut after that shows it in both.
      const auto old = names.find(it->fromName);
      if (old != names.end() && old->second.first == it->id)
        names.erase(old);
    }
    folder.listings.emplace_back(step, std::move(names));
    it = m_moves.erase(it);
  }
}

// Serves for the state at begin and for syncfs. A folder with a pending move may first get names
// through the other folder's flush; its own full listing follows under the same step and, being
// later, is the one that counts.
void PowerCutRecorder::flushEverything(const Scan& now, std::uint32_t step)
{
  flushListing(m_rootIdentity, std::string(), now, step);
  for (const auto& [relative, seen] : now.entries) {
    if (seen.second.kind == PowerCutEntry::Kind::File)
      flushData(seen.first, m_root + "/" + relative, step);
    else if (seen.second.kind == PowerCutEntry::Kind::Folder)
      flushListing(seen.first, relative, now, step);
  }
}

bool PowerCutRecorder::begin()
{
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!beginLooking())
      return false;
  }
  // After m_lock is given back: a flush takes the global lock first and m_lock second, so taking
  // them here the other way round could block both. Flushes count only from this point, when the
  // starting state is complete.
  pcSetRecording(nullptr, this);
  return true;
}

// Called with m_lock held. Clears all that an earlier recording left, so a recorder can begin
// again.
bool PowerCutRecorder::beginLooking()
{
  m_identities.clear();
  m_live.clear();
  m_scans.assign(1, Scan());
  m_steps.clear();
  m_lastStep = 0;
  m_flushSteps = 0;
  m_flushesSeen = 0;
  m_problems.clear();
  m_lastLook.clear();
  m_moves.clear();
  if (!look(&m_scans[0]))
    return false;
  // What stands there at the beginning counts as on the disk, under step 0, so every cut from 1 on
  // finds it.
  flushEverything(m_scans[0], 0);
  return true;
}

void PowerCutRecorder::onStep(std::uint32_t step, unsigned kind, const char* path)
{
  std::lock_guard<std::mutex> guard(m_lock);
  // Steps must come as 1, 2, 3 and so on, since each one's look is taken as the state right before
  // it. A gap or a step back is noted as a problem and the recording goes on.
  if (step != m_lastStep + 1) {
    m_problems.push_back("step " + std::to_string(step) + " was told after step " + std::to_string(m_lastStep) +
                         " (steps of two threads at once)");
  }
  // A late step must not turn the number back: flushes are kept under it and have to stay in
  // order.
  m_lastStep = std::max(m_lastStep, step);
  if (kind == FSW_STEP_FLUSH || kind == FSW_STEP_FLUSH_FILE_SYSTEM)
    ++m_flushSteps;
  // Steps count from 1 while look 0 is the beginning: step 3 goes to m_steps[2] and m_scans[3].
  if (m_steps.size() < step)
    m_steps.resize(step);
  m_steps[step - 1] = PowerCutStep{step, kind, path ? std::string(path) : std::string()};
  if (m_scans.size() <= step)
    m_scans.resize(step + 1);
  if (!look(&m_scans[step]))
    m_problems.push_back("step " + std::to_string(step) + ": the folder " + m_root + " cannot be read");
}

void PowerCutRecorder::beforeFlush(int fd, bool fileSystem)
{
  std::lock_guard<std::mutex> guard(g_powerCutRecordingLock);
  if (g_powerCutRecording)
    g_powerCutRecording->takeFlush(fd, fileSystem);
}

void PowerCutRecorder::takeFlush(int fd, bool fileSystem)
{
  std::lock_guard<std::mutex> guard(m_lock);
  // Counted before it is known whether fd concerns the folder: end only wants to know whether
  // flushes reach the recorder at all.
  ++m_flushesSeen;
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return;
  // The flush belongs with the last step told (its own, or the step before
  // it for a flush that no plan counts): a cut before the next step finds
  // it done.
  Scan now;
  // Also renews m_live, without which a file made since the last step would not be found below.
  if (!look(&now)) {
    m_problems.push_back("after step " + std::to_string(m_lastStep) + ": the folder " + m_root +
                         " cannot be read");
    return;
  }
  if (fileSystem) {
    struct stat root;
    // A syncfs of another file system leaves the folder's unflushed data as it was.
    if (::lstat(m_root.c_str(), &root) == 0 && root.st_dev == st.st_dev)
      flushEverything(now, m_lastStep);
    return;
  }
  const auto it = m_live.find({st.st_dev, st.st_ino});
  if (it == m_live.end())
    return;  // a file outside the folder, or one no name holds
  if (S_ISREG(st.st_mode)) {
    // Opened anew through /proc, because fd may be write-only and reading from it would move the
    // offset the program uses.
    flushData(it->second, "/proc/self/fd/" + std::to_string(fd), m_lastStep);
  } else if (S_ISDIR(st.st_mode) && it->second == m_rootIdentity) {
    flushListing(it->second, std::string(), now, m_lastStep);
  } else if (S_ISDIR(st.st_mode)) {
    // The identity is known but not the path, which flushListing needs to find the names below it.
    for (const auto& [relative, seen] : now.entries) {
      if (seen.first == it->second) {
        flushListing(it->second, relative, now, m_lastStep);
        break;
      }
    }
  }
}

bool PowerCutRecorder::end()
{
  // Unregistered before m_lock is taken, in keeping with the lock order; no flush can add anything
  // after this.
  pcSetRecording(this, nullptr);
  std::lock_guard<std::mutex> guard(m_lock);
  // Without the link option the flushes go past the recorder, and the trees would show data as
  // lost that was in fact flushed.
  if (m_flushSteps > 0 && m_flushesSeen == 0) {
    m_problems.push_back("flush steps came and no flush reached the recorder: is the program linked with "
                         "-Wl,--wrap=fsync,--wrap=syncfs?");
  }
  // One look for the beginning, one before each step and one after the last: 3 steps give looks 0
  // to 4, and cut 4 is the finished folder.
  m_scans.resize(m_steps.size() + 2);
  // A step number never told leaves its look to the one before it.
  for (std::size_t n = 1; n <= m_steps.size(); ++n) {
    if (!m_scans[n].taken) {
      m_problems.push_back("step " + std::to_string(n) + " was never told");
      m_scans[n] = m_scans[n - 1];
    }
  }
  return look(&m_scans[m_steps.size() + 1]);
}

std::vector<std::string> PowerCutRecorder::problems() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_problems;
}

// Cut n is a loss of power right before step n, so what was flushed under steps below n is on the
// disk. A cut outside the recorded looks gives an empty tree.
PowerCutTree PowerCutRecorder::stateAt(std::uint32_t cut, PowerCutModel model) const
{
  std::lock_guard<std::mutex> guard(m_lock);
  PowerCutTree tree;
  if (cut < 1 || cut >= m_scans.size())
    return tree;
  // A file as its last flush before the cut left it; one never flushed is
  // empty, with the mode and time of its entry.
  const auto fileAt = [&](std::size_t id, const PowerCutEntry& seen) {
    const Identity& identity = m_identities[id];
    // The newest flush under a step before the cut wins. With flushes under steps 0, 2 and 5, cut
    // 5 gives the data of step 2 and cut 6 that of step 5.
    for (auto it = identity.data.rbegin(); it != identity.data.rend(); ++it) {
      if (it->first < cut)
        return it->second;
    }
    PowerCutEntry empty = seen;
    empty.bytes = pcNoBytes();
    return empty;
  };
  if (model == PowerCutModel::RenamesKept) {
    // Names, folders and links are as the look at the cut saw them; only the files' data falls
    // back to the last flush. A file renamed into place without a flush thus shows up empty.
    for (const auto& [relative, seen] : m_scans[cut].entries) {
      tree[relative] = seen.second.kind == PowerCutEntry::Kind::File ? fileAt(seen.first, seen.second) : seen.second;
    }
    return tree;
  }
  // Only what was flushed: from the folder's last flushed names down. A
  // folder whose flushes put it under two names appears under both.
  std::function<void(std::size_t, const std::string&, int)> walk = [&](std::size_t id, const std::string& prefix,
                                                                       int depth) {
    const Identity& folder = m_identities[id];
    const std::map<std::string, std::pair<std::size_t, PowerCutEntry>>* names = nullptr;
    for (auto it = folder.listings.rbegin(); it != folder.listings.rend() && !names; ++it) {
      if (it->first < cut)
        names = &it->second;
    }
    // A folder never flushed stays in the tree but empty. The depth bound ends the walk should
    // listings of different times put a folder below itself.
    if (!names || depth > 64)
      return;
    for (const auto& [name, seen] : *names) {
      const std::string path = prefix + name;
      if (seen.second.kind == PowerCutEntry::Kind::File) {
        tree[path] = fileAt(seen.first, seen.second);
      } else {
        tree[path] = seen.second;
        if (seen.second.kind == PowerCutEntry::Kind::Folder)
          walk(seen.first, path + "/", depth + 1);
      }
    }
  };
  walk(m_rootIdentity, std::string(), 0);
  return tree;
}

// ---------------------------------------------------------------------------
// Trees on the disk

bool writePowerCutTree(const PowerCutTree& tree, const std::string& folder, PowerCutStoreCache* cache)
{
  // What stands there and is as the tree has it stays (most of a folder
  // between one cut's tree and the next): each name made and removed again
  // is a change of the disk's metadata, dear on a busy machine.
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    pcRemoveTree(folder);
    if (::mkdir(folder.c_str(), 0700) != 0)
      return false;
  }
  (void)::chmod(folder.c_str(), 0700);
  std::map<std::string, PowerCutEntry> standing;  // (files without their bytes)
  (void)pcWalk(folder, [&](const std::string& relative, const struct stat& entry, const std::string&) {
    if (S_ISDIR(entry.st_mode))
      (void)::chmod((folder + "/" + relative).c_str(), 0700);
    // A socket or pipe has no place in a tree, so it is removed at once and not listed as
    // standing.
    PowerCutEntry seen;
    if (pcEntryOf(entry, &seen))
      standing[relative] = seen;
    else
      pcRemoveTree(folder + "/" + relative);
  });
  std::set<std::string> kept;
  // Backwards, so what lies in a folder is settled before the folder itself.
  for (auto it = standing.rbegin(); it != standing.rend(); ++it) {
    const std::string path = folder + "/" + it->first;
    const auto wanted = tree.find(it->first);
    bool same = false;
    if (wanted != tree.end() && it->second.kind == PowerCutEntry::Kind::Folder) {
      // The kind is enough for a folder: its names are compared one by one, and its mode and time
      // are set at the end in any case.
      same = wanted->second.kind == PowerCutEntry::Kind::Folder;
    } else if (wanted != tree.end() && wanted->second.kind == PowerCutEntry::Kind::Link) {
      char target[PATH_MAX];
      // Fails when a file stands where the tree wants a link, which leaves same false and has the
      // file removed.
      const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
      same = n >= 0 && std::string(target, static_cast<std::size_t>(n)) == wanted->second.data();
    } else if (wanted != tree.end() && wanted->second.kind == PowerCutEntry::Kind::File) {
      std::string bytes;
      // The size is compared first, so a file of another length is not read at all. With a cache,
      // bytes holds the file's hex digest, not its content, and the wanted side's digest is worked
      // out once for each shared string. A file that cannot be read counts as different and is
      // made anew.
      same = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
             static_cast<std::size_t>(st.st_size) == wanted->second.data().size() &&
             (cache ? pcDigestFile(path, &bytes) && bytes == cache->digestOf(pcBytesOf(wanted->second))
                    : pcReadFile(path, &bytes) && bytes == wanted->second.data());
    }
    if (same)
      kept.insert(it->first);
    else
      pcRemoveTree(path);
  }
  bool ok = true;
  // In sorted order a folder comes before the names in it, so it exists by the time they are made.
  for (const auto& [relative, entry] : tree) {
    if (kept.count(relative) != 0)
      continue;
    const std::string path = folder + "/" + relative;
    switch (entry.kind) {
    case PowerCutEntry::Kind::Folder:
      // The call stands before ok, so one failure does not keep the remaining entries from being
      // made.
      ok = ::mkdir(path.c_str(), 0700) == 0 && ok;
      break;
    case PowerCutEntry::Kind::Link:
      ok = ::symlink(entry.data().c_str(), path.c_str()) == 0 && ok;
      break;
    case PowerCutEntry::Kind::File: {
      // The name must be free, as what differed was removed above; O_EXCL turns anything still
      // there into a failure instead of writing into it.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      ok = fd >= 0 && pcWriteAll(fd, entry.data()) && ok;
      if (fd >= 0)
        ::close(fd);
      break;
    }
    }
  }
  // Modes and times last, the deepest first: a folder's time changes with
  // every name made in it, and a read-only folder takes no more names. A
  // file or link that stayed with its mode and time keeps them.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    const std::string path = folder + "/" + it->first;
    const PowerCutEntry& entry = it->second;
    const auto stood = standing.find(it->first);
    if (entry.kind != PowerCutEntry::Kind::Folder && kept.count(it->first) != 0 && stood != standing.end() &&
        stood->second.mode == entry.mode && stood->second.mtimeSeconds == entry.mtimeSeconds &&
        stood->second.mtimeNanoseconds == entry.mtimeNanoseconds) {
      continue;
    }
    const struct timespec times[2] = {{entry.mtimeSeconds, entry.mtimeNanoseconds},
                                      {entry.mtimeSeconds, entry.mtimeNanoseconds}};
    // The time is set on the link itself, not on its target. A link's mode is not set, and a
    // failure here does not count.
    if (entry.kind == PowerCutEntry::Kind::Link) {
      (void)::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
      continue;
    }
    // The entries below a folder are done by now, so a mode that closes it blocks nothing. Setting
    // given times needs the owner, not write permission, so it still works after a read-only mode.
    ok = ::chmod(path.c_str(), entry.mode) == 0 && ok;
    ok = ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 && ok;
  }
  return ok;
}

bool readPowerCutTree(const std::string& folder, PowerCutTree* tree, PowerCutStoreCache* cache)
{
  tree->clear();
  bool ok = true;
  const bool walked = pcWalk(folder, [&](const std::string& relative, const struct stat& status,
                                         const std::string& target) {
    PowerCutEntry entry;
    if (!pcEntryOf(status, &entry))
      return;
    if (entry.kind == PowerCutEntry::Kind::Link) {
      entry.bytes = std::make_shared<const std::string>(target);
    } else if (entry.kind == PowerCutEntry::Kind::File) {
      const std::string path = folder + "/" + relative;
      std::string digest;
      // Content met before is shared with the string the cache holds, so equal files across many
      // trees take memory once.
      if (cache && pcDigestFile(path, &digest))
        entry.bytes = cache->held(digest);
      if (!entry.bytes) {
        std::string bytes;
        // A file that cannot be read makes the answer false but still gets its entry, so the tree
        // names it.
        ok = pcReadFile(path, &bytes) && ok;
        entry.bytes = std::make_shared<const std::string>(std::move(bytes));
        if (cache && !digest.empty())
          cache->hold(entry.bytes, digest);
      }
    }
    (*tree)[relative] = std::move(entry);
  });
  return walked && ok;
}

// ---------------------------------------------------------------------------
// Recordings on the disk
//
// <store>/blobs/<sha-256>   the bytes of files and link targets
// <store>/trees/<id>        one line an entry: "<F|D|L> <mode, octal>
//                           <seconds> <nanoseconds> <blob or -> <path>",
//                           the path percent-encoded; id: its SHA-256
// <store>/cuts              "<cut> <model key> <tree> <step kind or ->
//                           <step path or ->" a line
// <store>/problems          the recorder's problems, one a line

namespace {

// Problems carry paths, and a path may hold a line break, which would split one problem into two
// when loaded.
std::string pcOneLine(std::string text)
{
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

std::shared_ptr<const std::string> PowerCutStoreCache::blob(const std::string& store, const std::string& digest)
{
  // Makes an empty slot for a digest not seen yet. If the blob cannot be read the slot stays null,
  // and the next call tries again.
  std::shared_ptr<const std::string>& known = m_blobs[digest];
  if (!known) {
    std::string bytes;
    if (!pcReadFile(store + "/blobs/" + digest, &bytes))
      return nullptr;
    known = std::make_shared<const std::string>(std::move(bytes));
    m_digests[known.get()] = {known, digest};
  }
  return known;
}

std::shared_ptr<const std::string> PowerCutStoreCache::held(const std::string& digest) const
{
  const auto it = m_blobs.find(digest);
  return it == m_blobs.end() ? nullptr : it->second;
}

void PowerCutStoreCache::hold(const std::shared_ptr<const std::string>& bytes, const std::string& digest)
{
  m_blobs.emplace(digest, bytes);
  // The string is kept along with its digest: were it freed, a new string could get the same
  // address and be answered the old digest.
  m_digests[bytes.get()] = {bytes, digest};
}

// Hashes once for each string object, found by its address; two equal strings held apart are each
// hashed. bytes must not be null.
const std::string& PowerCutStoreCache::digestOf(const std::shared_ptr<const std::string>& bytes)
{
  auto& known = m_digests[bytes.get()];
  if (!known.first) {
    known.first = bytes;
    known.second = pcSha256(*bytes);
  }
  return known.second;
}

namespace {

std::string pcDigestOf(const PowerCutEntry& entry, PowerCutStoreCache* cache)
{
  return cache ? cache->digestOf(pcBytesOf(entry)) : pcSha256(entry.data());
}

}  // namespace

// Needs the blobs and trees folders to exist. The map's order makes the text, and so the id, the
// same for equal trees, times included.
bool storePowerCutTree(const PowerCutTree& tree, const std::string& store, std::string* id,
                       PowerCutStoreCache* cache)
{
  std::ostringstream text;
  for (const auto& [relative, entry] : tree) {
    std::string blob = "-";
    if (entry.kind != PowerCutEntry::Kind::Folder) {
      blob = pcDigestOf(entry, cache);
      const std::string path = store + "/blobs/" + blob;
      struct stat st;
      // A blob is named by its content, so one that exists already is not written again and equal
      // files share it.
      if (::stat(path.c_str(), &st) != 0 && !pcWriteFile(path, entry.data()))
        return false;
    }
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", entry.mode);
    text << pcKindLetter(entry.kind) << ' ' << mode << ' ' << entry.mtimeSeconds << ' ' << entry.mtimeNanoseconds
         << ' ' << blob << ' ' << pcEncode(relative) << '\n';
  }
  *id = pcSha256(text.str());
  const std::string path = store + "/trees/" + *id;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 || pcWriteFile(path, text.str());
}

// Leaves the times out, unlike the stored tree's id: two trees that differ only in times have the
// same key. It is no name in the store.
std::string powerCutTreeKey(const PowerCutTree& tree, PowerCutStoreCache* cache)
{
  std::ostringstream text;
  for (const auto& [relative, entry] : tree) {
    text << pcKindLetter(entry.kind) << ' ' << entry.mode << ' '
         << (entry.kind == PowerCutEntry::Kind::Folder ? std::string("-") : pcDigestOf(entry, cache)) << ' '
         << pcEncode(relative) << '\n';
  }
  return pcSha256(text.str());
}

// Belongs after the recorder's end, which adds the look after the last step and fills the gaps.
bool savePowerCutRecording(const PowerCutRecorder& recorder, const std::string& store)
{
  // The empty name is the store itself, made before the two folders in it. Folders that exist
  // already are used as they are.
  for (const char* sub : {"", "/blobs", "/trees"}) {
    const std::string path = store + sub;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  std::vector<PowerCutStoredCut> cuts;
  // One cache for all cuts: their trees share the strings of unchanged files, which are thus
  // hashed once.
  PowerCutStoreCache cache;
  const std::vector<PowerCutStep>& steps = recorder.steps();
  for (std::uint32_t cut = 1; cut <= recorder.cutPoints(); ++cut) {
    for (const PowerCutModel model : {PowerCutModel::OnlyFlushed, PowerCutModel::RenamesKept}) {
      PowerCutStoredCut stored;
      stored.cut = cut;
      stored.model = model;
      if (!storePowerCutTree(recorder.stateAt(cut, model), store, &stored.tree, &cache))
        return false;
      // The cut after the last step has no step of its own and is stored with an empty kind and
      // path.
      const PowerCutStep* step = cut <= steps.size() ? &steps[cut - 1] : nullptr;
      stored.stepKind = step ? fsw_stepKindName(step->kind) : "";
      stored.stepPath = step ? step->path : std::string();
      cuts.push_back(std::move(stored));
    }
  }
  std::string problems;
  for (const std::string& problem : recorder.problems())
    problems += pcOneLine(problem) + "\n";
  return savePowerCutCuts(store, cuts) && pcWriteFile(store + "/problems", problems);
}

bool savePowerCutCuts(const std::string& store, const std::vector<PowerCutStoredCut>& cuts)
{
  std::ostringstream lines;
  for (const PowerCutStoredCut& cut : cuts) {
    // Fields are split at spaces when read, so an empty one needs the "-". A cut after the last of
    // 3 steps reads "4 flushed", its tree, then "- -".
    lines << cut.cut << ' ' << powerCutModelKey(cut.model) << ' ' << cut.tree << ' '
          << (cut.stepKind.empty() ? std::string("-") : cut.stepKind) << ' '
          << (cut.stepPath.empty() ? std::string("-") : pcEncode(cut.stepPath)) << '\n';
  }
  return pcWriteFile(store + "/cuts", lines.str());
}

bool loadPowerCutCuts(const std::string& store, std::vector<PowerCutStoredCut>* cuts, std::vector<std::string>* problems)
{
  cuts->clear();
  problems->clear();
  std::string text;
  if (!pcReadFile(store + "/cuts", &text))
    return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    PowerCutStoredCut cut;
    std::string model;
    std::string path;
    // A line with a missing field or a bad number ends the loading; the cuts read before it stay
    // in the list.
    if (!(fields >> cut.cut >> model >> cut.tree >> cut.stepKind >> path))
      return false;
    cut.model = model == powerCutModelKey(PowerCutModel::OnlyFlushed) ? PowerCutModel::OnlyFlushed
                                                                      : PowerCutModel::RenamesKept;
    if (cut.stepKind == "-")
      cut.stepKind.clear();
    cut.stepPath = path == "-" ? std::string() : pcDecode(path);
    cuts->push_back(std::move(cut));
  }
  // A store without a problems file still loads, with no problems listed.
  if (pcReadFile(store + "/problems", &text)) {
    std::istringstream problemLines(text);
    while (std::getline(problemLines, line)) {
      if (!line.empty())
        problems->push_back(line);
    }
  }
  return true;
}

bool loadPowerCutTree(const std::string& store, const std::string& id, PowerCutTree* tree,
                      PowerCutStoreCache* cache)
{
  tree->clear();
  std::string text;
  if (!pcReadFile(store + "/trees/" + id, &text))
    return false;
  std::istringstream lines(text);
  std::string line;
  // Used when the caller gives no cache, so equal files within this tree still share one string.
  // The entries hold the strings themselves, which outlive it.
  PowerCutStoreCache own;
  PowerCutStoreCache& blobs = cache ? *cache : own;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind;
    std::string mode;
    std::string blob;
    std::string path;
    PowerCutEntry entry;
    if (!(fields >> kind >> mode >> entry.mtimeSeconds >> entry.mtimeNanoseconds >> blob >> path))
      return false;
    entry.kind = kind == "D" ? PowerCutEntry::Kind::Folder
                             : (kind == "L" ? PowerCutEntry::Kind::Link : PowerCutEntry::Kind::File);
    // Read as octal, the way it was stored: "640" gives 416, which is 0640.
    entry.mode = static_cast<std::uint32_t>(std::stoul(mode, nullptr, 8));
    if (blob != "-") {
      entry.bytes = blobs.blob(store, blob);
      // A blob that cannot be read fails the whole load, and the entries read so far stay in tree.
      if (!entry.bytes)
        return false;
    }
    (*tree)[pcDecode(path)] = std::move(entry);
  }
  return true;
}

#pragma once

// Power-cut models over the fault plan of fsw_faultinject.h (tests and the
// power-cut driver only). A recorder follows an operation's file steps below
// one folder and builds, for a power cut just before any of its steps (or
// after the last), the folder each of two models of the disk leaves:
//
// - PowerCutModel::OnlyFlushed: a file's data reaches the disk only through
//   a flush of that file (fsw_flush, fsw_flushFile), a name change (create,
//   rename, unlink, mkdir, rmdir) only through a flush of its folder
//   (fsw_flushDir, fsw_flushDirOf); fsw_flushFileSystem flushes everything.
//   A folder holds the names of its last flush, each naming the file it
//   named then (a rename not yet flushed leaves the old name with the old
//   file); a file holds the data of its last flush (one never flushed since
//   it was made is empty).
// - PowerCutModel::RenamesKept: every name as it stood at the cut, each file
//   with the data of its last flush (ext4's delayed allocation: the empty
//   file after a rename whose data was never flushed).
//
// A rename from one folder into another is one name change: it reaches the
// disk whole with the first flush of either folder (as a journaled file
// system commits it), and until then both folders hold their old names.
//
// Everything below the folder when the recording begins counts as flushed.
// Files and folders are known by identity (device and inode, followed while
// any name holds them; an inode that comes back after it had no name is a
// new file): the recorder looks at the whole folder before every step (the
// plan's callback runs before its step), and at every flush. Flushes are
// taken where they reach the system: a program that links the recorder has
// fsync and syncfs wrapped for it (the link option comes with the library),
// so that a flush through a handle (whose step carries no path) and the
// flushes of a way back that no plan counts (FswFaultExemptScope) are seen
// like the rest; each belongs with the last step told before it. Changes
// made without a step (a folder made outside fsw, say) are seen at the next
// look, and reach the disk only through a flush like any other.
//
// Steps whose callbacks ran out of their order (two threads at once), and
// flush steps without a flush reaching the recorder (a program linked
// without the wrapping), are told in problems().
//
// Threads: the callback and the flushes may come on any thread (one at a
// time: the recorder holds a lock); begin, end and the queries belong to
// the caller's thread, while no plan with the recorder is installed. One
// recorder records at a time in a process (from begin to end).

#include "fsw_faultinject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class PowerCutModel { OnlyFlushed, RenamesKept };

// "only what was flushed", "renames kept".
const char* powerCutModelName(PowerCutModel model);
// The short key of a model in a stored recording: "flushed", "renames".
const char* powerCutModelKey(PowerCutModel model);

// One entry of a folder as a cut leaves it. Folders carry no bytes; a link
// carries its target.
struct PowerCutEntry
{
  enum class Kind { File, Folder, Link };
  Kind kind = Kind::File;
  std::uint32_t mode = 0644;  // permission bits
  std::int64_t mtimeSeconds = 0;
  std::int64_t mtimeNanoseconds = 0;
  std::shared_ptr<const std::string> bytes;

  const std::string& data() const;
  bool operator==(const PowerCutEntry& other) const;
  bool operator!=(const PowerCutEntry& other) const { return !(*this == other); }
};

// A folder's entries by their path relative to it ("a", "a/b"), the folder
// itself left out.
using PowerCutTree = std::map<std::string, PowerCutEntry>;

// One counted step as the plan told it.
struct PowerCutStep
{
  std::uint32_t number = 0;
  unsigned kind = 0;
  std::string path;  // empty for a step on a handle
};

class PowerCutRecorder
{
public:
  // root: an absolute folder; only what lies below it is modelled.
  explicit PowerCutRecorder(std::string root);
  ~PowerCutRecorder();
  PowerCutRecorder(const PowerCutRecorder&) = delete;
  PowerCutRecorder& operator=(const PowerCutRecorder&) = delete;

  // Takes the folder as it stands before the operation (all of it flushed).
  // False when it cannot be read.
  bool begin();
  // Sets plan's onStep and context to the recorder's; the rest of the plan
  // is the caller's (its prefix must take in every step below root).
  void attach(fsw_faultPlan* plan);
  // Takes the folder after the operation's last step (the plan removed).
  bool end();

  // The counted steps, in their order.
  const std::vector<PowerCutStep>& steps() const { return m_steps; }
  // Cut points: 1 .. steps().size() + 1; cut n is a power cut just before
  // step n, the last one a cut after the last step.
  std::uint32_t cutPoints() const { return static_cast<std::uint32_t>(m_steps.size()) + 1; }
  // What a power cut at cut leaves below root under model.
  PowerCutTree stateAt(std::uint32_t cut, PowerCutModel model) const;
  // Where the recording is not exact (see above); empty when it is.
  std::vector<std::string> problems() const;

  // Called by the fsync and syncfs wrappers of a program that links the
  // recorder, before the call.
  static void beforeFlush(int fd, bool fileSystem);

private:
  struct Identity;
  struct Scan;
  struct Seen;
  struct Move;

  bool beginLooking();
  void onStep(std::uint32_t step, unsigned kind, const char* path);
  static void stepCallback(void* context, std::uint32_t step, unsigned kind, const char* path);
  void takeFlush(int fd, bool fileSystem);
  bool scan(Scan* out);
  // scan, and the renames across folders since the last look.
  bool look(Scan* out);
  std::size_t identityOf(const Seen& seen);
  void flushData(std::size_t id, const std::string& readFrom, std::uint32_t step);
  void flushListing(std::size_t id, const std::string& relative, const Scan& now, std::uint32_t step);
  void flushEverything(const Scan& now, std::uint32_t step);

  std::string m_root;
  mutable std::mutex m_lock;
  std::vector<Identity> m_identities;
  // Identities that a name held at the last look, by device and inode.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> m_live;
  std::vector<Scan> m_scans;  // [n]: before step n (n >= 1); [steps+1]: after
  std::vector<PowerCutStep> m_steps;
  std::size_t m_rootIdentity = 0;
  std::uint32_t m_lastStep = 0;
  std::vector<Scan> m_lastLook;  // the last look (none before begin)
  std::vector<Move> m_moves;     // renames across folders not yet flushed
  std::uint32_t m_flushSteps = 0;   // flush steps told
  std::uint32_t m_flushesSeen = 0;  // flushes that reached the recorder
  std::vector<std::string> m_problems;
};

// The bytes of a store read once and the digests of bytes taken once, for
// the functions that read, write or keep many trees that share their files:
// a file's bytes are then held once, and a file on the disk is read through
// one buffer to its digest (large allocations that come and go are dear
// under the sanitizers).
class PowerCutStoreCache
{
public:
  // The bytes stored under digest, or null when they cannot be read.
  std::shared_ptr<const std::string> blob(const std::string& store, const std::string& digest);
  // The bytes of digest that the cache holds, or null.
  std::shared_ptr<const std::string> held(const std::string& digest) const;
  // Holds bytes as those of digest.
  void hold(const std::shared_ptr<const std::string>& bytes, const std::string& digest);
  // The SHA-256 of bytes (hex).
  const std::string& digestOf(const std::shared_ptr<const std::string>& bytes);

private:
  std::map<std::string, std::shared_ptr<const std::string>> m_blobs;
  // By the bytes' address: the bytes are held, so the address stays theirs.
  std::map<const std::string*, std::pair<std::shared_ptr<const std::string>, std::string>> m_digests;
};

// Writes tree as folder: folders, files with their bytes, modes and times,
// links; what stands there as the tree has it stays, everything else goes.
// With a cache, a file that stands is judged by its digest. False on any
// failure.
bool writePowerCutTree(const PowerCutTree& tree, const std::string& folder, PowerCutStoreCache* cache = nullptr);
// Reads folder into *tree (links are not followed). With a cache, a file
// whose bytes it holds (by their digest) shares them. False on any failure.
bool readPowerCutTree(const std::string& folder, PowerCutTree* tree, PowerCutStoreCache* cache = nullptr);

// A recording kept in a folder (store): each distinct tree once, named by a
// digest of its entries, their bytes shared, and one line per cut point and
// model.
struct PowerCutStoredCut
{
  std::uint32_t cut = 0;
  PowerCutModel model = PowerCutModel::OnlyFlushed;
  std::string tree;      // the id of its tree in the store
  std::string stepKind;  // the step the cut comes before ("" after the last)
  std::string stepPath;
};

// Keeps tree in store (its bytes once); *id receives its id.
bool storePowerCutTree(const PowerCutTree& tree, const std::string& store, std::string* id,
                       PowerCutStoreCache* cache = nullptr);
// A digest of tree's names, kinds, modes and bytes (times left out).
std::string powerCutTreeKey(const PowerCutTree& tree, PowerCutStoreCache* cache = nullptr);

// Keeps every cut point's tree under both models, and the problems; false
// on a failure to write.
bool savePowerCutRecording(const PowerCutRecorder& recorder, const std::string& store);
// Keeps cuts as the recording's cut points (a recording's lines replaced).
bool savePowerCutCuts(const std::string& store, const std::vector<PowerCutStoredCut>& cuts);
bool loadPowerCutCuts(const std::string& store, std::vector<PowerCutStoredCut>* cuts,
                      std::vector<std::string>* problems);
bool loadPowerCutTree(const std::string& store, const std::string& id, PowerCutTree* tree,
                      PowerCutStoreCache* cache = nullptr);

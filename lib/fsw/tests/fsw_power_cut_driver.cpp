/*
 * Tests what a power cut leaves behind: one operation is recorded in a child program, and the
 * folder as it stood at chosen cut points is rebuilt, recovered and started again. The text the
 * child prints is parsed into states, and each state after a cut is compared with those before and
 * after the operation to give a verdict. The parent and its children share data only through a
 * work directory: the starting tree, the one folder they run in, and the store with the recording
 * and the recovery results. The order matters: prepare, record, take both reference states, narrow
 * the cuts, recover them, then judge. Verdicts are kept by tree key, so cuts that end alike share
 * one start.
 */
#include "fsw_power_cut_driver.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

// A child that runs longer than this hangs: it is killed, and the table
// fails.
constexpr std::chrono::minutes kPcdChildBound{10};

// The cut points a spread takes evenly (besides the first, the last and
// those about a rename or a deletion).
constexpr std::uint32_t kPcdEvenCuts = 2;

// The digest of no bytes (a file the cut left empty).
constexpr const char* kPcdEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// A failed fork, a signal and a passed bound all leave -1, and a child that could not be set up or
// executed gives 127, so callers need only test for 0.
struct PcdRun
{
  int status = -1;  // the exit status; -1 when it did not end by itself
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string pcdRead(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Runs child with args, its output into files of work; bounded.
PcdRun pcdRun(const std::string& child, const std::vector<std::string>& args, const std::string& work)
{
  PcdRun run;
  const std::string out = work + "/child.out";
  const std::string err = work + "/child.err";
  // argv points into the strings of this vector, so it must not change once the pointers are
  // taken. Both are built before the fork, which leaves the child nothing to allocate.
  std::vector<std::string> all{child};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all)
    argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0)
    return run;
  if (pid == 0) {
    // The output files are opened before the chdir, while paths still resolve as they do in the
    // parent. The child program is resolved after it, so a relative program path would be looked
    // up from work. O_CLOEXEC drops the two extra descriptors at exec; the copies made by dup2
    // stay open.
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::chdir(work.c_str()) != 0)
      ::_exit(127);
    ::execv(child.c_str(), argv.data());
    ::_exit(127);
  }
  // Polls instead of blocking, so that a hanging child can be noticed; the steady clock keeps
  // changes of the wall clock out of the bound.
  const auto bound = std::chrono::steady_clock::now() + kPcdChildBound;
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Still running at the bound: the second waitpid blocks until the killed child is reaped, so it
  // is no longer writing when its output is read. The status stays -1.
  if (ended == 0) {
    (void)::kill(pid, SIGKILL);
    (void)::waitpid(pid, &status, 0);
  } else if (ended == pid && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  // Read whatever the outcome, so a failure can quote the output. The next run in the same work
  // directory truncates both files, so runs there must not overlap.
  run.out = pcdRead(out);
  run.err = pcdRead(err);
  return run;
}

// Keeps the end of a long text, its last 1500 bytes, and marks the cut with dots.
std::string pcdTail(const std::string& text)
{
  return text.size() > 1500 ? "..." + text.substr(text.size() - 1500) : text;
}

// The arguments are named without the program's path: "the child <operation> <folder> state detail
// run ended with status 1:", then the tail of its error output.
std::string pcdDescribe(const std::vector<std::string>& args, const PcdRun& run)
{
  std::string line = "the child";
  for (const std::string& arg : args)
    line += " " + arg;
  return line + " ended with " + (run.status < 0 ? std::string("no exit (killed or bound passed)")
                                                 : "status " + std::to_string(run.status)) +
         ":\n" + pcdTail(run.err);
}

// The user's state as "state detail" prints it.
struct PcdState
{
  std::vector<std::string> lines;               // all but "state"
  std::string digest;                           // "state <digest>"
  std::map<std::string, std::string> files;     // path -> digest
  std::set<std::string> folders;
  std::map<std::string, std::string> others;    // "memory <name>" -> value, ...

  // Compares the lines in the order they were printed, and not the digest. The child must
  // therefore list its items in a stable order, or equal states would count as different.
  bool operator==(const PcdState& other) const { return lines == other.lines; }
};

// Splits each line at its first and last blank, so names may hold blanks: "file a b.txt 9f" gives
// the path "a b.txt" and the digest "9f". The last field itself must hold none, or its front part
// would end up in the name.
PcdState pcdStateOf(const std::string& out)
{
  PcdState state;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t first = line.find(' ');
    const std::size_t last = line.rfind(' ');
    if (first == std::string::npos)
      continue;
    const std::string kind = line.substr(0, first);
    // A digest that is set also tells callers that the state was printed to its end; it stays
    // empty when the child stopped earlier.
    if (kind == "state") {
      // (what follows is the operation's run in the same start)
      state.digest = line.substr(first + 1);
      break;
    }
    // (the program's own output, its log lines, is no part of the state)
    if (kind != "file" && kind != "folder" && kind != "memory" && kind != "value" && kind != "setting")
      continue;
    state.lines.push_back(line);
    if (kind == "folder")
      state.folders.insert(line.substr(first + 1));
    else if (kind == "file" && last > first)
      state.files[line.substr(first + 1, last - first - 1)] = line.substr(last + 1);
    else if (last > first)
      state.others[line.substr(0, last)] = line.substr(last + 1);
  }
  return state;
}

// "a/b/c.txt" gives "a/b", and a bare "c.txt" gives ".", so files at the top form a part of their
// own.
std::string pcdFolderOf(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Finds the losses first, for any state, and splits the state into parts only when it equals
// neither reference. If the references are equal, a matching state is both all old and all new.
PowerCutVerdict pcdJudge(const PcdState& now, const PcdState& before, const PcdState& after)
{
  PowerCutVerdict verdict;
  verdict.allOld = now == before;
  verdict.allNew = now == after;
  const auto digestIn = [](const std::map<std::string, std::string>& files, const std::string& path) {
    const auto it = files.find(path);
    return it == files.end() ? std::string() : it->second;
  };
  // Empty or torn: bytes that neither state held at that name.
  for (const auto& [path, digest] : now.files) {
    // An empty string stands for a file that is not there, which works because a listed file
    // carries a digest.
    const std::string old = digestIn(before.files, path);
    const std::string made = digestIn(after.files, path);
    if (old.empty() && made.empty()) {
      verdict.leftOver.push_back(path);
    } else if (digest != old && digest != made) {
      // Either state's bytes are accepted here, even when the rest of the folder is on the other
      // side. "(empty)" is reached only when neither state held an empty file at that name.
      verdict.lost.push_back(path + (digest == kPcdEmptyDigest ? " (empty)" : " (torn)"));
    }
  }
  for (const std::string& folder : now.folders) {
    if (before.folders.count(folder) == 0 && after.folders.count(folder) == 0)
      verdict.leftOver.push_back(folder + "/");
  }
  // Gone: a file that both states hold, or bytes both hold (under any of
  // their names there: an item moved).
  std::map<std::string, std::set<std::string>> namesOf;
  // Collects every name a digest has in either reference. For a move of a.txt to b.txt, its bytes
  // may then be found under a.txt or b.txt.
  for (const PcdState* state : {&before, &after}) {
    for (const auto& [path, digest] : state->files)
      namesOf[digest].insert(path);
  }
  std::set<std::string> kept;
  for (const auto& [path, digest] : before.files) {
    if (after.files.count(path) != 0 && now.files.count(path) == 0)
      verdict.lost.push_back(path + " (gone)");
    bool inAfter = false;
    for (const auto& other : after.files)
      inAfter = inAfter || other.second == digest;
    // Empty files all share one digest, so finding it somewhere would say nothing about a
    // particular file.
    if (inAfter && digest != kPcdEmptyDigest)
      kept.insert(digest);
  }
  for (const std::string& digest : kept) {
    bool found = false;
    for (const std::string& name : namesOf[digest])
      found = found || digestIn(now.files, name) == digest;
    if (!found)
      verdict.lost.push_back(*namesOf[digest].begin() + " (its bytes gone)");
  }
  // Two digests can yield the same text: when a and b swap their bytes and both are lost, each is
  // reported under "a", the first of its names.
  std::sort(verdict.lost.begin(), verdict.lost.end());
  verdict.lost.erase(std::unique(verdict.lost.begin(), verdict.lost.end()), verdict.lost.end());
  if (verdict.allOld || verdict.allNew)
    return verdict;
  // The parts of a mixed state: each folder's files, and each other item.
  std::map<std::string, std::pair<bool, bool>> parts;  // part -> (as old, as new)
  // A part begins as both old and new, and each item can only take one of these away. A folder
  // with one file as before and another as after thus ends as "neither".
  const auto mark = [&parts](const std::string& part, bool asOld, bool asNew) {
    auto it = parts.emplace(part, std::make_pair(true, true)).first;
    it->second.first = it->second.first && asOld;
    it->second.second = it->second.second && asNew;
  };
  // Taking the names from all three states makes a missing file count too: its empty digest
  // differs from that of the state that holds it. Folders without files form no part.
  std::set<std::string> paths;
  for (const PcdState* state : {&now, &before, &after}) {
    for (const auto& file : state->files)
      paths.insert(file.first);
  }
  for (const std::string& path : paths) {
    const std::string digest = digestIn(now.files, path);
    mark(pcdFolderOf(path), digest == digestIn(before.files, path), digest == digestIn(after.files, path));
  }
  std::set<std::string> others;
  for (const PcdState* state : {&now, &before, &after}) {
    for (const auto& other : state->others)
      others.insert(other.first);
  }
  for (const std::string& key : others) {
    // An item that is not listed compares as "-", so one that appears or vanishes counts as a
    // change.
    const auto value = [&key](const PcdState& state) {
      const auto it = state.others.find(key);
      return it == state.others.end() ? std::string("-") : it->second;
    };
    mark(key, value(now) == value(before), value(now) == value(after));
  }
  for (const auto& [part, as] : parts) {
    if (as.first && as.second)
      continue;  // the same before and after
    verdict.parts.push_back(part + "=" + (as.first ? "old" : (as.second ? "new" : "neither")));
  }
  return verdict;
}

// tree is the id under which the recovered folder was stored, used to load it again; key tells
// whether two recovered folders hold the same.
struct PcdRecovered
{
  std::string tree;
  std::string key;
  bool idempotent = true;
};

// Reads what recoverEachPowerCutTree writes, one line for each tree: the cut's tree, the stored
// id, the key, then 1 or 0. A missing file reads as empty and so fails, as does a line short of a
// field.
bool pcdLoadRecovered(const std::string& store, std::map<std::string, PcdRecovered>* recovered)
{
  std::istringstream in(pcdRead(store + "/recovered"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tree;
    PcdRecovered to;
    int idempotent = 1;
    if (!(fields >> tree >> to.tree >> to.key >> idempotent))
      return false;
    to.idempotent = idempotent != 0;
    (*recovered)[tree] = to;
  }
  return !recovered->empty();
}

}  // namespace

// A mixed state is not clean even with nothing lost or left over, since the operation is then only
// partly visible.
bool PowerCutVerdict::clean() const
{
  return (allOld || allNew) && lost.empty() && leftOver.empty();
}

std::string PowerCutVerdict::text() const
{
  std::string line = allOld ? "all old" : (allNew ? "all new" : "mixed");
  const auto add = [&line](const char* what, const std::vector<std::string>& items) {
    if (items.empty())
      return;
    line += std::string("; ") + what + ":";
    // Names at most eight items and counts the rest: eleven items end in "(+3 more)".
    for (std::size_t i = 0; i < items.size() && i < 8; ++i)
      line += " " + items[i];
    if (items.size() > 8)
      line += " (+" + std::to_string(items.size() - 8) + " more)";
  };
  add("lost", lost);
  add("left over", leftOver);
  add("parts", parts);
  return line;
}

// Works on text alone and starts no child. Texts without any state line compare as equal.
PowerCutVerdict judgePowerCutState(const std::string& now, const std::string& before, const std::string& after)
{
  return pcdJudge(pcdStateOf(now), pcdStateOf(before), pcdStateOf(after));
}

// Only an unset or empty variable or exactly "0" gives the spread; "false" would still ask for
// every cut.
PowerCutSweep powerCutSweepFromEnvironment()
{
  const char* full = std::getenv("ZV_POWER_CUT_FULL");
  return full && *full && std::strcmp(full, "0") != 0 ? PowerCutSweep::Every : PowerCutSweep::Spread;
}

// Example with cuts 1 to 9, renames at steps 3 and 6, and evenEvery 5: the ends give 1 and 9, the
// even spread 1 and 6, the renames 3, 4, 6 and 7, so 1, 3, 4, 6, 7, 9 are judged.
std::vector<std::uint32_t> powerCutCutsToJudge(const std::vector<PowerCutStoredCut>& cuts, PowerCutSweep sweep,
                                               std::uint32_t evenEvery)
{
  // Sets merge the entries both models have for one cut number, and yield the numbers in ascending
  // order, which the caller's binary search needs.
  std::set<std::uint32_t> all;
  std::set<std::uint32_t> picked;
  for (const PowerCutStoredCut& cut : cuts)
    all.insert(cut.cut);
  if (all.empty())
    return {};
  if (sweep == PowerCutSweep::Every)
    return std::vector<std::uint32_t>(all.begin(), all.end());
  picked.insert(*all.begin());
  picked.insert(*all.rbegin());
  std::set<std::uint32_t> nameChanges;
  for (const PowerCutStoredCut& cut : cuts) {
    // A cut carries the step it comes before, so cut n shows the folder without step n, and cut n
    // + 1 with it.
    if (cut.stepKind == fsw_stepKindName(FSW_STEP_RENAME) || cut.stepKind == fsw_stepKindName(FSW_STEP_DELETE))
      nameChanges.insert(cut.cut);
    if (evenEvery != 0 && (cut.cut - 1) % evenEvery == 0)
      picked.insert(cut.cut);
  }
  if (!nameChanges.empty()) {
    for (const std::uint32_t step : {*nameChanges.begin(), *nameChanges.rbegin()}) {
      picked.insert(step);
      // The following cut is taken only if the recording has it, so no number is returned that has
      // no stored cut.
      if (all.count(step + 1) != 0)
        picked.insert(step + 1);
    }
  }
  return std::vector<std::uint32_t>(picked.begin(), picked.end());
}

// Stops early, with the table as far as it got, when a stage that later ones build on fails;
// problems that still allow judging are only added to failures.
PowerCutTable runPowerCutTable(const std::string& child, const std::string& operation, const std::string& work,
                               PowerCutSweep sweep)
{
  PowerCutTable table;
  table.operation = operation;
  // start keeps the prepared tree, and run is the one path every later child works in, so that the
  // recorded absolute paths stay valid there.
  const std::string start = work + "/start";
  const std::string folder = work + "/run";
  const std::string store = work + "/store";
  const auto call = [&](const std::string& where, const std::vector<std::string>& rest, PcdRun* run) {
    std::vector<std::string> args{operation, where};
    args.insert(args.end(), rest.begin(), rest.end());
    *run = pcdRun(child, args, work);
    if (run->status == 0)
      return true;
    table.failures.push_back(pcdDescribe(args, *run));
    return false;
  };
  // A start, its state, and the operation again from there: the state, and
  // whether that run worked (the failure is told by the caller).
  const auto startAndRun = [&](PcdState* state, std::string* failure) {
    // The child prints the state before it runs the operation again, so a non-zero exit can still
    // come with a usable state. The result tells whether the state came, failure whether the exit
    // was bad.
    const std::vector<std::string> args{operation, folder, "state", "detail", "run"};
    const PcdRun run = pcdRun(child, args, work);
    *state = pcdStateOf(run.out);
    if (run.status != 0)
      *failure = pcdDescribe(args, run);
    return !state->digest.empty();
  };
  PcdRun run;
  PowerCutTree first;
  if (!call(start, {"prepare"}, &run) || !readPowerCutTree(start, &first)) {
    table.failures.push_back("no starting state");
    return table;
  }
  // The recorded run, which may tell the state of its start (before), and
  // the state a whole run leaves (after) with the operation again from there.
  if (!writePowerCutTree(first, folder) || !call(folder, {"run", "record", store}, &run))
    return table;
  PcdState before = pcdStateOf(run.out);
  // The child did not print its starting state, so the prepared tree is started just for that.
  // What the recorded run left is saved first and written back afterwards, because the code below
  // reads it from the same folder.
  if (before.digest.empty()) {
    PowerCutTree ran;
    if (!readPowerCutTree(folder, &ran) || !writePowerCutTree(first, folder) ||
        !call(folder, {"state", "detail"}, &run) || !writePowerCutTree(ran, folder)) {
      return table;
    }
    before = pcdStateOf(run.out);
  }
  PowerCutStoreCache cache;
  PowerCutTree ran;
  // Must be read before startAndRun, which starts the program in this folder and runs the
  // operation again there.
  if (!readPowerCutTree(folder, &ran, &cache)) {
    table.failures.push_back("the folder a whole run leaves cannot be read");
    return table;
  }
  // Taken through a start, as the states after a cut are, so that both sides of the comparison
  // have been through the same recovery.
  PcdState after;
  std::string againFailure;
  if (!startAndRun(&after, &againFailure)) {
    table.failures.push_back(againFailure);
    return table;
  }
  // With equal references every cut that matches one would pass as both, and the table would show
  // nothing.
  if (before == after)
    table.failures.push_back("the operation changes nothing");
  // Whether the operation runs again from where a whole run left it (a move
  // has nothing left to move): if not, a start that ends all new is not
  // held to a later run either.
  const bool againFromAfter = againFailure.empty();
  std::vector<PowerCutStoredCut> cuts;
  std::vector<std::string> problems;
  std::map<std::string, PcdRecovered> recovered;
  if (!loadPowerCutCuts(store, &cuts, &problems) || cuts.empty()) {
    table.failures.push_back("no recording");
    return table;
  }
  for (const std::string& problem : problems)
    table.failures.push_back("the recording is not exact: " + problem);
  // Only the cut points judged are recovered and started.
  const std::uint32_t cutPoints = cuts.back().cut;
  // The step width is rounded up: 9 cut points give (9 + 1) / 2 = 5, so the even cuts are 1 and 6.
  const std::vector<std::uint32_t> judged =
      powerCutCutsToJudge(cuts, sweep, std::max<std::uint32_t>(1, (cutPoints + kPcdEvenCuts - 1) / kPcdEvenCuts));
  cuts.erase(std::remove_if(cuts.begin(), cuts.end(),
                            [&judged](const PowerCutStoredCut& cut) {
                              return !std::binary_search(judged.begin(), judged.end(), cut.cut);
                            }),
             cuts.end());
  // One cut more than steps, as the last cut comes after the last step.
  table.steps = cutPoints - 1;
  table.judged = static_cast<std::uint32_t>(judged.size());
  // The child takes its cuts from the store, so the narrowed list must be written before
  // recover-each is called, or it would recover every cut of the recording.
  if (!savePowerCutCuts(store, cuts)) {
    table.failures.push_back("the cut points judged cannot be written");
    return table;
  }
  if (!call(folder, {"recover-each", store}, &run) || !pcdLoadRecovered(store, &recovered))
    return table;

  // Each distinct state after the recovery started whole, once, with the
  // operation again in that start. A state with the names, modes and bytes
  // of the folder the recorded run started from, or of the one a whole run
  // left, was started already: before, and after (the start is told by
  // what the folder holds, as the dedupe of the starts takes it).
  std::map<std::string, PowerCutVerdict> verdicts;  // by recovered key, or "tree:<id>"
  // Seeds the two verdicts already known, so a recovery that ends in either tree costs no start
  // and is not counted in starts. The keys must be made by the same function that
  // recoverEachPowerCutTree uses.
  verdicts.emplace(powerCutTreeKey(first, &cache), pcdJudge(before, before, after));
  verdicts.emplace(powerCutTreeKey(ran, &cache), pcdJudge(after, before, after));
  std::set<std::string> ranAgain;
  std::set<std::string> states;
  // The pointer returned stays valid while more verdicts are added, since a std::map does not move
  // its elements. A null result means the failure is already noted and the table must end.
  const auto verdictOf = [&](const PowerCutStoredCut& cut) -> const PowerCutVerdict* {
    states.insert(cut.tree);
    const auto to = recovered.find(cut.tree);
    if (to == recovered.end()) {
      table.failures.push_back("the tree of cut " + std::to_string(cut.cut) + " was not recovered");
      return nullptr;
    }
    // A recovery that a second run would change again: that state's own
    // start decides.
    const bool whole = !to->second.idempotent;
    // When the recovery is not stable, the tree the cut itself left is started instead of the
    // recovered one, under a key of its own. The prefix keeps such ids apart from the recovered
    // keys.
    const std::string key = whole ? "tree:" + cut.tree : to->second.key;
    const auto known = verdicts.find(key);
    if (known != verdicts.end())
      return &known->second;
    if (whole) {
      table.failures.push_back("the start's recovery of cut " + std::to_string(cut.cut) + " (" +
                               powerCutModelName(cut.model) + ") changes what it left when it runs again");
    }
    PowerCutTree tree;
    if (!loadPowerCutTree(store, whole ? cut.tree : to->second.tree, &tree, &cache) ||
        !writePowerCutTree(tree, folder, &cache)) {
      table.failures.push_back("the state of cut " + std::to_string(cut.cut) + " cannot be written");
      return nullptr;
    }
    PcdState now;
    std::string failure;
    if (!startAndRun(&now, &failure)) {
      table.failures.push_back(failure);
      return nullptr;
    }
    ++table.starts;
    // A failing later run is excused only where the state is all new and the operation cannot run
    // from there anyway. The insert stands last, so a digest is marked only when its failure is
    // told, and each is told once.
    if (!failure.empty() && (againFromAfter || !(now == after)) && ranAgain.insert(now.digest).second) {
      table.failures.push_back("a later run of the operation after cut " + std::to_string(cut.cut) + " (" +
                               powerCutModelName(cut.model) + ") failed: " + failure);
    }
    return &verdicts.emplace(key, pcdJudge(now, before, after)).first->second;
  };
  for (const PowerCutStoredCut& cut : cuts) {
    const PowerCutVerdict* verdict = verdictOf(cut);
    if (!verdict)
      return table;
    PowerCutCounts& counts = table.counts[cut.model == PowerCutModel::OnlyFlushed ? 0 : 1];
    ++counts.cutPoints;
    // A verdict that is both old and new counts as old, so the first three counts add up to
    // cutPoints. The lost and left-over counts are of cut points, not items, and overlap with
    // them.
    counts.allOld += verdict->allOld ? 1 : 0;
    counts.allNew += verdict->allNew && !verdict->allOld ? 1 : 0;
    counts.mixed += verdict->allOld || verdict->allNew ? 0 : 1;
    counts.lost += verdict->lost.empty() ? 0 : 1;
    counts.leftOver += verdict->leftOver.empty() ? 0 : 1;
    // The operation had answered: what it did is on the disk.
    if (cut.cut == cutPoints && !verdict->allNew) {
      table.failures.push_back(std::string("a power cut after the last step (") + powerCutModelName(cut.model) +
                               ") leaves " + verdict->text() + ": what the operation did is not on the disk");
    }
    if (!verdict->clean()) {
      std::string where = cut.stepPath;
      // The slash is part of the comparison: with the folder "/w/run", "/w/run/a/b" becomes "a/b",
      // while "/w/run2/x" stays whole.
      if (where.compare(0, folder.size() + 1, folder + "/") == 0)
        where = where.substr(folder.size() + 1);
      table.findings.push_back(std::string(powerCutModelName(cut.model)) + ", cut " + std::to_string(cut.cut) +
                               (cut.stepKind.empty() ? std::string(" (after the last step)")
                                                     : " (before " + cut.stepKind + " " +
                                                           (where.empty() ? std::string("(handle)") : where) + ")") +
                               ": " + verdict->text());
    }
  }
  // Counts the trees of the judged cuts before recovery, so a spread can give fewer than the
  // recording holds.
  table.states = states.size();
  return table;
}

std::string powerCutTableText(const std::vector<PowerCutTable>& tables, PowerCutModel model)
{
  std::string text = std::string("power cut, model \"") + powerCutModelName(model) + "\"\n";
  char line[256];
  std::snprintf(line, sizeof line, "%-26s %10s %8s %8s %6s %5s %10s\n", "operation", "cut points", "all-old",
                "all-new", "mixed", "lost", "left over");
  text += line;
  for (const PowerCutTable& table : tables) {
    const PowerCutCounts& c = table.of(model);
    // The widths must match those of the heading above. A name longer than 26 characters shifts
    // its row, and snprintf cuts a row that would overrun the buffer.
    std::snprintf(line, sizeof line, "%-26s %10u %8u %8u %6u %5u %10u\n", table.operation.c_str(), c.cutPoints,
                  c.allOld, c.allNew, c.mixed, c.lost, c.leftOver);
    text += line;
  }
  return text;
}

// The result file is written only after the last tree, so an early failure leaves no partial list
// from this call.
bool recoverEachPowerCutTree(const std::string& store, const std::string& folder, const std::function<void()>& recover)
{
  std::vector<PowerCutStoredCut> cuts;
  std::vector<std::string> problems;
  if (!loadPowerCutCuts(store, &cuts, &problems))
    return false;
  std::set<std::string> done;
  std::string lines;
  PowerCutStoreCache cache;
  for (const PowerCutStoredCut& cut : cuts) {
    // Cuts of either model often share a tree; its id decides, and the first cut to bring it does
    // the work.
    if (!done.insert(cut.tree).second)
      continue;
    PowerCutTree tree;
    PowerCutTree left;
    PowerCutTree again;
    std::string id;
    if (!loadPowerCutTree(store, cut.tree, &tree, &cache) || !writePowerCutTree(tree, folder, &cache))
      return false;
    recover();
    // The tree is stored before the second recovery can change the folder, so the id stands for
    // what a single recovery leaves.
    if (!readPowerCutTree(folder, &left, &cache) || !storePowerCutTree(left, store, &id, &cache))
      return false;
    const std::string key = powerCutTreeKey(left, &cache);
    // A recovery that found nothing to change finds nothing the second time.
    bool idempotent = key == powerCutTreeKey(tree, &cache);
    if (!idempotent) {
      recover();
      // A folder that cannot be read after the second recovery counts as not idempotent, which
      // makes the caller start the cut's own tree.
      idempotent = readPowerCutTree(folder, &again, &cache) && powerCutTreeKey(again, &cache) == key;
    }
    lines += cut.tree + " " + id + " " + key + " " + (idempotent ? "1" : "0") + "\n";
  }
  std::ofstream out(store + "/recovered", std::ios::binary | std::ios::trunc);
  out << lines;
  // Flushing here brings out a write error, such as a full disk, while it can still be returned.
  return static_cast<bool>(out.flush());
}

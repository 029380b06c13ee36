#pragma once

// The power-cut table of one operation (tests and the power-cut driver
// script): the operation runs once in a child program with its file steps
// recorded (fsw_power_cut.h), and the folder each model leaves at each cut
// point is started again as a user starts the program; what it then holds
// is compared with what it held before the operation and after it.
//
// The child program takes "<operation> <folder> <mode> ..." (the crash
// driver's child, lib/ZorvanCore/tests/devctrl_crash_child.cpp, is one):
//   prepare                 build the starting state in the folder
//   run                     start as the program starts, run the operation,
//                           end; exit status 0 when it succeeded
//   run record <store>      the same, its steps recorded into <store>
//                           (savePowerCutRecording); a child may print
//                           the state of its start first, as "state
//                           detail" does (then no start is made for it)
//   recover-each <store>    each distinct tree of the recording through the
//                           start's recovery, in one process
//                           (recoverEachPowerCutTree)
//   state detail            start as the program starts (the recovery, then
//                           the rest), print the user's state one line an
//                           item ("file <path> <digest>", "folder <path>",
//                           "memory|value|setting <name> <value>"), then
//                           "state <digest>"; other lines are the program's
//                           own output
//   state detail run        the same, then the operation again in that
//                           start: exit status 1 when the state was
//                           printed and the operation failed
// Every path the child writes lies in the folder, and the folder is always
// the same path: records name their files by absolute paths.
//
// The start after a cut is taken in two parts, which the start itself
// makes one: the recovery runs on every distinct state a model leaves
// (cheap, in one process), and the whole start runs once on every distinct
// set of names, modes and bytes the recovery leaves (its first part then
// finds nothing to do; a recovery that is not idempotent is told, and
// that state is started whole).
//
// Which cut points a table judges (PowerCutSweep): every one, or a spread
// that keeps the cost of a test run low: the first and the last, the cuts
// just before and just after the first and the last step that renames or
// deletes (where a name's change meets its data's flush), and an even
// spread of the rest. Each state a spread judges costs a whole start of
// the program (a second or two under the sanitizers): the full sweep is
// run by hand (scripts/fault/power-cut-driver.sh).

#include "fsw_power_cut.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class PowerCutSweep { Spread, Every };

// Every when the environment asks for the full sweep (ZV_POWER_CUT_FULL set
// and not "0"), else Spread.
PowerCutSweep powerCutSweepFromEnvironment();

// The cut points of a recording (cuts, both models) that sweep judges, in
// their order: for Spread, 1 and the last, n and n + 1 for the first and
// the last step n that renames or deletes, and every cut whose number is 1
// more than a multiple of evenEvery (0: none).
std::vector<std::uint32_t> powerCutCutsToJudge(const std::vector<PowerCutStoredCut>& cuts, PowerCutSweep sweep,
                                               std::uint32_t evenEvery);

// What the user's state after a cut and the start came to, against the
// state before the operation (all old) and the one a whole run leaves (all
// new). States are the child's "state detail" output: "file <path>
// <digest>", "folder <path>", "memory|value|setting <name> <value>" lines
// (its other lines are no part of the state), up to its "state <digest>".
struct PowerCutVerdict
{
  bool allOld = false;
  bool allNew = false;
  // A file whose bytes neither state holds at its name ("<path> (empty)",
  // "<path> (torn)"), a file both states hold that is gone ("<path>
  // (gone)"), bytes both states hold under no name of theirs ("<a name of
  // them> (its bytes gone)").
  std::vector<std::string> lost;
  // An entry neither state holds ("<path>", "<folder>/").
  std::vector<std::string> leftOver;
  // Of a state neither all old nor all new: each folder's files and each
  // other item that differ between the two states, as "<part>=old", "=new"
  // or "=neither".
  std::vector<std::string> parts;

  bool clean() const;
  // "all old", "all new" or "mixed", then what was lost, left over and the
  // parts.
  std::string text() const;
};

PowerCutVerdict judgePowerCutState(const std::string& now, const std::string& before, const std::string& after);

// How the cut points of one model ended.
struct PowerCutCounts
{
  std::uint32_t cutPoints = 0;
  std::uint32_t allOld = 0;    // the user's state as before the operation
  std::uint32_t allNew = 0;    // as a whole run leaves it
  std::uint32_t mixed = 0;     // neither
  std::uint32_t lost = 0;      // a file empty or torn, or a kept file gone
  std::uint32_t leftOver = 0;  // an entry neither state holds (temporary, record, staging)
};

struct PowerCutTable
{
  std::string operation;
  std::uint32_t steps = 0;
  PowerCutCounts counts[2];  // [0] only what was flushed, [1] renames kept
  std::size_t states = 0;    // distinct states the models leave
  std::size_t starts = 0;    // whole starts (distinct states after the recovery)
  std::uint32_t judged = 0;  // cut points judged (of steps + 1)
  // One line for each cut point that is not all old or all new, or that
  // lost or left something: model, cut, the step it came before, verdict.
  std::vector<std::string> findings;
  // What kept the table from being whole: a child that failed, a later
  // run of the operation that failed, a recording that is not exact, a cut
  // after the last step (the operation had answered) that is not all new.
  std::vector<std::string> failures;

  const PowerCutCounts& of(PowerCutModel model) const
  {
    return counts[model == PowerCutModel::OnlyFlushed ? 0 : 1];
  }
};

// Runs the table of operation through child in work (an empty folder of
// the caller's), judging the cut points sweep picks (the counts hold those
// only). Each distinct state after a start is also the start of a later run
// of the operation, which must succeed (where the operation runs again from
// what a whole run leaves: a move has nothing left to move).
PowerCutTable runPowerCutTable(const std::string& child, const std::string& operation, const std::string& work,
                               PowerCutSweep sweep = PowerCutSweep::Every);

// The tables of one model: operation, cut points, all-old, all-new, mixed,
// lost, left over.
std::string powerCutTableText(const std::vector<PowerCutTable>& tables, PowerCutModel model);

// The child's side of "recover-each": writes every distinct tree of the
// recording in store as folder, calls recover (the start's recovery, in
// this process; the working folder is the caller's to set again: folder is
// made anew), and keeps the tree it leaves, and whether a second recovery
// leaves that as it is, in <store>/recovered. False on a failure to read
// or write.
bool recoverEachPowerCutTree(const std::string& store, const std::string& folder,
                             const std::function<void()>& recover);

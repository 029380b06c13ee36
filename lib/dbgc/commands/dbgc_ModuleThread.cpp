/*
 * Lists the threads of the repository and shows or clears the log of one of them. The entry point
 * picks a helper by the first word. The list and log helpers copy what they need into local
 * vectors and take the output lock only for printing. The one state that lasts between calls is
 * the listed loop counter, which is kept in each thread and updated by every listing.
 */
#include "dbgc_ModuleTable.h"

#include "dbgc_ModuleSupport.h"

#include "AbstractThread.h"
#include "ThreadRepository.h"

#include <string>
#include <vector>

// The module reads the threads first and prints afterwards: a thread that
// logs holds its own mutex while the line goes to the debug output, so
// asking a thread's log under the output lock could wait on that thread.

namespace {

const char* const kDbgcThreadHelp[] = {
    "Thread Command help -----------------\n",
    " (STA_IDX:start index, END_IDX:end index)\n",
    "help | ?                                                :help\n",
    "tlist                                                   :thread list\n",
    "tlog  {ThreadName|TaskID} [STA_IDX(dec)] [END_IDX(dec)] :thread log\n",
    "tlogc {ThreadName|TaskID}                               :thread log clear\n",
    "\n",
};

// A copy of one thread's values, name included, so that printing needs neither the thread nor the
// repository mutex.
struct DbgcThreadRow {
  std::string name;
  int taskId;
  std::uint32_t logSize;
  std::uint32_t elapsed;
  std::int32_t status;
};

// The range is checked first, so getStatusName is asked only about values between the first and
// last status.
const char* dbgcThreadStatusName(std::int32_t status) {
  return status >= TMS::STATUS_UNINITIALIZED && status <= TMS::STATUS_DESTROY
             ? TMS::AbstractThread::getStatusName(status)
             : "UNKNOWN";
}

HResult dbgcThreadList(DBGC::DebugConsole* console) {
  std::vector<DbgcThreadRow> rows;
  TMS::ThreadRepository* repository = TMS::getThreadRepository();
  if (repository != nullptr) {
    // Held for the whole walk and released at the end of this block, before the output lock is
    // requested, so the two are never held together here.
    TMS::TMSMutexLocker lock(&repository->mutex());
    for (auto it = repository->begin(); it != repository->end(); ++it) {
      TMS::AbstractThread* thread = it->second;
      const std::uint32_t loops = thread->getLoopCounter();
      // Loops since the previous "tlist": a counter at 1500 that was last listed at 1200 gives
      // 300. Unsigned subtraction stays right when the counter wraps: 5 after 0xFFFFFFFB gives 10.
      const std::uint32_t elapsed = loops - thread->getListedLoopCounter();
      // Moves the reference point for the next listing, so running "tlist" on either console
      // restarts the count for both.
      thread->setListedLoopCounter(loops);
      rows.push_back(DbgcThreadRow{thread->getName() != nullptr ? thread->getName() : "", thread->getTaskId(),
                                   thread->getLogger().getCount(), elapsed, thread->getStatus()});
    }
  }
  const bool locked = !hlib_failed(console->lockOutput());
  (void)console->print("  [ ThreadName ] [TaskID] [LogSize] [ElapseCount] [Status]\n");
  for (const DbgcThreadRow& row : rows) {
    (void)console->print("  %-16s %4d        %2d     %10d   %-s\n", row.name.c_str(), row.taskId,
                         static_cast<int>(row.logSize), static_cast<int>(row.elapsed),
                         dbgcThreadStatusName(row.status));
  }
  if (locked) {
    (void)console->unlockOutput();
  }
  return 0;
}

// A name when the word holds a letter, else a decimal task id; an unknown
// thread (or a task id that is no number) is the null thread.
TMS::AbstractThread* dbgcThreadByWord(const DBGC::StringElement& word) {
  // One ASCII letter anywhere makes the word a name: "T1" is looked up by name, "12" as task id
  // 12, and "1-2" fails as a number.
  const char* text = word.c_str();
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
      return TMS::findThread(text);
    }
  }
  std::uint32_t id = 0;
  // Ids past 16 bits are refused before the cast below, which would otherwise turn 65537 into task
  // id 1.
  if (hlib_failed(DBGC::parseDecimal(word, &id)) || id > 0xFFFFu) {
    return TMS::getNullThread();
  }
  return TMS::findThreadByTaskId(static_cast<std::uint16_t>(id));
}

HResult dbgcThreadLog(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (argc < 2) {
    return 0x80000000u;
  }
  std::uint32_t start = 0;
  // The largest value stands for "to the last entry"; the clamp further down replaces it.
  std::uint32_t end = 0xFFFFFFFFu;
  if (argc >= 3 && hlib_failed(argv[2].toNumber(10, &start))) {
    return 0x80000000u;
  }
  if (argc == 4 && hlib_failed(argv[3].toNumber(10, &end))) {
    return 0x80000000u;
  }
  TMS::AbstractThread* thread = dbgcThreadByWord(argv[1]);
  if (thread == nullptr) {
    return 0x80000000u;
  }
  TMS::ThreadLogger& logger = thread->getLogger();
  const std::uint32_t count = logger.getCount();
  // An empty log must leave here, because count - 1 would wrap to 0xFFFFFFFF in the clamp.
  if (count == 0) {
    return 0x80000000u;
  }
  // With 10 entries, "tlog X 3" gives end 9 and prints entries 3 to 9, while a start of 12 fails
  // the next test. The clamp also keeps end below 0xFFFFFFFF, so the loop with i <= end
  // terminates.
  if (end >= count) {
    end = count - 1;
  }
  if (end < start) {
    return 0x80000000u;
  }
  std::vector<std::string> entries;
  for (std::uint32_t i = start; i <= end; ++i) {
    // Zeroed for each entry because the result of getLine is ignored: if it writes nothing, the
    // entry is an empty text and not the previous line.
    char line[256] = {};
    (void)logger.getLine(i, line, sizeof(line));
    entries.emplace_back(line);
  }
  const std::string name = thread->getName() != nullptr ? thread->getName() : "";
  const bool locked = !hlib_failed(console->lockOutput());
  (void)console->print("[THREAD:%s]\n", name.c_str());
  // The printed number is the index in the log, not the position in this output, so it can be used
  // as STA_IDX or END_IDX again. No line end is added here.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    (void)console->print("%02d)%s", static_cast<int>(start + i), entries[i].c_str());
  }
  if (locked) {
    (void)console->unlockOutput();
  }
  return 0;
}

HResult dbgcThreadLogClear(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (argc < 2) {
    return 0x80000000u;
  }
  // A word that matches no thread still continues with the null thread; only a null pointer ends
  // the command.
  TMS::AbstractThread* thread = dbgcThreadByWord(argv[1]);
  if (thread == nullptr) {
    return 0x80000000u;
  }
  (void)console->print("[THREAD:%s] logs clear\n", thread->getName() != nullptr ? thread->getName() : "");
  (void)thread->getLogger().clear();
  return 0;
}

}  // namespace

namespace DBGC {

// A word that is none of the commands prints nothing and counts as success.
HResult dbgc_ModuleThread(DebugConsole* console, int argc, const StringElement* argv) {
  if (console == nullptr || argc <= 0 || argv == nullptr) {
    return 0x80000000u;
  }
  const StringElement& command = argv[0];
  if (command.equals("help") || command.equals("?")) {
    return printHelpLines(console, kDbgcThreadHelp, true);
  }
  if (command.equals("tlist")) {
    return dbgcThreadList(console);
  }
  if (command.equals("tlog")) {
    return dbgcThreadLog(console, argc, argv);
  }
  if (command.equals("tlogc")) {
    return dbgcThreadLogClear(console, argc, argv);
  }
  return 0;
}

}  // namespace DBGC

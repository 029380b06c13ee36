/*
 * Raises warnings by identifier, keeps the standing ones and tells the registered callbacks when
 * they appear or run out. setTable() must come first: it creates the lock and a fixed pool of
 * records. raise() then finds the row, builds the text, puts a record at the end of the active
 * list and calls the callbacks; update(), called repeatedly, drops the expired ones and reports
 * whether anything changed. The active list runs from oldest to newest, and the queries rely on
 * that order. One recursive lock guards this state, so a callback may call back into the manager.
 */
#include "wmsg_WarningManager.h"

#include "dbgc_DataLogger.h"
#include "dbgc_console.h"
#include "hlib_string.h"
#include "hlib_variant.h"
#include "os_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace WMSG {

namespace {

// A distinct non-zero token per thread: the owner of the recursive lock.
std::uintptr_t wmsgThreadToken() {
  // Only the address counts, the value is never read. Threads alive at the same time have
  // different addresses, but a later thread may get the address of one that ended, so a thread
  // must give up the lock before it ends.
  thread_local char token = 0;
  return reinterpret_cast<std::uintptr_t>(&token);
}

// Bound of a wait for the "Warning" lock. Callbacks run inside the lock, so
// allow them time; a raise that cannot get the lock in time is refused.
constexpr std::int32_t kWmsgLockWaitMs = 10000;

// Category 9 is still class 0 (status message), 10 is class 1 (alert). The class decides whether
// raise() keeps one record per row or one per text, and which of the current-message or
// current-alert calls sees the warning.
int wmsgClassOf(int category) { return category < 10 ? 0 : 1; }

// Records beyond one per row, for further alerts of a type that say
// different things (WarningManager::raise).
constexpr std::uint32_t kWmsgSecondAlertRecords = 32;

// Copies at most size - 1 bytes and always ends the text: "Sync Error" into 8 bytes gives "Sync
// Er". Size 0 has to leave first, because size - 1 would wrap to the largest unsigned value. The
// buffers must not overlap.
void wmsgCopyCut(char* dest, std::uint32_t size, const char* src) {
  if (size == 0) {
    return;
  }
  std::size_t n = std::strlen(src);
  if (n > size - 1) {
    n = size - 1;
  }
  std::memcpy(dest, src, n);
  dest[n] = '\0';
}

// The text of an argument by its type (strings up to their 1023 characters).
std::string wmsgArgumentText(const HVariant* argument) {
  if (argument == nullptr) {
    return std::string();
  }
  char number[32];
  switch (argument->getType()) {
    case HVariant::String: {
      const char* text = argument->toString(nullptr);
      return text != nullptr ? std::string(text) : std::string();
    }
    case HVariant::Int32:
      (void)hlib_snprintf(number, sizeof(number), nullptr, "%d", static_cast<int>(argument->toInt(nullptr)));
      return number;
    case HVariant::UInt32:
      (void)hlib_snprintf(number, sizeof(number), nullptr, "%u", static_cast<unsigned>(argument->toInt(nullptr)));
      return number;
    case HVariant::Float:
      // The system formatter has no floating-point conversion.
      (void)std::snprintf(number, sizeof(number), "%g", static_cast<double>(argument->toFloat(nullptr)));
      return number;
    default:
      return "0";
  }
}

// Substitutes every given argument into the first "%1", "%2", "%3" of text in
// one pass over the text, so an argument's own text is never searched for
// placeholders. Arguments are taken in number order (null ones skipped); the
// first whose placeholder is missing or whose text would not fit in size - 1
// stops there: it and the later ones stay unsubstituted and its failure is
// the result.
HResult wmsgSubstituteArguments(char* text, std::uint32_t size, const WarningArguments& arguments) {
  const std::string source(text);
  std::string replacement[WMSG_MAX_ARGUMENTS];
  bool planned[WMSG_MAX_ARGUMENTS] = {false, false, false};
  std::uint64_t length = source.size();
  HResult result = H_OK;
  for (int i = 0; i < WMSG_MAX_ARGUMENTS; ++i) {
    if (arguments.argument[i] == nullptr) {
      continue;
    }
    const char pattern[3] = {'%', static_cast<char>('1' + i), '\0'};
    if (source.find(pattern) == std::string::npos) {
      result = WMSG_E_FAIL;
      break;
    }
    replacement[i] = wmsgArgumentText(arguments.argument[i]);
    // The placeholder's two characters go, the argument's come in: "SCENE #%1 Recalled" has 18,
    // and with "105" it becomes 18 + 3 - 2 = 19. A length equal to size is refused as well, since
    // the closing NUL needs a byte. The placeholder was found, so length is at least 2 and the sum
    // cannot drop below zero.
    const std::uint64_t newLength = length + replacement[i].size() - 2;
    if (newLength >= size) {
      result = WMSG_E_FAIL;
      break;
    }
    planned[i] = true;
    length = newLength;
  }

  std::string out;
  out.reserve(static_cast<std::size_t>(length));
  bool done[WMSG_MAX_ARGUMENTS] = {false, false, false};
  for (std::size_t i = 0; i < source.size();) {
    if (source[i] == '%' && i + 1 < source.size() && source[i + 1] >= '1' && source[i + 1] <= '3') {
      const int k = source[i + 1] - '1';
      // Only the first occurrence is replaced, so "%1 %1" with "A" gives "A %1". A percent sign
      // that starts no planned placeholder is copied as it is: "... %1%" with 50 gives "... 50%".
      if (planned[k] && !done[k]) {
        out += replacement[k];
        done[k] = true;
        i += 2;
        continue;
      }
    }
    out += source[i];
    ++i;
  }
  wmsgCopyCut(text, size, out.c_str());
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------

HResult IWarningMessageCallback::onWarning(const char*, int, int, const char*) { return H_OK; }

// Called by update() inside the lock, after the warning has left the active list. Both defaults do
// nothing, so a listener overrides just the event it wants.
HResult IWarningMessageCallback::onWarningExpired(const char*, int, int, const char*) { return H_OK; }

// ---------------------------------------------------------------------------

WarningManager& WarningManager::getInstance() {
  static WarningManager manager;
  return manager;
}

WarningManager::WarningManager() = default;

WarningManager::~WarningManager() {
  // At process exit the OS layer may be gone already: free only our memory.
  freePool();
}

// Ask this while holding the lock: setTable() and release() change these members under it. It is
// false before the first successful setTable() and again after release().
bool WarningManager::ready() const {
  return m_table != nullptr && m_pool != nullptr && m_poolSize != 0 && m_semaphore.load() != 0;
}

// The owner test needs no semaphore, since only this thread can have stored its own token. The
// recursion count holds the extra entries: 0 after the first lock, 1 after a nested one. False
// means that there is no semaphore or that the wait ran out, and then unlock() must not follow.
bool WarningManager::lock() {
  const std::uintptr_t me = wmsgThreadToken();
  if (m_owner.load() == me) {
    ++m_recursion;
    return true;
  }
  const std::uint16_t sem = m_semaphore.load();
  if (sem == 0 || hlib_failed(os_waitSemaphoreTimeout(sem, kWmsgLockWaitMs))) {
    return false;
  }
  m_owner.store(me);
  m_recursion = 0;
  return true;
}

void WarningManager::unlock() {
  if (m_owner.load() != wmsgThreadToken()) {
    return;  // not the owner (or the lock was deleted by release inside)
  }
  if (m_recursion > 0) {
    --m_recursion;
    return;
  }
  // Clear the owner before signalling. The other way round, the next thread could store its token
  // first and have it overwritten with 0, and its own unlock() would then give nothing back.
  m_owner.store(0);
  const std::uint16_t sem = m_semaphore.load();
  if (sem != 0) {
    (void)os_signalSemaphore(sem);
  }
}

std::uint32_t WarningManager::now() {
  if (m_tick) {
    return m_tick();
  }
  std::uint32_t ms = 0;
  (void)os_getTickCount(&ms);
  return ms;
}

// The function must count milliseconds, as its values are compared with the display times. It is
// stored without the lock, so set it before other threads raise or update.
void WarningManager::setTickFunction(TickFunction tick) { m_tick = std::move(tick); }

// Pointers in the active list dangle after this, so setTable() and release() also clear that list
// under the same lock.
void WarningManager::freePool() {
  delete[] m_pool;
  m_pool = nullptr;
  m_poolSize = 0;
  m_free.clear();
  m_takeIndex = 0;
  m_returnIndex = 0;
  m_inUse = 0;
}

// The free list is a ring of record pointers, read at the take index and refilled at the return
// index. With three records, three takes use slots 0, 1 and 2 and a fourth gets null; the next
// returned record goes into slot 0, where the next take finds it. The record is reset so that no
// old text or time is carried over.
WarningManager::Record* WarningManager::takeRecord() {
  if (m_inUse >= m_poolSize) {
    return nullptr;
  }
  Record* record = m_free[m_takeIndex];
  m_takeIndex = (m_takeIndex + 1) % m_poolSize;
  ++m_inUse;
  *record = Record();
  return record;
}

// Records may come back in any order. Each must come back once per take and leave the active list
// as well; a second return would put the same record into the ring twice.
void WarningManager::returnRecord(Record* record) {
  m_free[m_returnIndex] = record;
  m_returnIndex = (m_returnIndex + 1) % m_poolSize;
  --m_inUse;
}

// Keeps the pointer, not a copy, so the table must outlive its use here. The semaphore comes first
// because lock() needs it, and the new pool is allocated before the old one is freed, so a failure
// leaves the former table working. A table of 10 rows gets 42 records. Replacing a table drops the
// standing warnings without calling onWarningExpired(); the callbacks stay registered.
HResult WarningManager::setTable(const IWarningMessageTable* table) {
  if (table == nullptr || table->getCount() == 0) {
    return WMSG_E_FAIL;
  }
  if (m_semaphore.load() == 0) {
    os_semaphoreAttr_t record {};
    record.initialCount = 1;
    record.name = "Warning";
    std::uint16_t id = 0;
    if (hlib_failed(os_createSemaphore(&id, &record)) || id == 0) {
      return WMSG_E_FAIL;
    }
    m_semaphore.store(id);
  }
  const std::uint32_t count = table->getCount() + kWmsgSecondAlertRecords;
  Record* pool = new (std::nothrow) Record[count];
  if (pool == nullptr) {
    return WMSG_E_FAIL;
  }
  if (!lock()) {
    delete[] pool;
    return WMSG_E_FAIL;
  }
  freePool();
  m_pool = pool;
  m_poolSize = count;
  m_free.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    m_free[i] = &m_pool[i];
  }
  m_active.clear();
  m_active.reserve(count);
  m_table = table;
  unlock();
  return H_OK;
}

// Works only after setTable(), and refuses a callback that is already registered, so none is
// called twice for one warning. The pointer is kept: remove the callback before destroying it.
HResult WarningManager::addCallback(IWarningMessageCallback* callback) {
  if (callback == nullptr || !lock()) {
    return WMSG_E_FAIL;
  }
  HResult r = WMSG_E_FAIL;
  if (ready() && std::find(m_callbacks.begin(), m_callbacks.end(), callback) == m_callbacks.end()) {
    m_callbacks.push_back(callback);
    r = H_OK;
  }
  unlock();
  return r;
}

HResult WarningManager::removeCallback(IWarningMessageCallback* callback) {
  // Without the lock (no table yet or released) no raise can run either.
  const bool locked = lock();
  const auto it = std::find(m_callbacks.begin(), m_callbacks.end(), callback);
  HResult r = WMSG_E_FAIL;
  if (callback != nullptr && it != m_callbacks.end()) {
    m_callbacks.erase(it);
    r = H_OK;
  }
  if (locked) {
    unlock();
  }
  return r;
}

HResult WarningManager::showWarning(const char* identifier, const WarningArguments& arguments) {
  return raise(identifier, &arguments, nullptr);
}

HResult WarningManager::showWarningText(const char* identifier, const char* text) {
  if (text == nullptr) {
    return WMSG_E_FAIL;
  }
  return raise(identifier, nullptr, text);
}

// Exactly one of arguments and text is non-null; both callers see to that, and the template branch
// relies on it when it reads arguments. A given text replaces the template entirely and is cut to
// fit.
HResult WarningManager::raise(const char* identifier, const WarningArguments* arguments, const char* text) {
  if (identifier == nullptr || !lock()) {
    return WMSG_E_FAIL;
  }
  const WarningMessageEntry* row = ready() ? m_table->find(identifier) : nullptr;
  if (row == nullptr || row->messageTemplate == nullptr) {
    unlock();
    return WMSG_E_FAIL;
  }

  char shown[WMSG_TEXT_SIZE];
  // A failed substitution does not stop the raise. The warning is still shown with what could be
  // filled in, and the failure is only returned, so a failed result does not prove that nothing
  // appeared.
  HResult result = H_OK;
  if (text != nullptr) {
    wmsgCopyCut(shown, WMSG_TEXT_SIZE, text);
  } else {
    wmsgCopyCut(shown, WMSG_TEXT_SIZE, row->messageTemplate);
    if (row->formatter != nullptr) {
      for (int n = 1; n <= WMSG_MAX_ARGUMENTS; ++n) {
        const HVariant* argument = arguments->argument[n - 1];
        if (argument == nullptr) {
          continue;
        }
        const HResult r = row->formatter(shown, WMSG_TEXT_SIZE, n, argument);
        if (hlib_failed(r)) {
          result = r;
          break;
        }
      }
      shown[WMSG_TEXT_SIZE - 1] = '\0';
    } else {
      result = wmsgSubstituteArguments(shown, WMSG_TEXT_SIZE, *arguments);
    }
  }

  // A status message of a type has one record, its newest text. An alert
  // stands until acknowledged: alerts of one type that say different things
  // (a backup of "Current" and one of "CurrentList" that failed) each keep a
  // record and are shown one after the other; the same text again is the
  // same alert, raised anew.
  const bool alert = wmsgClassOf(row->category) == 1;
  // A status message matches its row whatever the text; an alert matches only with equal text.
  // With "Backup Current ..." standing, "Backup CurrentList ..." finds no match and takes a second
  // record, while the first text again reuses its own.
  int same = -1;
  int oldestOfRow = -1;
  for (std::size_t i = 0; i < m_active.size(); ++i) {
    if (m_active[i].row != row) {
      continue;
    }
    if (oldestOfRow < 0) {
      oldestOfRow = static_cast<int>(i);
    }
    if (!alert || std::strcmp(m_active[i].record->text, shown) == 0) {
      same = static_cast<int>(i);
      break;
    }
  }
  Record* record = nullptr;
  bool fromPool = false;
  int reused = same;
  if (reused < 0) {
    record = takeRecord();
    fromPool = record != nullptr;
    reused = record == nullptr ? oldestOfRow : -1;  // no record left: the row's oldest alert gives way
  }
  // The entry is taken out here and added again at the end, so a repeated warning counts as the
  // newest. If the pool is empty and the row has no record to give up, the raise fails and other
  // rows keep theirs.
  if (reused >= 0) {
    record = m_active[static_cast<std::size_t>(reused)].record;
    m_active.erase(m_active.begin() + reused);
  }
  if (record == nullptr) {
    unlock();
    return WMSG_E_FAIL;
  }
  m_active.push_back(Active {record, row});
  m_changed = true;
  record->raiseTime = now();
  std::memcpy(record->text, shown, sizeof(shown));

  // Callbacks may raise, remove or release; they and the log get the copy.
  for (std::size_t i = 0; i < m_callbacks.size(); ++i) {
    (void)m_callbacks[i]->onWarning(row->identifier, row->category, row->displayTime, shown);
  }
  // fromPool is true when a new record was taken, so in the second mode repeating a standing text
  // is not logged again, while an alert with a different text is. The row belongs to the table,
  // not to the pool, and can still be read if a callback released the manager.
  if (row->logMode == WMSG_LOG_ALWAYS || (row->logMode == WMSG_LOG_WHEN_INACTIVE && fromPool)) {
    logWarning(row->logLevel, shown);
  }
  unlock();
  return result;
}

bool WarningManager::update() {
  if (!lock()) {
    return false;
  }
  if (!ready()) {
    unlock();
    return false;
  }
  const std::uint32_t t = now();
  struct Expired {
    const WarningMessageEntry* row;
    char text[WMSG_TEXT_SIZE];
  };
  std::vector<Expired> expired;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_active.size(); ++i) {
    const Active a = m_active[i];
    const auto displayTime = static_cast<std::uint32_t>(a.row->displayTime);
    // Unsigned subtraction survives the wrap of the tick counter: raised at 4294967290 and checked
    // at 5, the age is 11 ms. The test is strict, so a time of 3000 ends at 3001.
    if (displayTime != 0 && static_cast<std::uint32_t>(t - a.record->raiseTime) > displayTime) {
      Expired e {};
      e.row = a.row;
      std::memcpy(e.text, a.record->text, sizeof(e.text));
      expired.push_back(e);
      returnRecord(a.record);
    } else {
      // Moves the kept entries forward in place, which preserves their order from oldest to
      // newest.
      m_active[kept++] = a;
    }
  }
  if (!expired.empty()) {
    m_active.resize(kept);
    m_changed = true;
  }
  for (const Expired& e : expired) {
    // Runs on copied texts, after the list is consistent again, so a callback may raise the next
    // warning. The index and the fresh size stay valid when a callback adds or removes one; a
    // vector iterator might not.
    for (std::size_t i = 0; i < m_callbacks.size(); ++i) {
      (void)m_callbacks[i]->onWarningExpired(e.row->identifier, e.row->category, e.row->displayTime, e.text);
    }
  }
  // Read after the callbacks, so a warning raised by one of them counts in this result. Reading
  // clears the flag: with two callers of update(), each would see only part of the changes.
  const bool changed = m_changed;
  m_changed = false;
  unlock();
  return changed;
}

bool WarningManager::hasActiveWarnings() {
  if (!lock()) {
    return false;
  }
  const bool any = ready() && !m_active.empty();
  unlock();
  return any;
}

// The highest category wins, not the newest warning: with 3, 5, 3 in the list, class 0 gives index
// 1. The index holds only while the lock is held.
int WarningManager::findCurrent(int warningClass) const {
  int best = -1;
  for (std::size_t i = 0; i < m_active.size(); ++i) {
    const int category = m_active[i].row->category;
    if (wmsgClassOf(category) != warningClass) {
      continue;
    }
    // Equal categories: the later (more recently raised) one wins.
    if (best < 0 || category >= m_active[static_cast<std::size_t>(best)].row->category) {
      best = static_cast<int>(i);
    }
  }
  return best;
}

HResult WarningManager::getCurrentId(int warningClass, char* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) {
    return WMSG_E_FAIL;
  }
  buffer[0] = '\0';
  if (!lock()) {
    return WMSG_E_FAIL;
  }
  HResult r = WMSG_E_FAIL;
  const int index = ready() ? findCurrent(warningClass) : -1;
  if (index >= 0) {
    const char* id = m_active[static_cast<std::size_t>(index)].row->identifier;
    const std::size_t length = std::strlen(id);
    // An identifier of size - 1 characters fits together with its NUL.
    if (length < size) {
      // An identifier that does not fit is refused, not cut, and the buffer stays empty, because a
      // shortened one would match no row. "WMID_DEBUG" needs 11 bytes.
      std::memcpy(buffer, id, length + 1);
      r = H_OK;
    }
  }
  unlock();
  return r;
}

HResult WarningManager::getCurrentMessageId(char* buffer, std::uint32_t size) {
  return getCurrentId(0, buffer, size);
}

HResult WarningManager::getCurrentAlertId(char* buffer, std::uint32_t size) {
  return getCurrentId(1, buffer, size);
}

HResult WarningManager::getActiveWarning(int* category, int* displayTime, char* buffer, std::uint32_t size,
                                         const char* identifier) {
  if (category != nullptr) {
    *category = 0;
  }
  if (displayTime != nullptr) {
    *displayTime = 0;
  }
  if (buffer == nullptr || size == 0 || identifier == nullptr) {
    return WMSG_E_FAIL;
  }
  buffer[0] = '\0';
  if (!lock()) {
    return WMSG_E_FAIL;
  }
  HResult r = WMSG_E_FAIL;
  if (ready()) {
    // Newest first: of alerts of one type standing together, the current
    // one is the newest.
    for (auto it = m_active.rbegin(); it != m_active.rend(); ++it) {
      const Active& a = *it;
      if (std::strcmp(a.row->identifier, identifier) == 0) {
        if (category != nullptr) {
          *category = a.row->category;
        }
        if (displayTime != nullptr) {
          *displayTime = a.row->displayTime;
        }
        wmsgCopyCut(buffer, size, a.record->text);
        r = H_OK;
        break;
      }
    }
  }
  unlock();
  return r;
}

// Removes what getCurrentId() would name, so the next lower category or older warning becomes
// current. onWarningExpired() is not called; the change shows in the result of the next update().
HResult WarningManager::removeCurrent(int warningClass) {
  if (!lock()) {
    return WMSG_E_FAIL;
  }
  HResult r = WMSG_E_FAIL;
  const int index = ready() ? findCurrent(warningClass) : -1;
  if (index >= 0) {
    const auto at = static_cast<std::size_t>(index);
    returnRecord(m_active[at].record);
    m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(at));
    m_changed = true;
    r = H_OK;
  }
  unlock();
  return r;
}

HResult WarningManager::removeCurrentMessage() { return removeCurrent(0); }

HResult WarningManager::removeCurrentAlert() { return removeCurrent(1); }

// Status messages and alerts have separate scales, so a higher number is not always more severe: 5
// to 9 give 2, while 20 to 29 give 1. Categories below 3 and from 10 to 19 give 0.
int WarningManager::getSeverity(int category) {
  if (category >= 30 || (category >= 5 && category <= 9)) {
    return 2;
  }
  if ((category >= 3 && category <= 4) || (category >= 20 && category <= 29)) {
    return 1;
  }
  return 0;
}

HResult WarningManager::release() {
  if (!lock()) {
    return WMSG_E_FAIL;
  }
  m_active.clear();
  freePool();
  m_table = nullptr;
  m_changed = false;
  // The id is set to 0 before the semaphore is deleted, so later lock() calls fail at once. There
  // is no unlock() here: with the owner cleared, the unlock of an outer call, such as a raise
  // whose callback released, returns without signalling.
  const std::uint16_t sem = m_semaphore.exchange(0);
  m_owner.store(0);
  m_recursion = 0;
  (void)os_deleteSemaphore(sem);
  return H_OK;
}

// ---------------------------------------------------------------------------

HResult showWarning(const char* identifier) {
  static const WarningArguments none;
  return WarningManager::getInstance().showWarning(identifier, none);
}

HResult showWarningWithArg(const char* identifier, const HVariant* argument) {
  WarningArguments arguments;
  arguments.argument[0] = argument;
  return WarningManager::getInstance().showWarning(identifier, arguments);
}

HResult showWarningWithArgs(const char* identifier, const HVariant* argument1, const HVariant* argument2,
                            const HVariant* argument3) {
  WarningArguments arguments;
  arguments.argument[0] = argument1;
  arguments.argument[1] = argument2;
  arguments.argument[2] = argument3;
  return WarningManager::getInstance().showWarning(identifier, arguments);
}

HResult showWarningWithText(const char* identifier, const char* text) {
  return WarningManager::getInstance().showWarningText(identifier, text);
}

HResult formatArgumentText(char* buffer, std::uint32_t size, const HVariant* argument) {
  if (buffer == nullptr || size == 0) {
    return WMSG_E_FAIL;
  }
  wmsgCopyCut(buffer, size, wmsgArgumentText(argument).c_str());
  return H_OK;
}

// Number 2 builds the pattern "%2". If the placeholder is missing or the result would not fit, the
// text stays as it was.
HResult formatWarningArgument(char* text, std::uint32_t size, int number, const HVariant* argument) {
  if (text == nullptr || size == 0) {
    return WMSG_E_FAIL;
  }
  char pattern[16];
  (void)hlib_snprintf(pattern, sizeof(pattern), nullptr, "%%%d", number);
  return replacePattern(text, size, pattern, wmsgArgumentText(argument).c_str());
}

HResult replacePattern(char* text, std::uint32_t size, const char* pattern, const char* replacement) {
  if (text == nullptr || size == 0 || pattern == nullptr || replacement == nullptr || pattern[0] == '\0') {
    return WMSG_E_FAIL;
  }
  const std::size_t textLength = std::strlen(text);
  const std::size_t patternLength = std::strlen(pattern);
  const std::size_t replacementLength = std::strlen(replacement);
  const std::int64_t newLength = static_cast<std::int64_t>(textLength) + static_cast<std::int64_t>(replacementLength) -
                                 static_cast<std::int64_t>(patternLength);
  if (newLength >= static_cast<std::int64_t>(size)) {
    return WMSG_E_FAIL;
  }
  char* at = std::strstr(text, pattern);
  if (at == nullptr) {
    return WMSG_E_FAIL;
  }
  const std::size_t tail = textLength - static_cast<std::size_t>(at - text) - patternLength;
  // Moves the tail before writing, as a longer replacement would overwrite it; the ranges can
  // overlap, hence memmove. In "A %1 B" with "xyz", the tail " B" and its NUL move from offset 4
  // to 5, and the result of 7 characters needs a size of at least 8.
  std::memmove(at + replacementLength, at + patternLength, tail + 1);
  std::memcpy(at, replacement, replacementLength);
  return H_OK;
}

// The text is passed as an argument of "%s", never as the format, because warnings may contain
// percent signs, such as "50%".
void logWarning(int level, const char* text) {
  const char* shown = text != nullptr ? text : "";
  (void)DBGC::DataLogger::instance().log(DBGC::DBGC_RING_OPERATION, level, nullptr, 0, "%s", shown);
  (void)dbgc_printf("%-23s\t[%5d]:\t%s\n", "", 0, shown);
}

}  // namespace WMSG

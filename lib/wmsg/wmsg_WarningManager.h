#pragma once

#include "wmsg_WarningMessageTable.h"
#include "hlib_result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class HVariant;

namespace WMSG {

constexpr HResult WMSG_E_FAIL = 0x80000000u;

// Longest text of an active warning (the record holds it plus the NUL).
constexpr std::uint32_t WMSG_TEXT_MAX = 100;
constexpr std::uint32_t WMSG_TEXT_SIZE = WMSG_TEXT_MAX + 1;
constexpr int WMSG_MAX_ARGUMENTS = 3;

// Told of every raise and expiry. Called inside the manager's lock, in the
// raising (or updating) thread; a callback may raise further warnings.
class IWarningMessageCallback {
 public:
  virtual ~IWarningMessageCallback() = default;
  virtual HResult onWarning(const char* identifier, int category, int displayTime, const char* text);
  virtual HResult onWarningExpired(const char* identifier, int category, int displayTime, const char* text);
};

// Up to three arguments, numbered 1 to 3; a null entry is skipped but keeps
// its number.
struct WarningArguments {
  const HVariant* argument[WMSG_MAX_ARGUMENTS] = {nullptr, nullptr, nullptr};
};

// The process-wide warning-message service.
//
// Any thread may raise warnings; the GUI polls update(). One recursive lock
// (an OS semaphore "Warning", owned by task id) serialises every operation;
// callbacks run inside it, so a callback may raise another warning.
// Until setTable() and after release() every operation answers 0x80000000.
class WarningManager {
 public:
  using TickFunction = std::function<std::uint32_t()>;

  static WarningManager& getInstance();

  WarningManager();
  virtual ~WarningManager();
  WarningManager(const WarningManager&) = delete;
  WarningManager& operator=(const WarningManager&) = delete;

  // (Re)builds the record pool (one record per row and a few for further
  // alerts of a type that say different things), empties the active list
  // and makes the lock on the first call. 0x80000000 for a null table, zero
  // rows or when the lock cannot be made. The table is not owned.
  [[nodiscard]] HResult setTable(const IWarningMessageTable* table);

  // 0x80000000 when the callback is null or already registered.
  [[nodiscard]] HResult addCallback(IWarningMessageCallback* callback);
  // Unregisters the callback (a registrant calls it before it goes away);
  // 0, or 0x80000000 when it was not registered. Works without a table.
  HResult removeCallback(IWarningMessageCallback* callback);

  // Raises a warning: the row's template with the arguments substituted,
  // cut to 100 characters. 0x80000000 for an unknown identifier, a row
  // without template or no set table; a failed substitution answers its code
  // and leaves the warning raised with the text as far as it got. A status
  // message replaces the active one of its type; an alert replaces only one
  // of its type with the same text, so alerts of a type that say different
  // things stand together (the newest current) until each is acknowledged.
  HResult showWarning(const char* identifier, const WarningArguments& arguments);
  // Raises with the caller's text (cut to 100 characters) instead of the
  // template; the row must still have a template.
  HResult showWarningText(const char* identifier, const char* text);

  // Expires timed warnings (telling the callbacks); answers whether the
  // active list changed since the last call and clears that flag.
  bool update();
  [[nodiscard]] bool hasActiveWarnings();

  // Identifier of the current warning of class 0 (status message) or class 1
  // (alert). 0x80000000 for a null buffer or size 0 (buffer untouched), no
  // current warning, or an identifier that does not fit (buffer emptied).
  [[nodiscard]] HResult getCurrentMessageId(char* buffer, std::uint32_t size);
  [[nodiscard]] HResult getCurrentAlertId(char* buffer, std::uint32_t size);

  // Category, display time and text (cut to size - 1) of the active warning
  // with this identifier (the newest of them: the current one). Outputs are cleared first; 0x80000000 for a null
  // buffer, size 0, null identifier or no such active warning.
  [[nodiscard]] HResult getActiveWarning(int* category, int* displayTime, char* buffer, std::uint32_t size,
                                         const char* identifier);

  // Removes the current warning of class 0 or 1 without telling anybody.
  HResult removeCurrentMessage();
  HResult removeCurrentAlert();

  // 0 for categories 0-2 and 10-19, 1 for 3-4 and 20-29, 2 for 5-9 and 30 up.
  static int getSeverity(int category);

  // Drops every active warning, the pool and the table, deletes the lock.
  HResult release();

  // The millisecond clock for raise times and expiry; an empty function
  // selects os_getTickCount. For tests and simulations; set it while no
  // other thread uses the manager.
  void setTickFunction(TickFunction tick);

 private:
  struct Record {
    std::uint32_t raiseTime = 0;
    char text[WMSG_TEXT_SIZE] = {};
  };
  struct Active {
    Record* record;
    const WarningMessageEntry* row;
  };

  [[nodiscard]] bool ready() const;
  [[nodiscard]] bool lock();
  void unlock();
  std::uint32_t now();
  Record* takeRecord();
  void returnRecord(Record* record);
  int findCurrent(int warningClass) const;
  HResult getCurrentId(int warningClass, char* buffer, std::uint32_t size);
  HResult removeCurrent(int warningClass);
  HResult raise(const char* identifier, const WarningArguments* arguments, const char* text);
  void freePool();

  const IWarningMessageTable* m_table = nullptr;
  Record* m_pool = nullptr;
  std::uint32_t m_poolSize = 0;
  std::vector<Record*> m_free;  // ring of free records
  std::uint32_t m_takeIndex = 0;
  std::uint32_t m_returnIndex = 0;
  std::uint32_t m_inUse = 0;
  std::vector<Active> m_active;  // oldest first
  bool m_changed = false;
  std::vector<IWarningMessageCallback*> m_callbacks;

  // Recursive lock over the "Warning" semaphore: the owning thread (0 while
  // free) only raises the count; anybody else waits on the semaphore.
  std::atomic<std::uint16_t> m_semaphore{0};
  std::atomic<std::uintptr_t> m_owner{0};
  std::uint32_t m_recursion = 0;

  TickFunction m_tick;
};

// C interface: each forwards to WarningManager::getInstance().
HResult showWarning(const char* identifier);
HResult showWarningWithArg(const char* identifier, const HVariant* argument);
HResult showWarningWithArgs(const char* identifier, const HVariant* argument1, const HVariant* argument2,
                            const HVariant* argument3);
HResult showWarningWithText(const char* identifier, const char* text);

// Formats an argument by its type: a string as it is, Int32 as signed and
// UInt32 as unsigned decimal, Float in shortest "%g" form; other types "0".
// Writes at most size - 1 characters; 0, or 0x80000000 for a null buffer or
// size 0.
HResult formatArgumentText(char* buffer, std::uint32_t size, const HVariant* argument);

// Substitutes the argument into the first "%<number>" of the text (the
// single-argument formatter protocol, for rows that name it). 0x80000000 when
// the pattern is missing or the result would not fit in size - 1.
HResult formatWarningArgument(char* text, std::uint32_t size, int number, const HVariant* argument);

// Replaces the first occurrence of pattern in text. 0x80000000 when the
// pattern does not occur or the result would need size bytes or more.
HResult replacePattern(char* text, std::uint32_t size, const char* pattern, const char* replacement);

// One data-logger entry (operation ring, the level, the text as it is) and
// one debug-console line.
void logWarning(int level, const char* text);

}  // namespace WMSG

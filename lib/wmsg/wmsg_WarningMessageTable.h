#pragma once

#include "hlib_result.h"

#include <cstdint>

class HVariant;

namespace WMSG {

// Substitutes one argument into a warning text in place: (text buffer,
// buffer size, argument number counted from 1, argument). Answers 0 or a
// failure code; a failure stops the substitution of the later arguments.
using WarningFormatter = HResult (*)(char* text, std::uint32_t size, int number, const HVariant* argument);

// Log modes of a row.
constexpr std::int32_t WMSG_LOG_ALWAYS = 0;       // logged at every raise
constexpr std::int32_t WMSG_LOG_WHEN_INACTIVE = 1; // logged only when raised while not active
// any other value: never logged

// One row of a warning table (static data).
struct WarningMessageEntry {
  const char* identifier;     // "WMID_..."; found by exact comparison; null rows are skipped
  std::int32_t logLevel;      // data-logger level: 1 information, 2 warning, 3 error, 4 hardware failure
  std::int32_t logMode;       // WMSG_LOG_ALWAYS, WMSG_LOG_WHEN_INACTIVE, other: never
  std::int32_t category;      // below 10: class 0 (timed status messages); 10 and above: class 1 (alerts)
  std::int32_t displayTime;   // ms until an active warning expires; 0: never expires
  std::int32_t forward;       // read by the callbacks only (forwarded to the console)
  WarningFormatter formatter; // null: the manager's own substitution by argument type
  const char* messageTemplate; // text with "%1", "%2", "%3"; null: the row cannot be raised
};

// A table of warning rows in one language.
class IWarningMessageTable {
 public:
  virtual ~IWarningMessageTable() = default;
  virtual const char* getLanguage() const = 0;
  virtual std::uint32_t getCount() const = 0;
  // The first row whose identifier equals the text, or null.
  virtual const WarningMessageEntry* find(const char* identifier) const = 0;
};

// A table over a static row array.
class WarningMessageTableStatic : public IWarningMessageTable {
 public:
  WarningMessageTableStatic() = default;

  // Stores the three; 0, or 0x80000000 when any of them is null or zero.
  [[nodiscard]] HResult init(const char* language, const WarningMessageEntry* rows, std::uint32_t count);

  const char* getLanguage() const override { return m_language; }
  std::uint32_t getCount() const override { return m_count; }
  const WarningMessageEntry* find(const char* identifier) const override;

 private:
  const char* m_language = nullptr;
  const WarningMessageEntry* m_rows = nullptr;
  std::uint32_t m_count = 0;
};

// The system's warning table: 149 rows, row 0 "WMID_DEBUG" first.
constexpr std::uint32_t WMSG_SYSTEM_TABLE_ROWS = 149;
const WarningMessageEntry* systemWarningRows();
std::uint32_t systemWarningRowCount();
// The rows raised when a failure costs the user work or data (backups, the
// data folder, start-up recovery, lists taken back, memory layouts, the
// settings file); wmsg_SystemWarningTable.cpp lists their arguments.
const WarningMessageEntry* fileSafetyWarningRows();
std::uint32_t fileSafetyWarningRowCount();
// The table that the console GUI registers with the warning manager (under
// the language tag "JPN") and that setting views read templates from: the
// system rows above (first, in their order), then the file-safety rows;
// writes the row count when count is not null.
const WarningMessageEntry* warningMessageTable(std::uint32_t* count);

}  // namespace WMSG

/*
 * Finds warning rows by identifier with a linear scan over an array the caller keeps alive; before
 * a successful init() the table is empty and find() answers null.
 */
#include "wmsg_WarningMessageTable.h"

#include <cstring>

namespace WMSG {

HResult WarningMessageTableStatic::init(const char* language, const WarningMessageEntry* rows, std::uint32_t count) {
  // The check comes before the first store, so a refused call leaves an earlier table in place.
  if (language == nullptr || rows == nullptr || count == 0) {
    return 0x80000000u;
  }
  m_language = language;
  m_rows = rows;
  m_count = count;
  return H_OK;
}

const WarningMessageEntry* WarningMessageTableStatic::find(const char* identifier) const {
  if (identifier == nullptr || m_rows == nullptr) {
    return nullptr;
  }
  for (std::uint32_t i = 0; i < m_count; ++i) {
    const WarningMessageEntry& row = m_rows[i];
    if (row.identifier != nullptr && std::strcmp(row.identifier, identifier) == 0) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace WMSG

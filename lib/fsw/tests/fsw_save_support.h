#pragma once

#include "fsw.h"

#include <string>

// Saves text at target the way every save of the program does: a
// temporary file beside it (stem "<target>."), written, then committed. The
// first failing step's code; the temporary is gone after a failure.
inline HResult fswTestSave(const std::string& target, const std::string& text)
{
  fsw_handle h = FSW_NO_FILE;
  std::string temp;
  HResult r = fsw_createTemporary(&h, &temp, (target + ".").c_str(), ".tmp");
  if (hlib_failed(r))
    return r;
  std::uint32_t n = 0;
  r = fsw_write(text.data(), &n, static_cast<std::uint32_t>(text.size()), &h);
  if (hlib_failed(r)) {
    (void)fsw_close(&h);
    (void)fsw_deleteFile(temp.c_str());
    return r;
  }
  return fsw_commitTemporary(&h, temp.c_str(), target.c_str());
}

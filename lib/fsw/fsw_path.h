#pragma once

#include <string>

// Small helpers on the text of a path (UTF-8, "/" separators, as in fsw.h):
// nothing here touches the disk.

// The folder that holds path: everything before its last "/" ("/" for an
// entry of the root, "." for a bare name).
inline std::string fsw_folderOf(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The last component of path (path itself when it has no "/").
inline std::string fsw_leafOf(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The result codes of the file layer mapped from the system's error
// numbers, the check every path function makes first (UTF-8), and the small
// path helpers the other parts share (fsw_posix_p.h).

#include "fsw.h"
#include "fsw_posix_p.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <string>

// out = a + "/" + b; false when memory runs out.
bool fswJoin(std::string* out, const char* a, const char* b)
{
  try {
    out->assign(a);
    out->push_back('/');
    out->append(b);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Both paths given and well-formed (fsw_checkPath), source first.
HResult fswCheckPathPair(const char* source, const char* destination)
{
  if (!source || !destination)
    return FSW_E_BAD_ARGUMENT;
  const HResult r = fsw_checkPath(source);
  if (hlib_failed(r))
    return r;
  return fsw_checkPath(destination);
}

// ---------------------------------------------------------------------------
// Errors and paths

HResult fsw_mapError(int errorNumber)
{
  switch (errorNumber) {
  case 0:
    return FSW_OK;
  case ENOENT:
  case ENOTDIR:
  case ENXIO:
  case ENODEV:
    return FSW_E_NOT_FOUND;
  case EEXIST:
    return FSW_E_EXISTS;
  case EBADF:
    return FSW_E_INVALID_HANDLE;
  case EILSEQ:
  case ELOOP:
    return FSW_E_INVALID_NAME;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
    return FSW_E_ACCESS_DENIED;
  case EBUSY:
  case ETXTBSY:
  case EAGAIN:
    return FSW_E_BUSY;
  case ENAMETOOLONG:
    return FSW_E_NAME_TOO_LONG;
  case EMFILE:
  case ENFILE:
    return FSW_E_TOO_MANY_OPEN_FILES;
  case EFBIG:
  case EOVERFLOW:
    return FSW_E_BEYOND_32_BITS;
  case ENOSPC:
  case EDQUOT:
    return FSW_E_DISK_FULL;
  case EFAULT:
    return FSW_E_MEMORY_DAMAGED;
  case ENOMEM:
    return FSW_E_OUT_OF_MEMORY;
  default:
    return FSW_E_FAILURE;
  }
}

HResult fsw_checkPath(const char* path)
{
  if (!path)
    return FSW_E_BAD_ARGUMENT;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(path);
  while (*p) {
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int follow;
    std::uint32_t cp;
    std::uint32_t minimum;
    if ((c & 0xE0) == 0xC0) {
      follow = 1;
      cp = c & 0x1F;
      minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      follow = 2;
      cp = c & 0x0F;
      minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      follow = 3;
      cp = c & 0x07;
      minimum = 0x10000;
    } else {
      return FSW_E_INVALID_NAME;
    }
    // A NUL among the continuation bytes fails the test, so nothing past the
    // end of the text is read.
    for (int i = 1; i <= follow; ++i) {
      if ((p[i] & 0xC0) != 0x80)
        return FSW_E_INVALID_NAME;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return FSW_E_INVALID_NAME;
    p += follow + 1;
  }
  return FSW_OK;
}

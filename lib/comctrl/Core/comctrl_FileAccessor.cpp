/*
 * Keeps a table of numbered slots for open files below one root folder and turns plain names into
 * full paths for the fsw calls. initialize must succeed first, since it sets the root, the path
 * limit and the slot table that checkHandle tests. Calls such as read and seek work on the file in
 * the slot, while calls by name such as remove and copy go through fullPath and use the slot
 * number only for the range check. createTemporary and move share m_TemporaryStems, which lets a
 * received file take its final mode before its final name.
 */
#include "comctrl_FileAccessor.h"

#include <cstring>

namespace ComControl {

bool faIsPlainName(const char* name)
{
  if (name == nullptr || name[0] == '\0') {
    return false;
  }
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
    return false;
  }
  // Backslash and colon are refused whatever separator is in use, so "a\b" and "C:x" fail even
  // where only '/' divides folders.
  return std::strpbrk(name, "/\\:") == nullptr;
}

HResult FileAccessor::initialize(std::uint32_t count, const char* rootPath, std::uint32_t pathBufferSize,
                                 char separator)
{
  if (m_Initialised) {
    return FA_E_NOT_INITIALISED;
  }
  // Testing for less than 3 first keeps the unsigned subtraction from wrapping. With a buffer of
  // 20 a root of 17 characters passes and one of 18 is refused, which leaves room for the
  // separator, one character and the terminator.
  if (pathBufferSize < 3 || rootPath == nullptr || std::strlen(rootPath) >= pathBufferSize - 2) {
    return FA_E_ARGUMENT;
  }
  m_Root = rootPath;
  m_BufferSize = pathBufferSize;
  m_Separator = separator;
  m_Handles.assign(count, FSW_NO_FILE);
  m_Initialised = true;
  return 0;
}

// Judges by the low word alone. A success with low word 1 stays 1 and other successes become 0.
// Failures 6 and 19 both give 0x80000004, which the file transferer turns into 0x80002001 and
// takes as a busy target.
HResult FileAccessor::mapResult(HResult fsw)
{
  if (!hlib_failed(fsw)) {
    return (fsw & 0xFFFFu) == 1 ? 1 : 0;
  }
  switch (fsw & 0xFFFFu) {
    case 1: return 0x80000005u;
    case 2: return 0x80000006u;
    case 3: case 4: return 0x80000008u;
    case 5: return 0x80000009u;
    case 6: case 19: return 0x80000004u;
    case 16: return 0x80000007u;
    case 17: return 0x8000000Au;
    case 18: return 0x8000000Bu;
    case 20: return 0x8000000Cu;
    case 4097: return 0x8000000Du;
    case 0xF000: return 0x80000002u;
    default: return 0x80000000u;
  }
}

HResult FileAccessor::checkHandle(std::uint32_t handle) const
{
  if (!m_Initialised) {
    return FA_E_NOT_INITIALISED;
  }
  return handle < m_Handles.size() ? 0 : FA_E_ARGUMENT;
}

// The buffer size covers root, separator, name and terminator: with a buffer of 20 and a root of
// 10 the room is 8, and 10 + 1 + 8 + 1 fills it exactly. A refusal leaves *out unchanged.
HResult FileAccessor::fullPath(const char* path, std::string* out) const
{
  if (!faIsPlainName(path)) {
    return FA_E_ARGUMENT;
  }
  // A name that does not fit is refused: cutting it would name another file.
  const std::size_t room = m_BufferSize - m_Root.size() - 2;
  if (std::strlen(path) > room) {
    return FA_E_ARGUMENT;
  }
  *out = m_Root;
  out->push_back(m_Separator);
  out->append(path);
  return 0;
}

HResult FileAccessor::open(std::uint32_t handle, const char* path, int flags)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  if (path == nullptr) return FA_E_ARGUMENT;
  if (m_Handles[handle] != FSW_NO_FILE) return FA_E_STATE;
  std::string full;
  if ((r = fullPath(path, &full)) != 0) return r;
  // Opened into a local first, so a failed open leaves the slot free.
  fsw_handle h = FSW_NO_FILE;
  // Only the bits of 0x73 get through: the 0x211 the file transferer passes becomes 0x11.
  r = fsw_open(&h, full.c_str(), flags & 0x73);
  if (hlib_failed(r)) return mapResult(r);
  m_Handles[handle] = h;
  return 0;
}

HResult FileAccessor::createTemporary(std::uint32_t handle, const char* stem, std::string* made)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  if (stem == nullptr || made == nullptr) return FA_E_ARGUMENT;
  if (m_Handles[handle] != FSW_NO_FILE) return FA_E_STATE;
  std::string full;
  // The name made must fit the path buffer as every other name does.
  if ((r = fullPath((std::string(stem) + std::string(FSW_TEMPORARY_RANDOM_LENGTH, 'x')).c_str(), &full)) != 0) {
    return r;
  }
  // The x letters only served the length check. Root, separator and stem remain, and
  // fsw_createTemporary appends its own characters.
  full.resize(full.size() - FSW_TEMPORARY_RANDOM_LENGTH);
  fsw_handle h = FSW_NO_FILE;
  std::string path;
  r = fsw_createTemporary(&h, &path, full.c_str(), "");
  if (hlib_failed(r)) return mapResult(r);
  m_Handles[handle] = h;
  *made = path.substr(m_Root.size() + 1);
  // Recorded only when no known stem already begins the new name, so repeated transfers with one
  // stem do not grow the list.
  if (temporaryStemOf(made->c_str()) == nullptr) {
    m_TemporaryStems.emplace_back(stem);
  }
  return 0;
}

const std::string* FileAccessor::temporaryStemOf(const char* name) const
{
  for (const std::string& stem : m_TemporaryStems) {
    // An empty stem would match any name and make each move look like that of a received file, so
    // it is skipped.
    if (!stem.empty() && std::strncmp(name, stem.c_str(), stem.size()) == 0) {
      return &stem;
    }
  }
  return nullptr;
}

HResult FileAccessor::close(std::uint32_t handle)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  if (m_Handles[handle] == FSW_NO_FILE) return FA_E_STATE;
  r = fsw_close(&m_Handles[handle]);
  if (hlib_failed(r)) return mapResult(r);
  // Marked free only after a successful close; after a failure the slot holds whatever fsw_close
  // left in it.
  m_Handles[handle] = FSW_NO_FILE;
  return 0;
}

HResult FileAccessor::isOpen(std::uint32_t handle)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  return m_Handles[handle] != FSW_NO_FILE ? 1 : 0;
}

HResult FileAccessor::read(std::uint32_t handle, void* buffer, std::uint32_t* count, std::uint32_t size)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  if (buffer == nullptr || count == nullptr || size == 0) return FA_E_ARGUMENT;
  if (m_Handles[handle] == FSW_NO_FILE) return FA_E_STATE;
  *count = 0;
  r = fsw_read(buffer, count, size, &m_Handles[handle]);
  if (hlib_failed(r)) return mapResult(r);
  // A short read still returns 0. The end shows only on the call that gets no byte, and the
  // transferer's buildBlock relies on that.
  return *count == 0 ? 1 : 0;
}

HResult FileAccessor::write(std::uint32_t handle, const void* data, std::uint32_t size, std::uint32_t* written)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  if (data == nullptr || written == nullptr || size == 0) return FA_E_ARGUMENT;
  if (m_Handles[handle] == FSW_NO_FILE) return FA_E_STATE;
  *written = 0;
  r = fsw_write(data, written, size, &m_Handles[handle]);
  // Writing fewer bytes than asked is no error here if fsw_write succeeds; the caller has to
  // compare *written with size.
  return hlib_failed(r) ? mapResult(r) : 0;
}

HResult FileAccessor::seek(std::uint32_t handle, std::int32_t offset, int origin)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  if (origin < 0 || origin > 2) return FA_E_ARGUMENT;
  if (m_Handles[handle] == FSW_NO_FILE) return FA_E_STATE;
  r = fsw_seek(offset, origin, &m_Handles[handle]);
  return hlib_failed(r) ? mapResult(r) : 0;
}

HResult FileAccessor::tell(std::uint32_t handle, std::uint32_t* position)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  if (position == nullptr) return FA_E_ARGUMENT;
  if (m_Handles[handle] == FSW_NO_FILE) return FA_E_STATE;
  r = fsw_tell(position, &m_Handles[handle]);
  return hlib_failed(r) ? mapResult(r) : 0;
}

HResult FileAccessor::getFileSize(std::uint32_t handle, const char* path, std::uint32_t* size)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  if (path == nullptr || size == nullptr) return FA_E_ARGUMENT;
  std::string full;
  if ((r = fullPath(path, &full)) != 0) return r;
  // Asked by name, so the slot need not hold an open file.
  r = fsw_getFileSize(size, full.c_str());
  return hlib_failed(r) ? mapResult(r) : 0;
}

HResult FileAccessor::remove(std::uint32_t handle, const char* path)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  std::string full;
  if ((r = fullPath(path, &full)) != 0) return r;
  r = fsw_deleteFile(full.c_str());
  return hlib_failed(r) ? mapResult(r) : 0;
}

HResult FileAccessor::copy(std::uint32_t handle, const char* fromPath, const char* toPath)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  std::string from;
  std::string to;
  if ((r = fullPath(fromPath, &from)) != 0) return r;
  if ((r = fullPath(toPath, &to)) != 0) return r;
  r = fsw_copyFile(from.c_str(), to.c_str());
  return hlib_failed(r) ? mapResult(r) : 0;
}

HResult FileAccessor::move(std::uint32_t handle, const char* fromPath, const char* toPath)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  std::string from;
  std::string to;
  if ((r = fullPath(fromPath, &from)) != 0) return r;
  if ((r = fullPath(toPath, &to)) != 0) return r;
  // A received file (a temporary this accessor made, or one parked under
  // another name of its stem) was private while it was written; it takes
  // the mode its name should have before it gets that name.
  const std::string* stem = temporaryStemOf(fromPath);
  // Parking TMP001AB_x1 as TMP001AB_a.txt keeps the stem TMP001AB_ and with it the private mode,
  // while a move to a.txt leaves the stem and takes the target's mode. If that step fails the file
  // keeps its old name.
  if (stem != nullptr && std::strncmp(toPath, stem->c_str(), stem->size()) != 0) {
    r = fsw_giveTargetModeAt(from.c_str(), to.c_str());
    if (hlib_failed(r)) return mapResult(r);
  }
  r = fsw_move(from.c_str(), to.c_str());
  return hlib_failed(r) ? mapResult(r) : 0;
}

HResult FileAccessor::isDirectory(std::uint32_t handle, const char* path, bool* flag)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  if (flag == nullptr) return FA_E_ARGUMENT;
  std::string full;
  if ((r = fullPath(path, &full)) != 0) return r;
  int attributes = 0;
  r = fsw_getAttributes(&attributes, full.c_str());
  // *flag is written only on success, so a caller has to check the result or preset the flag.
  if (hlib_failed(r)) return mapResult(r);
  *flag = (attributes & FSW_ATTR_DIRECTORY) != 0;
  return 0;
}

HResult FileAccessor::makeDirTree(std::uint32_t handle, const char* path)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  if (path == nullptr) return FA_E_ARGUMENT;
  std::string full = m_Root;
  // An empty path stands for the root itself, which fullPath would refuse.
  if (path[0] != '\0') {
    if ((r = fullPath(path, &full)) != 0) return r;
  }
  r = fsw_makeDirTree(full.c_str());
  return hlib_failed(r) ? mapResult(r) : 0;
}

HResult FileAccessor::flush(std::uint32_t handle)
{
  HResult r = checkHandle(handle);
  if (r != 0) return r;
  if (m_Handles[handle] == FSW_NO_FILE) return FA_E_STATE;
  r = fsw_flush(&m_Handles[handle]);
  return hlib_failed(r) ? mapResult(r) : 0;
}

}  // namespace ComControl

#pragma once

// File access below one root folder for the file transferers and directory
// synchronizers. Every path is a plain file name relative to the root: names
// with a separator, "." and "..", drive prefixes, and names that would not
// fit the path buffer are refused (0x80000002) -- names come from the peer.
// Open files are addressed by small handle numbers.
//
// Threads: not thread-safe; used on the unit's thread.

#include "fsw.h"
#include "hlib_result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ComControl {

// Result codes of the accessor.
constexpr HResult FA_E_FAIL = 0x80000000u;
constexpr HResult FA_E_ARGUMENT = 0x80000002u;
constexpr HResult FA_E_NOT_INITIALISED = 0x80000003u;
constexpr HResult FA_E_STATE = 0x80000004u;
constexpr HResult FA_E_MEMORY = 0x8000000Du;

class IFileAccessor {
public:
  [[nodiscard]] virtual HResult open(std::uint32_t handle, const char* path, int flags) = 0;
  // Makes and opens for writing a new file named stem (a plain name) plus
  // characters nobody can foresee, exclusively and without following a
  // link (fsw_createTemporary), readable by the user alone; *made receives
  // its name. A move of a name that begins with such a stem to a name that
  // does not (the received file to its own name, from where it was made or
  // parked) gives it first the mode and group a file saved under that name
  // gets (fsw_giveTargetModeAt).
  [[nodiscard]] virtual HResult createTemporary(std::uint32_t handle, const char* stem, std::string* made) = 0;
  [[nodiscard]] virtual HResult close(std::uint32_t handle) = 0;
  [[nodiscard]] virtual HResult isOpen(std::uint32_t handle) = 0;
  // 1 when no byte was read (end of file), 0 otherwise.
  [[nodiscard]] virtual HResult read(std::uint32_t handle, void* buffer, std::uint32_t* count,
                                     std::uint32_t size) = 0;
  [[nodiscard]] virtual HResult write(std::uint32_t handle, const void* data, std::uint32_t size,
                                      std::uint32_t* written) = 0;
  [[nodiscard]] virtual HResult seek(std::uint32_t handle, std::int32_t offset, int origin) = 0;
  [[nodiscard]] virtual HResult tell(std::uint32_t handle, std::uint32_t* position) = 0;
  [[nodiscard]] virtual HResult getFileSize(std::uint32_t handle, const char* path, std::uint32_t* size) = 0;
  [[nodiscard]] virtual HResult remove(std::uint32_t handle, const char* path) = 0;
  [[nodiscard]] virtual HResult copy(std::uint32_t handle, const char* fromPath, const char* toPath) = 0;
  [[nodiscard]] virtual HResult move(std::uint32_t handle, const char* fromPath, const char* toPath) = 0;
  [[nodiscard]] virtual HResult isDirectory(std::uint32_t handle, const char* path, bool* flag) = 0;
  [[nodiscard]] virtual HResult makeDirTree(std::uint32_t handle, const char* path) = 0;
  // Flushes the open file's data to the disk; nothing to do by default.
  [[nodiscard]] virtual HResult flush(std::uint32_t handle)
  {
    (void)handle;
    return 0;
  }
  virtual ~IFileAccessor() = default;
};

// True for a name that stays inside its folder: not empty, no '/', '\\' or
// ':', not "." or "..".
[[nodiscard]] bool faIsPlainName(const char* name);

class FileAccessor : public IFileAccessor {
public:
  FileAccessor() = default;
  ~FileAccessor() override = default;
  FileAccessor(const FileAccessor&) = delete;
  FileAccessor& operator=(const FileAccessor&) = delete;

  // 0x80000003 when already initialised; 0x80000002 for a zero buffer size,
  // a null root or a root of pathBufferSize - 2 characters or more.
  [[nodiscard]] HResult initialize(std::uint32_t count, const char* rootPath, std::uint32_t pathBufferSize,
                                   char separator);

  [[nodiscard]] HResult open(std::uint32_t handle, const char* path, int flags) override;
  [[nodiscard]] HResult createTemporary(std::uint32_t handle, const char* stem, std::string* made) override;
  [[nodiscard]] HResult close(std::uint32_t handle) override;
  // The folder the names are relative to.
  [[nodiscard]] const std::string& getRoot() const { return m_Root; }
  [[nodiscard]] HResult isOpen(std::uint32_t handle) override;
  [[nodiscard]] HResult read(std::uint32_t handle, void* buffer, std::uint32_t* count, std::uint32_t size) override;
  [[nodiscard]] HResult write(std::uint32_t handle, const void* data, std::uint32_t size,
                              std::uint32_t* written) override;
  [[nodiscard]] HResult seek(std::uint32_t handle, std::int32_t offset, int origin) override;
  [[nodiscard]] HResult tell(std::uint32_t handle, std::uint32_t* position) override;
  [[nodiscard]] HResult getFileSize(std::uint32_t handle, const char* path, std::uint32_t* size) override;
  [[nodiscard]] HResult remove(std::uint32_t handle, const char* path) override;
  [[nodiscard]] HResult copy(std::uint32_t handle, const char* fromPath, const char* toPath) override;
  [[nodiscard]] HResult move(std::uint32_t handle, const char* fromPath, const char* toPath) override;
  [[nodiscard]] HResult isDirectory(std::uint32_t handle, const char* path, bool* flag) override;
  [[nodiscard]] HResult makeDirTree(std::uint32_t handle, const char* path) override;
  [[nodiscard]] HResult flush(std::uint32_t handle) override;

  // Maps a file-system result to the accessor's codes.
  [[nodiscard]] static HResult mapResult(HResult fsw);

private:
  [[nodiscard]] HResult checkHandle(std::uint32_t handle) const;
  // root + separator + path, or 0x80000002 for an unsafe or over-long name.
  [[nodiscard]] HResult fullPath(const char* path, std::string* out) const;

  // The stems temporaries were made with; the one name begins with (null:
  // none).
  [[nodiscard]] const std::string* temporaryStemOf(const char* name) const;
  std::vector<std::string> m_TemporaryStems;

  bool m_Initialised = false;
  std::string m_Root;
  std::uint32_t m_BufferSize = 0;
  char m_Separator = '/';
  std::vector<fsw_handle> m_Handles;
};

}  // namespace ComControl

#pragma once

#include <string>

// The path and name helpers of the storage folder list, without the list:
// no state, any thread, any bytes.
namespace ZORVAN {

// The path rebuilt from its "/"-separated parts, dropping empty parts and
// parts that are exactly "."; a leading "/" stays; ".." parts stay as they
// are (the path is not resolved).
std::string normalizeStoragePath(const std::string& path);

// The text before the last "."; the whole name when it has none.
std::string stripStorageExtension(const std::string& name);

}  // namespace ZORVAN

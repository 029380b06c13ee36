#pragma once

// A fresh folder for a test under the system's temporary folder: $TMPDIR
// when set (CTest or a caller may give each program its own), else /tmp.
// Never a fixed path: two programs running at once each get their own.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

// Makes <temporary folder>/<prefix>XXXXXX (six random characters) and
// answers its path, or "" when it could not be made. The caller removes it.
inline std::string zvMakeTempDir(const char* prefix)
{
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        base = "/tmp";
    }
    std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    return ::mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
}

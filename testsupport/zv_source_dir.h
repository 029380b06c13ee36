#pragma once

// Where tests and benchmarks find the repository's checked-in files
// (data/<model>/Descriptor and the like). CTest sets ZV_SOURCE_DIR; a binary
// run by hand from its build folder falls back to the source tree it was
// configured from (ZV_SOURCE_DIR_DEFAULT, given by the zv_testsupport target).

#include <cstdlib>
#include <string>

#ifndef ZV_SOURCE_DIR_DEFAULT
#error "ZV_SOURCE_DIR_DEFAULT is not defined: link the zv_testsupport target"
#endif

// The repository's top folder: ZV_SOURCE_DIR when set and non-empty, else the
// source tree of this build.
inline std::string zvSourceDir()
{
    const char* env = std::getenv("ZV_SOURCE_DIR");
    if (env != nullptr && *env != '\0') {
        return std::string(env);
    }
    return std::string(ZV_SOURCE_DIR_DEFAULT);
}

// The definition folder of one console model ("QZ6", "QZ4", "QZ2", "QZ-RACK").
inline std::string zvDescriptorDir(const char* model)
{
    return zvSourceDir() + "/data/" + model + "/Descriptor";
}

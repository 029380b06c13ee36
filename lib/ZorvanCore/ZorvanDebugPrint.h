#pragma once

#include "hlib_result.h"

#include <cstdarg>

// What the core services need of the debug console: its print operation
// (printf format and arguments; a failure code when nothing is bound). The
// debug console implements vprint; callers keep each call's output below
// 256 characters.
namespace ZORVAN {

class IDebugPrint {
public:
    virtual ~IDebugPrint() = default;
    virtual HResult vprint(const char* format, va_list args) = 0;

    HResult print(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
    {
        va_list args;
        va_start(args, format);
        const HResult result = vprint(format, args);
        va_end(args);
        return result;
    }
};

}  // namespace ZORVAN

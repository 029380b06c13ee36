/*
 * Stores the latest break under a lock, counts it atomically, then forwards it with the lock
 * released. The record keeps the bare file pointer, so its text has to stay alive.
 */
#include "gui_Debug.h"

#include "hlib_debug.h"

#include <atomic>
#include <mutex>

namespace UIWidgets {

namespace {
std::atomic<std::uint32_t> g_count{0};
std::mutex g_lock;
DebugBreakRecord g_last;
}  // namespace

HResult reportDebugBreak(const char* file, int line)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_last.file = file;
        g_last.line = line;
    }
    ++g_count;
    return hlib_dbgbrk(file, line);
}

std::uint32_t debugBreakCount()
{
    return g_count.load();
}

DebugBreakRecord lastDebugBreak()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_last;
}

}  // namespace UIWidgets

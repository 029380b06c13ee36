/*
 * Numbers name stems and holds one process-wide flush callback, atomic so that threads can set and
 * call it without a lock.
 */
#include "mmsf_ListItemHandle.h"

#include <atomic>

namespace MMSFUNC {

namespace {

std::atomic<StorageFlushSender>& mmsfFlushSender()
{
    static std::atomic<StorageFlushSender> sender{nullptr};
    return sender;
}

}  // namespace

HResult makeNumberedName(std::string& stem)
{
    if (stem.empty()) {
        return 0x80000000u;
    }
    const std::size_t open = stem.rfind(" (");
    if (open != std::string::npos && stem.size() >= open + 4 && stem.back() == ')') {
        // For "Kick (9)" open is 4 and the size 8, so one character is taken from position 6 and
        // the stem becomes "Kick (10)".
        const std::string digits = stem.substr(open + 2, stem.size() - open - 3);
        // At most nine digits keep std::stoul and the + 1 in range; a longer number gets " (2)"
        // appended instead.
        bool allDigits = !digits.empty() && digits.size() < 10;
        for (char c : digits) {
            allDigits = allDigits && c >= '0' && c <= '9';
        }
        if (allDigits) {
            const unsigned long n = std::stoul(digits);
            stem = stem.substr(0, open) + " (" + std::to_string(n + 1) + ")";
            return 0;
        }
    }
    stem += " (2)";
    return 0;
}

void setStorageFlushSender(StorageFlushSender sender)
{
    mmsfFlushSender().store(sender);
}

HResult requestStorageFlush()
{
    const StorageFlushSender sender = mmsfFlushSender().load();
    return sender != nullptr ? sender() : 0;
}

}  // namespace MMSFUNC

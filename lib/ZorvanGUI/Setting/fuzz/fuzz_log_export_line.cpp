// libFuzzer target over the operation-log export line: an arbitrary record
// (date and time fields, date and time format numbers, message bytes) must
// give valid UTF-8 on exactly one line ended by CR LF, holding the same time
// stamp and message as the log row shows.
#include "LogLineText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::int32_t fleTake(const std::uint8_t*& data, std::size_t& size)
{
    std::int32_t v = 0;
    const std::size_t n = size < sizeof(v) ? size : sizeof(v);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

// Strict UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool fleValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::size_t n = static_cast<std::size_t>(bytes.size());
    for (std::size_t i = 0; i < n;) {
        const unsigned c = p[i];
        std::size_t len = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static const unsigned kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZORVAN::LogDateTime t;
    t.year = fleTake(data, size);
    t.month = fleTake(data, size) & 0xFF;
    t.day = fleTake(data, size) & 0xFF;
    t.hour = fleTake(data, size) & 0xFF;
    t.minute = fleTake(data, size) & 0xFF;
    t.second = fleTake(data, size) & 0xFF;
    const std::int32_t dateFormat = fleTake(data, size);
    const std::int32_t timeFormat = fleTake(data, size);
    const std::string message(reinterpret_cast<const char*>(data), size);
    const QByteArray line = ZORVAN::logExportLine(message, t, dateFormat, timeFormat);
    if (!fleValidUtf8(line) || !line.endsWith("\r\n") || line.indexOf('\n') != line.size() - 1) {
        std::abort();
    }
    // The line holds what the log row shows: its time stamp and message.
    const QByteArray shown = ZORVAN::logTimestampText(t, ZORVAN::logDatePattern(dateFormat), timeFormat).toUtf8() +
                             ',' + ZORVAN::logMessageText(message).toUtf8() + "\r\n";
    if (line != shown) {
        std::abort();
    }
    return 0;
}

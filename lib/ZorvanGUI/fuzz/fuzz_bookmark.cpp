// libFuzzer target: bookmark texts as they come from the memory and from
// project files. Any text parses without fault; a text that parses is
// written back by makeBookmark into one that parses to the same title, view
// and arguments.

#include "ZorvanBookmark.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QString title;
    QString view;
    QVariantMap args;
    if (hlib_failed(ZORVAN::parseBookmark(title, view, args, text))) {
        return 0;
    }
    QString written;
    (void)ZORVAN::makeBookmark(written, title, view, args);
    QString title2;
    QString view2;
    QVariantMap args2;
    if (hlib_failed(ZORVAN::parseBookmark(title2, view2, args2, written)) || title2 != title || view2 != view ||
        args2 != args) {
        std::abort();
    }
    return 0;
}

// libFuzzer target over the warning that reports a recalled library item:
// the input is split at its first two zero bytes into the recalled part's
// name, the item's title and the target channel's name, each arbitrary
// bytes as a library file may hold them, read as the confirmation reads
// them (UTF-8, local 8-bit for the names). Whatever the bytes, the warning
// is built without a crash, its text is valid UTF-8, and when it is raised
// it reads exactly "<name> Parameters are Recalled from <title> to
// <target>.": a "%" sequence in the parts is never filled again.
#include "ZorvanLibraryRecallWarning.h"

#include "wmsg_WarningManager.h"

#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class LrwCapture : public WMSG::IWarningMessageCallback {
public:
    HResult onWarning(const char* identifier, int, int, const char* text) override
    {
        id = identifier != nullptr ? identifier : "";
        message = text != nullptr ? text : "";
        ++count;
        return 0;
    }
    std::string id;
    std::string message;
    int count = 0;
};

bool lrwValidUtf8(const std::string& text)
{
    const QByteArray bytes(text.data(), static_cast<int>(text.size()));
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

QGuiApplication* lrwApp()
{
    static int argc = 1;
    static char name[] = "fuzz_library_recall_warning";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)lrwApp();
    static LrwCapture capture;
    static const bool added = WMSG::WarningManager::getInstance().addCallback(&capture) == 0;
    (void)added;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int first = input.indexOf('\0');
    const int second = first >= 0 ? input.indexOf('\0', first + 1) : -1;
    const QByteArray destination = first >= 0 ? input.left(first) : input;
    const QByteArray title = first >= 0 ? input.mid(first + 1, second >= 0 ? second - first - 1 : -1) : QByteArray();
    const QByteArray target = second >= 0 ? input.mid(second + 1) : QByteArray();
    const QString d = QString::fromLocal8Bit(destination);
    const QString t = QString::fromUtf8(title);
    const QString g = QString::fromLocal8Bit(target);

    const QByteArray shown = ZORVAN::libraryRecallTitle(t);
    if (!lrwValidUtf8(shown.toStdString())) {
        std::abort();
    }
    const int before = capture.count;
    const HResult r = ZORVAN::raiseLibraryRecallWarning(d, t, g);
    if (hlib_failed(r) || capture.count == before) {
        return 0;  // an over-long part is refused as a whole
    }
    const std::string expected = d.toLocal8Bit().toStdString() + " Parameters are Recalled from " +
                                 shown.toStdString() + " to " + g.toLocal8Bit().toStdString() + ".";
    if (capture.id != "WMID_RECALLED_LIBRARY" || capture.message != expected || !lrwValidUtf8(capture.message)) {
        std::abort();
    }
    return 0;
}

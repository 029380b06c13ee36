// The developer's debug console window wired to the core's debug-console
// thread, after the thread list ("/thread tlist") and the Top module's help
// ("?") were typed into it. Beside the console thread run idle threads under
// the names of the editor's other threads, so that the list reads as it does
// in the editor.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "ZorvanDebugConsoleThread.h"
#include "ZorvanDebugConsoleWindow.h"

#include "AbstractThread.h"
#include "ThreadRepository.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTextEdit>

#include <memory>
#include <vector>

namespace {

class ZgIdleThread : public TMS::AbstractThread {
public:
    ZgIdleThread() : AbstractThread(8) {}
    ~ZgIdleThread() override
    {
        if (getTaskId() != -1) {
            (void)release();
        }
    }
};

// Lets queued output reach the window until its text holds part (at most
// ten seconds).
bool zgShown(ZORVAN::ZorvanDebugConsoleWindow& window, const QString& part)
{
    QElapsedTimer timer;
    timer.start();
    while (!window.outputView()->toPlainText().contains(part)) {
        if (timer.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets queued output reach the window until a prompt follows the text
// after (at most ten seconds).
bool zgPromptAfter(ZORVAN::ZorvanDebugConsoleWindow& window, const QString& after)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const QString text = window.outputView()->toPlainText();
        const int at = text.indexOf(after);
        if (at >= 0 && text.indexOf(QStringLiteral("Top>"), at) >= 0) {
            return true;
        }
        if (timer.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace

int ZgScenes::drawDebugConsole(int argc, char** argv)
{
    if (const int r = ZgScene::start(argc, "zorvangui_scenes zorvan-debug-console")) {
        return r;
    }
    TMS::TMSInitializer os;
    if (hlib_failed(os.result())) {
        std::fprintf(stderr, "cannot start the thread system\n");
        return 1;
    }
    const TMS::MessageParameterMap& none = TMS::AbstractMessage::getEmptyParameterMap();
    std::vector<std::unique_ptr<ZgIdleThread>> others;
    for (const char* name : {"System", "DeviceControl", "GUIBridge", "Sync"}) {
        others.push_back(std::make_unique<ZgIdleThread>());
        if (hlib_failed(others.back()->initialize(name, 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                                  TMS::DEFAULT_LOG_LINES, 0, none)) ||
            hlib_failed(others.back()->start(none))) {
            std::fprintf(stderr, "cannot start %s\n", name);
            return 1;
        }
    }

    ZORVAN::ZorvanDebugConsoleWindow window;
    window.setGeometry(0, 0, 900, 760);
    int result = 1;
    {
        ZORVAN::ZorvanDebugConsoleThread console(0);
        // As the thread wires itself to the GUI system's window.
        (void)QObject::connect(console.getGuiChannel(), SIGNAL(sendString(QByteArray)), &window,
                               SLOT(output(QByteArray)));
        (void)QObject::connect(&window, SIGNAL(keyInput(QByteArray)), console.getGuiChannel(),
                               SLOT(onKeyInput(QByteArray)));
        if (hlib_failed(console.initialize("DebugConsole", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                           TMS::DEFAULT_LOG_LINES, 0, none)) ||
            hlib_failed(console.start(none))) {
            std::fprintf(stderr, "cannot start the debug console\n");
            return 1;
        }
        window.show();
        const bool banner = zgShown(window, QStringLiteral("Top>"));
        // The thread's own start-up lines follow the first prompt: an empty
        // line gives a fresh prompt below them for the typed commands.
        const bool started = zgShown(window, QStringLiteral("onChangeStatus(RUN)"));
        Q_EMIT window.keyInput(QByteArray("\r"));
        const bool prompt = zgPromptAfter(window, QStringLiteral("onChangeStatus(RUN)"));
        Q_EMIT window.keyInput(QByteArray("/thread tlist\r"));
        const bool list = zgShown(window, QStringLiteral("[Status]"));
        Q_EMIT window.keyInput(QByteArray("?\r"));
        const bool help = zgShown(window, QStringLiteral("Mms "));
        ZgScene::settle();
        if (!banner || !started || !prompt || !list || !help) {
            std::fprintf(stderr, "the console did not answer in the window\n");
        } else {
            result = ZgScene::save(window.grab(), argv[argc - 1]) ? 0 : 1;
        }
        (void)console.release();
    }
    return result;
}

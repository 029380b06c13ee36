#pragma once

// What the editor tests share: the one application object of the test
// program (the editor's own, offscreen) and bounded waits on the event loop.

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"

#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "vsock.h"

#include <QTest>

namespace EdTest {

inline ZORVAN::ZorvanApplication& app()
{
    static int argc = 1;
    static char name[] = "editor_tests";
    static char* argv[] = {name, nullptr};
    static ZORVAN::ZorvanApplication* instance = nullptr;
    if (instance == nullptr) {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        instance = new ZORVAN::ZorvanApplication(argc, argv);
        // The runtime and the socket service live as long as the program.
        static TMS::TMSInitializer* runtime = new TMS::TMSInitializer;
        (void)runtime;
        (void)vsock_startService();
        QCoreApplication::setApplicationName(QStringLiteral("QZ Editor"));
    }
    return *instance;
}

template <class F>
bool waitFor(F condition, int ms = 10000)
{
    return QTest::qWaitFor(condition, ms);
}

// Starts the system thread as the editor does and attaches the GUI to it.
inline HResult startClient(ZORVAN::ZorvanClientGUI& gui, ZORVAN::ZorvanClientSystemThread& system)
{
    const HResult r = system.initialize("System", 0, 0, 20000, 20000, 100, 100,
                                        TMS::AbstractMessage::getEmptyParameterMap());
    return r | gui.attachModel(&system, &system);
}

// True once the product has started and the memory is ready (60 s at most).
inline bool waitStarted(ZORVAN::ZorvanClientGUI& gui)
{
    return waitFor([&] { return gui.productState() == 1 && gui.mmsState() == 1; }, 60000);
}

}  // namespace EdTest

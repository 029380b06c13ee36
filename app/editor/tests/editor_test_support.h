#pragma once

// What the editor tests share: the one application object of the test
// program (the editor's own, offscreen) and bounded waits on the event loop.

#include "ZorvanApplication.h"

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

}  // namespace EdTest

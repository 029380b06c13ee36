#pragma once

// What the editor tests share: the one application object of the test
// program (the editor's own, offscreen), the session one test brings up and
// takes down (settings file in a temporary folder, socket service, thread
// system) and bounded waits on the event loop.

#include "editor_end.h"

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSetting.h"
#include "Connect/View_EditorPopupConnect.h"

#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "ZorvanMeterPool.h"
#include "faderbank_DCAChList.h"
#include "vsock.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace EdTest {

// The application object: Qt has one per process, so it is made on the
// first call and kept for the whole program; it holds nothing of a test.
// QStandardPaths answers its test folders, never the user's own.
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
        QStandardPaths::setTestModeEnabled(true);
        instance = new ZORVAN::ZorvanApplication(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("QZ Editor"));
    }
    return *instance;
}

// What one test of the editor brings up and takes down again: the
// application, a temporary folder with the editor's settings file
// "ZOVezari.ini" (the editor's settings while the session lives), the socket
// service and, unless the test's memory brings its own or none is needed
// (Runtime::None), the thread system. No real dialog can stop a test:
// questions take their escape answer, messages and the connect popup's
// warnings are dropped (a test that looks at them installs its own). The
// process-wide meter pool and DCA member list start and end at rest. A
// fixture declares it before everything that uses these, so that it is made
// first and goes last.
class Session {
public:
    enum class Runtime { Own, None };

    explicit Session(Runtime runtime = Runtime::Own)
    {
        (void)app();
        ZORVAN::ZorvanEditorSeams::reset();
        ZORVAN::ZorvanEditorSeams& seams = ZORVAN::ZorvanEditorSeams::instance();
        seams.question = [](QWidget*, const QString&, const QString&, const QStringList&, int escape) {
            return escape;
        };
        seams.message = [](QWidget*, const QString&, const QString&) {};
        seams.notice = [](QWidget*, const QString&, const QString&) {};
        ZORVAN::View_EditorPopupConnect::setWarningBox([](const QString&, const QString&) {});
        restProcessWideLists();
        if (runtime == Runtime::Own) {
            m_runtime = std::make_unique<TMS::TMSInitializer>();
            result |= m_runtime->result();
        }
        result |= vsock_startService() == VSOCK_OK ? 0u : 0x80000000u;
        result |= m_folder.isValid() ? 0u : 0x80000000u;
        (void)ZORVAN::ZorvanEditorSetting::open(settingsPath(), m_folder.path());
    }
    ~Session()
    {
        ZORVAN::ZorvanEditorSetting::close();
        vsock_stopService();
        m_runtime.reset();
        ZORVAN::View_EditorPopupConnect::setWarningBox(nullptr);
        ZORVAN::ZorvanEditorSeams::reset();
        restProcessWideLists();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QString folder() const { return m_folder.path(); }
    QString settingsPath() const
    {
        return QDir(m_folder.path()).filePath(QLatin1String(ZORVAN::ZorvanEditorSetting::kFileName));
    }

    HResult result = 0;

private:
    static void restProcessWideLists()
    {
        (void)ZORVAN::ZorvanMeterPool::getInstance().reset();
        METERPOOL::MeterPool::setPeakHold(false);
        FaderBank::DCAChList::getInstance().resetForTest();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<TMS::TMSInitializer> m_runtime;
};

template <class F>
bool waitFor(F condition, int ms = 30000)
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

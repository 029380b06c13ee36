#include "ZorvanEditorMain.h"

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientViewRegistry.h"
#include "InputList/PeelParameterFacade.h"
#include "InputList/ZorvanEditorInputListWnd.h"
#include "LibSceneManager/ZorvanEditorExtractProjectFile.h"
#include "LibSceneManager/ZorvanEditorFileUtility.h"
#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSelectMixerTypeDlg.h"
#include "ZorvanEditorSetting.h"

#include "ThreadRepository.h"
#include "ZorvanProductInfo.h"
#include "ZorvanResources.h"
#include "dbgc_console.h"
#include "hlib_heap.h"
#include "minilcd_FrameBuff.h"
#include "minilcd_Region.h"
#include "vsock.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace ZORVAN {

namespace {

QtMessageHandler g_zemQtHandler = nullptr;

// Qt's debug and information messages are the program's own notes: they go
// to the debug output (the debug console and the log collectors) only.
// Warnings and worse keep Qt's way to the terminal.
void zemQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg) {
        dbgc_setLineKind(DBGC::LineKind::kInformation);
        (void)dbgc_printf("%s\n", text.toUtf8().constData());
        dbgc_setLineKind(DBGC::LineKind::kFromText);
        return;
    }
    if (g_zemQtHandler != nullptr) {
        g_zemQtHandler(type, context, text);
    }
}

// For the run of the editor: the terminal shows warnings and errors only,
// the information lines (thread states, backups, folder watching) going to
// the debug console and the log. The previous routing comes back at the end.
class ZemTerminalQuiet {
public:
    ZemTerminalQuiet() : m_echo(dbgc_getTerminalEcho())
    {
        dbgc_setTerminalEcho(DBGC::TerminalEcho::kWarningsAndErrors);
        g_zemQtHandler = qInstallMessageHandler(&zemQtMessage);
    }
    ~ZemTerminalQuiet()
    {
        (void)qInstallMessageHandler(g_zemQtHandler);
        g_zemQtHandler = nullptr;
        dbgc_setTerminalEcho(m_echo);
    }
    ZemTerminalQuiet(const ZemTerminalQuiet&) = delete;
    ZemTerminalQuiet& operator=(const ZemTerminalQuiet&) = delete;

private:
    DBGC::TerminalEcho m_echo;
};

}  // namespace

int runEditor(int argc, char** argv, const EditorRunOptions& options)
{
    (void)hlib_setHeapTraceFlag(0, 0);
    const ZemTerminalQuiet quiet;
    // The panel's mini-LCD library: only the null frame buffer and the null
    // region exist in the editor (nothing sends it commands).
    (void)MINILCD::NullFrameBuff::instance();
    (void)MINILCD::NullRegion::instance();
    // The file argument is taken before the working directory moves.
    QString fileArgument;
    if (argc > 1 && argv[1] != nullptr) {
        fileArgument = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    }
    auto app = std::make_unique<ZorvanApplication>(argc, argv);
    if (!fileArgument.isEmpty()) {
        app->setFilePath(fileArgument);
    }
    // "SystemSetting.ini" lives beside the program.
    (void)QDir::setCurrent(QCoreApplication::applicationDirPath());
    QCoreApplication::setOrganizationName(QStringLiteral("Halvex"));
    QCoreApplication::setApplicationName(QStringLiteral("QZ Editor"));
    QApplication::setStartDragTime(200);
    if (options.instanceName != nullptr) {
        app->setInstanceName(QString::fromUtf8(options.instanceName));
    }
    if (!app->acquireInstance()) {
        return 0;
    }
    (void)registerResources();
    {
        TMS::TMSInitializer runtime;
        (void)vsock_startService();
        ZorvanProductInfo& product = ZorvanProductInfo::getInstance();
        (void)product.initialize();
        if (!options.dataRoot.isEmpty()) {
            product.setUserDataRoot(options.dataRoot.toStdString());
        }
        if (!options.homeFolder.isEmpty()) {
            product.setStoragePath(options.homeFolder.toStdString());
        }
        // A project extraction that a crash cut short is taken back or
        // finished before anything else opens (runs keep their records in
        // the data root's ".extractions"); then what a crash left in the
        // editor's own bank and library folders goes.
        const QString dataRoot =
            QString::fromStdString(product.getDataDirectory(ZorvanProductInfo::kDirRoot, false));
        if (!dataRoot.isEmpty()) {
            if (!MMSFUNC::ZorvanEditorProjectFile::recoverInterruptedExtractions(
                    QDir(dataRoot).filePath(QStringLiteral(".extractions")))) {
                ZorvanEditorSeams::instance().message(
                    nullptr, QCoreApplication::applicationName(),
                    QStringLiteral("A project extraction that was cut short could not be taken back completely. "
                                   "The log names the folder; its kept files stay until it can be."));
            }
            for (const std::uint32_t kind : {ZorvanProductInfo::kDirSceneList, ZorvanProductInfo::kDirLibrary}) {
                const QString banks = QString::fromStdString(product.getDataDirectory(kind, false));
                for (const QString& bank : {QStringLiteral("BankA"), QStringLiteral("BankB")}) {
                    if (!banks.isEmpty()) {
                        (void)ZorvanEditorFileUtility::clearCrashLeftovers(QDir(banks).filePath(bank));
                    }
                }
            }
        }
        (void)ZorvanEditorSetting::open(
            options.settingsPath.isEmpty() ? ZorvanEditorSetting::defaultPath() : options.settingsPath,
            options.homeFolder);

        auto dialog = std::make_unique<ZorvanEditorSelectMixerTypeDlg>(nullptr);
        const bool accepted = options.runStartDialog ? options.runStartDialog(*dialog)
                                                     : dialog->exec() == QDialog::Accepted;
        if (accepted) {
            auto gui = std::make_unique<ZorvanClientGUI>();
            // The screens a user opens are built in the idle time after the
            // memory is ready: their first opening is as quick as a later one.
            gui->setPicturesToDecodeAhead(editorPicturesToDecodeAhead());
            gui->setViewsToBuildAhead(editorViewsToBuildAhead());
            // The input list's parameter facade follows the memory: started
            // when it is ready, fed its changes, stopped when it goes.
            ZorvanClientGUI::setInputListSink(&PEEL::PeelParameterFacade::instance());
            // File > Input List opens the input list's window.
            ZorvanClientWindow::hooks().makeInputList = &ZorvanEditorInputListWnd::make;
            // File > Manage Library/Scene opens the library and scene manager.
            ZorvanClientWindow::hooks().makeManager = &ZorvanEditorLibrarySceneManagerWnd::make;
            // Told at start (the warning shows once the console screen
            // runs): a settings file that cannot be written loses the
            // session's settings at its end.
            (void)ZorvanEditorSetting::instance().checkWritable();
            const int port = options.debugConsolePort >= 0 ? options.debugConsolePort
                                                           : DBGC::DebugConsoleThread::kDefaultPort;
            auto system = std::make_unique<ZorvanClientSystemThread>(port);
            (void)system->initialize("System", 0, 0, 20000, 20000, 100, 100,
                                     TMS::AbstractMessage::getEmptyParameterMap());
            (void)gui->attachModel(system.get(), system.get());
            if (options.started) {
                options.started(*app, *gui, *system);
            }
            (void)QApplication::exec();
            system.reset();
            gui.reset();
            ZorvanClientGUI::setInputListSink(nullptr);
            // The settings are written when the window has gone: a failure
            // is told in a message of its own.
            const ZorvanEditorSetting& settings = ZorvanEditorSetting::instance();
            if (hlib_failed(settings.lastSaveResult())) {
                ZorvanEditorSeams::instance().message(nullptr, QCoreApplication::applicationName(),
                                                      settings.failureMessage());
            }
        }
        MMSFUNC::ZorvanEditorProjectFile::setRecordFolder(QString());
        product.finalize();
        dialog.reset();
        ZorvanEditorSetting::close();
        vsock_stopService();
    }
    unregisterResources();
    app.reset();
    return 0;
}

}  // namespace ZORVAN

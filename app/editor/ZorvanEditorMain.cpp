#include "ZorvanEditorMain.h"

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientViewRegistry.h"
#include "InputList/PeelParameterFacade.h"
#include "InputList/ZorvanEditorInputListWnd.h"
#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "LibSceneManager/ZorvanEditorChangeRecords.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSelectMixerTypeDlg.h"
#include "ZorvanEditorSetting.h"

#include "ThreadRepository.h"
#include "ZorvanProductInfo.h"
#include "ZorvanResources.h"
#include "dbgc_DataLogger.h"
#include "dbgc_console.h"
#include "fcache_RunRecord.h"
#include "hlib_heap.h"
#include "hlib_string.h"
#include "minilcd_FrameBuff.h"
#include "minilcd_Region.h"
#include "mmsf_StartRecoveryForQZ.h"
#include "vsock.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <string>
#include <vector>

namespace ZORVAN {

namespace {

QtMessageHandler g_zemQtHandler = nullptr;

// The lines of a message Qt hands over, as the terminal and the debug output
// show them. Qt's own text keeps its lines (its paragraphs, the list of
// platform plugins below its reason), but a name within it (a path Qt could
// not use) may hold anything: so every control character of a line other
// than the line feeds that make the lines (a carriage return, ESC and the
// rest) is escaped as a log line escapes a name (hlib_escapeText), and every
// line after the first is indented by two blanks, so that no line of the
// message reads as a line of its own (a level mark such as "[E]" forged at a
// line's start, a line of the log faked). An empty line stays empty; the
// line feeds that end the message are dropped (the output ends the line).
std::vector<std::string> zemQtMessageLines(const QString& text)
{
    QStringList parts = text.split(QLatin1Char('\n'));
    while (parts.size() > 1 && parts.last().isEmpty()) {
        parts.removeLast();
    }
    std::vector<std::string> lines;
    for (const QString& part : parts) {
        const QByteArray bytes = part.toUtf8();
        const std::size_t length = static_cast<std::size_t>(bytes.size());
        std::string line = hlib_escapedShortened(bytes.constData(), length, hlib_escapedSize(length), 0);
        if (!lines.empty() && !line.empty()) {
            line.insert(0, "  ");
        }
        lines.push_back(line);
    }
    return lines;
}

// Qt's debug and information messages are the program's own notes: they go
// to the debug output (the debug console and the log collectors) only.
// Warnings and worse keep Qt's way to the terminal. Both show the message's
// lines as zemQtMessageLines makes them.
void zemQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::vector<std::string> lines = zemQtMessageLines(text);
    if (type == QtDebugMsg || type == QtInfoMsg) {
        dbgc_setLineKind(DBGC::LineKind::kInformation);
        // The lines together, not between another thread's.
        const bool held = !hlib_failed(dbgc_lockOutput());
        for (const std::string& line : lines) {
            (void)(held ? dbgc_printfUnlocked("%s\n", line.c_str()) : dbgc_printf("%s\n", line.c_str()));
        }
        if (held) {
            (void)dbgc_unlockOutput();
        }
        dbgc_setLineKind(DBGC::LineKind::kFromText);
        return;
    }
    if (g_zemQtHandler != nullptr) {
        std::string shown;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            shown += (i > 0 ? "\n" : "") + lines[i];
        }
        g_zemQtHandler(type, context, QString::fromStdString(shown));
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

// The debug output is on from the start's recovery to the end of the run:
// what the start tells (a change it set aside, a folder away) reaches the
// terminal before the debug console thread, which otherwise switches the
// output on, exists. The previous state comes back at the end.
class ZemStartOutput {
public:
    ZemStartOutput() : m_wasOn(dbgc_isEnabled()) { dbgc_setEnabled(true); }
    ~ZemStartOutput() { dbgc_setEnabled(m_wasOn); }
    ZemStartOutput(const ZemStartOutput&) = delete;
    ZemStartOutput& operator=(const ZemStartOutput&) = delete;

private:
    bool m_wasOn;
};

// What the start tells of the changes it set aside. A note that could not
// be written (a full disk) is not claimed: the next start writes it, and
// the log has told where each file is meanwhile.
QString zemSetAsideMessage(const QStringList& folders, const QStringList& keptInPlace,
                           const QStringList& notesUnwritten)
{
    QStringList shown;
    for (const QString& folder : folders) {
        shown << QDir::toNativeSeparators(folder);
    }
    QString text = QStringLiteral("A change of your files that a crash cut short could not be finished or taken "
                                  "back. It is set aside") +
                   (keptInPlace.isEmpty() ? QStringLiteral(", with every file it kept (nothing is deleted), in:\n")
                                          : QStringLiteral(" (nothing is deleted) in:\n")) +
                   shown.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (!keptInPlace.isEmpty()) {
        QStringList stays;
        for (const QString& path : keptInPlace) {
            stays << QDir::toNativeSeparators(path);
        }
        text += QStringLiteral("These files it kept could not be moved there and stay where they are:\n") +
                stays.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    if (!notesUnwritten.isEmpty()) {
        text += QStringLiteral("Its \"Read me.txt\" could not be written yet (the next start writes it); the log "
                               "names where each file is.");
    } else {
        text += keptInPlace.isEmpty() ? QStringLiteral("Its \"Read me.txt\" says where each file came from.")
                                      : QStringLiteral("Its \"Read me.txt\" says where each file is.");
    }
    return text + QStringLiteral(" You can go on working.");
}

// What the start tells once of the runs whose folder is away.
QString zemAwayMessage(const QStringList& destinations)
{
    QStringList shown;
    for (const QString& destination : destinations) {
        shown << QDir::toNativeSeparators(destination);
    }
    shown.removeDuplicates();
    return QStringLiteral("A change of your files in %1 was cut short, and that folder is not there now (a drive or "
                          "a share that is away?). Nothing of it is lost: it is put right at a start with the folder "
                          "back, or before the next extraction into it.")
        .arg(shown.join(QStringLiteral(", ")));
}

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
        const ZemStartOutput output;
        // Every operation on the user's files that a crash cut short (a
        // bank swap, a project load, an extraction, an unpack) is finished or
        // taken back, in one place and order, before anything else opens the
        // data folder or a user's folder; one it cannot settle is set aside
        // with every file it kept; then what a crash left in the editor's
        // own bank and library folders goes, except where a record that
        // stays may hold it.
        const MMSFUNC::StartRecovery recovery = MMSFUNC::recoverAtStartForQZ();
        // Then the library and scene manager's changes of the user's files
        // (a copy, a move to another drive, a folder's removal, a move onto
        // or off a console bank) that a crash cut short, from their records
        // in the record folder the recovery named: all as before or all as
        // after, nothing of them left. A long one (a large folder compared
        // with its copy) runs while a dialog says what it waits for; one it
        // cannot settle is told below as the recovery's are.
        const ZorvanEditorChangeRecords::Outcome managed = ZorvanEditorChangeRecords::settleAll();
        if (!recovery.setAside.isEmpty()) {
            ZorvanEditorSeams::instance().message(nullptr, QCoreApplication::applicationName(),
                                                  zemSetAsideMessage(recovery.setAside, recovery.keptInPlace,
                                                                     recovery.notesUnwritten));
        }
        if (!recovery.failed.isEmpty() || !managed.stays.isEmpty()) {
            ZorvanEditorSeams::instance().message(
                nullptr, QCoreApplication::applicationName(),
                QStringLiteral("A change of your files that a crash cut short could not be finished or taken back "
                               "completely. The log names what stays; the files it kept aside stay until it can be."));
        }
        if (!recovery.newlyAway.isEmpty()) {
            ZorvanEditorSeams::instance().message(nullptr, QCoreApplication::applicationName(),
                                                  zemAwayMessage(recovery.newlyAway));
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
            // The operation log runs now (with the debug console): what the
            // start set aside is on the Log screen as on the terminal.
            // Each line whole for the export, with its row in the user's
            // terms for the Log screen (both escaped by the start already).
            for (int i = 0; i < recovery.told.size(); ++i) {
                const QByteArray line = (recovery.told.at(i) + QLatin1Char('\n')).toUtf8();
                const QByteArray row = i < recovery.toldRows.size() ? recovery.toldRows.at(i).toUtf8() : QByteArray();
                (void)DBGC::DataLogger::instance().logText(DBGC::DBGC_RING_OPERATION, DBGC::DBGC_LEVEL_ERROR,
                                                           "mmsf_StartRecovery.cpp", 0, line.constData(),
                                                           row.isEmpty() ? nullptr : row.constData());
            }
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
        FILECACHE::setRunRecordFolder(std::string());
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

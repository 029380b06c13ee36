// What the terminal shows of a normal session of the editor: started
// through its own start (runEditor, the QZ6 picked in the start dialog) in
// a temporary home, the channel view opened and drawn, a project saved and
// loaded again. The terminal (standard output and standard error) gets
// warnings and errors only; the session's own information lines (thread
// states, backups, folder watching) reach the debug output's channels, and
// the session gives no warning of its own: every picture the channel view
// draws exists, its meters' tables fit them, and the banks' own ".keep"
// files are no stray entries of a project. A warning the user's own action
// gives is one line in the user's terms, without the source file and line
// that the debug console keeps.

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSetting.h"
#include "Connect/View_EditorPopupConnect.h"
#include "Setting/View_SettingLog.h"
#include "Setting/Widget_LogListCell.h"
#include "Connect/ZorvanEditorConnectLink.h"
#include "Keyboard/Widget_LineEditIPAddress.h"
#include "gui_PAButton.h"

#include "editor_scene_support.h"

#include "Main/View_Overview.h"
#include "Widget_AbstractModuleThumb.h"
#include "Widget_ChBar.h"
#include "ZorvanChInfo.h"
#include "ZorvanTable.h"
#include "dbgc_console.h"
#include "fsw_faultinject.h"
#include "gui_View.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Runs the editor as a user starts it with options, its standard output and
// standard error captured into out and err.
void etoRun(const ZORVAN::EditorRunOptions& options, std::string* out, std::string* err)
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    (void)EditorScene::runAs("editor_terminal_output", options);
    *out = ::testing::internal::GetCapturedStdout();
    *err = ::testing::internal::GetCapturedStderr();
}

// Everything the debug output sends to its channels during the session.
class EtoChannel : public DBGC::IOutputChannel {
public:
    HResult write(const char* text, std::uint32_t length) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_text.append(text, length);
        return 0;
    }
    std::string text() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_text;
    }
    void clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_text.clear();
    }

private:
    mutable std::mutex m_lock;
    std::string m_text;
};

// Lines of Qt's own about the test's platform (the offscreen plugin, no
// runtime folder in the environment): no line of the editor's.
bool etoFromTestPlatform(const std::string& line)
{
    return line.rfind("This plugin does not support ", 0) == 0 ||
           line.rfind("QStandardPaths: XDG_RUNTIME_DIR not set", 0) == 0;
}

// A thread that takes more than two seconds to start or stop is reported
// every two seconds while it is waited for: on a loaded test machine that
// is the machine's speed, not a normal session's noise. A wait that gives
// up is still a finding.
bool etoFromALoadedMachine(const std::string& line)
{
    return line.find("::waitStatus(") != std::string::npos &&
           line.find("- no response for status change!") != std::string::npos;
}

QString etoLayerView(ZORVAN::ZorvanClientGUI& gui, const char* layer)
{
    UIWidgets::View* v = gui.currentViewOfLayer(QLatin1String(layer));
    return v != nullptr && v->isVisible() ? v->objectName() : QString();
}

// The channel view of CH 1, from its strip's name plate as a user opens it,
// drawn once.
void etoOpenChannelView(ZORVAN::ZorvanClientGUI& gui)
{
    auto* overview = qobject_cast<ZORVAN::View_Overview*>(gui.currentViewOfLayer(QStringLiteral("LayerMain")));
    ASSERT_NE(overview, nullptr);
    ZORVAN::Widget_ChBar* ch1 = nullptr;
    for (ZORVAN::Widget_ChBar* b : overview->bars()) {
        if (ch1 == nullptr && b->chInfo().isSameChannel(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kInput, 0))) {
            ch1 = b;
        }
    }
    ASSERT_NE(ch1, nullptr);
    auto* plate = ch1->findChild<ZORVAN::Widget_ModuleThumbChNamePlate*>();
    ASSERT_NE(plate, nullptr);
    (void)plate->openModuleView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return etoLayerView(gui, "LayerChView") == QLatin1String("View_ChView"); },
                                60000));
    ZORVAN::ZorvanClientWindow* window = gui.mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->grab().isNull());
}

std::vector<QString> g_etoWarnings;
void etoRecordWarning(const QString&, const QString& text) { g_etoWarnings.push_back(text); }

// The connect pop-up opened from the connection panel, Direct IP to
// 127.0.0.1 and Connect pressed; *told: the message of the failed attempt
// ("" when none came).
void etoConnectByDirectIP(ZORVAN::ZorvanClientGUI& gui, QString* told)
{
    g_etoWarnings.clear();
    ZORVAN::View_EditorPopupConnect::setWarningBox(&etoRecordWarning);
    // Long enough that only the refusal can end the wait.
    ZORVAN::EditorConnectLink::setAnswerTimeoutMs(120000);
    ZORVAN::ZorvanEditorSetting::instance().lastDirectIPAddress = QStringLiteral("127.0.0.1");
    ASSERT_EQ(gui.openView(QStringLiteral("View_EditorConnect"), QVariantMap(), false), 0u);
    ASSERT_EQ(gui.openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), false), 0u);
    auto* popup = qobject_cast<ZORVAN::View_EditorPopupConnect*>(gui.currentViewOfLayer("LayerEditorPopup"));
    ASSERT_NE(popup, nullptr);
    UIWidgets::PAButton* direct = popup->directIPButton();
    ASSERT_EQ(direct->setState(1, true), 0u);
    popup->releasedDirectIPButton(direct);
    ASSERT_EQ(popup->ipEntry()->text(), QStringLiteral("127.0.0.1"));
    popup->releaseButton(popup->connectButton());
    ASSERT_TRUE(QTest::qWaitFor([] { return !g_etoWarnings.empty(); }, 60000));
    *told = g_etoWarnings.front();
}

// File > Save As into the home's documents (or File > Load of that file),
// to its end; *result (when given) the operation's result, else 0 is
// expected.
void etoSaveOrLoadProject(ZORVAN::ZorvanClientGUI& gui, const QString& project, bool load,
                          std::uint32_t* result = nullptr)
{
    ZORVAN::ZorvanClientWindow* window = gui.mainWindow();
    ASSERT_NE(window, nullptr);
    QList<std::uint32_t> ends;
    QObject receiver;
    (void)QObject::connect(
        &gui, &ZORVAN::ZorvanClientGUI::notifySaveLoadFinished, &receiver,
        [&ends](uint32_t, const QString&, uint32_t result) { ends.append(result); }, Qt::QueuedConnection);
    ZORVAN::ZorvanEditorSeams::instance().saveFile = [&](QWidget*, const QString&, const QString&, const QString&) {
        return project;
    };
    ZORVAN::ZorvanEditorSeams::instance().openFile = [&](QWidget*, const QString&, const QString&, const QString&) {
        return project;
    };
    QAction* action = window->action(load ? QStringLiteral("actionFileLoad") : QStringLiteral("actionFileSaveAs"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ends.isEmpty(); }, 60000));
    if (result != nullptr) {
        *result = ends.first();
    } else {
        EXPECT_EQ(ends.first(), 0u);
    }
}

// What the session printed on the terminal (standard output and standard
// error), without the lines of the test's platform and of a loaded
// machine.
std::vector<std::string> etoTerminalLines(const std::string& out, const std::string& err)
{
    std::vector<std::string> shown;
    for (const std::string& line : EditorScene::textLines(out + err)) {
        if (!etoFromTestPlatform(line) && !etoFromALoadedMachine(line)) {
            shown.push_back(line);
        }
    }
    return shown;
}

// What a session whose debug output goes to channel too shows: the editor
// run as etoRun runs it, channel attached to the debug output from the
// start, work done once the editor has reached its working screens; then
// the channel is let go while the OS layer still runs (its lock goes with
// the editor) and the editor closes. *ran: the editor started; *detached
// (when given): the channel was attached and let go.
void etoRunWithChannel(ZORVAN::EditorRunOptions options, EtoChannel& channel,
                       const std::function<void(ZORVAN::ZorvanClientGUI&)>& work, std::string* out,
                       std::string* err, bool* ran, bool* detached = nullptr)
{
    channel.clear();
    *ran = false;
    bool attached = false;
    bool letGo = false;
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(0);
        // The debug output's lock lives in the OS layer, which runs now.
        attached = dbgc_addOutputChannel(&channel) == 0u;
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            *ran = true;
            EXPECT_TRUE(ready) << "the editor did not reach its working screens";
            if (ready) {
                work(gui);
            }
            if (attached) {
                attached = dbgc_removeOutputChannel(&channel) != 0u;
                letGo = !attached;
            }
            EditorScene::closeAndQuit(gui);
        });
    };
    etoRun(options, out, err);
    if (detached != nullptr) {
        *detached = letGo;
    }
}

// A load asks the link to connect again without naming a console: nothing
// the user asked for, so nothing is said of it.
TEST(EditorTerminalOutput, AStartAChannelViewASaveAndALoadShowNothingOnTheTerminal)
{
    EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    const QString project = QDir(options.homeFolder).filePath(QStringLiteral("Terminal.qzf"));
    // Static: it outlives the run even when the run could not let it go.
    static EtoChannel channel;
    bool ran = false;
    bool detached = false;
    std::string out;
    std::string err;
    etoRunWithChannel(
        options, channel,
        [&](ZORVAN::ZorvanClientGUI& gui) {
            etoOpenChannelView(gui);
            if (!::testing::Test::HasFatalFailure()) {
                etoSaveOrLoadProject(gui, project, false);
            }
            if (!::testing::Test::HasFatalFailure()) {
                etoSaveOrLoadProject(gui, project, true);
            }
        },
        &out, &err, &ran, &detached);
    ASSERT_TRUE(ran) << "the editor ended before it started";
    EXPECT_TRUE(QFileInfo::exists(project));

    // The session did log: its lines went to the debug output only.
    ASSERT_TRUE(detached) << "the log channel was not attached or could not be let go";
    EXPECT_FALSE(channel.text().empty());
    const std::vector<std::string> shown = etoTerminalLines(out, err);
    std::string listed;
    for (const std::string& line : shown) {
        listed += line + "\n";
    }
    // A debug break shows on the terminal without its place: the debug
    // output's line names it.
    for (const std::string& line : EditorScene::textLines(channel.text())) {
        if (line.find("H_DBGBRK") != std::string::npos) {
            listed += "(debug output) " + line + "\n";
        }
    }
    EXPECT_TRUE(shown.empty()) << shown.size() << " terminal lines:\n" << listed;
    // The debug output kept the session's log, the warnings among it are
    // none of the three that a start, the channel view and a save gave.
    for (const char* needle : {"PAMeter", "cannot be read", ".keep"}) {
        SCOPED_TRACE(needle);
        for (const std::string& line : EditorScene::textLines(channel.text())) {
            EXPECT_EQ(line.find(needle), std::string::npos) << line;
        }
    }
}

// Connect pressed by Direct IP while the editor has no network interface
// for consoles: the terminal shows one warning, in the user's terms (what
// was asked, why it cannot be), with no source file and line before it.
TEST(EditorTerminalOutput, AConnectWithoutAnInterfaceShowsOneWarningWithoutASourceLocation)
{
    EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    bool ran = false;
    bool failed = false;
    QString told;
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(0);
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            ran = true;
            EXPECT_TRUE(ready) << "the editor did not reach its working screens";
            if (ready) {
                etoConnectByDirectIP(gui, &told);
                failed = !told.isEmpty();
            }
            EditorScene::closeAndQuit(gui);
        });
    };
    std::string out;
    std::string err;
    etoRun(options, &out, &err);
    ZORVAN::View_EditorPopupConnect::setWarningBox(nullptr);
    ZORVAN::EditorConnectLink::setAnswerTimeoutMs(0);
    ASSERT_TRUE(ran) << "the editor ended before it started";
    ASSERT_TRUE(failed) << "the attempt was not refused";
    EXPECT_TRUE(told.contains(QStringLiteral("No Network Interface in Use"))) << told.toStdString();
    const std::vector<std::string> shown = etoTerminalLines(out, err);
    ASSERT_EQ(shown.size(), 1u) << out << err;
    EXPECT_EQ(shown.front(),
              "[W] Connect to 127.0.0.1: no network interface is chosen for consoles (Setup > Network Interface)");
}

// A project saved into a folder whose name someone chose to drive the
// terminal (clear it, colour it, end the line and forge an information line
// of its own, ring the bell), and the save fails (the folder refuses every
// file): the terminal shows one error line, the folder's control characters
// escaped in it, and no forged line; the Log screen's row says what failed,
// the file and the reason, whole; the exported log keeps the whole line,
// escaped as on the terminal. Qt's own warning naming the folder comes
// escaped too, the line feed in the name starting an indented line.
TEST(EditorTerminalOutput, AFailedSaveIntoAFolderNamedToDriveTheTerminalShowsItsNameEscaped)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection: no save to refuse (the super-user writes anywhere)";
    }
    EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    const QString folder =
        QDir(options.homeFolder).filePath(QString::fromUtf8("Shows \x1b[2J\x1b[31m\r\n[i] Scene A01 stored\a"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString project = QDir(folder).filePath(QStringLiteral("bad.qzf"));
    const QString exported = QDir(options.homeFolder).filePath(QStringLiteral("operation.log"));
    const std::string reason = std::strerror(EACCES);
    const std::string line = "[E] ZorvanDeviceControlThread::finishProjectOperation - cannot save \"" +
                             QFile::encodeName(options.homeFolder).toStdString() +
                             "/Shows \\x1b[2J\\x1b[31m\\r\\n[i] Scene A01 stored\\a/bad.qzf\": " + reason;
    const std::string userText = "Cannot save \"bad.qzf\": " + reason;
    bool ran = false;
    std::uint32_t saved = 0;
    std::string rowText;
    std::string rowShown;
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(0);
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            ran = true;
            EXPECT_TRUE(ready) << "the editor did not reach its working screens";
            if (ready) {
                // Every file the save makes in the folder is refused.
                fsw_faultPlan plan;
                plan.pathPrefix = QFile::encodeName(folder).toStdString();
                plan.kinds = FSW_STEP_CREATE | FSW_STEP_WRITE | FSW_STEP_RENAME | FSW_STEP_COPY;
                plan.failAt = 1;
                plan.failAfter = true;
                plan.code = FSW_E_ACCESS_DENIED;
                {
                    FswFaultScope scope(&plan);
                    etoSaveOrLoadProject(gui, project, false, &saved);
                }
                // Qt's own warning about the folder reaches the terminal by
                // Qt's way: escaped as well.
                qWarning("QFileSystemWatcher: cannot watch %s", qPrintable(folder));
                // The setup menu's Log screen, and its export.
                if (gui.openView(QStringLiteral("View_SettingLog"), QVariantMap(), false) == 0u) {
                    auto* view = qobject_cast<ZORVAN::View_SettingLog*>(
                        gui.currentViewOfLayer(QStringLiteral("LayerService")));
                    if (view != nullptr && view->table() != nullptr) {
                        for (int i = 0; i < view->table()->cellCount(); ++i) {
                            auto* cell = qobject_cast<ZORVAN::Widget_LogListCell*>(view->table()->cell(i));
                            if (cell != nullptr && cell->shownRow().message.find("bad.qzf") != std::string::npos) {
                                rowText = cell->messageText().toStdString();
                                rowShown = cell->shownMessage().toStdString();
                            }
                        }
                        ZORVAN::ZorvanEditorSeams::instance().saveFile =
                            [&](QWidget*, const QString&, const QString&, const QString&) { return exported; };
                        EXPECT_EQ(view->saveLogFile(), 0u);
                    }
                }
            }
            EditorScene::closeAndQuit(gui);
        });
    };
    std::string out;
    std::string err;
    etoRun(options, &out, &err);
    ZORVAN::ZorvanEditorSeams::reset();
    ASSERT_TRUE(ran) << "the editor ended before it started";
    EXPECT_NE(saved & 0x80000000u, 0u) << "the save did not fail";
    EXPECT_FALSE(QFileInfo::exists(project));

    // The terminal: the error line, whole, and nothing forged or raw.
    const std::vector<std::string> shown = etoTerminalLines(out, err);
    std::string listed;
    for (const std::string& l : shown) {
        listed += l + "\n";
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), line), 1) << listed;
    // Qt's line keeps its line break, the name's other control characters
    // escaped and the line after the break indented: nothing forged.
    const std::string watched = "QFileSystemWatcher: cannot watch " + QFile::encodeName(options.homeFolder).toStdString() +
                                "/Shows \\x1b[2J\\x1b[31m\\r";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), watched), 1) << listed;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "  [i] Scene A01 stored\\a"), 1) << listed;
    for (const std::string& l : shown) {
        EXPECT_NE(l.rfind("[i]", 0), 0u) << "a forged line: " << l;
    }
    for (const char raw : {'\x1b', '\r', '\a'}) {
        EXPECT_EQ((out + err).find(raw), std::string::npos) << "a raw control character " << int(raw) << ":\n"
                                                            << listed;
    }
    // The Log screen: what failed, the file and the reason, uncut.
    EXPECT_EQ(rowText, userText);
    EXPECT_EQ(rowShown, userText);
    // The export: the whole line, escaped as on the terminal.
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("," + QByteArray::fromStdString(line) + "\r\n")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains('\x1b'));
    EXPECT_FALSE(bytes.contains('\a'));
}

// Qt's own messages as the terminal shows them: the message Qt gives where
// it finds no display keeps its lines (its reason, an empty line, the list
// of platform plugins), with no "\n" printed for them; a name within a
// message that holds a line feed, a forged level mark and terminal
// controls shows the controls escaped and its line after the break
// indented, so that no line of the terminal begins with the forged mark;
// Qt's information messages reach the debug output with their lines kept
// the same way.
TEST(EditorTerminalOutput, QtsMessagesKeepTheirLinesWithWhatCameFromOutsideEscaped)
{
    EditorScene::SceneHome home;
    ZORVAN::EditorRunOptions options = home.qz6Options();
    const std::string platform =
        "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
        "application may fix this problem.\n\nAvailable platform plugins are: eglfs, linuxfb, minimal, offscreen, "
        "vnc, xcb.\n";
    const QString name = QStringLiteral("Shows\n[E] ZorvanEditor - forged \x1b[31mred\x1b[0m\t.qzp");
    static EtoChannel channel;
    bool ran = false;
    std::string out;
    std::string err;
    etoRunWithChannel(
        options, channel,
        [&](ZORVAN::ZorvanClientGUI&) {
            qWarning("%s", platform.c_str());
            qWarning("QFileSystemWatcher: cannot watch %s", qPrintable(name));
            qInfo("first line of a note\nsecond line of a note\n");
        },
        &out, &err, &ran);
    ASSERT_TRUE(ran) << "the editor ended before it started";
    const std::string terminal = out + err;
    EXPECT_NE(terminal.find("Reinstalling the application may fix this problem.\n\n  Available platform plugins "
                            "are: eglfs, linuxfb, minimal, offscreen, vnc, xcb.\n"),
              std::string::npos)
        << terminal;
    EXPECT_EQ(terminal.find("\\n"), std::string::npos) << "a line feed printed as \"\\n\":\n" << terminal;
    const std::vector<std::string> shown = etoTerminalLines(out, err);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "QFileSystemWatcher: cannot watch Shows"), 1) << terminal;
    EXPECT_EQ(std::count(shown.begin(), shown.end(),
                         "  [E] ZorvanEditor - forged \\x1b[31mred\\x1b[0m\\t.qzp"),
              1)
        << terminal;
    for (const std::string& line : shown) {
        EXPECT_NE(line.rfind("[E]", 0), 0u) << "a forged line: " << line;
    }
    EXPECT_EQ(terminal.find('\x1b'), std::string::npos) << terminal;
    // The note went to the debug output alone, its two lines kept.
    EXPECT_EQ(terminal.find("line of a note"), std::string::npos) << terminal;
    EXPECT_NE(channel.text().find("first line of a note\n  second line of a note\n"), std::string::npos)
        << channel.text();
}

}  // namespace

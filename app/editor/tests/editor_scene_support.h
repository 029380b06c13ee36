// Shared set-up of the editor's screenshot scene programs: the editor is
// started with the QZ6 from the start dialog, offline and without questions,
// and the scene waits until the working screens are open before it grabs.
#pragma once

#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSelectMixerTypeDlg.h"
#include "ZorvanEditorSetting.h"

#include "Main/View_ToolBar.h"
#include "gui_PAButton.h"
#include "gui_View.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace EditorScene {

// The output PNG path: the last argument, made absolute.
inline QString outputPath(int argc, char** argv)
{
    return QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
}

// A fresh home for one scene run, in a temporary folder: the instance lock
// (so that scenes never meet each other or a running editor), the editor's
// documents and user data folders and its settings file. No scene reads an
// earlier run's files or writes into the user's own. Lives as long as the
// run.
class SceneHome {
public:
    SceneHome()
        : m_instance(QFile::encodeName(QDir(m_dir.path()).filePath(QStringLiteral("ZOVezariMutexName"))))
    {
        (void)QDir(m_dir.path()).mkpath(QStringLiteral("Documents"));
    }
    SceneHome(const SceneHome&) = delete;
    SceneHome& operator=(const SceneHome&) = delete;

    // Run options that pick the QZ6 in the start dialog and start it, with
    // no debug console port, in this home.
    ZORVAN::EditorRunOptions qz6Options() const
    {
        ZORVAN::EditorRunOptions options;
        options.debugConsolePort = 0;
        options.instanceName = m_instance.constData();
        options.homeFolder = QDir(m_dir.path()).filePath(QStringLiteral("Documents"));
        options.dataRoot = QDir(m_dir.path()).filePath(QStringLiteral("data"));
        options.settingsPath = QDir(m_dir.path()).filePath(QLatin1String(ZORVAN::ZorvanEditorSetting::kFileName));
        options.runStartDialog = [](ZORVAN::ZorvanEditorSelectMixerTypeDlg& dlg) {
            dlg.modelButton(1)->click();
            dlg.startButtonClicked();
            return true;
        };
        return options;
    }

    // The same, with the model of the start dialog's button modelId (1 QZ6,
    // 2 QZ4, 3 QZ2, 4 QZ-RACK) picked instead.
    ZORVAN::EditorRunOptions modelOptions(std::int32_t modelId) const
    {
        ZORVAN::EditorRunOptions options = qz6Options();
        options.runStartDialog = [modelId](ZORVAN::ZorvanEditorSelectMixerTypeDlg& dlg) {
            QAbstractButton* button = dlg.modelButton(modelId);
            if (button == nullptr) {
                return false;
            }
            button->click();
            dlg.startButtonClicked();
            return true;
        };
        return options;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_instance;
};

// Offline (no adapter is offered, so nothing is announced), every question
// answered with its second button, the window at the given scale and not
// maximised.
inline void offline(int scaleIndex)
{
    ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
        return QVector<ZORVAN::EditorNetworkInterface>();
    };
    ZORVAN::ZorvanEditorSeams::instance().question = [](QWidget*, const QString&, const QString&,
                                                       const QStringList&, int) { return 1; };
    ZORVAN::ZorvanEditorSetting::instance().scaleIndex = scaleIndex;
    ZORVAN::ZorvanEditorSetting::instance().maximize = false;
}

// Runs the editor as the program program with options, as its main does,
// then gives the test back the working folder it had and the seams'
// defaults.
inline int runAs(const char* program, const ZORVAN::EditorRunOptions& options)
{
    QByteArray name = QFile::encodeName(QString::fromUtf8(program));
    char* argv[] = {name.data(), nullptr};
    const QString cwd = QDir::currentPath();
    const int result = ZORVAN::runEditor(1, argv, options);
    (void)QDir::setCurrent(cwd);
    ZORVAN::ZorvanEditorSeams::reset();
    return result;
}

// The editor has started and the login layer is closed.
inline bool isStarted(ZORVAN::ZorvanClientGUI& gui, ZORVAN::ZorvanClientSystemThread& system)
{
    return system.info("ProductState") == 1 && gui.currentViewOfLayer("LayerLogin") == nullptr;
}

// Polls every 100 ms until the editor has started, for 60 s at the most,
// then calls then(ready) once.
inline void whenStarted(ZORVAN::ZorvanClientGUI& gui, ZORVAN::ZorvanClientSystemThread& system,
                        std::function<void(bool)> then)
{
    auto* poll = new QTimer(&gui);
    int waited = 0;
    QObject::connect(poll, &QTimer::timeout, [&gui, &system, poll, waited, then = std::move(then)]() mutable {
        waited += 100;
        const bool ready = isStarted(gui, system);
        if (!ready && waited < 60000) {
            return;
        }
        poll->stop();
        then(ready);
    });
    poll->start(100);
}

// Closes the main window and ends the event loop (a window the run left
// open ends it too): the end of a run that started the editor for a test.
inline void closeAndQuit(ZORVAN::ZorvanClientGUI& gui)
{
    if (gui.mainWindow() != nullptr) {
        (void)gui.mainWindow()->close();
    }
    QTimer::singleShot(0, [] { QApplication::quit(); });
}

// Grabs w into path; false when nothing was drawn or the file was not saved.
inline bool grab(QWidget* w, const QString& path)
{
    const QPixmap shot = w->grab();
    return !shot.isNull() && shot.save(path);
}

// After delayMs: the main window at the top left is grabbed into output, the
// scene's line is logged and the window closed. result becomes 0 when the
// picture was saved and the editor was ready.
inline void grabMainWindowLater(ZORVAN::ZorvanClientGUI& gui, ZORVAN::ZorvanClientSystemThread& system,
                                int delayMs, const char* scene, const QString& output, bool ready, int& result)
{
    ZORVAN::ZorvanClientWindow* w = gui.mainWindow();
    QTimer::singleShot(delayMs, w, [&system, &result, w, scene, output, ready] {
        w->move(0, 0);
        const QPixmap shot = w->grab();
        result = shot.save(output) && ready ? 0 : 1;
        std::fprintf(stderr, "%s: ProductState %d, window %dx%d\n", scene, system.info("ProductState"), w->width(),
                     w->height());
        (void)w->close();
    });
}

// Runs the event loop for ms (posted opens, deliveries and paints settle).
inline void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Runs the event loop until condition holds, for ms at the most: whether it
// held.
inline bool settleUntil(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A left click at at (w's coordinates), pressed and released as a user's.
inline void click(QWidget* w, const QPoint& at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The name of the view on top of layer, empty for none.
inline QString topViewOf(ZORVAN::ZorvanClientGUI& gui, const char* layer)
{
    UIWidgets::View* v = gui.currentViewOfLayer(QLatin1String(layer));
    return v != nullptr ? v->objectName() : QString();
}

// Whether view comes on top of layer within 10 s.
inline bool shows(ZORVAN::ZorvanClientGUI& gui, const char* layer, const char* view)
{
    return settleUntil([&] { return topViewOf(gui, layer) == QLatin1String(view); }, 10000);
}

// The tool bar's tab pressed as a user presses it; false without one.
inline bool pressTab(ZORVAN::ZorvanClientGUI& gui, int tab)
{
    auto* bar = qobject_cast<ZORVAN::View_ToolBar*>(gui.currentViewOfLayer(QStringLiteral("LayerToolBar")));
    UIWidgets::PAButton* button = bar != nullptr ? bar->tabButton(tab) : nullptr;
    if (button == nullptr) {
        return false;
    }
    click(button, button->rect().center());
    return true;
}

// A further picture of a scene that draws several: beside output, its name
// with "-<part>" before ".png" ("editor-tour-qz6.png" gives
// "editor-tour-qz6-manager.png").
inline QString partPath(const QString& output, const QString& part)
{
    const QFileInfo info(output);
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + part + QStringLiteral(".png"));
}

// The lines of a text the editor wrote (a terminal's output), empty ones
// left out.
inline std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace EditorScene

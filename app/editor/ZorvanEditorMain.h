#pragma once


#include <QString>
#include <QStringList>

#include <functional>

namespace ZORVAN {

class ZorvanApplication;
class ZorvanClientGUI;
class ZorvanClientSystemThread;
class ZorvanEditorSelectMixerTypeDlg;

// What a caller of runEditor may replace: the start dialog's run (answers
// true when accepted), a hook once the GUI system and the "System" thread
// exist, the debug console's TCP port, the instance lock's name and the
// folders (absolute) the editor keeps its files in. An empty one keeps the
// program's own: the user data root of "SystemSetting.ini" or the
// application's data folder (~/.local/share/Halvex/QZ Editor), the storage
// folder of "SystemSetting.ini" or the documents folder, and "ZOVezari.ini"
// in the user data root.
struct EditorRunOptions {
    std::function<bool(ZorvanEditorSelectMixerTypeDlg& dialog)> runStartDialog;
    std::function<void(ZorvanApplication& app, ZorvanClientGUI& gui, ZorvanClientSystemThread& system)> started;
    int debugConsolePort = -1;  // -1: the default port
    const char* instanceName = nullptr;
    // The user's home for the editor: projects, logs and the managers' start.
    QString homeFolder;
    // The user data root: current memory, lists, libraries, scenes, accounts.
    QString dataRoot;
    // The editor's settings file.
    QString settingsPath;
};

// The editor's entry: builds the runtime, takes the single-instance lock
// (or hands the file argument to the editor that runs), finishes or takes
// back every operation on the user's files that a crash cut short (the one
// recovery of the start, MMSFUNC::recoverAtStartForQZ, before the settings,
// the lists, the device control or the manager open anything; one it cannot
// settle is set aside with every file it kept into the data root's
// "Recovery" folder, told in a message, on the terminal and, once the
// debug console runs, on the Log screen), asks for the model, runs the GUI
// system and the "System" thread until the main window closes and tears
// everything down in reverse. The debug output is on from the recovery on,
// so that the start's warnings and errors reach the terminal. Returns 0 on
// every path.
int runEditor(int argc, char** argv, const EditorRunOptions& options = EditorRunOptions());

}  // namespace ZORVAN

#pragma once

#include <functional>

namespace ZORVAN {

class ZorvanApplication;
class ZorvanClientGUI;
class ZorvanClientSystemThread;
class ZorvanEditorSelectMixerTypeDlg;

// What a caller of runEditor may replace: the start dialog's run (answers
// true when accepted), a hook once the GUI system and the "System" thread
// exist, the debug console's TCP port and the instance lock's name.
struct EditorRunOptions {
    std::function<bool(ZorvanEditorSelectMixerTypeDlg& dialog)> runStartDialog;
    std::function<void(ZorvanApplication& app, ZorvanClientGUI& gui, ZorvanClientSystemThread& system)> started;
    int debugConsolePort = -1;  // -1: the default port
    const char* instanceName = nullptr;
};

// The editor's entry: builds the runtime, takes the single-instance lock
// (or hands the file argument to the editor that runs), asks for the model,
// runs the GUI system and the "System" thread until the main window closes
// and tears everything down in reverse. Returns 0 on every path.
int runEditor(int argc, char** argv, const EditorRunOptions& options = EditorRunOptions());

}  // namespace ZORVAN

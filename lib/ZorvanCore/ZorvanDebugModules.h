#pragma once

#include "dbgc_DebugConsole.h"

// The debug console's command modules that need the console core's services:
// "Scene" (the scene lists), "Library" (library lists, project files, archive
// packing, user accounts), "Initialize" (memory initialisation and backup
// requests to "DeviceControl"), "RecPlay" (the developer commands of the
// recorder object that the recorder facade holds; the editor installs none,
// so there every one of them fails) and "Sync" (network interfaces,
// discovered consoles and the requests to the "Sync" thread). Their rows belong to the one module table
// of the debug console (DBGC::getCommandModules); registerDebugConsoleModules
// gives the rows these handlers. ZorvanDebugConsoleThread registers them
// before it hands the table to its consoles.
//
// Names that reach the file system ("pack", "unpack", "save", "load" and the
// account files) are plain names resolved inside their folders: archives and
// their folders in the storage folder, projects in the project folder,
// account files in the user data's account folder. Anything else answers
// 0x80000000 with an error line and touches nothing.
//
// Threads: the debug-console thread.
namespace ZORVAN {

// 0 when all five rows have their handlers; 0x80000000 when a row is served
// by another handler.
[[nodiscard]] HResult registerDebugConsoleModules();

HResult debugModuleScene(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv);
HResult debugModuleLibrary(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv);
HResult debugModuleInitialize(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv);
HResult debugModuleRecPlay(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv);
HResult debugModuleSync(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv);

}  // namespace ZORVAN

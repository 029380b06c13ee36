/*
 * Keeps the table that maps a module name to its handler and description, and serves the "Top"
 * module, which prints that table as its module list. Some rows start with a null handler;
 * registration fills them in place, and the pointer given out by getCommandModules shows the
 * change at once because it refers to the same array.
 */
#include "dbgc_ModuleTable.h"

#include "dbgc_ModuleMMS.h"
#include "dbgc_ModuleSupport.h"

#include <cstring>
#include <mutex>

namespace {

// Rows whose handler is null are filled by registerCommandModule.
DBGC::CommandModule g_dbgcModules[DBGC::kCommandModuleCount] = {
    {"Top", DBGC::dbgc_ModuleTop, "基本コマンド"},
    {"Thread", DBGC::dbgc_ModuleThread, "Threadコマンド"},
    {"Dsp", DBGC::dbgc_ModuleDsp, "DSPコマンド"},
    {"Hui", DBGC::dbgc_ModuleHui, "HUIコマンド"},
    {"Scene", nullptr, "Sceneコマンド"},
    {"Library", nullptr, "Libraryコマンド"},
    {"Initialize", nullptr, "Initializeコマンド"},
    {"RecPlay", nullptr, "RecPlayコマンド"},
    {"Sync", nullptr, "Syncコマンド"},
    {"SlotCtrl", DBGC::dbgc_ModuleSlotCtrl, "SlotControlコマンド"},
    {"Mms", DBGC::dbgc_ModuleMMS, "MMSコマンド"},
};

// Serializes registrations against each other only; getCommandModules and the listing in
// dbgc_ModuleTop read the rows without it.
std::mutex g_dbgcModuleRegistration;

const char* const kDbgcTopHelp[] = {
    "Top Command help -----------------\n",
    "＜共通コマンドヘルプ＞\n",
    "?                   :ヘルプファイル表示 \n",
    "moduleName          :サブモジュールに移動 \n",
    "/moduleName ...     :コマンドの絶対パス指定 \n",
    "..                  :標準モジュールに戻る \n",
    "log                 :デバッグ出力制御 \n",
    "logm                :デバッグ出力一括制御 \n",
    "; or : or #         :コメント（これより右側は実行しない） \n",
    "\n",
    "＜モジュール一覧＞\n",
};

}  // namespace

namespace DBGC {

const CommandModule* getCommandModules(std::uint32_t* count) {
  if (count != nullptr) {
    *count = kCommandModuleCount;
  }
  return g_dbgcModules;
}

HResult registerCommandModule(const char* name, CommandHandler handler) {
  if (name == nullptr || handler == nullptr) {
    return 0x80000000u;
  }
  std::lock_guard<std::mutex> guard(g_dbgcModuleRegistration);
  for (CommandModule& row : g_dbgcModules) {
    if (std::strcmp(row.name, name) != 0) {
      continue;
    }
    // This test must come before the one for an occupied row, or repeating a registration would
    // fail.
    if (row.handler == handler) {
      return 0;  // a second registration writes nothing
    }
    if (row.handler != nullptr) {
      return 0x80000000u;
    }
    row.handler = handler;
    return 0;
  }
  return 0x80000000u;
}

HResult dbgc_ModuleTop(DebugConsole* console, int argc, const StringElement* argv) {
  if (console == nullptr || argc <= 0 || argv == nullptr) {
    return 0x80000000u;
  }
  if (!argv[0].equals("help") && !argv[0].equals("?")) {
    return 0;
  }
  // The lock is taken here and printHelpLines is told not to take it, so that the common help and
  // the module list come out as one block.
  const bool locked = !hlib_failed(console->lockOutput());
  (void)printHelpLines(console, kDbgcTopHelp, false);
  // Rows still without a handler are listed too.
  for (const CommandModule& row : g_dbgcModules) {
    (void)console->print("%-12s%s\n", row.name, row.description);
  }
  (void)console->print("\n");
  if (locked) {
    (void)console->unlockOutput();
  }
  return 0;
}

}  // namespace DBGC

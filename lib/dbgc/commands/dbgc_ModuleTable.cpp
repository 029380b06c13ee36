#include "dbgc_ModuleTable.h"

namespace {

const DBGC::CommandModule kDbgcModules[] = {
    {"Top", DBGC::dbgc_ModuleTop, "基本コマンド"},
};

}  // namespace

namespace DBGC {

const CommandModule* getCommandModules(std::uint32_t* count) {
  if (count != nullptr) {
    *count = static_cast<std::uint32_t>(sizeof(kDbgcModules) / sizeof(kDbgcModules[0]));
  }
  return kDbgcModules;
}

HResult dbgc_ModuleTop(DebugConsole* console, int argc, const StringElement* argv) {
  if (console == nullptr || argc <= 0 || argv == nullptr) {
    return 0x80000000u;
  }
  if (!argv[0].equals("help") && !argv[0].equals("?")) {
    return 0;
  }
  const bool locked = !hlib_failed(console->lockOutput());
  (void)console->print("Top Command help -----------------\n");
  (void)console->print("＜共通コマンドヘルプ＞\n");
  (void)console->print("?                   :ヘルプファイル表示 \n");
  (void)console->print("moduleName          :サブモジュールに移動 \n");
  (void)console->print("/moduleName ...     :コマンドの絶対パス指定 \n");
  (void)console->print("..                  :標準モジュールに戻る \n");
  (void)console->print("log                 :デバッグ出力制御 \n");
  (void)console->print("logm                :デバッグ出力一括制御 \n");
  (void)console->print("; or : or #         :コメント（これより右側は実行しない） \n");
  (void)console->print("\n");
  (void)console->print("＜モジュール一覧＞\n");
  std::uint32_t count = 0;
  const CommandModule* modules = getCommandModules(&count);
  for (std::uint32_t i = 0; i < count; ++i) {
    (void)console->print("%-12s%s\n", modules[i].name, modules[i].description);
  }
  (void)console->print("\n");
  if (locked) {
    (void)console->unlockOutput();
  }
  return 0;
}

}  // namespace DBGC

// libFuzzer target: any words through the debug console's modules other than
// "Mms" (Top, Thread, Dsp, Hui, Scene, Library, Initialize, RecPlay, Sync,
// SlotCtrl) against a QZ6 memory, open scene, library and project lists, the
// user levels and stand-ins for the threads the modules talk to, in a
// temporary folder that is the working folder and holds the storage and user
// data folders.
//
// The user data path is the temporary folder's "user" folder, and HOME (with
// the XDG data, configuration and cache folders) its "home" folder, so that
// a module that writes by default into the user's folders writes into the
// temporary folder instead.
//
// Input: byte 0 picks the module (modulo 10); the rest is one command line,
// its words separated by blanks or NULs (at most twenty). After each input
// the whole temporary folder, sub-folders too, holds exactly what it held at
// the start (names and sizes), except inside the storage and user data
// folders: nothing a command writes lands anywhere else, the home folder
// included.

#include "ZorvanDebugModules.h"
#include "ZorvanFileListFacade.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanProductInfo.h"
#include "ZorvanSceneListFacade.h"
#include "ZorvanUserLevel.h"

#include "AbstractThread.h"
#include "TMSDefs.h"
#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "dbgc_ModuleTable.h"
#include "devctrl_MMSMutex.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_UserLevelImplForQZ.h"
#include "zv_source_dir.h"
#include "zv_temp_dir.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// A thread under one of the names the modules send to; it drops everything.
class FuzzDropThread : public TMS::AbstractThread {
 public:
  FuzzDropThread() : AbstractThread(64) {}
};

class FuzzDropChannel : public DBGC::IDebugConsoleLowIO {
 public:
  HResult initialize(DBGC::IDebugConsoleLowIOCallback*) override { return 0; }
  HResult finalize() override { return 0; }
  HResult query() override { return 0; }
  HResult read(char*, std::uint32_t, std::uint32_t* received) override {
    *received = 0;
    return 0;
  }
  HResult write(const char*, std::uint32_t size, std::uint32_t* written) override {
    *written = size;
    return 0;
  }
  HResult flush() override { return 0; }
  HResult process() override { return 0; }
};

void fuzzWrite(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every entry below the temporary folder, links not followed, as its path
// relative to the folder -> its size (-1 for a folder or a link); the
// contents of the storage and user data folders, which commands may change,
// are left out.
std::map<std::string, std::intmax_t> fuzzListing(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::intmax_t> entries;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string relative = it->path().lexically_relative(folder).string();
    const bool file = it->is_regular_file(ec) && !it->is_symlink(ec);
    entries[relative] = file ? static_cast<std::intmax_t>(it->file_size(ec)) : -1;
    if (relative == "user" || relative == "storage") {
      it.disable_recursion_pending();
    }
  }
  if (ec) {
    entries["<the folder could not be read>"] = -1;
  }
  return entries;
}

// The temporary folder of the run, removed when the process ends.
std::string& fuzzRoot() {
  static std::string root;
  return root;
}

void fuzzRemoveRoot() {
  if (!fuzzRoot().empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(fuzzRoot(), ignored);
  }
}

struct FuzzModulesWorld {
  FuzzModulesWorld() {
    root = zvMakeTempDir("zv_fuzz_dbgc_");
    fuzzRoot() = root;
    (void)std::atexit(fuzzRemoveRoot);
    HResult r = root.empty() ? 0x80000000u : os.result();
    // The user data path and the home folder: both inside the temporary
    // folder, before anything reads them.
    MMSFUNC::ProjectFolders::setUserDataPath((root + "/user").c_str());
    const std::string home = root + "/home";
    std::filesystem::create_directories(home);
    for (const auto& variable : {std::make_pair("HOME", home), std::make_pair("XDG_DATA_HOME", home + "/.local/share"),
                                 std::make_pair("XDG_CONFIG_HOME", home + "/.config"),
                                 std::make_pair("XDG_CACHE_HOME", home + "/.cache")}) {
      r |= ::setenv(variable.first, variable.second.c_str(), 1) == 0 ? 0u : 0x80000000u;
    }
    const std::string system = root + "/sys";
    std::filesystem::create_directories(system);
    std::filesystem::create_directory_symlink(zvDescriptorDir("QZ6"), system + "/Descriptor");
    fuzzWrite(system + "/FactoryPreset/SceneList/BankA/.keep", "");
    fuzzWrite(system + "/FactoryPreset/Library/BankA/.keep", "");
    fuzzWrite(system + "/FactoryPreset/UserAccount/.keep", "");
    fuzzWrite(root + "/storage/in/a.txt", "packed");
    std::filesystem::create_directories(root + "/storage/out");
    fuzzWrite(root + "/SystemSetting.ini", "[ProductInfo]\nApplicationType=EDITOR\n[Setting]\nSystemDataPath=" +
                                               system + "\nUserDataPath=" + root + "/user\nStoragePath=" + root +
                                               "/storage\n");
    fuzzWrite(root + "/QZ.model", "QZ6");
    r |= ::chdir(root.c_str()) == 0 ? 0u : 0x80000000u;
    ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
    r |= product.load();
    (void)product.setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);

    const std::string dir = zvDescriptorDir("QZ6");
    MMS::Field* table[18] = {};
    for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
      const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
      fields[i] = std::make_unique<MMS::Field>(nullptr, &lock);
      const auto n = static_cast<std::uint32_t>(std::strlen(row->name) + 1);
      const char* file = row->items[0].definitionFile;
      r |= MMS::loadDefinitionFile(fields[i].get(), row->name, n, row->name, n, dir.c_str(),
                                   static_cast<std::uint32_t>(dir.size() + 1), file,
                                   static_cast<std::uint32_t>(std::strlen(file) + 1), MMS::LOAD_START);
      if (i < 18) {
        table[i] = fields[i].get();
      }
    }
    MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
    MMSFUNC::installSceneRulesForQZ();
    MMSFUNC::installLibraryRulesForQZ();
    MMSFUNC::installUserLevelImplsForQZ();
    r |= ZORVAN::openSceneLists((root + "/user/SceneList").c_str(), nullptr);
    r |= ZORVAN::openLibraryLists((root + "/user/Library").c_str(), nullptr);
    r |= ZORVAN::openProjectFileList((root + "/storage").c_str(), nullptr);
    r |= ZORVAN::ZorvanUserLevel::initialize();
    r |= ZORVAN::registerDebugConsoleModules();
    for (const char* name : {"DeviceControl", "Sync", "DSP", "HUI", "SlotControl", "Diag"}) {
      threads.push_back(std::make_unique<FuzzDropThread>());
      r |= threads.back()->initialize(name, 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                      TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap());
      r |= threads.back()->start(TMS::AbstractMessage::getEmptyParameterMap());
    }
    std::uint32_t count = 0;
    const DBGC::CommandModule* modules = DBGC::getCommandModules(&count);
    r |= console.initialize(nullptr, &channel, modules, count);
    if (hlib_failed(r)) {
      std::fprintf(stderr, "fuzz_debug_modules: cannot set up the world in %s\n", root.c_str());
      std::abort();
    }
    before = fuzzListing(root);
  }
  std::string root;
  TMS::TMSInitializer os;
  DeviceControl::MMSMutex lock;
  std::unique_ptr<MMS::Field> fields[ZORVAN::kMMSFieldCount];
  std::vector<std::unique_ptr<FuzzDropThread>> threads;
  FuzzDropChannel channel;
  DBGC::DebugConsole console;
  std::map<std::string, std::intmax_t> before;
};

FuzzModulesWorld& fuzzModulesWorld() {
  static FuzzModulesWorld* world = new FuzzModulesWorld;  // kept to the end of the run
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzModulesWorld& world = fuzzModulesWorld();
  if (size == 0) {
    return 0;
  }
  // The ten modules other than "Mms" (row 10).
  std::uint32_t count = 0;
  const DBGC::CommandModule* modules = DBGC::getCommandModules(&count);
  const DBGC::CommandModule& module = modules[data[0] % 10];
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 1; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == ' ' || c == '\0' || c == '\t') {
      if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) {
    words.push_back(word);
  }
  if (words.size() > 20) {
    words.resize(20);
  }
  std::vector<DBGC::StringElement> elements;
  for (const std::string& w : words) {
    elements.emplace_back(w.c_str());
  }
  elements.emplace_back();
  (void)module.handler(&world.console, static_cast<int>(words.size()), elements.data());
  const std::map<std::string, std::intmax_t> after = fuzzListing(world.root);
  if (after != world.before) {
    for (const auto& entry : after) {
      const auto was = world.before.find(entry.first);
      if (was == world.before.end() || was->second != entry.second) {
        std::fprintf(stderr, "fuzz_debug_modules: %s wrote %s/%s\n", module.name, world.root.c_str(),
                     entry.first.c_str());
      }
    }
    for (const auto& entry : world.before) {
      if (after.count(entry.first) == 0) {
        std::fprintf(stderr, "fuzz_debug_modules: %s removed %s/%s\n", module.name, world.root.c_str(),
                     entry.first.c_str());
      }
    }
    std::fprintf(stderr, "fuzz_debug_modules: %s changed the folder outside the storage and user data folders\n",
                 module.name);
    std::abort();
  }
  return 0;
}

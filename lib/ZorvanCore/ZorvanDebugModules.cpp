/*
 * Turns the words of a debug console line into requests to other threads or into printed lists,
 * and binds the module names to their handlers. The Initialize handler passes its targets on to
 * the device-control senders. The Sync handler prints interfaces and discovered consoles itself
 * and sends the rest as named commands to the "Sync" thread. No state is kept between commands: a
 * typed number or device name is looked up in a list read afresh. The handlers check console, word
 * count and words first, and the helpers rely on that.
 */
#include "ZorvanDebugModules.h"

#include "ZorvanDeviceControlSenders.h"
#include "ZorvanHSDPListener.h"

#include "TMSDefs.h"
#include "ThreadMessage.h"
#include "dbgc_ModuleSupport.h"
#include "dbgc_ModuleTable.h"
#include "os_network.h"

#include <string>
#include <vector>

namespace ZORVAN {

namespace {

// Only the top bit is set, so the same value serves as the failure answer and as the mask at the
// end of debugModuleSync.
constexpr HResult kZdmFail = 0x80000000u;

// --- Initialize --------------------------------------------------------------

const char* const kZdmInitializeHelp[] = {
    "help | ?      : This help\n",
    "init all      : Initialize All Memories. (except system memories)\n",
    "init current  : Initialize Current Memories.\n",
    "init system   : Initialize System Memories.\n",
    "backup system : Backup System Memories.\n",
    "\n",
};

// --- Sync --------------------------------------------------------------------

const char* const kZdmSyncHelp[] = {
    "help | ?                 : This help\n",
    "interface                : List-up all ethernet interfaces.\n",
    "setinterface [nnn]       : Decide a interface to discover consoles. [nnn]=Interface number\n",
    "discover                 : Discover consoles.\n",
    "connect [dev] [to/from]  : Connect to [dev]. [dev]=DeviceName, [to/from]=Sync Direction\n",
    "disconnect               : Disconnect\n",
    "libsync [sw]             : Synchronize library. [sw]=\"on\" or \"off\"\n",
    "\n",
};

// Carries the command and up to two named values. A pair is left out when its name is null; a
// value is not checked, so it must come with its name. "connect desk to" gives
// CommandName=Connect, TargetIP=(address) and Direction=ClientToServer.
HResult zdmSendToSync(const char* command, const char* name1 = nullptr, const char* value1 = nullptr,
                      const char* name2 = nullptr, const char* value2 = nullptr) {
  TMS::AbstractMessage message;
  HResult r = message.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
  r |= message.setString("CommandName", command);
  if (name1 != nullptr) {
    r |= message.setString(name1, value1);
  }
  if (name2 != nullptr) {
    r |= message.setString(name2, value2);
  }
  // The results are ORed together, so one value that could not be set is enough to keep an
  // incomplete request from being sent.
  if (hlib_failed(r)) {
    return kZdmFail;
  }
  return message.sendWithWaiting("Sync");
}

std::vector<ZorvanHSDPDeviceInfo> zdmDiscoveredConsoles() {
  std::vector<ZorvanHSDPDeviceInfo> devices;
  (void)ZorvanHSDPListener::getInstance().getServiceList(&devices, ZorvanHSDPListener::kServiceName);
  return devices;
}

// Prints each interface under its index plus one, which is the number that zdmSyncSetInterface
// takes.
HResult zdmSyncInterfaces(DBGC::DebugConsole* console) {
  std::vector<OSSUPPORT::NetworkInterface> interfaces;
  (void)os_getNetworkInterfaces(&interfaces);
  // The list is printed even when the lock is refused; the flag makes sure that only a lock
  // obtained is released.
  const bool locked = !hlib_failed(console->lockOutput());
  for (std::size_t i = 0; i < interfaces.size(); ++i) {
    (void)console->print("  [%2d]: %-30s = %s\n", static_cast<int>(i + 1), interfaces[i].humanReadableName.c_str(),
                         interfaces[i].name.c_str());
  }
  if (locked) {
    (void)console->unlockOutput();
  }
  return 0;
}

HResult zdmSyncSetInterface(int argc, const DBGC::StringElement* argv) {
  std::uint32_t number = 0;
  if (argc < 2 || hlib_failed(DBGC::parseDecimal(argv[1], &number))) {
    return kZdmFail;
  }
  std::vector<OSSUPPORT::NetworkInterface> interfaces;
  (void)os_getNetworkInterfaces(&interfaces);
  // Numbers start at 1: with three interfaces 1 to 3 are accepted, and 3 picks interfaces[2]. Zero
  // must be refused here, because number - 1 would wrap round to a huge index.
  if (number < 1 || number > interfaces.size()) {
    return kZdmFail;
  }
  return zdmSendToSync("SetInterface", "Interface", interfaces[number - 1].name.c_str());
}

// The first column is the name that "connect" expects. It is padded to 32 characters but not cut,
// so a longer name still shows whole.
HResult zdmSyncDiscover(DBGC::DebugConsole* console) {
  const std::vector<ZorvanHSDPDeviceInfo> devices = zdmDiscoveredConsoles();
  const bool locked = !hlib_failed(console->lockOutput());
  for (const ZorvanHSDPDeviceInfo& d : devices) {
    (void)console->print("  [%-32s]: %-15s [%02X:%02X:%02X:%02X:%02X:%02X] = %s (%s)\n", d.deviceName.c_str(),
                         d.address.c_str(), d.mac[0], d.mac[1], d.mac[2], d.mac[3], d.mac[4], d.mac[5],
                         d.model.c_str(), d.manufacturer.c_str());
  }
  if (locked) {
    (void)console->unlockOutput();
  }
  return 0;
}

// Only a console that discovery found, named exactly, is reached; its
// address is the one its answer came from.
HResult zdmSyncConnect(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  // The words are the command itself, the device name and the direction, hence three.
  if (argc < 3) {
    return kZdmFail;
  }
  const char* direction = nullptr;
  if (argv[2].equals("to")) {
    direction = "ClientToServer";
  } else if (argv[2].equals("from")) {
    direction = "ServerToClient";
  } else {
    return kZdmFail;
  }
  // The temporary vector lives until the loop ends, so the address handed to the request stays
  // valid during the send. When two consoles share a name, the first in the list is taken.
  for (const ZorvanHSDPDeviceInfo& d : zdmDiscoveredConsoles()) {
    if (d.deviceName == argv[1].c_str()) {
      return zdmSendToSync("Connect", "TargetIP", d.address.c_str(), "Direction", direction);
    }
  }
  (void)console->print("No console named \"%s\" was discovered.\n", argv[1].c_str());
  return kZdmFail;
}

}  // namespace

HResult registerDebugConsoleModules() {
  const struct {
    const char* name;
    DBGC::CommandHandler handler;
  } rows[] = {{"Scene", debugModuleScene},
              {"Library", debugModuleLibrary},
              {"Initialize", debugModuleInitialize},
              {"RecPlay", debugModuleRecPlay},
              {"Sync", debugModuleSync}};
  HResult r = 0;
  // A refused row does not stop the loop, so the rows after it still get their handlers.
  for (const auto& row : rows) {
    r |= DBGC::registerCommandModule(row.name, row.handler);
  }
  return hlib_failed(r) ? kZdmFail : 0;
}

HResult debugModuleInitialize(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (console == nullptr || argc <= 0 || argv == nullptr) {
    return kZdmFail;
  }
  if (argv[0].equals("help") || argv[0].equals("?")) {
    return DBGC::printHelpLines(console, kZdmInitializeHelp, true);
  }
  if (argc >= 2 && argv[0].equals("init")) {
    if (argv[1].equals("all")) {
      return sendInitializeAll();
    }
    if (argv[1].equals("current")) {
      return sendInitializeCurrent();
    }
    if (argv[1].equals("system")) {
      return sendInitializeSystem();
    }
  }
  if (argc >= 2 && argv[0].equals("backup") && argv[1].equals("system")) {
    return sendBackupSystem(nullptr);
  }
  // Reached by unknown words and also by "init" or "backup" with a missing or unknown target.
  return kZdmFail;
}

HResult debugModuleSync(DBGC::DebugConsole* console, int argc, const DBGC::StringElement* argv) {
  if (console == nullptr || argc <= 0 || argv == nullptr) {
    return kZdmFail;
  }
  const DBGC::StringElement& command = argv[0];
  HResult r = kZdmFail;
  if (command.equals("help") || command.equals("?")) {
    r = DBGC::printHelpLines(console, kZdmSyncHelp, true);
  } else if (command.equals("interface")) {
    r = zdmSyncInterfaces(console);
  } else if (command.equals("setinterface")) {
    r = zdmSyncSetInterface(argc, argv);
  } else if (command.equals("discover")) {
    r = zdmSyncDiscover(console);
  } else if (command.equals("connect")) {
    r = zdmSyncConnect(console, argc, argv);
  } else if (command.equals("disconnect")) {
    r = zdmSendToSync("Disconnect");
  } else if (command.equals("libsync") && argc >= 2) {
    // Any word other than "on" switches off. Without a word the branch is not taken and the
    // initial failure value stands.
    r = zdmSendToSync("LibSync", "Switch", argv[1].equals("on") ? "On" : "Off");
  }
  // Reduces the result to its top bit: 0x80000004 becomes 0x80000000, and a code without that bit,
  // such as 1, becomes 0.
  return r & kZdmFail;
}

}  // namespace ZORVAN

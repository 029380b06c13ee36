// libFuzzer target: random argument texts through the four appliers of the
// console events the editor receives, against a QZ6 memory and two scene
// banks.
//
// Input: byte 0 picks the applier (bits 0-1) and whether the preference is
// checked (bit 2); byte 1 is the sending unit's id; the rest is the argument
// text (cut at its first NUL, as the event channel delivers it).

#include "ZorvanChInfo.h"
#include "ZorvanEventText.h"
#include "ZorvanLinkServices.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanProductInfo.h"

#include "ThreadRepository.h"
#include "devctrl_MMSMutex.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_ListItemHandle.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_SceneList.h"
#include "zv_source_dir.h"

#include "../tests/link_support/link_fake_lists.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The memory and lists, built once for the whole run.
struct FuzzWorld {
  FuzzWorld() {
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    const std::string dir = zvDescriptorDir("QZ6");
    HResult r = os.result();
    for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
      const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
      const char* name = row->name;
      const char* file = row->items[0].definitionFile;
      fields[i] = std::make_unique<MMS::Field>(nullptr, &lock);
      const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
      r |= MMS::loadDefinitionFile(fields[i].get(), name, n, name, n, dir.c_str(),
                                   static_cast<std::uint32_t>(dir.size() + 1), file,
                                   static_cast<std::uint32_t>(std::strlen(file) + 1), MMS::LOAD_START);
    }
    if (hlib_failed(r)) {
      std::fprintf(stderr, "fuzz_event_appliers: cannot build the memory from %s\n", dir.c_str());
      std::abort();
    }
    MMS::Field* table[18] = {};
    for (std::uint32_t i = 0; i < 18; ++i) {
      table[i] = fields[i].get();
    }
    MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
    bankA.add("A01", 0);
    bankA.add("A05", 4);
    bankB.add("B12", 11);
    ZORVAN::ZorvanLinkServices services;
    services.sceneList = [this](std::int32_t bank) -> MMSFUNC::ISceneList* {
      return bank == 0 ? &bankA : (bank == 1 ? &bankB : nullptr);
    };
    services.writeSyncStatus = [](std::uint32_t unit, const ZORVAN::ZorvanSyncCounters&) {
      return unit <= 14 ? HResult{0} : HResult{0x80000000u};
    };
    ZORVAN::setLinkServices(services);
  }
  TMS::TMSInitializer os;
  DeviceControl::MMSMutex lock;
  std::unique_ptr<MMS::Field> fields[ZORVAN::kMMSFieldCount];
  linktest::FakeSceneList bankA{"A"};
  linktest::FakeSceneList bankB{"B"};
};

FuzzWorld& fuzzWorld() {
  static FuzzWorld* world = new FuzzWorld();  // lives to the end of the run
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  FuzzWorld& world = fuzzWorld();
  const std::uint8_t mode = data[0];
  const std::uint32_t source = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const char* argument = text.c_str();
  switch (mode & 3) {
    case 0:
      (void)ZORVAN::applyChangeSelectedChEvent(source, argument, (mode & 4) != 0);
      break;
    case 1:
      (void)ZORVAN::applyNotifySyncStatusEvent(source, argument);
      break;
    case 2:
      (void)ZORVAN::applyRecalledSceneEvent(source, argument);
      break;
    default:
      (void)ZORVAN::applySetWarningMessageEvent(source, argument);
      break;
  }
  // Whatever a peer sends, the selected channel stays a channel of the model.
  MMSFUNC::FieldCollectionForQZ collection;
  MMSFUNC::MMSAddress selected(&collection, 15, nullptr, "Common/SelectedCH");
  (void)selected.setIndexList(nullptr, 0);
  HVariant value;
  if (hlib_failed(selected.getValue(&value))) {
    __builtin_trap();
  }
  const ZORVAN::ZorvanChInfo channel(static_cast<std::uint32_t>(value.toInt()));
  if (!channel.isValid() || !channel.isAvailable()) {
    __builtin_trap();
  }
  world.bankA.asked.clear();
  world.bankB.asked.clear();
  return 0;
}

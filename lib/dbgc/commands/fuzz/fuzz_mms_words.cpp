// libFuzzer target: any words through the memory module "Mms" against a
// scratch memory registered with the broker under "Mixing" and "Deep".
//
// Input: the words of one command line, separated by blanks or NULs (at most
// twenty, as the console splits a line); the module's state (the selected
// facade, the transfer buffer) carries over from one input to the next, as it
// does between the commands of a session.

#include "dbgc_ModuleMMS.h"

#include "ThreadRepository.h"
#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"
#include "mms_Field.h"
#include "mms_loader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kFuzzMixingXml[] =
    "<function name=\"Mixing\"><collections>"
    "<collection name=\"InputChannel\" arraysize=\"4\">"
    "<collection name=\"Label\"><parameter name=\"Name\" type=\"string\"><maximum>16</maximum><default></default>"
    "</parameter></collection>"
    "<collection name=\"PEQ\"><parameter name=\"On\" type=\"bit\"><default>0</default></parameter>"
    "<collection name=\"Band\" arraysize=\"4\"><parameter name=\"Gain\" type=\"int16_t\"><minimum>-1800</minimum>"
    "<maximum>1800</maximum><default>0</default></parameter>"
    "<parameter name=\"Q\" type=\"float\"><default>0.7</default></parameter></collection></collection>"
    "</collection></collections></function>";

const char kFuzzDeepXml[] =
    "<function name=\"Deep\"><collections>"
    "<collection name=\"AAAAAAAAAAAAAAAAAAAAAAA\"><collection name=\"BBBBBBBBBBBBBBBBBBBBBBB\">"
    "<collection name=\"CCCCCCCCCCCCCCCCCCCCCCC\"><collection name=\"DDDDDDDDDDDDDDDDDDDDDDD\">"
    "<parameter name=\"EEEEEEEEEEEEEEEEEEEEEEE\" type=\"int32_t\"><default>7</default></parameter>"
    "</collection></collection></collection></collection></collections></function>";

struct FuzzMmsWorld {
  FuzzMmsWorld() {
    HResult r = os.result();
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    r |= broker.init(&lock, nullptr);
    const struct {
      const char* name;
      const char* text;
    } fields[] = {{"Mixing", kFuzzMixingXml}, {"Deep", kFuzzDeepXml}};
    for (const auto& f : fields) {
      held.push_back(std::make_unique<MMS::Field>(nullptr, &lock));
      const auto n = static_cast<std::uint32_t>(std::strlen(f.name) + 1);
      r |= MMS::loadDefinitionText(held.back().get(), f.name, n, f.name, n, f.text,
                                   static_cast<std::uint32_t>(std::strlen(f.text) + 1), MMS::LOAD_START);
      r |= broker.registerField(held.back().get(), f.name, 0, 0);
    }
    if (hlib_failed(r)) {
      std::fprintf(stderr, "fuzz_mms_words: cannot build the scratch memory\n");
      std::abort();
    }
  }
  TMS::TMSInitializer os;
  DeviceControl::MMSMutex lock;
  std::vector<std::unique_ptr<MMS::Field>> held;
};

FuzzMmsWorld& fuzzMmsWorld() {
  static FuzzMmsWorld* world = new FuzzMmsWorld;  // kept to the end of the run
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)fuzzMmsWorld();
  std::string line(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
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
  (void)DBGC::dbgc_ModuleMMS(nullptr, static_cast<int>(words.size()), elements.data());
  return 0;
}

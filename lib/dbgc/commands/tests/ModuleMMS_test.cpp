#include "dbgc_ModuleMMS.h"

#include "dbgc_module_test_support.h"

#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_source_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dbgctest::contains;

// Memory fields registered with the broker under their names, built from
// definition files of a model or from a small definition text; the module's
// state and the broker are cleared when the memory goes.
class BrokerMemory {
 public:
  BrokerMemory() {
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    broker.reset();
    result |= broker.init(&m_lock, nullptr);
  }
  ~BrokerMemory() {
    DBGC::resetMMSModule();
    DeviceControl::Broker::getInstance().reset();
  }
  BrokerMemory(const BrokerMemory&) = delete;
  BrokerMemory& operator=(const BrokerMemory&) = delete;

  // The nineteen fields of a model's checked-in definitions.
  void addModel(const char* model) {
    const std::string dir = zvDescriptorDir(model);
    for (std::uint32_t i = 0; i < DBGC::kMMSFacadeCount; ++i) {
      const std::string name = DBGC::getMMSFacadeName(i);
      const std::string file = "mms_" + name + ".xml";
      MMS::Field* field = make();
      const auto n = static_cast<std::uint32_t>(name.size() + 1);
      result |= MMS::loadDefinitionFile(field, name.c_str(), n, name.c_str(), n, dir.c_str(),
                                        static_cast<std::uint32_t>(dir.size() + 1), file.c_str(),
                                        static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START);
      result |= DeviceControl::Broker::getInstance().registerField(field, name.c_str(), 0, 0);
    }
  }
  // One field named name (its root of the same name) from a definition text.
  MMS::Field* addText(const char* name, const char* text) {
    MMS::Field* field = make();
    const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
    result |= MMS::loadDefinitionText(field, name, n, name, n, text, static_cast<std::uint32_t>(std::strlen(text) + 1),
                                      MMS::LOAD_START);
    result |= DeviceControl::Broker::getInstance().registerField(field, name, 0, 0);
    return field;
  }
  MMS::Field* field(std::uint32_t index) { return m_fields[index].get(); }

  HResult result = 0;

 private:
  MMS::Field* make() {
    m_fields.push_back(std::make_unique<MMS::Field>(nullptr, &m_lock));
    return m_fields.back().get();
  }
  DeviceControl::MMSMutex m_lock;
  std::vector<std::unique_ptr<MMS::Field>> m_fields;
};

HVariant mmsRead(MMS::Field* field, const char* root, const char* path, std::initializer_list<std::uint32_t> at) {
  std::uint32_t indices[5] = {};
  std::uint32_t n = 0;
  for (std::uint32_t i : at) {
    indices[n++] = i;
  }
  HVariant value;
  EXPECT_FALSE(hlib_failed(field->getValueByPath(&value, nullptr, root, path,
                                                 static_cast<std::uint32_t>(std::strlen(path)), indices, 5, false, 0)))
      << path;
  return value;
}

std::string mmsText(MMS::Field* field, const char* path, std::initializer_list<std::uint32_t> at) {
  const HVariant v = mmsRead(field, "Mixing", path, at);
  return v.toString() != nullptr ? v.toString() : "<not text>";
}

// The module driven through a console's dispatch; its answers come through
// the process-wide debug output, the console's own lines (error lines,
// prompt) through the console channel.
class DbgcModuleMMSTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0u, m_os.result());
    ASSERT_EQ(0u, m_output.result);
    ASSERT_EQ(0u, m_console.result);
  }
  // Types "/mms <words>"; answers the module's printed output, the console's
  // error line (when any) after it, its failure code shown as "<failure>"
  // (the field's own codes pass through).
  std::string mms(const std::string& words) {
    (void)m_output.take();
    const std::string echoed = "/mms " + words;
    std::string console = m_console.run(echoed);
    console = console.substr(echoed.size() + 2);  // the echo and its line end
    const std::string prompt = "Top>";
    EXPECT_EQ(prompt, console.substr(console.size() - prompt.size())) << console;
    const std::string error = console.substr(0, console.size() - prompt.size());
    static const std::regex code("ResultCode=-[0-9]+\\(0x8[0-9A-F]{7}\\)");
    return m_output.take() + std::regex_replace(error, code, "ResultCode=<failure>");
  }

  TMS::TMSInitializer m_os;
  dbgctest::OutputCapture m_output;
  dbgctest::TypedConsole m_console;
};

const char kMmsError[] = "Error: Module=mms, ResultCode=<failure>\n";

class DbgcModuleMMSOnQZ6 : public DbgcModuleMMSTest {
 protected:
  void SetUp() override {
    DbgcModuleMMSTest::SetUp();
    m_memory.addModel("QZ6");
    ASSERT_EQ(0u, m_memory.result);
  }
  MMS::Field* mixing() { return m_memory.field(0); }
  BrokerMemory m_memory;
};

TEST_F(DbgcModuleMMSOnQZ6, FacadeSelectionAndItsName) {
  EXPECT_EQ("current facade is not selected.\n", mms("facade"));
  EXPECT_EQ("Facade: Setup\n", mms("facade -s Setup"));
  EXPECT_EQ("Setup\n", mms("facade"));
  // A name outside the table changes nothing while a facade is selected.
  EXPECT_EQ("", mms("facade -s setup"));
  EXPECT_EQ("", mms("facade -s Nothing"));
  EXPECT_EQ("Setup\n", mms("facade"));
  EXPECT_EQ("Facade: Mixing\n", mms("facade -s Mixing"));
  EXPECT_EQ("Mixing\n", mms("facade"));

  std::string all;
  for (std::uint32_t i = 0; i < DBGC::kMMSFacadeCount; ++i) {
    all += std::string(DBGC::getMMSFacadeName(i)) + "\n";
  }
  EXPECT_EQ(all, mms("facade -a"));
  EXPECT_EQ(std::string("Mixing\nProcessing\nFX\nSetup\nStaticSetup\nSecurity\nVolatile\nStatus\nCalibration\n") +
                "Property\nSceneList\nSceneStatus\nSceneInfo\nPresetInfo\nProjectInfo\nConsoleSetup\nDiagnostics\n" +
                "ConsoleStatus\nFading\n",
            all);
}

TEST_F(DbgcModuleMMSOnQZ6, SetThenGetByAddressWithIndices) {
  EXPECT_EQ("", mms("set -ap InputChannel/Label/Name:4 Kick"));
  EXPECT_EQ("Kick\n", mms("get InputChannel/Label/Name:4"));
  EXPECT_EQ("Kick", mmsText(mixing(), "InputChannel/Label/Name", {4, 0, 0}));
  EXPECT_EQ("", mmsText(mixing(), "InputChannel/Label/Name", {0, 0, 0}));

  EXPECT_EQ("", mms("set -ad InputChannel/PEQ/Bank/BandL/Gain:3,0,0,0 -250"));
  EXPECT_EQ("-250\n", mms("get InputChannel/PEQ/Bank/BandL/Gain:3,0,0,0"));
  // The field's own facade by option F: the next commands keep it.
  EXPECT_EQ("Facade: ConsoleStatus\n", mms("set -Fad ConsoleStatus PanelLEDState/Shift:0,2 1"));
  EXPECT_EQ(1, mmsRead(m_memory.field(17), "ConsoleStatus", "PanelLEDState/Shift", {0, 2}).toInt());
  EXPECT_EQ("1\n", mms("get PanelLEDState/Shift:0,2"));
}

TEST_F(DbgcModuleMMSOnQZ6, AnAddressThatNamesNoElementWritesNothing) {
  ASSERT_EQ("", mms("set -ap InputChannel/Label/Name:0 Zero"));
  const char* const refused[] = {
      "InputChannel/Label/Name:4,0,0,0,0,1",   // six indices
      "InputChannel/Label/Name:4294967296",    // past 32 bits
      "InputChannel/Label/Name:99",            // outside the array
      "InputChannel/Nothing/Name:1",
  };
  for (const char* address : refused) {
    SCOPED_TRACE(address);
    EXPECT_EQ(std::string("failed to set parameter.\n") + kMmsError, mms(std::string("set -ap ") + address + " Bad"));
    EXPECT_EQ(std::string("failed to get parameter.\n") + kMmsError, mms(std::string("get ") + address));
  }
  EXPECT_EQ("Zero", mmsText(mixing(), "InputChannel/Label/Name", {0, 0, 0}));
  EXPECT_EQ("", mmsText(mixing(), "InputChannel/Label/Name", {4, 0, 0}));
}

TEST_F(DbgcModuleMMSOnQZ6, ExportThenImportWritesOnlyTheLastExportedElement) {
  // Before any export nothing is imported.
  EXPECT_EQ(std::string("InputChannel/Label:4 import failure.\n") + kMmsError, mms("import -a InputChannel/Label:4"));

  ASSERT_EQ("", mms("set -ap InputChannel/Label/Name:4 Kick"));
  ASSERT_EQ("", mms("set -ap InputChannel/Label/Name:5 Snare"));
  // A whole field first, then one element: the buffer holds the smaller
  // image in front of what is left of the larger one.
  ASSERT_EQ(" export success.\n", mms("export"));
  ASSERT_EQ("InputChannel/Label:4 export success.\n", mms("export -a InputChannel/Label:4"));
  ASSERT_EQ("", mms("set -ap InputChannel/Label/Name:4 Changed"));
  ASSERT_EQ("", mms("set -ap InputChannel/Label/Name:5 Tom"));

  EXPECT_EQ("InputChannel/Label:4 import success.\n", mms("import -a InputChannel/Label:4"));
  EXPECT_EQ("Kick", mmsText(mixing(), "InputChannel/Label/Name", {4, 0, 0}));
  EXPECT_EQ("Tom", mmsText(mixing(), "InputChannel/Label/Name", {5, 0, 0}));

  // A failed export leaves nothing to import.
  EXPECT_EQ(std::string("InputChannel/Nothing export failure.\n") + kMmsError, mms("export -a InputChannel/Nothing"));
  EXPECT_EQ(std::string("InputChannel/Label:4 import failure.\n") + kMmsError, mms("import -a InputChannel/Label:4"));
}

TEST_F(DbgcModuleMMSOnQZ6, RecursiveListingPrintsTheEndNodesBelowTheStart) {
  // Without a selected facade "prm" prints nothing.
  EXPECT_EQ("", mms("prm -r"));
  ASSERT_EQ("Facade: Mixing\n", mms("facade -s Mixing"));
  const std::string listing = mms("prm -ar InputChannel/PEQ/Bank");
  std::istringstream lines(listing);
  std::vector<std::string> nodes;
  for (std::string line; std::getline(lines, line);) {
    nodes.push_back(line);
  }
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ("/Type", nodes.front());
  for (const std::string& node : nodes) {
    SCOPED_TRACE(node);
    EXPECT_EQ('/', node[0]);
    std::uint32_t children = 1;
    const std::string full = "InputChannel/PEQ/Bank" + node;
    ASSERT_EQ(0u, mixing()->getChildCountByPath(&children, "Mixing", full.c_str(),
                                                static_cast<std::uint32_t>(full.size())));
    EXPECT_EQ(0u, children);
  }
  EXPECT_TRUE(contains(listing, "\n/OneKnob/Mode\n"));
  EXPECT_TRUE(contains(listing, "\n/HPF/Frequency\n"));
  // Without "r": the names of the children only.
  EXPECT_TRUE(contains(mms("prm -a InputChannel/PEQ/Bank:3"), "Type\nOneKnob\nHPF\n"));
}

TEST_F(DbgcModuleMMSOnQZ6, SetDefaultResetsTheWorkingFacadesField) {
  ASSERT_EQ("", mms("set -ap InputChannel/Label/Name:4 Kick"));
  EXPECT_EQ("", mms("setDefault"));
  EXPECT_EQ("", mmsText(mixing(), "InputChannel/Label/Name", {4, 0, 0}));
  EXPECT_EQ("<setDefault help>---------\n\n\n-----------------\n", mms("setDefault ?"));
}

// A field whose deepest end node has a path of 119 characters (five names
// of 23): written after the root's name it no longer fits the 120-character
// address of the listing.
const char kMmsDeepXml[] =
    "<function name=\"Deep\"><collections>"
    "<collection name=\"AAAAAAAAAAAAAAAAAAAAAAA\"><collection name=\"BBBBBBBBBBBBBBBBBBBBBBB\">"
    "<collection name=\"CCCCCCCCCCCCCCCCCCCCCCC\"><collection name=\"DDDDDDDDDDDDDDDDDDDDDDD\">"
    "<parameter name=\"EEEEEEEEEEEEEEEEEEEEEEE\" type=\"int32_t\"><default>7</default></parameter>"
    "</collection></collection></collection>"
    "<parameter name=\"Short\" type=\"int32_t\"><default>1</default></parameter>"
    "</collection></collections></function>";

TEST_F(DbgcModuleMMSTest, ARecursiveListingNeverGrowsAnAddressPastItsBound) {
  BrokerMemory memory;
  memory.addText("Deep", kMmsDeepXml);
  ASSERT_EQ(0u, memory.result);
  ASSERT_EQ("Facade: Deep\n", mms("facade -s Deep"));
  const std::string full =
      "AAAAAAAAAAAAAAAAAAAAAAA/BBBBBBBBBBBBBBBBBBBBBBB/CCCCCCCCCCCCCCCCCCCCCCC/DDDDDDDDDDDDDDDDDDDDDDD/"
      "EEEEEEEEEEEEEEEEEEEEEEE";
  ASSERT_EQ(119u, full.size());
  EXPECT_EQ("AAAAAAAAAAAAAAAAAAAAAAA/Short\n" + full + "\n", mms("prm -r"));

  // From the root's name the end node would take 125 characters: it is
  // skipped with one line, its neighbour still listed.
  const std::string listing = mms("prm -ar /Deep");
  EXPECT_EQ(
      "/AAAAAAAAAAAAAAAAAAAAAAA/Short\naddress too long, skipped: /Deep/AAAAAAAAAAAAAAAAAAAAAAA/"
      "BBBBBBBBBBBBBBBBBBBBBBB/CCCCCCCCCCCCCCCCCCCCCCC/DDDDDDDDDDDDDDDDDDDDDDD/EEEEEEEEEEEEEEEEEEEEEEE\n",
      listing);
}

// What the debug output's own formatter does not know (%f, a precision) is
// made by the module: a real number reads as the C library prints it, and a
// long address is cut to its first 119 characters.
TEST_F(DbgcModuleMMSTest, RealNumbersAndLongAddressesReadWhole) {
  BrokerMemory memory;
  memory.addText("Real",
                 "<function name=\"Real\"><collections><collection name=\"Meter\">"
                 "<parameter name=\"Level\" type=\"float\"><default>2.5</default></parameter>"
                 "</collection></collections></function>");
  ASSERT_EQ(0u, memory.result);
  ASSERT_EQ("Facade: Real\n", mms("facade -s Real"));
  EXPECT_EQ("2.500000\n", mms("get Meter/Level"));
  // Longer than a typed line can be: handed to the module directly.
  const std::string address = "/" + std::string(129, 'x');
  const DBGC::StringElement words[] = {DBGC::StringElement("prm"), DBGC::StringElement("-a"),
                                       DBGC::StringElement(address.c_str()), DBGC::StringElement()};
  (void)m_output.take();
  EXPECT_EQ(0u, DBGC::dbgc_ModuleMMS(nullptr, 3, words));
  EXPECT_EQ("address too long, skipped: " + address.substr(0, 119) + "...\n", m_output.take());
}

TEST_F(DbgcModuleMMSTest, WithoutBrokerEveryCommandSaysSoAndNothingBreaks) {
  DeviceControl::Broker::getInstance().reset();
  const struct {
    const char* words;
    std::string printed;
  } cases[] = {
      {"get InputChannel/Label/Name:4", std::string("No facade available.\nfailed to get parameter.\n") + kMmsError},
      {"set -ad X:1 5", std::string("No facade available.\nfailed to set parameter.\n") + kMmsError},
      {"setDefault", std::string("No facade available.\n") + kMmsError},
      {"export -a X", std::string("No facade available.\n") + kMmsError},
      {"import", std::string("No facade available.\n") + kMmsError},
      {"set -Fad Mixing X:1 5", std::string("No facade available.\nfailed to set parameter.\n") + kMmsError},
      {"facade -s Mixing", ""},
      {"prm -r", ""},
      {"init", ""},
      {"nothing", ""},
      {"Get x", ""},  // command words are case-sensitive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(c.printed, mms(c.words));
  }
}

TEST_F(DbgcModuleMMSOnQZ6, BadWordsGetTheirLineOrNothingAndNeverBreak) {
  const struct {
    const char* words;
    std::string printed;
  } cases[] = {
      {"set -a", std::string("failed to set parameter.\n") + kMmsError},   // option without its argument
      {"set -ad InputChannel/Label/Name:4", std::string("failed to set parameter.\n") + kMmsError},
      {"set -ad InputChannel/PEQ/InputLevel:1 99999999999", std::string("failed to set parameter.\n") + kMmsError},
      {"set -ad InputChannel/PEQ/InputLevel:1 12x", std::string("failed to set parameter.\n") + kMmsError},
      {"set -Fa NoSuchField x:1", std::string("No facade available.\nfailed to set parameter.\n") + kMmsError},
      {"set --- x", std::string("failed to set parameter.\n") + kMmsError},
      {"export -zz", " export success.\n"},  // unknown letters consume words; the whole field is exported
      {"facade -s", ""},
      {"facade -x", ""},
      {"prm -a", ""},
      {"get", std::string("failed to get parameter.\n") + kMmsError},
      {"get ::::", std::string("failed to get parameter.\n") + kMmsError},
      {"get InputChannel/Label/Name", "\n"},  // no indices: element 0 of every level
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(c.printed, mms(c.words));
  }
  // Seventeen words: a debug break, and the sixteenth is the last one used.
  std::string words = "set -ad InputChannel/PEQ/InputLevel:1 -300";
  for (int i = 0; i < 13; ++i) {
    words += " w";
  }
  EXPECT_TRUE(contains(mms(words), "H_DBGBRK dbgc_ModuleMMS:[1483]"));
  EXPECT_EQ(-300, mmsRead(mixing(), "Mixing", "InputChannel/PEQ/InputLevel", {1, 0, 0}).toInt());
}

TEST_F(DbgcModuleMMSTest, HelpQuickUsageAndCommandList) {
  const std::string list = mms("?");
  EXPECT_EQ(0u, list.find("\n<mms help>------\n\n使用可能なコマンド一覧です。\n詳細は<command> ? で参照してください。\n\n"));
  EXPECT_TRUE(contains(list, "init\t現在使用可能なFacadeを更新します。\nprm\t"));
  EXPECT_TRUE(contains(list, "import\tインポート操作\n\t\nt\t簡単な使い方\n?\tヘルプ\n\n----------------\n"));
  EXPECT_EQ(0u, mms("t").find("[簡単な使い方]\n\nまず\"init\"を実行します。"));
  EXPECT_EQ("<init help>---------\n\n何もしません。過去との互換性のために残してあります。\n\n-----------------\n",
            mms("init ?"));
  const std::string get = mms("get ?x");
  EXPECT_EQ(0u, get.find("<get help>---------\n\nパラメータを取得します\n\n<使用例>\n"));
  EXPECT_TRUE(contains(mms("set ?"), "-p <string>  : 設定する文字列パラメータを指定します。\n"));
  EXPECT_TRUE(contains(mms("facade ?"), "facade -s mixing\n\n"));
  EXPECT_TRUE(contains(mms("prm ?"), "prm -Fr mixing\n\n"));
  // The module answers through the process-wide output only.
  EXPECT_EQ(0u, DBGC::dbgc_ModuleMMS(nullptr, 0, nullptr));
}

}  // namespace

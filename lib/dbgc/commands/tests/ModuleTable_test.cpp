#include "dbgc_ModuleTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CapturingChannel : public DBGC::IDebugConsoleLowIO {
 public:
  HResult initialize(DBGC::IDebugConsoleLowIOCallback* console) override {
    m_console = console;
    return 0;
  }
  HResult finalize() override { return 0; }
  HResult query() override { return 0; }
  HResult read(char* buffer, std::uint32_t size, std::uint32_t* received) override {
    *received = 0;
    if (size != 0 && !input.empty()) {
      buffer[0] = input[0];
      input.erase(0, 1);
      *received = 1;
    }
    return 0;
  }
  HResult write(const char* data, std::uint32_t size, std::uint32_t* written) override {
    output.append(data, size);
    *written = size;
    return 0;
  }
  HResult flush() override { return 0; }
  HResult process() override { return m_console->onInputAvailable(this); }
  std::string input;
  std::string output;

 private:
  DBGC::IDebugConsoleLowIOCallback* m_console = nullptr;
};

TEST(DbgcModuleTable, TopRowAndItsHelp) {
  std::uint32_t count = 0;
  const DBGC::CommandModule* modules = DBGC::getCommandModules(&count);
  ASSERT_NE(modules, nullptr);
  ASSERT_GE(count, 1u);
  EXPECT_STREQ(modules[0].name, "Top");

  CapturingChannel channel;
  DBGC::DebugConsole console;
  ASSERT_EQ(console.initialize(nullptr, &channel, modules, count), 0u);
  channel.input = "?\r";
  ASSERT_EQ(console.process(), 0u);
  EXPECT_EQ(channel.output.rfind("?\r\nTop Command help -----------------\n", 0), 0u);
  EXPECT_NE(channel.output.find("Top         基本コマンド\n\nTop>"), std::string::npos);

  channel.output.clear();
  channel.input = "anything\r";
  ASSERT_EQ(console.process(), 0u);
  EXPECT_EQ(channel.output, "anything\r\nTop>");
  EXPECT_EQ(DBGC::dbgc_ModuleTop(&console, 0, nullptr), 0x80000000u);
}

}  // namespace

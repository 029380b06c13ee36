#pragma once

#include "dbgc_console.h"
#include "os_support.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Collects what is printed on the debug console while it lives. The OS layer
// (behind the console's output lock) is brought up here unless the test's
// fixture holds it already, and taken down again; the console's switch goes
// back to what it was.
class ComCoreLogCapture : public DBGC::IOutputChannel {
public:
  ComCoreLogCapture() : m_OsUp(os_init() == OS_OK), m_WasEnabled(dbgc_isEnabled())
  {
    dbgc_setEnabled(true);
    (void)dbgc_addOutputChannel(this);
  }
  ~ComCoreLogCapture() override
  {
    (void)dbgc_removeOutputChannel(this);
    dbgc_setEnabled(m_WasEnabled);
    if (m_OsUp) {
      (void)os_exit();
    }
  }
  ComCoreLogCapture(const ComCoreLogCapture&) = delete;
  ComCoreLogCapture& operator=(const ComCoreLogCapture&) = delete;
  HResult write(const char* text, std::uint32_t length) override
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Text.append(text, length);
    return 0;
  }
  bool contains(const std::string& part)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Text.find(part) != std::string::npos;
  }
  void clear()
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Text.clear();
  }

private:
  bool m_OsUp;
  bool m_WasEnabled;
  std::mutex m_Mutex;
  std::string m_Text;
};

using ComCoreBytes = std::vector<std::uint8_t>;

#include <cstdlib>
#include <filesystem>
#include <fstream>

// A fresh folder under the system's temporary folder, removed afterwards.
class ComCoreTempDir {
public:
  ComCoreTempDir()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "comcore_XXXXXX").string();
    char* made = ::mkdtemp(&pattern[0]);
    m_Path = made != nullptr ? made : "";
  }
  ~ComCoreTempDir()
  {
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
  }
  const std::string& path() const { return m_Path; }
  std::string file(const std::string& name) const { return m_Path + "/" + name; }
  void write(const std::string& name, const std::string& data) const
  {
    std::ofstream(file(name), std::ios::binary) << data;
  }
  std::string read(const std::string& name) const
  {
    std::ifstream in(file(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

private:
  std::string m_Path;
};

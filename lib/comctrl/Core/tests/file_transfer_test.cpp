#include "comctrl_FileTransferer.h"

#include "comctrl_ConsoleNetworkProtocol.h"
#include "comctrl_test_link.h"
#include "comctrl_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ComControl;

namespace {

class FtTestMonitor : public IProgressMonitor {
public:
  void onStart(const char* f, int kind, std::uint32_t size) override { log.push_back("start " + std::string(f) + " " + std::to_string(kind) + " " + std::to_string(size)); }
  void onProgress(const char* f, int kind, std::uint32_t bytes, bool last) override
  {
    log.push_back("progress " + std::string(f) + " " + std::to_string(kind) + " " + std::to_string(bytes) +
                  (last ? " last" : ""));
  }
  void onFinished(const char* f, int kind, HResult result) override
  {
    char code[16];
    std::snprintf(code, sizeof code, "%08x", result);
    log.push_back("finished " + std::string(f) + " " + std::to_string(kind) + " " + code);
  }
  std::vector<std::string> log;
};

// Counts FileData requests with their block sizes as they cross the link.
struct FtFixture : ::testing::Test {
  FtFixture() : link(1, 4096)
  {
    EXPECT_EQ(ea.initialize(1, editorDir.path().c_str(), 512, '/'), 0u);
    EXPECT_EQ(ca.initialize(1, consoleDir.path().c_str(), 512, '/'), 0u);
    editor.init(false, nullptr, 0);
    console.init(true, nullptr, 0);
    EXPECT_EQ(editor.setTag("d010"), 0u);
    EXPECT_EQ(console.setTag("d010"), 0u);
    EXPECT_EQ(editor.setup("SceneB", &ea, 240), 0u);
    EXPECT_EQ(console.setup("SceneB", &ca, 1), 0u);
    editor.setObserver(&em);
    console.setObserver(&cm);
    link.add(0, editor, console);
  }
  ComCoreTempDir editorDir;
  ComCoreTempDir consoleDir;
  FileAccessor ea;
  FileAccessor ca;
  FileTransferer editor;
  FileTransferer console;
  FtTestMonitor em;
  FtTestMonitor cm;
  ComCoreMemoryLink link;
};

}  // namespace

TEST_F(FtFixture, FileOf2048BytesIsOneFullAndOneEmptyBlock)
{
  const std::string data(2048, 'q');
  editorDir.write("Scene01.qzs", data);
  ASSERT_EQ(editor.sendFile(false, "Scene01.qzs"), 0u);
  link.pump();
  EXPECT_EQ(consoleDir.read("Scene01.qzs"), data);
  EXPECT_FALSE(consoleDir.exists("TMP000d010"));
  EXPECT_EQ(em.log, (std::vector<std::string>{"start Scene01.qzs 1 2048", "progress Scene01.qzs 1 2048",
                                              "progress Scene01.qzs 1 0 last"}));
  EXPECT_EQ(cm.log, (std::vector<std::string>{"start Scene01.qzs 2 2048", "progress Scene01.qzs 2 2048",
                                              "progress Scene01.qzs 2 0 last"}));
  EXPECT_EQ(editor.getActivity(), 0);
  EXPECT_EQ(console.getActivity(), 0);
}

TEST_F(FtFixture, EmptyAndLargeFilesAndFetch)
{
  editorDir.write("empty.qzp", "");
  ASSERT_EQ(editor.sendFile(false, "empty.qzp"), 0u);
  link.pump();
  EXPECT_TRUE(consoleDir.exists("empty.qzp"));
  EXPECT_EQ(consoleDir.read("empty.qzp"), "");

  std::string big;
  for (int i = 0; i < 10000; ++i) big += static_cast<char>(i * 7);
  consoleDir.write("Lib.qzp", big);
  ASSERT_EQ(editor.sendFile(true, "Lib.qzp"), 0u);  // fetch from the peer
  link.pump();
  EXPECT_EQ(editorDir.read("Lib.qzp"), big);
}

TEST(FileTransfererNames, TemporaryNames)
{
  EXPECT_TRUE(FileTransferer::isTemporaryName("TMP000d010"));
  EXPECT_TRUE(FileTransferer::isTemporaryName("TMP123_x"));
  EXPECT_TRUE(FileTransferer::isTemporaryName("TMP000d000_Scene01.qzs"));
  EXPECT_FALSE(FileTransferer::isTemporaryName("TMP123.qzs"));
  EXPECT_FALSE(FileTransferer::isTemporaryName("TMP12a"));
  EXPECT_FALSE(FileTransferer::isTemporaryName("Scene.qzs"));
}

// The names in the receiver's folder, "." entries aside.
std::vector<std::string> ftNames(const ComCoreTempDir& dir)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FtFixture, TemporaryNameOfUnit0OnD010)
{
  const std::string data(5000, 'z');
  editorDir.write("x.qzs", data);
  link.sb.capacity = 0;  // stop the console's answers midway
  ASSERT_EQ(editor.sendFile(false, "x.qzs"), 0u);
  link.pump(50);
  // "TMP000d010_" and characters nobody can foresee: still a temporary name.
  const std::vector<std::string> during = ftNames(consoleDir);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].rfind("TMP000d010_", 0), 0u) << during[0];
  EXPECT_EQ(during[0].size(), 11u + FSW_TEMPORARY_RANDOM_LENGTH);
  EXPECT_TRUE(FileTransferer::isTemporaryName(during[0].c_str()));
  // Connection lost: the temporary file goes, the target stays untouched.
  console.attach(nullptr);
  EXPECT_TRUE(ftNames(consoleDir).empty());
}

// A link another account planted at the name the receiver's temporary file
// had of old, pointing at a file of the user's: the transfer neither writes
// through it nor removes it, and the file arrives.
TEST_F(FtFixture, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough)
{
  ComCoreTempDir elsewhere;
  elsewhere.write("precious", "kept");
  ASSERT_EQ(::symlink(elsewhere.file("precious").c_str(), consoleDir.file("TMP000d010").c_str()), 0);
  const std::string data(5000, 'z');
  editorDir.write("x.qzs", data);
  ASSERT_EQ(editor.sendFile(false, "x.qzs"), 0u);
  link.pump();
  EXPECT_EQ(consoleDir.read("x.qzs"), data);
  EXPECT_EQ(elsewhere.read("precious"), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(consoleDir.file("TMP000d010")));
  EXPECT_EQ(ftNames(consoleDir), (std::vector<std::string>{"TMP000d010", "x.qzs"}));
}

// The receiver's content check: a named stand-in that records what it saw.
class FtCheck : public IReceivedFileCheck {
public:
  FtCheck(const ComCoreTempDir& folder, bool verdict) : m_Folder(folder), m_Verdict(verdict) {}
  bool accepts(const char* temporaryName, const char* fileName) override
  {
    seen.push_back(std::string(fileName) + "=" + m_Folder.read(temporaryName));
    return m_Verdict;
  }
  std::vector<std::string> seen;

private:
  const ComCoreTempDir& m_Folder;
  bool m_Verdict;
};

// A sender whose accessor announces another size than its file has: the
// console misreporting its files.
class FtLyingAccessor : public FileAccessor {
public:
  explicit FtLyingAccessor(std::uint32_t announced) : m_Announced(announced) {}
  HResult getFileSize(std::uint32_t handle, const char* path, std::uint32_t* size) override
  {
    const HResult r = FileAccessor::getFileSize(handle, path, size);
    if (!hlib_failed(r)) *size = m_Announced;
    return r;
  }

private:
  std::uint32_t m_Announced;
};

class FtRefusals : public FtTestMonitor {
public:
  void onRefused(const char* f, ReceiveRefusal reason) override
  {
    refused.push_back(std::string(f) + " " + std::to_string(static_cast<int>(reason)));
  }
  std::vector<std::string> refused;
};

// What a hostile peer sends never lands: an announced size above the bound
// is refused at the request, a transfer that runs past its announced size
// is cut, and a complete file the content check refuses is removed. The file
// of that name stays as it was, no temporary file is left, the sender hears
// the refusal code and the receiver's observer hears the reason once.
TEST_F(FtFixture, WhatAHostilePeerSendsNeverLands)
{
  const struct {
    const char* what;
    std::string content;
    std::uint64_t announced;  // 0: the file's own size
    bool checkAccepts;
    ReceiveRefusal reason;
  } cases[] = {
      {"announces 300 MiB", std::string(4096, 'p'), 300ull << 20, true, ReceiveRefusal::TooLarge},
      {"announces one byte over the bound", std::string(4096, 'p'), FT_MAX_RECEIVED_BYTES + 1, true,
       ReceiveRefusal::TooLarge},
      {"sends more than it announced", std::string(5000, 'm'), 100, true, ReceiveRefusal::Overrun},
      {"sends junk under the right name", "junk, not a scene", 0, false, ReceiveRefusal::NotItsKind},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    consoleDir.write("Scene01.qzs", "the user's scene");
    editorDir.write("Scene01.qzs", c.content);
    FtLyingAccessor lying(static_cast<std::uint32_t>(c.announced != 0 ? c.announced : c.content.size()));
    ASSERT_EQ(lying.initialize(1, editorDir.path().c_str(), 512, '/'), 0u);
    ASSERT_EQ(editor.setup("SceneB", &lying, 240), 0u);
    FtCheck check(consoleDir, c.checkAccepts);
    console.setReceivedFileCheck(&check);
    FtRefusals watch;
    console.setObserver(&watch);
    ASSERT_EQ(editor.sendFile(false, "Scene01.qzs"), 0u);
    link.pump();
    EXPECT_EQ(consoleDir.read("Scene01.qzs"), "the user's scene");
    EXPECT_EQ(ftNames(consoleDir), std::vector<std::string>{"Scene01.qzs"});
    EXPECT_EQ(watch.refused, std::vector<std::string>{"Scene01.qzs " + std::to_string(static_cast<int>(c.reason))});
    // The refusal code reaches the sender; only the answer to a final block
    // comes after the sender is done with the file (and is not waited for).
    EXPECT_EQ(em.log.back(), c.reason == ReceiveRefusal::NotItsKind ? "progress Scene01.qzs 1 0 last"
                                                                     : "finished Scene01.qzs 1 80002000");
    EXPECT_EQ(editor.getActivity(), 0);
    EXPECT_EQ(console.getActivity(), 0);
    // Only a complete file within the bounds reaches the check.
    EXPECT_EQ(check.seen.size(), c.reason == ReceiveRefusal::NotItsKind ? 1u : 0u);
    console.setReceivedFileCheck(nullptr);
    console.setObserver(&cm);
  }
  ASSERT_EQ(editor.setup("SceneB", &ea, 240), 0u);
}

// Within the bounds nothing changes: the file the check accepts is the one
// put in place, and an announcement of exactly the bound is taken.
TEST_F(FtFixture, AFileWithinTheBoundsThatOpensAsItsKindLands)
{
  const std::string data(5000, 's');
  editorDir.write("Scene02.qzs", data);
  FtCheck check(consoleDir, true);
  console.setReceivedFileCheck(&check);
  ASSERT_EQ(editor.sendFile(false, "Scene02.qzs"), 0u);
  link.pump();
  EXPECT_EQ(consoleDir.read("Scene02.qzs"), data);
  EXPECT_EQ(check.seen, std::vector<std::string>{"Scene02.qzs=" + data});
  console.setReceivedFileCheck(nullptr);

  cnpFileMsg msg;
  msg.name = "SceneB";
  msg.file = "Scene03.qzs";
  msg.size = static_cast<std::uint32_t>(FT_MAX_RECEIVED_BYTES);
  std::uint8_t packet[1024];
  std::uint32_t len = 0;
  ASSERT_EQ(cnpBuildFileMsg(packet, sizeof packet, &len, CNP_SEND_FILE_REQ, msg), 0u);
  std::uint8_t reply[1024];
  std::uint32_t replyLength = 0;
  std::uint8_t flags = 0;
  EXPECT_EQ(console.onPort(reply, sizeof reply, &replyLength, packet, len, &flags), 0u);
  cnpFileMsg answer;
  ASSERT_EQ(cnpParseFileMsg(reply, replyLength, CNP_SEND_FILE_RES, &answer), 0u);
  EXPECT_EQ(answer.result, 0u);
  EXPECT_EQ(console.getActivity(), 2);
  console.attach(nullptr);  // the link ends: the temporary file goes
  EXPECT_EQ(ftNames(consoleDir), std::vector<std::string>{"Scene02.qzs"});
}

// Names in packets from the peer: "../", absolute and over-long names are
// refused and nothing outside the folder is touched.
TEST_F(FtFixture, UnsafeNamesFromPeerRefused)
{
  EXPECT_EQ(editor.sendFile(false, "../x"), 0x80000001u);
  EXPECT_EQ(editor.sendFile(true, "/etc/passwd"), 0x80000001u);
  EXPECT_EQ(editor.sendFile(true, std::string(256, 'a').c_str()), 0x80000001u);
  for (const std::string& name : {std::string("../escape.qzs"), std::string("/tmp/escape.qzs"),
                                  std::string(256, 'a')}) {
    SCOPED_TRACE(name);
    cnpFileMsg msg;
    msg.name = "SceneB";
    msg.file = name.c_str();
    msg.size = 3;
    std::uint8_t packet[1024];
    std::uint32_t len = 0;
    ASSERT_EQ(cnpBuildFileMsg(packet, sizeof packet, &len, CNP_SEND_FILE_REQ, msg), 0u);
    std::uint8_t reply[1024];
    std::uint32_t replyLength = 0;
    std::uint8_t flags = 0;
    EXPECT_EQ(console.onPort(reply, sizeof reply, &replyLength, packet, len, &flags), 0u);
    cnpFileMsg answer;
    ASSERT_EQ(cnpParseFileMsg(reply, replyLength, CNP_SEND_FILE_RES, &answer), 0u);
    EXPECT_EQ(answer.result, 0x80002000u);
    EXPECT_EQ(console.getActivity(), 0);
    ASSERT_EQ(cnpBuildFileMsg(packet, sizeof packet, &len, CNP_DELETE_FILE_REQ, msg), 0u);
    EXPECT_EQ(console.onPort(reply, sizeof reply, &replyLength, packet, len, &flags), 0u);
    ASSERT_EQ(cnpParseFileMsg(reply, replyLength, CNP_DELETE_FILE_RES, &answer), 0u);
    EXPECT_EQ(answer.result, 0x80002000u);
  }
  EXPECT_FALSE(std::filesystem::exists(consoleDir.path() + "/../escape.qzs"));
}

TEST_F(FtFixture, WrongNameAndOffsetsFromPeer)
{
  cnpFileMsg msg;
  msg.name = "SceneA";  // another transferer
  msg.file = "a.qzs";
  msg.size = 3;
  std::uint8_t packet[1024];
  std::uint32_t len = 0;
  std::uint8_t reply[1024];
  std::uint32_t replyLength = 0;
  std::uint8_t flags = 0;
  cnpFileMsg answer;
  ASSERT_EQ(cnpBuildFileMsg(packet, sizeof packet, &len, CNP_SEND_FILE_REQ, msg), 0u);
  EXPECT_EQ(console.onPort(reply, sizeof reply, &replyLength, packet, len, &flags), 0u);
  ASSERT_EQ(cnpParseFileMsg(reply, replyLength, CNP_SEND_FILE_RES, &answer), 0u);
  EXPECT_EQ(answer.result, 0x80000003u);
  EXPECT_EQ(console.getActivity(), 0);

  msg.name = "SceneB";
  ASSERT_EQ(cnpBuildFileMsg(packet, sizeof packet, &len, CNP_SEND_FILE_REQ, msg), 0u);
  EXPECT_EQ(console.onPort(reply, sizeof reply, &replyLength, packet, len, &flags), 0u);
  ASSERT_EQ(console.getActivity(), 2);
  // A block beyond the announced size is refused and drops the transfer.
  const std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  msg.offset = 0;
  msg.block = block;
  msg.blockSize = 8;
  ASSERT_EQ(cnpBuildFileMsg(packet, sizeof packet, &len, CNP_FILE_DATA_REQ, msg), 0u);
  EXPECT_EQ(console.onPort(reply, sizeof reply, &replyLength, packet, len, &flags), 0u);
  ASSERT_EQ(cnpParseFileMsg(reply, replyLength, CNP_FILE_DATA_RES, &answer), 0u);
  EXPECT_EQ(answer.result, 0x80002000u);
  EXPECT_EQ(console.getActivity(), 0);
  EXPECT_FALSE(consoleDir.exists("a.qzs"));
  EXPECT_FALSE(consoleDir.exists("TMP000d010"));
}

TEST_F(FtFixture, BothSidesSendingSameFile)
{
  editorDir.write("s.qzs", "1");
  consoleDir.write("s.qzs", "2");
  link.sa.capacity = 0;
  link.sb.capacity = 0;
  ASSERT_EQ(editor.sendFile(false, "s.qzs"), 0u);
  ASSERT_EQ(console.sendFile(false, "s.qzs"), 0u);
  link.sa.capacity = 15000;
  link.sb.capacity = 15000;
  link.pump();
  EXPECT_EQ(em.log.back(), "finished s.qzs 1 80000005");
  EXPECT_EQ(cm.log.back(), "finished s.qzs 1 80000005");
}

TEST_F(FtFixture, DeleteRemoteAndTimeout)
{
  consoleDir.write("old.qzs", "x");
  ASSERT_EQ(editor.deleteRemote("old.qzs"), 0u);
  link.pump();
  EXPECT_FALSE(consoleDir.exists("old.qzs"));
  EXPECT_EQ(cm.log.back(), "progress old.qzs 3 0 last");

  ASSERT_EQ(editor.sendFile(true, "never.qzs"), 0u);
  link.sb.closed = true;  // the peer is gone
  editor.checkTimeout(3000);
  editor.checkTimeout(3000);
  EXPECT_EQ(editor.getActivity(), 2);
  editor.checkTimeout(50);  // idle time exceeded 5000 before this tick
  EXPECT_EQ(editor.getActivity(), 0);
  EXPECT_EQ(em.log.back(), "finished never.qzs 2 00000000");
}

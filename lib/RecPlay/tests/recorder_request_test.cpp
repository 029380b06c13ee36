// Recorder requests: framing, the 2048-byte frame limit, one pending
// request, file-name payloads and the re-entrant lock.

#include "RecPlayMutex.h"
#include "RecorderCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace RecPlay;

namespace {

// Keeps a copy of each frame, because the sender reuses its frame buffer. Setting result to a
// failure makes it refuse without recording.
struct RecordingTransport : IRecTransport {
  std::vector<std::vector<std::uint8_t>> frames;
  HResult result = 0;
  HResult write(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* written) override
  {
    if (hlib_failed(result)) return result;
    frames.emplace_back(bytes, bytes + length);
    *written = length;
    return 0;
  }
};

struct Files : IRecFileList {
  std::map<std::uint32_t, std::string> names{{7, "TAKE01.WAV"}};
  HResult fileName(std::uint32_t key, std::string* name) const override
  {
    const auto it = names.find(key);
    if (it == names.end()) return 0x80000000u;
    *name = it->second;
    return 0;
  }
};

struct RecorderRequests : ::testing::Test {
  RecorderRequests()
  {
    core.sender().setTransport(&transport);
    // State 1 is none of the refused states 0, 2 and 4, so the tests start with an open link.
    core.sender().setState(1);
    core.sender().setFileList(&files);
    // One encoder object serves all the codes: it has no state of its own.
    for (std::uint8_t code : {2, 4, 16, 32, 34, 64, 67, 81}) core.sender().setEncoder(code, &encoder);
  }
  RecordingTransport transport;
  Files files;
  RecItemBytesEncoder encoder;
  RecPlayMutex lock;
  RecorderCore core{&lock};
};

TEST_F(RecorderRequests, EachRequestSendsItsHeader)
{
  struct Row {
    const char* name;
    HResult (RecorderCore::*op)();
    std::uint8_t code;
  } rows[] = {
      {"volume name", &RecorderCore::requestVolumeName, 2},
      {"storage info", &RecorderCore::requestStorageInfo, 4},
      {"file list", &RecorderCore::requestFileList, 16},
      {"firmware version", &RecorderCore::requestFirmwareVersion, 64},
      {"mfi version", &RecorderCore::requestMfiVersion, 67},
      {"max packet length", &RecorderCore::requestMaxPacketLength, 81},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ((core.*r.op)(), 0u);
    ASSERT_FALSE(transport.frames.empty());
    // Without a payload the frame is the 8 header bytes between 0xC0 and 0xC1, and only the code
    // differs from row to row.
    EXPECT_EQ(transport.frames.back(),
              (std::vector<std::uint8_t>{0xC0, 0x52, 0x50, 1, 1, r.code, 0, 0, 0, 0xC1}));
    core.sender().clearPending();
  }
  // Depth is 0 both for a free lock and for one held once, so this shows that no nested hold is
  // left over.
  EXPECT_EQ(lock.depth(), 0);
}

TEST_F(RecorderRequests, FileRequestsCarryTheFileName)
{
  ASSERT_EQ(core.requestPcmInfo(7), 0u);
  const std::vector<std::uint8_t>& f = transport.frames.back();
  // The start byte shifts everything by one: the code is header byte 4 and so frame byte 5, the
  // low length byte is frame byte 8, and the payload starts at 9.
  EXPECT_EQ(f[5], 32);
  EXPECT_EQ(f[8], 10);  // payload length, low byte
  EXPECT_EQ(std::string(f.begin() + 9, f.end() - 1), "TAKE01.WAV");
  core.sender().clearPending();
  // Key 8 is not in the list and key 0 is refused before the list is asked; neither reaches the
  // transport, so the frame count stays at 1.
  EXPECT_EQ(core.requestMp3Info(8), 0x80000000u);
  EXPECT_EQ(core.requestMp3Info(0), 0x80000000u);
  EXPECT_EQ(transport.frames.size(), 1u);
}

TEST_F(RecorderRequests, EscapesAndFrameLimit)
{
  RecPayload p;
  p.items.push_back(std::string("\xC0\xC1\xDB", 3));
  ASSERT_EQ(core.sender().send(16, p), 0u);
  // The length in the header stays 3 although six bytes are sent: it counts the payload before
  // escaping.
  EXPECT_EQ(transport.frames.back(), (std::vector<std::uint8_t>{0xC0, 0x52, 0x50, 1, 1, 16, 0, 0, 3, 0xDB, 0xDC,
                                                                 0xDB, 0xDD, 0xDB, 0xDE, 0xC1}));
  core.sender().clearPending();
  // 8 header bytes and 2038 payload bytes fill 2048 exactly.
  p.items = {std::string(2038, 'a')};
  ASSERT_EQ(core.sender().send(16, p), 0u);
  EXPECT_EQ(transport.frames.back().size(), 2048u);
  core.sender().clearPending();
  // The same 2038 bytes, but the last one needs an escape: 2 + 2046 + 1 = 2049, one more than the
  // frame may have.
  p.items = {std::string(2037, 'a') + "\xC0"};
  EXPECT_EQ(core.sender().send(16, p), 0x80000000u);
  EXPECT_FALSE(core.sender().pending());
  // A payload length whose byte needs escaping counts too (0x07DB).
  p.items = {std::string(2011, 'a')};
  // 2 + 8 + 2011 and one escape for the length byte make 2022, so this frame fits.
  EXPECT_EQ(core.sender().send(16, p), 0u);
  core.sender().clearPending();
  // One byte more than the payload capacity of 2040: the encoder refuses before any framing.
  p.items = {std::string(2041, 'a')};
  EXPECT_EQ(core.sender().send(16, p), 0x80000000u);
}

TEST_F(RecorderRequests, RefusalsLeaveNothingPending)
{
  ASSERT_EQ(core.requestFileList(), 0u);
  EXPECT_TRUE(core.sender().pending());
  // Refused while the first request is pending, without a call to the transport.
  EXPECT_EQ(core.requestFileList(), 0x80000000u);
  core.sender().clearPending();
  EXPECT_EQ(core.requestFileList(), 0u);
  core.sender().clearPending();
  for (std::int32_t state : {0, 2, 4}) {
    core.sender().setState(state);
    EXPECT_EQ(core.requestFileList(), 0x80000000u) << state;
  }
  // An accepted state again, so the refusal that follows can only come from the missing encoder.
  core.sender().setState(3);
  core.sender().setEncoder(16, nullptr);
  EXPECT_EQ(core.requestFileList(), 0x80000000u);
  transport.result = 0x80000009u;
  // The transport's own error code is not passed on: the caller sees 0x80000000.
  EXPECT_EQ(core.requestVolumeName(), 0x80000000u);
  EXPECT_FALSE(core.sender().pending());
  // Only the two accepted file list requests were recorded.
  EXPECT_EQ(transport.frames.size(), 2u);
}

TEST(RecPlayLock, TwoLocksNeedTwoUnlocks)
{
  RecPlayMutex m(true, 5000);
  ASSERT_EQ(m.lock(), 0u);
  ASSERT_EQ(m.lock(), 0u);
  EXPECT_EQ(m.depth(), 1);
  std::promise<HResult> unlockResult;
  // Joined at once, so the result is there when it is read; a thread that is not the owner cannot
  // undo the main thread's hold.
  std::thread([&] { unlockResult.set_value(m.unlock()); }).join();
  EXPECT_EQ(unlockResult.get_future().get(), 0x80000000u);

  std::atomic<bool> taken{false};
  std::promise<void> started;
  std::thread other([&] {
    started.set_value();
    if (m.lock() == 0) {
      taken = true;
      (void)m.unlock();
    }
  });
  started.get_future().wait();
  ASSERT_EQ(m.unlock(), 0u);
  // Holds whether or not the other thread has reached its lock call yet, because one of the two
  // holds remains.
  EXPECT_FALSE(taken.load());  // still held once
  ASSERT_EQ(m.unlock(), 0u);
  other.join();  // the other thread now takes the lock (bounded by the lock's time-out)
  EXPECT_TRUE(taken.load());
  // One unlock too many: nobody owns the lock any more, so it is refused.
  EXPECT_EQ(m.unlock(), 0x80000000u);
}

TEST(RecPlayLock, InvalidLockAndTimeout)
{
  RecPlayMutex invalid(false);
  EXPECT_EQ(invalid.lock(), 0x80000000u);
  EXPECT_EQ(invalid.unlock(), 0x80000000u);
  RecPlayMutex m(true, 50);
  ASSERT_EQ(m.lock(), 0u);
  std::promise<HResult> r;
  // The main thread keeps the lock all the while, so the other one waits out its 50 ms and fails;
  // the owner can still unlock afterwards.
  std::thread([&] { r.set_value(m.lock()); }).join();
  EXPECT_EQ(r.get_future().get(), 0x80000000u);
  EXPECT_EQ(m.unlock(), 0u);
}

}  // namespace

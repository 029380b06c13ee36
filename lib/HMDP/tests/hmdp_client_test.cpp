/*
 * Exercises the meter datagram parser and the client around it. The parse tests build datagrams
 * byte by byte with meterDatagram() and block(), run them through parseExact() and compare what
 * Recorder kept. The client tests send the same kind of bytes through UDP sockets: the socket
 * service's thread raises Waker's count, the test thread waits for that count and then calls
 * receive(), which fills the Recorder. Recorder is therefore touched by the test thread alone and
 * has no lock, while Waker is shared by two threads and needs one.
 */
#include "hmdp_Client.h"

#include "udp_test_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using hsdptest::testAddress;
using hsdptest::UdpPeer;

// Upper limit for a wait, not a delay: waitFor() returns as soon as the count is reached.
constexpr int kWaitMs = 30000;

// One delivered block. type is the raw first byte, so the chain bit stays in it: a chained type 1
// block is kept as 0x81.
struct Block {
    std::uint8_t type;
    std::uint8_t bank;
    std::uint16_t first;
    std::vector<std::uint8_t> values;
};

// Keeps every block it is handed.
class Recorder : public HMDP::IClientMeterDataAccessor {
public:
    HResult onMeterData(const std::uint8_t* header, const std::uint8_t* values, std::uint32_t size) override
    {
        // The values are copied because the pointers lead into the datagram buffer, which the
        // client fills again with the next datagram.
        blocks.push_back(Block{header[0], header[1], static_cast<std::uint16_t>((header[4] << 8) | header[5]),
                               std::vector<std::uint8_t>(values, values + size)});
        return 0;
    }
    std::vector<Block> blocks;
};

// Counts the wake-ups of the socket service.
class Waker : public HMDP::IHMDPClientCallback {
public:
    // Runs with the client's lock held, so it only counts. Calling close() from here would try to
    // take the same lock again.
    void onDataReady(HMDP::HMDPClient*) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
    }
    // Waits until count wake-ups have come in since construction; the count is not reset between
    // waits. False means the time ran out.
    bool waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

const std::uint8_t kKey[8] = {192, 168, 0, 128, 0, 0, 0, 0};

// A datagram of the console kKey with the model text "QZ" and the blocks.
std::vector<std::uint8_t> meterDatagram(const std::vector<std::vector<std::uint8_t>>& blocks,
                                        const std::uint8_t* key = kKey, const std::uint8_t model[4] = nullptr)
{
    std::vector<std::uint8_t> d = {'H', 'M', 'D', 'P'};
    d.insert(d.end(), key, key + 8);
    const std::uint8_t qz[4] = {'Q', 'Z', 0, 0};
    // A null model selects the text QZ, zero-filled to the four bytes of the field.
    const std::uint8_t* m = model != nullptr ? model : qz;
    d.insert(d.end(), m, m + 4);
    // Bytes 16 to 19 are not read by the parser; non-zero values here show that they do not affect
    // the result.
    d.insert(d.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    for (const std::vector<std::uint8_t>& b : blocks) {
        d.insert(d.end(), b.begin(), b.end());
    }
    return d;
}

// Builds one block: the 8-byte header, then the values. The caller puts the chain bit into type
// itself, and width must suit the type, since it is used only to work out the count.
std::vector<std::uint8_t> block(std::uint8_t type, std::uint8_t bank, std::uint16_t first,
                                const std::vector<std::uint8_t>& values, int width = 1)
{
    // The header counts values, not bytes: four bytes at width 2 give a count of 2, which the
    // parser turns back into a size of 4.
    const auto count = static_cast<std::uint16_t>(values.size() / static_cast<std::size_t>(width));
    std::vector<std::uint8_t> b = {type, bank, 0x12, 0x34, static_cast<std::uint8_t>(first >> 8),
                                   static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(count >> 8),
                                   static_cast<std::uint8_t>(count)};
    b.insert(b.end(), values.begin(), values.end());
    return b;
}

// Parses a copy in a heap block of exactly its size, so a read past the
// datagram is caught by the address sanitizer.
HResult parseExact(const std::vector<std::uint8_t>& bytes, Recorder* recorder, const char* model = "QZ")
{
    // An empty datagram still gets one byte, so the parser sees a valid pointer with size 0 and
    // not a null one.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.empty() ? 1 : bytes.size()]);
    if (!bytes.empty()) {
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    }
    return HMDP::parseDatagram(copy.get(), static_cast<std::uint32_t>(bytes.size()), kKey, model, recorder);
}

TEST(HmdpParse, HeaderTable)
{
    const std::vector<std::uint8_t> one = block(0, 7, 0, {100});
    const std::uint8_t qzZero[4] = {'Q', 'Z', 0, 0};
    const std::uint8_t qzByte3[4] = {'Q', 'Z', 0, 1};
    const std::uint8_t qzByte2[4] = {'Q', 'Z', 'X', 0};
    const std::uint8_t qz12[4] = {'Q', 'Z', '1', '2'};
    std::uint8_t otherConsole[8] = {192, 168, 0, 129, 0, 0, 0, 0};
    // Differs from kKey only in its last byte, datagram byte 11, so the row fails only if all
    // eight key bytes are compared and not just the four of the address.
    std::uint8_t trailing[8] = {192, 168, 0, 128, 0, 0, 0, 1};
    const std::vector<std::uint8_t> headerOnly = meterDatagram({});
    std::vector<std::uint8_t> badMagic = meterDatagram({one});
    badMagic[0] = 'X';
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* model;
        bool passes;
    };
    // The header-only row passes the header test and is refused because no block header follows:
    // at least one block is required. The 19-byte row is refused earlier, by the size check.
    const Row rows[] = {
        {"QZ then 00 00", meterDatagram({one}, kKey, qzZero), "QZ", true},
        {"QZ then 00 01", meterDatagram({one}, kKey, qzByte3), "QZ", false},
        {"QZ then X 00", meterDatagram({one}, kKey, qzByte2), "QZ", false},
        {"five-character model: first four compared", meterDatagram({one}, kKey, qz12), "QZ123", true},
        {"another console", meterDatagram({one}, otherConsole), "QZ", false},
        {"non-zero key byte 11", meterDatagram({one}, trailing), "QZ", false},
        {"magic", badMagic, "QZ", false},
        {"20 bytes: header only", headerOnly, "QZ", false},
        {"19 bytes", std::vector<std::uint8_t>(headerOnly.begin(), headerOnly.end() - 1), "QZ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Recorder recorder;
        EXPECT_EQ(parseExact(row.bytes, &recorder, row.model), row.passes ? 0u : HMDP::HMDP_E_FAIL);
        // A foreign or short datagram delivers nothing.
        EXPECT_EQ(recorder.blocks.size(), row.passes ? 1u : 0u);
    }
}

TEST(HmdpParse, BlockTable)
{
    struct Row {
        const char* name;
        std::vector<std::vector<std::uint8_t>> blocks;
        HResult result;
        std::vector<std::uint32_t> sizes;  // delivered blocks
    };
    // Blocks ahead of a bad one stay delivered, so sizes can be non-empty in a failing row. With
    // the chain bit on the last block, its two values are handed over, then 0 bytes are left where
    // 8 are needed. A count of 0xFFFF at type 32 asks for 131070 bytes with none left.
    const Row rows[] = {
        {"one block", {block(0x00, 1, 3, {1, 2, 3})}, 0, {3}},
        {"0x81 chains a block", {block(0x81, 1, 0, {9}), block(0x02, 3, 0, {4, 5})}, 0, {1, 2}},
        {"count 0 has size 0", {block(0x80, 1, 0, {}), block(0x10, 2, 0, {7})}, 0, {0, 1}},
        {"type 32 has two bytes a value", {block(0x20, 5, 0, {1, 2, 3, 4}, 2)}, 0, {4}},
        {"bytes after the last block are ignored", {block(0x00, 1, 0, {1}), {0xFF, 0xFF, 0xFF}}, 0, {1}},
        {"type 0x03", {block(0x81, 1, 0, {1}), block(0x03, 1, 0, {1})}, HMDP::HMDP_E_FAIL, {1}},
        {"type 0x7F", {block(0x7F, 1, 0, {1})}, HMDP::HMDP_E_FAIL, {}},
        {"bit 7 on the last block", {block(0x80, 1, 0, {1, 2})}, HMDP::HMDP_E_FAIL, {2}},
        {"values cut short", {{0x00, 1, 0, 0, 0, 0, 0, 5, 1, 2}}, HMDP::HMDP_E_FAIL, {}},
        {"block header cut short", {block(0x80, 1, 0, {1}), {0x00, 1, 0}}, HMDP::HMDP_E_FAIL, {1}},
        {"count 0xFFFF beyond the datagram", {{0x20, 1, 0, 0, 0, 0, 0xFF, 0xFF}}, HMDP::HMDP_E_FAIL, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Recorder recorder;
        EXPECT_EQ(parseExact(meterDatagram(row.blocks), &recorder), row.result);
        // An ASSERT, because the loop below indexes recorder.blocks by the expected number of
        // sizes.
        ASSERT_EQ(recorder.blocks.size(), row.sizes.size());
        for (std::size_t i = 0; i < row.sizes.size(); ++i) {
            EXPECT_EQ(recorder.blocks[i].values.size(), row.sizes[i]);
        }
    }
    Recorder recorder;
    // The first index 0x0102 has two different bytes, so a swapped byte order would show up as
    // 0x0201.
    ASSERT_EQ(parseExact(meterDatagram({block(0x81, 42, 0x0102, {1}), block(0x00, 43, 7, {2})}), &recorder), 0u);
    EXPECT_EQ(recorder.blocks[0].type, 0x81);
    EXPECT_EQ(recorder.blocks[0].bank, 42);
    EXPECT_EQ(recorder.blocks[0].first, 0x0102);
    EXPECT_EQ(recorder.blocks[1].values[0], 2);
    // The size of 40 would pass the length check, so the null pointer alone causes the refusal.
    EXPECT_EQ(HMDP::parseDatagram(nullptr, 40, kKey, "QZ", &recorder), HMDP::HMDP_E_FAIL);
}

class HmdpClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vsock_startup(), VSOCK_OK); }
    // The socket service is process-wide: each test stops the worker it started.
    void TearDown() override { vsock_cleanup(); }

    // A free port of this process's loopback address.
    static std::uint16_t freePort()
    {
        // Port 0 lets the system choose. The probe is gone once this returns, so the client can
        // bind the number itself. 0 means that no probe socket could be had.
        UdpPeer probe(testAddress(1), 0);
        return probe.ok() ? probe.port() : 0;
    }
};

TEST_F(HmdpClientTest, OpenAndClose)
{
    HMDP::HMDPClient client(HMDP::HMDP_GROUP, freePort());
    Recorder recorder;
    Waker waker;
    // Refused, as no open() has succeeded yet. The three failing calls below do not change that,
    // which the next close() confirms.
    EXPECT_EQ(client.close(), HMDP::HMDP_E_FAIL);  // never opened
    const std::string local = hsdptest::text(testAddress(1));
    EXPECT_EQ(client.open(&recorder, &waker, nullptr, kKey, "QZ"), HMDP::HMDP_E_FAIL);
    EXPECT_EQ(client.open(&recorder, &waker, local.c_str(), kKey, nullptr), HMDP::HMDP_E_FAIL);
    EXPECT_EQ(client.open(&recorder, &waker, "not an address", kKey, "QZ"), HMDP::HMDP_E_FAIL);
    EXPECT_EQ(client.close(), HMDP::HMDP_E_FAIL);
    ASSERT_EQ(client.open(&recorder, &waker, local.c_str(), kKey, "QZ"), 0u);
    EXPECT_GE(client.socketId(), 0);
    // open() on an open client closes the old socket first, then binds the same address and port
    // again.
    ASSERT_EQ(client.open(&recorder, &waker, local.c_str(), kKey, "QZ"), 0u);  // reopens
    EXPECT_EQ(client.receive(), 0u);  // nothing queued
    EXPECT_EQ(client.close(), 0u);
    // A second close() succeeds too: the client still counts as opened once, and with no socket
    // left there is nothing to do.
    EXPECT_EQ(client.close(), 0u);
    EXPECT_EQ(client.socketId(), -1);
    EXPECT_EQ(client.receive(), HMDP::HMDP_E_FAIL);
}

TEST_F(HmdpClientTest, ReceiveSkipsRefusedDatagramsAndDrainsTheRest)
{
    const std::uint16_t port = freePort();
    HMDP::HMDPClient client(HMDP::HMDP_GROUP, port);
    Recorder recorder;
    Waker waker;
    const std::string local = hsdptest::text(testAddress(1));
    ASSERT_EQ(client.open(&recorder, &waker, local.c_str(), kKey, "QZ"), 0u);

    // The peer sends from another address straight to the client's address, not to the group.
    // receive() does not look at the sender, so the header alone decides what is accepted.
    UdpPeer console(testAddress(2), 0);
    ASSERT_TRUE(console.ok());
    const std::uint8_t otherKey[8] = {192, 168, 0, 200, 0, 0, 0, 0};
    // A second console on the group, an oversized datagram, a datagram that
    // fails at its second block, then two good ones.
    ASSERT_TRUE(console.sendTo(meterDatagram({block(0, 1, 0, {50})}, otherKey), testAddress(1), port));
    // 1500 bytes exceed the client's 1400-byte buffer, so this one takes the path that discards a
    // datagram before any parsing.
    ASSERT_TRUE(console.sendTo(std::vector<std::uint8_t>(1500, 'H'), testAddress(1), port));
    ASSERT_TRUE(console.sendTo(meterDatagram({block(0x81, 2, 0, {60}), block(0x03, 2, 0, {61})}), testAddress(1),
                               port));
    ASSERT_TRUE(console.sendTo(meterDatagram({block(0, 3, 0, {70, 71})}), testAddress(1), port));
    ASSERT_TRUE(console.sendTo(meterDatagram({block(2, 4, 5, {80})}), testAddress(1), port));
    // Refused datagrams count as well, since headers are checked only in receive(). Waiting for
    // all five makes sure that a single receive() finds them all queued.
    ASSERT_TRUE(waker.waitFor(5));

    // One refusal fixes the result of the whole call, even though the two datagrams after it are
    // good.
    EXPECT_EQ(client.receive(), HMDP::HMDP_E_FAIL);  // some were refused
    ASSERT_EQ(recorder.blocks.size(), 3u);
    EXPECT_EQ(recorder.blocks[0].bank, 2);  // delivered before its bad block
    EXPECT_EQ(recorder.blocks[1].bank, 3);
    EXPECT_EQ(recorder.blocks[2].bank, 4);
    EXPECT_EQ(recorder.blocks[2].first, 5);
    // The result starts afresh with each call, so the earlier refusals do not carry over.
    EXPECT_EQ(client.receive(), 0u);  // drained
    EXPECT_EQ(recorder.blocks.size(), 3u);

    ASSERT_TRUE(console.sendTo(meterDatagram({block(0, 5, 0, {90})}), testAddress(1), port));
    // Six, not one: the five earlier wake-ups are still in the count.
    ASSERT_TRUE(waker.waitFor(6));
    EXPECT_EQ(client.receive(), 0u);
    ASSERT_EQ(recorder.blocks.size(), 4u);
    EXPECT_EQ(recorder.blocks[3].values[0], 90);
    // Closing makes the client drop its callback pointer. waker is declared after client and so is
    // destroyed before it.
    EXPECT_EQ(client.close(), 0u);
}

}  // namespace

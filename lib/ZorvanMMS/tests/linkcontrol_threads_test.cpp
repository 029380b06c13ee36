#include "zorvanmms_test_support.h"

#include "ZorvanMMSLinkControl.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using K = ZORVAN::ZorvanChInfo;

constexpr std::uint32_t kLeft = 4;
constexpr std::uint32_t kRight = 5;

bool zvIsRelation(std::int32_t v)
{
    return v == 0 || v == 1 || v == 128;
}

// Two threads, each with its own link control as every user has, work on one
// stereo pair at once: one pairs and unpairs it through the control, the
// other writes the two relations straight into memory and unpairs the other
// side. Every step runs under the field lock, so the memory never holds a
// value outside the relation values, no thread waits for ever, and afterwards
// the pair still breaks and forms cleanly: the link has kept no stale partner.
TEST(LinkControlThreads, PairUnpairAndRelationWritesAtOnce)
{
    zvtest::LinkedMemory mem;
    ASSERT_EQ(0u, mem.buildResult);
    ZORVAN::ZorvanMMSLinkControl::setPermissions(nullptr);

    constexpr int kRounds = 150;
    std::atomic<bool> stop{false};
    std::atomic<int> badRelations{0};
    std::mutex doneMutex;
    std::condition_variable doneCv;
    int finished = 0;

    const auto relation = [&](std::uint32_t ch) {
        std::uint32_t idx[5] = {ch, 0, 0, 0, 0};
        HVariant v;
        (void)mem.field(0)->getValueByPath(&v, nullptr, "Mixing", "InputChannel/Signal/Relation", 28, idx, 5, false,
                                           0);
        return v.toInt();
    };
    const auto worker = [&](std::function<void(ZORVAN::ZorvanMMSLinkControl&, int)> body) {
        return std::thread([&, body] {
            ZORVAN::ZorvanMMSLinkControl control;
            if (!hlib_failed(control.init(mem.list()))) {
                for (int i = 0; i < kRounds && !stop.load(); ++i) {
                    body(control, i);
                    for (std::uint32_t ch : {kLeft, kRight}) {
                        if (!zvIsRelation(relation(ch))) {
                            ++badRelations;
                        }
                    }
                }
            }
            std::lock_guard<std::mutex> guard(doneMutex);
            ++finished;
            doneCv.notify_all();
        });
    };

    std::vector<std::thread> threads;
    threads.push_back(worker([](ZORVAN::ZorvanMMSLinkControl& control, int i) {
        if (i % 2 == 0) {
            (void)control.pair(K(K::kInput, kLeft), K(K::kInput, kRight));
        } else {
            (void)control.unpair(K(K::kInput, kLeft));
        }
    }));
    threads.push_back(worker([&](ZORVAN::ZorvanMMSLinkControl& control, int i) {
        switch (i % 4) {
        case 0:
            (void)mem.mix("InputChannel/Signal/Relation", HVariant(std::uint32_t{128}), {kLeft});
            break;
        case 1:
            (void)mem.mix("InputChannel/Fader/Level", HVariant(std::int32_t{-100 * (i % 50)}), {kRight});
            break;
        case 2:
            (void)control.unpair(K(K::kInput, kRight));
            break;
        default:
            (void)mem.mix("InputChannel/Signal/Relation", HVariant(std::uint32_t{1}), {kRight});
            break;
        }
    }));

    {
        std::unique_lock<std::mutex> lock(doneMutex);
        if (!doneCv.wait_for(lock, std::chrono::seconds(90), [&] { return finished == 2; })) {
            stop.store(true);
            if (!doneCv.wait_for(lock, std::chrono::seconds(10), [&] { return finished == 2; })) {
                // A thread is stuck inside the field lock: joining would hang.
                ADD_FAILURE() << "pair/unpair threads did not finish: lock held for ever";
                std::abort();
            }
            ADD_FAILURE() << "pair/unpair threads took longer than 90 s";
        }
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(0, badRelations.load());

    // Whatever state the race left, the control can break the pair from
    // either side and form it again, and the link follows memory exactly.
    ZORVAN::ZorvanMMSLinkControl control;
    ASSERT_EQ(0u, control.init(mem.list()));
    for (std::uint32_t ch : {kLeft, kRight}) {
        if (control.isPaired(K(K::kInput, ch))) {
            EXPECT_EQ(0u, control.unpair(K(K::kInput, ch)));
        }
    }
    EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {kLeft}));
    EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {kRight}));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Fader/Level", HVariant(std::int32_t{-1000}), {kLeft})));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Fader/Level", HVariant(std::int32_t{-2000}), {kRight})));
    EXPECT_EQ(-1000, mem.mix("InputChannel/Fader/Level", {kLeft}));

    ASSERT_FALSE(hlib_failed(control.pair(K(K::kInput, kLeft), K(K::kInput, kRight))));
    EXPECT_EQ(128, mem.mix("InputChannel/Signal/Relation", {kLeft}));
    EXPECT_EQ(1, mem.mix("InputChannel/Signal/Relation", {kRight}));
    ASSERT_FALSE(hlib_failed(mem.mix("InputChannel/Fader/Level", HVariant(std::int32_t{-300}), {kLeft})));
    EXPECT_EQ(-300, mem.mix("InputChannel/Fader/Level", {kRight}));
    // Neighbours outside the pair never joined it.
    EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {kLeft - 1}));
    EXPECT_EQ(0, mem.mix("InputChannel/Signal/Relation", {kRight + 1}));
}

}  // namespace

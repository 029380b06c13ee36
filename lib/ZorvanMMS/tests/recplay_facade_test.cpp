// The recorder facade's slot: one object at a time, and a holder keeps the
// object alive after it left the slot.

#include "ZorvanRecPlayFacade.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reports its own destruction through the caller's flag, which lets a test tell "out of the slot"
// from "destroyed".
class FacadeTestRecorder : public ZORVAN::IZorvanRecPlay {
public:
    explicit FacadeTestRecorder(bool* gone) : m_gone(gone) {}
    ~FacadeTestRecorder() override { *m_gone = true; }

private:
    bool* m_gone;
};

struct RecPlayFacadeSlot : ::testing::Test {
    // The slot is static and outlives a test, and an occupied slot refuses the next install. This
    // runs even when an ASSERT leaves the test body early.
    void TearDown() override { ZORVAN::ZorvanRecPlayFacade::uninstall(); }
};

TEST_F(RecPlayFacadeSlot, OneObjectAtATimeAndNoneRefused)
{
    bool firstGone = false;
    bool secondGone = false;
    auto first = std::make_shared<FacadeTestRecorder>(&firstGone);
    auto second = std::make_shared<FacadeTestRecorder>(&secondGone);
    const ZORVAN::ZorvanRecPlayFacade facade;

    // Null is refused with the same code as an occupied slot, and the slot stays empty.
    EXPECT_EQ(0x80000000u, ZORVAN::ZorvanRecPlayFacade::install(nullptr));
    EXPECT_EQ(nullptr, facade.getRecPlay());
    ASSERT_EQ(0u, ZORVAN::ZorvanRecPlayFacade::install(first));
    // A refused install must not replace the holder, so the next line still finds the first
    // object.
    EXPECT_EQ(0x80000000u, ZORVAN::ZorvanRecPlayFacade::install(second));
    EXPECT_EQ(first.get(), facade.getRecPlay());
    EXPECT_EQ(nullptr, facade.getStatus());

    ZORVAN::ZorvanRecPlayFacade::uninstall();
    EXPECT_EQ(nullptr, facade.getRecPlay());
    ASSERT_EQ(0u, ZORVAN::ZorvanRecPlayFacade::install(second));
    EXPECT_EQ(second.get(), facade.getRecPlay());
}

TEST_F(RecPlayFacadeSlot, AHolderKeepsTheObjectAfterUninstall)
{
    bool gone = false;
    auto recorder = std::make_shared<FacadeTestRecorder>(&gone);
    ASSERT_EQ(0u, ZORVAN::ZorvanRecPlayFacade::install(recorder));
    recorder.reset();  // the slot holds the only reference

    // The returned shared_ptr counts as a reference of its own, so uninstall drops only the slot's
    // and the recorder lives until held is reset.
    std::shared_ptr<ZORVAN::IZorvanRecPlay> held = ZORVAN::ZorvanRecPlayFacade().holdRecPlay();
    ASSERT_NE(nullptr, held);
    ZORVAN::ZorvanRecPlayFacade::uninstall();
    EXPECT_FALSE(gone);
    EXPECT_EQ(nullptr, ZORVAN::ZorvanRecPlayFacade().holdRecPlay());
    held.reset();
    EXPECT_TRUE(gone);
}

}  // namespace

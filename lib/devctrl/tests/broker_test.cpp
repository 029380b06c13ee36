/*
 * Drives the broker singleton through initialisation, path lookup, registration, removal and
 * facade access, comparing raw result codes. The broker is one object for the whole process, so
 * the fixture resets it before init and again at teardown. Fixture tests start with a new memory
 * lock, a loaded field with one int32_t parameter and a notifier that records events. Work that
 * must come from a different task runs through std::async, and its results are checked back on the
 * test thread.
 */
#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"

#include "mms_Field.h"
#include "mms_loader.h"
#include "os_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace {

constexpr auto kBrokerWait = std::chrono::seconds(10);

// Keeps the notifications in order of arrival, so that tests can compare both their number and
// their sequence.
class BrokerEvents : public DeviceControl::IBrokerNotifier {
public:
    void onBrokerEvent(std::uint16_t ownerTask, std::uint32_t event) override
    {
        events.push_back({ownerTask, event});
    }
    std::vector<std::pair<std::uint16_t, std::uint32_t>> events;
};

// One initialised broker over the memory lock and a small running field.
class BrokerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The field and the broker are both given a pointer to this lock, so it has to exist
        // before them.
        lock = std::make_unique<DeviceControl::MMSMutex>();
        field = std::make_unique<MMS::Field>(nullptr, lock.get());
        const char* xml = "<function name=\"Mixing\"><collections><parameter name=\"A\" type=\"int32_t\"/>"
                          "</collections></function>";
        ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "Mixing", 7, "Mixing", 7, xml, 1000, MMS::LOAD_START));
        // An earlier test may have left the singleton initialised, and init on a live broker
        // answers 0x80000004.
        broker().reset();
        ASSERT_EQ(0u, broker().init(lock.get(), &events));
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the broker drops its state first, then the field goes, and the
        // lock they both use goes last.
        broker().reset();
        field.reset();
        lock.reset();
    }
    static DeviceControl::Broker& broker() { return DeviceControl::Broker::getInstance(); }

    BrokerEvents events;
    std::unique_ptr<DeviceControl::MMSMutex> lock;
    std::unique_ptr<MMS::Field> field;
};

// Uses plain TEST, so the fixture's init does not run; the reset makes the result independent of
// the test order.
TEST(BrokerNoInit, OperationsBeforeInitFail)
{
    DeviceControl::Broker::getInstance().reset();
    DeviceControl::IFacade* facade = nullptr;
    EXPECT_EQ(0x80000009u, DeviceControl::Broker::getInstance().openFacade(&facade, "Mixing", nullptr, 0, false, 0));
    EXPECT_EQ(nullptr, facade);
}

TEST_F(BrokerTest, PathsNamesAndSecondRegistration)
{
    ASSERT_EQ(0u, broker().registerField(field.get(), "Mixing", 0, 0));
    // The broker is already initialised by SetUp; a second init is refused even with the same
    // arguments.
    EXPECT_EQ(0x80000004u, broker().init(lock.get(), &events));
    MMS::IField* found = nullptr;
    EXPECT_EQ(0u, broker().getField(&found, "Mixing"));
    EXPECT_EQ(field.get(), found);
    EXPECT_EQ(0u, broker().releaseField(found, "Mixing"));
    // releaseField takes the pointer by reference or address and clears it, so found can be reused
    // below.
    EXPECT_EQ(nullptr, found);
    // A leading "/" is not ignored, unlike the repeated and trailing ones tried further down.
    EXPECT_EQ(0x80000006u, broker().getField(&found, "/Mixing"));
    EXPECT_EQ(0x80000008u, broker().registerField(field.get(), "Mixing", 0, 0));
    // The name has 27 characters. It gets the code of a missing item, because DEVCTRL_E_NOITEM
    // also covers a bad path component.
    EXPECT_EQ(0x80000006u, broker().registerField(field.get(), "ThisNameIsLongerThan23Chars", 0, 0));
    // Inner components become composite items; repeated and trailing "/" are one.
    ASSERT_EQ(0u, broker().registerField(field.get(), "Engine00/Mixing", 0, 0));
    EXPECT_EQ(0u, broker().getField(&found, "Engine00//Mixing/"));
    EXPECT_EQ(0u, broker().releaseField(found, "Engine00/Mixing"));
    std::uint32_t state = 0;
    EXPECT_EQ(0x80000006u, broker().getItemState(&state, "Engine00/Fading"));
    EXPECT_EQ(0x80000004u, broker().unregisterField(nullptr, "Engine00"));  // has a child
}

// Removal takes two calls while a facade is open: the first only marks the item as closing, and
// the second succeeds once the facade has been released.
TEST_F(BrokerTest, UnregisterWithOpenFacadeClosesThenRemoves)
{
    ASSERT_EQ(0u, broker().registerField(field.get(), "Mixing", 0, 0));
    std::uint16_t me = 0;
    ASSERT_EQ(0u, os_getCurrentTaskId(&me));
    DeviceControl::IFacade* facade = nullptr;
    ASSERT_EQ(0u, broker().openFacade(&facade, "Mixing", nullptr, 0, true, 0));
    ASSERT_NE(nullptr, facade);
    EXPECT_TRUE(facade->isSubscribed());
    EXPECT_EQ(me, facade->getClientId());

    // Only the registrant task may unregister.
    EXPECT_EQ(0x8000000au, std::async(std::launch::async, [&] {
                               return broker().unregisterField(nullptr, "Mixing");
                           }).get());

    // Drops whatever registration and opening reported, so that the indexes below count from the
    // first unregister call.
    events.events.clear();
    MMS::IField* out = nullptr;
    // The call is refused but still has effects: it sends event 1, moves the item to ITEM_CLOSING
    // and thereby blocks new facades.
    EXPECT_EQ(0x80000004u, broker().unregisterField(&out, "Mixing"));
    ASSERT_EQ(1u, events.events.size());
    EXPECT_EQ(std::make_pair(std::uint16_t{0}, 1u), events.events[0]);
    std::uint32_t state = 0;
    EXPECT_EQ(0u, broker().getItemState(&state, "Mixing"));
    EXPECT_EQ(DeviceControl::ITEM_CLOSING, state);
    DeviceControl::IFacade* late = nullptr;
    EXPECT_EQ(0x80000004u, broker().openFacade(&late, "Mixing", nullptr, 0, false, 0));

    EXPECT_EQ(0u, broker().releaseFacade(facade, "Mixing"));
    EXPECT_EQ(nullptr, facade);
    // Releasing the only facade adds the second event, this time addressed to the task that is to
    // repeat the unregister call.
    ASSERT_EQ(2u, events.events.size());
    EXPECT_EQ(std::make_pair(me, 2u), events.events[1]);
    // The facade unsubscribed its client id when it was deleted.
    EXPECT_EQ(0u, field->addTask(0, me, 1, false));
    // Takes back the probe subscription made by addTask just above.
    EXPECT_EQ(0u, field->removeTask(me));

    // With no facade left, the same call now removes the item and hands the field back through
    // out.
    EXPECT_EQ(0u, broker().unregisterField(&out, "Mixing"));
    EXPECT_EQ(field.get(), out);
    EXPECT_EQ(0x80000006u, broker().getItemState(&state, "Mixing"));
}

// The field is registered with access mode 1: the registering task may write, while a facade
// opened from another task can read but not write.
TEST_F(BrokerTest, AccessModeOneGivesOthersAReadOnlyFacade)
{
    ASSERT_EQ(0u, broker().registerField(field.get(), "Mixing", 1, 0));
    const std::uint32_t ids[1] = {0};
    const std::uint32_t idx[1] = {0};
    DeviceControl::IFacade* own = nullptr;
    ASSERT_EQ(0u, broker().openFacade(&own, "Mixing", nullptr, 0, false, 0));
    EXPECT_FALSE(own->isReadOnly());
    EXPECT_FALSE(hlib_failed(own->setValue(HVariant(std::int32_t{5}), nullptr, ids, idx, 1, 1, false, 0, 0, nullptr)));

    auto other = std::async(std::launch::async, [&] {
        DeviceControl::IFacade* facade = nullptr;
        // One slot each for open, write and read. If the open fails, the other two stay 0 and miss
        // the values expected below.
        HResult results[3] = {broker().openFacade(&facade, "Mixing", nullptr, 0, false, 0), 0, 0};
        if (facade != nullptr) {
            results[1] = facade->setValue(HVariant(std::int32_t{9}), nullptr, ids, idx, 1, 1, false, 0, 0, nullptr);
            HVariant v;
            // A failed read becomes -1, which cannot be mistaken for the expected 5.
            results[2] = static_cast<HResult>(
                hlib_failed(facade->getValue(&v, nullptr, nullptr, ids, idx, 1, false, 0)) ? -1 : v.toInt());
            (void)broker().releaseFacade(facade, "Mixing");
        }
        return std::vector<HResult>(results, results + 3);
    });
    ASSERT_EQ(std::future_status::ready, other.wait_for(kBrokerWait));
    const std::vector<HResult> r = other.get();
    EXPECT_EQ(0u, r[0]);
    EXPECT_EQ(0x8000000au, r[1]);
    // The 5 was written through own; reading it back shows that the refused write of 9 left the
    // value alone.
    EXPECT_EQ(5u, r[2]);
    EXPECT_EQ(0u, broker().releaseFacade(own, "Mixing"));
}

}  // namespace

#include "mmsf_FieldListForQZ.h"

#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"
#include "mmsf_FieldCollection.h"

#include "mms_Field.h"
#include "mms_loader.h"
#include "os_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ZvOsLayer : public ::testing::Environment {
public:
    void SetUp() override { (void)os_init(); }
    void TearDown() override { (void)os_exit(); }
};
const ::testing::Environment* const kZvOsLayer = ::testing::AddGlobalTestEnvironment(new ZvOsLayer);

TEST(FieldListForQZ, FilledFromTheBrokerAndHandedBack)
{
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    broker.reset();
    MMSFUNC::FieldCollectionForQZ list;
    EXPECT_EQ(0x80000000u, MMSFUNC::registerFields());  // broker not initialised
    EXPECT_EQ(nullptr, list.getField(0));

    DeviceControl::MMSMutex lock;
    ASSERT_EQ(0u, broker.init(&lock, nullptr));
    auto setup = std::make_unique<MMS::Field>(nullptr, &lock);
    const char* xml = "<function name=\"Setup\"><collections><parameter name=\"A\" type=\"int32_t\"/>"
                      "</collections></function>";
    ASSERT_EQ(0u, MMS::loadDefinitionText(setup.get(), "Setup", 6, "Setup", 6, xml, 1000, MMS::LOAD_START));
    ASSERT_EQ(0u, broker.registerField(setup.get(), "Setup", 0, 0));

    ASSERT_EQ(0u, MMSFUNC::registerFields());
    EXPECT_EQ(setup.get(), list.getField(3));
    EXPECT_EQ(nullptr, list.getField(0));  // "Mixing" is not registered
    EXPECT_EQ(nullptr, list.getField(18));
    EXPECT_EQ(-1, list.getFieldInfo(18)->index);
    EXPECT_STREQ("ConsoleStatus", list.getFieldInfo(17)->name);
    // The list holds one user: unregistering the field now is refused.
    EXPECT_EQ(0x80000004u, broker.unregisterField(nullptr, "Setup"));

    ASSERT_EQ(0u, MMSFUNC::unregisterFields());
    EXPECT_EQ(nullptr, list.getField(3));
    EXPECT_EQ(0u, broker.unregisterField(nullptr, "Setup"));
    broker.reset();
}

}  // namespace

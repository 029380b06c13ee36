#include "mmsf_FieldListForQZ.h"

#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldList.h"

#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_os_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<MMS::Field> makeOneParameterField(MMS::IMutex* lock, const char* name)
{
    auto field = std::make_unique<MMS::Field>(nullptr, lock);
    const std::string xml = std::string("<function name=\"") + name +
                            "\"><collections><parameter name=\"A\" type=\"int32_t\"/></collections></function>";
    const auto length = static_cast<std::uint32_t>(std::strlen(name));
    EXPECT_EQ(0u, MMS::loadDefinitionText(field.get(), name, length, name, length, xml.c_str(),
                                          static_cast<std::uint32_t>(xml.size()), MMS::LOAD_START));
    return field;
}

// Whether the broker has no user of the field but the probe itself: takes one
// user and gives it back, which empties the pointer only for the last user.
bool onlyUserIsTheProbe(const char* name)
{
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    MMS::IField* probe = nullptr;
    if (broker.getField(&probe, name) != 0) {
        ADD_FAILURE() << name << " cannot be taken";
        return false;
    }
    EXPECT_EQ(0u, broker.releaseField(probe, name));
    return probe == nullptr;
}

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

// One table of held fields: what the generic functions take over the broker
// the console's functions see and hand back, and the other way round, with
// no field taken or released twice.
TEST(FieldListForQZ, GenericListAndConsoleFunctionsShareOneTable)
{
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    broker.reset();
    MMSFUNC::BrokerFieldRegistryForQZ registry;
    EXPECT_FALSE(registry.isAvailable());
    EXPECT_EQ(0x80000000u, MMSFUNC::registerFieldList(&registry));

    DeviceControl::MMSMutex lock;
    ASSERT_EQ(0u, broker.init(&lock, nullptr));
    EXPECT_TRUE(registry.isAvailable());
    auto mixing = makeOneParameterField(&lock, "Mixing");
    auto setup = makeOneParameterField(&lock, "Setup");
    ASSERT_EQ(0u, broker.registerField(mixing.get(), "Mixing", 0, 0));
    ASSERT_EQ(0u, broker.registerField(setup.get(), "Setup", 0, 0));
    const MMSFUNC::FieldCollectionForQZ list;

    // Generic register over the broker, console register on top: one user each.
    ASSERT_EQ(0u, MMSFUNC::registerFieldList(&registry));
    EXPECT_EQ(mixing.get(), list.getField(0));
    EXPECT_EQ(setup.get(), list.getField(3));
    ASSERT_EQ(0u, MMSFUNC::registerFields());
    EXPECT_EQ(mixing.get(), list.getField(0));
    EXPECT_EQ(setup.get(), list.getField(3));
    EXPECT_FALSE(onlyUserIsTheProbe("Setup"));

    // Console release hands back what the generic register took.
    ASSERT_EQ(0u, MMSFUNC::unregisterFields());
    EXPECT_EQ(nullptr, list.getField(0));
    EXPECT_EQ(nullptr, list.getField(3));
    EXPECT_TRUE(onlyUserIsTheProbe("Mixing"));
    EXPECT_TRUE(onlyUserIsTheProbe("Setup"));

    // The other way round, with another user keeping "Mixing" alive.
    ASSERT_EQ(0u, MMSFUNC::registerFields());
    MMS::IField* other = nullptr;
    ASSERT_EQ(0u, broker.getField(&other, "Mixing"));
    ASSERT_EQ(0u, MMSFUNC::unregisterFieldList(&registry));
    EXPECT_EQ(mixing.get(), list.getField(0));  // still in use elsewhere
    EXPECT_EQ(nullptr, list.getField(3));
    EXPECT_TRUE(onlyUserIsTheProbe("Setup"));
    // Nothing is released twice: the other user is now the last.
    ASSERT_EQ(0u, MMSFUNC::unregisterFields());
    ASSERT_EQ(0u, broker.releaseField(other, "Mixing"));
    EXPECT_EQ(nullptr, other);

    EXPECT_EQ(0u, broker.unregisterField(nullptr, "Mixing"));
    EXPECT_EQ(0u, broker.unregisterField(nullptr, "Setup"));
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    broker.reset();
}

}  // namespace

/*
 * Checks the console's field list and how it takes fields from a registry and hands them back.
 * Registering acquires the fields the registry knows by name and publishes them in a process-wide
 * table, which lists and addresses then read. Unregistering releases what the list holds and
 * leaves a field published if the registry says it still has users. A fake registry counts the
 * calls and the users, so the tests can tell a repeated call from a second acquisition.
 */
#include "mmsf_FieldList.h"

#include "mmsf_MMSAddress.h"
#include "mmsf_test_support.h"

#include "mms_Field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

using MMSFUNC::FieldCollectionForQZ;
using MMSFUNC::FieldInfo;

// A registry over fields made here: one field per name asked for, with a
// user count per field. releaseField leaves the field published while users
// remain.
class FakeRegistry : public MMSFUNC::IFieldRegistry {
public:
    bool isAvailable() override { return available; }
    MMS::Field* acquireField(const char* name) override
    {
        // An unknown name returns before the counters move, so acquired counts successful calls
        // only.
        auto it = fields.find(name);
        if (it == fields.end()) {
            return nullptr;
        }
        ++users[name];
        ++acquired;
        return it->second.get();
    }
    MMS::Field* releaseField(MMS::Field* field, const char* name) override
    {
        // Counted before the checks, so a refused or repeated release shows up in the total as
        // well.
        ++released;
        auto it = fields.find(name);
        if (it == fields.end() || it->second.get() != field || users[name] == 0) {
            return nullptr;
        }
        // Returns the field while users remain and null when the last one has gone. The field
        // object stays in the map either way, so the tests can go on comparing its pointer.
        return --users[name] > 0 ? field : nullptr;
    }
    void add(const char* name) { fields[name] = MmsfTest::makeField(name, MmsfTest::smallDefinition(name)); }

    bool available = true;
    std::map<std::string, std::unique_ptr<MMS::Field>> fields;
    std::map<std::string, int> users;
    int acquired = 0;
    int released = 0;
};

TEST(FieldList, RowsOfTheConsole)
{
    const FieldCollectionForQZ list;
    ASSERT_EQ(list.getCount(), 18u);
    EXPECT_EQ(list.getReserved(), 0u);
    struct Row {
        std::uint32_t index;
        const char* name;
        const char* shortName;
        std::int32_t scene;
        std::int32_t backup;
    };
    // A sample of nine of the 18 rows, each checked by index and again by looking up its name.
    const Row rows[] = {{0, "Mixing", "Mixing", 1, 1},       {1, "Processing", "Process", 1, 1},
                        {2, "FX", "FX", 1, 1},               {4, "StaticSetup", "Static", 0, 3},
                        {8, "Calibration", "Calib", 0, 4},   {10, "SceneList", "SceneList", 0, 2},
                        {12, "SceneInfo", "Scene", 0, 1},    {15, "ConsoleSetup", "CnsSetup", 0, 1},
                        {17, "ConsoleStatus", "CnsStatus", 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FieldInfo* info = list.getFieldInfo(row.index);
        EXPECT_EQ(info->index, static_cast<std::int32_t>(row.index));
        EXPECT_STREQ(info->name, row.name);
        EXPECT_STREQ(info->shortName, row.shortName);
        EXPECT_EQ(info->inScene, row.scene);
        EXPECT_EQ(info->backupKind, row.backup);
        EXPECT_EQ(MMSFUNC::findFieldIndex(&list, row.name), static_cast<std::int32_t>(row.index));
    }
    // The largest unsigned index is included to catch a bounds check that would wrap around.
    for (std::uint32_t index : {18u, 19u, 0xFFFFFFFFu}) {
        const FieldInfo* empty = list.getFieldInfo(index);
        EXPECT_EQ(empty->index, -1);
        EXPECT_EQ(empty->name, nullptr);
        EXPECT_EQ(list.getField(index), nullptr);
    }
    EXPECT_EQ(MMSFUNC::findFieldIndex(&list, "Fading"), -1);
    EXPECT_EQ(MMSFUNC::findFieldIndex(&list, nullptr), -1);
    EXPECT_EQ(MMSFUNC::findFieldIndex(nullptr, "Mixing"), -1);
}

// The list's table is process-wide: the test starts and ends with it reset.
class FieldListRegistration : public ::testing::Test {
protected:
    void SetUp() override { MMSFUNC::resetFieldList(); }
    // The test leaves "Setup" published while the registry that owns it is destroyed with the test
    // body, so this reset removes the remaining pointer.
    void TearDown() override { MMSFUNC::resetFieldList(); }
};

TEST_F(FieldListRegistration, RegisterPublishesAndUnregisterHandsBack)
{
    FakeRegistry registry;
    registry.add("Mixing");
    registry.add("Setup");
    registry.add("ConsoleStatus");
    const FieldCollectionForQZ list;

    // Before registration: no field, and an address from the list stays unbound.
    for (std::uint32_t i = 0; i < list.getCount(); ++i) {
        EXPECT_EQ(list.getField(i), nullptr) << i;
    }
    MMSFUNC::MMSAddress early(&list, 0, nullptr, "InCh/Fader");
    EXPECT_FALSE(early.isBound());
    EXPECT_EQ(MMSFUNC::unregisterFieldList(&registry), 0x80000000u);  // never registered

    EXPECT_EQ(MMSFUNC::registerFieldList(nullptr), 0x80000000u);
    // An unavailable registry is refused like a null one. The count of 3 after the successful call
    // shows that the refused attempts acquired nothing.
    registry.available = false;
    EXPECT_EQ(MMSFUNC::registerFieldList(&registry), 0x80000000u);
    registry.available = true;

    ASSERT_EQ(MMSFUNC::registerFieldList(&registry), 0u);
    // The registry knows three of the list's names; the other rows, such as row 1, stay without a
    // field.
    EXPECT_EQ(registry.acquired, 3);
    EXPECT_EQ(list.getField(0), registry.fields["Mixing"].get());
    EXPECT_EQ(list.getField(3), registry.fields["Setup"].get());
    EXPECT_EQ(list.getField(17), registry.fields["ConsoleStatus"].get());
    EXPECT_EQ(list.getField(1), nullptr);
    MMSFUNC::MMSAddress address(&list, 0, nullptr, "InCh/Fader");
    // One level for InCh and one for Fader.
    EXPECT_EQ(address.depth(), 2u);

    // A second registration takes no second user of a held field.
    ASSERT_EQ(MMSFUNC::registerFieldList(&registry), 0u);
    EXPECT_EQ(registry.acquired, 3);

    // Another user keeps "Setup" alive past the list's release.
    ++registry.users["Setup"];
    ASSERT_EQ(MMSFUNC::unregisterFieldList(&registry), 0u);
    EXPECT_EQ(registry.released, 3);
    EXPECT_EQ(list.getField(0), nullptr);
    EXPECT_EQ(list.getField(3), registry.fields["Setup"].get());
    EXPECT_EQ(list.getField(17), nullptr);

    // Released fields are not released twice.
    ASSERT_EQ(MMSFUNC::unregisterFieldList(&registry), 0u);
    EXPECT_EQ(registry.released, 3);
}

}  // namespace

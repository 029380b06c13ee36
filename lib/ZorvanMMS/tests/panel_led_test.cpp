/*
 * Checks how a lamp name and an index select one panel lamp. makePanelLEDStateAddress() turns them
 * into an address, and setPanelLEDState() writes the value to the lamp. The tests compare both
 * with the field contents, taking a snapshot of all lamps before and after, so a write to a wrong
 * lamp shows up as well.
 */
#include "keys_test_support.h"

#include "mmsf_MMSAddress.h"

namespace {

using keystest::kConsoleStatus;
using keystest::KeyMemory;

class PanelLEDStateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(memory.loadResult, 0u); }
    std::int32_t shift(std::uint32_t lamp) { return memory.get(kConsoleStatus, "PanelLEDState/Shift", {0, lamp}); }
    std::int32_t key(std::uint32_t bank, std::uint32_t key)
    {
        return memory.get(kConsoleStatus, "PanelLEDState/Bank/UserDefinedKey", {0, bank, key});
    }
    // Every lamp value of the field, in one list.
    std::vector<std::int32_t> allLamps()
    {
        // Holds 4 shift lamps followed by 4 banks of 6 keys, 28 values in a fixed order, so two
        // snapshots can be compared position by position.
        std::vector<std::int32_t> out;
        for (std::uint32_t lamp = 0; lamp < 4; ++lamp) {
            out.push_back(shift(lamp));
        }
        for (std::uint32_t bank = 0; bank < 4; ++bank) {
            for (std::uint32_t k = 0; k < 6; ++k) {
                out.push_back(key(bank, k));
            }
        }
        return out;
    }
    KeyMemory memory;
};

TEST_F(PanelLEDStateTest, TheIndexRuleNamesOneLamp)
{
    // For keys the last letter gives the key, A = 0 to F = 5, and the index gives the bank; for
    // "Shift" the index is the lamp. The low 8 bits of the index count: 257 is 256 + 1 and means
    // bank 1, and 256 means lamp 0.
    const struct {
        const char* name;
        std::int32_t value;
        std::int32_t index;
        const char* path;  // the lamp written
        std::uint32_t levels[3];
    } cases[] = {
        {"UserDefinedKeyF", 3, 1, "PanelLEDState/Bank/UserDefinedKey", {0, 1, 5}},
        {"UserDefinedKeyC", 9, 0, "PanelLEDState/Bank/UserDefinedKey", {0, 0, 2}},
        {"UserDefinedKeyA", 2, 257, "PanelLEDState/Bank/UserDefinedKey", {0, 1, 0}},  // low 8 bits: bank 1
        {"Shift", 1, 2, "PanelLEDState/Shift", {0, 2, 0}},
        {"Shift", 1, 256, "PanelLEDState/Shift", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        MMSFUNC::MMSAddress address;
        ASSERT_EQ(0u, ZORVAN::makePanelLEDStateAddress(&address, c.name, c.value, c.index));
        // A shift lamp has two levels, a key lamp three, so the third number of a "Shift" case is
        // unused.
        const std::uint32_t depth = std::strcmp(c.path, "PanelLEDState/Shift") == 0 ? 2 : 3;
        ASSERT_EQ(depth, address.depth());
        for (std::uint32_t level = 0; level < depth; ++level) {
            EXPECT_EQ(static_cast<std::int32_t>(c.levels[level]), address.getIndex(level));
        }

        const std::vector<std::int32_t> before = allLamps();
        EXPECT_EQ(0u, ZORVAN::setPanelLEDState(c.name, c.value, c.index));
        const std::int32_t written = depth == 2 ? shift(c.levels[1]) : key(c.levels[1], c.levels[2]);
        EXPECT_EQ(c.value, written);
        // Exactly that lamp changed.
        std::vector<std::int32_t> after = allLamps();
        std::size_t changed = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            changed += after[i] != before[i] ? 1u : 0u;
        }
        // The count may be 0 when the lamp already had the value; the value itself was checked
        // above.
        EXPECT_LE(changed, 1u);
        // Switches the lamp off again before the next case takes its snapshot.
        EXPECT_EQ(0u, ZORVAN::setPanelLEDState(c.name, 0, c.index));
    }
}

TEST_F(PanelLEDStateTest, LampsTheFieldDoesNotHaveWriteNothing)
{
    // Each case breaks one limit: G would be key 6 of 0 to 5, and -256 + 7 keeps 7 in its low 8
    // bits, past the last shift lamp 3.
    const struct {
        const char* name;
        std::int32_t index;
    } cases[] = {
        {"UserDefinedKeyZ", 0},   // key 255
        {"UserDefinedKeyG", 0},
        {"UserDefinedKeyF", 4},   // bank 4 of 4
        {"UserDefinedKeyF", -1},  // bank 255
        {"Shift", 4},
        {"Shift", -256 + 7},      // lamp 7
        {"Nothing", 0},
        {"UserDefinedKey", 0},    // "UserDefinedKe" is no lamp
        {"", 0},
    };
    const std::vector<std::int32_t> before = allLamps();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        MMSFUNC::MMSAddress address;
        EXPECT_EQ(0x80000000u, ZORVAN::makePanelLEDStateAddress(&address, c.name, 1, c.index));
        // A refused name or index must leave the address unbound, so the caller can't use a
        // half-built one.
        EXPECT_FALSE(address.isBound());
        EXPECT_EQ(0x80000000u, ZORVAN::setPanelLEDState(c.name, 1, c.index));
    }
    // One comparison after the loop is enough, because no case is allowed to change a lamp.
    EXPECT_EQ(before, allLamps());
    MMSFUNC::MMSAddress address;
    EXPECT_EQ(0x80000000u, ZORVAN::makePanelLEDStateAddress(&address, nullptr, 1, 0));
    EXPECT_EQ(0x80000000u, ZORVAN::makePanelLEDStateAddress(nullptr, "Shift", 1, 0));
    EXPECT_EQ(0x80000000u, ZORVAN::setPanelLEDState(nullptr, 1, 0));
}

}  // namespace

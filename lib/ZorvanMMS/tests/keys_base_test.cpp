/*
 * Exercises the creation of user-defined keys and the behaviour they share, against a simulated
 * console memory. A test writes a slot's Function, Parameter1 and Parameter2 into the memory, has
 * makeKey or createUDKey build the key, then reads the result back as a returned code, a lamp
 * value or a parameter. Settings have to be written before the key is made, because creation
 * already depends on them. The last tests go below the factory and build a plain ZorvanUDKey by
 * hand, to show what it can do before it has a model collection.
 */
#include "keys_test_support.h"

#include "ZorvanKeyFunctions.h"
#include "ZorvanKeyPages.h"

namespace {

using keystest::KeyMemory;
using keystest::makeKey;

// The initializer registers the environment before main starts, which is early enough for
// RUN_ALL_TESTS to set it up ahead of the first test. GoogleTest takes ownership of the object, so
// nothing here may delete it.
const ::testing::Environment* const kKeysEnv = ::testing::AddGlobalTestEnvironment(new keystest::KeysEnvironment);

// GoogleTest constructs a new fixture for each test, so settings and lamps written by one test do
// not reach the next through this memory.
class KeyBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // memory that did not load.
        ASSERT_EQ(memory.loadResult, 0u);
        // The warning record lives outside the fixture and would otherwise still hold what an
        // earlier test raised.
        keystest::resetWarnings();
    }
    KeyMemory memory;
};

TEST_F(KeyBaseTest, FunctionTableRowsMakeTheirClassAndVariant)
{
    std::uint32_t count = 0;
    const ZORVAN::UDKeyFunctionRow* rows = ZORVAN::getUDKeyFunctionTable(&count);
    // Pins the size of the table; adding or removing a function row means changing this number
    // too.
    ASSERT_EQ(count, 35u);
    // Parameter2 texts that make the channel and name keys usable.
    ASSERT_EQ(memory.setKey(0, "Parameter2", keystest::channelCode(3, 0).c_str()), 0u);
    for (std::uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(std::string(rows[i].function) + " / " + rows[i].parameter1);
        // SOURCE SELECT rows read Parameter2 as a source name, while the text set before the loop
        // is a channel code. The name is swapped in for such a row and the code put back
        // afterwards, so the order of the rows does not matter.
        const bool sourceSelect = std::string(rows[i].parameter1) == "SOURCE SELECT";
        if (sourceSelect) {
            ASSERT_EQ(memory.setKey(0, "Parameter2", "STEREO"), 0u);
        }
        auto key = makeKey(memory, 0, rows[i].function, rows[i].parameter1);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->getVariant(), rows[i].variant);
        if (sourceSelect) {
            ASSERT_EQ(memory.setKey(0, "Parameter2", keystest::channelCode(3, 0).c_str()), 0u);
        }
    }
    // The temporary key lives until the end of the full expression, so the pointer from get() is
    // still valid during the comparison; it must not be kept beyond that.
    EXPECT_NE(dynamic_cast<ZORVAN::ZorvanUDKeyScene*>(makeKey(memory, 0, "SCENE", "RECALL").get()), nullptr);
    EXPECT_EQ(makeKey(memory, 0, "SCENE", "RECALL")->getVariant(), 3);
}

TEST_F(KeyBaseTest, HelpWithEmptyParameter1FromMemoryCreatesAKey)
{
    // The assignment read back from the memory, as the manager reads it.
    ASSERT_EQ(memory.setKey(1, "Function", "HELP"), 0u);
    // The indexes follow the path's levels, so {0, 0, 1, 0} is bank 0, key 1, the second
    // user-defined key.
    const HVariant function = memory.getValue(keystest::kConsoleSetup, "UserDefinedKeys/Bank/Key/Function", {0, 0, 1, 0});
    const HVariant parameter1 =
        memory.getValue(keystest::kConsoleSetup, "UserDefinedKeys/Bank/Key/Parameter1", {0, 0, 1, 0});
    auto key = ZORVAN::createUDKey(&memory.models, ZORVAN::KeyPanelId::make(11, 1), function, parameter1);
    ASSERT_NE(key, nullptr);
    EXPECT_NE(dynamic_cast<ZORVAN::ZorvanUDKeyHelp*>(key.get()), nullptr);
}

TEST_F(KeyBaseTest, UnknownOrNonTextAssignmentsCreateNoKey)
{
    // The lengths given to the text variants count the terminating zero: "HELP" has four
    // characters and is passed with 5.
    struct Row {
        const char* name;
        HVariant function;
        HVariant parameter1;
    };
    const Row rows[] = {
        {"help with a parameter", HVariant("HELP", 5), HVariant("X", 2)},
        {"unknown function", HVariant("JUMP", 5), HVariant("INC", 4)},
        {"unknown parameter", HVariant("SCENE", 6), HVariant("NEXT", 5)},
        {"case differs", HVariant("scene", 6), HVariant("INC", 4)},
        {"trailing blank", HVariant("SCENE ", 7), HVariant("INC", 4)},
        {"function not a text", HVariant(static_cast<std::int32_t>(0)), HVariant("", 1)},
        {"parameter empty value", HVariant("HELP", 5), HVariant()},
        {"both empty", HVariant("", 1), HVariant("", 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ZORVAN::createUDKey(&memory.models, ZORVAN::KeyPanelId::make(11, 0), row.function, row.parameter1),
                  nullptr);
    }
}

TEST_F(KeyBaseTest, SetLampWritesTheLedValueOfTheState)
{
    auto key = makeKey(memory, 0, "HELP", "");
    ASSERT_NE(key, nullptr);
    // States 0 to 3 are written to the LED unchanged, while state 4 becomes 9.
    const std::int32_t expected[5] = {0, 1, 2, 3, 9};
    for (std::int32_t state = 0; state <= 4; ++state) {
        SCOPED_TRACE(state);
        EXPECT_EQ(key->setLamp(state), 0u);
        EXPECT_EQ(memory.led(0), expected[state]);
    }
    // setLamp(4) on key 1 lights "UserDefinedKeyA" with 9; other lamps stay.
    EXPECT_EQ(memory.led(1), 0);
    // States outside 0 to 4 are refused before the LED is touched, so the 9 from the loop's last
    // pass is still there below.
    EXPECT_EQ(key->setLamp(5), 0x80000000u);
    EXPECT_EQ(key->setLamp(-1), 0x80000000u);
    EXPECT_EQ(memory.led(0), 9);
}

TEST_F(KeyBaseTest, FootSwitchKeyHasNoLamp)
{
    ASSERT_EQ(memory.setKey(6, "Parameter2", keystest::channelCode(3, 4).c_str()), 0u);
    auto key = makeKey(memory, 6, "CH ON", "SPECIFIC CH");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->setLamp(1), 0x80000000u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        // Slot 6 must not spill over onto one of the six real key lamps.
        EXPECT_EQ(memory.led(i), 0);
    }
    // It still works: the press switches the channel on.
    EXPECT_EQ(key->press(), 0u);
    EXPECT_EQ(memory.get(keystest::kMixing, "InputChannel/Fader/On", {4, 0, 0}), 1);
}

TEST_F(KeyBaseTest, DeletingAKeyTurnsItsLampOff)
{
    auto key = makeKey(memory, 2, "HELP", "");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->setLamp(1), 0u);
    // Lamp 3 is lit directly, with no key behind it, as a control: deleting key 2 may switch off
    // its own lamp only.
    memory.setLed(3, 1);
    EXPECT_EQ(memory.led(2), 1);
    key.reset();
    EXPECT_EQ(memory.led(2), 0);
    EXPECT_EQ(memory.led(3), 1);
}

TEST_F(KeyBaseTest, ChannelParameterReadsTheDecimalCode)
{
    const std::uint32_t mix3 = ZORVAN::ZorvanChInfo(9, 3).encode();
    struct Row {
        std::string text;
        std::uint32_t code;
    };
    const Row rows[] = {
        {"", 0u},
        {"abc", 0u},
        {std::to_string(mix3), mix3},
        {"  +" + std::to_string(mix3), mix3},  // blanks and sign as atoi reads them
        {std::to_string(mix3) + "x", mix3},    // atoi stops at the first non-digit
        {"99999999999", 0u},                   // beyond 32 bits: no channel
        {"-5", 0x40000000u},                   // beyond the channel codes: no channel (invalid record)
    };
    for (const Row& row : rows) {
        const std::string& text = row.text;
        SCOPED_TRACE(text);
        ASSERT_EQ(memory.setKey(0, "Parameter2", text.c_str()), 0u);
        // The key is built without the factory and without setModelCollection, yet it still finds
        // Parameter2; only the slot named by the panel id matters here.
        ZORVAN::ZorvanUDKey key(ZORVAN::KeyPanelId::make(11, 0), 0);
        EXPECT_EQ(key.getChannelParameter().encode(), row.code);
    }
}

TEST_F(KeyBaseTest, ChannelKeyOnAChannelTheModelLacksIsNotCreated)
{
    // Input 40 exists on no model (32 + 8 at most); second-block inputs are
    // missing on QZ2.
    ASSERT_EQ(memory.setKey(0, "Parameter2", keystest::channelCode(3, 40).c_str()), 0u);
    EXPECT_EQ(makeKey(memory, 0, "CH ON", "SPECIFIC CH"), nullptr);
    EXPECT_EQ(makeKey(memory, 0, "CUE", "SPECIFIC CH"), nullptr);
    EXPECT_EQ(makeKey(memory, 0, "CH SELECT", "SPECIFIC CH"), nullptr);
    ASSERT_EQ(memory.setKey(0, "Parameter2", "garbage"), 0u);
    EXPECT_EQ(makeKey(memory, 0, "CH ON", "SPECIFIC CH"), nullptr);
    // CH SELECT INC does not depend on a channel.
    EXPECT_NE(makeKey(memory, 0, "CH SELECT", "INC"), nullptr);
}

TEST_F(KeyBaseTest, BindParameterNeedsACollection)
{
    ZORVAN::ZorvanUDKey key(ZORVAN::KeyPanelId::make(11, 0), 0);
    // The path is a valid one, as the last bind shows; the call fails only because no collection
    // has been set.
    EXPECT_EQ(key.bindParameter("/Setup/Meter:0/PeakHold:0/On:0"), 0x80000000u);
    ASSERT_EQ(key.setModelCollection(&memory.models), 0u);
    // An unknown path still returns 0 and just leaves nothing bound, so callers have to test
    // getBoundParameter() and not the result.
    EXPECT_EQ(key.bindParameter("/Setup/Nothing:0"), 0u);
    EXPECT_EQ(key.getBoundParameter(), nullptr);
    EXPECT_EQ(key.bindParameter("/Setup/Meter:0/PeakHold:0/On:0"), 0u);
    EXPECT_NE(key.getBoundParameter(), nullptr);
}

}  // namespace

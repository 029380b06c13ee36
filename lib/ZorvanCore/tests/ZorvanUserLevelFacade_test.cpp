/*
 * Runs the user level module over a QZ6 memory: a test writes permission words and account data
 * into the memory, initialises ZorvanUserLevel, and then asks the facade or prints the dump.
 * Before initialisation the facade permits what it is asked, while a dump fails. The module and
 * its implementation makers are process-wide, so the fixture installs the makers before each test
 * and finalises and clears them afterwards. Permission words are kept per account and per channel
 * or list, and the index lists in the memory calls pick which one is meant.
 */
#include "ZorvanDebugPrint.h"
#include "ZorvanUserLevel.h"

#include "zorvancore_test_support.h"

#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using zctest::CoreMemory;
using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanProductInfo;
using ZORVAN::ZorvanUserLevel;
using ZORVAN::ZorvanUserLevelFacade;

// A recording stand-in for the debug console's print.
class RecordingConsole : public ZORVAN::IDebugPrint {
public:
    HResult vprint(const char* format, va_list args) override
    {
        char buffer[256];
        (void)std::vsnprintf(buffer, sizeof(buffer), format, args);
        // One entry per print call, cut at 255 characters by the buffer.
        lines.emplace_back(buffer);
        return 0;
    }
    std::string all() const
    {
        std::string text;
        // Joined without separators, because a printed line may be put together from several calls
        // and the tests search for whole lines.
        for (const std::string& line : lines) {
            text += line;
        }
        return text;
    }
    std::vector<std::string> lines;
};

// The QZ6 memory with the console's user-level implementations; the module
// is finalised again at the end.
class UserLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed memory ends the set-up here, before the makers are installed.
        ASSERT_EQ(0u, memory.result);
        MMSFUNC::installUserLevelImplsForQZ();
    }
    void TearDown() override
    {
        (void)ZorvanUserLevel::finalize();
        // Cleared after finalize, so the makers are still in place while the module shuts down.
        // The result of finalize is ignored because a test may stop before it initialised
        // anything.
        MMSFUNC::setUserLevelImplMaker(nullptr);
        MMSFUNC::setUserLevelFilterImplMaker(nullptr);
    }
    void setTarget(const char* kind, std::uint32_t channel, std::uint32_t word)
    {
        const std::string path = std::string("UserAccount/QZ/UserLevel/") + kind + "/Target";
        // One index per path level: the third picks the account, here 0, and the fourth the
        // channel. Field 5 holds the user accounts.
        ASSERT_EQ(0u, memory.set(5, path.c_str(), HVariant(word), {0, 0, 0, channel, 0}));
    }

    CoreMemory memory{"QZ6", ZorvanProductInfo::kModelQZ6};
};

TEST_F(UserLevelTest, ChannelPermissionsAreMaskedByTheChannelType)
{
    ZorvanUserLevelFacade facade;
    // Not initialised: everything is permitted.
    EXPECT_TRUE(facade.isChannelOperationPermitted(ZorvanChInfo(ZorvanChInfo::kMix, 0), 1));
    setTarget("Mix", 0, 0x2);      // only bit 1 (HA), which mixes do not have
    setTarget("DCA", 0, 0x141);    // bits 0, 6, 8: all that apply to a DCA
    setTarget("DCA", 1, 0x140);    // bit 0 missing
    setTarget("InputChannel", 3, 0xFFFFFFBF);  // fader (bit 6) refused
    ASSERT_EQ(0u, ZorvanUserLevel::initialize());
    // A second initialize is refused while the first still stands.
    EXPECT_EQ(0x80000000u, ZorvanUserLevel::initialize());
    EXPECT_NE(nullptr, ZorvanUserLevel::getUserLevel());
    EXPECT_NE(nullptr, ZorvanUserLevel::getUserLevelFilter());

    struct Row {
        const char* name;
        ZorvanChInfo channel;
        std::int32_t group;
        bool permitted;
    };
    // Groups 0 to 8 are bits of the target word, but only bits that apply to the channel type
    // count: a mix word of 0x2 sets just bit 1, which mixes lack, so group 1 is refused. Group 10
    // asks for all bits that apply: DCA word 0x141 has them, 0x140 lacks bit 0 and fails, though
    // its bit 6 still permits group 6. Group 9 is read from the separate WithSend parameter, and a
    // channel type without that parameter is permitted.
    const Row rows[] = {
        {"mix HA with bit 1 set", ZorvanChInfo(ZorvanChInfo::kMix, 0), 1, false},
        {"mix name", ZorvanChInfo(ZorvanChInfo::kMix, 0), 0, false},
        {"mix all groups", ZorvanChInfo(ZorvanChInfo::kMix, 0), 10, false},
        {"DCA all groups", ZorvanChInfo(ZorvanChInfo::kDCA, 0), 10, true},
        {"DCA 2 all groups without bit 0", ZorvanChInfo(ZorvanChInfo::kDCA, 1), 10, false},
        {"DCA 2 fader", ZorvanChInfo(ZorvanChInfo::kDCA, 1), 6, true},
        {"input fader refused", ZorvanChInfo(ZorvanChInfo::kInput, 3), 6, false},
        {"input name", ZorvanChInfo(ZorvanChInfo::kInput, 3), 0, true},
        {"input with-send (no such parameter)", ZorvanChInfo(ZorvanChInfo::kInput, 3), 9, true},
        {"mix with-send (default 1)", ZorvanChInfo(ZorvanChInfo::kMix, 0), 9, true},
        {"monitor (no permissions)", ZorvanChInfo(ZorvanChInfo::kMonitor, 0), 6, true},
        {"none channel", ZorvanChInfo(), 6, true},
        {"group beyond the word", ZorvanChInfo(ZorvanChInfo::kInput, 0), 11, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.permitted, facade.isChannelOperationPermitted(row.channel, row.group));
    }
    ASSERT_EQ(0u, memory.set(5, "UserAccount/QZ/UserLevel/Mix/WithSend", HVariant(std::uint32_t{0}), {0, 0, 0, 0, 0}));
    // The value was written after initialize with no update call between, so the facade has to
    // follow the memory itself. The same question was permitted in the table above.
    EXPECT_FALSE(facade.isChannelOperationPermitted(ZorvanChInfo(ZorvanChInfo::kMix, 0), 9));

    // Another current user reads another account's words.
    ASSERT_EQ(0u, memory.set(5, "UserAccount/QZ/UserLevel/Mix/Target", HVariant(~std::uint32_t{0}), {0, 0, 2, 0, 0}));
    // The words just written belong to account 2, the third index. Making it the current user
    // turns group 10 for mix 0 from refused, by account 0's word 0x2, to permitted.
    ASSERT_EQ(0u, memory.set(4, "UserAccount/CurrentUserIndex", HVariant(std::uint32_t{2}), {0, 0}));
    EXPECT_TRUE(facade.isChannelOperationPermitted(ZorvanChInfo(ZorvanChInfo::kMix, 0), 10));
}

TEST_F(UserLevelTest, FunctionPermissions)
{
    // The fourth index picks the scene list, here the second. That is why function 0 is refused
    // below for index 1 but still permitted for index 0.
    ASSERT_EQ(0u, memory.set(5, "UserAccount/QZ/UserLevel/SceneList/Edit", HVariant(std::uint32_t{0}), {0, 0, 0, 1, 0}));
    ASSERT_EQ(0u, memory.set(5, "UserAccount/QZ/UserLevel/General/Network", HVariant(std::uint32_t{0}), {0, 0, 0, 0, 0}));
    ZorvanUserLevelFacade facade;
    // The Network permission is already 0 in memory, yet it has no effect until the module is
    // initialised; the same question is refused further down.
    EXPECT_TRUE(facade.isFunctionPermitted(13, 0));  // not initialised
    ASSERT_EQ(0u, ZorvanUserLevel::initialize());
    EXPECT_TRUE(facade.isFunctionPermitted(0, 0));
    EXPECT_FALSE(facade.isFunctionPermitted(0, 1));
    EXPECT_FALSE(facade.isFunctionPermitted(13, 0));
    EXPECT_TRUE(facade.isFunctionPermitted(9, 0));
    EXPECT_TRUE(facade.isFunctionPermitted(23, 0));
}

TEST_F(UserLevelTest, APasswordLocksTheConsoleAnEmptyOneLeavesTheLockAlone)
{
    // Empty password: "ConsoleLock/Lock" is not written (a 1 set before stays).
    ASSERT_EQ(0u, memory.set(6, "ConsoleLock/Lock", HVariant(std::uint32_t{1}), {0, 0}));
    ASSERT_EQ(0u, ZorvanUserLevel::initialize());
    EXPECT_FALSE(ZorvanUserLevel::isConsoleLocked());
    // The lock value in memory and the module's own lock state are separate: here the memory keeps
    // its 1 while the module reports unlocked.
    EXPECT_EQ(1, memory.num(6, "ConsoleLock/Lock", {0, 0}));
    ASSERT_EQ(0u, ZorvanUserLevel::finalize());
    // Once the module is finalised there is no lock to release, so the call fails.
    EXPECT_EQ(0x80000000u, ZorvanUserLevel::releaseConsoleLock());

    // Cleared first, so that the 1 read below can only come from initialize.
    ASSERT_EQ(0u, memory.set(6, "ConsoleLock/Lock", HVariant(std::uint32_t{0}), {0, 0}));
    // The length counts the terminating null: 13 characters give 14.
    ASSERT_EQ(0u, memory.set(5, "UserAccount/QZ/Account/Password", HVariant("s3cret-digest", 14), {0, 0, 0, 0}));
    ASSERT_EQ(0u, ZorvanUserLevel::initialize());
    EXPECT_TRUE(ZorvanUserLevel::isConsoleLocked());
    EXPECT_EQ(1, memory.num(6, "ConsoleLock/Lock", {0, 0}));
    // Releasing resets both the module's state and the value in memory.
    EXPECT_EQ(0u, ZorvanUserLevel::releaseConsoleLock());
    EXPECT_FALSE(ZorvanUserLevel::isConsoleLocked());
    EXPECT_EQ(0, memory.num(6, "ConsoleLock/Lock", {0, 0}));
}

TEST_F(UserLevelTest, DumpListsPermissionsAndMasksThePassword)
{
    RecordingConsole console;
    EXPECT_EQ(0x80000000u, ZorvanUserLevel::dump(&console, 0));
    ASSERT_EQ(0u, memory.set(5, "UserAccount/QZ/Account/UserName", HVariant("Mia", 4), {0, 0, 1, 0}));
    ASSERT_EQ(0u, memory.set(5, "UserAccount/QZ/Account/Password", HVariant("s3cret-digest", 14), {0, 0, 1, 0}));
    // Account 0 gets a different word from account 1, so a dump that read the wrong account would
    // print 0 instead of 1 under NAME for this mix.
    setTarget("Mix", 0, 0x0);
    ASSERT_EQ(0u, memory.set(5, "UserAccount/QZ/UserLevel/Mix/Target", HVariant(std::uint32_t{0x1}), {0, 0, 1, 0, 0}));
    ASSERT_EQ(0u, ZorvanUserLevel::initialize());
    ASSERT_EQ(0u, ZorvanUserLevel::dump(&console, 1));
    const std::string text = console.all();
    // Searches for only a part of the password, so a shortened or split print would be caught as
    // well.
    EXPECT_EQ(std::string::npos, text.find("s3cret"));
    EXPECT_NE(std::string::npos, text.find("UserName  : Mia\n"));
    // Eight stars stand for 13 characters, so the mask does not give away the length.
    EXPECT_NE(std::string::npos, text.find("Password  : ********\n"));
    EXPECT_NE(std::string::npos, text.find("-------------------------------\n"));
    EXPECT_NE(std::string::npos,
              text.find("          : NAME HA INSEL FX/GEQ PROC SEND FADER GAIN/PHY OTHER WITHSEND\n"));
    // Mix 1 of user 1: bit 0 set, bits 1, 2 and 5 do not apply, with-send 1.
    EXPECT_NE(std::string::npos, text.find("Mix      0: 1    -  -     0      0    -    0     0        0     1       \n"));
    EXPECT_NE(std::string::npos, text.find("Input   39: "));
    EXPECT_NE(std::string::npos, text.find("General Network     : 1\n"));
    // There is one value per scene list; the second is printed on a line of its own with a blank
    // label.
    EXPECT_NE(std::string::npos, text.find("SceneList Edit      : 1\n                    : 1\n"));
}

}  // namespace

/*
 * Checks user-level permissions from three sides: the filter that decides whether an address may
 * be written, the class that saves, loads and copies levels, and the front that runs the filter
 * with a lock. The permissions live in the Security field, and a test writes them there before
 * initialize() or update() makes the filter take them in. The template tests save a .qzu file,
 * change the memory and load the file back, with different values on each side to tell which copy
 * was used. The last tests compare shipped templates byte for byte and repeat save and load under
 * injected faults.
 */
#include "../../tests/fault_sweep.h"
#include "mmsf_UserLevelFilterImplForQZ.h"
#include "mmsf_UserLevelImplForQZ.h"
#include "project_config_test_support.h"

#include "ZorvanAddressSupport.h"
#include "ZorvanProductInfo.h"
#include "dbgc_DataLogger.h"
#include "fcache_MBDF.h"
#include "fsw_faultinject.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldData.h"
#include "mmsf_Exclusive.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_RecursiveMutex.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Row numbers of the fields in the collection, passed to the memory helpers as the first argument.
// SecurityOnly below answers for row 5, the same row as kSecurity.
constexpr std::uint32_t kMixing = 0;
constexpr std::uint32_t kFX = 2;
constexpr std::uint32_t kSetup = 3;
constexpr std::uint32_t kStaticSetup = 4;
constexpr std::uint32_t kSecurity = 5;
constexpr std::uint32_t kVolatile = 6;
// Stands for every element at one level of an address.
constexpr std::int32_t kAll = MMSFUNC::MMSAddress::kAllElements;

// Each test sets its permissions first and initialises the filter afterwards, because a filter
// accepts initialize() only once. The filter is a plain member, so every test starts with a new
// one.
class UserLevelFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(memory.ok);
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    }
    // Sets a permission value of user level `level` for channel `channel`.
    void setPermission(const char* path, std::int32_t level, std::int32_t channel, std::uint32_t value)
    {
        // A failed ASSERT leaves only this helper; the test goes on with the failure recorded.
        ASSERT_FALSE(hlib_failed(memory.set(kSecurity, path, {0, 0, level, channel, 0}, HVariant(value)))) << path;
    }
    bool writable(std::uint32_t row, const char* path, std::initializer_list<std::int32_t> indices)
    {
        const MMSFUNC::MMSAddress a = memory.address(row, path, indices);
        // A path that resolves to no field fails here, whatever the filter answers, so a mistyped
        // path can't pass for a permitted one.
        EXPECT_NE(a.getField(), nullptr) << path;
        return filter.isWritable(a, 0);
    }

    ProjectConfigTest::RealMemory memory;
    MMSFUNC::UserLevelFilterImplForQZ filter;
};

TEST_F(UserLevelFilterTest, FaderBitRefusesOnlyThatChannel)
{
    // A cleared bit refuses and a set bit permits. The value ~(1u << 6) clears bit 6 alone, so
    // channel 3 of level 0 loses its fader and keeps the other categories.
    setPermission("UserAccount/QZ/UserLevel/InputChannel/Target", 0, 3, ~(1u << 6));
    ASSERT_EQ(filter.initialize(&memory), 0u);
    EXPECT_FALSE(writable(kMixing, "InputChannel/Fader/Level", {3, 0, 0}));
    // The shallower address of the whole fader is refused too, since writing it would also write
    // the guarded level below it.
    EXPECT_FALSE(writable(kMixing, "InputChannel/Fader", {3, 0}));
    EXPECT_TRUE(writable(kMixing, "InputChannel/Fader/Level", {4, 0, 0}));
    EXPECT_TRUE(writable(kMixing, "InputChannel/Fader/Level", {2, 0, 0}));
    // Other categories of channel 3 stay writable.
    EXPECT_TRUE(writable(kMixing, "InputChannel/ToMix/Level", {3, 1, 0}));
    // An address naming every channel touches channel 3 as well.
    EXPECT_FALSE(writable(kMixing, "InputChannel/Fader/Level", {kAll, 0, 0}));
    // A second initialisation is refused.
    EXPECT_EQ(filter.initialize(&memory), 0x80000000u);
}

// Every address the filter binds is one the layout defines, or one it
// leaves out on purpose: a start raises no debug break.
TEST_F(UserLevelFilterTest, StartsWithoutADebugBreak)
{
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    ASSERT_FALSE(hlib_failed(logger.initialize(0, 300, 1000)));
    ASSERT_EQ(filter.initialize(&memory), 0u);
    // Both rings are searched, and the records are read before finalize() closes the logger.
    for (std::uint32_t ring = 0; ring < 2; ++ring) {
        for (std::uint32_t i = 0; i < logger.getCount(ring); ++i) {
            DBGC::LogRecord record;
            ASSERT_FALSE(hlib_failed(logger.getRecord(ring, i, record)));
            EXPECT_EQ(record.text.find("H_DBGBRK"), std::string::npos) << record.text;
        }
    }
    (void)logger.finalize();
    // The Network permission still guards the network settings the layout
    // keeps in StaticSetup.
    MMSFUNC::UserLevelFilterImplForQZ refused;
    ASSERT_FALSE(hlib_failed(memory.set(kSecurity, "UserAccount/QZ/UserLevel/General/Network", {0, 0, 0, 0, 0},
                                        HVariant(std::uint32_t{0}))));
    ASSERT_EQ(refused.initialize(&memory), 0u);
    ASSERT_NE(refused.getRestrictions("StaticSetup"), nullptr);
    const MMSFUNC::MMSAddress network = memory.address(kStaticSetup, "Network", {0});
    ASSERT_NE(network.getField(), nullptr);
    EXPECT_FALSE(refused.isWritable(network, 0));
}

TEST_F(UserLevelFilterTest, SendsOfAChannelAndSendsIntoAMix)
{
    // Two permissions that act from opposite ends: bit 5 of channel 3 closes that channel's sends
    // into the mixes, while WithSend 0 on mix 2 closes the sends coming into that mix.
    setPermission("UserAccount/QZ/UserLevel/InputChannel/Target", 0, 3, ~(1u << 5));
    setPermission("UserAccount/QZ/UserLevel/Mix/WithSend", 0, 2, 0);
    ASSERT_EQ(filter.initialize(&memory), 0u);
    for (std::int32_t mix = 0; mix < 8; ++mix) {
        SCOPED_TRACE(mix);
        EXPECT_FALSE(writable(kMixing, "InputChannel/ToMix/Level", {3, mix, 0}));
        EXPECT_FALSE(writable(kMixing, "InputChannel/ToMix/On", {3, mix, 0}));
    }
    // Steps of 13 sample channels 0, 13, 26 and 39, none of which has its own send bit cleared, so
    // the refusal has to come from mix 2.
    for (std::int32_t ch = 0; ch < 40; ch += 13) {
        SCOPED_TRACE(ch);
        EXPECT_FALSE(writable(kMixing, "InputChannel/ToMix/Level", {ch, 2, 0}));
        EXPECT_FALSE(writable(kMixing, "InputChannel/ToMix/Pan", {ch, 2, 0}));
    }
    // Channel 4 into mix 1 touches neither permission. The stereo inputs follow the rule of the
    // mix as well: mix 2 is closed to them and mix 3 is open.
    EXPECT_TRUE(writable(kMixing, "InputChannel/ToMix/Level", {4, 1, 0}));
    EXPECT_FALSE(writable(kMixing, "StInChannel/ToMix/Level", {0, 2, 0}));
    EXPECT_TRUE(writable(kMixing, "StInChannel/ToMix/Level", {0, 3, 0}));
}

TEST_F(UserLevelFilterTest, EffectReturnPairsShareTheirUnit)
{
    // Return channel 3 belongs to effect unit 1, as 3 / 2 = 1 in whole numbers. Its cleared bit 3
    // closes the bypass of unit 1, and WithSend 0 closes the sends into that unit, while unit 0
    // stays open.
    setPermission("UserAccount/QZ/UserLevel/FxRtnChannel/Target", 0, 3, ~(1u << 3));
    setPermission("UserAccount/QZ/UserLevel/FxRtnChannel/WithSend", 0, 3, 0);
    ASSERT_EQ(filter.initialize(&memory), 0u);
    EXPECT_FALSE(writable(kFX, "FX/Bypass", {1, 0}));
    EXPECT_TRUE(writable(kFX, "FX/Bypass", {0, 0}));
    EXPECT_FALSE(writable(kMixing, "InputChannel/ToFX/Level", {0, 1, 0}));
    EXPECT_FALSE(writable(kMixing, "InputChannel/ToFX/Level", {39, 1, 0}));
    EXPECT_TRUE(writable(kMixing, "InputChannel/ToFX/Level", {0, 0, 0}));
}

TEST_F(UserLevelFilterTest, GeneralFlagAndVolatileChannel)
{
    // A General flag belongs to the level as a whole, so its channel index is 0. Here it guards a
    // parameter in Setup, and the channel bit below guards one in Volatile: one filter covers
    // several fields.
    ASSERT_FALSE(hlib_failed(
        memory.set(kSecurity, "UserAccount/QZ/UserLevel/General/48V", {0, 0, 0, 0, 0}, HVariant(std::uint32_t{0}))));
    setPermission("UserAccount/QZ/UserLevel/InputChannel/Target", 0, 3, ~(1u << 1));
    ASSERT_EQ(filter.initialize(&memory), 0u);
    EXPECT_FALSE(writable(kSetup, "PhantomMaster/On", {0, 0}));
    EXPECT_FALSE(writable(kVolatile, "InputChannel/GainUnlink", {3, 0}));
    EXPECT_TRUE(writable(kVolatile, "InputChannel/GainUnlink", {4, 0}));
    // Roots without a list and parameters nobody guards.
    EXPECT_TRUE(writable(kSecurity, "UserAccount/DataFormat", {0, 0}));
    // With no address at all there is nothing to match, and the answer is permitted.
    EXPECT_TRUE(filter.isPermitted(nullptr, nullptr, nullptr, 0, 0));
    ASSERT_NE(filter.getRestrictions("Setup"), nullptr);
    // No list exists for this root, which is why the Security address above is writable.
    EXPECT_EQ(filter.getRestrictions("Security"), nullptr);
}

TEST_F(UserLevelFilterTest, InputBitAlsoGuardsThePatchedPort)
{
    // The port patched to channel 3 is asked from the memory instead of being fixed here, so the
    // test follows the default patch of the layout.
    MMSFUNC::ZorvanAddressSupport::InputPort port;
    ASSERT_EQ(MMSFUNC::ZorvanAddressSupport::getDefaultInputPort(&memory, &port,
                                                                 MMSFUNC::ZorvanAddressSupport::ChannelId(1, 3)),
              0u);
    ASSERT_EQ(port.kind, 1u);
    const auto patched = static_cast<std::int32_t>(port.index);
    setPermission("UserAccount/QZ/UserLevel/InputChannel/Target", 0, 3, ~(1u << 1));
    ASSERT_EQ(filter.initialize(&memory), 0u);
    EXPECT_FALSE(writable(1, "BuiltIn/InputPort/GainOffset", {0, patched, 0}));
    // Picks a port that is certain to differ from the patched one: port 1 if the patch is port 0,
    // otherwise port 0.
    EXPECT_TRUE(writable(1, "BuiltIn/InputPort/GainOffset", {0, patched == 0 ? 1 : 0, 0}));
    EXPECT_FALSE(writable(kMixing, "InputChannel/Input/Gain", {3, 0, 0}));
}

TEST_F(UserLevelFilterTest, FollowsTheCurrentAccount)
{
    // The value 0 closes every category of channel 3, but for level 1, while the account in use at
    // the start is 0. That is why the fader is still writable after initialize().
    setPermission("UserAccount/QZ/UserLevel/InputChannel/Target", 1, 3, 0);
    ASSERT_EQ(filter.initialize(&memory), 0u);
    EXPECT_TRUE(writable(kMixing, "InputChannel/Fader/Level", {3, 0, 0}));
    ASSERT_FALSE(hlib_failed(
        memory.set(kStaticSetup, "UserAccount/CurrentUserIndex", {0, 0}, HVariant(std::uint8_t{1}))));
    // update() reads the permissions again for the account now selected. It is the way to change
    // accounts on a running filter, as a second initialize() is refused.
    ASSERT_EQ(filter.update(), 0u);
    EXPECT_FALSE(writable(kMixing, "InputChannel/Fader/Level", {3, 0, 0}));
    EXPECT_FALSE(writable(kMixing, "InputChannel/Label", {3, 0}));
    EXPECT_TRUE(writable(kMixing, "InputChannel/Fader/Level", {5, 0, 0}));
    ASSERT_FALSE(hlib_failed(
        memory.set(kStaticSetup, "UserAccount/CurrentUserIndex", {0, 0}, HVariant(std::uint8_t{0}))));
    ASSERT_EQ(filter.update(), 0u);
    EXPECT_TRUE(writable(kMixing, "InputChannel/Fader/Level", {3, 0, 0}));
}

TEST_F(UserLevelFilterTest, OtherDataFormatLeavesEverythingPermitted)
{
    ASSERT_FALSE(hlib_failed(memory.set(kSecurity, "UserAccount/DataFormat", {0, 0}, HVariant("XY", 8))));
    // Channel 3 is closed completely, yet it stays writable below: with a data format the filter
    // doesn't accept, initialize() and update() fail and no restriction applies.
    setPermission("UserAccount/QZ/UserLevel/InputChannel/Target", 0, 3, 0);
    EXPECT_EQ(filter.initialize(&memory), 0x80000000u);
    EXPECT_EQ(filter.update(), 0x80000000u);
    EXPECT_TRUE(writable(kMixing, "InputChannel/Fader/Level", {3, 0, 0}));
}

TEST(UserLevelRestriction, MatchingRules)
{
    // A restriction is a path of ids and indices, depth levels long. This one reads: id 4 at index
    // 3, then id 7 at any index, as -1 matches whatever the other side holds.
    MMSFUNC::UserLevelRestriction record;
    record.depth = 2;
    record.ids[0] = 4;
    record.ids[1] = 7;
    record.indices[0] = 3;
    record.indices[1] = -1;
    const std::uint32_t ids[] = {4, 7, 1};
    const std::int32_t same[] = {3, 5, 0};
    const std::int32_t other[] = {2, 5, 0};
    const std::int32_t every[] = {-1, 5, 0};
    // Level 0 agrees in id 4 and index 3, and level 1 in id 7 with -1 against 5. The third level
    // lies beyond depth 2 and isn't compared.
    EXPECT_TRUE(record.matches(ids, same, 3));
    EXPECT_FALSE(record.matches(ids, other, 3));
    // The wildcard works from the address side too: -1 there covers index 3 of the record.
    EXPECT_TRUE(record.matches(ids, every, 3));
    // Levels beyond the address count as id 0: a shallower address differs.
    EXPECT_FALSE(record.matches(ids, same, 1));
    MMSFUNC::UserLevelRestriction all;
    // A record left at its defaults matches even the address refused above.
    EXPECT_TRUE(all.matches(ids, other, 3));
}

// Works on a temporary user data folder, so templates saved by name land in dir under UserAccount.
// The helpers read and write single Security values, by which the tests recognise a level or an
// account.
class UserLevelFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(memory.ok);
        MMSFUNC::ProjectFolders::setUserDataPath(dir.path().toUtf8().constData());
        ASSERT_EQ(levels.initialize(&memory), 0u);
    }
    void TearDown() override { MMSFUNC::ProjectFolders::setUserDataPath(nullptr); }
    // Reads the permission word of one input channel in one level; setTarget writes the same
    // place.
    std::uint32_t target(std::int32_t level, std::int32_t channel)
    {
        return static_cast<std::uint32_t>(
            memory.get(kSecurity, "UserAccount/QZ/UserLevel/InputChannel/Target", {0, 0, level, channel, 0})
                .toInt());
    }
    void setTarget(std::int32_t level, std::int32_t channel, std::uint32_t value)
    {
        ASSERT_FALSE(hlib_failed(memory.set(kSecurity, "UserAccount/QZ/UserLevel/InputChannel/Target",
                                            {0, 0, level, channel, 0}, HVariant(value))));
    }
    std::string userName(std::int32_t account)
    {
        const HVariant v = memory.get(kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, account, 0});
        // A value without text gives an empty string, because std::string can't be built from a
        // null pointer.
        return v.toString() != nullptr ? v.toString() : "";
    }

    QTemporaryDir dir;
    ProjectConfigTest::RealMemory memory;
    MMSFUNC::UserLevelImplForQZ levels;
};

TEST_F(UserLevelFileTest, LoadsOneLevelOfATemplateIntoAnother)
{
    // The saved file holds 0x100 + level and the memory later 0x200 + level, so a value shows both
    // its source and its level.
    for (std::int32_t level = 0; level < 5; ++level) {
        setTarget(level, 0, 0x100u + static_cast<std::uint32_t>(level));
    }
    ASSERT_FALSE(hlib_failed(memory.set(kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, 4, 0},
                                        HVariant("saved", 24))));
    ASSERT_EQ(levels.saveUserLevelFile("Template.qzu", 3, 0), 0u);
    // Saved under the user data folder, never beside the factory presets.
    EXPECT_TRUE(QFile::exists(dir.path() + "/UserAccount/Template.qzu"));

    for (std::int32_t level = 0; level < 5; ++level) {
        setTarget(level, 0, 0x200u + static_cast<std::uint32_t>(level));
    }
    ASSERT_FALSE(hlib_failed(memory.set(kSecurity, "UserAccount/QZ/Account/UserName", {0, 0, 4, 0},
                                        HVariant("live", 24))));
    // Kind 1 copies one level: level 4 of the file goes into level 0 of the memory. Target 0
    // becomes 0x104, levels 1 to 4 keep 0x201 to 0x204, and the account names stay as they are.
    ASSERT_EQ(levels.loadUserLevelFile("Template.qzu", 1, 4, 0), 0u);
    EXPECT_EQ(target(0, 0), 0x104u);
    for (std::int32_t level = 1; level < 5; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(target(level, 0), 0x200u + static_cast<std::uint32_t>(level));
    }
    EXPECT_EQ(userName(4), "live");

    // Kind 2 copies one account; kind 3 the whole field.
    ASSERT_EQ(levels.loadUserLevelFile("Template.qzu", 2, 4, 1), 0u);
    EXPECT_EQ(userName(1), "saved");
    EXPECT_EQ(userName(4), "live");
    EXPECT_EQ(levels.loadUserLevelFile("Template.qzu", 3, 0, 0), 0u);
    EXPECT_EQ(target(3, 0), 0x103u);
    EXPECT_EQ(userName(4), "saved");
}

TEST_F(UserLevelFileTest, RefusesBadFilesAndNames)
{
    // Saving refuses kind 1, which loading accepts; the successful saves here use kind 3.
    EXPECT_EQ(levels.saveUserLevelFile("Template.qzu", 1, 0), 0x80000000u);
    EXPECT_EQ(levels.saveUserLevelFile("../Template.qzu", 3, 0), 0x80000000u);
    EXPECT_EQ(levels.saveUserLevelFile("a/b.qzu", 3, 0), 0x80000000u);
    // This is where "../Template.qzu" would have ended up, one level above UserAccount.
    EXPECT_FALSE(QFile::exists(dir.path() + "/Template.qzu"));
    EXPECT_EQ(levels.loadUserLevelFile("Missing.qzu", 1, 0, 0), 0x80000000u);
    EXPECT_EQ(levels.loadUserLevelFile(nullptr, 1, 0, 0), 0x80000000u);

    // A container of another type.
    FILECACHE::MBDF other;
    const std::uint8_t id[16] = {1};
    ASSERT_EQ(other.create("Preset", "QZ", 0, id, sizeof(id)), 0u);
    // The folder is made by hand because these containers are saved directly and not through
    // saveUserLevelFile().
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/UserAccount"));
    ASSERT_EQ(other.save((dir.path() + "/UserAccount/Other.qzu").toUtf8().constData(), nullptr, nullptr), 0u);
    EXPECT_EQ(levels.loadUserLevelFile("Other.qzu", 3, 0, 0), 0x80000009u);
    // The right type without a Security block.
    FILECACHE::MBDF empty;
    ASSERT_EQ(empty.create("UserAccount", "QZ", 0, id, sizeof(id)), 0u);
    ASSERT_EQ(empty.save((dir.path() + "/UserAccount/Empty.qzu").toUtf8().constData(), nullptr, nullptr), 0u);
    // A marker in the memory: a load that fails for want of the block must leave it unchanged.
    setTarget(0, 0, 0x55u);
    EXPECT_EQ(levels.loadUserLevelFile("Empty.qzu", 3, 0, 0), 0x80000005u);
    EXPECT_EQ(target(0, 0), 0x55u);
    // An unknown kind.
    ASSERT_EQ(levels.saveUserLevelFile("Template.qzu", 3, 0), 0u);
    EXPECT_EQ(levels.loadUserLevelFile("Template.qzu", 7, 0, 0), 0x80000000u);
}

TEST_F(UserLevelFileTest, CopyImportAndExportOfOneLevel)
{
    // The marker 0x1234 goes from level 2 to level 3 by copy, and from there through the buffer
    // into level 4. Channel 5 is used so that data behind the first element is checked too.
    setTarget(2, 5, 0x1234u);
    ASSERT_EQ(levels.copyUserLevel(2, 3), 0u);
    EXPECT_EQ(target(3, 5), 0x1234u);
    std::int32_t size = 0;
    ASSERT_EQ(levels.getUserLevelDataSize(&size), 0u);
    // Checked before the cast, since a negative size would turn into a huge buffer length.
    ASSERT_GT(size, 0);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
    ASSERT_EQ(levels.exportUserLevel(buffer.data(), static_cast<std::uint32_t>(size), 3), 0u);
    ASSERT_EQ(levels.importUserLevel(buffer.data(), static_cast<std::uint32_t>(size), 4), 0u);
    EXPECT_EQ(target(4, 5), 0x1234u);
    // Levels run from 0 to 4, so 5 and -1 lie just outside the range.
    EXPECT_EQ(levels.copyUserLevel(2, 5), 0x80000000u);
    EXPECT_EQ(levels.copyUserLevel(-1, 0), 0x80000000u);
}

// The fronts under the lock with the console's implementations.
TEST(UserLevelFronts, ExclusiveFilterWithConsoleImplementation)
{
    ProjectConfigTest::RealMemory memory;
    ASSERT_TRUE(memory.ok);
    ASSERT_FALSE(hlib_failed(memory.set(kSecurity, "UserAccount/QZ/UserLevel/InputChannel/Target", {0, 0, 0, 3, 0},
                                        HVariant(std::uint32_t{0}))));
    // Installed before the filter is made and initialised, so that the front works with the
    // console's implementation.
    MMSFUNC::installUserLevelImplsForQZ();
    // Declared before the filter, so the lock is destroyed after the filter that uses it.
    MMSFUNC::RecursiveMutex lock("UserLevelFilter");
    MMSFUNC::ExclusiveUserLevelFilter filter;
    ASSERT_EQ(filter.initialize(&memory, &lock), 0u);
    EXPECT_FALSE(filter.isWritable(memory.address(kMixing, "InputChannel/Fader/Level", {3, 0, 0}), 0));
    EXPECT_TRUE(filter.isWritable(memory.address(kMixing, "InputChannel/Fader/Level", {1, 0, 0}), 0));
    // The makers are shared by the whole process, so they are taken out again for the tests that
    // follow.
    MMSFUNC::setUserLevelImplMaker(nullptr);
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);
}

}  // namespace

namespace {

// A template is loaded from the user's folder, or from the factory presets
// when the user has none of that name; it is saved to the user's folder only.
TEST_F(UserLevelFileTest, FactoryTemplateWhenTheUserHasNone)
{
    const std::string user = dir.path().toStdString() + "/UserAccount";
    const std::string factory = dir.path().toStdString() + "/Factory/UserAccount";
    {
        // Makes the factory file by treating the factory folder as the user's folder of a second
        // object, since saving goes to the first folder given. The marker 0x77 then stands for the
        // factory copy, and 0x22 below for the user's.
        setTarget(0, 0, 0x77u);
        MMSFUNC::UserLevelImplForQZ maker;
        ASSERT_EQ(maker.initialize(&memory), 0u);
        maker.setTemplateFolders(factory, std::string());
        ASSERT_EQ(maker.saveUserLevelFile("Template.qzu", 3, 0), 0u);
    }
    const QByteArray factoryBytes = [&] {
        QFile f(QString::fromStdString(factory + "/Template.qzu"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // An unreadable file would give an empty array here, and the comparison further down would
    // prove nothing.
    ASSERT_FALSE(factoryBytes.isEmpty());
    levels.setTemplateFolders(user, factory);
    setTarget(0, 0, 0x11u);
    ASSERT_EQ(levels.loadUserLevelFile("Template.qzu", 3, 0, 0), 0u);
    EXPECT_EQ(target(0, 0), 0x77u);
    // Saving writes the user's copy and leaves the factory file alone; the
    // user's copy is found first from then on.
    setTarget(0, 0, 0x22u);
    ASSERT_EQ(levels.saveUserLevelFile("Template.qzu", 3, 0), 0u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(user + "/Template.qzu")));
    QFile f(QString::fromStdString(factory + "/Template.qzu"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), factoryBytes);
    // Neither the factory value 0x77 nor the user's 0x22, so the load has to bring in one of them
    // to pass.
    setTarget(0, 0, 0x33u);
    ASSERT_EQ(levels.loadUserLevelFile("Template.qzu", 3, 0, 0), 0u);
    EXPECT_EQ(target(0, 0), 0x22u);
    // A name neither folder holds.
    EXPECT_EQ(levels.loadUserLevelFile("Nowhere.qzu", 3, 0, 0), 0x80000000u);
    // The folders the console uses by default.
    MMSFUNC::UserLevelImplForQZ plain;
    ASSERT_EQ(plain.initialize(&memory), 0u);
    EXPECT_EQ(plain.getTemplateFolder(), dir.path().toStdString() + "/UserAccount");
    EXPECT_EQ(plain.getFactoryTemplateFolder(),
              ZORVAN::ZorvanProductInfo::getInstance().getDataDirectory(6, true));
}

// Only the Security field of a model, from its own definitions.
class SecurityOnly : public MMSFUNC::FieldCollection {
public:
    // The lengths passed to the loader include the terminating zero, hence the + 1 on each. A
    // constructor returns no status, so callers must check ok before they use the field.
    explicit SecurityOnly(const std::string& folder)
    {
        const char* name = "Security";
        const std::string file = "mms_Security.xml";
        const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
        ok = hlib_succeeded(MMS::loadDefinitionFile(&m_field, name, n, name, n, folder.c_str(),
                                                    static_cast<std::uint32_t>(folder.size() + 1), file.c_str(),
                                                    static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START));
    }
    MMS::Field* getField(std::uint32_t index) const override
    {
        // The other rows give null, although getCount() and getFieldInfo() still describe the full
        // set. The const_cast is there because the interface returns a writable field from a const
        // method, and loading a template does write to it.
        return index == 5 ? const_cast<MMS::Field*>(&m_field) : nullptr;
    }
    const MMSFUNC::FieldInfo* getFieldInfo(std::uint32_t index) const override { return m_rows.getFieldInfo(index); }
    std::uint32_t getCount() const override { return MMSFUNC::FieldCollectionForQZ::kFieldCount; }
    bool ok = false;

private:
    MMS::Field m_field{nullptr, nullptr};
    MMSFUNC::FieldCollectionForQZ m_rows;
};

// Every model ships a factory "Template.qzu": the Security field of its
// definitions at their defaults. The checked-in files are what this test
// writes (ZV_WRITE_TEMPLATES=1 writes them into data/ again).
TEST(FactoryUserLevelTemplate, ShippedTemplatesMatchTheDefinitions)
{
    // The container holds unique ids, so two saves give the same bytes only if those ids can be
    // seeded.
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "needs repeatable unique ids";
    }
    struct Model {
        const char* name;
        const char* factory;
    };
    const Model models[] = {{"QZ2", "FactoryPreset"},
                            {"QZ4", "FactoryPreset"},
                            {"QZ6", "FactoryPreset"},
                            {"QZ-RACK", "FactoryPresetForQZRack"}};
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The variable counts as soon as it exists, whatever its value, so even 0 turns writing on.
    const bool write = std::getenv("ZV_WRITE_TEMPLATES") != nullptr;
    for (const Model& model : models) {
        SCOPED_TRACE(model.name);
        // A new field for each model, still at its defaults when the template is saved from it.
        SecurityOnly security(zvDescriptorDir(model.name));
        ASSERT_TRUE(security.ok);
        MMSFUNC::UserLevelImplForQZ maker;
        ASSERT_EQ(maker.initialize(&security), 0u);
        const std::string folder = out.path().toStdString() + "/" + model.name;
        maker.setTemplateFolders(folder, std::string());
        // Seeded anew for each model right before the save, so the bytes don't depend on the
        // models that came before.
        ASSERT_TRUE(fsw_setUniqueIdSeed(0x7E3A7E));
        ASSERT_EQ(maker.saveUserLevelFile("Template.qzu", 3, 0), 0u);
        (void)fsw_setUniqueIdSeed(0);
        QFile made(QString::fromStdString(folder + "/Template.qzu"));
        ASSERT_TRUE(made.open(QIODevice::ReadOnly));
        const QByteArray bytes = made.readAll();
        const QString shipped = QString::fromStdString(zvSourceDir() + "/data/" + model.name + "/" + model.factory +
                                                       "/UserAccount/Template.qzu");
        if (write) {
            // The inner scope closes the file before it is opened again for the comparison, which
            // then reads back the bytes just written.
            QFile target(shipped);
            ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(target.write(bytes), bytes.size());
        }
        QFile file(shipped);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << shipped.toStdString();
        EXPECT_EQ(file.readAll(), bytes);
        // And it loads as a factory template.
        MMSFUNC::UserLevelImplForQZ loader;
        ASSERT_EQ(loader.initialize(&security), 0u);
        // Nothing creates the "none" folder, so the template can come only from the second,
        // factory folder. The load writes into security and therefore comes after the bytes have
        // been taken.
        loader.setTemplateFolders(out.path().toStdString() + "/none", QFileInfo(shipped).path().toStdString());
        EXPECT_EQ(loader.loadUserLevelFile("Template.qzu", 3, 0, 0), 0u);
    }
}

}  // namespace

namespace {

// Template save and load under the fault sweep.
TEST_F(UserLevelFileTest, TemplateSaveAndLoadUnderFailingSteps)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    // One operation serves both sweeps. Its lambdas capture locals by reference, which holds
    // because they run inside this test; between the sweeps only name and run change.
    faultsweep::Operation op;
    op.root = dir.path().toStdString() + "/sweep";
    const std::string user = op.root + "/UserAccount";
    const std::string factory = op.root + "/Factory";
    std::vector<MMSFUNC::FieldData> start(1);
    // Keeps the Security field as it was at the start, so that prepare can return to it before a
    // run.
    ASSERT_EQ(0u, start[0].captureWhole(memory.getField(kSecurity), nullptr));
    op.memory = [&] { return faultsweep::fieldImages({memory.getField(kSecurity)}); };
    op.isTemporary = [](const std::string& name) { return name.find(".saving") != std::string::npos; };
    // Plays the part of a restart: leftovers of an interrupted save, with ".saving" in their
    // names, are cleared away.
    op.reopen = [&] { levels.removeStaleSaves(); };
    op.prepare = [&] {
        // Applied from a copy, so start[0] stays as captured for the next round.
        MMSFUNC::FieldData copy(start[0]);
        ASSERT_FALSE(hlib_failed(copy.applyWhole(memory.getField(kSecurity), nullptr, nullptr, 0, false, false, true)));
        levels.setTemplateFolders(user, factory);
        // Leaves 0x44 in the saved template and 0x55 in the memory. A save then has to replace
        // 0x44 in the file, a load has to replace 0x55 in the memory, and a half-finished run can
        // be told from both.
        setTarget(0, 0, 0x44u);
        ASSERT_EQ(levels.saveUserLevelFile("Template.qzu", 3, 0), 0u);
        setTarget(0, 0, 0x55u);
    };
    // A save replaces the user's template.
    op.name = "user-level save";
    op.run = [&] { return levels.saveUserLevelFile("Template.qzu", 3, 0); };
    faultsweep::Outcome out = faultsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report() << "\n" << out.stepLog;
    // Guards against an empty sweep, which would report no problems without having tested a
    // failure.
    EXPECT_GT(out.steps, 0u);
    // A template load changes the memory only.
    op.name = "template load";
    op.run = [&] { return levels.loadUserLevelFile("Template.qzu", 3, 0, 0); };
    out = faultsweep::sweep(op);
    EXPECT_TRUE(out.problems.empty()) << out.report();
    // The load passes through no step that the sweep counts, unlike the save above.
    EXPECT_EQ(0u, out.steps);
}

}  // namespace

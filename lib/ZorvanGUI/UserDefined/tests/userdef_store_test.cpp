// Storing assignments of the user-defined controls in the memory of every
// model, reading them back, and the key manager's factory making a key of
// every stored key and foot-switch assignment.

#include "UserDefined/ZorvanUserDefinedStore.h"
#include "UserDefined/ZorvanKeyInSourceNames.h"
#include "UserDefined/ZorvanUserDefinedTexts.h"

#include "ZorvanKeyPanelId.h"
#include "ZorvanUserDefinedKey.h"
#include "zorvancore_test_support.h"

#include <gtest/gtest.h>

namespace udtest_store {

using ZORVAN::KeyPanelId;
using ZORVAN::UserDefinedControl;
using ZORVAN::UserDefinedStoredAssignment;
using ZORVAN::ZorvanProductInfo;

// Assignments are written by table position and come back from the memory as texts, and these
// tests check that the two agree on each model in kModels. A position triple is validated against
// the tables, stored as their keys, read back, and turned into positions, labels and, for keys and
// foot switches, a key object. Refused writes and damaged texts are checked against the same
// tables. The fixture first creates the memory for the model and then builds the channel lists,
// because without them the channel options would have nothing valid to store.
struct Model {
    const char* name;
    std::uint32_t code;
};
const Model kModels[] = {{"QZ6", ZorvanProductInfo::kModelQZ6},
                         {"QZ4", ZorvanProductInfo::kModelQZ4},
                         {"QZ2", ZorvanProductInfo::kModelQZ2},
                         {"QZ-RACK", ZorvanProductInfo::kModelQZRack}};

// The size passed on includes the terminator, so SCENE goes in as 6 bytes.
HVariant text(const QString& s)
{
    const QByteArray latin1 = s.toLatin1();
    return HVariant(latin1.constData(), latin1.size() + 1);
}

class UserDefinedStoreTest : public ::testing::TestWithParam<Model> {
protected:
    // A failed ASSERT in here keeps the test body from running, so the tests may rely on a working
    // memory and on built lists.
    void SetUp() override
    {
        memory = std::make_unique<zctest::CoreMemory>(GetParam().name, GetParam().code);
        ASSERT_EQ(memory->result, 0u);
        ASSERT_EQ(ZORVAN::buildUserDefinedChannelLists(), 0u);
        ASSERT_EQ(ZORVAN::buildUserDefinedKnobLists(), 0u);
    }
    void TearDown() override
    {
        (void)ZORVAN::releaseUserDefinedChannelLists();
        // Goes last, in reverse order of SetUp(), so the memory is still there while the lists are
        // released.
        memory.reset();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // read the caller gets empty texts, and its own comparisons report that as well.
    UserDefinedStoredAssignment read(UserDefinedControl control, int bank, int index)
    {
        UserDefinedStoredAssignment stored;
        EXPECT_EQ(ZORVAN::readUserDefinedAssignment(control, bank, index, &stored), 0u);
        return stored;
    }

    std::unique_ptr<zctest::CoreMemory> memory;
};

// Every choice the tables validate is stored as its keys, reads back to the
// same positions and texts, and (keys and foot switch) makes a key object.
TEST_P(UserDefinedStoreTest, EveryValidChoiceRoundTrips)
{
    struct Control {
        UserDefinedControl control;
        int bank, index;
    };
    // Places at the upper end of what is accepted: index 5 is the last key, the foot switch has
    // one port, and index 3 is the last knob, here in bank 3.
    const Control controls[] = {{UserDefinedControl::Key, 0, 5},
                                {UserDefinedControl::FootSwitch, 0, 0},
                                {UserDefinedControl::Knob, 3, 3}};
    for (const Control& c : controls) {
        const ZORVAN::Util_userDefinedCore& tables = ZORVAN::userDefinedTables(c.control);
        int stored = 0;
        for (int f = 0; tables.isValidFunction(f); ++f) {
            for (int p1 = 0; tables.isValidParameter1(f, p1); ++p1) {
                // The tables themselves end the three loops, so each model is tested with just the
                // choices it offers, and a channel option contributes one pass per built channel.
                for (int p2 = 0; tables.isValidParameter2(f, p1, p2); ++p2) {
                    SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                                     .arg(static_cast<int>(c.control))
                                     .arg(f)
                                     .arg(p1)
                                     .arg(p2)
                                     .toStdString());
                    ASSERT_EQ(ZORVAN::storeUserDefinedAssignment(c.control, c.bank, c.index, f, p1, p2), 0u);
                    ++stored;
                    const UserDefinedStoredAssignment back = read(c.control, c.bank, c.index);
                    EXPECT_EQ(back.function, tables.functionKey(f));
                    EXPECT_EQ(back.parameter1, tables.parameter1Key(f, p1));
                    EXPECT_EQ(back.parameter2, tables.parameter2Key(f, p1, p2));
                    // Start at -1, which is no valid position, so an output that is left unwritten
                    // cannot pass for a match.
                    int rf = -1;
                    int rp1 = -1;
                    int rp2 = -1;
                    EXPECT_TRUE(ZORVAN::userDefinedAssignmentIndices(c.control, back, &rf, &rp1, &rp2));
                    EXPECT_EQ(rf, f);
                    EXPECT_EQ(rp1, p1);
                    EXPECT_EQ(rp2, p2);
                    QString ft;
                    QString p1t;
                    QString p2t;
                    ZORVAN::userDefinedAssignmentLabels(c.control, back, &ft, &p1t, &p2t);
                    EXPECT_EQ(ft, tables.functionNames().at(f));
                    // This label is made from the stored channel code, not taken from the
                    // parameter list, so it is checked against a fixed text and parameter 2's
                    // label is left out.
                    if (tables.isBookmarkWithSel(back.function, back.parameter1)) {
                        // No channel code stored yet.
                        EXPECT_EQ(p1t, QStringLiteral("Bookmark w/-"));
                    } else {
                        EXPECT_EQ(p1t, tables.parameter1Provider(f)(f).at(p1));
                        EXPECT_EQ(p2t, tables.parameter2Provider(f, p1)(0).at(p2));
                    }
                    // Knobs, No Assign (function 0) and Tap Tempo are left out of the key object
                    // check. Storing, reading and labels have already been checked for them at
                    // this point.
                    if (c.control == UserDefinedControl::Knob || f == 0 || back.function == "TAP TEMPO") {
                        continue;
                    }
                    const KeyPanelId id = KeyPanelId::make(c.control == UserDefinedControl::Key
                                                               ? KeyPanelId::kTypeUserDefinedKey
                                                               : KeyPanelId::kTypeFootSwitch,
                                                           static_cast<std::uint32_t>(c.index));
                    // Starts as the one kind that neither id type below can mean, so the
                    // comparison fails if the call does not write its result.
                    UserDefinedControl of = UserDefinedControl::Knob;
                    EXPECT_TRUE(ZORVAN::userDefinedControlOf(id, &of));
                    EXPECT_EQ(of, c.control);
                    // The key manager binds bank 0 of the control.
                    EXPECT_NE(ZORVAN::createUDKey(nullptr, id, text(back.function), text(back.parameter1)), nullptr);
                }
            }
        }
        // Guards against loops that end at once: with empty tables, everything above would pass
        // without a single store.
        EXPECT_GT(stored, 50);
    }
}

TEST_P(UserDefinedStoreTest, RefusedChoicesWriteNothing)
{
    // Gives the place a known content first, SCENE with option 5 (A05), so that a refused write
    // which still changed something would show.
    ASSERT_EQ(ZORVAN::storeUserDefinedAssignment(UserDefinedControl::Key, 1, 2, 15, 6, 5), 0u);
    const UserDefinedStoredAssignment before = read(UserDefinedControl::Key, 1, 2);
    EXPECT_EQ(before.function, QStringLiteral("SCENE"));
    EXPECT_EQ(before.parameter2, QStringLiteral("A05"));
    struct Row {
        UserDefinedControl control;
        int bank, index, f, p1, p2;
        // The result tells the two refusals apart: kUserDefinedBadChoice for positions the tables
        // do not offer, 0x80000000 for a bank or control that does not exist.
        HResult result;
    };
    // The first four rows name an existing key with a bad choice. The others name a place that
    // does not exist, negative bank included.
    const Row rows[] = {
        {UserDefinedControl::Key, 1, 2, 6, 0, 8, ZORVAN::kUserDefinedBadChoice},   // Effect/Bypass option 8
        {UserDefinedControl::Key, 1, 2, 15, 6, 200, ZORVAN::kUserDefinedBadChoice},
        {UserDefinedControl::Key, 1, 2, 16, 0, 0, ZORVAN::kUserDefinedBadChoice},  // Tap Tempo is no key
        {UserDefinedControl::Key, 1, 2, -1, 0, 0, ZORVAN::kUserDefinedBadChoice},
        {UserDefinedControl::Key, 4, 2, 8, 0, 0, 0x80000000u},                     // no bank 4
        {UserDefinedControl::Key, 1, 6, 8, 0, 0, 0x80000000u},                     // no key 7
        {UserDefinedControl::Key, -1, 2, 8, 0, 0, 0x80000000u},
        {UserDefinedControl::FootSwitch, 1, 1, 8, 0, 0, 0x80000000u},              // one port
        {UserDefinedControl::Knob, 1, 4, 4, 0, 0, 0x80000000u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(r.f).arg(r.p1).arg(r.p2).toStdString());
        EXPECT_EQ(ZORVAN::storeUserDefinedAssignment(r.control, r.bank, r.index, r.f, r.p1, r.p2), r.result);
    }
    // The bad choices were aimed at this same key, so all three texts must still be the ones read
    // before.
    const UserDefinedStoredAssignment after = read(UserDefinedControl::Key, 1, 2);
    EXPECT_EQ(after.function, before.function);
    EXPECT_EQ(after.parameter1, before.parameter1);
    EXPECT_EQ(after.parameter2, before.parameter2);
    UserDefinedStoredAssignment untouched;
    untouched.function = QStringLiteral("x");
    // A failed read must leave the caller's structure alone, which is why it holds a marker text
    // beforehand.
    EXPECT_EQ(ZORVAN::readUserDefinedAssignment(UserDefinedControl::Knob, 0, 4, &untouched), 0x80000000u);
    EXPECT_EQ(untouched.function, QStringLiteral("x"));
    // Ids that are neither a user-defined key nor a foot switch give false, and the null result
    // pointer is not a problem for them.
    EXPECT_FALSE(ZORVAN::userDefinedControlOf(KeyPanelId(), nullptr));
    EXPECT_FALSE(ZORVAN::userDefinedControlOf(KeyPanelId::make(3, 0), nullptr));
}

// Texts written by another program or an older file: what matches nothing
// shows as No Assign, and nothing crashes.
TEST_P(UserDefinedStoreTest, DamagedStoredTextsShowNoAssign)
{
    // Numbers outside the int range, digits followed by letters, and near misses of a real key: a
    // trailing space or lower case is enough for SCENE not to match.
    const char* const values[] = {"-1", "4294967295", "99999999999", "12ab", "SCENE ", "scene", "\xff\xfe"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        // The same damaged text goes into the function and into parameter 2, so neither field can
        // rescue the other.
        for (const char* path : {"UserDefinedKeys/Bank/Key/Function", "UserDefinedKeys/Bank/Key/Parameter2"}) {
            ASSERT_EQ(memory->set(15, path, HVariant(v, static_cast<int>(std::strlen(v)) + 1), {0, 0, 0, 0}), 0u);
        }
        const UserDefinedStoredAssignment stored = read(UserDefinedControl::Key, 0, 0);
        QString f;
        QString p1;
        QString p2;
        ZORVAN::userDefinedAssignmentLabels(UserDefinedControl::Key, stored, &f, &p1, &p2);
        EXPECT_EQ(f, QStringLiteral("No Assign"));
        EXPECT_TRUE(p1.isEmpty());
        EXPECT_TRUE(p2.isEmpty());
        // Starts at 0, a valid position, to prove that a refused lookup writes -1. The two null
        // pointers show that unwanted results can be left out.
        int rf = 0;
        EXPECT_FALSE(ZORVAN::userDefinedAssignmentIndices(UserDefinedControl::Key, stored, &rf, nullptr, nullptr));
        EXPECT_EQ(rf, -1);
    }
}

// The stereo-input ducker's key-in source in the memory holds only values
// naming another channel: its default is CH1 and the range ends at AUX8.
TEST_P(UserDefinedStoreTest, DuckerKeyInSourceOfTheMemoryNamesAChannel)
{
    const ZORVAN::ZorvanChInfo stIn(ZORVAN::ZorvanChInfo::kStIn, 1);
    const char* path = "StInChannel/Ducker/KeyIn_QZ/Source";
    // Reads the memory anew on each call, so the checks after a set see what was really kept and
    // not the value passed in.
    auto readSource = [&] { return static_cast<std::uint32_t>(memory->get(0, path, {1, 0, 0, 0}).toInt()); };
    EXPECT_EQ(ZORVAN::KeyInSourceNames::sourceText(stIn, readSource()), QStringLiteral("CH1"));
    // The upper end of the range, which must still be accepted and named.
    const std::uint32_t aux8 = ZORVAN::KeyInSourceNames::makeValue(1, 5, 40);
    ASSERT_EQ(memory->set(0, path, HVariant(aux8), {1, 0, 0, 0}), 0u);
    EXPECT_EQ(ZORVAN::KeyInSourceNames::sourceText(stIn, readSource()), QStringLiteral("AUX8"));
    // A class-0 value is outside the parameter's range.
    (void)memory->set(0, path, HVariant(ZORVAN::KeyInSourceNames::makeValue(0, 5, 0)), {1, 0, 0, 0});
    // The result of the set above is ignored on purpose: whether the value is refused or
    // corrected, what counts is what the memory holds afterwards.
    const std::uint32_t now = readSource();
    // The class sits in the top byte, so shifting by 24 bits leaves it alone; it must still be 1
    // after the attempt to write class 0.
    EXPECT_EQ(now >> 24, 1u);
    EXPECT_FALSE(ZORVAN::KeyInSourceNames::sourceText(stIn, now).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Models, UserDefinedStoreTest, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<Model>& p) {
                             // The shortened name is for the test's title, which may not hold a
                             // hyphen; the memory is still created with the name QZ-RACK.
                             return std::string(p.param.name == std::string("QZ-RACK") ? "QZRACK" : p.param.name);
                         });

}  // namespace udtest_store

// The function picker's choice: where stored assignments open on every
// model (monitor sources of the other model, Page Change bookmarks, scene
// numbers, texts the tables do not know), what a chosen function or
// parameter resets, positions the lists do not offer, and that only a
// choice the user made is stored.

#include "UserDefined/ZorvanUserDefinedChoice.h"

#include "ZorvanProductInfo.h"

#include <gtest/gtest.h>

namespace udtest_choice {

using ZORVAN::UserDefinedChoice;
using ZORVAN::UserDefinedControl;
using ZORVAN::UserDefinedStoredAssignment;
using ZORVAN::ZorvanProductInfo;

// Each test puts the program on one model, builds the option lists for it and then drives a
// UserDefinedChoice the way the picker does. position() places the choice from stored texts and
// reports whether they were known, and the choose calls then move it as a user would. The checks
// read the positions and name lists back and ask storesOnDone() whether the result would be
// written. The model and the built lists outlive a single test, so onModel() has to run before a
// choice is positioned and TearDown() undoes both.
class UserDefinedChoiceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        (void)ZORVAN::releaseUserDefinedChannelLists();
        (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6);
    }
    // The model is set before the lists are built because their contents follow the model's
    // channels. A failed ASSERT here leaves this helper alone; the calling test still runs on.
    static void onModel(std::uint32_t model)
    {
        ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(model), 0u);
        ASSERT_EQ(ZORVAN::buildUserDefinedChannelLists(), 0u);
        ASSERT_EQ(ZORVAN::buildUserDefinedKnobLists(), 0u);
    }
};

struct OpenRow {
    const char* name;
    std::uint32_t model;
    UserDefinedControl control;
    const char* function;
    const char* parameter1;
    const char* parameter2;
    // Expected positions of the function, parameter 1 and parameter 2; 0, 0, 0 is also where texts
    // that match nothing open.
    int f, p1, p2;
    bool known;
};

TEST_F(UserDefinedChoiceTest, StoredAssignmentsOpenAtTheirPositionsOrAtNoAssign)
{
    const std::uint32_t qz6 = ZorvanProductInfo::kModelQZ6;
    const std::uint32_t rack = ZorvanProductInfo::kModelQZRack;
    const std::uint32_t qz2 = ZorvanProductInfo::kModelQZ2;
    // The same stored text can open at different positions: USB 33/34 is option 4 on the QZ6 but 3
    // on the QZ-RACK, whose source list is one shorter. ST IN and ST IN 1 stand for each other
    // across models, so both open at 2. Scene numbers run on through the banks, so B07 is 100 + 7
    // = 107.
    const OpenRow rows[] = {
        {"monitor source on QZ6", qz6, UserDefinedControl::Key, "MONITOR", "SOURCE SELECT", "USB 33/34", 10, 1, 4, true},
        {"monitor source on QZ-RACK", rack, UserDefinedControl::Key, "MONITOR", "SOURCE SELECT", "USB 33/34", 10, 1, 3,
         true},
        {"ST IN 1 read on QZ-RACK", rack, UserDefinedControl::FootSwitch, "MONITOR", "SOURCE SELECT", "ST IN 1", 11, 1,
         2, true},
        {"ST IN read on QZ6", qz6, UserDefinedControl::Key, "MONITOR", "SOURCE SELECT", "ST IN", 10, 1, 2, true},
        {"knob pan", qz2, UserDefinedControl::Knob, "SELECTED CH", "PAN", "", 5, 11, 0, true},
        {"bookmark with SEL keeps option 0", qz6, UserDefinedControl::FootSwitch, "PAGE CHANGE", "BOOKMARK SEL",
         "1073741825", 14, 1, 0, true},
        {"bookmark with SEL and no code", rack, UserDefinedControl::Key, "PAGE CHANGE", "BOOKMARK SEL", "junk", 13, 1,
         0, true},
        {"scene B07", qz6, UserDefinedControl::Key, "SCENE", "D RECALL STORE", "B07", 15, 6, 107, true},
        {"nothing stored", qz6, UserDefinedControl::Knob, "", "", "", 0, 0, 0, true},
        {"unknown function", qz6, UserDefinedControl::Key, "FADER FLIP", "", "", 0, 0, 0, false},
        {"known function, unknown parameter 1", qz6, UserDefinedControl::Key, "SCENE", "JUMP", "", 0, 0, 0, false},
        {"known pair, unknown parameter 2", rack, UserDefinedControl::FootSwitch, "EFFECT", "BYPASS", "FX 9", 0, 0, 0,
         false},
        {"declared effect option without a text", qz6, UserDefinedControl::Key, "EFFECT", "BYPASS", "", 0, 0, 0, false},
        {"lower case", qz6, UserDefinedControl::Key, "scene", "inc", "", 0, 0, 0, false},
        {"knob without Page Change", qz6, UserDefinedControl::Knob, "PAGE CHANGE", "BOOKMARK SEL", "", 0, 0, 0, false},
        {"bytes outside ASCII", qz6, UserDefinedControl::Key, "\xc3\xa9\xff", "\x01", "\x7f", 0, 0, 0, false},
    };
    // Positioning on this text first makes each row start from a refused reading, so the row's own
    // position() has to set both the positions and the known flag anew.
    const QString longText(4096, QLatin1Char('S'));
    for (const OpenRow& row : rows) {
        SCOPED_TRACE(row.name);
        onModel(row.model);
        UserDefinedChoice choice(row.control);
        EXPECT_FALSE(choice.position({longText, longText, longText, longText}));
        // fromLatin1 turns every byte into one character, so the row with bytes outside ASCII
        // arrives as three characters and not as a decoding error.
        const UserDefinedStoredAssignment stored{QString::fromLatin1(row.function), QString::fromLatin1(row.parameter1),
                                                 QString::fromLatin1(row.parameter2), QStringLiteral("x")};
        EXPECT_EQ(choice.position(stored), row.known);
        EXPECT_EQ(choice.function(), row.f);
        EXPECT_EQ(choice.parameter1(), row.p1);
        EXPECT_EQ(choice.parameter2(), row.p2);
        // The flag is what tells an empty assignment from an unreadable one: both open at 0, 0, 0,
        // but the first is known and the second is not.
        EXPECT_EQ(choice.known(), row.known);
        EXPECT_FALSE(choice.chosen());
        EXPECT_FALSE(choice.storesOnDone());
        // Holds for the unknown rows too: the fallback position 0 must be an entry that each list
        // really has.
        EXPECT_LT(choice.function(), choice.functionNames().size());
        EXPECT_LT(choice.parameter1(), choice.parameter1Names().size());
        EXPECT_LT(choice.parameter2(), choice.parameter2Names().size());
    }
}

TEST_F(UserDefinedChoiceTest, AFunctionResetsTheParametersAndIsStored)
{
    onModel(ZorvanProductInfo::kModelQZ6);
    UserDefinedChoice choice(UserDefinedControl::Key);
    ASSERT_TRUE(choice.position({QStringLiteral("SCENE"), QStringLiteral("D RECALL STORE"), QStringLiteral("B07"), {}}));
    // Parameter 1 stood at 6 and parameter 2 at 107. Effect has one parameter 1 and eight options,
    // so positions kept from Scene would lie outside both lists.
    ASSERT_TRUE(choice.chooseFunction(6));  // Effect
    EXPECT_EQ(choice.parameter1(), 0);
    EXPECT_EQ(choice.parameter2(), 0);
    EXPECT_EQ(choice.parameter1Names(), QStringList{QStringLiteral("Bypass")});
    EXPECT_EQ(choice.parameter2Names().value(0), QStringLiteral("FX 1"));
    EXPECT_EQ(choice.parameter2Names().size(), 8);
    EXPECT_TRUE(choice.storesOnDone());
    // Recorder: Transport and Play/Pause.
    ASSERT_TRUE(choice.chooseFunction(14));
    EXPECT_EQ(choice.parameter1Names().value(choice.parameter1()), QStringLiteral("Transport"));
    EXPECT_EQ(choice.parameter2Names().value(choice.parameter2()), QStringLiteral("Play/Pause"));
    // Scene, Direct Recall/Store: parameter 2 goes back to A00.
    ASSERT_TRUE(choice.chooseFunction(15));
    ASSERT_TRUE(choice.chooseParameter1(6));
    ASSERT_TRUE(choice.chooseParameter2(150));
    // Choosing the parameter 1 that is already shown still counts as a choice and takes parameter
    // 2 from 150 back to 0.
    ASSERT_TRUE(choice.chooseParameter1(6));
    EXPECT_EQ(choice.parameter2(), 0);
}

TEST_F(UserDefinedChoiceTest, PositionsTheListsDoNotOfferChangeNothing)
{
    onModel(ZorvanProductInfo::kModelQZRack);
    UserDefinedChoice choice(UserDefinedControl::FootSwitch);
    ASSERT_TRUE(choice.position({QStringLiteral("EFFECT"), QStringLiteral("BYPASS"), QStringLiteral("INS FX 2"), {}}));
    // One below the first entry, one too high for all three lists, one far too high, and the
    // smallest int. The last is written as a subtraction because 2147483648 does not fit an int.
    const int unchanged[] = {-1, 18, 1 << 30, -2147483647 - 1};
    for (int i : unchanged) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(choice.chooseFunction(i));
        EXPECT_FALSE(choice.chooseParameter1(i));
        EXPECT_FALSE(choice.chooseParameter2(i));
    }
    // Ten effect options are declared, eight have a text.
    EXPECT_FALSE(choice.chooseParameter2(8));
    EXPECT_FALSE(choice.chooseParameter1(1));
    EXPECT_EQ(choice.function(), 7);
    EXPECT_EQ(choice.parameter1(), 0);
    EXPECT_EQ(choice.parameter2(), 3);
    // Refused calls do not count as a choice by the user, so the picker is still as untouched as
    // after position().
    EXPECT_FALSE(choice.chosen());
    // The monitor sources of the QZ-RACK end at index 4.
    ASSERT_TRUE(choice.chooseFunction(11));
    ASSERT_TRUE(choice.chooseParameter1(1));
    EXPECT_TRUE(choice.chooseParameter2(4));
    // Position 5 exists on the models with six sources, so the limit has to come from the current
    // model's list.
    EXPECT_FALSE(choice.chooseParameter2(5));
}

TEST_F(UserDefinedChoiceTest, AChannelOptionNeedsItsListBuilt)
{
    // onModel() builds the lists and the release after it empties them again, which leaves the
    // model set but no channel to offer.
    onModel(ZorvanProductInfo::kModelQZ4);
    (void)ZORVAN::releaseUserDefinedChannelLists();
    UserDefinedChoice choice(UserDefinedControl::Key);
    EXPECT_FALSE(choice.position({QStringLiteral("CH ON"), QStringLiteral("SPECIFIC CH"), QStringLiteral("0"), {}}));
    // The function is accepted even though its parameter 2 list is empty. With no valid option to
    // write, storesOnDone() stays false although the user has chosen.
    ASSERT_TRUE(choice.chooseFunction(3));  // CH ON: no channel to offer
    EXPECT_TRUE(choice.parameter2Names().isEmpty());
    EXPECT_FALSE(choice.storesOnDone());
}

}  // namespace udtest_choice

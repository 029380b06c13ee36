// The assignment tables of the foot switch, keys and knobs: functions,
// options, validation and the texts a choice stores.

#include "UserDefined/ZorvanUserDefined.h"

#include "ZorvanProductInfo.h"
#include "ZorvanUserDefinedKey.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace udtest_tables {

using ZORVAN::Util_userDefinedCore;
using ZORVAN::Util_userDefinedFootSwitch;
using ZORVAN::Util_userDefinedKey;
using ZORVAN::Util_userDefinedKnob;

// The three accessors return the common base type, so a test can put &foot(), &keys() and &knobs()
// in one list and run the same checks on each kind.
const Util_userDefinedCore& foot() { return Util_userDefinedFootSwitch::instance(); }
const Util_userDefinedCore& keys() { return Util_userDefinedKey::instance(); }
const Util_userDefinedCore& knobs() { return Util_userDefinedKnob::instance(); }

// Walks up from index 0 and stops at the first index the kind calls invalid, so it relies on the
// valid indices being contiguous. The comparison is exact. The empty key finds function 0, the "No
// Assign" entry, while an unknown key gives -1, which callers have to rule out before using the
// result as an index.
int functionOf(const Util_userDefinedCore& kind, const char* key)
{
    for (int f = 0; kind.isValidFunction(f); ++f) {
        if (kind.functionKey(f) == QLatin1String(key)) {
            return f;
        }
    }
    return -1;
}

// Same walk over the options of function f. A function without parameters still has option 0 with
// an empty key, so looking up "" there gives 0 and not -1.
int parameter1Of(const Util_userDefinedCore& kind, int f, const char* key)
{
    for (int p = 0; kind.isValidParameter1(f, p); ++p) {
        if (kind.parameter1Key(f, p) == QLatin1String(key)) {
            return p;
        }
    }
    return -1;
}

class UserDefinedTablesTest : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so no table is checked under an
    // unknown model. The option lists depend on the model: the rack model, for example, offers
    // fewer monitor sources.
    void SetUp() override { ASSERT_EQ(ZORVAN::ZorvanProductInfo::getInstance().setModel(1), 0u); }
    void TearDown() override { (void)ZORVAN::releaseUserDefinedChannelLists(); }
};

TEST_F(UserDefinedTablesTest, FunctionRangesDifferByKind)
{
    struct Row {
        int function;
        bool foot, key, knob;
    };
    // The rows sit on both sides of each upper end. Valid indices run from 0 to 6 for the knobs,
    // to 15 for the keys and to 17 for the foot switch, so 7, 16 and 18 are the first ones
    // refused. The last row is the largest int.
    const Row rows[] = {{-1, false, false, false}, {0, true, true, true},    {6, true, true, true},
                        {7, true, true, false},    {15, true, true, false},  {16, true, false, false},
                        {17, true, false, false},  {18, false, false, false}, {0x7fffffff, false, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.function);
        EXPECT_EQ(foot().isValidFunction(r.function), r.foot);
        EXPECT_EQ(keys().isValidFunction(r.function), r.key);
        EXPECT_EQ(knobs().isValidFunction(r.function), r.knob);
    }
    // The name lists are as long as the valid ranges: 18 names for indices 0 to 17, and 16 names
    // for 0 to 15.
    EXPECT_EQ(foot().functionNames().size(), 18);
    EXPECT_EQ(keys().functionNames().size(), 16);
    const QStringList knobNames = knobs().functionNames();
    EXPECT_EQ(knobNames, (QStringList{"No Assign", "Brightness", "CH Level", "CH Select", "Monitor Level",
                                      "Selected CH", "RTA Offset"}));
    // Function 0 is the unassigned state in every kind: it has a shown name but stores an empty
    // key. It has only parameter 1 option 0, so asking for the parameter 2 provider of option 1
    // gives null, as does a negative function index.
    for (const Util_userDefinedCore* kind : {&foot(), &keys(), &knobs()}) {
        EXPECT_TRUE(kind->functionKey(0).isEmpty());
        EXPECT_EQ(kind->functionNames().first(), QStringLiteral("No Assign"));
        EXPECT_TRUE(kind->functionKey(-1).isEmpty());
        EXPECT_EQ(kind->parameter1Provider(-1), nullptr);
        EXPECT_EQ(kind->parameter2Provider(0, 1), nullptr);
    }
    EXPECT_TRUE(foot().functionKey(18).isEmpty());
    // The foot switch has two functions the keys lack. CLEAR CUE at 5 pushes CUE to 6, whereas CUE
    // is 5 on the keys, and TAP TEMPO comes last at 17. An index is therefore meaningful only
    // together with its kind; the stored key is what carries over.
    EXPECT_EQ(foot().functionKey(17), QStringLiteral("TAP TEMPO"));
    EXPECT_EQ(foot().functionKey(5), QStringLiteral("CLEAR CUE"));
    EXPECT_EQ(functionOf(keys(), "CLEAR CUE"), -1);
    EXPECT_EQ(functionOf(keys(), "TAP TEMPO"), -1);
    EXPECT_EQ(functionOf(keys(), "CUE"), 5);
    EXPECT_EQ(functionOf(foot(), "CUE"), 6);
}

TEST_F(UserDefinedTablesTest, FunctionsWithoutParametersStoreTwoEmptyTexts)
{
    // The pair {&foot(), ""} stands for "No Assign", which has to behave like any other function
    // without parameters.
    const std::pair<const Util_userDefinedCore*, const char*> cases[] = {
        {&foot(), "HELP"}, {&keys(), "HELP"}, {&foot(), "TAP TEMPO"}, {&foot(), ""}, {&knobs(), "MONITOR LEVEL"},
        {&knobs(), "RTA OFFSET"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        const int f = functionOf(*c.first, c.second);
        ASSERT_GE(f, 0);
        // Having no parameter is modelled as one option with an empty text at each level. Position
        // 0 is valid and stores "", and position 1 is already out of range.
        EXPECT_TRUE(c.first->isValidParameter1(f, 0));
        EXPECT_FALSE(c.first->isValidParameter1(f, 1));
        EXPECT_TRUE(c.first->isValidParameter2(f, 0, 0));
        EXPECT_FALSE(c.first->isValidParameter2(f, 0, 1));
        EXPECT_FALSE(c.first->isValidParameter2(f, 0, -1));
        EXPECT_TRUE(c.first->parameter1Key(f, 0).isEmpty());
        EXPECT_TRUE(c.first->parameter2Key(f, 0, 0).isEmpty());
        // The provider pointers are fetched first and then called: the parameter 1 provider takes
        // the function index, and the parameter 2 provider is given 0 here. Both return a list
        // holding one empty string, not an empty list, so the list length agrees with the single
        // valid position.
        EXPECT_EQ(c.first->parameter1Provider(f)(f), QStringList{QString()});
        EXPECT_EQ(c.first->parameter2Provider(f, 0)(0), QStringList{QString()});
    }
}

TEST_F(UserDefinedTablesTest, SceneNumbersAreStoredAsTheirText)
{
    for (const Util_userDefinedCore* kind : {&foot(), &keys()}) {
        const int f = functionOf(*kind, "SCENE");
        const int p1 = parameter1Of(*kind, f, "D RECALL STORE");
        ASSERT_GE(p1, 0);
        // The position maps to a letter for each hundred and two digits for the rest: 5 is A05,
        // 100 is B00 and 199 is B99. Position 200 is the first one refused and has no text.
        EXPECT_EQ(kind->parameter2Key(f, p1, 0), QStringLiteral("A00"));
        EXPECT_EQ(kind->parameter2Key(f, p1, 5), QStringLiteral("A05"));
        EXPECT_EQ(kind->parameter2Key(f, p1, 100), QStringLiteral("B00"));
        EXPECT_EQ(kind->parameter2Key(f, p1, 199), QStringLiteral("B99"));
        EXPECT_TRUE(kind->isValidParameter2(f, p1, 199));
        EXPECT_FALSE(kind->isValidParameter2(f, p1, 200));
        EXPECT_TRUE(kind->parameter2Key(f, p1, 200).isEmpty());
        EXPECT_EQ(kind->parameter2Provider(f, p1)(0).size(), 200);
        // The other scene options have no parameter 2.
        EXPECT_FALSE(kind->isValidParameter2(f, parameter1Of(*kind, f, "INC RECALL"), 1));
    }
}

TEST_F(UserDefinedTablesTest, MuteMasterOffersSixOptionsOnTheFootSwitchFourOnTheKeys)
{
    // The function index is looked up per kind, because MUTE MASTER need not sit at the same place
    // in both tables.
    const int ff = functionOf(foot(), "MUTE MASTER");
    const int kf = functionOf(keys(), "MUTE MASTER");
    EXPECT_EQ(foot().parameter1Count(ff), 6);
    EXPECT_EQ(keys().parameter1Count(kf), 4);
    // The keys leave out the first two options, so their positions are two lower: GROUP 3 is 2 on
    // the foot switch and 0 on the keys. GROUP 6 is then position 3 on the keys, and 4 is past the
    // end.
    EXPECT_EQ(foot().parameter1Key(ff, 2), QStringLiteral("GROUP 3"));
    EXPECT_EQ(keys().parameter1Key(kf, 0), QStringLiteral("GROUP 3"));
    EXPECT_EQ(keys().parameter1Key(kf, 3), QStringLiteral("GROUP 6"));
    EXPECT_TRUE(keys().parameter1Key(kf, 4).isEmpty());
    // The provider gives the shown texts, which differ from the stored keys: "GROUP 3" is stored
    // and "MUTE GROUP 3" is shown.
    EXPECT_EQ(foot().parameter1Provider(ff)(ff),
              (QStringList{"MUTE 1 (INPUT)", "MUTE 2 (FX)", "MUTE GROUP 3", "MUTE GROUP 4", "MUTE GROUP 5",
                           "MUTE GROUP 6"}));
    EXPECT_EQ(keys().parameter1Provider(kf)(kf).size(), 4);
    // A provider called with an index outside the kind yields nothing.
    EXPECT_TRUE(keys().parameter1Provider(kf)(40).isEmpty());
}

TEST_F(UserDefinedTablesTest, EffectBypassValidatesOnlyTheEightListedUnits)
{
    for (const Util_userDefinedCore* kind : {&foot(), &keys()}) {
        const int f = functionOf(*kind, "EFFECT");
        ASSERT_GE(f, 0);
        // The count is larger than the number of valid positions. Only 0 to 7 validate, so code
        // that loops up to count must still ask isValidParameter2 and will meet empty texts at 8
        // and 9.
        EXPECT_EQ(kind->parameter2Info(f, 0)->count, 10);
        EXPECT_EQ(kind->parameter2Key(f, 0, 0), QStringLiteral("FX 1"));
        EXPECT_EQ(kind->parameter2Key(f, 0, 7), QStringLiteral("INS FX 6"));
        EXPECT_TRUE(kind->isValidParameter2(f, 0, 7));
        // The last value is the smallest int, written as a subtraction because 2147483648 does not
        // fit an int literal.
        for (int p2 : {8, 9, 10, -1, -2147483647 - 1}) {
            SCOPED_TRACE(p2);
            EXPECT_FALSE(kind->isValidParameter2(f, 0, p2));
            EXPECT_TRUE(kind->parameter2Key(f, 0, p2).isEmpty());
        }
    }
}

TEST_F(UserDefinedTablesTest, NegativeAndOutOfRangeIndicesGiveEmptyTexts)
{
    for (const Util_userDefinedCore* kind : {&foot(), &keys(), &knobs()}) {
        // The range starts below zero and runs past the foot switch's last function, 17, so valid
        // and invalid functions are both combined with bad parameters. 250 lies beyond the 200
        // scene positions, and 13 is the first option past the 13 of the knobs' Selected CH.
        for (int f = -2; f < 20; ++f) {
            for (int p1 : {-1, 0, 1, 13, 100}) {
                for (int p2 : {-1000, -1, 250}) {
                    EXPECT_TRUE(kind->parameter2Key(f, p1, p2).isEmpty()) << f << " " << p1 << " " << p2;
                    EXPECT_FALSE(kind->isValidParameter2(f, p1, p2));
                }
                // For an invalid option the provider pointer is null, so a caller has to test it
                // before calling through it.
                if (!kind->isValidParameter1(f, p1)) {
                    EXPECT_TRUE(kind->parameter1Key(f, p1).isEmpty());
                    EXPECT_EQ(kind->parameter2Provider(f, p1), nullptr);
                }
            }
        }
    }
}

TEST_F(UserDefinedTablesTest, ListedOptionsStoreTheirText)
{
    struct Row {
        const char* function;
        const char* parameter1;
        QStringList texts;
    };
    // The order of the texts matters, since a text's place in the list is its parameter 2
    // position. The MONITOR row holds for the model set in SetUp; the rack model lists a single
    // "ST IN".
    const Row rows[] = {
        {"AUTOMIXER", "BYPASS", {"Group a", "Group b"}},
        {"EQ", "BAND SELECT", {"HPF", "LPF", "Low", "Low-Mid", "High-Mid", "High"}},
        {"RECORDER", "TRANSPORT", {"Play/Pause", "Stop", "Next", "Previous", "Rec", "Auto Rec", "Rec & Start"}},
        {"MONITOR", "SOURCE SELECT", {"STEREO", "SUB", "ST IN 1", "ST IN 2", "USB 33/34", "Playback"}},
    };
    for (const Util_userDefinedCore* kind : {&foot(), &keys()}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.function);
            const int f = functionOf(*kind, r.function);
            const int p1 = parameter1Of(*kind, f, r.parameter1);
            ASSERT_GE(p1, 0);
            EXPECT_EQ(kind->parameter2Provider(f, p1)(0), r.texts);
            for (int i = 0; i < r.texts.size(); ++i) {
                EXPECT_TRUE(kind->isValidParameter2(f, p1, i));
                EXPECT_EQ(kind->parameter2Key(f, p1, i), r.texts.at(i));
            }
            // The list size is the first position past the end, so this ties validation to the
            // length of the list that is shown.
            EXPECT_FALSE(kind->isValidParameter2(f, p1, static_cast<int>(r.texts.size())));
        }
    }
}

TEST_F(UserDefinedTablesTest, PageChangeBookmarkWithSelIsExactOnFootSwitchAndKeysOnly)
{
    const QString page = QStringLiteral("PAGE CHANGE");
    const QString sel = QStringLiteral("BOOKMARK SEL");
    // Both texts must match exactly, including case, and plain "BOOKMARK" does not count. The
    // knobs answer false even for the exact pair, having no PAGE CHANGE function.
    EXPECT_TRUE(foot().isBookmarkWithSel(page, sel));
    EXPECT_TRUE(keys().isBookmarkWithSel(page, sel));
    EXPECT_FALSE(knobs().isBookmarkWithSel(page, sel));
    EXPECT_FALSE(keys().isBookmarkWithSel(QStringLiteral("Page Change"), sel));
    EXPECT_FALSE(keys().isBookmarkWithSel(page, QStringLiteral("BOOKMARK sel")));
    EXPECT_FALSE(foot().isBookmarkWithSel(page, QStringLiteral("BOOKMARK")));
    const int f = functionOf(keys(), "PAGE CHANGE");
    const QString name = keys().parameter1Provider(f)(f).at(1);
    EXPECT_EQ(name, QStringLiteral("Bookmark with \"SEL\""));
    // The quotation marks belong to the shown text: 8 + 1 + 4 + 1 + 5 characters make 19.
    EXPECT_EQ(name.size(), 19);
}

TEST_F(UserDefinedTablesTest, KnobOptions)
{
    const int selected = functionOf(knobs(), "SELECTED CH");
    // Positions run from 0 to 12. Position 11 again shows stored key and shown text differing:
    // "PAN" is stored, "Pan/BAL" is displayed.
    EXPECT_EQ(knobs().parameter1Count(selected), 13);
    EXPECT_EQ(knobs().parameter1Key(selected, 11), QStringLiteral("PAN"));
    EXPECT_EQ(knobs().parameter1Provider(selected)(selected).at(11), QStringLiteral("Pan/BAL"));
    const int brightness = functionOf(knobs(), "BRIGHTNESS");
    EXPECT_EQ(knobs().parameter1Count(brightness), 4);
    EXPECT_EQ(knobs().parameter1Key(brightness, 3), QStringLiteral("CH COLOR"));
    const int select = functionOf(knobs(), "CH SELECT");
    EXPECT_EQ(knobs().parameter1Key(select, 0), QStringLiteral("INC/DEC"));
    // The knob no-option list is a list of its own: a key provider call in
    // between leaves it as it was.
    const QStringList& empty = knobs().parameter2Provider(select, 0)(0);
    (void)keys().parameter2Provider(functionOf(keys(), "EQ"), 0)(0);
    EXPECT_EQ(empty, QStringList{QString()});
}

// Every function and parameter-1 key these tables offer on the keys and the
// foot switch is one the key manager turns into a key, and every row of the
// key manager is offered (apart from the ALL MUTE variant it keeps for the
// console's own panel).
TEST_F(UserDefinedTablesTest, OfferedKeysAreTheKeyManagersVocabulary)
{
    std::uint32_t count = 0;
    const ZORVAN::UDKeyFunctionRow* rows = ZORVAN::getUDKeyFunctionTable(&count);
    // Sets make the comparison independent of table order and merge what the foot switch and the
    // keys both offer.
    std::set<std::pair<std::string, std::string>> manager;
    for (std::uint32_t i = 0; i < count; ++i) {
        manager.emplace(rows[i].function, rows[i].parameter1);
    }
    std::set<std::pair<std::string, std::string>> offered;
    for (const Util_userDefinedCore* kind : {&foot(), &keys()}) {
        // Starts at 1 to leave out "No Assign", whose empty function key would add a pair that is
        // no real assignment.
        for (int f = 1; kind->isValidFunction(f); ++f) {
            // A function without parameters still passes through once, with p = 0, and contributes
            // its key paired with "".
            for (int p = 0; kind->isValidParameter1(f, p); ++p) {
                offered.emplace(kind->functionKey(f).toStdString(), kind->parameter1Key(f, p).toStdString());
            }
        }
    }
    offered.erase({"TAP TEMPO", ""});  // handled by the tempo view, not by a key object
    manager.erase({"MUTE MASTER", "ALL MUTE"});
    // Equality works in both directions: it fails for an offered pair the manager does not know
    // and for a manager row that neither kind offers. Changing one table therefore means changing
    // the other or the exceptions above.
    EXPECT_EQ(offered, manager);
}

}  // namespace udtest_tables

// The channel option lists of the user-defined controls on every model:
// contents, hanging into the tables, rebuilding, release and a failed
// allocation.

#include "UserDefined/ZorvanUserDefined.h"

#include "ZorvanProductInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace udtest_lists {

using ZORVAN::UserDefinedNameEntry;
using ZORVAN::Util_userDefinedCore;
using ZORVAN::Util_userDefinedFootSwitch;
using ZORVAN::Util_userDefinedKey;
using ZORVAN::Util_userDefinedKnob;
using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanProductInfo;

// The builders are checked in two ways on each model in kModels: called directly, where they fill
// an array of name and key entries, and through the tables, where offered() asks a provider for
// the names shown to the user. The key of an entry is the channel code as decimal text, which
// codeText() recomputes for comparison. The model has to be set before anything is built, and a
// change of model needs a new build. Allocation goes through a replaceable hook, so the tests can
// make chosen builds run out of memory.
struct Model {
    const char* name;
    std::uint32_t code;
    int inputs;  // both input blocks
};
const Model kModels[] = {{"QZ6", ZorvanProductInfo::kModelQZ6, 40},
                         {"QZ4", ZorvanProductInfo::kModelQZ4, 40},
                         {"QZ2", ZorvanProductInfo::kModelQZ2, 32},
                         {"QZ-RACK", ZorvanProductInfo::kModelQZRack, 32}};

// Copies the texts out, so the returned list stays usable after the array is rebuilt or freed. A
// count of 0 never touches the pointer, which may then be null.
QStringList names(const UserDefinedNameEntry* entries, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        out.append(QString::fromLatin1(entries[i].name));
    }
    return out;
}

// The text an entry's key must hold, for example the code of input index 7 for the eighth
// automixer channel.
QString codeText(std::int32_t kind, std::int32_t index)
{
    return QString::number(ZorvanChInfo(kind, index).encode());
}

// The list a kind's (function, parameter 1) offers, from its provider.
QStringList offered(const Util_userDefinedCore& kind, const char* function, const char* parameter1)
{
    // Walks both levels by key until the first index that is not valid, so a function or parameter
    // is found wherever the model's table has it.
    for (int f = 0; kind.isValidFunction(f); ++f) {
        if (kind.functionKey(f) != QLatin1String(function)) {
            continue;
        }
        for (int p = 0; kind.isValidParameter1(f, p); ++p) {
            if (kind.parameter1Key(f, p) == QLatin1String(parameter1)) {
                return kind.parameter2Provider(f, p)(0);
            }
        }
    }
    // A pair that is not in the tables is recorded as a failure. Without it, the empty list
    // returned here would satisfy the checks that expect no options.
    ADD_FAILURE() << function << " / " << parameter1;
    return {};
}

class UserDefinedListsTest : public ::testing::TestWithParam<Model> {
protected:
    // Sets the model but builds nothing, so a test can look at the tables before the first build.
    void SetUp() override { ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(GetParam().code), 0u); }
    void TearDown() override
    {
        // Must be undone even when a test fails halfway: the hook is shared by the whole process,
        // and the next test's builds need memory again.
        ZORVAN::setUserDefinedEntryAllocator(nullptr);
        (void)ZORVAN::releaseUserDefinedChannelLists();
        (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6);
    }
};

TEST_P(UserDefinedListsTest, ListsFollowTheModelsChannels)
{
    const Model& model = GetParam();
    // The same two variables pass through all the builders below, so each check has to be made, or
    // the names copied, before the next build.
    UserDefinedNameEntry* entries = nullptr;
    int count = 0;

    ASSERT_EQ(ZORVAN::buildAutomixerChannelList(&entries, &count), 0u);
    ASSERT_EQ(count, 8);
    EXPECT_EQ(names(entries, count), (QStringList{"CH 1", "CH 2", "CH 3", "CH 4", "CH 5", "CH 6", "CH 7", "CH 8"}));
    EXPECT_EQ(QString::fromLatin1(entries[7].key), codeText(ZorvanChInfo::kInput, 7));

    ASSERT_EQ(ZORVAN::buildChannelPairList(&entries, &count), 0u);
    QStringList pair = names(entries, count);
    EXPECT_EQ(pair.at(0), QStringLiteral("CH 1"));
    // Positions in the list follow from the input count: with 40 inputs, CH 40 is entry 39 and ST
    // IN 1 is entry 40.
    EXPECT_EQ(pair.at(model.inputs - 1), QStringLiteral("CH %1").arg(model.inputs));
    EXPECT_EQ(pair.at(model.inputs), QStringLiteral("ST IN 1"));
    EXPECT_EQ(pair.at(model.inputs + 1), QStringLiteral("ST IN 2"));
    // Stereo inputs are numbered by side: index 0 is 1L, 1 is 1R and 2 is 2L. A pair entry carries
    // the code of its left side, so ST IN 2 has index 2, not 1.
    EXPECT_EQ(QString::fromLatin1(entries[model.inputs + 1].key), codeText(ZorvanChInfo::kStIn, 2));
    EXPECT_EQ(pair.at(model.inputs + 2), QStringLiteral("FX RTN 1"));
    EXPECT_TRUE(pair.contains(QStringLiteral("DCA 8")));
    EXPECT_TRUE(pair.contains(QStringLiteral("AUX 9/10")));
    EXPECT_TRUE(pair.contains(QStringLiteral("AUX 19/20")));
    // Compares the whole end of the list, so an extra or missing entry after the last AUX pair
    // fails too.
    EXPECT_EQ(pair.mid(pair.indexOf(QStringLiteral("AUX 19/20")) + 1),
              (QStringList{"STEREO", "SUB", "MATRIX 1", "MATRIX 2", "MATRIX 3", "MATRIX 4"}));
    // With 40 inputs, the first 32 lie in the first input block, so entry 32 (CH 33) restarts at
    // index 0 of the second block.
    if (model.inputs == 40) {
        EXPECT_EQ(QString::fromLatin1(entries[32].key), codeText(ZorvanChInfo::kInput2, 0));
    }

    ASSERT_EQ(ZORVAN::buildChannelSelectList(&entries, &count), 0u);
    const QStringList select = names(entries, count);
    EXPECT_EQ(select.at(model.inputs - 1), QStringLiteral("CH %1").arg(model.inputs));
    EXPECT_EQ(select.mid(model.inputs, 6),
              (QStringList{"ST IN 1L", "ST IN 1R", "ST IN 2L", "ST IN 2R", "FX RTN 1L", "FX RTN 1R"}));
    EXPECT_FALSE(select.contains(QStringLiteral("DCA 1")));
    // Here both sides have their own entry, so the entry after ST IN 1L carries index 1, the right
    // side.
    EXPECT_EQ(QString::fromLatin1(entries[model.inputs + 1].key), codeText(ZorvanChInfo::kStIn, 1));

    ASSERT_EQ(ZORVAN::buildOscillatorChannelList(&entries, &count), 0u);
    QStringList oscillator;
    // The oscillator list splits the AUX pairs into single buses: 20 AUX, STEREO L and R, and SUB
    // make 23 entries.
    for (int n = 1; n <= 20; ++n) {
        oscillator.append(QStringLiteral("AUX %1").arg(n));
    }
    oscillator << "STEREO L" << "STEREO R" << "SUB";
    EXPECT_EQ(names(entries, count), oscillator);

    ASSERT_EQ(ZORVAN::buildSendLevelList(&entries, &count), 0u);
    EXPECT_EQ(names(entries, count),
              (QStringList{"FX 1", "FX 2", "AUX 1", "AUX 2", "AUX 3", "AUX 4", "AUX 5", "AUX 6", "AUX 7", "AUX 8",
                           "AUX 9/10", "AUX 11/12", "AUX 13/14", "AUX 15/16", "AUX 17/18", "AUX 19/20", "SUB"}));
    EXPECT_EQ(QString::fromLatin1(entries[1].key), codeText(ZorvanChInfo::kFxRtn, 2));
    ZORVAN::freeUserDefinedList(&entries, &count);
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_P(UserDefinedListsTest, BuiltListsHangIntoTheTablesAndReleaseClearsThem)
{
    const bool rack = GetParam().code == ZorvanProductInfo::kModelQZRack;
    const Util_userDefinedCore& key = Util_userDefinedKey::instance();
    const Util_userDefinedCore& foot = Util_userDefinedFootSwitch::instance();
    const Util_userDefinedCore& knob = Util_userDefinedKnob::instance();
    // Nothing is built yet: the option exists in the table, but its provider gives an empty list.
    EXPECT_TRUE(offered(key, "CH ON", "SPECIFIC CH").isEmpty());

    ASSERT_EQ(ZORVAN::buildUserDefinedChannelLists(), 0u);
    ASSERT_EQ(ZORVAN::buildUserDefinedKnobLists(), 0u);
    EXPECT_EQ(offered(key, "AUTOMIXER", "SPECIFIC CH").size(), 8);
    const QStringList pairs = offered(key, "CH ON", "SPECIFIC CH");
    EXPECT_EQ(offered(foot, "CUE", "SPECIFIC CH"), pairs);
    EXPECT_EQ(offered(knob, "CH LEVEL", "SPECIFIC CH"), pairs);
    EXPECT_EQ(offered(key, "CH SELECT", "SPECIFIC CH").at(0), QStringLiteral("CH 1"));
    EXPECT_EQ(offered(foot, "OSCILLATOR", "SPECIFIC CH").size(), 23);
    EXPECT_EQ(offered(knob, "SELECTED CH", "SEND LEVEL").size(), 17);
    // The model's monitor sources and knob brightness options.
    const QStringList sources = offered(key, "MONITOR", "SOURCE SELECT");
    EXPECT_EQ(sources.size(), rack ? 5 : 6);
    EXPECT_EQ(sources.at(2), rack ? QStringLiteral("ST IN") : QStringLiteral("ST IN 1"));
    // The count in the description must change with the model together with the provider's list,
    // because it is the count that validity is judged by.
    EXPECT_EQ(key.parameter2Info(10, 1)->count, rack ? 5 : 6);
    EXPECT_EQ(knob.parameter1Count(1), rack ? 2 : 4);
    EXPECT_EQ(knob.parameter1Provider(1)(1).size(), rack ? 2 : 4);

    // A channel option stores the channel code.
    const int chSelect = 4;
    EXPECT_EQ(key.functionKey(chSelect), QStringLiteral("CH SELECT"));
    EXPECT_TRUE(key.isValidParameter2(chSelect, 2, 0));
    // What gets stored is the channel's code and not its position, so a stored assignment does not
    // depend on where the channel stands in the list.
    EXPECT_EQ(key.parameter2Key(chSelect, 2, 0), codeText(ZorvanChInfo::kInput, 0));
    const int last = static_cast<int>(offered(key, "CH SELECT", "SPECIFIC CH").size()) - 1;
    EXPECT_EQ(key.parameter2Key(chSelect, 2, last), codeText(ZorvanChInfo::kMatrix, 3));
    // The first position past the end is refused, and a negative one below gives an empty key
    // instead of reading before the array.
    EXPECT_FALSE(key.isValidParameter2(chSelect, 2, last + 1));
    EXPECT_TRUE(key.parameter2Key(chSelect, 2, -1).isEmpty());

    // Building again gives the same lists.
    ASSERT_EQ(ZORVAN::buildUserDefinedChannelLists(), 0u);
    EXPECT_EQ(offered(key, "CH ON", "SPECIFIC CH"), pairs);

    ASSERT_EQ(ZORVAN::releaseUserDefinedChannelLists(), 0u);
    struct Option {
        const Util_userDefinedCore* kind;
        int function, parameter1;
    };
    // The options filled from built channel lists, as function and parameter 1 positions in each
    // kind's table.
    const Option options[] = {{&key, 1, 1}, {&key, 3, 0}, {&key, 4, 2}, {&key, 5, 0},  {&key, 12, 1},
                              {&foot, 6, 0}, {&knob, 2, 0}, {&knob, 5, 10}};
    for (const Option& o : options) {
        SCOPED_TRACE(o.kind->functionKey(o.function).toStdString());
        const ZORVAN::UserDefinedParamInfo* info = o.kind->parameter2Info(o.function, o.parameter1);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->entries, nullptr);
        EXPECT_EQ(info->count, 0);
        // The provider itself stays callable after the release and answers with an empty list.
        EXPECT_TRUE(info->provider(0).isEmpty());
        EXPECT_FALSE(o.kind->isValidParameter2(o.function, o.parameter1, 0));
        EXPECT_TRUE(o.kind->parameter2Key(o.function, o.parameter1, 0).isEmpty());
    }
}

UserDefinedNameEntry* failingAllocator(std::size_t) { return nullptr; }

int g_allowedAllocations = 0;
// Grants as many arrays as g_allowedAllocations says and then refuses. The value is compared
// before it is lowered, so 1 gives one array and 0 gives none. It runs on below zero, so each use
// has to set it again.
UserDefinedNameEntry* countedAllocator(std::size_t count)
{
    if (g_allowedAllocations-- <= 0) {
        return nullptr;
    }
    // The trailing parentheses zero the entries, so unused bytes of a key or name are already
    // terminators.
    return new (std::nothrow) UserDefinedNameEntry[count]();
}

TEST_P(UserDefinedListsTest, FailedAllocationLeavesAListWithoutOptions)
{
    const Util_userDefinedCore& key = Util_userDefinedKey::instance();
    ASSERT_EQ(ZORVAN::buildUserDefinedChannelLists(), 0u);
    // Rebuilding when the first array (the automixer list) cannot be had: the
    // old list is gone, the description offers nothing; the others rebuild.
    ZORVAN::setUserDefinedEntryAllocator(countedAllocator);
    g_allowedAllocations = 0;
    EXPECT_EQ(ZORVAN::buildUserDefinedChannelLists(), 0x80000000u);
    const ZORVAN::UserDefinedParamInfo* automixer = key.parameter2Info(1, 1);
    EXPECT_EQ(automixer->count, 0);
    EXPECT_EQ(automixer->entries, nullptr);
    EXPECT_FALSE(key.isValidParameter2(1, 1, 0));
    EXPECT_TRUE(key.parameter2Key(1, 1, 7).isEmpty());
    EXPECT_TRUE(offered(key, "AUTOMIXER", "SPECIFIC CH").isEmpty());
    EXPECT_TRUE(offered(key, "CH SELECT", "SPECIFIC CH").isEmpty());  // second allocation failed too

    // The single array goes to the automixer list, which is built first. That list stays usable
    // with its 8 channels while the later ones are empty, and the build still reports the error.
    g_allowedAllocations = 1;
    EXPECT_EQ(ZORVAN::buildUserDefinedChannelLists(), 0x80000000u);
    EXPECT_EQ(offered(key, "AUTOMIXER", "SPECIFIC CH").size(), 8);
    EXPECT_TRUE(offered(key, "CH SELECT", "SPECIFIC CH").isEmpty());
    EXPECT_TRUE(offered(key, "CH ON", "SPECIFIC CH").isEmpty());

    ZORVAN::setUserDefinedEntryAllocator(failingAllocator);
    EXPECT_EQ(ZORVAN::buildUserDefinedKnobLists(), 0x80000000u);
    EXPECT_FALSE(Util_userDefinedKnob::instance().isValidParameter2(5, 10, 0));
    UserDefinedNameEntry* entries = nullptr;
    // Starts at a value other than 0 so that the check below proves a failed build resets the
    // count as well as the pointer.
    int count = 5;
    EXPECT_EQ(ZORVAN::buildSendLevelList(&entries, &count), 0x80000000u);
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(count, 0);
    // A null address for the array is answered with the same error code as a failed allocation.
    EXPECT_EQ(ZORVAN::buildSendLevelList(nullptr, &count), 0x80000000u);
}

TEST_P(UserDefinedListsTest, NamesAreCutToTheirFields)
{
    // The longest names fit; every key and name is terminated in its field.
    ASSERT_EQ(ZORVAN::buildUserDefinedChannelLists(), 0u);
    UserDefinedNameEntry* entries = nullptr;
    int count = 0;
    ASSERT_EQ(ZORVAN::buildChannelSelectList(&entries, &count), 0u);
    for (int i = 0; i < count; ++i) {
        // A length equal to the field size would mean that no terminator was found inside the
        // field, so the text may be at most one byte shorter than its field.
        EXPECT_LT(std::strlen(entries[i].key), sizeof(entries[i].key));
        EXPECT_LT(std::strlen(entries[i].name), sizeof(entries[i].name));
        // Decoding the key into a channel and encoding it again must give the same number, so no
        // part of the code is lost in the text.
        EXPECT_EQ(ZorvanChInfo(QString::fromLatin1(entries[i].key).toUInt()).encode(),
                  QString::fromLatin1(entries[i].key).toUInt());
    }
    ZORVAN::freeUserDefinedList(&entries, &count);
    EXPECT_EQ(ZORVAN::udChannelName(ZorvanChInfo(ZorvanChInfo::kStereo, 1)), QStringLiteral("STEREO R"));
    // The stereo mixes continue the numbering after the eight mono AUX buses, so index 0 is AUX 9.
    EXPECT_EQ(ZORVAN::udChannelName(ZorvanChInfo(ZorvanChInfo::kStMix, 0)), QStringLiteral("AUX 9"));
    EXPECT_EQ(ZORVAN::udChannelName(ZorvanChInfo(ZorvanChInfo::kMono, 0)), QStringLiteral("SUB"));
    EXPECT_EQ(ZORVAN::udChannelPairName(ZorvanChInfo(ZorvanChInfo::kStIn, 2)), QStringLiteral("ST IN 2"));
    EXPECT_EQ(ZORVAN::udChannelPairName(ZorvanChInfo(ZorvanChInfo::kStereo, 0)), QStringLiteral("STEREO"));
    if (GetParam().inputs == 40) {
        EXPECT_EQ(ZORVAN::udChannelName(ZorvanChInfo(ZorvanChInfo::kInput2, 0)), QStringLiteral("CH 33"));
    }
}

INSTANTIATE_TEST_SUITE_P(Models, UserDefinedListsTest, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<Model>& p) {
                             // Test names may hold letters, digits and underscores, so the hyphen
                             // of QZ-RACK has to go. Wrapping the literal in std::string compares
                             // characters and not addresses.
                             return std::string(p.param.name == std::string("QZ-RACK") ? "QZRACK"
                                                                                           : p.param.name);
                         });

}  // namespace udtest_lists

// The input-list parameter facade on the memory of the console models: its
// table bound at start, accessors by key, change reports through the
// editor's real delivery pass, observers and key lists, and what is left
// after a stop.

#include "inputlist_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using InputListTest::Editor;
using PEEL::ParameterAccessor;
using PEEL::PeelParameterFacade;

// A failed lookup must log exactly this one debug line: the tests compare it with the whole list
// of captured debug messages, so a changed wording or a second message fails them.
const QString kNoKeyLine = QString::fromUtf8("Key & Valueの組み合わせはありません。");

// Every change it is told, in order.
class RecordingObserver : public PEEL::IParameterObserver {
public:
    // The accessor comes by value and is kept, so a test can still ask for its indices and read
    // its value after the delivery pass has ended.
    void onParameterChanged(ParameterAccessor accessor) override { changes.push_back(accessor); }
    std::vector<ParameterAccessor> changes;
};

// Registers an observer for the keys and unregisters it at its end.
class Registration {
public:
    // Adding a key needs a started facade, so an Editor must exist before a Registration is made.
    // The checks here are EXPECT, as ASSERT returns from the function and cannot be used in a
    // constructor.
    Registration(PEEL::IParameterObserver& observer, std::initializer_list<std::pair<int, int>> keys)
        : m_observer(observer)
    {
        PEEL::ParameterKeyList list;
        for (const auto& k : keys) {
            EXPECT_EQ(list.add(k.first, k.second), 0u) << k.first << "," << k.second;
        }
        // Kept for the test to assert, since a constructor has no return value.
        result = PeelParameterFacade::instance().registerObserver(&observer, list);
    }
    // The result is dropped on purpose: after a stop the facade has already forgotten the
    // observer, and unregistering it then has nothing left to remove.
    ~Registration() { (void)PeelParameterFacade::instance().unregisterObserver(&m_observer); }
    // A copy would unregister the same observer when it goes, while the original still counts on
    // being registered.
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    // Starts nonzero, so it reads as a failure until registerObserver has answered.
    HResult result = 1;

private:
    // Only a reference: declare the observer before its Registration, so that it is destroyed
    // after it.
    PEEL::IParameterObserver& m_observer;
};

// The path of the accessor's parameter without any indices. A failure gives an empty string, which
// equals no address of the table below, so the comparing check reports it.
QString addressText(const ParameterAccessor& accessor)
{
    char text[128] = {};
    if (hlib_failed(accessor.address().getAddressText(text, sizeof(text)))) {
        return QString();
    }
    return QString::fromLatin1(text);
}

// Every key of the table, with its path in the memory.
struct KeyRow {
    // The key id and value id together name a parameter; neither is enough alone. Value ids 5, 6
    // and 7 are name, colour and icon under each key id that has them, and key ids 1 and 2 both
    // have a value id 11.
    int keyId;
    int valueId;
    const char* address;
};
// The tests take each row by itself, so the order is free. Not every combination exists: key ids 3
// and 7 have no value id 8, which the test of unknown keys relies on.
const KeyRow kKeys[] = {
    {0, 1, "/Processing/BuiltIn/InputPort/HeadAmp/Gain"},
    {0, 2, "/Processing/BuiltIn/InputPort/HeadAmp/48V"},
    {0, 66, "/Processing/BuiltIn/OutputPort/Patch/Source"},
    {0, 3, "/Processing/Slot/InputPort/HeadAmp/48V"},
    {1, 5, "/Mixing/InputChannel/Label/Name"},
    {1, 6, "/Mixing/InputChannel/Label/Color"},
    {1, 7, "/Mixing/InputChannel/Label/Icon"},
    {1, 8, "/Mixing/InputChannel/Patch/Select"},
    {1, 13, "/Mixing/InputChannel/PEQ/Bank/HPF/On"},
    {1, 60, "/Mixing/InputChannel/ToStereo/Pan"},
    {1, 11, "/Mixing/InputChannel/DCAGroup/Assign"},
    {2, 5, "/Mixing/StInChannel/Label/Name"},
    {2, 6, "/Mixing/StInChannel/Label/Color"},
    {2, 7, "/Mixing/StInChannel/Label/Icon"},
    {2, 8, "/Mixing/StInChannel/Patch/Select"},
    {2, 11, "/Mixing/StInChannel/DCAGroup/Assign"},
    {4, 4, "/Mixing/Mix/Label/Category"},
    {4, 5, "/Mixing/Mix/Label/Name"},
    {4, 6, "/Mixing/Mix/Label/Color"},
    {4, 7, "/Mixing/Mix/Label/Icon"},
    {5, 4, "/Mixing/StMix/Label/Category"},
    {5, 5, "/Mixing/StMix/Label/Name"},
    {5, 6, "/Mixing/StMix/Label/Color"},
    {5, 7, "/Mixing/StMix/Label/Icon"},
    {6, 5, "/Mixing/Matrix/Label/Name"},
    {6, 7, "/Mixing/Matrix/Label/Icon"},
    {6, 6, "/Mixing/Matrix/Label/Color"},
    {8, 4, "/Mixing/Stereo/Label/Category"},
    {8, 5, "/Mixing/Stereo/Label/Name"},
    {8, 6, "/Mixing/Stereo/Label/Color"},
    {8, 7, "/Mixing/Stereo/Label/Icon"},
    {7, 5, "/Mixing/Mono/Label/Name"},
    {7, 7, "/Mixing/Mono/Label/Icon"},
    {7, 6, "/Mixing/Mono/Label/Color"},
    {9, 5, "/Mixing/DCA/Label/Name"},
    {9, 6, "/Mixing/DCA/Label/Color"},
    {9, 7, "/Mixing/DCA/Label/Icon"},
    {3, 5, "/Mixing/FxRtnChannel/Label/Name"},
    {3, 7, "/Mixing/FxRtnChannel/Label/Icon"},
    {3, 6, "/Mixing/FxRtnChannel/Label/Color"},
    {3, 11, "/Mixing/FxRtnChannel/DCAGroup/Assign"},
    {1, 67, "/Mixing/InputChannel/Signal/Relation"},
    {4, 67, "/Mixing/Mix/Signal/Relation"},
    {6, 67, "/Mixing/Matrix/Signal/Relation"},
    {0, 68, "/Setup/HAControl/On"},
    {0, 69, "/Status/Slot/InputPort/HeadAmp/Enable"},
};
// Compares only the number of rows, so a row added to the facade's table must be added here before
// this compiles. That the rows agree in content is checked by the test below, which looks each one
// up.
static_assert(std::size(kKeys) == PeelParameterFacade::kRowCount);

// Each test of this suite runs once for each console model in the instantiation below, with the
// model as its parameter.
class FacadeOnModel : public ::testing::TestWithParam<InputListTest::ConsoleModel> {};

// Every row of the table binds on every console model, with its expression,
// at element 0 of every level, and reaches the highest element of its
// channel (or port) level and of its DCA level.
TEST_P(FacadeOnModel, EveryRowBindsUpToItsHighestElement)
{
    // The Editor brings up the memory and with it the facade, so it has to come before any use of
    // the facade and outlive the accessors taken from it.
    Editor editor(GetParam());
    ASSERT_EQ(editor.result, 0u);
    PeelParameterFacade& facade = PeelParameterFacade::instance();
    ASSERT_TRUE(facade.isStarted());
    for (const KeyRow& k : kKeys) {
        SCOPED_TRACE(k.address);
        ASSERT_TRUE(facade.hasKey(k.keyId, k.valueId));
        ParameterAccessor accessor = facade.getAccessor(k.keyId, k.valueId);
        ASSERT_FALSE(accessor.isEmpty());
        EXPECT_EQ(addressText(accessor), QLatin1String(k.address));
        // Walks all levels of the path, including those that setIndex cannot reach.
        for (std::uint32_t level = 0; level < accessor.address().depth(); ++level) {
            EXPECT_EQ(accessor.address().getIndices()[level], 0);
        }
        // Two numberings meet here: getMaxIndex wants the level within the path, which
        // firstIndexLevel() supplies, while setIndex counts only the accessor's own levels, 0 and
        // 1.
        const std::int32_t top = accessor.address().getMaxIndex(static_cast<std::uint32_t>(accessor.firstIndexLevel()));
        EXPECT_EQ(accessor.setIndex(top, 0), 0u);
        EXPECT_EQ(accessor.setIndex(top + 1, 0), 0x80000000u);
        // The refused top + 1 must leave the earlier index in place, neither clamped nor reset.
        EXPECT_EQ(accessor.index(0), top);
        // A second level takes 0 to 7, one for each DCA group. Without one even index 0 is
        // refused.
        if (accessor.secondIndexLevel() >= 0) {
            EXPECT_EQ(accessor.setIndex(7, 1), 0u);
            EXPECT_EQ(accessor.setIndex(8, 1), 0x80000000u);
        } else {
            EXPECT_EQ(accessor.setIndex(0, 1), 0x80000000u);
        }
        // An accessor has at most two settable levels, so level 2 is refused on every row.
        EXPECT_EQ(accessor.setIndex(0, 2), 0x80000000u);
        EXPECT_TRUE(accessor.getValue().isValid());
    }
}

INSTANTIATE_TEST_SUITE_P(ConsoleModels, FacadeOnModel,
                         ::testing::Values(InputListTest::kQZ6, InputListTest::kQZ4, InputListTest::kQZ2,
                                           InputListTest::kQZRack),
                         InputListTest::modelName);

// Follows one known key through index, write, read and reset, then checks that unknown keys give
// an empty accessor which reads as nothing and refuses every write.
TEST(InputListFacade, AccessorsByKeyAndUnknownKeys)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    PeelParameterFacade& facade = PeelParameterFacade::instance();
    ParameterAccessor colour = facade.getAccessor(6, 6);
    EXPECT_EQ(addressText(colour), QStringLiteral("/Mixing/Matrix/Label/Color"));
    EXPECT_EQ(colour.index(0), 0);
    EXPECT_EQ(colour.keyId(), 6);
    EXPECT_EQ(colour.valueId(), 6);
    EXPECT_EQ(colour.indexLevelCount(), 1);
    // A write through a copy reaches the element its index names.
    ASSERT_EQ(colour.setIndex(2, 0), 0u);
    // The 5 is the length of the text. The write must land in element 2, which the Editor then
    // reads from the memory by path, independently of the accessor.
    ASSERT_EQ(colour.setValue(HVariant("Green", 5)), 0u);
    EXPECT_EQ(editor.text(InputListTest::kMixing, "Matrix/Label/Color", {2}), "Green");
    EXPECT_EQ(colour.getString(), QByteArray("Green"));
    EXPECT_EQ(colour.resetToDefault(), 0u);
    EXPECT_EQ(editor.text(InputListTest::kMixing, "Matrix/Label/Color", {2}), "");
    // The first two have a known key id without that value id; the last two have key ids that are
    // not in the table.
    for (const auto& key : {std::make_pair(7, 8), std::make_pair(3, 8), std::make_pair(10, 5), std::make_pair(-1, 5)}) {
        SCOPED_TRACE(key.first);
        // Made anew for each key, so that one key's line is not counted for the next.
        InputListTest::QtMessages messages;
        ParameterAccessor none = facade.getAccessor(key.first, key.second);
        EXPECT_TRUE(none.isEmpty());
        EXPECT_EQ(messages.lines(QtDebugMsg), QStringList{kNoKeyLine});
        EXPECT_FALSE(none.getValue().isValid());
        EXPECT_EQ(none.getInt(), 0);
        EXPECT_TRUE(none.getString().isEmpty());
        EXPECT_EQ(none.setInt(1), 0x80000000u);
        EXPECT_EQ(none.resetToDefault(), 0x80000000u);
        EXPECT_EQ(none.setIndex(0, 0), 0x80000000u);
        EXPECT_EQ(none.index(0), -1);
    }
    // The accessor's own checks.
    ParameterAccessor empty;
    // The refused init must leave the accessor as it was constructed: key id 0 and both index
    // levels -1.
    EXPECT_EQ(empty.init(nullptr, nullptr, nullptr, 1, 5, 0, -1), 0x80000000u);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.keyId(), 0);
    EXPECT_EQ(empty.firstIndexLevel(), -1);
    EXPECT_EQ(empty.secondIndexLevel(), -1);
}

// Two parameters change in one delivery pass, and each report must reach only the observer
// registered for its exact pair of ids.
TEST(InputListFacade, ChangesReachTheObserversOfTheirKey)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    PeelParameterFacade& facade = PeelParameterFacade::instance();
    RecordingObserver dca;
    RecordingObserver monoName;
    RecordingObserver stereoName;
    Registration a(dca, {{2, 11}});
    Registration b(monoName, {{7, 5}});
    Registration c(stereoName, {{8, 5}, {2, 5}});
    // Results are ORed, so a single failed registration makes the sum nonzero.
    ASSERT_EQ(a.result | b.result | c.result, 0u);

    // Stereo input 3 joins DCA group 5, behind everyone's back.
    ASSERT_EQ(editor.setNumber(InputListTest::kMixing, "StInChannel/DCAGroup/Assign", 1, {3, 5}), 0u);
    ASSERT_EQ(editor.setText(InputListTest::kMixing, "Mono/Label/Name", "Sub", {0}), 0u);
    editor.deliver();
    ASSERT_EQ(dca.changes.size(), 1u);
    EXPECT_EQ(dca.changes[0].index(0), 3);
    EXPECT_EQ(dca.changes[0].index(1), 5);
    ParameterAccessor own = facade.getAccessor(2, 11);
    ASSERT_EQ(own.setIndex(3, 0), 0u);
    ASSERT_EQ(own.setIndex(5, 1), 0u);
    // isEqual compares the element as well as the key: stereo input 3 with group 5 matches, and
    // moving the second index to 4 ends the match.
    EXPECT_TRUE(dca.changes[0].isEqual(own));
    ASSERT_EQ(own.setIndex(4, 1), 0u);
    EXPECT_FALSE(dca.changes[0].isEqual(own));
    EXPECT_EQ(dca.changes[0].getInt(), 1);
    ASSERT_EQ(monoName.changes.size(), 1u);
    EXPECT_EQ(monoName.changes[0].getString(), QByteArray("Sub"));
    // This observer's keys are near misses of both changes: (8, 5) shares the value id with the
    // mono name (7, 5), and (2, 5) shares the key id with the DCA assignment (2, 11).
    EXPECT_TRUE(stereoName.changes.empty());
}

// Feeds notifyChange directly, without the delivery pass, to check that a report which does not
// fit the table is refused and reaches no observer.
TEST(InputListFacade, ChangeReportsOutsideTheTableOrMalformed)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    PeelParameterFacade& facade = PeelParameterFacade::instance();
    RecordingObserver all;
    Registration r(all, {{1, 5}, {1, 11}, {0, 68}});
    ASSERT_EQ(r.result, 0u);
    ParameterAccessor name = facade.getAccessor(1, 5);
    const std::uint32_t* ids = name.address().getIds();
    const std::uint32_t depth = name.address().depth();
    const std::uint32_t indices[5] = {4, 0, 0, 0, 0};
    // Answered: the name of input channel 5.
    ASSERT_EQ(facade.notifyChange(InputListTest::kMixing, "Mixing", ids, indices, depth), 0u);
    ASSERT_EQ(all.changes.size(), 1u);
    EXPECT_EQ(all.changes[0].index(0), 4);
    all.changes.clear();
    struct Bad {
        const char* what;
        std::uint32_t field;
        const char* root;
        const std::uint32_t* ids;
        const std::uint32_t* indices;
        std::uint32_t depth;
    };
    // Keeps the first two ids and replaces the third, so the path begins like the name's but ends
    // elsewhere.
    const std::uint32_t other[5] = {ids[0], ids[1], 9999, 0, 0};
    // Most rows change one argument; the last changes field and root together. Depth 6 is more
    // than the five entries of the arrays, so it must be refused before they are read to that
    // depth.
    const Bad bad[] = {
        {"null root", InputListTest::kMixing, nullptr, ids, indices, depth},
        {"null ids", InputListTest::kMixing, "Mixing", nullptr, indices, depth},
        {"null indices", InputListTest::kMixing, "Mixing", ids, nullptr, depth},
        {"depth 0", InputListTest::kMixing, "Mixing", ids, indices, 0},
        {"depth 6", InputListTest::kMixing, "Mixing", ids, indices, 6},
        {"shorter path", InputListTest::kMixing, "Mixing", ids, indices, depth - 1},
        {"other parameter", InputListTest::kMixing, "Mixing", other, indices, depth},
        {"other field", InputListTest::kProcessing, "Processing", ids, indices, depth},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(facade.notifyChange(b.field, b.root, b.ids, b.indices, b.depth), 0x80000000u);
    }
    EXPECT_TRUE(all.changes.empty());
    EXPECT_EQ(facade.registerObserver(nullptr, PEEL::ParameterKeyList()), 0x80000000u);
    EXPECT_EQ(facade.unregisterObserver(nullptr), 0x80000000u);
    EXPECT_EQ(facade.addStateListener(nullptr), 0x80000000u);
    EXPECT_EQ(facade.removeStateListener(nullptr), 0x80000000u);
}

// A key list checks its pairs against the bound table and keeps repeats; the facade reports once
// for each registration, not once for each matching entry of its list.
TEST(InputListFacade, KeyListsAndRepeatedRegistrations)
{
    {
        // Stopped: no pair is known.
        ASSERT_FALSE(PeelParameterFacade::instance().isStarted());
        PEEL::ParameterKeyList before;
        EXPECT_EQ(before.add(1, 5), 0x80000000u);
        EXPECT_TRUE(before.isEmpty());
    }
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    PeelParameterFacade& facade = PeelParameterFacade::instance();
    PEEL::ParameterKeyList keys;
    EXPECT_EQ(keys.add(1, 5), 0u);
    EXPECT_EQ(keys.add(1, 5), 0u);
    EXPECT_EQ(keys.add(1, 6), 0u);
    EXPECT_EQ(keys.add(3, 8), 0x80000000u);
    // The repeated (1, 5) counts again and the refused (3, 8) does not: 2 + 1 = 3.
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_TRUE(keys.contains(1, 6));
    EXPECT_FALSE(keys.contains(1, 7));
    EXPECT_FALSE(keys.contains(2, 5));
    RecordingObserver twice;
    ASSERT_EQ(facade.registerObserver(&twice, keys), 0u);
    ASSERT_EQ(facade.registerObserver(&twice, keys), 0u);
    ASSERT_EQ(editor.setText(InputListTest::kMixing, "InputChannel/Label/Name", "Kick", {0}), 0u);
    editor.deliver();
    // Two reports from two registrations, although each list names (1, 5) twice; counting entries
    // would give four.
    EXPECT_EQ(twice.changes.size(), 2u);
    // One call removes both registrations. The second finds nothing and still answers 0, so
    // unregistering may be repeated.
    ASSERT_EQ(facade.unregisterObserver(&twice), 0u);
    EXPECT_EQ(facade.unregisterObserver(&twice), 0u);
    twice.changes.clear();
    ASSERT_EQ(editor.setText(InputListTest::kMixing, "InputChannel/Label/Name", "Snare", {0}), 0u);
    editor.deliver();
    EXPECT_TRUE(twice.changes.empty());
}

// A listener that records the facade's stop and start.
class StateRecorder : public PEEL::IFacadeStateListener {
public:
    // The sign records whether the facade counts as started during the call: "stop+" means the
    // listener is told while the facade is still started.
    void onFacadeStopping() override { events << QStringLiteral("stop") + (PeelParameterFacade::instance().isStarted() ? "+" : "-"); }
    void onFacadeStarted() override { events << QStringLiteral("start") + (PeelParameterFacade::instance().isStarted() ? "+" : "-"); }
    QStringList events;
};

// Runs one facade through stop and start: accessors, keys and registrations go with the memory,
// while state listeners stay and hear both events.
TEST(InputListFacade, StopForgetsEverythingButItsListeners)
{
    Editor editor;
    ASSERT_EQ(editor.result, 0u);
    PeelParameterFacade& facade = PeelParameterFacade::instance();
    StateRecorder states;
    ASSERT_EQ(facade.addStateListener(&states), 0u);
    // Added twice on purpose: each event is still recorded once below, unlike an observer, which
    // is told once per registration.
    ASSERT_EQ(facade.addStateListener(&states), 0u);
    RecordingObserver names;
    Registration r(names, {{1, 5}});
    ParameterAccessor name = facade.getAccessor(1, 5);
    std::array<std::uint32_t, 5> ids{};
    // Copied before the stop, so that the report sent afterwards uses ids that do not depend on
    // the accessor.
    std::copy(name.address().getIds(), name.address().getIds() + 5, ids.begin());
    const std::uint32_t depth = name.address().depth();
    const std::uint32_t indices[5] = {};

    // "MMSState" 2: the memory goes.
    editor.setMMSState(2);
    EXPECT_FALSE(facade.isStarted());
    EXPECT_EQ(states.events, QStringList{QStringLiteral("stop+")});
    // A well-formed path of a known parameter, refused only because the facade is stopped.
    EXPECT_EQ(facade.notifyChange(InputListTest::kMixing, "Mixing", ids.data(), indices, depth), 0x80000000u);
    {
        InputListTest::QtMessages messages;
        EXPECT_TRUE(facade.getAccessor(1, 5).isEmpty());
        EXPECT_EQ(messages.lines(QtDebugMsg), QStringList{kNoKeyLine});
    }
    EXPECT_FALSE(facade.hasKey(9, 5));

    // "MMSState" 1 again: bound anew, the registration forgotten.
    editor.setMMSState(1);
    EXPECT_TRUE(facade.isStarted());
    EXPECT_EQ(states.events, (QStringList{QStringLiteral("stop+"), QStringLiteral("start+")}));
    editor.settle();
    ASSERT_EQ(editor.setText(InputListTest::kMixing, "InputChannel/Label/Name", "Vox", {0}), 0u);
    editor.deliver();
    // An observer has to register again after each start. The lookup on the next line shows that
    // the facade itself is bound, so the silence is due to the forgotten registration.
    EXPECT_TRUE(names.changes.empty());
    EXPECT_FALSE(facade.getAccessor(1, 5).isEmpty());
    // The facade outlives this test and keeps its listeners across stops, so a local listener must
    // be removed before it is destroyed.
    ASSERT_EQ(facade.removeStateListener(&states), 0u);
}

}  // namespace

/*
 * Drives FxModelAccess against a small effect memory built from a definition text. The fixture
 * loads the definition into a field, wraps it in a core and registers that with the collection the
 * access searches by path. A test puts a plug-in name into the memory, opens the effect, which
 * picks the description table by that name, and then writes with or without hooks. Results are
 * read through the access or, with memory(), around it. Observers and callbacks hear of a change
 * only after core->processChanges(), so tests call it once to flush older changes and again after
 * their own.
 */
#include "fxapi_FxModelAccess.h"

#include "fxapi_FxWriteHooks.h"

#include "ModelCore.h"
#include "ModelCoreCollection.h"
#include "SimpleModelCore.h"
#include "TempModelData.h"

#include "mms_Field.h"
#include "mms_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using FXAPI::FxModelAccess;
using Mode = FxModelAccess::OpenMode;
using Slot = FxModelAccess::EffectSlot;

constexpr std::uint32_t kGuiKey = 0x80000000u;
// The same value as FXAPI::FXAPI_E_FAIL, the single code for refusals of the access.
constexpr HResult kFail = 0x80000000u;

// Four rack effects and two insert effects, each a plug-in name, a library
// name and a bank of 64 values.
std::string fxDefinition()
{
    // The memory accepts -2000000 to 2000000, wider than the effect ranges tested here. A value
    // that comes back limited was therefore limited by the row's table, not by the memory.
    const std::string effect =
        "<collection name=\"Param\">"
        "<parameter name=\"PluginName\" type=\"string\"><maximum>32</maximum></parameter>"
        "<parameter name=\"LibraryName\" type=\"string\"><maximum>24</maximum></parameter>"
        "<collection name=\"Bank\">"
        "<parameter name=\"Value\" type=\"int32_t\" arraysize=\"64\">"
        "<minimum>-2000000</minimum><maximum>2000000</maximum></parameter>"
        "</collection></collection>";
    // With array sizes 4 and 2, the first numbers without memory are 4 for the rack and 2 for the
    // inserts; OpenRefusals relies on that.
    return "<function name=\"FX\" stringsize=\"4096\"><collections>"
           "<collection name=\"FX\" arraysize=\"4\">" +
           effect +
           "</collection>"
           "<collection name=\"InsFX\" arraysize=\"2\">" +
           effect + "</collection></collections></function>";
}

// Records the slot numbers reported as changed, in the order of the calls, so a test can compare
// or clear them.
class Callback : public ModelFramework::ISimpleModelAccessCallback {
public:
    HResult onChangeValue(std::uint32_t index) override
    {
        changed.push_back(index);
        return 0;
    }
    std::vector<std::uint32_t> changed;
};

class FxModelAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        field = std::make_unique<MMS::Field>(nullptr, nullptr);
        // The order matters: the definition is loaded before the core is built on the field, and
        // the core is registered under its path before the access looks anything up. ASSERT stops
        // the setup at the first failure.
        const std::string text = fxDefinition();
        ASSERT_EQ(MMS::loadDefinitionText(field.get(), "FX", 24, "FX", 24, text.c_str(),
                                          static_cast<std::uint32_t>(text.size()), MMS::LOAD_START),
                  0u);
        ASSERT_EQ(field->addTask(0, kGuiKey, 1, false), 0u);
        core = std::make_unique<ModelFramework::ModelCore>(field.get(), true, nullptr, kGuiKey);
        ASSERT_EQ(collection.addPath("/FX"), 0u);
        ASSERT_EQ(collection.addCore(core.get(), "/FX"), 0u);
        access = std::make_unique<FxModelAccess>();
        access->setModelDataCollection(&collection);
    }
    void TearDown() override
    {
        // The access goes first because it holds handles into the core's data; only then is the
        // core taken out of the collection, which itself is destroyed before the core.
        access.reset();
        (void)collection.removeCore(core.get());
    }

    ModelFramework::IModelData* resolve(const std::string& address)
    {
        ModelFramework::IModelData* data = nullptr;
        // A path that cannot be resolved is reported with its address, and the null pointer is
        // returned to the caller.
        EXPECT_EQ(collection.getModelDataByPath(&data, address.c_str(), static_cast<unsigned>(address.size())), 0u)
            << address;
        return data;
    }
    void setPlugin(const char* unit, int number, const char* name)
    {
        // The name is written straight to the memory, past the access. An access that is already
        // open does not take it over until processChanges runs.
        ModelFramework::TempModelData data(
            resolve(std::string("/FX/") + unit + ":" + std::to_string(number) + "/Param:0/PluginName:0"));
        ASSERT_TRUE(data.isValid());
        ASSERT_FALSE(hlib_failed(data.setValue(HVariant(name, 32), 0)));
    }
    std::string readText(const char* unit, int number, const char* what)
    {
        ModelFramework::TempModelData data(
            resolve(std::string("/FX/") + unit + ":" + std::to_string(number) + "/Param:0/" + what + ":0"));
        const HVariant v = data.getValue();
        return v.toString() != nullptr ? v.toString() : "";
    }
    // Bank value n of rack effect 0 as the memory holds it.
    int memory(int n, const char* unit = "FX", int number = 0)
    {
        // Read past the access, so a test can tell what was stored from what the access reports,
        // also for an effect that is not open.
        ModelFramework::TempModelData data(resolve(std::string("/FX/") + unit + ":" + std::to_string(number) +
                                                   "/Param:0/Bank:0/Value:" + std::to_string(n)));
        return data.getValue().toInt();
    }
    void openRack(const char* plugin, int number = 0)
    {
        // The name has to be in place before open, since open chooses the type by it and takes the
        // defaults from that type's rows.
        setPlugin("FX", number, plugin);
        ASSERT_EQ(access->open(Slot::Rack, number, Mode::WriteDefaults), 0u);
    }
    int value(int n)
    {
        HVariant v;
        EXPECT_EQ(access->getValue(static_cast<std::uint32_t>(n), &v, 0), 0u);
        return v.toInt();
    }
    HResult write(int n, int v, bool hook = true)
    {
        // Hooks run unless a test passes false. A return of 0 does not prove that anything was
        // stored, because a write dropped by its hook also counts as success.
        return access->setValue(static_cast<std::uint32_t>(n), HVariant(static_cast<std::int32_t>(v)), 0, hook);
    }
    int row(const char* name)
    {
        // Rows are looked up by name in the open effect, so the same name may give different
        // numbers in two effects. A failed lookup is reported with the name.
        int index = -1;
        EXPECT_EQ(access->findIndex(&index, name), 0u) << name;
        return index;
    }

    std::unique_ptr<MMS::Field> field;
    std::unique_ptr<ModelFramework::ModelCore> core;
    ModelFramework::ModelCoreCollection collection;
    std::unique_ptr<FxModelAccess> access;
};

TEST_F(FxModelAccessTest, OpenWritesDefaultsAndTheLibraryName)
{
    setPlugin("FX", 2, "Phaser");
    ASSERT_EQ(access->open(Slot::Rack, 2, Mode::WriteDefaults), 0u);
    EXPECT_EQ(access->getEffectType(), FXAPI::findFxEffectType("Phaser"));
    // The defaults of the Phaser's eleven rows, in row order. Row 11 lies beyond them and must
    // keep the memory's 0.
    const int expected[] = {10, 36, 78, 58, 0, 2, 0, 117, 0, 9, 500};
    for (int n = 0; n < 11; ++n) {
        EXPECT_EQ(memory(n, "FX", 2), expected[n]) << n;
    }
    EXPECT_EQ(memory(11, "FX", 2), 0);
    EXPECT_EQ(readText("FX", 2, "LibraryName"), "Phaser");
    // The other effects are untouched.
    EXPECT_EQ(memory(0, "FX", 0), 0);

    // Insert effects have their own addresses; Keep leaves the bank alone.
    setPlugin("InsFX", 1, "MonoDelay");
    // Keep still recognises the type but writes neither defaults nor the library name; the second
    // open, with WriteDefaults, supplies both.
    ASSERT_EQ(access->open(Slot::Insert, 1, Mode::Keep), 0u);
    EXPECT_EQ(access->getEffectType(), FXAPI::findFxEffectType("MonoDelay"));
    EXPECT_EQ(memory(7, "InsFX", 1), 0);
    EXPECT_EQ(readText("InsFX", 1, "LibraryName"), "");
    ASSERT_EQ(access->open(Slot::Insert, 1, Mode::WriteDefaults), 0u);
    EXPECT_EQ(memory(7, "InsFX", 1), 500);
    EXPECT_EQ(readText("InsFX", 1, "LibraryName"), "MonoDelay");
}

TEST_F(FxModelAccessTest, OpenRefusals)
{
    // Without a collection there is nothing to search, so even a valid effect number is refused.
    FxModelAccess unbound;
    EXPECT_EQ(unbound.open(Slot::Rack, 0, Mode::Keep), kFail);
    // Effect numbers without memory: no plug-in name to bind.
    EXPECT_EQ(access->open(Slot::Rack, 4, Mode::WriteDefaults), kFail);
    EXPECT_EQ(access->open(Slot::Insert, 2, Mode::Keep), kFail);
    EXPECT_EQ(access->open(Slot::Rack, -1, Mode::Keep), kFail);
    // Failed opens leave no type and nothing bound: reading fails as well as writing.
    EXPECT_EQ(access->getEffectType(), -1);
    HVariant v;
    EXPECT_EQ(access->getValue(0, &v, 0), kFail);
    EXPECT_EQ(write(0, 1), kFail);
}

TEST_F(FxModelAccessTest, DescriptionQueries)
{
    openRack("MonoDelay");
    EXPECT_STREQ(access->getName(), "FxModel");
    // The count is that of the bank's slots, not of the effect's rows. MonoDelay has rows 0 to 7
    // only, so slot 8 has no name, type code or unit.
    EXPECT_EQ(access->getCount(), 64u);
    EXPECT_STREQ(access->getParameterName(7), "Tempo");
    EXPECT_EQ(access->getParameterName(8), nullptr);
    EXPECT_EQ(access->getParameterName(64), nullptr);
    EXPECT_EQ(access->getParameterName(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(access->getType(0), 0x102u);
    EXPECT_EQ(access->getType(1), 0x001u);
    EXPECT_EQ(access->getType(8), 0u);
    EXPECT_STREQ(access->getUnit(0), "ms");
    EXPECT_EQ(access->getUnit(2), nullptr);

    HVariant v;
    ASSERT_EQ(access->getMinimum(0, &v), 0u);
    EXPECT_EQ(v.getType(), HVariant::Int32);
    EXPECT_EQ(v.toInt(), 10);
    ASSERT_EQ(access->getMaximum(0, &v), 0u);
    EXPECT_EQ(v.toInt(), 27000);
    ASSERT_EQ(access->getDefault(0, &v), 0u);
    EXPECT_EQ(v.toInt(), 2700);
    ASSERT_EQ(access->getStep(0, &v), 0u);
    EXPECT_EQ(v.toInt(), 1);
    ASSERT_EQ(access->getNominal(1, &v), 0u);
    EXPECT_EQ(v.toInt(), 0);
    EXPECT_EQ(access->getNominal(0, &v), kFail);  // no nominal
    int k = -1;
    ASSERT_EQ(access->getKind(0, &k), 0u);
    EXPECT_EQ(k, 15);
    int s = -1;
    ASSERT_EQ(access->getScaling(0, &s), 0u);
    EXPECT_EQ(s, 1);

    // 8 is the first slot after the effect's rows, 63 the last of the bank and 64 the first beyond
    // it; all are refused alike. A failed getKind also resets the 15 read above to 0.
    for (std::uint32_t n : {8u, 63u, 64u, 1000u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(access->getMinimum(n, &v), kFail);
        EXPECT_EQ(access->getMaximum(n, &v), kFail);
        EXPECT_EQ(access->getDefault(n, &v), kFail);
        EXPECT_EQ(access->getNominal(n, &v), kFail);
        EXPECT_EQ(access->getStep(n, &v), kFail);
        EXPECT_EQ(access->getScaling(n, &s), kFail);
        EXPECT_EQ(s, 1);
        EXPECT_EQ(access->getKind(n, &k), kFail);
        EXPECT_EQ(k, 0);
    }
    EXPECT_EQ(access->getMinimum(0, nullptr), kFail);
}

TEST_F(FxModelAccessTest, FindIndex)
{
    openRack("MonoDelay");
    int out = -1;
    EXPECT_EQ(access->findIndex(&out, "Tempo"), 0u);
    EXPECT_EQ(out, 7);
    // A name may carry the effect type in front, but only the type that is open.
    EXPECT_EQ(access->findIndex(&out, "MonoDelay/Note"), 0u);
    EXPECT_EQ(out, 6);
    // The type in front has to match completely, neither longer nor shorter, and may not be empty.
    // The row name is case-sensitive and must belong to this effect, which rules out "Frequency".
    for (const char* bad : {"Chorus/Tempo", "MonoDelayX/Tempo", "Mono/Tempo", "/Tempo", "MonoDelay/", "tempo",
                            "Frequency", "", "MonoDelay/Tempo/x"}) {
        SCOPED_TRACE(bad);
        out = -1;
        EXPECT_EQ(access->findIndex(&out, bad), kFail);
        // A failed lookup sets the index to 0, which is also a valid row, so callers have to look
        // at the result code.
        EXPECT_EQ(out, 0);
    }
    EXPECT_EQ(access->findIndex(&out, nullptr), kFail);
    EXPECT_EQ(access->findIndex(nullptr, "Tempo"), kFail);
    // Longer than the 32 characters over which type names are compared.
    const std::string longType(40, 'A');
    EXPECT_EQ(access->findIndex(&out, (longType + "/Tempo").c_str()), kFail);
}

TEST_F(FxModelAccessTest, UnknownPluginNameLeavesNoType)
{
    setPlugin("FX", 1, "NoSuchEffect");
    // Opening succeeds because the memory exists and can be bound; only the description is
    // missing. Defaults cannot be written then, and writes are refused since there is no range to
    // limit them to.
    ASSERT_EQ(access->open(Slot::Rack, 1, Mode::WriteDefaults), 0u);
    EXPECT_EQ(access->getEffectType(), -1);
    EXPECT_EQ(memory(0, "FX", 1), 0);
    EXPECT_EQ(access->getParameterName(0), nullptr);
    EXPECT_EQ(access->getType(0), 0u);
    HVariant v;
    EXPECT_EQ(access->getMinimum(0, &v), kFail);
    int out = 5;
    EXPECT_EQ(access->findIndex(&out, "Tempo"), kFail);
    EXPECT_EQ(write(0, 3), kFail);
    EXPECT_EQ(memory(0, "FX", 1), 0);
    // The bank is still readable.
    EXPECT_EQ(access->getValue(0, &v, 0), 0u);
}

TEST_F(FxModelAccessTest, BadWritesAreRefusedAndWriteNothing)
{
    // ReverbHall has rows 0 to 6, so 7 is refused although the bank has that slot.
    openRack("ReverbHall");
    EXPECT_EQ(write(7, 1), kFail);    // beyond the type's rows
    EXPECT_EQ(write(64, 1), kFail);   // beyond the bank
    EXPECT_EQ(access->setValue(0xFFFFFFFFu, HVariant(static_cast<std::int32_t>(1)), 0, true), kFail);
    // Text is refused even if it reads as a number, and so are an empty variant, raw bytes and
    // NaN. The default of 31 must still be there after all these attempts.
    EXPECT_EQ(access->setValue(0, HVariant("12", 8), 0, true), kFail);
    EXPECT_EQ(access->setValue(0, HVariant(), 0, true), kFail);
    const std::uint8_t bytes[4] = {0, 0, 0, 9};
    EXPECT_EQ(access->setValue(0, HVariant(bytes, 4), 0, true), kFail);
    HVariant nan;
    (void)nan.setFloat(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(access->setValue(0, nan, 0, true), kFail);
    EXPECT_EQ(value(0), 31);
    EXPECT_EQ(access->getValue(64, nullptr, 0), kFail);
    HVariant v;
    EXPECT_EQ(access->getValue(64, &v, 0), kFail);

    // Numbers are limited to the row's range; floats are rounded.
    EXPECT_EQ(write(0, 500), 0u);
    EXPECT_EQ(value(0), 67);
    EXPECT_EQ(write(0, -5), 0u);
    EXPECT_EQ(value(0), 0);
    HVariant f;
    // 5.6 is stored as 6; cutting off the fraction would give 5.
    ASSERT_FALSE(hlib_failed(f.setFloat(5.6f)));
    EXPECT_EQ(access->setValue(0, f, 0, true), 0u);
    EXPECT_EQ(value(0), 6);
    EXPECT_EQ(access->setValue(0, HVariant(static_cast<std::uint32_t>(0xFFFFFFFFu)), 0, true), 0u);
    EXPECT_EQ(value(0), 0);  // reads as -1, limited to the minimum
}

TEST_F(FxModelAccessTest, TempoSyncOfTheMonoDelay)
{
    openRack("MonoDelay");
    const int delay = row("Delay");
    const int note = row("Note");
    const int tempo = row("Tempo");
    ASSERT_EQ(value(row("SyncOn")), 1);
    EXPECT_EQ(write(note, 9), 0u);  // a quarter at 500 ms
    EXPECT_EQ(value(note), 9);
    EXPECT_EQ(value(delay), 5000);
    // The stored quarter note is applied to the new tempo: 250 ms, which is 2500 in units of 0.1
    // ms.
    EXPECT_EQ(write(tempo, 250), 0u);
    EXPECT_EQ(value(tempo), 250);
    EXPECT_EQ(value(delay), 2500);
    EXPECT_EQ(write(note, 0), 0u);  // "----": 0, raised to the minimum
    EXPECT_EQ(value(delay), 10);
    // Note 14 is eight quarters: 8 * 250 = 2000 ms, stored as 20000 and still below the row's
    // maximum of 27000.
    EXPECT_EQ(write(note, 14), 0u);  // two whole notes at 250 ms
    EXPECT_EQ(value(delay), 20000);

    // A note outside the note values: refused by the hook, nothing written.
    EXPECT_EQ(write(note, 15), 0u);
    EXPECT_EQ(value(note), 14);
    EXPECT_EQ(value(delay), 20000);
    EXPECT_EQ(write(note, -1), 0u);
    EXPECT_EQ(value(note), 14);

    // A tempo beyond its range: the delay follows the tempo stored.
    EXPECT_EQ(write(tempo, 20), 0u);
    EXPECT_EQ(value(tempo), 100);
    EXPECT_EQ(value(delay), 8000);

    // Without the hook, or with sync off, the note leaves the delay alone.
    EXPECT_EQ(write(note, 9, false), 0u);
    EXPECT_EQ(value(delay), 8000);
    // From here the sync hook returns early and lets the plain write pass, so note and tempo
    // change on their own.
    EXPECT_EQ(write(row("SyncOn"), 0), 0u);
    EXPECT_EQ(write(note, 6), 0u);
    EXPECT_EQ(write(tempo, 1000), 0u);
    EXPECT_EQ(value(note), 6);
    EXPECT_EQ(value(tempo), 1000);
    EXPECT_EQ(value(delay), 8000);
    // The delay itself stays writable.
    EXPECT_EQ(write(delay, 1234), 0u);
    EXPECT_EQ(value(delay), 1234);
}

TEST_F(FxModelAccessTest, ChorusRateFollowsTempoAndNote)
{
    openRack("Chorus");
    // The hook reads SyncOn from the memory, so it has to be stored before the note is written.
    EXPECT_EQ(write(row("SyncOn"), 1), 0u);
    EXPECT_EQ(write(row("Note"), 9), 0u);
    EXPECT_EQ(value(row("Frequency")), 41);  // 20000 / 500 + 1
    EXPECT_EQ(write(row("Tempo"), 2000), 0u);
    EXPECT_EQ(value(row("Frequency")), 11);  // 20000 / 2000 + 1
    // Notes below the chorus's shortest note count as that note (32-3 at 2000
    // ms would be 20000 / 166.7 + 1 = 121).
    EXPECT_EQ(write(row("Note"), 1), 0u);
    EXPECT_EQ(value(row("Note")), 2);
    EXPECT_EQ(value(row("Frequency")), 61);  // 16-3: 20000 / 333.3 + 1
    // "----" has no rate: refused, nothing written.
    EXPECT_EQ(write(row("Note"), 0), 0u);
    EXPECT_EQ(value(row("Note")), 2);
    // A tempo of 0 counts as the shortest tempo.
    EXPECT_EQ(write(row("Note"), 9), 0u);
    EXPECT_EQ(write(row("Tempo"), 0), 0u);
    EXPECT_EQ(value(row("Tempo")), 100);
    EXPECT_EQ(value(row("Frequency")), 199);  // 201, limited
}

// One tempo-synced effect by its names. The test finds the rows by these and so checks the row
// numbers in the hooks' descriptor table independently.
struct SyncCase {
    const char* effect;
    // (note row name, target row name); the notes keep their defaults.
    std::vector<std::pair<const char*, const char*>> pairs;
    int mode;
};

class FxTempoSync : public FxModelAccessTest, public ::testing::WithParamInterface<SyncCase> {};

// Time of a note at a tempo, computed apart from the hooks.
int expectedTarget(int note, int tempo, int mode)
{
    // Index 0 is the note without length; the others are fractions of a whole note.
    const double whole[15] = {0,       1.0 / 48, 1.0 / 24, 1.0 / 16, 1.0 / 12, 3.0 / 32, 1.0 / 8, 1.0 / 6,
                              3.0 / 16, 1.0 / 4, 3.0 / 8,  1.0 / 2,  3.0 / 4,  1.0,      2.0};
    const double x = whole[note] * 4 * tempo;
    // Both casts cut off the fraction, as the hooks do. Note 0 must not be passed with mode 1,
    // since the division would have no usable result.
    return mode == 0 ? static_cast<int>(x * 10) : static_cast<int>(20000 / x + 1);
}

TEST_P(FxTempoSync, TempoWritesEveryTarget)
{
    const SyncCase& c = GetParam();
    openRack(c.effect);
    ASSERT_EQ(write(row("SyncOn"), 1), 0u);
    // One tempo write must set the targets of all pairs, each from the note already stored in its
    // row.
    ASSERT_EQ(write(row("Tempo"), 600), 0u);
    for (const auto& p : c.pairs) {
        SCOPED_TRACE(p.first);
        const FXAPI::FxParamInfo* target = access->getParamInfo(row(p.second));
        ASSERT_NE(target, nullptr);
        // The raw result can lie outside the target's range, so it is limited before comparing,
        // just as the write limits it.
        int expected = expectedTarget(value(row(p.first)), 600, c.mode);
        expected = std::min(std::max(expected, target->minimum), target->maximum);
        EXPECT_EQ(value(row(p.second)), expected);
        // A note write moves only its own target.
        const int before = value(row(c.pairs.front().second));
        // Note 12 is three quarters of a whole note: at 600 ms that is 1800 ms, or 18000, which
        // PingPongDelay limits to its maximum of 13500. As a rate it is 20000 / 1800 + 1, cut to
        // 12.
        ASSERT_EQ(write(row(p.first), 12), 0u);
        expected = std::min(std::max(expectedTarget(12, 600, c.mode), target->minimum), target->maximum);
        EXPECT_EQ(value(row(p.second)), expected);
        // The first pair's own target has just been moved, so the check that it stayed put applies
        // only to the later pairs.
        if (p.second != c.pairs.front().second) {
            EXPECT_EQ(value(row(c.pairs.front().second)), before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Effects, FxTempoSync,
    ::testing::Values(SyncCase{"MonoDelay", {{"Note", "Delay"}}, 0}, SyncCase{"PingPongDelay", {{"Note", "Delay"}}, 0},
                      SyncCase{"StereoDelay", {{"NoteL", "DelayL"}, {"NoteR", "DelayR"}}, 0},
                      SyncCase{"DelayLCR",
                               {{"NoteL", "DelayL"}, {"NoteC", "DelayC"}, {"NoteR", "DelayR"},
                                {"NoteFeedback", "DelayFeedback"}},
                               0},
                      SyncCase{"Echo",
                               {{"NoteL", "DelayL"}, {"NoteR", "DelayR"}, {"NoteFeedbackL", "DelayFeedbackL"},
                                {"NoteFeedbackR", "DelayFeedbackR"}},
                               0},
                      SyncCase{"Delay->Reverb", {{"Note", "Delay"}}, 0},
                      SyncCase{"DualPitch", {{"Note1", "Delay1"}, {"Note2", "Delay2"}}, 0},
                      SyncCase{"Chorus", {{"Note", "Frequency"}}, 1}, SyncCase{"Flange", {{"Note", "Frequency"}}, 1},
                      SyncCase{"Symphonic", {{"Note", "Frequency"}}, 1},
                      SyncCase{"Phaser", {{"Note", "Frequency"}}, 1}),
    [](const ::testing::TestParamInfo<SyncCase>& param) {
        // gtest allows only letters, digits and underscores in the name of a case, so
        // "Delay->Reverb" becomes "DelayReverb".
        std::string name;
        for (const char* p = param.param.effect; *p != '\0'; ++p) {
            if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
                name += *p;
            }
        }
        return name;
    });

TEST(FxNoteValue, Refusals)
{
    // The preset 7 must outlast all five refusals: out is written only on success.
    int out = 7;
    EXPECT_FALSE(FXAPI::fxNoteValue(15, 500, 0, &out));
    EXPECT_FALSE(FXAPI::fxNoteValue(-1, 500, 0, &out));
    EXPECT_FALSE(FXAPI::fxNoteValue(9, 500, 2, &out));
    // A note without length, or a tempo of 0, has no rate. The same note 0 is accepted below as a
    // delay of 0.
    EXPECT_FALSE(FXAPI::fxNoteValue(0, 500, 1, &out));
    EXPECT_FALSE(FXAPI::fxNoteValue(9, 0, 1, &out));
    EXPECT_EQ(out, 7);
    EXPECT_TRUE(FXAPI::fxNoteValue(0, 500, 0, &out));
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(FXAPI::fxNoteValue(5, 500, 0, &out));  // dotted sixteenth: 187.5 ms
    EXPECT_EQ(out, 1875);
}

TEST_F(FxModelAccessTest, MultiBandThresholdsMoveTogetherWhileLinked)
{
    openRack("MultiBandComp");
    const int low = row("LowThreshold");
    const int mid = row("MidThreshold");
    const int high = row("HighThreshold");
    // The backups are set by hand to known offsets: mid lies 10 below low, and high 20 below it.
    ASSERT_EQ(write(row("LowThresholdBackup"), -10), 0u);
    ASSERT_EQ(write(row("MidThresholdBackup"), -20), 0u);
    ASSERT_EQ(write(row("HighThresholdBackup"), -30), 0u);
    // Not linked: one threshold alone.
    EXPECT_EQ(write(low, -5), 0u);
    EXPECT_EQ(value(mid), 0);
    // Linked (without the link hook, the backups stay as set).
    ASSERT_EQ(write(row("Link"), 1, false), 0u);
    EXPECT_EQ(write(low, -15), 0u);
    EXPECT_EQ(value(low), -15);
    EXPECT_EQ(value(mid), -25);
    EXPECT_EQ(value(high), -35);
    // Seen from the high band, low lies 20 above and mid 10 above: -40 gives -20 and -30.
    EXPECT_EQ(write(high, -40), 0u);
    EXPECT_EQ(value(low), -20);
    EXPECT_EQ(value(mid), -30);
    // The others are limited to the range.
    EXPECT_EQ(write(low, -50), 0u);
    EXPECT_EQ(value(mid), -54);
    EXPECT_EQ(value(high), -54);
    // The written value counts as limited: -70 is stored as -54.
    EXPECT_EQ(write(mid, -70), 0u);
    EXPECT_EQ(value(mid), -54);
    EXPECT_EQ(value(low), -44);
}

TEST_F(FxModelAccessTest, MultiBandLinkKeepsTheCurrentOffsets)
{
    openRack("MultiBandComp");
    ASSERT_EQ(write(row("LowThreshold"), -12), 0u);
    ASSERT_EQ(write(row("MidThreshold"), -18), 0u);
    ASSERT_EQ(write(row("HighThreshold"), -6), 0u);
    // This time the hook runs and saves the three current thresholds as backups before Link is
    // stored.
    EXPECT_EQ(write(row("Link"), 1), 0u);
    EXPECT_EQ(value(row("Link")), 1);
    EXPECT_EQ(value(row("LowThresholdBackup")), -12);
    EXPECT_EQ(value(row("MidThresholdBackup")), -18);
    EXPECT_EQ(value(row("HighThresholdBackup")), -6);
    // Low was 6 above mid and high 12 above, so mid at -28 gives -22 and -16.
    EXPECT_EQ(write(row("MidThreshold"), -28), 0u);
    EXPECT_EQ(value(row("LowThreshold")), -22);
    EXPECT_EQ(value(row("HighThreshold")), -16);
    // Switching off copies nothing.
    EXPECT_EQ(write(row("Link"), 0), 0u);
    EXPECT_EQ(value(row("MidThresholdBackup")), -18);
}

TEST_F(FxModelAccessTest, MultiBandCrossoversStayInOrder)
{
    openRack("MultiBandComp");
    const int lowMid = row("LowMidXOver");
    const int midHigh = row("MidHighXOver");
    ASSERT_EQ(value(lowMid), 38);
    ASSERT_EQ(value(midHigh), 80);
    EXPECT_EQ(write(lowMid, 60), 0u);
    EXPECT_EQ(value(midHigh), 80);
    // 90 passes the upper crossover at 80, which is raised to 90; equal values are allowed.
    EXPECT_EQ(write(lowMid, 90), 0u);
    EXPECT_EQ(value(lowMid), 90);
    EXPECT_EQ(value(midHigh), 90);
    // The same in the other direction: 20 lies below the lower crossover, which is pulled down
    // with it.
    EXPECT_EQ(write(midHigh, 20), 0u);
    EXPECT_EQ(value(midHigh), 20);
    EXPECT_EQ(value(lowMid), 20);
    EXPECT_EQ(write(midHigh, 500), 0u);  // stored as 104
    EXPECT_EQ(value(midHigh), 104);
    EXPECT_EQ(value(lowMid), 20);
    // The hook compares the limited 104, not 500, with the upper crossover, which is already at
    // 104 and is left as it is.
    EXPECT_EQ(write(lowMid, 500), 0u);
    EXPECT_EQ(value(lowMid), 104);
    EXPECT_EQ(value(midHigh), 104);
}

TEST_F(FxModelAccessTest, SingleDelayLeftRightLink)
{
    openRack("SingleDelay");
    const int left = row("DelayL");
    const int right = row("DelayR");
    ASSERT_EQ(value(row("LRLink")), 1);
    // LRDiff is written directly, so the offset is known: right lies 5000 above left.
    ASSERT_EQ(write(row("LRDiff"), 5000), 0u);
    EXPECT_EQ(write(left, 998000), 0u);
    EXPECT_EQ(value(left), 998000);
    EXPECT_EQ(value(right), 1000000);  // 1003000, limited
    // The limit reached before did not change LRDiff, so the full 5000 is subtracted again: 10000
    // - 5000.
    EXPECT_EQ(write(right, 10000), 0u);
    EXPECT_EQ(value(left), 5000);
    EXPECT_EQ(write(right, 3000), 0u);
    EXPECT_EQ(value(left), 1000);  // -2000, limited

    // Switching the link on takes the current difference.
    ASSERT_EQ(write(row("LRLink"), 0), 0u);
    ASSERT_EQ(write(left, 2000), 0u);
    ASSERT_EQ(write(right, 9000), 0u);
    EXPECT_EQ(value(left), 2000);
    EXPECT_EQ(value(row("LRDiff")), 5000);
    // The hook saves 9000 - 2000 = 7000 as the new difference, so the next write of 4000 to the
    // left gives 11000 on the right.
    EXPECT_EQ(write(row("LRLink"), 1), 0u);
    EXPECT_EQ(value(row("LRDiff")), 7000);
    EXPECT_EQ(write(left, 4000), 0u);
    EXPECT_EQ(value(right), 11000);
}

TEST_F(FxModelAccessTest, ChangesReachTheSimpleModelCore)
{
    openRack("MonoDelay");
    ModelFramework::SimpleModelCore simple;
    // The flat model core sits on top of the access: a write through it passes down to the memory
    // with hooks, and changes travel back up to its observers.
    ASSERT_EQ(simple.attach(access.get()), 0u);
    EXPECT_STREQ(simple.getName(), "FxModel");

    class Observer : public ModelFramework::IModelDataObserver {
    public:
        HResult onChangeModelData(ModelFramework::IModelData*, unsigned reason) override
        {
            reasons.push_back(reason);
            return 0;
        }
        std::vector<unsigned> reasons;
    } observer;

    ModelFramework::IModelData* delay = nullptr;
    // The path carries the effect type, and 15 is its length; the address reported below is the
    // row's name alone.
    ASSERT_EQ(simple.getModelDataByPath(&delay, "MonoDelay/Delay", 15), 0u);
    ASSERT_NE(delay, nullptr);
    EXPECT_STREQ(delay->getAddress(), "Delay");
    ASSERT_EQ(delay->addObserver(&observer), 0u);
    core->processChanges();  // the defaults written by open
    observer.reasons.clear();

    // Through the flat model: hooks run, the memory changes, and the change
    // comes back through processChanges.
    EXPECT_EQ(delay->getValue().toInt(), 2700);
    // Slot 6 is the note. Note 3 is a sixteenth of a whole note, 125 ms at tempo 500, so the hook
    // stores 1250 as the delay.
    std::uint32_t noteAddress[1] = {6};
    EXPECT_EQ(simple.setValue(noteAddress, 1, HVariant(static_cast<std::int32_t>(3)), 0), 0u);
    // The memory holds the new delay at once, but the observer is told only by processChanges, and
    // then exactly once.
    EXPECT_TRUE(observer.reasons.empty());
    EXPECT_EQ(memory(0), 1250);
    core->processChanges();
    EXPECT_EQ(observer.reasons, std::vector<unsigned>{1u});
    EXPECT_EQ(delay->getValue().toInt(), 1250);

    // A change of the plug-in name switches the table without rebinding.
    setPlugin("FX", 0, "PingPongDelay");
    // The memory already has the new name, yet the old table stays in use until processChanges
    // delivers the change.
    EXPECT_EQ(access->getEffectType(), FXAPI::findFxEffectType("MonoDelay"));
    core->processChanges();
    EXPECT_EQ(access->getEffectType(), FXAPI::findFxEffectType("PingPongDelay"));
    HVariant max;
    ASSERT_EQ(access->getMaximum(0, &max), 0u);
    EXPECT_EQ(max.toInt(), 13500);

    // The observer is a local object and is taken off before it ends; the handle is released
    // before the flat model is detached.
    ASSERT_EQ(delay->removeObserver(&observer), 0u);
    ASSERT_EQ(delay->release(), 0u);
    ASSERT_EQ(simple.detach(), 0u);
}

TEST_F(FxModelAccessTest, CallbackHearsValueChanges)
{
    Callback callback;
    openRack("ReverbRoom");
    access->setCallback(&callback);
    // Delivers the defaults written by open, so that the list cleared next will hold only the two
    // writes below.
    core->processChanges();
    callback.changed.clear();
    ASSERT_EQ(write(3, 4), 0u);
    ASSERT_EQ(write(5, 20), 0u);
    core->processChanges();
    // The order of the reports is not part of the check, only which slots were reported.
    std::sort(callback.changed.begin(), callback.changed.end());
    EXPECT_EQ(callback.changed, (std::vector<std::uint32_t>{3, 5}));
    // setModelDataCollection forgets the callback.
    access->setModelDataCollection(&collection);
    callback.changed.clear();
    ASSERT_EQ(write(3, 5), 0u);
    core->processChanges();
    EXPECT_TRUE(callback.changed.empty());
}

TEST_F(FxModelAccessTest, ReopenAndDestroyReleaseTheHandles)
{
    Callback callback;
    openRack("MonoDelay", 0);
    // The same access is opened a second time, so it must let go of rack effect 0 before it holds
    // effect 1.
    openRack("Echo", 1);
    access->setCallback(&callback);
    EXPECT_EQ(access->getEffectType(), FXAPI::findFxEffectType("Echo"));
    core->processChanges();
    callback.changed.clear();
    // Effect 0 is no longer observed.
    auto poke = [this](int v) {
        // Writes value 0 of rack effect 0 past the access, as another user of the memory would.
        ModelFramework::TempModelData data(resolve("/FX/FX:0/Param:0/Bank:0/Value:0"));
        ASSERT_FALSE(hlib_failed(data.setValue(HVariant(static_cast<std::int32_t>(v)), 0)));
    };
    poke(77);
    core->processChanges();
    EXPECT_TRUE(callback.changed.empty());
    // This goes to effect 1, which is open now. The callback hears slot 0 once, which shows that
    // the silence above was not caused by a lost callback.
    ASSERT_EQ(write(0, 1500), 0u);
    core->processChanges();
    EXPECT_EQ(callback.changed, std::vector<std::uint32_t>{0u});
    access.reset();  // ASan: every handle released, no observer left behind
    // With the access gone, both effects are changed and the changes delivered. An observer left
    // behind would be called here on a destroyed object.
    poke(78);
    {
        ModelFramework::TempModelData data(resolve("/FX/FX:1/Param:0/Bank:0/Value:0"));
        ASSERT_FALSE(hlib_failed(data.setValue(HVariant(static_cast<std::int32_t>(1600)), 0)));
    }
    core->processChanges();
}

}  // namespace

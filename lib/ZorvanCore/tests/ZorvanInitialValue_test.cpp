/*
 * Checks the defaults of console parameters, both by asking for single addresses and by resetting
 * a whole test memory and reading it back. A path with a table row gets its value from a rule that
 * may depend on the model, the indices, other memory contents or the effect in use; a path without
 * a row gets its definition default. The tests create a CoreMemory for one model before they build
 * addresses, because model and parameters come from there. FxDefaultSelection changes the effect
 * rules for the current thread while the object lives.
 */
#include "ZorvanFxDefaultStrategy.h"
#include "ZorvanInitialValue.h"

#include "zorvancore_test_support.h"

#include "fxapi_FxParamInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

using zctest::CoreMemory;
using zctest::elementAddress;
using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanProductInfo;


// Builds the address from field, path and indices and asks for its default without writing
// anything to memory. The HResult is handed out only when the caller passes a pointer; otherwise
// the caller judges by the value alone.
HVariant initial(std::uint32_t field, const char* path, std::initializer_list<std::int32_t> indices,
                 HResult* result = nullptr)
{
    const MMSFUNC::MMSAddress address = elementAddress(field, path, indices);
    HVariant value;
    const HResult r = ZORVAN::getInitialValue(&value, address);
    if (result != nullptr) {
        *result = r;
    }
    return value;
}

std::string initialText(std::uint32_t field, const char* path, std::initializer_list<std::int32_t> indices,
                        HResult* result = nullptr)
{
    const HVariant v = initial(field, path, indices, result);
    // toString can give null for a value that is no text, and a std::string must not be built from
    // null. The marker makes such a case fail as a readable mismatch.
    return v.toString() != nullptr ? v.toString() : "<not text>";
}

// Finds the number of the ReverbStage parameter called "Density" by searching the first 64
// numbers, so the tests need not fix its position. Gives -1 when it is not found; callers must
// check this before using the number as an index.
std::int32_t densityNumber()
{
    for (int n = 0; n < 64; ++n) {
        const FXAPI::FxParamInfo* info = FXAPI::getFxParamInfo("ReverbStage", n);
        // Numbers without a parameter, or with an unnamed one, are skipped and do not end the
        // search.
        if (info != nullptr && info->name != nullptr && std::strcmp(info->name, "Density") == 0) {
            return n;
        }
    }
    return -1;
}

TEST(ZorvanInitialValueTable, EveryRowResolvesInEveryModel)
{
    struct Model {
        const char* name;
        std::uint32_t code;
    };
    // Each pass creates the memory for one model and destroys it before the next, so the paths are
    // resolved against that model's parameters.
    for (const Model& model : {Model{"QZ6", 1}, Model{"QZ4", 2}, Model{"QZ2", 3}, Model{"QZ-RACK", 4}}) {
        SCOPED_TRACE(model.name);
        CoreMemory memory(model.name, model.code);
        ASSERT_EQ(0u, memory.result);
        // The row count is fixed here on purpose: whoever adds or removes a row has to change this
        // number too.
        ASSERT_EQ(80u, ZORVAN::getInitialValueRowCount());
        MMSFUNC::FieldCollectionForQZ fields;
        for (std::uint32_t i = 0; i < ZORVAN::getInitialValueRowCount(); ++i) {
            const ZORVAN::InitialValueRow* row = ZORVAN::getInitialValueRow(i);
            MMSFUNC::MMSAddress address(&fields, row->fieldIndex, nullptr, row->path);
            // A misspelt path or a wrong field index in a row leaves the address unbound; the path
            // is printed to show which row it was.
            EXPECT_TRUE(address.isBound()) << row->path;
        }
    }
}

TEST(ZorvanInitialValue, ChannelRulesOnQZ6)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, memory.result);
    struct TextRow {
        std::uint32_t field;
        const char* path;
        std::initializer_list<std::int32_t> indices;
        const char* text;
    };
    // Indices count from 0, so input 35 is "ch36", and input 0 is padded to "ch 1". In the paired
    // types two indices share a name: stereo mix 3 lies in the second pair, 9 + 2 * (3 / 2) = 11,
    // hence "Aux11/12", and group 15 lies in the eighth pair, hence "Group 8". The 1-knob mode
    // shows a border between inputs 31 and 32, where the default changes from "Vocal" to
    // "Intensity".
    const TextRow texts[] = {
        {0, "InputChannel/Label/Name", {35, 0, 0}, "ch36"},
        {0, "InputChannel/Label/Name", {0, 0, 0}, "ch 1"},
        {0, "StMix/Label/Name", {3, 0, 0}, "Aux11/12"},
        {0, "Group/Label/Name", {15, 0, 0}, "Group 8"},
        {0, "StInChannel/Label/Icon", {2, 0, 0}, "Media2"},
        {0, "InputChannel/PEQ/Bank/OneKnob/Mode", {31, 0, 0, 0, 0}, "Vocal"},
        {0, "InputChannel/PEQ/Bank/OneKnob/Mode", {32, 0, 0, 0, 0}, "Intensity"},
        {3, "MuteMaster/Name", {1, 0}, "FX"},
        {15, "UserDefinedKeys/Bank/Key/Parameter2", {0, 2, 5, 0}, "A00"},
        {15, "UserDefinedKnobs/Bank/Knob/Parameter1", {0, 0, 3, 0}, "COMP 1-KNOB/THR"},
        {5, "UserAccount/QZ/Account/UserName", {0, 0, 3, 0}, "User2"},
    };
    for (const TextRow& row : texts) {
        SCOPED_TRACE(std::string(row.path) + " -> " + row.text);
        // Starts at a value other than 0, so that the check below passes only if the lookup really
        // stored a success.
        HResult result = 1;
        EXPECT_EQ(row.text, initialText(row.field, row.path, row.indices, &result));
        EXPECT_EQ(0u, result);
    }
    // The expected pan depends on which side of a pair the index is: odd group 1 goes to 63, even
    // stereo input 2 to -63.
    EXPECT_EQ(63, initial(0, "Group/ToStereo/Pan", {1, 0, 0}).toInt());
    EXPECT_EQ(-63, initial(0, "StInChannel/ToStMix/Pan", {2, 0, 0}).toInt());
    EXPECT_EQ(1, initial(0, "InputChannel/Patch/Select", {32, 0, 0}).toInt());
    EXPECT_EQ(0, initial(0, "StInChannel/Patch/Select", {0, 0, 0}).toInt());
    EXPECT_EQ(50, initial(0, "InputChannel/PEQ/Bank/OneKnob/Depth", {33, 0, 0, 0, 0}).toInt());
    // Frequencies are the set's value times the parameter's scaling (10).
    EXPECT_EQ(40000, initial(0, "InputChannel/PEQ/Bank/Band/Frequency", {3, 0, 0, 1, 0}).toInt());
    // Band 0 of the same channel holds 1000, and 1000 * 10 = 10000. The band index therefore
    // matters as well as the channel.
    EXPECT_EQ(10000, initial(0, "InputChannel/PEQ/Bank/Band/Frequency", {3, 0, 0, 0, 0}).toInt());
    // Input 35 gets 0 for the band where input 3 gets 10000, so the inputs do not all share one
    // set of frequencies.
    EXPECT_EQ(0, initial(0, "InputChannel/PEQ/Bank/Band/Frequency", {35, 0, 0, 0, 0}).toInt());
    EXPECT_EQ(40000, initial(0, "Mix/PEQ/Bank/Band/Frequency", {0, 0, 0, 1, 0}).toInt());
    // Outputs: mix 6 on port 6, stereo mix 2 on port 10.
    EXPECT_EQ(ZorvanChInfo(ZorvanChInfo::kMix, 6).encode(),
              static_cast<std::uint32_t>(initial(1, "BuiltIn/OutputPort/Patch/Source", {0, 6, 0, 0}).toInt()));
    // Stereo mixes follow the 8 mixes on the ports, so port 10 is 10 - 8 = 2, the left side of the
    // second stereo pair.
    EXPECT_EQ(ZorvanChInfo(ZorvanChInfo::kStMix, 2).encode(),
              static_cast<std::uint32_t>(initial(1, "BuiltIn/OutputPort/Patch/Source", {0, 10, 0, 0}).toInt()));
    EXPECT_EQ(0x0C0316C9u, static_cast<std::uint32_t>(initial(15, "Common/SelectedCH", {0, 0}).toInt()));
    // Bank 0 starts with the same selection code as the common selection above; a change to one
    // default has to consider the other.
    EXPECT_EQ(0x0C0316C9u,
              static_cast<std::uint32_t>(initial(15, "FaderBank/Bank/SelectedCH", {0, 0, 0}).toInt()));
    // Custom bank QZ6: strip 24 is stereo input 1.
    EXPECT_EQ(ZorvanChInfo(ZorvanChInfo::kStIn, 0).encode(),
              static_cast<std::uint32_t>(
                  initial(15, "FaderBank/CustomBankQZ6/ChStrip/Source", {0, 0, 24, 0}).toInt()));
    // Starts at success, so the failure expected below must come from the lookup.
    HResult result = 0;
    // The same strip number fails in the QZ4 list. The value then reads as 0, so only the result
    // tells this case from a real default of 0.
    EXPECT_EQ(0, initial(15, "FaderBank/CustomBankQZ4/ChStrip/Source", {0, 0, 24, 0}, &result).toInt());
    EXPECT_EQ(0x80000000u, result);
    // A parameter without a row takes its definition default.
    EXPECT_EQ(memory.num(0, "InputChannel/Fader/Level", {3}),
              initial(0, "InputChannel/Fader/Level", {3, 0, 0}, &result).toInt());
    EXPECT_EQ(0u, result);
}

TEST(ZorvanInitialValue, EffectRulesOfRacksAndInserts)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, memory.result);
    EXPECT_EQ("ReverbStage", initialText(2, "InsFX/Param/PluginName", {1, 0, 0}));
    EXPECT_EQ("StereoDelay", initialText(2, "InsFX/Param/LibraryName", {2, 0, 0}));
    // The balance belongs to the single insert: insert 1 starts at 28, insert 3 at 100.
    EXPECT_EQ(28, initial(2, "InsFX/MixBalance", {1, 0}).toInt());
    EXPECT_EQ(100, initial(2, "InsFX/MixBalance", {3, 0}).toInt());
    const std::int32_t density = densityNumber();
    ASSERT_GE(density, 0);
    // The parameter number was looked up in ReverbStage, so it fits only an insert whose default
    // plug-in is ReverbStage; insert 1 is one, as checked above.
    EXPECT_EQ(78, initial(2, "InsFX/Param/Bank/Value", {1, 0, 0, density}).toInt());
    EXPECT_EQ("ReverbHall", initialText(2, "FX/Param/PluginName", {0, 0, 0}));
    EXPECT_EQ("MonoDelay", initialText(2, "FX/Param/PluginName", {1, 0, 0}));

}

// Racks and inserts beyond the factory tables: the rules answer "???" (or 0)
// and a failure. The memory has no such element, so an address that accepts
// any index stands in.
TEST(ZorvanInitialValue, RackNumberBeyondTheRacksGivesQuestionMarks)
{
    // Copies a bound address and accepts every index on every level, so that setIndex lets numbers
    // through that the real parameter would refuse.
    class AnyIndex : public MMSFUNC::MMSAddress {
    public:
        explicit AnyIndex(const MMSFUNC::MMSAddress& base) : MMSFUNC::MMSAddress(base) {}
        bool isValidIndex(std::uint32_t /*level*/, std::int32_t /*index*/) const override { return true; }
    };
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, memory.result);
    AnyIndex rack(elementAddress(2, "FX/Param/PluginName", {0, 0, 0}));
    // Racks 0 and 1 have default plug-ins; 2 is the first number after them.
    ASSERT_EQ(0u, rack.setIndex(0, 2));
    HVariant value;
    EXPECT_EQ(0x80000000u, ZORVAN::getFxDefaultStrategy().getPluginName(&value, rack));
    EXPECT_STREQ("???", value.toString());
    AnyIndex insert(elementAddress(2, "InsFX/MixBalance", {0, 0}));
    ASSERT_EQ(0u, insert.setIndex(0, 8));
    EXPECT_EQ(0x80000000u, ZORVAN::getInsFxDefaultStrategy().getMixBalance(&value, insert));
    EXPECT_EQ(0, value.toInt());
    // Without a field the rack rules fall back to fixed values.
    MMSFUNC::MMSAddress unbound;
    // Unlike a number beyond the tables, an address without a field counts as a success: the
    // balance becomes 100 and the bypass 1.
    EXPECT_EQ(0u, ZORVAN::getFxDefaultStrategy().getMixBalance(&value, unbound));
    EXPECT_EQ(100, value.toInt());
    EXPECT_EQ(0u, ZORVAN::getInsFxDefaultStrategy().getBypass(&value, unbound));
    EXPECT_EQ(1, value.toInt());
}

// A module default keeps the user's plug-in and resets its parameters; the
// selection lasts for that operation only and never reaches another thread.
TEST(ZorvanFxDefaultRules, ModuleDefaultIsScopedToItsThreadAndOperation)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, memory.result);
    // The stored plug-ins differ from the factory ones, ReverbStage for insert 1 and ReverbHall
    // for rack 0, so each answer below shows which rule gave it. The length 12 is the 11 letters
    // plus the closing zero.
    ASSERT_EQ(0u, memory.set(2, "InsFX/Param/PluginName", HVariant("StereoDelay", 12), {1, 0, 0}));
    ASSERT_EQ(0u, memory.set(2, "FX/Param/PluginName", HVariant("StereoDelay", 12), {0, 0, 0}));
    const std::int32_t density = densityNumber();
    ASSERT_GE(density, 0);
    const FXAPI::FxParamInfo* delayParam = FXAPI::getFxParamInfo("StereoDelay", 0);
    ASSERT_NE(nullptr, delayParam);
    {
        // The object's lifetime is the operation: its constructor turns the module rules on, and
        // the end of this block turns them off again.
        ZORVAN::FxDefaultSelection moduleDefault(true);
        EXPECT_EQ("StereoDelay", initialText(2, "InsFX/Param/PluginName", {1, 0, 0}));
        // The value comes from the plug-in the user chose, StereoDelay, and not from the factory
        // settings of insert 1.
        EXPECT_EQ(delayParam->defaultValue, initial(2, "InsFX/Param/Bank/Value", {1, 0, 0, 0}).toInt());
        EXPECT_EQ("StereoDelay", initialText(2, "FX/Param/PluginName", {0, 0, 0}));
        // Another thread, meanwhile, still gets the channel-default rules.
        std::string other;
        std::thread worker([&] { other = initialText(2, "FX/Param/PluginName", {0, 0, 0}); });
        // Joining first makes sure that the worker has finished writing to the captured text
        // before it is read here.
        worker.join();
        EXPECT_EQ("ReverbHall", other);
    }
    // After the operation the channel rules are back in this thread too.
    EXPECT_EQ("ReverbHall", initialText(2, "FX/Param/PluginName", {0, 0, 0}));
    EXPECT_EQ("ReverbStage", initialText(2, "InsFX/Param/PluginName", {1, 0, 0}));
    // Memory still holds StereoDelay at this point, yet the answer is ReverbStage's 78: the
    // channel rules do not look at the stored plug-in.
    EXPECT_EQ(78, initial(2, "InsFX/Param/Bank/Value", {1, 0, 0, density}).toInt());
}

TEST(ZorvanInitialValue, SurfaceBankSelectionOnRackAndQZ2)
{
    {
        CoreMemory memory("QZ-RACK", ZorvanProductInfo::kModelQZRack);
        ASSERT_EQ(0u, memory.result);
        EXPECT_EQ(0x40000000u,
                  static_cast<std::uint32_t>(initial(15, "FaderBank/Bank/SelectedCH", {0, 1, 0}).toInt()));
        EXPECT_EQ(0x0C0316C9u,
                  static_cast<std::uint32_t>(initial(15, "FaderBank/Bank/SelectedCH", {0, 0, 0}).toInt()));
        // Output bank on the rack starts with AUX 1; group bank's first real
        // strip is DCA 1.
        EXPECT_EQ(ZorvanChInfo(ZorvanChInfo::kMix, 0).encode(),
                  static_cast<std::uint32_t>(initial(15, "FaderBank/Bank/SelectedCH", {0, 2, 0}).toInt()));
        EXPECT_EQ(ZorvanChInfo(ZorvanChInfo::kDCA, 0).encode(),
                  static_cast<std::uint32_t>(initial(15, "FaderBank/Bank/SelectedCH", {0, 3, 0}).toInt()));
        // Port 6 depends on the model: here it carries the stereo bus, while on the QZ6 it carries
        // mix 6.
        EXPECT_EQ(ZorvanChInfo(ZorvanChInfo::kStereo, 0).encode(),
                  static_cast<std::uint32_t>(initial(1, "BuiltIn/OutputPort/Patch/Source", {0, 6, 0, 0}).toInt()));
        EXPECT_EQ(1, initial(0, "StInChannel/Patch/Select", {1, 0, 0}).toInt());
        EXPECT_EQ(2, initial(4, "Preference/HomeKey/Mode", {0, 0, 0}).toInt());
    }
    CoreMemory memory("QZ2", ZorvanProductInfo::kModelQZ2);
    ASSERT_EQ(0u, memory.result);
    // Bank 1 is the second input layer, which starts at CH17 on the QZ2, so its first channel is
    // input 16 counted from 0.
    EXPECT_EQ(ZorvanChInfo(ZorvanChInfo::kInput, 16).encode(),
              static_cast<std::uint32_t>(initial(15, "FaderBank/Bank/SelectedCH", {0, 1, 0}).toInt()));
}

// A narrowed level range: writeInitialValues walks the given lowest to
// highest index, not 0 to (highest - lowest).
TEST(ZorvanInitialValue, WriteInitialValuesWalksTheLevelsRange)
{
    // Raises the lowest index of level 0 to 2 and leaves the other levels as they are, so mixes 2
    // to 7 remain in range.
    class FromTwo : public MMSFUNC::MMSAddress {
    public:
        explicit FromTwo(const MMSFUNC::MMSAddress& base) : MMSFUNC::MMSAddress(base) {}
        std::int32_t getMinIndex(std::uint32_t level) const override
        {
            return level == 0 ? 2 : MMSFUNC::MMSAddress::getMinIndex(level);
        }
    };
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, memory.result);
    // All 8 names get the same text, so that a name the walk did not touch can be recognised
    // afterwards.
    for (std::uint32_t ch = 0; ch < 8; ++ch) {
        ASSERT_EQ(0u, memory.set(0, "Mix/Label/Name", HVariant("user", 5), {ch}));
    }
    MMSFUNC::FieldCollectionForQZ fields;
    const MMSFUNC::MMSAddress mixNames(&fields, 0, nullptr, "Mix/Label/Name");
    const FromTwo narrowed(mixNames);
    const ZORVAN::InitialValueRow* row = ZORVAN::getInitialValueRow(4);
    // Row 4 is picked by position; if the table is reordered, the test stops here instead of
    // writing the wrong rule's values.
    ASSERT_STREQ("Mix/Label/Name", row->path);
    EXPECT_EQ(0u, ZORVAN::writeInitialValues(narrowed, 0, row));
    // With lowest 2 and highest 7, a walk from 0 to 7 - 2 = 5 would overwrite mixes 0 and 1 and
    // leave 6 and 7 as "user". Both ends are checked for that reason.
    EXPECT_EQ("user", memory.text(0, "Mix/Label/Name", {0}));
    EXPECT_EQ("user", memory.text(0, "Mix/Label/Name", {1}));
    EXPECT_EQ("Aux 3", memory.text(0, "Mix/Label/Name", {2}));
    EXPECT_EQ("Aux 8", memory.text(0, "Mix/Label/Name", {7}));
}

TEST(ZorvanInitializeMemory, CurrentKeepsAccountsAndStaticSetupAllRestoresThem)
{
    CoreMemory memory("QZ-RACK", ZorvanProductInfo::kModelQZRack);
    ASSERT_EQ(0u, memory.result);
    // With true everything checked here is set, accounts and brightness included; this gives the
    // starting point for the changes below.
    ASSERT_EQ(0u, ZORVAN::initializeMemory(true));
    EXPECT_EQ("Administrator", memory.text(5, "UserAccount/QZ/Account/UserName", {0, 0, 0}));
    EXPECT_EQ("All Operations are Permitted.", memory.text(5, "UserAccount/QZ/Account/Comment", {0, 0, 0}));
    EXPECT_EQ(13, memory.num(4, "Brightness/Bank/ScreenBrightness", {0, 0}));
    EXPECT_EQ("ch32", memory.text(0, "InputChannel/Label/Name", {31}));
    EXPECT_EQ("A00", memory.text(15, "Scene/SelectedScene", {}));

    ASSERT_EQ(0u, memory.set(5, "UserAccount/QZ/Account/UserName", HVariant("Mia", 4), {0, 0, 0}));
    ASSERT_EQ(0u, memory.set(4, "Brightness/Bank/ScreenBrightness", HVariant(std::uint32_t{4}), {0, 0}));
    ASSERT_EQ(0u, memory.set(0, "InputChannel/Label/Name", HVariant("Kick", 5), {0}));
    // With false only the current settings go back. The input name returns to "ch 1", while the
    // account name and the brightness keep the user's values.
    ASSERT_EQ(0u, ZORVAN::initializeMemory(false));
    EXPECT_EQ("Mia", memory.text(5, "UserAccount/QZ/Account/UserName", {0, 0, 0}));
    EXPECT_EQ(4, memory.num(4, "Brightness/Bank/ScreenBrightness", {0, 0}));
    EXPECT_EQ("ch 1", memory.text(0, "InputChannel/Label/Name", {0}));

    ASSERT_EQ(0u, ZORVAN::initializeMemory(true));
    EXPECT_EQ("Administrator", memory.text(5, "UserAccount/QZ/Account/UserName", {0, 0, 0}));
    EXPECT_EQ(13, memory.num(4, "Brightness/Bank/ScreenBrightness", {0, 0}));
}

TEST(ZorvanInitialValue, MixLinksFollowTheMixRelation)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, memory.result);
    // The defaults of the links are worked out from the relation stored in memory at the time of
    // the question, so the relation has to be written first. Mix 3 keeps its own relation and
    // answers 0.
    ASSERT_EQ(0u, memory.set(0, "Mix/Signal/Relation", HVariant(std::uint32_t{1}), {2, 0, 0}));
    EXPECT_EQ(1, initial(0, "Mix/Signal/PanLink", {2, 0, 0}).toInt());
    EXPECT_EQ(1, initial(0, "Mix/GEQ/LRLink", {2, 0, 0}).toInt());
    EXPECT_EQ(0, initial(0, "Mix/Signal/PanLink", {3, 0, 0}).toInt());
}

TEST(ZorvanInitializeMemory, CalibrationIsResetOnlyOnItsOwnRequest)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, memory.result);
    ASSERT_EQ(0u, memory.set(8, "FaderCalib/Fader/Top", HVariant(std::uint32_t{900}), {0, 4, 0}));
    // This name is a control: its return to "Aux 2" proves that the reset ran, so the kept 900 is
    // not just the effect of a reset that did nothing.
    ASSERT_EQ(0u, memory.set(0, "Mix/Label/Name", HVariant("x", 2), {1}));
    ASSERT_EQ(0u, ZORVAN::initializeMemory(true));
    EXPECT_EQ(900, memory.num(8, "FaderCalib/Fader/Top", {0, 4, 0}));
    EXPECT_EQ("Aux 2", memory.text(0, "Mix/Label/Name", {1}));
    ASSERT_EQ(0u, ZORVAN::resetCalibrationMemory());
    EXPECT_EQ(1023, memory.num(8, "FaderCalib/Fader/Top", {0, 4, 0}));
}

TEST(ZorvanInitializeMemory, AddressDefaultsGoThroughTheProvider)
{
    CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6);
    ASSERT_EQ(0u, memory.result);
    // From here on getDefault on an address asks the rules of this library, which is why it can
    // answer "ch36".
    ZORVAN::installInitialValueSource();
    const MMSFUNC::MMSAddress name = elementAddress(0, "InputChannel/Label/Name", {35, 0, 0});
    HVariant value;
    EXPECT_EQ(0u, name.getDefault(&value));
    EXPECT_STREQ("ch36", value.toString());
    // The source is set globally and would outlast this test. The checks before it are EXPECTs,
    // which do not return early, so a mismatch cannot skip this step.
    MMSFUNC::setInitialValueSource(nullptr);
}

}  // namespace

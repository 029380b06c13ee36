/*
 * Checks which elements of the mixer memory the scene filters mark as protected. A filter is
 * attached to the memory and reset, which turns its settings into one mask for each field; the
 * tests then look up single elements in masks 0 to 2. Recall safe and the library filter take
 * their settings from field 3 of the memory, while the focus takes them from a scene's own
 * information. A changed setting shows in the masks after the next reset, so the tests write first
 * and reset afterwards. The last test covers the front classes that create or borrow such filters.
 */
#include "scenes_test_support.h"

#include "mmsf_FocusRecallImplForQZ.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_RecallSafeImplForQZ.h"
#include "mmsf_SceneFilterImplForQZ.h"

#include "mmsf_ImageAccess.h"
#include "mmsf_MMSAddress.h"

namespace {

// Index list for the scene information calls below, whose elements are all the first of their
// kind.
const std::uint32_t kZeros[5] = {};

using scenetest::SceneMemory;

// Whether the mask marks one element (path in field fieldIndex, full indices).
bool marked(SceneMemory& mem, const MMSFUNC::AbstractFilter* mask, std::uint32_t fieldIndex, const char* path,
            std::initializer_list<std::uint32_t> indices)
{
    MMSFUNC::MMSAddress address;
    EXPECT_EQ(0u, address.setAddress(mem.field(fieldIndex), nullptr, path)) << path;
    // Room for five indices, so a caller may pass at most five; those left out stay 0.
    std::uint32_t idx[5] = {};
    std::uint32_t n = 0;
    for (std::uint32_t i : indices) {
        idx[n++] = i;
    }
    HVariant v;
    // A mask has the same layout as the image of its field, so the ordinary image reader can fetch
    // the mask bytes of one element by its address.
    const HResult r =
        MMS::imageGetValue(&v, mask->getData(), mask->getSize(), nullptr, address.getIds(), idx, address.depth());
    EXPECT_FALSE(hlib_failed(r)) << path;
    if (v.toString() != nullptr) {
        return v.toString()[0] != '\0';  // a marked text reads as 0xFF bytes
    }
    // Any bit set counts as marked, whatever the width or sign of the number.
    return v.toInt() != 0;
}

class SceneFilterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0u, mem.loadResult); }
    SceneMemory mem;
};

TEST_F(SceneFilterTest, CopyPasteProtectsNamesOrFaders)
{
    MMSFUNC::CopyPasteFilterImplForQZ names(0);
    EXPECT_EQ(0x80000000u, names.reset(0));  // not attached yet
    ASSERT_EQ(0u, names.attach(&mem, 0, nullptr));
    // Attaching works once for each filter; a second attach is refused and the first one stays in
    // force, as the checks below show.
    EXPECT_EQ(0x80000000u, names.attach(&mem, 0, nullptr));
    EXPECT_TRUE(names.isActive());
    // Names and faders both live in field 0, so the other two fields have nothing selected.
    EXPECT_TRUE(names.hasSelection(0));
    EXPECT_FALSE(names.hasSelection(1));
    EXPECT_FALSE(names.hasSelection(2));
    const MMSFUNC::AbstractFilter* mix = names.getFilterConst(0);
    EXPECT_TRUE(marked(mem, mix, 0, "InputChannel/Label/Name", {7, 0, 0}));
    EXPECT_TRUE(marked(mem, mix, 0, "Matrix/Label/Name", {3, 0, 0}));
    EXPECT_TRUE(marked(mem, mix, 0, "DCA/Label/Name", {0, 0, 0}));
    EXPECT_FALSE(marked(mem, mix, 0, "InputChannel/Fader/Level", {7, 0, 0}));
    EXPECT_FALSE(marked(mem, mix, 0, "Stereo/Fader/Level", {0, 0, 0}));

    MMSFUNC::CopyPasteFilterImplForQZ faders(1);
    ASSERT_EQ(0u, faders.attach(&mem, 0, nullptr));
    const MMSFUNC::AbstractFilter* fmix = faders.getFilterConst(0);
    EXPECT_TRUE(marked(mem, fmix, 0, "Stereo/Fader/Level", {1, 0, 0}));
    EXPECT_TRUE(marked(mem, fmix, 0, "Mono/Fader/LevelOffset", {0, 0, 0}));
    EXPECT_FALSE(marked(mem, fmix, 0, "InputChannel/Label/Name", {7, 0, 0}));

    EXPECT_EQ(0u, names.clear());
    EXPECT_FALSE(names.isActive());
    EXPECT_FALSE(names.hasSelection(0));
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    // The filter is still attached after clear, so a selection can be made without another attach.
    // It becomes active again, but the name marks do not come back.
    EXPECT_EQ(0u, names.select(1, bytes, 4));
    EXPECT_TRUE(names.isActive());
    EXPECT_FALSE(marked(mem, names.getFilterConst(0), 0, "InputChannel/Label/Name", {7, 0, 0}));
    // A null pointer with a length of 4 is refused and also drops the selection made just before.
    EXPECT_EQ(0x80000000u, names.select(1, nullptr, 4));
    EXPECT_FALSE(names.isActive());
    // A bad mask index gives the Mixing mask (and a debug break).
    EXPECT_EQ(names.getFilter(0), names.getFilter(7));
}

TEST_F(SceneFilterTest, RecallSafeTargetsAndSends)
{
    // Input 5: fader level and on only.
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/InputChannel/SafeOn", HVariant(std::uint32_t{1}), {0, 0, 5}));
    // The channel is the last index in the settings but the first index in the masks, so {0, 0, 5}
    // here matches {5, 0, 0} below. The value 0x300 combines 0x100, which covers the fader level,
    // with 0x200.
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/InputChannel/Target", HVariant(std::uint32_t{0x300}), {0, 0, 5}));
    // Mix 3 with the sends into it.
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/Mix/SafeOn", HVariant(std::uint32_t{1}), {0, 0, 3}));
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/Mix/Target", HVariant(std::uint32_t{0x100}), {0, 0, 3}));
    // The target 0x100 alone covers the fader of the mix; this switch adds the sends that lead
    // into it.
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/Mix/WithSend", HVariant(std::uint32_t{1}), {0, 0, 3}));
    // FX returns 2 and 3 (one effect unit), effect category.
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/FxRtnChannel/SafeOn", HVariant(std::uint32_t{1}), {0, 0, 3}));
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/FxRtnChannel/Target", HVariant(std::uint32_t{0x8}), {0, 0, 3}));
    // Stereo input 1: the whole channel.
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/StInChannel/SafeOn", HVariant(std::uint32_t{1}), {0, 0, 1}));

    MMSFUNC::RecallSafeImplForQZ safe;
    ASSERT_EQ(0u, safe.attach(&mem, 0, nullptr));
    EXPECT_FALSE(safe.isActive());  // attach does not reset
    // The reset reads the settings and builds the masks; until then the attached filter is
    // inactive.
    ASSERT_EQ(0u, safe.reset(0));
    ASSERT_TRUE(safe.isActive());
    const MMSFUNC::AbstractFilter* mix = safe.getFilterConst(0);
    const MMSFUNC::AbstractFilter* proc = safe.getFilterConst(1);
    const MMSFUNC::AbstractFilter* fx = safe.getFilterConst(2);

    EXPECT_TRUE(marked(mem, mix, 0, "InputChannel/Fader/Level", {5, 0, 0}));
    EXPECT_TRUE(marked(mem, mix, 0, "InputChannel/Fader/On", {5, 0, 0}));
    EXPECT_FALSE(marked(mem, mix, 0, "InputChannel/Label/Name", {5, 0, 0}));
    EXPECT_FALSE(marked(mem, mix, 0, "InputChannel/Fader/Level", {4, 0, 0}));
    // Protecting the fader alone does not reach the channel's input port, unlike the whole channel
    // in the next test.
    EXPECT_FALSE(marked(mem, proc, 1, "BuiltIn/InputPort/GainOffset", {0, 5, 0}));

    for (const char* send : {"InputChannel/ToMix/Level", "StInChannel/ToMix/Level", "FxRtnChannel/ToMix/Level",
                             "Group/ToMix/Level"}) {
        SCOPED_TRACE(send);
        // Sends are indexed by source and then by mix: {0, 3, 0} is source 0 into mix 3. Both
        // sources tried are protected there, while the send from source 0 into mix 2 stays free.
        EXPECT_TRUE(marked(mem, mix, 0, send, {0, 3, 0}));
        EXPECT_TRUE(marked(mem, mix, 0, send, {1, 3, 0}));
        EXPECT_FALSE(marked(mem, mix, 0, send, {0, 2, 0}));
    }
    EXPECT_TRUE(marked(mem, mix, 0, "Mix/Fader/Level", {3, 0, 0}));
    EXPECT_FALSE(marked(mem, mix, 0, "Mix/Label/Name", {3, 0, 0}));

    // Return 3 belongs to the effect unit with index 1, so unit 1 is marked and unit 0 is not.
    EXPECT_TRUE(marked(mem, fx, 2, "FX/MixBalance", {1, 0}));
    EXPECT_FALSE(marked(mem, fx, 2, "FX/MixBalance", {0, 0}));

    EXPECT_TRUE(marked(mem, mix, 0, "StInChannel/Label/Name", {1, 0, 0}));
    EXPECT_TRUE(marked(mem, mix, 0, "StInChannel/Fader/Level", {1, 0, 0}));
    EXPECT_FALSE(marked(mem, mix, 0, "StInChannel/Fader/Level", {0, 0, 0}));

    // FX return 2 alone protects the same unit.
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/FxRtnChannel/SafeOn", HVariant(std::uint32_t{0}), {0, 0, 3}));
    // Return 3 was switched off just before, so the mark on unit 1 can now come only from return
    // 2.
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/FxRtnChannel/SafeOn", HVariant(std::uint32_t{1}), {0, 0, 2}));
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/FxRtnChannel/Target", HVariant(std::uint32_t{0x8}), {0, 0, 2}));
    ASSERT_EQ(0u, safe.reset(0));
    EXPECT_TRUE(marked(mem, safe.getFilterConst(2), 2, "FX/MixBalance", {1, 0}));
}

TEST_F(SceneFilterTest, RecallSafeWholeChannelTakesItsBuiltInPort)
{
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/InputChannel/SafeOn", HVariant(std::uint32_t{1}), {0, 0, 5}));
    MMSFUNC::RecallSafeImplForQZ safe;
    ASSERT_EQ(0u, safe.attach(&mem, 0, nullptr));
    ASSERT_EQ(0u, safe.reset(0));
    EXPECT_TRUE(marked(mem, safe.getFilterConst(0), 0, "InputChannel/Label/Name", {5, 0, 0}));
    // The whole channel includes its outgoing sends, here the one from channel 5 to mix 2.
    EXPECT_TRUE(marked(mem, safe.getFilterConst(0), 0, "InputChannel/ToMix/Level", {5, 2, 0}));
    EXPECT_FALSE(marked(mem, safe.getFilterConst(0), 0, "InputChannel/Label/Name", {6, 0, 0}));
    // Channel 5 protects built-in port 5, which sits in field 1 and not in the mixing field; port
    // 6 stays free.
    EXPECT_TRUE(marked(mem, safe.getFilterConst(1), 1, "BuiltIn/InputPort/GainOffset", {0, 5, 0}));
    EXPECT_FALSE(marked(mem, safe.getFilterConst(1), 1, "BuiltIn/InputPort/GainOffset", {0, 6, 0}));
}

TEST_F(SceneFilterTest, RecallSafeEdgeSettings)
{
    // Bit 0x040 has no category: active, nothing marked.
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/Group/SafeOn", HVariant(std::uint32_t{1}), {0, 0, 2}));
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/Group/Target", HVariant(std::uint32_t{0x40}), {0, 0, 2}));
    MMSFUNC::RecallSafeImplForQZ safe;
    ASSERT_EQ(0u, safe.attach(&mem, 0, nullptr));
    ASSERT_EQ(0u, safe.reset(0));
    // Active follows from the safe switch being on, not from whether anything ended up marked.
    EXPECT_TRUE(safe.isActive());
    EXPECT_FALSE(marked(mem, safe.getFilterConst(0), 0, "Group/Fader/Level", {2, 0, 0}));
    EXPECT_FALSE(marked(mem, safe.getFilterConst(0), 0, "Group/Label/Name", {2, 0, 0}));

    // Head amps of the slot ports off: every slot port protected.
    ASSERT_EQ(0u, mem.set(3, "HAControl/On", HVariant(std::uint32_t{0}), {0, 0}));
    // The same object is reset a second time, which is enough to pick up the changed head amp
    // setting.
    ASSERT_EQ(0u, safe.reset(0));
    EXPECT_TRUE(marked(mem, safe.getFilterConst(1), 1, "Slot/InputPort/GainOffset", {0, 5, 0}));

    // Settings of another family: attach fails and nothing is ever marked.
    HVariant other;
    ASSERT_FALSE(hlib_failed(other.setString("XX", 8)));
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/DataFormat", other, {0, 0}));
    MMSFUNC::RecallSafeImplForQZ foreign;
    EXPECT_EQ(0x80000000u, foreign.attach(&mem, 0, nullptr));
    // Resetting after a failed attach reports success yet leaves the filter inactive, so isActive
    // has to be asked and not the return value.
    EXPECT_EQ(0u, foreign.reset(0));
    EXPECT_FALSE(foreign.isActive());
    EXPECT_EQ(0x80000000u, foreign.attach(&mem, 0, nullptr));
}

// Adds a scene information field and a focus filter attached to it. The focus works the other way
// round from recall safe: its target bits name what a recall may change, and the mask marks the
// rest.
class FocusTest : public SceneFilterTest {
protected:
    void SetUp() override
    {
        SceneFilterTest::SetUp();
        scene = MMSFUNC::sceneInfoFactory.createField("Root", nullptr, false);
        ASSERT_NE(nullptr, scene);
        // The focus reads its target from this scene field at each reset, so the field has to
        // exist before the attach and stay alive while the focus is used.
        ASSERT_EQ(0u, focus.attach(&mem, 0, scene));
    }
    void TearDown() override { (void)MMSFUNC::sceneInfoFactory.releaseField(&scene); }
    void target(std::uint32_t t)
    {
        // The number after the path is its length, 15 characters for Focus/QZ/Target, and has to
        // change with the path.
        ASSERT_FALSE(hlib_failed(scene->setValueByPath(HVariant(t), nullptr, "Focus/QZ/Target", 15, kZeros, 3, 0,
                                                       false, 0, 0, nullptr)));
        ASSERT_EQ(0u, focus.reset(0));
    }
    bool protectedAt(std::uint32_t fieldIndex, const char* path, std::initializer_list<std::uint32_t> idx)
    {
        return marked(mem, focus.getFilterConst(fieldIndex), fieldIndex, path, idx);
    }
    MMS::Field* scene = nullptr;
    MMSFUNC::FocusRecallImplForQZ focus;
};

TEST_F(FocusTest, GroupsAndDcasOnly)
{
    target(0x10);
    EXPECT_TRUE(focus.isActive());
    // Bit 0x10 releases groups and DCAs; the three kinds of input, the mixes and the effects
    // remain marked.
    EXPECT_FALSE(protectedAt(0, "Group/Fader/Level", {3, 0, 0}));
    EXPECT_FALSE(protectedAt(0, "DCA/Fader/Level", {1, 0, 0}));
    EXPECT_TRUE(protectedAt(0, "InputChannel/Fader/Level", {3, 0, 0}));
    EXPECT_TRUE(protectedAt(0, "StInChannel/Fader/Level", {1, 0, 0}));
    EXPECT_TRUE(protectedAt(0, "FxRtnChannel/Fader/Level", {1, 0, 0}));
    EXPECT_TRUE(protectedAt(0, "Mix/Fader/Level", {1, 0, 0}));
    EXPECT_TRUE(protectedAt(2, "FX/MixBalance", {0, 0}));
}

TEST_F(FocusTest, PatchBitKeepsInputsReleasedByTheGroupBit)
{
    // 0x14: the patch bit released input and stereo-input channels; the group
    // bit must not put them back. FX returns stay protected (0x2 clear).
    target(0x14);
    EXPECT_FALSE(protectedAt(0, "InputChannel/Fader/Level", {3, 0, 0}));
    EXPECT_FALSE(protectedAt(0, "StInChannel/Fader/Level", {1, 0, 0}));
    EXPECT_TRUE(protectedAt(0, "FxRtnChannel/Fader/Level", {1, 0, 0}));
    EXPECT_FALSE(protectedAt(0, "Group/Fader/Level", {3, 0, 0}));
    // 0x12: the inputs bit released all three kinds and their ports.
    target(0x12);
    EXPECT_FALSE(protectedAt(0, "InputChannel/Fader/Level", {3, 0, 0}));
    EXPECT_FALSE(protectedAt(0, "FxRtnChannel/Fader/Level", {1, 0, 0}));
    EXPECT_FALSE(protectedAt(1, "BuiltIn/InputPort/GainOffset", {0, 4, 0}));
    // The target 0x12 releases input ports but not output ports, which are in the same field.
    EXPECT_TRUE(protectedAt(1, "BuiltIn/OutputPort/Gain", {0, 4, 0}));
}

TEST_F(FocusTest, SendsEffectsAndNothing)
{
    // The top bit releases sends, to mixes as well as to effects, while the faders of the same
    // channels stay protected.
    target(0x80000000u);
    EXPECT_FALSE(protectedAt(0, "InputChannel/ToMix/Level", {3, 2, 0}));
    EXPECT_FALSE(protectedAt(0, "Group/ToFX/Level", {1, 1, 0}));
    EXPECT_TRUE(protectedAt(0, "InputChannel/Fader/Level", {3, 0, 0}));
    // Bit 0x1 releases the effects and the insert effects and nothing else that is checked here.
    target(1);
    EXPECT_FALSE(protectedAt(2, "FX/MixBalance", {1, 0}));
    EXPECT_FALSE(protectedAt(2, "InsFX/MixBalance", {1, 0}));
    EXPECT_TRUE(protectedAt(0, "Group/Fader/Level", {3, 0, 0}));
    EXPECT_TRUE(protectedAt(1, "BuiltIn/InputPort/GainOffset", {0, 4, 0}));
    // A target of 0 means no focus at all: the filter goes inactive instead of protecting the
    // whole memory.
    target(0);
    EXPECT_FALSE(focus.isActive());
    EXPECT_FALSE(focus.hasSelection(0));
}

TEST_F(SceneFilterTest, FocusOfAnotherFamilyIsRefused)
{
    MMS::Field* scene = MMSFUNC::sceneInfoFactory.createField("Root", nullptr, false);
    ASSERT_NE(nullptr, scene);
    HVariant other;
    ASSERT_FALSE(hlib_failed(other.setString("YZ", 8)));
    ASSERT_FALSE(
        hlib_failed(scene->setValueByPath(other, nullptr, "Focus/DataFormat", 16, kZeros, 2, 0, false, 0, 0, nullptr)));
    MMSFUNC::FocusRecallImplForQZ focus;
    // The settings carry another family's format, so the attach is refused and the focus never
    // becomes active.
    EXPECT_EQ(0x80000000u, focus.attach(&mem, 0, scene));
    EXPECT_FALSE(focus.isActive());
    MMSFUNC::FocusRecallImplForQZ none;
    // A focus has no settings without a scene, so a null scene is refused here, although the other
    // filters accept one.
    EXPECT_EQ(0x80000000u, none.attach(&mem, 0, nullptr));
    (void)MMSFUNC::sceneInfoFactory.releaseField(&scene);
}

TEST_F(SceneFilterTest, LibraryFilterFollowsItsSettings)
{
    // A switch set to 1 lets its part through, so names, input selection and the graphic EQ are
    // left unmarked below. Sends and faders have no switch in this list and are marked even so.
    for (const char* path : {"Library/QZ/Filter/Name", "Library/QZ/Filter/HA", "Library/QZ/Filter/InputSelect",
                             "Library/QZ/Filter/FX", "Library/QZ/Filter/InsFX", "Library/QZ/Filter/GEQ"}) {
        ASSERT_EQ(0u, mem.set(3, path, HVariant(std::uint32_t{1}), {0, 0, 0}));
    }
    ASSERT_EQ(0u, mem.set(3, "HAControl/On", HVariant(std::uint32_t{0}), {0}));
    MMSFUNC::LibraryFilterImplForQZ filter;
    ASSERT_EQ(0u, filter.attach(&mem, 0, nullptr));
    ASSERT_EQ(0u, filter.reset(0));
    ASSERT_TRUE(filter.isActive());
    const MMSFUNC::AbstractFilter* mix = filter.getFilterConst(0);
    EXPECT_TRUE(marked(mem, mix, 0, "InputChannel/ToMix/Level", {4, 2, 0}));
    EXPECT_TRUE(marked(mem, mix, 0, "InputChannel/Fader/Level", {4, 0, 0}));
    EXPECT_TRUE(marked(mem, mix, 0, "DCA/Fader/Level", {0, 0, 0}));
    EXPECT_FALSE(marked(mem, mix, 0, "InputChannel/Label/Name", {4, 0, 0}));
    EXPECT_FALSE(marked(mem, mix, 0, "InputChannel/Patch/Select", {4, 0, 0}));
    EXPECT_FALSE(marked(mem, mix, 0, "Mix/GEQ/On", {1, 0, 0}));
    // With both effect switches at 1 nothing is protected in field 2, so the filter reports no
    // selection there.
    EXPECT_FALSE(filter.hasSelection(2));
    EXPECT_FALSE(marked(mem, filter.getFilterConst(1), 1, "Slot/InputPort/GainOffset", {0, 5, 0}));

    ASSERT_EQ(0u, mem.set(3, "Library/QZ/Filter/Name", HVariant(std::uint32_t{0}), {0, 0, 0}));
    ASSERT_EQ(0u, mem.set(3, "HAControl/On", HVariant(std::uint32_t{1}), {0}));
    ASSERT_EQ(0u, filter.reset(0));
    for (const char* name : {"InputChannel/Label/Name", "Group/Label/Name", "Mono/Label/Name", "DCA/Label/Name"}) {
        EXPECT_TRUE(marked(mem, filter.getFilterConst(0), 0, name, {0, 0, 0})) << name;
    }
    // The HA switch is still 1, yet the slot port is now marked because HAControl/On went from 0
    // to 1. This is the opposite of recall safe, which marks the slot ports when HAControl/On is
    // 0.
    EXPECT_TRUE(marked(mem, filter.getFilterConst(1), 1, "Slot/InputPort/GainOffset", {0, 5, 0}));
}

TEST_F(SceneFilterTest, FrontsMakeTheConsoleRules)
{
    MMSFUNC::RecallSafe front;
    EXPECT_FALSE(front.isActive());
    // Before create the front still returns a filter object, so callers need no null check on it,
    // but its data pointer is null.
    EXPECT_EQ(nullptr, front.getFilter(0)->getData());
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/Mix/SafeOn", HVariant(std::uint32_t{1}), {0, 0, 0}));
    ASSERT_EQ(0u, front.create(MMSFUNC::kSceneFilterRecallSafe, &mem, 0, nullptr));
    // The front is active straight after create, without a separate reset by the caller.
    EXPECT_TRUE(front.isActive());
    EXPECT_EQ(0x80000000u, front.create(MMSFUNC::kSceneFilterRecallSafe, &mem, 0, nullptr));

    MMSFUNC::CopyPasteFilterImplForQZ paste(0);
    ASSERT_EQ(0u, paste.attach(&mem, 0, nullptr));
    MMSFUNC::RecallSafe borrowed;
    // The filter lives on the stack and is declared before the front that uses it, so it outlives
    // that front.
    ASSERT_EQ(0u, borrowed.setImplementation(&paste));
    EXPECT_TRUE(borrowed.hasSelection(0));

    MMSFUNC::Isolate library;
    ASSERT_EQ(0u, library.initialize(MMSFUNC::kSceneFilterLibrary, &mem, 0, nullptr));
    EXPECT_TRUE(library.isActive());
    MMSFUNC::Isolate isolate;
    // Kind 0 is accepted but makes no filter; the front then hands out the one shared null filter.
    ASSERT_EQ(0u, isolate.initialize(0, &mem, 0, nullptr));
    EXPECT_FALSE(isolate.isActive());
    EXPECT_EQ(&MMSFUNC::NullFilter::instance(), isolate.getFilter(1));
}

}  // namespace

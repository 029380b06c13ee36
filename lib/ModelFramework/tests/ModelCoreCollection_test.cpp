/*
 * Checks how a collection maps textual paths and word addresses onto the cores registered in it.
 * The fixture creates two path slots, /Mixing as 0 and /Setup as 1, and attaches a core to the
 * second alone, so an empty slot can be told from an unknown one. An address here is the slot
 * number followed by the core's own five words. Value changes written through the collection reach
 * observers when processChanges() runs on the core, whereas removing a core notifies at once.
 */
#include "ModelCore.h"
#include "ModelCoreCollection.h"

#include "mf_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using ModelFramework::IModelData;
using ModelFramework::ModelCore;
using ModelFramework::ModelCoreCollection;

class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HResult r = 0;
        field = MfTest::makeSetupField(&r);
        ASSERT_EQ(r, 0u);
        core = std::make_unique<ModelCore>(field.get(), true, nullptr, MfTest::kGuiKey);
        // The order of these two calls fixes the slot numbers: /Mixing becomes 0 and /Setup 1. The
        // tests compare and set word 0 by those numbers, so swapping the calls breaks them.
        ASSERT_EQ(models.addPath("/Mixing"), 0u);
        ASSERT_EQ(models.addPath("/Setup"), 0u);
        ASSERT_EQ(models.addCore(core.get(), "/Setup"), 0u);
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp() stopped early. The result is dropped because a
        // test may have removed the core itself, in which case this second removal answers
        // 0x8000000c.
        if (core) {
            (void)models.removeCore(core.get());
        }
    }
    HResult resolve(const char* text, IModelData** data)
    {
        return models.getModelDataByPath(data, text, static_cast<unsigned>(std::strlen(text)));
    }

    // Members are destroyed in reverse order: the collection, then the core, then the field the
    // core was built on. Keep the field first.
    std::unique_ptr<MMS::Field> field;
    std::unique_ptr<ModelCore> core;
    ModelCoreCollection models;
};

TEST_F(CollectionTest, ResolvesAbsoluteAddressesThroughTheSlot)
{
    IModelData* data = nullptr;
    ASSERT_EQ(resolve("/Setup/MuteMaster:1/On:0", &data), 0u);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->getAddress(), "/Setup/MuteMaster:1/On:0");
    IModelData* again = nullptr;
    // "001" and "1" read as the same index, so both requests give one handle, held twice. The
    // release below gives back the second hold, and data stays usable until its own release at the
    // end.
    ASSERT_EQ(resolve("/Setup/MuteMaster:001/On:0", &again), 0u);
    EXPECT_EQ(again, data);
    EXPECT_EQ(again->release(), 0u);

    struct Row {
        const char* text;
        HResult expected;
    };
    // "/Setup" finds a slot but names no node in it. "/Set" and "/SetupX" show that a slot name
    // must match as a whole, neither as a prefix nor with extra characters. "/Mixing" is a known
    // slot without a core, which has a code of its own.
    const Row rows[] = {{"/Setup", 0x80000004u},          {"/Set/MuteMaster:1/On:0", 0x8000000du},
                        {"/SetupX/MuteMaster:1/On:0", 0x8000000du}, {"/", 0x8000000du},
                        {"/Mixing/InCh:0/On:0", 0x8000000cu}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        IModelData* none = nullptr;
        EXPECT_EQ(resolve(row.text, &none), row.expected);
        EXPECT_EQ(none, nullptr);
    }
    // Six is one slot word plus the five words of the Setup core's address.
    EXPECT_EQ(models.getAddressLength(nullptr), 6u);
    EXPECT_EQ(data->release(), 0u);
}

TEST_F(CollectionTest, ParseAddressAndWritesPassTheGate)
{
    std::uint32_t words[6] = {};
    EXPECT_EQ(models.parseAddress(words, 6, "/", 1), 0u);
    // The root "/" belongs to no slot; 0xFFFFFFFF in word 0 marks it, which keeps it apart from
    // slot 0.
    EXPECT_EQ(words[0], 0xFFFFFFFFu);
    EXPECT_EQ(words[1], 0u);
    // The length 64 is an upper bound; parsing ends at the terminator of the shorter text.
    EXPECT_EQ(models.parseAddress(words, 6, "/Setup", 64), 0u);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(models.parseAddress(words, 1, "/Setup", 64), 0x80000005u);
    ASSERT_EQ(models.parseAddress(words, 6, "/Setup/MuteMaster:1/Level:0", 64), 0u);
    EXPECT_EQ(words[0], 1u);
    // The core's words start at index 1. This first one is 2 for a path of two steps, MuteMaster
    // and Level, the same number getLevelCount() reports.
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(models.getLevelCount(words, 6), 2u);

    {
        // The permission is in force from its construction to the closing brace, so the same write
        // is refused inside the block and accepted after it. Level starts at -10, so 3 is a real
        // change and raises one denial notice.
        MfTest::RefusingPermission permission("Setup");
        EXPECT_EQ(models.setValue(words, 6, HVariant(static_cast<std::int32_t>(3)), 0), 0x8000000bu);
        EXPECT_EQ(permission.denied, 1);
    }
    EXPECT_FALSE(hlib_failed(models.setValue(words, 6, HVariant(static_cast<std::int32_t>(3)), 0)));
    // Starting from 1 makes the later comparison with 0 prove that the call stored its result.
    HResult err = 1;
    EXPECT_EQ(models.getValue(words, 6, false, nullptr, &err).toInt(), 3);
    EXPECT_EQ(err, 0u);
    words[0] = 0;  // the empty /Mixing slot
    EXPECT_EQ(models.setValue(words, 6, HVariant(static_cast<std::int32_t>(3)), 0), 0x8000000cu);
    words[0] = 7;
    EXPECT_EQ(models.setValue(words, 6, HVariant(static_cast<std::int32_t>(3)), 0), 0x8000000du);
    EXPECT_EQ(models.setValue(nullptr, 6, HVariant(static_cast<std::int32_t>(3)), 0), 0x8000000bu);
}

TEST_F(CollectionTest, PathsAndCoresAreRegisteredOnce)
{
    EXPECT_EQ(models.addPath("/Setup"), 0x80000002u);
    EXPECT_EQ(models.addPath(nullptr), 0x8000000bu);
    EXPECT_EQ(models.addCore(core.get(), "/Setup"), 0x80000002u);
    // The core is already attached, and that decides the answer even though "/Nowhere" was never
    // added.
    EXPECT_EQ(models.addCore(core.get(), "/Nowhere"), 0x80000002u);
    HResult err = 1;
    EXPECT_EQ(models.getChildCount("/", 1, &err), 2u);
    EXPECT_EQ(err, 0u);
    unsigned size = 0;
    EXPECT_STREQ(models.getChildName("/", 1, 0, &size, &err), "/Mixing");
    // The size includes the terminator: seven characters of "/Mixing" plus one.
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(models.getChildCount("/Setup/MuteMaster", 64, &err), 2u);
    EXPECT_EQ(models.getChildCount("/Setup", 64, &err), 2u);
    EXPECT_STREQ(models.getChildName("/Setup/MuteMaster", 64, 0, &size, &err), "On");
}

TEST_F(CollectionTest, NodeObserversShareOneRegistrationAtTheCore)
{
    std::uint32_t node[6] = {};
    ASSERT_EQ(models.parseAddress(node, 6, "/Setup/MuteMaster:4/Level:0", 64), 0u);
    MfTest::RecordingNodeObserver a;
    MfTest::RecordingNodeObserver b;
    ASSERT_EQ(models.addNodeObserver(&a, node, 6), 0u);
    ASSERT_EQ(models.addNodeObserver(&b, node, 6), 0u);

    // The observers were registered with element 4, but the write goes to element 6: a node
    // observer listens to the node whatever the index.
    IModelData* level = nullptr;
    ASSERT_EQ(resolve("/Setup/MuteMaster:6/Level:0", &level), 0u);
    ASSERT_FALSE(hlib_failed(level->setValue(HVariant(static_cast<std::int32_t>(1)), 0)));
    core->processChanges();
    ASSERT_EQ(a.reasons.size(), 1u);
    ASSERT_EQ(b.reasons.size(), 1u);
    // The collection appears as the sender, and the address it reports has the slot word in front.
    // The element index, word 3 in the core's address, is therefore word 4 here.
    EXPECT_EQ(a.senders[0], &models);
    ASSERT_EQ(a.addresses[0].size(), 6u);
    EXPECT_EQ(a.addresses[0][0], 1u);  // slot of /Setup
    EXPECT_EQ(a.addresses[0][4], 6u);  // element index of level 1

    EXPECT_EQ(models.removeNodeObserver(&a, node, 6), 0u);
    EXPECT_EQ(models.removeNodeObserver(&b, node, 6), 0u);
    // Withdrawn observers hear nothing more.
    ASSERT_FALSE(hlib_failed(level->setValue(HVariant(static_cast<std::int32_t>(2)), 0)));
    core->processChanges();
    EXPECT_EQ(a.reasons.size(), 1u);
    EXPECT_EQ(level->release(), 0u);

    // Observers of the slot's top hear of removal and attachment.
    MfTest::RecordingNodeObserver top;
    // The slot number followed by 0 is what parseAddress() yields for "/Setup".
    const std::uint32_t slotTop[2] = {1, 0};
    ASSERT_EQ(models.addNodeObserver(&top, slotTop, 2), 0u);
    EXPECT_EQ(models.removeCore(core.get()), 0u);
    EXPECT_EQ(models.removeCore(core.get()), 0x8000000cu);
    ASSERT_EQ(top.reasons.size(), 1u);
    EXPECT_EQ(top.reasons[0], 16u);
}

// Every request of an address holds the handle it answers: a nested
// "resolve, use, release" of an address that nobody observes leaves the outer
// holder's handle working, and so does a change notification of the address
// (the graphic EQ reads a band's gain through its own request while a second
// one resolves and releases the same address).
TEST_F(CollectionTest, NestedRequestsOfAnUnobservedAddressLeaveTheOuterHandleValid)
{
    HResult r = 0;
    // The field is declared before the core that uses it, so it is destroyed after it.
    std::unique_ptr<MMS::Field> mixingField = MfTest::makeMixingField(&r);
    ASSERT_EQ(r, 0u);
    ModelCore mixing(mixingField.get(), true, nullptr, MfTest::kGuiKey);
    ASSERT_EQ(models.addCore(&mixing, "/Mixing"), 0u);
    const char* const gain = "/Mixing/Mix:0/GEQ:0/Band:0/Gain:0";

    IModelData* outer = nullptr;
    ASSERT_EQ(resolve(gain, &outer), 0u);
    ASSERT_NE(outer, nullptr);
    IModelData* inner = nullptr;
    ASSERT_EQ(resolve(gain, &inner), 0u);
    EXPECT_EQ(inner, outer);  // still one handle per address
    EXPECT_FALSE(hlib_failed(inner->setValue(HVariant(std::int32_t{-60}), 0)));
    EXPECT_EQ(inner->release(), 0u);

    HResult err = 1;
    EXPECT_EQ(outer->getValue(false, nullptr, &err).toInt(), -60);
    EXPECT_EQ(err, 0u);
    EXPECT_STREQ(outer->getAddress(), gain);
    EXPECT_EQ(outer->getStatus(), 3);

    EXPECT_FALSE(hlib_failed(outer->setValue(HVariant(std::int32_t{30}), 0)));
    // The change notice runs while outer is held but not observed; the hold alone must keep the
    // handle alive.
    mixing.processChanges();
    EXPECT_EQ(outer->getValue(false, nullptr, &err).toInt(), 30);
    EXPECT_EQ(err, 0u);
    EXPECT_EQ(outer->release(), 0u);
    // The collection belongs to the fixture and outlives this local core, so the core has to be
    // taken out before it goes out of scope.
    EXPECT_EQ(models.removeCore(&mixing), 0u);
}

TEST_F(CollectionTest, AddressRefusalsOfTheCollection)
{
    IModelData* data = nullptr;
    const std::uint32_t top[2] = {0xFFFFFFFFu, 0};
    EXPECT_EQ(models.getModelData(&data, top, 2), 0x80000004u);
    // The same top address cut to one word is refused with another code than the complete two-word
    // form.
    EXPECT_EQ(models.getModelData(&data, top, 1), 0x8000000cu);
    const std::uint32_t beyond[6] = {9, 0, 0, 0, 0, 0};
    EXPECT_EQ(models.getModelData(&data, beyond, 6), 0x8000000du);
    // Even an address compared with itself is not the same node when its slot, 9 here, does not
    // exist.
    EXPECT_FALSE(models.isSameNode(beyond, beyond));
    MfTest::RecordingNodeObserver observer;
    // Nothing may follow the top marker but 0; a nonzero second word makes the address invalid.
    const std::uint32_t topDeep[3] = {0xFFFFFFFFu, 1, 0};
    EXPECT_EQ(models.addNodeObserver(&observer, topDeep, 3), 0x8000000du);
}

}  // namespace

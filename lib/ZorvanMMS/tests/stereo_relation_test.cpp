// The stereo link repeats a write on the partner exactly while the pair is
// set in memory, however the pair was made or broken: by a relation write
// (the link pass runs), by an image import (it does not), by a reload of the
// whole "Mixing" memory or by a scene recall. Each case first lets a write
// find the relation of the channel, so that a place or value kept from
// before would show; fader writes go by path and through a handle located
// once, which keeps the plug-ins of its path and what it marked.
#include "links_test_support.h"

#include "mmsf_FieldData.h"
#include "mms_ElementHandle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char* const kRelationPath = "InputChannel/Signal/Relation";
const char* const kSignalPath = "InputChannel/Signal";  // images are made of collection elements
const char* const kFaderPath = "InputChannel/Fader/Level";

// Sets channel 10's relation in `twin` (by a write, so that its partner's
// follows) and brings it into `m` in the given way.
enum class RelationChange { Write, ImportElements, ReloadMemory, RecallScene };

HResult relationApply(linkstest::Memory& m, linkstest::Memory& twin, std::uint32_t relation, RelationChange how)
{
    if (how == RelationChange::Write) {
        return m.mix(kRelationPath, HVariant(relation), {10});
    }
    HResult r = twin.mix(kRelationPath, HVariant(relation), {10});
    if (hlib_failed(r)) {
        return r;
    }
    if (how == RelationChange::ImportElements) {
        for (std::uint32_t ch : {10u, 11u}) {
            std::vector<std::uint8_t> image(256);
            std::uint32_t size = 0;
            const std::uint32_t idx[5] = {ch, 0, 0, 0, 0};
            const auto len = static_cast<std::uint32_t>(std::strlen(kSignalPath));
            r = twin.field(0)->exportImageByPath(image.data(), &size, static_cast<std::uint32_t>(image.size()),
                                                 "Mixing", kSignalPath, len, idx, 5, false, false,
                                                 MMS::BYTE_ORDER_NATIVE, 0, false, nullptr);
            if (hlib_failed(r)) {
                return r;
            }
            r = m.field(0)->importImageByPath(image.data(), size, nullptr, 0, "Mixing", kSignalPath, len, idx, 5, 1,
                                              true, 0, 0);
            if (hlib_failed(r)) {
                return r;
            }
        }
        return 0;
    }
    if (how == RelationChange::RecallScene) {
        // As a scene or library item is stored and recalled: the whole
        // memory captured, then applied with the links run.
        MMSFUNC::FieldData scene;
        r = scene.captureWhole(twin.field(0), nullptr);
        return hlib_failed(r) ? r : scene.applyWhole(m.field(0), nullptr, nullptr, 0, true, false, true);
    }
    std::uint32_t size = 0;
    r = twin.field(0)->getFieldImageSize(&size);
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    r |= twin.field(0)->exportFieldImage(image.data(), size, &written, MMS::BYTE_ORDER_NATIVE);
    if (hlib_failed(r)) {
        return r;
    }
    return m.field(0)->importFieldImageCopy(image.data(), written, nullptr, 0, 1, true, 0, 0, 0);
}

// Every way a pair is made or broken.
const struct {
    const char* name;
    RelationChange how;
} kRelationChanges[] = {
    {"relation written", RelationChange::Write},
    {"relation imported without the link pass", RelationChange::ImportElements},
    {"memory reloaded", RelationChange::ReloadMemory},
    {"scene recalled", RelationChange::RecallScene},
};

TEST(StereoRelation, WritesFollowThePairHoweverItWasMadeOrBroken)
{
    for (const auto& row : kRelationChanges) {
        SCOPED_TRACE(row.name);
        linkstest::Memory m;
        linkstest::Memory twin;
        ASSERT_EQ(0u, m.loadResult | m.startResult | m.buildResult);
        ASSERT_EQ(0u, twin.loadResult | twin.startResult | twin.buildResult);

        ASSERT_FALSE(hlib_failed(m.mix(kFaderPath, HVariant(std::int32_t{-100}), {10})));
        const std::int32_t alone = m.mix(kFaderPath, {11});
        EXPECT_NE(-100, alone);

        ASSERT_FALSE(hlib_failed(relationApply(m, twin, 128, row.how)));
        ASSERT_EQ(128, m.mix(kRelationPath, {10}));
        ASSERT_FALSE(hlib_failed(m.mix(kFaderPath, HVariant(std::int32_t{-200}), {10})));
        EXPECT_EQ(-200, m.mix(kFaderPath, {11})) << "paired: the partner follows";

        ASSERT_FALSE(hlib_failed(relationApply(m, twin, 0, row.how)));
        ASSERT_EQ(0, m.mix(kRelationPath, {10}));
        const std::int32_t partner = m.mix(kFaderPath, {11});  // a reload brings the other memory's level
        ASSERT_FALSE(hlib_failed(m.mix(kFaderPath, HVariant(std::int32_t{-300}), {10})));
        EXPECT_EQ(partner, m.mix(kFaderPath, {11})) << "unpaired: the partner keeps its level";
        EXPECT_EQ(-300, m.mix(kFaderPath, {10}));
    }
}

// The same through a fader handle located before the pair was first made
// and kept throughout: the pair made, undone and made again in each way,
// with the partner and the channel checked after every write.
TEST(StereoRelation, LocatedWritesFollowThePairHoweverItWasMadeOrBroken)
{
    for (const auto& row : kRelationChanges) {
        SCOPED_TRACE(row.name);
        linkstest::Memory m;
        linkstest::Memory twin;
        ASSERT_EQ(0u, m.loadResult | m.startResult | m.buildResult);
        ASSERT_EQ(0u, twin.loadResult | twin.startResult | twin.buildResult);
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t depth = 0;
        ASSERT_EQ(0u, m.field(0)->resolvePath(ids, &depth, MMS::MAX_LEVELS, "Mixing", kFaderPath,
                                              static_cast<std::uint32_t>(std::strlen(kFaderPath))));
        const std::uint32_t at[3] = {10, 0, 0};
        MMS::ElementHandle fader;
        ASSERT_EQ(0u, m.field(0)->resolveElement(&fader, "Mixing", ids, at, depth));
        const auto write = [&](std::int32_t level) {
            return m.field(0)->setValueAt(&fader, HVariant(level), 1, false, 0, 0, nullptr);
        };
        std::int32_t level = -100;
        for (const std::uint32_t relation : {128u, 0u, 128u, 0u}) {
            SCOPED_TRACE(relation);
            ASSERT_FALSE(hlib_failed(write(level -= 10)));
            ASSERT_FALSE(hlib_failed(relationApply(m, twin, relation, row.how)));
            ASSERT_EQ(static_cast<std::int32_t>(relation), m.mix(kRelationPath, {10}));
            for (int again = 0; again < 3; ++again) {
                const std::int32_t partner = m.mix(kFaderPath, {11});
                const HResult r = write(level -= 10);
                ASSERT_FALSE(hlib_failed(r));
                EXPECT_EQ(level, m.mix(kFaderPath, {10}));
                if (relation == 128) {
                    EXPECT_EQ(level, m.mix(kFaderPath, {11})) << "paired: the partner follows";
                    EXPECT_NE(0u, r & MMS::MMS_R_LINKED) << "the link took the change";
                } else {
                    EXPECT_EQ(partner, m.mix(kFaderPath, {11})) << "unpaired: the partner keeps its level";
                }
            }
        }
    }
}

// A send of a paired channel to a paired mix, written again and again
// through a handle: the partner mix and the partner channel's two sends take
// the level every time, and each of them is marked again for a task that
// read and cleared it between two writes.
TEST(StereoRelation, LocatedSendsMarkEveryPartnerAgainAfterAReaderClearedIt)
{
    linkstest::Memory m;
    ASSERT_EQ(0u, m.loadResult | m.startResult | m.buildResult);
    ASSERT_EQ(0u, m.field(0)->addTask(0, 1, 1, false));
    ASSERT_FALSE(hlib_failed(m.mix(kRelationPath, HVariant(std::uint32_t{128}), {10})));
    ASSERT_FALSE(hlib_failed(m.mix("Mix/Signal/Relation", HVariant(std::uint32_t{128}), {2})));
    const char* const send = "InputChannel/ToMix/Level";
    std::uint32_t ids[MMS::MAX_LEVELS] = {};
    std::uint32_t depth = 0;
    ASSERT_EQ(0u, m.field(0)->resolvePath(ids, &depth, MMS::MAX_LEVELS, "Mixing", send,
                                          static_cast<std::uint32_t>(std::strlen(send))));
    const std::uint32_t at[3] = {10, 2, 0};
    MMS::ElementHandle h;
    ASSERT_EQ(0u, m.field(0)->resolveElement(&h, "Mixing", ids, at, depth));
    const std::uint32_t partners[3][3] = {{10, 3, 0}, {11, 2, 0}, {11, 3, 0}};
    std::int32_t level = -300;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        level -= 10;
        const HResult r = m.field(0)->setValueAt(&h, HVariant(level), 1, false, 0, 0, nullptr);
        ASSERT_FALSE(hlib_failed(r));
        EXPECT_NE(0u, r & MMS::MMS_R_LINKED);
        for (const auto& p : partners) {
            SCOPED_TRACE(p[0] * 100 + p[1]);
            EXPECT_EQ(level, m.mix(send, {p[0], p[1]}));
            bool dirty = false;
            // Read and cleared: the next write must mark it again.
            ASSERT_FALSE(hlib_failed(m.field(0)->testDirty(&dirty, "Mixing", ids, p, depth, true, 1)));
            EXPECT_TRUE(dirty);
        }
    }
}

}  // namespace

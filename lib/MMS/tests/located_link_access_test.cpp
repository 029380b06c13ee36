// Located access through the link wrapper: a plug-in that writes the changed
// parameter of another element through the place the link pass hands it
// (or through a place it located once) leaves exactly what writes by ids
// leave: values, results, dirty flags and last writers. A place is tied to
// the root's layout stamp, which changes with a reload and nothing else.
#include "mms_Root.h"
#include "mms_test_support.h"
#include "located_link_test_definition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// At the root: every change of channel c is repeated on channel c ^ 1, by
// ids or through the located place; the partner's value is read back the
// same way.
class LocatedPairPlugin : public MMS::BasedPlugin {
public:
    explicit LocatedPairPlugin(bool located) : m_located(located) {}
    HResult getLinkTable(MMS::LinkTableEntry** table, std::uint32_t* count) override
    {
        *table = m_table;
        *count = 1;
        return 0;
    }
    HResult onChangeLinkedValue(const HVariant& newValue, const HVariant&, std::uint32_t elementIndex,
                                const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                                MMS::ILinkReason*, MMS::MMS_PLUGIN_STRUCT* context) override
    {
        if (count < 2) {
            return 0;
        }
        const std::uint32_t partner = indices[0] ^ 1u;
        HResult r = 0;
        HVariant back;
        if (m_located) {
            r = getField()->setChangedValueAt(newValue, 0, partner, context);
            (void)getField()->getChangedValueAt(&back, 0, partner, context);
        } else {
            std::uint32_t at[MMS::MAX_LEVELS] = {};
            std::copy(indices, indices + count, at);
            at[0] = partner;
            r = getField()->setValue(newValue, elementIndex, ids, at, count, context);
            (void)getField()->getValue(&back, elementIndex, ids, at, count, context);
        }
        results.push_back(r);
        readBack.push_back(back.toInt());
        return 1;
    }
    std::vector<HResult> results;
    std::vector<std::int32_t> readBack;

private:
    bool m_located;
    MMS::LinkTableEntry m_table[1] = {{"", {0, 0, 0, 0, 0}, 0, false}};
};

struct LocatedField {
    explicit LocatedField(bool located) : plugin(located)
    {
        field.reset(new MMS::Field(nullptr, nullptr));
        ok = MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kLocatedLinkXml, 2000, MMS::LOAD_FINISH) == 0 &&
             field->registerLinkByPath(&plugin, "Mixing", "/Mixing", 7) == 0 && field->start(true) == 0 &&
             field->addTask(0, 1, 1, false) == 0 && field->addTask(1, 2, 1, false) == 0;
    }
    ~LocatedField() { field.reset(); }
    LocatedPairPlugin plugin;
    std::unique_ptr<MMS::Field> field;
    bool ok = false;
};

TEST(LocatedLinkAccess, WritesThroughTheChangedPlaceMatchWritesByIds)
{
    LocatedField byIds(false);
    LocatedField located(true);
    ASSERT_TRUE(byIds.ok);
    ASSERT_TRUE(located.ok);
    const struct {
        const char* path;
        std::uint32_t indices[3];
        std::int32_t value;
        std::uint8_t writer;
    } writes[] = {
        {"Ch/Level", {0, 0, 0}, -10, 1}, {"Ch/Level", {3, 0, 0}, 500, 2},  // clamped
        {"Ch/On", {2, 0, 0}, 0, 3},      {"Ch/Send/Gain", {1, 2, 0}, -7, 4},
        {"Ch/Send/Gain", {1, 2, 0}, -7, 4},  // no change, no link pass
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.path);
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t depth = 0;
        ASSERT_EQ(0u, byIds.field->resolvePath(ids, &depth, MMS::MAX_LEVELS, "Mixing", w.path,
                                               static_cast<std::uint32_t>(std::strlen(w.path))));
        const HResult a = byIds.field->setValue(HVariant(w.value), "Mixing", ids, w.indices, depth, w.writer, false,
                                                0, 0, nullptr);
        const HResult b = located.field->setValue(HVariant(w.value), "Mixing", ids, w.indices, depth, w.writer,
                                                  false, 0, 0, nullptr);
        EXPECT_EQ(a, b);
        EXPECT_EQ(byIds.plugin.results, located.plugin.results);
        EXPECT_EQ(byIds.plugin.readBack, located.plugin.readBack);
        // Every element: value, last writer and both tasks' flags.
        for (std::uint32_t ch = 0; ch < 4; ++ch) {
            for (std::uint32_t s = 0; s < 3; ++s) {
                const std::uint32_t at[3] = {ch, s, 0};
                const std::uint32_t n = depth == 3 ? 3 : 2;
                if (depth != 3 && s > 0) {
                    continue;
                }
                HVariant va;
                HVariant vb;
                std::uint8_t wa = 0;
                std::uint8_t wb = 0;
                ASSERT_EQ(0u, byIds.field->getValue(&va, &wa, "Mixing", ids, at, n, false, 0));
                ASSERT_EQ(0u, located.field->getValue(&vb, &wb, "Mixing", ids, at, n, false, 0));
                EXPECT_EQ(va.toInt(), vb.toInt()) << ch << "/" << s;
                EXPECT_EQ(wa, wb) << ch << "/" << s;
                for (std::uint32_t key : {1u, 2u}) {
                    bool da = false;
                    bool db = false;
                    ASSERT_EQ(0u, byIds.field->testDirty(&da, "Mixing", ids, at, n, false, key));
                    ASSERT_EQ(0u, located.field->testDirty(&db, "Mixing", ids, at, n, false, key));
                    EXPECT_EQ(da, db) << ch << "/" << s << " task " << key;
                }
            }
        }
    }
}

// A plug-in that keeps the place of channel 0's level, as a link keeps a
// place it reads on every change, and reads other channels through it.
class KeptPlacePlugin : public MMS::BasedPlugin {
public:
    HResult getLinkTable(MMS::LinkTableEntry** table, std::uint32_t* count) override
    {
        *table = m_table;
        *count = 1;
        return 0;
    }
    HResult onChangeLinkedValue(const HVariant&, const HVariant&, std::uint32_t, const std::uint32_t* ids,
                                const std::uint32_t*, std::uint32_t count, MMS::ILinkReason*,
                                MMS::MMS_PLUGIN_STRUCT* context) override
    {
        if (count != 2) {
            return 0;
        }
        stamps.push_back(getField()->layoutStamp());
        const std::uint32_t first[2] = {0, 0};
        if (hlib_failed(getField()->locate(&place, 0, ids, first, 2, context))) {
            return 0x80000000u;
        }
        HVariant v;
        (void)getField()->readLocated(&v, place, 0, 3);
        levelOf3.push_back(v.toInt());
        return 0;
    }
    std::vector<std::uint64_t> stamps;
    std::vector<std::int32_t> levelOf3;
    MMS::ElementPosition place{};

private:
    MMS::LinkTableEntry m_table[1] = {{"", {0, 0, 0, 0, 0}, 0, false}};
};

TEST(LocatedLinkAccess, ThePlaceStampChangesWithAReloadOnly)
{
    KeptPlacePlugin plugin;
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
    const auto load = [&] {
        return MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kLocatedLinkXml, 2000, MMS::LOAD_FINISH) |
               field->registerLinkByPath(&plugin, "Mixing", "/Mixing", 7) | field->start(true);
    };
    ASSERT_EQ(0u, load());
    std::uint32_t ids[MMS::MAX_LEVELS] = {};
    std::uint32_t depth = 0;
    ASSERT_EQ(0u, field->resolvePath(ids, &depth, MMS::MAX_LEVELS, "Mixing", "Ch/Level", 8));
    const auto write = [&](std::uint32_t ch, std::int32_t v) {
        const std::uint32_t at[2] = {ch, 0};
        return field->setValue(HVariant(v), "Mixing", ids, at, 2, 1, false, 0, 0, nullptr);
    };
    ASSERT_EQ(0x100u, write(3, -30));
    ASSERT_EQ(0x100u, write(1, -10));
    // An import of the whole memory changes values, not places.
    std::uint32_t size = 0;
    ASSERT_EQ(0u, field->getFieldImageSize(&size));
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    ASSERT_EQ(0u, field->exportFieldImage(image.data(), size, &written, MMS::BYTE_ORDER_NATIVE));
    ASSERT_EQ(0x100u, write(3, -33));
    ASSERT_EQ(0u, field->importFieldImageCopy(image.data(), written, nullptr, 0, 1, true, 0, 0, 0));
    ASSERT_EQ(0x100u, write(2, -20));
    ASSERT_EQ(4u, plugin.stamps.size());
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(plugin.stamps[0], plugin.stamps[i]);
    }
    // Read through the kept place: the import's value shows at once.
    EXPECT_EQ((std::vector<std::int32_t>{-30, -30, -33, -30}), plugin.levelOf3);

    ASSERT_EQ(0u, field->stop());
    ASSERT_EQ(0u, field->deleteRoot("Mixing"));
    ASSERT_EQ(0u, load());
    ASSERT_EQ(0x100u, write(2, -21));
    ASSERT_EQ(5u, plugin.stamps.size());
    EXPECT_NE(plugin.stamps[3], plugin.stamps[4]);
    EXPECT_EQ(0, plugin.levelOf3.back());  // the new memory's default
}

}  // namespace

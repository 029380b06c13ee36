// The link wrapper's shorthands, against the plain calls they stand for:
// - a change repeated through the changed element's place moved over two
//   levels (another channel and another send) leaves exactly what writes by
//   identifiers leave: results, values, last writers and every task's flags;
//   a level that is no collection is refused before anything is written;
// - the integer reads and the in-place compare answer as value objects do,
//   for every parameter type.
#include "mms_Field.h"
#include "mms_Root.h"
#include "mms_loader.h"
#include "located_link_test_definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// At the root: every change of channel c is repeated on channel c ^ 1, and a
// send's on send s ^ 1 of that channel, by identifiers or through the
// changed place moved over both levels.
class WrapperPairPlugin : public MMS::BasedPlugin {
public:
    explicit WrapperPairPlugin(bool located) : m_located(located) {}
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
        std::uint32_t at[MMS::MAX_LEVELS] = {};
        std::copy(indices, indices + count, at);
        at[0] ^= 1u;
        if (count == 3) {
            at[1] ^= 1u;  // send 2 has no partner send: both ways fail alike
        }
        HResult r = 0;
        if (m_located && count == 3) {
            r = getField()->setChangedValueAtIndices(newValue, at, 2, context);
        } else if (m_located) {
            // The second level of a channel's own parameter is no
            // collection: refused before anything is written.
            notCollection.push_back(getField()->setChangedValueAtIndices(newValue, at, 2, context));
            r = getField()->setChangedValueAtIndices(newValue, at, 1, context);
        } else {
            r = getField()->setValue(newValue, elementIndex, ids, at, count, context);
        }
        HVariant back;
        (void)getField()->getValue(&back, elementIndex, ids, at, count, context);
        results.push_back(r);
        readBack.push_back(back.toInt());
        return 1;
    }
    std::vector<HResult> results;
    std::vector<std::int32_t> readBack;
    std::vector<HResult> notCollection;

private:
    bool m_located;
    MMS::LinkTableEntry m_table[1] = {{"", {0, 0, 0, 0, 0}, 0, false}};
};

using WrapperPairField = LocatedLinkField<WrapperPairPlugin>;

TEST(LinkWrapper, TheChangedPlaceMovedOverTwoLevelsWritesAsByIdentifiers)
{
    WrapperPairField byIds(false);
    WrapperPairField located(true);
    ASSERT_TRUE(byIds.ok);
    ASSERT_TRUE(located.ok);
    const LocatedLinkWrite writes[] = {
        {"Ch/Level", {0, 0, 0}, -10, 1},     {"Ch/Level", {3, 0, 0}, 500, 2},  // clamped
        {"Ch/On", {2, 0, 0}, 0, 3},          {"Ch/Send/Gain", {1, 2, 0}, -7, 4},  // no partner send
        {"Ch/Send/Gain", {2, 0, 0}, -9, 5},  // repeated on channel 3's send 1
        {"Ch/Send/Gain", {3, 1, 0}, 700, 6},  // clamped, repeated on channel 2's send 0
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
        // Every element of the written parameter: value, last writer and both
        // tasks' flags.
        for (std::uint32_t ch = 0; ch < 4; ++ch) {
            for (std::uint32_t s = 0; s < (depth == 3 ? 3u : 1u); ++s) {
                const std::uint32_t at[3] = {ch, s, 0};
                HVariant va;
                HVariant vb;
                std::uint8_t wa = 0;
                std::uint8_t wb = 0;
                ASSERT_EQ(0u, byIds.field->getValue(&va, &wa, "Mixing", ids, at, depth, false, 0));
                ASSERT_EQ(0u, located.field->getValue(&vb, &wb, "Mixing", ids, at, depth, false, 0));
                EXPECT_EQ(va.toInt(), vb.toInt()) << ch << "/" << s;
                EXPECT_EQ(wa, wb) << ch << "/" << s;
                for (std::uint32_t key : {1u, 2u}) {
                    bool da = false;
                    bool db = false;
                    ASSERT_EQ(0u, byIds.field->testDirty(&da, "Mixing", ids, at, depth, false, key));
                    ASSERT_EQ(0u, located.field->testDirty(&db, "Mixing", ids, at, depth, false, key));
                    EXPECT_EQ(da, db) << ch << "/" << s << " task " << key;
                }
            }
        }
    }
    EXPECT_EQ(std::vector<HResult>(3, MMS::MMS_E_NOTFOUND), located.plugin.notCollection);
}

const char* const kWrapperTypedXml =
    "<function name=\"Mixing\" stringsize=\"64\"><collections>"
    "<collection name=\"Ch\" arraysize=\"4\">"
    "<parameter name=\"I8\" type=\"int8_t\"></parameter>"
    "<parameter name=\"I16\" type=\"int16_t\"></parameter>"
    "<parameter name=\"I32\" type=\"int32_t\"></parameter>"
    "<parameter name=\"U8\" type=\"uint8_t\"></parameter>"
    "<parameter name=\"U16\" type=\"uint16_t\"></parameter>"
    "<parameter name=\"U32\" type=\"uint32_t\"></parameter>"
    "<parameter name=\"B\" type=\"bit\"></parameter>"
    "<parameter name=\"F\" type=\"float\"></parameter>"
    "<parameter name=\"S\" type=\"string\"><maximum>6</maximum></parameter>"
    "</collection>"
    "</collections></function>";

// On every change of a channel's parameter, reads each channel's element
// both through value objects and through the integer shorthands, and counts
// the answers that differ.
class WrapperTypedPlugin : public MMS::BasedPlugin {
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
        ++changes;
        MMS::CollectionWrapper* access = getField();
        const std::uint32_t first[2] = {0, 0};
        MMS::ElementPosition place{};
        if (hlib_failed(access->locate(&place, 0, ids, first, 2, context))) {
            return 0x80000000u;
        }
        HVariant probes[8];
        (void)probes[0].setInt32(-5);
        (void)probes[1].setUInt32(0xFFFFFFFBu);
        (void)probes[2].setInt32(250);
        (void)probes[3].setUInt32(1);
        (void)probes[4].setFloat(2.5f);
        (void)probes[5].setString("ab", 6);
        for (std::uint32_t ch = 0; ch <= 4; ++ch) {  // 4: beyond the array
            HVariant v;
            std::int32_t word = 12345;
            const HResult a = access->readLocated(&v, place, 0, ch);
            const HResult b = access->readLocatedInt(&word, place, 0, ch);
            mismatches += a != b || (hlib_succeeded(a) && v.toInt() != word) ? 1 : 0;
            (void)access->getChangedValueAt(&probes[6], 0, ch, context);  // the element's own value
            (void)probes[7].setInt32(probes[6].toInt() + 1);
            for (const HVariant& probe : probes) {
                HVariant current;
                bool equal = false;
                const HResult c = access->getChangedValueAt(&current, 0, ch, context);
                const HResult d = access->changedValueEquals(&equal, probe, 0, ch, context);
                mismatches += c != d || (hlib_succeeded(c) && (current == probe) != equal) ? 1 : 0;
                matches += hlib_succeeded(d) && equal ? 1 : 0;
            }
        }
        return 0;
    }
    int changes = 0;
    int mismatches = 0;
    int matches = 0;

private:
    MMS::LinkTableEntry m_table[1] = {{"", {0, 0, 0, 0, 0}, 0, false}};
};

// Signed and unsigned words of each size, bits, reals and texts, with the
// results for an index beyond the array.
TEST(LinkWrapper, IntegerShorthandsAnswerAsValueObjectsForEveryType)
{
    WrapperTypedPlugin plugin;
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
    ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kWrapperTypedXml,
                                          static_cast<std::uint32_t>(std::strlen(kWrapperTypedXml) + 1),
                                          MMS::LOAD_FINISH));
    ASSERT_EQ(0u, field->registerLinkByPath(&plugin, "Mixing", "/Mixing", 7));
    ASSERT_EQ(0u, field->start(true));
    const struct {
        const char* path;
        HVariant value;
    } writes[] = {
        {"Ch/I8", HVariant(std::int8_t{-5})},      {"Ch/I16", HVariant(std::int16_t{-300})},
        {"Ch/I32", HVariant(std::int32_t{-70000})}, {"Ch/U8", HVariant(std::uint8_t{250})},
        {"Ch/U16", HVariant(std::uint16_t{65000})}, {"Ch/U32", HVariant(std::uint32_t{0xFFFFFFFBu})},
        {"Ch/B", HVariant(std::uint32_t{1})},       {"Ch/F", HVariant()},
        {"Ch/S", HVariant("ab", 6)},
    };
    int expectedChanges = 0;
    for (const auto& w : writes) {
        SCOPED_TRACE(w.path);
        HVariant value(w.value);
        if (std::strcmp(w.path, "Ch/F") == 0) {
            ASSERT_FALSE(hlib_failed(value.setFloat(2.5f)));
        }
        const std::uint32_t at[2] = {2, 0};
        const auto length = static_cast<std::uint32_t>(std::strlen(w.path));
        ASSERT_EQ(0x100u,
                  field->setValueByPath(value, "Mixing", w.path, length, at, 2, 1, false, 0, 0, nullptr) & 0x100u);
        ++expectedChanges;
        EXPECT_EQ(expectedChanges, plugin.changes);
    }
    EXPECT_EQ(0, plugin.mismatches);
    EXPECT_GT(plugin.matches, 9);  // the element's own value at least
}

}  // namespace

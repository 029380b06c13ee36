// Located access through the link wrapper: a plug-in that writes the changed
// parameter of another element through the place the link pass hands it
// (or through a place it located once) leaves exactly what writes by ids
// leave: values, results, dirty flags and last writers. A place is tied to
// the root's layout stamp, which changes with a reload and nothing else.
#include "mms_ElementHandle.h"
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
    // Lends out the plug-in's own one-entry array instead of a copy, so the plug-in must live as
    // long as the receiver uses that pointer.
    HResult getLinkTable(MMS::LinkTableEntry** table, std::uint32_t* count) override
    {
        *table = m_table;
        *count = 1;
        return 0;
    }
    // Repeats the change on the partner, then reads the partner back the same way. The answer is 1
    // whether or not the write succeeded; the write's own code goes to results, where the test
    // compares it.
    HResult onChangeLinkedValue(const HVariant& newValue, const HVariant&, std::uint32_t elementIndex,
                                const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                                MMS::ILinkReason*, MMS::MMS_PLUGIN_STRUCT* context) override
    {
        // indices[0] is the channel and the last level the parameter, so with fewer than two
        // levels there is no channel to pair and nothing is recorded.
        if (count < 2) {
            return 0;
        }
        // Flipping the lowest bit pairs 0 with 1 and 2 with 3: a change on channel 3 goes to
        // channel 2, and one on channel 2 goes to channel 3.
        const std::uint32_t partner = indices[0] ^ 1u;
        HResult r = 0;
        HVariant back;
        if (m_located) {
            // The 0 is the path level whose index is replaced by partner; the other levels stay
            // those of the changed element, which the context supplies. No ids or indices are
            // passed.
            r = getField()->setChangedValueAt(newValue, 0, partner, context);
            (void)getField()->getChangedValueAt(&back, 0, partner, context);
        } else {
            std::uint32_t at[MMS::MAX_LEVELS] = {};
            // The indices belong to the caller and are const, so a copy is altered. The deeper
            // levels must be kept: a change at {1, 2, 0} of Ch/Send/Gain has to go to {0, 2, 0},
            // the same send of the other channel.
            std::copy(indices, indices + count, at);
            at[0] = partner;
            r = getField()->setValue(newValue, elementIndex, ids, at, count, context);
            (void)getField()->getValue(&back, elementIndex, ids, at, count, context);
        }
        results.push_back(r);
        readBack.push_back(back.toInt());
        return 1;
    }
    // One entry per repeated change, never cleared, in step with readBack. Comparing the whole
    // vectors therefore also compares how often each plug-in was notified.
    std::vector<HResult> results;
    std::vector<std::int32_t> readBack;

private:
    bool m_located;
    MMS::LinkTableEntry m_table[1] = {{"", {0, 0, 0, 0, 0}, 0, false}};
};

using LocatedField = LocatedLinkField<LocatedPairPlugin>;

TEST(LocatedLinkAccess, WritesThroughTheChangedPlaceMatchWritesByIds)
{
    // Two separate fields get the same sequence of writes and differ in the way their plug-in
    // reaches the partner, so a difference between them comes from that way.
    LocatedField byIds(false);
    LocatedField located(true);
    ASSERT_TRUE(byIds.ok);
    ASSERT_TRUE(located.ok);
    const LocatedLinkWrite writes[] = {
        {"Ch/Level", {0, 0, 0}, -10, 1}, {"Ch/Level", {3, 0, 0}, 500, 2},  // clamped
        {"Ch/On", {2, 0, 0}, 0, 3},      {"Ch/Send/Gain", {1, 2, 0}, -7, 4},
        {"Ch/Send/Gain", {1, 2, 0}, -7, 4},  // no change, no link pass
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.path);
        // The ids are resolved in one field and used in both, which relies on both numbering the
        // elements of the definition alike.
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t depth = 0;
        ASSERT_EQ(0u, byIds.field->resolvePath(ids, &depth, MMS::MAX_LEVELS, "Mixing", w.path,
                                               static_cast<std::uint32_t>(std::strlen(w.path))));
        const HResult a = byIds.field->setValue(HVariant(w.value), "Mixing", ids, w.indices, depth, w.writer, false,
                                                0, 0, nullptr);
        const HResult b = located.field->setValue(HVariant(w.value), "Mixing", ids, w.indices, depth, w.writer,
                                                  false, 0, 0, nullptr);
        EXPECT_EQ(a, b);
        // Compared after each write over the full history. For the last row, which changes
        // nothing, the vectors must stay equal in length too, so a link pass run in just one field
        // would show.
        EXPECT_EQ(byIds.plugin.results, located.plugin.results);
        EXPECT_EQ(byIds.plugin.readBack, located.plugin.readBack);
        // Every element: value, last writer and both tasks' flags.
        for (std::uint32_t ch = 0; ch < 4; ++ch) {
            // A path of three levels has a send index, giving 4 x 3 = 12 elements to compare. A
            // path of two levels has none, so s stays 0 and serves as the index of the last level,
            // giving 4 elements.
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
                // The false with key 0 makes this a plain read. A clearing read, as used in a
                // later test with true and a task's key, would remove the flags that testDirty is
                // about to compare.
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
    // Handles changes with exactly two levels, the depth of Ch/Level. It writes nothing itself, so
    // a change of one channel leaves the other channels as they were, which the expected values of
    // the test depend on.
    HResult onChangeLinkedValue(const HVariant&, const HVariant&, std::uint32_t, const std::uint32_t* ids,
                                const std::uint32_t*, std::uint32_t count, MMS::ILinkReason*,
                                MMS::MMS_PLUGIN_STRUCT* context) override
    {
        if (count != 2) {
            return 0;
        }
        // Recorded before the place is located: if locate fails, stamps has grown but levelOf3 has
        // not.
        stamps.push_back(getField()->layoutStamp());
        const std::uint32_t first[2] = {0, 0};
        // The ids come from the change but the indices are fixed at {0, 0}, so the place is
        // channel 0 whichever channel changed. The read below then puts index 3 in at level 0 and
        // so reaches channel 3 from channel 0's place.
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
    // Declared before the field so that it is destroyed after it: the field is given a pointer to
    // this object at registration.
    KeptPlacePlugin plugin;
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
    // Kept as a lambda because the test needs the same load twice: once at the start and again
    // after the root was deleted. The path length passed for "/Mixing" is 7, without a terminator.
    const auto load = [&] {
        return MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kLocatedLinkXml, 2000, MMS::LOAD_FINISH) |
               field->registerLinkByPath(&plugin, "Mixing", "/Mixing", 7) | field->start(true);
    };
    ASSERT_EQ(0u, load());
    std::uint32_t ids[MMS::MAX_LEVELS] = {};
    std::uint32_t depth = 0;
    ASSERT_EQ(0u, field->resolvePath(ids, &depth, MMS::MAX_LEVELS, "Mixing", "Ch/Level", 8));
    // Each of these writes is a real change and is expected to answer 0x100, not 0, so a
    // comparison with 0 would be the wrong test for success.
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
    // The image is taken while channel 3 holds -30 and channel 1 holds -10. Those are the values
    // the import further down brings back.
    ASSERT_EQ(0u, field->exportFieldImage(image.data(), size, &written, MMS::BYTE_ORDER_NATIVE));
    // Moves channel 3 away from the image, so that the import has something to undo: -30 is
    // exported, -33 is written, and the import returns it to -30. The write to channel 2 then
    // makes the plug-in look again.
    ASSERT_EQ(0x100u, write(3, -33));
    ASSERT_EQ(0u, field->importFieldImageCopy(image.data(), written, nullptr, 0, 1, true, 0, 0, 0));
    ASSERT_EQ(0x100u, write(2, -20));
    // One stamp for each of the four writes. The import must not have called the plug-in, or the
    // count would be higher and the expected list of levels would shift.
    ASSERT_EQ(4u, plugin.stamps.size());
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(plugin.stamps[0], plugin.stamps[i]);
    }
    // Read through the kept place: the import's value shows at once.
    EXPECT_EQ((std::vector<std::int32_t>{-30, -30, -33, -30}), plugin.levelOf3);

    ASSERT_EQ(0u, field->stop());
    ASSERT_EQ(0u, field->deleteRoot("Mixing"));
    ASSERT_EQ(0u, load());
    // The ids resolved before the reload are used again, which works because the same definition
    // text was loaded.
    ASSERT_EQ(0x100u, write(2, -21));
    ASSERT_EQ(5u, plugin.stamps.size());
    // Entry 3 is from the last write before the reload and entry 4 from the first one after it.
    EXPECT_NE(plugin.stamps[3], plugin.stamps[4]);
    EXPECT_EQ(0, plugin.levelOf3.back());  // the new memory's default
}

// At the root: a whole-number change of channel c is repeated on channel
// c ^ 1 with writer 0 and made sure of on channel c, the way a stereo pair
// follows: in one call (repeatChangedWholeAt), or step by step by ids.
class RepeatPairPlugin : public MMS::BasedPlugin {
public:
    explicit RepeatPairPlugin(bool inOneCall) : m_inOneCall(inOneCall) {}
    HResult getLinkTable(MMS::LinkTableEntry** table, std::uint32_t* count) override
    {
        *table = m_table;
        *count = 1;
        return 0;
    }
    // A change that arrived by this way would be answered with a failure and would not be counted
    // in calls.
    HResult onChangeLinkedValue(const HVariant&, const HVariant&, std::uint32_t, const std::uint32_t*,
                                const std::uint32_t*, std::uint32_t, MMS::ILinkReason*, MMS::MMS_PLUGIN_STRUCT*) override
    {
        return 0x80000000u;  // every element of the definition is a whole number
    }
    // Returns true on both paths and hands its result over in *answer: the number of writes made,
    // or 0 when the change has no channel level.
    bool onChangeLinkedWhole(std::int64_t newValue, std::int64_t, bool isSigned, std::uint32_t elementIndex,
                             const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                             MMS::ILinkReason*, MMS::MMS_PLUGIN_STRUCT* context, HResult* answer) override
    {
        // Counted before the check of the depth, so calls tells how often the plug-in was
        // notified, even when nothing is repeated.
        ++calls;
        if (count < 2) {
            *answer = 0;
            return true;
        }
        const std::uint32_t own = indices[0];
        const std::uint32_t partner = own ^ 1u;
        std::uint32_t writes = 0;
        HResult r = 0;
        if (m_inOneCall) {
            // The two pairs after isSigned are a level and an index each: level 0 with the
            // partner, where the change is repeated, and level 0 with own, where it is made sure
            // of. The branch below spells out the same steps by ids.
            r = getField()->repeatChangedWholeAt(newValue, isSigned, 0, partner, 0, own, context, &writes);
        } else {
            // The 64-bit value is narrowed to 32 bits with the sign kept apart, so this branch is
            // exact just for values that fit. The values written in these tests do.
            const HVariant v = isSigned ? HVariant(static_cast<std::int32_t>(newValue))
                                        : HVariant(static_cast<std::uint32_t>(newValue));
            std::uint32_t at[MMS::MAX_LEVELS] = {};
            std::copy(indices, indices + count, at);
            at[0] = partner;
            // A copy of the context carries writer 0 for the partner's write. Changing the
            // original instead would also take the writer away from the write on the own channel
            // below.
            MMS::MMS_PLUGIN_STRUCT other = *context;
            other.writerId = 0;
            const HResult a = getField()->setValue(v, elementIndex, ids, at, count, &other);
            // Whatever the partner's write puts into the copy's result would be lost with the
            // copy, so it is merged back into the context the caller sees.
            context->result |= other.result;
            writes += hlib_failed(a) ? 0 : 1;
            at[0] = own;
            HVariant held;
            HResult b = getField()->getValue(&held, elementIndex, ids, at, count, context);
            // The own channel is stored again only if it can't be read or no longer holds the new
            // value. When it still does, b is the success of the read and counts as a write all
            // the same: with -10 stored on channel 1 and still held by channel 0, writes is 2
            // after a single store.
            if (hlib_failed(b) || !(held == v)) {
                b = getField()->setValue(v, elementIndex, ids, at, count, context);
            }
            writes += hlib_failed(b) ? 0 : 1;
            // The own channel's failure goes before the partner's, and any success code becomes 0.
            // With a = 0x100 and b = 0, r is 0.
            r = hlib_failed(b) ? b : hlib_failed(a) ? a : 0;
        }
        results.push_back(r);
        counts.push_back(writes);
        *answer = writes;
        return true;
    }
    std::vector<HResult> results;
    std::vector<std::uint32_t> counts;
    std::uint32_t calls = 0;

private:
    bool m_inOneCall;
    MMS::LinkTableEntry m_table[1] = {{"", {0, 0, 0, 0, 0}, 0, false}};
};

using RepeatField = LocatedLinkField<RepeatPairPlugin>;

// Resolves a path and returns exactly as many ids as it has levels, so callers use size() as the
// depth. It checks with EXPECT because a fatal ASSERT can't be used in a function that returns a
// value; if depth stays 0, the result is empty.
std::vector<std::uint32_t> locatedIds(MMS::Field* field, const char* path)
{
    std::vector<std::uint32_t> ids(MMS::MAX_LEVELS, 0);
    std::uint32_t depth = 0;
    EXPECT_EQ(0u, field->resolvePath(ids.data(), &depth, MMS::MAX_LEVELS, "Mixing", path,
                                     static_cast<std::uint32_t>(std::strlen(path))));
    ids.resize(depth);
    return ids;
}

TEST(LocatedLinkAccess, AChangeRepeatedInOneCallLeavesWhatStoresByIdsLeave)
{
    RepeatField byIds(false);
    RepeatField inOneCall(true);
    ASSERT_TRUE(byIds.ok);
    ASSERT_TRUE(inOneCall.ok);
    // Channel 3 and send {1, 2} are each written twice with different values, so the partner's
    // repeated store is compared as well as its first. The last two rows also change the writer
    // from 4 to 5.
    const LocatedLinkWrite writes[] = {
        {"Ch/Level", {0, 0, 0}, -10, 1},  {"Ch/Level", {3, 0, 0}, 500, 2},  // clamped
        {"Ch/Level", {3, 0, 0}, -20, 2},  {"Ch/On", {2, 0, 0}, 0, 3},      // a bit
        {"Ch/Send/Gain", {1, 2, 0}, -7, 4}, {"Ch/Send/Gain", {1, 2, 0}, -8, 5},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.path);
        const std::vector<std::uint32_t> ids = locatedIds(byIds.field.get(), w.path);
        const auto depth = static_cast<std::uint32_t>(ids.size());
        EXPECT_EQ(byIds.field->setValue(HVariant(w.value), "Mixing", ids.data(), w.indices, depth, w.writer, false,
                                        0, 0, nullptr),
                  inOneCall.field->setValue(HVariant(w.value), "Mixing", ids.data(), w.indices, depth, w.writer,
                                            false, 0, 0, nullptr));
        EXPECT_EQ(byIds.plugin.results, inOneCall.plugin.results);
        EXPECT_EQ(byIds.plugin.counts, inOneCall.plugin.counts);
        for (std::uint32_t ch = 0; ch < 4; ++ch) {
            // Only the channel varies; the send index is the one just written. For {1, 2, 0} the
            // elements compared are send 2 of channels 0 to 3, which include the partner.
            std::uint32_t at[3] = {ch, w.indices[1], 0};
            HVariant va;
            HVariant vb;
            std::uint8_t wa = 0;
            std::uint8_t wb = 0;
            ASSERT_EQ(0u, byIds.field->getValue(&va, &wa, "Mixing", ids.data(), at, depth, false, 0));
            ASSERT_EQ(0u, inOneCall.field->getValue(&vb, &wb, "Mixing", ids.data(), at, depth, false, 0));
            EXPECT_EQ(va.toInt(), vb.toInt()) << "channel " << ch;
            EXPECT_EQ(wa, wb) << "channel " << ch;
            for (std::uint32_t key : {1u, 2u}) {
                bool da = false;
                bool db = false;
                // The two answers are compared with each other and not with 0, so a code other
                // than 0 passes as long as both fields give it.
                EXPECT_EQ(byIds.field->testDirty(&da, "Mixing", ids.data(), at, depth, true, key),
                          inOneCall.field->testDirty(&db, "Mixing", ids.data(), at, depth, true, key));
                EXPECT_EQ(da, db) << "channel " << ch << " task " << key;
            }
        }
    }
}

TEST(LocatedLinkAccess, ARepeatedChangeAnswersTheFailureOfItsSteps)
{
    RepeatField f(true);
    ASSERT_TRUE(f.ok);
    MMS::CollectionWrapper* wrapper = f.plugin.getField();
    ASSERT_NE(nullptr, wrapper);
    // Starts at 7 so that the 0 expected after the first call proves that the failing call reset
    // the count itself.
    std::uint32_t writes = 7;
    EXPECT_EQ(MMS::MMS_E_ARGUMENT, wrapper->repeatChangedWholeAt(1, true, 0, 1, 0, 0, nullptr, &writes));
    EXPECT_EQ(0u, writes);
    MMS::MMS_PLUGIN_STRUCT none;  // no change handed out
    EXPECT_EQ(MMS::MMS_E_ARGUMENT, wrapper->repeatChangedWholeAt(1, true, 0, 1, 0, 0, &none, &writes));
    EXPECT_EQ(0u, writes);
    // Without a place for the count, the same argument error must still come back.
    EXPECT_EQ(MMS::MMS_E_ARGUMENT, wrapper->repeatChangedWholeAt(1, true, 0, 1, 0, 0, &none, nullptr));
}

// The flags of a partner written again and again: each row does something
// between two paired writes of channel 0 (through a handle), after which the
// partner must carry the flags the first write gave it, for every task.
TEST(LocatedLinkAccess, APartnerWrittenAgainIsMarkedWhereFlagsMayHaveGone)
{
    // The lambdas capture nothing, which is what lets them convert to a plain function pointer;
    // the field and the ids are therefore passed in.
    const struct {
        const char* name;
        HResult (*between)(RepeatField& f, const std::uint32_t* ids);
    } rows[] = {
        {"nothing", [](RepeatField&, const std::uint32_t*) { return HResult{0}; }},
        {"task 1 read the partner and cleared it",
         [](RepeatField& f, const std::uint32_t* ids) {
             // Channel 1 is the partner of channel 0, which the test writes through its handle.
             const std::uint32_t at[2] = {1, 0};
             HVariant v;
             return f.field->getValue(&v, nullptr, "Mixing", ids, at, 2, true, 1);
         }},
        {"both tasks cleared their flags",
         [](RepeatField& f, const std::uint32_t*) {
             return f.field->clearAllDirty("Mixing", 1) | f.field->clearAllDirty("Mixing", 2);
         }},
        {"a task was added", [](RepeatField& f, const std::uint32_t*) { return f.field->addTask(1, 3, 1, false); }},
        {"the memory was loaded anew",
         [](RepeatField& f, const std::uint32_t*) { return f.field->stop() | f.field->deleteRoot("Mixing") | f.load(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new field for each row, so that cleared flags, an added task or a reload can't carry
        // over into the next one.
        RepeatField f(true);
        ASSERT_TRUE(f.ok);
        const std::vector<std::uint32_t> ids = locatedIds(f.field.get(), "Ch/Level");
        const std::uint32_t at[2] = {0, 0};
        const std::uint32_t partner[2] = {1, 0};
        MMS::ElementHandle h;
        // Resolved once and used for both writes, so whatever the row does in between happens
        // behind the handle's back, including the reload.
        ASSERT_EQ(0u, f.field->resolveElement(&h, "Mixing", ids.data(), at, 2));
        ASSERT_EQ(0x100u, f.field->setValueAt(&h, HVariant(std::int32_t{-10}), 1, false, 0, 0, nullptr) & 0x100u);
        bool first[2] = {};
        // Tasks 1 and 2 go to slots 0 and 1. The flags are read with false so that taking this
        // record does not clear them before the row's own step runs.
        for (std::uint32_t key : {1u, 2u}) {
            ASSERT_FALSE(hlib_failed(f.field->testDirty(&first[key - 1], "Mixing", ids.data(), partner, 2, false, key)));
        }
        ASSERT_FALSE(hlib_failed(row.between(f, ids.data())));
        // A different value from the first write, since an unchanged one would run no link pass
        // and leave the partner's flags alone.
        ASSERT_EQ(0x100u, f.field->setValueAt(&h, HVariant(std::int32_t{-20}), 1, false, 0, 0, nullptr) & 0x100u);
        HVariant v;
        ASSERT_FALSE(hlib_failed(f.field->getValue(&v, nullptr, "Mixing", ids.data(), partner, 2, false, 0)));
        EXPECT_EQ(-20, v.toInt());
        for (std::uint32_t key : {1u, 2u}) {
            bool second = false;
            ASSERT_FALSE(hlib_failed(f.field->testDirty(&second, "Mixing", ids.data(), partner, 2, false, key)));
            // If task 1 was flagged by the first write and the row cleared that flag, the second
            // write has to set it again. A store that took the partner as still marked would leave
            // second false and fail here.
            EXPECT_EQ(first[key - 1], second) << "task " << key;
        }
        // Keeps the comparison above from passing emptily: with both first flags false, two unset
        // flags would agree without anything having been marked.
        EXPECT_TRUE(first[0] || first[1]) << "some task follows the partner";
        // A task added between takes the partner's change as task 2 (the
        // same mask) took the first.
        bool added = false;
        // Runs only in a row where the field answers for key 3; otherwise the question fails and
        // the check is left out.
        if (hlib_succeeded(f.field->testDirty(&added, "Mixing", ids.data(), partner, 2, false, 3))) {
            EXPECT_EQ(first[1], added) << "task 3";
        }
    }
}

// A handle keeps the plug-ins of its path's levels until the memory is
// loaded anew; then a write reaches the plug-ins registered with it.
TEST(LocatedLinkAccess, AHandleWritesToThePlugInsOfTheMemoryItReaches)
{
    // Both plug-ins are declared before the field and so outlive it, since it is handed pointers
    // to them.
    RepeatPairPlugin first(true);
    RepeatPairPlugin second(true);
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
    ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kLocatedLinkXml, 2000, MMS::LOAD_FINISH) |
                      field->registerLinkByPath(&first, "Mixing", "/Mixing", 7) | field->start(true));
    const std::vector<std::uint32_t> ids = locatedIds(field.get(), "Ch/Level");
    const std::uint32_t at[2] = {2, 0};
    // Resolved once, in the first memory, and never again: the writes after both reloads go
    // through this same handle.
    MMS::ElementHandle h;
    ASSERT_EQ(0u, field->resolveElement(&h, "Mixing", ids.data(), at, 2));
    ASSERT_EQ(0x100u, field->setValueAt(&h, HVariant(std::int32_t{-10}), 1, false, 0, 0, nullptr) & 0x100u);
    // One write gives one call, so the plug-in's own store on channel 3 does not bring it back in.
    EXPECT_EQ(1u, first.calls);

    ASSERT_EQ(0u, field->stop() | field->deleteRoot("Mixing"));
    // The second plug-in is registered one level lower, at Ch instead of the root, so the handle
    // has to find a plug-in at another level of its path than before.
    ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kLocatedLinkXml, 2000, MMS::LOAD_FINISH) |
                      field->registerLinkByPath(&second, "Mixing", "/Mixing/Ch", 10) | field->start(true));
    ASSERT_EQ(0x100u, field->setValueAt(&h, HVariant(std::int32_t{-20}), 1, false, 0, 0, nullptr) & 0x100u);
    EXPECT_EQ(1u, first.calls) << "the first memory's plug-in hears nothing more";
    // calls is raised before the depth check, so this proves the notification, not that a partner
    // was written.
    EXPECT_EQ(1u, second.calls);

    // Without a plug-in on the path the write stays alone.
    ASSERT_EQ(0u, field->stop() | field->deleteRoot("Mixing"));
    ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kLocatedLinkXml, 2000, MMS::LOAD_START));
    // The whole answer is compared, while the writes with a plug-in on the path check just the
    // 0x100 bit.
    EXPECT_EQ(0x100u, field->setValueAt(&h, HVariant(std::int32_t{-30}), 1, false, 0, 0, nullptr));
    EXPECT_EQ(1u, second.calls);
    HVariant v;
    const std::uint32_t partner[2] = {3, 0};
    // Channel 3 would hold -30 if a plug-in had still repeated the write on channel 2; it has to
    // show the default of the new memory.
    ASSERT_EQ(0u, field->getValue(&v, nullptr, "Mixing", ids.data(), partner, 2, false, 0));
    EXPECT_EQ(0, v.toInt());
}

// Reads every element of the changed parameter at each collection level of
// its path, in and beyond the array, through a kept word place and through
// the located place, and keeps what differs.
class IndexedReadPlugin : public MMS::BasedPlugin {
public:
    HResult getLinkTable(MMS::LinkTableEntry** table, std::uint32_t* count) override
    {
        *table = m_table;
        *count = 1;
        return 0;
    }
    // Answers 0 even when something differs, so the write itself goes through and the test finds
    // the problem in differences afterwards.
    HResult onChangeLinkedValue(const HVariant&, const HVariant&, std::uint32_t, const std::uint32_t* ids,
                                const std::uint32_t* indices, std::uint32_t count, MMS::ILinkReason*,
                                MMS::MMS_PLUGIN_STRUCT* context) override
    {
        MMS::ElementPosition pos;
        if (hlib_failed(getField()->locate(&pos, 0, ids, indices, count, context))) {
            differences.push_back("not located");
            return 0;
        }
        for (std::uint32_t level = 0; level < count; ++level) {
            MMS::IndexedWord word;
            std::int32_t first = 0;
            const HResult made = getField()->indexedWordOf(&word, pos, level);
            const HResult expected = getField()->readLocatedInt(&first, pos, level, 0);
            // Different codes are accepted when both calls succeed. If either fails, both must
            // fail with the same code, so a refused word place has to match what the plain read at
            // index 0 answers.
            if (made != expected && !(hlib_succeeded(made) && hlib_succeeded(expected))) {
                differences.push_back("level " + std::to_string(level) + ": place answers " + std::to_string(made));
            }
            if (hlib_failed(made)) {
                continue;
            }
            ++placesMade;
            // Six goes past both arrays: indices 4 and 5 lie beyond the four channels, 3 to 5
            // beyond the three sends. There both reads must answer the same code.
            for (std::uint32_t i = 0; i < 6; ++i) {
                // Both start from a number that no row writes. A read that reported success
                // without storing anything would leave it there and differ from the other.
                std::int32_t a = -12345;
                std::int32_t b = -12345;
                const HResult ra = getField()->readIndexedInt(&a, word, i);
                const HResult rb = getField()->readLocatedInt(&b, pos, level, i);
                if (ra != rb || (hlib_succeeded(ra) && a != b)) {
                    differences.push_back("level " + std::to_string(level) + " index " + std::to_string(i) + ": " +
                                          std::to_string(a) + " / " + std::to_string(b));
                }
            }
        }
        return 0;
    }
    std::vector<std::string> differences;
    std::uint32_t placesMade = 0;

private:
    MMS::LinkTableEntry m_table[1] = {{"", {0, 0, 0, 0, 0}, 0, false}};
};

TEST(LocatedLinkAccess, AKeptWordPlaceReadsAsTheLocatedPlace)
{
    IndexedReadPlugin plugin;
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
    ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "F", 2, "Mixing", 7, kLocatedLinkXml, 2000, MMS::LOAD_FINISH) |
                      field->registerLinkByPath(&plugin, "Mixing", "/Mixing", 7) | field->start(true));
    // Each value differs from what the element holds, so each write runs a link pass and with it a
    // full round of reads in the plug-in.
    const struct {
        const char* path;
        std::uint32_t indices[3];
        std::int32_t value;
    } writes[] = {
        {"Ch/Level", {1, 0, 0}, -300}, {"Ch/Level", {3, 0, 0}, 77},  // signed words
        {"Ch/On", {2, 0, 0}, 0},                                     // a bit: no plain word
        {"Ch/Send/Gain", {0, 2, 0}, -45}, {"Ch/Send/Gain", {3, 1, 0}, 12},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.path);
        const std::vector<std::uint32_t> ids = locatedIds(field.get(), w.path);
        ASSERT_FALSE(hlib_failed(field->setValue(HVariant(w.value), "Mixing", ids.data(), w.indices,
                                                 static_cast<std::uint32_t>(ids.size()), 1, false, 0, 0, nullptr)));
    }
    // front() on an empty vector would be undefined, but the message after the macro is evaluated
    // only when the expectation fails, and then there is at least one entry.
    EXPECT_TRUE(plugin.differences.empty()) << plugin.differences.front();
    // A lower bound, because differences would also stay empty if every word place had been
    // refused with the matching code and no element had been compared.
    EXPECT_LE(5u, plugin.placesMade);
}

}  // namespace

/*
 * Drives MMSAddress through binding, indexing, tree walking, reading, writing and the permission
 * rule, first against a small field parsed from in-memory XML and finally against definitions
 * loaded from disk. A typical test builds a field, binds an address to a path, chooses an index
 * per array level and compares results with literal values. RecordingMutex sits under some fields
 * to show which locks a walk holds, and the permission fixture installs a filter that refuses
 * writes plus a warning callback. The initial value source, the filter source and the warning
 * manager outlive a single test, so whoever installs one must remove it again.
 */
#include "mmsf_MMSAddress.h"

#include "mmsf_FieldCollection.h"
#include "mmsf_UserLevel.h"
#include "mmsf_test_support.h"
#include "project_test_support.h"

#include "mms_Field.h"
#include "os_support.h"
#include "wmsg_WarningManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using MMSFUNC::AddressAttribute;
using MMSFUNC::MMSAddress;

// Returned for bad arguments, unresolved paths, invalid indices and walks that cannot finish; a
// permission refusal has its own code, kDenied, so the two can be told apart.
constexpr HResult kFail = 0x80000000u;
constexpr HResult kDenied = 0x8000000eu;

// Level: a plain array; Bus (2) holds Send (3) for the two-level walks; A/B/C/D/P
// is five levels deep; Flag is a bit parameter.
std::string addressDefinition()
{
    // Declaration order matters. Level must stay the first entry, because specialDefaultForLevel
    // recognises it by node id 0, and Send must stay first inside Bus, because the tree test
    // reaches it with getChild(0). The tests repeat the array sizes and limits as literals, so a
    // change here has to be carried into them.
    return "<function name=\"Mixing\" collections=\"16\" parameters=\"32\" stringsize=\"512\"><collections>"
           "<parameter name=\"Level\" type=\"int16_t\" arraysize=\"3\">"
           "<minimum>-1000</minimum><maximum>1000</maximum><default>-100</default><step>5</step>"
           "<nominal>0</nominal><scaling>10</scaling><kind>7</kind></parameter>"
           "<parameter name=\"Flag\" type=\"bit\"><default>0</default></parameter>"
           "<collection name=\"Bus\" arraysize=\"2\">"
           "<parameter name=\"Send\" type=\"int16_t\" arraysize=\"3\">"
           "<minimum>-500</minimum><maximum>500</maximum><default>0</default></parameter>"
           "<parameter name=\"Name\" type=\"string\"><maximum>16</maximum></parameter>"
           "</collection>"
           "<collection name=\"A\"><collection name=\"B\"><collection name=\"C\"><collection name=\"D\">"
           "<parameter name=\"P\" type=\"uint8_t\"><maximum>9</maximum></parameter>"
           "</collection></collection></collection></collection>"
           "</collections></function>";
}

// A field lock that records what the walks hold. Level 2 is a recursive
// mutex (it serialises every reader and writer, which is all these tests
// need of levels 1 and 0); the counters say which levels are held.
class RecordingMutex : public MMS::IMutex {
public:
    // Levels 0 and 1 are mere counters that block nobody; the exclusion between threads comes from
    // the control mutex. A count of zero after a call shows that lock and unlock were paired.
    HResult lockShared() override
    {
        ++shared;
        return 0;
    }
    HResult unlockShared() override
    {
        --shared;
        return 0;
    }
    HResult reservedShared() override { return 0; }
    HResult lockExclusive() override
    {
        ++exclusive;
        return 0;
    }
    HResult unlockExclusive() override
    {
        --exclusive;
        return 0;
    }
    HResult reservedExclusive() override { return 0; }
    HResult lockControl() override
    {
        // Fails before the mutex is touched, so a caller that gets kFail holds nothing and must
        // not unlock.
        if (failControl) {
            return kFail;
        }
        // The depth changes only after the mutex is held, which is why a plain int is enough for
        // it.
        control.lock();
        ++controlDepth;
        // A nested control lock while level 0 or 1 is held: the field's own
        // locking inside a walk.
        if (controlDepth > 1 && shared > 0) {
            nestedUnderShared = true;
        }
        if (controlDepth > 1 && exclusive > 0) {
            nestedUnderExclusive = true;
        }
        return 0;
    }
    HResult unlockControl() override
    {
        // Must come before the unlock, as the depth is protected by the very mutex being released.
        --controlDepth;
        control.unlock();
        return 0;
    }
    HResult reservedControl() override { return 0; }

    // Recursive because a walk holds it while the field locks it again on the same thread; a plain
    // mutex would deadlock there.
    std::recursive_mutex control;
    int controlDepth = 0;  // guarded by control
    std::atomic<int> shared{0};
    std::atomic<int> exclusive{0};
    // Sticky: once set, these two flags are not reset by the class, so a test that needs a fresh
    // observation needs a new lock object.
    bool nestedUnderShared = false;
    bool nestedUnderExclusive = false;
    // A plain bool read without protection, so flip it only while no other thread uses the lock.
    bool failControl = false;
};

// The lock is passed as a raw pointer and this helper does not manage its lifetime. The tests
// declare their RecordingMutex before the field, so the field is destroyed first.
std::unique_ptr<MMS::Field> makeAddressField(MMS::IMutex* lock = nullptr)
{
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, lock));
    const std::string xml = addressDefinition();
    // The two name lengths count the terminator, 6 letters plus 1, while the XML length is the
    // bare text size.
    const HResult r = MMS::loadDefinitionText(field.get(), "Mixing", 7, "Mixing", 7, xml.c_str(),
                                              static_cast<std::uint32_t>(xml.size()), MMS::LOAD_START);
    // EXPECT rather than ASSERT, since ASSERT needs a void function. A failed load is therefore
    // reported, but the field is still returned.
    EXPECT_EQ(r, 0u);
    return field;
}

// Writes 10 * bus + send into every Bus/Send element.
void fillSends(MMS::IField* field)
{
    // The bounds repeat the array sizes of Bus and Send. The elements become 0, 1, 2, 10, 11, 12,
    // all different, so a value read back tells which element it came from: 12 is bus 1, send 2.
    for (std::uint32_t bus = 0; bus < 2; ++bus) {
        for (std::uint32_t send = 0; send < 3; ++send) {
            const std::uint32_t indices[2] = {bus, send};
            // A failed ASSERT leaves this helper only; the calling test carries on with a partly
            // filled field.
            ASSERT_FALSE(
                hlib_failed(MmsfTest::setInt(field, "Bus/Send", static_cast<std::int32_t>(10 * bus + send), indices, 2)));
        }
    }
}

// Turns variants into plain integers so that a whole walk can be compared, and printed on failure,
// as one vector.
std::vector<std::int32_t> ints(const std::vector<HVariant>& values)
{
    std::vector<std::int32_t> out;
    for (const HVariant& v : values) {
        out.push_back(v.toInt());
    }
    return out;
}

// ---------------------------------------------------------------------------
// Binding

TEST(MMSAddressBind, PathsResolveOrLeaveTheAddressUnbound)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    struct Row {
        const char* name;
        const char* root;
        const char* path;
        HResult result;
        std::uint32_t depth;
    };
    // The depth counts the elements below the root: "/Mixing/Bus/Send" gives 2, not 3. A root may
    // come from the path or from the argument, and an unknown one fails in either place.
    const Row rows[] = {
        {"relative", nullptr, "Bus/Send", 0, 2},
        {"absolute, root from the path", nullptr, "/Mixing/Bus/Send", 0, 2},
        {"absolute with the same root", "Mixing", "/Mixing/Level", 0, 1},
        {"named root", "Mixing", "A/B/C/D/P", 0, 5},
        {"unknown element", nullptr, "Bus/Nothing", kFail, 0},
        {"absolute, unknown root", nullptr, "/Other/Level", kFail, 0},
        {"unknown root name", "Other", "Level", kFail, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh address per row, so a failed row cannot look bound because of the row before it.
        MMSAddress a;
        EXPECT_EQ(a.bind(field.get(), row.root, row.path), row.result);
        EXPECT_EQ(a.depth(), row.depth);
        EXPECT_EQ(a.isBound(), row.depth > 0);
    }
}

TEST(MMSAddressBind, UnknownPathFailsEveryReadAndWrite)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    MMSAddress a;
    ASSERT_EQ(a.bind(field.get(), nullptr, "Bus/Send"), 0u);
    // Sets a non-zero index first; reading 0 after the failed bind then shows that the indices
    // were reset along with the path.
    ASSERT_EQ(a.setIndex(0, 1), 0u);
    EXPECT_EQ(a.bind(field.get(), nullptr, "Bus/Missing"), kFail);
    EXPECT_EQ(a.depth(), 0u);
    EXPECT_EQ(a.getIndex(0), 0);

    HVariant v;
    std::vector<HVariant> values;
    // Starts at a value that neither getter reports, so the checks below show that a failing
    // getScaling still writes 1 and a failing getKind still writes 0.
    std::int32_t n = 5;
    EXPECT_EQ(a.getValue(&v), kFail);
    EXPECT_EQ(a.getValues(AddressAttribute::Value, &values), kFail);
    EXPECT_EQ(a.getMinimum(&v), kFail);
    EXPECT_EQ(a.getDefault(&v), kFail);
    EXPECT_FALSE(v.isValid());
    EXPECT_EQ(a.getScaling(&n), kFail);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(a.getKind(&n), kFail);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(a.setValue(HVariant(std::int32_t{1})), kFail);
    EXPECT_EQ(a.setValueText("x"), kFail);
    EXPECT_EQ(a.setValues({HVariant(std::int32_t{1})}), kFail);
    EXPECT_EQ(a.getAddressTextSize(), 0u);
    EXPECT_EQ(a.getChildCount(), 0u);
    HResult r = 0;
    // The return value carries the type, so failure shows up as type 0 and the reason arrives
    // through the out parameter.
    EXPECT_EQ(a.getType(&r), 0u);
    EXPECT_EQ(r, kFail);
}

TEST(MMSAddressBind, NullArgumentsLeaveTheAddressAsItWas)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    MMSAddress a;
    ASSERT_EQ(a.bind(field.get(), nullptr, "Bus/Send"), 0u);
    ASSERT_EQ(a.setIndices(1, 2, 0, 0, 0), 0u);
    // A null field or path is refused before anything changes, so path and indices survive. This
    // differs from a path that does not resolve, which leaves the address unbound.
    EXPECT_EQ(a.bind(nullptr, nullptr, "Level"), kFail);
    EXPECT_EQ(a.bind(field.get(), nullptr, nullptr), kFail);
    EXPECT_EQ(a.depth(), 2u);
    EXPECT_EQ(a.getIndex(0), 1);
    EXPECT_EQ(a.getIndex(1), 2);
    // The older spelling clears on failure.
    EXPECT_EQ(a.setAddress(static_cast<MMS::IField*>(nullptr), nullptr, "Level"), kFail);
    EXPECT_EQ(a.getField(), nullptr);
    EXPECT_EQ(a.depth(), 0u);
}

TEST(MMSAddressBind, RootNameIsCopiedFromTheCallersBuffer)
{
    // A field with the root "Mixing" only: a dangling or changed root name
    // would select no root at all.
    std::unique_ptr<MMS::Field> field = makeAddressField();
    char buffer[32];
    std::strcpy(buffer, "Mixing");
    MMSAddress a;
    ASSERT_EQ(a.bind(field.get(), buffer, "Level"), 0u);
    MMSAddress fromNodes;
    const std::uint32_t nodes[1] = {0};
    ASSERT_EQ(fromNodes.setNodes(field.get(), buffer, nodes, 1), 0u);
    // Overwrites the buffer both addresses took their root from. An address that had kept the
    // pointer would now look for a root called "Garbage!".
    std::strcpy(buffer, "Garbage!");
    {
        std::string temporary = "/Mixing/Bus/Send";
        // Rebinding with a null root takes the root out of the path text itself, so that part has
        // to be copied too before the temporary string changes and goes away.
        ASSERT_EQ(fromNodes.bind(field.get(), nullptr, temporary.c_str()), 0u);
        temporary.assign(40, 'x');
    }
    ASSERT_NE(a.getRootName(), nullptr);
    EXPECT_STREQ(a.getRootName(), "Mixing");
    EXPECT_STREQ(fromNodes.getRootName(), "Mixing");
    HVariant v;
    EXPECT_EQ(a.getValue(&v), 0u);
    // -100 is the default of Level, so the read really went through the stored root name.
    EXPECT_EQ(v.toInt(), -100);
    EXPECT_EQ(fromNodes.getValue(&v), 0u);
    const MMSAddress copy = a;
    std::strcpy(buffer, "Mixing");
    EXPECT_STREQ(copy.getRootName(), "Mixing");
    // A root name longer than any the field can hold is refused.
    EXPECT_EQ(a.bind(field.get(), "ARootNameFarLongerThanTwentyThree", "Level"), kFail);
    // The refusal also drops the earlier binding to Level instead of leaving it in place.
    EXPECT_FALSE(a.isBound());
}

TEST(MMSAddressBind, FieldCollectionAndNodes)
{
    MmsfTest::TestCollection list(MmsfTest::backupRows());
    MMSAddress a(&list, 0, nullptr, "InCh/Fader");
    EXPECT_EQ(a.depth(), 2u);
    EXPECT_EQ(a.getField(), list.field(0));
    MMSAddress none(nullptr, 0, nullptr, "InCh/Fader");
    EXPECT_FALSE(none.isBound());
    EXPECT_EQ(none.setAddress(static_cast<const MMSFUNC::FieldCollection*>(nullptr), 0, nullptr, "Level"), kFail);
    // The same index and path worked at the top of the test; once the entry is marked absent,
    // binding to it fails just like the index 99 below.
    list.setPresent(0, false);
    EXPECT_EQ(none.setAddress(&list, 0, nullptr, "InCh/Fader"), kFail);
    EXPECT_EQ(none.setAddress(&list, 99, nullptr, "InCh/Fader"), kFail);

    // Six ids are one more than the deepest address used in these tests, which has five levels.
    const std::uint32_t nodes[6] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(none.setNodes(list.field(1), nullptr, nodes, 6), kFail);
    EXPECT_EQ(none.setNodes(list.field(1), nullptr, nullptr, 1), kFail);
    EXPECT_EQ(none.setNodes(nullptr, nullptr, nodes, 1), kFail);
    EXPECT_EQ(none.setNodes(list.field(1), "Calibration", nodes, 1), 0u);
    EXPECT_EQ(none.depth(), 1u);
    EXPECT_STREQ(none.getRootName(), "Calibration");
}

// A subclass sees every successful binding.
class CountingAddress : public MMSAddress {
public:
    // Counts calls of the hook. The tests bind after construction on purpose: a virtual call made
    // inside the base constructor would not reach this override.
    int changes = 0;

protected:
    void onAddressChanged() override { ++changes; }
};

TEST(MMSAddressBind, OnAddressChangedFollowsEverySuccessfulBinding)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    CountingAddress a;
    EXPECT_EQ(a.bind(field.get(), nullptr, "Level"), 0u);
    EXPECT_EQ(a.bind(field.get(), nullptr, "Nothing"), kFail);
    const std::uint32_t nodes[1] = {0};
    EXPECT_EQ(a.setNodes(field.get(), nullptr, nodes, 1), 0u);
    // One for bind and one for setNodes; the unresolved path in between must not call the hook.
    EXPECT_EQ(a.changes, 2);
}

TEST(MMSAddressBind, ClearAndCopiesKeepTheUnrestrictedFlag)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    MMSAddress a(field.get(), nullptr, "Level");
    EXPECT_FALSE(a.isUnrestricted());
    // The flag belongs to the address object, not to its binding: it goes along with copies and
    // survives both clear and a new bind. Code that reuses such an address keeps skipping the
    // permission rule.
    EXPECT_EQ(a.setUnrestricted(), 0u);
    const MMSAddress copy = a;
    EXPECT_TRUE(copy.isUnrestricted());
    EXPECT_EQ(a.clear(), 0u);
    EXPECT_EQ(a.getField(), nullptr);
    EXPECT_EQ(a.getRootName(), nullptr);
    EXPECT_EQ(a.depth(), 0u);
    EXPECT_TRUE(a.isUnrestricted());
    ASSERT_EQ(a.bind(field.get(), nullptr, "Level"), 0u);
    EXPECT_TRUE(a.isUnrestricted());
}

// ---------------------------------------------------------------------------
// Indices

TEST(MMSAddressIndex, SetIndexIsBoundedByDepthAndArraySize)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    MMSAddress a(field.get(), nullptr, "Bus/Send");
    // The highest index is the array size minus one, so Bus with 2 elements gives 1 and Send with
    // 3 gives 2. Level 2 lies beyond the depth and reports 0.
    EXPECT_EQ(a.getMinIndex(0), 0);
    EXPECT_EQ(a.getMaxIndex(0), 1);
    EXPECT_EQ(a.getMaxIndex(1), 2);
    EXPECT_EQ(a.getMaxIndex(2), 0);
    struct Row {
        std::uint32_t level;
        std::int32_t index;
        HResult result;
    };
    // The rows build on each other, as they share one address. -1 stands for all elements and is
    // accepted on a real level, yet refused on level 2, which this two-level address does not
    // have. -2 is refused everywhere it is tried.
    const Row rows[] = {{0, 1, 0}, {0, 2, kFail}, {1, 2, 0}, {1, 3, kFail}, {1, -1, 0},
                        {1, -2, kFail}, {2, 0, kFail}, {2, -1, kFail}, {7, 0, kFail}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "level " << row.level << " index " << row.index);
        const std::int32_t before = a.getIndex(row.level);
        EXPECT_EQ(a.setIndex(row.level, row.index), row.result);
        // A refused index must leave the old one: after {0, 1} succeeds, {0, 2} fails and level 0
        // still reads 1.
        EXPECT_EQ(a.getIndex(row.level), row.result == 0 ? row.index : before);
        EXPECT_EQ(a.isValidIndex(row.level, row.index), row.result == 0);
    }
    // State left by the table: level 1 kept -1 because the later -2 was refused, and level 0 holds
    // 1. A level past the depth does not count as all elements.
    EXPECT_TRUE(a.isAllElements(1));
    EXPECT_FALSE(a.isAllElements(0));
    EXPECT_FALSE(a.isAllElements(3));
}

TEST(MMSAddressIndex, IndexListSkipsInvalidAndZeroesTheRest)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    MMSAddress a(field.get(), nullptr, "Bus/Send");
    ASSERT_EQ(a.setIndices(1, 2, 0, 0, 0), 0u);
    // 5 is outside Bus (0 to 1) while 1 fits Send. The call reports failure but still applies the
    // good entry, so level 1 goes from 2 to 1; a failed result does not mean nothing changed.
    const std::int32_t bad[2] = {5, 1};
    EXPECT_EQ(a.setIndexList(bad, 2), kFail);
    EXPECT_EQ(a.getIndex(0), 1);  // skipped
    EXPECT_EQ(a.getIndex(1), 1);
    // A list shorter than the depth resets the remaining levels: level 0 becomes -1 and level 1
    // falls from 1 to 0.
    const std::int32_t one[1] = {-1};
    EXPECT_EQ(a.setIndexList(one, 1), 0u);
    EXPECT_EQ(a.getIndex(0), -1);
    EXPECT_EQ(a.getIndex(1), 0);
    // A null list acts as an empty one whatever the count says, and so zeroes the levels.
    EXPECT_EQ(a.setIndexList(nullptr, 2), 0u);
    EXPECT_EQ(a.getIndex(0), 0);
    // Levels beyond the depth are ignored, not refused.
    EXPECT_EQ(a.setIndices(1, 1, 9, 9, 9), 0u);

    EXPECT_EQ(a.setAllElementsAllLevels(), 0u);
    EXPECT_TRUE(a.isAllElements(0));
    EXPECT_TRUE(a.isAllElements(1));
    // Unlike setIndex, which fails past the depth, setAllElements reports success there and leaves
    // the index at 0.
    EXPECT_EQ(a.setAllElements(4), 0u);
    EXPECT_EQ(a.getIndex(4), 0);
}

// ---------------------------------------------------------------------------
// Tree walking and identity

TEST(MMSAddressTree, ChildrenTextAndType)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    MMSAddress bus(field.get(), nullptr, "Bus");
    EXPECT_EQ(bus.getChildCount(), 2u);
    // The index is set on the parent so that the child can be seen to inherit it; the child's own
    // new level starts at 0.
    ASSERT_EQ(bus.setIndex(0, 1), 0u);
    const MMSAddress send = bus.getChild(0);
    ASSERT_EQ(send.depth(), 2u);
    EXPECT_EQ(send.getIndex(0), 1);
    EXPECT_EQ(send.getIndex(1), 0);
    EXPECT_EQ(send.getType(), 0x002u);
    // Bus has the children 0 and 1. Running past the end gives an unbound address rather than an
    // error code, so callers have to check isBound.
    EXPECT_FALSE(bus.getChild(2).isBound());

    const std::uint32_t size = send.getAddressTextSize();
    // The size includes the terminator: 16 characters plus 1 gives 17, which can be passed on
    // directly as the buffer size.
    EXPECT_EQ(size, sizeof("/Mixing/Bus/Send"));
    std::vector<char> text(size);
    ASSERT_EQ(send.getAddressText(text.data(), size), 0u);
    EXPECT_STREQ(text.data(), "/Mixing/Bus/Send");
    EXPECT_EQ(send.getAddressText(nullptr, size), kFail);
    EXPECT_EQ(send.getAddressText(text.data(), 0), kFail);

    struct Row {
        const char* path;
        std::uint32_t type;
    };
    const Row rows[] = {{"Level", 0x002}, {"Flag", 0x100}, {"Bus/Name", 0x201}, {"A/B/C/D/P", 0x101}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // Starts as a failure, so the check for 0 proves that getType wrote its result.
        HResult r = kFail;
        EXPECT_EQ(MMSAddress(field.get(), nullptr, row.path).getType(&r), row.type);
        EXPECT_EQ(r, 0u);
    }
}

TEST(MMSAddressTree, FiveLevelAddressHasNoChild)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    MMSAddress d(field.get(), nullptr, "A/B/C/D");
    ASSERT_EQ(d.depth(), 4u);
    const MMSAddress p = d.getChild(0);
    // P sits on the fifth level and is a parameter, so asking it for a child gives an unbound
    // address, as does a default-constructed one.
    ASSERT_EQ(p.depth(), 5u);
    EXPECT_FALSE(p.getChild(0).isBound());
    EXPECT_FALSE(MMSAddress().getChild(0).isBound());
}

// ---------------------------------------------------------------------------
// Attributes and values

TEST(MMSAddressValues, AttributesIgnoreAllElementsButValuesDoNot)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    MMSAddress a(field.get(), nullptr, "Level");
    ASSERT_EQ(a.setAllElements(0), 0u);
    HVariant v;
    // With -1 as index there is no single element to read. Limits, default and step still succeed,
    // because they do not need one element to be chosen.
    EXPECT_EQ(a.getValue(&v), kFail);
    EXPECT_EQ(a.getMinimum(&v), 0u);
    EXPECT_EQ(v.toInt(), -1000);
    EXPECT_EQ(a.getMaximum(&v), 0u);
    EXPECT_EQ(v.toInt(), 1000);
    EXPECT_EQ(a.getDefault(&v), 0u);
    EXPECT_EQ(v.toInt(), -100);
    EXPECT_EQ(a.getStep(&v), 0u);
    EXPECT_EQ(v.toInt(), 5);
    EXPECT_EQ(a.getNominal(&v), 0u);
    EXPECT_EQ(v.toInt(), 0);
    std::int32_t n = 0;
    EXPECT_EQ(a.getScaling(&n), 0u);
    EXPECT_EQ(n, 10);
    // This overload returns the kind as its result, so a non-zero return is normal here and must
    // not be compared with 0 for success.
    EXPECT_EQ(a.getKind(&n), 7u);  // the kind itself
    EXPECT_EQ(n, 7);
    HResult r = kFail;
    // The pointer type picks the overload: given an HResult pointer, the call returns the kind and
    // puts the status, 0 here, in r.
    EXPECT_EQ(a.getKind(&r), 7);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(a.getMaximum(&r).toInt(), 1000);
    EXPECT_EQ(r, 0u);
    EXPECT_FALSE(a.getValue(&r).isValid());
    EXPECT_EQ(r, kFail);
}

TEST(MMSAddressValues, ChangeMarkOfOneElement)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    // The task must exist before the write. Its 11 is the same number that the isChanged calls
    // below pass to ask for their mark.
    ASSERT_EQ(field->addTask(0, 11, 1, false), 0u);
    MMSAddress a(field.get(), nullptr, "Bus/Send");
    ASSERT_EQ(a.setIndices(1, 2, 0, 0, 0), 0u);
    EXPECT_FALSE(a.isChanged(false, 11));
    ASSERT_EQ(a.setValue(HVariant(std::int32_t{9})), 0u);
    EXPECT_TRUE(a.isChanged(false, 11));
    // Passing true reads and clears in one call: it still answers true, and the next query answers
    // false.
    EXPECT_TRUE(a.isChanged(true, 11));  // clears the mark
    EXPECT_FALSE(a.isChanged(false, 11));
    ASSERT_EQ(a.setValue(HVariant(std::int32_t{8})), 0u);
    ASSERT_EQ(a.setAllElements(1), 0u);
    EXPECT_FALSE(a.isChanged(false, 11));  // -1 index: debug break, false
    EXPECT_FALSE(MMSAddress().isChanged(false, 11));
}

// The console's special defaults come first when a source has one.
HResult specialDefaultForLevel(HVariant* out, const MMSAddress& address)
{
    // Matches depth 1 with node id 0, which is Level. For other addresses the failure code makes
    // getDefault fall back to the definition, so Send still reports 0.
    if (address.depth() == 1 && address.getIds()[0] == 0) {
        *out = HVariant(std::int32_t{-321});
        return 0;
    }
    return kFail;
}

TEST(MMSAddressValues, DefaultAsksTheInitialValueSourceFirst)
{
    std::unique_ptr<MMS::Field> field = makeAddressField();
    // The source is shared by all addresses. The checks up to its removal are EXPECTs, so a
    // failing one cannot leave the test early with the source still installed; keep it that way.
    MMSFUNC::setInitialValueSource(&specialDefaultForLevel);
    MMSAddress level(field.get(), nullptr, "Level");
    MMSAddress send(field.get(), nullptr, "Bus/Send");
    HResult r = kFail;
    EXPECT_EQ(level.getDefault(&r).toInt(), -321);
    EXPECT_EQ(send.getDefault(&r).toInt(), 0);
    EXPECT_EQ(r, 0u);
    MMSFUNC::setInitialValueSource(nullptr);
    EXPECT_EQ(level.getDefault(&r).toInt(), -100);
}

TEST(MMSAddressValues, GetValuesWalksTheOutermostLevelSlowest)
{
    RecordingMutex lock;
    std::unique_ptr<MMS::Field> field = makeAddressField(&lock);
    fillSends(field.get());
    MMSAddress a(field.get(), nullptr, "Bus/Send");
    ASSERT_EQ(a.setAllElementsAllLevels(), 0u);
    // Begins with four entries; if getValues appended instead of replacing, the result would have
    // ten values rather than six.
    std::vector<HVariant> values(4);  // emptied first
    ASSERT_EQ(a.getValues(AddressAttribute::Value, &values), 0u);
    // (0,0), (0,1), (0,2), (1,0), (1,1), (1,2)
    EXPECT_EQ(ints(values), (std::vector<std::int32_t>{0, 1, 2, 10, 11, 12}));
    // Levels 2 and 0 were held around the field's own locking, then released.
    EXPECT_TRUE(lock.nestedUnderShared);
    EXPECT_EQ(lock.shared.load(), 0);
    EXPECT_EQ(lock.controlDepth, 0);

    // Fixes the bus while the send level keeps its -1, so the walk shrinks to the three sends of
    // bus 1.
    ASSERT_EQ(a.setIndex(0, 1), 0u);
    ASSERT_EQ(a.getValues(AddressAttribute::Value, &values), 0u);
    EXPECT_EQ(ints(values), (std::vector<std::int32_t>{10, 11, 12}));
    // Attributes read through getValues follow the same walk and yield one entry per selected
    // element, hence 500 three times.
    ASSERT_EQ(a.getValues(AddressAttribute::Maximum, &values), 0u);
    EXPECT_EQ(ints(values), (std::vector<std::int32_t>{500, 500, 500}));
    ASSERT_EQ(a.setIndices(1, 2, 0, 0, 0), 0u);
    ASSERT_EQ(a.getValues(AddressAttribute::Value, &values), 0u);
    EXPECT_EQ(ints(values), (std::vector<std::int32_t>{12}));

    // A lock that cannot be taken fails the walk instead of running unlocked.
    lock.failControl = true;
    EXPECT_EQ(a.getValues(AddressAttribute::Value, &values), kFail);
    // The vector still held {12}; a failed walk empties it, so stale values cannot be taken for a
    // result.
    EXPECT_TRUE(values.empty());
    lock.failControl = false;
}

TEST(MMSAddressValues, SetValuesWritesInWalkOrderAndFailsWhenShort)
{
    RecordingMutex lock;
    std::unique_ptr<MMS::Field> field = makeAddressField(&lock);
    fillSends(field.get());
    MMSAddress a(field.get(), nullptr, "Bus/Send");
    ASSERT_EQ(a.setAllElementsAllLevels(), 0u);
    std::vector<HVariant> four;
    // Four values for six elements. The write goes ahead until the list runs out and then fails,
    // without undoing anything: 100, 101, 102 and 110 stay, while 11 and 12 are the old values.
    for (std::int32_t v : {100, 101, 102, 110}) {
        four.emplace_back(v);
    }
    EXPECT_EQ(a.setValues(four), kFail);
    EXPECT_TRUE(lock.nestedUnderExclusive);
    EXPECT_EQ(lock.exclusive.load(), 0);
    std::vector<HVariant> values;
    ASSERT_EQ(a.getValues(AddressAttribute::Value, &values), 0u);
    EXPECT_EQ(ints(values), (std::vector<std::int32_t>{100, 101, 102, 110, 11, 12}));

    // A single value on several elements reaches only the first.
    EXPECT_EQ(a.setValue(HVariant(std::int32_t{-7})), kFail);
    ASSERT_EQ(a.getValues(AddressAttribute::Value, &values), 0u);
    EXPECT_EQ(ints(values), (std::vector<std::int32_t>{-7, 101, 102, 110, 11, 12}));

    MMSAddress one(field.get(), nullptr, "Bus/Send");
    ASSERT_EQ(one.setIndices(1, 1, 0, 0, 0), 0u);
    EXPECT_EQ(one.setValue(HVariant(std::int32_t{42})), 0u);
    HVariant v;
    ASSERT_EQ(one.getValue(&v), 0u);
    EXPECT_EQ(v.toInt(), 42);

    MMSAddress name(field.get(), nullptr, "Bus/Name");
    EXPECT_EQ(name.setValueText("Drums"), 0u);
    ASSERT_EQ(name.getValue(&v), 0u);
    EXPECT_STREQ(v.toString(), "Drums");
    EXPECT_EQ(name.setValueText(nullptr), kFail);
}

TEST(MMSAddressValues, WalksAreOneStepForOtherThreads)
{
    RecordingMutex lock;
    std::unique_ptr<MMS::Field> field = makeAddressField(&lock);
    std::atomic<bool> torn{false};
    // Round numbers are written as Send values, whose maximum is 500, so keep this at or below
    // that limit.
    constexpr int kRounds = 300;
    // Each round writes one number to all six sends, so a reader that sees two different numbers
    // has caught a half-done walk. The field is not filled first: the sends all start at their
    // default 0, which counts as uniform, whereas fillSends would give a mixed start.
    std::thread writer([&] {
        MMSAddress a(field.get(), nullptr, "Bus/Send");
        (void)a.setAllElementsAllLevels();
        for (int round = 1; round <= kRounds; ++round) {
            const std::vector<HVariant> values(6, HVariant(std::int32_t{round}));
            (void)a.setValues(values);
        }
    });
    std::thread reader([&] {
        // Both threads use an address of their own and share the field, so what is tested is the
        // field lock and not concurrent use of one MMSAddress.
        MMSAddress a(field.get(), nullptr, "Bus/Send");
        (void)a.setAllElementsAllLevels();
        std::vector<HVariant> values;
        for (int round = 0; round < kRounds; ++round) {
            if (hlib_failed(a.getValues(AddressAttribute::Value, &values)) || values.size() != 6) {
                torn = true;
                // A failed or short walk already counts as torn; skipping the comparison also
                // avoids reading values[0] from an empty vector.
                continue;
            }
            for (const HVariant& v : values) {
                torn = torn || v.toInt() != values[0].toInt();
            }
        }
    });
    writer.join();
    reader.join();
    EXPECT_FALSE(torn.load());
}

// ---------------------------------------------------------------------------
// Permission rule

class DenyingFilter : public MMSFUNC::IUserLevelFilter {
public:
    HResult initialize(const MMSFUNC::FieldCollection*) override { return 0; }
    HResult update() override { return 0; }
    bool isPermitted(const char*, const std::uint32_t*, const std::int32_t*, std::uint32_t, std::uint32_t) override
    {
        return false;
    }
    // Records the write option before refusing, so a test can check both that the filter was asked
    // and what it was told.
    bool isWritable(const MMSAddress&, std::uint32_t writeOption) override
    {
        lastWriteOption = writeOption;
        ++asked;
        return false;
    }
    std::uint32_t lastWriteOption = 0;
    int asked = 0;
};

// Global because the source is a plain function without a context argument. Its counters carry
// over between tests, so compare against an earlier reading, not against zero.
DenyingFilter g_denyingFilter;

MMSFUNC::IUserLevelFilter* denyingFilterSource()
{
    return &g_denyingFilter;
}

class WarningCounter : public WMSG::IWarningMessageCallback {
public:
    HResult onWarning(const char* identifier, int, int, const char*) override
    {
        // Copies the identifier into a string, so the list does not depend on how long the
        // caller's text lives.
        ids.emplace_back(identifier);
        return 0;
    }
    std::vector<std::string> ids;
};

class MMSAddressPermission : public testing::Test {
protected:
    void SetUp() override
    {
        // Setup runs from the operating system layer through the warning manager to the field, and
        // TearDown goes roughly backwards: filter source, field, callback, manager, then os_exit.
        ASSERT_EQ(os_init(), OS_OK);
        ASSERT_EQ(m_table.init("English", WMSG::systemWarningRows(), WMSG::systemWarningRowCount()), 0u);
        ASSERT_EQ(WMSG::WarningManager::getInstance().setTable(&m_table), 0u);
        // The manager keeps its callbacks past release: the counter is
        // removed again at the end of the test.
        ASSERT_EQ(WMSG::WarningManager::getInstance().addCallback(&m_counter), 0u);
        m_warnings = &m_counter;
        MMSFUNC::setUserLevelFilterSource(&denyingFilterSource);
        m_field = makeAddressField();
        // Works although the denying filter is already installed, because fillSends writes through
        // the field and not through an MMSAddress, where the rule is applied.
        fillSends(m_field.get());
    }
    void TearDown() override
    {
        MMSFUNC::setUserLevelFilterSource(nullptr);
        m_field.reset();
        (void)WMSG::WarningManager::getInstance().removeCallback(&m_counter);
        (void)WMSG::WarningManager::getInstance().release();
        (void)os_exit();
    }
    // Reads the stored value straight from the field, so a check does not rely on the address
    // class under test.
    std::int32_t send(std::uint32_t bus, std::uint32_t index) const
    {
        const std::uint32_t indices[2] = {bus, index};
        return MmsfTest::getInt(m_field.get(), "Bus/Send", indices, 2);
    }

    WMSG::WarningMessageTableStatic m_table;
    WarningCounter m_counter;
    WarningCounter* m_warnings = nullptr;
    std::unique_ptr<MMS::Field> m_field;
};

TEST_F(MMSAddressPermission, RefusedWriteWarnsOnlyWhenTheValueWouldChange)
{
    MMSAddress a(m_field.get(), nullptr, "Bus/Send");
    ASSERT_EQ(a.setIndices(1, 2, 0, 0, 0), 0u);
    EXPECT_FALSE(a.isWritable(0));

    // 12 is what fillSends stored at (1,2). The write is still denied, but as nothing would change
    // the user gets no warning.
    EXPECT_EQ(a.setValue(HVariant(std::int32_t{12}), 5), kDenied);
    EXPECT_EQ(g_denyingFilter.lastWriteOption, 5u);
    EXPECT_TRUE(m_warnings->ids.empty());

    // 99 differs from the stored 12, so this refusal adds one warning, and the element keeps its
    // value.
    EXPECT_EQ(a.setValue(HVariant(std::int32_t{99})), kDenied);
    EXPECT_EQ(m_warnings->ids, (std::vector<std::string>{"WMID_PERMISSION_DENIED"}));
    EXPECT_EQ(send(1, 2), 12);
}

TEST_F(MMSAddressPermission, RefusedTextAndListWrites)
{
    MMSAddress name(m_field.get(), nullptr, "Bus/Name");
    EXPECT_EQ(name.setValueText(""), kDenied);
    EXPECT_TRUE(m_warnings->ids.empty());
    EXPECT_EQ(name.setValueText("Vox"), kDenied);
    EXPECT_EQ(m_warnings->ids.size(), 1u);

    MMSAddress bus(m_field.get(), nullptr, "Bus/Send");
    ASSERT_EQ(bus.setIndex(0, 0), 0u);
    ASSERT_EQ(bus.setAllElements(1), 0u);
    std::vector<HVariant> same;
    // Exactly the contents of bus 0 after fillSends, so the refused list brings no new warning and
    // the count stays at 1.
    for (std::int32_t v : {0, 1, 2}) {
        same.emplace_back(v);
    }
    EXPECT_EQ(bus.setValues(same), kDenied);
    EXPECT_EQ(m_warnings->ids.size(), 1u);
    same.pop_back();  // a different length counts as a change
    EXPECT_EQ(bus.setValues(same), kDenied);
    EXPECT_EQ(m_warnings->ids.size(), 2u);
    EXPECT_EQ(send(0, 0), 0);
}

TEST_F(MMSAddressPermission, UnrestrictedAddressSkipsTheRule)
{
    MMSAddress a(m_field.get(), nullptr, "Bus/Send");
    ASSERT_EQ(a.setUnrestricted(), 0u);
    // Taken as a baseline, since earlier tests may already have raised the shared counter.
    const int asked = g_denyingFilter.asked;
    // The flag is looked at before the filter: the answer is true and the filter is not even
    // asked, as the unchanged count below confirms.
    EXPECT_TRUE(a.isWritable(0));
    EXPECT_EQ(a.setValue(HVariant(std::int32_t{77})), 0u);
    EXPECT_EQ(g_denyingFilter.asked, asked);
    // No index was set, so the address wrote to element (0,0), the starting position after
    // binding.
    EXPECT_EQ(send(0, 0), 77);
    EXPECT_TRUE(m_warnings->ids.empty());
}

// ---------------------------------------------------------------------------
// The console's own definitions

std::unique_ptr<MMS::Field> loadQz6(const char* name)
{
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
    const std::string folder = ProjectTest::dataFolder() + "/QZ6/Descriptor";
    const std::string file = std::string("mms_") + name + ".xml";
    // Here the name, folder and file lengths all include the terminator, unlike the XML text
    // length in makeAddressField.
    const HResult r = MMS::loadDefinitionFile(
        field.get(), name, static_cast<std::uint32_t>(std::strlen(name) + 1), name,
        static_cast<std::uint32_t>(std::strlen(name) + 1), folder.c_str(),
        static_cast<std::uint32_t>(folder.size() + 1), file.c_str(), static_cast<std::uint32_t>(file.size() + 1),
        MMS::LOAD_START);
    // Adds the file name to the message, since the field is returned even if its definition could
    // not be loaded.
    EXPECT_EQ(r, 0u) << file;
    return field;
}

TEST(MMSAddressQZ6, NamedParametersResolveOnTheRealDefinitions)
{
    std::unique_ptr<MMS::Field> mixing = loadQz6("Mixing");
    std::unique_ptr<MMS::Field> staticSetup = loadQz6("StaticSetup");

    MMSAddress select(mixing.get(), nullptr, "InputChannel/Patch/Select");
    ASSERT_EQ(select.depth(), 3u);
    // 39 is the last of 40 channels, so index 39 is accepted below and 40 is refused.
    EXPECT_EQ(select.getMaxIndex(0), 39);
    // The same code as the uint8_t parameter P in the small definition; the write below passes a
    // 32-bit variant, and the value 2 comes back intact.
    EXPECT_EQ(select.getType(), 0x101u);
    ASSERT_EQ(select.setIndex(0, 39), 0u);
    EXPECT_EQ(select.setIndex(0, 40), kFail);
    EXPECT_EQ(select.setValue(HVariant(std::uint32_t{2})), 0u);
    HVariant v;
    ASSERT_EQ(select.getValue(&v), 0u);
    EXPECT_EQ(v.toInt(), 2);

    MMSAddress mac(staticSetup.get(), nullptr, "/StaticSetup/Editor/Synchronize/LastDeviceMAC");
    EXPECT_EQ(mac.depth(), 3u);
    EXPECT_STREQ(mac.getRootName(), "StaticSetup");
    // Bound by a root name and a relative path, yet the address text below comes out in the
    // absolute form with the root in front.
    MMSAddress user(staticSetup.get(), "StaticSetup", "UserAccount/CurrentUserIndex");
    EXPECT_EQ(user.depth(), 2u);
    std::vector<char> text(user.getAddressTextSize());
    // A size of 0 would mean the address is unbound; stop here rather than compare text from an
    // empty buffer.
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(user.getAddressText(text.data(), static_cast<std::uint32_t>(text.size())), 0u);
    EXPECT_STREQ(text.data(), "/StaticSetup/UserAccount/CurrentUserIndex");
}

}  // namespace

/*
 * Runs a ModelDataAdapter over a small parameter tree built from XML text and compares its answers
 * with that definition. An adapter is made from a pointer to an MMSAddress, which in turn is bound
 * to a field and a path, so a call passes from adapter to address to field memory. The tests cover
 * type codes, answers with no usable address, reads and writes that follow a re-indexed or
 * re-bound address, and refusal by a user-level filter. That filter is installed process-wide, so
 * the test that sets it must also take it away.
 */
#include "mmsf_ModelDataAdapter.h"

#include "mmsf_MMSAddress.h"
#include "mmsf_UserLevel.h"
#include "mmsf_test_support.h"

#include "mms_Field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using MMSFUNC::MMSAddress;
using MMSFUNC::ModelDataAdapter;

// Shared by calls without a bound address, the type query of a bit parameter, a write spanning
// several elements and a refused write. Reading several elements and asking an unbound address for
// its indices give 0x80000000 instead.
constexpr HResult kNotAvailable = 0x8000000cu;

// Only U8 carries the full set of attributes, each with a different number, so an answer taken
// from the wrong attribute shows up. Ch/Gain nests an array of 2 in an array of 4 and therefore
// needs two indices.
std::string adapterDefinition()
{
    return "<function name=\"Mixing\" collections=\"8\" parameters=\"16\" stringsize=\"256\"><collections>"
           "<parameter name=\"I8\" type=\"int8_t\"/>"
           "<parameter name=\"I16\" type=\"int16_t\"/>"
           "<parameter name=\"I32\" type=\"int32_t\"/>"
           "<parameter name=\"U8\" type=\"uint8_t\"><minimum>1</minimum><maximum>9</maximum><default>4</default>"
           "<step>1</step><nominal>5</nominal><scaling>100</scaling><kind>3</kind></parameter>"
           "<parameter name=\"U16\" type=\"uint16_t\"/>"
           "<parameter name=\"U32\" type=\"uint32_t\"/>"
           "<parameter name=\"Text\" type=\"string\"><maximum>8</maximum></parameter>"
           "<parameter name=\"Real\" type=\"float\"/>"
           "<parameter name=\"Bit\" type=\"bit\"/>"
           "<collection name=\"Ch\" arraysize=\"4\">"
           "<parameter name=\"Gain\" type=\"int16_t\" arraysize=\"2\"><minimum>-10</minimum><maximum>10</maximum>"
           "</parameter></collection>"
           "</collections></function>";
}

class ModelDataAdapterTest : public testing::Test {
protected:
    void SetUp() override
    {
        HResult r = 0;
        // The last argument replaces the default field name, making field and root both "Mixing".
        m_field = MmsfTest::makeField("Mixing", adapterDefinition(), &r, "Mixing");
        ASSERT_EQ(r, 0u);
    }
    // Built anew for each test, so values written by one test never reach the next. Addresses take
    // the raw pointer and are locals of the test bodies, gone before this is destroyed.
    std::unique_ptr<MMS::Field> m_field;
};

TEST_F(ModelDataAdapterTest, TypeBitsOfTheMemoryTypes)
{
    struct Row {
        const char* path;
        int bit;
        HResult result;
    };
    // Each supported type has its own bit, from 1 for int8_t to 128 for float and 256 for a
    // collection. A bit parameter has none: it answers 0 with an error, although its address is
    // bound and its status is 3.
    const Row rows[] = {{"I8", 1, 0},    {"I16", 2, 0},    {"I32", 4, 0},       {"U8", 8, 0},
                        {"U16", 16, 0},  {"U32", 32, 0},   {"Text", 64, 0},     {"Real", 128, 0},
                        {"Ch", 256, 0},  {"Bit", 0, kNotAvailable}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        MMSAddress address(m_field.get(), nullptr, row.path);
        ASSERT_TRUE(address.isBound());
        ModelDataAdapter adapter(&address);
        // Starts as a value no row expects, so a call that leaves the result unwritten fails the
        // check.
        HResult r = 0x12345678u;
        EXPECT_EQ(adapter.getType(&r), row.bit);
        EXPECT_EQ(r, row.result);
        EXPECT_EQ(adapter.getStatus(), 3);
    }
}

TEST_F(ModelDataAdapterTest, UnboundOrMissingAddressAnswersNotAvailable)
{
    MMSAddress unbound;
    ModelDataAdapter overUnbound(&unbound);
    ModelDataAdapter overNothing(nullptr);
    for (ModelDataAdapter* adapter : {&overUnbound, &overNothing}) {
        HResult r = 0;
        EXPECT_EQ(adapter->getStatus(), -1);
        // The same number a real collection gives, so only the result tells the two apart.
        EXPECT_EQ(adapter->getType(&r), 256);
        EXPECT_EQ(r, kNotAvailable);
        r = 0;
        EXPECT_EQ(adapter->getScaling(&r), 1);
        EXPECT_EQ(r, kNotAvailable);
        r = 0;
        EXPECT_EQ(adapter->getKind(&r), 0);
        EXPECT_EQ(r, kNotAvailable);
        r = 0;
        EXPECT_EQ(adapter->getAddress(&r), nullptr);
        EXPECT_EQ(r, kNotAvailable);
        EXPECT_EQ(adapter->getAddressSize(nullptr), 0u);
        r = 0;
        HVariant v = adapter->getValue(false, nullptr, &r);
        EXPECT_EQ(r, kNotAvailable);
        EXPECT_EQ(v.getType(), HVariant(std::uint32_t{0}).getType());
        EXPECT_EQ(v.toInt(), 0);
        r = 0;
        EXPECT_EQ(adapter->getMaximum(&r).toInt(), 0);
        EXPECT_EQ(r, kNotAvailable);
        // Starts with an entry to show that the failing call empties the vector.
        std::vector<unsigned> indices{7};
        EXPECT_EQ(adapter->getIndices(indices), 0x80000000u);
        EXPECT_TRUE(indices.empty());
        EXPECT_EQ(adapter->setValue(HVariant(std::int32_t{1})), kNotAvailable);
        EXPECT_EQ(adapter->addObserver(nullptr), 0u);
        EXPECT_EQ(adapter->removeObserver(nullptr), 0u);
        EXPECT_EQ(adapter->release(), 0u);
        EXPECT_EQ(adapter->getType(), 256);  // null result pointers are fine
    }
    // Being writable does not promise that a write succeeds: setValue failed on both adapters
    // above.
    EXPECT_TRUE(overNothing.isWritable(0));
    EXPECT_TRUE(overUnbound.isWritable(0));  // no user-level filter installed
}

TEST_F(ModelDataAdapterTest, ForwardsToTheAddressAndFollowsItsChanges)
{
    MMSAddress address(m_field.get(), nullptr, "Ch/Gain");
    // Selects element 2 of Ch and element 1 of Gain.
    ASSERT_EQ(address.setIndices(2, 1, 0, 0, 0), 0u);
    ModelDataAdapter adapter(&address);

    // The 9 is stored beside the value and comes back below as the tag.
    EXPECT_EQ(adapter.setValue(HVariant(std::int32_t{6}), 9), 0u);
    unsigned char tag = 0;
    HResult r = kNotAvailable;
    EXPECT_EQ(adapter.getValue(false, &tag, &r).toInt(), 6);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(tag, 9);
    std::vector<unsigned> indices;
    EXPECT_EQ(adapter.getIndices(indices), 0u);
    EXPECT_EQ(indices, (std::vector<unsigned>{2, 1}));

    const char* first = adapter.getAddress(&r);
    EXPECT_EQ(r, 0u);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "/Mixing/Ch/Gain");
    // Copied because the next getAddress call may reuse the storage behind the first pointer.
    const std::string kept = first;
    const char* second = adapter.getAddress(nullptr);
    EXPECT_STREQ(second, kept.c_str());
    EXPECT_EQ(adapter.getAddressSize(nullptr), kept.size());
    EXPECT_EQ(adapter.getMinimum(nullptr).toInt(), -10);
    EXPECT_EQ(adapter.getMaximum(nullptr).toInt(), 10);

    // Re-indexing and re-binding the address change the answers at once.
    ASSERT_EQ(address.setIndex(1, 0), 0u);
    // The 6 went into one element only, so the moved address reads 0.
    EXPECT_EQ(adapter.getValue(false, nullptr, nullptr).toInt(), 0);
    // A value beyond the array is not there: the read reports it.
    ASSERT_EQ(address.setAllElements(0), 0u);
    r = 0;
    EXPECT_FALSE(adapter.getValue(false, nullptr, &r).isValid());
    EXPECT_EQ(r, 0x80000000u);
    EXPECT_EQ(adapter.setValue(HVariant(std::int32_t{1})), kNotAvailable);  // covers 4 elements

    // The same adapter now answers for another parameter without being rebuilt.
    ASSERT_EQ(address.bind(m_field.get(), nullptr, "U8"), 0u);
    EXPECT_STREQ(adapter.getAddress(nullptr), "/Mixing/U8");
    r = kNotAvailable;
    EXPECT_EQ(adapter.getDefault(&r).toInt(), 4);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(adapter.getNominal(nullptr).toInt(), 5);
    EXPECT_EQ(adapter.getStep(nullptr).toInt(), 1);
    EXPECT_EQ(adapter.getScaling(&r), 100);
    EXPECT_EQ(adapter.getKind(&r), 3);
    EXPECT_EQ(r, 0u);

    // An attribute the node lacks leaves the value empty and the result 0.
    ASSERT_EQ(address.bind(m_field.get(), nullptr, "Ch"), 0u);
    r = kNotAvailable;
    EXPECT_FALSE(adapter.getMaximum(&r).isValid());
    EXPECT_EQ(r, 0u);
}

// Answers no to every query while its set-up calls succeed, so a refusal can only come from the
// filter's verdict.
class RefusingFilter : public MMSFUNC::IUserLevelFilter {
public:
    HResult initialize(const MMSFUNC::FieldCollection*) override { return 0; }
    HResult update() override { return 0; }
    bool isPermitted(const char*, const std::uint32_t*, const std::int32_t*, std::uint32_t, std::uint32_t) override
    {
        return false;
    }
    bool isWritable(const MMSAddress&, std::uint32_t) override { return false; }
};

// Has static storage because callers receive a bare pointer to it.
RefusingFilter g_refusingFilter;

MMSFUNC::IUserLevelFilter* refusingFilterSource()
{
    return &g_refusingFilter;
}

TEST_F(ModelDataAdapterTest, RefusedWriteAnswersNotAvailable)
{
    MMSAddress address(m_field.get(), nullptr, "U8");
    ModelDataAdapter adapter(&address);
    // Installed after the adapter was made and still obeyed, so the filter is looked up at the
    // time of the call.
    MMSFUNC::setUserLevelFilterSource(&refusingFilterSource);
    EXPECT_FALSE(adapter.isWritable(0));
    // The current value: refused without a warning, 0x8000000c not 0x8000000e.
    EXPECT_EQ(adapter.setValue(adapter.getValue(false, nullptr, nullptr)), kNotAvailable);
    // Without this, later tests in the same process would have their writes refused. The checks
    // above are EXPECTs, which do not leave the test early, so this line is reached even when one
    // fails.
    MMSFUNC::setUserLevelFilterSource(nullptr);
    EXPECT_TRUE(adapter.isWritable(0));
}

}  // namespace

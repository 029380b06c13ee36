/*
 * Pins down how ZorvanChInfo encodes, validates, steps through, names, counts and compares
 * channels. Results that depend on the mixer model read it from the one ZorvanProductInfo
 * instance, so such tests hold a ChInfoModel guard while they run. The tables list the expected
 * outcome per row, and expectFields compares kind, index and element together.
 */
#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <string>

namespace {

using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanProductInfo;

// Selects a model for the lifetime of the object. The destructor sets QZ6 and not the model found
// before, so when an inner guard ends, QZ6 is in force even if an outer guard chose another.
class ChInfoModel {
public:
    explicit ChInfoModel(std::uint32_t model) { (void)ZorvanProductInfo::getInstance().setModel(model); }
    ~ChInfoModel() { (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6); }
};

void expectFields(const ZorvanChInfo& info, std::int32_t kind, std::int32_t index, std::int32_t element)
{
    EXPECT_EQ(kind, info.getKind());
    EXPECT_EQ(index, info.getIndex());
    EXPECT_EQ(element, info.getElement());
}

TEST(ZorvanChInfoCode, EncodesAndDecodesBothWays)
{
    ChInfoModel qz6(ZorvanProductInfo::kModelQZ6);
    struct Row {
        std::int32_t kind;
        std::int32_t index;
        std::int32_t element;
        std::uint32_t code;
    };
    // A code holds the kind from bit 26 up, the index in bits 20 to 25 and the element in the low
    // 20 bits. Kind 3, index 31 gives 0x0C000000 + 0x01F00000 + 0x316C9 = 0x0DF316C9. The last
    // three rows have index and element -1 and encode as the bare kind, so 1 gives 0x04000000.
    const Row rows[] = {
        {3, 0, 0x316C9, 0x0C0316C9u},  {3, 31, 0x316C9, 0x0DF316C9u}, {4, 0, 0x31609, 0x10031609u},
        {5, 0, 0xF7609, 0x140F7609u},  {5, 1, 0xF7609, 0x141F7609u},  {6, 3, 0xB110C, 0x183B110Cu},
        {7, 0, 0x20002, 0x1C020002u},  {9, 7, 0x280BC, 0x247280BCu},  {10, 0, 0xA888C, 0x280A888Cu},
        {11, 1, 0x80000, 0x2C180000u}, {12, 0, 0x280AC, 0x300280ACu}, {13, 0, 0xA80B8, 0x340A80B8u},
        {13, 1, 0xA80B8, 0x341A80B8u}, {14, 3, 0x6800C, 0x3836800Cu}, {0, -1, -1, 0x00000000u},
        {1, -1, -1, 0x04000000u},      {2, -1, -1, 0x08000000u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // Each row is checked from both ends: built from kind and index, then decoded from the
        // code, with the same three fields expected.
        const ZorvanChInfo built(row.kind, row.index);
        expectFields(built, row.kind, row.index, row.element);
        EXPECT_EQ(row.code, built.encode());
        ZorvanChInfo decoded;
        EXPECT_EQ(0u, decoded.decode(row.code));
        expectFields(decoded, row.kind, row.index, row.element);
    }
}

TEST(ZorvanChInfoCode, CodesThatAreNoChannelLeaveTheRecordUnset)
{
    // Shifted right by 26 bits these codes give kinds 16, 15, 32 and 63, all beyond the last kind,
    // 14.
    for (const std::uint32_t code : {0x40000000u, 0x3C000000u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        // Starts from a valid record to show that a failed decode clears it instead of keeping the
        // old channel.
        ZorvanChInfo info(ZorvanChInfo::kInput, 4);
        EXPECT_EQ(0x80000002u, info.decode(code));
        expectFields(info, -1, -1, -1);
        EXPECT_FALSE(info.isValid());
        // An unset record encodes as 0x40000000, which decode refuses in turn, so it can't come
        // back as a channel.
        EXPECT_EQ(0x40000000u, info.encode());
    }
}

// The index field has 6 bits: index 64 must not spill into the kind bits.
TEST(ZorvanChInfoCode, IndexBeyondTheCodeFieldIsRefused)
{
    ZorvanChInfo info(ZorvanChInfo::kInput, 5);
    // 64 shifted by 20 bits is 0x04000000, the lowest kind bit. The refused call leaves the record
    // as it was.
    EXPECT_EQ(0x80000001u, info.set(ZorvanChInfo::kInput, 64, ZorvanChInfo::kAnyElement));
    expectFields(info, 3, 5, 0x316C9);
    EXPECT_EQ(0x80000001u, info.setIndex(64));
    EXPECT_EQ(5, info.getIndex());
    // 63 is accepted although it lies past the 32 inputs: setIndex is bound here by the code
    // field, not by the channel count.
    EXPECT_EQ(0u, info.setIndex(63));
    EXPECT_EQ(0x0FF316C9u, info.encode());
    // A constructor has no result to return, so a refused index shows as kind -1.
    EXPECT_EQ(-1, ZorvanChInfo(ZorvanChInfo::kInput, 64).getKind());
}

TEST(ZorvanChInfoSet, ValidatesKindIndexAndElement)
{
    ZorvanChInfo info;
    // A refused set on a fresh record leaves it as the none record, kind 0.
    EXPECT_EQ(0x80000001u, info.set(3, -1, -2));
    expectFields(info, 0, -1, -1);
    // Kind 0 takes index -1 and nothing else; index 0 is refused on the next line.
    EXPECT_EQ(0u, info.set(0, -1, -2));
    EXPECT_EQ(0x80000001u, info.set(0, 0, -2));
    EXPECT_EQ(0x80000001u, info.set(15, 0, -2));
    EXPECT_EQ(0x80000001u, info.set(3, 0, -1));
    EXPECT_EQ(0u, info.set(3, 2, 5));
    EXPECT_EQ(0x316C9, info.getElement());  // the element is validated, not stored
}

TEST(ZorvanChInfoSet, SetKindThenSetIndexDropsTheStereoFlag)
{
    ZorvanChInfo info(ZorvanChInfo::kInput, 0);
    // setKind drops the index, so the record stays invalid until setIndex follows.
    EXPECT_EQ(0u, info.setKind(ZorvanChInfo::kStIn));
    EXPECT_FALSE(info.isValid());
    EXPECT_EQ(-1, info.getIndex());
    EXPECT_EQ("STIN ?? [Invalid]", info.getText(ZorvanChInfo::kStyleLabel));
    EXPECT_EQ(0x80000001u, info.setKind(15));
    EXPECT_EQ(0x80000001u, info.setKind(-1));
    EXPECT_EQ(0u, info.setIndex(1));
    EXPECT_TRUE(info.isValid());
    // The element lacks bit 0x80000 here: 0x77609 against 0xF7609 from the constructor. The
    // records still compare equal, so equality does not look at the element.
    EXPECT_EQ(0x77609, info.getElement());
    EXPECT_TRUE(info == ZorvanChInfo(ZorvanChInfo::kStIn, 1));
    EXPECT_EQ(0xF7609, ZorvanChInfo(ZorvanChInfo::kStIn, 1).getElement());
    // A valid argument makes the record take its kind's full element again, which brings the lost
    // bit back; the 5 itself is not stored.
    EXPECT_EQ(0u, info.setElement(5));
    EXPECT_EQ(0xF7609, info.getElement());

    ZorvanChInfo none;
    // The none record answers 1, neither 0 nor an error code.
    EXPECT_EQ(1u, none.setElement(5));
    ZorvanChInfo bad(ZorvanChInfo::kMix, 0);
    // Unlike a refused set, a refused setElement does change the record: the element becomes -1.
    EXPECT_EQ(0x80000001u, bad.setElement(-7));
    EXPECT_EQ(-1, bad.getElement());
}

TEST(ZorvanChInfoIteration, SkipsEmptyKindsGroupsAndTheMonitor)
{
    struct Row {
        const char* name;
        std::uint32_t model;
        std::int32_t kind;
        std::int32_t index;
        bool forward;
        std::int32_t toKind;
        std::int32_t toIndex;
    };
    // The walk does not follow the kind numbers throughout: stereo mixes (10) lead to the stereo
    // bus (13), then to mono (12), and matrix 4 wraps to input 1. Groups (8) and the monitor (11)
    // are passed over, but a walk may start inside a group. On models without the second input
    // block, input 32 leads straight to kind 5.
    const Row rows[] = {
        {"QZ2 input 32 to stereo input", ZorvanProductInfo::kModelQZ2, 3, 31, true, 5, 0},
        {"QZ2 stereo input back to input 32", ZorvanProductInfo::kModelQZ2, 5, 0, false, 3, 31},
        {"QZ-RACK passes the second block", ZorvanProductInfo::kModelQZRack, 3, 31, true, 5, 0},
        {"QZ6 input 32 to the second block", ZorvanProductInfo::kModelQZ6, 3, 31, true, 4, 0},
        {"DCA 8 to mix 1", ZorvanProductInfo::kModelQZ6, 7, 7, true, 9, 0},
        {"stereo mix 12 to the stereo bus", ZorvanProductInfo::kModelQZ6, 10, 11, true, 13, 0},
        {"matrix 4 wraps to input 1", ZorvanProductInfo::kModelQZ6, 14, 3, true, 3, 0},
        {"input 1 wraps back to matrix 4", ZorvanProductInfo::kModelQZ6, 3, 0, false, 14, 3},
        {"mono back to stereo R", ZorvanProductInfo::kModelQZ6, 12, 0, false, 13, 1},
        {"stereo R on to mono", ZorvanProductInfo::kModelQZ6, 13, 1, true, 12, 0},
        {"inside a group", ZorvanProductInfo::kModelQZ6, 8, 11, true, 9, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChInfoModel model(row.model);
        ZorvanChInfo info(row.kind, row.index);
        // Both moves return the new index, which is compared with the record below.
        const std::int32_t answered = row.forward ? info.moveNext() : info.movePrevious();
        EXPECT_EQ(row.toKind, info.getKind());
        EXPECT_EQ(row.toIndex, info.getIndex());
        EXPECT_EQ(row.toIndex, answered);
        // A move must also refresh the element, or the record would carry that of the kind it
        // left.
        EXPECT_EQ(ZorvanChInfo(row.toKind, row.toIndex).getElement(), info.getElement());
    }
    ZorvanChInfo none;
    // The none record stays where it is and answers 0, although its index is -1.
    EXPECT_EQ(0, none.moveNext());
    EXPECT_EQ(ZorvanChInfo::kNone, none.getKind());
    EXPECT_FALSE(none.isValid());
}

TEST(ZorvanChInfoText, StylesOfEveryKind)
{
    ChInfoModel qz6(ZorvanProductInfo::kModelQZ6);
    struct Row {
        std::int32_t kind;
        std::int32_t index;
        int style;
        const char* text;
    };
    const Row rows[] = {
        {3, 0, 0, "/Mixing/InputChannel:0"},
        {4, 0, 0, "/Mixing/InputChannel:32"},
        {11, 0, 0, "/Setup/Monitor:0"},
        {10, 3, 1, "StMix:3"},
        {11, 1, 1, "Monitor:1"},
        {0, -1, 0, ""},
        {6, 1, 2, "FX RTN"},
        {6, 1, 3, "FX"},
        {3, 4, 4, "CH 5"},
        {4, 0, 4, "CH 33"},
        {5, 0, 4, "STIN L"},
        {11, 1, 4, "MONITOR R"},
        {13, 0, 4, "STEREO L"},
        {6, 2, 4, "FX 2"},
        {7, 7, 4, "DCA 8"},
        {8, 11, 4, "GRP 12"},
        {10, 0, 4, "AUX 9"},
        {12, 0, 4, "SUB 1"},
        {14, 1, 4, "MATRIX 2"},
        {0, -1, 4, "----"},
        {1, -1, 4, "????"},
        {2, -1, 4, "****"},
        {3, 0, 5, "CH 1"},
        {3, 31, 5, "CH32"},
        {4, 0, 5, "CH33"},
        {5, 0, 5, "STIN1L"},
        {5, 3, 5, "STIN2R"},
        {6, 0, 5, "FX1L"},
        {8, 5, 5, "GRP3R"},
        {5, 3, 6, "STIN2"},
        {6, 2, 6, "FX2"},
        {8, 11, 6, "GRP6"},
        {7, 0, 5, "DCA1"},
        {14, 3, 6, "MTRX4"},
        {9, 0, 5, "AUX 1"},
        {9, 7, 5, "AUX 8"},
        {10, 0, 5, "AUX 9"},
        {10, 1, 5, "AUX10"},
        {10, 1, 6, "AUX 9/10"},
        {10, 3, 5, "AUX12"},
        {10, 3, 6, "AUX11/12"},
        {10, 11, 6, "AUX19/20"},
        {11, 0, 5, "MONI L"},
        {13, 1, 5, "ST R"},
        {11, 0, 6, "MONI"},
        {12, 0, 5, "SUB"},
        {2, -1, 5, "ROLL OUT"},
        {3, 0, 7, "??"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " style " + std::to_string(row.style));
        EXPECT_EQ(row.text, ZorvanChInfo(row.kind, row.index).getText(row.style));
    }
    ZorvanChInfo unset(0xFFFFFFFFu);
    EXPECT_EQ("??", unset.getText(ZorvanChInfo::kStyleLabel));
    ZorvanChInfo input;
    // A kind without an index still gets a label marked invalid, but its address text is empty.
    ASSERT_EQ(0u, input.setKind(ZorvanChInfo::kInput));
    EXPECT_EQ("CH ?? [Invalid]", input.getText(ZorvanChInfo::kStyleLabel));
    EXPECT_EQ("", input.getText(ZorvanChInfo::kStyleAddress));
    EXPECT_STREQ("??", ZorvanChInfo::getKindName(15, false));
    EXPECT_STREQ("MTRX", ZorvanChInfo::getKindName(14, true));
}

TEST(ZorvanChInfoCounts, FollowTheModel)
{
    {
        ChInfoModel qz6(ZorvanProductInfo::kModelQZ6);
        EXPECT_EQ(40, ZorvanChInfo::getInputChannelTotal());
        // Six pairs, while the kind itself has twelve indices, 0 to 11.
        EXPECT_EQ(6, ZorvanChInfo::getStMixCount(true));
        EXPECT_EQ(1, ZorvanChInfo::getStereoCount(true));
        EXPECT_EQ(12, ZorvanChInfo::getGroupCount());
        EXPECT_EQ(16, ZorvanChInfo::getColumn12Count());
    }
    ChInfoModel rack(ZorvanProductInfo::kModelQZRack);
    EXPECT_EQ(32, ZorvanChInfo::getInputChannelTotal());
    EXPECT_EQ(0, ZorvanChInfo(ZorvanChInfo::kRollOut, -1).getChannelCount());
    std::string name;
    std::int32_t memoryIndex = 0;
    EXPECT_EQ(0x80000001u, ZorvanChInfo().getCollection(&name, &memoryIndex));
    // The newer guard wins while both are alive, so the lines below run on the QZ4.
    ChInfoModel qz4(ZorvanProductInfo::kModelQZ4);
    ASSERT_EQ(0u, ZorvanChInfo(ZorvanChInfo::kInput2, 2).getCollection(&name, &memoryIndex));
    EXPECT_EQ("InputChannel", name);
    // The second input block shares the collection with the first and starts at 32, so index 2
    // lies at 34.
    EXPECT_EQ(34, memoryIndex);
}

TEST(ZorvanChInfoVariant, TravelsInAQtVariant)
{
    const QVariant value = QVariant::fromValue(ZorvanChInfo(ZorvanChInfo::kStMix, 3));
    // The registered name must carry the namespace.
    EXPECT_STREQ("ZORVAN::ZorvanChInfo", value.typeName());
    ASSERT_TRUE(value.canConvert<ZorvanChInfo>());
    // The code contains the element too, so this shows that the variant keeps all three fields.
    EXPECT_EQ(0x283A888Cu, value.value<ZorvanChInfo>().encode());
}

TEST(ZorvanChInfoCompare, OrderAndSides)
{
    EXPECT_TRUE(ZorvanChInfo(3, 5) < ZorvanChInfo(3, 6));
    // The kind decides before the index: the last input of the first block sorts before the first
    // of the second.
    EXPECT_TRUE(ZorvanChInfo(3, 31) < ZorvanChInfo(4, 0));
    // The border between the sides lies between kinds 8 and 9.
    EXPECT_TRUE(ZorvanChInfo(8, 0).isInputSide());
    EXPECT_FALSE(ZorvanChInfo(8, 0).isOutputSide());
    EXPECT_TRUE(ZorvanChInfo(9, 0).isOutputSide());
    EXPECT_TRUE(ZorvanChInfo(5, 1) != ZorvanChInfo(5, 0));
}

}  // namespace

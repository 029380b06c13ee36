/*
 * Exports, imports and compares the binary images of a field's memory and checks the bytes as well
 * as the values. Most cases start from one fixture whose memory differs from its defaults in two
 * places. They usually take a whole-root export, put the memory back to defaults, import the bytes
 * and export again, so that comparing two byte vectors stands for comparing the whole root. The
 * rest covers refusal of damaged input, matching by name into another layout, filters, marks per
 * task, images of several roots, the header reader and recorded digests. Byte offsets, ids and
 * digests in the tests depend on the fixture's definition and on the values it writes.
 */
#include "mms_image.h"
#include "mms_path.h"
#include "mms_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using MmsTest::i32;
using MmsTest::text;
using MmsTest::u32;

// The ids used below are the positions of the entries here: Level 0, Word 1, Bits 2, Long 3, Label
// 4, InCh 5, with Fader as 0 inside InCh. One InCh element takes 4 bytes (two int16_t) and the
// array 12. Adding, moving or resizing an entry shifts these ids and sizes and changes the
// recorded digests at the end.
const char* const kImageXml =
    "<function name=\"Mixing\" stringsize=\"64\" version=\"01.00.00 a\"><collections>"
    "<parameter name=\"Level\" type=\"uint8_t\"><default>1</default></parameter>"
    "<parameter name=\"Word\" type=\"uint16_t\"><default>258</default></parameter>"
    "<parameter name=\"Bits\" type=\"bit\" arraysize=\"10\"><default>0</default></parameter>"
    "<parameter name=\"Long\" type=\"int32_t\"><default>-2</default></parameter>"
    "<parameter name=\"Label\" type=\"string\"><maximum>8</maximum><default>ab</default></parameter>"
    "<collection name=\"InCh\" arraysize=\"3\">"
    "<parameter name=\"Fader\" type=\"int16_t\" arraysize=\"2\"><default>-100</default></parameter>"
    "</collection>"
    "</collections></function>";

using MmsTest::exportWholeRoot;

// The result refers to the vector's own bytes, so it ends with the vector or its next
// reallocation, and the vector must hold a whole header. Numbers are read as they lie: tagSize and
// dataSize of an image in the other byte order come out swapped.
const MMS::ImageHeader& header(const std::vector<std::uint8_t>& image)
{
    return *reinterpret_cast<const MMS::ImageHeader*>(image.data());
}

// Each test gets a new field with two values away from their defaults: InCh[2].Fader[1] is 0x1234
// instead of -100 and Bits[9] is 1 instead of 0. Because of these, an export made before a reset
// differs from one made after it, and an import that does nothing shows up.
class MmsImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts as a non-zero result, so that a makeField which left it unset would stop the
        // fixture at the assertion.
        HResult r = 1;
        field = MmsTest::makeField(kImageXml, &trigger, nullptr, "Mixing", &r);
        ASSERT_EQ(0u, r);
        // The two arrays are read in parallel, one entry per level: id 5 at index 2 is InCh[2],
        // then id 0 at index 1 is Fader[1] within it.
        const std::uint32_t ids[2] = {5, 0};
        const std::uint32_t idx[2] = {2, 1};
        ASSERT_EQ(0x100u, field->setValue(i32(0x1234), nullptr, ids, idx, 2, 1, false, 0, 0, nullptr));
        const std::uint32_t bits[1] = {2};
        // Index 9 is the last of the ten bits and so lies in the second byte of the bit array.
        const std::uint32_t nine[1] = {9};
        ASSERT_EQ(0x100u, field->setValue(u32(1), nullptr, bits, nine, 1, 1, false, 0, 0, nullptr));
    }
    // A null root name addresses the field's root Mixing, and 0 asks for the host's own byte
    // order.
    std::vector<std::uint8_t> snapshot() { return exportWholeRoot(*field, nullptr, 0); }
    // Declared before the field because the field is given its address: members are destroyed in
    // reverse order, so the trigger outlives the field.
    MmsTest::RecordingTrigger trigger;
    std::unique_ptr<MMS::Field> field;
};

// Follows one state through both orders: export it twice, reset, import the foreign bytes, reset
// again, import the native bytes. After each import a native export must equal the first one,
// which covers the conversion of tags and data together.
TEST_F(MmsImageTest, BothByteOrdersReimportByteForByte)
{
    const std::vector<std::uint8_t> native = snapshot();
    ASSERT_EQ(0, std::memcmp(header(native).byteOrder, MMS::hostIsBigEndian() ? "BIG" : "LIT", 4));
    // The 11 bytes compared are the ten characters of the version and its terminating zero.
    EXPECT_EQ(0, std::memcmp(header(native).version, "01.00.00 a", 11));
    const std::uint32_t foreignOrder = MMS::hostIsBigEndian() ? MMS::BYTE_ORDER_LITTLE : MMS::BYTE_ORDER_BIG;
    std::vector<std::uint8_t> foreign = exportWholeRoot(*field, nullptr, foreignOrder);
    ASSERT_EQ(native.size(), foreign.size());
    EXPECT_EQ(0, std::memcmp(header(foreign).byteOrder, MMS::hostIsBigEndian() ? "LIT" : "BIG", 4));
    EXPECT_NE(header(native).tagSize, header(foreign).tagSize);  // sizes swapped
    // The hash is taken over the tag bytes as they are carried, so the same tags in swapped order
    // give another identity.
    EXPECT_NE(0, std::memcmp(header(native).hash, header(foreign).hash, 36));
    // Change the memory, then take the foreign image back.
    ASSERT_FALSE(hlib_failed(field->resetToDefaults(nullptr, 0, false, 0)));
    // Proves that the reset really moved the memory away from the image; without it the equality
    // after the import would say nothing.
    ASSERT_NE(native, snapshot());
    EXPECT_EQ(0u, field->importImage(foreign.data(), static_cast<std::uint32_t>(foreign.size()), nullptr, 0,
                                     nullptr, nullptr, nullptr, 0, 2, false, 0, 0));
    EXPECT_EQ(native, snapshot());
    // And the native one after another reset.
    ASSERT_FALSE(hlib_failed(field->resetToDefaults(nullptr, 0, false, 0)));
    EXPECT_EQ(0u, field->importImage(native.data(), static_cast<std::uint32_t>(native.size()), nullptr, 0, nullptr,
                                     nullptr, nullptr, 0, 2, false, 0, 0));
    EXPECT_EQ(native, snapshot());
}

// The image of one array element describes itself as an array of one that starts at data offset 0,
// although the element is the third in memory. Its data is the two Faders of InCh[2], 4 bytes in
// all.
TEST_F(MmsImageTest, ExportOneElementOfAnArrayCollection)
{
    const std::uint32_t ids[1] = {5};
    const std::uint32_t idx[1] = {2};
    std::uint32_t size = 0;
    ASSERT_EQ(0u, field->getImageSize(&size, nullptr, ids, 1, false));
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    ASSERT_EQ(0u, field->exportImage(image.data(), &written, size, nullptr, ids, idx, 1, false, false, 0, 0, false,
                                     nullptr));
    const auto* tag = reinterpret_cast<const MMS::CollectionTag*>(image.data() + MMS::IMAGE_HEADER_SIZE);
    EXPECT_EQ(0u, tag->dataOffset);
    EXPECT_EQ(1u, tag->arraySize);
    EXPECT_EQ(4u, header(image).dataSize);
    // The second Fader starts 2 bytes into the data, behind the 88-byte header and the tags. It is
    // copied out with memcpy since that address need not be aligned for an int16_t.
    std::int16_t second = 0;
    std::memcpy(&second, image.data() + MMS::IMAGE_HEADER_SIZE + header(image).tagSize + 2, 2);
    EXPECT_EQ(0x1234, second);
    // A capacity of 88 has room for the header alone, so the export must fail with 0x80000002
    // rather than write a shortened image.
    EXPECT_EQ(0x80000002u, field->exportImage(image.data(), &written, 88, nullptr, ids, idx, 1, false, false, 0, 0,
                                              false, nullptr));
}

// Each row damages a good image in one way, and the import must both fail and leave the memory
// byte for byte as it was. The memory holds defaults meanwhile, which differ from the good image,
// so values let through before the refusal would be noticed.
TEST_F(MmsImageTest, DamagedImagesChangeNothing)
{
    const std::vector<std::uint8_t> good = snapshot();
    ASSERT_FALSE(hlib_failed(field->resetToDefaults(nullptr, 0, false, 0)));
    const std::vector<std::uint8_t> before = snapshot();
    struct Row {
        const char* name;
        // The number of leading bytes of the good image that are kept; it may not exceed the
        // image's size.
        std::size_t length;
        // Where the patch bytes overwrite the kept ones; an empty patch leaves just the
        // shortening. Offsets 3 and 4 lie in the header's length and byte order tag, 80 and 84 are
        // the tag and data sizes, and 88 begins the first collection tag.
        std::size_t patchAt;
        // The two size rows aim at 32-bit sums: 88 + 0xFFFFFFFF wraps to 87, and 88 + 0xFFFFFFF0
        // wraps to 72, so a total computed in 32 bits would look small enough to pass a length
        // check.
        std::vector<std::uint8_t> patch;
    } rows[] = {
        {"empty header", 2, 0, {}},
        {"header only partly", 40, 0, {}},
        {"87 bytes", 87, 0, {}},
        {"one byte short", good.size() - 1, 0, {}},
        {"bad mark", good.size(), 0, {'X'}},
        {"header length 4", good.size(), 3, {4}},
        {"bad byte order tag", good.size(), 4, {'B', 'I', 'X', 0}},
        {"tag size wraps", good.size(), 80, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"data size wraps", good.size(), 84, {0xF0, 0xFF, 0xFF, 0xFF}},
        {"broken collection mark", good.size(), 88, {'C', 'X', 'L'}},
        {"broken tag length", good.size(), 91, {7}},
        {"parameter tags overrun", good.size(), 88 + 28, {0xFF, 0xFF, 0, 0}},
        {"element size too large", good.size(), 88 + 40, {0xFF, 0xFF, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> damaged(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(row.length));
        // Patches are written after the shortening, so patchAt plus the patch length must stay
        // within the row's length.
        for (std::size_t i = 0; i < row.patch.size(); ++i) {
            damaged[row.patchAt + i] = row.patch[i];
        }
        const HResult r = field->importImage(damaged.data(), static_cast<std::uint32_t>(damaged.size()), nullptr, 0,
                                             nullptr, nullptr, nullptr, 0, 2, false, 0, 0);
        EXPECT_TRUE(hlib_failed(r));
        EXPECT_EQ(before, snapshot());
    }
    // A longer image is accepted; the surplus is ignored.
    std::vector<std::uint8_t> longer = good;
    // The sizes in the header still describe the original bytes, so the added one lies behind the
    // data they cover.
    longer.push_back(0xAA);
    EXPECT_EQ(0u, field->importImage(longer.data(), static_cast<std::uint32_t>(longer.size()), nullptr, 0, nullptr,
                                     nullptr, nullptr, 0, 2, false, 0, 0));
    EXPECT_EQ(good, snapshot());
}

// Takes three roots through one field image: export, reset of two of them, import, comparison per
// root. Then it checks a buffer too small for the last record and images cut off at several
// places. The roots share a definition, so their images are equally long, which the size
// arithmetic below relies on.
TEST_F(MmsImageTest, FieldImageOfSeveralRoots)
{
    // Two more roots from the same definition.
    ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "F", 2, "Second", 7, kImageXml, 2000, MMS::LOAD_STOP_ONLY));
    // The length passed with each name counts the terminating zero: 6 for Third, 7 for Second, 2
    // for F.
    ASSERT_EQ(0u, MMS::loadDefinitionText(field.get(), "F", 2, "Third", 6, kImageXml, 2000, MMS::LOAD_START));
    const std::uint32_t ids[1] = {0};
    const std::uint32_t idx[1] = {0};
    // Level of Third becomes 33, which sets its image apart from that of Second, loaded from the
    // same text with its defaults.
    ASSERT_EQ(0x100u, field->setValue(u32(33), "Third", ids, idx, 1, 1, false, 0, 0, nullptr));
    std::uint32_t size = 0;
    ASSERT_EQ(0u, field->getFieldImageSize(&size));
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    ASSERT_EQ(0u, field->exportFieldImage(image.data(), size, &written, 0));
    ASSERT_EQ(size, written);
    const auto* fh = reinterpret_cast<const MMS::FieldImageHeader*>(image.data());
    EXPECT_EQ(0, std::memcmp(fh->mark, "MDF", 3));
    EXPECT_EQ(3u, fh->recordCount);
    const std::vector<std::uint8_t> mixing = exportWholeRoot(*field, "Mixing", 0);
    const std::vector<std::uint8_t> third = exportWholeRoot(*field, "Third", 0);
    ASSERT_FALSE(hlib_failed(field->resetToDefaults("Mixing", 0, false, 0)));
    ASSERT_FALSE(hlib_failed(field->resetToDefaults("Third", 0, false, 0)));
    ASSERT_EQ(0u, field->importFieldImageCopy(image.data(), size, nullptr, 0, 2, false, 0, 0, 0));
    EXPECT_EQ(mixing, exportWholeRoot(*field, "Mixing", 0));
    EXPECT_EQ(third, exportWholeRoot(*field, "Third", 0));

    // A buffer with room for two records writes two and counts two.
    const std::uint32_t twoRecords = static_cast<std::uint32_t>(48 + 2 * (32 + mixing.size()) + 40);
    // The size is the 48-byte field header, two records of a 32-byte record header plus an image,
    // and 40 bytes more. Those 40 could take a third record header but not its image, so the third
    // record has to be left out as a whole.
    std::vector<std::uint8_t> small(twoRecords);
    EXPECT_TRUE(hlib_failed(field->exportFieldImage(small.data(), twoRecords, &written, 0)));
    // The count is read after a failed export: it must tell the records really written, 2, and not
    // the 3 roots of the field.
    EXPECT_EQ(2u, reinterpret_cast<const MMS::FieldImageHeader*>(small.data())->recordCount);

    // Truncated: fewer records present than counted.
    ASSERT_EQ(0x100u, field->setValue(u32(99), "Third", ids, idx, 1, 1, false, 0, 0, nullptr));
    const std::vector<std::uint8_t> changed = exportWholeRoot(*field, "Third", 0);
    // The cuts remove one byte, the length of one complete image, and nearly everything: 60 bytes
    // leave the 48-byte field header and 12 bytes of the first record. Third now holds 99 where
    // the image has 33, so taking its record would show.
    for (std::uint32_t cut : {size - 1, size - static_cast<std::uint32_t>(third.size()), 60u}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(0x80000002u, field->importFieldImageCopy(image.data(), cut, nullptr, 0, 2, false, 0, 0, 0));
        EXPECT_EQ(changed, exportWholeRoot(*field, "Third", 0));
    }
    EXPECT_EQ(0x80000002u, field->exportFieldImage(small.data(), twoRecords, &written, 3));
}

// A root compared with held bytes where it lies answers as an export of it
// compared byte for byte: its own export, that export with one byte of the
// header, the tags or the data changed, one byte shorter or longer, the
// image of another layout, an image made before a write, and images of the
// other byte order (compared by an export in that order).
TEST_F(MmsImageTest, ComparingInPlaceAnswersAsComparingAnExport)
{
    // Differs from the fixture's definition in the size of InCh alone, 4 elements instead of 3,
    // which changes both the tags and the length of the data.
    const char* otherXml =
        "<function name=\"Mixing\" stringsize=\"64\" version=\"01.00.00 a\"><collections>"
        "<parameter name=\"Level\" type=\"uint8_t\"><default>1</default></parameter>"
        "<parameter name=\"Word\" type=\"uint16_t\"><default>258</default></parameter>"
        "<parameter name=\"Bits\" type=\"bit\" arraysize=\"10\"><default>0</default></parameter>"
        "<parameter name=\"Long\" type=\"int32_t\"><default>-2</default></parameter>"
        "<parameter name=\"Label\" type=\"string\"><maximum>8</maximum><default>ab</default></parameter>"
        "<collection name=\"InCh\" arraysize=\"4\">"
        "<parameter name=\"Fader\" type=\"int16_t\" arraysize=\"2\"><default>-100</default></parameter>"
        "</collection>"
        "</collections></function>";
    HResult r = 1;
    auto other = MmsTest::makeField(otherXml, nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::vector<std::uint8_t> own = exportWholeRoot(*field, nullptr, MMS::BYTE_ORDER_LITTLE);
    const std::uint32_t tagSize = header(own).tagSize;
    // Flipping one bit with an exclusive or changes the byte whatever its value was, so the copy
    // is certain to differ from the export at that place and nowhere else.
    const auto changed = [&own](std::size_t at) {
        std::vector<std::uint8_t> image = own;
        image[at] ^= 0x20;
        return image;
    };
    struct Row {
        const char* name;
        std::vector<std::uint8_t> image;
        // The order in which the root is to be compared, independent of the order the image was
        // made in: the big-endian export differs under little-endian and matches under big-endian.
        std::uint32_t order;
        bool same;
    };
    std::vector<Row> rows = {
        {"its own export", own, MMS::BYTE_ORDER_LITTLE, true},
        {"the name in the header", changed(9), MMS::BYTE_ORDER_LITTLE, false},
        {"the hash in the header", changed(MMS::IMAGE_HEADER_SIZE - 20), MMS::BYTE_ORDER_LITTLE, false},
        {"a tag", changed(MMS::IMAGE_HEADER_SIZE + 5), MMS::BYTE_ORDER_LITTLE, false},
        {"the first data byte", changed(MMS::IMAGE_HEADER_SIZE + tagSize), MMS::BYTE_ORDER_LITTLE, false},
        {"the last data byte", changed(own.size() - 1), MMS::BYTE_ORDER_LITTLE, false},
        {"one byte shorter", std::vector<std::uint8_t>(own.begin(), own.end() - 1), MMS::BYTE_ORDER_LITTLE, false},
        {"one byte longer", own, MMS::BYTE_ORDER_LITTLE, false},
        {"another layout", exportWholeRoot(*other, nullptr, MMS::BYTE_ORDER_LITTLE), MMS::BYTE_ORDER_LITTLE, false},
        {"the big-endian export", exportWholeRoot(*field, nullptr, MMS::BYTE_ORDER_BIG), MMS::BYTE_ORDER_LITTLE, false},
        {"the big-endian export in that order", exportWholeRoot(*field, nullptr, MMS::BYTE_ORDER_BIG),
         MMS::BYTE_ORDER_BIG, true},
        {"nothing", {}, MMS::BYTE_ORDER_LITTLE, false},
    };
    // Index 7 is the row "one byte longer", which was filled with the plain export. A row inserted
    // before it moves this index.
    rows[7].image.push_back(0);
    const auto check = [this](const Row& row) {
        SCOPED_TRACE(row.name);
        // Starts as the opposite of the expected answer, so a call that succeeds without setting
        // it fails the row.
        bool same = !row.same;
        ASSERT_EQ(0u, field->compareWholeImage(&same, nullptr, row.image.data(),
                                               static_cast<std::uint32_t>(row.image.size()), row.order));
        // Checks the in-place answer against a real export first and against the table next, so a
        // wrong expectation in the table shows up as well.
        EXPECT_EQ(exportWholeRoot(*field, nullptr, row.order) == row.image, same);
        EXPECT_EQ(row.same, same);
    };
    for (const Row& row : rows) {
        check(row);
    }
    // The same bytes after a write of the root no longer are its image.
    const std::uint32_t level[1] = {0};
    const std::uint32_t zero[1] = {0};
    ASSERT_EQ(0x100u, field->setValue(u32(7), nullptr, level, zero, 1, 1, false, 0, 0, nullptr));
    // The held bytes are unchanged while Level went from 1 to 7, so an answer remembered from the
    // first row would be wrong here.
    check(Row{"its export before a write", own, MMS::BYTE_ORDER_LITTLE, false});
    bool same = true;
    EXPECT_EQ(MMS::MMS_E_NOTFOUND, field->compareWholeImage(&same, "NoSuchRoot", own.data(),
                                                    static_cast<std::uint32_t>(own.size()), MMS::BYTE_ORDER_LITTLE));
}

// The target has another function name, swapped parameters, other types and other array sizes, and
// the import still succeeds. What both sides have is carried over by name; places the image does
// not have keep their value, and the image's third InCh element finds no place in the target.
TEST_F(MmsImageTest, ImportIntoOtherLayoutMatchesByName)
{
    const std::vector<std::uint8_t> image = snapshot();
    const char* otherXml =
        "<function name=\"Other\" stringsize=\"64\"><collections>"
        "<parameter name=\"Word\" type=\"uint8_t\"><maximum>200</maximum></parameter>"
        "<parameter name=\"Level\" type=\"uint16_t\"></parameter>"
        "<collection name=\"InCh\" arraysize=\"2\">"
        "<parameter name=\"Fader\" type=\"int16_t\" arraysize=\"4\"></parameter>"
        "</collection>"
        "</collections></function>";
    HResult r = 1;
    auto other = MmsTest::makeField(otherXml, nullptr, nullptr, "Other", &r);
    ASSERT_EQ(0u, r);
    EXPECT_EQ(0u, other->importImage(image.data(), static_cast<std::uint32_t>(image.size()), nullptr, 0, nullptr,
                                     nullptr, nullptr, 0, 2, false, 0, 0));
    HVariant v;
    const std::uint32_t word[1] = {0};
    const std::uint32_t zero[2] = {0, 0};
    ASSERT_EQ(0u, other->getValue(&v, nullptr, nullptr, word, zero, 1, false, 0));
    // The limit has to act on the full value: 258 cut down to uint8_t first would be 2, which is
    // within the range.
    EXPECT_EQ(200, v.toInt());  // 258 through the range of the new parameter
    const std::uint32_t level[1] = {1};
    ASSERT_EQ(0u, other->getValue(&v, nullptr, nullptr, level, zero, 1, false, 0));
    EXPECT_EQ(1, v.toInt());
    const std::uint32_t fader[2] = {2, 0};
    // InCh[1].Fader[0] is present on both sides, so the image's -100 replaces the target's value.
    const std::uint32_t idx[2] = {1, 0};
    ASSERT_EQ(0u, other->getValue(&v, nullptr, nullptr, fader, idx, 2, false, 0));
    EXPECT_EQ(-100, v.toInt());
    const std::uint32_t beyond[2] = {1, 3};
    ASSERT_EQ(0u, other->getValue(&v, nullptr, nullptr, fader, beyond, 2, false, 0));
    EXPECT_EQ(0, v.toInt());  // the image had only two elements
}

// A filter has the form of a whole-root image, and set bits in its data protect the matching bits
// of the memory. The test exports one for its header and tags, clears the data and sets the part
// to protect.
TEST_F(MmsImageTest, FilterProtectsElements)
{
    const std::vector<std::uint8_t> image = snapshot();
    ASSERT_FALSE(hlib_failed(field->resetToDefaults(nullptr, 0, false, 0)));
    std::vector<std::uint8_t> filter = snapshot();
    const std::uint32_t tagSize = header(filter).tagSize;
    std::uint8_t* mask = filter.data() + MMS::IMAGE_HEADER_SIZE + tagSize;
    std::memset(mask, 0, header(filter).dataSize);
    // Protect the whole InCh array (the last 3 x 4 bytes of the data).
    std::memset(mask + header(filter).dataSize - 12, 0xFF, 12);
    EXPECT_EQ(0u, field->importImage(image.data(), static_cast<std::uint32_t>(image.size()), filter.data(),
                                     static_cast<std::uint32_t>(filter.size()), nullptr, nullptr, nullptr, 0, 2, false,
                                     0, 0));
    HVariant v;
    const std::uint32_t fader[2] = {5, 0};
    const std::uint32_t idx[2] = {2, 1};
    ASSERT_EQ(0u, field->getValue(&v, nullptr, nullptr, fader, idx, 2, false, 0));
    // Still the default: without the filter the image would have put 0x1234 here.
    EXPECT_EQ(-100, v.toInt());
    const std::uint32_t bits[1] = {2};
    const std::uint32_t nine[1] = {9};
    ASSERT_EQ(0u, field->getValue(&v, nullptr, nullptr, bits, nine, 1, false, 0));
    // This bit lies outside the mask and takes the image's 1, so the filter did not stop the
    // import as a whole.
    EXPECT_EQ(1, v.toInt());
}

// Two tasks follow the same memory, and an import made with IMPORT_AS_IMPORT_CLASS marks the
// change for task 6 but not for task 5. The changes are still announced by a single notice.
TEST_F(MmsImageTest, ImportMarksByChangeClass)
{
    const std::vector<std::uint8_t> image = snapshot();
    ASSERT_FALSE(hlib_failed(field->resetToDefaults(nullptr, 0, false, 0)));
    ASSERT_EQ(0u, field->addTask(2, 5, 1, false));  // refuses changes made by imports
    ASSERT_EQ(0u, field->addTask(0, 6, 1, false));
    // Drops whatever the reset and the new tasks may have raised, so the count below belongs to
    // the import alone.
    trigger.raises.clear();
    EXPECT_EQ(0u, field->importImage(image.data(), static_cast<std::uint32_t>(image.size()), nullptr, 0, nullptr,
                                     nullptr, nullptr, 0, 2, false, MMS::IMPORT_AS_IMPORT_CLASS, 9));
    EXPECT_EQ(1u, trigger.raises.size());
    const std::uint32_t ids[2] = {5, 0};
    const std::uint32_t idx[2] = {2, 1};
    bool dirty = false;
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 5));
    EXPECT_FALSE(dirty);
    ASSERT_EQ(0u, field->testDirty(&dirty, nullptr, ids, idx, 2, false, 6));
    EXPECT_TRUE(dirty);
    bool imported = false;
    // Import flags belong to collection elements, so the path stops at level 1: InCh[2], the
    // element around the changed Fader.
    ASSERT_EQ(0u, field->testImportFlags(&imported, nullptr, ids, idx, 1, false, 6));
    EXPECT_TRUE(imported);
    bool any = false;
    ASSERT_EQ(0u, field->hasImportFlags(&any, nullptr, 6));
    EXPECT_TRUE(any);
    std::uint32_t foundIds[5];
    std::uint32_t foundIdx[5];
    std::uint32_t count = 0;
    ASSERT_EQ(0x8000u, field->findNextImport(foundIds, foundIdx, &count, 5, nullptr, nullptr, nullptr, 0, false, 6));
    EXPECT_EQ(0u, count);  // the root collection element first
    const std::uint32_t rootStart[1] = {0};
    // Continues the search behind the root: the start path has count 0, which means the root
    // itself, and the flag is now true where the first call passed false. The next hit is InCh[2],
    // the array element with the changed value.
    ASSERT_EQ(0x8000u, field->findNextImport(foundIds, foundIdx, &count, 5, nullptr, rootStart, rootStart, 0, true, 6));
    ASSERT_EQ(1u, count);
    EXPECT_EQ(5u, foundIds[0]);
    EXPECT_EQ(2u, foundIdx[0]);
    // With bit 1 of the flags the field raises no notice.
    ASSERT_FALSE(hlib_failed(field->resetToDefaults(nullptr, 0, false, 0)));
    // The reset before this makes the import change values again, so an empty list afterwards is
    // due to the flag and not to an import without changes.
    trigger.raises.clear();
    EXPECT_EQ(0u, field->importImage(image.data(), static_cast<std::uint32_t>(image.size()), nullptr, 0, nullptr,
                                     nullptr, nullptr, 0, 2, false, MMS::IMPORT_NO_NOTICE, 9));
    EXPECT_TRUE(trigger.raises.empty());
}

// Feeds the reader a header of 88 bytes with the mark, the length byte and the byte order tag
// filled in and zeros elsewhere. The buffer stays whole throughout; the length argument alone says
// how much may be read.
TEST(MmsImageFunctions, HeaderReaderNeedsWholeHeader)
{
    std::uint8_t bytes[88] = {'M', 'M', 'S', 88, 'L', 'I', 'T', 0};
    if (MMS::hostIsBigEndian()) {
        std::memcpy(bytes + 4, "BIG", 4);
    }
    MMS::ImageHeader copy;
    std::uint32_t order = 9;
    EXPECT_EQ(0u, MMS::readImageHeader(&copy, &order, bytes, 88));
    // The reader reports 0, the native order, for a header tagged with the host's own order; the 9
    // set before shows that it was written.
    EXPECT_EQ(0u, order);
    // The lengths end within the mark, right behind it, behind the length byte, one byte short of
    // the byte order tag's end, and one byte short of the header.
    for (std::uint32_t len : {0u, 2u, 3u, 4u, 7u, 87u}) {
        SCOPED_TRACE(len);
        EXPECT_EQ(0x80000002u, MMS::readImageHeader(&copy, &order, bytes, len));
    }
    // With all 88 bytes present, a length byte other than 88 must still be refused.
    bytes[3] = 5;
    EXPECT_EQ(0x80000002u, MMS::readImageHeader(&copy, &order, bytes, 88));
}

}  // namespace

// The bytes of exported images stay the same from one version of the code
// to the next (project files and the console link carry them): the whole
// root in every byte order, one collection element and the field image of
// a fixed memory must give the recorded digests.
TEST_F(MmsImageTest, ExportedBytesAreUnchanged)
{
    const auto digestOf = [](const std::vector<std::uint8_t>& bytes) {
        char text[36] = {};
        MMS::hashToText(text, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return std::string(text);
    };
    // The native row carries the same digest as the little-endian one, so the table describes a
    // little-endian host.
    const struct {
        std::uint32_t order;
        const char* digest;
    } roots[] = {
        {MMS::BYTE_ORDER_NATIVE, "0533979efc6a569537f9e45aef055434"},
        {MMS::BYTE_ORDER_LITTLE, "0533979efc6a569537f9e45aef055434"},
        {MMS::BYTE_ORDER_BIG, "8751df1ff80ef238bb60d6c39b3dcc13"},
    };
    for (const auto& row : roots) {
        SCOPED_TRACE(row.order);
        EXPECT_EQ(digestOf(exportWholeRoot(*field, nullptr, row.order)), row.digest);
    }
    const std::uint32_t ids[1] = {5};
    const std::uint32_t idx[1] = {2};
    std::uint32_t size = 0;
    ASSERT_EQ(0u, field->getImageSize(&size, nullptr, ids, 1, false));
    std::vector<std::uint8_t> element(size);
    std::uint32_t written = 0;
    ASSERT_EQ(0u, field->exportImage(element.data(), &written, size, nullptr, ids, idx, 1, false, false,
                                     MMS::BYTE_ORDER_BIG, 0, false, nullptr));
    // Cuts the buffer to the bytes reported as written, so that the digest covers the image and no
    // unused rest.
    element.resize(written);
    EXPECT_EQ(digestOf(element), "faae003d7bdf3770f47a1c78a7f50032");
    ASSERT_EQ(0u, field->getFieldImageSize(&size));
    std::vector<std::uint8_t> whole(size);
    ASSERT_EQ(0u, field->exportFieldImage(whole.data(), size, &written, MMS::BYTE_ORDER_LITTLE));
    whole.resize(written);
    EXPECT_EQ(digestOf(whole), "13036a45e1e6cd692f08b85e651825c9");
}

// Collections whose elements hold no bytes swap nothing, however many
// elements their tags declare: an image in the other byte order converts in
// the time of its bytes, not of the product of the declared counts (a
// definition cannot declare that many; a damaged file can).
TEST(MmsImageByteOrder, CollectionsOfElementsWithoutBytesConvertAtOnce)
{
    // Inner has no parameters, so Level's 2 bytes are the root's whole data, whatever counts the
    // three collections declare.
    const std::string xml = MmsTest::wrapFunction(
        "<parameter name=\"Level\" type=\"uint16_t\"><default>7</default></parameter>"
        "<collection name=\"Outer\" arraysize=\"2\">"
        "<collection name=\"Middle\" arraysize=\"2\">"
        "<collection name=\"Inner\" arraysize=\"2\"></collection>"
        "</collection></collection>");
    MmsTest::RecordingTrigger trigger;
    HResult r = 1;
    std::unique_ptr<MMS::Field> f = MmsTest::makeField(xml.c_str(), &trigger, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::uint32_t foreignOrder = MMS::hostIsBigEndian() ? MMS::BYTE_ORDER_LITTLE : MMS::BYTE_ORDER_BIG;
    const std::vector<std::uint8_t> native = exportWholeRoot(*f, nullptr, MMS::BYTE_ORDER_NATIVE);
    std::vector<std::uint8_t> foreign = exportWholeRoot(*f, nullptr, foreignOrder);
    ASSERT_EQ(native.size(), foreign.size());
    // Each of the three collections declares the most elements a tag may.
    const std::uint8_t most[4] = {0x00, 0x00, 0xFF, 0xFF};  // 65535 in the other order (a little-endian host)
    int patched = 0;
    for (const char* name : {"Outer", "Middle", "Inner"}) {
        // Moves on by single bytes because the places of the tags are not computed here; the bound
        // keeps a whole collection tag inside the buffer. Mark and name must both match, and the
        // search for each name ends at its first hit.
        for (std::size_t at = MMS::IMAGE_HEADER_SIZE; at + MMS::COLLECTION_TAG_SIZE <= foreign.size(); ++at) {
            auto* tag = reinterpret_cast<MMS::CollectionTag*>(foreign.data() + at);
            if (std::memcmp(tag->mark, "COL", 3) == 0 && std::strcmp(tag->name, name) == 0) {
                std::uint8_t* count = reinterpret_cast<std::uint8_t*>(&tag->arraySize);
                for (int i = 0; i < 4; ++i) {
                    // The count has to read as 65535 in the image's order, so a big-endian host
                    // stores the bytes reversed. Walking three such levels one by one would take
                    // 65535 cubed steps, about 2.8 * 10^14.
                    count[i] = MMS::hostIsBigEndian() ? most[3 - i] : most[i];
                }
                ++patched;
                break;
            }
        }
    }
    // Makes sure that the three tags were found and changed; otherwise the import would run on an
    // ordinary image and prove nothing.
    ASSERT_EQ(3, patched);
    ASSERT_FALSE(hlib_failed(f->resetToDefaults(nullptr, 0, false, 0)));
    (void)f->importImage(foreign.data(), static_cast<std::uint32_t>(foreign.size()), nullptr, 0, nullptr, nullptr,
                         nullptr, 0, 2, false, 0, 0);
    // The import's own result is left open. The memory held its defaults before, Level 7 among
    // them, and the image carries the same values, so the export must be the same whether the
    // image was taken or refused.
    EXPECT_EQ(native, exportWholeRoot(*f, nullptr, MMS::BYTE_ORDER_NATIVE));
}

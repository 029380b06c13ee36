/*
 * Checks the functions that read and write values directly inside an exported memory image, using
 * the field that made the image as the reference. A typical test exports the root with exportRoot,
 * turns a path into ids with resolve and passes the buffer, ids and indices to an MMS::image
 * function. The outcome is then compared with the field's own value, with another copy of the
 * image or with the bytes before the write. The test on several roots takes whole-field images
 * from fieldImage instead, because it picks roots out of them by number and name.
 */
#include "mmsf_ImageAccess.h"

#include "mmsf_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using MmsfTest::setInt;

// The size query comes first so the buffer can be allocated, then the export reports how many
// bytes it really wrote and the vector is cut to that. A failed call or a size of zero gives an
// empty vector, which is the one sign of failure a caller gets.
std::vector<std::uint8_t> exportRoot(MMS::IField* field, const char* root = nullptr)
{
    std::uint32_t size = 0;
    if (hlib_failed(field->getImageSizeByPath(&size, root, nullptr, 0, true)) || size == 0) {
        return {};
    }
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    if (hlib_failed(field->exportImageByPath(image.data(), &written, size, root, nullptr, 0, nullptr, 0, true, false,
                                             0, 0, false, nullptr))) {
        return {};
    }
    image.resize(written);
    return image;
}

std::vector<std::uint32_t> resolve(MMS::IField* field, const char* path)
{
    return MmsfTest::resolveIds(field, path);
}

class ImageAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HResult r = 0;
        field = MmsfTest::makeField("Mixing", MmsfTest::smallDefinition(), &r);
        // A fatal failure in SetUp keeps the test body from running, so the tests use the field
        // without checking it for null.
        ASSERT_EQ(0u, r);
    }
    std::unique_ptr<MMS::Field> field;
};

TEST_F(ImageAccessTest, ValuesReadFromImageEqualTheFieldValues)
{
    const std::uint32_t i21[2] = {2, 1};
    const std::uint32_t i1[1] = {1};
    ASSERT_FALSE(hlib_failed(setInt(field.get(), "InCh/Fader", 321, i21, 2)));
    ASSERT_FALSE(hlib_failed(setInt(field.get(), "Level", -55, i1, 1)));
    const std::uint32_t i2[1] = {2};
    // Neighbouring flags get opposite values, so a read that is off by one element gives the wrong
    // answer.
    ASSERT_FALSE(hlib_failed(setInt(field.get(), "Flags", 0, i2, 1)));
    ASSERT_FALSE(hlib_failed(setInt(field.get(), "Flags", 1, i1, 1)));
    const std::uint32_t i3[2] = {3, 0};
    ASSERT_FALSE(hlib_failed(setInt(field.get(), "InCh/On", 1, i3, 2)));
    std::vector<std::uint8_t> image = exportRoot(field.get());
    ASSERT_FALSE(image.empty());

    struct Row {
        const char* path;
        std::vector<std::uint32_t> indices;
        std::int32_t expected;
    };
    // Elements written above are mixed with ones left alone, such as InCh/Fader {0, 0} at -300 and
    // Gain at 7, whose values come from the definition. The negative rows also check that the sign
    // survives the way through the image.
    const Row rows[] = {
        {"InCh/Fader", {2, 1}, 321}, {"InCh/Fader", {0, 0}, -300}, {"Level", {1}, -55}, {"Level", {0}, -100},
        {"Flags", {2}, 0},           {"Flags", {1}, 1},            {"InCh/On", {3, 0}, 1}, {"InCh/On", {2, 0}, 0},
        {"Gain", {0}, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        std::vector<std::uint32_t> ids = resolve(field.get(), row.path);
        // imageGetValue takes one count for both arrays, so ids and indices must be equally long:
        // two for InCh/Fader, one for Level.
        ASSERT_EQ(row.indices.size(), ids.size());
        HVariant v;
        ASSERT_EQ(0u, MMS::imageGetValue(&v, image.data(), static_cast<std::uint32_t>(image.size()), nullptr,
                                         ids.data(), row.indices.data(), static_cast<std::uint32_t>(ids.size())));
        EXPECT_EQ(row.expected, v.toInt());
        EXPECT_EQ(row.expected, MmsfTest::getInt(field.get(), row.path, row.indices.data(),
                                                 static_cast<std::uint32_t>(row.indices.size())));
    }
}

TEST_F(ImageAccessTest, IndexPastArrayAndCollectionHandleAreRefused)
{
    std::vector<std::uint8_t> image = exportRoot(field.get());
    ASSERT_FALSE(image.empty());
    std::vector<std::uint32_t> level = resolve(field.get(), "Level");
    const std::uint32_t i3[1] = {3};
    HVariant v;
    EXPECT_EQ(0x80000006u, MMS::imageGetValue(&v, image.data(), static_cast<std::uint32_t>(image.size()), nullptr,
                                              level.data(), i3, 1));
    // InCh resolves to a collection and not to a value. The index itself is in order here, so the
    // code differs from the one for an index past the end of Level.
    std::vector<std::uint32_t> inch = resolve(field.get(), "InCh");
    const std::uint32_t i0[1] = {0};
    EXPECT_EQ(0x80000002u, MMS::imageGetValue(&v, image.data(), static_cast<std::uint32_t>(image.size()), nullptr,
                                              inch.data(), i0, 1));
}

TEST_F(ImageAccessTest, AbsoluteAndRelativePathsReachTheSameElement)
{
    std::vector<std::uint8_t> a = exportRoot(field.get());
    // The copy is taken before either write, so both start from the same bytes and equal buffers
    // afterwards mean that both paths changed the same place.
    std::vector<std::uint8_t> b = a;
    const std::uint32_t idx[2] = {1, 1};
    const char* rel = "InCh/Fader";
    const char* abs = "/Mixing/InCh/Fader";
    const std::uint32_t len = static_cast<std::uint32_t>(a.size());
    ASSERT_EQ(0u, MMS::imageSetValueByPath(HVariant(std::int32_t(77)), a.data(), len, nullptr, rel,
                                           static_cast<std::uint32_t>(std::strlen(rel)), idx, 2, 0));
    ASSERT_EQ(0u, MMS::imageSetValueByPath(HVariant(std::int32_t(77)), b.data(), len, nullptr, abs,
                                           static_cast<std::uint32_t>(std::strlen(abs)), idx, 2, 0));
    EXPECT_EQ(a, b);
    // The root name in an absolute path is compared and not just skipped. The buffers still being
    // equal afterwards shows that the refused write of 1 changed nothing.
    const char* wrong = "/Other/InCh/Fader";
    EXPECT_EQ(0x80000002u, MMS::imageSetValueByPath(HVariant(std::int32_t(1)), b.data(), len, nullptr, wrong,
                                                    static_cast<std::uint32_t>(std::strlen(wrong)), idx, 2, 0));
    EXPECT_EQ(a, b);
    // The image read back into the field carries the value.
    ASSERT_FALSE(hlib_failed(field->importImageByPath(a.data(), len, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 0,
                                                      true, 0, 0)));
    EXPECT_EQ(77, MmsfTest::getInt(field.get(), "InCh/Fader", idx, 2));
}

TEST_F(ImageAccessTest, FlagWritesTouchOnlyTheAddressedElement)
{
    std::vector<std::uint8_t> image = exportRoot(field.get());
    const std::uint32_t len = static_cast<std::uint32_t>(image.size());
    // Starting from a cleared image makes the count below exact: no byte of the element can
    // already hold 0xFF and so go unnoticed.
    ASSERT_EQ(0u, MMS::imageClearAll(image.data(), len, nullptr));
    std::vector<std::uint8_t> cleared = image;

    // Setting one 16-bit element writes 0xFFFF there and nowhere else.
    std::vector<std::uint32_t> fader = resolve(field.get(), "InCh/Fader");
    const std::uint32_t idx[2] = {1, 0};
    ASSERT_EQ(0u, MMS::imageSetAtHandle(image.data(), len, fader.data(), idx, 2, nullptr));
    std::size_t changed = 0;
    for (std::size_t i = 0; i < len; ++i) {
        if (image[i] != cleared[i]) {
            ++changed;
            EXPECT_EQ(0xFF, image[i]);
        }
    }
    EXPECT_EQ(2u, changed);
    HVariant v;
    ASSERT_EQ(0u, MMS::imageGetValue(&v, image.data(), len, nullptr, fader.data(), idx, 2));
    // Both bytes are 0xFF, and 0xFFFF read as a signed 16-bit number is -1.
    EXPECT_EQ(-1, v.toInt());

    // Setting then clearing one bit leaves its neighbours as they were.
    ASSERT_EQ(0u, MMS::imageSetAll(image.data(), len, nullptr));
    std::vector<std::uint32_t> flags = resolve(field.get(), "Flags");
    const std::uint32_t one[1] = {1};
    // With all flags set beforehand, clearing index 1 has to give 1, 0, 1. A write wider than the
    // one flag would show in a neighbour.
    ASSERT_EQ(0u, MMS::imageClearAtHandle(image.data(), len, flags.data(), one, 1, nullptr));
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t at[1] = {i};
        ASSERT_EQ(0u, MMS::imageGetValue(&v, image.data(), len, nullptr, flags.data(), at, 1));
        EXPECT_EQ(i == 1 ? 0 : 1, v.toInt()) << i;
    }
}

// Works like exportRoot but covers the field with all its roots, which getRootImage, findRootImage
// and orFilters work on.
std::vector<std::uint8_t> fieldImage(MMS::IField* f)
{
    std::uint32_t size = 0;
    if (hlib_failed(f->getFieldImageSize(&size))) {
        return {};
    }
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    if (hlib_failed(f->exportFieldImage(image.data(), size, &written, 0))) {
        return {};
    }
    image.resize(written);
    return image;
}

TEST_F(ImageAccessTest, RootsOfAFieldImageAndOrFilters)
{
    auto two = MmsfTest::makeField("A", MmsfTest::smallDefinition("A"));
    auto b = MmsfTest::makeField("B", MmsfTest::smallDefinition("B"));
    MMS::RootMemoryInfo info;
    ASSERT_EQ(0u, b->getMemoryInfo(&info, nullptr));
    // The field is stopped for the attach and has to run again before its image is taken.
    ASSERT_EQ(0u, two->stop());
    ASSERT_FALSE(hlib_failed(two->attachRoot("B", &info)));
    ASSERT_FALSE(hlib_failed(two->start(false)));
    std::vector<std::uint8_t> dst = fieldImage(two.get());
    ASSERT_FALSE(dst.empty());
    const std::uint32_t dlen = static_cast<std::uint32_t>(dst.size());

    std::uint8_t* image = nullptr;
    std::uint32_t size = 0;
    const char* name = nullptr;
    // Roots count from 0, so index 1 is the attached B and index 2 is the first one past the end.
    // An unknown name gives the same code as an index that is too high.
    ASSERT_EQ(0u, MMS::getRootImage(&image, &size, &name, dst.data(), dlen, 1));
    EXPECT_STREQ("B", name);
    EXPECT_EQ(0x80000007u, MMS::getRootImage(&image, &size, &name, dst.data(), dlen, 2));
    EXPECT_EQ(0x80000007u, MMS::findRootImage(&image, &size, dst.data(), dlen, "C"));

    // Filter A cleared, B cleared; the source holds only A, all set.
    ASSERT_EQ(0u, MMS::imageClearAll(dst.data(), dlen, "A"));
    ASSERT_EQ(0u, MMS::imageClearAll(dst.data(), dlen, "B"));
    auto onlyA = MmsfTest::makeField("A", MmsfTest::smallDefinition("A"));
    std::vector<std::uint8_t> src = fieldImage(onlyA.get());
    const std::uint32_t slen = static_cast<std::uint32_t>(src.size());
    ASSERT_EQ(0u, MMS::imageSetAll(src.data(), slen, "A"));
    // The source has no root B, and the call returns 0x200 and not 0 although A is merged. The
    // loops below confirm both halves: A is all ones, B is still all zeroes.
    EXPECT_EQ(0x200u, MMS::FilterDataModifier::orFilters(dst.data(), dlen, src.data(), slen));
    std::uint8_t* data = nullptr;
    std::uint32_t dataSize = 0;
    MMS::CollectionTag top{};
    ASSERT_EQ(0u, MMS::locateRootData(&data, &dataSize, &top, dst.data(), dlen, "A"));
    for (std::uint32_t i = 0; i < top.elementSize; ++i) {
        ASSERT_EQ(0xFF, data[i]) << i;
    }
    ASSERT_EQ(0u, MMS::locateRootData(&data, &dataSize, &top, dst.data(), dlen, "B"));
    for (std::uint32_t i = 0; i < top.elementSize; ++i) {
        ASSERT_EQ(0x00, data[i]) << i;
    }
}

TEST_F(ImageAccessTest, DamagedImagesAreRefusedWithoutReadingPastTheEnd)
{
    std::vector<std::uint8_t> image = exportRoot(field.get());
    std::vector<std::uint32_t> fader = resolve(field.get(), "InCh/Fader");
    const std::uint32_t idx[2] = {3, 1};
    for (std::uint32_t cut : {1u, 40u, 88u, 100u, static_cast<std::uint32_t>(image.size() - 1)}) {
        SCOPED_TRACE(cut);
        // The cut bytes get a vector of their own. Passing a smaller length with the full buffer
        // would let a read past the end land in valid memory and go unseen.
        std::vector<std::uint8_t> shortImage(image.begin(), image.begin() + cut);
        HVariant v;
        EXPECT_TRUE(hlib_failed(MMS::imageGetValue(&v, shortImage.data(), cut, nullptr, fader.data(), idx, 2)));
    }
    HVariant v;
    // A null image is refused even when the length claims that there are bytes.
    EXPECT_EQ(0x80000002u, MMS::imageGetValue(&v, nullptr, 10, nullptr, fader.data(), idx, 2));
}

}  // namespace

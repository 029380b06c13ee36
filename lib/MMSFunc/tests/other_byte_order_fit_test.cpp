// An image in the other byte order than this host's (a console of the other
// order writes it so) is brought to what its parameters can hold exactly as
// the same image in this host's order: the range check an import runs
// (fitImageToRanges) and the fit to a changed layout (fitImageToLayout) fit
// the same values, count them the same and leave the image in its own order,
// byte for byte the native result turned; the import then takes the same
// values from either. For a whole root, one element of an array collection
// and a whole array, each holding every kind of number the memory has
// (bits and a string among them, which no fit touches), filled with bytes
// that make values out of range, between steps and no numbers.
// The fit reads what the import reads: an image in the other order whose top
// collection the import would read unconverted is refused, and a value whose
// tag does not give it its parameter's type - which the conversion turns by
// its tag - is left to the import in either order.

#include "mmsf_test_support.h"

#include "mms_image.h"
#include "mms_path.h"
#include "mmsf_FieldData.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_MemoryLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* kObfDefinition =
    "<function name=\"Fit\" collections=\"4\" parameters=\"16\" stringsize=\"64\"><collections>"
    "<parameter name=\"Flags\" type=\"bit\" arraysize=\"3\"><default>1</default></parameter>"
    "<parameter name=\"Trim\" type=\"int16_t\" arraysize=\"3\"><minimum>-1000</minimum><maximum>1000</maximum>"
    "<default>0</default><step>10</step></parameter>"
    "<parameter name=\"Mode\" type=\"uint16_t\"><minimum>1</minimum><maximum>9</maximum><default>1</default>"
    "</parameter>"
    "<collection name=\"Ch\" arraysize=\"3\">"
    "<parameter name=\"Tap\" type=\"int8_t\"><minimum>-50</minimum><maximum>50</maximum><default>0</default>"
    "</parameter>"
    "<parameter name=\"Level\" type=\"int32_t\" arraysize=\"2\"><minimum>-100000</minimum><maximum>100000</maximum>"
    "<default>0</default><step>5</step></parameter>"
    "<parameter name=\"Pan\" type=\"float\"><minimum>-1</minimum><maximum>1</maximum><default>0.25</default>"
    "</parameter>"
    "<parameter name=\"Amount\" type=\"uint32_t\"><maximum>1000</maximum><default>10</default></parameter>"
    "<parameter name=\"Name\" type=\"string\"><maximum>8</maximum></parameter>"
    "<collection name=\"Band\" arraysize=\"2\">"
    "<parameter name=\"On\" type=\"bit\"><default>0</default></parameter>"
    "<parameter name=\"Freq\" type=\"uint16_t\"><minimum>20</minimum><maximum>20000</maximum><default>1000</default>"
    "</parameter>"
    "<parameter name=\"Q\" type=\"float\" arraysize=\"2\"><minimum>0.1</minimum><maximum>10</maximum>"
    "<default>1</default></parameter>"
    "</collection></collection>"
    "</collections></function>";

std::unique_ptr<MMS::Field> obfField()
{
    HResult r = 0;
    auto field = MmsfTest::makeField("Fit", kObfDefinition, &r);
    EXPECT_EQ(0u, r);
    return field;
}

// Turns a root image in this host's byte order into the other order, as the
// memory's export in that order writes it.
bool obfTurn(std::vector<std::uint8_t>* image)
{
    MMS::ImageHeader header;
    std::uint32_t order = 0;
    if (hlib_failed(MMS::readImageHeader(&header, &order, image->data(), static_cast<std::uint32_t>(image->size()))) ||
        order != 0 || std::uint64_t(MMS::IMAGE_HEADER_SIZE) + header.tagSize + header.dataSize > image->size()) {
        return false;
    }
    std::uint8_t* tags = image->data() + MMS::IMAGE_HEADER_SIZE;
    const std::uint32_t other = MMS::hostIsBigEndian() ? MMS::BYTE_ORDER_LITTLE : MMS::BYTE_ORDER_BIG;
    if (hlib_failed(MMS::convertImageToForeign(tags, header.tagSize, tags + header.tagSize, header.dataSize, other))) {
        return false;
    }
    char hash[MMS::HASH_SIZE];
    MMS::hashToText(hash, tags, header.tagSize);
    MMS::writeRootImageHeader(image->data(), header.name, header.version, hash, header.tagSize, header.dataSize,
                              !MMS::hostIsBigEndian(), true);
    return true;
}

// Fills the data area of a host-order image with bytes drawn (by seed) from
// a few that make, in every width, values beyond the ranges, off their
// steps, inside them, and floats that are no numbers.
void obfScramble(std::vector<std::uint8_t>* image, std::uint32_t seed)
{
    static const std::uint8_t kBytes[] = {0x00, 0x01, 0x05, 0x42, 0x7F, 0x80, 0xC0, 0xFF};
    MMS::ImageHeader header;
    std::uint32_t order = 0;
    ASSERT_EQ(0u, MMS::readImageHeader(&header, &order, image->data(), static_cast<std::uint32_t>(image->size())));
    std::mt19937 draw(seed);
    std::uint8_t* data = image->data() + MMS::IMAGE_HEADER_SIZE + header.tagSize;
    for (std::uint32_t i = 0; i < header.dataSize; ++i) {
        data[i] = kBytes[draw() % sizeof(kBytes)];
    }
}

std::string obfCounts(const MMSFUNC::FittedValues& f)
{
    return std::to_string(f.toLimit) + " to limits, " + std::to_string(f.toDefault) + " to defaults, " +
           std::to_string(f.toStep) + " to steps";
}

// A layout of the field as it runs now, every range wider when it was
// written.
MMSFUNC::MemoryLayout obfWideLayout(const MMSFUNC::MemoryLayout& current)
{
    std::string text = "QZLAYOUT 1\n";
    for (const MMSFUNC::MemoryLayout::Node& n : current.nodes()) {
        MMSFUNC::MemoryLayout::Node wide = n;
        if (!n.collection && !n.minimum.empty()) {
            wide.minimum = "-3000000000";
            wide.maximum = "5000000000";
        }
        const std::string line = wide.text();
        const std::size_t tab = line.find('\t');
        text += line.substr(0, tab) + "\t" + std::to_string(n.depth) + line.substr(tab) + "\n";
    }
    MMSFUNC::MemoryLayout written;
    EXPECT_EQ(0u, written.parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return written;
}

// The image's part: the whole root, or the collection at path (element
// index; the whole array when wholeArray).
struct ObfShape {
    const char* what;
    const char* path;
    std::int32_t index;
    bool wholeArray;
};

TEST(OtherByteOrderFit, AnImageInTheOtherByteOrderIsFittedAsTheSameImageInThisHostsOrder)
{
    const ObfShape shapes[] = {
        {"the whole root", nullptr, 0, true},
        {"one element of an array collection", "Ch", 1, false},
        {"a whole array collection", "Ch", 0, true},
    };
    MMSFUNC::FittedValues total;
    for (const ObfShape& shape : shapes) {
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(shape.what) + ", bytes of seed " + std::to_string(seed));
            const auto field = obfField();
            MMSFUNC::MMSAddress address;
            if (shape.path != nullptr) {
                ASSERT_EQ(0u, address.setAddress(field.get(), nullptr, shape.path));
                ASSERT_EQ(0u, address.setIndices(&shape.index, 1));
            }
            MMSFUNC::FieldData captured;
            ASSERT_EQ(0u, shape.path == nullptr ? captured.captureWhole(field.get(), nullptr)
                                                : captured.captureAt(field.get(), nullptr, address, shape.wholeArray));
            std::vector<std::uint8_t> native(captured.getData(), captured.getData() + captured.getSize());
            obfScramble(&native, seed);
            std::vector<std::uint8_t> foreign = native;
            ASSERT_TRUE(obfTurn(&foreign));
            ASSERT_NE(native, foreign);

            // The range check: the same values, counted the same, the result
            // the native one turned.
            const std::uint32_t* ids = address.depth() > 0 ? address.getIds() : nullptr;
            std::vector<std::uint8_t> nativeFitted = native;
            std::vector<std::uint8_t> foreignFitted = foreign;
            MMSFUNC::FittedValues byNative;
            MMSFUNC::FittedValues byForeign;
            ASSERT_EQ(0u, MMSFUNC::fitImageToRanges(nativeFitted.data(), static_cast<std::uint32_t>(nativeFitted.size()),
                                                    field.get(), nullptr, ids, address.depth(), &byNative));
            ASSERT_EQ(0u,
                      MMSFUNC::fitImageToRanges(foreignFitted.data(), static_cast<std::uint32_t>(foreignFitted.size()),
                                                field.get(), nullptr, ids, address.depth(), &byForeign));
            EXPECT_EQ(obfCounts(byNative), obfCounts(byForeign));
            EXPECT_NE(0u, byNative.total());
            total += byForeign;
            std::vector<std::uint8_t> turned = nativeFitted;
            ASSERT_TRUE(obfTurn(&turned));
            EXPECT_EQ(turned, foreignFitted);

            // The fit to a changed layout (of whole roots): every range was
            // wider when the file was written.
            if (shape.path == nullptr) {
                MMSFUNC::MemoryLayout current;
                ASSERT_EQ(0u, current.describe(field.get(), nullptr));
                const MMSFUNC::MemoryLayout written = obfWideLayout(current);
                std::vector<std::uint8_t> nativeLaid = native;
                std::vector<std::uint8_t> foreignLaid = foreign;
                const std::uint32_t laidNative = MMSFUNC::fitImageToLayout(
                    nativeLaid.data(), static_cast<std::uint32_t>(nativeLaid.size()), written, current);
                EXPECT_NE(0u, laidNative);
                EXPECT_EQ(laidNative, MMSFUNC::fitImageToLayout(foreignLaid.data(),
                                                                static_cast<std::uint32_t>(foreignLaid.size()),
                                                                written, current));
                ASSERT_TRUE(obfTurn(&nativeLaid));
                EXPECT_EQ(nativeLaid, foreignLaid);
            }

            // The import takes the same values from either, told the same.
            const auto imported = [&](const std::vector<std::uint8_t>& image, MMSFUNC::FittedValues* told) {
                const auto into = obfField();
                MMSFUNC::FieldData data;
                EXPECT_EQ(0u, data.setData(into.get(), nullptr, address, image.data(),
                                           static_cast<std::uint32_t>(image.size())));
                EXPECT_EQ(0u, data.apply(into.get(), nullptr, address, nullptr, 0, false, false, true));
                *told = data.lastFitted();
                MMSFUNC::FieldData whole;
                EXPECT_EQ(0u, whole.captureWhole(into.get(), nullptr));
                return std::vector<std::uint8_t>(whole.getData(), whole.getData() + whole.getSize());
            };
            MMSFUNC::FittedValues toldNative;
            MMSFUNC::FittedValues toldForeign;
            EXPECT_EQ(imported(native, &toldNative), imported(foreign, &toldForeign));
            EXPECT_EQ(obfCounts(byNative), obfCounts(toldNative));
            EXPECT_EQ(obfCounts(toldNative), obfCounts(toldForeign));
        }
    }
    // Every kind of value was met.
    EXPECT_NE(0u, total.toLimit);
    EXPECT_NE(0u, total.toDefault);
    EXPECT_NE(0u, total.toStep);
}

// The image of the field's whole root as it holds it, damaged in this
// host's order, then turned to the other order when foreign.
std::vector<std::uint8_t> obfWholeImage(MMS::IField* field, bool foreign,
                                        const std::function<void(std::vector<std::uint8_t>&)>& damage)
{
    MMSFUNC::FieldData captured;
    EXPECT_EQ(0u, captured.captureWhole(field, nullptr));
    std::vector<std::uint8_t> image(captured.getData(), captured.getData() + captured.getSize());
    damage(image);
    if (foreign) {
        EXPECT_TRUE(obfTurn(&image));
    }
    return image;
}

// The tag of the image's parameter or collection named name (the first).
template <typename Tag>
Tag* obfTag(std::vector<std::uint8_t>& image, const char* mark, const char* name)
{
    for (std::size_t at = MMS::IMAGE_HEADER_SIZE; at + sizeof(Tag) <= image.size(); ++at) {
        auto* tag = reinterpret_cast<Tag*>(image.data() + at);
        if (std::memcmp(tag->mark, mark, std::strlen(mark)) == 0 && std::strncmp(tag->name, name, MMS::NAME_SIZE) == 0) {
            return tag;
        }
    }
    ADD_FAILURE() << "no tag " << name;
    static Tag none;
    return &none;
}

TEST(OtherByteOrderFit, AnImageInTheOtherOrderWhoseTopTheImportWouldReadUnconvertedIsRefused)
{
    // The import reads the top's element from the start of the data, whatever
    // its tag says; the conversion of an image in the other order turns the
    // elements the tag declares, where it places them. The memory writes its
    // top at the start with one element.
    struct Case {
        const char* what;
        std::function<void(MMS::CollectionTag*, bool foreign)> damage;
    };
    const Case cases[] = {
        {"a top of no elements", [](MMS::CollectionTag* top, bool) { top->arraySize = 0; }},
        {"a top placed two bytes into the data",
         [](MMS::CollectionTag* top, bool foreign) {
             std::uint32_t offset = 2;
             if (foreign) {
                 (void)MMS::swapBytes(&offset, sizeof(offset));
             }
             top->dataOffset = offset;
         }},
    };
    for (const Case& c : cases) {
        for (const bool foreign : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (foreign ? ", in the other byte order" : ", in this host's order"));
            const auto field = obfField();
            MMSFUNC::FieldData live;
            ASSERT_EQ(0u, live.captureWhole(field.get(), nullptr));
            const std::vector<std::uint8_t> before(live.getData(), live.getData() + live.getSize());
            std::vector<std::uint8_t> image = obfWholeImage(field.get(), foreign, [](std::vector<std::uint8_t>&) {});
            c.damage(obfTag<MMS::CollectionTag>(image, "COL", "Fit"), foreign);
            std::vector<std::uint8_t> fitted = image;
            MMSFUNC::FittedValues counted;
            EXPECT_EQ(foreign, hlib_failed(MMSFUNC::fitImageToRanges(fitted.data(),
                                                                     static_cast<std::uint32_t>(fitted.size()),
                                                                     field.get(), nullptr, nullptr, 0, &counted)));
            EXPECT_EQ(0u, counted.total());
            EXPECT_EQ(image, fitted);
            MMSFUNC::MemoryLayout current;
            ASSERT_EQ(0u, current.describe(field.get(), nullptr));
            std::vector<std::uint8_t> laid = image;
            EXPECT_EQ(0u, MMSFUNC::fitImageToLayout(laid.data(), static_cast<std::uint32_t>(laid.size()),
                                                    obfWideLayout(current), current));
            EXPECT_EQ(image, laid);
            EXPECT_EQ(!foreign, MMSFUNC::imageHoldsTogether(image.data(), static_cast<std::uint32_t>(image.size())));
            // Refused in the other order, the memory as it was; taken as it
            // stands in this host's.
            MMSFUNC::FieldData data;
            ASSERT_EQ(0u, data.setDataWhole(field.get(), nullptr, image.data(), static_cast<std::uint32_t>(image.size())));
            EXPECT_EQ(foreign, hlib_failed(data.applyWhole(field.get(), nullptr, nullptr, 0, false, false, true)));
            MMSFUNC::FieldData after;
            ASSERT_EQ(0u, after.captureWhole(field.get(), nullptr));
            EXPECT_EQ(before, std::vector<std::uint8_t>(after.getData(), after.getData() + after.getSize()));
        }
    }
}

// A uint32_t before an eight-character string, both fitted to a narrower
// range by their layout.
constexpr const char* kObfTagDefinition =
    "<function name=\"Tags\" collections=\"1\" parameters=\"2\" stringsize=\"64\"><collections>"
    "<parameter name=\"Amount\" type=\"uint32_t\"><minimum>0</minimum><maximum>1000</maximum><default>10</default>"
    "</parameter>"
    "<parameter name=\"Name\" type=\"string\"><maximum>8</maximum></parameter>"
    "</collections></function>";

TEST(OtherByteOrderFit, AValueWhoseTagGivesItAnotherTypeThanItsParametersIsLeftToTheImport)
{
    // The import's conversion turns a value by its tag, not by the layout
    // beside the image: a tag that makes the number a string, or a byte
    // array as wide as the number and the string's room together, leaves it
    // to the import, which converts it by name. The image and its layout
    // still match by names and array sizes.
    struct Case {
        const char* what;
        std::function<void(MMS::ParameterTag* amount, MMS::ParameterTag* name)> damage;
    };
    const Case cases[] = {
        {"the number tagged as a string of its width",
         [](MMS::ParameterTag* amount, MMS::ParameterTag*) { amount->typeClass = 0; }},
        {"the number tagged as a byte array over the string's bytes, the string as a bit",
         [](MMS::ParameterTag* amount, MMS::ParameterTag* name) {
             amount->elementSize = static_cast<std::uint16_t>(amount->elementSize + name->elementSize - 1);
             name->elementSize = 0;
         }},
    };
    for (const Case& c : cases) {
        for (const bool foreign : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (foreign ? ", in the other byte order" : ", in this host's order"));
            HResult r = 0;
            const auto field = MmsfTest::makeField("Tags", kObfTagDefinition, &r);
            ASSERT_EQ(0u, r);
            const std::vector<std::uint8_t> image =
                obfWholeImage(field.get(), foreign, [&c](std::vector<std::uint8_t>& bytes) {
                    MMS::ImageHeader header;
                    std::uint32_t order = 0;
                    ASSERT_EQ(0u, MMS::readImageHeader(&header, &order, bytes.data(),
                                                       static_cast<std::uint32_t>(bytes.size())));
                    const std::uint32_t above = 2000;  // beyond the range now, inside the written one
                    std::memcpy(bytes.data() + MMS::IMAGE_HEADER_SIZE + header.tagSize, &above, sizeof(above));
                    c.damage(obfTag<MMS::ParameterTag>(bytes, "PR", "Amount"),
                             obfTag<MMS::ParameterTag>(bytes, "PR", "Name"));
                });
            MMSFUNC::MemoryLayout current;
            ASSERT_EQ(0u, current.describe(field.get(), nullptr));
            const MMSFUNC::MemoryLayout written = obfWideLayout(current);
            ASSERT_TRUE(written.describesImage(image.data(), static_cast<std::uint32_t>(image.size())));
            std::vector<std::uint8_t> laid = image;
            EXPECT_EQ(0u, MMSFUNC::fitImageToLayout(laid.data(), static_cast<std::uint32_t>(laid.size()), written,
                                                    current));
            EXPECT_EQ(image, laid);
            std::vector<std::uint8_t> fitted = image;
            MMSFUNC::FittedValues counted;
            EXPECT_EQ(0u, MMSFUNC::fitImageToRanges(fitted.data(), static_cast<std::uint32_t>(fitted.size()),
                                                    field.get(), nullptr, nullptr, 0, &counted));
            EXPECT_EQ(obfCounts(MMSFUNC::FittedValues()), obfCounts(counted));
            EXPECT_EQ(image, fitted);
        }
    }
}

}  // namespace

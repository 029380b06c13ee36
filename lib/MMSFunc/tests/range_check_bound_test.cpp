// The range check an import runs on every image (fitImageToRanges, and the
// fit to a changed layout) does work bounded by the image, whatever counts
// its tags declare: an image as the memory writes it has every value looked
// at once; one whose tags declare collection elements past its data, or lay
// a collection over another's bytes, is refused before any value is looked
// at, as is one whose collections declare elements of no bytes (the only way
// counts could multiply a walk inside the image). Each damaged image here
// declares billions of elements: a walk of each would outlast the test's time
// limit by hours.

#include "mmsf_test_support.h"

#include "fcache_MBDF.h"
#include "hlib_variant.h"
#include "mms_image.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldData.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_MemoryLayout.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "zv_source_dir.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A memory field that counts the value checks made on it: the work of the
// range check, one to four checks per value it looks at.
class RcbCountingField : public MMS::Field {
public:
    RcbCountingField() : MMS::Field(nullptr, nullptr) {}
    HResult adjustValue(HVariant* value, const char* rootName, const std::uint32_t* ids, std::uint32_t count,
                        std::uint32_t flags) override
    {
        ++checks;
        return MMS::Field::adjustValue(value, rootName, ids, count, flags);
    }
    std::uint64_t checks = 0;
};

// Two arrays of collections: A (4 elements) of B (4 elements) of one byte
// "P", then C (2 elements) of one byte "Q"; both bytes hold 0..10.
constexpr const char* kRcbDefinition =
    "<function name=\"Walk\" collections=\"4\" parameters=\"2\" stringsize=\"64\"><collections>"
    "<collection name=\"A\" arraysize=\"4\"><collection name=\"B\" arraysize=\"4\">"
    "<parameter name=\"P\" type=\"uint8_t\"><minimum>0</minimum><maximum>10</maximum><default>5</default></parameter>"
    "</collection></collection>"
    "<collection name=\"C\" arraysize=\"2\">"
    "<parameter name=\"Q\" type=\"uint8_t\"><minimum>0</minimum><maximum>10</maximum><default>5</default></parameter>"
    "</collection>"
    "</collections></function>";

constexpr std::uint32_t kRcbDataSize = 4 * 4 + 2;

std::unique_ptr<RcbCountingField> rcbField()
{
    auto field = std::make_unique<RcbCountingField>();
    const char* name = "Walk";
    const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
    EXPECT_EQ(0u, MMS::loadDefinitionText(field.get(), "TestField", 10, name, n, kRcbDefinition,
                                          static_cast<std::uint32_t>(std::strlen(kRcbDefinition)), MMS::LOAD_START));
    return field;
}

// The field's whole image (foreign: in the other byte order than this
// host's), every data byte set to fill unless it is negative.
std::vector<std::uint8_t> rcbImage(MMS::IField* field, int fill, bool foreign)
{
    std::uint32_t size = 0;
    EXPECT_EQ(0u, field->getImageSizeByPath(&size, nullptr, nullptr, 0, true));
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    const std::uint32_t order = MMS::hostIsBigEndian() ? MMS::BYTE_ORDER_LITTLE : MMS::BYTE_ORDER_BIG;
    EXPECT_EQ(0u, field->exportImageByPath(image.data(), &written, size, nullptr, nullptr, 0, nullptr, 0, true, false,
                                           foreign ? order : 0, 0, false, nullptr));
    MMS::ImageHeader header;
    std::uint32_t read = 0;
    EXPECT_EQ(0u, MMS::readImageHeader(&header, &read, image.data(), size));
    EXPECT_EQ(foreign, read != 0);
    if (fill >= 0) {
        std::memset(image.data() + MMS::IMAGE_HEADER_SIZE + header.tagSize, fill, header.dataSize);
    }
    return image;
}

// The collection tag of the image named name (the first).
MMS::CollectionTag* rcbTag(std::vector<std::uint8_t>& image, const char* name)
{
    for (std::size_t at = MMS::IMAGE_HEADER_SIZE; at + MMS::COLLECTION_TAG_SIZE <= image.size(); ++at) {
        auto* tag = reinterpret_cast<MMS::CollectionTag*>(image.data() + at);
        if (std::memcmp(tag->mark, "COL", 3) == 0 && std::strncmp(tag->name, name, MMS::NAME_SIZE) == 0) {
            return tag;
        }
    }
    ADD_FAILURE() << "no collection " << name;
    static MMS::CollectionTag none;
    return &none;
}

// The size of an image's tag area.
std::uint32_t rcbTagSize(const std::vector<std::uint8_t>& image)
{
    MMS::ImageHeader header;
    std::uint32_t order = 0;
    return hlib_failed(MMS::readImageHeader(&header, &order, image.data(), static_cast<std::uint32_t>(image.size())))
               ? 0
               : header.tagSize;
}

struct RcbCase {
    const char* what;
    bool foreign;  // in the other byte order than this host's
    std::function<void(std::vector<std::uint8_t>&)> damage;
    bool refused;
    bool holdsTogether;    // imageHoldsTogether
    std::uint32_t fitted;  // values brought to their limit
};

TEST(RangeCheckBound, TheWorkIsBoundedByTheImageWhateverCountsItsTagsDeclare)
{
    const RcbCase cases[] = {
        {"as the memory writes it", false, [](std::vector<std::uint8_t>&) {}, false, true, kRcbDataSize},
        {"an array count past its element and the image", false,
         [](std::vector<std::uint8_t>& image) { rcbTag(image, "B")->arraySize = 0xFFFFFFFFu; }, true, false, 0},
        {"nested counts past the image", false,
         [](std::vector<std::uint8_t>& image) {
             rcbTag(image, "A")->arraySize = 0xFFFFFFFFu;
             rcbTag(image, "B")->arraySize = 0xFFFFFFFFu;
         },
         true, false, 0},
        {"nested collections of no bytes with huge counts", false,
         [](std::vector<std::uint8_t>& image) {
             for (const char* name : {"A", "B"}) {
                 rcbTag(image, name)->arraySize = 0xFFFFFFFFu;
                 rcbTag(image, name)->elementSize = 0;
             }
         },
         true, false, 0},
        {"a collection over another's bytes", false,
         [](std::vector<std::uint8_t>& image) { rcbTag(image, "C")->dataOffset = 0; }, true, false, 0},
        {"a top element past the data", false,
         [](std::vector<std::uint8_t>& image) { rcbTag(image, "Walk")->elementSize = 1u << 30; }, true, false, 0},
    };
    for (const RcbCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto field = rcbField();
        std::vector<std::uint8_t> image = rcbImage(field.get(), 0xFF, c.foreign);  // every value above its maximum
        ASSERT_EQ(MMS::IMAGE_HEADER_SIZE + kRcbDataSize, image.size() - rcbTagSize(image));
        c.damage(image);
        const std::vector<std::uint8_t> before = image;
        MMSFUNC::FittedValues fitted;
        const HResult r = MMSFUNC::fitImageToRanges(image.data(), static_cast<std::uint32_t>(image.size()),
                                                    field.get(), nullptr, nullptr, 0, &fitted);
        EXPECT_EQ(c.refused, hlib_failed(r));
        EXPECT_EQ(c.fitted, fitted.toLimit);
        EXPECT_EQ(0u, fitted.toDefault + fitted.toStep);
        // At most four checks of each value the image's data holds.
        EXPECT_LE(field->checks, 4u * kRcbDataSize);
        if (c.refused) {
            EXPECT_EQ(before, image);  // a refused image is left as it was
        }
        EXPECT_EQ(c.holdsTogether,
                  MMSFUNC::imageHoldsTogether(before.data(), static_cast<std::uint32_t>(before.size())));
        // The fit to a changed layout walks the image the same way.
        MMSFUNC::MemoryLayout current;
        ASSERT_EQ(0u, current.describe(field.get(), nullptr));
        std::string text = current.toText();
        const std::size_t at = text.find("\tP\t1\t");
        ASSERT_NE(std::string::npos, at);
        text.replace(text.find("\t10\t", at), 4, "\t200\t");
        MMSFUNC::MemoryLayout written;
        ASSERT_EQ(0u, written.parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        std::vector<std::uint8_t> again = before;
        const std::uint32_t changed =
            MMSFUNC::fitImageToLayout(again.data(), static_cast<std::uint32_t>(again.size()), written, current);
        EXPECT_EQ(c.refused || c.foreign ? 0u : 16u, changed);
        // The import takes what the check lets through, and nothing else.
        MMSFUNC::FieldData data;
        ASSERT_EQ(0u, data.setDataWhole(field.get(), nullptr, before.data(), static_cast<std::uint32_t>(before.size())));
        EXPECT_EQ(c.refused, hlib_failed(data.applyWhole(field.get(), nullptr, nullptr, 0, false, false, true)));
    }
}

// A project's information is read straight into an information field (the
// drop's check of a project file, the project list, the load): an image in
// the other byte order whose collections declare 65535 elements of no bytes
// in each of two levels (billions of elements for the import's byte-order
// conversion to walk) is refused at once, and the file read as no project;
// the same information as the memory writes it names its model.
TEST(RangeCheckBound, AProjectWhoseInformationDeclaresElementsOfNoBytesIsRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string descriptors = zvDescriptorDir("QZ6");
    MMSFUNC::FieldFactory::setDescriptorFolder(descriptors.c_str());
    MMS::Field info(nullptr, nullptr);
    ASSERT_EQ(0u, MMS::loadDefinitionFile(&info, "ProjectInfo", 12, "Root", 5, descriptors.c_str(),
                                          static_cast<std::uint32_t>(descriptors.size() + 1), "mms_ProjectInfo.xml", 20,
                                          MMS::LOAD_START));
    const char* model = "QZ6";
    const char* path = "Info/ProductSubName";
    const std::uint32_t at[MMS::MAX_LEVELS] = {};
    ASSERT_FALSE(hlib_failed(info.setValueByPath(HVariant(model, 16), nullptr, path,
                                                 static_cast<std::uint32_t>(std::strlen(path)), at, MMS::MAX_LEVELS,
                                                 0, false, 0, 0, nullptr)));
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "as the memory writes it");
        std::vector<std::uint8_t> image = rcbImage(&info, -1, true);
        if (damaged) {
            for (const char* name : {"Info", "TimeStamp"}) {
                rcbTag(image, name)->arraySize = 0xFFFF0000u;  // 65535, in the image's byte order
                rcbTag(image, name)->elementSize = 0;
                rcbTag(image, name)->dataOffset = 0;
            }
            // Parameters of no elements, as the import's check wants them in
            // elements of no bytes.
            for (std::size_t t = MMS::IMAGE_HEADER_SIZE; t + MMS::PARAMETER_TAG_SIZE <= image.size(); ++t) {
                auto* p = reinterpret_cast<MMS::ParameterTag*>(image.data() + t);
                if (std::memcmp(p->mark, "PR", 2) == 0 && p->tagLength == MMS::PARAMETER_TAG_SIZE) {
                    p->arraySize = 0;
                }
            }
        }
        FILECACHE::MBDF container;
        const std::uint8_t id[16] = {1};
        ASSERT_EQ(0u, container.create("ProjectFile", MMSFUNC::ProjectFolders::getProductFamily(),
                                       MMSFUNC::ProjectFolders::getProductVersion(), id, sizeof(id)));
        MMSFUNC::MBDFMMSFieldBlock block;
        ASSERT_EQ(0u, block.initFromData("Project", image.data(), static_cast<std::uint32_t>(image.size())));
        ASSERT_EQ(0u, container.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block));
        const std::string file = dir.path().toStdString() + "/show.qzf";
        ASSERT_EQ(0u, container.save(file.c_str(), nullptr, nullptr));
        std::string stored;
        const HResult r = MMSFUNC::ProjectFile::readStoredModel(file.c_str(), &stored);
        EXPECT_EQ(damaged, hlib_failed(r));
        EXPECT_EQ(damaged ? "" : model, stored);
    }
}

}  // namespace

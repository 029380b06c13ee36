// What a root image import takes and marks: every element whose value
// differs takes the image's value and is marked dirty (with the collection
// elements around it), an equal one is left unmarked, whether the image has
// the root's own layout or another one matched by name.
#include "mms_image.h"
#include "mms_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using MmsTest::i32;
using MmsTest::u32;

// Bits with and without a range, an array of 32-bit values, nested array
// collections, a text, a bit whose range keeps it at 1, and long arrays of
// values and bits after the channels.
const char* const kImportXml =
    "<function name=\"Mixing\" stringsize=\"64\"><collections>"
    "<parameter name=\"Gain\" type=\"int16_t\" arraysize=\"3\"><minimum>-100</minimum><maximum>100</maximum>"
    "</parameter>"
    "<parameter name=\"On\" type=\"bit\" arraysize=\"11\"><minimum>0</minimum><maximum>1</maximum></parameter>"
    "<parameter name=\"Lock\" type=\"bit\" arraysize=\"3\"><minimum>1</minimum><maximum>1</maximum>"
    "<default>1</default></parameter>"
    "<parameter name=\"Name\" type=\"string\"><maximum>6</maximum></parameter>"
    "<parameter name=\"Table\" type=\"uint32_t\" arraysize=\"9\"></parameter>"
    "<collection name=\"Ch\" arraysize=\"5\">"
    "<parameter name=\"Mute\" type=\"bit\" arraysize=\"2\"></parameter>"
    "<parameter name=\"Level\" type=\"uint32_t\"></parameter>"
    "<collection name=\"Send\" arraysize=\"3\">"
    "<parameter name=\"Pan\" type=\"int8_t\"><minimum>-63</minimum><maximum>63</maximum></parameter>"
    "<parameter name=\"Sw\" type=\"bit\"></parameter>"
    "</collection>"
    "</collection>"
    "<collection name=\"Bank\" arraysize=\"2\">"
    "<parameter name=\"Curve\" type=\"uint32_t\" arraysize=\"37\"></parameter>"
    "<parameter name=\"Leds\" type=\"bit\" arraysize=\"45\"></parameter>"
    "</collection>"
    "</collections></function>";

// The same parameters with one more in each channel (every later place in a
// channel moves) and one send more.
const char* const kShiftedXml =
    "<function name=\"Mixing\" stringsize=\"64\"><collections>"
    "<parameter name=\"Gain\" type=\"int16_t\" arraysize=\"3\"><minimum>-100</minimum><maximum>100</maximum>"
    "</parameter>"
    "<parameter name=\"On\" type=\"bit\" arraysize=\"11\"><minimum>0</minimum><maximum>1</maximum></parameter>"
    "<parameter name=\"Lock\" type=\"bit\" arraysize=\"3\"><minimum>1</minimum><maximum>1</maximum>"
    "<default>1</default></parameter>"
    "<parameter name=\"Name\" type=\"string\"><maximum>6</maximum></parameter>"
    "<parameter name=\"Table\" type=\"uint32_t\" arraysize=\"9\"></parameter>"
    "<collection name=\"Ch\" arraysize=\"5\">"
    "<parameter name=\"Trim\" type=\"uint16_t\"></parameter>"
    "<parameter name=\"Mute\" type=\"bit\" arraysize=\"2\"></parameter>"
    "<parameter name=\"Level\" type=\"uint32_t\"></parameter>"
    "<collection name=\"Send\" arraysize=\"4\">"
    "<parameter name=\"Pan\" type=\"int8_t\"><minimum>-63</minimum><maximum>63</maximum></parameter>"
    "<parameter name=\"Sw\" type=\"bit\"></parameter>"
    "</collection>"
    "</collection>"
    "<collection name=\"Bank\" arraysize=\"2\">"
    "<parameter name=\"Curve\" type=\"uint32_t\" arraysize=\"37\"></parameter>"
    "<parameter name=\"Leds\" type=\"bit\" arraysize=\"45\"></parameter>"
    "</collection>"
    "</collections></function>";

constexpr std::uint32_t kTaskKey = 6;
constexpr std::uint32_t kOtherTaskKey = 9;
constexpr std::uint32_t kTaskKeys[] = {kTaskKey, kOtherTaskKey};
constexpr std::uint8_t kImportWriter = 2;

using MmsTest::exportWholeRoot;

// One parameter element by ordinal.
struct ImportElement {
    std::uint32_t ids[MMS::MAX_LEVELS] = {};
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    std::uint32_t count = 0;
    std::uint32_t type = 0;
    std::string path;  // names and indices, for traces and for finding it in another layout
};

std::vector<ImportElement> importElements(MMS::IField& f)
{
    std::vector<ImportElement> all;
    for (std::uint32_t ordinal = 0;; ++ordinal) {
        ImportElement e;
        if (hlib_failed(f.findByOrdinal(e.ids, e.indices, &e.count, MMS::MAX_LEVELS, nullptr, ordinal))) break;
        EXPECT_EQ(0u, f.getType(&e.type, nullptr, e.ids, e.count));
        for (std::uint32_t l = 0; l < e.count; ++l) {
            e.path += std::to_string(e.ids[l]) + "[" + std::to_string(e.indices[l]) + "]/";
        }
        all.push_back(e);
    }
    return all;
}

HVariant importValue(MMS::IField& f, const ImportElement& e, std::uint8_t* writer = nullptr)
{
    HVariant v;
    EXPECT_EQ(0u, f.getValue(&v, writer, nullptr, e.ids, e.indices, e.count, false, 0));
    return v;
}

// A value other than the present one within the element's range.
HVariant otherValue(MMS::IField& f, const ImportElement& e, std::uint32_t ordinal)
{
    const HVariant current = importValue(f, e);
    HVariant other;
    if (e.type == MMS::TYPE_STRING) {
        const std::string t = "n" + std::to_string(ordinal % 97);
        (void)other.setString(t.c_str(), 64);
        return other;
    }
    if (hlib_failed(f.getMaximum(&other, nullptr, e.ids, e.count))) {
        (void)other.setUInt32(e.type == MMS::TYPE_BIT ? (current.toInt() != 0 ? 0u : 1u)
                                                      : static_cast<std::uint32_t>(current.toInt()) + 1u);
    } else if (other.isEqual(current)) {
        EXPECT_EQ(0u, f.getMinimum(&other, nullptr, e.ids, e.count));
    }
    return other;
}

struct ChangeRow {
    const char* name;
    // Which parameter elements (by ordinal and type) the source changes.
    bool (*changes)(std::uint32_t ordinal, std::uint32_t type);
};

class MmsImageImport : public ::testing::TestWithParam<ChangeRow> {};

// A source and a target memory of the same definition (or the target of
// another one): the source changes some elements, its whole-root image goes
// into the target. Every element whose value differed takes the source's
// value and is dirty for each of the target's tasks with its collection elements;
// every other element and collection element stays clean. A second import of
// the same image changes and marks nothing.
void checkImportMarks(const char* targetXml, const ChangeRow& row)
{
    HResult r = 1;
    auto source = MmsTest::makeField(kImportXml, nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    MmsTest::RecordingTrigger trigger;
    auto target = MmsTest::makeField(targetXml, &trigger, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    ASSERT_EQ(0u, target->addTask(0, kTaskKey, 1, false));
    ASSERT_EQ(0u, target->addTask(0, kOtherTaskKey, 1, false));
    const std::vector<ImportElement> sourceElements = importElements(*source);
    ASSERT_GT(sourceElements.size(), 60u);
    for (std::uint32_t ordinal = 0; ordinal < sourceElements.size(); ++ordinal) {
        const ImportElement& e = sourceElements[ordinal];
        if (row.changes(ordinal, e.type)) {
            const HVariant other = otherValue(*source, e, ordinal);
            ASSERT_FALSE(hlib_failed(
                source->setValue(other, nullptr, e.ids, e.indices, e.count, 1, false, 0, 0, nullptr)));
        }
    }
    // The target's elements, found in the source by names and indices.
    const std::vector<ImportElement> targetElements = importElements(*target);
    std::vector<HVariant> before;
    for (const ImportElement& e : targetElements) before.push_back(importValue(*target, e));
    const auto sourceOf = [&](const ImportElement& t) -> const ImportElement* {
        std::string names;
        for (std::uint32_t l = 0; l < t.count; ++l) {
            char name[MMS::NAME_SIZE] = {};
            EXPECT_EQ(0u, target->getName(name, nullptr, t.ids, l + 1));
            names += std::string(name) + "[" + std::to_string(t.indices[l]) + "]/";
        }
        for (const ImportElement& s : sourceElements) {
            std::string sourceNames;
            for (std::uint32_t l = 0; l < s.count; ++l) {
                char name[MMS::NAME_SIZE] = {};
                EXPECT_EQ(0u, source->getName(name, nullptr, s.ids, l + 1));
                sourceNames += std::string(name) + "[" + std::to_string(s.indices[l]) + "]/";
            }
            if (sourceNames == names) return &s;
        }
        return nullptr;
    };

    // The writer of a collection element, as an export of it tells.
    const auto collectionWriter = [&target](const ImportElement& t, std::uint32_t levels) {
        std::uint32_t size = 0;
        EXPECT_EQ(0u, target->getImageSize(&size, nullptr, t.ids, levels, false));
        std::vector<std::uint8_t> bytes(size);
        std::uint32_t written = 0;
        std::uint8_t writer = 0xEE;
        EXPECT_EQ(0u, target->exportImage(bytes.data(), &written, size, nullptr, t.ids, t.indices, levels, false, false,
                                          MMS::BYTE_ORDER_NATIVE, 0, false, &writer));
        return writer;
    };
    std::map<std::string, std::uint8_t> writersBefore;  // of the collection elements, by "ids[indices]/" prefix
    for (const ImportElement& t : targetElements) {
        std::string prefix;
        for (std::uint32_t l = 0; l + 1 < t.count; ++l) {
            prefix += std::to_string(t.ids[l]) + "[" + std::to_string(t.indices[l]) + "]/";
            if (writersBefore.count(prefix) == 0) writersBefore[prefix] = collectionWriter(t, l + 1);
        }
    }

    const std::vector<std::uint8_t> image = exportWholeRoot(*source);
    trigger.raises.clear();
    const HResult first = target->importImage(image.data(), static_cast<std::uint32_t>(image.size()), nullptr, 0,
                                              nullptr, nullptr, nullptr, 0, kImportWriter, false, 0, 0);
    ASSERT_FALSE(hlib_failed(first));
    const bool noticed = !trigger.raises.empty();

    bool anyChanged = false;
    std::set<std::string> dirtyCollections;  // "ids[indices]/" prefixes of changed elements
    for (std::size_t i = 0; i < targetElements.size(); ++i) {
        const ImportElement& t = targetElements[i];
        SCOPED_TRACE(t.path);
        const ImportElement* s = sourceOf(t);
        std::uint8_t writer = 0;
        const HVariant now = importValue(*target, t, &writer);
        HVariant expected = s != nullptr ? importValue(*source, *s) : before[i];
        const bool changed = !expected.isEqual(before[i]);
        EXPECT_TRUE(now.isEqual(expected));
        for (const std::uint32_t key : kTaskKeys) {
            bool dirty = false;
            ASSERT_EQ(0u, target->testDirty(&dirty, nullptr, t.ids, t.indices, t.count, false, key));
            EXPECT_EQ(changed, dirty) << "task " << key;
        }
        if (changed) {
            EXPECT_EQ(kImportWriter, writer);
            anyChanged = true;
            std::string prefix;
            for (std::uint32_t l = 0; l + 1 < t.count; ++l) {
                prefix += std::to_string(t.ids[l]) + "[" + std::to_string(t.indices[l]) + "]/";
                dirtyCollections.insert(prefix);
            }
        }
    }
    EXPECT_EQ(std::string(row.name) != "Nothing", anyChanged);
    EXPECT_EQ(anyChanged, noticed);  // one notice for a changing import, none otherwise
    // Collection elements: dirty and flagged as imported exactly above a
    // changed element.
    std::set<std::string> seen;
    for (const ImportElement& t : targetElements) {
        std::string prefix;
        for (std::uint32_t l = 0; l + 1 < t.count; ++l) {
            prefix += std::to_string(t.ids[l]) + "[" + std::to_string(t.indices[l]) + "]/";
            if (!seen.insert(prefix).second) continue;
            SCOPED_TRACE(prefix);
            const bool expected = dirtyCollections.count(prefix) != 0;
            for (const std::uint32_t key : kTaskKeys) {
                bool dirty = false;
                ASSERT_EQ(0u, target->testDirty(&dirty, nullptr, t.ids, t.indices, l + 1, false, key));
                EXPECT_EQ(expected, dirty) << "task " << key;
                bool imported = false;
                ASSERT_EQ(0u, target->testImportFlags(&imported, nullptr, t.ids, t.indices, l + 1, false, key));
                EXPECT_EQ(expected, imported) << "task " << key;
            }
            // The import is the last writer of a collection element above a
            // changed element; any other keeps its writer.
            EXPECT_EQ(expected ? kImportWriter : writersBefore[prefix], collectionWriter(t, l + 1));
        }
    }
    if (std::string(targetXml) == kImportXml) {
        EXPECT_EQ(image, exportWholeRoot(*target));  // the same layout: byte for byte
    }

    // Cleared, then the same image again: nothing changes, nothing is marked.
    for (const ImportElement& t : targetElements) {
        for (const std::uint32_t key : kTaskKeys) {
            bool dirty = false;
            ASSERT_FALSE(hlib_failed(target->testDirty(&dirty, nullptr, t.ids, t.indices, t.count, true, key)));
        }
    }
    trigger.raises.clear();
    const std::vector<std::uint8_t> settled = exportWholeRoot(*target);
    EXPECT_EQ(0u, target->importImage(image.data(), static_cast<std::uint32_t>(image.size()), nullptr, 0, nullptr,
                                      nullptr, nullptr, 0, kImportWriter, false, 0, 0));
    EXPECT_EQ(settled, exportWholeRoot(*target));
    EXPECT_TRUE(trigger.raises.empty());  // no change, no notice
    for (const ImportElement& t : targetElements) {
        SCOPED_TRACE(t.path);
        for (const std::uint32_t key : kTaskKeys) {
            bool dirty = true;
            ASSERT_EQ(0u, target->testDirty(&dirty, nullptr, t.ids, t.indices, t.count, false, key));
            EXPECT_FALSE(dirty) << "task " << key;
        }
    }
}

TEST_P(MmsImageImport, SameLayoutMarksExactlyTheChangedElements)
{
    checkImportMarks(kImportXml, GetParam());
}

TEST_P(MmsImageImport, ShiftedLayoutMarksExactlyTheChangedElements)
{
    checkImportMarks(kShiftedXml, GetParam());
}

const ChangeRow kImportChangeRows[] = {
    {"Nothing", [](std::uint32_t, std::uint32_t) { return false; }},
    {"EveryElement", [](std::uint32_t, std::uint32_t) { return true; }},
    {"EveryThirdElement", [](std::uint32_t ordinal, std::uint32_t) { return ordinal % 3 == 1; }},
    {"BitsOnly", [](std::uint32_t, std::uint32_t type) { return type == MMS::TYPE_BIT; }},
    {"OneDeepElement", [](std::uint32_t ordinal, std::uint32_t) { return ordinal == 40; }},
    {"RunsOfTwo", [](std::uint32_t ordinal, std::uint32_t) { return ordinal % 5 < 2; }},
    // Runs of 29 elements from places that move against the bitmaps' bytes:
    // most runs begin and end within a byte and cover whole bytes between.
    {"LongRunsAcrossBitmapBytes", [](std::uint32_t ordinal, std::uint32_t) { return ordinal % 40 < 29; }},
    // Long runs broken by one unchanged element at places that move.
    {"LongRunsWithGaps", [](std::uint32_t ordinal, std::uint32_t) { return ordinal % 19 != 7; }},
};

INSTANTIATE_TEST_SUITE_P(Changes, MmsImageImport, ::testing::ValuesIn(kImportChangeRows),
                         [](const ::testing::TestParamInfo<ChangeRow>& row) { return row.param.name; });

// Two fields of one definition: the target follows every task of
// kTaskKeys and takes the source's whole root as an image.
struct ImportPair {
    explicit ImportPair(const char* xml)
    {
        HResult r = 1;
        source = MmsTest::makeField(xml, nullptr, nullptr, "Mixing", &r);
        ok = r == 0;
        target = MmsTest::makeField(xml, nullptr, nullptr, "Mixing", &r);
        ok = ok && r == 0;
        for (const std::uint32_t key : kTaskKeys) {
            ok = ok && target->addTask(0, key, 1, false) == 0;
        }
    }
    void importSourceIntoTarget()
    {
        const std::vector<std::uint8_t> image = exportWholeRoot(*source);
        ASSERT_FALSE(hlib_failed(target->importImage(image.data(), static_cast<std::uint32_t>(image.size()), nullptr,
                                                     0, nullptr, nullptr, nullptr, 0, kImportWriter, false, 0, 0)));
        EXPECT_EQ(image, exportWholeRoot(*target));
    }

    std::unique_ptr<MMS::Field> source;
    std::unique_ptr<MMS::Field> target;
    bool ok = false;
};

// Far more changed elements than one batch of positions holds, in runs of
// every length up to beyond the one marked as a range: first 64 runs of 8
// (a batch filled to its last place by runs) followed by a single element,
// then runs of 1 to 20 with gaps of 1 to 3. Every changed element is dirty
// for both tasks and every other one clean.
TEST(MmsImageImportRuns, ManyRunsMarkExactlyTheirElements)
{
    const char* const xml =
        "<function name=\"Mixing\" stringsize=\"64\"><collections>"
        "<parameter name=\"Curve\" type=\"uint32_t\" arraysize=\"3000\"></parameter>"
        "</collections></function>";
    constexpr std::uint32_t kValues = 3000;
    ImportPair pair(xml);
    ASSERT_TRUE(pair.ok);
    MMS::Field* source = pair.source.get();
    MMS::Field* target = pair.target.get();
    std::vector<bool> changes(kValues, false);
    std::uint32_t v = 0;
    for (std::uint32_t run = 0; run < 64; ++run, ++v) {
        for (std::uint32_t k = 0; k < 8; ++k) changes[v++] = true;
    }
    changes[v] = true;
    v += 2;
    for (std::uint32_t length = 1, gap = 1; v < kValues; length = length % 20 + 1, gap = gap % 3 + 1) {
        for (std::uint32_t k = 0; k < length && v < kValues; ++k) changes[v++] = true;
        v += gap;
    }
    const std::uint32_t curve[1] = {0};
    for (std::uint32_t i = 0; i < kValues; ++i) {
        if (changes[i]) {
            const std::uint32_t index[1] = {i};
            ASSERT_FALSE(
                hlib_failed(source->setValue(u32(i + 1), nullptr, curve, index, 1, 1, false, 0, 0, nullptr)));
        }
    }
    ASSERT_NO_FATAL_FAILURE(pair.importSourceIntoTarget());
    for (std::uint32_t i = 0; i < kValues; ++i) {
        const std::uint32_t index[1] = {i};
        for (const std::uint32_t key : kTaskKeys) {
            bool dirty = !changes[i];
            ASSERT_EQ(0u, target->testDirty(&dirty, nullptr, curve, index, 1, false, key));
            EXPECT_EQ(changes[i], dirty) << "value " << i << ", task " << key;
        }
    }
}

// Far more changed collection elements than one batch of import flags
// holds: every element of a long channel array whose level changed (every
// element but each fifth) is flagged as imported and dirty for both tasks,
// each fifth one neither.
TEST(MmsImageImportRuns, EveryChangedElementOfALongArrayIsFlaggedAsImported)
{
    const char* const xml =
        "<function name=\"Mixing\" stringsize=\"64\"><collections>"
        "<collection name=\"Ch\" arraysize=\"700\">"
        "<parameter name=\"Level\" type=\"uint32_t\"></parameter>"
        "<parameter name=\"Mute\" type=\"bit\"></parameter>"
        "</collection></collections></function>";
    constexpr std::uint32_t kChannels = 700;
    ImportPair pair(xml);
    ASSERT_TRUE(pair.ok);
    MMS::Field* source = pair.source.get();
    MMS::Field* target = pair.target.get();
    const auto changed = [](std::uint32_t channel) { return channel % 5 != 2; };
    const std::uint32_t level[2] = {0, 0};
    for (std::uint32_t ch = 0; ch < kChannels; ++ch) {
        if (changed(ch)) {
            const std::uint32_t index[2] = {ch, 0};
            ASSERT_FALSE(hlib_failed(source->setValue(u32(ch + 1), nullptr, level, index, 2, 1, false, 0, 0, nullptr)));
        }
    }
    ASSERT_NO_FATAL_FAILURE(pair.importSourceIntoTarget());
    for (std::uint32_t ch = 0; ch < kChannels; ++ch) {
        const std::uint32_t index[1] = {ch};
        for (const std::uint32_t key : kTaskKeys) {
            bool imported = !changed(ch);
            ASSERT_EQ(0u, target->testImportFlags(&imported, nullptr, level, index, 1, false, key));
            EXPECT_EQ(changed(ch), imported) << "channel " << ch << ", task " << key;
            bool dirty = !changed(ch);
            ASSERT_EQ(0u, target->testDirty(&dirty, nullptr, level, index, 1, false, key));
            EXPECT_EQ(changed(ch), dirty) << "channel " << ch << ", task " << key;
        }
    }
}

// A bit whose range holds it at 1 keeps 1 when an image clears it (the
// image is edited: no memory of this definition can hold the 0), while a
// bit beside it in the same byte takes the image's 0.
TEST(MmsImageImportBits, ABitHeldByItsRangeKeepsItsValue)
{
    HResult r = 1;
    auto field = MmsTest::makeField(kImportXml, nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::uint32_t on[1] = {1};
    const std::uint32_t lock[1] = {2};
    const std::uint32_t lastOn[1] = {10};
    const std::uint32_t firstLock[1] = {0};
    ASSERT_EQ(0x100u, field->setValue(u32(1), nullptr, on, lastOn, 1, 1, false, 0, 0, nullptr));
    std::vector<std::uint8_t> image = exportWholeRoot(*field);
    const auto& h = *reinterpret_cast<const MMS::ImageHeader*>(image.data());
    std::uint8_t* data = image.data() + MMS::IMAGE_HEADER_SIZE + h.tagSize;
    // Gain: 6 bytes; On: bits 0-10 from byte 6; Lock: bits 11-13.
    ASSERT_EQ(0x04, data[7] & 0x04);  // On[10]
    ASSERT_EQ(0x08, data[7] & 0x08);  // Lock[0]
    data[7] = static_cast<std::uint8_t>(data[7] & ~0x0C);
    EXPECT_EQ(0u, field->importImage(image.data(), static_cast<std::uint32_t>(image.size()), nullptr, 0, nullptr,
                                     nullptr, nullptr, 0, 2, false, 0, 0));
    HVariant v;
    ASSERT_EQ(0u, field->getValue(&v, nullptr, nullptr, on, lastOn, 1, false, 0));
    EXPECT_EQ(0, v.toInt());
    ASSERT_EQ(0u, field->getValue(&v, nullptr, nullptr, lock, firstLock, 1, false, 0));
    EXPECT_EQ(1, v.toInt());
}

// A filter protects single bits: a protected bit keeps its value, the bit
// beside it takes the image's.
TEST(MmsImageImportBits, AFilteredBitKeepsItsValue)
{
    HResult r = 1;
    auto source = MmsTest::makeField(kImportXml, nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    auto target = MmsTest::makeField(kImportXml, nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::uint32_t on[1] = {1};
    for (std::uint32_t k : {3u, 4u}) {
        const std::uint32_t idx[1] = {k};
        ASSERT_EQ(0x100u, source->setValue(u32(1), nullptr, on, idx, 1, 1, false, 0, 0, nullptr));
    }
    const std::vector<std::uint8_t> image = exportWholeRoot(*source);
    std::vector<std::uint8_t> filter = exportWholeRoot(*target);
    const auto& h = *reinterpret_cast<const MMS::ImageHeader*>(filter.data());
    std::uint8_t* mask = filter.data() + MMS::IMAGE_HEADER_SIZE + h.tagSize;
    std::memset(mask, 0, h.dataSize);
    mask[6] = 0x10;  // On[4]
    EXPECT_EQ(0u, target->importImage(image.data(), static_cast<std::uint32_t>(image.size()), filter.data(),
                                      static_cast<std::uint32_t>(filter.size()), nullptr, nullptr, nullptr, 0, 2, false,
                                      0, 0));
    HVariant v;
    const std::uint32_t three[1] = {3};
    const std::uint32_t four[1] = {4};
    ASSERT_EQ(0u, target->getValue(&v, nullptr, nullptr, on, three, 1, false, 0));
    EXPECT_EQ(1, v.toInt());
    ASSERT_EQ(0u, target->getValue(&v, nullptr, nullptr, on, four, 1, false, 0));
    EXPECT_EQ(0, v.toInt());
}

// A whole-root image whose tags are those of the image imported before is
// still refused when its data size or its tags do not hold together: the
// memory stays as it was.
TEST(MmsImageImportChecks, KnownTagsWithAnotherSizeAreStillChecked)
{
    HResult r = 1;
    auto field = MmsTest::makeField(kImportXml, nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::uint32_t gain[1] = {0};
    const std::uint32_t first[1] = {0};
    ASSERT_EQ(0x100u, field->setValue(i32(7), nullptr, gain, first, 1, 1, false, 0, 0, nullptr));
    const std::vector<std::uint8_t> good = exportWholeRoot(*field);
    ASSERT_EQ(0u, field->importImage(good.data(), static_cast<std::uint32_t>(good.size()), nullptr, 0, nullptr,
                                     nullptr, nullptr, 0, 2, false, 0, 0));  // its tags are now known
    const std::vector<std::uint8_t> before = exportWholeRoot(*field);
    const auto headerOf = [](std::vector<std::uint8_t>& image) -> MMS::ImageHeader& {
        return *reinterpret_cast<MMS::ImageHeader*>(image.data());
    };
    struct Damage {
        const char* name;
        void (*apply)(std::vector<std::uint8_t>& image, MMS::ImageHeader& header);
    };
    const Damage damages[] = {
        {"data one byte short",
         [](std::vector<std::uint8_t>& image, MMS::ImageHeader& header) {
             --header.dataSize;
             image.pop_back();
         }},
        {"a channel array beyond the data",
         [](std::vector<std::uint8_t>& image, MMS::ImageHeader& header) {
             // The "Ch" collection tag follows the top tag and its five parameter tags.
             auto* ch = reinterpret_cast<MMS::CollectionTag*>(image.data() + MMS::IMAGE_HEADER_SIZE +
                                                                MMS::COLLECTION_TAG_SIZE + 5 * MMS::PARAMETER_TAG_SIZE);
             ASSERT_EQ(0, std::strncmp(ch->name, "Ch", 3));
             ch->arraySize += 100;
             (void)header;
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<std::uint8_t> image = good;
        d.apply(image, headerOf(image));
        EXPECT_TRUE(hlib_failed(field->importImage(image.data(), static_cast<std::uint32_t>(image.size()), nullptr,
                                                   0, nullptr, nullptr, nullptr, 0, 2, false, 0, 0)));
        EXPECT_EQ(before, exportWholeRoot(*field));
    }
}

// The identity in an image's header is the hash of the tag block the image
// carries: for the whole root in this host's byte order and in the other
// one, and for one element and all elements of an array collection.
TEST(MmsImageExport, TheHeaderIdentityIsTheHashOfTheTagsCarried)
{
    HResult r = 1;
    auto field = MmsTest::makeField(kImportXml, nullptr, nullptr, "Mixing", &r);
    ASSERT_EQ(0u, r);
    const std::uint32_t otherOrder = MMS::hostIsBigEndian() ? MMS::BYTE_ORDER_LITTLE : MMS::BYTE_ORDER_BIG;
    const std::uint32_t channels[1] = {5};
    const std::uint32_t third[1] = {2};
    struct ExportCase {
        const char* name;
        const std::uint32_t* ids;
        const std::uint32_t* indices;
        std::uint32_t count;
        bool wholeArray;
        std::uint32_t order;
    };
    const ExportCase cases[] = {
        {"whole root", nullptr, nullptr, 0, true, MMS::BYTE_ORDER_NATIVE},
        {"whole root in the other byte order", nullptr, nullptr, 0, true, otherOrder},
        {"one channel", channels, third, 1, false, MMS::BYTE_ORDER_NATIVE},
        {"every channel", channels, third, 1, true, MMS::BYTE_ORDER_NATIVE},
    };
    char rootHash[MMS::HASH_SIZE] = {};
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t size = 0;
        ASSERT_EQ(0u, field->getImageSize(&size, nullptr, c.ids, c.count, c.wholeArray));
        std::vector<std::uint8_t> image(size);
        std::uint32_t written = 0;
        ASSERT_EQ(0u, field->exportImage(image.data(), &written, size, nullptr, c.ids, c.indices, c.count,
                                         c.wholeArray, false, c.order, 0, false, nullptr));
        ASSERT_EQ(size, written);
        const auto& h = *reinterpret_cast<const MMS::ImageHeader*>(image.data());
        std::uint32_t tagSize = h.tagSize;
        if (c.order == otherOrder) {
            tagSize = (tagSize >> 24) | ((tagSize >> 8) & 0xFF00u) | ((tagSize << 8) & 0xFF0000u) | (tagSize << 24);
        }
        ASSERT_LE(std::uint64_t{MMS::IMAGE_HEADER_SIZE} + tagSize, image.size());
        char expected[MMS::HASH_SIZE] = {};
        MMS::hashToText(expected, image.data() + MMS::IMAGE_HEADER_SIZE, tagSize);
        EXPECT_EQ(0, std::memcmp(expected, h.hash, MMS::HASH_SIZE));
        if (c.ids == nullptr && c.order == MMS::BYTE_ORDER_NATIVE) {
            std::memcpy(rootHash, h.hash, MMS::HASH_SIZE);
        } else {
            EXPECT_NE(0, std::memcmp(rootHash, h.hash, MMS::HASH_SIZE));  // other tags, another identity
        }
    }
}

}  // namespace

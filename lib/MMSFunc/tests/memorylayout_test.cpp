// Memory images that carry their layout: a backup written with one layout of
// the definitions and read with another puts every value on its own
// parameter and fits the values a changed range no longer holds; a layout
// that cannot be read refuses the file; the blocks that were there before
// keep their bytes.
#include "mmsf_test_support.h"
#include "project_test_support.h"
#include "zv_one_field_collection.h"

#include "fcache_MBDF.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "hlib_variant.h"
#include "mmsf_BackupFile.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldData.h"
#include "mmsf_MemoryLayout.h"
#include "mmsf_ProjectFile.h"
#include "zv_source_dir.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One field, kind 1 ("Current"), under the short name "Mixing".
class MlCollection : public zvtest::OneFieldCollection {
public:
    explicit MlCollection(MMS::Field* field) : OneFieldCollection(field, "Mixing") {}
};

// A file that cannot be opened gives an empty string instead of a failure here. With empty
// definitions mlChangedDefinitions finds nothing to replace and returns an empty string as well.
std::string mlRead(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The console's mixing definitions as generated, and a later layout of
// them: the input channels' direct-out level gets a smaller range (maximum
// +6 dB instead of +10 dB) and a new parameter "Trim" is inserted before it.
std::string mlDefinitions()
{
    return mlRead(ProjectTest::dataFolder() + "/QZ6/Descriptor/mms_Mixing.xml");
}

// Works on the literal text of the definitions, so the searched element must match to the
// character. If either pattern is missing the result is empty, and SetUp stops there rather than
// let the tests compare two equal layouts.
std::string mlChangedDefinitions()
{
    QString xml = QString::fromStdString(mlDefinitions());
    const QString level = QStringLiteral(
        "<parameter name=\"Level\" type=\"int16_t\"><minimum>-32768</minimum><maximum>1000</maximum>");
    const int at = xml.indexOf(level);  // the first: the input channels' direct out
    if (at < 0) {
        return std::string();
    }
    xml.replace(at, level.size(),
                QStringLiteral("<parameter name=\"Trim\" type=\"int16_t\"><minimum>-100</minimum><maximum>100"
                               "</maximum><default>7</default></parameter>\n        <parameter name=\"Level\" "
                               "type=\"int16_t\"><minimum>-32768</minimum><maximum>600</maximum>"));
    // The inserted parameter has to be counted, too. Only the digits of the first parameters="..."
    // attribute in the text are replaced, so a count of 120 becomes 121 and the rest of the
    // attribute stays.
    const QRegularExpression count(QStringLiteral("parameters=\"(\\d+)\""));
    const QRegularExpressionMatch m = count.match(xml);
    if (!m.hasMatch()) {
        return std::string();
    }
    xml.replace(m.capturedStart(1), m.capturedLength(1), QString::number(m.captured(1).toInt() + 1));
    return xml.toStdString();
}

// Every element of every parameter of a layout, with its resolved ids.
void mlForEachElement(MMS::IField* field, const MMSFUNC::MemoryLayout& layout,
                      const std::function<void(const std::string&, const std::uint32_t*, const std::uint32_t*,
                                               std::uint32_t, std::uint32_t)>& visit)
{
    // Runs on across all parameters, not per parameter, so each element visited has a number of
    // its own from which a value can be derived.
    std::uint32_t ordinal = 0;
    for (const auto& entry : layout.byPath()) {
        std::uint32_t ids[8] = {};
        std::uint32_t count = 0;
        // The length given for the path includes its terminating zero. A failed ASSERT in here
        // leaves only this helper, not the calling test, so a caller that depends on a full walk
        // has to check how much was visited.
        ASSERT_EQ(0u, field->resolvePath(ids, &count, 8, nullptr, entry.first.c_str(),
                                         static_cast<std::uint32_t>(entry.first.size() + 1)))
            << entry.first;
        std::uint32_t sizes[MMS::MAX_LEVELS] = {};
        // The size of a level is asked with the ids down to that level, so level 0 uses one id and
        // the last level uses the whole path.
        for (std::uint32_t l = 0; l < count; ++l) {
            ASSERT_EQ(0u, field->getArraySize(&sizes[l], nullptr, ids, l + 1));
        }
        std::uint32_t indices[MMS::MAX_LEVELS] = {};
        // Counts like an odometer with the last index fastest. Sizes 2 and 3 give (0,0), (0,1),
        // (0,2), (1,0), (1,1), (1,2); then both indices wrap, l reaches 0 and the loop ends. A
        // parameter that is no array has sizes of 1 and is visited once.
        for (;;) {
            visit(entry.first, ids, indices, count, ordinal++);
            std::uint32_t l = count;
            while (l > 0 && ++indices[l - 1] >= sizes[l - 1]) {
                indices[l - 1] = 0;
                --l;
            }
            if (l == 0) {
                break;
            }
        }
    }
}

// Brings values of different types to text so that two fields can be compared with one EXPECT_EQ.
// Floats are printed with six decimals, so a smaller difference does not show; a type not listed
// gives "?".
std::string mlValueText(const HVariant& v)
{
    switch (v.getType()) {
    case HVariant::Int32:
    case HVariant::UInt32: return std::to_string(v.toInt());
    case HVariant::Float: return std::to_string(v.toFloat());
    case HVariant::String: return std::string("s:") + (v.toString() != nullptr ? v.toString() : "");
    default: return "?";
    }
}

// A value of the element's own range that differs from element to element.
HVariant mlFillValue(MMS::IField* field, const std::uint32_t* ids, std::uint32_t count, std::uint32_t ordinal)
{
    std::uint32_t type = 0;
    (void)field->getType(&type, nullptr, ids, count);
    HVariant minimum;
    HVariant maximum;
    HVariant v;
    // For a string the maximum is taken as the room in bytes, terminating zero included. The text
    // has at most four characters ("t996"), so five bytes are passed unless the room is smaller,
    // in which case the length is cut to the room.
    if (type == MMS::TYPE_STRING) {
        (void)field->getMaximum(&maximum, nullptr, ids, count);
        const std::string text = "t" + std::to_string(ordinal % 997);
        const std::size_t room = static_cast<std::size_t>(maximum.toInt());
        (void)v.setString(text.c_str(), static_cast<int>(text.size() + 1 < room ? text.size() + 1 : room));
        return v;
    }
    // Without a range there is no value to choose. The variant goes back unset, and fillOlder
    // leaves such an element alone.
    if (hlib_failed(field->getMinimum(&minimum, nullptr, ids, count)) ||
        hlib_failed(field->getMaximum(&maximum, nullptr, ids, count))) {
        return v;
    }
    if (type == MMS::TYPE_REAL) {
        const double low = minimum.toFloat();
        // Thirteen steps through the range, from the minimum up to 12/13 of the way, so the
        // maximum itself is not used. For -1 to 1, ordinal 14 takes step 1 and gives about -0.846.
        const double high = maximum.toFloat();
        (void)v.setFloat(static_cast<float>(low + (high - low) * ((ordinal % 13) / 13.0)));
        return v;
    }
    const bool isSigned = type == MMS::TYPE_INT8 || type == MMS::TYPE_INT16 || type == MMS::TYPE_INT32;
    // The limits come back as signed integers. Those of an unsigned type go through uint32_t
    // first, or a limit above the signed range would turn negative. With 64 bits the span of a
    // full 32-bit range, 2^32, still fits.
    const std::int64_t low = isSigned ? minimum.toInt() : static_cast<std::uint32_t>(minimum.toInt());
    const std::int64_t high = isSigned ? maximum.toInt() : static_cast<std::uint32_t>(maximum.toInt());
    const std::int64_t span = high - low + 1;
    // The factor spreads neighbouring ordinals over the range, and the remainder keeps them in it.
    // For 0 to 100 the span is 101: ordinal 0 gives 13, ordinal 1 gives 7932 % 101 = 54, ordinal 2
    // gives 95. The maximum must not lie below the minimum, since a span of 0 cannot divide.
    const std::int64_t value = low + static_cast<std::int64_t>((std::uint64_t(ordinal) * 7919u + 13u) % span);
    if (isSigned) {
        (void)v.setInt32(static_cast<std::int32_t>(value));
    } else {
        (void)v.setUInt32(static_cast<std::uint32_t>(value));
    }
    return v;
}

// Level exists in both layouts, Trim only in the newer one. Both are resolved by name, so they
// must match the names in the definitions and in the text that mlChangedDefinitions inserts.
constexpr const char* kMlLevel = "InputChannel/DirectOut/Level";
constexpr const char* kMlTrim = "InputChannel/DirectOut/Trim";

// Holds two fields made under the same name, one from the definitions as they are and one from the
// changed ones, each with its described layout. The tests fill the older field, write it to a
// backup in a temporary folder and read that backup into another field, so values pass from one to
// the other through the file alone.
class MemoryLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Starts as a failure code, so a makeField that never sets the result cannot pass the
        // check below.
        HResult r = 1;
        older = MmsfTest::makeField("Mixing", mlDefinitions(), &r, "Mixing");
        ASSERT_EQ(0u, r);
        const std::string changed = mlChangedDefinitions();
        ASSERT_FALSE(changed.empty());
        newer = MmsfTest::makeField("Mixing", changed, &r, "Mixing");
        ASSERT_EQ(0u, r);
        ASSERT_EQ(0u, olderLayout.describe(older.get(), nullptr));
        ASSERT_EQ(0u, newerLayout.describe(newer.get(), nullptr));
        folder = dir.path().toStdString();
    }
    // Every element of the older memory gets a value of its own; the input
    // channels' direct-out levels stay within the newer range but for
    // channel 1, whose +8 dB the newer range no longer holds.
    void fillOlder()
    {
        mlForEachElement(older.get(), olderLayout,
                         [&](const std::string& path, const std::uint32_t* ids, const std::uint32_t* indices,
                             std::uint32_t count, std::uint32_t ordinal) {
                             HVariant v = mlFillValue(older.get(), ids, count, ordinal);
                             // Index 0 is channel 1 and gets 800, which fits the older maximum of
                             // 1000 but not the newer 600. Index 4 gets -504, and the other
                             // channels likewise lie inside both ranges. That is why exactly one
                             // value is expected to change in the conversion.
                             if (path == kMlLevel) {
                                 (void)v.setInt32(indices[0] == 0 ? 800 : -500 - static_cast<std::int32_t>(indices[0]));
                             }
                             if (v.isValid()) {
                                 // The ASSERT returns from the lambda only; the walk goes on with
                                 // the next element, and the failure is still recorded for the
                                 // test.
                                 ASSERT_FALSE(hlib_failed(older->setValue(v, nullptr, ids, indices, count, 0, true, 0,
                                                                          0, nullptr)))
                                     << path;
                             }
                         });
    }
    // Resolves the path anew in the field it is given, because ids found in one layout need not
    // hold in the other. A failure gives a text instead of a value, so a parameter missing on one
    // side shows up as a difference; one missing on both sides would compare equal.
    std::string value(MMS::IField* field, const std::string& path, const std::uint32_t* indices)
    {
        std::uint32_t ids[8] = {};
        std::uint32_t count = 0;
        HVariant v;
        if (hlib_failed(field->resolvePath(ids, &count, 8, nullptr, path.c_str(),
                                           static_cast<std::uint32_t>(path.size() + 1))) ||
            hlib_failed(field->getValue(&v, nullptr, nullptr, ids, indices, count, false, 0))) {
            return "<missing>";
        }
        return mlValueText(v);
    }
    void writeOlderBackup(const char* name)
    {
        // The collection gets a plain pointer; the fixture's unique_ptr goes on owning the field,
        // which therefore has to outlive the collection and the backup using it.
        MlCollection fields(older.get());
        MMSFUNC::BackupFile backup;
        ASSERT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
        ASSERT_EQ(0u, backup.writeFile(name));
    }

    // Removes the folder and the files written into it when the fixture is destroyed.
    QTemporaryDir dir;
    std::string folder;
    std::unique_ptr<MMS::Field> older;
    std::unique_ptr<MMS::Field> newer;
    MMSFUNC::MemoryLayout olderLayout;
    MMSFUNC::MemoryLayout newerLayout;
};

TEST_F(MemoryLayoutTest, ABackupOfTheOlderLayoutPutsEveryValueOnItsOwnParameter)
{
    // Were the two layouts equal, the read below would have nothing to convert and the test would
    // prove nothing.
    ASSERT_NE(olderLayout, newerLayout);
    fillOlder();
    writeOlderBackup("Current.bup");

    MlCollection fields(newer.get());
    MMSFUNC::BackupFile backup;
    ASSERT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
    ASSERT_EQ(0u, backup.readFile("Current.bup"));
    EXPECT_TRUE(backup.lastLayoutReport().converted);
    EXPECT_FALSE(backup.lastLayoutReport().refused);
    // Counts the values that had to be fitted, not those that moved to another place: the level of
    // channel 1 is the only one outside the newer range.
    EXPECT_EQ(1u, backup.lastLayoutReport().valuesChanged);

    std::uint32_t compared = 0;
    // Walks the paths of the older layout, so Trim is not among them and is checked by itself at
    // the end.
    mlForEachElement(older.get(), olderLayout,
                     [&](const std::string& path, const std::uint32_t*, const std::uint32_t* indices, std::uint32_t,
                         std::uint32_t) {
                         const std::string before = value(older.get(), path, indices);
                         const std::string after = value(newer.get(), path, indices);
                         if (path == kMlLevel && indices[0] == 0) {
                             EXPECT_EQ("800", before);
                             EXPECT_EQ("600", after);  // brought into the smaller range
                         } else {
                             EXPECT_EQ(before, after) << path << "[" << indices[0] << "]";
                         }
                         ++compared;
                     });
    // Guards against a comparison that ran over little or nothing, since the walk ends early when
    // a path cannot be resolved.
    EXPECT_GT(compared, 10000u);
    // The parameter that is new keeps its default everywhere.
    for (std::uint32_t ch = 0; ch < 40; ++ch) {
        // Only the first index varies; the levels below it are not arrays here and take 0.
        const std::uint32_t indices[MMS::MAX_LEVELS] = {ch, 0, 0, 0, 0};
        EXPECT_EQ("7", value(newer.get(), kMlTrim, indices)) << ch;
    }
}

// The same file read with the layout it was written with changes nothing
// and says so.
TEST_F(MemoryLayoutTest, TheSameLayoutIsReadAsItWasWritten)
{
    fillOlder();
    writeOlderBackup("Current.bup");
    HResult r = 1;
    // A separate field from the same definitions, so the 800 checked at the end has come through
    // the file and is not read back from the field that was filled.
    std::unique_ptr<MMS::Field> again = MmsfTest::makeField("Mixing", mlDefinitions(), &r, "Mixing");
    ASSERT_EQ(0u, r);
    MlCollection fields(again.get());
    MMSFUNC::BackupFile backup;
    ASSERT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
    ASSERT_EQ(0u, backup.readFile("Current.bup"));
    EXPECT_FALSE(backup.lastLayoutReport().converted);
    EXPECT_EQ(0u, backup.lastLayoutReport().valuesChanged);
    const std::uint32_t channel0[MMS::MAX_LEVELS] = {};
    EXPECT_EQ("800", value(again.get(), kMlLevel, channel0));
}

// A layout block that cannot be read, or that does not describe the image
// beside it, refuses the whole file: nothing is applied by position.
struct MlDamage {
    // Becomes the last part of the test's name, so it may hold only letters and digits and must be
    // unique among the rows.
    const char* name;
    // Takes the intact body and returns the damaged one. A function that finds nothing to change
    // returns the body as it was; the file would then be accepted and the test would fail, so a
    // stale search text does not go unnoticed.
    std::string (*damage)(const std::string& body);
};

// GoogleTest finds this by argument lookup and prints the row's name; otherwise it would print the
// bytes of the two pointers.
void PrintTo(const MlDamage& row, std::ostream* out) { *out << row.name; }

class MemoryLayoutDamage : public MemoryLayoutTest, public ::testing::WithParamInterface<MlDamage> {};

TEST_P(MemoryLayoutDamage, RefusesTheFileAndLeavesTheMemory)
{
    fillOlder();
    writeOlderBackup("Current.bup");
    // The file again, its layout block damaged.
    const std::string path = folder + "/Current.bup";
    {
        (void)MMSFUNC::registerFieldBlockFactory();
        (void)MMSFUNC::registerLayoutBlockFactory();
        // Loaded with the block bodies, since they are copied below. The damaged file is built
        // block by block in the same order, with the field image taken over as it is, so the
        // layout block is the only content that can cause the refusal.
        FILECACHE::MBDF file;
        ASSERT_EQ(0u, file.load(path.c_str(), true, nullptr, nullptr));
        FILECACHE::MBDF damaged;
        std::uint8_t id[16] = {1, 2, 3};
        ASSERT_EQ(0u, damaged.create("Backup", "QZ", 0, id, sizeof(id)));
        // Shows that a layout block was there to be damaged. Without this check, a backup written
        // without one would be blamed on the reader.
        bool replaced = false;
        for (auto it = file.begin(); it != file.end(); ++it) {
            const FILECACHE::MBDFAbstractBlock* block = file.getBlock(it);
            if (MMSFUNC::isFieldBlock(*block)) {
                MMSFUNC::MBDFMMSFieldBlock copy;
                ASSERT_EQ(0u, copy.initFromData(block->getSubName().c_str(), block->getBody(),
                                                static_cast<std::uint32_t>(block->getBodySize(false))));
                ASSERT_EQ(0u, damaged.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, copy));
            } else if (MMSFUNC::isLayoutBlock(*block)) {
                const std::string body(reinterpret_cast<const char*>(block->getBody()),
                                       static_cast<std::size_t>(block->getBodySize(false)));
                const std::string bad = GetParam().damage(body);
                MMSFUNC::MBDFMMSLayoutBlock copy;
                copy.setKind(MMSFUNC::kLayoutBlockKind);
                copy.setSubName(block->getSubName().c_str());
                ASSERT_EQ(0u, copy.setBody(bad.data(), static_cast<std::uint32_t>(bad.size())));
                ASSERT_EQ(0u, damaged.addBlock<MMSFUNC::MBDFMMSLayoutBlock>(FILECACHE::MBDF::npos, copy));
                replaced = true;
            }
        }
        ASSERT_TRUE(replaced);
        ASSERT_EQ(0u, damaged.save(path.c_str(), nullptr, nullptr));
    }
    const std::uint32_t channel0[MMS::MAX_LEVELS] = {};
    // Taken from the newer field before the file is touched, to be compared after the refusal.
    const std::string before = value(newer.get(), kMlLevel, channel0);
    MlCollection fields(newer.get());
    MMSFUNC::BackupFile backup;
    ASSERT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
    // Checking and reading must agree: a file that readFile refuses may not pass checkFile first.
    EXPECT_EQ(0x8000000cu, backup.checkFile("Current.bup"));
    EXPECT_EQ(0x8000000cu, backup.readFile("Current.bup"));
    EXPECT_TRUE(backup.lastLayoutReport().refused);
    // Had the image been applied in spite of the refusal, the 800 in the file would show here as
    // 600, as it does in the conversion test.
    EXPECT_EQ(before, value(newer.get(), kMlLevel, channel0));
}

std::string mlGarbage(const std::string&) { return "not a layout\n"; }

// Keeps the first half, so the block begins as a proper layout and breaks off, unlike the garbage
// that is wrong from its first byte.
std::string mlCut(const std::string& body) { return body.substr(0, body.size() / 2); }

// The layout names a parameter the image does not hold.
std::string mlForeignName(const std::string& body)
{
    std::string out = body;
    // The tabs on both sides make this match a whole entry named Level, not a longer name that
    // contains it. Seven characters are replaced: two tabs and five letters.
    const std::size_t at = out.find("\tLevel\t");
    if (at != std::string::npos) {
        out.replace(at, 7, "\tLevels\t");
    }
    return out;
}

// The layout counts an array the image does not have.
std::string mlForeignCount(const std::string& body)
{
    std::string out = body;
    // The searched line is 20 characters long, line end included, and its replacement has the same
    // length. Names and structure stay valid and only the count is wrong, 48 for 40, so the
    // refusal must come from comparing the layout with the image.
    const std::size_t at = out.find("C\t1\tInputChannel\t40\n");
    if (at != std::string::npos) {
        out.replace(at, 20, "C\t1\tInputChannel\t48\n");
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Damages, MemoryLayoutDamage,
                         ::testing::Values(MlDamage{"Garbage", &mlGarbage}, MlDamage{"Cut", &mlCut},
                                           MlDamage{"ForeignName", &mlForeignName},
                                           MlDamage{"ForeignCount", &mlForeignCount}),
                         [](const ::testing::TestParamInfo<MlDamage>& row) { return std::string(row.param.name); });

// The layout block comes behind every block a backup had before: those keep
// their bytes, and a reader that does not know the block (it keeps a block of
// an unknown kind as a plain one and skips it) reads the file as before. The
// image, which is also what the console is sent, is the field's export.
TEST_F(MemoryLayoutTest, EarlierBlocksKeepTheirBytesAndAReaderWithoutTheBlockReadsTheFile)
{
    // The byte comparison needs the same id in both files. The generator is seeded before the
    // first file and again with the same number before the second; a build that cannot seed it
    // skips the test.
    if (!fsw_setUniqueIdSeed(0x5EED0003u)) {
        GTEST_SKIP() << "repeatable ids need the fault-injection build";
    }
    fillOlder();
    writeOlderBackup("Now.bup");
    // The container as it was written before the layout block existed.
    (void)fsw_setUniqueIdSeed(0x5EED0003u);
    {
        // Drawn after the second seeding and passed to create with the same name and type as a
        // backup has, so the head of this container can equal that of Now.bup.
        std::uint8_t id[16] = {};
        (void)os_generateUniqueId(id, sizeof(id));
        FILECACHE::MBDF before;
        ASSERT_EQ(0u, before.create("Backup", "QZ", 0, id, sizeof(id)));
        MMSFUNC::MBDFMMSFieldBlock block;
        ASSERT_EQ(0u, block.initFromField("Mixing", older.get(), nullptr));
        ASSERT_EQ(0u, before.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block));
        ASSERT_EQ(0u, before.save((folder + "/Before.bup").c_str(), nullptr, nullptr));
    }
    (void)fsw_setUniqueIdSeed(0);
    const std::string now = mlRead(folder + "/Now.bup");
    const std::string before = mlRead(folder + "/Before.bup");
    FILECACHE::MBDF parsedNow;
    FILECACHE::MBDF parsedBefore;
    ASSERT_EQ(0u, parsedNow.load((folder + "/Now.bup").c_str(), false, nullptr, nullptr));
    ASSERT_EQ(0u, parsedBefore.load((folder + "/Before.bup").c_str(), false, nullptr, nullptr));
    ASSERT_EQ(2u, parsedNow.getBlockCount());
    ASSERT_EQ(1u, parsedBefore.getBlockCount());
    EXPECT_TRUE(MMSFUNC::isLayoutBlock(*parsedNow.getBlock(parsedNow.begin() + 1)));
    // The offset at which the layout block starts, and so the number of leading bytes that must be
    // the same in both files. In the file without that block the end of the only block lies at
    // this offset.
    const std::uint64_t kept = parsedNow.getOffset(parsedNow.begin() + 1);
    EXPECT_EQ(parsedBefore.getOffset(parsedBefore.end()), kept);
    EXPECT_TRUE(now.compare(0, kept, before, 0, kept) == 0) << "the blocks before the layout changed";
    // What follows the last block must be equal, too, only further back. With kept at 1000 and a
    // Before.bup of 1040 bytes, the last 40 bytes of Now.bup are compared with bytes 1000 to 1039
    // of the other file.
    EXPECT_TRUE(now.compare(now.size() - (before.size() - kept), std::string::npos, before, kept) == 0)
        << "the end block changed";

    // The layout block's kind unknown to the reader: the file reads as before.
    std::string unknown = now;
    // The search starts at the layout block, so bytes in the image that happen to look like the
    // kind are not hit.
    const std::size_t at = unknown.find(MMSFUNC::kLayoutBlockKind, static_cast<std::size_t>(kept));
    ASSERT_NE(std::string::npos, at);
    unknown.replace(at, std::strlen(MMSFUNC::kLayoutBlockKind), "#MMS LAYOUX");
    {
        QFile file(QString::fromStdString(folder + "/Unknown.bup"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(static_cast<qint64>(unknown.size()), file.write(unknown.data(), static_cast<qint64>(unknown.size())));
    }
    HResult r = 1;
    // Uses the definitions the file was written with: with the layout block unrecognised the image
    // is read by position, which is right only for an equal layout.
    std::unique_ptr<MMS::Field> reader = MmsfTest::makeField("Mixing", mlDefinitions(), &r, "Mixing");
    ASSERT_EQ(0u, r);
    MlCollection fields(reader.get());
    MMSFUNC::BackupFile backup;
    ASSERT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
    ASSERT_EQ(0u, backup.readFile("Unknown.bup"));
    EXPECT_FALSE(backup.lastLayoutReport().converted);
    const std::uint32_t channel0[MMS::MAX_LEVELS] = {};
    EXPECT_EQ("800", value(reader.get(), kMlLevel, channel0));

    // The image in the file is the field's own export, byte for byte.
    std::uint32_t size = 0;
    // The size asked for here only sets the room for the export. The string is cut to the number
    // of bytes really written before it is compared, or unused room at its end would count as a
    // difference.
    ASSERT_EQ(0u, older->getImageSizeByPath(&size, nullptr, nullptr, 0, true));
    std::string image(size, '\0');
    std::uint32_t written = 0;
    ASSERT_EQ(0u, older->exportImageByPath(&image[0], &written, size, nullptr, nullptr, 0, nullptr, 0, true, false, 0,
                                           0, false, nullptr));
    image.resize(written);
    // Loaded once more, this time with bodies; the earlier loads passed false and served for block
    // counts and offsets only.
    FILECACHE::MBDF withBodies;
    ASSERT_EQ(0u, withBodies.load((folder + "/Now.bup").c_str(), true, nullptr, nullptr));
    const FILECACHE::MBDFAbstractBlock* field = withBodies.getBlock(withBodies.begin());
    ASSERT_TRUE(MMSFUNC::isFieldBlock(*field));
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(field->getBody()),
                            static_cast<std::size_t>(field->getBodySize(false))) == image);
}

// A project keeps its information block's bytes too: the layout block is
// its last block, and a reader without it opens the project.
TEST_F(MemoryLayoutTest, AProjectOpensInAReaderWithoutTheLayoutBlock)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ProjectTest::ProjectEnvironment environment(data.path());
    MmsfTest::TestCollection fields(MmsfTest::backupRows());
    MMSFUNC::ProjectFile project;
    ASSERT_EQ(0u, project.initialize(&fields, folder.c_str()));
    ASSERT_EQ(0u, project.save("Show.qzf", "comment", "owner", nullptr, nullptr, 0, 0));
    FILECACHE::MBDF parsed;
    ASSERT_EQ(0u, parsed.load((folder + "/Show.qzf").c_str(), false, nullptr, nullptr));
    // A project holds a block for each field and more besides, so no exact number is asked for,
    // only that a field block comes first and the layout block last.
    ASSERT_GE(parsed.getBlockCount(), 2u);
    EXPECT_TRUE(MMSFUNC::isLayoutBlock(*parsed.getBlock(parsed.end() - 1)));
    EXPECT_TRUE(MMSFUNC::isFieldBlock(*parsed.getBlock(parsed.begin())));
    std::string bytes = mlRead(folder + "/Show.qzf");
    // Starts at the offset of the last block, so an earlier occurrence of the same bytes is left
    // alone.
    const std::size_t at = bytes.find(MMSFUNC::kLayoutBlockKind,
                                      static_cast<std::size_t>(parsed.getOffset(parsed.end() - 1)));
    ASSERT_NE(std::string::npos, at);
    bytes.replace(at, std::strlen(MMSFUNC::kLayoutBlockKind), "#MMS LAYOUX");
    {
        QFile file(QString::fromStdString(folder + "/Older.qzf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(static_cast<qint64>(bytes.size()), file.write(bytes.data(), static_cast<qint64>(bytes.size())));
    }
    MMSFUNC::ProjectFile reader;
    // Reader and writer share the same fields, so their values would prove nothing. The comment
    // passed to save is looked up instead, because it has to come out of the information block of
    // the opened file.
    ASSERT_EQ(0u, reader.initialize(&fields, folder.c_str()));
    ASSERT_EQ(0u, reader.open("Older.qzf"));
    HVariant comment;
    ASSERT_EQ(0u, reader.getValue("Info/Comment", nullptr, 0, &comment, 0));
    EXPECT_STREQ("comment", comment.toString());
}

}  // namespace

// The AUX buses' send point was a switch (0/1) before it held 50 (pre EQ) or
// 100 (pre fader, the default). A backup of that older layout reads by name:
// both old values lie below the new range and are brought into it, so every
// send point of such a file reads 50, pre EQ.
TEST(MemoryLayoutSendPoint, AnOlderSwitchReadsAsPreEQ)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string current = mlDefinitions();
    // Has to match the definitions to the character. The count asserted after the replacement
    // notices when the generated text has changed.
    const std::string now = "<parameter name=\"Pre\" type=\"uint8_t\"><minimum>50</minimum><maximum>100</maximum>"
                            "<default>100</default><step>50</step></parameter>";
    const std::string before = "<parameter name=\"Pre\" type=\"bit\"><minimum>0</minimum><maximum>1</maximum>"
                               "<default>0</default><step>1</step><kind>31</kind></parameter>";
    std::string older = current;
    int replaced = 0;
    // The search goes on from the place just replaced. This ends because the text put in does not
    // contain the text looked for.
    for (std::size_t at = older.find(now); at != std::string::npos; at = older.find(now, at)) {
        older.replace(at, now.size(), before);
        ++replaced;
    }
    ASSERT_EQ(2, replaced);  // Mix and StMix
    HResult r = 1;
    std::unique_ptr<MMS::Field> oldField = MmsfTest::makeField("Mixing", older, &r, "Mixing");
    ASSERT_EQ(0u, r);
    std::unique_ptr<MMS::Field> newField = MmsfTest::makeField("Mixing", current, &r, "Mixing");
    ASSERT_EQ(0u, r);
    // Writes when in is given and ignores out; with in null it reads into out. It returns false
    // when the path does not resolve or the call fails, so each use can be asserted. The path
    // length includes the terminating zero.
    auto at = [](MMS::IField* field, const char* path, std::uint32_t index, HVariant* out, const HVariant* in) {
        std::uint32_t ids[8] = {};
        std::uint32_t count = 0;
        const std::uint32_t indices[MMS::MAX_LEVELS] = {index, 0, 0, 0, 0};
        if (hlib_failed(field->resolvePath(ids, &count, 8, nullptr, path,
                                           static_cast<std::uint32_t>(std::strlen(path) + 1)))) {
            return false;
        }
        if (in != nullptr) {
            return !hlib_failed(field->setValue(*in, nullptr, ids, indices, count, 0, true, 0, 0, nullptr));
        }
        return !hlib_failed(field->getValue(out, nullptr, nullptr, ids, indices, count, false, 0));
    };
    // Switches on one element of each bus type and leaves the others at the old default 0, so both
    // old values are in the file.
    const HVariant on(std::uint32_t{1});
    ASSERT_TRUE(at(oldField.get(), "Mix/SendPoint/Pre", 4, nullptr, &on));
    ASSERT_TRUE(at(oldField.get(), "StMix/SendPoint/Pre", 6, nullptr, &on));
    {
        MlCollection fields(oldField.get());
        MMSFUNC::BackupFile backup;
        ASSERT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
        ASSERT_EQ(0u, backup.writeFile("Old.bup"));
    }
    MlCollection fields(newField.get());
    MMSFUNC::BackupFile backup;
    ASSERT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
    ASSERT_EQ(0u, backup.readFile("Old.bup"));
    EXPECT_TRUE(backup.lastLayoutReport().converted);
    struct Case {
        const char* path;
        std::uint32_t index;
    };
    // One element that was 1 and one that stayed 0 for each bus type. Both 0 and 1 are below the
    // minimum of 50 and become 50. A value that was not carried over would read 100, the new
    // default, so 50 also shows that the file was applied.
    for (const Case& c : {Case{"Mix/SendPoint/Pre", 4}, Case{"Mix/SendPoint/Pre", 0}, Case{"StMix/SendPoint/Pre", 6},
                          Case{"StMix/SendPoint/Pre", 11}}) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.index));
        HVariant v;
        ASSERT_TRUE(at(newField.get(), c.path, c.index, &v, nullptr));
        EXPECT_EQ(50, v.toInt());
    }
}

// The range check judges every value by its own parameter, whatever values
// came before it: two parameters of the same width hold the same bytes, in
// range for one and not for the other, element after element of a
// collection, between values the check took as they are.
TEST(RangeCheckValues, EachValueIsJudgedByItsOwnParameterWhateverCameBeforeIt)
{
    // Mode and Freq are both uint16_t, but 5 is inside 1 to 9 and outside 20 to 20000. A check
    // that reused its verdict on equal bytes would let a Freq of 5 pass.
    const char* definition =
        "<function name=\"Rep\" collections=\"2\" parameters=\"4\" stringsize=\"16\"><collections>"
        "<parameter name=\"Mode\" type=\"uint16_t\"><minimum>1</minimum><maximum>9</maximum><default>5</default>"
        "</parameter>"
        "<collection name=\"Ch\" arraysize=\"6\">"
        "<parameter name=\"Freq\" type=\"uint16_t\"><minimum>20</minimum><maximum>20000</maximum>"
        "<default>1000</default></parameter>"
        "<parameter name=\"Pan\" type=\"float\"><minimum>-1</minimum><maximum>1</maximum><default>0.25</default>"
        "</parameter>"
        "</collection></collections></function>";
    HResult made = 0;
    const auto field = MmsfTest::makeField("Rep", definition, &made);
    ASSERT_EQ(0u, made);
    // Each element's values get bytes of their own, found in the image.
    const auto set = [&](const char* path, std::uint32_t index, const HVariant& value) {
        const std::uint32_t at[MMS::MAX_LEVELS] = {index, 0};
        // This call takes the path length without the terminating zero, unlike resolvePath in the
        // tests above.
        ASSERT_FALSE(hlib_failed(field->setValueByPath(value, nullptr, path,
                                                       static_cast<std::uint32_t>(std::strlen(path)), at,
                                                       MMS::MAX_LEVELS, 0, false, 0, 0, nullptr)));
    };
    for (std::uint32_t ch = 0; ch < 6; ++ch) {
        set("Ch/Freq", ch, HVariant(std::uint32_t{12345 + ch}));
        HVariant pan;
        ASSERT_FALSE(hlib_failed(pan.setFloat(0.0123f * static_cast<float>(ch + 1))));
        set("Ch/Pan", ch, pan);
    }
    MMSFUNC::FieldData captured;
    ASSERT_EQ(0u, captured.captureWhole(field.get(), nullptr));
    std::vector<std::uint8_t> image(captured.getData(), captured.getData() + captured.getSize());
    // Finds the first place where the bytes occur and returns 0 when there is none. A value at the
    // very start of the image would look the same, which the checks below treat as a failure.
    const auto offsetOf = [&](const void* bytes, std::size_t width) {
        const auto* b = static_cast<const std::uint8_t*>(bytes);
        const auto it = std::search(image.begin(), image.end(), b, b + width);
        return it == image.end() ? std::size_t(0) : static_cast<std::size_t>(it - image.begin());
    };
    std::size_t freq[6] = {};
    std::size_t pan[6] = {};
    for (std::uint32_t ch = 0; ch < 6; ++ch) {
        const std::uint16_t f = static_cast<std::uint16_t>(12345 + ch);
        // Must be computed exactly as when it was set, since the search compares the bits of the
        // float.
        const float p = 0.0123f * static_cast<float>(ch + 1);
        freq[ch] = offsetOf(&f, sizeof(f));
        pan[ch] = offsetOf(&p, sizeof(p));
        ASSERT_NE(0u, freq[ch]);
        ASSERT_NE(0u, pan[ch]);
    }
    // (each value found at bytes of its own)
    std::vector<std::pair<std::size_t, std::size_t>> taken;
    // Each range runs from the first byte to one past the last. Once they are sorted, a range that
    // starts before its predecessor ends means a pattern was found inside another value, and
    // writing there would damage both. Ranges that only touch are fine.
    for (std::uint32_t ch = 0; ch < 6; ++ch) {
        taken.emplace_back(freq[ch], freq[ch] + 2);
        taken.emplace_back(pan[ch], pan[ch] + 4);
    }
    std::sort(taken.begin(), taken.end());
    for (std::size_t i = 1; i < taken.size(); ++i) {
        ASSERT_LE(taken[i - 1].second, taken[i].first);
    }
    // Mode holds 5, in its range; Freq 5 (below its range) in every other
    // element and 25 (in it) between; Pan no number twice, 0.5 between.
    const auto put = [&](std::size_t at, const auto value) { std::memcpy(image.data() + at, &value, sizeof(value)); };
    const float nan = std::nanf("");
    for (std::uint32_t ch = 0; ch < 6; ++ch) {
        put(freq[ch], static_cast<std::uint16_t>(ch % 2 == 0 ? 25 : 5));
        put(pan[ch], ch == 1 || ch == 4 ? nan : 0.5f);
    }
    MMSFUNC::FittedValues fitted;
    ASSERT_EQ(0u, MMSFUNC::fitImageToRanges(image.data(), static_cast<std::uint32_t>(image.size()), field.get(),
                                            nullptr, nullptr, 0, &fitted));
    // Freq holds 25, 5, 25, 5, 25, 5, so three values rise to the minimum of 20. Pan is no number
    // in elements 1 and 4; no limit is nearer to that, so those two take the default 0.25. Mode
    // and the remaining values are not counted.
    EXPECT_EQ(3u, fitted.toLimit);
    EXPECT_EQ(2u, fitted.toDefault);
    EXPECT_EQ(0u, fitted.toStep);
    for (std::uint32_t ch = 0; ch < 6; ++ch) {
        SCOPED_TRACE("element " + std::to_string(ch));
        std::uint16_t f = 0;
        float p = 0;
        // Copied out because an offset in the image need not be aligned for the type.
        std::memcpy(&f, image.data() + freq[ch], sizeof(f));
        std::memcpy(&p, image.data() + pan[ch], sizeof(p));
        EXPECT_EQ(ch % 2 == 0 ? 25 : 20, f);
        EXPECT_EQ(ch == 1 || ch == 4 ? 0.25f : 0.5f, p);
    }
}

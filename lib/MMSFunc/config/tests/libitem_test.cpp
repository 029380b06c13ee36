/*
 * Follows a library item through its life: a channel is stored as a preset file, loaded, recalled
 * onto another channel, edited, protected, replaced and removed. Each test gets its own temporary
 * folder, QZ6 fields and one initialised item. A second item on the same folder acts as a fresh
 * reader, so what it reports must have come from the file. An item is initialised once before use,
 * and a recall needs contents from a store or load. Several tests also check that a refused or
 * failed call leaves the item's name, information and contents as they were.
 */
#include "mmsf_LibraryItemImplForQZ.h"
#include "project_config_test_support.h"

#include "ZorvanProductInfo.h"
#include "fcache_MBDF.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldFactory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

using MMSFUNC::LibraryItemImplForQZ;
using MMSFUNC::ZorvanAddressSupport::ChannelId;

constexpr std::uint32_t kMixing = 0;

class LibItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(memory.ok);
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        // This goes through a static call and outlasts the test, which is why TearDown sets the
        // folder back.
        MMSFUNC::FieldFactory::setDescriptorFolder(ProjectConfigTest::descriptorFolder().c_str());
        folder = dir.path().toStdString();
        item = std::make_unique<LibraryItemImplForQZ>();
        ASSERT_EQ(item->init(&memory, folder.c_str()), 0u);
    }
    void TearDown() override
    {
        // The item goes first, while the memory and folder it was initialised with still exist.
        item.reset();
        MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
    }
    void setFader(std::int32_t channel, std::int32_t value)
    {
        ASSERT_FALSE(hlib_failed(memory.set(kMixing, "InputChannel/Fader/Level", {channel, 0, 0}, HVariant(value))));
    }
    std::int32_t fader(std::int32_t channel)
    {
        return memory.get(kMixing, "InputChannel/Fader/Level", {channel, 0, 0}).toInt();
    }
    std::string info(LibraryItemImplForQZ& from, const char* path)
    {
        HVariant value;
        if (hlib_failed(from.getInfo(path, nullptr, 0, &value, 0)) || value.toString() == nullptr) {
            return "<none>";
        }
        return value.toString();
    }
    bool exists(const char* name) { return QFile::exists(dir.path() + "/" + name); }

    // The folder and its files are deleted with the fixture, so tests can reuse file names.
    QTemporaryDir dir;
    std::string folder;
    ProjectConfigTest::RealMemory memory;
    std::unique_ptr<LibraryItemImplForQZ> item;
};

TEST_F(LibItemTest, StoreLoadAndRecallAChannel)
{
    setFader(5, -1500);
    ASSERT_FALSE(hlib_failed(memory.set(kMixing, "InputChannel/Label/Name", {5, 0, 0}, HVariant("Kick", 17))));
    ASSERT_EQ(item->store("CH", 5, "A.qzp", "Drums", "comment", "Perc", "me", 0), 0u);
    EXPECT_TRUE(exists("A.qzp"));
    EXPECT_EQ(item->getFileName(), "A.qzp");
    EXPECT_FALSE(item->isModified(false));
    // Storing also writes to the source channel: the title of its last recalled preset becomes the
    // one just stored.
    EXPECT_EQ(memory.get(kMixing, "InputChannel/Library/LastRecallPreset/Title", {5, 0, 0, 0}).toString(),
              std::string("Drums"));

    LibraryItemImplForQZ other;
    ASSERT_EQ(other.init(&memory, folder.c_str()), 0u);
    // An item accepts init once; a repeat is refused even with the same arguments.
    EXPECT_EQ(other.init(&memory, folder.c_str()), 0x80000001u);
    ASSERT_EQ(other.load("A.qzp", true), 0u);
    EXPECT_EQ(info(other, "Info/Title"), "Drums");
    EXPECT_EQ(info(other, "Info/Category"), "Perc");
    EXPECT_EQ(info(other, "Info/Name"), "Kick");
    EXPECT_EQ(info(other, "Info/ProductName"), "QZ");
    ASSERT_EQ(other.getContents().entries().size(), 1u);
    EXPECT_EQ(other.getContents().entries()[0].channel, ChannelId(1, 5));
    fsw_dateTime stamp{};
    ASSERT_EQ(other.getTimeStamp(&stamp, false), 0u);
    // Only a lower bound can be checked, because the stamp depends on when the test runs.
    EXPECT_GE(stamp.year, 2024);

    // With the source channel cleared, the -1500 that arrives on channel 12 can only come from the
    // loaded item.
    setFader(5, 0);
    ASSERT_EQ(other.recallItem("CH", 12, "ALL", nullptr, 0), 0u);
    EXPECT_EQ(fader(12), -1500);
    EXPECT_EQ(memory.get(kMixing, "InputChannel/Label/Name", {12, 0, 0}).toString(), std::string("Kick"));
    EXPECT_EQ(other.recallItem("XX", 12, "ALL", nullptr, 0), 0x80000000u);
}

// Blocks are grouped by runs of equal channel headers, not collected per channel over the whole
// file. CH 20, STIN 3, CH 20 therefore gives three entries, and the last block does not join the
// first.
TEST_F(LibItemTest, BlocksStartANewEntryAtEveryChannelChange)
{
    MMSFUNC::ChLibraryContentsImplForQZ contents;
    contents.setFieldCollection(&memory);
    ASSERT_EQ(contents.capture(nullptr, "CH", 20, false), 0u);
    // Copied, not referenced, because the next capture on the same contents replaces the entries.
    const MMSFUNC::FieldData mixingA = contents.entries()[0].data[0];
    const MMSFUNC::FieldData processA = contents.entries()[0].data[1];
    ASSERT_TRUE(processA.hasData());
    ASSERT_EQ(contents.capture(nullptr, "STIN", 3, false), 0u);
    const MMSFUNC::FieldData mixingB = contents.entries()[0].data[0];

    FILECACHE::MBDF file;
    const std::uint8_t id[16] = {7};
    ASSERT_EQ(file.create("Preset", "QZ", 0, id, sizeof(id)), 0u);
    struct Block {
        const char* subName;
        const MMSFUNC::FieldData* data;
        // The kind's characters come first, padded with zeros, and the channel index is in the
        // last byte: STIN with 3 must load as ChannelId(2, 3).
        std::uint8_t header[8];
    };
    const Block blocks[] = {{"Mixing", &mixingA, {'C', 'H', 0, 0, 0, 0, 0, 20}},
                            {"Mixing", &mixingB, {'S', 'T', 'I', 'N', 0, 0, 0, 3}},
                            {"Process", &processA, {'C', 'H', 0, 0, 0, 0, 0, 20}}};
    for (const Block& b : blocks) {
        MMSFUNC::MBDFMMSFieldBlock block;
        ASSERT_EQ(block.initFromSnapshot(b.subName, *b.data), 0u);
        ASSERT_EQ(block.setHeaderData(b.header, 8), 0u);
        // The blocks must be written in array order, since the load derives its entries from that
        // order.
        ASSERT_EQ(file.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block), 0u);
    }
    ASSERT_EQ(file.save((dir.path() + "/ABA.qzp").toUtf8().constData(), nullptr, nullptr), 0u);

    ASSERT_EQ(item->load("ABA.qzp", true), 0u);
    const auto& entries = item->getContents().entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].channel, ChannelId(1, 20));
    EXPECT_EQ(entries[1].channel, ChannelId(2, 3));
    EXPECT_EQ(entries[2].channel, ChannelId(1, 20));
    EXPECT_TRUE(entries[0].present[0]);
    // Index 0 of present is the Mixing data and index 1 the Process data. The Process block of
    // channel 20 comes after STIN, so it belongs to entry 2 and is missing here.
    EXPECT_FALSE(entries[0].present[1]);
    EXPECT_TRUE(entries[2].present[1]);
}

// A kind of four characters must come back from the file uncut, with its index: STIN 2 returns as
// ChannelId(2, 2).
TEST_F(LibItemTest, FourCharacterKindRoundTrips)
{
    ASSERT_EQ(item->store("STIN", 2, "S.qzp", "Keys", nullptr, nullptr, nullptr, 0), 0u);
    LibraryItemImplForQZ other;
    ASSERT_EQ(other.init(&memory, folder.c_str()), 0u);
    ASSERT_EQ(other.load("S.qzp", true), 0u);
    // Guards the index access below without assuming how many entries a STIN store makes.
    ASSERT_FALSE(other.getContents().entries().empty());
    EXPECT_EQ(other.getContents().entries()[0].channel, ChannelId(2, 2));
}

TEST_F(LibItemTest, ProtectedItemAcceptsOnlyTheProtectFlag)
{
    ASSERT_EQ(item->store("CH", 1, "P.qzp", "T", nullptr, nullptr, nullptr, 0), 0u);
    // Setting the flag counts as a change to the item, so it is now modified.
    ASSERT_EQ(item->setInfo("Info/Protect", nullptr, 0, HVariant(std::uint32_t{1}), 0), 0u);
    EXPECT_TRUE(item->isModified(false));
    EXPECT_EQ(item->setInfoText("Info/Title", nullptr, 0, "X", 0), 0x80000007u);
    EXPECT_EQ(item->store("CH", 1, "P.qzp", "T2", nullptr, nullptr, nullptr, 0), 0x80000007u);
    // A null path gives the argument error, not the protection error, so the path is checked
    // before the protection.
    EXPECT_EQ(item->setInfo(nullptr, nullptr, 0, HVariant(std::uint32_t{0}), 0), 0x80000001u);
    // The flag stays writable under protection; otherwise the item could never be unlocked.
    EXPECT_EQ(item->setInfo("Info/Protect", nullptr, 0, HVariant(std::uint32_t{0}), 0), 0u);
    EXPECT_EQ(item->setInfoText("Info/Title", nullptr, 0, "X", 0), 0u);
    EXPECT_EQ(info(*item, "Info/Title"), "X");
}

TEST_F(LibItemTest, NewNameReplacesTheOldFileButOpeningNeverDeletes)
{
    ASSERT_EQ(item->store("CH", 1, "Old.qzp", "T", nullptr, nullptr, nullptr, 0), 0u);
    // Storing under another name moves the item to the new file, so the old one is deleted once it
    // is replaced.
    ASSERT_EQ(item->store("CH", 2, "New.qzp", "T", nullptr, nullptr, nullptr, 0), 0u);
    EXPECT_FALSE(exists("Old.qzp"));
    EXPECT_TRUE(exists("New.qzp"));

    LibraryItemImplForQZ second;
    ASSERT_EQ(second.init(&memory, folder.c_str()), 0u);
    ASSERT_EQ(second.store("CH", 3, "Second.qzp", "T", nullptr, nullptr, nullptr, 0), 0u);
    // Loading also changes the item's file name, but New.qzp is a preset of its own and must stay
    // on disk.
    ASSERT_EQ(item->load("Second.qzp", false), 0u);
    EXPECT_TRUE(exists("New.qzp"));
    EXPECT_EQ(item->getFileName(), "Second.qzp");
}

TEST_F(LibItemTest, ForeignOrDamagedFilesChangeNothing)
{
    ASSERT_EQ(item->store("CH", 4, "Good.qzp", "Good", nullptr, nullptr, nullptr, 0), 0u);
    FILECACHE::MBDF foreign;
    const std::uint8_t id[16] = {1};
    // A well-formed container of the right type but for product "XY" instead of "QZ", so it gets
    // an error code different from that of a damaged file.
    ASSERT_EQ(foreign.create("Preset", "XY", 0, id, sizeof(id)), 0u);
    ASSERT_EQ(foreign.save((dir.path() + "/Foreign.qzp").toUtf8().constData(), nullptr, nullptr), 0u);
    EXPECT_EQ(item->load("Foreign.qzp", true), 0x80000009u);
    EXPECT_EQ(item->getFileName(), "Good.qzp");
    EXPECT_EQ(info(*item, "Info/Title"), "Good");
    EXPECT_EQ(item->getContents().entries().size(), 1u);

    QFile damaged(dir.path() + "/Damaged.qzp");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("#HALVEX MBDF not really");
    // Closing flushes the text to disk before the load reads it.
    damaged.close();
    EXPECT_EQ(item->load("Damaged.qzp", true), 0x80000000u);
    // A name that leads out of the item's folder is refused as an argument error, although
    // Good.qzp exists in the folder itself.
    EXPECT_EQ(item->load("../Good.qzp", true), 0x80000001u);
    EXPECT_EQ(item->getFileName(), "Good.qzp");
    EXPECT_EQ(info(*item, "Info/Title"), "Good");

    LibraryItemImplForQZ fresh;
    ASSERT_EQ(fresh.init(&memory, folder.c_str()), 0u);
    EXPECT_EQ(fresh.load("Foreign.qzp", true), 0x80000009u);
    EXPECT_TRUE(fresh.getContents().entries().empty());
    // An item without a file still takes the name, so that its list can show
    // and remove the unreadable file; an unsafe name is never taken.
    EXPECT_EQ(fresh.getFileName(), "Foreign.qzp");
    LibraryItemImplForQZ unnamed;
    ASSERT_EQ(unnamed.init(&memory, folder.c_str()), 0u);
    EXPECT_EQ(unnamed.load("../Good.qzp", true), 0x80000001u);
    EXPECT_EQ(unnamed.getFileName(), "");
}

TEST_F(LibItemTest, FailedSaveKeepsTheModifiedFlag)
{
    ASSERT_EQ(item->store("CH", 6, "M.qzp", "T", nullptr, nullptr, nullptr, 0), 0u);
    ASSERT_EQ(item->setInfoText("Info/Comment", nullptr, 0, "changed", 0), 0u);
    // A folder in the file's place: nothing can be renamed over it.
    ASSERT_TRUE(QFile::remove(dir.path() + "/M.qzp"));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/M.qzp"));
    EXPECT_EQ(item->save(), 0x80000000u);
    // The change is still not on disk, so the flag must survive the failed save.
    EXPECT_TRUE(item->isModified(false));
    // removeFile takes an (empty) folder of that name away as a folder.
    EXPECT_EQ(item->removeFile(), 0u);
    EXPECT_FALSE(exists("M.qzp"));
    EXPECT_EQ(item->getFileName(), "");
    // With the file gone, the item has no name and nothing left to save.
    EXPECT_FALSE(item->isModified(false));

    // A store that cannot write leaves the item as it was.
    ASSERT_EQ(item->store("CH", 6, "K.qzp", "Kept", nullptr, nullptr, nullptr, 0), 0u);
    // A plain file stands where the folder should be. No path below it can be created, so init
    // succeeds but the store fails when it writes.
    const std::string blocked = folder + "/blocked";
    {
        // The inner scope closes the file before its path is used as a folder.
        QFile f(QString::fromStdString(blocked));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    LibraryItemImplForQZ stranded;
    ASSERT_EQ(stranded.init(&memory, blocked.c_str()), 0u);
    EXPECT_EQ(stranded.store("CH", 6, "M.qzp", "T", nullptr, nullptr, nullptr, 0), 0x80000000u);
    EXPECT_EQ(stranded.getFileName(), "");
    // The item was empty before the store, so the channel captured for it must not remain either.
    EXPECT_TRUE(stranded.getContents().entries().empty());
}

}  // namespace

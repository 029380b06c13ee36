// Scenes and library items dropped on the console banks of the manager (a
// QZ6 here) through the sort models' drop: an item stored on another model
// goes in and is recalled by parameter name; one the console could not
// recall stays out, and the user is told which and why once the drop is
// over; one holding a value outside its parameter's range goes in, its
// recall takes the value at the end of the range, and the log says which
// file and how many values.

#include "LibSceneManager/ZorvanEditorQZModelScene.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "ZorvanEditorSeams.h"
#include "console_bank_support.h"
#include "damaged_scene_support.h"

#include "fcache_MBDF.h"
#include "mmsf_Exclusive.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_ImageAccess.h"
#include "mmsf_MemoryLayout.h"
#include "zorvancore_test_support.h"
#include "zv_operation_log.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

using LibSceneTest::ConsoleBanks;

class ConsoleDropsOfAnotherModel : public ConsoleBanks {
protected:
    void SetUp() override
    {
        ConsoleBanks::SetUp();
        ZORVAN::ZorvanEditorSeams::instance().message = [this](QWidget*, const QString&, const QString& text) {
            messages << text;
        };
    }
    void TearDown() override
    {
        ZORVAN::ZorvanEditorSeams::reset();
        ConsoleBanks::TearDown();
    }
    // Runs make while the memory is a QZ-RACK's, then gives the QZ6's back.
    void asRack(const std::function<void(zctest::CoreMemory&)>& make)
    {
        {
            // (Its own start of the OS layer finds the fixture's running.)
            zctest::CoreMemory rack("QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack);
            ASSERT_NE(rack.field(0), nullptr);
            make(rack);
        }
        MMS::Field* table[18] = {};
        for (std::uint32_t i = 0; i < 18; ++i) {
            table[i] = folders.memory.field(i);
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    }
    // Drops the PC files on bank A from row on, then lets the events run.
    void dropScenes(const QStringList& paths, int row)
    {
        ZORVAN::ZorvanEditorSortFilterModelQZScene sort(&page);
        ASSERT_EQ(sort.selectBank(0), 0);
        ASSERT_TRUE(sort.dropMimeData(LibSceneTest::pcPayload(paths).get(), Qt::CopyAction, row, 0, QModelIndex()));
        QCoreApplication::processEvents();
    }

    QObject page;
    QStringList messages;
};

TEST_F(ConsoleDropsOfAnotherModel, ASceneOfAnotherModelGoesInAndOneNoRecallCouldTakeIsRefusedAndTold)
{
    const QString rackScene = folders.pcPath(QStringLiteral("Rack.qzs"));
    asRack([&](zctest::CoreMemory& rack) {
        ASSERT_EQ(0u, rack.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-1500}), {4, 0, 0}));
        ASSERT_TRUE(LibSceneTest::ItemFolders::writeSceneFile(rackScene, QStringLiteral("From the rack")));
    });
    const QString damaged = folders.pcPath(QStringLiteral("Damaged.qzs"));
    ASSERT_TRUE(LibSceneTest::ItemFolders::writeSceneFile(damaged, QStringLiteral("Damaged")));
    // Its Mixing image cut in half (and no layout for it): it opens, and no
    // recall could take it.
    ASSERT_TRUE(EditorScene::writeSceneWithHalfItsMixing(QFile::encodeName(damaged).toStdString(),
                                                         QFile::encodeName(damaged).toStdString()));

    dropScenes({rackScene, damaged}, 5);
    // The QZ-RACK's scene is A05, and it is recalled by parameter name.
    EXPECT_EQ(sceneTitle(0, 5), QStringLiteral("From the rack"));
    auto* list = dynamic_cast<MMSFUNC::SceneList*>(sceneList(0));
    ASSERT_NE(list, nullptr);
    MMSFUNC::ListItemHandle a05;
    ASSERT_EQ(list->findItem(&a05, "A05"), 0u);
    HVariant model;
    ASSERT_EQ(list->getValue(a05, "Info/ProductSubName", nullptr, 0, model, 0), 0u);
    EXPECT_STREQ(model.toString(), "QZ-RACK");
    EXPECT_EQ(list->prepareRecall(a05), 0u) << list->getLastRecallFailure();
    ASSERT_EQ(list->getItem(a05)->recall(nullptr, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(folders.memory.get(0, "InputChannel/Fader/Level", {4, 0, 0}).toInt(), -1500);
    // The damaged one stays out, and the user learns why.
    EXPECT_TRUE(sceneEntry(0, 6).empty());
    EXPECT_EQ(filesIn(sceneBank(0), "*.qzs").size(), 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "The scene dropped on A06 was not stored: its Mixing memory is damaged.")});
}

// The scene file's Mixing image with InputChannel/Fader/Level of channel 3
// set to the bytes 0x7FFF (+327.67 dB, far above the +10.00 dB the level
// reaches), as a damaged or hand-edited file holds it.
void cdamSetLevelBytes(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    FILECACHE::MBDF container;
    ASSERT_EQ(0u, container.load(file.constData(), true, nullptr, nullptr));
    bool set = false;
    for (auto it = container.begin(); it != container.end(); ++it) {
        FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block->getKind() != MMSFUNC::kFieldBlockKind || block->getSubName() != "Mixing") {
            continue;
        }
        static const char kPath[] = "InputChannel/Fader/Level";
        const std::uint32_t indices[] = {3, 0};
        set = MMS::imageSetValueByPath(HVariant(std::int32_t{0x7FFF}), const_cast<std::uint8_t*>(block->getBody()),
                                       static_cast<std::uint32_t>(block->getBodySize(false)), nullptr, kPath,
                                       sizeof(kPath) - 1, indices, 2, 0) == 0;
    }
    ASSERT_TRUE(set);
    ASSERT_EQ(0u, container.save(file.constData(), nullptr, nullptr));
}

TEST_F(ConsoleDropsOfAnotherModel, ASceneWithALevelBeyondItsRangeIsTakenAndRecalledAtTheLimitAndTold)
{
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    const QString loud = folders.pcPath(QStringLiteral("Loud.qzs"));
    ASSERT_EQ(0u, folders.memory.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-2000}), {3, 0, 0}));
    ASSERT_TRUE(LibSceneTest::ItemFolders::writeSceneFile(loud, QStringLiteral("Loud")));
    cdamSetLevelBytes(loud);

    dropScenes({loud}, 7);
    EXPECT_EQ(sceneTitle(0, 7), QStringLiteral("Loud"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    auto* list = dynamic_cast<MMSFUNC::ExclusiveSceneList*>(sceneList(0));
    ASSERT_NE(list, nullptr);
    MMSFUNC::ListItemHandle a07;
    ASSERT_EQ(list->findItem(&a07, "A07"), 0u);
    std::string bank;
    list->getPath(bank);
    // The recall the device-control thread makes, without the thread.
    ASSERT_EQ(0u, folders.memory.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-500}), {3, 0, 0}));
    ASSERT_EQ(list->MMSFUNC::ExclusiveSceneList::recall(a07, 0, 0, 0), 0u) << list->getLastRecallFailure();
    // +10.00 dB, the level's maximum: never -inf, never the bytes as they
    // stand.
    EXPECT_EQ(folders.memory.get(0, "InputChannel/Fader/Level", {3, 0, 0}).toInt(), 1000);
    // One line at the drop (the file dropped) and one at the recall (the
    // bank's file), each naming its file and the count.
    const std::vector<std::string> lines = log.linesWith("out of range");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"" + std::string(QFile::encodeName(loud).constData()) +
                            "\": 1 value out of range, set to its limit\n"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("[W] SceneList::recall - SCENE #A07 \"Loud\" from \"" + bank + "/" + a07.getName() +
                                 "\": 1 value out of range, set to its limit\n",
                             0),
              0u)
        << lines[1];
    EXPECT_EQ(log.shownWith("out of range").back(), "SCENE #A07 \"Loud\": 1 value out of range, set to its limit");
}

// A library item's channel blocks name their channel in 8 header bytes
// (kind, then the index big-endian): this one names CH 45.
void cdamMoveToChannel45(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    FILECACHE::MBDF container;
    ASSERT_EQ(0u, container.load(file.constData(), true, nullptr, nullptr));
    for (auto it = container.begin(); it != container.end(); ++it) {
        FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block->getKind() == MMSFUNC::kFieldBlockKind && block->getSubName() != "Preset") {
            std::uint8_t header[8] = {'C', 'H', 0, 0, 0, 0, 0, 44};
            ASSERT_EQ(0u, block->setHeaderData(header, sizeof(header)));
        }
    }
    ASSERT_EQ(0u, container.save(file.constData(), nullptr, nullptr));
}

TEST_F(ConsoleDropsOfAnotherModel, ALibraryItemOfAnotherModelGoesInAndOneOfAChannelTheModelHasNotIsTold)
{
    const QString rackItem = folders.pcPath(QStringLiteral("Rack.qzp"));
    asRack([&](zctest::CoreMemory&) {
        ASSERT_TRUE(LibSceneTest::ItemFolders::writeLibraryFile(rackItem, "CH", QStringLiteral("From the rack")));
    });
    const QString beyond = folders.pcPath(QStringLiteral("Beyond.qzp"));
    ASSERT_TRUE(LibSceneTest::ItemFolders::writeLibraryFile(beyond, "CH", QStringLiteral("Beyond")));
    cdamMoveToChannel45(beyond);

    ZORVAN::ZorvanEditorSortFilterModelQZLib sort(&page);
    ASSERT_EQ(sort.selectBank(0), 0);
    ASSERT_TRUE(sort.dropMimeData(LibSceneTest::pcPayload({rackItem, beyond}).get(), Qt::CopyAction, -1, -1, QModelIndex()));
    QCoreApplication::processEvents();
    EXPECT_EQ(libraryItemsTitled(0, QStringLiteral("From the rack")), 1);
    EXPECT_EQ(libraryItemsTitled(0, QStringLiteral("Beyond")), 0);
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "The library item \"Beyond.qzp\" was not stored: it holds CH 45, which the QZ6 has not.")});
}

}  // namespace

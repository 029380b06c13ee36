/*
 * Checks the item count that SelectedItemLoaderForQZ estimates before a project load, and when
 * that estimate refuses the load. The tests put files into the live library folders, embed others
 * in a project container and pick items through the selector. prepare() then weighs the two sides,
 * and the outcome is read from its return value, getPreCheckResult(), getEstimate() and the
 * notifier's counters. The files are copies of two byte images, one protected and one not, made in
 * SetUp, so hundreds of items cost no more than a file write each.
 */
#include "mmsf_SelectedItemLoaderForQZ.h"
#include "project_config_test_support.h"

#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"
#include "mms_Field.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LoadItemSelectorForQZ.h"
#include "mmsf_ProjectFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <string>

namespace {

using MMSFUNC::SelectedItemLoaderForQZ;

class SelectiveLoaderTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can rely on the folders,
    // both byte images and the project being there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        MMSFUNC::FieldFactory::setDescriptorFolder(ProjectConfigTest::descriptorFolder().c_str());
        MMSFUNC::ProjectFolders::setUserDataPath(dir.path().toUtf8().constData());
        folders = MMSFUNC::ProjectFolders::makeFolderMap();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folders["Library:A"])));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folders["Library:B"])));
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/source"));
        for (int protect = 0; protect < 2; ++protect) {
            libraryBytes[protect] = makeLibraryFile(protect != 0);
            ASSERT_FALSE(libraryBytes[protect].isEmpty());
        }
        ASSERT_EQ(project.create("Project", "QZ", 0, id, sizeof(id)), 0u);
        loader.setFolderMap(folders);
        // Keeps the latest pair of numbers and a call count, so a test can tell one notice from
        // none or from a repeated one.
        loader.setPreCheckNotifier([this](std::uint32_t a, std::uint32_t b) {
            notifiedA = a;
            notifiedB = b;
            ++notified;
        });
        selector.reset(new MMSFUNC::LoadItemSelectorForQZ());
    }
    void TearDown() override
    {
        // Both settings are static and outlive the fixture, while the temporary folder is removed
        // together with dir.
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
        MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
    }
    // A library file holding only its item information.
    QByteArray makeLibraryFile(bool isProtected)
    {
        MMS::Field* info = MMSFUNC::presetInfoFactory.createField("Root", nullptr, false);
        if (info == nullptr) {
            return QByteArray();
        }
        const char* path = "Info/Protect";
        const std::uint32_t indices[5] = {};
        (void)info->setValueByPath(HVariant(std::uint32_t{isProtected ? 1u : 0u}), "Root", path,
                                   static_cast<std::uint32_t>(std::strlen(path)), indices, 5, 0, false, 0, 0, nullptr);
        FILECACHE::MBDF file;
        MMSFUNC::MBDFMMSFieldBlock block;
        const std::string target = dir.path().toStdString() + "/template.qzp";
        // The chain stops at the first step that fails, and a failure comes out as an empty array,
        // which SetUp asserts against. Both images pass through the same template.qzp, so each is
        // read back before the next call overwrites it.
        const bool ok = file.create("Preset", "QZ", 0, id, sizeof(id)) == 0 &&
                        block.initFromField("Preset", info, "Root") == 0 &&
                        file.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block) == 0 &&
                        file.save(target.c_str(), nullptr, nullptr) == 0;
        (void)MMSFUNC::presetInfoFactory.releaseField(&info);
        QFile f(QString::fromStdString(target));
        return ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Numbers are padded to four digits: first 990 and count 5 give L0990.qzp to L0994.qzp.
    // Overlapping ranges in one folder overwrite files instead of adding to the count.
    void addLiveItems(const char* key, int count, bool isProtected, int first = 0)
    {
        for (int i = first; i < first + count; ++i) {
            QFile f(QString::fromStdString(folders[key]) + QString("/L%1.qzp").arg(i, 4, 10, QChar('0')));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(libraryBytes[isProtected ? 1 : 0]);
        }
    }
    // Uses the name pattern of addLiveItems, so the same number on both sides is a name collision.
    // The embedded files are unprotected ones.
    void addProjectFiles(const char* key, int count, int first)
    {
        for (int i = first; i < first + count; ++i) {
            const QString name = QString("L%1.qzp").arg(i, 4, 10, QChar('0'));
            QFile f(dir.path() + "/source/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(libraryBytes[0]);
            // Closing flushes the bytes to disk before the block is set up from this file.
            f.close();
            FILECACHE::MBDFFileBlock block;
            const std::string source = QString(dir.path() + "/source").toStdString();
            ASSERT_EQ(block.setup(key, false, source.c_str(), name.toUtf8().constData(), true, 6, 0, 0), 0u);
            ASSERT_EQ(project.addBlock<FILECACHE::MBDFFileBlock>(FILECACHE::MBDF::npos, block), 0u);
        }
    }

    QTemporaryDir dir;
    MMSFUNC::ProjectFolderMap folders;
    QByteArray libraryBytes[2];
    const std::uint8_t id[16] = {3};
    FILECACHE::MBDF project;
    SelectedItemLoaderForQZ loader;
    std::unique_ptr<MMSFUNC::LoadItemSelectorForQZ> selector;
    std::uint32_t notifiedA = 0;
    std::uint32_t notifiedB = 0;
    int notified = 0;
};

TEST_F(SelectiveLoaderTest, TooManyLibraryItemsAreRefusedBeforeAnythingChanges)
{
    // Live numbers 0 to 994 make 995 items, and the project's 2000 to 2019 collide with none of
    // them. Without overriding, the 990 protected items stay and the 5 unprotected ones give way:
    // 990 + 20 = 1010.
    addLiveItems("Library:A", 990, true);
    addLiveItems("Library:A", 5, false, 990);
    addLiveItems("Library:B", 3, false);
    addProjectFiles("Library:A", 20, 2000);
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kLibraryBankA, 1), 0u);
    ASSERT_EQ(selector->setOverrides(0), 0u);

    EXPECT_FALSE(loader.prepare(&project, nullptr, selector.get(), nullptr));
    // Too many items is not reported as an error code: the result stays 0, and the refusal shows
    // in the return value and the notice.
    EXPECT_EQ(loader.getPreCheckResult(), 0u);
    EXPECT_EQ(loader.getLiveTotal(0), 995u);
    EXPECT_EQ(loader.getEstimate(0), 1010u);
    // Bank B is not selected: its estimate is what it holds.
    EXPECT_EQ(loader.getEstimate(1), 3u);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(notifiedA, 1010u);
    EXPECT_EQ(notifiedB, 3u);

    // Overriding replaces the protected items as well: only the project's 20.
    ASSERT_EQ(selector->setOverrides(1), 0u);
    EXPECT_TRUE(loader.prepare(&project, nullptr, selector.get(), nullptr));
    EXPECT_EQ(loader.getEstimate(0), 20u);
    EXPECT_EQ(notified, 1);
}

TEST_F(SelectiveLoaderTest, ProtectedCollisionsCountOnce)
{
    // Live numbers run from 0 to 984 and project numbers from 975 to 994, so 975 to 984 are on
    // both sides: 985 + 20 - 10 = 995.
    addLiveItems("Library:A", 985, true);
    // Ten project files carry names of protected live items.
    addProjectFiles("Library:A", 20, 975);
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kWholeProject, 1), 0u);
    ASSERT_EQ(selector->setOverrides(0), 0u);
    EXPECT_TRUE(loader.prepare(&project, nullptr, selector.get(), nullptr));
    EXPECT_EQ(loader.getEstimate(0), 995u);
    EXPECT_EQ(notified, 0);

    // Every item picked one by one estimates what the whole project does.
    ASSERT_EQ(selector->setAll(false), 0u);
    ASSERT_EQ(selector->setAll(true), 0u);
    // Switched off after setAll(true), so that the estimate has to come from the single picks.
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kWholeProject, 0), 0u);
    EXPECT_TRUE(loader.prepare(&project, nullptr, selector.get(), nullptr));
    EXPECT_EQ(loader.getEstimate(0), 995u);

    // Nothing picked: the bank keeps what it holds.
    ASSERT_EQ(selector->setAll(false), 0u);
    EXPECT_TRUE(loader.prepare(&project, nullptr, selector.get(), nullptr));
    EXPECT_EQ(loader.getEstimate(0), 985u);
}

TEST_F(SelectiveLoaderTest, MissingFoldersAndAbortRefuseWithoutNotice)
{
    addProjectFiles("Library:B", 2, 0);
    ASSERT_EQ(selector->setItem(MMSFUNC::LoadItemSelectorForQZ::kLibraryBankB, 1), 0u);
    // A raised abort flag ends prepare() with an error code, unlike an overfull bank, which leaves
    // the result at 0.
    FILECACHE::AbortFlag abort{1};
    EXPECT_FALSE(loader.prepare(&project, nullptr, selector.get(), &abort));
    EXPECT_EQ(loader.getPreCheckResult(), 0x80000000u);

    // The copy loses the folder of the selected bank, while the fixture's own map stays whole.
    MMSFUNC::ProjectFolderMap partial = folders;
    partial.erase("Library:B");
    loader.setFolderMap(partial);
    EXPECT_FALSE(loader.prepare(&project, nullptr, selector.get(), nullptr));
    EXPECT_EQ(loader.getPreCheckResult(), 0x80000008u);
    EXPECT_EQ(notified, 0);

    // The extraction itself is refused rather than reported as done.
    EXPECT_EQ(loader.loadSelected("p.qzf", nullptr, &project, nullptr, nullptr, selector.get(), 0), 0x80000000u);
}

}  // namespace

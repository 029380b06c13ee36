// A file of a scene or library bank that cannot be read (cut short by a
// crash or a full disk): the list keeps it, its place counts as taken, it is
// told once (an "[E]" line and a Log screen row naming the place and the
// file), and a store or a copy onto the place sets it aside into Recovery,
// with its name in the line - never deletes it. When it cannot be set aside,
// nothing is stored there and the file stays.
#include "scenes_test_support.h"

#include "mmsf_LibraryItemImplForQZ.h"
#include "project_config_test_support.h"

#include "dbgc_DataLogger.h"
#include "fsw.h"
#include "hlib_debug.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryList.h"
#include "mmsf_SceneList.h"
#include "zv_operation_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using scenetest::SceneMemory;

std::string dbfRead(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

// Cuts the file to a share of its bytes (as a power cut or a full disk can).
void dbfCut(const std::string& path, double share)
{
    const std::string whole = dbfRead(path);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const auto keep = static_cast<qint64>(static_cast<double>(whole.size()) * share);
    ASSERT_EQ(file.write(whole.data(), keep), keep);
}


// The files below folder, by their path below it, with a digest of their
// bytes.
std::map<std::string, std::string> dbfFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    QDirIterator it(QString::fromStdString(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir base(QString::fromStdString(folder));
    while (it.hasNext()) {
        const QString path = it.next();
        files[base.relativeFilePath(path).toStdString()] =
            QCryptographicHash::hash(QByteArray::fromStdString(dbfRead(path.toStdString())), QCryptographicHash::Sha256)
                .toHex()
                .toStdString();
    }
    return files;
}

class DamagedSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, mem.loadResult);
        ASSERT_EQ(0u, log.result);
        ASSERT_TRUE(dir.isValid());
        data = QDir(dir.path()).canonicalPath().toStdString();
        bankA = data + "/SceneList/BankA";
    }
    MMSFUNC::ListItemHandle find(MMSFUNC::SceneList& list, const char* name)
    {
        MMSFUNC::ListItemHandle handle;
        (void)list.findItem(&handle, name);
        return handle;
    }
    // A05 "Encore" and A01 "Other" stored, then A05's file cut to 120,000
    // of its bytes' share; the bank opened again as at the next start. The
    // file's name and its bytes as cut.
    void damageA05(std::unique_ptr<MMSFUNC::SceneList>* reopened, std::string* file, std::string* cut)
    {
        {
            MMSFUNC::SceneList list;
            ASSERT_EQ(0u, list.initialize("BankA", &mem, 0, nullptr, bankA.c_str(), 100, nullptr));
            ASSERT_EQ(0u, list.store("A05", "Encore", "", "", 0, 0, 0, 0));
            ASSERT_EQ(0u, list.store("A01", "Other", "", "", 0, 0, 0, 0));
            list.getFileName(*file, find(list, "A05"));
        }
        ASSERT_FALSE(file->empty());
        dbfCut(bankA + "/" + *file, 120000.0 / 202868.0);
        *cut = dbfRead(bankA + "/" + *file);
        reopened->reset(new MMSFUNC::SceneList());
        ASSERT_EQ(0u, (*reopened)->initialize("BankA", &mem, 0, nullptr, bankA.c_str(), 100, nullptr));
    }

    SceneMemory mem;
    ZvTest::OperationLog log;
    QTemporaryDir dir;
    std::string data;
    std::string bankA;
};

// After the restart the cut scene's place is taken, not empty: the list
// names it damaged with its reason, the file stays in the bank (also through
// the bank's sweep), and it is told once - one "[E]" line and one Log
// screen row naming the place and the file - however often the bank is
// read again.
TEST_F(DamagedSceneTest, ACutSceneIsKeptShownAsTakenAndToldOnce)
{
    std::unique_ptr<MMSFUNC::SceneList> list;
    std::string file;
    std::string cut;
    damageA05(&list, &file, &cut);
    ASSERT_NE(list, nullptr);
    const std::vector<MMSFUNC::DamagedScene> damaged = list->getDamagedScenes();
    ASSERT_EQ(damaged.size(), 1u) << "the damaged scene's place shows as empty";
    EXPECT_EQ(damaged[0].itemName, "A05");
    EXPECT_EQ(damaged[0].fileName, file);
    EXPECT_EQ(damaged[0].reason, "it is cut short or damaged");
    EXPECT_FALSE(find(*list, "A05").isValid());
    EXPECT_TRUE(find(*list, "A01").isValid());
    ASSERT_EQ(0u, list->rescan());
    (void)list->clearGarbageFiles();
    EXPECT_TRUE(dbfRead(bankA + "/" + file) == cut) << "the damaged file changed";
    const std::vector<DBGC::LogRecord> told = log.recordsWith({"cannot read SCENE #A05", file});
    ASSERT_EQ(told.size(), 1u) << "the damaged scene is not told once";
    EXPECT_EQ(told[0].level, DBGC::DBGC_LEVEL_ERROR);
    EXPECT_EQ(told[0].text.compare(0, 4, "[E] "), 0) << told[0].text;
    EXPECT_NE(told[0].text.find(bankA + "/" + file), std::string::npos) << told[0].text;
    EXPECT_EQ(hlib_userTextShown(told[0].userText),
              "Cannot read SCENE #A05 \"" + file + "\": it is cut short or damaged; it is kept");
}

struct DbfOnto {
    const char* name;
    const char* operation;  // the set-aside folder's
    std::function<HResult(MMSFUNC::SceneList&)> run;
};

class DamagedScenePlace : public DamagedSceneTest, public ::testing::WithParamInterface<DbfOnto> {};

// A store or a copy onto the damaged place sets the damaged file aside
// into Recovery (its name and folder told), then the new scene takes the
// place; no bank sweep ever deletes the damaged file.
TEST_P(DamagedScenePlace, SetsTheDamagedFileAsideBeforeItTakesThePlace)
{
    std::unique_ptr<MMSFUNC::SceneList> list;
    std::string file;
    std::string cut;
    damageA05(&list, &file, &cut);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(GetParam().run(*list), 0u);
    const MMSFUNC::ListItemHandle placed = find(*list, "A05");
    ASSERT_TRUE(placed.isValid());
    EXPECT_NE(placed.getName(), file);
    EXPECT_TRUE(list->getDamagedScenes().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(bankA + "/" + file)));
    // (the next start's sweep of the bank)
    MMSFUNC::SceneList again;
    ASSERT_EQ(0u, again.initialize("BankA", &mem, 0, nullptr, bankA.c_str(), 100, nullptr));
    const QStringList aside = QDir(QString::fromStdString(data + "/Recovery")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(aside.size(), 1) << "the damaged scene is nowhere";
    EXPECT_TRUE(aside.first().endsWith(QString::fromUtf8(GetParam().operation))) << aside.first().toStdString();
    const std::string folder = data + "/Recovery/" + aside.first().toStdString();
    EXPECT_TRUE(dbfRead(folder + "/kept/SceneList/BankA/" + file) == cut) << "the set-aside file is not the damaged one";
    EXPECT_NE(dbfRead(folder + "/Read me.txt").find("SCENE #A05"), std::string::npos);
    const std::vector<DBGC::LogRecord> told = log.recordsWith({"set aside the damaged file of SCENE #A05", file});
    ASSERT_EQ(told.size(), 1u);
    // The whole line names the set-aside folder by its whole path; the Log
    // screen's row leads with it below the data folder, whole, before what
    // went (which alone gives way in a narrow row).
    const std::string leaf = aside.first().toStdString();
    EXPECT_NE(told[0].text.find("it is in \"" + data + "/Recovery/" + leaf + "\""), std::string::npos) << told[0].text;
    EXPECT_EQ(hlib_userTextShown(told[0].userText), "Set aside in Recovery/" + leaf + ": SCENE #A05 \"" + file + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, DamagedScenePlace,
    ::testing::Values(
        DbfOnto{"Store", "scene store",
                [](MMSFUNC::SceneList& list) { return list.store("A05", "New", "", "", 0, 0, 0, 0); }},
        DbfOnto{"Copy", "scene copy", [](MMSFUNC::SceneList& list) { return list.copyFrom(&list, "A01", "A05", false); }},
        DbfOnto{"DropThroughTheList", "scene drop",
                [](MMSFUNC::SceneList& list) {
                    // (the manager's drop sets it aside, then names its copy)
                    std::string folder;
                    const HResult r = list.setDamagedSceneAside("A05", "scene drop", &folder);
                    return hlib_failed(r) ? r : list.store("A05", "Dropped", "", "", 0, 0, 0, 0);
                }}),
    [](const ::testing::TestParamInfo<DbfOnto>& row) { return std::string(row.param.name); });

// Where the damaged file cannot be set aside (a plain file named Recovery),
// a store onto its place is refused and changes nothing: the file stays, the
// place stays damaged, no new file is left in the bank, and the line says
// why.
TEST_F(DamagedSceneTest, AStoreThatCannotSetTheDamagedFileAsideIsRefused)
{
    std::unique_ptr<MMSFUNC::SceneList> list;
    std::string file;
    std::string cut;
    damageA05(&list, &file, &cut);
    ASSERT_NE(list, nullptr);
    {
        QFile blocker(QString::fromStdString(data + "/Recovery"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const std::map<std::string, std::string> before = dbfFiles(bankA);
    EXPECT_TRUE(hlib_failed(list->store("A05", "New", "", "", 0, 0, 0, 0)));
    EXPECT_EQ(dbfFiles(bankA), before);
    EXPECT_EQ(list->getDamagedScenes().size(), 1u);
    EXPECT_FALSE(find(*list, "A05").isValid());
    EXPECT_EQ(log.recordsWith({"cannot set aside the damaged file of SCENE #A05", file}).size(), 1u);
}

class DamagedLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(memory.ok);
        ASSERT_EQ(0u, log.result);
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        MMSFUNC::FieldFactory::setDescriptorFolder(ProjectConfigTest::descriptorFolder().c_str());
        MMSFUNC::installSceneRulesForQZ();
        MMSFUNC::installLibraryRulesForQZ();
        data = QDir(dir.path()).canonicalPath().toStdString();
        bankA = data + "/Library/BankA";
    }
    void TearDown() override
    {
        MMSFUNC::setLibraryItemImplMaker(nullptr);
        MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
    }

    QTemporaryDir dir;
    ProjectConfigTest::RealMemory memory;
    ZvTest::OperationLog log;
    std::string data;
    std::string bankA;
};

// A library item cut short stays in the bank and in the list, is told once,
// and a store that replaces it sets it aside into Recovery first.
TEST_F(DamagedLibraryTest, ACutItemIsKeptToldOnceAndSetAsideByAStoreOverIt)
{
    std::string name;
    {
        MMSFUNC::LibraryList list;
        ASSERT_EQ(0u, list.initialize("BankA", &memory, bankA.c_str(), 1000, nullptr));
        MMSFUNC::ListItemHandle stored;
        ASSERT_EQ(0u, list.storeChannelItem(&stored, nullptr, "CH", 1, "Vocal", nullptr, nullptr, nullptr, 0));
        name = stored.getName();
    }
    dbfCut(bankA + "/" + name, 0.5);
    const std::string cut = dbfRead(bankA + "/" + name);
    MMSFUNC::LibraryList list;
    ASSERT_EQ(0u, list.initialize("BankA", &memory, bankA.c_str(), 1000, nullptr));
    ASSERT_EQ(0u, list.rescan());
    ASSERT_EQ(list.getCount(), 1u);
    const std::vector<MMSFUNC::DamagedLibraryItem> damaged = list.getDamagedItems();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].fileName, name);
    EXPECT_EQ(log.recordsWith({"cannot read LIBRARY BankA", name}).size(), 1u);

    const MMSFUNC::ListItemHandle old = list.getHandleByIndex(0);
    MMSFUNC::ListItemHandle stored;
    ASSERT_EQ(0u, list.storeChannelItem(&stored, &old, "CH", 1, "New", nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(list.getDamagedItems().empty());
    const QStringList aside = QDir(QString::fromStdString(data + "/Recovery")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(aside.size(), 1) << "the damaged item is nowhere";
    EXPECT_TRUE(dbfRead(data + "/Recovery/" + aside.first().toStdString() + "/kept/Library/BankA/" + name) == cut)
        << "the set-aside file is not the damaged one";
    const std::vector<DBGC::LogRecord> told = log.recordsWith({"set aside the damaged file of LIBRARY BankA", name});
    ASSERT_EQ(told.size(), 1u);
    const std::string leaf = aside.first().toStdString();
    EXPECT_NE(told[0].text.find("it is in \"" + data + "/Recovery/" + leaf + "\""), std::string::npos) << told[0].text;
    EXPECT_EQ(hlib_userTextShown(told[0].userText),
              "Set aside in Recovery/" + leaf + ": LIBRARY BankA \"" + name + "\"");
}

}  // namespace

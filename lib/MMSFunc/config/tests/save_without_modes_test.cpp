// Saving on a drive or share whose file system keeps no modes, no second
// names and no exclusive rename (FAT and exFAT through FUSE, shares, object
// stores: the fault plan's stand-in, refusing every mode change with each
// of their error numbers): a project save, a scene store and a library item
// store, each new and over what stands, succeed and leave their files whole
// (read back, they hold what was saved), with nothing left beside them.

#include "fsw_faultinject.h"
#include "project_config_test_support.h"
#include "scenes_test_support.h"

#include "ZorvanProductInfo.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_LibraryList.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_SceneList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <string>

namespace {

// One kind of file system: the name appears in the test's name and the error number is what
// refused mode changes answer with.
struct SwmRefusal {
    const char* name;
    int error;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const SwmRefusal& refusal, std::ostream* os) { *os << refusal.name; }

// GoogleTest accepts only letters, digits and underscores in the names, since they become part of
// the test names.
const SwmRefusal kSwmRefusals[] = {
    {"FuseShareRefusingChmod", EPERM},
    {"ObjectStoreMount", EOPNOTSUPP},
    {"FatImageThroughFuse", ENOSYS},
};

// Names below root that a cut or failed save leaves (temporaries, staging
// folders, kept-aside originals).
QStringList swmLeftovers(const std::string& root)
{
    QStringList found;
    // Hidden entries are asked for because names that start with a dot, such as .fsw-copy- ones,
    // would otherwise be passed over on Unix.
    QDirIterator it(QString::fromStdString(root), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.contains(".tmp") || name.contains(".saving") || name.contains(".fsw-copy-") ||
            name.contains(".replaced") || name.contains("Staging")) {
            found << it.filePath();
        }
    }
    return found;
}

class SaveWithoutModes : public ::testing::TestWithParam<SwmRefusal> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A skip in SetUp keeps the test body from running, so no test passes without the refusals
        // it is about.
        if (!fsw_faultInjectionAvailable()) {
            GTEST_SKIP() << "built without fault injection";
        }
        root = dir.path().toStdString();
        // The plan is tied to this test's temporary folder, so the prefix has to be set before the
        // plan is used.
        plan.pathPrefix = root;
        fsw_setNoModesFileSystem(&plan, GetParam().error);
    }
    // The plan is a member of the fixture, so none may stay installed once the fixture is gone.
    void TearDown() override { (void)fsw_installFaultPlan(nullptr); }

    QTemporaryDir dir;
    std::string root;
    fsw_faultPlan plan;
};

TEST_P(SaveWithoutModes, AProjectSaveNewAndOverTheOldFile)
{
    ProjectConfigTest::RealMemory memory;
    ASSERT_TRUE(memory.ok);
    const std::string data = root + "/Data";
    const std::string projects = root + "/Projects";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(projects)));
    MMSFUNC::FieldFactory::setDescriptorFolder(ProjectConfigTest::descriptorFolder().c_str());
    MMSFUNC::ProjectFolders::setUserDataPath(data.c_str());
    MMSFUNC::ProjectFolders::setProductModel("QZ6", 0x56040000u);
    // The product folders are made before the fault plan is in force; the plan is meant for the
    // saves alone.
    for (const auto& folder : MMSFUNC::ProjectFolders::makeFolderMap()) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.second)));
    }
    {
        FswFaultScope scope(&plan);
        for (const char* comment : {"first", "second"}) {
            SCOPED_TRACE(comment);
            // A fresh project object for each pass makes the second save meet a file that it did
            // not write itself.
            MMSFUNC::ProjectFile project;
            ASSERT_EQ(0u, project.initialize(&memory, projects.c_str()));
            EXPECT_EQ(0u, project.save("Show.qzf", comment, "me", nullptr, nullptr, 0, 0));
        }
    }
    // Reading back happens after the fault scope has closed and through a new object, so the
    // values come from the file and not from the saving object.
    MMSFUNC::ProjectFile saved;
    ASSERT_EQ(0u, saved.initialize(&memory, projects.c_str()));
    ASSERT_EQ(0u, saved.open("Show.qzf"));
    HVariant comment;
    ASSERT_EQ(0u, saved.getValue("Info/Comment", nullptr, 0, &comment, 0));
    EXPECT_STREQ("second", comment.toString());
    EXPECT_EQ(0u, saved.load("Show.qzf", nullptr, nullptr, nullptr, 0)) << "the saved file reads whole";
    EXPECT_EQ(swmLeftovers(root), QStringList());
    // The data path and descriptor folder are set through static calls and outlive this test, so
    // they are put back for the tests that follow.
    MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
    MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
}

TEST_P(SaveWithoutModes, ASceneStoreNewAndOverTheStoredScene)
{
    scenetest::SceneMemory memory;
    ASSERT_EQ(0u, memory.loadResult);
    const std::string bank = root + "/SceneList/BankA";
    auto open = [&](MMSFUNC::SceneList& list) {
        ASSERT_EQ(0u, list.initialize("BankA", &memory, 0, nullptr, bank.c_str(), 100, nullptr));
    };
    {
        FswFaultScope scope(&plan);
        MMSFUNC::SceneList list;
        open(list);
        // Both passes store to A01: the first, with -700, creates the scene and the second, with
        // -300, goes over it.
        for (const std::int32_t level : {-700, -300}) {
            SCOPED_TRACE(level);
            ASSERT_EQ(0u, memory.set(0, "InputChannel/Fader/Level", HVariant(level), {1, 0, 0}));
            EXPECT_EQ(0u, list.store("A01", "Stored", "", "", 0, 0, 0, 0));
        }
    }
    // The level is moved to 0 so that the -300 expected below can come only from the stored scene.
    ASSERT_EQ(0u, memory.set(0, "InputChannel/Fader/Level", HVariant(0), {1, 0, 0}));
    MMSFUNC::SceneList reopened;
    open(reopened);
    MMSFUNC::ListItemHandle handle;
    ASSERT_EQ(0u, reopened.findItem(&handle, "A01"));
    ASSERT_EQ(0u, reopened.recall(handle, 0, 0, 0));
    EXPECT_EQ(-300, memory.get(0, "InputChannel/Fader/Level", {1, 0, 0}));
    EXPECT_EQ(swmLeftovers(root), QStringList());
}

TEST_P(SaveWithoutModes, ALibraryItemStoreNewAndReplacingTheItem)
{
    ProjectConfigTest::RealMemory memory;
    ASSERT_TRUE(memory.ok);
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    MMSFUNC::FieldFactory::setDescriptorFolder(ProjectConfigTest::descriptorFolder().c_str());
    MMSFUNC::installSceneRulesForQZ();
    MMSFUNC::installLibraryRulesForQZ();
    const std::string bank = root + "/Library/BankA";
    // Writes the input level of channel 5, the channel that is stored and recalled below.
    auto setLevel = [&](std::int32_t level) {
        ASSERT_FALSE(hlib_failed(memory.set(0, "InputChannel/PEQ/InputLevel", {5, 0, 0, 0}, HVariant(level))));
    };
    MMSFUNC::ListItemHandle stored;
    {
        FswFaultScope scope(&plan);
        MMSFUNC::LibraryList list;
        ASSERT_EQ(0u, list.initialize("BankA", &memory, bank.c_str(), 1000, nullptr));
        setLevel(-900);
        MMSFUNC::ListItemHandle first;
        ASSERT_EQ(0u, list.storeChannelItem(&first, nullptr, "CH", 5, "Vocal", nullptr, nullptr, nullptr, 0));
        setLevel(-600);
        // Passing the first handle asks for that item to be replaced; the count of 1 after
        // reopening shows that no second item was added.
        EXPECT_EQ(0u, list.storeChannelItem(&stored, &first, "CH", 5, "Vocal", nullptr, nullptr, nullptr, 0));
    }
    setLevel(0);
    MMSFUNC::LibraryList reopened;
    ASSERT_EQ(0u, reopened.initialize("BankA", &memory, bank.c_str(), 1000, nullptr));
    EXPECT_EQ(1u, reopened.getCount());
    // The handle came from the closed list, so the item is looked up again by index and its name
    // compared before it is used.
    const MMSFUNC::ListItemHandle item = reopened.getHandleByIndex(stored.getIndex());
    ASSERT_EQ(item.getName(), stored.getName());
    // The item was stored as a whole channel, but the recall asks for its EQ part, which is where
    // the checked input level belongs.
    ASSERT_EQ(0u, reopened.recallChannelItem(item, "CH", 5, "EQ", 0));
    EXPECT_EQ(-600, memory.get(0, "InputChannel/PEQ/InputLevel", {5, 0, 0, 0}).toInt());
    EXPECT_EQ(swmLeftovers(root), QStringList());
    // Takes back the library rules installed above, which would otherwise stay in force for later
    // tests.
    MMSFUNC::setLibraryItemImplMaker(nullptr);
    MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
}

// Each test runs once per row and ends in the row's name, for example
// ASceneStoreNewAndOverTheStoredScene/ObjectStoreMount.
INSTANTIATE_TEST_SUITE_P(FileSystems, SaveWithoutModes, ::testing::ValuesIn(kSwmRefusals),
                         [](const ::testing::TestParamInfo<SwmRefusal>& row) { return std::string(row.param.name); });

}  // namespace

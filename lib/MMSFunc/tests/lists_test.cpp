/*
 * Tests the lists that mirror a folder on disk: FileList with projects (.qzf) and other entries,
 * LibraryList with bank items (.qzp), and the Exclusive wrappers that put a lock around them. Each
 * list is initialized on a temporary folder, then driven through stores, recalls, copies and
 * removals while the tests compare result codes, files on disk and the actions noted by
 * RecordingObserver. Handles tie these together, as each pairs a slot index with a file name.
 * Fault plans disturb single file steps of a store, and second threads show how long a wrapper
 * keeps its lock.
 */
#include "mmsf_Exclusive.h"
#include "mmsf_FileList.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryList.h"
#include "mmsf_ListItemHandle.h"
#include "mmsf_StartRecovery.h"

#include "hlib_variant.h"
#include "fsw_faultinject.h"
#include "mmsf_test_support.h"
#include "project_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace {

// The list is kept as a void pointer because file lists and library lists reach the observer
// through different interfaces. Compare it only with a pointer cast to the same interface first.
struct Action {
    void* list;
    MMSFUNC::ListItemHandle handle;
    int action;
};

// Notes file and library actions in the order they arrive; scene actions are accepted and dropped.
// The vector has no lock of its own, and the tests that start a second thread pass a null
// observer.
class RecordingObserver : public MMSFUNC::ILibraryListObserver {
public:
    HResult onSceneAction(MMSFUNC::ISceneList*, const MMSFUNC::ListItemHandle&, int, int) override { return 0; }
    HResult onLibraryAction(MMSFUNC::ILibraryList* list, const MMSFUNC::ListItemHandle& handle, int action,
                            int) override
    {
        actions.push_back({list, handle, action});
        return 0;
    }
    HResult onFileAction(MMSFUNC::IFileList* list, const MMSFUNC::ListItemHandle& handle, int action, int) override
    {
        actions.push_back({list, handle, action});
        return 0;
    }
    std::vector<Action> actions;
};

// The file is closed when the function returns, so its bytes are on disk for the list to find. A
// failed assertion leaves only this helper; the calling test goes on.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(NumberingTest, NumberedNames)
{
    struct Row {
        const char* in;
        const char* out;
    };
    // A number in parentheses is counted up only if it follows a stem and a space: "x (9)" becomes
    // "x (10)". Letters, empty parentheses or a bare "(3)" are taken as part of the name, so "
    // (2)" is added behind them.
    const Row rows[] = {{"x", "x (2)"},       {"x (2)", "x (3)"},         {"x (9)", "x (10)"},
                        {"x (a)", "x (a) (2)"}, {"x ()", "x () (2)"},       {"(3)", "(3) (2)"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        std::string stem = row.in;
        ASSERT_EQ(0u, MMSFUNC::makeNumberedName(stem));
        EXPECT_EQ(row.out, stem);
    }
    std::string empty;
    EXPECT_EQ(0x80000000u, MMSFUNC::makeNumberedName(empty));
    MMSFUNC::ListItemHandle a(1, "n");
    EXPECT_TRUE(a == MMSFUNC::ListItemHandle(1, "n"));
    // Two default handles are not equal, so comparing with an empty handle is no way to test for
    // one; isValid is.
    EXPECT_FALSE(MMSFUNC::ListItemHandle() == MMSFUNC::ListItemHandle());
}

TEST(LibraryChannelKindTest, LookupsStopAtTheEndRow)
{
    ASSERT_NE(nullptr, MMSFUNC::findLibraryChannelKind(14));
    EXPECT_STREQ("Matrix", MMSFUNC::findLibraryChannelKind(14)->name);
    EXPECT_EQ(6, MMSFUNC::findLibraryChannelKind("MXst")->kindId);
    EXPECT_EQ(nullptr, MMSFUNC::findLibraryChannelKind(12));
    // Names are matched with their exact case: "MXst" is found above, "mxst" is not. A miss gives
    // null for ids and names alike, so check the result before reading the row.
    EXPECT_EQ(nullptr, MMSFUNC::findLibraryChannelKind("mxst"));
    EXPECT_EQ(nullptr, MMSFUNC::findLibraryChannelKind(0));
    for (int i = 0; i < 5; ++i) {
        const std::string name = MMSFUNC::makeItemFileName();
        // A generated name is 32 upper-case hex digits followed by the four characters of ".qzp",
        // 36 in all.
        ASSERT_EQ(36u, name.size());
        EXPECT_EQ(".qzp", name.substr(32));
        EXPECT_EQ(std::string::npos, name.substr(0, 32).find_first_not_of("0123456789ABCDEF"));
        EXPECT_TRUE(MMSFUNC::isValidItemFileName(name));
    }
    // A name is joined to the bank's folder to form a path, so a slash or ".." would lead out of
    // that folder.
    EXPECT_FALSE(MMSFUNC::isValidItemFileName("a/b.qzp"));
    EXPECT_FALSE(MMSFUNC::isValidItemFileName("a?.qzp"));
    EXPECT_FALSE(MMSFUNC::isValidItemFileName(".."));
}

// Gives each test a fresh listed folder and, apart from it, a data folder, so project data doesn't
// turn up as list entries. Lists are locals of the tests and are destroyed before the fixture,
// which keeps the field collection and the observer they point to alive long enough.
class FileListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(log.result, 0u);
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(dataDir.isValid());
        root = dir.path();
        env.reset(new ProjectTest::ProjectEnvironment(dataDir.path()));
    }
    HResult init(MMSFUNC::FileList& list, std::uint32_t max = 500)
    {
        return list.initialize("FileList", &fields, root.toUtf8().constData(), max, false, &observer);
    }
    MmsfTest::LogCapture log;
    QTemporaryDir dir;
    QTemporaryDir dataDir;  // the data folders a project collects
    std::unique_ptr<ProjectTest::ProjectEnvironment> env;
    QString root;
    MmsfTest::TestCollection fields{MmsfTest::backupRows()};
    RecordingObserver observer;
};

TEST_F(FileListTest, EntryKindsAndCaseOfTheProjectExtension)
{
    // The project extension is matched without regard to case here. Bank folders are stricter:
    // LibraryList leaves out an upper-case ".QZP".
    touch(root + "/A.QZF");
    touch(root + "/notes.txt");
    ASSERT_TRUE(QDir(root).mkdir("Sub"));
    MMSFUNC::FileList list;
    ASSERT_EQ(0u, init(list));
    EXPECT_EQ(MMSFUNC::kEntryProject, list.getItemKind(list.getHandleByName("A.QZF")));
    EXPECT_EQ(MMSFUNC::kEntryOther, list.getItemKind(list.getHandleByName("notes.txt")));
    EXPECT_EQ(MMSFUNC::kEntryFolder, list.getItemKind(list.getHandleByName("Sub")));
    // An unknown name gives an invalid handle and no error code, so callers have to ask isValid.
    EXPECT_FALSE(list.getHandleByName("missing").isValid());
    fsw_dateTime t{};
    EXPECT_EQ(0u, list.getItemTimeStamp(list.getHandleByName("notes.txt"), &t, false));
    EXPECT_GE(t.year, 2020);
    // Only a project can be locked; a folder is refused although it is a valid entry of the list.
    EXPECT_EQ(0x80000000u, list.lockProject(list.getHandleByName("Sub")));
}

TEST_F(FileListTest, StoringTheSameNameTwiceNumbersIt)
{
    MMSFUNC::FileList list;
    ASSERT_EQ(0u, init(list));
    MMSFUNC::ListItemHandle first;
    MMSFUNC::ListItemHandle second;
    // The null second handle means that no project is to be replaced, so a taken name gets a
    // number. The name goes in without its extension, and the list adds ".qzf".
    ASSERT_EQ(0u, list.storeProject(&first, nullptr, "x", 7));
    ASSERT_EQ(0u, list.storeProject(&second, nullptr, "x", 7));
    EXPECT_EQ("x.qzf", first.getName());
    EXPECT_EQ("x (2).qzf", second.getName());
    EXPECT_TRUE(QFile::exists(root + "/x.qzf"));
    EXPECT_TRUE(QFile::exists(root + "/x (2).qzf"));
    EXPECT_EQ(second, list.getCurrentHandle());
    // Observer: before and after store with the new name.
    ASSERT_GE(observer.actions.size(), 2u);
    // The last action carries the name the project really got, not the "x" that was asked for.
    EXPECT_EQ(MMSFUNC::kActionAfterStore, observer.actions.back().action);
    EXPECT_EQ("x (2).qzf", observer.actions.back().handle.getName());

    // The stored project loads back into the memory.
    const std::uint32_t idx[2] = {0, 0};
    ASSERT_FALSE(hlib_failed(MmsfTest::setInt(fields.field(0), "InCh/Fader", 77, idx, 2, "Mixing")));
    // flushProject writes the present memory, with the fader at 77, into the project stored
    // earlier. The memory is then set to 1, so only a real load can bring 77 back.
    ASSERT_EQ(0u, list.flushProject(first, nullptr));
    ASSERT_FALSE(hlib_failed(MmsfTest::setInt(fields.field(0), "InCh/Fader", 1, idx, 2, "Mixing")));
    ASSERT_EQ(0u, list.loadProject(first, 0));
    EXPECT_EQ(77, MmsfTest::getInt(fields.field(0), "InCh/Fader", idx, 2, "Mixing"));

    // A copy within the folder gets a numbered name; a move within it is refused.
    MMSFUNC::ListItemHandle copy;
    // A null source list stands for this list's own folder. "x.qzf" and "x (2).qzf" are taken, so
    // the copy becomes number 3.
    ASSERT_EQ(0u, list.copyFileFrom(nullptr, "x.qzf", &copy, false));
    EXPECT_EQ("x (3).qzf", copy.getName());
    EXPECT_EQ(0x80000000u, list.copyFileFrom(nullptr, "x.qzf", &copy, true));
    EXPECT_TRUE(QFile::exists(root + "/x.qzf"));
}

// Mended: a replacing store writes the new project under a temporary name
// first; a failed write keeps the replaced project on disk and in the list.
TEST_F(FileListTest, FailedReplacingStoreKeepsTheReplacedProject)
{
    MMSFUNC::FileList list;
    ASSERT_EQ(0u, init(list));
    MMSFUNC::ListItemHandle old;
    ASSERT_EQ(0u, list.storeProject(&old, nullptr, "song", 0));
    // Keeps the bytes of the first store, since the failed replace must leave the file's content
    // as it was and not just its name.
    const QByteArray before = [&] {
        QFile f(root + "/song.qzf");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    MMSFUNC::ListItemHandle out;
    {
        // Every step on the new project's temporary file fails.
        fsw_faultPlan plan;
        // The prefix matches names that start with ".song.qzf.", the form of the temporary file.
        // Steps on "song.qzf" itself are not hit, so its survival depends on the order of steps in
        // the store.
        plan.pathPrefix = QString(root + "/.song.qzf.").toStdString();
        plan.failAt = 1;
        plan.failAfter = true;
        FswFaultScope scope(&plan);
        // Without the fault hooks the store below would simply succeed and the expected error
        // would never come, so the test is skipped.
        if (!scope.installed()) {
            GTEST_SKIP() << "built without fault injection";
        }
        EXPECT_EQ(0x80000000u, list.storeProject(&out, &old, "song", 0));
    }
    QFile f(root + "/song.qzf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(before, f.readAll());
    EXPECT_EQ(MMSFUNC::kEntryProject, list.getItemKind(old));

    // Without the failure the replace succeeds and keeps the name.
    ASSERT_EQ(0u, list.storeProject(&out, &old, "song", 0));
    EXPECT_EQ("song.qzf", out.getName());
    // If the new project took over the old slot, the old handle still matches it by index and
    // name, so an invalid handle is asked in its place. Otherwise the old handle itself must no
    // longer lead to a project. Either way the answer is kEntryOther, which is also what a handle
    // that finds nothing gets.
    EXPECT_EQ(MMSFUNC::kEntryOther, list.getItemKind(old.getIndex() == out.getIndex() ? MMSFUNC::ListItemHandle() : old));
    // The temporary names start with a dot, so the listing has to include hidden entries to find
    // one left behind.
    EXPECT_TRUE(QDir(root).entryList({QStringLiteral(".song.qzf.*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(FileListTest, RenameOutsideTheProgramIsRemoveThenAdd)
{
    touch(root + "/before.txt");
    MMSFUNC::FileList list;
    ASSERT_EQ(0u, init(list));
    ASSERT_TRUE(list.getHandleByName("before.txt").isValid());
    // Drops the actions from the first listing, so that only those caused by the rename are
    // compared.
    observer.actions.clear();
    ASSERT_TRUE(QFile::rename(root + "/before.txt", root + "/after.txt"));
    // Changes arrive when the list polls; bounded wait for the watcher.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Each round lets the list take in what the watcher has reported so far. The loop ends as soon
    // as the new name is listed, so the 30 seconds are used up only when the change never arrives.
    while (std::chrono::steady_clock::now() < deadline && !list.getHandleByName("after.txt").isValid()) {
        ASSERT_EQ(0u, list.checkModification());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(list.getHandleByName("before.txt").isValid());
    ASSERT_TRUE(list.getHandleByName("after.txt").isValid());
    std::vector<std::string> seen;
    for (const Action& a : observer.actions) {
        // The removal and the addition both arrive as kActionEntrySet, told apart by the name in
        // the handle. The exact comparison also rules out repeats and the reverse order.
        if (a.action == MMSFUNC::kActionEntrySet) {
            seen.push_back(a.handle.getName());
        }
    }
    EXPECT_EQ((std::vector<std::string>{"before.txt", "after.txt"}), seen);
}

// Reuses the folders, fields and observer of FileListTest, but its init opens the bank in the
// subfolder BankA. Tests that plant files there create the folder first; the others leave that to
// the list.
class LibraryListTest : public FileListTest {
protected:
    HResult init(MMSFUNC::LibraryList& list, std::uint32_t max = 1000)
    {
        return list.initialize("BankA", &fields, (root + "/BankA").toUtf8().constData(), max, &observer);
    }
};

TEST_F(LibraryListTest, RemovedSlotIsReusedByTheNextStore)
{
    MMSFUNC::LibraryList list;
    ASSERT_EQ(0u, init(list));
    std::vector<MMSFUNC::ListItemHandle> handles(5);
    for (auto& h : handles) {
        ASSERT_EQ(0u, list.storeItem(&h, nullptr, "ALL", "title", 0));
        EXPECT_EQ(32u + 4u, h.getName().size());
    }
    ASSERT_EQ(0u, list.removeItem(handles[2]));
    EXPECT_FALSE(QFile::exists(root + "/BankA/" + QString::fromStdString(handles[2].getName())));
    // Removing empties the slot without closing the gap: four items remain in five slots and index
    // 2 gives an invalid handle. The items behind it keep their index, so handles already given
    // out for them stay valid.
    EXPECT_EQ(4u, list.getCount());
    EXPECT_EQ(5u, list.getSlotCount());
    EXPECT_FALSE(list.getHandleByIndex(2).isValid());
    MMSFUNC::ListItemHandle next;
    ASSERT_EQ(0u, list.storeItem(&next, nullptr, "ALL", "title", 0));
    // The new item fills the gap at 2. The handle of the removed item now has the index of a used
    // slot but another name, which is why a lookup has to compare both.
    EXPECT_EQ(2, next.getIndex());
    EXPECT_EQ(5u, list.getCount());

    // A handle whose index is right but whose name is another file finds nothing.
    const MMSFUNC::ListItemHandle wrong(1, handles[0].getName());
    EXPECT_EQ(0x80000000u, list.removeItem(wrong));
    EXPECT_EQ(0x80000000u, list.recallItem(wrong, "ALL", 0));
    EXPECT_FALSE(list.isItemOpen(wrong));
    EXPECT_TRUE(list.getItemPath(wrong).empty());
}

TEST_F(LibraryListTest, FullListRefusesAndRescanTakesOnlyLowerCaseExtension)
{
    ASSERT_TRUE(QDir(root).mkpath("BankA"));
    touch(root + "/BankA/upper.QZP");
    touch(root + "/BankA/junk.qzp");
    MMSFUNC::LibraryList list;
    // The limit of 2 is reached in two steps: "junk.qzp" takes one place and the first store the
    // other, so the next store is refused. The junk file counts although its content is no item,
    // because the scan goes by the name.
    ASSERT_EQ(0u, init(list, 2));
    EXPECT_EQ(1u, list.getCount());
    EXPECT_EQ("junk.qzp", list.getHandleByIndex(0).getName());
    MMSFUNC::ListItemHandle h;
    ASSERT_EQ(0u, list.storeItem(&h, nullptr, "ALL", "t", 0));
    observer.actions.clear();
    EXPECT_EQ(0x80000001u, list.storeItem(&h, nullptr, "ALL", "t", 0));
    // A refused store must not announce itself, or an observer would see a "before" action with no
    // "after".
    EXPECT_TRUE(observer.actions.empty());
    // The list is still full, yet the code is not the one for a full list: a missing kind is
    // checked before the space is.
    EXPECT_EQ(0x80000000u, list.storeItem(&h, nullptr, nullptr, "t", 0));
}

// A file in a bank folder whose name the console cannot hold (a backslash)
// is left out of the list with a log line; every other item of the bank
// stays, when the list is built and when it is read again after a change.
TEST_F(LibraryListTest, ANameTheConsoleCannotHoldIsSkippedAndTheOtherItemsStay)
{
    ASSERT_TRUE(QDir(root).mkpath("BankA"));
    std::vector<std::string> expected;
    // Many good names surround the bad one, so a scan that stopped at it would very likely lose
    // some of them, whatever order the folder is read in.
    for (int i = 0; i < 40; ++i) {
        expected.push_back("item" + std::to_string(i) + ".qzp");
        touch(root + "/BankA/" + QString::fromStdString(expected.back()));
    }
    // The file name holds a single backslash, which is an ordinary character in a Linux file name
    // but a separator on Windows.
    touch(root + "/BankA/back\\slash.qzp");
    // Taken before the list is built, so that only log lines written from here on are searched.
    const std::uint32_t logged = MmsfTest::logTotal();
    MMSFUNC::LibraryList list;
    ASSERT_EQ(0u, init(list));
    // Walks the slots and not the item count, because slots may be empty. The names are sorted
    // since slot order need not be name order, and the expected list is sorted in the same way.
    const auto listed = [&list] {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < list.getSlotCount(); ++i) {
            const MMSFUNC::ListItemHandle h = list.getHandleByIndex(static_cast<std::int32_t>(i));
            if (h.isValid()) {
                names.push_back(h.getName());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, listed());
    const auto texts = MmsfTest::logTextsSince(logged);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("back\\slash.qzp") != std::string::npos && t.find("skipped") != std::string::npos;
    }));

    touch(root + "/BankA/\\late.qzp");
    // This name differs from the refused one only by the leading backslash, so it must come in as
    // an entry of its own.
    touch(root + "/BankA/late.qzp");
    ASSERT_EQ(0u, list.rescan());
    expected.push_back("late.qzp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, listed());
}

TEST_F(LibraryListTest, StoreAndRecallRoundTripAndReplace)
{
    MMSFUNC::LibraryList list;
    ASSERT_EQ(0u, init(list));
    const std::uint32_t idx[2] = {3, 1};
    // The fader goes to 640 before the store and to 0 after it, so reading 640 later proves that
    // the recall wrote the memory.
    ASSERT_FALSE(hlib_failed(MmsfTest::setInt(fields.field(2), "InCh/Fader", 640, idx, 2, "Processing")));
    MMSFUNC::ListItemHandle h;
    ASSERT_EQ(0u, list.storeItem(&h, nullptr, "ALL", "t", 0));
    ASSERT_FALSE(hlib_failed(MmsfTest::setInt(fields.field(2), "InCh/Fader", 0, idx, 2, "Processing")));
    // Clears the actions of the store, which leaves exactly the two of the recall to be counted.
    observer.actions.clear();
    ASSERT_EQ(0u, list.recallItem(h, "ALL", 9));
    EXPECT_EQ(640, MmsfTest::getInt(fields.field(2), "InCh/Fader", idx, 2, "Processing"));
    ASSERT_EQ(2u, observer.actions.size());
    EXPECT_EQ(MMSFUNC::kActionBeforeRecall, observer.actions[0].action);
    EXPECT_EQ(MMSFUNC::kActionAfterRecall, observer.actions[1].action);
    EXPECT_EQ(h, observer.actions[1].handle);
    EXPECT_EQ(h, list.getCurrentHandle());

    // The replacing item takes over the replaced item's file, renamed over it
    // only once complete.
    MMSFUNC::ListItemHandle replaced;
    // Passing h as the item to replace keeps both the file name and the count of 1. With a null
    // handle there, the store would have added a second item.
    ASSERT_EQ(0u, list.storeItem(&replaced, &h, "ALL", "t", 0));
    EXPECT_EQ(h.getName(), replaced.getName());
    EXPECT_TRUE(QFile::exists(root + "/BankA/" + QString::fromStdString(replaced.getName())));
    EXPECT_EQ(1u, list.getCount());
}

// A second editor started while a library store carrying the memory goes
// on (where the one-instance guard does not see the first): at each file
// step of the store in turn, the second editor's whole start and its core's
// opening of the bank run. They leave the store's record, its temporaries
// and its staging folder to it, as every record that still runs is left:
// every store succeeds with its item in place, and nothing of them stays.
TEST_F(LibraryListTest, AStoreIsLeftToItselfByASecondEditorsStart)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    const std::string data = dataDir.path().toStdString();
    const std::string bank = QString(root + "/BankA").toStdString();
    MMSFUNC::LibraryList list;
    ASSERT_EQ(0u, init(list));
    // An empty plan fails nothing and only counts the file steps of one undisturbed store. That
    // count sets the number of rounds below, one for each step.
    fsw_faultPlan counting;
    {
        FswFaultScope scope(&counting);
        MMSFUNC::ListItemHandle h;
        ASSERT_EQ(0u, list.storeItem(&h, nullptr, "ALL", "t", 0));
    }
    const std::uint32_t steps = counting.steps.load();
    // Guards against a count so low that the rounds below would prove little.
    ASSERT_GT(steps, 8u);
    struct SecondStart {
        std::uint32_t at = 0;
        bool done = false;
        std::function<void()> run;
        // The plan takes a plain function pointer, so the object comes back through the context
        // pointer. The done flag is set before run is called, which limits the second start to one
        // for each store even if further steps are reported meanwhile.
        static void onStep(void* context, std::uint32_t step, unsigned, const char*)
        {
            auto* self = static_cast<SecondStart*>(context);
            if (step == self->at && !self->done) {
                self->done = true;
                // The plan is there to count the steps of the store, so the file work of the
                // second start is exempted from it.
                const FswFaultExemptScope itsOwnSteps;
                self->run();
            }
        }
    } second;
    // Both results are ignored on purpose: what counts is whether the store that is under way
    // survives the recovery and the second opening of its folder.
    second.run = [&] {
        MMSFUNC::StartFolders folders;
        folders.dataRoot = data;
        folders.editorFolders = {bank};
        folders.recoveryFolder = data + "/Recovery";
        (void)MMSFUNC::recoverAtStart(folders);
        MMSFUNC::LibraryList opened;
        (void)opened.initialize("BankA", &fields, bank.c_str(), 1000, nullptr);
    };
    int failed = 0;
    // Steps count from 1. Each round adds another item to the bank, so the rounds and the first
    // counting store together must fit the list's limit of 1000.
    for (std::uint32_t n = 1; n <= steps; ++n) {
        SCOPED_TRACE("the second start at step " + std::to_string(n));
        fsw_faultPlan plan;
        plan.onStep = &SecondStart::onStep;
        plan.context = &second;
        second.at = n;
        second.done = false;
        MMSFUNC::ListItemHandle h;
        HResult r = 0;
        {
            FswFaultScope scope(&plan);
            r = list.storeItem(&h, nullptr, "ALL", "t", 0);
        }
        // Shows that step n was really reached; without it a shorter store would pass without
        // having been disturbed.
        EXPECT_TRUE(second.done);
        EXPECT_EQ(r, 0u);
        failed += r == 0u ? 0 : 1;
        if (r == 0u) {
            EXPECT_TRUE(QFile::exists(root + "/BankA/" + QString::fromStdString(h.getName())));
        }
    }
    EXPECT_EQ(failed, 0) << "stores of " << steps << " failed";
    // Hidden entries are included because temporaries and staging folders begin with a dot. What
    // remains must be plain ".qzp" items, and exactly as many as the list counts.
    const QStringList left = QDir(root + "/BankA").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : left) {
        EXPECT_TRUE(name.endsWith(QLatin1String(".qzp")) && !name.startsWith(QLatin1Char('.'))) << name.toStdString();
    }
    EXPECT_EQ(list.getCount(), static_cast<std::uint32_t>(left.size()));
    // No store was broken off, so the recovery must have found nothing to put aside and no journal
    // may be left.
    EXPECT_FALSE(QFile::exists(dataDir.filePath(QStringLiteral("Recovery"))));
    EXPECT_TRUE(QDir(dataDir.path()).entryList({QStringLiteral("LibraryStore.journal*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// Stands in for the console's item: records what the front hands over.
struct ForwardedCalls {
    std::string kind;
    std::uint32_t index = 0;
    std::string fileName;
    std::string title;
    std::string comment;
    std::string category;
    std::string owner;
    std::string module;
    // The starting values of source and protection differ from those the test expects, so a call
    // that never arrives can't pass as a correct one.
    int source = -1;
    bool protection = true;
};
// Global because the items are made inside the list, out of the test's reach. It holds the latest
// call only, and a recall leaves the title, comment, category, owner and file name of the last
// store in place.
ForwardedCalls g_listsTestCalls;

class RecordingItemImpl final : public MMSFUNC::ILibraryItemImpl {
public:
    HResult init(const MMSFUNC::FieldCollection*, const char* folder) override
    {
        m_folder = folder != nullptr ? folder : "";
        return 0;
    }
    HResult store(const char* kind, std::uint32_t index, const char* fileName, const char* title,
                  const char* comment, const char* category, const char* ownerName, std::uint8_t source) override
    {
        g_listsTestCalls.kind = kind;
        g_listsTestCalls.index = index;
        g_listsTestCalls.fileName = fileName;
        g_listsTestCalls.title = title;
        // A null text is noted as "<null>", since building a std::string from a null pointer is
        // undefined and the test has to tell null from an empty text.
        g_listsTestCalls.comment = comment != nullptr ? comment : "<null>";
        g_listsTestCalls.category = category != nullptr ? category : "<null>";
        g_listsTestCalls.owner = ownerName != nullptr ? ownerName : "<null>";
        g_listsTestCalls.source = source;
        m_name = fileName;
        // As the console's item does, the store leaves its file.
        QFile file(QString::fromStdString(m_folder + "/" + m_name));
        // Opening for writing creates the file empty, and it closes when the function returns.
        return file.open(QIODevice::WriteOnly) ? 0 : 0x80000000u;
    }
    HResult recallItem(const char* kind, std::uint32_t index, const char* module, MMSFUNC::RecallSafe* protection,
                       std::uint8_t source) override
    {
        g_listsTestCalls.kind = kind != nullptr ? kind : "<null>";
        g_listsTestCalls.index = index;
        g_listsTestCalls.module = module;
        g_listsTestCalls.protection = protection != nullptr;
        g_listsTestCalls.source = source;
        return 0;
    }
    HResult load(const char* fileName, bool) override
    {
        m_name = fileName;
        return 0;
    }
    std::string getFileName() const override { return m_name; }
    HResult getTimeStamp(fsw_dateTime*, bool) const override { return 0x80000000u; }
    HResult getInfo(const char*, const std::uint32_t*, std::uint32_t, HVariant*, int) const override { return 0; }
    HResult setInfo(const char*, const std::uint32_t*, std::uint32_t, const HVariant&, int) override { return 0; }
    HResult setInfoText(const char*, const std::uint32_t*, std::uint32_t, const char*, int) override { return 0; }
    HResult save() override { return 0; }
    HResult removeFile() override { return 0; }
    bool isModified(bool) override { return false; }
    bool isInitialised() const override { return true; }
    bool hasAllData() const override { return false; }
    HResult reload() override { return 0; }
    HResult releaseData() override { return 0; }

private:
    std::string m_folder;
    std::string m_name;
};

// A plain function, as setLibraryItemImplMaker takes its address. It hands out a new item on each
// call.
MMSFUNC::ILibraryItemImpl* makeRecordingItem()
{
    return new RecordingItemImpl();
}

TEST_F(LibraryListTest, ItemsComeFromTheInstalledMaker)
{
    // Resets the maker even when an assertion leaves the test early; otherwise later tests in the
    // same process would get recording items. It is declared before the list, so the reset comes
    // after the list is gone.
    struct MakerGuard {
        ~MakerGuard() { MMSFUNC::setLibraryItemImplMaker(nullptr); }
    } guard;
    MMSFUNC::setLibraryItemImplMaker(&makeRecordingItem);
    MMSFUNC::LibraryList list;
    ASSERT_EQ(0u, init(list));
    MMSFUNC::ListItemHandle h;
    ASSERT_EQ(0u, list.storeChannelItem(&h, nullptr, "STIN", 3, "title", "comment", "cat", "owner", 9));
    EXPECT_EQ("STIN", g_listsTestCalls.kind);
    EXPECT_EQ(3u, g_listsTestCalls.index);
    // The list chooses the file name itself, and the item must get the same one that the returned
    // handle carries.
    EXPECT_EQ(h.getName(), g_listsTestCalls.fileName);
    EXPECT_EQ("title", g_listsTestCalls.title);
    EXPECT_EQ("comment", g_listsTestCalls.comment);
    EXPECT_EQ("cat", g_listsTestCalls.category);
    EXPECT_EQ("owner", g_listsTestCalls.owner);
    EXPECT_EQ(9, g_listsTestCalls.source);
    // The short form: kind and title only.
    ASSERT_EQ(0u, list.storeItem(&h, nullptr, "CH", "short", 4));
    EXPECT_EQ("CH", g_listsTestCalls.kind);
    EXPECT_EQ(0u, g_listsTestCalls.index);
    EXPECT_EQ("<null>", g_listsTestCalls.comment);
    // The 4 given to storeItem does not arrive as the source, which is 0 in the short form. In
    // storeChannelItem the last argument, 9 above, is the source.
    EXPECT_EQ(0, g_listsTestCalls.source);

    ASSERT_EQ(0u, list.recallChannelItem(h, "MX", 7, "EQ", 2));
    EXPECT_EQ("MX", g_listsTestCalls.kind);
    EXPECT_EQ(7u, g_listsTestCalls.index);
    EXPECT_EQ("EQ", g_listsTestCalls.module);
    EXPECT_EQ(2, g_listsTestCalls.source);
    // No library filter is installed in this library's tests.
    EXPECT_FALSE(g_listsTestCalls.protection);
    EXPECT_EQ(0x80000000u, list.resetFilter());
    ASSERT_EQ(0u, list.recallItem(h, "ALL", 5));
    // A plain recall passes "ALL" on as the module and leaves the kind null, whereas a plain store
    // passes its text as the kind.
    EXPECT_EQ("<null>", g_listsTestCalls.kind);
    EXPECT_EQ("ALL", g_listsTestCalls.module);

    // Without the maker the front falls back on the whole-field item again.
    MMSFUNC::setLibraryItemImplMaker(nullptr);
    MMSFUNC::LibraryItem fallback;
    ASSERT_EQ(0u, fallback.create(&fields, list.getFolder().c_str()));
    HVariant value;
    // Before a store or load the fallback item has no contents to read from, so the value is
    // refused.
    EXPECT_EQ(0x80000000u, fallback.getValue("Info/Title", nullptr, 0, &value, 0));
    EXPECT_EQ(0u, fallback.store("CH", 0, "F.qzp", "t", nullptr, nullptr, nullptr, 0));
    // The path is the name as given to store, without the folder passed to create.
    EXPECT_EQ("F.qzp", fallback.getPath());

    // An item that was never created refuses the store and doesn't remember the name either: the
    // path stays empty and not "G.qzp".
    MMSFUNC::LibraryItem empty;
    EXPECT_EQ(0x80000000u, empty.store("CH", 0, "G.qzp", "t", nullptr, nullptr, nullptr, 0));
    EXPECT_EQ("", empty.getPath());
    EXPECT_FALSE(empty.hasContents());
}

TEST_F(LibraryListTest, CopyBetweenBanks)
{
    MMSFUNC::LibraryList a;
    MMSFUNC::LibraryList b;
    ASSERT_EQ(0u, init(a));
    ASSERT_EQ(0u, b.initialize("BankB", &fields, (root + "/BankB").toUtf8().constData(), 1000, nullptr));
    MMSFUNC::ListItemHandle h;
    ASSERT_EQ(0u, a.storeItem(&h, nullptr, "ALL", "t", 0));
    MMSFUNC::ListItemHandle copy;
    // The last argument makes this a move: bank b gains the item and bank a is empty afterwards.
    // The file is looked up by the name in the copy's handle, since the new bank decides what it
    // is called.
    ASSERT_EQ(0u, b.copyItemFrom(&a, h, &copy, true));
    EXPECT_EQ(1u, b.getCount());
    EXPECT_EQ(0u, a.getCount());
    EXPECT_TRUE(QFile::exists(root + "/BankB/" + QString::fromStdString(copy.getName())));
}

TEST_F(FileListTest, WrappersBeforeInitAndTwice)
{
    // Until initialize has succeeded, the wrapper has no list to ask: operations return an error,
    // while queries answer with zero or an invalid handle.
    MMSFUNC::ExclusiveFileList files;
    EXPECT_EQ(0x80000002u, files.rescan());
    EXPECT_EQ(0u, files.getSlotCount());
    EXPECT_FALSE(files.getCurrentHandle().isValid());
    MMSFUNC::RecursiveMutex lock("FileList");
    ASSERT_EQ(0u, files.initialize("FileList", &lock, &fields, root.toUtf8().constData(), 500, false, &observer));
    EXPECT_EQ(0x80000002u,
              files.initialize("FileList", &lock, &fields, root.toUtf8().constData(), 500, false, &observer));

    MMSFUNC::ExclusiveLibraryList bank;
    EXPECT_EQ(0u, bank.getCount());
    EXPECT_EQ(0x80000002u, bank.removeAll());
    // The channel forms go through the wrapper (and its lock) as well.
    MMSFUNC::ListItemHandle none;
    EXPECT_EQ(0x80000002u, bank.storeChannelItem(&none, nullptr, "INPUT", 0, "t", "", "ALL", "", 0));
    EXPECT_EQ(0x80000002u, bank.recallChannelItem(MMSFUNC::ListItemHandle(0, "a.qzp"), "INPUT", 0, "ALL", 0));
    MMSFUNC::RecursiveMutex libLock("LibraryList");
    ASSERT_EQ(0u, bank.initialize("BankA", &libLock, &fields, (root + "/BankA").toUtf8().constData(), 1000,
                                  &observer));
    // A second initialize is refused even with another folder and observer, so a wrapper can't be
    // pointed at a new bank this way.
    EXPECT_EQ(0x80000002u, bank.initialize("BankA", &libLock, &fields, root.toUtf8().constData(), 1000, nullptr));
    // A library action reaches the outer observer with the wrapper as the list.
    MMSFUNC::ListItemHandle h;
    observer.actions.clear();
    ASSERT_EQ(0u, bank.storeItem(&h, nullptr, "ALL", "t", 0));
    ASSERT_FALSE(observer.actions.empty());
    for (const Action& a : observer.actions) {
        // The recorded pointer came in as an ILibraryList. The wrapper is cast to that interface
        // before the void pointer is made, because a base part may lie at another address than the
        // whole object.
        EXPECT_EQ(static_cast<void*>(static_cast<MMSFUNC::ILibraryList*>(&bank)), a.list);
    }
}

TEST_F(FileListTest, LockProjectMakesOtherThreadsWaitUntilFlush)
{
    MMSFUNC::RecursiveMutex lock("FileList");
    MMSFUNC::ExclusiveFileList files;
    ASSERT_EQ(0u, files.initialize("FileList", &lock, &fields, root.toUtf8().constData(), 500, false, nullptr));
    MMSFUNC::ListItemHandle project;
    ASSERT_EQ(0u, files.storeProject(&project, nullptr, "p", 0));

    // The lock stays with this thread after lockProject returns and is given back by flushProject,
    // so each successful lockProject needs its flush.
    ASSERT_EQ(0u, files.lockProject(project));
    std::atomic<bool> released{false};
    std::atomic<bool> sawReleased{false};
    std::promise<void> started;
    std::future<void> startedFuture = started.get_future();
    std::thread other([&] {
        // Tells the test that the thread is running, so that the short wait below is spent on
        // reaching the lock and not on starting up.
        started.set_value();
        (void)files.getSlotCount();
        sawReleased = released.load();
    });
    ASSERT_EQ(std::future_status::ready, startedFuture.wait_for(std::chrono::seconds(10)));
    // Give the other thread time to reach the lock; the verdict does not
    // depend on it: getSlotCount must not finish before the flush.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Has to be set before the flush: the other thread may get through the moment the lock is
    // free, and would then still read false.
    released = true;
    ASSERT_EQ(0u, files.flushProject(project, nullptr));
    other.join();
    EXPECT_TRUE(sawReleased.load());

    // A refused lockProject leaves the lock free for other threads.
    ASSERT_TRUE(QDir(root).mkdir("Folder"));
    ASSERT_EQ(0u, files.rescan());
    EXPECT_EQ(0x80000000u, files.lockProject(files.getHandleByName("Folder")));
    // Asked from another thread because the lock is recursive: this thread would get through even
    // if the refused call had kept it.
    auto count = std::async(std::launch::async, [&] { return files.getSlotCount(); });
    ASSERT_EQ(std::future_status::ready, count.wait_for(std::chrono::seconds(10)));
    EXPECT_GT(count.get(), 0u);
}

// The bank's counterpart of lockProject and flushProject: a successful loadItem keeps the lock
// until saveItem, and a failed one gives it back at once.
TEST_F(LibraryListTest, LoadItemHoldsTheLockUntilSaveItem)
{
    MMSFUNC::RecursiveMutex lock("LibraryList");
    MMSFUNC::ExclusiveLibraryList bank;
    ASSERT_EQ(0u, bank.initialize("BankA", &lock, &fields, (root + "/BankA").toUtf8().constData(), 1000, nullptr));
    MMSFUNC::ListItemHandle h;
    ASSERT_EQ(0u, bank.storeItem(&h, nullptr, "ALL", "t", 0));
    // A failed loadItem leaves the lock free.
    EXPECT_EQ(0x80000000u, bank.loadItem(MMSFUNC::ListItemHandle(5, "none.qzp")));
    // Runs on its own thread, as the recursive lock would not hold up the thread that owns it. The
    // time limit turns a lock left behind into a failed check.
    auto free = std::async(std::launch::async, [&] { return bank.getCount(); });
    ASSERT_EQ(std::future_status::ready, free.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(1u, free.get());

    ASSERT_EQ(0u, bank.loadItem(h));
    std::atomic<bool> released{false};
    std::atomic<bool> sawReleased{false};
    std::thread other([&] {
        (void)bank.getCount();
        sawReleased = released.load();
    });
    // Gives the other thread time to run into the lock. If it comes later it reads true as well,
    // so a slow machine can't make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set before saveItem, so a count that returns while the item is still loaded is caught by
    // reading false.
    released = true;
    ASSERT_EQ(0u, bank.saveItem(h));
    other.join();
    EXPECT_TRUE(sawReleased.load());
}

}  // namespace

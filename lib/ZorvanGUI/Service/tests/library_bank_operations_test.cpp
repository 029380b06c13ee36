// The operations on one library bank over real QZ6 memory and library
// lists in a temporary folder: store, rate, retitle, recall into another
// channel and remove, the texts and keys they refuse, and the header store
// the library lists of the GUI share.
#include "Main/tests/main_screens_test_support.h"
#include "Service/tests/library_lists_test_support.h"

#include "LibraryItemCacheList.h"

#include "fsw_faultinject.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_LibraryItem.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "zv_operation_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ZORVAN::LibraryItemCacheList;

class LibraryBankOperations : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        lists = std::make_unique<LibraryTest::LibraryLists>();
        ASSERT_TRUE(lists->ready);
        ZORVAN::registerLibraryMetaTypes();
    }
    void TearDown() override
    {
        lists.reset();
        MainScreenTest::TearDown();
    }
    std::unique_ptr<LibraryTest::LibraryLists> lists;
};

TEST_F(LibraryBankOperations, StoreRateRetitleRecallAndRemove)
{
    const char* eqA = "/Mixing/InputChannel:2/PEQ:0/Bank:0/BandL:0/Gain:0";
    const char* eqB = "/Mixing/InputChannel:7/PEQ:0/Bank:0/BandL:0/Gain:0";
    write(eqA, HVariant(std::int32_t(450)));
    write(eqB, HVariant(std::int32_t(0)));
    ASSERT_EQ(LibraryItemCacheList::storeNewItem(0, 0, 2, "Lead Vox", "warm", "Vocal"), 0u);
    auto items = lists->items(0);
    ASSERT_EQ(items.size(), 1u);
    const MMSFUNC::ListItemHandle h = items[0];
    EXPECT_EQ(lists->text(0, h, "Info/Title"), QStringLiteral("Lead Vox"));
    EXPECT_EQ(lists->text(0, h, "Info/Category"), QStringLiteral("Vocal"));

    EXPECT_EQ(LibraryItemCacheList::setRating(0, h, 2), 0u);
    EXPECT_EQ(lists->value(0, h, "Info/Rating"), 2);
    EXPECT_EQ(LibraryItemCacheList::setRating(0, h, 5), 0u);
    EXPECT_EQ(lists->value(0, h, "Info/Rating"), 0);

    EXPECT_EQ(LibraryItemCacheList::setLibraryItemInfo(0, h, "Lead 2", "bright", "Others"), 0u);
    EXPECT_EQ(lists->text(0, h, "Info/Title"), QStringLiteral("Lead 2"));
    EXPECT_EQ(lists->text(0, h, "Info/Comment"), QStringLiteral("bright"));
    EXPECT_EQ(lists->text(0, h, "Info/Category"), QStringLiteral("Others"));

    EXPECT_EQ(LibraryItemCacheList::recall(0, h, 0, 7, 0), 0u);
    deliver();
    EXPECT_EQ(read(eqB), 450);

    // Replacing the item: one item, the new title, the rating.
    ASSERT_EQ(LibraryItemCacheList::storeItem(0, h, 0, 2, "Lead 3", "", "Vocal", 3), 0u);
    items = lists->items(0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(lists->text(0, items[0], "Info/Title"), QStringLiteral("Lead 3"));
    EXPECT_EQ(lists->value(0, items[0], "Info/Rating"), 3);
    EXPECT_EQ(LibraryItemCacheList::remove(0, items[0]), 0u);
    EXPECT_TRUE(lists->items(0).empty());
}

TEST_F(LibraryBankOperations, TextsKeysAndHandlesItRefuses)
{
    const MMSFUNC::ListItemHandle none;
    struct Row {
        const char* name;
        const char* title;
        const char* comment;
        std::int32_t type;
        HResult expected;
    };
    const Row rows[] = {
        {"null title", nullptr, "", 0, 0x80000001u},
        {"empty title", "", "", 0, 0x80000001u},
        {"invalid UTF-8", "bad\xC3", "", 0, 0x80000001u},
        {"lone continuation", "x\x80y", "", 0, 0x80000001u},
        {"null comment", "t", nullptr, 0, 0x80000001u},
        {"type 12", "t", "", 12, 0x80000001u},
        {"type -1", "t", "", -1, 0x80000001u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(LibraryItemCacheList::storeNewItem(0, r.type, 0, r.title, r.comment, "Vocal"), r.expected);
        EXPECT_EQ(LibraryItemCacheList::storeItem(1, none, r.type, 0, r.title, r.comment, "Vocal", 0), r.expected);
    }
    EXPECT_TRUE(lists->items(0).empty());
    EXPECT_TRUE(lists->items(1).empty());
    // "%" sequences are kept as they are.
    ASSERT_EQ(LibraryItemCacheList::storeNewItem(1, 0, 0, "50%3 Mix", "%1%2", "Vocal"), 0u);
    const auto items = lists->items(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(lists->text(1, items[0], "Info/Title"), QStringLiteral("50%3 Mix"));

    EXPECT_EQ(LibraryItemCacheList::remove(0, none), 0x80000003u);
    EXPECT_EQ(LibraryItemCacheList::recall(0, none, 0, 0, 0), 0x80000003u);
    EXPECT_EQ(LibraryItemCacheList::recall(1, items[0], 0, 0, 9), 0x80000003u);
    EXPECT_EQ(LibraryItemCacheList::setRating(0, none, 1), 0x80000001u);
    EXPECT_EQ(LibraryItemCacheList::setLibraryItemInfo(1, items[0], "ok", nullptr, "Vocal"), 0x80000001u);

    struct Name {
        std::int32_t key;
        const char* name;
        const char* compact;
    };
    const Name names[] = {{0, "All", "All"},      {2, "Drums", "Drums"},   {9, "----", "----"},
                          {11, "Output", "Output"}, {13, "----", "----"}, {15, "FX RTN", "FXRTN"},
                          {16, "----", "----"},   {-4, "----", "----"},    {1000, "----", "----"}};
    for (const Name& n : names) {
        EXPECT_STREQ(LibraryItemCacheList::libraryCategoryName(n.key), n.name) << n.key;
        EXPECT_STREQ(LibraryItemCacheList::libraryCategoryCompactName(n.key), n.compact) << n.key;
    }
}


// The header store the library views share: a header is kept once read
// from its list (after the list's folder watch was drained) and served
// again without reading the list until the store's folder watch reports a
// change of its file.
class HeaderStore : public LibraryBankOperations {
protected:
    // The title the store gives for the item (read from the list when it
    // keeps none); "(unread)" when the header does not read.
    QString storedTitle(const MMSFUNC::ListItemHandle& h) const
    {
        ZORVAN::LibraryItemCache row;
        row.handle = h;
        return hlib_failed(LibraryItemCacheList::readStoredItemHeader(*lists->list(0), row))
                   ? QStringLiteral("(unread)")
                   : QString::fromUtf8(row.title.toString());
    }
    // Another program writes the item's file anew (a new file renamed over
    // it) with the title.
    void retitleOnDisk(const MMSFUNC::ListItemHandle& h, const char* title) const
    {
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::LibraryItem item;
        ASSERT_EQ(item.create(&fields, lists->list(0)->getFolder().c_str()), 0u);
        ASSERT_EQ(item.open(h.getName().c_str(), true), 0u);
        ASSERT_EQ(item.setValue("Info/Title", nullptr, 0, HVariant(title, static_cast<int>(std::strlen(title)) + 1), 0),
                  0u);
        ASSERT_EQ(item.writeFile(), 0u);
    }
    // The titles of the rows, sorted and joined.
    static QString titlesOf(const LibraryItemCacheList& model)
    {
        QStringList titles;
        for (const ZORVAN::LibraryItemCache& row : model.rows) {
            titles << QString::fromUtf8(row.title.toString());
        }
        titles.sort();
        return titles.join(QLatin1Char(' '));
    }
    static LibraryItemCacheList::TypeFilter inputItems()
    {
        LibraryItemCacheList::TypeFilter filter{};
        filter[ZORVAN::LibraryItemCache::kChTypeCH] = true;
        return filter;
    }
};

// The library screen's update and the manager's reload take the headers the
// store keeps: each item is read from its list once, when the bank's
// operations store it, and again after they write it; a removed one leaves
// the store.
TEST_F(HeaderStore, EachHeaderIsReadFromItsListOnceAndAgainAfterAWrite)
{
    const std::uint64_t before = LibraryItemCacheList::headerReadsFromLists();
    for (const char* title : {"One", "Two", "Three"}) {
        ASSERT_EQ(LibraryItemCacheList::storeNewItem(0, 0, 2, title, "", "Vocal"), 0u);
    }
    EXPECT_EQ(LibraryItemCacheList::headerReadsFromLists(), before + 3);
    EXPECT_EQ(LibraryItemCacheList::storedHeaderCount(), 3u);
    EXPECT_EQ(LibraryItemCacheList::storeBankHeaders(0), 0);

    LibraryItemCacheList screen;
    screen.bank = 0;
    screen.categoryFilter = ZORVAN::LibraryItemCache::kCategoryAllInputs;
    const LibraryItemCacheList::TypeFilter filter = inputItems();
    MMSFUNC::ListItemHandle fresh;
    ASSERT_EQ(screen.update(fresh, &filter, false), 0u);
    ZORVAN::LibraryItemCacheListForManager manager;
    manager.bank = 0;
    ASSERT_EQ(manager.reload(), 0u);
    EXPECT_EQ(titlesOf(screen), QStringLiteral("One Three Two"));
    EXPECT_EQ(titlesOf(manager), QStringLiteral("One Three Two"));
    EXPECT_TRUE(fresh.isValid());
    EXPECT_EQ(LibraryItemCacheList::headerReadsFromLists(), before + 3);

    const MMSFUNC::ListItemHandle h = manager.rows.front().handle;
    const QString old = QString::fromUtf8(manager.rows.front().title.toString());
    ASSERT_EQ(LibraryItemCacheList::setLibraryItemInfo(0, h, "Renamed", "", "Vocal"), 0u);
    ASSERT_EQ(manager.reload(), 0u);
    const QString titles = titlesOf(manager);
    EXPECT_TRUE(titles.contains(QStringLiteral("Renamed")));
    EXPECT_FALSE(titles.contains(old));
    EXPECT_EQ(LibraryItemCacheList::headerReadsFromLists(), before + 4);

    ASSERT_EQ(LibraryItemCacheList::remove(0, h), 0u);
    ASSERT_EQ(manager.reload(), 0u);
    EXPECT_EQ(manager.rows.size(), 2u);
    EXPECT_EQ(LibraryItemCacheList::storedHeaderCount(), 2u);
}

// A file another program changed on disk: the store sees another file,
// drains the list's folder watch (the list reads the file again) and then
// reads the list, so the new header shows at once.
TEST_F(HeaderStore, AHeaderChangedOnDiskByAnotherProgramShowsAtOnce)
{
    ASSERT_EQ(LibraryItemCacheList::storeNewItem(0, 0, 2, "Before", "", "Vocal"), 0u);
    const MMSFUNC::ListItemHandle h = lists->items(0).at(0);
    EXPECT_EQ(storedTitle(h), QStringLiteral("Before"));
    EXPECT_EQ(LibraryItemCacheList::storedHeaderCount(), 1u);

    retitleOnDisk(h, "After");
    EXPECT_EQ(storedTitle(h), QStringLiteral("After"));
    EXPECT_EQ(lists->text(0, h, "Info/Title"), QStringLiteral("After"));

    retitleOnDisk(h, "Again");
    LibraryItemCacheList screen;
    screen.bank = 0;
    screen.categoryFilter = ZORVAN::LibraryItemCache::kCategoryAllInputs;
    const LibraryItemCacheList::TypeFilter filter = inputItems();
    MMSFUNC::ListItemHandle fresh;
    ASSERT_EQ(screen.update(fresh, &filter, false), 0u);
    EXPECT_EQ(titlesOf(screen), QStringLiteral("Again"));
}

// The bytes of the item file at path retitled (as another program writes
// it elsewhere), of the same size when the title has the same length; empty
// when they could not be made.
QByteArray retitledBytes(const QString& path, const char* title)
{
    QTemporaryDir elsewhere;
    const QString name = QFileInfo(path).fileName();
    const QString copy = elsewhere.filePath(name);
    if (!elsewhere.isValid() || !QFile::copy(path, copy)) {
        return QByteArray();
    }
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::LibraryItem item;
    if (hlib_failed(item.create(&fields, elsewhere.path().toUtf8().constData())) ||
        hlib_failed(item.open(name.toUtf8().constData(), true)) ||
        hlib_failed(item.setValue("Info/Title", nullptr, 0, HVariant(title, static_cast<int>(std::strlen(title)) + 1),
                                  0)) ||
        hlib_failed(item.writeFile())) {
        return QByteArray();
    }
    QFile file(copy);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes bytes over the file at path in place (the same inode) and puts its
// modification time back: only its change time can tell it changed.
bool rewriteInPlace(const QString& path, const QByteArray& bytes)
{
    struct stat was {};
    const QByteArray name = path.toUtf8();
    if (::stat(name.constData(), &was) != 0) {
        return false;
    }
    const int fd = ::open(name.constData(), O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
    (void)::close(fd);
    const timespec times[2] = {was.st_atim, was.st_mtim};
    return written && ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}

// Where the store cannot watch the folder it compares file identities, and
// file times are coarse: a file written again in place within the same
// tick, with the same size and its modification time put back, can keep
// its identity. A header whose file changed in the last two seconds is
// therefore never kept, and the new header shows once the list has read it.
TEST_F(LibraryBankOperations, AFileRewrittenInPlaceWithinTheSameSecondIsNotServedStaleWithoutTheWatch)
{
    LibraryItemCacheList::setHeaderStoreWatching(false);
    ASSERT_EQ(LibraryItemCacheList::storeNewItem(0, 0, 2, "Title A", "", "Vocal"), 0u);
    MMSFUNC::ILibraryList* list = lists->list(0);
    const MMSFUNC::ListItemHandle h = lists->items(0).at(0);
    const QString path = QString::fromStdString(list->getFolder() + "/" + h.getName());
    const QByteArray bytes = retitledBytes(path, "Title B");
    ASSERT_EQ(bytes.size(), QFileInfo(path).size());

    ZORVAN::LibraryItemCache row;
    row.handle = h;
    ASSERT_EQ(LibraryItemCacheList::readStoredItemHeader(*list, row), 0u);
    EXPECT_STREQ(row.title.toString(), "Title A");
    EXPECT_EQ(LibraryItemCacheList::storedHeaderCount(), 0u);

    ASSERT_TRUE(rewriteInPlace(path, bytes));
    // The list reads the file again once its folder watch reports it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            (void)list->checkModification();
            return lists->text(0, h, "Info/Title") == QStringLiteral("Title B");
        },
        5000));
    ASSERT_EQ(LibraryItemCacheList::readStoredItemHeader(*list, row), 0u);
    EXPECT_STREQ(row.title.toString(), "Title B");
}

// A kept header goes when the store's folder watch reports its file
// changed, even when the file was written in place within the same second
// with the same size and modification time: the next walk reads the list
// again (which hears of the change through its own watch first).
TEST_F(HeaderStore, AKeptHeaderGoesWhenTheFolderWatchReportsItsFile)
{
    ASSERT_EQ(LibraryItemCacheList::storeNewItem(0, 0, 2, "Title A", "", "Vocal"), 0u);
    const MMSFUNC::ListItemHandle h = lists->items(0).at(0);
    const QString path = QString::fromStdString(lists->list(0)->getFolder() + "/" + h.getName());
    const QByteArray bytes = retitledBytes(path, "Title B");
    ASSERT_EQ(bytes.size(), QFileInfo(path).size());
    EXPECT_EQ(storedTitle(h), QStringLiteral("Title A"));
    ASSERT_EQ(LibraryItemCacheList::storedHeaderCount(), 1u);
    const std::uint64_t reads = LibraryItemCacheList::headerReadsFromLists();
    EXPECT_EQ(storedTitle(h), QStringLiteral("Title A"));
    EXPECT_EQ(LibraryItemCacheList::headerReadsFromLists(), reads);

    ASSERT_TRUE(rewriteInPlace(path, bytes));
    EXPECT_EQ(storedTitle(h), QStringLiteral("Title B"));
    EXPECT_EQ(LibraryItemCacheList::headerReadsFromLists(), reads + 1);
}

}  // namespace

// A store that the disk refuses tells which bank folder and why, on the Log
// screen's operation log, and the bank keeps what it had.
TEST_F(LibraryBankOperations, AStoreTheDiskRefusesNamesTheFolderAndTheReason)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    const std::string folder = lists->list(0)->getFolder();
    ASSERT_FALSE(folder.empty());

    fsw_faultPlan plan;
    fsw_failEveryStepUnder(&plan, folder, FSW_STEP_CREATE | FSW_STEP_WRITE | FSW_STEP_RENAME, FSW_E_DISK_FULL);
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        EXPECT_NE(LibraryItemCacheList::storeNewItem(0, 0, 2, "Lead Vox", "warm", "Vocal"), 0u);
    }
    EXPECT_GT(plan.failures.load(), 0u);
    EXPECT_TRUE(lists->items(0).empty());

    const std::string line = "[E] LibraryItemCacheList::storeItem - cannot store a library item in \"" + folder +
                             "\": ";
    const std::vector<std::string> found = log.linesWith("cannot store a library item");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rfind(line, 0), 0u) << found[0];
    // The reason is the system's, for whichever file of the store failed.
    EXPECT_NE(found[0].find(std::strerror(ENOSPC)), std::string::npos) << found[0];
}

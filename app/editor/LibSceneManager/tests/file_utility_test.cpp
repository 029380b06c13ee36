// The library and scene manager's file utilities (free names, the copy and
// the removal of files and folder trees, the move onto a free name, a new
// folder), held to "a failure leaves the state before" and "a crash at any
// step settles to the state before or after" with the file API's fault
// hook, the records of their changes, and its clipboard and drag payload.

#include "LibSceneManager/ZorvanEditorChangeRecords.h"
#include "LibSceneManager/ZorvanEditorFileClipboard.h"
#include "LibSceneManager/ZorvanEditorFileManagerMimeData.h"
#include "LibSceneManager/ZorvanEditorFileUtility.h"

#include "fcache_AsideJournal.h"
#include "fcache_RecordKind.h"
#include "fcache_RunRecord.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "editor_test_support.h"
#include "project_file_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QApplication>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <regex>
#include <vector>

namespace {

using ZORVAN::ZorvanEditorChangeRecords;
using ZORVAN::ZorvanEditorFileUtility;

QByteArray fuRead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool fuWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

mode_t fuMode(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Every entry below folder with its bytes and mode ("<dir>" for a folder).
QMap<QString, QByteArray> fuTree(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray mode = QByteArray::number(fuMode(path), 8);
        tree.insert(base.relativeFilePath(path),
                    (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? QByteArray("<dir>") : fuRead(path)) + " " +
                        mode);
    }
    return tree;
}

// A tree as text for a failure's message.
std::string fuText(const QMap<QString, QByteArray>& tree)
{
    std::string text;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        text += "  " + it.key().toStdString() + " = " + it.value().toStdString() + "\n";
    }
    return text;
}

class FileUtility : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        // Read-only entries a test left go with the folder.
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            (void)::chmod(QFile::encodeName(it.next()).constData(), 0755);
        }
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    void file(const QString& name, const QByteArray& bytes = "bytes")
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(name)).absolutePath()));
        ASSERT_TRUE(fuWrite(path(name), bytes)) << name.toStdString();
    }
    void folder(const QString& name) { ASSERT_TRUE(QDir().mkpath(path(name))); }

    QTemporaryDir dir;
};

TEST_F(FileUtility, FreeNamesForNewFilesAndFolders)
{
    file(QStringLiteral("Lead.qzp"));
    file(QStringLiteral("Live.take.qzs"));
    file(QStringLiteral("Live (2).qzs"));
    file(QStringLiteral("notes"));
    folder(QStringLiteral("Takes"));
    folder(QStringLiteral("New Folder"));
    folder(QStringLiteral("New Folder (2)"));
    folder(QStringLiteral("Set.v1"));
    const struct {
        const char* name;
        const char* free;
    } rows[] = {
        {"Fresh.qzp", "Fresh.qzp"},
        {"Lead.qzp", "Lead (2).qzp"},
        // Only the last suffix is kept, and the number grows past taken ones.
        {"Live.take.qzs", "Live (3).qzs"},
        {"Takes", "Takes (2)"},
        {"Set.v1", "Set.v1 (2)"},
        // A file without a dot gets the number at its end.
        {"notes", "notes (2)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString name = QString::fromUtf8(row.name);
        ASSERT_TRUE(ZorvanEditorFileUtility::makeUniqueFileName(dir.path(), name));
        EXPECT_EQ(name, QString::fromUtf8(row.free));
    }
    QString folderName = QStringLiteral("New Folder");
    ASSERT_EQ(ZorvanEditorFileUtility::makeUniqueFolderName(dir.path(), folderName), 0u);
    EXPECT_EQ(folderName, QStringLiteral("New Folder (3)"));
    // A file in the way counts as well: mkdir would fail on it.
    folderName = QStringLiteral("notes");
    ASSERT_EQ(ZorvanEditorFileUtility::makeUniqueFolderName(dir.path(), folderName), 0u);
    EXPECT_EQ(folderName, QStringLiteral("notes (2)"));
    QString empty;
    EXPECT_FALSE(ZorvanEditorFileUtility::makeUniqueFileName(dir.path(), empty));
    EXPECT_NE(ZorvanEditorFileUtility::makeUniqueFolderName(dir.path(), empty), 0u);
}

// The one-pass listing gives what QDir gives with the PC pane's filters
// (AllDirs, Files, NoDotAndDotDot, NoSymLinks and the name filters) over
// every kind of entry: folders whatever their names, files matched without
// regard to case (letters beyond ASCII that fold onto the pattern's
// included), never links (to files, to folders, dangling), hidden entries
// or special files, and names with a line's end, which QDir's wildcard
// does not reach over. An unreadable or missing folder lists nothing.
TEST_F(FileUtility, AFolderIsListedAsQDirListsItWithThePanesFilters)
{
    for (const char* name : {"a.qzp", "B.QZP", "c.qzf", "d.txt", "noext", "Item1.qzp", "Item12.qzp", "e.qzs",
                             "f.qz\xc5\xbf", "g.qz\xe2\x84\xaa", ".hidden.qzp", "two.dots.qzp", "line\n.qzp",
                             "line.qzp\n", "[x].qzp", "sp ace.QzF"}) {
        ASSERT_NO_FATAL_FAILURE(file(QString::fromUtf8(name)));
    }
    ASSERT_NO_FATAL_FAILURE(file(QStringLiteral("Sub/in.qzp")));
    folder(QStringLiteral("Sub.qzp"));
    folder(QStringLiteral(".hiddenFolder"));
    const auto at = [this](const char* name) { return QFile::encodeName(path(QLatin1String(name))); };
    ASSERT_EQ(::symlink(at("a.qzp").constData(), at("link.qzp").constData()), 0);
    ASSERT_EQ(::symlink(at("Sub").constData(), at("linkFolder").constData()), 0);
    ASSERT_EQ(::symlink(at("gone.qzp").constData(), at("dead.qzp").constData()), 0);
    ASSERT_EQ(::mkfifo(at("pipe.qzp").constData(), 0600), 0);

    const auto listed = [](const QString& folder, const QStringList& filters) {
        QStringList names;
        for (const ZorvanEditorFileUtility::ListedEntry& entry :
             ZorvanEditorFileUtility::listFolder(folder, filters)) {
            names << (entry.folder ? QStringLiteral("folder ") : QStringLiteral("file ")) + entry.name;
        }
        names.sort();
        return names;
    };
    const auto byQDir = [](const QString& folder, const QStringList& filters) {
        QDir listing(folder);
        listing.setNameFilters(filters);
        listing.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        QStringList names;
        for (const QFileInfo& info : listing.entryInfoList()) {
            names << (info.isDir() ? QStringLiteral("folder ") : QStringLiteral("file ")) + info.fileName();
        }
        names.sort();
        return names;
    };
    const QStringList filterLists[] = {
        {QStringLiteral("*.qzp"), QStringLiteral("*.qzf")},
        {QStringLiteral("*.qzs"), QStringLiteral("*.qzf")},
        {QStringLiteral("*.QZK")},
        {QStringLiteral("Item?.qzp"), QStringLiteral("*.txt")},
        {QStringLiteral("[x].qzp")},
        {QStringLiteral("*")},
        {},
    };
    for (const QStringList& filters : filterLists) {
        SCOPED_TRACE(filters.join(QLatin1Char(' ')).toStdString());
        const QStringList expected = byQDir(dir.path(), filters);
        EXPECT_EQ(listed(dir.path(), filters), expected);
        EXPECT_TRUE(expected.contains(QStringLiteral("folder Sub")));
    }
    EXPECT_TRUE(listed(dir.path(), {QStringLiteral("*.qzp")}).contains(QStringLiteral("file B.QZP")));
    EXPECT_TRUE(listed(path(QStringLiteral("missing")), {}).isEmpty());
    EXPECT_EQ(listed(path(QStringLiteral("Sub")), {}), QStringList{QStringLiteral("file in.qzp")});
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("Sub"))).constData(), 0), 0);
    // (An account that reads every folder still reads it.)
    if (::access(QFile::encodeName(path(QStringLiteral("Sub"))).constData(), R_OK) != 0) {
        EXPECT_TRUE(listed(path(QStringLiteral("Sub")), {}).isEmpty());
    }
}

TEST_F(FileUtility, FolderTreesAreCopiedWholeAndMergedIntoExistingOnes)
{
    file(QStringLiteral("src/a.qzp"), "a");
    file(QStringLiteral("src/.hidden"), "h");
    file(QStringLiteral("src/sub/b.qzs"), "b");
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("src/sub/b.qzs"))).constData(), 0444), 0);
    const QString src = path(QStringLiteral("src"));
    ASSERT_TRUE(ZorvanEditorFileUtility::copyPathRecursively(src, path(QStringLiteral("copy"))));
    EXPECT_EQ(fuTree(path(QStringLiteral("copy"))), fuTree(path(QStringLiteral("src"))));

    // Into an existing folder: its read-only file of the same name is
    // replaced, its other files stay.
    file(QStringLiteral("dst/sub/b.qzs"), "old");
    file(QStringLiteral("dst/keep.txt"), "keep");
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("dst/sub/b.qzs"))).constData(), 0444), 0);
    ASSERT_TRUE(ZorvanEditorFileUtility::copyPathRecursively(src, path(QStringLiteral("dst"))));
    EXPECT_EQ(fuRead(path(QStringLiteral("dst/sub/b.qzs"))), QByteArray("b"));
    EXPECT_EQ(fuRead(path(QStringLiteral("dst/keep.txt"))), QByteArray("keep"));
    EXPECT_EQ(fuRead(path(QStringLiteral("dst/.hidden"))), QByteArray("h"));

    // Never into itself.
    const auto before = fuTree(dir.path());
    EXPECT_FALSE(ZorvanEditorFileUtility::copyPathRecursively(src, path(QStringLiteral("src/sub/inner"))));
    EXPECT_FALSE(ZorvanEditorFileUtility::copyPathRecursively(src, src));
    EXPECT_EQ(fuTree(dir.path()), before);
}

TEST_F(FileUtility, ALinkToAFolderInsideATreeIsNeverFollowed)
{
    file(QStringLiteral("src/a.qzp"), "a");
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("src"))).constData(),
                        QFile::encodeName(path(QStringLiteral("src/loop"))).constData()),
              0);
    const auto before = fuTree(dir.path());
    const QString src = path(QStringLiteral("src"));
    EXPECT_FALSE(ZorvanEditorFileUtility::copyPathRecursively(src, path(QStringLiteral("copy"))));
    EXPECT_EQ(fuTree(dir.path()), before);
}

// A copy that fails (full disk, unreadable source) must leave the user's
// file at the destination: it is replaced only by a complete copy.
TEST_F(FileUtility, AFailedCopyOverAFileLeavesTheOldFile)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    file(QStringLiteral("in/Lead.qzp"), "new");
    file(QStringLiteral("out/Lead.qzp"), "the user's");
    for (mode_t mode : {mode_t(0644), mode_t(0444)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("out/Lead.qzp"))).constData(), mode), 0);
        const auto before = fuTree(path(QStringLiteral("out")));
        fsw_faultPlan plan;
        plan.kinds = FSW_STEP_COPY;
        plan.failAt = 1;
        {
            FswFaultScope scope(&plan);
            ASSERT_TRUE(scope.installed());
            EXPECT_FALSE(ZorvanEditorFileUtility::copyPathRecursively(path(QStringLiteral("in/Lead.qzp")),
                                                                      path(QStringLiteral("out/Lead.qzp"))));
        }
        EXPECT_EQ(plan.failures.load(), 1u);
        EXPECT_EQ(fuTree(path(QStringLiteral("out"))), before);
    }
    // Without the fault the copy replaces the read-only file.
    EXPECT_TRUE(ZorvanEditorFileUtility::copyPathRecursively(path(QStringLiteral("in/Lead.qzp")),
                                                             path(QStringLiteral("out/Lead.qzp"))));
    EXPECT_EQ(fuRead(path(QStringLiteral("out/Lead.qzp"))), QByteArray("new"));
}

// The fault hook over each step of the copy of a tree, of the removal of
// one and of moves: each run ends in the state before (with false) or the
// state after (with true).
void fuFile(const QString& root, const QString& name, const QByteArray& bytes, mode_t mode = 0644)
{
    const QString path = QDir(root).filePath(name);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(fuWrite(path, bytes));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void fuUnlock(const QString& root)
{
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        (void)::chmod(QFile::encodeName(it.next()).constData(), 0755);
    }
}

// A run's state: after (it answered true) or before (false); with
// partial, a failed run may also have stopped on the way (every entry it
// left as before, every entry of after there).
void fuExpectBeforeOrAfter(const QMap<QString, QByteArray>& left, const QMap<QString, QByteArray>& before,
                           const QMap<QString, QByteArray>& after, bool result, bool partial)
{
    if (result || !partial) {
        EXPECT_EQ(left, result ? after : before) << (result ? "after" : "before") << "; left:\n" << fuText(left);
        return;
    }
    for (auto it = left.begin(); it != left.end(); ++it) {
        EXPECT_EQ(before.value(it.key()), it.value()) << it.key().toStdString() << "; left:\n" << fuText(left);
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        EXPECT_EQ(left.value(it.key()), it.value()) << it.key().toStdString() << "; left:\n" << fuText(left);
    }
}

TEST(FileUtilityFaults, EveryFailedStepLeavesTheStateBeforeOrAfter)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    struct Case {
        const char* name;
        std::function<void(const QString&)> prepare;
        std::function<bool(const QString&)> run;
        const char* mount = nullptr;  // a folder that stands for another file system
        // A failed run may also stop on the way from the state before to the
        // state after (a removal that fails part-way keeps what was not yet
        // removed).
        bool partial = false;
    };
    const auto at = [](const QString& root, const char* name) { return QDir(root).filePath(QString::fromUtf8(name)); };
    const std::vector<Case> cases = {
        {"copy a tree to a new name",
         [](const QString& root) {
             fuFile(root, QStringLiteral("src/a.qzp"), "a");
             fuFile(root, QStringLiteral("src/sub/b.qzs"), "b", 0444);
             ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("target")));
         },
         [&](const QString& root) {
             return ZorvanEditorFileUtility::copyPathRecursively(at(root, "src"), at(root, "target/src"));
         }},
        {"copy a file over a read-only one",
         [](const QString& root) {
             fuFile(root, QStringLiteral("a.qzp"), "new");
             fuFile(root, QStringLiteral("target/a.qzp"), "old", 0444);
         },
         [&](const QString& root) {
             return ZorvanEditorFileUtility::copyPathRecursively(at(root, "a.qzp"), at(root, "target/a.qzp"));
         }},
        {"remove a read-only file",
         [](const QString& root) { fuFile(root, QStringLiteral("target/a.qzp"), "a", 0444); },
         [&](const QString& root) { return ZorvanEditorFileUtility::removePath(at(root, "target/a.qzp")); }},
        {"remove a folder tree",
         [](const QString& root) {
             fuFile(root, QStringLiteral("target/tree/a.qzp"), "a", 0444);
             fuFile(root, QStringLiteral("target/tree/sub/.hidden"), "h");
             fuFile(root, QStringLiteral("target/kept.qzp"), "kept");
         },
         [&](const QString& root) { return ZorvanEditorFileUtility::removePath(at(root, "target/tree")); },
         nullptr, true},
        {"move a folder onto a free name",
         [](const QString& root) {
             fuFile(root, QStringLiteral("target/src/a.qzp"), "a");
             ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("target/dst")));
         },
         [&](const QString& root) {
             return ZorvanEditorFileUtility::movePath(at(root, "target/src"), at(root, "target/dst/src"));
         }},
        {"move a folder to another file system",
         [](const QString& root) {
             fuFile(root, QStringLiteral("target/src/a.qzp"), "a");
             fuFile(root, QStringLiteral("target/src/sub/b.qzs"), "b", 0444);
             ASSERT_EQ(::symlink("a.qzp", QFile::encodeName(QDir(root).filePath(QStringLiteral("target/src/link")))
                                              .constData()),
                       0);
             ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("target/mnt")));
         },
         [&](const QString& root) {
             return ZorvanEditorFileUtility::movePath(at(root, "target/src"), at(root, "target/mnt/src"));
         },
         "target/mnt"},
        {"move a console item to the PC",
         [](const QString& root) {
             fuFile(root, QStringLiteral("bank/Lead.qzp"), "lead");
             ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("pc")));
         },
         [&](const QString& root) {
             // (its list's removal: the deletion of its file)
             return ZorvanEditorFileUtility::moveOutOfConsoleBank(
                 at(root, "bank/Lead.qzp"), at(root, "pc/Lead.qzp"),
                 [](const QString& item) { return hlib_succeeded(fsw_deleteFile(QFile::encodeName(item).constData())); });
         }},
        {"move a read-only file to another file system",
         [](const QString& root) {
             fuFile(root, QStringLiteral("target/a.qzp"), "a", 0444);
             ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("target/mnt")));
         },
         [&](const QString& root) {
             return ZorvanEditorFileUtility::movePath(at(root, "target/a.qzp"), at(root, "target/mnt/a.qzp"));
         },
         "target/mnt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state after, and the number of steps, from a run without fault.
        QMap<QString, QByteArray> before;
        QMap<QString, QByteArray> after;
        std::uint32_t steps = 0;
        {
            QTemporaryDir clean;
            ASSERT_TRUE(clean.isValid());
            c.prepare(clean.path());
            before = fuTree(clean.path());
            fsw_faultPlan counter;
            counter.mountPoint = c.mount != nullptr ? at(clean.path(), c.mount).toStdString() : std::string();
            {
                FswFaultScope scope(&counter);
                ASSERT_TRUE(scope.installed());
                ASSERT_TRUE(c.run(clean.path()));
            }
            after = fuTree(clean.path());
            steps = counter.steps.load();
            fuUnlock(clean.path());
        }
        ASSERT_NE(after, before);
        ASSERT_GT(steps, 0u);
        for (std::uint32_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE(n);
            QTemporaryDir fresh;
            ASSERT_TRUE(fresh.isValid());
            c.prepare(fresh.path());
            fsw_faultPlan plan;
            plan.failAt = n;
            plan.mountPoint = c.mount != nullptr ? at(fresh.path(), c.mount).toStdString() : std::string();
            bool result = false;
            {
                FswFaultScope scope(&plan);
                result = c.run(fresh.path());
            }
            EXPECT_EQ(plan.failures.load(), 1u);
            fuExpectBeforeOrAfter(fuTree(fresh.path()), before, after, result, c.partial);
            fuUnlock(fresh.path());
        }
        // With the records of the changes: a step that fails leaves the
        // same, and what its record settles to is what stands. A crash at a
        // step (that step and every later one fail, the way back's
        // included, as when the program dies there) leaves a state that its
        // record settles to the state before or after, with nothing of the
        // record left.
        std::uint32_t recordedSteps = 0;
        {
            QTemporaryDir clean;
            QTemporaryDir records;
            ASSERT_TRUE(clean.isValid() && records.isValid());
            const std::string saved = FILECACHE::runRecordFolder();
            FILECACHE::setRunRecordFolder(QFile::encodeName(records.path()).toStdString() + "/records");
            c.prepare(clean.path());
            fsw_faultPlan counter;
            counter.mountPoint = c.mount != nullptr ? at(clean.path(), c.mount).toStdString() : std::string();
            {
                FswFaultScope scope(&counter);
                EXPECT_TRUE(c.run(clean.path()));
            }
            EXPECT_EQ(fuTree(clean.path()), after);
            recordedSteps = counter.steps.load();
            FILECACHE::setRunRecordFolder(saved);
            fuUnlock(clean.path());
        }
        for (const bool crash : {false, true}) {
            for (std::uint32_t n = 1; n <= recordedSteps; ++n) {
                SCOPED_TRACE(std::string(crash ? "a crash at recorded step " : "recorded step ") + std::to_string(n));
                QTemporaryDir fresh;
                QTemporaryDir records;
                ASSERT_TRUE(fresh.isValid() && records.isValid());
                const std::string saved = FILECACHE::runRecordFolder();
                const QString recordFolder = QDir(records.path()).filePath(QStringLiteral("records"));
                FILECACHE::setRunRecordFolder(QFile::encodeName(recordFolder).toStdString());
                c.prepare(fresh.path());
                fsw_faultPlan plan;
                plan.failAt = n;
                plan.failAfter = crash;
                plan.mountPoint = c.mount != nullptr ? at(fresh.path(), c.mount).toStdString() : std::string();
                bool result = false;
                {
                    FswFaultScope scope(&plan);
                    result = c.run(fresh.path());
                }
                const QMap<QString, QByteArray> left = fuTree(fresh.path());
                if (!crash) {
                    fuExpectBeforeOrAfter(left, before, after, result, c.partial);
                }
                {
                    // (the next start: the mount point's stand-in stays)
                    fsw_faultPlan start;
                    start.mountPoint = plan.mountPoint;
                    FswFaultScope scope(&start);
                    EXPECT_TRUE(ZorvanEditorFileUtility::settleCutShortChanges());
                }
                const QMap<QString, QByteArray> settled = fuTree(fresh.path());
                if (crash) {
                    EXPECT_TRUE(settled == before || settled == after) << "left:\n"
                                                                       << fuText(left) << "settled:\n"
                                                                       << fuText(settled);
                } else {
                    EXPECT_EQ(settled, left);
                }
                EXPECT_TRUE(QDir(recordFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
                    << QDir(recordFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
                FILECACHE::setRunRecordFolder(saved);
                fuUnlock(fresh.path());
            }
        }
    }
}

// Removing a file never makes it writable for others: a writable file is
// deleted as it is, a read-only one gets its owner's write permission alone
// for the deletion, and a deletion that fails leaves the mode as it was.
TEST_F(FileUtility, RemovalNeverOpensAFileToOthers)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    struct Seen {
        mode_t mode = 0;
    };
    for (mode_t mode : {mode_t(0644), mode_t(0444), mode_t(0400), mode_t(0600)}) {
        SCOPED_TRACE(mode);
        const QString target = path(QStringLiteral("a.qzp"));
        file(QStringLiteral("a.qzp"));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
        Seen seen;
        fsw_faultPlan plan;
        plan.kinds = FSW_STEP_DELETE;
        plan.context = &seen;
        plan.onStep = [](void* context, std::uint32_t, unsigned, const char* p) {
            struct stat st {};
            if (::lstat(p, &st) == 0) {
                static_cast<Seen*>(context)->mode = st.st_mode & 07777;
            }
        };
        plan.failAt = 1;
        {
            FswFaultScope scope(&plan);
            EXPECT_FALSE(ZorvanEditorFileUtility::removePath(target));
        }
        EXPECT_EQ(seen.mode & (S_IWGRP | S_IWOTH), 0u) << std::oct << seen.mode;
        EXPECT_EQ(seen.mode, mode | S_IWUSR) << std::oct << seen.mode;
        EXPECT_EQ(fuMode(target), mode);
        plan.failAt = 0;
        plan.reset();
        {
            FswFaultScope scope(&plan);
            EXPECT_TRUE(ZorvanEditorFileUtility::removePath(target));
        }
        EXPECT_EQ(seen.mode & (S_IWGRP | S_IWOTH), 0u) << std::oct << seen.mode;
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST_F(FileUtility, RemovalTakesTreesWithReadOnlyFilesAndNeverFollowsLinks)
{
    file(QStringLiteral("outside/kept.qzp"), "kept");
    file(QStringLiteral("tree/a.qzp"));
    file(QStringLiteral("tree/sub/.hidden"));
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("tree/a.qzp"))).constData(), 0444), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("outside"))).constData(),
                        QFile::encodeName(path(QStringLiteral("tree/sub/link"))).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("outside/kept.qzp"))).constData(),
                        QFile::encodeName(path(QStringLiteral("filelink"))).constData()),
              0);
    EXPECT_TRUE(ZorvanEditorFileUtility::removePath(path(QStringLiteral("tree"))));
    EXPECT_TRUE(ZorvanEditorFileUtility::removePath(path(QStringLiteral("filelink"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("tree"))));
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("filelink"))).isSymLink());
    EXPECT_EQ(fuRead(path(QStringLiteral("outside/kept.qzp"))), QByteArray("kept"));
    EXPECT_FALSE(ZorvanEditorFileUtility::removePath(path(QStringLiteral("gone"))));
}

TEST_F(FileUtility, AMoveNeverReplacesAnEntry)
{
    file(QStringLiteral("a.qzp"), "a");
    file(QStringLiteral("b.qzp"), "b");
    EXPECT_FALSE(ZorvanEditorFileUtility::movePath(path(QStringLiteral("a.qzp")), path(QStringLiteral("b.qzp"))));
    EXPECT_EQ(fuRead(path(QStringLiteral("b.qzp"))), QByteArray("b"));
    EXPECT_TRUE(ZorvanEditorFileUtility::movePath(path(QStringLiteral("a.qzp")), path(QStringLiteral("c.qzp"))));
    EXPECT_EQ(fuRead(path(QStringLiteral("c.qzp"))), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a.qzp"))));
}

// A move to another file system below root/mnt (mounted there, or the
// file API's stand-in for a mount when standIn): links go as links, modes
// with their entries, and a source that cannot be removed is whole again
// with no copy left.
void fuMovesAcross(const QString& root, bool standIn)
{
    const QString mnt = QDir(root).filePath(QStringLiteral("mnt"));
    const QString out = QDir(root).filePath(QStringLiteral("out"));
    const QString src = QDir(mnt).filePath(QStringLiteral("src"));
    ASSERT_TRUE(QDir().mkpath(out));
    fuFile(mnt, QStringLiteral("src/a.qzp"), "a");
    fuFile(mnt, QStringLiteral("src/sub/b.qzs"), "b", 0444);
    fuFile(mnt, QStringLiteral("single.qzp"), "single", 0444);
    ASSERT_EQ(::symlink("a.qzp", QFile::encodeName(QDir(src).filePath(QStringLiteral("link"))).constData()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(QDir(src).filePath(QStringLiteral("sub"))).constData(), 0750), 0);
    const LibSceneTest::FolderState before = LibSceneTest::folderStateOf(src);
    const LibSceneTest::EntryState single = LibSceneTest::entryStateOf(QDir(mnt).filePath(QStringLiteral("single.qzp")));
    const auto sameButInodes = [](const LibSceneTest::FolderState& a, const LibSceneTest::FolderState& b) {
        if (a.keys() != b.keys()) {
            return false;
        }
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!it.value().sameButInode(b.value(it.key()))) {
                return false;
            }
        }
        return true;
    };
    const std::string mountPoint = standIn ? mnt.toStdString() : std::string();

    // The removal of the source fails at its second deletion, after the
    // first took a file: that file is copied back and the copy goes.
    {
        fsw_faultPlan plan;
        plan.kinds = FSW_STEP_DELETE;
        plan.pathPrefix = src.toStdString() + "/";
        plan.failAt = 2;
        plan.mountPoint = mountPoint;
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        EXPECT_FALSE(ZorvanEditorFileUtility::movePath(src, QDir(out).filePath(QStringLiteral("src"))));
        EXPECT_EQ(plan.failures.load(), 1u);
    }
    const LibSceneTest::FolderState restored = LibSceneTest::folderStateOf(src);
    EXPECT_TRUE(sameButInodes(restored, before)) << LibSceneTest::describeState(restored) << "---\n"
                                                 << LibSceneTest::describeState(before);
    EXPECT_EQ(restored.value(QStringLiteral(".")), before.value(QStringLiteral(".")));
    EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir(mnt).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("single.qzp"), QStringLiteral("src")}));

    // A file whose deletion fails stays, and its copy goes.
    {
        fsw_faultPlan plan;
        plan.kinds = FSW_STEP_DELETE;
        plan.pathPrefix = mnt.toStdString() + "/";
        plan.failAt = 1;
        plan.mountPoint = mountPoint;
        FswFaultScope scope(&plan);
        EXPECT_FALSE(ZorvanEditorFileUtility::movePath(QDir(mnt).filePath(QStringLiteral("single.qzp")),
                                                       QDir(out).filePath(QStringLiteral("single.qzp"))));
    }
    EXPECT_EQ(LibSceneTest::entryStateOf(QDir(mnt).filePath(QStringLiteral("single.qzp"))), single);
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("single.qzp"))));

    // Without a fault both move whole.
    {
        fsw_faultPlan plan;
        plan.mountPoint = mountPoint;
        FswFaultScope scope(&plan);
        EXPECT_TRUE(ZorvanEditorFileUtility::movePath(src, QDir(out).filePath(QStringLiteral("src"))));
        EXPECT_TRUE(ZorvanEditorFileUtility::movePath(QDir(mnt).filePath(QStringLiteral("single.qzp")),
                                                      QDir(out).filePath(QStringLiteral("single.qzp"))));
    }
    const LibSceneTest::FolderState moved = LibSceneTest::folderStateOf(QDir(out).filePath(QStringLiteral("src")));
    EXPECT_TRUE(sameButInodes(moved, before)) << LibSceneTest::describeState(moved);
    EXPECT_TRUE(LibSceneTest::entryStateOf(QDir(out).filePath(QStringLiteral("single.qzp"))).sameButInode(single));
    EXPECT_TRUE(QDir(mnt).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(FileUtility, AMoveToAnotherFileSystemIsNeverHalfDone)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    fuMovesAcross(dir.path(), true);
}

// The same across a real mount: a file system mounted by a child process of
// this program inside its own user and mount namespace.
TEST(FileUtilityMount, AMoveAcrossARealMountPointIsNeverHalfDone)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    QString output;
    switch (LibSceneTest::runInMountNamespace(
        QStringLiteral("FileUtility.DISABLED_InsideAMountNamespaceMovesAcrossAMountedFileSystem"), &output)) {
    case LibSceneTest::NamespaceRun::Unavailable:
        GTEST_SKIP() << "this system allows no user and mount namespace (unshare -rm)";
    case LibSceneTest::NamespaceRun::Failed:
        ADD_FAILURE() << output.toStdString();
        break;
    case LibSceneTest::NamespaceRun::Passed:
        break;
    }
}

// Run by the test above inside the namespace only.
TEST_F(FileUtility, DISABLED_InsideAMountNamespaceMovesAcrossAMountedFileSystem)
{
    const QString mnt = path(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(mnt));
    const QByteArray mountPoint = QFile::encodeName(mnt);
    ASSERT_EQ(::mount("zv-move", mountPoint.constData(), "tmpfs", 0, "size=8m"), 0) << std::strerror(errno);
    struct Unmount {
        QByteArray at;
        ~Unmount() { (void)::umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};
    struct stat inside {};
    struct stat outside {};
    ASSERT_EQ(::stat(mountPoint.constData(), &inside), 0);
    ASSERT_EQ(::stat(QFile::encodeName(dir.path()).constData(), &outside), 0);
    ASSERT_NE(inside.st_dev, outside.st_dev);
    fuMovesAcross(dir.path(), false);
}

TEST(FileUtilityPaths, InsideComparesWholeComponents)
{
    const struct {
        const char* path;
        const char* folder;
        Qt::CaseSensitivity cs;
        bool inside;
    } rows[] = {
        {"/a/data", "/a/data", Qt::CaseSensitive, true},
        {"/a/data/BankA", "/a/data", Qt::CaseSensitive, true},
        {"/a/data/", "/a/data", Qt::CaseSensitive, true},
        {"/a/data2", "/a/data", Qt::CaseSensitive, false},
        {"/a/data-old/x", "/a/data", Qt::CaseSensitive, false},
        {"/a/DATA/x", "/a/data", Qt::CaseSensitive, false},
        {"/a/DATA/x", "/a/data", Qt::CaseInsensitive, true},
        {"/a/data/../data2", "/a/data", Qt::CaseSensitive, false},
        {"/a", "/a/data", Qt::CaseSensitive, false},
        {"/anything", "/", Qt::CaseSensitive, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " in " + row.folder);
        EXPECT_EQ(ZorvanEditorFileUtility::isSameOrInside(QString::fromUtf8(row.path), QString::fromUtf8(row.folder),
                                                          row.cs),
                  row.inside);
    }
}

TEST(FileUtilityPaths, PlainNamesOnly)
{
    for (const char* name : {"Kick.qzp", "Caf\xC3\xA9.qzs", "a b (2).qzp", "_...qzp"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ZorvanEditorFileUtility::isPlainName(QString::fromUtf8(name)));
    }
    for (const char* name : {"", ".", "..", "../x.qzp", "sub/x.qzp", "a\\b.qzp", "a:b.qzp", "a?.qzp", "tab\t.qzp",
                             "a*.qzp", "a|b", "a\"b", "<a>"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ZorvanEditorFileUtility::isPlainName(QString::fromUtf8(name)));
    }
}

TEST(FileUtilityPaths, ReplacedLeftoverNamesHaveOneExactForm)
{
    const struct {
        const char* name;
        const char* original;  // null: no leftover name
    } cases[] = {
        {"One.qzs.0123456789abcdef.replaced", "One.qzs"},
        {".hidden.0123456789abcdef.replaced", ".hidden"},
        {"One.qzs.replaced", nullptr},
        {"One.qzs.0123456789ABCDEF.replaced", nullptr},   // upper case
        {"One.qzs.0123456789abcde.replaced", nullptr},    // 15 digits
        {"One.qzs.0123456789abcdef0.replaced", nullptr},  // 17 digits
        {"One.qzs.0123456789abcdeg.replaced", nullptr},   // not hexadecimal
        {"One.qzs_0123456789abcdef.replaced", nullptr},   // no dot before the digits
        {".0123456789abcdef.replaced", nullptr},          // no name before them
        {"..0123456789abcdef.replaced", nullptr},         // "." is no name
        {"One.qzs.0123456789abcdef.replaced.bak", nullptr},
        {"One.qzs.0123456789abcdef.Replaced", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString original = QStringLiteral("unchanged");
        EXPECT_EQ(ZorvanEditorFileUtility::isReplacedLeftoverName(QString::fromLatin1(c.name), &original),
                  c.original != nullptr);
        EXPECT_EQ(original, c.original != nullptr ? QString::fromLatin1(c.original) : QStringLiteral("unchanged"));
    }
    const QString made = ZorvanEditorFileUtility::makeReplacedLeftoverName(QStringLiteral("Gig (2).qzs"));
    QString original;
    EXPECT_TRUE(ZorvanEditorFileUtility::isReplacedLeftoverName(made, &original)) << made.toStdString();
    EXPECT_EQ(original, QStringLiteral("Gig (2).qzs"));
    EXPECT_NE(made, ZorvanEditorFileUtility::makeReplacedLeftoverName(QStringLiteral("Gig (2).qzs")));
}

// A folder as a crash between the steps of a replacement leaves it: a kept
// copy whose successor is in place goes, one whose original name is free
// comes back under it (mode and bytes as kept); every other entry, however
// close its name, stays exactly as it is.
TEST_F(FileUtility, ReplacedLeftoversAreResolvedAndLookAlikesStay)
{
    file(QStringLiteral("One.qzs"), "new one");
    file(QStringLiteral("One.qzs.0123456789abcdef.replaced"), "old one");
    file(QStringLiteral("Two.qzs.fedcba9876543210.replaced"), "old two");
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("Two.qzs.fedcba9876543210.replaced"))).constData(), 0444),
              0);
    file(QStringLiteral("Ro.qzs"), "new ro");
    file(QStringLiteral("Ro.qzs.00000000000000aa.replaced"), "old ro");
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("Ro.qzs.00000000000000aa.replaced"))).constData(), 0444),
              0);
    // Look-alikes and entries that are no kept file.
    for (const char* name : {"Three.qzs.replaced", "Four.qzs.0123456789ABCDEF.replaced",
                             "Five.qzs.0123456789abcde.replaced", "Six.qzs.0123456789abcdef.replaced.bak",
                             "Seven.qzs_0123456789abcdef.replaced", ".0123456789abcdef.replaced"}) {
        file(QString::fromLatin1(name), "look-alike");
    }
    const QByteArray link = QFile::encodeName(path(QStringLiteral("Eight.qzs.0123456789abcdef.replaced")));
    ASSERT_EQ(::symlink("One.qzs", link.constData()), 0);
    folder(QStringLiteral("Nine.qzs.0123456789abcdef.replaced"));
    // Something other than a file under the original name: nothing is
    // decided for it.
    folder(QStringLiteral("Ten"));
    file(QStringLiteral("Ten.0123456789abcdef.replaced"), "old ten");
    file(QStringLiteral("sub/Deep.qzs.0123456789abcdef.replaced"), "not in this folder");

    QMap<QString, QByteArray> expected = fuTree(dir.path());
    expected.remove(QStringLiteral("One.qzs.0123456789abcdef.replaced"));
    expected.insert(QStringLiteral("Two.qzs"), expected.take(QStringLiteral("Two.qzs.fedcba9876543210.replaced")));
    expected.remove(QStringLiteral("Ro.qzs.00000000000000aa.replaced"));

    EXPECT_FALSE(ZorvanEditorFileUtility::resolveReplacedLeftovers(dir.path()));  // "Ten" stays undecided
    EXPECT_EQ(fuTree(dir.path()), expected);
    EXPECT_EQ(fuMode(path(QStringLiteral("Two.qzs"))), mode_t(0444));
    // Once nothing undecided is left the folder counts as resolved; a
    // missing folder holds nothing to resolve.
    ASSERT_TRUE(ZorvanEditorFileUtility::removePath(path(QStringLiteral("Ten.0123456789abcdef.replaced"))));
    EXPECT_TRUE(ZorvanEditorFileUtility::resolveReplacedLeftovers(dir.path()));
    EXPECT_TRUE(ZorvanEditorFileUtility::resolveReplacedLeftovers(path(QStringLiteral("missing"))));
}

// What a crash left in one of the editor's own bank folders: the temporary
// files of copies cut short (fsw's exact ".fsw-copy-" form, a link so
// named too, never followed) go and kept copies are resolved; a folder so
// named, look-alike names, entries below the folder and a missing folder
// stay as they are.
TEST_F(FileUtility, CrashLeftoversOfTheEditorsOwnFolderAreCleared)
{
    file(QStringLiteral("One.qzs"), "one");
    file(QStringLiteral(".fsw-copy-AbCdEfGhIjKl"), "half a copy");
    file(QStringLiteral(".fsw-copy-0123456789ab"), "another half");
    file(QStringLiteral("One.qzs.0123456789abcdef.replaced"), "the old one");
    file(QStringLiteral("Two.qzs.fedcba9876543210.replaced"), "the only two");
    file(QStringLiteral("outside"), "named by a link");
    ASSERT_EQ(::symlink("outside", QFile::encodeName(path(QStringLiteral(".fsw-copy-LinkLinkLink"))).constData()), 0);
    for (const char* name : {".fsw-copy-short", ".fsw-copy-AbCdEfGhIjKl.tmp", "fsw-copy-AbCdEfGhIjKl",
                             ".fsw-copy-AbCdEfGhIj_l", "sub/.fsw-copy-AbCdEfGhIjKl"}) {
        file(QString::fromLatin1(name), "look-alike");
    }
    folder(QStringLiteral(".fsw-copy-FolderFolder"));

    QMap<QString, QByteArray> expected = fuTree(dir.path());
    for (const char* gone : {".fsw-copy-AbCdEfGhIjKl", ".fsw-copy-0123456789ab", ".fsw-copy-LinkLinkLink",
                             "One.qzs.0123456789abcdef.replaced"}) {
        expected.remove(QString::fromLatin1(gone));
    }
    expected.insert(QStringLiteral("Two.qzs"), expected.take(QStringLiteral("Two.qzs.fedcba9876543210.replaced")));

    EXPECT_TRUE(ZorvanEditorFileUtility::clearCrashLeftovers(dir.path()));
    EXPECT_EQ(fuTree(dir.path()), expected);
    EXPECT_EQ(fuRead(path(QStringLiteral("outside"))), QByteArray("named by a link"));
    EXPECT_TRUE(ZorvanEditorFileUtility::clearCrashLeftovers(path(QStringLiteral("missing"))));
}

// The records of the manager's changes, planted as a crash leaves them, in
// a record folder of the test's own.
class FileUtilityRecords : public FileUtility {
protected:
    void SetUp() override
    {
        FileUtility::SetUp();
        m_saved = FILECACHE::runRecordFolder();
        ASSERT_EQ(::mkdir(QFile::encodeName(records()).constData(), 0700), 0);
        FILECACHE::setRunRecordFolder(QFile::encodeName(records()).toStdString());
    }
    void TearDown() override
    {
        FILECACHE::setRunRecordFolder(m_saved);
        FileUtility::TearDown();
    }
    QString records() const { return path(QStringLiteral("records")); }
    QString work(const QString& name) const { return path(QStringLiteral("work/") + name); }
    // The record "<id>.manager" of a change (its text as the utility
    // writes it).
    void plant(const char* id, const char* change, const QString& source, const QString& destination,
               const QString& staging, const QByteArray& text = QByteArray())
    {
        const auto field = [](const QString& p) {
            return QByteArray::fromStdString(FILECACHE::encodeRecordPath(QFile::encodeName(p).toStdString()));
        };
        const QByteArray record = !text.isEmpty() ? text
                                                  : "zorvan-manager-change 1\nchange " + QByteArray(change) +
                                                        "\nsource " + field(source) + "\ndestination " +
                                                        field(destination) + "\nstaging " + field(staging) + "\nend\n";
        ASSERT_TRUE(fuWrite(QDir(records()).filePath(QLatin1String(id) + QStringLiteral(".manager")), record));
    }
    QStringList recordsLeft() const
    {
        return QDir(records()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    std::string m_saved;
};

// Each kind of record as a crash leaves it between two steps, settled: what
// the change made under names of its own goes, a whole copy stays, and the
// source of a move whose whole copy stands goes; the record goes with it.
TEST_F(FileUtilityRecords, EachChangeCutShortSettlesToAllOldOrAllNew)
{
    struct Case {
        const char* name;
        const char* change;
        std::function<void()> plant;  // the folder "work" as the crash left it
        const char* source;
        const char* destination;
        const char* staging;
        QStringList left;  // what "work" holds once settled ("name" or "name/" for a folder)
    };
    const std::vector<Case> cases = {
        // A copy whose staging tree stood, half filled: it goes.
        {"a tree copy before its rename", "copy-tree",
         [this] {
             file(QStringLiteral("work/Set/a.qzs"), "a");
             file(QStringLiteral("work/Takes/.Set.copy-0000abcd/a.qzs"), "a");
         },
         "Set", "Takes/Set", "Takes/.Set.copy-0000abcd", {"Set/", "Set/a.qzs", "Takes/"}},
        // Renamed into place: the copy stays.
        {"a tree copy after its rename", "copy-tree",
         [this] {
             file(QStringLiteral("work/Set/a.qzs"), "a");
             file(QStringLiteral("work/Takes/Set/a.qzs"), "a");
         },
         "Set", "Takes/Set", "Takes/.Set.copy-0000abcd", {"Set/", "Set/a.qzs", "Takes/", "Takes/Set/", "Takes/Set/a.qzs"}},
        // A file copy's temporary goes; another program's look-alike stays.
        {"a file copy before its rename", "copy-file",
         [this] {
             file(QStringLiteral("work/a.qzs"), "a");
             file(QStringLiteral("work/Takes/.fsw-copy-AbCdEfGhIjKl"), "");
             file(QStringLiteral("work/Takes/.fsw-copy-short"), "not fsw's");
         },
         "a.qzs", "Takes/a.qzs", "", {"Takes/", "Takes/.fsw-copy-short", "a.qzs"}},
        // A move across whose copy stood whole while its source was half
        // removed: the rest of the source goes.
        {"a tree move during the source's removal", "move-tree",
         [this] {
             file(QStringLiteral("work/Set/b.qzs"), "b");
             file(QStringLiteral("work/Stick/Set/a.qzs"), "a");
             file(QStringLiteral("work/Stick/Set/b.qzs"), "b");
         },
         "Set", "Stick/Set", "Stick/.Set.copy-0000abcd", {"Stick/", "Stick/Set/", "Stick/Set/a.qzs", "Stick/Set/b.qzs"}},
        // Its copy never took its place: the source stays whole.
        {"a tree move before the copy's rename", "move-tree",
         [this] {
             file(QStringLiteral("work/Set/a.qzs"), "a");
             file(QStringLiteral("work/Stick/.Set.copy-0000abcd/a.qzs"), "a");
         },
         "Set", "Stick/Set", "Stick/.Set.copy-0000abcd", {"Set/", "Set/a.qzs", "Stick/"}},
        // A source that holds what its copy does not (a file of the user's
        // made since): both stay.
        {"a tree move whose source holds more", "move-tree",
         [this] {
             file(QStringLiteral("work/Set/a.qzs"), "a");
             file(QStringLiteral("work/Set/new.qzs"), "new");
             file(QStringLiteral("work/Stick/Set/a.qzs"), "a");
         },
         "Set", "Stick/Set", "Stick/.Set.copy-0000abcd",
         {"Set/", "Set/a.qzs", "Set/new.qzs", "Stick/", "Stick/Set/", "Stick/Set/a.qzs"}},
        // A file move whose copy stands: the source goes when it holds the
        // same bytes, and stays when it differs.
        {"a file move after its copy", "move-file",
         [this] {
             file(QStringLiteral("work/a.qzs"), "a");
             file(QStringLiteral("work/Stick/a.qzs"), "a");
         },
         "a.qzs", "Stick/a.qzs", "", {"Stick/", "Stick/a.qzs"}},
        {"a file move whose source differs", "move-file",
         [this] {
             file(QStringLiteral("work/a.qzs"), "edited since");
             file(QStringLiteral("work/Stick/a.qzs"), "a");
         },
         "a.qzs", "Stick/a.qzs", "", {"Stick/", "Stick/a.qzs", "a.qzs"}},
        // A removal renamed aside: the rest goes; the source's own name (a
        // folder of the same name made since) is never touched.
        {"a tree removal after its rename", "remove-tree",
         [this] {
             file(QStringLiteral("work/.Set.remove-0000abcd/b.qzs"), "b");
             file(QStringLiteral("work/Set/made-since.qzs"), "new");
         },
         "Set", "", ".Set.remove-0000abcd", {"Set/", "Set/made-since.qzs"}},
        // One that cannot go (a folder in it without write permission)
        // takes its name back.
        {"a tree removal that cannot finish", "remove-tree",
         [this] {
             file(QStringLiteral("work/.Set.remove-0000abcd/locked/b.qzs"), "b");
             ASSERT_EQ(::chmod(QFile::encodeName(work(QStringLiteral(".Set.remove-0000abcd/locked"))).constData(), 0555),
                       0);
         },
         "Set", "", ".Set.remove-0000abcd", {"Set/", "Set/locked/", "Set/locked/b.qzs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(work(QString())));
        c.plant();
        const auto at = [this](const char* name) { return *name != 0 ? work(QString::fromUtf8(name)) : QString(); };
        plant("AbCdEfGhIjKl", c.change, at(c.source), at(c.destination), at(c.staging));
        if (::geteuid() == 0 && std::string(c.name) == "a tree removal that cannot finish") {
            // (root removes what a folder's mode forbids)
            ASSERT_TRUE(ZorvanEditorFileUtility::settleCutShortChanges());
        } else {
            EXPECT_TRUE(ZorvanEditorFileUtility::settleCutShortChanges());
            QStringList left;
            QDirIterator it(work(QString()), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString entry = QDir(work(QString())).relativeFilePath(it.next());
                left << (it.fileInfo().isDir() ? entry + QLatin1Char('/') : entry);
            }
            left.sort();
            EXPECT_EQ(left, c.left);
        }
        EXPECT_TRUE(recordsLeft().isEmpty()) << recordsLeft().join(' ').toStdString();
        fuUnlock(work(QString()));
        ASSERT_TRUE(QDir(work(QString())).removeRecursively());
    }
}

// A record whose run still goes (its lock held) is left alone; one whose
// folder is away waits until the folder is back; one that does not read
// (or names a staging tree that is not its destination's) stays, and
// nothing of what it names is touched.
TEST_F(FileUtilityRecords, LiveAwayAndUnreadableRecordsStay)
{
    file(QStringLiteral("work/Takes/.Set.copy-0000abcd/a.qzs"), "a");
    plant("AbCdEfGhIjKl", "copy-tree", work(QStringLiteral("Set")), work(QStringLiteral("Takes/Set")),
          work(QStringLiteral("Takes/.Set.copy-0000abcd")));
    {
        FILECACHE::RunLock live;
        ASSERT_EQ(live.take(FILECACHE::runLockPath(QFile::encodeName(records()).toStdString(), "AbCdEfGhIjKl")),
                  FILECACHE::RunLock::Outcome::Taken);
        EXPECT_TRUE(ZorvanEditorFileUtility::settleCutShortChanges());
        EXPECT_TRUE(QFileInfo::exists(work(QStringLiteral("Takes/.Set.copy-0000abcd/a.qzs"))));
    }
    EXPECT_TRUE(ZorvanEditorFileUtility::settleCutShortChanges());
    EXPECT_FALSE(QFileInfo::exists(work(QStringLiteral("Takes/.Set.copy-0000abcd"))));
    EXPECT_TRUE(recordsLeft().isEmpty());

    // Away: the folder of its destination is not there.
    plant("AwayAwayAway", "copy-tree", work(QStringLiteral("Set")), work(QStringLiteral("Stick/Set")),
          work(QStringLiteral("Stick/.Set.copy-0000abcd")));
    EXPECT_FALSE(ZorvanEditorFileUtility::settleCutShortChanges());
    EXPECT_EQ(recordsLeft(), QStringList{QStringLiteral("AwayAwayAway.manager")});
    file(QStringLiteral("work/Stick/.Set.copy-0000abcd/a.qzs"), "a");
    EXPECT_TRUE(ZorvanEditorFileUtility::settleCutShortChanges());
    EXPECT_FALSE(QFileInfo::exists(work(QStringLiteral("Stick/.Set.copy-0000abcd"))));
    EXPECT_TRUE(recordsLeft().isEmpty());

    // Unreadable, or naming what no change of its kind names.
    file(QStringLiteral("work/Other/x.qzs"), "the user's");
    const QMap<QString, QByteArray> before = fuTree(work(QString()));
    plant("Garbage00000", "", QString(), QString(), QString(), "zorvan-manager-change 1\nchange copy-tree\n");
    plant("NotBesideIts", "copy-tree", work(QStringLiteral("Set")), work(QStringLiteral("Takes/Set")),
          work(QStringLiteral("Other")));
    plant("NotAbsolute0", "remove-tree", QStringLiteral("Other"), QString(), QStringLiteral(".Other.remove-1"));
    plant("NotClean0000", "remove-tree", work(QStringLiteral("Takes/../Other")), QString(),
          work(QStringLiteral("Takes/../.x.remove-1")));
    EXPECT_FALSE(ZorvanEditorFileUtility::settleCutShortChanges());
    EXPECT_EQ(fuTree(work(QString())), before);
    EXPECT_EQ(recordsLeft(), (QStringList{QStringLiteral("Garbage00000.manager"), QStringLiteral("NotAbsolute0.manager"),
                                          QStringLiteral("NotBesideIts.manager"), QStringLiteral("NotClean0000.manager")}));
}

// Every change leaves no record once it answered, a new folder's parent is
// flushed after the folder is made, and a move's folders after the rename
// (the fault plan's log of the steps).
TEST_F(FileUtilityRecords, ChangesLeaveNoRecordAndANewFolderIsFlushedInItsParent)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    file(QStringLiteral("work/Set/a.qzs"), "a");
    folder(QStringLiteral("work/Takes"));
    fsw_faultPlan plan;
    plan.record = true;
    const std::string at = QFile::encodeName(path(QStringLiteral("work"))).toStdString();
    plan.pathPrefix = at;
    {
        FswFaultScope scope(&plan);
        EXPECT_TRUE(ZorvanEditorFileUtility::makeFolder(work(QStringLiteral("Takes/New Folder"))));
    }
    const std::string takes = QFile::encodeName(work(QStringLiteral("Takes"))).toStdString();
    EXPECT_EQ(plan.logText(), "1 directory " + takes + "/New Folder\n2 flush " + takes + "\n") << plan.logText();
    EXPECT_FALSE(ZorvanEditorFileUtility::makeFolder(work(QStringLiteral("Takes/New Folder"))));
    // A move on one drive flushes both folders; one whose caller flushes
    // them itself is the rename alone.
    file(QStringLiteral("work/b.qzs"), "b");
    plan.reset();
    {
        FswFaultScope scope(&plan);
        EXPECT_TRUE(ZorvanEditorFileUtility::movePath(work(QStringLiteral("b.qzs")), work(QStringLiteral("Takes/b.qzs"))));
        EXPECT_TRUE(ZorvanEditorFileUtility::movePath(work(QStringLiteral("Takes/b.qzs")), work(QStringLiteral("b.qzs")),
                                                      ZorvanEditorFileUtility::Flush::ByCaller));
    }
    EXPECT_EQ(plan.logText(), "1 rename " + at + "/b.qzs -> " + takes + "/b.qzs\n2 flush " + takes + "\n3 flush " + at +
                                  "\n4 rename " + takes + "/b.qzs -> " + at + "/b.qzs\n")
        << plan.logText();
    ASSERT_TRUE(ZorvanEditorFileUtility::removePath(work(QStringLiteral("b.qzs"))));
    EXPECT_TRUE(ZorvanEditorFileUtility::copyPathRecursively(work(QStringLiteral("Set")), work(QStringLiteral("Takes/Set"))));
    EXPECT_TRUE(ZorvanEditorFileUtility::copyPathRecursively(work(QStringLiteral("Set/a.qzs")),
                                                             work(QStringLiteral("Takes/a.qzs"))));
    EXPECT_TRUE(ZorvanEditorFileUtility::removePath(work(QStringLiteral("Set"))));
    EXPECT_EQ(fuTree(work(QString())).keys(),
              (QStringList{QStringLiteral("Takes"), QStringLiteral("Takes/New Folder"), QStringLiteral("Takes/Set"),
                           QStringLiteral("Takes/Set/a.qzs"), QStringLiteral("Takes/a.qzs")}));
    EXPECT_EQ(fuRead(work(QStringLiteral("Takes/Set/a.qzs"))), QByteArray("a"));
    EXPECT_TRUE(recordsLeft().isEmpty()) << recordsLeft().join(' ').toStdString();
}

// A move that became a copy (its source and its copy both stand when its
// record ends: a move onto a bank whose lists' backup could not be written,
// a move whose source could not be removed) puts its record's going on the
// disk before it answers, so that no power cut brings the record back to
// take the copy the user was told of; a move whose source went needs no
// such flush (its record, come back, settles to what stands).
TEST_F(FileUtilityRecords, AMoveThatBecameACopyEndsItsRecordOnTheDisk)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    file(QStringLiteral("work/copied.qzs"), "copied");
    file(QStringLiteral("work/moved.qzs"), "moved");
    folder(QStringLiteral("work/Bank"));
    const std::string recordFolder = QFile::encodeName(records()).toStdString();
    for (const bool becameCopy : {true, false}) {
        SCOPED_TRACE(becameCopy ? "the move became a copy" : "the source went");
        const QString name = becameCopy ? QStringLiteral("copied.qzs") : QStringLiteral("moved.qzs");
        const QString source = work(name);
        const QString copy = work(QStringLiteral("Bank/") + name);
        fsw_faultPlan plan;
        plan.record = true;
        plan.pathPrefix = recordFolder;
        {
            ZorvanEditorFileUtility::MoveRecord move;
            ASSERT_TRUE(move.begin(source, copy));
            ASSERT_TRUE(QFile::copy(source, copy));
            if (!becameCopy) {
                ASSERT_TRUE(QFile::remove(source));
            }
            FswFaultScope scope(&plan);
            ASSERT_TRUE(scope.installed());
            (void)move.end();
        }
        const std::string log = plan.logText();
        std::smatch removal;
        ASSERT_TRUE(std::regex_search(log, removal, std::regex("[0-9]+ delete [^\n]*\\.manager\n"))) << log;
        const std::string flush = " flush " + recordFolder + "\n";
        EXPECT_EQ(log.find(flush, static_cast<std::size_t>(removal.position(0))) != std::string::npos, becameCopy)
            << log;
        EXPECT_TRUE(recordsLeft().isEmpty()) << recordsLeft().join(' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(copy));
        EXPECT_EQ(QFileInfo::exists(source), becameCopy);
    }
}

// The settle acts only on real folders and on two entries: a move's
// destination that has become a link to its source, or that leads through a
// linked folder to the source itself, and a staging name that is a link,
// are left alone with their record, and told; the source (the only copy)
// and what a link leads to keep every byte.
TEST_F(FileUtilityRecords, ASettleNeverTakesALinkOrTheSourceItselfForTheCopy)
{
    const auto link = [this](const char* target, const char* name) {
        ASSERT_EQ(::symlink(QFile::encodeName(work(QString::fromUtf8(target))).constData(),
                            QFile::encodeName(work(QString::fromUtf8(name))).constData()),
                  0);
    };
    struct Case {
        const char* name;
        const char* change;
        std::function<void()> plant;
        const char* source;
        const char* destination;
        const char* staging;
    };
    const std::vector<Case> cases = {
        {"a tree's destination a link to its source", "move-tree",
         [&] {
             file(QStringLiteral("work/Set/a.qzs"), "a");
             file(QStringLiteral("work/Set/sub/b.qzs"), "b");
             folder(QStringLiteral("work/Stick"));
             link("Set", "Stick/Set");
         },
         "Set", "Stick/Set", "Stick/.Set.copy-0000abcd"},
        {"a tree's destination reached through a linked folder", "move-tree",
         [&] {
             file(QStringLiteral("work/Set/a.qzs"), "a");
             link(".", "Stick");
         },
         "Set", "Stick/Set", "Stick/.Set.copy-0000abcd"},
        {"a file's destination reached through a linked folder", "move-file",
         [&] {
             file(QStringLiteral("work/a.qzs"), "a");
             link(".", "Stick");
         },
         "a.qzs", "Stick/a.qzs", ""},
        {"a removal's aside name a link", "remove-tree",
         [&] {
             file(QStringLiteral("work/Keep/k.qzs"), "k");
             link("Keep", ".Set.remove-0000abcd");
         },
         "Set", "", ".Set.remove-0000abcd"},
        {"a tree copy's staging name a link", "copy-tree",
         [&] {
             file(QStringLiteral("work/Set/a.qzs"), "a");
             file(QStringLiteral("work/Keep/k.qzs"), "k");
             folder(QStringLiteral("work/Takes"));
             link("Keep", "Takes/.Set.copy-0000abcd");
         },
         "Set", "Takes/Set", "Takes/.Set.copy-0000abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(work(QString())));
        c.plant();
        const auto at = [this](const char* name) { return *name != 0 ? work(QString::fromUtf8(name)) : QString(); };
        plant("LinkLinkLink", c.change, at(c.source), at(c.destination), at(c.staging));
        const QMap<QString, QByteArray> before = fuTree(work(QString()));
        const ZorvanEditorChangeRecords::Outcome out =
            ZorvanEditorChangeRecords::settleAll(ZorvanEditorChangeRecords::Wait::Here);
        EXPECT_FALSE(out.whole);
        EXPECT_EQ(out.stays.size(), 1) << out.stays.join(' ').toStdString();
        EXPECT_EQ(fuTree(work(QString())), before) << fuText(fuTree(work(QString())));
        EXPECT_EQ(recordsLeft(), QStringList{QStringLiteral("LinkLinkLink.manager")});
        // (the next case begins anew)
        ASSERT_TRUE(QFile::remove(QDir(records()).filePath(QStringLiteral("LinkLinkLink.manager"))));
        ASSERT_TRUE(QDir(work(QString())).removeRecursively());
    }
}

// A settle that takes long (a large tree compared with its copy) runs on a
// thread of its own: the window goes on repainting, and a dialog says what
// the settle waits for. Here the settle's first removal of the source waits
// until the dialog shows.
TEST_F(FileUtilityRecords, ALongSettleLetsTheWindowRepaintAndSaysWhatItWaitsFor)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    (void)EdTest::app();
    file(QStringLiteral("work/Set/a.qzs"), "a");
    file(QStringLiteral("work/Set/sub/b.qzs"), "b");
    file(QStringLiteral("work/Stick/Set/a.qzs"), "a");
    file(QStringLiteral("work/Stick/Set/sub/b.qzs"), "b");
    plant("LongLongLong", "move-tree", work(QStringLiteral("Set")), work(QStringLiteral("Stick/Set")),
          work(QStringLiteral("Stick/.Set.copy-0000abcd")));
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
        bool held = false;
        Qt::HANDLE thread = nullptr;
    } gate;
    fsw_faultPlan plan;
    plan.kinds = FSW_STEP_DELETE;
    plan.pathPrefix = QFile::encodeName(work(QStringLiteral("Set/"))).toStdString();
    plan.context = &gate;
    plan.onStep = [](void* context, std::uint32_t, unsigned, const char*) {
        auto* g = static_cast<Gate*>(context);
        std::unique_lock<std::mutex> guard(g->lock);
        if (g->held) {
            return;
        }
        g->held = true;
        g->thread = QThread::currentThreadId();
        (void)g->opened.wait_for(guard, std::chrono::seconds(20), [g] { return g->open; });
    };
    // The dialog's showing opens the gate.
    QString shown;
    struct ShowFilter : QObject {
        std::function<void(QObject*)> onShow;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::Show) {
                onShow(object);
            }
            return false;
        }
    } filter;
    filter.onShow = [&](QObject* object) {
        auto* dialog = qobject_cast<QProgressDialog*>(object);
        if (dialog == nullptr) {
            return;
        }
        shown = dialog->labelText();
        const std::lock_guard<std::mutex> guard(gate.lock);
        gate.open = true;
        gate.opened.notify_all();
    };
    qApp->installEventFilter(&filter);
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        // (a change settles before it begins)
        EXPECT_TRUE(ZorvanEditorFileUtility::makeFolder(work(QStringLiteral("Takes"))));
    }
    qApp->removeEventFilter(&filter);
    EXPECT_TRUE(gate.held);
    EXPECT_NE(gate.thread, QThread::currentThreadId());
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(work(QStringLiteral("Set"))))) << shown.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work(QStringLiteral("Set"))));
    EXPECT_EQ(fuRead(work(QStringLiteral("Stick/Set/sub/b.qzs"))), QByteArray("b"));
    EXPECT_TRUE(recordsLeft().isEmpty()) << recordsLeft().join(' ').toStdString();
}

// A change settles before it begins only what needs it: a record that a
// look of this session could not settle waits for the next start (it is not
// tried again before every change), while a record new since the last look
// is settled by the next change.
TEST_F(FileUtilityRecords, AChangeSettlesOnlyRecordsNewSinceTheLastLook)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    // A file's move whose copy stands whole: its source's removal fails.
    file(QStringLiteral("work/a.qzs"), "a");
    file(QStringLiteral("work/Stick/a.qzs"), "a");
    plant("StaysStaysSt", "move-file", work(QStringLiteral("a.qzs")), work(QStringLiteral("Stick/a.qzs")), QString());
    fsw_faultPlan plan;
    fsw_failEveryStepUnder(&plan, QFile::encodeName(work(QStringLiteral("a.qzs"))).toStdString(), FSW_STEP_DELETE,
                           0x80000014u);
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        ASSERT_TRUE(ZorvanEditorFileUtility::makeFolder(work(QStringLiteral("One"))));
        EXPECT_EQ(plan.failures.load(), 1u);
        ASSERT_TRUE(ZorvanEditorFileUtility::makeFolder(work(QStringLiteral("Two"))));
        ASSERT_TRUE(ZorvanEditorFileUtility::removePath(work(QStringLiteral("Two"))));
        EXPECT_EQ(plan.failures.load(), 1u) << "tried again before a later change";
        // A copy's record new since: the next change settles it.
        file(QStringLiteral("work/Takes/.fsw-copy-AbCdEfGhIjKl"), "half a copy");
        plant("NewNewNewNew", "copy-file", work(QStringLiteral("x.qzs")), work(QStringLiteral("Takes/x.qzs")),
              QString());
        ASSERT_TRUE(ZorvanEditorFileUtility::makeFolder(work(QStringLiteral("Three"))));
        EXPECT_FALSE(QFileInfo::exists(work(QStringLiteral("Takes/.fsw-copy-AbCdEfGhIjKl"))));
        EXPECT_EQ(recordsLeft(), QStringList{QStringLiteral("StaysStaysSt.manager")});
    }
    // The next start settles it.
    EXPECT_TRUE(ZorvanEditorChangeRecords::settleAll(ZorvanEditorChangeRecords::Wait::Here).whole);
    EXPECT_FALSE(QFileInfo::exists(work(QStringLiteral("a.qzs"))));
    EXPECT_EQ(fuRead(work(QStringLiteral("Stick/a.qzs"))), QByteArray("a"));
    EXPECT_TRUE(recordsLeft().isEmpty());
}

// A console item's move to the PC that a crash cut short once its copy
// stood whole leaves its bank when it settles: through the remover the
// manager sets while it runs (on the Qt main thread, also when the settle
// runs on a thread of its own), else (at the start, before the lists open)
// by its file's removal. A copy that is not whole goes, and the item stays.
TEST_F(FileUtilityRecords, AConsoleItemsMoveCutShortLeavesItsBankOnceItsCopyStandsWhole)
{
    struct Case {
        const char* name;
        bool copyWhole;
        bool remover;
    };
    const Case cases[] = {
        {"copy whole, the manager runs", true, true},
        {"copy whole, at the start", true, false},
        {"copy not whole", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file(QStringLiteral("work/Bank/Lead.qzp"), "lead");
        if (c.copyWhole) {
            file(QStringLiteral("work/Takes/Lead.qzp"), "lead");
        } else {
            file(QStringLiteral("work/Takes/.fsw-copy-AbCdEfGhIjKl"), "le");
        }
        plant("ConsoleItem0", "move-console-item", work(QStringLiteral("Bank/Lead.qzp")),
              work(QStringLiteral("Takes/Lead.qzp")), QString());
        QStringList removed;
        Qt::HANDLE removedOn = nullptr;
        if (c.remover) {
            ZorvanEditorChangeRecords::setConsoleItemRemover([&](const QString& item) {
                removed << item;
                removedOn = QThread::currentThreadId();
                return QFile::remove(item);
            });
        }
        EXPECT_TRUE(ZorvanEditorFileUtility::settleCutShortChanges());
        ZorvanEditorChangeRecords::setConsoleItemRemover(nullptr);
        EXPECT_EQ(QFileInfo::exists(work(QStringLiteral("Bank/Lead.qzp"))), !c.copyWhole);
        EXPECT_EQ(QFileInfo::exists(work(QStringLiteral("Takes/Lead.qzp"))), c.copyWhole);
        EXPECT_FALSE(QFileInfo::exists(work(QStringLiteral("Takes/.fsw-copy-AbCdEfGhIjKl"))));
        EXPECT_EQ(removed, c.copyWhole && c.remover ? QStringList{work(QStringLiteral("Bank/Lead.qzp"))} : QStringList());
        if (!removed.isEmpty()) {
            EXPECT_EQ(removedOn, QThread::currentThreadId());
        }
        EXPECT_TRUE(recordsLeft().isEmpty()) << recordsLeft().join(' ').toStdString();
        ASSERT_TRUE(QDir(work(QString())).removeRecursively());
    }
}

// The manager's records answer what they keep through their kind
// (FILECACHE::RecordKind), as every kind of record does for the start and
// the sweeps: the paths a record names, or that it cannot be read; the kind
// settles one record as the start does.
TEST_F(FileUtilityRecords, TheRecordsTellWhatTheyKeepThroughTheirKind)
{
    file(QStringLiteral("work/Set/a.qzs"), "a");
    file(QStringLiteral("work/Takes/.Set.copy-0000abcd/a.qzs"), "a");
    plant("KeptKeptKept", "copy-tree", work(QStringLiteral("Set")), work(QStringLiteral("Takes/Set")),
          work(QStringLiteral("Takes/.Set.copy-0000abcd")));
    plant("Garbage00000", "", QString(), QString(), QString(), "zorvan-manager-change 1\nchange copy-tree\n");
    const auto recordPath = [this](const char* id) {
        return QFile::encodeName(QDir(records()).filePath(QLatin1String(id) + QStringLiteral(".manager"))).toStdString();
    };
    // (registered at its first use, which every entry point of the records makes)
    FILECACHE::RecordKind* const kind = &ZorvanEditorChangeRecords::recordKind();
    ASSERT_EQ(FILECACHE::recordKindOf(recordPath("KeptKeptKept")), kind);
    EXPECT_EQ(kind->lockPath(recordPath("KeptKeptKept")),
              QFile::encodeName(QDir(records()).filePath(QStringLiteral("KeptKeptKept.lock"))).toStdString());
    const FILECACHE::RecordPaths kept = FILECACHE::keptPathsOf(recordPath("KeptKeptKept"));
    EXPECT_TRUE(kept.readable);
    const auto encoded = [this](const char* name) {
        return QFile::encodeName(work(QString::fromUtf8(name))).toStdString();
    };
    EXPECT_EQ(kept.paths,
              (std::vector<std::string>{encoded("Set"), encoded("Takes/Set"), encoded("Takes/.Set.copy-0000abcd")}));
    EXPECT_FALSE(FILECACHE::keptPathsOf(recordPath("Garbage00000")).readable);
    EXPECT_EQ(FILECACHE::recordKindOf(encoded("Set/a.qzs")), nullptr);
    EXPECT_EQ(kind->settle(recordPath("KeptKeptKept")), FILECACHE::RunTaken::Settled);
    EXPECT_FALSE(QFileInfo::exists(work(QStringLiteral("Takes/.Set.copy-0000abcd"))));
    EXPECT_EQ(recordsLeft(), QStringList{QStringLiteral("Garbage00000.manager")});
}

TEST(FileManagerClipboard, ItemsAreReplacedAndClearedAlone)
{
    ZORVAN::ZorvanEditorFileClipboard& clipboard = ZORVAN::ZorvanEditorFileClipboard::instance();
    EXPECT_EQ(&clipboard, &ZORVAN::ZorvanEditorFileClipboard::instance());
    clipboard.set({{QStringLiteral("/x/a.qzp"), QStringLiteral("a.qzp")}}, true,
                  ZORVAN::ZorvanEditorFileClipboard::kSourceConsoleLibrary, 1);
    EXPECT_TRUE(clipboard.hasItems());
    EXPECT_TRUE(clipboard.isCut());
    EXPECT_EQ(clipboard.sourceKind(), ZORVAN::ZorvanEditorFileClipboard::kSourceConsoleLibrary);
    EXPECT_EQ(clipboard.bank(), 1);
    clipboard.clear();
    EXPECT_FALSE(clipboard.hasItems());
    // Clearing leaves the other fields.
    EXPECT_TRUE(clipboard.isCut());
    EXPECT_EQ(clipboard.bank(), 1);
    clipboard.set({}, false, ZORVAN::ZorvanEditorFileClipboard::kSourcePC, 0);
    EXPECT_FALSE(clipboard.isCut());
}

TEST(FileManagerPayload, OffersNoFormatAtAll)
{
    ZORVAN::ZorvanEditorFileManagerMimeData payload;
    EXPECT_EQ(payload.kind, ZORVAN::ZorvanEditorFileManagerMimeData::kKindNone);
    EXPECT_TRUE(payload.items().isEmpty());
    ZORVAN::FileManagerDragItem item;
    item.path = QStringLiteral("/x/a.qzp");
    item.name = QStringLiteral("a.qzp");
    item.isProtected = true;
    EXPECT_TRUE(payload.setItems(ZORVAN::ZorvanEditorFileManagerMimeData::kKindConsoleLibrary, {item}));
    EXPECT_EQ(payload.kind, ZORVAN::ZorvanEditorFileManagerMimeData::kKindConsoleLibrary);
    ASSERT_EQ(payload.items().size(), 1);
    EXPECT_TRUE(payload.items().first().isProtected);
    EXPECT_TRUE(payload.formats().isEmpty());
    EXPECT_FALSE(payload.hasUrls());
    EXPECT_FALSE(payload.hasText());
}

}  // namespace

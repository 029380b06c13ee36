// Library files dragged out of the editor and dropped into it: the private
// copy a drag carries, the banks a drop stores into and their limit, and
// the dropped files that are refused (links, other kinds of file, files too
// large, files that are no library file) and named to the user.

#include "DragDrop/ZorvanDroppedFile.h"
#include "DragDrop/ZorvanEditorDragDrop.h"

#include "LibraryItemCacheList.h"
#include "Service/View_ServiceLibrary.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanLibraryListFacade.h"
#include "editor_test_support.h"
#include "fault_plan_steps.h"
#include "fcache_MBDFAbstractBlock.h"
#include "fsw_faultinject.h"
#include "zorvancore_test_support.h"

#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_StartRecovery.h"

#include "gui_View.h"
#include "wmsg_WarningManager.h"

#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMap>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using ZORVAN::ZorvanEditorDragDrop;

// Every warning raised while it is registered, as "ID=text".
class DdWarnings : public WMSG::IWarningMessageCallback {
public:
    DdWarnings() { added = WMSG::WarningManager::getInstance().addCallback(this); }
    ~DdWarnings() override { (void)WMSG::WarningManager::getInstance().removeCallback(this); }
    DdWarnings(const DdWarnings&) = delete;
    DdWarnings& operator=(const DdWarnings&) = delete;
    HResult onWarning(const char* identifier, int, int, const char* text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        shown.push_back(std::string(identifier) + "=" + (text != nullptr ? text : ""));
        return 0;
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> guard(lock);
        return shown;
    }
    HResult added = 1;

private:
    std::mutex lock;
    std::vector<std::string> shown;
};

QByteArray ddRead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ddWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The editor GUI system with both library banks opened on a temporary
// folder, a temporary folder for the files the user drags, and the QZ6
// memory from which real library files are made for them.
class LibraryDragDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.result, 0u);
        ASSERT_EQ(memory.result, 0u);
        MMSFUNC::FieldFactory::setDescriptorFolder(zvDescriptorDir("QZ6").c_str());
        MMSFUNC::installLibraryRulesForQZ();
        ZORVAN::ZorvanEditorSeams::instance().message = [this](QWidget*, const QString&, const QString& text) {
            messages << text;
        };
        ASSERT_TRUE(library.isValid());
        ASSERT_TRUE(desk.isValid());
        ASSERT_TRUE(temp.isValid());
        savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        ASSERT_EQ(ZORVAN::openLibraryLists(QFile::encodeName(library.path()).constData(), nullptr), 0u);
        ZORVAN::ZorvanLibraryListFacade facade;
        ASSERT_NE(facade.getLibraryList(0), nullptr);
        ASSERT_NE(facade.getLibraryList(1), nullptr);
    }
    void TearDown() override
    {
        (void)ZORVAN::closeLibraryLists();
        ZorvanEditorDragDrop::setDragRunner(nullptr);
        gui.reset();
        if (savedTemp.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", savedTemp);
        }
        ZORVAN::ZorvanEditorSeams::reset();
        MMSFUNC::setLibraryItemImplMaker(nullptr);
        MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
    }
    // A library file of input channel `channel` under path, as the console
    // stores one; its bytes.
    QByteArray makeLibraryFile(const QString& path, int channel)
    {
        const std::string folder = QFile::encodeName(QFileInfo(path).absolutePath()).toStdString();
        const std::string name = QFile::encodeName(QFileInfo(path).fileName()).toStdString();
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::LibraryItemImplForQZ item;
        EXPECT_EQ(item.init(&fields, folder.c_str()), 0u);
        const std::string title = "Preset " + std::to_string(channel);
        EXPECT_EQ(item.store("CH", static_cast<std::uint32_t>(channel), name.c_str(), title.c_str(), "", "", "", 0),
                  0u)
            << path.toStdString();
        return ddRead(path);
    }
    QString bankFolder(int bank) const
    {
        return QDir(library.path()).filePath(bank == 0 ? QStringLiteral("BankA") : QStringLiteral("BankB"));
    }
    QStringList bankFiles(int bank) const
    {
        return QDir(bankFolder(bank)).entryList({QStringLiteral("*.qzp")}, QDir::Files, QDir::Name);
    }
    // Library files (other files: text) on the desk, each of its own channel.
    QList<QUrl> deskFiles(const QStringList& names)
    {
        QList<QUrl> urls;
        for (const QString& n : names) {
            const QString path = QDir(desk.path()).filePath(n);
            if (n.endsWith(QLatin1String(".qzp"), Qt::CaseInsensitive)) {
                deskBytes[n] = makeLibraryFile(path, ++deskChannel);
            } else {
                EXPECT_TRUE(ddWrite(path, "text " + n.toUtf8()));
            }
            urls << QUrl::fromLocalFile(path);
        }
        return urls;
    }
    HResult dropUrls(const QList<QUrl>& urls, Qt::KeyboardModifiers modifiers)
    {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        return ZorvanEditorDragDrop::instance().drop(&event);
    }
    // The library screen's holder with the bank it shows.
    void showLibraryBank(QVariant bank)
    {
        auto* holder = new UIWidgets::DefaultViewHolder<UIWidgets::View>(gui.get(), "LayerLibrary",
                                                                         "View_ServiceLibrary", true);
        ASSERT_EQ(gui->addViewHolder(holder), 0u);
        (void)holder->info().setProperty(QStringLiteral("_Bank"), bank);
    }

    EdTest::Session session{EdTest::Session::Runtime::None};
    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6};
    QStringList messages;
    QMap<QString, QByteArray> deskBytes;
    int deskChannel = 0;
    QTemporaryDir library;
    QTemporaryDir desk;
    QTemporaryDir temp;
    QByteArray savedTemp;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
};

TEST_F(LibraryDragDrop, DroppedFilesLandUnderNewNamesInTheShownBank)
{
    showLibraryBank(QVariant::fromValue(ZORVAN::LibraryItemCacheList::BankB));
    DdWarnings warnings;
    ASSERT_EQ(warnings.added, 0u);
    const QList<QUrl> urls = deskFiles({"one.qzp", "two.QZP", "notes.txt", "three.qzp"});
    ASSERT_EQ(dropUrls(urls, Qt::NoModifier), 0u);
    const QStringList stored = bankFiles(1);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_TRUE(bankFiles(0).isEmpty());
    QList<QByteArray> contents;
    for (const QString& name : stored) {
        EXPECT_TRUE(QRegExp(QStringLiteral("[0-9A-F]{32}\\.qzp")).exactMatch(name)) << name.toStdString();
        contents << ddRead(QDir(bankFolder(1)).filePath(name));
        EXPECT_TRUE(ZORVAN::ZorvanDroppedFile::opensAsLibraryFile(QFile::encodeName(bankFolder(1)).toStdString(),
                                                                  name.toStdString()));
    }
    for (const char* n : {"one.qzp", "two.QZP", "three.qzp"}) {
        EXPECT_EQ(contents.count(deskBytes[QLatin1String(n)]), 1) << n;
    }
    // Copied: the desktop files stay.
    for (const QUrl& u : urls) {
        EXPECT_TRUE(QFileInfo::exists(u.toLocalFile()));
    }
    EXPECT_EQ(warnings.all(), std::vector<std::string>{"WMID_STORED_LIBRARY_FILE=Stored to Library B"});
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LibraryDragDrop, CtrlAloneMovesAndCtrlShiftCopies)
{
    struct Row {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool sourceStays;
    };
    const Row rows[] = {
        {"ctrl", Qt::ControlModifier, false},
        {"ctrl shift", Qt::ControlModifier | Qt::ShiftModifier, true},
        {"shift", Qt::ShiftModifier, true},
    };
    int expected = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QList<QUrl> urls = deskFiles({QString::fromLatin1(r.name) + ".qzp"});
        QFile::setPermissions(urls.first().toLocalFile(), QFileDevice::ReadOwner);  // read-only is moved too
        ASSERT_EQ(dropUrls(urls, r.modifiers), 0u);
        EXPECT_EQ(QFileInfo::exists(urls.first().toLocalFile()), r.sourceStays);
        EXPECT_EQ(bankFiles(0).size(), ++expected);  // no library screen: bank A
    }
}

TEST_F(LibraryDragDrop, OnlyLibraryFilesFirstAreAccepted)
{
    struct Row {
        const char* name;
        QStringList files;
        bool accepted;
    };
    const Row rows[] = {
        {"library first", {"a.qzp", "b.txt"}, true},
        {"upper case", {"A.QzP"}, true},
        {"other file first", {"b.txt", "a.qzp"}, false},
        {"no suffix", {"qzp"}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QMimeData data;
        data.setUrls(deskFiles(r.files));
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        ASSERT_EQ(ZorvanEditorDragDrop::instance().dragEnter(&event), 0u);
        EXPECT_EQ(event.isAccepted(), r.accepted);
    }
    QMimeData text;
    text.setText(QStringLiteral("a.qzp"));
    QDragEnterEvent plain(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    plain.setAccepted(false);
    (void)ZorvanEditorDragDrop::instance().dragEnter(&plain);
    EXPECT_FALSE(plain.isAccepted());
}

TEST_F(LibraryDragDrop, AFullBankRefusesEachFileAndCountsTheFilesOfTheSameDrop)
{
    // 998 items already: two more fit, the third and fourth do not.
    for (int i = 0; i < 998; ++i) {
        ASSERT_TRUE(ddWrite(QDir(bankFolder(0)).filePath(QStringLiteral("item%1.qzp").arg(i)), "x"));
    }
    ZORVAN::ZorvanLibraryListFacade facade;
    ASSERT_EQ(facade.getLibraryList(0)->rescan(), 0u);
    ASSERT_EQ(facade.getLibraryList(0)->getCount(), 998u);
    DdWarnings warnings;
    const QList<QUrl> urls = deskFiles({"1.qzp", "2.qzp", "3.qzp", "4.qzp"});
    EXPECT_EQ(dropUrls(urls, Qt::ControlModifier), 0x80000000u);
    EXPECT_EQ(bankFiles(0).size(), 1000);
    // The two stored were moved, the refused stay where they were.
    EXPECT_FALSE(QFileInfo::exists(urls[0].toLocalFile()));
    EXPECT_FALSE(QFileInfo::exists(urls[1].toLocalFile()));
    EXPECT_TRUE(QFileInfo::exists(urls[2].toLocalFile()));
    EXPECT_TRUE(QFileInfo::exists(urls[3].toLocalFile()));
    const std::vector<std::string> expected = {"WMID_OVERED_MAX=Operation Failed. Library A Memory Full.",
                                               "WMID_OVERED_MAX=Operation Failed. Library A Memory Full.",
                                               "WMID_OPERATION_FAILED=Operation Failed!"};
    EXPECT_EQ(warnings.all(), expected);
}

TEST_F(LibraryDragDrop, WithoutGUISystemOrBankListNothingIsStored)
{
    (void)ZORVAN::closeLibraryLists();
    DdWarnings warnings;
    EXPECT_EQ(dropUrls(deskFiles({"a.qzp"}), Qt::NoModifier), 0x80000000u);
    EXPECT_EQ(warnings.all(), std::vector<std::string>{"WMID_OPERATION_FAILED=Operation Failed!"});
    gui.reset();
    EXPECT_EQ(dropUrls(deskFiles({"b.qzp"}), Qt::NoModifier), 0x80000000u);
}

// Every kind of dropped file that is not a library file of this console,
// dropped with Ctrl (a move): none reaches the bank, none is followed,
// moved or changed (a link's target keeps its bytes and its mode), and the
// user is told each file's name with its reason in one message.
TEST_F(LibraryDragDrop, FilesThatAreNoLibraryFilesAreRefusedUntouchedAndNamed)
{
    const QDir d(desk.path());
    const QString target = d.filePath(QStringLiteral("target.qzp"));
    const QByteArray targetBytes = makeLibraryFile(target, 3);
    ASSERT_FALSE(targetBytes.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));  // 0444
    const QFile::Permissions targetMode = QFile::permissions(target);

    ASSERT_TRUE(QFile::link(target, d.filePath(QStringLiteral("link.qzp"))));
    ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("gone.qzp")), d.filePath(QStringLiteral("dangling.qzp"))));
    ASSERT_TRUE(d.mkdir(QStringLiteral("folder.qzp")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(d.filePath(QStringLiteral("pipe.qzp"))).constData(), 0600), 0);
    {
        QFile big(d.filePath(QStringLiteral("big.qzp")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.write(targetBytes) == targetBytes.size());
        ASSERT_TRUE(big.resize(static_cast<qint64>(FILECACHE::kBlockReadLimit) + 1));
    }
    ASSERT_TRUE(ddWrite(d.filePath(QStringLiteral("notes.qzp")), "plain text, not a library"));
    ASSERT_TRUE(ddWrite(d.filePath(QStringLiteral("half.qzp")), targetBytes.left(targetBytes.size() / 2)));
    QByteArray scene = targetBytes;
    scene.replace(12, 6, QByteArray("Scene\0", 6));  // the container says it holds a scene
    ASSERT_TRUE(ddWrite(d.filePath(QStringLiteral("scene.qzp")), scene));
    ASSERT_TRUE(ddWrite(d.filePath(QStringLiteral("empty.qzp")), QByteArray()));

    struct Row {
        const char* name;
        const char* reason;
    };
    const Row rows[] = {
        {"link.qzp", "is a link, not a file"},
        {"dangling.qzp", "is a link, not a file"},
        {"folder.qzp", "is not a file"},
        {"pipe.qzp", "is not a file"},
        {"big.qzp", "is larger than 10 MiB"},
        {"notes.qzp", "is not a library file of this console"},
        {"half.qzp", "is not a library file of this console"},
        {"scene.qzp", "is not a library file of this console"},
        {"empty.qzp", "is not a library file of this console"},
        {"missing.qzp", "cannot be found"},
    };
    QList<QUrl> urls;
    for (const Row& r : rows) {
        urls << QUrl::fromLocalFile(d.filePath(QLatin1String(r.name)));
    }
    DdWarnings warnings;
    EXPECT_EQ(dropUrls(urls, Qt::ControlModifier), 0x80000000u);
    EXPECT_TRUE(bankFiles(0).isEmpty());
    EXPECT_EQ(QDir(bankFolder(0)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(warnings.all(), std::vector<std::string>{"WMID_OPERATION_FAILED=Operation Failed!"});
    ASSERT_EQ(messages.size(), 1);
    const QStringList lines = messages.first().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), static_cast<int>(std::size(rows)) + 1) << messages.first().toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("Not stored to Library A:"));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(lines.at(static_cast<int>(i) + 1),
                  QStringLiteral("%1 %2").arg(QLatin1String(rows[i].name), QLatin1String(rows[i].reason)));
        // Refused files stay where they were (the missing one stays missing).
        EXPECT_EQ(QFileInfo(urls[static_cast<int>(i)].toLocalFile()).exists() ||
                      QFileInfo(urls[static_cast<int>(i)].toLocalFile()).isSymLink(),
                  std::string(rows[i].name) != "missing.qzp");
    }
    EXPECT_TRUE(QFileInfo(d.filePath(QStringLiteral("link.qzp"))).isSymLink());
    EXPECT_EQ(ddRead(target), targetBytes);
    EXPECT_EQ(QFile::permissions(target), targetMode);
    // Nothing staged is left in the temporary folder.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(LibraryDragDrop, StoredFilesAreStoredBesideRefusedOnesAndOnlyTheStoredAreMoved)
{
    const QList<QUrl> good = deskFiles({"good.qzp"});
    const QString text = QDir(desk.path()).filePath(QStringLiteral("text.qzp"));
    ASSERT_TRUE(ddWrite(text, "not a library"));
    DdWarnings warnings;
    EXPECT_EQ(dropUrls({good.first(), QUrl::fromLocalFile(text)}, Qt::ControlModifier), 0x80000000u);
    ASSERT_EQ(bankFiles(0).size(), 1);
    EXPECT_EQ(ddRead(QDir(bankFolder(0)).filePath(bankFiles(0).first())), deskBytes[QStringLiteral("good.qzp")]);
    EXPECT_FALSE(QFileInfo::exists(good.first().toLocalFile()));
    EXPECT_EQ(ddRead(text), QByteArray("not a library"));
    EXPECT_EQ(messages, QStringList{"Not stored to Library A:\ntext.qzp is not a library file of this console"});
    EXPECT_EQ(warnings.all(), std::vector<std::string>{"WMID_OPERATION_FAILED=Operation Failed!"});
}

// The files of a drop go into the bank as one batch: each copy's data
// flushed before any copy takes its name, the names taken, the bank folder
// flushed once, and only then the user told and a moved file removed; what
// fails on the way leaves no copy behind (a whole failure, a failed flush
// of the folder among them, none at all) and keeps the moved files whose
// copies did not arrive, each named to the user with the system's reason.
TEST_F(LibraryDragDrop, ADropIsOneBatchOnTheDiskBeforeTheUserIsTold)
{
    struct Row {
        const char* name;
        unsigned kinds;  // the steps failAt counts (0: nothing fails)
        std::uint32_t failAt;
        int stored;
        int sourcesLeft;
    };
    const Row rows[] = {
        {"every step works", 0, 0, 3, 0},
        {"a copy's flush fails", FSW_STEP_FLUSH, 2, 0, 3},
        {"the second name fails", FSW_STEP_RENAME, 2, 2, 1},
        {"the folder's flush fails", FSW_STEP_FLUSH, 4, 0, 3},
    };
    showLibraryBank(QVariant::fromValue(ZORVAN::LibraryItemCacheList::BankB));
    int before = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString tag = QString::number(before);
        const QList<QUrl> urls = deskFiles({"a" + tag + ".qzp", "b" + tag + ".qzp", "c" + tag + ".qzp"});
        fsw_faultPlan plan;
        plan.record = true;
        plan.pathPrefix = QFile::encodeName(library.path()).toStdString();
        if (r.failAt != 0) {
            plan.kinds = r.kinds;
            plan.failAt = r.failAt;
        }
        DdWarnings warnings;
        HResult result = 1;
        {
            FswFaultScope scope(&plan);
            ASSERT_TRUE(scope.installed());
            result = dropUrls(urls, Qt::ControlModifier);
        }
        EXPECT_EQ(result, r.stored == 3 ? 0u : 0x80000000u);
        EXPECT_EQ(bankFiles(1).size(), before + r.stored);
        before += r.stored;
        // Nothing but the stored files in the bank folder.
        EXPECT_EQ(QDir(bankFolder(1)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  before);
        int left = 0;
        for (const QUrl& u : urls) {
            left += QFileInfo::exists(u.toLocalFile()) ? 1 : 0;
        }
        EXPECT_EQ(left, r.sourcesLeft);
        EXPECT_EQ(warnings.all().size(), 1u);
        if (r.failAt != 0) {
            // Each file left behind, named with the reason.
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Not stored to Library B:\n")));
            EXPECT_EQ(messages.first().count(QStringLiteral("No space left on device")), r.sourcesLeft);
            for (const QUrl& u : urls) {
                EXPECT_EQ(messages.first().contains(QFileInfo(u.toLocalFile()).fileName()),
                          QFileInfo::exists(u.toLocalFile()))
                    << u.toLocalFile().toStdString();
            }
            messages.clear();
            continue;
        }
        // The order of the batch's steps in the bank.
        const std::vector<EdTest::PlanStep> steps = EdTest::planSteps(plan);
        const QString bank = bankFolder(1);
        int copies = 0;
        int dataFlushes = 0;
        int renames = 0;
        int folderFlushes = 0;
        for (const EdTest::PlanStep& step : steps) {
            if (step.kind == QLatin1String("copy")) {
                ++copies;
                EXPECT_EQ(renames, 0) << "a copy after a name was taken";
            } else if (step.kind == QLatin1String("flush") && step.path == bank) {
                ++folderFlushes;
                EXPECT_EQ(renames, 3) << "the folder flushed before every name was taken";
            } else if (step.kind == QLatin1String("flush")) {
                ++dataFlushes;
                EXPECT_TRUE(QFileInfo(step.path).fileName().startsWith(QLatin1String(FSW_COPY_TEMPORARY_STEM)));
                EXPECT_EQ(renames, 0) << "a copy's data flushed after a name was taken";
            } else if (step.kind == QLatin1String("rename")) {
                ++renames;
                EXPECT_EQ(dataFlushes, 3) << "a name taken before every copy's data was flushed";
                EXPECT_EQ(QFileInfo(step.second).absolutePath(), bank);
            }
        }
        EXPECT_EQ(copies, 3);
        EXPECT_EQ(dataFlushes, 3);
        EXPECT_EQ(renames, 3);
        EXPECT_EQ(folderFlushes, 1);
    }
}

// A batch holds each copy beside its place until it is placed: another
// editor's start, sweeping the bank folder for copies a crash left
// (MMSFUNC::clearCrashLeftovers, every ".fsw-copy-" temporary whose writer
// is gone), leaves them, and the batch then places every one. A batch that
// goes unplaced removes its copies, and a sweep after it finds nothing.
TEST_F(LibraryDragDrop, ABatchsCopiesStayThroughAnotherEditorsStartUntilPlaced)
{
    const QList<QUrl> urls = deskFiles({"held1.qzp", "held2.qzp", "held3.qzp"});
    const QString bank = bankFolder(0);
    const auto temporaries = [&bank] {
        return QDir(bank).entryList({QLatin1String(FSW_COPY_TEMPORARY_STEM) + QLatin1Char('*')},
                                    QDir::Files | QDir::Hidden);
    };
    {
        ZORVAN::ZorvanEditorBankCopyBatch batch(bank);
        int placed = 0;
        for (int i = 0; i < urls.size(); ++i) {
            ASSERT_EQ(batch.add(urls[i].toLocalFile(), QStringLiteral("held%1.qzp").arg(i), [&placed] { ++placed; }),
                      0u);
        }
        ASSERT_EQ(temporaries().size(), 3);
        EXPECT_TRUE(MMSFUNC::clearCrashLeftovers(QFile::encodeName(bank).toStdString()));
        EXPECT_EQ(temporaries().size(), 3) << "a start swept a live batch's copies";
        QStringList stored;
        EXPECT_EQ(batch.commit(&stored), 0u);
        EXPECT_TRUE(batch.notPlaced().isEmpty());
        EXPECT_EQ(placed, 3);
        EXPECT_EQ(stored.size(), 3);
        EXPECT_EQ(bankFiles(0), (QStringList{"held0.qzp", "held1.qzp", "held2.qzp"}));
        EXPECT_TRUE(temporaries().isEmpty());
    }
    {
        ZORVAN::ZorvanEditorBankCopyBatch unplaced(bank);
        ASSERT_EQ(unplaced.add(urls[0].toLocalFile(), QStringLiteral("never.qzp")), 0u);
        EXPECT_EQ(temporaries().size(), 1);
    }
    EXPECT_TRUE(temporaries().isEmpty());
    EXPECT_TRUE(MMSFUNC::clearCrashLeftovers(QFile::encodeName(bank).toStdString()));
    EXPECT_EQ(bankFiles(0).size(), 3);
}

// The check itself on the largest accepted size: a library file padded to
// exactly the bound is read whole; one byte more is refused unread.
TEST_F(LibraryDragDrop, TheSizeBoundIsTheLargestBlockTheConsoleReads)
{
    EXPECT_EQ(FILECACHE::kBlockReadLimit, 0xA00000u);
    const QString path = QDir(desk.path()).filePath(QStringLiteral("padded.qzp"));
    const QByteArray bytes = makeLibraryFile(path, 1);
    ASSERT_FALSE(bytes.isEmpty());
    // A library item is far below the bound.
    EXPECT_LT(static_cast<std::uint64_t>(bytes.size()), FILECACHE::kBlockReadLimit / 8);
    QTemporaryDir stage;
    ASSERT_TRUE(stage.isValid());
    const std::string folder = QFile::encodeName(stage.path()).toStdString();
    for (const qint64 extra : {qint64(0), qint64(1)}) {
        SCOPED_TRACE(extra);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(static_cast<qint64>(FILECACHE::kBlockReadLimit) + extra));
        }
        const ZORVAN::ZorvanDroppedFile::Verdict v =
            ZORVAN::ZorvanDroppedFile::stage(QFile::encodeName(path).toStdString(), folder, "S.qzp");
        // Bytes after the container's end block are not part of it: the
        // padded file still opens; one byte above the bound never does.
        EXPECT_EQ(v, extra == 0 ? ZORVAN::ZorvanDroppedFile::Verdict::Accepted
                                : ZORVAN::ZorvanDroppedFile::Verdict::TooLarge);
        EXPECT_EQ(QFileInfo(stage.filePath(QStringLiteral("S.qzp"))).size(),
                  extra == 0 ? static_cast<qint64>(FILECACHE::kBlockReadLimit) : 0);
        (void)QFile::remove(stage.filePath(QStringLiteral("S.qzp")));
    }
}

// What the drop target saw during the drag.
struct DdSeen {
    QString path;
    QByteArray bytes;
    Qt::DropActions actions;
    HResult dropResult = 1;
    bool moveAway = false;
    QString movedTo;
};
DdSeen g_ddSeen;

Qt::DropAction ddTarget(QDrag* drag, Qt::DropActions supported)
{
    const QList<QUrl> urls = drag->mimeData()->urls();
    g_ddSeen.path = urls.size() == 1 ? urls.first().toLocalFile() : QString();
    g_ddSeen.bytes = ddRead(g_ddSeen.path);
    g_ddSeen.actions = supported;
    // The editor's own window as the target: ignored.
    QDropEvent event(QPointF(1, 1), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
    g_ddSeen.dropResult = ZorvanEditorDragDrop::instance().drop(&event);
    if (g_ddSeen.moveAway) {
        (void)QFile::rename(g_ddSeen.path, g_ddSeen.movedTo);
    }
    return Qt::MoveAction;
}

TEST_F(LibraryDragDrop, ADragCarriesAPrivateCopyAndRemovesOnlyThat)
{
    const QString source = QDir(desk.path()).filePath(QStringLiteral("ITEM0001.qzp"));
    ASSERT_TRUE(ddWrite(source, "the item"));
    // An unrelated file of the drag's name in the temporary folder.
    const QString unrelated = QDir(temp.path()).filePath(QStringLiteral("Vocal_ Lead_Main.qzp"));
    ASSERT_TRUE(ddWrite(unrelated, "someone else's"));
    ZorvanEditorDragDrop::setDragRunner(&ddTarget);
    g_ddSeen = DdSeen();
    DdWarnings warnings;
    QObject source0;
    ASSERT_EQ(ZorvanEditorDragDrop::instance().startLibraryDrag(&source0, source, QStringLiteral("Vocal: Lead/Main")),
              0u);
    EXPECT_EQ(ZorvanEditorDragDrop::instance().dragSource(), &source0);
    EXPECT_FALSE(ZorvanEditorDragDrop::instance().isDragRunning());
    EXPECT_EQ(QFileInfo(g_ddSeen.path).fileName(), QStringLiteral("Vocal_ Lead_Main.qzp"));
    EXPECT_NE(QFileInfo(g_ddSeen.path).absolutePath(), QFileInfo(unrelated).absolutePath());
    EXPECT_TRUE(g_ddSeen.path.startsWith(temp.path()));
    EXPECT_EQ(g_ddSeen.bytes, QByteArray("the item"));
    EXPECT_EQ(g_ddSeen.actions, Qt::DropActions(Qt::MoveAction));
    EXPECT_EQ(g_ddSeen.dropResult, 0u);  // ignored: nothing stored, no warning
    EXPECT_TRUE(bankFiles(0).isEmpty());
    EXPECT_TRUE(warnings.all().empty());
    // After the drag: the copy and its folder are gone, the rest is intact.
    EXPECT_FALSE(QFileInfo::exists(g_ddSeen.path));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(g_ddSeen.path).absolutePath()));
    EXPECT_EQ(ddRead(unrelated), QByteArray("someone else's"));
    EXPECT_EQ(ddRead(source), QByteArray("the item"));

    // A target that moved the file away keeps it.
    g_ddSeen = DdSeen();
    g_ddSeen.moveAway = true;
    g_ddSeen.movedTo = QDir(desk.path()).filePath(QStringLiteral("moved.qzp"));
    ASSERT_EQ(ZorvanEditorDragDrop::instance().startLibraryDrag(&source0, source, QStringLiteral("x")), 0u);
    EXPECT_EQ(ddRead(g_ddSeen.movedTo), QByteArray("the item"));

    // The copy lives only as long as the drag: it is never flushed.
    {
        fsw_faultPlan plan;
        plan.record = true;
        plan.pathPrefix = QFile::encodeName(temp.path()).toStdString();
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        g_ddSeen = DdSeen();
        ASSERT_EQ(ZorvanEditorDragDrop::instance().startLibraryDrag(&source0, source, QStringLiteral("y")), 0u);
        int copies = 0;
        for (const EdTest::PlanStep& step : EdTest::planSteps(plan)) {
            EXPECT_FALSE(step.kind == QLatin1String("flush")) << step.path.toStdString();
            copies += step.kind == QLatin1String("copy") ? 1 : 0;
        }
        EXPECT_EQ(copies, 1);
    }

    // A missing library file starts no drag.
    g_ddSeen = DdSeen();
    EXPECT_EQ(ZorvanEditorDragDrop::instance().startLibraryDrag(&source0, source + "-gone", QStringLiteral("x")),
              0x80000000u);
    EXPECT_TRUE(g_ddSeen.path.isEmpty());
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Vocal_ Lead_Main.qzp"});
}

// The editor's own window as the drop target while its drag runs.
ZORVAN::ZorvanClientWindow* g_ddWindow = nullptr;
bool g_ddWindowAccepted = true;
bool g_ddWindowEntered = false;
Qt::DropAction ddDropOnWindow(QDrag* drag, Qt::DropActions)
{
    g_ddSeen.path = drag->mimeData()->urls().value(0).toLocalFile();
    g_ddSeen.bytes = ddRead(g_ddSeen.path);
    // Entered (the window takes library files), then dropped.
    QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
    (void)QApplication::sendEvent(g_ddWindow, &enter);
    g_ddWindowEntered = enter.isAccepted();
    QDropEvent event(QPointF(20, 20), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
    (void)QApplication::sendEvent(g_ddWindow, &event);
    g_ddWindowAccepted = event.isAccepted();
    return Qt::IgnoreAction;
}

TEST_F(LibraryDragDrop, TheLibraryScreensDragStartsFromTheMainWindowAndIsNotDroppedBack)
{
    const QString source = QDir(desk.path()).filePath(QStringLiteral("ITEM0002.qzp"));
    const QByteArray drumKit = makeLibraryFile(source, 7);
    ASSERT_FALSE(drumKit.isEmpty());
    g_ddWindow = gui->mainWindow();
    ZorvanEditorDragDrop::setDragRunner(&ddDropOnWindow);
    g_ddSeen = DdSeen();
    DdWarnings warnings;
    ASSERT_EQ(gui->requestLibraryDrag(source, QStringLiteral("Drum Kit")), 0u);
    EXPECT_EQ(ZorvanEditorDragDrop::instance().dragSource(), gui->mainWindow());
    EXPECT_EQ(QFileInfo(g_ddSeen.path).fileName(), QStringLiteral("Drum Kit.qzp"));
    EXPECT_EQ(g_ddSeen.bytes, drumKit);
    EXPECT_TRUE(g_ddWindowEntered);
    EXPECT_FALSE(g_ddWindowAccepted);
    EXPECT_TRUE(bankFiles(0).isEmpty());
    EXPECT_TRUE(warnings.all().empty());
    EXPECT_FALSE(QFileInfo::exists(g_ddSeen.path));
    // A drop from elsewhere onto the window is stored.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(source)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    (void)QApplication::sendEvent(gui->mainWindow(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    (void)QApplication::sendEvent(gui->mainWindow(), &event);
    EXPECT_EQ(bankFiles(0).size(), 1);
    EXPECT_EQ(warnings.all(), std::vector<std::string>{"WMID_STORED_LIBRARY_FILE=Stored to Library A"});
}

TEST_F(LibraryDragDrop, TheLibraryScreenHasItsOwnHolderAndAnAccentedTitleNamesTheFile)
{
    UIWidgets::ViewHolder* holder = gui->viewHolder(QStringLiteral("View_ServiceLibrary"));
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(dynamic_cast<ZORVAN::View_ServiceLibrary::ViewHolder_ServiceLibrary*>(holder), nullptr);
    EXPECT_EQ(holder->info().layerName(), QStringLiteral("LayerLibrary"));
    EXPECT_TRUE(holder->isPersistent());

    const QString source = QDir(desk.path()).filePath(QStringLiteral("ITEM0003.qzp"));
    const QByteArray item = makeLibraryFile(source, 3);
    ASSERT_FALSE(item.isEmpty());
    g_ddWindow = gui->mainWindow();
    ZorvanEditorDragDrop::setDragRunner(&ddDropOnWindow);
    g_ddSeen = DdSeen();
    ASSERT_EQ(gui->requestLibraryDrag(source, QString::fromUtf8("Caf\xC3\xA9 \xE6\xAD\x8C")), 0u);
    EXPECT_EQ(QFileInfo(g_ddSeen.path).fileName(), QString::fromUtf8("Caf\xC3\xA9 \xE6\xAD\x8C.qzp"));
    EXPECT_EQ(g_ddSeen.bytes, item);
}

TEST(LibraryDragNames, TitlesBecomeFileNames)
{
    // A name that would begin with "." is hidden here and left out of the
    // manager's PC listings, so it gets "_" in front.
    const struct {
        const char* title;
        const char* extension;
        const char* name;
    } rows[] = {
        {"Vocal: Lead/Main", ".qzp", "Vocal_ Lead_Main.qzp"},
        {"a\\b*c?d\"e<f>g|h", ".qzp", "a_b_c_d_e_f_g_h.qzp"},
        {"Tab\tNew\nLine\x7f", ".qzs", "Tab_New_Line_.qzs"},
        {"..", ".qzp", "_...qzp"},
        {"", ".qzp", "_.qzp"},
        {".hidden", ".qzs", "_.hidden.qzs"},
        {"Caf\xC3\xA9 \xE6\xAD\x8C", ".qzs", "Caf\xC3\xA9 \xE6\xAD\x8C.qzs"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        const QString name =
            ZorvanEditorDragDrop::fileNameForTitle(QString::fromUtf8(row.title), QString::fromUtf8(row.extension));
        EXPECT_EQ(name, QString::fromUtf8(row.name));
    }
}

}  // namespace

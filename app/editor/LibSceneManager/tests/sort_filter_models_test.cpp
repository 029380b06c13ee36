// The sort and filter models of the library and scene manager's tables over
// both console banks (real QZ6 items in a temporary folder) and a PC folder:
// the plain search, sorting that never uses the mark column and keeps PC
// folders first, and drops and pastes into the console banks built from the
// models' own drag payloads, asserted on the files, the lists and SceneList
// "Bank/Info/FileName" in memory.

#include "LibSceneManager/SceneListBackupRequest.h"
#include "LibSceneManager/ZorvanEditorFileUtility.h"
#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorQZModelLibrary.h"
#include "LibSceneManager/ZorvanEditorQZModelScene.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "DragDrop/ZorvanEditorDragDrop.h"
#include "ZorvanEditorSeams.h"
#include "console_bank_support.h"
#include "fault_plan_steps.h"

#include "fcache_RunRecord.h"
#include "fsw_faultinject.h"

#include <QDirIterator>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using LibSceneTest::ConsoleBanks;
using LibSceneTest::ItemFolders;
using LibSceneTest::readBytes;
using SfLib = ZORVAN::ZorvanEditorQZModelLibrary;
using SfScn = ZORVAN::ZorvanEditorQZModelScene;
using SfLibSort = ZORVAN::ZorvanEditorSortFilterModelQZLib;
using SfScnSort = ZORVAN::ZorvanEditorSortFilterModelQZScene;

QStringList sfColumn(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.index(row, column).data().toString();
    }
    return texts;
}

// The payload a model gives for the rows (every column of each selected).
std::unique_ptr<QMimeData> sfDrag(const QAbstractItemModel& model, const QList<int>& rows)
{
    QModelIndexList selected;
    for (int row : rows) {
        for (int column = 0; column < model.columnCount(); ++column) {
            selected << model.index(row, column);
        }
    }
    return std::unique_ptr<QMimeData>(model.mimeData(selected));
}

bool sfAtOrBelow(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The lists' backup a move onto a bank waits for, played by the test for
// as long as it lives: it answers written (or, with hold, keeps the
// request for answerHeld) and counts its calls, running check (when set)
// at each call.
class SfListBackup {
public:
    explicit SfListBackup(bool written = true, bool hold = false) : m_written(written), m_hold(hold)
    {
        ZORVAN::SceneListBackupRequest::setStandIn([this](ZORVAN::SceneListBackupRequest& request) {
            ++calls;
            if (check) {
                check();
            }
            if (m_hold) {
                held = &request;
            } else {
                request.answer(m_written);
            }
        });
    }
    ~SfListBackup() { ZORVAN::SceneListBackupRequest::setStandIn(nullptr); }
    SfListBackup(const SfListBackup&) = delete;
    SfListBackup& operator=(const SfListBackup&) = delete;

    void answerHeld(bool written)
    {
        ASSERT_FALSE(held.isNull());
        held->answer(written);
    }

    int calls = 0;
    std::function<void()> check;
    QPointer<ZORVAN::SceneListBackupRequest> held;

private:
    bool m_written;
    bool m_hold;
};

// The result of a store of scenes: importScenes' own, or, when it waits
// for the lists' backup, importFinished's once it came.
int sfImported(ZORVAN::ZorvanEditorSortFilterModelQZScene& sort, int imported)
{
    if (imported != ZORVAN::ZorvanEditorSortFilterModelQZScene::kImportWaits) {
        return imported;
    }
    QSignalSpy finished(&sort, &ZORVAN::ZorvanEditorSortFilterModelQZScene::importFinished);
    if (!finished.wait(60000) || finished.isEmpty()) {
        return -1;
    }
    return finished.first().at(0).toInt();
}

// The manager's record folder of its own for as long as it lives, and the
// messages the manager shows meanwhile.
class SfRecordsAndMessages {
public:
    SfRecordsAndMessages()
    {
        m_saved = FILECACHE::runRecordFolder();
        FILECACHE::setRunRecordFolder(QFile::encodeName(folder()).toStdString());
        m_message = ZORVAN::ZorvanEditorSeams::instance().message;
        ZORVAN::ZorvanEditorSeams::instance().message = [this](QWidget*, const QString&, const QString& text) {
            shown << text;
        };
    }
    ~SfRecordsAndMessages()
    {
        FILECACHE::setRunRecordFolder(m_saved);
        ZORVAN::ZorvanEditorSeams::instance().message = m_message;
    }
    SfRecordsAndMessages(const SfRecordsAndMessages&) = delete;
    SfRecordsAndMessages& operator=(const SfRecordsAndMessages&) = delete;

    QString folder() const { return QDir(m_temp.path()).filePath(QStringLiteral("records")); }
    // The records that stand.
    QStringList records() const { return QDir(folder()).entryList({QStringLiteral("*.manager")}, QDir::Files); }

    QStringList shown;

private:
    QTemporaryDir m_temp;
    std::string m_saved;
    std::function<void(QWidget*, const QString&, const QString&)> m_message;
};

class SortFilterModels : public ConsoleBanks {
protected:
    QString pcScene(const QString& name, const QString& title, bool locked = false)
    {
        const QString path = folders.pcPath(name);
        EXPECT_TRUE(ItemFolders::writeSceneFile(path, title, QString(), locked));
        return path;
    }
    QString pcLibrary(const QString& name, const QString& title)
    {
        const QString path = folders.pcPath(name);
        EXPECT_TRUE(ItemFolders::writeLibraryFile(path, "CH", title, QStringLiteral("Vocal")));
        return path;
    }
    // Stores scenes of the titles under rows of bank A and reloads.
    void storeScenes(SfScnSort& sort, const QList<QPair<int, QString>>& scenes, bool locked = false)
    {
        SfScn* model = sort.bankModel(0);
        for (const auto& s : scenes) {
            const QString path = pcScene(QStringLiteral("s%1.qzs").arg(s.first), s.second, locked);
            ASSERT_EQ(model->importSceneFile(s.first, path), 0u);
        }
        ASSERT_EQ(model->rescan(), 0u);
        ASSERT_EQ(sort.refresh(), 0);
    }
    // The stored scene's title under number in bank A's list ("" none).
    QString sceneTitle(int number)
    {
        MMSFUNC::ListItemHandle h;
        const QByteArray label = QStringLiteral("A%1").arg(number, 2, 10, QLatin1Char('0')).toLatin1();
        HVariant v;
        if (hlib_failed(sceneList(0)->findItem(&h, label.constData())) || !h.isValid() ||
            hlib_failed(sceneList(0)->getValue(h, "Info/Title", nullptr, 0, v, 0)) || v.toString() == nullptr) {
            return QString();
        }
        return QString::fromUtf8(v.toString());
    }
    // Every entry under the system temporary folder the test set.
    QStringList tempEntries() const
    {
        QStringList out;
        QDirIterator it(temp.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            out << it.next();
        }
        return out;
    }

    QObject page;
};

TEST_F(SortFilterModels, TheSearchIsAPlainCaseInsensitiveTextOverTheListedColumns)
{
    addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("Kick"), QStringLiteral("Drums"));
    addLibraryItem(0, QStringLiteral("2.qzp"), "CH", QStringLiteral("Gtr [1] DI"), QStringLiteral("Guitars"));
    addLibraryItem(0, QStringLiteral("3.qzp"), "CH", QStringLiteral("axb"), QStringLiteral("Keys"),
                   QStringLiteral("lead vox"));
    SfLibSort sort(&page);
    ASSERT_EQ(sort.selectBank(0), 0);
    QTableView view;
    view.setModel(&sort);
    struct Case {
        const char* search;
        QStringList titles;
    };
    const Case cases[] = {
        {"", {"Kick", "Gtr [1] DI", "axb"}},
        {"dru", {"Kick"}},
        {"gtr [1]", {"Gtr [1] DI"}},
        {"a.b", {}},
        {"VOX", {"axb"}},
        {"KEYS", {"axb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        sort.setSearchText(QString::fromLatin1(c.search));
        QStringList titles = sfColumn(sort, SfLib::kColumnTitle);
        QStringList expected = c.titles;
        titles.sort();
        expected.sort();
        EXPECT_EQ(titles, expected);
    }
}

// A search narrowed and cleared again in a sorted table: the rows it lets
// in again stand in their sorted places, not after the rows it kept.
TEST_F(SortFilterModels, ClearingTheSearchKeepsTheRowsSorted)
{
    addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("Mike"));
    addLibraryItem(0, QStringLiteral("2.qzp"), "CH", QStringLiteral("Zulu"));
    addLibraryItem(0, QStringLiteral("3.qzp"), "CH", QStringLiteral("Alpha"));
    SfLibSort sort(&page);
    ASSERT_EQ(sort.selectBank(0), 0);
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        SCOPED_TRACE(order == Qt::AscendingOrder ? "ascending" : "descending");
        sort.sort(SfLib::kColumnTitle, order);
        sort.setSearchText(QStringLiteral("zul"));
        EXPECT_EQ(sfColumn(sort, SfLib::kColumnTitle), QStringList{QStringLiteral("Zulu")});
        sort.setSearchText(QString());
        QStringList sorted{QStringLiteral("Alpha"), QStringLiteral("Mike"), QStringLiteral("Zulu")};
        if (order == Qt::DescendingOrder) {
            std::reverse(sorted.begin(), sorted.end());
        }
        EXPECT_EQ(sfColumn(sort, SfLib::kColumnTitle), sorted);
    }
}

// However the filter text reaches the model - the manager's own search text
// or any of Qt's filter setters - it is matched as the same plain text.
TEST_F(SortFilterModels, EveryWayOfSettingTheFilterShowsTheSameRows)
{
    addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("Kick"), QStringLiteral("Drums"));
    addLibraryItem(0, QStringLiteral("2.qzp"), "CH", QStringLiteral("Gtr [1] DI"), QStringLiteral("Guitars"));
    addLibraryItem(0, QStringLiteral("3.qzp"), "CH", QStringLiteral("axb"), QStringLiteral("Keys"),
                   QStringLiteral("lead vox"));
    addLibraryItem(0, QStringLiteral("4.qzp"), "CH", QStringLiteral("Pad*2"), QStringLiteral("Synth"));
    SfLibSort sort(&page);
    ASSERT_EQ(sort.selectBank(0), 0);
    struct Setter {
        const char* name;
        std::function<void(SfLibSort&, const QString&)> set;
    };
    const Setter setters[] = {
        {"setSearchText", [](SfLibSort& m, const QString& t) { m.setSearchText(t); }},
        {"setFilterFixedString", [](SfLibSort& m, const QString& t) { m.setFilterFixedString(t); }},
        {"setFilterWildcard", [](SfLibSort& m, const QString& t) { m.setFilterWildcard(t); }},
        {"setFilterRegExp", [](SfLibSort& m, const QString& t) { m.setFilterRegExp(t); }},
        {"setFilterRegularExpression", [](SfLibSort& m, const QString& t) { m.setFilterRegularExpression(t); }},
    };
    struct Case {
        const char* search;
        QStringList titles;
    };
    const Case cases[] = {
        {"", {"Kick", "Gtr [1] DI", "axb", "Pad*2"}},
        {"VOX", {"axb"}},
        {"dru", {"Kick"}},
        {"gtr [1]", {"Gtr [1] DI"}},
        {"a.b", {}},
        {"d*2", {"Pad*2"}},
        {"p*", {}},
    };
    for (const Setter& setter : setters) {
        SCOPED_TRACE(setter.name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.search);
            // Only this way holds a text: the others are cleared.
            sort.setSearchText(QString());
            sort.setFilterRegularExpression(QString());
            sort.setFilterFixedString(QString());
            setter.set(sort, QString::fromLatin1(c.search));
            EXPECT_EQ(sort.filterText(), QString::fromLatin1(c.search));
            QStringList titles = sfColumn(sort, SfLib::kColumnTitle);
            QStringList expected = c.titles;
            titles.sort();
            expected.sort();
            EXPECT_EQ(titles, expected);
        }
    }
}

TEST_F(SortFilterModels, TheMarkColumnNeverSortsAndPcFoldersComeFirstInEitherOrder)
{
    SfLibSort sort(&page);
    addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("b"), QStringLiteral("Drums"));
    addLibraryItem(0, QStringLiteral("2.qzp"), "CH", QStringLiteral("A"), QStringLiteral("Drums"));
    ASSERT_EQ(sort.selectBank(0), 0);
    const QStringList before = sfColumn(sort, SfLib::kColumnTitle);
    sort.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(sort.sortColumn(), -1);
    EXPECT_EQ(sfColumn(sort, SfLib::kColumnTitle), before);
    sort.sort(SfLib::kColumnTitle, Qt::AscendingOrder);
    EXPECT_EQ(sfColumn(sort, SfLib::kColumnTitle), (QStringList{"A", "b"}));

    for (const char* name : {"b.qzp", "d.qzp"}) {
        (void)pcLibrary(QString::fromLatin1(name), QStringLiteral("t"));
    }
    for (const char* name : {"a", "c"}) {
        ASSERT_TRUE(QDir().mkpath(folders.pcPath(QString::fromLatin1(name))));
    }
    ZORVAN::ZorvanEditorLibraryFileModel pc;
    ASSERT_TRUE(pc.setCurrentPath(folders.pc()));
    ASSERT_TRUE(LibSceneTest::refreshAndRead(pc));
    ZORVAN::ZorvanEditorSortFilterModelPCFile pcSort(1);
    pcSort.setSourceModel(&pc);
    pcSort.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(sfColumn(pcSort, 1), (QStringList{"c", "a", "d.qzp", "b.qzp"}));
    pcSort.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(sfColumn(pcSort, 1), (QStringList{"a", "c", "b.qzp", "d.qzp"}));
    EXPECT_EQ(pcSort.currentPath(), QDir::cleanPath(folders.pc()));

    // A new listing of as many rows, a file become a folder: the next sort
    // takes each row as the new listing has it.
    ASSERT_TRUE(QFile::remove(folders.pcPath(QStringLiteral("b.qzp"))));
    ASSERT_TRUE(QDir().mkpath(folders.pcPath(QStringLiteral("b"))));
    ASSERT_TRUE(LibSceneTest::refreshAndRead(pc));
    ASSERT_EQ(pc.rowCount(), 4);
    pcSort.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(sfColumn(pcSort, 1), (QStringList{"a", "b", "c", "d.qzp"}));
    pcSort.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(sfColumn(pcSort, 1), (QStringList{"c", "b", "a", "d.qzp"}));
}

// Over a source that gives the file-path role (257) and no folder role, as
// any table model of PC rows may: the folders that role names come first in
// either order, and a path that names nothing (or no path) sorts as a file.
TEST_F(SortFilterModels, PcFoldersComeFirstOverASourceGivingOnlyTheFilePathRole)
{
    for (const char* name : {"a", "c"}) {
        ASSERT_TRUE(QDir().mkpath(folders.pcPath(QString::fromLatin1(name))));
    }
    for (const char* name : {"b.qzp", "d.qzp"}) {
        (void)pcLibrary(QString::fromLatin1(name), QStringLiteral("t"));
    }
    using Roles = ZORVAN::ZorvanEditorAbstractFileModel;
    QStandardItemModel plain(0, 2);
    for (const char* name : {"d.qzp", "c", "gone", "b.qzp", "a", "e"}) {
        auto* cell = new QStandardItem(QString::fromLatin1(name));
        cell->setData(QString::fromLatin1(name), Roles::kSortRole);
        // "e" gives no path at all.
        if (std::strcmp(name, "e") != 0) {
            cell->setData(folders.pcPath(QString::fromLatin1(name)), Roles::kFilePathRole);
        }
        plain.appendRow({new QStandardItem(), cell});
    }
    ASSERT_FALSE(plain.index(1, 1).data(Roles::kFolderRole).isValid());
    ZORVAN::ZorvanEditorSortFilterModelPCFile sort(1);
    sort.setSourceModel(&plain);
    sort.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(sfColumn(sort, 1), (QStringList{"a", "c", "b.qzp", "d.qzp", "e", "gone"}));
    sort.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(sfColumn(sort, 1), (QStringList{"c", "a", "gone", "e", "d.qzp", "b.qzp"}));
}

// A sort reads each row's text once and compares the texts as Qt compares
// the sort role's values: the rows come in the same order as in Qt's own
// sort over the same bank, for texts that differ only in case (kept in
// their order, either way), prefixes, signs, digits and letters beyond
// ASCII, and for the columns whose values are no texts (the rating, the
// date), after every sort in turn.
TEST_F(SortFilterModels, ASortOrdersTheRowsAsQtsComparisonOfTheirValues)
{
    const struct {
        const char* title;
        const char* comment;
    } items[] = {{"kick", "b"}, {"Snare 10", "a"}, {"Kick", "B"}, {"snare 2", ""}, {"\xc3\x84pfel", "c"},
                 {"apple", "a"}, {"Zed", "\xc3\xa9t\xc3\xa9"}, {"KICK", "b"},
                 // Prefixes, signs between the capitals and the small
                 // letters, and letters beyond ASCII that fold onto ASCII
                 // ones (the Kelvin sign, the long s).
                 {"Kick 2", "_b"}, {"kic", "[b"}, {"_kick", "B_"}, {"[kick", "b["},
                 {"\xe2\x84\xaaick", "\xc5\xbf"}, {"\xc5\xbfnare", "s"}};
    int n = 0;
    for (const auto& item : items) {
        ASSERT_NO_FATAL_FAILURE(addLibraryItem(0, QStringLiteral("%1.qzp").arg(++n), "CH",
                                               QString::fromUtf8(item.title), QStringLiteral("Drums"),
                                               QString::fromUtf8(item.comment)));
    }
    SfLibSort sort(&page);
    ASSERT_EQ(sort.selectBank(0), 0);
    ASSERT_EQ(sort.rowCount(), n);
    QSortFilterProxyModel plain;
    plain.setSourceModel(sort.sourceModel());
    plain.setDynamicSortFilter(false);
    plain.setSortCaseSensitivity(Qt::CaseInsensitive);
    plain.setSortLocaleAware(false);
    plain.setSortRole(SfLib::kSortRole);
    const auto sourceRows = [](const QSortFilterProxyModel& model) {
        QList<int> rows;
        for (int r = 0; r < model.rowCount(); ++r) {
            rows << model.mapToSource(model.index(r, 0)).row();
        }
        return rows;
    };
    for (const int column : {SfLib::kColumnTitle, SfLib::kColumnComment, SfLib::kColumnRating, SfLib::kColumnDate,
                             SfLib::kColumnTitle}) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE("column " + std::to_string(column) + (order == Qt::AscendingOrder ? " up" : " down"));
            sort.sort(column, order);
            plain.sort(column, order);
            EXPECT_EQ(sourceRows(sort), sourceRows(plain));
        }
    }
}

TEST_F(SortFilterModels, LibraryDropsTakeLibraryFilesAsThePayloadAndKeyAllow)
{
    SfLibSort sort(&page);
    ASSERT_EQ(sort.selectBank(0), 0);
    QSignalSpy dropped(&sort, &ZORVAN::ZorvanEditorSortFilterModel::droppedFile);
    const QString scene = pcScene(QStringLiteral("x.qzs"), QStringLiteral("Scene"));
    const QString moved = pcLibrary(QStringLiteral("Moved.qzp"), QStringLiteral("Moved"));
    const QString copied = pcLibrary(QStringLiteral("Copied.qzp"), QStringLiteral("Copied"));

    // A scene file never goes into the library.
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        EXPECT_FALSE(sort.canDropMimeData(LibSceneTest::pcPayload({scene}).get(), action, 0, 0, QModelIndex()));
    }
    EXPECT_FALSE(sort.dropMimeData(LibSceneTest::pcPayload({scene}).get(), Qt::CopyAction, 0, 0, QModelIndex()));
    QMimeData foreign;
    foreign.setText(moved);
    EXPECT_FALSE(sort.canDropMimeData(&foreign, Qt::CopyAction, 0, 0, QModelIndex()));

    // Shift (move): the PC file goes into the bank and is gone.
    const QByteArray movedBytes = readBytes(moved);
    ASSERT_TRUE(sort.canDropMimeData(LibSceneTest::pcPayload({moved}).get(), Qt::MoveAction, -1, -1, QModelIndex()));
    ASSERT_TRUE(sort.dropMimeData(LibSceneTest::pcPayload({moved}).get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_FALSE(QFileInfo::exists(moved));
    ASSERT_EQ(dropped.count(), 1);
    const QStringList made = dropped.at(0).at(0).toStringList();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(readBytes(made.at(0)), movedBytes);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A[0-9A-F]{32}\\.qzp\\z"))
                    .match(QFileInfo(made.at(0)).fileName())
                    .hasMatch());
    // No modifier (link): a PC file is copied.
    ASSERT_TRUE(sort.dropMimeData(LibSceneTest::pcPayload({copied}).get(), Qt::LinkAction, -1, -1, QModelIndex()));
    EXPECT_TRUE(QFileInfo::exists(copied));
    ASSERT_EQ(sort.refresh(), 0);
    ASSERT_EQ(sort.rowCount(), 2);

    // Inside the console library only Ctrl (copy) goes, into the same bank.
    const auto inside = sfDrag(sort, {0});
    ASSERT_NE(inside, nullptr);
    EXPECT_FALSE(sort.canDropMimeData(inside.get(), Qt::LinkAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(sort.canDropMimeData(inside.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    ASSERT_TRUE(sort.dropMimeData(inside.get(), Qt::CopyAction, 0, 0, QModelIndex()));
    ASSERT_EQ(sort.refresh(), 0);
    EXPECT_EQ(sort.rowCount(), 3);
    EXPECT_EQ(filesIn(libraryBank(0), "*.qzp").size(), 3);
    // A scene payload is refused by the library.
    SfScnSort scenes(&page);
    storeScenes(scenes, {{1, QStringLiteral("S")}});
    EXPECT_FALSE(sort.canDropMimeData(sfDrag(scenes, {1}).get(), Qt::CopyAction, 0, 0, QModelIndex()));
}

TEST_F(SortFilterModels, SceneDropsStopAtTheLastRowAndSkipProtectedRows)
{
    SfScnSort sort(&page);
    QTableView view;
    view.setModel(&sort);
    qRegisterMetaType<QList<std::uint32_t>>();
    QSignalSpy dropped(&sort, &SfScnSort::droppedScene);
    const QString one = pcScene(QStringLiteral("One.qzs"), QStringLiteral("One"));
    const QString two = pcScene(QStringLiteral("Two.qzs"), QStringLiteral("Two"));
    const auto pair = LibSceneTest::pcPayload({one, two});

    EXPECT_FALSE(sort.canDropMimeData(pair.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_FALSE(sort.canDropMimeData(pair.get(), Qt::CopyAction, 100, -1, QModelIndex()));
    // Two scenes onto row 99 (a bare view passes the row as parent): one.
    ASSERT_TRUE(sort.dropMimeData(pair.get(), Qt::CopyAction, -1, -1, sort.index(99, 2)));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).value<QList<std::uint32_t>>(), (QList<std::uint32_t>{99}));
    EXPECT_EQ(sceneTitle(99), QStringLiteral("One"));
    EXPECT_EQ(filesIn(sceneBank(0), "*.qzs").size(), 1);

    // Rows 10 and 11 protected: refused; with row 12 free it goes ahead and
    // the protected rows keep their scenes.
    storeScenes(sort, {{10, QStringLiteral("P10")}, {11, QStringLiteral("P11")}}, true);
    EXPECT_FALSE(sort.canDropMimeData(pair.get(), Qt::CopyAction, 10, 0, QModelIndex()));
    const auto three = LibSceneTest::pcPayload({one, two, one});
    ASSERT_TRUE(sort.canDropMimeData(three.get(), Qt::CopyAction, 10, 0, QModelIndex()));
    ASSERT_TRUE(sort.dropMimeData(three.get(), Qt::CopyAction, 10, 0, QModelIndex()));
    ASSERT_EQ(sort.refresh(), 0);
    EXPECT_EQ(sceneTitle(10), QStringLiteral("P10"));
    EXPECT_EQ(sceneTitle(11), QStringLiteral("P11"));
    EXPECT_EQ(sceneTitle(12), QStringLiteral("One"));
    // A protected scene is never moved; a library file is no scene.
    const auto locked = sfDrag(sort, {10});
    EXPECT_FALSE(sort.canDropMimeData(locked.get(), Qt::MoveAction, 20, 0, QModelIndex()));
    EXPECT_TRUE(sort.canDropMimeData(locked.get(), Qt::CopyAction, 20, 0, QModelIndex()));
    EXPECT_FALSE(sort.canDropMimeData(LibSceneTest::pcPayload({pcLibrary(QStringLiteral("l.qzp"), QStringLiteral("L"))}).get(),
                                      Qt::CopyAction, 20, 0, QModelIndex()));
    EXPECT_TRUE(tempEntries().isEmpty());
}

// Moved scenes leave through their list: the numbers they left are empty in
// the list and in SceneList memory alike, and no entry names a missing file.
TEST_F(SortFilterModels, ShiftMovingScenesOntoTheirNeighboursKeepsTheirOrderAndEmptiesTheFirst)
{
    SfListBackup backup;
    SfScnSort sort(&page);
    storeScenes(sort, {{5, QStringLiteral("Five")}, {6, QStringLiteral("Six")}});
    const auto drag = sfDrag(sort, {5, 6});
    ASSERT_NE(drag, nullptr);
    ASSERT_TRUE(sort.canDropMimeData(drag.get(), Qt::MoveAction, 6, 0, QModelIndex()));
    QSignalSpy finished(&sort, &SfScnSort::importFinished);
    ASSERT_TRUE(sort.dropMimeData(drag.get(), Qt::MoveAction, 6, 0, QModelIndex()));
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(sort.refresh(), 0);
    EXPECT_EQ(sceneTitle(5), QString());
    EXPECT_EQ(sceneTitle(6), QStringLiteral("Five"));
    EXPECT_EQ(sceneTitle(7), QStringLiteral("Six"));
    EXPECT_EQ(sceneEntry(0, 5), std::string());
    EXPECT_EQ(sort.index(5, SfScn::kColumnState).data().toUInt(), 0u);
    EXPECT_EQ(sort.index(6, SfScn::kColumnTitle).data().toString(), QStringLiteral("Five"));
    EXPECT_EQ(sort.index(7, SfScn::kColumnTitle).data().toString(), QStringLiteral("Six"));
    EXPECT_EQ(backup.calls, 1);
    // Every entry names a file of the bank, every file is entered once.
    QStringList entered;
    for (std::uint32_t n = 0; n < 100; ++n) {
        const std::string e = sceneEntry(0, n);
        if (!e.empty()) {
            EXPECT_TRUE(QFileInfo::exists(QDir(sceneBank(0)).filePath(QString::fromStdString(e)))) << n;
            entered << QString::fromStdString(e);
        }
    }
    entered.sort();
    EXPECT_EQ(entered, filesIn(sceneBank(0), "*.qzs"));
    EXPECT_TRUE(tempEntries().isEmpty());
}

// A PC scene moved onto a bank: its source goes only once the lists'
// backup, asked for after the store (the number's entry names the new file
// then, and the source still stands), has answered. Without that answer
// (none from the device control, or none running) the source stays beside
// the stored copy, the move's record goes as after a copy, the result
// fails, and the user is told the scene was copied, not moved.
TEST_F(SortFilterModels, APcSceneMovedOntoABankLeavesOnlyOnceTheListsBackupAnswered)
{
    struct Case {
        const char* name;
        bool standIn;  // the test answers for the device control
        bool written;  // its answer
    };
    const Case cases[] = {
        {"written", true, true},
        {"failed", true, false},
        {"no device control", false, false},
    };
    int number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SfRecordsAndMessages records;
        std::unique_ptr<SfListBackup> backup = c.standIn ? std::make_unique<SfListBackup>(c.written) : nullptr;
        SfScnSort sort(&page);
        const QString source = pcScene(QStringLiteral("moved%1.qzs").arg(number), QStringLiteral("Moved"));
        const QByteArray bytes = readBytes(source);
        bool checked = false;
        if (backup) {
            backup->check = [&] {
                checked = true;
                const std::string entry = sceneEntry(0, static_cast<std::uint32_t>(number));
                EXPECT_FALSE(entry.empty()) << "the backup is asked for before the entry names the new file";
                EXPECT_TRUE(QFileInfo::exists(QDir(sceneBank(0)).filePath(QString::fromStdString(entry))));
                EXPECT_TRUE(QFileInfo::exists(source)) << "the source went before the backup was asked for";
                EXPECT_EQ(records.records().size(), 1) << "the move's record stands while it waits";
            };
        }
        QList<std::uint32_t> stored;
        const int r = sfImported(sort, sort.importScenes(number, {{source, QString()}}, true, stored));
        const bool moved = c.standIn && c.written;
        EXPECT_EQ(r, moved ? 0 : int(0x80000000u));
        EXPECT_EQ(stored, (QList<std::uint32_t>{static_cast<std::uint32_t>(number)}));
        EXPECT_EQ(checked, c.standIn);
        EXPECT_EQ(QFileInfo::exists(source), !moved);
        if (!moved) {
            EXPECT_EQ(readBytes(source), bytes);
        }
        EXPECT_EQ(sceneTitle(number), QStringLiteral("Moved"));
        EXPECT_TRUE(records.records().isEmpty());
        QCoreApplication::processEvents();
        if (moved) {
            EXPECT_TRUE(records.shown.isEmpty());
        } else {
            ASSERT_EQ(records.shown.size(), 1);
            EXPECT_TRUE(records.shown.front().contains(QStringLiteral("\"moved%1.qzs\" was copied to A%1, not moved")
                                                           .arg(number)))
                << records.shown.front().toStdString();
        }
        ++number;
    }
}

// A move onto a bank that a crash or a power cut left with its record
// standing: the start keeps the source and removes the bank's copy (its
// list's backup may not name it), whether or not the number's entry names
// it, and the number then shows an empty place. A copy whose source is gone
// already is the scene itself and stays; a move between PC folders still
// settles to its destination.
TEST_F(SortFilterModels, AMoveOntoABankLeftStandingSettlesToTheSourceAndNoCopyInTheBank)
{
    // The lists on the product's own scene folder, where the start looks
    // for the console's banks.
    const QString scenes = QFile::decodeName(QByteArray::fromStdString(
        ZORVAN::ZorvanProductInfo::getInstance().getDataDirectory(ZORVAN::ZorvanProductInfo::kDirSceneList, false)));
    ASSERT_FALSE(scenes.isEmpty());
    ASSERT_TRUE(QDir().mkpath(scenes));
    (void)ZORVAN::closeSceneLists();
    ASSERT_EQ(ZORVAN::openSceneLists(QFile::encodeName(scenes).constData(), nullptr), 0u);
    struct Case {
        const char* name;
        bool intoBank;
        bool entered;  // the number's entry names the copy
        bool sourceGone;
    };
    const Case cases[] = {
        {"entered", true, true, false},
        {"not entered", true, false, false},
        {"source gone", true, true, true},
        {"between PC folders", false, false, false},
    };
    int number = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SfRecordsAndMessages records;
        SfScnSort sort(&page);
        SfScn* model = sort.bankModel(0);
        const QString bank = model->folderPath();
        ASSERT_TRUE(QDir().mkpath(bank));
        const QString source = pcScene(QStringLiteral("left%1.qzs").arg(number), QStringLiteral("Left"));
        const QString copy = c.intoBank ? QDir(bank).filePath(model->newSceneFileName())
                                        : folders.pcPath(QStringLiteral("elsewhere%1.qzs").arg(number));
        ASSERT_FALSE(QFileInfo(copy).fileName().isEmpty());
        {
            ZORVAN::ZorvanEditorFileUtility::MoveRecord record;
            ASSERT_TRUE(record.begin(source, copy));
            ASSERT_TRUE(QFile::copy(source, copy));
            if (c.entered) {
                ASSERT_EQ(model->importSceneFile(number, copy, source,
                                                 ZORVAN::SceneItemCacheListForManager::ImportPlacement::Placed),
                          0u);
            }
            if (c.sourceGone) {
                ASSERT_TRUE(QFile::remove(source));
            }
            // (cut short: the record stays)
        }
        ASSERT_EQ(records.records().size(), 1);
        EXPECT_TRUE(ZORVAN::ZorvanEditorFileUtility::settleCutShortChanges());
        EXPECT_TRUE(records.records().isEmpty());
        const bool keepsSource = c.intoBank && !c.sourceGone;
        EXPECT_EQ(QFileInfo::exists(source), keepsSource);
        EXPECT_EQ(QFileInfo::exists(copy), !keepsSource);
        if (c.intoBank) {
            ASSERT_EQ(model->rescan(), 0u);
            ASSERT_EQ(sort.refresh(), 0);
            EXPECT_EQ(sceneTitle(number), c.entered && !keepsSource ? QStringLiteral("Left") : QString());
            EXPECT_EQ(sort.index(number, SfScn::kColumnState).data().toUInt(), c.entered && !keepsSource ? 1u : 0u);
        }
        ++number;
    }
}

// Staging runs in a fresh folder of its own: a file planted where a shared
// staging folder would be never stands in for a copy that failed, and a
// pair whose staging failed is skipped, and the user is told which scene,
// which number and the system's reason (a full disk).
TEST_F(SortFilterModels, AFailedStagingCopySkipsItsPairSaysWhyAndNothingPlantedIsStored)
{
    SfRecordsAndMessages messages;
    SfScnSort sort(&page);
    const QString verse = pcScene(QStringLiteral("Verse.qzs"), QStringLiteral("Verse"));
    const QString chorus = pcScene(QStringLiteral("Chorus.qzs"), QStringLiteral("Chorus"));
    const QString planted = QDir(temp.path()).filePath(QStringLiteral("SceneTemp/Verse.qzs"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(planted).absolutePath()));
    ASSERT_TRUE(ItemFolders::writeSceneFile(planted, QStringLiteral("Planted")));
    const QStringList before = tempEntries();

    fsw_faultPlan plan;
    plan.kinds = FSW_STEP_COPY;
    plan.failAt = 1;  // the first staging copy
    ASSERT_TRUE(fsw_installFaultPlan(&plan));
    QList<std::uint32_t> stored;
    const int r = sort.importScenes(3, {{verse, QString()}, {chorus, QString()}}, false, stored);
    (void)fsw_installFaultPlan(nullptr);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(sort.refresh(), 0);
    EXPECT_EQ(stored, (QList<std::uint32_t>{4}));
    EXPECT_EQ(sceneTitle(3), QString());
    EXPECT_EQ(sceneTitle(4), QStringLiteral("Chorus"));
    EXPECT_EQ(tempEntries(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.shown,
              QStringList{"The scene \"Verse.qzs\" dropped on A03 was not stored: No space left on device."});
}

// A full disk under a damaged place: the staging copy of the scene dropped
// there fails, the damaged file stays where it was, nothing is stored, and
// the user is told which scene, which number and why.
TEST_F(SortFilterModels, ADropOntoADamagedPlaceThatCannotBeMadeSaysWhy)
{
    SfRecordsAndMessages messages;
    SfScnSort sort(&page);
    storeScenes(sort, {{7, QStringLiteral("Seven")}});
    const QString damaged = QDir(sceneBank(0)).filePath(QString::fromStdString(sceneEntry(0, 7)));
    ASSERT_TRUE(LibSceneTest::writeBytes(damaged, "cut short"));
    ASSERT_EQ(sort.bankModel(0)->rescan(), 0u);
    ASSERT_EQ(sort.refresh(), 0);
    const QString dropped = pcScene(QStringLiteral("Full.qzs"), QStringLiteral("Full"));
    fsw_faultPlan plan;
    plan.kinds = FSW_STEP_COPY | FSW_STEP_CREATE | FSW_STEP_WRITE;
    plan.failAt = 1;
    plan.failAfter = true;
    QList<std::uint32_t> stored;
    int r = 0;
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        r = sort.importScenes(7, {{dropped, QString()}}, false, stored);
    }
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(readBytes(damaged), QByteArray("cut short"));
    EXPECT_TRUE(QFileInfo::exists(dropped));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.shown,
              QStringList{"The scene \"Full.qzs\" dropped on A07 was not stored: No space left on device."});
}

// A batch into a bank whose flush of the folder fails stores nothing of it:
// no new file keeps its name in the bank, no number names one, no source is
// removed (a library item cut and pasted, a library file moved by a drop, a
// PC scene moved onto the scene bank), and the user is told each item that
// did not reach the bank with the system's reason.
TEST_F(SortFilterModels, ABatchWhoseFolderFlushFailsStoresNothingRemovesNoSourceAndSaysWhat)
{
    enum class Kind { LibraryPasteCut, LibraryDropMove, SceneMove };
    struct Case {
        const char* name;
        Kind kind;
    };
    const Case cases[] = {
        {"library paste of a cut", Kind::LibraryPasteCut},
        {"library drop with the move action", Kind::LibraryDropMove},
        {"scene move onto the bank", Kind::SceneMove},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SfRecordsAndMessages messages;
        SfListBackup backup;
        const bool scenes = c.kind == Kind::SceneMove;
        const QString bank = QDir::cleanPath(scenes ? sceneBank(0) : libraryBank(0));
        ASSERT_TRUE(QDir().mkpath(bank));
        QStringList sources;
        for (int i = 0; i < 2; ++i) {
            const QString name = QStringLiteral("f%1-%2").arg(serial).arg(i);
            sources << (scenes ? pcScene(name + QStringLiteral(".qzs"), name)
                               : pcLibrary(name + QStringLiteral(".qzp"), name));
        }
        ++serial;
        QList<QByteArray> bytes;
        for (const QString& source : sources) {
            bytes << readBytes(source);
        }
        const QStringList bankBefore = QDir(bank).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const std::vector<std::string> entriesBefore = sceneEntries(0);
        // The flushes under the bank: each copy's data, then the folder.
        fsw_faultPlan plan;
        plan.kinds = FSW_STEP_FLUSH;
        plan.pathPrefix = QFile::encodeName(bank).toStdString();
        plan.failAt = 3;
        plan.record = true;
        bool failed = false;
        SfLibSort libraries(&page);
        SfScnSort sceneSort(&page);
        ASSERT_EQ(libraries.selectBank(0), 0);
        {
            FswFaultScope scope(&plan);
            ASSERT_TRUE(scope.installed());
            if (c.kind == Kind::LibraryPasteCut) {
                QStringList created;
                failed = libraries.pasteFiles({{sources[0], QString()}, {sources[1], QString()}}, true, created) != 0;
            } else if (c.kind == Kind::LibraryDropMove) {
                const auto payload = LibSceneTest::pcPayload(sources);
                ASSERT_TRUE(libraries.dropMimeData(payload.get(), Qt::MoveAction, -1, -1, QModelIndex()));
                failed = true;  // (a drop answers whether it was taken)
            } else {
                QList<std::uint32_t> stored;
                failed = sceneSort.importScenes(40, {{sources[0], QString()}, {sources[1], QString()}}, true,
                                                stored) == int(0x80000000u);
                EXPECT_TRUE(stored.isEmpty());
            }
        }
        EXPECT_TRUE(failed);
        const std::vector<EdTest::PlanStep> steps = EdTest::planSteps(plan);
        ASSERT_GE(steps.size(), 3u);
        EXPECT_EQ(steps[2].kind, QStringLiteral("flush"));
        EXPECT_EQ(steps[2].path, bank) << "the third flush under the bank is not the folder's";
        EXPECT_EQ(QDir(bank).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), bankBefore);
        EXPECT_EQ(sceneEntries(0), entriesBefore);
        for (int i = 0; i < sources.size(); ++i) {
            EXPECT_EQ(readBytes(sources[i]), bytes[i]) << sources[i].toStdString();
        }
        EXPECT_EQ(backup.calls, 0);
        EXPECT_TRUE(messages.records().isEmpty());
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.shown.size(), 1);
        for (const QString& source : sources) {
            EXPECT_TRUE(messages.shown.first().contains(QStringLiteral("\"%1\"").arg(QFileInfo(source).fileName())))
                << messages.shown.first().toStdString();
        }
        EXPECT_TRUE(messages.shown.first().contains(QStringLiteral("was not stored: No space left on device")))
            << messages.shown.first().toStdString();
    }
}

// A batch that another process cut short (a second editor's start swept
// a copy beside its place before it took its name): the scenes whose
// copies stand are stored and moved; the one whose copy went is not, its
// source stays, and the user is told which scene, which number and why.
TEST_F(SortFilterModels, AMoveCutShortByAnotherProcessTellsWhatWasLeftBehind)
{
    SfRecordsAndMessages messages;
    SfListBackup backup;
    SfScnSort sort(&page);
    const QString first = pcScene(QStringLiteral("Gone.qzs"), QStringLiteral("Gone"));
    const QString second = pcScene(QStringLiteral("Kept.qzs"), QStringLiteral("Kept"));
    const QByteArray bytes = readBytes(first);
    // At the first rename into the bank, its copy goes (as another
    // process's sweep would take it) before the rename runs.
    fsw_faultPlan plan;
    plan.kinds = FSW_STEP_RENAME;
    plan.pathPrefix = QFile::encodeName(QDir::cleanPath(sceneBank(0))).toStdString();
    plan.onStep = [](void*, std::uint32_t step, unsigned, const char* path) {
        if (step == 1) {
            (void)::unlink(path);
        }
    };
    QList<std::uint32_t> stored;
    int r = 0;
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        r = sort.importScenes(44, {{first, QString()}, {second, QString()}}, true, stored);
    }
    EXPECT_EQ(sfImported(sort, r), int(0x80000000u));
    EXPECT_EQ(stored, (QList<std::uint32_t>{45}));
    EXPECT_EQ(sceneTitle(44), QString());
    EXPECT_EQ(sceneTitle(45), QStringLiteral("Kept"));
    EXPECT_EQ(readBytes(first), bytes);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(messages.records().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.shown,
              QStringList{"The scene \"Gone.qzs\" dropped on A44 was not stored: No such file or directory."});
}

// A move onto a bank waits for the lists' backup without a loop of its own:
// importScenes answers at once, the rows stored, the source still there
// and its record standing, the manager told it waits; meanwhile a second
// drop or paste onto either bank is refused and changes nothing. The
// backup's answer then removes the source and ends the wait; a manager
// closed before the answer leaves the move a copy, with no record left.
TEST_F(SortFilterModels, AMoveWaitsForTheListsBackupWithoutStoppingAndRefusesASecondStoreMeanwhile)
{
    SfRecordsAndMessages records;
    SfListBackup backup(true, true);
    const QString source = pcScene(QStringLiteral("waits.qzs"), QStringLiteral("Waits"));
    const QString other = pcScene(QStringLiteral("other.qzs"), QStringLiteral("Other"));
    {
        SfScnSort sort(&page);
        QSignalSpy waiting(&sort, &SfScnSort::importWaiting);
        QSignalSpy finished(&sort, &SfScnSort::importFinished);
        QList<std::uint32_t> stored;
        ASSERT_EQ(sort.importScenes(30, {{source, QString()}}, true, stored), SfScnSort::kImportWaits);
        EXPECT_EQ(stored, (QList<std::uint32_t>{30}));
        EXPECT_EQ(backup.calls, 1);
        EXPECT_TRUE(sort.isImportWaiting());
        ASSERT_EQ(waiting.size(), 1);
        EXPECT_TRUE(waiting.first().at(0).toBool());
        EXPECT_EQ(sceneTitle(30), QStringLiteral("Waits"));
        EXPECT_TRUE(QFileInfo::exists(source));
        EXPECT_EQ(records.records().size(), 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(finished.isEmpty());
        // Refused meanwhile, onto either bank.
        QList<std::uint32_t> second;
        EXPECT_EQ(sort.importScenes(31, {{other, QString()}}, false, second), int(0x80000000u));
        EXPECT_TRUE(second.isEmpty());
        const auto payload = LibSceneTest::pcPayload({other});
        for (int bank : {0, 1}) {
            ASSERT_EQ(sort.selectBank(bank), 0);
            EXPECT_FALSE(sort.canDropMimeData(payload.get(), Qt::CopyAction, 31, 0, QModelIndex())) << bank;
            EXPECT_FALSE(sort.dropMimeData(payload.get(), Qt::CopyAction, 31, 0, QModelIndex())) << bank;
        }
        ASSERT_EQ(sort.selectBank(0), 0);
        EXPECT_EQ(sceneTitle(31), QString());
        EXPECT_EQ(backup.calls, 1);
        // The answer.
        backup.answerHeld(true);
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_EQ(finished.first().at(0).toInt(), 0);
        EXPECT_EQ(finished.first().at(1).value<QList<std::uint32_t>>(), (QList<std::uint32_t>{30}));
        EXPECT_FALSE(QFileInfo::exists(source));
        EXPECT_TRUE(records.records().isEmpty());
        EXPECT_FALSE(sort.isImportWaiting());
        EXPECT_FALSE(waiting.last().at(0).toBool());
        EXPECT_TRUE(sort.canDropMimeData(payload.get(), Qt::CopyAction, 31, 0, QModelIndex()));
    }
    {
        SCOPED_TRACE("the manager closes while it waits");
        auto sort = std::make_unique<SfScnSort>(&page);
        QList<std::uint32_t> stored;
        ASSERT_EQ(sort->importScenes(32, {{other, QString()}}, true, stored), SfScnSort::kImportWaits);
        EXPECT_EQ(records.records().size(), 1);
        sort.reset();
        EXPECT_TRUE(records.records().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(other));
        EXPECT_EQ(sceneTitle(32), QStringLiteral("Other"));
        // (no staging folder stays)
        for (const QString& entry : tempEntries()) {
            EXPECT_FALSE(entry.contains(QLatin1String("qz-editor-scenes"))) << entry.toStdString();
        }
    }
}

// Scenes stored into a bank: the staging copies (in a folder removed right
// after) are never flushed; every copy into the bank has its data flushed
// before it takes its name, and the bank folder is flushed after the last
// one, before the batch answers.
TEST_F(SortFilterModels, ScenesStoredIntoABankReachTheDiskAndTheirStagingCopiesDoNot)
{
    SfScnSort sort(&page);
    QList<ZORVAN::ZorvanEditorFileClipboard::Item> pairs;
    for (int i = 0; i < 3; ++i) {
        pairs << ZORVAN::ZorvanEditorFileClipboard::Item(
            pcScene(QStringLiteral("s%1.qzs").arg(i), QStringLiteral("S%1").arg(i)), QString());
    }
    fsw_faultPlan plan;
    plan.record = true;
    QList<std::uint32_t> stored;
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        ASSERT_EQ(sort.importScenes(4, pairs, false, stored), 0);
    }
    EXPECT_EQ(stored, (QList<std::uint32_t>{4, 5, 6}));
    const QString bank = QDir::cleanPath(sceneBank(0));
    const QString staging = QDir::cleanPath(temp.path());
    int stagingCopies = 0;
    int bankCopies = 0;
    int dataFlushed = 0;
    bool folderFlushedLast = false;
    for (const EdTest::PlanStep& step : EdTest::planSteps(plan)) {
        if (step.kind == QLatin1String("copy") && sfAtOrBelow(step.second, staging)) {
            ++stagingCopies;
        } else if (step.kind == QLatin1String("copy") && sfAtOrBelow(step.second, bank)) {
            ++bankCopies;
            folderFlushedLast = false;
        } else if (step.kind.startsWith(QLatin1String("flush"))) {
            EXPECT_FALSE(sfAtOrBelow(step.path, staging)) << "a staging copy flushed: " << step.path.toStdString();
            if (step.path == bank) {
                folderFlushedLast = true;
            } else if (sfAtOrBelow(step.path, bank)) {
                ++dataFlushed;
            }
        }
    }
    EXPECT_EQ(stagingCopies, 3);
    EXPECT_EQ(bankCopies, 3);
    EXPECT_GE(dataFlushed, 3);
    EXPECT_TRUE(folderFlushedLast);
    EXPECT_EQ(sceneTitle(6), QStringLiteral("S2"));
    EXPECT_TRUE(tempEntries().isEmpty());
}

// The steps of a batch of count copies into bank, in the order the disk
// must see them: every copy's data (one by one, or the whole file system
// once above ZorvanEditorBankCopyBatch::kFlushOneByOne copies) before any
// copy takes its name, and the bank folder's one flush after every name.
struct BankBatchSteps {
    QString bank;
    int count = 0;
    int copies = 0;
    int dataFlushes = 0;
    int fileSystemFlushes = 0;
    int renames = 0;
    int folderFlushes = 0;

    // Checks one step against those before it.
    void take(const EdTest::PlanStep& step)
    {
        if (step.kind == QLatin1String("copy")) {
            ++copies;
            EXPECT_EQ(renames, 0);
        } else if (step.kind == QLatin1String("flushfs")) {
            ++fileSystemFlushes;
            EXPECT_EQ(renames, 0);
        } else if (step.kind == QLatin1String("flush") && step.path == bank) {
            ++folderFlushes;
            EXPECT_EQ(renames, count);
        } else if (step.kind == QLatin1String("flush")) {
            ++dataFlushes;
            EXPECT_EQ(renames, 0);
        } else if (step.kind == QLatin1String("rename")) {
            ++renames;
            EXPECT_EQ(dataFlushes + fileSystemFlushes * count, count);
        }
    }
    [[nodiscard]] bool folderFlushed() const { return folderFlushes > 0; }
    // Once every step was taken: the whole batch, each of its flushes once.
    void expectWhole() const
    {
        EXPECT_EQ(copies, count);
        EXPECT_EQ(dataFlushes, count > ZORVAN::ZorvanEditorBankCopyBatch::kFlushOneByOne ? 0 : count);
        EXPECT_EQ(fileSystemFlushes, count > ZORVAN::ZorvanEditorBankCopyBatch::kFlushOneByOne ? 1 : 0);
        EXPECT_EQ(renames, count);
        EXPECT_EQ(folderFlushes, 1);
    }
};

// Scenes stored into a bank in one operation are one batch, a few (each
// copy's data flushed) or many (their file system's one flush): every data
// flush precedes every copy's rename into its name, the bank folder is
// flushed once, after the last rename, and no number's entry names a new
// file at any step up to and including that flush (nothing is told stored
// before it is on the disk). One number replaced on the way; no temporary
// stays.
TEST_F(SortFilterModels, AStoreOfScenesIntoABankFlushesTheirDataThenTheFolderOnceBeforeAnyEntry)
{
    SfScnSort sort(&page);
    storeScenes(sort, {{0, QStringLiteral("Old")}});
    const int many = ZORVAN::ZorvanEditorBankCopyBatch::kFlushOneByOne + 1;
    const QString bank = QDir::cleanPath(sceneBank(0));
    for (const int count : {3, many}) {
        SCOPED_TRACE(count);
        QList<ZORVAN::ZorvanEditorFileClipboard::Item> pairs;
        for (int i = 0; i < count; ++i) {
            pairs << ZORVAN::ZorvanEditorFileClipboard::Item(
                pcScene(QStringLiteral("b%1-%2.qzs").arg(count).arg(i), QStringLiteral("B%1").arg(i)), QString());
        }
        // Each step under the bank, with whether an entry had changed then.
        struct Watch {
            std::function<std::vector<std::string>()> entries;
            std::vector<std::string> before;
            std::vector<std::pair<std::string, bool>> steps;
        } watch;
        watch.entries = [this] { return sceneEntries(0); };
        watch.before = watch.entries();
        fsw_faultPlan plan;
        plan.record = true;
        plan.pathPrefix = QFile::encodeName(bank).toStdString();
        plan.context = &watch;
        plan.onStep = [](void* context, std::uint32_t, unsigned kind, const char*) {
            auto* w = static_cast<Watch*>(context);
            w->steps.emplace_back(fsw_stepKindName(kind), w->entries() != w->before);
        };
        QList<std::uint32_t> stored;
        {
            FswFaultScope scope(&plan);
            ASSERT_TRUE(scope.installed());
            ASSERT_EQ(sort.importScenes(0, pairs, false, stored), 0);
        }
        ASSERT_EQ(stored.size(), count);
        const std::vector<EdTest::PlanStep> steps = EdTest::planSteps(plan);
        ASSERT_EQ(steps.size(), watch.steps.size());
        BankBatchSteps batch{bank, count};
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const EdTest::PlanStep& step = steps[i];
            SCOPED_TRACE(step.kind.toStdString() + " " + step.path.toStdString());
            if (!batch.folderFlushed()) {
                EXPECT_FALSE(watch.steps[i].second) << "an entry names a new file before the folder's flush";
            }
            if (step.kind == QLatin1String("rename")) {
                EXPECT_FALSE(batch.folderFlushed());
            }
            batch.take(step);
        }
        batch.expectWhole();
        // Every number names its new file, the replaced one is gone, and the
        // bank holds nothing else.
        ASSERT_EQ(sort.refresh(), 0);
        QStringList entered;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(sceneTitle(static_cast<std::uint32_t>(i)), QStringLiteral("B%1").arg(i));
            entered << QString::fromStdString(sceneEntry(0, static_cast<std::uint32_t>(i)));
        }
        entered.sort();
        EXPECT_EQ(QDir(bank).entryList(QDir::Files | QDir::Hidden, QDir::Name), entered);
        EXPECT_TRUE(tempEntries().isEmpty());
    }
}

// A paste into a library bank is one batch: the copies' data reach the disk
// (each file's, or, for many files, their file system's one flush) before
// any copy takes its name; the names, then one flush of the bank folder;
// no temporary stays.
TEST_F(SortFilterModels, APasteIntoALibraryBankFlushesItsCopiesThenItsFolderOnce)
{
    SfLibSort sort(&page);
    ASSERT_EQ(sort.selectBank(0), 0);
    const int many = ZORVAN::ZorvanEditorBankCopyBatch::kFlushOneByOne + 1;
    int inBank = 0;
    for (const int count : {3, many}) {
        SCOPED_TRACE(count);
        QList<ZORVAN::ZorvanEditorFileClipboard::Item> pairs;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("p%1-%2.qzp").arg(count).arg(i);
            pairs << ZORVAN::ZorvanEditorFileClipboard::Item(pcLibrary(name, name), name);
        }
        fsw_faultPlan plan;
        plan.record = true;
        plan.pathPrefix = QFile::encodeName(libraryBank(0)).toStdString();
        QStringList created;
        {
            FswFaultScope scope(&plan);
            ASSERT_TRUE(scope.installed());
            ASSERT_EQ(sort.pasteFiles(pairs, false, created), 0);
        }
        inBank += count;
        EXPECT_EQ(created.size(), count);
        EXPECT_EQ(filesIn(libraryBank(0), "*.qzp").size(), inBank);
        const QString bank = QDir::cleanPath(libraryBank(0));
        BankBatchSteps batch{bank, count};
        for (const EdTest::PlanStep& step : EdTest::planSteps(plan)) {
            batch.take(step);
            if (step.kind == QLatin1String("rename")) {
                EXPECT_TRUE(created.contains(step.second));
            }
        }
        batch.expectWhole();
        EXPECT_EQ(QDir(libraryBank(0)).entryList(QDir::Files | QDir::Hidden).size(), inBank);
    }
}

// A move the source's list refuses (a directory synchronisation is
// pending) keeps the source and says so.
TEST_F(SortFilterModels, ACutWhoseSourceRemovalIsRefusedKeepsTheSource)
{
    addLibraryItem(1, QStringLiteral("B.qzp"), "CH", QStringLiteral("FromB"), QStringLiteral("Vocal"));
    SfLibSort sort(&page);
    ASSERT_EQ(sort.selectBank(0), 0);
    const QString source = QDir(libraryBank(1)).filePath(QStringLiteral("B.qzp"));
    setSyncPending("LibraryList", true);
    QStringList created;
    EXPECT_EQ(sort.pasteFiles({{source, QStringLiteral("FromB.qzp")}}, true, created), int(0x80000000u));
    setSyncPending("LibraryList", false);
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(created.size(), 1);
    // Without the refusal the cut item leaves its bank through the list.
    created.clear();
    ASSERT_EQ(sort.pasteFiles({{source, QStringLiteral("FromB.qzp")}}, true, created), 0);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(filesIn(libraryBank(0), "*.qzp").size(), 2);
    ASSERT_EQ(libraryList(1)->rescan(), 0u);
    EXPECT_EQ(libraryList(1)->getCount(), 0u);
    // A pair that is no library file stops the paste.
    EXPECT_EQ(sort.pasteFiles({{folders.pcPath(QStringLiteral("none.qzp")), QString()}}, false, created),
              int(0x80000000u));
    QString name;
    ASSERT_EQ(SfLibSort::makeRandomFileName(name, QStringLiteral("qzp")), 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A[0-9A-F]{32}\\.qzp\\z")).match(name).hasMatch());
}

}  // namespace

// A file of a console bank that cannot be read (cut short), as the manager
// and the console's scene screen show it after the list read its bank
// again: the place is taken, not empty ("DAMAGED FILE", the reason, in red,
// no date, nothing to edit or drag), and a scene dropped onto it sets the
// damaged file aside into Recovery first - the user is told its name and
// where it went - never deletes it. A damaged library item is a row of its
// own that the manager neither edits, drags nor removes.

#include "LibSceneManager/ZorvanEditorFileManagerMimeData.h"
#include "LibSceneManager/ZorvanEditorQZModelLibrary.h"
#include "LibSceneManager/ZorvanEditorQZModelScene.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "ZorvanEditorSeams.h"
#include "console_bank_support.h"

#include <QColor>
#include <QCoreApplication>
#include <QDirIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using LibSceneTest::ConsoleBanks;
using LibSceneTest::ItemFolders;
using LibSceneTest::readBytes;
using ConsoleLib = ZORVAN::ZorvanEditorQZModelLibrary;
using ConsoleScn = ZORVAN::ZorvanEditorQZModelScene;

class DamagedBankPlaces : public ConsoleBanks {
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
    QString pcScene(const char* name, const char* title)
    {
        const QString path = folders.pcPath(QString::fromLatin1(name));
        EXPECT_TRUE(ItemFolders::writeSceneFile(path, QString::fromLatin1(title), QStringLiteral("c")));
        return path;
    }
    // Cuts the file to a share of its bytes, as a power cut or a full disk.
    static void cut(const QString& path, double share)
    {
        const QByteArray whole = readBytes(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(whole.left(static_cast<int>(whole.size() * share))),
                  static_cast<qint64>(whole.size() * share));
    }
    // Drops the PC files on bank A from row on, then lets the events run.
    void drop(const QStringList& paths, int row)
    {
        ZORVAN::ZorvanEditorSortFilterModelQZScene sort(&page);
        ASSERT_EQ(sort.selectBank(0), 0);
        ASSERT_TRUE(sort.dropMimeData(LibSceneTest::pcPayload(paths).get(), Qt::CopyAction, row, 0, QModelIndex()));
        QCoreApplication::processEvents();
    }
    // The files below the test's folder in a set-aside folder of Recovery
    // whose name ends in name.
    QStringList setAside(const QString& name) const
    {
        QStringList found;
        QDirIterator it(folders.root(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/Recovery/")) && path.endsWith(QLatin1Char('/') + name)) {
                found << path;
            }
        }
        return found;
    }

    QObject page;
    QStringList messages;
};

TEST_F(DamagedBankPlaces, ACutSceneIsATakenPlaceAndADropOntoItSetsItAside)
{
    {
        ConsoleScn model(0);
        ASSERT_EQ(model.importSceneFile(5, pcScene("Encore.qzs", "Encore")), 0u);
    }
    const QString entry = QString::fromStdString(sceneEntry(0, 5));
    ASSERT_FALSE(entry.isEmpty());
    const QString file = QDir(sceneBank(0)).filePath(entry);
    cut(file, 120000.0 / 202868.0);
    const QByteArray damaged = readBytes(file);
    ASSERT_EQ(sceneList(0)->rescan(), 0u);

    // The console's scene screen.
    ZORVAN::SceneItemCacheList screen;
    screen.bank = 0;
    ASSERT_EQ(screen.update(nullptr, nullptr), 0u);
    const ZORVAN::SceneItemCache& row = screen.rowByLabel(ZORVAN::SceneItemCacheList::sceneLabel(0, 5));
    EXPECT_EQ(row.state, ZORVAN::SceneItemCache::kDamaged) << "the damaged scene's place shows as empty";
    EXPECT_STREQ(row.title.toString(), "DAMAGED FILE");
    EXPECT_STREQ(row.comment.toString(), "Unreadable: cut short or damaged");

    // The manager's table.
    ConsoleScn model(0);
    const auto cell = [&model](int column, int role = Qt::DisplayRole) { return model.index(5, column).data(role); };
    EXPECT_EQ(cell(ConsoleScn::kColumnState).toUInt(), 1u);
    EXPECT_FALSE(model.isProtected(model.index(5, ConsoleScn::kColumnState)));
    EXPECT_EQ(cell(ConsoleScn::kColumnTitle).toString(), QStringLiteral("DAMAGED FILE"));
    EXPECT_EQ(cell(ConsoleScn::kColumnComment).toString(), QStringLiteral("Unreadable: cut short or damaged"));
    EXPECT_EQ(cell(ConsoleScn::kColumnTitle, Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#C00000")));
    EXPECT_TRUE(cell(ConsoleScn::kColumnTitle, Qt::ToolTipRole).toString().contains(QStringLiteral("A05")));
    EXPECT_FALSE(cell(ConsoleScn::kColumnDate).isValid());
    for (int column = 1; column < model.columnCount(); ++column) {
        EXPECT_FALSE(model.flags(model.index(5, column)) & Qt::ItemIsEditable) << column;
    }
    std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(5, ConsoleScn::kColumnTitle)}));
    auto* payload = qobject_cast<ZORVAN::ZorvanEditorFileManagerMimeData*>(dragged.get());
    ASSERT_NE(payload, nullptr);
    ASSERT_EQ(payload->items().size(), 1);
    EXPECT_TRUE(payload->items().first().path.isEmpty());
    EXPECT_TRUE(readBytes(file) == damaged) << "the damaged file changed";

    // A scene dropped onto it: the damaged file goes to Recovery first.
    drop({pcScene("New.qzs", "New")}, 5);
    EXPECT_EQ(sceneTitle(0, 5), QStringLiteral("New"));
    EXPECT_FALSE(QFile::exists(file));
    const QStringList kept = setAside(entry);
    ASSERT_EQ(kept.size(), 1) << "the damaged scene is nowhere";
    EXPECT_TRUE(readBytes(kept.first()) == damaged) << "the set-aside file is not the damaged one";
    const QString folder = kept.first().left(kept.first().indexOf(QStringLiteral("/kept/")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("The damaged scene file \"%1\" of A05 was set aside in \"%2\".")
                                        .arg(entry, QDir::toNativeSeparators(folder))});
    // The next opening of the bank deletes nothing of it.
    ASSERT_EQ(sceneList(0)->rescan(), 0u);
    (void)sceneList(0)->clearGarbageFiles();
    EXPECT_TRUE(readBytes(kept.first()) == damaged) << "the set-aside file is not the damaged one";
}

TEST_F(DamagedBankPlaces, ACutLibraryItemIsARowThatIsNeitherEditedDraggedNorRemoved)
{
    addLibraryItem(0, QStringLiteral("Kick.qzp"), "CH", QStringLiteral("Kick"));
    addLibraryItem(0, QStringLiteral("Snare.qzp"), "CH", QStringLiteral("Snare"));
    const QString file = QDir(libraryBank(0)).filePath(QStringLiteral("Kick.qzp"));
    cut(file, 0.5);
    const QByteArray damaged = readBytes(file);
    ASSERT_EQ(libraryList(0)->rescan(), 0u);

    ZORVAN::LibraryItemCacheList screen;
    ZORVAN::LibraryItemCacheList::TypeFilter every;
    every.fill(true);
    MMSFUNC::ListItemHandle fresh;
    ASSERT_EQ(screen.update(fresh, &every, false, *libraryList(0)), 0u);
    ASSERT_FALSE(screen.rows.empty());
    EXPECT_EQ(std::count_if(screen.rows.begin(), screen.rows.end(),
                            [](const ZORVAN::LibraryItemCache& r) { return r.damaged; }),
              1)
        << "the console's library list does not show the damaged item";
    EXPECT_TRUE(screen.rows.back().damaged);
    EXPECT_STREQ(screen.rows.back().title.toString(), "DAMAGED FILE");
    EXPECT_EQ(screen.itemCount, 2);

    ConsoleLib model(0);
    ASSERT_EQ(model.rowCount(), 2) << "the damaged item is not shown";
    const int row = 1;
    EXPECT_EQ(model.index(row, ConsoleLib::kColumnTitle).data().toString(), QStringLiteral("DAMAGED FILE"));
    EXPECT_EQ(model.index(row, ConsoleLib::kColumnComment).data().toString(),
              QStringLiteral("Unreadable: cut short or damaged"));
    EXPECT_FALSE(model.flags(model.index(row, ConsoleLib::kColumnTitle)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.mimeData({model.index(row, ConsoleLib::kColumnTitle)}), nullptr);
    EXPECT_EQ(model.removeItem(row), int(0x80000000u));
    EXPECT_TRUE(readBytes(file) == damaged) << "the damaged file changed";
}

}  // namespace

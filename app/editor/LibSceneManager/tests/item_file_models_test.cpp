// The library and scene file models on real item files of the QZ6 (written
// by the console's own item writers) in a bare table view: the cells each
// file's header gives, protection, edits written back into the files,
// renames, damaged and foreign files, and the file API's fault hook over
// header writes and renames.

#include "LibSceneManager/ZorvanEditorFileUtility.h"
#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorSceneFileModel.h"
#include "libscene_test_support.h"

#include "LibraryItemCacheList.h"
#include "ZorvanResources.h"
#include "fcache_MBDFAbstractBlock.h"
#include "fsw_faultinject.h"

#include <QColor>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <vector>

namespace {

using LibSceneTest::ItemFolders;
using LibSceneTest::readBytes;
using LibSceneTest::rowOf;
using LibSceneTest::treeOf;
using ZORVAN::ZorvanEditorAbstractFileModel;
using ZORVAN::ZorvanEditorLibraryFileModel;
using ZORVAN::ZorvanEditorSceneFileModel;
using Lib = ZORVAN::ZorvanEditorLibraryFileModel;
using Scn = ZORVAN::ZorvanEditorSceneFileModel;

// The stamp is in local time, and the cell test checks it twice: as the text 11/04/2019 21:45:30,
// month first, and as a QDateTime equal to this value.
const QDateTime kIfmStamp(QDate(2019, 11, 4), QTime(21, 45, 30), Qt::LocalTime);

// The picture tree, registered for one test when nothing else did.
struct IfmPictures {
    // Members are initialised in the order they stand here, so own is settled before result
    // depends on it. If the probe picture is already there, own is false, result is H_OK and
    // nothing is registered.
    bool own = !QFile::exists(QStringLiteral(":/Service/Scene/scn_title_lock"));
    HResult result = own ? ZORVAN::registerResources() : H_OK;
    ~IfmPictures()
    {
        // A tree that was registered before this object existed is left in place, since others may
        // still use it.
        if (own) {
            ZORVAN::unregisterResources();
        }
    }
};

// A PC folder of library files: a protected one, a folder, a project file
// and a damaged file, beside files of each category case.
class LibraryFiles : public ::testing::Test {
protected:
    // Seven entries are written: four library files, the folder Takes, the project file Show.qzf
    // and Damaged.qzp. The row count at the end pins that number, so a file added here needs the
    // count raised. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override
    {
        ASSERT_EQ(folders.result, 0u);
        ASSERT_TRUE(ItemFolders::writeLibraryFile(pc("Kick.qzp"), "CH", "Kick", "Drums", "tight", false, kIfmStamp,
                                                  "DynamicMic", "Red"));
        ASSERT_TRUE(ItemFolders::writeLibraryFile(pc("Locked.qzp"), "CH", "Locked", "Vocal", "keep", true));
        ASSERT_TRUE(ItemFolders::writeLibraryFile(pc("Return.qzp"), "FXRN", "Return", "FXRTN"));
        ASSERT_TRUE(ItemFolders::writeLibraryFile(pc("Brass.qzp"), "CH", "Brass", "Brass"));
        ASSERT_TRUE(QDir().mkpath(pc("Takes")));
        ASSERT_TRUE(LibSceneTest::writeBytes(pc("Show.qzf"), "project"));
        const QByteArray whole = readBytes(pc("Kick.qzp"));
        // The damaged file is the first half of this one, so the whole has to be long enough that
        // more than 32 bytes remain of it.
        ASSERT_GT(whole.size(), 64);
        ASSERT_TRUE(LibSceneTest::writeBytes(pc("Damaged.qzp"), whole.left(whole.size() / 2)));
        ASSERT_TRUE(model.setCurrentPath(folders.pc()));
        ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
        ASSERT_EQ(model.rowCount(), 7);
    }
    QString pc(const char* name) const { return folders.pcPath(QString::fromUtf8(name)); }
    QModelIndex at(const char* name, int column) const
    {
        // rowOf gives -1 for a name that is not listed, and an index on that row yields no data.
        // The lookup runs on each call, so a test that renames or refreshes gets the present row.
        return model.index(rowOf(model, QString::fromUtf8(name)), column);
    }
    QVariant cell(const char* name, int column, int role = Qt::DisplayRole) const
    {
        return at(name, column).data(role);
    }

    // Members are destroyed in reverse order, so the model, which watches this folder, is gone
    // before the folder object is.
    ItemFolders folders;
    ZorvanEditorLibraryFileModel model;
};

// Both header lists are built up to columnCount(), so a column too many or too few fails as surely
// as a wrong text. The mark and protect columns have empty texts, and the lock picture arrives
// through the background role.
TEST_F(LibraryFiles, HeadersWidthsAndTheLockPicture)
{
    // The pictures have to stay registered until the lock pixmap has been checked, so this object
    // lives for the whole test.
    const IfmPictures pictures;
    ASSERT_EQ(pictures.result, H_OK);
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c) {
        headers << model.headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headers, (QStringList{"", "FileName", "Title", "", "Category", "Icon", "Color", "Comment", "Date"}));
    ZorvanEditorSceneFileModel scenes;
    headers.clear();
    for (int c = 0; c < scenes.columnCount(); ++c) {
        headers << scenes.headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headers, (QStringList{"", "FileName", "Title", "", "Comment", "Date"}));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    // The library model has columns 0 to 8, so 9 is the first section past the end.
    EXPECT_FALSE(model.headerData(9, Qt::Horizontal).isValid());
    const QVariant lock = model.headerData(Lib::kColumnProtect, Qt::Horizontal, Qt::BackgroundRole);
    // The type is checked first because value<QPixmap>() on a variant of another type gives a null
    // pixmap, which would hide the real cause behind the next check.
    ASSERT_EQ(lock.userType(), QMetaType::QPixmap);
    EXPECT_FALSE(lock.value<QPixmap>().isNull());
    EXPECT_FALSE(model.headerData(Lib::kColumnTitle, Qt::Horizontal, Qt::BackgroundRole).isValid());

    // The expected widths are measured with the model's own font metrics, so the text columns
    // match whatever font the machine has. The mark and protect columns are fixed at 45 and 60.
    const QFontMetrics metrics = ZorvanEditorAbstractFileModel::columnFontMetrics();
    EXPECT_EQ(Lib::defaultColumnWidth(0), 45);
    EXPECT_EQ(Lib::defaultColumnWidth(3), 60);
    EXPECT_EQ(Scn::defaultColumnWidth(0), 45);
    EXPECT_EQ(Scn::defaultColumnWidth(3), 60);
    EXPECT_EQ(Lib::defaultColumnWidth(4), metrics.horizontalAdvance(QStringLiteral("WWCATEGORYWW")));
    EXPECT_EQ(Lib::defaultColumnWidth(8), metrics.horizontalAdvance(QStringLiteral("WWWW/WW/WWWW")));
    // Column 4 is the comment for scenes but the category for library files, so the two models
    // measure different sample texts at the same index.
    EXPECT_EQ(Scn::defaultColumnWidth(4), metrics.horizontalAdvance(QStringLiteral("WWCOMMENTWW")));
    // An index outside the columns has width 0: 9 is one past the library's last column, 6 one
    // past the scenes' last, and -1 lies before the first.
    EXPECT_EQ(Lib::defaultColumnWidth(9), 0);
    EXPECT_EQ(Scn::defaultColumnWidth(6), 0);
    EXPECT_EQ(Lib::defaultColumnWidth(-1), 0);
}

TEST_F(LibraryFiles, CellsComeFromEachFilesHeader)
{
    EXPECT_EQ(cell("Kick.qzp", Lib::kColumnTitle).toString(), QStringLiteral("Kick"));
    EXPECT_EQ(cell("Kick.qzp", Lib::kColumnFileName).toString(), QStringLiteral("Kick.qzp"));
    EXPECT_EQ(cell("Kick.qzp", Lib::kColumnComment).toString(), QStringLiteral("tight"));
    EXPECT_EQ(cell("Kick.qzp", Lib::kColumnIcon).toString(), QStringLiteral("DynamicMic"));
    EXPECT_EQ(cell("Kick.qzp", Lib::kColumnColor).toString(), QStringLiteral("Red"));
    EXPECT_EQ(cell("Kick.qzp", Lib::kColumnDate).toString(), QStringLiteral("11/04/2019 21:45:30"));
    // The sort role gives the date itself, because the shown text does not sort by time: as text,
    // 01/01/2020 comes before 11/04/2019.
    EXPECT_EQ(cell("Kick.qzp", Lib::kColumnDate, ZorvanEditorAbstractFileModel::kSortRole).toDateTime(), kIfmStamp);
    // The path is asked of the title cell, so the role must answer with the row's file and not
    // with the cell's own text.
    EXPECT_EQ(cell("Kick.qzp", Lib::kColumnTitle, ZorvanEditorAbstractFileModel::kFilePathRole).toString(),
              pc("Kick.qzp"));
    // Category by the channel type's group: "----" outside it.
    const struct {
        // The stored category and the shown one can differ. "FXRTN" in an FXRN file shows as "FX
        // RTN", while "Brass" in a CH file matches no category of the input group and shows as
        // "----".
        const char* file;
        int type;
        const char* category;
    } rows[] = {
        {"Kick.qzp", ZORVAN::LibraryItemCache::kChTypeCH, "Drums"},
        {"Return.qzp", ZORVAN::LibraryItemCache::kChTypeFXRN, "FX RTN"},
        {"Brass.qzp", ZORVAN::LibraryItemCache::kChTypeCH, "----"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(cell(row.file, Lib::kColumnCategory).toString(), QString::fromUtf8(row.category));
        EXPECT_EQ(cell(row.file, 5, ZorvanEditorAbstractFileModel::kChannelTypeRole).toInt(), row.type);
        EXPECT_EQ(cell(row.file, Lib::kColumnProtect).toInt(), 0);
        EXPECT_FALSE(cell(row.file, 1, Qt::BackgroundRole).isValid());
    }
    // A folder, a project file and a damaged file show their name and icon
    // and nothing else; they are never greyed.
    for (const char* other : {"Takes", "Show.qzf", "Damaged.qzp"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(cell(other, Lib::kColumnFileName).toString(), QString::fromUtf8(other));
        EXPECT_FALSE(cell(other, Lib::kColumnFileName, Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_EQ(cell(other, Lib::kColumnProtect).toInt(), 0);
        for (const int c : {Lib::kColumnTitle, Lib::kColumnCategory, Lib::kColumnIcon, Lib::kColumnColor,
                            Lib::kColumnComment}) {
            EXPECT_FALSE(cell(other, c).isValid()) << c;
        }
        EXPECT_EQ(cell(other, Lib::kColumnDate).toString(), QString());
        EXPECT_FALSE(cell(other, Lib::kColumnDate, ZorvanEditorAbstractFileModel::kSortRole).toDateTime().isValid());
        EXPECT_FALSE(cell(other, 0, ZorvanEditorAbstractFileModel::kChannelTypeRole).isValid());
        EXPECT_FALSE(cell(other, 0, Qt::BackgroundRole).isValid());
    }
    // A project file can be renamed in the list, but it has no item title, so just the name cell
    // takes an editor.
    EXPECT_TRUE(model.flags(at("Show.qzf", Lib::kColumnFileName)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(at("Show.qzf", Lib::kColumnTitle)) & Qt::ItemIsEditable);
    // Rows outside the listing give nothing.
    for (const int row : {-1, model.rowCount()}) {
        EXPECT_FALSE(model.data(model.index(row, 1)).isValid());
        EXPECT_FALSE(model.setData(model.index(row, 2), QStringLiteral("x")));
    }
}

// Protection is held in the file, so the test follows it in three places after a toggle: the cell,
// the header read afresh from disk, and whether an edit of the title goes through.
TEST_F(LibraryFiles, AProtectedFileIsGreyedAndLockedUntilItsProtectCellIsToggled)
{
    // This index is kept through both toggles and read again after each, which relies on the rows
    // keeping their places while a header is written.
    const QModelIndex protect = at("Locked.qzp", Lib::kColumnProtect);
    EXPECT_EQ(protect.data().toInt(), 1);
    EXPECT_EQ(at("Locked.qzp", Lib::kColumnComment).data(Qt::BackgroundRole).value<QColor>(), QColor("#CCCCCC"));
    for (const int c : {Lib::kColumnTitle, Lib::kColumnComment, Lib::kColumnCategory}) {
        EXPECT_FALSE(model.flags(at("Locked.qzp", c)) & Qt::ItemIsEditable) << c;
    }
    // An edit through setData is refused by the file itself.
    EXPECT_FALSE(model.setData(at("Locked.qzp", Lib::kColumnTitle), QStringLiteral("Changed")));
    // The spy starts after the refused edit, so the single signal it counts belongs to the toggle.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(model.toggleProtect(protect), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(protect.data().toInt(), 0);
    // readLibraryHeader opens the file without going through the model, so this shows that the 0
    // reached the disk and is not just a changed cell.
    EXPECT_EQ(ZorvanEditorLibraryFileModel::readLibraryHeader(QFileInfo(pc("Locked.qzp"))).protect, 0);
    EXPECT_FALSE(at("Locked.qzp", Lib::kColumnComment).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(model.flags(at("Locked.qzp", Lib::kColumnTitle)) & Qt::ItemIsEditable);
    // This is the same edit that was refused above; the cleared protect value is what lets it
    // through now.
    ASSERT_TRUE(model.setData(at("Locked.qzp", Lib::kColumnTitle), QStringLiteral("Changed")));
    EXPECT_EQ(ZorvanEditorLibraryFileModel::readLibraryHeader(QFileInfo(pc("Locked.qzp"))).title.toString(),
              QStringLiteral("Changed"));
    EXPECT_EQ(model.toggleProtect(protect), 0);
    EXPECT_EQ(ZorvanEditorLibraryFileModel::readLibraryHeader(QFileInfo(pc("Locked.qzp"))).protect, 1);
    EXPECT_TRUE(model.isProtected(protect));
}

// The view has the stock delegate and no help from the editor's own widgets, so flags, setData and
// dataChanged of the model must be enough for editing. The later part calls setData directly for
// the columns that need no typing.
TEST_F(LibraryFiles, EditsInABareTableViewAreWrittenIntoTheFile)
{
    QTableView view;
    view.setModel(&model);
    view.resize(1000, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QModelIndex title = at("Kick.qzp", Lib::kColumnTitle);
    view.setCurrentIndex(title);
    view.edit(title);
    // The delegate's editor is created inside the view, so a search of the view's children finds
    // it. A null result means that the title cell did not open for editing.
    auto* editor = view.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // With the old text selected, the typed keys replace "Kick" and are not added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Kick In"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on its next turn of the event loop.
    EXPECT_TRUE(EdTest::waitFor([&] { return title.data().toString() == QStringLiteral("Kick In"); }));
    EXPECT_EQ(ZorvanEditorLibraryFileModel::readLibraryHeader(QFileInfo(pc("Kick.qzp"))).title.toString(),
              QStringLiteral("Kick In"));

    // The mark follows the space key, on and off again.
    QSignalSpy marks(&model, &ZorvanEditorAbstractFileModel::changeMarking);
    const QModelIndex mark = at("Kick.qzp", Lib::kColumnMark);
    // The view passes a space key to its current cell, so the mark cell has to be made current
    // before the key is sent.
    view.setCurrentIndex(mark);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(mark.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Qt::Checked is 2 and Qt::Unchecked is 0, so the same value can be read as a number or as a
    // bool.
    EXPECT_TRUE(mark.data(Qt::CheckStateRole).toBool());
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_FALSE(mark.data(Qt::CheckStateRole).toBool());
    EXPECT_EQ(marks.count(), 2);
    // The mark is already off here, so setting it off again changes nothing: setData answers false
    // and the signal count stays at 2.
    EXPECT_FALSE(model.setData(mark, false));
    EXPECT_EQ(marks.count(), 2);

    // The other text columns and the category (an id of the item's group).
    const struct {
        // The rows run in order on one file, so later rows build on earlier ones. Category 5 gives
        // "Horns", and the three refused values after it must each leave "Horns" standing. "Vocal"
        // is refused although it names a category, because the column takes the id and not the
        // text.
        int column;
        QVariant value;
        bool written;
        const char* shown;
    } rows[] = {
        {Lib::kColumnComment, QStringLiteral("new comment"), true, "new comment"},
        {Lib::kColumnIcon, QStringLiteral("Speaker"), true, "Speaker"},
        {Lib::kColumnColor, QStringLiteral("Blue"), true, "Blue"},
        {Lib::kColumnCategory, 5, true, "Horns"},
        {Lib::kColumnCategory, 11, false, "Horns"},  // "Output" is no input category
        {Lib::kColumnCategory, 99, false, "Horns"},
        {Lib::kColumnCategory, QStringLiteral("Vocal"), false, "Horns"},
        {Lib::kColumnDate, QStringLiteral("01/01/2001 00:00:00"), false, "11/04/2019 21:45:30"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.column);
        const QModelIndex index = at("Kick.qzp", row.column);
        // A new spy for each row keeps the count to that row's edit: one signal when the value was
        // written, none when it was refused.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(model.setData(index, row.value), row.written);
        EXPECT_EQ(changed.count(), row.written ? 1 : 0);
        EXPECT_EQ(index.data().toString(), QString::fromUtf8(row.shown));
        // The folder watch must be on after refused edits as well as after written ones, so no way
        // out of setData may leave it stopped.
        EXPECT_TRUE(model.isWatching());
    }
    // The last look is at the file itself: after all eight rows the disk must hold the accepted
    // category and icon, with none of the refused values.
    const auto header = ZorvanEditorLibraryFileModel::readLibraryHeader(QFileInfo(pc("Kick.qzp")));
    EXPECT_EQ(header.category.toString(), QStringLiteral("Horns"));
    EXPECT_EQ(header.icon.toString(), QStringLiteral("Speaker"));
}

// Each kind of header edit is tried on the truncated file. The byte comparison at the end covers
// them all at once, so an edit that reported failure but still touched the file would show up.
TEST_F(LibraryFiles, ADamagedFileIsNeverWritten)
{
    const QByteArray before = readBytes(pc("Damaged.qzp"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    for (const int c : {Lib::kColumnTitle, Lib::kColumnProtect, Lib::kColumnComment, Lib::kColumnCategory}) {
        // The category gets a number because text is refused in that column on an undamaged file
        // too, and such a refusal would say nothing about the damage.
        EXPECT_FALSE(model.setData(at("Damaged.qzp", c), c == Lib::kColumnCategory ? QVariant(1) : QVariant("x")));
    }
    // The result is 0 here just as it is for a toggle that works, so it does not tell whether the
    // file changed. The signal count and the bytes below settle that.
    EXPECT_EQ(model.toggleProtect(at("Damaged.qzp", Lib::kColumnProtect)), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(readBytes(pc("Damaged.qzp")), before);
    EXPECT_TRUE(model.isWatching());
}

// Files that are no library file of this console, or hold values outside
// what the console writes, give the empty cell or the fallback.
TEST_F(LibraryFiles, ForeignAndOddFilesGiveEmptyCellsOrFallbacks)
{
    // A scene file and a project container under a library name, bytes of
    // nothing, and an empty file.
    ASSERT_TRUE(ItemFolders::writeSceneFile(pc("Scene.qzp"), QStringLiteral("Scene")));
    ASSERT_TRUE(LibSceneTest::writeBytes(pc("Noise.qzp"), QByteArray(300, '\x5a')));
    ASSERT_TRUE(LibSceneTest::writeBytes(pc("Empty.qzp"), QByteArray()));
    // A library file of another product family: the container's family
    // text ("QZ" in its top block) changed.
    QByteArray family = readBytes(pc("Kick.qzp"));
    // The place is checked before it is patched: if the container's layout moved, the two bytes
    // would land elsewhere and the file would be refused for another reason. Two bytes replace
    // two, so the length and the later offsets stay the same.
    ASSERT_EQ(family.mid(0x24, 2), QByteArray("QZ"));
    family.replace(0x24, 2, "XY");
    ASSERT_TRUE(LibSceneTest::writeBytes(pc("Family.qzp"), family));
    // Titles of the longest stored length and of bytes that are not UTF-8;
    // an effect item (no category group).
    ASSERT_TRUE(ItemFolders::writeLibraryFile(pc("Long.qzp"), "CH", QString(24, QLatin1Char('L'))));
    ASSERT_TRUE(ItemFolders::writeLibraryFile(pc("Fx.qzp"), "FX", "Fx", "Vocal"));
    {
        // The item is given a pointer to fields, so fields is declared first and destroyed last.
        // The block ends before the refresh, so the item is closed when the model reads the file.
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::LibraryItem item;
        ASSERT_EQ(item.create(&fields, QFile::encodeName(folders.pc()).constData()), 0u);
        ASSERT_EQ(item.open("Kick.qzp", true), 0u);
        const char bad[] = "Bad\xff\xfe";
        // sizeof counts the closing zero, so six bytes are stored: three letters, the two bytes
        // that are not UTF-8, and the terminator.
        ASSERT_EQ(item.setValue("Info/Title", nullptr, 0, HVariant(bad, sizeof bad), 0), 0u);
        ASSERT_EQ(item.writeFile(), 0u);
    }
    // The listing was read in SetUp, before these files were written, so it has to be read again
    // before their cells are asked for.
    ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
    for (const char* foreign : {"Scene.qzp", "Noise.qzp", "Empty.qzp", "Family.qzp"}) {
        SCOPED_TRACE(foreign);
        EXPECT_FALSE(cell(foreign, Lib::kColumnTitle).isValid());
        EXPECT_EQ(cell(foreign, Lib::kColumnProtect).toInt(), 0);
        // The bytes are taken just before the edit, so the comparison after it shows that the
        // refusal came without a partial write.
        const QByteArray before = readBytes(pc(foreign));
        EXPECT_FALSE(model.setData(at(foreign, Lib::kColumnTitle), QStringLiteral("x")));
        EXPECT_EQ(readBytes(pc(foreign)), before);
    }
    EXPECT_EQ(cell("Long.qzp", Lib::kColumnTitle).toString(), QString(24, QLatin1Char('L')));
    // Each of the two invalid bytes becomes one replacement character, U+FFFD, which is EF BF BD
    // in UTF-8.
    EXPECT_EQ(cell("Kick.qzp", Lib::kColumnTitle).toString(), QString::fromUtf8("Bad\xef\xbf\xbd\xef\xbf\xbd"));
    // The file stores "Vocal", but an effect item has no category group to look it up in. The
    // channel type is still known, as the next check shows.
    EXPECT_EQ(cell("Fx.qzp", Lib::kColumnCategory).toString(), QStringLiteral("----"));
    EXPECT_EQ(cell("Fx.qzp", 0, ZorvanEditorAbstractFileModel::kChannelTypeRole).toInt(),
              ZORVAN::LibraryItemCache::kChTypeFX);
}

// Texts the console's pickers do not know show as stored; a protect value
// other than 0 and 1 (the parameter is one bit) shows 1 and protects the
// row. (Values past the other parameters' ranges, a rating of 200 or a
// month 13, are refused by the item writer itself.)
TEST_F(LibraryFiles, StoredValuesOutsideThePickersShowAsTheirType)
{
    // The text lengths include the closing zero, so the five letters of "Mauve" and of "Banjo" are
    // passed as 6.
    const struct {
        const char* key;
        HVariant value;
    } writes[] = {
        {"Info/Color", HVariant("Mauve", 6)},
        {"Info/Icon", HVariant("Banjo", 6)},
        {"Info/Protect", HVariant(std::uint32_t{7})},
    };
    {
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::LibraryItem item;
        ASSERT_EQ(item.create(&fields, QFile::encodeName(folders.pc()).constData()), 0u);
        ASSERT_EQ(item.open("Brass.qzp", true), 0u);
        for (const auto& write : writes) {
            ASSERT_EQ(item.setValue(write.key, nullptr, 0, write.value, 0), 0u) << write.key;
        }
        // The two refused values are tried before writeFile, so its success also shows that a
        // refusal leaves the item fit to be written.
        EXPECT_TRUE(hlib_failed(item.setValue("Info/Rating", nullptr, 0, HVariant(std::uint32_t{200}), 0)));
        EXPECT_TRUE(hlib_failed(item.setValue("Info/TimeStamp/Month", nullptr, 0, HVariant(std::uint32_t{13}), 0)));
        ASSERT_EQ(item.writeFile(), 0u);
    }
    ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
    EXPECT_EQ(cell("Brass.qzp", Lib::kColumnColor).toString(), QStringLiteral("Mauve"));
    EXPECT_EQ(cell("Brass.qzp", Lib::kColumnIcon).toString(), QStringLiteral("Banjo"));
    EXPECT_EQ(cell("Brass.qzp", Lib::kColumnTitle).toString(), QStringLiteral("Brass"));
    EXPECT_EQ(cell("Brass.qzp", Lib::kColumnProtect).toInt(), 1);
    EXPECT_TRUE(model.isProtected(at("Brass.qzp", Lib::kColumnProtect)));
    EXPECT_EQ(cell("Brass.qzp", Lib::kColumnTitle, Qt::BackgroundRole).value<QColor>(), QColor("#CCCCCC"));
    // Protection set by the odd value 7 locks the row fully: it is grey and its colour cell takes
    // no editor, the same as for a file stored with 1.
    EXPECT_FALSE(model.flags(at("Brass.qzp", Lib::kColumnColor)) & Qt::ItemIsEditable);
}

// "Info/ChType" holds the row of the item's kind in the library's kind
// table; anything outside it is channel type 13, whose category is "----".
TEST(LibraryChannelTypes, ValuesOutsideTheKindTableAreType13)
{
    // The value may be a number or a kind's name. 11 is the last row of the table and 12 the first
    // value past it; 200 and -1 lie far outside on either side. The name lengths again include the
    // closing zero, and an empty variant counts as outside.
    const struct {
        HVariant value;
        int type;
    } rows[] = {
        {HVariant(std::uint8_t{0}), ZORVAN::LibraryItemCache::kChTypeCH},
        {HVariant(std::uint8_t{2}), ZORVAN::LibraryItemCache::kChTypeFXRN},
        {HVariant(std::uint8_t{11}), ZORVAN::LibraryItemCache::kChTypeMTX},
        {HVariant(std::uint8_t{12}), ZORVAN::LibraryItemCache::kChTypeNone},
        {HVariant(std::uint8_t{200}), ZORVAN::LibraryItemCache::kChTypeNone},
        {HVariant(std::int32_t{-1}), ZORVAN::LibraryItemCache::kChTypeNone},
        {HVariant("FXRN", 5), ZORVAN::LibraryItemCache::kChTypeFXRN},
        {HVariant("XYZ", 4), ZORVAN::LibraryItemCache::kChTypeNone},
        {HVariant(), ZORVAN::LibraryItemCache::kChTypeNone},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        const int type = ZORVAN::LibraryItemCacheList::channelTypeKeyOfValue(row.value);
        EXPECT_EQ(type, row.type);
        // "Vocal" is an ordinary category for an input channel, so the "----" expected here comes
        // from the type alone.
        if (type == ZORVAN::LibraryItemCache::kChTypeNone) {
            EXPECT_STREQ(ZORVAN::LibraryItemCacheList::libraryCategoryName(
                             ZORVAN::LibraryItemCacheList::categoryKeyFor("Vocal", type)),
                         "----");
        }
    }
}

// A name typed into the file-name cell stays inside the shown folder: a
// name that is empty, "." or "..", holds a separator or a character no file
// name may hold is refused, the file stays and the cell keeps its name.
TEST_F(LibraryFiles, RenamesNeverLeaveTheShownFolder)
{
    // Takes exists on disk, so "Takes/x.qzp" would be a workable move for the file system and the
    // refusal has to come from the check of the name. The folder is made before the tree is
    // recorded so that it belongs to the expected state.
    ASSERT_TRUE(QDir().mkpath(pc("Takes/sub")));
    const QModelIndex name = at("Kick.qzp", Lib::kColumnFileName);
    // The tree is taken from root() and not from pc(), so that a file moved up by "../x.qzp" is
    // noticed too.
    const auto before = treeOf(folders.root());
    for (const char* typed : {"../x.qzp", "sub/x.qzp", "Takes/x.qzp", "", ".", "..", "a:b.qzp", "a\\b.qzp",
                              "tab\t.qzp", "q?.qzp", "Bass.qzp\x01"}) {
        SCOPED_TRACE(typed);
        EXPECT_FALSE(model.setData(name, QString::fromUtf8(typed)));
        EXPECT_EQ(name.data().toString(), QStringLiteral("Kick.qzp"));
        EXPECT_EQ(treeOf(folders.root()), before);
    }
    // Never over another entry.
    EXPECT_FALSE(model.setData(name, QStringLiteral("Brass.qzp")));
    EXPECT_EQ(treeOf(folders.root()), before);
}

// A rename can take a file out of this listing, and the model then emits tableDataChanged. What
// counts is whether the new name still belongs to the library list: Brass.qzs is a scene name, so
// it asks for a reload, while a change of letter case or a new project name does not.
TEST_F(LibraryFiles, ARenameToAnotherKindAsksForAReload)
{
    QSignalSpy reloads(&model, &ZorvanEditorAbstractFileModel::tableDataChanged);
    const struct {
        const char* from;
        const char* to;
        bool reload;
    } rows[] = {
        {"Kick.qzp", "Kick.QZP", false},  // the suffix compares in lower case
        {"Takes", "Takes.qzs", false},    // a folder never leaves the listing
        {"Show.qzf", "Show2.qzf", false},
        {"Brass.qzp", "Brass.qzs", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.from);
        // The spy is shared by all rows, so it is emptied before each rename.
        reloads.clear();
        ASSERT_TRUE(model.setData(at(row.from, Lib::kColumnFileName), QString::fromUtf8(row.to)));
        EXPECT_EQ(reloads.count(), row.reload ? 1 : 0);
        EXPECT_TRUE(QFileInfo::exists(pc(row.to)));
        // For "Kick.QZP" this holds just on a file system that tells upper from lower case;
        // elsewhere the old spelling would still find the file.
        EXPECT_FALSE(QFileInfo::exists(pc(row.from)));
        EXPECT_TRUE(model.isWatching());
    }
    // The cells are right under the new name before any refresh, so the rename itself must have
    // updated the row.
    EXPECT_EQ(cell("Kick.QZP", Lib::kColumnTitle).toString(), QStringLiteral("Kick"));
    // The signal asks for a reload but does not do it. This call does, and after it Brass.qzs is
    // gone from the rows while the other renamed entries remain.
    ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
    EXPECT_EQ(rowOf(model, QStringLiteral("Brass.qzs")), -1);
    EXPECT_NE(rowOf(model, QStringLiteral("Kick.QZP")), -1);
    EXPECT_NE(rowOf(model, QStringLiteral("Takes.qzs")), -1);
}

// The fault hook over header writes and renames: each run leaves the file
// as before (and false) or as after (and true), and nothing beside it.
TEST_F(LibraryFiles, EveryFailedStepOfAWriteOrRenameLeavesTheStateBeforeOrAfter)
{
    // Without the hook no step could be made to fail, so the test is skipped and not reported as
    // passed.
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "the build carries no file fault injection";
    }
    struct Case {
        const char* name;
        const char* file;
        int column;
        QVariant value;
    };
    // Three cases rewrite a header and the fourth moves the file, so both ways in which setData
    // changes the disk are walked step by step.
    const Case cases[] = {
        {"title", "Kick.qzp", Lib::kColumnTitle, QStringLiteral("Snare")},
        {"protect", "Kick.qzp", Lib::kColumnProtect, 1},
        {"category", "Kick.qzp", Lib::kColumnCategory, 5},
        {"rename", "Kick.qzp", Lib::kColumnFileName, QStringLiteral("Snare.qzp")},
    };
    // The state as the listing shows it: the names and every header value.
    auto state = [&] {
        // Each entry becomes one line. Kick.qzp starts as "Kick.qzp|Kick|Drums|0"; the title case
        // turns it into "Kick.qzp|Snare|Drums|0" and the rename case into
        // "Snare.qzp|Kick|Drums|0".
        QStringList rows;
        const QDir pc(folders.pc());
        // Hidden entries are listed too, so a temporary file left behind by a failed write shows
        // as an extra line and breaks the comparison.
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        for (const QFileInfo& f : pc.entryInfoList(all, QDir::Name)) {
            const auto h = ZorvanEditorLibraryFileModel::readLibraryHeader(f);
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(f.fileName(), h.title.toString(), h.category.toString())
                        .arg(h.protect);
        }
        return rows;
    };
    const QByteArray original = readBytes(pc("Kick.qzp"));
    auto restore = [&] {
        (void)ZORVAN::ZorvanEditorFileUtility::removePath(pc("Snare.qzp"));
        // The original bytes go back first and the refresh follows, so that the model's rows match
        // the disk before the next edit looks up its file by name. Snare.qzp exists just after a
        // rename that went through, which is why the result of its removal is not checked.
        ASSERT_TRUE(LibSceneTest::writeBytes(pc("Kick.qzp"), original));
        ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        const QStringList before = state();
        // The first pass fails nothing. It counts the file steps that the edit takes and yields
        // the expected state after it, so both are measured and need no upkeep when the write
        // procedure changes.
        fsw_faultPlan counter;
        {
            // The scope closes before state() is called, so the reads made by the test are neither
            // counted nor made to fail.
            FswFaultScope scope(&counter);
            ASSERT_TRUE(scope.installed());
            ASSERT_TRUE(model.setData(at(c.file, c.column), c.value));
        }
        const QStringList after = state();
        // If both states were equal, the comparison in the loop could not tell a lost edit from a
        // completed one.
        ASSERT_NE(after, before);
        const std::uint32_t steps = counter.steps.load();
        // With no steps counted the loop below would not run at all and the case would pass
        // without testing anything.
        ASSERT_GT(steps, 0u);
        // Steps are numbered from 1. With three steps, for instance, the edit runs three more
        // times from restored files, failing at step 1, then 2, then 3.
        for (std::uint32_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE(n);
            restore();
            fsw_faultPlan plan;
            plan.failAt = n;
            bool result = false;
            {
                FswFaultScope scope(&plan);
                result = model.setData(at(c.file, c.column), c.value);
            }
            // A failed step may still end in true, if the edit was carried through all the same.
            // Either result is accepted as long as it tells the truth about the files: true with
            // the state after, false with the state before.
            EXPECT_EQ(state(), result ? after : before) << (result ? "after" : "before");
            // The cell shows what the file holds.
            const QModelIndex shown =
                at(result && c.column == Lib::kColumnFileName ? "Snare.qzp" : c.file, c.column);
            // There is no refresh between the edit and this lookup, so the model must already list
            // the file under the name it now has on disk.
            ASSERT_TRUE(shown.isValid());
            EXPECT_TRUE(model.isWatching());
        }
    }
}

// --------------------------------------------------------------------------

class SceneFiles : public ::testing::Test {
protected:
    // The four rows are Open.qzs, Safe.qzs, the folder Sets and the project file Show.qzf.
    // Kick.qzp is written as well, to show that the scene listing leaves it out.
    void SetUp() override
    {
        ASSERT_EQ(folders.result, 0u);
        ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("Open.qzs")), QStringLiteral("Opening"),
                                                QStringLiteral("first")));
        ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("Safe.qzs")), QStringLiteral("Safe"),
                                                QString(), true));
        ASSERT_TRUE(QDir().mkpath(folders.pcPath(QStringLiteral("Sets"))));
        ASSERT_TRUE(LibSceneTest::writeBytes(folders.pcPath(QStringLiteral("Show.qzf")), "project"));
        ASSERT_TRUE(ItemFolders::writeLibraryFile(folders.pcPath(QStringLiteral("Kick.qzp")), "CH", "Kick"));
        ASSERT_TRUE(model.setCurrentPath(folders.pc()));
        ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
        ASSERT_EQ(model.rowCount(), 4);  // no library file
    }
    QModelIndex at(const char* name, int column) const
    {
        return model.index(rowOf(model, QString::fromUtf8(name)), column);
    }

    // As in the library fixture, the folder object is declared first so that it outlives the
    // model.
    ItemFolders folders;
    ZorvanEditorSceneFileModel model;
};

// Scenes count protection differently from library files: 1 is an open scene and 2 a protected
// one, while 0 means that the entry has no scene header. Code that took any value but 0 as
// protected would lock each scene.
TEST_F(SceneFiles, ProtectShowsOneOrTwoAndLocksTitleAndComment)
{
    const struct {
        const char* name;
        int protect;
        const char* title;
        const char* comment;
        bool greyed;
        bool editable;
    } rows[] = {
        {"Open.qzs", 1, "Opening", "first", false, true},
        {"Safe.qzs", 2, "Safe", "", true, false},
        {"Sets", 0, "", "", false, false},
        {"Show.qzf", 0, "", "", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(at(row.name, Scn::kColumnProtect).data().toInt(), row.protect);
        EXPECT_EQ(at(row.name, Scn::kColumnTitle).data().toString(), QString::fromUtf8(row.title));
        EXPECT_EQ(at(row.name, Scn::kColumnComment).data().toString(), QString::fromUtf8(row.comment));
        EXPECT_EQ(at(row.name, Scn::kColumnDate).data(Qt::BackgroundRole).isValid(), row.greyed);
        // The flags test yields a QFlags value, so it is turned into a bool before it is compared
        // with the table.
        EXPECT_EQ(bool(model.flags(at(row.name, Scn::kColumnTitle)) & Qt::ItemIsEditable), row.editable);
        EXPECT_EQ(bool(model.flags(at(row.name, Scn::kColumnComment)) & Qt::ItemIsEditable), row.editable);
        EXPECT_FALSE(at(row.name, 0).data(ZorvanEditorAbstractFileModel::kChannelTypeRole).isValid());
    }
    // SetUp gives the scenes no fixed stamp, so the test can ask just that a date is there, as
    // text and for sorting.
    EXPECT_FALSE(at("Open.qzs", Scn::kColumnDate).data().toString().isEmpty());
    EXPECT_TRUE(at("Open.qzs", Scn::kColumnDate).data(ZorvanEditorAbstractFileModel::kSortRole).toDateTime().isValid());

    const QModelIndex protect = at("Safe.qzs", Scn::kColumnProtect);
    // The toggle takes 2 to 1, which unlocks the comment for the edit below; the second toggle
    // takes 1 back to 2.
    ASSERT_EQ(model.toggleProtect(protect), 0);
    EXPECT_EQ(protect.data().toInt(), 1);
    ASSERT_TRUE(model.setData(at("Safe.qzs", Scn::kColumnComment), QStringLiteral("now open")));
    const auto header =
        ZorvanEditorSceneFileModel::readSceneHeader(QFileInfo(folders.pcPath(QStringLiteral("Safe.qzs"))));
    // The comment edit rewrites the header, and the protect value set by the toggle has to survive
    // that.
    EXPECT_EQ(header.protect, 1);
    EXPECT_EQ(header.comment.toString(), QStringLiteral("now open"));
    ASSERT_EQ(model.toggleProtect(protect), 0);
    EXPECT_EQ(protect.data().toInt(), 2);
}

TEST_F(SceneFiles, ATitleEditedInABareTableViewIsWrittenIntoTheFile)
{
    QTableView view;
    view.setModel(&model);
    view.resize(800, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QModelIndex title = at("Open.qzs", Scn::kColumnTitle);
    view.setCurrentIndex(title);
    view.edit(title);
    auto* editor = view.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Encore"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The typed title is waited for, since the delegate commits it from the event loop and not
    // inside the key press.
    EXPECT_TRUE(EdTest::waitFor([&] { return title.data().toString() == QStringLiteral("Encore"); }));
    EXPECT_EQ(ZorvanEditorSceneFileModel::readSceneHeader(QFileInfo(folders.pcPath(QStringLiteral("Open.qzs"))))
                  .title.toString(),
              QStringLiteral("Encore"));
    // A protected scene's title opens no editor.
    view.edit(at("Safe.qzs", Scn::kColumnTitle));
    // The search covers the whole view, so the editor closed by Return must be gone too, besides
    // none being opened for Safe.qzs.
    EXPECT_EQ(view.findChildren<QLineEdit*>().size(), 0);
}

TEST_F(SceneFiles, ARenameToAnotherKindAsksForAReloadAndBadNamesAreRefused)
{
    QSignalSpy reloads(&model, &ZorvanEditorAbstractFileModel::tableDataChanged);
    // The typed name keeps the file's own name and differs just in the folder, so the refusal
    // rests on the separator alone.
    EXPECT_FALSE(model.setData(at("Open.qzs", Scn::kColumnFileName), QStringLiteral("../Open.qzs")));
    EXPECT_TRUE(QFileInfo::exists(folders.pcPath(QStringLiteral("Open.qzs"))));
    EXPECT_EQ(reloads.count(), 0);
    ASSERT_TRUE(model.setData(at("Open.qzs", Scn::kColumnFileName), QStringLiteral("Open.qzp")));
    // A .qzp name belongs to the library listing, so the renamed scene no longer fits here. The
    // count was 0 after the refused name, so this one signal comes from the rename.
    EXPECT_EQ(reloads.count(), 1);
    ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
    EXPECT_EQ(rowOf(model, QStringLiteral("Open.qzp")), -1);
}

// ---------------------------------------------------------------------------
// Files larger than any item file

// Bytes the process has read so far (the kernel's count, /proc/self/io);
// -1 where there is none.
qint64 ifmBytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        // rchar counts the bytes handed over by read calls, including those served from the page
        // cache. A count of disk traffic would miss a file that was just written, or the hole in a
        // large one.
        if (line.startsWith("rchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

// The first 4 KiB of a file (a whole read of the large ones would be slow).
QByteArray ifmHead(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
}

// A header is read only from a file no larger than any item file the
// console sends (FILECACHE::kBlockReadLimit): a larger one, even one that
// begins with a whole item, is listed with empty cells and not read, and a
// header edit leaves it as it is. The padding is a hole (no disk).
TEST(ItemFilesOverTheBound, AreListedUnreadAndNeverWritten)
{
    ItemFolders folders;
    ASSERT_EQ(folders.result, 0u);
    const qint64 bound = static_cast<qint64>(FILECACHE::kBlockReadLimit);
    // The number is pinned here: 10 MiB is 10485760 bytes, so a file of that size is still read
    // and one of 10485761 is not. A change of the limit must be made here as well.
    ASSERT_EQ(bound, 10 * 1024 * 1024);
    const struct {
        // The cases come in the same four sizes for library and scene files: as written, exactly
        // at the bound, one byte over it, and far beyond it.
        const char* name;
        bool scene;
        qint64 size;  // 0: as written
        bool loaded;
    } cases[] = {
        {"Kick.qzp", false, 0, true},
        {"AtTheBound.qzp", false, bound, true},
        {"OverTheBound.qzp", false, bound + 1, false},
        {"Sparse1200MiB.qzp", false, 1200 * 1024 * 1024LL, false},
        {"Open.qzs", true, 0, true},
        {"AtTheBound.qzs", true, bound, true},
        {"OverTheBound.qzs", true, bound + 1, false},
        {"Sparse1200MiB.qzs", true, 1200 * 1024 * 1024LL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folders.pcPath(QString::fromUtf8(c.name));
        ASSERT_TRUE(c.scene ? ItemFolders::writeSceneFile(path, QStringLiteral("Title"))
                            : ItemFolders::writeLibraryFile(path, "CH", QStringLiteral("Title")));
        if (c.size > 0) {
            QFile f(path);
            // Growing the file leaves the item whole at its start and adds zeros behind it. The
            // files at the bound must therefore load despite the padding, and the larger ones are
            // refused for their size and not for broken content.
            ASSERT_TRUE(f.resize(c.size));
        }
        // The two counts enclose nothing but the header read, so their difference is what that
        // read cost plus the small reads made by the counting itself.
        const qint64 before = ifmBytesRead();
        const ZorvanEditorAbstractFileModel::ItemHeader header =
            c.scene ? Scn::readSceneHeader(QFileInfo(path)) : Lib::readLibraryHeader(QFileInfo(path));
        const qint64 read = ifmBytesRead() - before;
        EXPECT_EQ(header.loaded, c.loaded);
        EXPECT_EQ(header.title.toString(), c.loaded ? QStringLiteral("Title") : QString());
        if (!c.loaded && before >= 0) {
            // 64 KiB leaves room for those small reads, yet is 160 times less than the 10 MiB that
            // reading even the smallest refused file in full would take. Where the system gives no
            // count, the check is left out.
            EXPECT_LT(read, 64 * 1024) << "bytes read";
        }
        if (!c.loaded) {
            const QByteArray head = ifmHead(path);
            // The writers are called without a model, so the refusal must come from their own
            // check of the size and not from the flags of a cell.
            EXPECT_FALSE(c.scene ? Scn::writeSceneHeaderValue(QFileInfo(path), Scn::kColumnTitle, QStringLiteral("New"))
                                 : Lib::writeLibraryHeaderValue(QFileInfo(path), Lib::kColumnTitle,
                                                                QStringLiteral("New")));
            // A rewrite that dropped the padding would change the size, and one made in place at
            // the front would change the first 4096 bytes, so the two checks together cover both
            // ways of touching the item.
            EXPECT_EQ(QFileInfo(path).size(), c.size);
            EXPECT_EQ(ifmHead(path), head);
        }
    }
    // The listing shows every file, the unread ones with empty cells.
    ZorvanEditorLibraryFileModel library;
    ASSERT_TRUE(library.setCurrentPath(folders.pc()));
    ASSERT_TRUE(LibSceneTest::refreshAndRead(library));
    EXPECT_EQ(library.data(library.index(rowOf(library, QStringLiteral("OverTheBound.qzp")), Lib::kColumnTitle))
                  .toString(),
              QString());
    // Kick.qzp is the counterpart in the same listing: its title appears, so the empty cell above
    // is due to the size and not to a listing whose headers were not read yet.
    EXPECT_EQ(library.data(library.index(rowOf(library, QStringLiteral("Kick.qzp")), Lib::kColumnTitle)).toString(),
              QStringLiteral("Title"));
}

}  // namespace

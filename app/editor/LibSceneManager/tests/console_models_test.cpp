// The console panes' models of the library and scene manager over both
// banks of the editor's copy of the console library and scenes (real QZ6
// items in a temporary folder): the cells the items' headers give, what can
// be edited, edits written into the items and refused writes that must not
// be reported as done, drag payloads, the bank's size bound, scene stores
// under a number, and the file API's fault hook over them.

#include "LibSceneManager/ZorvanEditorFileManagerMimeData.h"
#include "LibSceneManager/ZorvanEditorQZModelLibrary.h"
#include "LibSceneManager/ZorvanEditorQZModelScene.h"
#include "console_bank_support.h"

#include "ZorvanResources.h"
#include "fsw_faultinject.h"
#include "mmsf_LibraryItem.h"

#include <QColor>
#include <QPixmap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

using LibSceneTest::ConsoleBanks;
using LibSceneTest::ItemFolders;
using LibSceneTest::readBytes;
using ZORVAN::FileManagerDragItem;
using ZORVAN::ZorvanEditorFileManagerMimeData;
using ConsoleLib = ZORVAN::ZorvanEditorQZModelLibrary;
using ConsoleScn = ZORVAN::ZorvanEditorQZModelScene;

// The row of the library model whose title is title; -1 when none.
int cmRowOfTitle(const ConsoleLib& model, const QString& title)
{
    // Scans from the top and stops at the first match, so a test that looks rows up this way gives
    // its items different titles. The -1 lets the caller's ASSERT_GE(row, 0) stop the test before
    // an index is built from it.
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, ConsoleLib::kColumnTitle).data().toString() == title) {
            return row;
        }
    }
    return -1;
}

// Takes over the payload that mimeData() creates and leaves to its caller, so it is freed when the
// test ends. qobject_cast turns null, or mime data of another class, into null, which the callers'
// ASSERT_NE(payload, nullptr) then reports.
std::unique_ptr<ZorvanEditorFileManagerMimeData> cmPayload(QMimeData* data)
{
    return std::unique_ptr<ZorvanEditorFileManagerMimeData>(qobject_cast<ZorvanEditorFileManagerMimeData*>(data));
}

// The picture tree, registered for one test when nothing else did.
struct IfmPicturesGuard {
    // One known picture path stands for the whole tree. own has to stay declared above result:
    // members are initialised in order of declaration, and result reads own to decide whether to
    // register.
    bool own = !QFile::exists(QStringLiteral(":/Service/Scene/scn_title_lock"));
    HResult result = own ? ZORVAN::registerResources() : H_OK;
    ~IfmPicturesGuard()
    {
        // Resources that were there before the guard stay registered, because other tests in the
        // same process may still draw from them.
        if (own) {
            ZORVAN::unregisterResources();
        }
    }
};

// \A and \z hold the match to the whole string, with no allowance for a trailing newline as $
// would give. 32 upper-case hex digits and .qzs match; the same name with " (2)" before the
// extension does not.
const QRegularExpression kCmSceneName(QStringLiteral("\\A[0-9A-F]{32}\\.qzs\\z"));

// ---------------------------------------------------------------------------
// Console library model

using ConsoleLibraryModel = ConsoleBanks;

// Uses bank 1, whose folder is BankB, with nothing written into it. An empty selection must answer
// null rather than a payload without items, so that a drag of nothing does not start.
TEST_F(ConsoleLibraryModel, AnEmptyBankHasNoRowsAndMakesNoPayload)
{
    ConsoleLib model(1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 9);
    EXPECT_EQ(model.mimeData({}), nullptr);
    // Column 1 exists but row 0 does not, so the cell must answer an invalid value instead of
    // reading a row that is not there.
    EXPECT_FALSE(model.index(0, 1).data().isValid());
    EXPECT_EQ(model.folderPath(), libraryBank(1));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Title"));
    EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Rate"));
    // The nine columns are numbered 0 to 8, so section 9 is the first one past the end.
    EXPECT_FALSE(model.headerData(9, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(1, Qt::Vertical).isValid());
}

// Stores one item per case, builds the model over all of them and compares the cells with the
// case's shown values. The items have to be written first, because the model takes its rows when
// it is constructed.
TEST_F(ConsoleLibraryModel, CellsShowTheHeaderValuesWithTheirFallbacks)
{
    struct Case {
        const char* file;
        const char* kind;
        const char* title;
        const char* category;
        const char* icon;
        const char* ratingPath;  // a value written after the store, or null
        HVariant value;
        const char* shownCategory;
        const char* shownIcon;
        uint shownRating;
        uint channelType;
    };
    // A rating of 9 is out of range and shows as 0; it is not pulled down to the nearest allowed
    // value, while 2 shows as it is. The unknown category "Nonsense" shows as "----", and the
    // stored key "FXRTN" shows under its display text "FX RTN". The last number is the channel
    // type expected for the item's kind, for example 0 for CH and 11 for MTX.
    const Case cases[] = {
        {"1.qzp", "CH", "Kick", "Drums", "", "Info/Rating", HVariant(std::uint8_t(9)), "Drums", "DynamicMic", 0, 0},
        {"2.qzp", "CH", "Snare", "Drums", "Star", "Info/Rating", HVariant(std::uint8_t(2)), "Drums", "Star", 2, 0},
        {"3.qzp", "ST", "Main", "Output", "", nullptr, HVariant(), "Output", "Foh", 0, 6},
        {"4.qzp", "MTX", "Zone", "", "", nullptr, HVariant(), "----", "Speaker", 0, 11},
        {"5.qzp", "CH", "Odd", "Nonsense", "", nullptr, HVariant(), "----", "DynamicMic", 0, 0},
        {"6.qzp", "FXRN", "Verb", "FXRTN", "", nullptr, HVariant(), "FX RTN", "Effect", 0, 8},
    };
    for (const Case& c : cases) {
        addLibraryItem(0, QString::fromLatin1(c.file), c.kind, QString::fromLatin1(c.title),
                       QString::fromLatin1(c.category), QString(), false, QString::fromLatin1(c.icon));
        // The rating is not an argument of addLibraryItem(), so it goes in afterwards through the
        // bank's list, which loads the item, sets the value and saves it.
        if (c.ratingPath != nullptr) {
            ASSERT_EQ(setLibraryValue(0, QString::fromLatin1(c.file), c.ratingPath, c.value), 0u) << c.file;
        }
    }
    ConsoleLib model(0);
    ASSERT_EQ(model.rowCount(), 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The row is looked up by title, so the test does not depend on the order in which the
        // list holds the files.
        const int row = cmRowOfTitle(model, QString::fromLatin1(c.title));
        ASSERT_GE(row, 0);
        EXPECT_EQ(model.index(row, ConsoleLib::kColumnCategory).data().toString(), QString::fromLatin1(c.shownCategory));
        EXPECT_EQ(model.index(row, ConsoleLib::kColumnIcon).data().toString(), QString::fromLatin1(c.shownIcon));
        EXPECT_EQ(model.index(row, ConsoleLib::kColumnRating).data().toUInt(), c.shownRating);
        // The channel type belongs to the row, not to one column: it is asked for on column 4 here
        // and on column 0 in the test of wrong values.
        EXPECT_EQ(model.index(row, 4).data(ConsoleLib::kChannelTypeRole).toUInt(), c.channelType);
        EXPECT_EQ(model.index(row, ConsoleLib::kColumnProtect).data().toUInt(), 0u);
        EXPECT_EQ(model.index(row, 1).data(ConsoleLib::kFilePathRole).toString(),
                  QDir(libraryBank(0)).filePath(QString::fromLatin1(c.file)));
        EXPECT_FALSE(model.index(row, 1).data(Qt::BackgroundRole).isValid());
        // The sort role gives the date itself and the display role its text. Sorting on the text
        // would go wrong across years, since it begins with the month.
        const QDateTime date = model.index(row, ConsoleLib::kColumnDate).data(ConsoleLib::kSortRole).toDateTime();
        EXPECT_TRUE(date.isValid());
        EXPECT_EQ(model.index(row, ConsoleLib::kColumnDate).data().toString(),
                  date.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")));
    }
}

// Puts one unsuitable value into the header of each item and then reads the whole table. No exact
// fallback is demanded here, since it may differ by field; the values must just stay within what
// the views can handle.
TEST_F(ConsoleLibraryModel, HeaderValuesOfTheWrongTypeOrOutOfRangeGetTheFallbacks)
{
    struct Case {
        const char* path;
        HVariant value;
    };
    // Each case has either the wrong type for its field or a value beyond its range. The sizes
    // given with the texts include the closing null: "three" is 5 letters and 6 bytes, and the
    // colour of 5000 letters is 5001 bytes.
    const Case cases[] = {
        {"Info/Rating", HVariant("three", 6)},
        {"Info/Protect", HVariant(std::uint32_t(7))},
        {"Info/Title", HVariant(std::int32_t(42))},
        {"Info/Icon", HVariant(std::uint32_t(3))},
        {"Info/Category", HVariant(std::uint8_t(1))},
        {"Info/ChType", HVariant(std::int32_t(99))},
        {"Info/Color", HVariant(std::string(5000, 'c').c_str(), 5001)},
    };
    // Counts the accepted values and also names the next file. After an accepted value the count
    // goes from 0 to 1 and the next item is 1.qzp; after a refused one it stays, and the next case
    // writes its item over 0.qzp.
    int written = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("%1.qzp").arg(written);
        addLibraryItem(0, name, "CH", QStringLiteral("Item"), QStringLiteral("Vocal"));
        // The list may refuse a value of another type: then nothing is
        // written and the item shows its own values.
        written += setLibraryValue(0, name, c.path, c.value) == 0 ? 1 : 0;
    }
    ConsoleLib model(0);
    for (int row = 0; row < model.rowCount(); ++row) {
        SCOPED_TRACE(row);
        // The answers are thrown away: this loop is there to run the conversion of every cell in
        // each of these roles over the bad headers, where a wrong assumption about type or length
        // would show up as a crash.
        for (int column = 0; column < model.columnCount(); ++column) {
            for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), ConsoleLib::kSortRole, ConsoleLib::kChannelTypeRole}) {
                (void)model.index(row, column).data(role);
            }
        }
        // A rating is 0 to 3 and the protection 0 or 1, so a stored protection of 7 must not reach
        // the cell as 7.
        EXPECT_LE(model.index(row, ConsoleLib::kColumnRating).data().toUInt(), 3u);
        EXPECT_LE(model.index(row, ConsoleLib::kColumnProtect).data().toUInt(), 1u);
        const uint type = model.index(row, 0).data(ConsoleLib::kChannelTypeRole).toUInt();
        // The allowed channel types have a gap: 0 to 11 and 13, but not 12. The stored 99 has to
        // be replaced by one of them.
        EXPECT_TRUE(type <= 11 || type == 13) << type;
    }
}

// Compares a locked and an open item of the same kind and category, so that a difference between
// their rows comes from the lock.
TEST_F(ConsoleLibraryModel, AProtectedRowIsGreyedAndLocksItsTextCells)
{
    // Has to come before the model is asked for its header pictures, because the pixmap checked
    // below is loaded from the registered resources.
    IfmPicturesGuard pictures;
    addLibraryItem(0, QStringLiteral("Locked.qzp"), "CH", QStringLiteral("Locked"), QStringLiteral("Vocal"),
                   QString(), true);
    addLibraryItem(0, QStringLiteral("Open.qzp"), "CH", QStringLiteral("Open"), QStringLiteral("Vocal"));
    ConsoleLib model(0);
    const int locked = cmRowOfTitle(model, QStringLiteral("Locked"));
    const int open = cmRowOfTitle(model, QStringLiteral("Open"));
    ASSERT_GE(locked, 0);
    ASSERT_GE(open, 0);
    // Asked on column 4 on purpose: the protection is a property of the row, and any valid cell of
    // it may be passed.
    EXPECT_TRUE(model.isProtected(model.index(locked, 4)));
    EXPECT_EQ(model.index(locked, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#CCCCCC")));
    // In the edit role the rating column answers the row's protection, not its rating. Neither
    // item was given a rating, yet the locked one answers 1 and the open one 0.
    EXPECT_EQ(model.index(locked, ConsoleLib::kColumnRating).data(Qt::EditRole).toUInt(), 1u);
    EXPECT_EQ(model.index(open, ConsoleLib::kColumnRating).data(Qt::EditRole).toUInt(), 0u);
    for (int column : {1, 3, 4, 5, 7}) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(model.flags(model.index(locked, column)) & Qt::ItemIsEditable);
        EXPECT_TRUE(model.flags(model.index(open, column)) & Qt::ItemIsEditable);
    }
    // These columns are not offered to the view's cell editor even on an open row. That does not
    // stop setData(), which the other tests use to write the rating and the protection.
    for (int column : {2, 6, 8}) {
        EXPECT_FALSE(model.flags(model.index(open, column)) & Qt::ItemIsEditable) << column;
    }
    // Marking a row does not alter the item, so the mark stays available on a protected row.
    EXPECT_TRUE(model.flags(model.index(locked, 0)) & Qt::ItemIsUserCheckable);
    // Qt asks the flags of the invalid index, the root, when something is dropped between rows or
    // on the free area below them. Without the drop flag there, an empty bank could not take a
    // drop.
    EXPECT_TRUE(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model.headerData(2, Qt::Horizontal, Qt::BackgroundRole).canConvert<QPixmap>());

    // Toggling writes the item; the row follows once written.
    EXPECT_EQ(model.toggleProtect(model.index(locked, 2)), 0u);
    EXPECT_FALSE(model.isProtected(model.index(locked, 2)));
    // Row 99 does not exist: the call must answer a failure code and not toggle some other row.
    EXPECT_EQ(model.toggleProtect(model.index(99, 2)), 0x80000000u);
}

// First tries edits that change nothing, then one real edit per column, and checks each of those
// in the item through the list as well as by the signal it sends.
TEST_F(ConsoleLibraryModel, EditsAreWrittenIntoTheItemAndTheSameValueWritesNothing)
{
    addLibraryItem(0, QStringLiteral("Vox.qzp"), "CH", QStringLiteral("Vox"), QStringLiteral("Vocal"),
                   QStringLiteral("lead"));
    ConsoleLib model(0);
    // Connects a real view to the model, so the signals sent by the edits also reach a consumer
    // that reads cells. It is declared after the model and is therefore destroyed before it.
    QTableView view;
    view.setModel(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QString path = QDir(libraryBank(0)).filePath(QStringLiteral("Vox.qzp"));
    // The file's bytes show whether a skipped edit really wrote nothing: a save of unchanged
    // values might still alter the file without changing a single cell.
    const QByteArray before = readBytes(path);

    EXPECT_FALSE(model.setData(model.index(0, ConsoleLib::kColumnTitle), QStringLiteral("Vox")));
    EXPECT_FALSE(model.setData(model.index(0, ConsoleLib::kColumnCategory), 1u));  // "Vocal" already
    EXPECT_FALSE(model.setData(model.index(0, ConsoleLib::kColumnRating), 0u));
    EXPECT_FALSE(model.setData(model.index(5, ConsoleLib::kColumnTitle), QStringLiteral("X")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(readBytes(path), before);

    struct Edit {
        int column;
        QVariant value;
        const char* path;
        const char* stored;
    };
    // A category is passed as its number and stored as its name: 2 becomes "Drums", as 1 stands
    // for "Vocal" above. The other columns take the text that is stored.
    const Edit edits[] = {
        {ConsoleLib::kColumnTitle, QStringLiteral("Lead Vox"), "Info/Title", "Lead Vox"},
        {ConsoleLib::kColumnComment, QStringLiteral("warm"), "Info/Comment", "warm"},
        {ConsoleLib::kColumnCategory, 2u, "Info/Category", "Drums"},
        {ConsoleLib::kColumnIcon, QStringLiteral("Star"), "Info/Icon", "Star"},
        {ConsoleLib::kColumnColor, QStringLiteral("Red"), "Info/Color", "Red"},
    };
    // One handle serves all the edits. It was found by file name, and changing the title leaves
    // the item in Vox.qzp, so the handle still leads to it afterwards.
    const MMSFUNC::ListItemHandle h = libraryHandle(0, QStringLiteral("Vox.qzp"));
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.path);
        // Emptied before each edit, so that a count of 1 means this edit sent exactly one signal.
        changed.clear();
        EXPECT_TRUE(model.setData(model.index(0, e.column), e.value));
        EXPECT_EQ(changed.count(), 1);
        HVariant v;
        ASSERT_EQ(libraryList(0)->getItemValue(h, e.path, nullptr, 0, &v, 0), 0u);
        EXPECT_STREQ(v.toString(), e.stored);
    }
    // The rating is stored as a number, so it is checked through the model's cell instead of being
    // compared as text with the edits above.
    EXPECT_TRUE(model.setData(model.index(0, ConsoleLib::kColumnRating), 3u));
    EXPECT_EQ(model.index(0, ConsoleLib::kColumnRating).data().toUInt(), 3u);
    EXPECT_EQ(model.index(0, ConsoleLib::kColumnCategory).data().toString(), QStringLiteral("Drums"));
    EXPECT_EQ(model.index(0, ConsoleLib::kColumnTitle).data().toString(), QStringLiteral("Lead Vox"));

    // The mark changes the row only.
    QSignalSpy marked(&model, &ConsoleLib::changeMarking);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    // The row is already marked and true means marked as well, so nothing changes: the call
    // answers false and changeMarking is not sent a second time.
    EXPECT_FALSE(model.setData(model.index(0, 0), true, Qt::CheckStateRole));
    EXPECT_EQ(marked.count(), 1);
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// A refused or failed write is not reported as done: no change signal,
// false, and the row keeps showing what the item holds.
TEST_F(ConsoleLibraryModel, ARefusedOrFailedWriteAnswersFalseAndKeepsTheStoredValues)
{
    addLibraryItem(0, QStringLiteral("Vox.qzp"), "CH", QStringLiteral("Vox"), QStringLiteral("Vocal"),
                   QStringLiteral("lead"));
    ConsoleLib model(0);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QString path = QDir(libraryBank(0)).filePath(QStringLiteral("Vox.qzp"));
    const QByteArray before = readBytes(path);
    struct Edit {
        int column;
        QVariant value;
    };
    // Each value differs from what the item holds, for instance category 2 against the stored
    // "Vocal", which is 1. With an equal value setData() would answer false without trying to
    // write, and the test would prove nothing.
    const Edit edits[] = {{ConsoleLib::kColumnTitle, QStringLiteral("New")}, {ConsoleLib::kColumnComment, QStringLiteral("x")},
                          {ConsoleLib::kColumnCategory, 2u},                 {ConsoleLib::kColumnIcon, QStringLiteral("Star")},
                          {ConsoleLib::kColumnColor, QStringLiteral("Red")}, {ConsoleLib::kColumnRating, 2u},
                          {ConsoleLib::kColumnProtect, 1u}};
    // Writes failing on the disk (every file step of the store fails),
    // each tried again at once rather than at the console's pace.
    MMSFUNC::setSaveRetryPauseForTests(1);
    // Puts the pause back to 0 in a destructor, because a failing ASSERT leaves the test early and
    // the shortened pause would otherwise carry over into the tests that follow.
    struct RestorePause {
        ~RestorePause() { MMSFUNC::setSaveRetryPauseForTests(0); }
    } restorePause;
    // The hook is given the address of this plan and counts into it, so the plan has to live until
    // the hook is taken out again with nullptr.
    fsw_faultPlan plan;
    // Steps are counted from 1. Together with failAfter, every step from the first on fails, so
    // the retries of the save fail too and cannot rescue the edit.
    plan.failAt = 1;
    plan.failAfter = true;
    // Limits the faults to files below the library's folder; other file access in the process goes
    // on as usual.
    plan.pathPrefix = QFile::encodeName(libraryRoot()).toStdString();
    ASSERT_TRUE(fsw_installFaultPlan(&plan));
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.column);
        // Read just before the edit, so the comparison afterwards shows that the row did not take
        // over the value that could not be written.
        const QVariant shown = model.index(0, e.column).data();
        EXPECT_FALSE(model.setData(model.index(0, e.column), e.value));
        EXPECT_EQ(model.index(0, e.column).data(), shown);
    }
    (void)fsw_installFaultPlan(nullptr);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(readBytes(path), before);
    // Makes sure the faults were really met. Without this the edits might have been turned down
    // for some other reason and the test would still pass.
    EXPECT_GT(plan.failures.load(), 0u);

    // Writes the list refuses while a directory synchronisation is pending.
    setSyncPending("LibraryList", true);
    // The file faults are gone by now, so this confirms that the pending synchronisation alone
    // makes the list refuse. TearDown() clears the pending state again.
    ASSERT_FALSE(libraryList(0)->isReady());
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.column);
        const QVariant shown = model.index(0, e.column).data();
        EXPECT_FALSE(model.setData(model.index(0, e.column), e.value));
        EXPECT_EQ(model.index(0, e.column).data(), shown);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(readBytes(path), before);
}

// Checks the limit of 1000 items per bank from just below it, and then what the model answers once
// there is no list to ask.
TEST_F(ConsoleLibraryModel, TheBankBoundCountsTheItemsTheListHolds)
{
    // Files of a single byte are not usable items, yet they count, since they take up a place in
    // the list. This fills 998 places without the cost of writing real items.
    for (int i = 0; i < 998; ++i) {
        ASSERT_TRUE(LibSceneTest::writeBytes(QDir(libraryBank(0)).filePath(QStringLiteral("i%1.qzp").arg(i)), "x"));
    }
    ASSERT_EQ(libraryList(0)->rescan(), 0u);
    ConsoleLib model(0);
    // 998 + 2 = 1000 just fits and 998 + 3 = 1001 does not. A negative count is refused instead of
    // being taken as room gained.
    EXPECT_TRUE(model.canAddItems(2));
    EXPECT_FALSE(model.canAddItems(3));
    EXPECT_FALSE(model.canAddItems(-1));
    (void)ZORVAN::closeLibraryLists();
    // With the lists closed even adding 0 items is refused. The calls below must answer failure,
    // or an empty path, and not reach for a list that has gone.
    EXPECT_FALSE(model.canAddItems(0));
    EXPECT_EQ(model.reload(), 0x80000000u);
    EXPECT_EQ(model.rescan(), 0x80000000u);
    EXPECT_TRUE(model.folderPath().isEmpty());
    // removeItem() returns an int, so the failure code is cast for the comparison; with the top
    // bit set it is a negative number there.
    EXPECT_EQ(model.removeItem(0), int(0x80000000u));
}

// Follows a selection of whole rows into the payload: one entry per row whose file exists, in the
// order of the selection, named after the title and not after the file in the bank.
TEST_F(ConsoleLibraryModel, ADragCarriesTheRowsWhoseFilesExistUnderTheirTitles)
{
    addLibraryItem(0, QStringLiteral("A.qzp"), "CH", QStringLiteral("Gtr: DI/Amp"), QStringLiteral("Guitars"));
    addLibraryItem(0, QStringLiteral("B.qzp"), "CH", QStringLiteral("Gone"), QStringLiteral("Vocal"));
    addLibraryItem(0, QStringLiteral("C.qzp"), "CH", QStringLiteral("Keep"), QStringLiteral("Vocal"), QString(),
                   true);
    ConsoleLib model(0);
    const int a = cmRowOfTitle(model, QStringLiteral("Gtr: DI/Amp"));
    const int b = cmRowOfTitle(model, QStringLiteral("Gone"));
    const int c = cmRowOfTitle(model, QStringLiteral("Keep"));
    ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0);
    // Removed after the model has taken its rows: "Gone" is still listed, but there is no file
    // behind it for a drag to carry.
    ASSERT_TRUE(QFile::remove(QDir(libraryBank(0)).filePath(QStringLiteral("B.qzp"))));
    // Every selected cell of a row, only the title column counts.
    QModelIndexList selected;
    // Three rows of nine cells give 27 selected indexes, from which two entries must result: one
    // per row, less the row without a file. Starting with c lets the checks below tell the
    // selection's order from the table's.
    for (int row : {c, b, a}) {
        for (int column = 0; column < model.columnCount(); ++column) {
            selected << model.index(row, column);
        }
    }
    const auto payload = cmPayload(model.mimeData(selected));
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->kind, int(ZorvanEditorFileManagerMimeData::kKindConsoleLibrary));
    const QList<FileManagerDragItem> items = payload->items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].path, QDir(libraryBank(0)).filePath(QStringLiteral("C.qzp")));
    EXPECT_EQ(items[0].name, QStringLiteral("Keep.qzp"));
    EXPECT_TRUE(items[0].isProtected);
    // The colon and the slash cannot stand in file names on every system, so each becomes an
    // underscore: "Gtr: DI/Amp" gives "Gtr_ DI_Amp".
    EXPECT_EQ(items[1].name, QStringLiteral("Gtr_ DI_Amp.qzp"));
    EXPECT_FALSE(items[1].isProtected);
    // When the single dragged row has no file, nothing is left to carry, and the answer is null as
    // for an empty selection.
    EXPECT_EQ(model.mimeData({model.index(b, 1)}), nullptr);
}

// removeItem() deletes the item but leaves the rows alone. A caller removing several rows can
// therefore go on using the row numbers it has, and calls reload() once at the end.
TEST_F(ConsoleLibraryModel, RemovingGoesThroughTheListAndTheOwnerReloads)
{
    addLibraryItem(0, QStringLiteral("A.qzp"), "CH", QStringLiteral("One"), QStringLiteral("Vocal"));
    ConsoleLib model(0);
    ASSERT_EQ(model.rowCount(), 1);
    // With one row, 1 is the first number past the end.
    EXPECT_EQ(model.removeItem(1), int(0x80000000u));
    EXPECT_EQ(model.removeItem(0), 0);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.reload(), 0u);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(filesIn(libraryBank(0), "*.qzp").isEmpty());
}

// ---------------------------------------------------------------------------
// Console scene model

class ConsoleSceneModel : public ConsoleBanks {
protected:
    // A scene file on the PC side.
    QString pcScene(const char* name, const char* title, bool locked = false)
    {
        const QString path = folders.pcPath(QString::fromLatin1(name));
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
        // function that returns one.
        EXPECT_TRUE(ItemFolders::writeSceneFile(path, QString::fromLatin1(title), QStringLiteral("c"), locked));
        return path;
    }
    // Stores the file as the scene of row in the model's bank and reloads.
    void store(ConsoleScn& model, int row, const QString& path)
    {
        // The three calls depend on their order: the import writes the file and its entry,
        // rescan() lets the list take notice of them, and reload() then refreshes the model's
        // rows. A failing ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_EQ(model.importSceneFile(row, path), 0u);
        ASSERT_EQ(model.rescan(), 0u);
        ASSERT_EQ(model.reload(), 0u);
    }
};

// A scene bank has a row for each of its 100 numbers whether or not a scene is stored there,
// unlike the library, where rows stand for items. The test goes through the cells of all the empty
// rows and then tries the actions on them.
TEST_F(ConsoleSceneModel, AnEmptyBankShowsItsHundredNumbersAndOnlyTheMarksAreEditable)
{
    ConsoleScn model(1);
    ASSERT_EQ(model.rowCount(), 100);
    ASSERT_EQ(model.columnCount(), 6);
    for (int row = 0; row < 100; ++row) {
        SCOPED_TRACE(row);
        // The bank's letter and the number padded to two digits: row 7 of bank 1 reads B07.
        EXPECT_EQ(model.index(row, ConsoleScn::kColumnNumber).data().toString(), QStringLiteral("B%1").arg(row, 2, 10,
                                                                                                    QLatin1Char('0')));
        // 132 is Qt::AlignCenter, that is 128 for the vertical centre plus 4 for the horizontal
        // one.
        EXPECT_EQ(model.index(row, ConsoleScn::kColumnNumber).data(Qt::TextAlignmentRole).toInt(), 132);
        // The state column tells three cases apart: 0 for a free number, 1 for a stored scene and
        // 2 for a protected one.
        EXPECT_EQ(model.index(row, ConsoleScn::kColumnState).data().toUInt(), 0u);
        EXPECT_TRUE(model.index(row, ConsoleScn::kColumnTitle).data().toString().isEmpty());
        EXPECT_FALSE(model.index(row, ConsoleScn::kColumnDate).data().isValid());
        EXPECT_FALSE(model.index(row, ConsoleScn::kColumnDate).data(ConsoleScn::kSortRole).toDateTime().isValid());
        // A free number has no file, so the path role answers the bank's folder; once a scene is
        // stored there it answers the scene's file.
        EXPECT_EQ(model.index(row, 2).data(ConsoleScn::kFilePathRole).toString(), sceneBank(1));
        for (int column = 1; column < 6; ++column) {
            EXPECT_FALSE(model.flags(model.index(row, column)) & Qt::ItemIsEditable) << column;
        }
        EXPECT_TRUE(model.flags(model.index(row, 0)) & Qt::ItemIsUserCheckable);
    }
    EXPECT_FALSE(model.index(100, 1).data().isValid());
    // Nothing to clear or protect on an empty number.
    EXPECT_EQ(model.toggleProtect(model.index(4, ConsoleScn::kColumnState)), 0u);
    EXPECT_EQ(model.index(4, ConsoleScn::kColumnState).data().toUInt(), 0u);
    // Clearing a number that is already free counts as done and answers 0, whereas a number
    // outside the bank is an error.
    EXPECT_EQ(model.removeItem(4), 0);
    EXPECT_EQ(model.removeItem(100), int(0x80000000u));
    // The pattern takes in every file name, hidden ones included, so this also shows that none of
    // the calls above left a file behind.
    EXPECT_TRUE(filesIn(sceneBank(1), "*").isEmpty());
}

// Follows a store from the PC file to the bank's copy, the entry in memory and the model's row,
// then stores over the same number and finally into the other bank.
TEST_F(ConsoleSceneModel, StoringAFileEntersAFreshNameUnderTheNumber)
{
    ConsoleScn model(0);
    const QString source = pcScene("Verse.qzs", "Verse");
    // Read before the store and compared with both files afterwards: the bank's copy has to be
    // identical, and the source has to remain as it was, since a store copies and does not move.
    const QByteArray bytes = readBytes(source);
    store(model, 7, source);
    const QString entry = QString::fromStdString(sceneEntry(0, 7));
    // The copy gets a generated name and not the source's "Verse.qzs", so two PC files of the same
    // name cannot collide in a bank.
    EXPECT_TRUE(kCmSceneName.match(entry).hasMatch()) << entry.toStdString();
    EXPECT_EQ(readBytes(QDir(sceneBank(0)).filePath(entry)), bytes);
    EXPECT_EQ(readBytes(source), bytes);
    EXPECT_EQ(model.index(7, ConsoleScn::kColumnState).data().toUInt(), 1u);
    EXPECT_EQ(model.index(7, ConsoleScn::kColumnTitle).data().toString(), QStringLiteral("Verse"));
    EXPECT_TRUE(model.index(7, ConsoleScn::kColumnDate).data(ConsoleScn::kSortRole).toDateTime().isValid());
    EXPECT_EQ(model.index(7, 2).data(ConsoleScn::kFilePathRole).toString(), QDir(sceneBank(0)).filePath(entry));
    EXPECT_TRUE(model.flags(model.index(7, ConsoleScn::kColumnTitle)) & Qt::ItemIsEditable);

    // Onto a stored number: the new scene replaces the old one.
    const QString chorus = pcScene("Chorus.qzs", "Chorus");
    store(model, 7, chorus);
    const QString replaced = QString::fromStdString(sceneEntry(0, 7));
    // The replacement goes into a new file instead of over the old one, which lets the old scene
    // stay usable until the entry has changed. The old file is then removed, so the bank holds a
    // single scene file again.
    EXPECT_NE(replaced, entry);
    EXPECT_EQ(filesIn(sceneBank(0), "*.qzs"), QStringList{replaced});
    EXPECT_EQ(model.index(7, ConsoleScn::kColumnTitle).data().toString(), QStringLiteral("Chorus"));

    // Bank B's entries are its own.
    ConsoleScn other(1);
    store(other, 5, source);
    EXPECT_TRUE(kCmSceneName.match(QString::fromStdString(sceneEntry(1, 5))).hasMatch());
    // Number 5 was stored in bank B, and the same number in bank A has to stay free.
    EXPECT_EQ(sceneEntry(0, 5), std::string());
}

// Prepares a protected scene on A03 and an open one on A04, then tries the stores that must be
// refused. Files and entries are compared with those taken beforehand.
TEST_F(ConsoleSceneModel, RefusedStoresChangeNothing)
{
    ConsoleScn model(0);
    store(model, 3, pcScene("Locked.qzs", "Locked", true));
    store(model, 4, pcScene("Open.qzs", "Open"));
    ASSERT_TRUE(model.isProtected(model.index(3, 3)));
    const QString source = pcScene("New.qzs", "New");
    // The path of A04's own file. A store ends by removing the number's former file, so taking
    // this one as the source would delete the very file being stored.
    const QString own = model.index(4, 2).data(ConsoleScn::kFilePathRole).toString();
    // Covers the folders of both banks, so a stray copy would be noticed as well as a changed or
    // missing scene.
    const auto tree = LibSceneTest::treeOf(sceneRoot());
    const std::string entry3 = sceneEntry(0, 3);
    const std::string entry4 = sceneEntry(0, 4);
    EXPECT_EQ(model.importSceneFile(3, source), 0x80000000u);  // protected
    EXPECT_EQ(model.importSceneFile(4, own), 0x80000000u);     // its own file
    EXPECT_EQ(model.importSceneFile(-1, source), 0x80000000u);
    EXPECT_EQ(model.importSceneFile(100, source), 0x80000000u);
    setSyncPending("SceneList", true);
    EXPECT_EQ(model.importSceneFile(5, source), 0x80000000u);  // refused now
    setSyncPending("SceneList", false);
    EXPECT_EQ(LibSceneTest::treeOf(sceneRoot()), tree);
    EXPECT_EQ(sceneEntry(0, 3), entry3);
    EXPECT_EQ(sceneEntry(0, 4), entry4);
    (void)ZORVAN::closeSceneLists();
    EXPECT_EQ(model.importSceneFile(5, source), 0x80000000u);  // no scene list
    EXPECT_EQ(LibSceneTest::treeOf(sceneRoot()), tree);
    // The model still has its rows from before the lists were closed, but it must not go on
    // answering a path into a bank that is no longer open.
    EXPECT_FALSE(model.index(4, 2).data(ConsoleScn::kFilePathRole).isValid());
    EXPECT_TRUE(model.folderPath().isEmpty());
    EXPECT_EQ(model.removeItem(4), int(0x80000000u));
}

// The old scene stays until the new name is entered: when the entry cannot
// be written the number keeps its scene and the copy goes again.
TEST_F(ConsoleSceneModel, AFailedEntryKeepsTheOldSceneAndRemovesTheCopy)
{
    ConsoleScn model(0);
    store(model, 7, pcScene("Verse.qzs", "Verse"));
    const std::string old = sceneEntry(0, 7);
    const auto tree = LibSceneTest::treeOf(sceneRoot());

    // Works on the row list directly instead of through the model, because the test has to reach
    // fileNameAddress() to make the entry fail.
    ZORVAN::SceneItemCacheListForManager rows;
    rows.bank = 0;
    // Loads the bank's rows while the address is still good; it is blanked afterwards, so that the
    // import is the step that fails and not the loading.
    ASSERT_EQ(rows.update(nullptr, nullptr), 0u);
    rows.fileNameAddress() = MMSFUNC::MMSAddress();  // an entry that cannot be written
    EXPECT_EQ(rows.importScene(7, pcScene("Chorus.qzs", "Chorus")), 0x80000000u);
    EXPECT_EQ(sceneEntry(0, 7), old);
    EXPECT_EQ(LibSceneTest::treeOf(sceneRoot()), tree);
}

// Under the file API's fault hook every run leaves the number's old scene
// (with a failure code) or the new one.
TEST_F(ConsoleSceneModel, UnderFileFaultsAStoreLeavesTheOldSceneOrTheNewOne)
{
    ConsoleScn model(0);
    store(model, 7, pcScene("Verse.qzs", "Verse"));
    const QString chorus = pcScene("Chorus.qzs", "Chorus");
    const QByteArray chorusBytes = readBytes(chorus);
    const std::string old = sceneEntry(0, 7);
    const QString oldPath = QDir(sceneBank(0)).filePath(QString::fromStdString(old));
    // Name, path and bytes of the old scene are kept, since every run below has to start from
    // exactly this state.
    const QByteArray oldBytes = readBytes(oldPath);
    const auto tree = LibSceneTest::treeOf(sceneRoot());
    fsw_faultPlan plan;
    plan.pathPrefix = QFile::encodeName(folders.root()).toStdString();
    ASSERT_TRUE(fsw_installFaultPlan(&plan));
    // A run without a fault, made to count the file steps that a store takes.
    ASSERT_EQ(model.importSceneFile(7, chorus), 0u);
    (void)fsw_installFaultPlan(nullptr);
    const std::uint32_t steps = plan.steps.load();
    // With no steps counted, the loop below would not run at all and the test would pass without
    // checking anything.
    ASSERT_GT(steps, 0u);
    // One store per step, each with a single failing step: were the count 12, the runs would fail
    // at step 1, then 2, and so on up to 12. failAfter stays unset, so the steps after the failed
    // one work and the store can clean up.
    for (std::uint32_t failAt = 1; failAt <= steps; ++failAt) {
        SCOPED_TRACE(failAt);
        // Back to the old scene.
        ASSERT_EQ(folders.memory.set(10, "Bank/Info/FileName", HVariant(old.c_str(), int(old.size()) + 1), {0, 7}),
                  0u);
        // A former run may have left the new scene or a changed set of files, so the bank is
        // emptied before the old file is written back under its old name.
        for (const QString& f : filesIn(sceneBank(0), "*.qzs")) {
            ASSERT_TRUE(QFile::remove(QDir(sceneBank(0)).filePath(f)));
        }
        ASSERT_TRUE(LibSceneTest::writeBytes(oldPath, oldBytes));
        // The failure branch compares against this tree, so the restored state has to equal it
        // before the fault is set.
        ASSERT_EQ(LibSceneTest::treeOf(sceneRoot()), tree);
        ASSERT_EQ(model.rescan(), 0u);
        ASSERT_EQ(model.reload(), 0u);
        // Starts the counting afresh. failAt is set after this call, so the reset cannot clear it.
        plan.reset();
        plan.failAt = failAt;
        ASSERT_TRUE(fsw_installFaultPlan(&plan));
        const HResult r = model.importSceneFile(7, chorus);
        (void)fsw_installFaultPlan(nullptr);
        const std::string now = sceneEntry(0, 7);
        // A failed step need not fail the store, so both outcomes are allowed, but nothing in
        // between. On failure the entry and the whole tree must be as before; on success the entry
        // must name a complete copy of the new scene. A leftover old file is not checked for in
        // that case.
        if (hlib_failed(r)) {
            EXPECT_EQ(now, old);
            EXPECT_EQ(LibSceneTest::treeOf(sceneRoot()), tree);
        } else {
            EXPECT_NE(now, old);
            EXPECT_EQ(readBytes(QDir(sceneBank(0)).filePath(QString::fromStdString(now))), chorusBytes);
        }
    }
}

// Takes one scene through edits that succeed, edits the list refuses, an edit the disk fails and
// finally the protection. The stages build on one another: "Intro" and "soft", written first, are
// the texts that must survive the later failures.
TEST_F(ConsoleSceneModel, EditsOfTitleCommentAndProtectionAreWrittenOrAnswerFalse)
{
    ConsoleScn model(0);
    store(model, 2, pcScene("Verse.qzs", "Verse"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model.setData(model.index(2, ConsoleScn::kColumnTitle), QStringLiteral("Verse")));
    EXPECT_TRUE(model.setData(model.index(2, ConsoleScn::kColumnTitle), QStringLiteral("Intro")));
    EXPECT_TRUE(model.setData(model.index(2, ConsoleScn::kColumnComment), QStringLiteral("soft")));
    // Two signals for three calls: setting the title to what it already was sends none.
    EXPECT_EQ(changed.count(), 2);
    MMSFUNC::ISceneList* list = sceneList(0);
    HVariant v;
    MMSFUNC::ListItemHandle h;
    // Scenes are found in the list by letter and number, so row 2 of bank 0 is A02. The texts are
    // read from the list and not from the model, which shows that they reached the item.
    ASSERT_EQ(list->findItem(&h, "A02"), 0u);
    ASSERT_EQ(list->getValue(h, "Info/Title", nullptr, 0, v, 0), 0u);
    EXPECT_STREQ(v.toString(), "Intro");
    ASSERT_EQ(list->getValue(h, "Info/Comment", nullptr, 0, v, 0), 0u);
    EXPECT_STREQ(v.toString(), "soft");

    // Refused while a directory synchronisation is pending: false, no
    // signal, the stored texts stay shown.
    changed.clear();
    setSyncPending("SceneList", true);
    EXPECT_FALSE(model.setData(model.index(2, ConsoleScn::kColumnTitle), QStringLiteral("Bridge")));
    EXPECT_FALSE(model.setData(model.index(2, ConsoleScn::kColumnComment), QStringLiteral("loud")));
    EXPECT_FALSE(model.setData(model.index(2, ConsoleScn::kColumnState), 1));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.index(2, ConsoleScn::kColumnTitle).data().toString(), QStringLiteral("Intro"));
    EXPECT_EQ(model.index(2, ConsoleScn::kColumnComment).data().toString(), QStringLiteral("soft"));
    EXPECT_EQ(model.index(2, ConsoleScn::kColumnState).data().toUInt(), 1u);
    // Lifted here so that the next refusal comes from the file faults and not from the pending
    // synchronisation.
    setSyncPending("SceneList", false);

    // Edits that cannot be saved: false, the file and the shown text stay.
    const QString file = model.index(2, 2).data(ConsoleScn::kFilePathRole).toString();
    const QByteArray bytes = readBytes(file);
    fsw_faultPlan plan;
    plan.failAt = 1;
    plan.failAfter = true;
    plan.pathPrefix = QFile::encodeName(sceneRoot()).toStdString();
    ASSERT_TRUE(fsw_installFaultPlan(&plan));
    EXPECT_FALSE(model.setData(model.index(2, ConsoleScn::kColumnTitle), QStringLiteral("Bridge")));
    (void)fsw_installFaultPlan(nullptr);
    EXPECT_GT(plan.failures.load(), 0u);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_EQ(model.index(2, ConsoleScn::kColumnTitle).data().toString(), QStringLiteral("Intro"));
    // Takes the rows from the list anew. If the unsaved "Bridge" had stayed behind in the loaded
    // item, it would appear now, although the file itself never changed.
    ASSERT_EQ(model.reload(), 0u);
    EXPECT_EQ(model.index(2, ConsoleScn::kColumnTitle).data().toString(), QStringLiteral("Intro"));

    // Protection: toggled both ways, a protected scene's texts are locked.
    EXPECT_EQ(model.toggleProtect(model.index(2, ConsoleScn::kColumnState)), 0u);
    // Storing the scene gave state 1; protecting it gives 2, and toggling once more must lead back
    // to 1 and not to the free state 0.
    EXPECT_EQ(model.index(2, ConsoleScn::kColumnState).data().toUInt(), 2u);
    EXPECT_EQ(model.index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#CCCCCC")));
    EXPECT_FALSE(model.flags(model.index(2, ConsoleScn::kColumnTitle)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.toggleProtect(model.index(2, ConsoleScn::kColumnState)), 0u);
    EXPECT_EQ(model.index(2, ConsoleScn::kColumnState).data().toUInt(), 1u);
}

// Unlike a library drag, which leaves out rows without a file, a scene drag keeps free numbers as
// empty entries. From 10, 11 and 12 with nothing on 11 come three entries, so the distance of two
// between the scenes is still known where they are dropped.
TEST_F(ConsoleSceneModel, ADragKeepsTheGapsBetweenTheDraggedNumbers)
{
    ConsoleScn model(0);
    store(model, 10, pcScene("Ten.qzs", "Ten: A/B"));
    store(model, 12, pcScene("Twelve.qzs", "Twelve", true));
    QModelIndexList selected;
    for (int row : {10, 11, 12}) {
        for (int column = 0; column < model.columnCount(); ++column) {
            selected << model.index(row, column);
        }
    }
    const auto payload = cmPayload(model.mimeData(selected));
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->kind, int(ZorvanEditorFileManagerMimeData::kKindConsoleScene));
    const QList<FileManagerDragItem> items = payload->items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].name, QStringLiteral("Ten_ A_B.qzs"));
    EXPECT_TRUE(QFileInfo(items[0].path).isFile());
    EXPECT_FALSE(items[0].isProtected);
    // The free number between the two scenes: an entry with neither path nor name, present just to
    // hold its place.
    EXPECT_TRUE(items[1].path.isEmpty());
    EXPECT_TRUE(items[1].name.isEmpty());
    EXPECT_FALSE(items[1].isProtected);
    EXPECT_TRUE(items[2].isProtected);
    EXPECT_EQ(model.mimeData({}), nullptr);
}

// Checks how file names for new scenes are made and how a name that is already taken is turned
// into a free one.
TEST_F(ConsoleSceneModel, NewNamesAreNumberedFreeAgainstTheBank)
{
    ZORVAN::SceneItemCacheListForManager rows;
    rows.bank = 0;
    std::string name;
    ASSERT_EQ(rows.newSceneFileName(name), 0u);
    EXPECT_TRUE(kCmSceneName.match(QString::fromStdString(name)).hasMatch());
    const QString taken = QStringLiteral("0123456789ABCDEF0123456789ABCDEF.qzs");
    // One byte is enough, since only the name matters here. The list is not rescanned before the
    // next call, so the taken name has to be noticed without that.
    ASSERT_TRUE(LibSceneTest::writeBytes(QDir(sceneBank(0)).filePath(taken), "x"));
    std::string numbered = taken.toStdString();
    ASSERT_EQ(rows.makeUniqueFileName(numbered), 0u);
    // The number goes before the extension and begins at 2, the first file counting as number one.
    EXPECT_EQ(numbered, "0123456789ABCDEF0123456789ABCDEF (2).qzs");
    std::string empty;
    // An empty name cannot be made unique and is refused, although isFileNameUsed() answers that
    // it is not in use.
    EXPECT_EQ(rows.makeUniqueFileName(empty), 0x80000000u);
    EXPECT_FALSE(rows.isFileNameUsed(std::string()));
    EXPECT_EQ(ZORVAN::SceneItemCacheListForManager::bankLetter(1), QStringLiteral("B"));
    // The banks are 0 and 1, so 2 has no letter and gives an empty text instead of a "C".
    EXPECT_TRUE(ZORVAN::SceneItemCacheListForManager::bankLetter(2).isEmpty());
}

}  // namespace

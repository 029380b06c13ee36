// The library and scene manager's item delegates and in-place editors
// through real table views over the console library bank and the PC scene
// folder (real QZ6 items in a temporary folder): edits typed into the
// delegates' editors and entries chosen in their pop-ups, asserted on the
// items' "Info/..." values; the pictures painted for colours, icons,
// ratings and locks.

#include "LibSceneManager/ZorvanEditorItemDelegates.h"
#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorQZModelLibrary.h"
#include "LibSceneManager/ZorvanEditorSceneFileModel.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "LibSceneManager/ZorvanEditorTableView.h"
#include "console_bank_support.h"

#include "ZorvanIcons.h"
#include "ZorvanResources.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using LibSceneTest::ConsoleBanks;
using LibSceneTest::ItemFolders;
using Lib = ZORVAN::ZorvanEditorQZModelLibrary;
using SceneFiles = ZORVAN::ZorvanEditorSceneFileModel;

// The picture tree, registered for one test when nothing else did.
struct MdPictures {
    // The lock picture stands in for the whole tree: if it already resolves, own is false, result
    // is H_OK, and the destructor leaves the registration to whoever made it. Members initialise
    // in declaration order, so own must stay above result, which reads it.
    bool own = !QFile::exists(QStringLiteral(":/Editor/LibSceneManager/scn_lock_editor"));
    HResult result = own ? ZORVAN::registerResources() : H_OK;
    ~MdPictures()
    {
        if (own) {
            ZORVAN::unregisterResources();
        }
    }
};

// Tests add their items to bank 0 first, then call showLibrary(), which creates sort and view. The
// helpers dereference both, so they can be used only after that call. Most checks look at an edit
// twice, once through the table's cell and once through the stored item.
class ManagerDelegates : public ConsoleBanks {
protected:
    void SetUp() override
    {
        ConsoleBanks::SetUp();
        // A fatal failure in SetUp() keeps the test body from running, so the painting checks do
        // not run without their pictures.
        ASSERT_EQ(pictures.result, 0u);
    }

    // The console library table of bank A with the delegates of the Library
    // tab, shown and active.
    void showLibrary()
    {
        sort = std::make_unique<ZORVAN::ZorvanEditorSortFilterModelQZLib>(&page);
        ASSERT_EQ(sort->selectBank(0), 0);
        view = std::make_unique<ZORVAN::ZorvanEditorTableViewQZ>();
        view->setModel(sort.get());
        // A view does not take ownership of its delegates, so each one gets the view as its parent
        // and is deleted with it. The two string delegates differ in their length limit, 16
        // against 32, and in their last argument. The test on emptied texts relies on both
        // differences.
        view->setItemDelegateForColumn(Lib::kColumnMark, new ZORVAN::ZorvanEditorCheckBoxDelegate(view.get()));
        view->setItemDelegateForColumn(Lib::kColumnTitle, new ZORVAN::ZorvanEditorStringDelegate(view.get(), 16, 0));
        view->setItemDelegateForColumn(Lib::kColumnProtect, new ZORVAN::ZorvanEditorLockDelegate(0, view.get()));
        view->setItemDelegateForColumn(Lib::kColumnCategory,
                                       new ZORVAN::ZorvanEditorCategoryComboBoxDelegate(view.get()));
        view->setItemDelegateForColumn(Lib::kColumnIcon, new ZORVAN::ZorvanEditorIconComboBoxDelegate(view.get()));
        view->setItemDelegateForColumn(Lib::kColumnColor, new ZORVAN::ZorvanEditorColorComboBoxDelegate(view.get()));
        view->setItemDelegateForColumn(Lib::kColumnRating, new ZORVAN::ZorvanEditorRatingDelegate(view.get()));
        view->setItemDelegateForColumn(Lib::kColumnComment,
                                       new ZORVAN::ZorvanEditorStringDelegate(view.get(), 32, 1));
        for (int c = 0; c < sort->columnCount(); ++c) {
            view->setColumnWidth(c, Lib::defaultColumnWidth(c));
        }
        // Clicks and pixel checks find their cells with visualRect(), so the columns and rows they
        // use have to lie inside the viewport at this size.
        view->resize(900, 400);
        view->show();
        view->activateWindow();
        // The tests that type into a line edit fetch it with QApplication::focusWidget(), which is
        // null as long as no window of the application is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    // Returns the first match in the sorted order, so titles within a test should be unique.
    // Without a match the result is -1, which by Qt's model convention leads cell() to an invalid
    // index whose data is empty.
    int rowOfTitle(const QString& title) const
    {
        for (int r = 0; r < sort->rowCount(); ++r) {
            if (sort->index(r, Lib::kColumnTitle).data().toString() == title) {
                return r;
            }
        }
        return -1;
    }
    // The row is looked up again on each call, so the result stays right when an edit moves the
    // row. After a rename the item can be found only under its new title.
    QModelIndex cell(const QString& title, int column) const { return sort->index(rowOfTitle(title), column); }
    // The header values of the item file behind the row.
    ZORVAN::ZorvanEditorAbstractFileModel::ItemHeader header(const QString& title) const
    {
        // Only the path is taken from the table. The values are then read through that path, so
        // expectations on them check more than what the cell displays.
        const QString path = cell(title, 0).data(ZORVAN::ZorvanEditorAbstractQZModel::kFilePathRole).toString();
        return ZORVAN::ZorvanEditorLibraryFileModel::readLibraryHeader(QFileInfo(path));
    }
    // Takes the file name, such as "1.qzp", not the title. The item is loaded before its value is
    // asked for. A missing list, an invalid handle or a failed call gives -1, which no test
    // expects as a rating, so a failed read cannot pass for a stored 0.
    int storedRating(const QString& name) const
    {
        MMSFUNC::ILibraryList* list = libraryList(0);
        const MMSFUNC::ListItemHandle h = libraryHandle(0, name);
        HVariant v;
        if (list == nullptr || !h.isValid() || hlib_failed(list->loadItem(h)) ||
            hlib_failed(list->getItemValue(h, "Info/Rating", nullptr, 0, &v, 0))) {
            return -1;
        }
        return static_cast<int>(v.toInt());
    }
    // visualRect() works in viewport coordinates, so grabbing the viewport rather than the whole
    // view lets those rectangles index the image directly. This holds at a device pixel ratio of
    // 1.
    QImage viewportImage() const { return view->viewport()->grab().toImage(); }
    // The combo box editor open in the view, once its pop-up shows.
    QComboBox* openCombo(const QModelIndex& index)
    {
        // Returns null when the cell opens no combo box. The result of the wait is dropped, so a
        // combo box comes back even if its pop-up has not shown within five seconds.
        view->setCurrentIndex(index);
        view->edit(index);
        auto* combo = view->findChild<QComboBox*>();
        if (combo == nullptr) {
            return nullptr;
        }
        (void)QTest::qWaitFor([&] { return combo->view()->isVisible(); }, 5000);
        return combo;
    }
    // Chooses the pop-up's entry row and waits until the editor has closed.
    void choose(QComboBox* combo, int row)
    {
        // The entry is chosen in the pop-up's own list, where Return accepts the current row. Once
        // the wait succeeds the editor has been destroyed, so callers must not touch their combo
        // pointer after choose().
        QAbstractItemView* list = combo->view();
        list->setCurrentIndex(list->model()->index(row, 0));
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->findChild<QComboBox*>() == nullptr; }, 5000));
        QApplication::processEvents();
    }
    // Pixels of the cell that differ from the colour at its corner.
    int drawnPixels(const QImage& image, const QModelIndex& index) const
    {
        // Two pixels are cut from each side to keep the cell's edges out of the count: a 30 by 20
        // cell leaves 26 by 16, or 416 pixels. The ground is whatever colour lies at the top left
        // of that area, so an evenly filled cell counts 0 whatever its colour. QRect's bottom()
        // and right() are inclusive, hence the <= in the loops.
        const QRect r = view->visualRect(index).adjusted(2, 2, -2, -2);
        const QRgb ground = image.pixel(r.topLeft());
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                n += image.pixel(x, y) != ground ? 1 : 0;
            }
        }
        return n;
    }

    // Members are destroyed in reverse order: the view goes first, then its model, then the
    // model's page object, and the pictures last. Moving view above sort would leave it with a
    // deleted model.
    MdPictures pictures;
    QObject page;
    std::unique_ptr<ZORVAN::ZorvanEditorSortFilterModelQZLib> sort;
    std::unique_ptr<ZORVAN::ZorvanEditorTableViewQZ> view;
};

// The "FX" and "InFX" rows must open no editor at all, while the "CH" row gets nine entries and
// starts on its present category.
TEST_F(ManagerDelegates, TheCategoryEditorOffersTheRowsGroupAndWritesTheChosenId)
{
    addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("Lead"), QStringLiteral("Vocal"));
    addLibraryItem(0, QStringLiteral("2.qzp"), "FX", QStringLiteral("Verb"));
    addLibraryItem(0, QStringLiteral("3.qzp"), "InFX", QStringLiteral("Insert"));
    showLibrary();
    for (const char* title : {"Verb", "Insert"}) {
        SCOPED_TRACE(title);
        view->edit(cell(QLatin1String(title), Lib::kColumnCategory));
        // indexWidget() asks about this cell alone, while findChild() covers the whole view and
        // would also find an editor left over from the previous title.
        EXPECT_EQ(view->indexWidget(cell(QLatin1String(title), Lib::kColumnCategory)), nullptr);
        EXPECT_EQ(view->findChild<QComboBox*>(), nullptr);
    }
    QComboBox* combo = openCombo(cell(QStringLiteral("Lead"), Lib::kColumnCategory));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 9);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Vocal"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("----"));
    // The choice below goes by position, so the test stops here if row 5 holds another category.
    ASSERT_EQ(combo->itemText(5), QStringLiteral("Horns"));
    choose(combo, 5);
    EXPECT_EQ(cell(QStringLiteral("Lead"), Lib::kColumnCategory).data().toString(), QStringLiteral("Horns"));
    EXPECT_EQ(header(QStringLiteral("Lead")).category.toString(), QStringLiteral("Horns"));
    EXPECT_EQ(ZORVAN::ZorvanEditorCategoryComboBoxDelegate::categoryIds(8), QList<int>{15});
    // QList compares in order, so 13 has to come before 11 and 12.
    EXPECT_EQ(ZORVAN::ZorvanEditorCategoryComboBoxDelegate::categoryIds(11), (QList<int>{13, 11, 12}));
}

// "Mauve" is not a known colour name and must paint the same grey as no colour, while the stored
// text "SkyBlue" paints #009aff. Both are sampled at the centre of the cell.
TEST_F(ManagerDelegates, ColoursPaintTheirSwatchAndOffWritesNoColour)
{
    addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("Sky"), QString(), QString(), false,
                   QStringLiteral("Kick"), QStringLiteral("SkyBlue"));
    addLibraryItem(0, QStringLiteral("2.qzp"), "CH", QStringLiteral("Odd"), QString(), QString(), false,
                   QStringLiteral("Kick"), QStringLiteral("Mauve"));
    showLibrary();
    const QImage image = viewportImage();
    EXPECT_EQ(QColor(image.pixel(view->visualRect(cell(QStringLiteral("Sky"), Lib::kColumnColor)).center())),
              QColor(QStringLiteral("#009aff")));
    EXPECT_EQ(QColor(image.pixel(view->visualRect(cell(QStringLiteral("Odd"), Lib::kColumnColor)).center())),
              QColor(QStringLiteral("#4f4f4f")));

    QComboBox* combo = openCombo(cell(QStringLiteral("Sky"), Lib::kColumnColor));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 9);
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("SkyBlue"));
    // The last of the nine entries carries empty data. Choosing it must leave an empty string both
    // in the cell and in the stored item.
    EXPECT_EQ(combo->itemData(8).toString(), QString());
    choose(combo, 8);
    EXPECT_EQ(cell(QStringLiteral("Sky"), Lib::kColumnColor).data().toString(), QString());
    EXPECT_EQ(header(QStringLiteral("Sky")).color.toString(), QString());
}

// Three cases are covered: "Effector" is stored but the editor opens on "Effect", "Sub" is added
// without an icon yet reads "SubWoofer", and an unknown name paints nothing.
TEST_F(ManagerDelegates, OtherSpellingsOfIconsPaintAndOpenOnTheIconTheyMean)
{
    addLibraryItem(0, QStringLiteral("1.qzp"), "FXRN", QStringLiteral("Hall"), QString(), QString(), false,
                   QStringLiteral("Effector"));
    addLibraryItem(0, QStringLiteral("2.qzp"), "MONO", QStringLiteral("Sub"));
    addLibraryItem(0, QStringLiteral("3.qzp"), "CH", QStringLiteral("Bogus"), QString(), QString(), false,
                   QStringLiteral("NoSuchIcon"));
    showLibrary();
    EXPECT_EQ(cell(QStringLiteral("Sub"), Lib::kColumnIcon).data().toString(), QStringLiteral("SubWoofer"));
    const QImage image = viewportImage();
    // The limit of 20 pixels only tells a picture from an empty cell, so the test does not depend
    // on the exact drawing.
    EXPECT_GT(drawnPixels(image, cell(QStringLiteral("Hall"), Lib::kColumnIcon)), 20);
    EXPECT_GT(drawnPixels(image, cell(QStringLiteral("Sub"), Lib::kColumnIcon)), 20);
    EXPECT_EQ(drawnPixels(image, cell(QStringLiteral("Bogus"), Lib::kColumnIcon)), 0);

    QComboBox* combo = openCombo(cell(QStringLiteral("Hall"), Lib::kColumnIcon));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 56);
    EXPECT_EQ(combo->maxVisibleItems(), 10);
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("Effect"));
    // Choosing "Kick" writes the stored value.
    const int kick = combo->findData(QStringLiteral("Kick"));
    // findData() returns -1 when no entry matches, and that must not reach choose() as a row.
    ASSERT_GE(kick, 0);
    choose(combo, kick);
    EXPECT_EQ(header(QStringLiteral("Hall")).icon.toString(), QStringLiteral("Kick"));
}

// A click moves the rating up by one and wraps after 3: "Open" goes from 1 to 2 and "Top" from 3
// to 0. "Locked" has its protect value set and stays at 1.
TEST_F(ManagerDelegates, AClickAdvancesTheRatingOfUnprotectedRowsOnly)
{
    addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("Open"));
    addLibraryItem(0, QStringLiteral("2.qzp"), "CH", QStringLiteral("Locked"));
    addLibraryItem(0, QStringLiteral("3.qzp"), "CH", QStringLiteral("Top"));
    // The values are set before showLibrary() so that the table starts out with them. Rating is
    // written as an 8-bit value and protect as a 32-bit one.
    ASSERT_EQ(setLibraryValue(0, QStringLiteral("1.qzp"), "Info/Rating", HVariant(std::uint8_t{1})), 0u);
    ASSERT_EQ(setLibraryValue(0, QStringLiteral("2.qzp"), "Info/Rating", HVariant(std::uint8_t{1})), 0u);
    ASSERT_EQ(setLibraryValue(0, QStringLiteral("2.qzp"), "Info/Protect", HVariant(std::uint32_t{1})), 0u);
    ASSERT_EQ(setLibraryValue(0, QStringLiteral("3.qzp"), "Info/Rating", HVariant(std::uint8_t{3})), 0u);
    showLibrary();
    struct Case {
        const char* title;
        const char* file;
        int after;
    };
    const Case cases[] = {{"Open", "1.qzp", 2}, {"Locked", "2.qzp", 1}, {"Top", "3.qzp", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QPoint at = view->visualRect(cell(QLatin1String(c.title), Lib::kColumnRating)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The stored rating is looked up by file name and the displayed one by title, so each case
        // carries both names.
        EXPECT_EQ(storedRating(QLatin1String(c.file)), c.after);
        EXPECT_EQ(cell(QLatin1String(c.title), Lib::kColumnRating).data().toInt(), c.after);
    }
    // The lock shows on the protected row only.
    const QImage image = viewportImage();
    EXPECT_GT(drawnPixels(image, cell(QStringLiteral("Locked"), Lib::kColumnProtect)), 10);
    EXPECT_EQ(drawnPixels(image, cell(QStringLiteral("Open"), Lib::kColumnProtect)), 0);
}

// The mark starts clear and stays clear after the double click. Space then sets it, a second Space
// clears it, and a single click sets it again.
TEST_F(ManagerDelegates, SpaceTogglesAMarkAndADoubleClickDoesNot)
{
    addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("Kick"));
    showLibrary();
    const QModelIndex mark = cell(QStringLiteral("Kick"), Lib::kColumnMark);
    ASSERT_FALSE(mark.data(Qt::CheckStateRole).toBool());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(mark).center());
    EXPECT_FALSE(mark.data(Qt::CheckStateRole).toBool());
    // Key presses act on the current cell, so the mark has to be made current before Space is
    // sent.
    view->setCurrentIndex(mark);
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_TRUE(mark.data(Qt::CheckStateRole).toBool());
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_FALSE(mark.data(Qt::CheckStateRole).toBool());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(mark).center());
    EXPECT_TRUE(mark.data(Qt::CheckStateRole).toBool());
}

// Both columns get the same key strokes, select all, Backspace and Return, but only the comment
// may end up empty.
TEST_F(ManagerDelegates, AnEmptiedTitleStaysAndAnEmptiedCommentIsWritten)
{
    addLibraryItem(0, QStringLiteral("1.qzp"), "CH", QStringLiteral("Kick"), QStringLiteral("Drums"),
                   QStringLiteral("tight"));
    showLibrary();
    for (int column : {int(Lib::kColumnTitle), int(Lib::kColumnComment)}) {
        SCOPED_TRACE(column);
        const QModelIndex index = cell(QStringLiteral("Kick"), column);
        ASSERT_TRUE(index.isValid());
        view->setCurrentIndex(index);
        view->edit(index);
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength(), column == Lib::kColumnTitle ? 16 : 32);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Return);
        // Qt's delegates commit on Return through a queued call, so events have to run before the
        // next editor opens or the stored values are read.
        QApplication::processEvents();
    }
    // Looking the row up as "Kick" works only because the emptied title was refused.
    EXPECT_EQ(header(QStringLiteral("Kick")).title.toString(), QStringLiteral("Kick"));
    EXPECT_EQ(header(QStringLiteral("Kick")).comment.toString(), QString());
    // A new title is written.
    const QModelIndex title = cell(QStringLiteral("Kick"), Lib::kColumnTitle);
    view->setCurrentIndex(title);
    view->edit(title);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Kick In"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    // The row is searched again by its new title, since the index held in title may no longer
    // point at the item once its text has changed.
    EXPECT_GE(rowOfTitle(QStringLiteral("Kick In")), 0);
    EXPECT_EQ(header(QStringLiteral("Kick In")).title.toString(), QStringLiteral("Kick In"));
}

// For a file the selection stops before the last dot, so "live.mix.qzs" selects "live.mix". A
// folder has no suffix to spare, so "Tour.v2" is selected whole despite its dot.
TEST_F(ManagerDelegates, AFileNameEditStartsWithTheBaseNameSelected)
{
    ASSERT_TRUE(ItemFolders::writeSceneFile(folders.pcPath(QStringLiteral("live.mix.qzs")), QStringLiteral("Live")));
    ASSERT_TRUE(QDir(folders.pc()).mkdir(QStringLiteral("Tour.v2")));
    // This test uses a model and view of its own instead of showLibrary(). The model is declared
    // first so that it outlives the view showing it.
    SceneFiles model;
    ASSERT_TRUE(model.setCurrentPath(folders.pc()));
    ASSERT_TRUE(LibSceneTest::refreshAndRead(model));
    ZORVAN::ZorvanEditorTableView pcView;
    pcView.setModel(&model);
    pcView.setItemDelegateForColumn(SceneFiles::kColumnFileName, new ZORVAN::ZorvanEditorFileNameDelegate(&pcView));
    pcView.resize(600, 300);
    pcView.show();
    pcView.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pcView));
    const struct {
        const char* name;
        const char* selected;
    } cases[] = {{"live.mix.qzs", "live.mix"}, {"Tour.v2", "Tour.v2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex index = model.index(LibSceneTest::rowOf(model, QLatin1String(c.name)), SceneFiles::kColumnFileName);
        ASSERT_TRUE(index.isValid());
        pcView.setCurrentIndex(index);
        pcView.edit(index);
        auto* edit = qobject_cast<ZORVAN::ZorvanEditorFileNameLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->selectedText(), QLatin1String(c.selected));
        // Escape leaves the editor without renaming, so the second case still finds the folder's
        // rows as they were.
        QTest::keyClick(edit, Qt::Key_Escape);
        QApplication::processEvents();
    }
}

// Names match by exact case: "SkyBlue" gives #009aff, but "skyblue" falls to the grey #4f4f4f, as
// do "Mauve" and the empty name.
TEST(ManagerColourTable, NamesGiveTheirColoursAndAnythingElseTheNoColourGrey)
{
    const struct {
        const char* name;
        const char* colour;
    } cases[] = {{"Purple", "#63188c"}, {"Pink", "#ff309c"},   {"Red", "#e70000"}, {"Orange", "#ff7500"},
                 {"Yellow", "#ceba00"}, {"Blue", "#0000ff"},   {"SkyBlue", "#009aff"}, {"Green", "#21aa73"},
                 {"", "#4f4f4f"},       {"skyblue", "#4f4f4f"}, {"Mauve", "#4f4f4f"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZORVAN::ZorvanEditorColorComboBoxDelegate::colorForName(QLatin1String(c.name)),
                  QColor(QLatin1String(c.colour)));
    }
    int count = 0;
    const ZORVAN::ZorvanEditorIconEntry* icons = ZORVAN::ZorvanEditorIconComboBoxDelegate::iconTable(&count);
    // The count comes back through the pointer and bounds the loop below. It equals the number of
    // entries expected in the icon editor's combo box.
    ASSERT_EQ(count, 56);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(icons[i].value);
        // Each value in the table must map to itself, so that an icon picked from the list is
        // already in its stored spelling.
        EXPECT_EQ(ZORVAN::channelIconStoredName(QLatin1String(icons[i].value)), QLatin1String(icons[i].value));
    }
}

}  // namespace

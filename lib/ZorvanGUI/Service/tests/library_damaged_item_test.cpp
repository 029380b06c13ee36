// The library screen over a bank that holds an item whose file is cut short
// (the list keeps it as a damaged item), with the real library keyboard and
// confirmation: the damaged row tells why and greys what needs the item's
// contents; Store on it stores a new item in its place titled as the user
// types it (never the row's "DAMAGED FILE"), which the list shows at once;
// and how a store's outcome is worded, a busy library included.
#include "Main/tests/main_screens_test_support.h"
#include "Service/tests/library_lists_test_support.h"

#include "Confirmation/View_ConfirmLibrary.h"
#include "Keyboard/View_KeyboardLibrary.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Service/View_ServiceLibrary.h"
#include "Service/Widget_LibraryListCell.h"

#include "LibraryItemCacheList.h"
#include "Widget_Label.h"
#include "ZorvanTable.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "mmsf_result.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using ZORVAN::LibraryItemCache;
using ZORVAN::LibraryItemCacheList;
using ZORVAN::View_ServiceLibrary;
using ZORVAN::ZorvanChInfo;

constexpr const char* kLdiStoreConfirm = "/ConsoleSetup/Preference:0/Confirmation:0/Store:0";

// The console GUI system with the screen's drag requests recorded.
class LdiGUI : public MainTest::MainGUI {
public:
    HResult requestLibraryDrag(const QString& path, const QString& title) override
    {
        drags.emplace_back(path, title);
        return 0;
    }
    std::vector<std::pair<QString, QString>> drags;
};

class LibraryDamagedItem : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        ZORVAN::View_AbstractIncoming::setTimesForTests(10, 10);
        MainScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The same set-up once more, with a GUI system that records drags.
        ldiGui = restartWith<LdiGUI>();
        if (HasFatalFailure()) {
            return;
        }

        lists = std::make_unique<LibraryTest::LibraryLists>();
        ASSERT_TRUE(lists->ready);
        ZORVAN::registerLibraryMetaTypes();
        screen->addHolder(new View_ServiceLibrary::ViewHolder_ServiceLibrary(gui.get(), "LayerLibrary",
                                                                             "View_ServiceLibrary", true));
        screen->add<ZORVAN::View_KeyboardLibrary>("LayerLibrarySub", "View_KeyboardLibrary");
        screen->add<ZORVAN::View_ConfirmLibrary>("LayerConfirmation", "View_ConfirmLibrary", false);
        screen->record("LayerMain", "View_Overview");
        screen->record("LayerMain", "View_SelChEQ");
        show();
        write(kLdiStoreConfirm, HVariant(std::uint32_t(1)));
    }
    void TearDown() override
    {
        screen.reset();
        lists.reset();
        MainScreenTest::TearDown();
        ZORVAN::View_AbstractIncoming::setTimesForTests(0, 0);
    }
    void storeItem(const char* title, const char* comment = "")
    {
        ASSERT_EQ(LibraryItemCacheList::storeNewItem(0, LibraryItemCache::kChTypeCH, 1, title, comment, "Drums"), 0u)
            << title;
    }
    MMSFUNC::ListItemHandle itemTitled(const QString& title)
    {
        for (const MMSFUNC::ListItemHandle& h : lists->items(0)) {
            if (lists->text(0, h, "Info/Title") == title) {
                return h;
            }
        }
        return MMSFUNC::ListItemHandle();
    }
    QString itemPath(const MMSFUNC::ListItemHandle& h)
    {
        return QDir(QString::fromStdString(lists->list(0)->getFolder())).filePath(QString::fromStdString(h.getName()));
    }
    // Cuts the item's file to half its bytes, as a power cut or a full
    // disk, and lets bank A read its folder again: the item is damaged.
    // Answers the file's name.
    std::string damage(const QString& title)
    {
        const MMSFUNC::ListItemHandle h = itemTitled(title);
        EXPECT_TRUE(h.isValid()) << title.toStdString();
        QFile file(itemPath(h));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(whole.left(whole.size() / 2)), whole.size() / 2);
        file.close();
        damagedBytes = whole.left(whole.size() / 2);
        EXPECT_EQ(lists->list(0)->rescan(), 0u);
        EXPECT_EQ(lists->list(0)->getDamagedItems().size(), 1u);
        return h.getName();
    }
    // The files named name in a set-aside folder of Recovery below the
    // test's folder.
    QStringList setAside(const std::string& name) const
    {
        QStringList found;
        QDirIterator it(QDir(lists->folder()).absoluteFilePath(QStringLiteral("..")), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/Recovery/")) &&
                path.endsWith(QLatin1Char('/') + QString::fromStdString(name))) {
                found << path;
            }
        }
        return found;
    }
    // The library of CH2, opened from page (which chooses the module its
    // second recall key recalls).
    View_ServiceLibrary* openLibrary(const char* page = "View_Overview")
    {
        select(ZorvanChInfo(ZorvanChInfo::kInput, 1));
        const HResult r = open("View_ServiceLibrary", {{QStringLiteral("_CurrentView"), QLatin1String(page)}});
        settle();
        EXPECT_EQ(r, 0u);
        return screen->view<View_ServiceLibrary>("View_ServiceLibrary");
    }
    View_ServiceLibrary* library() { return screen->view<View_ServiceLibrary>("View_ServiceLibrary"); }
    UIWidgets::PAButton* button(std::uint32_t tag)
    {
        return qobject_cast<UIWidgets::PAButton*>(library()->widgetByTag(tag));
    }
    QString labelText(std::uint32_t tag)
    {
        auto* l = qobject_cast<UIWidgets::PALabel*>(library()->widgetByTag(tag));
        return l != nullptr ? l->text() : QStringLiteral("<none>");
    }
    void click(std::uint32_t tag)
    {
        UIWidgets::PAButton* b = button(tag);
        ASSERT_NE(b, nullptr) << tag;
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        settle();
    }
    int rowTitled(const char* title)
    {
        std::vector<LibraryItemCache>& rows = library()->model().rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].title.toString() != nullptr && std::string(rows[i].title.toString()) == title) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    ZORVAN::Widget_LibraryListCell* cellOf(int row)
    {
        return qobject_cast<ZORVAN::Widget_LibraryListCell*>(library()->table()->cell(row));
    }
    // Taps a row's cell at x (the row must be in view).
    void tapRow(int row, int x = 100)
    {
        ZORVAN::Widget_LibraryListCell* cell = cellOf(row);
        ASSERT_NE(cell, nullptr) << "row " << row << " is not in view";
        const QPoint at(x, 20);
        QMouseEvent press(QEvent::MouseButtonPress, at, cell->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        (void)QCoreApplication::sendEvent(cell, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, cell->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        (void)QCoreApplication::sendEvent(cell, &release);
        settle();
    }
    ZORVAN::View_KeyboardLibrary* keyboard()
    {
        return layerView("LayerLibrarySub") == QLatin1String("View_KeyboardLibrary")
                   ? screen->view<ZORVAN::View_KeyboardLibrary>("View_KeyboardLibrary")
                   : nullptr;
    }

    LdiGUI* ldiGui = nullptr;
    std::unique_ptr<LibraryTest::LibraryLists> lists;
    QByteArray damagedBytes;
};

TEST_F(LibraryDamagedItem, TheDamagedRowTellsWhyAndGreysWhatNeedsTheItem)
{
    storeItem("Kick In", "beta 91");
    storeItem("Snare", "sm57");
    const std::string name = damage(QStringLiteral("Kick In"));
    View_ServiceLibrary* lib = openLibrary("View_SelChEQ");
    ASSERT_NE(lib, nullptr);
    ASSERT_NE(lib->module(), 0);
    const int row = rowTitled(LibraryItemCache::kDamagedTitle);
    ASSERT_GE(row, 0);
    // Both items fit the channel: the damaged one counts among them.
    EXPECT_EQ(labelText(View_ServiceLibrary::kTagNumber), QStringLiteral("2 / 2"));
    ZORVAN::Widget_LibraryListCell* cell = cellOf(row);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->textColor(), QColor(QStringLiteral("#C00000")));

    tapRow(row);
    ASSERT_TRUE(lib->model().rows[static_cast<std::size_t>(row)].isSelected);
    // (the label's lines broken between words)
    const QString why = labelText(View_ServiceLibrary::kTagInformation).replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_EQ(why, QStringLiteral("Unreadable: cut short or damaged"));
    // Store takes the place back; nothing else works on what cannot be read.
    EXPECT_TRUE(button(View_ServiceLibrary::kTagStore)->isEnabled());
    EXPECT_TRUE(button(View_ServiceLibrary::kTagStoreAs)->isEnabled());
    EXPECT_FALSE(button(View_ServiceLibrary::kTagEdit)->isEnabled());
    EXPECT_FALSE(button(View_ServiceLibrary::kTagRecallCH)->isEnabled());
    EXPECT_FALSE(button(View_ServiceLibrary::kTagRecallModule)->isEnabled());
    ZORVAN::ZorvanContextMenu* menu = lib->contextMenu();
    for (int entry : {0, 1, 4}) {
        EXPECT_FALSE(menu->item(entry)->enabled) << "menu entry " << entry;
    }

    // Reached by other roads (a key, the panel, the cell's columns), each
    // does nothing and opens nothing.
    EXPECT_EQ(lib->edit(), 0x80000000u);
    EXPECT_EQ(lib->recall(false), 0x80000000u);
    for (int entry : {0, 1, 4}) {
        Q_EMIT menu->item(entry)->invoke();
    }
    tapRow(row, 280);
    tapRow(row, 430);
    Q_EMIT cell->startDrag(cell, static_cast<UIWidgets::hsize32_t>(row));
    settle();
    EXPECT_TRUE(layerView("LayerLibrarySub").isEmpty());
    EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    EXPECT_TRUE(ldiGui->drags.empty());
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 0);
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_COPY"), 0);
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_CUT"), 0);
    EXPECT_EQ(warnings->count("WMID_CANNOT_RECALL"), 1);
    ASSERT_EQ(lists->list(0)->getDamagedItems().size(), 1u) << "the damaged item is gone";
    QFile file(QDir(QString::fromStdString(lists->list(0)->getFolder())).filePath(QString::fromStdString(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == damagedBytes) << "the damaged file changed";

    // The readable row beside it keeps every action.
    tapRow(rowTitled("Snare"));
    EXPECT_TRUE(button(View_ServiceLibrary::kTagEdit)->isEnabled());
    EXPECT_TRUE(button(View_ServiceLibrary::kTagRecallCH)->isEnabled());
    EXPECT_TRUE(button(View_ServiceLibrary::kTagRecallModule)->isEnabled());
    EXPECT_TRUE(menu->item(0)->enabled);
    EXPECT_EQ(labelText(View_ServiceLibrary::kTagInformation), QStringLiteral("sm57"));
}

// Store on the damaged row, with the store confirmation on or off: the
// keyboard asks for the new item's words from nothing (as Store As), its OK
// stores them in the damaged item's place, the damaged file goes to
// Recovery whole, and the list shows the new item at once.
TEST_F(LibraryDamagedItem, StoreOverTheDamagedRowTakesTheWordsTheUserTypes)
{
    for (const std::uint32_t confirm : {1u, 0u}) {
        SCOPED_TRACE(confirm != 0 ? "store confirmation on" : "store confirmation off");
        write(kLdiStoreConfirm, HVariant(confirm));
        const char* title = confirm != 0 ? "Kick In" : "Kick Out";
        storeItem(title, "beta 91");
        const std::string name = damage(QLatin1String(title));
        const QByteArray damaged = damagedBytes;
        View_ServiceLibrary* lib = openLibrary();
        ASSERT_NE(lib, nullptr);
        const int row = rowTitled(LibraryItemCache::kDamagedTitle);
        ASSERT_GE(row, 0);
        tapRow(row);
        click(View_ServiceLibrary::kTagStore);

        ZORVAN::View_KeyboardLibrary* kb = keyboard();
        ASSERT_NE(kb, nullptr) << "Store opened no keyboard";
        EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
        EXPECT_EQ(kb->operation(), ZORVAN::View_KeyboardLibrary::kStore);
        EXPECT_TRUE(kb->titleEdit()->text().isEmpty());
        EXPECT_TRUE(kb->commentEdit()->text().isEmpty());
        ASSERT_EQ(kb->titleEdit()->setText(QStringLiteral("Kick New")), 0u);
        ASSERT_EQ(kb->commentEdit()->setText(QStringLiteral("d6")), 0u);
        ASSERT_EQ(kb->onDone(), 0u);
        settle();
        EXPECT_EQ(warnings->texts["WMID_STORED_LIBRARY"], "LIBRARY Stored");

        // The item in the damaged item's place holds what was typed.
        const MMSFUNC::ListItemHandle stored = itemTitled(QStringLiteral("Kick New"));
        ASSERT_TRUE(stored.isValid()) << "no item holds the typed title";
        EXPECT_EQ(stored.getName(), name);
        EXPECT_EQ(lists->text(0, stored, "Info/Comment"), QStringLiteral("d6"));
        EXPECT_FALSE(itemTitled(QLatin1String(LibraryItemCache::kDamagedTitle)).isValid());
        EXPECT_TRUE(lists->list(0)->getDamagedItems().empty());
        const QStringList kept = setAside(name);
        ASSERT_EQ(kept.size(), 1) << "the damaged file is nowhere";
        QFile keptFile(kept.first());
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_TRUE(keptFile.readAll() == damaged) << "the set-aside file is not the damaged one";

        // At once, before the device-control thread's report: the row is the
        // new item, still selected, its comment in the Information pane.
        const int now = rowTitled("Kick New");
        ASSERT_GE(now, 0) << "the list still shows the damaged item";
        EXPECT_FALSE(lib->model().rows[static_cast<std::size_t>(now)].damaged);
        EXPECT_EQ(rowTitled(LibraryItemCache::kDamagedTitle), -1);
        EXPECT_TRUE(lib->model().rows[static_cast<std::size_t>(now)].isSelected);
        EXPECT_EQ(labelText(View_ServiceLibrary::kTagInformation), QStringLiteral("d6"));
        EXPECT_TRUE(button(View_ServiceLibrary::kTagEdit)->isEnabled());

        // The same again, on an emptied bank.
        ASSERT_EQ(close("LayerLibrary"), 0u);
        ASSERT_EQ(LibraryItemCacheList::remove(0, stored), 0u);
    }
}

// How the screens word a store's outcome: stored, refused while another
// editor's start holds the library (its own words, in the console's style
// of a refused store), or refused.
TEST_F(LibraryDamagedItem, AStoresOutcomeIsToldInTheConsolesWords)
{
    const struct {
        const char* name;
        HResult result;
        const char* id;
        const char* text;
    } rows[] = {
        {"stored", 0, "WMID_STORED_LIBRARY", "LIBRARY Stored"},
        {"busy", MMSFUNC::MMSF_E_SWAP_BUSY, "WMID_CANNOT_STORE", "Cannot Store! Library Busy (Another Editor)"},
        {"refused", 0x80000003u, "WMID_CANNOT_STORE", "Cannot Store!"},
        {"bad argument", 0x80000001u, "WMID_CANNOT_STORE", "Cannot Store!"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        warnings->texts.clear();
        LibraryItemCacheList::tellStoreResult(r.result);
        EXPECT_EQ(warnings->texts[r.id], r.text);
    }
}

}  // namespace

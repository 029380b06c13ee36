// The scene screen on the QZ6 memory with scenes stored through the scene
// lists of a temporary folder: where the selection stands at construction
// and after bank changes, "_Bank", "_Recalled", the date format, sorting,
// taps on rows; and the commands: recall with and without confirmation,
// store and edit through the real scene keyboard, protection, copy, cut and
// paste through the copy buffer, permissions per bank, the panel's recall,
// the menu's key commands, and bad input.

#include "Main/tests/main_screens_test_support.h"
#include "Service/tests/scene_lists_test_support.h"

#include "Confirmation/View_ConfirmScene.h"
#include "Keyboard/View_KeyboardScene.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Service/SceneItemCacheList.h"
#include "Service/View_ServiceScene.h"
#include "Service/Widget_SceneListCell.h"
#include "Widget_Label.h"
#include "ZorvanCopyBuffer.h"
#include "ZorvanLinkServices.h"
#include "ZorvanResources.h"
#include "ZorvanTable.h"
#include "ZorvanUserLevel.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_ResourceCache.h"
#include "mmsf_UserLevelImplForQZ.h"
#include "zorvangui_scenes_overlaps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using ZORVAN::SceneItemCache;
using ZORVAN::SceneItemCacheList;
using ZORVAN::View_ServiceScene;
using ZORVAN::Widget_SceneListCell;

constexpr const char* kSssSelected = "/ConsoleSetup/Scene:0/SelectedScene:0";
constexpr const char* kSssLast = "/Setup/Scene:0/LastScene:0";
constexpr const char* kSssRecallConfirmation = "/ConsoleSetup/Preference:0/Confirmation:0/Recall:0";
constexpr const char* kSssStoreConfirmation = "/ConsoleSetup/Preference:0/Confirmation:0/Store:0";
constexpr const char* kSssDateFormat = "/StaticSetup/DateTime:0/DateFormat:0";
// The working fade values. The fixture's store() sets these two, and the scene stored next takes
// its fade time and fade switch from them.
constexpr const char* kSssWorkingTime = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/FadeTime:0";
constexpr const char* kSssWorkingOn = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/On:0";
// Wider than the title column, so the row showing it scrolls its title; the date format test
// depends on that.
constexpr const char* kSssLongTitle = "MAIN SHOW WALK-IN MEDLEY";

// The length includes the terminating null, so "A07" is passed with length 4.
HVariant sssText(const char* text)
{
    return HVariant(text, static_cast<int>(std::strlen(text)) + 1);
}

// A variant without text gives a null pointer, from which a std::string must not be built; it
// becomes an empty string here.
std::string sssStr(const HVariant& v)
{
    return v.toString() != nullptr ? std::string(v.toString()) : std::string();
}

// Each test starts with scenes in A07, A10, A42 and B05, with A00 selected and no last recalled
// scene. The other numbers are empty, and tests rely on that, for example A08, A20 and B06. A test
// that needs another selection writes it before it opens the screen.
class SceneScreen : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        ASSERT_EQ(ZORVAN::registerResources(), 0u);
        // The lists need the memory that the base set-up made, so they come after it here and are
        // closed before it in TearDown().
        lists = std::make_unique<SceneTest::SceneLists>();
        // A failed assertion here keeps the test body from running, so the tests can use the lists
        // without checking again.
        ASSERT_TRUE(lists->ready);
        ZORVAN::registerSceneMetaTypes();
        // The copy buffer reaches the banks as the device-control thread
        // lets it.
        ZORVAN::ZorvanLinkServices services;
        services.sceneList = [](std::int32_t bank) -> MMSFUNC::ISceneList* {
            // Negative banks are turned away before the cast, since -1 would otherwise become a
            // very large unsigned bank number.
            return bank < 0 ? nullptr : ZORVAN::ZorvanSceneListFacade().getSceneList(static_cast<std::uint32_t>(bank));
        };
        ZORVAN::setLinkServices(services);
        (void)qRegisterMetaType<UIWidgets::hsize32_t>("UIWidgets::hsize32_t");
        screen->add<View_ServiceScene>("LayerService", "View_ServiceScene");
        screen->add<ZORVAN::View_KeyboardScene>("LayerIncoming", "View_KeyboardScene");
        screen->add<ZORVAN::View_ConfirmScene>("LayerConfirmation", "View_ConfirmScene", false);
        screen->record("LayerLibrary", "View_ServiceFadeTime");
        screen->record("LayerMain", "View_Overview");
        show();
        // Recall asks first and store does not. Tests that tap the recall button therefore expect
        // the confirmation layer, while those that call the keyboard's onDone() expect the scene
        // to be stored straight away.
        write(kSssRecallConfirmation, HVariant(std::int32_t(1)));
        write(kSssStoreConfirmation, HVariant(std::int32_t(0)));
        writeText(kSssSelected, "A00");
        writeText(kSssLast, "");
        // Bank A: A42 {Bridge, slow, 12.5 s}, A07 {fade on, protected}, A10
        // with a long title.
        store("A42", "Bridge", "slow", 12500, 0);
        store("A07", "Intro", "", 0, 1);
        store("A10", kSssLongTitle, "long", 3000, 0);
        store("B05", "Encore", "late", 0, 0);
        // store() takes no protection flag, so A07 is protected afterwards by writing the key
        // through the bank's list, which needs the handle of the scene just stored.
        const MMSFUNC::ListItemHandle a07 = SceneItemCacheList::findHandleByLabel(sssText("A07"));
        ASSERT_TRUE(a07.isValid());
        ASSERT_EQ(lists->list(0)->setValue(a07, "Info/Protect", nullptr, 0, HVariant(std::uint32_t(1)), 0), 0u);
    }
    // Takes things down from the users to what they use: user levels, copy buffer and link
    // services first, then the screen, then the scene lists, and the base with its memory last.
    void TearDown() override
    {
        // Set when denyBankBEditing() has installed user levels. The makers are reset to null so
        // that the next test starts without them.
        if (userLevel) {
            (void)ZORVAN::ZorvanUserLevel::finalize();
            MMSFUNC::setUserLevelImplMaker(nullptr);
            MMSFUNC::setUserLevelFilterImplMaker(nullptr);
        }
        (void)ZORVAN::ZorvanCopyBuffer::clear();
        // Empty services replace the lambda that reaches the banks, so nothing can ask for a
        // bank's list through it once the lists are closed.
        ZORVAN::setLinkServices(ZORVAN::ZorvanLinkServices());
        // The views go while the scene lists they show are still open; swapping these two lines
        // would leave live views over closed lists.
        screen.reset();
        lists.reset();
        MainScreenTest::TearDown();
    }
    // The bank comes from the first letter: 'B' gives 1 and anything else 0. A failed assertion
    // leaves this helper but does not stop the test that called it.
    void store(const char* number, const char* title, const char* comment, std::uint32_t ms, std::uint32_t on)
    {
        // The working values must be written before the store call, which has no fade arguments of
        // its own.
        write(kSssWorkingTime, HVariant(ms));
        write(kSssWorkingOn, HVariant(on));
        ASSERT_EQ(SceneItemCacheList::store(number[0] == 'B' ? 1 : 0, number, title, comment), 0u) << number;
    }
    // Opens the view and lets its pending work run before handing it out. The open is checked with
    // EXPECT because a fatal assertion cannot be used in a function that returns a value; callers
    // check the pointer instead.
    View_ServiceScene* openScreen(const QVariantMap& args = QVariantMap())
    {
        EXPECT_EQ(open("View_ServiceScene", args), 0u);
        settle();
        deliver();
        return screen->view<View_ServiceScene>("View_ServiceScene");
    }
    // Where the label's row stands from the top of the visible list.
    static int placeOf(View_ServiceScene* v, const char* label)
    {
        for (std::size_t i = 0; i < v->listModel().rows.size(); ++i) {
            if (sssStr(v->listModel().rows[i].numberLabel) == label) {
                // With rows 46 apart, row 42 begins at 1932; at a scroll offset of 1886 that is 46
                // from the top, the second visible row. A negative result means the row starts
                // above the visible part.
                return static_cast<int>(i) * View_ServiceScene::kRowPitch - v->table()->offsetValue();
            }
        }
        // Stands for a label that has no row.
        return -1000;
    }
    static std::string selectedLabel(View_ServiceScene* v) { return sssStr(v->selectedRow().numberLabel); }
    // Changes the selection through the parameter, as a change from outside the screen would, and
    // not by a tap. Callers add deliver() before they look at the comment or the buttons.
    void select(const char* label)
    {
        writeText(kSssSelected, label);
        settle();
    }
    // The default point lies on the row's text, away from the lock column, which the tests tap at
    // x 440.
    void tap(QWidget* w, QPoint at = QPoint(200, 20))
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        settle();
        deliver();
    }
    // A mouse event as a finger gives it, to a cell (what it ignores goes
    // on to the list).
    static void send(QWidget* w, QEvent::Type type, QPoint at)
    {
        // Qt reports the buttons still held after the event: none at a release, but the left one
        // during a press or a move. A move without a held button would not count as a drag.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        (void)QCoreApplication::sendEvent(w, &e);
    }
    Widget_SceneListCell* cellOf(View_ServiceScene* v, const char* label)
    {
        return v->findVisibleCell(QByteArray(label));
    }
    // Only user 1 is refused scene-list editing in bank B; user 1 logs in.
    void denyBankBEditing()
    {
        MMSFUNC::installUserLevelImplsForQZ();
        ASSERT_EQ(memory.set(5, "UserAccount/QZ/UserLevel/SceneList/Edit", HVariant(std::uint32_t(0)), {0, 0, 1, 1, 0}),
                  0u);
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
        // Set straight after initialize(), so TearDown() finalizes the user levels even if logging
        // in below fails.
        userLevel = true;
        // The login comes last, when the permission and the user levels that evaluate it are
        // already in place.
        ASSERT_EQ(memory.set(4, "UserAccount/CurrentUserIndex", HVariant(std::uint32_t(1)), {0, 0}), 0u);
        deliver();
    }
    // A running total for the whole test, so a check compares it with the value from before the
    // command.
    int denied() const { return warnings->count("WMID_PERMISSION_DENIED"); }
    // Writes a text the parameter may refuse, and delivers.
    void force(const char* address, const char* text)
    {
        ModelFramework::IModelData* data = nullptr;
        // The call hands out a reference that has to be released, which happens below. The result
        // of setValue() is ignored because a refusal is one of the cases the callers want to go
        // through.
        ASSERT_EQ(gui->models().getModelDataByPath(&data, address, static_cast<unsigned>(std::strlen(address))), 0u);
        (void)data->setValue(HVariant(text, static_cast<int>(std::strlen(text)) + 1));
        (void)data->release();
        deliver();
    }

    std::unique_ptr<SceneTest::SceneLists> lists;
    bool userLevel = false;
};

// The offsets follow from a row pitch of 46 and a wanted place of 92, the third visible row. A03
// gives 3 * 46 - 92 = 46 and B12 gives 552 - 92 = 460. A99 would need 4462 but the list ends at
// 4370, so it stands at 4554 - 4370 = 184, the fifth row. A00 and A01 lie too near the start for
// that place and go to the top.
TEST_F(SceneScreen, TheSelectedSceneAtConstructionPlacesTheList)
{
    struct Row {
        const char* selected;
        std::int32_t bank;
        int offset;
        const char* title;
    };
    const Row rows[] = {
        {"A03", 0, 46, "SCENE BANK A"},   // the third visible row
        {"A00", 0, 0, "SCENE BANK A"},    // at the top
        {"A01", 0, 46, "SCENE BANK A"},   // at the top, A00 scrolled out
        {"A02", 0, 0, "SCENE BANK A"},    // the third visible row
        {"A99", 0, 4370, "SCENE BANK A"}, // the list's end: the last visible row
        {"B12", 1, 460, "SCENE BANK B"},
    };
    UIWidgets::ViewInfo* info = infoOf("View_ServiceScene");
    ASSERT_NE(info, nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.selected);
        writeText(kSssSelected, r.selected);
        // Built directly for each row instead of being opened through the layer, so that what is
        // checked is the state the constructor alone leaves.
        View_ServiceScene v(info, screen->window.rootWidget());
        ASSERT_NE(v.table(), nullptr);
        EXPECT_EQ(v.bank(), r.bank);
        EXPECT_EQ(v.table()->offsetValue(), r.offset);
        EXPECT_EQ(selectedLabel(&v), r.selected);
        QString title;
        ASSERT_EQ(v.title(title), 0u);
        EXPECT_EQ(title, QLatin1String(r.title));
        // A valid selection must come through construction unchanged; the screen may not write
        // another label over it.
        EXPECT_EQ(readText(kSssSelected), QLatin1String(r.selected));
        QVariantMap saved;
        ASSERT_EQ(v.saveState(saved), 0u);
        EXPECT_EQ(saved.value(QStringLiteral("_Bank")), QVariant(r.bank));
    }
    // Opened on B12, the bank B button is lit.
    writeText(kSssSelected, "B12");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->bankBButton()->state(), 1);
    EXPECT_EQ(v->bankAButton()->state(), 0);
    EXPECT_EQ(v->serviceNumber(), 1);
}

TEST_F(SceneScreen, RowsShowTheStoredScenesOfTheBank)
{
    // The last recalled scene decides which row is current and what currentSceneTitle() returns.
    // The selection is still A00 here, which shows that the two are independent.
    writeText(kSssLast, "A42");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    const SceneItemCache& a42 = v->listModel().rowByLabel(sssText("A42"));
    EXPECT_EQ(sssStr(a42.title), "Bridge");
    // The stored 12500 ms are shown in seconds with one decimal.
    EXPECT_EQ(sssStr(a42.fadeTimeText), "12.5s");
    // The states met in these tests are 0 for an empty number, 1 for a stored scene and 2 for a
    // protected one.
    EXPECT_EQ(a42.state, 1);
    EXPECT_TRUE(a42.isCurrent);
    EXPECT_EQ(v->listModel().rowByLabel(sssText("A07")).state, 2);
    EXPECT_EQ(v->currentSceneTitle(), QByteArray("Bridge"));
    EXPECT_EQ(v->currentSceneComment(), QByteArray("slow"));
    // The comment of the selected scene.
    select("A42");
    deliver();
    EXPECT_EQ(v->commentLabel()->text(), QStringLiteral("slow"));
    // A43 holds no scene, so the comment of A42 must disappear and not stay behind.
    select("A43");
    deliver();
    EXPECT_TRUE(v->commentLabel()->text().isEmpty());
}

// A selected scene's comment shows on lines broken between words, each
// within the label: read line by line it gives back the comment's words; a
// word wider than a line alone is broken inside, so nothing is hidden.
TEST_F(SceneScreen, TheCommentShowsInWholeWords)
{
    struct Row {
        const char* number;
        const char* comment;
    };
    const Row rows[] = {{"A20", "long reverb tails on the toms X"},
                        {"A21", "vocal mic swapped to spares"},
                        {"A22", "Supercalifragilisticexpialidoc"}};
    // Stored before the screen opens, so the rows are there when it first reads the bank.
    for (const Row& row : rows) {
        store(row.number, "Notes", row.comment, 0, 0);
    }
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    UIWidgets::PALabel* label = v->commentLabel();
    ASSERT_NE(label, nullptr);
    // Measures with the label's own font, so the widths below are those of the text as it is
    // drawn.
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(label->fontId()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.comment);
        select(row.number);
        deliver();
        const QString comment = QString::fromUtf8(row.comment);
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        // Guards the test itself: a comment that fitted on one line would pass the checks below
        // without any wrapping having taken place.
        ASSERT_GT(lines.size(), 1) << "the comment is wider than its label";
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
        }
        // The single long word is joined without a separator, as it was broken inside. The others
        // are joined with a blank, so a break within "swapped" would come back as "swap ped" and
        // fail.
        if (!comment.contains(QLatin1Char(' '))) {
            EXPECT_EQ(lines.join(QString()).toStdString(), row.comment);
        } else {
            EXPECT_EQ(lines.join(QLatin1Char(' ')).toStdString(), row.comment) << "a word broken across lines";
        }
    }
}

TEST_F(SceneScreen, BankArgumentsOpenTheirBank)
{
    struct Row {
        const char* what;
        QVariant bank;
        std::int32_t shown;
    };
    // The order of the rows matters, because the same view is reopened each time. An ignored
    // argument must leave the bank of the row before it: "x" keeps bank B from the first row, and
    // the list keeps bank A from the fifth.
    const Row rows[] = {
        {"1", QVariant(1), 1},
        {"x is ignored", QVariant(QStringLiteral("x")), 1},
        {"2 opens bank A", QVariant(2), 0},
        {"the text 1", QVariant(QStringLiteral("1")), 1},
        {"a bank value", QVariant::fromValue(SceneItemCacheList::BankA), 0},
        {"a list is ignored", QVariant(QVariantList{1}), 0},
    };
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The layer is closed first so that the argument arrives with a new opening. The next line
        // also checks that the same view object comes back.
        ASSERT_EQ(close("LayerService"), 0u);
        ASSERT_EQ(openScreen({{QStringLiteral("_Bank"), r.bank}}), v);
        EXPECT_EQ(v->bank(), r.shown);
        QVariantMap saved;
        ASSERT_EQ(v->saveState(saved), 0u);
        EXPECT_EQ(saved.value(QStringLiteral("_Bank")).toInt(), r.shown);
        // Whatever type the argument had, the bank is saved as a plain integer.
        EXPECT_EQ(saved.value(QStringLiteral("_Bank")).userType(), QMetaType::Int);
        EXPECT_EQ(sssStr(v->listModel().rows[0].numberLabel), r.shown == 0 ? "A00" : "B00");
    }
}

// Covers the three ways a touch on a row can end: a quick tap selects on release, a long hold
// selects while still pressed, and a drag scrolls without selecting.
TEST_F(SceneScreen, ATapOnARowSelectsIt)
{
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    Widget_SceneListCell* cell = cellOf(v, "A02");
    ASSERT_NE(cell, nullptr);
    const int before = placeOf(v, "A02");
    tap(cell);
    EXPECT_EQ(readText(kSssSelected), QStringLiteral("A02"));
    EXPECT_EQ(selectedLabel(v), "A02");
    EXPECT_EQ(placeOf(v, "A02"), before);  // a visible row stays where it is
    EXPECT_EQ(v->bankState(0).selectedLabel, QByteArray("A02"));

    // A held touch selects when its hold time has passed, before the release.
    Widget_SceneListCell* held = cellOf(v, "A03");
    ASSERT_NE(held, nullptr);
    send(held, QEvent::MouseButtonPress, QPoint(200, 20));
    // The release is not sent until the wait is over, so the hold alone must have made the
    // selection. The limit of 20 seconds is there for slow machines; the wait ends as soon as the
    // label changes.
    EXPECT_TRUE(QTest::qWaitFor([this] { return readText(kSssSelected) == QStringLiteral("A03"); }, 20000));
    send(held, QEvent::MouseButtonRelease, QPoint(200, 20));
    deliver();
    EXPECT_EQ(selectedLabel(v), "A03");

    // A drag gives the touch to the list: it scrolls and selects nothing.
    Widget_SceneListCell* dragged = cellOf(v, "A01");
    ASSERT_NE(dragged, nullptr);
    const int offset = v->table()->offsetValue();
    send(dragged, QEvent::MouseButtonPress, QPoint(200, 40));
    // Eight moves of 5 pixels take the finger from y 40 up to 0, far enough for the list to take
    // the touch away from the cell.
    for (int y = 35; y >= 0; y -= 5) {
        send(dragged, QEvent::MouseMove, QPoint(200, y));
    }
    // The list follows the finger while it moves (after the release it may
    // snap back to its row: how far that has come depends on the machine).
    EXPECT_NE(v->table()->offsetValue(), offset);
    send(dragged, QEvent::MouseButtonRelease, QPoint(200, 0));
    settle();
    deliver();
    EXPECT_EQ(readText(kSssSelected), QStringLiteral("A03"));
    EXPECT_EQ(selectedLabel(v), "A03");
}

TEST_F(SceneScreen, RecalledSceneOfTheOtherBankSwitchesBanks)
{
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->bank(), 0);
    // The screen stands in bank A with A00 selected, so a last scene from bank B forces the bank,
    // the selection and the title all to change.
    writeText(kSssLast, "B33");
    // The GUI system's answer to a recall.
    ASSERT_EQ(gui->onRecalledEvent(), 0u);
    settle();
    deliver();
    EXPECT_EQ(v->bank(), 1);
    EXPECT_EQ(selectedLabel(v), "B33");
    // B33 goes to the third visible row: 33 * 46 - 92 = 1426.
    EXPECT_EQ(v->table()->offsetValue(), 1426);
    EXPECT_EQ(readText(kSssSelected), QStringLiteral("B33"));
    EXPECT_EQ(v->bankBButton()->state(), 1);
    QString title;
    ASSERT_EQ(v->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("SCENE BANK B"));
}

TEST_F(SceneScreen, EachBankKeepsItsSelectionAndPlace)
{
    writeText(kSssSelected, "A20");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    // A20 moved to the second visible row.
    v->table()->setOffsetValue(20 * 46 - 46);
    ASSERT_EQ(placeOf(v, "A20"), 46);
    tap(v->bankBButton(), QPoint(60, 20));
    EXPECT_EQ(v->bank(), 1);
    // Bank B has not been visited yet, so it starts at its first number; the parameter follows the
    // bank that is shown.
    EXPECT_EQ(readText(kSssSelected), QStringLiteral("B00"));
    EXPECT_EQ(selectedLabel(v), "B00");
    select("B50");
    deliver();
    // Recorded and not computed, since where B50 comes to stand depends on how the list scrolled
    // to show it. What counts is that the later return to bank B finds the same place.
    const int placeB = placeOf(v, "B50");
    tap(v->bankAButton(), QPoint(60, 20));
    EXPECT_EQ(v->bank(), 0);
    EXPECT_EQ(selectedLabel(v), "A20");
    EXPECT_EQ(placeOf(v, "A20"), 46);
    tap(v->bankBButton(), QPoint(60, 20));
    EXPECT_EQ(selectedLabel(v), "B50");
    EXPECT_EQ(placeOf(v, "B50"), placeB);
}

TEST_F(SceneScreen, ADateFormatChangeRereadsRowsAndKeepsTheSelectionAndItsScroll)
{
    writeText(kSssSelected, "A10");
    write(kSssDateFormat, HVariant(std::uint32_t(0)));
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    // 460 - 138 = 322 puts A10 in the fourth visible row, a place the screen would not choose by
    // itself, so a reset of the scroll position would be noticed.
    v->table()->setOffsetValue(10 * 46 - 138);
    Widget_SceneListCell* cell = cellOf(v, "A10");
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->titleLabel()->isScrolling());
    // Moves the title to a known point in its run; if rereading the rows restarted the scrolling,
    // the progress would fall back towards 0.
    ASSERT_EQ(cell->setScrollProgress(0.4), 0u);
    const std::string before = sssStr(v->listModel().rowByLabel(sssText("A10")).dateText);

    write(kSssDateFormat, HVariant(std::uint32_t(2)));
    const std::string after = sssStr(v->listModel().rowByLabel(sssText("A10")).dateText);
    EXPECT_NE(after, before);
    // Four characters before the first slash mean a four-digit year leads, as in 2024/12/31.
    EXPECT_EQ(after.find('/'), 4u);  // year first
    EXPECT_EQ(placeOf(v, "A10"), 138);
    EXPECT_EQ(selectedLabel(v), "A10");
    cell = cellOf(v, "A10");
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->titleLabel()->isScrolling());
    // The title goes on scrolling between setting and reading, hence the tolerance.
    EXPECT_NEAR(cell->scrollProgress(), 0.4, 0.05);
}

TEST_F(SceneScreen, HeaderTapsSortAndKeepTheSelectedRowInPlace)
{
    writeText(kSssSelected, "A42");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    // A42 opens in the third visible row, so its place is 92, and each sort below has to scroll
    // the list until the row is back there.
    const int place = placeOf(v, "A42");
    const QList<UIWidgets::PAButton*>& headers = v->headerButtons();
    ASSERT_EQ(headers.size(), 5);
    struct Row {
        int header;
        std::int32_t column;
        bool descending;
        const char* first;
    };
    // The rows build on each other, as every tap adds to the sort history. After the title tap the
    // 97 empty numbers come first, from A99 downwards, and "Bridge" is the first real title at
    // index 97. Keeping its place of 92 needs the offset 97 * 46 - 92 = 4370, exactly the end of
    // the list.
    const Row rows[] = {
        // Each older key breaks the ties of the newer ones, the number
        // (descending after the first tap) last.
        {0, 0, true, "A99"},   // "No." again: descending
        {1, 1, false, "A99"},  // Title: empty titles first
        {2, 2, false, "A07"},  // fade: fade on first
        {2, 2, true, "A99"},   // again: reversed, empty numbers first
        {3, 4, false, "A99"},  // lock: empty first
        {4, 5, false, "A99"},  // date: oldest first
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.header);
        tap(headers[r.header], QPoint(20, 20));
        EXPECT_EQ(v->listModel().sortColumnOrDefault(), r.column);
        EXPECT_EQ(v->listModel().sortDirection(), r.descending);
        EXPECT_EQ(sssStr(v->listModel().rows[0].numberLabel), r.first);
        EXPECT_EQ(selectedLabel(v), "A42");
        EXPECT_EQ(placeOf(v, "A42"), place);
    }
}

// Each header's sort mark, up and down, pressed and released, stands clear
// of the header's title (the narrow fade column's "FADE TIME" words too).
TEST_F(SceneScreen, TheSortMarkLeavesEveryHeaderTitleWhole)
{
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    const QList<UIWidgets::PAButton*>& headers = v->headerButtons();
    ASSERT_EQ(headers.size(), 5);
    // The sort column of each header, in the headers' order.
    const std::int32_t columns[] = {0, 1, 2, 4, 5};
    // Keeps only the findings that name a header button, so an overlap elsewhere on the screen
    // does not fail this test. The findings are joined to one text so that a failure prints them.
    const auto headerFindings = [v] {
        QStringList found;
        for (const QString& f : ZgSceneOverlaps::check(v->window())) {
            if (f.contains(QLatin1String("'ButtonListHeader"))) {
                found << f;
            }
        }
        return found.join(QLatin1Char('\n')).toStdString();
    };
    // The second tap on a header turns the direction round, so both forms of the mark are seen in
    // every column.
    for (int i = 0; i < headers.size(); ++i) {
        // Two taps: the column sorted one way, then the other.
        for (int tapCount = 1; tapCount <= 2; ++tapCount) {
            SCOPED_TRACE(headers[i]->objectName().toStdString() + " tap " + std::to_string(tapCount));
            // Press and release are sent separately so that the header can also be examined while
            // it is held down, when its look may differ.
            QTest::mousePress(headers[i], Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
            settle();
            ASSERT_TRUE(headers[i]->isPressed());
            EXPECT_EQ(headerFindings(), "") << "pressed";
            QTest::mouseRelease(headers[i], Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
            settle();
            deliver();
            // Checked after the release, which is what completes the tap. It makes sure that the
            // mark examined belongs to this header.
            ASSERT_EQ(v->listModel().sortColumnOrDefault(), columns[i]);
            EXPECT_EQ(headerFindings(), "") << "released";
        }
    }
}

TEST_F(SceneScreen, ARefreshAfterAStoreKeepsTheSelectedRowInPlace)
{
    writeText(kSssSelected, "A42");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    // 1932 - 46 = 1886 puts A42 in the second visible row and A43, the number about to be filled,
    // right below it.
    v->table()->setOffsetValue(42 * 46 - 46);
    const int place = placeOf(v, "A42");
    // Stored past the screen, directly through the scene list, so the view learns of it from the
    // event sent next.
    store("A43", "After", "", 0, 0);
    // The GUI system's answer to the device-control thread's report.
    ASSERT_EQ(gui->onSceneListEvent(), 0u);
    deliver();
    EXPECT_EQ(v->listModel().rowByLabel(sssText("A43")).state, 1);
    EXPECT_EQ(placeOf(v, "A42"), place);
    EXPECT_EQ(selectedLabel(v), "A42");
}

// ---- commands -------------------------------------------------------------------

TEST_F(SceneScreen, RecallAsksFirstWhenTheConsoleDoes)
{
    writeText(kSssSelected, "A42");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(lists->startDeviceControl());
    ASSERT_TRUE(v->recallButton()->isEnabled());
    tap(v->recallButton(), QPoint(20, 20));
    ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmScene"));
    auto* confirm = screen->view<ZORVAN::View_ConfirmScene>("View_ConfirmScene");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->mode(), ZORVAN::View_ConfirmScene::kRecall);
    EXPECT_EQ(confirm->number(), QStringLiteral("A42"));
    EXPECT_EQ(confirm->handle(), v->selectedRow().handle);
    EXPECT_EQ(lists->deviceControl->recalls(), 0);
    ASSERT_EQ(close("LayerConfirmation"), 0u);

    write(kSssRecallConfirmation, HVariant(std::int32_t(0)));
    tap(v->recallButton(), QPoint(20, 20));
    EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    EXPECT_TRUE(lists->deviceControl->waitRecalls(1));

    // Protected: recalled all the same; an empty number cannot be.
    select("A07");
    deliver();
    tap(v->recallButton(), QPoint(20, 20));
    EXPECT_TRUE(lists->deviceControl->waitRecalls(2));
    select("A08");
    deliver();
    EXPECT_FALSE(v->recallButton()->isEnabled());
    UIWidgets::PAButton* recall = v->recallButton();
    // A mouse click would not get past a disabled button. Calling the slot directly shows that the
    // command checks the row itself and warns.
    QMetaObject::invokeMethod(v, "releaseButton", Q_ARG(UIWidgets::PAButton*, recall));
    EXPECT_EQ(warnings->count("WMID_CANNOT_RECALL"), 1);
    EXPECT_EQ(warnings->texts["WMID_CANNOT_RECALL"], "Cannot Recall!");
}

// For a store the keyboard starts with the texts of the last recalled scene, here A42, and not
// with those of the empty target A60. For an edit it starts with the texts of the selected scene.
TEST_F(SceneScreen, StoreAndEditOpenTheSceneKeyboard)
{
    writeText(kSssLast, "A42");
    writeText(kSssSelected, "A60");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->storeButton()->isEnabled());
    // An empty number can be stored to, but there is nothing in it to edit.
    EXPECT_FALSE(v->editButton()->isEnabled());
    tap(v->storeButton(), QPoint(20, 20));
    ASSERT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));
    auto* keyboard = screen->view<ZORVAN::View_KeyboardScene>("View_KeyboardScene");
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->isStoreMode());
    EXPECT_EQ(keyboard->number(), QStringLiteral("A60"));
    EXPECT_EQ(keyboard->bank(), 0);
    EXPECT_EQ(keyboard->titleEdit()->text(), QStringLiteral("Bridge"));
    EXPECT_EQ(keyboard->commentEdit()->text(), QStringLiteral("slow"));
    // OK stores it; the list follows the scene list's report.
    ASSERT_EQ(keyboard->onDone(), 0u);
    settle();
    ASSERT_EQ(gui->onSceneListEvent(), 0u);
    deliver();
    EXPECT_EQ(v->listModel().rowByLabel(sssText("A60")).state, 1);
    EXPECT_EQ(sssStr(v->listModel().rowByLabel(sssText("A60")).title), "Bridge");
    EXPECT_EQ(selectedLabel(v), "A60");
    EXPECT_TRUE(v->editButton()->isEnabled());
    // Whether the keyboard has closed by itself after the store is left open here; it is closed if
    // it is still up, so that the edit below starts from an empty layer.
    if (!layerView("LayerIncoming").isEmpty()) {
        ASSERT_EQ(close("LayerIncoming"), 0u);
    }

    // Edit: the selected scene's own texts and handle.
    select("A10");
    deliver();
    ASSERT_TRUE(v->editButton()->isEnabled());
    tap(v->editButton(), QPoint(20, 20));
    ASSERT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));
    // The same keyboard object is used again, so it must have left store mode and taken over the
    // new number and texts.
    EXPECT_FALSE(keyboard->isStoreMode());
    EXPECT_EQ(keyboard->number(), QStringLiteral("A10"));
    EXPECT_EQ(keyboard->titleEdit()->text(), QLatin1String(kSssLongTitle));
    EXPECT_EQ(keyboard->handle(), v->selectedRow().handle);
    ASSERT_EQ(close("LayerIncoming"), 0u);
}

// What the keyboard and the confirmation change in the shown bank shows at
// once, before the device-control thread's report of the change (which this
// test never sends): a store over a number whose file is cut short (the
// damaged file goes to Recovery, never deleted), a new title, a delete.
TEST_F(SceneScreen, WhatTheKeyboardAndTheConfirmationChangeShowsAtOnce)
{
    store("A05", "Old", "", 0, 0);
    MMSFUNC::ISceneList* bank = lists->list(0);
    // The handle is fetched before the damage, while the file is still whole, because the file's
    // name is needed to find it on disk.
    const MMSFUNC::ListItemHandle old = SceneItemCacheList::findHandleByLabel(sssText("A05"));
    ASSERT_TRUE(old.isValid());
    std::string fileName;
    std::string folder;
    bank->getFileName(fileName, old);
    bank->getPath(folder);
    QFile file(QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(fileName)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Half of the stored bytes are kept. They are also what the file found under Recovery is
    // compared with at the end.
    const QByteArray damaged = file.readAll().left(static_cast<int>(file.size() / 2));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(damaged), damaged.size());
    file.close();
    // Damage done behind the list's back is noticed at a rescan; without this call the list would
    // still hold A05 as it was stored.
    ASSERT_EQ(bank->rescan(), 0u);
    ASSERT_EQ(bank->getDamagedScenes().size(), 1u);

    writeText(kSssSelected, "A05");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->listModel().rowByLabel(sssText("A05")).state, SceneItemCache::kDamaged);
    // A damaged scene can be replaced by a new store, but it cannot be edited or recalled.
    EXPECT_TRUE(v->storeButton()->isEnabled());
    EXPECT_FALSE(v->editButton()->isEnabled());
    EXPECT_FALSE(v->recallButton()->isEnabled());
    tap(v->storeButton(), QPoint(20, 20));
    ASSERT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));
    auto* keyboard = screen->view<ZORVAN::View_KeyboardScene>("View_KeyboardScene");
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(keyboard->titleEdit()->setText(QStringLiteral("Encore")), 0u);
    ASSERT_EQ(keyboard->onDone(), 0u);
    settle();
    EXPECT_EQ(warnings->texts["WMID_STORED_SCENE"], "SCENE Stored");
    const SceneItemCache& stored = v->listModel().rowByLabel(sssText("A05"));
    EXPECT_EQ(stored.state, SceneItemCache::kStored) << "the list still shows the damaged file";
    EXPECT_EQ(sssStr(stored.title), "Encore");
    EXPECT_EQ(selectedLabel(v), "A05");
    EXPECT_TRUE(v->editButton()->isEnabled());
    EXPECT_TRUE(v->recallButton()->isEnabled());
    EXPECT_TRUE(bank->getDamagedScenes().empty());
    // The new scene does not reuse the damaged file's path, so that name must be gone from the
    // bank's folder.
    EXPECT_FALSE(QFile::exists(file.fileName()));
    QStringList kept;
    // The search starts one level above the lists' folder and goes through all folders below it,
    // so the test does not depend on where exactly Recovery lies.
    QDirIterator it(QDir(lists->folder()).absoluteFilePath(QStringLiteral("..")), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("/Recovery/")) && path.endsWith(QLatin1Char('/') + QString::fromStdString(fileName))) {
            kept << path;
        }
    }
    ASSERT_EQ(kept.size(), 1) << "the damaged scene file is nowhere";
    QFile keptFile(kept.first());
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    // Compared with == inside EXPECT_TRUE, so a mismatch does not print the whole content of two
    // scene files.
    EXPECT_TRUE(keptFile.readAll() == damaged) << "the set-aside file is not the damaged one";
    if (!layerView("LayerIncoming").isEmpty()) {
        ASSERT_EQ(close("LayerIncoming"), 0u);
    }

    // A new title through the keyboard's edit.
    tap(v->editButton(), QPoint(20, 20));
    ASSERT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));
    ASSERT_EQ(keyboard->titleEdit()->setText(QStringLiteral("Encore 2")), 0u);
    ASSERT_EQ(keyboard->onDone(), 0u);
    settle();
    EXPECT_EQ(sssStr(v->listModel().rowByLabel(sssText("A05")).title), "Encore 2");
    if (!layerView("LayerIncoming").isEmpty()) {
        ASSERT_EQ(close("LayerIncoming"), 0u);
    }

    // A delete through the confirmation.
    v->menuClear();
    settle();
    ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmScene"));
    auto* confirm = screen->view<ZORVAN::View_ConfirmScene>("View_ConfirmScene");
    ASSERT_NE(confirm, nullptr);
    (void)confirm->onDone();
    settle();
    // No scene list event has been sent during the whole test, so the screen itself must have
    // reread the row after the delete.
    EXPECT_EQ(v->listModel().rowByLabel(sssText("A05")).state, SceneItemCache::kEmpty);
    EXPECT_FALSE(v->editButton()->isEnabled());
}

// Protection blocks what would change or remove the scene; recalling and copying it stay possible.
TEST_F(SceneScreen, AProtectedSceneRefusesStoreEditAndDelete)
{
    writeText(kSssSelected, "A07");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->storeButton()->isEnabled());
    EXPECT_FALSE(v->editButton()->isEnabled());
    EXPECT_TRUE(v->recallButton()->isEnabled());
    EXPECT_FALSE(v->contextMenu()->item(View_ServiceScene::kMenuDelete)->enabled);
    EXPECT_FALSE(v->contextMenu()->item(View_ServiceScene::kMenuCut)->enabled);
    EXPECT_TRUE(v->contextMenu()->item(View_ServiceScene::kMenuCopy)->enabled);
    // The buttons are disabled, but the commands refuse all the same.
    for (UIWidgets::PAButton* b : {v->storeButton(), v->editButton()}) {
        QMetaObject::invokeMethod(v, "releaseButton", Q_ARG(UIWidgets::PAButton*, b));
    }
    v->menuClear();
    v->menuCut();
    settle();
    EXPECT_TRUE(layerView("LayerIncoming").isEmpty());
    EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    // The refused cut must not have put anything into the copy buffer, or a later paste could
    // still move the protected scene.
    EXPECT_EQ(ZORVAN::ZorvanCopyBuffer::getContent(), ZORVAN::ZorvanCopyBuffer::kEmpty);

    // Delete on a stored scene asks with its title.
    select("A42");
    deliver();
    ASSERT_TRUE(v->contextMenu()->item(View_ServiceScene::kMenuDelete)->enabled);
    v->menuClear();
    settle();
    ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmScene"));
    auto* confirm = screen->view<ZORVAN::View_ConfirmScene>("View_ConfirmScene");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->mode(), ZORVAN::View_ConfirmScene::kDelete);
    EXPECT_EQ(confirm->handle(), v->selectedRow().handle);
}

TEST_F(SceneScreen, TheLockColumnProtectsAndUnprotects)
{
    writeText(kSssSelected, "A07");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    Widget_SceneListCell* cell = cellOf(v, "A07");
    ASSERT_NE(cell, nullptr);
    // A point inside the lock column; a tap further left would select the row instead.
    const QPoint lock(440, 20);
    // Reads the protection from the bank's list and not from the row, so the stored value and the
    // shown state are checked separately.
    auto protect = [this](const char* label) {
        HVariant value;
        const MMSFUNC::ListItemHandle h = SceneItemCacheList::findHandleByLabel(sssText(label));
        EXPECT_EQ(lists->list(0)->getValue(h, "Info/Protect", nullptr, 0, value, 0), 0u);
        return value.toInt();
    };
    tap(cell, lock);
    EXPECT_EQ(protect("A07"), 0);
    EXPECT_EQ(cell->sceneRow()->state, 1);
    EXPECT_TRUE(v->editButton()->isEnabled());
    tap(cell, lock);
    EXPECT_EQ(protect("A07"), 1);
    EXPECT_EQ(cell->sceneRow()->state, 2);
    // An empty number: nothing.
    Widget_SceneListCell* empty = cellOf(v, "A08");
    ASSERT_NE(empty, nullptr);
    // An empty number has nothing to protect. The tap is ignored and does not count as a failed
    // operation, so no warning appears.
    tap(empty, lock);
    EXPECT_EQ(empty->sceneRow()->state, 0);
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 0);

    // A write that fails (the bank's folder has gone) leaves the row.
    ASSERT_TRUE(QDir(lists->folder() + QStringLiteral("/BankA")).removeRecursively());
    tap(cell, lock);
    // The row still shows the scene as protected, because a write that failed must not change the
    // display.
    EXPECT_EQ(cell->sceneRow()->state, 2);
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
    EXPECT_EQ(warnings->texts["WMID_OPERATION_FAILED"], "Operation Failed!");
}

TEST_F(SceneScreen, CutThenPasteMovesTheScene)
{
    writeText(kSssSelected, "A42");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->contextMenu()->item(View_ServiceScene::kMenuCut)->enabled);
    // A cut only marks the scene in the copy buffer; the source is removed by the paste. Cutting
    // and then doing nothing more therefore loses nothing.
    v->menuCut();
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_CUT"), 1);
    EXPECT_TRUE(SceneItemCacheList::findHandleByLabel(sssText("A42")).isValid());  // nothing removed yet
    // Not onto the cut scene itself.
    EXPECT_FALSE(v->contextMenu()->item(View_ServiceScene::kMenuPaste)->enabled);
    select("A20");
    deliver();
    EXPECT_TRUE(v->contextMenu()->item(View_ServiceScene::kMenuPaste)->enabled);
    v->menuPaste();
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_PASTE"), 1);
    EXPECT_FALSE(SceneItemCacheList::findHandleByLabel(sssText("A42")).isValid());
    HVariant title;
    HVariant comment;
    ASSERT_EQ(SceneItemCacheList::getTitleAndComment(sssText("A20"), title, comment), 0u);
    EXPECT_EQ(sssStr(title), "Bridge");
    // After a cut the buffer is emptied by the paste, as its source no longer exists, and the
    // paste entry is disabled again.
    EXPECT_EQ(ZORVAN::ZorvanCopyBuffer::getContent(), ZORVAN::ZorvanCopyBuffer::kEmpty);
    EXPECT_FALSE(v->contextMenu()->item(View_ServiceScene::kMenuPaste)->enabled);
}

// Three scenes pasted from A98 would need A98, A99 and one number beyond the bank's last. The
// paste has to be refused as a whole and may not fill the two numbers that are free.
TEST_F(SceneScreen, APasteThatWouldPassTheLastNumberWritesNothing)
{
    store("A01", "One", "", 0, 0);
    store("A02", "Two", "", 0, 0);
    ASSERT_EQ(ZORVAN::ZorvanCopyBuffer::copyScene(0, "A01", false), 0u);
    ASSERT_EQ(ZORVAN::ZorvanCopyBuffer::copyScene(0, "A02", true), 0u);
    ASSERT_EQ(ZORVAN::ZorvanCopyBuffer::copyScene(0, "A42", true), 0u);
    writeText(kSssSelected, "A98");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    // Counted before the paste, because a scene file left over from a partial paste would show in
    // the folder even if no number pointed to it.
    const int files = lists->files("BankA").size();
    v->menuPaste();
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
    EXPECT_EQ(warnings->texts["WMID_OPERATION_FAILED"], "Operation Failed!");
    EXPECT_EQ(lists->files("BankA").size(), files);
    EXPECT_FALSE(SceneItemCacheList::findHandleByLabel(sssText("A98")).isValid());
    EXPECT_FALSE(SceneItemCacheList::findHandleByLabel(sssText("A99")).isValid());
}

TEST_F(SceneScreen, WithoutEditPermissionForTheBankOnlyCopyWorks)
{
    writeText(kSssSelected, "B05");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    // The permission is withdrawn while the screen is open, so the menu entries checked next must
    // follow the change without a reopening.
    denyBankBEditing();
    EXPECT_FALSE(v->contextMenu()->item(View_ServiceScene::kMenuCut)->enabled);
    EXPECT_TRUE(v->contextMenu()->item(View_ServiceScene::kMenuCopy)->enabled);

    struct Row {
        const char* what;
        const char* selected;
        std::function<void()> command;
    };
    // Several commands are tried on a stored and on an empty number. Even where there is nothing
    // to edit or delete, the answer is the permission warning, so the permission is checked before
    // the state of the row. Paste gets it too, although the copy buffer is still empty.
    const Row rows[] = {
        {"Store", "B06", [v] { QMetaObject::invokeMethod(v, "releaseButton", Q_ARG(UIWidgets::PAButton*, v->storeButton())); }},
        {"Store on a stored scene", "B05",
         [v] { QMetaObject::invokeMethod(v, "releaseButton", Q_ARG(UIWidgets::PAButton*, v->storeButton())); }},
        {"Edit", "B05", [v] { QMetaObject::invokeMethod(v, "releaseButton", Q_ARG(UIWidgets::PAButton*, v->editButton())); }},
        {"Edit on an empty number", "B06",
         [v] { QMetaObject::invokeMethod(v, "releaseButton", Q_ARG(UIWidgets::PAButton*, v->editButton())); }},
        {"Cut", "B05", [v] { v->menuCut(); }},
        {"Paste", "B06", [v] { v->menuPaste(); }},
        {"Delete", "B05", [v] { v->menuClear(); }},
        {"Delete on an empty number", "B06", [v] { v->menuClear(); }},
        {"the lock column", "B05", [this, v] { tap(cellOf(v, "B05"), QPoint(440, 20)); }},
        {"the lock column of an empty number", "B06", [this, v] { tap(cellOf(v, "B06"), QPoint(440, 20)); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        select(r.selected);
        deliver();
        const int before = denied();
        r.command();
        settle();
        // Exactly one more: a command must neither stay silent nor warn twice.
        EXPECT_EQ(denied(), before + 1);
        EXPECT_EQ(warnings->texts["WMID_PERMISSION_DENIED"], "Permission Denied!");
        EXPECT_TRUE(layerView("LayerIncoming").isEmpty());
        EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    }
    // Still 1, so the tap in the lock column did not protect the scene before it was refused.
    EXPECT_EQ(v->listModel().rowByLabel(sssText("B05")).state, 1);
    EXPECT_TRUE(SceneItemCacheList::findHandleByLabel(sssText("B05")).isValid());

    // Copy needs no permission.
    select("B05");
    deliver();
    const int before = denied();
    v->menuCopy();
    EXPECT_EQ(denied(), before);
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_COPY"), 1);
    EXPECT_EQ(ZORVAN::ZorvanCopyBuffer::getContent(), ZORVAN::ZorvanCopyBuffer::kScenes);
    // Bank A stays editable for the same user.
    tap(v->bankAButton(), QPoint(60, 20));
    deliver();
    EXPECT_TRUE(v->storeButton()->isEnabled());
    QMetaObject::invokeMethod(v, "releaseButton", Q_ARG(UIWidgets::PAButton*, v->storeButton()));
    settle();
    // Store in bank A adds no warning for the same user, which shows that the permission is looked
    // up for the bank on display.
    EXPECT_EQ(denied(), before);
    EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));
}

TEST_F(SceneScreen, PanelRecallAndMenuKeysActLikeTheirButtons)
{
    writeText(kSssSelected, "A42");
    View_ServiceScene* v = openScreen();
    ASSERT_NE(v, nullptr);
    // Another panel control passes on; control type 8 recalls.
    (void)sendPanel(v->table(), 3);
    settle();
    EXPECT_TRUE(layerView("LayerConfirmation").isEmpty());
    (void)sendPanel(v->table(), 8);
    settle();
    // The fixture leaves recall confirmation on, so a panel recall shows itself by the question
    // and needs no device-control thread.
    EXPECT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmScene"));
    ASSERT_EQ(close("LayerConfirmation"), 0u);

    struct Row {
        const char* command;
        const char* warning;
    };
    // The order matters: the cut replaces the copy in the buffer, so the paste that follows meets
    // the cut scene's own number and does nothing. A delete gives no copy or cut warning either,
    // as it asks first.
    const Row rows[] = {{"_Copy", "WMID_MENU_GENERIC_COPY"},
                        {"_Cut", "WMID_MENU_GENERIC_CUT"},
                        {"_Paste", nullptr},  // not onto the cut scene itself
                        {"_Clear", nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        const int copies = warnings->count("WMID_MENU_GENERIC_COPY");
        const int cuts = warnings->count("WMID_MENU_GENERIC_CUT");
        QVariantMap args{{QStringLiteral("_NotificationType"), QStringLiteral("_MenuCommand")},
                         {QStringLiteral("_CommandType"), QLatin1String(r.command)}};
        ASSERT_EQ(v->onNotify(args), 0u);
        // Both counts are added up, so one warning too many of either kind is noticed as well as a
        // missing one.
        EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_COPY") + warnings->count("WMID_MENU_GENERIC_CUT"),
                  copies + cuts + (r.warning != nullptr ? 1 : 0));
        if (r.warning != nullptr) {
            EXPECT_GE(warnings->count(r.warning), 1);
        }
    }
    select("A44");
    deliver();
    QVariantMap paste{{QStringLiteral("_NotificationType"), QStringLiteral("_MenuCommand")},
                      {QStringLiteral("_CommandType"), QStringLiteral("_Paste")}};
    ASSERT_EQ(v->onNotify(paste), 0u);
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_PASTE"), 1);
    // The cut made in the loop is still in the buffer and moves A42 here. This also shows that
    // "_Clear" did not delete A42 without its confirmation.
    EXPECT_TRUE(SceneItemCacheList::findHandleByLabel(sssText("A44")).isValid());
    EXPECT_FALSE(SceneItemCacheList::findHandleByLabel(sssText("A42")).isValid());
}

// Selections that name no row must not leave the screen without one: the constructor falls back to
// A00 and writes it to the parameter too.
TEST_F(SceneScreen, BadSelectionsFallBackToTheBanksFirstNumber)
{
    const std::string longText(200, 'x');
    struct Row {
        std::string selected;
        const char* last;
    };
    // In order: empty, a bank that does not exist, a number that is too short, a text that is far
    // too long, and a lower-case letter.
    const Row rows[] = {{"", ""}, {"Z12", "Q77"}, {"A5", "A5"}, {longText, longText.c_str()}, {"b12", "b12"}};
    UIWidgets::ViewInfo* info = infoOf("View_ServiceScene");
    ASSERT_NE(info, nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.selected);
        // An over-long text may be refused by the parameter: what it holds
        // then is as bad.
        writeText(kSssSelected, "Z99");
        // Together with Z99 above, this leaves a bad label in both parameters first, so that if
        // the next write is refused the case is still a bad selection and not a valid one from the
        // previous row.
        writeText(kSssLast, "Q77");
        force(kSssSelected, r.selected.c_str());
        force(kSssLast, r.last);
        View_ServiceScene v(info, screen->window.rootWidget());
        EXPECT_EQ(v.bank(), 0);
        EXPECT_EQ(selectedLabel(&v), "A00");
        EXPECT_EQ(v.table()->offsetValue(), 0);
        // The fallback reaches the parameter and not just the view, so others that read the
        // selection agree with the screen.
        EXPECT_EQ(readText(kSssSelected), QStringLiteral("A00"));
        EXPECT_TRUE(std::none_of(v.listModel().rows.begin(), v.listModel().rows.end(),
                                 [](const SceneItemCache& row) { return row.isCurrent; }));
        // Selections from elsewhere that name no row empty the comment.
        force(kSssSelected, r.selected.c_str());
        EXPECT_TRUE(v.commentLabel()->text().isEmpty());
        QVariantMap recalled{{QStringLiteral("_NotificationType"), QStringLiteral("_Recalled")}};
        // A recall notification with a bad last scene is accepted without an error and leaves the
        // bank as it is.
        EXPECT_EQ(v.onNotify(recalled), 0u);
        EXPECT_EQ(v.bank(), 0);
    }
}

// A label belongs to a bank when its letter is directly followed by two digits, wherever that
// stands in the text. "xA12y" is bank A; "BA12" is also bank A, since B is followed by a letter;
// "AB12" is bank B; "B1A" and "A5" have too few digits in a row.
TEST_F(SceneScreen, LabelsNameTheirBank)
{
    struct Row {
        const char* label;
        bool a;
        bool b;
        std::int32_t bank;
        bool ok;
    };
    const Row rows[] = {
        {"A00", true, false, 0, true},  {"B99", false, true, 1, true},  {"xA12y", true, false, 0, true},
        {"a12", false, false, 0, false}, {"A5", false, false, 0, false}, {"", false, false, 0, false},
        {"BA12", true, false, 0, true}, {"B1A", false, false, 0, false}, {"AB12", false, true, 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const QByteArray label(r.label);
        EXPECT_EQ(View_ServiceScene::labelBelongsToBank(0, label), r.a);
        EXPECT_EQ(View_ServiceScene::labelBelongsToBank(1, label), r.b);
        // Banks other than 0 and 1 match no label, even one that is valid in itself.
        EXPECT_FALSE(View_ServiceScene::labelBelongsToBank(2, label));
        EXPECT_FALSE(View_ServiceScene::labelBelongsToBank(-1, label));
        // Starts as the opposite of the expected value, so the check fails if bankOfLabel() does
        // not set it.
        bool ok = !r.ok;
        // A label without a bank also returns 0, the number of bank A, so callers need the flag to
        // tell the two apart.
        EXPECT_EQ(View_ServiceScene::bankOfLabel(label, &ok), r.bank);
        EXPECT_EQ(ok, r.ok);
    }
}

}  // namespace

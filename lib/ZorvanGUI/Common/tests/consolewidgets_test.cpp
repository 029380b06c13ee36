// Context menus, the pull-down list, name plates, channel bars and on
// buttons, asserted on the parameters they write.
#include "views_test_support.h"
#include "zorvangui_app.h"

#include "View_ContextMenu.h"
#include "Widget_AbstractModuleThumb.h"
#include "Widget_ChBar.h"
#include "Widget_ChNamePlate.h"
#include "Widget_FaderOnButton.h"
#include "Widget_PopupMenu.h"
#include "Widget_ScrollBar.h"
#include "ZorvanContextMenu.h"
#include "ZorvanGUIResources.h"
#include "ZorvanResources.h"
#include "ZorvanWidgetFactory.h"

#include "TempModelData.h"
#include "ZorvanChInfo.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QAction>
#include <QFontMetrics>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTimeLine>

#include <cstring>

namespace {

using namespace ZORVAN;
using ZgTest::viewLogs;
using ZvTest::ConsoleTest;

// The tests read and write the console's selection straight in memory through these two addresses.
// The first holds a channel in the form ZorvanChInfo::encode() gives, the second a module as its
// number.
constexpr const char* kBarsSelected = "/ConsoleSetup/Common:0/SelectedCH:0";
constexpr const char* kBarsModule = "/ConsoleStatus/GUI:0/Module:0";

// ---------------------------------------------------------------------------
// Context menu model and view


const ZorvanContextMenuEntry kTwelve[] = {
    {1, "1", 1, 1, nullptr, nullptr}, {1, "2", 1, 1, nullptr, nullptr}, {1, "3", 1, 1, nullptr, nullptr},
    {1, "4", 1, 1, nullptr, nullptr}, {1, "5", 1, 1, nullptr, nullptr}, {1, "6", 1, 1, nullptr, nullptr},
    {1, "7", 1, 1, nullptr, nullptr}, {1, "8", 1, 1, nullptr, nullptr}, {1, "9", 1, 1, nullptr, nullptr},
    {1, "10", 1, 1, nullptr, nullptr}, {1, "11", 1, 1, nullptr, nullptr}, {1, "12", 1, 1, nullptr, nullptr},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

// The first number of an entry is its type, and this table mixes the special ones: 0 leaves a gap,
// 5 is passed over, 2 gives an entry with compact text. The row of type 3 closes the table, which
// is needed because setItems gets no length.
const ZorvanContextMenuEntry kClearAll[] = {
    {0, nullptr, 0, 0, nullptr, nullptr},
    {5, "skipped", 1, 1, nullptr, nullptr},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {2, "Clear All", 1, 1, ":/Common/ContextMenu/icon_clearall", nullptr},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

// The two numbers after the text say whether the entry can be chosen and whether choosing it
// closes the menu. Paste is therefore disabled and Compare leaves the menu open. The slot names
// are run on the owner passed to setItems.
const ZorvanContextMenuEntry kCopyCompare[] = {
    {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(trigger())},
    {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", nullptr},
    {1, "Compare", 1, 0, ":/Common/ContextMenu/icon_compare", SLOT(toggle())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

TEST(ContextMenuModel, TablesFillAtMostTenEntriesWithGapsAndSkippedTypes)
{
    // Twelve entries go in and ten are kept, so the last valid index is 9. An index on either side
    // of the range answers null instead of reading past the entries.
    ZorvanContextMenu twelve;
    ASSERT_EQ(twelve.setItems(nullptr, kTwelve), 0u);
    ASSERT_EQ(twelve.count(), 10);
    EXPECT_EQ(twelve.item(0)->text, QStringLiteral("1"));
    EXPECT_EQ(twelve.item(9)->text, QStringLiteral("10"));
    EXPECT_EQ(twelve.item(10), nullptr);
    EXPECT_EQ(twelve.item(-1), nullptr);
    EXPECT_FALSE(twelve.item(0)->compactText);

    // The five rows give three places: the gap at 0, nothing for type 5, the gap at 1, and Clear
    // All at 2. A gap counts as a place but its item is null, so callers have to check for that.
    ZorvanContextMenu clear;
    ASSERT_EQ(clear.setItems(nullptr, kClearAll), 0u);
    ASSERT_EQ(clear.count(), 3);
    EXPECT_EQ(clear.item(0), nullptr);
    ASSERT_NE(clear.item(2), nullptr);
    EXPECT_EQ(clear.item(2)->text, QStringLiteral("Clear All"));
    EXPECT_TRUE(clear.item(2)->compactText);
    EXPECT_EQ(clear.clear(), 0u);
    EXPECT_EQ(clear.count(), 0);
    // A null table is an error, unlike an empty menu.
    EXPECT_EQ(clear.setItems(nullptr, nullptr), 0x80000000u);
}

TEST_F(ConsoleTest, ContextMenuViewRunsTheChosenItemAndClosesOnlyWhenTheItemAsks)
{
    (void)gui->addViewHolder(new ViewHolder_ContextMenu(gui.get(), true));
    // The menu belongs to the view that is open on the main layer. View_ContextMenu is told that
    // view's name in _CurrentView and must come up with the very same menu object.
    screen->add("LayerMain", "View_Overview");
    open("View_Overview");
    settle();
    // Copy triggers the action, Compare toggles it.
    QAction owner(nullptr);
    // QAction emits toggled only when it is checkable. The two spies tell the entries apart
    // because toggle() emits no triggered; trigger() on a checkable action also toggles it, which
    // is why the compare count is checked before Copy is pressed.
    owner.setCheckable(true);
    QSignalSpy copies(&owner, &QAction::triggered);
    QSignalSpy compares(&owner, &QAction::toggled);
    ZorvanContextMenu* menu = screen->view("View_Overview")->contextMenu();
    ASSERT_EQ(menu->setItems(&owner, kCopyCompare), 0u);
    open("View_ContextMenu", QVariantMap{{QStringLiteral("_CurrentView"), QStringLiteral("View_Overview")}});
    auto* view = qobject_cast<View_ContextMenu*>(gui->viewHolder(QStringLiteral("View_ContextMenu"))->view());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->menu(), menu);

    view->pressedButton(view->itemButton(2));  // Compare keeps the menu open
    settle();
    EXPECT_EQ(compares.count(), 1);
    EXPECT_EQ(copies.count(), 0);
    EXPECT_EQ(layerView("LayerContextMenu"), QStringLiteral("View_ContextMenu"));
    view->pressedButton(view->itemButton(1));  // disabled Paste does nothing
    view->pressedButton(view->itemButton(0));  // Copy runs, then the menu closes
    EXPECT_EQ(copies.count(), 1);
    settle();
    EXPECT_EQ(gui->closeView(QStringLiteral("LayerContextMenu"), QString(), false), 0u);
    EXPECT_TRUE(layerView("LayerContextMenu").isEmpty());
    (void)menu->clear();
}

// ---------------------------------------------------------------------------
// Pull-down list

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        root.resize(800, 480);
        root.show();
    }
    // Answers null when the row has no live cell, so the rows asked for here have to be in view.
    Widget_PopupMenuCell* cell(Widget_PopupMenu& p, int row)
    {
        return qobject_cast<Widget_PopupMenuCell*>(p.table()->cell(row));
    }
    // Members are initialised in the order they are declared, so this one creates the application
    // before root, and a QWidget cannot be built without one. Moving it below root would break
    // every test of this fixture.
    bool appReady = &ZgTest::consoleApp() != nullptr;  // before any widget
    UIWidgets::PAWidget root;
};

TEST_F(PopupTest, TapChoosesOnceAndHidesLaterDragChoosesNothingDimmedAreaCancels)
{
    Widget_PopupMenu popup(&root, QRect(300, 40, 200, Widget_PopupMenu::heightForItems(4)),
                           QStringList{"A", "B", "C", "D"}, 0);
    EXPECT_EQ(popup.findChild<Widget_ScrollBar*>(), nullptr);  // four rows fit
    ASSERT_EQ(popup.popup(true), 0u);
    EXPECT_EQ(popup.table()->offsetValue(), 0);
    QSignalSpy chosen(&popup, &Widget_PopupMenu::selected);
    QSignalSpy canceled(&popup, &UIWidgets::LocalPopup::canceled);

    // Press state 1 is a press that may still become a choice. The release at the same point makes
    // it one: the row is selected and the signal carries its number.
    QTest::mousePress(cell(popup, 2), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(cell(popup, 2)->pressState(), 1);
    QTest::mouseRelease(cell(popup, 2), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(cell(popup, 2)->pressState(), 0);
    EXPECT_EQ(popup.table()->selectedIndex(), 2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toInt(), 2);
    EXPECT_TRUE(popup.isVisible());  // the choice stays visible a moment
    // The popup hides itself after a while. The 20 seconds are a ceiling for slow machines, as the
    // wait ends as soon as the popup is hidden; the count after it shows that hiding does not
    // signal the choice again.
    ASSERT_TRUE(ZgTest::waitFor([&] { return popup.isHidden(); }, 20000));
    EXPECT_EQ(chosen.count(), 1);

    ASSERT_EQ(popup.popup(false), 0u);
    Widget_PopupMenuCell* c = cell(popup, 1);
    // Pressed at y 10 and moved to y 20: these ten pixels turn the press into a drag, state 2, and
    // a release then chooses nothing and leaves the list open.
    QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    // Built by hand because a drag needs the held button in the event: a move names no button of
    // its own, and the left one stands in the set of buttons that are down.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    (void)QApplication::sendEvent(c, &move);
    EXPECT_EQ(c->pressState(), 2);
    QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_TRUE(popup.isVisible());

    // The panel was asked for at x 300 and y 40, so the point (10, 10) lies in the dimmed area
    // around it. Canceling hides the popup at once and reports no choice.
    QTest::mouseClick(&popup, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_TRUE(popup.isHidden());
}

TEST_F(PopupTest, ScrollBarNozzleAndSelectedImageRows)
{
    // Five rows in a panel high enough for four: that one row too many is what brings the scroll
    // bar in.
    Widget_PopupMenu tall(&root, QRect(300, 40, 200, Widget_PopupMenu::heightForItems(4)),
                          QStringList{"1", "2", "3", "4", "5"}, -1);
    auto* bar = tall.findChild<Widget_ScrollBar*>(QStringLiteral("ScrollBar"));
    ASSERT_NE(bar, nullptr);
    // QRect::right() is the last column inside the rectangle. For a table 200 wide at x 0 it is
    // 199, so the bar takes the columns 189 to 193 and leaves six free at the edge.
    EXPECT_EQ(bar->geometry(), QRect(tall.table()->geometry().right() - 10, tall.table()->y(), 5,
                                     tall.table()->height()));
    EXPECT_EQ(tall.setNozzle(5, 0), 0x80000000u);
    // A position of -1 centres the nozzle on its side of the panel. With a panel 180 high and a
    // nozzle of 20 it stands (180 - 20) / 2 = 80 below the panel's top, and one pixel inside its
    // left edge.
    ASSERT_EQ(tall.setNozzle(2, -1), 0u);
    const QRect panel = tall.panelRect();
    const QSize nozzle = UIWidgets::pixmapSize(QStringLiteral(":/Common/PullDown/pulldown_bg_nozzle_l"));
    EXPECT_EQ(tall.nozzlePoint(), QPoint(panel.left() + 1, panel.top() + (panel.height() - nozzle.height()) / 2));

    // Rows whose text is a picture path show that picture, and the selected row shows the one with
    // "_selected" added. The labels are read after grab(), which paints the popup there and then.
    Widget_PopupMenu images(&root, QRect(0, 0, 200, 200),
                            QStringList{":/Common/ContextMenu/icon_copy", ":/Common/ContextMenu/icon_paste"}, 0);
    (void)images.popup(false);
    QApplication::processEvents();
    images.grab();
    EXPECT_EQ(cell(images, 0)->label()->text(), QStringLiteral(":/Common/ContextMenu/icon_copy_selected"));
    // Pressing row 1 has to change both labels: the new row gains the suffix and the old one loses
    // it.
    images.cellPressed(1);
    images.grab();
    EXPECT_EQ(cell(images, 0)->label()->text(), QStringLiteral(":/Common/ContextMenu/icon_copy"));
    EXPECT_EQ(cell(images, 1)->label()->text(), QStringLiteral(":/Common/ContextMenu/icon_paste_selected"));
}

// ---------------------------------------------------------------------------
// Name plates

TEST_F(ConsoleTest, NamePlatesShowTheirFallbacksAndThePanOnlyOncePaired)
{
    show();
    QWidget* root = screen->window.rootWidget();
    // A default ZorvanChInfo names no channel. The plate then still has its full size and a word
    // to show, but no channel text.
    Widget_ChNamePlate none(root, ZorvanChInfo(), Widget_ChNamePlate::kSmall, 0, false, false,
                            ":/Common/ChNamePlate/cnp_small", 0);
    EXPECT_EQ(none.displayName(), QStringLiteral("None"));
    EXPECT_TRUE(none.channelText().isEmpty());
    EXPECT_EQ(none.size(), QSize(78, 53));

    // A monitor gets a fixed name, colour and icon. The style has room for a pan control, yet none
    // is shown because this channel kind has no use for it here, and a button type of 2 is
    // refused.
    Widget_ChNamePlate monitor(nullptr, ZorvanChInfo(ZorvanChInfo::kMonitor, 0), Widget_ChNamePlate::kWithPan, 0,
                               false, false, ":/Common/ChNamePlate/cnp_withpan", 0);
    EXPECT_EQ(monitor.displayName(), QStringLiteral("MONITOR"));
    EXPECT_EQ(monitor.colourBarImage(), QStringLiteral(":/Common/ChNamePlate/cnp_withpan_color_purple"));
    EXPECT_EQ(QString::fromUtf8(monitor.icon().toString()), QStringLiteral("Blank"));
    EXPECT_EQ(monitor.textColour(), QColor(QStringLiteral("#808080")));
    EXPECT_FALSE(monitor.isPanVisible());
    EXPECT_EQ(monitor.setButtonType(2), 0x80000000u);

    // A mono mix shows its balance only once paired.
    const ZorvanChInfo mix(ZorvanChInfo::kMix, 0);
    // Written before the plate is built, so that it starts from the unpaired state whatever the
    // memory held.
    write("/Mixing/Mix:0/Signal:0/Relation:0", HVariant(std::int32_t(0)));
    Widget_ChNamePlate plate(root, mix, Widget_ChNamePlate::kWithPan, 0, false, false,
                             ":/Common/ChNamePlate/cnp_withpan", 0);
    plate.show();
    // The slider exists while it is not shown. Pairing and unpairing switch its visibility, and
    // the plate follows the memory without being built anew.
    ASSERT_NE(plate.panSlider(), nullptr);
    EXPECT_FALSE(plate.isPanVisible());
    write("/Mixing/Mix:0/Signal:0/Relation:0", HVariant(std::int32_t(1)));
    EXPECT_TRUE(plate.isPanVisible());
    EXPECT_TRUE(plate.panSlider()->balance);
    write("/Mixing/Mix:0/Signal:0/Relation:0", HVariant(std::int32_t(0)));
    EXPECT_FALSE(plate.isPanVisible());

    // A stereo mix shows it at once with the balance look, an input channel
    // without.
    Widget_ChNamePlate stmix(root, ZorvanChInfo(ZorvanChInfo::kStMix, 0), Widget_ChNamePlate::kWithPan, 0, false,
                             false, ":/Common/ChNamePlate/cnp_withpan", 0);
    EXPECT_TRUE(stmix.isPanVisible());
    EXPECT_TRUE(stmix.panSlider()->balance);
    Widget_ChNamePlate input(root, ZorvanChInfo(ZorvanChInfo::kInput, 0), Widget_ChNamePlate::kWithPan, 0, false,
                             false, ":/Common/ChNamePlate/cnp_withpan", 0);
    EXPECT_TRUE(input.isPanVisible());
    EXPECT_FALSE(input.panSlider()->balance);
}

// The custom fader bank's strip plates write their channel and name in dark
// letters in both states: each state's face is there and pale, so the words
// read (without it the dark letters stood on the dark bank ground).
TEST_F(ConsoleTest, ExpansionPlatesWriteTheirDarkWordsOnAPaleFace)
{
    // The faces are pictures from the resources, so these have to be registered before one is
    // looked up.
    ASSERT_EQ(registerResources(), 0u);
    QWidget* root = screen->window.rootWidget();
    Widget_ChNamePlate plate(root, ZorvanChInfo(ZorvanChInfo::kInput, 0), Widget_ChNamePlate::kExpansion, 0, false,
                             false, ":/Common/ChNamePlate/cnp_expansion", 0);
    // qGray turns a colour into one brightness from 0 to 255, which makes letters and ground
    // comparable. Letters of brightness 30 need a ground of at least 131 to pass.
    const int text = qGray(plate.textColour().rgb());
    for (const char* face : {"_main_off", "_main_on"}) {
        SCOPED_TRACE(face);
        QPixmap scratch;
        const QPixmap& picture = UIWidgets::GUIResourceCache::instance().pixmap(
            scratch, QStringLiteral(":/Common/ChNamePlate/cnp_expansion") + QLatin1String(face));
        ASSERT_FALSE(picture.isNull());
        // Sampled eight pixels from the right edge at half the height, and at the same place of
        // the drawn plate further down, so both checks look at the same spot.
        const QRgb ground = picture.toImage().pixel(picture.width() - 8, picture.height() / 2);
        EXPECT_GT(qGray(ground) - text, 100) << "ground " << qGray(ground) << ", letters " << text;
    }
    // As drawn by the plate itself.
    QImage drawn(plate.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Black is also the ground that would show through if the
    // plate drew no face, and then the difference to the letters could not reach 100.
    drawn.fill(Qt::black);
    plate.render(&drawn);
    EXPECT_GT(qGray(drawn.pixel(plate.width() - 8, plate.height() / 2)) - text, 100);
}

// An expansion plate's icon stands right of the channel's number (written
// from x 6 in font 8), however long the number, and inside the plate.
TEST_F(ConsoleTest, ExpansionPlateIconStandsRightOfTheChannelNumber)
{
    ASSERT_EQ(registerResources(), 0u);
    QWidget* root = screen->window.rootWidget();
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(8));
    // Four kinds of channel, so that numbers of different lengths are tried.
    for (const ZorvanChInfo& channel : {ZorvanChInfo(ZorvanChInfo::kInput, 0), ZorvanChInfo(ZorvanChInfo::kStIn, 0),
                                        ZorvanChInfo(ZorvanChInfo::kDCA, 0), ZorvanChInfo(ZorvanChInfo::kFxRtn, 0)}) {
        Widget_ChNamePlate plate(root, channel, Widget_ChNamePlate::kExpansion, 0, false, false,
                                 ":/Common/ChNamePlate/cnp_expansion", 0);
        const QString number = plate.channelText();
        SCOPED_TRACE(number.toStdString());
        ASSERT_FALSE(number.isEmpty());
        const int iconWidth = 30;
        const int left = plate.iconLeft(iconWidth);
        // Asks for a clear number only where there is room. A number 20 wide needs 6 + 20 + 30 + 2
        // = 58 pixels; on a narrower plate the two bounds below are all that can hold.
        if (6 + metrics.horizontalAdvance(number) + iconWidth + 2 <= plate.width()) {
            EXPECT_GE(left, 6 + metrics.horizontalAdvance(number));
        }
        // The icon does not move left of 40 for a short number: one that ends at 26 still has its
        // icon at 40 or further right, so icons of neighbouring plates do not jump about.
        EXPECT_GE(left, 40);
        EXPECT_LE(left + iconWidth, plate.width());
    }
}

TEST_F(ConsoleTest, NamePlateReadsItsLabelAndSurvivesBadNamesColoursAndIcons)
{
    QWidget* root = screen->window.rootWidget();
    Widget_ChNamePlate plate(root, ZorvanChInfo(ZorvanChInfo::kInput, 2), Widget_ChNamePlate::kNormal, 0, false,
                             false, ":/Common/ChNamePlate/cnp_normal", 0);
    // The first three bytes are no valid UTF-8. The escape \x80 ends before the K, which is no hex
    // digit, so the array holds three bad bytes and the four letters: the length 7 passed below.
    const char bad[] = "\xff\xfe\x80Kick";
    write("/Mixing/InputChannel:2/Label:0/Name:0", HVariant(bad, 7));
    write("/Mixing/InputChannel:2/Label:0/Color:0", HVariant("Chartreuse", 10));
    write("/Mixing/InputChannel:2/Label:0/Icon:0", HVariant("NoSuchIcon", 10));
    // What stands in for the bad bytes is left open; the readable rest of the name has to survive.
    EXPECT_TRUE(plate.displayName().endsWith(QStringLiteral("Kick")));
    // The colour's name goes into the picture path in lower case without being checked against a
    // list. The grab that follows shows that the plate can still be painted with it.
    EXPECT_EQ(plate.colourBarImage(), QStringLiteral(":/Common/ChNamePlate/cnp_normal_color_chartreuse"));
    EXPECT_FALSE(plate.grab().isNull());
    EXPECT_EQ(plate.channelText(), QString::fromStdString(ZorvanChInfo(ZorvanChInfo::kInput, 2).getText(5)));

    // Built from a descriptor record; a style outside 1-4 gives the small one.
    const ChNamePlateProperty record = {3, 0, 7, 0, 1, 0, ":/Common/ChNamePlate/cnp_small", 0};
    ZorvanWidgetFactory factory;
    // The record's 3 is the input kind and its third number, 7, the style, which falls back to 0.
    // The plate is a child of root and is also held by the pointer; the pointer deletes it first,
    // and Qt then takes it off root's list of children.
    std::unique_ptr<UIWidgets::PAWidget> built(factory.createChNamePlate(root, &record));
    auto* fromRecord = qobject_cast<Widget_ChNamePlate*>(built.get());
    ASSERT_NE(fromRecord, nullptr);
    EXPECT_EQ(fromRecord->style(), 0);
    EXPECT_EQ(fromRecord->chInfo().getKind(), ZorvanChInfo::kInput);
    // Kind 99 with index 70 names no channel, so the plate must come out as one without channel
    // and still paint.
    const ChNamePlateProperty bogus = {99, 70, 2, 0, 0, 0, ":/Common/ChNamePlate/cnp_withpan", 0};
    std::unique_ptr<UIWidgets::PAWidget> invalid(factory.createChNamePlate(root, &bogus));
    auto* invalidPlate = qobject_cast<Widget_ChNamePlate*>(invalid.get());
    ASSERT_NE(invalidPlate, nullptr);
    EXPECT_EQ(invalidPlate->chInfo().getKind(), ZorvanChInfo::kNone);
    EXPECT_FALSE(invalidPlate->grab().isNull());
}

// ---------------------------------------------------------------------------
// Channel bars

// A thumbnail whose module can be switched off and that opens a view.
class TestThumb : public Widget_AbstractModuleThumb {
public:
    explicit TestThumb(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0)
    {
        resize(97, 60);
        // The view a press on this thumbnail opens. The tests recognise it by this name on the
        // main layer.
        setViewName(QStringLiteral("View_SelChEQ"));
    }
    bool isModuleOn() const override { return on; }
    // Public so that a test can switch the module off between two presses.
    bool on = true;
};

// The makers are plain functions and cannot carry a list of their own, so what they were called
// with is kept here. It outlives a test, which is why SetUp of the fixture empties it.
std::vector<ModuleThumbArgs>& madeArgs()
{
    static std::vector<ModuleThumbArgs> args;
    return args;
}

// Records the arguments before it builds the thumbnail. The parent owns the result.
Widget_AbstractModuleThumb* makeTestThumb(QWidget* parent, const ModuleThumbArgs& args)
{
    madeArgs().push_back(args);
    return new TestThumb(parent);
}

// Builds bars on the test screen with the two views their thumbnails can open. Tests may swap in
// their own thumbnail makers, and the fixture takes these back afterwards, so that no test sees
// the makers of another.
class ChBarTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        screen->add("LayerMain", "View_Overview");
        screen->add("LayerMain", "View_SelChEQ");
        madeArgs().clear();
    }
    void TearDown() override
    {
        // Module types run from 0 to 25. A registration is not tied to the fixture, so each type
        // gets null again, before the base class takes the screen down.
        for (int t = 0; t < 26; ++t) {
            (void)registerModuleThumbMaker(static_cast<ModuleType>(t), nullptr);
        }
        ConsoleTest::TearDown();
    }
    std::unique_ptr<Widget_ChBar> bar(std::int32_t kind, std::int32_t index, int type = 2)
    {
        return std::make_unique<Widget_ChBar>(screen->window.rootWidget(), ZorvanChInfo(kind, index), type);
    }
    // The module numbers in the order the bar holds its thumbnails, so a comparison checks the
    // order as well as the choice.
    static QList<std::int32_t> tags(const Widget_ChBar& b)
    {
        QList<std::int32_t> out;
        for (Widget_AbstractModuleThumb* t : b.thumbs()) {
            out.append(static_cast<std::int32_t>(t->tag()));
        }
        return out;
    }
};

TEST_F(ChBarTest, ThumbnailsFollowTheChannelKindAndTheAutomixerOnlyInputsOneToEight)
{
    // Index 0 is input 1 and index 8 is input 9: the two lists differ in 19, the automixer. The
    // temporary bar lives until the end of the whole expression, long enough for its tags to be
    // read.
    EXPECT_EQ(tags(*bar(3, 0)), (QList<std::int32_t>{0, 3, 6, 7, 9, 10, 12, 16, 19, 20}));
    EXPECT_EQ(tags(*bar(3, 8)), (QList<std::int32_t>{0, 3, 6, 7, 9, 10, 12, 16, 20}));
    // A monitor has no module to show, but keeps its name plate and shade. Its stack is made up of
    // 15 and 95, together 110 pixels.
    auto monitor = bar(ZorvanChInfo::kMonitor, 0, 1);
    EXPECT_TRUE(monitor->thumbs().isEmpty());
    EXPECT_EQ(monitor->stackHeight(), 15 + 95);
    EXPECT_EQ(monitor->barBase()->height(), 418);
    EXPECT_NE(monitor->namePlate(), nullptr);
    EXPECT_NE(monitor->findChild<UIWidgets::PABase*>(QStringLiteral("Shade")), nullptr);
    // With no channel there is not even a name plate, so callers of namePlate() must expect null.
    auto none = bar(ZorvanChInfo::kNone, -1);
    EXPECT_TRUE(none->thumbs().isEmpty());
    EXPECT_EQ(none->namePlate(), nullptr);
    EXPECT_EQ(tags(*bar(ZorvanChInfo::kStMix, 0, 3)), (QList<std::int32_t>{2, 25, 11, 15}));
    EXPECT_EQ(tags(*bar(ZorvanChInfo::kStereo, 0, 3)), (QList<std::int32_t>{24, 15}));
    EXPECT_EQ(bar(ZorvanChInfo::kStereo, 0, 3)->thumbs().first()->height(), 186);

    // An invalid channel code gives a bar without channel.
    Widget_ChBar invalid(screen->window.rootWidget(), ZorvanChInfo(0x40000000u), 2);
    EXPECT_TRUE(invalid.thumbs().isEmpty());
    EXPECT_EQ(invalid.namePlate(), nullptr);
}

// The bar's ground (the box its thumbnails stand in) holds every thumbnail
// it reaches whole: a thumbnail that starts on the ground ends on it, so
// that a send's bar, pointer and dot at the foot of its thumbnail never hang
// below the box when the bar is scrolled to its foot.
TEST_F(ChBarTest, TheGroundHoldsEveryThumbnailItReachesWhole)
{
    // The kinds differ in which thumbnails they stack, and the two bar types in how they arrange
    // them, so each row gives another set of heights to test.
    const struct {
        const char* name;
        std::int32_t kind;
        std::int32_t index;
        int type;
    } bars[] = {
        {"input 1, overview", ZorvanChInfo::kInput, 0, 2},
        {"input 9, overview", ZorvanChInfo::kInput, 8, 2},
        {"stereo input, overview", ZorvanChInfo::kStIn, 0, 2},
        {"effect return, overview", ZorvanChInfo::kFxRtn, 0, 2},
        {"mix, overview", ZorvanChInfo::kMix, 0, 2},
        {"stereo mix, navigation", ZorvanChInfo::kStMix, 0, 3},
        {"input 1, navigation", ZorvanChInfo::kInput, 0, 3},
    };
    for (const auto& b : bars) {
        SCOPED_TRACE(b.name);
        auto made = bar(b.kind, b.index, b.type);
        // Thumbnails and ground are both placed in the bar's coordinates. Taking off the top of
        // the ground gives the place within it.
        const int top = made->groundTop();
        EXPECT_GE(made->groundHeight(), Widget_ChBar::kHeight);
        for (const Widget_AbstractModuleThumb* t : made->thumbs()) {
            // The fader is exempt, and so is a thumbnail that starts below the ground. With a
            // ground 400 high, one that starts at 390 and is 60 high would fail at 450, while one
            // that starts at 400 is passed over.
            if (t->tag() == kModuleFader || t->y() - top >= made->groundHeight()) {
                continue;
            }
            EXPECT_LE(t->y() + t->height() - top, made->groundHeight())
                << "thumbnail " << t->tag() << " at " << t->y() << " of height " << t->height();
        }
    }
}

TEST_F(ChBarTest, FxThumbnailsAreTitledAndNumberedByTheChannel)
{
    ASSERT_EQ(registerModuleThumbMaker(kModuleFxReturn, &makeTestThumb), 0u);
    ASSERT_EQ(registerModuleThumbMaker(kModuleInsFx, &makeTestThumb), 0u);
    // 26 is the first number past the last module type, so it has to be refused.
    EXPECT_EQ(registerModuleThumbMaker(static_cast<ModuleType>(26), &makeTestThumb), 0x80000000u);
    auto fx = bar(ZorvanChInfo::kFxRtn, 2);
    ASSERT_EQ(madeArgs().size(), 1u);
    // For the FX return of index 2 the title counts from one and the number from zero: both name
    // the second effect.
    EXPECT_EQ(madeArgs()[0].fxTitle, QStringLiteral("FX2"));
    EXPECT_EQ(madeArgs()[0].fxNumber, 1);
    EXPECT_EQ(madeArgs()[0].fxKind, 3);
    // The list of arguments grows with each bar, so the group's entry is the second. Index 5 is
    // titled InsFX3, and the kind 2 sets an insert effect apart from the 3 of an FX return.
    auto group = bar(ZorvanChInfo::kGroup, 5);
    ASSERT_EQ(madeArgs().size(), 2u);
    EXPECT_EQ(madeArgs()[1].fxTitle, QStringLiteral("InsFX3"));
    EXPECT_EQ(madeArgs()[1].fxKind, 2);
}

TEST_F(ChBarTest, LeftPaddingWidensTheBarAndInsetsShadeAndNamePlate)
{
    auto b = bar(3, 0);
    ASSERT_EQ(b->setLeftPadding(12), 0u);
    // The bar is 97 wide, so the padding of 12 makes 109. The same call is repeated below and must
    // not add another 12: the padding is set, not added up.
    EXPECT_EQ(b->width(), 109);
    for (QObject* o : b->children()) {
        auto* w = qobject_cast<UIWidgets::PAWidget*>(o);
        if (w == nullptr) {
            continue;
        }
        // Shade and name plate stand one pixel further in than the other children, without padding
        // as well as with it.
        const bool inset = w->objectName() == QLatin1String("Shade") || w->objectName() == QLatin1String("ChNamePlate");
        EXPECT_EQ(w->x(), inset ? 13 : 12) << w->objectName().toStdString();
    }
    EXPECT_EQ(b->setLeftPadding(12), 0u);
    EXPECT_EQ(b->width(), 109);
    // 5 is the corner bits 1 and 4 together. The bar hands them to the parts at its ends: bit 1 to
    // the first thumbnail and bit 4 to the name plate.
    ASSERT_EQ(b->setRoundCorners(5), 0u);
    EXPECT_EQ(b->namePlate()->cornerMask(), 4);
    EXPECT_EQ(b->thumbs().first()->cornerMask(), 1);
    // In an address of the bar's widgets "#SEL_CH" stands for the channel of the bar, not for the
    // channel selected on the console.
    QString address = QStringLiteral("#SEL_CH/Fader:0/On:0");
    EXPECT_TRUE(b->expandAddress(nullptr, address));
    EXPECT_EQ(address, QStringLiteral("/Mixing/InputChannel:0/Fader:0/On:0"));
}

TEST_F(ChBarTest, OverviewPressSelectsChannelAndModuleAndABlinkingThumbnailOpensItsScreen)
{
    ASSERT_EQ(registerModuleThumbMaker(kModuleEQ, &makeTestThumb), 0u);
    show();
    open("View_Overview");
    // Both start at values the press has to change, since the bar shows input 5 and the EQ is
    // module 3. Otherwise the checks after the click could pass without it.
    write(kBarsSelected, HVariant(ZorvanChInfo(ZorvanChInfo::kInput, 0).encode()));
    write(kBarsModule, HVariant(std::uint32_t(0)));
    auto b = bar(3, 4);
    // 'a' is 97, so the factor is 101, the number the notification has to carry.
    b->setFactor('a' + 4);
    b->show();
    auto* eq = static_cast<TestThumb*>(b->thumbOfModule(kModuleEQ));
    ASSERT_NE(eq, nullptr);
    EXPECT_FALSE(eq->isBlinking());

    // The thumbnail does not blink yet, so this first press selects channel and module and tells
    // the open view, but opens nothing.
    QTest::mouseClick(eq, Qt::LeftButton);
    EXPECT_EQ(static_cast<std::uint32_t>(read(kBarsSelected)), ZorvanChInfo(ZorvanChInfo::kInput, 4).encode());
    EXPECT_EQ(read(kBarsModule), 3);
    // A reference into the log, not a copy: the second notification shows up in it further down.
    const auto& notified = viewLogs()[QStringLiteral("View_Overview")].notified;
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0].value(QStringLiteral("_NotificationType")), QVariant(QStringLiteral("_ChangedFocus")));
    EXPECT_EQ(notified[0].value(QStringLiteral("_ModuleType")).value<ModuleType>(), kModuleEQ);
    EXPECT_EQ(notified[0].value(QStringLiteral("_ChInfo")).value<ZorvanChInfo>(), ZorvanChInfo(3, 4));
    EXPECT_EQ(notified[0].value(QStringLiteral("_Factor")).toUInt(), 101u);

    // The overview makes the pressed strip the selected one: its module
    // blinks; a second press on it (module off) opens the module's page.
    ASSERT_EQ(b->setSelected(true), 0u);
    EXPECT_TRUE(eq->isBlinking());
    // With the module off the second press must still open the page.
    eq->on = false;
    QTest::mouseClick(eq, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChEQ"));
    ASSERT_EQ(notified.size(), 2u);
    EXPECT_EQ(notified[1].value(QStringLiteral("_NotificationType")),
              QVariant(QStringLiteral("_ChangedSelectedStrip")));
}

TEST_F(ChBarTest, NavigationColumnPressOpensTheModuleAndTheBlinkingOneGoesHome)
{
    ASSERT_EQ(registerModuleThumbMaker(kModuleToAux, &makeTestThumb), 0u);
    write(kBarsModule, HVariant(std::uint32_t(3)));
    // What a press on the blinking thumbnail does depends on the home key's mode, so the test sets
    // it and does not rely on what the memory held.
    write("/StaticSetup/Preference:0/HomeKey:0/Mode:0", HVariant(std::int32_t(0)));
    auto b = bar(3, 6, 1);
    b->show();
    auto* aux = static_cast<TestThumb*>(b->thumbOfModule(kModuleToAux));
    ASSERT_NE(aux, nullptr);
    EXPECT_FALSE(aux->isBlinking());
    // Presses and releases without a mouse event, the way in for a press that comes from
    // elsewhere. The module number 12 is written and the thumbnail's own view opened in one go,
    // with no first press that merely selects.
    aux->pressExternal();
    aux->releaseExternal();
    EXPECT_EQ(read(kBarsModule), 12);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChEQ"));  // the thumbnail's own view

    // The press changed the module in memory. The blink is brought in step with it here, and it
    // decides what the next press means.
    ASSERT_EQ(b->refreshBlink(), 0u);
    ASSERT_TRUE(aux->isBlinking());
    aux->pressExternal();
    aux->releaseExternal();
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_Overview"));
    // The last opening of the overview has to carry the bar's channel and the wish to scroll, so
    // that the overview can go to the strip the user came from.
    const QVariantMap& args = viewLogs()[QStringLiteral("View_Overview")].opened.back();
    EXPECT_TRUE(args.contains(QStringLiteral("_ScrollVertical")));
    EXPECT_EQ(args.value(QStringLiteral("_ChInfo")).value<ZorvanChInfo>(), ZorvanChInfo(3, 6));
}

TEST_F(ChBarTest, ModulesOutsideTheRangeAreNeverWrittenAndReadAsNone)
{
    auto b = bar(3, 0);
    // Written past the bar, as another part of the console could do. The bar reads 25 as no
    // module, and the refused writes below must leave that 25 where it is.
    write(kBarsModule, HVariant(std::uint32_t(25)));
    EXPECT_EQ(b->currentModule(), kNoModuleId);
    EXPECT_EQ(b->writeCurrentModule(22), 0x80000000u);
    EXPECT_EQ(b->writeCurrentModule(-1), 0x80000000u);
    EXPECT_EQ(b->writeAlternateModule(22), 0x80000000u);
    EXPECT_EQ(read(kBarsModule), 25);
    // An ordinary module number goes through, which shows that the refusals above come from the
    // range.
    ASSERT_FALSE(hlib_failed(b->writeCurrentModule(6)));
    EXPECT_EQ(read(kBarsModule), 6);
    // A module of 25 selects the name plate.
    write(kBarsModule, HVariant(std::uint32_t(25)));
    ASSERT_EQ(b->setSelected(true), 0u);
    auto* plate = b->findChild<Widget_ModuleThumbChNamePlate*>();
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->isBlinking());
    write("/StaticSetup/Preference:0/HomeKey:0/Mode:0", HVariant(std::int32_t(3)));
    EXPECT_EQ(b->homeKeyMode(), 3);
    // A byte that is no factor code focuses the blinking thumbnail.
    EXPECT_EQ(b->focusBlinkingThumb(-1), 0u);
    EXPECT_EQ(b->focusBlinkingThumb(7), 0x80000000u);  // another bar's code only clears
    // The same call on a navigation bar is refused.
    auto nav = bar(3, 0, 1);
    EXPECT_EQ(nav->focusBlinkingThumb(-1), 0x80000000u);
}

// Counts what a refresh makes it do: the contents read and the paints.
class RefreshCountingThumb : public Widget_AbstractModuleThumb {
public:
    explicit RefreshCountingThumb(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0) { resize(97, 60); }
    HResult updateContents() override
    {
        ++reads;
        return 0;
    }
    HResult paintContents(QPainter&) override
    {
        ++paints;
        return 0;
    }
    int reads = 0;
    int paints = 0;
};

Widget_AbstractModuleThumb* makeRefreshCountingThumb(QWidget* parent, const ModuleThumbArgs&)
{
    return new RefreshCountingThumb(parent);
}

// A recall refreshes every bar: the bars the screen shows read and repaint
// their thumbnails once for the pass however often they are refreshed in
// it; a bar the screen does not show only marks them stale and reads them
// when it is shown.
// Every slot a bar binds holds what its address names in memory, as a
// fresh request of the same text answers; the handles the thumbnails share
// follow the memory, also after the other bar that asked for them is gone.
TEST_F(ChBarTest, BarsShowTheMemoryTheirAddressesNameAndKeepFollowingIt)
{
    // Inputs 3 and 4 get different levels, so a slot bound to the wrong channel shows in its
    // value. The DCA level belongs to no single input, and both bars bind it.
    const char* dca = "/Mixing/DCA:0/Fader:0/Level:0";
    write(dca, HVariant(std::int32_t{-1000}));
    write("/Mixing/InputChannel:2/Fader:0/Level:0", HVariant(std::int32_t{-700}));
    write("/Mixing/InputChannel:2/PEQ:0/On:0", HVariant(std::int32_t{0}));
    write("/Mixing/InputChannel:3/Fader:0/Level:0", HVariant(std::int32_t{-800}));
    auto first = bar(ZorvanChInfo::kInput, 2);
    auto second = bar(ZorvanChInfo::kInput, 3);
    // The slots of a bar bound to one address, by widget.
    auto boundTo = [](Widget_ChBar& b, const char* address) {
        QList<QPair<UIWidgets::PAWidget*, std::uint32_t>> out;
        // findChildren leaves out the object it is called on, so the bar is put in front by hand.
        // Its own slots would otherwise go unchecked.
        QList<UIWidgets::PAWidget*> widgets = b.findChildren<UIWidgets::PAWidget*>();
        widgets.prepend(&b);
        for (UIWidgets::PAWidget* w : widgets) {
            for (std::uint32_t i = 0; i < w->slotCount(); ++i) {
                ModelFramework::IModelData* d = w->modelData(i);
                if (d != nullptr && std::strcmp(d->getAddress(), address) == 0) {
                    out.append({w, i});
                }
            }
        }
        return out;
    };
    for (Widget_ChBar* b : {first.get(), second.get()}) {
        SCOPED_TRACE(b->chInfo().getIndex());
        QList<UIWidgets::PAWidget*> widgets = b->findChildren<UIWidgets::PAWidget*>();
        widgets.prepend(b);
        int checked = 0;
        for (UIWidgets::PAWidget* w : widgets) {
            for (std::uint32_t i = 0; i < w->slotCount(); ++i) {
                ModelFramework::IModelData* d = w->modelData(i);
                // A slot may be without data, and those are passed over. The count taken at the
                // end of the loop makes sure that enough slots were left for the test to mean
                // something.
                if (d == nullptr) {
                    continue;
                }
                const QString text = w->slot(i)->resolvedAddress();
                SCOPED_TRACE(text.toStdString());
                ModelFramework::TempModelData fresh;
                // Asks for the same address text afresh, without the handle the slot holds.
                // Address and value of the two must agree; a handle that was shared wrongly would
                // differ in one of them.
                ASSERT_EQ(w->resolveParameter(fresh, text), 0u);
                ASSERT_TRUE(fresh.isValid());
                EXPECT_STREQ(d->getAddress(), fresh.getAddress());
                EXPECT_TRUE(d->getValue() == fresh.getValue());
                ++checked;
            }
        }
        EXPECT_GT(checked, 50);
        EXPECT_GE(boundTo(*b, dca).size(), 2);
    }
    for (const auto& s : boundTo(*first, "/Mixing/InputChannel:2/Fader:0/Level:0")) {
        EXPECT_EQ(s.first->intValue(s.second), -700);
    }
    for (const auto& s : boundTo(*first, "/Mixing/InputChannel:2/PEQ:0/On:0")) {
        EXPECT_EQ(s.first->intValue(s.second), 0);
    }

    // The order matters: the first bar asked for the DCA's handle, and it is gone before the value
    // changes. The second bar still has to see -2000.
    first.reset();
    write(dca, HVariant(std::int32_t{-2000}));
    const auto shared = boundTo(*second, dca);
    ASSERT_GE(shared.size(), 2);
    for (const auto& s : shared) {
        EXPECT_EQ(s.first->intValue(s.second), -2000);
    }
    // The shared handle works in the other direction as well: a value set through one widget
    // reaches the memory.
    ASSERT_FALSE(hlib_failed(shared.first().first->setValue(HVariant(std::int32_t{-1500}), shared.first().second)));
    EXPECT_EQ(read(dca), -1500);
    // Neither the change of the DCA nor the loss of the other bar may touch what belongs to this
    // channel.
    for (const auto& s : boundTo(*second, "/Mixing/InputChannel:3/Fader:0/Level:0")) {
        EXPECT_EQ(s.first->intValue(s.second), -800);
    }
}

TEST_F(ChBarTest, RefreshReadsShownThumbnailsAtOnceAndHiddenOnesWhenShown)
{
    ASSERT_EQ(registerModuleThumbMaker(kModuleEQ, &makeRefreshCountingThumb), 0u);
    show();
    auto shownBar = bar(ZorvanChInfo::kInput, 0);
    auto hiddenBar = bar(ZorvanChInfo::kInput, 1);
    shownBar->show();
    // Placed beside the first bar, so that it covers nothing of it once it is shown further down.
    hiddenBar->move(shownBar->width() + 1, 0);
    hiddenBar->hide();
    auto* shown = static_cast<RefreshCountingThumb*>(shownBar->thumbOfModule(kModuleEQ));
    auto* hidden = static_cast<RefreshCountingThumb*>(hiddenBar->thumbOfModule(kModuleEQ));
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    // The first paint and whatever is still queued after it have to be over before the counts are
    // taken, or they would be counted as part of the refresh.
    ASSERT_TRUE(QTest::qWaitFor([shown] { return shown->paints > 0; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown->isShownOnScreen());
    EXPECT_FALSE(hidden->isShownOnScreen());

    const int shownReads = shown->reads;
    const int shownPaints = shown->paints;
    const int hiddenReads = hidden->reads;
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_EQ(shownBar->refreshModuleThumbs(), 0u);
        ASSERT_EQ(hiddenBar->refreshModuleThumbs(), 0u);
    }
    // Each of the three passes reads the contents, so the count goes up by three, while Qt merges
    // the repaints they ask for into one. The hidden thumbnail is neither read nor painted and
    // just remembers that it is stale.
    EXPECT_EQ(shown->reads, shownReads + 3);
    EXPECT_FALSE(shown->isContentsStale());
    EXPECT_EQ(hidden->reads, hiddenReads) << "a thumbnail nobody sees is not read";
    EXPECT_TRUE(hidden->isContentsStale());
    ASSERT_TRUE(QTest::qWaitFor([shown, shownPaints] { return shown->paints > shownPaints; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->paints, shownPaints + 1) << "one paint for the pass";
    EXPECT_EQ(hidden->paints, 0);

    // Shown: read once, before its first paint, with the values of now.
    hiddenBar->show();
    ASSERT_TRUE(QTest::qWaitFor([hidden] { return hidden->paints > 0; }, 20000));
    // Three missed refreshes are made good by a single read.
    EXPECT_EQ(hidden->reads, hiddenReads + 1);
    EXPECT_FALSE(hidden->isContentsStale());
}

// ---------------------------------------------------------------------------
// The blink of the marked thumbnail

// A thumbnail that fills its middle and counts its paints.
class BlinkingThumb : public Widget_AbstractModuleThumb {
public:
    explicit BlinkingThumb(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0)
    {
        resize(95, 60);
        (void)setRoundCorners(1 | 8);
    }
    HResult paintContents(QPainter& painter) override
    {
        ++paints;
        // Leaves eight pixels free on each side, 79 by 44 of the 95 by 60, so that the fill does
        // not cover the frame whose opacity the tests watch.
        painter.fillRect(rect().adjusted(8, 8, -8, -8), QColor(0x30, 0x70, 0xb0));
        return 0;
    }
    int paints = 0;
};

// Where the thumbnail lives: a window of its own, or a canvas shown
// through a graphics view as the editor shows the console screen.
enum class BlinkHost { kWindow, kGraphicsView };

class BlinkHostWindow {
public:
    explicit BlinkHostWindow(BlinkHost host)
    {
        auto canvas = std::make_unique<QWidget>();
        canvas->resize(200, 120);
        // A solid black ground, so that a half transparent frame gives the same pixels each time
        // and grabs can be compared.
        canvas->setAutoFillBackground(true);
        QPalette pal = canvas->palette();
        pal.setColor(QPalette::Window, Qt::black);
        canvas->setPalette(pal);
        thumb = new BlinkingThumb(canvas.get());
        thumb->move(40, 30);
        if (host == BlinkHost::kGraphicsView) {
            scene = std::make_unique<QGraphicsScene>();
            (void)scene->addWidget(canvas.release());  // the scene's proxy owns it
            view = std::make_unique<QGraphicsView>(scene.get());
            // Without frame and scroll bars, and aligned to the top left, the view shows the
            // canvas pixel for pixel where the plain window has it.
            view->setFrameShape(QFrame::NoFrame);
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            view->resize(200, 120);
            top = view.get();
        } else {
            ownCanvas = std::move(canvas);
            top = ownCanvas.get();
        }
    }
    // What the screen shows of the window now.
    QImage shown() const { return top->screen()->grabWindow(top->winId()).toImage(); }
    // Whether the screen shows what it shows after the whole window is
    // painted afresh (which it then is).
    bool showsFreshPicture() const
    {
        // Takes the picture first, paints the window at once and in full, and takes it again. If a
        // blink step forgot to repaint something, the first picture still holds the old pixels and
        // the two differ.
        const QImage now = shown();
        top->repaint();
        return now == shown();
    }

    // Members are destroyed from the last to the first, so the view goes before the scene it
    // shows, and the scene takes the canvas with it. In a plain window ownCanvas holds the canvas
    // instead; thumb and top are borrowed pointers.
    std::unique_ptr<QWidget> ownCanvas;
    std::unique_ptr<QGraphicsScene> scene;
    std::unique_ptr<QGraphicsView> view;
    BlinkingThumb* thumb = nullptr;
    QWidget* top = nullptr;
};

// Each blink step that changes the frame's opacity repaints the thumbnail
// (also inside a graphics view); a step at the same opacity (the top of the
// pulse) or while the thumbnail is hidden asks for none. After every step
// the screen shows what a full paint of the window at that moment shows.
TEST_F(ConsoleTest, BlinkStepsRepaintTheThumbnailOnlyWhenItsFrameChanges)
{
    // A step is a time within the pulse and whether reaching it from the step before changes the
    // opacity. 50 and 100 ms both lie at full opacity, as do 1900 and 1950 ms, and the second 1000
    // ms repeats the first, so none of the later ones of each pair repaints.
    struct Step {
        int ms;
        bool repaints;
    };
    // 2 s pulse: full opacity up to about 170 ms and from 1830 ms, 0.3 at 1 s.
    const Step steps[] = {{50, false}, {100, false}, {300, true}, {700, true},  {1000, true},
                          {1000, false}, {1300, true}, {1900, true}, {1950, false}};
    ASSERT_EQ(registerResources(), 0u);  // the frame pictures
    for (BlinkHost host : {BlinkHost::kWindow, BlinkHost::kGraphicsView}) {
        SCOPED_TRACE(host == BlinkHost::kWindow ? "own window" : "graphics view");
        BlinkHostWindow w(host);
        w.top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.top));
        ASSERT_EQ(w.thumb->setBlink(true), 0u);
        QTimeLine* line = w.thumb->blinkTimeLine();
        ASSERT_NE(line, nullptr);
        // Pausing stops the line's own ticks, while setCurrentTime still reports the new value.
        // The counts then depend on the steps alone and not on how fast the machine is.
        line->setPaused(true);  // the steps below are the only ones
        line->setCurrentTime(0);
        w.top->repaint();
        // The picture at full opacity, to compare with the one at 1000 ms, where the frame is
        // faintest.
        const QImage full = w.shown();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.ms);
            const int asked = w.thumb->blinkRepaints();
            const int painted = w.thumb->paints;
            line->setCurrentTime(step.ms);
            EXPECT_EQ(w.thumb->blinkRepaints(), asked + (step.repaints ? 1 : 0));
            if (step.repaints) {
                // Waits only where a paint is due. For the other steps the count of repaints asked
                // for is the check, since a paint could also come from the window system.
                EXPECT_TRUE(QTest::qWaitFor([&w, painted] { return w.thumb->paints > painted; }, 20000));
            }
            QCoreApplication::processEvents();
            EXPECT_TRUE(w.showsFreshPicture());
            if (step.ms == 1000) {
                // Without this check the test would pass if the frame were drawn at the same
                // opacity all the time.
                EXPECT_NE(w.shown(), full) << "the frame is drawn at 0.3 of its opacity";
            }
        }
        // Hidden: no repaint asked; shown again, it shows the opacity of now.
        w.thumb->hide();
        QCoreApplication::processEvents();
        const int asked = w.thumb->blinkRepaints();
        // The opacity at 500 ms differs from that of the last step, 1950 ms, so it is being hidden
        // that keeps the repaint away.
        line->setCurrentTime(500);
        EXPECT_EQ(w.thumb->blinkRepaints(), asked);
        int painted = w.thumb->paints;
        w.thumb->show();
        EXPECT_TRUE(QTest::qWaitFor([&w, painted] { return w.thumb->paints > painted; }, 20000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.showsFreshPicture());
        painted = w.thumb->paints;
        // Switching the blink off has to paint once more, to replace the frame as the last step
        // left it.
        ASSERT_EQ(w.thumb->setBlink(false), 0u);
        EXPECT_TRUE(QTest::qWaitFor([&w, painted] { return w.thumb->paints > painted; }, 20000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.showsFreshPicture());
    }
}

// A blinking thumbnail that cannot be seen asks for no repaints: clipped
// away by the widget it sits in from the next step on, covered by a widget
// above it within a period of the pulse; seen again (shown, uncovered) it
// steps again at once.
TEST_F(ConsoleTest, BlinkStepsOfAThumbnailNobodySeesAskNoRepaint)
{
    ASSERT_EQ(registerResources(), 0u);
    for (BlinkHost host : {BlinkHost::kWindow, BlinkHost::kGraphicsView}) {
        SCOPED_TRACE(host == BlinkHost::kWindow ? "own window" : "graphics view");
        BlinkHostWindow w(host);
        w.top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.top));
        ASSERT_EQ(w.thumb->setBlink(true), 0u);
        QTimeLine* line = w.thumb->blinkTimeLine();
        ASSERT_NE(line, nullptr);
        line->setPaused(true);
        int ms = 100;
        line->setCurrentTime(ms);
        // Steps through n changing frames; the repaints they asked for.
        auto step = [&](int n) {
            const int asked = w.thumb->blinkRepaints();
            for (int i = 0; i < n; ++i) {
                // From 100 this gives 200, 300 and so on up to 900, and 900 % 900 + 100 is 100
                // again. All these times lie in the falling half of the pulse.
                ms = ms % 900 + 100;  // 100..900 ms and again: each frame differs from the last
                line->setCurrentTime(ms);
                QCoreApplication::processEvents();
            }
            return w.thumb->blinkRepaints() - asked;
        };
        // The proof that the steps do ask for repaints while the thumbnail is seen; the zeros
        // below would mean nothing without it.
        EXPECT_EQ(step(3), 3);

        // Clipped away: its parent's area no longer holds it.
        QWidget* parent = w.thumb->parentWidget();
        const QPoint home = w.thumb->pos();
        // The canvas is 200 wide, so at x 210 nothing of the thumbnail is left inside it. It stays
        // visible as far as Qt's flag goes, which is why that flag alone would not do.
        w.thumb->move(parent->width() + 10, home.y());
        EXPECT_EQ(step(25), 0);
        w.thumb->move(home);
        EXPECT_EQ(step(3), 3);

        // Covered by an opaque sibling raised above it.
        auto* cover = new QWidget(parent);
        cover->setAutoFillBackground(true);
        // Four pixels larger on every side, so no edge of the frame looks out: the thumbnail's 95
        // by 60 at (40, 30) lies under 103 by 68 at (36, 26).
        cover->setGeometry(w.thumb->geometry().adjusted(-4, -4, 4, 4));
        cover->show();
        cover->raise();
        QCoreApplication::processEvents();
        (void)step(25);  // a period at most to notice
        // The batch before this one may still ask for repaints until the cover is noticed, so its
        // count is dropped and this one has to be zero.
        EXPECT_EQ(step(25), 0);
        const int painted = w.thumb->paints;
        // Qt paints what the cover hid, and the blink has to take that paint as its sign to go on:
        // the next three steps all ask again.
        delete cover;
        EXPECT_TRUE(QTest::qWaitFor([&w, painted] { return w.thumb->paints > painted; }, 20000));
        EXPECT_EQ(step(3), 3);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.showsFreshPicture());
    }
}

// ---------------------------------------------------------------------------
// On buttons

std::vector<UIWidgets::FaceStyle> onFaces()
{
    // Index 0 is the off face and index 1 the on face, the order faceIndex() counts in. The on
    // face is a copy with another background, so the two differ in nothing else.
    UIWidgets::FaceStyle off;
    off.backgroundType = 1;
    off.background = "#303030";
    UIWidgets::FaceStyle on = off;
    on.background = "#f0a000";
    return {off, on};
}

class OnButtonTest : public ConsoleTest {
protected:
    // Makes a button for the channel's own on switch that also watches what mutes it. The
    // addresses are bound after the construction and before show(), so set the memory first and
    // call this afterwards.
    std::unique_ptr<Widget_FaderOnButton> button(std::int32_t kind, std::int32_t index)
    {
        auto b = std::make_unique<Widget_FaderOnButton>(screen->window.rootWidget(), ZorvanChInfo(kind, index),
                                                        onFaces(), Widget_FaderOnButton::kMuteAware, 0);
        b->setGeometry(0, 0, 60, 30);
        (void)b->updateAddresses();
        b->show();
        return b;
    }
    void SetUp() override
    {
        ConsoleTest::SetUp();
        show();
    }
};

TEST_F(OnButtonTest, AnOffDcaMakesTheButtonBlinkAndAPressChangesNothing)
{
    // The channel itself is on and belongs to DCA 2, which is off. The blink tells these two
    // apart: switched on, yet silent.
    write("/Mixing/InputChannel:0/Fader:0/On:0", HVariant(std::int32_t(1)));
    write("/Mixing/InputChannel:0/DCAGroup:2/Assign:0", HVariant(std::int32_t(1)));
    write("/Mixing/DCA:2/Fader:0/On:0", HVariant(std::int32_t(0)));
    auto b = button(ZorvanChInfo::kInput, 0);
    ASSERT_TRUE(b->mutedByDCA());
    ASSERT_TRUE(b->isBlinking());
    ZorvanChOnBlinkTimer* timer = ZorvanChOnBlinkTimer::instance();
    EXPECT_NE(timer->timerId(), 0);
    QSignalSpy beat(timer, &ZorvanChOnBlinkTimer::blink);
    // The phase is kept to see it change at the next beat. The button has no rhythm of its own:
    // its face is the timer's phase, 0 or 1.
    const int phase = timer->phase();
    ASSERT_TRUE(beat.wait(20000));
    EXPECT_NE(timer->phase(), phase);
    EXPECT_EQ(b->faceIndex(), timer->phase());

    // While a DCA mutes the channel the press is swallowed, so the channel's own switch still
    // reads 1.
    QTest::mouseClick(b.get(), Qt::LeftButton);
    (void)gui->onMemoryChangedEvent();
    EXPECT_EQ(read("/Mixing/InputChannel:0/Fader:0/On:0"), 1);

    // The DCA back on stops the blinking and the beat with it.
    write("/Mixing/DCA:2/Fader:0/On:0", HVariant(std::int32_t(1)));
    EXPECT_FALSE(b->isBlinking());
    // This was the last button that blinked, so the shared timer has stopped.
    EXPECT_EQ(timer->timerId(), 0);
}

TEST_F(OnButtonTest, MuteGroupPressTogglesTheTemporaryExclusionAndMuteSafeNeverBlinks)
{
    // Input 2 is assigned to mute group 0, whose master is number 2 here. The masters 0 and 1 work
    // without an assignment, as the lines further down and the next test show.
    write("/Mixing/InputChannel:1/Fader:0/On:0", HVariant(std::int32_t(1)));
    write("/Mixing/InputChannel:1/MuteGroup:0/Assign:0", HVariant(std::int32_t(1)));
    write("/Setup/MuteMaster:2/On:0", HVariant(std::int32_t(1)));
    auto b = button(ZorvanChInfo::kInput, 1);
    ASSERT_TRUE(b->mutedByMuteGroup());
    ASSERT_TRUE(b->isBlinking());

    // The press leaves the channel's switch alone and sets the temporary exclusion for this one
    // channel. It then sounds in spite of the master, so the button shows its on face steadily;
    // the next press takes the exclusion back.
    QTest::mouseClick(b.get(), Qt::LeftButton);
    (void)gui->onMemoryChangedEvent();
    EXPECT_EQ(read("/Volatile/MuteTemporaryOff:0/InputChannel:1/On:0"), 1);
    EXPECT_EQ(read("/Mixing/InputChannel:1/Fader:0/On:0"), 1);
    EXPECT_FALSE(b->isBlinking());
    EXPECT_EQ(b->faceIndex(), 1);
    QTest::mouseClick(b.get(), Qt::LeftButton);
    (void)gui->onMemoryChangedEvent();
    EXPECT_EQ(read("/Volatile/MuteTemporaryOff:0/InputChannel:1/On:0"), 0);
    EXPECT_TRUE(b->isBlinking());

    // Mute safe wins over the group that is still on, and over master 0 switched on after it.
    write("/Setup/MuteSafe:0/InputChannel:1/On:0", HVariant(std::int32_t(1)));
    EXPECT_FALSE(b->mutedByMuteGroup());
    EXPECT_FALSE(b->isBlinking());
    write("/Setup/MuteMaster:0/On:0", HVariant(std::int32_t(1)));
    EXPECT_FALSE(b->isBlinking());

    // Master 1 mutes FX returns alone; a monitor never blinks.
    write("/Setup/MuteMaster:1/On:0", HVariant(std::int32_t(1)));
    write("/Mixing/FxRtnChannel:0/Fader:0/On:0", HVariant(std::int32_t(1)));
    auto fx = button(ZorvanChInfo::kFxRtn, 0);
    EXPECT_TRUE(fx->mutedByMuteGroup());
    auto monitor = button(ZorvanChInfo::kMonitor, 0);
    // A monitor has its switch under Setup and not under Mixing. It does not blink although
    // masters 0, 1 and 2 are all on by now.
    EXPECT_EQ(monitor->groupMode(), 2);
    EXPECT_FALSE(monitor->isBlinking());
    EXPECT_EQ(monitor->parameterName(0), QStringLiteral("/Setup/Monitor:0/Out:0/On:0"));
}

TEST_F(OnButtonTest, BlinkingButtonsShareOneTimerThatStopsWithTheLastEvenWhenItIsDestroyed)
{
    // Master 0 mutes both inputs without any assignment, so each button blinks from the start.
    write("/Setup/MuteMaster:0/On:0", HVariant(std::int32_t(1)));
    write("/Mixing/InputChannel:2/Fader:0/On:0", HVariant(std::int32_t(1)));
    write("/Mixing/InputChannel:3/Fader:0/On:0", HVariant(std::int32_t(1)));
    ZorvanChOnBlinkTimer* timer = ZorvanChOnBlinkTimer::instance();
    auto a = button(ZorvanChInfo::kInput, 2);
    const int id = timer->timerId();
    ASSERT_NE(id, 0);
    auto b = button(ZorvanChInfo::kInput, 3);
    // The same id shows that the second button joined the running timer and did not start it anew,
    // which would upset the rhythm of the first.
    EXPECT_EQ(timer->timerId(), id);
    EXPECT_EQ(timer->users(), 2);
    // The destructor has to sign the button off. A count left behind would keep the timer running
    // after the last button has stopped blinking.
    a.reset();  // destroyed while blinking
    EXPECT_EQ(timer->users(), 1);
    EXPECT_NE(timer->timerId(), 0);
    write("/Setup/MuteMaster:0/On:0", HVariant(std::int32_t(0)));
    EXPECT_FALSE(b->isBlinking());
    EXPECT_EQ(timer->users(), 0);
    EXPECT_EQ(timer->timerId(), 0);
}

TEST_F(OnButtonTest, SendsOnFaderSwitchesTheSendAndDisablesAnFxReturnTowardsAnFxBus)
{
    // Bus 10 is the send to the stereo mix of index 2, and 16, written further down, the send to
    // the effect of index 1. The bus number runs across both kinds, the index in the address
    // starts anew for each.
    write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(std::int32_t(10)));
    auto input = std::make_unique<Widget_FaderOnButton>(screen->window.rootWidget(),
                                                        ZorvanChInfo(ZorvanChInfo::kInput, 0), onFaces(),
                                                        Widget_FaderOnButton::kSendsOnFader, 0);
    (void)input->updateAddresses();
    EXPECT_EQ(input->parameterName(0), QStringLiteral("/Mixing/InputChannel:0/ToStMix:2/On:0"));
    // The target changes while the button exists, and the call of updateAddresses after it binds
    // the button to the other send.
    write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(std::int32_t(16)));
    (void)input->updateAddresses();
    EXPECT_EQ(input->parameterName(0), QStringLiteral("/Mixing/InputChannel:0/ToFX:1/On:0"));
    // The target is still effect bus 16. An effect return has no send to an effect, so the button
    // has nothing to switch: it is disabled, keeps its on face and can still be painted.
    auto fx = std::make_unique<Widget_FaderOnButton>(screen->window.rootWidget(),
                                                     ZorvanChInfo(ZorvanChInfo::kFxRtn, 0), onFaces(),
                                                     Widget_FaderOnButton::kSendsOnFader, 0);
    (void)fx->updateAddresses();
    EXPECT_TRUE(fx->fxReturnToFx());
    EXPECT_FALSE(fx->isEnabled());
    EXPECT_EQ(fx->faceIndex(), 1);
    EXPECT_FALSE(fx->grab().isNull());
}

}  // namespace

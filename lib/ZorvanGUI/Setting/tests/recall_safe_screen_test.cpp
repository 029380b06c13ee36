// The recall-safe screen over real QZ6 and QZ-RACK memory: the multi-bit
// button's on, off and partial state and what a press writes, the rows'
// identity texts and buttons, the header buttons of a page, the page the
// opener's channel or category selects and where the list scrolls, the
// OMNI OUT patch button, tab presses and a renamed channel repainting its
// row alone.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/View_SettingRecallSafe.h"
#include "Setting/WidgetButtonForMultiBits.h"
#include "Setting/Widget_RecallSafeCell.h"
#include "ZorvanResources.h"

#include <QImage>
#include <QSignalSpy>

#include <atomic>
#include <thread>

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::RecallSafeLooks;
using ZORVAN::View_SettingRecallSafe;
using ZORVAN::Widget_RecallSafeCell;
using ZORVAN::WidgetButtonForMultiBits;
using ZORVAN::ZorvanChInfo;

// The parameter that holds the shown page's number. Tests write it to switch pages from outside
// and read it to see what the screen stored.
constexpr const char* kRstPage = "/ConsoleStatus/GUI:0/View_SettingRecallSafe:0/Tab:0/Page:0";

// Builds the address of one row's Target parameter. The index counts from 0 within its element, so
// ("DCA", 4) gives /Setup/RecallSafe:0/QZ:0/DCA:4/Target:0, the fifth DCA.
QString rstTarget(const char* element, int index)
{
    return QStringLiteral("/Setup/RecallSafe:0/QZ:0/%1:%2/Target:0").arg(QLatin1String(element)).arg(index);
}

// Sets up one recall-safe screen per test and offers helpers that open it, press its tabs and tap
// its buttons. Each helper lets pending work finish before it returns, so a test can read memory
// or button states straight afterwards.
class RecallSafeScreen : public ModelPages {
protected:
    void SetUp() override
    {
        // Comes first, because the screen used on the next line belongs to the base fixture.
        ModelPages::SetUp();
        screen->add<View_SettingRecallSafe>("LayerService", "View_SettingRecallSafe");
        show();
    }
    // Opens the view with the given arguments and returns it. A test can call it repeatedly to
    // open the view again with other arguments.
    View_SettingRecallSafe* open(const QVariantMap& args = QVariantMap())
    {
        // An EXPECT, since the fatal assertions can only be used in functions that return nothing.
        // Callers therefore check the returned pointer themselves.
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingRecallSafe"), args, false)));
        settle();
        // The delivery stands between two rounds of settling: the first lets the opening finish,
        // the second lets the view react to what was delivered.
        deliver();
        settle();
        return screen->view<View_SettingRecallSafe>("View_SettingRecallSafe");
    }
    View_SettingRecallSafe* openPage(int page)
    {
        // The same argument key an opener passes in the program, so the page goes through the
        // view's own range check.
        return open({{QStringLiteral("_Category"), page}});
    }
    QWidget* tab(View_SettingRecallSafe* view, const char* name)
    {
        return view->findChild<QWidget*>(QLatin1String(name));
    }
    // The name has to be the object name of an existing child, as the widget found is clicked
    // without a check.
    void pressTab(View_SettingRecallSafe* view, const char* name)
    {
        click(tab(view, name));
        deliver();
        settle();
    }
    void tap(QWidget* w)
    {
        click(w);
        deliver();
        settle();
    }
};

class RecallSafeScreenRack : public RecallSafeScreen {
protected:
    // These two overrides are all that differs from the parent fixture: the inherited helpers then
    // work on a model with 32 inputs instead of 40.
    const char* modelName() const override { return "QZ-RACK"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZRack; }
};

// Follows one button over two parameters through partial, on and off. State 0 is off, 1 is on and
// 2 is partial, and a press writes just the bits named by the masks.
TEST_F(RecallSafeScreen, MultiBitButtonShowsPartialAndSetsThenClearsEveryMask)
{
    View_SettingRecallSafe* view = openPage(0);
    ASSERT_NE(view, nullptr);
    auto* button = new WidgetButtonForMultiBits(view, 3, 0);
    button->setGeometry(10, 380, 60, 42);
    button->show();
    const QString a = rstTarget("InputChannel", 0);
    const QString b = rstTarget("InputChannel", 1);
    // The starting value 10 is bits 8 and 2, and b holds bit 2 alone. The bits outside the masks
    // are there to show that presses leave them as they are.
    writeInt(a, 10);
    writeInt(b, 2);
    ASSERT_EQ(button->state(), 2) << "no parameter bound yet";
    button->setClickable(true);
    // The arguments are address, mask and slot. Slot 1 is filled before slot 0 on purpose, so the
    // slots need not be filled in order.
    ASSERT_EQ(button->addBits(b, 4, 1, true), 0u);
    ASSERT_EQ(button->addBits(a, 2, 0, true), 0u);
    ASSERT_EQ(button->addBits(b, 8, 1, true), 0u);  // replaces the slot's mask
    EXPECT_EQ(button->bits().at(1), 8);
    // Slot 0 finds its bit 2 set in 10, while slot 1 misses its bit 8 in 2. One of two set makes
    // the button partial, which does not count as on.
    EXPECT_EQ(button->state(), 2);
    EXPECT_FALSE(button->isOn());

    tap(button);
    // A press on a partial button sets the masks everywhere: 10 | 2 stays 10, and 2 | 8 becomes
    // 10.
    EXPECT_EQ(read(a), 10);
    EXPECT_EQ(read(b), 10);
    EXPECT_EQ(button->state(), 1);

    tap(button);
    // A press on a button that is on clears the masks: 10 without 2 is 8, and 10 without 8 is 2.
    // Both parameters keep the bit that is not theirs to change.
    EXPECT_EQ(read(a), 8);
    EXPECT_EQ(read(b), 2);
    EXPECT_EQ(button->state(), 0);

    QSignalSpy changed(button, &UIWidgets::PAButton::stateChanged);
    // Valid states are 0 to 2, so these are the nearest values outside. They have to be refused
    // before anything is signalled or written.
    for (const int bad : {-1, 3}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(button->setState(bad, false), 0x80000000u);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(read(a), 8);
    EXPECT_EQ(read(b), 2);
    // Button type and state linking are fixed for this class. Both setters refuse, and the type
    // stays 0, since a press here follows from the bits in memory.
    EXPECT_EQ(button->setButtonType(2), 0x80000000u);
    EXPECT_EQ(button->setStateLinked(false), 0x80000000u);
    EXPECT_EQ(button->buttonType(), 0u);
}

TEST_F(RecallSafeScreen, UnboundMultiBitButtonIsPartialAndWritesNothing)
{
    View_SettingRecallSafe* view = openPage(0);
    ASSERT_NE(view, nullptr);
    auto* button = new WidgetButtonForMultiBits(view, 3, 0);
    button->setGeometry(10, 380, 60, 42);
    button->setClickable(true);
    button->show();
    (void)button->addBits(QStringLiteral("/Setup/NoSuchThing:0/Target:0"), 1, 0, true);
    // The address leads nowhere, so no parameter is bound, and a button without parameters reports
    // partial instead of off.
    EXPECT_EQ(button->state(), 2);
    QSignalSpy changed(button, &UIWidgets::PAButton::stateChanged);
    tap(button);
    // The press is still announced once although there was nothing to write, so a receiver of the
    // signal cannot take it as proof that memory changed.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(button->state(), 2);
    // Slots run from 0 to 39, one for each of the 40 rows the channel page can have.
    EXPECT_EQ(button->addBits(rstTarget("InputChannel", 0), 1, 40, true), 0x80000000u) << "slots end at 39";
}

TEST_F(RecallSafeScreen, RowIdentityTexts)
{
    ASSERT_NE(openPage(0), nullptr);
    const struct {
        std::int32_t kind;
        std::int32_t index;
        const char* text;
    } cases[] = {
        {RecallSafeLooks::kInputChannel, 33, "CH34"}, {RecallSafeLooks::kInputChannel, 0, "CH1"},
        {RecallSafeLooks::kStMix, 6, "AUX15/16"},     {RecallSafeLooks::kStMix, 0, "AUX9/10"},
        {RecallSafeLooks::kFxRtnChannel, 0, "FX1"},   {RecallSafeLooks::kFxRtnChannel, 2, "FX2"},
        {RecallSafeLooks::kStInChannel, 2, "STIN2"},  {RecallSafeLooks::kDCA, 4, "DCA5"},
        {RecallSafeLooks::kGroup, 6, "GRP7"},         {RecallSafeLooks::kMix, 7, "AUX8"},
        {RecallSafeLooks::kMono, 0, "SUB"},           {RecallSafeLooks::kStereo, 0, "ST"},
        {RecallSafeLooks::kMatrix, 2, "MTRX"},        {42, 0, ""},
    };
    // Indexes are not plain row numbers for the stereo kinds, which count single channels. FX
    // index 2 is 2 / 2 + 1 = FX2, and kStMix index 6 is 9 + 6 = 15, giving AUX15/16. Matrix rows
    // share one text without a number, and an unknown kind gives an empty one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Widget_RecallSafeCell::WidgetChID::idText(c.kind, c.index), QLatin1String(c.text));
    }
}

TEST_F(RecallSafeScreen, OutputRowsHaveButtonsOnlyWhereTheirChannelHasTheGroup)
{
    View_SettingRecallSafe* view = openPage(5);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->table(), nullptr);
    // The rows stand in a fixed order: 8 Mix, 6 StMix, 1 stereo, 1 mono and 4 matrix make 20. Rows
    // 0, 8, 14 and 15 in the cases are the first of their kinds, and row 19 is the last matrix.
    ASSERT_EQ(view->table()->cellCount(), 20);
    const struct {
        int row;
        const char* id;
        std::vector<int> without;
    } cases[] = {
        {0, "AUX1", {2}}, {8, "AUX9/10", {3}}, {14, "ST", {0, 2}}, {15, "SUB", {2, 3}}, {19, "MTRX", {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Widget_RecallSafeCell* cell = view->cell(c.row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->chID()->idText(), QLatin1String(c.id));
        ASSERT_NE(cell->safeButton(), nullptr);
        EXPECT_EQ(cell->safeButton()->geometry(), QRect(15, 0, 38, 49));
        for (int k = 0; k < 9; ++k) {
            const bool none = std::find(c.without.begin(), c.without.end(), k) != c.without.end();
            // A column the channel does not have gives a null button, so callers of columnButton
            // have to check before using it.
            EXPECT_EQ(cell->columnButton(k) == nullptr, none) << k;
        }
    }
    // A Mix row's columns: with-send, all, GEQ (Target bit 8) ...
    Widget_RecallSafeCell* mix = view->cell(1);
    // The with-send column has its own parameter, whereas the other columns are bits of the row's
    // shared Target. This is why column 3 is checked for its mask as well as its address.
    EXPECT_EQ(bound(mix->columnButton(0)), QStringLiteral("/Setup/RecallSafe:0/QZ:0/Mix:1/WithSend:0"));
    EXPECT_EQ(bound(mix->columnButton(3)), QStringLiteral("/Setup/RecallSafe:0/QZ:0/Mix:1/Target:0"));
    EXPECT_EQ(mix->columnButton(3)->bits().at(0), 8);
    EXPECT_EQ(mix->columnButton(1)->geometry(), QRect(1, 3, 60, 42));

    view = openPage(4);
    ASSERT_EQ(view->shownCategory(), 4);
    Widget_RecallSafeCell* dca = view->cell(0);
    ASSERT_NE(dca, nullptr);
    for (int k = 0; k < 9; ++k) {
        // DCA rows have four columns. Asking for columns 4 to 8 is allowed and gives null, so code
        // may loop over the widest page's nine.
        EXPECT_EQ(dca->columnButton(k) != nullptr, k < 4) << k;
    }
}

// The All column works the other way round from the others: it is on when a Target is 0, and
// pressing it writes 0. The remaining columns are on when their bit is set.
TEST_F(RecallSafeScreen, AllColumnHeaderOfTheDcaPageClearsEveryTargetAndStaysOn)
{
    for (int i = 0; i < 8; ++i) {
        // Three of the eight DCAs get the fader bit and five get 0. That makes the All header
        // partial and, seen from the other side, the fader header partial too.
        writeInt(rstTarget("DCA", i), i == 1 || i == 4 || i == 6 ? 0x100 : 0);
    }
    View_SettingRecallSafe* view = openPage(4);
    ASSERT_NE(view, nullptr);
    // One header button for the safe switch and one for each of the four columns, so a header
    // position is the row's column number plus one.
    ASSERT_EQ(view->headerButtons().size(), 5);
    WidgetButtonForMultiBits* all = view->headerButtons().at(1);
    EXPECT_EQ(all->state(), 2);
    EXPECT_EQ(view->headerButtons().at(2)->state(), 2) << "the fader column: bit 0x100 of three DCAs";
    // The first press clears the three set Targets. The second finds All already on and must not
    // toggle it off, since no particular bit pattern stands for "not all".
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        tap(all);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(read(rstTarget("DCA", i)), 0) << i;
        }
        EXPECT_EQ(all->state(), 1);
    }
    // The fader column header now sets its bit in every DCA; the rows show it.
    WidgetButtonForMultiBits* fader = view->headerButtons().at(2);
    EXPECT_EQ(fader->state(), 0);
    tap(fader);
    // Each Target was 0 before, so exactly 0x100 shows that the header wrote its own bit and no
    // other.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(read(rstTarget("DCA", i)), 0x100) << i;
    }
    // The same column is number 1 in the row and number 2 in the header, because the header counts
    // the safe switch.
    EXPECT_EQ(view->cell(7)->columnButton(1)->state(), 1);
    // No Target is 0 any more, so All has gone from on to off without being pressed.
    EXPECT_EQ(all->state(), 0);
}

TEST_F(RecallSafeScreen, RowButtonWaitsForTheHoldAndADragLeavesItAlone)
{
    View_SettingRecallSafe* view = openPage(0);
    ASSERT_NE(view, nullptr);
    Widget_RecallSafeCell* cell = view->cell(2);
    ASSERT_NE(cell, nullptr);
    WidgetButtonForMultiBits* ha = cell->columnButton(1);
    ASSERT_NE(ha, nullptr);
    const QString target = rstTarget("InputChannel", 2);
    writeInt(target, 0);

    // Held: pressed after the hold, the write at the release.
    QSignalSpy pressed(cell, &Widget_RecallSafeCell::pressedCell);
    QTest::mousePress(ha, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The signal comes once the button has been held long enough. The generous limit only bounds a
    // failing run, as the wait ends with the signal.
    ASSERT_TRUE(pressed.wait(5000));
    // Nothing may be written while the button is still held, so that the user's finger can be
    // released before the value changes.
    EXPECT_EQ(read(target), 0);
    QTest::mouseRelease(ha, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    deliver();
    // Column 1 of an input row is mask 2, so a Target of 0 becomes 2.
    EXPECT_EQ(read(target), 2);

    // Dragged more than 30 pixels before the hold: nothing.
    pressed.clear();
    // Moves from y 20 to y 55, which is 35 pixels and just past the limit. The Target holds 2, so
    // a press that got through would clear it to 0 and be noticed.
    QTest::mousePress(ha, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // Sent by hand with the left button held. A move event names no button as its cause, hence
    // NoButton first and the held button after it.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 55), ha->mapToGlobal(QPoint(20, 55)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    (void)QCoreApplication::sendEvent(ha, &move);
    QTest::mouseRelease(ha, Qt::LeftButton, Qt::NoModifier, QPoint(20, 55));
    deliver();
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(read(target), 2);

    // The safe switch.
    tap(cell->safeButton());
    EXPECT_EQ(read(QStringLiteral("/Setup/RecallSafe:0/QZ:0/InputChannel:2/SafeOn:0")), 1);
}

// The row offset is the row number times the row height of 49, and the list offset is what remains
// after the list limits it to its own range.
TEST_F(RecallSafeScreen, OpenerChannelSelectsThePageAndScrollsItsRowIntoView)
{
    const struct {
        const char* name;
        ZorvanChInfo channel;
        int page;
        // What the lookup gives back, before the list has any say. StMix 10 is the sixth StMix row
        // after 8 Mix rows, so row 13, and 13 * 49 = 637.
        int rowOffset;
        int listOffset;  // the list's offset afterwards
    } cases[] = {
        {"Mix 5", ZorvanChInfo(ZorvanChInfo::kMix, 5), 5, 245, 245},
        {"StMix 10", ZorvanChInfo(ZorvanChInfo::kStMix, 10), 5, 637, 637},
        // The list stops at its end: the row stands one row below the top.
        {"Matrix 0", ZorvanChInfo(ZorvanChInfo::kMatrix, 0), 5, 784, 20 * 49 - 245},
        {"DCA 2 (in view)", ZorvanChInfo(ZorvanChInfo::kDCA, 2), 4, 98, 0},
        {"input 12", ZorvanChInfo(ZorvanChInfo::kInput, 12), 0, 588, 588},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both start at values no case expects, so an output the lookup leaves unwritten fails the
        // checks.
        int page = -1;
        int offset = -2;
        View_SettingRecallSafe::categoryOfChannel(c.channel, page, offset);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(offset, c.rowOffset);
        writeInt(QLatin1String(kRstPage), 6);  // another page first, so that the list is built anew
        // The channel travels as a variant of its own type. A plain number under the same key is
        // not accepted as a channel, as the next test shows.
        View_SettingRecallSafe* view = open({{QStringLiteral("_ChInfo"), QVariant::fromValue(c.channel)}});
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(read(QLatin1String(kRstPage)), c.page);
        EXPECT_EQ(view->shownCategory(), c.page);
        ASSERT_NE(view->table(), nullptr);
        // Matrix 0 is row 16 at 784, but 20 rows of 49 in a list 245 high can scroll to 735 at
        // most, so its row stands 49 below the top. DCA 2 at 98 already lies within the first 245
        // pixels, so the list stays at 0.
        EXPECT_EQ(view->table()->offsetValue(), c.listOffset);
    }
}

TEST_F(RecallSafeScreen, BadOpenerArgumentsFallBack)
{
    const struct {
        const char* name;
        QVariantMap args;
        int page;
    } cases[] = {
        {"invalid channel keeps the page", {{QStringLiteral("_ChInfo"), QVariant::fromValue(ZorvanChInfo(ZorvanChInfo::kInvalidCode))}}, 4},
        {"channel of another type keeps the page", {{QStringLiteral("_ChInfo"), 12}}, 4},
        {"category 9", {{QStringLiteral("_Category"), 9}}, 0},
        {"category -1", {{QStringLiteral("_Category"), -1}}, 0},
        {"category not a number", {{QStringLiteral("_Category"), QStringLiteral("DCA")}}, 0},
        {"category 2", {{QStringLiteral("_Category"), 2}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from 4 tells the outcomes apart: 4 means the argument was ignored, 0 means it
        // fell back to the channel page, and 2 means it was taken.
        writeInt(QLatin1String(kRstPage), 4);
        View_SettingRecallSafe* view = open(c.args);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->shownCategory(), c.page);
        // The parameter has to agree with the page shown, so a fallback chosen by the view is also
        // written back to memory.
        EXPECT_EQ(read(QLatin1String(kRstPage)), c.page);
    }
    // Pages without a tab or outside the range show CH.
    View_SettingRecallSafe* view = screen->view<View_SettingRecallSafe>("View_SettingRecallSafe");
    for (const int page : {3, 9, -1}) {
        SCOPED_TRACE(page);
        // Leaves the channel page first. Otherwise it would still be showing from the round
        // before, and the check would pass without any fallback.
        writeInt(QLatin1String(kRstPage), 2);
        settle();
        writeInt(QLatin1String(kRstPage), page);
        settle();
        EXPECT_EQ(view->shownCategory(), 0);
    }
    QVariantMap saved;
    ASSERT_EQ(view->saveState(saved), 0u);
    // Saved under the same key an opener uses, so the saved state can serve as opening arguments.
    // It holds the page shown, 0, and not the -1 last written.
    EXPECT_EQ(saved.value(QStringLiteral("_Category")).toInt(), 0);
}

TEST_F(RecallSafeScreen, TabsSwitchPagesAndTheShownTabRebuildsNothing)
{
    View_SettingRecallSafe* view = openPage(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->headerButtons().size(), 9);
    // A counter of page builds. It is compared before and after, as opening the view has already
    // built at least one page.
    const int built = view->pagesBuilt();
    pressTab(view, "ButtonCategoryCH");
    EXPECT_EQ(view->pagesBuilt(), built);

    const struct {
        const char* tab;
        int page;
        bool scrollBar;
    } cases[] = {
        {"ButtonCategorySTIN", 1, false}, {"ButtonCategoryFXRTN", 2, false}, {"ButtonCategoryDCA", 4, true},
        {"ButtonCategoryOutput", 5, true}, {"ButtonCategoryCH", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        pressTab(view, c.tab);
        EXPECT_EQ(read(QLatin1String(kRstPage)), c.page);
        EXPECT_EQ(view->shownCategory(), c.page);
        ASSERT_NE(view->scrollBar(), nullptr);
        EXPECT_EQ(view->scrollBar()->isVisible(), c.scrollBar);
        // The expected count comes from the page data for 40 inputs, so the list is held to the
        // data and not to numbers repeated here.
        EXPECT_EQ(view->table()->cellCount(), RecallSafeLooks::rowCount(c.page, 40));
    }
    // Five presses on tabs that were not showing, five builds. A page built twice for one press
    // would raise the count further.
    EXPECT_EQ(view->pagesBuilt(), built + 5);
}

// How many pixels of rows [top, bottom) are not clear.
int rstShown(const QImage& image, int top, int bottom)
{
    int shown = 0;
    // The lower limit is cut to the image's height, because reading a pixel outside the image is
    // not valid.
    for (int y = top; y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any alpha above 0 counts, so even a faint edge reaching into the words is found.
            shown += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
        }
    }
    return shown;
}

TEST_F(RecallSafeScreen, HeaderButtonsLeaveTheirColumnsWordsShowing)
{
    // Each column's head carries its words in its upper 31 rows; the header
    // button over it, as large as the head, shows its state below them, in
    // every state, pressed or not.
    constexpr int kWords = 31;
    // The pictures are named by resource paths, which resolve to nothing until the resources are
    // registered. The null check on each image below depends on this.
    ASSERT_FALSE(hlib_failed(ZORVAN::registerResources()));
    View_SettingRecallSafe* view = openPage(0);
    ASSERT_NE(view, nullptr);
    // Page 3 is left out because it has no tab and shows the channel page instead, and page 6
    // because it has no list.
    for (const int page : {0, 1, 2, 4, 5}) {
        SCOPED_TRACE(page);
        writeInt(QLatin1String(kRstPage), page);
        deliver();
        settle();
        ASSERT_EQ(view->shownCategory(), page);
        ASSERT_FALSE(view->headerButtons().isEmpty());
        for (WidgetButtonForMultiBits* button : view->headerButtons()) {
            SCOPED_TRACE(button->objectName().toStdString());
            ASSERT_NE(qobject_cast<UIWidgets::PALabel*>(button->parentWidget()), nullptr);
            // The button fills its column head completely, so a row of the picture is the same row
            // of the head and can be compared with the words' place.
            EXPECT_EQ(button->geometry(), button->parentWidget()->rect());
            ASSERT_EQ(button->stateCount(), 3);
            for (int state = 0; state < button->stateCount(); ++state) {
                const UIWidgets::FaceStyle& face = button->stateFaceAt(state)->face;
                // Three states with a normal and a pressed picture each make six pictures per
                // button.
                for (const char* picture : {face.background, face.backgroundHandled}) {
                    SCOPED_TRACE(picture);
                    const QImage own(QString::fromUtf8(picture));
                    ASSERT_FALSE(own.isNull());
                    // The sizes must match, as a stretched picture would move its lower part up or
                    // down and the limit of 31 rows would no longer fit.
                    EXPECT_EQ(own.size(), button->size());
                    EXPECT_EQ(rstShown(own, 0, kWords), 0) << "the button covers the words";
                    // The opposite check: a picture that is clear everywhere would leave the words
                    // showing but tell nothing about the state.
                    EXPECT_GT(rstShown(own, kWords, own.height()), 0) << "the button shows no state";
                }
            }
        }
    }
}

// The first row's channel identity stands on the row's own ground: nothing
// of the screen lies over it but the shade along the whole top of the list.
// Above the identity's words the ground is alike across the row, as it is
// right of the identity; and every shade lies along an edge of the list,
// as wide as it.
TEST_F(RecallSafeScreen, FirstRowsIdentityIsDrawnOnItsOwnGround)
{
    ASSERT_FALSE(hlib_failed(ZORVAN::registerResources()));
    for (const int page : {0, 5}) {
        SCOPED_TRACE(page);
        View_SettingRecallSafe* view = openPage(page);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->shownCategory(), page);
        ASSERT_NE(view->table(), nullptr);
        Widget_RecallSafeCell* first = view->cell(0);
        ASSERT_NE(first, nullptr);
        // Drawn with all children, so anything lying over the row is in the image. Positions in
        // the view are used as pixel positions, which needs a device pixel ratio of 1.
        const QImage image = view->grab().toImage();
        const QPoint id = first->chID()->mapTo(view, QPoint(0, 0));
        int unlike = 0;
        for (int y = 0; y < 3; ++y) {
            // Between the identity (100 wide) and the safe switch.
            const QRgb ground = image.pixel(id + QPoint(104, y));
            // The outer 4 pixels on each side are left out, so the borders of the identity do not
            // count as something lying over it.
            for (int x = 4; x < first->chID()->width() - 4; ++x) {
                unlike += image.pixel(id + QPoint(x, y)) != ground ? 1 : 0;
            }
        }
        EXPECT_EQ(unlike, 0) << "something stands over the first row's identity";

        // Every plain piece of the screen that draws a shade lies along the
        // top or the foot of the list.
        const QRect list = QRect(view->table()->mapTo(view, QPoint(0, 0)), view->table()->size());
        int shades = 0;
        for (UIWidgets::PAWidget* w : view->findChildren<UIWidgets::PAWidget*>()) {
            // A child widget that never received a geometry keeps Qt's default of 100 by 30, so
            // this size points to a piece nobody placed.
            if (w->isHidden() || w->size() != QSize(100, 30)) {
                continue;
            }
            // A failure that does not stop the loop, so one run names each such piece with its
            // class and position.
            ADD_FAILURE() << "a piece stands at Qt's default size: " << w->metaObject()->className() << " at "
                          << w->mapTo(view, QPoint(0, 0)).x() << "," << w->mapTo(view, QPoint(0, 0)).y();
        }
        for (UIWidgets::PAWidget* w : view->findChildren<UIWidgets::PAWidget*>()) {
            // A shade is recognised by its shape, at most 12 pixels high and at least as wide as
            // the list, since it has no name to look for.
            if (w->isHidden() || w->height() > 12 || w->width() < list.width()) {
                continue;
            }
            const QRect at(w->mapTo(view, QPoint(0, 0)), w->size());
            // Wide enough is not sufficient: the piece also has to reach over both side edges of
            // the list, or it belongs to something else on the screen.
            if (at.left() > list.left() || at.right() < list.right()) {
                continue;
            }
            ++shades;
            EXPECT_TRUE(at.bottom() <= list.top() + 12 || at.top() >= list.bottom() - 12)
                << "a shade across the list at y " << at.top();
        }
        // Exactly two have to be found, so the loop cannot pass merely because the shape test
        // matched nothing.
        EXPECT_EQ(shades, 2);
    }
}

TEST_F(RecallSafeScreen, OmniOutPatchButtonSwitchesAllSixteenPorts)
{
    View_SettingRecallSafe* view = openPage(0);
    ASSERT_NE(view, nullptr);
    pressTab(view, "ButtonCategoryOmniOut");
    ASSERT_EQ(view->shownCategory(), 6);
    // This page has no rows, so the table is null. Code that works on the current page has to
    // expect that.
    EXPECT_EQ(view->table(), nullptr);
    WidgetButtonForMultiBits* patch = view->omniOutButton();
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->text(), QStringLiteral("OMNI OUT Patch"));
    // One port of sixteen is on, which makes the button partial, so the first press switches all
    // ports on and the second switches them all off.
    writeInt(RecallSafeLooks::omniOutAddress(3), 1);
    EXPECT_EQ(patch->state(), 2);
    tap(patch);
    for (int port = 0; port < 16; ++port) {
        EXPECT_EQ(read(RecallSafeLooks::omniOutAddress(port)), 1) << port;
    }
    EXPECT_TRUE(patch->isOn());
    tap(patch);
    for (int port = 0; port < 16; ++port) {
        EXPECT_EQ(read(RecallSafeLooks::omniOutAddress(port)), 0) << port;
    }
}

TEST_F(RecallSafeScreen, RenamedChannelRepaintsItsRowAlone)
{
    View_SettingRecallSafe* view = openPage(0);
    ASSERT_NE(view, nullptr);
    Widget_RecallSafeCell* renamed = view->cell(1);
    Widget_RecallSafeCell* other = view->cell(0);
    ASSERT_NE(renamed, nullptr);
    ASSERT_NE(other, nullptr);
    // Both rows must have been drawn once before the counts are taken. A first drawing that came
    // later would look like a repaint caused by the new name.
    EXPECT_TRUE(QTest::qWaitFor([&] { return renamed->chID()->renderCount() > 0; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return other->chID()->renderCount() > 0; }));
    const int before = renamed->chID()->renderCount();
    const int otherBefore = other->chID()->renderCount();
    writeText(QStringLiteral("/Mixing/InputChannel:1/Label:0/Name:0"), "Snare");
    EXPECT_TRUE(QTest::qWaitFor([&] { return renamed->chID()->renderCount() > before; }));
    // Gives a repaint of the other row time to happen, so that its unchanged count below means
    // something.
    settle();
    EXPECT_EQ(renamed->chID()->name(), QStringLiteral("Snare"));
    EXPECT_EQ(other->chID()->renderCount(), otherBefore);
}

TEST_F(RecallSafeScreen, AWriteFromAWorkerThreadRepaintsTheRowWithinOneDelivery)
{
    // The key's two states differ by their pictures.
    ASSERT_FALSE(hlib_failed(ZORVAN::registerResources()));
    View_SettingRecallSafe* view = openPage(0);
    ASSERT_NE(view, nullptr);
    // Clears the bit in channel 5 alone, so the key is off while its column's head, which covers
    // all channels, is partial.
    writeInt(rstTarget("InputChannel", 5), 0);
    WidgetButtonForMultiBits* ha = view->cell(5)->columnButton(1);
    ASSERT_NE(ha, nullptr);
    settle();
    ASSERT_EQ(ha->state(), 0);
    // The other channels keep HA safe: the column's head shows a mixed column.
    ASSERT_EQ(view->headerButtons().at(2)->state(), 2);
    const QImage off = ha->grab().toImage();
    std::thread worker([this] {
        // Written straight to memory, past the button, on another thread. The third index is 5,
        // the same channel as the row under test.
        EXPECT_EQ(memory->set(3, "RecallSafe/QZ/InputChannel/Target", HVariant(std::int32_t(0x2)), {0, 0, 5, 0, 0}),
                  0u);
    });
    // Joined before the delivery, so the write is complete and a single delivery has to be enough
    // to bring it to the screen.
    worker.join();
    deliver();
    // One delivery brings the key and its column's head to the new value, and
    // the key draws it.
    EXPECT_EQ(ha->state(), 1);
    EXPECT_EQ(view->headerButtons().at(2)->state(), 1) << "every channel now keeps HA safe";
    // The state alone could be right with a stale picture, so the drawn images are compared too.
    EXPECT_NE(ha->grab().toImage(), off);
}

TEST_F(RecallSafeScreenRack, ChTabAndListFollowTheModelsInputCount)
{
    View_SettingRecallSafe* view = openPage(0);
    ASSERT_NE(view, nullptr);
    auto* ch = qobject_cast<UIWidgets::PAButton*>(tab(view, "ButtonCategoryCH"));
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->text(), QStringLiteral("CH1-32"));
    ASSERT_NE(view->table(), nullptr);
    EXPECT_EQ(view->table()->cellCount(), 32);
    // One slot per listed row: 32 on this model, although the button could hold 40. Slots for rows
    // that do not exist would leave the header bound to channels the list never shows.
    EXPECT_EQ(view->headerButtons().at(0)->bits().size(), 32u);
    // Row 31 is the last one, and its text is the index plus one.
    EXPECT_EQ(view->cell(31)->chID()->idText(), QStringLiteral("CH32"));
}

}  // namespace

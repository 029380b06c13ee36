// The meter screen over real QZ6, QZ2 and QZ-RACK memory: pages and blocks
// chosen by the opening arguments, the tabs and taps on blocks, the
// metering-point pull-downs, the channel labels and fader markers it keeps
// from the memory, and its refresh while open.
#include "Main/tests/model_pages_test_support.h"

#include "Service/View_ServiceMeter.h"

#include "Widget_PopupMenu.h"
#include "ZorvanGUIResources.h"
#include "ZorvanMeterTicker.h"
#include "ZorvanResources.h"

#include "gui_PAButton.h"
#include "gui_PAScrollArea.h"
#include "gui_PATable.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ZORVAN::View_ServiceMeter;

// The page is kept in memory as an index: 0 is x1 with blocks 768 wide, 1 is x3 with blocks 256
// wide, and 2 is x9, where the content is just 768 wide.
constexpr const char* kMstPage = View_ServiceMeter::kPageAddress;
// The two metering points are kept in memory as pull-down row numbers from 0 to 2. The view's
// inputPoint() and outputPoint() return different numbers for the same choice, so the tests check
// both.
constexpr const char* kMstInput = View_ServiceMeter::kInputPointAddress;
constexpr const char* kMstOutput = View_ServiceMeter::kOutputPointAddress;

// Fixture that opens the real view over model memory and drives it with mouse events and memory
// writes. After either of these a test must let the pending work run with settle(), and after taps
// with deliver() too, before it looks at the view.
class MeterScreen : public ModelPagesTest::ModelPages {
protected:
    void SetUp() override
    {
        ModelPagesTest::ModelPages::SetUp();
        // A fatal assertion in the base SetUp() leaves just that function, so without this check
        // the setup would go on with a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(ZORVAN::registerResources(), 0u);
        screen->add<View_ServiceMeter>("LayerService", "View_ServiceMeter");
        screen->record("LayerLibrary", "View_ServiceAutoMixer");
        recordTheRest();
        show();
    }
    View_ServiceMeter* open(const QVariantMap& args = QVariantMap())
    {
        // A failed opening is recorded but does not stop the test, so callers assert that the
        // returned pointer is not null before they use it.
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_ServiceMeter"), args, false)));
        settle();
        deliver();
        settle();
        return screen->view<View_ServiceMeter>("View_ServiceMeter");
    }
    // Builds the opening arguments. The page is a QVariant so that a test can also pass text where
    // a number is expected, and an invalid block leaves the "_Block" key out altogether.
    static QVariantMap at(const QVariant& page, const QVariant& block = QVariant())
    {
        QVariantMap args{{QStringLiteral("_TabPage"), page}};
        if (block.isValid()) {
            args.insert(QStringLiteral("_Block"), block);
        }
        return args;
    }
    // Finds a block by its tag on one page. The pages share the same tags, so the search has to
    // start at the page's own widget; a null result is how tests show that a model lacks a block.
    static UIWidgets::PAButton* blockButton(View_ServiceMeter* view, int page, int tag)
    {
        QWidget* pageWidget = view->pageWidget(page);
        for (auto* b : pageWidget->findChildren<UIWidgets::PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (static_cast<int>(b->tag()) == tag) {
                return b;
            }
        }
        return nullptr;
    }
    // Looks at the view's direct children only, which reaches the tabs and pull-down buttons and
    // keeps the block buttons inside the pages out of the search.
    static UIWidgets::PAButton* tagged(View_ServiceMeter* view, int tag)
    {
        for (auto* b : view->findChildren<UIWidgets::PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (static_cast<int>(b->tag()) == tag) {
                return b;
            }
        }
        return nullptr;
    }
    void tap(QWidget* w, QPoint at = QPoint(10, 10))
    {
        click(w, at);
        deliver();
        settle();
    }
    static QString title(View_ServiceMeter* view)
    {
        QString t;
        (void)view->title(t);
        return t;
    }
    // Presses a row of an open pull-down as a finger does.
    void choose(ZORVAN::Widget_PopupMenu* popup, int row)
    {
        // These assertions return from this helper and not from the test that called it, so after
        // a failed choice the caller's own checks still run and fail as well.
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isVisible());
        UIWidgets::PATableCell* cell = popup->table()->cell(row);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        deliver();
        settle();
    }
};

class MeterScreenQZ2 : public MeterScreen {
protected:
    const char* modelName() const override { return "QZ2"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ2; }
};

class MeterScreenRack : public MeterScreen {
protected:
    const char* modelName() const override { return "QZ-RACK"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZRack; }
};

TEST_F(MeterScreen, TabPageAndBlockOpenThePageWithTheBlockInView)
{
    View_ServiceMeter* view = open(at(1, 125));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(read(QLatin1String(kMstPage)), 1);
    EXPECT_EQ(title(view), QStringLiteral("METER x3"));
    // Tags start at 116 and the QZ6 has no block 122, so block 125 is in slot 8 at x = 8 * 256 =
    // 2048. Centring it in the 768 wide view takes off one block width: 2048 - 256 = 1792.
    EXPECT_EQ(view->scrollArea()->offsetValue(), 1792);
    // The block stands in the middle third of the screen.
    UIWidgets::PAButton* block = blockButton(view, 1, 125);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->objectName(), QStringLiteral("meters_ST_SUB_MON"));
    EXPECT_EQ(block->x() - view->scrollArea()->offsetValue(), 256);
    EXPECT_EQ(view->currentBlock(), 125);
    EXPECT_EQ(read(QLatin1String(View_ServiceMeter::kServicesAddress)), 2);

    // The saved state uses the same two keys as the opening arguments, so it describes the page
    // and block in the form that open() takes.
    QVariantMap state;
    ASSERT_EQ(view->saveState(state), 0u);
    EXPECT_EQ(state.value(QStringLiteral("_TabPage")).toInt(), 1);
    EXPECT_EQ(state.value(QStringLiteral("_Block")).toInt(), 125);

    // x1 with the third input block: that block fills the screen.
    gui->closeView(QStringLiteral("LayerService"), QString(), false);
    view = open(at(0, 118));
    EXPECT_EQ(title(view), QStringLiteral("METER x1"));
    // Block 118 is in slot 2, and on x1 a slot is as wide as the view, so the offset is a whole
    // number of views.
    EXPECT_EQ(view->scrollArea()->offsetValue(), 2 * 768);
    EXPECT_EQ(view->currentBlock(), 118);
}

TEST_F(MeterScreen, ABlockOrPageOutsideTheTablesChangesNothing)
{
    View_ServiceMeter* view = open(at(0, 117));
    ASSERT_NE(view, nullptr);
    // Starting from an offset other than 0 lets the later checks tell a kept position from one
    // that was reset.
    ASSERT_EQ(view->scrollArea()->offsetValue(), 768);
    gui->closeView(QStringLiteral("LayerService"), QString(), false);
    view = open(QVariantMap{{QStringLiteral("_Block"), 200}});
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_EQ(view->scrollArea()->offsetValue(), 768);

    // The pages are 0 to 2. A value from memory beyond them must leave the shown page, the title
    // and the visibility of the page widgets as they were.
    writeInt(QLatin1String(kMstPage), 7);
    settle();
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_EQ(title(view), QStringLiteral("METER x1"));
    EXPECT_TRUE(view->pageWidget(0)->isVisible());
    EXPECT_FALSE(view->pageWidget(2)->isVisible());
    // An argument that is no number ends the reading of the arguments.
    gui->closeView(QStringLiteral("LayerService"), QString(), false);
    view = open(at(QStringLiteral("x3"), 125));
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_EQ(view->scrollArea()->offsetValue(), 768);
    // A block that is not on the page leaves the page at its beginning.
    gui->closeView(QStringLiteral("LayerService"), QString(), false);
    view = open(at(1, 200));
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(view->scrollArea()->offsetValue(), 0);
}

TEST_F(MeterScreen, TabsTapsAndTheBlockEachPageRemembers)
{
    View_ServiceMeter* view = open(at(1, 123));
    ASSERT_NE(view, nullptr);
    // On x3 a tap on the AUX block zooms in on it.
    UIWidgets::PAButton* aux = blockButton(view, 1, 123);
    ASSERT_NE(aux, nullptr);
    tap(aux, QPoint(100, 150));
    EXPECT_EQ(read(QLatin1String(kMstPage)), 0);
    EXPECT_EQ(view->currentPage(), 0);
    // The tapped block becomes the current one on x1, although nothing but the page number is
    // written to memory.
    EXPECT_EQ(view->currentBlock(), 123);
    // On x1 a tap does nothing.
    tap(blockButton(view, 0, 123), QPoint(100, 150));
    EXPECT_EQ(view->currentPage(), 0);

    // x1 (block 117) to x9 and back returns to block 117.
    gui->closeView(QStringLiteral("LayerService"), QString(), false);
    view = open(at(0, 117));
    tap(tagged(view, View_ServiceMeter::kTagTabX9));
    EXPECT_EQ(read(QLatin1String(kMstPage)), 2);
    EXPECT_EQ(view->currentPage(), 2);
    // The x9 content is exactly as wide as the view, so there is nothing to scroll.
    EXPECT_EQ(view->scrollArea()->offsetValue(), 0);
    EXPECT_EQ(title(view), QStringLiteral("METER x9"));
    tap(tagged(view, View_ServiceMeter::kTagTabX1));
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_EQ(view->currentBlock(), 117);
    // x9 to x3 by a tap on a block: the last block stands in the right
    // third, as far as the page scrolls.
    tap(tagged(view, View_ServiceMeter::kTagTabX9));
    tap(blockButton(view, 2, 126), QPoint(10, 150));
    EXPECT_EQ(view->currentPage(), 1);
    // Block 126 is in slot 9 at x = 2304. Centring it would need 2304 - 256 = 2048, but the
    // content ends at 2560, so the offset stops at 1792 and the block appears at 2304 - 1792 =
    // 512.
    EXPECT_EQ(view->scrollArea()->offsetValue(), 2560 - 768);
    EXPECT_EQ(blockButton(view, 1, 126)->x() - view->scrollArea()->offsetValue(), 512);
}

// The scroll area lets go of the page it showed when the tabs change pages:
// the screen still owns it, and its end (with the GUI system's) takes every
// page along, the one let go of too.
TEST_F(MeterScreen, ItsPagesGoWithTheScreen)
{
    View_ServiceMeter* view = open(at(1));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->currentPage(), 1);
    tap(tagged(view, View_ServiceMeter::kTagTabX1));
    ASSERT_EQ(view->currentPage(), 0);
    // A QPointer turns null when its widget is destroyed. The pointers are taken after the tab
    // change, so they include page 1, which the scroll area no longer holds.
    QPointer<QWidget> pages[] = {view->pageWidget(0), view->pageWidget(1), view->pageWidget(2)};
    for (const QPointer<QWidget>& page : pages) {
        ASSERT_FALSE(page.isNull());
    }
    EXPECT_EQ(pages[1]->objectName(), QStringLiteral("MeterBaseX3"));
    screen.reset();
    gui.reset();
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(pages[page].isNull());
    }
}

TEST_F(MeterScreen, ATapZoomsInWhenTheScrollAreaTookThePointer)
{
    // On screen the scroll area takes the pointer from a block button that
    // holds its press: the release reaches the scroll area.
    struct Case {
        const char* name;
        // Horizontal distance in pixels between press and release. With 4 the gesture still counts
        // as a tap and zooms to x1; with 40 it is a drag and the page stays on x3.
        int moved;
        int page;
    };
    for (const Case& c : {Case{"tap", 4, 0}, Case{"drag", 40, 1}}) {
        SCOPED_TRACE(c.name);
        gui->closeView(QStringLiteral("LayerService"), QString(), false);
        View_ServiceMeter* view = open(at(1, 123));
        ASSERT_NE(view, nullptr);
        UIWidgets::PAButton* aux = blockButton(view, 1, 123);
        ASSERT_NE(aux, nullptr);
        QTest::mousePress(aux, Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
        UIWidgets::PAScrollArea* area = view->scrollArea();
        // The release goes to the scroll area, so its position has to be converted from the
        // button's coordinates to the area's.
        const QPoint end = aux->mapTo(area, QPoint(100 + c.moved, 150));
        QMouseEvent release(QEvent::MouseButtonRelease, end, area->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        (void)QCoreApplication::sendEvent(area, &release);
        deliver();
        settle();
        EXPECT_EQ(view->currentPage(), c.page);
        // The button never receives the release itself, yet it must not be left in its pressed
        // state.
        EXPECT_EQ(aux->pressPhase(), 0);
    }
}

TEST_F(MeterScreen, ContentWidthsOfTheQZ6)
{
    View_ServiceMeter* view = open(at(1));
    ASSERT_NE(view, nullptr);
    struct Case {
        int page, width;
    };
    // Ten blocks are present: 10 * 768 = 7680 on x1 and 10 * 256 = 2560 on x3.
    for (const Case& c : {Case{0, 7680}, Case{1, 2560}, Case{2, 768}}) {
        writeInt(QLatin1String(kMstPage), c.page);
        settle();
        ASSERT_EQ(view->currentPage(), c.page);
        EXPECT_EQ(view->scrollArea()->content()->width(), c.width) << c.page;
    }
    // isBlockPresent() takes the index counted from 0 and not the tag: index 4 is tag 120 and
    // index 6 is tag 122.
    EXPECT_TRUE(view->isBlockPresent(4));
    EXPECT_FALSE(view->isBlockPresent(6));
}

TEST_F(MeterScreenRack, ContentWidthsWithoutTheFifthInputBlock)
{
    View_ServiceMeter* view = open(at(1));
    ASSERT_NE(view, nullptr);
    // Nine blocks are left, one fewer than on the QZ6: 9 * 256 = 2304 here and 9 * 768 = 6912 on
    // x1. The blocks after the gap move up, so no empty slot remains.
    EXPECT_EQ(view->scrollArea()->content()->width(), 2304);
    writeInt(QLatin1String(kMstPage), 0);
    settle();
    EXPECT_EQ(view->scrollArea()->content()->width(), 6912);
    EXPECT_FALSE(view->isBlockPresent(4));
    EXPECT_EQ(blockButton(view, 0, 120), nullptr);
}

TEST_F(MeterScreenQZ2, TheDefaultBlockIsAbsentSoTheOffsetStays)
{
    // With page 0 in memory first, the opening argument is a real change of page, and no block is
    // named, so the view has to fall back on its default.
    writeInt(QLatin1String(kMstPage), 0);
    View_ServiceMeter* view = open(at(1));
    ASSERT_NE(view, nullptr);
    // 116 + 9 / 2 = 120: the fifth input block, which the QZ2 lacks.
    EXPECT_EQ(view->scrollArea()->offsetValue(), 0);
    EXPECT_EQ(blockButton(view, 1, 120), nullptr);
}

TEST_F(MeterScreen, MeteringPointsFromThePullDowns)
{
    writeInt(QLatin1String(kMstInput), 1);
    writeInt(QLatin1String(kMstOutput), 0);
    View_ServiceMeter* view = open(at(0));
    ASSERT_NE(view, nullptr);
    UIWidgets::PAButton* input = tagged(view, View_ServiceMeter::kTagInputPoint);
    UIWidgets::PAButton* output = tagged(view, View_ServiceMeter::kTagOutputPoint);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    // Row 1 of the input pull-down is point 23 and row 0 is point 2. For the output, row 2 is
    // point 25 and row 1 is again 23.
    EXPECT_EQ(view->inputPoint(), 23);
    EXPECT_EQ(input->text(), QStringLiteral("PRE FADER"));
    EXPECT_EQ(output->text(), QStringLiteral("PRE EQ"));

    tap(input);
    ASSERT_NE(view->inputPopup(), nullptr);
    EXPECT_EQ(view->inputPopup()->items(),
              (QStringList{QStringLiteral("PRE HPF"), QStringLiteral("PRE FADER"), QStringLiteral("POST ON")}));
    choose(view->inputPopup(), 0);
    EXPECT_EQ(read(QLatin1String(kMstInput)), 0);
    EXPECT_EQ(view->inputPoint(), 2);
    EXPECT_EQ(input->text(), QStringLiteral("PRE HPF"));

    tap(output);
    choose(view->outputPopup(), 2);
    EXPECT_EQ(read(QLatin1String(kMstOutput)), 2);
    EXPECT_EQ(view->outputPoint(), 25);
    EXPECT_EQ(output->text(), QStringLiteral("POST ON"));
    // A change in the memory relabels the button as well.
    writeInt(QLatin1String(kMstOutput), 1);
    settle();
    EXPECT_EQ(view->outputPoint(), 23);
    EXPECT_EQ(output->text(), QStringLiteral("PRE FADER"));
}

TEST_F(MeterScreen, NamesColoursAndFaderMarkersFollowTheMemory)
{
    // These two values are written before the view opens and so test the first reading of the
    // memory; the writes further down test the updates while it is open.
    writeText(QStringLiteral("/Mixing/InputChannel:2/Label:0/Name:0"), "Kick");
    writeText(QStringLiteral("/Mixing/Matrix:1/Label:0/Color:0"), "Red");
    View_ServiceMeter* view = open(at(0));
    ASSERT_NE(view, nullptr);
    const ZORVAN::MeterChannelRecords& records = view->channelRecords();
    // Records are found by kind and index. Input channel 2 is of kind 3 and input channel 35 of
    // kind 4, and the second keeps its full channel number as index instead of starting again from
    // 0.
    EXPECT_EQ(records.find(3, 2)->name, QStringLiteral("Kick"));
    QColor red;
    // The expected colour comes from the resource lookup by name, so the test does not depend on
    // the actual shade.
    ASSERT_EQ(ZORVAN::getChannelColor(red, QStringLiteral("Red"), 0), 0u);
    EXPECT_EQ(records.find(14, 1)->colour, red);

    writeText(QStringLiteral("/Mixing/InputChannel:2/Label:0/Name:0"), "Snare");
    writeText(QStringLiteral("/Mixing/InputChannel:35/Label:0/Color:0"), "Blue");
    writeText(QStringLiteral("/Mixing/Matrix:1/Label:0/Color:0"), "Green");
    settle();
    EXPECT_EQ(records.find(3, 2)->name, QStringLiteral("Snare"));
    QColor blue;
    ASSERT_EQ(ZORVAN::getChannelColor(blue, QStringLiteral("Blue"), 0), 0u);
    EXPECT_EQ(records.find(4, 35)->colour, blue);
    EXPECT_NE(records.find(14, 1)->colour, red);

    // Fader levels of every kind, the stereo inputs' and FX returns' written
    // without the fader's index, and the monitor's for both its meters.
    struct Case {
        const char* address;
        int kind, index;
    };
    const Case cases[] = {
        {"/Mixing/InputChannel:4/Fader:0/Level:0", 3, 4}, {"/Mixing/StInChannel:1/Fader:0/Level:0", 5, 1},
        {"/Mixing/FxRtnChannel:2/Fader:0/Level:0", 6, 2}, {"/Mixing/StMix:7/Fader:0/Level:0", 10, 7},
        {"/Mixing/Matrix:3/Fader:0/Level:0", 14, 3},      {"/Setup/Monitor:0/Level:0/Level:0", 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ModelFramework::TempModelData data;
        // Resolving the address gives access to the parameter's own nominal and minimum values, so
        // one loop serves faders whose ranges may differ.
        ASSERT_EQ(view->resolveParameter(data, QLatin1String(c.address)), 0u);
        ASSERT_TRUE(data.isValid());
        HResult r = 0;
        const HVariant nominal = data.getNominal(&r);
        ASSERT_FALSE(hlib_failed(r));
        write(QLatin1String(c.address), nominal);
        settle();
        // The pointer is used again after the second write, so this relies on the view updating
        // the record in place and not replacing it.
        const ZORVAN::MeterChannelRecord* record = records.find(c.kind, c.index);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->atNominal);
        const int atNominal = record->faderPosition;
        EXPECT_GT(atNominal, 100);
        write(QLatin1String(c.address), data.getMinimum());
        settle();
        EXPECT_FALSE(record->atNominal);
        EXPECT_EQ(record->faderPosition, 0);
    }
    // The last case left the monitor level at its minimum. The record with index 0 has no address
    // of its own in the table and must have followed the same level down.
    EXPECT_EQ(records.find(11, 0)->faderPosition, 0);
}

TEST_F(MeterScreen, RefreshesWhileOpenOnly)
{
    View_ServiceMeter* view = open(at(2));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->ticker(), nullptr);
    EXPECT_TRUE(view->ticker()->isActive());
    // The spy is connected before the level changes, and wait() runs the event loop until a pass
    // is signalled or 20 seconds are over, in which case it returns false.
    QSignalSpy passes(view->ticker(), &ZORVAN::ZorvanMeterTicker::passed);
    (void)ZORVAN::ZorvanMeterPool::getInstance().setLevelValue(1, 3, 100, false);
    ASSERT_TRUE(passes.wait(20000));
    gui->closeView(QStringLiteral("LayerService"), QString(), false);
    settle();
    // The view object is still there after closing, so its ticker can be asked directly whether it
    // has stopped.
    EXPECT_FALSE(view->ticker()->isActive());
    EXPECT_EQ(read(QLatin1String(View_ServiceMeter::kServicesAddress)), 0);
}

}  // namespace

// The selected channel's gate page on the QZ6 memory with the editor's
// layers: controls for input channels only, meters of the pair with the
// mark beside the left one, the default threshold's mark inside the scale,
// the on button's pressed face, the menu and the focus.
#include "selch_pages_test_support.h"

#include "Main/View_SelChGate.h"
#include "Widget_GateCurve.h"
#include "Widget_Meter.h"
#include "Widget_Slider.h"

#include "ZorvanCopyBuffer.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"

namespace {

using namespace ZORVAN;

// Opens the real gate page over recorded neighbours and checks that it follows the memory and the
// selected channel. Tests call openOn first, which selects the channel, opens the page and keeps
// the pointer the later checks use. From there they change the memory with writeAt, select another
// channel or use the mouse and menu, and compare the page's meters, threshold mark, labels and
// button faces, or the memory, with the expected result. Several tests change the channel or a
// value while the page stays open, so they cover live updates as well as the opening.
class GatePage : public SelChPagesTest::PagesFixture {
protected:
    void SetUp() override
    {
        SelChPagesTest::PagesFixture::SetUp();
        screen->add<View_SelChGate>("LayerMain", "View_SelChGate");
        recordPagesBut({"View_SelChGate"});
        show();
    }
    // Expects with EXPECT because a function that returns a value cannot use ASSERT; callers test
    // the pointer for null.
    View_SelChGate* openOn(const ZorvanChInfo& ch)
    {
        channel = ch;
        select(ch);
        EXPECT_FALSE(hlib_failed(open("View_SelChGate")));
        settle();
        page = screen->view<View_SelChGate>("View_SelChGate");
        return page;
    }

    ZorvanChInfo channel;
    View_SelChGate* page = nullptr;
};

// The pair is 10 and 11 with 11 selected. The left meter takes the lower channel whichever one is
// selected, while the reduction meter stays on the selected channel, 11.
TEST_F(GatePage, APairedInputShowsThePairsMetersAndTheMarkBesideTheLeftOne)
{
    pair(ZorvanChInfo(ZorvanChInfo::kInput, 11), ZorvanChInfo(ZorvanChInfo::kInput, 10));
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 11)), nullptr);
    const DynamicsPage::Meters& m = page->meters();
    // All seven meters must exist before any is used, since the checks below go straight through
    // the pointers.
    ASSERT_TRUE(m.inMono && m.inLeft && m.inRight && m.reduction && m.outMono && m.outLeft && m.outRight);
    EXPECT_TRUE(page->isPaired());
    EXPECT_TRUE(m.inLeft->isVisibleTo(page));
    EXPECT_FALSE(m.inMono->isVisibleTo(page));
    EXPECT_EQ(m.inLeft->accessor().element, 10u);
    EXPECT_EQ(m.inRight->accessor().element, 11u);
    EXPECT_EQ(m.reduction->accessor().element, 11u);
    for (Widget_Meter* meter : {m.inLeft, m.reduction, m.outLeft}) {
        EXPECT_EQ(meter->accessor().meterType, 0);
    }
    EXPECT_EQ(m.inLeft->accessor().meterPoint, 6);
    EXPECT_EQ(m.reduction->accessor().meterPoint, 15);
    EXPECT_EQ(m.outRight->accessor().meterPoint, 17);
    QWidget* mark = page->widgetByTag(View_SelChGate::kTagThresholdMark);
    ASSERT_NE(mark, nullptr);
    // The mark stands 12 pixels left of whichever input meter is showing, so it has to move when
    // the page changes between the left and the mono meter.
    EXPECT_EQ(mark->x(), m.inLeft->x() - 12);

    // Unpaired: the mono meters, the mark beside them.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 3));
    // Only the selection changed; the page was not opened again, so it must swap its meters and
    // move the mark while open.
    EXPECT_TRUE(m.inMono->isVisibleTo(page));
    EXPECT_FALSE(m.inLeft->isVisibleTo(page));
    EXPECT_EQ(m.inMono->accessor().element, 3u);
    EXPECT_EQ(mark->x(), m.inMono->x() - 12);
}

// The time values read with their unit: milliseconds below a second,
// seconds above.
TEST_F(GatePage, TimeValuesShowTheirUnit)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 4);
    ASSERT_NE(openOn(in), nullptr);
    struct Shown {
        const char* label;
        const char* address;
        std::int32_t value;
        const char* text;
    };
    // Attack is stored in milliseconds but hold and decay in microseconds: 5 reads 5ms, 20 reads
    // 0.02ms, 296000 reads 296ms and 1960000 reads 1.96s.
    for (const Shown s : {Shown{"ValueAttack", "/Gate:0/Bank:0/Gate:0/Attack:0", 5, "5ms"},
                          Shown{"ValueHold", "/Gate:0/Bank:0/Gate:0/Hold:0", 20, "0.02ms"},
                          Shown{"ValueHold", "/Gate:0/Bank:0/Gate:0/Hold:0", 1960000, "1.96s"},
                          Shown{"ValueDecay", "/Gate:0/Bank:0/Gate:0/Decay:0", 296000, "296ms"},
                          Shown{"ValueDecay", "/Gate:0/Bank:0/Gate:0/Decay:0", 1200000, "1.20s"}}) {
        SCOPED_TRACE(s.text);
        auto* label = page->findChild<UIWidgets::PALabel*>(QLatin1String(s.label));
        ASSERT_NE(label, nullptr);
        writeAt(in, s.address, s.value);
        EXPECT_EQ(label->displayText(), QLatin1String(s.text));
    }
}

TEST_F(GatePage, TheDefaultThresholdMarksAnIndexInsideTheScale)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 4);
    ASSERT_NE(openOn(in), nullptr);
    ModelFramework::IModelData* threshold = page->modelData(View_SelChGate::kSlotThreshold);
    ASSERT_NE(threshold, nullptr);
    // Thresholds are stored in hundredths of a decibel, so the default of -7200 is -72 dB. It is
    // written explicitly so that the mark is placed from a known value.
    writeAt(in, "/Gate:0/Bank:0/Gate:0/Threshold:0", threshold->getDefault().toInt());
    EXPECT_EQ(threshold->getDefault().toInt(), -7200);  // the model data's default
    const MeterStyle& scale = Widget_Meter::getMeterScale(View_SelChGate::kMarkScale);
    const Widget_Meter* meter = page->meters().inMono;
    QWidget* mark = page->widgetByTag(View_SelChGate::kTagThresholdMark);
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge below
    // the meter.
    const int bottom = meter->geometry().bottom() + 1;
    // The index is 126 plus the decibels: -72 dB gives 54, and the -35 dB below gives 91, the same
    // as 127 - 36. The positions count upwards from the meter's foot, hence the subtraction.
    EXPECT_EQ(mark->y(), bottom - 5 - scale.positions[126 - 72]);
    EXPECT_GE(mark->y(), meter->y());
    EXPECT_LE(mark->y(), bottom);
    // -35 dB: index n - 36.
    writeAt(in, "/Gate:0/Bank:0/Gate:0/Threshold:0", -3500);
    EXPECT_EQ(mark->y(), bottom - 5 - scale.positions[127 - 36]);
}

// The face is looked up by the button's current state, which follows the memory: 1 gives the
// pressed picture of the on face, and after the click has written 0, that of the off face.
TEST_F(GatePage, TheOnButtonShowsThePressedFaceOfItsState)
{
    const ZorvanChInfo in(ZorvanChInfo::kInput, 1);
    ASSERT_NE(openOn(in), nullptr);
    auto* on = page->findChild<UIWidgets::PAButton*>(QStringLiteral("GateOn"));
    ASSERT_NE(on, nullptr);
    writeAt(in, "/Gate:0/On:0", 1);
    ASSERT_EQ(on->state(), 1);
    EXPECT_STREQ(on->stateFaceAt(on->state())->face.backgroundHandled, ":/GateComp/gate_bt_on_handled");
    QTest::mouseClick(on, Qt::LeftButton);
    deliver();
    EXPECT_EQ(readAt(in, "/Gate:0/On:0"), 0);
    EXPECT_STREQ(on->stateFaceAt(on->state())->face.backgroundHandled, ":/GateComp/gate_bt_off_handled");
    QString title;
    ASSERT_EQ(page->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("GATE"));
    EXPECT_TRUE(page->curve()->isVisibleTo(page));
}

TEST_F(GatePage, PasteAndCompareNeedAGateCopyThatFits)
{
    const ZorvanChInfo from(ZorvanChInfo::kInput, 5);
    ASSERT_NE(openOn(from), nullptr);
    // Kind 7 doesn't fit the gate, whose kind is 6 as seen in the confirmation below. This copy is
    // made past the page, so the menu must be refreshed by hand; menuCopy() needs no such call.
    ASSERT_FALSE(hlib_failed(ZorvanCopyBuffer::copy(7, from)));  // a compressor
    (void)page->refreshMenuState();
    EXPECT_FALSE(page->contextMenu()->item(View_SelChGate::kMenuPaste)->enabled);
    EXPECT_FALSE(page->contextMenu()->item(View_SelChGate::kMenuCompare)->enabled);
    writeAt(from, "/Gate:0/Bank:0/Gate:0/Threshold:0", -4000);
    page->menuCopy();
    EXPECT_EQ(warnings->texts["WMID_MENU_COPY"], "Gate Parameters Copied");
    EXPECT_TRUE(page->contextMenu()->item(View_SelChGate::kMenuPaste)->enabled);
    EXPECT_TRUE(page->contextMenu()->item(View_SelChGate::kMenuCompare)->enabled);

    const ZorvanChInfo to(ZorvanChInfo::kInput, 6);
    // The target starts at -1000, different from the copied -4000, so that the paste can be seen
    // in the memory.
    writeAt(to, "/Gate:0/Bank:0/Gate:0/Threshold:0", -1000);
    ASSERT_NE(openOn(to), nullptr);
    page->menuPaste();
    deliver();
    EXPECT_EQ(readAt(to, "/Gate:0/Bank:0/Gate:0/Threshold:0"), -4000);
    writeAt(to, "/Gate:0/Bank:0/Gate:0/Threshold:0", -2000);
    // Compare swaps the channel with the buffer: the -2000 just written goes out and the copied
    // -4000 comes back. Only the channel's side is checked.
    page->menuCompare();
    deliver();
    EXPECT_EQ(readAt(to, "/Gate:0/Bank:0/Gate:0/Threshold:0"), -4000);
    EXPECT_EQ(warnings->texts["WMID_MENU_COMPARE"], "Gate Parameters Swapped with Copy Buffer.");
    page->menuDefault();
    settle();
    const auto& asked = ZgTest::viewLogs()[QStringLiteral("View_ConfirmReturnDefaultChSetting")].opened;
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value(QStringLiteral("_ViewName")).toString(), QStringLiteral("View_SelChGate"));
    EXPECT_EQ(asked[0].value(QStringLiteral("_CopyType")).toInt(), 6);
}

TEST_F(GatePage, TheThresholdSliderTakesTheFocusOnlyWhileThePageIsInFront)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 7)), nullptr);
    auto* threshold = page->findChild<Widget_Slider*>(QStringLiteral("Gate_SliderThreshold"));
    ASSERT_NE(threshold, nullptr);
    EXPECT_TRUE(threshold->hasFocus());
    auto* range = page->findChild<Widget_Slider*>(QStringLiteral("SliderRange"));
    // Focus is moved off the threshold first, so that the last check can tell a refused
    // focusFirstWidget() from one that took the focus.
    range->setFocus(Qt::OtherFocusReason);
    (void)open("View_ChView");
    settle();
    ASSERT_FALSE(page->isCurrentView());
    EXPECT_EQ(page->focusFirstWidget(), 0x80000000u);
    EXPECT_FALSE(threshold->hasFocus());
}

TEST_F(GatePage, AChannelWithoutAGateHidesTheControls)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 0)), nullptr);
    select(ZorvanChInfo(ZorvanChInfo::kMix, 0));
    // Direct children are enough, since hiding a widget hides all that lies inside it.
    for (UIWidgets::PAWidget* w : page->findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        EXPECT_FALSE(w->isVisibleTo(page)) << qPrintable(w->objectName());
    }
    // Beyond hiding its controls, the gate page must also have left the main layer once a mix
    // channel is selected.
    EXPECT_NE(layerView("LayerMain"), QStringLiteral("View_SelChGate"));
}

}  // namespace

// The strip row under the console screen as a user reaches channels 9 to
// 40: INPUT pressed again pages by eight, the scroll bar shows when the bank
// is wider than the row, a short drag settles on a page, sixteen strips fit
// the 841-pixel row, and the wheel over a fader steps that fader.

#include "frame_test_support.h"

#include "Strip/widget_EditorChNamePlate.h"
#include "Strip/widget_EditorChStrip.h"
#include "Strip/widget_EditorChStripSlider.h"
#include "Strip/widget_EditorChStripUnit.h"
#include "Strip/widget_EditorLabelTextBox.h"
#include "Views/view_EditorChStrip.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorWindow.h"

#include "Widget_FaderOnButton.h"
#include "Widget_ScrollBar.h"

#include "ZorvanChStripCollection.h"
#include "gui_PALabel.h"
#include "gui_ResourceCache.h"
#include "gui_PAButton.h"
#include "gui_View.h"

#include <QGraphicsProxyWidget>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <cstring>

namespace {

using ZORVAN::ZorvanChInfo;

class StripRow : public FrameTest::EditorFixture {
protected:
    void SetUp() override
    {
        // The strips' pictures (the fader knobs) come from the resource tree.
        ASSERT_EQ(pictures.result, 0u);
        FrameTest::EditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NE(gui->getChStripCollection(), nullptr);
        (void)gui->openRunModeViews(1);
        deliver();
        // Shown and active, so that focus moves as on the desktop.
        gui->mainWindow()->show();
        gui->mainWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(gui->mainWindow()));
        UIWidgets::ViewHolder* h = gui->viewHolder(QStringLiteral("View_EditorChStrip"));
        row = h != nullptr ? dynamic_cast<ZORVAN::View_EditorChStrip*>(h->view()) : nullptr;
        ASSERT_NE(row, nullptr);
        write("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0", HVariant(static_cast<std::uint8_t>(0)));
        write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(ZorvanChInfo(ZorvanChInfo::kInput, 0).encode()));
    }
    void followBank()
    {
        deliver();
        (void)FaderBank::DCAChList::getInstance().update();
        QCoreApplication::processEvents();
    }
    void selectBank(std::int32_t bank)
    {
        write("/ConsoleSetup/FaderBank:0/SelectedBank:0", HVariant(static_cast<std::uint8_t>(bank)));
        followBank();
    }
    void pressInput()
    {
        ASSERT_TRUE(row->watchInputKey());
        QTest::mouseClick(row->inputKey(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        followBank();
    }
    // 1-based numbers of the first and last strips wholly inside the row.
    std::pair<int, int> visibleStrips() const
    {
        const ZORVAN::Widget_EditorChStripUnit* unit = row->mainUnit();
        const int o = unit->scrollArea()->offsetValue();
        int first = 0;
        int last = 0;
        for (std::size_t i = 0; i < unit->strips().size(); ++i) {
            const int x = unit->strips()[i]->x() - o;
            if (x >= 0 && x + 50 <= unit->width()) {
                first = first == 0 ? static_cast<int>(i) + 1 : first;
                last = static_cast<int>(i) + 1;
            }
        }
        return {first, last};
    }

    ZORVAN::View_EditorChStrip* row = nullptr;
    FrameTest::FramePictures pictures;
};

TEST_F(StripRow, InputPressedAgainPagesByEightAndWrapsAfterTheLastPage)
{
    selectBank(3);
    pressInput();
    EXPECT_EQ(read("/ConsoleSetup/FaderBank:0/SelectedBank:0"), 0);
    ASSERT_EQ(row->mainUnit()->strips().size(), 40u);
    EXPECT_EQ(visibleStrips(), std::make_pair(1, 16));

    pressInput();
    EXPECT_EQ(visibleStrips().first, 9);
    EXPECT_GE(visibleStrips().second, 16);
    pressInput();
    EXPECT_EQ(visibleStrips().first, 17);
    EXPECT_GE(visibleStrips().second, 24);
    pressInput();
    EXPECT_EQ(visibleStrips(), std::make_pair(25, 40));
    pressInput();
    EXPECT_EQ(visibleStrips(), std::make_pair(1, 16));

    // From another bank the first press only selects the input bank.
    selectBank(2);
    pressInput();
    EXPECT_EQ(read("/ConsoleSetup/FaderBank:0/SelectedBank:0"), 0);
    EXPECT_EQ(visibleStrips().first, 1);
}

TEST_F(StripRow, SixteenStripsFitTheRowAndTheScrollBarShowsForWiderBanks)
{
    selectBank(0);
    ZORVAN::Widget_EditorChStripUnit* unit = row->mainUnit();
    EXPECT_EQ(unit->width(), row->width());
    EXPECT_EQ(visibleStrips(), std::make_pair(1, 16));
    // Strip 16 ends inside the row, clear of the master section beside it.
    const ZORVAN::Widget_EditorChStrip* sixteenth = unit->strips()[15];
    EXPECT_LE(sixteenth->x() + sixteenth->width(), unit->width());
    // The fades over the row's ends keep to the side margins: neither lies
    // over strip 1 or strip 16 at rest.
    const QWidget* shadeLeft = unit->findChild<QWidget*>(QStringLiteral("chstrip_base_shade_l"));
    const QWidget* shadeRight = unit->findChild<QWidget*>(QStringLiteral("chstrip_base_shade_r"));
    ASSERT_NE(shadeLeft, nullptr);
    ASSERT_NE(shadeRight, nullptr);
    const int offset = unit->scrollArea()->offsetValue();
    EXPECT_LE(shadeLeft->geometry().right(), unit->strips()[0]->x() - offset - 1);
    EXPECT_GE(shadeRight->x(), sixteenth->x() + sixteenth->width() - offset);
    EXPECT_EQ(shadeRight->geometry().right(), unit->width() - 1);
    ASSERT_NE(unit->scrollBar(), nullptr);
    EXPECT_TRUE(unit->scrollBar()->isVisible());
    EXPECT_TRUE(unit->scrollBar()->isVisibleTo(row));
    // Its knob has a size across the bar and along it the share shown.
    EXPECT_TRUE(unit->scrollBar()->knobVisible);
    EXPECT_GT(unit->scrollBar()->knobHeight, 0);
    EXPECT_NEAR(unit->scrollBar()->knobWidth, unit->scrollBar()->width() * unit->width() / unit->content()->width(), 1);
    EXPECT_LE(unit->scrollBar()->geometry().bottom(), row->height() - 1);

    // Every fader's name column lies right of its knob's ink, whatever the
    // level: the knob never covers the name. The column may start on the
    // knob's last column, which its picture keeps clear.
    for (const ZORVAN::Widget_EditorChStrip* s : unit->strips()) {
        const ZORVAN::Widget_EditorChStripSlider* f = s->fader();
        EXPECT_GE(f->nameColumn().left(), f->knobRect().right());
        // Read from the tree itself: the picture cache keeps a picture it
        // could not read in an earlier test as missing.
        const QImage knob(f->knobPath());
        ASSERT_EQ(knob.size(), f->knobRect().size()) << f->knobPath().toStdString();
        for (int x = f->nameColumn().left() - f->knobRect().left(); x < knob.width(); ++x) {
            for (int y = 0; y < knob.height(); ++y) {
                EXPECT_EQ(qAlpha(knob.pixel(x, y)), 0) << f->knobPath().toStdString() << " at " << x << "," << y;
            }
        }
        EXPECT_LE(f->nameColumn().right(), f->width() - 1);
        EXPECT_GE(f->nameColumn().width(), 10);
    }

    // The group bank's member strips (24) scroll beside the DCA masters.
    selectBank(3);
    EXPECT_TRUE(row->mainUnit()->scrollBar()->isVisible());
    EXPECT_EQ(ZORVAN::Widget_EditorChStripUnit::fittedMargin(row->mainUnit()->width()), 4);
}

// A short drag ends on the nearest page of eight; so does letting go of the
// scroll bar's knob.
TEST_F(StripRow, ShortDragsAndTheScrollBarSettleOnAPage)
{
    selectBank(0);
    ZORVAN::Widget_EditorChStripUnit* unit = row->mainUnit();
    ZORVAN::widget_EditorStripScrollArea* area = unit->scrollArea();
    struct Case {
        int setTo;
        int settlesAt;
    };
    for (const Case& c : {Case{300, 424}, Case{180, 0}, Case{700, 848}}) {
        SCOPED_TRACE(c.setTo);
        area->setOffsetValue(c.setTo);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 100), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(area, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(302, 100), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(area, &release);
        EXPECT_TRUE(QTest::qWaitFor([&] { return area->offsetValue() == c.settlesAt && !area->isAnimating(); }, 20000))
            << area->offsetValue();
    }
    area->setOffsetValue(500);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(unit->scrollBar(), &release);
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->offsetValue() == 424 && !area->isAnimating(); }, 20000))
        << area->offsetValue();
}

// The pointer over a strip's fader (or its level box) and one wheel step:
// that fader moves one step, written with the strip's change tag.
TEST_F(StripRow, AWheelStepOverAFaderWritesOneStepWithTheStripsTag)
{
    selectBank(0);
    const char* level = "/Mixing/InputChannel:2/Fader:0/Level:0";
    const char* other = "/Mixing/InputChannel:5/Fader:0/Level:0";
    write(level, HVariant(static_cast<std::int32_t>(-1000)));
    write(other, HVariant(static_cast<std::int32_t>(-1000)));
    ZORVAN::Widget_EditorChStrip* strip = row->mainUnit()->strips()[2];
    ZORVAN::Widget_EditorChStrip* elsewhere = row->mainUnit()->strips()[5];
    ASSERT_EQ(strip->channel().getIndex(), 2);
    // Another fader has the focus before each pass.
    elsewhere->fader()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(elsewhere->fader()->hasFocus());

    auto readTag = [&](const char* address, std::uint8_t* tag) {
        ModelFramework::IModelData* data = nullptr;
        if (hlib_failed(gui->models().getModelDataByPath(&data, address,
                                                         static_cast<unsigned>(std::strlen(address)))) ||
            data == nullptr) {
            ADD_FAILURE() << address;
            return 0;
        }
        unsigned char writer = 0;
        const HVariant v = data->getValue(false, &writer, nullptr);
        (void)data->release();
        *tag = writer;
        return static_cast<int>(v.toInt());
    };
    for (QWidget* under : {static_cast<QWidget*>(strip->fader()), static_cast<QWidget*>(strip->valueBox())}) {
        SCOPED_TRACE(under->objectName().toStdString());
        write(level, HVariant(static_cast<std::int32_t>(-1000)));
        elsewhere->fader()->setFocus(Qt::MouseFocusReason);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(under, &enter);
        EXPECT_TRUE(strip->fader()->hasFocus());
        // Passing over draws no focus frame on the fader.
        EXPECT_FALSE(strip->faderFocusShown());
        const QPoint at = under->rect().center();
        QWheelEvent wheel(QPointF(at), QPointF(under->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &wheel);
        deliver();
        std::uint8_t tag = 0;
        // One step of the coarse table up from -10.00 dB.
        const int after = readTag(level, &tag);
        EXPECT_GT(after, -1000);
        EXPECT_LE(after, -500);
        EXPECT_EQ(tag, strip->positionCode());
        EXPECT_EQ(readTag(other, &tag), -1000);
    }
}

// The same through the main window as the desktop delivers it: the pointer
// moves over the canvas's view onto a fader and the wheel turns there.
TEST_F(StripRow, TheWheelOverAFaderInTheWindowStepsThatFader)
{
    selectBank(0);
    const char* level = "/Mixing/InputChannel:4/Fader:0/Level:0";
    write(level, HVariant(static_cast<std::int32_t>(-1000)));
    ZORVAN::Widget_EditorChStrip* strip = row->mainUnit()->strips()[4];
    ASSERT_EQ(strip->channel().getIndex(), 4);
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    ASSERT_NE(w->view(), nullptr);
    ASSERT_NE(w->canvas(), nullptr);
    QWidget* viewport = w->view()->viewport();
    QGraphicsProxyWidget* proxy = w->view()->target();
    ASSERT_NE(proxy, nullptr);
    const QPoint inCanvas = strip->fader()->mapTo(proxy->widget(), strip->fader()->rect().center());
    const QPoint at = w->view()->mapFromScene(proxy->mapToScene(QPointF(inCanvas)));
    ASSERT_EQ(w->view()->childAtScene(proxy->mapToScene(QPointF(inCanvas))), strip->fader());
    // The pointer gives focus in the active window only: the window a user
    // turns the wheel in is the active one, whatever an earlier test showed.
    w->activateWindow();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // Nor does it take focus from a text field being typed in: an earlier
    // test may have left one of the window's fields focused.
    if (QWidget* typing = QApplication::focusWidget()) {
        typing->clearFocus();
    }
    QTest::mouseMove(viewport, at - QPoint(60, 0));
    QTest::mouseMove(viewport, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->fader()->hasFocus(); }, 20000));
    QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    deliver();
    EXPECT_LT(read(level), -1000);
}

// The GROUP key's press shows the group bank and selects nothing: the
// selected channel stays (nothing for a console that follows the editor's
// selection). Its member places show the members of the DCA chosen last; the
// others, and all of them before a DCA was chosen, are empty places drawn as
// such (every part's place an empty well, no name plate), and the DCA
// masters stand beside.
TEST_F(StripRow, TheGroupKeySelectsNoChannelAndShowsEmptyPlacesAsEmpty)
{
    UIWidgets::ViewHolder* keysHolder = gui->viewHolder(QStringLiteral("View_EditorFaderBank"));
    UIWidgets::View* keys = keysHolder != nullptr ? keysHolder->view() : nullptr;
    ASSERT_NE(keys, nullptr);
    auto* group = keys->findChild<UIWidgets::PAButton*>(QStringLiteral("Button_Group"));
    ASSERT_NE(group, nullptr);
    const char* const selected = "/ConsoleSetup/Common:0/SelectedCH:0";
    const struct {
        const char* name;
        bool dca1Chosen;  // DCA 1 selected in the group bank before
        int members;      // inputs 1.. assigned to DCA 1
    } rows[] = {{"no DCA chosen yet", false, 2}, {"DCA 1 chosen, two members", true, 2}, {"DCA 1 chosen, none", true, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        for (int i = 0; i < 2; ++i) {
            const std::string a = "/Mixing/InputChannel:" + std::to_string(i) + "/DCAGroup:0/Assign:0";
            write(a.c_str(), HVariant(static_cast<std::uint32_t>(i < r.members ? 1 : 0)));
        }
        if (r.dca1Chosen) {
            selectBank(3);
            write(selected, HVariant(ZorvanChInfo(ZorvanChInfo::kDCA, 0).encode()));
        }
        selectBank(0);
        const std::uint32_t before = ZorvanChInfo(ZorvanChInfo::kInput, 4).encode();
        write(selected, HVariant(before));
        followBank();
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        followBank();
        EXPECT_EQ(read("/ConsoleSetup/FaderBank:0/SelectedBank:0"), 3);
        EXPECT_EQ(static_cast<std::uint32_t>(read(selected)), before);
        ASSERT_TRUE(row->dcaUnit()->isVisible());
        const std::vector<ZORVAN::Widget_EditorChStrip*>& members = row->mainUnit()->strips();
        ASSERT_FALSE(members.empty());
        const int shown = r.dca1Chosen ? r.members : 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            SCOPED_TRACE(i);
            const ZORVAN::Widget_EditorChStrip* s = members[i];
            if (static_cast<int>(i) < shown) {
                EXPECT_EQ(s->channel().getKind(), ZorvanChInfo::kInput);
                EXPECT_EQ(s->channel().getIndex(), static_cast<int>(i));
                ASSERT_NE(s->namePlate(), nullptr);
                EXPECT_TRUE(s->namePlate()->isVisibleTo(row));
                continue;
            }
            EXPECT_FALSE(s->hasChannel());
            EXPECT_EQ(s->namePlate(), nullptr);
            ASSERT_NE(s->placeholder(), nullptr);
            for (const QWidget* part : {static_cast<const QWidget*>(s->onButton()),
                                        static_cast<const QWidget*>(s->valueBox()),
                                        static_cast<const QWidget*>(s->fader()),
                                        static_cast<const QWidget*>(s->cueButton()),
                                        static_cast<const QWidget*>(s->placeholder())}) {
                EXPECT_TRUE(part->isVisibleTo(row)) << part->objectName().toStdString();
                EXPECT_TRUE(s->rect().contains(part->geometry())) << part->objectName().toStdString();
            }
            EXPECT_TRUE(s->valueBox()->text().isEmpty());
        }
        const std::vector<ZORVAN::Widget_EditorChStrip*>& masters = row->dcaUnit()->strips();
        ASSERT_EQ(masters.size(), 8u);
        for (std::size_t i = 0; i < masters.size(); ++i) {
            EXPECT_EQ(masters[i]->channel().getKind(), ZorvanChInfo::kDCA);
            EXPECT_EQ(masters[i]->channel().getIndex(), static_cast<int>(i));
        }
    }
}

}  // namespace

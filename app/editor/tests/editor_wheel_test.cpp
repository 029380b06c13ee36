// The mouse wheel over the console screen in the main window: the knob or
// value box under the pointer takes the step (focused on the way), one step
// of its parameter as the console's encoder makes it; over a place that takes
// no steps the wheel writes nothing, whatever holds the focus.

#include "frame_test_support.h"

#include "Main/View_SelChView.h"
#include "SelChModule/Widget_ModuleThumbInput.h"
#include "SelChModule/Widget_ParameterLabel.h"
#include "ZorvanClientWindow.h"
#include "ZorvanGUISystem.h"
#include "ZorvanEditorWindow.h"

#include "gui_PanelEvents.h"
#include "gui_View.h"

#include <QGraphicsProxyWidget>
#include <QTest>
#include <QWheelEvent>

namespace {

using ZORVAN::ZorvanChInfo;

constexpr const char* kHeadAmpGain = "/Processing/BuiltIn:0/InputPort:0/HeadAmp:0/Gain:0";
constexpr const char* kCompThreshold = "/Mixing/InputChannel:0/Comp:0/Bank:0/Compressor:0/Threshold:0";
constexpr const char* kGateThreshold = "/Mixing/InputChannel:0/Gate:0/Bank:0/Gate:0/Threshold:0";

class ConsoleWheel : public FrameTest::EditorFixture {
protected:
    void SetUp() override
    {
        FrameTest::EditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        (void)gui->openRunModeViews(1);
        deliver();
        // Shown and active, so that focus moves as on the desktop.
        gui->mainWindow()->show();
        gui->mainWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(gui->mainWindow()));
        write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(ZorvanChInfo(ZorvanChInfo::kInput, 0).encode()));
        write("/StaticSetup/Preference:0/HomeKey:0/Mode:0", HVariant(std::uint32_t(3)));
        // The editor may step the head amplifier of the channel's port.
        write("/Setup/HAControl:0/On:0", HVariant(std::uint32_t(1)));
        ASSERT_EQ(gui->openView(QStringLiteral("View_SelChView"), QVariantMap(), false), 0u);
        deliver();
        UIWidgets::ViewHolder* holder = gui->viewHolder(QStringLiteral("View_SelChView"));
        view = holder != nullptr ? qobject_cast<ZORVAN::View_SelChView*>(holder->view()) : nullptr;
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible());
    }
    // One wheel notch at a point of a widget of the canvas, as the desktop
    // delivers it: to the view's viewport, at the point the canvas is drawn.
    void wheelAt(QWidget* widget, const QPoint& point, int notch)
    {
        ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
        QGraphicsProxyWidget* proxy = w->view()->target();
        QWidget* viewport = w->view()->viewport();
        const QPoint inCanvas = widget->mapTo(proxy->widget(), point);
        const QPoint at = w->view()->mapFromScene(proxy->mapToScene(QPointF(inCanvas)));
        QTest::mouseMove(viewport, at);
        QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notch),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        (void)QApplication::sendEvent(viewport, &wheel);
        deliver();
    }
    HVariant value(const char* address) { return gui->readParameter(address); }

    ZORVAN::View_SelChView* view = nullptr;
};

// Over the head-amp gain knob and over the compressor's threshold box, with
// the focus left on another value box: the one under the pointer moves by
// exactly the step the encoder makes, and the focused one stays.
TEST_F(ConsoleWheel, AStepOverAKnobOrValueBoxWritesOneStepOfItsParameter)
{
    auto* gain = view->findChild<ZORVAN::Widget_ModuleThumbHAGain*>();
    auto* threshold = view->findChild<ZORVAN::Widget_ParameterLabel*>(
        QStringLiteral("Widget_SelChModuleComp_THRESH"));
    auto* elsewhere = view->findChild<ZORVAN::Widget_ParameterLabel*>(
        QStringLiteral("Widget_SelChModuleGate_THRESH"));
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(threshold, nullptr);
    ASSERT_NE(elsewhere, nullptr);
    struct Row {
        const char* name;
        UIWidgets::PAWidget* widget;
        const char* address;
        HVariant start;
    };
    const Row rows[] = {
        {"head-amp gain knob", gain, kHeadAmpGain, HVariant(std::int32_t(2000))},
        {"compressor threshold box", threshold, kCompThreshold, HVariant(std::int32_t(-2000))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.widget->isVisible());
        // The step the console's encoder makes from the start value.
        write(row.address, row.start);
        UIWidgets::HUIEncoderEvent turn(UIWidgets::PanelId(ZORVAN::ZorvanGUISystem::kEncoderId), 1, 1, false);
        ASSERT_TRUE(row.widget->panelEncoderEvent(&turn));
        deliver();
        const HVariant stepped = value(row.address);
        ASSERT_NE(stepped.toInt(), row.start.toInt());

        write(row.address, row.start);
        const HVariant other = value(kGateThreshold);
        elsewhere->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(elsewhere->hasFocus());
        wheelAt(row.widget, row.widget->rect().center(), 1);
        EXPECT_EQ(value(row.address).toInt(), stepped.toInt());
        EXPECT_EQ(value(kGateThreshold).toInt(), other.toInt());
    }
}

// Over the bare surface of the screen: no parameter changes, not even the
// one of the value box that holds the focus.
TEST_F(ConsoleWheel, AStepOverAnEmptyPlaceWritesNothing)
{
    auto* focused = view->findChild<ZORVAN::Widget_ParameterLabel*>(QStringLiteral("Widget_SelChModuleComp_THRESH"));
    ASSERT_NE(focused, nullptr);
    // A point of the view with no widget of its own.
    QPoint empty(-1, -1);
    for (int y = 5; y < view->height() && empty.x() < 0; y += 5) {
        for (int x = 5; x < view->width(); x += 5) {
            if (view->childAt(QPoint(x, y)) == nullptr) {
                empty = QPoint(x, y);
                break;
            }
        }
    }
    ASSERT_GE(empty.x(), 0) << "no bare place on the screen";
    write(kCompThreshold, HVariant(std::int32_t(-2000)));
    write(kHeadAmpGain, HVariant(std::int32_t(2000)));
    focused->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(focused->hasFocus());
    for (int notch : {1, -1, 3}) {
        SCOPED_TRACE(notch);
        wheelAt(view, empty, notch);
        EXPECT_EQ(value(kCompThreshold).toInt(), -2000);
        EXPECT_EQ(value(kHeadAmpGain).toInt(), 2000);
    }
}

}  // namespace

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
#include "gui_WheelStep.h"

#include <QGraphicsProxyWidget>
#include <QTest>
#include <QWheelEvent>

#include <map>
#include <string>
#include <vector>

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
    void wheelAt(QWidget* widget, const QPoint& point, int notch, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
        QGraphicsProxyWidget* proxy = w->view()->target();
        QWidget* viewport = w->view()->viewport();
        const QPoint inCanvas = widget->mapTo(proxy->widget(), point);
        const QPoint at = w->view()->mapFromScene(proxy->mapToScene(QPointF(inCanvas)));
        QTest::mouseMove(viewport, at);
        QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notch),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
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

// The widget drawn topmost at point (in root), whether or not it lets the
// mouse through to a parent that does the hit testing (the EQ handles).
QWidget* wheelTopmostAt(QWidget* root, const QPoint& point)
{
    const QObjectList& children = root->children();
    for (int i = children.size() - 1; i >= 0; --i) {
        auto* child = qobject_cast<QWidget*>(children.at(i));
        if (child == nullptr || child->isWindow() || !child->isVisible() || !child->geometry().contains(point)) {
            continue;
        }
        return wheelTopmostAt(child, point - child->pos());
    }
    return root;
}

// What a page shows bound: every slot of every parameter-bound widget of
// the view (the view's own included), by address. Widgets that follow the
// focused control rebind their slots; an address counts only where it is
// bound before and after.
struct WheelSnapshot {
    std::map<std::string, std::pair<ModelFramework::IModelData*, HVariant>> values;
    static WheelSnapshot of(QWidget* view)
    {
        WheelSnapshot s;
        QList<UIWidgets::PAWidget*> widgets = view->findChildren<UIWidgets::PAWidget*>();
        if (auto* own = qobject_cast<UIWidgets::PAWidget*>(view)) {
            widgets.prepend(own);
        }
        for (UIWidgets::PAWidget* w : widgets) {
            for (std::uint32_t i = 0; i < w->slotCount(); ++i) {
                ModelFramework::IModelData* data = w->modelData(i);
                const char* address = data != nullptr ? data->getAddress() : nullptr;
                if (address != nullptr) {
                    s.values[address] = {data, data->getValue()};
                }
            }
        }
        return s;
    }
    // The addresses whose value moved since before, with how far:
    // "address+delta" texts.
    std::vector<std::string> changesFrom(const WheelSnapshot& before) const
    {
        std::vector<std::string> out;
        for (const auto& entry : values) {
            const auto then = before.values.find(entry.first);
            if (then == before.values.end()) {
                continue;
            }
            const HVariant& a = entry.second.second;
            const HVariant& b = then->second.second;
            if (a.toInt() != b.toInt() || a.toFloat() != b.toFloat()) {
                const double delta = a.toInt() != b.toInt() ? double(a.toInt()) - double(b.toInt())
                                                            : double(a.toFloat()) - double(b.toFloat());
                out.push_back(entry.first + (delta >= 0 ? "+" : "") + std::to_string(delta));
            }
        }
        return out;
    }
    void restore(const WheelSnapshot& now) const
    {
        for (const auto& entry : values) {
            const auto current = now.values.find(entry.first);
            if (current != now.values.end() &&
                (current->second.second.toInt() != entry.second.second.toInt() ||
                 current->second.second.toFloat() != entry.second.second.toFloat())) {
                (void)current->second.first->setValue(entry.second.second, 0);
            }
        }
    }
};

// The pages of the selected channel and the service and setting screens,
// each for a channel that has it.
struct WheelPage {
    const char* view;
    ZorvanChInfo channel;
    QVariantMap args;
};

// Every control that takes the encoder's steps takes the wheel's, on every
// page: with the control focused (as a press focuses it) one encoder step
// changes what it shows; one wheel notch over it, with the focus anywhere,
// changes exactly what the encoder's steps change until the shown value
// moves (one shown step), and so does a notch with Shift held against the
// encoder's fine steps.
TEST_F(ConsoleWheel, EveryControlThatTakesEncoderStepsTakesTheWheelOnEveryPage)
{
    const WheelPage pages[] = {
        {"View_SelChInput", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_SelChEQ", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_SelChGate", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_SelChComp", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_SelChDelay", ZorvanChInfo(ZorvanChInfo::kMatrix, 1), {}},
        {"View_SelChGEQ", ZorvanChInfo(ZorvanChInfo::kMix, 0), {}},
        {"View_SelChFx", ZorvanChInfo(ZorvanChInfo::kInput, 0), {{QStringLiteral("_FxKind"), 0}}},
        {"View_SelChSendFrom", ZorvanChInfo(ZorvanChInfo::kMix, 0), {}},
        {"View_SelChToAUX", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_SelChOutput", ZorvanChInfo(ZorvanChInfo::kMix, 0), {}},
        {"View_SelChDucker", ZorvanChInfo(ZorvanChInfo::kStIn, 0), {}},
        {"View_SelChLeveler", ZorvanChInfo(ZorvanChInfo::kStIn, 2), {}},
        {"View_ChView", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_ServiceAutoMixer", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_ServiceFadeTime", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_ServiceMonitor", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_SettingBus", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_SettingDateTime", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_ServiceScene", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_ServiceLibrary", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_ServiceMeter", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_SettingDCA", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_SettingFaderBank", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
        {"View_SettingLog", ZorvanChInfo(ZorvanChInfo::kInput, 0), {}},
    };
    int controls = 0;
    for (const WheelPage& page : pages) {
        SCOPED_TRACE(page.view);
        write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(page.channel.encode()));
        ASSERT_EQ(gui->openView(QString::fromLatin1(page.view), page.args, false), 0u);
        deliver();
        UIWidgets::ViewHolder* holder = gui->viewHolder(QString::fromLatin1(page.view));
        QWidget* screen = holder != nullptr ? holder->view() : nullptr;
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->isVisible());
        QWidget* window = screen->window();
        for (UIWidgets::PAWidget* w : screen->findChildren<UIWidgets::PAWidget*>()) {
            // Bound controls, and controls that take the focus for a value
            // their screen binds (the EQ graph's band handles).
            const bool bound = w->slotCount() > 0 && w->modelData(0) != nullptr;
            if (!w->isVisible() || !w->isEnabled() || (!bound && (w->focusPolicy() & Qt::ClickFocus) == 0)) {
                continue;
            }
            // A point of the control where nothing else lies over it, and
            // no other bound control inside it.
            QPoint at(-1, -1);
            const QRect shown = w->visibleRegion().boundingRect();
            for (int y = shown.top() + 2; y < shown.bottom() && at.x() < 0; y += 3) {
                for (int x = shown.left() + 2; x < shown.right(); x += 3) {
                    QWidget* top = wheelTopmostAt(window, w->mapTo(window, QPoint(x, y)));
                    auto* inner = qobject_cast<UIWidgets::PAWidget*>(top);
                    if ((top == w || (w->isAncestorOf(top) && (inner == nullptr || inner->slotCount() == 0))) &&
                        screen->isAncestorOf(top)) {
                        at = QPoint(x, y);
                        break;
                    }
                }
            }
            if (at.x() < 0) {
                continue;
            }
            for (bool fine : {false, true}) {
                const WheelSnapshot before = WheelSnapshot::of(screen);
                // One encoder step with the control focused.
                w->setFocus(Qt::MouseFocusReason);
                if (!w->hasFocus() && !w->isAncestorOf(QApplication::focusWidget())) {
                    break;
                }
                // Up, or down for a value at the top of its range: the
                // encoder's steps until what the screen shows changes (one
                // notch moves a control by one shown step).
                int notch = 1;
                (void)UIWidgets::stepOneShownStep(screen, [&] { (void)gui->sendEncoderTurn(notch, 1, fine); });
                deliver();
                WheelSnapshot stepped = WheelSnapshot::of(screen);
                std::vector<std::string> byEncoder = stepped.changesFrom(before);
                if (byEncoder.empty()) {
                    notch = -1;
                    (void)UIWidgets::stepOneShownStep(screen, [&] { (void)gui->sendEncoderTurn(notch, 1, fine); });
                    deliver();
                    stepped = WheelSnapshot::of(screen);
                    byEncoder = stepped.changesFrom(before);
                }
                before.restore(stepped);
                deliver();
                if (byEncoder.empty()) {
                    break;  // a control the encoder does not step
                }
                if (!fine) {
                    ++controls;
                }
                // One notch over it, the focus left on the screen itself.
                screen->setFocus(Qt::OtherFocusReason);
                deliver();
                const WheelSnapshot beforeWheel = WheelSnapshot::of(screen);
                wheelAt(w, at, notch, fine ? Qt::ShiftModifier : Qt::NoModifier);
                const WheelSnapshot wheeled = WheelSnapshot::of(screen);
                EXPECT_EQ(wheeled.changesFrom(beforeWheel), byEncoder)
                    << w->metaObject()->className() << " '" << w->objectName().toStdString() << "'"
                    << (fine ? " with Shift" : "");
                before.restore(wheeled);
                deliver();
            }
        }
        (void)gui->closeView(holder->info().layerName(), QString::fromLatin1(page.view), false);
        deliver();
    }
    EXPECT_GT(controls, 0);
}

}  // namespace

// The editor frame's small widgets and the pop-up base, offscreen on the
// QZ6 memory: the level text box, the console list cell, the progress
// indicator and the modal pop-up's input lock.

#include "frame_test_support.h"

#include "Strip/widget_EditorLabelTextBox.h"
#include "Views/view_EditorAbstractPopup.h"
#include "Views/view_EditorFace.h"
#include "Views/widget_EditorPopupConnectCell.h"
#include "Views/widget_EditorProgressIndicator.h"

#include "Keyboard/Widget_ZorvanLineEdit.h"

#include "gui_PALabel.h"
#include "gui_View.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>

namespace {

// Exercises the frame's small parts at three depths: a pop-up opened through the GUI system, the
// progress indicator and list cell built alone, and the level text box in a host widget joined to
// the GUI's models. They share the editor fixture, and events are sent directly so that the state
// can be checked right after each one. Steps that depend on a timer are polled with a limit. This
// address is what the text box is bound to; the tests write and read it to play the console's
// side.
constexpr const char* kLevel = "/Mixing/InputChannel:0/Fader:0/Level:0";

// Adds nothing to its base, so the geometry, dimming and input lock seen in the test are those of
// the abstract pop-up. The holder builds it from a view info and a parent.
class TestPopup : public ZORVAN::View_EditorAbstractPopup {
public:
    TestPopup(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::View_EditorAbstractPopup(info, parent) {}
};

using FramePopup = FrameTest::EditorFixture;

TEST_F(FramePopup, OpenDimsTheWindowAndLocksInputUntilClosed)
{
    auto* holder = new UIWidgets::DefaultViewHolder<TestPopup>(gui.get(), "LayerEditorPopup", "View_TestPopup", true);
    ASSERT_EQ(gui->addViewHolder(holder), 0u);
    ASSERT_TRUE(gui->inputEnabled());
    ASSERT_EQ(gui->openView(QStringLiteral("View_TestPopup"), QVariantMap(), false), 0u);
    // The cast names the base because TestPopup has no Q_OBJECT of its own, which qobject_cast
    // needs in its target class.
    auto* popup = qobject_cast<ZORVAN::View_EditorAbstractPopup*>(holder->view());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->geometry(), QRect(0, 0, 1280, 700));
    EXPECT_TRUE(popup->dims());
    // The lock is on the whole GUI system, not on the pop-up. It must be paired with the close at
    // the end, where input is enabled again.
    EXPECT_FALSE(gui->inputEnabled());

    // A press on the dimmed area is taken by the pop-up and does nothing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &press);
    EXPECT_TRUE(press.isAccepted());
    // Qt counts a child widget as visible only when its window is, so the pop-up is required to be
    // visible just when the main window is.
    EXPECT_TRUE(popup->isVisible() || !gui->mainWindow()->isVisible());

    // Painted: black at alpha 192 over what lies beneath.
    QImage image(popup->size(), QImage::Format_ARGB32);
    // Starts from fully transparent pixels, so the alpha read back is what the pop-up painted
    // itself. The empty render flags leave out its child widgets and the window background.
    image.fill(Qt::transparent);
    popup->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 192);
    EXPECT_EQ(qRed(image.pixel(10, 10)), 0);

    ASSERT_EQ(gui->closeView(QStringLiteral("LayerEditorPopup"), QString(), false), 0u);
    EXPECT_TRUE(gui->inputEnabled());
}

using FrameSmall = FrameTest::EditorFixture;

TEST_F(FrameSmall, ProgressIndicatorHasTwelveFramesAndASecondStartFails)
{
    ZORVAN::Widget_EditorProgressIndicator indicator;
    EXPECT_EQ(indicator.size(), QSize(44, 48));
    EXPECT_FALSE(indicator.isVisible());
    ASSERT_EQ(indicator.start(), 0u);
    EXPECT_TRUE(indicator.isRunning());
    // A second start is refused but does not disturb the first: the indicator keeps running.
    EXPECT_EQ(indicator.start(), 0x80000000u);
    EXPECT_TRUE(indicator.isRunning());
    // The first tick shows frame 1 again, then the index moves on.
    ASSERT_TRUE(EdTest::waitFor([&] { return indicator.frameIndex() == 2; }, 20000));
    EXPECT_EQ(indicator.stop(), 0u);
    EXPECT_FALSE(indicator.isRunning());
    EXPECT_FALSE(indicator.isVisible());
    // Stopping twice succeeds, unlike starting twice, so a caller may stop without asking whether
    // it runs.
    EXPECT_EQ(indicator.stop(), 0u);
}

// Mouse events sent straight to the cell, with the left button held.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos)
{
    // Qt reports the buttons held after the event, so a release of the left button carries none
    // while a press or move still carries it.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(FrameSmall, ConsoleCellTapHoldAndDragAsTheListExpectsThem)
{
    ZORVAN::Widget_EditorPopupConnectCell cell(QSize(416, 39), nullptr);
    // The tag identifies the cell in its signals: the loop below expects 4 as the first argument
    // of each pressed signal.
    cell.setTag(4);
    EXPECT_EQ(cell.objectName(), QStringLiteral("Widget_PopupConnectCell"));
    ZORVAN::EditorConsoleEntry entry;
    entry.name = QStringLiteral("FOH");
    entry.ipAddress = QStringLiteral("192.168.0.10");
    entry.sameModel = true;
    ASSERT_EQ(cell.setEntry(entry), 0u);
    auto* name = cell.findChild<UIWidgets::PALabel*>(QStringLiteral("Label_MixerName"));
    auto* address = cell.findChild<UIWidgets::PALabel*>(QStringLiteral("Label_IPAddress"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(address, nullptr);
    ASSERT_NE(cell.findChild<UIWidgets::PABase*>(QStringLiteral("Base_Status")), nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("FOH"));
    EXPECT_EQ(address->text(), QStringLiteral("192.168.0.10"));
    EXPECT_TRUE(cell.isEnabled());

    // QSignalSpy stores arguments as QVariant, so the type must be registered before a signal
    // carrying it is recorded.
    qRegisterMetaType<uint32_t>("uint32_t");  // the cell's signals carry it
    QSignalSpy pressed(&cell, &ZORVAN::Widget_EditorPopupConnectCell::pressed);
    QSignalSpy released(&cell, &ZORVAN::Widget_EditorPopupConnectCell::released);

    struct Case {
        const char* name;
        int move;       // pixels moved before the release (x)
        bool hold;      // wait past the hold time first
        int pressedAt;  // presses seen before the release
        int presses;
        int releases;
    };
    // The limit lies between 9 and 10 pixels: from x = 50, a move to 59 is still a tap and one to
    // 60 cancels it. A tap sends pressed and released together at the release; a hold sends
    // pressed first and must not send it again when let go.
    const Case cases[] = {
        {"tap", 0, false, 0, 1, 1},
        {"short move is still a tap", 9, false, 0, 1, 1},
        {"drag of ten drops the press", 10, false, 0, 0, 0},
        {"hold", 0, true, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressed.clear();
        released.clear();
        sendMouse(&cell, QEvent::MouseButtonPress, QPoint(50, 20));
        EXPECT_EQ(cell.touchState(), ZORVAN::Widget_EditorPopupConnectCell::kPressed);
        if (c.move != 0) {
            sendMouse(&cell, QEvent::MouseMove, QPoint(50 + c.move, 20));
        }
        if (c.hold) {
            // Waits for the signal itself, so the test needs no copy of the hold time.
            ASSERT_TRUE(EdTest::waitFor([&] { return pressed.count() == 1; }, 20000));
        }
        EXPECT_EQ(pressed.count(), c.pressedAt);
        sendMouse(&cell, QEvent::MouseButtonRelease, QPoint(50 + c.move, 20));
        EXPECT_EQ(pressed.count(), c.presses);
        EXPECT_EQ(released.count(), c.releases);
        // Each case must end idle, a cancelled drag too, or the next press would start from a
        // leftover state.
        EXPECT_EQ(cell.touchState(), ZORVAN::Widget_EditorPopupConnectCell::kIdle);
        for (const QList<QVariant>& call : pressed) {
            EXPECT_EQ(call.at(0).toUInt(), 4u);
        }
    }

    // Held, every move presses again.
    pressed.clear();
    sendMouse(&cell, QEvent::MouseButtonPress, QPoint(50, 20));
    ASSERT_TRUE(EdTest::waitFor([&] { return pressed.count() == 1; }, 20000));
    // This move is 30 pixels, well past the drag limit, but once the hold has been reported a move
    // no longer cancels: it raises the count from 1 to 2.
    sendMouse(&cell, QEvent::MouseMove, QPoint(80, 20));
    EXPECT_EQ(pressed.count(), 2);
    sendMouse(&cell, QEvent::MouseButtonRelease, QPoint(80, 20));

    // A console of another model cannot be chosen.
    entry.sameModel = false;
    ASSERT_EQ(cell.setEntry(entry), 0u);
    // setEntry() accepts such a console and shows it greyed out; the refusal lies in the disabled
    // cell and labels, not in the return value.
    EXPECT_FALSE(cell.isEnabled());
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(address->isEnabled());
}

class FrameLevelBox : public FrameTest::EditorFixture {
protected:
    void SetUp() override
    {
        FrameTest::EditorFixture::SetUp();
        host = std::make_unique<UIWidgets::PABase>();
        (void)host->setModels(&gui->models(), &gui->expressions());
        host->resize(200, 100);
        // Owned by the host as its Qt parent, so box is a plain pointer that must not be deleted
        // and is dangling once the host is gone.
        box = new ZORVAN::Widget_EditorLabelTextBox(host.get());
        box->setGeometry(10, 10, 60, 22);
        static const ZORVAN::EditorLabelTextBoxStyle style = {
            1, 3, "#d8d8d8", Qt::AlignCenter, kLevel, 2, ":/Editor/ChStrip/Value/chstrip_bt_value",
            ":/Editor/ChStrip/Value/chstrip_bt_value_handled", ":/Editor/ChStrip/Value/chstrip_bt_value_keyboard",
            ":/Editor/ChStrip/Value/chstrip_value_focus"};
        ASSERT_EQ(box->setStyle(style), 0u);
        host->show();
        QApplication::setActiveWindow(host.get());
        // Keyboard focus works only in the active window. Without this wait the focus checks in
        // the tests would depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // The host goes first because it holds pointers to the GUI's models and expressions, and the
    // base TearDown() destroys the GUI.
    void TearDown() override
    {
        host.reset();
        FrameTest::EditorFixture::TearDown();
    }
    std::unique_ptr<UIWidgets::PABase> host;
    ZORVAN::Widget_EditorLabelTextBox* box = nullptr;
};

TEST_F(FrameLevelBox, SecondClickOpensTheEditorAndAChangeFromElsewhereClosesIt)
{
    write(kLevel, HVariant(static_cast<std::int32_t>(-1000)));
    ASSERT_NE(box->modelData(0), nullptr);
    // The first click gives focus and leaves the editor closed; the second, on the focused box,
    // opens it.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_FALSE(box->isEditorOpen());
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->isEditorOpen());
    QLineEdit* line = box->editor()->editor();
    EXPECT_TRUE(line->hasFocus());
    EXPECT_FALSE(line->text().isEmpty());
    // The whole text is selected on opening, so the first key typed replaces the old value.
    EXPECT_EQ(line->selectedText(), line->text());

    // Typing, then the level changes on the console: no write of the typed text.
    line->setText(QStringLiteral("5"));
    // The outside change wins: the editor closes, focus returns to the box and the level stays at
    // -2000, so the typed 5 is dropped.
    write(kLevel, HVariant(static_cast<std::int32_t>(-2000)));
    EXPECT_FALSE(box->isEditorOpen());
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(read(kLevel), -2000);

    // Return on the focused box opens it again; Return in the field writes.
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(box->isEditorOpen());
    // The field pointer from the first opening is used again here, so the test relies on the box
    // keeping one line edit across openings.
    line->setText(QStringLiteral("-5"));
    QTest::keyClick(line, Qt::Key_Return);
    // The level is stored in hundredths of the number typed: -5 becomes -500.
    EXPECT_EQ(read(kLevel), -500);
}

TEST_F(FrameLevelBox, UnboundBoxShowsItsTextAndIgnoresClicks)
{
    auto* fixed = new ZORVAN::Widget_EditorLabelTextBox(host.get());
    fixed->setGeometry(100, 10, 60, 22);
    // Needed because Qt does not show a child by itself when it is added to a parent that is
    // already visible.
    fixed->show();
    (void)fixed->setText(QStringLiteral("0.00"));
    EXPECT_EQ(fixed->slotCount(), 0u);
    QTest::mouseClick(fixed, Qt::LeftButton);
    // Two clicks would open the editor of a bound box. With no slot there is nothing to edit, so
    // this box does not even take the focus.
    QTest::mouseClick(fixed, Qt::LeftButton);
    EXPECT_FALSE(fixed->hasFocus());
    EXPECT_FALSE(fixed->isEditorOpen());
}

}  // namespace

// The on-screen keyboard: what each key sends to the focus widget by the
// Shift state, the layouts, key repeat, the validator's disabled keys, typing
// into real text boxes, and the keyboard views' shift slot.

#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "Keyboard/Widget_ZorvanLineEdit.h"

#include "gui_PAButton.h"
#include "gui_PanelEvents.h"
#include "zorvangui_app.h"
#include "zorvangui_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZORVAN::Widget_LineEdit;
using ZORVAN::Widget_SoftKeyboard;

// A focusable widget that records the key events it receives, in order with
// the keyboard's signals.
class KeyRecorder : public QWidget {
public:
    struct Seen {
        QEvent::Type type;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
    };
    explicit KeyRecorder(QWidget* parent, std::vector<std::string>* order) : QWidget(parent), m_order(order)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    std::vector<Seen> seen;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        seen.push_back({e->type(), e->key(), e->text(), e->modifiers()});
        m_order->push_back("press");
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        seen.push_back({e->type(), e->key(), e->text(), e->modifiers()});
        m_order->push_back("release");
    }

private:
    std::vector<std::string>* m_order;
};

class SoftKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        gui = std::make_unique<ZgTest::TestConsoleGUI>();
        window = std::make_unique<QWidget>();
        window->resize(800, 480);
        recorder = new KeyRecorder(window.get(), &order);
        recorder->setGeometry(0, 0, 100, 40);
        keyboard = new Widget_SoftKeyboard(window.get(), Widget_SoftKeyboard::kFullKeyboard);
        keyboard->move(0, 224);
        keypad = new Widget_SoftKeyboard(window.get(), Widget_SoftKeyboard::kNumericKeypad);
        keypad->move(0, 224);
        keypad->hide();
        (void)QObject::connect(keyboard, &Widget_SoftKeyboard::enter, [this] { order.push_back("enter"); });
        (void)QObject::connect(keyboard, &Widget_SoftKeyboard::tab, [this] { order.push_back("tab"); });
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        recorder->setFocus();
        ASSERT_TRUE(recorder->hasFocus());
    }
    void TearDown() override
    {
        window.reset();
        gui.reset();
    }
    void tap(Widget_SoftKeyboard* kb, std::int32_t key)
    {
        UIWidgets::PAButton* b = kb->keyButton(key);
        ASSERT_NE(b, nullptr) << key;
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    }
    // One tick of the repeat timer, as the timer would deliver it.
    void tick(Widget_SoftKeyboard* kb)
    {
        QTimerEvent e(kb->repeatTimerId());
        (void)QCoreApplication::sendEvent(kb, &e);
    }
    int presses() const
    {
        int n = 0;
        for (const auto& s : recorder->seen) {
            n += s.type == QEvent::KeyPress ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<ZgTest::TestConsoleGUI> gui;
    std::unique_ptr<QWidget> window;
    std::vector<std::string> order;
    KeyRecorder* recorder = nullptr;
    Widget_SoftKeyboard* keyboard = nullptr;
    Widget_SoftKeyboard* keypad = nullptr;
};

TEST_F(SoftKeyboard, EachKeySendsItsCodeTextAndModifiersByTheShiftState)
{
    struct Row {
        const char* what;
        std::int32_t key;
        bool shift;
        int code;
        const char* text;
        Qt::KeyboardModifiers modifiers;
    };
    const Row rows[] = {
        {"small a", 'A', false, 0x41, "a", Qt::NoModifier},
        {"capital A", 'A', true, 0x41, "A", Qt::ShiftModifier},
        {"shifted 2", '2', true, 0x40, "@", Qt::ShiftModifier},
        {"the minus key shifted", 0x2D, true, 0x5F, "_", Qt::ShiftModifier},
        {"space", 0x20, false, 0x20, " ", Qt::NoModifier},
        {"backspace", Qt::Key_Backspace, false, 0x01000003, "", Qt::NoModifier},
        {"left with shift", Qt::Key_Left, true, Qt::Key_Left, "", Qt::ShiftModifier},
        {"tab has no modifier", Qt::Key_Tab, true, Qt::Key_Tab, "", Qt::NoModifier},
        {"enter keeps shift", Qt::Key_Enter, true, Qt::Key_Enter, "", Qt::ShiftModifier},
        {"backslash", 0x5C, false, 0x5C, "\\", Qt::NoModifier},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        recorder->seen.clear();
        ASSERT_EQ(keyboard->setShift(r.shift), 0u);
        EXPECT_EQ(keyboard->isShift(), r.shift);
        tap(keyboard, r.key);
        ASSERT_EQ(recorder->seen.size(), 2u);
        for (const KeyRecorder::Seen& s : recorder->seen) {
            EXPECT_EQ(s.key, r.code);
            EXPECT_EQ(s.text, QString::fromUtf8(r.text));
            EXPECT_EQ(s.modifiers, r.modifiers);
        }
        EXPECT_EQ(recorder->seen[0].type, QEvent::KeyPress);
        EXPECT_EQ(recorder->seen[1].type, QEvent::KeyRelease);
    }
    // The key at x 568 of the digit row is the minus key.
    UIWidgets::PAButton* minus = keyboard->keyButton(0x2D);
    ASSERT_NE(minus, nullptr);
    EXPECT_EQ(minus->geometry(), QRect(568, 1, 49, 61));
    EXPECT_EQ(minus->text(), QStringLiteral("-"));
    ASSERT_EQ(keyboard->setShift(true), 0u);
    EXPECT_EQ(minus->text(), QStringLiteral("_"));
}

TEST_F(SoftKeyboard, EnterAndTabSignalBeforeTheKeyReachesTheFocus)
{
    tap(keyboard, Qt::Key_Enter);
    tap(keyboard, Qt::Key_Tab);
    EXPECT_EQ(order, (std::vector<std::string>{"enter", "press", "release", "tab", "press", "release"}));
    // While the keyboard delivers, a view can tell its Enter from a typed one.
    bool deliveringSeen = false;
    (void)QObject::connect(keyboard, &Widget_SoftKeyboard::enter,
                           [this, &deliveringSeen] { deliveringSeen = keyboard->isDeliveringKey(); });
    tap(keyboard, Qt::Key_Enter);
    EXPECT_FALSE(deliveringSeen);  // enter() comes before the delivery
    EXPECT_FALSE(keyboard->isDeliveringKey());
}

TEST_F(SoftKeyboard, LayoutsAndKeyFaces)
{
    const QList<UIWidgets::PAButton*> full = keyboard->findChildren<UIWidgets::PAButton*>();
    const QList<UIWidgets::PAButton*> pad = keypad->findChildren<UIWidgets::PAButton*>();
    EXPECT_EQ(full.size(), 54);
    EXPECT_EQ(pad.size(), 16);
    for (UIWidgets::PAButton* b : full + pad) {
        SCOPED_TRACE(b->tag());
        EXPECT_NE(ZORVAN::findSoftKey(b->tag()), nullptr);
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(keyboard->size(), QSize(800, 256));
    struct Row {
        Widget_SoftKeyboard* kb;
        std::int32_t key;
        QRect rect;
        std::uint32_t type;
    };
    const Row rows[] = {
        {keyboard, 0x60, QRect(20, 1, 47, 61), 2},
        {keyboard, Qt::Key_Backspace, QRect(668, 1, 112, 61), 2},
        {keyboard, 0x5C, QRect(690, 63, 90, 61), 2},
        {keyboard, Qt::Key_Shift, QRect(20, 125, 87, 61), 1},
        {keyboard, Qt::Key_Enter, QRect(658, 125, 122, 61), 2},
        {keyboard, 'M', QRect(431, 187, 49, 61), 2},
        {keyboard, Qt::Key_Right, QRect(706, 187, 74, 61), 2},
        {keypad, '7', QRect(368, 1, 49, 61), 2},
        {keypad, '0', QRect(431, 187, 49, 61), 2},
        {keypad, 0x2E, QRect(531, 187, 49, 61), 2},
        {keypad, Qt::Key_Enter, QRect(658, 125, 122, 61), 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        UIWidgets::PAButton* b = r.kb->keyButton(r.key);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->geometry(), r.rect);
        EXPECT_EQ(b->buttonType(), r.type);
    }
    EXPECT_EQ(keyboard->keyButton(Qt::Key_Shift)->objectName(), QStringLiteral("Shift"));
    EXPECT_EQ(keyboard->keyButton('A')->text(), QStringLiteral("a"));
    EXPECT_EQ(keyboard->keyButton(Qt::Key_Left)->text(), QString(QChar(0x2190)));
    EXPECT_EQ(keyboard->keyButton('9')->text(), QStringLiteral("9"));

    // The keypad has no Shift: setShift refuses and the labels stay.
    EXPECT_EQ(keypad->setShift(true), 0x80000000u);
    EXPECT_FALSE(keypad->isShift());
    EXPECT_EQ(keypad->keyButton('1')->text(), QStringLiteral("1"));
    EXPECT_EQ(keypad->keyButton(0x2D)->text(), QStringLiteral("-"));
    EXPECT_EQ(keypad->setKeyEnabled('A', false), 0x80000000u);
}

TEST_F(SoftKeyboard, TappingShiftLatchesAndRelabels)
{
    QSignalSpy shifts(keyboard, qOverload<bool>(&Widget_SoftKeyboard::shiftStateChanged));
    tap(keyboard, Qt::Key_Shift);
    EXPECT_TRUE(keyboard->isShift());
    EXPECT_EQ(keyboard->keyButton('1')->text(), QStringLiteral("!"));
    EXPECT_EQ(keyboard->keyButton('Q')->text(), QStringLiteral("Q"));
    tap(keyboard, 'Q');
    EXPECT_TRUE(keyboard->isShift());  // not cleared by a key
    tap(keyboard, Qt::Key_Shift);
    EXPECT_FALSE(keyboard->isShift());
    EXPECT_EQ(keyboard->keyButton('1')->text(), QStringLiteral("1"));
    ASSERT_GE(shifts.count(), 2);
    EXPECT_TRUE(shifts.first().at(0).toBool());
    EXPECT_FALSE(shifts.last().at(0).toBool());
    // Latched from outside, one tap releases it.
    ASSERT_EQ(keyboard->setShift(true), 0u);
    tap(keyboard, Qt::Key_Shift);
    EXPECT_FALSE(keyboard->isShift());
}

TEST_F(SoftKeyboard, AHeldKeyRepeatsFromTheThirdTickUntilReleasedOrHidden)
{
    UIWidgets::PAButton* b = keyboard->keyButton('K');
    ASSERT_NE(b, nullptr);
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(presses(), 1);  // at the press
    ASSERT_TRUE(keyboard->isRepeating());
    // Held 700 ms: ticks at 150, 300, 450 and 600 ms.
    const int expected[] = {1, 1, 2, 3};
    for (int n : expected) {
        tick(keyboard);
        EXPECT_EQ(presses(), n);
    }
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(keyboard->isRepeating());
    EXPECT_EQ(presses(), 3);

    // Hiding the keyboard ends a repeat as well.
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(keyboard->isRepeating());
    const int timer = keyboard->repeatTimerId();
    keyboard->hide();
    EXPECT_FALSE(keyboard->isRepeating());
    QTimerEvent stale(timer);
    (void)QCoreApplication::sendEvent(keyboard, &stale);
    EXPECT_EQ(presses(), 4);
}

TEST_F(SoftKeyboard, TheValidatorDisablesKeysItRefusesAndFollowsShift)
{
    ASSERT_EQ(keyboard->setValidator(QRegExp(QStringLiteral("[a-zA-Z0-9]"))), 0u);
    for (std::int32_t key : {0x20, 0x2D, 0x3D, 0x5B, 0x2C, 0x2F, 0x60}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(keyboard->keyButton(key)->isEnabled());
    }
    for (std::int32_t key : {std::int32_t('A'), std::int32_t('1'), 0x01000020, 0x01000012, 0x01000014, 0x01000001,
                             0x01000003, 0x01000005}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(keyboard->keyButton(key)->isEnabled());
    }
    ASSERT_EQ(keyboard->setShift(true), 0u);
    for (std::int32_t key : {std::int32_t('1'), std::int32_t('2'), std::int32_t('9'), std::int32_t('0')}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(keyboard->keyButton(key)->isEnabled());  // "!" to ")"
    }
    EXPECT_TRUE(keyboard->keyButton('A')->isEnabled());
    // setKeyEnabled holds for fixed keys; the next refresh decides the rest.
    EXPECT_EQ(keyboard->setKeyEnabled(Qt::Key_Tab, false), 0u);
    EXPECT_EQ(keyboard->setKeyEnabled('A', false), 0u);
    (void)keyboard->refreshKeys();
    EXPECT_FALSE(keyboard->keyButton(Qt::Key_Tab)->isEnabled());
    EXPECT_TRUE(keyboard->keyButton('A')->isEnabled());
    // A disabled key sends nothing.
    recorder->seen.clear();
    tap(keyboard, '1');
    EXPECT_TRUE(recorder->seen.empty());
}

TEST_F(SoftKeyboard, TypesIntoARealTextBoxThroughItsValidator)
{
    auto* box = new Widget_LineEdit(window.get(), QRect(10, 60, 350, 48), 13, true);
    box->show();
    QRegExpValidator validator(QRegExp(QStringLiteral("^.{0,5}$")));
    ASSERT_EQ(box->setValidator(&validator), 0u);
    box->lineEdit()->editor()->setFocus();
    ASSERT_TRUE(box->isFocused());
    for (std::int32_t key : {std::int32_t('H'), std::int32_t('I')}) {
        tap(keyboard, key);
    }
    tap(keyboard, Qt::Key_Shift);
    tap(keyboard, '1');
    tap(keyboard, 0x2D);
    tap(keyboard, Qt::Key_Shift);
    tap(keyboard, 0x20);
    EXPECT_EQ(box->text(), QStringLiteral("hi!_ "));
    tap(keyboard, 'X');  // a sixth character is refused by the box
    EXPECT_EQ(box->text(), QStringLiteral("hi!_ "));
    tap(keyboard, Qt::Key_Backspace);
    tap(keyboard, Qt::Key_Left);
    tap(keyboard, 'A');
    EXPECT_EQ(box->text(), QStringLiteral("hi!a_"));
    EXPECT_TRUE(box->isFocused());  // the keys never took the focus

    // The keypad types digits, dot and minus.
    keypad->show();
    (void)box->setText(QString());
    for (std::int32_t key : {0x2D, std::int32_t('3'), 0x2E, std::int32_t('5')}) {
        tap(keypad, key);
    }
    EXPECT_EQ(box->text(), QStringLiteral("-3.5"));
}

TEST_F(SoftKeyboard, TheShiftSlotTurnsEncoderStepsIntoSelectionSteps)
{
    auto* a = new Widget_LineEdit(window.get(), QRect(10, 60, 350, 48), 13, true);
    auto* b = new Widget_LineEdit(window.get(), QRect(10, 120, 350, 48), 13, false);
    a->show();
    b->show();
    (void)a->setText(QStringLiteral("abcdef"));
    QLineEdit* edit = a->lineEdit()->editor();
    edit->setFocus();
    edit->setCursorPosition(6);
    (void)QObject::connect(keyboard, qOverload<bool>(&Widget_SoftKeyboard::shiftStateChanged),
                           [this](bool on) { ZORVAN::setLineEditsShift(window.get(), on); });
    const auto encoder = [edit](int delta) {
        UIWidgets::HUIEncoderEvent e(UIWidgets::PanelId(), delta, 1, false);
        (void)QCoreApplication::sendEvent(edit, &e);
    };
    tap(keyboard, Qt::Key_Shift);
    EXPECT_TRUE(a->lineEdit()->selectionMode);
    EXPECT_TRUE(b->lineEdit()->selectionMode);
    encoder(-1);
    encoder(-1);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("ef"));
    encoder(+1);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("f"));
    // Shift released: the encoder moves the cursor again.
    tap(keyboard, Qt::Key_Shift);
    EXPECT_FALSE(a->lineEdit()->selectionMode);
    encoder(-1);
    EXPECT_FALSE(edit->hasSelectedText());
    ZORVAN::setLineEditsShift(nullptr, true);  // nothing to do
}

TEST_F(SoftKeyboard, WithoutTheConsoleGUISystemOnlyTheSignalIsEmitted)
{
    gui.reset();
    QSignalSpy entered(keyboard, &Widget_SoftKeyboard::enter);
    EXPECT_EQ(keyboard->sendKey(keyboard->keyButton(Qt::Key_Enter)), 0x80000000u);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_TRUE(recorder->seen.empty());
    EXPECT_EQ(keyboard->sendKey(nullptr), 0x80000000u);
    // A button that is not a key sends nothing and starts no repeat.
    UIWidgets::PAButton other(window.get());
    keyboard->pressButton(&other);
    EXPECT_FALSE(keyboard->isRepeating());
}

}  // namespace

/*
 * Draws an on-screen keyboard or keypad and turns button presses into Qt key events for the widget
 * that holds the focus. A button's tag is its key code, and the key table maps that code to
 * labels, shifted code and text, so layouts, labels and events all meet in findSoftKey. A press
 * goes through pressButton to sendKey and then starts the repeat timer, which calls sendKey again
 * until release, cancel or hiding stops it. The Shift button holds the shift state; a change of it
 * makes refreshKeys relabel the keys and test them against the validator again.
 */
#include "Widget_SoftKeyboard.h"

#include "ZorvanGUISystem.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRegExpValidator>
#include <QTimerEvent>

#include <vector>

namespace ZORVAN {

namespace {

// These codes serve as button tags, table keys and event codes alike. Apart from Space they are
// Qt's special key values, far above 126, so sendKey gives them no text.
constexpr std::int32_t kSkbSpace = 0x20;
constexpr std::int32_t kSkbShift = Qt::Key_Shift;
constexpr std::int32_t kSkbLeft = Qt::Key_Left;
constexpr std::int32_t kSkbRight = Qt::Key_Right;
constexpr std::int32_t kSkbTab = Qt::Key_Tab;
constexpr std::int32_t kSkbBackspace = Qt::Key_Backspace;
constexpr std::int32_t kSkbEnter = Qt::Key_Enter;

// Columns: code, shifted code, label, shifted label, and whether the key is exempt from the
// validator. Letters have the same code in both states, as Qt uses the upper case value for both,
// and differ in text only; the 1 key changes from 0x31 to 0x21. The end row is needed because
// findSoftKey loops until it meets it.
const SoftKeyRow kSkbTable[] = {
    {0x41, 0x41, "a", "A", false}, {0x42, 0x42, "b", "B", false}, {0x43, 0x43, "c", "C", false},
    {0x44, 0x44, "d", "D", false}, {0x45, 0x45, "e", "E", false}, {0x46, 0x46, "f", "F", false},
    {0x47, 0x47, "g", "G", false}, {0x48, 0x48, "h", "H", false}, {0x49, 0x49, "i", "I", false},
    {0x4A, 0x4A, "j", "J", false}, {0x4B, 0x4B, "k", "K", false}, {0x4C, 0x4C, "l", "L", false},
    {0x4D, 0x4D, "m", "M", false}, {0x4E, 0x4E, "n", "N", false}, {0x4F, 0x4F, "o", "O", false},
    {0x50, 0x50, "p", "P", false}, {0x51, 0x51, "q", "Q", false}, {0x52, 0x52, "r", "R", false},
    {0x53, 0x53, "s", "S", false}, {0x54, 0x54, "t", "T", false}, {0x55, 0x55, "u", "U", false},
    {0x56, 0x56, "v", "V", false}, {0x57, 0x57, "w", "W", false}, {0x58, 0x58, "x", "X", false},
    {0x59, 0x59, "y", "Y", false}, {0x5A, 0x5A, "z", "Z", false},
    {0x60, 0x7E, "`", "~", false}, {0x31, 0x21, "1", "!", false}, {0x32, 0x40, "2", "@", false},
    {0x33, 0x23, "3", "#", false}, {0x34, 0x24, "4", "$", false}, {0x35, 0x25, "5", "%", false},
    {0x36, 0x5E, "6", "^", false}, {0x37, 0x26, "7", "&", false}, {0x38, 0x2A, "8", "*", false},
    {0x39, 0x28, "9", "(", false}, {0x30, 0x29, "0", ")", false}, {0x2D, 0x5F, "-", "_", false},
    {0x3D, 0x2B, "=", "+", false}, {0x5B, 0x7B, "[", "{", false}, {0x5D, 0x7D, "]", "}", false},
    {0x5C, 0x7C, "\\", "|", false}, {0x3B, 0x3A, ";", ":", false}, {0x27, 0x22, "'", "\"", false},
    {0x2C, 0x3C, ",", "<", false}, {0x2E, 0x3E, ".", ">", false}, {0x2F, 0x3F, "/", "?", false},
    {kSkbSpace, kSkbSpace, "Space", "Space", false},
    {kSkbShift, kSkbShift, "Shift", "Shift", true},
    {kSkbLeft, kSkbLeft, "\xE2\x86\x90", "\xE2\x86\x90", true},
    {kSkbRight, kSkbRight, "\xE2\x86\x92", "\xE2\x86\x92", true},
    {kSkbTab, kSkbTab, "Tab", "Tab", true},
    {kSkbBackspace, kSkbBackspace, "BS", "BS", true},
    {kSkbEnter, kSkbEnter, "Enter", "Enter", true},
    {kSoftKeyTableEnd, kSoftKeyTableEnd, "", "", true},
};

#define SKB_V0 HVariant(std::int32_t(0))
#define SKB_V1 HVariant(std::int32_t(1))

// Push keys: one face, dark ground, lighter while pressed.
const UIWidgets::ButtonStateProperty kSkbKeyFace = {
    2, false, "", 132, 1,
    {{SKB_V0, 13, "#dadada", nullptr, nullptr, 1, "#0e0e0e", "#1e1e1e"},
     {SKB_V1, 13, "#dadada", nullptr, nullptr, 1, "#0e0e0e", "#1e1e1e"}},
    0};
// Shift latches: on at a press, off at the release of a later press; the on
// state swaps the grounds.
const UIWidgets::ButtonStateProperty kSkbShiftFace = {
    1, false, "", 132, 2,
    {{SKB_V0, 13, "#dadada", nullptr, nullptr, 1, "#0e0e0e", "#1e1e1e"},
     {SKB_V1, 13, "#dadada", nullptr, nullptr, 1, "#1e1e1e", "#0e0e0e"}},
    0};

#undef SKB_V0
#undef SKB_V1

// The key code becomes the tag by which the button is found and sent later. The defaults fit a
// column pitch of 50 and a row pitch of 62, leaving one pixel between keys.
ZorvanWidgetDescriptor skbKey(std::int32_t key, int x, int y, int w = 49, const char* name = nullptr)
{
    return ZorvanWidgetDescriptor{kZwButton, name, key, x, y, w, 61, nullptr, nullptr, nullptr, true, false,
                                  true, nullptr, nullptr, key == kSkbShift ? &kSkbShiftFace : &kSkbKeyFace,
                                  nullptr};
}

ZorvanWidgetDescriptor skbEnd()
{
    return ZorvanWidgetDescriptor{kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false,
                                  false, nullptr, nullptr, nullptr, nullptr};
}

// Layout 0: four rows of the US keyboard. Built once; the factory keeps
// pointers into it, so it lives as long as the program.
const ZorvanWidgetDescriptor* skbFullLayout()
{
    // Each row runs from x = 20 to 780, so a changed width or start must be balanced within its
    // row. In the first row the twelfth key starts at 68 + 50 * 11 = 618 and ends before 667, then
    // Backspace takes 668 to 780. The vector is const and never grows, so the pointer returned
    // below stays valid.
    static const std::vector<ZorvanWidgetDescriptor> table = [] {
        std::vector<ZorvanWidgetDescriptor> t;
        t.push_back(skbKey(0x60, 20, 1, 47));
        const std::int32_t row1[] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0x2D, 0x3D};
        for (int n = 0; n < 12; ++n) {
            t.push_back(skbKey(row1[n], 68 + 50 * n, 1));
        }
        t.push_back(skbKey(kSkbBackspace, 668, 1, 112));
        t.push_back(skbKey(kSkbTab, 20, 63, 69));
        const std::int32_t row2[] = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 0x5B, 0x5D};
        for (int n = 0; n < 12; ++n) {
            t.push_back(skbKey(row2[n], 90 + 50 * n, 63));
        }
        t.push_back(skbKey(0x5C, 690, 63, 90));
        t.push_back(skbKey(kSkbShift, 20, 125, 87, "Shift"));
        const std::int32_t row3[] = {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0x3B, 0x27};
        for (int n = 0; n < 11; ++n) {
            t.push_back(skbKey(row3[n], 108 + 50 * n, 125));
        }
        t.push_back(skbKey(kSkbEnter, 658, 125, 122));
        t.push_back(skbKey(kSkbSpace, 20, 187, 110));
        const std::int32_t row4[] = {'Z', 'X', 'C', 'V', 'B', 'N', 'M', 0x2C, 0x2E, 0x2F};
        for (int n = 0; n < 10; ++n) {
            t.push_back(skbKey(row4[n], 131 + 50 * n, 187));
        }
        t.push_back(skbKey(kSkbLeft, 631, 187, 74, "Left"));
        t.push_back(skbKey(kSkbRight, 706, 187, 74, "Right"));
        t.push_back(skbEnd());
        return t;
    }();
    return table.data();
}

// Layout 1: the numeric keypad, without Shift.
const ZorvanWidgetDescriptor* skbKeypadLayout()
{
    // Keys sit at the places they or their neighbours have in the full layout: 7 8 9 unchanged, 4
    // 5 6 on U I O, 1 2 3 on J K L and 0 on M, hence the slanted columns.
    static const std::vector<ZorvanWidgetDescriptor> table = {
        skbKey('7', 368, 1),
        skbKey('8', 418, 1),
        skbKey('9', 468, 1),
        skbKey(kSkbBackspace, 668, 1, 112),
        skbKey('4', 390, 63),
        skbKey('5', 440, 63),
        skbKey('6', 490, 63),
        skbKey('1', 408, 125),
        skbKey('2', 458, 125),
        skbKey('3', 508, 125),
        skbKey(0x2D, 558, 125),
        skbKey(kSkbEnter, 658, 125, 122),
        skbKey('0', 431, 187),
        skbKey(0x2E, 531, 187),
        skbKey(kSkbLeft, 631, 187, 74, "Left"),
        skbKey(kSkbRight, 706, 187, 74, "Right"),
        skbEnd(),
    };
    return table.data();
}

// Looked up by object name below the application object on each call; null when there is no
// application or no such child.
ZorvanGUISystem* skbGUISystem()
{
    return qApp != nullptr ? qApp->findChild<ZorvanGUISystem*>(QStringLiteral("GUISystem")) : nullptr;
}

}  // namespace

const SoftKeyRow* softKeyTable() { return kSkbTable; }

// Matches the unshifted code only: 0x31 finds the 1 key, while 0x21, its shifted code, finds
// nothing.
const SoftKeyRow* findSoftKey(std::uint32_t tag)
{
    for (const SoftKeyRow* row = kSkbTable; row->key != kSoftKeyTableEnd; ++row) {
        if (static_cast<std::uint32_t>(row->key) == tag) {
            return row;
        }
    }
    return nullptr;
}

Widget_SoftKeyboard::Widget_SoftKeyboard(QWidget* parent, int layout)
    : UIWidgets::PAWidget(parent), m_layout(layout == kNumericKeypad ? kNumericKeypad : kFullKeyboard)
{
    setObjectName(QStringLiteral("Widget_SoftKeyboard"));
    setFixedSize(kWidth, kHeight);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, m_layout == kNumericKeypad ? skbKeypadLayout() : skbFullLayout());
    for (UIWidgets::PAButton* b : findChildren<UIWidgets::PAButton*>()) {
        // The keyboard must not take the focus on a tap, because sendKey delivers to whichever
        // widget holds it.
        b->setFocusPolicy(Qt::NoFocus);
        (void)connect(b, &UIWidgets::PAButton::pressed, this, &Widget_SoftKeyboard::pressButton);
        (void)connect(b, &UIWidgets::PAButton::released, this, &Widget_SoftKeyboard::releaseButton);
        (void)connect(b, &UIWidgets::PAButton::cancelled, this, &Widget_SoftKeyboard::releaseButton);
        if (static_cast<std::int32_t>(b->tag()) == kSkbShift) {
            (void)connect(b, &UIWidgets::PAButton::stateChanged, this,
                          qOverload<UIWidgets::PAButton*>(&Widget_SoftKeyboard::shiftStateChanged));
        }
    }
    (void)refreshKeys();
}

Widget_SoftKeyboard::~Widget_SoftKeyboard() { stopRepeat(); }

UIWidgets::PAButton* Widget_SoftKeyboard::keyButton(std::int32_t keyCode) const
{
    for (UIWidgets::PAButton* b : findChildren<UIWidgets::PAButton*>()) {
        if (static_cast<std::int32_t>(b->tag()) == keyCode && findSoftKey(b->tag()) != nullptr) {
            return b;
        }
    }
    return nullptr;
}

// The pattern is tested against one character per key, not against the whole input, and must
// accept it fully. With [0-9] the digits stay enabled, but [0-9]{3} finds a lone 5 merely
// intermediate and disables it.
HResult Widget_SoftKeyboard::setValidator(const QRegExp& pattern)
{
    m_validator = std::make_unique<QRegExpValidator>(pattern, nullptr);
    return refreshKeys();
}

// Lasts only until the next refreshKeys if a validator is set and the key is not a fixed one,
// since the validator then decides again.
HResult Widget_SoftKeyboard::setKeyEnabled(std::int32_t keyCode, bool enabled)
{
    UIWidgets::PAButton* b = keyButton(keyCode);
    if (b == nullptr) {
        return 0x80000000u;
    }
    b->setEnabled(enabled);
    b->update();
    return 0;
}

HResult Widget_SoftKeyboard::setShift(bool on)
{
    // The keypad layout has no Shift button, so the call fails there.
    auto* shift = findChild<UIWidgets::PAButton*>(QStringLiteral("Shift"));
    if (shift == nullptr) {
        return 0x80000000u;
    }
    (void)shift->setState(on ? 1 : 0, false);
    // Set from outside, not by a press: the next tap on Shift toggles it.
    (void)shift->clearStateChanged();
    return 0;
}

bool Widget_SoftKeyboard::isShift() const
{
    auto* shift = findChild<UIWidgets::PAButton*>(QStringLiteral("Shift"));
    // A finger still down on Shift counts as well as the latched state, so both give shifted keys.
    return shift != nullptr && (shift->isPressed() || shift->state() != 0);
}

HResult Widget_SoftKeyboard::refreshKeys()
{
    const bool shift = isShift();
    for (UIWidgets::PAButton* b : findChildren<UIWidgets::PAButton*>()) {
        const SoftKeyRow* row = findSoftKey(b->tag());
        if (row == nullptr) {
            continue;
        }
        const char* label = shift ? row->shiftedLabel : row->label;
        b->setText(QString::fromUtf8(label));
        // Fixed keys such as Backspace and Enter keep their state whatever the pattern says. Space
        // is tested as a blank because its label is a word. With Shift on, the 1 key is tested as
        // an exclamation mark and may become disabled until Shift goes off.
        if (!row->fixed && m_validator != nullptr) {
            QString test = row->key == kSkbSpace ? QStringLiteral(" ") : QString::fromUtf8(label);
            int position = 0;
            b->setEnabled(m_validator->validate(test, position) == QValidator::Acceptable);
        }
        b->update();
    }
    return 0;
}

// Sends one press and release pair. Fails for a button outside the key table or without a GUI
// system, but returns 0 when no widget has the focus.
HResult Widget_SoftKeyboard::sendKey(UIWidgets::PAButton* button)
{
    const SoftKeyRow* row = button != nullptr ? findSoftKey(button->tag()) : nullptr;
    if (row == nullptr) {
        return 0x80000000u;
    }
    const bool shift = isShift();
    const int code = shift ? row->shiftedKey : row->key;
    Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    QString text;
    if (row->key == kSkbSpace) {
        text = QStringLiteral(" ");
    } else if (row->key == kSkbTab) {
        // Tab goes out without the Shift modifier even when Shift is on, so the receiver sees a
        // plain Tab.
        Q_EMIT tab();
        modifiers = Qt::NoModifier;
    } else if (row->key == kSkbEnter) {
        Q_EMIT enter();
    } else if (row->key >= 33 && row->key <= 126) {
        text = QString::fromUtf8(shift ? row->shiftedLabel : row->label);
    }
    // Asked for after the tab and enter signals, so if a slot moves the focus, the key event goes
    // to the new widget.
    ZorvanGUISystem* gui = skbGUISystem();
    if (gui == nullptr) {
        return 0x80000000u;
    }
    // The press may close the view holding the focus widget: the release
    // goes only to a widget that still exists.
    QPointer<QWidget> focus = gui->focusWidget();
    if (focus == nullptr) {
        return 0;
    }
    // sendEvent runs the receiver's handlers before it returns, so the flag is up while they work.
    m_delivering = true;
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text, false, 1);
    (void)QCoreApplication::sendEvent(focus, &press);
    if (focus != nullptr) {
        QKeyEvent release(QEvent::KeyRelease, code, modifiers, text, false, 1);
        (void)QCoreApplication::sendEvent(focus, &release);
    }
    m_delivering = false;
    return 0;
}

// The first key goes out at once and the repeat is armed only if sendKey did not fail. Stopping
// the old repeat first keeps a single timer running when a second key is pressed before the first
// is let go.
void Widget_SoftKeyboard::pressButton(UIWidgets::PAButton* button)
{
    QPointer<Widget_SoftKeyboard> self(this);
    if (hlib_failed(sendKey(button)) || self == nullptr) {
        return;
    }
    stopRepeat();
    m_repeatButton = button;
    m_repeatTicks = 0;
    m_repeatTimer = startTimer(kRepeatMs, Qt::CoarseTimer);
}

void Widget_SoftKeyboard::releaseButton(UIWidgets::PAButton* /*button*/) { stopRepeat(); }

void Widget_SoftKeyboard::shiftStateChanged(UIWidgets::PAButton* button)
{
    if (button == nullptr || static_cast<std::int32_t>(button->tag()) != kSkbShift) {
        return;
    }
    (void)refreshKeys();
    Q_EMIT shiftStateChanged(isShift());
}

void Widget_SoftKeyboard::stopRepeat()
{
    // Id 0 means no timer, so this may be called at any time, also twice in a row.
    if (m_repeatTimer != 0) {
        killTimer(m_repeatTimer);
    }
    m_repeatTimer = 0;
    m_repeatTicks = 0;
    m_repeatButton = nullptr;
}

void Widget_SoftKeyboard::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_repeatTimer || m_repeatTimer == 0 || m_repeatButton == nullptr) {
        UIWidgets::PAWidget::timerEvent(event);
        return;
    }
    // Early ticks are only counted, which gives the pause before repeating: were kRepeatFromTick
    // 3, ticks 1 and 2 would send nothing and each tick from the third on would send the key.
    ++m_repeatTicks;
    if (m_repeatTicks >= kRepeatFromTick) {
        (void)sendKey(m_repeatButton);
    }
}

void Widget_SoftKeyboard::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The plain ground must come first, as it would cover the nine-patch picture if painted after
    // it.
    painter.fillRect(rect(), QColor(0x0e, 0x0e, 0x0e));
    (void)UIWidgets::drawNinePatch(painter, rect(), QStringLiteral(":/Common/Keyboard/key_bg"), 20, 20, 20, 20);
}

void Widget_SoftKeyboard::hideEvent(QHideEvent* event)
{
    // A Qt timer keeps running while its widget is hidden, so a key held at that moment would go
    // on repeating without this.
    stopRepeat();
    UIWidgets::PAWidget::hideEvent(event);
}

}  // namespace ZORVAN

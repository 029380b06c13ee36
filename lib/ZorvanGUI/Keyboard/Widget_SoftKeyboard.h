#pragma once

#include "gui_PAWidget.h"

#include "hlib_result.h"

#include <QRegExp>

#include <cstdint>
#include <memory>

class QRegExpValidator;
class QTimerEvent;

namespace UIWidgets {
class PAButton;
}  // namespace UIWidgets

namespace ZORVAN {

// One key of the on-screen keyboard: the Qt key code sent with Shift off
// (also the tag by which a key button finds its row) and with Shift on, the
// labels of both states, and whether the validator may disable the key.
struct SoftKeyRow {
    std::int32_t key;
    std::int32_t shiftedKey;
    const char* label;  // UTF-8
    const char* shiftedLabel;
    bool fixed;
};

// The 54 rows shared by both layouts, ended by the row whose key is
// kSoftKeyTableEnd. Rows are searched from the top.
constexpr std::int32_t kSoftKeyTableEnd = 0x01FFFFFF;
const SoftKeyRow* softKeyTable();
// The first row whose key is tag; null when the tag names no key.
const SoftKeyRow* findSoftKey(std::uint32_t tag);

// The 800 x 256 on-screen keyboard that every keyboard view places along its
// bottom edge: the full keyboard with a latching Shift (layout 0) or the
// numeric keypad (layout 1). It edits nothing itself: a key press becomes a
// Qt key press and release sent to the application's focus widget (the inner
// line edit of a text box), so the line edit's validator, cursor and
// selection behave as with a hardware keyboard. A held key is sent again 450
// ms after the press and then every 150 ms, until it is released, cancelled
// or the keyboard hides. Keys never take the focus. Qt main thread only.
class Widget_SoftKeyboard : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    enum Layout : int { kFullKeyboard = 0, kNumericKeypad = 1 };
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 256;
    static constexpr int kRepeatMs = 150;
    // The tick from which a held key repeats (the third: 450 ms).
    static constexpr std::uint32_t kRepeatFromTick = 3;

    // Layout 1 builds the numeric keypad, any other value the full keyboard.
    Widget_SoftKeyboard(QWidget* parent, int layout);
    ~Widget_SoftKeyboard() override;

    // Keys whose character the pattern refuses on its own are disabled
    // (fixed keys never). 0.
    HResult setValidator(const QRegExp& pattern);
    // Enables or disables the first key of that code; 0x80000000 when the
    // layout has none. A later refreshKeys decides again for a key that is
    // not fixed while a validator is set.
    HResult setKeyEnabled(std::int32_t keyCode, bool enabled);
    // Latches Shift on or off (relabels the keys); 0x80000000 on the keypad,
    // which has no Shift key.
    HResult setShift(bool on);
    // Shift is held or latched; false on the keypad.
    bool isShift() const;
    // Labels by the Shift state and the validator's enabled keys. 0.
    HResult refreshKeys();
    // Sends the key of the button to the focus widget: enter() or tab()
    // first for Enter and Tab; 0x80000000 for a button that is not a key or
    // without the console GUI system (the signal is emitted all the same);
    // 0 also when no widget has the focus.
    HResult sendKey(UIWidgets::PAButton* button);

    int layout() const { return m_layout; }
    // The key button of that code (the first), null when the layout has
    // none.
    UIWidgets::PAButton* keyButton(std::int32_t keyCode) const;
    // True while a key's press and release events are being delivered: a
    // view that acted on enter() ignores the Enter key that follows it.
    bool isDeliveringKey() const { return m_delivering; }
    bool isRepeating() const { return m_repeatTimer != 0; }
    int repeatTimerId() const { return m_repeatTimer; }

Q_SIGNALS:
    void enter();
    void tab();
    void shiftStateChanged(bool on);

public Q_SLOTS:
    void pressButton(UIWidgets::PAButton* button);
    void releaseButton(UIWidgets::PAButton* button);
    void shiftStateChanged(UIWidgets::PAButton* button);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stopRepeat();

    int m_layout = kFullKeyboard;
    UIWidgets::PAButton* m_repeatButton = nullptr;
    int m_repeatTimer = 0;
    std::uint32_t m_repeatTicks = 0;
    std::unique_ptr<QRegExpValidator> m_validator;
    bool m_delivering = false;
};

}  // namespace ZORVAN

/*
 * Declares a button that keeps three things apart: the list of faces, the set of sources holding
 * it down, and the phase of the current mouse gesture. The face comes from the model in linked
 * mode and from a local index otherwise. Callers first add the states, then drive the button
 * through press() and release(), which mouse handling and the external calls share. The signals
 * report the results, and one of them lets a listener veto a change.
 */
#pragma once

#include "gui_PAWidget.h"
#include "gui_Painting.h"

#include "hlib_variant.h"

#include <QList>
#include <QPoint>
#include <QString>

// The button of the touch GUI: shows one of several state faces and moves
// the parameter of slot 0 to another state's value on press or release.
namespace UIWidgets {

// The value is both what setState() writes to the model and what state() compares with to find
// this face.
struct StateFace {
    HVariant value;
    FaceStyle face;
};

class PAButton : public PAWidget {
    Q_OBJECT
public:
    // Each source owns one bit, so several can hold the button together and be released one by
    // one.
    enum : std::uint32_t { kSourcePointer = 1, kSourceExternal = 0x10000 };

    // Type 0 toggle at release, 1 toggle over press and release, 2 push, 3 on
    // at press, 4 cycle; a type above 4 leaves type 0.
    PAButton(QWidget* parent = nullptr, std::uint32_t buttonType = 0, const QString& text = QString(),
             int holdTime = 0);
    ~PAButton() override;

    HResult addState(const HVariant& value, std::int32_t fontId, const char* textColor, const char* icon,
                     const char* iconHandled, std::int32_t backgroundType, const char* background,
                     const char* backgroundHandled);
    HResult clearStates();
    HResult setStateValue(int index, const HVariant& value);
    int stateCount() const { return m_states.size(); }
    // The face of state index; null outside the states.
    const StateFace* stateFaceAt(int index) const
    {
        // Points into m_states, so use it before the list is changed or cleared.
        return index >= 0 && index < m_states.size() ? &m_states.at(index) : nullptr;
    }

    virtual HResult setButtonType(std::uint32_t type);
    virtual int state() const;
    virtual HResult setStateLinked(bool linked);
    virtual bool isOn() const;
    virtual HResult setState(int index, bool confirm);
    virtual HResult press(std::uint32_t source);
    virtual HResult release(std::uint32_t source);
    virtual HResult cancelPress();
    virtual HResult clearStateChanged();

    // Lets code press without a mouse; pair it with releaseExternal(), or its bit keeps
    // isPressed() true until a cancel.
    HResult pressExternal() { return press(kSourceExternal); }
    HResult releaseExternal() { return release(kSourceExternal); }
    HResult cancel();
    bool isPressed() const { return m_pressSources != 0; }
    std::uint32_t buttonType() const { return m_buttonType; }
    HResult setHoldTime(int ms);
    int holdTime() const { return m_holdTime; }
    // The change tag the button's own writes carry to the observers (0: none).
    void setChangeTag(std::uint8_t tag) { m_changeTag = tag; }
    std::uint8_t changeTag() const { return m_changeTag; }
    void setText(const QString& text) { m_text = text; }
    const QString& text() const { return m_text; }
    void setTextFlags(int flags) { m_textFlags = flags; }
    int pressPhase() const { return m_pressPhase; }

Q_SIGNALS:
    void pressed(UIWidgets::PAButton* button);
    void released(UIWidgets::PAButton* button);
    void cancelled(UIWidgets::PAButton* button);
    void stateChanged(UIWidgets::PAButton* button);
    // Set accept to false to refuse; it arrives as true, so without a listener the change goes
    // ahead.
    void confirmStateChange(UIWidgets::PAButton* button, bool& accept);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool panelButtonPressEvent(HUIButtonEvent* event) override;
    bool panelButtonReleaseEvent(HUIButtonEvent* event) override;

private:
    void stopHoldTimer();

    QList<StateFace> m_states;
    std::uint32_t m_buttonType = 0;
    // Mask of the sources now holding the button; zero means not pressed.
    std::uint32_t m_pressSources = 0;
    QPoint m_pressPoint;
    // Stays set until the mouse release, so moving back to the press point does not undo a drag.
    bool m_moved = false;
    // Set by setState() and cleared by release(); tells a type 1 release whether its own press
    // made the change.
    bool m_changedByPress = false;
    bool m_stateLinked = true;
    // Used only when m_stateLinked is false; a linked button never reads it.
    int m_localState = 0;
    // Makes the next release() skip its signal, and is cleared there.
    bool m_pressCancelled = false;
    // In milliseconds; zero or less means press at once.
    int m_holdTime = 0;
    std::uint8_t m_changeTag = 0;
    // Qt timer id, 0 while no timer runs.
    int m_holdTimer = 0;
    // 0 idle, 1 waiting for the hold time, 2 dragged away before it ran out, 3 pressed.
    int m_pressPhase = 0;
    QString m_text;
    int m_textFlags = 0;
};

}  // namespace UIWidgets

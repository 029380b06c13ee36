#pragma once

#include "View_AbstractIncoming.h"
#include "Widget_FocusableLabel.h"

#include "mmsf_ListItemHandle.h"

#include <QRegExpValidator>
#include <QString>

#include <cstdint>
#include <memory>

class QFocusEvent;
class QKeyEvent;

namespace UIWidgets {
class PAButton;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_LineEdit;
class Widget_SoftKeyboard;

// The fade-time box of the scene keyboard: a focusable label that hands
// every key press to its owner as keyPress and does nothing else with it.
class viewKeyBordWidget_FocusableLabel : public Widget_FocusableLabel {
    Q_OBJECT
public:
    explicit viewKeyBordWidget_FocusableLabel(QWidget* parent);
    ~viewKeyBordWidget_FocusableLabel() override;

Q_SIGNALS:
    void keyPress(const ZORVAN::Widget_FocusableLabel* label, QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// "View_KeyboardScene" of "LayerIncoming": a scene's title (at most 16
// characters) and comment (at most 32) typed on the full keyboard, and its
// fade setting: FadeTime on or off and the fade time in seconds, typed on
// the keypad. In store mode ("_Mode" true) OK stores the current mix as
// "_Number" of "_Bank", at once or through "View_ConfirmScene" while the
// console asks for a store confirmation; in edit mode OK writes title,
// comment and fade setting into the scene "_Handle". An empty title (or one
// with a control character) is refused with "WMID_INVALID_NAME" and the view
// stays; so does it after any failure. The fade setting is the scene
// screen's working copy under "/ConsoleStatus/GUI:0/View_ServiceScene:0/
// Fading:0/", loaded from the scene at every opening (in store mode from the
// last stored or recalled scene); a typed fade time is written in
// milliseconds, brought into the parameter's range and onto its step (a
// negative or unreadable text gives 0). Return moves from Title to Comment
// to the fade time and back; the keyboard that shows follows the focus. In
// store mode, pairing channels closes the view. Qt main thread only.
class View_KeyboardScene : public View_AbstractIncoming {
    Q_OBJECT
public:
    static constexpr const char* kFadeOnAddress = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/On:0";
    static constexpr const char* kFadeTimeAddress = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/FadeTime:0";
    static constexpr const char* kStoreConfirmationAddress = "/ConsoleSetup/Preference:0/Confirmation:0/Store:0";
    static constexpr const char* kLastSceneAddress = "/Setup/Scene:0/LastScene:0";
    static constexpr int kTitleLength = 16;
    static constexpr int kCommentLength = 32;

    View_KeyboardScene(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardScene() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    // Commits the fade time, then stores or edits; closes on success. 0.
    HResult onDone() override;

    // The fade time between the box and its parameter: load true shows the
    // parameter's milliseconds as seconds ("%4.1f"); load false with the
    // box shown writes the box's seconds as milliseconds. 0x80000000
    // without box, label or bound parameter.
    HResult syncFadeTime(bool load);
    // The milliseconds a typed fade time stands for, in a range of
    // minimum..maximum on a step (0 for a negative or unreadable text).
    static std::uint32_t fadeTimeMs(const QString& text, std::uint32_t minimum, std::uint32_t maximum,
                                    std::uint32_t step);

    Widget_LineEdit* titleEdit() const { return m_title; }
    Widget_LineEdit* commentEdit() const { return m_comment; }
    Widget_LineEdit* fadeTimeEdit() const { return m_fadeEdit; }
    viewKeyBordWidget_FocusableLabel* fadeTimeLabel() const { return m_fadeLabel; }
    UIWidgets::PAButton* fadeButton() const { return m_fadeButton; }
    UIWidgets::PAButton* jumpButton() const { return m_jumpButton; }
    Widget_SoftKeyboard* keyboard() const { return m_keyboard; }
    Widget_SoftKeyboard* keypad() const { return m_keypad; }
    bool isStoreMode() const { return m_storeMode; }
    std::int32_t bank() const { return m_bank; }
    const QString& number() const { return m_number; }
    const MMSFUNC::ListItemHandle& handle() const { return m_handle; }

public Q_SLOTS:
    void releasedOnFocusLabel(ZORVAN::Widget_FocusableLabel* label);
    void keyPressLineEditChar(ZORVAN::Widget_LineEdit* field, QKeyEvent* event);
    void keyPressFocusableLabel(const ZORVAN::Widget_FocusableLabel* label, QKeyEvent* event);
    void releaseButton(UIWidgets::PAButton* button);
    void shiftStateChanged(bool on);
    void focusInLineEdit(ZORVAN::Widget_LineEdit* field);
    void changedFocusLabel(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    HResult loadFadeSettings();
    bool storeScene();
    bool editScene();
    // The title and comment, or false (with "WMID_INVALID_NAME") for a
    // title that is empty or holds a control character.
    bool readTexts(QByteArray& title, QByteArray& comment) const;
    void startFadeEditing();
    void endFadeEditing();
    void showFullKeyboard(bool full);

    Widget_LineEdit* m_title = nullptr;
    Widget_LineEdit* m_comment = nullptr;
    Widget_LineEdit* m_fadeEdit = nullptr;
    UIWidgets::PAButton* m_fadeButton = nullptr;
    viewKeyBordWidget_FocusableLabel* m_fadeLabel = nullptr;
    UIWidgets::PAButton* m_jumpButton = nullptr;
    Widget_SoftKeyboard* m_keyboard = nullptr;
    Widget_SoftKeyboard* m_keypad = nullptr;
    std::unique_ptr<QRegExpValidator> m_titleValidator;
    std::unique_ptr<QRegExpValidator> m_commentValidator;
    std::int32_t m_bank = 0;
    QString m_number;
    bool m_storeMode = true;
    MMSFUNC::ListItemHandle m_handle;
};

}  // namespace ZORVAN

#pragma once

// The three small pop-ups of the diagnostic screen: a two-button
// confirmation, a pass/fail judgment and a one-button message. Each covers
// its parent (dimmed), is hidden until its owner shows it, reports the
// answer by a signal, hides itself and asks the GUI system to give the
// focus back to "View_Diag" on "LayerDiag" (posted; skipped when there is
// no "GUISystem" object). Qt main thread only.

#include "hlib_result.h"

#include "gui_View.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

class QPaintEvent;

namespace UIWidgets {
class PAButton;
}

namespace ZORVAN {

struct ZorvanWidgetDescriptor;

// 0..4; 1 is a running measurement that the button ends, 3 a message
// without a button.
enum DiagPopupType : std::uint32_t {
    kDiagPopupAbort = 0,
    kDiagPopupMeasure = 1,
    kDiagPopupType2 = 2,
    kDiagPopupNoButton = 3,
    kDiagPopupType4 = 4,
};

class Widget_DiagPopupConfirm : public UIWidgets::LocalPopup {
    Q_OBJECT
public:
    // The confirmation type whose "Ok" keeps the pop-up open, processing.
    static constexpr std::uint32_t kConfirmInitializeAll = 1;

    explicit Widget_DiagPopupConfirm(QWidget* parent);
    static const ZorvanWidgetDescriptor* widgetTable();

    HResult setConfirmType(std::uint32_t type);
    // 0x80000000 when "Cancel" or "Ok" is missing (nothing changed).
    HResult setButtonsDisabled(bool disabled);
    // Enables both buttons and sets the message; 0x80000000 without the label.
    HResult setMessage(const QString& text);

    std::uint8_t focusButton = 0;  // 1 "Cancel", 2 "Ok", other none
    std::uint32_t confirmType = 0;

Q_SIGNALS:
    void signalPopupConfirm(std::uint32_t result, std::uint32_t confirmType);

protected Q_SLOTS:
    void paintBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressButton(UIWidgets::PAButton* pButton);
};

class Widget_DiagPopupJudgment : public UIWidgets::LocalPopup {
    Q_OBJECT
public:
    explicit Widget_DiagPopupJudgment(QWidget* parent);
    static const ZorvanWidgetDescriptor* widgetTable();

    // The command being judged and the question asked; 0x80000000 without
    // the label.
    HResult setCommandId(std::uint32_t id);
    HResult setMessage(const QString& text);

    std::uint8_t focusButton = 0;  // 1 "Fail", 2 "Pass", other none
    std::uint32_t commandId = 0;

Q_SIGNALS:
    void signalPopupResult(std::uint32_t result, std::uint32_t commandId);

protected Q_SLOTS:
    void paintBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressButton(UIWidgets::PAButton* pButton);
};

class Widget_DiagPopupMessage : public UIWidgets::LocalPopup {
    Q_OBJECT
public:
    explicit Widget_DiagPopupMessage(QWidget* parent);
    static const ZorvanWidgetDescriptor* widgetTable();

    HResult setCommandId(std::uint32_t id);
    // 0x80000000 without the label or the button.
    HResult setMessage(const QString& text);
    HResult setButtonText(const QString& text);
    // 0x80000000 and no change above 4; "Button1" is shown for every type
    // but 3.
    HResult setPopupType(DiagPopupType type);

    DiagPopupType popupType = kDiagPopupAbort;
    std::uint32_t commandId = 0;

Q_SIGNALS:
    // Declared for the owners that listen to it; the message pop-up answers
    // through signalPopupType.
    void signalPopupResult(std::uint32_t result);
    void signalPopupType(ZORVAN::DiagPopupType type, std::uint32_t commandId);

protected Q_SLOTS:
    void paintBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressButton(UIWidgets::PAButton* pButton);
};

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::DiagPopupType)

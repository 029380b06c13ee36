#pragma once

#include "Popup/View_AbstractIncoming.h"
#include "UserDefined/ZorvanUserDefinedChoice.h"
#include "Widget_Picker.h"
#include "ZorvanWidgetDescriptor.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimeLine>

#include <cstdint>

class QMouseEvent;
class QPaintEvent;

namespace ZORVAN {

// The function picker of one user-defined control ("LayerIncoming"): three
// drums, "Function", "Parameter 1" and "Parameter 2", over the control
// kind's tables, and a pink focus bar over the drum that the panel encoder
// steps, pulsing on a 2000 ms cycle. Opened with the control's number in
// "_Index" (read as unsigned, clamped to the last control); parameter slot 1
// holds the kind's bank select and slots 2 to 5 the control's Function,
// Parameter1, Parameter2 and Option of that bank (the kind's macro expands
// to the control's node). Opening reads the stored assignment and turns the
// drums to it (UserDefinedChoice); a change of the bank reads again. OK
// stores the user's choice (Parameter2, Parameter1, Function, then the
// empty Option where the kind has one); an untouched picker stores nothing.
// Cancel closes without writing. Qt main thread only.
class View_SettingUserDefinedCore : public View_AbstractIncoming {
    Q_OBJECT
public:
    // The control kind: its tables, the number of its controls, the
    // picture of each control's title, its macro, the node the macro names
    // and the widget table of its title and column titles.
    struct Kind {
        UserDefinedControl control;
        int controlCount;
        const char* bankSelect;
        const char* const* titleImages;
        const char* macro;
        const char* node;  // "%0" the bank, "%1" the control
        const ZorvanWidgetDescriptor* table;
        bool hasOption;
    };
    static constexpr int kPickerY = 130;
    static constexpr int kFocusBarY = 117;
    static constexpr int kPulseMs = 2000;
    static constexpr std::uint32_t kNextDrumControlType = 8;

    View_SettingUserDefinedCore(UIWidgets::ViewInfo* info, QWidget* parent, const Kind& kind, const char* objectName);
    ~View_SettingUserDefinedCore() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onOpened() override;
    HResult onClose() override;
    HResult onDone() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult focusFirstWidget() override;
    // A drum of this picker gets the keyboard focus and the focus bar;
    // other widgets as the view base gives them.
    HResult setFocusTo(QWidget* widget) override;
    bool expandAddress(QObject* origin, QString& address) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const Kind& kind() const { return m_kind; }
    int controlIndex() const { return m_index; }
    const UserDefinedChoice& choice() const { return m_choice; }
    Widget_Picker* functionPicker() const { return m_pickers[0]; }
    Widget_Picker* parameter1Picker() const { return m_pickers[1]; }
    Widget_Picker* parameter2Picker() const { return m_pickers[2]; }
    // The drum that owns the focus bar, or null.
    Widget_Picker* focusOwner() const { return m_focusOwner; }
    UIWidgets::PAWidget* focusBar() const { return m_focusBar; }
    const QTimeLine& pulse() const { return m_pulse; }
    // The focus bar's opacity at a value of the pulse (0 to 1): full at 0,
    // 0.3 at 1.
    static double focusBarOpacity(double pulseValue);
    // The bank of slot 1 (0 when unbound).
    int bank() const;

public Q_SLOTS:
    void selectedPickerFunc(int32_t index);
    void selectedPickerParam1(int32_t index);
    void selectedPickerParam2(int32_t index);
    virtual void pickerPanelButton(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event, bool& handled);
    void paintFocusBar(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void mouseTitle(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& handled);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The drum after from in the cycle function, parameter 1, parameter 2;
    // with skipEmpty a drum without entries is passed over.
    Widget_Picker* nextPicker(const Widget_Picker* from, bool skipEmpty) const;
    void moveFocusOn(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event, bool skipEmpty);

private:
    QString readText(std::uint32_t slot) const;
    void fillParameterPickers();
    int pickerIndex(const QObject* object) const;

    Kind m_kind;
    int m_index = 0;
    UserDefinedChoice m_choice;
    Widget_Picker* m_pickers[3] = {nullptr, nullptr, nullptr};
    QList<Widget_Picker*> m_pickerList;
    QPointer<Widget_Picker> m_focusOwner;
    UIWidgets::PAWidget* m_focusBar = nullptr;
    QTimeLine m_pulse;
};

// The picker of the six user-defined keys ("View_SettingUserDefinedKey").
class View_SettingUserDefinedKey : public View_SettingUserDefinedCore {
    Q_OBJECT
public:
    View_SettingUserDefinedKey(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingUserDefinedKey() override;
};

// The picker of the four user-defined knobs ("View_SettingUserDefinedKnob");
// knobs keep no Option.
class View_SettingUserDefinedKnob : public View_SettingUserDefinedCore {
    Q_OBJECT
public:
    View_SettingUserDefinedKnob(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingUserDefinedKnob() override;
};

// The picker of the foot switch ("View_SettingUserDefinedFootSwitch"): its
// panel button passes over a drum without entries.
class View_SettingUserDefinedFootSwitch : public View_SettingUserDefinedCore {
    Q_OBJECT
public:
    View_SettingUserDefinedFootSwitch(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingUserDefinedFootSwitch() override;

public Q_SLOTS:
    void pickerPanelButton(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event, bool& handled) override;
};

}  // namespace ZORVAN

#pragma once

#include "View_AbstractIncoming.h"

#include <cstdint>

class QKeyEvent;

// "View_KeyboardUnitname" of "LayerIncoming": the console's unit name (the
// network device name, at most 16 characters) typed on the full keyboard.
// Opening shows the stored name; OK, the keyboard's Enter or Return in the
// field write a non-empty name once and close the view (an emptied field
// keeps the stored name and closes all the same). The Enter key that the
// keyboard delivers to the field after its enter() is the same press, not a
// second OK. Only the console's network screen opens it; the editor keeps it
// registered. Qt main thread only.
namespace ZORVAN {

class Widget_LineEdit;
class Widget_SoftKeyboard;

class View_KeyboardUnitname : public View_AbstractIncoming {
    Q_OBJECT
public:
    static constexpr const char* kDeviceNameAddress = "/StaticSetup/Network:0/DeviceName:0";
    static constexpr std::uint32_t kSlotDeviceName = 1;
    static constexpr int kMaxLength = 16;

    View_KeyboardUnitname(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardUnitname() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    HResult onDone() override;

    // The stored name (empty while unbound).
    QString readDeviceName() const;
    // Writes the text as UTF-8; 0x80000000 while unbound.
    HResult writeDeviceName(const QString& name);

    Widget_LineEdit* nameEdit() const { return m_nameEdit; }
    Widget_SoftKeyboard* keyboard() const { return m_keyboard; }
    // How many times OK ran since the view was made.
    std::uint32_t doneCount() const { return m_done; }

public Q_SLOTS:
    void softKeyEnter();
    void shiftStateChanged(bool on);
    void keyPressLineEdit(ZORVAN::Widget_LineEdit* lineEdit, QKeyEvent* event);

private:
    Widget_LineEdit* m_nameEdit = nullptr;
    Widget_SoftKeyboard* m_keyboard = nullptr;
    std::uint32_t m_done = 0;
};

}  // namespace ZORVAN

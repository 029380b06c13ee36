#pragma once

#include "View_AbstractConfirmation.h"

#include <cstdint>

class QMouseEvent;

// The console's maintenance confirmations and its start-up help. The three
// maintenance dialogs are registered in "LayerDiagUpper", a layer the
// editor never creates, so the editor never shows them; they close
// themselves in that layer by name, at once. The start-up help is
// registered as "View_ConfrimStartupHelp" and opened only by the console's
// help tutorial. Qt main thread only.
namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

namespace ZORVAN {

// "View_ConfirmInitializeMemory": "_InitMemoryType" "AllMemory" (1),
// "CurrentMemory" (2) or "Slot" (3). OK posts the request and, when it was
// sent, disables the buttons for good and shows "Initializing..."; the
// matching "_View_Event" notification appends " Done." and closes the
// dialog 1500 ms later.
class View_ConfirmInitializeMemory : public View_AbstractConfirmation {
    Q_OBJECT
public:
    static constexpr int kDoneDelayMs = 1500;

    View_ConfirmInitializeMemory(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmInitializeMemory() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    // 8 while hidden or for another event, else 0.
    HResult onNotify(QVariantMap& args) override;
    HResult onCancel() override;
    HResult onDone() override;
    // Never re-enables: once pressed, the buttons stay disabled.
    HResult setButtonsEnabled(bool on) override;

    int mode() const { return m_mode; }

private:
    int m_mode = 0;
};

// "View_ConfirmResetAllPortTrim": "_PortType" "Input" (1) or "Output" (2)
// and "_PortNum". OK writes every port's trim default, stopping at the
// first address that does not resolve.
class View_ConfirmResetAllPortTrim : public View_AbstractConfirmation {
    Q_OBJECT
public:
    View_ConfirmResetAllPortTrim(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmResetAllPortTrim() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onCancel() override;
    HResult onDone() override;

    int mode() const { return m_mode; }
    std::uint32_t portCount() const { return m_portCount; }

private:
    int m_mode = 0;
    std::uint32_t m_portCount = 0;
};

// "View_ConfirmFaderCalibration": "_ConfirmType" "CalibStart" (1, OK
// writes 91 to the calibration progress) or "CalibError" (a report).
class View_ConfirmFaderCalibration : public View_AbstractConfirmation {
    Q_OBJECT
public:
    View_ConfirmFaderCalibration(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmFaderCalibration() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onCancel() override;
    HResult onDone() override;

    int mode() const { return m_mode; }

private:
    int m_mode = 0;
};

// "View_ConfrimStartupHelp": a check box beside "Don't Show the Help at
// Startup." (clicking the text toggles it too); Close writes 0 to
// ShowAtStartup when it is ticked, else 1.
class View_ConfirmStartupHelp : public View_AbstractConfirmation {
    Q_OBJECT
public:
    static constexpr const char* kShowAtStartupAddress = "/StaticSetup/Preference:0/Help:0/ShowAtStartup:0";

    View_ConfirmStartupHelp(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ConfirmStartupHelp() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onDone() override;

    UIWidgets::PAButton* checkBox() const { return m_checkBox; }

public Q_SLOTS:
    void mouseMessage(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& handled);

private:
    UIWidgets::PAButton* m_checkBox = nullptr;
};

}  // namespace ZORVAN

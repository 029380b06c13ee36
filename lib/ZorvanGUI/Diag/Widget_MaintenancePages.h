#pragma once

// The initialisation and port-trim pages of the maintenance screen. Each
// initialisation page carries one "INITIALIZE" button whose release asks
// the GUI system to open "View_ConfirmInitializeMemory" with the kind of
// initialisation ("AllMemory", "CurrentMemory", "Slot"); the port-trim page
// carries one knob per port, turned with the panel encoder, and a
// "Reset All" button that opens "View_ConfirmResetAllPortTrim". The
// confirmations are opened by name; without a "GUISystem" object the
// buttons do nothing. Qt main thread only.

#include "ZorvanWidgetDescriptor.h"

#include "gui_PAWidget.h"

#include <QString>

#include <cstdint>

class QPaintEvent;

namespace UIWidgets {
class HUIEncoderEvent;
class PAButton;
}  // namespace UIWidgets

namespace ZORVAN {

// The page size the maintenance screen gives its pages.
constexpr int kMaintenancePageWidth = 640;
constexpr int kMaintenancePageHeight = 480;

// What the three initialisation pages share: the button, its release and
// the page's background picture.
class Widget_InitializePage : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    static const ZorvanWidgetDescriptor* widgetTable();
    UIWidgets::PAButton* initializeButton() const;
    const char* memoryType() const { return m_memoryType; }

protected:
    Widget_InitializePage(QWidget* parent, const char* memoryType, const char* background);
    void paintEvent(QPaintEvent* event) override;

protected Q_SLOTS:
    void releaseButton(UIWidgets::PAButton* pButton);

private:
    const char* m_memoryType;
    const char* m_background;
};

class Widget_InitAllMemory : public Widget_InitializePage {
    Q_OBJECT
public:
    explicit Widget_InitAllMemory(QWidget* parent);
};

class Widget_InitCurrentMemory : public Widget_InitializePage {
    Q_OBJECT
public:
    explicit Widget_InitCurrentMemory(QWidget* parent);
};

class Widget_InitSlot : public Widget_InitializePage {
    Q_OBJECT
public:
    explicit Widget_InitSlot(QWidget* parent);
};

// One port's trim knob: its parameter slot 0 is the port's trim.
class Widget_PortTrimKnob : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 72;
    explicit Widget_PortTrimKnob(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class Widget_PortTrim : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    // portType "Input" or "Output"; one knob per port, tags 1..portCount.
    Widget_PortTrim(QWidget* parent, const QString& portType, std::uint32_t portCount);

    static const ZorvanWidgetDescriptor* widgetTable();
    // The number of ports of a kind on a model (the product information's
    // model code): the built-in inputs, or the 16 omni outputs.
    static std::uint32_t portCountOf(std::uint32_t modelCode, const QString& portType);
    // The trim address of a port, 0-based; empty for an unknown type.
    static QString trimAddress(const QString& portType, std::uint32_t port);

    const QString& portType() const { return m_portType; }
    std::uint32_t portCount() const { return m_portCount; }
    Widget_PortTrimKnob* knob(std::uint32_t tag) const;
    UIWidgets::PAButton* resetAllButton() const;

protected Q_SLOTS:
    void releaseButton(UIWidgets::PAButton* pButton);
    void encoderKnob(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool& returnConsumed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_portType;
    std::uint32_t m_portCount;
};

}  // namespace ZORVAN

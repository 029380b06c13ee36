#pragma once

#include "hlib_result.h"

#include <QEvent>

#include <cstdint>

// Panel input: the identity of a hardware-panel control packed in 32 bits,
// and the Qt events that carry it.
namespace UIWidgets {

// Bits 31-28 kind (0 to the GUI system, 1 to the views of a course, 2 to the
// focus widget of a course), 27-24 course, 23-16 control type, 15-8 control
// group, 7-0 control index. 0xFFFFFFFF names no control.
class PanelId {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    PanelId() = default;
    explicit PanelId(std::uint32_t packed) : m_value(packed) {}
    PanelId(const PanelId&) = default;
    PanelId& operator=(const PanelId&) = default;
    virtual ~PanelId() = default;

    // Clears first; 0x80000000 (id stays cleared) for a field out of range.
    virtual HResult set(int kind, std::uint32_t course, std::uint32_t controlType, std::uint32_t controlGroup,
                        std::uint32_t controlIndex);
    virtual HResult clear();
    virtual std::uint32_t kind() const { return m_value >> 28; }
    virtual std::uint32_t course() const { return (m_value >> 24) & 0xFu; }
    virtual std::uint32_t controlType() const { return (m_value >> 16) & 0xFFu; }
    virtual std::uint32_t controlGroup() const { return (m_value >> 8) & 0xFFu; }
    virtual std::uint32_t controlIndex() const { return m_value & 0xFFu; }
    virtual bool isValid() const { return m_value != kNone; }
    virtual bool operator==(const PanelId& other) const { return m_value == other.m_value; }
    virtual bool operator<(const PanelId& other) const { return m_value < other.m_value; }
    virtual bool operator>(const PanelId& other) const { return m_value > other.m_value; }

    std::uint32_t value() const { return m_value; }

private:
    std::uint32_t m_value = kNone;
};

// The nine registered panel event types, registered together on first use.
struct PanelEventTypes {
    QEvent::Type buttonHold;
    QEvent::Type buttonPress;
    QEvent::Type buttonRelease;
    QEvent::Type buttonRepeat;
    QEvent::Type encoder;
    QEvent::Type potentiometer;
    QEvent::Type unhandled;  // accepted and dropped by the GUI system
    QEvent::Type touchSenseOn;
    QEvent::Type touchSenseOff;

    static const PanelEventTypes& get();
    // True for the eight routed types (not the unhandled one).
    static bool isRouted(QEvent::Type type);
    static bool isButton(QEvent::Type type);
};

class HUIEvent : public QEvent {
public:
    HUIEvent(QEvent::Type type, const PanelId& panelId) : QEvent(type), id(panelId) {}
    ~HUIEvent() override = default;
    virtual const char* className() const { return "???"; }

    PanelId id;
};

class HUIButtonEvent : public HUIEvent {
public:
    HUIButtonEvent(const PanelId& panelId, QEvent::Type type) : HUIEvent(type, panelId) {}
    const char* className() const override { return "HUIButtonEvent"; }
};

class HUIEncoderEvent : public HUIEvent {
public:
    HUIEncoderEvent(const PanelId& panelId, std::int32_t turnDelta, std::int32_t turnSpeed, bool shiftHeld)
        : HUIEvent(PanelEventTypes::get().encoder, panelId), delta(turnDelta), speed(turnSpeed), shift(shiftHeld)
    {
    }
    const char* className() const override { return "HUIEncoderEvent"; }

    std::int32_t delta;
    std::int32_t speed;
    bool shift;
};

// Named in the delegate signals; no code of this system creates them.
class HUIPotentiometerEvent : public HUIEvent {
public:
    explicit HUIPotentiometerEvent(const PanelId& panelId)
        : HUIEvent(PanelEventTypes::get().potentiometer, panelId)
    {
    }
};

class HUITouchSenseEvent : public HUIEvent {
public:
    HUITouchSenseEvent(const PanelId& panelId, bool on)
        : HUIEvent(on ? PanelEventTypes::get().touchSenseOn : PanelEventTypes::get().touchSenseOff, panelId)
    {
    }
};

}  // namespace UIWidgets

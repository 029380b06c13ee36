/*
 * Packs the identity of a panel control into one 32-bit value and hands out the Qt event types for
 * panel input. After set, an identity either holds a full, range-checked group of fields or names
 * no control. The type tests compare against one shared table, which is filled when it is first
 * asked for.
 */
#include "gui_PanelEvents.h"

namespace UIWidgets {

HResult PanelId::set(int kind, std::uint32_t course, std::uint32_t controlType, std::uint32_t controlGroup,
                     std::uint32_t controlIndex)
{
    (void)clear();
    // Kind stops at 2 although it has four bits, so a value packed here can't equal kNone. The
    // other limits match their field widths, which keeps one field from spilling into the next.
    if (kind < 0 || kind > 2 || course > 15 || controlType > 255 || controlGroup > 255 || controlIndex > 255) {
        return 0x80000000u;
    }
    // For example, set(1, 2, 3, 4, 5) gives 0x12030405.
    m_value = static_cast<std::uint32_t>(kind) << 28 | course << 24 | controlType << 16 | controlGroup << 8 |
              controlIndex;
    return 0;
}

HResult PanelId::clear()
{
    m_value = kNone;
    return 0;
}

const PanelEventTypes& PanelEventTypes::get()
{
    // The static initialiser runs once, even when threads race to the first call, so the type
    // numbers stay fixed for the whole process.
    static const PanelEventTypes types = [] {
        PanelEventTypes t{};
        t.buttonHold = static_cast<QEvent::Type>(QEvent::registerEventType());
        t.buttonPress = static_cast<QEvent::Type>(QEvent::registerEventType());
        t.buttonRelease = static_cast<QEvent::Type>(QEvent::registerEventType());
        t.buttonRepeat = static_cast<QEvent::Type>(QEvent::registerEventType());
        t.encoder = static_cast<QEvent::Type>(QEvent::registerEventType());
        t.potentiometer = static_cast<QEvent::Type>(QEvent::registerEventType());
        t.unhandled = static_cast<QEvent::Type>(QEvent::registerEventType());
        t.touchSenseOn = static_cast<QEvent::Type>(QEvent::registerEventType());
        t.touchSenseOff = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }();
    return types;
}

bool PanelEventTypes::isRouted(QEvent::Type type)
{
    const PanelEventTypes& t = get();
    return type == t.buttonHold || type == t.buttonPress || type == t.buttonRelease || type == t.buttonRepeat ||
           type == t.encoder || type == t.potentiometer || type == t.touchSenseOn || type == t.touchSenseOff;
}

bool PanelEventTypes::isButton(QEvent::Type type)
{
    const PanelEventTypes& t = get();
    // Encoder, potentiometer and touch types fail here although isRouted accepts them.
    return type == t.buttonHold || type == t.buttonPress || type == t.buttonRelease || type == t.buttonRepeat;
}

}  // namespace UIWidgets

// The device-control thread's diagnostic (factory test) commands: version
// queries, the network address, the product type, the clock, the USB bus
// power, the supply-voltage input and the battery. Replies and log messages
// go to the thread "Diag".
#include "ZorvanDeviceControlThread.h"

#include "ZorvanProductInfo.h"
#include "comctrl_DiagCommands.h"
#include "hlib_variant.h"
#include "os_network.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ZORVAN {

namespace {

// The console maker's controller hardware.
const unsigned char kZddVendorPrefixes[2][3] = {{0x00, 0xA0, 0xDE}, {0xAC, 0x44, 0xF2}};

// The USB bus-power switch and the clock of the console's controller: this
// program has neither. The switch always fails; setting the clock does
// nothing and succeeds.
HResult zddSwitchBusPower(std::int32_t /*mode*/) { return 0x80000000u; }
HResult zddSetClock(int, int, int, int, int, int) { return 0; }

struct ZddTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

HResult zddReadTime(ZddTime* t)
{
    return os_getLocalTime(&t->year, &t->month, &t->day, nullptr, &t->hour, &t->minute, &t->second);
}

}  // namespace

// The text goes out twice, first as the reply with status 1 and then as a message line made of the
// command name and the text. Only the message's result is returned.
HResult ZorvanDeviceControlThread::diagReplyVersion(std::int32_t id, std::uint32_t sequence, const char* name,
                                                    std::uint32_t item)
{
    std::string text;
    // A failed query and an empty text are treated alike: the dashes are sent, still with status
    // 1, so a missing version does not count as a failed test.
    if (hlib_failed(ZorvanProductInfo::getInstance().getVersionText(item, &text)) || text.empty()) {
        text = "------";
    }
    (void)DeviceControl::diagSendReply(id, sequence, 1, text.c_str());
    const std::string line = std::string(name) + " " + text;
    return DeviceControl::diagSendMessage(line.c_str());
}

// The command name becomes an id and the id picks the test. Most cases reply at once, with status
// 1 for a pass and 0 for a failure. Cases 15 to 17 can instead leave their id and sequence number
// in m_diagCommand and m_diagSequence, because their end comes later through onDiagTimer,
// onDiagReply or DIAG_ABORT.
HResult ZorvanDeviceControlThread::onDiagCommand(const TMS::AbstractMessage& message)
{
    const char* nameText = message.getParameter("CommandName").toString();
    // A std::string must not be built from a null pointer, so a message without a name gives an
    // empty one.
    const std::string name = nameText != nullptr ? nameText : "";
    const std::int32_t id = DeviceControl::diagGetCommandId(nameText);
    const auto sequence = static_cast<std::uint32_t>(message.getParameter("SequenceNo").toInt());
    ZorvanProductInfo& product = ZorvanProductInfo::getInstance();
    switch (id) {
    case 0: return diagReplyVersion(id, sequence, name.c_str(), 1);
    case 1: return diagReplyVersion(id, sequence, name.c_str(), 2);
    case 2: return diagReplyVersion(id, sequence, name.c_str(), 0);
    case 3: {
        const std::string text = product.getKernelSubVersion();
        (void)DeviceControl::diagSendReply(id, sequence, 1, text.c_str());
        return DeviceControl::diagSendMessage((name + " " + text).c_str());
    }
    case 4: return diagReplyVersion(id, sequence, name.c_str(), 18);
    // Item 12 is reported when its version is not 0, otherwise item 13 takes its place.
    case 5: return diagReplyVersion(id, sequence, name.c_str(), product.getVersion(12) != 0 ? 12 : 13);
    case 6: return diagReplyVersion(id, sequence, name.c_str(), 11);
    case 7: return diagReplyVersion(id, sequence, name.c_str(), 17);
    case 8: {
        unsigned char mac[6] = {};
        if (hlib_failed(os_getMacAddress(product.getEtherPort().c_str(), mac, 6))) {
            return DeviceControl::diagSendReply(id, sequence, 0, "??:??:??:??:??:??");
        }
        char text[32];
        std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                      mac[5]);
        // The address is sent whatever its prefix; only the status depends on it.
        // 00:A0:DE:01:02:03 gives 1, and 02:00:00:01:02:03 gives 0 with the same kind of text.
        bool maker = false;
        for (const auto& prefix : kZddVendorPrefixes) {
            maker = maker || std::memcmp(prefix, mac, 3) == 0;
        }
        return DeviceControl::diagSendReply(id, sequence, maker ? 1 : 0, text);
    }
    case 9: {
        const char* model = product.getModelName(2);
        const std::string text = model != nullptr ? model : "---";
        (void)DeviceControl::diagSendReply(id, sequence, 1, text.c_str());
        return DeviceControl::diagSendMessage((name + " " + text).c_str());
    }
    // The time is read, set to a fixed moment, read back and then restored before the reply. Up to
    // five seconds may pass between setting and reading, hence seconds 5 to 10. As zddSetClock
    // leaves the clock alone, the second read shows the real date and the test replies 0 on any
    // date but the fixed one.
    case 10: {
        ZddTime before;
        ZddTime after;
        HResult r = zddReadTime(&before);
        r |= zddSetClock(2000, 1, 2, 3, 4, 5);
        r |= zddReadTime(&after);
        const bool passed = after.year == 2000 && after.month == 1 && after.day == 2 && after.hour == 3 &&
                            after.minute == 4 && after.second >= 5 && after.second <= 10;
        r |= zddSetClock(before.year, before.month, before.day, before.hour, before.minute, before.second);
        return DeviceControl::diagSendReply(id, sequence, !hlib_failed(r) && passed ? 1 : 0, nullptr);
    }
    case 11: return DeviceControl::diagSendReply(id, sequence, 0, nullptr);
    // No reply yet: onDiagTimer sends it under this sequence number once both input levels have
    // been seen. Clearing m_diagLevels makes levels from an earlier run not count.
    case 15:
        m_diagLevels = 0;
        m_diagCommand = 15;
        m_diagSequence = sequence;
        return 0;
    // The pending state is set only after the switch has worked. Here the switch fails every time,
    // so both commands reply 0 at once and m_diagCommand keeps its value.
    case 16:
    case 17:
        if (hlib_failed(zddSwitchBusPower(id == 16 ? 2 : 3))) {
            return DeviceControl::diagSendReply(id, sequence, 0, nullptr);
        }
        m_diagCommand = id;
        m_diagSequence = sequence;
        return 0;
    case 18: return 0;
    case 19: return DeviceControl::diagSendReply(id, sequence, m_batteryLow ? 0 : 1, nullptr);
    case DeviceControl::DIAG_INIT: return DeviceControl::diagSendReply(id, sequence, 1, nullptr);
    case DeviceControl::DIAG_START:
        // -1 stands for no command waiting; 0 would not do, as it is a valid command id.
        m_diagCommand = -1;
        m_diagSequence = 0;
        (void)zddSwitchBusPower(0);
        (void)DeviceControl::diagSendReply(id, sequence, 1, nullptr);
        (void)getTimers().createTimer(2, 1000, 0, this);
        return getTimers().getTimer(2).start();
    case DeviceControl::DIAG_END:
        (void)getTimers().getTimer(2).stop();
        (void)getTimers().removeTimer(2, true);
        (void)zddSwitchBusPower(2);
        (void)zddSwitchBusPower(1);
        return DeviceControl::diagSendReply(id, sequence, 1, nullptr);
    // The waiting command is answered with status 0 under its own id and sequence number. The
    // abort itself gets no reply, and with nothing waiting it does nothing.
    case DeviceControl::DIAG_ABORT:
        if (m_diagCommand == 15) {
            (void)getTimers().getTimer(2).stop();
            (void)getTimers().removeTimer(2, true);
            (void)DeviceControl::diagSendReply(15, m_diagSequence, 0, nullptr);
            // Cleared only after the reply, which still needs the stored sequence number.
            m_diagCommand = -1;
            m_diagSequence = 0;
        } else if (m_diagCommand == 16 || m_diagCommand == 17) {
            (void)zddSwitchBusPower(2);
            (void)DeviceControl::diagSendReply(m_diagCommand, m_diagSequence, 0, nullptr);
            m_diagCommand = -1;
            m_diagSequence = 0;
        }
        return 0;
    default:
        // Served by other threads, or not a command at all (-1: no reply).
        return DeviceControl::diagSendReply(id, sequence, 0, nullptr);
    }
}

// Only the two bus-power names matter here: the switch goes back to mode 2 and the waiting command
// is forgotten. Other names, or none, are ignored.
HResult ZorvanDeviceControlThread::onDiagReply(const TMS::AbstractMessage& message)
{
    const char* name = message.getParameter("CommandName").toString();
    if (name != nullptr && (std::strcmp(name, "USB_VBUS_ON") == 0 || std::strcmp(name, "USB_VBUS_OFF") == 0)) {
        (void)zddSwitchBusPower(2);
        m_diagCommand = -1;
        m_diagSequence = 0;
    }
    return 0;
}

// Command 15 passes once the input has been seen both at zero and at another level. There is no
// time limit here: the command waits until that happens or until it is aborted.
HResult ZorvanDeviceControlThread::onDiagTimer()
{
    if (m_diagCommand != 15) {
        return 0;
    }
    std::int32_t level = 0;
    // A failed read leaves the levels and the waiting command as they are, so a later call can go
    // on from there.
    if (hlib_failed(readDiagnosticInput(0, &level))) {
        return 0x80000000u;
    }
    // Bit 1 records a zero level and bit 2 any other. Readings of 0, 0 and 1 give 1, 1 and 3, and
    // 3 means both were seen.
    m_diagLevels |= level != 0 ? 2 : 1;
    if (m_diagLevels == 3) {
        (void)DeviceControl::diagSendReply(15, m_diagSequence, 1, nullptr);
        m_diagCommand = -1;
        m_diagSequence = 0;
    }
    return 0;
}

}  // namespace ZORVAN

#pragma once

#include "ZorvanChInfo.h"

#include <QMap>
#include <QString>

#include <cstdint>

// Display texts of a key-in source value, by the channel that owns the
// parameter, and the names of the compressor module's dynamics types.
//
// A key-in source value: source class in bits 24-31 (0 the channel itself,
// 1 another channel), tap in bits 16-23 (4 before the EQ, 5 after it), the
// source byte in bits 0-7 (the other channel's position among the owner's
// sources; 0 for the channel itself); bits 8-15 are not examined.
//
// The source tables by owner: 1 input channels 1-16, 2 input channels 17-32,
// 3 stereo input channels (their ducker), 4 groups, 5 mixes, 6 stereo mixes,
// 7 mono and stereo, 8 the monitor (no names), 0 every other channel (no
// names). Tables other than 3 begin with "SELF PRE EQ" and "SELF POST EQ"
// (class 0, tap 4 or 5, byte 0); class-1 values with tap 5 name the other
// channel: byte b is entry b + 2 (tables 1 and 2: byte 0-15 is the first to
// sixteenth channel of the owner's block of sixteen, so CH17 is byte 0 on
// table 2; tables 4-7: bytes 0-15).
//
// Table 3, the stereo-input ducker ("/Mixing/StInChannel/Ducker/KeyIn_QZ/
// Source"), is keyed by another channel only: "CH1" to "CH40" and "AUX8",
// byte b is entry b (0-39 the input channels, 40 AUX8); CH33 to CH40 (bytes
// 32-39) exist only on models with the second input block. A class-0 value
// names nothing there: the ducker has no source "itself", and a class-0
// value never stands for another channel. The memory's definition of that
// parameter admits only class 1, tap 5, bytes 0-40 (0x01050000 to
// 0x01050028, default CH1).
//
// Stateless; any thread (the tables are built once, thread-safely).
namespace ZORVAN {

class KeyInSourceNames {
public:
    static constexpr std::uint32_t kClassSelf = 0;
    static constexpr std::uint32_t kClassOther = 1;
    static constexpr std::uint32_t kTapPreEQ = 4;
    static constexpr std::uint32_t kTapPostEQ = 5;

    static constexpr std::uint32_t makeValue(std::uint32_t sourceClass, std::uint32_t tap, std::uint32_t byte)
    {
        return ((sourceClass & 0xFFu) << 24) | ((tap & 0xFFu) << 16) | (byte & 0xFFu);
    }

    // 0 to 8, as above.
    static int sourceTable(const ZorvanChInfo& channel);
    // 18 for tables 1, 2 and 4; 41 for 3; 10 for 5; 14 for 6; 13 for 7;
    // 0 otherwise.
    static int sourceCount(int table);
    // The text of the value on the channel's table; empty when none.
    static QString sourceText(const ZorvanChInfo& channel, std::uint32_t value);
    // Tables 1-3: the entry of the value, or -1.
    static int inputSourceIndex(int table, std::uint32_t value);
    static QString inputSourceName(int table, std::uint32_t value);
    // Tables 4-8: the entry of the value, or -1 (table 8 counts positions
    // but has no names).
    static int outputSourceIndex(int table, std::uint32_t value);
    static QString outputSourceName(int table, std::uint32_t value);
    // Entry i of table 1-7; empty outside it.
    static QString entry(int table, int index);
};

// The dynamics types of the compressor module: 0 "COMP", 1 "EXPANDER",
// 2 "DE-ESSER".
class DynamicsTypeNames {
public:
    DynamicsTypeNames();
    // Empty for a type without name.
    [[nodiscard]] QString nameOf(int type) const;
    // -1 for a text that names no type (exact case).
    [[nodiscard]] int typeOf(const QString& name) const;

private:
    QMap<QString, int> m_types;
    QMap<int, QString> m_names;
};

}  // namespace ZORVAN

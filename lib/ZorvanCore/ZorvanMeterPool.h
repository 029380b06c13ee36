#pragma once

#include "meterpool_MeterPool.h"

#include <cstdint>

// The console's meter pool: the 77 meter banks that the console's meter
// data fill, numbered by the bank number the data carry (0..79; 11, 12 and
// 13 do not exist), and the lookup of the bank that meters a channel type
// at a metering point.
//
// Threads: built on first use (getInstance is safe from any thread);
// written by the meter-data receiver, read by the GUI thread without locks.
namespace ZORVAN {

// Bank number for "no meter".
constexpr int METER_ID_NONE = 81;

class ZorvanMeterPool : public METERPOOL::MeterPool {
public:
    ZorvanMeterPool();
    ~ZorvanMeterPool() override;

    // The process-wide pool, with all banks, destroyed at process exit.
    static ZorvanMeterPool& getInstance();

    // Bank of a channel type (0..10 by point 0..25, 11..24 one bank each)
    // at a metering point; METER_ID_NONE when there is none.
    static int getMeterId(int type, int point);

    // Whether any held peak of the channel at the type's metering points
    // reads 127 (over). Types 11 and above: false.
    bool isPeakOverloaded(int type, std::uint32_t channel) const;

    // Questions of the meter-data receiver about one bank.
    bool isLevelBlock(std::uint32_t bank) const;    // kind 1 or 2
    bool hasSecondBuffer(std::uint32_t bank) const; // keeps peaks
    bool isKind3Block(std::uint32_t bank) const;    // gain reduction
    // Writes size values from start; flag 1 raises only the held peaks.
    HResult storeBlock(std::uint32_t bank, std::uint32_t start, const std::uint8_t* data, std::uint32_t size,
                       std::uint32_t flag);

    // Writes one block of the console's meter data (8-byte block header:
    // type, bank, -, -, first index (big-endian, 2 bytes), count (2 bytes);
    // then size value bytes). Type 0 sets the values of a level bank, type
    // 1 raises the held peaks of a level bank that keeps peaks, type 2 sets
    // the values of a gain-reduction bank; values beyond the bank's end are
    // cut. 0x80000000 for a bank of 80 or above, a bank that does not exist
    // or is of the wrong kind, another type, or a first index beyond the
    // bank. A block without values writes nothing and answers 0.
    HResult writeMeterBlock(const std::uint8_t* header, const std::uint8_t* values, std::uint32_t size);

    // Rows of the bank table, in creation order.
    struct BankRow {
        std::uint32_t id;
        const char* name;
        std::uint32_t type;
        std::uint32_t channels;
        std::uint32_t fallStep;
        std::uint32_t holdTimeMs;
    };
    static const BankRow* bankTable(std::uint32_t* count);
};

}  // namespace ZORVAN

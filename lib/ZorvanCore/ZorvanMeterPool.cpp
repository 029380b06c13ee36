/*
 * Sets up the console's meter banks from one constant table, maps a channel type and metering
 * point to a bank id, and checks incoming meter blocks before they are stored. The constructor
 * turns each table row into a bank, and later calls find the banks by id. A block enters at
 * writeMeterBlock, which takes its kind, bank and start from the header, asks the bank predicates
 * whether the kind suits the bank, and passes accepted values to storeBlock. The id lookup and the
 * overload test read the same point table, so an edit there changes both.
 */
#include "ZorvanMeterPool.h"

#include "hlib_debug.h"

#include <cstring>

namespace ZORVAN {

namespace {

constexpr std::uint32_t kLevel = METERPOOL::BANK_LEVEL;
constexpr std::uint32_t kM18 = METERPOOL::BANK_LEVEL_MINUS_18;
// This type decides which blocks a bank accepts: the rack meter banks 49 to 52 carry it too, so
// they take kind 2 blocks, although their hold time is 1000 like that of the level banks.
constexpr std::uint32_t kGR = METERPOOL::BANK_GAIN_REDUCTION;

// Channel counts by family: input 40, stereo input 4, effect return 4,
// group 16, mix 8, stereo mix 12, stereo 2, sub 1, rack 8, matrix 4,
// automixer 8. Gain-reduction banks keep no peaks; the -18 dB banks read
// 18 dB lower; gain finders fall one step per update; the analyser falls
// by 3.
const ZorvanMeterPool::BankRow kMeterBanks[] = {
    {0, "METERCAT_IN_PRE_DG", kLevel, 40, 6, 1000},
    {1, "METERCAT_IN_PRE_HPF", kLevel, 40, 6, 1000},
    {2, "METERCAT_IN_EQ_OUT", kLevel, 40, 6, 1000},
    {74, "METERCAT_IN_EQ_OUT_M18dB", kM18, 40, 6, 1000},
    {3, "METERCAT_IN_GATE_GR", kGR, 40, 6, 0},
    {4, "METERCAT_IN_GATE_OUT", kLevel, 40, 6, 1000},
    {75, "METERCAT_IN_GATE_OUT_M18dB", kM18, 40, 6, 1000},
    {5, "METERCAT_IN_COMP_GR", kGR, 40, 6, 0},
    {6, "METERCAT_IN_COMP_OUT", kLevel, 40, 6, 1000},
    {7, "METERCAT_IN_POST_FADER", kLevel, 40, 6, 1000},
    {8, "METERCAT_STIN_PRE_DG", kLevel, 4, 6, 1000},
    {9, "METERCAT_STIN_PRE_EQ", kLevel, 4, 6, 1000},
    {10, "METERCAT_STIN_EQ_OUT", kLevel, 4, 6, 1000},
    {14, "METERCAT_STIN_PRE_FADER", kLevel, 4, 6, 1000},
    {15, "METERCAT_STIN_POST_FADER", kLevel, 4, 6, 1000},
    {16, "METERCAT_FXRTN_PRE_EQ", kLevel, 4, 6, 1000},
    {17, "METERCAT_FXRTN_EQ_OUT", kLevel, 4, 6, 1000},
    {18, "METERCAT_FXRTN_PRE_FADER", kLevel, 4, 6, 1000},
    {19, "METERCAT_FXRTN_POST_FADER", kLevel, 4, 6, 1000},
    {20, "METERCAT_GROUP_PRE_EQ", kLevel, 16, 6, 1000},
    {21, "METERCAT_GROUP_EQ_OUT", kLevel, 16, 6, 1000},
    {22, "METERCAT_GROUP_COMP_GR", kGR, 16, 6, 0},
    {23, "METERCAT_GROUP_COMP_OUT", kLevel, 16, 6, 1000},
    {24, "METERCAT_GROUP_PRE_FADER", kLevel, 16, 6, 1000},
    {25, "METERCAT_GROUP_POST_FADER", kLevel, 16, 6, 1000},
    {26, "METERCAT_MIX_PRE_EQ", kLevel, 8, 6, 1000},
    {27, "METERCAT_MIX_EQ_OUT", kLevel, 8, 6, 1000},
    {28, "METERCAT_MIX_GEQ_OUT", kLevel, 8, 6, 1000},
    {76, "METERCAT_MIX_GEQ_OUT_M18dB", kM18, 8, 6, 1000},
    {29, "METERCAT_MIX_COMP_GR", kGR, 8, 6, 0},
    {30, "METERCAT_MIX_COMP_OUT", kLevel, 8, 6, 1000},
    {31, "METERCAT_MIX_POST_FADER", kLevel, 8, 6, 1000},
    {32, "METERCAT_STMIX_PRE_EQ", kLevel, 12, 6, 1000},
    {33, "METERCAT_STMIX_EQ_OUT", kLevel, 12, 6, 1000},
    {77, "METERCAT_STMIX_EQ_OUT_M18dB", kM18, 12, 6, 1000},
    {34, "METERCAT_STMIX_COMP_GR", kGR, 12, 6, 0},
    {35, "METERCAT_STMIX_COMP_OUT", kLevel, 12, 6, 1000},
    {36, "METERCAT_STMIX_PRE_FADER", kLevel, 12, 6, 1000},
    {37, "METERCAT_STMIX_POST_FADER", kLevel, 12, 6, 1000},
    {38, "METERCAT_STEREO_PRE_EQ", kLevel, 2, 6, 1000},
    {39, "METERCAT_STEREO_EQ_OUT", kLevel, 2, 6, 1000},
    {40, "METERCAT_STEREO_GEQ_OUT", kLevel, 2, 6, 1000},
    {78, "METERCAT_STEREO_GEQ_OUT_M18dB", kM18, 2, 6, 1000},
    {41, "METERCAT_STEREO_COMP_GR", kGR, 2, 6, 0},
    {42, "METERCAT_STEREO_COMP_OUT", kLevel, 2, 6, 1000},
    {43, "METERCAT_STEREO_POST_FADER", kLevel, 2, 6, 1000},
    {44, "METERCAT_SUB_PRE_EQ", kLevel, 1, 6, 1000},
    {45, "METERCAT_SUB_EQ_OUT", kLevel, 1, 6, 1000},
    {79, "METERCAT_SUB_EQ_OUT_M18dB", kM18, 1, 6, 1000},
    {46, "METERCAT_SUB_COMP_GR", kGR, 1, 6, 0},
    {47, "METERCAT_SUB_COMP_OUT", kLevel, 1, 6, 1000},
    {48, "METERCAT_SUB_POST_FADER", kLevel, 1, 6, 1000},
    {49, "METERCAT_RACK_METER1", kGR, 8, 6, 1000},
    {50, "METERCAT_RACK_METER2", kGR, 8, 6, 1000},
    {51, "METERCAT_RACK_METER3", kGR, 8, 6, 1000},
    {52, "METERCAT_RACK_METER4", kGR, 8, 6, 1000},
    {53, "METERCAT_RACK_INPUT_L", kLevel, 8, 6, 1000},
    {54, "METERCAT_RACK_INPUT_R", kLevel, 8, 6, 1000},
    {55, "METERCAT_RACK_OUTPUT_L", kLevel, 8, 6, 1000},
    {56, "METERCAT_RACK_OUTPUT_R", kLevel, 8, 6, 1000},
    {57, "METERCAT_MONITOR_PRE_FADER", kLevel, 2, 6, 1000},
    {58, "METERCAT_OSCILLATOR", kLevel, 1, 6, 0},
    {59, "METERCAT_RECIN_POST_PB_LEVEL", kLevel, 2, 6, 1000},
    {60, "METERCAT_RECOUT_POST_REC_LEVEL", kLevel, 2, 6, 1000},
    {61, "METERCAT_RTA", kLevel, 31, 3, 1000},
    {62, "METERCAT_IN_GAINFINDER_PRE_DG", kLevel, 40, 1, 1000},
    {63, "METERCAT_IN_GAINFINDER_PRE_HPF", kLevel, 40, 1, 1000},
    {64, "METERCAT_STIN_GAINFINDER_PRE_DG", kLevel, 4, 1, 1000},
    {65, "METERCAT_STIN_GAINFINDER_PRE_EQ", kLevel, 4, 1, 1000},
    {66, "METERCAT_MTRX_PRE_EQ", kLevel, 4, 6, 1000},
    {67, "METERCAT_MTRX_POST_EQ", kLevel, 4, 6, 1000},
    {68, "METERCAT_MTRX_PRE_FADER", kLevel, 4, 6, 1000},
    {69, "METERCAT_MTRX_POST_FADER", kLevel, 4, 6, 1000},
    {70, "METERCAT_ZELMIX_LEVEL", kLevel, 8, 6, 1000},
    {71, "METERCAT_ZELMIX_GAIN", kLevel, 8, 6, 1000},
    {72, "METERCAT_ZELMIX_INPUT", kLevel, 8, 6, 1000},
    {73, "METERCAT_ZELMIX_OUTPUT", kLevel, 8, 6, 1000},
};

// Both counts size kMeterPoints and bound every access to it. kChannelTypeCount is also the first
// type number of kSingleBankTypes, so a new column shifts those types up by one.
constexpr int kPointCount = 26;
constexpr int kChannelTypeCount = 11;
// Stored in a byte table and later compared with METER_ID_NONE as an int, so that constant has to
// fit into a byte and must differ from every bank id.
constexpr unsigned char N = METER_ID_NONE;

// Bank by metering point (row) and channel type (column): input, stereo
// input, effect return, oscillator, group, mix, stereo mix, stereo, sub,
// monitor, matrix.
const unsigned char kMeterPoints[kPointCount][kChannelTypeCount] = {
    {0, 8, 16, 58, 20, 26, 32, 38, 44, 57, N},       // 0
    {62, 64, N, N, N, N, N, N, N, N, N},             // 1
    {1, 9, 16, 58, 20, 26, 32, 38, 44, 57, N},       // 2
    {63, 65, N, N, N, N, N, N, N, N, N},             // 3
    {1, 9, 16, 58, 20, 26, 32, 38, 44, 57, 66},      // 4
    {N, 65, N, N, N, N, N, N, N, N, N},              // 5
    {2, 10, 17, 58, 21, 27, 33, 39, 45, 57, 67},     // 6
    {2, 10, 17, 58, 21, 28, 33, 40, 45, 57, N},      // 7
    {2, N, N, N, N, N, N, N, N, N, N},               // 8
    {2, 10, 17, 58, 21, 28, 33, 40, 45, 57, N},      // 9
    {2, 10, 17, 58, 21, 28, 33, 40, 45, 57, N},      // 10
    {N, N, N, N, N, N, N, N, N, N, N},               // 11
    {2, 10, 17, 58, 21, 28, 33, 40, 45, 57, N},      // 12
    {2, 10, 17, 58, 21, 28, 33, 40, 45, 57, N},      // 13
    {74, 10, 17, 58, 21, 28, 33, 40, 45, 57, N},     // 14
    {3, N, N, N, N, N, N, N, N, N, N},               // 15
    {2, 10, 17, 58, 21, 28, 33, 40, 45, 57, N},      // 16
    {4, 10, 17, 58, 21, 28, 33, 40, 45, 57, N},      // 17
    {4, 10, 17, 58, 21, 28, 33, 40, 45, 57, N},      // 18
    {75, 10, 17, 58, 21, 76, 77, 78, 79, 57, N},     // 19
    {5, N, N, N, 22, 29, 34, 41, 46, N, N},          // 20
    {4, 10, 17, 58, 21, 28, 33, 40, 45, 57, N},      // 21
    {6, 10, 17, 58, 23, 30, 35, 42, 47, 57, N},      // 22
    {6, 14, 17, 58, 24, 30, 36, 42, 47, 57, 68},     // 23
    {7, 15, 19, 58, 25, 31, 37, 43, 48, N, 69},      // 24
    {7, 15, 19, 58, 25, 31, 37, 43, 48, N, 69},      // 25
};

// Types 11..24: rack meters 1-4, rack inputs and outputs, recorder in and
// out, automixer.
const unsigned char kSingleBankTypes[] = {49, 50, 51, 52, 53, 54, 55, 56, 59, 60, 70, 71, 72, 73};

}  // namespace

// Gives the constant bank rows, in table order and not sorted by id: 74 stands right after 2. The
// ids 11 to 13 have no row, so a row's position must not be used as its id.
const ZorvanMeterPool::BankRow* ZorvanMeterPool::bankTable(std::uint32_t* count)
{
    // The count is optional; a caller that passes null gets just the rows.
    if (count != nullptr) {
        *count = static_cast<std::uint32_t>(sizeof(kMeterBanks) / sizeof(kMeterBanks[0]));
    }
    return kMeterBanks;
}

ZorvanMeterPool::ZorvanMeterPool()
{
    for (const BankRow& row : kMeterBanks) {
        // A bank that cannot be made is logged and the loop goes on, so one failure does not cost
        // the other meters. The methods below therefore test the result of getBank for null.
        if (hlib_failed(createBank(row.id, row.name, row.type, row.channels, row.fallStep, row.holdTimeMs))) {
            H_LOG("[E] ZorvanMeterPool::ZorvanMeterPool - Cannot create meter bank %s!\n", row.name);
        }
    }
}

ZorvanMeterPool::~ZorvanMeterPool() = default;

ZorvanMeterPool& ZorvanMeterPool::getInstance()
{
    // Function-local static: built once even when two threads ask at once.
    static ZorvanMeterPool pool;
    return pool;
}

// Finds the bank for a channel type and metering point. Types 0 to 10 use both numbers: type 5
// (mix) at point 19 gives 76, the -18 dB bank, while at point 18 it gives 28. From type 11 on the
// point is ignored.
int ZorvanMeterPool::getMeterId(int type, int point)
{
    if (type >= 0 && type < kChannelTypeCount) {
        if (point < 0 || point >= kPointCount) {
            return METER_ID_NONE;
        }
        // The entry itself can be METER_ID_NONE, for example type 10 (matrix) at point 0, so
        // callers must test the result even for arguments in range.
        return kMeterPoints[point][type];
    }
    const int first = kChannelTypeCount;
    // The byte count equals the number of entries only because the elements are unsigned char.
    // With 14 entries the valid types are 11 to 24: type 11 gives bank 49, type 24 gives bank 73,
    // and 25 falls through to none.
    const int count = static_cast<int>(sizeof(kSingleBankTypes));
    if (type >= first && type < first + count) {
        return kSingleBankTypes[type - first];
    }
    return METER_ID_NONE;
}

// Tells whether a channel is over at one or more of its metering points, by walking its type's
// column in the point table. Types from 11 on are answered with false, even though getMeterId
// knows banks for some of them.
bool ZorvanMeterPool::isPeakOverloaded(int type, std::uint32_t channel) const
{
    if (type < 0 || type >= kChannelTypeCount) {
        return false;
    }
    // Several points share a bank, such as bank 2 in the input column, so a bank can be tested
    // more than once; this costs time but cannot change the answer.
    for (int point = 0; point < kPointCount; ++point) {
        const int id = kMeterPoints[point][type];
        if (id == METER_ID_NONE) {
            continue;
        }
        const METERPOOL::MeterBank* b = getBank(static_cast<std::uint32_t>(id));
        // Banks without peaks are passed over, as is a bank with too few channels; the channel
        // test also has to come before peakAt reads that channel.
        if (b == nullptr || !b->keepsPeaks() || channel >= b->count()) {
            continue;
        }
        if (b->peakAt(channel) == METERPOOL::METER_OVER) {
            return true;
        }
    }
    return false;
}

bool ZorvanMeterPool::isLevelBlock(std::uint32_t bank) const
{
    const METERPOOL::MeterBank* b = getBank(bank);
    // The -18 dB banks count as level banks here, so both take the same block kinds. A bank that
    // was not found gives false, which makes writeMeterBlock refuse the block.
    return b != nullptr && (b->type() == METERPOOL::BANK_LEVEL || b->type() == METERPOOL::BANK_LEVEL_MINUS_18);
}

bool ZorvanMeterPool::hasSecondBuffer(std::uint32_t bank) const
{
    const METERPOOL::MeterBank* b = getBank(bank);
    // Says whether the bank keeps peaks, which a kind 1 block requires.
    return b != nullptr && b->keepsPeaks();
}

bool ZorvanMeterPool::isKind3Block(std::uint32_t bank) const
{
    const METERPOOL::MeterBank* b = getBank(bank);
    return b != nullptr && b->type() == METERPOOL::BANK_GAIN_REDUCTION;
}

HResult ZorvanMeterPool::storeBlock(std::uint32_t bank, std::uint32_t start, const std::uint8_t* data,
                                    std::uint32_t size, std::uint32_t flag)
{
    // Only flag 1 sets the last argument; writeMeterBlock passes 1 for kind 1 blocks and 0 for the
    // others.
    return setLevelValues(bank, start, data, size, flag == 1);
}

// Checks one received block and stores its values. The header must have at least 6 readable bytes,
// since no length is passed for it; bytes 2 and 3 are not used. Fails on a null header, on null
// values with a size above 0, on a bank number of 80 or more, and when the kind does not suit the
// bank.
HResult ZorvanMeterPool::writeMeterBlock(const std::uint8_t* header, const std::uint8_t* values, std::uint32_t size)
{
    constexpr HResult kFail = METERPOOL::METERPOOL_E_FAIL;
    constexpr std::uint32_t kBankLimit = 80;
    if (header == nullptr || (size > 0 && values == nullptr)) {
        return kFail;
    }
    const std::uint32_t bank = header[1];
    if (bank >= kBankLimit) {
        return kFail;
    }
    // The start index is sent high byte first: bytes 0x01 and 0x02 give 258.
    const std::uint32_t first = (static_cast<std::uint32_t>(header[4]) << 8) | header[5];
    bool fits = false;
    std::uint32_t flag = 0;
    // The top bit of the kind byte is ignored, so 0x81 is handled as kind 1. An unknown kind
    // leaves fits false and is refused below.
    switch (header[0] & 0x7F) {
    case 0:
        fits = isLevelBlock(bank);
        break;
    case 1:
        // Peak blocks need a level bank that also keeps peaks. The oscillator bank 58 is a level
        // bank with hold time 0, so the level test alone would not settle it.
        fits = isLevelBlock(bank) && hasSecondBuffer(bank);
        flag = 1;
        break;
    case 2:
        fits = isKind3Block(bank);
        break;
    default:
        break;
    }
    if (!fits) {
        return kFail;
    }
    // Tested after the kind and bank, so an empty block for an unsuitable bank still fails, while
    // one for a suitable bank succeeds without storing. Values may be null here.
    if (size == 0) {
        return 0;
    }
    return storeBlock(bank, first, values, size, flag);
}

}  // namespace ZORVAN

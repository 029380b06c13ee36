#pragma once

#include "hlib_result.h"

#include <cstdint>

// The EQ response calculators behind every EQ graph of the console screens:
// parameter blocks (raw memory words with their scalings) become band records,
// band records become biquad coefficient records, which the graphs evaluate
// on their own frequency axes. Plain computation without allocation; any
// thread.
namespace ZORVAN {

// One band: frequency in Hz, gain in dB (for high-pass and low-pass records
// 1.0 means on and 0.0 off), Q and designer type. `pin` shares the Q slot's
// neighbour in the graphic EQ's interchange: 0 asks a graph to pass the curve
// through the gain at the centre frequency.
struct ZorvanEQBand {
    float frequency = 0.0f;
    float gain = 0.0f;
    float q = 0.0f;
    std::int32_t type = 0;
};

// One second-order section H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 +
// a2 z^-2), stored as {-a2, -a1, b2, b1, b0}. The identity is {0, 0, 0, 0, 1}.
struct ZorvanBiquad {
    float c2 = 0.0f; // -a2
    float c1 = 0.0f; // -a1
    float b2 = 0.0f;
    float b1 = 0.0f;
    float b0 = 1.0f;
};

// High-pass, low-pass, band 1..4, then the EQ on word.
struct ZorvanPEQBandSet {
    ZorvanEQBand bands[6];
    std::int32_t on = 0;
};

struct ZorvanGEQBandSet {
    static constexpr int kBands = 31;
    ZorvanEQBand bands[kBands];
    std::int32_t on = 0;
};

// Designer types.
enum ZorvanBiquadType : std::int32_t {
    kBiquadPeaking = 0,
    kBiquadBandPass = 1, // notch for a cut
    kBiquadLowShelf = 2,
    kBiquadHighShelf = 3,
    kBiquadLowPass2 = 4,
    kBiquadHighPass2 = 5,
    kBiquadLowPass1 = 6,
    kBiquadHighPass1 = 7,
    kBiquadLowShelf1 = 8,
    kBiquadHighShelf1 = 9,
    kBiquadLowShelf1b = 10,
    kBiquadHighShelf1b = 11,
};

// Designs one section into *out (which starts as the identity). A sample rate
// below 44100 counts as 44100, a frequency below 16 Hz as 16 Hz and a Q below
// 0.1 as 0.1; a frequency at or above half the sample rate is designed just
// below it. A type above 11 or a non-finite gain keeps the identity. 0, or
// 0x80000000 for a null record.
HResult designBiquad(ZorvanBiquad* out, std::int32_t sampleRate, float q, float gainDb, float frequency,
                     std::int32_t type);

// The Q of a graphic-EQ band for its gain: 4.5 for small gains up to 10.0.
float geqBandQ(float gainDb);

// e^x by a continued fraction on the range-reduced argument; used for the
// designer's gain factor so that all graphs agree to the last bit.
float eqExp(float x);

class ZorvanPEQCurve {
public:
    // Words of the parameter block the calculator reads (the last is word 27 + 9 * 3).
    static constexpr int kBlockWords = 55;

    ZorvanPEQCurve(std::int32_t sampleRate, std::uint32_t bandCount);

    // 0x80000000 for a kind above 14 or a null pointer (nothing written).
    [[nodiscard]] HResult setParameters(ZorvanPEQBandSet* out, std::int32_t kind, const std::uint32_t* block) const;
    // Six records: high-pass, low-pass, bands 1..4.
    HResult computeFilters(ZorvanBiquad* out, const ZorvanPEQBandSet& bands) const;

    std::int32_t sampleRate() const { return m_sampleRate; }
    std::uint32_t bandCount() const { return m_bandCount; }

private:
    std::int32_t m_sampleRate;
    std::uint32_t m_bandCount;
};

class ZorvanGEQCurve {
public:
    // Word 0 the on word, band i's gain in word 4 + 5 i and its scaling in
    // word 5 + 5 i.
    static constexpr int kBlockWords = 5 + 5 * 31;

    ZorvanGEQCurve(std::int32_t sampleRate, std::uint32_t bandCount);

    // 0x80000000 for a null pointer.
    [[nodiscard]] HResult setParameters(ZorvanGEQBandSet* out, const std::uint32_t* block) const;
    // Always 31 records.
    HResult computeFilters(ZorvanBiquad* out, const ZorvanGEQBandSet& bands) const;

    // 100 * 10^((band - 7) / 10) Hz, band 0 about 19.95 Hz, band 30 about 19953.
    static float bandFrequency(int band);

    std::int32_t sampleRate() const { return m_sampleRate; }
    std::uint32_t bandCount() const { return m_bandCount; }

private:
    std::int32_t m_sampleRate;
    std::uint32_t m_bandCount;
};

} // namespace ZORVAN

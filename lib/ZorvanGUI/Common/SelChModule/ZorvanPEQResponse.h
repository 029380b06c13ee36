#pragma once

#include "GEQ/ZorvanEQCurve.h"

#include "hlib_result.h"

#include <QPolygonF>

#include <array>
#include <cstdint>
#include <vector>

// The parametric EQ's response on a logarithmic frequency grid, shared by
// every PEQ drawing (the EQ thumbnail, the selected-channel EQ panel and its
// graph): the raw parameter block a drawing gathers from memory, the response
// set that evaluates biquad records on the grid, and one call that runs the
// whole road (block -> band records -> coefficients -> responses).
// Plain data of the GUI thread; no allocation outside setPointCount.
namespace ZORVAN {

// The raw EQ parameter block (220 bytes, 55 words): raw values with their
// scalings as ZorvanPEQCurve::setParameters reads them. Zero where nothing
// is written.
struct PEQRawParameters {
    static constexpr int kWords = ZorvanPEQCurve::kBlockWords;
    // Word indexes.
    static constexpr int kOn = 0;
    static constexpr int kHpfOn = 2;
    static constexpr int kHpfSlope = 3;
    static constexpr int kHpfFrequency = 4;
    static constexpr int kHpfFrequencyScaling = 7;
    static constexpr int kLpfOn = 11;
    static constexpr int kLpfSlope = 12;
    static constexpr int kLpfFrequency = 13;
    static constexpr int kLpfFrequencyScaling = 16;
    static constexpr int kBandBase = 19;  // band k at kBandBase + 9 k
    static constexpr int kBandWords = 9;
    // Offsets inside a band.
    static constexpr int kBandType = 0;
    static constexpr int kBandFilterOn = 1;
    static constexpr int kBandFrequency = 3;
    static constexpr int kBandGain = 4;
    static constexpr int kBandQ = 5;
    static constexpr int kBandFrequencyScaling = 6;
    static constexpr int kBandGainScaling = 7;
    static constexpr int kBandQScaling = 8;
    // Bands: 0 low ("BandL"), 1 "Band:0", 2 "Band:1", 3 high ("BandH").
    static constexpr int kBands = 4;

    std::array<std::uint32_t, kWords> words{};

    void clear() { words.fill(0); }
    void setWord(int index, std::int32_t value);
    // Band k (0-3): type, filter-on word, frequency, gain and Q values with
    // their scalings. A band of type 2 (a filter in the band's place) gets
    // gain 0. Out-of-range k is ignored.
    void setBand(int k, std::int32_t type, std::int32_t filterOn, std::int32_t frequency, std::int32_t gain,
                 std::int32_t q, std::int32_t frequencyScaling, std::int32_t gainScaling, std::int32_t qScaling);
    std::uint32_t bandWord(int k, int offset) const;
};

// Responses of 2 (high-pass, low-pass) or 4 (bands 1-4) filters in dB on a
// grid from 20 Hz to exactly 20 kHz, and their per-point total.
//
// A response is 10 log10(N / D) of the section's squared magnitude; N and D
// are held to at least kRatioFloor and the result to [kMinDb, kMaxDb], so a
// zero or a pole that falls on a grid point, or a damaged record, never
// gives an infinity or a NaN.
class PEQResponseSet {
public:
    static constexpr double kStartFrequency = 20.0;
    static constexpr double kEndFrequency = 20000.0;
    static constexpr double kRatioFloor = 1e-30;
    static constexpr double kMinDb = -120.0;
    static constexpr double kMaxDb = 60.0;

    // 2 or 4 filters (other counts are held to 1..6).
    explicit PEQResponseSet(std::uint32_t filterCount);

    // n below 2: 0x80000000 and nothing changes. Otherwise every vector is
    // resized to n points and the grid is built; 0.
    [[nodiscard]] HResult setPointCount(std::uint32_t n, std::int32_t sampleRate);
    // grid[0] = 20 Hz, a constant ratio, grid[n-1] = 20000 Hz exactly;
    // 0x80000000 below 2 points.
    HResult buildGrid();
    // Fills the responses of the first `count` filters (at most the set's
    // filter count) and the total. A descriptor with gain exactly 0 gives a
    // flat response; a type 0 (peaking) descriptor shows its gain at the
    // first grid point at or above its frequency. 0x80000000 for null
    // records or a sample rate of 0 or less (nothing changes).
    HResult compute(const ZorvanEQBand* descriptors, const ZorvanBiquad* coefficients, std::uint32_t count,
                    std::int32_t sampleRate);
    // Adds v point by point into the total; 0x80000000 when v's length
    // differs from the point count.
    HResult addTotal(const std::vector<double>& v);

    // Guarded response of one section at f Hz (see above).
    static double sectionResponseDb(const ZorvanBiquad& c, double frequency, double sampleRate);

    // How many points a graph draws: with a rate of 48000 or less the index
    // of the first point at or above 19000 Hz, else every point.
    std::uint32_t drawCount(std::int32_t sampleRate) const;

    std::uint32_t filterCount() const { return m_filterCount; }
    std::uint32_t pointCount() const { return m_pointCount; }
    double startFrequency() const { return m_startFrequency; }
    const std::vector<double>& grid() const { return m_grid; }
    // Response of filter i (empty vector for i out of range).
    const std::vector<double>& response(std::uint32_t i) const;
    const std::vector<double>& total() const { return m_total; }

private:
    std::uint32_t m_filterCount;
    std::uint32_t m_pointCount = 0;
    double m_startFrequency = kStartFrequency;
    std::vector<double> m_grid;
    std::array<std::vector<double>, 6> m_responses;
    std::vector<double> m_total;
};

// The whole road for one channel kind: the block through `curve` into band
// records and coefficients, then the high-pass and low-pass filters into
// `filters` (2 filters) and bands 1-4 into `bands` (4 filters). 0x80000000
// when the curve refuses the kind (kinds above 14) or a set has no points;
// the sets then keep their old responses.
HResult computePEQResponses(const ZorvanPEQCurve& curve, std::int32_t kind, const PEQRawParameters& raw,
                            PEQResponseSet& filters, PEQResponseSet& bands);

// A closed response polygon of a graph: (left, zeroY) first, then (left + i,
// zeroY - v[i] / rangeDb * halfHeight) for i below count, then (left + count
// - 1, zeroY); computed in single precision.
void peqResponsePolygon(QPolygonF* polygon, const std::vector<double>& v, std::uint32_t count, int left, float zeroY,
                        float halfHeight, float rangeDb);

}  // namespace ZORVAN

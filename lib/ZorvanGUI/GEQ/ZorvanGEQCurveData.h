#pragma once

#include "ZorvanEQCurve.h"

#include <QPolygonF>

#include <array>
#include <cstdint>
#include <vector>

// Frequency axis and band/total responses of a 31-band graphic EQ, shared by
// the graphic EQ panel's overview and the selected-channel GEQ module. Plain
// data of the GUI thread.
namespace ZORVAN {

class ZorvanGEQCurveData {
public:
    static constexpr int kBands = 31;
    // A band whose response ratio is not positive or not finite shows this
    // level instead of NaN or -inf.
    static constexpr double kFloorDb = -100.0;

    std::vector<double> frequencies;
    std::array<std::vector<double>, kBands> bandResponse;
    std::vector<double> total;
    std::uint32_t pointCount = 0;
    double startFrequency = 20.0;

    // A logarithmic axis from startFrequency to exactly 20000 Hz; every
    // vector resized to count (new entries 0). 0x80000000 below 2 points.
    [[nodiscard]] HResult setup(std::uint32_t count, std::uint32_t sampleRate);
    // Evaluates the first bandCount (at most 31) sections on the axis; a band
    // whose gain is exactly 0 contributes nothing; a band with pin word 0
    // passes through its gain at the first point at or above its centre.
    // 0x80000000 for a sample rate of 0 (nothing changed).
    HResult compute(const ZorvanGEQBandSet& bands, const ZorvanBiquad* coefficients, std::uint32_t bandCount,
                    std::uint32_t sampleRate);

    // Index of the first point at or above 20000 Hz (pointCount when none).
    std::uint32_t drawCountFor(std::uint32_t sampleRate) const;
};

// The closed response polygon of a graph of the given height: (18, half),
// then (i + 18, h - (total[i] / 24 * half + half)) for the first drawCount
// points, then (drawCount + 17, half). +24 dB reaches y = h - 2 * half.
void buildCurvePolygon(QPolygonF* polygon, std::uint32_t drawCount, const std::vector<double>& total, int height);

} // namespace ZORVAN

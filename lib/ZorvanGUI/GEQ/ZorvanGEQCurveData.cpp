/*
 * Computes the dB response of a graphic EQ on a fixed frequency axis and turns the sum into a
 * drawable outline. setup() must come first, because it sizes the vectors that compute() fills;
 * drawCountFor() and buildCurvePolygon() then select and scale the points of total.
 */
#include "ZorvanGEQCurveData.h"

#include <cmath>

namespace ZORVAN {

HResult ZorvanGEQCurveData::setup(std::uint32_t count, std::uint32_t sampleRate)
{
    (void)sampleRate; // the axis is the same for every rate
    // One point would make the exponent below divide by zero; a refused count leaves the data as
    // it was.
    if (count < 2)
        return H_FAIL;
    pointCount = count;
    frequencies.assign(count, 0.0);
    for (auto& response : bandResponse)
        response.assign(count, 0.0);
    total.assign(count, 0.0);
    frequencies[0] = startFrequency;
    const double ratio = std::pow(20000.0 / startFrequency, 1.0 / static_cast<double>(count - 1));
    for (std::uint32_t i = 1; i + 1 < count; ++i)
        frequencies[i] = frequencies[i - 1] * ratio;
    // Assigned outright because the repeated products may miss 20000 by a rounding error, and
    // drawCountFor() looks for a value that reaches it.
    frequencies[count - 1] = 20000.0;
    return H_OK;
}

HResult ZorvanGEQCurveData::compute(const ZorvanGEQBandSet& bands, const ZorvanBiquad* coefficients,
                                    std::uint32_t bandCount, std::uint32_t sampleRate)
{
    if (coefficients == nullptr || sampleRate == 0)
        return H_FAIL;
    if (bandCount > static_cast<std::uint32_t>(kBands))
        bandCount = kBands;
    const double twoPi = 6.2831854820251465;
    // The factor 0.5 gives half the angle per sample, as the sine below needs.
    const double step = twoPi / static_cast<double>(sampleRate) * 0.5;
    for (std::uint32_t i = 0; i < bandCount; ++i) {
        std::vector<double>& response = bandResponse[i];
        const ZorvanEQBand& band = bands.bands[i];
        if (band.gain == 0.0f) {
            std::fill(response.begin(), response.end(), 0.0);
            continue;
        }
        // The record holds -a1 and -a2.
        const ZorvanBiquad& c = coefficients[i];
        const double b0 = c.b0, b1 = c.b1, b2 = c.b2;
        const double a1 = -static_cast<double>(c.c1), a2 = -static_cast<double>(c.c2);
        // With phi = 4 sin^2(w/2), the squared magnitude of b0 + b1 z^-1 + b2 z^-2 is a quadratic
        // in phi, so no complex arithmetic is needed. The denominator is the same expression with
        // 1, a1, a2.
        const double nConst = (b0 + b1 + b2) * (b0 + b1 + b2);
        const double nLin = b1 * (b0 + b2) + 4.0 * b0 * b2;
        const double dConst = (1.0 + a1 + a2) * (1.0 + a1 + a2);
        const double dLin = a1 * (1.0 + a2) + 4.0 * a2;
        for (std::uint32_t j = 0; j < pointCount; ++j) {
            const double s = std::sin(frequencies[j] * step);
            const double phi = 4.0 * s * s;
            const double n = nConst - phi * nLin + phi * phi * b0 * b2;
            const double d = dConst - phi * dLin + phi * phi * a2;
            const double ratio = n / d;
            // 10 rather than 20 times the logarithm, since n / d is already a squared magnitude.
            response[j] = (ratio > 0.0 && std::isfinite(ratio)) ? 10.0 * std::log10(ratio) : kFloorDb;
            if (!std::isfinite(response[j]))
                response[j] = kFloorDb;
        }
        // The centre mostly falls between two points: on a 541-point axis from 20 Hz, 1000 Hz lies
        // between points 305 and 306, and 306 takes the exact gain.
        if (band.type == 0) {
            for (std::uint32_t j = 0; j < pointCount; ++j) {
                if (frequencies[j] >= band.frequency) {
                    response[j] = band.gain;
                    break;
                }
            }
        }
    }
    for (std::uint32_t j = 0; j < pointCount; ++j) {
        double sum = 0.0;
        for (std::uint32_t i = 0; i < bandCount; ++i)
            sum += bandResponse[i][j];
        total[j] = sum;
    }
    return H_OK;
}

std::uint32_t ZorvanGEQCurveData::drawCountFor(std::uint32_t sampleRate) const
{
    if (sampleRate > 48000)
        return pointCount;
    for (std::uint32_t i = 0; i < pointCount; ++i) {
        if (frequencies[i] >= 20000.0)
            return i;
    }
    return pointCount;
}

void buildCurvePolygon(QPolygonF* polygon, std::uint32_t drawCount, const std::vector<double>& total, int height)
{
    if (polygon == nullptr)
        return;
    if (drawCount > total.size())
        drawCount = static_cast<std::uint32_t>(total.size());
    const int half = height / 2;
    polygon->clear();
    polygon->reserve(static_cast<int>(drawCount) + 2);
    polygon->append(QPointF(18, half));
    const float h = static_cast<float>(height);
    const float hf = static_cast<float>(half);
    for (std::uint32_t i = 0; i < drawCount; ++i) {
        const float y = h - (static_cast<float>(total[i]) / 24.0f * hf + hf);
        polygon->append(QPointF(static_cast<double>(i) + 18.0, static_cast<double>(y)));
    }
    // Same x as the last curve point, (drawCount - 1) + 18, so the outline closes with a vertical
    // edge.
    polygon->append(QPointF(static_cast<double>(drawCount) + 17.0, half));
}

} // namespace ZORVAN

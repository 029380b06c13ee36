/*
 * Turns raw parametric EQ words into decibel curves over a logarithmic frequency grid, and such
 * curves into polygons for drawing. A set has to be sized with setPointCount before compute, which
 * evaluates biquads at the grid points made there and sums them into the total.
 * computePEQResponses splits one array of six coefficient records between two sets: records 0 and
 * 1 go to the filters, 2 to 5 to the bands. addTotal can then merge one set's total into the other
 * when both have the same point count.
 */
#include "ZorvanPEQResponse.h"

#include <algorithm>
#include <cmath>

namespace ZORVAN {

void PEQRawParameters::setWord(int index, std::int32_t value)
{
    if (index >= 0 && index < kWords) {
        words[static_cast<std::size_t>(index)] = static_cast<std::uint32_t>(value);
    }
}

void PEQRawParameters::setBand(int k, std::int32_t type, std::int32_t filterOn, std::int32_t frequency,
                               std::int32_t gain, std::int32_t q, std::int32_t frequencyScaling,
                               std::int32_t gainScaling, std::int32_t qScaling)
{
    if (k < 0 || k >= kBands) {
        return;
    }
    // Band 3 starts at word 19 + 9 * 3 = 46 and its Q scaling lands on word 54, the last of the
    // 55.
    const int b = kBandBase + kBandWords * k;
    setWord(b + kBandType, type);
    setWord(b + kBandFilterOn, filterOn);
    setWord(b + kBandFrequency, frequency);
    setWord(b + kBandGain, type == 2 ? 0 : gain);
    setWord(b + kBandQ, q);
    setWord(b + kBandFrequencyScaling, frequencyScaling);
    setWord(b + kBandGainScaling, gainScaling);
    setWord(b + kBandQScaling, qScaling);
}

std::uint32_t PEQRawParameters::bandWord(int k, int offset) const
{
    const int i = kBandBase + kBandWords * k + offset;
    return k >= 0 && k < kBands && offset >= 0 && offset < kBandWords ? words[static_cast<std::size_t>(i)] : 0u;
}

// ---------------------------------------------------------------------------

PEQResponseSet::PEQResponseSet(std::uint32_t filterCount)
    : m_filterCount(std::min<std::uint32_t>(std::max<std::uint32_t>(filterCount, 1u), 6u))
{
}

HResult PEQResponseSet::setPointCount(std::uint32_t n, std::int32_t sampleRate)
{
    (void)sampleRate;  // the grid is the same for every rate
    if (n < 2) {
        return 0x80000000u;
    }
    m_pointCount = n;
    m_grid.assign(n, 0.0);
    for (std::uint32_t i = 0; i < m_filterCount; ++i) {
        m_responses[i].assign(n, 0.0);
    }
    m_total.assign(n, 0.0);
    return buildGrid();
}

HResult PEQResponseSet::buildGrid()
{
    if (m_pointCount < 2 || m_grid.size() != m_pointCount) {
        return 0x80000000u;
    }
    // n points span n - 1 equal ratios; four points give 1000^(1/3) = 10 and so 20, 200, 2000 and
    // 20000 Hz.
    const double ratio = std::pow(kEndFrequency / m_startFrequency, 1.0 / static_cast<double>(m_pointCount - 1));
    m_grid[0] = m_startFrequency;
    for (std::uint32_t i = 1; i + 1 < m_pointCount; ++i) {
        m_grid[i] = m_grid[i - 1] * ratio;
    }
    // Set directly, because rounding builds up over the repeated multiplications and could leave
    // the end slightly off.
    m_grid[m_pointCount - 1] = kEndFrequency;
    return 0;
}

double PEQResponseSet::sectionResponseDb(const ZorvanBiquad& c, double frequency, double sampleRate)
{
    // Written as a negation so that a NaN rate is turned away too.
    if (!(sampleRate > 0.0)) {
        return 0.0;
    }
    // The record holds c0 = -a2, c1 = -a1 and b2, b1, b0.
    const double b0 = c.b0;
    const double b1 = c.b1;
    const double b2 = c.b2;
    const double a1 = -static_cast<double>(c.c1);
    const double a2 = -static_cast<double>(c.c2);
    // With phi = 4 sin^2(w/2) the squared magnitudes become polynomials in phi, which needs no
    // complex arithmetic and loses less precision near 0 Hz than a form in cos(w). At 0 Hz phi is
    // 0 and n is the squared sum of the b coefficients.
    const double s = std::sin(frequency * 6.2831854820251465 / sampleRate * 0.5);
    const double phi = 4.0 * s * s;
    double n = (b0 + b1 + b2) * (b0 + b1 + b2) - phi * ((b0 + b2) * b1 + 4.0 * b0 * b2) + phi * phi * b0 * b2;
    double d = (1.0 + a1 + a2) * (1.0 + a1 + a2) - phi * ((1.0 + a2) * a1 + 4.0 * a2) + phi * phi * a2;
    // Has to come before the floors: std::max with a NaN as its first argument returns the NaN.
    if (!std::isfinite(n) || !std::isfinite(d)) {
        return 0.0;
    }
    // Rounding can push a value near zero slightly negative, where the logarithm would be NaN.
    n = std::max(n, kRatioFloor);
    d = std::max(d, kRatioFloor);
    const double db = 10.0 * std::log10(n / d);
    if (!std::isfinite(db)) {
        return 0.0;
    }
    return std::min(kMaxDb, std::max(kMinDb, db));
}

HResult PEQResponseSet::compute(const ZorvanEQBand* descriptors, const ZorvanBiquad* coefficients,
                                std::uint32_t count, std::int32_t sampleRate)
{
    if (descriptors == nullptr || coefficients == nullptr || sampleRate <= 0) {
        return 0x80000000u;
    }
    count = std::min(count, m_filterCount);
    const double fs = static_cast<double>(sampleRate);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::vector<double>& r = m_responses[i];
        const ZorvanEQBand& band = descriptors[i];
        if (band.gain == 0.0f) {
            std::fill(r.begin(), r.end(), 0.0);
            continue;
        }
        for (std::uint32_t j = 0; j < m_pointCount; ++j) {
            r[j] = sectionResponseDb(coefficients[i], m_grid[j], fs);
        }
        // The peak can fall between grid points, where a narrow bell would be drawn too low. On a
        // four-point grid a 1000 Hz band writes its gain at 2000 Hz, index 2; a band above 20 kHz
        // writes nothing.
        if (band.type == 0 && std::isfinite(band.gain)) {
            const auto at = std::lower_bound(m_grid.begin(), m_grid.end(), static_cast<double>(band.frequency));
            if (at != m_grid.end()) {
                r[static_cast<std::size_t>(at - m_grid.begin())] =
                    std::min(kMaxDb, std::max(kMinDb, static_cast<double>(band.gain)));
            }
        }
    }
    // Filters from count upwards keep their earlier responses but are left out of this sum.
    for (std::uint32_t j = 0; j < m_pointCount; ++j) {
        double sum = 0.0;
        for (std::uint32_t i = 0; i < count; ++i) {
            sum += m_responses[i][j];
        }
        m_total[j] = sum;
    }
    return 0;
}

HResult PEQResponseSet::addTotal(const std::vector<double>& v)
{
    if (v.size() != m_pointCount || m_total.size() != m_pointCount) {
        return 0x80000000u;
    }
    for (std::uint32_t j = 0; j < m_pointCount; ++j) {
        m_total[j] += v[j];
    }
    return 0;
}

std::uint32_t PEQResponseSet::drawCount(std::int32_t sampleRate) const
{
    if (sampleRate > 48000) {
        return m_pointCount;
    }
    // With 600 points the grid ratio is about 1.0116 and the count comes to 595; an empty grid
    // gives 0.
    const auto at = std::lower_bound(m_grid.begin(), m_grid.end(), 19000.0);
    return static_cast<std::uint32_t>(at - m_grid.begin());
}

const std::vector<double>& PEQResponseSet::response(std::uint32_t i) const
{
    static const std::vector<double> kNone;
    return i < m_filterCount ? m_responses[i] : kNone;
}

// ---------------------------------------------------------------------------

HResult computePEQResponses(const ZorvanPEQCurve& curve, std::int32_t kind, const PEQRawParameters& raw,
                            PEQResponseSet& filters, PEQResponseSet& bands)
{
    if (filters.pointCount() < 2 || bands.pointCount() < 2) {
        return 0x80000000u;
    }
    ZorvanPEQBandSet set;
    if (hlib_failed(curve.setParameters(&set, kind, raw.words.data()))) {
        return 0x80000000u;
    }
    ZorvanBiquad coefficients[6];
    (void)curve.computeFilters(coefficients, set);
    // The responses use the curve's own rate, since a biquad's response in Hz depends on the rate
    // its coefficients were made for.
    const std::int32_t fs = curve.sampleRate();
    (void)filters.compute(&set.bands[0], &coefficients[0], 2, fs);
    (void)bands.compute(&set.bands[2], &coefficients[2], 4, fs);
    return 0;
}

void peqResponsePolygon(QPolygonF* polygon, const std::vector<double>& v, std::uint32_t count, int left, float zeroY,
                        float halfHeight, float rangeDb)
{
    if (polygon == nullptr) {
        return;
    }
    count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(v.size()));
    polygon->clear();
    polygon->reserve(static_cast<int>(count) + 2);
    polygon->append(QPointF(left, static_cast<double>(zeroY)));
    const float range = rangeDb != 0.0f ? rangeDb : 1.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Screen y grows downwards, so gain is subtracted: with zeroY 100, halfHeight 30 and a
        // range of 18, 6 dB gives y 90.
        const float y = zeroY - (static_cast<float>(v[i]) / range * halfHeight);
        polygon->append(QPointF(static_cast<double>(left) + i, static_cast<double>(y)));
    }
    polygon->append(QPointF(static_cast<double>(left) + count - 1.0, static_cast<double>(zeroY)));
}

}  // namespace ZORVAN

/*
 * Turns raw 32-bit equaliser parameter words into band records, and those records into normalised
 * biquad coefficients. Work runs in two steps: setParameters decodes the words into a band set,
 * then computeFilters passes the bands to designBiquad, which handles one section per call. The
 * parametric and graphic curves share that designer, but the graphic one derives frequency from
 * the band index and Q from the gain. The curve objects hold just a sample rate and a clamped band
 * count, and both steps are const, so results travel through the caller's structures.
 */
#include "ZorvanEQCurve.h"

#include <cmath>
#include <cstring>

namespace ZORVAN {

namespace {

constexpr float kQButterworth = 0.70710599f; // 0x3F3504E6
// Q of the gentler of the two second-order sections that make up a fourth-order Butterworth
// filter; used for the 24 slope.
constexpr float kQFourthOrder = 0.54119599f; // 0x3F0A8BD2

// value / scaling in single precision, 0 when the scaling is 0.
float eqScaledSigned(std::uint32_t value, std::uint32_t scaling, bool signedScaling)
{
    const float v = static_cast<float>(static_cast<std::int32_t>(value));
    const float s = signedScaling ? static_cast<float>(static_cast<std::int32_t>(scaling)) : static_cast<float>(scaling);
    return s == 0.0f ? 0.0f : v / s;
}

// The signedness is the reverse of eqScaledSigned: here the value is unsigned and the scaling
// signed.
float eqScaledUnsigned(std::uint32_t value, std::uint32_t scaling)
{
    const float s = static_cast<float>(static_cast<std::int32_t>(scaling));
    return s == 0.0f ? 0.0f : static_cast<float>(value) / s;
}

// Sections present per channel kind: high-pass, low-pass, bands 1..4.
constexpr unsigned char kPEQSections[15][6] = {
    {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 0, 1, 1, 1, 1}, {1, 0, 1, 0, 0, 1},
    {0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1},
    {0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 1}, {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1},
};

// Divides by d so that the leading feedback coefficient becomes 1, and stores the feedback terms
// negated, so c1 and c2 are added, not subtracted, in the recursion. d must be non-zero.
void eqWrite(ZorvanBiquad* out, float b0, float b1, float b2, float a1, float a2, float d)
{
    out->c2 = -a2 / d;
    out->c1 = -a1 / d;
    out->b2 = b2 / d;
    out->b1 = b1 / d;
    out->b0 = b0 / d;
}

} // namespace

// Computes e^x by writing x as k*ln2 + r with r within about ±0.35, where a short continued
// fraction is accurate, then scaling by 2^k. For x = 1, k is 1 and r about 0.307, so 1.359 * 2
// gives 2.718.
float eqExp(float x)
{
    const float ln2 = 0.693147180559945f;
    const float kf = x / ln2;
    const long k = std::lround(kf);
    const float r = x - static_cast<float>(k) * ln2;
    const float r2 = r * r;
    const float p = 2.0f + r2 / (6.0f + r2 / (10.0f + r2 / 14.0f));
    float result = (p + r) / (p - r);
    // A negative k is handled by raising 0.5 to |k|, which keeps the loop below on a non-negative
    // exponent.
    const float base = k < 0 ? 0.5f : 2.0f;
    unsigned long n = static_cast<unsigned long>(k < 0 ? -k : k);
    float power = base;
    float scale = 1.0f;
    // Binary exponentiation: power runs through base^1, base^2, base^4 and so on, and each set bit
    // of n multiplies its power in.
    while (n != 0) {
        if (n & 1u)
            scale *= power;
        power *= power;
        n >>= 1;
    }
    result *= scale;
    return result;
}

// Picks Q from the size of the gain alone, so boost and cut of equal size get the same width. The
// steps are in tenths of a dB, truncated: -6.05 dB becomes 60 and gives 5.6, while 12 dB becomes
// 120 and gives 7.0.
float geqBandQ(float gainDb)
{
    const float scaled = std::fabs(gainDb) * 10.0f;
    // Non-finite or huge gains count as the largest step.
    const unsigned n = (std::isfinite(scaled) && scaled < 1.0e6f) ? static_cast<unsigned>(scaled) : 1000000u;
    if (n <= 10)
        return 4.5f;
    if (n <= 35)
        return 5.0f;
    if (n <= 60)
        return 5.6f;
    if (n <= 85)
        return 6.3f;
    if (n <= 160)
        return 7.0f;
    if (n <= 170)
        return 8.0f;
    if (n <= 180)
        return 9.0f;
    return 10.0f;
}

// Designs one section by the bilinear transform. A null out is the sole failure; a non-finite
// gain, an unknown type or a gain that disables the type returns H_OK with the section left
// value-initialised. Callers can therefore ignore the result when out is valid.
HResult designBiquad(ZorvanBiquad* out, std::int32_t sampleRate, float q, float gainDb, float frequency,
                     std::int32_t type)
{
    if (out == nullptr)
        return H_FAIL;
    *out = ZorvanBiquad{};
    const std::int32_t fs = sampleRate < 44100 ? 44100 : sampleRate;
    float f = frequency;
    if (!(f >= 16.0f)) // also NaN
        f = 16.0f;
    // tan(pi f / fs) turns meaningless at and above half the sample rate
    // (memory and project files can hold such frequencies): design just
    // below it instead.
    const float nyquistLimit = static_cast<float>(fs) * 0.4999f;
    if (f >= nyquistLimit)
        f = nyquistLimit;
    // The negated comparison also catches NaN; positive infinity passes it and is caught by the
    // next test. Q must stay above zero because it divides k below.
    if (!(q >= 0.1f))
        q = 0.1f;
    if (!std::isfinite(q))
        q = 0.1f;
    float g = gainDb;
    if (!std::isfinite(g) || type < 0 || type > 11)
        return H_OK;

    // Pre-warps the frequency so that the digital filter's corner or centre lands exactly on f
    // despite the bilinear transform's frequency compression.
    const float k = static_cast<float>(std::tan(3.14159265358979323846 * static_cast<double>(f) / static_cast<double>(fs)));
    const float v = k / q;
    // Linear amplitude 10^(|g|/20), with 2.302585 being ln 10; 6 dB gives about 1.995. It is at
    // least 1 for cuts too, so each case below must apply the sign of g itself.
    const float a = eqExp(std::fabs(g) * 2.302585093f / 20.0f);
    const float k2 = k * k;

    switch (type) {
    case kBiquadPeaking: {
        if (g == 0.0f)
            return H_OK;
        const float b1 = 2.0f * (k2 - 1.0f);
        // At the centre frequency the ratio reduces to a*v / v = a. The cut swaps numerator and
        // denominator, so equal boost and cut cancel exactly.
        if (g > 0.0f)
            eqWrite(out, 1.0f + k2 + a * v, b1, 1.0f + k2 - a * v, b1, 1.0f + k2 - v, 1.0f + k2 + v);
        else
            eqWrite(out, 1.0f + k2 + v, b1, 1.0f + k2 - v, b1, 1.0f + k2 - a * v, 1.0f + k2 + a * v);
        return H_OK;
    }
    case kBiquadBandPass: {
        const float d = 1.0f + v + k2;
        const float a1 = 2.0f * (k2 - 1.0f);
        const float a2 = 1.0f - v + k2;
        // Only the sign of the gain counts here: zero or more yields the band-pass, negative
        // yields the complementary notch at the same frequency and Q.
        if (g >= 0.0f)
            eqWrite(out, v, 0.0f, -v, a1, a2, d);
        else
            eqWrite(out, 1.0f + k2, 2.0f * (k2 - 1.0f), 1.0f + k2, a1, a2, d);
        return H_OK;
    }
    case kBiquadLowShelf:
    case kBiquadHighShelf: {
        if (g == 0.0f)
            return H_OK;
        // The shelf is a first-order shelf squared, so each half carries sqrt(a) and the pair
        // reaches a. Q has no effect on these types.
        const float s = std::sqrt(a);
        const float p0 = type == kBiquadLowShelf ? 1.0f + k * s : k + s;
        const float p1 = type == kBiquadLowShelf ? k * s - 1.0f : k - s;
        const float q0 = 1.0f + k;
        const float q1 = k - 1.0f;
        if (g > 0.0f)
            eqWrite(out, p0 * p0, 2.0f * p0 * p1, p1 * p1, 2.0f * q0 * q1, q1 * q1, q0 * q0);
        else
            eqWrite(out, q0 * q0, 2.0f * q0 * q1, q1 * q1, 2.0f * p0 * p1, p1 * p1, p0 * p0);
        return H_OK;
    }
    case kBiquadLowPass2:
    case kBiquadHighPass2: {
        // The gain acts as a switch, not a level: a negative value skips the section, while zero
        // or any positive value designs the same filter.
        if (g < 0.0f)
            return H_OK;
        const float d = 1.0f + v + k2;
        const float a1 = 2.0f * (k2 - 1.0f);
        const float a2 = 1.0f - v + k2;
        if (type == kBiquadLowPass2)
            eqWrite(out, k2, 2.0f * k2, k2, a1, a2, d);
        else
            eqWrite(out, 1.0f, -2.0f, 1.0f, a1, a2, d);
        return H_OK;
    }
    case kBiquadLowPass1:
    case kBiquadHighPass1: {
        if (g < 0.0f)
            return H_OK;
        if (type == kBiquadLowPass1)
            eqWrite(out, k, k, 0.0f, k - 1.0f, 0.0f, 1.0f + k);
        else
            eqWrite(out, 1.0f, -1.0f, 0.0f, k - 1.0f, 0.0f, 1.0f + k);
        return H_OK;
    }
    default: {
        // First-order shelves, types 8 to 11.
        if (g == 0.0f)
            return H_OK;
        // Cut is the exact reciprocal of boost in all four shapes. The plain and "1b" variants
        // reach the same shelf gain but place f differently: for a boost, the plain ones put the
        // pole at f and the 1b ones the zero.
        const bool boost = g > 0.0f;
        float p0 = 0.0f, p1 = 0.0f, q0 = 0.0f, q1 = 0.0f;
        switch (type) {
        case kBiquadLowShelf1:
            if (boost) {
                p0 = k * a + 1.0f; p1 = k * a - 1.0f; q0 = k + 1.0f; q1 = k - 1.0f;
            } else {
                p0 = k + 1.0f; p1 = k - 1.0f; q0 = k * a + 1.0f; q1 = k * a - 1.0f;
            }
            break;
        case kBiquadLowShelf1b:
            if (boost) {
                p0 = k + 1.0f; p1 = k - 1.0f; q0 = k / a + 1.0f; q1 = k / a - 1.0f;
            } else {
                p0 = k / a + 1.0f; p1 = k / a - 1.0f; q0 = k + 1.0f; q1 = k - 1.0f;
            }
            break;
        case kBiquadHighShelf1:
            if (boost) {
                p0 = k + a; p1 = k - a; q0 = k + 1.0f; q1 = k - 1.0f;
            } else {
                p0 = k + 1.0f; p1 = k - 1.0f; q0 = k + a; q1 = k - a;
            }
            break;
        default: // kBiquadHighShelf1b
            if (boost) {
                p0 = k * a + a; p1 = k * a - a; q0 = k * a + 1.0f; q1 = k * a - 1.0f;
            } else {
                p0 = k + 1.0f / a; p1 = k - 1.0f / a; q0 = k + 1.0f; q1 = k - 1.0f;
            }
            break;
        }
        eqWrite(out, p0, p1, 0.0f, q1, 0.0f, q0);
        return H_OK;
    }
    }
}

// Four is the limit because bands use slots 2 to 5 of the set, after the high-pass and low-pass,
// and the section table has just four band columns.
ZorvanPEQCurve::ZorvanPEQCurve(std::int32_t sampleRate, std::uint32_t bandCount)
    : m_sampleRate(sampleRate), m_bandCount(bandCount > 4 ? 4 : bandCount)
{
}

// Decodes one channel's words. Word 0 is the on flag, the high-pass starts around w[2], the
// low-pass around w[11], and bands follow from w[19] at a stride of 9 words. With four bands the
// highest index read is w[54], so w must hold at least 55 words.
HResult ZorvanPEQCurve::setParameters(ZorvanPEQBandSet* out, std::int32_t kind, const std::uint32_t* w) const
{
    if (out == nullptr || w == nullptr || kind < 0 || kind > 14)
        return H_FAIL;
    const unsigned char* row = kPEQSections[kind];

    ZorvanEQBand& hp = out->bands[0];
    if (row[0]) {
        hp.frequency = eqScaledUnsigned(w[4], w[7]);
        const std::uint32_t slope = w[3];
        if (slope == 6 || slope == 12 || slope == 18 || slope == 24) {
            // Odd-order slopes (6 and 18) select the first-order type, even-order ones the
            // second-order type. A slope outside these four leaves type and Q as they were.
            hp.type = (slope == 6 || slope == 18) ? kBiquadHighPass1 : kBiquadHighPass2;
            hp.q = slope == 24 ? kQFourthOrder : kQButterworth;
            // For pass filters the gain field carries the enable flag as 1 or 0, not decibels.
            hp.gain = w[2] == 1 ? 1.0f : 0.0f;
        } else {
            hp.gain = 0.0f;
        }
    } else {
        hp.gain = 0.0f;
    }

    ZorvanEQBand& lp = out->bands[1];
    if (row[1]) {
        lp.frequency = eqScaledUnsigned(w[13], w[16]);
        const std::uint32_t slope = w[12];
        if (slope == 6 || slope == 12) {
            lp.type = slope == 6 ? kBiquadLowPass1 : kBiquadLowPass2;
            lp.q = kQButterworth;
            lp.gain = w[11] == 1 ? 1.0f : 0.0f;
        } else {
            // Switched off like the high-pass, so a record the caller never
            // initialised draws nothing.
            lp.gain = 0.0f;
        }
    } else {
        lp.gain = 0.0f;
    }

    out->on = static_cast<std::int32_t>(w[0]);

    for (std::uint32_t n = 0; n < m_bandCount; ++n) {
        ZorvanEQBand& band = out->bands[2 + n];
        const std::uint32_t* b = w + 9 * n;
        band.frequency = eqScaledUnsigned(b[22], b[25]);
        // A zero scaling also ends up here, since the helper returns 0 for it.
        if (band.frequency == 0.0f)
            band.frequency = 20.0f;
        if (!row[2 + n]) {
            band.gain = 0.0f;
            continue;
        }
        // The raw gain is two's complement: 0xFFFFFFC4 is -60, and with a scaling of 10 it becomes
        // -6 dB.
        band.gain = eqScaledSigned(b[23], b[26], false);
        band.q = eqScaledUnsigned(b[24], b[27]);
        // The meaning of the code depends on the position: the first and fourth bands can become
        // shelves (code 1) or a pass filter (code 2), whereas the middle two use 5 for high-pass
        // and 4 for low-pass. Other codes mean peaking.
        const std::uint32_t code = b[19];
        int filter = 0; // 1 high-pass, 2 low-pass
        if (n == 0) {
            band.type = code == 1 ? kBiquadLowShelf : kBiquadPeaking;
            if (code == 2)
                filter = 1;
        } else if (n == 3) {
            band.type = code == 1 ? kBiquadHighShelf : kBiquadPeaking;
            if (code == 2)
                filter = 2;
        } else {
            band.type = kBiquadPeaking;
            if (code == 5)
                filter = 1;
            else if (code == 4)
                filter = 2;
        }
        if (filter != 0) {
            band.type = filter == 1 ? kBiquadHighPass2 : kBiquadLowPass2;
            // Pass-filter use replaces the decoded values. The frequency is read again without the
            // 20 Hz fallback, so a zero stays zero until designBiquad raises it to 16.
            band.frequency = eqScaledUnsigned(b[22], b[25]);
            band.gain = b[20] == 1 ? 1.0f : 0.0f;
            band.q = kQButterworth;
        }
    }
    return H_OK;
}

// Fills all six slots whatever the band count or the on flag, so out needs room for six sections
// and every slot of bands must hold meaningful values.
HResult ZorvanPEQCurve::computeFilters(ZorvanBiquad* out, const ZorvanPEQBandSet& bands) const
{
    if (out == nullptr)
        return H_FAIL;
    for (int i = 0; i < 6; ++i) {
        const ZorvanEQBand& b = bands.bands[i];
        (void)designBiquad(&out[i], m_sampleRate, b.q, b.gain, b.frequency, b.type);
    }
    return H_OK;
}

ZorvanGEQCurve::ZorvanGEQCurve(std::int32_t sampleRate, std::uint32_t bandCount)
    : m_sampleRate(sampleRate), m_bandCount(bandCount > 31 ? 31 : bandCount)
{
}

// Third-octave centres at exact base-ten spacing, anchored at band 7 = 100 Hz: band 0 is about
// 19.95 Hz, band 17 is 1000 Hz and band 30 about 19953 Hz.
float ZorvanGEQCurve::bandFrequency(int band)
{
    return static_cast<float>(100.0 * std::pow(10.0, (band - 7) / 10.0));
}

// Each band takes five words, with gain at w[4 + 5i] and its scaling right after; 31 bands read up
// to w[155]. Q is not written because computeFilters derives it from the gain.
HResult ZorvanGEQCurve::setParameters(ZorvanGEQBandSet* out, const std::uint32_t* w) const
{
    if (out == nullptr || w == nullptr)
        return H_FAIL;
    out->on = static_cast<std::int32_t>(w[0]);
    for (std::uint32_t i = 0; i < m_bandCount; ++i) {
        ZorvanEQBand& band = out->bands[i];
        band.frequency = bandFrequency(static_cast<int>(i));
        band.gain = eqScaledSigned(w[4 + 5 * i], w[5 + 5 * i], false);
        band.type = 0;
    }
    return H_OK;
}

HResult ZorvanGEQCurve::computeFilters(ZorvanBiquad* out, const ZorvanGEQBandSet& bands) const
{
    if (out == nullptr)
        return H_FAIL;
    // Runs over the full kBands, not m_bandCount, and uses only the stored gain; frequency and
    // type are fixed here. Bands at 0 dB keep their value-initialised section.
    for (int i = 0; i < ZorvanGEQBandSet::kBands; ++i) {
        const float gain = bands.bands[i].gain;
        (void)designBiquad(&out[i], m_sampleRate, geqBandQ(gain), gain, bandFrequency(i), kBiquadPeaking);
    }
    return H_OK;
}

} // namespace ZORVAN

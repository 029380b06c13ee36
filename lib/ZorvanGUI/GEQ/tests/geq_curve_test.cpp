/*
 * Checks the EQ calculators and the curve data against known values, against each other and
 * against a separate complex evaluation of H(z). The first test runs a table of small closures
 * that cover the designer, the PEQ and GEQ parameter blocks and their filters. The other two
 * follow the path of a graph: setup the axis, design the sections, compute the responses and build
 * the polygon. Exact comparisons are used where two inputs must lead to the same design,
 * tolerances where rounding enters.
 */
#include "GEQ/ZorvanEQCurve.h"
#include "GEQ/ZorvanGEQCurveData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

using namespace ZORVAN;

namespace {

// Exact on all five coefficients. A NaN compares unequal even to itself, so a true answer also
// rules out NaN in both records.
bool geqTestSame(const ZorvanBiquad& a, const ZorvanBiquad& b)
{
    return a.c2 == b.c2 && a.c1 == b.c1 && a.b2 == b.b2 && a.b1 == b.b1 && a.b0 == b.b0;
}

bool geqTestIdentity(const ZorvanBiquad& a) { return geqTestSame(a, ZorvanBiquad{}); }

// |H(e^jw)| of one section, from the record's own sign convention.
std::complex<double> geqTestResponse(const ZorvanBiquad& c, double f, double fs)
{
    // z^-1 on the unit circle, at the angle -2 pi f / fs.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * 3.14159265358979323846 * f / fs);
    const std::complex<double> num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z1 * z1;
    // Minus signs because the record stores -a1 and -a2; plus signs would evaluate a different
    // filter.
    const std::complex<double> den = 1.0 - double(c.c1) * z1 - double(c.c2) * z1 * z1;
    // The complex value is kept, so a product of two sections can be compared with 1 in phase as
    // well as in level.
    return num / den;
}

} // namespace

// One table over the designer and the two calculators: each row designs
// something and compares it with a reference design or a known value.
TEST(GEQCurve, CalculatorTable)
{
    struct Row {
        const char* name;
        std::function<bool()> check;
    };
    auto design = [](std::int32_t fs, float q, float g, float f, std::int32_t type) {
        ZorvanBiquad out;
        // A default record is already the identity, so without this odd value the identity rows
        // would pass even if the designer wrote nothing.
        out.b0 = 123.0f; // the designer starts from the identity
        (void)designBiquad(&out, fs, q, g, f, type);
        return out;
    };
    const Row rows[] = {
        {"peaking at 0 dB is the identity", [&] { return geqTestIdentity(design(48000, 2.0f, 0.0f, 1000.0f, 0)); }},
        {"band-pass at 0 dB is the band-pass",
         [&] {
             const ZorvanBiquad bp = design(48000, 2.0f, 0.0f, 1000.0f, 1);
             // b0 (1 - z^-2) is zero at z = 1 and z = -1, that is at 0 Hz and at half the sample
             // rate.
             return !geqTestIdentity(bp) && bp.b1 == 0.0f && bp.b2 == -bp.b0;
         }},
        {"10 Hz is designed at 16 Hz",
         [&] { return geqTestSame(design(48000, 1.0f, 6.0f, 10.0f, 0), design(48000, 1.0f, 6.0f, 16.0f, 0)); }},
        {"Q 0 is designed as 0.1",
         [&] { return geqTestSame(design(48000, 0.0f, 6.0f, 1000.0f, 0), design(48000, 0.1f, 6.0f, 1000.0f, 0)); }},
        {"32000 Hz is designed as 44100",
         [&] { return geqTestSame(design(32000, 1.0f, 6.0f, 1000.0f, 0), design(44100, 1.0f, 6.0f, 1000.0f, 0)); }},
        {"type 12 keeps the identity", [&] { return geqTestIdentity(design(48000, 1.0f, 6.0f, 1000.0f, 12)); }},
        {"peaking boost reaches its gain at the centre",
         [&] {
             const double m = std::abs(geqTestResponse(design(48000, 2.0f, 9.0f, 1000.0f, 0), 1000.0, 48000.0));
             // 9 dB is a magnitude of about 2.818; the 0.05 dB margin takes up the rounding of the
             // float coefficients.
             return std::fabs(20.0 * std::log10(m) - 9.0) < 0.05;
         }},
        {"frequency above half the rate stays finite and stable",
         [&] {
             const ZorvanBiquad at = design(48000, 1.0f, 6.0f, 24000.0f, 0);
             const ZorvanBiquad above = design(48000, 1.0f, 6.0f, 30000.0f, 0);
             const bool finite = std::isfinite(at.b0) && std::isfinite(at.c1) && std::isfinite(at.c2);
             // a2 is the product of the two poles, so a stable section needs its size below 1. The
             // second design needs no finite check of its own, as it must equal the first.
             return finite && geqTestSame(at, above) && std::fabs(at.c2) < 1.0f;
         }},
        {"boost and cut multiply to the identity (peaking, shelves)",
         [&] {
             // Only types whose cut is the inverse of the boost belong here; the band-pass turns
             // into a notch for a cut, and the pass filters have no such pair.
             for (std::int32_t type : {0, 2, 3, 8, 9, 10, 11}) {
                 const ZorvanBiquad up = design(48000, 1.5f, 7.5f, 800.0f, type);
                 const ZorvanBiquad down = design(48000, 1.5f, -7.5f, 800.0f, type);
                 // Points below, at and above the 800 Hz design frequency, so that both ends of a
                 // shelf are covered.
                 for (double f : {30.0, 300.0, 800.0, 5000.0, 18000.0}) {
                     const std::complex<double> h = geqTestResponse(up, f, 48000) * geqTestResponse(down, f, 48000);
                     if (std::abs(h - 1.0) > 2e-3)
                         return false;
                 }
             }
             return true;
         }},
        {"geqBandQ of -1.5, 0.5 and 15 dB",
         [] { return geqBandQ(-1.5f) == 5.0f && geqBandQ(0.5f) == 4.5f && geqBandQ(15.0f) == 7.0f && geqBandQ(18.5f) == 10.0f; }},
        {"the exponential agrees with exp",
         [] {
             // The bound is relative: at 8 the value is about 2981 and may be off by 0.03, at -6
             // it is about 0.0025 and may be off by only 2.5e-8.
             for (float x : {-6.0f, -0.3f, 0.0f, 0.5f, 2.07f, 8.0f})
                 if (std::fabs(eqExp(x) - std::exp(x)) > 1e-5f * std::exp(x))
                     return false;
             return true;
         }},
        {"PEQ kind 15 answers 0x80000000 and writes nothing",
         [] {
             ZorvanPEQCurve peq(48000, 4);
             std::uint32_t block[ZorvanPEQCurve::kBlockWords] = {};
             ZorvanPEQBandSet set;
             // Differs from the default 0 and from the zeroed block, so any write to the on word
             // would show.
             set.on = 77;
             return peq.setParameters(&set, 15, block) == 0x80000000u && set.on == 77;
         }},
        {"PEQ band at 0 Hz is designed at 20 Hz",
         [] {
             ZorvanPEQCurve peq(48000, 4);
             std::uint32_t block[ZorvanPEQCurve::kBlockWords] = {};
             block[26] = 10; // band 0 gain scaling, gain 0
             ZorvanPEQBandSet set;
             // Index 2 is the first parametric band, behind the high-pass and the low-pass.
             return peq.setParameters(&set, 3, block) == 0 && set.bands[2].frequency == 20.0f;
         }},
        {"high-pass slope 18 is first order, 24 second order with Q 0.54119599",
         [] {
             ZorvanPEQCurve peq(48000, 4);
             std::uint32_t block[ZorvanPEQCurve::kBlockWords] = {};
             block[2] = 1;
             // With the scaling 10 in word 7 this is 800 / 10 = 80 Hz.
             block[4] = 800;
             block[7] = 10;
             block[3] = 18;
             ZorvanPEQBandSet a, b;
             (void)peq.setParameters(&a, 3, block);
             block[3] = 24;
             (void)peq.setParameters(&b, 3, block);
             std::uint32_t bits = 0;
             // Compares the bit pattern, so even a Q one rounding step away fails.
             std::memcpy(&bits, &b.bands[0].q, 4);
             return a.bands[0].type == 7 && a.bands[0].gain == 1.0f && a.bands[0].frequency == 80.0f &&
                    b.bands[0].type == 5 && bits == 0x3F0A8BD2u;
         }},
        {"low-pass slope 18 switches the low-pass off",
         [] {
             ZorvanPEQCurve peq(48000, 4);
             std::uint32_t block[ZorvanPEQCurve::kBlockWords] = {};
             block[11] = 1;
             block[12] = 18;
             ZorvanPEQBandSet set;
             // A gain that setParameters leaves unwritten stays NaN and fails the comparison with
             // 0 below.
             set.bands[1].gain = std::numeric_limits<float>::quiet_NaN();
             (void)peq.setParameters(&set, 12, block);
             ZorvanBiquad out[6];
             (void)peq.computeFilters(out, set);
             return set.bands[1].gain == 0.0f && std::isfinite(out[1].b0);
         }},
        {"scaling 0 gives 0 and a flat band",
         [] {
             ZorvanGEQCurve geq(48000, 31);
             std::uint32_t block[ZorvanGEQCurve::kBlockWords] = {};
             // Word 14 is the gain of band 2; its scaling, word 15, stays 0 and must yield 0
             // instead of a division by zero.
             block[4 + 5 * 2] = 500; // gain without scaling
             ZorvanGEQBandSet set;
             (void)geq.setParameters(&set, block);
             ZorvanPEQCurve peq(48000, 4);
             std::uint32_t pblock[ZorvanPEQCurve::kBlockWords] = {};
             pblock[23] = 600; // band 0 gain, scaling 0
             pblock[24] = 20;  // Q, scaling 0
             ZorvanPEQBandSet pset;
             (void)peq.setParameters(&pset, 3, pblock);
             ZorvanBiquad out[6];
             (void)peq.computeFilters(out, pset);
             return set.bands[2].gain == 0.0f && pset.bands[2].gain == 0.0f && pset.bands[2].q == 0.0f &&
                    geqTestIdentity(out[2]);
         }},
        {"GEQ bands: centre frequencies and scaled gains",
         [] {
             ZorvanGEQCurve geq(48000, 99);
             std::uint32_t block[ZorvanGEQCurve::kBlockWords] = {};
             block[0] = 1;
             // A negative gain travels as a raw 32-bit word and has to be read back as signed: -35
             // / 10 = -3.5 dB.
             block[4 + 5 * 7] = static_cast<std::uint32_t>(-35);
             block[5 + 5 * 7] = 10;
             ZorvanGEQBandSet set;
             (void)geq.setParameters(&set, block);
             ZorvanBiquad out[31];
             (void)geq.computeFilters(out, set);
             // The 99 bands asked for are cut to 31. Band 7 has exponent 0 and so is exactly 100
             // Hz; band 30 is 100 * 10^2.3, about 19952.6 Hz.
             return geq.bandCount() == 31 && set.on == 1 && set.bands[7].frequency == 100.0f &&
                    set.bands[7].gain == -3.5f && std::fabs(set.bands[30].frequency - 19952.6f) < 0.5f &&
                    geqTestIdentity(out[0]) && !geqTestIdentity(out[7]);
         }},
    };
    for (const Row& row : rows) {
        // Every row fails at the same EXPECT line, so the trace is what names the row.
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.check());
    }
    EXPECT_EQ(designBiquad(nullptr, 48000, 1.0f, 1.0f, 100.0f, 0), 0x80000000u);
}

TEST(GEQCurve, CurveDataAxisAndResponse)
{
    ZorvanGEQCurveData data;
    EXPECT_EQ(data.setup(1, 48000), 0x80000000u);
    EXPECT_EQ(data.pointCount, 0u);
    ASSERT_EQ(data.setup(541, 48000), 0u);
    EXPECT_EQ(data.frequencies.front(), 20.0);
    EXPECT_EQ(data.frequencies.back(), 20000.0);
    // 20000 / 20 = 1000 spread over 540 steps, about 1.0129 per step. The loop stops before the
    // last step, whose end point is assigned rather than multiplied.
    const double ratio = std::pow(1000.0, 1.0 / 540.0);
    for (int i = 1; i < 540; ++i)
        ASSERT_NEAR(data.frequencies[i] / data.frequencies[i - 1], ratio, 1e-12);
    // Up to 48000 the point at 20000 Hz, index 540, is left out; above that rate all 541 are
    // drawn.
    EXPECT_EQ(data.drawCountFor(48000), 540u);
    EXPECT_EQ(data.drawCountFor(96000), 541u);

    // A boost of band 17 (1 kHz): the response peaks near its gain; a band at
    // 0 dB contributes nothing however its coefficients look.
    ZorvanGEQCurve geq(48000, 31);
    ZorvanGEQBandSet set;
    for (int i = 0; i < 31; ++i)
        set.bands[i].frequency = ZorvanGEQCurve::bandFrequency(i);
    set.bands[17].gain = 6.0f;
    ZorvanBiquad coeff[31];
    (void)geq.computeFilters(coeff, set);
    // Has to follow computeFilters, which would overwrite it. If it were evaluated, it would lift
    // the whole curve by about 14 dB.
    coeff[3].b0 = 5.0f; // garbage on a flat band
    ASSERT_EQ(data.compute(set, coeff, 31, 48000), 0u);
    double peak = -1e9;
    for (double v : data.total)
        peak = std::max(peak, v);
    EXPECT_NEAR(peak, 6.0, 0.2);
    for (double v : data.bandResponse[3])
        ASSERT_EQ(v, 0.0);
    // The curve passes through the gain at the first point at or above the
    // centre, and is close to 0 far away (the sign of -a1/-a2 matters here).
    EXPECT_NEAR(data.total[0], 0.0, 0.05);
    EXPECT_NEAR(data.total[539], 0.0, 0.05);

    // A section whose ratio is not positive gives the floor, never NaN.
    ZorvanBiquad zero[31];
    // All numerator terms are now 0, so the ratio is 0 and its logarithm would be -inf.
    zero[0].b0 = 0.0f;
    ZorvanGEQBandSet one;
    // A gain of 0 would skip the band before its ratio is formed.
    one.bands[0].gain = 3.0f;
    // Type 0 would put 3 dB on the first point, as the centre is 0 Hz, and break the check that
    // all points lie at the floor.
    one.bands[0].type = 1; // no pin
    ASSERT_EQ(data.compute(one, zero, 31, 48000), 0u);
    for (double v : data.total)
        ASSERT_EQ(v, ZorvanGEQCurveData::kFloorDb);
    EXPECT_EQ(data.compute(one, zero, 31, 0), 0x80000000u);
}

TEST(GEQCurve, FlatCurveRunsAtTheMiddleLine)
{
    ZorvanGEQCurveData data;
    ASSERT_EQ(data.setup(541, 48000), 0u);
    ZorvanGEQBandSet flat;
    ZorvanBiquad coeff[31];
    ZorvanGEQCurve(48000, 31).computeFilters(coeff, flat);
    ASSERT_EQ(data.compute(flat, coeff, 31, 48000), 0u);
    QPolygonF polygon;
    // The odd height shows the integer halving: half is 28, so the end points lie at y = 28 while
    // a 0 dB point lies at 57 - 28 = 29.
    buildCurvePolygon(&polygon, data.drawCountFor(48000), data.total, 57);
    // 540 curve points and the two end points; the last x is 540 + 17 = 557.
    ASSERT_EQ(polygon.size(), 542);
    EXPECT_EQ(polygon.front(), QPointF(18, 28));
    EXPECT_EQ(polygon.back(), QPointF(557, 28));
    for (int i = 1; i < polygon.size() - 1; ++i)
        ASSERT_EQ(polygon[i].y(), 29.0);
    // +24 dB reaches y = h - 2 * half.
    std::vector<double> loud(3, 24.0);
    // A count of 99 is cut to the 3 values present, which gives 3 + 2 = 5 points; each curve point
    // lies at 57 - (28 + 28) = 1.
    buildCurvePolygon(&polygon, 99, loud, 57);
    EXPECT_EQ(polygon.size(), 5);
    EXPECT_EQ(polygon[1].y(), 1.0);
}

// libFuzzer target: any raw EQ parameter block (the first byte picks the
// channel kind, the next bytes fill the 55 words, little-endian) through the
// PEQ calculators onto the EQ page's grid of 600 points, and each response
// as the page draws it. Every kind up to 14 computes, 15 is refused; every
// point of every curve is finite, on its own pixel column from x 21, and
// within the overshoot the graph allows above and below the plot.

#include "ZorvanPEQGraph.h"
#include "ZorvanPEQResponse.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkCurve(const ZORVAN::ZorvanPEQGraph::Geometry& g, const std::vector<double>& v, std::uint32_t n)
{
    const QPolygonF line = ZORVAN::ZorvanPEQGraph::polyline(g, v, n);
    if (line.size() != static_cast<int>(n)) {
        std::abort();
    }
    const double low = g.top - ZORVAN::ZorvanPEQGraph::kMaxOvershoot;
    const double high = g.top + g.height + ZORVAN::ZorvanPEQGraph::kMaxOvershoot;
    for (int i = 0; i < line.size(); ++i) {
        const QPointF& p = line[i];
        if (!std::isfinite(p.y()) || p.y() < low || p.y() > high || p.x() != g.left + i) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static ZORVAN::ZorvanPEQCurve curve(48000, 4);
    static ZORVAN::PEQResponseSet filters(2);
    static ZORVAN::PEQResponseSet bands(4);
    static const bool sized = !hlib_failed(filters.setPointCount(600, 48000)) &&
                              !hlib_failed(bands.setPointCount(600, 48000));
    if (!sized) {
        std::abort();
    }
    const std::int32_t kind = data[0] % 16;
    ZORVAN::PEQRawParameters raw;
    for (std::size_t w = 0; w < ZORVAN::PEQRawParameters::kWords; ++w) {
        std::uint32_t word = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            const std::size_t at = 1 + w * 4 + b;
            if (at < size) {
                word |= static_cast<std::uint32_t>(data[at]) << (8 * b);
            }
        }
        raw.words[w] = word;
    }
    const HResult r = ZORVAN::computePEQResponses(curve, kind, raw, filters, bands);
    if ((kind > 14) != hlib_failed(r)) {
        std::abort();
    }
    if (hlib_failed(r)) {
        return 0;
    }
    const ZORVAN::ZorvanPEQGraph::Geometry& g = ZORVAN::ZorvanPEQGraph::pageGeometry();
    const std::uint32_t n = 599;
    for (std::uint32_t i = 0; i < 2; ++i) {
        checkCurve(g, filters.response(i), n);
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        checkCurve(g, bands.response(i), n);
    }
    if (hlib_failed(bands.addTotal(filters.total()))) {
        std::abort();
    }
    checkCurve(g, bands.total(), n);
    return 0;
}

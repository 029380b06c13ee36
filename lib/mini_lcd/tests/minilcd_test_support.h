/*
 * Gives a test a surface to draw on and ways to compare what was drawn: pixels are read back one
 * at a time, or gathered into a set that can be checked against a literal list of points. A second
 * part puts the library's time under the test's control through one static counter. Both follow
 * scope: the constructor acquires or installs, the destructor frees or puts back.
 */
#pragma once

#include "dis_draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

// Helpers of the mini-LCD tests: surfaces that free themselves, pixel reads
// by format, and the set of pixels that differ from a value.
namespace minilcd_test {

class TestSurface {
public:
    TestSurface(std::uint32_t width, std::uint32_t height, std::uint32_t bpp)
    {
        // A constructor can't return the library's code, so it is kept in result for the test to
        // check before it reads pixels.
        result = MINILCD::dis_createSurface(&surface, width, height, bpp, 0, 0);
    }
    ~TestSurface() { (void)MINILCD::dis_freeSurface(&surface); }
    // A copy would share the pixels pointer and free it a second time.
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    std::uint32_t stride() const { return MINILCD::dis_stride(surface.format, surface.width); }
    std::size_t bytes() const { return static_cast<std::size_t>(stride()) * surface.height; }
    std::vector<std::uint8_t> copy() const { return std::vector<std::uint8_t>(surface.pixels, surface.pixels + bytes()); }
    const MINILCD::DisDrawOps* ops() const { return MINILCD::dis_drawOps(&surface); }

    std::uint32_t at(std::int32_t x, std::int32_t y) const
    {
        const std::uint8_t* row = surface.pixels + static_cast<std::size_t>(y) * stride();
        switch (surface.format) {
        // The leftmost pixel is the top bit: x = 10 is byte 1, shifted by 7 - 2 = 5.
        case MINILCD::DIS_FORMAT_1BPP: return (row[x / 8] >> (7 - (x & 7))) & 1u;
        case MINILCD::DIS_FORMAT_8BPP: return row[x];
        case MINILCD::DIS_FORMAT_16BPP: {
            std::uint16_t v = 0;
            // memcpy reads the value in the machine's byte order without needing an aligned
            // address.
            std::memcpy(&v, row + x * 2, 2);
            return v;
        }
        default: return 0;
        }
    }

    // The pixels whose value differs from background.
    std::set<std::pair<int, int>> setPixels(std::uint32_t background = 0) const
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < surface.height; ++y) {
            for (int x = 0; x < surface.width; ++x) {
                if (at(x, y) != background) {
                    out.insert({x, y});
                }
            }
        }
        return out;
    }

    MINILCD::DisSurface surface;
    HResult result = 0;
};

inline MINILCD::DisColour colour(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    MINILCD::DisColour c;
    (void)MINILCD::dis_makeColour(&c, r, g, b);
    return c;
}

inline const std::uint8_t* u8(const char* s) { return reinterpret_cast<const std::uint8_t*>(s); }

inline std::set<std::pair<int, int>> points(std::initializer_list<std::pair<int, int>> list) { return {list}; }

}  // namespace minilcd_test

#include "minilcd_clock.h"

#include <atomic>

namespace minilcd_test {

// Replaces the library's clock with one the test steps by hand; restores the
// OS tick count when it ends.
class ManualClock {
public:
    ManualClock()
    {
        // Set before the hook goes in, so the library doesn't read a value left by an earlier
        // clock.
        now().store(100000);
        MINILCD::minilcd_setClock(&ManualClock::read);
    }
    ~ManualClock() { MINILCD::minilcd_setClock(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void set(std::uint32_t ms) { now().store(ms); }
    // Unsigned wrap is defined here: set(0xFFFFFFFF) and advance(1) give 0.
    void advance(std::uint32_t ms) { now().fetch_add(ms); }
    std::uint32_t get() const { return now().load(); }

private:
    static std::atomic<std::uint32_t>& now()
    {
        static std::atomic<std::uint32_t> value{0};
        return value;
    }
    static std::uint32_t read() { return now().load(); }
};

}  // namespace minilcd_test

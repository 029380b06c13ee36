#pragma once

#include "ZorvanChInfo.h"

#include "hlib_result.h"

#include <cstdint>

class QWidget;

namespace UIWidgets {
class PAWidget;
}

// What the compressor and gate pages share: their seven meters (input mono
// and pair, gain reduction, output mono and pair) assigned by channel kind,
// and the threshold mark beside the input meter. Qt main thread only.
namespace ZORVAN {

class Widget_Meter;

namespace DynamicsPage {

// The meters of a page, in the pages' order; a missing one is null.
struct Meters {
    Widget_Meter* inMono = nullptr;
    Widget_Meter* inLeft = nullptr;
    Widget_Meter* inRight = nullptr;
    Widget_Meter* reduction = nullptr;
    Widget_Meter* outMono = nullptr;
    Widget_Meter* outLeft = nullptr;
    Widget_Meter* outRight = nullptr;
};

// Where the levels of a page are read: the metering points of the input,
// the gain reduction and the output.
struct MeterPoints {
    std::int32_t in;
    std::int32_t reduction;
    std::int32_t out;
};

// The meter sources of a channel: meter type, stereo or mono, the channel
// numbers of the mono and of the left and right meters; `known` false for
// a kind without meters here.
struct MeterSources {
    bool known = false;
    std::int32_t type = 25;
    bool stereo = false;
    std::int32_t mono = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;
};

// The sources by kind (i the channel's index): an input (kind 3) type 0,
// stereo while paired, left and right the lower and higher of i and the
// partner's index; a Mix type 5, stereo while its relation is not 0; a
// stereo Mix 6 and the stereo bus 7, always stereo; the mono bus 8, mono;
// the even/odd pair e, e + 1 for the buses. Every other kind (the Group
// among them) is not known.
MeterSources sourcesFor(const ZorvanChInfo& channel, bool paired, const ZorvanChInfo& partner, bool relationStereo);

// Sets the seven meters from the sources: each shown meter gets an accessor
// {type, point, number}; the gain-reduction meter always shows the channel.
// A kind that is not known leaves no source behind: every meter gets none
// and hides, so no other channel's level is shown. 0, or 0x80000000 for an
// unknown kind or when a meter is missing (the others are still set).
HResult assignMeters(const Meters& meters, const MeterSources& sources, const MeterPoints& points,
                     std::int32_t channelIndex);

// The index into a meter scale of n steps (top entry n - 1 = 0 dB) of a raw
// threshold: n - 1 + trunc(raw / scaling), limited to 0 .. n - 1; a
// scaling of 0 or less counts as 1. 0 for n of 0.
std::uint32_t thresholdMarkIndex(std::int32_t rawThreshold, std::int32_t scaling, std::uint32_t n);

// Puts the 8 x 10 mark beside the reference meter at the threshold level of
// the meter scale type (x = meter.x - w / 2 - w, y = meter.y + meter.height
// - h / 2 - offset); 0x80000000 (nothing moved) without mark or meter.
HResult placeThresholdMark(QWidget* mark, const Widget_Meter* reference, int scaleType, std::int32_t rawThreshold,
                           std::int32_t scaling);

// Draws the mark itself: an amber wedge pointing at the meter, over the
// mark's picture, so it stands out against the meter's dark back. 0, or
// 0x80000000 for no mark.
HResult drawThresholdMark(UIWidgets::PAWidget* mark);

}  // namespace DynamicsPage
}  // namespace ZORVAN

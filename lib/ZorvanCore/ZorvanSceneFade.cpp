/*
 * Prepares the fade of fader levels from their old values to those of a new scene.
 * prepareSceneFading stores the mixing's present levels in consoleStatus; applySceneFading, called
 * once the mixing holds the new levels, takes the stored ones as start and the new ones as target
 * and writes both to fading. Nothing is kept here between the two calls: the start levels and the
 * running flag live in consoleStatus. Both functions walk the rows of g_fadingChannelTable and
 * skip a row that they cannot read.
 */
#include "ZorvanSceneFade.h"

#include "hlib_variant.h"
#include "mms_Field.h"
#include "mmsf_MMSAddress.h"

#include <cstring>
#include <vector>

namespace ZORVAN {

// Each row gives the largest channel count of one channel type, then its paths. The same
// "Fading/..." paths are used in several fields: the on path in sceneInfo selects channels, while
// in fading and consoleStatus it holds the outcome. Only the fader path belongs to the mixing. The
// loops run to kFadingChannelRowCount, so a new row needs that constant raised too.
const FadingChannelRow g_fadingChannelTable[kFadingChannelRowCount] = {
    {40, "Fading/InputChannel/On", "Fading/InputChannel/Level", "Fading/InputChannel/Target",
     "InputChannel/Fader/Level"},
    {4, "Fading/StInChannel/On", "Fading/StInChannel/Level", "Fading/StInChannel/Target", "StInChannel/Fader/Level"},
    {4, "Fading/FxRtnChannel/On", "Fading/FxRtnChannel/Level", "Fading/FxRtnChannel/Target",
     "FxRtnChannel/Fader/Level"},
    {16, "Fading/Group/On", "Fading/Group/Level", "Fading/Group/Target", "Group/Fader/Level"},
    {8, "Fading/Mix/On", "Fading/Mix/Level", "Fading/Mix/Target", "Mix/Fader/Level"},
    {12, "Fading/StMix/On", "Fading/StMix/Level", "Fading/StMix/Target", "StMix/Fader/Level"},
    {4, "Fading/Matrix/On", "Fading/Matrix/Level", "Fading/Matrix/Target", "Matrix/Fader/Level"},
    {4, "Fading/FxBus/On", "Fading/FxBus/Level", "Fading/FxBus/Target", "FxBus/Fader/Level"},
    {2, "Fading/Stereo/On", "Fading/Stereo/Level", "Fading/Stereo/Target", "Stereo/Fader/Level"},
    {1, "Fading/Mono/On", "Fading/Mono/Level", "Fading/Mono/Target", "Mono/Fader/Level"},
    {8, "Fading/DCA/On", "Fading/DCA/Level", "Fading/DCA/Target", "DCA/Fader/Level"},
};

namespace {

// The field's own name is its root's name.
const char* zsfRoot(MMS::Field* field, char* buffer)
{
    // Clears 24 bytes, so each caller must pass a buffer of at least that size.
    std::memset(buffer, 0, 24);
    return hlib_failed(field->getRootName(buffer, 0)) ? nullptr : buffer;
}

// Paths beginning "Fading/": the channel is the middle index; fader paths:
// the first.
void zsfIndices(std::uint32_t* indices, const char* path, std::uint32_t channel)
{
    // For channel 3, "Fading/Mix/On" gives {0, 3, 0} and "Mix/Fader/Level" gives {3, 0, 0}. A path
    // of another shape would address the wrong element.
    indices[0] = indices[1] = indices[2] = 0;
    if (std::strncmp(path, "Fading/", 7) == 0) {
        indices[1] = channel;
    } else {
        indices[0] = channel;
    }
}

bool zsfReadRow(MMS::Field* field, const char* path, std::uint32_t count, std::vector<std::int32_t>* out)
{
    char root[24];
    if (zsfRoot(field, root) == nullptr) {
        return false;
    }
    // Sized and zeroed before reading. After a failure the vector may hold a mix of values read
    // and zeros, so callers must not use it when the answer is false.
    out->assign(count, 0);
    const auto length = static_cast<std::uint32_t>(std::strlen(path));
    for (std::uint32_t c = 0; c < count; ++c) {
        std::uint32_t indices[3];
        zsfIndices(indices, path, c);
        HVariant value;
        if (hlib_failed(field->getValueByPath(&value, nullptr, root, path, length, indices, 3, false, 0))) {
            return false;
        }
        (*out)[c] = value.toInt();
    }
    return true;
}

HResult zsfWrite(MMS::Field* field, const char* path, std::uint32_t channel, std::int32_t value)
{
    char root[24];
    if (zsfRoot(field, root) == nullptr) {
        return 0x80000000u;
    }
    std::uint32_t indices[3];
    zsfIndices(indices, path, channel);
    const HResult r = field->setValueByPath(HVariant(value), root, path, static_cast<std::uint32_t>(std::strlen(path)),
                                            indices, 3, 0, true, 0, 0, nullptr);
    // Success codes other than 0 become 0, so that they leave no bits in the result that
    // zsfWriteRow collects.
    return hlib_failed(r) ? r : 0;
}

HResult zsfWriteRow(MMS::Field* field, const char* path, const std::vector<std::int32_t>& values)
{
    HResult result = 0;
    // A failed channel does not stop the ones after it; its code stays in the ORed result.
    for (std::uint32_t c = 0; c < values.size(); ++c) {
        result |= zsfWrite(field, path, c, values[c]);
    }
    return result;
}

HResult zsfReadGlobal(MMS::Field* field, const char* path, std::int32_t* out)
{
    char root[24];
    if (zsfRoot(field, root) == nullptr) {
        return 0x80000000u;
    }
    // These paths have two parts and no channel, so two zero indices are enough.
    const std::uint32_t indices[2] = {0, 0};
    HVariant value;
    const HResult r = field->getValueByPath(&value, nullptr, root, path, static_cast<std::uint32_t>(std::strlen(path)),
                                            indices, 2, false, 0);
    // On failure the caller's variable keeps its old value.
    if (hlib_failed(r)) {
        return r;
    }
    *out = value.toInt();
    return 0;
}

HResult zsfWriteGlobal(MMS::Field* field, const char* path, std::int32_t value)
{
    char root[24];
    if (zsfRoot(field, root) == nullptr) {
        return 0x80000000u;
    }
    const std::uint32_t indices[2] = {0, 0};
    const HResult r = field->setValueByPath(HVariant(value), root, path, static_cast<std::uint32_t>(std::strlen(path)),
                                            indices, 2, 0, true, 0, 0, nullptr);
    return hlib_failed(r) ? r : 0;
}

}  // namespace

std::uint32_t getFadingChannelCount(MMS::Field* mixing, std::uint32_t row)
{
    if (mixing == nullptr || row >= kFadingChannelRowCount) {
        return 0;
    }
    char root[24];
    if (zsfRoot(mixing, root) == nullptr) {
        return 0;
    }
    MMSFUNC::MMSAddress fader(mixing, root, g_fadingChannelTable[row].faderPath);
    if (!fader.isBound()) {
        return 0;
    }
    // The largest index plus one is the size, capped by the table. For the first row, a largest
    // index of 31 gives 32 channels, and one of 71 gives 40.
    const auto size = static_cast<std::uint32_t>(fader.getMaxIndex(0) + 1);
    return size < g_fadingChannelTable[row].channels ? size : g_fadingChannelTable[row].channels;
}

// Must run before the new scene changes the mixing's faders. Run afterwards, it would store the
// new levels as start, and applySceneFading would find start equal to target and fade nothing.
HResult prepareSceneFading(MMS::Field* mixing, MMS::Field* consoleStatus, MMS::Field* fading)
{
    if (mixing == nullptr || consoleStatus == nullptr || fading == nullptr) {
        return 0x80000000u;
    }
    // This flag is the one applySceneFading wrote last, so it tells whether an earlier fade was
    // started.
    std::int32_t running = 0;
    if (hlib_failed(zsfReadGlobal(consoleStatus, "Fading/On", &running))) {
        return 0x80000000u;
    }
    for (std::uint32_t r = 0; r < kFadingChannelRowCount; ++r) {
        const FadingChannelRow& row = g_fadingChannelTable[r];
        const std::uint32_t count = getFadingChannelCount(mixing, r);
        std::vector<std::int32_t> levels;
        if (count == 0 || !zsfReadRow(mixing, row.faderPath, count, &levels)) {
            continue;
        }
        std::vector<std::int32_t> fadingOn;
        // With no fade running, or when the on flags cannot be read, every channel's start is its
        // present fader level.
        if (running == 0 || !zsfReadRow(fading, row.onPath, count, &fadingOn)) {
            (void)zsfWriteRow(consoleStatus, row.levelPath, levels);
        } else {
            // Channels still fading keep their start level.
            for (std::uint32_t c = 0; c < count; ++c) {
                // During a fade only the channels that are not fading take a new start level.
                if (fadingOn[c] == 0) {
                    (void)zsfWrite(consoleStatus, row.levelPath, c, levels[c]);
                }
            }
        }
        (void)zsfWriteRow(consoleStatus, row.onPath, std::vector<std::int32_t>(count, 1));
    }
    return 0;
}

HResult applySceneFading(MMS::Field* mixing, MMS::Field* consoleStatus, MMS::Field* fading, MMS::Field* sceneInfo)
{
    if (mixing == nullptr || consoleStatus == nullptr || fading == nullptr || sceneInfo == nullptr) {
        return 0x80000000u;
    }
    std::int32_t fadeOn = 0;
    std::int32_t fadeTime = 0;
    // Both settings are read before anything is written, so a failure here leaves all fields as
    // they were.
    if (hlib_failed(zsfReadGlobal(sceneInfo, "Fading/On", &fadeOn)) ||
        hlib_failed(zsfReadGlobal(sceneInfo, "Fading/FadeTime", &fadeTime))) {
        return 0x80000000u;
    }
    (void)zsfWriteGlobal(fading, "Fading/Time", fadeTime);
    // A fade time of 0 counts as fading off. The time itself has already been written to fading,
    // whichever way this goes.
    if (fadeTime == 0) {
        fadeOn = 0;
    }
    for (std::uint32_t r = 0; r < kFadingChannelRowCount; ++r) {
        const FadingChannelRow& row = g_fadingChannelTable[r];
        const std::uint32_t count = getFadingChannelCount(mixing, r);
        if (count == 0) {
            continue;
        }
        // With fading off only the on flags are cleared, in both fields; the stored levels and
        // targets stay as they are.
        if (fadeOn == 0) {
            const std::vector<std::int32_t> off(count, 0);
            (void)zsfWriteRow(fading, row.onPath, off);
            (void)zsfWriteRow(consoleStatus, row.onPath, off);
            continue;
        }
        std::vector<std::int32_t> selected;
        std::vector<std::int32_t> start;
        std::vector<std::int32_t> target;
        // All three reads must succeed before the row is written, so a failed read leaves the
        // row's old values in place and the next row is still handled.
        if (!zsfReadRow(sceneInfo, row.onPath, count, &selected) ||
            !zsfReadRow(consoleStatus, row.levelPath, count, &start) ||
            !zsfReadRow(mixing, row.faderPath, count, &target)) {
            continue;
        }
        // Afterwards each channel that does not fade has start equal to target. Selected with
        // start 300 and target 300, it is deselected, as there is nothing to fade. Not selected
        // with start 100 and target 300, its start becomes 300. Selected with start 100 and target
        // 300, it stays as it is and fades.
        for (std::uint32_t c = 0; c < count; ++c) {
            if (selected[c] != 0 && start[c] == target[c]) {
                selected[c] = 0;
            } else if (selected[c] == 0) {
                start[c] = target[c];
            }
        }
        (void)zsfWriteRow(fading, row.onPath, selected);
        (void)zsfWriteRow(fading, row.levelPath, start);
        (void)zsfWriteRow(fading, row.targetPath, target);
        (void)zsfWriteRow(consoleStatus, row.onPath, selected);
        (void)zsfWriteRow(consoleStatus, row.levelPath, start);
    }
    // Written after all rows, and read as the running flag by the next prepareSceneFading. Failed
    // row writes do not change the answer; only this write does.
    return hlib_failed(zsfWriteGlobal(consoleStatus, "Fading/On", fadeOn != 0 ? 1 : 0)) ? 0x80000000u : 0;
}

}  // namespace ZORVAN

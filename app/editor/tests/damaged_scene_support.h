#pragma once

// A scene file damaged as no recall can take it, for the tests and scenes
// of scenes that come from elsewhere.

#include "fcache_MBDF.h"
#include "hlib_result.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_MemoryLayout.h"

#include <cstdint>
#include <string>

namespace EditorScene {

// A copy of the scene file from whose Mixing image is cut in half (and has
// no layout): listed by its information, no recall can take it. from and to
// may be the same file.
inline bool writeSceneWithHalfItsMixing(const std::string& from, const std::string& to)
{
    (void)MMSFUNC::registerLayoutBlockFactory();
    FILECACHE::MBDF container;
    FILECACHE::MBDF rebuilt;
    std::uint8_t id[16] = {5};
    if (hlib_failed(container.load(from.c_str(), true, nullptr, nullptr)) ||
        hlib_failed(rebuilt.create("Scene", "QZ", 0, id, sizeof(id)))) {
        return false;
    }
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block->getKind() != MMSFUNC::kFieldBlockKind) {
            continue;
        }
        const std::uint64_t size = block->getBodySize(false) / (block->getSubName() == "Mixing" ? 2 : 1);
        MMSFUNC::MBDFMMSFieldBlock copy;
        if (hlib_failed(copy.initFromData(block->getSubName().c_str(), block->getBody(),
                                          static_cast<std::uint32_t>(size))) ||
            hlib_failed(rebuilt.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, copy))) {
            return false;
        }
    }
    return !hlib_failed(rebuilt.save(to.c_str(), nullptr, nullptr));
}

}  // namespace EditorScene

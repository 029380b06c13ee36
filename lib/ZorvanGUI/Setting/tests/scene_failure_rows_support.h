#pragma once

// The failures of scene operations that the Log screen shows, made as the
// user meets them, for its tests and screenshot scenes: on bank A of the
// open scene lists, a store that the bank's folder refuses (as a read-only
// folder does), one onto a full disk of a scene whose title is longer than
// the row has room for, and the recall of a scene whose Processing layout
// cannot be read (done by the stand-in device-control thread).

#include "Service/tests/scene_lists_test_support.h"

#include "ZorvanSceneListFacade.h"

#include "fcache_MBDF.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "hlib_result.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_ListItemHandle.h"
#include "mmsf_MemoryLayout.h"

#include <cstdint>
#include <string>

namespace LogRowsTest {

constexpr const char* kLongTitle = "MAIN SHOW WALK-IN MEDLEY";

// The scene file rewritten with the layout written beside its Processing
// image replaced by one that cannot be read: no recall can take it.
inline bool damageProcessingLayout(const std::string& file)
{
    (void)MMSFUNC::registerLayoutBlockFactory();
    FILECACHE::MBDF container;
    FILECACHE::MBDF rebuilt;
    std::uint8_t id[16] = {9};
    if (hlib_failed(container.load(file.c_str(), true, nullptr, nullptr)) ||
        hlib_failed(rebuilt.create("Scene", "QZ", 0, id, sizeof(id)))) {
        return false;
    }
    bool damaged = false;
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        const auto size = static_cast<std::uint32_t>(block->getBodySize(false));
        HResult r = 0;
        if (MMSFUNC::isLayoutBlock(*block)) {
            static const char kUnreadable[] = "QZLAYOUT 1\nnot a node\n";
            const bool processing = block->getSubName() == "Process";
            damaged = damaged || processing;
            MMSFUNC::MBDFMMSLayoutBlock copy;
            copy.setKind(MMSFUNC::kLayoutBlockKind);
            copy.setSubName(block->getSubName().c_str());
            r = processing ? copy.setBody(kUnreadable, sizeof(kUnreadable) - 1) : copy.setBody(block->getBody(), size);
            r |= rebuilt.addBlock<MMSFUNC::MBDFMMSLayoutBlock>(FILECACHE::MBDF::npos, copy);
        } else if (block->getKind() == MMSFUNC::kFieldBlockKind) {
            MMSFUNC::MBDFMMSFieldBlock copy;
            r = copy.initFromData(block->getSubName().c_str(), block->getBody(), size);
            r |= rebuilt.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, copy);
        }
        if (hlib_failed(r)) {
            return false;
        }
    }
    return damaged && !hlib_failed(rebuilt.save(file.c_str(), nullptr, nullptr));
}

// Bank A's folder and scene A02 after the operations below.
struct SceneFailures {
    std::string folder;
    MMSFUNC::ListItemHandle a02;
};

// On bank A of lists (its stand-in device-control thread started): A02
// "Encore" stored and its Processing layout damaged; A03 "Soundcheck"
// stored into a folder that refuses every write (FSW_E_ACCESS_DENIED); A04
// kLongTitle stored onto a full disk; then A02 recalled, which is refused.
// What went otherwise than described, or "" when everything did.
inline std::string makeSceneFailures(SceneTest::SceneLists& lists, SceneFailures* out)
{
    ZORVAN::ZorvanSceneList* bankA = ZORVAN::ZorvanSceneListFacade().getSceneList(0);
    if (!lists.ready || bankA == nullptr || lists.deviceControl == nullptr) {
        return "no scene lists";
    }
    bankA->getPath(out->folder);
    if (hlib_failed(bankA->store("A02", "Encore", "", "", 0, 0, 0, 0)) || hlib_failed(bankA->findItem(&out->a02, "A02")) ||
        !damageProcessingLayout(out->folder + "/" + out->a02.getName()) || hlib_failed(bankA->releaseData(out->a02))) {
        return "A02 was not stored and damaged";
    }
    const struct {
        const char* number;
        const char* title;
        HResult code;
    } stores[] = {
        {"A03", "Soundcheck", FSW_E_ACCESS_DENIED},
        {"A04", kLongTitle, FSW_E_DISK_FULL},
    };
    for (const auto& store : stores) {
        fsw_faultPlan plan;
        fsw_failEveryStepUnder(&plan, out->folder, FSW_STEP_CREATE | FSW_STEP_WRITE | FSW_STEP_RENAME, store.code);
        FswFaultScope scope(&plan);
        if (!scope.installed() || !hlib_failed(bankA->store(store.number, store.title, "", "", 0, 0, 0, 0))) {
            return std::string(store.number) + " was stored";
        }
    }
    // The recall runs in the device-control thread, as the console's does.
    if (hlib_failed(bankA->recall(out->a02, 0, 0, 0)) || !lists.deviceControl->waitRecalls(1) ||
        !hlib_failed(lists.deviceControl->lastResult())) {
        return "A02 was not refused";
    }
    return std::string();
}

}  // namespace LogRowsTest

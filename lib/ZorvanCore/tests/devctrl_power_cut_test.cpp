// A power cut at every file step of every operation of the core that
// changes a user's files, and after its last step: the crash driver's child
// (devctrl_crash_child) runs the operation once with its steps recorded;
// the folder that each power-cut model leaves at each cut point
// (fsw_power_cut.h: only what was flushed; every rename kept with the data
// only as last flushed) is started again through the editor's start (its
// one recovery, MMSFUNC::recoverAtStartForQZ, then the core with its
// backups and lists). The user's files and the memory the backups carry
// must then be all as before the operation or all as a whole run leaves
// them, no file empty or torn, nothing left over (temporaries, records,
// staging folders), and a later run of the operation must work.
//
// A selective load and a library store run twice more: each state also
// meets a second editor started whole on the same data folder while the
// operation still runs in the first (its record's lock held): its
// recovery, its core with its backups and the banks' sweeps must leave
// everything of the live operation to it; then the first editor's power
// goes, and the states are started and judged as the others
// (devctrl_crash_child's "-second-editor" operations).
//
// A selective load, a scene store and a library store also run over bank
// files cut short (devctrl_crash_child's "-damaged" operations): no cut
// point may leave a scene place whose slot names a file that is gone, or a
// library item's file gone, and the set-aside folder of each damaged file
// is all there (its file and its Read me) or not there at all.
//
// Each operation is one test (CTest runs the program in shards); the
// program prints each operation's rows as it goes and both tables at its
// end. A test run judges a spread of each operation's cut points
// (fsw_power_cut_driver.h: each judged state costs a whole start);
// ZV_POWER_CUT_FULL=1 (scripts/fault/power-cut-driver.sh) judges every one.

#include "fsw_power_cut_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct DpcOperation {
    const char* name;       // the test's
    const char* operation;  // the child's
};

void PrintTo(const DpcOperation& row, std::ostream* os) { *os << row.operation; }

class DevCtrlPowerCut : public ::testing::TestWithParam<DpcOperation> {};

// The cut points of model whose state leaves a place without its file: a
// scene place naming a file that is gone ("place:A01=neither"), or a bank
// file both states hold gone ("SceneList/Bank..." or "Library/Bank..."
// "(gone)").
std::uint32_t dpcEmptyPlaces(const PowerCutTable& table, PowerCutModel model)
{
    std::uint32_t count = 0;
    const std::string head = std::string(powerCutModelName(model)) + ", cut ";
    for (const std::string& finding : table.findings) {
        if (finding.compare(0, head.size(), head) != 0) {
            continue;
        }
        const bool emptySlot = finding.find("place:") != std::string::npos &&
                               finding.find("=neither", finding.find("place:")) != std::string::npos;
        const bool goneFile = finding.find("(gone)") != std::string::npos &&
                              (finding.find("/SceneList/Bank") != std::string::npos ||
                               finding.find("/Library/Bank") != std::string::npos);
        count += emptySlot || goneFile ? 1 : 0;
    }
    return count;
}

TEST_P(DevCtrlPowerCut, EveryCutLeavesAllOldOrAllNewAndTheOperationWorksAgain)
{
    PowerCutTest::expectAllOldOrAllNew(ZV_CRASH_CHILD, GetParam().operation);
    const std::string operation = GetParam().operation;
    if (operation.size() > 8 && operation.compare(operation.size() - 8, 8, "-damaged") == 0 &&
        !PowerCutTest::tables().empty()) {
        const PowerCutTable& table = PowerCutTest::tables().back();
        for (const PowerCutModel model : {PowerCutModel::OnlyFlushed, PowerCutModel::RenamesKept}) {
            const std::uint32_t empty = dpcEmptyPlaces(table, model);
            std::printf("%s, %s: %u cut points leave an empty place\n", operation.c_str(), powerCutModelName(model),
                        empty);
            EXPECT_EQ(empty, 0u) << powerCutModelName(model);
        }
    }
}

// (in the order that spreads the dearest over the program's shards)
INSTANTIATE_TEST_SUITE_P(
    Operations, DevCtrlPowerCut,
    ::testing::Values(DpcOperation{"SelectiveLoad", "selective-load"},
                      DpcOperation{"SelectiveLoadOverAnItem", "selective-load-over-item"},
                      DpcOperation{"ProjectLoad", "project-load"}, DpcOperation{"SceneStore", "scene-store"},
                      DpcOperation{"Backup", "backup"}, DpcOperation{"LibraryMove", "library-move"},
                      DpcOperation{"ArchiveUnpack", "archive-unpack"}, DpcOperation{"ProjectSave", "project-save"},
                      DpcOperation{"ProjectStoreAs", "project-store-as"}, DpcOperation{"LibraryStore", "library-store"},
                      DpcOperation{"SelectiveLoadUnderASecondEditor", "selective-load-second-editor"},
                      DpcOperation{"LibraryStoreUnderASecondEditor", "library-store-second-editor"},
                      DpcOperation{"SelectiveLoadOverDamagedScenes", "selective-load-damaged"},
                      DpcOperation{"SceneStoreOverADamagedScene", "scene-store-damaged"},
                      DpcOperation{"LibraryStoreOverADamagedItem", "library-store-damaged"},
                      DpcOperation{"SelectiveLoadOverADamagedItem", "selective-load-over-item-damaged"}),
    [](const ::testing::TestParamInfo<DpcOperation>& row) { return std::string(row.param.name); });

}  // namespace

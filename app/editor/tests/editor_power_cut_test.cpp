// A power cut at every file step of the editor's own operations above its
// core, and after their last step: the settings save, the library and
// scene manager's project extraction and its operations on the user's
// files (copy, move and the paste of a cut of a file and of a folder tree,
// on one drive and onto a second file system; a PC scene dropped onto the
// scene bank, copied or moved, and moved when the lists' backup cannot be
// written, which makes it a copy; a console library item moved to a PC
// folder, by the paste of its cut and by a drag; delete; new folder) run once in
// editor_power_cut_child with their steps recorded; the folder that each
// power-cut model leaves at each cut point (fsw_power_cut.h) is started
// again through the editor's start (runEditor: its one recovery and the
// settling of the manager's changes, then the settings, up to the start
// dialog; for the drops onto the scene bank, which run in the whole editor
// and whose move waits for the lists' backup its device control writes,
// the whole start, whose core restores the lists' slots from that backup
// and sweeps the banks, and the scenes the slots then name). The settings
// it reads and the user's files must then be all as
// before the operation or all as a whole run leaves them (all as a whole
// run leaves them after the last step: the operation had answered), no
// file empty or torn, nothing left over, and a later run of the operation
// must work. A test run judges a spread of the cut points,
// ZV_POWER_CUT_FULL=1 every one (fsw_power_cut_driver.h).

#include "fsw_power_cut_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EditorPowerCut, ASettingsSaveLeavesTheOldOrTheNewSettings)
{
    PowerCutTest::expectAllOldOrAllNew(ZV_EDITOR_POWER_CUT_CHILD, "settings-save");
}

TEST(EditorPowerCut, AProjectExtractionLeavesTheFolderAsBeforeOrWithEveryItem)
{
    PowerCutTest::expectAllOldOrAllNew(ZV_EDITOR_POWER_CUT_CHILD, "project-extraction");
}

// The manager's operations, by the child's names (editor_power_cut_child.cpp,
// kEpcManagerOperations).
class EditorManagerPowerCut : public ::testing::TestWithParam<const char*> {
};

TEST_P(EditorManagerPowerCut, LeavesTheUsersFilesAsBeforeOrAsAfter)
{
    PowerCutTest::expectAllOldOrAllNew(ZV_EDITOR_POWER_CUT_CHILD, GetParam());
}

std::string ecpTestName(const ::testing::TestParamInfo<const char*>& row)
{
    std::string name = row.param;
    for (char& c : name) {
        c = c == '-' ? '_' : c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Operations, EditorManagerPowerCut,
                         ::testing::Values("copy-file", "copy-file-across", "copy-tree", "copy-tree-across",
                                           "move-file", "move-file-across", "move-tree", "move-tree-across",
                                           "paste-cut-file", "paste-cut-file-across", "paste-cut-tree",
                                           "paste-cut-tree-across", "bank-drop", "bank-drop-move",
                                           "bank-drop-move-copied", "paste-cut-console-item",
                                           "paste-cut-console-item-across", "drop-move-console-item", "delete-file",
                                           "delete-tree", "new-folder"),
                         ecpTestName);

}  // namespace

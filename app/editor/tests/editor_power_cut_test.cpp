// A power cut at every file step of the editor's own operations above its
// core, and after their last step: the settings save and the library and
// scene manager's project extraction run once in editor_power_cut_child
// with their steps recorded; the folder that each power-cut model leaves at
// each cut point (fsw_power_cut.h) is started again through the editor's
// start (runEditor: its one recovery, then the settings, up to the start
// dialog). The settings it reads and the user's files must then be all as
// before the operation or all as a whole run leaves them, no file empty or
// torn, nothing left over, and a later run of the operation must work.
// A test run judges a spread of the cut points, ZV_POWER_CUT_FULL=1 every
// one (fsw_power_cut_driver.h).

#include "fsw_power_cut_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorPowerCut, ASettingsSaveLeavesTheOldOrTheNewSettings)
{
    PowerCutTest::expectAllOldOrAllNew(ZV_EDITOR_POWER_CUT_CHILD, "settings-save");
}

TEST(EditorPowerCut, AProjectExtractionLeavesTheFolderAsBeforeOrWithEveryItem)
{
    PowerCutTest::expectAllOldOrAllNew(ZV_EDITOR_POWER_CUT_CHILD, "project-extraction");
}

}  // namespace

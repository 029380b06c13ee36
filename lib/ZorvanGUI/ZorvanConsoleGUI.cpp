/*
 * Runs the console GUI's three registration steps in a fixed order behind one call.
 */
#include "ZorvanConsoleGUI.h"

#include "Common/SelChModule/ZorvanModuleThumbs.h"
#include "Common/ZorvanConsoleWidgets.h"
#include "Service/RecorderItemCacheList.h"

namespace ZORVAN {

void registerConsoleGUI()
{
    registerConsoleWidgets();
    registerModuleThumbMakers();
    installRecorderKeyList();
}

}  // namespace ZORVAN

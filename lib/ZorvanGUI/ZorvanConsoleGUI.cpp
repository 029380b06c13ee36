#include "ZorvanConsoleGUI.h"

#include "Common/SelChModule/ZorvanModuleThumbs.h"
#include "Common/ZorvanConsoleWidgets.h"

namespace ZORVAN {

void registerConsoleGUI()
{
    registerConsoleWidgets();
    registerModuleThumbMakers();
}

}  // namespace ZORVAN

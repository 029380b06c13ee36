#pragma once

// The whole console GUI (the target ZorvanGUI): the spine of this folder
// and the widget and view folders above it.
namespace ZORVAN {

// Registers what the folders above the spine give it: the console widgets
// that the widget factory builds (Common/ZorvanConsoleWidgets) and the module
// thumbnails that channel bars make (Common/SelChModule/ZorvanModuleThumbs),
// and publishes the shared recorder list (Service/RecorderItemCacheList) as
// the recorder key's list.
// The program calls it once before the console GUI system builds its first
// view (the editor's GUI system does in its constructor); calling it again
// changes nothing. Qt main thread.
void registerConsoleGUI();

}  // namespace ZORVAN

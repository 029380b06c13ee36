#pragma once

// Registers the console widgets of this folder with the console widget
// factory (ZorvanWidgetFactory): the slider (for the descriptor type and the
// framework's slider record), the meter, the channel name plate, the scroll
// bar and the console label. Called by registerConsoleGUI before the first
// view is built; calling it again changes nothing. Qt main thread.
namespace ZORVAN {

void registerConsoleWidgets();

}  // namespace ZORVAN

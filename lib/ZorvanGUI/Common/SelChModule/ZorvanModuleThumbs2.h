#pragma once

// Registers the makers of the compressor, delay, ducker, fader, sends-to-AUX,
// member, member-list, output, send-from and leveler thumbnails with the
// channel bar's thumbnail factory, one per module type. Called once by the
// central registration of every thumbnail class (and by tests). Qt main
// thread.
namespace ZORVAN {

void registerModuleThumbMakers2();

}  // namespace ZORVAN

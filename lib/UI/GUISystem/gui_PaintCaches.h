#pragma once

// Whether widgets that keep their painting in a picture of their own (name
// plates, mute-group keys) paint through it (true, the default) or straight
// onto their device each time. The screenshot scenes' overlap check turns
// it off, so that the texts and pictures those widgets paint can be
// recorded one by one; what shows is the same either way. GUI thread only.
namespace UIWidgets {

bool paintCachesEnabled();
void setPaintCachesEnabled(bool enabled);

}  // namespace UIWidgets

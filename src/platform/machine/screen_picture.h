#pragma once
// The machine's current screen as a picture: the text cells in the 8 x 16
// font, or the graphics screen through its palette (see screen_png.h).
#include "platform/pictures/screen_png.h"

namespace stabcrit::platform {

class Machine;

RgbImage renderScreen(const Machine& machine);

}  // namespace stabcrit::platform

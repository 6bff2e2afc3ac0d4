#pragma once
// The keys of the pop-up menu and of the file chooser, which move their bars
// alike: the arrows, the keypad digits with Num Lock on, + and -, Enter, Esc.
#include "platform/machine/machine.h"

namespace stabcrit::toolbox {

enum class MenuKey { Other, Up, Down, Choose, Cancel };

// `key` is the character of an ordinary key or the scan code of an extended
// one. Up and Left move the bar up, Down and Right down. The capital letters
// with the arrows' codes (H, K, P, M) therefore move the bar as well.
MenuKey classifyMenuKey(unsigned char key);

// Waits for a key and classifies it; Other when the key was taken meanwhile
// (by a trapped-key handler).
MenuKey readMenuKey(platform::Machine& machine);

}  // namespace stabcrit::toolbox

#pragma once
// WaitForEsc: the wait that ends the results screen and the help screen, until
// the user presses Esc.
#include "platform/machine/machine.h"

namespace stabcrit::input {

// Reads keys without waiting until one whose character code is 27 has been
// read; every other key is discarded, an extended key counts as code 0. After
// the Esc one further non-waiting read discards one more waiting key, if any.
// Blocks in the display while no key is waiting, so it uses no processor.
void WaitForEsc(platform::Machine& machine);

}  // namespace stabcrit::input

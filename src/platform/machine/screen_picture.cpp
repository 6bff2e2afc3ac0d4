/*
 * Picks the text renderer for screen mode 0 and the graphics renderer for any other mode, and
 * returns its picture.
 */
#include "platform/machine/screen_picture.h"

#include "platform/machine/machine.h"
#include "platform/pictures/fonts.h"

namespace stabcrit::platform {

RgbImage renderScreen(const Machine& machine) {
  if (machine.screenMode() == 0) return renderTextScreen(machine.textMemory(), machine.fonts().vga16);
  return renderGraphicsScreen(machine.graphics());
}

}  // namespace stabcrit::platform

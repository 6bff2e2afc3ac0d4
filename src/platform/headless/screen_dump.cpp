/*
 * Renders the machine's screen as UTF-8 text, hex attributes and a picture; the two text forms go
 * cell by cell and end each row with a line feed.
 */
#include "platform/headless/screen_dump.h"

#include <cstdio>
#include <fstream>

#include "code_page/code_page.h"
#include "platform/machine/machine.h"
#include "platform/machine/screen_picture.h"
#include "platform/pictures/screen_png.h"

namespace stabcrit::platform {

std::string screenText(const Machine& machine) {
  std::string out;
  for (int row = 1; row <= Machine::Rows; ++row) {
    for (int column = 1; column <= Machine::Columns; ++column) {
      std::uint8_t ch = ' ';
      // Printing in a graphics mode does not touch the text cells, so the characters come from the
      // text grid of the graphics screen instead.
      if (machine.screenMode() == 0) {
        ch = machine.charAt(row, column);
      } else if (const GraphicsTextCell& cell = machine.graphics().textCell(row, column); cell.printed) {
        ch = cell.ch;
      }
      appendUtf8(out, cp866ToUnicode(ch));
    }
    out += '\n';
  }
  return out;
}

std::string screenAttributes(const Machine& machine) {
  std::string out;
  // Two digits and the terminating zero that snprintf writes.
  char hex[3];
  for (int row = 1; row <= Machine::Rows; ++row) {
    for (int column = 1; column <= Machine::Columns; ++column) {
      std::snprintf(hex, sizeof hex, "%02x", machine.attrAt(row, column));
      out += hex;
    }
    out += '\n';
  }
  return out;
}

void writeScreenDump(const Machine& machine, const std::string& basePath) {
  std::ofstream(basePath + ".txt", std::ios::binary) << screenText(machine);
  // No attribute file in a graphics mode: the cells would still hold the attributes of the earlier
  // text screen.
  if (machine.screenMode() == 0) std::ofstream(basePath + ".attr", std::ios::binary) << screenAttributes(machine);
  writePng(renderScreen(const_cast<Machine&>(machine)), basePath + ".png");
}

}  // namespace stabcrit::platform

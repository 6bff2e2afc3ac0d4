#pragma once
// Screen dumps of the scripted run: NNNN.txt (25 lines, UTF-8), on the text
// screen NNNN.attr (25 lines of 80 two-digit hex attributes) and NNNN.png.
#include <string>

namespace stabcrit::platform {

class Machine;

// The 25 text lines as UTF-8: the text cells, or on a graphics screen the
// characters printed on its 80 x 25 grid with blanks elsewhere.
std::string screenText(const Machine& machine);
std::string screenAttributes(const Machine& machine);

// Writes the three files with the given base path (without extension).
void writeScreenDump(const Machine& machine, const std::string& basePath);

}  // namespace stabcrit::platform

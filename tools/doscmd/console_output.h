#pragma once
// What doscmd prints: UTF-8 lines ended by CR LF, as a DOS command processor
// writes them to the screen (doscmd runs in a pseudo-terminal).
#include <string>
#include <string_view>

namespace stabcrit::doscmd {

// Prints a CP866 text as one line.
void printLine(std::string_view cp866Text);

// Reads one line typed by the user (UTF-8 on the terminal), as CP866.
std::string readLine();

}  // namespace stabcrit::doscmd

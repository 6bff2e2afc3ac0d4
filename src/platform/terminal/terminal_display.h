#pragma once
// The terminal display: the program's screens drawn in the user's terminal.
// Text mode is drawn with the terminal's own characters and colours, the
// graphics screens as pixels (sixel, kitty) or as a mosaic of blocks; keys
// are read through ncurses (terminfo) and turned into PC keystrokes. The
// terminal is given back as it was found on every way out, with the last
// screen left visible.
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/display.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_writer.h"

namespace stabcrit::platform {

class GraphicsPresenter;
class Machine;

// Takes over the controlling terminal (stdin and stdout must be a terminal).
// Returns nullptr and says why in `problem` when that is not possible.
std::unique_ptr<Display> makeTerminalDisplay(std::string& problem);

// The screen size the program needs.
inline constexpr int NeededRows = 25;
inline constexpr int NeededColumns = 80;

// What a terminal of `rows` x `columns` shows for the machine's screen: the
// 80 x 25 screen at the top left, the border colour around it, the cursor at
// the machine's cursor. Graphics screens take their cells from `graphics`.
TerminalFrame composeScreenFrame(const Machine& machine, int rows, int columns, GraphicsPresenter& graphics);
// The text screen alone (no graphics presenter needed).
TerminalFrame composeTextFrame(const Machine& machine, int rows, int columns);
// The message shown while the terminal is smaller than 80 x 25.
TerminalFrame composeTooSmallFrame(int rows, int columns);

// Block for a cursor that starts in the upper half of the cell, underline otherwise.
CursorShape cursorShapeOf(int startLine, int stopLine);

// Takes the application keypad's codes (Esc O and p..y, j..o or M) out of the
// current ncurses screen's key definitions, whatever its terminal description
// names them, so that they reach the key decoder as Esc, 'O' and the final
// character and are read by the VT100's rule.
void readKeypadByVt100Rule();

// Everything the current ncurses screen can read at once (its input made
// non-blocking), as characters and key codes with their terminfo names.
std::vector<TerminalInput> readInputBurst();

}  // namespace stabcrit::platform

#pragma once
// The fast screen primitives: text and colour straight into the machine's
// text cell memory, in memory order (a text or rectangle that runs past column
// 80 continues on the next row). They never move the cursor, never use or
// change the printing colour and never scroll. Only the low 8 bits of
// character and attribute arguments count.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/machine/machine.h"

namespace stabcrit::toolbox {

using platform::Machine;

void QPRINT(Machine& machine, int row, int col, std::string_view text, int attr);
// Starts at column (leftcol + rightcol) \ 2 - n \ 2, the sum taken in 8 bits.
void QPRINTC(Machine& machine, int row, int leftcol, int rightcol, std::string_view text, int attr);
void QFILL(Machine& machine, int row, int col, int rows, int cols, int charcode, int attr);
void QATTR(Machine& machine, int row, int col, int rows, int cols, int attr);
// Saved-area layout: one word per cell, low byte character, high byte
// attribute, row after row; `buffer` starts at the caller's element.
void QSAVE(Machine& machine, int row, int col, int rows, int cols, std::span<std::uint16_t> buffer);
void QREST(Machine& machine, int row, int col, int rows, int cols, std::span<const std::uint16_t> buffer);

// fg + 16 * bg, plus 112 when fg > 15 (the blink bit).
constexpr int COLORATTR(int fg, int bg) { return fg + 16 * bg + (fg > 15 ? 112 : 0); }

}  // namespace stabcrit::toolbox

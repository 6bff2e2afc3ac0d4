#include "toolbox/screen_primitives.h"

namespace stabcrit::toolbox {
namespace {

constexpr long CellCount = Machine::Rows * Machine::Columns;
// What a read from outside the 4,000 bytes of text memory gives: a blank in
// the adapter's default light grey on black.
constexpr std::uint16_t BlankWord = 0x0720;

// Cells are addressed in memory order: column 81 of a row is column 1 of the
// next one, column 0 the last cell of the previous one. Arithmetic is in long
// so that no argument a caller can pass overflows.
long cellIndex(int row, int col) { return (static_cast<long>(row) - 1) * Machine::Columns + (col - 1); }

bool onScreen(long cell) { return cell >= 0 && cell < CellCount; }

std::uint8_t lowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

void storeCell(Machine& machine, long cell, std::uint8_t ch, std::uint8_t attr) {
  if (!onScreen(cell)) return;
  machine.textMemory()[cell * 2] = ch;
  machine.textMemory()[cell * 2 + 1] = attr;
}

void storeAttr(Machine& machine, long cell, std::uint8_t attr) {
  if (onScreen(cell)) machine.textMemory()[cell * 2 + 1] = attr;
}

std::uint16_t loadWord(const Machine& machine, long cell) {
  if (!onScreen(cell)) return BlankWord;
  const auto& memory = machine.textMemory();
  return static_cast<std::uint16_t>(memory[cell * 2] | (memory[cell * 2 + 1] << 8));
}

// Calls visit(cell, wordIndex) for every cell of the rectangle, row after row;
// each row starts 80 cells after the previous one. Sizes below 1 cover nothing.
template <typename Visit>
void forEachCell(int row, int col, int rows, int cols, Visit visit) {
  if (rows < 1 || cols < 1) return;
  const long first = cellIndex(row, col);
  long word = 0;
  for (long i = 0; i < rows; ++i)
    for (long j = 0; j < cols; ++j) visit(first + i * Machine::Columns + j, word++);
}

}  // namespace

void QPRINT(Machine& machine, int row, int col, std::string_view text, int attr) {
  const long first = cellIndex(row, col);
  const std::uint8_t a = lowByte(attr);
  for (std::size_t i = 0; i < text.size(); ++i)
    storeCell(machine, first + static_cast<long>(i), static_cast<std::uint8_t>(text[i]), a);
}

void QPRINTC(Machine& machine, int row, int leftcol, int rightcol, std::string_view text, int attr) {
  if (text.empty()) return;
  // The two columns are added in 8 bits before halving, as the adapter routine did.
  const int middle = static_cast<std::uint8_t>(lowByte(leftcol) + lowByte(rightcol)) / 2;
  const int start = middle - static_cast<int>(text.size() / 2);
  QPRINT(machine, row, start, text, attr);
}

void QFILL(Machine& machine, int row, int col, int rows, int cols, int charcode, int attr) {
  const std::uint8_t ch = lowByte(charcode);
  const std::uint8_t a = lowByte(attr);
  forEachCell(row, col, rows, cols, [&](long cell, long) { storeCell(machine, cell, ch, a); });
}

void QATTR(Machine& machine, int row, int col, int rows, int cols, int attr) {
  const std::uint8_t a = lowByte(attr);
  forEachCell(row, col, rows, cols, [&](long cell, long) { storeAttr(machine, cell, a); });
}

void QSAVE(Machine& machine, int row, int col, int rows, int cols, std::span<std::uint16_t> buffer) {
  forEachCell(row, col, rows, cols, [&](long cell, long word) {
    if (word < static_cast<long>(buffer.size())) buffer[word] = loadWord(machine, cell);
  });
}

void QREST(Machine& machine, int row, int col, int rows, int cols, std::span<const std::uint16_t> buffer) {
  forEachCell(row, col, rows, cols, [&](long cell, long word) {
    if (word >= static_cast<long>(buffer.size())) return;
    storeCell(machine, cell, static_cast<std::uint8_t>(buffer[word] & 0xFF),
              static_cast<std::uint8_t>(buffer[word] >> 8));
  });
}

}  // namespace stabcrit::toolbox

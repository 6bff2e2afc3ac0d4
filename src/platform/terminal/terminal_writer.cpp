/*
 * Compares a wanted frame with a remembered copy of what the terminal shows and appends bytes only
 * for the cells that differ. update walks the grid row by row: for a changed cell moveTo finds a
 * short way there, setPen sends the colours that change, and writeCell sends the character and
 * records it. The copy, the cursor position and the pen are beliefs about the terminal, so output
 * that goes there by another way calls for invalidate or forgetCursor before the next update.
 * Bytes go into the caller's string, which must reach the terminal whole and in order.
 */
#include "platform/terminal/terminal_writer.h"

#include "code_page/code_page.h"
#include "platform/pictures/ega_palette.h"

namespace stabcrit::platform {
namespace {

// The PC numbers its colours blue-green-red from bit 0, ANSI red-green-blue.
int ansiColourNumber(int colour) { return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2); }

std::string rgbParameters(int colour) {
  Rgb c = standardColour(colour);
  return std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
}

// A character that would act on the terminal instead of showing is never sent.
char32_t showable(char32_t ch) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return U'?';
  return ch;
}

// Rows and columns count from 0 here but from 1 in the sequence, and a column of 1 is left out as
// the default: (4, 0) gives ESC[5H, (4, 9) gives ESC[5;10H.
std::string cursorPosition(int row, int column) {
  if (row == 0 && column == 0) return "\x1b[H";
  if (column == 0) return "\x1b[" + std::to_string(row + 1) + "H";
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// The count must be at least 1; a 1 is the default and is left out to save a byte.
std::string relativeMove(int count, char direction) {
  return count == 1 ? std::string("\x1b[") + direction : "\x1b[" + std::to_string(count) + direction;
}

}  // namespace

std::string sgrForeground(int colour, ColourDepth depth) {
  colour &= 15;
  if (depth == ColourDepth::TrueColour) return "38;2;" + rgbParameters(colour);
  // Colours 8 to 15 take the bright codes from 90. Colour 12 has the low bits 100, which become
  // 001, so it gives 91.
  return std::to_string((colour & 8 ? 90 : 30) + ansiColourNumber(colour));
}

std::string sgrBackground(int colour, ColourDepth depth) {
  colour &= 15;
  if (depth == ColourDepth::TrueColour) return "48;2;" + rgbParameters(colour);
  return std::to_string((colour & 8 ? 100 : 40) + ansiColourNumber(colour));
}

TerminalWriter::TerminalWriter(ColourDepth depth, CursorControls controls, TerminalCharset charset)
    : depth_(depth), controls_(std::move(controls)), charset_(std::move(charset)) {}

void TerminalWriter::invalidate() {
  // An empty grid differs in size from any real frame, so the next update clears the screen and
  // repaints.
  shown_ = CellGrid();
  unknown_.clear();
  forgetCursor();
  visibilityKnown_ = false;
  shapeKnown_ = false;
}

void TerminalWriter::forgetCursor() {
  cursorKnown_ = false;
  pen_.known = false;
}

void TerminalWriter::resetColours(std::string& out) {
  out += "\x1b[0m";
  pen_.known = false;  // the terminal's own colours are none of ours
}

void TerminalWriter::clearScreen(int rows, int columns, std::string& out) {
  // Colours are reset first because many terminals fill erased cells with the current background.
  resetColours(out);
  out += "\x1b[H\x1b[2J";
  cursorKnown_ = true;
  cursorRow_ = 0;
  cursorColumn_ = 0;
  shown_ = CellGrid(rows, columns);
  // Marks each cell unknown, so that even one equal to a default cell is sent.
  unknown_.assign(shown_.cells.size(), true);
}

void TerminalWriter::update(const TerminalFrame& frame, std::string& out) {
  const CellGrid& wanted = frame.grid;
  if (wanted.rows != shown_.rows || wanted.columns != shown_.columns) clearScreen(wanted.rows, wanted.columns, out);
  for (int row = 0; row < wanted.rows; ++row) {
    for (int column = 0; column < wanted.columns; ++column) {
      const TerminalCell& cell = wanted.at(row, column);
      const std::size_t index = static_cast<std::size_t>(row * wanted.columns + column);
      if (!unknown_[index] && shown_.at(row, column) == cell) continue;
      // A character sent here would land on the picture, so the cell is only recorded.
      if (cell.underPicture) {
        shown_.at(row, column) = cell;
        unknown_[index] = false;
        continue;
      }
      moveTo(row, column, out);
      writeCell(row, column, cell, out);
    }
  }
  // Comes last, since writing cells moves the cursor.
  updateCursor(frame.cursor, out);
}

bool TerminalWriter::samePen(const TerminalCell& cell) const {
  return pen_.known && pen_.foreground == cell.foreground && pen_.background == cell.background &&
         pen_.blink == cell.blink;
}

void TerminalWriter::setPen(const TerminalCell& cell, std::string& out) {
  if (samePen(cell)) return;
  std::string parameters;
  auto add = [&](const std::string& p) {
    if (!parameters.empty()) parameters += ';';
    parameters += p;
  };
  // The leading 0 drops whatever attributes were left on, so blink needs a code only when wanted:
  // colour 7 on 1 gives 0;37;44 with 16 colours.
  if (!pen_.known) {
    add("0");
    add(sgrForeground(cell.foreground, depth_));
    add(sgrBackground(cell.background, depth_));
    if (cell.blink) add("5");
  } else {
    if (pen_.foreground != cell.foreground) add(sgrForeground(cell.foreground, depth_));
    if (pen_.background != cell.background) add(sgrBackground(cell.background, depth_));
    if (pen_.blink != cell.blink) add(cell.blink ? "5" : "25");
  }
  // The parameters cannot be empty here, thanks to the early return; an empty list would reset all
  // attributes.
  out += "\x1b[" + parameters + "m";
  pen_ = Pen{true, cell.foreground, cell.background, cell.blink};
}

void TerminalWriter::writeCell(int row, int column, const TerminalCell& cell, std::string& out) {
  setPen(cell, out);
  charset_.append(out, showable(cell.ch));
  shown_.at(row, column) = cell;
  unknown_[static_cast<std::size_t>(row * shown_.columns + column)] = false;
  cursorColumn_ = column + 1;
  // After the last column the terminal waits to wrap; where the next
  // character lands depends on the terminal, so the position counts as unknown.
  if (cursorColumn_ >= shown_.columns) cursorKnown_ = false;
}

// Writing the cells between the cursor and the target again moves the cursor
// too, and costs less than a cursor sequence when the gap is short and already
// shown in the current colours.
bool TerminalWriter::rewriteCheaper(int row, int fromColumn, int toColumn, std::size_t moveBytes) const {
  // For a gap of three, ESC[3C takes 4 bytes, so three ASCII cells win with 3. Two Cyrillic
  // letters in UTF-8 take 4 bytes, no fewer than ESC[2C, and lose.
  std::size_t bytes = 0;
  for (int column = fromColumn; column < toColumn; ++column) {
    const std::size_t index = static_cast<std::size_t>(row * shown_.columns + column);
    const TerminalCell& cell = shown_.at(row, column);
    if (unknown_[index] || cell.underPicture || !samePen(cell)) return false;
    bytes += charset_.length(showable(cell.ch));
    if (bytes >= moveBytes) return false;
  }
  return true;
}

void TerminalWriter::moveTo(int row, int column, std::string& out) {
  if (cursorKnown_ && cursorRow_ == row && cursorColumn_ == column) return;
  std::string best = cursorPosition(row, column);
  if (cursorKnown_ && cursorRow_ == row) {
    if (column == 0) {
      best = "\r";
    } else if (column > cursorColumn_) {
      std::string forward = relativeMove(column - cursorColumn_, 'C');
      if (forward.size() < best.size()) best = forward;
      if (rewriteCheaper(row, cursorColumn_, column, best.size())) {
        // The gap is sent with the pen as it is, which rewriteCheaper has checked for each of its
        // cells.
        for (int c = cursorColumn_; c < column; ++c) charset_.append(out, showable(shown_.at(row, c).ch));
        cursorColumn_ = column;
        return;
      }
    } else {
      std::string back = relativeMove(cursorColumn_ - column, 'D');
      if (back.size() < best.size()) best = back;
    }
  } else if (cursorKnown_ && row == cursorRow_ + 1 && column == 0) {
    best = "\r\n";  // never at the bottom row: row is inside the grid
  }
  out += best;
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TerminalWriter::updateCursor(const TerminalCursor& cursor, std::string& out) {
  if (!cursor.visible) {
    if (!visibilityKnown_ || cursorShown_) out += controls_.hide;
    visibilityKnown_ = true;
    cursorShown_ = false;
    return;
  }
  // A cursor that was hidden is placed and shaped before it is shown, so it does not flash at its
  // old place.
  moveTo(cursor.row, cursor.column, out);
  if (!shapeKnown_ || shape_ != cursor.shape) {
    const std::string& shape = cursor.shape == CursorShape::Block ? controls_.block : controls_.underline;
    out += shape;
    shapeKnown_ = true;
    shape_ = cursor.shape;
  }
  if (!visibilityKnown_ || !cursorShown_) out += controls_.show;
  visibilityKnown_ = true;
  cursorShown_ = true;
}

}  // namespace stabcrit::platform

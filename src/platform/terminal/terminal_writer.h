#pragma once
// The stateful ANSI writer of the terminal display. It keeps the screen as
// the terminal shows it and what it knows of the terminal's cursor and
// colours, and sends only the difference to the screen wanted next.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/terminal_charset.h"

namespace stabcrit::platform {

// One character cell of the terminal, in the PC's colour numbers.
struct TerminalCell {
  char32_t ch = U' ';
  std::uint8_t foreground = 7;  // 0-15
  std::uint8_t background = 0;  // 0-15 (the border may be a bright colour)
  bool blink = false;
  // The cell lies under a picture drawn by other means (sixel, kitty): the
  // writer sends nothing for it and forgets what the terminal shows there.
  bool underPicture = false;
  bool operator==(const TerminalCell&) const = default;
};

struct CellGrid {
  int rows = 0;
  int columns = 0;
  std::vector<TerminalCell> cells;

  CellGrid() = default;
  CellGrid(int rowCount, int columnCount, TerminalCell fill = {})
      : rows(rowCount), columns(columnCount), cells(static_cast<std::size_t>(rowCount * columnCount), fill) {}
  // 0-based row and column.
  TerminalCell& at(int row, int column) { return cells[static_cast<std::size_t>(row * columns + column)]; }
  const TerminalCell& at(int row, int column) const { return cells[static_cast<std::size_t>(row * columns + column)]; }
};

enum class CursorShape { Block, Underline };

struct TerminalCursor {
  bool visible = false;
  int row = 0;  // 0-based
  int column = 0;
  CursorShape shape = CursorShape::Underline;
  bool operator==(const TerminalCursor&) const = default;
};

struct TerminalFrame {
  CellGrid grid;
  TerminalCursor cursor;
};

// Terminals that take 24-bit colour get the exact CGA colours; the others get
// the 16 ANSI colours, which they show in their own palette.
enum class ColourDepth { Ansi16, TrueColour };

// The strings that differ between terminals, from terminfo. An empty shape
// string means the terminal cannot change the cursor shape.
struct CursorControls {
  std::string hide = "\x1b[?25l";
  std::string show = "\x1b[?25h";
  std::string block;
  std::string underline;
};

// The SGR colour parameters of one PC colour, e.g. "38;2;170;85;0" or "33".
std::string sgrForeground(int colour, ColourDepth depth);
std::string sgrBackground(int colour, ColourDepth depth);

class TerminalWriter {
 public:
  explicit TerminalWriter(ColourDepth depth, CursorControls controls = {},
                          TerminalCharset charset = TerminalCharset::utf8());

  ColourDepth depth() const { return depth_; }
  const TerminalCharset& charset() const { return charset_; }

  // Appends to `out` the bytes that turn what the terminal shows into `frame`
  // and takes `frame` as shown. A frame of another size than the last one
  // clears the terminal and repaints every cell.
  void update(const TerminalFrame& frame, std::string& out);

  // The terminal's contents are unknown (start, resize, an erased picture):
  // the next update clears the screen and repaints every cell.
  void invalidate();
  // The terminal's cursor position and colours are unknown, for instance after
  // a picture was sent.
  void forgetCursor();

  // Moves the cursor to a 0-based cell by the shortest means it knows.
  void moveTo(int row, int column, std::string& out);
  // Back to the terminal's own colours (SGR 0).
  void resetColours(std::string& out);

  const CellGrid& shown() const { return shown_; }

 private:
  struct Pen {
    bool known = false;
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
    bool blink = false;
  };

  void clearScreen(int rows, int columns, std::string& out);
  void writeCell(int row, int column, const TerminalCell& cell, std::string& out);
  void setPen(const TerminalCell& cell, std::string& out);
  bool samePen(const TerminalCell& cell) const;
  bool rewriteCheaper(int row, int fromColumn, int toColumn, std::size_t moveBytes) const;
  void updateCursor(const TerminalCursor& cursor, std::string& out);

  ColourDepth depth_;
  CursorControls controls_;
  TerminalCharset charset_;
  CellGrid shown_;
  // Cells whose contents on the terminal are unknown are marked here, so that
  // the next update writes them whatever they are wanted to be.
  std::vector<bool> unknown_;
  Pen pen_;
  bool cursorKnown_ = false;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  bool visibilityKnown_ = false;
  bool cursorShown_ = false;
  bool shapeKnown_ = false;
  CursorShape shape_ = CursorShape::Underline;
};

}  // namespace stabcrit::platform

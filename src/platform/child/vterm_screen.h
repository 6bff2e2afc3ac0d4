#pragma once
// A child program's terminal, drawn straight onto the machine's text cells:
// libvterm's state layer parses what the child prints and its callbacks write
// glyphs, erases, moves and the cursor into the machine. Keystrokes go back to
// the child through libvterm's keyboard calls, which follow the child's modes
// (cursor-key mode and the like).
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/machine/key_stroke.h"

struct VTerm;

namespace stabcrit::platform {

class Machine;

// The pen of the child's terminal: what its SGR sequences set.
struct TerminalColour {
  enum class Kind { Default, Indexed, Rgb };
  Kind kind = Kind::Default;
  int index = 0;  // Indexed: 0-255 in xterm numbering
  std::uint8_t red = 0, green = 0, blue = 0;
};

struct TerminalPen {
  TerminalColour foreground;
  TerminalColour background;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// PC colour 0-15 of an xterm colour index: ANSI and PC number red and blue the
// other way round; indices above 15 go to the nearest of the 16.
int pcColourOfIndex(int index);
// The nearest of the first `count` PC colours (8 for backgrounds, 16 otherwise).
int nearestPcColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue, int count = 16);
// The cell attribute of text drawn with `pen`; default colours are those of
// `base`, the machine's attribute when the child started.
std::uint8_t penAttribute(const TerminalPen& pen, std::uint8_t base);
// The attribute of cells the child erases: its background, our foreground.
std::uint8_t eraseAttribute(const TerminalPen& pen, std::uint8_t base);

class VtermScreen {
 public:
  // Bytes the terminal sends to the child: keys and answers to its queries.
  using Output = std::function<void(std::string_view)>;

  // The terminal covers rows 1..rows of the machine and starts at the
  // machine's cursor, in the machine's current attribute.
  VtermScreen(Machine& machine, int rows, Output output);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // What the child printed (UTF-8 with control sequences).
  void write(std::string_view bytes);
  // A keystroke of the PC keyboard, as the child's terminal sends it.
  void sendKey(KeyStroke key);

  int rows() const { return rows_; }

 private:
  struct Callbacks;

  void putGlyph(const std::uint32_t* chars, int width, int row, int column);
  void moveRect(int destRow, int destColumn, int srcRow, int srcColumn, int rows, int columns);
  void eraseRect(int startRow, int endRow, int startColumn, int endColumn);

  Machine& machine_;
  int rows_;
  std::uint8_t base_;
  TerminalPen pen_;
  Output output_;
  VTerm* terminal_ = nullptr;  // owned; freed in the destructor
};

}  // namespace stabcrit::platform

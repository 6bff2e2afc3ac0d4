#pragma once
// The graphics screens of the virtual PC: 640 x 200 (mode 8, text cells 8 x 8)
// and 640 x 350 (mode 9, text cells 8 x 14), 16 colour indices per pixel, the
// graphics cursor, the turtle drawing colour and the 80 x 25 text grid of what
// was printed on the screen (also drawn into the pixels with the VGA font).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace stabcrit::platform {

class Font;

struct GraphicsTextCell {
  std::uint8_t ch = 32;
  std::uint8_t colour = 0;
  bool printed = false;  // something was printed here since the screen was cleared
};

class GraphicsScreen {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;

  // mode 9, or 8 for any other value; the screen starts cleared to colour 0
  // with the default EGA palette and the graphics cursor at its centre.
  void reset(int mode);
  int mode() const { return mode_; }
  int width() const { return 640; }
  int height() const { return mode_ == 9 ? 350 : 200; }
  int cellHeight() const { return mode_ == 9 ? 14 : 8; }

  std::uint8_t pixel(int x, int y) const { return pixels_[y * width() + x]; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  // Palette entry -> EGA palette value 0-63 (only entry 0 is ever changed).
  const std::array<std::uint8_t, 16>& palette() const { return palette_; }
  void setPaletteEntry(int entry, int value) { palette_[entry & 15] = static_cast<std::uint8_t>(value & 63); }

  // Clears pixels and text grid to colour 0; the graphics cursor goes to the
  // centre of the screen.
  void clear();

  // Drawing services; colours are taken modulo 16, coordinates rounded to the
  // nearest pixel (a half to the even pixel), parts outside the screen clipped.
  void point(double x, double y, int colour);
  void line(double x1, double y1, double x2, double y2, int colour);
  void box(double x1, double y1, double x2, double y2, int colour);
  // Turtle drawing from the graphics cursor: movements U D L R E F G H with
  // an optional count (1 when absent), B in front of a movement moves without
  // drawing, C n sets the drawing colour. Blanks, commas and semicolons are
  // skipped; a letter it does not know is skipped with its number, so a
  // drawing text never fails.
  void draw(std::string_view commands);
  // The colour of turtle drawing until the next C command.
  int drawColour() const { return drawColour_; }
  void setDrawColour(int colour) { drawColour_ = static_cast<std::uint8_t>(colour & 15); }

  int cursorX() const { return cursorX_; }
  int cursorY() const { return cursorY_; }

  // Text printed on the graphics screen: 1-based row and column of its 80 x 25 grid.
  // The glyph is drawn with `font` (when given) in the colour, on background 0.
  void putChar(int row, int column, std::uint8_t ch, int colour, const Font* font);
  // Scrolls text rows 1..24 up by one text row (pixels and grid).
  void scrollTextRows();
  const GraphicsTextCell& textCell(int row, int column) const { return text_[(row - 1) * Columns + (column - 1)]; }

 private:
  void plot(std::int64_t x, std::int64_t y, std::uint8_t colour);
  void drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::uint8_t colour);
  void moveTurtle(std::int64_t dx, std::int64_t dy, bool drawing);
  void homeCursor();

  int mode_ = 8;
  std::vector<std::uint8_t> pixels_ = std::vector<std::uint8_t>(640 * 200, 0);
  std::array<std::uint8_t, 16> palette_{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  std::array<GraphicsTextCell, Columns * Rows> text_{};
  int cursorX_ = 320;
  int cursorY_ = 100;
  std::uint8_t drawColour_ = 15;
};

}  // namespace stabcrit::platform

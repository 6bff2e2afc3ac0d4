#include "platform/pictures/graphics_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/pictures/ega_palette.h"
#include "platform/pictures/fonts.h"

namespace stabcrit::platform {
namespace {

// Coordinates far outside the screen are held at this distance so that the
// line arithmetic below cannot overflow; nothing that far out is visible.
constexpr std::int64_t FarAway = std::int64_t{1} << 29;

// To the nearest whole number, a half to the even one, as BASIC's CINT rounds.
// A coordinate that is not a number is treated as far off the screen.
std::int64_t roundCoordinate(double value) {
  if (std::isnan(value)) return -FarAway;
  value = std::clamp(value, -static_cast<double>(FarAway), static_cast<double>(FarAway));
  double whole = std::floor(value);
  double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<std::int64_t>(whole);
}

std::uint8_t colourIndex(int colour) { return static_cast<std::uint8_t>(colour & 15); }

// The steps i of a line along its major axis, from coordinate `start` in
// direction `sign` over `length` steps, that land inside 0..size-1.
struct StepRange {
  std::int64_t first;
  std::int64_t last;
};

StepRange visibleSteps(std::int64_t start, int sign, std::int64_t length, int size) {
  std::int64_t first = sign > 0 ? -start : start - (size - 1);
  std::int64_t last = sign > 0 ? (size - 1) - start : start;
  return {std::max<std::int64_t>(first, 0), std::min(last, length)};
}

// A turtle command text, read one command at a time.
class TurtleReader {
 public:
  explicit TurtleReader(std::string_view text) : text_(text) {}

  bool atEnd() {
    skipSeparators();
    return pos_ >= text_.size();
  }
  char letter() { return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++]))); }

  // The number after a command letter: optional sign, digits, an optional
  // fraction. Blanks before it are skipped; no digits gives nothing.
  bool number(double& value) {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    std::size_t start = pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    std::size_t digitsStart = pos_;
    while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) ++pos_;
    if (pos_ == digitsStart) {
      pos_ = start;
      return false;
    }
    value = std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
    return true;
  }

 private:
  void skipSeparators() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ',' || text_[pos_] == ';')) ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Unit steps of the movement letters, y downwards.
bool movementDirection(char letter, int& dx, int& dy) {
  switch (letter) {
    case 'U': dx = 0, dy = -1; return true;
    case 'D': dx = 0, dy = 1; return true;
    case 'L': dx = -1, dy = 0; return true;
    case 'R': dx = 1, dy = 0; return true;
    case 'E': dx = 1, dy = -1; return true;
    case 'F': dx = 1, dy = 1; return true;
    case 'G': dx = -1, dy = 1; return true;
    case 'H': dx = -1, dy = -1; return true;
    default: return false;
  }
}

}  // namespace

void GraphicsScreen::reset(int mode) {
  mode_ = mode == 9 ? 9 : 8;
  palette_ = defaultEgaPalette();
  drawColour_ = 15;
  clear();
}

void GraphicsScreen::clear() {
  pixels_.assign(static_cast<std::size_t>(width()) * height(), 0);
  text_.fill(GraphicsTextCell{});
  homeCursor();
}

void GraphicsScreen::homeCursor() {
  cursorX_ = width() / 2;
  cursorY_ = height() / 2;
}

void GraphicsScreen::plot(std::int64_t x, std::int64_t y, std::uint8_t colour) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  pixels_[static_cast<std::size_t>(y) * width() + x] = colour;
}

// Each step along the major axis moves the minor coordinate by the rounded
// share of the way; only the steps whose major coordinate lies on the screen
// are walked, so a line that runs far off the screen costs no more than one
// across it, and the pixels drawn are exactly those of the unclipped line.
void GraphicsScreen::drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::uint8_t colour) {
  std::int64_t dx = std::abs(x2 - x1);
  std::int64_t dy = std::abs(y2 - y1);
  int sx = x2 >= x1 ? 1 : -1;
  int sy = y2 >= y1 ? 1 : -1;
  bool xMajor = dx >= dy;
  std::int64_t major = xMajor ? dx : dy;
  std::int64_t minor = xMajor ? dy : dx;
  StepRange steps = xMajor ? visibleSteps(x1, sx, major, width()) : visibleSteps(y1, sy, major, height());
  for (std::int64_t i = steps.first; i <= steps.last; ++i) {
    std::int64_t offset = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    if (xMajor) plot(x1 + sx * i, y1 + sy * offset, colour);
    else plot(x1 + sx * offset, y1 + sy * i, colour);
  }
}

void GraphicsScreen::point(double x, double y, int colour) {
  std::int64_t px = roundCoordinate(x);
  std::int64_t py = roundCoordinate(y);
  plot(px, py, colourIndex(colour));
  cursorX_ = static_cast<int>(px);
  cursorY_ = static_cast<int>(py);
}

void GraphicsScreen::line(double x1, double y1, double x2, double y2, int colour) {
  std::int64_t ex = roundCoordinate(x2);
  std::int64_t ey = roundCoordinate(y2);
  drawLine(roundCoordinate(x1), roundCoordinate(y1), ex, ey, colourIndex(colour));
  cursorX_ = static_cast<int>(ex);
  cursorY_ = static_cast<int>(ey);
}

void GraphicsScreen::box(double x1, double y1, double x2, double y2, int colour) {
  std::int64_t ax = roundCoordinate(x1), ay = roundCoordinate(y1);
  std::int64_t bx = roundCoordinate(x2), by = roundCoordinate(y2);
  std::uint8_t c = colourIndex(colour);
  drawLine(ax, ay, bx, ay, c);
  drawLine(bx, ay, bx, by, c);
  drawLine(bx, by, ax, by, c);
  drawLine(ax, by, ax, ay, c);
  cursorX_ = static_cast<int>(bx);
  cursorY_ = static_cast<int>(by);
}

void GraphicsScreen::moveTurtle(std::int64_t dx, std::int64_t dy, bool drawing) {
  std::int64_t ex = std::clamp<std::int64_t>(cursorX_ + dx, -FarAway, FarAway);
  std::int64_t ey = std::clamp<std::int64_t>(cursorY_ + dy, -FarAway, FarAway);
  if (drawing) drawLine(cursorX_, cursorY_, ex, ey, drawColour_);
  cursorX_ = static_cast<int>(ex);
  cursorY_ = static_cast<int>(ey);
}

void GraphicsScreen::draw(std::string_view commands) {
  TurtleReader reader(commands);
  bool blank = false;  // B seen: the next movement does not draw
  while (!reader.atEnd()) {
    char letter = reader.letter();
    if (letter == 'B') {
      blank = true;
      continue;
    }
    double value = 1.0;
    bool given = reader.number(value);
    int ux = 0, uy = 0;
    if (movementDirection(letter, ux, uy)) {
      std::int64_t count = roundCoordinate(value);
      moveTurtle(ux * count, uy * count, !blank);
      blank = false;
    } else if (letter == 'C' && given) {
      drawColour_ = colourIndex(static_cast<int>(roundCoordinate(value)));
    }
  }
}

void GraphicsScreen::putChar(int row, int column, std::uint8_t ch, int colour, const Font* font) {
  if (row < 1 || row > Rows || column < 1 || column > Columns) return;
  std::uint8_t c = colourIndex(colour);
  text_[(row - 1) * Columns + (column - 1)] = GraphicsTextCell{ch, c, true};
  int left = (column - 1) * 8;
  int top = (row - 1) * cellHeight();
  for (int y = 0; y < cellHeight(); ++y) {
    std::uint8_t bits = font != nullptr && y < font->height() ? font->row(ch, y) : 0;
    std::uint8_t* out = &pixels_[static_cast<std::size_t>(top + y) * width() + left];
    for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? c : 0;
  }
}

void GraphicsScreen::scrollTextRows() {
  std::size_t rowBytes = static_cast<std::size_t>(width()) * cellHeight();
  auto firstRow = pixels_.begin();
  auto lastRowEnd = pixels_.begin() + static_cast<std::ptrdiff_t>(rowBytes * 24);
  std::copy(firstRow + static_cast<std::ptrdiff_t>(rowBytes), lastRowEnd, firstRow);
  std::fill(lastRowEnd - static_cast<std::ptrdiff_t>(rowBytes), lastRowEnd, std::uint8_t{0});
  std::copy(text_.begin() + Columns, text_.begin() + Columns * 24, text_.begin());
  std::fill(text_.begin() + Columns * 23, text_.begin() + Columns * 24, GraphicsTextCell{});
}

}  // namespace stabcrit::platform

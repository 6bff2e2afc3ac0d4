#include "platform/pictures/box_glyphs.h"

#include <array>
#include <vector>

namespace stabcrit::platform {
namespace {

// The four arms of a box character: 0 none, 1 single line, 2 double line.
struct Arms {
  char32_t codePoint;
  int up, down, left, right;
};

constexpr std::array<Arms, 18> MixedArms = {{
    {0x2561, 1, 1, 2, 0},  // ╡
    {0x2562, 2, 2, 1, 0},  // ╢
    {0x2556, 0, 2, 1, 0},  // ╖
    {0x2555, 0, 1, 2, 0},  // ╕
    {0x255C, 2, 0, 1, 0},  // ╜
    {0x255B, 1, 0, 2, 0},  // ╛
    {0x255E, 1, 1, 0, 2},  // ╞
    {0x255F, 2, 2, 0, 1},  // ╟
    {0x2567, 1, 0, 2, 2},  // ╧
    {0x2568, 2, 0, 1, 1},  // ╨
    {0x2564, 0, 1, 2, 2},  // ╤
    {0x2565, 0, 2, 1, 1},  // ╥
    {0x2559, 2, 0, 0, 1},  // ╙
    {0x2558, 1, 0, 0, 2},  // ╘
    {0x2552, 0, 1, 0, 2},  // ╒
    {0x2553, 0, 2, 0, 1},  // ╓
    {0x256B, 2, 2, 1, 1},  // ╫
    {0x256A, 1, 1, 2, 2},  // ╪
}};

const Arms* mixedArms(char32_t codePoint) {
  for (const Arms& a : MixedArms) {
    if (a.codePoint == codePoint) return &a;
  }
  return nullptr;
}

std::uint8_t columnBit(int column) { return static_cast<std::uint8_t>(0x80 >> column); }

std::uint8_t columnSpan(int first, int last) {
  std::uint8_t mask = 0;
  for (int c = first; c <= last; ++c) mask |= columnBit(c);
  return mask;
}

int leftmostColumn(std::uint8_t mask) {
  for (int c = 0; c < 8; ++c) {
    if (mask & columnBit(c)) return c;
  }
  return 0;
}

int rightmostColumn(std::uint8_t mask) {
  for (int c = 7; c >= 0; --c) {
    if (mask & columnBit(c)) return c;
  }
  return 7;
}

struct Run {
  int first, last;
};

// Runs of consecutive set bits of a mask (as columns) or of rows of a glyph.
std::vector<Run> columnRuns(std::uint8_t mask) {
  std::vector<Run> runs;
  for (int c = 0; c < 8; ++c) {
    if (!(mask & columnBit(c))) continue;
    if (!runs.empty() && runs.back().last == c - 1) runs.back().last = c;
    else runs.push_back({c, c});
  }
  return runs;
}

// The rows of a horizontal line glyph; empty when a row is neither blank nor full.
std::vector<Run> fullRowRuns(const GlyphRows& glyph, int height) {
  std::vector<Run> runs;
  for (int y = 0; y < height; ++y) {
    if (glyph[y] == 0) continue;
    if (glyph[y] != 0xFF) return {};
    if (!runs.empty() && runs.back().last == y - 1) runs.back().last = y;
    else runs.push_back({y, y});
  }
  return runs;
}

// The column mask of a vertical line glyph; nothing when the rows differ.
std::optional<std::uint8_t> constantColumns(const GlyphRows& glyph, int height) {
  for (int y = 1; y < height; ++y) {
    if (glyph[y] != glyph[0]) return std::nullopt;
  }
  if (glyph[0] == 0) return std::nullopt;
  return glyph[0];
}

// Double lines one way, a single line the other (╢ ╖ ╫ ...). The single line
// stops at the nearer double line when the double lines run on past it, and
// reaches the farther one when they end there; with arms both ways it crosses.
GlyphRows drawDoubleVertical(const Arms& a, const BoxLines& g, int height) {
  GlyphRows rows{};
  std::uint8_t both = g.doubleLeftColumns | g.doubleRightColumns;
  bool through = a.up && a.down;
  for (int y = 0; y < height; ++y) {
    std::uint8_t row = 0;
    if (a.up && y <= g.singleLastRow) row |= both;
    if (a.down && y >= g.singleFirstRow) row |= both;
    if (y >= g.singleFirstRow && y <= g.singleLastRow) {
      if (a.left && a.right) row = 0xFF;
      else if (a.left) row |= columnSpan(0, rightmostColumn(through ? g.doubleLeftColumns : g.doubleRightColumns));
      else if (a.right) row |= columnSpan(leftmostColumn(through ? g.doubleRightColumns : g.doubleLeftColumns), 7);
    }
    rows[y] = row;
  }
  return rows;
}

// A single line one way, double lines the other (╕ ╤ ╪ ...). The single line
// runs between the double lines where it crosses them or meets them from one
// side only, and stops at the first one when the double lines pass it by (╤).
GlyphRows drawSingleVertical(const Arms& a, const BoxLines& g, int height) {
  GlyphRows rows{};
  bool pair = a.left && a.right;
  bool crossing = pair && a.up && a.down;
  int upEnd = pair && !crossing ? g.doubleTopLastRow : g.doubleBottomLastRow;
  int downStart = pair && !crossing ? g.doubleBottomFirstRow : g.doubleTopFirstRow;
  for (int y = 0; y < height; ++y) {
    std::uint8_t row = 0;
    if (a.up && y <= upEnd) row |= g.singleColumns;
    if (a.down && y >= downStart) row |= g.singleColumns;
    bool onDouble = (y >= g.doubleTopFirstRow && y <= g.doubleTopLastRow) ||
                    (y >= g.doubleBottomFirstRow && y <= g.doubleBottomLastRow);
    if (onDouble) {
      if (pair) row = 0xFF;
      else if (a.left) row |= columnSpan(0, rightmostColumn(g.singleColumns));
      else if (a.right) row |= columnSpan(leftmostColumn(g.singleColumns), 7);
    }
    rows[y] = row;
  }
  return rows;
}

}  // namespace

BoxLines centredBoxLines(int height) {
  BoxLines g;
  int centre = height / 2;
  g.singleFirstRow = g.singleLastRow = centre;
  g.doubleTopFirstRow = g.doubleTopLastRow = centre - 1;
  g.doubleBottomFirstRow = g.doubleBottomLastRow = centre + 1;
  return g;
}

std::optional<BoxLines> measureBoxLines(const PsfFont& font) {
  auto single = font.glyphFor(0x2502);
  auto doubled = font.glyphFor(0x2551);
  auto horizontal = font.glyphFor(0x2500);
  auto doubleHorizontal = font.glyphFor(0x2550);
  if (!single || !doubled || !horizontal || !doubleHorizontal) return std::nullopt;

  auto singleColumns = constantColumns(*single, font.height);
  auto doubleColumns = constantColumns(*doubled, font.height);
  if (!singleColumns || !doubleColumns) return std::nullopt;
  std::vector<Run> pair = columnRuns(*doubleColumns);
  std::vector<Run> singleRows = fullRowRuns(*horizontal, font.height);
  std::vector<Run> doubleRows = fullRowRuns(*doubleHorizontal, font.height);
  if (pair.size() != 2 || singleRows.size() != 1 || doubleRows.size() != 2) return std::nullopt;

  BoxLines g;
  g.singleColumns = *singleColumns;
  g.doubleLeftColumns = columnSpan(pair[0].first, pair[0].last);
  g.doubleRightColumns = columnSpan(pair[1].first, pair[1].last);
  g.singleFirstRow = singleRows[0].first;
  g.singleLastRow = singleRows[0].last;
  g.doubleTopFirstRow = doubleRows[0].first;
  g.doubleTopLastRow = doubleRows[0].last;
  g.doubleBottomFirstRow = doubleRows[1].first;
  g.doubleBottomLastRow = doubleRows[1].last;
  return g;
}

bool isMixedBoxCharacter(char32_t codePoint) { return mixedArms(codePoint) != nullptr; }

std::optional<GlyphRows> drawMixedBoxGlyph(char32_t codePoint, const BoxLines& lines, int height) {
  const Arms* a = mixedArms(codePoint);
  if (a == nullptr) return std::nullopt;
  bool doubleVertical = a->up == 2 || a->down == 2;
  return doubleVertical ? drawDoubleVertical(*a, lines, height) : drawSingleVertical(*a, lines, height);
}

}  // namespace stabcrit::platform

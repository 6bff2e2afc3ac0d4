#pragma once
// The CP866 VGA fonts of Debian's console-setup-linux package: 8 x 8, 8 x 14
// (its eight missing mixed single/double box glyphs drawn by rule) and 8 x 16.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace stabcrit::platform {

class Font {
 public:
  Font() = default;
  Font(int height, std::array<std::array<std::uint8_t, 32>, 256> rows) : height_(height), rows_(rows) {}
  int height() const { return height_; }
  // Bit 7 of the returned byte is the leftmost pixel of the glyph row.
  std::uint8_t row(std::uint8_t ch, int y) const { return rows_[ch][y]; }
  bool loaded() const { return height_ > 0; }

 private:
  int height_ = 0;
  std::array<std::array<std::uint8_t, 32>, 256> rows_{};
};

struct FontSet {
  Font vga8;
  Font vga14;
  Font vga16;
  std::string problem;  // empty when all three loaded
};

// Loads the three fonts from `directory` (default /usr/share/consolefonts).
// A missing or damaged file leaves that font empty and says why in `problem`.
std::unique_ptr<FontSet> loadFontSet(const std::string& directory = "/usr/share/consolefonts");

}  // namespace stabcrit::platform

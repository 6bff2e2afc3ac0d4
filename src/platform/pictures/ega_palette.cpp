/*
 * Turns EGA palette values into RGB: a 350-line screen decodes the six bits directly, while any
 * other line count ends at one of the sixteen fixed colours.
 */
#include "platform/pictures/ega_palette.h"

namespace stabcrit::platform {
namespace {

constexpr std::array<Rgb, 16> Standard = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

constexpr std::array<std::uint8_t, 16> DefaultPalette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The primary bit weighs 0xAA and the secondary 0x55, so both together give exactly 0xFF. Value 20
// (binary 010100) becomes red 0xAA, green 0x55, blue 0, which is brown.
std::uint8_t channel(int value, int primaryBit, int secondaryBit) {
  int level = ((value >> primaryBit) & 1) * 0xAA + ((value >> secondaryBit) & 1) * 0x55;
  return static_cast<std::uint8_t>(level);
}

}  // namespace

Rgb standardColour(int colour) { return Standard[colour & 15]; }

std::array<std::uint8_t, 16> defaultEgaPalette() { return DefaultPalette; }

Rgb egaPaletteValueRgb(int value) {
  value &= 63;
  return {channel(value, 2, 5), channel(value, 1, 4), channel(value, 0, 3)};
}

Rgb egaPaletteValueRgb200Lines(int value) {
  value &= 63;
  for (int entry = 0; entry < 16; ++entry) {
    // Only value 20 depends on this search: the bit rule below would make it 4 + 8 = 12, light
    // red, instead of entry 6, brown.
    if (DefaultPalette[entry] == value) return Standard[entry];
  }
  // Red, green, blue from bits 2-0 and intensity from bit 4, as the CGA
  // monitor shows them (colour 6 as brown).
  int cga = (value & 7) | ((value & 16) ? 8 : 0);
  return Standard[cga];
}

Rgb graphicsPixelColour(const std::array<std::uint8_t, 16>& palette, int entry, int lines) {
  int value = palette[entry & 15];
  return lines == 350 ? egaPaletteValueRgb(value) : egaPaletteValueRgb200Lines(value);
}

}  // namespace stabcrit::platform

#pragma once
// The colours of the EGA adapter: the 16 colours of the colour text screen
// and of the 200-line graphics screen (the CGA set), the 64 palette values
// of the 350-line graphics screen, and the palette the BIOS loads.
#include <array>
#include <cstdint>

namespace stabcrit::platform {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Colour numbers 0-15: black, blue, green, cyan, red, magenta, brown, light
// grey, dark grey, light blue, ... white.
Rgb standardColour(int colour);

// The palette value (0-63) each palette entry holds after a mode switch:
// 0-5, 20 (brown), 7, 56-63.
std::array<std::uint8_t, 16> defaultEgaPalette();

// A 350-line palette value rgbRGB (secondary red, green, blue at one third,
// primary at two thirds) as RGB.
Rgb egaPaletteValueRgb(int value);

// The colour a 200-line monitor shows for a palette value. Such a monitor has
// only the four CGA lines red, green, blue and intensity, and the EGA drives
// them with bits 2, 1, 0 and 4 of the value. The sixteen values of the
// default palette show as the colour of their entry, so a 200-line screen with
// an untouched palette looks exactly like the CGA.
Rgb egaPaletteValueRgb200Lines(int value);

// The colour a pixel of palette entry `entry` shows on a graphics screen of
// `lines` lines (200 or 350) under `palette`.
Rgb graphicsPixelColour(const std::array<std::uint8_t, 16>& palette, int entry, int lines);

}  // namespace stabcrit::platform

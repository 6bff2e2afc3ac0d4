#pragma once
// Renders a screen as the PC showed it, on the screen's own pixel grid:
// 640 x 400 for the text screen (8 x 16 cells), 640 x 200 and 640 x 350 for
// the graphics screens, in the standard 16-colour EGA palette; PNG files.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace stabcrit::platform {

class Font;
class GraphicsScreen;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3
};

// The text screen from its cell memory (25 x 80 cells of character and
// attribute): each character in its foreground colour on its background
// (attribute bits 4-6). Blinking characters are shown in their visible phase;
// the cursor is not drawn. An empty font leaves only the backgrounds.
RgbImage renderTextScreen(std::span<const std::uint8_t, 25 * 80 * 2> cells, const Font& font);

// A graphics screen: each pixel's palette entry through the palette. The
// 200-line screen shows the 16 CGA colours (see egaPaletteValueRgb200Lines).
RgbImage renderGraphicsScreen(const GraphicsScreen& screen);

// The image as the bytes of an 8-bit RGB PNG file; empty when it cannot be encoded.
std::vector<std::uint8_t> encodePng(const RgbImage& image);
// Writes encodePng's bytes through a temporary file renamed over `path`, so a
// failed write leaves what was there; false when it fails. The temporary is
// always a new file ("path.tmp", or "path.1.tmp" ... when that name is
// taken), never one that stood there: a link is not written through.
bool writePng(const RgbImage& image, const std::string& path);
// Reads an 8-bit RGB image back from a PNG file; false when it cannot.
bool readPng(const std::string& path, RgbImage& image);

}  // namespace stabcrit::platform

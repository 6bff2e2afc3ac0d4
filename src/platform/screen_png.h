#pragma once
// Renders the machine's current screen as the PC showed it, on the screen's
// own pixel grid: 640 x 400 for the text screen (8 x 16 cells), 640 x 200 and
// 640 x 350 for the graphics screens, in the standard 16-colour EGA palette.
#include <cstdint>
#include <string>
#include <vector>

namespace stabcrit::platform {

class Machine;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3
};

RgbImage renderScreen(Machine& machine);
// Writes the image as PNG; returns false when the file cannot be written.
bool writePng(const RgbImage& image, const std::string& path);

}  // namespace stabcrit::platform

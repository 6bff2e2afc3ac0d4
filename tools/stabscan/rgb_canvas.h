#pragma once
// An RGB picture drawn with smooth (antialiased) lines and discs and text in
// the console's 8 x 16 font, for pictures that are not screens of the
// program: the frame and its mode.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pictures/fonts.h"
#include "platform/pictures/screen_png.h"

namespace stabcrit::stabscan {

using Colour = std::array<std::uint8_t, 3>;

struct Point {
  double x = 0, y = 0;  // pixels, y downwards
};

class RgbCanvas {
 public:
  RgbCanvas(int width, int height, Colour background);

  // A line through the points, `width` pixels wide, its joints rounded.
  void polyline(const std::vector<Point>& points, double width, Colour colour);
  void disc(Point centre, double radius, Colour colour);
  void ring(Point centre, double radius, double width, Colour colour);
  // UTF-8 text from its top left corner, in CP866 glyphs (nothing when the font is missing).
  void text(Point at, std::string_view utf8, Colour colour, const platform::Font& font);

  const platform::RgbImage& image() const { return image_; }

 private:
  // Blends `colour` in at each pixel by the coverage function's value in [0, 1].
  template <typename Coverage>
  void paint(double left, double top, double right, double bottom, Colour colour, Coverage coverage);
  // The red, green and blue of the pixel, which must lie in the picture.
  std::uint8_t* pixel(int x, int y);

  platform::RgbImage image_;
};

}  // namespace stabcrit::stabscan

/*
 * Draws lines, discs, rings and bitmap text into an RGB byte buffer, three bytes a pixel, row by
 * row. The smooth shapes pass a bounding box and a distance-based coverage function to one shared
 * routine, which clips the box and blends the colour over what is there. Text skips the blending
 * and sets whole pixels. Later drawing therefore covers earlier drawing.
 */
#include "rgb_canvas.h"

#include <algorithm>
#include <cmath>

#include "code_page/code_page.h"

namespace stabcrit::stabscan {
namespace {

double distanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  // The squared length: t is a ratio, so no root is needed. For a (0,0), b (4,0), p (5,3), t is
  // 20/16, clamped to 1, and the distance is that to b. Coinciding ends give t = 0, the distance
  // to a.
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

RgbCanvas::RgbCanvas(int width, int height, Colour background) {
  image_.width = width;
  image_.height = height;
  image_.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0; i < image_.rgb.size(); i += 3)
    std::copy(background.begin(), background.end(), image_.rgb.begin() + static_cast<std::ptrdiff_t>(i));
}

std::uint8_t* RgbCanvas::pixel(int x, int y) {
  return &image_.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
                      static_cast<std::size_t>(x)) *
                     3];
}

template <typename Coverage>
void RgbCanvas::paint(double left, double top, double right, double bottom, Colour colour, Coverage coverage) {
  // A box wholly outside the picture leaves the first index above the last, so nothing is drawn.
  const int x0 = std::max(0, static_cast<int>(std::floor(left))),
            x1 = std::min(image_.width - 1, static_cast<int>(std::ceil(right)));
  const int y0 = std::max(0, static_cast<int>(std::floor(top))),
            y1 = std::min(image_.height - 1, static_cast<int>(std::ceil(bottom)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // Coverage is taken at the pixel's centre, hence the half pixel.
      const double alpha = std::clamp(coverage(Point{x + 0.5, y + 0.5}), 0.0, 1.0);
      if (alpha <= 0) continue;
      std::uint8_t* rgb = pixel(x, y);
      for (int c = 0; c < 3; ++c)
        rgb[c] =
            static_cast<std::uint8_t>(std::lround(rgb[c] * (1 - alpha) + colour[static_cast<std::size_t>(c)] * alpha));
    }
  }
}

void RgbCanvas::polyline(const std::vector<Point>& points, double width, Colour colour) {
  if (points.empty()) return;
  double left = points[0].x, right = left, top = points[0].y, bottom = top;
  for (const Point& p : points) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  // Coverage reaches 0 half a pixel beyond the edge, so a margin of 1 cuts nothing off.
  const double half = width / 2;
  // One coverage for the whole line, so that its joints are not painted twice.
  paint(left - half - 1, top - half - 1, right + half + 1, bottom + half + 1, colour, [&](Point p) {
    // Starting from the first point makes a single point come out as a round dot.
    double nearest = std::hypot(p.x - points[0].x, p.y - points[0].y);
    for (std::size_t k = 1; k < points.size(); ++k)
      nearest = std::min(nearest, distanceToSegment(p, points[k - 1], points[k]));
    // With width 2, coverage is 1 up to distance 0.5, 0.5 at distance 1 and 0 from 1.5 on.
    return half + 0.5 - nearest;
  });
}

void RgbCanvas::disc(Point centre, double radius, Colour colour) {
  paint(centre.x - radius - 1, centre.y - radius - 1, centre.x + radius + 1, centre.y + radius + 1, colour,
        [&](Point p) { return radius + 0.5 - std::hypot(p.x - centre.x, p.y - centre.y); });
}

void RgbCanvas::ring(Point centre, double radius, double width, Colour colour) {
  const double outer = radius + width / 2;
  paint(centre.x - outer - 1, centre.y - outer - 1, centre.x + outer + 1, centre.y + outer + 1, colour,
        [&](Point p) { return width / 2 + 0.5 - std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - radius); });
}

void RgbCanvas::text(Point at, std::string_view utf8, Colour colour, const platform::Font& font) {
  if (!font.loaded()) return;
  const std::string glyphs = platform::utf8ToCp866(utf8);
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    const auto ch = static_cast<std::uint8_t>(glyphs[k]);
    for (int row = 0; row < font.height(); ++row) {
      const std::uint8_t bits = font.row(ch, row);
      for (int column = 0; column < 8; ++column) {
        // The highest bit is the leftmost column of the glyph.
        if (!(bits & (0x80 >> column))) continue;
        const int x = static_cast<int>(at.x) + static_cast<int>(k) * 8 + column, y = static_cast<int>(at.y) + row;
        // Clipped pixel by pixel, since pixel() checks no bounds; text may run off the edge.
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) continue;
        std::copy(colour.begin(), colour.end(), pixel(x, y));
      }
    }
  }
}

}  // namespace stabcrit::stabscan

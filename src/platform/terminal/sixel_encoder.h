#pragma once
// A small exact sixel encoder for pictures of at most 16 colours: the
// graphics screens, scaled by whole pixels, in their own palette. Nothing is
// resampled or dithered, so every pixel keeps its colour.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pictures/ega_palette.h"

namespace stabcrit::platform {

// A picture of palette entries 0-15, row by row.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Scales to exactly width x height by whole source pixels, blending nothing.
// Larger: each target pixel is one source pixel, so 200 rows shown as 400 are
// each row twice. Smaller: a target pixel stands for a few source pixels and
// takes the colour drawn most among them, colour 0 (the background) only
// where nothing was drawn, so that lines one pixel wide are never dropped.
IndexedImage scaleByWholePixels(const IndexedImage& source, int width, int height);

// The picture as one sixel control string (DCS ... ST): raster size set, one
// colour register per palette entry used, bands of six rows run-length coded.
std::string encodeSixel(const IndexedImage& image, const std::array<Rgb, 16>& palette);

}  // namespace stabcrit::platform

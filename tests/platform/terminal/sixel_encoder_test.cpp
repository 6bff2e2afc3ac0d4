/*
 * Checks the sixel encoder and the scaling function scaleByWholePixels. Small pictures are
 * compared with the exact string expected. Random pictures go through encodeSixel and back through
 * decodeSixel, and expectRoundTrip then compares size, pixel count and colours with the source
 * image. The scaling tests need no sixel data and compare palette indices directly.
 */
#include "platform/terminal/sixel_encoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <random>

namespace stabcrit::platform {
namespace {

std::array<Rgb, 16> egaColours() {
  std::array<Rgb, 16> palette;
  for (int c = 0; c < 16; ++c) palette[static_cast<std::size_t>(c)] = standardColour(c);
  return palette;
}

// A sixel decoder written for the test from the format's description: colour
// registers, raster attributes, runs, carriage return and next band.
struct DecodedSixel {
  int declaredWidth = 0;
  int declaredHeight = 0;
  std::map<int, Rgb> registers;               // percentages scaled back to 0-255
  std::map<std::pair<int, int>, int> pixels;  // (x, y) -> register; unset pixels absent
  // Empty while the data is well formed. A later problem overwrites an earlier one, so it names
  // the last one found.
  std::string problem;
};

// Walks the string with one index, i, which each branch leaves on the next unread byte. The
// drawing state is the column x, the band of six rows and the colour chosen last.
DecodedSixel decodeSixel(const std::string& s) {
  DecodedSixel d;
  std::size_t i = 0;
  // Stops at the first byte that is not a digit without stepping over it, so callers skip the
  // semicolons themselves. With no digits it returns 0.
  auto number = [&]() {
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    return v;
  };
  if (s.rfind("\x1bP", 0) != 0) {
    d.problem = "no DCS";
    return d;
  }
  // The parameters between ESC P and q are skipped unread.
  i = s.find('q');
  if (i == std::string::npos) {
    d.problem = "no q";
    return d;
  }
  ++i;
  int x = 0, band = 0, colour = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\x1b') break;
    if (c == '"') {
      ++i;
      // The first two raster numbers are the pixel aspect ratio, read only to get past them to
      // width and height.
      number();
      ++i;
      number();
      ++i;
      d.declaredWidth = number();
      ++i;
      d.declaredHeight = number();
    } else if (c == '#') {
      ++i;
      colour = number();
      // "#1" only selects register 1, while "#1;2;0;0;67" also defines it, in RGB percentages as
      // type 2 says.
      if (i < s.size() && s[i] == ';') {
        ++i;
        int type = number();
        ++i;
        int r = number();
        ++i;
        int g = number();
        ++i;
        int b = number();
        if (type != 2) d.problem = "colour not RGB";
        // Adding 50 rounds to the nearest value: 67 percent gives (17085 + 50) / 100 = 171.
        auto back = [](int p) { return static_cast<std::uint8_t>((p * 255 + 50) / 100); };
        d.registers[colour] = Rgb{back(r), back(g), back(b)};
      }
    } else if (c == '$') {
      // Back to the left edge of the same band, where the next colour is laid between the pixels
      // of the earlier ones.
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else if (c == '!' || (c >= 63 && c <= 126)) {
      int count = 1;
      if (c == '!') {
        ++i;
        count = number();
        // After a run such as "!640~" the byte to draw is the one behind the number, so c must
        // change before its bits are taken.
        c = s[i];
      }
      ++i;
      // The lowest bit is the top row of the band. 'F' is 70 - 63 = 7 and sets rows 0 to 2, 'w' is
      // 56 and sets rows 3 to 5, and '?' is 0, which moves x on but paints nothing.
      int bits = c - 63;
      for (int k = 0; k < count; ++k, ++x) {
        for (int r = 0; r < 6; ++r) {
          if (bits & (1 << r)) {
            auto key = std::pair{x, band * 6 + r};
            if (d.pixels.count(key)) d.problem = "pixel painted twice";
            d.pixels[key] = colour;
          }
        }
      }
    } else {
      d.problem = std::string("unexpected byte ") + std::to_string(int(c));
      return d;
    }
  }
  // The ESC P found at the start guarantees at least two bytes, so this substr cannot throw.
  if (s.substr(s.size() - 2) != "\x1b\\") d.problem = "no string terminator";
  return d;
}

// Sixel colour registers are percentages, so a channel comes back within one
// percent step (2.55) of what was sent.
bool nearlyEqual(const Rgb& a, const Rgb& b) {
  // Rounding to a whole percent is off by at most 1.275 and rounding back by 0.5 more, so a
  // difference of 2 is enough.
  auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

void expectRoundTrip(const IndexedImage& image, const std::string& what) {
  const auto palette = egaColours();
  DecodedSixel d = decodeSixel(encodeSixel(image, palette));
  // ASSERT leaves only this function, so a loop in the caller still goes on to its next picture.
  ASSERT_EQ(d.problem, "") << what;
  EXPECT_EQ(d.declaredWidth, image.width) << what;
  EXPECT_EQ(d.declaredHeight, image.height) << what;
  // Together with the lookup of each image pixel below, an equal count proves that no pixel lies
  // outside the picture.
  EXPECT_EQ(d.pixels.size(), static_cast<std::size_t>(image.width * image.height))
      << what << ": every pixel once, none outside";
  // Stops after five wrong pixels, as one encoder mistake could otherwise report thousands.
  int wrong = 0;
  for (int y = 0; y < image.height && wrong < 5; ++y) {
    for (int x = 0; x < image.width && wrong < 5; ++x) {
      auto it = d.pixels.find({x, y});
      // The register is looked up with count first because operator[] would add a missing one as
      // black or whatever Rgb starts with.
      if (it == d.pixels.end() || d.registers.count(it->second) == 0 ||
          !nearlyEqual(d.registers[it->second], palette[image.at(x, y)])) {
        ++wrong;
        ADD_FAILURE() << what << ": pixel " << x << "," << y << " of colour " << int(image.at(x, y));
      }
    }
  }
}

IndexedImage randomImage(int width, int height, unsigned seed, int runLength) {
  std::mt19937 random(seed);
  IndexedImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height))};
  std::uint8_t colour = 0;
  for (auto& p : image.pixels) {
    // Each pixel has one chance in runLength of a new draw, so runs last about that long and go on
    // across row ends. A runLength of 1 draws for each pixel; 0 would divide by zero.
    if (random() % runLength == 0) colour = static_cast<std::uint8_t>(random() % 16);
    p = colour;
  }
  return image;
}

TEST(SixelEncoder, ATinyImageGivesTheKnownString) {
  // Two columns, seven rows: blue over red in the first, all black in the second.
  IndexedImage image{2, 7, {1, 0, 1, 0, 1, 0, 4, 0, 4, 0, 4, 0, 4, 0}};
  // Only the colours in use, 0, 1 and 4, get a register. Each colour's row of sixels ends at its
  // last painted column, so "#1F" says nothing about column 2, and no '-' follows the last band.
  std::string expected =
      "\x1bP0;1;0q\"1;1;2;7"
      "#0;2;0;0;0#1;2;0;0;67#4;2;67;0;0"
      "#0?~$#1F$#4w"  // band 1: black column 2; blue rows 0-2 (bits 000111); red rows 3-5
      "-#0?@$#4@"     // band 2 (row 6 only): black and red
      "\x1b\\";
  EXPECT_EQ(encodeSixel(image, egaColours()), expected);
}

TEST(SixelEncoder, EveryPixelDecodesBackToItsColour) {
  // Most heights leave a partly filled last band: 400 = 66 * 6 + 4, 350 = 58 * 6 + 2 and 13 = 2 *
  // 6 + 1. The 5 x 6 picture fills exactly one band.
  for (auto [w, h, run] : {std::tuple{640, 400, 30}, std::tuple{640, 350, 3}, std::tuple{17, 13, 1},
                           std::tuple{5, 6, 2}, std::tuple{1, 1, 1}}) {
    expectRoundTrip(randomImage(w, h, static_cast<unsigned>(w * h), run),
                    std::to_string(w) + "x" + std::to_string(h) + " runs of " + std::to_string(run));
  }
}

TEST(SixelEncoder, LongRunsAreRunLengthCoded) {
  // Six rows make one full band, so each of the 640 columns is the same '~' and one run covers
  // them.
  IndexedImage image{640, 6, std::vector<std::uint8_t>(640 * 6, 2)};
  EXPECT_EQ(encodeSixel(image, egaColours()), "\x1bP0;1;0q\"1;1;640;6#2;2;0;67;0#2!640~\x1b\\");
}

TEST(SixelEncoder, ScalingByWholePixelsDoublesEachRowOf200To400) {
  IndexedImage source = randomImage(640, 200, 7, 5);
  IndexedImage doubled = scaleByWholePixels(source, 640, 400);
  ASSERT_EQ(doubled.pixels.size(), 640u * 400u);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(doubled.at(x, y), source.at(x, y / 2)) << x << "," << y;
  }
}

TEST(SixelEncoder, ScalingToAnUnevenSizeUsesOnlySourcePixelsInOrder) {
  IndexedImage source{3, 2, {1, 2, 3, 4, 5, 6}};
  IndexedImage scaled = scaleByWholePixels(source, 7, 5);
  // Column x comes from source column x * 3 / 7, which gives 0, 0, 0, 1, 1, 2, 2, and row y from y
  // * 2 / 5, which gives 0, 0, 0, 1, 1.
  std::vector<std::uint8_t> expected = {1, 1, 1, 2, 2, 3, 3,  //
                                        1, 1, 1, 2, 2, 3, 3,  //
                                        1, 1, 1, 2, 2, 3, 3,  //
                                        4, 4, 4, 5, 5, 6, 6,  //
                                        4, 4, 4, 5, 5, 6, 6};
  EXPECT_EQ(scaled.pixels, expected);
}

TEST(SixelEncoder, ScalingDownKeepsLinesOnePixelWide) {
  // 8 x 4 pixels to 6 x 3: nearest neighbour would keep source column 6,
  // not the line in column 7.
  IndexedImage source{8, 4, std::vector<std::uint8_t>(32, 0)};
  for (int y = 0; y < 4; ++y) source.pixels[static_cast<std::size_t>(y * 8 + 7)] = 2;
  // Written second, so the horizontal line wins where the two cross at (7, 1), and the expected
  // middle row is all 1.
  for (int x = 0; x < 8; ++x) source.pixels[static_cast<std::size_t>(8 + x)] = 1;
  IndexedImage scaled = scaleByWholePixels(source, 6, 3);
  std::vector<std::uint8_t> expected = {0, 0, 0, 0, 0, 2,  // the last target column covers columns 6-7
                                        1, 1, 1, 1, 1, 1,  //
                                        0, 0, 0, 0, 0, 2};
  EXPECT_EQ(scaled.pixels, expected);
}

}  // namespace
}  // namespace stabcrit::platform

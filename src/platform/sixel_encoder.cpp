/*
 * Scales images of palette indexes and writes them as a sixel escape sequence. encodeSixel first
 * defines the colours the image uses, then goes down the image in bands of six rows. For each band
 * it collects one bit mask per colour and column, and prints the masks colour by colour over the
 * same band, with repeated columns shortened to runs.
 */
#include "platform/sixel_encoder.h"

#include <algorithm>

namespace stabcrit::platform {
namespace {

constexpr int BandHeight = 6;
constexpr char SixelBase = 63;  // '?': a column of six unset pixels

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

// Sixel colour registers take percentages.
int percent(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

// A run of four becomes "!4" and the sixel, three characters instead of four; at three the short
// form would save nothing.
void appendRun(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    appendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// One colour's row of sixels within a band, with its trailing empty columns
// left out (they leave the pixels as they are).
void appendColourRow(std::string& out, const std::uint8_t* bits, int width) {
  int end = width;
  while (end > 0 && bits[end - 1] == 0) --end;
  int x = 0;
  while (x < end) {
    int run = 1;
    while (x + run < end && bits[x + run] == bits[x]) ++run;
    // The mask is 0 to 63, so the character lies between '?' and '~'.
    appendRun(out, static_cast<char>(SixelBase + bits[x]), run);
    x += run;
  }
}

}  // namespace

IndexedImage scaleNearest(const IndexedImage& source, int width, int height) {
  IndexedImage out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  // An empty source has no pixel to take, so the result stays filled with index 0.
  if (source.width <= 0 || source.height <= 0) return out;
  std::vector<int> sourceX(static_cast<std::size_t>(width));
  // The source columns are worked out once for all rows. Scaling 4 columns to 8 takes 0, 0, 1, 1,
  // 2, 2, 3, 3.
  for (int x = 0; x < width; ++x) sourceX[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long>(x) * source.width / width);
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(static_cast<long>(y) * source.height / height);
    const std::uint8_t* from = source.pixels.data() + static_cast<std::size_t>(sy) * source.width;
    std::uint8_t* to = out.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) to[x] = from[sourceX[static_cast<std::size_t>(x)]];
  }
  return out;
}

std::string encodeSixel(const IndexedImage& image, const std::array<Rgb, 16>& palette) {
  std::string out;
  out.reserve(static_cast<std::size_t>(image.width) * image.height / 4 + 256);
  // P2 = 1: pixels whose bits are unset keep what is there, so the picture
  // paints exactly its own rectangle.
  out += "\x1bP0;1;0q\"1;1;";
  appendNumber(out, image.width);
  out += ';';
  appendNumber(out, image.height);

  std::array<bool, 16> used{};
  for (std::uint8_t p : image.pixels) used[p & 15] = true;
  for (int c = 0; c < 16; ++c) {
    if (!used[static_cast<std::size_t>(c)]) continue;
    const Rgb& rgb = palette[static_cast<std::size_t>(c)];
    out += '#';
    appendNumber(out, c);
    out += ";2;";
    // Rounded to the nearest percent: a channel of 170 gives (17000 + 127) / 255 = 67.
    appendNumber(out, percent(rgb.r));
    out += ';';
    appendNumber(out, percent(rgb.g));
    out += ';';
    appendNumber(out, percent(rgb.b));
  }

  // bits[c * width + x]: the six-pixel column x of colour c in this band.
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(16) * image.width);
  for (int top = 0; top < image.height; top += BandHeight) {
    std::fill(bits.begin(), bits.end(), 0);
    std::array<bool, 16> inBand{};
    // The last band may be short: 400 rows make 66 full bands and one of 4 rows, whose lower bits
    // stay unset.
    const int rows = std::min(BandHeight, image.height - top);
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(top + r) * image.width;
      for (int x = 0; x < image.width; ++x) {
        const int c = row[x] & 15;
        // Bit 0 is the top row of the band. A colour in rows 0 and 2 of a column gives 1 + 4 = 5,
        // printed as 'D'.
        bits[static_cast<std::size_t>(c) * image.width + x] |= static_cast<std::uint8_t>(1 << r);
        inBand[static_cast<std::size_t>(c)] = true;
      }
    }
    // The line feed stands between bands only, so none follows the last one.
    if (top > 0) out += '-';
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!inBand[static_cast<std::size_t>(c)]) continue;
      // '$' goes back to the left edge of the same band, so the next colour is laid over the
      // previous ones.
      if (!first) out += '$';
      first = false;
      out += '#';
      appendNumber(out, c);
      appendColourRow(out, bits.data() + static_cast<std::size_t>(c) * image.width, image.width);
    }
  }
  out += "\x1b\\";
  return out;
}

}  // namespace stabcrit::platform

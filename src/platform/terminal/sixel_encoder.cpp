/*
 * Fits a palette picture to a target size and writes it as sixel text. Both steps share
 * IndexedImage, so a scaled picture can go straight to the encoder, and neither keeps state
 * between calls. The encoder declares the colours in use, then takes the picture in bands,
 * gathering one bit mask per colour and column and writing each colour's masks as a run-length
 * coded row laid over the others of that band.
 */
#include "platform/terminal/sixel_encoder.h"

#include <algorithm>

namespace stabcrit::platform {
namespace {

constexpr int BandHeight = 6;
// Adding a six-bit mask gives 63 to 126, all printable; bit 0 is the top pixel of the column.
constexpr char SixelBase = 63;  // '?': a column of six unset pixels

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

// Sixel colour registers take percentages.
int percent(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

void appendRun(std::string& out, char sixel, int count) {
  // A repeat costs at least three bytes ("!4~"), so runs of up to three are no longer written out
  // plainly.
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
    appendRun(out, static_cast<char>(SixelBase + bits[x]), run);
    x += run;
  }
}

// The source pixels that one target pixel stands for along one axis.
struct Span {
  int first = 0;
  int count = 1;
};

// Integer division makes each span end where the next begins, so shrinking skips no source pixel:
// 5 to 2 gives {0,2} and {2,3}. When enlarging, first and end can coincide, and the minimum of 1
// still names a pixel: 2 to 4 starts at 0, 0, 1, 1.
std::vector<Span> spans(int sourceLength, int targetLength) {
  std::vector<Span> out(static_cast<std::size_t>(targetLength));
  for (int t = 0; t < targetLength; ++t) {
    const int first = static_cast<int>(static_cast<long>(t) * sourceLength / targetLength);
    const int end = static_cast<int>(static_cast<long>(t + 1) * sourceLength / targetLength);
    out[static_cast<std::size_t>(t)] = Span{first, std::max(1, end - first)};
  }
  return out;
}

}  // namespace

IndexedImage scaleByWholePixels(const IndexedImage& source, int width, int height) {
  IndexedImage out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  // An empty source has no pixel to read, so the result stays all colour 0.
  if (source.width <= 0 || source.height <= 0) return out;
  const std::vector<Span> columns = spans(source.width, width);
  const std::vector<Span> rows = spans(source.height, height);
  for (int y = 0; y < height; ++y) {
    const Span& rowSpan = rows[static_cast<std::size_t>(y)];
    std::uint8_t* to = out.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const Span& columnSpan = columns[static_cast<std::size_t>(x)];
      if (rowSpan.count == 1 && columnSpan.count == 1) {
        to[x] = source.at(columnSpan.first, rowSpan.first);
        continue;
      }
      std::array<int, 16> drawn{};
      for (int sy = rowSpan.first; sy < rowSpan.first + rowSpan.count; ++sy)
        for (int sx = columnSpan.first; sx < columnSpan.first + columnSpan.count; ++sx) ++drawn[source.at(sx, sy) & 15];
      // The background (colour 0) only where nothing was drawn at all.
      std::uint8_t colour = 0;
      int most = 0;
      // Counting starts at 1, so one pixel of colour 7 beats five of colour 0. The strict
      // comparison gives a tie to the lower colour number.
      for (int c = 1; c < 16; ++c) {
        if (drawn[static_cast<std::size_t>(c)] > most) {
          colour = static_cast<std::uint8_t>(c);
          most = drawn[static_cast<std::size_t>(c)];
        }
      }
      to[x] = colour;
    }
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
    appendNumber(out, percent(rgb.r));
    out += ';';
    appendNumber(out, percent(rgb.g));
    out += ';';
    appendNumber(out, percent(rgb.b));
  }

  // bits[c * width + x]: the six-pixel column x of colour c in this band.
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(16) * image.width);
  for (int top = 0; top < image.height; top += BandHeight) {
    // The masks are reused and only ever OR-ed into, so bits of the previous band would otherwise
    // show up in this one.
    std::fill(bits.begin(), bits.end(), 0);
    std::array<bool, 16> inBand{};
    // The last band may be short: 400 rows make 66 full bands and one of 4, whose two upper bits
    // stay unset.
    const int rows = std::min(BandHeight, image.height - top);
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(top + r) * image.width;
      for (int x = 0; x < image.width; ++x) {
        const int c = row[x] & 15;
        bits[static_cast<std::size_t>(c) * image.width + x] |= static_cast<std::uint8_t>(1 << r);
        inBand[static_cast<std::size_t>(c)] = true;
      }
    }
    if (top > 0) out += '-';
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!inBand[static_cast<std::size_t>(c)]) continue;
      // '$' returns to the left edge of the same band, while '-' above moves down to the next one.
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

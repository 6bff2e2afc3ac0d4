#include "platform/terminal/kitty_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace stabcrit::platform {
namespace {

std::string rgbOf(const IndexedImage& image, const std::array<Rgb, 16>& palette) {
  std::string rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (std::uint8_t pixel : image.pixels) {
    const Rgb& c = palette[pixel & 15];
    rgb += static_cast<char>(c.r);
    rgb += static_cast<char>(c.g);
    rgb += static_cast<char>(c.b);
  }
  return rgb;
}

// zlib's default: a graph screen of 640 x 400 comes to about 6 KB in some
// 20 ms; the fastest level gives 2.5 times the bytes for a few ms less.
constexpr int CompressionLevel = 6;

// The graphs are mostly background with thin lines and rows drawn twice
// (200 rows shown as 400): deflate's back references make them small.
std::string zlibCompressed(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  const int status =
      compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), CompressionLevel);
  if (status != Z_OK) throw std::runtime_error("kitty picture: zlib could not compress the pixels");
  out.resize(size);
  return out;
}

}  // namespace

std::string base64(std::string_view bytes) {
  static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
    if (left > 2) group |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += Alphabet[(group >> 18) & 63];
    out += Alphabet[(group >> 12) & 63];
    out += left > 1 ? Alphabet[(group >> 6) & 63] : '=';
    out += left > 2 ? Alphabet[group & 63] : '=';
  }
  return out;
}

std::string encodeKitty(const IndexedImage& image, const std::array<Rgb, 16>& palette, int columns, int rows) {
  const std::string payload = base64(zlibCompressed(rgbOf(image, palette)));
  std::string out;
  std::size_t start = 0;
  do {
    const std::size_t length = std::min(KittyChunkBytes, payload.size() - start);
    const bool last = start + length == payload.size();
    out += "\x1b_G";
    if (start == 0) {
      out += "a=T,f=24,s=" + std::to_string(image.width) + ",v=" + std::to_string(image.height) +
             ",o=z,c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",C=1,";
    }
    // q=2 on every chunk: kitty took it from the last one (its issue 3375).
    out += last ? "q=2,m=0;" : "q=2,m=1;";
    out.append(payload, start, length);
    out += "\x1b\\";
    start += length;
  } while (start < payload.size());
  return out;
}

}  // namespace stabcrit::platform

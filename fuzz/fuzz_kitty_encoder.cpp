// The kitty picture of a graphics screen, read back as a terminal reads it:
// the commands framed by ESC _ G ... ESC \, the first saying a=T,f=24, the
// size, o=z and the cells; every one q=2, all but the last m=1, none carrying
// more than a chunk of base64; the payload, decoded and inflated, is exactly
// the pixels' RGB in the palette's colours. The input gives the picture's
// size (at most 256 x 256), the cells, the palette and the pixels (colour
// indices 0 to 15, as a graphics screen holds), scaled
// first by whole pixels to a size of its own, as the display does.
#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/kitty_encoder.h"

namespace {

using namespace stabcrit::platform;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

std::string unbase64(std::string_view text) {
  static constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) fail("base64 not in groups of four");
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t group = 0;
    int padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++padding;
        group <<= 6;
        continue;
      }
      const std::size_t value = Alphabet.find(c);
      if (value == std::string_view::npos || padding > 0) fail("a byte outside base64");
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    out += static_cast<char>(group >> 16);
    if (padding < 2) out += static_cast<char>(group >> 8 & 0xFF);
    if (padding < 1) out += static_cast<char>(group & 0xFF);
  }
  return out;
}

std::string inflated(const std::string& compressed, std::size_t expected) {
  std::string out(expected, '\0');
  uLongf size = static_cast<uLongf>(expected);
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK)
    fail("the payload does not inflate to the picture's size");
  out.resize(size);
  return out;
}

// The payload of every command, in order, checking the framing and the keys.
std::string payloadOf(const std::string& commands, const IndexedImage& image, int columns, int rows) {
  const std::string first = "a=T,f=24,s=" + std::to_string(image.width) + ",v=" + std::to_string(image.height) +
                            ",o=z,c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",C=1,";
  std::string payload;
  std::size_t at = 0;
  for (bool last = false, firstCommand = true; !last; firstCommand = false) {
    if (commands.compare(at, 3, "\x1b_G") != 0) fail("a command that does not start with ESC _ G");
    const std::size_t end = commands.find("\x1b\\", at);
    const std::size_t semicolon = commands.find(';', at);
    if (end == std::string::npos || semicolon > end) fail("a command without its keys or its end");
    std::string keys = commands.substr(at + 3, semicolon - at - 3);
    if (firstCommand) {
      if (!keys.starts_with(first)) fail("the first command does not say what follows");
      keys.erase(0, first.size());
    }
    if (keys != "q=2,m=1" && keys != "q=2,m=0") fail("a command without q=2 and m");
    last = keys == "q=2,m=0";
    const std::string_view chunk = std::string_view(commands).substr(semicolon + 1, end - semicolon - 1);
    if (chunk.size() > KittyChunkBytes || chunk.empty()) fail("a chunk of no bytes or too many");
    payload += chunk;
    at = end + 2;
  }
  if (at != commands.size()) fail("bytes after the last command");
  return payload;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  IndexedImage source;
  source.width = 1 + in.byte();
  source.height = 1 + in.byte();
  const int width = 1 + in.byte(), height = 1 + in.byte();
  const int columns = in.byte(), rows = in.byte();
  std::array<Rgb, 16> palette{};
  for (Rgb& c : palette) c = Rgb{in.byte(), in.byte(), in.byte()};
  source.pixels.resize(static_cast<std::size_t>(source.width * source.height));
  // A graphics screen holds colour indices 0 to 15.
  for (std::uint8_t& pixel : source.pixels) pixel = in.byte() & 15;

  const IndexedImage image = scaleByWholePixels(source, width, height);
  if (image.width != width || image.height != height || image.pixels.size() != std::size_t(width) * height)
    fail("the scaled picture is not of the size asked for");
  const std::string commands = encodeKitty(image, palette, columns, rows);
  std::string rgb;
  for (std::uint8_t pixel : image.pixels) {
    const Rgb& c = palette[pixel & 15];
    rgb += static_cast<char>(c.r);
    rgb += static_cast<char>(c.g);
    rgb += static_cast<char>(c.b);
  }
  if (inflated(unbase64(payloadOf(commands, image, columns, rows)), rgb.size()) != rgb)
    fail("the picture read back differs from the pixels");
  return 0;
}

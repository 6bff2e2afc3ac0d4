/*
 * Turns the contents of a text or graphics screen into packed RGB pixels and moves such images to
 * and from PNG. Both renderers start from a black image and set its pixels through putPixel, the
 * text one cell by cell from the font's rows, the graphics one through a table of 16 colours.
 * encodePng works purely in memory; writePng puts its bytes into a temporary file that takes the
 * target's name only once it is complete.
 */
#include "platform/pictures/screen_png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/pictures/ega_palette.h"
#include "platform/pictures/fonts.h"
#include "platform/pictures/graphics_screen.h"

namespace stabcrit::platform {
namespace {

constexpr int TextRows = 25;
constexpr int TextColumns = 80;
constexpr int TextCellHeight = 16;

RgbImage blankImage(int width, int height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
  return image;
}

void putPixel(RgbImage& image, int x, int y, Rgb colour) {
  // Rows are packed without padding, three bytes a pixel: in an image 640 wide, x = 5 and y = 2
  // start at (2 * 640 + 5) * 3 = 3855. Callers must keep x and y within the image.
  std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
  p[0] = colour.r;
  p[1] = colour.g;
  p[2] = colour.b;
}

void drawTextCell(RgbImage& image, int row, int column, std::uint8_t ch, std::uint8_t attribute, const Font& font) {
  // Attribute 0x1E gives foreground 14 on background 1; bit 7 is masked off, so 0x9E draws the
  // same.
  Rgb foreground = standardColour(attribute & 15);
  Rgb background = standardColour((attribute >> 4) & 7);
  for (int y = 0; y < TextCellHeight; ++y) {
    // Rows below a font shorter than the cell, and all rows when no font is loaded, count as blank
    // and show the background.
    std::uint8_t bits = font.loaded() && y < font.height() ? font.row(ch, y) : 0;
    for (int x = 0; x < 8; ++x) {
      putPixel(image, column * 8 + x, row * TextCellHeight + y, (bits & (0x80 >> x)) ? foreground : background);
    }
  }
}

// The temporary of a write to `path`: "path.tmp", or "path.1.tmp" and so on
// when that name is taken, created as a new directory entry (O_CREAT |
// O_EXCL | O_NOFOLLOW): whatever already stands under a name, a link
// included, is never opened or written. The descriptor, or -1.
int createTemporaryBeside(const std::string& path, std::string& temporary) {
  constexpr int Attempts = 100;
  for (int n = 0; n < Attempts; ++n) {
    temporary = path + (n == 0 ? std::string() : "." + std::to_string(n)) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken leads to another try; any other error is returned at once.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes all the bytes to the descriptor, a write cut short by a signal or a
// partial one continued; false when one fails.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as failed, or the loop might never end.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

RgbImage renderTextScreen(std::span<const std::uint8_t, 25 * 80 * 2> cells, const Font& font) {
  RgbImage image = blankImage(TextColumns * 8, TextRows * TextCellHeight);
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      // Character and attribute alternate: row 1, column 2 has its character at (80 + 2) * 2 = 164
      // and its attribute at 165.
      std::size_t offset = (static_cast<std::size_t>(row) * TextColumns + column) * 2;
      drawTextCell(image, row, column, cells[offset], cells[offset + 1], font);
    }
  }
  return image;
}

RgbImage renderGraphicsScreen(const GraphicsScreen& screen) {
  RgbImage image = blankImage(screen.width(), screen.height());
  std::array<Rgb, 16> colours;
  // The colours depend only on the palette and the screen height, so they are worked out once per
  // entry, not per pixel.
  for (int entry = 0; entry < 16; ++entry) {
    colours[entry] = graphicsPixelColour(screen.palette(), entry, screen.height());
  }
  const std::vector<std::uint8_t>& pixels = screen.pixels();
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      putPixel(image, x, y, colours[pixels[static_cast<std::size_t>(y) * screen.width() + x] & 15]);
    }
  }
  return image;
}

std::vector<std::uint8_t> encodePng(const RgbImage& image) {
  // libpng reads width * height * 3 bytes from the buffer, so a size that does not match must be
  // refused first.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    return {};
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // The first call says how large the file is, the second writes it.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return {};
  }
  std::vector<std::uint8_t> bytes(size);
  const bool written = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  if (!written) return {};
  // The second call sets size to the bytes really written.
  bytes.resize(size);
  return bytes;
}

bool writePng(const RgbImage& image, const std::string& path) {
  const std::vector<std::uint8_t> bytes = encodePng(image);
  if (bytes.empty()) return false;
  std::string temporary;
  const int fd = createTemporaryBeside(path, temporary);
  if (fd < 0) return false;
  bool written = writeAll(fd, bytes);
  // The close comes first in the expression so that it also runs after a failed write; its own
  // error counts as a failed write too.
  written = ::close(fd) == 0 && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

bool readPng(const std::string& path, RgbImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // The format must be set before PNG_IMAGE_SIZE, which derives the buffer size from it.
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  // The caller's image is changed only here, after a complete read, so a failure leaves it as it
  // was.
  image.rgb = std::move(rgb);
  return true;
}

}  // namespace stabcrit::platform

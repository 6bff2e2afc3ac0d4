/*
 * Checks the kitty graphics encoder by playing the terminal's part. commandsOf cuts the encoder's
 * byte string into commands, and pixelsSent joins their payloads, undoes the base64 and inflates
 * the result, so a test can compare it with the image it started from. Other tests look at the
 * control keys, at the splitting into chunks and at the base64 function alone. The base64 decoder
 * here is written separately from the encoder's code, so a mistake in one is not hidden by the
 * same mistake in the other.
 */
#include "platform/terminal/kitty_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <random>
#include <sstream>

namespace stabcrit::platform {
namespace {

// One graphics command: its control keys and its payload.
struct Command {
  std::map<std::string, std::string> keys;
  std::string payload;
};

// Splits ESC _ G <keys> ; <payload> ESC \ commands; anything else fails.
std::vector<Command> commandsOf(const std::string& bytes) {
  std::vector<Command> commands;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    EXPECT_EQ(bytes.compare(pos, 3, "\x1b_G"), 0) << "a command starts at " << pos;
    const std::size_t end = bytes.find("\x1b\\", pos);
    // The check is repeated because EXPECT only records a failure and goes on, and ASSERT cannot
    // be used in a function that returns a value. The commands read so far are dropped too, so a
    // damaged stream gives an empty list.
    if (bytes.compare(pos, 3, "\x1b_G") != 0 || end == std::string::npos) return {};
    const std::string body = bytes.substr(pos + 3, end - pos - 3);
    const std::size_t semicolon = body.find(';');
    Command command;
    // Without a semicolon, substr(0, npos) takes the whole body as keys and the payload stays
    // empty.
    std::istringstream keys(body.substr(0, semicolon));
    for (std::string pair; std::getline(keys, pair, ',');)
      command.keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
    if (semicolon != std::string::npos) command.payload = body.substr(semicolon + 1);
    commands.push_back(command);
    pos = end + 2;
  }
  return commands;
}

// Collects six bits per character and takes out a byte as soon as eight are there. For "Zg==", Z
// is 25 and g is 32, so group is 25 * 64 + 32 = 1632 with 12 bits; shifted right by 4 it gives
// 102, the letter f. The four bits left over are dropped at the first '='.
std::string fromBase64(const std::string& text) {
  static const std::string Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const std::size_t value = Alphabet.find(c);
    EXPECT_NE(value, std::string::npos) << "not base64: " << c;
    // Old bits may run off the top of the 32-bit group without harm, as fewer than eight are still
    // waiting at this point.
    group = (group << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((group >> bits) & 0xFF);
    }
  }
  return out;
}

std::string inflated(const std::string& compressed, std::size_t size) {
  std::string out(size, '\0');
  uLongf length = static_cast<uLongf>(size);
  const int status =
      uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size()));
  EXPECT_EQ(status, Z_OK) << "the payload is zlib data of the expected size";
  // uncompress has replaced length, the room offered, by the number of bytes written, so a short
  // payload shows up as a short string in the callers' size checks.
  out.resize(length);
  return out;
}

std::array<Rgb, 16> egaColours() {
  std::array<Rgb, 16> colours;
  for (int c = 0; c < 16; ++c) colours[static_cast<std::size_t>(c)] = standardColour(c);
  return colours;
}

// The calm pattern has blocks 7 pixels wide and 3 high: pixel (15, 4) gets 15 / 7 + 4 / 3 = 3. The
// noisy one uses a fixed seed, so each run encodes the same picture.
IndexedImage pattern(int width, int height, bool noisy) {
  IndexedImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.pixels[static_cast<std::size_t>(y * width + x)] =
          static_cast<std::uint8_t>(noisy ? random() % 16 : (x / 7 + y / 3) % 16);
  return image;
}

// What the terminal rebuilds: the payloads joined, base64 decoded, inflated.
std::string pixelsSent(const std::vector<Command>& commands, const IndexedImage& image) {
  std::string payload;
  for (const Command& c : commands) payload += c.payload;
  return inflated(fromBase64(payload), image.pixels.size() * 3);
}

TEST(KittyEncoder, ThePayloadInflatesToEveryPixelInItsPaletteColour) {
  const IndexedImage image = pattern(64, 40, false);
  const auto colours = egaColours();
  const std::vector<Command> commands = commandsOf(encodeKitty(image, colours, 80, 25));
  ASSERT_FALSE(commands.empty());
  const std::string rgb = pixelsSent(commands, image);
  ASSERT_EQ(rgb.size(), image.pixels.size() * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgb& c = colours[image.pixels[i]];
    // char may be signed, and then a channel of 170 would read as -86 without the cast.
    ASSERT_EQ(static_cast<std::uint8_t>(rgb[i * 3]), c.r) << "pixel " << i;
    ASSERT_EQ(static_cast<std::uint8_t>(rgb[i * 3 + 1]), c.g) << "pixel " << i;
    ASSERT_EQ(static_cast<std::uint8_t>(rgb[i * 3 + 2]), c.b) << "pixel " << i;
  }
}

TEST(KittyEncoder, TheFirstCommandSaysWhatFollowsAndWhereItGoes) {
  const IndexedImage image = pattern(64, 40, false);
  const std::vector<Command> commands = commandsOf(encodeKitty(image, egaColours(), 80, 24));
  ASSERT_FALSE(commands.empty());
  // The whole map is compared, so a key too many fails as well as a missing one. The keys c and r
  // repeat the 80 and 24 passed in, and m=0 says that no chunk follows.
  const std::map<std::string, std::string> expected{
      {"a", "T"},  {"f", "24"}, {"s", "64"}, {"v", "40"}, {"o", "z"},
      {"c", "80"}, {"r", "24"}, {"C", "1"},  {"q", "2"},  {"m", "0"},
  };
  EXPECT_EQ(commands.front().keys, expected);
}

TEST(KittyEncoder, ALargePictureGoesInChunksOfAtMost4096Base64Bytes) {
  const IndexedImage image = pattern(640, 400, true);  // noise: nothing to compress
  const std::vector<Command> commands = commandsOf(encodeKitty(image, egaColours(), 80, 25));
  // Sixteen equally likely colours carry 4 bits a pixel, so 256,000 pixels need about 128,000
  // bytes however well they are packed, far more than two chunks hold.
  ASSERT_GT(commands.size(), 2u);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const Command& c = commands[i];
    const bool last = i + 1 == commands.size();
    EXPECT_LE(c.payload.size(), KittyChunkBytes) << "chunk " << i;
    if (!last) {
      EXPECT_EQ(c.payload.size() % 4, 0u) << "chunk " << i << " ends inside a base64 group";
    }
    EXPECT_EQ(c.keys.at("m"), last ? "0" : "1") << "chunk " << i;
    EXPECT_EQ(c.keys.at("q"), "2") << "chunk " << i << " asks for no answer";
    if (i > 0) {
      EXPECT_EQ(c.keys.size(), 2u) << "chunk " << i << " carries only m and q";
    }
  }
  // Only the chunks joined in order form one zlib stream; a lost or swapped one makes uncompress
  // fail in pixelsSent.
  EXPECT_EQ(pixelsSent(commands, image).size(), image.pixels.size() * 3);
}

TEST(KittyEncoder, Base64FollowsTheStandard) {
  // The texts cover all three remainders of the length by 3, and so no, one and two padding signs.
  // The last has bytes above 0x7F, which are negative where char is signed, and reaches the end of
  // the alphabet: 63, 63 and 56 give "//4".
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe", "//4="},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(base64(text), encoded) << text;
}

}  // namespace
}  // namespace stabcrit::platform

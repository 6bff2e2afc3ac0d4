// The code page as data: every one of the 256 bytes has its character and
// comes back from it, through the table and through UTF-8.
#include "code_page/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace stabcrit::platform {
namespace {

std::string allBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Byte 0x00 shows as a blank, as on the VGA screen; the blank read back is
// the typed one, 0x20. Every other byte comes back as itself.
std::uint8_t backFromTheScreen(int byte) { return byte == 0 ? 0x20 : static_cast<std::uint8_t>(byte); }

TEST(CodePage, EveryByteComesBackFromItsCharacter) {
  for (int b = 0; b < 256; ++b) {
    const char32_t ch = cp866ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_EQ(unicodeToCp866(ch), backFromTheScreen(b)) << "byte " << b << ", U+" << std::hex << unsigned(ch);
  }
}

TEST(CodePage, AllBytesRoundTripThroughUtf8) {
  const std::string bytes = allBytes();
  const std::string back = utf8ToCp866(cp866ToUtf8(bytes));
  ASSERT_EQ(back.size(), 256u);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(static_cast<std::uint8_t>(back[b]), backFromTheScreen(b)) << "byte " << b;
}

TEST(CodePage, TheTextFormKeepsControlCharactersAsTheyAre) {
  const std::string controls = allBytes().substr(0, 0x20);
  EXPECT_EQ(cp866TextToUtf8(controls), controls);
  EXPECT_EQ(utf8ToCp866(cp866TextToUtf8(controls)), controls);
  EXPECT_EQ(cp866TextToUtf8("\x7F"), "\x7F");
}

}  // namespace
}  // namespace stabcrit::platform

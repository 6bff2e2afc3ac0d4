// UTF-8 that the command-line fuzz target found decoded as something it is
// not: an overlong form, a surrogate or a value past U+10FFFF is malformed
// and gives no character, so it cannot pass for a blank, a dot or a slash.
#include <gtest/gtest.h>

#include <string>

#include "code_page/code_page.h"

namespace stabcrit::platform {
namespace {

TEST(CodePageRegression, MalformedUtf8FormsBecomeQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string cp866;
  };
  const Case cases[] = {
      {"p \xC0\xA0", "p ??"},  // an overlong blank, as found
      {"a\xC0\xAF"
       "b",
       "a??b"},                          // an overlong slash
      {"\xE0\x80\xAE", "???"},           // an overlong dot in three bytes
      {"\xF0\x80\x80\xA0", "????"},      // an overlong blank in four bytes
      {"\xED\xA0\x80", "???"},           // a surrogate
      {"\xF4\x90\x80\x80", "????"},      // past U+10FFFF
      {"\xD0\x96\xC2\xA0", "\x86\xFF"},  // well-formed: Ж and a no-break space
  };
  for (const auto& c : cases) {
    std::string utf8Hex;
    for (unsigned char b : c.utf8) utf8Hex += " " + std::to_string(b);
    EXPECT_EQ(utf8ToCp866(c.utf8), c.cp866) << "UTF-8 bytes" << utf8Hex;
  }
}

}  // namespace
}  // namespace stabcrit::platform

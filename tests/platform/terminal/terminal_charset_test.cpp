/*
 * Checks how Unicode text becomes the bytes of a terminal's character set. A TerminalCharset comes
 * from a named single-byte set, from the locale's codeset name or from utf8(), and written sends a
 * text through its append one character at a time. The bytes are compared with fixed tables or
 * turned back by iconv, which stands as an independent judge. The single-byte tests therefore need
 * a system whose iconv knows the four Cyrillic sets.
 */
#include "platform/terminal/terminal_charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <sstream>

#include "code_page/code_page.h"

namespace stabcrit::platform {
namespace {

const char* const CyrillicSets[] = {"KOI8-R", "CP1251", "ISO-8859-5", "IBM866"};

TerminalCharset charsetNamed(const char* name) {
  auto charset = TerminalCharset::singleByte(name);
  EXPECT_TRUE(charset.has_value()) << "the system converts " << name;
  // The failure is already recorded; UTF-8 only gives the caller an object to go on with.
  return charset.value_or(TerminalCharset::utf8());
}

std::string written(const TerminalCharset& charset, const std::u32string& text) {
  std::string out;
  for (char32_t ch : text) charset.append(out, ch);
  return out;
}

// Failure messages show numbers instead of raw bytes that the console may not be able to print.
// The unsigned loop variable keeps 0xE1 from printing as ffffffe1.
std::string hex(const std::string& bytes) {
  std::ostringstream s;
  for (unsigned char b : bytes) s << std::hex << int(b) << ' ';
  return s.str();
}

// What a byte of the set stands for, by the system's own conversion.
char32_t decoded(const char* set, std::uint8_t byte) {
  // Naming the byte order keeps iconv from putting a byte-order mark in front, so one character
  // fills exactly the four bytes of out.
  iconv_t convert = iconv_open("UTF-32LE", set);
  char in = static_cast<char>(byte);
  unsigned char out[4] = {};
  char* inPointer = &in;
  char* outPointer = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1, outLeft = 4;
  const std::size_t done = iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(convert);
  // 0xFFFF is not a character, so a byte the set does not define cannot pass for the expected one.
  if (done == static_cast<std::size_t>(-1) || outLeft != 0) return 0xFFFF;
  // Puts the bytes together lowest first, whatever the host's byte order: 10 04 00 00 becomes
  // U+0410.
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}

TEST(TerminalCharset, RussianLettersGoOutAsTheBytesOfTheSet) {
  struct Case {
    const char* set;
    // KOI8-R has no №, so N stands in for it. Take care when editing these strings: a \x escape
    // swallows every hex digit after it, so a letter from A to F may not directly follow one.
    std::string bytes;  // of "АяжЁё№"
  } cases[] = {
      {"KOI8-R", "\xe1\xd1\xd6\xb3\xa3N"},
      {"CP1251", "\xc0\xff\xe6\xa8\xb8\xb9"},
      {"ISO-8859-5", "\xb0\xef\xd6\xa1\xf1\xf0"},
      {"IBM866", "\x80\xef\xa6\xf0\xf1\xfc"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(written(charsetNamed(c.set), U"АяжЁё№")), hex(c.bytes)) << c.set;
}

TEST(TerminalCharset, FramesUseTheSetsBoxCharactersOrFallBackToPlusMinusBar) {
  // CP1251 and ISO-8859-5 have none of these sixteen characters: corners and crossings become +,
  // double lines = or |, the shades . and :, and the dark blocks #.
  const std::u32string frame = U"╔═╗║╟─╢│┼└┘░▒▓█▀";
  struct Case {
    const char* set;
    std::string bytes;
  } cases[] = {
      {"KOI8-R", "\xa5\xa0\xa8\xa1\xb0\x80\xb4\x81\x8a\x84\x85\x90\x91\x92\x8d\x8b"},
      {"IBM866", "\xc9\xcd\xbb\xba\xc7\xc4\xb6\xb3\xc5\xc0\xd9\xb0\xb1\xb2\xdb\xdf"},
      {"CP1251", "+=+|+-+|+++.:###"},
      {"ISO-8859-5", "+=+|+-+|+++.:###"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(written(charsetNamed(c.set), frame)), hex(c.bytes)) << c.set;
}

// Every character the program shows (code page 866 with its VGA symbols)
// reaches each of these terminals as itself where the set has it, Cyrillic
// always, and otherwise as its plain look-alike.
TEST(TerminalCharset, EveryCharacterOfCodePage866ShowsAsItselfOrALookAlike) {
  for (const char* set : CyrillicSets) {
    const TerminalCharset charset = charsetNamed(set);
    for (int byte = 1; byte < 256; ++byte) {
      const char32_t ch = cp866ToUnicode(static_cast<std::uint8_t>(byte));
      const std::string out = written(charset, std::u32string(1, ch));
      // One character must stay one byte, or the rest of the terminal row would shift. ASSERT also
      // protects the read of out[0] below.
      ASSERT_EQ(out.size(), 1u) << set << " byte " << byte;
      const char32_t shown = decoded(set, static_cast<std::uint8_t>(out[0]));
      // Ё and ё lie outside this range in Unicode and take the general branch; the Russian letters
      // test checks their bytes.
      const bool cyrillic = ch >= U'А' && ch <= U'я';
      if (cyrillic) {
        EXPECT_EQ(shown, ch) << set << ": CP866 byte " << byte;
      } else if (shown != ch) {
        EXPECT_LT(shown, 0x7Fu) << set << ": CP866 byte " << byte << " falls back to plain ASCII";
        EXPECT_GE(shown, 0x20u) << set << ": CP866 byte " << byte << " is never sent as a control character";
        // A look-alike may itself lie outside ASCII, and then a question mark is expected.
        EXPECT_EQ(shown, lookAlike(ch) < 0x80 ? lookAlike(ch) : U'?') << set << ": CP866 byte " << byte;
      }
    }
  }
}

TEST(TerminalCharset, TheLocalesSetDecidesAndAnUnsetLocaleMeansUtf8) {
  // UTF-8 is also the answer for plain ASCII, for an empty or unknown name and for a multibyte set
  // such as EUC-JP. Of the names listed, only single-byte sets the system can convert keep their
  // own name.
  struct Case {
    const char* codeset;
    bool utf8;
  } cases[] = {
      {"UTF-8", true},       {"utf8", true},        {"ANSI_X3.4-1968", true}, {"", true},
      {"EUC-JP", true},      {"NO-SUCH-SET", true}, {"KOI8-R", false},        {"CP1251", false},
      {"ISO-8859-5", false}, {"IBM866", false},     {"ISO-8859-1", false},
  };
  for (const Case& c : cases) {
    const TerminalCharset charset = charsetForCodeset(c.codeset);
    EXPECT_EQ(charset.isUtf8(), c.utf8) << c.codeset;
    if (!c.utf8) {
      EXPECT_EQ(charset.name(), c.codeset);
    }
  }
  // A set without Cyrillic still takes the program's Latin text as it is.
  EXPECT_EQ(written(charsetForCodeset("ISO-8859-1"), U"X min ╔Да"), "X min +??");
}

TEST(TerminalCharset, Utf8CarriesEveryCharacterAsItIs) {
  const TerminalCharset utf8 = TerminalCharset::utf8();
  EXPECT_EQ(written(utf8, U"╔Да☺"), "╔Да☺");
  // length counts bytes, not columns: U+2554 takes three in UTF-8.
  EXPECT_EQ(utf8.length(U'╔'), 3u);
  EXPECT_EQ(utf8.length(U'a'), 1u);
}

}  // namespace
}  // namespace stabcrit::platform

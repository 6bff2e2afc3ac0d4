// The CP866 VGA fonts: all 256 glyphs in each, found through the fonts'
// Unicode tables, and the box glyphs the 8 x 14 font lacks drawn by rule.
#include "platform/pictures/fonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "code_page/code_page.h"
#include "platform/pictures/box_glyphs.h"
#include "platform/pictures/psf_font.h"

namespace stabcrit::platform {
namespace {

// The tests also read the font files straight from here as their reference, so the fonts have to
// be installed.
const std::string FontDirectory = "/usr/share/consolefonts";

// Loads the fonts on first use and shares them between tests. The FontFiles tests call loadFontSet
// themselves because they need other directories.
const FontSet& fonts() {
  static const std::unique_ptr<FontSet> set = loadFontSet();
  return *set;
}

// Draws a glyph as text, bit 0x80 being the leftmost pixel, so that a mismatch prints as a
// picture: a row of 0x18 becomes ...##... .
std::string picture(const Font& font, std::uint8_t ch) {
  std::string text;
  for (int y = 0; y < font.height(); ++y) {
    for (int x = 0; x < 8; ++x) text += (font.row(ch, y) & (0x80 >> x)) ? '#' : '.';
    text += '\n';
  }
  return text;
}

bool blankGlyph(const Font& font, std::uint8_t ch) {
  for (int y = 0; y < font.height(); ++y) {
    if (font.row(ch, y) != 0) return false;
  }
  return true;
}

TEST(Fonts, AllThreeLoadWithTheirHeights) {
  // problem gathers the messages of files that could not be used, so an empty text means that all
  // three loaded.
  EXPECT_EQ(fonts().problem, "");
  EXPECT_EQ(fonts().vga8.height(), 8);
  EXPECT_EQ(fonts().vga14.height(), 14);
  EXPECT_EQ(fonts().vga16.height(), 16);
}

TEST(Fonts, EveryCodePageByteHasAVisibleGlyphExceptTheBlanks) {
  for (const Font* font : {&fonts().vga8, &fonts().vga14, &fonts().vga16}) {
    for (int byte = 0; byte < 256; ++byte) {
      // NUL, space and 0xFF, the no-break space of CP866. The comparison works both ways: these
      // three must be empty, and the other 253 must not be.
      bool blank = byte == 0x00 || byte == 0x20 || byte == 0xFF;
      EXPECT_EQ(blankGlyph(*font, static_cast<std::uint8_t>(byte)), blank)
          << "byte " << byte << " in the 8x" << font->height() << " font";
    }
  }
}

TEST(Fonts, GlyphsAreThoseTheFontListsForEachBytesCharacter) {
  struct Case {
    const char* file;
    const Font* font;
  };
  for (Case c : {Case{"FullCyrSlav-VGA8.psf.gz", &fonts().vga8}, Case{"FullCyrSlav-VGA14.psf.gz", &fonts().vga14},
                 Case{"FullCyrSlav-VGA16.psf.gz", &fonts().vga16}}) {
    // The file is read a second time and glyphs are looked up by Unicode character, so the
    // expected rows do not depend on the order of glyphs in the file.
    PsfFont psf = readPsf1File(FontDirectory + "/" + c.file);
    // Ж, я, ╔, ═, ║, █, ё, № and the letters and digits of the program's texts.
    for (int byte : {0x86, 0xEF, 0xC9, 0xCD, 0xBA, 0xDB, 0xF1, 0xFC, int('A'), int('x'), int('1')}) {
      auto glyph = psf.glyphFor(cp866ToUnicode(static_cast<std::uint8_t>(byte)));
      ASSERT_TRUE(glyph) << c.file << " byte " << int(byte);
      for (int y = 0; y < psf.height; ++y) {
        EXPECT_EQ(c.font->row(static_cast<std::uint8_t>(byte), y), (*glyph)[y])
            << c.file << " byte " << int(byte) << " row " << y;
      }
    }
  }
}

TEST(Fonts, TheTrianglesOfBytes16And17ComeFromTheirSolidCounterparts) {
  PsfFont psf = readPsf1File(FontDirectory + "/FullCyrSlav-VGA16.psf.gz");
  // The code points are spelled out and not derived through cp866ToUnicode as in the test above:
  // these bytes must show the glyphs of U+25B6 and U+25C0.
  for (auto [byte, shown] : {std::pair<std::uint8_t, char32_t>{16, 0x25B6}, {17, 0x25C0}}) {
    auto glyph = psf.glyphFor(shown);
    ASSERT_TRUE(glyph);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(fonts().vga16.row(byte, y), (*glyph)[y]) << int(byte);
  }
}

// Every mixed single/double box glyph that the 8 x 14 and 8 x 16 fonts do
// have is exactly what the rule draws, so the ones drawn by rule match them.
// (The 8 x 8 font draws its mixed glyphs with thinner lines than its own
// plain ones; it lacks none of them.)
TEST(BoxGlyphs, TheRuleReproducesEveryMixedBoxGlyphTheLargerFontsHave) {
  int compared = 0;
  for (const char* file : {"FullCyrSlav-VGA14.psf.gz", "FullCyrSlav-VGA16.psf.gz"}) {
    PsfFont psf = readPsf1File(FontDirectory + "/" + file);
    // The rule is fed with line positions measured in the same font, without which its output
    // could not match that font's glyphs bit for bit.
    std::optional<BoxLines> lines = measureBoxLines(psf);
    ASSERT_TRUE(lines) << file;
    for (int byte = 0xB0; byte < 0xE0; ++byte) {
      char32_t codePoint = cp866ToUnicode(static_cast<std::uint8_t>(byte));
      auto own = psf.glyphFor(codePoint);
      // The range also holds shades, blocks and unmixed box characters, which the rule does not
      // draw, and a character the font lacks offers nothing to compare with.
      if (!own || !isMixedBoxCharacter(codePoint)) continue;
      auto drawn = drawMixedBoxGlyph(codePoint, *lines, psf.height);
      ASSERT_TRUE(drawn);
      EXPECT_EQ(*drawn, *own) << file << " byte " << byte;
      ++compared;
    }
  }
  // Without this count the test would pass even if the loop skipped everything. The 18 - 10 = 8
  // glyphs missing from the 8x14 font are those spelled out in the next test.
  EXPECT_EQ(compared, 10 + 18) << "the 8x14 font has 10 of the 18 mixed glyphs";
}

TEST(BoxGlyphs, TheEightGlyphsThe14LineFontLacksAreDrawnAlongItsOwnLines) {
  const Font& font = fonts().vga14;
  struct Case {
    std::uint8_t byte;
    const char* rows;  // 14 rows of 8 pixels
  };
  // Counting columns from 0, the double vertical has strokes in columns 2-3 and 5-6, the single
  // one in columns 3-4.
  const std::string doubleVertical = "..##.##.";
  const std::string single = "...##...";
  const std::string none = "........";
  auto repeat = [](const std::string& row, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += row + "\n";
    return text;
  };
  std::string dv7 = repeat(doubleVertical, 7), dv6 = repeat(doubleVertical, 6);
  // Every picture has to come to 14 rows. A single horizontal line lies on row 7, giving 7 + 1 +
  // 6; a double one lies on rows 5 and 7, giving 5 + 3 + 6. Row 6 between the double lines is
  // empty in 0xD1, where the vertical starts below, but carries the vertical in 0xB8, where it
  // joins both lines at the corner.
  std::string expected[][2] = {
      {"\xB6", dv7 + "####.##.\n" + dv6},                                                      // ╢
      {"\xB7", repeat(none, 7) + "#######.\n" + dv6},                                          // ╖
      {"\xB8", repeat(none, 5) + "#####...\n" + single + "\n#####...\n" + repeat(single, 6)},  // ╕
      {"\xBD", dv7 + "#######.\n" + repeat(none, 6)},                                          // ╜
      {"\xD1", repeat(none, 5) + "########\n" + none + "\n########\n" + repeat(single, 6)},    // ╤
      {"\xD2", repeat(none, 7) + "########\n" + dv6},                                          // ╥
      {"\xD6", repeat(none, 7) + "..######\n" + dv6},                                          // ╓
      {"\xD7", dv7 + "########\n" + dv6},                                                      // ╫
  };
  for (auto& [byte, rows] : expected) {
    // The cast keeps the byte in the range 0 to 255; where char is signed, 0xB6 would otherwise be
    // negative.
    auto ch = static_cast<std::uint8_t>(byte[0]);
    EXPECT_EQ(picture(font, ch), rows) << "byte " << int(ch);
  }
}

TEST(BoxGlyphs, CentredLinesAreUsedWhenAFontsLinesCannotBeMeasured) {
  // Glyphs with no lines in them leave nothing to measure, so the result is empty and the
  // positions come from centredBoxLines instead.
  PsfFont empty;
  empty.height = 14;
  empty.glyphs.resize(256);
  EXPECT_FALSE(measureBoxLines(empty));
  BoxLines lines = centredBoxLines(14);
  auto glyph = drawMixedBoxGlyph(0x256B, lines, 14);  // ╫: double vertical, single horizontal
  ASSERT_TRUE(glyph);
  // 0x28 is 00101000 in binary: one-pixel strokes with a one-pixel gap. The horizontal line falls
  // on row 14 / 2 = 7.
  EXPECT_EQ((*glyph)[0], 0x28) << "columns 2 and 4";
  EXPECT_EQ((*glyph)[7], 0xFF) << "the single line across the centre row";
  EXPECT_FALSE(drawMixedBoxGlyph(0x2554, lines, 14)) << "╔ is not a mixed glyph";
}

class FontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests running at once in separate processes do not
    // delete each other's files.
    directory_ = std::filesystem::temp_directory_path() /
                 ("stabcrit_fonts_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(directory_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path directory_;
};

TEST_F(FontFiles, AMissingDirectoryLeavesTheFontsEmptyAndNamesTheFiles) {
  // The call still returns a set: missing files leave their fonts unloaded, and the reasons are
  // collected in problem, so one failure does not hide the others.
  auto set = loadFontSet((directory_ / "nowhere").string());
  EXPECT_FALSE(set->vga8.loaded());
  EXPECT_FALSE(set->vga14.loaded());
  EXPECT_FALSE(set->vga16.loaded());
  EXPECT_NE(set->problem.find("nowhere/FullCyrSlav-VGA8.psf.gz: cannot be opened"), std::string::npos) << set->problem;
  EXPECT_NE(set->problem.find("FullCyrSlav-VGA16.psf.gz"), std::string::npos) << set->problem;
}

TEST_F(FontFiles, DamagedFilesAreReportedAndTheGoodOnesStillLoad) {
  std::filesystem::copy_file(FontDirectory + "/FullCyrSlav-VGA16.psf.gz", directory_ / "FullCyrSlav-VGA16.psf.gz");
  write("FullCyrSlav-VGA8.psf.gz", {'h', 'e', 'l', 'l', 'o'});
  // A PSF1 header: two magic bytes, a mode whose bit 0x02 announces a Unicode table, and 14 bytes
  // per glyph. Header and glyphs take 4 + 256 * 14 = 3588 bytes; the 3 left over cannot hold a
  // table for 256 glyphs, each of which needs at least a two-byte end mark. The data is not
  // compressed despite its name, yet the expected message shows that it is read as far as the
  // table.
  std::vector<std::uint8_t> truncated = {0x36, 0x04, 0x02, 14};
  truncated.resize(4 + 256 * 14 + 3, 0);  // glyphs whole, the Unicode table cut short
  write("FullCyrSlav-VGA14.psf.gz", truncated);
  auto set = loadFontSet(directory_.string());
  EXPECT_FALSE(set->vga8.loaded());
  EXPECT_FALSE(set->vga14.loaded());
  EXPECT_TRUE(set->vga16.loaded());
  EXPECT_NE(set->problem.find("FullCyrSlav-VGA8.psf.gz: not a PSF1 font"), std::string::npos) << set->problem;
  EXPECT_NE(set->problem.find("FullCyrSlav-VGA14.psf.gz: the Unicode table ends early"), std::string::npos)
      << set->problem;
}

TEST_F(FontFiles, AFontOfTheWrongHeightIsRefused) {
  // A 16-line font under the 8-line font's name: the height has to be taken from the contents,
  // since the name would let it through.
  std::filesystem::copy_file(FontDirectory + "/FullCyrSlav-VGA16.psf.gz", directory_ / "FullCyrSlav-VGA8.psf.gz");
  auto set = loadFontSet(directory_.string());
  EXPECT_FALSE(set->vga8.loaded());
  EXPECT_NE(set->problem.find("16 pixels high, not 8"), std::string::npos) << set->problem;
}

}  // namespace
}  // namespace stabcrit::platform

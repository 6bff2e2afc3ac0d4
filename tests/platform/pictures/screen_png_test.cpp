// Rendering the text and graphics screens to RGB images and PNG files.
#include "platform/pictures/screen_png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "code_page/code_page.h"
#include "platform/headless/headless_display.h"
#include "platform/machine/machine.h"
#include "platform/machine/screen_picture.h"
#include "platform/pictures/ega_palette.h"
#include "platform/pictures/fonts.h"
#include "platform/pictures/graphics_screen.h"

namespace stabcrit::platform {
namespace {

using TextCells = std::array<std::uint8_t, 25 * 80 * 2>;

// The image is stored row by row from the top, three bytes a pixel with no padding: in a 640 wide
// image, (10, 20) starts at byte (20 * 640 + 10) * 3 = 38430. Nothing here checks the range, so
// the tests assert the image size before they sample it.
Rgb pixelAt(const RgbImage& image, int x, int y) {
  const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

// Six hex digits and the closing zero fit in the 8 bytes. Comparing text makes a failed colour
// readable in the test output.
std::string describe(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

// A font whose glyph for every character is a left half of lit pixels.
Font leftHalfFont() {
  std::array<std::array<std::uint8_t, 32>, 256> rows{};
  // 0xF0 lights x = 0 to 3 and leaves x = 4 to 7 as background, so one sample in each half of a
  // cell shows both of its colours. The space gets this glyph too.
  for (auto& glyph : rows) glyph.fill(0xF0);
  return Font(16, rows);
}

TEST(EgaPalette, TheSixteenStandardColoursHaveTheirCgaValues) {
  const char* expected[16] = {"000000", "0000AA", "00AA00", "00AAAA", "AA0000", "AA00AA", "AA5500", "AAAAAA",
                              "555555", "5555FF", "55FF55", "55FFFF", "FF5555", "FF55FF", "FFFF55", "FFFFFF"};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(describe(standardColour(c)), expected[c]) << "colour " << c;
}

TEST(EgaPalette, DefaultPaletteValuesShowTheStandardColoursOnBothGraphicsScreens) {
  std::array<std::uint8_t, 16> palette = defaultEgaPalette();
  for (int entry = 0; entry < 16; ++entry) {
    EXPECT_EQ(graphicsPixelColour(palette, entry, 350), standardColour(entry)) << "350 lines, entry " << entry;
    EXPECT_EQ(graphicsPixelColour(palette, entry, 200), standardColour(entry)) << "200 lines, entry " << entry;
  }
}

TEST(EgaPalette, OtherValuesShowAsSixtyFourColoursOr200LineCgaColours) {
  struct Case {
    int value;
    const char* at350;
    const char* at200;
  };
  // With 350 lines, bits 0 to 2 add AA to blue, green and red, and bits 3 to 5 add 55 to the same
  // three: 9 is bits 0 and 3, so blue is AA + 55 = FF. With 200 lines bits 3 and 5 are ignored and
  // bit 4 is the intensity of all three, so 9 is plain blue and 16 is dark grey. Value 6 is the
  // exception there: brown instead of dark yellow.
  for (Case c : {Case{9, "0000FF", "0000AA"}, Case{16, "005500", "555555"}, Case{17, "0055AA", "5555FF"},
                 Case{36, "FF0000", "AA0000"}, Case{6, "AAAA00", "AA5500"}, Case{0x2A, "55AA55", "00AA00"}}) {
    EXPECT_EQ(describe(egaPaletteValueRgb(c.value)), c.at350) << "value " << c.value;
    EXPECT_EQ(describe(egaPaletteValueRgb200Lines(c.value)), c.at200) << "value " << c.value;
  }
}

TEST(ScreenPng, TextCellsShowForegroundOnBackgroundWithBlinkingTextVisible) {
  // Each cell is a character byte followed by its attribute: foreground in bits 0 to 3, background
  // in bits 4 to 6, blink in bit 7. Row r and column c, both from 0, start at (r * 80 + c) * 2,
  // which is 3998 for the last cell.
  TextCells cells{};
  for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
  cells[0] = 'A', cells[1] = 0x1E;                                        // yellow on blue
  cells[2] = 'B', cells[3] = 0x9E;                                        // blinking yellow on blue
  cells[4] = 'C', cells[5] = 0xF0;                                        // black on light grey (bit 7 blink)
  cells[(24 * 80 + 79) * 2] = 'Z', cells[(24 * 80 + 79) * 2 + 1] = 0x4F;  // white on red, last cell
  RgbImage image = renderTextScreen(cells, leftHalfFont());
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  struct Case {
    int x, y;
    const char* colour;
  };
  // The samples take the lit and the unlit half of the cells. Those at x = 16 and 23 prove that
  // 0xF0 has background 7, AAAAAA, and not 15. Those at y = 16 lie in an untouched space of the
  // second row, whose left half is lit by the test font in colour 7.
  for (Case c : {Case{0, 0, "FFFF55"}, Case{7, 15, "0000AA"}, Case{8, 3, "FFFF55"}, Case{15, 3, "0000AA"},
                 Case{16, 0, "000000"}, Case{23, 0, "AAAAAA"}, Case{632, 399, "FFFFFF"}, Case{639, 399, "AA0000"},
                 Case{24, 16, "AAAAAA"}, Case{28, 16, "000000"}}) {
    EXPECT_EQ(describe(pixelAt(image, c.x, c.y)), c.colour) << c.x << "," << c.y;
  }
}

TEST(ScreenPng, GraphicsPixelsGoThroughThePalette) {
  GraphicsScreen screen;
  screen.reset(9);
  // Entry 0 is the background, so every pixel that was not drawn turns blue, while entries 6 and
  // 15 keep their default values.
  screen.setPaletteEntry(0, 1);
  screen.point(10, 20, 6);
  screen.point(639, 349, 15);
  RgbImage image = renderGraphicsScreen(screen);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 350);
  EXPECT_EQ(describe(pixelAt(image, 0, 0)), "0000AA");
  EXPECT_EQ(describe(pixelAt(image, 10, 20)), "AA5500");
  EXPECT_EQ(describe(pixelAt(image, 639, 349)), "FFFFFF");
  screen.reset(8);
  // The same value 17 would show as 0055AA on the 350 line screen, so this also checks that the
  // renderer picks the conversion by the height of the screen.
  screen.setPaletteEntry(0, 17);
  // Colour 40 is stored as 40 mod 16 = 8, dark grey.
  screen.point(5, 5, 40);
  image = renderGraphicsScreen(screen);
  ASSERT_EQ(image.height, 200);
  EXPECT_EQ(describe(pixelAt(image, 0, 0)), "5555FF");
  EXPECT_EQ(describe(pixelAt(image, 5, 5)), "555555");
}

// Gives each test a directory named after it, so that tests running side by side do not meet in
// the same files, and removes it with all its contents afterwards.
class PngFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("stabcrit_png_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::filesystem::path directory_;
};

TEST_F(PngFiles, AWrittenImageReadsBackPixelExact) {
  RgbImage image;
  image.width = 3;
  image.height = 2;
  // Two rows of three pixels, 18 bytes. The last two pixels are not among the sixteen standard
  // colours, so a file reduced to those would not read back equal.
  image.rgb = {0x00, 0x00, 0x00, 0xAA, 0x55, 0x00, 0xFF, 0xFF, 0xFF,
               0x55, 0x55, 0xFF, 0x01, 0x02, 0x03, 0xFE, 0x80, 0x7F};
  std::string path = (directory_ / "tiny.png").string();
  ASSERT_TRUE(writePng(image, path));
  RgbImage back;
  ASSERT_TRUE(readPng(path, back));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgb, image.rgb);
}

TEST_F(PngFiles, ARenderedGraphicsScreenSurvivesTheFile) {
  GraphicsScreen screen;
  screen.reset(8);
  screen.box(1, 25, 639, 199, 40);
  screen.line(5, 100, 635, 100, 1);
  RgbImage image = renderGraphicsScreen(screen);
  std::string path = (directory_ / "graph.png").string();
  ASSERT_TRUE(writePng(image, path));
  RgbImage back;
  ASSERT_TRUE(readPng(path, back));
  // Vector comparison includes the length, so all 640 * 200 * 3 = 384000 bytes must come back.
  EXPECT_EQ(back.rgb, image.rgb);
}

TEST_F(PngFiles, AFailedWriteSaysSoAndLeavesTheOldFileAndNoTemporary) {
  std::string path = (directory_ / "keep.png").string();
  { std::ofstream(path) << "old"; }
  // The size is wrong on purpose: 12 bytes are needed and 5 are given. The target is the existing
  // file, which must survive the refusal.
  RgbImage broken;
  broken.width = 2;
  broken.height = 2;
  broken.rgb.resize(5);  // not 2 x 2 x 3
  EXPECT_FALSE(writePng(broken, path));
  RgbImage image{1, 1, {1, 2, 3}};
  // The parent directory does not exist, and writePng must report that instead of creating it.
  EXPECT_FALSE(writePng(image, (directory_ / "missing" / "x.png").string()));
  std::ifstream in(path);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  // Only keep.png may be left. A forgotten temporary, or a "missing" directory made on the way,
  // would raise the count to 2.
  int files = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(directory_)) ++files;
  EXPECT_EQ(files, 1);
  RgbImage ignored;
  EXPECT_FALSE(readPng(path, ignored)) << "not a PNG";
}

// The whole path through the machine: a text screen with a double frame and
// Russian text, rendered with the 8 x 16 font; written to a file for a look
// when STABCRIT_PNG_OUT names a directory.
TEST(ScreenPng, TheMachineTextScreenRendersWithTheSixteenLineFont) {
  Machine machine(std::make_unique<HeadlessDisplay>());
  machine.color(14, 1, 6);
  machine.cls();
  machine.locate(5, 10);
  // The conversion gives one byte for each character, and so one cell. In UTF-8 a Russian letter
  // takes two bytes and the frame would no longer line up.
  machine.print(utf8ToCp866("╔════════════════════╗"));
  machine.locate(6, 10);
  machine.print(utf8ToCp866("║ [ МЕНЮ Функция ]   ║"));
  machine.locate(7, 10);
  machine.print(utf8ToCp866("╚════════════════════╝"));
  RgbImage image = renderScreen(machine);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  const Font& font = machine.fonts().vga16;
  // Asserted before the loop because the expected pixels are read from this same font.
  ASSERT_TRUE(font.loaded());
  // Every pixel of the cell of "М" (row 6, column 14) is the glyph in yellow on blue.
  std::uint8_t em = machine.charAt(6, 14);
  EXPECT_EQ(em, static_cast<std::uint8_t>(utf8ToCp866("М")[0]));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool lit = font.row(em, y) & (0x80 >> x);
      // Rows and columns count from 1, so column 14 starts at x = 13 * 8 = 104 and row 6 at y = 5
      // * 16 = 80.
      EXPECT_EQ(describe(pixelAt(image, 13 * 8 + x, 5 * 16 + y)), lit ? "FFFF55" : "0000AA") << x << "," << y;
    }
  }
  // Without the variable nothing is written. The directory it names must already exist, since
  // writePng fails on a missing one.
  if (const char* out = std::getenv("STABCRIT_PNG_OUT")) {
    EXPECT_TRUE(writePng(image, std::string(out) + "/text_screen.png"));
  }
}

TEST(ScreenPng, TheMachineGraphicsScreenRendersAt640By350) {
  Machine machine(std::make_unique<HeadlessDisplay>());
  machine.screen(9);
  machine.box(70, 80, 500, 300, 14);
  // Moves the cursor to where the glyph starts without leaving a visible pixel. The first stroke,
  // u11, then reaches (95, 94), which is sampled below.
  machine.pset(95, 105, 0);
  machine.draw("c14 u11 d2 e2 r4 f2 d4 g1 d1 g1 d7 f2 r2 e2");
  // Printing replaces whole cells, so the text must keep clear of the glyph: column 15 starts at x
  // = 14 * 8 = 112, and the glyph ends at x = 95 + 12 = 107.
  machine.locate(8, 15);
  machine.color(14);
  machine.print(utf8ToCp866("1(  ) - cоответственно H1(x)"));
  RgbImage image = renderScreen(machine);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 350);
  EXPECT_EQ(describe(pixelAt(image, 70, 80)), "FFFF55");
  EXPECT_EQ(describe(pixelAt(image, 95, 94)), "FFFF55");
  // A point inside the box is still black, so the box is an outline and not filled.
  EXPECT_EQ(describe(pixelAt(image, 300, 200)), "000000");
  if (const char* out = std::getenv("STABCRIT_PNG_OUT")) {
    EXPECT_TRUE(writePng(image, std::string(out) + "/legend_screen.png"));
  }
}

}  // namespace
}  // namespace stabcrit::platform

/*
 * Checks TerminalWriter by feeding the bytes it produces into an emulated terminal and comparing
 * the resulting cells with the wanted ones, and in some tests by comparing the bytes themselves.
 * The usual path is a CellGrid wrapped by frameOf, turned into bytes by update, parsed by
 * EmulatedTerminal and compared by expectShows. Writer and emulator both keep state between
 * updates, so bytes must be fed in the order they were produced. Tests clear the output string
 * between updates when they want only the newest bytes.
 */
#include "platform/terminal/terminal_writer.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <vterm.h>

#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "platform/pictures/ega_palette.h"

namespace stabcrit::platform {
namespace {

// A terminal emulator (libvterm) that the writer's bytes are fed into, so the
// tests compare what a terminal would show with the cells that were wanted.
class EmulatedTerminal {
 public:
  // libvterm keeps the addresses of callbacks_ and of this object, so an EmulatedTerminal must
  // stay where it was built.
  EmulatedTerminal(int rows, int columns) : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    callbacks_.settermprop = &EmulatedTerminal::setTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // The reset comes after the callbacks are registered, so that cursor properties it sets reach
    // setTermProp.
    vterm_screen_reset(screen_, 1);
  }

  // The parser keeps its state between calls, so a screen may be built up over several feeds.
  void feed(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }

  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    return c;
  }

  VTermPos cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return pos;
  }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }

  // Colour of a cell as RGB, whether it was sent as RGB or as an ANSI index.
  Rgb rgb(VTermColor colour) const {
    // The conversion rewrites the colour in place. The parameter is a copy, so the caller can
    // still ask whether its own value was indexed or RGB.
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  }

  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  // A static function because libvterm takes a plain C callback; the object comes back through the
  // user pointer given at registration. Properties other than the two cursor ones are accepted and
  // ignored.
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<EmulatedTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
    return 1;
  }

  int rows_;
  int columns_;
  // Owns the emulator and frees it with vterm_free. screen_ belongs to it and is not freed
  // separately.
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
  // Value-initialised so that the callbacks not set in the constructor are null rather than
  // garbage.
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
};

// libvterm shows the 16 ANSI colours in its own palette; map them back to the
// PC colour numbers to compare.
int pcColourOfAnsiIndex(int index) {
  // ANSI numbers have red in bit 0 and blue in bit 2, PC numbers the reverse, so these two bits
  // swap while green and the brightness bit stay. ANSI 1 (red) becomes 4, and ANSI 12 (bright
  // blue, 8 + 4) becomes 9.
  int low = index & 7;
  return (index & 8) | ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
}

std::string describe(const TerminalCell& c) {
  std::ostringstream s;
  // The colours are cast to int because 8-bit values would be streamed as characters, and std::dec
  // ends the hexadecimal used for the code point.
  s << "U+" << std::hex << static_cast<unsigned>(c.ch) << std::dec << " fg " << int(c.foreground) << " bg "
    << int(c.background) << (c.blink ? " blink" : "");
  return s.str();
}

// Checks that the emulated terminal shows `wanted` (cells not under a picture).
void expectShows(const EmulatedTerminal& term, const CellGrid& wanted, ColourDepth depth, const std::string& what) {
  // Both loops stop after five mismatches, so a wholly wrong 25 by 80 screen gives five messages
  // instead of 2000.
  int mismatches = 0;
  for (int row = 0; row < wanted.rows && mismatches < 5; ++row) {
    for (int column = 0; column < wanted.columns && mismatches < 5; ++column) {
      const TerminalCell& w = wanted.at(row, column);
      // What shows under a picture is not the text's concern, so these cells may hold anything.
      if (w.underPicture) continue;
      VTermScreenCell got = term.cell(row, column);
      std::ostringstream where;
      where << what << ": cell " << row << "," << column << " wanted " << describe(w);
      // A cell that was never written or was erased holds 0 in libvterm, not U+0020, so a wanted
      // space matches only if a space was really sent.
      bool ok = got.chars[0] == w.ch && bool(got.attrs.blink) == w.blink;
      if (depth == ColourDepth::TrueColour) {
        // The kind of colour is tested before its value: an indexed colour that happens to look
        // right still fails at this depth.
        ok = ok && VTERM_COLOR_IS_RGB(&got.fg) && VTERM_COLOR_IS_RGB(&got.bg) &&
             term.rgb(got.fg) == standardColour(w.foreground) && term.rgb(got.bg) == standardColour(w.background);
      } else {
        // VTermColor is a union, so the index may be read only once the colour is known to be
        // indexed.
        ok = ok && VTERM_COLOR_IS_INDEXED(&got.fg) && VTERM_COLOR_IS_INDEXED(&got.bg) &&
             pcColourOfAnsiIndex(got.fg.indexed.idx) == w.foreground &&
             pcColourOfAnsiIndex(got.bg.indexed.idx) == w.background;
      }
      if (!ok) {
        ++mismatches;
        // A non-fatal failure, so the scan goes on and shows whether neighbouring cells are wrong
        // too.
        ADD_FAILURE() << where.str() << ", got U+" << std::hex << got.chars[0] << std::dec
                      << (VTERM_COLOR_IS_INDEXED(&got.fg) ? " indexed fg " + std::to_string(got.fg.indexed.idx) : "")
                      << (VTERM_COLOR_IS_INDEXED(&got.bg) ? " indexed bg " + std::to_string(got.bg.indexed.idx) : "")
                      << (got.attrs.blink ? " blink" : "");
      }
    }
  }
}

// A screen of every colour pair, Cyrillic, box drawing and blinking cells.
CellGrid colourfulGrid(int rows, int columns) {
  static const std::u32string text = U"Найти критический параметр ╔═╗║░▒▓█▀▄▌▐☺♥→ abc 123 ЁёЯя";
  CellGrid grid(rows, columns);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      TerminalCell& c = grid.at(row, column);
      // Each row starts seven characters further into the text, so rows differ: row 1 begins at
      // text[7]. The remainder wraps round at the end of the text.
      c.ch = text[static_cast<std::size_t>(row * 7 + column) % text.size()];
      // The foreground changes at each column and the background only every fifth, with a shift of
      // three per row. Row 2, column 10 gets foreground 12 and background 6 + 2 = 8.
      c.foreground = static_cast<std::uint8_t>((row + column) % 16);
      c.background = static_cast<std::uint8_t>((row * 3 + column / 5) % 16);
      c.blink = (row + column) % 11 == 0;
    }
  }
  return grid;
}

// Takes the grid by value, so a test can pass its own grid, go on changing it and compare against
// it later. Tests that give no cursor rely on the default one being hidden.
TerminalFrame frameOf(CellGrid grid, TerminalCursor cursor = {}) { return TerminalFrame{std::move(grid), cursor}; }

// The parameter is the colour depth; each TEST_P below runs once for each depth in the
// instantiation.
class TerminalWriterTest : public ::testing::TestWithParam<ColourDepth> {};

TEST_P(TerminalWriterTest, FirstUpdatePaintsEveryCellAsWanted) {
  EmulatedTerminal term(25, 80);
  TerminalWriter writer(GetParam());
  CellGrid grid = colourfulGrid(25, 80);
  std::string out;
  writer.update(frameOf(grid), out);
  term.feed(out);
  expectShows(term, grid, GetParam(), "first paint");
}

TEST_P(TerminalWriterTest, SuccessiveChangesKeepTheTerminalEqualToTheWantedCells) {
  // A fixed seed makes a failing round repeatable. The generator is not reseeded for the second
  // screen size, which therefore gets different changes.
  std::mt19937 random(12345);
  for (auto [rows, columns] : {std::pair{25, 80}, std::pair{30, 100}}) {
    EmulatedTerminal term(rows, columns);
    TerminalWriter writer(GetParam());
    CellGrid grid = colourfulGrid(rows, columns);
    std::string out;
    writer.update(frameOf(grid), out);
    term.feed(out);
    const std::u32string letters = U"ОКНОwindow─│┼ ";
    for (int round = 0; round < 60; ++round) {
      const int changes = 1 + static_cast<int>(random() % 40);
      for (int i = 0; i < changes; ++i) {
        // Runs of changed cells of random length, often ending at the last column.
        int row = static_cast<int>(random() % rows);
        int column = static_cast<int>(random() % columns);
        int length = 1 + static_cast<int>(random() % 12);
        // About one run in four is moved to end exactly at the last column: with 80 columns and
        // length 12 it covers columns 68 to 79.
        if (random() % 4 == 0) column = std::max(0, columns - length);
        // A run that would pass the edge is cut off: column 75 with length 12 changes only columns
        // 75 to 79.
        for (int c = column; c < std::min(columns, column + length); ++c) {
          TerminalCell& cell = grid.at(row, c);
          // Each cell has just one property altered, so characters, colours and blink change
          // independently within a run. The new value may equal the old one, which leaves
          // unchanged cells inside runs.
          switch (random() % 4) {
            case 0: cell.ch = letters[random() % letters.size()]; break;
            case 1: cell.foreground = static_cast<std::uint8_t>(random() % 16); break;
            case 2: cell.background = static_cast<std::uint8_t>(random() % 16); break;
            default: cell.blink = !cell.blink; break;
          }
        }
      }
      TerminalCursor cursor{random() % 2 == 0, static_cast<int>(random() % rows), static_cast<int>(random() % columns),
                            random() % 2 ? CursorShape::Block : CursorShape::Underline};
      // Only the difference from the previous round is fed to the same emulator, so a mistake in
      // the writer's idea of the screen shows up in later rounds.
      out.clear();
      writer.update(frameOf(grid, cursor), out);
      term.feed(out);
      expectShows(term, grid, GetParam(), "round " + std::to_string(round) + " of " + std::to_string(columns));
      // The position is compared only for a visible cursor, since the writer need not move a
      // hidden one to its wanted place.
      if (cursor.visible) {
        EXPECT_EQ(term.cursor().row, cursor.row) << "round " << round;
        EXPECT_EQ(term.cursor().col, cursor.column) << "round " << round;
      }
      EXPECT_EQ(term.cursorVisible(), cursor.visible) << "round " << round;
      // Later rounds build on this screen, so after a failure they would only repeat it.
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothColourDepths, TerminalWriterTest,
                         ::testing::Values(ColourDepth::Ansi16, ColourDepth::TrueColour));

// A terminal of a single-byte set, as a UTF-8 emulator behind a converter
// (luit's way) shows what the writer sends.
std::string toUtf8From(const char* set, const std::string& bytes) {
  iconv_t convert = iconv_open("UTF-8", set);
  // Each input byte stands for one character and UTF-8 needs at most four bytes for it, so the
  // output cannot run out of room.
  std::string out(bytes.size() * 4, '\0');
  // iconv takes a non-const input pointer although it only reads the text.
  char* in = const_cast<char*>(bytes.data());
  char* to = out.data();
  std::size_t inLeft = bytes.size(), outLeft = out.size();
  EXPECT_NE(iconv(convert, &in, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1)) << set;
  iconv_close(convert);
  // outLeft is the unused room: 10 bytes in give 40 of room, and if 28 are left the result is 12
  // bytes long.
  out.resize(out.size() - outLeft);
  return out;
}

// The cells as a terminal of that set shows them: each character itself
// where the set has it, its look-alike where it does not.
CellGrid shownIn(const TerminalCharset& charset, CellGrid grid) {
  // Only characters are replaced; colours and blink must come through unchanged whatever the set.
  for (TerminalCell& cell : grid.cells)
    if (!charset.byteOf(cell.ch)) cell.ch = lookAlike(cell.ch);
  return grid;
}

TEST(TerminalWriter, ATerminalOfASingleByteSetShowsTheCellsInItsCharacters) {
  std::mt19937 random(99);
  for (const char* set : {"KOI8-R", "CP1251"}) {
    // The result is dereferenced at once, so each name in the list must be one that singleByte
    // accepts.
    const TerminalCharset charset = *TerminalCharset::singleByte(set);
    EmulatedTerminal term(25, 80);
    TerminalWriter writer(ColourDepth::Ansi16, {}, charset);
    CellGrid grid = colourfulGrid(25, 80);
    std::string out;
    writer.update(frameOf(grid), out);
    // Escape sequences are ASCII, which both sets share with UTF-8, so the conversion alters only
    // the text between them.
    term.feed(toUtf8From(set, out));
    expectShows(term, shownIn(charset, grid), ColourDepth::Ansi16, std::string(set) + " first paint");
    // Changes in short runs, where the writer writes cells over again to move.
    const std::u32string letters = U"Окно╔═╗ ";
    for (int round = 0; round < 30 && !HasFailure(); ++round) {
      for (int i = 0; i < 10; ++i) {
        TerminalCell& cell = grid.at(static_cast<int>(random() % 25), static_cast<int>(random() % 80));
        cell.ch = letters[random() % letters.size()];
      }
      out.clear();
      writer.update(frameOf(grid), out);
      term.feed(toUtf8From(set, out));
      expectShows(term, shownIn(charset, grid), ColourDepth::Ansi16,
                  std::string(set) + " round " + std::to_string(round));
    }
  }
}

// The frame has a visible cursor with a position and shape, so this also shows that an unchanged
// cursor is not sent again.
TEST(TerminalWriter, SendsNothingWhenNothingChanged) {
  TerminalWriter writer(ColourDepth::TrueColour);
  TerminalFrame frame = frameOf(colourfulGrid(25, 80), TerminalCursor{true, 3, 4, CursorShape::Underline});
  std::string out;
  writer.update(frame, out);
  out.clear();
  writer.update(frame, out);
  EXPECT_EQ(out, "");
}

// What one update sends after the first paint: each step changes some cells
// of a uniform screen (the cursor hidden) and gives the bytes it must cost.
struct CellChange {
  // Rows and columns count from 0 here but from 1 in the expected escape sequences: row 10, column
  // 20 is reached by "11;21H".
  int row;
  int column;
  TerminalCell cell;
};
// Steps of a case build on each other: the grid, the colours in force and the cursor position
// carry over from one to the next.
struct UpdateStep {
  std::vector<CellChange> changes;
  std::string bytes;
};
struct UpdateCase {
  const char* what;
  ColourDepth depth;
  TerminalCell fill;
  std::vector<UpdateStep> steps;
};

TEST(TerminalWriter, EachUpdateSendsOnlyWhatItMust) {
  const UpdateCase cases[] = {
      {"one changed character in the current colours is a move and the character",
       ColourDepth::TrueColour,
       {U' ', 14, 1, false},
       {{{{10, 20, {U'Ж', 14, 1, false}}}, "\x1b[11;21H\xD0\x96"}}},
      {"a colour change sends only the parameter that changed (red: ANSI 31, brown background: 43)",
       ColourDepth::Ansi16,
       {U' ', 14, 1, false},
       {{{{0, 5, {U' ', 4, 1, false}}, {0, 6, {U' ', 4, 6, false}}}, "\x1b[1;6H\x1b[31m \x1b[43m "}}},
      {"a short unchanged gap is written over instead of moving the cursor",
       ColourDepth::Ansi16,
       {U'.', 7, 0, false},
       {{{{2, 10, {U'a', 7, 0, false}}, {2, 12, {U'b', 7, 0, false}}}, "\x1b[3;11Ha.b"}}},
      {"blink is SGR 5 and ends with SGR 25; the cursor stood after that cell",
       ColourDepth::Ansi16,
       {U'x', 7, 0, false},
       {{{{0, 0, {U'x', 7, 0, true}}}, "\x1b[H\x1b[5mx"}, {{{0, 0, {U'x', 7, 0, false}}}, "\r\x1b[25mx"}}},
      // After the last column the terminal waits to wrap: a relative move from
      // there lands one cell off on some terminals, so the next move is absolute.
      {"after the last column the next move on that row is absolute",
       ColourDepth::Ansi16,
       {U'.', 7, 0, false},
       {{{{5, 79, {U'a', 7, 0, false}}}, "\x1b[6;80Ha"}, {{{5, 70, {U'b', 7, 0, false}}}, "\x1b[6;71Hb"}}},
  };
  for (const UpdateCase& c : cases) {
    TerminalWriter writer(c.depth);
    CellGrid grid(25, 80, c.fill);
    std::string out;
    // The first paint leaves the fill's colours in force, which is why a step that keeps them
    // expects no colour sequence. Its bytes are dropped by the clear before the first step.
    writer.update(frameOf(grid), out);
    for (std::size_t step = 0; step < c.steps.size(); ++step) {
      for (const CellChange& change : c.steps[step].changes) grid.at(change.row, change.column) = change.cell;
      out.clear();
      writer.update(frameOf(grid), out);
      EXPECT_EQ(out, c.steps[step].bytes) << c.what << ", step " << step + 1;
    }
  }
}

// The same on a terminal: the cursor placed on a row just written to its last
// column stands where it was wanted, and so does the next cell written there.
TEST(TerminalWriter, AfterTheLastColumnTheCursorAndTheNextCellLandWhereWanted) {
  EmulatedTerminal term(25, 80);
  TerminalWriter writer(ColourDepth::Ansi16);
  CellGrid grid(25, 80, TerminalCell{U'.', 7, 0, false});
  std::string out;
  writer.update(frameOf(grid), out);
  grid.at(5, 79).ch = U'a';
  // The output is not cleared first, so the first paint and this change reach the terminal
  // together in the single feed below.
  writer.update(frameOf(grid, TerminalCursor{true, 5, 70, CursorShape::Underline}), out);
  term.feed(out);
  EXPECT_EQ(term.cursor().row, 5);
  EXPECT_EQ(term.cursor().col, 70);

  grid.at(7, 79).ch = U'b';
  out.clear();
  writer.update(frameOf(grid), out);  // the cursor hidden: nothing moves it back
  // This cell is on the row whose last column was just written, so the move to it starts from the
  // state in which the terminal waits to wrap.
  grid.at(7, 60).ch = U'c';
  writer.update(frameOf(grid), out);
  term.feed(out);
  expectShows(term, grid, ColourDepth::Ansi16, "after the last column");
}

TEST(TerminalWriter, CellsUnderAPictureAreLeftAloneAndRepaintedAfterwards) {
  EmulatedTerminal term(25, 80);
  TerminalWriter writer(ColourDepth::TrueColour);
  CellGrid text = colourfulGrid(25, 80);
  std::string out;
  writer.update(frameOf(text), out);
  term.feed(out);

  CellGrid picture = text;
  for (auto& cell : picture.cells) cell.underPicture = true;
  // The new cell is built without underPicture, so it counts as text again in the middle of a grid
  // otherwise covered.
  picture.at(24, 79) = TerminalCell{U'B', 6, 6, false};  // one border cell stays text
  out.clear();
  writer.update(frameOf(picture), out);
  // H ends an absolute cursor move, so finding the same first and last H means there was no second
  // move.
  EXPECT_EQ(out.find("H"), out.rfind("H")) << "only the one text cell is written: " << out;

  // Something else (a picture) overwrote the terminal meanwhile.
  term.feed("\x1b[H\x1b[2J");
  // The writer's remembered cursor position no longer holds, and a relative move from it would put
  // text in the wrong place.
  writer.forgetCursor();
  out.clear();
  // These cells equal those painted before the picture, yet they must be sent again because the
  // picture replaced them on the terminal.
  writer.update(frameOf(text), out);
  term.feed(out);
  expectShows(term, text, ColourDepth::TrueColour, "after the picture");
}

TEST(TerminalWriter, ANewSizeClearsAndRepaintsEverything) {
  TerminalWriter writer(ColourDepth::Ansi16);
  std::string out;
  writer.update(frameOf(colourfulGrid(25, 80)), out);
  // A fresh emulator of the new size gets only the second update, so each cell checked must come
  // from those bytes and none from the smaller screen.
  EmulatedTerminal term(40, 120);
  CellGrid larger = colourfulGrid(40, 120);
  out.clear();
  writer.update(frameOf(larger), out);
  term.feed(out);
  expectShows(term, larger, ColourDepth::Ansi16, "after resize");
}

TEST(TerminalWriter, CursorShapeAndVisibilityUseTheTerminalsStrings) {
  // Readable markers replace real control strings, so the output shows which one was sent and in
  // what order.
  CursorControls controls{"<hide>", "<show>", "<block>", "<underline>"};
  TerminalWriter writer(ColourDepth::Ansi16, controls);
  CellGrid grid(25, 80);
  std::string out;
  writer.update(frameOf(grid, {true, 0, 0, CursorShape::Underline}), out);
  // A search rather than an exact match, because the first update also carries the whole first
  // paint. The shape is set before the cursor is shown.
  EXPECT_NE(out.find("<underline><show>"), std::string::npos) << out;
  out.clear();
  writer.update(frameOf(grid, {true, 0, 0, CursorShape::Block}), out);
  EXPECT_EQ(out, "<block>");
  out.clear();
  writer.update(frameOf(grid, {false, 0, 0, CursorShape::Block}), out);
  EXPECT_EQ(out, "<hide>");
  out.clear();
  // Moving a hidden cursor changes nothing visible, so it must cost no bytes.
  writer.update(frameOf(grid, {false, 5, 5, CursorShape::Block}), out);
  EXPECT_EQ(out, "");
}

TEST(TerminalWriter, ControlCharactersAreNeverSent) {
  EmulatedTerminal term(25, 80);
  TerminalWriter writer(ColourDepth::Ansi16);
  CellGrid grid(25, 80);
  // Sent raw, ESC and U+009B (the one-character CSI) would begin a control sequence and a newline
  // would move the cursor, spoiling the cells after them.
  grid.at(0, 0).ch = U'\x1b';
  grid.at(0, 1).ch = U'\n';
  grid.at(0, 2).ch = U'\x9b';
  std::string out;
  writer.update(frameOf(grid), out);
  term.feed(out);
  EXPECT_EQ(term.cell(0, 0).chars[0], U'?');
  EXPECT_EQ(term.cell(0, 1).chars[0], U'?');
  EXPECT_EQ(term.cell(0, 2).chars[0], U'?');
  // The neighbour still shows its space, so each replaced character took exactly one cell and
  // swallowed nothing after it.
  EXPECT_EQ(term.cell(0, 3).chars[0], U' ');
}

}  // namespace
}  // namespace stabcrit::platform

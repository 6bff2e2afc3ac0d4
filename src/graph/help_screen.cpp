/*
 * Shows the legend in graphics mode and then brings the text screen back. HelpKeyHandler opens a
 * window before ShowLegend changes the screen mode, and closes it only after the return to text
 * mode, because the window holds the text cells to restore. Within the legend each glyph needs a
 * start point set first, since the glyph strings are moves relative to the current point.
 */
#include "graph/help_screen.h"

#include <array>

#include "code_page/code_page.h"
#include "input/wait_for_esc.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::graph {
namespace {

constexpr int Background = 0, Green = 2, Brown = 6, Yellow = 14, Blue = 1;

// DRAW strings: c14 sets the colour, u, d, l and r move straight, e, f, g and h move diagonally,
// and b makes the next move without drawing.
constexpr const char* EtaGlyph = "c14 u11 d2 e2 r4 f2 d4 g1 d1 g1 d7 f2 r2 e2";
constexpr const char* PhiGlyph = "c14 br5 u15 e2 r3 f2 d4 g3 l7 h2 u4 e2";
constexpr const char* NuGlyph = "c14 br7 u3 l1 u3 l1 u3 l2 u2 l2 u2 br8 bu3 d2 r1 d2 r1 d4 g1 d2 g1";

// Here y is a pixel row for the glyph and row a text row for the words beside it, so the two must
// be changed together. A text row in mode 9 is 14 pixels high: row 8 covers pixels 98 to 111.
struct LegendLine {
  int y;
  int glyph;
  int row;
  const char* index;
  const char* description;  // starts with a Latin "c", the rest Cyrillic
};

constexpr std::array<LegendLine, 6> LegendLines{{
    {105, 1, 8, "1(  )", " - cоответственно H1(x)"},
    {135, 1, 10, "2(  )", " - cоответственно H2(x)"},
    {165, 2, 12, "1(  )", " - cоответственно F1(x)"},
    {195, 2, 14, "2(  )", " - cоответственно F2(x)"},
    {225, 2, 16, "3(  )", " - cоответственно F3(x)"},
    {255, 2, 18, "4(  )", " - cоответственно F4(x)"},
}};

// Setting a point in the background colour is how the glyphs get their start.
void placeGraphicsCursor(platform::Machine& machine, int x, int y) { machine.pset(x, y, Background); }

void printIn(platform::Machine& machine, int colour, const char* utf8, bool lineEnd) {
  machine.color(colour);
  machine.print(platform::utf8ToCp866(utf8), lineEnd);
}

}  // namespace

void DrawGlyph(platform::Machine& machine, float kind) {
  // Comparing a float exactly works here because the whole numbers 1, 2 and 3 are held without
  // rounding.
  if (kind == 1) machine.draw(EtaGlyph);
  if (kind == 2) machine.draw(PhiGlyph);
  if (kind == 3) machine.draw(NuGlyph);
}

void OpenHelpWindow(toolbox::WindowStack& windows) {
  constexpr int Growing = 1;
  windows.WOPEN(1, 1, 23, 79, toolbox::COLORATTR(7, Blue), 2, 2, Growing);
}

void ShowLegend(platform::Machine& machine) {
  machine.screen(9);
  for (const LegendLine& line : LegendLines) {
    placeGraphicsCursor(machine, 95, line.y);
    DrawGlyph(machine, static_cast<float>(line.glyph));
    machine.locate(line.row, 15);
    printIn(machine, Yellow, line.index, false);
    printIn(machine, Brown, line.description, true);
  }

  placeGraphicsCursor(machine, 110, 280);
  DrawGlyph(machine, 3);
  machine.locate(20, 17);
  printIn(machine, Brown, "- cоответственно  ", false);
  printIn(machine, Yellow, "x", true);

  machine.box(70, 80, 500, 300, Yellow);
  machine.box(68, 78, 502, 302, Yellow);

  machine.locate(22, 25);
  printIn(machine, Green, "[ Для выхода - Esc ]", true);

  // One nu between the parentheses of each index text.
  for (int y = 110; y <= 270; y += 28) {
    // The loop runs for y = 110, 138, 166, 194, 222 and 250, once for each legend line; 28 pixels
    // are two text rows. The index text starts at pixel 112, so x = 130 falls in the two blanks
    // after the parenthesis.
    placeGraphicsCursor(machine, 130, y);
    DrawGlyph(machine, 3);
  }
}

void HelpKeyHandler(platform::Machine& machine, toolbox::WindowStack& windows) {
  machine.hideSoftKeyLine();
  OpenHelpWindow(windows);
  ShowLegend(machine);
  input::WaitForEsc(machine);
  machine.screen(0);
  windows.WCLOSE();
  machine.color(Yellow, Blue, Brown);
  machine.showSoftKeyLine();
  machine.color(Yellow, Blue);
}

}  // namespace stabcrit::graph

/*
 * Draws the samples of a finished search and finds the sign changes among them. ShowResults takes
 * extents and scales from the samples, runs the bracket search into `roots`, and only then draws
 * bars and labels. The samples are a span over the array in `variables`, not a copy, so the
 * clipping done while drawing the bars changes the caller's data.
 */
#include "graph/results_screen.h"

#include <algorithm>
#include <span>

#include "code_page/code_page.h"
#include "input/wait_for_esc.h"

namespace stabcrit::graph {
namespace {

constexpr int GraphicsMode = 8;  // 640 x 200, 16 colours
constexpr int FrameColour = 40;  // dark grey on this screen
constexpr int AxisColour = 1;    // blue
constexpr int BarColour = 2;     // green
constexpr int HintColour = 26;   // light green on this screen
constexpr int FunctionTextColour = 1;
constexpr int OwnFunctionItem = 6;

// The frame starts at pixel row 25, which leaves the first three text rows, 8 pixels each, free;
// the function text goes on row 2.
void drawFrameAndAxes(platform::Machine& machine) {
  machine.box(1, 25, 639, 199, FrameColour);
  machine.line(5, 33, 5, 195, AxisColour);
  machine.line(5, 100, 635, 100, AxisColour);
}

void drawBars(platform::Machine& machine, std::span<float> samples, const search::GraphScales& scales) {
  for (const search::BarLine& bar : search::clipAndPlaceBars(samples, scales)) {
    machine.line(bar.x, search::AxisRow, bar.x, bar.yEnd, BarColour);
  }
}

void printAt(platform::Machine& machine, int row, int column, std::string_view text) {
  machine.locate(row, column);
  machine.print(text, false);
}

void printBracketLabels(platform::Machine& machine, const search::RootTables& roots, float xScale) {
  for (const search::BracketLabel& label : search::bracketLabels(roots, xScale)) {
    machine.color(label.colour);
    // The two ends stand one above the other, and the hint on the screen tells the user to enter
    // them as the new Xmin and Xmax.
    printAt(machine, label.row, label.column, label.lowText);
    printAt(machine, label.row + 1, label.column, label.highText);
  }
}

void printHints(platform::Machine& machine) {
  machine.color(HintColour);
  printAt(machine, 21, 5, platform::utf8ToCp866(" Для уточнения значения корня введите в качестве Xmin и"));
  printAt(machine, 22, 5, platform::utf8ToCp866(" Xmax значения напечатанные под корнем и уменьшите шаг"));
  machine.color(FrameColour, std::nullopt, FrameColour);
  printAt(machine, 24, 10, platform::utf8ToCp866("[ Выход - Esc ]"));
}

void printFunctionText(platform::Machine& machine, const state::ProgramVariables& variables) {
  machine.color(FunctionTextColour);
  // The colour is set before this test, so it is the current one afterwards even when no text is
  // printed.
  if (variables.FunctionText.empty() || variables.MenuChoice != OwnFunctionItem) return;
  machine.locate(2, 1);
  machine.print(variables.FunctionText, true);
}

}  // namespace

ResultsScales ShowResults(platform::Machine& machine, state::ProgramVariables& variables, search::RootTables& roots) {
  // Keeps the span inside SampleValues: a negative count becomes 0 and one above the capacity
  // becomes the capacity.
  const int count = std::clamp<int>(variables.SampleCount, 0, state::SampleCapacity);
  const std::span<float> samples(variables.SampleValues.data(), static_cast<std::size_t>(count));

  machine.screen(GraphicsMode);
  drawFrameAndAxes(machine);
  ResultsScales result;
  result.extents = search::graphExtents(samples);
  result.scales = search::graphScales(count, result.extents);
  // Has to come before drawBars, which clips in place: a sample of 75 would already read 40
  // afterwards.
  search::bracketSearch(samples, variables.Step, variables.Xmin, roots);
  drawBars(machine, samples, result.scales);
  // Uses the same XScale as the bars, so that the labels stand under the places they belong to.
  printBracketLabels(machine, roots, result.scales.XScale);
  printHints(machine);
  printFunctionText(machine, variables);
  input::WaitForEsc(machine);
  machine.screen(0);
  return result;
}

}  // namespace stabcrit::graph

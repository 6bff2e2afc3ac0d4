#pragma once
// The F1 help screen: a legend of the Greek letters that stand for the special
// functions (eta for H1, H2, phi for F1..F4, nu for the argument x), drawn
// with turtle drawing on the 640 x 350 screen inside a window that keeps the
// text screen under it.
#include "platform/machine/machine.h"
#include "toolbox/window_stack.h"

namespace stabcrit::graph {

// The trap handler of F1: the legend until Esc, then the text screen as it
// was, the soft-key line shown and the colours yellow on blue.
void HelpKeyHandler(platform::Machine& machine, toolbox::WindowStack& windows);

// The full-screen window (growing from its centre) whose saved cells bring the
// text screen back after the graphics mode.
void OpenHelpWindow(toolbox::WindowStack& windows);

// Switches to screen mode 9 and draws the legend; returns at once.
void ShowLegend(platform::Machine& machine);

// Draws glyph 1 (eta), 2 (phi) or 3 (nu) from the graphics cursor; any other
// kind draws nothing.
void DrawGlyph(platform::Machine& machine, float kind);

}  // namespace stabcrit::graph

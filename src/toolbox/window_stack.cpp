/*
 * Keeps a stack of text windows on the screen. Opening one copies the cells under it and its
 * shadow into a slot of the shared save buffer, then draws the frame and the shadow. Closing works
 * out the same rectangle from the stored record and copies the slot back. Slots follow one
 * another: opening a window also stores where the next slot begins. Windows therefore close in
 * reverse order of opening, and titles and centred text go to the newest one.
 */
#include "toolbox/window_stack.h"

#include <algorithm>
#include <string>

#include "platform/basic/basic_error.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::toolbox {
namespace {

// Any value other than these two means no shadow, and then the saved area is the window alone.
constexpr int ShadowLeft = 1;
constexpr int ShadowRight = 2;
constexpr int ShadowAttr = 0;  // black on black
constexpr int Blank = 32;

// The eight frame characters of a style, in CP866.
struct FrameChars {
  // The order matters: the rows of FrameStyles fill these members by position.
  std::uint8_t topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight;
};

constexpr FrameChars FrameStyles[5] = {
    {218, 196, 191, 179, 179, 192, 196, 217},  // 1 single
    {201, 205, 187, 186, 186, 200, 205, 188},  // 2 double
    {214, 196, 183, 186, 186, 211, 196, 189},  // 3 double sides, single top and bottom
    {213, 205, 184, 179, 179, 212, 205, 190},  // 4 single sides, double top and bottom
    {17, 205, 187, 186, 186, 200, 205, 188},   // 5 double with a marker in the top-left corner
};

// The screen area a window covers together with its shadow.
struct Rectangle {
  int row, col, rows, cols;
};

// WOPEN and WCLOSE both use this, so cells go back exactly where they came from. A window at row
// 3, column 30, size 11 by 22, with shadow 2 gives row 3, column 30, 12 rows by 24 columns.
Rectangle savedRectangle(int row, int col, int height, int width, int shadow) {
  if (shadow == ShadowLeft) return {row, col - 2, height + 1, width + 2};
  if (shadow == ShadowRight) return {row, col, height + 1, width + 2};
  return {row, col, height, width};
}

// Cells the rectangle holds in the save buffer (none for a degenerate one).
long savedCells(const Rectangle& r) { return r.rows > 0 && r.cols > 0 ? static_cast<long>(r.rows) * r.cols : 0; }

// Draws a two-column strip beside the window, starting one row down, and a one-row strip beneath
// it, shifted two columns. For a window at row 7, column 5, size 11 by 70, shadow 2 fills rows 8
// to 17 of columns 75 and 76, then row 18 from column 7 to 76. Both strips lie inside
// savedRectangle.
void drawShadow(platform::Machine& machine, int row, int col, int height, int width, int shadow) {
  if (shadow == ShadowLeft) {
    QFILL(machine, row + 1, col - 2, height - 1, 2, Blank, ShadowAttr);
    QFILL(machine, row + height, col - 2, 1, width, Blank, ShadowAttr);
  } else if (shadow == ShadowRight) {
    QFILL(machine, row + 1, col + width, height - 1, 2, Blank, ShadowAttr);
    QFILL(machine, row + height, col + 2, 1, width, Blank, ShadowAttr);
  }
}

std::string describeWOPEN(int row, int col, int height, int width, int attr, int frame, int shadow, int explode) {
  return "WOPEN(" + std::to_string(row) + ", " + std::to_string(col) + ", " + std::to_string(height) + ", " +
         std::to_string(width) + ", " + std::to_string(attr) + ", " + std::to_string(frame) + ", " +
         std::to_string(shadow) + ", " + std::to_string(explode) + ")";
}

// Keeps the low 16 bits, so 40000 becomes -25536.
std::int16_t to16(long value) { return static_cast<std::int16_t>(value); }

}  // namespace

// Moves four edges outward from the centre; r2 and c2 lie one past the box. A window at 1, 1 of 5
// rows by 10 columns has step 3 and gives two boxes: 3 by 6 at 2, 3, then 5 by 10 at 1, 1.
std::vector<Box> explodeBoxes(int row, int col, int height, int width) {
  std::vector<Box> boxes;
  if (height < 1 || width < 1) return boxes;
  int r1 = row + height / 2;
  int r2 = row + height - height / 2;
  int c1 = col + width / 2;
  int c2 = col + width - width / 2;
  // Wide windows move several columns per row so that the sides keep up: 70 by 11 gives 7, limited
  // to 4.
  const int step = std::min(width / height + 1, 4);
  do {
    if (row < r1) --r1;
    if (row + height > r2) ++r2;
    // Without the clamp an edge could jump past its goal, and the loop would never meet its exact
    // end condition.
    if (col < c1) c1 = std::max(c1 - step, col);
    if (col + width > c2) c2 = std::min(c2 + step, col + width);
    boxes.push_back({r1, c1, r2 - r1, c2 - c1});
  } while (!(r1 == row && r2 == row + height && c1 == col && c2 == col + width));
  return boxes;
}

void WBOX(platform::Machine& machine, int row, int col, int height, int width, int attr, int frame) {
  if (height <= 2 || width <= 2) return;
  if (frame < 1 || frame > 5) {
    QFILL(machine, row, col, height, width, Blank, attr);
    return;
  }
  // Styles count from 1, and the range check above keeps the index within 0 to 4.
  const FrameChars& f = FrameStyles[frame - 1];
  const int bottom = row + height - 1;
  const int right = col + width - 1;
  // The eight border pieces and the interior cover each cell of the box once, so the area needs no
  // clearing first.
  QFILL(machine, row, col, 1, 1, f.topLeft, attr);
  QFILL(machine, row, col + 1, 1, width - 2, f.top, attr);
  QFILL(machine, row, right, 1, 1, f.topRight, attr);
  QFILL(machine, row + 1, col, height - 2, 1, f.left, attr);
  QFILL(machine, row + 1, right, height - 2, 1, f.right, attr);
  QFILL(machine, bottom, col, 1, 1, f.bottomLeft, attr);
  QFILL(machine, bottom, col + 1, 1, width - 2, f.bottom, attr);
  QFILL(machine, bottom, right, 1, 1, f.bottomRight, attr);
  QFILL(machine, row + 1, col + 1, height - 2, width - 2, Blank, attr);
}

WindowStack::WindowStack(platform::Machine& machine) : machine_(machine), saveBuffer_(SaveCells, 0) {}

void WindowStack::WOPEN(int row, int col, int height, int width, int attr, int frame, int shadow, int explode) {
  const Rectangle saved = savedRectangle(row, col, height, width, shadow);
  // The product is kept in 16 bits, as the slot table holds 16-bit starts.
  const std::int16_t slotSize = to16(2L * to16(saved.rows) * to16(saved.cols));

  // The limit leaves room for the record after the new one, which receives the next slot start: at
  // depth 29 that is index 30, the last.
  if (depth_ + 1 >= RecordCount)
    throw platform::InternalError("window stack full: a window cannot open at depth " + std::to_string(depth_ + 1) +
                                  " (at most " + std::to_string(RecordCount - 1) + " windows are open at once) in " +
                                  describeWOPEN(row, col, height, width, attr, frame, shadow, explode));
  // The first window starts at cell 0, because record 1 keeps its initial slotStart.
  const long start = records_[depth_ + 1].slotStart;
  const long cells = savedCells(saved);
  // Both capacity checks come before any change, so a refused window leaves the stack and the
  // screen as they were.
  if (start < 0 || start + cells > SaveCells)
    throw platform::InternalError("window save buffer full: window " + std::to_string(depth_ + 1) +
                                  " would save cells " + std::to_string(start) + " to " +
                                  std::to_string(start + cells - 1) + ", past cell " + std::to_string(SaveCells - 1) +
                                  " in " + describeWOPEN(row, col, height, width, attr, frame, shadow, explode));

  ++depth_;
  // The next slot starts two positions per saved cell, plus one, further on: 12 by 24 cells at
  // start 0 put it at 577.
  records_[depth_ + 1].slotStart = to16(start + slotSize + 1);
  WindowRecord& record = records_[depth_];
  record.row = to16(row);
  record.col = to16(col);
  record.height = to16(height);
  record.width = to16(width);
  record.attr = to16(attr);
  record.frame = to16(frame);
  record.shadow = to16(shadow);
  // Saving has to precede drawing, or closing would bring back the window's own cells.
  QSAVE(machine_, saved.row, saved.col, saved.rows, saved.cols, std::span(saveBuffer_).subspan(start));

  if (explode == 1) {
    for (const Box& box : explodeBoxes(row, col, height, width)) {
      if (box.height <= 2 || box.width <= 2) continue;  // WBOX would draw nothing: no frame to show
      WBOX(machine_, box.row, box.col, box.height, box.width, attr, frame);
      machine_.animationFrame();
    }
  } else {
    WBOX(machine_, row, col, height, width, attr, frame);
  }
  drawShadow(machine_, row, col, height, width, shadow);
}

void WindowStack::WCLOSE() {
  if (depth_ == 0) {
    machine_.print("NO WINDOW TO REMOVE");
    return;
  }
  const WindowRecord& record = records_[depth_];
  const Rectangle saved = savedRectangle(record.row, record.col, record.height, record.width, record.shadow);
  QREST(machine_, saved.row, saved.col, saved.rows, saved.cols, std::span(saveBuffer_).subspan(record.slotStart));
  // The closed record keeps its slotStart, which the next WOPEN at this depth reads again.
  --depth_;
}

void WindowStack::WTITLE(int position, std::string_view text) {
  const WindowRecord& w = top();
  const int n = static_cast<int>(text.size());
  const int bottom = w.row + w.height - 1;
  switch (position) {
    case 1: QPRINT(machine_, w.row, w.col + 2, text, w.attr); break;
    case 2: QPRINTC(machine_, w.row, w.col, w.col + w.width - 1, text, w.attr); break;
    // Ends two columns short of the right border, mirroring the left title: with column 5, width
    // 70 and 10 characters it covers columns 63 to 72.
    case 3: QPRINT(machine_, w.row, w.col + w.width - n - 2, text, w.attr); break;
    case 4: QPRINT(machine_, bottom, w.col + 2, text, w.attr); break;
    case 5: QPRINTC(machine_, bottom, w.col, w.col + w.width - 1, text, w.attr); break;
    case 6: QPRINT(machine_, bottom, w.col + w.width - n - 2, text, w.attr); break;
    default: break;
  }
}

void WindowStack::WCENTER(int rowOffset, std::string_view text) {
  const WindowRecord& w = top();
  // The right limit is one past the border, unlike in WTITLE: a window at column 5 of width 70
  // centres between 5 and 75.
  QPRINTC(machine_, w.row + rowOffset, w.col, w.col + w.width, text, w.attr);
}

}  // namespace stabcrit::toolbox
